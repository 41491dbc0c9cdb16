// The touch manager: what the switch file and the switch say about the
// keyboard, the conditions under which it drops every request, and the
// routing of the panel requests.
#include <gtest/gtest.h>

#include "TouchFixture.h"
#include "zivudid/application/Gui/TouchScreen/HTGCDialog.h"
#include "zivudid/application/Gui/TouchScreen/HTouchKeyBoard.h"
#include "src/kernel/HProjectOption.h"
#include "zivudid/application/UltraSys/Para/HZivudidDspPara.h"
#include "zivudid/framework/simulator/HScreen.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {
// The control panel's answer to the status question: its record's first
// word.
class PanelStatus : public HObject {
 public:
  // Takes object id 10, the id under which the control panel is looked up, so it has to exist
  // before the manager handles a request.
  PanelStatus(HObject* parent, uint16_t word) : HObject(parent, 10), m_word(word) {}
  void OnMail(HMessage& r) override {
    // Any other question, or one without a buffer, is left unanswered: neither the buffer nor the
    // result is touched.
    if (r.mailId != 564 || r.param != 2 || !r.data) return;
    *reinterpret_cast<uint16_t*>(r.data) = m_word;
    r.result = 1;
  }

 private:
  uint16_t m_word;
};

// A panel made by a maker: where it stands and what it is told.
class RecordingPanel : public HWidget {
 public:
  RecordingPanel(HObject* parent, int32_t id, int32_t x, int32_t y) : HWidget(parent, id, x, y, 100, 50) {}
  void OnMail(HMessage& r) override {
    // Notes only the two panel mails, as "mail/param/data", for example "23890/1/77". Every mail,
    // noted or not, still goes on to HWidget.
    if (r.mailId == TOUCH_MAIL_BODYMARK_PANEL || r.mailId == TOUCH_MAIL_MEAS_PANEL)
      mails.push_back(std::to_string(r.mailId) + "/" + std::to_string(r.param) + "/" + std::to_string(r.data));
    HWidget::OnMail(r);
  }
  std::vector<std::string> mails;
};
// Has the signature SetTouchPanelMaker takes. The new panel is handed to the caller, and this test
// file never deletes it.
HWidget* MakeRecordingPanel(HObject* parent, int32_t id, int32_t x, int32_t y) {
  return new RecordingPanel(parent, id, x, y);
}

class TouchManagerTest : public TouchTest {
 protected:
  void TouchSwitch() {
    Touch(GM_TOUCH_DOWN, 1340, 750);
    Touch(GM_TOUCH_UP, 1340, 750);
  }
  bool KeyboardShown() const { return manager->GetKeyboard()->IsKeyboardShown(); }
};
}  // namespace

TEST_F(TouchManagerTest, TheSwitchFileSaysWhetherTheKeyboardMayAppearAndIsMadeWhenMissing) {
  const struct {
    const char* file;  // nullptr: no file
    bool enabled;
    // Built with a count because a plain "\0" literal would give an empty string instead of one
    // zero byte. The file must hold exactly that byte after a missing or empty start.
    std::string after;
  } cases[] = {
      {nullptr, false, std::string(1, '\0')},
      {"", false, std::string(1, '\0')},
      {"\x01", true, "\x01"},
      {"\x07", true, "\x07"},
  };
  for (const auto& c : cases) {
    // The row without a file has to run first, since making the manager creates the file and later
    // rows overwrite it. The last row shows that 7 also counts as on and is not rewritten to 1.
    if (c.file) root.WriteFile(kSwitchFile, c.file);
    MakeManager();
    EXPECT_EQ(manager->IsKeyboardEnabled(), c.enabled) << (c.file ? c.file : "none");
    EXPECT_EQ(FileBytes(kSwitchFile), c.after);
    Mail(MAIL_TOUCH_KEYBOARD, 1, 300);
    EXPECT_EQ(KeyboardShown(), c.enabled);
    // The next row needs a new manager, because the switch file is read while the manager is being
    // made.
    DropManager();
  }
}

TEST_F(TouchManagerTest, TouchingTheSwitchTogglesAndRemembersItAndSwitchingOffHidesTheKeyboard) {
  // Stands at id 5 to collect what the manager sends there, each mail noted as "mail/param".
  MailRecorder ime(App(), 5);
  MakeManager();
  HTouchKBButton* button = manager->GetSwitchButton();
  std::string picture;
  button->GetSkinBitmapName(picture);
  EXPECT_EQ(picture, "touch_kb_disable");
  Click(1340, 750);  // the mouse does not toggle it
  EXPECT_FALSE(manager->IsKeyboardEnabled());

  TouchSwitch();
  EXPECT_TRUE(manager->IsKeyboardEnabled());
  // The file already holds the new state here, while the manager is still alive, so it is not left
  // for shutdown to write.
  EXPECT_EQ(FileBytes(kSwitchFile), "\x01");
  button->GetSkinBitmapName(picture);
  EXPECT_EQ(picture, "touch_kb");
  Mail(MAIL_TOUCH_KEYBOARD, 1, 300);
  EXPECT_TRUE(KeyboardShown());

  TouchSwitch();
  EXPECT_FALSE(manager->IsKeyboardEnabled());
  EXPECT_EQ(FileBytes(kSwitchFile), std::string(1, '\0'));
  EXPECT_FALSE(KeyboardShown());
  // Showing the keyboard and switching it off have together sent a single mail, 8 with parameter
  // 0.
  EXPECT_EQ(ime.mails, (std::vector<std::string>{"8/0"}));
  // A hide request still works and still ends the pending input.
  Mail(MAIL_TOUCH_KEYBOARD, 1, 300);
  EXPECT_FALSE(KeyboardShown());
  Mail(MAIL_TOUCH_KEYBOARD, 0);
  EXPECT_EQ(ime.mails, (std::vector<std::string>{"8/0", "8/0"}));
}

TEST_F(TouchManagerTest, NoRequestHasAnEffectWithoutTheTouchScreenOrWhileThePanelLocksIt) {
  const struct {
    int32_t option;
    int32_t status;  // -1: no control panel
    bool served;
  } cases[] = {{1, -1, true}, {0, -1, false}, {1, 0x0400, false}, {1, 0x0401 & ~0x0400, true}};
  // With the switch on, a keyboard that stays hidden below can only be due to the option or the
  // panel's lock.
  root.WriteFile(kSwitchFile, "\x01");
  for (const auto& c : cases) {
    HProjectOption::GetInstance().SetNumber(PROJECT_OPTION_TOUCH_SCREEN, c.option);
    std::unique_ptr<PanelStatus> panel;
    // The last row works out to 0x0401 & ~0x0400 = 0x0001: a non-zero word without bit 0x0400 does
    // not lock. With -1 nobody answers at id 10, and that counts as unlocked.
    if (c.status >= 0) panel = std::make_unique<PanelStatus>(App(), static_cast<uint16_t>(c.status));
    MailRecorder ime(App(), 5);
    MakeManager();
    // Withdrawing and restoring the permission leaves the keyboard allowed, so the show request
    // after it can succeed. In a served row the whole sequence sends id 5 exactly one mail.
    Mail(TOUCH_MAIL_KEYBOARD_ALLOWED, 0);
    Mail(TOUCH_MAIL_KEYBOARD_ALLOWED, 1);
    Mail(MAIL_TOUCH_KEYBOARD, 1, 300);
    Mail(HGainTableParameter::kTouchMail, 1);
    Settle();
    EXPECT_EQ(KeyboardShown(), c.served) << c.option << " " << c.status;
    EXPECT_EQ(manager->GetTgcPanel()->IsShown(), c.served);
    EXPECT_EQ(ime.mails.size(), c.served ? 1u : 0u);
    // Drops the manager while the panel and the recorder of this row still exist; both go at the
    // end of the loop body.
    DropManager();
  }
}

TEST_F(TouchManagerTest, PanelRequestsReachThePanelsTheirMakersBuiltHiddenOnTheSystemLayer) {
  // The makers must be set before MakeManager, which builds the panels through them.
  SetTouchPanelMaker(TOUCH_BODYMARK_PANEL_ID, &MakeRecordingPanel);
  SetTouchPanelMaker(TOUCH_MEAS_PANEL_ID, &MakeRecordingPanel);
  MakeManager();
  // The makers outlive this test's manager, so they are reset for the tests that follow. The
  // panels already built stay.
  SetTouchPanelMaker(TOUCH_BODYMARK_PANEL_ID, nullptr);
  SetTouchPanelMaker(TOUCH_MEAS_PANEL_ID, nullptr);
  // The cast gives null if the manager built some other widget, and the ASSERT below then stops
  // the test before the pointer is used.
  auto* bodyMark = dynamic_cast<RecordingPanel*>(manager->GetBodyMarkPanel());
  auto* meas = dynamic_cast<RecordingPanel*>(manager->GetMeasPanel());
  ASSERT_NE(bodyMark, nullptr);
  ASSERT_NE(meas, nullptr);
  for (HWidget* panel : {static_cast<HWidget*>(bodyMark), static_cast<HWidget*>(meas), 
                         static_cast<HWidget*>(manager->GetTgcPanel())}) {
    EXPECT_EQ(panel->GetParent(), SystemLayer());
    EXPECT_FALSE(panel->IsShown());
  }
  EXPECT_EQ(bodyMark->GetX(), 1048);
  EXPECT_EQ(bodyMark->GetY(), 60 + 40);
  EXPECT_EQ(meas->GetX(), 1000);
  EXPECT_EQ(meas->GetY(), 70);
  EXPECT_EQ(manager->GetTgcPanel()->GetX(), kTgcX);
  EXPECT_EQ(manager->GetTgcPanel()->GetY(), kTgcY);
  Mail(TOUCH_MAIL_BODYMARK_PANEL, 1, 77);
  Mail(TOUCH_MAIL_BODYMARK_PANEL, 0);
  Mail(TOUCH_MAIL_MEAS_PANEL, 1);
  // 0x5D54 is 23892, the number right after the measurement panel's 23891. Neither panel may note
  // it.
  Mail(0x5D54 /* unused */, 1);
  EXPECT_EQ(bodyMark->mails, (std::vector<std::string>{"23890/1/77", "23890/0/0"}));
  EXPECT_EQ(meas->mails, (std::vector<std::string>{"23891/1/0"}));
}
