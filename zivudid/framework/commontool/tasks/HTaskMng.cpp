#include "zivudid/framework/commontool/tasks/HTaskMng.h"

#include <algorithm>
#include <optional>

#include "pal/HPALFactory.h"
#include "pal/HLog.h"
#include "pal/HMonotonicClock.h"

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

// Hands the delayed retries to the worker's queue when their time comes.
class HTaskMng::RetryTimer : public HOperationSystem::HTask {
 public:
  explicit RetryTimer(HTaskMng& owner) : HTask(256 * 1024), m_owner(owner) {}
  ~RetryTimer() override { Terminate(); }
  int32_t Run() override { return m_owner.RunRetryTimer(*this); }
  void OnStopRequested() override { m_owner.m_retryWake.Set(); }

 private:
  HTaskMng& m_owner;
};

HTaskMng::HTaskMng() {
  m_tableLock.Create();
  m_queueLock.Create();
  m_addingLock.Create();
  m_cineLock.Create();
  m_retryLock.Create();
}

HTaskMng::~HTaskMng() {
  StopRetryTimer();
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
  m_delayedRoots.clear();
  Hold r(m_retryLock);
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

bool ShutDownTaskMng(int32_t stopTicks, int32_t killTicks) {
  HTaskMng* tasks = GetTaskMng();
  for (int32_t tick = 0; !tasks->StopWorker(false) && tick < stopTicks; ++tick) KernelSleepTicks(1);
  if (!tasks->IsWorkerEnded() && !tasks->KillWorker(killTicks)) return false;
  DestroyTaskMng();
  // The stop asked the running job to abort; the next manager starts clean.
  SetTaskAbortAll(false);
  return true;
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
    } else {
      m_retryTimer = std::make_unique<RetryTimer>(*this);
      m_retryTimer->Resume();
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
  // Retries still waiting for their time stay as they are: nobody runs them.
  StopRetryTimer();
  return true;
}

bool HTaskMng::KillWorker(int32_t waitTicks) {
  StopRetryTimer();
  if (!m_thread) return true;
  // Threads are never killed: the running job is told to abort and the
  // thread to stop, which ends the worker's wait for the next job.
  SetTaskAbortAll(true);
  if (KernelTerminateThread(m_thread, waitTicks) != 0) {
    LogJobThatDidNotStop(waitTicks);
    return false;
  }
  KernelCloseHandle(m_thread);
  m_thread = nullptr;
  Hold t(m_tableLock);
  m_workerEnded = true;
  return true;
}

void HTaskMng::LogJobThatDidNotStop(int32_t waitTicks) {
  int32_t type = -1;
  std::string created, status, message;
  {
    Hold t(m_tableLock);
    if (m_running) {
      type = m_running->GetType();
      created = FormatDateTime(m_running->GetCreationTime(), "%Y-%m-%d %H:%M:%S");
      status = m_running->GetStatusText();
      message = m_running->GetMessageText();
    }
  }
  if (type < 0) {
    HLogFormat(HLogLevel::Warning, "HTaskMng: the worker did not stop within %d ms, between jobs\n", waitTicks * 10);
    return;
  }
  HLogFormat(HLogLevel::Warning,
             "HTaskMng: the job of type %d made %s (\"%s\" \"%s\") did not stop within %d ms; it is left running\n",
             static_cast<int>(type), created.c_str(), status.c_str(), message.c_str(), waitTicks * 10);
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

void HTaskMng::WorkerThreadProc(void* manager) {
  HOperationSystem::NameCurrentThread("HTaskMng");
  static_cast<HTaskMng*>(manager)->WorkerLoop();
}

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
    {
      Hold t(m_tableLock);
      m_running = task;
    }
    task->Run();
    {
      Hold t(m_tableLock);
      m_running = nullptr;
    }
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
    RunInline(task);
  }
  return true;
}

void HTaskMng::RunInline(HTaskObject* task) {
  ++m_inlineDepth;
  task->Run();
  --m_inlineDepth;
  if (m_inlineDepth > 0) return;
  // A job that retried part of itself runs again once its run is over, not
  // inside it; the caller's thread is not held for a delay.
  while (!m_inlineRetries.empty()) {
    std::vector<HTaskObject*> again;
    again.swap(m_inlineRetries);
    ++m_inlineDepth;
    for (HTaskObject* root : again) root->Run();
    --m_inlineDepth;
  }
  PurgeCancelledTasks();
}

bool HTaskMng::AddRetryTask(HTaskObject* task) {
  if (!task || !IsAddingEnabled()) return false;
  if (!task->RequestRetry()) return false;
  HTaskObject* root = GetRootTask(task);
  Hold r(m_retryLock);
  if (std::find(m_pendingRoots.begin(), m_pendingRoots.end(), root) == m_pendingRoots.end())
    m_pendingRoots.push_back(root);
  return true;
}

void HTaskMng::FlushRetryList(int32_t delayMs) {
  std::vector<HTaskObject*> roots;
  {
    Hold r(m_retryLock);
    roots.swap(m_pendingRoots);
  }
  if (roots.empty()) return;
  if (!m_queue) {
    if (m_inlineDepth > 0) {
      m_inlineRetries.insert(m_inlineRetries.end(), roots.begin(), roots.end());
      return;
    }
    for (HTaskObject* root : roots) RunInline(root);
    return;
  }
  if (delayMs <= 0) {
    for (HTaskObject* root : roots) m_queue->Push(root);
    return;
  }
  {
    Hold q(m_queueLock);
    const int64_t due = HOperationSystem::GetMonotonicClock().NowMs() + delayMs;
    for (HTaskObject* root : roots)
      if (std::none_of(m_delayedRoots.begin(), m_delayedRoots.end(), [&](const auto& d) { return d.second == root; }))
        m_delayedRoots.emplace_back(due, root);
  }
  m_retryWake.Set();
}

int32_t HTaskMng::RunRetryTimer(HOperationSystem::HTask& timer) {
  // While a retry waits, the timer looks again at least this often, so that
  // one flushed meanwhile with an earlier time is not held up long. It
  // sleeps on the process clock: tests move that time by hand.
  constexpr int64_t kLookMs = 100;
  while (!timer.IsStopRequested()) {
    HOperationSystem::HMonotonicClock& clock = HOperationSystem::GetMonotonicClock();
    int64_t wait = -1;
    {
      // Taken and queued under the queue lock: a purge (which holds it)
      // never deletes a root between the two.
      Hold q(m_queueLock);
      const int64_t now = clock.NowMs();
      for (auto it = m_delayedRoots.begin(); it != m_delayedRoots.end();) {
        if (it->first <= now) {
          m_queue->Push(it->second);
          it = m_delayedRoots.erase(it);
        } else {
          wait = wait < 0 ? it->first - now : std::min(wait, it->first - now);
          ++it;
        }
      }
    }
    if (wait < 0) {
      m_retryWake.Wait(HOperationSystem::PAL_WAIT_FOREVER);
    } else if (clock.SleepMs(static_cast<int32_t>(std::min(wait, kLookMs))) == 1) {
      break;
    }
  }
  return 0;
}

void HTaskMng::StopRetryTimer() {
  if (!m_retryTimer) return;
  m_retryTimer->Terminate();
  m_retryTimer.reset();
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
    if (m_queue) {
      m_queue->Remove(job);
      m_delayedRoots.erase(std::remove_if(m_delayedRoots.begin(), m_delayedRoots.end(),
                                          [&](const auto& d) { return d.second == job; }),
                           m_delayedRoots.end());
    }
    {
      Hold r(m_retryLock);
      m_pendingRoots.erase(std::remove(m_pendingRoots.begin(), m_pendingRoots.end(), job), m_pendingRoots.end());
    }
    delete job;
  }
  for (HTaskObject* job : kept) job->PruneCancelledChildren();
}
