#include "zivudid/component/dicom/dicomapp/src/worklist/HWorkListDataLayer.h"

#include <chrono>
#include <cstring>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmSequenceOfItems.h"
#include "zivudid/component/dicom/dicomapp/src/HDicomText.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/database/HDBSession.h"
#include "zivudid/component/patient/database/HPatientTables.h"
#include "zivudid/component/patient/database/HQueryExpression.h"

using namespace DcmFrmDataStruct;

namespace {

constexpr const char* kRequestedProcedureKey = "Requested Procedure ID";

// A text that goes out as one value of its attribute, as typed.
bool SendableText(const std::string& text, size_t limit) {
  return text.size() <= limit && text.find('\\') == std::string::npos && text.find('\0') == std::string::npos;
}

bool SendableDate(const std::string& date) {
  if (date.empty()) return true;
  if (date.size() != 8) return false;
  for (char c : date)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

DcmDataset* BuildWorklistQueryKeys(const WorkListQueryKeys& keys, const char* scheduledStationAE) {
  const char* station = scheduledStationAE ? scheduledStationAE : "";
  if (!SendableText(keys.animalId, 64) || !SendableText(keys.patientName, 64) || !SendableText(keys.accession, 16) ||
      !SendableText(keys.searchKeyValue, 16) || !SendableText(station, 16) || !SendableDate(keys.dateFrom) ||
      !SendableDate(keys.dateTo))
    return nullptr;
  auto ds = std::make_unique<DcmDataset>();
  // Keys typed in the program's code page go out named by its set; asked
  // for in any case, so that each answer names the set of its texts.
  bool ascii = true;
  for (const std::string* key : {&keys.animalId, &keys.patientName, &keys.accession, &keys.searchKeyValue})
    for (unsigned char c : *key) ascii = ascii && c < 0x80;
  ds->PutString(0x0008, 0x0005, ascii ? "" : HDicomText::LocalCharacterSet());
  ds->PutString(0x0010, 0x0020, keys.animalId.c_str());
  ds->PutString(0x0010, 0x0010, keys.patientName.c_str());
  ds->PutString(0x0008, 0x0050, keys.accession.c_str());
  auto* steps = new DcmSequenceOfItems(DcmTag(0x0040, 0x0100, EVR_SQ), 0);
  auto* step = new DcmItem();
  // A missing side of the range stays open.
  if (!keys.dateFrom.empty() || !keys.dateTo.empty())
    step->PutString(0x0040, 0x0002, (keys.dateFrom + "-" + keys.dateTo).c_str());
  step->PutString(0x0040, 0x0001, station);
  step->PutString(0x0008, 0x0060, "US");
  steps->Append(step);
  ds->Insert(steps, true);
  if (keys.searchKeyName == kRequestedProcedureKey) ds->PutString(0x0040, 0x1001, keys.searchKeyValue.c_str());
  return ds.release();
}

HWorkListDataLayer::HWorkListDataLayer(int32_t limit, std::function<void()> ended)
    : m_limit(limit), m_ended(std::move(ended)) {}

HWorkListDataLayer::~HWorkListDataLayer() {
  EndLatest();
}

// Cancels the latest query, waits for its end so that no notification of it
// is still under way, and lets its transaction go.
void HWorkListDataLayer::EndLatest() {
  DcmFrameworkManager* fw = DcmFrameworkManager::GetInstance();
  std::unique_lock<std::mutex> l(m_lock);
  if (m_transaction.IsEmpty()) return;
  DcmID transaction = m_transaction, job = m_job;
  if (m_running) {
    l.unlock();
    if (!job.IsEmpty()) fw->CancelJob(job);
    l.lock();
    m_changed.wait_for(l, std::chrono::seconds(30), [&] { return !m_running; });
  }
  m_transaction.Clear();
  m_job.Clear();
  m_results.clear();
  l.unlock();
  fw->UnregisterNotify(transaction, this);
  fw->ReleaseTransaction(transaction);
}

void HWorkListDataLayer::SetServers(std::vector<DcmRemoteConfig> servers) { m_servers = std::move(servers); }

bool HWorkListDataLayer::Query(const WorkListQueryKeys& keys, const DcmLocalConfig& local, size_t serverIndex) {
  if (serverIndex >= m_servers.size()) return false;
  DcmRemoteConfig server = m_servers[serverIndex];
  server.service.serviceType = WorklistSCP;
  std::unique_ptr<DcmDataset> identifier(BuildWorklistQueryKeys(keys, server.service.scheduledStationAE));
  if (!identifier) return false;
  EndLatest();
  DcmFrameworkManager* fw = DcmFrameworkManager::GetInstance();
  DcmID id;
  fw->CreateTransaction(id);
  if (id.IsEmpty()) return false;
  bool ok = fw->SetLocalConfig(id, local) && fw->AddRemoteConfig(id, server) &&
            fw->RegisterNotify(id, JobInfoState | JobInfoResult, this);
  {
    std::lock_guard<std::mutex> l(m_lock);
    m_transaction = id;
    m_job.Clear();
    m_results.clear();
    m_results.reserve(1000);
    m_limitReached = false;
    m_finalState = kNoFinalState;
    m_running = ok;
    m_done = !ok;
  }
  if (ok) ok = fw->CommitQuery(id, identifier.release());
  if (!ok) {
    std::lock_guard<std::mutex> l(m_lock);
    m_running = false;
    m_done = true;
    m_finalState = kFailed;
  }
  return ok;
}

void HWorkListDataLayer::OnJobInfo(const DcmJobInfo& info) {
  bool cancel = false, ended = false;
  {
    std::lock_guard<std::mutex> l(m_lock);
    if (!m_running || m_done || !(info.transactionId == m_transaction)) return;
    m_job = info.jobId;
    if (info.interest == JobInfoResult) {
      for (const DcmDataset* match : info.results) {
        if (!match || m_limitReached) continue;
        std::string id, name;
        match->FindString(0x0010, 0x0020, id);
        match->FindString(0x0010, 0x0010, name);
        // An answer that names no animal cannot be registered.
        if (id.empty() && name.empty()) continue;
        m_results.push_back(std::make_unique<DcmDataset>(*match));
        if (m_limit > 0 && m_results.size() >= static_cast<size_t>(m_limit)) {
          m_limitReached = true;
          cancel = true;
        }
      }
    } else if (info.interest == JobInfoState && IsFinalJobState(info.state)) {
      m_finalState = m_limitReached                  ? kSucceeded
                     : info.state == JobSucceeded    ? kSucceeded
                     : info.state == JobFailed       ? kFailed
                                                     : kNoFinalState;
      m_done = true;
      ended = true;
    }
  }
  if (cancel) DcmFrameworkManager::GetInstance()->CancelJob(info.jobId);
  if (ended) {
    if (m_ended) m_ended();
    // Only now may the layer go: nothing of this call touches it after the
    // lock is let go.
    std::lock_guard<std::mutex> l(m_lock);
    m_running = false;
    m_changed.notify_all();
  }
}

bool HWorkListDataLayer::HasEnded() {
  std::lock_guard<std::mutex> l(m_lock);
  return m_done;
}

bool HWorkListDataLayer::WaitEnded(int32_t seconds) {
  std::unique_lock<std::mutex> l(m_lock);
  return m_changed.wait_for(l, std::chrono::seconds(seconds), [&] { return m_done; });
}

bool HWorkListDataLayer::TakeQueryResult(std::vector<std::unique_ptr<DcmDataset>>& results, int32_t* finalState) {
  std::lock_guard<std::mutex> l(m_lock);
  results.clear();
  if (finalState) *finalState = m_finalState;
  if (!m_done) return false;
  results = std::move(m_results);
  m_results.clear();
  // The answers' texts in the program's own bytes, each by the set it names.
  for (const auto& answer : results)
    if (answer) HDicomText::ItemTextsToLocal(*answer);
  return m_finalState != kFailed;
}

namespace {

// The study rows with that study UID, of that animal or of any other one.
bool StudyFiled(const std::string& patientId, const std::string& studyUid, bool ofOther) {
  if (studyUid.empty()) return false;
  HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
  HPatientArchives* archives = manager ? manager->GetCurrentArchives(nullptr) : nullptr;
  if (!archives) return false;
  bool found = false;
  if (HDBSession* session = archives->GetSession()) {
    const int32_t patient = archives->FindPatientIndex(patientId.c_str());
    if (ofOther || patient > 0) {
      HQueryExpression where(2);
      where.AddAnd(MakeCharEqual("TAG_StudyID", studyUid.c_str()));
      where.AddAnd(ofOther ? MakeIntNotEqual("TAG_PatientIndex", patient) : MakeIntEqual("TAG_PatientIndex", patient));
      int32_t index = 0;
      found = session->SelectValue(&index, DB_TYPE_INT, PatientStudyInfo.name, "TAG_StudyIndex", &where) && index > 0;
    }
  }
  manager->ReleaseArchives(archives);
  return found;
}

}  // namespace

bool HWorkListDataLayer::ExamExists(const std::string& patientId, const std::string& studyUid) {
  return StudyFiled(patientId, studyUid, false);
}

bool HWorkListDataLayer::StudyOfOtherAnimal(const std::string& patientId, const std::string& studyUid) {
  return StudyFiled(patientId, studyUid, true);
}
