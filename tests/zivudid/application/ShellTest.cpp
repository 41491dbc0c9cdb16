// The application object and its machine on the test's thread: the order of
// the machine's steps, the mails the application answers, and the window's
// input reaching the holders of focus, mouse and knob.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "AppFixture.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HInputQueues.h"
#include "src/kernel/HResManager.h"
#include "support/TempRoot.h"
#include "zivudid/application/HShellObjects.h"
#include "zivudid/application/HZivudidApp.h"
#include "zivudid/application/preset/HLocalePresetServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HCursor.h"
#include "zivudid/framework/simulator/HGraphObject.h"
#include "zivudid/framework/simulator/HInputEventRing.h"
#include "zivudid/framework/simulator/HScreen.h"
#include "zivudid/framework/widgets/HDateEditCtrl.h"
#include "zivudid/framework/widgets/HMenu.h"
#include "zivudid/framework/widgets/HMenuResManager.h"

namespace {

// Notes every input mail that reaches it as "mail/param/data": keys and
// knob steps come as the holder's broadcasts, pointer mails routed.
class Recorder : public HObject {
 public:
  explicit Recorder(HObject* parent) : HObject(parent, HObject::AutoId{}) {}
  void OnBroadcast(HMessage& r) override { Note(r); }
  intptr_t RouteMailA(HMessage& r) override {
    Note(r);
    return 0;
  }
  void Note(const HMessage& r) {
    if (r.mailId == INPUT_MAIL_KEY || r.mailId == INPUT_MAIL_MOVE || r.mailId == INPUT_MAIL_LEFT_BUTTON ||
        r.mailId == GM_LBUTTON_UP || r.mailId == INPUT_MAIL_KNOB_STEP)
      mails.push_back(std::to_string(r.mailId) + "/" + std::to_string(r.param) + "/" + std::to_string(r.data));
  }
  std::vector<std::string> mails;
};

class ShellTest : public AppFixture {};

TEST_F(ShellTest, TheMachineStepsRunInTheirOrderAndBackwardsOnTheWayDown) {
  EXPECT_TRUE(app->IsRunning());
  EXPECT_EQ(MachineStepTrace(),
            (std::vector<std::string>{"InitPeripheralStandardPC", "InitPlatformStandardPC",
                                      "InitArchitectureStandardPC", "InitArchitectureUltrasound",
                                      "InitPlatformUltrasound", "InitPeripheralUltrasound", "InitImage",
                                      "InitApplication"}));
  // The screen exists from the architecture's step on; the panel after the
  // platform's ultrasound step.
  EXPECT_NE(app->GetScreen(), nullptr);
  // The control panel, image clock, panel monitor, power switch, "Other"
  // menu, debug query object, screen zoom and volume key arbiter.
  for (int32_t id : {10, 26, 342, 351, 1387, 3665, 3900, 3939}) EXPECT_NE(FindObjectById(id), nullptr) << id;

  HObject asker;
  EXPECT_EQ(asker.SendMail(1, APP_MAIL_IS_PRESENT, 0, 0), 1);
  EXPECT_EQ(asker.SendMail(1, LOOP_MAIL_LONG_IDLE, 0, 0), 0);

  ResetMachineStepTrace();
  app->ReleaseUiSources();
  EXPECT_EQ(MachineStepTrace(),
            (std::vector<std::string>{"ExitApplication", "ExitImage", "ExitPeripheralUltrasound",
                                      "ExitPlatformUltrasound", "ExitArchitectureUltrasound",
                                      "ExitArchitectureStandardPC", "ExitPlatformStandardPC",
                                      "ExitPeripheralStandardPC"}));
  EXPECT_EQ(FindObjectById(MACHINE_OBJECT_ID), nullptr);
}

TEST_F(ShellTest, TheDateFieldsFollowTheLocalePresetsAtStartAndWhenPresetsAreApplied) {
  HObject asker;
  Locale_Preset_Data locale{};
  asker.SendMail(LOCALE_STORE_ID, MAIL_LOCALE_RECORD, 24, reinterpret_cast<intptr_t>(&locale));
  EXPECT_EQ(GetSystemDateFormat(), locale.dateFormat);

  locale.dateFormat = locale.dateFormat == 2 ? 1 : 2;
  asker.SendMail(LOCALE_STORE_ID, MAIL_LOCALE_RECORD, 20, reinterpret_cast<intptr_t>(&locale));
  EXPECT_NE(GetSystemDateFormat(), locale.dateFormat);
  asker.PostMail(MAIL_BROADCAST, LOOP_MAIL_RECONFIGURE, 0, 1);  // as the end of Setup does
  Pump();
  EXPECT_EQ(GetSystemDateFormat(), locale.dateFormat);
}

TEST_F(ShellTest, WindowKeysPointerAndWheelReachTheirHolders) {
  auto* widget = new Recorder(app);  // the tree owns it
  HFocusResApplicant focus(widget);
  ASSERT_EQ(focus.Apply(0, 2), 1);
  HMouseResApplicant mouse(widget);
  ASSERT_EQ(mouse.Apply(true, false, 0, 2, true, nullptr, false, nullptr, 0), 1);
  HPanelResApplicant knob(widget, 11);
  ASSERT_EQ(knob.Apply(0, 2), 1);
  Pump();
  widget->mails.clear();

  // Characters, then Ctrl+Left as the window posts it: the program's own
  // key code with the modifiers in the high byte.
  PostInputEvent(INPUT_KEY, 'a', 0, 0);
  PostInputEvent(INPUT_KEY, (4 << 8) | 147, 0, 4);
  Pump();
  EXPECT_EQ(widget->mails, (std::vector<std::string>{"3/97/0", "3/1171/0"}));
  widget->mails.clear();

  // A click at (300, 200): the cursor moves there first, then the button.
  HCursor* cursor = app->GetScreen()->GetCursor();
  ASSERT_NE(cursor, nullptr);
  PostInputEvent(INPUT_LEFT_DOWN, (200 << 16) | 300, 0, 0);
  PostInputEvent(INPUT_LEFT_UP, (200 << 16) | 300, 0, 0);
  Pump();
  EXPECT_EQ(cursor->GetX(), 300);
  EXPECT_EQ(cursor->GetY(), 200);
  // Absolute positions as the holder receives them: y high, x low.
  const std::string at = "/0/" + std::to_string((200 << 16) | 300);
  EXPECT_EQ(widget->mails, (std::vector<std::string>{std::to_string(INPUT_MAIL_MOVE) + at,
                                                     std::to_string(INPUT_MAIL_LEFT_BUTTON) + at,
                                                     std::to_string(GM_LBUTTON_UP) + at}));
  widget->mails.clear();

  // The wheel turned away from the user steps the main knob down.
  PostInputEvent(INPUT_ENCODER, -1, 0x1001, 0);
  PostInputEvent(INPUT_ENCODER, 1, 0x1001, 0);
  Pump();
  ASSERT_EQ(widget->mails.size(), 2u);
  EXPECT_EQ(widget->mails[0].substr(0, widget->mails[0].find('/', 6)), std::to_string(INPUT_MAIL_KNOB_STEP) + "/3");
  EXPECT_EQ(widget->mails[1].substr(0, widget->mails[1].find('/', 6)), std::to_string(INPUT_MAIL_KNOB_STEP) + "/2");
}

TEST_F(ShellTest, TheOtherMenuOpensOnTheMainScreenAndTheWheelWalksItsRows) {
  // The rows' function items come from the program's own table.
  HObject asker;
  asker.SendMail(OTHER_MENU_MANAGER_ID, 597, 0, 0);
  Pump();
  auto* manager = dynamic_cast<HMenuResManager*>(FindObjectById(HMenuResManager::kId));
  ASSERT_NE(manager, nullptr);
  ASSERT_NE(manager->GetMenu(), nullptr);
  EXPECT_EQ(asker.SendMail(OTHER_MENU_MANAGER_ID, 24970, 0, 0), 1);
  asker.SendMail(HMenuResManager::kId, MENU_RES_SHOW, 0, 1);
  Pump();
  HCascadingMenu* menu = manager->GetMenu();
  EXPECT_EQ(asker.SendMail(HMenuResManager::kId, MENU_RES_IS_SHOWN, 0, 0), 1);
  EXPECT_EQ(menu->GetParent(), GetSystemLayer());
  // The "Other" title heads the page; the rows the knob can reach follow.
  auto* title = dynamic_cast<HMenuTitle*>(menu->Elements().at(0));
  ASSERT_NE(title, nullptr);
  EXPECT_STREQ(title->Elements().at(0)->GetText(), "Other");
  // The title also holds the imaging modes' titles the imaging tree gives
  // it, those not greyed here: B's and the volume's two.
  std::vector<HMenuElement*> rows, heads;
  const std::vector<HMenuElement*>& inTitle = title->Elements();
  for (HMenuElement* e : menu->Navigation())
    if (!e->IsDisabled() && e->GetKind() != MENU_KIND_STATIC)
      (std::find(inTitle.begin(), inTitle.end(), e) != inTitle.end() ? heads : rows).push_back(e);
  std::vector<std::string> headTexts;
  for (HMenuElement* e : heads) headTexts.push_back(e->GetText() ? e->GetText() : "");
  EXPECT_EQ(headTexts, (std::vector<std::string>{"B", "3D/4D", "3D/4D"}));
  // "Biopsy" stands among them but cannot be chosen: no probe here takes a
  // bracket.
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_TRUE(GetFuncItemCatalog().IsItemMasked(53330));
  EXPECT_TRUE(std::any_of(menu->Navigation().begin(), menu->Navigation().end(), [](HMenuElement* e) {
    return e->IsDisabled() && std::string(e->GetText() ? e->GetText() : "") == "Biopsy";
  }));
  EXPECT_STREQ(rows[1]->GetText(), "Setup");
  // How "Reprise" plays, and what.
  EXPECT_STREQ(rows[2]->GetText(), "Reprise Setting");
  // Stored files come in through the file manager's rows, and the frozen
  // cine leaves through it.
  EXPECT_STREQ(rows[3]->GetText(), "Load BMP");
  EXPECT_STREQ(rows[5]->GetText(), "Save AVI");
  EXPECT_STREQ(rows[6]->GetText(), "File Manager");
  // The jobs waiting in the printers' queues.
  EXPECT_STREQ(rows[7]->GetText(), "Print job manage");
  // The select key and the knob reach the rows through the strategies that
  // start-up installed.
  auto* setup = dynamic_cast<HMenuItemElem*>(rows[1]);
  ASSERT_NE(setup, nullptr);
  EXPECT_NE(setup->GetStrategy(), nullptr);
  ASSERT_EQ(menu->GetCurrentItem(), rows[0]);
  // The wheel as the window reports it: each notch one step of the main knob.
  PostInputEvent(INPUT_ENCODER, 1, 0x1001, 0);
  Pump();
  EXPECT_EQ(menu->GetCurrentItem(), rows[1]);
  PostInputEvent(INPUT_ENCODER, -1, 0x1001, 0);
  PostInputEvent(INPUT_ENCODER, -1, 0x1001, 0);
  Pump();
  // Back past the first row: the title's last mode title.
  ASSERT_FALSE(heads.empty());
  EXPECT_EQ(menu->GetCurrentItem(), heads.back());
  asker.SendMail(HMenuResManager::kId, MENU_RES_SHOW, 0, 0);
  Pump();
  EXPECT_FALSE(menu->IsShown());
  // The pointer in the menu's hot area shows it again through the show-menu
  // function.
  const int32_t x = Layout("MENU_HOTSPOT_X") + 5, y = Layout("MENU_HOTSPOT_Y") + 5;
  PostInputEvent(INPUT_POINTER_ABS, (y << 16) | x, 0, 0);
  Pump();
  EXPECT_TRUE(manager->GetMenu() && manager->GetMenu()->IsShown());
  // 3D/4D reaches the chief controller, the wide view its switch (which
  // asks the display modes and announces what came of it).
  EXPECT_FALSE(GetFuncItemCatalog().IsItemMasked(53429));
  EXPECT_FALSE(GetFuncItemCatalog().IsItemMasked(53428));
  HFuncItem volume, wide;
  GetFuncItemCatalog().Find(volume, 53428);
  EXPECT_EQ(volume.receiver, 3562);
  GetFuncItemCatalog().Find(wide, 53429);
  EXPECT_EQ(wide.receiver, 3942);
  EXPECT_EQ(wide.stateMail, 2458);
}

}  // namespace
