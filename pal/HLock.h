#pragma once
// A lock, re-entrant for the thread that holds it.
#include <cstdint>

#include "pal/HPALBase.h"

namespace HOperationSystem {

class HLock {
 public:
  HLock();
  ~HLock();
  HLock(const HLock&) = delete;
  HLock& operator=(const HLock&) = delete;

  int32_t Lock();
  int32_t Unlock();

 private:
  HLockBase* m_pLockBase = nullptr;
};

// Holds an HLock for one scope.
class HLockGuard {
 public:
  explicit HLockGuard(HLock& lock) : m_lock(lock) { m_lock.Lock(); }
  ~HLockGuard() { m_lock.Unlock(); }
  HLockGuard(const HLockGuard&) = delete;
  HLockGuard& operator=(const HLockGuard&) = delete;

 private:
  HLock& m_lock;
};

}  // namespace HOperationSystem
