#pragma once
// The simulator layer's locks: a lock interface with a recursive mutex lock
// and a busy-waiting spin lock, a scoped guard, the shared back-off step, a
// fixed-size block pool and a capped atomic counter.
#include <atomic>
#include <cstddef>
#include <cstdint>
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

// Blocks of one size carved from chunks of at least four blocks.
class HFixedPool {
 public:
  HFixedPool(size_t objectSize, int32_t blocksPerChunk);
  ~HFixedPool();
  HFixedPool(const HFixedPool&) = delete;
  HFixedPool& operator=(const HFixedPool&) = delete;
  // nullptr when size is not the pool's object size.
  void* Allocate(size_t size);
  void Free(void* block, size_t size);
  size_t ObjectSize() const { return m_objectSize; }

 private:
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
