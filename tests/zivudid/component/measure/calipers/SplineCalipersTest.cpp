// Splines traced on the image: the curve against scipy's Hermite curve with
// the Catmull-Rom tangents, the area against skimage's polygon fill, the
// length as the curve's steps add it up; the rulers' trace, end and back
// action, the histogram inside and the spline kept with the image.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/CaliperScreen.h"
#include "support/PolygonReference.h"
#include "support/RunProgram.h"
#include "zivudid/component/measure/calipers/HBasicControllerInterface.h"
#include "zivudid/component/measure/calipers/HRulerStore.h"
#include "zivudid/component/measure/calipers/HSplineDrawer.h"
#include "zivudid/component/measure/calipers/HZivudidDrawers.h"
#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/peripheral/file/HDataSet.h"

namespace spline_calipers {

const std::vector<HPoint> kOutline = {{60, 30}, {120, 40}, {150, 90}, {110, 130}, {50, 115}, {35, 70}};

HSpline ClosedSpline(const std::vector<HPoint>& points) {
  HSpline s(12, true);
  for (HPoint p : points) {
    const int16_t xy[2] = {p.x, p.y};
    s.AddControlPoint(xy);
  }
  return s;
}

std::vector<HPoint> ParsePoints(const std::string& text) {
  std::vector<HPoint> out;
  std::istringstream in(text);
  int x = 0, y = 0;
  while (in >> x >> y) out.emplace_back(x, y);
  return out;
}

// scipy's cubic Hermite curve through each span, its tangents half the
// chord between the span's neighbours (the Catmull-Rom curve), twenty steps
// a span, rounded half away from zero, a point equal to the one before it
// dropped; the closing span joins the last point to the first.
TEST(ImageSpline, TheCurveIsScipysHermiteCurveAndItsLengthAddsItsSteps) {
  const HSpline s = ClosedSpline(kOutline);
  std::string pts = "[";
  for (HPoint p : kOutline) pts += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + "),";
  const std::string program =
      "import numpy as np, math\n"
      "from scipy.interpolate import CubicHermiteSpline\n"
      "P=np.array(" + pts + "],dtype=float);n=len(P);out=[]\n"
      "r=lambda v: math.trunc(v+0.5) if v>0 else math.trunc(v-0.5)\n"
      "for k in range(n):\n"
      " a,b=P[k],P[(k+1)%n];ta=(P[(k+1)%n]-P[(k-1)%n])/2;tb=(P[(k+2)%n]-P[k])/2\n"
      " f=CubicHermiteSpline([0,1],np.array([a,b]),np.array([ta,tb]))\n"
      " for u in np.arange(21)/20.0:\n"
      "  q=(r(f(u)[0]),r(f(u)[1]))\n"
      "  if not out or out[-1]!=q: out.append(q)\n"
      "print(' '.join('%d %d'%q for q in out))\n";
  const ProgramResult py = RunProgram({"/usr/bin/python3", "-c", program});
  ASSERT_EQ(py.status, 0) << py.out;
  const std::vector<HPoint> want = ParsePoints(py.out);
  const std::vector<HPoint>& got = s.Curve();
  ASSERT_NEAR(static_cast<double>(got.size()), static_cast<double>(want.size()), 3.0) << py.out;
  // The weights add their step up (0.05 twenty times), so a point on a
  // rounding edge may fall a pixel away from the one scipy's exact step gives.
  size_t same = 0;
  for (HPoint p : got) {
    int32_t best = 99;
    for (HPoint q : want) best = std::min<int32_t>(best, std::max(std::abs(p.x - q.x), std::abs(p.y - q.y)));
    EXPECT_LE(best, 1) << p.x << "," << p.y;
    if (best == 0) ++same;
  }
  EXPECT_GE(same, got.size() * 95 / 100);

  // The length: steps of a pixel either way are passed over until the
  // curve is two pixels away, then the straight line to there counts.
  std::string curve;
  for (HPoint p : got) curve += std::to_string(p.x) + "," + std::to_string(p.y) + ",";
  const ProgramResult len = RunProgram(
      {"/usr/bin/python3", "-c",
       "import numpy as np\nc=np.array([" + curve + "],dtype=np.float32).reshape(-1,2);s=np.float32(0);r=c[0]\n"
       "for p in c[1:]:\n if abs(p[0]-r[0])>=2 or abs(p[1]-r[1])>=2:\n  s=np.float32(s+np.float32(np.hypot(*(p-r))));r=p\n"
       "print(int(s))\n"});
  ASSERT_EQ(len.status, 0) << len.out;
  EXPECT_EQ(s.GetLength(), std::stoi(len.out));
}

// Control points at the ends of the coordinates' range (a caliper restored
// from a file may hold them): the curve swings past them and is held at the
// range's ends instead of wrapping round to the other side.
TEST(ImageSpline, ACurvePastTheCoordinatesRangeIsHeldAtItsEnds) {
  const HSpline s = ClosedSpline({{32000, 32000}, {32767, -32768}, {-32768, 32767}, {32767, 32767}});
  ASSERT_FALSE(s.Curve().empty());
  bool atTop = false, atBottom = false;
  for (HPoint p : s.Curve()) {
    atTop = atTop || p.x == 32767 || p.y == 32767;
    atBottom = atBottom || p.x == -32768 || p.y == -32768;
  }
  EXPECT_TRUE(atTop);
  EXPECT_TRUE(atBottom);
  EXPECT_EQ(RoundSplineCoordinate(35840.5f), 32767);
  EXPECT_EQ(RoundSplineCoordinate(-40000.0f), -32768);
  EXPECT_EQ(RoundSplineCoordinate(-2.5f), -3);
  EXPECT_EQ(RoundSplineCoordinate(2.4f), 2);
}

// The pixels the spans cover against skimage's count of the pixel centres
// inside the same polygon: the spans take the outline's own pixels too, so
// a little more, within a hundredth.
TEST(ImageSpline, TheAreaIsSkimagesPolygonWithTheOutlinesPixels) {
  const HSpline s = ClosedSpline(kOutline);
  const std::vector<HPoint> polygon(s.Curve().begin(), s.Curve().end() - 1);
  const PolygonReference py = PythonPolygon(polygon);
  ASSERT_TRUE(py.ok) << py.out;
  const auto area = static_cast<double>(s.GetArea());
  EXPECT_GE(area, py.pixels);
  EXPECT_NEAR(area, py.pixels, 0.01 * py.pixels) << py.out;
  const int16_t* spans = nullptr;
  int32_t count = 0;
  s.GetFillSpans(spans, count);
  ASSERT_NE(spans, nullptr);
  ASSERT_GT(count, 0);
  ASSERT_EQ(count % 3, 0);
  int64_t covered = 0;
  for (int32_t i = 0; i + 2 < count; i += 3) covered += std::abs(spans[i + 1] - spans[i]) + 1;
  // The area is the same fill's pixels and the rows' horizontal edges of two
  // pixels or more, which the fill passes over.
  int64_t flat = 0;
  const std::vector<HPoint>& c = s.Curve();
  for (size_t i = 1; i < c.size(); ++i)
    if (c[i].y == c[i - 1].y && std::abs(c[i].x - c[i - 1].x) >= 2) flat += std::abs(c[i].x - c[i - 1].x);
  EXPECT_EQ(covered + flat, s.GetArea());
  s.ReleaseFillSpans();
  s.GetFillSpans(spans, count);
  EXPECT_EQ(count % 3, 0);
  EXPECT_EQ(covered, [&] {
    int64_t again = 0;
    for (int32_t i = 0; i + 2 < count; i += 3) again += std::abs(spans[i + 1] - spans[i]) + 1;
    return again;
  }()) << "spans fetched again after a release are the same";

  // Two points make no outline; three on one row leave the fill no edge.
  struct Flat {
    std::vector<std::array<int16_t, 2>> points;
  };
  for (const Flat& f : {Flat{{{10, 10}, {40, 10}}}, Flat{{{10, 10}, {40, 10}, {70, 10}}}}) {
    HSpline flatSpline(12, true);
    for (const auto& p : f.points) flatSpline.AddControlPoint(p.data());
    EXPECT_EQ(flatSpline.GetArea(), 0u) << f.points.size();
    flatSpline.GetFillSpans(spans, count);
    EXPECT_EQ(spans, nullptr) << f.points.size();
    EXPECT_EQ(count, 0) << f.points.size();
  }
}

class FlatImage : public HMeasImgInterface {
 public:
  bool GetWorkingImage(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) override {
    width = 200;
    height = 150;
    pixels.assign(200 * 150, 0x404040);
    return true;
  }
};

class Curves : public HBasicControllerInterface {
 public:
  void OnRulerValues(const std::vector<float>& v) override { values.push_back(v); }
  void OnRulerCurve(int32_t, const std::vector<int32_t>& samples) override { curves.push_back(samples); }
  void OnRulerFinished() override {}
  std::vector<std::vector<float>> values;
  std::vector<std::vector<int32_t>> curves;
};

class SplineCalipers : public CaliperScreen {
 protected:
  ~SplineCalipers() override { GetMeasImgInterfaceHolder().DeleteHeld(); }
  std::unique_ptr<HRuler> Ruler(int32_t method) {
    HRulerRequest r;
    r.methodCode = method;
    r.listener = &listener;
    return std::unique_ptr<HRuler>(CreateCaliperRuler(screen, &view, r));
  }
  static void Trace(HRuler& ruler, const std::vector<HPoint>& points) {
    for (HPoint p : points) {
      ruler.MoveTo(p.x + 1, p.y + 1);
      ruler.MoveTo(p.x, p.y);
      ruler.SetPoint(p.x, p.y);
    }
  }
  static const HSplineDrawer& Drawer(HRuler& ruler) { return *static_cast<HSplineDrawer*>(ruler.GetDrawer()); }
  Curves listener;
};

// Six points and a second [Set] on the last: the area and length by the
// image's scale; the curve drawn closed; the spline back from the file.
TEST_F(SplineCalipers, TheClosedSplineGivesItsAreaAndLengthAndComesBackFromTheFile) {
  std::unique_ptr<HRuler> ruler = Ruler(30);
  ASSERT_STREQ(ruler->GetClassName(), "HRulerSpline");
  EXPECT_EQ(ruler->GetHelpText(), "[TB] First control point");
  Trace(*ruler, kOutline);
  EXPECT_FALSE(ruler->IsFinished());
  EXPECT_TRUE(static_cast<HRulerSpline&>(*ruler).IsInProgress());
  ruler->SetPoint(kOutline.back().x, kOutline.back().y);
  ASSERT_TRUE(ruler->IsFinished()) << "the last point again";
  const HSpline expected = ClosedSpline(kOutline);
  std::vector<HRulerValue> set;
  ruler->FillResults(set);
  ASSERT_EQ(set.size(), 2u);
  EXPECT_EQ(set[0].meaning, 10);
  EXPECT_NEAR(set[0].value, expected.GetArea() * 0.01f, 1e-3f);
  EXPECT_EQ(set[1].meaning, 9);
  EXPECT_NEAR(set[1].value, expected.GetLength() * 0.1f, 1e-4f);
  const std::vector<HPoint> pixels = Drawer(*ruler).CurvePixels();
  ASSERT_FALSE(pixels.empty());
  EXPECT_EQ(pixels.front(), kOutline.front());
  EXPECT_EQ(pixels.back(), kOutline.front()) << "closed";

  HDataSet root(TAG_KIND_INT);
  ASSERT_TRUE(WriteRulers({ruler.get()}, &root));
  std::vector<std::unique_ptr<HRuler>> back = RestoreRulers(screen, &view, &root);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(Drawer(*back[0]).CurvePixels(), pixels);
  std::vector<HRulerValue> again;
  back[0]->FillResults(again);
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[0].value, set[0].value);
}

// A [Set] on the second point without a move, or on the first point, is
// ignored; two points do not end by a second [Set]; the back action takes
// the last point away; the twelfth point ends the trace at once.
TEST_F(SplineCalipers, TheTraceEndsByARepeatedSetOrTheTwelfthPointAndBackWalksItBack) {
  std::unique_ptr<HRuler> ruler = Ruler(31);
  ASSERT_STREQ(ruler->GetClassName(), "HRulerSplineL");
  ruler->MoveTo(20, 20);
  ruler->SetPoint(20, 20);
  ruler->SetPoint(20, 20);
  EXPECT_EQ(Drawer(*ruler).GetControlCount(), 1) << "no move before the second point";
  ruler->MoveTo(50, 20);
  ruler->SetPoint(50, 20);
  ruler->SetPoint(50, 20);
  EXPECT_EQ(Drawer(*ruler).GetControlCount(), 2);
  EXPECT_FALSE(ruler->IsFinished()) << "two points make no trace";
  std::vector<HRulerValue> set;
  ruler->FillResults(set);
  ASSERT_EQ(set.size(), 1u);
  EXPECT_EQ(set[0].meaning, 15);
  EXPECT_NEAR(set[0].value, Drawer(*ruler).Spline().GetLength() * 0.1f, 1e-5f);
  EXPECT_NEAR(set[0].value, 3.0f, 0.1f + 1e-5f) << "30 pixels along, its last one-pixel step passed over";
  ruler->Back();
  EXPECT_EQ(Drawer(*ruler).GetControlCount(), 1);
  EXPECT_EQ(ruler->GetHelpText(), "[TB] Second control point");
  EXPECT_EQ(ruler->GetCursor(), HPoint(50, 20)) << "on the point taken away";

  // The layer's completing Set after a move: the cursor's point is the last
  // and ends the trace, the cursor stepping off it; a second one changes
  // nothing.
  std::unique_ptr<HRuler> completed = Ruler(30);
  Trace(*completed, {HPoint(40, 40), HPoint(90, 40), HPoint(90, 90)});
  completed->MoveTo(45, 95);
  completed->GetDrawer()->OnSet(45, 95);
  ASSERT_TRUE(completed->IsFinished());
  EXPECT_EQ(Drawer(*completed).GetControlCount(), 4);
  EXPECT_EQ(completed->GetCursor(), HPoint(50, 100));
  completed->GetDrawer()->OnSet(50, 100);
  EXPECT_EQ(Drawer(*completed).GetControlCount(), 4) << "a finished spline ignores a second finish";

  std::unique_ptr<HRuler> full = Ruler(30);
  std::vector<HPoint> twelve;
  for (int32_t i = 0; i < 12; ++i) twelve.emplace_back(30 + 10 * i, 40 + (i % 2) * 30);
  Trace(*full, twelve);
  EXPECT_TRUE(full->IsFinished());
  EXPECT_EQ(Drawer(*full).GetControlCount(), 12);
}

// B Hist's spline over one grey level: every pixel of its spans in one bin.
TEST_F(SplineCalipers, TheHistogramSplineCountsItsInsideInOneBin) {
  GetMeasImgInterfaceHolder().Set(new FlatImage);
  std::unique_ptr<HRuler> ruler = Ruler(60);
  ASSERT_STREQ(ruler->GetClassName(), "HRulerHistSpline");
  Trace(*ruler, kOutline);
  ruler->SetPoint(kOutline.back().x, kOutline.back().y);
  ASSERT_TRUE(ruler->IsFinished());
  ASSERT_EQ(listener.curves.size(), 1u);
  const int16_t* spans = nullptr;
  int32_t count = 0;
  Drawer(*ruler).Spline().GetFillSpans(spans, count);
  ASSERT_GT(count, 0);
  int32_t covered = 0;
  for (int32_t i = 0; i + 2 < count; i += 3) covered += spans[i + 1] - spans[i] + 1;
  const std::vector<int32_t>& counts = listener.curves[0];
  EXPECT_EQ(counts[0x40], covered);
  EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), 0), covered);
}

}  // namespace spline_calipers

namespace imp_spline {

using spline_calipers::kOutline;

// What a spline drawn afresh shows: each span's polyline in span order.
std::vector<uint32_t> Fresh(const HSpline& s) {
  const int32_t n = s.GetControlCount();
  const int32_t spans = n < 2 ? 0 : (s.IsClosed() && n >= 3 ? n : n - 1);
  std::vector<uint32_t> out;
  for (int32_t i = 0; i < spans; ++i) {
    const std::vector<HPoint> kept = SegmentPolyline(s, i);
    for (HPoint q : PolylinePixels(kept.data(), static_cast<int32_t>(kept.size())))
      out.push_back((static_cast<uint32_t>(static_cast<uint16_t>(q.y)) << 16) | static_cast<uint16_t>(q.x));
  }
  return out;
}

std::vector<uint32_t> Drawn(const HImpSpline& s) {
  std::vector<uint32_t> out(static_cast<size_t>(s.CountPoints()));
  out.resize(static_cast<size_t>(s.CollectPoints(out.data(), static_cast<int32_t>(out.size()))));
  return out;
}

// As a drawer uses it: each point set, then a move showing the curve through
// the cursor as a provisional point taken back at once; the back action
// takes the last point away and shows it as the provisional one. The
// segments redrawn around each change leave exactly what a fresh drawing
// shows, with no stale rubber band; a curve of two points waits for a
// third.
TEST(ImpSpline, RedrawingAroundEachChangeLeavesWhatAFreshDrawingShows) {
  HObject root(nullptr, 1);
  auto* group = new HBitPtnGroup(&root, -1, 0, 0, 200, 160);
  auto preview = [](HImpSpline& s, HPoint p) {
    const int16_t xy[2] = {p.x, p.y};
    s.AddPointAndDraw(xy);
    const std::vector<uint32_t> shown = Drawn(s), fresh = Fresh(s);
    s.RemoveLastControlPoint();
    return std::make_pair(shown, fresh);
  };
  for (bool closed : {true, false}) {
    SCOPED_TRACE(closed ? "closed" : "open");
    HImpSpline s(closed, group, 12);
    ASSERT_EQ(s.GetPatternCount(), 12);
    for (size_t k = 0; k < kOutline.size(); ++k) {
      const int16_t xy[2] = {kOutline[k].x, kOutline[k].y};
      ASSERT_EQ(s.AddPointAndDraw(xy), static_cast<int32_t>(k));
      if (k >= 2) {
        EXPECT_EQ(Drawn(s), Fresh(s)) << "after point " << k;
      }
      const auto [shown, fresh] = preview(s, HPoint(kOutline[k].x + 20, kOutline[k].y + 9));
      if (k >= 1) {
        EXPECT_EQ(shown, fresh) << "through the cursor after point " << k;
      } else {
        EXPECT_TRUE(shown.empty()) << "two points draw nothing yet";
      }
    }
    for (int32_t n = s.GetControlCount(); n >= 3; --n) {
      const std::vector<uint32_t> before = Fresh(s);
      const HPoint last = s.GetControlPoint(n - 1);
      EXPECT_EQ(s.RemoveLastPoint(), n - 1);
      const auto [shown, fresh] = preview(s, last);
      EXPECT_EQ(shown, before) << "back from " << n << " points";
    }
  }
  const int16_t a[2] = {10, 10}, b[2] = {60, 40};
  const size_t members = group->Members().size();
  HImpSpline line(false, group, 12);
  ASSERT_EQ(group->Members().size(), members + 12) << "the patterns belong to the group";
  const int16_t c[2] = {90, 20};
  line.AddPointAndDraw(a);
  line.AddPointAndDraw(b);
  line.AddPointAndDraw(c);
  uint32_t few[5] = {};
  EXPECT_EQ(line.CollectPoints(few, 5), 5) << "no more than the room given";
  EXPECT_EQ(few[0], (10u << 16) | 10u) << "x low, y high";
  line.ClearSegment(-1);
  EXPECT_EQ(line.CountPoints(), 0);
  HImpSpline none(true, nullptr, 12);
  EXPECT_EQ(none.GetPatternCount(), 0) << "no group: no patterns";
  EXPECT_EQ(none.AddPointAndDraw(a), 0) << "the curve is still kept";
}

}  // namespace imp_spline
