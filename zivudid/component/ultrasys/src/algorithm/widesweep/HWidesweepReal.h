#pragma once
// The panorama's own steps. The converter lays a linear probe's lines side
// by side across view 0's picture and their samples down it (nearest
// sample), as 7-bit gray levels. The stitcher finds how far the tissue
// moved between each captured region and the one before it (the probe
// sliding towards +x; a probe held still adds nothing), puts the region
// into the growing panorama that far on, later frames over earlier ones,
// and hands the newest part (while the sweep runs) or the whole (after it)
// to the wide-view parameters.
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

// How far the tissue of next lies along that of prev: the shift s in
// 0..maxShift for which next's column x best shows prev's column x + s.
// Both are w x h regions. Each is summed down a few bands of rows into
// column profiles, which are compared over their overlap (mean absolute
// difference); of equally good shifts the one nearest hint wins. sure (when
// given) tells whether the best fits clearly better than shifts do at
// large (under half their median difference): a slide too fast for the
// regions to overlap, or a picture without features, fits no shift so.
int32_t RegisterSweepShift(const uint8_t* prev, const uint8_t* next, int32_t w, int32_t h, int32_t maxShift,
                           int32_t hint, bool* sure = nullptr);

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
  static constexpr int32_t kMaxPanoramaWidth = 16384;
  // Starts a run over the frames the capture's cine gains from now on (the
  // capture is not owned).
  void Init(HWideCapBuf* capture) override;
  // Stitches every frame the cine holds that is not taken yet; false when
  // there was none (a frame left out counts: the state changed).
  bool Step() override;
  // Hands the panorama to the parameters: real time, the part view 0 shows
  // at the scale with the newest frame's outline; else the whole.
  void GetResult(bool realTime, float scale) override;
  // Lets the run's frames and panorama go.
  void Release() override;
  // How the sweep went at the newest frame, which its outline shows while
  // the sweep runs: the probe held still (kHeld), sliding as it should
  // (kFollowing), or too fast to follow or off the skin (kLost: the frame
  // fits nowhere and is left out).
  enum SweepState : int32_t { kHeld = 0, kFollowing = 1, kLost = 2 };
  int32_t State() const { return m_state; }
  int32_t FramesStitched() const { return m_stitched; }
  // Where each stitched frame stands in the panorama, in stitching order.
  const std::vector<int32_t>& Placements() const { return m_placements; }
  // The cine number of each stitched frame, in the same order.
  const std::vector<int32_t>& FrameNumbers() const { return m_frames; }
  int32_t Width() const { return m_width; }
  int32_t Height() const { return m_height; }
  const std::vector<uint8_t>& Panorama() const { return m_panorama; }

 private:
  void Paste(const uint8_t* block, int32_t at);
  HWideCapBuf* m_capture = nullptr;
  std::unique_ptr<HMemoryBolck> m_cache;
  int32_t m_next = 0;
  int32_t m_stitched = 0;
  int32_t m_lastShift = 0;
  int32_t m_state = kFollowing;
  std::vector<uint8_t> m_previous;  // the last region stitched
  std::vector<int32_t> m_placements;
  std::vector<int32_t> m_frames;
  int32_t m_lastAt = 0;
  int32_t m_roiW = 0, m_roiH = 0;
  int32_t m_width = 0, m_height = 0;
  std::vector<uint8_t> m_panorama;
};

}  // namespace AuxImaging
