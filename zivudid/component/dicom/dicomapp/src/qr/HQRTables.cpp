#include "zivudid/component/dicom/dicomapp/src/qr/HQRTables.h"

#include <array>

#include "zivudid/component/patient/database/HDBSession.h"

namespace {
constexpr int32_t I = DB_TYPE_INT;
constexpr int32_t L = DB_TYPE_INT64;
constexpr int32_t T = DB_TYPE_STRING;

template <size_t N>
constexpr int32_t Count(const HDBColumnDef (&)[N]) {
  return static_cast<int32_t>(N);
}

// ------------------------------------------------------------ studies
const HDBColumnDef kStudyColumns[] = {
    DbColumnKey("TAG_PatientIndex"),
    DbColumn("TAG_PatientID", T),
    DbColumn("TAG_PatientLastName", T),
    DbColumn("TAG_PatientFirstName", T),
    DbColumn("TAG_PatientsMiName", T),
    DbColumn("TAG_PatientsSex", I),
    DbColumn("TAG_Birth", T),
    DbColumn("TAG_Accession", T),
    DbColumn("TAG_ExamDate", T),
    DbColumn("TAG_ScheduledPerformingPhysicianName", T),
    DbColumn("TAG_ExamDescription", T),
    DbColumn("TAG_StudyID", T),
    DbColumn("TAG_ExamTime", T),
    DbColumn("TAG_RetrieveStatus", I),
    DbColumn("TAG_StudyInstanceUID", T),
};
const char* const kStudyIndex0[] = {"TAG_PatientID"};
const char* const kStudyIndex1[] = {"TAG_PatientLastName", "TAG_PatientFirstName", "TAG_PatientsMiName"};
const char* const kStudyIndex2[] = {"TAG_Accession"};
const char* const kStudyIndex3[] = {"TAG_StudyID"};
const char* const kStudyIndex4[] = {"TAG_ExamDate"};
const char* const kStudyIndex5[] = {"TAG_RetrieveStatus"};
const char* const kStudyIndex6[] = {"TAG_StudyInstanceUID"};
const char* const kStudyIndex7[] = {"TAG_PatientsSex"};
const char* const kStudyIndex8[] = {"TAG_Birth"};
const char* const* const kStudyIndexes[] = {kStudyIndex0, kStudyIndex1, kStudyIndex2, kStudyIndex3, kStudyIndex4,
                                            kStudyIndex5, kStudyIndex6, kStudyIndex7, kStudyIndex8};
const int32_t kStudyIndexCounts[] = {1, 3, 1, 1, 1, 1, 1, 1, 1};

// ------------------------------------------------------------- series
const HDBColumnDef kSeriesColumns[] = {
    DbColumnKey("TAG_SeriesIndex"),      DbColumn("TAG_Modality", T),         DbColumn("TAG_SeriesNumber", T),
    DbColumn("TAG_NumOfRefInstances", T), DbColumn("TAG_StudyInstanceUID", T), DbColumn("TAG_SeriesInstanceUID", T),
};
const char* const kSeriesIndex0[] = {"TAG_StudyInstanceUID"};
const char* const kSeriesIndex1[] = {"TAG_SeriesInstanceUID"};
const char* const* const kSeriesIndexes[] = {kSeriesIndex0, kSeriesIndex1};
const int32_t kSeriesIndexCounts[] = {1, 1};

// ------------------------------------------------------------- images
// The series column's name ends in a blank, as the archive has always
// written it; statements carry names unquoted, so SQL sees the name
// without it, and the same text serves the index and every statement.
const char* const kImgSeriesColumn = "TAG_Img_SeriesInstanceUID ";
const HDBColumnDef kImageColumns[] = {
    DbColumnKey("TAG_Img_Index"),
    DbColumn("TAG_Img_InstanceNumbers", T),
    DbColumn("TAG_Img_SOPClassUID", T),
    DbColumn("TAG_Img_RelatedGeneralSOPClassUID", T),
    DbColumn(kImgSeriesColumn, T),
    DbColumn("TAG_Img_SOPInstanceUID", T),
    DbColumn("TAG_Img_StudyInstanceUID", T),
};
const char* const kImageIndex0[] = {"TAG_Img_SOPInstanceUID"};
const char* const kImageIndex1[] = {kImgSeriesColumn};
const char* const kImageIndex2[] = {"TAG_Img_StudyInstanceUID"};
const char* const* const kImageIndexes[] = {kImageIndex0, kImageIndex1, kImageIndex2};
const int32_t kImageIndexCounts[] = {1, 1, 1};

// ------------------------------------------------------- result trees
const HDBColumnDef kTreeColumns[] = {DbColumn("TAG_MultiQR_TreeID", I), DbColumn("TAG_MultiQR_UID", I),
                                     DbColumn("TAG_MultiQR_ParentUID", I), DbColumn("TAG_MultiQR_Tag", L),
                                     DbColumn("TAG_MultiQR_Value", T)};
const char* const kTreeIndex0[] = {"TAG_MultiQR_TreeID"};
const char* const* const kTreeIndexes[] = {kTreeIndex0};
const int32_t kTreeIndexCounts[] = {1};

constexpr HDBTableDef Table(const char* name, const HDBColumnDef* columns, int32_t count,
                            const char* const* const* indexes, const int32_t* indexCounts, int32_t indexCount) {
  return {name, columns, count, nullptr, 0, nullptr, indexes, indexCounts, indexCount, nullptr, nullptr, nullptr, 0};
}
}  // namespace

const HDBTableDef QRTableName = Table("QRTableName", kStudyColumns, Count(kStudyColumns), kStudyIndexes,
                                      kStudyIndexCounts, 9);
const HDBTableDef Series_QRTableName = Table("Series_QRTableName", kSeriesColumns, Count(kSeriesColumns),
                                             kSeriesIndexes, kSeriesIndexCounts, 2);
const HDBTableDef Img_QRTableName = Table("Img_QRTableName", kImageColumns, Count(kImageColumns), kImageIndexes,
                                          kImageIndexCounts, 3);
const HDBTableDef MultiQR = Table("MultiQR", kTreeColumns, Count(kTreeColumns), kTreeIndexes, kTreeIndexCounts, 1);
const HDBTableDef Series_MultiQR = Table("Series_MultiQR", kTreeColumns, Count(kTreeColumns), kTreeIndexes,
                                         kTreeIndexCounts, 1);
const HDBTableDef Img_MultiQR = Table("Img_MultiQR", kTreeColumns, Count(kTreeColumns), kTreeIndexes,
                                      kTreeIndexCounts, 1);

const HColumnDescriptor* QRStudyColumns() {
  using R = DcmAppStruct::QueryResult;
  const HDBTableDef* t = &QRTableName;
  // The database assigns the key; it is read back after an insert.
  static const HColumnDescriptor columns[] = {
      {t, "TAG_PatientIndex", FieldOffset(&R::key), I, false, false},
      {t, "TAG_PatientID", FieldOffset(&R::patientId), T, true, true},
      {t, "TAG_PatientLastName", FieldOffset(&R::lastName), T, true, true},
      {t, "TAG_PatientFirstName", FieldOffset(&R::firstName), T, true, true},
      {t, "TAG_PatientsMiName", FieldOffset(&R::middleName), T, true, true},
      {t, "TAG_PatientsSex", FieldOffset(&R::sex), I, true, true},
      {t, "TAG_Birth", FieldOffset(&R::birthDate), T, true, true},
      {t, "TAG_Accession", FieldOffset(&R::accessionNumber), T, true, true},
      {t, "TAG_ExamDate", FieldOffset(&R::examDate), T, true, true},
      {t, "TAG_ScheduledPerformingPhysicianName", FieldOffset(&R::scheduledPhysician), T, true,
       true},
      {t, "TAG_ExamDescription", FieldOffset(&R::examDescription), T, true, true},
      {t, "TAG_StudyID", FieldOffset(&R::studyId), T, true, true},
      {t, "TAG_ExamTime", FieldOffset(&R::examTime), T, true, true},
      {t, "TAG_RetrieveStatus", FieldOffset(&R::retrieveStatus), I, true, true},
      {t, "TAG_StudyInstanceUID", FieldOffset(&R::studyInstanceUid), T, true, true},
  };
  return columns;
}

const HColumnDescriptor* QRSeriesColumns() {
  using R = DcmAppStruct::SeriesRecord;
  const HDBTableDef* t = &Series_QRTableName;
  static const HColumnDescriptor columns[] = {
      {t, "TAG_SeriesIndex", FieldOffset(&R::key), I, false, false},
      {t, "TAG_Modality", FieldOffset(&R::modality), T, true, true},
      {t, "TAG_SeriesNumber", FieldOffset(&R::seriesNumber), T, true, true},
      {t, "TAG_NumOfRefInstances", FieldOffset(&R::relatedInstances), T, true, true},
      {t, "TAG_StudyInstanceUID", FieldOffset(&R::studyInstanceUid), T, true, true},
      {t, "TAG_SeriesInstanceUID", FieldOffset(&R::seriesInstanceUid), T, true, true},
  };
  return columns;
}

const HColumnDescriptor* QRImageColumns() {
  using R = DcmAppStruct::ImgRecord;
  const HDBTableDef* t = &Img_QRTableName;
  static const HColumnDescriptor columns[] = {
      {t, "TAG_Img_Index", FieldOffset(&R::key), I, false, false},
      {t, "TAG_Img_InstanceNumbers", FieldOffset(&R::instanceNumber), T, true, true},
      {t, "TAG_Img_SOPClassUID", FieldOffset(&R::sopClassUid), T, true, true},
      {t, "TAG_Img_RelatedGeneralSOPClassUID", FieldOffset(&R::relatedGeneralSopClassUid), T, true, true},
      {t, kImgSeriesColumn, FieldOffset(&R::seriesInstanceUid), T, true, true},
      {t, "TAG_Img_SOPInstanceUID", FieldOffset(&R::sopInstanceUid), T, true, true},
      {t, "TAG_Img_StudyInstanceUID", FieldOffset(&R::studyInstanceUid), T, true, true},
  };
  return columns;
}

const HColumnDescriptor* QRTreeColumns(const HDBTableDef& table) {
  using R = HQRTreeRecord;
  // Tree rows are only ever inserted.
  auto make = [](const HDBTableDef* t) {
    return std::array<HColumnDescriptor, 5>{{
        {t, "TAG_MultiQR_TreeID", FieldOffset(&R::TAG_MultiQR_TreeID), I, true, false},
        {t, "TAG_MultiQR_UID", FieldOffset(&R::TAG_MultiQR_UID), I, true, false},
        {t, "TAG_MultiQR_ParentUID", FieldOffset(&R::TAG_MultiQR_ParentUID), I, true, false},
        {t, "TAG_MultiQR_Tag", FieldOffset(&R::TAG_MultiQR_Tag), L, true, false},
        {t, "TAG_MultiQR_Value", FieldOffset(&R::TAG_MultiQR_Value), T, true, false},
    }};
  };
  static const std::array<HColumnDescriptor, 5> study = make(&MultiQR), series = make(&Series_MultiQR),
                                                image = make(&Img_MultiQR);
  if (&table == &Series_MultiQR) return series.data();
  if (&table == &Img_MultiQR) return image.data();
  return study.data();
}

bool CreateQRTables(HDBSession& db) {
  for (const HDBTableDef* t : {&QRTableName, &MultiQR, &Series_QRTableName, &Img_QRTableName, &Img_MultiQR,
                               &Series_MultiQR})
    if (!db.CreateTable(*t)) return false;
  return true;
}
