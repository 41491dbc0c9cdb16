#pragma once
// The common background task worker: one low-priority thread that runs job
// trees one after the other from a first-in first-out queue, while the
// application thread stays responsive. The manager keeps every job it was
// given in a table ordered by creation time, reports the worker's activity to
// the application thread through a state notifier, remembers which tasks
// changed for the task-management screen, and deletes cancelled jobs when
// the worker is idle.
//
// Locks: the table lock (table, changed tasks, busy, worker ended, the
// notifier's worker state), the queue lock (the queue, the job the worker
// holds and the retries waiting for their time), the retry lock (the roots
// kept for the next flush), the adding lock and the cine lock. Only the
// purge holds two at once: the queue lock, then the table lock or the retry
// lock. The table lock is never held while a task lock is taken: task
// requests report to the manager with their tree locked, so the failure
// scans and the purge judge jobs by the state each stored last (read without
// its state lock), and jobs are pruned and deleted after the table lock is
// released.
#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

#include "pal/HEvent.h"
#include "pal/HPALTypes.h"
#include "pal/HSemaphore.h"
#include "pal/HTask.h"
#include "src/kernel/KernelGlue.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/tasks/HTaskMngStateNotify.h"
#include "zivudid/framework/commontool/tasks/HTaskObject.h"

class HInfoHandlerStrategy;

// The worker's queue: one semaphore unit per queued task. The list is
// guarded by a lock that the owner shares among its queue operations.
template <typename T>
class HThreadData {
 public:
  explicit HThreadData(KernelLock& lock) : m_lock(lock), m_semaphore(new HOperationSystem::HSemaphore(0, 0x8000)) {}
  virtual ~HThreadData() { delete m_semaphore; }
  HThreadData(const HThreadData&) = delete;
  HThreadData& operator=(const HThreadData&) = delete;

  void Push(T task) {
    m_lock.Lock();
    m_tasks.push_back(task);
    m_lock.Unlock();
    m_semaphore->Post();
  }
  void PushFront(T task) {
    m_lock.Lock();
    m_tasks.push_front(task);
    m_lock.Unlock();
    m_semaphore->Post();
  }
  // Waits for a task; T{} when the waiting thread is being stopped. A unit
  // whose task was removed meanwhile sends it back to waiting. The task taken
  // is held by the taker, in the same step under the lock, until Release:
  // whoever frees queued tasks asks Held first.
  T Pop() {
    for (;;) {
      if (m_semaphore->Wait(HOperationSystem::PAL_WAIT_FOREVER) != HOperationSystem::PAL_OK) return T{};
      m_lock.Lock();
      if (!m_tasks.empty()) {
        T task = m_tasks.front();
        m_tasks.pop_front();
        m_held = task;
        m_lock.Unlock();
        return task;
      }
      m_lock.Unlock();
    }
  }
  // One wait for a unit, then the first task moved into out; a queue
  // emptied meanwhile leaves out as it was. False when the wait failed.
  bool WaitPop(T& out) {
    if (m_semaphore->Wait(HOperationSystem::PAL_WAIT_FOREVER) != HOperationSystem::PAL_OK) return false;
    m_lock.Lock();
    if (!m_tasks.empty()) {
      out = m_tasks.front();
      m_tasks.pop_front();
    }
    m_lock.Unlock();
    return true;
  }
  // The taker is done with the task it popped.
  void Release() {
    m_lock.Lock();
    m_held = T{};
    m_lock.Unlock();
  }
  // The task popped and not yet released (T{} for none). Only meaningful
  // while the caller holds the queue lock.
  T Held() const { return m_held; }
  void Remove(T task) {
    m_lock.Lock();
    for (auto it = m_tasks.begin(); it != m_tasks.end(); ++it) {
      if (*it == task) {
        m_tasks.erase(it);
        break;
      }
    }
    m_lock.Unlock();
  }
  int32_t GetCount() {
    m_lock.Lock();
    auto n = static_cast<int32_t>(m_tasks.size());
    m_lock.Unlock();
    return n;
  }
  // Empties the list and answers what it held (for the owner's clean-up).
  std::vector<T> TakeAll() {
    m_lock.Lock();
    std::vector<T> all(m_tasks.begin(), m_tasks.end());
    m_tasks.clear();
    m_lock.Unlock();
    return all;
  }

 private:
  KernelLock& m_lock;
  HOperationSystem::HSemaphore* m_semaphore;
  std::list<T> m_tasks;
  T m_held{};
};

// Stops the worker when the worker takes it; never run.
class HShutDownObject : public HTaskObject {
 public:
  explicit HShutDownObject(HInfoHandlerStrategy* handler) : HTaskObject(nullptr, handler) { SetType(TASK_TYPE_STOP); }
  ~HShutDownObject() override = default;
};

class HTaskMng {
 public:
  HTaskMng();
  ~HTaskMng();
  HTaskMng(const HTaskMng&) = delete;
  HTaskMng& operator=(const HTaskMng&) = delete;

  // --- worker control (application thread) ---
  // With startThread and no queue yet: creates the queue and starts the
  // worker at the lowest priority. Then installs the notifier (taken over;
  // a plain one when none is given). Without a thread, AddTask runs jobs on
  // the caller's thread.
  void StartWorker(bool startThread, HTaskMngStateNotify* notifier);
  // Queues the stop once (after the queued jobs, or at the front with the
  // abort request set) and answers whether the worker has ended; called
  // again until it answers true.
  bool StopWorker(bool finishQueued);
  // The forced way out: sets the abort request and asks the worker thread to
  // stop, waiting at most waitTicks for it. False when it did not end in
  // time: the job it runs is named in the log, and the handle is kept, since
  // the thread still works in this manager (which must then not be deleted).
  static constexpr int32_t kKillWaitTicks = KERNEL_TERMINATE_WAIT_TICKS;
  bool KillWorker(int32_t waitTicks = kKillWaitTicks);
  bool IsBusy();
  // Whether queued jobs run on the worker thread (not on the caller's).
  bool HasWorkerThread() const { return m_queue != nullptr && !m_stopQueued; }
  bool IsWorkerEnded();
  void SetAddingEnabled(bool enabled);
  bool IsAddingEnabled();
  void SetCineStorageRunning(bool running);
  bool IsCineStorageRunning();

  // --- jobs ---
  // Takes ownership of a root task and queues it; false (task deleted) while
  // adding is disabled or a cine storage runs, which the handler is told.
  bool AddTask(HTaskObject* task, HInfoHandlerStrategy* handler);
  // Retries the task and remembers its root for SubmitQueued (the screens'
  // Retry, application thread).
  void QueueRetry(HTaskObject* task) { AddRetryTask(task); }
  void SubmitQueued() { FlushRetryList(0); }
  // Any thread (a job retrying part of itself from the worker): when the
  // manager accepts tasks and the failed task may be retried, resets it for
  // another run and keeps its root, once, for FlushRetryList. Whether it
  // was kept.
  bool AddRetryTask(HTaskObject* task);
  // The kept roots go to the worker's queue once delayMs have passed on the
  // process clock (at once for 0); the list is emptied. A root waiting for
  // its time stays in the table, and leaves the wait when it is purged.
  // Without a worker thread the roots run on the caller's thread at once,
  // or after the run that flushed them.
  void FlushRetryList(int32_t delayMs);
  // Every job of the table, newest first; clears the changed tasks.
  int32_t GetAllTasks(std::vector<HTaskObject*>& list);
  int32_t TakeChangedTasks(std::vector<HTaskObject*>& list);
  // From the task objects, on whatever thread changed the state.
  void OnTaskStateChanged(HTaskObject* task, int32_t state);
  // Deletes cancelled jobs and cancelled subtrees (application thread), never
  // the job the worker holds.
  void PurgeCancelledTasks();

  HTaskMngStateNotify* GetStateNotify();
  int32_t GetQueuedCount();

 private:
  static void WorkerThreadProc(void* manager);
  void WorkerLoop();
  // Runs the task on the caller's thread (no worker), then the retries it
  // flushed meanwhile.
  void RunInline(HTaskObject* task);
  // The thread that hands the delayed retries to the queue on time.
  class RetryTimer;
  int32_t RunRetryTimer(HOperationSystem::HTask& timer);
  void StopRetryTimer();
  // Under the table lock.
  bool AnyFailedLocked() const;
  void LogJobThatDidNotStop(int32_t waitTicks);
  void SubmitNotifierLocked();

  KernelHandle m_thread = nullptr;
  // Under the retry lock: the roots kept for the next flush.
  KernelLock m_retryLock;
  std::vector<HTaskObject*> m_pendingRoots;
  // Under the queue lock: flushed roots waiting for their time (ms on the
  // process clock), and the timer that queues them.
  std::vector<std::pair<int64_t, HTaskObject*>> m_delayedRoots;
  HOperationSystem::HEvent m_retryWake{false, true};
  std::unique_ptr<HOperationSystem::HTask> m_retryTimer;  // application thread
  // Without a worker: the depth of runs on the caller's thread, and the
  // roots flushed inside one (application thread).
  int32_t m_inlineDepth = 0;
  std::vector<HTaskObject*> m_inlineRetries;
  bool m_purgePending = false;               // table lock

  KernelLock m_tableLock;
  KernelLock m_queueLock;
  KernelLock m_addingLock;
  KernelLock m_cineLock;
  std::map<HDateTime, HTaskObject*> m_table;
  std::vector<HTaskObject*> m_changedList;
  std::unordered_set<HTaskObject*> m_changedSet;
  bool m_busy = false;
  bool m_workerEnded = false;
  // The job the worker runs now (table lock); named when it will not stop.
  HTaskObject* m_running = nullptr;
  bool m_stopQueued = false;  // application thread only
  bool m_addingEnabled = true;
  bool m_cineStorageRunning = false;
  HThreadData<HTaskObject*>* m_queue = nullptr;
  HTaskMngStateNotify* m_notifier = nullptr;
};

// The process-wide manager, made on first use.
HTaskMng* GetTaskMng();
// Destroys the manager: waits for a worker thread still held (stop it
// first), deletes every job of the table, the queue and the notifier.
void DestroyTaskMng();
// The shut-down: stops the worker after the job it runs (queued ones are not
// started), waiting up to stopTicks for it, then forces the stop (killTicks)
// and destroys the manager. A job that ignores both keeps the manager it
// works in: it is left to that job (the log names it) and false returned.
bool ShutDownTaskMng(int32_t stopTicks, int32_t killTicks);
// Passes a task's state change to the manager when one exists.
void ReportTaskStateChanged(HTaskObject* task, int32_t state);
