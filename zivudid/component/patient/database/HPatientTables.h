#pragma once
// The tables of the patient database, the worklist store and the
// tele-archive list, and the descriptor arrays of the records stored in
// them: the on-disk format of those databases.
#include <cstdint>
#include <string>

#include "zivudid/component/patient/database/HDBTableDef.h"

// Registered versions of the tables and of the patient database.
constexpr int32_t kPatientBasicInfoVersion = 10210;
constexpr int32_t kPatientStudyInfoVersion = 10120;
constexpr int32_t kPatientSeriesInfoVersion = 10200;
constexpr int32_t kPatientStudyInfoExVersion = 10090;
constexpr int32_t kPatientSeriesInfoExVersion = 10050;
constexpr int32_t kExamFilesVersion = 10120;
constexpr int32_t kHistMeasTableVersion = 10020;
constexpr int32_t kWorklistTablesVersion = 10010;
constexpr int32_t kTeleArchivesListVersion = 10000;
constexpr int32_t kPatientDatabaseVersion = 10210;

extern const HDBTableDef PatientBasicInfo;
extern const HDBTableDef PatientStudyInfo;
extern const HDBTableDef PatientSeriesInfo;
extern const HDBTableDef ExamFiles;
extern const HDBTableDef HistMeasTable;
extern const HDBTableDef PatientStudyInfoEx;
extern const HDBTableDef PatientSeriesInfoEx;
extern const HDBTableDef MultiWorklist;
extern const HDBTableDef WorkListPatientInfo;
extern const HDBTableDef TeleArchivesList;
extern const HDBTableDef ExternFileInfo;

// The statement ids and SELECT text shared by every record of one kind.
struct HRecordKindCache {
  std::string select;
  int32_t insertId = -1;
  int32_t updateId = -1;
};

// The patient record (a row of PatientBasicInfo).
struct HPatientBasicRecord {
  std::string TAG_PatientID;
  int32_t TAG_PatientIndex = 0;
  int32_t TAG_PatientsSex = 4;
  std::string TAG_PatientsLastName;
  std::string TAG_PatientsFirstName;
  std::string TAG_PatientsMiName;
  int32_t TAG_Birth = -1;
  std::string TAG_PatientPath;
  std::string TAG_AnimalNumber;
  int32_t TAG_AnimalSpecies = -1;
  std::string TAG_AnimalHost;
  std::string TAG_AnimalBreed;
  std::string TAG_OtherPatientID;
  std::string TAG_PatientComment;
  std::string TAG_PatientEthnicGroup;
};

struct HExternFileRecord {
  int32_t TAG_PatientIndex = 0;
  int32_t TAG_StudyIndex = 0;
  int32_t TAG_SeriesIndex = 0;
  int32_t TAG_ExtFileType = 0;
  std::string TAG_RelExtFilePath;
};

struct HTeleArchiveRecord {
  std::string MD5Code;
  std::string FilePath;
  int64_t FileCreateDate = 0;
  int64_t FileLength = 0;
};

// One row of the patient browser list.
struct HPatientBrowserRow {
  int32_t TAG_PatientIndex = 0;
  std::string TAG_PatientID;
  int32_t TAG_StudyIndex = 0;
  std::string TAG_StudyID;
  int32_t TAG_SeriesIndex = 0;
  std::string TAG_SeriesID;
  std::string TAG_PatientsLastName;
  std::string TAG_PatientsFirstName;
  std::string TAG_PatientsMiName;
  int32_t TAG_PatientsSex = 0;
  int32_t TAG_ExamType = 0;
  int32_t TAG_ExamMode = 0;
  int32_t TAG_PatientsAgeValue = 0;
  int32_t TAG_PatientsAgeUnit = 0;
  int64_t TAG_SeriesDateTime = 0;
  int32_t TAG_ImageNumber = 0;
  int32_t TAG_ClipNumber = 0;
  int32_t TAG_ExamStatus = 0;
  int32_t TAG_StoreClientStatus = 0;
  int32_t TAG_IsBackedUp = 0;
};

struct HWorkListRow {
  int32_t TAG_PatientIndex = 0;
  std::string TAG_PatientID;
  std::string TAG_PatientsLastName;
  std::string TAG_PatientsFirstName;
  std::string TAG_PatientsMiName;
  std::string TAG_ScheduledPerformingPhysicianName;
  int32_t TAG_PatientsSex = 0;
  int32_t TAG_Birth = -1;
  std::string TAG_Accession;
  std::string TAG_ScheduledProcedureStepStartDate;
  std::string TAG_ScheduledProcedureStepDescription;
  std::string TAG_RequestedProcedureID;
};

// Descriptor arrays (built at first use, then constant) and their counts.
constexpr int32_t kPatientBasicInfoColumnCount = 15;
constexpr int32_t kExternFileInfoColumnCount = 5;
constexpr int32_t kTeleArchivesListColumnCount = 4;
constexpr int32_t kPatientBrowserColumnCount = 21;
constexpr int32_t kWorkListPatientColumnCount = 12;
const HColumnDescriptor* PatientBasicInfoColumns();
const HColumnDescriptor* ExternFileInfoColumns();
const HColumnDescriptor* TeleArchivesListColumns();
const HColumnDescriptor* PatientBrowserColumns();
const HColumnDescriptor* WorkListPatientColumns();

HRecordKindCache& PatientBasicKind();
HRecordKindCache& ExternFileKind();
HRecordKindCache& TeleArchivesKind();
HRecordKindCache& PatientBrowserKind();
HRecordKindCache& WorkListPatientKind();

// The five descriptors of a tree table (insert on all, update on TAG_UID and
// TAG_Value), unmapped, schema "main".
constexpr int32_t kTreeColumnCount = 5;
const HColumnDescriptor* TreeTableColumns(const HDBTableDef& table);
