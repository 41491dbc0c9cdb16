// The transesophageal angle chart: the needle's end for the angles the
// truncation and the 3.14 constant make uneven, the half disc's rows, and
// its labels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>

#include "FakeMarkImage.h"
#include "OverlayGeometry.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/ultrasys/src/algorithm/HDispModeInfo.h"
#include "zivudid/component/imaging/views/HBTEEAngleChart.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {

// Answers the display-mode record query with a record of n B images.
class FakeModeContext : public HObject {
 public:
  FakeModeContext() : HObject(nullptr, 3803) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == 25047) r.result = reinterpret_cast<intptr_t>(&record);
  }
  HDispModeInfo record;
};

class TeeChartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HLayoutInfoFile::Instance().Clear();
    HLayoutInfoFile::Instance().SetValue("Kavrin_B_AXIS_COLOR", 0xC0C0C0);
  }
  // The chart where the B image area puts it: 125 pixels left of the image's
  // right edge, 10 below its top.
  HBTEEAngleChart& Chart() {
    if (!chart)
      chart = new HBTEEAngleChart(&area, -1, image.face.width - 125, 10, QueryViewImage(image.GetObjectId(), IMG_PROXY_OWN));
    return *chart;
  }
  HPoint Centre() const { return HPoint(image.face.x + image.face.width - 83, image.face.y + 35); }

  struct FreshTeeIds {
    FreshTeeIds() { ResetObjectIds(); }
  } freshIds;
  FakeModeContext context;
  FakeMarkImage image{B_TRANSMITTER_ID};
  HGraphGroup area{nullptr, -1, image.face.x, image.face.y, image.face.width, image.face.height};
  HBTEEAngleChart* chart = nullptr;
};

TEST_F(TeeChartTest, TheNeedleEndsWhereTheTruncatedAngleSays) {
  struct Case {
    int32_t angle;
    int32_t dx, dy;  // the end point from the centre
  };
  // The pattern's 60 columns start at the disc's left end, so the needle
  // at 180 (end at +30) and its right copy show up to +29 only.
  for (const Case& c : {Case{0, -29, 0}, Case{180, 29, 0}, Case{90, 0, 29}}) {
    SCOPED_TRACE(c.angle);
    image.face.teeAngle = c.angle;
    Chart().Update();
    const HPoint o = Centre();
    const PointSet needle = PointsOf(Chart().GetChart()->GetNeedle());
    // Two pixels wide: the line and its copy one pixel right.
    EXPECT_TRUE(needle.count({o.x, o.y}) && needle.count({o.x + 1, o.y}));
    EXPECT_TRUE(needle.count({o.x + c.dx, o.y + c.dy}));
    if (c.angle != 180) {
      EXPECT_TRUE(needle.count({o.x + c.dx + 1, o.y + c.dy}));
    }
    for (const auto& [x, y] : needle) {
      EXPECT_LE(std::abs(y - o.y), 29);
      EXPECT_LE(x - o.x, c.angle == 90 ? 1 : 29);
      EXPECT_GE(x - o.x, c.angle == 90 ? 0 : -29);
    }
    EXPECT_STREQ(Chart().GetAngleLabel()->GetText(), std::to_string(c.angle).c_str());
  }
}

TEST_F(TeeChartTest, TheHalfDiscFillsRowsUnderTheCentre) {
  Chart().Update();
  const PointSet disc = PointsOf(Chart().GetChart()->GetHalfDisc());
  const HPoint o = Centre();
  PointSet expected;
  for (int32_t i = 0; i < 30; ++i) {
    const auto r = static_cast<int32_t>(std::sqrt(900.0 - i * i));
    // The right end of the widest rows lies one past the pattern's columns.
    for (int32_t x = o.x - r; x <= std::min(o.x + r, o.x + 29); ++x) expected.insert({x, o.y + i});
  }
  EXPECT_EQ(disc, expected);
  // Redrawing clears first: the same points, not twice as many.
  const int32_t count = Chart().GetChart()->GetHalfDisc()->GetPointCount();
  Chart().Update();
  EXPECT_EQ(Chart().GetChart()->GetHalfDisc()->GetPointCount(), count);
}

TEST_F(TeeChartTest, TheTemperatureShowsBesideTheCurrentImageOnly) {
  struct Case {
    int32_t bImages;
    bool current;
    bool shown;
  };
  for (const Case& c : {Case{1, false, true}, Case{2, true, true}, Case{2, false, false}, Case{1, true, true}}) {
    SCOPED_TRACE(c.bImages * 10 + c.current);
    context.record.shown2DCount = c.bImages;
    image.face.current = c.current;
    Chart().Update();
    if (c.shown) {
      ASSERT_NE(Chart().GetTemperatureLabel(), nullptr);
      EXPECT_STREQ(Chart().GetTemperatureLabel()->GetText(), " 0.0C");
    } else {
      EXPECT_EQ(Chart().GetTemperatureLabel(), nullptr);
    }
  }
}

}  // namespace
