#include "zivudid/component/patient/database/HPatientTables.h"

#include <map>
#include <mutex>
#include <vector>

namespace {
constexpr int32_t I = DB_TYPE_INT;
constexpr int32_t L = DB_TYPE_INT64;
constexpr int32_t F = DB_TYPE_FLOAT;
constexpr int32_t T = DB_TYPE_STRING;

// Key columns and the tables that hold the same key value.
const char* const kP = "TAG_PatientIndex";
const char* const kSt = "TAG_StudyIndex";
const char* const kSe = "TAG_SeriesIndex";

// ------------------------------------------------------ PatientBasicInfo
const HDBColumnDef kBasicColumns[] = {
    DbColumnKey("TAG_PatientIndex"),      DbColumn("TAG_PatientID", T),        DbColumn("TAG_PatientPath", T),
    DbColumn("TAG_AnimalNumber", T),      DbColumnInt("TAG_AnimalSpecies", I, 0), DbColumn("TAG_AnimalHost", T),
    DbColumn("TAG_PatientsLastName", T),  DbColumn("TAG_PatientsFirstName", T), DbColumn("TAG_PatientsMiName", T),
    DbColumn("TAG_PatientsSex", I),       DbColumn("TAG_Birth", I),            DbColumn("TAG_OtherPatientID", T),
    DbColumn("TAG_PatientComment", T),    DbColumn("TAG_PatientEthnicGroup", T),
    // Added after the first archives: rows from before read an empty breed.
    DbColumnText("TAG_AnimalBreed", "")};
const char* const kBasicKeys[] = {kP};
const char* const kBasicPRelTables[] = {"PatientStudyInfo", "PatientSeriesInfo", "ExamFiles", "HistMeasTable"};
const char* const kBasicPRelColumns[] = {kP, kP, kP, kP};
const HDBKeyRelation kBasicRelations[] = {{4, kBasicPRelTables, kBasicPRelColumns}};
const char* const kBasicIndex0[] = {"TAG_PatientID"};
const char* const kBasicIndex1[] = {"TAG_Birth"};
const char* const* const kBasicIndexes[] = {kBasicIndex0, kBasicIndex1};
const int32_t kBasicIndexCounts[] = {1, 1};

// ------------------------------------------------------ PatientStudyInfo
const HDBColumnDef kStudyColumns[] = {
    DbColumn("TAG_PatientIndex", I),       DbColumnKey("TAG_StudyIndex"),        DbColumn("TAG_StudyDateTime", L),
    DbColumn("TAG_Accession", T),          DbColumn("TAG_Discription", T),       DbColumn("TAG_RefPhy", T),
    DbColumn("TAG_StudyID", T),            DbColumn("TAG_PatientsAgeValue", I),  DbColumn("TAG_PatientsAgeUnit", I),
    DbColumn("TAG_Height", F),             DbColumn("TAG_HeightUnit", I),        DbColumn("TAG_Weight", F),
    DbColumn("TAG_WeightUnit", I),         DbColumn("TAG_BSAFomulaMode", I),     DbColumnInt("TAG_IsSmoker", I, 0),
    DbColumnInt("TAG_IsDiabetes", I, 0),   DbColumn("TAG_TotalCholesterol", F),  DbColumn("TAG_TotalCholesterolUnit", I),
    DbColumn("TAG_HDLcholesterol", F),     DbColumn("TAG_HDLcholesterolUnit", I), DbColumn("TAG_StudyPath", T)};
const char* const kStudyKeys[] = {kP, kSt};
const char* const kStudyPRelTables[] = {"PatientBasicInfo", "PatientSeriesInfo", "ExamFiles", "HistMeasTable"};
const char* const kStudyPRelColumns[] = {kP, kP, kP, kP};
const char* const kStudyStRelTables[] = {"PatientSeriesInfo", "ExamFiles", "HistMeasTable"};
const char* const kStudyStRelColumns[] = {kSt, kSt, kSt};
const HDBKeyRelation kStudyRelations[] = {{4, kStudyPRelTables, kStudyPRelColumns},
                                          {3, kStudyStRelTables, kStudyStRelColumns}};
const char* const kStudyIndex0[] = {"TAG_PatientIndex", "TAG_StudyID"};
const char* const* const kStudyIndexes[] = {kStudyIndex0};
const int32_t kStudyIndexCounts[] = {2};

// ----------------------------------------------------- PatientSeriesInfo
const HDBColumnDef kSeriesColumns[] = {
    DbColumn("TAG_PatientIndex", I),
    DbColumn("TAG_StudyIndex", I),
    DbColumnKey("TAG_SeriesIndex"),
    DbColumn("TAG_SeriesDateTime", L),
    DbColumn("TAG_SeriesInstanceUID", T),
    DbColumn("TAG_SeriesNumber", T),
    DbColumn("TAG_SeriesProtocolName", T),
    DbColumn("TAG_Comment", T),
    DbColumn("TAG_LMP", I),
    DbColumn("TAG_EDDInputdate", I),
    DbColumn("TAG_EDDInputType", I),
    DbColumn("TAG_InputGA", I),
    DbColumn("TAG_Gestation", I),
    DbColumn("TAG_GRAVIDA", I),
    DbColumn("TAG_PARA", I),
    DbColumn("TAG_Ectopic", I),
    DbColumn("TAG_ABORTA", I),
    DbColumn("TAG_RAPress", I),
    DbColumn("TAG_RAPressUnit", I),
    DbColumn("TAG_BPLow", I),
    DbColumn("TAG_BPLowUnit", I),
    DbColumn("TAG_BPHigh", I),
    DbColumn("TAG_BPHighUnit", I),
    DbColumn("TAG_HR", I),
    DbColumn("TAG_HRUnit", I),
    DbColumn("TAG_BPLeftLow", I),
    DbColumn("TAG_BPLeftLowUnit", I),
    DbColumn("TAG_BPLeftHigh", I),
    DbColumn("TAG_BPLeftHighUnit", I),
    DbColumn("TAG_BPRightLow", I),
    DbColumn("TAG_BPRightLowUnit", I),
    DbColumn("TAG_BPRightHigh", I),
    DbColumn("TAG_BPRightHighUnit", I),
    DbColumn("TAG_SerumPSA", F),
    DbColumn("TAG_SerumPSAUnit", I),
    DbColumn("TAG_PPSACoef", F),
    DbColumn("TAG_PPSACoefUnit", I),
    DbColumn("TAG_ReportDiagnose", T),
    DbColumn("TAG_ReportSymp", T),
    DbColumn("TAG_ReportComment", T),
    DbColumn("TAG_MedicalAlerts", T),
    DbColumn("TAG_ContrastAllergies", T),
    DbColumn("TAG_PregnancyStatus", T),
    DbColumn("TAG_AdditionalPatientsHistorys", T),
    DbColumn("TAG_AdmissionID", T),
    DbColumn("TAG_CurPatLocation", T),
    DbColumn("TAG_AdmDiagnosisDescription", T),
    DbColumn("TAG_NamesOfIntendedRecipientsOfResults", T),
    DbColumn("TAG_PatTransportArrange", T),
    DbColumn("TAG_PerfPhy", T),
    DbColumn("TAG_Operator", T),
    DbColumn("TAG_User", T),
    DbColumn("TAG_RequestingPhysicianName", T),
    DbColumn("TAG_RequestingService", T),
    DbColumn("TAG_ImagingServReqComments", T),
    DbColumn("TAG_Lateralit", T),
    DbColumn("TAG_SeriesPath", T),
    DbColumnInt("TAG_ExamStatus", I, 0),
    DbColumnInt("TAG_IsFromWorklist", I, 0),
    DbColumnInt("TAG_IsBackedUp", I, 0),
    DbColumn("TAG_MPPSSOPInstanceUID", T),
    DbColumn("TAG_StoreClientStatus", I),
    DbColumn("TAG_CPT4Code", T),
    DbColumn("TAG_CPT4Description", T),
    DbColumn("TAG_SeriesID", T),
    DbColumnInt("TAG_ExamType", I, 0),
    DbColumnInt("TAG_ExamMode", I, 0),
    DbColumnInt("TAG_ProbeId", I, 0),
    DbColumnInt("TAG_IsMeasChanged", I, 0),
    DbColumnText("TAG_PrimaryIndications", ""),
    DbColumnText("TAG_SecondaryIndications", ""),
    DbColumnInt("TAG_MaxImgInstanceNumber", I, 0),
    DbColumnInt("TAG_ImageNumber", I, 0),
    DbColumnInt("TAG_ClipNumber", I, 0)};
const char* const kSeriesKeys[] = {kP, kSt, kSe};
const char* const kSeriesPRelTables[] = {"PatientBasicInfo", "PatientStudyInfo", "ExamFiles", "HistMeasTable"};
const char* const kSeriesPRelColumns[] = {kP, kP, kP, kP};
const char* const kSeriesStRelTables[] = {"PatientStudyInfo", "ExamFiles", "HistMeasTable"};
const char* const kSeriesStRelColumns[] = {kSt, kSt, kSt};
const char* const kSeriesSeRelTables[] = {"ExamFiles", "HistMeasTable"};
const char* const kSeriesSeRelColumns[] = {kSe, kSe};
const HDBKeyRelation kSeriesRelations[] = {{4, kSeriesPRelTables, kSeriesPRelColumns},
                                           {3, kSeriesStRelTables, kSeriesStRelColumns},
                                           {2, kSeriesSeRelTables, kSeriesSeRelColumns}};
const char* const kSeriesIndex0[] = {"TAG_StudyIndex", "TAG_SeriesID"};
const char* const kSeriesIndex1[] = {"TAG_SeriesDateTime"};
const char* const kSeriesIndex2[] = {"TAG_Operator"};
const char* const* const kSeriesIndexes[] = {kSeriesIndex0, kSeriesIndex1, kSeriesIndex2};
const int32_t kSeriesIndexCounts[] = {2, 1, 1};

// ------------------------------------------------------------- ExamFiles
const HDBColumnDef kFileColumns[] = {
    DbColumnKey("TAG_ExamFileIndex"),   DbColumn("TAG_PatientIndex", I),    DbColumn("TAG_StudyIndex", I),
    DbColumn("TAG_SeriesIndex", I),     DbColumn("TAG_ExamFiles", T),       DbColumn("TAG_ImgType", I),
    DbColumn("TAG_ImgSavedDateTime", L), DbColumn("TAG_ExamFileLength", L), DbColumnInt("TAG_InstanceNumber", I, 0),
    DbColumn("TAG_SOPInstanceUID", T),  DbColumn("TAG_PhotometricInterpretation", T)};
const char* const kSeriesLevelKeys[] = {kP, kSt, kSe};
const char* const kFilePRelTables[] = {"PatientBasicInfo", "PatientStudyInfo", "PatientSeriesInfo", "HistMeasTable"};
const char* const kFileStRelTables[] = {"PatientStudyInfo", "PatientSeriesInfo", "HistMeasTable"};
const char* const kFileSeRelTables[] = {"PatientSeriesInfo", "HistMeasTable"};
const HDBKeyRelation kFileRelations[] = {{4, kFilePRelTables, kSeriesPRelColumns},
                                         {3, kFileStRelTables, kSeriesStRelColumns},
                                         {2, kFileSeRelTables, kSeriesSeRelColumns}};
const char* const kFileIndex0[] = {"TAG_SeriesIndex", "TAG_ExamFiles"};
const char* const* const kFileIndexes[] = {kFileIndex0};
const int32_t kFileIndexCounts[] = {2};

// --------------------------------------------------------- HistMeasTable
const HDBColumnDef kHistColumns[] = {
    DbColumn("TAG_PatientIndex", I), DbColumn("TAG_StudyIndex", I), DbColumn("TAG_SeriesIndex", I),
    DbColumn("Category", I),         DbColumn("StudyId", I),        DbColumn("StudyGUId", T),
    DbColumn("MeasId", I),           DbColumn("MeasGUId", T),       DbColumn("Qualifier", T),
    DbColumn("DataId", I),           DbColumn("DataGUId", T),       DbColumn("DataItemId", I),
    DbColumnInt("ResultNo", I, 0),   DbColumn("Value", T),          DbColumnInt("Edit", I, 0),
    DbColumn("Unit", I),             DbColumn("DataType", I),       DbColumnInt("Valid", I, 1),
    DbColumn("ScanMode", I)};
const char* const kHistPRelTables[] = {"PatientBasicInfo", "PatientStudyInfo", "PatientSeriesInfo", "ExamFiles"};
const char* const kHistStRelTables[] = {"PatientStudyInfo", "PatientSeriesInfo", "ExamFiles"};
const char* const kHistSeRelTables[] = {"PatientSeriesInfo", "ExamFiles"};
const HDBKeyRelation kHistRelations[] = {{4, kHistPRelTables, kSeriesPRelColumns},
                                         {3, kHistStRelTables, kSeriesStRelColumns},
                                         {2, kHistSeRelTables, kSeriesSeRelColumns}};
const char* const kHistIndex0[] = {"TAG_SeriesIndex"};
const char* const kHistIndex1[] = {"TAG_PatientIndex", "DataId", "Qualifier"};
const char* const* const kHistIndexes[] = {kHistIndex0, kHistIndex1};
const int32_t kHistIndexCounts[] = {1, 3};

// ------------------------------------------------------------ tree tables
const HDBColumnDef kTreeColumns[] = {DbColumn("TAG_TreeID", I), DbColumn("TAG_UID", I), DbColumn("TAG_ParentUID", I),
                                     DbColumn("TAG_Tag", L), DbColumn("TAG_Value", T)};
const char* const kTreeIndex0[] = {"TAG_TreeID"};
const char* const* const kTreeIndexes[] = {kTreeIndex0};
const int32_t kTreeIndexCounts[] = {1};

// ---------------------------------------------------- WorkListPatientInfo
const HDBColumnDef kWorklistColumns[] = {
    DbColumnKey("TAG_PatientIndex"),
    DbColumn("TAG_PatientID", T),
    DbColumn("TAG_PatientsLastName", T),
    DbColumn("TAG_PatientsFirstName", T),
    DbColumn("TAG_PatientsMiName", T),
    DbColumn("TAG_PatientsSex", I),
    DbColumn("TAG_Birth", I),
    DbColumn("TAG_OtherPatientID", T),
    DbColumn("TAG_PatientComment", T),
    DbColumn("TAG_PatientEthnicGroup", T),
    DbColumn("TAG_StudyInstanceUID", T),
    DbColumn("TAG_PatientsAgeValue", I),
    DbColumn("TAG_PatientsAgeUnit", I),
    DbColumn("TAG_Accession", T),
    DbColumn("TAG_Height", F),
    DbColumn("TAG_HeightUnit", I),
    DbColumn("TAG_Weight", F),
    DbColumn("TAG_WeightUnit", I),
    DbColumn("TAG_LMP", I),
    DbColumn("TAG_ReferringPhysicianName", T),
    DbColumn("TAG_RequestingPhysicianName", T),
    DbColumn("TAG_ScheduledStationAETitle", T),
    DbColumn("TAG_ScheduledProcedureStepID", T),
    DbColumn("TAG_ScheduledProcedureStepStartDate", T),
    DbColumn("TAG_ScheduledProcedureStepStartTime", T),
    DbColumn("TAG_ScheduledPerformingPhysicianName", T),
    DbColumn("TAG_ScheduledProcedureStepDescription", T),
    DbColumn("TAG_ScheduledProtocolCodeValue", T),
    DbColumn("TAG_ScheduledProtocolCodeSchemeDesignator", T),
    DbColumn("TAG_ScheduledProtocolCodeSchemeVersion", T),
    DbColumn("TAG_ScheduledProtocolCodeMeaning", T),
    DbColumn("TAG_RequestedProcedureDescription", T),
    DbColumn("TAG_RequestedProcedureCodeValue", T),
    DbColumn("TAG_RequestedProcedureCodeSchemeDesignator", T),
    DbColumn("TAG_RequestedProcedureCodeMeaning", T),
    DbColumn("TAG_RequestedProcedureID", T),
    DbColumn("TAG_RequestedProcedureCodeVersion", T),
    DbColumn("TAG_ReferencedSOPInstanceUID", T),
    DbColumn("TAG_ReferencedSOPClassUID", T)};
const char* const kWorklistIndex0[] = {"TAG_PatientID"};
const char* const kWorklistIndex1[] = {"TAG_PatientsLastName", "TAG_PatientsFirstName", "TAG_PatientsMiName"};
const char* const kWorklistIndex2[] = {"TAG_Accession"};
const char* const kWorklistIndex3[] = {"TAG_RequestedProcedureID"};
const char* const kWorklistIndex4[] = {"TAG_ScheduledProcedureStepStartDate"};
const char* const* const kWorklistIndexes[] = {kWorklistIndex0, kWorklistIndex1, kWorklistIndex2, kWorklistIndex3,
                                               kWorklistIndex4};
const int32_t kWorklistIndexCounts[] = {1, 3, 1, 1, 1};

// ------------------------------------------------------ TeleArchivesList
const HDBColumnDef kTeleColumns[] = {DbColumn("MD5Code", T), DbColumn("FilePath", T), DbColumn("FileCreateDate", L),
                                     DbColumn("FileLength", L)};

// -------------------------------------------------------- ExternFileInfo
const HDBColumnDef kExternColumns[] = {DbColumn("TAG_PatientIndex", I), DbColumn("TAG_StudyIndex", I),
                                       DbColumn("TAG_SeriesIndex", I), DbColumn("TAG_ExtFileType", I),
                                       DbColumn("TAG_RelExtFilePath", T)};
const char* const kExternIndex0[] = {"TAG_PatientIndex"};
const char* const* const kExternIndexes[] = {kExternIndex0};
const int32_t kExternIndexCounts[] = {1};

template <size_t N>
constexpr int32_t Count(const HDBColumnDef (&)[N]) {
  return static_cast<int32_t>(N);
}
}  // namespace

const HDBTableDef PatientBasicInfo = {"PatientBasicInfo", kBasicColumns, Count(kBasicColumns), kBasicKeys, 1,
                                      kBasicRelations, kBasicIndexes, kBasicIndexCounts, 2, nullptr, nullptr,
                                      nullptr, 0};
const HDBTableDef PatientStudyInfo = {"PatientStudyInfo", kStudyColumns, Count(kStudyColumns), kStudyKeys, 2,
                                      kStudyRelations, kStudyIndexes, kStudyIndexCounts, 1, nullptr, nullptr,
                                      nullptr, 0};
const HDBTableDef PatientSeriesInfo = {"PatientSeriesInfo", kSeriesColumns, Count(kSeriesColumns), kSeriesKeys, 3,
                                       kSeriesRelations, kSeriesIndexes, kSeriesIndexCounts, 3, nullptr, nullptr,
                                       nullptr, 0};
const HDBTableDef ExamFiles = {"ExamFiles", kFileColumns, Count(kFileColumns), kSeriesLevelKeys, 3, kFileRelations,
                               kFileIndexes, kFileIndexCounts, 1, nullptr, nullptr, nullptr, 0};
const HDBTableDef HistMeasTable = {"HistMeasTable", kHistColumns, Count(kHistColumns), kSeriesLevelKeys, 3,
                                   kHistRelations, kHistIndexes, kHistIndexCounts, 2, nullptr, nullptr, nullptr, 0};
const HDBTableDef PatientStudyInfoEx = {"PatientStudyInfoEx", kTreeColumns, Count(kTreeColumns), nullptr, 0, nullptr,
                                        kTreeIndexes, kTreeIndexCounts, 1, nullptr, nullptr, nullptr, 0};
const HDBTableDef PatientSeriesInfoEx = {"PatientSeriesInfoEx", kTreeColumns, Count(kTreeColumns), nullptr, 0,
                                         nullptr, kTreeIndexes, kTreeIndexCounts, 1, nullptr, nullptr, nullptr, 0};
const HDBTableDef MultiWorklist = {"MultiWorklist", kTreeColumns, Count(kTreeColumns), nullptr, 0, nullptr,
                                   kTreeIndexes, kTreeIndexCounts, 1, nullptr, nullptr, nullptr, 0};
const HDBTableDef WorkListPatientInfo = {"WorkListPatientInfo", kWorklistColumns, Count(kWorklistColumns), nullptr, 0,
                                         nullptr, kWorklistIndexes, kWorklistIndexCounts, 5, nullptr, nullptr,
                                         nullptr, 0};
const HDBTableDef TeleArchivesList = {"TeleArchivesList", kTeleColumns, Count(kTeleColumns), nullptr, 0, nullptr,
                                      nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0};
const HDBTableDef ExternFileInfo = {"ExternFileInfo", kExternColumns, Count(kExternColumns), nullptr, 0, nullptr,
                                    kExternIndexes, kExternIndexCounts, 1, nullptr, nullptr, nullptr, 0};

// ------------------------------------------------------------ descriptors

const HColumnDescriptor* PatientBasicInfoColumns() {
  using R = HPatientBasicRecord;
  const HDBTableDef* t = &PatientBasicInfo;
  static const HColumnDescriptor columns[] = {
      {t, "TAG_PatientIndex", FieldOffset(&R::TAG_PatientIndex), I, false, false},
      {t, "TAG_PatientID", FieldOffset(&R::TAG_PatientID), T, true, false},
      {t, "TAG_PatientPath", FieldOffset(&R::TAG_PatientPath), T, true, false},
      {t, "TAG_PatientsLastName", FieldOffset(&R::TAG_PatientsLastName), T, true, true},
      {t, "TAG_PatientsFirstName", FieldOffset(&R::TAG_PatientsFirstName), T, true, true},
      {t, "TAG_PatientsMiName", FieldOffset(&R::TAG_PatientsMiName), T, true, true},
      {t, "TAG_PatientsSex", FieldOffset(&R::TAG_PatientsSex), I, true, true},
      {t, "TAG_Birth", FieldOffset(&R::TAG_Birth), I, true, true},
      {t, "TAG_OtherPatientID", FieldOffset(&R::TAG_OtherPatientID), T, true, true},
      {t, "TAG_PatientComment", FieldOffset(&R::TAG_PatientComment), T, true, true},
      {t, "TAG_PatientEthnicGroup", FieldOffset(&R::TAG_PatientEthnicGroup), T, true, true},
      {t, "TAG_AnimalNumber", FieldOffset(&R::TAG_AnimalNumber), T, true, true},
      {t, "TAG_AnimalSpecies", FieldOffset(&R::TAG_AnimalSpecies), I, true, true},
      {t, "TAG_AnimalHost", FieldOffset(&R::TAG_AnimalHost), T, true, true},
      {t, "TAG_AnimalBreed", FieldOffset(&R::TAG_AnimalBreed), T, true, true}};
  static_assert(std::size(columns) == kPatientBasicInfoColumnCount);
  return columns;
}

const HColumnDescriptor* ExternFileInfoColumns() {
  using R = HExternFileRecord;
  const HDBTableDef* t = &ExternFileInfo;
  static const HColumnDescriptor columns[] = {
      {t, "TAG_PatientIndex", FieldOffset(&R::TAG_PatientIndex), I, true, false},
      {t, "TAG_StudyIndex", FieldOffset(&R::TAG_StudyIndex), I, true, false},
      {t, "TAG_SeriesIndex", FieldOffset(&R::TAG_SeriesIndex), I, true, false},
      {t, "TAG_ExtFileType", FieldOffset(&R::TAG_ExtFileType), I, true, false},
      {t, "TAG_RelExtFilePath", FieldOffset(&R::TAG_RelExtFilePath), T, true, false}};
  static_assert(std::size(columns) == kExternFileInfoColumnCount);
  return columns;
}

const HColumnDescriptor* TeleArchivesListColumns() {
  using R = HTeleArchiveRecord;
  const HDBTableDef* t = &TeleArchivesList;
  static const HColumnDescriptor columns[] = {{t, "MD5Code", FieldOffset(&R::MD5Code), T, true, false},
                                              {t, "FilePath", FieldOffset(&R::FilePath), T, true, false},
                                              {t, "FileCreateDate", FieldOffset(&R::FileCreateDate), L, true, false},
                                              {t, "FileLength", FieldOffset(&R::FileLength), L, true, false}};
  static_assert(std::size(columns) == kTeleArchivesListColumnCount);
  return columns;
}

const HColumnDescriptor* PatientBrowserColumns() {
  using R = HPatientBrowserRow;
  const HDBTableDef* se = &PatientSeriesInfo;
  const HDBTableDef* st = &PatientStudyInfo;
  const HDBTableDef* b = &PatientBasicInfo;
  static const HColumnDescriptor columns[] = {
      HColumnDescriptor::Reader(se, "TAG_SeriesIndex", FieldOffset(&R::TAG_SeriesIndex), I),
      HColumnDescriptor::Reader(se, "TAG_SeriesID", FieldOffset(&R::TAG_SeriesID), T),
      HColumnDescriptor::Reader(se, "TAG_SeriesDateTime", FieldOffset(&R::TAG_SeriesDateTime), L),
      HColumnDescriptor::Reader(se, "TAG_ExamType", FieldOffset(&R::TAG_ExamType), I),
      HColumnDescriptor::Reader(se, "TAG_ExamMode", FieldOffset(&R::TAG_ExamMode), I),
      HColumnDescriptor::Reader(se, "TAG_ImageNumber", FieldOffset(&R::TAG_ImageNumber), I),
      HColumnDescriptor::Reader(se, "TAG_ClipNumber", FieldOffset(&R::TAG_ClipNumber), I),
      HColumnDescriptor::Reader(se, "TAG_ExamStatus", FieldOffset(&R::TAG_ExamStatus), I),
      HColumnDescriptor::Reader(se, "TAG_StoreClientStatus", FieldOffset(&R::TAG_StoreClientStatus), I),
      HColumnDescriptor::Reader(se, "TAG_IsBackedUp", FieldOffset(&R::TAG_IsBackedUp), I),
      HColumnDescriptor::Reader(se, "TAG_SeriesIndex", FieldOffset(&R::TAG_SeriesIndex), I),
      HColumnDescriptor::Reader(st, "TAG_StudyIndex", FieldOffset(&R::TAG_StudyIndex), I),
      HColumnDescriptor::Reader(st, "TAG_StudyID", FieldOffset(&R::TAG_StudyID), T),
      HColumnDescriptor::Reader(st, "TAG_PatientsAgeValue", FieldOffset(&R::TAG_PatientsAgeValue), I),
      HColumnDescriptor::Reader(st, "TAG_PatientsAgeUnit", FieldOffset(&R::TAG_PatientsAgeUnit), I),
      HColumnDescriptor::Reader(b, "TAG_PatientIndex", FieldOffset(&R::TAG_PatientIndex), I),
      HColumnDescriptor::Reader(b, "TAG_PatientID", FieldOffset(&R::TAG_PatientID), T),
      HColumnDescriptor::Reader(b, "TAG_PatientsLastName", FieldOffset(&R::TAG_PatientsLastName), T),
      HColumnDescriptor::Reader(b, "TAG_PatientsFirstName", FieldOffset(&R::TAG_PatientsFirstName), T),
      HColumnDescriptor::Reader(b, "TAG_PatientsMiName", FieldOffset(&R::TAG_PatientsMiName), T),
      HColumnDescriptor::Reader(b, "TAG_PatientsSex", FieldOffset(&R::TAG_PatientsSex), I)};
  static_assert(std::size(columns) == kPatientBrowserColumnCount);
  return columns;
}

const HColumnDescriptor* WorkListPatientColumns() {
  using R = HWorkListRow;
  const HDBTableDef* t = &WorkListPatientInfo;
  static const HColumnDescriptor columns[] = {
      {t, "TAG_PatientIndex", FieldOffset(&R::TAG_PatientIndex), I, false, false},
      {t, "TAG_PatientID", FieldOffset(&R::TAG_PatientID), T, true, true},
      {t, "TAG_PatientsLastName", FieldOffset(&R::TAG_PatientsLastName), T, true, true},
      {t, "TAG_PatientsFirstName", FieldOffset(&R::TAG_PatientsFirstName), T, true, true},
      {t, "TAG_PatientsMiName", FieldOffset(&R::TAG_PatientsMiName), T, true, true},
      {t, "TAG_PatientsSex", FieldOffset(&R::TAG_PatientsSex), I, true, true},
      {t, "TAG_Birth", FieldOffset(&R::TAG_Birth), I, true, true},
      {t, "TAG_Accession", FieldOffset(&R::TAG_Accession), T, true, true},
      {t, "TAG_ScheduledProcedureStepStartDate", FieldOffset(&R::TAG_ScheduledProcedureStepStartDate), T, true, true},
      {t, "TAG_ScheduledProcedureStepDescription", FieldOffset(&R::TAG_ScheduledProcedureStepDescription), T, true,
       true},
      {t, "TAG_RequestedProcedureID", FieldOffset(&R::TAG_RequestedProcedureID), T, true, true},
      {t, "TAG_ScheduledPerformingPhysicianName", FieldOffset(&R::TAG_ScheduledPerformingPhysicianName), T, true,
       true}};
  static_assert(std::size(columns) == kWorkListPatientColumnCount);
  return columns;
}

HRecordKindCache& PatientBasicKind() {
  static HRecordKindCache cache;
  return cache;
}
HRecordKindCache& ExternFileKind() {
  static HRecordKindCache cache;
  return cache;
}
HRecordKindCache& TeleArchivesKind() {
  static HRecordKindCache cache;
  return cache;
}
HRecordKindCache& PatientBrowserKind() {
  static HRecordKindCache cache;
  return cache;
}
HRecordKindCache& WorkListPatientKind() {
  static HRecordKindCache cache;
  return cache;
}

const HColumnDescriptor* TreeTableColumns(const HDBTableDef& table) {
  static std::mutex lock;
  static std::map<const HDBTableDef*, std::vector<HColumnDescriptor>> arrays;
  std::lock_guard<std::mutex> guard(lock);
  auto& columns = arrays[&table];
  if (columns.empty()) {
    const HDBTableDef* t = &table;
    columns = {{t, "TAG_TreeID", HColumnDescriptor::kNoField, I, true, false},
               {t, "TAG_UID", HColumnDescriptor::kNoField, I, true, true},
               {t, "TAG_ParentUID", HColumnDescriptor::kNoField, I, true, false},
               {t, "TAG_Tag", HColumnDescriptor::kNoField, L, true, false},
               {t, "TAG_Value", HColumnDescriptor::kNoField, T, true, true}};
  }
  return columns.data();
}
