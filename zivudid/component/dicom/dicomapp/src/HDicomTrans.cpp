#include "zivudid/component/dicom/dicomapp/src/HDicomTrans.h"

#include <algorithm>

#include "src/kernel/HLoopMails.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmAppDataManager.h"

using namespace DcmFrmDataStruct;
using HOperationSystem::HLockGuard;

namespace {
// The kinds of report a transaction object listens to: states and results.
constexpr int32_t kInterest = JobInfoState | JobInfoResult;
}  // namespace

HDicomTrans::HDicomTrans(int32_t resultLimit, HObject* parent)
    : HObject(parent, AutoId{}), m_resultLimit(resultLimit > 0 ? static_cast<size_t>(resultLimit) : 0) {
  SubscribeMail(LOOP_MAIL_LONG_IDLE, ANY_SENDER);
}

HDicomTrans::~HDicomTrans() {
  Abandon(GetTransactionId());
  {
    HLockGuard hold(m_lock);
    m_results.reset();
    m_pending.clear();
  }
  UnsubscribeMail(LOOP_MAIL_LONG_IDLE, ANY_SENDER);
}

// A transaction nobody listens to any more would never be released: it is
// released here, and goes once its jobs have ended.
void HDicomTrans::Abandon(const DcmID& id) {
  if (id.IsEmpty()) return;
  CancelFirstJob(id);
  DcmFrameworkManager* fw = DcmFrameworkManager::GetInstance();
  fw->UnregisterNotify(id, this);
  fw->ReleaseTransaction(id);
}

DcmID HDicomTrans::GetTransactionId() {
  HLockGuard hold(m_lock);
  return m_transactionId;
}

bool HDicomTrans::RunTransaction(const DcmLocalConfig& localConfig, const std::vector<DcmRemoteConfig>& remoteConfigs) {
  DcmFrameworkManager* fw = DcmFrameworkManager::GetInstance();
  IDcmTransactionData* data = DcmInterfaceFactory::GetInstance().GetTransactionData();
  if (!fw->IsInitialized() || !data) return false;
  DcmID id;
  fw->CreateTransaction(id);
  if (id.IsEmpty()) return false;
  fw->SetLocalConfig(id, localConfig);
  for (const DcmRemoteConfig& r : remoteConfigs) fw->AddRemoteConfig(id, r);
  DcmID root;
  data->CreateNode(root, 0, DcmID());
  BuildRequest(root);
  fw->RegisterNotify(id, kInterest, this);
  DcmID previous;
  {
    HLockGuard hold(m_lock);
    previous = m_transactionId;
    m_transactionId = id;
    m_results = std::make_unique<DcmResultSets>();
    m_results->reserve(1000);
  }
  Abandon(previous);
  if (fw->CommitTree(id, root)) return true;
  // Refused: nothing of it is left behind, and nothing will report.
  fw->UnregisterNotify(id, this);
  fw->ReleaseTransaction(id);
  data->DeleteNode(root);
  HLockGuard hold(m_lock);
  m_transactionId.Clear();
  m_results.reset();
  return false;
}

void HDicomTrans::StopTransaction() {
  Abandon(GetTransactionId());
  HLockGuard hold(m_lock);
  m_results.reset();
  m_transactionId.Clear();
}

void HDicomTrans::OnJobInfo(const DcmJobInfo& info) {
  if (info.interest == JobInfoState) {
    if (info.state == JobSucceeded || info.state == JobFailed) Queue(info, DcmAppJobInfo::kCancelJob);
    else if (info.state == JobCancelled) Queue(info, DcmAppJobInfo::kNothing);
    return;
  }
  if (info.interest != JobInfoResult) return;
  bool full = false;
  {
    HLockGuard hold(m_lock);
    // Reports of a transaction given up are no longer wanted.
    if (!m_results || info.transactionId != m_transactionId) return;
    for (const DcmDataset* ds : info.results) {
      if (m_results->size() >= m_resultLimit) break;
      if (!ds) continue;
      m_results->push_back(std::make_unique<DcmDataset>(*ds));
      full = m_results->size() >= m_resultLimit;
      if (full) break;
    }
  }
  if (full) Queue(info, DcmAppJobInfo::kCancelFirstJob);
}

void HDicomTrans::Queue(const DcmJobInfo& info, int32_t action) {
  DcmAppJobInfo record;
  record.status = info.state;
  record.action = action;
  record.transactionId = info.transactionId;
  record.jobId = info.jobId;
  HLockGuard hold(m_lock);
  if (info.interest == JobInfoState && info.state == JobCancelled && info.transactionId == m_transactionId)
    record.results = std::move(m_results);
  m_pending.push_back(std::move(record));
}

void HDicomTrans::OnMail(HMessage& record) {
  if (record.mailId == LOOP_MAIL_LONG_IDLE) Drain();
  else HObject::OnMail(record);
}

void HDicomTrans::Drain() {
  std::vector<DcmAppJobInfo> pending;
  {
    HLockGuard hold(m_lock);
    if (m_pending.empty()) return;
    pending.swap(m_pending);
  }
  DcmFrameworkManager* fw = DcmFrameworkManager::GetInstance();
  for (DcmAppJobInfo& r : pending) {
    if (r.action == DcmAppJobInfo::kCancelJob) fw->CancelJob(r.jobId);
    else if (r.action == DcmAppJobInfo::kCancelFirstJob) CancelFirstJob(r.transactionId);
    if (r.status == JobSucceeded) OnJobSucceeded();
    else if (r.status == JobFailed) OnJobFailed();
    else if (r.status == JobCancelled) {
      if (r.results && !r.results->empty()) OnResults(*r.results);
      // A transaction of several jobs ends with the last of them: an earlier
      // one's end must not cut the others off, nor end it twice.
      if (EndsTransaction(r.transactionId)) {
        fw->UnregisterNotify(r.transactionId, this);
        fw->ReleaseTransaction(r.transactionId);
        {
          HLockGuard hold(m_lock);
          if (m_transactionId == r.transactionId) m_transactionId.Clear();
        }
        OnTransactionEnd();
      }
    }
    r.results.reset();
  }
}

// True once for a transaction, when none of its jobs is left to end.
bool HDicomTrans::EndsTransaction(const DcmID& transactionId) {
  if (std::find(m_ended.begin(), m_ended.end(), transactionId) != m_ended.end()) return false;
  DcmFrameworkManager* fw = DcmFrameworkManager::GetInstance();
  for (const DcmID& job : fw->GetJobIDs(transactionId)) {
    DcmJobInfo info;
    if (fw->GetJobInfo(job, info) && info.state != JobCancelled) return false;
  }
  // Only the latest few matter: their reports are all drained by now.
  if (m_ended.size() >= 16) m_ended.erase(m_ended.begin());
  m_ended.push_back(transactionId);
  return true;
}

// A finished job is cancelled too: that is what ends it, and lets its
// transaction go.
void HDicomTrans::CancelFirstJob(const DcmID& transactionId) {
  if (transactionId.IsEmpty()) return;
  DcmFrameworkManager* fw = DcmFrameworkManager::GetInstance();
  const std::vector<DcmID> jobs = fw->GetJobIDs(transactionId);
  if (!jobs.empty()) fw->CancelJob(jobs.front());
}
