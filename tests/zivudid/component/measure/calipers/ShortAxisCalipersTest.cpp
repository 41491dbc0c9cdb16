// The short-axis cavity found from a circle on the small headless screen: a
// dark disc of known radius in bright speckle, the border search from seed
// circles in and off its centre, and the ruler's steps, area and
// circumference against the true circle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "support/CaliperScreen.h"
#include "zivudid/component/measure/calipers/HRulerShortAxis.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"

namespace short_axis_calipers {

constexpr double kPi = 3.14159265358979323846;

// A disc of radius 40 about (100, 75): grey near 40 inside, near 160 in the
// wall, with speckle from a fixed hash (no two runs differ).
int32_t DiscGrey(int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= 200 || y >= 150) return -1;
  const uint32_t h = (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(y) * 19349663u);
  const auto speckle = static_cast<int32_t>((h * 2654435761u) >> 27) - 16;  // -16 .. 15
  return std::hypot(x - 100.0, y - 75.0) < 40.0 ? 40 + speckle : 160 + 2 * speckle;
}

class DiscImage : public HMeasImgInterface {
 public:
  bool uniform = false;
  SpoiledBorder spoil = kWholeBorder;
  bool DetectCardiacBorder(HBorderContour& contour) override {
    const bool found = DetectBorderFromCircle(
        [this](int32_t x, int32_t y) { return uniform ? (x >= 0 ? 90 : -1) : DiscGrey(x, y); }, contour);
    spoil.Apply(contour);
    return found;
  }
};

double PolygonArea(const HBorderContour& c) {
  double a = 0;
  const size_t n = c.points.size();
  for (size_t i = 0; i < n; ++i) {
    const HBorderPoint &p = c.points[i], &q = c.points[(i + 1) % n];
    a += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
  }
  return std::fabs(a) / 2.0;
}

TEST(BorderFromCircle, FindsTheDiscFromSeedsInAndOffItsCentre) {
  const struct {
    HPoint a, b;
  } seeds[] = {{HPoint(85, 75), HPoint(115, 75)}, {HPoint(75, 72), HPoint(115, 72)}, {HPoint(100, 60), HPoint(100, 90)}};
  for (const auto& s : seeds) {
    HBorderContour c;
    c.points.assign(180, HBorderPoint{});
    c.points[0] = {s.a.x, s.a.y, 0};
    c.points[1] = {s.b.x, s.b.y, 0};
    c.points[2] = c.points[0];
    ASSERT_TRUE(DetectBorderFromCircle(DiscGrey, c)) << s.a.x << "," << s.a.y;
    EXPECT_EQ(c.centreX, (s.a.x + s.b.x + 1) / 2);
    EXPECT_NEAR(PolygonArea(c), kPi * 40 * 40, 0.05 * kPi * 40 * 40) << "seed " << s.a.x << "," << s.a.y;
    for (const HBorderPoint& p : c.points) EXPECT_NEAR(std::hypot(p.x - 100.0, p.y - 75.0), 40.0, 3.0);
  }
  HBorderContour none;
  none.points.assign(180, HBorderPoint{});
  none.points[0] = {95, 75, 0};
  none.points[1] = {105, 75, 0};
  EXPECT_FALSE(DetectBorderFromCircle([](int32_t, int32_t) { return 90; }, none)) << "no wall in a flat image";
  HBorderContour tiny;
  tiny.points.assign(180, HBorderPoint{});
  tiny.points[0] = tiny.points[1] = {100, 75, 0};
  EXPECT_FALSE(DetectBorderFromCircle(DiscGrey, tiny)) << "a circle of no size";
}

// Bright echoes a few pixels past the wall, as wide as several rays (the
// point targets beside a vessel on the convex probe): the rays through them
// still end at the disc's edge, not half-way up to the echoes.
TEST(BorderFromCircle, AnEchoBeyondTheWallLeavesTheEdgeWhereTheWallBegins) {
  // A black lumen, tissue near 90 with coarse speckle (cells 3 pixels on a
  // side), the echoes far brighter than any of the tissue.
  const auto withEchoes = [](int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= 200 || y >= 150) return -1;
    if (std::abs(x - 100) <= 6 && (std::abs(y - (75 - 46)) <= 2 || std::abs(y - (75 + 46)) <= 2)) return 250;
    if (std::hypot(x - 100.0, y - 75.0) < 40.0) return 2;
    const uint32_t h = (static_cast<uint32_t>(x / 3) * 73856093u) ^ (static_cast<uint32_t>(y / 3) * 19349663u);
    return 90 + static_cast<int32_t>((h * 2654435761u) >> 26) - 32;  // 58 .. 121
  };
  HBorderContour c;
  c.points.assign(180, HBorderPoint{});
  c.points[0] = {85, 75, 0};
  c.points[1] = {115, 75, 0};
  c.points[2] = c.points[0];
  ASSERT_TRUE(DetectBorderFromCircle(withEchoes, c));
  int32_t top = INT32_MAX, bottom = INT32_MIN;
  for (const HBorderPoint& p : c.points) {
    EXPECT_NEAR(std::hypot(p.x - 100.0, p.y - 75.0), 40.0, 2.0) << p.x << "," << p.y;
    if (std::abs(p.x - 100) > 1) continue;
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  EXPECT_NEAR(top, 75 - 40, 1) << "the upper wall";
  EXPECT_NEAR(bottom, 75 + 40, 1) << "the lower wall";
}

class ShortAxisCalipers : public CaliperScreen {
 protected:
  ShortAxisCalipers() {
    image = new DiscImage;
    GetMeasImgInterfaceHolder().Set(image);
  }
  ~ShortAxisCalipers() override { GetMeasImgInterfaceHolder().DeleteHeld(); }
  std::unique_ptr<HRuler> Ruler() {
    HRulerRequest r;
    r.methodCode = 77;
    r.meanings = {10, 9};
    return std::unique_ptr<HRuler>(CreateCaliperRuler(screen, &view, r));
  }
  DiscImage* image;
};

// [Set] the centre: a circle 20 pixels across, the cursor on its left end;
// the cursor sizes it about its centre; [Set] finds the disc's border and a
// last [Set] ends: area and circumference within 5 % of the true circle's.
TEST_F(ShortAxisCalipers, TheCircleFindsTheDiscWhoseAreaAndCircumferenceAreMeasured) {
  std::unique_ptr<HRuler> ruler = Ruler();
  ASSERT_STREQ(ruler->GetClassName(), "HRulerShortAxisAutoDetection");
  auto* drawer = static_cast<HShorAxisAutoDetectDrawer*>(ruler->GetDrawer());
  EXPECT_EQ(ruler->GetHelpText(), "[Set] The center of a circle");
  ruler->MoveTo(100, 75);
  ruler->SetPoint(100, 75);
  EXPECT_EQ(drawer->AxisStart(), HPoint(90, 75));
  EXPECT_EQ(drawer->AxisEnd(), HPoint(110, 75));
  EXPECT_EQ(ruler->GetCursor(), HPoint(90, 75));
  EXPECT_EQ(ruler->GetHelpText(), "[Set] Circle");
  ruler->MoveTo(130, 75);
  EXPECT_EQ(drawer->AxisStart(), HPoint(70, 75));
  EXPECT_EQ(drawer->AxisEnd(), HPoint(130, 75));
  ruler->SetPoint(70, 75);
  EXPECT_EQ(ruler->GetHelpText(), "[Set] Circle") << "on the circle's start point nothing happens";
  ruler->MoveTo(115, 75);
  ruler->SetPoint(115, 75);
  EXPECT_EQ(ruler->GetHelpText(), "[Set] End measurement.");
  EXPECT_GE(drawer->GetOutline().Count(), 100) << "the border's points, each once, closed";
  EXPECT_EQ(drawer->GetOutline().GetLastPoint(), drawer->GetOutline().Points()[0]);
  EXPECT_FALSE(drawer->ShapePoints(0).empty());
  ruler->SetPoint(115, 75);
  ASSERT_TRUE(ruler->IsFinished());
  std::vector<HRulerValue> set;
  ruler->FillResults(set);
  ASSERT_EQ(set.size(), 2u) << "area and circumference";
  EXPECT_EQ(set[0].meaning, 10);
  EXPECT_NEAR(set[0].value, kPi * 40 * 40 * 0.01, 0.05 * kPi * 40 * 40 * 0.01) << "mm2 at 0.1 mm a pixel";
  EXPECT_EQ(set[1].meaning, 9);
  EXPECT_NEAR(set[1].value, 2 * kPi * 40 * 0.1, 0.05 * 2 * kPi * 40 * 0.1) << "mm";
}

// Near the outline [Set] starts an edit: the move pulls the outline out to
// the cursor along its ray, and the outline measures larger; the second
// [Set] confirms and puts the cursor 10 pixels further out; away from the
// outline [Set] ends.
TEST_F(ShortAxisCalipers, TheOutlineIsPulledOutByAnEdit) {
  std::unique_ptr<HRuler> ruler = Ruler();
  auto* drawer = static_cast<HShorAxisAutoDetectDrawer*>(ruler->GetDrawer());
  for (HPoint p : {HPoint(100, 75), HPoint(120, 75)}) {
    ruler->MoveTo(p.x, p.y);
    ruler->SetPoint(p.x, p.y);
  }
  ASSERT_EQ(ruler->GetHelpText(), "[Set] End measurement.");
  std::vector<HRulerValue> before;
  ruler->FillResults(before);
  ASSERT_FALSE(before.empty());
  const HPoint east = drawer->FindPointByAngle(HPoint(150, 75));
  ASSERT_NE(east, HPoint(0, 0)) << "a contour point on the ray to the right";
  const uint32_t normal = drawer->ShapePattern(0)->GetColor();
  ruler->MoveTo(east.x, east.y + 1);
  EXPECT_EQ(ruler->GetHelpText(), "[Set] Edit boundary");
  EXPECT_EQ(drawer->ShapePattern(0)->GetColor(), 0xFFFF00u) << "the outline lights";
  ruler->MoveTo(100, 75);
  EXPECT_EQ(drawer->ShapePattern(0)->GetColor(), normal) << "and goes back to its colour";
  EXPECT_FALSE(drawer->ShapePoints(0).empty());
  ruler->MoveTo(east.x, east.y + 1);
  ruler->SetPoint(east.x, east.y + 1);
  EXPECT_EQ(ruler->GetHelpText(), "[Set] Confirm.");
  ruler->MoveTo(150, 75);
  EXPECT_TRUE(drawer->IsNearOutline(150, 75)) << "the outline reaches the cursor";
  std::vector<HRulerValue> pulled;
  ruler->FillResults(pulled);
  EXPECT_GT(pulled[0].value, before[0].value) << "a larger area";
  ruler->SetPoint(150, 75);
  EXPECT_EQ(ruler->GetCursor(), HPoint(160, 85)) << "off the outline, away from the centre";
  ruler->MoveTo(100, 75);
  EXPECT_EQ(ruler->GetHelpText(), "[Set] End measurement.");
  ruler->SetPoint(100, 75);
  EXPECT_TRUE(ruler->IsFinished());
}

// The outline sensed in one measurement does not choose the next one's
// first [Set]: a new circle starts with nothing sensed, so [Set] ends.
TEST_F(ShortAxisCalipers, ANewCircleStartsWithNothingSensed) {
  for (bool sensed : {true, false}) {
    std::unique_ptr<HRuler> ruler = Ruler();
    auto* drawer = static_cast<HShorAxisAutoDetectDrawer*>(ruler->GetDrawer());
    for (HPoint p : {HPoint(100, 75), HPoint(120, 75)}) {
      ruler->MoveTo(p.x, p.y);
      ruler->SetPoint(p.x, p.y);
    }
    if (sensed) {
      const HPoint east = drawer->FindPointByAngle(HPoint(150, 75));
      ruler->MoveTo(east.x, east.y);
      ASSERT_EQ(ruler->GetHelpText(), "[Set] Edit boundary");
      continue;
    }
    ruler->SetPoint(120, 75);
    EXPECT_TRUE(ruler->IsFinished());
  }
}

// A flat image has no border: the circle stays, the ruler says so and
// measures nothing; [Back] from the outline sizes the circle again.
TEST_F(ShortAxisCalipers, NoBorderMeasuresNothingAndSaysSo) {
  image->uniform = true;
  std::unique_ptr<HRuler> ruler = Ruler();
  auto* drawer = static_cast<HShorAxisAutoDetectDrawer*>(ruler->GetDrawer());
  ruler->MoveTo(100, 75);
  ruler->SetPoint(100, 75);
  ruler->MoveTo(120, 75);
  ruler->SetPoint(120, 75);
  EXPECT_EQ(ruler->GetHelpText(), "No border found;[Set] Circle");
  EXPECT_FALSE(ruler->IsFinished());
  EXPECT_EQ(drawer->GetOutline().Count(), 0);
  std::vector<HRulerValue> set;
  ruler->FillResults(set);
  EXPECT_TRUE(set.empty());

  image->uniform = false;
  ruler->SetPoint(120, 75);
  ASSERT_EQ(ruler->GetHelpText(), "[Set] End measurement.");
  drawer->OnBack(120, 75);
  EXPECT_EQ(ruler->GetHelpText(), "[Set] Circle");
  EXPECT_EQ(drawer->GetOutline().Count(), 0) << "the outline goes";
  EXPECT_FALSE(drawer->ShapePoints(0).empty()) << "the circle is back";
}

// A yes over a contour cut short or with nothing marked found encloses
// nothing: as with no border, the circle stays and the ruler says so.
TEST_F(ShortAxisCalipers, AShortOrUnmarkedBorderMeasuresNothingAndSaysSo) {
  for (const SpoiledBorder& r : kSpoiledBorders) {
    SCOPED_TRACE(r.name);
    image->spoil = r;
    std::unique_ptr<HRuler> ruler = Ruler();
    auto* drawer = static_cast<HShorAxisAutoDetectDrawer*>(ruler->GetDrawer());
    for (HPoint p : {HPoint(100, 75), HPoint(120, 75)}) {
      ruler->MoveTo(p.x, p.y);
      ruler->SetPoint(p.x, p.y);
    }
    EXPECT_EQ(ruler->GetHelpText(), "No border found;[Set] Circle");
    EXPECT_EQ(drawer->GetOutline().Count(), 0);
    EXPECT_FALSE(drawer->ShapePoints(0).empty()) << "the circle stays";
    std::vector<HRulerValue> set;
    ruler->FillResults(set);
    EXPECT_TRUE(set.empty());
    // The next detection allocates its contour afresh and finds the disc.
    image->spoil = kWholeBorder;
    ruler->SetPoint(120, 75);
    EXPECT_EQ(ruler->GetHelpText(), "[Set] End measurement.");
  }
}

}  // namespace short_axis_calipers
