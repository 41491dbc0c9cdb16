/*
 * Gathers the inputs of a formula into a variable table and refuses the calculation as soon as one
 * is missing or out of range. Verify passes each input to FillInput, which takes it from the
 * patient record or from rows of the primary strategy, then the secondary one, and finally tests
 * the ages that CheckAgeTable demands. The range checks run the same FillInput path without a
 * table, so both agree on what is in range. Ages and authors come through HDBInterface objects
 * built on clones of the strategies. SetFormulaCode stands apart: Verify does not call it.
 */
#include "zivudid/component/measure/HCalcConditionVerifier.h"

#include <cmath>

#include "src/kernel/HFormulaCalculator.h"
#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HMeasDefaultQualifiers.h"
#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/component/measure/model/HMeasUnitDisplay.h"
#include "zivudid/component/measure/model/HObMeasStudyDef.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/HUnits.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"

namespace {

constexpr int32_t kVerifierAgeUnit = 21000;
constexpr int32_t kVerifierBsaUnit = 2000;
constexpr int32_t kVerifierPlainUnit = 13000;
// Longer value lists are cut to this many entries before they reach the variable table.
constexpr size_t kVerifierMaxArray = 256;

// Both conditions of a row must hold for the item to be computed.
struct AgeTableRow {
  int32_t category, item;
  HCalcAgeCondition conditions[2];
};
// For example, 38002 needs the ages of 30004 and 30005 both within 91 to 280 days, ends included.
const AgeTableRow kAgeTable[] = {
    {7, 38002, {{30004, 1, 91, 4, 280, 4}, {30005, 1, 91, 4, 280, 4}}},
    {7, 38003, {{30003, 1, 154, 4, 280, 4}, {30005, 1, 154, 4, 280, 4}}},
    {7, 38004, {{30003, 1, 161, 4, 280, 4}, {30002, 1, 161, 4, 280, 4}}},
    {7, 38005, {{30003, 1, 105, 4, 280, 4}, {30004, 1, 105, 4, 280, 4}}},
};

// Matches the item in old numbering or as given, so a caller may pass either; null means that no
// age window applies.
const AgeTableRow* FindAgeRow(int32_t category, int32_t item) {
  const int32_t old = ConvertToOldMeasId(item);
  for (const AgeTableRow& r : kAgeTable)
    if (r.category == category && (r.item == old || r.item == item)) return &r;
  return nullptr;
}

int32_t VerifierCurrentId(int32_t oldId) {
  const int32_t id = ConvertToNewMeasId(oldId);
  return id > 0 ? id : oldId;
}

// An id in this range is looked up in the patient record and not in the rows; one that
// FillPatientInput has no case for counts as missing.
bool IsVerifierPatientInput(int32_t item) { return item >= 1024 && item <= 1053; }

std::string VerifierQualifier(int32_t item, HMeasQualifier* q) {
  return CompleteQualifierText(item, q ? q->GetText().c_str() : "");
}

// A variable list of a formula, in order.
std::vector<HFormulaRef> VerifierInputs(const HFormulaDefEx& formula) { return formula.Refs(); }

// A high of -1, or a low of 5 with a high of 3, means no limit; 0 to 0 is a real range that admits
// zero.
bool HasNoInputRange(const HFormulaRef& input) { return input.high.value < 0 || input.low.value > input.high.value; }

}  // namespace

HCalcConditionVerifier::HCalcConditionVerifier(HDataStrategy* primary, HDataStrategy* secondary,
                                               const MeasPatientInfo* patient)
    : m_primary(primary), m_secondary(secondary), m_patient(patient) {
  // HDBInterface owns the strategy it is given, hence the clone: the caller's object is not handed
  // over, and each wrapper keeps its own row cache.
  if (m_primary) m_primaryDb = std::make_unique<HDBInterface>(m_primary->Clone());
  if (m_secondary) m_secondaryDb = std::make_unique<HDBInterface>(m_secondary->Clone());
}

// Defined here because the header only forward-declares HDBInterface, and unique_ptr needs the
// full type to delete it.
HCalcConditionVerifier::~HCalcConditionVerifier() = default;

// rows carries the query key in and the result out. The key is saved first since a failed read may
// have changed it, and a final failure empties rows so that the key is not taken for a result.
bool HCalcConditionVerifier::ReadFromEither(std::vector<HMeasRowData>& rows) {
  const std::vector<HMeasRowData> key = rows;
  if (m_primary && m_primary->ReadRows(rows)) return true;
  rows = key;
  if (m_secondary && m_secondary->ReadRows(rows)) return true;
  rows.clear();
  return false;
}

// Same key handling as ReadFromEither, for the indexed values.
bool HCalcConditionVerifier::ReadOfScanModeFromEither(std::vector<HMeasRowData>& rows) {
  const std::vector<HMeasRowData> key = rows;
  if (m_primary && m_primary->ReadIndexedValues(rows)) return true;
  rows = key;
  if (m_secondary && m_secondary->ReadIndexedValues(rows)) return true;
  rows.clear();
  return false;
}

int32_t HCalcConditionVerifier::GetSelectModeOfPrimary(int32_t item, const std::string& qualifier) {
  return m_primary ? m_primary->GetSelectMode(item, qualifier) : MEAS_RESULT_LAST;
}

bool HCalcConditionVerifier::SetVariableFromRows(HVarTable& table, const char* name,
                                                 const std::vector<HMeasRowData>& rows, int32_t unit,
                                                 std::vector<int32_t>& scanModes) {
  bool set = false;
  for (const HMeasRowData& r : rows) {
    // Recorded before any filter, so rows of other slots and skipped lists contribute their scan
    // mode too.
    scanModes.push_back(r.scanMode);
    if (r.dataItemId != 0) continue;
    if (r.dataType == MEAS_TYPE_FLOAT_ARRAY) {
      if (r.valid == 1) continue;
      std::vector<float> values;
      ParseValueList(r.value, values);
      if (values.size() > kVerifierMaxArray) values.resize(kVerifierMaxArray);
      for (float& v : values)
        if (r.unit != unit) v = ConvertUnit(r.unit, v, unit);
      table.SetArray(name, static_cast<int32_t>(values.size()), values.data());
      set = true;
    } else {
      // A value no unit can hold (an empty caliper, a unit mix-up) is no
      // input: computing with a stand-in number would give a plausible but
      // wrong result.
      set = IsValueInUnitRange(r.number, r.unit);
      if (set) table.SetValue(name, ConvertUnit(r.unit, r.number, unit));
    }
  }
  return set;
}

// item can differ from input.itemId, because FillInput maps a right atrial pressure to 1051. A
// null table asks only whether the value exists.
bool HCalcConditionVerifier::FillPatientInput(HVarTable* table, const HFormulaRef& input, int32_t item) {
  if (!m_patient) return false;
  const MeasPatientInfo& p = *m_patient;
  float value = 0;
  int32_t unit = kVerifierPlainUnit;
  switch (item) {
    case 1027: {
      if (p.ageValue < 0) return false;
      // Whole days: a converted age of 0.9 becomes 0 and is refused below.
      const int64_t days = static_cast<int64_t>(ConvertUnit(p.ageUnit, static_cast<float>(p.ageValue), kVerifierAgeUnit));
      if (days <= 0) return false;
      value = static_cast<float>(days);
      break;
    }
    case 1047:
      value = p.weight < 0 ? 0.0f : CalcBodySurfaceArea(p.weight, p.weightUnit, p.species);
      // Written as a negation so that a NaN is refused along with zero.
      if (!(value > 0)) return false;
      unit = kVerifierBsaUnit;
      break;
    case 1049:
    case 1050:
    case 1051: {
      const float v = item == 1049 ? p.serumPsa : item == 1050 ? p.ppsaCoef : static_cast<float>(p.raPress);
      // -1 marks a value not entered; the tolerance allows for float rounding, and 0 remains a
      // valid input.
      if (std::fabs(v + 1.0f) < 1e-6f) return false;
      value = v;
      unit = item == 1049 ? p.serumPsaUnit : item == 1050 ? p.ppsaCoefUnit : p.raPressUnit;
      break;
    }
    case 1053: {
      // No usable obstetric date is no input (not the no-date word).
      const int32_t ga = GetGAByReference(p.eddInputType, p.eddInputDate, p.inputGA, PackedExamDate(p));
      if (p.eddInputType == 5 || ga == kPackedNoDate) return false;
      if (table) table->SetValue(input.varName.c_str(), static_cast<float>(ga));
      return true;
    }
    default: return false;
  }
  if (table) table->SetValue(input.varName.c_str(), ConvertUnit(unit, value, input.unit));
  return true;
}

bool HCalcConditionVerifier::ReadInputRows(const HFormulaRef& input, int32_t category, int32_t mode,
                                           HMeasQualifier* qualifier, std::vector<HMeasRowData>& rows) {
  const std::string text = VerifierQualifier(input.itemId, qualifier);
  rows.assign(1, HMeasRowData());
  rows[0].dataId = input.itemId;
  rows[0].category = category;
  rows[0].qualifier = text;
  rows[0].dataItemId = 0;
  // The selection is looked up with the same completed qualifier that keys the row, so both
  // address the same value.
  rows[0].resultNo = mode == MEAS_RESULT_NONE ? GetSelectModeOfPrimary(input.itemId, text) : mode;
  return ReadFromEither(rows);
}

bool HCalcConditionVerifier::FillInput(HVarTable* table, const HFormulaRef& input, int32_t category, int32_t mode,
                                       HMeasQualifier* qualifier, std::vector<int32_t>* scanModes) {
  int32_t item = input.itemId;
  // The right atrial pressure is the patient's, whatever item names it.
  if (item == 113310) {
    const HBaseMeasItemDefEx* def = HMeasPoolDefEx::GetInstance()->FindItemDef(item);
    if (def && def->GetName() && std::string(def->GetName()) == Translate("RAP")) item = 1051;
  }
  // Patient values leave here and skip the range test below.
  if (IsVerifierPatientInput(item)) return FillPatientInput(table, input, item);
  std::vector<HMeasRowData> rows;
  if (!ReadInputRows(input, category, mode, qualifier, rows)) return false;
  const HMeasRowData* main = nullptr;
  for (const HMeasRowData& r : rows)
    if (r.dataItemId == 0) {
      main = &r;
      break;
    }
  if (!main) return false;
  if (!HasNoInputRange(input)) {
    // The tolerance in double: in float it vanishes beside a value of 50.
    const double v = ConvertUnit(main->unit, main->number, input.unit);
    const double lo = ConvertUnit(input.low.unit, input.low.value, input.unit);
    const double hi = ConvertUnit(input.high.unit, input.high.value, input.unit);
    // With limits of 50 and 50 a value of 50 passes, as 50 > 49.999999 holds on both sides;
    // without the tolerance the strict comparisons would refuse the limits themselves.
    if (!(v > lo - 1e-6 && hi > v - 1e-6)) return false;
  }
  // A check without a table ends here with nothing set.
  if (!table) return true;
  std::vector<int32_t> ignored;
  return SetVariableFromRows(*table, input.varName.c_str(), rows, input.unit, scanModes ? *scanModes : ignored);
}

bool HCalcConditionVerifier::CheckTableCondition(const HCalcAgeCondition& condition, int32_t mode,
                                                 HMeasQualifier* qualifier) {
  if (condition.kind != 1) return true;
  const int32_t item = VerifierCurrentId(condition.item);
  HMeasQualifier q;
  q.SetText(VerifierQualifier(item, qualifier));
  const int32_t code = mode == MEAS_RESULT_NONE ? GetSelectModeOfPrimary(item, q.GetText()) : mode;
  HDBIntData ga;
  if (m_primaryDb) m_primaryDb->GetGAData(&ga, item, code, &q);
  // Only state 0 sends the question to the secondary. An age that could not be worked out comes
  // back as state 1 with -1, and then fails the minimum, as 91 <= -1 is false.
  if (ga.state == 0 && m_secondaryDb) m_secondaryDb->GetGAData(&ga, item, code, &q);
  return ga.state != 0 && static_cast<int32_t>(condition.min) <= ga.value &&
         ga.value <= static_cast<int32_t>(condition.max);
}

bool HCalcConditionVerifier::CheckAgeTable(int32_t category, int32_t item, int32_t mode,
                                           HMeasQualifier* qualifier, bool* inTable) {
  const AgeTableRow* row = FindAgeRow(category, item);
  *inTable = row != nullptr;
  if (!row) return true;
  for (const HCalcAgeCondition& c : row->conditions)
    if (!CheckTableCondition(c, mode, qualifier)) return false;
  return true;
}

// Stops at the first input that fails, so on false the table and scanModes may already hold what
// earlier inputs gave. A formula without inputs is refused.
bool HCalcConditionVerifier::Verify(HVarTable& table, int32_t category, int32_t item, const HFormulaDefEx& formula,
                                    int32_t mode, HMeasQualifier* qualifier, std::vector<int32_t>& scanModes) {
  const std::vector<HFormulaRef> inputs = VerifierInputs(formula);
  if (inputs.empty()) return false;
  for (const HFormulaRef& input : inputs)
    if (!FillInput(&table, input, category, mode, qualifier, &scanModes)) return false;
  bool inTable = false;
  return CheckAgeTable(category, item, mode, qualifier, &inTable);
}

bool HCalcConditionVerifier::CheckInputRange(const HFormulaRef& input, int32_t category, int32_t mode,
                                             HMeasQualifier* qualifier) {
  // These pass without being read, so a missing patient value is left for Verify to refuse.
  if (IsVerifierPatientInput(input.itemId) || HasNoInputRange(input)) return true;
  return FillInput(nullptr, input, category, mode, qualifier, nullptr);
}

bool HCalcConditionVerifier::CheckInputRanges(int32_t category, const HFormulaDefEx& formula, int32_t mode,
                                              HMeasQualifier* qualifier) {
  const std::vector<HFormulaRef> inputs = VerifierInputs(formula);
  if (inputs.empty()) return false;
  for (const HFormulaRef& input : inputs)
    if (!CheckInputRange(input, category, mode, qualifier)) return false;
  return true;
}

bool HCalcConditionVerifier::CheckInputRangesAndTable(int32_t category, int32_t item, const HFormulaDefEx& formula,
                                                      int32_t mode, HMeasQualifier* qualifier) {
  if (!CheckInputRanges(category, formula, mode, qualifier)) return false;
  bool inTable = false;
  return CheckAgeTable(category, item, mode, qualifier, &inTable);
}

bool HCalcConditionVerifier::SetFormulaCode(HVarTable& table, int32_t item, HMeasQualifier* qualifier) {
  const int32_t old = ConvertToOldMeasId(item);
  const int32_t key = old > 0 ? old : item;
  if (key < 38033 || key > 38036) return true;
  if (!m_primaryDb) return false;
  // 38033 and 38034 take their author from 38000, 38035 and 38036 from 38032.
  const int32_t authorItem = VerifierCurrentId(key <= 38034 ? 38000 : 38032);
  HMeasQualifier q;
  q.SetText(VerifierQualifier(authorItem, qualifier));
  HDBIntData author;
  m_primaryDb->GetFWAuthorData(&author, authorItem, &q);
  // Refused before either variable is set; the accepted authors are 61 to 64.
  if (author.state == 0 || author.value < 61 || author.value > 64) return false;
  if (key == 38034 || key == 38036) {
    HDBIntData age;
    m_primaryDb->GetUSAgeData(&age, &q);
    // -1 stands for no ultrasound age, so the variable exists either way.
    table.SetValue("US_GA", age.state != 0 ? static_cast<float>(age.value) : -1.0f);
  }
  table.SetValue("FORMULA", static_cast<float>(author.value));
  return true;
}
