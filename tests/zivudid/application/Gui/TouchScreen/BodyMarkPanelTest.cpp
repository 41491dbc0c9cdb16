// The body-mark panel under the touch manager: turns by held and touched
// buttons, the marker dragged within the panel, and hiding when unused.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "TouchFixture.h"
#include "zivudid/application/Gui/TouchScreen/HBodyMarkPanel.h"
#include "zivudid/component/patient/annotation/HBodyMark.h"
#include "zivudid/application/Gui/HZoomScrnPic.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/framework/simulator/HIconLib.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {

// The body-mark control: what the panel posts to it.
class RecordingControl : public HBodyMarkCtrl {
 public:
  explicit RecordingControl(HObject* parent, int32_t id = 0x600) : HBodyMarkCtrl(parent, id) {}
  void OnMail(HMessage& r) override { mails.push_back({r.mailId, r.param}); }
  bool IsBodyMarkVisible() const override { return visible; }
  void GetBodyMarkPosition(int32_t& x, int32_t& y) const override {
    x = markX;
    y = markY;
  }
  void GetProbePosition(int32_t& x, int32_t& y) const override {
    x = probeX;
    y = probeY;
  }
  int32_t GetProbeDirection() const override { return direction; }
  void SetBodyMark(bool on, int32_t x, int32_t y) {
    visible = on;
    markX = x;
    markY = y;
  }
  void SetProbe(int32_t x, int32_t y, int32_t d) {
    probeX = x;
    probeY = y;
    direction = d;
  }
  bool visible = false;
  int32_t markX = 0, markY = 0, probeX = 0, probeY = 0, direction = 0;
  int Turns(uint16_t param) const {
    int n = 0;
    for (const auto& m : mails) n += m.first == INPUT_MAIL_KNOB_STEP && m.second == param;
    return n;
  }
  std::vector<std::pair<int32_t, uint16_t>> mails;
};

class BodyMarkPanelTest : public TouchTest {
 protected:
  BodyMarkPanelTest() : control(App()) {
    HLayoutInfoFile::Instance().SetValue("BODYMARK_PANEL_WIDTH", 320);
    HLayoutInfoFile::Instance().SetValue("BODYMARK_PANEL_HEIGHT", 400);
    SetTouchPanelMaker(TOUCH_BODYMARK_PANEL_ID, &MakeBodyMarkPanel);
    std::vector<uint32_t> dog(8 * 8, 0x00FF00u);
    HIconLib::Instance().Put("DOG_2", new HImage(8, 8, dog.data()));  // the library keys pictures without extension
    MakeManager();
    panel = dynamic_cast<HBodyMarkPanel*>(FindObjectById(TOUCH_BODYMARK_PANEL_ID));
    control.SetBodyMark(true, 100, 200);
    control.SetProbe(110, 210, 3);
    // The control announces itself, then asks for the panel for body mark 7.
    control.SendMail(TOUCH_BODYMARK_PANEL_ID, TOUCH_MAIL_BODYMARK_PANEL, 0, reinterpret_cast<intptr_t>(&control));
    control.SendMail(TOUCH_KEYBOARD_MANAGER_ID, TOUCH_MAIL_BODYMARK_PANEL, 1, 7);
    Settle();
  }
  ~BodyMarkPanelTest() override {
    DropManager();
    SetTouchPanelMaker(TOUCH_BODYMARK_PANEL_ID, nullptr);
  }
  void Ticks(int32_t n) {
    for (int32_t i = 0; i < n; ++i) Idle(1);
    Settle();
  }
  // A rotation key's report, as its child mail reaches the panel.
  void KeyMail(int32_t key, int32_t mail) {
    HChildMessage m;
    m.senderId = key;
    m.mailId = mail;
    panel->OnChildMail(m);
    Settle();
  }

  RecordingControl control;
  HBodyMarkPanel* panel = nullptr;
};

// A mark that goes (Clear takes one per press) takes the panel with it when
// the panel shows that mark, and no other one's.
TEST_F(BodyMarkPanelTest, AMarkThatGoesTakesThePanelShowingItWithIt) {
  ASSERT_NE(panel, nullptr);
  auto* shown = new RecordingControl(App(), 0x601);
  shown->SendMail(TOUCH_BODYMARK_PANEL_ID, TOUCH_MAIL_BODYMARK_PANEL, 0, reinterpret_cast<intptr_t>(shown));
  ASSERT_EQ(panel->GetBodyMarkCtrl(), shown);
  delete new RecordingControl(App(), 0x602);
  EXPECT_EQ(panel->GetBodyMarkCtrl(), shown) << "another mark went";
  EXPECT_TRUE(panel->IsShown());
  delete shown;
  EXPECT_EQ(panel->GetBodyMarkCtrl(), nullptr);
  EXPECT_FALSE(panel->IsShown());
}

TEST_F(BodyMarkPanelTest, ShownForABodyMarkWithItsPictureAndTheMarkerWhereTheControlHasIt) {
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->IsShown());
  EXPECT_EQ(panel->GetBodyMarkCtrl(), &control);
  EXPECT_STREQ(panel->GetPictureName(), "DOG_2.bmp");
  // The body mark stretched between the title and the rotation buttons.
  const HImage* shown = panel->GetPicture()->GetZoomedImage();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->GetWidth(), 320 - 6);
  EXPECT_EQ(shown->GetHeight(), 400 - 2 * HBodyMarkPanel::kTitleHeight);
  ASSERT_NE(shown->GetPixels(), nullptr);
  const uint32_t p = shown->GetPixels()[0];  // green; the picture keeps black out of its pixels
  EXPECT_EQ((p >> 8) & 0xFF, 0xFFu);
  EXPECT_LE((p >> 16) & 0xFF, 1u);
  // A body mark outside the table shows none.
  control.SendMail(TOUCH_KEYBOARD_MANAGER_ID, TOUCH_MAIL_BODYMARK_PANEL, 1, 99);
  EXPECT_EQ(panel->GetPicture()->GetPixels(), nullptr);
  EXPECT_EQ(panel->GetProbeMark()->GetX() - panel->GetX(), 40);
  EXPECT_EQ(panel->GetProbeMark()->GetY() - panel->GetY(), 40 + HBodyMarkPanel::kTitleHeight);
  EXPECT_EQ(panel->GetProbeMark()->GetDirection(), 3);
  EXPECT_TRUE(panel->IsTicking());
}

TEST_F(BodyMarkPanelTest, AHeldButtonTurnsAtOnceThenWithThe21stTickAndEveryThirdAfter) {
  KeyMail(BODYMARK_PANEL_ROTATE_CW, 7);
  EXPECT_EQ(control.Turns(2), 1);
  const struct {
    int32_t ticks;
    int turns;
  } steps[] = {{20, 1}, {1, 2}, {2, 2}, {1, 3}, {3, 4}};
  for (const auto& s : steps) {
    Ticks(s.ticks);
    EXPECT_EQ(control.Turns(2), s.turns);
  }
  KeyMail(BODYMARK_PANEL_ROTATE_CW, 78);
  Ticks(30);
  EXPECT_EQ(control.Turns(2), 4);
  // A touch gives one turn only.
  KeyMail(BODYMARK_PANEL_ROTATE_CCW, 115);
  Ticks(30);
  EXPECT_EQ(control.Turns(3), 1);
}

TEST_F(BodyMarkPanelTest, TheMarkerIsDraggedButStopsTenPixelsAboveTheBottom) {
  auto* mark = panel->GetProbeMark();
  const int32_t x = panel->GetX() + 200, y = panel->GetY() + 100;
  Touch(0x403a, x, y);
  Touch(0x4039, x + 8, y + 4);
  EXPECT_EQ(mark->GetX() - panel->GetX(), 48);
  EXPECT_EQ(mark->GetY() - panel->GetY(), 79);
  Touch(0x4039, x + 8, y + 295);  // still on the panel, far below the marker's limit
  Touch(0x403b, x + 8, y + 295);
  EXPECT_EQ(mark->GetY() + mark->GetHeight(), panel->GetY() + panel->GetHeight() - 10);
  int moves = 0;
  for (const auto& m : control.mails) moves += m.first == BODYMARK_MAIL_MARKER_AT;
  EXPECT_EQ(moves, 2);
}

TEST_F(BodyMarkPanelTest, UnusedForTenSecondsItHidesAndStopsCounting) {
  Idle(500, 2);
  Settle();
  EXPECT_TRUE(panel->IsShown());
  Idle(1);
  Settle();
  EXPECT_FALSE(panel->IsShown());
  EXPECT_FALSE(panel->IsTicking());
}

}  // namespace
