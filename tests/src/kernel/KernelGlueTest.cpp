#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "pal/HAssert.h"
#include "src/kernel/HMail.h"
#include "src/kernel/KernelGlue.h"

namespace {

// Spins until the condition holds; the guard only turns a hang into a failure.
void AwaitTrue(const std::function<bool()>& condition) {
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!condition()) {
    ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "condition never held";
    std::this_thread::yield();
  }
}

HMessage Mail(int32_t id) {
  HMessage m;
  m.receiver = MAIL_PUBLISH;
  m.mailId = id;
  m.data = static_cast<intptr_t>(id) * 1000;
  return m;
}

// A queue over caller-owned storage of n HMessage slots.
struct MailQueue {
  explicit MailQueue(uint32_t slots)
      : storage(slots), queue(KernelCreateMsgQueue(storage.data(), slots * sizeof(HMessage), sizeof(HMessage))) {}
  ~MailQueue() { KernelDeleteMsgQueue(queue); }
  int32_t Send(int32_t id) {
    HMessage m = Mail(id);
    return KernelSendMsg(queue, &m, sizeof m, 0);
  }
  // The mail id received, or -1.
  int32_t Receive(int32_t ticks) {
    HMessage m;
    uint32_t length = 0;
    if (KernelReceiveMsg(queue, &m, sizeof m, &length, ticks) != 0) return -1;
    EXPECT_EQ(length, sizeof(HMessage));
    EXPECT_EQ(m.data, static_cast<intptr_t>(m.mailId) * 1000);
    return m.mailId;
  }
  std::vector<HMessage> storage;
  KernelMsgQueue* queue;
};

class QuietAsserts {
 public:
  QuietAsserts() : m_quiet(HSetAssertQuiet(true)), m_start(HAssertCount()) {}
  ~QuietAsserts() { HSetAssertQuiet(m_quiet); }
  uint64_t Count() const { return HAssertCount() - m_start; }

 private:
  bool m_quiet;
  uint64_t m_start;
};

}  // namespace

TEST(KernelQueue, ApplicationQueueHoldsThirtyTwoRecordsAndReusesFreedSlots) {
  MailQueue q(KERNEL_APP_QUEUE_SLOTS);
  ASSERT_NE(q.queue, nullptr);
  EXPECT_EQ(KernelMsgQueueCapacity(q.queue), 32u);
  for (int32_t i = 0; i < 32; ++i) ASSERT_EQ(q.Send(i), 0) << i;
  EXPECT_EQ(q.Send(32), -1);  // dropped
  EXPECT_EQ(q.Receive(0), 0);
  EXPECT_EQ(q.Send(100), 0);
  EXPECT_EQ(q.storage[0].mailId, 100);  // the freed slot took it
  for (int32_t i = 1; i < 32; ++i) EXPECT_EQ(q.Receive(0), i);
  EXPECT_EQ(q.Receive(0), 100);
  EXPECT_EQ(q.Receive(0), -1);
}

TEST(KernelQueue, RecordsLeaveInSendOrderWhenSlotsAreReusedOutOfOrder) {
  MailQueue q(4);
  for (int32_t id : {1, 2, 3, 4}) q.Send(id);  // slots 0..3
  EXPECT_EQ(q.Receive(0), 1);
  EXPECT_EQ(q.Receive(0), 2);
  q.Send(5);  // slot 0
  EXPECT_EQ(q.Receive(0), 3);
  q.Send(6);  // slot 1, the lowest free one
  q.Send(7);  // slot 2
  EXPECT_EQ(q.storage[0].mailId, 5);
  EXPECT_EQ(q.storage[1].mailId, 6);
  EXPECT_EQ(q.storage[2].mailId, 7);
  std::vector<int32_t> order;
  for (int i = 0; i < 4; ++i) order.push_back(q.Receive(0));
  EXPECT_EQ(order, (std::vector<int32_t>{4, 5, 6, 7}));
}

TEST(KernelQueue, WrongRecordSizeIsReportedAsHwin32kAndRefused) {
  MailQueue q(4);
  QuietAsserts probe;
  HMessage m = Mail(1);
  EXPECT_EQ(KernelSendMsg(q.queue, &m, 24, 0), -1);
  HAssertReport sent = HAssertLast();
  EXPECT_EQ(sent.file, "Hwin32k");
  EXPECT_EQ(sent.line, 185);

  q.Send(2);
  HMessage out = Mail(77);
  uint32_t length = 9;
  EXPECT_EQ(KernelReceiveMsg(q.queue, &out, 24, &length, 0), -1);
  HAssertReport received = HAssertLast();
  EXPECT_EQ(received.file, "Hwin32k");
  EXPECT_EQ(received.line, 208);
  EXPECT_EQ(out.mailId, 77);  // untouched
  EXPECT_EQ(length, 9u);
  EXPECT_EQ(probe.Count(), 2u);
  EXPECT_EQ(q.Receive(0), 2);  // the waiting record is still there
}

TEST(KernelQueue, ReceiveTimesOutWithoutTouchingTheBuffer) {
  MailQueue q(4);
  for (int32_t ticks : {0, 5}) {
    HMessage out = Mail(55);
    uint32_t length = 3;
    EXPECT_EQ(KernelReceiveMsg(q.queue, &out, sizeof out, &length, ticks), -1) << ticks;
    EXPECT_EQ(out.mailId, 55);
    EXPECT_EQ(length, 3u);
  }
}

TEST(KernelQueue, UnusableQueuesAreRefused) {
  HMessage m;
  EXPECT_EQ(KernelCreateMsgQueue(nullptr, 768, 24), nullptr);
  EXPECT_EQ(KernelCreateMsgQueue(&m, sizeof m, 0), nullptr);
  KernelMsgQueue* tiny = KernelCreateMsgQueue(&m, sizeof m - 1, sizeof m);
  ASSERT_NE(tiny, nullptr);
  EXPECT_EQ(KernelMsgQueueCapacity(tiny), 0u);
  EXPECT_EQ(KernelSendMsg(tiny, &m, sizeof m), -1);
  EXPECT_EQ(KernelDeleteMsgQueue(tiny), 1);
  EXPECT_EQ(KernelSendMsg(nullptr, &m, sizeof m), -1);
}

namespace {

struct ProducerArgs {
  KernelMsgQueue* queue;
  int32_t producer;
  int32_t count;
};

void Produce(void* p) {
  auto* a = static_cast<ProducerArgs*>(p);
  for (int32_t s = 0; s < a->count; ++s) {
    HMessage m;
    m.mailId = a->producer;
    m.data = s;
    while (KernelSendMsg(a->queue, &m, sizeof m, 0) != 0) KernelSleepTicks(0);  // full: try again
  }
}

}  // namespace

TEST(KernelQueue, ManySendersOneBlockingReceiver) {
  constexpr int32_t kProducers = 4, kEach = 500;
  std::vector<HMessage> storage(KERNEL_APP_QUEUE_SLOTS);
  KernelMsgQueue* q = KernelCreateMsgQueue(storage.data(), static_cast<uint32_t>(storage.size() * sizeof(HMessage)),
                                           sizeof(HMessage));
  std::vector<ProducerArgs> args;
  for (int32_t p = 0; p < kProducers; ++p) args.push_back({q, p, kEach});
  std::vector<KernelHandle> threads;
  for (auto& a : args) threads.push_back(KernelCreateThreadWithPriority(&Produce, &a, 0, 0));
  std::vector<intptr_t> next(kProducers, 0);
  for (int32_t n = 0; n < kProducers * kEach; ++n) {
    HMessage m;
    uint32_t length = 0;
    ASSERT_EQ(KernelReceiveMsg(q, &m, sizeof m, &length, -1), 0);
    ASSERT_EQ(m.data, next[static_cast<size_t>(m.mailId)]++);
  }
  for (KernelHandle t : threads) {
    EXPECT_EQ(KernelWaitForever(t), 0);
    KernelCloseHandle(t);
  }
  KernelDeleteMsgQueue(q);
}

TEST(KernelHeap, IsAFixedArenaThatNeverGrows) {
  KernelHeap* heap = KernelHeapCreate(0, 1024, 0, 0);
  ASSERT_NE(heap, nullptr);
  void* first = nullptr;
  void* refused = &first;
  void* second = nullptr;
  EXPECT_EQ(KernelHeapAlloc(heap, &first, 768, 0), 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 16, 0u);
  EXPECT_EQ(KernelHeapAlloc(heap, &refused, 300, 0), -1);
  EXPECT_EQ(refused, nullptr);
  EXPECT_EQ(KernelHeapAlloc(heap, &second, 200, 0), 0);
  EXPECT_GE(static_cast<char*>(second), static_cast<char*>(first) + 768);
  std::memset(first, 0xAB, 768);
  std::memset(second, 0xCD, 200);
  EXPECT_TRUE(KernelHeapDestroy(heap));
}

TEST(KernelHeap, HoldsTheApplicationQueueAsAtStartUp) {
  KernelHeap* heap = KernelHeapCreate(0, KERNEL_APP_HEAP_SIZE);
  void* block = nullptr;
  const auto bytes = static_cast<uint32_t>(KERNEL_APP_QUEUE_SLOTS * sizeof(HMessage));
  ASSERT_EQ(KernelHeapAlloc(heap, &block, bytes, 0), 0);
  KernelMsgQueue* q = KernelCreateMsgQueue(block, bytes, sizeof(HMessage));
  EXPECT_EQ(KernelMsgQueueCapacity(q), 32u);
  KernelDeleteMsgQueue(q);
  EXPECT_TRUE(KernelHeapDestroy(heap));
}

namespace {
std::atomic<int> g_plainRuns{0};
void PlainEntry() { ++g_plainRuns; }

struct IdProbe {
  std::atomic<uint32_t> id{0};
};
void RecordId(void* p) { static_cast<IdProbe*>(p)->id = KernelCurrentThreadId(); }

// Waits on a semaphore that is never signalled until it is asked to stop.
void BlockOnSemaphore(void* semaphore) {
  while (!KernelThreadStopRequested()) KernelWaitSemaphore(static_cast<KernelHandle>(semaphore), -1);
}
void PollAndSleep(void*) {
  while (!KernelThreadStopRequested()) KernelSleepTicks(1);
}
void WaitForRelease(void* semaphore) { KernelWaitSemaphore(static_cast<KernelHandle>(semaphore), -1); }
}  // namespace

TEST(KernelThread, StartsNowOrWhenResumed) {
  int before = g_plainRuns;
  KernelHandle now = KernelCreateThread(&PlainEntry, nullptr, 64 * 1024, 0, 1);
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(KernelWaitForever(now), 0);
  EXPECT_EQ(g_plainRuns, before + 1);
  EXPECT_EQ(KernelCloseHandle(now), 0);

  KernelHandle later = KernelCreateThread(&PlainEntry, nullptr, 0, 0, 0);
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(g_plainRuns, before + 1);
  EXPECT_EQ(KernelResumeThread(later), 0);
  EXPECT_EQ(KernelWaitForever(later), 0);
  EXPECT_EQ(g_plainRuns, before + 2);
  KernelCloseHandle(later);

  KernelHandle never = KernelCreateThread(&PlainEntry, nullptr, 0, 0, 0);
  KernelCloseHandle(never);  // released without running
  EXPECT_EQ(g_plainRuns, before + 2);
}

TEST(KernelThread, EntryGetsItsArgumentAndItsOwnThreadId) {
  IdProbe probe;
  KernelHandle t = KernelCreateThreadWithPriority(&RecordId, &probe, 0, -1);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(KernelWaitForever(t), 0);
  EXPECT_NE(probe.id.load(), 0u);
  EXPECT_NE(probe.id.load(), KernelCurrentThreadId());
  KernelCloseHandle(t);
}

TEST(KernelThread, TerminateAsksWakesAndJoins) {
  KernelHandle semaphore = KernelCreateSemaphore();
  KernelWaitSemaphore(semaphore, 0);  // taken: the thread will block
  using Entry = void (*)(void*);
  const Entry entries[] = {&BlockOnSemaphore, &PollAndSleep};
  for (Entry entry : entries) {
    KernelHandle t = KernelCreateThreadWithPriority(entry, semaphore, 0, 0);
    EXPECT_EQ(KernelTerminateThread(t), 0);
    EXPECT_EQ(KernelWaitForever(t), 0);
    KernelCloseHandle(t);
  }
  KernelCloseHandle(semaphore);
}

TEST(KernelThread, ClosingTheHandleOfARunningThreadLetsItFinishAndCleanUp) {
  int32_t threads = KernelThreadCount();
  KernelHandle release = KernelCreateSemaphore();
  KernelWaitSemaphore(release, 0);
  KernelHandle t = KernelCreateThreadWithPriority(&WaitForRelease, release, 0, 0);
  EXPECT_EQ(KernelThreadCount(), threads + 1);
  EXPECT_EQ(KernelCloseHandle(t), 0);
  KernelSignalSemaphore(release);
  AwaitTrue([&] { return KernelThreadCount() == threads; });
  KernelCloseHandle(release);
}

TEST(KernelSemaphore, StartsAvailableWithMaximumOne) {
  KernelHandle s = KernelCreateSemaphore();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(KernelWaitSemaphore(s, 0), 0);
  EXPECT_EQ(KernelWaitSemaphore(s, 0), -1);
  EXPECT_EQ(KernelWaitSemaphore(s, 3), -1);
  EXPECT_EQ(KernelSignalSemaphore(s), 0);
  EXPECT_EQ(KernelSignalSemaphore(s), -1);  // already at its maximum
  EXPECT_EQ(KernelWaitForever(s), 0);       // takes the unit
  EXPECT_EQ(KernelWaitSemaphore(s, 0), -1);
  EXPECT_EQ(KernelCloseHandle(s), 0);
  EXPECT_EQ(KernelWaitSemaphore(nullptr, 0), -1);
  EXPECT_EQ(KernelSignalSemaphore(nullptr), -1);
}

namespace {
struct LockedCounter {
  KernelLock lock;
  int64_t value = 0;  // plain: only the lock protects it
};
void CountUnderLock(void* p) {
  auto* c = static_cast<LockedCounter*>(p);
  for (int i = 0; i < 5000; ++i) {
    c->lock.Lock();
    c->lock.Lock();
    ++c->value;
    c->lock.Unlock();
    c->lock.Unlock();
  }
}
}  // namespace

TEST(KernelLockTest, IsRecursiveAndExcludes) {
  LockedCounter c;
  EXPECT_EQ(c.lock.Lock(), -1);  // not created yet
  c.lock.Create();
  std::vector<KernelHandle> threads;
  for (int i = 0; i < 4; ++i) threads.push_back(KernelCreateThreadWithPriority(&CountUnderLock, &c, 0, 0));
  for (KernelHandle t : threads) {
    KernelWaitForever(t);
    KernelCloseHandle(t);
  }
  EXPECT_EQ(c.value, 20000);
  c.lock.Destroy();
  EXPECT_EQ(c.lock.Unlock(), -1);
}

namespace {
struct WaiterProbe {
  LoopWaiter* waiter;
  std::atomic<int> woken{-1};
};
void WaitWithoutLimit(void* p) {
  auto* w = static_cast<WaiterProbe*>(p);
  w->woken = LoopWaiter::Wait(w->waiter, 0) ? 1 : 0;
}
}  // namespace

TEST(LoopWaiterTest, WakeWithoutWaiterIsNotRemembered) {
  LoopWaiter* w = LoopWaiter::Create();
  LoopWaiter::Wake(w);
  EXPECT_FALSE(LoopWaiter::Wait(w, 20));  // waited the full time
  EXPECT_EQ(w->waiting.load(), 0);
  LoopWaiter::Destroy(w);
}

TEST(LoopWaiterTest, WakeReleasesAWaitInProgressOnce) {
  LoopWaiter* w = LoopWaiter::Create();
  WaiterProbe probe{w};
  KernelHandle t = KernelCreateThreadWithPriority(&WaitWithoutLimit, &probe, 0, 0);
  AwaitTrue([&] { return w->waiting.load() == 1; });
  LoopWaiter::Wake(w);
  EXPECT_EQ(w->waiting.load(), 0);
  LoopWaiter::Wake(w);  // nobody waits any more
  EXPECT_EQ(KernelWaitForever(t), 0);
  KernelCloseHandle(t);
  EXPECT_EQ(probe.woken, 1);
  EXPECT_FALSE(LoopWaiter::Wait(w, 10));
  LoopWaiter::Destroy(w);
  EXPECT_FALSE(LoopWaiter::Wait(nullptr, 10));
}

namespace {
std::atomic<int> g_hookRuns{0};
void CountHook() { ++g_hookRuns; }
}  // namespace

TEST(KernelTicks, DisplayTimerCountsTicksAndRunsTheDisplayHook) {
  uint32_t before = GetTickCount10ms();
  DisplayTimerHook previous = SetDisplayTimerHook(&CountHook);
  DisplayTimerCallback();
  EXPECT_EQ(GetTickCount10ms(), before + 1);
  EXPECT_EQ(g_hookRuns, 1);
  SetDisplayTimerHook(previous);

  ASSERT_EQ(KernelStartDisplayTimer(), 0);
  EXPECT_EQ(KernelStartDisplayTimer(), 0);  // one timer only
  uint32_t start = GetTickCount10ms();
  AwaitTrue([&] { return GetTickCount10ms() >= start + 3; });
  KernelStopDisplayTimer();
  EXPECT_EQ(g_hookRuns, 1);
}

TEST(KernelTicks, SleepAndThreadIdWorkOnAnyThread) {
  KernelSleepTicks(1);
  KernelSleepTicks(0);
  EXPECT_NE(KernelCurrentThreadId(), 0u);
  EXPECT_FALSE(KernelThreadStopRequested());
}
