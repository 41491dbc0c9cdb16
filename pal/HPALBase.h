#pragma once
// Implementation bases of the platform layer. The handles (HTask, HPipe,
// HLock, HSemaphore, HEvent, HMailbox) own one of these, made by the factory.
#include <cstdint>

#include "pal/HPALTypes.h"

namespace HOperationSystem {

class HTask;

class HTaskBase {
 public:
  virtual ~HTaskBase() = default;
  virtual int32_t Suspend() = 0;
  virtual int32_t Resume() = 0;
  // Asks the task to stop, wakes its waits and waits up to waitTicks for it
  // to end; 1 when it did not end. Threads are never killed.
  virtual int32_t Terminate(int32_t waitTicks) = 0;
  virtual int32_t GetPriority() = 0;
  virtual int32_t SetPriority(int32_t priority) = 0;
  virtual bool IsFinished() = 0;
  virtual int32_t Wait(int32_t ticks) = 0;
  virtual int32_t Sleep(int32_t ticks) = 0;
  virtual bool IsStopRequested() = 0;
  virtual HWaitable* GetWaitable() = 0;
  // The thread's system id once it has started; 0 before.
  virtual uint32_t GetThreadId() = 0;
  // Hands the task object to its thread, which deletes it when it ends;
  // false when it has ended already (the caller deletes it then).
  virtual bool DeleteWhenEnded(HTask* task) = 0;
  // The name the host shows for the thread (cut to what it keeps); a task
  // that already has one keeps it unless replace is set.
  virtual void SetName(const char* name, bool replace) = 0;
};

class HPipeBase {
 public:
  virtual ~HPipeBase() = default;
  virtual void* GetHandle() = 0;
  virtual int32_t Write(const void* message, uint32_t size, int32_t ticks) = 0;
  virtual int32_t Read(void* message, int32_t ticks) = 0;
  virtual int32_t Clear() = 0;
};

class HLockBase {
 public:
  virtual ~HLockBase() = default;
  virtual int32_t Lock() = 0;
  virtual int32_t Unlock() = 0;
};

class HSemaphoreBase {
 public:
  virtual ~HSemaphoreBase() = default;
  // Units available now.
  virtual int32_t Count() = 0;
  virtual int32_t Wait(int32_t ticks) = 0;
  // 1 when the maximum is already reached.
  virtual int32_t Post() = 0;
  // Makes every unit up to the maximum available.
  virtual int32_t PostAll() = 0;
  virtual HWaitable* GetWaitable() = 0;
};

class HEventBase {
 public:
  virtual ~HEventBase() = default;
  virtual int32_t Set() = 0;
  virtual int32_t Reset() = 0;
  // Releases the threads waiting now (one for an automatic-reset event) and
  // leaves the event clear; with nobody waiting nothing is remembered.
  virtual int32_t Pulse() = 0;
  virtual int32_t Wait(int32_t ticks) = 0;
  virtual HWaitable* GetWaitable() = 0;
};

// A message of a thread mailbox: an id and two pointer-sized words.
struct HMailboxMessage {
  uint32_t id = 0;
  uintptr_t wparam = 0;
  intptr_t lparam = 0;
};

// Whatever the owning thread does with the messages of its mailbox; the
// answer is the result a sender receives.
class HMailboxHandler {
 public:
  virtual ~HMailboxHandler() = default;
  virtual intptr_t OnMailboxMessage(uint32_t id, uintptr_t wparam, intptr_t lparam) = 0;
};

class HMailboxBase {
 public:
  virtual ~HMailboxBase() = default;
  virtual int32_t Attach(HMailboxHandler* handler) = 0;
  virtual int32_t Post(uint32_t id, uintptr_t wparam, intptr_t lparam) = 0;
  virtual int32_t Send(uint32_t id, uintptr_t wparam, intptr_t lparam, intptr_t* result, int32_t ticks) = 0;
  virtual int32_t Pump() = 0;
  virtual int32_t Wait(int32_t ticks) = 0;
  virtual int32_t Pending() = 0;
  virtual void Close() = 0;
  virtual HWaitable* GetWaitable() = 0;
};

class HTimerBase {
 public:
  virtual ~HTimerBase() = default;
  virtual int32_t Start() = 0;
  virtual int32_t Stop() = 0;
};

class HTickClockBase {
 public:
  virtual ~HTickClockBase() = default;
  // 10-ms ticks; wraps at 32 bits.
  virtual uint32_t GetTicks() = 0;
};

class HRealTimeClockBase {
 public:
  virtual ~HRealTimeClockBase() = default;
  // Every out-pointer may be null; only the given ones are written.
  virtual int32_t GetDate(int32_t* year, int32_t* month, int32_t* day) = 0;
  virtual int32_t SetDate(int32_t year, int32_t month, int32_t day) = 0;
  virtual int32_t GetTime(int32_t* hour, int32_t* minute, int32_t* second, int32_t* millisecond) = 0;
  virtual int32_t SetTime(int32_t hour, int32_t minute, int32_t second, int32_t millisecond) = 0;
};

}  // namespace HOperationSystem
