/*
 * Drives the shared auxiliary image object through zoom, rotation and pan, checking the values it
 * returns and stores and how often it asks for a redraw. A static hook counts the redraws in a
 * global, and the fixture resets both object and hook around each test.
 */
#include <gtest/gtest.h>

#include "zivudid/application/UltraSys/FeCalc/HAuxImgInterface.h"

namespace {

int g_redraws = 0;

class AuxImg : public ::testing::Test {
 protected:
  void SetUp() override {
    g_redraws = 0;
    HAuxImgInterface::SetRedraw([] { ++g_redraws; });
    // The pan test counts on from here without zeroing again, so Reset must not redraw.
    aux.Reset();
  }
  void TearDown() override {
    HAuxImgInterface::SetRedraw(nullptr);
    aux.Reset();
  }
  HAuxImgInterface& aux = HAuxImgInterface::GetInstance();
};

TEST_F(AuxImg, ZoomStaysInItsRangeAndRedrawsOnlyWhenItChanged) {
  const struct {
    float from, factor, to;
    int redraws;
  } cases[] = {
      {0.5f, 10.0f, 2.0f, 1}, {1.0f, 0.01f, 0.1f, 1}, {1.0f, 1.5f, 1.5f, 1}, {2.0f, 3.0f, 2.0f, 0},
  };
  for (const auto& c : cases) {
    aux.SetZoom(c.from);
    // Zeroed after SetZoom, so that only redraws from ZoomBy count.
    g_redraws = 0;
    float zoom = 0;
    aux.ZoomBy(c.factor, zoom);
    EXPECT_FLOAT_EQ(zoom, c.to) << c.from << " x " << c.factor;
    EXPECT_FLOAT_EQ(aux.GetZoom(), c.to);
    EXPECT_TRUE(aux.IsZoomApplied());
    EXPECT_EQ(g_redraws, c.redraws) << c.from << " x " << c.factor;
  }
}

TEST_F(AuxImg, RotationKeepsTheRemaindersSign) {
  const struct {
    // 10 - 30 stays -20 rather than becoming 340, and -370 leaves -10. A full turn from 40 ends at
    // 40 and draws nothing.
    int32_t from, by, to, redraws;
  } cases[] = {{10, -30, -20, 1}, {0, 370, 10, 1}, {350, 20, 10, 1}, {-350, -20, -10, 1}, {40, 360, 40, 0}};
  for (const auto& c : cases) {
    aux.SetAngle(c.from);
    g_redraws = 0;
    int32_t angle = 0;
    aux.RotateBy(c.by, angle);
    EXPECT_EQ(angle, c.to) << c.from << " + " << c.by;
    EXPECT_EQ(aux.GetAngle(), c.to);
    EXPECT_EQ(g_redraws, c.redraws) << c.from << " + " << c.by;
  }
}

TEST_F(AuxImg, PanToTheOriginDoesNothing) {
  int32_t x = 7, y = 7;
  aux.PanTo(0, 0, x, y);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(g_redraws, 0);
  aux.PanTo(12, -4, x, y);
  // The outputs are the negated pan, while GetPanX keeps the 12 passed in.
  EXPECT_EQ(x, -12);
  EXPECT_EQ(y, 4);
  EXPECT_EQ(g_redraws, 1);
  EXPECT_FLOAT_EQ(aux.ResetZoom(), 1.0f);
  EXPECT_EQ(aux.GetPanX(), 12);
  EXPECT_EQ(g_redraws, 2);
}

}  // namespace
