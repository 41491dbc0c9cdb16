// The B focal zones in the whole running program on the simulated probe:
// "Focus Position" moves the focus mark beside the live picture down the
// depth and the transmit focus with it, "Focus Number" gives a second zone
// and a second mark; on the picture turned upside down "Focus Position"
// still moves the marks down the screen. On the convex probe the mark
// stands at its zone's depth on the depth axis.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "LiveDisplayFixture.h"
#include "support/ImageArea.h"
#include "zivudid/application/UltraSys/Para/HBFocus.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/component/imaging/views/HBImageDecorations.h"
#include "zivudid/component/imaging/views/HDispModeLayouting.h"
#include "zivudid/component/imaging/views/HImageAxes.h"
#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"

namespace {

// The rows of the marks' colour in the strip right of the picture, one
// entry per mark (its topmost row).
std::vector<int32_t> MarkRowsBeside(const HViewRect& rect) {
  const int32_t width = GetDisplayDevice(0)->GetWidth();
  const std::vector<uint32_t> frame = ScreenArea::UiLayer();
  std::vector<int32_t> rows;
  int32_t last = -100;
  for (int32_t y = rect.top; y < rect.bottom; ++y) {
    bool lit = false;
    for (int32_t x = rect.right - 4; x < rect.right + 40 && x < width && !lit; ++x)
      lit = (frame[static_cast<size_t>(y) * width + x] & 0xFFFFFF) == HFocusMark::kColour;
    if (!lit) continue;
    if (y > last + 1) rows.push_back(y);
    last = y;
  }
  return rows;
}

class FocusKeysLive : public LiveDisplayFixture {
 protected:
  static constexpr int32_t kFocusPosition = 53265, kFocusNumber = 53295, kUpDownFlip = 53318;
  FocusKeysLive() : LiveDisplayFixture(WithProbeData) {}
  void SetUp() override { ExpectBImaging(rect); }
  std::vector<int32_t> MarkRows() {
    Pump();
    return MarkRowsBeside(rect);
  }
  HViewRect rect{};
};

TEST_F(FocusKeysLive, TheFocusKeysMoveAndAddTheMarksBesideThePicture) {
  const std::vector<int32_t> start = MarkRows();
  ASSERT_EQ(start.size(), 1u) << "one zone to start";
  const int32_t focus = GetFeParaInfo().B_FocusIndex;
  // Shallower first, so that the deeper steps stay inside the depth shown.
  HObject sender;
  sender.SendMail(HBFocus::kObjectId, HBFocus::kMailId, ParaOp::kSet, 1);
  Pump();
  const std::vector<int32_t> shallow = MarkRows();
  ASSERT_EQ(shallow.size(), 1u);
  EXPECT_LT(shallow[0], start[0]);
  Press(kFocusPosition, 2);
  const std::vector<int32_t> deeper = MarkRows();
  ASSERT_EQ(deeper.size(), 1u);
  EXPECT_GT(deeper[0], shallow[0] + 5) << "the mark goes down the depth";
  EXPECT_EQ(GetFeParaInfo().B_FocusIndex, 3);
  EXPECT_NE(GetFeParaInfo().B_FocusIndex, focus);
  // Two zones: two marks, one above and one below where the one stood.
  Press(kFocusNumber);
  const std::vector<int32_t> pair = MarkRows();
  ASSERT_EQ(pair.size(), 2u);
  EXPECT_LT(pair[0], deeper[0]);
  EXPECT_GT(pair[1], deeper[0]);
  // Upside down the depth runs up the screen: the key still moves the
  // marks down it, to shallower zones.
  const int32_t first = GetFeParaInfo().B_FocusIndex;
  Press(kUpDownFlip);
  const std::vector<int32_t> flipped = MarkRows();
  ASSERT_EQ(flipped.size(), 2u);
  ASSERT_NE(flipped, pair) << "the marks did not turn over";
  Press(kFocusPosition);
  const std::vector<int32_t> down = MarkRows();
  ASSERT_EQ(down.size(), 2u);
  EXPECT_GT(down[0], flipped[0]);
  EXPECT_GT(down[1], flipped[1]);
  EXPECT_EQ(GetFeParaInfo().B_FocusIndex, first - 1);
}

// The program as shipped starts on the convex probe, whose face bulges
// into the picture: the depth axis counts from the face's middle, and so
// does the mark.
class FocusOnConvex : public AppFixture {
 protected:
  FocusOnConvex() : AppFixture(&WithShippedDriveC) {}
};

TEST_F(FocusOnConvex, TheMarkStandsAtItsZonesDepthOnTheAxis) {
  Pump();
  auto* view = dynamic_cast<HBImageView*>(FindObjectById(VIEW_ID_SINGLE_B));
  ASSERT_NE(view, nullptr);
  HViewRect rect{};
  {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    rect = HBeImgParam::GetInstance()->GetRecord(0)->imageRect;
  }
  ASSERT_GT(rect.Width(), 0);
  const float* positions = reinterpret_cast<const float*>(
      HObject().SendMail(HBFocus::kObjectId, HBFocus::kPositionsMail, ParaOp::kQuery, 0));
  ASSERT_NE(positions, nullptr);
  const float depth = positions[HBFocus::kUnsetFirstZone];
  const std::vector<int32_t> rows = MarkRowsBeside(rect);
  ASSERT_EQ(rows.size(), 1u);
  const HEquidistanceScale& axis = view->GetDepthAxis()->GetVerticalAxis()->GetScale();
  const double at = axis.firstPixel + (depth - axis.startValue) * axis.pixelsPerUnit;
  // The triangle's point is six rows below its top; a millimetre is about
  // six pixels.
  EXPECT_NEAR(rows[0] + 6, at, 8.0) << depth << " cm";
}

}  // namespace
