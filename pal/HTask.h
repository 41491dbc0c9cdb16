#pragma once
// A thread. Subclasses implement Run; the thread is created suspended and
// runs Run from Resume on. Threads are never killed: Terminate and the
// destructor ask the task to stop (Run bodies poll IsStopRequested, and
// every wait or sleep of the task's own thread returns 1 once it was asked),
// then wait for it to end.
//
// Run must not outlive the subclass: a subclass whose thread may still run
// when it is destroyed calls Terminate (or Wait) in its own destructor. The
// base destructor releases a thread that never started without running it,
// and otherwise asks, waits and reports a thread that does not end.
#include <cstdint>
#include <string>

#include "pal/HPALBase.h"

namespace HOperationSystem {

class HTask {
 public:
  // stackSize in bytes; 0 takes the host's default.
  explicit HTask(uint32_t stackSize = 0);
  virtual ~HTask();
  HTask(const HTask&) = delete;
  HTask& operator=(const HTask&) = delete;

  // The thread's body; its result becomes the task's exit code.
  virtual int32_t Run() = 0;
  // Called by Terminate on the terminating thread after the stop request, so
  // that a task blocked outside this layer (a socket, a device) can be woken.
  virtual void OnStopRequested() {}

  int32_t Suspend();
  int32_t Resume();
  int32_t Terminate(int32_t waitTicks = PAL_TERMINATE_WAIT_TICKS);
  int32_t GetPriority();
  int32_t SetPriority(int32_t priority);
  bool IsFinished();
  // 0 ended, 1 failure, 2 timed out.
  int32_t Wait(int32_t ticks);
  // Sleeps the calling thread, not necessarily the task's.
  int32_t Sleep(int32_t ticks);
  bool IsStopRequested();
  HWaitable* GetWaitable();
  uint32_t GetThreadId();
  // The name the host's tools show for the thread (top -H, perf, /proc). A
  // task not named before its first Resume is named after its class.
  void SetName(const char* name);
  // For tasks nobody waits for: the thread deletes this object when it ends
  // (after Run, or at once if it is stopped before it ran). Answers false
  // when the thread has ended already; the caller deletes the task then. A
  // task that was never resumed never ends on its own.
  bool DeleteWhenEnded();

 private:
  HTaskBase* m_pTaskBase = nullptr;
};

// The bytes of a thread's name the host keeps.
constexpr size_t kThreadNameBytes = 15;
// A thread's name made from its task's class (a mangled type name): the
// class alone, a nested one as Outer.Inner, cut to what the host keeps.
std::string ThreadNameOfType(const char* mangled);

}  // namespace HOperationSystem
