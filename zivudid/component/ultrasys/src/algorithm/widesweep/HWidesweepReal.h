#pragma once
// The panorama's own steps. Where the application gives no scan
// conversion of its own, the converter here lays a linear probe's lines
// side by side across view 0's picture and their samples down it (nearest
// sample), as 7-bit gray levels. The stitcher feeds each captured region
// to the stitching library the configuration names, keeps where each frame
// went and how the sweep went, and hands the library's panorama, its newest
// part (while the sweep runs) or the whole (after it), to the wide-view
// parameters.
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/widesweep/HWideCapBuf.h"
#include "zivudid/component/ultrasys/src/algorithm/widesweep/HWidesweepLibrary.h"

namespace AuxImaging {

class HWidesweepDscLines : public HWidesweepDsc {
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

// One stitching run: Init, Steps while frames come, GetResult, Release.
class HWidesweep {
 public:
  virtual ~HWidesweep() = default;
  // Stitches what came since; false when nothing did.
  virtual bool Step() = 0;
  virtual void GetResult(bool realTime, float scale) = 0;
  virtual void Init(HWideCapBuf* capture) { (void)capture; }
  virtual void Release() {}
};

class HWidesweepReal : public HWidesweep {
 public:
  static constexpr int32_t kBlocks = 6;
  // Starts a run over the frames the capture's cine gains from now on (the
  // capture is not owned).
  void Init(HWideCapBuf* capture) override;
  // Hands the library every frame the cine holds that it has not taken
  // yet; false when there was none (a frame left out counts: the state
  // changed).
  bool Step() override;
  // Hands the panorama to the parameters: real time, the part view 0 shows
  // at the scale with the newest frame's outline; else the whole, with the
  // library's rulers.
  void GetResult(bool realTime, float scale) override;
  // Ends the run: the frames and the library's instance (with its
  // panorama) go; what the parameters hold stays.
  void Release() override;
  // How the sweep went at the newest frame, which its outline shows while
  // the sweep runs: the probe held still (kHeld), sliding as it should
  // (kFollowing), or too fast to follow or off the skin (kLost: the frame
  // fits nowhere and is left out).
  enum SweepState : int32_t { kHeld = 0, kFollowing = 1, kLost = 2 };
  int32_t State() const { return m_state; }
  int32_t FramesStitched() const { return static_cast<int32_t>(m_placements.size()); }
  // Where each stitched frame stands from the sweep's first frame (columns;
  // negative for a sweep towards -x), in stitching order.
  const std::vector<int32_t>& Placements() const { return m_placements; }
  // The panorama's column of the sweep's first frame.
  int32_t Origin() const { return m_origin; }
  // The cine number of each stitched frame, in the same order.
  const std::vector<int32_t>& FrameNumbers() const { return m_frames; }

 private:
  HWideCapBuf* m_capture = nullptr;
  std::unique_ptr<HMemoryBolck> m_cache;
  int32_t m_next = 0;
  int32_t m_state = kFollowing;
  int32_t m_origin = 0;
  std::vector<int32_t> m_placements;
  std::vector<int32_t> m_frames;
  int32_t m_roiW = 0, m_roiH = 0;
};

}  // namespace AuxImaging
