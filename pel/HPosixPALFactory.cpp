/*
 * Makes the host's platform objects for callers that know only the abstract interfaces. Every
 * Create method allocates with non-throwing new and returns nullptr when there is no memory for
 * the object itself. Waits, sleeps and thread queries are passed on to the shared pthread code.
 * The one piece of state is an atomic pointer to the host clock, which real-time clocks receive
 * when they are made.
 */
#include "pel/HPosixPALFactory.h"

#include <new>

#include "pal/HAssert.h"
#include "pel/HPosixMailbox.h"
#include "pel/HPosixPipe.h"
#include "pel/HPosixSync.h"
#include "pel/HPosixThread.h"
#include "pel/HPosixTime.h"
#include "pel/HPosixWait.h"

namespace HOperationSystem {

namespace {
HSystemHostClock& SystemClock() {
  static HSystemHostClock clock;
  return clock;
}
}  // namespace

HPALFactory& HostPALFactory() {
  static HPosixPALFactory factory;
  return factory;
}

// The pointer starts at the built-in clock and is never stored as null, so CreateRealTimeClock can
// dereference it without a check.
HPosixPALFactory::HPosixPALFactory() : m_hostClock(&SystemClock()) {}

void HPosixPALFactory::SetHostClock(HHostClock* clock) {
  // The release store pairs with the acquire load in CreateRealTimeClock: a thread that sees the
  // new pointer also sees the clock behind it fully set up.
  m_hostClock.store(clock ? clock : &SystemClock(), std::memory_order_release);
}

HTaskBase* HPosixPALFactory::CreateTask(HTask* task, uint32_t stackSize) {
  if (!HASSERT_TEXT(nullptr != task, "NULL != ptask_interface")) return nullptr;
  return new (std::nothrow) HPosixTask(task, stackSize);
}

HPipeBase* HPosixPALFactory::CreatePipe(uint32_t pipeSize, uint32_t messageSize) {
  return new (std::nothrow) HPosixPipe(pipeSize, messageSize);
}

HEventBase* HPosixPALFactory::CreateEvent(bool initiallySet, bool automaticReset) {
  return new (std::nothrow) HPosixEvent(initiallySet, automaticReset);
}

HLockBase* HPosixPALFactory::CreateLock() { return new (std::nothrow) HPosixLock(); }

HSemaphoreBase* HPosixPALFactory::CreateSemaphore(int32_t initialCount, int32_t maximumCount) {
  return new (std::nothrow) HPosixSemaphore(initialCount, maximumCount);
}

HTimerBase* HPosixPALFactory::CreateTimer(HTimerClient* client, uint32_t period, bool start) {
  return new (std::nothrow) HPosixTimer(client, period, start);
}

HTickClockBase* HPosixPALFactory::CreateTickClock() { return new (std::nothrow) HPosixTickClock(); }

HRealTimeClockBase* HPosixPALFactory::CreateRealTimeClock() {
  return new (std::nothrow) HPosixRealTimeClock(*m_hostClock.load(std::memory_order_acquire));
}

HMailboxBase* HPosixPALFactory::CreateMailbox(int32_t capacity) {
  if (capacity <= 0) return nullptr;
  return new (std::nothrow) HPosixMailbox(capacity);
}

int32_t HPosixPALFactory::WaitForObjects(HWaitable* const* objects, int32_t count, bool waitAll, int32_t ticks,
                                         int32_t* signalled) {
  // The count must be checked before the loop, because the converted pointers go into a fixed
  // array of PAL_MAX_WAIT_OBJECTS entries.
  if (count <= 0 || count > PAL_MAX_WAIT_OBJECTS || !objects) return PAL_FAILED;
  HPosixWaitable* mine[PAL_MAX_WAIT_OBJECTS];
  for (int32_t i = 0; i < count; ++i) {
    // The cast yields null for a null entry and for a waitable that did not come from this host.
    // One such entry fails the whole call before any waiting begins.
    mine[i] = dynamic_cast<HPosixWaitable*>(objects[i]);
    if (!mine[i]) return PAL_FAILED;
  }
  return WaitForPosixObjects(mine, count, waitAll, ticks, signalled);
}

int32_t HPosixPALFactory::SleepTicks(int32_t ticks) { return SleepPosixTicks(ticks); }

uint32_t HPosixPALFactory::CurrentThreadId() { return PosixCurrentThreadId(); }

bool HPosixPALFactory::CurrentThreadStopRequested() { return PosixThreadStopRequested(); }

void HPosixPALFactory::NameCurrentThread(const char* name) { NamePosixThread(pthread_self(), name); }

}  // namespace HOperationSystem
