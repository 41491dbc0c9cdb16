// The main view as the program builds it: the screen object with its
// furniture and drawing layers after start-up, the start-up picture and
// progress, the recorder's label and the corner buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "src/kernel/HInputQueues.h"
#include "src/kernel/HInterrupt.h"
#include "support/BmpFile.h"
#include "support/TempRoot.h"
#include "zivudid/application/Gui/HAppLayer.h"
#include "zivudid/application/Gui/HDiffConicAcceleratorStrategy.h"
#include "zivudid/application/Gui/HParamLayer.h"
#include "zivudid/application/Gui/HStartupPictureUIDel.h"
#include "zivudid/application/Gui/HSysTimeFuncToolButton.h"
#include "zivudid/application/Gui/HWlanUi.h"
#include "zivudid/application/Gui/TouchScreen/HBodyMarkPanel.h"
#include "zivudid/application/Gui/TouchScreen/HMeasPanel.h"
#include "zivudid/application/Gui/TouchScreen/HTGCDialog.h"
#include "zivudid/application/Gui/TouchScreen/HTouchKeyBoard.h"
#include "zivudid/application/Gui/TouchScreen/HTouchManager.h"
#include "zivudid/application/HZivudidApp.h"
#include "zivudid/application/HPowerSwitch.h"
#include "zivudid/application/HZivudidView.h"
#include "zivudid/application/periapp/HStandbyDlg.h"
#include "zivudid/application/deliver/HDeliverPanel.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/keypresets/HScreenSaver.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/commontool/HStopwatch.h"
#include "zivudid/framework/simulator/HDIB.h"
#include "zivudid/framework/widgets/HMenuResManager.h"
#include "zivudid/framework/widgets/HMenuSpecs.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HInputEventRing.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HSysToolBar.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {

// The view is looked up once per test from the program that the base fixture has already started.
// Tests post mails to it or call it directly, then read its state back through its getters.
class MainViewTest : public AppFixture {
 protected:
  // The cast yields null when the program's screen is of another type, so tests assert the pointer
  // before following it.
  MainViewTest() : view(dynamic_cast<HZivudidView*>(app->GetScreen())) {}
  // Pointers travel in the integer data argument, so whatever they point to must live at least
  // until the call returns. Tests read the result straight afterwards, without pumping the message
  // loop.
  intptr_t Mail(int32_t mail, uint16_t param, intptr_t data) { return app->SendMail(SCREEN_OBJECT_ID, mail, param, data); }

  HZivudidView* view;
};

TEST_F(MainViewTest, StartUpLeavesTheViewWithItsLayersUnderTheSystemLayerAndItsFurnitureOnTop) {
  ASSERT_NE(view, nullptr);
  HAppLayer* layer = view->GetAppLayer();
  ASSERT_NE(layer, nullptr);
  // An exact count: adding or dropping a drawing layer means changing this number too.
  EXPECT_EQ(layer->GraphChildren().size(), 6u);
  // The last child draws on top: the system layer and the topmost layer
  // come after every drawing layer.
  const std::vector<HGraphObject*> children = view->GraphChildren();
  EXPECT_EQ(children.front(), layer);
  // Gives an object's drawing position; one that is not a child yields the list's size and so
  // compares as later than every child.
  const auto at = [&children](HGraphObject* g) { return std::find(children.begin(), children.end(), g) - children.begin(); };
  EXPECT_LT(at(view->GetSystemLayer()), at(view->GetTopmostLayer()));
  EXPECT_NE(dynamic_cast<HSysToolBar*>(FindObjectById(SYS_TOOL_BAR_ID)), nullptr);
  EXPECT_EQ(FindObjectById(SYS_TOOL_BAR_ID)->GetParent(), view->GetTopmostLayer());
  // Both trackball slots follow the main view's curve.
  for (int32_t mail : {INPUT_MAIL_GET_SCREEN_ACCEL, INPUT_MAIL_GET_HOLDER_ACCEL})
    EXPECT_NE(dynamic_cast<HDiffConicAcceleratorStrategy*>(
                  reinterpret_cast<HMouseAcceleratorStrategy*>(app->SendMail(MOUSE_MANAGER_ID, mail, 0, 0))),
              nullptr);
  // The touch manager made the measurement pad and the body-mark panel.
  EXPECT_NE(dynamic_cast<HMeasPanel*>(FindObjectById(TOUCH_MEAS_PANEL_ID)), nullptr);
  EXPECT_NE(dynamic_cast<HBodyMarkPanel*>(FindObjectById(TOUCH_BODYMARK_PANEL_ID)), nullptr);
  // The clock sits on the system tool bar.
  auto* clock = dynamic_cast<HSysTimeFuncToolButton*>(FindObjectById(SYSTIME_BUTTON_ID));
  ASSERT_NE(clock, nullptr);
  EXPECT_EQ(clock->GetParent(), FindObjectById(SYS_TOOL_BAR_ID));
  for (int32_t id : {VIEW_BACK_BUTTON_ID, VIEW_EXIT_BUTTON_ID, DELIVER_MANAGER_ID, WLAN_UI_MANAGER_ID})
    EXPECT_NE(view->FindChildById(id), nullptr) << id;
  // The start-up screen is gone and the parameter layer's second phase ran.
  EXPECT_EQ(view->GetStartupPicture(), nullptr);
  EXPECT_EQ(view->GetStartupProgress(), nullptr);
  EXPECT_NE(layer->GetParamLayer()->GetDateCtrl(), nullptr);
}

TEST_F(MainViewTest, TheViewMakesTheTouchManagerWithTheKeyboardFromTheTouchLookAndThePanelOnTheSystemLayer) {
  ASSERT_NE(view, nullptr);
  auto* manager = dynamic_cast<HTouchManager*>(FindObjectById(TOUCH_KEYBOARD_MANAGER_ID));
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->GetParent(), view);
  ASSERT_NE(manager->GetKeyboard(), nullptr);
  EXPECT_EQ(manager->GetKeyboard()->GetParent(), view);
  EXPECT_EQ(manager->GetKeyboard()->GetObjectId(), TOUCH_KEYBOARD_ID);
  // Start-up creates the keyboard but leaves it hidden.
  EXPECT_FALSE(manager->GetKeyboard()->IsShown());
  EXPECT_EQ(manager->GetTgcPanel()->GetParent(), view->GetSystemLayer());
  // The button is reachable by id from the view, and must be the very object the manager holds,
  // not a second one.
  EXPECT_EQ(view->FindChildById(TOUCH_SWITCH_BUTTON_ID), manager->GetSwitchButton());
}

TEST_F(MainViewTest, StatusMailsWriteTheStartUpTextAndStepTheBarWithinItsRange) {
  root.WriteFile("D:\\T7\\startup.bmp", BmpFile(16, 8));
  static const char kPath[] = "D:\\T7\\startup.bmp";
  // While this stub lives, mail 623 to object 270 is answered with the address of kPath; static
  // storage keeps that address valid throughout.
  Stub maintenance(app, 270, 623, reinterpret_cast<intptr_t>(kPath));
  // Without a picture the status mails change nothing.
  Mail(VIEW_MAIL_STARTUP_SCREEN, 1, 0);
  Mail(SCREEN_MAIL_STARTUP_STATUS, 5, reinterpret_cast<intptr_t>("ignored"));
  // Parameter 1 brings up the bar without a picture. It stands at 7, and the five steps sent have
  // not moved it.
  EXPECT_EQ(view->GetStartupProgress()->GetPos(), 7);
  Mail(VIEW_MAIL_STARTUP_SCREEN, 0, 0);
  HPicture* picture = view->GetStartupPicture();
  ASSERT_NE(picture, nullptr);
  // The rectangle comes from the bitmap's own size, 16 by 8, placed at the origin.
  EXPECT_EQ(picture->GetRect(), HRect(0, 0, 16, 8));
  EXPECT_NE(dynamic_cast<HStartupPictureUIDel*>(picture->GetUIDelegate()), nullptr);  // it writes the status
  // A repeated request must keep the existing picture rather than make a second one.
  Mail(VIEW_MAIL_STARTUP_SCREEN, 0, 0);
  EXPECT_EQ(view->GetStartupPicture(), picture);
  // The cases share one bar, so their order matters. From 7, 0 steps stay at 7; 21 steps are
  // ignored outright, not capped; 5 steps give 7 + 5 = 12; 20 steps would give 32 but stop at 20.
  const struct {
    uint16_t steps;
    int32_t position;
  } cases[] = {{0, 7}, {21, 7}, {5, 12}, {20, 20}};
  for (const auto& c : cases) {
    const std::string text = "step " + std::to_string(c.steps);
    Mail(SCREEN_MAIL_STARTUP_STATUS, c.steps, reinterpret_cast<intptr_t>(text.c_str()));
    // The text is replaced every time, even for the 21 steps that leave the bar where it was.
    EXPECT_EQ(picture->GetText(), text);
    EXPECT_EQ(view->GetStartupProgress()->GetPos(), c.position) << c.steps;
  }
}

TEST_F(MainViewTest, TheRecorderLabelAndTheApplicationLayerFollowTheRecorderMails) {
  Mail(VIEW_MAIL_RECORD_LABEL_OFF, 0, 0);  // nothing to delete
  Mail(VIEW_MAIL_RECORD_LABEL_ON, 0, 0);
  HColorChangableWidget* label = view->GetRecordTimeLabel();
  ASSERT_NE(label, nullptr);
  // Switching on twice keeps the first label, so the pointer taken above stays good.
  Mail(VIEW_MAIL_RECORD_LABEL_ON, 0, 0);
  EXPECT_EQ(view->GetRecordTimeLabel(), label);
  Mail(VIEW_MAIL_RECORD_TIME, 0, reinterpret_cast<intptr_t>("00:12"));
  EXPECT_EQ(label->GetText(), std::string("00:12"));
  Mail(VIEW_MAIL_RECORD_LABEL_OFF, 0, 0);
  // The view has let go of the label, so the local pointer must not be used from here on.
  EXPECT_EQ(view->GetRecordTimeLabel(), nullptr);
  Mail(VIEW_MAIL_HIDE_APP_LAYER, 0, 0);
  EXPECT_FALSE(view->GetAppLayer()->IsShown());
  Mail(VIEW_MAIL_SHOW_APP_LAYER, 0, 0);
  EXPECT_TRUE(view->GetAppLayer()->IsShown());
}

// The standby question's answers, counted.
int g_asked = 0;
// The comma operator counts the call first and then yields the answer. The runner is given as a
// plain function address, so the count lives in a global instead of a capture.
intptr_t AnswerCancel() { return ++g_asked, STANDBY_CANCEL; }
intptr_t AnswerShutdown() { return ++g_asked, STANDBY_SHUTDOWN; }

TEST_F(MainViewTest, TheExitButtonAsksFirstThenFreezesTheImageAndAsksThePowerSwitchToEnd) {
  // The machine's imaging root answers whether the image stands still.
  HObject asker;
  // Answer 0 means the image is live and 1 that it is frozen. Starting from 0 is a precondition,
  // or the later change to 1 would prove nothing.
  ASSERT_EQ(asker.SendMail(3761, 24973, 0, 0), 0) << "live after start-up";
  HChildMessage back{VIEW_BACK_BUTTON_ID, 4, 0, 0, 0};
  // The back button sends the same kind of notification, and must not freeze the image.
  view->OnChildMail(back);
  EXPECT_EQ(asker.SendMail(3761, 24973, 0, 0), 0);
  g_asked = 0;
  HChildMessage exitClick{VIEW_EXIT_BUTTON_ID, 4, 0, 0, 0};
  // The runner answers in place of the standby dialog, so no modal loop waits for a user.
  SetStandbyRunner(&AnswerCancel);
  view->OnChildMail(exitClick);
  EXPECT_EQ(g_asked, 1);
  EXPECT_EQ(asker.SendMail(3761, 24973, 0, 0), 0) << "cancelled: still live";
  // Bit 31 of the pending interrupts carries the request to end: clear after a cancel, set after a
  // confirmed shutdown.
  EXPECT_EQ(PendingInterrupts() & 0x80000000u, 0u);
  SetStandbyRunner(&AnswerShutdown);
  view->OnChildMail(exitClick);
  // Taken out again so that the canned answer does not reach beyond this test.
  SetStandbyRunner(nullptr);
  EXPECT_EQ(g_asked, 2);
  EXPECT_EQ(asker.SendMail(3761, 24973, 0, 0), 1);
  EXPECT_NE(PendingInterrupts() & 0x80000000u, 0u);
}

TEST_F(MainViewTest, TheMainMenuOpensOnOneMailAndClosesOnTheNextOrOnTheCloseMail) {
  const std::unique_ptr<HCascadingMenuSpec> spec = HZivudidView::BuildMainMenu();
  std::vector<int32_t> rows;
  for (int32_t i = 0; i < spec->GetChildCount(); ++i)
    rows.push_back(static_cast<const HMenuItemSpec*>(spec->GetChild(i))->GetFunctionId());
  // The comparison covers order as well as content, so moving a row fails just as removing one
  // does.
  EXPECT_EQ(rows, (std::vector<int32_t>{53280, 53252, 53253, 53270, 53275, 53281, 53279, 53305, 44984, 45065, 45168}));
  EXPECT_STREQ(spec->GetTitle(), "Menu");

  auto* menus = dynamic_cast<HMenuResManager*>(FindObjectById(HMenuResManager::kId));
  ASSERT_NE(menus, nullptr);
  // Publishing names no receiver, so the view has to react through its own subscription, whoever
  // the sender is.
  HObject anyone;
  // The steps run on one menu state. Closing a closed menu is harmless, at the start and again at
  // the end, while toggling flips the state: shown, hidden, shown.
  struct Step {
    int32_t mail;
    bool shown;
  } steps[] = {{VIEW_MAIL_CLOSE_MENU, false}, {VIEW_MAIL_TOGGLE_MENU, true}, {VIEW_MAIL_TOGGLE_MENU, false},
               {VIEW_MAIL_TOGGLE_MENU, true}, {VIEW_MAIL_CLOSE_MENU, false}, {VIEW_MAIL_CLOSE_MENU, false}};
  for (const Step& step : steps) {
    anyone.PublishMail(step.mail, 0, 0);
    EXPECT_EQ(menus->IsMenuShown(), step.shown) << "after mail " << step.mail;
  }
  // Closed, the view no longer holds the menu: the next mail opens it again.
  anyone.PublishMail(VIEW_MAIL_TOGGLE_MENU, 0, 0);
  EXPECT_TRUE(menus->IsMenuShown());
}

TEST_F(MainViewTest, TheScreenSaverCoversTheScreenOnlyWhenPowerSaveAsksAndGoesWithItsTimer) {
  Mail(VIEW_MAIL_SCREEN_SAVER_OFF, 0, 0);  // none yet: nothing happens
  // Data 1 must not bring up a saver; data 0 does.
  Mail(VIEW_MAIL_SCREEN_SAVER_ON, 0, 1);
  EXPECT_EQ(view->GetScreenSaver(), nullptr);
  Mail(VIEW_MAIL_SCREEN_SAVER_ON, 0, 0);
  HMotionLogoScreenSaver* saver = view->GetScreenSaver();
  ASSERT_NE(saver, nullptr);
  // Over everything else, the whole screen; without a configured picture a
  // grey block.
  EXPECT_EQ(view->GetTopmostLayer()->GetLastChild(), saver);
  EXPECT_EQ(saver->GetWidth(), 1368);
  EXPECT_EQ(saver->GetHeight(), 768);
  ASSERT_EQ(saver->GetPicture().GetWidth(), 120);
  ASSERT_EQ(saver->GetPicture().GetHeight(), 60);
  // The mask drops the top byte, so only the three colour bytes are compared.
  EXPECT_EQ(saver->GetPicture().GetPixels()[0] & 0xFFFFFF, 0x808080u);
  EXPECT_GE(saver->GetPictureX(), 0);
  // The start position is not fixed, so only its limits are checked: x up to 1368 - 120 = 1248 and
  // y up to 768 - 60 = 708 keep the whole picture on screen.
  EXPECT_LE(saver->GetPictureX(), 1368 - 120);
  EXPECT_LE(saver->GetPictureY(), 768 - 60);

  // Its timer moves the picture on the test's clock; the saver's end stops it.
  HManualCommonTimerImp clock;
  InstallCommonTimer(&clock);
  // The program may have timers of its own running, so later counts are compared with this one
  // instead of with zero.
  const int32_t timersBefore = ActiveTimerCount();
  saver->StartTimer(500000);
  EXPECT_EQ(ActiveTimerCount(), timersBefore + 1);
  int32_t moves = 0;
  for (int i = 0; i < 4; ++i) {
    const int32_t x = saver->GetPictureX(), y = saver->GetPictureY();
    clock.Advance(500000);
    ServiceTimers();
    // A change in either coordinate adds one. A single step may leave the picture where it was, so
    // one move in four periods is enough.
    moves += x != saver->GetPictureX() || y != saver->GetPictureY();
  }
  EXPECT_GT(moves, 0);
  Mail(VIEW_MAIL_SCREEN_SAVER_OFF, 0, 0);
  EXPECT_EQ(view->GetScreenSaver(), nullptr);
  EXPECT_EQ(ActiveTimerCount(), timersBefore);
  // One more period passes after the saver has gone: a timer left behind would now call into a
  // deleted object.
  clock.Advance(500000);
  ServiceTimers();
}

TEST_F(MainViewTest, AScreenWidePictureAlwaysStandsAtTheLeftEdge) {
  // Two rows of 1368 pixels at four bytes each, 10944 bytes; the bitmap's constructor takes the
  // height before the width.
  std::vector<uint8_t> bits(1368 * 4 * 2, 0x40);
  HDIB wide(2, 1368, 32, bits.data());
  Stub maintenance(app, MAINTENANCE_SERVER_ID, MAINT_MAIL_SCREEN_SAVER_BITMAP, reinterpret_cast<intptr_t>(&wide));
  // Repeated with a new saver each time because a single start at 0 could be chance. The free
  // width is 1368 - 1368 = 0, which leaves 0 as the only valid x.
  for (int i = 0; i < 8; ++i) {
    HMotionLogoScreenSaver saver(view->GetTopmostLayer());
    EXPECT_EQ(saver.GetPicture().GetWidth(), 1368);
    EXPECT_EQ(saver.GetPictureX(), 0);
    // Moves the picture directly, with no timer or clock involved.
    saver.Step();
    EXPECT_EQ(saver.GetPictureX(), 0);
  }
}

}  // namespace
