#include "zivudid/component/patient/HPatientRecord.h"

#include <cstring>
#include <type_traits>
#include <vector>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmUID.h"
#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"

namespace {
template <class T>
constexpr int32_t TypeCode() {
  if constexpr (std::is_same_v<T, int32_t>) return DB_TYPE_INT;
  if constexpr (std::is_same_v<T, int64_t>) return DB_TYPE_INT64;
  if constexpr (std::is_same_v<T, float>) return DB_TYPE_FLOAT;
  return DB_TYPE_STRING;
}

// Every column is written on insert and update except the row id's.
template <class Record, class Field>
HColumnDescriptor Column(const HDBTableDef* table, const char* name, Field Record::*member, const char* key) {
  const bool isKey = std::strcmp(name, key) == 0;
  return {table, name, FieldOffset(member), TypeCode<Field>(), !isKey, !isKey};
}
}  // namespace

const HColumnDescriptor* PatientStudyInfoColumns() {
  using R = HPatientStudyRecord;
#define H_STUDY_COLUMN(type, name, init) Column(&PatientStudyInfo, #name, &R::name, "TAG_StudyIndex"),
  static const HColumnDescriptor columns[] = {H_STUDY_FIELDS(H_STUDY_COLUMN)};
#undef H_STUDY_COLUMN
  static_assert(std::size(columns) == kPatientStudyColumnCount);
  return columns;
}

const HColumnDescriptor* PatientSeriesInfoColumns() {
  using R = HPatientSeriesRecord;
#define H_SERIES_COLUMN(type, name, init) Column(&PatientSeriesInfo, #name, &R::name, "TAG_SeriesIndex"),
  static const HColumnDescriptor columns[] = {H_SERIES_FIELDS(H_SERIES_COLUMN)};
#undef H_SERIES_COLUMN
  static_assert(std::size(columns) == kPatientSeriesColumnCount);
  return columns;
}

const HColumnDescriptor* ExamFileColumns() {
  using R = HExamFileRecord;
  const char* key = "TAG_ExamFileIndex";
  static const HColumnDescriptor columns[] = {
      Column(&ExamFiles, "TAG_ExamFileIndex", &R::TAG_ExamFileIndex, key),
      Column(&ExamFiles, "TAG_PatientIndex", &R::TAG_PatientIndex, key),
      Column(&ExamFiles, "TAG_StudyIndex", &R::TAG_StudyIndex, key),
      Column(&ExamFiles, "TAG_SeriesIndex", &R::TAG_SeriesIndex, key),
      Column(&ExamFiles, "TAG_ExamFiles", &R::TAG_ExamFiles, key),
      Column(&ExamFiles, "TAG_ImgType", &R::TAG_ImgType, key),
      Column(&ExamFiles, "TAG_ImgSavedDateTime", &R::TAG_ImgSavedDateTime, key),
      Column(&ExamFiles, "TAG_ExamFileLength", &R::TAG_ExamFileLength, key),
      Column(&ExamFiles, "TAG_InstanceNumber", &R::TAG_InstanceNumber, key),
      Column(&ExamFiles, "TAG_SOPInstanceUID", &R::TAG_SOPInstanceUID, key),
      Column(&ExamFiles, "TAG_PhotometricInterpretation", &R::TAG_PhotometricInterpretation, key)};
  static_assert(std::size(columns) == kExamFileColumnCount);
  return columns;
}

HRecordKindCache& PatientStudyKind() {
  static HRecordKindCache cache;
  return cache;
}
HRecordKindCache& PatientSeriesKind() {
  static HRecordKindCache cache;
  return cache;
}
HRecordKindCache& ExamFileKind() {
  static HRecordKindCache cache;
  return cache;
}

HPatientRecord::HPatientRecord()
    : basic(PatientBasicInfoColumns(), kPatientBasicInfoColumnCount, PatientBasicKind()),
      study(PatientStudyInfoColumns(), kPatientStudyColumnCount, PatientStudyKind()),
      series(PatientSeriesInfoColumns(), kPatientSeriesColumnCount, PatientSeriesKind()) {}

HPatientRecord& HPatientRecord::operator=(const HPatientRecord& other) {
  if (&other == this) return *this;
  basic = other.basic;
  study = other.study;
  series = other.series;
  return *this;
}

void HPatientRecord::Clear() { *this = HPatientRecord(); }

void HPatientRecord::ToStoredDateTimes() {
  study->TAG_StudyDateTime = DateTimeToMs(study->studyDateTime);
  series->TAG_SeriesDateTime = DateTimeToMs(series->seriesDateTime);
}

void HExamFileRecord::ToStoredDateTime() { TAG_ImgSavedDateTime = DateTimeToMs(savedDateTime); }

void FromStoredDateTime(HPatientStudyRecord& study) { MsToDateTime(study.TAG_StudyDateTime, study.studyDateTime); }
void FromStoredDateTime(HPatientSeriesRecord& series) {
  MsToDateTime(series.TAG_SeriesDateTime, series.seriesDateTime);
}
void FromStoredDateTime(HExamFileRecord& file) { MsToDateTime(file.TAG_ImgSavedDateTime, file.savedDateTime); }

HPatientQueryRecord MakeQueryRecord(const HPatientRecord& record) {
  HPatientQueryRecord query;
  query.patientIndex = record.basic->TAG_PatientIndex;
  query.studyIndex = record.study->TAG_StudyIndex;
  query.seriesIndex = record.series->TAG_SeriesIndex;
  return query;
}

bool IsAnonymousPatientId(const char* id) { return !id || !*id; }

const char* GetObDateBasisName(int32_t basis) { return GetGaBasisName(basis); }

const char* GetExamTypeAbbrev(int32_t examType) {
  static const char* const kNames[] = {"OB", "GYN", "CARD", "VAS", "ABD", "URO", "SMP", "PED"};
  return examType >= 0 && examType < 8 ? kNames[examType] : "";
}

HSimplePersistTree::HSimplePersistTree(const HDBTableDef* table)
    : HPersistTree(table ? TreeTableColumns(*table) : nullptr, table ? kTreeColumnCount : 0, 1) {
  SetTable(table);
  // The statements of each tree table are shared by all its trees.
  static HRecordKindCache study, series, worklist;
  HRecordKindCache* kind = table == &PatientStudyInfoEx    ? &study
                           : table == &PatientSeriesInfoEx ? &series
                           : table == &MultiWorklist       ? &worklist
                                                           : nullptr;
  if (kind) SetStatementSlots(&kind->insertId, &kind->updateId);
}

PatientDataSettings& PatientDataSettings::Instance() {
  static PatientDataSettings settings;
  return settings;
}

bool GenerateDicomUid(char* buffer, int32_t& length) {
  char uid[65] = {};
  if (!DcmUID::GenerateUID(uid) || !*uid) return false;
  const auto needed = static_cast<int32_t>(std::strlen(uid) + 1);
  if (!buffer || needed > length) {
    length = needed;
    return false;
  }
  std::memcpy(buffer, uid, static_cast<size_t>(needed));
  length = needed;
  return true;
}

std::string GenerateDicomUid() {
  char uid[256];
  int32_t length = sizeof uid;
  return GenerateDicomUid(uid, length) ? uid : "";
}
