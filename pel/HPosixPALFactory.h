#pragma once
// The host's platform factory: pthreads, the wait machinery of HPosixWait,
// the tick thread.
#include <atomic>

#include "pal/HPALFactory.h"

namespace HOperationSystem {

class HPosixPALFactory : public HPALFactory {
 public:
  HPosixPALFactory();

  HTaskBase* CreateTask(HTask* task, uint32_t stackSize) override;
  HPipeBase* CreatePipe(uint32_t pipeSize, uint32_t messageSize) override;
  HEventBase* CreateEvent(bool initiallySet, bool automaticReset) override;
  HLockBase* CreateLock() override;
  HSemaphoreBase* CreateSemaphore(int32_t initialCount, int32_t maximumCount) override;
  HTimerBase* CreateTimer(HTimerClient* client, uint32_t period, bool start) override;
  HTickClockBase* CreateTickClock() override;
  HRealTimeClockBase* CreateRealTimeClock() override;
  HMailboxBase* CreateMailbox(int32_t capacity) override;
  int32_t WaitForObjects(HWaitable* const* objects, int32_t count, bool waitAll, int32_t ticks,
                         int32_t* signalled) override;
  int32_t SleepTicks(int32_t ticks) override;
  uint32_t CurrentThreadId() override;
  bool CurrentThreadStopRequested() override;
  void NameCurrentThread(const char* name) override;

  // The clock that real-time clocks made from now on read and write; nullptr
  // puts the host's own clock back. The clock must outlive those clocks.
  void SetHostClock(HHostClock* clock);

 private:
  std::atomic<HHostClock*> m_hostClock;
};

}  // namespace HOperationSystem
