#include "zivudid/component/dicom/dicomapp/src/qr/HQRArchives.h"

#include <iterator>

#include "zivudid/component/dicom/dicomapp/src/HSavedTables.h"
#include "zivudid/component/patient/database/HDBSession.h"
#include "zivudid/component/patient/database/HDBValue.h"
#include "zivudid/component/patient/database/HPersistObject.h"
#include "zivudid/component/patient/database/HQueryExpression.h"
#include "zivudid/framework/commontool/tasks/HFileTool.h"

using namespace DcmAppStruct;

namespace {

constexpr const char* kSchema = "localDB";
const HDBTableDef* const kTables[] = {&QRTableName,     &MultiQR,         &Series_QRTableName,
                                      &Series_MultiQR,  &Img_QRTableName, &Img_MultiQR};

QueryResult StudyOf(const HQRStudyRecord& r) {
  QueryResult q;
  q.key = r.TAG_PatientIndex;
  q.patientId = r.TAG_PatientID;
  q.lastName = r.TAG_PatientLastName;
  q.firstName = r.TAG_PatientFirstName;
  q.middleName = r.TAG_PatientsMiName;
  q.scheduledPhysician = r.TAG_ScheduledPerformingPhysicianName;
  q.sex = r.TAG_PatientsSex;
  q.birthDate = r.TAG_Birth;
  q.accessionNumber = r.TAG_Accession;
  q.examDate = r.TAG_ExamDate;
  q.examDescription = r.TAG_ExamDescription;
  q.studyId = r.TAG_StudyID;
  q.examTime = r.TAG_ExamTime;
  q.studyInstanceUid = r.TAG_StudyInstanceUID;
  q.retrieveStatus = r.TAG_RetrieveStatus;
  return q;
}

SeriesRecord SeriesOf(const HQRSeriesRecord& r) {
  SeriesRecord s;
  s.key = r.TAG_SeriesIndex;
  s.modality = r.TAG_Modality;
  s.seriesNumber = r.TAG_SeriesNumber;
  s.relatedInstances = r.TAG_NumOfRefInstances;
  s.studyInstanceUid = r.TAG_StudyInstanceUID;
  s.seriesInstanceUid = r.TAG_SeriesInstanceUID;
  return s;
}

ImgRecord ImageOf(const HQRImageRecord& r) {
  ImgRecord i;
  i.key = r.TAG_Img_Index;
  i.instanceNumber = r.TAG_Img_InstanceNumbers;
  i.sopClassUid = r.TAG_Img_SOPClassUID;
  i.relatedGeneralSopClassUid = r.TAG_Img_RelatedGeneralSOPClassUID;
  i.seriesInstanceUid = r.TAG_Img_SeriesInstanceUID;
  i.sopInstanceUid = r.TAG_Img_SOPInstanceUID;
  i.studyInstanceUid = r.TAG_Img_StudyInstanceUID;
  return i;
}

// Every row of a level whose column equals the text, as records, in order.
template <class Row, class Record>
std::vector<Record> RowsWhere(HDBSession& db, const HColumnDescriptor* columns, const HDBTableDef& table,
                              const char* column, const std::string& value, Record (*convert)(const Row&)) {
  std::vector<Record> out;
  Row row;
  HPersistObject object(columns, table.columnCount, &row);
  HQueryExpression where(1);
  where.AddAnd(MakeCharEqual(column, value.c_str()));
  for (bool more = db.Query(&where, &object); more; more = db.Query(nullptr, &object)) out.push_back(convert(row));
  return out;
}

}  // namespace

HQRArchives::HQRArchives(std::string folder)
    : m_session(std::make_unique<HDBSession>(":memory:")), m_folder(std::move(folder)) {
  if (!IsOpen() || !CreateQRTables(*m_session)) return;
  HSavedTables copy(*m_session, {std::begin(kTables), std::end(kTables)}, kSchema);
  copy.Load(FilePath());
  m_setAside = copy.SetAside();
}

HQRArchives::~HQRArchives() { SaveToFile(); }

bool HQRArchives::IsOpen() const { return m_session && m_session->IsOpen(); }

std::string HQRArchives::FilePath() const { return JoinPath(m_folder, kFileName); }

bool HQRArchives::SaveToFile() {
  if (!IsOpen() || !CreateFolderPath(m_folder.c_str())) return false;
  return HSavedTables(*m_session, {std::begin(kTables), std::end(kTables)}, kSchema).Save(FilePath());
}

bool HQRArchives::ClearAll() {
  if (!IsOpen()) return false;
  for (const HDBTableDef* t : {&QRTableName, &MultiQR, &Series_QRTableName, &Series_MultiQR, &Img_QRTableName,
                               &Img_MultiQR})
    if (!m_session->DeleteRecords(t->name, nullptr)) return false;
  return true;
}

bool HQRArchives::SaveStudyRow(HQRStudyRecord& row) {
  HPersistObject object(QRStudyColumns(), QRTableName.columnCount, &row);
  return IsOpen() && m_session->SaveObject(&object, true);
}

bool HQRArchives::SaveSeriesRow(HQRSeriesRecord& row) {
  HPersistObject object(QRSeriesColumns(), Series_QRTableName.columnCount, &row);
  return IsOpen() && m_session->SaveObject(&object, true);
}

bool HQRArchives::SaveImageRow(HQRImageRecord& row) {
  HPersistObject object(QRImageColumns(), Img_QRTableName.columnCount, &row);
  return IsOpen() && m_session->SaveObject(&object, true);
}

void HQRArchives::GetSeriesList(const std::string& studyUid, std::vector<SeriesRecord>& out) {
  out.clear();
  if (!IsOpen()) return;
  for (const SeriesRecord& s : RowsWhere<HQRSeriesRecord>(*m_session, QRSeriesColumns(), Series_QRTableName,
                                                          "TAG_StudyInstanceUID", studyUid, &SeriesOf))
    if (!s.seriesInstanceUid.empty()) out.push_back(s);
}

void HQRArchives::GetImageList(const std::string& seriesUid, std::vector<ImgRecord>& out) {
  out.clear();
  if (!IsOpen()) return;
  for (const ImgRecord& i : RowsWhere<HQRImageRecord>(*m_session, QRImageColumns(), Img_QRTableName,
                                                      "TAG_Img_SeriesInstanceUID ", seriesUid, &ImageOf))
    if (!i.sopInstanceUid.empty()) out.push_back(i);
}

void HQRArchives::GetStudy(const std::string& studyUid, QueryResult& out) {
  HQRStudyRecord reset;
  reset.TAG_PatientsSex = QR_SEX_UNKNOWN;
  out = StudyOf(reset);
  if (!IsOpen()) return;
  const std::vector<QueryResult> rows = RowsWhere<HQRStudyRecord>(*m_session, QRStudyColumns(), QRTableName,
                                                                  "TAG_StudyInstanceUID", studyUid, &StudyOf);
  if (!rows.empty()) out = rows.front();
}

void HQRArchives::GetSeries(const std::string& seriesUid, SeriesRecord& out) {
  out = SeriesRecord();
  if (!IsOpen()) return;
  const std::vector<SeriesRecord> rows = RowsWhere<HQRSeriesRecord>(*m_session, QRSeriesColumns(), Series_QRTableName,
                                                                    "TAG_SeriesInstanceUID", seriesUid, &SeriesOf);
  if (!rows.empty()) out = rows.front();
}

void HQRArchives::GetImage(const std::string& sopUid, ImgRecord& out) {
  out = ImgRecord();
  if (!IsOpen()) return;
  const std::vector<ImgRecord> rows = RowsWhere<HQRImageRecord>(*m_session, QRImageColumns(), Img_QRTableName,
                                                                "TAG_Img_SOPInstanceUID", sopUid, &ImageOf);
  if (!rows.empty()) out = rows.front();
}

int32_t HQRArchives::GetStudyIndex(const std::string& studyUid) {
  if (studyUid.empty() || !IsOpen()) return 0;
  QueryResult study;
  GetStudy(studyUid, study);
  return study.key;
}

bool HQRArchives::DeleteLevel(const HDBTableDef& level, const char* uidColumn, const std::string& uid,
                              const HDBTableDef& tree, int32_t key) {
  HQueryExpression rows(1);
  rows.AddAnd(MakeCharEqual(uidColumn, uid.c_str()));
  if (!m_session->DeleteRecords(level.name, &rows)) return false;
  HQueryExpression nodes(1);
  nodes.AddAnd(MakeIntEqual("TAG_MultiQR_TreeID", key));
  return m_session->DeleteRecords(tree.name, &nodes);
}

bool HQRArchives::DeleteImage(const ImgRecord& image) {
  return IsOpen() && DeleteLevel(Img_QRTableName, "TAG_Img_SOPInstanceUID", image.sopInstanceUid, Img_MultiQR,
                                 image.key);
}

bool HQRArchives::DeleteSeries(const SeriesRecord& series) {
  return IsOpen() && DeleteLevel(Series_QRTableName, "TAG_SeriesInstanceUID", series.seriesInstanceUid,
                                 Series_MultiQR, series.key);
}

bool HQRArchives::DeleteStudyContents(const QueryResult& study) {
  if (!IsOpen() || !m_session->BeginTransaction()) {
    if (IsOpen()) m_session->Rollback();
    return false;
  }
  bool ok = true;
  std::vector<SeriesRecord> series;
  GetSeriesList(study.studyInstanceUid, series);
  for (const SeriesRecord& s : series) {
    std::vector<ImgRecord> images;
    GetImageList(s.seriesInstanceUid, images);
    ok = DeleteSeries(s) && ok;
    for (const ImgRecord& i : images) ok = DeleteImage(i) && ok;
  }
  if (ok && m_session->Commit()) return true;
  m_session->Rollback();
  return false;
}

bool HQRArchives::IncreaseRetrieveStatus(const std::string& studyUid) {
  if (!IsOpen() || !m_session->BeginTransaction()) return false;
  const HDBColumnValue value("TAG_RetrieveStatus", "TAG_RetrieveStatus+1", true);
  HQueryExpression where(1);
  where.AddAnd(MakeCharEqual("TAG_StudyInstanceUID", studyUid.c_str()));
  if (m_session->UpdateRecords(QRTableName.name, &value, 1, &where) && m_session->Commit()) return true;
  m_session->Rollback();
  return false;
}
