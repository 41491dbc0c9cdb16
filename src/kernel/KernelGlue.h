#pragma once
// The kernel's lowest layer: a small real-time-kernel interface over the
// platform layer. Bounded message queues that any thread writes and one
// thread reads, threads, a fixed-size heap, semaphores, locks, sleeps and the
// tick count in 10-ms ticks, and the waiter the application-thread loop
// sleeps on. Results: 0 success, -1 failure; time-outs in 10-ms ticks
// (0 = do not wait, -1 = no limit).
//
// Queues copy records as bytes (records must be trivially copyable) and are
// sized as slots x sizeof(record): the application thread's queue is
// KERNEL_APP_QUEUE_SLOTS x sizeof(HMessage).
#include <atomic>
#include <cstdint>

namespace HOperationSystem {
class HLock;
class HSemaphore;
}  // namespace HOperationSystem

// Sizes used by the start-up for the application thread.
constexpr uint32_t KERNEL_APP_QUEUE_SLOTS = 32;
constexpr uint32_t KERNEL_APP_HEAP_SIZE = 0xa8000;
constexpr uint32_t KERNEL_APP_STACK_SIZE = 16u * 1024 * 1024;
// Source name under which the glue reports failed preconditions.
constexpr const char* KERNEL_GLUE_SOURCE = "Hwin32k";
constexpr int32_t KERNEL_SEND_SIZE_LINE = 185;
constexpr int32_t KERNEL_RECEIVE_SIZE_LINE = 208;

// --- message queues ---

struct KernelMsgQueue;

// A queue over a buffer the caller keeps (the queue does not own it); it has
// bufferSize / recordSize slots. nullptr for a missing buffer or a record
// size of 0.
KernelMsgQueue* KernelCreateMsgQueue(void* buffer, uint32_t bufferSize, uint32_t recordSize);
// Copies one record into the first free slot; -1 when every slot is taken
// (the record is dropped) or size is not the record size. Any thread.
int32_t KernelSendMsg(KernelMsgQueue* queue, const void* record, uint32_t size, int32_t unused = 0);
// Takes the oldest record into buffer and stores size in *length; -1 when
// nothing arrived in time (buffer unchanged).
int32_t KernelReceiveMsg(KernelMsgQueue* queue, void* buffer, uint32_t size, uint32_t* length, int32_t timeoutTicks);
// Frees the queue (not its buffer); answers 1.
int32_t KernelDeleteMsgQueue(KernelMsgQueue* queue);
// Slots of the queue, and records waiting now.
uint32_t KernelMsgQueueCapacity(const KernelMsgQueue* queue);
uint32_t KernelMsgQueueCount(KernelMsgQueue* queue);

// --- heap: a fixed arena of the requested size that never grows ---

struct KernelHeap;

KernelHeap* KernelHeapCreate(intptr_t unused1, uint32_t size, intptr_t unused2 = 0, intptr_t unused3 = 0);
// Stores the block's address in *block (nullptr on failure); -1 when the
// arena has no room left.
int32_t KernelHeapAlloc(KernelHeap* heap, void** block, uint32_t bytes, uint32_t flags = 0);
// Frees every block allocated on the heap, then the heap.
bool KernelHeapDestroy(KernelHeap* heap);

// --- threads and semaphores ---

// A thread or a semaphore.
struct KernelObject;
using KernelHandle = KernelObject*;

using KernelThreadEntry = void (*)();
using KernelThreadEntryWithArgument = void (*)(void* argument);

// A thread with the given stack size running entry(); suspended until
// KernelResumeThread when startNow is 0. stackMemory and priority are not
// used on this platform.
KernelHandle KernelCreateThread(KernelThreadEntry entry, void* stackMemory, uint32_t stackSize, int32_t priority,
                                int32_t startNow);
// Started with a Win32-style priority (2 highest, 1 above normal, 0 normal,
// -1 below normal, lower idle); entry receives the argument.
KernelHandle KernelCreateThreadWithPriority(KernelThreadEntryWithArgument entry, void* argument, uint32_t stackSize,
                                            int32_t priority);
int32_t KernelResumeThread(KernelHandle thread);
// Asks the thread to stop (entries poll KernelThreadStopRequested; its
// kernel waits and sleeps return at once), then waits a while for it to
// end, for at most waitTicks: 0 ended, -1 still running. Threads are never
// killed.
constexpr int32_t KERNEL_TERMINATE_WAIT_TICKS = 300;
int32_t KernelTerminateThread(KernelHandle thread, int32_t waitTicks = KERNEL_TERMINATE_WAIT_TICKS);
// True on a kernel thread that was asked to stop.
bool KernelThreadStopRequested();
// Waits without limit for a thread to end or to take a semaphore unit.
int32_t KernelWaitForever(KernelHandle handle);
uint32_t KernelCurrentThreadId();
void KernelSleepTicks(int32_t ticks);

// Count 1, maximum 1.
KernelHandle KernelCreateSemaphore();
int32_t KernelWaitSemaphore(KernelHandle semaphore, int32_t timeoutTicks);
// -1 when the semaphore is already at its maximum.
int32_t KernelSignalSemaphore(KernelHandle semaphore);
// Releases the handle. A thread that still runs goes on and cleans up after
// itself when it ends.
int32_t KernelCloseHandle(KernelHandle handle);
// Kernel threads whose objects still exist (diagnostics and tests).
int32_t KernelThreadCount();

// --- locks ---

// A critical section, recursive for the owning thread.
class KernelLock {
 public:
  KernelLock() = default;
  ~KernelLock() { Destroy(); }
  KernelLock(const KernelLock&) = delete;
  KernelLock& operator=(const KernelLock&) = delete;

  void Create();
  // -1 before Create.
  int32_t Lock();
  int32_t Unlock();
  void Destroy();

 private:
  HOperationSystem::HLock* m_lock = nullptr;
};

// Holds a kernel lock for a scope.
class KernelLockGuard {
 public:
  explicit KernelLockGuard(KernelLock& lock) : m_lock(lock) { m_lock.Lock(); }
  ~KernelLockGuard() { m_lock.Unlock(); }
  KernelLockGuard(const KernelLockGuard&) = delete;
  KernelLockGuard& operator=(const KernelLockGuard&) = delete;

 private:
  KernelLock& m_lock;
};

// --- the loop's waiter ---

struct LoopWaiter {
  std::atomic<int32_t> waiting{0};
  HOperationSystem::HSemaphore* semaphore = nullptr;

  static LoopWaiter* Create();
  static void Destroy(LoopWaiter* waiter);
  // Waits at most the given milliseconds (without limit for 0 or less) for a
  // Wake; true when woken. Returns at once without a semaphore.
  static bool Wait(LoopWaiter* waiter, int32_t milliseconds);
  // Wakes a Wait in progress; a wake while nobody waits is not remembered.
  // Any thread.
  static void Wake(LoopWaiter* waiter);
};

// The application loop's own waiter, which input sources on other threads
// wake. The loop makes it when it starts and frees it at its end; a wake
// uses it only under a lock that the end takes before freeing it, so a wake
// from another thread never meets a freed waiter.
void KernelStartLoopWaiter();
void KernelEndLoopWaiter();
// Any thread; nothing happens without a loop.
void KernelWakeLoop();
// The loop's thread: sleeps at most the given milliseconds or until a wake.
void KernelWaitLoop(int32_t milliseconds);

// --- the tick count ---

// 10-ms ticks counted by the display timer.
uint32_t GetTickCount10ms();
void KernelTickIncrement();
// The display timer's call-back, run by the tick thread every 10 ms: counts
// the tick, then runs the display's own work when it installed some.
void DisplayTimerCallback();
using DisplayTimerHook = void (*)();
DisplayTimerHook SetDisplayTimerHook(DisplayTimerHook hook);
// Runs DisplayTimerCallback on the platform layer's 10-ms timer; 0 or -1.
int32_t KernelStartDisplayTimer();
void KernelStopDisplayTimer();
