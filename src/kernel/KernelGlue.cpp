#include "src/kernel/KernelGlue.h"

#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "pal/HAssert.h"
#include "pal/HEvent.h"
#include "pal/HLock.h"
#include "pal/HPALFactory.h"
#include "pal/HSemaphore.h"
#include "pal/HTask.h"

using namespace HOperationSystem;

// ---------------------------------------------------------------------------
// Message queues

struct KernelMsgQueue {
  HLock lock;
  HEvent ready{false, false};  // set while records wait
  uint8_t* buffer = nullptr;
  uint32_t recordSize = 0;
  uint32_t capacity = 0;
  // Slots of the waiting records, oldest first (a ring of capacity entries),
  // and which slots they occupy. Both are sized once, at creation.
  std::vector<uint32_t> waiting;
  std::vector<uint8_t> taken;
  uint32_t head = 0;
  uint32_t count = 0;
};

KernelMsgQueue* KernelCreateMsgQueue(void* buffer, uint32_t bufferSize, uint32_t recordSize) {
  if (!buffer || recordSize == 0) return nullptr;
  auto* q = new (std::nothrow) KernelMsgQueue;
  if (!q) return nullptr;
  q->buffer = static_cast<uint8_t*>(buffer);
  q->recordSize = recordSize;
  q->capacity = bufferSize / recordSize;
  q->waiting.assign(q->capacity, 0);
  q->taken.assign(q->capacity, 0);
  return q;
}

int32_t KernelSendMsg(KernelMsgQueue* queue, const void* record, uint32_t size, int32_t) {
  if (!queue || !record) return -1;
  if (size != queue->recordSize) {
    HAssertFailed("size == record size", KERNEL_GLUE_SOURCE, KERNEL_SEND_SIZE_LINE);
    return -1;
  }
  int32_t result = -1;
  queue->lock.Lock();
  if (queue->count < queue->capacity) {
    uint32_t slot = 0;
    while (queue->taken[slot]) ++slot;
    std::memcpy(queue->buffer + static_cast<size_t>(slot) * queue->recordSize, record, size);
    queue->taken[slot] = 1;
    queue->waiting[(queue->head + queue->count) % queue->capacity] = slot;
    ++queue->count;
    queue->ready.Set();
    result = 0;
  }
  queue->lock.Unlock();
  return result;
}

int32_t KernelReceiveMsg(KernelMsgQueue* queue, void* buffer, uint32_t size, uint32_t* length, int32_t timeoutTicks) {
  if (!queue || !buffer) return -1;
  if (size != queue->recordSize) {
    HAssertFailed("size == record size", KERNEL_GLUE_SOURCE, KERNEL_RECEIVE_SIZE_LINE);
    return -1;
  }
  if (queue->ready.Wait(timeoutTicks) != PAL_OK) return -1;
  queue->lock.Lock();
  if (queue->count == 0) {  // another reader was faster
    queue->lock.Unlock();
    return -1;
  }
  uint32_t slot = queue->waiting[queue->head];
  std::memcpy(buffer, queue->buffer + static_cast<size_t>(slot) * queue->recordSize, size);
  queue->taken[slot] = 0;
  queue->head = (queue->head + 1) % queue->capacity;
  --queue->count;
  if (queue->count == 0) queue->ready.Reset();
  queue->lock.Unlock();
  if (length) *length = size;
  return 0;
}

int32_t KernelDeleteMsgQueue(KernelMsgQueue* queue) {
  delete queue;
  return 1;
}

uint32_t KernelMsgQueueCapacity(const KernelMsgQueue* queue) { return queue ? queue->capacity : 0; }

uint32_t KernelMsgQueueCount(KernelMsgQueue* queue) {
  if (!queue) return 0;
  queue->lock.Lock();
  uint32_t n = queue->count;
  queue->lock.Unlock();
  return n;
}

// ---------------------------------------------------------------------------
// Heap

struct KernelHeap {
  uint8_t* arena = nullptr;
  uint32_t size = 0;
  uint32_t used = 0;
};

namespace {

constexpr uint32_t kHeapAlignment = 16;

// Blocks handed out, with the heap each came from.
struct HeapBlock {
  KernelHeap* heap;
  void* block;
};
std::mutex g_heapLock;
std::vector<HeapBlock> g_heapBlocks;

}  // namespace

KernelHeap* KernelHeapCreate(intptr_t, uint32_t size, intptr_t, intptr_t) {
  auto* heap = new (std::nothrow) KernelHeap;
  if (!heap) return nullptr;
  heap->arena = new (std::nothrow) uint8_t[size > 0 ? size : 1];
  if (!heap->arena) {
    delete heap;
    return nullptr;
  }
  heap->size = size;
  return heap;
}

int32_t KernelHeapAlloc(KernelHeap* heap, void** block, uint32_t bytes, uint32_t) {
  if (block) *block = nullptr;
  if (!heap || !block) return -1;
  std::lock_guard<std::mutex> guard(g_heapLock);
  uint64_t start = (static_cast<uint64_t>(heap->used) + kHeapAlignment - 1) / kHeapAlignment * kHeapAlignment;
  uint64_t end = start + (bytes > 0 ? bytes : 1);
  if (end > heap->size) return -1;
  heap->used = static_cast<uint32_t>(end);
  *block = heap->arena + start;
  g_heapBlocks.push_back(HeapBlock{heap, *block});
  return 0;
}

bool KernelHeapDestroy(KernelHeap* heap) {
  if (!heap) return false;
  {
    std::lock_guard<std::mutex> guard(g_heapLock);
    std::erase_if(g_heapBlocks, [heap](const HeapBlock& b) { return b.heap == heap; });
  }
  delete[] heap->arena;
  delete heap;
  return true;
}

// ---------------------------------------------------------------------------
// Threads and semaphores

struct KernelObject {
  virtual ~KernelObject() = default;
  virtual HWaitable* Waitable() = 0;
  // Releases the handle's hold on the object.
  virtual void Close() { delete this; }
};

namespace {

std::atomic<int32_t> g_threadCount{0};

class KernelThread final : public KernelObject, public HTask {
 public:
  KernelThread(KernelThreadEntry plain, KernelThreadEntryWithArgument entry, void* argument, uint32_t stackSize)
      : HTask(stackSize), m_plain(plain), m_entry(entry), m_argument(argument) {
    g_threadCount.fetch_add(1);
  }
  ~KernelThread() override {
    // The thread must be gone before the entry's data is.
    if (!IsFinished()) Terminate(PAL_WAIT_FOREVER);
    g_threadCount.fetch_sub(1);
  }

  int32_t Run() override {
    if (m_plain)
      m_plain();
    else
      m_entry(m_argument);
    return 0;
  }

  HWaitable* Waitable() override { return GetWaitable(); }

  // A thread that was let run goes on without its handle and is freed when
  // it ends; one that never ran is released now.
  void Close() override {
    bool resumed;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      resumed = m_resumed;
    }
    if (!resumed || !DeleteWhenEnded()) delete this;
  }

  int32_t Start() {
    {
      std::lock_guard<std::mutex> guard(m_lock);
      m_resumed = true;
    }
    return Resume();
  }

 private:
  KernelThreadEntry m_plain;
  KernelThreadEntryWithArgument m_entry;
  void* m_argument;
  std::mutex m_lock;
  bool m_resumed = false;
};

class KernelSemaphore final : public KernelObject {
 public:
  HSemaphore semaphore{1, 1};
  HWaitable* Waitable() override { return semaphore.GetWaitable(); }
};

int32_t PriorityCodeFor(int32_t win32Priority) {
  if (win32Priority >= 2) return PAL_PRIORITY_HIGHEST;
  if (win32Priority == 1) return PAL_PRIORITY_ABOVE_NORMAL;
  if (win32Priority == 0) return PAL_PRIORITY_NORMAL;
  if (win32Priority == -1) return PAL_PRIORITY_BELOW_NORMAL;
  return PAL_PRIORITY_IDLE;
}

KernelThread* AsThread(KernelHandle handle) { return dynamic_cast<KernelThread*>(handle); }
KernelSemaphore* AsSemaphore(KernelHandle handle) { return dynamic_cast<KernelSemaphore*>(handle); }

}  // namespace

KernelHandle KernelCreateThread(KernelThreadEntry entry, void*, uint32_t stackSize, int32_t, int32_t startNow) {
  if (!entry) return nullptr;
  auto* thread = new (std::nothrow) KernelThread(entry, nullptr, nullptr, stackSize);
  if (!thread) return nullptr;
  if (!thread->GetWaitable()) {  // the host refused the thread
    delete thread;
    return nullptr;
  }
  if (startNow) thread->Start();
  return thread;
}

KernelHandle KernelCreateThreadWithPriority(KernelThreadEntryWithArgument entry, void* argument, uint32_t stackSize,
                                            int32_t priority) {
  if (!entry) return nullptr;
  auto* thread = new (std::nothrow) KernelThread(nullptr, entry, argument, stackSize);
  if (!thread) return nullptr;
  if (!thread->GetWaitable()) {
    delete thread;
    return nullptr;
  }
  thread->SetPriority(PriorityCodeFor(priority));
  thread->Start();
  return thread;
}

int32_t KernelResumeThread(KernelHandle handle) {
  KernelThread* thread = AsThread(handle);
  if (!thread) return -1;
  return thread->Start() == PAL_OK ? 0 : -1;
}

int32_t KernelTerminateThread(KernelHandle handle, int32_t waitTicks) {
  KernelThread* thread = AsThread(handle);
  if (!thread) return -1;
  return thread->Terminate(waitTicks) == PAL_OK ? 0 : -1;
}

bool KernelThreadStopRequested() { return CurrentThreadStopRequested(); }

int32_t KernelWaitForever(KernelHandle handle) {
  if (!handle) return -1;
  HWaitable* w = handle->Waitable();
  if (!w) return -1;
  return WaitForObjects(&w, 1, false, PAL_WAIT_FOREVER) == PAL_OK ? 0 : -1;
}

uint32_t KernelCurrentThreadId() { return CurrentThreadId(); }

void KernelSleepTicks(int32_t ticks) { SleepTicks(ticks); }

KernelHandle KernelCreateSemaphore() {
  auto* s = new (std::nothrow) KernelSemaphore;
  if (s && !s->Waitable()) {
    delete s;
    return nullptr;
  }
  return s;
}

int32_t KernelWaitSemaphore(KernelHandle handle, int32_t timeoutTicks) {
  KernelSemaphore* s = AsSemaphore(handle);
  if (!s) return -1;
  return s->semaphore.Wait(timeoutTicks) == PAL_OK ? 0 : -1;
}

int32_t KernelSignalSemaphore(KernelHandle handle) {
  KernelSemaphore* s = AsSemaphore(handle);
  if (!s) return -1;
  return s->semaphore.Post() == PAL_OK ? 0 : -1;
}

int32_t KernelCloseHandle(KernelHandle handle) {
  if (handle) handle->Close();
  return 0;
}

int32_t KernelThreadCount() { return g_threadCount.load(); }

// ---------------------------------------------------------------------------
// Locks

void KernelLock::Create() {
  if (!m_lock) m_lock = new (std::nothrow) HLock;
}

int32_t KernelLock::Lock() {
  if (!m_lock) return -1;
  return m_lock->Lock() == PAL_OK ? 0 : -1;
}

int32_t KernelLock::Unlock() {
  if (!m_lock) return -1;
  return m_lock->Unlock() == PAL_OK ? 0 : -1;
}

void KernelLock::Destroy() {
  delete m_lock;
  m_lock = nullptr;
}

// ---------------------------------------------------------------------------
// Loop waiter

LoopWaiter* LoopWaiter::Create() {
  auto* w = new (std::nothrow) LoopWaiter;
  if (!w) return nullptr;
  w->semaphore = new (std::nothrow) HSemaphore(0, 1);
  return w;
}

void LoopWaiter::Destroy(LoopWaiter* waiter) {
  if (!waiter) return;
  delete waiter->semaphore;
  delete waiter;
}

bool LoopWaiter::Wait(LoopWaiter* waiter, int32_t milliseconds) {
  if (!waiter || !waiter->semaphore) return false;
  waiter->waiting.exchange(1);
  // The layer waits in whole ticks; a wait is never shorter than asked.
  int32_t ticks = milliseconds <= 0 ? PAL_WAIT_FOREVER : (milliseconds + PAL_TICK_MS - 1) / PAL_TICK_MS;
  bool woken = waiter->semaphore->Wait(ticks) == PAL_OK;
  waiter->waiting.exchange(0);
  return woken;
}

void LoopWaiter::Wake(LoopWaiter* waiter) {
  if (!waiter || !waiter->semaphore) return;
  int32_t expected = 1;
  if (waiter->waiting.compare_exchange_strong(expected, 0)) waiter->semaphore->Post();
}

// ---------------------------------------------------------------------------
// Tick count

namespace {

std::atomic<uint32_t> g_tickCount{0};
std::atomic<DisplayTimerHook> g_displayHook{nullptr};

class DisplayTimerClient : public HTimerClient {
 public:
  void OnTimer() override { DisplayTimerCallback(); }
};

std::mutex g_displayTimerLock;
DisplayTimerClient g_displayClient;
HTimerBase* g_displayTimer = nullptr;

}  // namespace

uint32_t GetTickCount10ms() { return g_tickCount.load(std::memory_order_relaxed); }

void KernelTickIncrement() { g_tickCount.fetch_add(1, std::memory_order_relaxed); }

void DisplayTimerCallback() {
  KernelTickIncrement();
  if (DisplayTimerHook hook = g_displayHook.load(std::memory_order_acquire)) hook();
}

DisplayTimerHook SetDisplayTimerHook(DisplayTimerHook hook) {
  return g_displayHook.exchange(hook, std::memory_order_acq_rel);
}

int32_t KernelStartDisplayTimer() {
  std::lock_guard<std::mutex> guard(g_displayTimerLock);
  if (g_displayTimer) return 0;
  g_displayTimer = GetPALFactory().CreateTimer(&g_displayClient, PAL_TICK_MS, true);
  return g_displayTimer ? 0 : -1;
}

void KernelStopDisplayTimer() {
  std::lock_guard<std::mutex> guard(g_displayTimerLock);
  delete g_displayTimer;
  g_displayTimer = nullptr;
}

namespace {
std::atomic<LoopWaiter*> g_loopWaiter{nullptr};
std::mutex g_loopWaiterLock;
}  // namespace

void KernelStartLoopWaiter() {
  LoopWaiter* fresh = LoopWaiter::Create();
  LoopWaiter* old = nullptr;
  {
    std::lock_guard<std::mutex> g(g_loopWaiterLock);
    old = g_loopWaiter.exchange(fresh);
  }
  LoopWaiter::Destroy(old);
}

void KernelEndLoopWaiter() {
  LoopWaiter* waiter = nullptr;
  {
    std::lock_guard<std::mutex> g(g_loopWaiterLock);
    waiter = g_loopWaiter.exchange(nullptr);
  }
  LoopWaiter::Destroy(waiter);
}

void KernelWakeLoop() {
  std::lock_guard<std::mutex> g(g_loopWaiterLock);
  if (LoopWaiter* w = g_loopWaiter.load()) LoopWaiter::Wake(w);
}

void KernelWaitLoop(int32_t milliseconds) {
  if (LoopWaiter* w = g_loopWaiter.load()) LoopWaiter::Wait(w, milliseconds);
}
