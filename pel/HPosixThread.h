#pragma once
// Threads on pthreads: created suspended behind a start gate, with a chosen
// stack size, a stop request and a waitable end. Never killed.
#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "pal/HPALBase.h"
#include "pal/HTask.h"
#include "pel/HPosixWait.h"

namespace HOperationSystem {

class HTask;

class HPosixThreadCore {
 public:
  using Body = std::function<int32_t()>;

  // A thread that waits at its start gate until Resume. The thread keeps the
  // core alive until it has ended. IsValid is false when the host refused it.
  static std::shared_ptr<HPosixThreadCore> Create(Body body, uint32_t stackSize);
  ~HPosixThreadCore();
  HPosixThreadCore(const HPosixThreadCore&) = delete;
  HPosixThreadCore& operator=(const HPosixThreadCore&) = delete;

  bool IsValid() const { return m_created; }
  // Holds the thread at its start gate; 1 once it has been let through.
  int32_t Suspend();
  int32_t Resume();
  void RequestStop();
  bool IsStopRequested() const { return m_stop.requested.load(std::memory_order_acquire); }
  // 0 ended, 1 failure, 2 timed out.
  int32_t WaitEnd(int32_t ticks, bool interruptible);
  bool IsEnded() { return m_end.IsEnded(); }
  // Waits (not interruptibly) for the end and reclaims the thread: 0 ended,
  // 2 still running, 1 when called on the thread itself.
  int32_t Join(int32_t ticks);
  // Lets the thread end on its own; nobody will join it.
  void Detach();
  bool IsCurrentThread() const;

  int32_t GetPriority() const { return m_priority.load(std::memory_order_relaxed); }
  void SetPriority(int32_t code);
  uint32_t ThreadId() const { return m_tid.load(std::memory_order_acquire); }
  int32_t ExitCode();
  HPosixEndCore& End() { return m_end; }
  // The thread deletes the task when it ends; false when it has ended.
  bool DeleteOnEnd(HTask* task);
  // Named at its start gate, or at once when it runs already.
  void SetName(const char* name, bool replace);

 private:
  explicit HPosixThreadCore(Body body) : m_body(std::move(body)) {}
  static void* Main(void* arg);
  void ApplyPriority();

  Body m_body;
  pthread_t m_thread{};
  bool m_created = false;
  HThreadStop m_stop;
  HPosixEndCore m_end;
  // Start gate and exit code: under the wait-domain lock.
  int32_t m_suspendCount = 1;
  bool m_released = false;
  int32_t m_exitCode = -1;
  HTask* m_deleteOnEnd = nullptr;
  char m_name[kThreadNameBytes + 1] = {};
  std::atomic<int32_t> m_priority{PAL_PRIORITY_NORMAL};
  std::atomic<uint32_t> m_tid{0};
  std::mutex m_joinLock;
  bool m_reclaimed = false;  // joined or detached
};

// The host's HTask implementation.
class HPosixTask : public HTaskBase {
 public:
  HPosixTask(HTask* task, uint32_t stackSize);
  // Asks the task to stop and waits for it; when it does not end within the
  // stop time-out this is reported and the wait goes on, because the thread
  // still runs on the task object.
  ~HPosixTask() override;

  int32_t Suspend() override;
  int32_t Resume() override;
  int32_t Terminate(int32_t waitTicks) override;
  int32_t GetPriority() override;
  int32_t SetPriority(int32_t priority) override;
  bool IsFinished() override;
  int32_t Wait(int32_t ticks) override;
  int32_t Sleep(int32_t ticks) override;
  bool IsStopRequested() override;
  HWaitable* GetWaitable() override;
  uint32_t GetThreadId() override;
  bool DeleteWhenEnded(HTask* task) override;
  void SetName(const char* name, bool replace) override;

 private:
  bool Valid();
  HTask* m_task;
  std::shared_ptr<HPosixThreadCore> m_core;
};

// The nice value a priority code asks for (applied as far as the host lets
// an unprivileged thread).
int32_t NiceForPriority(int32_t code);
// Names a thread for the host's tools, cut to the bytes the host keeps.
void NamePosixThread(pthread_t thread, const char* name);
bool IsPriorityCode(int32_t code);

}  // namespace HOperationSystem
