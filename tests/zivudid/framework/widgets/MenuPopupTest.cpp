// Popup rows and their sub-menus: opening after the pointer rests, at once on
// a click or the select key, closing by time, by another popup, by a dialog
// and by the sub-menu's own rows; where the sub-menu goes; the area the menu
// covers with it open; and the command rows' marks, reports and hooks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/framework/simulator/HDisplayStartup.h"
#include "zivudid/framework/simulator/HSdlPresenter.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HBaseDialog.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HMenu.h"
#include "zivudid/framework/widgets/HMenuCmdSelectable.h"
#include "zivudid/framework/widgets/HMenuResManager.h"
#include "zivudid/framework/widgets/HMenuPopup.h"
#include "zivudid/framework/widgets/HMenuSpecs.h"
#include "zivudid/framework/widgets/HScrollView.h"

namespace {

int32_t LayoutValue(const char* key) { return HLayoutInfoFile::Instance().GetValue(key); }

// Receives the mails the UI centre turns the rows' input into.
class CommandReceiver : public HObject {
 public:
  static constexpr int32_t kId = 7101, kMail = 1600;
  explicit CommandReceiver(HObject* parent) : HObject(parent, kId) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == kMail) runs.push_back(static_cast<int32_t>(r.data));
  }
  std::vector<int32_t> runs;
};

class MenuPopupTest : public WidgetHarness {
 protected:
  MenuPopupTest() : receiver(App()) {
    // Functions 100.. run through the receiver, each with its own data word.
    for (int32_t id = 100; id < 110; ++id) {
      HFuncItem item;
      item.Set(id, 6, 0, CommandReceiver::kId, CommandReceiver::kMail, 0, id, 0, "function", 1, "", 0);
      GetFuncItemCatalog().AddItem(item);
    }
  }
  // A command row (100), then two popup rows: "More" with 101..103 and
  // "Less" with 104..105; shown and operated at (x, y).
  HCascadingMenu* Build(int32_t x = 0, int32_t y = 0) {
    spec = std::make_unique<HCascadingMenuSpec>(nullptr, 10);
    spec->AddElement(new HMenuCustomCmdItemSpec(100, "first"));
    auto* more = new HMenuPopupItemSpec("More");
    for (int32_t id = 101; id <= 103; ++id) more->AddElement(new HMenuCustomCmdItemSpec(id, "sub"));
    spec->AddElement(more);
    auto* less = new HMenuPopupItemSpec("Less");
    for (int32_t id = 104; id <= 105; ++id) less->AddElement(new HMenuCustomCmdItemSpec(id, "sub"));
    spec->AddElement(less);
    menu.reset(ShowActiveMenu(SystemLayer(), *spec, x, y, 200));
    Settle();
    return menu.get();
  }
  HMenuPopupItem* Popup(size_t i) { return dynamic_cast<HMenuPopupItem*>(menu->Elements().at(i)); }
  void PointAt(HGraphObject* o) { MovePointer(o->GetX() + o->GetWidth() / 2, o->GetY() + o->GetHeight() / 2); }
  void PointAway() { MovePointer(1300, 700); }
  int32_t StateOf(HMenuPopupItem* item) { return item->GetState()->GetStateIndex(); }

  CommandReceiver receiver;
  std::unique_ptr<HCascadingMenuSpec> spec;
  std::unique_ptr<HCascadingMenu> menu;
};

TEST_F(MenuPopupTest, RestingOnARowOpensItsSubMenuOnlyAfterTheDelayAndAClickClosesIt) {
  Build();
  HMenuPopupItem* more = Popup(1);
  ASSERT_NE(more, nullptr);
  const int32_t delay = LayoutValue("PopupMenu_Delay_Time");
  // Leaving before the delay ran out goes back to rest without opening.
  PointAt(more);
  EXPECT_EQ(StateOf(more), 1);
  Idle(delay);
  PointAway();
  EXPECT_EQ(StateOf(more), 0);
  Idle(1);
  EXPECT_EQ(more->GetSubMenu(), nullptr);

  PointAt(more);
  Idle(delay);
  EXPECT_FALSE(more->IsOpen());
  Idle(1);
  ASSERT_TRUE(more->IsOpen());
  HPopupCascadingMenu* sub = more->GetSubMenu();
  ASSERT_NE(sub, nullptr);
  EXPECT_TRUE(sub->IsShown());
  EXPECT_EQ(sub->GetParent(), GetTopmostGraphObject());
  // Three rows and the Return row; beside the row, at its height.
  ASSERT_EQ(sub->Navigation().size(), 4u);
  EXPECT_EQ(sub->Navigation().back(), sub->GetReturnItem());
  EXPECT_STREQ(sub->GetReturnItem()->GetText(), "Return");
  EXPECT_EQ(sub->GetX(), more->GetX() + more->GetWidth());
  EXPECT_EQ(sub->GetY(), more->GetY());
  EXPECT_EQ(sub->GetCurrentItem(), sub->Navigation().front());
  EXPECT_EQ(more->GetDrawState(), 2);
  // While it is open, a click anywhere reaches the sub-menu, which closes.
  LeftDown();
  LeftUp();
  EXPECT_FALSE(more->IsOpen());
  EXPECT_EQ(more->GetSubMenu(), nullptr);
  // Run twice by the select key, the row opens and closes again, and counts
  // toward opening anew.
  more->Execute(0);
  EXPECT_TRUE(more->IsOpen());
  more->Execute(0);
  EXPECT_FALSE(more->IsOpen());
  EXPECT_EQ(StateOf(more), 1);
  PointAway();
}

TEST_F(MenuPopupTest, AnOpenSubMenuClosesForAnotherPopupADialogItsReturnRowAndARowItRuns) {
  Build();
  HMenuPopupItem* more = Popup(1);
  HMenuPopupItem* less = Popup(2);
  struct Case {
    const char* what;
    std::function<void()> close;
  } const cases[] = {
      {"another popup opens", [&] { less->Execute(0); }},
      {"a dialog shows", [&] { App()->PublishMail(DLG_MAIL_SHOWN, 0, 0); }},
      {"the Return row", [&] { PointAt(more->GetSubMenu()->GetReturnItem()); LeftDown(); LeftUp(); }},
      {"a row runs", [&] { PointAt(more->GetSubMenu()->Navigation().at(1)); LeftDown(); LeftUp(); }},
  };
  for (const Case& c : cases) {
    more->Execute(0);  // the select key on the row
    ASSERT_TRUE(more->IsOpen()) << c.what;
    c.close();
    Settle();
    EXPECT_FALSE(more->IsOpen()) << c.what;
    EXPECT_EQ(more->GetSubMenu(), nullptr) << c.what;
    EXPECT_EQ(StateOf(more), 0) << c.what;
    less->Close();
    PointAway();
  }
  // Only the row run from the sub-menu reached its function.
  EXPECT_EQ(receiver.runs, std::vector<int32_t>{102});
}

TEST_F(MenuPopupTest, AnOpenSubMenuTimesOutAwayFromThePointerButNeverWhileItsRowIsCurrent) {
  Build();
  HMenuPopupItem* more = Popup(1);
  const int32_t ticks = LayoutValue("SubMenuDuration_WithoutMouse") / 10;
  more->Execute(0);
  PointAway();
  ASSERT_TRUE(more->IsOpen());
  Idle(ticks - 1);
  EXPECT_TRUE(more->IsOpen());
  Idle(1);
  EXPECT_FALSE(more->IsOpen());

  more->Execute(0);
  menu->SetCurrentItem(more);
  Idle(ticks * 3);
  EXPECT_TRUE(more->IsOpen());
  // The pointer over the sub-menu keeps it too, and restarts the count.
  menu->SetCurrentItem(menu->Navigation().front());
  EXPECT_FALSE(more->IsOpen());  // another row became current: popups close
}

TEST_F(MenuPopupTest, TheSubMenuOpensUpwardsNearTheFooterAndLeftwardsNearTheRightEdge) {
  struct Case {
    int32_t menuX, menuY;
    bool left, up;
  } const cases[] = {{0, 0, false, false}, {1300, 0, true, false}, {0, 560, false, true}, {1300, 560, true, true}};
  for (const Case& c : cases) {
    Build(c.menuX, c.menuY);
    HMenuPopupItem* more = Popup(1);
    more->Execute(0);
    HPopupCascadingMenu* sub = more->GetSubMenu();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->GetX(), c.left ? more->GetX() - sub->GetWidth() : more->GetX() + more->GetWidth()) << c.menuX;
    EXPECT_EQ(sub->GetY(), c.up ? more->GetY() + more->GetHeight() - sub->GetHeight() : more->GetY()) << c.menuY;
    // The menu's area takes in the open sub-menu.
    HRegion area;
    menu->GetOccupiedRegion(area);
    EXPECT_TRUE(area.ContainsPoint(sub->GetX() + 1, sub->GetY() + sub->GetHeight() - 2)) << c.menuX << " " << c.menuY;
    more->Close();
    area.Clear();
    menu->GetOccupiedRegion(area);
    EXPECT_FALSE(area.ContainsPoint(sub == nullptr ? 0 : c.left ? more->GetX() - 5 : more->GetX() + more->GetWidth() + 5,
                                    more->GetY() + 2));
  }
}

TEST_F(MenuPopupTest, AnOpenCascadingMenuWithItsSubMenuLooksAsCommitted) {
  Build(100, 100);
  HMenuPopupItem* more = Popup(1);
  menu->SetCurrentItem(more);
  more->Execute(0);
  HPopupCascadingMenu* sub = more->GetSubMenu();
  ASSERT_NE(sub, nullptr);
  ExpectGolden("menu_popup_open.png", HRect{menu->GetX(), menu->GetY(), sub->GetX() + sub->GetWidth(),
                                            std::max(menu->GetY() + menu->GetHeight(), sub->GetY() + sub->GetHeight())});
}

// The menu in the SDL window under a real X server, operated by pointer
// clicks that another program sends to the window.
class XvfbMenu : public MenuPopupTest {
 protected:
  static constexpr const char* kTitle = "Halcyra menu under X";
  // The window side; its exit code tells the parent what went wrong.
  [[noreturn]] void WindowSide() {
    HSdlPresenter sdl;
    if (!sdl.Create(kTitle, kScreenWidth, kScreenHeight)) _exit(2);
    if (!MoveToWindow(&sdl)) _exit(3);
    Build(100, 100);
    HMenuPopupItem* more = Popup(1);
    const auto clickAt = [&](HGraphObject* o) {
      return RunTool({"xdotool", "search", "--sync", "--name", kTitle, "mousemove", "--window", "%1",
                      std::to_string(o->GetX() + 20), std::to_string(o->GetY() + o->GetHeight() / 2), "click", "1"});
    };
    const auto pump = [&](int rounds, const std::function<bool()>& done) {
      for (int i = 0; i < rounds && !done(); ++i) {
        PresentNow();
        sdl.Pump(10);
        ForwardWindowInput();
        Settle();
      }
      return done();
    };
    pump(20, [] { return false; });
    // A click on the popup row opens its sub-menu; a click on a row of the
    // sub-menu runs that row's function and closes the sub-menu.
    if (!clickAt(more)) _exit(4);
    if (!pump(3000, [&] { return more->IsOpen(); })) _exit(5);
    HMenuElement* row = more->GetSubMenu()->Navigation().at(1);
    if (!clickAt(row)) _exit(6);
    if (!pump(3000, [&] { return !more->IsOpen() && !receiver.runs.empty(); })) _exit(7);
    const bool ran = receiver.runs == std::vector<int32_t>{102};
    menu.reset();
    StopDisplay();
    _exit(ran ? 0 : 8);
  }
};

TEST_F(XvfbMenu, ARealClickOpensTheSubMenuAndAnotherRunsItsRow) {
  if (system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed (package xvfb)";
  if (system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed (package xdotool)";
  const int status = RunUnderXvfb([&] { WindowSide(); });
  EXPECT_EQ(status, 0) << "window side ended with " << status;
}

// Counts what the rows hand their strategy, and consumes one mail id.
class RecordingStrategy : public HMenuOperateStrategy {
 public:
  bool OnItemMail(HMessage& mail, HMenuOperateItem* item) override {
    mails.push_back(mail.mailId);
    if (mail.mailId != 58 || !item->IsItemActive()) return false;
    item->Execute(0);
    return true;
  }
  void OnItemActiveChanged(HMenuOperateItem* item) override {
    changes.push_back(item->IsItemActive());
    if (item->IsItemActive()) item->GetItemObject()->SubscribeMail(58, ANY_SENDER);
  }
  void OnItemShown(HMenuOperateItem*, bool shown) override { focus.push_back(shown); }
  std::vector<int32_t> mails;
  std::vector<bool> changes, focus;
};

TEST_F(MenuPopupTest, CommandRowsHandTheirMailsToTheInstalledStrategyFirst) {
  RecordingStrategy strategy;
  g_menuCmdItemStrategy = &strategy;
  Build();
  g_menuCmdItemStrategy = nullptr;
  HMenuElement* first = menu->Navigation().front();
  menu->SetCurrentItem(first);
  App()->PublishMail(58, 0, 0);  // the select key runs the current row
  App()->PublishMail(MENU_MAIL_FOCUS, 0, 0);
  Settle();
  EXPECT_EQ(receiver.runs, std::vector<int32_t>{100});
  EXPECT_EQ(strategy.changes, std::vector<bool>{true});
  EXPECT_EQ(strategy.focus, std::vector<bool>{false});
  menu->SetCurrentItem(Popup(1));  // popup rows were built before: no strategy
  EXPECT_EQ(strategy.changes, (std::vector<bool>{true, false}));
}

TEST_F(MenuPopupTest, CommandRowsFollowTheirChecksLookAndReportWhatTheyRun) {
  // 53280 changes what other menus offer; 106 does not.
  HFuncItem listChanging;
  listChanging.Set(53280, 6, 0, CommandReceiver::kId, CommandReceiver::kMail, 0, 1, 0, "Review", 4, "", 0);
  GetFuncItemCatalog().AddItem(listChanging);
  spec = std::make_unique<HCascadingMenuSpec>(nullptr, 4);
  spec->AddElement(new HMenuCmdItemSpec(53280));
  spec->AddElement(new HMenuCmdItemSpec(106));
  menu.reset(ShowActiveMenu(SystemLayer(), *spec, 0, 0, 200));
  auto* checked = dynamic_cast<HMenuCmdItem*>(menu->Elements().at(0));
  auto* plain = dynamic_cast<HMenuCmdItem*>(menu->Elements().at(1));
  ASSERT_NE(checked, nullptr);
  ASSERT_NE(plain, nullptr);
  // Flag bit 2 shows the check; bit 0 clear gives the selected look.
  ASSERT_NE(checked->GetSignIcon(), nullptr);
  EXPECT_TRUE(checked->GetSignIcon()->IsShown());
  EXPECT_EQ(plain->GetSignIcon(), nullptr);
  EXPECT_EQ(checked->GetDrawState(), 7);
  EXPECT_EQ(plain->GetDrawState(), 0);
  // The catalogue's mails: 22 sets the check (and ends the selected look),
  // 13 sets the look; other functions' mails change nothing.
  App()->PublishMail(MENU_MAIL_CHECK_SIGN, 0, 53280);
  App()->PublishMail(MENU_MAIL_CHECK_SIGN, 1, 106);
  const int32_t id = 106;
  App()->PublishMail(UI_MAIL_OFF_STATES, 0x0000, reinterpret_cast<intptr_t>(&id));
  Settle();
  EXPECT_FALSE(checked->GetSignIcon()->IsShown());
  ASSERT_NE(plain->GetSignIcon(), nullptr);
  EXPECT_TRUE(plain->GetSignIcon()->IsShown());
  EXPECT_EQ(plain->GetDrawState(), 7);
  EXPECT_EQ(checked->GetDrawState(), 7);

  // Running the first publishes 114; a release is written to the operation
  // log with the row's text.
  class ListWatcher : public HObject {
   public:
    explicit ListWatcher(HObject* parent) : HObject(parent, HObject::AutoId{}) { SubscribeMail(114, ANY_SENDER); }
    void OnMail(HMessage& r) override { seen += r.mailId == 114; }
    int seen = 0;
  } watcher(App());
  plain->Execute(0);
  checked->Execute(0);
  Settle();
  EXPECT_EQ(watcher.seen, 1);
  PointAt(plain);
  PressButton(INPUT_MAIL_LEFT_BUTTON, GM_LBUTTON_UP);
  ASSERT_FALSE(Log()->reports.empty());
  EXPECT_EQ(Log()->reports.back().first, 14);
  EXPECT_STREQ(reinterpret_cast<const char*>(Log()->reports.back().second), plain->GetText());
  EXPECT_EQ(receiver.runs, (std::vector<int32_t>{106, 1, 106}));
  // The right button presses the look only.
  PressButton(INPUT_MAIL_RIGHT_BUTTON, INPUT_MAIL_RIGHT_BUTTON);
  EXPECT_TRUE(plain->IsRightPressed());
  EXPECT_EQ(plain->GetDrawState(), 3);
  PressButton(GM_RBUTTON_UP, GM_RBUTTON_UP);
  EXPECT_FALSE(plain->IsRightPressed());
  EXPECT_EQ(receiver.runs.size(), 3u);
  PointAway();
}

TEST_F(MenuPopupTest, APageTurnTakesTheCurrentMarkOnlyFromRowsOfTheOldPage) {
  // An embedded menu of six rows, two to a page, below a row of its own.
  spec = std::make_unique<HCascadingMenuSpec>(nullptr, 10);
  spec->AddElement(new HMenuCustomCmdItemSpec(100, "outer"));
  auto* inner = new HCascadingMenuSpec(nullptr, 2);
  for (int32_t id = 101; id <= 106; ++id) inner->AddElement(new HMenuCustomCmdItemSpec(id, "inner"));
  spec->AddElement(inner);
  menu.reset(ShowActiveMenu(SystemLayer(), *spec, 0, 0, 200));
  auto* embedded = dynamic_cast<HCascadingMenu*>(menu->Elements().at(1));
  ASSERT_NE(embedded, nullptr);
  const auto firstInner = [&] { return embedded->GetFirstVisibleItem()->GetFunctionId(); };
  const auto onInnerPage = [&](HMenuElement* e) {
    return std::find(embedded->Navigation().begin(), embedded->Navigation().end(), e) != embedded->Navigation().end();
  };
  // The outer row is current: turning the inner page leaves it.
  menu->SetCurrentItem(menu->Navigation().front());
  embedded->TurnPage(true);
  Settle();
  EXPECT_EQ(firstInner(), 103);
  EXPECT_EQ(menu->GetCurrentItem(), menu->Navigation().front());
  // A row of the inner page is current: the mark moves to the new page.
  menu->SetCurrentItem(embedded->GetFirstVisibleItem());
  embedded->TurnPage(true);
  Settle();
  EXPECT_EQ(firstInner(), 105);
  EXPECT_TRUE(onInnerPage(menu->GetCurrentItem()));
  // A page path shows the outer page 0 and the inner page 1.
  EXPECT_TRUE(menu->ShowPagePath({0, 1}));
  EXPECT_EQ(firstInner(), 103);
  EXPECT_FALSE(menu->ShowPagePath({}));
}

TEST(MenuPopupSpec, PopupChildrenTakeTheSubMenusSignColumnAndCopiesKeepIt) {
  HMenuPopupItemSpec popup("More");
  popup.SetSignColumn(1);
  popup.SetSubMenuSignColumn(0);
  auto* child = new HMenuCmdItemSpec(100);
  popup.AddElement(child);
  EXPECT_EQ(child->GetSignColumn(), 0);
  HCascadingMenuSpec plain(nullptr, 4);
  plain.SetSignColumn(1);
  auto* other = new HMenuCmdItemSpec(101);
  plain.AddElement(other);
  EXPECT_EQ(other->GetSignColumn(), 1);

  popup.SetSubMenuSignColumn(1);
  std::unique_ptr<HMenuPopupItemSpec> copy(popup.Clone());
  EXPECT_EQ(copy->GetSubMenuSignColumn(), 1);
  EXPECT_EQ(copy->GetChild(0)->GetSignColumn(), 1);
  EXPECT_STREQ(copy->GetTitle(), "More");
  std::unique_ptr<HMenuSelectableTitleSpec> title(new HMenuSelectableTitleSpec("Mode"));
  std::unique_ptr<HMenuElement> row(title->CreateElement());
  EXPECT_EQ(row->GetKind(), MENU_KIND_TITLE);
  EXPECT_TRUE(row->IsPopupItem());
  EXPECT_STREQ(row->GetText(), "Mode");
}

// A row that runs one of three probes' functions (107..109), chosen from
// its drop-down list; the group function is 100.
class MenuChoiceTest : public MenuPopupTest {
 protected:
  MenuChoiceTest() {
    const char* const names[] = {"Linear", "Convex", "Phased"};
    for (int32_t i = 0; i < 3; ++i) {
      HFuncItem item;
      item.Set(107 + i, 6, 0, CommandReceiver::kId, CommandReceiver::kMail, 0, 107 + i, 0, names[i], 1, "", 0);
      GetFuncItemCatalog().AddItem(item);
    }
  }
  HMenuCmdSelectableItem* Show(int32_t x, int32_t y, const char* const* rowNames = nullptr) {
    const int32_t ids[] = {107, 108, 109};
    spec = std::make_unique<HCascadingMenuSpec>(nullptr, 10);
    auto* row = new HMenuCmdSelectableItemSpec(ids, 3, "Probe", 100, rowNames, 5);
    row->SetSelection(1);
    spec->AddElement(row);
    menu.reset(ShowActiveMenu(SystemLayer(), *spec, x, y, 240));
    Settle();
    auto* item = dynamic_cast<HMenuCmdSelectableItem*>(menu->Elements().at(0));
    // The clicks land where they are aimed: no steering toward the middle.
    if (item) item->SetPointerFollows(false);
    return item;
  }
  // A click on the arrow at the row's right end.
  void ClickArrow(HMenuCmdSelectableItem* row) {
    Click(row->GetX() + row->GetWidth() - row->GetBorderWidth() - 4, row->GetY() + row->GetHeight() / 2);
  }
  void ClickRow(HMenuCmdSelectableItem* row, int32_t index) {
    const HRect r = row->GetDropDown().GetList()->GetItemRect(index);
    Click(r.left + 5, (r.top + r.bottom) / 2);
  }
};

TEST_F(MenuChoiceTest, TheListOpensUnderTheRowEndingAtItsRightEdgeOrAboveItNearTheBottom) {
  struct Case {
    int32_t menuX, menuY;
    bool above;
  } const cases[] = {{0, 0, false}, {600, 300, false}, {0, 740, true}, {1200, 0, false}, {1200, 740, true}};
  for (const Case& c : cases) {
    HMenuCmdSelectableItem* row = Show(c.menuX, c.menuY);
    ASSERT_NE(row, nullptr);
    row->OpenList();
    Settle();
    HPopupScrollView* frame = row->GetDropDown().GetFrame();
    ASSERT_NE(frame, nullptr) << c.menuX << " " << c.menuY;
    EXPECT_EQ(frame->GetHeight(), 3 * LayoutValue("MUF_DefaultListItemHeight") + 2);
    EXPECT_EQ(frame->GetX() + frame->GetWidth(), std::min(row->GetX() + row->GetWidth(), kScreenWidth));
    EXPECT_EQ(frame->GetY(), c.above ? row->GetY() - frame->GetHeight() - 1 : row->GetY() + row->GetHeight())
        << c.menuX << " " << c.menuY;
    EXPECT_LE(frame->GetY() + frame->GetHeight(), kScreenHeight);
    // The current choice stands selected; the menu's area takes in the list.
    EXPECT_EQ(row->GetDropDown().GetList()->GetFirstSelectedIndex(), 1);
    HRegion area;
    menu->GetOccupiedRegion(area);
    EXPECT_TRUE(area.ContainsPoint(frame->GetX() + 1, frame->GetY() + frame->GetHeight() - 2));
    menu.reset();
    Settle();
  }
  EXPECT_TRUE(receiver.runs.empty());
}

TEST_F(MenuChoiceTest, ARowOfTheListBecomesTheChoiceAndRunsWhileTheCaptionRunsTheChoice) {
  class ChoiceWatcher : public HObject {
   public:
    explicit ChoiceWatcher(HObject* parent) : HObject(parent, HObject::AutoId{}) {
      SubscribeMail(MENU_RES_SELECTION_CHOSEN, ANY_SENDER);
    }
    void OnMail(HMessage& r) override { seen.push_back({r.param, r.data}); }
    std::vector<std::pair<int32_t, intptr_t>> seen;
  } watcher(App());
  HMenuCmdSelectableItem* row = Show(0, 0);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->GetKind(), MENU_KIND_SELECTABLE_CMD);
  EXPECT_EQ(row->GetFunctionId(), 100);
  EXPECT_STREQ(row->GetText(), "Probe");
  EXPECT_STREQ(row->GetValueText(), "Convex");
  EXPECT_EQ(row->GetListStyle(), 5);
  // The arrow opens the list of the functions' names and runs nothing.
  ClickArrow(row);
  Settle();
  ASSERT_TRUE(row->GetDropDown().IsOpen());
  EXPECT_STREQ(row->GetDropDown().GetList()->GetItem(2)->GetName(), "Phased");
  EXPECT_TRUE(receiver.runs.empty());
  ClickRow(row, 2);
  Settle();
  EXPECT_FALSE(row->GetDropDown().IsOpen());
  EXPECT_EQ(row->GetSelection(), 2);
  EXPECT_STREQ(row->GetValueText(), "Phased");
  EXPECT_EQ(receiver.runs, std::vector<int32_t>{109});
  // The caption runs the choice; the arrow closes an open list unchosen and
  // unrun.
  Click(row->GetX() + 10, row->GetY() + row->GetHeight() / 2);
  ClickArrow(row);
  Settle();
  ASSERT_TRUE(row->GetDropDown().IsOpen());
  ClickArrow(row);
  Settle();
  EXPECT_FALSE(row->GetDropDown().IsOpen());
  EXPECT_EQ(receiver.runs, (std::vector<int32_t>{109, 109}));
  EXPECT_EQ(watcher.seen, (std::vector<std::pair<int32_t, intptr_t>>{{2, 100}, {2, 100}}));
  // A click away or a dialog closes the list without a choice.
  for (const std::function<void()>& close : std::vector<std::function<void()>>{
           [&] { Click(1000, 600); }, [&] { App()->PublishMail(DLG_MAIL_SHOWN, 0, 0); }}) {
    ClickArrow(row);
    Settle();
    ASSERT_TRUE(row->GetDropDown().IsOpen());
    close();
    Settle();
    EXPECT_FALSE(row->GetDropDown().IsOpen());
  }
  EXPECT_EQ(receiver.runs.size(), 2u);
  EXPECT_EQ(row->GetSelection(), 2);
}

TEST_F(MenuChoiceTest, NamesGivenWithTheRowNameTheListsRowsAndTheGroupFunctionItsCheck) {
  const char* const names[] = {"lin", "cvx", "ph"};
  HMenuCmdSelectableItem* row = Show(0, 0, names);
  ASSERT_NE(row, nullptr);
  ClickArrow(row);
  Settle();
  ASSERT_TRUE(row->GetDropDown().IsOpen());
  HPopupListview* list = row->GetDropDown().GetList();
  ASSERT_EQ(list->GetItemCount(), 3);
  EXPECT_STREQ(list->GetItem(0)->GetName(), "lin");
  // The chosen text stays the function's own name.
  EXPECT_STREQ(row->GetValueText(), "Convex");
  // The check follows the group function, not the chosen one.
  App()->PublishMail(MENU_MAIL_CHECK_SIGN, 1, 108);
  Settle();
  EXPECT_EQ(row->GetSignIcon(), nullptr);
  App()->PublishMail(MENU_MAIL_CHECK_SIGN, 1, 100);
  Settle();
  ASSERT_NE(row->GetSignIcon(), nullptr);
  EXPECT_TRUE(row->GetSignIcon()->IsShown());
  // The list goes with its row.
  HObject* layer = row->GetDropDown().GetFrame()->GetParent();
  auto holdsFrame = [&] {
    for (HObject* o = layer->GetFirstChild(); o; o = o->NextSibling())
      if (dynamic_cast<HPopupScrollView*>(o)) return true;
    return false;
  };
  ASSERT_TRUE(holdsFrame());
  menu.reset();
  Settle();
  EXPECT_FALSE(holdsFrame());
}

}  // namespace
