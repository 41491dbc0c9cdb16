/*
 * Runs the DICOM library's thread routines as platform tasks and its events as platform events. A
 * thread handle is a RoutineTask that Create allocates and Close deletes, so a handle must come
 * from Create and is dead after Close. A task made suspended first runs at Resume. Deleting a
 * started task waits for its routine to return, while one never started goes at once. An event
 * must be created before it can be signalled or waited on; until then those calls return false.
 */
#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmThread.h"

#include "pal/HPALTypes.h"
#include "pal/HTask.h"

namespace {

class RoutineTask : public HOperationSystem::HTask {
 public:
  RoutineTask(IDcmThread::StartRoutine routine, void* param, uint32_t stackSize)
      : HTask(stackSize), m_routine(routine), m_param(param) {}
  // The routine runs to its end before the task goes (it uses no members of
  // ours, but its caller's data may depend on it having finished).
  ~RoutineTask() override {
    if (m_started) Wait(HOperationSystem::PAL_WAIT_FOREVER);
  }
  int32_t Run() override { return static_cast<int32_t>(m_routine(m_param)); }
  bool Start() {
    if (Resume() != HOperationSystem::PAL_OK) return false;
    // Set only after Resume succeeded: the destructor must not wait for a routine that never
    // began.
    m_started = true;
    return true;
  }
  bool m_started = false;

 private:
  IDcmThread::StartRoutine m_routine;
  void* m_param;
};

}  // namespace

void* MyDcmThread::Create(StartRoutine routine, void* param, void*, uint32_t stackSize, int32_t suspended) {
  if (!routine) return nullptr;
  RoutineTask* task = new RoutineTask(routine, param, stackSize);
  if (!suspended && !task->Start()) {
    delete task;
    return nullptr;
  }
  return task;
}

bool MyDcmThread::Suspend(void* thread) {
  return thread && static_cast<RoutineTask*>(thread)->Suspend() == HOperationSystem::PAL_OK;
}

bool MyDcmThread::Resume(void* thread) {
  return thread && static_cast<RoutineTask*>(thread)->Start();
}

bool MyDcmThread::SetPriority(void* thread, int32_t priority) {
  return thread && static_cast<RoutineTask*>(thread)->SetPriority(priority) == HOperationSystem::PAL_OK;
}

bool MyDcmThread::Terminate(void* thread) {
  return thread && static_cast<RoutineTask*>(thread)->Terminate() == HOperationSystem::PAL_OK;
}

bool MyDcmThread::Close(void* thread) {
  if (!thread) return false;
  delete static_cast<RoutineTask*>(thread);
  return true;
}

MyEvent::~MyEvent() { Close(); }

bool MyEvent::Create(bool manualReset, bool initiallySignalled) {
  Close();
  // The platform's flag is the reverse of ours: manualReset true is passed on as false.
  m_event = new HOperationSystem::HEvent(initiallySignalled, !manualReset);
  return m_event != nullptr;
}

bool MyEvent::Set() { return m_event && m_event->Set() == HOperationSystem::PAL_OK; }
bool MyEvent::Reset() { return m_event && m_event->Reset() == HOperationSystem::PAL_OK; }
bool MyEvent::Pulse() { return m_event && m_event->Pulse() == HOperationSystem::PAL_OK; }

bool MyEvent::Wait(uint32_t milliseconds) {
  if (!m_event) return false;
  int32_t ticks;
  // Other waits round up, so a short one is not cut to none: with a 10 ms tick, 15 ms would give
  // 24 / 10 = 2 ticks. The sum is made in 64 bits so that it cannot wrap.
  if (milliseconds == 0xFFFFFFFFu) ticks = HOperationSystem::PAL_WAIT_FOREVER;
  else ticks = static_cast<int32_t>((static_cast<uint64_t>(milliseconds) + HOperationSystem::PAL_TICK_MS - 1) /
                                    HOperationSystem::PAL_TICK_MS);
  return m_event->Wait(ticks) == HOperationSystem::PAL_OK;
}

bool MyEvent::Close() {
  delete m_event;
  m_event = nullptr;
  return true;
}
