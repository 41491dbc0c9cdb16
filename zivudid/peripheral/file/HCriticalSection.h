#pragma once
// The plain lock of the peripheral code (recursive for its owning thread),
// and the disc-access owner: one thread may reserve the optical drive for a
// long operation, and requests of other threads are refused meanwhile.
#include <cstdint>
#include <memory>

namespace HOperationSystem {
class HLock;
}

class HCriticalSection {
 public:
  HCriticalSection();
  ~HCriticalSection();
  HCriticalSection(const HCriticalSection&) = delete;
  HCriticalSection& operator=(const HCriticalSection&) = delete;

  void Lock();
  int32_t Unlock();

 private:
  std::unique_ptr<HOperationSystem::HLock> m_section;
};

// Holds a critical section for one scope.
class HCriticalSectionGuard {
 public:
  explicit HCriticalSectionGuard(HCriticalSection& section) : m_section(section) { m_section.Lock(); }
  ~HCriticalSectionGuard() { m_section.Unlock(); }
  HCriticalSectionGuard(const HCriticalSectionGuard&) = delete;
  HCriticalSectionGuard& operator=(const HCriticalSectionGuard&) = delete;

 private:
  HCriticalSection& m_section;
};

// The calling thread becomes the owner of the disc drive.
void SetDiscOwner();
void ClearDiscOwner();
// True when no thread owns the drive or the calling thread does.
bool IsDiscAccessAllowed();
