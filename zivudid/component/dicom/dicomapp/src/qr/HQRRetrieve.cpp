#include "zivudid/component/dicom/dicomapp/src/qr/HQRRetrieve.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "zivudid/component/dicom/dicomapp/src/HDicomText.h"
#include "zivudid/component/dicom/dicomapp/src/qr/HQRArchives.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmFileService.h"
#include "zivudid/component/patient/HDicomDirArchives.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"
#include "zivudid/framework/commontool/tasks/HFileTool.h"
#include "zivudid/component/patient/database/HDBSession.h"
#include "zivudid/component/patient/database/HQueryExpression.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HFileUtil.h"

using namespace DcmAppStruct;
using namespace DcmFrmDataStruct;

namespace {

// The last component of a received file's path, upper-cased; empty when
// it is no plain file name.
std::string ReceivedFileName(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
  if (name.empty() || name == "." || name == "..") return {};
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return name;
}

HPatientArchives* CurrentArchives() {
  HPatientArchivesManager* m = HPatientArchivesManager::Instance();
  return m ? m->GetCurrentArchives(nullptr) : nullptr;
}

void Release(HPatientArchives* archives) {
  if (archives) HPatientArchivesManager::Instance()->ReleaseArchives(archives);
}

// The exam category of a protocol name.
int32_t ExamTypeOfProtocol(const std::string& protocol) {
  const char* const names[] = {"OB", "GYN", "CARD", "VAS", "ABD", "URO", "SMP", "PED"};
  for (int32_t i = 0; i < 8; ++i)
    if (protocol == names[i]) return i;
  return 8;
}

}  // namespace

// ------------------------------------------------------------ image saver

bool ImgSaveAgent::Lists(const std::string& sopInstanceUid) const {
  if (!m_archives || sopInstanceUid.empty()) return false;
  DcmAppStruct::ImgRecord known;
  m_archives->GetImage(sopInstanceUid, known);
  return !known.sopInstanceUid.empty();
}

bool ImgSaveAgent::SaveImage(const std::string& sopInstanceUid, const std::string& path) {
  const std::string name = ReceivedFileName(path);
  if (name.empty()) return false;
  // Only an instance the archive listed for this retrieve is filed from its
  // answers; any other is filed by its own attributes when this agent takes
  // pushed objects, else left to the agent that does.
  if (!Lists(sopInstanceUid)) return m_pushed && SavePushedImage(path, name);
  HPatientRecord record;
  HExamFileRecord file;
  m_archives->FillPatientRecord(sopInstanceUid, record);
  m_archives->FillExamFile(sopInstanceUid, file);
  file.TAG_ExamFiles = name;
  file.TAG_ImgType = 16;
  {
    DcmMRead reader(path.c_str());
    DcmDataset* read = nullptr;
    if (reader.Read(read) == DCM_NORMAL && read) {
      DcmDataset& ds = *read;
      HDicomText::ItemTextsToLocal(ds);
      std::string text;
      if (ds.FindString(0x0018, 0x1030, text)) record.series->TAG_ExamType = ExamTypeOfProtocol(text);
      if (ds.FindString(0x0008, 0x1070, text)) record.series->TAG_Operator = text;
      if (ds.FindString(0x0028, 0x0008, text) && std::atoi(text.c_str()) > 1) file.TAG_ImgType = 17;
    }
  }
  HFile f;
  file.TAG_ExamFileLength = f.Open(path.c_str(), 0) ? f.GetSize() : 0;
  f.Close();
  bool repeat = false;
  const bool stored = FileImage(record, file, path, repeat);
  HFsObj().DeleteFile(path.c_str());
  // A repeat is filed, but its study's count and the dialog's do not move.
  if (stored && !repeat) {
    m_archives->IncreaseRetrieveStatus(record.study->TAG_StudyID);
    if (m_notify && *m_notify) (*m_notify)->OnQRNotify(QRNotify::kImageFiled, 1, 0);
  }
  return stored;
}

bool ImgSaveAgent::SavePushedImage(const std::string& path, const std::string& name) {
  HDicomDirArchives::HExamFullInfo exam;
  if (!HDicomDirArchives::ReadImageFile(path, exam) || exam.files.empty()) return false;
  HExamFileRecord file = exam.files.front();
  file.TAG_ExamFiles = name;
  bool repeat = false;
  // The sender was told the object is kept: its file stays where it arrived
  // until the archive holds it, and is filed again at the next start when
  // the archive could not take it now.
  if (!FileImage(exam.record, file, path, repeat)) return false;
  HFsObj().DeleteFile(path.c_str());
  return true;
}

bool ImgSaveAgent::FileImage(HPatientRecord& record, HExamFileRecord& file, const std::string& path, bool& repeat) {
  HFsObj fs;
  repeat = false;
  file.TAG_ImgSavedDateTime = DateTimeToMs(LocalDateTimeNow());
  bool stored = false;
  HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
  if (HPatientArchives* archives = manager ? manager->GetDefaultArchives(nullptr) : nullptr) {
    const int32_t patient = archives->FindPatientIndex(record.basic->TAG_PatientID.c_str());
    const int32_t study = patient > 0 ? archives->FindStudyIndex(patient, record.study->TAG_StudyID.c_str()) : 0;
    const int32_t series = study > 0 ? archives->FindSeriesIndex(study, record.series->TAG_SeriesID.c_str()) : 0;
    bool ready = patient > 0 && study > 0 && series > 0;
    if (ready) {
      record.basic->TAG_PatientIndex = patient;
      record.study->TAG_StudyIndex = study;
      record.series->TAG_SeriesIndex = series;
    } else {
      ready = archives->AddExam(record, nullptr);
    }
    HPatientQueryRecord key;
    key.patientIndex = record.basic->TAG_PatientIndex;
    key.studyIndex = record.study->TAG_StudyIndex;
    key.seriesIndex = record.series->TAG_SeriesIndex;
    std::string folder;
    if (ready && archives->GetSeriesFolder(key, folder)) {
      file.TAG_PatientIndex = key.patientIndex;
      file.TAG_StudyIndex = key.studyIndex;
      file.TAG_SeriesIndex = key.seriesIndex;
      const std::string target = JoinPath(folder, file.TAG_ExamFiles);
      HExamFileRecord existing;
      repeat = archives->LoadExamFileRecord(key, file.TAG_ExamFiles.c_str(), existing) && fs.IsFileExist(target.c_str());
      stored = repeat || (HFileUtil().CopyOneFile(target.c_str(), path.c_str()) && archives->AddExamFile(file));
    }
    manager->ReleaseArchives(archives);
  }
  return stored;
}

// ------------------------------------------------------- storage responder

namespace {

// The responders that listen now; the application thread's alone.
std::vector<HStorageRSP*>& Listening() {
  static std::vector<HStorageRSP*> listening;
  return listening;
}

}  // namespace

bool HStorageRSP::AwaitedElsewhere(const std::string& sopInstanceUid) const {
  for (const HStorageRSP* other : Listening())
    if (other != this && other->m_saver->Lists(sopInstanceUid)) return true;
  return false;
}

void HStorageRSP::Add(const std::string& sopInstanceUid, const std::string& path) {
  std::lock_guard<std::mutex> l(m_lock);
  m_queue.push_back({sopInstanceUid, path});
}

bool HStorageRSP::StartListening(const DcmID& transaction) {
  StopListening();
  if (transaction.IsEmpty()) return false;
  {
    std::lock_guard<std::mutex> l(m_lock);
    m_transaction = transaction;
    m_queue.clear();
    m_queue.reserve(1000);
  }
  if (DcmFrameworkManager::GetInstance()->RegisterNotify(transaction, JobInfoResult, this)) {
    Listening().push_back(this);
    return true;
  }
  std::lock_guard<std::mutex> l(m_lock);
  m_transaction.Clear();
  return false;
}

void HStorageRSP::StopListening() {
  DcmID id;
  {
    std::lock_guard<std::mutex> l(m_lock);
    id = m_transaction;
    m_transaction.Clear();
    m_queue.clear();
  }
  auto& listening = Listening();
  listening.erase(std::remove(listening.begin(), listening.end(), this), listening.end());
  if (!id.IsEmpty()) DcmFrameworkManager::GetInstance()->UnregisterNotify(id, this);
}

bool HStorageRSP::IsListening() {
  std::lock_guard<std::mutex> l(m_lock);
  return !m_transaction.IsEmpty();
}

void HStorageRSP::OnJobInfo(const DcmJobInfo& info) {
  if (info.interest != JobInfoResult) return;
  for (const DcmDataset* received : info.results) {
    Received r;
    if (!received || !received->FindString(0x0008, 0x0018, r.sopInstanceUid) ||
        !received->FindString(0x0041, 0x9000, r.path))
      continue;
    std::lock_guard<std::mutex> l(m_lock);
    if (!m_transaction.IsEmpty() && info.transactionId == m_transaction) m_queue.push_back(std::move(r));
  }
}

bool HStorageRSP::Poll() {
  // One pass at a time in the process: a nested pass (a message box shown
  // while filing) must not file the same images again.
  static bool running = false;
  if (running) return false;
  std::vector<Received> queue;
  {
    std::lock_guard<std::mutex> l(m_lock);
    queue.swap(m_queue);
  }
  if (queue.empty()) return false;
  running = true;
  for (const Received& r : queue) {
    // A retrieve files what it asked for from the archive's answers.
    if (m_saver->TakesPushed() && AwaitedElsewhere(r.sopInstanceUid)) continue;
    m_saver->SaveImage(r.sopInstanceUid, r.path);
  }
  running = false;
  return true;
}

// ---------------------------------------------------------- study retrieve

bool HRetrieveStudy::StartStudyRetrieve(const QueryResult& study, const DcmLocalConfig& local,
                                        const DcmRemoteConfig& remote, bool& passedOver) {
  passedOver = false;
  std::vector<SeriesRecord> series;
  m_owner->Archives()->GetSeriesList(study.studyInstanceUid, series);
  std::vector<std::string> uids;
  bool otherSeen = false;
  for (const SeriesRecord& s : series) {
    if (s.modality == "US") uids.push_back(s.seriesInstanceUid);
    else otherSeen = true;
  }
  if (otherSeen && !m_nonUsWarned) {
    m_nonUsWarned = true;
    ShowWarningBox(Translate("The system can only retrieve ultrasound images, but will leap all the other "
                             "non-ultrasound ones."));
  }
  if (uids.empty()) {
    passedOver = true;
    return false;
  }
  return RunTransaction(local, remote, BuildMoveIdentifier(study.studyInstanceUid, uids, local.associate.aeTitle));
}

void HRetrieveStudy::OnTransactionEnd(bool succeeded) { m_owner->OnStudyRetrieved(succeeded); }

// ---------------------------------------------------------- retrieve sender

HRetrieveSenderImp::HRetrieveSenderImp(HQRArchives* archives, StorageFinder storage)
    : m_archives(archives),
      m_storage(std::move(storage)),
      m_saver(std::make_unique<ImgSaveAgent>(archives, &m_notify)),
      m_responder(std::make_unique<HStorageRSP>(m_saver.get())),
      m_series(std::make_unique<HSeriesQuerySender>(archives)),
      m_study(std::make_unique<HRetrieveStudy>(this)) {
  m_series->SetDoneNotify(this);
}

HRetrieveSenderImp::~HRetrieveSenderImp() {
  m_study->StopTransaction();
  m_series->StopTransaction();
  m_responder->StopListening();
}

void HRetrieveSenderImp::Raise(int32_t event, intptr_t first, intptr_t second) {
  if (event == QRNotify::kEnded || event == QRNotify::kFailed) m_running = false;
  if (m_notify) m_notify->OnQRNotify(event, first, second);
}

void HRetrieveSenderImp::StartRetrieve(const std::vector<QueryResult>& studies, const DcmLocalConfig& local,
                                       const DcmRemoteConfig& remote) {
  m_pending = studies;
  m_local = local;
  m_move = remote;
  m_find = remote;
  m_progressDone = 0;
  m_answerForAll = false;
  m_progressTotal = 2 * static_cast<int32_t>(studies.size()) + 1;
  m_running = true;
  m_responder->StopListening();
  if (m_storage) m_responder->StartListening(m_storage());
  m_study->m_nonUsWarned = false;
  ResolveConflicts();
  NextStudy();
}

void HRetrieveSenderImp::NextStudy() {
  while (!m_pending.empty()) {
    m_current = m_pending.back();
    m_series->StopTransaction();
    if (m_series->StartSeriesQuery(m_current, m_local, m_find)) return;
    Raise(QRNotify::kFailed);
    return;
  }
  Raise(QRNotify::kEnded);
}

void HRetrieveSenderImp::CancelRetrieve() {
  m_series->StopTransaction();
  m_study->StopTransaction();
  m_responder->StopListening();
  m_running = false;
  if (m_notify) m_notify->OnQRNotify(QRNotify::kCancelled, 0, 0);
}

bool HRetrieveSenderImp::Poll() {
  bool any = m_series->Poll();
  any = m_study->Poll() || any;
  any = m_responder->Poll() || any;
  return any;
}

void HRetrieveSenderImp::OnQueryDone(bool success) {
  if (!success || m_pending.empty()) {
    Raise(success ? QRNotify::kEnded : QRNotify::kFailed);
    return;
  }
  ++m_progressDone;
  Raise(QRNotify::kProgress, m_progressTotal, m_progressDone);
  m_current = m_pending.back();
  m_pending.pop_back();
  ++m_progressDone;
  Raise(QRNotify::kProgress, m_progressTotal, m_progressDone);
  m_study->StopTransaction();
  bool passedOver = false;
  if (m_study->StartStudyRetrieve(m_current, m_local, m_move, passedOver)) return;
  if (!passedOver) {
    Raise(QRNotify::kFailed);
    return;
  }
  ResolveConflicts();
  NextStudy();
}

void HRetrieveSenderImp::OnStudyRetrieved(bool success) {
  if (!success) {
    Raise(QRNotify::kFailed);
    return;
  }
  ResolveConflicts();
  NextStudy();
}

void HRetrieveSenderImp::ResolveConflicts() {
  while (!m_answerForAll && !m_pending.empty()) {
    QueryResult incoming = m_pending.back();
    if (!ExamExistsLocally(incoming)) return;
    QueryResult local = DescribeLocalExam(incoming);
    const intptr_t answer = m_notify ? m_notify->OnQRNotify(QRNotify::kConflict, reinterpret_cast<intptr_t>(&local),
                                                            reinterpret_cast<intptr_t>(&incoming))
                                     : -1;
    switch (answer) {
      case 0:
        DeleteLocalExam(m_pending.back());
        return;
      case 1:
        for (const QueryResult& s : m_pending) DeleteLocalExam(s);
        m_answerForAll = true;
        return;
      case 2:
        m_pending.pop_back();
        continue;
      case 3:
        m_pending.clear();
        return;
      default:
        // Kept: the study is retrieved into the exam that is there.
        return;
    }
  }
}

bool HRetrieveSenderImp::ExamExistsLocally(const QueryResult& study) {
  HPatientArchives* archives = CurrentArchives();
  if (!archives) return false;
  const int32_t patient = archives->FindPatientIndex(study.patientId.c_str());
  const bool exists = patient > 0 && archives->FindStudyIndex(patient, study.studyInstanceUid.c_str()) > 0;
  Release(archives);
  return exists;
}

QueryResult HRetrieveSenderImp::DescribeLocalExam(QueryResult& incoming) {
  QueryResult local;
  HPatientArchives* archives = CurrentArchives();
  if (!archives) return local;
  const int32_t patient = archives->FindPatientIndex(incoming.patientId.c_str());
  const int32_t study = archives->FindStudyIndex(patient, incoming.studyInstanceUid.c_str());
  HPatientRecord record;
  if (archives->LoadBasic(patient, record)) {
    local.patientId = record.basic->TAG_PatientID;
    local.lastName = record.basic->TAG_PatientsLastName;
    local.firstName = record.basic->TAG_PatientsFirstName;
    local.middleName = record.basic->TAG_PatientsMiName;
    local.sex = record.basic->TAG_PatientsSex;
  }
  local.studyInstanceUid = incoming.studyInstanceUid;
  local.key = study;
  Release(archives);
  return local;
}

void HRetrieveSenderImp::DeleteLocalExam(const QueryResult& study) {
  HPatientArchives* archives = CurrentArchives();
  if (!archives) return;
  const int32_t patient = archives->FindPatientIndex(study.patientId.c_str());
  const int32_t index = patient > 0 ? archives->FindStudyIndex(patient, study.studyInstanceUid.c_str()) : 0;
  if (index > 0 && archives->BeginTransaction()) {
    // Every series of the study goes, with its files.
    HDBSession* session = archives->GetSession();
    std::vector<int32_t> series;
    if (session) {
      HPatientSeriesRecord row;
      HPersistObject object(PatientSeriesInfoColumns(), kPatientSeriesColumnCount, &row);
      HQueryExpression where(1);
      where.AddAnd(MakeIntEqual("TAG_StudyIndex", index));
      for (bool more = session->Query(&where, &object); more; more = session->Query(nullptr, &object))
        series.push_back(row.TAG_SeriesIndex);
    }
    for (int32_t s : series) {
      HPatientQueryRecord key;
      key.patientIndex = patient;
      key.studyIndex = index;
      key.seriesIndex = s;
      archives->DeleteExam(key);
    }
    archives->EndTransaction(true);
  }
  Release(archives);
}
