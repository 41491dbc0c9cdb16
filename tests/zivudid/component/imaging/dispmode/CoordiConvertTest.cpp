// The coordinate converter, checked against what the scan geometries mean:
// every round trip returns where it started, fan lines leave one apex,
// trapezium lines one virtual apex, parallel lines keep their steer, and the
// screen side zooms, flips and rotates about the area's centre.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "src/kernel/HObject.h"
#include "TestScanGeometry.h"
#include "support/RunProgram.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscCoefParam.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscParamFacade.h"
#include "zivudid/application/UltraSys/probedata/HPodFileSys.h"
#include "zivudid/application/UltraSys/probedata/PodFixture.h"
#include "zivudid/component/imaging/dispmode/HCoordiConvert.h"
#include "zivudid/component/imaging/dispmode/HScanGeometryFill.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"

namespace {

HScanGeometry Base() { return TestAreaGeometry(); }

// Convex: a 40 mm radius of curvature, and the top row passes through the
// face's ends.
HScanGeometry Convex() {
  HScanGeometry g = Base();
  g.ProbeType = 1;
  g.SectorAngle = 1.0;
  g.StartDepth = 2;
  g.RadiusOffset = 40 - g.StartDepth;
  g.ArcHeight = 40 * (1 - std::cos(0.5));
  return g;
}

HScanGeometry Phased() {
  HScanGeometry g = Base();
  g.ProbeType = 2;
  g.SectorAngle = 1.4;
  g.StartDepth = 1;
  return g;
}

HScanGeometry Linear(int32_t steer = 0) {
  HScanGeometry g = Base();
  g.ProbeType = 0;
  g.LinearWidth = 38.4;
  g.StartDepth = 1.5;
  g.SteerDeg = steer;
  return g;
}

HScanGeometry Trapezium() {
  HScanGeometry g = Linear();
  g.Trapezium = 1;
  g.TrapeziumAngle = 0.6;
  return g;
}

struct Display {
  const char* name;
  double zoom;
  int32_t panX, panY;
  bool flipX, flipY;
  int32_t rotation;
  double expansion;
};

const Display kDisplays[] = {
    {"plain", 1, 0, 0, false, false, 0, 1},
    {"zoomed and panned", 2, 7, -5, false, false, 0, 1},
    {"mirrored", 1, 0, 0, true, false, 0, 1},
    {"upside down and zoomed", 1.5, 0, 0, false, true, 0, 1},
    {"rotated", 1, 3, 4, false, false, 90, 1},
    {"expanded width", 1, 0, 0, true, true, 180, 1.5},
};

HScanGeometry Shown(HScanGeometry g, const Display& d) {
  g.Zoom = d.zoom;
  g.PanX = d.panX;
  g.PanY = d.panY;
  g.FlipX = d.flipX;
  g.FlipY = d.flipY;
  g.RotationDeg = d.rotation;
  g.WidthExpansion = d.expansion;
  return g;
}

struct Kind {
  const char* name;
  HScanGeometry (*make)();
  int32_t coreType;
};

const Kind kKinds[] = {
    {"convex", Convex, 0},
    {"phased", Phased, 0},
    {"linear", [] { return Linear(); }, 1},
    {"steered linear", [] { return Linear(15); }, 1},
    {"trapezium", Trapezium, 2},
};

double Distance(double x0, double y0, double x1, double y1) { return std::hypot(x1 - x0, y1 - y0); }

TEST(CoordiConvert, EveryKindAndDisplayRoundTripsBetweenScanPhysicalAndScreen) {
  const double points[][2] = {{64, 100}, {0, 0}, {128, 500}, {10.25, 333.5}, {100, 3}};
  for (const Kind& kind : kKinds) {
    for (const Display& display : kDisplays) {
      HScanGeometry g = Shown(kind.make(), display);
      HCoordiConvert c(&g);
      EXPECT_EQ(c.GetCoreType(), kind.coreType) << kind.name;
      for (const auto& p : points) {
        SCOPED_TRACE(std::string(kind.name) + ", " + display.name + ", line " + std::to_string(p[0]));
        double x = 0, y = 0, sx = 0, sy = 0, px = 0, py = 0, line = 0, sample = 0;
        c.ScanToPhysical(p[0], p[1], &x, &y);
        c.ScanToScreen(p[0], p[1], &sx, &sy);
        c.PhysicalToScreen(x, y, &px, &py);
        EXPECT_NEAR(px, sx, 1e-9);
        EXPECT_NEAR(py, sy, 1e-9);
        c.ScreenToPhysical(sx, sy, &px, &py);
        EXPECT_NEAR(px, x, 1e-9);
        EXPECT_NEAR(py, y, 1e-9);
        c.PhysicalToScan(x, y, &line, &sample);
        EXPECT_NEAR(line, p[0], 1e-7);
        EXPECT_NEAR(sample, p[1], 1e-7);
      }
    }
  }
}

TEST(CoordiConvert, FanLinesLeaveTheApexAtTheirAngleAndTheConvexFaceEndsOnTheTopRow) {
  for (const HScanGeometry& made : {Convex(), Phased()}) {
    HScanGeometry g = made;
    HCoordiConvert c(&g);
    const double r0 = g.RadiusOffset + g.StartDepth;
    const double apexX = g.SampleSpacing * g.AreaWidth / 2;  // the centre of the displayed width
    const double apexY = r0 - g.ArcHeight;  // above the top row
    const double top = g.StartDepth * std::cos(g.SectorAngle / 2);
    for (const double line : {0.0, 32.0, 64.0, 128.0}) {
      for (const double sample : {0.0, 250.0}) {
        double x = 0, y = 0;
        c.ScanToPhysical(line, sample, &x, &y);
        EXPECT_NEAR(Distance(apexX, top - apexY, x, y), r0 + 0.2 * (sample + 0.5), 1e-9);
        EXPECT_NEAR(std::atan2(x - apexX, y - (top - apexY)), g.SectorAngle * (line / 128 - 0.5), 1e-9);
      }
    }
    if (made.ProbeType == 1) {
      // The first sample starts on the face, the curvature radius from the apex.
      const double face = -0.5;
      double x = 0, y = 0;
      c.ScanToPhysical(0.0, face, &x, &y);
      EXPECT_NEAR(y, top, 1e-9);
      c.ScanToPhysical(64.0, face, &x, &y);
      EXPECT_NEAR(y, top + g.ArcHeight, 1e-9);
    }
  }
}

TEST(CoordiConvert, ParallelLinesStartOnTheTopRowAndKeepTheirSteer) {
  for (const int32_t steer : {0, 20, -12}) {
    HScanGeometry g = Linear(steer);
    HCoordiConvert c(&g);
    const double phi = steer * 3.1415926 / 180;
    const double pitch = g.LinearWidth / 128;
    for (const double line : {0.0, 40.0, 128.0}) {
      double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      c.ScanToPhysical(line, 100.0, &x0, &y0);
      c.ScanToPhysical(line, 300.0, &x1, &y1);
      EXPECT_NEAR(x1 - x0, 200 * 0.2 * std::sin(phi), 1e-9) << steer;
      EXPECT_NEAR(y1 - y0, 200 * 0.2 * std::cos(phi), 1e-9) << steer;
      // Lines at the same sample stand one pitch apart, whatever the steer.
      double xn = 0, yn = 0;
      c.ScanToPhysical(line + 1, 100.0, &xn, &yn);
      EXPECT_NEAR(xn - x0, pitch, 1e-9);
      EXPECT_NEAR(yn - y0, 0, 1e-9);
    }
    if (steer == 0) {
      double x = 0, y = 0;
      c.ScanToPhysical(64.0, -0.5, &x, &y);
      EXPECT_NEAR(x, 40, 1e-9);
      EXPECT_NEAR(y, g.StartDepth, 1e-9);
    }
  }
}

TEST(CoordiConvert, TrapeziumLinesMeetInOneVirtualApexAndSpreadEvenlyAlongTheTop) {
  HScanGeometry g = Trapezium();
  HCoordiConvert c(&g);
  const double t = std::tan(0.3);
  const double apexAboveTop = g.StartDepth + g.LinearWidth / 2 / t;
  const double spacing = (g.LinearWidth + 2 * g.StartDepth * t) / 128;
  for (const double line : {0.0, 20.0, 64.0, 127.5}) {
    double xt = 0, yt = 0, xd = 0, yd = 0;
    c.ScanToPhysical(line, -0.5, &xt, &yt);
    EXPECT_NEAR(yt, g.StartDepth, 1e-9);
    EXPECT_NEAR(xt - 40, (line - 64) * spacing, 1e-9);
    // The deeper point lies on the ray from the apex through the top point.
    c.ScanToPhysical(line, 400.0, &xd, &yd);
    const double cross = (xt - 40) * (yd - (g.StartDepth - apexAboveTop)) - (xd - 40) * (apexAboveTop);
    EXPECT_NEAR(cross, 0, 1e-7) << line;
    EXPECT_NEAR(Distance(xt, yt, xd, yd), 0.2 * 400.5, 1e-9);
  }
}

TEST(CoordiConvert, ZoomScalesAboutTheAreaCentreAndFlipMirrorsTheLines) {
  HScanGeometry g = Linear();
  g.Zoom = 2;
  HCoordiConvert c(&g);
  const double cx = 100 + 399 / 2.0;
  const double cy = 50 + 299 / 2.0;
  double x = 0, y = 0, sx = 0, sy = 0;
  c.ScreenToPhysical(cx, cy, &x, &y);
  c.PhysicalToScreen(x, y, &sx, &sy);
  EXPECT_NEAR(sx, cx, 1e-9);
  EXPECT_NEAR(sy, cy, 1e-9);
  c.PhysicalToScreen(x + 10 * 0.2, y, &sx, &sy);
  EXPECT_NEAR(sx, cx + 20, 1e-9);
  EXPECT_NEAR(sy, cy, 1e-9);
  EXPECT_NEAR(c.PixelsToDistance(20), 2.0, 1e-12);

  // A picture drawn at half its size (the stacked M/B pairs) and zoomed: a
  // screen length reads what the screen's own points say it is.
  for (const double scale : {0.5, 0.75}) {
    HScanGeometry small = Linear();
    small.Zoom = 1.5;
    small.ImageScale = scale;
    HCoordiConvert s(&small);
    double ax = 0, ay = 0, bx = 0, by = 0;
    s.PhysicalToScreen(0.0, 10.0, &ax, &ay);
    s.PhysicalToScreen(0.0, 30.0, &bx, &by);
    EXPECT_NEAR(s.PixelsToDistance(std::hypot(bx - ax, by - ay)), 20.0, 1e-9) << scale;
  }

  HScanGeometry plain = Convex();
  HScanGeometry mirrored = Convex();
  mirrored.FlipX = 1;
  HCoordiConvert a(&plain);
  HCoordiConvert b(&mirrored);
  double ax = 0, ay = 0, bx = 0, by = 0;
  a.ScanToScreen(0.0, 200.0, &ax, &ay);
  b.ScanToScreen(128.0, 200.0, &bx, &by);
  EXPECT_NEAR(ax, bx, 1e-9);
  EXPECT_NEAR(ay, by, 1e-9);
  double line = 0, sample = 0;
  b.ScreenToScan(HPoint(static_cast<int32_t>(std::lround(bx)), static_cast<int32_t>(std::lround(by))), &line,
                 &sample);
  EXPECT_NEAR(line, 128, 0.25);
}

// Turned by quarters, a screen row stays one depth (or, lying across, one
// screen column does) to the last bit, however far from the turn's centre:
// two pictures turned alike, side by side, put their scales on the same
// pixels.
TEST(CoordiConvert, AQuarterTurnKeepsEachRowOneDepthExactly) {
  for (const int32_t turn : {90, 180, 270}) {
    HScanGeometry g = Linear();
    g.RotationDeg = turn;
    g.PanX = 8;
    HCoordiConvert c(&g);
    const bool across = turn != 180;
    double x0 = 0, depth0 = 0;
    c.ScreenToPhysical(across ? 237.0 : 101.0, across ? 51.0 : 237.0, &x0, &depth0);
    for (const double far : {150.0, 330.0, 498.0}) {
      double x = 0, depth = 0;
      c.ScreenToPhysical(across ? 237.0 : far, across ? far - 50 : 237.0, &x, &depth);
      EXPECT_EQ(depth, depth0) << turn << " at " << far;
      double sx = 0, sy = 0;
      c.PhysicalToScreen(x0 + 3.0 * (far - 150), depth0, &sx, &sy);
      EXPECT_EQ(across ? sx : sy, 237.0) << turn << " at " << far;
    }
  }
}

TEST(CoordiConvert, ScanResultsOutsideTheRangeBecomeMinusOneAndNearEndsSnap) {
  struct Case {
    double v, first, last, expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {128.3, 0, 128, 128},  {128.5, 0, 128, -1}, {-0.4, 0, 500, 0}, {-0.5, 0, 500, -1},
      {2.6, 3, 10, 3},       {2.5, 3, 10, -1},    {6.25, 3, 10, 6.25}, {nan, 0, 10, -1},
      {10.49, 3, 10, 10},    {3.2, 3, 3, 3},
  };
  for (const Case& k : cases) EXPECT_EQ(HCoordiConvert::ClampToRange(k.v, k.first, k.last), k.expected) << k.v;

  // A point above a linear image's top is outside; one inside is not.
  HScanGeometry g = Linear();
  HCoordiConvert c(&g);
  EXPECT_FALSE(c.IsInsideScan(HPoint(300, 40)));
  EXPECT_TRUE(c.IsInsideScan(HPoint(300, 200)));
  int32_t line = 0, sample = 0;
  c.ScreenToScanIndex(HPoint(300, 40), &line, &sample);
  EXPECT_EQ(sample, -1);
  c.ScreenToScanIndex(HPoint(300, 200), &line, &sample);
  double dl = 0, ds = 0;
  c.ScreenToScan(HPoint(300, 200), &dl, &ds);
  EXPECT_EQ(line, static_cast<int32_t>(dl));
  EXPECT_EQ(sample, static_cast<int32_t>(ds));
}

TEST(CoordiConvert, ScreenPointsRoundWithABiasWhileOriginsRoundHalfUp) {
  const std::pair<double, int16_t> cases[] = {{10.4999, 11}, {10.4998, 10}, {-0.4, 0}, {-1.6, -1},
                                              {40000.0, 32767}, {-40000.0, -32768}};
  for (const auto& [v, expected] : cases) EXPECT_EQ(HCoordiConvert::RoundCoordinate(v), expected) << v;

  // An origin whose exact x is 10.4999: the area's centre column 0.5 scaled
  // by the zoom from 1 lands there.
  HScanGeometry g = Linear();
  g.AreaLeft = 0;
  g.AreaWidth = 2;
  g.Zoom = 19.9998;
  HCoordiConvert c(&g);
  EXPECT_EQ(c.GetOriginPoint().x, 10);
}

TEST(CoordiConvert, OnlyTheTrapeziumApexStaysPutWhenTheDisplayMoves) {
  for (const Kind& kind : kKinds) {
    HScanGeometry g = kind.make();
    HCoordiConvert c(&g);
    const HPoint still = c.GetOriginPoint();
    g.Zoom = 2;
    g.PanX = 6;
    g.RotationDeg = 30;
    EXPECT_EQ(c.GetOriginPoint() == still, kind.coreType == 2) << kind.name;
  }
  // The fan's origin is the apex: line starts of a phased probe meet there.
  HScanGeometry g = Phased();
  HCoordiConvert c(&g);
  const HPoint apex = c.GetOriginPoint();
  for (const HPoint p : {HPoint(150, 200), HPoint(300, 300), HPoint(420, 150)}) {
    const HPoint start = c.GetLineStartPoint(p);
    EXPECT_LE(std::abs(start.x - apex.x), 1);
    EXPECT_LE(std::abs(start.y - apex.y), 1);
  }
  // A linear line starts straight above the point on the skin line, 1.5 mm
  // (7.5 pixels) above the image's top row.
  HScanGeometry l = Linear();
  HCoordiConvert lc(&l);
  EXPECT_EQ(lc.GetLineStartPoint(HPoint(250, 200)), HPoint(250, 42));
}

TEST(CoordiConvert, TheCoreFollowsTheGeometryKindAndATrapeziumKeepsItsAngle) {
  HScanGeometry g = Linear();
  HCoordiConvert c(&g);
  EXPECT_EQ(c.GetCoreType(), 1);
  g.Trapezium = 1;
  g.TrapeziumAngle = 0.6;
  double x = 0, y = 0;
  c.ScanToPhysical(0.0, 100.0, &x, &y);
  EXPECT_EQ(c.GetCoreType(), 2);
  HScanGeometry reference = Trapezium();
  HCoordiConvert r(&reference);
  double rx = 0, ry = 0;
  r.ScanToPhysical(0.0, 100.0, &rx, &ry);
  EXPECT_DOUBLE_EQ(x, rx);
  EXPECT_DOUBLE_EQ(y, ry);

  // The opening angle counts from when the core was made.
  g.TrapeziumAngle = 0.9;
  c.ScanToPhysical(0.0, 100.0, &x, &y);
  EXPECT_DOUBLE_EQ(x, rx);
  g.Trapezium = 0;
  c.GetCoreType();
  g.Trapezium = 1;
  c.ScanToPhysical(0.0, 100.0, &x, &y);
  EXPECT_NE(x, rx);

  g.ProbeType = 1;
  EXPECT_EQ(c.GetCoreType(), 0);
}

TEST(CoordiConvert, ASteeredConversionLeavesTheConverterAsItWas) {
  HScanGeometry g = Convex();
  g.LinearWidth = 38.4;
  HCoordiConvert c(&g);
  HPoint before;
  c.ScanToScreenPoint(10, 200, &before);
  HPoint steered;
  c.ScanToScreenSteered(10, 200, 20, &steered);
  EXPECT_EQ(g.SteerDeg, 20);
  HScanGeometry parallel = Linear(20);
  parallel.StartDepth = g.StartDepth;
  HCoordiConvert p(&parallel);
  HPoint expected;
  p.ScanToScreenPoint(10, 200, &expected);
  EXPECT_EQ(steered, expected);
  HPoint after;
  c.ScanToScreenPoint(10, 200, &after);
  EXPECT_EQ(after, before);
}

// A convex fan turned by its steer: every point of a line turns with the
// fan about the face's middle (the first sample of the middle line), and
// back from the turned place comes the line and sample; a phased fan is not
// turned so.
TEST(CoordiConvert, ATurnedConvexFanTurnsAboutTheFacesMiddle) {
  for (const int32_t degrees : {8, -8}) {
    SCOPED_TRACE(degrees);
    HScanGeometry straight = Convex(), turned = Convex();
    turned.FanTurnDeg = degrees;
    HCoordiConvert s(&straight), t(&turned);
    const double centre = (straight.LineCount - 1) / 2.0;
    double cx = 0, cy = 0;
    s.ScanToPhysical(centre, -0.5, &cx, &cy);
    const double a = degrees * 3.14159265358979 / 180.0;
    for (const double line : {10.0, centre, straight.LineCount - 11.0})
      for (const double sample : {0.0, 100.0, 300.0}) {
        double x = 0, y = 0, tx = 0, ty = 0;
        s.ScanToPhysical(line, sample, &x, &y);
        t.ScanToPhysical(line, sample, &tx, &ty);
        EXPECT_NEAR(tx, cx + (x - cx) * std::cos(a) + (y - cy) * std::sin(a), 1e-6) << line << ", " << sample;
        EXPECT_NEAR(ty, cy - (x - cx) * std::sin(a) + (y - cy) * std::cos(a), 1e-6) << line << ", " << sample;
        double backLine = 0, backSample = 0;
        t.PhysicalToScan(tx, ty, &backLine, &backSample);
        EXPECT_NEAR(backLine, line, 1e-6);
        EXPECT_NEAR(backSample, sample, 1e-6);
      }
  }
  HScanGeometry phased = Phased(), turned = Phased();
  turned.FanTurnDeg = 8;
  HCoordiConvert p(&phased), t(&turned);
  double x = 0, y = 0, tx = 0, ty = 0;
  p.ScanToPhysical(10.0, 100.0, &x, &y);
  t.ScanToPhysical(10.0, 100.0, &tx, &ty);
  EXPECT_EQ(tx, x);
  EXPECT_EQ(ty, y);
}

TEST(CoordiConvert, DepthAndSampleAreInverse) {
  HScanGeometry g = Linear();
  HCoordiConvert c(&g);
  for (const double depth : {1.5, 10.0, 97.3}) EXPECT_NEAR(c.SampleToDepth(c.DepthToSample(depth)), depth, 1e-12);
  EXPECT_NEAR(c.DepthToSample(1.5 + 0.1), 0.0, 1e-12);  // the middle of sample 0
  EXPECT_DOUBLE_EQ(c.DistanceToSamples(2.0), 10.0);
  bool flag = false;
  EXPECT_EQ(SetFlagTrue(&flag), &flag);
  EXPECT_TRUE(flag);
}

// A record no image filled: no scan index comes out of it, only -1.
TEST(CoordiConvert, ARecordWithoutLinesSpacingOrZoomGivesMinusOne) {
  struct Case {
    const char* name;
    void (*spoil)(HScanGeometry&);
  };
  const Case cases[] = {
      {"one line", [](HScanGeometry& g) { g.LineCount = 1; }},
      {"no lines", [](HScanGeometry& g) { g.LineCount = 0; }},
      {"no sample spacing", [](HScanGeometry& g) { g.SampleSpacing = 0; }},
      {"no zoom", [](HScanGeometry& g) { g.Zoom = 0; }},
      {"no pixel size", [](HScanGeometry& g) { g.PixelsPerSample = 0; }},
  };
  for (const Kind& kind : kKinds) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(kind.name) + ", " + k.name);
      HScanGeometry g = kind.make();
      k.spoil(g);
      HCoordiConvert c(&g);
      double line = 0, sample = 0;
      c.PhysicalToScan(40, 30, &line, &sample);
      EXPECT_EQ(line, -1);
      EXPECT_EQ(sample, -1);
      c.ScreenToScan(HPoint(300, 200), &line, &sample);
      EXPECT_EQ(line, -1);
      EXPECT_EQ(sample, -1);
      int32_t index = 0, sampleIndex = 0;
      c.ScreenToScanIndex(HPoint(300, 200), &index, &sampleIndex);
      EXPECT_EQ(index, -1);
      EXPECT_EQ(sampleIndex, -1);
      EXPECT_FALSE(c.IsInsideScan(HPoint(300, 200)));
      EXPECT_EQ(c.DepthToSample(10), -1);
      EXPECT_EQ(c.DistanceToSamples(10), -1);
      EXPECT_EQ(c.PixelsToDistance(10), -1);
    }
  }
}

// The conversions against a numpy model of the three cores, written from
// their description alone, over seeded geometries of every kind.
class CoordiReference : public ::testing::Test {
 protected:
  void SetUp() override {
    if (RunProgram({"/usr/bin/python3", "-c", "import numpy"}).status != 0)
      GTEST_SKIP() << "python3 with numpy is not installed";
    file = std::filesystem::temp_directory_path() / ("coordi_ref_" + std::to_string(getpid()) + ".txt");
  }
  void TearDown() override { std::filesystem::remove(file); }

  // The reference's geometry line: the record's fields in their order.
  static HScanGeometry Parse(std::istringstream& in) {
    HScanGeometry g;
    in >> g.LinearWidth >> g.SectorAngle >> g.ProbeType >> g.RadiusOffset >> g.ArcHeight >> g.AreaLeft >>
        g.AreaTop >> g.AreaHeight >> g.AreaWidth >> g.Zoom >> g.PanX >> g.PanY;
    int32_t flipX = 0, flipY = 0, trapezium = 0;
    in >> flipX >> flipY >> g.RotationDeg >> g.PixelsPerSample >> g.ImageScale >> g.WidthExpansion >>
        g.StartDepth >> g.TrapeziumAngle >> g.SampleSpacing >> g.LineCount >> g.SteerDeg >> g.LineFirst >>
        g.LineLast >> g.SampleFirst >> g.SampleLast >> trapezium;
    g.FlipX = static_cast<uint8_t>(flipX);
    g.FlipY = static_cast<uint8_t>(flipY);
    g.Trapezium = static_cast<uint8_t>(trapezium);
    return g;
  }
  std::filesystem::path file;
};

TEST_F(CoordiReference, EveryCoreMatchesTheModelAndRoundTripsWithinAMillionthOfAMillimetre) {
  constexpr int32_t kGeometries = 24, kPoints = 40;
  const std::string script =
      std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/component/imaging/dispmode/coordi_reference.py";
  ASSERT_EQ(RunProgram({"/usr/bin/python3", script, "11", std::to_string(kGeometries), std::to_string(kPoints),
                        file.string()})
                .status,
            0);
  std::ifstream in(file);
  std::string text;
  HScanGeometry g;
  std::unique_ptr<HCoordiConvert> c;
  int32_t geometries = 0, points = 0, snapped = 0, outside = 0;
  while (std::getline(in, text)) {
    std::istringstream row(text);
    std::string tag;
    row >> tag;
    if (tag == "G") {
      c.reset();
      g = Parse(row);
      c = std::make_unique<HCoordiConvert>(&g);
      ++geometries;
      continue;
    }
    ASSERT_EQ(tag, "P");
    ASSERT_TRUE(c);
    double line = 0, sample = 0, wantX = 0, wantY = 0, wantSx = 0, wantSy = 0, wantLine = 0, wantSample = 0;
    row >> line >> sample >> wantX >> wantY >> wantSx >> wantSy >> wantLine >> wantSample;
    SCOPED_TRACE(testing::Message() << "geometry " << geometries << " (kind " << c->GetCoreType() << "), scan ("
                                    << line << ", " << sample << ")");
    double x = 0, y = 0, sx = 0, sy = 0, backX = 0, backY = 0, backLine = 0, backSample = 0;
    c->ScanToPhysical(line, sample, &x, &y);
    EXPECT_NEAR(x, wantX, 1e-6);
    EXPECT_NEAR(y, wantY, 1e-6);
    c->ScanToScreen(line, sample, &sx, &sy);
    EXPECT_NEAR(sx, wantSx, 1e-6);
    EXPECT_NEAR(sy, wantSy, 1e-6);
    // Screen and back lands on the same millimetre.
    c->ScreenToPhysical(sx, sy, &backX, &backY);
    EXPECT_NEAR(backX, x, 1e-6);
    EXPECT_NEAR(backY, y, 1e-6);
    // Read back, the scan point snaps to an end within half a step and is
    // -1 beyond it, as the model's.
    c->PhysicalToScan(x, y, &backLine, &backSample);
    EXPECT_NEAR(backLine, wantLine, 1e-6);
    EXPECT_NEAR(backSample, wantSample, 1e-6);
    if (wantLine != -1 && std::fabs(wantLine - line) > 0.1) ++snapped;
    outside += wantLine == -1 || wantSample == -1;
    ++points;
  }
  EXPECT_EQ(geometries, kGeometries);
  EXPECT_EQ(points, kGeometries * kPoints);
  EXPECT_GE(snapped, kGeometries) << "the snapping cases were drawn";
  EXPECT_GE(outside, kGeometries) << "the outside cases were drawn";
}

// The fills read the image's own record through its proxy.
TEST(ScanGeometryFill, BColourAndDopplerFillsTakeTheirOwnLines) {
  ResetObjectIds();
  HBCImg image(nullptr, 3737);
  HBCImgParaRec& r = image.GetParaRec();
  r.probeType = 1;
  r.depthScale = 0.25f;
  r.geomOffset = 3.0f;
  r.curvature = 160.0f;  // samples: a 40 mm radius
  r.lineCount = 129;
  r.linePitch = 0.0078125f;
  r.bSteer = 0;  // a code, as the colour steer
  r.bLineRange[0] = 2;
  r.bLineRange[1] = 126;
  r.bPointRange[0] = 1;
  r.bPointRange[1] = 400;
  r.trapezia = 1;
  r.cLineCount = 65;
  r.cLinePitch = 0.01f;
  r.cSteer = 0;  // a code; its angle is the probe's (see StoredColourSteer)
  r.cLineRange[0] = 10;
  r.cLineRange[1] = 50;
  r.cPointRange[0] = 20;
  r.cPointRange[1] = 300;
  const HBCImgQueryProxy* proxy = image.GetQueryProxy();

  HScanGeometry b;
  FillScanGeometry(proxy, &b);
  EXPECT_EQ(b.ProbeType, 1);
  EXPECT_DOUBLE_EQ(b.SectorAngle, 1.0);
  EXPECT_DOUBLE_EQ(b.RadiusOffset, 40 - 3);
  EXPECT_NEAR(b.ArcHeight, 40 * (1 - std::cos(129 * 0.0078125 / 2)), 1e-5);
  EXPECT_DOUBLE_EQ(b.SampleSpacing, 0.25);
  EXPECT_EQ(b.LineCount, 129);
  EXPECT_EQ(b.SteerDeg, 0);
  EXPECT_EQ(b.LineLast, 126);
  EXPECT_EQ(b.SampleFirst, 1);
  EXPECT_EQ(b.Trapezium, 1);
  EXPECT_EQ(b.Zoom, 1.0);

  HScanGeometry colour;
  FillColorScanGeometry(proxy, &colour);
  EXPECT_NEAR(colour.SectorAngle, 0.64, 1e-6);
  EXPECT_EQ(colour.LineCount, 65);
  EXPECT_EQ(colour.SteerDeg, 0);
  EXPECT_EQ(colour.LineFirst, 10);
  EXPECT_EQ(colour.SampleLast, 300);
  EXPECT_EQ(colour.Trapezium, 0);

  HScanGeometry doppler;
  FillZivudidScanGeometry(proxy, 12, &doppler);
  EXPECT_EQ(doppler.SteerDeg, 12);
  EXPECT_EQ(doppler.LineCount, 129);
  EXPECT_EQ(doppler.Trapezium, 0);
}

// A stored colour image keeps its colour steer as a code: its box leans,
// and the engine converts its colour lines, by the angle of that code on
// the probe the image was made with, which need not be the one now
// connected (the linear probe steers colour 15 degrees either side, the
// convex one not at all).
class StoredColourSteer : public PodFixture {
 protected:
  void SetUp() override {
    PodFixture::SetUp();
    WriteProbe("LV-5", ShippedProbes()[0], true);
    WriteProbe("CV-33", ShippedProbes()[1], true);
    ASSERT_FALSE(SelectProbePodSet(33, 0, 0).empty());
    ResetObjectIds();
    HDscCoefParam::GetInstance()->Reset();
  }
  void TearDown() override {
    HDscCoefParam::GetInstance()->Reset();
    PodFixture::TearDown();
  }
  // A record made with the linear probe (id 5), the convex one current.
  static HBCImgParaRec LinearRecord() {
    HBCImgParaRec r;
    r.probeId = 5;
    r.probeType = 0;
    r.depthScale = 0.25f;
    return r;
  }
  static void Take(HBCImg& image, HBCImgParaRec& r) {
    HImgParaValue whole{HImgIds::kWholeRecord, 0, reinterpret_cast<intptr_t>(&r)};
    image.SetParaValue(&whole);
  }
};

TEST_F(StoredColourSteer, TheBoxAndTheConvertedLinesLeanByTheImagesProbesAngleOfTheCode) {
  HBCImg image(nullptr, 3737);
  for (const auto& [code, degrees] : {std::pair{2, 15}, std::pair{-2, -15}, std::pair{0, 0}}) {
    SCOPED_TRACE(code);
    HBCImgParaRec r = LinearRecord();
    r.cLineCount = 65;
    r.cSteer = code;
    Take(image, r);
    ASSERT_EQ(image.GetParaRec().cSteer, code) << "the record keeps the code";
    HScanGeometry colour;
    FillColorScanGeometry(image.GetQueryProxy(), &colour);
    EXPECT_EQ(colour.SteerDeg, degrees) << "the box's lean";
    const HBImageSettings* settings = HDscParamFacade::GetInstance()->GetBImage(image.GetImgIndex());
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->cSteer, degrees) << "the engine's colour steering";
    EXPECT_NEAR(HDscCoefParam::GetInstance()->Area(image.GetImgIndex()).m_CSteerAngle, degrees * 3.1415926 / 180, 1e-6)
        << "the angle the area converts the colour lines along";
  }
}

// The B steer a stored image keeps is a code as well (-1, 0, 1): its B
// lines, and what is drawn over them, lean by that code's angle on the
// image's own probe (the linear one steers B 15 degrees either side), and
// the engine converts its lines along that angle.
class StoredBSteer : public StoredColourSteer {};

TEST_F(StoredBSteer, TheBLinesLeanByTheImagesProbesAngleOfTheCode) {
  HBCImg image(nullptr, 3737);
  for (const auto& [code, degrees] : {std::pair{1, 15}, std::pair{-1, -15}, std::pair{0, 0}}) {
    SCOPED_TRACE(code);
    HBCImgParaRec r = LinearRecord();
    r.lineCount = 128;
    r.linePitch = 0.3f;
    r.bSteer = code;
    Take(image, r);
    ASSERT_EQ(image.GetParaRec().bSteer, code) << "the record keeps the code";
    EXPECT_EQ(image.GetQueryProxy()->GetBSteerDegrees(), degrees);
    HScanGeometry b;
    FillScanGeometry(image.GetQueryProxy(), &b);
    EXPECT_EQ(b.SteerDeg, degrees) << "the B lines' lean";
    // Leaning so, a line's deepest sample lies off its face point by the
    // tangent of the angle.
    HCoordiConvert converter(&b);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    converter.ScanToPhysical(64, 0, &x0, &y0);
    converter.ScanToPhysical(64, 400, &x1, &y1);
    EXPECT_NEAR((x1 - x0) / (y1 - y0), std::tan(degrees * 3.1415926 / 180), 1e-3) << "the line's slant";
    const HBImageSettings* settings = HDscParamFacade::GetInstance()->GetBImage(image.GetImgIndex());
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->bSteer, degrees) << "the engine's B steering";
    EXPECT_NEAR(HDscCoefParam::GetInstance()->Area(image.GetImgIndex()).m_BSteerAngle, degrees * 3.1415926 / 180, 1e-6)
        << "the angle the area converts the B lines along";
  }
}

// A live image's record holds no geometry: its picture, and so the Doppler
// line drawn over it, lies where the scan-conversion area puts it.
TEST(ScanGeometryFill, ALiveImageTakesItsDopplerLineFromItsScanConversionArea) {
  ResetObjectIds();
  HDscCoefParam::GetInstance()->Reset();
  HBCImg image(nullptr, 3737);
  DscAreaParam& a = HDscCoefParam::GetInstance()->Area(image.GetImgIndex());
  a.m_BGeometry = 0;
  a.m_PixelSize = 0.16f;
  a.m_BSampleSpacing = 0.154f;
  a.m_BLineCount = 256;
  a.m_BHalfSpan = 0.5f;
  a.m_BRadius = 40.0f;
  const HBCImgQueryProxy* proxy = image.GetQueryProxy();
  HScanGeometry b, doppler;
  FillScanGeometry(proxy, &b);
  FillZivudidScanGeometry(proxy, 12, &doppler);
  HDscCoefParam::GetInstance()->Reset();

  EXPECT_FLOAT_EQ(static_cast<float>(doppler.SampleSpacing), 0.154f);
  EXPECT_GT(doppler.PixelsPerSample, 0);
  EXPECT_EQ(doppler.ProbeType, b.ProbeType);
  EXPECT_EQ(doppler.LineCount, 256);
  EXPECT_DOUBLE_EQ(doppler.SectorAngle, b.SectorAngle);
  EXPECT_DOUBLE_EQ(doppler.RadiusOffset, b.RadiusOffset);
  EXPECT_EQ(doppler.SteerDeg, 12);
  EXPECT_EQ(doppler.Trapezium, 0);
}

}  // namespace
