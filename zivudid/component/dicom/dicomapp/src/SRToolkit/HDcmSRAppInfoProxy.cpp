/*
 * Turns one exam's data into keyed report records. CollectExamInfo drives it: measured values go
 * in first, then patient items, then the items chosen by the exam type, and last the images. The
 * Add methods look an item number up in the map table, build a record and put it into the shared
 * set, where the first record of a key stays, so the order of these steps decides which value
 * wins. Dates travel as packed integers and become text just before a record is made. Nothing is
 * cleared between calls, so one object serves one exam.
 */
#include "zivudid/component/dicom/dicomapp/src/SRToolkit/HDcmSRAppInfoProxy.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "zivudid/component/dicom/dicomapp/src/SRToolkit/HDcmSRIdLibrary.h"
#include "zivudid/component/measure/HObDating.h"
#include "zivudid/component/patient/HPatientDataUtil.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"

using namespace SRToolkit;

namespace {
// Numbers outside the range give an empty text; both limits keep the text to nine characters.
std::string IntText(int32_t v) { return v >= -99999999 && v <= 999999999 ? std::to_string(v) : ""; }

std::string FloatText(float v) {
  // The negated test also catches NaN, which fails both comparisons and so gives an empty text.
  // 1.5 becomes "1.50".
  if (!(v >= -9999999.0f && v <= 9999999.0f)) return {};
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(v));
  return text;
}

constexpr int32_t kConceptionDays = 14;
// The key an image row of a template reads, before the repetition's number.
constexpr const char* kImageKey = "Img-U-U-U-U-";
constexpr int32_t kMaxFetuses = 16;

// A whole number of days; false for none ("", "-1", no number).
bool ParseDays(const std::string& text, int32_t& days) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  // The whole text must be a number: "196" gives 196, while "28w" stops at the w and is refused.
  if (end == text.c_str() || *end != '\0' || v < 1 || v > 100000) return false;
  days = static_cast<int32_t>(v);
  return true;
}

}  // namespace

// The date goes through a running day number and back, so month and year ends need no care here;
// day 0 stands for no date.
int32_t HObReportCalendar::Shift(int32_t packed, int32_t days) const {
  const int32_t day = PackedDateToDay(packed);
  return day ? DayToPackedDate(day + days) : kPackedNoDate;
}

int32_t HObReportCalendar::AgeOnDueDate(int32_t edd, int32_t reference) const {
  const int32_t due = PackedDateToDay(edd), on = PackedDateToDay(reference);
  if (!due || !on) return kPackedNoDate;
  // due - m_days is day 0 of the pregnancy. With a length of 280, due day 1000 and reference day
  // 920 the age is 920 - 720 = 200; on day 720 itself it is 0, which is out of range.
  const int32_t age = on - (due - m_days);
  return age >= 1 && age <= m_days ? age : kPackedNoDate;
}

int32_t HObReportCalendar::DateOfMs(int64_t ms) {
  if (ms <= 0) return kPackedNoDate;
  HDateTime when;
  MsToDateTime(ms, when);
  return when.date.IsValid() ? PackDate(when.date.GetYear(), when.date.GetMonth(), when.date.GetDay()) : kPackedNoDate;
}

// These are DICOM's Ultrasound Image, Ultrasound Multi-frame Image and Secondary Capture Image
// storage classes. An empty result makes a reference value invalid later on.
const char* HDcmSRAppInfoProxy::ImageClassUid(int32_t type) {
  if (type == 1 || type == 16) return "1.2.840.10008.5.1.4.1.1.6.1";
  if (type == 2 || type == 17) return "1.2.840.10008.5.1.4.1.1.3.1";
  if (type == 0 || type == 14) return "1.2.840.10008.5.1.4.1.1.7";
  return "";
}

HDcmSRAppInfoProxy::HDcmSRAppInfoProxy(const HDcmSRIdLibrary& library) : m_library(library) {}

// 2024 * 65536 + 3 * 256 + 5 unpacks to "20240305", the DICOM date form. A negative number or a
// part above its limit gives an empty text.
std::string HDcmSRAppInfoProxy::PackedDateText(int32_t packed) {
  const uint32_t p = static_cast<uint32_t>(packed);
  const uint32_t y = p >> 16, m = (p >> 8) & 0xFF, d = p & 0xFF;
  if (packed < 0 || y > 3000 || m > 12 || d > 31) return {};
  char text[16];
  std::snprintf(text, sizeof text, "%.4u%.2u%.2u", y, m, d);
  return text;
}

// Makes the record of an item number from its map row. Without a row, or with neither a value nor
// a fixed code in the row, there is no record. True means a record was made, not that the set kept
// it: the result of Add is not looked at.
bool HDcmSRAppInfoProxy::AddItem(int32_t item, const std::string& value, int32_t unit, const std::string& qualifier) {
  const HDcmSRIdMap* row = m_maps.FindItemName(item);
  if (!row || (value.empty() && row->m_strCode.empty())) return false;
  auto r = std::make_unique<HDcmSRAppInfo>();
  r->m_strKey = row->m_strKey;
  // The library is asked with the bare key, before qualifier and suffix are appended.
  m_library.GetConceptName(r->m_strKey, r->m_conceptName);
  if (!qualifier.empty()) r->m_strKey += "-" + qualifier;
  if (!row->m_strSuffix.empty() && row->m_strSuffix != "n") r->m_strKey += "-" + row->m_strSuffix;
  r->m_nValueKind = row->m_nValueKind;
  // Only kind 8 takes the row's fixed code as its value; other kinds keep an empty value empty.
  r->m_strValues[0] = value.empty() && row->m_nValueKind == 8 ? row->m_strCode : value;
  r->m_nUnits[0] = unit;
  // Suffix "n" stands for a number: key "K" with qualifier 2 gives "K-2-1" to "K-2-16" and the
  // plain "K-2", while a suffix "S" gives just "K-2-S".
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
  // Negative means not set; zero is a value and makes a record.
  if (value < 0) return false;
  return AddItem(item, IntText(value), unit, qualifier > 0 ? std::to_string(qualifier) : "");
}

bool HDcmSRAppInfoProxy::AddFloatItem(int32_t item, float value, int32_t unit) {
  // Written this way round, the test refuses NaN together with negative values.
  if (!(value >= 0)) return false;
  return AddItem(item, FloatText(value), unit, "");
}

bool HDcmSRAppInfoProxy::CollectExamInfo(const HDcmSRExamData& exam) {
  HDcmSRMeasInfoSwitcher switcher(m_library, m_maps);
  switcher.Switch(exam.measured, m_setAppInfo);
  const HPatientRecord& r = exam.record;
  const int32_t type = r.series->TAG_ExamType;
  // One measured value of the other package is enough for an exam of type 0 or 1 to get the items
  // of both.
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
    // No value is passed, so of these items only those whose map row has a fixed code make
    // records.
    for (int32_t i = 33; i <= 50; ++i) AddItem(i, "", 13000, "");
  };
  if (type == 0) {
    pregnancy();
    AddObstetricItems(r, exam.measured);
    if (m_bOtherPackage) gynaecology();
  } else if (type == 1) {
    pregnancy();
    gynaecology();
    if (m_bOtherPackage) AddObstetricItems(r, exam.measured);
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
  const char sex = *SexToDicomLetter(b.TAG_PatientsSex);
  // A coded value is written as value, scheme and meaning between commas. A letter other than M or
  // F becomes unknown.
  AddItem(70, sex == 'M' ? "M,DCM,Male" : sex == 'F' ? "F,DCM,Female" : "U,DCM,Unknown sex", 13000, "");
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

// The input type says how the entered date is to be read, and the due date and the ages follow
// from it. The reference is the exam's own date, not today's, so a report made later shows the
// same ages.
void HDcmSRAppInfoProxy::AddObstetricItems(const HPatientRecord& r, const std::vector<HDcmSRMeasInfo>& measured) {
  const HPatientSeriesRecord& s = r.series.fields;
  const HObReportCalendar calendar(GestationDaysForSpecies(r.basic->TAG_AnimalSpecies));
  const int32_t reference = HObReportCalendar::DateOfMs(s.TAG_SeriesDateTime);
  const int32_t method = s.TAG_EDDInputType;
  const int32_t entered = s.TAG_EDDInputdate;
  const int32_t g = calendar.GestationDays();
  // An entered date the calculator cannot use makes no derived date; the
  // date item itself still comes out when its row has a fixed code.
  const auto date = [](int32_t item, int32_t packed) { return std::make_pair(item, packed); };
  std::vector<std::pair<int32_t, int32_t>> dates;
  int32_t lmp = kPackedNoDate;
  if (method == 4) dates = {date(7, entered), date(8, calendar.Shift(entered, -g))};
  if (method == 0) {
    // The series' own LMP goes before the entered date.
    lmp = s.TAG_LMP > 0 ? s.TAG_LMP : entered;
    dates = {date(9, lmp), date(10, calendar.Shift(lmp, g))};
  }
  // The entered date counts as day 14, so with g = 280 the due date is 280 - 14 = 266 days later.
  if (method == 1) dates = {date(60, entered), date(61, calendar.Shift(entered, g - kConceptionDays))};
  // An age of 70 days on the entered date leaves 280 - 70 = 210 days to the due date; a negative
  // age gives no due date.
  if (method == 2)
    dates = {date(62, entered),
             date(63, s.TAG_InputGA >= 0 ? calendar.Shift(entered, g - s.TAG_InputGA) : kPackedNoDate)};
  if (method == 3) dates = {date(11, entered), date(12, calendar.Shift(entered, g - kConceptionDays))};
  for (const auto& [item, packed] : dates) AddItem(item, PackedDateText(packed), 0, "");
  if (method == 3) AddIntItem(67, calendar.AgeOnDueDate(calendar.Shift(entered, g - kConceptionDays), reference), 21000);
  // The ultrasound age of fetus 1: the mean of its values' ages.
  int64_t sum = 0;
  int32_t count = 0;
  for (const HDcmSRMeasInfo& v : measured) {
    int32_t days = 0;
    if (v.m_nFetus == 1 && ParseDays(v.m_strGA, days)) {
      sum += days;
      ++count;
    }
  }
  // The division drops the rest: ages 140 and 141 give 140. Without a usable age the -1 fails the
  // range test below.
  const int32_t fetusAge = count ? static_cast<int32_t>(sum / count) : -1;
  // An age of 100 days on the exam date puts the due date 280 - 100 = 180 days after it.
  AddItem(13, PackedDateText(fetusAge >= 1 && fetusAge <= g ? calendar.Shift(reference, g - fetusAge) : kPackedNoDate),
          0, "");
  AddIntItem(14, s.TAG_Gestation, 13000);
  // The fetus number becomes the key's qualifier. A count of zero or less adds nothing.
  for (int32_t f = 1; f <= s.TAG_Gestation && f <= kMaxFetuses; ++f) {
    if (method == 0) AddIntItem(53, calendar.AgeOnDueDate(calendar.Shift(lmp, g), reference), 21000, f);
    if (method == 1)
      AddIntItem(65, calendar.AgeOnDueDate(calendar.Shift(entered, g - kConceptionDays), reference), 21000, f);
    if (method == 2) {
      AddIntItem(64, s.TAG_InputGA, 21000, f);
      // Going by the due date brings in the range check of AgeOnDueDate. An age of 70 entered for
      // a date 10 days before the exam gives 80.
      AddIntItem(66,
                 s.TAG_InputGA >= 0 ? calendar.AgeOnDueDate(calendar.Shift(entered, g - s.TAG_InputGA), reference)
                                    : kPackedNoDate,
                 21000, f);
    }
    if (method == 4) AddIntItem(68, calendar.AgeOnDueDate(entered, reference), 21000, f);
  }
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
  // A mode other than 0 or 1 leaves the equation item out.
  if (formula == 0) AddItem(76, "F3663-01,KELD,BSA = 0.007358*WT^0.425*HT^0.725", 2000, "");
  if (formula == 1) AddItem(76, "122241,DCM,BSA = 0.007184*WT^0.425*HT^0.725", 2000, "");
  AddFloatItem(1, r.study->TAG_Height, r.study->TAG_HeightUnit);
  AddFloatItem(2, r.study->TAG_Weight, r.study->TAG_WeightUnit);
}

// A pair from one arm is preferred, right before left: right 120/0 with left 118/76 gives 118/76.
// Only when neither arm has both values are the arms mixed, so right 120/0 with left 0/80 gives
// 120/80.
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
  // A template lists the images with an include repeated by their count,
  // whose rows look up a padded key with the repetition's number (from 1)
  // after it: each image is also found under that key, or the first image
  // could never be referenced.
  for (size_t n = 0; n < images.size(); ++n) {
    auto r = std::make_unique<HDcmSRAppInfo>();
    r->m_strKey = "Img-" + std::to_string(n);
    // Values 0 and 1 are the slots a reference value reads. An image of an unlisted type still
    // takes its number, so the numbers run up to the count.
    r->m_strValues[0] = ImageClassUid(images[n].type);
    r->m_strValues[1] = images[n].sopInstanceUid;
    // The copy must be taken before r is moved into the set.
    auto numbered = std::make_unique<HDcmSRAppInfo>(*r);
    numbered->m_strKey = kImageKey + std::to_string(n + 1);
    m_setAppInfo.Add(std::move(r));
    m_setAppInfo.Add(std::move(numbered));
  }
}

// Sources appear by key only, and the lines follow the set's key order, not the order of adding.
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
