// The full-screen picture: where the picture lands, and that it holds the
// pointer exactly while it is shown.
#include <gtest/gtest.h>

#include <vector>

#include "WidgetHarness.h"
#include "src/kernel/HResManager.h"
#include "zivudid/framework/commontool/ui/HAbstractFullScreen.h"
#include "zivudid/framework/simulator/HImage.h"

namespace {

// Counts the claims it makes, so that a second Show can be seen not to
// claim again.
class CountingFullScreen : public HAbstractFullScreen {
 public:
  using HAbstractFullScreen::HAbstractFullScreen;
  void TakeMouse() override {
    ++applies;
    HAbstractFullScreen::TakeMouse();
  }
  int32_t applies = 0;
};

HImage Gradient(int32_t w, int32_t h) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) px[static_cast<size_t>(y) * w + x] = (x * 255 / w) << 16 | (y * 255 / h) << 8 | 0x40;
  return HImage(w, h, px.data());
}

using FullScreenTest = WidgetHarness;

TEST_F(FullScreenTest, ThePictureIsCentredEvenWhenLargerThanTheArea) {
  struct Case {
    int32_t areaW, areaH, imageW, imageH, x, y;
  } cases[] = {
      {1368, 768, 640, 480, 364, 144},
      {1368, 768, 1368, 768, 0, 0},
      {400, 300, 500, 401, -50, -50},
  };
  for (const Case& c : cases) {
    const HImage image = Gradient(c.imageW, c.imageH);
    HAbstractFullScreen view(Screen(), 0x7400, &image, c.areaW, c.areaH);
    ASSERT_NE(view.GetInnerPicture(), nullptr);
    EXPECT_EQ(view.GetInnerPicture()->GetX(), c.x) << c.imageW;
    EXPECT_EQ(view.GetInnerPicture()->GetY(), c.y) << c.imageW;
    EXPECT_EQ(view.GetInnerPicture()->GetWidth(), c.imageW);
    EXPECT_EQ(view.GetInnerPicture()->GetPixels(), image.GetPixels());  // shown in place
  }
}

TEST_F(FullScreenTest, WithoutAnImageTheAreaStaysEmptyUntilOneIsGiven) {
  HAbstractFullScreen view(Screen(), 0x7400, nullptr, 300, 200);
  EXPECT_EQ(view.GetInnerPicture(), nullptr);
  const HImage first = Gradient(100, 50), second = Gradient(20, 40);
  view.SetImage(&first);
  ASSERT_NE(view.GetInnerPicture(), nullptr);
  EXPECT_EQ(view.GetInnerPicture()->GetX(), 100);
  view.SetImage(&second);  // the old picture goes, the new one is centred
  EXPECT_EQ(view.GetInnerPicture()->GetX(), 140);
  EXPECT_EQ(view.GetInnerPicture()->GetY(), 80);
  EXPECT_EQ(view.GetInnerPicture()->GetPixels(), second.GetPixels());
}

TEST_F(FullScreenTest, ItHoldsThePointerOnlyWhileShown) {
  const HImage image = Gradient(80, 60);
  auto* manager = dynamic_cast<HResManager*>(FindObjectById(13));
  ASSERT_NE(manager, nullptr);
  ASSERT_NE(manager->GetHolder(), nullptr);
  HResourceApplicant* before = manager->GetHolder()->applicant;
  {
    CountingFullScreen view(Screen(), 0x7400, &image, 200, 120);
    EXPECT_EQ(view.GetMouseApplicant()->Query(0), 0);
    view.Show();
    view.Show();
    Settle();
    EXPECT_EQ(view.applies, 1);
    EXPECT_TRUE(view.HoldsMouse());
    EXPECT_GE(view.GetMouseApplicant()->Query(0), 2);  // the holder
    ExpectGolden("fullscreen.png", HRect(0, 0, 200, 120));
    view.Hide();
    EXPECT_FALSE(view.HoldsMouse());
    EXPECT_EQ(view.GetMouseApplicant()->Query(0), 0);
    view.Show();  // a new showing claims again
    EXPECT_EQ(view.applies, 2);
  }
  // Destroyed while shown: the claim went with it, the screen's own is back.
  Settle();
  ASSERT_NE(manager->GetHolder(), nullptr);
  EXPECT_EQ(manager->GetHolder()->applicant, before);
}

}  // namespace
