/*
 * Provides a recursive lock that knows its holder, and the blocking waits of semaphores and
 * events, which hand their core object to the shared wait routine as a list of one.
 */
#include "pel/HPosixSync.h"

#include <unistd.h>

namespace HOperationSystem {

HPosixLock::HPosixLock() {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&m_mutex, &attr);
  pthread_mutexattr_destroy(&attr);
}

HPosixLock::~HPosixLock() { pthread_mutex_destroy(&m_mutex); }

uint32_t PosixCurrentThreadId() {
  thread_local const auto tid = static_cast<uint32_t>(gettid());
  return tid;
}

int32_t HPosixLock::Lock() {
  if (pthread_mutex_lock(&m_mutex) != 0) return PAL_FAILED;
  // Only the outermost Lock records the owner. After two calls the depth is 2, and the owner stays
  // until the second Unlock.
  if (m_depth++ == 0) m_owner.store(PosixCurrentThreadId(), std::memory_order_relaxed);
  return PAL_OK;
}

int32_t HPosixLock::Unlock() {
  if (m_owner.load(std::memory_order_relaxed) != PosixCurrentThreadId()) return PAL_FAILED;
  // The owner is cleared while the mutex is still held; done later, it could wipe out the id of
  // the next holder.
  if (--m_depth == 0) m_owner.store(0, std::memory_order_relaxed);
  return pthread_mutex_unlock(&m_mutex) == 0 ? PAL_OK : PAL_FAILED;
}

int32_t HPosixSemaphore::Wait(int32_t ticks) {
  HPosixWaitable* object = &m_core;
  return WaitForPosixObjects(&object, 1, false, ticks, nullptr);
}

int32_t HPosixEvent::Wait(int32_t ticks) {
  HPosixWaitable* object = &m_core;
  return WaitForPosixObjects(&object, 1, false, ticks, nullptr);
}

int32_t WaiterCount(HWaitable* object) {
  auto* w = dynamic_cast<HPosixWaitable*>(object);
  return w ? w->WaiterCount() : -1;
}

}  // namespace HOperationSystem
