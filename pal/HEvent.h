#pragma once
// An event: an automatic-reset event releases one waiter and clears itself;
// a manual-reset one stays set until Reset.
#include <cstdint>

#include "pal/HPALBase.h"

namespace HOperationSystem {

class HEvent {
 public:
  HEvent(bool initiallySet, bool automaticReset);
  ~HEvent();
  HEvent(const HEvent&) = delete;
  HEvent& operator=(const HEvent&) = delete;

  int32_t Set();
  int32_t Reset();
  // Releases the current waiters (one for automatic reset) and leaves the
  // event clear; with nobody waiting nothing happens.
  int32_t Pulse();
  // 0 signalled, 1 failure, 2 timed out.
  int32_t Wait(int32_t ticks);
  HWaitable* GetWaitable();

 private:
  HEventBase* m_pEventBase = nullptr;
};

}  // namespace HOperationSystem
