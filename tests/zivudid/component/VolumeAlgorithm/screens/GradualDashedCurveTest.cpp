// The gradually dashed curve: its dash lengths, the pixel chain a polyline
// becomes, the dashes mirrored about the point of interest, and what the
// drawing routine puts into a sink.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "zivudid/component/imaging/views/HGradualDashedCurve.h"

namespace {

struct Collect : HPointExport {
  std::set<std::pair<int32_t, int32_t>> points;
  void PutPoint(int32_t x, int32_t y, bool) override { points.insert({x, y}); }
};

TEST(GradualDashedCurve, PatternsGrowFromTheirFirstPositionAndTruncate) {
  EXPECT_EQ(HGradualDashedCurve::BuildPattern(10, 1, 8),
            (std::vector<HDashedSegment>{{0, 1, 1, true}, {2, 2, 2, true}, {6, 5, 5, true}}));
  EXPECT_EQ(HGradualDashedCurve::DashLength(3, 10, 1, 8), 3) << "(24 + 7) / 10 truncated";
  EXPECT_TRUE(HGradualDashedCurve::BuildPattern(0, 1, 8).empty());
}

TEST(GradualDashedCurve, AChainStepsTheLongerAxisAndDropsRepeats) {
  struct Case {
    const char* what;
    std::vector<HPoint> in;
    std::vector<HPoint> chain;
  } cases[] = {
      {"y interpolated, half away from zero", {{0, 0}, {4, 1}}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
      {"a repeat is dropped", {{0, 0}, {0, 0}, {0, 2}}, {{0, 0}, {0, 1}, {0, 2}}},
      {"a diagonal step adds nothing", {{5, 5}, {6, 6}}, {{5, 5}, {6, 6}}},
  };
  for (const Case& c : cases) {
    const HPixelChain chain = BuildPixelChain(c.in.data(), static_cast<int32_t>(c.in.size()), 100, 100);
    EXPECT_EQ(chain.points, c.chain) << c.what;
  }
}

TEST(GradualDashedCurve, DashesAreShortestAtTheSplitAndNoneAfterASplitAtTheStart) {
  const HPoint line[] = {{0, 0}, {20, 0}, {40, 0}};
  const HPixelChain middle = BuildPixelChain(line, 3, 20, 1);
  EXPECT_EQ(middle.split, 20);
  const HGradualDashedCurve curve(middle, 1, 8);
  ASSERT_FALSE(curve.Segments().empty());
  // The first mirrored dash ends just before the split, the first dash
  // after it starts there; both are one long.
  EXPECT_EQ(curve.Segments().front(), (HDashedSegment{18, 1, 1, false}));
  const auto after = std::find_if(curve.Segments().begin(), curve.Segments().end(),
                                  [](const HDashedSegment& g) { return g.start == 20; });
  ASSERT_NE(after, curve.Segments().end());
  EXPECT_EQ(after->length, 1);
  const HPixelChain first = BuildPixelChain(line, 3, 0, 0);
  EXPECT_EQ(first.split, 0);
  const HGradualDashedCurve atStart(first, 1, 8);
  for (const HDashedSegment& g : atStart.Segments()) EXPECT_LE(g.start, 0) << "mirrored only";

  Collect solid, dashed;
  DrawCurve(&solid, line, 3);
  DrawGradualDashedCurve(&dashed, line, 3, 20, 1);
  EXPECT_EQ(solid.points.size(), 41u);
  EXPECT_TRUE(dashed.points.count({20, 0})) << "the shortest dash at the split";
  EXPECT_LT(dashed.points.size(), solid.points.size());
  EXPECT_GT(dashed.points.size(), 10u);
}

}  // namespace
