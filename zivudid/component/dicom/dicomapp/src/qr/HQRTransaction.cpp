#include "zivudid/component/dicom/dicomapp/src/qr/HQRTransaction.h"

#include <chrono>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"

using namespace DcmFrmDataStruct;

HQRTransaction::HQRTransaction() = default;

HQRTransaction::~HQRTransaction() { Forget(); }

bool HQRTransaction::IsRunning() {
  std::lock_guard<std::mutex> l(m_lock);
  return m_running;
}

// Cancels a running exchange and waits, bounded, for its job's final
// state: that report is the last the framework makes, so afterwards no
// notification is under way and the transaction can go.
void HQRTransaction::Forget() {
  DcmFrameworkManager* fw = DcmFrameworkManager::GetInstance();
  std::unique_lock<std::mutex> l(m_lock);
  if (m_transaction.IsEmpty()) return;
  const DcmID id = m_transaction;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool cancelSent = false;
  while (m_running && !m_ended) {
    if (!m_job.IsEmpty() && !cancelSent) {
      const DcmID job = m_job;
      cancelSent = true;
      l.unlock();
      fw->CancelJob(job);
      l.lock();
      continue;
    }
    if (m_changed.wait_until(l, deadline) == std::cv_status::timeout) break;
  }
  m_transaction.Clear();
  m_job.Clear();
  m_answers.clear();
  m_running = false;
  m_ended = false;
  l.unlock();
  fw->UnregisterNotify(id, this);
  fw->ReleaseTransaction(id);
}

void HQRTransaction::StopTransaction() { Forget(); }

bool HQRTransaction::RunTransaction(const DcmLocalConfig& local, DcmRemoteConfig remote,
                                    std::unique_ptr<DcmDataset> identifier) {
  Forget();
  if (!identifier) return false;
  DcmFrameworkManager* fw = DcmFrameworkManager::GetInstance();
  DcmID id;
  fw->CreateTransaction(id);
  if (id.IsEmpty()) return false;
  remote.service.serviceType = QueryRetrieveSCP;
  {
    std::lock_guard<std::mutex> l(m_lock);
    m_transaction = id;
    m_answers.clear();
    m_answers.reserve(1000);
    m_job.Clear();
    m_running = true;
    m_ended = false;
    m_succeeded = false;
    m_limitReached = false;
  }
  if (fw->SetLocalConfig(id, local) && fw->AddRemoteConfig(id, remote) &&
      fw->RegisterNotify(id, JobInfoState | JobInfoResult, this) && fw->CommitQuery(id, identifier.release()))
    return true;
  Forget();
  return false;
}

void HQRTransaction::OnJobInfo(const DcmJobInfo& info) {
  bool cancel = false;
  {
    std::lock_guard<std::mutex> l(m_lock);
    if (!m_running || m_ended || !(info.transactionId == m_transaction)) return;
    m_job = info.jobId;
    m_changed.notify_all();
    if (info.interest == JobInfoResult) {
      for (const DcmDataset* answer : info.results) {
        if (!answer || m_answers.size() >= kResultLimit) continue;
        m_answers.push_back(std::make_unique<DcmDataset>(*answer));
        cancel = cancel || m_answers.size() == kResultLimit;
      }
      m_limitReached = m_limitReached || cancel;
    } else if (info.interest == JobInfoState && IsFinalJobState(info.state)) {
      m_succeeded = info.state == JobSucceeded;
      m_ended = true;
    }
  }
  if (cancel) DcmFrameworkManager::GetInstance()->CancelJob(info.jobId);
}

bool HQRTransaction::Poll() {
  std::vector<std::unique_ptr<DcmDataset>> answers;
  bool succeeded = false;
  {
    std::lock_guard<std::mutex> l(m_lock);
    if (!m_running || !m_ended) return false;
    answers = std::move(m_answers);
    m_answers.clear();
    succeeded = m_succeeded;
    m_running = false;
  }
  Forget();
  std::vector<const DcmDataset*> list;
  list.reserve(answers.size());
  for (const auto& a : answers) list.push_back(a.get());
  OnResults(list);
  OnTransactionEnd(succeeded);
  return true;
}
