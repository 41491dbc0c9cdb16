/*
 * Lets a thread block until one or all of several objects are signalled, with their state guarded
 * by one mutex. A wait first tries to take its objects at once; otherwise it links a request into
 * each object's list and sleeps on its thread's condition variable. The thread that changes an
 * object's state takes on the sleeper's behalf, records the result and unlinks the request before
 * signalling. Functions ending in Locked expect the mutex to be held already.
 */
#include "pel/HPosixWait.h"

#include <cerrno>
#include <ctime>

namespace HOperationSystem {

namespace {

pthread_mutex_t g_domain = PTHREAD_MUTEX_INITIALIZER;

struct ThreadCond {
  pthread_cond_t cond;
  ThreadCond() {
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    pthread_cond_init(&cond, &attr);
    pthread_condattr_destroy(&attr);
  }
  ~ThreadCond() { pthread_cond_destroy(&cond); }
};

thread_local HThreadStop* t_stop = nullptr;

}  // namespace

// Lives on the waiting thread's stack, so it must be out of every list before WaitForPosixObjects
// returns.
struct HWaitRequest {
  HPosixWaitable* const* objects = nullptr;
  int32_t count = 0;
  bool waitAll = false;
  int32_t result = -1;   // index taken, -1 while pending
  bool failed = false;   // an object went away under the wait
  pthread_cond_t* cond = nullptr;
  HWaitLink links[PAL_MAX_WAIT_OBJECTS];
};

namespace {

// Takes the request's objects when it can be satisfied now.
bool TrySatisfyLocked(HWaitRequest& r) {
  if (r.waitAll) {
    // Checks the whole set before taking anything: with two objects and only the first signalled,
    // the first keeps its signal for other waiters.
    for (int32_t i = 0; i < r.count; ++i)
      if (!r.objects[i]->IsSignalledLocked()) return false;
    for (int32_t i = 0; i < r.count; ++i) r.objects[i]->TakeLocked();
    r.result = 0;
    return true;
  }
  for (int32_t i = 0; i < r.count; ++i) {
    if (r.objects[i]->IsSignalledLocked()) {
      r.objects[i]->TakeLocked();
      r.result = i;
      return true;
    }
  }
  return false;
}

void UnlinkRequestLocked(HWaitRequest& r) {
  for (int32_t i = 0; i < r.count; ++i) HPosixWaitable::UnlinkLocked(r.links[i]);
}

// Expects a non-negative ns. The carry keeps tv_nsec below one second, as timed waits require:
// 10.9 s plus 250 ms becomes 11 s and 150000000 ns.
timespec AddNanoseconds(timespec t, int64_t ns) {
  t.tv_sec += static_cast<time_t>(ns / 1000000000);
  t.tv_nsec += static_cast<long>(ns % 1000000000);
  if (t.tv_nsec >= 1000000000) {
    t.tv_sec += 1;
    t.tv_nsec -= 1000000000;
  }
  return t;
}

}  // namespace

HWaitDomainLock::HWaitDomainLock() { pthread_mutex_lock(&g_domain); }
HWaitDomainLock::~HWaitDomainLock() { pthread_mutex_unlock(&g_domain); }

pthread_mutex_t* WaitDomainMutex() { return &g_domain; }

pthread_cond_t* CurrentThreadCond() {
  thread_local ThreadCond cond;
  return &cond.cond;
}

HThreadStop* CurrentThreadStop() { return t_stop; }
void SetCurrentThreadStop(HThreadStop* stop) { t_stop = stop; }

bool PosixThreadStopRequested() {
  return t_stop != nullptr && t_stop->requested.load(std::memory_order_acquire);
}

void RequestThreadStop(HThreadStop& stop) {
  // A waiter tests the flag and goes to sleep under this lock; without it the broadcast could fall
  // between the two and be lost.
  HWaitDomainLock lock;
  stop.requested.store(true, std::memory_order_release);
  if (stop.cond) pthread_cond_broadcast(stop.cond);
}

timespec DeadlineAfterMilliseconds(int64_t milliseconds) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return AddNanoseconds(now, milliseconds * 1000000);
}

timespec DeadlineAfterTicks(int32_t ticks) {
  return DeadlineAfterMilliseconds(static_cast<int64_t>(ticks) * PAL_TICK_MS);
}

// --- HPosixWaitable ---

HPosixWaitable::HPosixWaitable() { m_waiters.prev = m_waiters.next = &m_waiters; }

HPosixWaitable::~HPosixWaitable() {
  HWaitDomainLock lock;
  while (m_waiters.next != &m_waiters) {
    HWaitRequest* r = m_waiters.next->request;
    r->failed = true;
    UnlinkRequestLocked(*r);
    pthread_cond_signal(r->cond);
  }
}

int32_t HPosixWaitable::WaiterCount() {
  HWaitDomainLock lock;
  int32_t n = 0;
  for (HWaitLink* l = m_waiters.next; l != &m_waiters; l = l->next) ++n;
  return n;
}

void HPosixWaitable::LinkLocked(HWaitLink& link) {
  link.prev = m_waiters.prev;
  link.next = &m_waiters;
  m_waiters.prev->next = &link;
  m_waiters.prev = &link;
}

void HPosixWaitable::UnlinkLocked(HWaitLink& link) {
  // A null next marks a link that is in no list, so a second unlink does nothing. A request failed
  // by a destructor relies on this when its own thread unlinks it again.
  if (!link.next) return;
  link.prev->next = link.next;
  link.next->prev = link.prev;
  link.prev = link.next = nullptr;
}

void HPosixWaitable::WakeWaitersLocked() {
  // Each satisfied request leaves every list it was in, so the walk starts
  // over after one; lists are short.
  bool progress = true;
  // A semaphore at count 2 with three single-object waiters satisfies the first two and stops at
  // count 0. A wait-all that still lacks another object is passed over and keeps its place.
  while (progress && IsSignalledLocked()) {
    progress = false;
    for (HWaitLink* l = m_waiters.next; l != &m_waiters; l = l->next) {
      HWaitRequest* r = l->request;
      if (TrySatisfyLocked(*r)) {
        UnlinkRequestLocked(*r);
        pthread_cond_signal(r->cond);
        progress = true;
        break;
      }
    }
  }
}

// --- waits ---

int32_t WaitForPosixObjects(HPosixWaitable* const* objects, int32_t count, bool waitAll, int32_t ticks,
                            int32_t* signalled, bool interruptible) {
  if (count < 0 || count > PAL_MAX_WAIT_OBJECTS || (count > 0 && !objects)) return PAL_FAILED;
  for (int32_t i = 0; i < count; ++i) {
    if (!objects[i]) return PAL_FAILED;
    // Taking one object twice in a single wait-all is not meaningful.
    if (waitAll)
      for (int32_t j = 0; j < i; ++j)
        if (objects[j] == objects[i]) return PAL_FAILED;
  }

  HWaitRequest r;
  r.objects = objects;
  r.count = count;
  r.waitAll = waitAll;

  pthread_mutex_lock(&g_domain);
  if (count > 0 && TrySatisfyLocked(r)) {
    pthread_mutex_unlock(&g_domain);
    if (signalled) *signalled = r.result;
    return PAL_OK;
  }
  if (ticks == 0) {
    pthread_mutex_unlock(&g_domain);
    return PAL_TIMEOUT;
  }
  HThreadStop* stop = interruptible ? t_stop : nullptr;
  if (stop && stop->requested.load(std::memory_order_acquire)) {
    pthread_mutex_unlock(&g_domain);
    return PAL_FAILED;
  }

  r.cond = CurrentThreadCond();
  for (int32_t i = 0; i < count; ++i) {
    r.links[i].request = &r;
    objects[i]->LinkLocked(r.links[i]);
  }
  const bool forever = ticks < 0;
  const timespec deadline = forever ? timespec{} : DeadlineAfterTicks(ticks);
  bool stopped = false;
  // Condition waits may return spuriously, so the state decides. The deadline is absolute, and
  // going round again does not lengthen the wait.
  while (r.result < 0 && !r.failed) {
    if (stop && stop->requested.load(std::memory_order_acquire)) {
      stopped = true;
      break;
    }
    int rc = forever ? pthread_cond_wait(r.cond, &g_domain) : pthread_cond_timedwait(r.cond, &g_domain, &deadline);
    if (rc == ETIMEDOUT) break;
  }
  int32_t answer;
  // The result comes before the reason for leaving the loop: an object taken for this request just
  // as the deadline passed is still reported, or its signal would be lost.
  if (r.result >= 0) {
    answer = PAL_OK;
  } else {
    UnlinkRequestLocked(r);
    answer = (stopped || r.failed) ? PAL_FAILED : PAL_TIMEOUT;
  }
  pthread_mutex_unlock(&g_domain);
  if (answer == PAL_OK && signalled) *signalled = r.result;
  return answer;
}

int32_t SleepPosixTicks(int32_t ticks) {
  if (ticks == 0) {
    sched_yield();
    return PAL_OK;
  }
  // With no objects nothing can satisfy the wait, so a timeout is the normal end. Negative ticks
  // sleep until a stop request.
  return WaitForPosixObjects(nullptr, 0, false, ticks, nullptr) == PAL_TIMEOUT ? PAL_OK : PAL_FAILED;
}

// --- event, semaphore, end ---

void HPosixEventCore::SetLocked() {
  m_set = true;
  WakeWaitersLocked();
}

void HPosixEventCore::Set() {
  HWaitDomainLock lock;
  SetLocked();
}

void HPosixEventCore::Reset() {
  HWaitDomainLock lock;
  m_set = false;
}

void HPosixEventCore::Pulse() {
  // Holding the lock throughout means only threads already waiting can profit: an automatic event
  // satisfies at most one, and the event ends unset even if nobody waited.
  HWaitDomainLock lock;
  m_set = true;
  WakeWaitersLocked();
  m_set = false;
}

bool HPosixEventCore::IsSet() {
  HWaitDomainLock lock;
  return m_set;
}

bool HPosixSemaphoreCore::Post() {
  HWaitDomainLock lock;
  if (m_count >= m_max) return false;
  ++m_count;
  WakeWaitersLocked();
  return true;
}

void HPosixSemaphoreCore::PostAll() {
  HWaitDomainLock lock;
  if (m_count < m_max) m_count = m_max;
  WakeWaitersLocked();
}

int32_t HPosixSemaphoreCore::Count() {
  HWaitDomainLock lock;
  return m_count;
}

bool HPosixEndCore::IsEnded() {
  HWaitDomainLock lock;
  return m_ended;
}

}  // namespace HOperationSystem
