#pragma once
// The process-wide platform factory. Every handle asks it for its
// implementation; tests may install a replacement before they construct
// handles (handles made earlier keep the implementation they got).
#include <cstdint>

#include "pal/HPALBase.h"

namespace HOperationSystem {

class HTask;

class HPALFactory {
 public:
  virtual ~HPALFactory() = default;
  // Kept for the interface's shape; no caller.
  virtual void Reserved(intptr_t first, intptr_t second) {}
  // Each Create answers a new object owned by the caller, or nullptr.
  virtual HTaskBase* CreateTask(HTask* task, uint32_t stackSize) = 0;
  virtual HPipeBase* CreatePipe(uint32_t pipeSize, uint32_t messageSize) = 0;
  virtual HEventBase* CreateEvent(bool initiallySet, bool automaticReset) = 0;
  virtual HLockBase* CreateLock() = 0;
  virtual HSemaphoreBase* CreateSemaphore(int32_t initialCount, int32_t maximumCount) = 0;
  // period in milliseconds.
  virtual HTimerBase* CreateTimer(HTimerClient* client, uint32_t period, bool start) = 0;
  virtual HTickClockBase* CreateTickClock() = 0;
  virtual HRealTimeClockBase* CreateRealTimeClock() = 0;

  virtual HMailboxBase* CreateMailbox(int32_t capacity) = 0;
  // Waits until one (waitAll false) or all of the objects are signalled, and
  // takes them (an automatic-reset event clears, a semaphore loses a unit).
  // 0 with the lowest signalled index in *signalled (0 for wait-all),
  // 2 on time-out, 1 for bad arguments or when the calling task was asked to
  // stop.
  virtual int32_t WaitForObjects(HWaitable* const* objects, int32_t count, bool waitAll, int32_t ticks,
                                 int32_t* signalled) = 0;
  // Sleeps the calling thread; a task asked to stop wakes early with 1.
  virtual int32_t SleepTicks(int32_t ticks) = 0;
  virtual uint32_t CurrentThreadId() = 0;
  // True on a thread of a task (or kernel thread) that was asked to stop.
  virtual bool CurrentThreadStopRequested() = 0;
  // Names the calling thread for the host's tools (top -H, perf, /proc),
  // cut to what the host keeps.
  virtual void NameCurrentThread(const char* name) = 0;
};

// The installed factory (the host's own one unless a test replaced it).
HPALFactory& GetPALFactory();
// Installs a factory; nullptr puts the host's factory back. Answers the
// previous one.
HPALFactory* InstallPALFactory(HPALFactory* factory);
// The host's factory; defined by the host implementation.
HPALFactory& HostPALFactory();
// Stops the host's 10-ms tick thread and waits for it: the program's end
// calls it once its own threads have ended, so that no tick reaches an
// object being released. A timer started afterwards starts it again.
void StopHostTicks();

// Shorthands through the installed factory.
inline int32_t WaitForObjects(HWaitable* const* objects, int32_t count, bool waitAll, int32_t ticks,
                              int32_t* signalled = nullptr) {
  return GetPALFactory().WaitForObjects(objects, count, waitAll, ticks, signalled);
}
inline int32_t SleepTicks(int32_t ticks) { return GetPALFactory().SleepTicks(ticks); }
inline uint32_t CurrentThreadId() { return GetPALFactory().CurrentThreadId(); }
inline bool CurrentThreadStopRequested() { return GetPALFactory().CurrentThreadStopRequested(); }
inline void NameCurrentThread(const char* name) { GetPALFactory().NameCurrentThread(name); }

}  // namespace HOperationSystem
