// The automatic IMT on the small headless screen (0.1 mm a pixel): the
// border search in a layered wall of known thickness, the trace record's
// searches and edits, the region's limits, the targets under the cursor,
// the adjustments and the borders drawn by hand, and the ruler's results.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <functional>
#include <vector>

#include "support/BoxRecorder.h"
#include "support/CaliperScreen.h"
#include "support/GoldenFrame.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/component/measure/calipers/HCursorShapeSet.h"
#include "zivudid/component/measure/calipers/HIMTROIRuler.h"
#include "zivudid/component/measure/calipers/HRulerFactory.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/simulator/HCursor.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/peripheral/file/HDataSet.h"

namespace imt_roi_calipers {

// A wall across the screen whose lumen border lies on row 70 (sloped: falls
// one row every five columns from row 70 at x 100): above it the dark lumen, then a bright
// intima two rows deep, a dark media to 7 rows below the lumen's border
// (0.7 mm), the bright adventitia 8 rows deep and the tissue. The near
// wall is the same upside down. Speckle from a fixed hash.
struct LayeredWall {
  bool near = false;
  bool sloped = false;
  int32_t thickness = 7;
  int32_t LumenRow(int32_t x) const { return sloped ? 70 + (x - 100) / 5 : 70; }
  int32_t AdventitiaRow(int32_t x) const { return near ? LumenRow(x) - thickness : LumenRow(x) + thickness; }
  int32_t operator()(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= 200 || y >= 150) return -1;
    const uint32_t h = (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(y) * 19349663u);
    const auto speckle = static_cast<int32_t>((h * 2654435761u) >> 28) - 8;  // -8 .. 7
    // Rows into the wall from the lumen's border.
    const int32_t k = near ? LumenRow(x) - y : y - LumenRow(x);
    const int32_t level = k < 0 ? 20 : k < 2 ? 120 : k < thickness ? 30 : k < thickness + 8 ? 230 : 110;
    return level + speckle;
  }
};

class WallImage : public HMeasImgInterface {
 public:
  LayeredWall wall;
  int32_t begun = 0, ended = 0;
  void BeginBorderDetection() override { ++begun; }
  void EndBorderDetection() override { ++ended; }
  bool DetectIMTBorders(HIMTBorderRecord& record) override { return ::DetectIMTBorders(wall, record); }
};

// A layout value set while it lives, then as it was (the shipped colour
// when there was none).
struct LayoutValue {
  LayoutValue(const char* key, int32_t value)
      : key(key), had(HLayoutInfoFile::Instance().HasValue(key)), kept(had ? HLayoutInfoFile::Instance().GetValue(key) : 0) {
    HLayoutInfoFile::Instance().SetValue(key, value);
  }
  ~LayoutValue() { HLayoutInfoFile::Instance().SetValue(key, had ? kept : 0x00ff00); }
  const char* key;
  bool had;
  int32_t kept;
};

class IMTCalipers : public CaliperScreen {
 protected:
  IMTCalipers() {
    image = new WallImage;
    GetMeasImgInterfaceHolder().Set(image);
  }
  ~IMTCalipers() override { GetMeasImgInterfaceHolder().DeleteHeld(); }
  std::unique_ptr<HIMTRuler> Ruler(float roiWidthMm = 0.0f) {
    HRulerRequest r;
    r.methodCode = 82;
    r.wall = wall;
    return std::make_unique<HIMTRuler>(screen, &view, r, roiWidthMm);
  }
  // The region's centre to (x, y), then [Set]: the search.
  static void PlaceAndSet(HIMTRuler& ruler, int32_t x, int32_t y) {
    ruler.MoveTo(x, y);
    ruler.SetPoint(x, y);
  }
  static std::vector<HPoint> Valid(const HIMTTraceData& data, int32_t index) {
    std::vector<HPoint> out;
    for (int32_t i = 0; i < data.GetPointCount(index); ++i)
      if (data.GetPoints(index)[i].flag != 0) out.emplace_back(data.GetPoints(index)[i].x, data.GetPoints(index)[i].y);
    return out;
  }
  uint32_t Pixel(HPoint p) const { return frame->GetPixel(p.x, p.y) & 0xFFFFFF; }
  // The colour the region's own lines are drawn in.
  static uint32_t RegionColour(const HROIRulerDrawer& d) {
    return d.ShapePattern(HROIRulerDrawer::kRoiPattern)->GetColor() & 0xFFFFFF;
  }
  static uint32_t ManualColour() { return HRuler::LayoutColour("IMT_RULER_MANUAL_ACTIVE_COLOR", 0xffff00) & 0xFFFFFF; }
  WallImage* image;
  int32_t wall = 2;
};

// A region the caliper factory makes is as wide as its request asks (in
// mm, the image's pixels apart), 10 mm when it asks for none.
TEST_F(IMTCalipers, TheFactorysRegionIsAsWideAsTheRequestAsks) {
  for (const auto& [asked, columns] : {std::pair{15.0f, 150u}, {0.0f, 100u}}) {
    HRulerRequest r;
    r.methodCode = 82;
    r.wall = wall;
    r.rulerParam = asked;
    std::unique_ptr<HRuler> made(CreateCaliperRuler(screen, &view, r));
    auto* ruler = dynamic_cast<HIMTRuler*>(made.get());
    ASSERT_NE(ruler, nullptr);
    PlaceAndSet(*ruler, 100, 75);
    const HIMTTraceData& data = ruler->Drawer()->TraceData();
    ASSERT_TRUE(data.HasRecord()) << asked;
    EXPECT_EQ(Valid(data, 1).size(), columns) << asked;
  }
}

// The search finds both borders of the far wall in every column, on the
// rows the wall was made with: the thickness is 7 rows throughout.
TEST_F(IMTCalipers, TheSearchFindsTheLayersOfTheFarAndTheNearWall) {
  image->wall.sloped = true;
  for (bool near : {false, true}) {
    image->wall.near = near;
    wall = near ? 1 : 2;
    std::unique_ptr<HIMTRuler> ruler = Ruler(5.0f);
    // The region's middle row a few rows off the wall's middle.
    PlaceAndSet(*ruler, 100, near ? 66 : 75);
    const HIMTTraceData& data = ruler->Drawer()->TraceData();
    ASSERT_TRUE(data.HasRecord());
    const std::vector<HPoint> upper = Valid(data, 1), lower = Valid(data, 2);
    ASSERT_EQ(upper.size(), 50u) << (near ? "near" : "far") << ": every column of a 5 mm region";
    ASSERT_EQ(lower.size(), 50u);
    // Where the wall steps down a row the three columns the search looks
    // through stand on both rows: one row either way.
    int32_t exact = 0;
    for (size_t i = 0; i < upper.size(); ++i) {
      const int32_t lumen = image->wall.LumenRow(upper[i].x), adventitia = image->wall.AdventitiaRow(upper[i].x);
      EXPECT_NEAR(upper[i].y, near ? adventitia : lumen, 1) << "column " << upper[i].x;
      EXPECT_NEAR(lower[i].y, near ? lumen : adventitia, 1) << "column " << upper[i].x;
      exact += upper[i].y == (near ? adventitia : lumen) && lower[i].y == (near ? lumen : adventitia);
    }
    EXPECT_GE(exact, 35) << "most columns on the very rows";
    EXPECT_NEAR(data.GetMean(), 7.0f, 0.25f);
    EXPECT_LE(data.GetMax(), 8.0f);
    EXPECT_GE(data.GetMin(), 6.0f);
    EXPECT_LT(data.GetStd(), 0.5f);
    EXPECT_FLOAT_EQ(data.GetMeasureLength(), 50.0f);
    EXPECT_FLOAT_EQ(data.GetQualityIndex(), 1.0f);
  }
}

// A region whose lower part lies beyond the wall's end: those columns
// measure nothing and the quality falls with them; a region on flat grey
// finds no wall at all and reports no value.
TEST_F(IMTCalipers, ColumnsWithoutAWallMeasureNothing) {
  HIMTRoi roi{40, 50, 89, 89};
  HIMTTraceData data(0);
  data.Allocate(roi);
  const LayeredWall wall;
  // The wall only in the region's left half.
  const auto halfWall = [&](int32_t x, int32_t y) { return x < 65 ? wall(x, y) : (y >= 0 ? 90 : -1); };
  struct HalfImage : HMeasImgInterface {
    std::function<int32_t(int32_t, int32_t)> grey;
    bool DetectIMTBorders(HIMTBorderRecord& r) override { return ::DetectIMTBorders(grey, r); }
  };
  auto* half = new HalfImage;
  half->grey = halfWall;
  GetMeasImgInterfaceHolder().Set(half);
  data.Detect(roi, 0.1f, true);
  EXPECT_NEAR(data.GetMeasureLength(), 25.0f, 1.0f) << "the columns up to the wall's end";
  EXPECT_NEAR(data.GetQualityIndex(), 0.5f, 0.02f);
  EXPECT_FLOAT_EQ(data.GetMean(), 7.0f);
  half->grey = [](int32_t x, int32_t y) { return x >= 0 && y >= 0 ? 90 : -1; };
  data.Allocate(roi);
  data.Detect(roi, 0.1f, true);
  EXPECT_EQ(data.GetMax(), kIMTNoValue);
  EXPECT_EQ(data.GetMean(), kIMTNoValue);
  // A seed off the picture: nothing is searched, no point is valid.
  half->grey = wall;
  HIMTTraceData off(0);
  off.Detect(HIMTRoi{-5, 50, 44, 89}, 0.1f, true);
  for (int32_t i = 0; i < off.GetPointCount(1); ++i) EXPECT_EQ(off.GetPoints(1)[i].flag, 0);
  EXPECT_EQ(off.GetMean(), kIMTNoValue);
}

// Seeds that skip columns are not one point a column: the search refuses
// them and leaves the traces as they were (a stored region may hold any
// points, and a far-flung one would have the search read the whole row).
TEST(IMTBorderSearch, SeedsThatSkipColumnsAreRefused) {
  const LayeredWall wall;
  std::vector<HIMTTracePoint> top(4), bottom(4);
  const int16_t xs[4] = {40, 41, 42, 30000};
  for (size_t i = 0; i < 4; ++i) {
    top[i] = {xs[i], 50, 7, 0};
    bottom[i] = {xs[i], 89, 7, 0};
  }
  HIMTBorderRecord record;
  record.width = 4;
  record.height = 40;
  record.trace1 = top.data();
  record.trace2 = bottom.data();
  record.count1 = record.count2 = 4;
  // A picture wide enough to hold every seed.
  EXPECT_FALSE(DetectIMTBorders([&](int32_t x, int32_t y) { return x < 0 || y < 0 ? -1 : x < 200 ? wall(x, y) : 90; },
                                record));
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(top[i].flag, 7) << i;
}

// The seeds: one point a column on the region's top and bottom rows.
TEST(IMTTraceData, TheSeedsAreOnePointAColumnOnTheTopAndBottomRows) {
  HIMTTraceData data(1);
  EXPECT_EQ(data.GetMax(), 0.0f) << "no record yet";
  data.ResetResults();
  data.Allocate(HIMTRoi{20, 30, 119, 69});
  ASSERT_EQ(data.GetPointCount(1), 100);
  ASSERT_EQ(data.GetPointCount(2), 100);
  EXPECT_EQ(data.GetPointCount(3), 0);
  EXPECT_EQ(data.GetPoints(0), nullptr);
  for (int32_t i = 0; i < 100; ++i) {
    EXPECT_EQ(data.GetPoints(1)[i].x, 20 + i);
    EXPECT_EQ(data.GetPoints(1)[i].y, 30);
    EXPECT_EQ(data.GetPoints(2)[i].y, 69);
  }
  EXPECT_EQ(data.Record()->width, 100);
  EXPECT_EQ(data.Record()->height, 40);
  EXPECT_EQ(data.Record()->wall, 1);
  EXPECT_EQ(data.GetMax(), kIMTNoValue);
}

// The hit test: 4 pixels left and 2 below a point is on it, 5 left or 3
// below is not; of two points as far in x the nearer in y; points of flag 0
// are passed over.
TEST(IMTTraceData, TheHitTestTakesTheNearestValidPoint) {
  HIMTTraceData data(0);
  data.Allocate(HIMTRoi{0, 0, 9, 9});
  data.AllocPoints(1, 3);
  HIMTTracePoint* p = const_cast<HIMTTracePoint*>(data.GetPoints(1));
  p[0] = {50, 40, 1, 0};
  p[1] = {60, 44, 1, 0};
  p[2] = {60, 41, 1, 0};
  HPoint n(0, 0);
  EXPECT_TRUE(data.HitTest(1, HPoint(46, 42), n));
  EXPECT_EQ(n, HPoint(50, 40));
  EXPECT_FALSE(data.HitTest(1, HPoint(45, 40), n));
  EXPECT_FALSE(data.HitTest(1, HPoint(50, 43), n));
  EXPECT_TRUE(data.HitTest(1, HPoint(62, 42), n));
  EXPECT_EQ(n, HPoint(60, 41)) << "the same dx: the nearer in y";
  p[2].flag = 0;
  EXPECT_TRUE(data.HitTest(1, HPoint(62, 42), n)) << "passed over: (60, 44), 2 rows off";
  EXPECT_EQ(n, HPoint(60, 44));
  EXPECT_FALSE(data.HitTest(1, HPoint(62, 41), n)) << "3 rows off";
  HPoint nearest(0, 0);
  data.FindNearestByX(1, HPoint(58, 0), nearest);
  EXPECT_EQ(nearest, HPoint(60, 44));
  data.SetPointCount(1, 0);
  EXPECT_FALSE(data.HitTest(1, HPoint(50, 40), n)) << "an empty trace";
}

// A drag moves the point found and flags it; a point not in the trace
// changes nothing, the results included.
TEST(IMTTraceData, ReplacingAPointRecomputesOnlyWhenItIsThere) {
  HIMTTraceData data(0);
  data.Allocate(HIMTRoi{10, 10, 19, 29});
  for (int32_t t = 1; t <= 2; ++t)
    for (int32_t i = 0; i < 10; ++i) const_cast<HIMTTracePoint*>(data.GetPoints(t))[i].flag = 1;
  data.Interpolate();
  EXPECT_FLOAT_EQ(data.GetMean(), 19.0f);
  EXPECT_FALSE(data.ReplacePoint(1, HPoint(12, 11), HPoint(12, 15)));
  EXPECT_FLOAT_EQ(data.GetMean(), 19.0f);
  ASSERT_TRUE(data.ReplacePoint(1, HPoint(12, 10), HPoint(12, 20)));
  EXPECT_EQ(data.GetPoints(1)[2].y, 20);
  EXPECT_EQ(data.GetPoints(1)[2].flag, 3);
  EXPECT_EQ(data.GetPoints(1)[0].flag, 1);
  EXPECT_FLOAT_EQ(data.GetMin(), 9.0f);
  EXPECT_FLOAT_EQ(data.GetMax(), 19.0f);
  EXPECT_FLOAT_EQ(data.GetMean(), 18.0f);
}

// An outline drawn right to left from x 200 to x 150 gives 51 points by
// rising x, the first the outline's last, straight between its points.
TEST(IMTTraceData, AnOutlineBecomesOnePointAColumnFromItsLeftEnd) {
  HIMTTraceData data(0);
  data.Allocate(HIMTRoi{150, 10, 200, 40});
  HErose outline(100, 10);
  outline.AddPoint(nullptr, 200, 20, false);
  outline.AddPoint(nullptr, 180, 30, false);
  outline.AddPoint(nullptr, 150, 15, false);
  data.SetFromOutline(outline, 2);
  ASSERT_EQ(data.GetPointCount(2), 51);
  const HIMTTracePoint* p = data.GetPoints(2);
  EXPECT_EQ(p[0].x, 150);
  EXPECT_EQ(p[0].y, 15);
  for (int32_t i = 0; i < 51; ++i) {
    EXPECT_EQ(p[i].x, 150 + i);
    EXPECT_EQ(p[i].flag, 2);
  }
  EXPECT_EQ(p[30].y, 30) << "at the middle point";
  EXPECT_EQ(p[15].y, static_cast<int32_t>((15.0f * 15 + 30.0f * 15) / 30)) << "half-way along the first segment";
  EXPECT_EQ(p[50].y, 20);
  HErose one(10, 1);
  one.AddPoint(nullptr, 160, 12, false);
  data.SetFromOutline(one, 2);
  EXPECT_EQ(data.GetPointCount(2), 51) << "one point: nothing happens";
}

// The region's limits at 0.1 mm a pixel: 1 to 10 mm high and 2 to 20 mm
// wide in whole millimetres, truncated; the marker in the corner of the
// wall's side; a move off the image is refused.
TEST_F(IMTCalipers, TheRegionKeepsItsLimitsAndItsMarkerSide) {
  std::unique_ptr<HIMTRuler> ruler = Ruler();
  HROIRulerDrawer& d = *ruler->Drawer();
  EXPECT_EQ(d.Roi().Width(), 100) << "10 mm";
  EXPECT_EQ(d.Roi().Height(), 40) << "4 mm";
  EXPECT_EQ(d.Roi().x1, 50);
  EXPECT_EQ(d.Roi().y1, 55) << "centred on the cursor";
  EXPECT_EQ(d.GetMarkerPoint(), HPoint(d.Roi().x1, d.Roi().y1)) << "far wall: top-left";
  EXPECT_TRUE(d.ResizeROIHeight(3, 61)) << "101 rows: 10.1 mm";
  EXPECT_EQ(d.Roi().Height(), 101);
  EXPECT_FALSE(d.ResizeROIHeight(3, 9)) << "110 rows: 11 mm";
  EXPECT_EQ(d.Roi().Height(), 101);
  EXPECT_FALSE(d.ResizeROIHeight(1, 200)) << "over the opposite edge";
  EXPECT_TRUE(d.ResizeROIWidth(2, -80));
  EXPECT_EQ(d.Roi().Width(), 20) << "2 mm";
  EXPECT_FALSE(d.ResizeROIWidth(4, 1)) << "19 columns: 1.9 mm";
  EXPECT_EQ(d.Roi().Width(), 20);
  EXPECT_FALSE(d.MoveROITo(190, 10)) << "beyond the image's right";
  EXPECT_TRUE(d.MoveROITo(0, 0));
  wall = 1;
  std::unique_ptr<HIMTRuler> nearRuler = Ruler();
  const HIMTRoi& r = nearRuler->Drawer()->Roi();
  EXPECT_EQ(nearRuler->Drawer()->GetMarkerPoint(), HPoint(r.x1, r.y2 - 9)) << "near wall: bottom-left";
}

// What lies under the cursor: the traces first, then the edges, the
// corners and the middle of the region; each change shows its prompt.
TEST_F(IMTCalipers, TheTargetsUnderTheCursorInTheirOrder) {
  std::unique_ptr<HIMTRuler> ruler = Ruler(5.0f);
  PlaceAndSet(*ruler, 100, 75);
  HROIRulerDrawer& d = *ruler->Drawer();
  const HIMTRoi r = d.Roi();
  EXPECT_EQ(ruler->GetHelpText(), "[Set] End measurement.");
  EXPECT_EQ(ruler->GetCursor(), HPoint(r.x2 + 8, r.y1 + (r.y2 - r.y1) / 2 - 8)) << "parked beside the far wall's side";
  const struct {
    HPoint at;
    int32_t kind;
  } cases[] = {
      {HPoint(r.x2 + 3, r.y1 + 6), 4},  {HPoint(r.x2 + 3, r.y1 + 2), 9},  {HPoint(r.x1 - 3, r.y1 + 30), 5},
      {HPoint(r.x1 + 20, r.y1), 6},     {HPoint(r.x1 + 20, r.y2 + 3), 7}, {HPoint(r.x1, r.y1), 8},
      {HPoint(r.x1 - 2, r.y2 + 2), 10}, {HPoint(r.x2, r.y2), 11},         {HPoint(r.x2 + 20, r.y1), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(HIMTSensorRegistry::KindAt(d, c.at.x, c.at.y), c.kind) << c.at.x << "," << c.at.y;
  // On a detected point: the trace; 3 rows off it inside the middle: the
  // interior.
  const HPoint onTrace(d.TraceData().GetPoints(1)[25].x, d.TraceData().GetPoints(1)[25].y);
  EXPECT_EQ(HIMTSensorRegistry::KindAt(d, onTrace.x, onTrace.y), 1);
  ruler->MoveTo(onTrace.x, onTrace.y);
  EXPECT_EQ(ruler->GetHelpText(), "[Set] Edit boundary");
  EXPECT_EQ(d.HighlightedTrace(), 1);
  EXPECT_EQ(d.GetCursorKind(), 4);
  // The whole trace in the hand-drawing colour, away from the cursor too.
  const HPoint farOnTrace(d.TraceData().GetPoints(1)[5].x, d.TraceData().GetPoints(1)[5].y);
  ASSERT_NE(ManualColour(), RegionColour(d));
  EXPECT_EQ(Pixel(farOnTrace), ManualColour());
  ruler->MoveTo(r.x1 + 25, image->wall.LumenRow(r.x1 + 25) + 4);
  EXPECT_EQ(ruler->GetHelpText(), "[Set] Move ROI.");
  EXPECT_EQ(d.HighlightedTrace(), 0) << "the trace's colour back";
  EXPECT_EQ(Pixel(farOnTrace), RegionColour(d));
  // The edges and corners show their double arrows as the ruler's cursor,
  // every pixel of the arrow drawn round the cursor.
  const struct {
    HPoint at;
    int32_t cursor;
    size_t points;
  } arrows[] = {{HPoint(r.x2 + 3, r.y1 + 6), 122, 28},
                {HPoint(r.x1 + 20, r.y2 + 3), 123, 28},
                {HPoint(r.x1, r.y1), 124, 30},
                {HPoint(r.x2 + 3, r.y1 + 2), 125, 30}};
  for (const auto& a : arrows) {
    ruler->MoveTo(a.at.x, a.at.y);
    EXPECT_EQ(ruler->GetHelpText(), "[Set] Edit ROI size.");
    ASSERT_EQ(d.GetCursorKind(), a.cursor);
    const HCursorShapeRecord* shape = d.GetCursorMarkShape();
    ASSERT_EQ(shape, IMTArrowCursorShape(a.cursor));
    ASSERT_EQ(shape->points.size(), a.points) << a.cursor;
    size_t lit = 0;
    for (const HCursorPoint& p : shape->points) {
      EXPECT_TRUE(p.dx >= 0 && p.dx < shape->boxWidth && p.dy >= 0 && p.dy < shape->boxHeight) << a.cursor;
      lit += Pixel(HPoint(a.at.x + shape->xOffset + p.dx, a.at.y + shape->yOffset + p.dy)) != 0;
    }
    EXPECT_EQ(lit, a.points) << a.cursor;
  }
  // The horizontal arrow's right tip, beyond the region, is dark once the
  // cursor has gone to empty ground; the drawer's own cursor there.
  const HPoint tip(r.x2 + 3 + 8, r.y1 + 6);
  ruler->MoveTo(r.x2 + 3, r.y1 + 6);
  ASSERT_NE(Pixel(tip), 0u);
  ruler->MoveTo(r.x2 + 20, r.y1 + 30);
  EXPECT_EQ(ruler->GetHelpText(), "[Set] End measurement.");
  EXPECT_EQ(d.GetCursorKind(), HROIRulerDrawer::kDefaultCursor);
  EXPECT_NE(d.GetCursorMarkShape(), IMTArrowCursorShape(122));
  EXPECT_EQ(Pixel(tip), 0u);
}

// The screen after the search with the cursor on trace 1: the region, the
// far wall's marker in its top-left corner, trace 2 in the region's colour
// and trace 1 highlighted, the cursor's double-headed marks nowhere (the
// cursor stands on the trace).
TEST_F(IMTCalipers, TheRegionItsMarkerAndBothTracesOnTheScreen) {
  std::unique_ptr<HIMTRuler> ruler = Ruler(5.0f);
  PlaceAndSet(*ruler, 100, 75);
  HROIRulerDrawer& d = *ruler->Drawer();
  const HIMTTracePoint p = d.TraceData().GetPoints(1)[40];
  ruler->MoveTo(p.x, p.y);
  ASSERT_EQ(d.HighlightedTrace(), 1);
  std::vector<uint32_t> pixels;
  for (int32_t y = 0; y < 150; ++y)
    for (int32_t x = 0; x < 200; ++x) pixels.push_back(frame->GetPixel(x, y) & 0xFFFFFF);
  ExpectGoldenFrame(std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/component/measure/calipers/golden/imt_roi_traces.png",
                    pixels, 200, 150);
}

// [Set] on an image the wall search cannot read is refused with its first
// reason only, in this order: not frozen, turned over, rotated, not from a
// linear array; nothing is searched then.
TEST_F(IMTCalipers, AnImageTheSearchCannotReadIsRefusedWithItsFirstReason) {
  struct StateView : CaliperScreenView {
    bool frozen = true, flipped = false, rotated = false;
    int32_t shape = 1;
    bool IsImageFrozen() override { return frozen; }
    bool IsImageFlipped() override { return flipped; }
    bool IsImageRotated() override { return rotated; }
    int32_t GetScanShape() override { return shape; }
  };
  const struct {
    bool frozen, flipped, rotated;
    int32_t shape;
    const char* told;
  } cases[] = {
      {false, true, true, 0, "you should freeze the image"},
      {true, true, true, 0, "Can not measure on filp image"},
      {true, false, true, 0, "Can not measure on rotation image"},
      {true, false, false, 0, "Only linear array supports IMT"},
      {true, false, false, -1, "Only linear array supports IMT"},
      {true, false, false, 2, nullptr},
      {true, false, false, 1, nullptr},
  };
  for (const auto& c : cases) {
    StateView v;
    v.frozen = c.frozen;
    v.flipped = c.flipped;
    v.rotated = c.rotated;
    v.shape = c.shape;
    HRulerRequest request;
    request.methodCode = 82;
    BoxRecorder boxes;
    HIMTRuler ruler(screen, &v, request, 5.0f);
    PlaceAndSet(ruler, 100, 75);
    if (c.told) {
      EXPECT_EQ(boxes.texts, std::vector<std::string>{c.told}) << c.shape;
      EXPECT_FALSE(ruler.Drawer()->TraceData().HasRecord()) << c.told;
    } else {
      EXPECT_TRUE(boxes.texts.empty()) << c.shape;
      EXPECT_TRUE(ruler.Drawer()->TraceData().HasRecord()) << c.shape;
    }
  }
}

// On a display of two views the region must lie inside one of them:
// across the line between them [Set] searches nothing and the region still
// follows the cursor; inside the right one it searches.
TEST_F(IMTCalipers, OnTwoViewsTheRegionMustLieInsideOne) {
  struct Halves : HObject {
    Halves() : HObject(nullptr, MEAS_LAYER_ID) {}
    void OnMail(HMessage& r) override {
      if (r.mailId != MEAS_LAYER_MAIL_HALF_RECTS || !r.data) return;
      auto* rects = reinterpret_cast<HRect*>(r.data);
      rects[0] = HRect(0, 0, 100, 150);
      rects[1] = HRect(100, 0, 200, 150);
      r.result = 1;
    }
  } halves;
  std::unique_ptr<HIMTRuler> ruler = Ruler(5.0f);
  PlaceAndSet(*ruler, 100, 75);
  EXPECT_FALSE(ruler->Drawer()->TraceData().HasRecord()) << "columns 75 to 124 straddle the line";
  EXPECT_EQ(ruler->GetHelpText(), "[TrackBall] Move ROI; [Set] Start measurement.");
  PlaceAndSet(*ruler, 150, 75);
  EXPECT_EQ(ruler->Drawer()->Roi().x1, 125);
  EXPECT_TRUE(ruler->Drawer()->TraceData().HasRecord());
  EXPECT_EQ(ruler->GetHelpText(), "[Set] End measurement.");
}

// Each measurement starts with nothing under the cursor reported: a new
// region after one left on its interior shows the interior's prompt again.
TEST_F(IMTCalipers, ANewRegionStartsWithNoTargetReported) {
  std::unique_ptr<HIMTRuler> first = Ruler(5.0f);
  PlaceAndSet(*first, 100, 75);
  const HIMTRoi r = first->Drawer()->Roi();
  first->MoveTo(r.x1 + 25, image->wall.LumenRow(r.x1 + 25) + 4);
  ASSERT_EQ(HIMTSensorRegistry::GetInstance().LastKind(), 3);
  first.reset();
  EXPECT_EQ(HIMTSensorRegistry::GetInstance().LastKind(), -1);
  std::unique_ptr<HIMTRuler> second = Ruler(5.0f);
  EXPECT_EQ(HIMTSensorRegistry::GetInstance().LastKind(), -1);
  HROIRulerDrawer& d = *second->Drawer();
  second->ShowHelpText("");
  EXPECT_EQ(HIMTSensorRegistry::GetInstance().Sense(d, d.Roi().x1 + 25, image->wall.LumenRow(d.Roi().x1 + 25) + 4), 3);
  EXPECT_EQ(second->GetHelpText(), "[Set] Move ROI.");
}

// [Set] on the interior: the results read no value while the region
// moves; [Set] again searches at the new place, and [Set] on empty ground
// ends the measurement with the results of the last search.
TEST_F(IMTCalipers, MovingTheRegionSearchesAgainWhereItIsPut) {
  // A finished colour unlike every other ruler colour.
  constexpr uint32_t kFinished = 0x3366cc;
  const LayoutValue finishedColour("IMT_RULER_FINISHED_COLOR", static_cast<int32_t>(kFinished));
  std::unique_ptr<HIMTRuler> ruler = Ruler(5.0f);
  PlaceAndSet(*ruler, 100, 75);
  HROIRulerDrawer& d = *ruler->Drawer();
  const HIMTRoi r = d.Roi();
  const HPoint middle(r.x1 + 25, image->wall.LumenRow(r.x1 + 25) + 4);
  ruler->MoveTo(middle.x, middle.y);
  ruler->SetPoint(middle.x, middle.y);
  EXPECT_EQ(ruler->GetHelpText(), "[Set] Confirm.");
  EXPECT_EQ(d.TraceData().GetMean(), kIMTNoValue) << "no value while it moves";
  EXPECT_TRUE(d.TracePatternPoints(1).empty()) << "the traces off the screen";
  ruler->MoveTo(middle.x + 30, middle.y + 6);
  EXPECT_EQ(d.Roi().x1, r.x1 + 30);
  ruler->SetPoint(middle.x + 30, middle.y + 6);
  EXPECT_EQ(ruler->GetHelpText(), "[Set] End measurement.");
  EXPECT_FLOAT_EQ(d.TraceData().GetMean(), 7.0f);
  EXPECT_EQ(d.TraceData().GetPoints(1)[0].x, r.x1 + 30) << "fresh seeds at the new place";
  EXPECT_FALSE(ruler->IsFinished());
  ruler->SetPoint(ruler->GetCursor().x, ruler->GetCursor().y);
  ASSERT_TRUE(ruler->IsFinished());
  // The finished region and its traces in the finished colour, not the
  // colour other finished rulers take.
  const HIMTTracePoint t = d.TraceData().GetPoints(2)[20];
  EXPECT_EQ(Pixel(HPoint(t.x, t.y)), kFinished) << "a trace";
  EXPECT_EQ(Pixel(HPoint(d.Roi().x2, d.Roi().y2)), kFinished) << "the region";
  std::vector<HRulerValue> set;
  ruler->FillResults(set);
  ASSERT_EQ(set.size(), 7u);
  EXPECT_FLOAT_EQ(set[2].value, 0.7f) << "mean, mm";
  EXPECT_EQ(image->begun, 1);
  ruler.reset();
  EXPECT_EQ(image->ended, 1) << "the searches end with the measurement";
}

// Dragging the bottom edge to row 110 sizes the region to it, searched
// again once confirmed.
TEST_F(IMTCalipers, AnEdgeDraggedSizesTheRegionToTheCursor) {
  std::unique_ptr<HIMTRuler> ruler = Ruler(5.0f);
  PlaceAndSet(*ruler, 100, 75);
  HROIRulerDrawer& d = *ruler->Drawer();
  const HIMTRoi r = d.Roi();
  ruler->MoveTo(r.x1 + 20, r.y2 + 2);
  ASSERT_EQ(ruler->GetHelpText(), "[Set] Edit ROI size.");
  ruler->SetPoint(r.x1 + 20, r.y2 + 2);
  ruler->MoveTo(r.x1 + 20, 110);
  EXPECT_EQ(d.Roi().y2, 110);
  EXPECT_EQ(d.Roi().y1, r.y1);
  ruler->SetPoint(r.x1 + 20, 110);
  EXPECT_EQ(d.TraceData().GetPointCount(2), 50);
  EXPECT_EQ(d.TraceData().Record()->height, 110 - r.y1 + 1);
  EXPECT_FLOAT_EQ(d.TraceData().GetMean(), 7.0f);
}

// A trace point dragged down 3 rows: the results follow the drag; [Set]
// keeps it, and the measurement ends as any other.
TEST_F(IMTCalipers, ATracePointDraggedMovesTheResultsWithIt) {
  std::unique_ptr<HIMTRuler> ruler = Ruler(5.0f);
  PlaceAndSet(*ruler, 100, 75);
  HROIRulerDrawer& d = *ruler->Drawer();
  const HIMTTracePoint p = d.TraceData().GetPoints(2)[10];
  ASSERT_FLOAT_EQ(d.TraceData().GetMean(), 7.0f);
  ruler->MoveTo(p.x, p.y);
  ruler->SetPoint(p.x, p.y);
  EXPECT_EQ(ruler->GetHelpText(), "[Set] Confirm.");
  EXPECT_FLOAT_EQ(d.TraceData().GetMean(), 7.0f) << "the results stay";
  ruler->MoveTo(p.x, p.y + 3);
  EXPECT_EQ(d.TraceData().GetPoints(2)[10].y, p.y + 3);
  EXPECT_FLOAT_EQ(d.TraceData().GetMax(), 10.0f);
  EXPECT_FLOAT_EQ(d.TraceData().GetMean(), (49 * 7.0f + 10.0f) / 50);
  ruler->SetPoint(p.x, p.y + 3);
  EXPECT_EQ(ruler->GetHelpText(), "[Set] End measurement.");
  EXPECT_FLOAT_EQ(d.TraceData().GetMax(), 10.0f);
}

// The right button over no trace: both borders by hand, trace 1 first.
// Points go only forward in x; a step back takes the last point away; a
// [Set] with under three points is not taken; the drawn borders give the
// results; the right button at the start goes back to placing the region.
TEST_F(IMTCalipers, BothBordersDrawnByHandGiveTheResults) {
  std::unique_ptr<HIMTRuler> ruler = Ruler(5.0f);
  PlaceAndSet(*ruler, 100, 75);
  HROIRulerDrawer& d = *ruler->Drawer();
  const HIMTRoi r = d.Roi();
  ruler->Back();
  EXPECT_EQ(ruler->GetHelpText(), "[Set] Start trace.");
  EXPECT_EQ(d.TraceData().GetPointCount(1), 0) << "both traces emptied";
  EXPECT_EQ(d.TraceData().GetPointCount(2), 0);
  EXPECT_EQ(d.TraceData().GetMean(), kIMTNoValue);
  ruler->SetPoint(r.x1 + 2, r.y1 + 5);
  EXPECT_EQ(ruler->GetHelpText(), "[Set] Confirm boundary.");
  HErose& one = *d.GetTraceShape(1);
  ruler->MoveTo(r.x1 + 2, r.y1 + 5);
  ruler->MoveTo(r.x1 + 12, r.y1 + 5);
  ruler->SetPoint(r.x1 + 12, r.y1 + 5);
  EXPECT_EQ(ruler->GetHelpText(), "[Set] Confirm boundary.") << "two points: still drawing";
  ruler->MoveTo(r.x1 + 40, r.y1 + 5);
  ASSERT_EQ(one.Count(), 3);
  ruler->MoveTo(r.x1 + 30, r.y1 + 5);
  EXPECT_EQ(one.Count(), 2) << "a step back takes the last point away";
  ruler->MoveTo(r.x1 + 45, r.y1 + 5);
  EXPECT_EQ(one.Count(), 3) << "and the outline goes on";
  const HPoint drawn(r.x1 + 7, r.y1 + 5);
  EXPECT_EQ(Pixel(drawn), ManualColour()) << "the trace being drawn";
  ruler->SetPoint(r.x1 + 45, r.y1 + 5);
  EXPECT_EQ(ruler->GetHelpText(), "[Set] Start trace.");
  ruler->SetPoint(r.x1 + 2, r.y1 + 15);
  for (int32_t x : {2, 20, 45}) ruler->MoveTo(r.x1 + x, r.y1 + 15);
  ruler->SetPoint(r.x1 + 45, r.y1 + 15);
  EXPECT_EQ(ruler->GetHelpText(), "[Set] End measurement.");
  EXPECT_FLOAT_EQ(d.TraceData().GetMean(), 10.0f);
  EXPECT_FLOAT_EQ(d.TraceData().GetMeasureLength(), 44.0f) << "columns 2 to 45";
  EXPECT_EQ(Pixel(drawn), RegionColour(d)) << "both drawn: the region's colour again";
  // Again, and back out of its start: placing the region.
  ruler->MoveTo(r.x2 + 20, r.y1);
  ruler->Back();
  ASSERT_EQ(ruler->GetHelpText(), "[Set] Start trace.");
  ruler->Back();
  EXPECT_EQ(ruler->GetHelpText(), "[TrackBall] Move ROI; [Set] Start measurement.");
  EXPECT_EQ(ruler->GetCursor(), HPoint(r.x1 + r.Width() / 2, r.y1 + r.Height() / 2));
}

// The right button on trace 2 redraws trace 2 alone; the knob backwards
// takes its points away, the last ones back to its start; [Set] keeps it.
TEST_F(IMTCalipers, OneBorderRedrawnByHandKeepsTheOther) {
  std::unique_ptr<HIMTRuler> ruler = Ruler(5.0f);
  PlaceAndSet(*ruler, 100, 75);
  HROIRulerDrawer& d = *ruler->Drawer();
  const HIMTRoi r = d.Roi();
  const HIMTTracePoint p = d.TraceData().GetPoints(2)[10];
  ruler->MoveTo(p.x, p.y);
  ruler->Back();
  EXPECT_EQ(ruler->GetHelpText(), "[Set] Start trace.");
  EXPECT_EQ(d.TraceData().GetPointCount(2), 0);
  EXPECT_EQ(d.TraceData().GetPointCount(1), 50) << "trace 1 stays";
  ruler->SetPoint(p.x, p.y);
  ruler->MoveTo(r.x1 + 1, r.y2 - 2);
  ruler->MoveTo(r.x1 + 5, r.y2 - 2);
  d.OnKnob(-1);
  EXPECT_EQ(ruler->GetHelpText(), "[Set] Start trace.") << "two points and a step back: nothing left";
  EXPECT_TRUE(d.TracePatternPoints(2).empty());
  ruler->SetPoint(r.x1 + 1, r.y2 - 2);
  for (int32_t x : {1, 10, 30, 49}) ruler->MoveTo(r.x1 + x, r.y2 - 2);
  d.OnKnob(1);
  EXPECT_EQ(d.GetTraceShape(2)->Count(), 4) << "forward steps do nothing";
  d.OnKnob(-1);
  EXPECT_EQ(d.GetTraceShape(2)->Count(), 3);
  ruler->MoveTo(r.x1 + 49, r.y2 - 2);
  ruler->SetPoint(r.x1 + 49, r.y2 - 2);
  EXPECT_EQ(ruler->GetHelpText(), "[Set] End measurement.");
  EXPECT_EQ(d.TraceData().GetPointCount(2), 49);
  EXPECT_GT(d.TraceData().GetMeasureLength(), 40.0f);
}

// The ruler's results: at 0.15 mm a pixel a 10 mm region is 66 columns
// with 0.1 mm over, 26 rows; no value stays no value, not scaled.
TEST_F(IMTCalipers, TheResultsKeepNoValueAndTheWidthsRemainder) {
  struct FineView : CaliperScreenView {
    float GetMmPerPixel() override { return 0.15f; }
  } fine;
  HRulerRequest request;
  request.methodCode = 82;
  HIMTRuler ruler(screen, &fine, request, -3.0f);
  EXPECT_EQ(ruler.Drawer()->Roi().Width(), 66);
  EXPECT_EQ(ruler.Drawer()->Roi().Height(), 26);
  EXPECT_NEAR(ruler.WidthRemainder(), 0.1f, 1e-5f);
  std::vector<HRulerValue> set;
  ruler.FillResults(set);
  ASSERT_EQ(set.size(), 7u);
  EXPECT_EQ(set[0].value, 0.0f) << "before a search";
  EXPECT_NEAR(set[5].value, 10.0f, 1e-5f) << "ROI length";
  ruler.Drawer()->TraceData().Allocate(ruler.Drawer()->Roi());
  set.clear();
  ruler.FillResults(set);
  const int32_t meanings[7] = {0, 1, 2, 3, 75, 15, 76};
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(set[i].meaning, meanings[i]);
  for (size_t i : {0u, 1u, 2u, 3u, 4u}) EXPECT_EQ(set[i].value, kIMTNoValue) << set[i].meaning;
  EXPECT_NEAR(set[5].value, 10.0f, 1e-5f);
}

// A finished region with its traces is kept and drawn again.
TEST_F(IMTCalipers, TheRegionAndItsTracesAreKeptAndDrawnAgain) {
  std::unique_ptr<HIMTRuler> ruler = Ruler(5.0f);
  PlaceAndSet(*ruler, 100, 75);
  ruler->SetPoint(ruler->GetCursor().x, ruler->GetCursor().y);
  ASSERT_TRUE(ruler->IsFinished());
  HGroupElement root(TAG_KIND_INT, nullptr);
  const auto shapes = ruler->CreatePersistShapes();
  ASSERT_EQ(shapes.size(), 1u);
  ASSERT_TRUE(shapes[0]->WriteTo(&root, 10));
  std::unique_ptr<HIMTRuler> again = Ruler(10.0f);
  auto kept = again->CreatePersistShapes();
  ASSERT_TRUE(kept[0]->ReadFrom(&root, 10));
  again->RestoreShapes({kept[0].get()});
  EXPECT_EQ(again->Drawer()->Roi().x1, ruler->Drawer()->Roi().x1);
  EXPECT_EQ(again->Drawer()->Roi().Width(), 50);
  EXPECT_EQ(again->Drawer()->TracePatternPoints(1),
            ruler->Drawer()->TracePatternPoints(1));
  EXPECT_EQ(again->Drawer()->GetTraceShape(2)->Count(), ruler->Drawer()->GetTraceShape(2)->Count());
  EXPECT_TRUE(again->IsFinished());
}

}  // namespace imt_roi_calipers
