/*
 * Runs worklist queries against a chosen server in the background and puts the answers into the
 * local store. Query builds the search keys and commits a transaction; OnJobInfo then collects the
 * matches and records the end, and OnJobResult moves them into the store. The mutex guards the
 * state shared with the notifications, where m_done means that the result is ready and m_running
 * that a notification may still be using the layer. One query exists at a time: a new one, like
 * the destructor, first ends the one before. The remaining methods read the store or ask the
 * patient archive.
 */
#include "zivudid/component/dicom/dicomapp/src/worklist/HWorkListDataLayer.h"

#include <chrono>
#include <cstring>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmSequenceOfItems.h"
#include "zivudid/component/dicom/dicomapp/src/HDicomText.h"
#include "zivudid/component/patient/HPatientRecord.h"

using namespace DcmFrmDataStruct;

namespace {

constexpr const char* kRequestedProcedureKey = "Requested Procedure ID";

// A text that goes out as one value of its attribute, as typed.
bool SendableText(const std::string& text, size_t limit) {
  // A backslash separates the values of a DICOM attribute, so one inside the text would turn it
  // into two. A zero byte would cut the text short where it is passed on by c_str.
  return text.size() <= limit && text.find('\\') == std::string::npos && text.find('\0') == std::string::npos;
}

// Empty is allowed and leaves that side of the range open; otherwise the form must be eight
// digits.
bool SendableDate(const std::string& date) {
  if (date.empty()) return true;
  if (date.size() != 8) return false;
  for (char c : date)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

// Returns a data set the caller owns, or null when a key cannot be sent as typed. Empty keys are
// put in as well: in a DICOM query an empty attribute matches everything and asks the server to
// return it.
DcmDataset* HWorkListDataLayer::BuildQueryKeys(const WorkListQueryKeys& keys, const char* scheduledStationAE) {
  const char* station = scheduledStationAE ? scheduledStationAE : "";
  // The limits are the lengths DICOM allows: 64 for the ID and the name, 16 for the accession
  // number, the procedure ID and the station's AE title.
  if (!SendableText(keys.animalId, 64) || !SendableText(keys.patientName, 64) || !SendableText(keys.accession, 16) ||
      !SendableText(keys.searchKeyValue, 16) || !SendableText(station, 16) || !SendableDate(keys.dateFrom) ||
      !SendableDate(keys.dateTo))
    return nullptr;
  auto ds = std::make_unique<DcmDataset>();
  ds->PutString(0x0010, 0x0020, keys.animalId.c_str());
  ds->PutString(0x0010, 0x0010, keys.patientName.c_str());
  ds->PutString(0x0008, 0x0050, keys.accession.c_str());
  // Date, station and modality are matched inside the step sequence, not at the top level. A start
  // of 20240101 alone goes out as "20240101-", an end alone as "-20240101", and without both the
  // date key is left out.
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
  // Last, so that the conversion sees every key put in above.
  HDicomText::KeysToPeer(*ds);
  return ds.release();
}

// A limit of 0 or less means no limit. With an empty folder the store chooses its default one.
HWorkListDataLayer::HWorkListDataLayer(int32_t limit, std::function<void()> ended, std::string storeFolder)
    : m_limit(limit),
      m_ended(std::move(ended)),
      m_store(storeFolder.empty() ? std::make_unique<HWorkListArchives>()
                                  : std::make_unique<HWorkListArchives>(std::move(storeFolder))) {}

HWorkListDataLayer::~HWorkListDataLayer() {
  EndLatest();
}

// Cancels the latest query, waits for its end so that no notification of it
// is still under way, and lets its transaction go.
void HWorkListDataLayer::EndLatest() {
  DcmFrameworkManager* fw = DcmFrameworkManager::GetInstance();
  std::unique_lock<std::mutex> l(m_lock);
  if (m_transaction.IsEmpty()) return;
  // Copied because the lock is let go below, and because the members are cleared before the
  // framework calls that need the ids.
  DcmID transaction = m_transaction, job = m_job;
  if (m_running) {
    // OnJobInfo takes this lock, so it must be free while the job is cancelled.
    l.unlock();
    if (!job.IsEmpty()) fw->CancelJob(job);
    l.lock();
    // Waits for m_running and not m_done, which is set before the ended callback has run. The wait
    // gives up after 30 seconds.
    m_changed.wait_for(l, std::chrono::seconds(30), [&] { return !m_running; });
  }
  // Cleared under the lock, so a late notification no longer matches m_transaction and is dropped
  // by OnJobInfo.
  m_transaction.Clear();
  m_job.Clear();
  m_results.clear();
  m_end.reset();
  l.unlock();
  fw->UnregisterNotify(transaction, this);
  fw->ReleaseTransaction(transaction);
}

void HWorkListDataLayer::SetServers(std::vector<DcmRemoteConfig> servers) { m_servers = std::move(servers); }

bool HWorkListDataLayer::Query(const WorkListQueryKeys& keys, const DcmLocalConfig& local, size_t serverIndex) {
  if (serverIndex >= m_servers.size()) return false;
  // A copy, so that setting the service type leaves the configured server unchanged.
  DcmRemoteConfig server = m_servers[serverIndex];
  server.service.serviceType = WorklistSCP;
  // Built before EndLatest: keys that cannot be sent are refused without disturbing the query that
  // is under way.
  std::unique_ptr<DcmDataset> identifier(BuildQueryKeys(keys, server.service.scheduledStationAE));
  if (!identifier) return false;
  EndLatest();
  DcmFrameworkManager* fw = DcmFrameworkManager::GetInstance();
  DcmID id;
  fw->CreateTransaction(id);
  if (id.IsEmpty()) return false;
  bool ok = fw->SetLocalConfig(id, local) && fw->AddRemoteConfig(id, server) &&
            fw->RegisterNotify(id, JobInfoState | JobInfoResult, this);
  {
    // The state is complete before CommitQuery, because notifications can come in as soon as the
    // query is committed.
    std::lock_guard<std::mutex> l(m_lock);
    m_transaction = id;
    m_job.Clear();
    m_results.clear();
    m_results.reserve(1000);
    m_limitReached = false;
    m_lastState = kNoFinalState;
    m_queryUid = GenerateDicomUid();
    m_end.reset();
    m_running = ok;
    m_done = !ok;
  }
  if (ok) ok = fw->CommitQuery(id, identifier.release());
  // The transaction stays in m_transaction and is released by the next EndLatest, which does not
  // wait since m_running is false.
  if (!ok) {
    std::lock_guard<std::mutex> l(m_lock);
    m_running = false;
    m_done = true;
    m_lastState = kFailed;
  }
  return ok;
}

void HWorkListDataLayer::OnJobInfo(const DcmJobInfo& info) {
  bool cancel = false, ended = false;
  {
    std::lock_guard<std::mutex> l(m_lock);
    // Drops notifications of another transaction and those that come after the end.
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
        // With a limit of 200 the 200th kept answer sets the flag and asks for the cancel; matches
        // after it are ignored. Answers without ID and name do not count.
        if (m_limit > 0 && m_results.size() >= static_cast<size_t>(m_limit)) {
          m_limitReached = true;
          cancel = true;
        }
      }
    } else if (info.interest == JobInfoState && IsFinalJobState(info.state)) {
      // A query stopped by its own limit counts as succeeded, whatever final state the cancelled
      // job reports. PostJobResult copies m_lastState, so it must be set first.
      m_lastState = m_limitReached                  ? kSucceeded
                    : info.state == JobSucceeded    ? kSucceeded
                    : info.state == JobFailed       ? kFailed
                                                    : kNoFinalState;
      PostJobResult(info, m_limitReached ? 1 : 0);
      m_done = true;
      ended = true;
    }
  }
  // Called after the lock is let go, as the cancel may bring further notifications that need it.
  if (cancel) DcmFrameworkManager::GetInstance()->CancelJob(info.jobId);
  if (ended) {
    // Runs without the lock, so the callback may call HasEnded or TakeQueryResult. It must not
    // start a query or destroy the layer: EndLatest would wait for m_running, which is cleared
    // only after the callback returns.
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
  // Returns at once when the query has already ended. Otherwise the wake-up comes after the ended
  // callback, and false means that the time ran out first.
  return m_changed.wait_for(l, std::chrono::seconds(seconds), [&] { return m_done; });
}

// The caller holds m_lock. The collected answers are moved out, which leaves m_results empty for
// the next query.
void HWorkListDataLayer::PostJobResult(const DcmJobInfo& info, int32_t limitFlag) {
  auto end = std::make_unique<WorklistJobResult>();
  end->results = std::move(m_results);
  m_results.clear();
  end->queryUid = m_queryUid;
  end->state = info.state;
  end->finalState = m_lastState;
  end->transactionId = info.transactionId;
  end->jobId = info.jobId;
  end->limitReached = limitFlag;
  m_end = std::move(end);
}

// Hands the answers over once: a second call finds no m_end and gives an empty list, but still
// reports the state. While the query runs it returns false.
bool HWorkListDataLayer::TakeQueryResult(std::vector<std::unique_ptr<DcmDataset>>& results, int32_t* finalState) {
  std::unique_ptr<WorklistJobResult> end;
  {
    std::lock_guard<std::mutex> l(m_lock);
    results.clear();
    if (finalState) *finalState = m_lastState;
    if (!m_done) return false;
    end = std::move(m_end);
    // An end of a query replaced since brings nothing.
    if (!end || end->queryUid != m_queryUid) return m_lastState != kFailed;
  }
  // The end is now a local, so the texts are converted without holding up notifications.
  results = std::move(end->results);
  // The answers' texts in the program's own bytes, each by the set it names.
  for (const auto& answer : results)
    if (answer) HDicomText::ItemTextsToLocal(*answer);
  return end->finalState != kFailed;
}

// Gives -1 and leaves the store alone while the query is running. An empty result keeps the
// entries already stored.
int32_t HWorkListDataLayer::OnJobResult() {
  if (!HasEnded()) return -1;
  std::vector<std::unique_ptr<DcmDataset>> results;
  int32_t state = kNoFinalState;
  TakeQueryResult(results, &state);
  m_store->StoreResults(std::move(results));
  return state;
}

bool HWorkListDataLayer::QueryStore(HPatientFilter* filter, HPatientInfoOutput* output) {
  return m_store->QueryWorklist(filter, output) >= 0;
}

bool HWorkListDataLayer::SaveStore() { return m_store->Save(); }

// Fills the patient record and, when trees is given, copies the entry's request attributes into
// the series and study trees. An index of 0 or less is refused before the store is asked.
bool HWorkListDataLayer::LoadItem(int32_t index, HPatientRecord& record, HPatientInfoEx* trees) {
  if (index <= 0 || !m_store->LoadWorklistItem(index, record)) return false;
  if (!trees) return true;
  HWorkListRow row;
  HWorkListPatientInfo entry;
  if (!m_store->LoadWorklistEntry(index, row, entry)) return false;
  // Writes only attributes the entry has, so a missing one leaves no empty node in the target.
  const auto copy = [&](HPersistTree& into, HPersistTreeNode* to, int64_t tag, HPersistTreeNode* from) {
    if (const char* text = entry.GetString(tag, from, 0)) into.SetString(tag, text, to, 0);
  };
  // Copies a code sequence as one node with its value, scheme, version and meaning below it;
  // without the sequence no node is made.
  const auto copyCode = [&](HPersistTree& into, HPersistTreeNode* to, int64_t tag, HPersistTreeNode* from) {
    HPersistTreeNode* code = entry.FindNode(tag, from);
    if (!code) return;
    HPersistTreeNode* made = into.AddNode(tag, to);
    for (int64_t value : {0x00080100, 0x00080102, 0x00080103, 0x00080104}) copy(into, made, value, code);
  };
  HPersistTree& series = trees->series;
  copy(series, nullptr, 0x00401001, nullptr);
  copy(series, nullptr, 0x00321060, nullptr);
  copyCode(series, nullptr, 0x00321064, nullptr);
  // The step's ID, description and protocol codes keep their place under a step node in the series
  // tree.
  if (HPersistTreeNode* step = entry.FindNode(0x00400100, nullptr)) {
    HPersistTreeNode* made = series.AddNode(0x00400100, nullptr);
    for (int64_t tag : {0x00400009, 0x00400007}) copy(series, made, tag, step);
    copyCode(series, made, 0x00400008, step);
  }
  // The referenced study goes into the study tree, unlike the request attributes above.
  if (HPersistTreeNode* ref = entry.FindNode(0x00081110, nullptr)) {
    HPersistTreeNode* made = trees->study.AddNode(0x00081110, nullptr);
    for (int64_t tag : {0x00081150, 0x00081155}) copy(trees->study, made, tag, ref);
  }
  return true;
}

bool HWorkListDataLayer::ExamExists(const std::string& patientId, const std::string& studyUid) {
  return HWorkListArchives::IsSeriesArchived(patientId.c_str(), studyUid.c_str(), "");
}

bool HWorkListDataLayer::IsStudyNew(const std::string& patientId, const std::string& studyUid) {
  return HWorkListArchives::IsStudyIdAvailable(patientId.c_str(), studyUid.c_str());
}
