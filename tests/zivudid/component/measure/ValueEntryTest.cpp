// The values typed in instead of measured: what each dialog accepts at its
// limits, the up-down's clamping, the date rules, and the ruler that opens
// its dialog by itself and reports the confirmed value by its meaning.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "support/MessageBoxes.h"
#include "zivudid/component/measure/calipers/HMeasInputDialogs.h"
#include "zivudid/component/measure/calipers/HRulerDialog.h"
#include "zivudid/component/measure/calipers/HRulerFactory.h"
#include "zivudid/component/measure/calipers/HBasicControllerInterface.h"
#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/component/measure/model/HMeasMethods.h"
#include "zivudid/framework/widgets/HDateEditCtrl.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "src/kernel/HInterrupt.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {

// On a fixed day, whatever the host's calendar says, for a dog's 64 days;
// the boxes the dialogs raise are kept, not shown.
class ValueEntry : public WidgetHarness {
 protected:
  ValueEntry() : m_saved(CurrentDateTime()), m_gestation(GetGestationDays()) {
    CurrentDateTime().date = HDate::HDateYMD(2026, 6, 15);
    SetGestationDays(64);
  }
  ~ValueEntry() override {
    CurrentDateTime() = m_saved;
    SetGestationDays(m_gestation);
  }
  // Whether OK ends the dialog with the texts typed; a dialog that refuses
  // keeps running, answers nothing and says why (an error box when the
  // refusal names no caption).
  bool Accepts(HBaseDialog& dialog, const std::string& refusal = "Information: Please input the legal data",
               bool error = false) {
    if (auto* boxes = dynamic_cast<HCommonDlgManager*>(FindObjectById(COMMON_DLG_MANAGER_ID)))
      boxes->SetPresenter(&m_stand);
    shown.shown.clear();
    shown.errors.clear();
    dialog.OnOK();
    const bool accepted = dialog.GetResult() == DIALOG_OK;
    std::vector<std::string>& said = error ? shown.errors : shown.shown;
    if (!accepted) {
      EXPECT_EQ(said, std::vector<std::string>{refusal});
    } else {
      EXPECT_TRUE(said.empty());
    }
    return accepted;
  }
  MessageBoxes shown;

 private:
  HDateTime m_saved;
  int32_t m_gestation;
  DialogBoxStandIn m_stand{shown};
};

TEST_F(ValueEntry, EachDialogAcceptsItsRangeAndRefusesWhatLiesBeyond) {
  struct Case {
    int32_t dialog;  // 0 heart rate, 1 height and weight, 2 PSA, 3 a ruler's heart rate, 4 a ruler's RAP
    const char* first;
    const char* second;
    bool accepted;
  } cases[] = {
      {0, "180", "", true},     {0, "181", "", false},  {0, "30", "", true},        {0, "29", "", false},
      {0, "", "", false},       {0, "8a", "", false},   {1, "170", "30.5", true},   {1, "301", "30", false},
      {1, "19", "30", false},   {1, "170", "150", true}, {1, "170", "151", false},  {1, "170", "", false},
      {2, "100", "", true},     {2, "100.01", "", false}, {2, "0.01", "", true},    {2, "0", "", false},
      {2, "12.5", "", true},    {3, "180", "", true},   {3, "181", "", false},      {3, "30", "", true},
      {3, "29", "", false},     {3, "", "", false},     {4, "50", "", true},        {4, "50.01", "", false},
      {4, "0.01", "", true},    {4, "0", "", false},
  };
  for (const Case& c : cases) {
    std::unique_ptr<HBaseDialog> dialog;
    HEditText* first = nullptr;
    HEditText* second = nullptr;
    if (c.dialog == 0) {
      auto* d = new HHRMenuInputDlg(nullptr, 0, 509, 234, 323, 183);
      first = d->GetEdit();
      dialog.reset(d);
    } else if (c.dialog == 1) {
      auto* d = new HHeightWeightDlg(nullptr, 0, 230, 148, 200, 160);
      first = d->GetHeightEdit();
      second = d->GetWeightEdit();
      dialog.reset(d);
    } else if (c.dialog == 2) {
      auto* d = new HPSAInputDlg(nullptr, 0);
      first = d->GetEdit();
      dialog.reset(d);
    } else if (c.dialog == 3) {
      auto* d = new HHRInputDlg(nullptr, 0, 230, 148, 200, 120);
      first = d->GetEdit();
      dialog.reset(d);
    } else {
      auto* d = new HRAPInputDlg(nullptr, 0, 230, 148, 200, 120);
      first = d->GetEdit();
      dialog.reset(d);
    }
    first->SetText(c.first);
    if (second) second->SetText(c.second);
    const char* refusal = c.dialog == 0 ? "Information: Input Invalid" : "Information: Please input the legal data";
    EXPECT_EQ(Accepts(*dialog, refusal), c.accepted) << dialog->GetClassName() << " " << c.first << " " << c.second;
  }
}

// A refused heart rate leaves the rate at 0, the caret at the text's end,
// the focus in the edit and the pointer on OK; an accepted one is the value.
TEST_F(ValueEntry, TheHeartRateRefusedKeepsTheEditAndTheAcceptedIsTheValue) {
  HHRMenuInputDlg dialog(nullptr, 0, 509, 234, 323, 183);
  int32_t okX = 0, okY = 0, homeX = 0, homeY = 0;
  dialog.GetOkCentre(okX, okY);
  EXPECT_EQ(okX, 509 + 20 + 56);
  EXPECT_EQ(okY, 234 + 110 + 19);
  Script({[&] {
            dialog.GetEdit()->SetText("181");
            dialog.GetEdit()->SetCaretPos(0);
            EXPECT_FALSE(Accepts(dialog, "Information: Input Invalid"));
          },
          [&] {
            EXPECT_TRUE(dialog.IsRunning());
            EXPECT_EQ(dialog.GetEdit()->GetCaret(), 3);
            EXPECT_EQ(dialog.GetFocusLeaf(), dialog.GetEdit());
            dialog.GetPointerHome(homeX, homeY);
            EXPECT_EQ(dialog.GetValue(), 0);
            dialog.GetEdit()->SetText("72");
            EXPECT_TRUE(Accepts(dialog));
          }});
  dialog.DoModal();
  EXPECT_TRUE(ScriptDone());
  EXPECT_EQ(homeX, okX);
  EXPECT_EQ(homeY, okY);
  EXPECT_EQ(dialog.GetValue(), 72);
}

TEST_F(ValueEntry, TheHeartRatesUpDownStepsWithinThirtyToOneHundredEighty) {
  struct Case {
    const char* from;
    intptr_t up;
    const char* to;
  } cases[] = {{"180", 1, "180"}, {"30", 0, "30"}, {"100", 1, "101"}, {"100", 0, "99"}, {"179", 1, "180"},
               {"", 1, "30"}};
  for (const Case& c : cases) {
    HHRMenuInputDlg dialog(nullptr, 0, 509, 234, 323, 183);
    dialog.GetEdit()->SetText(c.from);
    HChildMessage step{0x4000, WN_UP_DOWN, 0, c.up, 0};
    dialog.OnChildMail(step);
    EXPECT_STREQ(dialog.GetEdit()->GetText(), c.to) << c.from << (c.up ? " up" : " down");
  }
  HHeightWeightDlg body(nullptr, 0, 230, 148, 200, 160);
  body.GetWeightEdit()->SetText("150");
  HChildMessage up{HHeightWeightDlg::kWeightUpDownId, WN_UP_DOWN, 0, 1, 0};
  body.OnChildMail(up);
  EXPECT_STREQ(body.GetWeightEdit()->GetText(), "150") << "the weight's own up-down, kept at its top";
}

// The pressure the caller had stands in the custom edit, caret at its end,
// unless it is none or one the edit refuses; no choice is checked.
TEST_F(ValueEntry, TheRapDialogOpensWithTheInitialPressureTypedAndNoChoice) {
  const struct {
    int32_t initial;
    const char* text;
  } cases[] = {{-1, ""}, {0, "0"}, {10, "10"}, {50, "50"}, {51, ""}, {60, ""}};
  for (const auto& c : cases) {
    HRAPMenuInputDlg dialog(nullptr, 509, 234, 350, 300, c.initial);
    HEditText* edit = dialog.GetCustom()->GetEdit();
    EXPECT_STREQ(edit->GetText(), c.text) << c.initial;
    EXPECT_EQ(edit->GetCaret(), edit->GetTextLength());
    EXPECT_EQ(dialog.GetChecked(), 0);
    EXPECT_EQ(dialog.GetWidth(), 323);
    EXPECT_EQ(dialog.GetHeight(), 341);
    EXPECT_EQ(dialog.GetValue(), c.initial);
  }
}

TEST_F(ValueEntry, TheRapStepWrapsOverTheFiveChoices) {
  const struct {
    int32_t from, steps;
    bool forward;
    int32_t to;
  } cases[] = {
      {4, 1, true, 5},  {5, 1, true, 1},  {1, 1, false, 5}, {3, 1, false, 2}, {2, 7, true, 4},  {3, 6, false, 2},
      {0, 1, true, 1},  {0, 1, false, 4}, {0, 5, true, 5},  {0, 0, false, 5}, {-1, 3, true, 3}, {2, -1, true, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HRAPMenuInputDlg::StepPosition(c.from, c.steps, c.forward), c.to)
        << c.from << (c.forward ? " + " : " - ") << c.steps;
  // The knob's step checks the choice it lands on, and that one alone.
  HRAPMenuInputDlg dialog(nullptr, 509, 234, 350, 300, -1);
  const struct {
    uint16_t param;
    intptr_t steps;
    int32_t checked;
  } turns[] = {{2, 4, 4}, {2, 1, 5}, {2, 1, 1}, {3, 1, 5}, {3, 2, 3}};
  for (const auto& t : turns) {
    HMessage turn(nullptr, 0, INPUT_MAIL_KNOB_STEP, t.param, t.steps);
    dialog.OnBroadcast(turn);
    EXPECT_EQ(dialog.GetChecked(), t.checked);
    int32_t marked = 0;
    for (int32_t p = 1; p <= HRAPMenuInputDlg::kChoices; ++p) marked += dialog.GetChoice(p)->IsSelected() ? 1 : 0;
    EXPECT_EQ(marked, 1);
  }
}

// What OK answers for the choice made, as the group box reports it.
TEST_F(ValueEntry, TheRapOkAnswersTheChoiceOrTheTypedPressure) {
  const struct {
    int32_t initial, position;
    const char* typed;
    bool accepted;
    int32_t value;
  } cases[] = {
      {-1, 1, "", true, 0},   {-1, 2, "", true, 5},   {-1, 3, "", true, 10},     {-1, 4, "", true, 15},
      {-1, 5, "", true, -1},  {-1, 5, "50", true, 50}, {-1, 5, "0", true, 0},   {-1, 5, "51", false, -1},
      {12, 0, "12", true, 12}, {60, 0, "", true, 60},  {7, 5, "99", false, 7},  {7, 2, "99", true, 5},
  };
  for (const auto& c : cases) {
    HRAPMenuInputDlg dialog(nullptr, 509, 234, 350, 300, c.initial);
    HEditText* edit = dialog.GetCustom()->GetEdit();
    edit->SetText(c.typed);
    edit->SetCaretPos(0);
    if (c.position > 0) {
      // A click: the choice asks for the focus, its release marks it, and
      // the group box reports the position.
      HRadioButton* choice = dialog.GetChoice(c.position);
      choice->SetFocus();
      choice->NotifyParent(WN_LEFT_RELEASE, 0, reinterpret_cast<intptr_t>(choice));
      ASSERT_EQ(dialog.GetChecked(), c.position);
      HChildMessage chosen{HRAPMenuInputDlg::kGroupId, WN_GROUP_CHANGED, static_cast<uint16_t>(c.position), 0, 0};
      dialog.OnChildMail(chosen);
    }
    EXPECT_EQ(Accepts(dialog, "Input Invalid", true), c.accepted) << c.position << " " << c.typed;
    EXPECT_EQ(dialog.GetValue(), c.value) << c.position << " " << c.typed;
    if (!c.accepted) {
      EXPECT_EQ(edit->GetCaret(), edit->GetTextLength()) << "the caret goes to the end";
    }
  }
  HRAPMenuInputDlg cancelled(nullptr, 509, 234, 350, 300, 10);
  cancelled.OnCancel();
  EXPECT_EQ(cancelled.GetResult(), DIALOG_CANCEL);
  EXPECT_EQ(cancelled.GetValue(), -1);
}

// Running: the keys go to the custom edit, Tab leaves it for OK and a
// click into it brings them back; typing there picks the custom entry, and
// Enter in it is OK; mail 58 is OK as well.
TEST_F(ValueEntry, TheRapDialogTakesATypedPressureWithEnter) {
  for (const bool byEnter : {true, false}) {
    HRAPMenuInputDlg dialog(nullptr, 509, 234, 350, 300, -1);
    HGraphObject* leaf = nullptr;
    HGraphObject* afterTab = nullptr;
    HEditText* edit = dialog.GetCustom()->GetEdit();
    Script({[&] {
              leaf = dialog.GetFocusLeaf();
              Key(KEY_TAB);
            },
            [&] {
              afterTab = dialog.GetFocusLeaf();
              const HRect& r = edit->GetRect();
              Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            },
            [&] {
              EXPECT_EQ(dialog.GetFocusLeaf(), edit) << "the click brings the keys back";
              Type("20");
            },
            [&] {
              EXPECT_EQ(dialog.GetChecked(), HRAPMenuInputDlg::kChoices);
              if (byEnter) {
                Key(KEY_ENTER);
              } else {
                HMessage select(nullptr, 0, INPUT_MAIL_SELECT, 0, 0);
                dialog.OnMail(select);
              }
            }});
    EXPECT_EQ(dialog.DoModal(), DIALOG_OK);
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(leaf, edit);
    ASSERT_NE(afterTab, nullptr);
    EXPECT_EQ(afterTab->GetObjectId(), DIALOG_OK_ID);
    EXPECT_EQ(dialog.GetValue(), 20);
  }
}

// The dates a number of days before today.
int32_t DaysBeforeToday(int32_t days) {
  using namespace std::chrono;
  const int32_t today = TodayPacked();
  const year_month_day t{year{today >> 16}, month{static_cast<unsigned>((today >> 8) & 0xFF)},
                         day{static_cast<unsigned>(today & 0xFF)}};
  const year_month_day d{sys_days(t) - std::chrono::days{days}};
  return PackDate(static_cast<int>(d.year()), static_cast<int32_t>(static_cast<unsigned>(d.month())),
                  static_cast<int32_t>(static_cast<unsigned>(d.day())));
}

// The ovulation date that gives a pregnancy of ga days today.
int32_t OvulationFor(int32_t ga) {
  for (int32_t back = 0; back < 400; ++back)
    if (GetGAFromOvulationDate(DaysBeforeToday(back), 0) == ga) return DaysBeforeToday(back);
  return kPackedNoDate;
}

TEST_F(ValueEntry, AnOvulationDateOfFifteenDaysIsTakenAndOneOfFourteenRefused) {
  struct Case {
    int32_t ga;
    bool accepted;
  } cases[] = {{14, false}, {15, true}, {GetGestationDays(), true}};
  for (const Case& c : cases) {
    const int32_t date = OvulationFor(c.ga);
    ASSERT_NE(date, kPackedNoDate) << c.ga;
    HBbtInputDlg dialog(nullptr, 0, 230, 148, 260, 140);
    dialog.GetDateEdit()->SetDateValue(date);
    EXPECT_EQ(Accepts(dialog), c.accepted) << c.ga << " days";
    int32_t y = 0, m = 0, d = 0;
    dialog.GetDate(y, m, d);
    EXPECT_EQ(y == -1, !c.accepted) << "a refused date is not kept";
    if (c.accepted) {
      EXPECT_EQ(PackDate(y, m, d), date);
    }
  }
  HBbtInputDlg empty(nullptr, 0, 230, 148, 260, 140);
  EXPECT_FALSE(Accepts(empty)) << "no date typed";
}

TEST_F(ValueEntry, AnLmpBeyondTheGestationIsRefused) {
  const int32_t length = GetGestationDays();
  int32_t inside = kPackedNoDate, beyond = kPackedNoDate;
  for (int32_t back = 0; back < 400; ++back) {
    const int32_t ga = GetGAFromLMP(DaysBeforeToday(back), 0);
    if (ga == length) inside = DaysBeforeToday(back);
    if (ga == kPackedNoDate && inside != kPackedNoDate && beyond == kPackedNoDate) beyond = DaysBeforeToday(back);
  }
  ASSERT_NE(inside, kPackedNoDate);
  ASSERT_NE(beyond, kPackedNoDate);
  for (const auto& [date, accepted] : {std::pair{inside, true}, std::pair{beyond, false}}) {
    HLmpInputDlg dialog(nullptr, 0, 230, 148, 260, 140);
    dialog.GetDateEdit()->SetDateValue(date);
    EXPECT_EQ(Accepts(dialog), accepted) << std::hex << date;
  }
}

// What the ruler hands the controller, by meaning: the values of a method
// with results of its own come in its order.
class Listener : public HBasicControllerInterface {
 public:
  explicit Listener(int32_t method) : m_row(FindMeasMethod(method)) {}
  void OnRulerValues(const std::vector<float>& v) override { OnRulerValuesInUnits(v, {}); }
  void OnRulerValuesInUnits(const std::vector<float>& v, const std::vector<int32_t>& units) override {
    values.clear();
    for (size_t k = 0; m_row && k < v.size() && k < static_cast<size_t>(m_row->resultCount); ++k)
      if (!std::isnan(v[k])) values.push_back({m_row->results[k].meaning, k < units.size() ? units[k] : 0, v[k]});
  }
  void OnRulerValuesByMeaning(const std::vector<HRulerValue>& set) override { values = set; }
  void OnRulerFinished() override { ++complete; }
  std::vector<HRulerValue> values;
  int complete = 0;

 private:
  const MeasMethodRow* m_row;
};

class NoView : public HRulerView {
 public:
  HRect GetImageRegion() override { return {0, 0, 400, 300}; }
  float GetMmPerPixel() override { return 0.1f; }
  void OnRulerFinished(HRuler*) override { ++finished; }
  int finished = 0;
};

// The ruler of a typed item opens its dialog once it exists; what the user
// confirms is reported under the item's meaning and unit, Cancel reports
// nothing; either way the measurement ends.
TEST_F(ValueEntry, TheRulerOpensItsDialogAndReportsTheConfirmedValue) {
  struct Case {
    int32_t method;
    const char* typed;
    bool ok;
    std::vector<std::pair<int32_t, int32_t>> meaningsUnits;
    std::vector<float> values;
    // The edit's text once typed into, when it held one to begin with.
    const char* shown = nullptr;
  } cases[] = {
      {27, "12.5", true, {{60, 1002}}, {12.5f}},
      {25, "72", true, {{21, 11000}}, {72.0f}},
      // The pressure's dialog starts from 10.0; what is typed takes its place.
      {28, "", true, {{61, 4002}}, {10.0f}, "10.0"},
      {28, "5", true, {{61, 4002}}, {5.0f}},
      {27, "12.5", false, {}, {}},
  };
  for (const Case& c : cases) {
    NoView view;
    Listener listener(c.method);
    HRulerRequest request;
    request.reference = 5;
    request.methodCode = c.method;
    request.listener = &listener;
    std::unique_ptr<HRuler> ruler(CreateCaliperRuler(Screen(), &view, request));
    ASSERT_NE(ruler, nullptr) << c.method;
    auto* typed = dynamic_cast<HRulerDialog*>(ruler.get());
    ASSERT_NE(typed, nullptr);
    bool shown = false;
    std::string typedText;
    Script({[&] {
              shown = typed->GetDialog() && typed->GetDialog()->IsRunning();
              Type(c.typed);
            },
            [&] {
              typedText = typed->GetDialog()->GetClassName();
              if (auto* d = dynamic_cast<HDecimalInputDlg*>(typed->GetDialog())) typedText = d->GetEdit()->GetText();
              if (auto* d = dynamic_cast<HHRMenuInputDlg*>(typed->GetDialog())) typedText = d->GetEdit()->GetText();
              if (auto* d = dynamic_cast<HHRInputDlg*>(typed->GetDialog())) typedText = d->GetEdit()->GetText();
              if (auto* d = dynamic_cast<HRAPMenuInputDlg*>(typed->GetDialog()))
                typedText = d->GetCustom()->GetEdit()->GetText();
              if (c.ok)
                typed->GetDialog()->OnOK();
              else
                typed->GetDialog()->OnCancel();
            }});
    Settle();
    EXPECT_TRUE(shown) << c.method << ": the dialog ran by itself";
    EXPECT_EQ(typedText, std::string(c.shown ? c.shown : c.typed)) << "typed into the edit";
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(typed->GetDialog(), nullptr) << "deleted once it ended";
    EXPECT_EQ(typed->IsConfirmed(), c.ok);
    ASSERT_EQ(listener.values.size(), c.values.size()) << c.method;
    for (size_t k = 0; k < c.values.size(); ++k) {
      EXPECT_EQ(listener.values[k].meaning, c.meaningsUnits[k].first);
      EXPECT_EQ(listener.values[k].unit, c.meaningsUnits[k].second);
      EXPECT_FLOAT_EQ(listener.values[k].value, c.values[k]);
    }
    EXPECT_EQ(listener.complete, 1);
    EXPECT_EQ(view.finished, 1);
    EXPECT_TRUE(ruler->IsFinished());
  }
}

// A ruler brought back from a saved image never opens its dialog; one
// deleted while its dialog runs ends the dialog and is not touched after.
TEST_F(ValueEntry, ARestoredRulerStaysClosedAndADeletedOneEndsItsDialog) {
  NoView view;
  Listener listener(25);
  HRulerRequest request;
  request.methodCode = 25;
  request.listener = &listener;
  {
    std::unique_ptr<HRuler> restored(CreateCaliperRuler(Screen(), &view, request));
    restored->RestoreShapes({});
    Settle();
    EXPECT_EQ(HBaseDialog::GetModalCount(), 0);
    EXPECT_EQ(listener.complete, 0);
  }
  HRuler* ruler = CreateCaliperRuler(Screen(), &view, request);
  int32_t inside = 0;
  Script({[&] {
    inside = HBaseDialog::GetModalCount();
    delete ruler;
  }});
  Settle();
  EXPECT_EQ(inside, 1);
  EXPECT_EQ(HBaseDialog::GetModalCount(), 0) << "the dialog ended with its ruler";
  EXPECT_EQ(listener.complete, 0) << "nothing reported for a ruler that is gone";
}

}  // namespace
