#pragma once
// Spatial compounding of steered B frames before they reach the cine: each
// steered frame is resampled onto the grid of the unsteered one through
// its angle's table, as the coefficient control published it for the
// image's area (bilinear weights that already carry the angle's overlap
// profile and the normalisation over the angles), and a byte-wise running
// sum keeps the newest frame of every angle. Once every angle was seen the
// sum replaces the frame. Tables published anew (new steering, depth,
// probe) start the sum over, so that no sum mixes two sets of tables.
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
  static constexpr int32_t kMaxAngles = DSC_B_SLOTS;
  static constexpr int32_t kRows = 256;
  static constexpr int32_t kCols = 512;

  HSpatialCompounder();
  virtual ~HSpatialCompounder() = default;

  // frame: rows x cols bytes (cols a row); angle: the frame's sub-frame
  // index; counter: frames since imaging started; area: the engine's image
  // area whose published tables are applied. True when the sum was left in
  // the frame; false also while the angle has no published table.
  bool Run(uint8_t* frame, int32_t angle, int32_t counter, const HBSpatCompPara& para, int32_t area);
  // Whether the next Run starts the sum over: other settings (the frames
  // come at other angles or sizes), or tables published since the sum
  // started.
  bool WillRestart(const HBSpatCompPara& para, int32_t area) const;

 private:
  struct Cache {
    int32_t area = -1;
    HBSpatCompPara para;
    std::array<uint32_t, kMaxAngles> stamps{};
    bool operator==(const Cache&) const = default;
  };
  Cache Current(const HBSpatCompPara& para, int32_t area) const;
  void Resample(const SpatCoefEntry* table, int32_t angle, const uint8_t* frame, int32_t rows, int32_t cols);
  void Clear();

  Cache m_cache;
  std::array<std::vector<uint8_t>, kMaxAngles> m_resampled;
  std::vector<uint8_t> m_sum;
  std::array<bool, kMaxAngles> m_inSum{};
};
