#include "zivudid/peripheral/file/HCriticalSection.h"

#include "pal/HLock.h"
#include "pal/HPALFactory.h"

HCriticalSection::HCriticalSection() : m_section(std::make_unique<HOperationSystem::HLock>()) {}

HCriticalSection::~HCriticalSection() = default;

void HCriticalSection::Lock() {
  if (m_section) m_section->Lock();
}

int32_t HCriticalSection::Unlock() {
  if (m_section) m_section->Unlock();
  return 0;
}

namespace {

struct DiscOwner {
  HCriticalSection guard;
  uint8_t set = 0;
  uint32_t thread = 0;
};

DiscOwner& Owner() {
  static DiscOwner owner;
  return owner;
}

}  // namespace

void SetDiscOwner() {
  DiscOwner& o = Owner();
  HCriticalSectionGuard g(o.guard);
  o.thread = HOperationSystem::CurrentThreadId();
  o.set = 1;
}

void ClearDiscOwner() {
  DiscOwner& o = Owner();
  HCriticalSectionGuard g(o.guard);
  o.set = 0;
}

bool IsDiscAccessAllowed() {
  DiscOwner& o = Owner();
  HCriticalSectionGuard g(o.guard);
  return !o.set || o.thread == HOperationSystem::CurrentThreadId();
}
