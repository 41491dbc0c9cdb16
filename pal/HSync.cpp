/*
 * Implements the lock, semaphore and event handles as thin owners of objects that the installed
 * factory creates in their constructors. Each operation first checks that its object exists, then
 * returns the implementation's result unchanged. A failed creation is reported by assertion and
 * leaves a null pointer, so later calls fail instead of crashing.
 */
#include "pal/HAssert.h"
#include "pal/HEvent.h"
#include "pal/HLock.h"
#include "pal/HPALFactory.h"
#include "pal/HSemaphore.h"

namespace HOperationSystem {

// --- HLock ---

HLock::HLock() {
  m_pLockBase = GetPALFactory().CreateLock();
  HASSERT_TEXT(m_pLockBase != nullptr, "NULL != m_pLockBase");
}

HLock::~HLock() { delete m_pLockBase; }

int32_t HLock::Lock() {
  // PAL_FAILED here means that nothing was locked, so a caller must check the result before it
  // touches the data the lock guards.
  if (!HASSERT_TEXT(m_pLockBase != nullptr, "NULL != m_pLockBase")) return PAL_FAILED;
  return m_pLockBase->Lock();
}

int32_t HLock::Unlock() {
  if (!HASSERT_TEXT(m_pLockBase != nullptr, "NULL != m_pLockBase")) return PAL_FAILED;
  return m_pLockBase->Unlock();
}

// --- HSemaphore ---

HSemaphore::HSemaphore(int32_t initialCount, int32_t maximumCount) {
  bool ok = HASSERT_TEXT(initialCount >= 0, "initial_count >= 0");
  // Both checks run so that each bad count is reported. Counts of 3 initial and 2 maximum pass the
  // first and fail the second, and no semaphore is made.
  ok = HASSERT_TEXT(maximumCount >= initialCount, "max_num >= initial_count") && ok;
  // Counts the host would refuse leave the handle without a semaphore.
  if (ok) m_pSemaphore = GetPALFactory().CreateSemaphore(initialCount, maximumCount);
  HASSERT_TEXT(m_pSemaphore != nullptr, "NULL != m_pSemaphore");
}

HSemaphore::~HSemaphore() { delete m_pSemaphore; }

// Returns from the enclosing method with the given value when there is no semaphore. It must come
// before the first use of m_pSemaphore, and the caller's semicolon ends it.
#define SEMAPHORE_OR(failure) \
  if (!HASSERT_TEXT(m_pSemaphore != nullptr, "NULL != m_pSemaphore")) return failure

int32_t HSemaphore::Count() {
  // Zero reads the same as a semaphore with no units left; only the assertion tells the two apart.
  SEMAPHORE_OR(0);
  return m_pSemaphore->Count();
}

int32_t HSemaphore::Wait(int32_t ticks) {
  SEMAPHORE_OR(PAL_FAILED);
  return m_pSemaphore->Wait(ticks);
}

int32_t HSemaphore::Post() {
  SEMAPHORE_OR(PAL_FAILED);
  return m_pSemaphore->Post();
}

int32_t HSemaphore::PostAll() {
  SEMAPHORE_OR(PAL_FAILED);
  return m_pSemaphore->PostAll();
}

HWaitable* HSemaphore::GetWaitable() {
  SEMAPHORE_OR(nullptr);
  return m_pSemaphore->GetWaitable();
}

// --- HEvent ---

HEvent::HEvent(bool initiallySet, bool automaticReset) {
  m_pEventBase = GetPALFactory().CreateEvent(initiallySet, automaticReset);
  HASSERT_TEXT(m_pEventBase != nullptr, "NULL != m_pEventBase");
}

HEvent::~HEvent() { delete m_pEventBase; }

// The same guard for events: the argument must suit the method's return type, a result code or a
// null pointer.
#define EVENT_OR(failure) \
  if (!HASSERT_TEXT(m_pEventBase != nullptr, "NULL != m_pEventBase")) return failure

int32_t HEvent::Set() {
  EVENT_OR(PAL_FAILED);
  return m_pEventBase->Set();
}

int32_t HEvent::Reset() {
  EVENT_OR(PAL_FAILED);
  return m_pEventBase->Reset();
}

int32_t HEvent::Pulse() {
  EVENT_OR(PAL_FAILED);
  return m_pEventBase->Pulse();
}

int32_t HEvent::Wait(int32_t ticks) {
  EVENT_OR(PAL_FAILED);
  return m_pEventBase->Wait(ticks);
}

HWaitable* HEvent::GetWaitable() {
  EVENT_OR(nullptr);
  return m_pEventBase->GetWaitable();
}

}  // namespace HOperationSystem
