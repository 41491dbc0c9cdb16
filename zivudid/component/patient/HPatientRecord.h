#pragma once
// The records of the patient archive: the three-part exam record (patient,
// study and series rows), the exam-info trees, the record of a saved file,
// the query record that names an exam to the archive, and the process-wide
// settings of the archive.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/patient/database/HPatientTables.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/component/patient/database/HPersistTree.h"

class HDBSession;
class HInfoHandlerStrategy;

// The columns of PatientStudyInfo and PatientSeriesInfo as record fields:
// X(field type, column, initial value), in the tables' order.
#define H_STUDY_FIELDS(X)                                                                                           \
  X(int32_t, TAG_PatientIndex, 0) X(int32_t, TAG_StudyIndex, 0) X(int64_t, TAG_StudyDateTime, 0)                    \
  X(std::string, TAG_Accession, ) X(std::string, TAG_Discription, ) X(std::string, TAG_RefPhy, )                    \
  X(std::string, TAG_StudyID, ) X(int32_t, TAG_PatientsAgeValue, -1) X(int32_t, TAG_PatientsAgeUnit, 21003)         \
  X(float, TAG_Height, -1.0f) X(int32_t, TAG_HeightUnit, 3001) X(float, TAG_Weight, -1.0f)                          \
  X(int32_t, TAG_WeightUnit, 8000) X(int32_t, TAG_BSAFomulaMode, 0) X(int32_t, TAG_IsSmoker, 0)                     \
  X(int32_t, TAG_IsDiabetes, 0) X(float, TAG_TotalCholesterol, 0.0f) X(int32_t, TAG_TotalCholesterolUnit, 0)        \
  X(float, TAG_HDLcholesterol, 0.0f) X(int32_t, TAG_HDLcholesterolUnit, 0) X(std::string, TAG_StudyPath, )

#define H_SERIES_FIELDS(X)                                                                                          \
  X(int32_t, TAG_PatientIndex, 0) X(int32_t, TAG_StudyIndex, 0) X(int32_t, TAG_SeriesIndex, 0)                      \
  X(int64_t, TAG_SeriesDateTime, 0) X(std::string, TAG_SeriesInstanceUID, ) X(std::string, TAG_SeriesNumber, )      \
  X(std::string, TAG_SeriesProtocolName, ) X(std::string, TAG_Comment, ) X(int32_t, TAG_LMP, -1)                    \
  X(int32_t, TAG_EDDInputdate, -1) X(int32_t, TAG_EDDInputType, 5) X(int32_t, TAG_InputGA, -1)                       \
  X(int32_t, TAG_Gestation, 1) X(int32_t, TAG_GRAVIDA, -1) X(int32_t, TAG_PARA, -1) X(int32_t, TAG_Ectopic, -1)        \
  X(int32_t, TAG_ABORTA, -1) X(int32_t, TAG_RAPress, -1) X(int32_t, TAG_RAPressUnit, 4002) X(int32_t, TAG_BPLow, -1)      \
  X(int32_t, TAG_BPLowUnit, 4002) X(int32_t, TAG_BPHigh, -1) X(int32_t, TAG_BPHighUnit, 4002) X(int32_t, TAG_HR, -1)        \
  X(int32_t, TAG_HRUnit, 11000) X(int32_t, TAG_BPLeftLow, -1) X(int32_t, TAG_BPLeftLowUnit, 4002)                           \
  X(int32_t, TAG_BPLeftHigh, -1) X(int32_t, TAG_BPLeftHighUnit, 4002) X(int32_t, TAG_BPRightLow, -1)                     \
  X(int32_t, TAG_BPRightLowUnit, 4002) X(int32_t, TAG_BPRightHigh, -1) X(int32_t, TAG_BPRightHighUnit, 4002)               \
  X(float, TAG_SerumPSA, -1.0f) X(int32_t, TAG_SerumPSAUnit, 1002) X(float, TAG_PPSACoef, 0.12f)                         \
  X(int32_t, TAG_PPSACoefUnit, 22000) X(std::string, TAG_ReportDiagnose, ) X(std::string, TAG_ReportSymp, )             \
  X(std::string, TAG_ReportComment, ) X(std::string, TAG_MedicalAlerts, ) X(std::string, TAG_ContrastAllergies, )   \
  X(std::string, TAG_PregnancyStatus, ) X(std::string, TAG_AdditionalPatientsHistorys, )                            \
  X(std::string, TAG_AdmissionID, ) X(std::string, TAG_CurPatLocation, )                                            \
  X(std::string, TAG_AdmDiagnosisDescription, ) X(std::string, TAG_NamesOfIntendedRecipientsOfResults, )            \
  X(std::string, TAG_PatTransportArrange, ) X(std::string, TAG_PerfPhy, ) X(std::string, TAG_Operator, )            \
  X(std::string, TAG_User, ) X(std::string, TAG_RequestingPhysicianName, ) X(std::string, TAG_RequestingService, )  \
  X(std::string, TAG_ImagingServReqComments, ) X(std::string, TAG_Lateralit, ) X(std::string, TAG_SeriesPath, )     \
  X(int32_t, TAG_ExamStatus, 0) X(int32_t, TAG_IsFromWorklist, 0) X(int32_t, TAG_IsBackedUp, 0)                     \
  X(std::string, TAG_MPPSSOPInstanceUID, ) X(int32_t, TAG_StoreClientStatus, 0) X(std::string, TAG_CPT4Code, )      \
  X(std::string, TAG_CPT4Description, ) X(std::string, TAG_SeriesID, ) X(int32_t, TAG_ExamType, 8)                  \
  X(int32_t, TAG_ExamMode, -1) X(int32_t, TAG_ProbeId, -1) X(int32_t, TAG_IsMeasChanged, 0)                         \
  X(std::string, TAG_PrimaryIndications, ) X(std::string, TAG_SecondaryIndications, )                              \
  X(int32_t, TAG_MaxImgInstanceNumber, 0) X(int32_t, TAG_ImageNumber, 0) X(int32_t, TAG_ClipNumber, 0)

#define H_DECLARE_FIELD(type, name, init) type name{init};
struct HPatientStudyRecord {
  H_STUDY_FIELDS(H_DECLARE_FIELD)
  // The date and time as the screens edit them; the row keeps only the
  // millisecond count (TAG_StudyDateTime).
  HDateTime studyDateTime;
};
struct HPatientSeriesRecord {
  H_SERIES_FIELDS(H_DECLARE_FIELD)
  HDateTime seriesDateTime;  // the pair of TAG_SeriesDateTime
};
#undef H_DECLARE_FIELD

constexpr int32_t kPatientStudyColumnCount = 21;
constexpr int32_t kPatientSeriesColumnCount = 74;
const HColumnDescriptor* PatientStudyInfoColumns();
const HColumnDescriptor* PatientSeriesInfoColumns();
HRecordKindCache& PatientStudyKind();
HRecordKindCache& PatientSeriesKind();

// One record part with its persist object (row id = the part's index).
template <class Fields>
struct HRecordPart {
  Fields fields;
  HPersistObject object;
  HRecordPart(const HColumnDescriptor* columns, int32_t count, HRecordKindCache& kind)
      : object(columns, count, &fields) {
    object.SetStatementSlots(&kind.insertId, &kind.updateId);
    object.SetCachedSelect(&kind.select);
  }
  HRecordPart& operator=(const HRecordPart& other) {
    fields = other.fields;
    object = other.object;
    return *this;
  }
  Fields* operator->() { return &fields; }
  const Fields* operator->() const { return &fields; }
};

// The exam record: patient, study and series.
class HPatientRecord {
 public:
  HPatientRecord();
  HPatientRecord(const HPatientRecord& other) : HPatientRecord() { *this = other; }
  HPatientRecord& operator=(const HPatientRecord& other);
  void Clear();

  HRecordPart<HPatientBasicRecord> basic;
  HRecordPart<HPatientStudyRecord> study;
  HRecordPart<HPatientSeriesRecord> series;

  // The study's and the series' pairs into their stored counts.
  void ToStoredDateTimes();
};

// The anonymous patient ID is the empty text.
bool IsAnonymousPatientId(const char* id);
const char* GetExamTypeAbbrev(int32_t examType);
// The name of an obstetric date basis (TAG_EDDInputType): "LMP", "IVF",
// "PRV", "BBT", "EDD"; "UNDEFINED TYPE" for any other code.
const char* GetObDateBasisName(int32_t basis);

// A persist tree over one of the tree tables, with one value column.
class HSimplePersistTree : public HPersistTree {
 public:
  explicit HSimplePersistTree(const HDBTableDef* table);
  HSimplePersistTree(const HSimplePersistTree& other) : HPersistTree(other) {}
  HSimplePersistTree& operator=(const HSimplePersistTree& other) {
    CopyFrom(other);
    return *this;
  }
};

// The tagged values of a patient (kept in memory only), of a study and of
// a series that have no column of their own, each over its table.
class HPatientBasicInfoEx : public HSimplePersistTree {
 public:
  HPatientBasicInfoEx() : HSimplePersistTree(nullptr) {}
};
class HPatientExamInfoEx : public HSimplePersistTree {
 public:
  HPatientExamInfoEx() : HSimplePersistTree(&PatientStudyInfoEx) {}
};
class HPatientSeriesInfoEx : public HSimplePersistTree {
 public:
  HPatientSeriesInfoEx() : HSimplePersistTree(&PatientSeriesInfoEx) {}
};
// Every attribute of one worklist entry, a node each, over the worklist's
// tree table; a new one holds no values.
class HWorkListPatientInfo : public HSimplePersistTree {
 public:
  HWorkListPatientInfo() : HSimplePersistTree(&MultiWorklist) { ClearValues(); }
};

// The exam-info trees of one exam.
struct HPatientInfoEx {
  HPatientBasicInfoEx basic;
  HPatientExamInfoEx study;
  HPatientSeriesInfoEx series;
};

// Names an exam, or files of an exam, to the archive and the send code.
struct HPatientQueryRecord {
  int32_t patientIndex = 0;
  int32_t studyIndex = 0;
  int32_t seriesIndex = 0;
  std::string archiveFolder;
  std::string fileName;
  std::string text3;
  std::string text4;
  int64_t dateTime1 = 0;
  int64_t dateTime2 = 0;
  bool picture = false;
  bool clip = false;
  std::vector<std::string> files;
  // The files were saved just now from the frozen cine memory, which still
  // holds what they keep: a cine among them is sent from there.
  bool fromLiveCine = false;
};

// The query record of an exam record's three indexes.
HPatientQueryRecord MakeQueryRecord(const HPatientRecord& record);

// One saved file of an exam (a row of ExamFiles).
struct HExamFileRecord {
  int32_t TAG_ExamFileIndex = 0;
  int32_t TAG_PatientIndex = 0;
  int32_t TAG_StudyIndex = 0;
  int32_t TAG_SeriesIndex = 0;
  std::string TAG_ExamFiles;
  int32_t TAG_ImgType = 28;
  int64_t TAG_ImgSavedDateTime = 0;
  int64_t TAG_ExamFileLength = 0;
  int32_t TAG_InstanceNumber = 0;
  std::string TAG_SOPInstanceUID;
  std::string TAG_PhotometricInterpretation;
  HDateTime savedDateTime;  // the pair of TAG_ImgSavedDateTime

  void ToStoredDateTime();
};

// Each part's pair from its stored millisecond count.
void FromStoredDateTime(HPatientStudyRecord& study);
void FromStoredDateTime(HPatientSeriesRecord& series);
void FromStoredDateTime(HExamFileRecord& file);
constexpr int32_t kExamFileColumnCount = 11;
const HColumnDescriptor* ExamFileColumns();
HRecordKindCache& ExamFileKind();

// The process-wide settings of the patient archive.
struct PatientDataSettings {
  using SqlFunctionInstaller = void (*)(HDBSession* session);
  using DatePrompt = int32_t (*)(const char* text);
  using DiscBurn = int32_t (*)(const char* discRoot, const std::vector<std::string>& files, int32_t job);
  using ConflictQuestion = int32_t (*)(const char* patientId, const char* dateTime);
  // A recycle-bin restore's question (its code) and whether the answer
  // holds for the rest of that restore (set to 1).
  using RestoreQuestion = int32_t (*)(int32_t code, uint8_t* sameForAll);

  static PatientDataSettings& Instance();

  std::string machineType = "T7";
  std::string patientDataFolder = "D:\\T7\\PATIENTDATA";
  std::string defaultFolder;
  std::string backupFolder;
  // The patient side's temporary folder ("PatTempDir"): the saved worklist
  // and query answers live there.
  std::string temporaryFolder = "D:\\T7\\temporary\\PatientInfo";
  bool countPatients = true;
  int32_t patientLimit = 2000;
  int32_t examLimit = 0;
  SqlFunctionInstaller sqlFunctions = nullptr;
  DatePrompt datePrompt = nullptr;
  DiscBurn discBurn = nullptr;
  ConflictQuestion recycleConflict = nullptr;
  ConflictQuestion copyConflict = nullptr;
  RestoreQuestion restoreConflict = nullptr;
};

// A new DICOM UID into the buffer; false (and the needed length) when it
// does not fit.
bool GenerateDicomUid(char* buffer, int32_t& length);
std::string GenerateDicomUid();
