/*
 * Compares the pixel points, fill spans, perimeters and areas of ellipses, arcs, annulus sectors
 * and freehand outlines with exact expected values. Shapes export their points to a RecordingSink,
 * so the order of the points is checked as well as their positions. The y axis points down, so a
 * growing arc angle leads to smaller y. The remaining cases use extreme or degenerate input, and
 * for some of them it is enough that the call returns.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "ShapeTestSupport.h"
#include "zivudid/framework/commontool/HEllipse.h"
#include "zivudid/framework/commontool/HErose.h"

namespace {

std::vector<HPoint> Quadrant(int rx, int ry) {
  // The buffer is sized before the number of points is known, then cut to the count returned.
  std::vector<HPoint> out(static_cast<size_t>(rx + ry + 4));
  int n = MidpointQuadrant(rx, ry, 0, out.data(), static_cast<int32_t>(out.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

TEST(Ellipse, MidpointQuadrants) {
  // A quadrant starts at x = 1 and leaves out the point at x = 0, because the shape adds the ends
  // of its axes itself.
  EXPECT_EQ(Str(Quadrant(5, 3)), Str(Pts({{1, 3}, {2, 3}, {3, 2}, {4, 2}, {5, 1}})));
  EXPECT_EQ(Str(Quadrant(4, 4)), Str(Pts({{1, 4}, {2, 3}, {3, 3}, {3, 2}, {4, 1}})));
  EXPECT_EQ(Str(Quadrant(10, 2)),
            Str(Pts({{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 1}, {8, 1}, {9, 1}, {10, 0}})));
  HPoint q[8];
  EXPECT_EQ(MidpointQuadrant(5, 3, 2, q, 2), 2);  // bounded by the capacity
  // Quadrant 2 negates both coordinates: (1, 3) becomes (-1, -3).
  EXPECT_EQ(q[0], HPoint(-1, -3));
}

TEST(Ellipse, HorizontalEllipsePointSequence) {
  HEllipse e(HPoint(0, 0), HPoint(10, 0), HPoint(5, -3), HPoint(5, 3));
  EXPECT_EQ(e.Perimeter(), 25);
  RecordingSink sink;
  e.Export(&sink, 0);
  // Each quadrant is mirrored about the center (5, 0), so (1, 3) first appears as (6, 3). Four
  // quadrants of five points come first, then the four axis ends.
  auto expected = Pts({{6, 3}, {7, 3}, {8, 2}, {9, 2}, {10, 1}, {6, -3}, {7, -3}, {8, -2}, {9, -2}, {10, -1},
                       {4, 3}, {3, 3}, {2, 2}, {1, 2}, {0, 1}, {4, -3}, {3, -3}, {2, -2}, {1, -2}, {0, -1},
                       {10, 0}, {5, 3}, {0, 0}, {5, -3}});
  EXPECT_EQ(Str(sink.points), Str(expected));
  EXPECT_EQ(e.Area(), 47u);  // trunc(10 * pi * 6 / 4)
}

TEST(Ellipse, OrientationFollowsAxisOne) {
  // A vertical axis gives a sine of 1 whichever way it is drawn, while a horizontal one keeps its
  // direction in the sign of the cosine.
  HEllipse up(HPoint(5, 10), HPoint(5, 0), HPoint(0, 5), HPoint(10, 5));
  EXPECT_FLOAT_EQ(up.Sin(), 1.0f);
  EXPECT_FLOAT_EQ(up.Cos(), 0.0f);
  HEllipse down(HPoint(5, 0), HPoint(5, 10), HPoint(0, 5), HPoint(10, 5));
  EXPECT_FLOAT_EQ(down.Sin(), 1.0f);
  HEllipse back(HPoint(10, 0), HPoint(0, 0), HPoint(5, -3), HPoint(5, 3));
  EXPECT_FLOAT_EQ(back.Cos(), -1.0f);
  EXPECT_FLOAT_EQ(back.Sin(), -0.0f);
}

TEST(Ellipse, SpansSmoothNarrowRows) {
  HEllipse e(HPoint(0, 0), HPoint(10, 0), HPoint(5, -3), HPoint(5, 3));
  const int16_t* spans = nullptr;
  int32_t count = 0;
  e.GetSpans(spans, count);
  // A span is three numbers, left x, right x and row, so seven rows make 21.
  ASSERT_EQ(count, 21);
  // Rows -3..3: the top row is 3..7; rows narrower than 10 take the row above.
  EXPECT_EQ(Spans(spans, count), (std::vector<int>{3, 7, -3, 3, 7, -2, 0, 10, -1, 0, 10, 0, 0, 10, 1, 0, 10, 2,
                                                   0, 10, 3}));
}

TEST(Ellipse, SpansOfAnEmptyShapeLeaveOutputs) {
  class NoPoints : public HBaseEllipse {
   public:
    void GeneratePoints() override {}
    int32_t Perimeter() const override { return 0; }
  } e;
  const int16_t marker = 7;
  const int16_t* spans = &marker;
  int32_t count = -5;
  // Without points the outputs are not written at all, so callers must set them to something
  // sensible beforehand.
  e.GetSpans(spans, count);
  EXPECT_EQ(spans, &marker);
  EXPECT_EQ(count, -5);
}

TEST(Ellipse, WidePenSpansStayInsideTheirArray) {
  // A pen of 3 makes nine points of each; the work array must not overrun.
  HEllipse e(HPoint(0, 0), HPoint(40, 0), HPoint(20, -10), HPoint(20, 10));
  const int16_t lengths[1] = {100}, pens[1] = {3};
  HPointFilter filter(1, lengths, pens, 1.0f);
  e.SetFilter(&filter);
  const int16_t* spans = nullptr;
  int32_t count = 0;
  e.GetSpans(spans, count);
  ASSERT_EQ(count, 3 * 23);  // rows -11 .. 11: the pen widens the outline by one
  // The two ends add up to 40 when the span is centered on x = 20, whatever its width.
  EXPECT_EQ(spans[0] + spans[1], 40);
  EXPECT_EQ(spans[2], -11);
  EXPECT_EQ(spans[count - 1], 11);
}

TEST(Ellipse, HugeAndDegenerateAxes) {
  RecordingSink sink;
  // The corners lie 64000 apart, more than an int16_t can hold, so the differences need a wider
  // type.
  HEllipse huge(HPoint(-32000, -32000), HPoint(32000, 32000), HPoint(-32000, 32000), HPoint(32000, -32000));
  huge.Export(&sink, 0);
  EXPECT_GT(sink.points.size(), 100000u);
  const int16_t* spans = nullptr;
  int32_t count = 0;
  huge.GetSpans(spans, count);
  EXPECT_GT(count, 0);
  RecordingSink dot;
  HEllipse point(HPoint(3, 3), HPoint(3, 3), HPoint(3, 3), HPoint(3, 3));
  EXPECT_TRUE(point.IsEmpty());
  point.Export(&dot, 0);
  // A shape reduced to one point counts as empty but still exports its four axis ends, all at (3,
  // 3).
  EXPECT_EQ(dot.points.size(), 4u);
  HCrossEllipse cross(HPoint(3, 3), HPoint(3, 3), HPoint(3, 3), HPoint(3, 3));
  RecordingSink cdot;
  cross.Export(&cdot, 0);
  EXPECT_EQ(cdot.points.size(), 4u);
}

TEST(CrossEllipse, SymmetricCrossMatchesTheEllipse) {
  // Axes crossing at their midpoints: the four quadrants of a plain ellipse.
  HCrossEllipse c(HPoint(0, 0), HPoint(10, 0), HPoint(5, -3), HPoint(5, 3));
  EXPECT_EQ(c.Cross(), HPoint(5, 0));
  EXPECT_FALSE(HCrossEllipse::AxesNeedReversal(HLine(0, 0, 10, 0), HLine(5, -3, 5, 3)));
  EXPECT_TRUE(HCrossEllipse::AxesNeedReversal(HLine(0, 0, 10, 0), HLine(5, 3, 5, -3)));
  EXPECT_TRUE(HCrossEllipse::AxesNeedReversal(HLine(0, 0, 1, 1), HLine(5, 3, 5, -3)));
  EXPECT_EQ(c.Perimeter(), 25);  // trunc(0.25 pi (4 sqrt(2 (25 + 9))))
  RecordingSink sink;
  c.Export(&sink, 0);
  ASSERT_EQ(sink.points.size(), 24u);
  EXPECT_EQ(Str(std::vector<HPoint>(sink.points.begin(), sink.points.begin() + 5)),
            Str(Pts({{6, 3}, {7, 3}, {8, 2}, {9, 2}, {10, 1}})));
  // The tail differs from the plain ellipse: here both ends of the first axis come before those of
  // the second.
  EXPECT_EQ(Str(std::vector<HPoint>(sink.points.end() - 4, sink.points.end())),
            Str(Pts({{10, 0}, {0, 0}, {5, 3}, {5, -3}})));
}

TEST(Arc, OctantZeroPiece) {
  // The angles are in radians. 5 * sin(0.5) is about 2.4, so the arc climbs two rows, from y 100
  // to 98.
  HArc arc(HPoint(100, 100), 5, 0.0f, 0.5f);
  RecordingSink sink;
  arc.Export(&sink, 0);
  EXPECT_EQ(Str(sink.points), Str(Pts({{105, 100}, {105, 99}, {105, 98}})));
}

TEST(Arc, TinyAndWrappingSpans) {
  RecordingSink none;
  // An angle of 0.005 at radius 50 covers a quarter of a pixel, so nothing is drawn.
  HArc(HPoint(0, 0), 50, 1.0f, 1.005f).Export(&none, 0);
  EXPECT_TRUE(none.points.empty());
  RecordingSink wrap;
  // A start above the end means the arc runs through angle zero. At 5.8 rad x is about 44, which
  // is why no point may fall below 40.
  HArc(HPoint(0, 0), 50, 5.8f, 0.3f).Export(&wrap, 0);
  ASSERT_FALSE(wrap.points.empty());
  for (HPoint p : wrap.points) EXPECT_GE(p.x, 40) << Str({p});  // near the positive x axis only
  EXPECT_EQ(wrap.points.back(), HPoint(48, -14));  // ends in octant 0 at 0.3 rad
  // Angles are brought into one turn: -1 + 2 pi is 5.283185, and 7 - 2 pi is 0.716815.
  HArc neg(HPoint(0, 0), 10, -1.0f, 7.0f);
  EXPECT_NEAR(neg.StartAngle(), 5.283185f, 1e-5);
  EXPECT_NEAR(neg.EndAngle(), 0.716815f, 1e-5);
}

TEST(Arc, FullCircleTouchesAllFourAxes) {
  RecordingSink sink;
  HArc(HPoint(0, 0), 20, 0.0f, 6.28f).Export(&sink, 0);
  bool right = false, top = false, left = false, bottom = false;
  for (HPoint p : sink.points) {
    // One pixel outside the radius gives 21 * 21 - 400 = 41, so the bound allows about one pixel
    // of error.
    EXPECT_LE(std::abs(p.x * p.x + p.y * p.y - 400), 41) << Str({p});
    right |= p == HPoint(20, 0);
    top |= p == HPoint(0, -20);
    left |= p == HPoint(-20, 0);
    bottom |= p == HPoint(0, 20);
  }
  EXPECT_TRUE(right && top && left && bottom);
}

TEST(Arc, BadRadiiAndAnglesDrawNothingHarmful) {
  // Nothing is asserted about this sink; these calls only have to return.
  RecordingSink sink;
  HArc(HPoint(0, 0), -5, 0.0f, 3.0f).Export(&sink, 0);
  HArc(HPoint(0, 0), 0, 0.0f, 3.0f).Export(&sink, 0);
  HArc(HPoint(0, 0), 32767, 0.0f, 6.0f).Export(&sink, 0);
  HArc(HPoint(0, 0), 5, std::nanf(""), 3.0f).Export(&sink, 0);
  HArc(HPoint(0, 0), 5, 1e30f, -1e30f).Export(&sink, 0);
  // Found by fuzzing: an end angle of 785 rad walked the circle 125 times.
  RecordingSink many;
  HArc(HPoint(0, 0), 100, 0.00595f, 785.0f).Export(&many, 0);
  // One turn at radius 100 is about 628 pixels long, so 800 leaves room for a single turn but not
  // for two.
  EXPECT_LT(many.points.size(), 800u);
}

TEST(AnnulusSector, RadialLinesThenArcs) {
  HAnnulusSector s(HPoint(0, 0), 5, 10, 0.0f, 0.5f);
  RecordingSink sink;
  s.Export(&sink, 0);
  // Start radial line (5,0)-(10,0), end radial (4,-2)-(8,-4), inner arc, outer arc.
  auto head = Pts({{5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 0}});
  EXPECT_EQ(Str(std::vector<HPoint>(sink.points.begin(), sink.points.begin() + 6)), Str(head));
  EXPECT_EQ(sink.begins, 5);  // the sector's own and one per part
  EXPECT_EQ(sink.points.back(), HPoint(9, -4));
}

TEST(Erose, AddingPoints) {
  HErose e(4, 4);
  EXPECT_EQ(e.AddPoint(nullptr, 10, 10, false), 0);
  // Repeating the last point stores nothing, so the count stays at 1.
  EXPECT_EQ(e.AddPoint(nullptr, 10, 10, false), 0);
  EXPECT_EQ(e.Count(), 1);
  // With the flag set, (11, 11), one step away, is not stored, while (12, 10), two steps away, is.
  // Both calls return 1, so only Count tells them apart.
  EXPECT_EQ(e.AddPoint(nullptr, 11, 11, true), 1);
  EXPECT_EQ(e.Count(), 1);
  EXPECT_EQ(e.AddPoint(nullptr, 12, 10, true), 1);
  EXPECT_EQ(e.Count(), 2);
  EXPECT_EQ(e.HorizontalRun(), 2);
  // Ten more points exceed the initial room for 4, so the storage has to grow.
  for (int i = 0; i < 10; ++i) e.AddPoint(nullptr, static_cast<int16_t>(20 + i * 3), 30, false);
  EXPECT_EQ(e.Count(), 12);
  EXPECT_GE(e.Capacity(), 13);
  EXPECT_TRUE(HErose(2, 2).IsEmpty());
}

TEST(Erose, FeedbackSegments) {
  HErose e(10, 10);
  RecordingSink sink;
  e.AddPoint(&sink, 10, 10, false);
  e.AddPoint(&sink, 14, 12, false);
  // A segment leaves out its end point (14, 12), which the next segment would draw as its start.
  EXPECT_EQ(Str(sink.points), Str(Pts({{10, 10}, {11, 10}, {12, 11}, {13, 11}})));
  EXPECT_EQ(sink.begins, 1);
  RecordingSink steep;
  HErose::DrawSegment(&steep, HPoint(0, 0), HPoint(2, 5));
  // The minor coordinate is cut, not rounded: at y = 2 x is 0.8 and stays 0, at y = 3 it is 1.2
  // and becomes 1.
  EXPECT_EQ(Str(steep.points), Str(Pts({{0, 0}, {0, 1}, {0, 2}, {1, 3}, {1, 4}})));
  // A segment whose two ends are one point draws that point and returns.
  RecordingSink dot;
  HErose::DrawSegment(&dot, HPoint(7, 3), HPoint(7, 3));
  EXPECT_EQ(Str(dot.points), Str(Pts({{7, 3}})));
}

TEST(Erose, PerimeterSkipsClosePoints) {
  HErose e(10, 10);
  for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {2, 0}, {3, 4}}) e.AddPoint(nullptr, static_cast<int16_t>(x), static_cast<int16_t>(y), false);
  EXPECT_EQ(e.Perimeter(), 6);
}

TEST(Erose, TriangleFillAndArea) {
  HErose e(10, 10);
  for (auto [x, y] : {std::pair{0, 0}, {4, 0}, {0, 4}, {0, 0}}) e.AddPoint(nullptr, static_cast<int16_t>(x), static_cast<int16_t>(y), false);
  const int16_t* spans = nullptr;
  int32_t count = 0;
  e.GetSpans(spans, count);
  // The outline is closed by repeating its first point. Rows 0 to 3 are filled, and the lowest
  // row, 4, gets no span.
  EXPECT_EQ(Spans(spans, count), (std::vector<int>{0, 4, 0, 0, 3, 1, 0, 2, 2, 0, 1, 3}));
  EXPECT_EQ(e.Area(), 18);
  EXPECT_EQ(e.Perimeter(), 13);
  RecordingSink sink;
  e.Export(&sink, 1);  // the trace ignores line styles' filters: plain polyline
  // Each of the three edges is exported with both of its ends, five points apiece, so the corners
  // appear twice, unlike in the feedback segments.
  EXPECT_EQ(sink.points.size(), 5u + 5u + 5u);
}

TEST(Erose, SquareLeavesItsBottomRow) {
  HErose e(10, 10);
  for (auto [x, y] : {std::pair{0, 0}, {3, 0}, {3, 3}, {0, 3}, {0, 0}}) e.AddPoint(nullptr, static_cast<int16_t>(x), static_cast<int16_t>(y), false);
  const int16_t* spans = nullptr;
  int32_t count = 0;
  e.GetSpans(spans, count);
  EXPECT_EQ(Spans(spans, count), (std::vector<int>{0, 3, 0, 0, 3, 1, 0, 3, 2}));
}

TEST(Erose, TwoVertexPolygonFillsNothing) {
  HErose e(10, 10);
  for (auto [x, y] : {std::pair{0, 0}, {5, 0}, {0, 5}}) e.AddPoint(nullptr, static_cast<int16_t>(x), static_cast<int16_t>(y), false);
  const int16_t* spans = nullptr;
  int32_t count = -1;
  e.GetSpans(spans, count);
  // This outline does not return to its first point. The count is set to 0 here, whereas an
  // ellipse without points leaves it untouched.
  EXPECT_EQ(count, 0);
  EXPECT_EQ(e.Area(), 5);
}

TEST(Erose, RemoveLastKeepsTheFirstPoint) {
  HErose e(10, 10);
  for (auto [x, y] : {std::pair{0, 0}, {4, 0}, {4, 7}}) e.AddPoint(nullptr, static_cast<int16_t>(x), static_cast<int16_t>(y), false);
  // Five are asked for, but only two can go, since the first point always stays. The result is the
  // length removed, 4 + 7 = 11.
  EXPECT_EQ(e.RemoveLast(5), 11);
  EXPECT_EQ(e.Count(), 1);
  EXPECT_EQ(e.HorizontalRun(), 0);
  EXPECT_EQ(e.GetLastPoint(), HPoint(0, 0));
  EXPECT_EQ(e.GetPreviousPoint(), HPoint(0, 0));
  RecordingSink sink;
  e.Reset(&sink);
  EXPECT_EQ(sink.clears, 1);
  EXPECT_EQ(e.Count(), 0);
  // Asking an empty outline for its last point is allowed and gives the origin.
  EXPECT_EQ(e.GetLastPoint(), HPoint(0, 0));
}

TEST(Erose, DegenerateOutlinesFillNothingHarmful) {
  HErose line(10, 10);
  for (int i = 0; i < 6; ++i) line.AddPoint(nullptr, static_cast<int16_t>(i * 5), 7, false);
  const int16_t* spans = nullptr;
  int32_t count = -1;
  line.GetSpans(spans, count);
  // All points share row 7, so there is no area to fill.
  EXPECT_EQ(count, 0);
  EXPECT_EQ(line.Area(), 0);
  HErose big(4, 4);
  for (auto [x, y] : {std::pair{-32000, -32000}, {32000, -32000}, {0, 32000}, {-32000, -32000}})
    big.AddPoint(nullptr, static_cast<int16_t>(x), static_cast<int16_t>(y), false);
  EXPECT_GT(big.Area(), 0);
}

}  // namespace
