/*
 * Answers questions about the exam's patient record as typed values with a state, where 0 stands
 * for no value. A description of the data kind makes the matching provider; a data item then
 * copies its item number and value kind into that provider. The record's getters write to the
 * answer only when there is something to report, so callers hand in a fresh one and test its state
 * first. FillRequest covers the same record by item number and reuses several of those getters,
 * while HPatientValueSlots answers for measured items from stored repetitions and a reported
 * value.
 */
#include "zivudid/component/measure/HPatientData.h"

#include <cmath>

#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/HUnits.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"

namespace {
constexpr int32_t kPatientNoUnit = 13000;
constexpr int32_t kPatientDayUnit = 21000;
constexpr int32_t kPatientBsaUnit = 2000;
// Values of the record's eddInputType that decide which obstetric getters answer.
constexpr int32_t kPatientLmpKind = 0;
constexpr int32_t kPatientConceptionKind = 3;
constexpr size_t kPatientNameChars = 43;

// Empty text leaves the answer untouched, so a fresh record keeps its no-value state.
void PatientText(HDBStrData& out, const std::string& text) {
  if (text.empty()) return;
  out.state = 2;
  out.unit = kPatientNoUnit;
  out.value = text;
}

// A packed date is year * 65536 + month * 256 + day: 132645647 splits into 2024, 3 and 15. The
// no-date mark is tested before the split, and an impossible calendar date counts as none.
void PatientDate(HDBDateData& out, int32_t packed) {
  if (packed == kPackedNoDate || !HDate::IsValidYMD(packed / 65536, (packed / 256) % 256, packed % 256)) return;
  out.state = 2;
  out.unit = 5;
  out.packed = packed;
  out.value = HDate::HDateYMD(packed / 65536, (packed / 256) % 256, packed % 256);
}

// An age outside the valid gestation range is still handed over, but with state 1, so the caller
// can show it as implausible instead of losing it.
void PatientAge(HDBIntData& out, int32_t days) {
  if (days == kPackedNoDate) return;
  out.unit = kMeasDaysUnit;
  out.value = days;
  out.state = IsValidGestationAge(days) ? 2 : 1;
}

// Zero counts as a value here, with a small tolerance below it for rounding. The negated
// comparison also turns away NaN, which "value <= -1e-6f" would let through.
void PatientPositive(HDBFloatData& out, float value, int32_t unit) {
  if (!(value > -1e-6f)) return;
  out.state = 2;
  out.unit = unit;
  out.value = value;
}
}  // namespace

bool HDataBaseInfo::IsSameCategory(const HDataBaseInfo& other) const { return m_category == other.m_category; }

std::unique_ptr<HPatientData> HDataBaseInfo::CreatePatientData() const {
  if (m_category == 0) return std::make_unique<HPatientBasicInfoData>(0);
  return std::make_unique<HPatientUniversalMeasData>(m_category);
}

std::unique_ptr<HPatientDataItem> HDataBaseInfo::CreateDataItem() const {
  return std::make_unique<HPatientDataItem>(m_category);
}

// The fetus takes part in the comparison as well. A plain description reports fetus 0, so it
// matches only an obstetric one of fetus 0; asked the other way round, the plain description
// compares the category alone.
bool HOBDataBaseInfo::IsSameCategory(const HDataBaseInfo& other) const {
  return GetCategory() == other.GetCategory() && static_cast<int16_t>(other.GetFetus()) == m_fetus;
}

std::unique_ptr<HPatientData> HOBDataBaseInfo::CreatePatientData() const {
  return std::make_unique<HPatientOBMeasData>(GetCategory(), m_fetus);
}

std::unique_ptr<HPatientDataItem> HOBDataBaseInfo::CreateDataItem() const {
  return std::make_unique<HOBPatientDataItem>(GetCategory(), m_fetus);
}

// Selection 14 on category 0 swaps the patient record's provider for a universal one. Item 1042
// never reaches the provider as such: date kind 3 makes it 1044, any other kind 1043. The item's
// value kind is set last and replaces the one the provider's constructor chose.
std::unique_ptr<HPatientData> HPatientDataItem::CreatePatientData() const {
  std::unique_ptr<HPatientData> data = m_info->CreatePatientData();
  if (m_selection == 14 && m_info->GetCategory() == 0) data = std::make_unique<HPatientUniversalMeasData>(0);
  data->SetItem(m_item == 1042 ? (m_dateKind == kPatientConceptionKind ? 1044 : 1043) : m_item);
  data->SetHasData(0);
  data->SetValueKind(m_valueKind);
  return data;
}

// ------------------------------------------------------- patient record

void HPatientBasicInfoData::GetPatientId(HDBStrData& out) const { PatientText(out, m_record.patientId); }

void HPatientBasicInfoData::GetPatientName(HDBStrData& out) const {
  std::string name =
      JoinNames(m_record.firstName.c_str(), m_record.middleName.c_str(), m_record.lastName.c_str(), ' ');
  if (name.size() > kPatientNameChars) name.resize(kPatientNameChars);
  PatientText(out, name);
}

void HPatientBasicInfoData::GetPatientSex(HDBStrData& out) const {
  if (m_record.sex == 0) PatientText(out, Translate("Male"));
  if (m_record.sex == 1) PatientText(out, Translate("Female"));
}

void HPatientBasicInfoData::GetBirthDate(HDBDateData& out) const { PatientDate(out, m_record.birth); }

void HPatientBasicInfoData::GetHeight(HDBFloatData& out) const {
  PatientPositive(out, m_record.height, m_record.heightUnit);
}

void HPatientBasicInfoData::GetWeight(HDBFloatData& out) const {
  PatientPositive(out, m_record.weight, m_record.weightUnit);
}

// Both inputs must be above 0 before the formula runs, and its result is checked again, so a NaN
// or zero area is no value.
void HPatientBasicInfoData::GetBsa(HDBFloatData& out) const {
  if (!(m_record.height > 0) || !(m_record.weight > 0)) return;
  const float bsa = CalcBodySurfaceAreaHW(m_record.height, m_record.heightUnit, m_record.weight, m_record.weightUnit,
                                          m_record.bsaFormulaMode);
  if (!(bsa > 0)) return;
  out.state = 2;
  out.unit = kPatientBsaUnit;
  out.value = bsa;
}

void HPatientBasicInfoData::GetAge(HDBIntData& out) const {
  if (m_record.ageValue < 0) return;
  // The age is converted to days and the fraction dropped: 10.9 days give 10. Less than one full
  // day is no value.
  const float days = ConvertUnit(m_record.ageUnit, static_cast<float>(m_record.ageValue), kPatientDayUnit);
  if (!(days >= 1)) return;
  out.state = 2;
  out.unit = kPatientDayUnit;
  out.value = static_cast<int32_t>(days);
}

void HPatientBasicInfoData::GetFetusCount(HDBIntData& out) const {
  if (m_record.gestation <= 0) return;
  out.state = 2;
  out.unit = kPatientNoUnit;
  out.value = m_record.gestation;
}

void HPatientBasicInfoData::GetLmpDate(HDBDateData& out) const {
  if (m_record.eddInputType == kPatientLmpKind) PatientDate(out, m_record.eddInputDate);
}

void HPatientBasicInfoData::GetLmpEdd(HDBDateData& out) const {
  if (m_record.eddInputType == kPatientLmpKind) PatientDate(out, GetEDDFromLMP(m_record.eddInputDate));
}

void HPatientBasicInfoData::GetLmpGa(HDBIntData& out) const {
  if (m_record.eddInputType == kPatientLmpKind) PatientAge(out, GetGAFromLMP(m_record.eddInputDate, PackedExamDate(m_record)));
}

void HPatientBasicInfoData::GetObKind3Date(HDBDateData& out) const {
  if (m_record.eddInputType == kPatientConceptionKind) PatientDate(out, m_record.eddInputDate);
}

// The leading :: reaches the free function; without it the member of the same name would hide it.
void HPatientBasicInfoData::GetObEdd(HDBDateData& out) const { PatientDate(out, ::GetObEdd(m_record)); }

void HPatientBasicInfoData::GetObGa(HDBIntData& out) const {
  if (m_record.eddInputType == 5 || m_record.eddInputDate <= 0) return;
  PatientAge(out, GetGAByReference(m_record.eddInputType, m_record.eddInputDate, m_record.inputGA, PackedExamDate(m_record)));
}

// The array must keep the order of IntField, since the field is used directly as index without a
// range check. Zero is a real answer here (no earlier births, say); only negative numbers mean
// none.
void HPatientBasicInfoData::GetIntField(IntField field, HDBIntData& out) const {
  const int32_t values[] = {m_record.gravida, m_record.para, m_record.aborta, m_record.ectopic, m_record.examType,
                            m_record.species};
  const int32_t v = values[field];
  if (v < 0) return;
  out.state = 2;
  out.unit = kPatientNoUnit;
  out.value = v;
}

void HPatientBasicInfoData::GetTextField(TextField field, HDBStrData& out) const {
  // Same order as TextField; pointers spare copying six strings to read one.
  const std::string* texts[] = {&m_record.operatorName, &m_record.refPhy,     &m_record.accession,
                                &m_record.description,  &m_record.animalNumber, &m_record.comment};
  PatientText(out, *texts[field]);
}

namespace {
int32_t PatientItemUnit(int32_t item, const MeasResultDesc& r) {
  switch (item) {
    case 1033: return 11000;
    case 1034: return r.heightUnit;
    case 1036: return r.weightUnit;
    case 1038:
    case 1039: return 4002;
    case 1047: return kPatientBsaUnit;
    default: return kPatientNoUnit;
  }
}

// The record holds one value per item, so the reported, last and repetition selections all get the
// same answer.
bool IsValuePatientSelection(int32_t s) { return s == 0 || s == 1 || (s >= 11 && s <= 13); }
}  // namespace

void HPatientBasicInfoData::FillRequest(HPatientValueRequest& request) const {
  const MeasResultDesc& r = m_record;
  request.unit = PatientItemUnit(request.item, r);
  // The unit question is answered even when the record has no value for the item.
  if (request.selection == 16) {
    request.state = 2;
    request.integer = request.unit;
    return;
  }
  // Only the state is reset; the other fields of a reused request keep their earlier contents.
  request.state = 0;
  if (!IsValuePatientSelection(request.selection)) return;
  auto number = [&](float v, bool present) {
    if (!present) return;
    request.state = 2;
    request.value = v;
    request.integer = static_cast<int32_t>(v);
  };
  auto text = [&](const HDBStrData& answer) {
    if (!answer.state) return;
    request.state = 3;
    request.text = answer.value;
  };
  switch (request.item) {
    case 1024: {
      HDBStrData id;
      GetPatientId(id);
      text(id);
      break;
    }
    case 1025:
      // Without an ID the exam is an anonymous one.
      request.state = 3;
      request.integer = r.patientId.empty() ? 1 : 0;
      break;
    case 1026: {
      HDBStrData name;
      GetPatientName(name);
      text(name);
      break;
    }
    case 1027: {
      HDBIntData age;
      GetAge(age);
      number(static_cast<float>(age.value), age.state != 0);
      break;
    }
    case 1028: number(static_cast<float>(r.sex), r.sex == 0 || r.sex == 1); break;
    case 1030:
      request.state = r.studyDateTime > 0 ? 2 : 0;
      request.dateTime = r.studyDateTime;
      break;
    case 1032: number(static_cast<float>(r.birth), r.birth > 0); break;
    case 1033: number(static_cast<float>(r.hr), r.hr >= 1); break;
    case 1034: number(r.height, r.height > 0); break;
    case 1036: number(r.weight, r.weight > 0); break;
    case 1038: number(static_cast<float>(r.bpHigh), r.bpHigh >= 1); break;
    case 1039: number(static_cast<float>(r.bpLow), r.bpLow >= 1); break;
    case 1042:
    case 1043:
    case 1044: {
      const int32_t kind = request.item == 1042 ? r.eddInputType : request.item == 1043 ? kPatientLmpKind
                                                                                         : kPatientConceptionKind;
      const int32_t d = r.eddInputDate;
      if (d == kPackedNoDate || !HDate::IsValidYMD(d / 65536, (d / 256) % 256, d % 256)) break;
      request.state = 2;
      request.dateKind = kind;
      request.date = d;
      // A previous exam's date dates by the age recorded with it, which
      // this record does not carry: the date alone is answered.
      if (kind == 2) break;
      // For kind 4 the stored date is itself the due date; kinds 1 and 3 count from ovulation, the
      // rest from the LMP. The age is then derived from the due date, so every kind shares one
      // calculation.
      request.edd = kind == 4 ? d : kind == 1 || kind == 3 ? GetEDDFromOvulationDate(d) : GetEDDFromLMP(d);
      request.ga = GetGAFromEDD(request.edd, PackedExamDate(r));
      break;
    }
    case 1047: {
      HDBFloatData bsa;
      GetBsa(bsa);
      number(bsa.value, bsa.state != 0);
      break;
    }
    default: break;
  }
}

void HPatientValueSlots::FillSlot(HPatientValueRequest& request, int32_t slot, int32_t unit) const {
  request.state = 0;
  if (slot < 0 || slot >= kSlotCount) return;
  const float v = m_values[slot];
  // Catches the 1e16 no-value mark as well as NaN, for which the comparison is false.
  if (!(std::fabs(v) < 1e15f)) return;
  request.unit = unit;
  request.value = v;
  // Both limits belong to the range: with 10 to 50, 50 gives state 2 and 60 gives state 1, its
  // value still filled in.
  request.state = v >= m_low && v <= m_high ? 2 : 1;
}

// With two repetitions, index 1 reads slot 1, index 2 has no value whatever its slot holds, and
// index 7 or -1 falls back to the reported slot.
void HPatientValueSlots::FillByIndex(HPatientValueRequest& request, int32_t index, int32_t unit) const {
  const bool repetition = index >= 0 && index <= 2;
  if (repetition && index >= m_repetitions) {
    request.state = 0;
    return;
  }
  FillSlot(request, repetition ? index : kReportedSlot, unit);
}
