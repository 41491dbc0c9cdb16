// The custom measurement wizard: its buttons follow the data object and the
// page shown, the first page's name rules and its change of kind, the
// formula page's keys, checks and units, the sequence page's order; a road
// by clicks and keys from "New" on the measure page makes a calculation
// that "Apply" writes into the custom measurement store's file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "MeasPresetSteps.h"
#include "SetupFixture.h"
#include "zivudid/application/preset/application/meas/HMeasLibPresetDlg.h"
#include "zivudid/application/preset/application/meas/HMeasPropertyControllers.h"
#include "zivudid/application/preset/HLocalePresetServer.h"
#include "zivudid/application/preset/application/meas/HMeasWizardDlg.h"
#include "zivudid/application/preset/application/meas/HUnitListCell.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/presets/wizard/HMeasWizardData.h"
#include "zivudid/framework/widgets/HAbstractItemView.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HTreeNode.h"
#include "zivudid/framework/widgets/HTreeView.h"

namespace {

HMeasPoolDefEx& WizardPool() { return *HMeasPoolDefEx::GetInstance(); }

class MeasWizard : public SetupFixture {
 protected:
  MeasWizard() {
    new ManagerStandIn(App());
    modes = MeasPresetExamModeIds();
  }
  using W = HMeasWizardMainDlg;
  static HMeasLibPresetDlgEx* Dialog() { return dynamic_cast<HMeasLibPresetDlgEx*>(CurrentSetupPage); }
  static HMeasPresetAppPanel* ShownStudyPanel() {
    auto* page = dynamic_cast<HScanModeStudyPage*>(Dialog()->GetMeasurePage()->GetScanPages()->GetCurrentPage());
    return page ? dynamic_cast<HMeasPresetAppPanel*>(page->GetPanel()) : nullptr;
  }
  // Which of Prev, Next and Complete are enabled, in that order.
  static std::string Buttons(const W& w) {
    std::string out;
    for (int32_t id : {W::kPrev, W::kNext, W::kComplete}) out += w.GetButton(id)->IsDisabled() ? '-' : '+';
    return out;
  }
  static void Press(W& w, int32_t id) {
    HChildMessage r{id, WN_CLICK, 0, 0, 0};
    w.OnChildMail(r);
  }
  // The select page's type chosen as a click on its radio would, and the
  // page's word to the wizard.
  static void ChooseType(W& w, int32_t kind) {
    auto* page = dynamic_cast<HMeasWizardSelectPanel*>(w.GetPanel());
    ASSERT_NE(page, nullptr);
    page->GetTypeGroup()->SetCheckedIndex(kind);
    HChildMessage r{HMeasWizardSelectPanel::kType, WN_GROUP_CHANGED, static_cast<uint16_t>(kind), 0, 0};
    w.OnChildMail(r);
  }
  // The measurement page of a wizard run for a measurement named "Pup".
  static HMeasWizardAddMeasPanel* MeasurementPage(W& w) {
    ChooseType(w, 2);
    dynamic_cast<HMeasWizardSelectPanel*>(w.GetPanel())->GetNameEdit()->SetText("Pup");
    Press(w, W::kNext);
    return dynamic_cast<HMeasWizardAddMeasPanel*>(w.GetPanel());
  }
  // The language of the locale record in force.
  void SetLanguage(int32_t language) {
    Locale_Preset_Data locale;
    Mail(LOCALE_STORE_ID, MAIL_LOCALE_RECORD, 24, reinterpret_cast<intptr_t>(&locale));
    locale.language = language;
    Mail(LOCALE_STORE_ID, MAIL_LOCALE_RECORD, 20, reinterpret_cast<intptr_t>(&locale));
  }
  // Steps that run once the dialog's loop has ended.
  template <class T = HMeasWizardMainDlg>
  void AfterWizard(std::vector<std::function<void()>> steps) {
    Script({[this, steps] {
      if (ShownDialog<T>())
        AfterWizard<T>(steps);
      else
        Script(steps);
    }});
  }
  // The wizard's first page: "Custom1" typed over with the name, the
  // measurement choice, then Next to the measurement page; the steps that
  // follow are appended.
  std::vector<std::function<void()>> MeasurementNamed(HMeasWizardMainDlg*& wizard, const char* name,
                                                      std::vector<std::function<void()>> then) {
    std::vector<std::function<void()>> steps = {
        [this, &wizard, name] {
          for (int32_t i = 0; i < 7; ++i) Key(KEY_BACKSPACE);
          Type(name);
          ClickCentre(dynamic_cast<HMeasWizardSelectPanel*>(wizard->GetPanel())->GetRadio(2));
        },
        [this, &wizard] { ClickCentre(wizard->GetButton(W::kNext)); }};
    steps.insert(steps.end(), then.begin(), then.end());
    return steps;
  }
  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (const auto& b : boxes.boxes) out.push_back(b.text);
    boxes.boxes.clear();
    return out;
  }
  // The dialog opened on the first exam mode and a new package made; then
  // `then` with the panel of its scan-mode page shown.
  void OnNewPackage(HMeasPresetAppPanel*& panel, std::function<void()> then) {
    Script({
        [this] {
          Mail(MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_OPEN_PRESET_DIALOG, HPresetDlgMsgProcessor::kParamExamModeGiven, modes[0]);
        },
        [this] { ClickCentre(Descendant(Dialog(), HAppPresetTopPage::kNewPackage)); },
        // One more pass of the loop: the new package's page is laid out on it.
        [] {},
        [&panel, then] {
          panel = ShownStudyPanel();
          ASSERT_NE(panel, nullptr);
          then();
        },
    });
  }
  std::vector<int32_t> modes;
  // Two items of one package that a formula may use, by their shown names.
  static bool TwoOperands(const HMeasWizardCalcDataInterface& calc, std::string& a, std::string& b) {
    std::vector<std::string> names;
    for (int32_t id : calc.Candidates())
      if (const HBaseMeasItemDefEx* item = WizardPool().FindItemDef(id); item && item->GetName())
        names.push_back(StripNameMarker(item->GetName()));
    if (names.size() < 2) return false;
    a = names[0];
    b = names[1];
    return true;
  }
};

TEST_F(MeasWizard, ButtonsFollowTheDataObjectAndThePage) {
  {
    W w(nullptr, 0, 284, 84, 1368, 700, new HMeasWizardDataInterface);
    EXPECT_EQ(w.GetWidth(), 800);
    EXPECT_EQ(w.GetHeight(), 614);
    EXPECT_EQ(w.GetStep(), MEAS_WIZARD_SELECT);
    // A study ends on the first page.
    EXPECT_EQ(Buttons(w), "--+");
    ChooseType(w, 3);
    EXPECT_EQ(Buttons(w), "-+-");
    ChooseType(w, 2);
    EXPECT_EQ(Buttons(w), "-+-");
    ChooseType(w, 3);
    Press(w, W::kNext);
    EXPECT_EQ(w.GetStep(), MEAS_WIZARD_CALC);
    EXPECT_NE(dynamic_cast<HMeasWizardCalcDataInterface*>(w.GetData()), nullptr);
    // The run may end without the sequence page.
    EXPECT_EQ(Buttons(w), "+++");
  }
  const struct {
    const char* what;
    int32_t first, last;
    const char* buttons;
    const char* afterNext;
  } cases[] = {
      {"adding an item: the formula page alone", 6, 6, "--+", nullptr},
      {"changing an operation: formula, then sequence", 6, 2, "-++", "+-+"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto* data = new HMeasWizardCalcDataInterface;
    data->firstStep = c.first;
    data->lastStep = c.last;
    W w(nullptr, 0, 284, 84, 1368, 700, data);
    EXPECT_EQ(w.GetStep(), MEAS_WIZARD_CALC);
    EXPECT_EQ(Buttons(w), c.buttons);
    if (!c.afterNext) continue;
    // A formula the page accepts, so that Next moves on.
    std::string a, b;
    ASSERT_TRUE(TwoOperands(*data, a, b));
    auto* page = dynamic_cast<HMeasWizardAddCalcPanel*>(w.GetPanel());
    page->GetNameEdit()->SetText("Wizard Ratio");
    page->GetFormulaEdit()->SetText(("[" + a + "]/[" + b + "]").c_str());
    Press(w, W::kNext);
    EXPECT_EQ(w.GetStep(), MEAS_WIZARD_CALC_SEQ);
    EXPECT_EQ(Buttons(w), c.afterNext);
    Press(w, W::kPrev);
    EXPECT_EQ(w.GetStep(), MEAS_WIZARD_CALC);
    EXPECT_EQ(dynamic_cast<HMeasWizardAddCalcPanel*>(w.GetPanel())->GetFormulaEdit()->GetText(),
              "[" + a + "]/[" + b + "]");
  }
}

TEST_F(MeasWizard, TheFirstPagesNameRulesAndItsChangeOfKind) {
  auto* start = new HMeasWizardDataInterface;
  start->parentStudyId = 77;
  W w(nullptr, 0, 284, 84, 1368, 700, start);
  auto* page = dynamic_cast<HMeasWizardSelectPanel*>(w.GetPanel());
  ASSERT_NE(page, nullptr);
  ASSERT_GT(page->GetRegionCombo()->GetCount(), 1);
  // The package asked for is not offered: the first one is chosen.
  EXPECT_EQ(page->GetRegionCombo()->GetCurSel(), 0);
  EXPECT_STREQ(page->GetNameEdit()->GetText(), "Custom1");
  std::string taken;
  for (const auto& [id, item] : WizardPool().Items())
    if (item && item->GetName() && *item->GetName()) {
      taken = StripNameMarker(item->GetName());
      break;
    }
  ASSERT_FALSE(taken.empty());
  ChooseType(w, 3);
  const struct {
    std::string typed;
    std::vector<std::string> messages;
  } refusals[] = {
      {"   ", {"Name can not be blank"}},
      {"A[b", {"Name contains invalid char:\n["}},
      {"A*b", {"Name contains invalid char:\n*"}},
      {taken, {"Name has existed"}},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.typed);
    page->GetNameEdit()->SetText(r.typed.c_str());
    Press(w, W::kNext);
    EXPECT_EQ(w.GetStep(), MEAS_WIZARD_SELECT);
    EXPECT_EQ(Messages(), r.messages);
  }
  // Trimmed; the region and the parent study go with the kind's new object.
  page->GetNameEdit()->SetText("  Wizard Ratio ");
  page->GetRegionCombo()->SetCurSel(1);
  const int32_t region = page->GetRegionCombo()->GetItemData(1);
  Press(w, W::kNext);
  ASSERT_EQ(w.GetStep(), MEAS_WIZARD_CALC);
  EXPECT_TRUE(Messages().empty());
  auto* calc = dynamic_cast<HMeasWizardCalcDataInterface*>(w.GetData());
  ASSERT_NE(calc, nullptr);
  EXPECT_EQ(calc->name, "Wizard Ratio");
  EXPECT_EQ(calc->appRegion, region);
  EXPECT_EQ(calc->appRegionIndex, 1);
  EXPECT_EQ(calc->parentStudyId, 77);
  // The name is the first page's; the formula page shows it fixed.
  auto* formula = dynamic_cast<HMeasWizardAddCalcPanel*>(w.GetPanel());
  EXPECT_STREQ(formula->GetNameEdit()->GetText(), "Wizard Ratio");
  EXPECT_TRUE(formula->GetNameEdit()->IsDisabled());
  for (int32_t id : calc->Candidates()) EXPECT_TRUE(WizardPool().FindItemDef(id)->IsInPackage(region)) << id;
  // Back, another kind: the measurement's object has the same header.
  Press(w, W::kPrev);
  ASSERT_EQ(w.GetStep(), MEAS_WIZARD_SELECT);
  page = dynamic_cast<HMeasWizardSelectPanel*>(w.GetPanel());
  EXPECT_STREQ(page->GetNameEdit()->GetText(), "Wizard Ratio");
  EXPECT_EQ(page->GetRegionCombo()->GetCurSel(), 1);
  EXPECT_EQ(page->GetTypeGroup()->GetCheckedIndex(), 3);
  ChooseType(w, 2);
  Press(w, W::kNext);
  auto* meas = dynamic_cast<HMeasWizardMeasDataInterface*>(w.GetData());
  ASSERT_NE(meas, nullptr);
  EXPECT_EQ(meas->name, "Wizard Ratio");
  EXPECT_EQ(meas->appRegion, region);
  EXPECT_EQ(meas->parentStudyId, 77);
}

TEST_F(MeasWizard, TheFormulaPagesKeysChecksAndUnits) {
  auto* data = new HMeasWizardCalcDataInterface;
  data->firstStep = data->lastStep = MEAS_WIZARD_CALC;
  W w(nullptr, 0, 284, 84, 1368, 700, data);
  auto* page = dynamic_cast<HMeasWizardAddCalcPanel*>(w.GetPanel());
  ASSERT_NE(page, nullptr);
  HEditText* formula = page->GetFormulaEdit();
  // A function key leaves the caret between its parentheses; an item row
  // activated goes there in brackets.
  HChildMessage sqrt{0x8026, WN_CLICK, 0, 0, 0};
  page->OnWizardMail(sqrt);
  EXPECT_STREQ(formula->GetText(), "sqrt()");
  EXPECT_EQ(formula->GetCaret(), 5);
  HListView* items = page->GetItemList();
  ASSERT_GE(items->GetItemCount(), 2);
  items->SetCurSel(0, true);
  HChildMessage activated{HMeasWizardAddCalcPanel::kItems, IV_ACTIVATED, 0, 0, 0};
  page->OnWizardMail(activated);
  const std::string first = items->GetItemText(0, 0);
  EXPECT_EQ(std::string(formula->GetText()), "sqrt([" + first + "])");
  for (int32_t key : {0x8003, 0x8005, 0x802B}) {
    HChildMessage k{key, WN_CLICK, 0, 0, 0};
    page->OnWizardMail(k);
  }
  EXPECT_EQ(std::string(formula->GetText()), "sqrt([" + first + "]+2PI)");
  // Verify says what the parser finds and keeps the run's object as it was.
  formula->SetText("  ");
  page->Verify();
  formula->SetText(("[" + first + "]*2").c_str());
  page->Verify();
  formula->SetText(("[" + first + "]*").c_str());
  page->Verify();
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Formula can not be blank", "Formula is OK", "Formula is error"}));
  EXPECT_TRUE(data->VariableFormula().empty());
  // The no-unit entry gives 0 to 100000 with two decimals.
  HComboBox* unit = page->GetUnitCombo();
  EXPECT_EQ(unit->GetItemData(0), 13000);
  for (int16_t i = 0; i < unit->GetCount(); ++i)
    for (int32_t left : {13001, 13002, 19000}) EXPECT_NE(unit->GetItemData(i), left);
  unit->SetCurSel(0);
  page->ChangeUnit();
  EXPECT_STREQ(page->GetMinEdit()->GetText(), "0.00");
  EXPECT_STREQ(page->GetMaxEdit()->GetText(), "100000.00");
  // Complete refuses what Validate refuses, in its order.
  page->GetNameEdit()->SetText("Wizard Ratio");
  const struct {
    std::string formula, min, max, message;
  } refusals[] = {
      {"", "0", "1", "Formula can not be blank"},
      {"[" + first + "]+", "0", "1", "Formula is error"},
      {"[" + first + "]*2", "10", "10", "Unit config is error"},
      {"[" + first + "]*2", "", "10", "Unit config is error"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.formula + " " + r.min + " " + r.max);
    formula->SetText(r.formula.c_str());
    page->GetMinEdit()->SetText(r.min.c_str());
    page->GetMaxEdit()->SetText(r.max.c_str());
    w.OnOK();
    EXPECT_FALSE(w.IsRunning());
    EXPECT_EQ(data->resultItemId, -1);
    EXPECT_EQ(Messages(), std::vector<std::string>{r.message});
  }
}

TEST_F(MeasWizard, TheSequencePageMovesRowsWithTheirTicks) {
  auto* data = new HMeasWizardCalcDataInterface;
  data->firstStep = MEAS_WIZARD_CALC;
  std::vector<int32_t> ops;
  for (const auto& [id, op] : WizardPool().Ops())
    if (dynamic_cast<const HMeasOpDef*>(op.get()) && ops.size() < 3) ops.push_back(id);
  ASSERT_EQ(ops.size(), 3u);
  for (size_t i = 0; i < ops.size(); ++i) data->AppendSubOpState(ops[i], i != 1);
  // The formula page left with the formula empty keeps the states.
  W w(nullptr, 0, 284, 84, 1368, 700, data);
  auto* formula = dynamic_cast<HMeasWizardAddCalcPanel*>(w.GetPanel());
  std::string a, b;
  ASSERT_TRUE(TwoOperands(*data, a, b));
  formula->GetNameEdit()->SetText("Wizard Ratio");
  data->displayFormula = "[" + a + "]";
  formula->GetFormulaEdit()->SetText(data->displayFormula.c_str());
  Press(w, W::kNext);
  auto* page = dynamic_cast<HMeasWizardAddCalcSeqPanel*>(w.GetPanel());
  ASSERT_NE(page, nullptr);
  HListView* list = page->GetList();
  ASSERT_EQ(list->GetItemCount(), 3);
  EXPECT_TRUE(page->GetUpButton()->IsDisabled());
  EXPECT_TRUE(page->GetDownButton()->IsDisabled());
  auto rows = [&] {
    std::vector<std::pair<int32_t, bool>> out;
    for (int32_t r = 0; r < list->GetItemCount(); ++r)
      out.emplace_back(static_cast<int32_t>(list->GetItemData(r)),
                       dynamic_cast<HCheckBoxListCell*>(list->GetCell(0, r))->IsChecked());
    return out;
  };
  // No row chosen: nothing moves.
  page->Move(HMeasWizardAddCalcSeqPanel::kUp);
  list->SetCurSel(1, true);
  page->UpdateMoveButtons();
  EXPECT_FALSE(page->GetUpButton()->IsDisabled());
  page->Move(HMeasWizardAddCalcSeqPanel::kUp);
  EXPECT_EQ(rows(), (std::vector<std::pair<int32_t, bool>>{{ops[1], false}, {ops[0], true}, {ops[2], true}}));
  EXPECT_EQ(list->GetFirstSelectedIndex(), 0);
  EXPECT_TRUE(page->GetUpButton()->IsDisabled());
  page->Move(HMeasWizardAddCalcSeqPanel::kDown);
  page->Move(HMeasWizardAddCalcSeqPanel::kDown);
  EXPECT_EQ(rows(), (std::vector<std::pair<int32_t, bool>>{{ops[0], true}, {ops[2], true}, {ops[1], false}}));
  EXPECT_TRUE(page->GetDownButton()->IsDisabled());
  // Complete stores the order shown before the commit.
  w.OnOK();
  ASSERT_EQ(data->SubOpStates().size(), 3u);
  EXPECT_EQ(data->SubOpStates()[1].opId, ops[2]);
  EXPECT_FALSE(data->SubOpStates()[2].selected);
  const auto* made = dynamic_cast<const HCalcOpDefCustom*>(WizardPool().FindOpDef(data->resultOpId));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->SubOpIds(), (std::vector<int32_t>{ops[0], ops[2]}));
}

TEST_F(MeasWizard, OkFinishesOnlyWhileCompleteIsEnabledAndCancelCommitsNothing) {
  const size_t items = WizardPool().Items().size(), ops = WizardPool().Ops().size();
  {
    W w(nullptr, 0, 284, 84, 1368, 700, new HMeasWizardDataInterface);
    ChooseType(w, 2);
    // The dialog's own OK mail while "Complete" is disabled.
    w.OnOK();
    EXPECT_EQ(w.GetData()->resultOpId, -1);
    ChooseType(w, 3);
    Press(w, W::kNext);
    w.OnCancel();
  }
  EXPECT_EQ(WizardPool().Items().size(), items);
  EXPECT_EQ(WizardPool().Ops().size(), ops);
}

// A stored calculation changed in the wizard: it opens on its formula page
// with its formula and its name, the edited item and what reads it are not
// offered; Complete asks first when another calculation reads it, and the
// answer Cancel commits nothing.
TEST_F(MeasWizard, ChangingACalculationOthersReadAsksBeforeItCommits) {
  HMeasWizardCalcDataInterface sum;
  std::string a, b;
  ASSERT_TRUE(TwoOperands(sum, a, b));
  sum.name = "Pair Sum";
  ASSERT_TRUE(sum.SetFormula("[" + a + "]+[" + b + "]"));
  sum.BuildSubOpStates();
  sum.Commit();
  HMeasWizardCalcDataInterface twice;
  twice.name = "Pair Twice";
  ASSERT_TRUE(twice.SetFormula("[Pair Sum]*2"));
  twice.Commit();
  auto* data = new HMeasWizardCalcDataInterfaceForModifyOp(sum.resultOpId);
  const std::vector<int32_t>& offered = data->Candidates();
  for (int32_t id : {sum.resultItemId, twice.resultItemId})
    EXPECT_EQ(std::find(offered.begin(), offered.end(), id), offered.end()) << id;
  W w(nullptr, 0, 284, 84, 1368, 700, data);
  EXPECT_EQ(w.GetStep(), MEAS_WIZARD_CALC);
  EXPECT_EQ(Buttons(w), "-++");
  auto* page = dynamic_cast<HMeasWizardAddCalcPanel*>(w.GetPanel());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(std::string(page->GetFormulaEdit()->GetText()), "[" + a + "]+[" + b + "]");
  EXPECT_EQ(std::string(page->GetNameEdit()->GetText()), "Pair Sum");
  EXPECT_FALSE(page->GetNameEdit()->IsDisabled());
  page->GetFormulaEdit()->SetText(("[" + a + "]-[" + b + "]").c_str());
  const std::vector<std::string> question = {
      "The Modification will result to delete some related items, Do you want to continue ?"};
  boxes.answer = DLG_RESULT_CANCEL;
  w.OnOK();
  EXPECT_EQ(Messages(), question);
  EXPECT_EQ(w.GetData()->resultOpId, -1) << "nothing committed after Cancel";
  boxes.answer = DLG_RESULT_OK;
  w.OnOK();
  EXPECT_EQ(Messages(), question);
  ASSERT_GE(w.GetData()->resultOpId, 0);
  EXPECT_TRUE(ApplyModifiedCalc(sum.resultOpId, w.GetData()->resultOpId));
  EXPECT_EQ(DeleteDependentCalcs(sum.resultOpId), (std::set<int32_t>{twice.resultItemId, twice.resultOpId}));
  const auto* item = dynamic_cast<const HCalcItemDefCustomEx*>(WizardPool().FindItemDef(sum.resultItemId));
  ASSERT_NE(item, nullptr);
  EXPECT_STREQ(item->GetFormulaText(), "M1-M2");
}

// The measurement page on its first visit and after other tool types; the
// trace's method follows the results ticked.
TEST_F(MeasWizard, TheMeasurementPagesResultsAndMethodsFollowTheToolType) {
  const size_t itemsBefore = WizardPool().Items().size();
  W w(nullptr, 0, 284, 84, 1368, 700, new HMeasWizardDataInterface);
  ChooseType(w, 2);
  dynamic_cast<HMeasWizardSelectPanel*>(w.GetPanel())->GetNameEdit()->SetText("Pup");
  Press(w, W::kNext);
  ASSERT_EQ(w.GetStep(), MEAS_WIZARD_MEAS);
  EXPECT_EQ(Buttons(w), "+-+");
  auto* page = dynamic_cast<HMeasWizardAddMeasPanel*>(w.GetPanel());
  ASSERT_NE(page, nullptr);
  HListView* list = page->GetResultList();
  using P = HMeasWizardAddMeasPanel;
  auto rows = [&] {
    std::vector<std::string> out;
    for (int32_t r = 0; r < list->GetItemCount(); ++r)
      out.push_back(std::string(dynamic_cast<HCheckBoxListCell*>(list->GetCell(1, r))->IsChecked() ? "+" : "-") +
                    list->GetItemText(0, r));
    return out;
  };
  auto methods = [&] {
    std::vector<int32_t> out;
    for (int16_t i = 0; i < page->GetMethodCombo()->GetCount(); ++i) out.push_back(page->GetMethodCombo()->GetItemData(i));
    return out;
  };
  auto pick = [&](int32_t code) {
    HComboBox* tools = page->GetToolTypeCombo();
    for (int16_t i = 0; i < tools->GetCount(); ++i)
      if (tools->GetItemData(i) == code) tools->SetCurSel(i);
    HChildMessage r{P::kToolType, COMBO_MAIL_CHOSEN, 0, 0, 0};
    page->OnWizardMail(r);
  };
  auto tick = [&](const std::string& name, bool on) {
    for (int32_t r = 0; r < list->GetItemCount(); ++r)
      if (name == list->GetItemText(0, r)) {
        dynamic_cast<HCheckBoxListCell*>(list->GetCell(1, r))->SetChecked(on);
        HChildMessage m{P::kResults, WN_CHECK_TOGGLED, static_cast<uint16_t>(on), (static_cast<intptr_t>(r) << 16) | 1, 0};
        page->OnChildNotify(m);
        return;
      }
    ADD_FAILURE() << name;
  };
  // "Accel": the three it shows by default first, in the method's order.
  EXPECT_EQ(page->GetToolTypeCombo()->GetItemData(0), 19);
  EXPECT_EQ(rows(), (std::vector<std::string>{"+Pup.V1#2", "+Pup.V2#2", "+Pup.Acceleration", "-Pup.Time"}));
  EXPECT_EQ(methods(), std::vector<int32_t>{19});
  EXPECT_EQ(WizardPool().Items().size(), itemsBefore + 4);
  EXPECT_TRUE(page->GetBox(P::kMultiFetus)->IsDisabled());
  pick(2);
  EXPECT_EQ(rows(), (std::vector<std::string>{"+Pup.Angle", "-Pup.Dist1", "-Pup.Dist2"}));
  EXPECT_EQ(WizardPool().Items().size(), itemsBefore + 3);
  pick(44);
  EXPECT_EQ(methods(), (std::vector<int32_t>{5, 6}));
  pick(P::kTraceTool);
  EXPECT_EQ(rows().size(), 16u);
  EXPECT_EQ(rows()[0], "+Pup.PS");
  EXPECT_EQ(rows()[1], "+Pup.ED");
  EXPECT_EQ(methods(), std::vector<int32_t>{43});
  tick("Pup.PV", true);
  for (const std::string& r : rows()) EXPECT_TRUE(r[0] == '-' || r == "+Pup.PV") << r;
  EXPECT_EQ(methods(), std::vector<int32_t>{18});
  tick("Pup.MD", true);
  const std::vector<std::string> afterMd = rows();
  EXPECT_EQ(std::count(afterMd.begin(), afterMd.end(), "+Pup.PV"), 0);
  EXPECT_EQ(methods(), std::vector<int32_t>{18});
  tick("Pup.PS", true);
  EXPECT_EQ(methods(), (std::vector<int32_t>{32, 34}));
  tick("Pup.PS", false);
  tick("Pup.MD", false);
  EXPECT_EQ(methods(), std::vector<int32_t>{18});
  // Nothing ticked, then two rows named alike.
  EXPECT_FALSE(page->Validate());
  tick("Pup.TAMAX", true);
  EXPECT_EQ(methods(), (std::vector<int32_t>{32, 34}));
  list->SetItemText(0, 1, "Pup.Twin");
  list->SetItemText(0, 2, "Pup.Twin");
  EXPECT_FALSE(page->Validate());
  EXPECT_EQ(list->GetFirstSelectedIndex(), 2);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"At least choose one result!", "Name has existed"}));
  list->SetItemText(0, 2, "Pup.Other");
  // Cancel takes the results' items out of the pool.
  w.OnCancel();
  EXPECT_EQ(WizardPool().Items().size(), itemsBefore);
}

// The tool types in the order of the interface language: the language
// written in GBK starts with "Color Vel"; the defaults go by the tool's code
// in either order.
TEST_F(MeasWizard, TheToolTypesFollowTheOrderOfTheLanguage) {
  struct Case {
    int32_t language, firstCode, secondCode;
    int32_t rows, chosen;
  } cases[] = {{1, 19, 2, 4, 3}, {13, 20, 65, 2, 1}};
  for (const Case& c : cases) {
    SetLanguage(c.language);
    W w(nullptr, 0, 284, 84, 1368, 700, new HMeasWizardDataInterface);
    HMeasWizardAddMeasPanel* page = MeasurementPage(w);
    ASSERT_NE(page, nullptr);
    HComboBox* tools = page->GetToolTypeCombo();
    EXPECT_EQ(tools->GetCount(), 17) << c.language;
    EXPECT_EQ(tools->GetCurSel(), 0) << c.language;
    EXPECT_EQ(tools->GetItemData(0), c.firstCode) << c.language;
    EXPECT_EQ(tools->GetItemData(1), c.secondCode) << c.language;
    HListView* list = page->GetResultList();
    EXPECT_EQ(list->GetItemCount(), c.rows) << c.language;
    int32_t chosen = 0;
    for (int32_t r = 0; r < list->GetItemCount(); ++r)
      if (auto* box = dynamic_cast<HCheckBoxListCell*>(list->GetCell(1, r)); box && box->IsChecked()) ++chosen;
    EXPECT_EQ(chosen, c.chosen) << c.language;
    w.OnCancel();
  }
  SetLanguage(1);
}

// Complete on the measurement page: one user measurement with the results
// in the order shown, the ticked ones shown.
TEST_F(MeasWizard, CompleteMakesTheMeasurementWithItsResults) {
  W w(nullptr, 0, 284, 84, 1368, 700, new HMeasWizardDataInterface);
  HMeasWizardAddMeasPanel* page = MeasurementPage(w);
  ASSERT_NE(page, nullptr);
  HListView* list = page->GetResultList();
  // "Time" moved to the top.
  list->SetCurSel(3, true);
  for (int32_t i = 0; i < 3; ++i) page->MoveResultUp();
  EXPECT_STREQ(list->GetItemText(0, 0), "Pup.Time");
  EXPECT_TRUE(page->GetButton(HMeasWizardAddMeasPanel::kUp)->IsDisabled());
  // Down and up again: the row follows each move.
  page->MoveResultDown();
  EXPECT_STREQ(list->GetItemText(0, 1), "Pup.Time");
  EXPECT_FALSE(page->GetButton(HMeasWizardAddMeasPanel::kUp)->IsDisabled());
  page->MoveResultUp();
  EXPECT_STREQ(list->GetItemText(0, 0), "Pup.Time");
  w.OnOK();
  auto* data = dynamic_cast<HMeasWizardMeasDataInterface*>(w.GetData());
  ASSERT_NE(data, nullptr);
  const auto* op = dynamic_cast<const HMeasOpDef*>(WizardPool().FindOpDef(data->resultOpId));
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(op->GetMethod(), 19);
  ASSERT_EQ(op->GetEntryCount(), 4);
  std::vector<std::pair<std::string, int32_t>> entries;
  for (int32_t i = 0; i < op->GetEntryCount(); ++i) {
    const HBaseMeasItemDefEx* item = WizardPool().FindItemDef(op->GetEntry(i)->itemId);
    ASSERT_NE(item, nullptr);
    entries.emplace_back(StripNameMarker(item->GetName()), op->GetEntry(i)->enabled);
  }
  EXPECT_EQ(entries, (std::vector<std::pair<std::string, int32_t>>{
                         {"Pup.Time", 0}, {"Pup.V1#2", 1}, {"Pup.V2#2", 1}, {"Pup.Acceleration", 1}}));
}

// The road by clicks and keys: a new package's study, "New", the name typed,
// "Add Calc", Next, a formula over two items of the package chosen from
// the list and the keypad, Next, Complete: the calculation joins the study;
// "Apply" writes it.
TEST_F(MeasWizard, ANewCalculationMadeByClicksReachesTheFileOnApply) {
  ASSERT_FALSE(modes.empty());
  HMeasPresetAppPanel* panel = nullptr;
  HMeasWizardMainDlg* wizard = nullptr;
  std::string a, b;
  int32_t made = -1, item = -1;
  auto activateRow = [&](HListView* list, const std::string& name) {
    for (int32_t r = 0; r < list->GetItemCount(); ++r)
      if (name == list->GetItemText(0, r)) {
        const HRect rect = list->GetItemRect(r);
        DoubleClick(rect.left + 20, (rect.top + rect.bottom) / 2);
        return;
      }
    ADD_FAILURE() << name;
  };
  // The steps once the wizard's loop has ended.
  std::function<void()> AfterWizard = [&] {
    if (ShownDialog<HMeasWizardMainDlg>()) {
      Script({AfterWizard});
      return;
    }
    Script({
        [&] {
          EXPECT_TRUE(boxes.boxes.empty());
          HMeasStudyDefEx* study = FindStudyDefInMap(*Dialog()->GetMeasurePage()->GetPackage(), 0);
          ASSERT_NE(study, nullptr);
          ASSERT_EQ(study->SubOpIds().size(), 1u);
          made = study->SubOpIds()[0];
          const auto* op = dynamic_cast<const HCalcOpDefCustom*>(WizardPool().FindOpDef(made));
          ASSERT_NE(op, nullptr);
          ASSERT_EQ(op->items.size(), 1u);
          item = op->items[0].first;
          const auto* calc = dynamic_cast<const HCalcItemDefCustomEx*>(WizardPool().FindItemDef(item));
          ASSERT_NE(calc, nullptr);
          ASSERT_NE(calc->GetFormula(), nullptr);
          EXPECT_STREQ(calc->GetFormula()->GetText(), "M1/M2");
          EXPECT_TRUE(Dialog()->IsModified());
          ClickCentre(Dialog()->GetApplyButton());
        },
        [&] {
          EXPECT_TRUE(boxes.boxes.empty());
          EXPECT_FALSE(Dialog()->IsModified());
          CloseSetupPage();
          Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0);
        }
    });
  };
  Script({
      [&] { Mail(MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_OPEN_PRESET_DIALOG, HPresetDlgMsgProcessor::kParamExamModeGiven, modes[0]); },
      [&] { ClickCentre(Descendant(Dialog(), HAppPresetTopPage::kNewPackage)); },
      [&] { ClickCentre(Dialog()->GetMeasurePage()->GetNameEdit()); },
      [&] { Type("Beagle"); },
      [&] {
        panel = ShownStudyPanel();
        ASSERT_NE(panel, nullptr);
        ASSERT_FALSE(panel->GetButton(HMeasPresetAppPanel::kNew)->IsDisabled());
        ClickCentre(panel->GetButton(HMeasPresetAppPanel::kNew));
      },
  });
  WhenShown<HMeasWizardMainDlg>([&](HMeasWizardMainDlg* w) {
    wizard = w;
    Script({
        [&] {
          EXPECT_EQ(wizard->GetX(), 284);
          ExpectGolden("meas_wizard_select.png", wizard->GetRect());
          auto* page = dynamic_cast<HMeasWizardSelectPanel*>(wizard->GetPanel());
          for (int32_t i = 0; i < 7; ++i) Key(KEY_BACKSPACE);
          Type("Wizard Ratio");
          ClickCentre(page->GetRadio(3));
        },
        [&] {
          EXPECT_FALSE(wizard->GetButton(W::kNext)->IsDisabled());
          EXPECT_TRUE(wizard->GetButton(W::kComplete)->IsDisabled());
          ClickCentre(wizard->GetButton(W::kNext));
        },
        [&] {
          ASSERT_EQ(wizard->GetStep(), MEAS_WIZARD_CALC);
          auto* calc = dynamic_cast<HMeasWizardCalcDataInterface*>(wizard->GetData());
          ASSERT_TRUE(TwoOperands(*calc, a, b));
          ExpectGolden("meas_wizard_formula.png", wizard->GetRect());
          activateRow(dynamic_cast<HMeasWizardAddCalcPanel*>(wizard->GetPanel())->GetItemList(), a);
        },
        [&] { ClickCentre(dynamic_cast<HMeasWizardAddCalcPanel*>(wizard->GetPanel())->GetKey(0x800D)); },
        [&] { activateRow(dynamic_cast<HMeasWizardAddCalcPanel*>(wizard->GetPanel())->GetItemList(), b); },
        [&] {
          EXPECT_EQ(std::string(dynamic_cast<HMeasWizardAddCalcPanel*>(wizard->GetPanel())->GetFormulaEdit()->GetText()),
                    "[" + a + "]/[" + b + "]");
          ClickCentre(wizard->GetButton(W::kNext));
        },
        [&] {
          ASSERT_EQ(wizard->GetStep(), MEAS_WIZARD_CALC_SEQ);
          ExpectGolden("meas_wizard_sequence.png", wizard->GetRect());
          ClickCentre(wizard->GetButton(W::kComplete));
        },
        [&] { AfterWizard(); },
    });
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
  ASSERT_GE(made, 0);
  const std::string stored = StoredMeasurements(root);
  EXPECT_NE(stored.find("Wizard Ratio"), std::string::npos) << stored;
  EXPECT_NE(stored.find("M1/M2"), std::string::npos) << stored;
  EXPECT_NE(stored.find(std::to_string(made)), std::string::npos) << stored;
  EXPECT_NE(stored.find(std::to_string(item)), std::string::npos) << stored;
}

// A study and a measurement made by clicks from "New": the study's name is
// typed and Complete ends on the first page; the measurement's page shows
// its tool type's results, and both join the package's study.
TEST_F(MeasWizard, AStudyAndAMeasurementMadeByClicksJoinThePackagesStudy) {
  ASSERT_FALSE(modes.empty());
  HMeasPresetAppPanel* panel = nullptr;
  auto study = [&] { return FindStudyDefInMap(*Dialog()->GetMeasurePage()->GetPackage(), 0); };
  // One wizard run: the name typed over "Custom1", the type's radio, then
  // the steps on the page that follows.
  auto run = [&](const char* name, int32_t kind, std::vector<std::function<void()>> then,
                 std::vector<std::function<void()>> after) {
    // Waiting first: the click runs the wizard's loop before it returns.
    WhenShown<HMeasWizardMainDlg>([=, this](HMeasWizardMainDlg* w) {
      std::vector<std::function<void()>> steps = {[=, this] {
        for (int32_t i = 0; i < 7; ++i) Key(KEY_BACKSPACE);
        Type(name);
        ClickCentre(dynamic_cast<HMeasWizardSelectPanel*>(w->GetPanel())->GetRadio(kind));
      }};
      for (const auto& s : then) steps.push_back([w, s] { s(); (void)w; });
      Script(steps);
      AfterWizard(after);
    });
    ClickCentre(panel->GetButton(HMeasPresetAppPanel::kNew));
  };
  HMeasWizardMainDlg* wizard = nullptr;
  OnNewPackage(panel, [&] {
        run("Litter", 1,
            {[&] {
              wizard = ShownDialog<HMeasWizardMainDlg>();
              EXPECT_FALSE(wizard->GetButton(W::kComplete)->IsDisabled());
              EXPECT_TRUE(wizard->GetButton(W::kNext)->IsDisabled());
              ClickCentre(wizard->GetButton(W::kComplete));
            }},
            {[&] {
              ASSERT_EQ(study()->SubOpIds().size(), 1u);
              const HMeasStudyDefEx* made = HMeasDefManagerEx::Instance().FindStudyDef(study()->SubOpIds()[0]);
              ASSERT_NE(made, nullptr);
              EXPECT_STREQ(made->GetName(), "Litter");
              // Selected afterwards: the next item goes beside it.
              panel->GetBinding()->SelectNodeById(study()->GetId());
              run("Pup", 2,
                  {[&] {
                     wizard = ShownDialog<HMeasWizardMainDlg>();
                     ClickCentre(wizard->GetButton(W::kNext));
                   },
                   [&] {
                     ASSERT_EQ(wizard->GetStep(), MEAS_WIZARD_MEAS);
                     EXPECT_EQ(Buttons(*wizard), "+-+");
                     ExpectGolden("meas_wizard_measurement.png", wizard->GetRect());
                     ClickCentre(wizard->GetButton(W::kComplete));
                   }},
                  {[&] {
                    EXPECT_TRUE(boxes.boxes.empty());
                    ASSERT_EQ(study()->SubOpIds().size(), 2u);
                    const auto* op = dynamic_cast<const HMeasOpDef*>(WizardPool().FindOpDef(study()->SubOpIds()[1]));
                    ASSERT_NE(op, nullptr);
                    EXPECT_EQ(StripNameMarker(op->GetName()), "Pup");
                    EXPECT_EQ(op->GetEntryCount(), 4);
                    boxes.answer = DLG_RESULT_CANCEL;
                    CloseSetupPage();
                    Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0);
                  }});
            }});
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
}

// On the measurement page, "Add" runs a nested wizard on the formula page
// over the page's results: its calculation joins the rows checked; "Modify"
// and "Delete" are offered for it, only "Delete" for a measured result;
// "Delete" asks, then takes it from the rows and the pool, and Complete
// makes the measurement with the tool's results alone.
TEST_F(MeasWizard, ACalculationAddedOnTheMeasurementPageJoinsItsRowsAndIsDeletedAgain) {
  ASSERT_FALSE(modes.empty());
  HMeasPresetAppPanel* panel = nullptr;
  HMeasWizardMainDlg* outer = nullptr;
  HMeasWizardAddMeasPanel* page = nullptr;
  int32_t added = -1;
  std::function<void()> waitNested;
  auto selectRow = [&](int32_t row) {
    page->GetResultList()->SelectAllItems(false);
    page->GetResultList()->SetCurSel(row, true);
    page->UpdateResultButtons();
  };
  OnNewPackage(panel, [&] {
    WhenShown<HMeasWizardMainDlg>([&](HMeasWizardMainDlg* w) {
      outer = w;
      Script(MeasurementNamed(outer, "Pup", {[&] {
        page = dynamic_cast<HMeasWizardAddMeasPanel*>(outer->GetPanel());
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->GetResultList()->GetItemCount(), 4);
        selectRow(1);
        EXPECT_TRUE(page->GetButton(HMeasWizardAddMeasPanel::kModify)->IsDisabled());
        EXPECT_FALSE(page->GetButton(HMeasWizardAddMeasPanel::kDelete)->IsDisabled());
        ClickCentre(page->GetButton(HMeasWizardAddMeasPanel::kAdd));
      }}));
      // The nested wizard opens inside the click: its steps wait for it.
      waitNested = [&] {
        Script({[&] {
          HMeasWizardMainDlg* nested = ShownDialog<HMeasWizardMainDlg>();
          if (!nested || nested == outer || !nested->IsRunning()) {
            waitNested();
            return;
          }
          Script({
              [&, nested] {
                EXPECT_EQ(nested->GetStep(), MEAS_WIZARD_CALC);
                auto* calc = dynamic_cast<HMeasWizardAddCalcPanel*>(nested->GetPanel());
                ASSERT_NE(calc, nullptr);
                calc->GetNameEdit()->SetText("Pup Gain");
                calc->GetFormulaEdit()->SetText("[Pup.V1#2]-[Pup.V2#2]");
                ClickCentre(nested->GetButton(W::kComplete));
              },
              [&] {
                ASSERT_EQ(ShownDialog<HMeasWizardMainDlg>(), outer);
                HListView* list = page->GetResultList();
                ASSERT_EQ(list->GetItemCount(), 5);
                EXPECT_STREQ(list->GetItemText(0, 4), "Pup Gain");
                EXPECT_TRUE(dynamic_cast<HCheckBoxListCell*>(list->GetCell(1, 4))->IsChecked());
                auto* data = dynamic_cast<HMeasWizardMeasDataInterface*>(outer->GetData());
                ASSERT_NE(data, nullptr);
                added = data->results.back().itemId;
                EXPECT_EQ(data->results.back().resultCode, 255);
                ASSERT_NE(WizardPool().FindItemDef(added), nullptr);
                selectRow(4);
                EXPECT_FALSE(page->GetButton(HMeasWizardAddMeasPanel::kModify)->IsDisabled());
                EXPECT_FALSE(page->GetButton(HMeasWizardAddMeasPanel::kDelete)->IsDisabled());
                ClickCentre(page->GetButton(HMeasWizardAddMeasPanel::kDelete));
              },
              [&] {
                EXPECT_EQ(Messages(), std::vector<std::string>{"Are you sure to delete it?"});
                EXPECT_EQ(page->GetResultList()->GetItemCount(), 4);
                EXPECT_EQ(WizardPool().FindItemDef(added), nullptr);
                ClickCentre(outer->GetButton(W::kComplete));
              },
          });
          AfterWizard({[&] {
            HMeasStudyDefEx* study = FindStudyDefInMap(*Dialog()->GetMeasurePage()->GetPackage(), 0);
            ASSERT_TRUE(study && study->SubOpIds().size() == 1u);
            const auto* op = dynamic_cast<const HMeasOpDef*>(WizardPool().FindOpDef(study->SubOpIds()[0]));
            ASSERT_NE(op, nullptr);
            EXPECT_EQ(op->GetEntryCount(), 4);
            boxes.answer = DLG_RESULT_CANCEL;
            CloseSetupPage();
            Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0);
          }});
        }});
      };
      waitNested();
    });
    ClickCentre(panel->GetButton(HMeasPresetAppPanel::kNew));
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
}

// "Modify" on a calculation of the measurement page runs the nested wizard
// on what the calculation holds: Complete gives the same item the new name
// and formula (the wizard's own copy is dropped from the pool), and the row
// shows the new name; Cancel in the nested wizard changes nothing.
TEST_F(MeasWizard, ACalculationModifiedOnTheMeasurementPageKeepsItsItemAndTakesTheEdits) {
  ASSERT_FALSE(modes.empty());
  HMeasPresetAppPanel* panel = nullptr;
  HMeasWizardMainDlg* outer = nullptr;
  HMeasWizardAddMeasPanel* page = nullptr;
  int32_t added = -1;
  size_t poolSize = 0;
  // The row a nested wizard ran on stays the list's current row while the
  // selection is cleared: choosing it again selects it outright.
  auto selectRow = [&](int32_t row) {
    HListView* list = page->GetResultList();
    list->SelectAllItems(false);
    list->SetItemSelected(row, true);
    list->SetCurSel(row, true);
    page->UpdateResultButtons();
  };
  auto edited = [&] { return dynamic_cast<HCalcItemDefCustomEx*>(WizardPool().FindItemDef(added)); };
  // "Modify" on the calculation's row, the fifth, back on the outer wizard.
  auto modifyCalculation = [&] {
    ASSERT_EQ(ShownDialog<HMeasWizardMainDlg>(), outer);
    selectRow(4);
    ClickCentre(page->GetButton(HMeasWizardAddMeasPanel::kModify));
  };
  // Each nested wizard opens inside a click and runs its loop there: the
  // step after the click already runs inside it. (Each nested wizard lives
  // on the stack of the click, so one that ran before may have had the
  // same address: only "not the outer one" tells them apart.)
  std::function<void(std::function<void(HMeasWizardMainDlg*)>)> onNested;
  onNested = [&](std::function<void(HMeasWizardMainDlg*)> then) {
    Script({[&, then] {
      HMeasWizardMainDlg* nested = ShownDialog<HMeasWizardMainDlg>();
      if (!nested || nested == outer || !nested->IsRunning()) return onNested(then);
      then(nested);
    }});
  };
  // The nested wizard's formula page: the name (and a formula) typed, then
  // one of its buttons.
  auto fillCalc = [this](HMeasWizardMainDlg* nested, const char* name, const char* formula, int32_t button) {
    EXPECT_EQ(nested->GetStep(), MEAS_WIZARD_CALC);
    auto* calc = dynamic_cast<HMeasWizardAddCalcPanel*>(nested->GetPanel());
    ASSERT_NE(calc, nullptr);
    calc->GetNameEdit()->SetText(name);
    if (formula) calc->GetFormulaEdit()->SetText(formula);
    ClickCentre(nested->GetButton(button));
  };
  OnNewPackage(panel, [&] {
    WhenShown<HMeasWizardMainDlg>([&](HMeasWizardMainDlg* w) {
      outer = w;
      Script(MeasurementNamed(outer, "Pup", {[&] {
        page = dynamic_cast<HMeasWizardAddMeasPanel*>(outer->GetPanel());
        ASSERT_NE(page, nullptr);
        ClickCentre(page->GetButton(HMeasWizardAddMeasPanel::kAdd));
      }}));
      onNested([&](HMeasWizardMainDlg* nested) {
        Script({
            [&, nested] { fillCalc(nested, "Pup Gain", "[Pup.V1#2]-[Pup.V2#2]", W::kComplete); },
            [&] {
              ASSERT_EQ(ShownDialog<HMeasWizardMainDlg>(), outer);
              auto* data = dynamic_cast<HMeasWizardMeasDataInterface*>(outer->GetData());
              ASSERT_NE(data, nullptr);
              added = data->results.back().itemId;
              ASSERT_NE(edited(), nullptr);
              EXPECT_EQ(edited()->GetCustomFormula()->GetVariableCount(), 2);
              poolSize = WizardPool().Items().size();
              modifyCalculation();
            },
        });
        // A modify cancelled leaves the calculation as it was.
        onNested([&](HMeasWizardMainDlg* cancelled) {
          Script({
              [&, cancelled] {
                auto* calc = dynamic_cast<HMeasWizardAddCalcPanel*>(cancelled->GetPanel());
                ASSERT_NE(calc, nullptr);
                EXPECT_STREQ(calc->GetNameEdit()->GetText(), "Pup Gain");
                fillCalc(cancelled, "Pup Lost", nullptr, W::kCancel);
              },
              [&] {
                ASSERT_EQ(ShownDialog<HMeasWizardMainDlg>(), outer);
                EXPECT_EQ(StripNameMarker(edited()->GetName()), "Pup Gain");
                EXPECT_STREQ(page->GetResultList()->GetItemText(0, 4), "Pup Gain");
                EXPECT_EQ(WizardPool().Items().size(), poolSize);
                modifyCalculation();
              },
          });
          onNested([&](HMeasWizardMainDlg* modified) {
            Script({
                [&, modified] { fillCalc(modified, "Pup Twice", "[Pup.V2#2]*2", W::kComplete); },
                [&] {
                  ASSERT_EQ(ShownDialog<HMeasWizardMainDlg>(), outer);
                  ASSERT_NE(edited(), nullptr);
                  EXPECT_EQ(StripNameMarker(edited()->GetName()), "Pup Twice");
                  EXPECT_EQ(edited()->GetCustomFormula()->GetVariableCount(), 1);
                  EXPECT_STREQ(page->GetResultList()->GetItemText(0, 4), "Pup Twice");
                  auto* data = dynamic_cast<HMeasWizardMeasDataInterface*>(outer->GetData());
                  EXPECT_EQ(data->results.back().itemId, added);
                  EXPECT_EQ(data->results.back().name, "Pup Twice");
                  EXPECT_EQ(WizardPool().Items().size(), poolSize);
                  ClickCentre(outer->GetButton(W::kCancel));
                },
            });
            AfterWizard({[&] {
              boxes.answer = DLG_RESULT_CANCEL;
              CloseSetupPage();
              Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0);
            }});
          });
        });
      });
    });
    ClickCentre(panel->GetButton(HMeasPresetAppPanel::kNew));
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
}

// "Property" on a user study: its own dialog; a blank name is refused and
// the dialog stays; unticking "Extended Menu" disables the sequence; OK
// renames the study and clears its extended menu.
TEST_F(MeasWizard, AStudysPropertyDialogRenamesItAndTakesItsMenuAway) {
  ASSERT_FALSE(modes.empty());
  HMeasPresetAppPanel* panel = nullptr;
  int32_t studyId = -1;
  WhenShown<HMeasStudyPropertyDlg>([&](HMeasStudyPropertyDlg* d) {
    auto* page = dynamic_cast<HMeasStudyPropertyPanel*>(d->GetPanel());
    ASSERT_NE(page, nullptr);
    Script({
        [=, this] {
          EXPECT_EQ(d->GetWidth(), HMeasStudyPropertyDlg::kWidth);
          EXPECT_EQ(d->GetHeight(), HMeasStudyPropertyDlg::kHeight);
          EXPECT_FALSE(page->GetNameEdit()->IsDisabled());
          ExpectGolden("meas_study_property.png", d->GetRect());
          page->GetNameEdit()->SetText("   ");
          ClickCentre(dynamic_cast<HGraphObject*>(d->FindChildById(HMeasStudyPropertyDlg::kOk)));
        },
        [=, this] {
          EXPECT_TRUE(d->IsRunning());
          EXPECT_EQ(Messages(), std::vector<std::string>{"Name can not be blank"});
          page->GetNameEdit()->SetText("Thorax");
          HCheckBox* box = page->GetExtendedBox();
          Click(box->GetX() + 8, box->GetY() + box->GetHeight() / 2);
        },
        [=, this] {
          EXPECT_FALSE(page->GetExtendedBox()->GetCheck());
          EXPECT_TRUE(page->GetSequenceCombo()->IsDisabled());
          ClickCentre(dynamic_cast<HGraphObject*>(d->FindChildById(HMeasStudyPropertyDlg::kOk)));
        },
    });
    AfterWizard<HMeasStudyPropertyDlg>({[&, this] {
      EXPECT_TRUE(boxes.boxes.empty());
      const HMeasStudyDefEx* study = HMeasDefManagerEx::Instance().FindStudyDef(studyId);
      ASSERT_NE(study, nullptr);
      EXPECT_STREQ(study->GetName(), "Thorax");
      EXPECT_EQ(study->GetProperty(6), 0);
      EXPECT_STREQ(panel->GetBinding()->GetSelectedNode()->GetText(), "Thorax");
      boxes.answer = DLG_RESULT_CANCEL;
      CloseSetupPage();
      Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0);
    }});
  });
  OnNewPackage(panel, [&] {
        ASSERT_EQ(panel->GetBinding()->AddStudy(0, "Chest"), HMeasPresetTreeBinding::StudyRefusal::None);
        studyId = FindStudyDefInMap(*Dialog()->GetMeasurePage()->GetPackage(), 0)->SubOpIds().at(0);
        SetDefinitionProperty(studyId, 6, 1);
        panel->GetBinding()->SelectNodeById(studyId);
        panel->UpdateButtons();
        ClickCentre(panel->GetButton(HMeasPresetAppPanel::kProperty));
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
}

// "Property" on a user's own measurement: its name shows without the
// marker the pool keeps and can be edited; OK refuses a blank name, the
// name of another measurement and a name holding "[", each with its box
// and the dialog staying; a free name renames the measurement.
TEST_F(MeasWizard, AUserMeasurementsPropertyDialogRenamesItUnderTheNameRules) {
  ASSERT_FALSE(modes.empty());
  HMeasPresetAppPanel* panel = nullptr;
  int32_t opId = -1;
  WhenShown<HMeasItemPropertyDlg>([&](HMeasItemPropertyDlg* d) {
    auto* page = dynamic_cast<HMeasItemPropertyPanel*>(d->GetPanel());
    ASSERT_NE(page, nullptr);
    HEditText* name = page->GetNameEdit();
    auto ok = [d, this] { ClickCentre(dynamic_cast<HGraphObject*>(d->FindChildById(DIALOG_OK_ID))); };
    struct Refused {
      const char* typed;
      const char* message;
    };
    // Blank; a factory measurement's name; another user measurement's name
    // without its marker; a character names may not hold.
    static const Refused kRefused[] = {
        {"  ", "Name can not be blank"}, {"Liver", "Name has existed"}, {"Kit", "Name has existed"},
        {"Pup[1", "Name contains invalid char:\n["}};
    std::vector<std::function<void()>> steps = {[=] {
      EXPECT_FALSE(name->IsDisabled());
      EXPECT_STREQ(name->GetText(), "Pup");
    }};
    for (const Refused& r : kRefused) {
      steps.push_back([=] {
        name->SetText(r.typed);
        ok();
      });
      steps.push_back([=, this] {
        EXPECT_TRUE(d->IsRunning()) << r.typed;
        EXPECT_EQ(Messages(), std::vector<std::string>{r.message}) << r.typed;
      });
    }
    steps.push_back([=] {
      name->SetText("Kidney Pole");
      ok();
    });
    Script(steps);
    AfterWizard<HMeasItemPropertyDlg>({[&, this] {
      EXPECT_TRUE(boxes.boxes.empty());
      const HBaseMeasOpDef* op = WizardPool().FindOpDef(opId);
      ASSERT_NE(op, nullptr);
      EXPECT_STREQ(op->GetName(), "Kidney Pole*");
      boxes.answer = DLG_RESULT_CANCEL;
      CloseSetupPage();
      Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0);
    }});
  });
  OnNewPackage(panel, [&] {
    // Two user measurements: the one edited, and another whose name is
    // taken.
    for (const char* made : {"Pup", "Kit"}) {
      HMeasWizardMeasDataInterface meas;
      meas.name = made;
      meas.appRegion = 9;
      meas.Commit();
      ASSERT_GE(meas.resultOpId, 0);
      if (opId < 0) opId = meas.resultOpId;
      panel->GetBinding()->AddItemAtSelection(meas.resultOpId);
    }
    panel->GetBinding()->SelectNodeById(opId);
    panel->UpdateButtons();
    ClickCentre(panel->GetButton(HMeasPresetAppPanel::kProperty));
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
}

}  // namespace

namespace {

// A calculation the wizard made, left without "Apply": every file of the
// drive tree stays as it was.
TEST_F(MeasWizard, LeavingWithoutApplyAfterTheWizardLeavesEveryFileAsItWas) {
  auto files = [&] {
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root.Path())) {
      if (!e.is_regular_file() || e.path().string().find("/Log/") != std::string::npos) continue;
      std::ifstream in(e.path(), std::ios::binary);
      out[e.path().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return out;
  };
  ASSERT_FALSE(modes.empty());
  const std::map<std::string, std::string> before = files();
  HMeasPresetAppPanel* panel = nullptr;
  int32_t made = -1;
  WhenShown<HMeasWizardMainDlg>([&](HMeasWizardMainDlg* w) {
    Script({[&, w] {
      ChooseType(*w, 3);
      dynamic_cast<HMeasWizardSelectPanel*>(w->GetPanel())->GetNameEdit()->SetText("Unkept Ratio");
      Press(*w, W::kNext);
      std::string a, b;
      ASSERT_TRUE(TwoOperands(*dynamic_cast<HMeasWizardCalcDataInterface*>(w->GetData()), a, b));
      dynamic_cast<HMeasWizardAddCalcPanel*>(w->GetPanel())->GetFormulaEdit()->SetText(("[" + a + "]-[" + b + "]").c_str());
      w->OnOK();
    }});
    AfterWizard({[&, this] {
      made = FindStudyDefInMap(*Dialog()->GetMeasurePage()->GetPackage(), 0)->SubOpIds().at(0);
      EXPECT_NE(WizardPool().FindOpDef(made), nullptr);
      boxes.answer = DLG_RESULT_CANCEL;
      CloseSetupPage();
      Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0);
    }});
  });
  OnNewPackage(panel, [&] { ClickCentre(panel->GetButton(HMeasPresetAppPanel::kNew)); });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
  ASSERT_GE(made, 0);
  EXPECT_EQ(WizardPool().FindOpDef(made), nullptr) << "the stores did not read their files again";
  const std::map<std::string, std::string> after = files();
  EXPECT_EQ(after.size(), before.size());
  for (const auto& [path, bytes] : before) {
    auto it = after.find(path);
    ASSERT_NE(it, after.end()) << path;
    EXPECT_TRUE(it->second == bytes) << path << " changed";
  }
}

}  // namespace
