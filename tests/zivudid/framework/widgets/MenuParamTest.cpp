// Parameter rows: the value they show is always the parameter's answer or
// announcement; clicks, the trackball and the knob only post steps; the
// selectable row keeps to the parameter's list of values.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "WidgetHarness.h"
#include "src/kernel/HResManager.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/framework/arch/HParamToStr.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HBaseDialog.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HMenu.h"
#include "zivudid/framework/widgets/HMenuParamItems.h"
#include "zivudid/framework/widgets/HMenuSpecs.h"
#include "zivudid/framework/widgets/HScrollView.h"

namespace {

// A gain parameter: answers its value and value list, records the steps and
// settings the UI centre gives it.
class GainParameter : public HObject {
 public:
  static constexpr int32_t kId = 7201, kFunction = 400, kMail = 1700, kChangeMail = 1701;
  GainParameter(HObject* parent, intptr_t value) : HObject(parent, kId), value(value) {}
  void OnMail(HMessage& r) override {
    if (r.mailId != kMail) return HObject::OnMail(r);
    switch (r.param & 0xFF) {
      case PARAM_OP_VALUE: r.result = value; return;
      case PARAM_OP_VALUES: r.result = reinterpret_cast<intptr_t>(list.data()); return;
      case 2: steps.push_back(static_cast<int32_t>(r.data)); return;
      case 3: steps.push_back(-static_cast<int32_t>(r.data)); return;
      case 4: sets.push_back(static_cast<int32_t>(r.data)); return;
      default: return;
    }
  }
  void Announce(intptr_t v) { PublishMail(kChangeMail, 'A', v); }
  intptr_t value;
  std::vector<int32_t> list{3, 10, 20, 30};  // count, values
  std::vector<int32_t> steps, sets;
};

class MenuParamTest : public WidgetHarness {
 protected:
  MenuParamTest() {
    HFuncItem item;
    item.Set(GainParameter::kFunction, 0, 0, GainParameter::kId, GainParameter::kMail, GainParameter::kChangeMail, 0,
             0x0300, "Gain", 0, "", 0);
    GetFuncItemCatalog().AddItem(item);
  }
  // One row of the spec on a shown, active menu.
  HMenuParamItem* Show(HMenuElemSpec* row, int32_t y = 0) {
    spec = std::make_unique<HCascadingMenuSpec>(nullptr, 4);
    spec->AddElement(row);
    menu.reset(ShowActiveMenu(SystemLayer(), *spec, 0, y, 240));
    Settle();
    return dynamic_cast<HMenuParamItem*>(menu->Elements().at(0));
  }
  void PointAt(HGraphObject* o) { MovePointer(o->GetX() + 10, o->GetY() + o->GetHeight() / 2); }

  HIntToStr decimal;
  std::unique_ptr<HCascadingMenuSpec> spec;
  std::unique_ptr<HCascadingMenu> menu;
};

TEST_F(MenuParamTest, TheRowShowsWhatTheParameterAnswersAndAnnounces) {
  struct Case {
    bool registered, converter, asCaption;
    const char* value;    // at the right, after construction
    const char* caption;  // after the announcement of 20
  } const cases[] = {
      {true, true, false, "10", "Gain"},
      {true, true, true, nullptr, "20"},
      {true, false, false, nullptr, "Gain"},  // no converter: no value, no mail
      {false, true, false, nullptr, "Gain"},  // not there: never asked
  };
  for (const Case& c : cases) {
    std::unique_ptr<GainParameter> gain(c.registered ? new GainParameter(App(), 10) : nullptr);
    HMenuParamItem* row = Show(new HMenuParamItemSpec(GainParameter::kFunction, c.converter ? &decimal : nullptr,
                                                      GainParameter::kId, c.asCaption));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetKind(), MENU_KIND_PARAM);
    if (c.value) {
      EXPECT_STREQ(row->GetValueText(), c.value);
    } else if (!c.asCaption) {
      EXPECT_EQ(row->GetValueText(), nullptr);
    }
    GainParameter announcer(App(), 0);
    if (!gain) announcer.SetParent(App());
    (gain ? gain.get() : &announcer)->Announce(20);
    Settle();
    EXPECT_STREQ(row->GetText(), c.caption) << c.registered << c.converter << c.asCaption;
    if (c.converter && !c.asCaption && c.registered) {
      EXPECT_STREQ(row->GetValueText(), "20");
      // The skinned looks only see the row through its texts.
      auto* texts = dynamic_cast<HMenuItemTexts*>(static_cast<HWidget*>(row));
      ASSERT_NE(texts, nullptr);
      EXPECT_STREQ(texts->GetValueText(), "20");
      gain->PublishMail(GainParameter::kChangeMail, 'D', 0);
      Settle();
      EXPECT_STREQ(row->GetValueText(), "");
    }
    menu.reset();
  }
}

TEST_F(MenuParamTest, ClicksStepAndOnlyTheLargeScaleRowsTrackballDoesWhileItsModeIsOn) {
  GainParameter gain(App(), 10);
  struct Case {
    bool largeScale;
    std::vector<int32_t> steps;  // left click, right click
  } const cases[] = {{false, {1, -1}}, {true, {}}};
  for (const Case& c : cases) {
    gain.steps.clear();
    HMenuElemSpec* rowSpec = c.largeScale ? static_cast<HMenuElemSpec*>(new HMenuLargeScaleParamItemSpec(
                                                GainParameter::kFunction, &decimal, GainParameter::kId, 0))
                                          : new HMenuParamItemSpec(GainParameter::kFunction, &decimal, GainParameter::kId, 0);
    HMenuParamItem* row = Show(rowSpec);
    ASSERT_NE(row, nullptr);
    PointAt(row);
    PressButton(INPUT_MAIL_LEFT_BUTTON, GM_LBUTTON_UP);
    PressButton(INPUT_MAIL_RIGHT_BUTTON, GM_RBUTTON_UP);
    EXPECT_EQ(gain.steps, c.steps) << c.largeScale;
    // The row's text still shows the parameter's own value.
    EXPECT_STREQ(row->GetValueText(), "10");
    if (c.largeScale) {
      auto* large = static_cast<HMenuLargeScaleParamItem*>(row);
      EXPECT_TRUE(large->IsMouseMode());
      // Up and down of the trackball step the value by one each way.
      App()->PostMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0, PackData(-3, 0));
      Settle();
      App()->PostMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0, PackData(5, 0));
      Settle();
      EXPECT_FALSE(gain.steps.empty());
      PressButton(INPUT_MAIL_LEFT_BUTTON, GM_LBUTTON_UP);
      EXPECT_FALSE(large->IsMouseMode());
    }
    menu.reset();
  }
}

TEST_F(MenuParamTest, AdjustModeHoldsTheKnobUntilADialogShows) {
  GainParameter gain(App(), 10);
  HMenuParamItem* row = Show(new HOnOffMenuItemSpec(GainParameter::kFunction, &decimal, GainParameter::kId, 0));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->GetStrategy(), g_menuOnOffItemStrategy);
  row->ToggleAdjustMode();
  EXPECT_TRUE(row->IsEditing());
  EXPECT_TRUE(row->IsKnobActive());
  EXPECT_EQ(row->GetDrawState(), 7);
  App()->PublishMail(DLG_MAIL_SHOWN, 0, 0);
  Settle();
  EXPECT_FALSE(row->IsEditing());
  EXPECT_NE(row->GetDrawState(), 7);
  // Steps of the strategy's making are posted as the parameter's steps.
  row->StepValue(-2);
  Settle();
  EXPECT_EQ(gain.steps, std::vector<int32_t>{-2});
}

TEST_F(MenuParamTest, TheSelectableRowKeepsToTheParametersListOfValues) {
  GainParameter gain(App(), 20);
  auto* row = dynamic_cast<HMenuSelectableParamItem*>(
      Show(new HMenuSelectableParamItemSpec(GainParameter::kFunction, &decimal, GainParameter::kId, 0)));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->GetKind(), MENU_KIND_SELECTABLE_PARAM);
  EXPECT_EQ(row->GetSelection(), 1);
  EXPECT_STREQ(row->GetValueText(), "20");
  // A value not in the list makes the row read the list again.
  gain.list = {4, 10, 20, 30, 40};
  gain.Announce(40);
  Settle();
  EXPECT_EQ(row->GetSelection(), 3);
  EXPECT_STREQ(row->GetValueText(), "40");
  gain.Announce(99);
  Settle();
  EXPECT_EQ(row->GetSelection(), -1);
  EXPECT_STREQ(row->GetValueText(), "");
  // A choice from the list sets the value found at that row now.
  row->ChooseIndex(0);
  Settle();
  EXPECT_EQ(gain.sets, std::vector<int32_t>{10});
  EXPECT_STREQ(row->GetValueText(), "10");
  // A list that claims more values than believable is not read.
  gain.list = {1 << 20};
  gain.Announce(77);
  Settle();
  EXPECT_TRUE(row->GetValues().empty());
}

TEST_F(MenuParamTest, TheSelectableRowsListOpensWhileItEditsAndARowOfItSetsTheValue) {
  struct Case {
    int32_t menuY;
    bool above;
  } const cases[] = {{0, false}, {740, true}};
  for (const Case& c : cases) {
    GainParameter gain(App(), 20);
    auto* row = dynamic_cast<HMenuSelectableParamItem*>(
        Show(new HMenuSelectableParamItemSpec(GainParameter::kFunction, &decimal, GainParameter::kId, 0), c.menuY));
    ASSERT_NE(row, nullptr);
    row->SetPointerFollows(false);
    // A click on the value opens the list of every value, the value chosen.
    Click(row->GetX() + row->GetWidth() - row->GetBorderWidth() - 4, row->GetY() + row->GetHeight() / 2);
    Settle();
    ASSERT_TRUE(row->GetDropDown().IsOpen()) << c.menuY;
    EXPECT_TRUE(row->IsEditing());
    HPopupScrollView* frame = row->GetDropDown().GetFrame();
    HPopupListview* list = row->GetDropDown().GetList();
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_STREQ(list->GetItem(2)->GetName(), "30");
    EXPECT_EQ(list->GetFirstSelectedIndex(), 1);
    EXPECT_EQ(frame->GetHeight(), 3 * HLayoutInfoFile::Instance().GetValue("MUF_DefaultListItemHeight") + 2);
    EXPECT_EQ(frame->GetX() + frame->GetWidth(), row->GetX() + row->GetWidth());
    EXPECT_EQ(frame->GetY(), c.above ? row->GetY() - frame->GetHeight() - 1 : row->GetY() + row->GetHeight());
    // A row of the list sets its value and ends the editing.
    const HRect r = list->GetItemRect(0);
    Click(r.left + 5, (r.top + r.bottom) / 2);
    Settle();
    EXPECT_FALSE(row->GetDropDown().IsOpen());
    EXPECT_FALSE(row->IsEditing());
    EXPECT_EQ(gain.sets, std::vector<int32_t>{10});
    EXPECT_STREQ(row->GetValueText(), "10");
    // The select key's editing opens it too; a dialog ends both.
    row->ToggleEdit();
    Settle();
    EXPECT_TRUE(row->GetDropDown().IsOpen());
    App()->PublishMail(DLG_MAIL_SHOWN, 0, 0);
    Settle();
    EXPECT_FALSE(row->GetDropDown().IsOpen());
    EXPECT_FALSE(row->IsEditing());
    menu.reset();
    Settle();
  }
}

}  // namespace
