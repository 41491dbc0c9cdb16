#pragma once
// The host's locks, semaphores and events.
#include <pthread.h>

#include <atomic>

#include "pal/HPALBase.h"
#include "pel/HPosixWait.h"

namespace HOperationSystem {

// The calling thread's kernel id (cached per thread): owners of locks and
// mailboxes are recorded by it.
uint32_t PosixCurrentThreadId();

class HPosixLock : public HLockBase {
 public:
  HPosixLock();
  ~HPosixLock() override;
  int32_t Lock() override;
  int32_t Unlock() override;

 private:
  pthread_mutex_t m_mutex;
  // The holder, so that an unlock by any other thread is refused before it
  // reaches the host; the depth is touched by the holder only.
  std::atomic<uint32_t> m_owner{0};
  int32_t m_depth = 0;
};

class HPosixSemaphore : public HSemaphoreBase {
 public:
  HPosixSemaphore(int32_t initialCount, int32_t maximumCount) : m_core(initialCount, maximumCount) {}
  int32_t Count() override { return m_core.Count(); }
  int32_t Wait(int32_t ticks) override;
  int32_t Post() override { return m_core.Post() ? PAL_OK : PAL_FAILED; }
  int32_t PostAll() override {
    m_core.PostAll();
    return PAL_OK;
  }
  HWaitable* GetWaitable() override { return &m_core; }
  HPosixSemaphoreCore& Core() { return m_core; }

 private:
  HPosixSemaphoreCore m_core;
};

class HPosixEvent : public HEventBase {
 public:
  HPosixEvent(bool initiallySet, bool automaticReset) : m_core(initiallySet, automaticReset) {}
  int32_t Set() override {
    m_core.Set();
    return PAL_OK;
  }
  int32_t Reset() override {
    m_core.Reset();
    return PAL_OK;
  }
  int32_t Pulse() override {
    m_core.Pulse();
    return PAL_OK;
  }
  int32_t Wait(int32_t ticks) override;
  HWaitable* GetWaitable() override { return &m_core; }
  HPosixEventCore& Core() { return m_core; }

 private:
  HPosixEventCore m_core;
};

// Waiters now registered on an object made by the host factory, or -1 when
// the object is not one of the host's; for tests that must know a thread is
// waiting before they act.
int32_t WaiterCount(HWaitable* object);

}  // namespace HOperationSystem
