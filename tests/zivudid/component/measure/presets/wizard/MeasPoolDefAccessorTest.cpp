// What depends on a definition: the measured items under a formula, the
// refusal of a formula that would read its own item (also across a ring of
// formulas read from a file, which every walk must leave), and the
// measurements a calculation is offered for its operands.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "src/kernel/HMail.h"
#include "src/kernel/HObject.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/presets/wizard/HMeasPoolDefAccessor.h"
#include "zivudid/component/report/presets/HReportItems.h"
#include "zivudid/component/report/presets/HReportTemplate.h"

namespace {

HMeasPoolDefEx& AccessedPool() { return *HMeasPoolDefEx::GetInstance(); }

class MeasPoolDefAccessorTest : public ::testing::Test {
 protected:
  MeasPoolDefAccessorTest() {
    AccessedPool().Clear();
    for (int32_t id : {kA, kB, kC}) {
      auto* item = new HMeasItemDefCustomEx(id, "", 3001, -2);
      item->SetName(id == kA ? "A" : id == kB ? "B" : "C");
      item->SetProperty(MEAS_PROP_PACKAGE, 1);
      AccessedPool().AddItemDef(item);
    }
  }
  ~MeasPoolDefAccessorTest() override { AccessedPool().Clear(); }
  static constexpr int32_t kA = 900001, kB = 900002, kC = 900003;
  // Results of measurements the deletions leave alone.
  static constexpr int32_t kKeptB = kB, kKeptC = kC;
  static HCalcItemDefCustomEx* AddCalc(int32_t id, std::vector<int32_t> reads) {
    auto* calc = new HCalcItemDefCustomEx(id, "calc");
    calc->SetProperty(MEAS_PROP_PACKAGE, 1);
    calc->SetFormula(Formula(reads));
    AccessedPool().AddItemDef(calc);
    return calc;
  }
  static std::unique_ptr<HFormulaDefCustomEx> Formula(const std::vector<int32_t>& reads) {
    auto f = std::make_unique<HFormulaDefCustomEx>(3001, "M1");
    for (int32_t id : reads) {
      HFormulaRef ref;
      ref.itemId = id;
      f->AddVariable(ref);
    }
    return f;
  }
  static void AddMeasurement(int32_t id, std::vector<int32_t> results) {
    auto* op = new HMeasOpDefCustom(id, "m", 1, -1);
    for (int32_t item : results) {
      HMeasResultEntry e;
      e.itemId = item;
      op->AddEntry(e, -1);
    }
    AccessedPool().AddOpDef(op);
  }
  // A user calculation of the item running the sub-operations.
  static void AddCalcOp(int32_t id, int32_t item, std::vector<int32_t> subOps) {
    auto* op = new HCalcOpDefCustom(id, item, "calc op", 1, -1);
    for (int32_t sub : subOps) op->AddSubOp(sub, -1, false);
    AccessedPool().AddOpDef(op);
  }
  MeasPoolDefAccessor& accessor = *GetMeasPoolDefAccessor();
};

// X reads A and Y; Y reads B and X (a ring, as a hostile file may hold).
TEST_F(MeasPoolDefAccessorTest, ARingOfFormulasIsWalkedOnceAndAFormulaReadingItselfIsRefused) {
  HCalcItemDefCustomEx* x = AddCalc(910001, {kA, 910002});
  AddCalc(910002, {kB, 910001, kA});
  std::vector<int32_t> measured;
  accessor.CollectMeasuredOperands(*x, measured);
  EXPECT_EQ(measured, std::vector<int32_t>({kA, kB, kA}));
  EXPECT_TRUE(accessor.IsFormulaOperand(kB, *x)) << "through Y";
  EXPECT_FALSE(accessor.IsFormulaOperand(kC, *x));
  std::set<int32_t> readers;
  accessor.CollectDependentCalcItems(kB, readers);
  EXPECT_EQ(readers, std::set<int32_t>({910001, 910002}));

  HCalcItemDefCustomEx* z = AddCalc(910003, {kC});
  const struct {
    std::vector<int32_t> reads;
    bool cyclic;
  } cases[] = {
      {{kA, kB}, false}, {{910003}, true}, {{910001}, false}, {{}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(accessor.IsCyclicFormula(z->GetId(), *Formula(c.reads)), c.cyclic);
  // Z reading X is fine until X reads Z.
  x->SetFormula(Formula({kA, 910003}));
  EXPECT_TRUE(accessor.IsCyclicFormula(z->GetId(), *Formula({910001})));
  EXPECT_TRUE(accessor.IsCyclicFormula(910001, *Formula({910002}))) << "Y already reads X";
}

// An operand measured by two measurements is offered both, the one with
// fewer measured results ticked (the lower id among equals); a calculated
// operand the measurements of what it reads, once each.
TEST_F(MeasPoolDefAccessorTest, AnOperandIsOfferedItsMeasurementsTheLeanestTicked) {
  AddMeasurement(920010, {kA, kB, kC});
  AddMeasurement(920020, {kA, kB});
  AddMeasurement(920030, {kB, kA});
  AddMeasurement(920040, {kC});
  std::vector<int32_t> ops;
  EXPECT_EQ(accessor.FindProducingMeasurements(kA, ops), 920020);
  EXPECT_EQ(ops, std::vector<int32_t>({920010, 920020, 920030}));
  EXPECT_EQ(accessor.FindProducingMeasurements(910009, ops), -1);

  HCalcItemDefCustomEx* x = AddCalc(910001, {kA, kC});
  std::vector<HSubOpState> choices;
  EXPECT_TRUE(accessor.CollectSubOpChoices(x->GetId(), choices));
  std::vector<std::vector<int32_t>> got;
  for (const HSubOpState& s : choices) got.push_back({s.opId, s.selected, s.calcChoice});
  EXPECT_EQ(got, (std::vector<std::vector<int32_t>>{
                     {920010, 0, 0}, {920020, 1, 0}, {920030, 0, 0}, {920010, 0, 0}, {920040, 1, 0}}));
  choices.clear();
  accessor.MergeSubOpChoices({kC, kA}, choices);
  got.clear();
  for (const HSubOpState& s : choices) got.push_back({s.opId, s.selected});
  EXPECT_EQ(got, (std::vector<std::vector<int32_t>>{{920010, 0}, {920040, 1}, {920020, 1}, {920030, 0}}));
  std::set<int32_t> states;
  accessor.GetSubOpStates(kC, states);
  EXPECT_EQ(states, std::set<int32_t>({920010, 920040}));
}

// The preset dialog while it edits report templates: it hands over the list
// and hears of each report item that goes.
class EditingDialog : public HObject, public HReportItemRemovalListener {
 public:
  EditingDialog() : HObject(nullptr, MEAS_PRESET_DIALOG_ID) {}
  void OnMail(HMessage& mail) override {
    if (mail.mailId == MEAS_MAIL_EDITED_TEMPLATES)
      *reinterpret_cast<std::vector<HReportTemplate*>**>(mail.data) = &templates;
    else if (mail.mailId == MEAS_MAIL_TEMPLATE_LISTENER)
      mail.result = reinterpret_cast<intptr_t>(static_cast<HReportItemRemovalListener*>(this));
  }
  void OnReportItemRemoved(const HReportItemDataDef& item, int32_t parentId) override {
    removed.emplace_back(item.GetMeasId(), parentId);
  }
  std::vector<HReportTemplate*> templates;
  std::vector<std::pair<int32_t, int32_t>> removed;
};

// A measured item A read by calculated B, read by calculated C: deleting A
// takes B and C with their calculations, A's entry out of the measurement,
// the calculations' places in the study to the place holder, and their
// report items out of the template being edited (the listener told).
TEST_F(MeasPoolDefAccessorTest, AnItemGoesWithWhatReadsItOutOfStudiesAndTemplates) {
  constexpr int32_t kM = 920001, kOpB = 920002, kOpC = 920003, kOther = 920004, kB = 910001, kC = 910002;
  constexpr int32_t kPackage = 930001, kStudy = 930002;
  for (const bool withDialog : {true, false}) {
    SCOPED_TRACE(withDialog);
    if (!AccessedPool().FindItemDef(kA)) {
      auto* a = new HMeasItemDefCustomEx(kA, "", 3001, -2);
      a->SetProperty(MEAS_PROP_PACKAGE, 1);
      AccessedPool().AddItemDef(a);
    }
    AddMeasurement(kM, {kA, kKeptB});
    AddMeasurement(kOther, {kKeptC});
    AddCalc(kB, {kA});
    AddCalc(kC, {kB});
    AddCalcOp(kOpB, kB, {kM});
    AddCalcOp(kOpC, kC, {kOpB});
    HMeasDefManagerEx& defs = HMeasDefManagerEx::Instance();
    auto* study = new HMeasStudyDefExCustom(kStudy, 1, "Study", -1);
    for (int32_t op : {kM, kOther, kOpB, kOpC}) study->AddSubOp(op, -1, false);
    ASSERT_TRUE(defs.AddStudyDef(study));
    auto* package = new HMeasPackDefExCustom(kPackage, "Package");
    package->SetStudy(0, study);
    ASSERT_TRUE(defs.AddPackDef(package));
    std::vector<int32_t> holding;
    accessor.FindStudiesContaining(kOpC, holding);
    EXPECT_EQ(holding, std::vector<int32_t>{kStudy});

    HReportTemplate tpl;
    HReportItemDataDef* group = tpl.AddItem(tpl.GetReportItemRoot(), CreateReportItem(1, "G", "", REPORT_ITEM_MEAS_GROUP, 0));
    tpl.AddItem(group, CreateReportItem(2, "B", "", REPORT_ITEM_MEASURE, kB));
    tpl.AddItem(group, CreateReportItem(3, "Kept", "", REPORT_ITEM_MEASURE, kKeptB));
    tpl.AddItem(tpl.GetReportItemRoot(), CreateReportItem(4, "C", "", REPORT_ITEM_MEASURE, kC));
    std::unique_ptr<EditingDialog> dialog;
    if (withDialog) {
      dialog = std::make_unique<EditingDialog>();
      dialog->templates.push_back(&tpl);
    }

    accessor.DeleteItem(kA);
    for (int32_t gone : {kA, kB, kC}) EXPECT_EQ(AccessedPool().FindItemDef(gone), nullptr) << gone;
    for (int32_t gone : {kOpB, kOpC}) EXPECT_EQ(AccessedPool().FindOpDef(gone), nullptr) << gone;
    const auto* m = dynamic_cast<const HMeasOpDef*>(AccessedPool().FindOpDef(kM));
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->GetEntryCount(), 1);
    EXPECT_EQ(m->GetEntry(0)->itemId, kKeptB);
    EXPECT_EQ(study->SubOpIds(), (std::vector<int32_t>{kM, kOther, kMeasPlaceholderOpId, kMeasPlaceholderOpId}))
        << "each place kept";
    std::vector<int32_t> left;
    for (int32_t i = 0; i < group->GetChildCount(); ++i) left.push_back(group->GetChild(i)->GetMeasId());
    if (withDialog) {
      EXPECT_EQ(dialog->removed, (std::vector<std::pair<int32_t, int32_t>>{{kB, 1}, {kC, tpl.GetReportItemRoot()->GetId()}}));
      EXPECT_EQ(left, std::vector<int32_t>{kKeptB});
      EXPECT_EQ(tpl.GetReportItemRoot()->GetChildCount(), 1);
    } else {
      EXPECT_EQ(left, (std::vector<int32_t>{kB, kKeptB})) << "no dialog: no template is touched";
    }
    accessor.DeleteItem(424242);  // not in the pool: nothing happens
    dialog.reset();
    defs.Clear();
    AccessedPool().RemoveOpDef(kM);
    AccessedPool().RemoveOpDef(kOther);
  }
}

// DeleteOp without the operation itself keeps it but takes every user
// calculation built on it (through other calculations too); an unchanged
// copy applies nothing and goes.
TEST_F(MeasPoolDefAccessorTest, AnOperationsCalculationsGoWhileItStaysAndAnUnchangedCopyIsDropped) {
  constexpr int32_t kM = 920001, kOpB = 920002, kOpC = 920003, kB = 910001, kC = 910002;
  AddMeasurement(kM, {kA});
  AddCalc(kB, {kA});
  AddCalc(kC, {kB});
  AddCalcOp(kOpB, kB, {kM});
  AddCalcOp(kOpC, kC, {kOpB, kOpC});  // a ring, as a hostile file may hold
  std::set<int32_t> built;
  accessor.CollectDependentCalcOps(kM, built);
  EXPECT_EQ(built, (std::set<int32_t>{kOpB, kOpC}));

  constexpr int32_t kCopyOp = 920010, kCopyItem = 910010;
  AddCalc(kCopyItem, {kA});
  AddCalcOp(kCopyOp, kCopyItem, {kM});
  EXPECT_FALSE(accessor.ApplyModifiedCalc(kOpB, kCopyOp)) << "the same in all that counts";
  EXPECT_EQ(AccessedPool().FindOpDef(kCopyOp), nullptr);
  EXPECT_EQ(AccessedPool().FindItemDef(kCopyItem), nullptr);

  accessor.DeleteOp(kM, false);
  EXPECT_NE(AccessedPool().FindOpDef(kM), nullptr);
  EXPECT_NE(AccessedPool().FindItemDef(kA), nullptr) << "its own result stays";
  for (int32_t gone : {kOpB, kOpC}) EXPECT_EQ(AccessedPool().FindOpDef(gone), nullptr);
  for (int32_t gone : {kB, kC}) EXPECT_EQ(AccessedPool().FindItemDef(gone), nullptr);
}

}  // namespace
