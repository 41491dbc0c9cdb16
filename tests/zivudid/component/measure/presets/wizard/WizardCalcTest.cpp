// The wizard's name rules and a user calculation's formula: bracketed item
// names become variables tied to operand items, checked by the calculator's
// parser and limited in length; the result evaluated as Python would.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "src/kernel/HFormulaCalculator.h"
#include "support/RunProgram.h"
#include "zivudid/framework/commontool/HStringList.h"
#include "zivudid/framework/commontool/HUnits.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/presets/wizard/HMeasPoolDefAccessor.h"
#include "zivudid/component/measure/presets/wizard/HMeasWizardData.h"

namespace {

// Runs the wizard's data objects against the measurement pool, a singleton that the fixture
// empties around each test and fills with five items. SetFormula turns a typed text into a
// variable formula and its operands, BuildSubOpStates finds the operations measuring them, and
// Commit stores the definitions and leaves their ids in resultItemId and resultOpId. Later tests
// load a stored calculation, commit a changed copy and apply it to the one being edited. Studies
// and packages live in HMeasDefManagerEx, which the fixture does not clear, so tests adding them
// under fixed ids remove them again.
HMeasPoolDefEx& Pool() { return *HMeasPoolDefEx::GetInstance(); }

class WizardCalcTest : public ::testing::Test {
 protected:
  WizardCalcTest() {
    Pool().Clear();
    // User items of package 1; one in degrees, one of another package.
    Add(900001, "A", 3001, 1);
    Add(900002, "B", 3001, 1);
    Add(900003, "Dist C", 3002, 1);
    Add(900004, "Angle", 12000, 1);
    Add(900005, "Elsewhere", 3001, 2);
  }
  ~WizardCalcTest() override { Pool().Clear(); }
  static void Add(int32_t id, const char* name, int32_t unit, int32_t package) {
    auto* item = new HMeasItemDefCustomEx(id, "", unit, -2);
    item->SetName(name);
    // Property 1 holds the package, which decides whether an item is offered: 900005, in package
    // 2, is no candidate below.
    item->SetProperty(1, package);
    Pool().AddItemDef(item);
  }
};

TEST_F(WizardCalcTest, CandidatesLeaveOutExcludedItemsAndOtherPackages) {
  HMeasWizardCalcDataInterface calc;
  // Angle is missing for its unit, 12000, and Elsewhere for its package; the set passed below
  // takes out further items by id.
  EXPECT_EQ(calc.Candidates(), (std::vector<int32_t>{900001, 900002, 900003}));
  std::set<int32_t> without = {900002};
  calc.BuildCandidateItems(&without);
  EXPECT_EQ(calc.Candidates(), (std::vector<int32_t>{900001, 900003}));
}

TEST_F(WizardCalcTest, TypedFormulaBecomesVariablesAndOperands) {
  HMeasWizardCalcDataInterface calc;
  ASSERT_TRUE(calc.SetFormula("[A]+[B]*[A]"));
  // Variables are numbered by first appearance and a repeated name keeps its number, so [A] is M1
  // both times and counts as one operand.
  EXPECT_EQ(calc.VariableFormula(), "M1+M2*M1");
  EXPECT_EQ(calc.Variables(), (std::map<std::string, std::string>{{"M1", "A"}, {"M2", "B"}}));
  EXPECT_EQ(calc.Operands(), (std::vector<int32_t>{900001, 900002}));
  EXPECT_EQ(calc.GetOperandVariable(900002), "M2");
  // The item itself is in 3001, but no unit has been chosen for this operand yet, and then the
  // answer is 13000.
  EXPECT_EQ(calc.GetItemUnitChoice(900002), 13000);
  EXPECT_TRUE(calc.IsNameAssigned("A"));
  // Names are taken as written between the brackets, blanks included.
  ASSERT_TRUE(calc.SetFormula("([Dist C]-[A])/2"));
  // A second formula replaces the first and numbering starts again at M1, now for Dist C, which
  // therefore comes first among the operands.
  EXPECT_EQ(calc.VariableFormula(), "(M1-M2)/2");
  EXPECT_EQ(calc.Operands(), (std::vector<int32_t>{900003, 900001}));
}

TEST_F(WizardCalcTest, RefusedFormulas) {
  HMeasWizardCalcDataInterface calc;
  // Refused in turn: blank text, faulty brackets, a formula without any operand, a syntax error,
  // and names that are not candidates because of their unit, their package or because no such item
  // exists.
  const char* refused[] = {"",          "   ",          "[[A]]+[B]", "[]+[A]",     "[A]]",
                           "[A",        "2*3+1",        "[A]+*[B]",  "[Angle]*2", "[Elsewhere]+[A]",
                           "[Nothing]"};
  for (const char* f : refused) EXPECT_FALSE(calc.SetFormula(f)) << f;
  // 88 characters of variable formula pass, 89 are refused even though they
  // parse.
  std::string ok = "M1";
  std::string typed = "[A]";
  // The text starts with two characters and grows by two, so the loop ends at exactly 88. The
  // typed text is then 89 long, which shows that the limit counts the variable formula and not
  // what was typed.
  while (ok.size() + 2 <= 88) {
    ok += "+1";
    typed += "+1";
  }
  ASSERT_EQ(ok.size(), 88u);
  EXPECT_TRUE(calc.SetFormula(typed));
  EXPECT_EQ(calc.VariableFormula().size(), 88u);
  // The extra digit turns the last +1 into +11, which is still good syntax, so length is the one
  // reason to refuse it.
  EXPECT_FALSE(calc.SetFormula(typed + "1"));
  HExpressionParser parser;
  HStringList names;
  parser.GetVariableNames((ok + "1").c_str(), names);
  EXPECT_TRUE(parser.IsValid());
}

TEST_F(WizardCalcTest, TwelveOperandsOrderByVariableText) {
  std::string typed;
  for (int32_t i = 1; i <= 12; ++i) {
    Add(900100 + i, ("Item " + std::to_string(i)).c_str(), 3001, 1);
    typed += (i > 1 ? "+[Item " : "[Item ") + std::to_string(i) + "]";
  }
  HMeasWizardCalcDataInterface calc;
  ASSERT_TRUE(calc.SetFormula(typed));
  // Sorted as text, M10, M11 and M12 come between M1 and M2, so items 10 to 12 follow item 1
  // although they were typed last.
  std::vector<int32_t> expected = {900101, 900110, 900111, 900112};
  for (int32_t i = 2; i <= 9; ++i) expected.push_back(900100 + i);
  EXPECT_EQ(calc.Operands(), expected);
}

TEST_F(WizardCalcTest, VariableFormulaEvaluatesAsPythonWould) {
  HMeasWizardCalcDataInterface calc;
  ASSERT_TRUE(calc.SetFormula("([A]+[B])*[A]/4-[Dist C]"));
  // Python evaluates the same variable formula with the operands' values.
  const float values[] = {2.5f, 1.25f, 0.5f};
  HVarTable vars;
  std::string assign;
  for (int32_t i = 0; i < 3; ++i) {
    vars.SetValue(("M" + std::to_string(i + 1)).c_str(), values[i]);
    assign += "M" + std::to_string(i + 1) + "=" + std::to_string(values[i]) + ";";
  }
  ProgramResult py = RunProgram({"python3", "-c", assign + "print(repr(" + calc.VariableFormula() + "))"});
  ASSERT_EQ(py.status, 0);
  HCalculator calculator;
  // stof stops at the newline that print adds. Python computes in double, so the comparison allows
  // for float rounding.
  EXPECT_FLOAT_EQ(calculator.Evaluate(calc.VariableFormula().c_str(), vars), std::stof(py.out));
}

// Operations that measure the operands: one a sub-operation of the new
// calculation, one left unticked.
class HTestOp : public HBaseMeasOpDef {
 public:
  HTestOp(int32_t id, const char* name) : m_id(id), m_name(name) {}
  int32_t GetType() const override { return MEAS_KIND_MEASURE | MEAS_KIND_USER; }
  int32_t GetId() const override { return m_id; }
  const char* GetName() const override { return m_name.c_str(); }
  HBaseMeasOpDef* Clone() override { return new HTestOp(m_id, m_name.c_str()); }

 private:
  int32_t m_id;
  std::string m_name;
};

TEST_F(WizardCalcTest, CommitBuildsTheItemFormulaAndOperationInThePool) {
  Pool().AddOpDef(new HTestOp(910001, "Measure A"));
  Pool().AddOpDef(new HTestOp(910002, "Measure B"));
  // The two operands disagree on property 2 and B alone sets property 3, so the result shows how
  // Commit merges them.
  Pool().FindItemDef(900001)->SetProperty(2, 1);
  Pool().FindItemDef(900002)->SetProperty(2, 0);
  Pool().FindItemDef(900002)->SetProperty(3, 1);
  HMeasWizardCalcDataInterface calc;
  calc.name = "Sum";
  calc.resultUnit = 3001;
  // Blanks count as no limit typed, and the formula then gets the smallest value of its unit; the
  // maximum is taken from the text.
  calc.minText = "  ";
  calc.maxText = "1.5";
  ASSERT_TRUE(calc.SetFormula("[A]+[B]*[A]"));
  calc.OperandUnits()[900001] = 3001;
  // B is stored in 3001; the unit chosen here goes into its formula reference and leaves the item
  // as it is.
  calc.OperandUnits()[900002] = 3002;
  calc.AppendSubOpState(910001, true);
  // Listed but not ticked, so Commit leaves it out of the new operation's sub-operations.
  calc.AppendSubOpState(910002, false);
  calc.Commit();
  // The operation takes the id right after its item's.
  EXPECT_EQ(calc.resultOpId, calc.resultItemId + 1);
  auto* item = dynamic_cast<HCalcItemDefCustomEx*>(Pool().FindItemDef(calc.resultItemId));
  ASSERT_NE(item, nullptr);
  // The stored name carries a star that the typed one does not have.
  EXPECT_STREQ(item->GetName(), "Sum*");
  EXPECT_EQ(item->GetProperty(1), 1);
  // The later operand's property wins.
  EXPECT_EQ(item->GetProperty(2), 0);
  EXPECT_EQ(item->GetProperty(3), 1);
  const HFormulaDefCustomEx* f = item->GetCustomFormula();
  ASSERT_NE(f, nullptr);
  EXPECT_STREQ(f->GetText(), "M1+M2*M1");
  ASSERT_EQ(f->Refs().size(), 2u);
  EXPECT_EQ(f->Refs()[0].itemId, 900001);
  EXPECT_EQ(f->Refs()[0].varName, "M1");
  EXPECT_EQ(f->Refs()[0].unit, 3001);
  // A reference copies the operand's own properties: lr is A's property 2, and fmn below is B's
  // property 3.
  EXPECT_EQ(f->Refs()[0].lr, 1);
  EXPECT_EQ(f->Refs()[1].varName, "M2");
  EXPECT_EQ(f->Refs()[1].unit, 3002);
  EXPECT_EQ(f->Refs()[1].fmn, 1);
  EXPECT_FLOAT_EQ(f->GetMinValue().value, GetUnitMinimum(3001));
  EXPECT_FLOAT_EQ(f->GetMaxValue().value, 1.5f);
  auto* op = dynamic_cast<HCalcOpDefCustom*>(Pool().FindOpDef(calc.resultOpId));
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(op->SubOpIds(), std::vector<int32_t>{910001});
  ASSERT_EQ(op->items.size(), 1u);
  EXPECT_EQ(op->items[0].first, calc.resultItemId);
  // The stored formula, given values by its parameters' variables,
  // evaluates as Python evaluates it.
  HVarTable vars;
  std::string assign;
  // M1 is 2.25 and M2 is 3.5, so both sides should reach 2.25 + 3.5 * 2.25 = 10.125.
  const float values[] = {2.25f, 3.5f};
  for (size_t i = 0; i < f->Refs().size(); ++i) {
    vars.SetValue(f->Refs()[i].varName.c_str(), values[i]);
    assign += f->Refs()[i].varName + "=" + std::to_string(values[i]) + ";";
  }
  ProgramResult py = RunProgram({"python3", "-c", assign + "print(repr(" + f->GetText() + "))"});
  ASSERT_EQ(py.status, 0);
  HCalculator calculator;
  EXPECT_FLOAT_EQ(calculator.Evaluate(f->GetText(), vars), std::stof(py.out));
}

TEST_F(WizardCalcTest, AStoredCalculationComesBackAsTyped) {
  // The measurement options register PI with the calculator at start-up.
  HCalculator::RegisterConstant("PI", 3.1415925f);
  HMeasWizardCalcDataInterface calc;
  calc.name = "Back";
  calc.resultUnit = 3001;
  calc.maxText = "12.5";
  // PI stands without brackets and is read as the registered constant, so it gets no variable and
  // does not appear among the operands.
  ASSERT_TRUE(calc.SetFormula("PI*[Dist C]+[A]/2"));
  calc.OperandUnits()[900003] = 3002;
  calc.Commit();
  HMeasWizardCalcDataInterface again;
  ASSERT_TRUE(again.LoadFromItem(calc.resultItemId));
  // The star added on storing is taken off again for editing.
  EXPECT_EQ(again.name, "Back");
  EXPECT_EQ(again.resultUnit, 3001);
  // A stored limit comes back as text with two decimals, not as it was typed.
  EXPECT_EQ(again.maxText, "12.50");
  EXPECT_EQ(again.displayFormula, "PI*[Dist C]+[A]/2");
  EXPECT_EQ(again.Operands(), (std::vector<int32_t>{900003, 900001}));
  EXPECT_EQ(again.GetItemUnitChoice(900003), 3002);
  // 900001 is a measured item without a formula, so there is nothing to load.
  EXPECT_FALSE(again.LoadFromItem(900001));
}

TEST_F(WizardCalcTest, AStudyCommitsUnderANewStudyId) {
  HMeasWizardDataInterface study;
  EXPECT_EQ(study.GetKind(), 1);
  EXPECT_EQ(study.appRegion, 1);
  EXPECT_EQ(study.name, "Custom1");
  // Both ids are -1 until Commit. A study has no item or operation, so its new study id comes back
  // in resultOpId.
  EXPECT_EQ(study.resultOpId, -1);
  EXPECT_EQ(study.resultItemId, -1);
  study.name = "Mine";
  study.appRegion = 3;
  study.Commit();
  ASSERT_NE(study.resultOpId, -1);
  HMeasStudyDefEx* def = HMeasDefManagerEx::Instance().FindStudyDef(study.resultOpId);
  ASSERT_NE(def, nullptr);
  EXPECT_STREQ(def->GetName(), "Mine");
  EXPECT_EQ(def->GetProperty(1), 3);
}

TEST_F(WizardCalcTest, AMeasurementCommitsItsOperationAndQualifiesItsResults) {
  struct {
    bool multiFetus, leftRight;
  } cases[] = {{false, false}, {true, true}};
  for (const auto& c : cases) {
    HMeasWizardMeasDataInterface meas;
    EXPECT_EQ(meas.GetKind(), 2);
    meas.name = c.leftRight ? "Two sided" : "Plain";
    meas.appRegion = 1;
    meas.hasMultiFetus = c.multiFetus;
    meas.hasLeftRight = c.leftRight;
    // Each result names its code, label, whether it is enabled and its pool item. 999999 is not in
    // the pool.
    meas.results = {{5, 0, "Len", true, 900001}, {6, 0, "Off", false, 900002}, {7, 0, "Gone", true, 999999}};
    meas.Commit();
    auto* op = dynamic_cast<HMeasOpDefCustom*>(Pool().FindOpDef(meas.resultOpId));
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->GetMethod(), 255);
    EXPECT_EQ(op->GetProperty(10), 255);
    // The options become properties holding 1 when set and -1 when not: 2 for left and right, 4
    // for several fetuses. Property 3 stays -1 either way.
    EXPECT_EQ(op->GetProperty(2), c.leftRight ? 1 : -1);
    EXPECT_EQ(op->GetProperty(4), c.multiFetus ? 1 : -1);
    EXPECT_EQ(op->GetProperty(3), -1);
    // The missing item gets no entry; a disabled one both flags 0.
    ASSERT_EQ(op->GetEntryCount(), 2);
    EXPECT_EQ(op->GetEntry(0)->itemId, 900001);
    EXPECT_EQ(op->GetEntry(0)->code, 5);
    EXPECT_EQ(op->GetEntry(0)->enabled, 1);
    EXPECT_EQ(op->GetEntry(1)->enabled, 0);
    EXPECT_EQ(op->GetEntry(1)->second, 0);
    const HBaseMeasItemDefEx* len = Pool().FindItemDef(900001);
    // Commit also renames the pool item after the result, from A to Len*, and gives it the left
    // and right property and its unit's largest value.
    EXPECT_STREQ(len->GetName(), "Len*");
    EXPECT_EQ(len->GetProperty(2), c.leftRight ? 1 : -1);
    EXPECT_FLOAT_EQ(len->GetMaxValue().value, GetUnitMaximum(3001));
  }
  HMeasWizardMeasDataInterface cancelled;
  cancelled.results = {{5, 0, "Len", true, 900001}};
  cancelled.Commit();
  // After a Commit, Rollback removes the result's item from the pool, even though the fixture had
  // put it there, but leaves the operation.
  cancelled.Rollback();
  EXPECT_EQ(Pool().FindItemDef(900001), nullptr);
  EXPECT_NE(Pool().FindOpDef(cancelled.resultOpId), nullptr);
}

// A measurement's own calculated result: the formula reads only the
// operands the panel hands over, Complete makes the item alone, and a
// change starts from what the item holds and may keep its own name.
TEST_F(WizardCalcTest, AMeasurementsOwnResultReadsOnlyItsRowsAndMakesNoOperation) {
  HMeasWizardCalcDataInterfaceForAddItem add({900001, 900003}, 1);
  EXPECT_TRUE(add.CanEditName());
  EXPECT_EQ(add.firstStep, add.lastStep);
  const struct {
    const char* formula;
    // B is in the pool and of the same package, but is not among the operands handed over, so a
    // formula using it is refused.
    bool taken;
  } cases[] = {{"[A]+[Dist C]", true}, {"[A]+[B]", false}, {"[Elsewhere]", false}};
  // ParseFormula only checks; SetFormula below is what stores variables and operands.
  for (const auto& c : cases) EXPECT_EQ(add.ParseFormula(c.formula), c.taken) << c.formula;
  // Checking leaves what the object holds.
  EXPECT_TRUE(add.Operands().empty());
  add.Reset();
  EXPECT_EQ(add.Candidates(), (std::vector<int32_t>{900001, 900003}));
  add.name = "Sum";
  ASSERT_TRUE(add.SetFormula("[A]+[Dist C]"));
  // Counted before Commit, because the pool may gain an item but no operation.
  const size_t ops = Pool().Ops().size();
  add.Commit();
  const auto* made = dynamic_cast<const HCalcItemDefCustomEx*>(Pool().FindItemDef(add.resultItemId));
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made->GetFormulaText(), "M1+M2");
  EXPECT_EQ(Pool().Ops().size(), ops) << "no operation for a measurement's own result";

  HMeasWizardCalcDataInterfaceForModifyItem modify({900001, 900003}, add.resultItemId);
  EXPECT_EQ(modify.displayFormula, "[A]+[Dist C]");
  EXPECT_EQ(modify.name, "Sum");
  EXPECT_EQ(modify.Operands(), (std::vector<int32_t>{900001, 900003}));
  EXPECT_FALSE(modify.NameExists("Sum"));
  // Names are checked against the whole pool, so B is taken although it is not one of this
  // measurement's operands.
  EXPECT_TRUE(modify.NameExists("B"));
}

TEST(WizardNames, Rules) {
  EXPECT_EQ(TrimBlanks(" \t a b \r\n"), "a b");
  EXPECT_EQ(TrimBlanks("\t \t"), "");
  // Receives the offending character. For a*b] that is the bracket, not the star before it, so the
  // first bad character is not necessarily the one reported.
  char c = 0;
  EXPECT_TRUE(FindInvalidNameChar("name*", c));
  EXPECT_EQ(c, '*');
  EXPECT_TRUE(FindInvalidNameChar("a*b]", c));
  EXPECT_EQ(c, ']');
  EXPECT_FALSE(FindInvalidNameChar("plain", c));
  EXPECT_EQ(StripNameMarker("Dist*"), "Dist");
  // A lone star is kept, so stripping does not leave a name empty.
  EXPECT_EQ(StripNameMarker("*"), "*");
}

TEST_F(WizardCalcTest, NamesInUseWithOrWithoutTheMarker) {
  EXPECT_TRUE(ItemNameExists("A", -1));
  // The star is ignored in the comparison, so A* clashes with A. The second argument is an item to
  // leave out, such as the one being renamed, and -1 leaves out none. Case counts.
  EXPECT_TRUE(ItemNameExists("A*", -1));
  EXPECT_FALSE(ItemNameExists("A", 900001));
  EXPECT_FALSE(ItemNameExists("a", -1));
  // Operations have names of their own; the pool holds none here, so the item A does not matter.
  EXPECT_FALSE(OpNameExists("A", -1));
}

}  // namespace

namespace {

// The sequence page's operations: each operation that measures an operand
// once, in the operands' order, all chosen; a name already listed is not
// listed again.
TEST_F(WizardCalcTest, SubOperationsAreTheOperandsMeasuringOperationsEachOnce) {
  auto addOp = [](int32_t id, const char* name, std::initializer_list<int32_t> items) {
    auto* op = new HMeasOpDefCustom(id, name, 1, -1);
    for (int32_t item : items) {
      HMeasResultEntry e;
      e.itemId = item;
      op->AddEntry(e, -1);
    }
    // On failure this leaves the lambda, not the test, which then goes on.
    ASSERT_TRUE(Pool().AddOpDef(op));
  };
  addOp(910001, "Both", {900001, 900002});
  addOp(910002, "Third", {900003});
  addOp(910003, "Third", {900003, 900001});
  HMeasWizardCalcDataInterface calc;
  ASSERT_TRUE(calc.SetFormula("[Dist C]+[A]*[B]"));
  calc.BuildSubOpStates();
  std::vector<std::pair<int32_t, bool>> got;
  for (const HSubOpState& s : calc.SubOpStates()) got.emplace_back(s.opId, s.selected);
  // Dist C comes first and brings 910002; 910003 measures it too but has the same name, Third, and
  // is dropped. A brings 910001, and B finds it already listed.
  EXPECT_EQ(got, (std::vector<std::pair<int32_t, bool>>{{910002, true}, {910001, true}}));
}

}  // namespace

namespace {

class WizardModifyOpTest : public WizardCalcTest {
 protected:
  // The base constructor has already emptied and filled the pool, so these operations are not
  // cleared again. Each measures a single item, which makes the expected sub-operations easy to
  // follow.
  WizardModifyOpTest() {
    AddOp(910001, "Meas A", 900001);
    AddOp(910002, "Meas B", 900002);
    AddOp(910003, "Meas C", 900003);
  }
  static void AddOp(int32_t id, const char* name, int32_t item) {
    auto* op = new HMeasOpDefCustom(id, name, 1, -1);
    HMeasResultEntry e;
    e.itemId = item;
    op->AddEntry(e, -1);
    Pool().AddOpDef(op);
  }
  // A user calculation made as the wizard makes one.
  static HMeasWizardCalcDataInterface Made(const char* name, const char* formula) {
    HMeasWizardCalcDataInterface calc;
    calc.name = name;
    EXPECT_TRUE(calc.SetFormula(formula)) << formula;
    calc.BuildSubOpStates();
    calc.Commit();
    return calc;
  }
  // Gives an empty list both for an id that is not in the pool and for an operation that is no
  // user calculation.
  static std::vector<int32_t> SubOps(int32_t op) {
    const auto* calc = dynamic_cast<const HCalcOpDefCustom*>(Pool().FindOpDef(op));
    return calc ? calc->SubOpIds() : std::vector<int32_t>{};
  }
};

// A stored calculation opens on its formula, name and operations, leaving
// itself and what reads it out of the operands; a changed formula lands in
// the edited definitions, whose copy goes, and the calculation reading the
// old form goes with it, out of its study too.
TEST_F(WizardModifyOpTest, AChangedCalculationLandsInTheEditedOneAndItsReadersGo) {
  const HMeasWizardCalcDataInterface sum = Made("Sum", "[A]+[B]");
  // Needs Sum in the pool already. It is typed without the star its stored name carries.
  const HMeasWizardCalcDataInterface twice = Made("Twice", "[Sum]*2");
  auto* study = new HMeasStudyDefExCustom(920001, 1, "Study", -1);
  study->AddSubOp(sum.resultOpId, -1, false);
  study->AddSubOp(twice.resultOpId, -1, false);
  ASSERT_TRUE(HMeasDefManagerEx::Instance().AddStudyDef(study));
  // Deletion follows this direction: Twice reads Sum, so it depends on Sum, while nothing reads
  // Twice.
  EXPECT_EQ(CollectDependentItems(sum.resultItemId, -1), (std::set<int32_t>{twice.resultItemId}));
  EXPECT_TRUE(HasDependentCalcs(sum.resultOpId));
  EXPECT_FALSE(HasDependentCalcs(twice.resultOpId));

  HMeasWizardCalcDataInterfaceForModifyOp modify(sum.resultOpId);
  EXPECT_EQ(modify.firstStep, 6);
  EXPECT_EQ(modify.lastStep, 2);
  EXPECT_TRUE(modify.CanEditName());
  EXPECT_EQ(modify.GetEditedItemId(), sum.resultItemId);
  EXPECT_EQ(modify.name, "Sum");
  EXPECT_EQ(modify.displayFormula, "[A]+[B]");
  EXPECT_EQ(modify.Candidates(), (std::vector<int32_t>{900001, 900002, 900003}));
  for (const char* refused : {"[Sum]+[A]", "[Twice]"}) EXPECT_FALSE(modify.ParseFormula(refused)) << refused;
  EXPECT_FALSE(modify.NameExists("Sum"));
  EXPECT_TRUE(modify.NameExists("Twice"));
  // B is an operand and not the edited calculation, so its name is taken like any other.
  EXPECT_TRUE(modify.NameExists("B"));
  // Its operations ticked, then the operands' others unticked.
  std::vector<std::pair<int32_t, bool>> states;
  for (const HSubOpState& s : modify.SubOpStates()) states.emplace_back(s.opId, s.selected);
  EXPECT_EQ(states, (std::vector<std::pair<int32_t, bool>>{{910001, true}, {910002, true}}));

  modify.name = "Spread";
  ASSERT_TRUE(modify.SetFormula("[Dist C]-[A]"));
  modify.BuildSubOpStates();
  // Commit writes a separate item and operation with new ids; the edited calculation changes only
  // when ApplyModifiedCalc copies them over.
  modify.Commit();
  ASSERT_NE(modify.resultOpId, sum.resultOpId);
  ASSERT_TRUE(ApplyModifiedCalc(sum.resultOpId, modify.resultOpId));
  EXPECT_EQ(Pool().FindOpDef(modify.resultOpId), nullptr);
  EXPECT_EQ(Pool().FindItemDef(modify.resultItemId), nullptr);
  const auto* item = dynamic_cast<const HCalcItemDefCustomEx*>(Pool().FindItemDef(sum.resultItemId));
  ASSERT_NE(item, nullptr);
  // The item keeps its id but takes the new formula, with numbering starting at Dist C, and the
  // new name, which its operation takes as well.
  EXPECT_STREQ(item->GetFormulaText(), "M1-M2");
  EXPECT_EQ(item->GetFormula()->Refs().size(), 2u);
  EXPECT_EQ(item->GetFormula()->Refs()[0].itemId, 900003);
  EXPECT_STREQ(item->GetName(), "Spread*");
  EXPECT_STREQ(Pool().FindOpDef(sum.resultOpId)->GetName(), "Spread*");
  // The order follows the new formula: the operation measuring Dist C, then the one measuring A.
  EXPECT_EQ(SubOps(sum.resultOpId), (std::vector<int32_t>{910003, 910001}));

  // Returns the ids of the items and operations removed. The calculation named in the call is not
  // among them.
  EXPECT_EQ(DeleteDependentCalcs(sum.resultOpId), (std::set<int32_t>{twice.resultItemId, twice.resultOpId}));
  EXPECT_EQ(Pool().FindOpDef(twice.resultOpId), nullptr);
  // This study belongs to no package and the place disappears from it; the study inside a package
  // in the next test keeps a place holder instead.
  EXPECT_EQ(study->SubOpIds(), (std::vector<int32_t>{sum.resultOpId}));
  HMeasDefManagerEx::Instance().RemoveStudyDef(920001);
}

// The preset dialog's Delete of a user calculation: it and the one built on
// it go with their items, and the package's study keeps both places.
TEST_F(WizardModifyOpTest, ADeletedCalculationTakesItsReadersAndLeavesItsPlacesInTheStudy) {
  const HMeasWizardCalcDataInterface sum = Made("Sum", "[A]+[B]");
  const HMeasWizardCalcDataInterface twice = Made("Twice", "[Sum]*2");
  HMeasDefManagerEx& defs = HMeasDefManagerEx::Instance();
  auto* study = new HMeasStudyDefExCustom(920002, 1, "Study", -1);
  for (int32_t op : {910001, sum.resultOpId, twice.resultOpId}) study->AddSubOp(op, -1, false);
  ASSERT_TRUE(defs.AddStudyDef(study));
  auto* package = new HMeasPackDefExCustom(920003, "Package");
  package->SetStudy(0, study);
  ASSERT_TRUE(defs.AddPackDef(package));
  // Unlike DeleteDependentCalcs, this also removes the calculation named in the call, so four ids
  // come back.
  EXPECT_EQ(DeleteUserOperation(sum.resultOpId),
            (std::set<int32_t>{sum.resultItemId, sum.resultOpId, twice.resultItemId, twice.resultOpId}));
  EXPECT_EQ(study->SubOpIds(), (std::vector<int32_t>{910001, kMeasPlaceholderOpId, kMeasPlaceholderOpId}));
  // The package refers to the study, so it is removed first.
  defs.RemovePackDef(920003);
  defs.RemoveStudyDef(920002);
}

// Complete without a change: nothing is copied, the copy still goes.
TEST_F(WizardModifyOpTest, AnUnchangedCopyChangesNothingAndGoes) {
  const HMeasWizardCalcDataInterface sum = Made("Sum", "[A]+[B]");
  HMeasWizardCalcDataInterfaceForModifyOp modify(sum.resultOpId);
  modify.Commit();
  // False here means that there was nothing to copy, not that the call failed.
  EXPECT_FALSE(ApplyModifiedCalc(sum.resultOpId, modify.resultOpId));
  EXPECT_EQ(Pool().FindOpDef(modify.resultOpId), nullptr);
  EXPECT_EQ(Pool().FindItemDef(modify.resultItemId), nullptr);
  EXPECT_EQ(SubOps(sum.resultOpId), (std::vector<int32_t>{910001, 910002}));
  // A definition that is no user calculation is never changed.
  EXPECT_FALSE(ApplyModifiedCalc(910001, sum.resultOpId));
  EXPECT_NE(Pool().FindOpDef(910001), nullptr);
  // A refused call leaves both operations alone, whereas the unchanged copy above was removed.
  EXPECT_NE(Pool().FindOpDef(sum.resultOpId), nullptr);
}

// A changed formula may not take an operand that reads the item being
// changed, even when a dialog offers it: the item would read itself. The
// dialogs' last step refuses such a formula too and leaves the item as it was.
TEST_F(WizardModifyOpTest, AFormulaReadingTheChangedItemIsRefused) {
  const HMeasWizardCalcDataInterface sum = Made("Sum", "[A]+[B]");
  const HMeasWizardCalcDataInterface twice = Made("Twice", "[Sum]*2");
  // Twice is handed over as an operand on purpose, so the refusal has to come from the check for
  // rings and not from a missing candidate.
  HMeasWizardCalcDataInterfaceForModifyItem modify({900001, 900002, twice.resultItemId}, sum.resultItemId);
  const struct {
    const char* formula;
    bool taken;
  } cases[] = {{"[Twice]+[A]", false}, {"[Twice]", false}, {"[A]*[B]", true}};
  for (const auto& c : cases) EXPECT_EQ(modify.SetFormula(c.formula), c.taken) << c.formula;

  auto* edited = dynamic_cast<HCalcItemDefCustomEx*>(Pool().FindItemDef(sum.resultItemId));
  ASSERT_NE(edited, nullptr);
  // Copied into a string, so that the comparison does not depend on text the edit may replace.
  const std::string before = edited->GetFormulaText();
  // This item is never added to the pool. Handing it straight to ApplyCalcItemEdits skips
  // SetFormula and so tests the check of that last step by itself.
  HCalcItemDefCustomEx cyclic(990001, "Sum2");
  auto reads = std::make_unique<HFormulaDefCustomEx>(13000, "M1");
  HFormulaRef ref;
  ref.itemId = twice.resultItemId;
  reads->AddVariable(ref);
  cyclic.SetFormula(std::move(reads));
  // A refusal comes before any change: formula and name are both still the old ones.
  EXPECT_FALSE(GetMeasPoolDefAccessor()->ApplyCalcItemEdits(*edited, cyclic));
  EXPECT_EQ(edited->GetFormulaText(), before);
  EXPECT_STRNE(edited->GetName(), cyclic.GetName());
  HCalcItemDefCustomEx plain(990002, "Sum3");
  // The formula has no references, so it cannot lead back to the item and is accepted.
  plain.SetFormula(std::make_unique<HFormulaDefCustomEx>(13000, "M1*3"));
  plain.SetProperty(MEAS_PROP_LOC, 1);
  // The edits set LOC but no package, so the first is copied and the second must survive.
  const int32_t package = edited->GetProperty(MEAS_PROP_PACKAGE);
  EXPECT_TRUE(GetMeasPoolDefAccessor()->ApplyCalcItemEdits(*edited, plain));
  EXPECT_STREQ(edited->GetFormulaText(), "M1*3");
  EXPECT_EQ(edited->GetProperty(MEAS_PROP_LOC), 1);
  EXPECT_EQ(edited->GetProperty(MEAS_PROP_PACKAGE), package) << "what the edits do not hold stays";
}

}  // namespace
