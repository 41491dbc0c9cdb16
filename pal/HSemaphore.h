#pragma once
// A counting semaphore with a maximum.
#include <cstdint>

#include "pal/HPALBase.h"

namespace HOperationSystem {

class HSemaphore {
 public:
  HSemaphore(int32_t initialCount, int32_t maximumCount);
  ~HSemaphore();
  HSemaphore(const HSemaphore&) = delete;
  HSemaphore& operator=(const HSemaphore&) = delete;

  int32_t Count();
  // 0 one unit taken, 1 failure, 2 timed out.
  int32_t Wait(int32_t ticks);
  // 0 released; 1 when the maximum is already reached.
  int32_t Post();
  int32_t PostAll();
  HWaitable* GetWaitable();

 private:
  HSemaphoreBase* m_pSemaphore = nullptr;
};

}  // namespace HOperationSystem
