// Measurement buttons of the touch panel: where a press starts its
// measurement, the check mark and highlight mails, and the pop-up lists of
// spread and trace buttons with their pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "src/kernel/HInputQueues.h"
#include "zivudid/component/measure/HMeasMenuFuncPackage.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/HTouchMeasButtons.h"
#include "zivudid/framework/arch/HUICenter.h"

namespace {

// Function kFunc + i is registered with mail kFirstMail + i, so the two ranges run in step and one
// can be worked out from the other.
constexpr int32_t kFunc = 0x7E00, kDef = 900, kReceiver = 705, kFirstMail = 0x5400;

// The receiver of the measurement functions: which function's mail came.
class FunctionReceiver : public HObject {
 public:
  explicit FunctionReceiver(HObject* parent) : HObject(parent, kReceiver) {}
  // Reverses the fixture's pairing: mail 0x5403 is recorded as function 0x7E03.
  void OnMail(HMessage& r) override { funcs.push_back(kFunc + r.mailId - kFirstMail); }
  std::vector<int32_t> funcs;
};

// The measurement manager, whom the pool's items reach: one entry for each
// select mail.
class Manager : public HObject {
 public:
  explicit Manager(HObject* parent) : HObject(parent, HMeasMenuFuncPackage::kReceiver) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == kSelectItemMail) selected.push_back(static_cast<int32_t>(r.data));
  }
  static constexpr int32_t kSelectItemMail = 26435;
  std::vector<int32_t> selected;
};

// The assigned-result window: whether it takes a measurement and what it
// answers to the start.
class ResultWindow : public HObject {
 public:
  explicit ResultWindow(HObject* parent) : HObject(parent, MEAS_RESULT_WINDOW_ID) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == MEAS_RESULT_MAIL_CAN_TAKE) r.result = canTake;
    // The start is recorded whatever the answer, so a refused start can be told from one that was
    // never asked for.
    if (r.mailId == MEAS_RESULT_MAIL_START) {
      started.push_back(static_cast<int32_t>(r.data));
      r.result = startAnswer;
    }
  }
  intptr_t canTake = 1, startAnswer = 1;
  std::vector<int32_t> started;
};

class TouchMeasButtonsTest : public WidgetHarness {
 protected:
  TouchMeasButtonsTest() : pad(new NoticeRecorder(Screen(), 0, 0, 800, 600)), receiver(App()) {
    for (int32_t i = 0; i < 16; ++i) {
      HFuncItem item;
      item.Set(kFunc + i, 1, 0, kReceiver, kFirstMail + i, 0, 0, 0, ("M" + std::to_string(i)).c_str(), 1, "", 0);
      GetFuncItemCatalog().AddItem(item);
    }
    pad->Show();
  }
  // The function pool and the definitions are singletons that outlive a test. Without this reset,
  // a later test would find kDef still defined and the pool's ids partly used.
  ~TouchMeasButtonsTest() override {
    HMeasMenuFuncPackage::Instance().ResetUsedFromTop();
    HMeasPoolDefEx::GetInstance()->RemoveOpDef(kDef);
    delete pad;
  }
  // Mails of the function that reached its receiver since the last look.
  int32_t Posted(int32_t funcId) {
    Settle();
    const auto n = std::count(receiver.funcs.begin(), receiver.funcs.end(), funcId);
    receiver.funcs.clear();
    return static_cast<int32_t>(n);
  }
  std::vector<int32_t> Ids(int32_t first, int32_t count) {
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < count; ++i) ids.push_back(first + i);
    return ids;
  }
  std::vector<int32_t> ShownIndexes(const HTouchMeasSpreadContainer* c) {
    std::vector<int32_t> shown;
    for (const HTouchMeasSpreadChildButton* child : c->GetChildren())
      if (child->IsShown()) shown.push_back(child->GetIndex());
    return shown;
  }
  NoticeRecorder* pad;
  FunctionReceiver receiver;
};

// The window gets the measurement only if a definition exists, its property does not force the UI,
// the window can take it and it answers the start with nonzero. If one of these fails, the press
// goes through the UI.
TEST_F(TouchMeasButtonsTest, AMeasurementStartsInTheResultWindowOnlyWhenItTakesIt) {
  struct Case {
    const char* what;
    bool defined;
    int32_t property;
    intptr_t canTake, startAnswer;
    bool throughUi;
  };
  const Case cases[] = {
      {"no definition", false, 0, 1, 1, true},     {"starts through the UI", true, 1, 1, 1, true},
      {"window busy", true, 0, 0, 1, true},         {"window refuses", true, 0, 1, 0, true},
      {"window takes it", true, 0, 1, 1, false},
  };
  ResultWindow window(App());
  Manager manager(App());
  // The pad's item selects the definition, as a menu row does.
  HMeasMenuFuncPackage& pool = HMeasMenuFuncPackage::Instance();
  HFuncItem selecting;
  selecting.Set(0, 1, 0, 0, Manager::kSelectItemMail, 0, kDef, 0, "Touch", 1, "", 0);
  const int32_t func = pool.AddItem(selecting);
  // The first id is handed out only while nothing in the pool is in use, which is why the
  // fixture's destructor resets it.
  ASSERT_EQ(func, HMeasMenuFuncPackage::kTopId);
  EXPECT_EQ(pool.FindFuncItemByObject(func), kDef);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The definition of the case before would otherwise still be there, and the case without one
    // would not be tested.
    HMeasPoolDefEx::GetInstance()->RemoveOpDef(kDef);
    if (c.defined) {
      auto* def = new HMeasOpDefCustom(kDef, "Touch", -1, -1);
      def->SetProperty(MEAS_PROP_START_THROUGH_UI, c.property);
      HMeasPoolDefEx::GetInstance()->AddOpDef(def);
    }
    window.canTake = c.canTake;
    window.startAnswer = c.startAnswer;
    window.started.clear();
    // Lets late mails of the previous case arrive before the record is cleared, so they are not
    // counted for this one.
    Settle();
    manager.selected.clear();
    auto* b = new HMeasCmdButton(pad, 10, 10, func, false);
    b->Show();
    Settle();
    Click(30, 30);
    Settle();
    EXPECT_EQ(manager.selected.size(), c.throughUi ? 1u : 0u);
    EXPECT_EQ(b->IsHighlighted(), c.throughUi);
    // A refusing window was still asked: with canTake 1 and startAnswer 0, started holds an entry
    // and the manager gets its select mail as well.
    EXPECT_EQ(window.started.empty(), !c.defined || c.property == 1 || c.canTake == 0);
    // The next case puts its button on the same spot, so this one has to be gone before the next
    // click.
    delete b;
  }
}

TEST_F(TouchMeasButtonsTest, TheCheckMarkShowsAMeasuredItemAndEndsItsHighlight) {
  // The flags have to be set before the button is built, because it must come up highlighted
  // without having received a mail.
  GetFuncItemCatalog().SetItemFlags(kFunc, 1 | 4, false);  // on, not checked
  auto* b = new HMeasCmdButton(pad, 10, 10, kFunc, true);
  EXPECT_STREQ(b->GetText(), "M0");
  EXPECT_TRUE(b->IsHighlighted());
  EXPECT_FALSE(b->IsCheckMarked());
  EXPECT_EQ(b->GetMarker(), TOUCHPAD_MARKER_RIGHT);
  HObject center(nullptr, 0x7E80);
  // The data names the function the mail is about; a button ignores mails about others.
  center.PublishMail(MEAS_TOUCH_MAIL_CHECKED, 1, kFunc + 1);  // another item
  EXPECT_FALSE(b->IsCheckMarked());
  center.PublishMail(MEAS_TOUCH_MAIL_CHECKED, 1, kFunc);
  EXPECT_TRUE(b->IsCheckMarked());
  EXPECT_FALSE(b->IsHighlighted());
  // Checking ended the highlight, so it is put back by hand to show that removing the check mark
  // leaves it alone.
  b->SetHighlighted(true);
  center.PublishMail(MEAS_TOUCH_MAIL_CHECKED, 0, kFunc);
  EXPECT_FALSE(b->IsCheckMarked());
  EXPECT_TRUE(b->IsHighlighted());
  int32_t ids[] = {kFunc};
  // The ids travel as a pointer to a local array and the effect is checked without settling, so
  // the mail is handled during the call. With 0x0101 it ends the highlight; the trace test sends
  // 0x0001 to light an item.
  center.PublishMail(UI_MAIL_OFF_STATES, 0x0101, reinterpret_cast<intptr_t>(ids));
  EXPECT_FALSE(b->IsHighlighted());
}

TEST_F(TouchMeasButtonsTest, ListsOfTenOrMorePageBySeven) {
  struct Case {
    // The page is given by the index of its first item and not by a page number: 7 asks for items
    // 7 to 13, of which a list of ten has 7, 8 and 9.
    int32_t count, page;
    std::vector<int32_t> shown;
    bool prev, next;
  };
  const Case cases[] = {
      {9, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8}, false, false},
      {10, 0, {0, 1, 2, 3, 4, 5, 6}, false, true},
      {10, 7, {7, 8, 9}, true, false},
  };
  for (const Case& c : cases) {
    // Packs both inputs into one number for the failure trace: ten items from index 7 give 1007.
    SCOPED_TRACE(c.count * 100 + c.page);
    const std::vector<int32_t> ids = Ids(kFunc + 1, c.count);
    auto* b = new HTouchMeasSpreadButton(pad, 10, 10, ids.data(), c.count, kFunc);
    HTouchMeasSpreadContainer* list = b->GetContainer();
    list->SetVisibleFlag(true);
    list->Show();
    list->ShowPage(c.page);
    EXPECT_EQ(ShownIndexes(list), c.shown);
    EXPECT_EQ(list->GetPrev()->IsShown(), c.prev);
    EXPECT_EQ(list->GetNext()->IsShown(), c.next);
    // The sixth of a page stands in the second row.
    if (c.shown.size() > 5) {
      const HWidget* sixth = list->GetChildren()[static_cast<size_t>(c.shown[5])];
      // Five children fill a row, so the sixth goes back to the left edge at 2 and moves down to
      // 93.
      EXPECT_EQ(sixth->GetX() - list->GetX(), 2);
      EXPECT_EQ(sixth->GetY() - list->GetY(), 93);
    }
    delete list;
    delete b;
  }
}

TEST_F(TouchMeasButtonsTest, ASpreadListOpensAtItsRightEndAndRemembersTheChoice) {
  // Index i stands for function kFunc + 1 + i, so index 9 below is expected to post kFunc + 10.
  const std::vector<int32_t> ids = Ids(kFunc + 1, 14);
  auto* b = new HTouchMeasSpreadButton(pad, 10, 400, ids.data(), 14, kFunc);
  b->Show();
  Settle();
  Posted(kFunc + 1);
  Click(b->GetX() + 20, b->GetY() + 20);  // the left part measures the current item
  EXPECT_EQ(Posted(kFunc + 1), 1);
  EXPECT_FALSE(b->GetContainer()->IsOpen());

  HObject other(nullptr, 0x7E81);
  // The choice can also be set from outside, by a mail that carries the new index and the button's
  // own function id.
  other.PublishMail(MEAS_TOUCH_MAIL_CURRENT, 12, kFunc);
  EXPECT_EQ(b->GetCurrentIndex(), 12);
  // A press near the right edge opens the list instead of measuring.
  Click(b->GetX() + b->GetWidth() - 10, b->GetY() + 20);
  HTouchMeasSpreadContainer* list = b->GetContainer();
  ASSERT_TRUE(list->IsOpen());
  // Item 12 lies on the page of items 7 to 13, so the list opens there and not at its start.
  EXPECT_EQ(list->GetFirstShown(), 7);
  EXPECT_TRUE(list->GetChildren()[12]->IsHighlighted());
  // Its bottom would pass the pad's: it opens above the button.
  EXPECT_EQ(list->GetY() - pad->GetY(), 400 - 172 - 5);

  HTouchMeasSpreadChildButton* nine = list->GetChildren()[9];
  Click(nine->GetX() + 20, nine->GetY() + 20);
  EXPECT_EQ(Posted(kFunc + 10), 1);
  EXPECT_TRUE(nine->IsHighlighted());
  EXPECT_FALSE(list->GetChildren()[12]->IsHighlighted());
  EXPECT_EQ(b->GetCurrentIndex(), 9);
  EXPECT_FALSE(list->IsOpen());
  // Other notices may have reached the pad too, so the code is searched for among them.
  const std::vector<int32_t> told = pad->Codes();
  EXPECT_NE(std::find(told.begin(), told.end(), MEAS_TOUCH_CONTAINER_HIDDEN), told.end());
}

TEST_F(TouchMeasButtonsTest, ATraceListFollowsTheItemTheUiCentreSwitchesOn) {
  const std::vector<int32_t> ids = Ids(kFunc + 1, 3);
  auto* b = new HTouchMeasTraceButton(pad, 10, 10, ids.data(), 3, kFunc);
  b->Show();
  Settle();
  HTouchMeasSpreadContainer* list = b->GetContainer();
  // The list gets its place when it opens; until then it stands at the pad's top, and after
  // opening at 89.
  EXPECT_EQ(list->GetY() - pad->GetY(), 0);
  HObject center(nullptr, 0x7E82);
  // This is the child at index 1, since the list's functions begin at kFunc + 1.
  int32_t on[] = {kFunc + 2};
  center.PublishMail(UI_MAIL_OFF_STATES, 0x0001, reinterpret_cast<intptr_t>(on));
  ASSERT_TRUE(list->IsOpen());
  EXPECT_EQ(list->GetY() - pad->GetY(), 10 + 74 + 5);
  EXPECT_TRUE(list->GetChildren()[1]->IsHighlighted());
  center.PublishMail(UI_MAIL_OFF_STATES, 0x0101, reinterpret_cast<intptr_t>(on));
  // Switching the item off only ends its highlight. The list closes when a function outside it is
  // switched on, such as kFunc + 9 below.
  EXPECT_TRUE(list->IsOpen());
  EXPECT_FALSE(list->GetChildren()[1]->IsHighlighted());
  int32_t elsewhere[] = {kFunc + 9};
  center.PublishMail(UI_MAIL_OFF_STATES, 0x0001, reinterpret_cast<intptr_t>(elsewhere));
  EXPECT_FALSE(list->IsOpen());

  // A trace child goes to the UI centre at once.
  Click(b->GetX() + 20, b->GetY() + 20);
  ASSERT_TRUE(list->IsOpen());
  Posted(kFunc + 3);
  HTouchMeasSpreadChildButton* third = list->GetChildren()[2];
  Click(third->GetX() + 20, third->GetY() + 20);
  EXPECT_EQ(Posted(kFunc + 3), 1);
  EXPECT_FALSE(list->IsOpen());
}

}  // namespace
