/*
 * Makes threads wait for each other and passes messages between them, with the larger primitives
 * built on the smaller. HBoundedQueue changes its ring indexes and count under m_lock and parks
 * its callers on two HEventConditions: a successful put signals m_notEmpty and a successful get
 * signals m_notFull. HEventCondition guards its list of waiters with a mutex of its own, which may
 * be taken while the caller's lock is held but not the other way round. The block pool takes no
 * lock, so threads that share one must serialise their calls.
 */
#include "zivudid/framework/simulator/HLocks.h"

#include <sched.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "pal/HAssert.h"

// Early attempts stay on the processor for a quick hand-over; later ones give up time so that the
// lock's owner can run. The caller counts attempts from 0 for each new wait.
void SpinBackOff(uint32_t attempt) {
  if (attempt < 512) {
    for (int i = 0; i < 4; ++i) {
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    }
  } else if (attempt < 1024) {
    sched_yield();
  } else {
    timespec ts{0, 1000 * 1000};
    nanosleep(&ts, nullptr);
  }
}

void HSpinLock::Lock() {
  for (uint32_t n = 0; !TryLock(); ++n) SpinBackOff(n);
}

// With 8-byte pointers, an object size of 12 keeps a request size of 12 but gets a stride of 16,
// while a size of 5 gives 8 for both.
HFixedPool::HFixedPool(size_t objectSize, int32_t blocksPerChunk)
    : m_requestSize((objectSize + 3) & ~size_t{3}),
      m_objectSize(std::max<size_t>(sizeof(void*), m_requestSize)),
      m_blocks(blocksPerChunk) {
  // Fewer blocks would make a chunk hardly worth its link; the pool still
  // works with the least count.
  if (!HASSERT_TEXT(blocksPerChunk >= 4, "DESIRED_CNT >= 4")) m_blocks = 4;
  // Blocks hold the free-list link in their first word, so they are at least
  // pointer-sized and pointer-aligned.
  m_objectSize = (m_objectSize + alignof(void*) - 1) & ~(alignof(void*) - 1);
}

// Frees whole chunks, so blocks still handed out become invalid with them, and no destructor runs
// for an object placed in a block.
HFixedPool::~HFixedPool() {
  for (unsigned char* c : m_chunks) delete[] c;
}

// The block's content is not initialised: its first word still holds the old free-list link.
void* HFixedPool::Allocate(size_t size) {
  if (!HASSERT_TEXT(((size + 3) & ~size_t{3}) == m_requestSize, "m_pBuf && OBJECT_SIZE == sz")) return nullptr;
  if (!m_free) {
    auto* chunk = new unsigned char[m_objectSize * static_cast<size_t>(m_blocks)];
    m_chunks.push_back(chunk);
    // Chained from the last block down, so the list starts at the chunk's lowest address and a
    // fresh chunk is handed out in ascending order.
    for (int32_t i = m_blocks - 1; i >= 0; --i) {
      void* block = chunk + static_cast<size_t>(i) * m_objectSize;
      *static_cast<void**>(block) = m_free;
      m_free = block;
    }
  }
  void* block = m_free;
  m_free = *static_cast<void**>(block);
  return block;
}

void HFixedPool::Free(void* block, size_t size) {
  // A block of another size comes from another pool: chaining it here would
  // hand it out later as one of ours.
  if (!HASSERT_TEXT(block && ((size + 3) & ~size_t{3}) == m_requestSize, "p_obj && OBJECT_SIZE == sz")) return;
  *static_cast<void**>(block) = m_free;
  // The list is last in, first out, so the next Allocate returns this block. Each block must be
  // given back once only, or the list would run in a circle.
  m_free = block;
}

void HCappedCounter::Add(int32_t n) {
  if (!HASSERT_TEXT(n > 0, "cnt > 0")) return;
  int32_t v = m_value.load();
  while (v != m_max) {
    // Summed in 64 bits so that a large n cannot overflow before the cap applies: with a maximum
    // of 10, a value of 8 and n of 5 give 10.
    int32_t next = static_cast<int32_t>(std::min<int64_t>(int64_t{v} + n, m_max));
    if (m_value.compare_exchange_weak(v, next)) return;
  }
}

bool HCappedCounter::TryTake() {
  int32_t v = m_value.load();
  // A failed exchange reloads v, so the test for a positive value is repeated and two takers
  // cannot both get the last unit.
  while (v > 0)
    if (m_value.compare_exchange_weak(v, v - 1)) return true;
  return false;
}

// ------------------------------------------------------------ semaphore

HCountingSemaphore::HCountingSemaphore(int32_t initialCount) : m_count(initialCount) {
  // Throws a string literal, so a handler has to catch const char*.
  if (initialCount < 0) throw "CreateSemaphore Failed.";
}

int32_t HCountingSemaphore::Release() {
  {
    std::lock_guard<std::mutex> g(m_mutex);
    if (m_count == kMaximum) return -1;
    ++m_count;
  }
  // Signalled after the mutex is released, so the woken thread does not at once block on it.
  m_available.notify_one();
  return 0;
}

int32_t HCountingSemaphore::TryWait() {
  std::lock_guard<std::mutex> g(m_mutex);
  if (m_count == 0) return -1;
  --m_count;
  return 0;
}

int32_t HCountingSemaphore::Wait() {
  std::unique_lock<std::mutex> g(m_mutex);
  // The predicate guards against spurious wake-ups and against a TryWait that takes the unit
  // before this thread runs again.
  m_available.wait(g, [this] { return m_count > 0; });
  --m_count;
  return 0;
}

int32_t HCountingSemaphore::Wait(uint32_t ms) {
  std::unique_lock<std::mutex> g(m_mutex);
  // The predicate is tested before any waiting, so with ms of 0 a unit that is there is still
  // taken.
  if (!m_available.wait_for(g, std::chrono::milliseconds(ms), [this] { return m_count > 0; }))
    return SYNC_WAIT_TIMEOUT;
  --m_count;
  return 0;
}

int32_t HCountingSemaphore::Count() {
  std::lock_guard<std::mutex> g(m_mutex);
  return m_count;
}

// ------------------------------------------------------------ event condition

HEventCondition::~HEventCondition() {
  HASSERT_TEXT(m_WaitEvents.empty(), "m_WaitEvents.empty()");
  for (Event* e : m_WaitEvents) delete e;
  while (m_cacheRead != m_cacheWrite) {
    delete m_cache[m_cacheRead];
    m_cacheRead = (m_cacheRead + 1) % kCacheSlots;
  }
}

// Called with m_mutex held. Equal indexes mean an empty cache.
HEventCondition::Event* HEventCondition::TakeEvent() {
  if (m_cacheRead == m_cacheWrite) return new Event;
  Event* e = m_cache[m_cacheRead];
  m_cacheRead = (m_cacheRead + 1) % kCacheSlots;
  return e;
}

void HEventCondition::ReturnEvent(Event* e) {
  const int next = (m_cacheWrite + 1) % kCacheSlots;
  // One slot is left unused to tell full from empty: with read at 0 and write at 8, next is 0, so
  // eight events are kept and a ninth is deleted.
  if (next == m_cacheRead) {
    delete e;
    return;
  }
  m_cache[m_cacheWrite] = e;
  m_cacheWrite = next;
}

int32_t HEventCondition::Wait(HLockBase& lock) { return WaitFor(lock, false, 0); }

int32_t HEventCondition::Wait(HLockBase& lock, uint32_t ms) {
  HASSERT_TEXT(ms > 0, "milli_second > 0");
  return WaitFor(lock, true, ms);
}

int32_t HEventCondition::WaitFor(HLockBase& lock, bool timed, uint32_t ms) {
  // Fixed before any lock is taken, so a delay on m_mutex counts towards ms. An untimed wait does
  // not use it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  Event* e;
  {
    std::lock_guard<std::mutex> g(m_mutex);
    e = TakeEvent();
    // An event from the cache is still marked from its last wake-up and would end this wait at
    // once.
    e->signalled = false;
    m_WaitEvents.push_back(e);
    m_listed.store(static_cast<int32_t>(m_WaitEvents.size()), std::memory_order_release);
  }
  // Once listed, a notification is kept in the event, so releasing the
  // caller's lock here loses none.
  lock.Unlock();
  int32_t result = 0;
  {
    std::unique_lock<std::mutex> g(m_mutex);
    bool woken;
    if (timed) {
      woken = e->cv.wait_until(g, deadline, [e] { return e->signalled; });
    } else {
      e->cv.wait(g, [e] { return e->signalled; });
      woken = true;
    }
    if (!woken) {
      // Signalling and unlisting happen together under m_mutex, so an
      // event that is not signalled is still listed. A notification that
      // comes as the time-out expires counts as a wake-up above, so no
      // notification is ever dropped with a timed-out waiter.
      auto it = std::find(m_WaitEvents.begin(), m_WaitEvents.end(), e);
      if (it != m_WaitEvents.end()) m_WaitEvents.erase(it);
      m_listed.store(static_cast<int32_t>(m_WaitEvents.size()), std::memory_order_release);
      result = SYNC_WAIT_TIMEOUT;
    }
    // Done under m_mutex, which guards the cache and also keeps a notifier from still using the
    // event if it is deleted here.
    ReturnEvent(e);
  }
  // Taken only after m_mutex is released: a notifier may hold the caller's lock while it asks for
  // m_mutex, and the opposite order could deadlock. This step is not bounded by ms.
  lock.Lock();
  return result;
}

void HEventCondition::NotifyOne() {
  // A waiter lists itself before it lets go of the caller's lock, so a
  // notifier that changed the state under that lock sees it listed here.
  if (m_listed.load(std::memory_order_acquire) == 0) return;
  std::lock_guard<std::mutex> g(m_mutex);
  if (m_WaitEvents.empty()) return;
  Event* e = m_WaitEvents.front();
  m_WaitEvents.pop_front();
  m_listed.store(static_cast<int32_t>(m_WaitEvents.size()), std::memory_order_release);
  e->signalled = true;
  // Signalled while m_mutex is held, because once it is free the waiter may recycle or delete the
  // event.
  e->cv.notify_one();
}

void HEventCondition::NotifyAll() {
  if (m_listed.load(std::memory_order_acquire) == 0) return;
  std::lock_guard<std::mutex> g(m_mutex);
  for (Event* e : m_WaitEvents) {
    e->signalled = true;
    e->cv.notify_one();
  }
  // Only the list is emptied; each woken waiter returns its own event.
  m_WaitEvents.clear();
  m_listed.store(0, std::memory_order_release);
}

int32_t HEventCondition::WaiterCount() {
  std::lock_guard<std::mutex> g(m_mutex);
  return static_cast<int32_t>(m_WaitEvents.size());
}

// ------------------------------------------------------------ bounded queue

HBoundedQueue::HBoundedQueue(uint32_t messageSize, uint32_t capacity, void* buffer)
    : m_size(messageSize), m_capacity(capacity), m_ownsBuffer(buffer == nullptr) {
  // A queue without a slot could never move a message; the index arithmetic
  // needs at least one.
  if (!HASSERT_TEXT(capacity > 0, "capacity > 0")) m_capacity = 1;
  // A caller's buffer for no messages has no room for the one slot used instead, so the queue
  // allocates its own.
  if (buffer && capacity == 0) m_ownsBuffer = true;
  m_buffer = m_ownsBuffer ? new unsigned char[static_cast<size_t>(m_size) * m_capacity]()
                          : static_cast<unsigned char*>(buffer);
}

HBoundedQueue::~HBoundedQueue() {
  if (m_ownsBuffer) delete[] m_buffer;
}

// Needs m_lock held and a free slot. With a capacity of 4, a write at slot 3 moves the index back
// to 0. Relaxed order is enough for the count, since m_lock orders the changes and the atomic only
// serves the looks taken without it.
void HBoundedQueue::PushLocked(const void* message) {
  if (m_size) std::memcpy(m_buffer + static_cast<size_t>(m_write) * m_size, message, m_size);
  m_write = (m_write + 1) % m_capacity;
  m_count.store(m_count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

void HBoundedQueue::PopLocked(void* message) {
  if (m_size) std::memcpy(message, m_buffer + static_cast<size_t>(m_read) * m_size, m_size);
  m_read = (m_read + 1) % m_capacity;
  m_count.store(m_count.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
}

int32_t HBoundedQueue::TryPut(const void* message) {
  // A cheap look without the lock. It may be out of date, so the count is tested again under the
  // lock before anything moves.
  if (m_count.load(std::memory_order_relaxed) >= m_capacity) return -1;
  m_lock.Lock();
  if (m_count.load(std::memory_order_relaxed) >= m_capacity) {
    m_lock.Unlock();
    return -1;
  }
  PushLocked(message);
  m_lock.Unlock();
  m_notEmpty.NotifyOne();
  return 0;
}

int32_t HBoundedQueue::TryGet(void* message) {
  if (m_count.load(std::memory_order_relaxed) == 0) return -1;
  m_lock.Lock();
  if (m_count.load(std::memory_order_relaxed) == 0) {
    m_lock.Unlock();
    return -1;
  }
  PopLocked(message);
  m_lock.Unlock();
  m_notFull.NotifyOne();
  return 0;
}

// Called with m_lock held exactly once, because the condition's wait releases it only once. Each
// pass waits up to ms afresh, so a caller that is woken but finds the slot taken can wait longer
// than ms in total.
int32_t HBoundedQueue::PutLocked(const void* message, bool timed, uint32_t ms) {
  const uint64_t generation = m_abortGeneration;
  while (m_count.load(std::memory_order_relaxed) >= m_capacity && m_abortGeneration == generation) {
    if (timed && ms == 0) break;  // a zero time-out only looks
    if ((timed ? m_notFull.Wait(m_lock, ms) : m_notFull.Wait(m_lock)) == SYNC_WAIT_TIMEOUT) break;
  }
  // Tested before the count: Abort empties the queue, so an aborted writer would otherwise find
  // room and put its message in.
  if (m_abortGeneration != generation) return 1;
  // Also reached after a time-out, so a slot freed at the last moment is still used.
  if (m_count.load(std::memory_order_relaxed) >= m_capacity) return SYNC_WAIT_TIMEOUT;
  PushLocked(message);
  return 0;
}

int32_t HBoundedQueue::GetLocked(void* message, bool timed, uint32_t ms) {
  const uint64_t generation = m_abortGeneration;
  while (m_count.load(std::memory_order_relaxed) == 0 && m_abortGeneration == generation) {
    if (timed && ms == 0) break;  // a zero time-out only looks
    if ((timed ? m_notEmpty.Wait(m_lock, ms) : m_notEmpty.Wait(m_lock)) == SYNC_WAIT_TIMEOUT) break;
  }
  // Tested first so that an aborted reader leaves alone a message put in after the Abort. If the
  // generation was 4 on entry and is now 5, the result is 1 whatever the count.
  if (m_abortGeneration != generation) return 1;
  if (m_count.load(std::memory_order_relaxed) == 0) return SYNC_WAIT_TIMEOUT;
  PopLocked(message);
  return 0;
}

int32_t HBoundedQueue::Put(const void* message) { return PutWith(message, false, 0); }
int32_t HBoundedQueue::Get(void* message) { return GetWith(message, false, 0); }

int32_t HBoundedQueue::Put(const void* message, uint32_t ms) {
  HASSERT_TEXT(ms > 0, "milli_second > 0");
  return PutWith(message, true, ms);
}

int32_t HBoundedQueue::Get(void* message, uint32_t ms) {
  HASSERT_TEXT(ms > 0, "milli_second > 0");
  return GetWith(message, true, ms);
}

int32_t HBoundedQueue::PutWith(const void* message, bool timed, uint32_t ms) {
  m_lock.Lock();
  const int32_t r = PutLocked(message, timed, ms);
  m_lock.Unlock();
  // One message can serve one reader, so one is woken; after an abort or time-out nothing moved
  // and nobody is.
  if (r == 0) m_notEmpty.NotifyOne();
  return r;
}

int32_t HBoundedQueue::GetWith(void* message, bool timed, uint32_t ms) {
  m_lock.Lock();
  const int32_t r = GetLocked(message, timed, ms);
  m_lock.Unlock();
  if (r == 0) m_notFull.NotifyOne();
  return r;
}

void HBoundedQueue::Abort() {
  m_lock.Lock();
  // Changed under m_lock before the notifications, so a woken waiter sees the new generation. A
  // call that begins later records the new number and works as usual. Messages still queued are
  // dropped.
  ++m_abortGeneration;
  m_count.store(0, std::memory_order_relaxed);
  m_write = m_read = 0;
  m_lock.Unlock();
  m_notFull.NotifyAll();
  m_notEmpty.NotifyAll();
}

int32_t HBoundedQueue::Count() {
  m_lock.Lock();
  const int32_t n = static_cast<int32_t>(m_count.load(std::memory_order_relaxed));
  m_lock.Unlock();
  return n;
}
