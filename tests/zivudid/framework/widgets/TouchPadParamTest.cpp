// Parameter touch pads on the headless desktop: a touch goes through the UI
// centre to a stand-in parameter that answers the parameter mails, and the
// value it announces comes back as the button's text; option lists, groups
// and selectable grids open, place and choose as the touch panel needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "src/kernel/HInputQueues.h"
#include "zivudid/framework/arch/HParamToStr.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/widgets/HTouchPadGroups.h"

namespace {

constexpr int32_t kFunc = 0x7C20, kParamObject = 702, kQueryMail = 0x5200, kValueMail = 0x1300;

// Answers the parameter questions and applies what the UI centre makes of
// a touch (ops 2, 3: by the data; 4: set), announcing every new value.
class StandInParameter : public HObject {
 public:
  explicit StandInParameter(HObject* parent) : HObject(parent, kParamObject) {}
  void OnMail(HMessage& r) override {
    if (r.mailId != kQueryMail) return;
    // The whole parameter is logged before the switch, so an operation the switch ignores still
    // shows up in `asked`. Only the low byte picks the operation; the high byte carries the
    // sub-item.
    asked.push_back(r.param);
    switch (r.param & 0xFF) {
      case 9: r.result = value; return;
      case 76: r.result = maximum; return;
      case 77: r.result = minimum; return;
      case 78: r.result = step; return;
      // Hands out a pointer into the vector, so the list must not be resized or destroyed while a
      // caller still reads it.
      case 37: r.result = reinterpret_cast<intptr_t>(list.data()); return;
      case 2: Set(value + static_cast<int32_t>(r.data)); return;
      case 3: Set(value - static_cast<int32_t>(r.data)); return;
      case 4: Set(static_cast<int32_t>(r.data)); return;
      default: return;
    }
  }
  // Clamps first, so a step past an end stays there: with 0 to 10, setting 12 gives 10. The
  // announcement goes out even when the value did not change. `std::clamp` needs the minimum not
  // to exceed the maximum.
  void Set(int32_t v) {
    value = std::clamp(v, minimum, maximum);
    PublishMail(kValueMail, 0x41, value);
  }
  int32_t value = 3, minimum = 0, maximum = 10, step = 1;
  std::vector<int32_t> list{4, 2, 4, 6, 8};  // the count first
  std::vector<uint16_t> asked;
};

class TouchPadParamTest : public WidgetHarness {
 protected:
  // The item has to be in the catalogue before a button is bound, because refreshing a button
  // looks its name up there. The 0x0100 gives it sub-item 1, which is why the current value is
  // later asked with 0x0109.
  TouchPadParamTest() : pad(new NoticeRecorder(Screen(), 0, 0, 800, 600)) {
    HFuncItem item;
    item.Set(kFunc, 0, 0, kParamObject, kQueryMail, kValueMail, 0, 0x0100, "Gain", 0, "", 0);
    GetFuncItemCatalog().AddItem(item);
    pad->Show();
  }
  // The catalogue outlives the test, so the item is taken out again. A parameter local to a test
  // body is already gone when this runs, while the converter member is destroyed only after the
  // pad.
  ~TouchPadParamTest() override {
    GetFuncItemCatalog().RemoveItem(kFunc);
    delete pad;
  }
  // Binds a button to the parameter, shows it and returns it with its own type. Function id,
  // target and converter are set before `RefreshItem`, since the refresh uses them: without a
  // converter it sets only the name and reads no value.
  template <typename Button>
  Button* Bound(Button* b) {
    b->SetFuncId(kFunc);
    b->SetTargetId(TOUCHPAD_TARGET_OF_ITEM);
    b->SetConverter(&converter);
    b->RefreshItem();
    b->Show();
    Settle();
    return b;
  }
  // The offsets count from the widget's top left corner. `Settle` lets the posted mails run, so
  // the parameter has answered and the text is up to date when this returns.
  void ClickAt(HWidget* w, int32_t dx, int32_t dy) {
    Click(w->GetX() + dx, w->GetY() + dy);
    Settle();
  }
  // A press that began outside the button and ends on it.
  void ReleaseOn(HWidget* w) {
    // The press lands near the bottom right corner of the 800 by 600 pad, where these tests put no
    // button; a button placed there would take the press and defeat the purpose.
    MovePointer(790, 590);
    LeftDown();
    MovePointer(w->GetX() + 5, w->GetY() + 5);
    LeftUp();
    Settle();
  }
  // A button that has read no value returns null, which must not be turned into a `std::string`,
  // so a visible word stands in for it.
  std::string ValueText(const HParamTouchPadButton* b) { return b->GetValueText() ? b->GetValueText() : "(none)"; }

  HIntToStr converter;
  NoticeRecorder* pad;
};

TEST_F(TouchPadParamTest, ATouchStepsTheParameterAndTheAnnouncedValueIsShown) {
  StandInParameter param(App());
  struct Case {
    const char* what;
    int32_t kind;
    // Lambdas without captures convert to this plain function pointer, which lets one table create
    // buttons of different classes.
    HParamTouchPadButton* (*make)(HObject*);
    int32_t dx;  // where the touch lands, from the left edge
    int32_t after;
  };
  // The button is 146 wide, so its middle is at 73. A touch at 72 is still in the left half and
  // steps 3 down to 2; a touch at 73 already counts as right and steps up to 4.
  const Case cases[] = {
      {"cycle", 88, [](HObject* p) -> HParamTouchPadButton* { return new HCycleTouchPadButton(p, 0, 10, 10, 146, 76); },
       20, 4},
      {"both sides, left half", 87,
       [](HObject* p) -> HParamTouchPadButton* { return new HBothsideTouchPadButton(p, 0, 10, 10, 146, 76); }, 72, 2},
      {"both sides, the middle", 87,
       [](HObject* p) -> HParamTouchPadButton* { return new HBothsideTouchPadButton(p, 0, 10, 10, 146, 76); }, 73, 4},
      {"on/off", 85, [](HObject* p) -> HParamTouchPadButton* { return new HBoolTouchPadButton(p, 0, 10, 10, 146, 76); },
       20, 4},
      {"progress", 89,
       [](HObject* p) -> HParamTouchPadButton* { return new HProgressTouchPadButton(p, 0, 10, 10, 140, 90); }, 20, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The value is assigned directly, not through `Set`, so nothing is announced between cases.
    // Clearing `asked` makes its first entry the first question of the button about to be bound.
    param.value = 3;
    param.asked.clear();
    Log()->reports.clear();
    HParamTouchPadButton* b = Bound(c.make(pad));
    EXPECT_EQ(b->GetKind(), c.kind);
    EXPECT_STREQ(b->GetText(), "Gain");
    EXPECT_EQ(ValueText(b), "3");
    // The current value is asked of the item's sub-item (its high byte).
    EXPECT_EQ(param.asked.front(), 0x0109);
    ClickAt(b, c.dx, 20);
    EXPECT_EQ(param.value, c.after);
    EXPECT_EQ(ValueText(b), std::to_string(c.after));
    EXPECT_NE(std::find(Log()->Types().begin(), Log()->Types().end(), 11), Log()->Types().end());
    // The cases all use the same spot, so a button left behind would overlap the next one and
    // could take its touch.
    delete b;
  }
}

TEST_F(TouchPadParamTest, OnlyTheProgressButtonStepsOnAReleaseThatBeganElsewhere) {
  StandInParameter param(App());
  auto* cycle = Bound(new HCycleTouchPadButton(pad, 0, 10, 10, 146, 76));
  auto* onOff = Bound(new HBoolTouchPadButton(pad, 0, 200, 10, 146, 76));
  auto* progress = Bound(new HProgressTouchPadButton(pad, 0, 400, 10, 140, 90));
  EXPECT_EQ(progress->GetHeight(), TOUCHPAD_BOTTOM_HEIGHT);
  ReleaseOn(cycle);
  ReleaseOn(onOff);
  EXPECT_EQ(param.value, 3);
  ReleaseOn(progress);
  EXPECT_EQ(param.value, 4);
}

TEST_F(TouchPadParamTest, OnlyTheValueAnnouncementChangesTheText) {
  StandInParameter param(App());
  auto* onOff = Bound(new HBoolTouchPadButton(pad, 0, 10, 10, 146, 76));
  // Mails published here take effect before the call returns, so no `Settle` is needed before the
  // checks.
  param.PublishMail(kValueMail, 0x42, 9);  // not an announcement of the value
  EXPECT_EQ(ValueText(onOff), "3");
  // Only the low byte, 0x41, marks a value announcement; the sub-item in the high byte does not
  // matter. The parameter itself still holds 3, so the "0" shown comes from the mail's data and
  // not from a new question.
  param.PublishMail(kValueMail, 0x0141, 0);
  EXPECT_EQ(ValueText(onOff), "0");
  EXPECT_FALSE(onOff->IsOn());
  // The on/off value stands at the right edge.
  int16_t x = 0, y = 0;
  onOff->GetValueTextPos(x, y);
  // The position is relative to the button, not the pad: a text of width w starts at 146 - w - 9,
  // leaving 9 pixels free on the right.
  EXPECT_EQ(x, 146 - HWidget::TextWidth(onOff->GetFont(), "0") - 9);
  EXPECT_EQ(y, 0);
}

TEST_F(TouchPadParamTest, WithoutTheParameterTheFirstAnnouncementFillsTheText) {
  // The name comes from the catalogue and needs no live parameter, whereas the value has nobody to
  // answer for it yet and stays null.
  auto* b = Bound(new HCycleTouchPadButton(pad, 0, 10, 10, 146, 76));
  EXPECT_STREQ(b->GetText(), "Gain");
  EXPECT_EQ(b->GetValueText(), nullptr);
  StandInParameter param(App());
  param.Set(7);
  EXPECT_EQ(ValueText(b), "7");
  // No converter: the name only, nothing read.
  auto* plain = new HCycleTouchPadButton(pad, 0, 200, 10, 146, 76);
  plain->SetFuncId(kFunc);
  plain->RefreshItem();
  param.Set(8);
  EXPECT_EQ(plain->GetValueText(), nullptr);
  // Neither button has asked: the first was bound before the parameter existed and took its text
  // from the announcement, and the second has no converter.
  EXPECT_EQ(param.asked.size(), 0u);
}

TEST_F(TouchPadParamTest, ProgressShowsItsRangeAndAChangedLookForFiftyTicks) {
  StandInParameter param(App());
  auto* progress = Bound(new HProgressTouchPadButton(pad, 0, 10, 10, 140, 90));
  auto* scale = Bound(new HScaleTouchPadButton(pad, 0, 200, 10, 140, 90));
  // The progress button shows (3 - 0) / (10 - 0) = 0.3, and the scale button shows the rest up to
  // 1, here 0.7.
  EXPECT_FLOAT_EQ(progress->GetFraction(), 0.3f);
  EXPECT_FLOAT_EQ(scale->GetFraction(), 0.7f);

  param.Set(5);
  EXPECT_TRUE(progress->IsRecentlyChanged());
  EXPECT_FLOAT_EQ(progress->GetFraction(), 0.5f);
  Idle(10, 4);  // 1 + 30 ticks
  // Nine steps of ten without this restart would run past fifty ticks, so the button still
  // counting as changed after the next five proves that an equal value restarts the period too.
  param.PublishMail(kValueMail, 0x41, 5);  // the same text restarts the period
  Idle(10, 5);
  EXPECT_TRUE(progress->IsRecentlyChanged());
  Idle(10, 1);
  EXPECT_FALSE(progress->IsRecentlyChanged());

  // Steps asked by mail: by the data up (2) or down (3); none while disabled.
  auto stepMail = [&](int32_t mailId, uint16_t param, intptr_t data) {
    // The mail goes straight to the button instead of through a queue; `Settle` then delivers what
    // the button posts in turn. The values run 5 + 3 = 8, 8 - 2 = 6, then one own step to 7, all
    // inside the range so that clamping hides nothing.
    HMessage m(nullptr, 0, mailId, param, data);
    progress->OnMail(m);
    Settle();
  };
  stepMail(TOUCHPAD_MAIL_STEP_FIRST, 2, 3);
  EXPECT_EQ(param.value, 8);
  stepMail(TOUCHPAD_MAIL_STEP_LAST, 3, 2);
  EXPECT_EQ(param.value, 6);
  stepMail(TOUCHPAD_MAIL_STEP_UP, 0, 0);
  EXPECT_EQ(param.value, 7);
  progress->SetEnabled(false);
  stepMail(TOUCHPAD_MAIL_STEP_FIRST, 2, 3);
  EXPECT_EQ(param.value, 7);
}

TEST_F(TouchPadParamTest, AProgressButtonWithoutARangeNeverAsksAgain) {
  StandInParameter param(App());
  param.minimum = param.maximum = 0;
  auto* progress = Bound(new HProgressTouchPadButton(pad, 0, 10, 10, 140, 90));
  auto* scale = Bound(new HScaleTouchPadButton(pad, 0, 200, 10, 140, 90));
  EXPECT_FALSE(progress->HasRange());
  EXPECT_FLOAT_EQ(progress->GetFraction(), 0.0f);
  EXPECT_FLOAT_EQ(scale->GetFraction(), 1.0f);
  // The range is widened only after binding. The value 4 would now be 0.4 of it, but the fraction
  // stays 0 because the button does not ask for the minimum again.
  param.maximum = 10;
  param.asked.clear();
  param.Set(4);
  EXPECT_EQ(std::count_if(param.asked.begin(), param.asked.end(), [](uint16_t p) { return (p & 0xFF) == 77; }), 0);
  EXPECT_FLOAT_EQ(progress->GetFraction(), 0.0f);
}

// ------------------------------------------------------------ options

TEST_F(TouchPadParamTest, OptionListsFoldIntoRowsOfAtMostFive) {
  struct Case {
    int32_t options;
    std::vector<int32_t> rowLengths;
  };
  const Case cases[] = {{5, {5}}, {6, {3, 3}}, {7, {4, 3}}, {11, {4, 4, 3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    auto* b = new HNChoose1Button(pad, 0, 10, 10, 146, 76);
    b->SetConverter(&converter);
    // No function id or parameter is involved: the converter alone turns each option's value into
    // its text.
    for (int32_t v = 0; v < c.options; ++v) b->AddOption(v);
    const auto columns = static_cast<int32_t>(c.rowLengths.front());
    const auto rows = static_cast<int32_t>(c.rowLengths.size());
    // Columns are 163 apart and rows 86. Seven options make four columns and two rows, so the
    // container is 645 by 172, and the last option, index 6, sits in column 2 of row 1, at 331,
    // 91.
    EXPECT_EQ(b->GetContainer()->GetWidth(), 163 * columns - 7);
    EXPECT_EQ(b->GetContainer()->GetHeight(), 86 * rows);
    HTouchPadButton* last = b->GetOptions().back();
    EXPECT_EQ(last->GetX() - b->GetContainer()->GetX(), ((c.options - 1) % columns) * 163 + 5);
    EXPECT_EQ(last->GetY() - b->GetContainer()->GetY(), ((c.options - 1) / columns) * 86 + 5);
    EXPECT_STREQ(last->GetText(), std::to_string(c.options - 1).c_str());
    // The container is reached through the button, so it has to be deleted first.
    delete b->GetContainer();
    delete b;
  }
}

TEST_F(TouchPadParamTest, AnOptionListOpensChoosesAndClosesByItself) {
  StandInParameter param(App());
  auto* b = Bound(new HNChoose1Button(pad, 0, 10, 10, 146, 76));
  b->SetPositionCalculator(new HNChoose1GroupPosiCal_XY);
  // The parameter must be alive here, since it supplies the list. The leading count 4 is not an
  // option itself; the options are 2, 4, 6 and 8.
  for (intptr_t v : QueryTouchPadValues(kFunc)) b->AddOption(v);
  ASSERT_EQ(b->GetOptions().size(), 4u);
  // The list is asked of the item's low byte.
  EXPECT_NE(std::find(param.asked.begin(), param.asked.end(), 0x0025), param.asked.end());

  ClickAt(b, 20, 20);
  EXPECT_FALSE(b->IsClosed());
  EXPECT_TRUE(b->GetContainer()->IsShown());
  EXPECT_EQ(b->GetContainer()->GetY(), b->GetY() + b->GetHeight() + 5);
  HTouchPadButton* six = b->GetOptions()[2];
  ClickAt(six, 20, 20);
  EXPECT_EQ(param.value, 6);
  EXPECT_EQ(ValueText(b), "6");
  EXPECT_TRUE(b->IsClosed());
  EXPECT_FALSE(b->GetContainer()->IsShown());

  // Left open, it closes after 400 ticks.
  ClickAt(b, 20, 20);
  // Four steps of 100 stay short of the limit and the fifth reaches it.
  Idle(100, 4);
  EXPECT_FALSE(b->IsClosed());
  Idle(100, 1);
  EXPECT_TRUE(b->IsClosed());

  // A filter that refuses keeps the list open and the value as it was.
  b->SetSelectionFilter([] { return false; });
  ClickAt(b, 20, 20);
  // The first option stands for 2, so a value still at 6 shows that the filter is consulted before
  // anything is sent to the parameter.
  ClickAt(b->GetOptions()[0], 20, 20);
  EXPECT_EQ(param.value, 6);
  EXPECT_FALSE(b->IsClosed());
}

TEST_F(TouchPadParamTest, AnOptionListStaysOnThePad) {
  struct Case {
    int32_t x, y;
    int32_t expectX, expectY;  // in the pad, or -1: below the button
  };
  // Four options: 645 x 86.
  const Case cases[] = {{10, 10, 5, 91}, {200, 10, 787 - 645, 91}, {10, 460, 5, 460 - 86}};
  // Starting at 200, a list 645 wide would run past 787, so it moves left to 142. Below a button
  // at 460 it would span 541 to 627, past the pad's 600, so it goes above, to 374.
  for (const Case& c : cases) {
    auto* b = new HNChoose1Button(pad, 0, c.x, c.y, 146, 76);
    b->SetConverter(&converter);
    for (int32_t v = 0; v < 4; ++v) b->AddOption(v);
    // The calculator is run directly on a closed list, so placing is tested apart from opening.
    HNChoose1GroupPosiCal_XY().Place(b);
    EXPECT_EQ(b->GetContainer()->GetX() - pad->GetX(), c.expectX) << c.x << "," << c.y;
    EXPECT_EQ(b->GetContainer()->GetY() - pad->GetY(), c.expectY) << c.x << "," << c.y;
    delete b->GetContainer();
    delete b;
  }
}

// -------------------------------------------------------------- groups

TEST_F(TouchPadParamTest, AGroupOpensTowardsTheRoomOnThePage) {
  struct Case {
    int32_t column, row;
    bool wide;
    int32_t direction;
  };
  // On a page of five by five, a plain group in column 3 still opens to the right (3), while a
  // wide one in the same place gets 1. Lower rows get directions that start the column higher up.
  const Case cases[] = {{0, 0, false, 3}, {3, 0, false, 3}, {3, 0, true, 1}, {4, 2, false, 4},
                        {2, 1, false, 5}, {1, 3, false, 2}, {4, 4, false, 0}, {3, 2, true, 4}};
  auto* g = new HGroupTouchPadButton(pad, 0, 320, 210, 146, 76, 3);
  for (const Case& c : cases) {
    g->ChooseDirection(c.column, c.row, 5, 5, c.wide);
    EXPECT_EQ(g->GetDirection(), c.direction) << c.column << "," << c.row << "," << c.wide;
  }
  // Container places by direction, in the pad: f = 5.
  struct Place {
    int32_t direction, x, y, height;
  };
  // Rows are 86 high and the margin is 5. Direction 0 starts 5 + 2 * 86 = 177 above the button, so
  // the last of its three rows is level with it. Direction 6 starts equally high but has a fourth
  // row, 344 in all.
  const Place places[] = {{0, 320 - 156, 210 - 177, 258}, {3, 466, 205, 258}, {5, 466, 210 - 91, 258},
                          {6, 466, 210 - 177, 344}};
  for (const Place& p : places) {
    g->SetDirection(p.direction);
    EXPECT_EQ(g->GetContainer()->GetX() - pad->GetX(), p.x) << p.direction;
    EXPECT_EQ(g->GetContainer()->GetY() - pad->GetY(), p.y) << p.direction;
    EXPECT_EQ(g->GetContainer()->GetWidth(), 156);
    EXPECT_EQ(g->GetContainer()->GetHeight(), p.height);
  }
}

TEST_F(TouchPadParamTest, AGroupTogglesItsColumnOnEveryRelease) {
  StandInParameter param(App());
  auto* g = new HGroupTouchPadButton(pad, 0, 10, 10, 146, 76, 3);
  g->Show();
  for (int32_t i = 0; i < 2; ++i) {
    // The child is bound and shown while it has no parent; `AddChild` then puts it into the
    // column, the second one a row of 86 below the first.
    auto* child = new HCycleTouchPadButton(nullptr, 0, 0, 0, 146, 76);
    g->AddChild(Bound(child));
  }
  EXPECT_EQ(g->GetChildren()[1]->GetY() - g->GetContainer()->GetY(), 5 + 86);
  Settle();
  ReleaseOn(g);  // also when the press began elsewhere
  EXPECT_FALSE(g->IsClosed());
  EXPECT_TRUE(g->GetContainer()->IsShown());
  ClickAt(g->GetChildren()[0], 20, 20);  // a child works inside the column
  EXPECT_EQ(param.value, 4);
  ClickAt(g, 20, 20);
  EXPECT_TRUE(g->IsClosed());
  EXPECT_FALSE(g->GetContainer()->IsShown());
}

TEST_F(TouchPadParamTest, ASelectableGridHighlightsTheCurrentValue) {
  StandInParameter param(App());
  // Set before the buttons are bound, so the second one finds its own value current and is
  // highlighted without any touch.
  param.value = 4;
  auto* grid = new HSelectableButtonGroup(pad, 0, 9, 9, 0, 0);
  grid->SetGrid(2, 2);
  std::vector<HSelectableTouchPadButton*> buttons;
  const std::vector<intptr_t> values = QueryTouchPadValues(kFunc);
  for (size_t i = 0; i < values.size(); ++i) {
    auto* b = new HSelectableTouchPadButton(grid, TOUCHPAD_CHILD_ID_BASE + static_cast<int32_t>(i) + 1, 0, 0, 146, 76);
    Bound(b);
    // Given after binding, the value leaves the button showing "4" instead of the item's name.
    b->SetValue(values[i]);
    buttons.push_back(b);
  }
  grid->LayoutChildren(buttons);
  grid->Show();
  Settle();
  // The grid was made with no size and gets it from its cells: 2 * 157 + 146 - 155 = 305 wide and
  // 2 * 100 + 76 - 98 = 178 high.
  EXPECT_EQ(grid->GetWidth(), 2 * 157 + 146 - 155);
  EXPECT_EQ(grid->GetHeight(), 2 * 100 + 76 - 98);
  EXPECT_EQ(buttons[3]->GetObjectId(), 0x8004);
  // Index 3 is column 1 of row 1, and the cells start one pixel in: 1 + 157 and 1 + 100.
  EXPECT_EQ(buttons[3]->GetX() - grid->GetX(), 158);
  EXPECT_EQ(buttons[3]->GetY() - grid->GetY(), 101);
  EXPECT_STREQ(buttons[1]->GetText(), "4");
  EXPECT_TRUE(buttons[1]->IsHighlighted());
  EXPECT_EQ(grid->GetSelectedChild(), buttons[1]);

  ClickAt(buttons[3], 20, 20);
  EXPECT_EQ(param.value, 8);
  EXPECT_FALSE(buttons[1]->IsHighlighted());
  EXPECT_TRUE(buttons[3]->IsHighlighted());
  EXPECT_EQ(grid->GetSelectedChild(), buttons[3]);

  // A grid too small for its values places none of them.
  grid->SetGrid(1, 2);
  buttons[3]->MoveTo(0, 0);
  grid->LayoutChildren(buttons);
  EXPECT_EQ(buttons[3]->GetX(), grid->GetX());
}

TEST_F(TouchPadParamTest, AParameterGroupLooksAsCommitted) {
  StandInParameter param(App());
  auto* cycle = Bound(new HCycleTouchPadButton(pad, 0, 6, 10, 146, 76));
  auto* choose = Bound(new HNChoose1Button(pad, 0, 163, 10, 146, 76));
  auto* group = new HGroupTouchPadButton(pad, 0, 320, 10, 146, 76, 3);
  group->SetText("Group");
  group->Show();
  auto* onOff = Bound(new HBoolTouchPadButton(pad, 0, 477, 10, 146, 76));
  // Highlighted on purpose, so the picture covers that look beside the plain ones.
  onOff->SetHighlighted(true);
  auto* progress = Bound(new HProgressTouchPadButton(pad, 0, 6, 110, 140, 90));
  (void)cycle;
  (void)choose;
  (void)progress;
  Settle();
  ExpectGolden("touchpad_group.png", HRect(0, 0, 630, 170));
}

// --------------------------------------------------------------- comment

// Takes the text a comment function hands over.
class CommentReceiver : public HObject {
 public:
  explicit CommentReceiver(HObject* parent) : HObject(parent, 703) {}
  void OnMail(HMessage& r) override {
    // The text is copied into the list at once, so the receiver does not depend on the sender's
    // memory after the mail. The data must point to a terminated string.
    if (r.mailId == 0x5201 && r.param == 4) texts.emplace_back(reinterpret_cast<const char*>(r.data));
  }
  std::vector<std::string> texts;
};

TEST_F(TouchPadParamTest, ACommentButtonHandsOverItsTextEvenWhenItIsGoneFirst) {
  HFuncItem item;
  item.Set(0x7C21, 0, 0, 703, 0x5201, 0, 0, 0, "Comment", 0, "", 0);
  GetFuncItemCatalog().AddItem(item);
  CommentReceiver receiver(App());
  // This button takes its function id in the constructor and has no value to show, so it goes
  // without `Bound` and a converter.
  auto* b = new HCommentTouchPadButton(pad, 10, 10, 0x7C21);
  EXPECT_EQ(b->GetWidth(), TOUCHPAD_COMMENT_WIDTH);
  EXPECT_EQ(b->GetHeight(), TOUCHPAD_COMMENT_HEIGHT);
  b->SetText("Left kidney");
  b->Show();
  Settle();
  ClickAt(b, 20, 20);
  EXPECT_EQ(receiver.texts, std::vector<std::string>{"Left kidney"});

  // The record waits in the queue while the page with the button closes.
  MovePointer(b->GetX() + 20, b->GetY() + 20);
  LeftDown();
  HMessage up = PointerMail(0, b->GetX() + 20, b->GetY() + 20);
  // Calling the handler directly posts the record without letting the queue run. The button is
  // then deleted before `Settle` delivers it, so the record must carry its own copy of the text; a
  // pointer into the button would dangle.
  b->OnLButtonUp(up);
  delete b;
  Settle();
  EXPECT_EQ(receiver.texts, (std::vector<std::string>{"Left kidney", "Left kidney"}));
  // The fixture removes only its own item, so this one has to be removed here.
  GetFuncItemCatalog().RemoveItem(0x7C21);
}

}  // namespace
