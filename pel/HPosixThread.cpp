/*
 * Runs a task's body on a pthread that first waits at a gate until it is resumed or asked to stop.
 * The thread core is shared by the task object and the thread itself, so it outlives whichever
 * goes first. Gate, name, exit code and end mark change under the wait-domain lock, while a
 * separate lock makes sure the thread is joined or detached once. Stopping is a request: the body
 * has to notice it and return.
 */
#include "pel/HPosixThread.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstring>

#include "pal/HAssert.h"
#include "pal/HTask.h"

namespace HOperationSystem {

namespace {

// Sanitizer builds and deep library calls need room; smaller requests are
// raised to this.
constexpr size_t kMinStack = 256 * 1024;

// Rounds up to whole pages. With pages of 4096 bytes a request of 300000 becomes 74 pages, or
// 303104 bytes.
size_t StackBytes(uint32_t requested) {
  size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  size_t n = requested < kMinStack ? kMinStack : requested;
  return (n + page - 1) / page * page;
}

}  // namespace

// The first bytes of name that the host keeps, with their end.
static void KeepThreadName(char (&kept)[kThreadNameBytes + 1], const char* name) {
  // A null name counts as empty. At most kThreadNameBytes are copied, so at least one zero byte
  // always remains as the end.
  const size_t n = name ? strnlen(name, kThreadNameBytes) : 0;
  if (n) std::memcpy(kept, name, n);
  std::memset(kept + n, 0, sizeof kept - n);
}

void NamePosixThread(pthread_t thread, const char* name) {
  char kept[kThreadNameBytes + 1];
  KeepThreadName(kept, name);
  if (kept[0]) pthread_setname_np(thread, kept);
}

bool IsPriorityCode(int32_t code) { return code >= PAL_PRIORITY_HIGHEST && code <= PAL_PRIORITY_IDLE; }

// A lower nice value means more processor time. Codes without a case of their own, the normal one
// among them, get 0.
int32_t NiceForPriority(int32_t code) {
  switch (code) {
    case PAL_PRIORITY_HIGHEST: return -10;
    case PAL_PRIORITY_ABOVE_NORMAL: return -5;
    case PAL_PRIORITY_BELOW_NORMAL: return 5;
    case PAL_PRIORITY_IDLE: return 19;
    default: return 0;
  }
}

// --- HPosixThreadCore ---

std::shared_ptr<HPosixThreadCore> HPosixThreadCore::Create(Body body, uint32_t stackSize) {
  std::shared_ptr<HPosixThreadCore> core(new HPosixThreadCore(std::move(body)));
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // A size of 0 leaves the host's default stack in place.
  if (stackSize > 0) pthread_attr_setstacksize(&attr, StackBytes(stackSize));
  // pthread_create passes on a plain pointer, so the thread's share of the core travels in a heap
  // object. Main frees it; if no thread was started, it is freed below.
  auto* arg = new std::shared_ptr<HPosixThreadCore>(core);
  if (pthread_create(&core->m_thread, &attr, &HPosixThreadCore::Main, arg) == 0) {
    core->m_created = true;
  } else {
    delete arg;
  }
  pthread_attr_destroy(&attr);
  return core;
}

HPosixThreadCore::~HPosixThreadCore() {
  // The last reference may go on the thread itself; an unreclaimed thread is
  // detached so that the host frees it.
  if (m_created && !m_reclaimed) pthread_detach(m_thread);
}

void* HPosixThreadCore::Main(void* arg) {
  std::shared_ptr<HPosixThreadCore> self = std::move(*static_cast<std::shared_ptr<HPosixThreadCore>*>(arg));
  delete static_cast<std::shared_ptr<HPosixThreadCore>*>(arg);
  // The stop record lies inside the core. That is why self is held until Main returns and the
  // pointer is taken back before then.
  SetCurrentThreadStop(&self->m_stop);
  self->m_tid.store(static_cast<uint32_t>(gettid()), std::memory_order_release);

  bool run;
  {
    pthread_mutex_t* m = WaitDomainMutex();
    pthread_mutex_lock(m);
    self->m_stop.cond = CurrentThreadCond();
    // The loop is needed because a condition wait can return without cause. A stop request also
    // opens the gate, so a thread that was never resumed can still be ended.
    while (!self->m_released && !self->m_stop.requested.load(std::memory_order_acquire))
      pthread_cond_wait(self->m_stop.cond, m);
    // A stop that came before the start skips the body, and the exit code stays -1.
    run = !self->m_stop.requested.load(std::memory_order_acquire);
    if (run) NamePosixThread(pthread_self(), self->m_name);
    pthread_mutex_unlock(m);
  }
  // SetPriority can only store its code while the thread id is unknown; a code chosen before the
  // start takes effect here.
  self->ApplyPriority();
  int32_t code = -1;
  if (run) code = self->m_body();
  HTask* orphan;
  {
    HWaitDomainLock lock;
    self->m_exitCode = code;
    self->m_stop.cond = nullptr;
    // The end is marked and the orphan read in one locked step. DeleteOnEnd therefore either
    // registers its task in time to be deleted here or sees the end and returns false, leaving the
    // task with its caller.
    self->m_end.MarkEndedLocked();
    orphan = self->m_deleteOnEnd;
  }
  delete orphan;  // its implementation detaches this thread
  SetCurrentThreadStop(nullptr);
  return nullptr;
}

// The count starts at 1, so one Suspend before the start means that two Resume calls are needed to
// open the gate.
int32_t HPosixThreadCore::Suspend() {
  HWaitDomainLock lock;
  if (m_released) return PAL_FAILED;  // a running thread cannot be held here
  ++m_suspendCount;
  return PAL_OK;
}

int32_t HPosixThreadCore::Resume() {
  HWaitDomainLock lock;
  // Once the count is 0, further calls change nothing and still return PAL_OK.
  if (m_suspendCount > 0 && --m_suspendCount == 0) {
    m_released = true;
    // The condition is null while the thread has not yet reached its gate; it will then find
    // m_released set and not wait.
    if (m_stop.cond) pthread_cond_broadcast(m_stop.cond);
  }
  return PAL_OK;
}

void HPosixThreadCore::RequestStop() { RequestThreadStop(m_stop); }

int32_t HPosixThreadCore::WaitEnd(int32_t ticks, bool interruptible) {
  HPosixWaitable* end = &m_end;
  return WaitForPosixObjects(&end, 1, false, ticks, nullptr, interruptible);
}

bool HPosixThreadCore::IsCurrentThread() const { return m_created && pthread_equal(m_thread, pthread_self()); }

int32_t HPosixThreadCore::Join(int32_t ticks) {
  if (!m_created) return PAL_FAILED;
  if (IsCurrentThread()) return PAL_FAILED;
  // pthread_join has no time limit, so the limit is applied to the end mark first. The join that
  // follows only has to outlast the last steps of Main.
  int32_t r = WaitEnd(ticks, false);
  if (r != PAL_OK) return r;
  std::lock_guard<std::mutex> guard(m_joinLock);
  // Joining a pthread twice is undefined. Under m_joinLock the first caller reclaims the thread,
  // and later ones find it done.
  if (!m_reclaimed) {
    pthread_join(m_thread, nullptr);
    m_reclaimed = true;
  }
  return PAL_OK;
}

void HPosixThreadCore::Detach() {
  std::lock_guard<std::mutex> guard(m_joinLock);
  if (m_created && !m_reclaimed) {
    pthread_detach(m_thread);
    m_reclaimed = true;
  }
}

void HPosixThreadCore::SetPriority(int32_t code) {
  m_priority.store(code, std::memory_order_relaxed);
  ApplyPriority();
}

void HPosixThreadCore::ApplyPriority() {
  uint32_t tid = m_tid.load(std::memory_order_acquire);
  if (tid == 0) return;  // applied when the thread starts
  // Raising a priority needs a privilege the program usually lacks; the code
  // is kept either way.
  setpriority(PRIO_PROCESS, static_cast<id_t>(tid), NiceForPriority(m_priority.load(std::memory_order_relaxed)));
}

bool HPosixThreadCore::DeleteOnEnd(HTask* task) {
  HWaitDomainLock lock;
  if (m_end.IsSignalledLocked()) return false;
  m_deleteOnEnd = task;
  return true;
}

void HPosixThreadCore::SetName(const char* name, bool replace) {
  HWaitDomainLock lock;
  // Without replace a name is set only if there is none yet.
  if (!name || (m_name[0] && !replace)) return;
  KeepThreadName(m_name, name);
  // Past its gate and not yet ended (its end is marked under this lock), the
  // thread is still there to be named.
  if (m_released && m_created && !m_end.IsSignalledLocked()) NamePosixThread(m_thread, m_name);
}

int32_t HPosixThreadCore::ExitCode() {
  HWaitDomainLock lock;
  return m_exitCode;
}

// --- HPosixTask ---

HPosixTask::HPosixTask(HTask* task, uint32_t stackSize) : m_task(task) {
  // The body holds a bare pointer to the task, so the task must live until Run has returned.
  m_core = HPosixThreadCore::Create([task]() { return task->Run(); }, stackSize);
  HASSERT_TEXT(m_core->IsValid(), "NULL != m_hThread");
}

HPosixTask::~HPosixTask() {
  if (!m_core->IsValid()) return;
  m_core->RequestStop();
  if (m_core->IsCurrentThread()) {
    // A task deleting itself: its thread ends when Run returns.
    m_core->Detach();
    // The core is not lost with this object: Main still holds its own reference.
    return;
  }
  // The first join is limited only so that a slow task gets reported; the second has no limit.
  if (m_core->Join(PAL_TERMINATE_WAIT_TICKS) != PAL_OK) {
    HAssertFailed("task ended when asked to stop", __FILE__, __LINE__);
    m_core->Join(PAL_WAIT_FOREVER);
  }
}

bool HPosixTask::Valid() { return HASSERT_TEXT(m_core->IsValid(), "NULL != m_hThread"); }

int32_t HPosixTask::Suspend() { return Valid() ? m_core->Suspend() : PAL_FAILED; }

int32_t HPosixTask::Resume() { return Valid() ? m_core->Resume() : PAL_FAILED; }

int32_t HPosixTask::Terminate(int32_t waitTicks) {
  if (!Valid()) return PAL_FAILED;
  // The flag is set before the task's own hook runs, so code woken by the hook already sees the
  // request. When the wait runs out, PAL_FAILED is returned and the thread goes on.
  m_core->RequestStop();
  m_task->OnStopRequested();
  return m_core->Join(waitTicks) == PAL_OK ? PAL_OK : PAL_FAILED;
}

int32_t HPosixTask::GetPriority() { return m_core->GetPriority(); }

int32_t HPosixTask::SetPriority(int32_t priority) {
  if (!HASSERT_TEXT(IsPriorityCode(priority), "false")) priority = PAL_PRIORITY_BELOW_NORMAL;
  if (!Valid()) return PAL_FAILED;
  m_core->SetPriority(priority);
  return PAL_OK;
}

bool HPosixTask::IsFinished() { return m_core->IsValid() && m_core->IsEnded(); }

// Unlike Join, this wait is interruptible and does not reclaim the thread.
int32_t HPosixTask::Wait(int32_t ticks) { return Valid() ? m_core->WaitEnd(ticks, true) : PAL_FAILED; }

int32_t HPosixTask::Sleep(int32_t ticks) { return SleepPosixTicks(ticks); }

bool HPosixTask::IsStopRequested() { return m_core->IsStopRequested(); }

HWaitable* HPosixTask::GetWaitable() { return m_core->IsValid() ? &m_core->End() : nullptr; }

uint32_t HPosixTask::GetThreadId() { return m_core->ThreadId(); }

bool HPosixTask::DeleteWhenEnded(HTask* task) { return m_core->IsValid() && m_core->DeleteOnEnd(task); }

void HPosixTask::SetName(const char* name, bool replace) {
  if (m_core->IsValid()) m_core->SetName(name, replace);
}

}  // namespace HOperationSystem
