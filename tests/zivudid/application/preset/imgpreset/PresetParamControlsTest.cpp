// The preset screens' small parameter controls: the spin edit held within
// its parameter's range, the combo that fills itself from a parameter or a
// given list, and the parameter rows' value texts.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/Para/HParamValueList.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/preset/imgpreset/HPresetConverters.h"
#include "zivudid/application/preset/imgpreset/HPresetParamControls.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {

// A parameter with a range (ops 77, 76, 78) and a list of values (op 82).
class RangedParameter : public HObject {
 public:
  // The object has no parent; a control reaches it by its id alone, and only m_mail gets an
  // answer.
  RangedParameter(int32_t id, int32_t mail) : HObject(nullptr, id), m_mail(mail) {}
  void OnMail(HMessage& r) override {
    if (r.mailId != m_mail) return;
    const int32_t op = ParaOpOf(r);
    if (op == ParaOp::kMinimum) r.result = minimum;
    if (op == ParaOp::kMaximum) r.result = maximum;
    if (op == ParaOp::kStep) r.result = step;
    // The asker passes the address of its own list in r.data, so a mail without one is not counted
    // as a request.
    if (op == ParaOp::kValueList && r.data) {
      // Counting requests lets a test tell a fresh fill from one served by values already held.
      ++listsAsked;
      auto* list = reinterpret_cast<HParamValueList*>(r.data);
      list->Release();
      // The list gets its own copy, so a later change to values shows only after the parameter is
      // asked again.
      list->entries = std::make_unique<std::vector<int32_t>>(values);
    }
  }
  // The spin cases below are worked out from these three defaults, so changing one changes their
  // expected values.
  int32_t minimum = -20, maximum = 60, step = 10;
  std::vector<int32_t> values{0, 1, 2};
  int32_t listsAsked = 0;

 private:
  int32_t m_mail;
};

// Reads the rows in display order, so one comparison checks the count, order and text of a fill.
std::vector<std::string> ComboTexts(const HComboBox* combo) {
  std::vector<std::string> texts;
  for (int16_t i = 0; i < combo->GetCount(); ++i) texts.push_back(combo->GetItemText(i));
  return texts;
}

TEST(SpinBoxComboCtrl, StepsAndTypedValuesStayWithinTheParametersRange) {
  RangedParameter angle(3811, 24993);
  HEditText edit(nullptr, 33005, 0, 0, 100, 40);
  HSpinBoxComboCtrl spin(&edit, 33005);
  // The limits come from the object's answers to the three range operations, so angle has to exist
  // before this call.
  spin.LoadLimits(3811, 24993);
  EXPECT_EQ(spin.GetMinimum(), -20);
  EXPECT_EQ(spin.GetMaximum(), 60);
  EXPECT_EQ(spin.GetStep(), 10);

  struct Case {
    const char* name;
    int32_t start;
    int32_t notice;
    // Direction of a spin notice: 1 steps up and 0 steps down. The edit notices do not use it.
    intptr_t sub;
    const char* typed;  // none: the edit shows the start value
    int32_t value;
    const char* shown;
  };
  // A step that would leave the range is refused whole: 55 + 10 = 65 is over 60, so 55 stays and
  // is not raised to 60. Clamping happens only when the edit loses focus, where 75 becomes 60.
  // While typing, 61 is replaced by the last good value, 20.
  const Case cases[] = {
      {"up", 50, WN_UP_DOWN, 1, nullptr, 60, "60"},
      {"up past the maximum holds", 55, WN_UP_DOWN, 1, nullptr, 55, "55"},
      {"down", -10, WN_UP_DOWN, 0, nullptr, -20, "-20"},
      {"down past the minimum holds", -15, WN_UP_DOWN, 0, nullptr, -15, "-15"},
      {"finished above the range is clamped", 0, WN_FOCUS_LOST, 0, "75", 60, "60"},
      {"finished below the range is clamped", 0, WN_FOCUS_LOST, 0, "-99", -20, "-20"},
      {"finished with no number shows the value", 30, WN_FOCUS_LOST, 0, "", 30, "30"},
      {"typed inside the range is taken as typed", 0, WN_TEXT_CHANGED, 0, "45", 45, "45"},
      {"typed outside the range is put back", 20, WN_TEXT_CHANGED, 0, "61", 20, "20"},
      {"a text that is no number is left alone", 20, WN_TEXT_CHANGED, 0, "4a", 20, "4a"},
  };
  for (const Case& c : cases) {
    // All cases share one spin and one edit, so both the number and the shown text are reset
    // first; otherwise a case would start from the result before it.
    spin.SetValue(c.start);
    spin.ShowValue();
    // Typing comes after ShowValue, which would otherwise overwrite the text.
    if (c.typed) edit.SetText(c.typed);
    EXPECT_TRUE(c.notice == WN_UP_DOWN ? spin.OnSpin({33023, c.notice, 0, c.sub, 0})
                                       : spin.OnEdit({33005, c.notice, 0, 0, 0}))
        << c.name;
    EXPECT_EQ(spin.GetValue(), c.value) << c.name;
    EXPECT_STREQ(edit.GetText(), c.shown) << c.name;
  }
  // Other notices are not the control's.
  EXPECT_FALSE(spin.OnSpin({33023, WN_CLICK, 0, 1, 0}));
  EXPECT_FALSE(spin.OnEdit({33005, WN_FOCUS_GAINED, 0, 0, 0}));
}

// The combo cells need the widget looks of a desktop.
class CBoxParam : public WidgetHarness {};

TEST_F(CBoxParam, FillsFromTheParameterOrTheGivenListAndReadsTheSelection) {
  RangedParameter smooth(3641, 24414);
  // Set before the cell is built, because the constructor already fills the combo.
  smooth.values = {0, 1, 2, 3};
  HCtrlAbstractFactory* factory = GetDialogFactory(0);
  auto* parent = new HWidget(Screen(), 1, 0, 0, 400, 400);
  // With the fourth field at 1 the unit stands before the text, as in "x1"; the scales below pass
  // 0 and get it after. The converter turns 0 into "Off" and leaves the other numbers as decimals.
  const HCBoxParamDesc asked{3641, 24414, "x", 1, &gPresetZeroOffToStr};
  HCBoxParam cell(parent, factory, 16607, 0, 0, 80, 40, &asked, nullptr);
  ASSERT_NE(cell.GetCombo(), nullptr);
  EXPECT_EQ(ComboTexts(cell.GetCombo()), (std::vector<std::string>{"xOff", "x1", "x2", "x3"}));
  int32_t value = -1;
  // A fill selects no row, so there is no value to read until one is chosen.
  EXPECT_FALSE(cell.GetValue(value));
  cell.GetCombo()->SetCurSel(2);
  EXPECT_TRUE(cell.GetValue(value));
  EXPECT_EQ(value, 2);
  // The asked list served the fill: another fill asks again.
  EXPECT_TRUE(cell.Box().values.empty());
  smooth.values = {7};
  cell.Refill();
  // One request came from the constructor and one from Refill.
  EXPECT_EQ(smooth.listsAsked, 2);
  EXPECT_EQ(ComboTexts(cell.GetCombo()), (std::vector<std::string>{"x7"}));

  // A given list stands for the parameter's; its floats show with one
  // decimal and the unit after them.
  ParamBoxInfo scales;
  // The floats are only what is shown; the integers in values, matched by position, are what the
  // selection returns.
  scales.isFloat = true;
  scales.values = {4, 5};
  scales.floatValues = {12.25f, 20.0f};
  const HCBoxParamDesc fixed{3625, 24400, "cm/s", 0, nullptr};
  HCBoxParam scale(parent, factory, 16608, 0, 0, 80, 40, &fixed, &scales);
  // 12.25 lies exactly between two one-decimal texts and comes out as 12.2.
  EXPECT_EQ(ComboTexts(scale.GetCombo()), (std::vector<std::string>{"12.2cm/s", "20.0cm/s"}));
  scale.GetCombo()->SetCurSel(1);
  EXPECT_TRUE(scale.GetValue(value));
  // Row 1 gives the stored 5, neither the row number nor the 20.0 on display. The first cell could
  // not show this, since its rows and values coincide.
  EXPECT_EQ(value, 5);
  EXPECT_EQ(smooth.listsAsked, 2);
}

TEST(ParamItems, ShowTheirValuesThroughConvertersAndValueLists) {
  ParamBoxInfo list;
  list.isFloat = true;
  list.values = {3, 5, 7};
  list.floatValues = {1.5f, 2.5f, 3.5f};
  HParamItem plain(nullptr, 1, 0, 0, 200, 30, "Depth", "cm", 1);
  HIpParamItem ip(nullptr, 2, 0, 0, 200, 30, "IP", "!", 1);
  HBSParamItem listed(nullptr, 3, 0, 0, 200, 30, "Scale", "cm/s", 1);
  // The item is given the address of list, which is declared before the items and so outlives
  // them.
  listed.SetValueList(&list);
  const char* const kLong[] = {"Twelve chars"};
  const HStrArrayToStr longText(1, kLong, 0);
  EXPECT_STREQ(plain.GetClassName(), "UParameterItem");
  // Until a value is set there is no text at all, not even a zero with its unit.
  EXPECT_EQ(plain.GetValueText(), nullptr);

  struct Case {
    const char* name;
    std::function<void()> set;
    HParamItem* item;
    const char* text;
  };
  // The cases run in order on shared items, and the last one relies on the text left by the one
  // before it. For listed, 5 is found at place 1 of {3, 5, 7} and shows 2.5; 2 is not in the list,
  // so it serves as a place itself and shows 3.5; 9 is neither a listed value nor a place among
  // three, so the old text stays.
  const Case cases[] = {
      {"decimal and unit", [&] { plain.SetValue(12); }, &plain, "12cm"},
      {"converter text and unit", [&] { plain.SetValueWithConverter(0, &gPresetZeroOffToStr); }, &plain, "Offcm"},
      {"no converter is decimal", [&] { plain.SetValueWithConverter(7, nullptr); }, &plain, "7cm"},
      {"a float display value", [&] { plain.SetDisplayValue(2.25, true); }, &plain, "2.2cm"},
      {"ip cuts its converter text to ten", [&] { ip.SetValueWithConverter(0, &longText); }, &ip, "Twelve cha!"},
      {"ip without converter is decimal", [&] { ip.SetValueWithConverter(4, nullptr); }, &ip, "4!"},
      {"listed value shows its display value", [&] { listed.SetValue(5); }, &listed, "2.5cm/s"},
      {"unlisted value is its own place", [&] { listed.SetValue(2); }, &listed, "3.5cm/s"},
      // Kept as 16 bits: 65541 is 5.
      {"the value is sixteen bits", [&] { listed.SetValue(65541); }, &listed, "2.5cm/s"},
      {"a place beyond the list changes nothing", [&] { listed.SetValue(9); }, &listed, "2.5cm/s"},
  };
  for (const Case& c : cases) {
    c.set();
    ASSERT_NE(c.item->GetValueText(), nullptr) << c.name;
    EXPECT_STREQ(c.item->GetValueText(), c.text) << c.name;
  }
  // The value was stored even though its text was not updated, so number and text can differ here.
  EXPECT_EQ(listed.GetValue(), 9);
  listed.SetValueList(nullptr);
  // Without a list the same 9 is shown as a plain decimal.
  listed.SetValue(9);
  EXPECT_STREQ(listed.GetValueText(), "9cm/s");
}

}  // namespace
