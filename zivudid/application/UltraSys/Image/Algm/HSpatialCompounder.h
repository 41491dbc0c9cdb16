#pragma once
// Spatial compounding of steered B frames before they reach the cine: each
// steered frame is resampled onto the grid of the unsteered one through a
// table per angle (bilinear weights that already carry the angle's overlap
// profile and the normalisation over the angles), and a byte-wise running
// sum keeps the newest frame of every angle. Once every angle was seen the
// sum replaces the frame. The tables are rebuilt only when the geometry
// changes.
// Which angles the sum holds is remembered, not inferred from the count of
// frames: after a start the probe's first sub-frames need not be one of
// each angle (a sequence restarted by the new steering repeats an angle),
// and an angle added twice and taken out once stayed in the sum, a picture
// a third brighter until the next start.
#include <array>
#include <cstdint>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/HBeImgRecord.h"

class HSpatialCompounder {
 public:
  static constexpr int32_t kMaxAngles = 3;
  static constexpr int32_t kRows = 256;
  static constexpr int32_t kCols = 512;
  // Probe kinds the tables are built for.
  static constexpr int32_t kLinear = 0, kConvex = 1;

  struct Entry {
    int16_t y = 0, x = 0;
    uint16_t w00 = 0, w01 = 0, w10 = 0, w11 = 0;
  };

  HSpatialCompounder();
  virtual ~HSpatialCompounder() = default;

  // frame: rows x cols bytes (cols a row); angle: the frame's sub-frame
  // index; counter: frames since imaging started. True when the sum was
  // left in the frame.
  bool Run(uint8_t* frame, int32_t angle, int32_t counter, const HBSpatCompPara& para, int32_t probeType);

  const Entry& TableEntry(int32_t angle, int32_t row, int32_t col) const {
    return m_tables[static_cast<size_t>(angle)][static_cast<size_t>(row * kCols + col)];
  }
  int32_t Builds() const { return m_builds; }
  // Whether the next Run with these parameters builds the tables anew (and
  // so starts the sum over).
  bool WillRebuild(const HBSpatCompPara& para, int32_t probeType) const { return Changed(para, probeType); }

 private:
  struct Cache {
    int32_t probeType = -1, cols = -1, lines = -1, rows = -1, angles = -1;
    float a[kMaxAngles] = {}, b[kMaxAngles] = {}, c[kMaxAngles] = {};
  };
  bool Changed(const HBSpatCompPara& para, int32_t probeType) const;
  void Build(const HBSpatCompPara& para, int32_t probeType);
  void Resample(int32_t angle, const uint8_t* frame, int32_t rows, int32_t cols);

  Cache m_cache;
  std::array<std::vector<Entry>, kMaxAngles> m_tables;
  std::array<std::vector<uint16_t>, kMaxAngles> m_overlap;
  std::array<std::vector<uint8_t>, kMaxAngles> m_resampled;
  std::vector<uint8_t> m_sum;
  std::array<bool, kMaxAngles> m_inSum{};
  int32_t m_builds = 0;
};
