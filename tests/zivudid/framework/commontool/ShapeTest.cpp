/*
 * Pins down the exact points, their order and the integer geometry of lines, rectangles and the
 * dash filter. Shapes export into a RecordingSink, and the recorded sequence is compared as text
 * with a literal one, so a change of drawing order fails as well as a wrong point. The filter is
 * tested alone by feeding it points, and then through Export, which must leave the filter set on
 * the shape in place.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ShapeTestSupport.h"
#include "zivudid/framework/commontool/HPointFilter.h"
#include "zivudid/framework/commontool/HShape.h"

namespace {

std::vector<HPoint> LinePoints(int x1, int y1, int x2, int y2) {
  RecordingSink sink;
  HLine line(x1, y1, x2, y2);
  line.Export(&sink, 0);
  return sink.points;
}

// Sloped lines are expected in rising x whichever end comes first, so 5,2->0,0 gives the same list
// as 0,0->5,2. Vertical and horizontal lines keep the direction given, as 2,5->2,1 shows, and a
// line of equal ends still yields one point.
TEST(Line, RasterSequencesAndOrder) {
  struct Case {
    int x1, y1, x2, y2;
    std::vector<HPoint> expected;
  } cases[] = {
      {0, 0, 5, 2, Pts({{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}})},
      {5, 2, 0, 0, Pts({{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}})},
      {0, 0, 3, 3, Pts({{0, 0}, {1, 1}, {2, 2}, {3, 3}})},
      {0, 0, 2, 5, Pts({{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}})},
      {3, 0, 0, 1, Pts({{0, 1}, {1, 1}, {2, 0}, {3, 0}})},
      {2, 5, 2, 1, Pts({{2, 5}, {2, 4}, {2, 3}, {2, 2}, {2, 1}})},
      {4, 7, 1, 7, Pts({{4, 7}, {3, 7}, {2, 7}, {1, 7}})},
      {7, 7, 7, 7, Pts({{7, 7}})},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Str(LinePoints(c.x1, c.y1, c.x2, c.y2)), Str(c.expected)) << c.x1 << "," << c.y1 << "->" << c.x2
                                                                          << "," << c.y2;
  EXPECT_TRUE(HLine(3, 3, 3, 3).IsEmpty());
  EXPECT_FALSE(HLine(3, 3, 3, 4).IsEmpty());
}

TEST(Line, LongLinesAcrossThePlaneStayStraight) {
  // The 16-bit decision of old would overflow here.
  std::vector<HPoint> pts = LinePoints(-30000, -100, 30000, 100);
  // One point for each column, both ends included: 30000 - (-30000) + 1.
  ASSERT_EQ(pts.size(), 60001u);
  EXPECT_EQ(pts.front(), HPoint(-30000, -100));
  EXPECT_EQ(pts.back(), HPoint(30000, 100));
  for (size_t i = 0; i < pts.size(); i += 997) {
    // The line rises 200 rows over 60000 columns, so at x = 0 the ideal y is 0. Sampling every
    // 997th point keeps the loop short, and rounding may put a point up to one row off.
    double ideal = -100 + 200.0 * (pts[i].x + 30000) / 60000.0;
    EXPECT_LE(std::fabs(pts[i].y - ideal), 1.0) << i;
  }
}

TEST(Line, GetPointsIgnoresTheFilterAndTheSink) {
  RecordingSink sink;
  const int16_t lengths[2] = {1, 1}, pens[2] = {1, 0};
  HPointFilter filter(2, lengths, pens, 1.0f);
  HLine line(0, 0, 5, 2);
  line.SetSink(&sink);
  // With both a filter and a sink installed, a GetPoints that went through either would lose
  // points or leave some in the sink. Both must still be set afterwards.
  line.SetFilter(&filter);
  int32_t n = 0;
  const HPoint* pts = line.GetPoints(n);
  ASSERT_EQ(n, 6);
  EXPECT_EQ(Str(std::vector<HPoint>(pts, pts + n)), Str(LinePoints(0, 0, 5, 2)));
  EXPECT_TRUE(sink.points.empty());
  EXPECT_EQ(line.GetFilter(), &filter);
  EXPECT_EQ(line.GetSink(), &sink);
}

TEST(Line, GeometryHelpers) {
  HLine l(0, 0, 10, 0);
  EXPECT_FLOAT_EQ(l.Length(), 10);
  EXPECT_NEAR(l.DistanceToPoint(HPoint(5, 4)), 4.0f, 1e-3);
  EXPECT_FLOAT_EQ(l.DistanceToPoint(HPoint(3, 0)), 0.0f);  // on the line: no NaN
  // A line of equal ends is measured as a point: (2,2) to (5,6) is 3 across and 4 down, so 5.
  EXPECT_FLOAT_EQ(HLine(2, 2, 2, 2).DistanceToPoint(HPoint(5, 6)), 5.0f);
  EXPECT_NEAR(l.AngleTo(HLine(0, 0, 0, 10)), 90.0f, 1e-3);
  EXPECT_NEAR(l.AngleTo(HLine(0, 0, -10, 0)), 180.0f, 1e-3);
  EXPECT_FLOAT_EQ(l.AngleTo(HLine(1, 1, 1, 1)), 0.0f);
  EXPECT_EQ(l.Intersection(HLine(4, -5, 4, 5)), HPoint(4, 0));
  EXPECT_EQ(HLine(0, 0, 10, 10).Intersection(HLine(0, 10, 10, 0)), HPoint(5, 5));
  // Parallel lines have no crossing; the expected answer lies halfway between their midpoints
  // (5,5) and (5,7).
  EXPECT_EQ(HLine(0, 0, 10, 10).Intersection(HLine(0, 2, 10, 12)), HPoint(5, 6));  // parallel
  // Only the start of the second line is dropped onto the first: (0,10) lands on (5,5) and, below,
  // (9,3) on (4,3). Its end point would give (3,3) and (4,0) instead.
  EXPECT_EQ(HLine::PerpendicularFoot(HLine(0, 0, 10, 10), HLine(0, 10, 3, 3)), HPoint(5, 5));
  EXPECT_EQ(HLine::PerpendicularFoot(HLine(4, 0, 4, 10), HLine(9, 3, 0, 0)), HPoint(4, 3));
  HLine perp = HLine::PerpendicularThroughMid(HLine(0, 0, 10, 0), 3);
  EXPECT_EQ(perp.Start(), HPoint(5, 3));
  EXPECT_EQ(perp.End(), HPoint(5, -3));
  HLine perp2 = HLine::PerpendicularThroughMid(HLine(0, 0, 0, 10), 3);
  EXPECT_EQ(perp2.Start(), HPoint(-3, 5));
  EXPECT_EQ(perp2.End(), HPoint(3, 5));
  // Halves are cut toward zero: 5/2 gives 2 here, and -3/2 gives -1 in the next check, not -2.
  EXPECT_EQ(HLine(1, 3, 4, 8).MidPoint(), HPoint(2, 5));
  EXPECT_EQ(HLine(-3, -3, 0, 0).MidPoint(), HPoint(-1, -1));
  EXPECT_TRUE((HLine(1, 2, 3, 4) + HPoint(1, 1)) == HLine(2, 3, 4, 5));
}

TEST(Line, StepRatio) {
  EXPECT_FLOAT_EQ(HLine(0, 0, 10, 0).GetStepRatio(), 1.0f);
  // The expected value is the longer extent over the length, 10 / sqrt(200). A line of no length
  // has to answer 1 rather than divide by zero.
  EXPECT_NEAR(HLine(0, 0, 10, 10).GetStepRatio(), 0.7071068f, 1e-6);
  EXPECT_FLOAT_EQ(HLine(3, 3, 3, 3).GetStepRatio(), 1.0f);
}

TEST(Rectangle, OutlineSpansAndMeasures) {
  HRectangle r(0, 0, 3, 2);
  RecordingSink sink;
  r.Export(&sink, 0);
  // The order is left column, right column, then the inner points of the top and bottom rows, so
  // each corner appears once.
  EXPECT_EQ(Str(sink.points), Str(Pts({{0, 0}, {0, 1}, {0, 2}, {3, 0}, {3, 1}, {3, 2}, {1, 0}, {2, 0}, {1, 2},
                                       {2, 2}})));
  EXPECT_EQ(sink.begins, 1);
  EXPECT_EQ(sink.ends, 1);
  const int16_t* spans = nullptr;
  int32_t count = 0;
  r.GetSpans(spans, count);
  EXPECT_EQ(count, 9);
  // Each span is three values, first x, last x and row, and count is the number of values: three
  // rows make 9.
  EXPECT_EQ(Spans(spans, count), (std::vector<int>{0, 3, 0, 0, 3, 1, 0, 3, 2}));
  // Edges belong to the rectangle, so 0..3 by 0..2 is 4 by 3 pixels: area 12, perimeter 2 * (4 +
  // 3) = 14.
  EXPECT_EQ(r.Area(), 12);
  EXPECT_EQ(r.Perimeter(), 14);

  RecordingSink thin;
  // At a width of one pixel the left and right columns coincide, and both are still sent.
  HRectangle(5, 1, 5, 2).Export(&thin, 0);
  EXPECT_EQ(Str(thin.points), Str(Pts({{5, 1}, {5, 2}, {5, 1}, {5, 2}})));
}

TEST(Rectangle, NormalisingConstructorsAndSetOperations) {
  HRectangle a(2, 9, 7, 1);
  EXPECT_EQ(a.X1(), 2);
  EXPECT_EQ(a.Y1(), 1);
  EXPECT_EQ(a.X2(), 7);
  EXPECT_EQ(a.Y2(), 9);
  HRectangle b(HPoint(5, 5), 3, 2);
  EXPECT_TRUE(b == HRectangle(5, 5, 7, 6));
  HRectangle i = HRectangle(0, 0, 3, 3) & HRectangle(3, 1, 6, 2);
  // The two share only column 3, which still counts as an overlap because edges are inclusive.
  EXPECT_TRUE(i == HRectangle(3, 1, 3, 2));
  HRectangle none = HRectangle(0, 0, 1, 1) & HRectangle(5, 5, 6, 6);
  EXPECT_TRUE(none.IsEmpty());
  EXPECT_EQ(none.X2(), 0);
  EXPECT_FALSE(HRectangle(1, 1, 1, 1).IsEmpty());
  // An empty rectangle adds nothing to a union; otherwise its own coordinates would stretch the
  // result.
  EXPECT_TRUE((HRectangle() | HRectangle(1, 2, 3, 4)) == HRectangle(1, 2, 3, 4));
  EXPECT_TRUE((HRectangle(0, 0, 1, 1) | HRectangle(5, 5, 6, 6)) == HRectangle(0, 0, 6, 6));
  EXPECT_TRUE(HRectangle(0, 0, 3, 3).Contains(HRectangle(1, 1, 3, 3)));
  EXPECT_FALSE(HRectangle(0, 0, 3, 3).Contains(4, 0));
  EXPECT_TRUE(HRectangle(0, 0, 3, 3).CrossesRow(-5, 10, 2));
  EXPECT_FALSE(HRectangle(0, 0, 3, 3).CrossesRow(-5, -1, 2));
  EXPECT_FALSE(HRectangle(0, 0, 3, 3).CrossesColumn(1, 4, 9));
  HRectangle m(1, 1, 3, 4);
  m.MoveTo(10, 20);
  EXPECT_TRUE(m == HRectangle(10, 20, 12, 23));
}

TEST(PointFilter, DashPatternOverThirtyPoints) {
  const int16_t lengths[2] = {8, 7}, pens[2] = {1, 0};
  HPointFilter f(2, lengths, pens, 1.0f);
  RecordingSink sink;
  for (int i = 1; i <= 30; ++i) f.PutPoint(&sink, static_cast<int16_t>(i), 0, 0);
  std::vector<int> drawn;
  for (HPoint p : sink.points) drawn.push_back(p.x);
  std::vector<int> expected;
  for (int i = 1; i <= 8; ++i) expected.push_back(i);
  // The first gap, 9 to 14, is six points, while the next, 23 to 29, is seven. The expected list
  // therefore cannot be built by simply repeating 8 on and 7 off.
  for (int i = 15; i <= 22; ++i) expected.push_back(i);
  expected.push_back(30);
  EXPECT_EQ(drawn, expected);
}

TEST(PointFilter, SquarePens) {
  const int16_t lengths[1] = {5};
  // Pen 3 covers offsets -1 to +1 around the point; pen 2 covers -1 to 0, so its square leans up
  // and left. Both go column by column.
  for (int16_t pen : {2, 3}) {
    const int16_t pens[1] = {pen};
    HPointFilter f(1, lengths, pens, 1.0f);
    RecordingSink sink;
    f.PutPoint(&sink, 10, 20, 0);
    if (pen == 3) {
      ASSERT_EQ(sink.points.size(), 9u);
      EXPECT_EQ(sink.points.front(), HPoint(9, 19));
      EXPECT_EQ(sink.points.back(), HPoint(11, 21));
    } else {
      EXPECT_EQ(Str(sink.points), Str(Pts({{9, 19}, {9, 20}, {10, 19}, {10, 20}})));
    }
  }
}

TEST(Shape, ExportStylesInstallAndRestoreFilters) {
  const int16_t lengths[1] = {1}, pens[1] = {0};
  HPointFilter mine(1, lengths, pens, 1.0f);  // draws nothing
  HLine line(0, 0, 29, 0);
  line.SetFilter(&mine);
  RecordingSink solid, dashed, kept;
  line.Export(&solid, 0);
  // The filter set on the line would draw nothing, so 30 points show that style 0 does not go
  // through it.
  EXPECT_EQ(solid.points.size(), 30u);
  EXPECT_EQ(line.GetFilter(), &mine);
  line.Export(&dashed, 1);
  EXPECT_EQ(dashed.points.size(), 17u);  // 1-8, 15-22, 30
  EXPECT_EQ(line.GetFilter(), &mine);
  // Style 6 draws with the filter already set on the line, hence no points at all.
  line.Export(&kept, 6);
  EXPECT_TRUE(kept.points.empty());
  EXPECT_EQ(line.GetFilter(), &mine);
  RecordingSink filtered;
  line.ExportFiltered(&filtered, 2, 1, 1);
  EXPECT_EQ(filtered.points.size(), 20u);
  EXPECT_EQ(line.GetFilter(), &mine);
}

}  // namespace
