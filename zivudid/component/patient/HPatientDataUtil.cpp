#include "zivudid/component/patient/HPatientDataUtil.h"
#include "zivudid/framework/commontool/tasks/HTaskObject.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "src/kernel/HInterrupt.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/component/measure/HObDating.h"
#include "zivudid/component/patient/HExamState.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/HPatientInterfaces.h"
#include "zivudid/component/patient/HPatientManager.h"
#include "zivudid/component/patient/HPatientVerifiers.h"
#include "zivudid/framework/commontool/tasks/HFileTool.h"
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/HUnits.h"
#include "zivudid/framework/widgets/ime/HPinYinTool.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"
#include "zivudid/peripheral/file/HPathTool.h"

bool MakeTimeStampId(char* buffer, int32_t size) {
  if (!buffer || size <= 0) return false;
  MakeUniqueName(buffer, size);
  return *buffer != '\0';
}

const char* ExamTypeText(int32_t examType, int32_t subKind) {
  if (examType == 3 && subKind == 11) return "CART";
  if (examType == 5 && subKind == 6) return "KDY";
  if (examType == 6 && subKind == 23) return "MSK";
  if (examType == 6 && subKind == 24) return "NRV";
  static const char* const kNames[] = {"OB", "GYN", "CARD", "VAS", "ABD", "URO", "SMP", "PED"};
  return examType >= 0 && examType < 8 ? kNames[examType] : "";
}

const char* SexCodeKey(int32_t code) {
  static const char* const kNames[kSexCodeCount] = {"Male_Vet", "Female_Vet", "Male_Vet_neutered",
                                                    "Female_Vet_neutered", "Unknown"};
  return code >= 0 && code < kSexCodeCount ? kNames[code] : "";
}

const char* SexCodeToText(int32_t code) {
  const char* key = SexCodeKey(code);
  return *key ? Translate(key) : "";
}

void BuildOverlayInfoLine(const HPatientRecord& record, std::string& text, const HOverlayInfoSwitches& switches) {
  text.clear();
  auto add = [&text](const std::string& part) {
    if (part.empty()) return;
    if (!text.empty()) text += "  ";
    text += part;
  };
  if (switches.name) {
    char name[200];
    JoinPersonName(record.basic->TAG_PatientsFirstName.c_str(), record.basic->TAG_PatientsMiName.c_str(),
                   record.basic->TAG_PatientsLastName.c_str(), name, sizeof name, ' ');
    add(name);
  }
  if (switches.id) add(record.basic->TAG_PatientID);
  const int32_t age = record.study->TAG_PatientsAgeValue;
  if (switches.age && age >= 0) {
    std::string part = std::to_string(age);
    if (switches.ageUnit) {
      const int32_t unit = record.study->TAG_PatientsAgeUnit;
      part += unit == 21000 ? "D" : unit == 21001 ? "W" : unit == 21002 ? "M" : "Y";
    }
    add(part);
  }
  if (switches.sex) add(SexCodeToText(record.basic->TAG_PatientsSex));
}

const char* SexToDicomLetter(int32_t code) {
  return code == 0 || code == 2 ? "M" : code == 1 || code == 3 ? "F" : "O";
}

const char* SexToDicomNeutered(int32_t code) {
  return code == 2 || code == 3 ? "ALTERED" : "";
}

int32_t DicomLetterToSex(const char* letter, const char* neutered) {
  const int32_t sex = !letter ? 4 : letter[0] == 'M' ? 0 : letter[0] == 'F' ? 1 : 4;
  return sex != 4 && neutered && std::strcmp(neutered, "ALTERED") == 0 ? sex + 2 : sex;
}

const char* ObDateKindText(int32_t kind) { return GetGaBasisName(kind); }

namespace {
// The pairs in the order the lookup walks them.
constexpr struct {
  int32_t code;
  const char* text;
} kArchiveErrors[] = {
    {0, ""},
    {5, "Add server config fail"},
    {4, "Exam is not exist or in use"},
    {2, "Exam has no valid file"},
    {1, "No dicom server"},
    {9, "Open file fail!"},
    {3, "Operate database fail"},
    {7, "Prepare image data fail"},
    {6, "Prepare patient dicom data fail"},
    {10, "Patient database can't open"},
    {11, "Destination has not enough space"},
    {12, "Can't access active exam"},
    {13, "Commit burn task failed"},
    {14, "Burn task time out"},
    {15, "DICOM task time out"},
    {16, "Notify return failed"},
    {17, "Commit transaction failed"},
    {18, "There is an unspecified problem."},
};

// The decimal number of the leading digits of at most count characters (and
// never more than nine, which an int holds); 0 without one.
int32_t LeadingDigits(const char* text, size_t count) {
  int32_t value = 0;
  for (size_t i = 0; i < std::min<size_t>(count, 9) && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10 + (text[i] - '0');
  return value;
}

void Empty(char* buffer, int32_t size) {
  if (buffer && size > 0) *buffer = '\0';
}
}  // namespace

const char* ArchiveErrorKey(int32_t code) {
  for (const auto& entry : kArchiveErrors)
    if (entry.code == code) return entry.text;
  return "Failed";
}

const char* ArchiveErrorText(int32_t code) { return Translate(ArchiveErrorKey(code)); }

int32_t ExamTypeFromText(const char* text) {
  if (!text) return 8;
  static constexpr struct {
    const char* name;
    int32_t code;
  } kTypes[] = {{"ABD", 4}, {"OB", 0}, {"GYN", 1}, {"CARD", 2}, {"VAS", 3}, {"SMP", 6}, {"PED", 7}, {"URO", 5}};
  for (const auto& type : kTypes)
    if (std::strcmp(text, type.name) == 0) return type.code;
  return 8;
}

bool AgeFromDate(HDate birth, int32_t* value, int32_t* unit) {
  if (!value || !unit || !birth.IsValid()) return false;
  HDate today;
  GetCurrentDate(today);
  if (birth > today) return false;
  const int32_t days = birth.DaysBetween(today);
  if (days >= 365) {
    *value = days / 365;
    *unit = 21003;
  } else if (days > 29) {
    *value = days / 30;
    *unit = 21002;
  } else {
    *value = days;
    *unit = 21000;
  }
  return true;
}

bool ComputeAgeFromBirth(int32_t packed, int32_t* value, int32_t* unit) {
  if (value) *value = -1;
  if (unit) *unit = 21003;
  const HDate birth = HDate::HDateYMD(packed >> 16, (packed >> 8) & 0xFF, packed & 0xFF);
  if (!birth.IsValid()) return false;
  return AgeFromDate(birth, value, unit);
}

bool PackedDateToDicomText(int32_t packed, char* buffer, int32_t size) {
  Empty(buffer, size);
  const int32_t year = packed >> 16, month = (packed >> 8) & 0xFF, day = packed & 0xFF;
  if (!buffer || size <= 8 || !HDate::IsValidYMD(year, month, day)) return false;
  std::snprintf(buffer, static_cast<size_t>(size), "%.4d%.2d%.2d", year, month, day);
  return true;
}

bool DateToDicomText(HDate date, char* buffer, int32_t size) {
  Empty(buffer, size);
  if (!date.IsValid()) return false;
  return PackedDateToDicomText(PackDate(date.GetYear(), date.GetMonth(), date.GetDay()), buffer, size);
}

bool DicomTextToPackedDate(const char* text, int32_t& packed) {
  packed = 0;
  if (!text || std::strlen(text) != 8) return false;
  const int32_t year = LeadingDigits(text, 4), month = LeadingDigits(text + 4, 2), day = LeadingDigits(text + 6, 2);
  if (!HDate::IsValidYMD(year, month, day)) return false;
  packed = PackDate(year, month, day);
  return true;
}

bool DicomTextToDate(const char* text, HDate& date) {
  int32_t packed = 0;
  if (!DicomTextToPackedDate(text, packed)) return false;
  return date.SetYMD(packed >> 16, (packed >> 8) & 0xFF, packed & 0xFF);
}

bool TimeToDicomText(HTime time, char* buffer, int32_t size) {
  Empty(buffer, size);
  if (!buffer || size <= 0 || !time.IsValid()) return false;
  const std::string text = FormatDateTime(HDateTime(HDate(), time), "%H%M%S");
  const size_t length = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
  return true;
}

bool DicomTextToTime(const char* text, HTime& time) {
  if (!text || !*text) return false;
  const size_t length = std::strlen(text);
  const int32_t hours = length > 1 ? LeadingDigits(text, 2) : 0;
  const int32_t minutes = length > 3 ? LeadingDigits(text + 2, 2) : 0;
  const int32_t seconds = length > 5 ? LeadingDigits(text + 4, 2) : 0;
  if (hours > 23 || minutes > 59 || seconds > 59) return false;
  return time.Set(hours, minutes, seconds, 0);
}

bool DateTimeToDicomText(const HDateTime& dateTime, char* buffer, int32_t& size) {
  if (!buffer || !dateTime.IsValid()) {
    size = -1;
    return false;
  }
  if (size <= 14) {
    size = 15;
    return false;
  }
  std::snprintf(buffer, static_cast<size_t>(size), "%.4d%.2d%.2d%.2d%.2d%.2d", dateTime.GetYear(),
                dateTime.GetMonth(), dateTime.GetDay(), dateTime.GetHour(), dateTime.GetMinute(),
                dateTime.GetSecond());
  return true;
}

bool ParseDicomAge(int32_t& value, int32_t& unit, const char* text) {
  if (!text) return false;
  const size_t length = std::strlen(text);
  if (length <= 2) return false;
  switch (text[length - 1]) {
    case 'D': unit = 21000; break;
    case 'W': unit = 21001; break;
    case 'M': unit = 21002; break;
    default: unit = 21003; break;
  }
  value = LeadingDigits(text, length);
  return true;
}

void JoinPersonName(const char* a, const char* b, const char* c, char* buffer, int32_t size, char separator) {
  if (!buffer || size <= 0) return;
  const size_t room = static_cast<size_t>(size - 1);
  std::string joined;
  for (const char* part : {c, a, b}) {
    if (!part || !*part) continue;
    if (!joined.empty()) joined += separator;
    joined.append(part, std::min(std::strlen(part), room));
  }
  joined.resize(std::min(joined.size(), room));
  std::memcpy(buffer, joined.data(), joined.size());
  buffer[joined.size()] = '\0';
}

bool IsAgeWithinLimit(int32_t value, int32_t unit) {
  if (unit == 21002) return value <= 1800;
  if (unit == 21003) return value <= 150;
  return true;
}

float CalcBsaFromWeight(float weight, int32_t weightUnit) {
  if (weight < 0) return -1.0f;
  return CalcBodySurfaceArea(weight, weightUnit, HMeasParamMng::GetInstance()->GetSpecies());
}

float CalcBsaFromWeightAndHeight(float weight, int32_t weightUnit, float height, int32_t heightUnit) {
  if (weight < 0 || height < 0) return -1.0f;
  if (weight == 0 || height == 0) return 0.0f;
  return CalcBodySurfaceAreaHW(height, heightUnit, weight, weightUnit, HMeasParamMng::GetInstance()->GetSpecies());
}

bool FormatLength(float value, int32_t unit, int32_t displayUnit, char* buffer, int32_t size) {
  if (!buffer || size <= 0) return false;
  if (displayUnit != 3004 && displayUnit != 3003) {
    FormatValueWithUnit(value, unit, displayUnit, buffer, size);
    return true;
  }
  int32_t feet = 0;
  float inches = 0;
  SplitLengthUnits(unit, value, 3004, feet, 3003, inches);
  std::string text = std::to_string(feet) + Translate("ft");
  if (std::fabs(inches) > 1e-6) text += " " + FormatFloatString(inches, GetUnitDecimals(3003)) + GetUnitName(3003);
  std::snprintf(buffer, static_cast<size_t>(size), "%s", text.c_str());
  return true;
}

// ------------------------------------------------------------ send records

namespace {
int32_t g_sendRecordCounter = 0;
}  // namespace

void NextSendRecord(HSendRecord& record) {
  record.number = g_sendRecordCounter++;
  record.dateTime = LocalDateTimeNow();
  record.sopInstanceUid = GenerateDicomUid();
}

void ResetSendRecordCounter() { g_sendRecordCounter = 0; }

// ------------------------------------------------------------ OB dating

namespace {
// Days between two packed dates; false when either is not a date.
bool DayOf(int32_t packed, int32_t& day) {
  day = PackedDateToDay(packed);
  return day != 0;
}

// The reference lies no later than 35 days after the due date.
bool WithinEddGrace(int32_t edd, int32_t reference) {
  int32_t e = 0, r = 0;
  return edd >= 0 && DayOf(edd, e) && DayOf(reference, r) && r <= e + 35;
}

int32_t AgeByKind(int32_t obDate, int32_t kind, int32_t reference, int32_t extra) {
  switch (kind) {
    case 0: return CalcGAFromLmp(obDate, reference);
    case 1: return CalcGAFromIvf(obDate, reference);
    case 2: return CalcGAFromPreviousExam(obDate, extra, reference);
    case 3: return CalcGAFromBbt(obDate, reference);
    default: return kMeasNoValue;
  }
}

int32_t StudyDatePacked(const HPatientRecord& record) {
  HDateTime dt;
  MsToDateTime(record.study->TAG_StudyDateTime, dt);
  return dt.date.IsValid() ? PackDate(dt.date.GetYear(), dt.date.GetMonth(), dt.date.GetDay()) : kMeasNoValue;
}
}  // namespace

bool CalcGestationalAge(int32_t& out, int32_t obDate, int32_t kind, int32_t reference, int32_t extra) {
  if (obDate < 0 || obDate > reference) return false;
  const int32_t age = AgeByKind(obDate, kind, reference, extra);
  if (!IsValidGestationAge(age)) return false;
  out = age;
  return true;
}

bool CalcEddFromObDate(int32_t& out, int32_t obDate, int32_t kind, int32_t reference, int32_t extra) {
  int32_t age = 0;
  if (!CalcGestationalAge(age, obDate, kind, reference, extra)) return false;
  const int32_t edd = GetGestationDateFromGA(age, reference);
  if (edd == kMeasNoValue) return false;
  out = edd;
  return true;
}

bool CalcLmpFromEdd(int32_t& out, int32_t edd, int32_t reference) {
  if (!WithinEddGrace(edd, reference)) return false;
  const int32_t lmp = GetLmpFromEdd(edd);
  if (lmp == kMeasNoValue || !IsValidGestationAge(CalcGAFromLmp(lmp, reference))) return false;
  out = lmp;
  return true;
}

bool CalcLmpFromObDate(int32_t& out, int32_t obDate, int32_t kind, int32_t reference, int32_t extra) {
  int32_t edd = 0;
  return CalcEddFromObDate(edd, obDate, kind, reference, extra) && CalcLmpFromEdd(out, edd, reference);
}

bool CalcAgeFromEdd(int32_t& out, int32_t edd, int32_t reference) {
  if (!WithinEddGrace(edd, reference)) return false;
  const int32_t age = CalcGAFromEdd(edd, reference);
  if (!IsValidGestationAge(age)) return false;
  out = age;
  return true;
}

bool CalcConceptionDate(int32_t& out, int32_t obDate, int32_t kind, int32_t reference, int32_t extra) {
  int32_t edd = 0;
  if (!CalcEddFromObDate(edd, obDate, kind, reference, extra)) return false;
  const int32_t conception = GetConceptionFromEdd(edd);
  if (conception == kMeasNoValue) return false;
  out = conception;
  return true;
}

bool IsObDateValid(int32_t obDate, int32_t kind, int32_t extra, int32_t reference) {
  int32_t age = 0;
  if (kind == 4) return CalcAgeFromEdd(age, obDate, reference);
  if (kind == 0 && !(obDate < reference)) return false;
  if (kind < 0 || kind > 4 || obDate > reference) return false;
  return CalcGestationalAge(age, obDate, kind, reference, extra);
}

bool IsLmpPairValid(int32_t lmp, int32_t reference) {
  return lmp >= 0 && lmp <= reference && IsValidGestationAge(CalcGAFromLmp(lmp, reference));
}

// ---------------------------------------------------------------- records

bool ExamExists(const HPatientRecord& record, HInfoHandlerStrategy* reporter, bool useDefaultArchives) {
  HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
  HPatientArchives* archives =
      useDefaultArchives ? manager->GetDefaultArchives(reporter) : manager->GetCurrentArchives(reporter);
  if (!archives) return false;
  const int32_t patient = archives->FindPatientIndex(record.basic->TAG_PatientID.c_str());
  const int32_t study = archives->FindStudyIndex(patient, record.study->TAG_StudyID.c_str());
  const bool exists = archives->FindSeriesIndex(study, record.series->TAG_SeriesID.c_str()) > 0;
  manager->ReleaseArchives(archives);
  return exists;
}

void UpdateDerivedLmp(HPatientRecord& record) {
  auto& series = record.series.fields;
  int32_t lmp = -1;
  if (series.TAG_EDDInputdate > 0) {
    const int32_t reference = StudyDatePacked(record);
    const bool ok = series.TAG_EDDInputType == 4
                        ? CalcLmpFromEdd(lmp, series.TAG_EDDInputdate, reference)
                        : CalcLmpFromObDate(lmp, series.TAG_EDDInputdate, series.TAG_EDDInputType, reference,
                                            series.TAG_InputGA);
    if (!ok) lmp = -1;
  }
  series.TAG_LMP = lmp;
}

void CarryOverObDate(HPatientArchives* archives, HPatientRecord& record) {
  if (!archives || (record.study->TAG_StudyIndex > 0 && record.series->TAG_SeriesIndex > 0)) return;
  auto& series = record.series.fields;
  const int32_t patient = archives->FindPatientIndex(record.basic->TAG_PatientID.c_str());
  const int32_t latest = archives->GetLatestObExam(patient);
  HPatientRecord earlier;
  if (latest <= 0 || !archives->LoadSeries(latest, earlier)) return;
  const auto& e = earlier.series.fields;
  if (e.TAG_EDDInputdate <= 0) return;
  HDateTime when;
  MsToDateTime(e.TAG_SeriesDateTime, when);
  const int32_t earlierDate =
      when.date.IsValid() ? PackDate(when.date.GetYear(), when.date.GetMonth(), when.date.GetDay()) : kMeasNoValue;
  const int32_t today = TodayPacked();
  int32_t lmp = kMeasNoValue, kind = e.TAG_EDDInputType, date = e.TAG_EDDInputdate, age = e.TAG_InputGA;
  switch (kind) {
    case 0: lmp = date; break;
    case 2:
      // The age at the earlier exam, then the LMP from that exam's date.
      if (CalcGestationalAge(age, date, 2, earlierDate, e.TAG_InputGA)) {
        date = earlierDate;
        CalcLmpFromObDate(lmp, earlierDate, 2, today, age);
      }
      break;
    case 4: CalcLmpFromEdd(lmp, date, earlierDate); break;
    default: CalcLmpFromObDate(lmp, date, kind, earlierDate, e.TAG_InputGA); break;
  }
  const int32_t lmpDay = PackedDateToDay(lmp);
  const int32_t todayDay = PackedDateToDay(today);
  if (!lmpDay || !todayDay || todayDay - lmpDay > 315) {
    series.TAG_EDDInputdate = -1;
  } else {
    series.TAG_EDDInputType = kind;
    series.TAG_EDDInputdate = date;
    if (kind == 2) series.TAG_InputGA = age;
  }
  UpdateDerivedLmp(record);
}

void AddRecentEntry(std::vector<std::vector<std::string>>& lists, const char* text, int32_t index) {
  if (!text || !*text || index < 0 || index >= static_cast<int32_t>(lists.size())) return;
  auto& list = lists[index];
  if (std::find(list.begin(), list.end(), text) != list.end()) return;
  if (list.size() > 20) list.erase(list.begin());
  list.emplace_back(text);
}

// ---------------------------------------------------------------- export

namespace {
std::string SafeName(std::string text, size_t limit) {
  if (text.size() > limit) text.resize(limit);
  const size_t first = text.find_first_not_of(' ');
  text = first == std::string::npos ? std::string() : text.substr(first);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  HPathTool::ReplaceInvalidChars(text.data(), '_');
  return text;
}

std::string StudyStamp(const HPatientRecord& record) {
  HDateTime dt;
  MsToDateTime(record.study->TAG_StudyDateTime, dt);
  return SafeName(FormatDateTime(dt, "%Y%m%d%H%M%S"), 64);
}

bool WriteOut(const std::string& text, char* out, int32_t& length) {
  const auto needed = static_cast<int32_t>(text.size() + 1);
  const bool fits = out && needed <= length;
  if (fits) std::memcpy(out, text.c_str(), text.size() + 1);
  length = needed;
  return fits;
}

// The patient's part of an export folder name; language 13 spells it by its
// pinyin, which every medium's file system takes.
std::string PatientNamePart(const std::string& text) {
  const std::string safe = SafeName(text, 254);
  return GetValidationLanguage() == 13 ? PinYinFolderName(safe.c_str(), 254) : safe;
}
}  // namespace

bool MakeExportExamFolder(const HPatientRecord& record, const char* destination, char* out, int32_t& length) {
  const std::string last = PatientNamePart(record.basic->TAG_PatientsLastName);
  const std::string id = PatientNamePart(record.basic->TAG_PatientID);
  const std::string patient = std::string(destination ? destination : "") + "\\" + last + id;
  if (patient.size() > 256) return false;
  HPatientManagerInterface& face = GetPatientManagerInterface();
  if (face.IsAutoSendEnabled()) face.SetLastExportFolder(patient.c_str());
  const std::string exam = SafeName(ExamTypeText(record.series->TAG_ExamType, -1), 64) + StudyStamp(record);
  return WriteOut(patient + "\\" + exam, out, length);
}

bool MakeExportFileName(const HPatientRecord& record, int32_t number, int32_t fileType, char* out, int32_t& length) {
  std::string name = SafeName(ExamTypeText(record.series->TAG_ExamType, -1), 64) + StudyStamp(record);
  if (number >= 0) name += SafeName("_" + std::to_string(number), 16);
  return WriteOut(name + GetFileTypeExtension(fileType), out, length);
}

namespace {
bool LoadExamBySeries(HPatientArchives* archives, int32_t seriesIndex, HPatientRecord& record) {
  return archives && archives->LoadSeries(seriesIndex, record) &&
         archives->LoadRecord(record.series->TAG_PatientIndex, record.series->TAG_StudyIndex, seriesIndex, record);
}
}  // namespace

bool GetExportExamFolder(const char* archiveFolder, int32_t seriesIndex, const char* destination, char* out,
                         int32_t& length, HInfoHandlerStrategy* reporter) {
  HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
  HPatientArchives* archives = manager->GetArchivesByPath(archiveFolder, reporter);
  HPatientRecord record;
  const bool loaded = LoadExamBySeries(archives, seriesIndex, record);
  manager->ReleaseArchives(archives);
  if (!loaded) {
    length = -1;
    return false;
  }
  return MakeExportExamFolder(record, destination, out, length);
}

bool GetExportFilePath(HPatientArchives* archives, int32_t seriesIndex, int32_t number, int32_t fileType,
                       const char* destination, char* out, int32_t& length) {
  HPatientRecord record;
  char folder[512], name[512];
  int32_t folderLength = sizeof folder, nameLength = sizeof name;
  if (!LoadExamBySeries(archives, seriesIndex, record) ||
      !MakeExportExamFolder(record, destination, folder, folderLength) ||
      !MakeExportFileName(record, number, fileType, name, nameLength)) {
    length = -1;
    return false;
  }
  return WriteOut(std::string(folder) + "\\" + name, out, length);
}

bool ExportReports(const HPatientRecord& record, const char* folder, int32_t reportType,
                   std::vector<std::string>& files, HPatientArchives* archives) {
  const std::string target = folder ? folder : "";
  if (target.empty() || target.size() > 254 || reportType == 27 || reportType == 28) return false;
  HPatientManager* manager = HPatientManager::Instance();
  HPatientRecord current;
  manager->GetCurrentRecord(current);
  const std::string& series = record.series->TAG_SeriesID;
  HDBMeasManage* measurements = manager->GetMeasDatabase();
  std::unique_ptr<HDBMeasManage> stored;
  if (series.empty() || series != current.series->TAG_SeriesID) {
    // Another exam: its stored measurements, in a database of their own.
    MeasPatientInfo info;
    CopyFromPatientRecord(info, record);
    stored = std::make_unique<HDBMeasManage>(info, HDBMeasManage::kHistoryTable, nullptr);
    HPatientArchivesManager* archivesManager = HPatientArchivesManager::Instance();
    HPatientArchives* from = archives ? archives : archivesManager->GetCurrentArchives(nullptr);
    const bool loaded = from && from->GetExamTable() &&
                        from->GetExamTable()->LoadSeriesMeasurements(record, stored->GetEngine(),
                                                                  HDBMeasManage::kHistoryTable, false);
    if (!archives) archivesManager->ReleaseArchives(from);
    if (!loaded) return false;
    measurements = stored.get();
  }
  if (!FolderExists(target.c_str()) && !CreateFolderPath(target.c_str())) return false;
  const int32_t reports = record.series->TAG_ExamType == 0 ? std::max(1, record.series->TAG_Gestation) : 1;
  HPatientManagerInterface& face = GetPatientManagerInterface();
  for (int32_t fetus = 1; fetus <= reports; ++fetus) {
    char name[512];
    int32_t length = sizeof name;
    if (!MakeExportFileName(record, fetus, reportType, name, length)) return false;
    const std::string path = target + "\\" + name;
    if (!face.WriteReportFile(path.c_str(), fetus, measurements, record, archives, files)) return false;
  }
  return true;
}

bool ExportSeriesReports(HPatientArchives* archives, int32_t seriesIndex, const char* folder, int32_t reportType,
                         std::vector<std::string>& files) {
  HPatientRecord record;
  return archives && LoadExamBySeries(archives, seriesIndex, record) &&
         ExportReports(record, folder, reportType, files, archives);
}

bool DeleteExamFiles(HPatientArchives* archives, const HPatientQueryRecord& key,
                     const std::vector<std::string>& paths) {
  return archives && archives->DeleteExamFiles(key, paths);
}

bool DeleteExamFiles(const char* archiveFolder, const HPatientQueryRecord& key,
                     const std::vector<std::string>& paths) {
  HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
  HPatientArchives* archives = manager->GetArchivesByPath(archiveFolder, nullptr);
  const bool deleted = DeleteExamFiles(archives, key, paths);
  manager->ReleaseArchives(archives);
  return deleted;
}

bool DeleteExamFiles(const HPatientQueryRecord& key, const std::vector<std::string>& paths) {
  HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
  HPatientArchives* archives = manager->GetCurrentArchives(nullptr);
  const bool deleted = DeleteExamFiles(archives, key, paths);
  manager->ReleaseArchives(archives);
  return deleted;
}

int32_t BurnArchiveFiles(const char* discRoot, const std::vector<std::string>& files, int32_t job) {
  std::string root = discRoot ? discRoot : "";
  if (root.empty() || root.back() != '\\') root += '\\';
  const std::string staged = PatientDataSettings::Instance().patientDataFolder + "\\TempCDROMArchives";
  HBurnList list;
  for (const std::string& source : files) {
    if (source.size() <= staged.size() + 1 || source.compare(0, staged.size(), staged) != 0) return -1;
    list.push_back({source, root + source.substr(staged.size() + 1)});
  }
  if (list.empty()) return -1;
  int32_t jobId = job;
  return HBurnMng::Instance()->StartDiscBurn(list, &jobId, 0) == BURN_ACCEPTED ? 0 : 2;
}

bool IsCopyTaskStopping(HTaskObject& task) {
  const int32_t state = task.GetState();
  return state == TASK_CANCELING || state == TASK_CANCEL || state == TASK_FAILED || IsTaskAbortAll();
}

int32_t HCopyTaskStopper::OnProgress(uint64_t, uint64_t) { return IsCopyTaskStopping(m_task) ? 1 : 0; }

void CompleteExamRecord(HPatientRecord& record) {
  record.series->TAG_SeriesNumber = "1";
  if (record.basic->TAG_PatientID.empty()) {
    char id[256];
    if (MakeTimeStampId(id, sizeof id)) record.basic->TAG_PatientID = id;
  }
  if (record.study->TAG_StudyID.empty()) record.study->TAG_StudyID = GenerateDicomUid();
  if (record.series->TAG_SeriesID.empty()) record.series->TAG_SeriesID = GenerateDicomUid();
  if (record.study->TAG_StudyDateTime <= 0) {
    record.study->TAG_StudyDateTime = DateTimeToMs(LocalDateTimeNow());
    record.series->TAG_SeriesDateTime = record.study->TAG_StudyDateTime;
  }
  if (record.series->TAG_EDDInputdate > 0 && record.series->TAG_EDDInputType == 0)
    record.series->TAG_LMP = record.series->TAG_EDDInputdate;
}

int32_t PackedDate(const HDate& date) {
  int32_t y = 0, m = 0, d = 0;
  date.GetYMD(y, m, d);
  return (y << 16) | (m << 8) | d;
}

HDate DateOfMs(int64_t ms) {
  HDateTime dt;
  MsToDateTime(ms, dt);
  return dt.date;
}
