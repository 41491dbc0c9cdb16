// The B transmit's controls in the whole running program on the shipped
// convex probe, seen in the picture as a user sees them: the frequency key
// makes the deep tissue darker against the shallow at a higher frequency
// and its speckle finer down the line, and the focus key moves the depth
// where the point targets down the middle are narrowest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "AppFixture.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgDisplayRenderer.h"
#include "support/ImageArea.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/component/imaging/views/HImageAxes.h"
#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/component/imaging/views/HDispModeLayouting.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"
#include "zivudid/peripheral/usb/libusb/HUsbTransport.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"

namespace {

class TransmitPictureLive : public AppFixture {
 protected:
  static constexpr int32_t kFrequencyKey = 53267, kFocusPosition = 53265;
  TransmitPictureLive() : AppFixture(&WithShippedDriveC) {}
  void SetUp() override {
    // The shipped program shows its picture on its own display.
    Pump();
    {
      HBeImgParamLock lock(HBeImgParam::GetInstance());
      rect = HBeImgParam::GetInstance()->GetRecord(0)->imageRect;
    }
    ASSERT_GT(rect.Width(), 0);
    probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
    ASSERT_NE(probe, nullptr);
    auto* view = dynamic_cast<HBImageView*>(FindObjectById(VIEW_ID_SINGLE_B));
    ASSERT_NE(view, nullptr);
    axis = view->GetDepthAxis()->GetVerticalAxis()->GetScale();
    ASSERT_GT(axis.pixelsPerUnit, 0.0f);
    centre = (rect.left + rect.right) / 2;
  }
  // A key turned until the probe scans with the transmit it asks for, and
  // then the pictures of frames made after that.
  void Turn(int32_t function, int32_t step, const std::function<bool()>& reached) {
    PostUiInput(function, UI_INC_DEC, step);
    Pump();
    ASSERT_TRUE(Eventually(reached)) << "the probe did not get the transmit";
    const uint32_t made = probe->FramesMade();
    const int64_t rendered = HImgDisplayRenderer::GetInstance()->RenderedCount();
    ASSERT_TRUE(Eventually([&] {
      return probe->FramesRead() > made + 6 && HImgDisplayRenderer::GetInstance()->RenderedCount() > rendered + 6;
    })) << "no pictures of the new transmit";
    layer = ScreenArea::Layer();
  }
  void TurnFrequency(int32_t step) {
    const double before = probe->TransmitFrequencyRatio();
    Turn(kFrequencyKey, step, [&] { return probe->TransmitFrequencyRatio() != before; });
  }
  void TurnFocus(int32_t step) {
    const double before = probe->TransmitFocusMm();
    Turn(kFocusPosition, step, [&] { return probe->TransmitFocusMm() != before; });
  }
  // The screen row at a depth (mm) and the column x mm across from the
  // picture's middle.
  int32_t Row(double mm) const {
    return static_cast<int32_t>(std::lround(axis.firstPixel + (mm / 10.0 - axis.startValue) * axis.pixelsPerUnit));
  }
  int32_t Column(double mm) const { return centre + static_cast<int32_t>(std::lround(mm / 10.0 * axis.pixelsPerUnit)); }
  int32_t Grey(int32_t x, int32_t y) const {
    return static_cast<int32_t>(layer[static_cast<size_t>(y) * GetDisplayDevice(0)->GetWidth() + x] & 0xFF);
  }
  // Mean grey over depths from..to and x from left to right (mm).
  double MeanGrey(double from, double to, double left, double right) const {
    double sum = 0;
    int64_t n = 0;
    for (int32_t y = Row(from); y < Row(to); ++y)
      for (int32_t x = Column(left); x < Column(right); ++x, ++n) sum += Grey(x, y);
    return n ? sum / static_cast<double>(n) : 0.0;
  }
  // How far down a column (pixels) the speckle's grey stays alike: the lag
  // at which its autocorrelation over the plain tissue from 4 to 18 mm deep
  // and 3 to 15 mm across falls to a half.
  double AxialCorrelationPixels() const {
    const int32_t top = Row(4.0), bottom = Row(18.0);
    std::vector<double> sums(12, 0.0);
    for (int32_t x = Column(3.0); x < Column(15.0); ++x) {
      double mean = 0;
      for (int32_t y = top; y < bottom; ++y) mean += Grey(x, y);
      mean /= bottom - top;
      for (int32_t lag = 0; lag < static_cast<int32_t>(sums.size()); ++lag)
        for (int32_t y = top; y + lag < bottom; ++y) sums[static_cast<size_t>(lag)] += (Grey(x, y) - mean) * (Grey(x, y + lag) - mean);
    }
    for (size_t lag = 1; lag < sums.size(); ++lag) {
      const double now = sums[lag] / sums[0], last = sums[lag - 1] / sums[0];
      if (now < 0.5) return static_cast<double>(lag - 1) + (last - 0.5) / (last - now);
    }
    return static_cast<double>(sums.size());
  }
  // Plain tissue near the face and deep down, clear of the vessel, the cyst
  // and the bright inclusion.
  double DeepOverShallow() const { return MeanGrey(52.0, 68.0, -10.0, 0.0) / MeanGrey(4.0, 14.0, -10.0, 0.0); }
  // The point target d mm deep: the columns about its brightest pixel
  // whose grey is above the half way from the tissue beside it to its peak.
  int32_t TargetWidth(double d) const {
    int32_t peak = -1, px = centre, py = Row(d);
    for (int32_t y = Row(d - 2.0); y <= Row(d + 2.0); ++y)
      for (int32_t x = Column(-1.5); x <= Column(1.5); ++x)
        if (Grey(x, y) > peak) {
          peak = Grey(x, y);
          px = x;
          py = y;
        }
    double beside = 0;
    for (int32_t x = Column(4.0); x < Column(8.0); ++x) beside += Grey(x, py);
    beside /= std::max(1, Column(8.0) - Column(4.0));
    const double half = (peak + beside) / 2.0;
    int32_t left = px, right = px;
    while (left > rect.left && Grey(left - 1, py) > half) --left;
    while (right + 1 < rect.right && Grey(right + 1, py) > half) ++right;
    return right - left + 1;
  }
  // The depth (mm) of the narrowest of the targets 10 to 70 mm deep, and
  // their widths.
  double NarrowestTarget(std::vector<int32_t>& widths) const {
    widths.clear();
    for (int32_t k = 1; k <= 7; ++k) widths.push_back(TargetWidth(10.0 * k));
    return 10.0 * static_cast<double>(std::min_element(widths.begin(), widths.end()) - widths.begin() + 1);
  }
  HViewRect rect{};
  HSimProbe* probe = nullptr;
  HEquidistanceScale axis;
  int32_t centre = 0;
  std::vector<uint32_t> layer;
};

TEST_F(TransmitPictureLive, TheFrequencyKeyChangesTheFadeWithDepthAndTheSpeckleSize) {
  layer = ScreenArea::Layer();
  const double factoryRatio = DeepOverShallow(), factoryLength = AxialCorrelationPixels();
  // Up from the probe's first frequency to its second, and down again.
  TurnFrequency(1);
  ASSERT_GT(probe->TransmitFrequencyRatio(), 1.2);
  const double highRatio = DeepOverShallow(), highLength = AxialCorrelationPixels();
  EXPECT_LT(highRatio, factoryRatio * 0.8) << "the deep tissue fades more at a higher frequency";
  EXPECT_LT(highLength, factoryLength * 0.9) << "the speckle is finer down the line";
  TurnFrequency(-1);
  ASSERT_EQ(probe->TransmitFrequencyRatio(), 1.0);
  const double lowRatio = DeepOverShallow(), lowLength = AxialCorrelationPixels();
  EXPECT_GT(lowRatio, highRatio * 1.25) << "the deep tissue is brighter again";
  EXPECT_GT(lowLength, highLength * 1.1) << "the speckle is coarser again";
}

TEST_F(TransmitPictureLive, TheFocusKeyMovesWhereThePointTargetsAreNarrowest) {
  // The shallowest focus, then the deepest the probe has.
  std::vector<int32_t> shallowWidths, deepWidths;
  for (int32_t i = 0; i < 16 && GetFeParaInfo().B_FocusIndex > 0; ++i) TurnFocus(-1);
  ASSERT_EQ(GetFeParaInfo().B_FocusIndex, 0);
  const double shallow = NarrowestTarget(shallowWidths);
  for (int32_t i = 0; i < 16 && GetFeParaInfo().B_FocusIndex < 7; ++i) TurnFocus(1);
  ASSERT_EQ(GetFeParaInfo().B_FocusIndex, 7);
  const double deep = NarrowestTarget(deepWidths);
  EXPECT_GT(deep, shallow + 15.0) << "the narrowest target is deeper with the focus";
  EXPECT_LT(deepWidths[3], shallowWidths[3]) << "the target 40 mm deep is narrower";
  EXPECT_GT(deepWidths[0], shallowWidths[0]) << "the target 10 mm deep is wider";
}

}  // namespace
