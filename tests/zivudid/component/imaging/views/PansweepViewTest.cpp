// The panorama's curved scales: which points of a path carry ticks (one a
// centimetre of path at the scale given, from the first point, never the
// last), the ticks across the path, the longer ones every fifth, a path
// drawn again only when it changes; three paths (level, bent, slanting) on
// the screen against their committed picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <set>
#include <utility>
#include <vector>

#include "WidgetHarness.h"
#include "support/GoldenFrame.h"
#include "zivudid/component/imaging/views/HPansweepViews.h"
#include "zivudid/framework/simulator/HBitPattern.h"

namespace {

using Ticks = std::vector<int16_t>;

// The last value is included when the step meets it: Steps(100, 5) gives 21 distances, at indices
// 0 to 20. The step must be above 0, or the loop does not end.
std::vector<int32_t> Steps(int32_t last, int32_t step) {
  std::vector<int32_t> d;
  for (int32_t v = 0; v <= last; v += step) d.push_back(v);
  return d;
}

// Indices of points, both ends included, so Every(0, 18, 2) names 10 ticks. The step must be above
// 0.
Ticks Every(int16_t first, int16_t last, int16_t step) {
  Ticks t;
  for (int16_t i = first; i <= last; i = static_cast<int16_t>(i + step)) t.push_back(i);
  return t;
}

using PansweepView = WidgetHarness;

}  // namespace

// A span is 10 divided by the scale: 10 at scale 1, 5 at scale 2. With points 5 apart, scale 1
// takes every second point up to index 18; index 20, at distance 100, is the last point and stays
// bare. A path of 15 is under two spans and gets no ticks, though a second one would fit at 10.
TEST(CurveScaleTicks, APointCarriesATickWhereThePathPassesEachSpan) {
  const struct {
    const char* what;
    std::vector<int32_t> distance;
    float scale;
    Ticks ticks;
  } cases[] = {
      {"0..100 by 5 at 1: every 10, the last point never", Steps(100, 5), 1.0F, Every(0, 18, 2)},
      {"at 2 every 5: each point but the last", Steps(100, 5), 2.0F, Every(0, 19, 1)},
      {"shorter than two spans: none", Steps(15, 5), 1.0F, {}},
      {"a span jumped: one tick, so none", {0, 30}, 1.0F, {}},
      {"no scale: none", Steps(100, 5), 0.0F, {}},
      {"no points: none", {}, 1.0F, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(HCurveScale::TickPoints(c.distance, c.scale), c.ticks) << c.what;
}

// The half tick is the chord turned by a right angle and brought to length l, with the sign chosen
// so that hy is not negative: (-10, 0) gives (0, 4), not (0, -4). A chord of no length has no
// direction and gets an upright tick.
TEST(CurveScaleTicks, ATickStandsAcrossItsChord) {
  const double r = 8 / std::sqrt(2.0);
  const struct {
    double dx, dy, l, hx, hy;
  } cases[] = {{10, 0, 8, 0, 8}, {-10, 0, 4, 0, 4}, {0, 10, 8, -8, 0}, {10, 10, 8, -r, r}, {3, -3, 8, r, r},
               {0, 0, 4, 0, 4}};
  for (const auto& c : cases) {
    // Starting values that no case expects, so an output left unwritten fails the check.
    double hx = 1, hy = 1;
    HCurveScale::TickHalf(c.dx, c.dy, c.l, hx, hy);
    EXPECT_NEAR(hx, c.hx, 1e-9) << c.dx << "," << c.dy;
    EXPECT_NEAR(hy, c.hy, 1e-9) << c.dx << "," << c.dy;
    // Across the chord.
    EXPECT_NEAR(hx * c.dx + hy * c.dy, 0.0, 1e-9);
  }
}

TEST_F(PansweepView, TheScaleDrawsItsPathAndTicksOnTheAreaAndOnlyAChangedPathAgain) {
  auto* area = new HGraphGroup(SystemLayer(), -1, 100, 50, 400, 200);
  area->Show();
  const HRect& at = area->GetRect();
  std::vector<int16_t> x, y;
  const std::vector<int32_t> distance = Steps(100, 5);
  for (const int32_t d : distance) {
    x.push_back(static_cast<int16_t>(10 + d));
    y.push_back(60);
  }
  {
    // The scale draws on the area, so the block ends its life before the area is deleted.
    HCurveScale scale(area);
    scale.SetShown(true);
    scale.SetCurve(static_cast<int32_t>(x.size()), x.data(), y.data(), distance.data(), 1.0F);
    ASSERT_NE(scale.GetPattern(), nullptr);
    EXPECT_EQ(scale.GetPattern()->GetColor(), HCurveScale::kColour);
    EXPECT_TRUE(scale.GetPattern()->IsShown());
    std::set<std::pair<int32_t, int32_t>> points;
    for (int32_t i = 0; i < scale.GetPattern()->GetPointCount(); ++i)
      points.insert({scale.GetPattern()->GetPoint(i).x, scale.GetPattern()->GetPoint(i).y});
    // The curve is given relative to the area, while the pattern's points are on the screen; hence
    // the area's corner is added to both coordinates.
    const int32_t row = at.top + 60;
    for (int32_t px = at.left + 10; px <= at.left + 110; ++px) EXPECT_TRUE(points.count({px, row})) << "path at " << px;
    // Tick k stands on the point at 10 k; 0 and 5 reach 8 either side, the
    // others 4.
    for (int32_t k = 0; k < 10; ++k) {
      // Ticks 0 and 5 are the long ones. The points just beyond each end must be free, which fixes
      // the length exactly.
      const int32_t px = at.left + 10 + 10 * k, half = k % 5 == 0 ? 8 : 4;
      EXPECT_TRUE(points.count({px, row - half}) && points.count({px, row + half})) << "tick " << k;
      EXPECT_FALSE(points.count({px, row - half - 1}) || points.count({px, row + half + 1})) << "tick " << k;
    }
    EXPECT_FALSE(points.count({at.left + 110, row - 4})) << "no tick on the last point";

    // Draws are counted from here, so the check does not depend on how many the first curve took.
    const int32_t draws = scale.DrawCount();
    scale.SetCurve(static_cast<int32_t>(x.size()), x.data(), y.data(), distance.data(), 1.0F);
    EXPECT_EQ(scale.DrawCount(), draws) << "the same path draws nothing";
    // A single point moved by one pixel is enough to make it a different path.
    y.back() = 61;
    scale.SetCurve(static_cast<int32_t>(x.size()), x.data(), y.data(), distance.data(), 1.0F);
    EXPECT_EQ(scale.DrawCount(), draws + 1);
    scale.SetShown(false);
    EXPECT_FALSE(scale.GetPattern()->IsShown());
    // A short path is drawn, without ticks.
    const std::vector<int32_t> shortDistance = Steps(15, 5);
    // Only the first 4 of the 21 points are used, x from 10 to 25, which covers 16 columns. The
    // scale is hidden at this time and still has to build its pattern.
    scale.SetCurve(4, x.data(), y.data(), shortDistance.data(), 1.0F);
    EXPECT_TRUE(scale.GetTickPoints().empty());
    EXPECT_GE(scale.GetPattern()->GetPointCount(), 16) << "the path from 10 to 25";
    scale.Clear();
    EXPECT_EQ(scale.GetPattern(), nullptr);
  }
  delete area;
}

TEST_F(PansweepView, ThreeScalesOnTheScreenMatchTheirGoldenFrame) {
  const HRect box(100, 100, 440, 360);
  auto* area = new HGraphGroup(SystemLayer(), -1, box.left, box.top, box.Width(), box.Height());
  area->Show();
  struct Path {
    std::vector<int16_t> x, y;
    std::vector<int32_t> distance;
    float scale;
    void Add(double px, double py) {
      // Measured from the stored, rounded point before this one, so it must run before the new
      // point is pushed. Each piece is rounded by itself: a step of 3 across and 1 up is 3.16 long
      // and adds 3.
      if (!x.empty()) distance.push_back(distance.back() + static_cast<int32_t>(std::lround(std::hypot(px - x.back(), py - y.back()))));
      else distance.push_back(0);
      x.push_back(static_cast<int16_t>(std::lround(px)));
      y.push_back(static_cast<int16_t>(std::lround(py)));
    }
  } paths[3];
  // Level under the skin, every 10 pixels a tick; an arc, every 20; a
  // slant, every 10, a point every 3 pixels of x.
  for (int32_t px = 10; px <= 310; px += 5) paths[0].Add(px, 20);
  paths[0].scale = 1.0F;
  // The upper part of a circle of radius 140 around (170, 210), highest at 270 degrees, where y is
  // 70.
  for (int32_t a = 200; a <= 340; a += 2) {
    const double t = a * 3.14159265358979 / 180;
    paths[1].Add(170 + 140 * std::cos(t), 210 + 140 * std::sin(t));
  }
  // Half the scale doubles the span from 10 to 20.
  paths[1].scale = 0.5F;
  for (int32_t px = 20; px <= 320; px += 3) paths[2].Add(px, 240 - (px - 20) / 3.0);
  paths[2].scale = 1.0F;
  {
    // The scales have to stay alive until the screen is captured, and be gone before the area is
    // deleted.
    std::vector<std::unique_ptr<HCurveScale>> scales;
    for (Path& p : paths) {
      scales.push_back(std::make_unique<HCurveScale>(area));
      scales.back()->SetShown(true);
      scales.back()->SetCurve(static_cast<int32_t>(p.x.size()), p.x.data(), p.y.data(), p.distance.data(), p.scale);
      // Six ticks take in number 5, the second long one, so the picture is sure to show both
      // lengths on each path.
      ASSERT_GE(scales.back()->GetTickPoints().size(), 6U);
    }
    ExpectGoldenFrame(std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/component/imaging/views/golden/panorama_scales.png",
                      Capture(box), box.Width(), box.Height());
  }
  delete area;
}
