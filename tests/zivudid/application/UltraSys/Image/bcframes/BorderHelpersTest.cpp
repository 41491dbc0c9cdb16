// The border searches and the post-processor's side of them: what Load
// reports for a name that selects no search and for the built-in one; points that
// do not share one image area call nothing; the cardiac and intima-media
// borders found in the area's picture cut out of the screen, the points
// moved into the area and back.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/zivudid/application/UltraSys/SysCtrl/DscFixture.h"
#include "zivudid/application/UltraSys/Image/PostProc/HBorderLibraries.h"
#include "zivudid/application/UltraSys/Image/PostProc/HImgPostProcAlgm.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"
#include "zivudid/component/ultrasys/src/algorithm/tools/HImgTools.h"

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

TEST_F(BorderHelpers, TheCardiacBorderIsFoundInTheAreasPictureAndComesBackOnTheScreen) {
  // A dark cavity of radius 40 in bright wall, centred at (300, 250) on the
  // screen, inside area 0; the other area bright everywhere.
  const int32_t cx = 300, cy = 250;
  for (int32_t y = 0; y < ScreenTool::kHeight; ++y)
    for (int32_t x = 0; x < ScreenTool::kWidth; ++x)
      screen.Put(x, y, std::hypot(x - cx, y - cy) < 40.0 ? 20 : 200);
  HCardiacInitial init;
  const int32_t first[3][2] = {{cx - 34, cy}, {cx + 34, cy}, {cx, cy - 46}};
  for (int32_t i = 0; i < 3; ++i) init.points[i][0] = first[i][0], init.points[i][1] = first[i][1];
  algm.InitCardiacBorder(reinterpret_cast<intptr_t>(&init));
  std::vector<int32_t> points;
  for (int32_t k = 0; k < 8; ++k) {
    const double a = k * M_PI / 4, r = k % 2 ? 34 : 46;
    points.insert(points.end(), {static_cast<int32_t>(std::lround(cx + r * std::cos(a))),
                                 static_cast<int32_t>(std::lround(cy + r * std::sin(a))), 0});
  }
  HCardiacPointList list{points.data(), 8, {0, 0}};
  algm.SearchCardiacApex(reinterpret_cast<intptr_t>(&list));
  EXPECT_TRUE((list.extra[0] == points[0] && list.extra[1] == points[1]) ||
              (list.extra[0] == points[3] && list.extra[1] == points[4]) ||
              (list.extra[0] == points[6] && list.extra[1] == points[7]))
      << "the apex is one of the three first points, on the screen";
  algm.DetectCardiacBorder(reinterpret_cast<intptr_t>(&list));
  for (int32_t k = 0; k < 8; ++k) {
    const double r = std::hypot(points[3 * k] - cx, points[3 * k + 1] - cy);
    EXPECT_NEAR(r, 40.0, 2.0) << "point " << k << " at " << points[3 * k] << ", " << points[3 * k + 1];
    EXPECT_GT(points[3 * k + 2], 0) << "its edge's strength";
  }
}

TEST_F(BorderHelpers, TheIntimaMediaWallsAreFoundInTheAreaAndTheirDistanceMeasured) {
  // Columns of area 1 (left 600, top 50): lumen above row 60 of the area,
  // the intima to 63, the media to 71, the adventitia below.
  for (int32_t y = 50; y < 450; ++y) {
    const int32_t row = y - 50;
    const uint8_t g = row < 60 ? 20 : row < 64 ? 200 : row < 72 ? 60 : 220;
    for (int32_t x = 600; x < 1000; ++x) screen.Put(x, y, g);
  }
  std::vector<int16_t> upper, lower;
  for (int32_t i = 0; i < 10; ++i) {
    upper.insert(upper.end(), {static_cast<int16_t>(650 + 10 * i), 50 + 56, 0x0100});
    lower.insert(lower.end(), {static_cast<int16_t>(650 + 10 * i), 50 + 75, 0x0100});
  }
  HImtRecord imt;
  imt.upper = {upper.data(), 10};
  imt.lower = {lower.data(), 10};
  algm.DetectImtBorder(reinterpret_cast<intptr_t>(&imt));
  for (int32_t i = 0; i < 10; ++i) {
    EXPECT_NEAR(upper[3 * i + 1], 50 + 59, 1) << "upper point " << i;
    EXPECT_NEAR(lower[3 * i + 1], 50 + 71, 1) << "lower point " << i;
    EXPECT_EQ(upper[3 * i], 650 + 10 * i) << "the columns come back on the screen";
    EXPECT_EQ(upper[3 * i + 2], 0x0101) << "found, the high byte kept";
  }
  EXPECT_EQ(imt.result[0], 1200) << "twelve rows apart";
  EXPECT_EQ(imt.result[3], 10);
  EXPECT_EQ(imt.result[4], 10);
  // The smoothing keeps straight walls where they are.
  algm.InterpolateImtBorder(reinterpret_cast<intptr_t>(&imt));
  EXPECT_EQ(imt.result[0], 1200);
  EXPECT_EQ(upper[3 * 4 + 1], 50 + 59);
}
