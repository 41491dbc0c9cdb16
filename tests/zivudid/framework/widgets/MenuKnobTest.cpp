// The knob and the trackball over menus: the smoothed pointer height, the
// step-on dispatch of a knob turn, the system menu walking its rows by
// knob while it is shown, and the row it starts at when it shows again.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "WidgetHarness.h"
#include "src/kernel/HResManager.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HMenu.h"
#include "zivudid/framework/widgets/HMenuResManager.h"
#include "zivudid/framework/widgets/HMenuSpecs.h"
#include "zivudid/framework/widgets/HMenuSteering.h"

namespace {

TEST(MenuSteering, ThePointerHeightIsTheMeanOfTheLastFourSamples) {
  struct Case {
    std::vector<int16_t> ys;
    int16_t expected;
  } const cases[] = {
      {{50, 50, 50, 50}, 50},
      {{0, 0, 0, 100}, 25},
      {{100, 100, 100, 101}, 100},  // 100.25 + 0.25 still truncates to 100
      {{1, 2, 2, 2}, 2},            // 1.75 + 0.25 reaches 2
      {{7, 0, 0, 0, 100}, 25},      // the oldest sample has dropped out
  };
  for (const Case& c : cases) {
    HCursorMoveStrategy4 smoothing;
    for (int16_t y : c.ys) smoothing.MovePointer(10, y, 0, 0);
    EXPECT_EQ(smoothing.SmoothedY(), c.expected) << c.ys.size();
  }
  HCursorMoveStrategy4 snapped;
  snapped.MovePointer(0, 400, 0, 0);
  snapped.Restart(5, 60);  // entering a row starts the smoothing from its middle
  EXPECT_EQ(snapped.SmoothedY(), 60);
}

// Records the knob steps it is handed.
class StepRecorder : public HObject {
 public:
  void OnBroadcast(HMessage& r) override { steps.push_back(r.data); }
  std::vector<intptr_t> steps;
};

TEST(MenuSteering, AKnobTurnIsHandedOnAsSingleStepsAndACountOfNoneGoesTheNormalWay) {
  struct Case {
    bool receiver;
    intptr_t count;
    bool consumed;
    size_t singles;
  } const cases[] = {{true, 3, true, 3}, {true, 1, true, 1}, {true, 0, false, 0}, {true, -2, false, 0},
                     {false, 3, false, 0}};
  for (const Case& c : cases) {
    StepRecorder menu;
    HMessage step;
    step.mailId = INPUT_MAIL_KNOB_STEP;
    step.param = 2;
    step.data = c.count;
    step.receiver = c.receiver ? reinterpret_cast<intptr_t>(&menu) : 0;
    EXPECT_EQ(HMultiEncStepOnDispatchStrategy().Dispatch(step), c.consumed) << c.count;
    EXPECT_EQ(menu.steps, std::vector<intptr_t>(c.singles, 1)) << c.count;
  }
}

class MenuKnobTest : public WidgetHarness {
 protected:
  MenuKnobTest() : owner(App(), HObject::AutoId{}), applicant(&owner), asker(App(), HObject::AutoId{}) {
    manager = dynamic_cast<HMenuResManager*>(FindObjectById(HMenuResManager::kId));
    AddFunctionItems(100, 10);
  }
  // The system menu of `rows` command rows (function ids 100, 101, ...),
  // four to a page, shown.
  HCascadingMenu* ShowMenu(int32_t rows, int32_t positionKey = -1) {
    spec = std::make_unique<HCascadingMenuSpec>(nullptr, 4);
    spec->SetPositionKey(positionKey);
    for (int32_t i = 0; i < rows; ++i) spec->AddElement(new HMenuCustomCmdItemSpec(100 + i, "row"));
    applicant.ApplyAt(0, spec.get(), 1, RES_DEFAULT_PRIORITY);
    asker.SendMail(HMenuResManager::kId, MENU_RES_SHOW, 0, 1);
    Settle();
    return manager->GetMenu();
  }
  // A knob turn as the panel gives it to the knob manager.
  void Turn(uint16_t direction, intptr_t steps) {
    asker.SendMail(KNOB_MANAGER_ID, INPUT_MAIL_KNOB_STEP, direction, steps);
    Settle();
  }
  int32_t CurrentFunction() {
    HMenuElement* current = manager->GetMenu() ? manager->GetMenu()->GetCurrentItem() : nullptr;
    return current ? current->GetFunctionId() : kNoFunction;
  }
  intptr_t Ask(int32_t mail) { return asker.SendMail(HMenuResManager::kId, mail, 0, 0); }

  HMenuResManager* manager;
  HObject owner;
  HMenuResApplicant applicant;
  HObject asker;
  std::unique_ptr<HCascadingMenuSpec> spec;
};

TEST_F(MenuKnobTest, TheShownMenuHoldsTheKnobAndItsStepsWalkTheRows) {
  ASSERT_NE(manager, nullptr);
  HCascadingMenu* menu = ShowMenu(4);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Ask(MENU_RES_KNOB_HELD), 1);
  ASSERT_EQ(CurrentFunction(), 100);
  // The current row looks lit while the knob drives the menu.
  EXPECT_EQ(menu->GetCurrentItem()->GetDrawState(), 2);
  struct Step {
    uint16_t direction;
    intptr_t count;
    int32_t current;
  } const steps[] = {{2, 2, 102}, {3, 1, 101}, {2, 3, 100} /* wraps past the last row */, {3, 1, 103}};
  for (const Step& s : steps) {
    Turn(s.direction, s.count);
    EXPECT_EQ(CurrentFunction(), s.current) << s.direction << " " << s.count;
  }
  // Hidden, the menu gives the knob back; the knob no longer reaches it.
  asker.SendMail(HMenuResManager::kId, MENU_RES_SHOW, 0, 0);
  Settle();
  EXPECT_EQ(Ask(MENU_RES_KNOB_HELD), 0);
  Turn(2, 1);
  EXPECT_EQ(CurrentFunction(), 103);
  // Asked to, the manager takes the knob again.
  Ask(MENU_RES_CLAIM_KNOB);
  EXPECT_EQ(Ask(MENU_RES_KNOB_HELD), 1);
  applicant.Release(RES_TAG_ANY);
  Settle();
  EXPECT_EQ(Ask(MENU_RES_KNOB_HELD), 0);
}

TEST_F(MenuKnobTest, ThePointerOnARowLetsTheMenuTakeTheKnobUntilItLeaves) {
  HCascadingMenu* menu = ShowMenu(4);
  ASSERT_NE(menu, nullptr);
  HMenuElement* second = menu->Navigation().at(1);
  MovePointer(second->GetX() + 20, second->GetY() + 1);
  Settle();
  EXPECT_TRUE(menu->HoldsKnob());
  EXPECT_EQ(CurrentFunction(), 101);
  // The pointer was put at the row's middle height.
  EXPECT_EQ(PointerYNow(), second->GetY() + second->GetHeight() / 2);
  // The menu's own claim splits a turn into single steps.
  Turn(2, 2);
  EXPECT_EQ(CurrentFunction(), 103);
  MovePointer(menu->GetX() + menu->GetWidth() + 100, 700);
  Settle();
  EXPECT_FALSE(menu->HoldsKnob());
  EXPECT_EQ(Ask(MENU_RES_KNOB_HELD), 1);  // back with the manager's view port
  applicant.Release(RES_TAG_ANY);
  Settle();
}

TEST_F(MenuKnobTest, TheFirstStepLightsARowOnlyWhenNoRowsFunctionWantsTheKnob) {
  struct Case {
    uint8_t secondFlags;
    int32_t current;
  } const cases[] = {{1, 100}, {0, kNoFunction}};
  for (const Case& c : cases) {
    AddFunctionItems(100, 1, 1);
    AddFunctionItems(101, 1, c.secondFlags);
    HCascadingMenu* menu = ShowMenu(2);
    ASSERT_NE(menu, nullptr);
    menu->SetCurrentItem(nullptr);
    Turn(2, 1);
    EXPECT_EQ(CurrentFunction(), c.current) << int(c.secondFlags);
    applicant.Release(RES_TAG_ANY);
    Settle();
  }
}

TEST_F(MenuKnobTest, AMenuShownAgainStartsAtTheRowLastUsedInItWhenItHasAPositionKey) {
  struct Case {
    int32_t key;
    int32_t current;
  } const cases[] = {{5, 105}, {-1, 100}};
  for (const Case& c : cases) {
    HCascadingMenu* menu = ShowMenu(10, c.key);
    ASSERT_NE(menu, nullptr);
    menu->TurnPage(true);
    auto* used = dynamic_cast<HMenuItemElem*>(menu->FindElementById(105));
    ASSERT_NE(used, nullptr);
    used->Execute(0);
    Settle();
    // Another owner takes the menu over, then gives it back: the first
    // owner's menu is built anew, on its first page.
    HObject other(App(), HObject::AutoId{});
    HMenuResApplicant second(&other);
    HCascadingMenuSpec otherSpec(nullptr, 4);
    otherSpec.AddElement(new HMenuCustomCmdItemSpec(100, "other"));
    second.ApplyAt(0, &otherSpec, 1, RES_DEFAULT_PRIORITY + 1);
    Settle();
    second.Release(RES_TAG_ANY);
    Settle();
    EXPECT_EQ(CurrentFunction(), c.current) << c.key;
    EXPECT_EQ(manager->GetMenu()->GetFirst(), c.key >= 0 ? 4 : 0);
    applicant.Release(RES_TAG_ANY);
    Settle();
    Ask(MENU_RES_FORGET_POSITIONS);
  }
}

TEST_F(MenuKnobTest, ARowAskedForWhileHiddenIsCurrentWhenTheMenuShowsWithThePointerBesideIt) {
  HCascadingMenu* menu = ShowMenu(10);
  ASSERT_NE(menu, nullptr);
  asker.SendMail(HMenuResManager::kId, MENU_RES_SHOW, 0, 0);
  Settle();
  applicant.SendMenuState(106, 1, 1);
  EXPECT_EQ(CurrentFunction(), 100);  // nothing happens while hidden
  applicant.SendMenuState(kNoFunction, 1, 1);  // and "none" is never remembered
  asker.SendMail(HMenuResManager::kId, MENU_RES_SHOW, 0, 1);
  Settle();
  ASSERT_EQ(CurrentFunction(), 106);
  HMenuElement* row = menu->GetCurrentItem();
  EXPECT_EQ(PointerXNow(), HLayoutInfoFile::Instance().GetValue("MUF_MENU_POSI_X") + menu->GetWidth() + 10);
  EXPECT_EQ(PointerYNow(), row->GetY() + row->GetHeight() / 2);
  // Shown, a remembered row becomes current at once.
  applicant.SendMenuState(101, 0, 1);
  EXPECT_EQ(CurrentFunction(), 101);
  applicant.Release(RES_TAG_ANY);
  Settle();
}

TEST_F(MenuKnobTest, ATitleMenuHasEveryRowOnOnePageAndTheRowsOfDisabledFunctionsCollapse) {
  HMenuTitleSpec title("Other");
  for (int32_t i = 0; i < 5; ++i) title.AddElement(new HMenuCmdItemSpec(100 + i));
  for (int32_t masked : {101, 103}) GetFuncItemCatalog().SetItemFlags(masked, FUNC_FLAG_MASKED, true);
  EXPECT_EQ(title.GetRowCount(), 2 + 3);
  applicant.ApplyAt(0, &title, 1, RES_DEFAULT_PRIORITY);
  asker.SendMail(HMenuResManager::kId, MENU_RES_SHOW, 0, 1);
  Settle();
  auto* menu = dynamic_cast<HMenuTitle*>(manager->GetMenu());
  ASSERT_NE(menu, nullptr);
  // The title, five rows and the closing separator.
  ASSERT_EQ(menu->Elements().size(), 7u);
  EXPECT_STREQ(menu->Elements()[0]->GetText(), "Other");
  EXPECT_EQ(menu->HiddenBits(), (std::vector<bool>{false, false, true, false, true, false, false}));
  EXPECT_EQ(menu->Elements()[2]->GetHeight(), 0);
  // No row is current by default in a title menu.
  EXPECT_EQ(menu->GetCurrentItem(), nullptr);
  // The catalogue enables 101 again: its row opens and the menu grows.
  const int32_t before = menu->GetHeight();
  uint8_t states[8] = {101, 0, 0, 0, 1, 0, 0, 0};
  App()->PublishMail(UI_MAIL_ITEM_STATES, 1, reinterpret_cast<intptr_t>(states));
  Settle();
  EXPECT_EQ(menu->HiddenBits()[2], false);
  EXPECT_EQ(menu->Elements()[2]->GetHeight(), HLayoutInfoFile::Instance().GetValue("MUF_MENU_ITEM_HEIGHT"));
  EXPECT_EQ(menu->GetHeight(), before + HLayoutInfoFile::Instance().GetValue("MUF_MENU_ITEM_HEIGHT"));
  applicant.Release(RES_TAG_ANY);
  Settle();
}

}  // namespace
