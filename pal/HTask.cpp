#include "pal/HTask.h"

#include "pal/HAssert.h"
#include "pal/HPALFactory.h"

namespace HOperationSystem {

#define TASK_IMP_OR(failure)                                      \
  if (!HASSERT_TEXT(m_pTaskBase != nullptr, "NULL != m_pTaskBase")) \
  return failure

HTask::HTask(uint32_t stackSize) {
  m_pTaskBase = GetPALFactory().CreateTask(this, stackSize);
  HASSERT_TEXT(m_pTaskBase != nullptr, "NULL != m_pTaskBase");
}

HTask::~HTask() { delete m_pTaskBase; }

int32_t HTask::Suspend() {
  TASK_IMP_OR(PAL_FAILED);
  return m_pTaskBase->Suspend();
}

int32_t HTask::Resume() {
  TASK_IMP_OR(PAL_FAILED);
  return m_pTaskBase->Resume();
}

int32_t HTask::Terminate(int32_t waitTicks) {
  TASK_IMP_OR(PAL_FAILED);
  return m_pTaskBase->Terminate(waitTicks);
}

int32_t HTask::GetPriority() {
  TASK_IMP_OR(PAL_FAILED);
  return m_pTaskBase->GetPriority();
}

int32_t HTask::SetPriority(int32_t priority) {
  TASK_IMP_OR(PAL_FAILED);
  return m_pTaskBase->SetPriority(priority);
}

bool HTask::IsFinished() {
  TASK_IMP_OR(false);
  return m_pTaskBase->IsFinished();
}

int32_t HTask::Wait(int32_t ticks) {
  TASK_IMP_OR(PAL_FAILED);
  return m_pTaskBase->Wait(ticks);
}

int32_t HTask::Sleep(int32_t ticks) {
  TASK_IMP_OR(PAL_FAILED);
  return m_pTaskBase->Sleep(ticks);
}

bool HTask::IsStopRequested() {
  TASK_IMP_OR(false);
  return m_pTaskBase->IsStopRequested();
}

HWaitable* HTask::GetWaitable() {
  TASK_IMP_OR(nullptr);
  return m_pTaskBase->GetWaitable();
}

bool HTask::DeleteWhenEnded() {
  TASK_IMP_OR(false);
  return m_pTaskBase->DeleteWhenEnded(this);
}

uint32_t HTask::GetThreadId() {
  TASK_IMP_OR(0);
  return m_pTaskBase->GetThreadId();
}

}  // namespace HOperationSystem
