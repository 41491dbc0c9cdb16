// The heart's calipers on the small headless screen: the ventricle traced
// by hand and cut into discs (the method of discs against the ellipsoid it
// outlines), and the proximal isovelocity surface's radius, half circle and
// aliasing velocity from the colour scale; both kept in and read back from
// an image file's records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "support/CaliperScreen.h"
#include "zivudid/component/measure/calipers/HDrawerSegment.h"
#include "zivudid/component/measure/calipers/HEndocardiumImgInterface.h"
#include "zivudid/component/measure/calipers/HEndocardiumTraceRuler.h"
#include "zivudid/component/measure/calipers/HPISARuler.h"
#include "zivudid/component/measure/calipers/HPersistShapes.h"
#include "zivudid/component/measure/calipers/HBasicControllerInterface.h"
#include "zivudid/component/measure/calipers/HRulerEndocardiumTripoints.h"
#include "zivudid/component/measure/calipers/HRulerLV.h"
#include "zivudid/component/measure/calipers/HRulerStore.h"
#include "zivudid/component/measure/calipers/HSplineDrawer.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/peripheral/file/HDataSet.h"

namespace cardiac_calipers {

constexpr float kPi = 3.14159265f;

float Value(const std::vector<HRulerValue>& set, int32_t meaning) {
  for (const HRulerValue& v : set)
    if (v.meaning == meaning) return v.value;
  return std::numeric_limits<float>::quiet_NaN();
}

class Listener : public HBasicControllerInterface {
 public:
  std::vector<std::vector<float>> values;
  std::vector<std::vector<HRulerValue>> byMeaning;
  int complete = 0;
  void OnRulerValues(const std::vector<float>& v) override { values.push_back(v); }
  void OnRulerValuesByMeaning(const std::vector<HRulerValue>& set) override { byMeaning.push_back(set); }
  void OnRulerFinished() override { ++complete; }
};

// Twenty discs of 40 pixels on an axis of 200 pixels at 0.5 mm a pixel.
TEST(DiscValues, TwentyDiscsOfFortyPixelsGiveTheirVolumeAndArea) {
  std::vector<HRulerValue> set;
  HRulerLV::DiscValues(std::vector<float>(20, 40.0f), 200.0f, 0.5f, true, set);
  EXPECT_NEAR(Value(set, 64), 31.42f, 0.005f) << "ml";
  EXPECT_FLOAT_EQ(Value(set, 66), 5.0f) << "disc height, mm";
  EXPECT_FLOAT_EQ(Value(set, 67), 100.0f) << "axis, mm";
  EXPECT_FLOAT_EQ(Value(set, 74), 2000.0f) << "section, mm²";
  for (const HRulerValue& v : set) {
    EXPECT_EQ(v.unit, v.meaning == 64 ? 18000 : v.meaning == 74 ? 2003 : 3002) << v.meaning;
  }
  set.clear();
  HRulerLV::DiscValues(std::vector<float>(20, 40.0f), 200.0f, 0.5f, false, set);
  EXPECT_TRUE(std::isnan(Value(set, 64))) << "the volume only once the discs are set";
  EXPECT_FLOAT_EQ(Value(set, 66), 5.0f);
  set.clear();
  HRulerLV::DiscValues({}, 200.0f, 0.5f, true, set);
  EXPECT_TRUE(set.empty()) << "no axis yet, no values";
}

class CardiacCalipers : public CaliperScreen {
 protected:
  HRulerRequest Request(int32_t method, std::vector<int32_t> meanings) {
    HRulerRequest r;
    r.methodCode = method;
    r.meanings = meanings;
    r.meaningCount = static_cast<int16_t>(meanings.size());
    r.listener = &listener;
    return r;
  }
  // The outline of an ellipse around (cx, cy) with half axes a (x) and b
  // (y), a point a degree, from its left end round and back.
  static std::vector<HPoint> Ellipse(int32_t cx, int32_t cy, float a, float b) {
    std::vector<HPoint> points;
    for (int32_t deg = 0; deg <= 360; ++deg) {
      const float t = kPi + static_cast<float>(deg) * kPi / 180.0f;
      points.emplace_back(static_cast<int32_t>(std::lround(cx + a * std::cos(t))),
                          static_cast<int32_t>(std::lround(cy + b * std::sin(t))));
    }
    return points;
  }
  Listener listener;
};

// The ellipse of 170 by 100 pixels traced round: it closes by itself, the
// axis runs from its start to its far end and the discs give the volume of
// the ellipsoid it outlines, pi/6 L D^2, within 2 %. The automatic trace's
// cavity rulers of both heart phases are traced by hand the same way.
TEST_F(CardiacCalipers, TheDiscsOfATracedEllipseGiveTheEllipsoidsVolume) {
  const struct {
    int32_t code;
    const char* name;
  } rows[] = {{39, "HRulerLVSimpsonTrace"}, {72, "HRulerSyEndocardiumTrace"}, {71, "HRulerDiaEndocardiumTrace"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.code);
    listener.byMeaning.clear();
    listener.complete = 0;
    std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &view, Request(r.code, {64, 66, 67, 74})));
    ASSERT_NE(ruler, nullptr);
    EXPECT_STREQ(ruler->GetClassName(), r.name);
    auto* lv = dynamic_cast<HRulerLV*>(ruler.get());
    ASSERT_NE(lv, nullptr);
    const std::vector<HPoint> outline = Ellipse(100, 75, 85.0f, 50.0f);
    ruler->MoveTo(outline[0].x, outline[0].y);
    ruler->SetPoint(outline[0].x, outline[0].y);
    for (size_t i = 1; i < outline.size() && lv->Segment() != ruler->GetDrawer(); ++i)
      ruler->MoveTo(outline[i].x, outline[i].y);
    ASSERT_EQ(ruler->GetDrawer(), lv->Segment()) << "the outline closed near its start and the axis follows";
    const HLine axis = lv->Segment()->GetAxis();
    EXPECT_EQ(axis.Start(), HPoint(15, 75)) << "the base line of a closed outline is its start";
    EXPECT_EQ(axis.End().x, 185) << "the apex is the farthest point, at the far end";
    EXPECT_EQ(ruler->GetCursor(), axis.End());
    EXPECT_TRUE(lv->Segment()->GetDiscDiameters().empty());
    ruler->SetPoint(axis.End().x, axis.End().y);
    EXPECT_TRUE(ruler->IsFinished());
    ASSERT_EQ(listener.complete, 1);
    const std::vector<float>& diameters = lv->Segment()->GetDiscDiameters();
    ASSERT_EQ(diameters.size(), 20u);
    EXPECT_LT(diameters[0], 2.0f) << "the first level lies on the apex";
    EXPECT_NEAR(diameters[10], 100.0f, 1.0f) << "the middle level crosses the short axis";
    ASSERT_FALSE(listener.byMeaning.empty());
    const std::vector<HRulerValue>& last = listener.byMeaning.back();
    ASSERT_EQ(last.size(), 4u);
    const float s = 0.1f, length = axis.Length() * s, width = 100.0f * s;
    const float ellipsoid = kPi / 6.0f * length * width * width / 1000.0f;
    EXPECT_NEAR(Value(last, 64), ellipsoid, 0.02f * ellipsoid) << "ml";
    EXPECT_FLOAT_EQ(Value(last, 66), length / 20.0f);
    EXPECT_FLOAT_EQ(Value(last, 67), length);
    EXPECT_NEAR(Value(last, 74), kPi / 4.0f * length * width, 0.02f * kPi / 4.0f * length * width) << "the section's area";
    for (int32_t i = 0; i < 20; ++i) {
      EXPECT_FALSE(lv->Segment()->ShapePoints(i).empty()) << "chord " << i << " is drawn";
    }
  }
}

// The ventricle traced open, from one side of the valve round the apex to
// the other: the base line closes it, the trackball slides the apex along
// the outline, and Back from the axis goes on tracing.
TEST_F(CardiacCalipers, AnOpenOutlineIsClosedByItsBaseLineAndTheApexSlidesAlongIt) {
  std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &view, Request(39, {64})));
  auto* lv = dynamic_cast<HRulerLV*>(ruler.get());
  ASSERT_NE(lv, nullptr);
  // The upper half of an ellipse standing on the valve's line at y = 130.
  std::vector<HPoint> outline;
  for (int32_t deg = 0; deg <= 180; ++deg) {
    const float t = kPi + static_cast<float>(deg) * kPi / 180.0f;
    outline.emplace_back(static_cast<int32_t>(std::lround(100 + 40 * std::cos(t))),
                         static_cast<int32_t>(std::lround(130 + 110 * std::sin(t))));
  }
  ruler->MoveTo(outline[0].x, outline[0].y);
  ruler->SetPoint(outline[0].x, outline[0].y);
  for (size_t i = 1; i < outline.size(); ++i) ruler->MoveTo(outline[i].x, outline[i].y);
  ruler->SetPoint(outline.back().x, outline.back().y);
  ASSERT_EQ(ruler->GetDrawer(), lv->Segment());
  HDrawerSegment* segment = lv->Segment();
  EXPECT_EQ(segment->GetBaseLine().Start(), HPoint(140, 130));
  EXPECT_EQ(segment->GetBaseLine().End(), HPoint(60, 130));
  EXPECT_EQ(segment->GetAxis().Start(), HPoint(100, 130));
  EXPECT_EQ(segment->GetAxis().End().y, 20) << "the apex of the cavity";
  EXPECT_NEAR(segment->GetAxis().End().x, 100, 1);
  const std::vector<HPoint> traced = lv->GetContourPoints();
  const std::vector<HPoint> base = segment->ShapePoints(21);
  ASSERT_EQ(segment->GetContour().size(), traced.size() + base.size()) << "the outline, then its base line's pixels";
  EXPECT_EQ(segment->GetContour()[traced.size()], HPoint(140, 130)) << "from the outline's last point";
  EXPECT_EQ(segment->GetContour().back(), HPoint(60, 130)) << "to its first";

  // The trackball drags the apex along the outline to its right.
  const int32_t apex = segment->GetApexIndex();
  ruler->MoveTo(110, 20);
  EXPECT_GT(segment->GetApexIndex(), apex);
  EXPECT_EQ(ruler->GetCursor(), segment->GetAxis().End()) << "the cursor stays on the outline";
  EXPECT_EQ(segment->GetAxis().End(), segment->GetContour()[static_cast<size_t>(segment->GetApexIndex())]);

  // Back: the axis goes and the outline can be traced on; a new [Set]
  // gives the axis again from the longer outline.
  ruler->Back();
  EXPECT_NE(ruler->GetDrawer(), segment);
  EXPECT_TRUE(segment->ShapePoints(20).empty()) << "the axis is cleared";
  ruler->MoveTo(141, 129);
  ruler->SetPoint(141, 129);
  ASSERT_EQ(ruler->GetDrawer(), segment);
  EXPECT_EQ(segment->GetBaseLine().Start(), HPoint(141, 129));
  ruler->SetPoint(segment->GetAxis().End().x, segment->GetAxis().End().y);
  ASSERT_TRUE(ruler->IsFinished());
  // Half an ellipsoid of revolution, 11 mm high and 8 mm wide, cut into
  // discs whose levels start on the apex and stop one disc short of the
  // base: pi/4 D^2 h times the sum over F of 1 - (1 - F/20)^2, 12.825.
  const float discs = kPi / 4.0f * 8.0f * 8.0f * (11.0f / 20.0f) * 12.825f / 1000.0f;
  ASSERT_FALSE(listener.byMeaning.empty());
  EXPECT_NEAR(Value(listener.byMeaning.back(), 64), discs, 0.02f * discs);
}

// The ventricle drawn as an open spline through seven points of the same
// half ellipse: the [Set] twice on its last point ends the curve, whose drawn
// pixels become the outline the base line closes; the discs give the same
// half ellipsoid as the hand trace does.
TEST_F(CardiacCalipers, ASplineOutlineIsCutIntoDiscsAsATracedOneIs) {
  std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &view, Request(40, {64, 67})));
  ASSERT_NE(ruler, nullptr);
  EXPECT_STREQ(ruler->GetClassName(), "HRulerLVSimpsonSpline");
  auto* lv = dynamic_cast<HRulerLV*>(ruler.get());
  ASSERT_NE(lv, nullptr);
  auto* spline = dynamic_cast<HSplineDrawer*>(ruler->GetDrawer());
  ASSERT_NE(spline, nullptr) << "the curve first";
  EXPECT_EQ(spline->GetMaximum(), 12);
  for (int32_t deg = 0; deg <= 180; deg += 30) {
    const float t = kPi + static_cast<float>(deg) * kPi / 180.0f;
    const HPoint p(static_cast<int32_t>(std::lround(100 + 40 * std::cos(t))),
                   static_cast<int32_t>(std::lround(130 + 110 * std::sin(t))));
    ruler->MoveTo(p.x, p.y);
    ruler->SetPoint(p.x, p.y);
  }
  ASSERT_NE(ruler->GetDrawer(), lv->Segment()) << "the curve goes on until its last point is set again";
  ruler->SetPoint(140, 130);
  ASSERT_EQ(ruler->GetDrawer(), lv->Segment());
  HDrawerSegment* segment = lv->Segment();
  const std::vector<HPoint> curve = spline->CurvePixels();
  EXPECT_EQ(lv->GetContourPoints(), curve) << "the drawn pixels, segment after segment";
  EXPECT_EQ(segment->GetBaseLine().Start(), curve.back());
  EXPECT_EQ(segment->GetBaseLine().End(), curve.front());
  EXPECT_NEAR(segment->GetAxis().End().y, 20, 1) << "the apex of the cavity";
  ruler->SetPoint(segment->GetAxis().End().x, segment->GetAxis().End().y);
  ASSERT_TRUE(ruler->IsFinished());
  EXPECT_EQ(listener.complete, 1);
  const float discs = kPi / 4.0f * 8.0f * 8.0f * (11.0f / 20.0f) * 12.825f / 1000.0f;
  ASSERT_FALSE(listener.byMeaning.empty());
  EXPECT_NEAR(Value(listener.byMeaning.back(), 64), discs, 0.04f * discs);
  EXPECT_NEAR(Value(listener.byMeaning.back(), 67), 11.0f, 0.2f) << "mm";
}

// The ventricle found from three points: a dark half ellipse (half axes 40
// across, 110 up from its base at y = 130) in bright speckled wall.
class HalfEllipseImage : public HMeasImgInterface {
 public:
  bool flat = false;
  SpoiledBorder spoil = kWholeBorder;
  bool DetectCardiacBorder(HBorderContour& contour) override {
    const bool found = Detect(contour);
    spoil.Apply(contour);
    return found;
  }

 private:
  bool Detect(HBorderContour& contour) {
    return DetectBorderFromCircle(
        [this](int32_t x, int32_t y) {
          if (x < 0 || y < 0 || x >= 200 || y >= 150) return -1;
          if (flat) return 90;
          const uint32_t h = (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(y) * 19349663u);
          const auto speckle = static_cast<int32_t>((h * 2654435761u) >> 27) - 16;
          const double u = (x - 100.0) / 40.0, v = (y - 130.0) / 110.0;
          return y <= 130 && u * u + v * v < 1.0 ? 40 + speckle : 160 + 2 * speckle;
        },
        contour);
  }
};

class TriPointCalipers : public CardiacCalipers {
 protected:
  TriPointCalipers() {
    image = new HalfEllipseImage;
    GetMeasImgInterfaceHolder().Set(image);
  }
  ~TriPointCalipers() override { GetMeasImgInterfaceHolder().DeleteHeld(); }
  HalfEllipseImage* image;
};

// [Set] the annulus's two ends, the apex is offered above its middle, [Set]
// the tip: the border found runs from one end round the apex to the other
// (none in a flat picture: the apex is asked again), a last [Set] cuts it
// at once into discs down the long axis, whose volume is the half
// ellipsoid's within 6 %. Codes 75 and 76 are the two heart phases of the
// same ruler.
TEST_F(TriPointCalipers, TheThreePointsFindTheCavityWhoseDiscsGiveItsVolume) {
  std::unique_ptr<HRuler> systolic(CreateCaliperRuler(screen, &view, Request(76, {64})));
  ASSERT_NE(systolic, nullptr);
  EXPECT_STREQ(systolic->GetClassName(), "HRulerSyEndocardiumTrace_tripoints");
  systolic.reset();
  std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &view, Request(75, {64, 67})));
  ASSERT_NE(ruler, nullptr);
  EXPECT_STREQ(ruler->GetClassName(), "HRulerDiaEndocardiumTrace_tripoints");
  auto* lv = dynamic_cast<HRulerEndocardiumTrace_tripoints*>(ruler.get());
  ASSERT_NE(lv, nullptr);
  EXPECT_EQ(ruler->GetHelpText(), "[Set] First point of mitral valve annulus");
  ruler->MoveTo(60, 130);
  ruler->SetPoint(60, 130);
  EXPECT_EQ(ruler->GetHelpText(), "[Set] Second point of mitral valve annulus");
  ruler->MoveTo(140, 130);
  ruler->SetPoint(140, 130);
  EXPECT_EQ(ruler->GetHelpText(), "[Set] The tip of the heart");
  EXPECT_EQ(ruler->GetCursor(), HPoint(100, 50)) << "as far above the annulus's middle as the annulus is wide";
  image->flat = true;
  ruler->MoveTo(100, 22);
  ruler->SetPoint(100, 22);
  EXPECT_EQ(ruler->GetHelpText(), HEndocardiumTraceDrawer::kNoBorder);
  EXPECT_TRUE(lv->GetContourPoints().empty());
  image->flat = false;
  ruler->SetPoint(100, 22);
  EXPECT_EQ(ruler->GetHelpText(), "[Set] End measurement.");
  const std::vector<HPoint> outline = lv->GetContourPoints();
  ASSERT_GE(outline.size(), 200u);
  // The outline's points are the annulus ends and the border between them
  // (its pixels come as the line raster gives each segment's).
  const HErose& found = lv->Trace()->GetOutline();
  EXPECT_EQ(found.Points()[0], HPoint(60, 130));
  EXPECT_EQ(found.GetLastPoint(), HPoint(140, 130));
  EXPECT_LE(std::hypot(outline.front().x - 60, outline.front().y - 130), 3.0);
  EXPECT_LE(std::hypot(outline.back().x - 140, outline.back().y - 130), 3.0);
  for (HPoint p : outline) EXPECT_LE(p.y, 131) << "nothing below the annulus";
  EXPECT_NEAR(lv->Trace()->Apex().y, 20, 2) << "the apex on the outline";
  ruler->SetPoint(100, 22);
  ASSERT_TRUE(ruler->IsFinished()) << "the discs need no input";
  EXPECT_EQ(lv->Segment()->GetLongAxis().End(), lv->Trace()->Apex());
  EXPECT_EQ(lv->Segment()->GetLongAxis().Start(), HPoint(100, 130));
  EXPECT_EQ(lv->Segment()->GetDiscLines().size(), 20u);
  EXPECT_EQ(listener.complete, 1);
  ASSERT_FALSE(listener.byMeaning.empty());
  const float halfEllipsoid = 2.0f / 3.0f * kPi * 4.0f * 4.0f * 11.0f / 1000.0f;  // ml at 0.1 mm a pixel
  EXPECT_NEAR(Value(listener.byMeaning.back(), 64), halfEllipsoid, 0.06f * halfEllipsoid);
  EXPECT_NEAR(Value(listener.byMeaning.back(), 67), 11.0f, 0.3f) << "mm";

  // Kept in an image file's records: the outline, its axis and the discs
  // come back drawn as they were.
  HDataSet root(TAG_KIND_INT);
  ASSERT_TRUE(WriteRulers({ruler.get()}, &root));
  std::vector<std::unique_ptr<HRuler>> back = RestoreRulers(screen, &view, &root);
  ASSERT_EQ(back.size(), 1u);
  auto* again = dynamic_cast<HRulerEndocardiumTrace_tripoints*>(back[0].get());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetContourPoints(), outline);
  EXPECT_EQ(again->Trace()->ShapePoints(0), lv->Trace()->ShapePoints(0));
  EXPECT_EQ(again->Trace()->ShapePoints(1), lv->Trace()->ShapePoints(1)) << "the long axis";
  EXPECT_EQ(again->Trace()->Apex(), lv->Trace()->Apex());
  EXPECT_EQ(again->Segment()->GetLongAxis(), lv->Segment()->GetLongAxis());
  for (int32_t i = 0; i < 20; ++i) EXPECT_EQ(again->Segment()->ShapePoints(i), lv->Segment()->ShapePoints(i)) << i;
  EXPECT_TRUE(again->Segment()->GetDiscDiameters().empty()) << "a restored trace reports nothing of its own";
}

// Reaches the state where the found border stands: the annulus from (60,
// 130) to (140, 130) and the apex offered above it.
void TraceToBorder(HRuler& ruler) {
  for (HPoint p : {HPoint(60, 130), HPoint(140, 130), HPoint(100, 22)}) {
    ruler.MoveTo(p.x, p.y);
    ruler.SetPoint(p.x, p.y);
  }
}

// The outline's farthest pixel to the right on rows y - 1 to y + 1.
int32_t RightmostX(const std::vector<HPoint>& pixels, int32_t y) {
  int32_t x = -1;
  for (HPoint p : pixels)
    if (std::abs(p.y - y) <= 1) x = std::max<int32_t>(x, p.x);
  return x;
}

bool Contains(const std::vector<HPoint>& pixels, HPoint q) {
  return std::find(pixels.begin(), pixels.end(), q) != pixels.end();
}

// Near the border the outline lights and [Set] starts a drag that pulls it
// out to the cursor; the confirming [Set] puts the cursor 10 pixels further
// from the centre. On the long axis the axis lights, [Set] puts the cursor
// on the apex, whose moves slide it along the outline. Away from both, [Set]
// ends the trace and the discs follow.
TEST_F(TriPointCalipers, TheFoundBorderIsDraggedAndTheApexSlidesAlongIt) {
  std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &view, Request(75, {64})));
  auto* lv = dynamic_cast<HRulerEndocardiumTrace_tripoints*>(ruler.get());
  ASSERT_NE(lv, nullptr);
  HEndocardiumTraceDrawer* trace = lv->Trace();
  TraceToBorder(*ruler);
  ASSERT_EQ(ruler->GetHelpText(), "[Set] End measurement.");
  const uint32_t normal = trace->ShapePattern(0)->GetColor();
  const HPoint c = trace->GetCentre();
  HPoint east(0, 0);
  trace->Image().FindPointByAngle(HPoint(c.x + 100, c.y), east);
  ASSERT_NE(east, HPoint(0, 0)) << "a found point on the ray to the right";
  const std::vector<HPoint> before = trace->ShapePoints(0);

  ruler->MoveTo(east.x, east.y + 1);
  EXPECT_EQ(ruler->GetHelpText(), "[Set] Edit boundary");
  EXPECT_EQ(trace->ShapePattern(0)->GetColor(), HEndocardiumTraceDrawer::kHighlight);
  ruler->MoveTo(c.x + 20, c.y);
  EXPECT_EQ(ruler->GetHelpText(), "[Set] End measurement.");
  EXPECT_EQ(trace->ShapePattern(0)->GetColor(), normal) << "back to its colour";
  ruler->MoveTo(east.x, east.y + 1);
  ruler->SetPoint(east.x, east.y + 1);
  EXPECT_EQ(ruler->GetHelpText(), "[Set] Confirm.");
  const HPoint pulled(east.x + 16, east.y);
  ruler->MoveTo(pulled.x, pulled.y);
  const std::vector<HPoint> after = trace->ShapePoints(0);
  EXPECT_GE(RightmostX(after, east.y), RightmostX(before, east.y) + 6) << "the outline reaches out towards the cursor";
  EXPECT_LE(RightmostX(after, east.y), pulled.x);
  ruler->SetPoint(pulled.x, pulled.y);
  EXPECT_EQ(ruler->GetCursor(), HPoint(pulled.x + 10, pulled.y <= c.y ? pulled.y - 10 : pulled.y + 10))
      << "off the border, away from its centre";

  // The long axis runs down x = 100 from the apex to the annulus's middle.
  const HPoint apex = trace->Apex();
  ASSERT_TRUE(Contains(trace->ShapePoints(0), apex));
  ruler->MoveTo(102, 100);
  EXPECT_EQ(ruler->GetHelpText(), "[Set] Edit the tip of the heart");
  EXPECT_EQ(trace->ShapePattern(1)->GetColor(), HEndocardiumTraceDrawer::kHighlight);
  ruler->SetPoint(102, 100);
  EXPECT_EQ(ruler->GetCursor(), apex) << "the cursor onto the apex";
  EXPECT_EQ(ruler->GetHelpText(), "[Set] Confirm.");
  ruler->MoveTo(apex.x + 12, apex.y + 2);
  const HPoint slid = trace->Apex();
  EXPECT_GT(slid.x, apex.x) << "towards the cursor";
  EXPECT_TRUE(Contains(trace->ShapePoints(0), slid)) << "along the outline";
  EXPECT_EQ(ruler->GetCursor(), slid);
  const std::vector<HPoint> axis = trace->ShapePoints(1);
  EXPECT_TRUE(Contains(axis, slid) && Contains(axis, trace->AnnulusMidpoint())) << "the axis to the new apex";
  ruler->SetPoint(slid.x, slid.y);
  ruler->MoveTo(c.x + 20, c.y);
  EXPECT_EQ(ruler->GetHelpText(), "[Set] End measurement.");
  ruler->SetPoint(c.x + 20, c.y);
  EXPECT_TRUE(ruler->IsFinished()) << "the trace ends; the discs follow";
  EXPECT_EQ(lv->Segment()->GetLongAxis().End(), slid) << "down the axis to the slid apex";
}

// A zone sensed before [Back] and a new detection does not choose the next
// [Set]: the border found anew starts with nothing sensed, so [Set] ends.
TEST_F(TriPointCalipers, ANewBorderStartsWithNothingSensed) {
  std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &view, Request(76, {64})));
  auto* lv = dynamic_cast<HRulerEndocardiumTrace_tripoints*>(ruler.get());
  TraceToBorder(*ruler);
  HPoint east(0, 0);
  const HPoint c = lv->Trace()->GetCentre();
  lv->Trace()->Image().FindPointByAngle(HPoint(c.x + 100, c.y), east);
  ruler->MoveTo(east.x, east.y);
  ASSERT_EQ(ruler->GetHelpText(), "[Set] Edit boundary");
  lv->Trace()->OnBack(east.x, east.y);
  EXPECT_EQ(ruler->GetHelpText(), "[Set] The tip of the heart");
  ruler->SetPoint(100, 22);
  ASSERT_EQ(ruler->GetHelpText(), "[Set] End measurement.");
  ruler->SetPoint(100, 22);
  EXPECT_TRUE(ruler->IsFinished());
}

// A yes over a contour cut short or with nothing marked found: no border,
// and said so; a contour left too short fails the next [Set] the same way,
// however good the picture, rather than being written past.
TEST_F(TriPointCalipers, AShortOrUnmarkedBorderMeasuresNothingAndSaysSo) {
  for (const SpoiledBorder& r : kSpoiledBorders) {
    SCOPED_TRACE(r.name);
    image->spoil = r;
    std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &view, Request(75, {64})));
    auto* lv = dynamic_cast<HRulerEndocardiumTrace_tripoints*>(ruler.get());
    ASSERT_NE(lv, nullptr);
    TraceToBorder(*ruler);
    EXPECT_EQ(ruler->GetHelpText(), HEndocardiumTraceDrawer::kNoBorder);
    EXPECT_TRUE(lv->GetContourPoints().empty());
    EXPECT_FALSE(ruler->IsFinished());
    std::vector<HRulerValue> set;
    ruler->FillResults(set);
    EXPECT_TRUE(set.empty());
    image->spoil = kWholeBorder;
    ruler->SetPoint(100, 22);
    EXPECT_EQ(ruler->GetHelpText(), r.keep >= 0 ? HEndocardiumTraceDrawer::kNoBorder : "[Set] End measurement.");
  }
}

// Before any border the outline is empty: sliding the apex along it, on
// the found trace or on the hand trace's discs, moves nothing.
TEST_F(TriPointCalipers, SlidingTheApexAlongNoOutlineDoesNothing) {
  std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &view, Request(75, {64})));
  auto* lv = dynamic_cast<HRulerEndocardiumTrace_tripoints*>(ruler.get());
  ASSERT_NE(lv, nullptr);
  const HPoint apex = lv->Trace()->Apex();
  lv->Trace()->SlideApex(80, 40);
  EXPECT_EQ(lv->Trace()->Apex(), apex);
  EXPECT_EQ(lv->Trace()->ApexPixelIndex(), 0);
  std::unique_ptr<HRuler> traced(CreateCaliperRuler(screen, &view, Request(39, {64})));
  auto* hand = dynamic_cast<HRulerLV*>(traced.get());
  ASSERT_NE(hand, nullptr);
  const HLine axis = hand->Segment()->GetAxis();
  hand->Segment()->SlideApexAlongContour(HPoint(80, 40));
  EXPECT_EQ(hand->Segment()->GetAxis(), axis);
  EXPECT_EQ(hand->Segment()->GetApexIndex(), 0);
}

// A trace ruler whose border and long axis are given: the discs alone.
class GivenTrace : public HEndocardiumTraceRuler {
 public:
  GivenTrace(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
      : HEndocardiumTraceRuler(parent, view, request) {}
  ~GivenTrace() override { delete m_segment; }
  void GetLongAxis(HLine& line) const override { line = axis; }
  std::vector<HPoint> GetContourPoints() const override { return border; }
  HLine axis;
  std::vector<HPoint> border;
};

// A circle of radius 50 about (200, 200), a point every half degree.
std::vector<HPoint> Circle() {
  std::vector<HPoint> points;
  for (int32_t k = 0; k <= 720; ++k) {
    const double t = k * 3.14159265358979323846 / 360.0;
    points.emplace_back(static_cast<int32_t>(std::lround(200 + 50 * std::cos(t))),
                        static_cast<int32_t>(std::lround(200 + 50 * std::sin(t))));
  }
  return points;
}

// Twenty levels down the axis from its end point, 5 pixels apart: the first
// through the end point (no width), the eleventh through the centre (the
// diameter); reversed, the levels run from the other side; a border of one
// point gives twenty lines of no length at the axis's end.
TEST_F(CardiacCalipers, TheSegmentDrawerCutsTheBorderAcrossTheAxisFromItsEnd) {
  GivenTrace ruler(screen, &view, Request(75, {64}));
  HEndocardiumSegmentDrawer& discs = *ruler.Segment();
  const struct {
    HPoint start, end;
    int32_t firstRow;
  } axes[] = {{HPoint(200, 250), HPoint(200, 150), 150}, {HPoint(200, 150), HPoint(200, 250), 250}};
  ruler.border = Circle();
  for (const auto& a : axes) {
    ruler.axis = HLine(a.start, a.end);
    discs.SetContourPoints(ruler.border);
    discs.RotateToAxis();
    discs.ComputeDiscs();
    ASSERT_EQ(discs.GetDiscLines().size(), 20u);
    ASSERT_EQ(discs.GetDiscDiameters().size(), 20u);
    EXPECT_LE(discs.GetDiscDiameters()[0], 15.0f) << "the first level only grazes the circle's flat top row";
    EXPECT_NEAR(discs.GetDiscLines()[0].Start().y, a.firstRow, 1);
    EXPECT_NEAR(discs.GetDiscDiameters()[10], 100.0f, 1.0f) << "through the centre";
    EXPECT_NEAR(discs.GetDiscLines()[10].Start().y, 200, 1);
    // A chord 5 k pixels from the end: 2 sqrt(50² - (50 - 5k)²).
    for (int32_t k = 1; k < 20; ++k)
      EXPECT_NEAR(discs.GetDiscDiameters()[static_cast<size_t>(k)], 2 * std::sqrt(2500.0 - (50.0 - 5 * k) * (50.0 - 5 * k)), 3.0)
          << k;
  }
  // An ellipse 60 across and 100 along its axis: the discs' volume is the
  // ellipsoid's, pi / 6 L D², within 2 %.
  ruler.border = Ellipse(200, 200, 30.0f, 50.0f);
  ruler.axis = HLine(HPoint(200, 250), HPoint(200, 150));
  discs.SetContourPoints(ruler.border);
  discs.RotateToAxis();
  discs.ComputeDiscs();
  std::vector<HRulerValue> values;
  HEndocardiumTraceRuler::EndocardiumDiscValues(discs.GetDiscDiameters(), 100.0f, 0.1f, true, values);
  const float ellipsoid = kPi / 6.0f * 10.0f * 6.0f * 6.0f / 1000.0f;
  EXPECT_NEAR(Value(values, 64), ellipsoid, 0.02f * ellipsoid) << "ml";

  ruler.border = {HPoint(10, 10)};
  discs.SetContourPoints(ruler.border);
  discs.RotateToAxis();
  discs.ComputeDiscs();
  for (size_t k = 0; k < 20; ++k) {
    EXPECT_EQ(discs.GetDiscDiameters()[k], 0.0f);
    EXPECT_EQ(discs.GetDiscLines()[k], HLine(HPoint(200, 150), HPoint(200, 150)));
  }

  // A new run lets go of the last: a new border shows no discs until they
  // are cut; a record restored over cut discs stands alone, reports nothing,
  // and a shorter one leaves no chord of the run before drawn (an outline
  // on the screen, so that the chords have pixels).
  ruler.border = Ellipse(100, 75, 30.0f, 50.0f);
  ruler.axis = HLine(HPoint(100, 125), HPoint(100, 25));
  discs.SetContourPoints(ruler.border);
  EXPECT_TRUE(discs.GetDiscDiameters().empty());
  EXPECT_TRUE(discs.GetDiscLines().empty());
  discs.RotateToAxis();
  discs.ComputeDiscs();
  discs.DrawDiscs();
  const std::unique_ptr<HShapePersistObject> kept = discs.CreatePersistShape();
  discs.RestoreShape(*kept);
  EXPECT_EQ(discs.GetDiscLines().size(), 20u);
  EXPECT_TRUE(discs.GetDiscDiameters().empty());
  ASSERT_FALSE(discs.ShapePoints(10).empty());
  auto& shorter = dynamic_cast<HPersistSegment&>(*kept);
  shorter.lines.resize(5);
  discs.RestoreShape(shorter);
  EXPECT_EQ(discs.GetDiscLines().size(), 5u);
  EXPECT_FALSE(discs.ShapePoints(4).empty());
  EXPECT_TRUE(discs.ShapePoints(10).empty());
}

// The method of discs' values: an axis of 200 pixels at 0.2 mm gives discs
// 2 mm high and 40 mm of axis; twenty discs 50 pixels across give 3.14 ml
// and 400 mm² of section; only the height and axis before the end.
TEST(EndocardiumDiscValues, VolumeAreaHeightAndAxisInThatOrder) {
  std::vector<HRulerValue> set;
  HEndocardiumTraceRuler::EndocardiumDiscValues(std::vector<float>(20, 50.0f), 200.0f, 0.2f, true, set);
  ASSERT_EQ(set.size(), 4u);
  const struct {
    int32_t meaning, unit;
    float value;
  } rows[] = {{64, 18000, 3.1415926f}, {66, 3002, 2.0f}, {67, 3002, 40.0f}, {74, 2003, 400.0f}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(set[i].meaning, rows[i].meaning);
    EXPECT_EQ(set[i].unit, rows[i].unit);
    EXPECT_NEAR(set[i].value, rows[i].value, 1e-4f * rows[i].value) << rows[i].meaning;
  }
  set.clear();
  HEndocardiumTraceRuler::EndocardiumDiscValues(std::vector<float>(20, 50.0f), 200.0f, 0.2f, false, set);
  ASSERT_EQ(set.size(), 2u);
  EXPECT_EQ(set[0].meaning, 66);
  set.clear();
  HEndocardiumTraceRuler::EndocardiumDiscValues({}, 200.0f, 0.2f, true, set);
  EXPECT_TRUE(set.empty()) << "nothing before the discs are cut";
}

// The contour's geometry about its centre (100, 100), on a hand-made
// contour: which entries count as found, the rays and the offsets.
TEST(EndocardiumContour, RaysOffsetsAndFoundEntriesAboutTheCentre) {
  HEndocardiumTraceImgInterface image(1);
  ASSERT_EQ(image.Contour().points.size(), 180u);
  EXPECT_EQ(image.GetCentre(), HPoint(1, 1)) << "the phase seeds the centre";
  HBorderContour& c = image.Contour();
  HPoint out(7, 7);
  image.FindPointByAngle(HPoint(5, 5), out);
  EXPECT_EQ(out, HPoint(7, 7)) << "nothing found before a detection";
  EXPECT_FALSE(image.IsNearContour(0, 0));
  c.centreX = c.centreY = 100;
  c.points[0] = {150, 100, 1};
  c.points[1] = {100, 150, 2};   // counts as near, not for the angle
  c.points[2] = {150, 104, 1};   // 4.6 degrees below the first
  c.points[3] = {60, 100, 1};
  c.points[4] = {150, 100, 1};   // the same place again
  const struct {
    HPoint from, ray, projected;
  } rays[] = {{HPoint(130, 100), HPoint(10, 100), HPoint(70, 100)},   // left: 180 degrees
              {HPoint(130, 100), HPoint(100, 100), HPoint(130, 100)}, // no ray: to the right
              {HPoint(100, 80), HPoint(100, 160), HPoint(100, 120)},  // straight down
              {HPoint(100, 120), HPoint(100, 40), HPoint(100, 80)}};  // up, the side from the ray
  for (const auto& r : rays) EXPECT_EQ(image.ProjectOntoRay(r.from, r.ray), r.projected) << r.ray.x << "," << r.ray.y;
  const struct {
    HPoint at, offset;
  } offsets[] = {{HPoint(100, 100), HPoint(90, 90)},
                 {HPoint(90, 120), HPoint(80, 130)},
                 {HPoint(120, 90), HPoint(130, 80)},
                 {HPoint(120, 120), HPoint(130, 130)}};
  for (const auto& o : offsets) EXPECT_EQ(image.OffsetFromCentre(o.at.x, o.at.y), o.offset);
  out = HPoint(0, 0);
  image.FindPointByAngle(HPoint(200, 107), out);
  EXPECT_EQ(out, HPoint(150, 104)) << "the smallest turn wins";
  out = HPoint(0, 0);
  image.FindPointByAngle(HPoint(100, 300), out);
  EXPECT_EQ(out, HPoint(0, 0)) << "a flag of 2 is no found point for the angle";
  EXPECT_TRUE(image.IsNearContour(103, 153)) << "but is one for nearness";
  EXPECT_FALSE(image.IsNearContour(105, 153));
  image.ReplaceContourPoint(HPoint(150, 100), HPoint(160, 100));
  EXPECT_EQ(image.GetContourPoint(0), HPoint(160, 100));
  EXPECT_EQ(image.GetContourPoint(4), HPoint(150, 100)) << "only the first match";
  image.ReplaceContourPoint(HPoint(100, 150), HPoint(0, 0));
  EXPECT_EQ(image.GetContourPoint(1), HPoint(100, 150)) << "only found points are replaced";
  EXPECT_EQ(image.GetContourPoint(180), HPoint(0, 0));
  EXPECT_EQ(image.GetContourPoint(-1), HPoint(0, 0));
  EXPECT_EQ(image.NearestPointIndex(HPoint(62, 101)), 3);
  EXPECT_EQ(image.NearestPointIndex(HPoint(0, 0)), 5) << "unfound entries at (0, 0) count too";
  for (HBorderPoint& p : c.points) p = {2000, 2000, 1};
  EXPECT_EQ(image.NearestPointIndex(HPoint(0, 0)), 0) << "none within 1000 pixels";
}

// The cursor's way: only the new point on a first move; about a point every
// three degrees swept between the last and the new direction.
TEST(EndocardiumContour, TheCursorsWayCoversTheDirectionsSwept) {
  const HPoint centre(100, 100);
  EXPECT_EQ(FillCursorPath(HPoint(150, 100), HPoint(0, 0), centre), std::vector<HPoint>{HPoint(150, 100)});
  EXPECT_EQ(FillCursorPath(HPoint(150, 100), HPoint(0, 120), centre), std::vector<HPoint>{HPoint(150, 100)});
  const std::vector<HPoint> quarter = FillCursorPath(HPoint(150, 100), HPoint(100, 150), centre);
  ASSERT_EQ(quarter.size(), 31u) << "90 degrees x 0.34 = 30, then the new point";
  EXPECT_EQ(quarter[0], HPoint((30 * 150 + 100) / 31, (30 * 100 + 150) / 31));
  EXPECT_EQ(quarter[29], HPoint((150 + 30 * 100) / 31, (100 + 30 * 150) / 31));
  EXPECT_EQ(quarter.back(), HPoint(150, 100));
}

// The other traces' contour by kind, the band a vessel is found in, the
// seeds and the move; the imaging side's block carries the count and shape.
TEST(EndocardiumCommunicator, KindsBandSeedsAndMoves) {
  class Counting : public HMeasImgInterface {
   public:
    int begun = 0, ended = 0;
    void BeginBorderDetection() override { ++begun; }
    void EndBorderDetection() override { ++ended; }
  };
  auto* imaging = new Counting;
  GetMeasImgInterfaceHolder().Set(imaging);
  HBorderDetectParams& params = *imaging->GetBorderDetectParams();
  const struct {
    int32_t kind, count;
    float shape;
  } kinds[] = {{0, 180, 2.0f}, {1, 180, 5.0f}, {2, 280, -1.0f}, {3, 180, 1.0f}, {9, 0, 0.0f}};
  params.values[1] = 20.0f;
  for (const auto& k : kinds) {
    HEndocardiumTraceImgCommunicator contour(1, k.kind);
    EXPECT_EQ(contour.PointCount(), k.count) << k.kind;
    EXPECT_EQ(contour.Contour().points.size(), static_cast<size_t>(k.count));
    EXPECT_EQ(params.values[0], static_cast<float>(k.count));
    EXPECT_EQ(params.values[6], k.shape);
    if (k.kind != 2) continue;
    const HBorderContour& band = contour.Contour();
    EXPECT_EQ(band.centreX, 500);
    EXPECT_EQ(HPoint(band.points[0].x, band.points[0].y), HPoint(430, 490)) << "upper line, left end";
    EXPECT_EQ(HPoint(band.points[139].x, band.points[139].y), HPoint(569, 490));
    EXPECT_EQ(HPoint(band.points[140].x, band.points[140].y), HPoint(569, 510)) << "lower line, right end";
    EXPECT_EQ(HPoint(band.points[279].x, band.points[279].y), HPoint(430, 510));
  }
  EXPECT_EQ(imaging->ended, 5) << "each contour's working image let go";

  HEndocardiumTraceImgCommunicator seeds(0, 0);
  EXPECT_EQ(seeds.Contour().centreX, 0);
  seeds.SetSeedPoint(10, 20, 0);
  seeds.SetSeedPoint(30, 40, 3);
  EXPECT_EQ(imaging->begun, 0);
  seeds.SetSeedPoint(50, 60, 2);
  EXPECT_EQ(imaging->begun, 1) << "the third seed prepares the working image";
  for (size_t k = 2; k < 180; ++k) ASSERT_EQ(HPoint(seeds.Contour().points[k].x, seeds.Contour().points[k].y), HPoint(50, 60));
  HPoint seed(1, 1);
  seeds.GetSeedPoint(0, seed);
  EXPECT_EQ(seed, HPoint(10, 20));
  seeds.GetSeedPoint(3, seed);
  EXPECT_EQ(seed, HPoint(10, 20)) << "another index leaves it";
  seeds.MoveContourTo(0, 0);
  EXPECT_EQ(seeds.Contour().points[0].x, 10) << "to the centre it has: nothing moves";
  seeds.MoveContourTo(5, -5);
  EXPECT_EQ(HPoint(seeds.Contour().points[0].x, seeds.Contour().points[0].y), HPoint(15, 15));
  EXPECT_EQ(HPoint(seeds.Contour().points[179].x, seeds.Contour().points[179].y), HPoint(55, 55));
  float angle = 0;
  int32_t distance = 0;
  seeds.GetDetectionLimits(angle, distance);
  EXPECT_EQ(angle, 90.0f);
  EXPECT_EQ(distance, 500);
  params.values[7] = 45.0f;
  params.values[8] = 120.7f;
  seeds.GetDetectionLimits(angle, distance);
  EXPECT_EQ(angle, 45.0f);
  EXPECT_EQ(distance, 120);
  seeds.ResetContour(1);
  EXPECT_EQ(imaging->ended, 6);
  EXPECT_EQ(seeds.Contour().points[0].x, 0) << "a fresh contour";
  GetMeasImgInterfaceHolder().DeleteHeld();
}

// The discs as an image file keeps them, read back by a ruler of the same
// method: the outline, the axis, the base line and every chord are drawn
// again, and a restored ruler reports no volume of its own.
TEST_F(CardiacCalipers, TheDiscsAreKeptAndDrawnAgain) {
  std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &view, Request(39, {64})));
  auto* lv = dynamic_cast<HRulerLV*>(ruler.get());
  const std::vector<HPoint> outline = Ellipse(100, 75, 60.0f, 40.0f);
  ruler->MoveTo(outline[0].x, outline[0].y);
  ruler->SetPoint(outline[0].x, outline[0].y);
  for (size_t i = 1; i < outline.size() && lv->Segment() != ruler->GetDrawer(); ++i)
    ruler->MoveTo(outline[i].x, outline[i].y);
  ruler->SetPoint(0, 0);
  ASSERT_TRUE(ruler->IsFinished());

  HDataSet root(TAG_KIND_INT);
  ASSERT_TRUE(WriteRulers({ruler.get()}, &root));
  std::vector<std::unique_ptr<HRuler>> back = RestoreRulers(screen, &view, &root);
  ASSERT_EQ(back.size(), 1u);
  auto* again = dynamic_cast<HRulerLV*>(back[0].get());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Segment()->GetAxis(), lv->Segment()->GetAxis());
  EXPECT_EQ(again->Segment()->GetChords().size(), 20u);
  for (size_t i = 0; i < 20; ++i) {
    EXPECT_EQ(again->Segment()->GetChords()[i], lv->Segment()->GetChords()[i]) << i;
    EXPECT_EQ(again->Segment()->ShapePoints(static_cast<int32_t>(i)), lv->Segment()->ShapePoints(static_cast<int32_t>(i)));
  }
  EXPECT_TRUE(again->Segment()->GetDiscDiameters().empty());
  EXPECT_EQ(again->Drawer(0)->ShapePoints(0), lv->Drawer(0)->ShapePoints(0)) << "the outline";
}

// Damaged disc records: a count beyond what a drawer cuts, a negative one
// or a chord of the wrong length leave the record as it was.
TEST(PersistSegment, DamagedCountsAndChordsAreRefused) {
  HPersistSegment good;
  good.axis = HPersistLine(HPoint(1, 2), HPoint(3, 4));
  good.lines.emplace_back(HPoint(5, 6), HPoint(7, 8));
  for (int32_t count : {-1, 65, 2147483647}) {
    HDataSet root(TAG_KIND_INT);
    ASSERT_TRUE(good.WriteTo(&root, 10));
    HGroupElement* group = FindIntTagGroup(&root, 10);
    ASSERT_NE(group, nullptr);
    ASSERT_TRUE(group->RemoveChild(HIntIDTag(2)));
    const auto c = static_cast<uint32_t>(count);
    const uint8_t bytes[4] = {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16),
                              static_cast<uint8_t>(c >> 24)};
    ASSERT_TRUE(AddIntTagValue(bytes, 4, 2, group));
    HPersistSegment read;
    read.lines.emplace_back(HPoint(9, 9), HPoint(9, 9));
    EXPECT_FALSE(read.ReadFrom(&root, 10)) << count;
    ASSERT_EQ(read.lines.size(), 1u) << count;
    EXPECT_EQ(read.lines[0].points[0], HPoint(9, 9)) << count;
  }
  // A missing chord group reads as the zero line.
  HDataSet root(TAG_KIND_INT);
  good.lines.emplace_back(HPoint(1, 1), HPoint(2, 2));
  ASSERT_TRUE(good.WriteTo(&root, 10));
  HGroupElement* group = FindIntTagGroup(&root, 10);
  ASSERT_TRUE(group->RemoveChild(HIntIDTag(4)));
  HPersistSegment read;
  ASSERT_TRUE(read.ReadFrom(&root, 10));
  ASSERT_EQ(read.lines.size(), 2u);
  EXPECT_EQ(read.lines[0].points[1], HPoint(7, 8));
  EXPECT_EQ(read.lines[1].points[0], HPoint(0, 0));
  EXPECT_EQ(read.axis.points[1], HPoint(3, 4));
}

// The half circle faces the boundary point; its side picks the colour
// scale's limit.
TEST(PISAArc, TheHalfCircleFacesTheBoundaryPoint) {
  struct Case {
    HPoint orifice, boundary;
    float start, end;  // degrees
    int32_t selection;
  };
  const Case cases[] = {
      {{300, 200}, {300, 150}, 0.0f, 180.0f, 0},    // straight up
      {{300, 200}, {300, 250}, 180.0f, 360.0f, 1},  // straight down
      {{300, 200}, {340, 200}, 270.0f, 90.0f, 0},   // level
      {{300, 200}, {260, 160}, 45.0f, 225.0f, 0},   // up to the left
  };
  HPISARulerDrawer drawer(nullptr, nullptr);
  EXPECT_EQ(drawer.GetVelocitySelection(), HPISARulerDrawer::kNoSide);
  for (const Case& c : cases) {
    const HLine line(c.orifice, c.boundary);
    drawer.SetArcFromLine(line);
    EXPECT_EQ(drawer.GetVelocitySelection(), c.selection) << c.boundary.x << "," << c.boundary.y;
    EXPECT_NEAR(drawer.ArcStart(), c.start / 180.0f * 3.1415925f, 1e-3f) << c.boundary.x << "," << c.boundary.y;
    EXPECT_NEAR(drawer.ArcEnd(), c.end / 180.0f * 3.1415925f, 1e-3f) << c.boundary.x << "," << c.boundary.y;
    EXPECT_EQ(drawer.ArcRadius(), static_cast<int32_t>(line.Length()));
  }
  EXPECT_FLOAT_EQ(HPISARulerDrawer::AliasingVelocity(1, 40.0f, -38.5f), 40.0f);
  EXPECT_FLOAT_EQ(HPISARulerDrawer::AliasingVelocity(0, 40.0f, -38.5f), 38.5f);
  EXPECT_FLOAT_EQ(HPISARulerDrawer::AliasingVelocity(2, 40.0f, -38.5f), 39.25f);
}

class ColourView : public CaliperScreenView {
 public:
  bool frozen = true;
  bool IsImageFrozen() override { return frozen; }
  bool GetColorScaleLimits(float& va, float& vb) override {
    va = 40.0f;
    vb = -38.5f;
    return true;
  }
};

// On the frozen colour image: the orifice, then the boundary below it; the
// radius by the pixel scale, the aliasing velocity of the lower limit, the
// line and the half circle drawn; on a running image [Set] starts nothing.
TEST_F(CardiacCalipers, PisaGivesTheRadiusAndTheAliasingVelocityOfItsSide) {
  ColourView colour;
  std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &colour, Request(81, {15, 32})));
  ASSERT_NE(ruler, nullptr);
  EXPECT_STREQ(ruler->GetClassName(), "HPISARuler");
  ruler->MoveTo(100, 60);
  ruler->SetPoint(100, 60);
  ruler->MoveTo(100, 90);
  ASSERT_FALSE(listener.byMeaning.empty());
  EXPECT_FLOAT_EQ(Value(listener.byMeaning.back(), 15), 3.0f) << "30 pixels at 0.1 mm";
  EXPECT_FLOAT_EQ(Value(listener.byMeaning.back(), 32), 40.0f) << "below the orifice: the upper limit's size";
  ruler->MoveTo(100, 40);
  EXPECT_FLOAT_EQ(Value(listener.byMeaning.back(), 15), 2.0f);
  EXPECT_FLOAT_EQ(Value(listener.byMeaning.back(), 32), 38.5f) << "above: the lower limit's size";
  ruler->SetPoint(100, 40);
  ASSERT_TRUE(ruler->IsFinished());
  EXPECT_EQ(listener.complete, 1);
  // The half circle of radius 20 opens upwards: its top at (100, 40).
  const std::vector<HPoint> drawn = ruler->GetDrawer()->ShapePoints(0);
  bool top = false, below = false;
  for (HPoint p : drawn) {
    top = top || (p.x == 80 && p.y == 60) || (p.x == 120 && p.y == 60);
    below = below || p.y > 61;
  }
  EXPECT_TRUE(top) << "the half circle reaches the orifice's row 20 pixels either side";
  EXPECT_FALSE(below) << "nothing of it below the orifice";

  // Kept and read back: the same line and half circle.
  HDataSet root(TAG_KIND_INT);
  ASSERT_TRUE(WriteRulers({ruler.get()}, &root));
  std::vector<std::unique_ptr<HRuler>> back = RestoreRulers(screen, &colour, &root);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0]->GetDrawer()->ShapePoints(0), drawn);

  // The same on a running image: the first [Set] is refused.
  ColourView live;
  live.frozen = false;
  std::unique_ptr<HRuler> refused(CreateCaliperRuler(screen, &live, Request(81, {15, 32})));
  refused->MoveTo(100, 60);
  refused->SetPoint(100, 60);
  EXPECT_FALSE(refused->IsStarted());
}

}  // namespace cardiac_calipers
