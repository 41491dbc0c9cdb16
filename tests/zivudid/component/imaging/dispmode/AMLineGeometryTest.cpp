// The chords an AM line runs along: fans (phased and convex), a steered
// parallelogram and a trapezium checked with shapely from the regions' own
// definition, and the cases that decide the rules (a line along an edge, a
// vertical line down the middle, a point outside, the angles of a vertical
// line, a tangent).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "TestScanGeometry.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/component/imaging/dispmode/HAnatomicMLineGeometry.h"

namespace {
using namespace AMLineGeometry;

// Holds its geometry by value; the converter is given a pointer to it, so a region has to outlive
// the converter made from it.
struct Region {
  const char* name;
  HScanGeometry geometry;
};

// Type 1 gets a radius offset of 40 and type 2 a start depth of 4, so neither fan begins in a
// point: the near edge is an arc in both.
Region Fan(const char* name, int32_t probeType) {
  Region r{name, TestAreaGeometry()};
  r.geometry.ProbeType = probeType;
  r.geometry.SectorAngle = probeType == 2 ? 1.4 : 1.0;
  r.geometry.StartDepth = probeType == 2 ? 4.0 : 0.0;
  r.geometry.RadiusOffset = probeType == 1 ? 40.0 : 0.0;
  r.geometry.LineLast = 128;
  r.geometry.SampleLast = 400;
  return r;
}

// Steering and trapezium exclude each other here: the trapezium has a steering angle of 0, the
// parallelogram one of 15 degrees.
Region Linear(bool trapezium) {
  Region r{trapezium ? "trapezium" : "parallelogram", TestAreaGeometry()};
  r.geometry.ProbeType = 0;
  r.geometry.LinearWidth = 38.0;
  r.geometry.SteerDeg = trapezium ? 0 : 15;
  r.geometry.Trapezium = trapezium ? 1 : 0;
  r.geometry.TrapeziumAngle = 0.5;
  r.geometry.LineLast = 64;
  r.geometry.SampleLast = 300;
  return r;
}

MarkPoint At(HCoordiConvert& c, double line, double sample) {
  MarkPoint p;
  c.ScanToPhysical(line, sample, &p.x, &p.y);
  return p;
}

TEST(AMLineGeometry, ChordsAgreeWithShapelyOverEveryRegionShape) {
  TempRoot root;
  const std::string path = root.Path() + "/chords.txt";
  FILE* out = std::fopen(path.c_str(), "w");
  ASSERT_NE(out, nullptr);
  int32_t n = 0, chords = 0;
  for (Region r : {Fan("fan", 2), Fan("fan", 1), Linear(false), Linear(true)}) {
    HCoordiConvert convert(&r.geometry);
    const HAnatomicMLineGeometry geometry(convert, r.geometry);
    const HScanGeometry& g = r.geometry;
    // The corners are A and B, near and far on the first line, then C and D on the last. The
    // reference script gets them in this order.
    const MarkPoint a = At(convert, g.LineFirst, g.SampleFirst), b = At(convert, g.LineFirst, g.SampleLast),
                    c = At(convert, g.LineLast, g.SampleFirst), d = At(convert, g.LineLast, g.SampleLast);
    std::fprintf(out, "region %s %.9f %.9f %.9f %.9f %.9f %.9f %.9f %.9f", r.name, a.x, a.y, b.x, b.y, c.x, c.y, d.x,
                 d.y);
    // For the trapezium the far edge is written too, one point for each line with both ends
    // included, since the four corners alone do not describe it.
    if (g.Trapezium)
      for (int32_t i = 0; i <= static_cast<int32_t>(g.LineLast - g.LineFirst); ++i) {
        const MarkPoint f = At(convert, g.LineFirst + i, g.SampleLast);
        std::fprintf(out, " %.9f %.9f", f.x, f.y);
      }
    std::fprintf(out, "\n");
    // The fractions stay strictly between 0 and 1, so each point lies inside its region. Five
    // lines, three samples and nine angles give 135 rows a region, 540 in all.
    for (double line : {0.1, 0.3, 0.5, 0.8, 0.97})
      for (double sample : {0.05, 0.4, 0.9})
        for (double angle : {0.0, 20.0, 45.0, 70.0, 90.0, 110.0, 135.0, 160.0, 178.0}) {
          const MarkPoint p = At(convert, g.LineFirst + line * (g.LineLast - g.LineFirst),
                                 g.SampleFirst + sample * (g.SampleLast - g.SampleFirst));
          // Zeroed because both ends are printed even when there is no chord.
          MarkPoint ends[2] = {};
          const int32_t count = geometry.ChordAtAngle(p, angle, ends);
          chords += count == 2 ? 1 : 0;
          std::fprintf(out, "%d %.9f %.9f %.3f %d %.9f %.9f %.9f %.9f\n", n++, p.x, p.y, angle, count, ends[0].x,
                       ends[0].y, ends[1].x, ends[1].y);
        }
  }
  // Closing flushes the rows, which must be on disk before the script opens the file.
  std::fclose(out);
  // Of the 540 rows more than 486 must have a chord, so a geometry that finds none cannot pass by
  // having nothing to compare.
  EXPECT_GT(chords, n * 9 / 10) << "points inside should mostly have chords";
  const ProgramResult py = RunProgram(
      {Python3(), HALCYRA_SOURCE_DIR "/tests/zivudid/component/imaging/dispmode/am_chord_reference.py", path});
  EXPECT_EQ(py.status, 0) << py.out;
  // The script must report as many rows as were written; a good exit status alone would not show
  // that it read them all.
  EXPECT_NE(py.out.find(std::to_string(n) + " checked"), std::string::npos) << py.out;
}

TEST(AMLineGeometry, TheEdgesAndTheMiddleLineGiveTheirChordsAndAPointOutsideNone) {
  Region r = Fan("fan", 2);
  HCoordiConvert convert(&r.geometry);
  const HAnatomicMLineGeometry geometry(convert, r.geometry);
  const HScanGeometry& g = r.geometry;
  MarkPoint ends[2];
  // Down the middle line: from the near arc to the far arc.
  const MarkPoint top = At(convert, 64, g.SampleFirst), bottom = At(convert, 64, g.SampleLast);
  const MarkPoint middle{(top.x + bottom.x) / 2, (top.y + bottom.y) / 2};
  ASSERT_EQ(geometry.ChordAtAngle(middle, 90, ends), 2);
  // The smaller and larger y are taken so that the check does not depend on which end comes first.
  EXPECT_NEAR(std::fmin(ends[0].y, ends[1].y), top.y, 1e-6);
  EXPECT_NEAR(std::fmax(ends[0].y, ends[1].y), bottom.y, 1e-6);
  // Half a turn further it is 90.0005 degrees. Followed exactly, a chord 100 long would drift by
  // about 0.0009 in x, far more than the 1e-9 allowed below.
  EXPECT_EQ(geometry.ChordAtAngle(middle, 270.0005, ends), 2) << "270.0005 is vertical too";
  EXPECT_NEAR(ends[0].x, ends[1].x, 1e-9);
  // Along the last line's edge: C-D; along the first: A-B.
  for (double line : {g.LineLast, g.LineFirst}) {
    const MarkPoint c = At(convert, line, g.SampleFirst), d = At(convert, line, g.SampleLast);
    // The line lies on the region's border, where rounding could put its points just outside. They
    // must still count as inside, and the ends come near one first.
    ASSERT_EQ(geometry.ClipLine(c, c, d, ends), 2) << line;
    EXPECT_NEAR(ends[0].x, c.x, 1e-9);
    EXPECT_NEAR(ends[1].y, d.y, 1e-9);
  }
  // Beyond the far arc the line crosses the region, but not through the point.
  const MarkPoint outside = At(convert, 64, g.SampleLast + 50);
  EXPECT_EQ(geometry.ChordAtAngle(outside, 90, ends), 0);
}

TEST(AMLineGeometry, PrimitivesTakeTheirSpecialCases) {
  // The angles go through the single-precision pi.
  EXPECT_NEAR(LineAngle({0, 0}, {1, 1}), 45, 1e-5);
  EXPECT_NEAR(LineAngle({1, 0}, {0, 1}), 135, 1e-5);
  EXPECT_EQ(LineAngle({2, 3}, {2, 3}), 0) << "two equal points have no direction";
  // The point is one step to the right, at y = 3 + tan(135 degrees) = 2. At 90 degrees the tangent
  // is of no use, so x must stay exactly 2.
  const MarkPoint q = PointAtAngle({2, 3}, 135);
  EXPECT_NEAR(q.x, 3, 1e-12);
  EXPECT_NEAR(q.y, 2, 1e-6) << "135 degrees is a slope of -45";
  EXPECT_EQ(PointAtAngle({2, 3}, 90).x, 2);
  MarkPoint at[2];
  // The line y = 2 touches the circle of radius 2 at (0, 2), which counts as one point and not as
  // two equal ones.
  EXPECT_EQ(IntersectCircle({-5, 2}, {5, 2}, {0, 0}, 2, at), 1) << "tangent";
  EXPECT_NEAR(at[0].x, 0, 1e-9);
  EXPECT_EQ(IntersectCircle({-5, 3}, {5, 3}, {0, 0}, 2, at), 0);
  EXPECT_EQ(IntersectCircle({1, -5}, {1, 5}, {0, 0}, 2, at), 2);
  MarkPoint p;
  // The result tells the cases apart: 3 for the same line, 0 for parallels, 1 for a crossing. The
  // point is read below only after a 1.
  EXPECT_EQ(IntersectLines({0, 0}, {1, 1}, {2, 2}, {3, 3}, &p), 3);
  EXPECT_EQ(IntersectLines({0, 0}, {0, 1}, {1, 0}, {1, 1}, &p), 0);
  // The crossing at (0, 2) lies beyond the first pair's points, so the pairs stand for endless
  // lines, not segments.
  ASSERT_EQ(IntersectLines({0, 0}, {0, 1}, {-1, 2}, {1, 2}, &p), 1);
  EXPECT_DOUBLE_EQ(p.y, 2);
}

}  // namespace
