#include "zivudid/component/dicom/dicombase/src/Framework/DcmJobProcess.h"

#include <algorithm>

#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmParam.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrameworkLog.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmToolkit.h"

using namespace DcmFrmDataStruct;
using Locked = DcmToolkit::ScopedLock;

// ---------------------------------------------------------------- DcmJobQueue

DcmJobQueue::DcmJobQueue() : m_lock(DcmPALFactory()->CreateCriticalSection()) {}

DcmJobQueue::~DcmJobQueue() {
  Clear();
  DcmPALFactory()->ReleaseCriticalSection(m_lock);
}

bool DcmJobQueue::AddJob(DcmJob* job) {
  DCM_ASSERT(0 != job);
  if (!job) return false;
  Locked l(m_lock);
  if (std::find(m_jobs.begin(), m_jobs.end(), job) != m_jobs.end()) return false;
  m_jobs.push_back(job);
  return true;
}

bool DcmJobQueue::RemoveJob(DcmJob* job) {
  Locked l(m_lock);
  auto it = std::find(m_jobs.begin(), m_jobs.end(), job);
  if (it == m_jobs.end()) return false;
  m_jobs.erase(it);
  return true;
}

bool DcmJobQueue::RemoveJobByID(const DcmID& id) {
  Locked l(m_lock);
  auto it = std::find_if(m_jobs.begin(), m_jobs.end(), [&](DcmJob* j) { return j->GetJobID() == id; });
  if (it == m_jobs.end()) return false;
  m_jobs.erase(it);
  return true;
}

bool DcmJobQueue::RemoveFirstJobInState(int32_t state) {
  Locked l(m_lock);
  auto it = std::find_if(m_jobs.begin(), m_jobs.end(), [&](DcmJob* j) { return j->GetState() == state; });
  if (it == m_jobs.end()) return false;
  m_jobs.erase(it);
  return true;
}

bool DcmJobQueue::FindJobByID(const DcmID& id, DcmJob** out) {
  Locked l(m_lock);
  for (DcmJob* j : m_jobs)
    if (j->GetJobID() == id) {
      if (out) *out = j;
      return true;
    }
  return false;
}

bool DcmJobQueue::FindFirstJobInState(int32_t state, DcmJob** out) {
  Locked l(m_lock);
  for (DcmJob* j : m_jobs)
    if (j->GetState() == state) {
      if (out) *out = j;
      return true;
    }
  return false;
}

void DcmJobQueue::GetJobs(std::vector<DcmJob*>& out) {
  Locked l(m_lock);
  out.insert(out.end(), m_jobs.begin(), m_jobs.end());
}

void DcmJobQueue::Clear() {
  Locked l(m_lock);
  m_jobs.clear();
}

// ---------------------------------------------------------------- changers

bool DcmJobSCChanger::Change() {
  DCM_ASSERT(0 != m_pJob);
  if (!m_pJob) return false;
  m_pJob->Config().m_serviceKind = StorageCommitmentSCU;
  return true;
}

std::unique_ptr<DcmJobChanger> DcmJobChangerFactory::CreateChanger(DcmJob* job) {
  DCM_ASSERT(0 != job);
  if (!job) return nullptr;
  const DcmConfigParam& c = job->Config();
  if (c.m_RemoteServiceType == StorageCommitmentSCP && c.m_serviceKind != StorageCommitmentSCU)
    return std::make_unique<DcmJobSCChanger>(job);
  return nullptr;
}

// ---------------------------------------------------------------- DcmJobProcessManager

namespace {

constexpr int32_t kStorageLikeService = 15;

void Trace(const char* format, const DcmJob* job) {
  DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_TRACE, format, job->GetJobID().c_str());
}

}  // namespace

DcmJobProcessManager::~DcmJobProcessManager() {
  // Processors first (each waits for its worker), then the queues; the
  // jobs are their transactions'.
  StopProcessors();
  m_processors.clear();
  m_queues.clear();
  m_pToFrameworkThreadPipe.reset();
}

void DcmJobProcessManager::BuildQueues(DcmFrameworkManager* framework) {
  DCM_ASSERT(0 != m_pToFrameworkThreadPipe);
  for (int32_t i = 0; i < kQueueCount; ++i) m_queues.push_back(std::make_unique<DcmJobQueue>());
  DcmPipe* pipe = m_pToFrameworkThreadPipe.get();
  m_processors.push_back(MakeSCUJobProcessor(framework, pipe, true));
  m_processors.push_back(MakeSCUJobProcessor(framework, pipe, false));
  m_processors.push_back(MakeSCPJobProcessor(framework, pipe));
  m_processors.push_back(MakeMediaStorageJobProcessor(framework, pipe));
  m_processors.push_back(MakeSCUJobProcessor(framework, pipe, false));
}

void DcmJobProcessManager::StopProcessors() {
  for (auto& p : m_processors) p->Stop();
}

int32_t DcmJobProcessManager::Route(const DcmJob* job) {
  const DcmConfigParam& c = job->Config();
  switch (c.m_RemoteServiceType) {
    case StorageSCP:
    case kStorageLikeService: return kStorageQueue;
    case VerifySCP:
    case MPPSSCP:
    case WorklistSCP:
    case QuerySCP:
    case RetrieveSCP: return kScuQueue;
    case StorageCommitmentSCP: return c.m_serviceKind == StorageCommitmentSCU ? kScpQueue : kScuQueue;
    case MediaStorage: return kMediaQueue;
    // A print run is long: it never holds up a store or an echo.
    case PrintSCP: return kPrintQueue;
    default: break;
  }
  if (c.m_serviceKind == VerifySCP || c.m_serviceKind == StorageSCP || c.m_serviceKind == IncomingAssociation)
    return kScpQueue;
  return -1;
}

void DcmJobProcessManager::GetQueueAndProcessor(DcmJob* job, DcmJobQueue*& queue, DcmJobProcessor*& processor) {
  queue = nullptr;
  processor = nullptr;
  const int32_t i = job ? Route(job) : -1;
  if (i < 0 || static_cast<size_t>(i) >= m_queues.size()) return;
  queue = m_queues[static_cast<size_t>(i)].get();
  processor = m_processors[static_cast<size_t>(i)].get();
}

void DcmJobProcessManager::FindJob(const DcmID& id, DcmJob*& job) {
  job = nullptr;
  for (auto& q : m_queues)
    if (q->FindJobByID(id, &job)) return;
}

void DcmJobProcessManager::ForEachJob(Operation operation) {
  for (auto& q : m_queues) ForEachJobInQueue(q.get(), operation);
}

void DcmJobProcessManager::ForEachJobInQueue(DcmJobQueue* queue, Operation operation) {
  std::vector<DcmJob*> jobs;
  queue->GetJobs(jobs);
  for (DcmJob* j : jobs) (this->*operation)(j);
}

bool DcmJobProcessManager::RemoveJobFromQueues(DcmJob* job, DcmJobQueue*& queue, DcmJobProcessor*& processor) {
  queue = nullptr;
  processor = nullptr;
  for (size_t i = 0; i < m_queues.size(); ++i)
    if (m_queues[i]->RemoveJob(job)) {
      queue = m_queues[i].get();
      processor = m_processors[i].get();
      return true;
    }
  return false;
}

void DcmJobProcessManager::ProcessMessage(const DcmMessage& message) {
  auto* job = static_cast<DcmJob*>(message.payload);
  switch (message.type) {
    case MSG_CANCEL: Cancel(job); break;
    case MSG_RETRY: Retry(job); break;
    case MSG_NEW_JOB: AddJob(job); break;
    case MSG_CLAIMED:
    case MSG_CHANGE_TYPE:
    case MSG_SUCCEEDED:
    case MSG_FAILED:
    case MSG_CANCELLED:
    case MSG_REPORT_ENDED:
    case MSG_PAUSED: NotifyJobInfoFromProcessor(message.type, job); break;
    case MSG_DELETE_TRANSACTION: break;  // the transaction manager's
    default: DCM_ASSERT(false); break;
  }
}

bool DcmJobProcessManager::RouteOrFail(DcmJob* job, DcmJobQueue*& queue, DcmJobProcessor*& processor) {
  GetQueueAndProcessor(job, queue, processor);
  if (queue && processor) return true;
  job->SetState(JobFailed);
  return false;
}

int32_t DcmJobProcessManager::AddJob(DcmJob* job) {
  DCM_ASSERT(0 != job);
  if (!job) return 0;
  DcmJobQueue* q;
  DcmJobProcessor* p;
  if (!RouteOrFail(job, q, p)) return 0;
  job->SetState(JobWaiting);
  q->AddJob(job);
  ProcessNextJob(q, p);
  return 0;
}

bool DcmJobProcessManager::ProcessNextJob(DcmJobQueue* queue, DcmJobProcessor* processor) {
  DCM_ASSERT(0 != queue && 0 != processor);
  if (!queue || !processor) return false;
  // As many jobs of a queue are in its processor's hands at a time as it
  // runs at once (one for most); the others wait in queue order.
  std::vector<DcmJob*> jobs;
  queue->GetJobs(jobs);
  size_t busy = 0;
  for (const DcmJob* j : jobs) {
    const int32_t state = j->GetState();
    if (state == JobRunning || state == JobCancelling || state == JobPausing) ++busy;
  }
  bool handed = busy > 0;
  for (DcmJob* job : jobs) {
    if (busy >= processor->Capacity()) break;
    if (job->GetState() != JobWaiting) continue;
    Trace("DcmJobProcessManager::ProcessNextJob, process Job ID: %s\n", job);
    // A storage commitment's requesting processor holds it from here until
    // its association has ended.
    if (job->Config().m_RemoteServiceType == StorageCommitmentSCP) job->CommitmentState().requesting = true;
    job->SetState(JobRunning);
    handed = processor->Process(job);
    ++busy;
  }
  return handed;
}

void DcmJobProcessManager::NotifyJobInfoFromProcessor(int32_t type, DcmJob* job) {
  DcmJobQueue* q;
  DcmJobProcessor* p;
  if (!RouteOrFail(job, q, p)) return;
  DcmFrameworkLog::Instance().WriteLine(
      DcmFrameworkLog::LEVEL_TRACE,
      "DcmJobProcessManager::NotifyJobInfoFromProcessor, Receive job result msg, Job ID: %s, msg ret type: %d\n",
      job->GetJobID().c_str(), type);
  switch (type) {
    case MSG_CLAIMED: OnJobStateChanged(job, JobRunning, q, p); break;
    case MSG_CHANGE_TYPE: ChangeJob(job); break;
    case MSG_SUCCEEDED: OnJobStateChanged(job, JobSucceeded, q, p); break;
    case MSG_FAILED:
    case MSG_REPORT_ENDED: OnJobFailed(job); break;
    case MSG_CANCELLED: OnJobStateChanged(job, JobCancelled, q, p); break;
    case MSG_PAUSED: OnJobStateChanged(job, JobPaused, q, p); break;
    default: DCM_ASSERT(false); break;
  }
}

void DcmJobProcessManager::OnJobFailed(DcmJob* job) {
  const int32_t state = job->GetState();
  if (state == JobCancelled) return;
  DcmJobQueue* q;
  DcmJobProcessor* p;
  GetQueueAndProcessor(job, q, p);
  // The processor decided on the failure before it saw the cancel: it will
  // not answer the cancel, so the failure ends the job as cancelled.
  if (state == JobCancelling) {
    OnJobStateChanged(job, JobCancelled, q, p);
    return;
  }
  job->SetProgress(0);
  OnJobStateChanged(job, JobFailed, q, p);
}

void DcmJobProcessManager::ApplyState(DcmJob* job, int32_t state, DcmJobQueue* queue, DcmJobProcessor* processor) {
  job->SetState(state);
  if (!queue || !processor) return;
  if (state == JobCancelled) queue->RemoveJob(job);
  if (state == JobWaiting) {
    queue->RemoveJob(job);
    queue->AddJob(job);
  }
  ProcessNextJob(queue, processor);
}

bool DcmJobProcessManager::ChangeJob(DcmJob* job) {
  DCM_ASSERT(0 != job);
  if (!job || job->GetState() != JobRunning) return false;
  std::unique_ptr<DcmJobChanger> changer = DcmJobChangerFactory::CreateChanger(job);
  if (!changer) return false;
  const bool changed = changer->Change();
  DCM_ASSERT(true == changed);
  LeaveQueue(job);
  return changed;
}

void DcmJobProcessManager::LeaveQueue(DcmJob* job) {
  DcmJobQueue* q;
  DcmJobProcessor* p;
  if (RemoveJobFromQueues(job, q, p) && q && p) ProcessNextJob(q, p);
}

bool DcmJobProcessManager::Cancel(DcmJob* job) {
  DCM_ASSERT(0 != job);
  if (!job) return false;
  const int32_t previous = job->GetState();
  // Nothing more happens to a cancelled job.
  if (previous == JobCancelling || previous == JobCancelled) return false;
  Trace("DcmJobProcessManager::Cancel, Canceling Job ID: %s\n", job);
  job->SetState(JobCancelling);
  DcmJobQueue* q;
  DcmJobProcessor* p;
  return RouteOrFail(job, q, p) && p->Cancel(job, previous);
}

void DcmJobProcessManager::CancelJobByID(const DcmID& id) {
  DcmJob* job = nullptr;
  FindJob(id, job);
  if (job) Cancel(job);
}

bool DcmJobProcessManager::Pause(DcmJob* job) {
  DCM_ASSERT(0 != job);
  if (!job) return false;
  const int32_t state = job->GetState();
  if (state == JobRunning) {
    Trace("DcmJobProcessManager::Pause, Pausing Job ID: %s\n", job);
    job->SetState(JobPausing);
    DcmJobQueue* q;
    DcmJobProcessor* p;
    return RouteOrFail(job, q, p) && p->Pause(job);
  }
  if (state == JobWaiting) {
    Trace("DcmJobProcessManager::Pause, Paused Job ID: %s\n", job);
    job->SetState(JobPaused);
    return true;
  }
  return false;
}

bool DcmJobProcessManager::Retry(DcmJob* job) {
  DCM_ASSERT(0 != job);
  if (!job) return false;
  const int32_t state = job->GetState();
  if (state != JobFailed && state != JobPaused) return false;
  Trace("DcmJobProcessManager::Retry, Retry Job ID: %s\n", job);
  job->ClearResult();
  job->SetState(JobWaiting);
  job->SetProgress(0);
  DcmJobQueue* q;
  DcmJobProcessor* p;
  if (!RouteOrFail(job, q, p)) return false;
  q->RemoveJob(job);
  q->AddJob(job);
  ProcessNextJob(q, p);
  return true;
}

DcmJobParallelProcessMng::DcmJobParallelProcessMng(DcmFrameworkManager* framework) {
  m_pToFrameworkThreadPipe = std::make_unique<DcmAsyPipe>();
  BuildQueues(framework);
}

void DcmJobParallelProcessMng::OnJobStateChanged(DcmJob* job, int32_t state, DcmJobQueue* queue,
                                                 DcmJobProcessor* processor) {
  ApplyState(job, state, queue, processor);
}

DcmJobSerialProcessMng::DcmJobSerialProcessMng(DcmFrameworkManager* framework, DcmPipeSynMsgProcessor* consumer) {
  m_pToFrameworkThreadPipe = std::make_unique<DcmSynPipe>(consumer ? consumer : this);
  BuildQueues(framework);
}

// The processors keep their own workers in this mode too (a commit must
// not wait for the whole exchange, and a running job must stay
// cancellable), so a finished job lets the next one of its queue start
// here as well.
void DcmJobSerialProcessMng::OnJobStateChanged(DcmJob* job, int32_t state, DcmJobQueue* queue,
                                               DcmJobProcessor* processor) {
  ApplyState(job, state, queue, processor);
}

std::unique_ptr<DcmJobProcessManager> DcmJobProcessMngBuilder::Build(int32_t mode, DcmFrameworkManager* framework,
                                                                     DcmPipeSynMsgProcessor* serialConsumer) {
  if (mode == 0) return std::make_unique<DcmJobParallelProcessMng>(framework);
  if (mode == 1) return std::make_unique<DcmJobSerialProcessMng>(framework, serialConsumer);
  DCM_ASSERT(false);
  return nullptr;
}
