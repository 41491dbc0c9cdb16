// A stored exam's rows loaded again: the installed upkeep computes its
// calculated items again from the stored inputs, keeps what it cannot
// compute, and leaves the exam's own changed flag alone.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/MeasResultRecords.h"
#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/HMeasPatientKavrin.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/component/measure/runtime/HMeasPatientKavrinInterfaceImp.h"

namespace {

// Three stored rows show the three outcomes. The doubled item was stored as 9 and becomes 2 x 2 =
// 4, the item whose input has no row keeps its 3, and the measured one keeps its 2.
TEST(MeasHistoryUpkeep, AStoredExamsCalculationsAreComputedAgainAndItStaysUnchanged) {
  HMeasPoolDefEx& pool = *HMeasPoolDefEx::GetInstance();
  constexpr int32_t kMeasured = 990201, kTwice = 990202, kOfPatient = 990203, kCategory = 2, kUnit = 3001;
  auto* measured = new HMeasItemDefCustomEx(kMeasured, "", kUnit, -2);
  measured->SetName("Len");
  measured->SetProperty(MEAS_PROP_PACKAGE, kCategory);
  ASSERT_TRUE(pool.AddItemDef(measured));
  // Adds a calculation that doubles one input. The variable's name has to be the one used in the
  // formula text, M1. A failed assertion in here leaves only the lambda, not the test.
  auto calc = [&](int32_t id, int32_t input) {
    auto* item = new HCalcItemDefCustomEx(id, "Calc");
    item->SetProperty(MEAS_PROP_PACKAGE, kCategory);
    auto formula = std::make_unique<HFormulaDefCustomEx>(kUnit, "M1*2");
    HFormulaRef ref;
    ref.itemId = input;
    ref.unit = kUnit;
    ref.varName = "M1";
    ref.high = {-1, kUnit};  // no range
    formula->AddVariable(ref);
    item->SetFormula(std::move(formula));
    ASSERT_TRUE(pool.AddItemDef(item));
  };
  calc(kTwice, kMeasured);
  calc(kOfPatient, 1047);  // the body surface: no row the calculation could read
  SetMeasDependentsProvider([](int32_t, int32_t) { return std::vector<int32_t>{}; });

  MeasPatientInfo patient;
  HDBMeasManage exam(patient, nullptr, nullptr);
  ASSERT_TRUE(exam.WriteRow(OneValueResult(kCategory, kMeasured, 0, 2.0f, kUnit), false));
  ASSERT_TRUE(exam.WriteRow(OneValueResult(kCategory, kTwice, 0, 9.0f, kUnit), false));  // written by an older run
  ASSERT_TRUE(exam.WriteRow(OneValueResult(kCategory, kOfPatient, 0, 3.0f, kUnit), false));
  // Writing the rows belongs to the setup, so the flag is cleared here; the check at the end then
  // tells only what the upkeep did.
  exam.SetChanged(false);

  HMeasPatientKavrinInterfaceImp history;
  // The interface is a local object, installed just for the load and taken out again before it is
  // destroyed.
  SetMeasPatientKavrinInterface(&history);
  exam.AfterHistoryLoad();
  SetMeasPatientKavrinInterface(nullptr);

  HDBInterface values(&exam, -1);
  HMeasQualifier none;
  const struct {
    int32_t item;
    float value;
  } cases[] = {{kTwice, 4.0f}, {kOfPatient, 3.0f}, {kMeasured, 2.0f}};
  for (const auto& c : cases) {
    // Fresh for each item, so IsSet cannot be left over from the item before.
    HDBFloatData data;
    values.GetFloatData(&data, c.item, 0, &none);
    EXPECT_TRUE(data.IsSet()) << c.item;
    EXPECT_FLOAT_EQ(data.value, c.value) << c.item;
  }
  EXPECT_FALSE(exam.IsChanged()) << "the upkeep is no change of the exam";
  SetMeasDependentsProvider(nullptr);
  // The pool is a single shared instance, so the three definitions are taken out again for the
  // tests that follow.
  for (int32_t id : {kMeasured, kTwice, kOfPatient}) pool.RemoveItemDef(id);
}

}  // namespace
