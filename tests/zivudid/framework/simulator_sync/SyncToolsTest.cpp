// Threads meet through joins and the tools' own waiter counts; nothing here
// sleeps or measures time.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <latch>
#include <thread>
#include <vector>

#include "pal/HAssert.h"
#include "zivudid/framework/simulator/HLocks.h"

namespace {
// Spins (yielding) until pred holds: used only to know that other threads
// have reached a wait, which the tools report without timing.
template <typename Pred>
void Until(Pred pred) {
  while (!pred()) std::this_thread::yield();
}
}  // namespace

TEST(SpinLock, ExcludesAcrossThreads) {
  HSpinLock lock;
  int64_t counter = 0;  // plain on purpose: only the lock keeps it whole
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        HLockGuard g(&lock);
        // Two threads that read the same value would lose an increment and leave the total below 4
        // x 20000 = 80000.
        ++counter;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 80000);
  EXPECT_TRUE(lock.TryLock());
}

// ------------------------------------------------------------ semaphore

TEST(CountingSemaphore, CountsWithoutWaitingAndRefusesBadStarts) {
  HCountingSemaphore s(2);
  EXPECT_EQ(s.TryWait(), 0);
  EXPECT_EQ(s.TryWait(), 0);
  // Both starting counts are used up. A try then returns -1 at once, while a timed wait reports
  // its own time-out code.
  EXPECT_EQ(s.TryWait(), -1);
  EXPECT_EQ(s.Wait(1u), SYNC_WAIT_TIMEOUT);
  EXPECT_EQ(s.Release(), 0);
  EXPECT_EQ(s.Wait(1u), 0);
  EXPECT_EQ(s.Count(), 0);

  HCountingSemaphore full(HCountingSemaphore::kMaximum);
  EXPECT_EQ(full.Release(), -1);  // beyond the maximum
  EXPECT_EQ(full.Count(), HCountingSemaphore::kMaximum);

  const char* text = nullptr;
  // The constructor reports a negative start by throwing a C string, so only a handler for const
  // char* catches it; one for std::exception would not.
  try {
    HCountingSemaphore bad(-1);
  } catch (const char* t) {
    text = t;
  }
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "CreateSemaphore Failed.");
}

TEST(CountingSemaphore, EveryReleaseWakesOneWaiter) {
  HCountingSemaphore s(0);
  constexpr int kThreads = 4, kEach = 500;
  std::atomic<int> taken{0};
  std::vector<std::thread> waiters;
  for (int t = 0; t < kThreads; ++t)
    waiters.emplace_back([&] {
      for (int i = 0; i < kEach; ++i) {
        ASSERT_EQ(s.Wait(), 0);
        ++taken;
      }
    });
  // Releases may run before a waiter has blocked, and the count keeps them until taken. The 4 x
  // 500 = 2000 releases match the 2000 waits, so a lost one would leave a join hanging.
  for (int i = 0; i < kThreads * kEach; ++i) ASSERT_EQ(s.Release(), 0);
  for (auto& t : waiters) t.join();
  EXPECT_EQ(taken.load(), kThreads * kEach);
  EXPECT_EQ(s.Count(), 0);
}

// ------------------------------------------------------------ condition

TEST(EventCondition, NotifyOneWakesTheEarliestWaiterAndNotifyAllTheRest) {
  HMutexLock lock;
  HEventCondition cond;
  std::vector<int> woken;  // under lock
  auto waiter = [&](int id) {
    // Wait is entered with the lock held and returns with it held again, which is what protects
    // the push into woken.
    lock.Lock();
    EXPECT_EQ(cond.Wait(lock), 0);
    woken.push_back(id);
    lock.Unlock();
  };
  std::thread a(waiter, 1);
  // The next thread starts only once this one is on the waiter list. That fixes the order 1, 2, 3
  // which the single notification has to follow.
  Until([&] { return cond.WaiterCount() == 1; });
  std::thread b(waiter, 2);
  Until([&] { return cond.WaiterCount() == 2; });
  std::thread c(waiter, 3);
  Until([&] { return cond.WaiterCount() == 3; });

  cond.NotifyOne();
  EXPECT_EQ(cond.WaiterCount(), 2);  // taken off the list at once
  // If the notification had woken another waiter, this join would never return.
  a.join();
  lock.Lock();
  EXPECT_EQ(woken, std::vector<int>{1});
  lock.Unlock();

  cond.NotifyAll();
  EXPECT_EQ(cond.WaiterCount(), 0);
  b.join();
  c.join();
  // The two threads woken together may take the lock in either order, so only the part after the
  // first entry is sorted.
  std::sort(woken.begin() + 1, woken.end());
  EXPECT_EQ(woken, (std::vector<int>{1, 2, 3}));
  cond.NotifyOne();  // nobody waits: nothing is remembered
  EXPECT_EQ(cond.WaiterCount(), 0);
}

TEST(EventCondition, TimedOutWaiterLeavesTheListAndHoldsTheLockAgain) {
  HMutexLock lock;
  HEventCondition cond;
  lock.Lock();
  EXPECT_EQ(cond.Wait(lock, 1u), SYNC_WAIT_TIMEOUT);
  EXPECT_EQ(cond.WaiterCount(), 0);
  bool otherGotIt = true;
  // Another thread has to ask, since the point is whether others are shut out after the time-out.
  // The flag starts as true, so the check passes only if the attempt really failed.
  std::thread([&] { otherGotIt = lock.TryLock(); }).join();
  EXPECT_FALSE(otherGotIt);
  lock.Unlock();

  // A later notification finds nobody and does not wake the next waiter
  // early: the next wait also times out.
  cond.NotifyOne();
  lock.Lock();
  EXPECT_EQ(cond.Wait(lock, 1u), SYNC_WAIT_TIMEOUT);
  lock.Unlock();
}

TEST(EventCondition, NoWakeUpIsLostUnderContention) {
  // Classic token hand-over: every token put is taken exactly once, with
  // waiters that sometimes time out while tokens are being handed out.
  HMutexLock lock;
  HEventCondition cond;
  int tokens = 0;
  constexpr int kTokens = 3000, kConsumers = 4;
  std::atomic<int> taken{0};
  std::vector<std::thread> consumers;
  for (int t = 0; t < kConsumers; ++t)
    consumers.emplace_back([&, t] {
      lock.Lock();
      for (;;) {
        // The condition is tested again after every wake-up, because a wait can end by time-out or
        // another consumer may have taken the token first.
        while (tokens == 0 && taken.load() < kTokens) {
          // Odd consumers give up after a short wait and even ones wait without limit, so
          // notifications meet waiters that are just leaving the list.
          if (t % 2) cond.Wait(lock, 1u);
          else cond.Wait(lock);
        }
        // The inner loop ends without a token only when all of them have been taken.
        if (tokens == 0) break;
        --tokens;
        // No put follows the last token, so its taker wakes everyone still waiting. Without this,
        // consumers that wait without limit would never see the end.
        if (++taken == kTokens) cond.NotifyAll();
      }
      lock.Unlock();
    });
  for (int i = 0; i < kTokens; ++i) {
    lock.Lock();
    ++tokens;
    lock.Unlock();
    cond.NotifyOne();
  }
  for (auto& t : consumers) t.join();
  EXPECT_EQ(taken.load(), kTokens);
  EXPECT_EQ(tokens, 0);
  EXPECT_EQ(cond.WaiterCount(), 0);
}

// ------------------------------------------------------------ bounded queue

TEST(BoundedQueue, KeepsOrderAcrossTheWrapInACallersBuffer) {
  unsigned char storage[3 * sizeof(int32_t)];
  HBoundedQueue q(sizeof(int32_t), 3, storage);
  int32_t out = 0;
  EXPECT_EQ(q.TryGet(&out), -1);
  EXPECT_EQ(q.Get(&out, 1u), SYNC_WAIT_TIMEOUT);
  int32_t next = 0, expect = 0;
  // Each round puts two and takes two, so after four rounds 8 messages have passed through the 3
  // slots.
  for (int round = 0; round < 4; ++round) {  // indices wrap several times
    for (int i = 0; i < 2; ++i) ASSERT_EQ(q.TryPut(&++next), 0);
    for (int i = 0; i < 2; ++i) {
      ASSERT_EQ(q.TryGet(&out), 0);
      EXPECT_EQ(out, ++expect);
    }
  }
  // The values 9, 10 and 11 fill all three slots.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(q.Put(&++next), 0);
  EXPECT_EQ(q.Count(), 3);
  EXPECT_EQ(q.TryPut(&next), -1);
  EXPECT_EQ(q.Put(&next, 1u), SYNC_WAIT_TIMEOUT);
  int32_t first;
  // Eight messages went before, so the ninth lies in slot 8 % 3 = 2.
  std::memcpy(&first, storage + ((8 % 3) * sizeof(int32_t)), sizeof first);  // the caller's bytes hold it
  EXPECT_EQ(first, 9);
  ASSERT_EQ(q.Get(&out), 0);
  EXPECT_EQ(out, 9);
}

TEST(BoundedQueue, ManyProducersAndConsumersMoveEveryMessageOnce) {
  struct Msg {
    int32_t producer;
    int32_t seq;
  };
  // Only 8 slots serve 8000 messages, so both sides keep running into a full or empty queue.
  HBoundedQueue q(sizeof(Msg), 8);
  constexpr int kProducers = 4, kEach = 2000;
  std::vector<std::thread> threads;
  std::vector<std::vector<Msg>> got(4);
  for (int p = 0; p < kProducers; ++p)
    threads.emplace_back([&, p] {
      for (int i = 0; i < kEach; ++i) {
        Msg m{p, i};
        // Odd messages use the blocking call and even ones poll, which mixes both ways of entering
        // the queue on each side.
        if (i % 2) {
          ASSERT_EQ(q.Put(&m), 0);
        } else {
          while (q.TryPut(&m) != 0) std::this_thread::yield();
        }
      }
    });
  for (int c = 0; c < 4; ++c)
    threads.emplace_back([&, c] {
      // Each consumer takes 4 x 2000 / 4 = 2000 messages. Takes equal puts in total, so no thread
      // is left waiting at the end.
      for (int i = 0; i < kProducers * kEach / 4; ++i) {
        Msg m{};
        if (i % 2) {
          ASSERT_EQ(q.Get(&m), 0);
        } else {
          while (q.TryGet(&m) != 0) std::this_thread::yield();
        }
        // Each consumer appends to its own list, and the lists are read only after the joins, so
        // they need no lock.
        got[c].push_back(m);
      }
    });
  for (auto& t : threads) t.join();
  std::vector<std::vector<bool>> once(kProducers, std::vector<bool>(kEach, false));
  for (auto& list : got) {
    // Starting at -1 lets sequence number 0 pass the order check.
    std::vector<int32_t> last(kProducers, -1);
    for (const Msg& m : list) {
      ASSERT_GE(m.producer, 0);
      ASSERT_LT(m.producer, kProducers);
      EXPECT_FALSE(once[m.producer][m.seq]);
      once[m.producer][m.seq] = true;
      EXPECT_GT(m.seq, last[m.producer]);  // one consumer sees a producer in order
      last[m.producer] = m.seq;
    }
  }
  for (auto& row : once) EXPECT_TRUE(std::all_of(row.begin(), row.end(), [](bool b) { return b; }));
  EXPECT_EQ(q.Count(), 0);
}

TEST(BoundedQueue, AbortReleasesEveryBlockedCallerAndEmptiesTheQueue) {
  HBoundedQueue q(sizeof(int32_t), 2);
  // No call here is expected to return -5, so it marks a result that was never written.
  std::vector<int32_t> results(3, -5);
  std::vector<std::thread> readers;
  for (int i = 0; i < 3; ++i)
    readers.emplace_back([&, i] {
      int32_t v;
      // Aborted readers come straight back for more, clearing nothing for
      // those not yet out of their wait.
      results[i] = i == 0 ? q.Get(&v, 60000u) : q.Get(&v);
      if (results[i] == 1) (void)q.Get(&v, 1u);
    });
  // The abort must find all three blocked. It does not affect later calls, so a reader arriving
  // after it would wait for good on the empty queue.
  Until([&] { return q.WaitingReaders() == 3; });
  q.Abort();
  for (auto& t : readers) t.join();
  EXPECT_EQ(results, (std::vector<int32_t>{1, 1, 1}));

  int32_t v = 7;
  // Two puts fill both slots, so the writer's put has to block.
  ASSERT_EQ(q.Put(&v), 0);
  ASSERT_EQ(q.Put(&v), 0);
  int32_t writerResult = -5;
  std::thread writer([&] { writerResult = q.Put(&v); });
  Until([&] { return q.WaitingWriters() == 1; });
  q.Abort();
  writer.join();
  EXPECT_EQ(writerResult, 1);
  // The two stored values are dropped and the aborted writer's value was not added.
  EXPECT_EQ(q.Count(), 0);
  EXPECT_EQ(q.TryGet(&v), -1);

  // The queue works normally after an abort.
  v = 42;
  EXPECT_EQ(q.Put(&v), 0);
  int32_t out = 0;
  EXPECT_EQ(q.Get(&out, 1u), 0);
  EXPECT_EQ(out, 42);
}

TEST(BoundedQueue, ZeroTimeOutAndZeroCapacityAreReportedNotHung) {
  // The previous setting is kept and put back at the end, as it applies beyond this test.
  const bool quiet = HSetAssertQuiet(true);
  const uint64_t before = HAssertCount();
  HBoundedQueue q(sizeof(int32_t), 0);  // made usable with one slot
  EXPECT_EQ(q.Capacity(), 1u);
  int32_t v = 3, out = 0;
  EXPECT_EQ(q.Put(&v, 0u), 0);
  EXPECT_EQ(q.Put(&v, 0u), SYNC_WAIT_TIMEOUT);
  EXPECT_EQ(q.Get(&out, 0u), 0);
  EXPECT_EQ(q.Get(&out, 0u), SYNC_WAIT_TIMEOUT);
  // One report is for the zero capacity and four are for the calls with a zero time-out, including
  // the two that succeeded.
  EXPECT_EQ(HAssertCount() - before, 5u);
  EXPECT_EQ(HAssertLast().condition, "milli_second > 0");
  HSetAssertQuiet(quiet);
}

TEST(FixedPool, HandsOutFreedBlocksFirstAndGrowsByWholeChunks) {
  HFixedPool pool(6, 4);  // 6 rounds up to 8
  EXPECT_EQ(pool.ObjectSize(), 8u);
  std::vector<unsigned char*> blocks;
  for (int i = 0; i < 4; ++i) {
    auto* b = static_cast<unsigned char*>(pool.Allocate(6));
    ASSERT_NE(b, nullptr);
    std::memset(b, 0xA0 + i, 8);  // the whole rounded size is the caller's
    blocks.push_back(b);
  }
  EXPECT_EQ(pool.ChunkCount(), 1u);
  std::vector<unsigned char*> sorted = blocks;
  std::sort(sorted.begin(), sorted.end());
  // After sorting, a block handed out twice would sit next to itself and be found here.
  EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(blocks[static_cast<size_t>(i)][7], 0xA0 + i);  // no overlap

  void* fifth = pool.Allocate(8);
  ASSERT_NE(fifth, nullptr);
  // The first chunk's four blocks are all in use, so the fifth request needs a second chunk.
  EXPECT_EQ(pool.ChunkCount(), 2u);
  // The latest return is the next block given out, without a new chunk.
  pool.Free(blocks[2], 6);
  pool.Free(blocks[0], 8);
  // Block 2 was freed first and block 0 last, so 0 comes back before 2. The sizes 5, 6 and 8 used
  // here all round to 8 and are accepted alike.
  EXPECT_EQ(pool.Allocate(8), blocks[0]);
  EXPECT_EQ(pool.Allocate(5), blocks[2]);
  EXPECT_EQ(pool.ChunkCount(), 2u);
}

TEST(FixedPool, MisusesAreReportedAndRefused) {
  const bool quiet = HSetAssertQuiet(true);
  struct Case {
    const char* what;
    std::function<void(HFixedPool&, void*)> call;
    const char* text;
  };
  const Case cases[] = {
      {"allocate a larger size", [](HFixedPool& p, void*) { EXPECT_EQ(p.Allocate(12), nullptr); },
       "m_pBuf && OBJECT_SIZE == sz"},
      {"allocate a smaller size", [](HFixedPool& p, void*) { EXPECT_EQ(p.Allocate(4), nullptr); },
       "m_pBuf && OBJECT_SIZE == sz"},
      {"free a null block", [](HFixedPool& p, void*) { p.Free(nullptr, 8); }, "p_obj && OBJECT_SIZE == sz"},
      {"free with another size", [](HFixedPool& p, void* b) { p.Free(b, 16); }, "p_obj && OBJECT_SIZE == sz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh pool, so one misuse cannot influence the next.
    HFixedPool pool(8, 4);
    void* held = pool.Allocate(8);
    ASSERT_NE(held, nullptr);
    // The report counter keeps running across tests, so only the difference counts.
    const uint64_t before = HAssertCount();
    c.call(pool, held);
    EXPECT_EQ(HAssertCount() - before, 1u);
    EXPECT_EQ(HAssertLast().condition, c.text);
    // Nothing was chained in: the remaining three blocks of the chunk come
    // out, none of them the block still held.
    for (int i = 0; i < 3; ++i) EXPECT_NE(pool.Allocate(8), held);
    EXPECT_EQ(pool.ChunkCount(), 1u);
  }

  // Too few blocks per chunk: reported, and a chunk still holds four.
  const uint64_t before = HAssertCount();
  HFixedPool small(8, 2);
  EXPECT_EQ(HAssertCount() - before, 1u);
  EXPECT_EQ(HAssertLast().condition, "DESIRED_CNT >= 4");
  for (int i = 0; i < 4; ++i) ASSERT_NE(small.Allocate(8), nullptr);
  EXPECT_EQ(small.ChunkCount(), 1u);
  HSetAssertQuiet(quiet);
}

TEST(CappedCounter, AddsUpToTheMaximumAndRefusesNonPositiveSteps) {
  const bool quiet = HSetAssertQuiet(true);
  HCappedCounter c(8, 10);
  // 8 + 5 would be 13; the value stops at the maximum of 10.
  c.Add(5);
  EXPECT_EQ(c.Value(), 10);
  c.Add(1);  // already at the maximum
  EXPECT_EQ(c.Value(), 10);
  // Zero and negative steps are each reported once and leave the value as it was.
  for (int32_t bad : {0, -3}) {
    const uint64_t before = HAssertCount();
    c.Add(bad);
    EXPECT_EQ(HAssertCount() - before, 1u);
    EXPECT_EQ(HAssertLast().condition, "cnt > 0");
    EXPECT_EQ(c.Value(), 10);
  }
  EXPECT_TRUE(c.TryTake());
  EXPECT_EQ(c.Value(), 9);
  HSetAssertQuiet(quiet);
}
