// Whether a calculation may run: its inputs filled from the exam's rows or
// the patient, ranges checked, an obstetric ratio's ages inside their window,
// and the fetal-weight formula code; sentinel and implausible inputs count
// as missing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/kernel/HFormulaCalculator.h"
#include "support/DogExamInfo.h"
#include "support/MeasResultRecords.h"
#include "zivudid/component/measure/HCalcConditionVerifier.h"
#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"

namespace {

// The same length reads ten times larger in kMm than in kVCm, so expected values such as 50 for a
// stored 5 show that the conversion took place.
constexpr int32_t kVCm = 3001, kMm = 3002;
constexpr int32_t kSize = 700;  // no definition: read as stored

HMeasResultRecord Value(int32_t item, float value, int32_t unit, const std::string& q = "", int32_t resultNo = 0) {
  return OneValueResult(2, item, resultNo, value, unit, q);
}

// Both limits carry the variable's own unit. A range counts only if high is not negative and low
// does not exceed high, so the tests pass 0 and -1 to switch the check off.
HFormulaRef Input(int32_t item, int32_t unit, float low, float high, const char* name = "X") {
  HFormulaRef r;
  r.itemId = item;
  r.unit = unit;
  r.low = {low, unit};
  r.high = {high, unit};
  r.varName = name;
  return r;
}

// An undefined variable gives -12345, which no test expects, so a comparison against it fails
// instead of passing on a stray zero.
float ValueOf(HVarTable& table, const char* name) {
  HValueRecord v;
  return table.GetValue(name, v) ? v.value : -12345.0f;
}

class CalcConditionVerifierTest : public ::testing::Test {
 protected:
  // The definition pool is a single shared instance, so the definitions are loaded only when a
  // known item is not there yet.
  void SetUp() override {
    if (!HMeasPoolDefEx::GetInstance()->FindItemDef(108947)) LoadBuiltinDefinitions();
  }
  // Builds a formula with one variable and a fresh verifier over the fixture's db, so rows written
  // earlier in the test are its input. The table belongs to the caller and keeps its variables
  // between calls; the collected scan modes are dropped.
  bool VerifyOne(const HFormulaRef& input, HVarTable& table, MeasPatientInfo* patient = nullptr) {
    HFormulaDefCustomEx formula(kMm, "X");
    formula.AddVariable(input);
    HDataBaseDataStrategy strategy(&db);
    HCalcConditionVerifier verifier(&strategy, nullptr, patient);
    std::vector<int32_t> modes;
    return verifier.Verify(table, 2, 990100, formula, 0, nullptr, modes);
  }
  HDBMeasManage db{DogExam(), nullptr, nullptr};
};

TEST_F(CalcConditionVerifierTest, MeasuredInputsAreComparedInTheVariablesUnitAndMissingOnesStopTheCalculation) {
  ASSERT_TRUE(db.WriteRow(Value(kSize, 5.0f, kVCm), false));
  struct Case {
    const char* name;
    HFormulaRef input;
    bool verifies;
  };
  // The stored 5 cm becomes 50 mm before any comparison. 50 passes 50..100 because the lower limit
  // is inclusive, and fails 10..40. With 10..-1 and 90..80 it would lie outside the limits, yet it
  // passes because neither pair counts as a range.
  const Case cases[] = {
      {"5 cm is 50 mm, the lower limit", Input(kSize, kMm, 50, 100), true},
      {"above the range", Input(kSize, kMm, 10, 40), false},
      {"no range: the maximum is negative", Input(kSize, kMm, 10, -1), true},
      {"no range: the minimum above the maximum", Input(kSize, kMm, 90, 80), true},
      {"no row", Input(kSize + 1, kMm, 0, 100), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HVarTable table;
    EXPECT_EQ(VerifyOne(c.input, table), c.verifies);
    if (c.verifies) {
      EXPECT_FLOAT_EQ(ValueOf(table, "X"), 50.0f);
    }
  }
  // The formula text is a constant and no variable is added. Both entry points must refuse it,
  // rather than take "nothing is missing" as success.
  HFormulaDefCustomEx empty(kMm, "1");
  HDataBaseDataStrategy strategy(&db);
  HCalcConditionVerifier verifier(&strategy, nullptr, nullptr);
  HVarTable table;
  std::vector<int32_t> modes;
  EXPECT_FALSE(verifier.Verify(table, 2, 990100, empty, 0, nullptr, modes)) << "a formula without inputs";
  EXPECT_FALSE(verifier.CheckInputRanges(2, empty, 0, nullptr));
}

TEST_F(CalcConditionVerifierTest, ImplausibleValuesAndSentinelsAreMissingNotNumbers) {
  ASSERT_TRUE(db.WriteRow(Value(kSize, 1.0e9f, kVCm), false));
  HVarTable table;
  // The range is switched off here, so the refusal has to come from the size of the value itself.
  EXPECT_FALSE(VerifyOne(Input(kSize, kVCm, 0, -1), table)) << "a length no caliper measures";
  // Two outcomes are allowed: X is not defined at all, or it holds something of at least 1e15.
  // What must not happen is that the stored 1e9 stays behind as a usable number.
  EXPECT_FALSE(table.IsDefined("X") && ValueOf(table, "X") < 1e15f);

  MeasPatientInfo patient = DogExam();
  patient.eddInputType = 5;  // no obstetric reference date
  HVarTable ga;
  EXPECT_FALSE(VerifyOne(Input(1053, 4, 0, -1), ga, &patient)) << "the no-date word is no age";
  patient.eddInputType = 4;
  patient.eddInputDate = PackDate(2026, 4, 10);
  // The length of a gestation is global state, so it is saved here and put back at the end of this
  // block. The checks in between are EXPECT, not ASSERT, so that a failure still reaches the
  // restoring call.
  const int32_t days = GetGestationDays();
  SetGestationDays(64);
  EXPECT_TRUE(VerifyOne(Input(1053, 4, 0, -1), ga, &patient));
  EXPECT_FLOAT_EQ(ValueOf(ga, "X"), 43.0f) << "64 days less the 21 to the due date";
  SetGestationDays(days);

  // The right atrial pressure: -1 is the record's "none".
  HVarTable rap;
  // With the range off, -1 is not refused for lying below the lower limit of 0; it has to be
  // recognised as the sentinel.
  patient.raPress = -1;
  EXPECT_FALSE(VerifyOne(Input(1051, 0, 0, -1), rap, &patient));
  patient.raPress = 5;
  patient.raPressUnit = 0;
  EXPECT_TRUE(VerifyOne(Input(1051, 0, 0, -1), rap, &patient));
  EXPECT_FLOAT_EQ(ValueOf(rap, "X"), 5.0f);
}

TEST_F(CalcConditionVerifierTest, TheLastMainRowDecidesAndEveryRowsScanModeIsCollected) {
  // Rows 0 and 2 have dataItemId 0 and are the main rows; row 1 has 5 and is not. The values are
  // 1, 2 and 3 cm, so taking the first main row would give 10 mm instead of 30. Row 1 still adds
  // its scan mode.
  std::vector<HMeasRowData> rows(3);
  for (size_t i = 0; i < rows.size(); ++i) {
    rows[i].dataItemId = i == 1 ? 5 : 0;
    rows[i].unit = kVCm;
    rows[i].number = 1.0f + static_cast<float>(i);
    rows[i].dataType = MEAS_TYPE_FLOAT;
    rows[i].scanMode = static_cast<int32_t>(i);
  }
  HVarTable table;
  std::vector<int32_t> modes;
  EXPECT_TRUE(HCalcConditionVerifier::SetVariableFromRows(table, "X", rows, kMm, modes));
  EXPECT_FLOAT_EQ(ValueOf(table, "X"), 30.0f) << "the third row, in millimetres";
  EXPECT_EQ(modes, (std::vector<int32_t>{0, 1, 2}));
  rows[2].dataType = MEAS_TYPE_FLOAT_ARRAY;
  // An array is stored as text, the count before the colon and then the elements, each followed by
  // a comma. Each element is converted on its own: 1 and 2 cm become 10 and 20 mm.
  rows[2].value = "2:1,2,";
  EXPECT_TRUE(HCalcConditionVerifier::SetVariableFromRows(table, "L", {rows[2]}, kMm, modes));
  HValueRecord list;
  ASSERT_TRUE(table.GetValue("L", list));
  EXPECT_EQ(list.array, (std::vector<float>{10.0f, 20.0f}));
}

TEST_F(CalcConditionVerifierTest, AnAgeWindowNeedsTheAgeOfItsItemInsideItInclusive) {
  db.RefreshExam(false);
  HDBInterface dbi(&db, -1);
  HMeasQualifier fetus;
  fetus.SetFetus(1);
  ASSERT_TRUE(StoreValidFloat(dbi, 108947, 2.0f, kVCm, 0, &fetus));  // 50 days
  HDataBaseDataStrategy strategy(&db);
  HCalcConditionVerifier verifier(&strategy, nullptr, nullptr);
  struct Case {
    float min, max;
    bool passes;
  };
  // The stored measurement gives an age of 50 days. Two windows touch it with one end, 50..64 and
  // 40..50, and two miss it by a single day, 51..64 and 10..49.
  for (const Case& c : {Case{50, 64, true}, Case{40, 50, true}, Case{51, 64, false}, Case{10, 49, false}}) {
    const HCalcAgeCondition condition{108947, 1, c.min, 4, c.max, 4};
    EXPECT_EQ(verifier.CheckTableCondition(condition, 0, &fetus), c.passes) << c.min << ".." << c.max;
  }
  // The window 90..91 would refuse an age of 50 days, so passing shows that the window is not
  // applied to kind 2.
  EXPECT_TRUE(verifier.CheckTableCondition({108947, 2, 90, 4, 91, 4}, 0, &fetus)) << "other kinds pass";
}

TEST_F(CalcConditionVerifierTest, TheFetalWeightFormulaCodeIsTheChosenHadlockAuthor) {
  HDataBaseDataStrategy strategy(&db);
  HCalcConditionVerifier verifier(&strategy, nullptr, nullptr);
  HMeasQualifier fetus;
  fetus.SetFetus(1);
  HVarTable untouched;
  EXPECT_TRUE(verifier.SetFormulaCode(untouched, 108947, &fetus)) << "not a fetal-weight item";
  EXPECT_FALSE(untouched.IsDefined("FORMULA"));
  constexpr int32_t kWeight = 112437, kAuthorItem = 100034;
  for (const auto& [author, accepted] : {std::pair{62, true}, std::pair{65, false}}) {
    // The setting is stored under the fetus's qualifier text, the same qualifier SetFormulaCode is
    // then asked with. The author goes in as an integer, replacing the float type of the helper's
    // record.
    HMeasResultRecord setting = Value(kAuthorItem, static_cast<float>(author), 13000, fetus.GetText(),
                                      MEAS_RESULT_SETTING);
    setting.items[0].dataItemId = 7;
    setting.items[0].dataType = MEAS_TYPE_INT;
    setting.items[0].integer = author;
    // Both passes write to the same item, so the second must find 65 and not the 62 written before
    // it.
    ASSERT_TRUE(db.WriteRow(setting, false));
    HVarTable table;
    EXPECT_EQ(verifier.SetFormulaCode(table, kWeight, &fetus), accepted) << author;
    if (!accepted) {
      EXPECT_FALSE(table.IsDefined("FORMULA"));
      continue;
    }
    EXPECT_FLOAT_EQ(ValueOf(table, "FORMULA"), 62.0f);
    // US_GA is defined even without an age: it holds -1, whereas a variable left out would read
    // -12345 here.
    EXPECT_FLOAT_EQ(ValueOf(table, "US_GA"), -1.0f) << "no ultrasound age";
  }
}

}  // namespace
