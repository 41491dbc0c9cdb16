#pragma once
// The events a drive raises for its host instead of waiting to be polled:
// a device that says "a block of this kind is ready" the moment it is, one
// automatic-reset event per kind. Shared by the drive and whoever waits on
// it, so that a waiter never outlives what it waits on; a drive that goes
// away closes them, which ends every wait.
#include <atomic>
#include <cstdint>

#include "pal/HEvent.h"

class CStDriveSignals {
 public:
  static constexpr int32_t kKinds = 2;

  CStDriveSignals() = default;
  CStDriveSignals(const CStDriveSignals&) = delete;
  CStDriveSignals& operator=(const CStDriveSignals&) = delete;

  // Says a block of the kind (0 or 1) is ready; nothing once closed.
  void Raise(int32_t kind);
  // Waits without limit for one kind's event: that kind. -1 when wake (if
  // any) is set, the drive closed, the waiting task was asked to stop or
  // the wait failed; a set wake or a close win over a raised kind.
  int32_t Wait(HOperationSystem::HEvent* wake);
  void Close();
  bool IsClosed() const { return m_isClosed.load(); }

 private:
  HOperationSystem::HEvent m_closed{false, false};
  HOperationSystem::HEvent m_kinds[kKinds] = {{false, true}, {false, true}};
  std::atomic<bool> m_isClosed{false};
};
