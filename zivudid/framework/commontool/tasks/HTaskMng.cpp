#include "zivudid/framework/commontool/tasks/HTaskMng.h"

#include <optional>

#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {

using Hold = KernelLockGuard;

// Win32's lowest thread priority.
constexpr int32_t kWorkerPriority = -2;

std::atomic<HTaskMng*> g_manager{nullptr};

KernelLock& ManagerCreationLock() {
  static KernelLock* lock = [] {
    auto* l = new KernelLock;
    l->Create();
    return l;
  }();
  return *lock;
}

}  // namespace

HTaskMng::HTaskMng() {
  m_tableLock.Create();
  m_queueLock.Create();
  m_addingLock.Create();
  m_cineLock.Create();
}

HTaskMng::~HTaskMng() {
  if (m_thread) {
    KernelWaitForever(m_thread);
    KernelCloseHandle(m_thread);
    m_thread = nullptr;
  }
  // Jobs are deleted outside the table lock: deleting takes task locks.
  std::unordered_set<HTaskObject*> jobs;
  {
    Hold t(m_tableLock);
    for (auto& entry : m_table) jobs.insert(entry.second);
    m_table.clear();
    m_changedList.clear();
    m_changedSet.clear();
  }
  if (m_queue) {
    // Queued jobs belong to the table; only a stop marker that the worker
    // never took is the queue's own.
    for (HTaskObject* queued : m_queue->TakeAll())
      if (!jobs.count(queued)) delete queued;
    delete m_queue;
    m_queue = nullptr;
  }
  for (HTaskObject* job : jobs) delete job;
  if (m_notifier) {
    HTaskMsgManager::Withdraw(m_notifier);
    delete m_notifier;
    m_notifier = nullptr;
  }
  m_pendingRoots.clear();
}

HTaskMng* GetTaskMng() {
  if (HTaskMng* m = g_manager.load(std::memory_order_acquire)) return m;
  Hold h(ManagerCreationLock());
  HTaskMng* m = g_manager.load(std::memory_order_acquire);
  if (!m) {
    m = new HTaskMng;
    g_manager.store(m, std::memory_order_release);
  }
  return m;
}

void DestroyTaskMng() {
  Hold h(ManagerCreationLock());
  HTaskMng* m = g_manager.load(std::memory_order_acquire);
  if (!m) return;
  // Jobs still report while the worker ends; forget the manager only then.
  delete m;
  g_manager.store(nullptr, std::memory_order_release);
}

void ReportTaskStateChanged(HTaskObject* task, int32_t state) {
  if (HTaskMng* m = g_manager.load(std::memory_order_acquire)) m->OnTaskStateChanged(task, state);
}

// ------------------------------------------------------------ worker control

void HTaskMng::StartWorker(bool startThread, HTaskMngStateNotify* notifier) {
  if (startThread && !m_queue) {
    m_queue = new HThreadData<HTaskObject*>(m_queueLock);
    {
      Hold t(m_tableLock);
      m_workerEnded = false;
    }
    m_thread = KernelCreateThreadWithPriority(&HTaskMng::WorkerThreadProc, this, 0, kWorkerPriority);
    if (!m_thread) {
      // No thread to be had: jobs run on the caller's thread instead.
      delete m_queue;
      m_queue = nullptr;
      Hold t(m_tableLock);
      m_workerEnded = true;
    }
  }
  HTaskMngStateNotify* next = notifier ? notifier : new HTaskMngStateNotify;
  HTaskMngStateNotify* previous = nullptr;
  {
    Hold t(m_tableLock);
    previous = m_notifier;
    m_notifier = next;
  }
  if (previous && previous != next) {
    HTaskMsgManager::Withdraw(previous);
    delete previous;
  }
}

bool HTaskMng::StopWorker(bool finishQueued) {
  if (!m_queue) return true;
  if (!m_stopQueued) {
    m_stopQueued = true;
    auto* stop = new HShutDownObject(nullptr);
    if (finishQueued) {
      m_queue->Push(stop);
    } else {
      SetTaskAbortAll(true);
      m_queue->PushFront(stop);
    }
  }
  {
    Hold t(m_tableLock);
    if (!m_workerEnded) return false;
  }
  if (m_thread) {
    KernelWaitForever(m_thread);
    KernelCloseHandle(m_thread);
    m_thread = nullptr;
  }
  return true;
}

bool HTaskMng::KillWorker() {
  if (!m_thread) return true;
  // Threads are never killed: the running job is told to abort and the
  // thread to stop, which ends the worker's wait for the next job.
  SetTaskAbortAll(true);
  if (KernelTerminateThread(m_thread) != 0) return false;
  KernelCloseHandle(m_thread);
  m_thread = nullptr;
  Hold t(m_tableLock);
  m_workerEnded = true;
  return true;
}

bool HTaskMng::IsBusy() {
  Hold t(m_tableLock);
  return m_busy;
}

bool HTaskMng::IsWorkerEnded() {
  Hold t(m_tableLock);
  return m_workerEnded;
}

void HTaskMng::SetAddingEnabled(bool enabled) {
  Hold a(m_addingLock);
  m_addingEnabled = enabled;
}

bool HTaskMng::IsAddingEnabled() {
  Hold a(m_addingLock);
  return m_addingEnabled;
}

void HTaskMng::SetCineStorageRunning(bool running) {
  Hold c(m_cineLock);
  m_cineStorageRunning = running;
}

bool HTaskMng::IsCineStorageRunning() {
  Hold c(m_cineLock);
  return m_cineStorageRunning;
}

HTaskMngStateNotify* HTaskMng::GetStateNotify() {
  Hold t(m_tableLock);
  return m_notifier;
}

int32_t HTaskMng::GetQueuedCount() { return m_queue ? m_queue->GetCount() : 0; }

// -------------------------------------------------------------------- worker

void HTaskMng::WorkerThreadProc(void* manager) { static_cast<HTaskMng*>(manager)->WorkerLoop(); }

void HTaskMng::WorkerLoop() {
  for (;;) {
    HTaskObject* task = m_queue->Pop();
    if (!task) break;  // the thread is being stopped
    if (task->GetType() == TASK_TYPE_STOP) {
      m_queue->Release();
      delete task;
      break;
    }
    {
      Hold t(m_tableLock);
      m_busy = true;
      if (m_notifier && m_notifier->GetWorkerState() != HTaskMngStateNotify::WORKER_WORKING) {
        m_notifier->SetWorkerState(HTaskMngStateNotify::WORKER_WORKING);
        SubmitNotifierLocked();
      }
    }
    task->Run();
    m_queue->Release();
    if (m_queue->GetCount() != 0) continue;
    Hold t(m_tableLock);
    if (m_notifier)
      m_notifier->SetWorkerState(AnyFailedLocked() ? HTaskMngStateNotify::WORKER_IDLE_WITH_FAILURES
                                                   : HTaskMngStateNotify::WORKER_IDLE);
    m_busy = false;
    SubmitNotifierLocked();
  }
  Hold t(m_tableLock);
  m_workerEnded = true;
}

// The scan reads the state each job stored last, not under the job's state
// lock: a job whose tree is locked by a request on the application thread
// reports to the manager (table lock) while it holds its task locks.
bool HTaskMng::AnyFailedLocked() const {
  for (const auto& entry : m_table)
    if (entry.second->PeekState() == TASK_FAILED) return true;
  return false;
}

void HTaskMng::SubmitNotifierLocked() {
  // Never waits: the worker must not wait for the user interface.
  if (m_notifier) HTaskMsgManager::Submit(m_notifier, false);
}

// ---------------------------------------------------------------------- jobs

bool HTaskMng::AddTask(HTaskObject* task, HInfoHandlerStrategy* handler) {
  const bool cine = IsCineStorageRunning();
  if (cine && handler)
    handler->ShowMessage(Translate("Cine storage is running, please retry later."), Translate("Warning"));
  if (!IsAddingEnabled() || cine) {
    delete task;
    return false;
  }
  if (!task) return false;
  bool busy = false;
  bool purgePending = false;
  for (;;) {
    bool inserted;
    {
      Hold t(m_tableLock);
      inserted = m_table.emplace(task->GetCreationTime(), task).second;
      busy = m_busy;
      purgePending = m_purgePending;
    }
    if (inserted) break;
    task->ShiftCreationTime(1);
  }
  if (m_queue) {
    if (!busy && m_queue->GetCount() == 0 && purgePending) PurgeCancelledTasks();
    m_queue->Push(task);
  } else {
    task->Run();
    PurgeCancelledTasks();
  }
  return true;
}

void HTaskMng::QueueRetry(HTaskObject* task) {
  if (!task || !IsAddingEnabled()) return;
  if (!task->RequestRetry()) return;
  HTaskObject* root = GetRootTask(task);
  for (HTaskObject* r : m_pendingRoots)
    if (r == root) return;
  m_pendingRoots.push_back(root);
}

void HTaskMng::SubmitQueued() {
  std::vector<HTaskObject*> roots;
  roots.swap(m_pendingRoots);
  for (HTaskObject* root : roots) {
    if (m_queue) {
      m_queue->Push(root);
    } else {
      root->Run();
    }
  }
  if (!m_queue && !roots.empty()) PurgeCancelledTasks();
}

int32_t HTaskMng::GetAllTasks(std::vector<HTaskObject*>& list) {
  list.clear();
  Hold t(m_tableLock);
  for (auto it = m_table.rbegin(); it != m_table.rend(); ++it) list.push_back(it->second);
  m_changedList.clear();
  m_changedSet.clear();
  return static_cast<int32_t>(list.size());
}

int32_t HTaskMng::TakeChangedTasks(std::vector<HTaskObject*>& list) {
  list.clear();
  Hold t(m_tableLock);
  list.swap(m_changedList);
  m_changedSet.clear();
  return static_cast<int32_t>(list.size());
}

void HTaskMng::OnTaskStateChanged(HTaskObject* task, int32_t state) {
  Hold t(m_tableLock);
  if (m_changedSet.insert(task).second) m_changedList.push_back(task);
  if (state != TASK_CANCEL) return;
  m_purgePending = true;
  if (m_notifier && m_notifier->GetWorkerState() == HTaskMngStateNotify::WORKER_IDLE_WITH_FAILURES &&
      !AnyFailedLocked()) {
    m_notifier->SetWorkerState(HTaskMngStateNotify::WORKER_IDLE);
    SubmitNotifierLocked();
  }
}

void HTaskMng::PurgeCancelledTasks() {
  // Cancelled jobs leave the table under its lock, judged by the state they
  // stored last; the trees are pruned and deleted after it is released, so
  // that the table lock is never held while a task lock is taken.
  //
  // The worker may have taken a job from the queue without having marked
  // itself busy yet, so "not busy" read by the caller proves nothing. The
  // queue lock is held for the whole purge instead: the worker can neither
  // take a job nor let go of one meanwhile, and the job it holds (if any) is
  // neither deleted nor pruned. The worker never waits for the queue lock
  // while it holds the table lock or a task lock.
  std::optional<KernelLockGuard> queueHold;
  HTaskObject* held = nullptr;
  if (m_queue) {
    queueHold.emplace(m_queueLock);
    held = m_queue->Held();
  }
  std::vector<HTaskObject*> cancelled;
  std::vector<HTaskObject*> kept;
  {
    Hold t(m_tableLock);
    for (auto it = m_table.begin(); it != m_table.end();) {
      if (it->second == held) {
        // Left for a later purge, once the worker has let go of it.
        ++it;
      } else if (it->second->PeekState() == TASK_CANCEL) {
        cancelled.push_back(it->second);
        it = m_table.erase(it);
      } else {
        kept.push_back(it->second);
        ++it;
      }
    }
    m_changedList.clear();
    m_changedSet.clear();
    // The job the worker holds is looked at again by a later purge.
    m_purgePending = held != nullptr;
  }
  for (HTaskObject* job : cancelled) {
    if (m_queue) m_queue->Remove(job);
    delete job;
  }
  for (HTaskObject* job : kept) job->PruneCancelledChildren();
}
