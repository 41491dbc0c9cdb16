#include "zivudid/component/measure/HPatientData.h"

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
constexpr int32_t kPatientLmpKind = 0;
constexpr int32_t kPatientConceptionKind = 3;
constexpr size_t kPatientNameChars = 43;

void PatientText(HDBStrData& out, const std::string& text) {
  if (text.empty()) return;
  out.state = 2;
  out.unit = kPatientNoUnit;
  out.value = text;
}

void PatientDate(HDBDateData& out, int32_t packed) {
  if (packed == kPackedNoDate || !HDate::IsValidYMD(packed / 65536, (packed / 256) % 256, packed % 256)) return;
  out.state = 2;
  out.unit = 5;
  out.packed = packed;
  out.value = HDate::HDateYMD(packed / 65536, (packed / 256) % 256, packed % 256);
}

void PatientAge(HDBIntData& out, int32_t days) {
  if (days == kPackedNoDate) return;
  out.unit = kMeasDaysUnit;
  out.value = days;
  out.state = IsValidGestationAge(days) ? 2 : 1;
}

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

bool HOBDataBaseInfo::IsSameCategory(const HDataBaseInfo& other) const {
  return GetCategory() == other.GetCategory() && static_cast<int16_t>(other.GetFetus()) == m_fetus;
}

std::unique_ptr<HPatientData> HOBDataBaseInfo::CreatePatientData() const {
  return std::make_unique<HPatientOBMeasData>(GetCategory(), m_fetus);
}

std::unique_ptr<HPatientDataItem> HOBDataBaseInfo::CreateDataItem() const {
  return std::make_unique<HOBPatientDataItem>(GetCategory(), m_fetus);
}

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

void HPatientBasicInfoData::GetObEdd(HDBDateData& out) const { PatientDate(out, ::GetObEdd(m_record)); }

void HPatientBasicInfoData::GetObGa(HDBIntData& out) const {
  if (m_record.eddInputType == 5 || m_record.eddInputDate <= 0) return;
  PatientAge(out, GetGAByReference(m_record.eddInputType, m_record.eddInputDate, m_record.inputGA, PackedExamDate(m_record)));
}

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
  const std::string* texts[] = {&m_record.operatorName, &m_record.refPhy,     &m_record.accession,
                                &m_record.description,  &m_record.animalNumber, &m_record.comment};
  PatientText(out, *texts[field]);
}
