#pragma once
// The waiting machinery behind events, semaphores, task ends and mailboxes.
// Every waitable object keeps its state under one process-wide lock, so that
// a thread can wait for any or all of several objects and take them at once
// (as the host's own primitives cannot). Each waiting thread sleeps on a
// condition variable of its own; a change of state wakes exactly the waiters
// it satisfies, in the order they began to wait.
#include <pthread.h>

#include <atomic>
#include <cstdint>

#include "pal/HPALTypes.h"

namespace HOperationSystem {

struct HWaitRequest;

struct HWaitLink {
  HWaitLink* prev = nullptr;
  HWaitLink* next = nullptr;
  HWaitRequest* request = nullptr;
};

// Holds the process-wide lock of the waitable objects for one scope.
class HWaitDomainLock {
 public:
  HWaitDomainLock();
  ~HWaitDomainLock();
  HWaitDomainLock(const HWaitDomainLock&) = delete;
  HWaitDomainLock& operator=(const HWaitDomainLock&) = delete;
};

class HPosixWaitable : public HWaitable {
 public:
  HPosixWaitable();
  // Threads still waiting on a destroyed object wake with failure.
  ~HPosixWaitable() override;
  HPosixWaitable(const HPosixWaitable&) = delete;
  HPosixWaitable& operator=(const HPosixWaitable&) = delete;

  // Threads waiting on this object now (for tests and diagnostics).
  int32_t WaiterCount();

  // --- under the domain lock ---
  virtual bool IsSignalledLocked() const = 0;
  // What a waiter takes when the object satisfies it.
  virtual void TakeLocked() {}
  // Satisfies waiters in arrival order for as long as the object stays
  // signalled.
  void WakeWaitersLocked();
  void LinkLocked(HWaitLink& link);
  static void UnlinkLocked(HWaitLink& link);

 private:
  HWaitLink m_waiters;
};

// The stop request of a thread started by this layer.
struct HThreadStop {
  std::atomic<bool> requested{false};
  // The thread's condition variable while it lives (under the domain lock).
  pthread_cond_t* cond = nullptr;
};

// The calling thread's stop request (nullptr on threads this layer did not
// start).
HThreadStop* CurrentThreadStop();
void SetCurrentThreadStop(HThreadStop* stop);
bool PosixThreadStopRequested();
// Marks the request and wakes whatever the thread waits for in this layer.
void RequestThreadStop(HThreadStop& stop);

// The calling thread's condition variable (monotonic clock).
pthread_cond_t* CurrentThreadCond();
pthread_mutex_t* WaitDomainMutex();

// Absolute monotonic deadline ticks × 10 ms from now.
timespec DeadlineAfterTicks(int32_t ticks);
timespec DeadlineAfterMilliseconds(int64_t milliseconds);

// 0 with the index of the object taken (0 for wait-all), 2 timed out, 1 for
// bad arguments, a destroyed object, or (interruptible waits only) a stop
// request of the calling task. Waits that end a thread's life (joins) are not
// interruptible, so that a stopping task can still stop its own helpers.
int32_t WaitForPosixObjects(HPosixWaitable* const* objects, int32_t count, bool waitAll, int32_t ticks,
                            int32_t* signalled, bool interruptible = true);
// Sleeps; 0 when the time passed, 1 when a stop request woke the thread.
int32_t SleepPosixTicks(int32_t ticks);

// An event's state.
class HPosixEventCore : public HPosixWaitable {
 public:
  HPosixEventCore(bool initiallySet, bool automaticReset) : m_set(initiallySet), m_auto(automaticReset) {}
  void Set();
  void Reset();
  void Pulse();
  bool IsSet();
  bool IsSignalledLocked() const override { return m_set; }
  void TakeLocked() override {
    if (m_auto) m_set = false;
  }
  void SetLocked();
  void ResetLocked() { m_set = false; }

 private:
  bool m_set;
  bool m_auto;
};

// A semaphore's count.
class HPosixSemaphoreCore : public HPosixWaitable {
 public:
  HPosixSemaphoreCore(int32_t initialCount, int32_t maximumCount) : m_count(initialCount), m_max(maximumCount) {}
  // false when the maximum is already reached.
  bool Post();
  void PostAll();
  int32_t Count();
  bool IsSignalledLocked() const override { return m_count > 0; }
  void TakeLocked() override { --m_count; }

 private:
  int32_t m_count;
  int32_t m_max;
};

// The end of a thread: signalled for good once it ended; never taken.
class HPosixEndCore : public HPosixWaitable {
 public:
  void MarkEndedLocked() {
    m_ended = true;
    WakeWaitersLocked();
  }
  bool IsEnded();
  bool IsSignalledLocked() const override { return m_ended; }

 private:
  bool m_ended = false;
};

}  // namespace HOperationSystem
