#pragma once
// The wide view's converter of one captured B frame: the frame's lines are
// laid out as the B post-processing reads them (512 bytes apart), enhanced
// with the current B image's enhancement values and scan-converted through
// that image's own table, so that the panorama is made of the pictures the
// user saw, at the millimetres a pixel of the B picture stands for. The
// capture's picture is view 0's size and shows what the B view shows, pixel
// for pixel, so that the capture region, the box of the scan in the view,
// holds the lines and the black beside them stays out. Runs on the 2-D
// thread, which owns the B post-processing.
#include <cstdint>
#include <vector>

#include "zivudid/application/UltraSys/Image/Algm/HBEnhanceProcessor.h"
#include "zivudid/application/UltraSys/Image/PostProc/HBCDsc.h"
#include "zivudid/component/ultrasys/src/algorithm/widesweep/HWidesweepPara.h"

class HWidesweepDscPc : public AuxImaging::HWidesweepDsc {
 public:
  // 256 lines, 512 bytes apart.
  static constexpr int32_t kFrameBytes = DSC_MAX_LINES * DSC_LINE_PITCH;
  // Through the configured enhancement library.
  HWidesweepDscPc();
  // Through entry points at hand (tests).
  explicit HWidesweepDscPc(const HBEnhanceEntries& entries);
  void Prepare() override {}
  // lines: the wide-view parameters' m_LineCount lines of m_DotPerLine
  // bytes each, packed; image: view 0's width x height. Gray levels take
  // the lower half of the byte, as the panorama's codes above are colour's.
  void Convert(uint8_t* image, const uint8_t* lines) override;
  // The B picture of the last conversion (800 x 480, full levels).
  const std::vector<uint8_t>& Picture() const { return m_picture; }

 private:
  HBEnhanceProcessor m_enhancer;
  HBCDsc m_dsc;
  // The picture's column each of the view's columns shows.
  std::vector<int32_t> m_columns;
  std::vector<uint8_t> m_acquired, m_enhanced, m_picture;
};
