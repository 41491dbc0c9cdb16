// The border searches and the post-processor's side of them: what Load
// reports for a name that selects no search and for the built-in one; points that
// do not share one image area call nothing; the cardiac and intima-media
// borders found in the area's picture cut out of the screen, the points
// moved into the area and back, as the measurement side's own searches find
// them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/zivudid/application/UltraSys/SysCtrl/DscFixture.h"
#include "zivudid/application/UltraSys/Image/PostProc/HBorderLibraries.h"
#include "zivudid/application/UltraSys/Image/PostProc/HImgPostProcAlgm.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"
#include "zivudid/component/ultrasys/src/algorithm/tools/HImgTools.h"
#include "zivudid/component/measure/presets/HBorderRecords.h"

namespace {

// The screen's surface 1, 1368 x 768.
class ScreenTool : public HRealImgTool {
 public:
  static constexpr int32_t kWidth = 1368, kHeight = 768;
  ScreenTool() : pixels(static_cast<size_t>(kWidth) * kHeight, 0) { HRealImgTool::Install(this); }
  ~ScreenTool() override { HRealImgTool::Install(nullptr); }
  bool LockSurface(int32_t kind, uint32_t** out, int32_t* pitchBytes, const HImgRect* rect) override {
    if (kind != 1 || !rect) return false;
    *out = pixels.data() + static_cast<size_t>(rect->top) * kWidth + rect->left;
    *pitchBytes = kWidth * 4;
    return true;
  }
  bool UnlockSurface(int32_t, const HImgRect*) override { return true; }
  // A gray value as the screen holds it, with other bytes above it.
  void Put(int32_t x, int32_t y, uint8_t gray) {
    pixels[static_cast<size_t>(y) * kWidth + x] = 0x00ABCD00u | gray;
  }
  std::vector<uint32_t> pixels;
};

class BorderHelpers : public DscFixture {
 protected:
  void SetUp() override {
    DscFixture::SetUp();
    ASSERT_EQ(HAnalysisLibrary::Border().Bind("halborder"), 0);
    ASSERT_EQ(HAnalysisLibrary::Imt().Bind("halborder"), 0);
    const HViewRect rects[2] = {{100, 50, 500, 450}, {600, 50, 1000, 450}};
    for (int32_t a = 0; a < 2; ++a) {
      Record(a)->active = true;
      Record(a)->imageRect = rects[a];
    }
  }
  void TearDown() override {
    HAnalysisLibrary::Border().Unload();
    HAnalysisLibrary::Imt().Unload();
    Record(0)->active = Record(1)->active = false;
    DscFixture::TearDown();
  }
  ScreenTool screen;
  HImgPostProcAlgmRealBC algm;
};

}  // namespace

TEST(BorderLibraries, OnlyTheBuiltInSearchIsBoundAndNoFileIsLoaded) {
  HAnalysisLibrary lib(HAnalysisLibrary::kBorder);
  // Library files, even ones that exist beside the program, and paths
  // select nothing.
  for (const std::string& name : {std::string(), std::string("libhalenhance.so"), std::string("libnothere.so"),
                                  HImgTools::ModuleDirectory() + "/libhalenhance.so", std::string("../halborder")}) {
    EXPECT_EQ(lib.Bind(name), 1) << name;
    EXPECT_FALSE(lib.Complete());
    EXPECT_EQ(lib.Entry(0), nullptr);
  }
  EXPECT_EQ(lib.Bind("halborder"), 0);
  EXPECT_TRUE(lib.Complete());
  EXPECT_NE(lib.Instance(), 0);
  EXPECT_EQ(lib.Bind(""), 0) << "a complete binding stays";
  EXPECT_TRUE(lib.Unload());
  EXPECT_FALSE(lib.Complete());
  EXPECT_EQ(lib.Instance(), 0);
  for (int32_t i = 0; i < lib.EntryCount(); ++i) EXPECT_EQ(lib.Entry(i), nullptr) << "slot " << i;
  // The intima-media search has its own two calls besides the instance's.
  HAnalysisLibrary imt(HAnalysisLibrary::kImt);
  EXPECT_EQ(imt.EntryCount(), 4);
  EXPECT_EQ(imt.Bind("halborder"), 0);
  // Without a configured name nothing is bound.
  HAnalysisLibrary unset(HAnalysisLibrary::kImt);
  EXPECT_EQ(unset.Load(), 1);
}

TEST_F(BorderHelpers, CardiacPointsInTwoAreasOrOutsideEveryAreaCallNothing) {
  const struct {
    const char* what;
    std::vector<int32_t> points;
  } cases[] = {
      {"two areas", {200, 200, 0, 300, 200, 0, 700, 200, 0, 250, 300, 0}},
      {"outside", {200, 200, 0, 300, 200, 0, 550, 200, 0}},
      {"below the rectangles", {200, 200, 0, 300, 450, 0, 250, 300, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int32_t> points = c.points;
    HCardiacPointList list{points.data(), static_cast<int32_t>(points.size() / 3), {1, 2}};
    algm.SearchCardiacApex(reinterpret_cast<intptr_t>(&list));
    algm.DetectCardiacBorder(reinterpret_cast<intptr_t>(&list));
    EXPECT_EQ(points, c.points);
    EXPECT_EQ(list.extra[0], 1);
    EXPECT_EQ(list.extra[1], 2);
  }
}

// The measurement side's records go through the post-processor's
// operations as the border tools send them and come back as the measurement
// side's own searches find the borders on the same picture: the search runs
// in the area's picture, the points are moved into it and back.
TEST_F(BorderHelpers, TheCardiacBorderIsTheMeasurementSidesSearchInTheAreasPicture) {
  // A dark cavity of radius 40 in bright wall, centred at (300, 250) on the
  // screen, inside area 0.
  const int32_t cx = 300, cy = 250;
  for (int32_t y = 0; y < ScreenTool::kHeight; ++y)
    for (int32_t x = 0; x < ScreenTool::kWidth; ++x)
      screen.Put(x, y, std::hypot(x - cx, y - cy) < 40.0 ? 20 : 200);
  const HGreyAt onScreen = [&](int32_t x, int32_t y) -> int32_t {
    if (x < 100 || y < 50 || x >= 500 || y >= 450) return -1;
    return static_cast<int32_t>(screen.pixels[static_cast<size_t>(y) * ScreenTool::kWidth + x] & 0xFF);
  };
  HBorderContour seeded;
  seeded.points.assign(24, HBorderPoint{});
  seeded.points[0] = {cx - 15, cy + 3, 0};
  seeded.points[1] = {cx + 17, cy + 3, 0};
  seeded.points[2] = seeded.points[0];
  HBorderContour own = seeded;
  ASSERT_TRUE(DetectBorderFromCircle(onScreen, own));

  HCardiacInitial init = CardiacInitialOf(seeded);
  algm.InitCardiacBorder(reinterpret_cast<intptr_t>(&init));
  HBorderContour sent = seeded;
  HCardiacBlock block(sent);
  algm.DetectCardiacBorder(reinterpret_cast<intptr_t>(&block.list));
  block.CopyBack(sent);
  EXPECT_EQ(std::vector<int32_t>({sent.centreX, sent.centreY}), std::vector<int32_t>({own.centreX, own.centreY}));
  for (size_t k = 0; k < own.points.size(); ++k) {
    EXPECT_EQ(std::vector<int32_t>({sent.points[k].x, sent.points[k].y, sent.points[k].valid}),
              std::vector<int32_t>({own.points[k].x, own.points[k].y, own.points[k].valid}))
        << "point " << k;
    EXPECT_NEAR(std::hypot(sent.points[k].x - cx, sent.points[k].y - cy), 40.0, 2.0) << "point " << k;
  }
  // The apex is offered above the annulus, marked; the smoothing is the
  // measurement side's.
  HBorderContour annulus = seeded, ownApex = seeded;
  annulus.points[2] = {cx, cy, 0};
  ASSERT_TRUE(OfferApexAboveAnnulus(ownApex));
  HCardiacBlock apex(annulus);
  algm.SearchCardiacApex(reinterpret_cast<intptr_t>(&apex.list));
  apex.CopyBack(annulus);
  EXPECT_EQ(std::vector<int32_t>({annulus.points[2].x, annulus.points[2].y, annulus.points[2].valid}),
            std::vector<int32_t>({ownApex.points[2].x, ownApex.points[2].y, 1}));
  HBorderContour smoothed = own;
  SmoothBorderContour(smoothed);
  HCardiacBlock smoothing(own);
  algm.InterpolateCardiacBorder(reinterpret_cast<intptr_t>(&smoothing.list));
  smoothing.CopyBack(own);
  for (size_t k = 0; k < own.points.size(); ++k) EXPECT_EQ(own.points[k].x, smoothed.points[k].x) << k;
}

TEST_F(BorderHelpers, TheIntimaMediaBordersAreTheMeasurementSidesSearchInTheAreasPicture) {
  // Columns of area 1 (left 600, top 50): lumen above row 60 of the area,
  // a bright intima to 63, the media to 71, the adventitia below.
  for (int32_t y = 50; y < 450; ++y) {
    const int32_t row = y - 50;
    const uint8_t g = row < 60 ? 20 : row < 64 ? 200 : row < 72 ? 60 : 220;
    for (int32_t x = 600; x < 1000; ++x) screen.Put(x, y, g);
  }
  const HGreyAt onScreen = [&](int32_t x, int32_t y) -> int32_t {
    if (x < 600 || y < 50 || x >= 1000 || y >= 450) return -1;
    return static_cast<int32_t>(screen.pixels[static_cast<size_t>(y) * ScreenTool::kWidth + x] & 0xFF);
  };
  // A far-wall region of 40 columns from screen row 105 to 130.
  constexpr int32_t kColumns = 40, kTop = 105, kBottom = 130;
  auto seeded = [&](std::vector<HIMTTracePoint>& t1, std::vector<HIMTTracePoint>& t2) {
    t1.clear();
    t2.clear();
    for (int32_t i = 0; i < kColumns; ++i) {
      t1.push_back({static_cast<int16_t>(650 + i), kTop, 1, 7});
      t2.push_back({static_cast<int16_t>(650 + i), kBottom, 1, 7});
    }
    HIMTBorderRecord r;
    r.width = kColumns;
    r.height = kBottom - kTop + 1;
    r.wall = 0;
    r.trace1 = t1.data();
    r.count1 = kColumns;
    r.trace2 = t2.data();
    r.count2 = kColumns;
    r.results[IMT_MEAN] = 0.05f;
    return r;
  };
  std::vector<HIMTTracePoint> a1, a2, b1, b2;
  HIMTBorderRecord own = seeded(a1, a2), sent = seeded(b1, b2);
  ASSERT_TRUE(DetectIMTBorders(onScreen, own));
  ComputeIMTResults(own);
  HImtBlock block(sent);
  algm.DetectImtBorder(reinterpret_cast<intptr_t>(&block.record));
  ASSERT_TRUE(block.Searched());
  block.CopyBack(sent);
  for (int32_t i = 0; i < kColumns; ++i) {
    EXPECT_EQ(std::vector<int32_t>({b1[i].x, b1[i].y, b1[i].flag, b1[i].pad, b2[i].y, b2[i].flag}),
              std::vector<int32_t>({a1[i].x, a1[i].y, a1[i].flag, a1[i].pad, a2[i].y, a2[i].flag}))
        << "column " << i;
  }
  EXPECT_NEAR(b1[20].y, 50 + 60, 1) << "the lumen's border, on the screen";
  for (int32_t k = 0; k < IMT_RESULT_COUNT; ++k) EXPECT_EQ(sent.results[k], own.results[k]) << "result " << k;
  EXPECT_GT(sent.results[IMT_MEAN], 5.0f);
  // An edit, then the results from the traces as they stand.
  b1[3].flag = 0;
  std::vector<HIMTTracePoint> c1 = b1, c2 = b2;
  HIMTBorderRecord edited = sent;
  edited.trace1 = c1.data();
  edited.trace2 = c2.data();
  ComputeIMTResults(edited);
  HImtBlock results(sent);
  algm.InterpolateImtBorder(reinterpret_cast<intptr_t>(&results.record));
  results.CopyBack(sent);
  for (int32_t k = 0; k < IMT_RESULT_COUNT; ++k) EXPECT_EQ(sent.results[k], edited.results[k]) << "result " << k;
  EXPECT_FLOAT_EQ(sent.results[IMT_QUALITY], 39.0f / kColumns);
  // Seeds outside the picture: nothing searched, the record as it was.
  std::vector<HIMTTracePoint> d1, d2;
  HIMTBorderRecord off = seeded(d1, d2);
  for (HIMTTracePoint& p : d2) p.y = 460;
  HImtBlock outside(off);
  algm.DetectImtBorder(reinterpret_cast<intptr_t>(&outside.record));
  EXPECT_FALSE(outside.Searched());
  outside.CopyBack(off);
  EXPECT_EQ(d1[0].y, kTop);
  EXPECT_EQ(off.results[IMT_MEAN], 0.05f);
}
