// The curve layer over the images: what each curve covers, what the layer
// writes to the curve surface (only pixels whose visible colour changes, one
// lock a flush over their bounding rectangle), the earlier curve winning
// where two cover a pixel, and drawing and erasing from two threads at once.
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HCurveManager.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"

namespace {

class CurveSurfaceTool : public HRealImgTool {
 public:
  static constexpr int32_t kWidth = 1368, kHeight = 768;
  CurveSurfaceTool() : pixels(static_cast<size_t>(kWidth) * kHeight, 0u), m_previous(HRealImgTool::GetInstance()) {
    HRealImgTool::Install(this);
  }
  ~CurveSurfaceTool() override { HRealImgTool::Install(m_previous); }
  bool LockSurface(int32_t kind, uint32_t** out, int32_t* pitchBytes, const HImgRect* rect) override {
    if (kind != 2 || !rect) return false;
    ++locks;
    last = *rect;
    *out = pixels.data() + static_cast<size_t>(rect->top) * kWidth + rect->left;
    *pitchBytes = kWidth * 4;
    return true;
  }
  bool UnlockSurface(int32_t kind, const HImgRect*) override { return kind == 2; }
  int32_t GetScreenWidth() override { return kWidth; }
  uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * kWidth + x]; }

  std::vector<uint32_t> pixels;
  int32_t locks = 0;
  HImgRect last;

 private:
  HRealImgTool* m_previous;
};

constexpr uint8_t kTrace = HCurveManager::kTraceCurve, kSecond = 9;

class CurveLayer : public ::testing::Test {
 protected:
  CurveLayer() {
    curves.AddCurve(CurveSurfaceTool::kWidth, kTrace);
    curves.AddCurve(CurveSurfaceTool::kWidth, kSecond);
  }
  // A column of one colour over rows top..bottom - 1 at x.
  void Column(int32_t x, int32_t top, int32_t bottom, uint32_t colour, uint8_t id) {
    const std::vector<uint32_t> colours(static_cast<size_t>(bottom - top), colour);
    curves.DrawColumn(colours.data(), HImgRect{x, top, x + 1, bottom}, id);
  }
  size_t Pending() const { return curves.Output()->Pending(); }

  CurveSurfaceTool tool;  // installed first: a new surface starts the layer empty
  HCurveManager& curves = HCurveManager::GetInstance();
};

TEST_F(CurveLayer, AFlushWritesTheChangedPixelsInOneLockOfTheirBounds) {
  Column(100, 200, 210, 0x00FF00u, kTrace);
  Column(103, 205, 220, 0x00FF00u, kTrace);
  ASSERT_EQ(Pending(), 25u);
  const HImgRect dirty = curves.Output()->DirtyRect();
  EXPECT_EQ((std::vector<int32_t>{dirty.left, dirty.top, dirty.right, dirty.bottom}),
            (std::vector<int32_t>{100, 200, 104, 220}));
  curves.Flush();
  EXPECT_EQ(tool.locks, 1);
  EXPECT_EQ(tool.At(100, 200), 0x00FF00u);
  EXPECT_EQ(tool.At(103, 219), 0x00FF00u);
  EXPECT_EQ(tool.At(101, 205), 0u);
  EXPECT_FALSE(curves.Output()->IsDirty());
  // The same colours again change nothing; a flush with nothing queued
  // does not lock.
  Column(100, 200, 210, 0x00FF00u, kTrace);
  EXPECT_EQ(Pending(), 0u);
  curves.Flush();
  EXPECT_EQ(tool.locks, 1);
  // Zeros where the curve has no dots queue nothing; where it has, the
  // pixel is left again. The next change's rectangle is its own pixel.
  Column(500, 0, 100, 0, kTrace);
  EXPECT_EQ(Pending(), 0u);
  Column(100, 209, 210, 0, kTrace);
  ASSERT_EQ(Pending(), 1u);
  const HImgRect one = curves.Output()->DirtyRect();
  EXPECT_EQ((std::vector<int32_t>{one.left, one.top, one.right, one.bottom}), (std::vector<int32_t>{100, 209, 101, 210}));
  curves.Flush();
  EXPECT_EQ(tool.At(100, 209), 0u);
  EXPECT_EQ(tool.At(100, 208), 0x00FF00u);
}

// Where two curves cover a pixel the earlier one shows; erasing it brings
// the other's colour back, erasing the other underneath changes nothing.
TEST_F(CurveLayer, TheEarlierCurveShowsAndErasingItUncoversTheOther) {
  Column(50, 10, 20, 0x111111u, kSecond);
  Column(50, 15, 25, 0x222222u, kTrace);
  curves.Flush();
  const struct {
    int32_t y;
    uint32_t colour;
  } before[] = {{10, 0x111111u}, {14, 0x111111u}, {15, 0x222222u}, {19, 0x222222u}, {24, 0x222222u}, {25, 0u}};
  for (const auto& c : before) EXPECT_EQ(tool.At(50, c.y), c.colour) << c.y;
  // The second curve's dots under the trace: nothing to write.
  curves.EraseRect(HImgRect{50, 15, 51, 20}, kSecond, false);
  EXPECT_EQ(Pending(), 0u);
  Column(50, 10, 20, 0x111111u, kSecond);
  curves.EraseRect(HImgRect{0, 0, 100, 100}, kTrace, true);
  for (int32_t y = 10; y < 20; ++y) EXPECT_EQ(tool.At(50, y), 0x111111u) << y;
  for (int32_t y = 20; y < 25; ++y) EXPECT_EQ(tool.At(50, y), 0u) << y;
  // Nothing of the trace left there: erasing again leaves the layer clean.
  const int32_t locks = tool.locks;
  curves.EraseRect(HImgRect{0, 0, 100, 100}, kTrace, true);
  EXPECT_FALSE(curves.Output()->IsDirty());
  EXPECT_EQ(tool.locks, locks);
  curves.EraseRect(HImgRect{0, 0, 100, 100}, kSecond, true);
}

TEST_F(CurveLayer, ACurveAddedAgainKeepsItsDotsAndAnUnknownIdDrawsNothing) {
  Column(7, 7, 9, 0x333333u, kTrace);
  curves.AddCurve(10, kTrace);
  HColorDot dot{7, 8, 0};
  curves.GetDot(kTrace, dot);
  EXPECT_EQ(dot.colour, 0x333333u);
  curves.Flush();
  Column(8, 7, 9, 0x444444u, 77);
  EXPECT_EQ(Pending(), 0u);
  EXPECT_EQ(curves.FindCurve(77), nullptr);
  // Past the curve's columns nothing is kept.
  Column(CurveSurfaceTool::kWidth, 0, 4, 0x555555u, kTrace);
  EXPECT_EQ(Pending(), 0u);
}

// The time-line thread draws and flushes while another thread erases the
// same place: whatever the order, what the surface shows at the end is what
// the layer believes it shows.
TEST_F(CurveLayer, DrawingAndErasingFromTwoThreadsLeaveTheSurfaceAsTheLayerHoldsIt) {
  std::thread eraser([&] {
    for (int32_t round = 0; round < 40; ++round) curves.EraseRect(HImgRect{200, 100, 230 + round, 200}, kTrace, true);
  });
  for (int32_t round = 0; round < 40; ++round) {
    for (int32_t x = 200; x < 260; ++x) Column(x, 100 + (x + round) % 50, 150 + (x * round) % 50, 0x00FF00u + round, kTrace);
    curves.Flush();
  }
  eraser.join();
  curves.Flush();
  for (int32_t x = 200; x < 260; ++x)
    for (int32_t y = 100; y < 200; ++y) {
      HColorDot shown{static_cast<uint16_t>(x), static_cast<uint16_t>(y), 0};
      curves.Output()->GetShown(shown);
      ASSERT_EQ(tool.At(x, y), shown.colour) << x << ", " << y;
    }
  curves.EraseRect(HImgRect{0, 0, CurveSurfaceTool::kWidth, CurveSurfaceTool::kHeight}, kTrace, true);
}

}  // namespace
