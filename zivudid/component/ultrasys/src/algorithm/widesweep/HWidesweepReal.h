#pragma once
// The panorama's own steps in their least form. The converter lays a linear
// probe's lines side by side across view 0's picture and their samples down
// it (nearest sample), as 7-bit gray levels. The stitcher puts each captured
// region into the growing panorama at the sweep's known step times the
// frame's number since the sweep began (pixels a frame, the probe
// sliding towards +x), later frames over earlier ones, and hands the
// newest part (while the sweep runs) or the whole (after it) to the
// wide-view parameters.
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/widesweep/HWideCapBuf.h"

namespace AuxImaging {

class HWidesweepDscPc : public HWidesweepDsc {
 public:
  void Prepare() override {}
  // lines: m_LineCount lines of m_DotPerLine bytes; of each line the first
  // SamplesShown() samples fill the picture's height.
  void Convert(uint8_t* image, const uint8_t* lines) override;
  void SetSamplesShown(int32_t n) { m_samples = n; }
  int32_t SamplesShown() const { return m_samples; }

 private:
  int32_t m_samples = 480;
};

class HWidesweepReal {
 public:
  static constexpr int32_t kBlocks = 6;
  static constexpr int32_t kMaxPanoramaWidth = 16384;
  explicit HWidesweepReal(int32_t stepPx) : m_step(stepPx) {}
  // Starts a run over the frames the capture's cine gains from now on (the
  // capture is not owned).
  void Init(HWideCapBuf* capture);
  // Stitches every frame the cine holds that is not stitched yet; false when
  // there was none.
  bool Step();
  // Hands the panorama to the parameters: real time, the part view 0 shows
  // at the scale with the newest frame's outline; else the whole.
  void GetResult(bool realTime, float scale);
  int32_t FramesStitched() const { return m_stitched; }
  int32_t Width() const { return m_width; }
  int32_t Height() const { return m_height; }
  const std::vector<uint8_t>& Panorama() const { return m_panorama; }

 private:
  void Paste(const uint8_t* block, int32_t at);
  int32_t m_step;
  HWideCapBuf* m_capture = nullptr;
  std::unique_ptr<HMemoryBolck> m_cache;
  int32_t m_next = 0;
  int32_t m_origin = 0;  // the first frame of the sweep
  int32_t m_stitched = 0;
  int32_t m_lastAt = 0;
  int32_t m_roiW = 0, m_roiH = 0;
  int32_t m_width = 0, m_height = 0;
  std::vector<uint8_t> m_panorama;
};

}  // namespace AuxImaging
