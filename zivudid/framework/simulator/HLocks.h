#pragma once
// The simulator layer's locks: a lock interface with a recursive mutex lock
// and a busy-waiting spin lock, a scoped guard, the shared back-off step, a
// counting semaphore, an event-based condition, a bounded message queue, a
// fixed-size block pool and a capped atomic counter.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

class HLockBase {
 public:
  virtual ~HLockBase() = default;
  virtual void Lock() = 0;
  virtual bool TryLock() = 0;
  virtual void Unlock() = 0;
};

// Recursive for the owning thread.
class HMutexLock : public HLockBase {
 public:
  void Lock() override { m_mutex.lock(); }
  bool TryLock() override { return m_mutex.try_lock(); }
  void Unlock() override { m_mutex.unlock(); }

 private:
  std::recursive_mutex m_mutex;
};

// Not recursive: the owner locking again spins for ever.
class HSpinLock : public HLockBase {
 public:
  void Lock() override;
  bool TryLock() override { return m_flag.exchange(1, std::memory_order_acquire) == 0; }
  // A release store, so that what the owner wrote is seen by the next owner
  // on every processor, not only on those that keep stores in order.
  void Unlock() override { m_flag.store(0, std::memory_order_release); }

 private:
  std::atomic<int32_t> m_flag{0};
};

class HLockGuard {
 public:
  explicit HLockGuard(HLockBase* lock) : m_lock(lock) {
    if (m_lock) {
      m_lock->Lock();
      m_held = true;
    }
  }
  ~HLockGuard() { Release(); }
  HLockGuard(const HLockGuard&) = delete;
  HLockGuard& operator=(const HLockGuard&) = delete;
  void Release() {
    if (m_held) {
      m_lock->Unlock();
      m_held = false;
    }
  }

 private:
  HLockBase* m_lock;
  bool m_held = false;
};

// Attempt below 512: four pause hints; 512..1023: yield; then sleep 1 ms.
void SpinBackOff(uint32_t attempt);

// Blocks of one size carved from chunks of at least four blocks. A request
// or a return whose size is not the pool's (rounded up to a multiple of 4)
// is reported and refused.
class HFixedPool {
 public:
  HFixedPool(size_t objectSize, int32_t blocksPerChunk);
  ~HFixedPool();
  HFixedPool(const HFixedPool&) = delete;
  HFixedPool& operator=(const HFixedPool&) = delete;
  // nullptr when size is not the pool's object size.
  void* Allocate(size_t size);
  // A null block or one of another size is not taken back.
  void Free(void* block, size_t size);
  // The size that callers name, rounded up to a multiple of 4.
  size_t ObjectSize() const { return m_requestSize; }
  size_t ChunkCount() const { return m_chunks.size(); }

 private:
  size_t m_requestSize;
  // The block's stride: at least a pointer, since a free block holds the
  // free-list link.
  size_t m_objectSize;
  int32_t m_blocks;
  std::vector<unsigned char*> m_chunks;
  void* m_free = nullptr;
};

class HCappedCounter {
 public:
  HCappedCounter(int32_t value, int32_t maximum) : m_value(value), m_max(maximum) {}
  // Raises by n (n > 0) but not beyond the maximum.
  void Add(int32_t n);
  // Lowers a positive value by one; false at 0.
  bool TryTake();
  int32_t Value() const { return m_value.load(); }

 private:
  std::atomic<int32_t> m_value;
  int32_t m_max;
};

// Result of a wait whose time-out expired.
constexpr int32_t SYNC_WAIT_TIMEOUT = 0x7FFFFFFF;

// A counting semaphore with the maximum 0x7FFFFFFF.
class HCountingSemaphore {
 public:
  static constexpr int32_t kMaximum = 0x7FFFFFFF;
  // An initial count outside 0..maximum throws "CreateSemaphore Failed.".
  explicit HCountingSemaphore(int32_t initialCount);
  HCountingSemaphore(const HCountingSemaphore&) = delete;
  HCountingSemaphore& operator=(const HCountingSemaphore&) = delete;
  // Adds one unit: 0, or -1 when the maximum is reached already.
  int32_t Release();
  // 0 when a unit was taken, else -1; never waits.
  int32_t TryWait();
  // Waits for a unit: 0.
  int32_t Wait();
  // 0 when a unit was taken, SYNC_WAIT_TIMEOUT when none came within ms.
  int32_t Wait(uint32_t ms);
  int32_t Count();

 private:
  std::mutex m_mutex;
  std::condition_variable m_available;
  int32_t m_count;
};

// A condition over any HLockBase. Waiters are woken in arrival order, each by
// an event of its own, so a notification reaches exactly the waiters that
// were listed when it was given.
class HEventCondition {
 public:
  HEventCondition() = default;
  ~HEventCondition();
  HEventCondition(const HEventCondition&) = delete;
  HEventCondition& operator=(const HEventCondition&) = delete;
  // Releases lock (held once by the caller), waits for a notification and
  // takes lock again. 0 when woken, SYNC_WAIT_TIMEOUT when ms passed first.
  int32_t Wait(HLockBase& lock);
  int32_t Wait(HLockBase& lock, uint32_t ms);
  void NotifyOne();
  void NotifyAll();
  // Waiters not yet notified.
  int32_t WaiterCount();

 private:
  struct Event {
    bool signalled = false;
    std::condition_variable cv;
  };
  static constexpr int kCacheSlots = 9;  // one slot stays free: 8 spare events
  int32_t WaitFor(HLockBase& lock, bool timed, uint32_t ms);
  Event* TakeEvent();
  void ReturnEvent(Event* e);

  std::mutex m_mutex;
  // m_WaitEvents.size(), readable without m_mutex: a notification with
  // nobody listed takes no lock.
  std::atomic<int32_t> m_listed{0};
  Event* m_cache[kCacheSlots] = {};
  int m_cacheRead = 0, m_cacheWrite = 0;
  std::deque<Event*> m_WaitEvents;
};

// A bounded queue of fixed-size messages, copied in and out. Put and Get
// wait while the queue is full or empty; Abort empties it and sends every
// caller waiting at that moment back with 1.
class HBoundedQueue {
 public:
  // buffer: messageSize * capacity bytes kept by the caller, or null to
  // have the queue allocate and own them.
  HBoundedQueue(uint32_t messageSize, uint32_t capacity, void* buffer = nullptr);
  ~HBoundedQueue();
  HBoundedQueue(const HBoundedQueue&) = delete;
  HBoundedQueue& operator=(const HBoundedQueue&) = delete;
  // 0 when moved, -1 when full / empty.
  int32_t TryPut(const void* message);
  int32_t TryGet(void* message);
  // 0 when moved, 1 when aborted.
  int32_t Put(const void* message);
  int32_t Get(void* message);
  // 0 when moved, 1 when aborted, SYNC_WAIT_TIMEOUT when a wait of ms passed
  // with the queue still full / empty.
  int32_t Put(const void* message, uint32_t ms);
  int32_t Get(void* message, uint32_t ms);
  void Abort();
  int32_t Count();
  uint32_t Capacity() const { return m_capacity; }
  // Callers now waiting in Put / Get.
  int32_t WaitingWriters() { return m_notFull.WaiterCount(); }
  int32_t WaitingReaders() { return m_notEmpty.WaiterCount(); }

 private:
  int32_t PutWith(const void* message, bool timed, uint32_t ms);
  int32_t GetWith(void* message, bool timed, uint32_t ms);
  int32_t PutLocked(const void* message, bool timed, uint32_t ms);
  int32_t GetLocked(void* message, bool timed, uint32_t ms);
  void PushLocked(const void* message);
  void PopLocked(void* message);

  uint32_t m_size;
  uint32_t m_capacity;
  unsigned char* m_buffer;
  bool m_ownsBuffer;
  std::atomic<uint32_t> m_count{0};
  uint32_t m_write = 0, m_read = 0;
  HMutexLock m_lock;
  HEventCondition m_notFull;
  HEventCondition m_notEmpty;
  // Raised by every Abort; a waiter that finds it changed since it began was
  // aborted, even when a later caller has begun since.
  uint64_t m_abortGeneration = 0;
};
