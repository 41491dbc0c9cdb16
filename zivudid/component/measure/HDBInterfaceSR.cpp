// The exam's measured values as structured-report records.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <tuple>

#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HDcmSRMeasInfo.h"
#include "zivudid/component/measure/HObDating.h"
#include "zivudid/component/measure/HMeasParamMng.h"
#include "src/kernel/HFormulaCalculator.h"
#include "zivudid/component/measure/model/HCompositeGaItems.h"
#include "zivudid/component/measure/model/HGACalculator.h"
#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/component/measure/model/HMeasDefCursors.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/component/measure/model/HObAuthors.h"
#include "zivudid/component/measure/model/HObMeasStudyDef.h"
#include "zivudid/framework/commontool/HStringList.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace sr_records {

constexpr int32_t kObstetrics = 7;
constexpr int32_t kHipTypeItem = 100039;
constexpr int32_t kHeartRateKind = 10;
constexpr int32_t kDaysUnit = 21000;
// Ids below zero belong to no catalogue item. They serve as both item id and method id of the age
// records that AddUltrasoundAgeSRMeasInfo appends.
constexpr int32_t kAuaItem = -2;
constexpr int32_t kCuaItem = -3;

// The human obstetrics package and the species' ones.
bool IsObstetricCategory(int32_t category) { return category == kObstetrics || SpeciesOfCategory(category) >= 0; }

const HBaseMeasItemDefEx* DefOf(int32_t item) { return HMeasPoolDefEx::GetInstance()->FindItemDef(item); }
// The type is a bit mask, so it is tested with a bitwise and. Both this test and the next accept a
// null definition, which lets callers pass on what DefOf found without a check of their own.
bool IsMeasured(const HBaseMeasItemDefEx* def) { return def && (def->GetType() & MEAS_KIND_MEASURE); }
bool IsCalculated(const HBaseMeasItemDefEx* def) { return def && (def->GetType() & MEAS_KIND_CALC); }

// "%f" without the trailing zeros, and without the point when nothing
// follows it; the same in every locale.
std::string TrimFloatText(const char* text) {
  std::string t = text;
  // Without a point the zeros are part of the number: 100 must not become 1.
  if (t.find('.') == std::string::npos) return t;
  while (!t.empty() && t.back() == '0') t.pop_back();
  // 12.000000 has become "12." here and loses its point as well, while 12.500000 stopped at 12.5
  // and keeps it.
  if (!t.empty() && t.back() == '.') t.pop_back();
  return t;
}
std::string FloatText(float value) {
  // The largest float has 39 digits before the point, so with a sign, the point and six decimals
  // it fits easily. One byte is held back because to_chars writes no terminating zero.
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text - 1, static_cast<double>(value), std::chars_format::fixed, 6);
  *end.ptr = 0;
  return TrimFloatText(text);
}

const char* ScanModeText(int32_t mode) {
  static const char* const texts[] = {"2D mode",     "M mode",         "Zivudid Color Flow",
                                      "3D mode",     "Zivudid Pulsed", "Zivudid Continuous Wave"};
  // A mode outside 0 to 5, such as the -1 that GetSRMeasInfo starts with, gives an empty text.
  return mode >= 0 && mode < 6 ? texts[mode] : "";
}

const char* HipTypeText(float value) {
  // The type is kept as a float and its fraction is cut off, so 2.9 reads as 2. Codes without a
  // case, 7 and 8 among them, give an empty text.
  switch (static_cast<int32_t>(value)) {
    case 1: return "I";
    case 2: return "IIa";
    case 3: return "IIb";
    case 4: return "IIc";
    case 5: return "IId";
    case 6: return "III";
    case 9: return "?????";
    default: return "";
  }
}

// The data type decides which field of the row holds the value: numbers are formatted here, arrays
// and texts pass through as stored. An unknown type gives an empty text, which GetSRMeasInfo takes
// for an unused slot when it counts values.
std::string RowValueText(const HMeasRowData& row) {
  switch (row.dataType) {
    case MEAS_TYPE_FLOAT:
      return row.dataId == kHipTypeItem ? HipTypeText(row.number) : FloatText(row.number);
    case MEAS_TYPE_INT:
    case MEAS_TYPE_DATE:
    case MEAS_TYPE_HR:
      return std::to_string(row.integer);
    case MEAS_TYPE_INT_ARRAY:
    case MEAS_TYPE_FLOAT_ARRAY:
    case MEAS_TYPE_TEXT:
      return row.value;
    default:
      return {};
  }
}

// Turns a record's slots back into a qualifier for the reads of the second pass in GetSRMeasInfo.
// A slot at -1 was not named by the row and must stay unset, or the reads would ask for another
// qualifier.
HMeasQualifier QualifierOf(const HDcmSRMeasInfo& r) {
  HMeasQualifier q;
  if (r.m_nFetus != -1) q.SetFetus(r.m_nFetus);
  if (r.m_nDist != -1) q.SetDist(r.m_nDist);
  if (r.m_nLoc != -1) q.SetLoc(r.m_nLoc);
  if (r.m_nAngle != -1) q.SetAngle(r.m_nAngle);
  if (r.m_nWall != -1) q.SetWall(r.m_nWall);
  return q;
}

// An ultrasound age of a fetus, in days; its second author names the kind.
HDcmSRMeasInfo UltrasoundAgeRecord(int32_t item, const char* name, int32_t fetus, int32_t days, bool valid) {
  HDcmSRMeasInfo r;
  r.m_nItemId = item;
  r.m_strName = name;
  r.m_nFetus = fetus;
  r.m_strValues[0] = std::to_string(days);
  // The same scale as the state of GetValueText: 2 is a valid value, 1 a value that is there but
  // not valid.
  r.m_bValueValid[0] = valid ? 2 : 1;
  r.m_nUnits[0] = kDaysUnit;
  r.m_nValueCount = 1;
  r.m_nMethodId = item;
  r.m_nEquationKind = 1;
  return r;
}

HMeasQualifier FetusQualifier(int32_t fetus) {
  HMeasQualifier q;
  q.SetFetus(fetus);
  return q;
}

bool IsQualifierOfFetusRange(int32_t fetusCount, const std::string& text) {
  // A value tied to no fetus is reported whatever the count. With a count of 0 the loop below does
  // not run, so texts that name a fetus are turned down.
  if (text.find("Fetus=") == std::string::npos) return true;
  for (int32_t n = 1; n <= fetusCount; ++n)
    if (text.find(FetusQualifier(n).GetText()) != std::string::npos) return true;
  return false;
}

// One record per item and qualifier: texts that set the same slots (in
// whatever order they name them) are one qualifier.
HDcmSRMeasInfo& FindOrAddSRMeasInfo(std::vector<HDcmSRMeasInfo>& list, int32_t item, const std::string& text) {
  // The probe is first the search key and then, when nothing matches, the record that is added.
  HDcmSRMeasInfo probe;
  HMeasQualifier q;
  q.SetText(text);
  if (q.HasFetus()) probe.m_nFetus = q.GetFetus();
  if (q.HasDist()) probe.m_nDist = q.GetDist();
  if (q.HasLoc()) probe.m_nLoc = q.GetLoc();
  if (q.HasAngle()) probe.m_nAngle = q.GetAngle();
  if (q.HasWall()) probe.m_nWall = q.GetWall();
  // Ties the five slots into one tuple of references, so that two records compare slot by slot in
  // a single step.
  const auto slots = [](const HDcmSRMeasInfo& r) { return std::tie(r.m_nFetus, r.m_nDist, r.m_nLoc, r.m_nAngle, r.m_nWall); };
  for (HDcmSRMeasInfo& r : list)
    if (r.m_nItemId == item && slots(r) == slots(probe)) return r;
  probe.m_nItemId = item;
  if (const HBaseMeasItemDefEx* def = DefOf(item)) probe.m_strName = def->GetIdText() ? def->GetIdText() : "";
  list.push_back(std::move(probe));
  // The reference points into the vector and holds only until the next addition, which may move
  // the records. GetSRMeasInfo uses it up within one statement.
  return list.back();
}

void FillSRValueSlot(const HMeasRowData& row, HDcmSRMeasInfo& r) {
  if (row.resultNo < -1 || row.resultNo > 2) return;
  // Slot 0 takes result -1 and slots 1 to 3 take the repetitions 0 to 2, so result 1 lands in slot
  // 2. A later row with the same number overwrites the slot.
  const size_t k = static_cast<size_t>(row.resultNo + 1);
  r.m_strValues[k] = RowValueText(row);
  r.m_bValueValid[k] = row.valid;
  r.m_nUnits[k] = row.unit;
  r.m_strModeNames[k] = ScanModeText(row.scanMode);
}

// These four codes are rules for picking a value, and GetSRMeasInfo gives each its own derivation.
// The number of a single repetition is not among them.
bool IsSelectionMethod(int32_t code) { return code == -2 || code == -1 || code == -7 || code == -6; }

// The source items of a calculation, in its definition's order.
void FillSRSourceItems(HDcmSRMeasInfo& r) {
  if (const HBaseMeasItemDefEx* def = DefOf(r.m_nItemId)) r.m_vnSourceIds = CalcItemOperandIds(*def);
}

// The table name under an author among an item's tables; empty when the
// tables do not list it.
bool FindAuthorIn(const HObTableList& list, int32_t author, std::string* name) {
  // The second bound keeps a count larger than the array from reading past its end.
  for (int32_t i = 0; i < list.count && i < HObTableList::kMaxEntries; ++i)
    if (list.entries[i].tableId == author) {
      // The name field may be filled to its last byte without a terminating zero, hence the
      // bounded length. A null name asks only whether the author is listed.
      if (name) name->assign(list.entries[i].name, strnlen(list.entries[i].name, sizeof list.entries[i].name));
      return true;
    }
  return false;
}
// Without a calculator the built-in tables answer, so the name search works before one is set up.
const HObTableStore& ObStore() { return GetGACalculator() ? GetGACalculator()->Store() : BuiltinObTableStore(); }
HObTableList TablesOf(int32_t item, bool growth) {
  HObTableList list;
  // The list functions learn the item only from this field, which uses the old numbering, so the
  // conversion has to come first.
  list.itemId = ConvertToOldMeasId(item);
  if (growth)
    ObStore().ListGrowthTables(list);
  else
    ObStore().ListGaTables(list);
  return list;
}

// How the age was derived, as the report names it: a user's table holds
// values (0), a built-in author is an equation (1).
void FillSRTableKind(HDcmSRMeasInfo& r) {
  // A negative id means that no author was found, and the kind stays as it was.
  if (r.m_nGAMethodId < 0) return;
  const bool userTable = r.m_nGAMethodId >= kFirstUserObTableId && r.m_nGAMethodId < kFirstUserObTableId + kUserObTableIds;
  r.m_nGAEquationKind = userTable ? 0 : 1;
}

// The items the ultrasound age is averaged over: the human biometry keys
// and the species' dating items the catalogue has. Both: a catalogue with
// the human fetal items (the test package's weight) still dates a dog by
// its own items.
std::vector<int32_t> UltrasoundAgeItems() {
  // A key the catalogue does not have is skipped, so the list may be shorter than the keys, or
  // empty. Human items come before the species' ones.
  std::vector<int32_t> items;
  const HMeasPoolDefEx* pool = HMeasPoolDefEx::GetInstance();
  for (const char* key : {"OB.BPD", "OB.HC", "OB.AC", "OB.FL", "OB.CRL", "OB.GS"})
    if (const HBaseMeasItemDefEx* def = pool->FindItemDefByName(key)) items.push_back(def->GetId());
  for (const char* key : SpeciesGAItemNames())
    if (const HBaseMeasItemDefEx* def = pool->FindItemDefByName(key)) items.push_back(def->GetId());
  return items;
}

}  // namespace sr_records

// Finds the rule that picks the item's value, then reads the value by that rule. A state of 0
// means there is none, and text and unit are then left as the caller had them; 2 is a valid value
// and 1 any other.
void HDBInterface::GetValueText(int32_t item, HMeasQualifier* q, std::string& text, int32_t& unit, int32_t& state,
                                int32_t& scanMode) {
  state = 0;
  const HBaseMeasItemDefEx* def = sr_records::DefOf(item);
  if (!sr_records::IsMeasured(def)) return;
  HDBIntData stored;
  GetSelectMethodData(&stored, item, q);
  // The exam's stored rule comes first, then the definition's, then the last value. A stored
  // choice of a single repetition, say 2, is no rule and falls through to the definition.
  const int32_t code = stored.state && sr_records::IsSelectionMethod(stored.value)       ? stored.value
                       : sr_records::IsSelectionMethod(def->GetValueSelector()) ? def->GetValueSelector()
                                                                            : MEAS_RESULT_LAST;
  GetScanMode(&scanMode, item, code, q);
  // Rates are read as integers, so their text has no decimals.
  if (GetOpResultKindBySuffix(*def) == sr_records::kHeartRateKind) {
    HDBIntData rate;
    GetIntDataWithUnit(&rate, item, code, q);
    if (!rate.state) return;
    state = rate.state == 2 ? 2 : 1;
    unit = rate.unit;
    text = std::to_string(rate.value);
    return;
  }
  HDBFloatData value;
  if (IsRapItem(def) && code != 1 && code != 2) {
    MeasPatientInfo info;
    GetPatientData(&info);
    // For these items the value is the pressure entered with the patient, not a measurement. -1
    // means none was entered, and the item is reported without a value.
    if (info.raPress == -1) return;
    value.state = 2;
    value.value = static_cast<float>(info.raPress);
    value.unit = info.raPressUnit;
  } else {
    GetFloatData(&value, item, code, q);
  }
  if (!value.state) return;
  state = value.state == 2 ? 2 : 1;
  unit = value.unit;
  text = sr_records::FloatText(value.value);
}

// Works in three steps: the stored rows are gathered into one record per item and qualifier, each
// record is completed with what the exam and the definitions say about it, and the ultrasound ages
// are appended. Records the caller already had in the list are completed too.
void HDBInterface::GetSRMeasInfo(int32_t fetusCount, std::vector<HDcmSRMeasInfo>& list) {
  std::vector<HMeasRowData> rows;
  m_strategy->ReadAllRows(rows);
  for (const HMeasRowData& row : rows) {
    // Only part 0 of a result is its value; the other parts hold settings. A repetition above 2
    // still creates its record here, although FillSRValueSlot then leaves the slots alone.
    if (row.dataItemId != 0 || row.resultNo < -1 || !sr_records::IsQualifierOfFetusRange(fetusCount, row.qualifier)) continue;
    sr_records::FillSRValueSlot(row, sr_records::FindOrAddSRMeasInfo(list, row.dataId, row.qualifier));
  }
  const HMeasParamMng* params = HMeasParamMng::GetInstance();
  for (HDcmSRMeasInfo& r : list) {
    const HBaseMeasItemDefEx* def = sr_records::DefOf(r.m_nItemId);
    HMeasQualifier q = sr_records::QualifierOf(r);
    if (sr_records::IsMeasured(def)) {
      std::string text;
      int32_t unit = 0, state = 0, mode = -1;
      GetValueText(r.m_nItemId, &q, text, unit, state, mode);
      if (state) {
        // What the selection rule gives replaces whatever the first pass put into slot 0.
        r.m_strValues[0] = text;
        r.m_nUnits[0] = unit;
        r.m_bValueValid[0] = state;
        r.m_strModeNames[0] = sr_records::ScanModeText(mode);
      } else {
        // Only the validity is cleared; a text from the first pass stays in the slot.
        r.m_bValueValid[0] = 0;
      }
    }
    // Tells a single value from several, not how many: one filled repetition slot gives 2, and so
    // do three.
    r.m_nValueCount = r.m_strValues[1].empty() && r.m_strValues[2].empty() && r.m_strValues[3].empty() ? 1 : 2;
    // How the reported value came about.
    int32_t code = MEAS_RESULT_NONE;
    if (sr_records::IsMeasured(def)) {
      HDBIntData stored;
      GetSelectMethodData(&stored, r.m_nItemId, &q);
      // Unlike in GetValueText, a stored repetition number is kept. With a stored 1 the derivation
      // becomes -1, and the age further down is read for repetition 1.
      code = stored.state ? stored.value : def->GetValueSelector();
      r.m_nDerivation = code == -7 ? 3 : code == -6 ? 4 : code == -2 ? 1 : code == -1 ? 2 : -1;
    } else if (sr_records::IsCalculated(def)) {
      // Calculations here are computed from the values' means.
      r.m_nDerivation = 6;
      code = MEAS_RESULT_AVG;
    }
    if (def && sr_records::IsObstetricCategory(def->GetProperty(MEAS_PROP_PACKAGE))) {
      HDBIntData author;
      GetGAAuthorData(&author, r.m_nItemId, &q);
      if (author.state && author.value != kNoObAuthor) {
        r.m_nGAMethodId = author.value;
        std::string name;
        // Age tables are searched before growth tables. An author in neither still leaves its id
        // in the record, just without a name from here.
        if (sr_records::FindAuthorIn(sr_records::TablesOf(r.m_nItemId, false), author.value, &name) ||
            sr_records::FindAuthorIn(sr_records::TablesOf(r.m_nItemId, true), author.value, &name))
          r.m_strGAMethodName = name;
      }
      // An obstetric item that is neither measured nor calculated has its age read under result 0.
      if (!sr_records::IsMeasured(def) && !sr_records::IsCalculated(def)) code = 0;
      HDBIntData ga;
      GetGAData(&ga, r.m_nItemId, code, &q);
      if (ga.state) r.m_strGA = std::to_string(ga.value);
      HDBFloatData deviation;
      GetGADeviationData(&deviation, r.m_nItemId, code, &q);
      if (deviation.state) r.m_strGAText1 = r.m_strGAText2 = sr_records::FloatText(deviation.value);
    }
    // Has to follow the author lookup above, because it reads the method id set there.
    sr_records::FillSRTableKind(r);
    if (IsObTableItemId(r.m_nItemId)) {
      HDBIntData author;
      GetFWAuthorData(&author, r.m_nItemId, &q);
      if (author.state && author.value != kNoObAuthor) {
        r.m_nMethodId = author.value;
        // The walk does not stop at a match, so with several named entries for one author the last
        // one gives the formula.
        for (const HObAuthorTable::Author& a : GetObAuthorTable().Authors())
          if (a.author == author.value && a.name) r.m_strFormula = a.name;
        r.m_nEquationKind = 1;
      }
    }
    r.m_bInParamList = params->IsInIdList(r.m_nItemId);
    if (sr_records::IsCalculated(def)) sr_records::FillSRSourceItems(r);
  }
  // Appended after the loop, so that these records skip the lookups meant for catalogue items.
  AddUltrasoundAgeSRMeasInfo(fetusCount, list);
}

void HDBInterface::AddUltrasoundAgeSRMeasInfo(int32_t fetusCount, std::vector<HDcmSRMeasInfo>& list) {
  const std::vector<int32_t> items = sr_records::UltrasoundAgeItems();
  // The composite age is reported over every key that can take part; the
  // user's own choice of keys comes back afterwards.
  HStringList chosen;
  ListEnabledCompositeItems(chosen);
  for (int32_t fetus = 1; fetus <= fetusCount; ++fetus) {
    HMeasQualifier q = sr_records::FetusQualifier(fetus);
    HDBIntData aua;
    // The average works on the items passed in and comes before the composite keys are switched
    // on.
    CalcAUAFromItems(&aua, &q, items);
    if (aua.state) {
      HDcmSRMeasInfo r = sr_records::UltrasoundAgeRecord(sr_records::kAuaItem, "AUA", fetus, aua.value, aua.state == 2);
      for (int32_t item : items) {
        HDBIntData ga;
        GetGAData(&ga, item, GetSelectMode(item, &q), &q);
        // The same conditions as in CollectItemsWithGA: only items with a valid age above zero are
        // named as sources.
        if (!IsObTableItemId(item) && ga.state == 2 && ga.value > 0) r.m_vnSourceIds.push_back(item);
      }
      list.push_back(std::move(r));
    }
    EnableAllCompositeItems();
    const int32_t cua = CalcCUA(&q);
    // No composite age for this fetus. The loop goes on instead of returning, because the user's
    // keys must still be put back after it.
    if (cua == -1) continue;
    HDcmSRMeasInfo r = sr_records::UltrasoundAgeRecord(sr_records::kCuaItem, "CUA", fetus, cua, IsValidGestationAge(cua));
    HStringList keys;
    ListEnabledCompositeItems(keys);
    HVarTable unused;
    FillCUAVariables(&q, keys, unused);
    r.m_strFormula = GetCompositeGaFormula(keys);
    for (int32_t i = 0; i < keys.GetCount(); ++i) r.m_vnSourceIds.push_back(GetCompositeItemId(keys.GetAt(i)));
    list.push_back(std::move(r));
  }
  // Everything is switched off first; otherwise keys enabled just for the report would stay on
  // beside the user's own.
  DisableAllCompositeItems();
  for (int32_t i = 0; i < chosen.GetCount(); ++i) SetCompositeItemEnabled(chosen.GetAt(i), true);
}

void HDBInterface::GetUltrasoundAgeData(HDBIntData* age, HDBDateData* edd, HMeasQualifier* q, bool composite) {
  age->state = 0;
  if (edd) edd->state = 0;
  if (composite) GetCUAData(age, q);
  else CalcAUAFromItems(age, q, sr_records::UltrasoundAgeItems());
  // A due date is derived only from a valid age; an age with state 1 is returned without one.
  if (!edd || age->state != 2) return;
  MeasPatientInfo info;
  GetPatientData(&info);
  const int32_t examDay = PackedDateToDay(GetExamDatePacked());
  if (!examDay || age->value < 1 || age->value > GestationDaysForSpecies(info.species)) return;
  // The days still to go are added to the exam day. Were the term 280 days, an age of 100 would
  // put the date 180 days after the exam. The check above keeps the age within 1 and the term, so
  // the date is not before the exam.
  const int32_t packed = DayToPackedDate(examDay + GestationDaysForSpecies(info.species) - age->value);
  if (packed == kMeasNoValue) return;
  edd->state = 2;
  edd->unit = 13000;
  edd->packed = packed;
  edd->value = HDate(PackedDateToDay(packed));
}

// ------------------------------------------------------ ultrasound ages

int32_t HDBInterface::CalcAUA(HDBIntData* out, HMeasQualifier* q) {
  return CalcAUAFromItems(out, q, sr_records::UltrasoundAgeItems());
}

int32_t HDBInterface::GetCUADataFromItems(HDBIntData* out, HMeasQualifier* q, const std::vector<int32_t>& items) {
  const int32_t days = CalcCUAFromItems(q, items);
  out->unit = kMeasDaysUnit;
  out->value = days;
  // -1 is no age at all and gives state 0; an age outside the accepted range is kept but marked 1.
  // The value and the return carry the -1 too.
  out->state = days == -1 ? 0 : IsValidGestationAge(days) ? 2 : 1;
  return days;
}

int32_t HDBInterface::GetUSAgeData(HDBIntData* out, HMeasQualifier* q) {
  return GetUSAgeDataFromItems(out, q, sr_records::UltrasoundAgeItems());
}

int32_t HDBInterface::GetUSAgeDataFromItems(HDBIntData* out, HMeasQualifier* q, const std::vector<int32_t>& items) {
  const int32_t method = HMeasParamMng::GetInstance()->GetUSGAMethod();
  if (method == HMeasParamMng::kAgeMethodCua) return GetCUADataFromItems(out, q, items);
  if (method == HMeasParamMng::kAgeMethodAua) return CalcAUAFromItems(out, q, items);
  // No age is computed for any other method, and out keeps what the caller put there.
  return method - 1;
}

// Adds to out without clearing it, so results of several calls can be gathered in one list.
void HDBInterface::CollectItemsWithGA(HMeasQualifier* q, const std::vector<int32_t>& items, std::vector<int32_t>& out) {
  for (int32_t item : items) {
    if (IsObTableItemId(item)) continue;
    HDBIntData ga;
    GetGAData(&ga, item, GetSelectMode(item, q), q);
    if (ga.state == 2 && ga.value > 0) out.push_back(item);
  }
}

bool HDBInterface::HasAnyValidGA(HMeasQualifier* q) {
  std::vector<int32_t> dated;
  for (int32_t item : sr_records::UltrasoundAgeItems()) {
    // One item at a time, so that the search ends at the first one with an age.
    CollectItemsWithGA(q, {item}, dated);
    if (!dated.empty()) return true;
  }
  return false;
}

int32_t GetObEdd(const MeasPatientInfo& info) {
  // Kind 5 is no reference date at all.
  if (info.eddInputType == 5 || info.eddInputDate <= 0) return kPackedNoDate;
  const int32_t exam = PackedExamDate(info);
  // Goes by way of the age: the reference date gives the age on the exam day, and that age with
  // the exam day gives the due date. If the first step fails there is no due date either.
  const int32_t ga = GetGAByReference(info.eddInputType, info.eddInputDate, info.inputGA, exam);
  if (ga == kPackedNoDate) return kPackedNoDate;
  return GetEDDFromDateAndGA(exam, ga);
}

bool HDBInterface::HasValidObEdd() const {
  MeasPatientInfo info;
  m_strategy->GetPatientData(info);
  return GetObEdd(info) != kPackedNoDate;
}
