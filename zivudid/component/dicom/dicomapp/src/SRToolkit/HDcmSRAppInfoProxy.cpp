#include "zivudid/component/dicom/dicomapp/src/SRToolkit/HDcmSRAppInfoProxy.h"

#include <cmath>
#include <cstdio>

#include "zivudid/component/dicom/dicomapp/src/SRToolkit/HDcmSRIdLibrary.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"

using namespace SRToolkit;

namespace {
std::string IntText(int32_t v) { return v >= -99999999 && v <= 999999999 ? std::to_string(v) : ""; }

std::string FloatText(float v) {
  if (!(v >= -9999999.0f && v <= 9999999.0f)) return {};
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(v));
  return text;
}

const char* ImageClass(int32_t type) {
  if (type == 1 || type == 16) return "1.2.840.10008.5.1.4.1.1.6.1";
  if (type == 2 || type == 17) return "1.2.840.10008.5.1.4.1.1.3.1";
  if (type == 0 || type == 14) return "1.2.840.10008.5.1.4.1.1.7";
  return "";
}
}  // namespace

HDcmSRAppInfoProxy::HDcmSRAppInfoProxy(const HDcmSRIdLibrary& library) : m_library(library) {}

std::string HDcmSRAppInfoProxy::PackedDateText(int32_t packed) {
  const uint32_t p = static_cast<uint32_t>(packed);
  const uint32_t y = p >> 16, m = (p >> 8) & 0xFF, d = p & 0xFF;
  if (packed < 0 || y > 3000 || m > 12 || d > 31) return {};
  char text[16];
  std::snprintf(text, sizeof text, "%.4u%.2u%.2u", y, m, d);
  return text;
}

bool HDcmSRAppInfoProxy::AddItem(int32_t item, const std::string& value, int32_t unit, const std::string& qualifier) {
  const HDcmSRIdMap* row = m_maps.FindItemName(item);
  if (!row || (value.empty() && row->m_strCode.empty())) return false;
  auto r = std::make_unique<HDcmSRAppInfo>();
  r->m_strKey = row->m_strKey;
  m_library.GetConceptName(r->m_strKey, r->m_conceptName);
  if (!qualifier.empty()) r->m_strKey += "-" + qualifier;
  if (!row->m_strSuffix.empty() && row->m_strSuffix != "n") r->m_strKey += "-" + row->m_strSuffix;
  r->m_nValueKind = row->m_nValueKind;
  r->m_strValues[0] = value.empty() && row->m_nValueKind == 8 ? row->m_strCode : value;
  r->m_nUnits[0] = unit;
  if (row->m_strSuffix == "n")
    for (int32_t f = 1; f <= 16; ++f) {
      auto copy = std::make_unique<HDcmSRAppInfo>(*r);
      copy->m_strKey += "-" + std::to_string(f);
      m_setAppInfo.Add(std::move(copy));
    }
  m_setAppInfo.Add(std::move(r));
  return true;
}

bool HDcmSRAppInfoProxy::AddIntItem(int32_t item, int32_t value, int32_t unit, int32_t qualifier) {
  if (value < 0) return false;
  return AddItem(item, IntText(value), unit, qualifier > 0 ? std::to_string(qualifier) : "");
}

bool HDcmSRAppInfoProxy::AddFloatItem(int32_t item, float value, int32_t unit) {
  if (!(value >= 0)) return false;
  return AddItem(item, FloatText(value), unit, "");
}

bool HDcmSRAppInfoProxy::CollectExamInfo(const HDcmSRExamData& exam) {
  HDcmSRMeasInfoSwitcher switcher(m_library, m_maps);
  switcher.Switch(exam.measured, m_setAppInfo);
  const HPatientRecord& r = exam.record;
  const int32_t type = r.series->TAG_ExamType;
  if (type == 0 || type == 1)
    for (const HDcmSRMeasInfo& v : exam.measured) {
      const HDcmSRIdMap* row = m_maps.FindMeasId(v.m_nItemId);
      if (row && row->m_strPackage == (type == 0 ? "GYN" : "OB")) {
        m_bOtherPackage = true;
        break;
      }
    }
  AddPatientItems(r, exam.comment);
  const auto pregnancy = [&] {
    AddIntItem(3, r.series->TAG_GRAVIDA, 13000);
    AddIntItem(4, r.series->TAG_PARA, 13000);
    AddIntItem(5, r.series->TAG_ABORTA, 13000);
    AddIntItem(6, r.series->TAG_Ectopic, 13000);
  };
  const auto gynaecology = [&] {
    AddItem(9, PackedDateText(r.series->TAG_LMP), 0, "");
    for (int32_t i = 33; i <= 50; ++i) AddItem(i, "", 13000, "");
  };
  if (type == 0) {
    pregnancy();
    AddObstetricItems(r);
    if (m_bOtherPackage) gynaecology();
  } else if (type == 1) {
    pregnancy();
    gynaecology();
    if (m_bOtherPackage) AddObstetricItems(r);
  } else if (type == 2) {
    AddCardiacItems(r);
  } else if (type >= 3 && type <= 5) {
    AddBloodPressureItems(r);
  }
  AddImageItems(exam.images);
  return true;
}

void HDcmSRAppInfoProxy::AddPatientItems(const HPatientRecord& r, const std::string& comment) {
  const HPatientBasicRecord& b = r.basic.fields;
  AddIntItem(69, r.study->TAG_PatientsAgeValue, r.study->TAG_PatientsAgeUnit);
  AddItem(70, b.TAG_PatientsSex == 0 ? "M,DCM,Male" : b.TAG_PatientsSex == 1 ? "F,DCM,Female" : "U,DCM,Unknown sex", 13000,
          "");
  std::string name;
  for (const std::string* part : {&b.TAG_PatientsLastName, &b.TAG_PatientsFirstName, &b.TAG_PatientsMiName}) {
    if (part->empty()) continue;
    if (!name.empty()) name += '^';
    name += *part;
  }
  if (name.size() > 1000) name.resize(1000);
  AddItem(77, name, 13000, "");
  AddItem(78, b.TAG_PatientID, 13000, "");
  AddItem(79, PackedDateText(b.TAG_Birth), 13000, "");
  AddItem(80, r.series->TAG_Operator, 13000, "");
  std::string flat;
  for (char c : comment)
    if (c != '\r' && c != '\n') flat += c;
  AddItem(81, flat, 13000, "");
  AddItem(56, r.series->TAG_PrimaryIndications, 13000, "");
  AddItem(57, r.series->TAG_SecondaryIndications, 13000, "");
  AddItem(58, r.series->TAG_CPT4Code, 13000, "");
  AddItem(59, r.series->TAG_CPT4Description, 13000, "");
  AddItem(55, r.series->TAG_Comment, 0, "");
}

void HDcmSRAppInfoProxy::AddObstetricItems(const HPatientRecord& r) {
  // The dates the user entered; the ages and due dates the obstetric
  // calculator derives from them travel as the measured values' own ages.
  const int32_t method = r.series->TAG_EDDInputType;
  const int32_t entered = r.series->TAG_EDDInputdate;
  if (method == 4) AddItem(7, PackedDateText(entered), 0, "");
  if (method == 0) AddItem(9, PackedDateText(r.series->TAG_LMP >= 0 ? r.series->TAG_LMP : entered), 0, "");
  if (method == 1) AddItem(60, PackedDateText(entered), 0, "");
  if (method == 2) AddItem(62, PackedDateText(entered), 0, "");
  if (method == 3) AddItem(11, PackedDateText(entered), 0, "");
  AddIntItem(14, r.series->TAG_Gestation, 13000);
  if (method == 2)
    for (int32_t f = 1; f <= r.series->TAG_Gestation && f <= 16; ++f) AddIntItem(64, r.series->TAG_InputGA, 21000, f);
  for (int32_t i = 15; i <= 32; ++i) AddItem(i, "", 13000, "");
}

void HDcmSRAppInfoProxy::AddCardiacItems(const HPatientRecord& r) {
  const HPatientSeriesRecord& s = r.series.fields;
  AddIntItem(71, s.TAG_HR, s.TAG_HRUnit);
  AddIntItem(72, s.TAG_BPHigh, s.TAG_BPHighUnit);
  AddIntItem(73, s.TAG_BPLow, s.TAG_BPLowUnit);
  AddIntItem(75, s.TAG_RAPress, s.TAG_RAPressUnit);
  AddFloatItem(74, CalcBodySurfaceArea(r.study->TAG_Weight, r.study->TAG_WeightUnit, r.basic->TAG_AnimalSpecies), 2000);
  const int32_t formula = r.study->TAG_BSAFomulaMode;
  if (formula == 0) AddItem(76, "F3663-01,KELD,BSA = 0.007358*WT^0.425*HT^0.725", 2000, "");
  if (formula == 1) AddItem(76, "122241,DCM,BSA = 0.007184*WT^0.425*HT^0.725", 2000, "");
  AddFloatItem(1, r.study->TAG_Height, r.study->TAG_HeightUnit);
  AddFloatItem(2, r.study->TAG_Weight, r.study->TAG_WeightUnit);
}

void HDcmSRAppInfoProxy::AddBloodPressureItems(const HPatientRecord& r) {
  const HPatientSeriesRecord& s = r.series.fields;
  const int32_t rh = s.TAG_BPRightHigh, rl = s.TAG_BPRightLow, lh = s.TAG_BPLeftHigh, ll = s.TAG_BPLeftLow;
  int32_t high = 0, low = 0;
  if (rh >= 1 && rl >= 1) {
    high = rh;
    low = rl;
  } else if (lh >= 1 && ll >= 1) {
    high = lh;
    low = ll;
  } else {
    high = rh >= 1 ? rh : lh;
    low = rl >= 1 ? rl : ll;
  }
  AddIntItem(72, high, s.TAG_BPRightHighUnit);
  AddIntItem(73, low, s.TAG_BPRightHighUnit);
}

void HDcmSRAppInfoProxy::AddImageItems(const std::vector<HDcmSRExamData::Image>& images) {
  AddIntItem(51, static_cast<int32_t>(images.size()), 0);
  for (size_t n = 0; n < images.size(); ++n) {
    auto r = std::make_unique<HDcmSRAppInfo>();
    r->m_strKey = "Img-" + std::to_string(n);
    r->m_strValues[0] = ImageClass(images[n].type);
    r->m_strValues[1] = images[n].sopInstanceUid;
    m_setAppInfo.Add(std::move(r));
  }
}

std::string HDcmSRAppInfoProxy::DumpText() const {
  std::string text;
  for (const HDcmSRAppInfo* r : m_setAppInfo.Records()) {
    text += r->m_strKey + ";" + r->m_conceptName.scheme + ";" + r->m_conceptName.value + ";" + r->m_conceptName.meaning +
            ";" + std::to_string(r->m_nValueKind) + ";";
    for (const std::string& v : r->m_strValues) text += v + ";";
    for (int32_t u : r->m_nUnits) text += std::to_string(u) + ";";
    text += std::to_string(r->m_nDerivation) + ";" + r->m_strAux1 + ";" + r->m_strAux2 + ";" + r->m_strAux3 + ";" +
            r->m_strFindingSite + ";" + r->m_strEquationCode + ";" + std::to_string(r->m_nEquationKind) + ";";
    for (const HDcmSRAppInfo* s : r->m_vpSources) text += s->m_strKey + ";";
    text += "\n";
  }
  return text;
}
