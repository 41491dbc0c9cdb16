// What depends on a definition: the measured items under a formula, the
// refusal of a formula that would read its own item (also across a ring of
// formulas read from a file, which every walk must leave), and the
// measurements a calculation is offered for its operands.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/presets/wizard/HMeasPoolDefAccessor.h"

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

}  // namespace
