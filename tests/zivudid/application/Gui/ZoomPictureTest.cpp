// The picture views over the main screen: a screen picture scaled to its
// widget, the zoom control's close requests and trackball claim, and the
// start-up picture's look.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "src/kernel/HResManager.h"
#include "zivudid/application/Gui/HStartupPictureUIDel.h"
#include "zivudid/application/Gui/HZoomScrnPic.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/widgets/HButton.h"

namespace {

// Left half red, right half blue.
HImage TwoColours(int32_t w, int32_t h) {
  // Pixels lie row by row as 0xRRGGBB, so (x, y) is at y * w + x. With an odd width the middle
  // column turns blue, as w / 2 rounds down.
  std::vector<uint32_t> p(static_cast<size_t>(w * h));
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) p[static_cast<size_t>(y * w + x)] = x < w / 2 ? 0xFF0000u : 0x0000FFu;
  return HImage(w, h, p.data());
}

// Counts the close requests the zoom control posts to its owner and what
// other subscribers of the two close mails see.
class Counter : public HObject {
 public:
  Counter(HObject* parent, int32_t id) : HObject(parent, id) {}
  void OnMail(HMessage& r) override { ++got[r.mailId]; }
  // Indexing the map enters a 0 for a mail that never came, so asking about it is fine but the
  // method cannot be const.
  int Got(int32_t mail) { return got[mail]; }
  std::map<int32_t, int> got;
};

class ZoomPictureTest : public WidgetHarness {};

TEST_F(ZoomPictureTest, TheSourceIsScaledToExactlyThePicturesSize) {
  const HImage source = TwoColours(40, 20);
  // From 40x20 these stretch by 2 across and 1.5 down, shrink, and keep the size. The first shows
  // that the proportions are not preserved.
  const struct {
    int32_t w, h;
  } sizes[] = {{80, 30}, {10, 6}, {40, 20}};
  for (const auto& s : sizes) {
    // The last two coordinates are the right and bottom edges, not a size: 10 to 10 + 80 gives a
    // width of 80.
    HZoomScrnPic pic(Screen(), 0x7401, 10, 10, 10 + s.w, 10 + s.h, &source);
    const HImage* z = pic.GetZoomedImage();
    ASSERT_NE(z, nullptr);
    ASSERT_EQ(z->GetWidth(), s.w);
    ASSERT_EQ(z->GetHeight(), s.h);
    EXPECT_EQ(pic.GetPixels(), z->GetPixels());
    // The colours keep their sides; the copy is the picture's own.
    const uint32_t left = z->GetPixels()[0], right = z->GetPixels()[s.w * s.h - 1];
    // Compares red with blue instead of testing exact colours, so blending during scaling does not
    // matter. The first pixel is the top left, the last the bottom right.
    EXPECT_GT((left >> 16) & 0xFF, left & 0xFF) << s.w;
    EXPECT_GT(right & 0xFF, (right >> 16) & 0xFF) << s.w;
    EXPECT_NE(z->GetPixels(), source.GetPixels());
  }
  HZoomScrnPic empty(Screen(), 0x7402, 0, 0, 30, 30, nullptr);
  EXPECT_EQ(empty.GetPixels(), nullptr);
}

TEST_F(ZoomPictureTest, ExitOrEitherCloseMailAsksTheOwnerOnceAndOnlyMailEightStopsThere) {
  const HImage source = TwoColours(60, 40);
  enum Trigger { kExit, kClose, kCloseAll };
  const struct {
    Trigger trigger;
    int otherSees;  // a subscriber that came before the control
  } cases[] = {{kExit, 0}, {kClose, 0}, {kCloseAll, 1}};
  for (const auto& c : cases) {
    // The owner is declared before the control and so destroyed after it, which keeps the pointer
    // given to the control valid for the control's whole life.
    Counter owner(App(), 0x750), other(App(), 0x751);
    // Subscribing before the control exists gives the 0 in the kClose row its meaning: the control
    // gets the mail ahead of an older subscriber and stops it.
    other.SubscribeMail(INPUT_MAIL_CLOSE, ANY_SENDER);
    other.SubscribeMail(ZOOMPIC_MAIL_CLOSE_ALL, ANY_SENDER);
    HZoomScrnPicCtrl control(Screen(), 0x7502, 100, 100, 500, 400, &source, &owner);
    Settle();
    HButton* exit = control.GetExitButton();
    // The control spans 100 to 500 by 100 to 400, so it is 400 wide and 300 high. The button
    // belongs at 340, 315.
    EXPECT_EQ(exit->GetX(), 400 - 60);
    EXPECT_EQ(exit->GetY(), 300 + 15);
    switch (c.trigger) {
      case kExit:
        Click(exit->GetX() + 28, exit->GetY() + 28);
        break;
      case kClose:
        App()->PublishMail(INPUT_MAIL_CLOSE, 0, 0);
        break;
      case kCloseAll:
        App()->PublishMail(ZOOMPIC_MAIL_CLOSE_ALL, 0, 0);
        break;
    }
    // The request to the owner is posted, not sent directly, so it must be delivered before the
    // counts are read.
    Settle();
    EXPECT_EQ(owner.Got(INPUT_MAIL_CLOSE), 1) << c.trigger;
    EXPECT_EQ(other.Got(INPUT_MAIL_CLOSE) + other.Got(ZOOMPIC_MAIL_CLOSE_ALL), c.otherSees) << c.trigger;
    other.UnsubscribeAllMails();
  }
}

TEST_F(ZoomPictureTest, ASecondPictureKeepsTheControlItsButtonAndTheTrackball) {
  auto* manager = dynamic_cast<HResManager*>(FindObjectById(13));
  ASSERT_NE(manager, nullptr);
  // Remembers who had the trackball beforehand, to compare once the control is gone.
  HResourceApplicant* before = manager->GetHolder() ? manager->GetHolder()->applicant : nullptr;
  const HImage first = TwoColours(60, 40), second = TwoColours(8, 8);
  {
    Counter owner(App(), 0x750);
    HZoomScrnPicCtrl control(Screen(), 0x7502, 0, 0, 200, 100, &first, &owner);
    Settle();
    ASSERT_NE(manager->GetHolder(), nullptr);
    EXPECT_EQ(manager->GetHolder()->applicant, control.GetMouseApplicant());
    HButton* exit = control.GetExitButton();
    const uint32_t* old = control.GetPicture()->GetPixels();
    // The old pixels are copied because the pointer may no longer be valid after ShowImage
    // replaces the picture.
    std::vector<uint32_t> oldCopy(old, old + 200 * 100);
    control.ShowImage(&second);
    Settle();
    EXPECT_EQ(control.GetExitButton(), exit);
    EXPECT_EQ(manager->GetHolder()->applicant, control.GetMouseApplicant());
    const uint32_t* now = control.GetPicture()->GetPixels();
    ASSERT_NE(now, nullptr);
    // Both sources are half red and half blue, so the frames can differ only around the seam,
    // where 60 and 8 columns stretched to 200 blend differently.
    EXPECT_FALSE(std::equal(oldCopy.begin(), oldCopy.end(), now));
    // An 8x8 source is still scaled to the control's 200 columns.
    EXPECT_EQ(control.GetPicture()->GetZoomedImage()->GetWidth(), 200);
  }
  Settle();  // gone: the trackball is back with whoever had it
  ASSERT_NE(manager->GetHolder(), nullptr);
  EXPECT_EQ(manager->GetHolder()->applicant, before);
}

TEST_F(ZoomPictureTest, TheStartUpPictureWritesItsStatusAndIsAPlainPictureWithoutPixelsOrText) {
  const HRect area(0, 0, 700, 700);
  const HImage image = TwoColours(700, 700);
  // Draws one picture with either delegate and returns the screen area. The capture is taken
  // before pic is destroyed on return, so each call shows its own picture.
  auto frameOf = [&](bool startup, const HImage* pixels, const char* text) {
    HPicture pic(Screen(), 0x7410, 0, 0, 700, 700);
    if (startup)
      pic.SetUIDelegate(new HStartupPictureUIDel);
    else
      pic.SetUIDelegate(new HPictureUIDel);
    pic.SetImage(pixels);
    pic.SetText(text);
    pic.Show();
    return Capture(area);
  };
  // Without text the start-up delegate must match the plain one pixel for pixel, with and without
  // an image.
  EXPECT_EQ(frameOf(true, nullptr, ""), frameOf(false, nullptr, ""));
  EXPECT_EQ(frameOf(true, &image, ""), frameOf(false, &image, ""));
  const std::vector<uint32_t> status = frameOf(true, &image, "Loading presets");
  const auto blue = std::count(status.begin(), status.end(), HStartupPictureUIDel::kTextColour);
  // A lower bound only, as the exact number of pixels depends on the font.
  EXPECT_GT(blue, 20);
  // The status sits right of and below its corner, on the picture.
  for (int32_t y = 0; y < 700; ++y) {
    for (int32_t x = 0; x < 700; ++x) {
      if (status[static_cast<size_t>(y * 700 + x)] == HStartupPictureUIDel::kTextColour) {
        // Allows text pixels up to 20 rows above kTextY but none left of kTextX.
        ASSERT_TRUE(x >= HStartupPictureUIDel::kTextX && y >= HStartupPictureUIDel::kTextY - 20) << x << "," << y;
      }
    }
  }
}

TEST_F(ZoomPictureTest, TheShowcastViewIsTheFullScreenPictureViewer) {
  const HImage image = TwoColours(20, 10);
  HShowcastFullScreen view(Screen(), 0x7420, &image, 200, 100);
  EXPECT_STREQ(view.GetClassName(), "HShowcastFullScreen");
  ASSERT_NE(view.GetInnerPicture(), nullptr);
  // The 20 wide image is centred unscaled in the 200 wide view: (200 - 20) / 2 = 90.
  EXPECT_EQ(view.GetInnerPicture()->GetX(), 90);
  view.Show();
  EXPECT_TRUE(view.HoldsMouse());
}

}  // namespace
