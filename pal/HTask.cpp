/*
 * Ties a task object to the thread implementation that the installed factory makes for it, and
 * derives a readable thread name from the task's class. The constructor hands over the object
 * itself, Resume supplies the default name before the thread is let run, and the remaining calls
 * are guarded forwards. The implementation is owned here and deleted by the base destructor, when
 * the subclass part is already gone.
 */
#include "pal/HTask.h"

#include <cxxabi.h>

#include <cstdlib>
#include <cstring>
#include <typeinfo>

#include "pal/HAssert.h"
#include "pal/HPALFactory.h"

namespace HOperationSystem {

#define TASK_IMP_OR(failure)                                      \
  if (!HASSERT_TEXT(m_pTaskBase != nullptr, "NULL != m_pTaskBase")) \
  return failure

HTask::HTask(uint32_t stackSize) {
  // The subclass is not constructed yet at this point, so the implementation may keep this pointer
  // but must not call Run through it until Resume.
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
  // typeid gives the subclass only once construction is over, so the name is made here and not in
  // the constructor. Passing false keeps a name that SetName gave earlier.
  m_pTaskBase->SetName(ThreadNameOfType(typeid(*this).name()).c_str(), false);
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
  // False also covers a missing implementation, so it does not prove that a thread is still
  // running.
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
  // After true the thread may delete this object at any moment, even before the caller sees the
  // answer, so the caller must not touch the task again.
  return m_pTaskBase->DeleteWhenEnded(this);
}

uint32_t HTask::GetThreadId() {
  TASK_IMP_OR(0);
  return m_pTaskBase->GetThreadId();
}

void HTask::SetName(const char* name) {
  // The empty argument makes the macro expand to a plain return, as a void method needs.
  TASK_IMP_OR();
  m_pTaskBase->SetName(name, true);
}

std::string ThreadNameOfType(const char* mangled) {
  int status = 0;
  char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  // A name that cannot be demangled is used as it came. The demangler allocates its result with
  // malloc, hence the free, which accepts null.
  std::string full = status == 0 && plain ? plain : mangled;
  std::free(plain);
  // Template arguments go first, since a :: inside them would mislead the search for the class's
  // own scope.
  full = full.substr(0, full.find('<'));
  // The scopes that say nothing about the thread.
  for (const char* scope : {"(anonymous namespace)::", "HOperationSystem::"})
    for (size_t at; (at = full.find(scope)) != std::string::npos;) full.erase(at, std::strlen(scope));
  // A nested class (Sender::Worker) keeps its own name whole and as much of
  // its outer class as fits in front of it.
  const size_t split = full.rfind("::");
  if (split == std::string::npos) return full.substr(0, kThreadNameBytes);
  std::string inner = full.substr(split + 2);
  std::string outer = full.substr(0, split);
  // Only the innermost enclosing scope is kept: A::B::Worker gives B as the outer name.
  outer = outer.substr(outer.rfind("::") == std::string::npos ? 0 : outer.rfind("::") + 2);
  // A dot and at least one outer character must fit, so an inner name of 14 or more bytes stands
  // alone, cut to 15.
  if (inner.size() + 2 > kThreadNameBytes) return inner.substr(0, kThreadNameBytes);
  // For Connection::Worker, 15 - 6 - 1 leaves 8 bytes for the outer name, giving Connecti.Worker.
  return outer.substr(0, kThreadNameBytes - inner.size() - 1) + "." + inner;
}

}  // namespace HOperationSystem
