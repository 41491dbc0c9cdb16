#pragma once
// The tables in which the query/retrieve client keeps its query results
// (studies, series, images, and the key/value trees of each level), and the
// bindings of their columns to the records it reads rows into.
#include <cstdint>
#include <string>

#include "zivudid/component/patient/database/HDBTableDef.h"

class HDBSession;

extern const HDBTableDef QRTableName;
extern const HDBTableDef MultiQR;
extern const HDBTableDef Series_QRTableName;
extern const HDBTableDef Img_QRTableName;
extern const HDBTableDef Img_MultiQR;
extern const HDBTableDef Series_MultiQR;

// One study result (a row of QRTableName).
struct HQRStudyRecord {
  int32_t TAG_PatientIndex = 0;
  std::string TAG_PatientID;
  std::string TAG_PatientLastName;
  std::string TAG_PatientFirstName;
  std::string TAG_PatientsMiName;
  int32_t TAG_PatientsSex = 0;
  std::string TAG_Birth;
  std::string TAG_Accession;
  std::string TAG_ExamDate;
  std::string TAG_ScheduledPerformingPhysicianName;
  std::string TAG_ExamDescription;
  std::string TAG_StudyID;
  std::string TAG_ExamTime;
  int32_t TAG_RetrieveStatus = 0;
  std::string TAG_StudyInstanceUID;
};

// One series result (a row of Series_QRTableName).
struct HQRSeriesRecord {
  int32_t TAG_SeriesIndex = 0;
  std::string TAG_Modality;
  std::string TAG_SeriesNumber;
  std::string TAG_NumOfRefInstances;
  std::string TAG_StudyInstanceUID;
  std::string TAG_SeriesInstanceUID;
};

// One image result (a row of Img_QRTableName).
struct HQRImageRecord {
  int32_t TAG_Img_Index = 0;
  std::string TAG_Img_InstanceNumbers;
  std::string TAG_Img_SOPClassUID;
  std::string TAG_Img_RelatedGeneralSOPClassUID;
  std::string TAG_Img_SeriesInstanceUID;
  std::string TAG_Img_SOPInstanceUID;
  std::string TAG_Img_StudyInstanceUID;
};

// One node of a result's key/value tree (a row of a MultiQR table).
struct HQRTreeRecord {
  int32_t TAG_MultiQR_TreeID = 0;
  int32_t TAG_MultiQR_UID = 0;
  int32_t TAG_MultiQR_ParentUID = 0;
  int32_t TAG_MultiQR_Tag = 0;
  std::string TAG_MultiQR_Value;
};

// Column bindings, in table order; each list has its table's column count.
const HColumnDescriptor* QRStudyColumns();
const HColumnDescriptor* QRSeriesColumns();
const HColumnDescriptor* QRImageColumns();
// The MultiQR tables share one column list; the binding names its table.
const HColumnDescriptor* QRTreeColumns(const HDBTableDef& table);

// Creates the six tables with their indexes, in the order the archive
// needs them, stopping at the first failure. Existing tables are kept.
bool CreateQRTables(HDBSession& db);
