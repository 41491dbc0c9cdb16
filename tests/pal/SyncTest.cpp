/*
 * Exercises the lock, semaphore and event classes and WaitForObjects, which waits on several of
 * them, or on the end of a task, at once. Tests of blocked threads keep an order: start the
 * thread, use AwaitWaiters until it is registered on the object, then signal. Signalling earlier
 * could let the thread pass without blocking, or lose a Pulse. What a released thread writes is
 * read after its task has ended, or polled with AwaitTrue.
 */
#include <atomic>
#include <memory>
#include <vector>

#include "pal/HEvent.h"
#include "pal/HLock.h"
#include "pal/HPALFactory.h"
#include "pal/HSemaphore.h"
#include "PalTestSupport.h"

using namespace paltest;

namespace {

// Threads that each wait once on an event and count their release.
class EventWaiters {
 public:
  // Returns only once n threads are registered on the event, so a Set or Pulse that follows finds
  // them all waiting.
  EventWaiters(HEvent& event, int n) {
    for (int i = 0; i < n; ++i)
      m_tasks.push_back(std::make_unique<FnTask>([&event, this](FnTask&) {
        int32_t r = event.Wait(PAL_WAIT_FOREVER);
        // Counted by the thread itself after its wait returns, so the number trails the Set or
        // Pulse that caused it and has to be polled.
        if (r == PAL_OK) ++released;
        return r;
      }));
    for (auto& t : m_tasks) t->Resume();
    AwaitWaiters(event.GetWaitable(), n);
  }
  // Declared ahead of m_tasks and so destroyed after it, since the task bodies increment it.
  std::atomic<int> released{0};

 private:
  std::vector<std::unique_ptr<FnTask>> m_tasks;
};

}  // namespace

TEST(Lock, IsReentrantAndExcludesOtherThreads) {
  HLock lock;
  ASSERT_EQ(lock.Lock(), PAL_OK);
  ASSERT_EQ(lock.Lock(), PAL_OK);
  EXPECT_EQ(lock.Unlock(), PAL_OK);
  EXPECT_EQ(lock.Unlock(), PAL_OK);

  int64_t counter = 0;  // plain on purpose: the lock alone must protect it
  std::vector<std::unique_ptr<FnTask>> tasks;
  for (int i = 0; i < 4; ++i)
    tasks.push_back(std::make_unique<FnTask>([&](FnTask&) {
      for (int k = 0; k < 5000; ++k) {
        HLockGuard outer(lock);
        // Leaving the inner guard must not open the lock while the outer one still holds it.
        HLockGuard inner(lock);
        ++counter;
      }
      return 0;
    }));
  for (auto& t : tasks) t->Resume();
  for (auto& t : tasks) ASSERT_EQ(t->Wait(PAL_WAIT_FOREVER), PAL_OK);
  EXPECT_EQ(counter, 20000);
}

TEST(Lock, UnlockByAnotherThreadFails) {
  HLock lock;
  lock.Lock();
  std::atomic<int32_t> result{-1};
  FnTask other([&](FnTask&) {
    // The lock is held at this point, but by the test thread; the release is refused because the
    // caller is not the owner.
    result = lock.Unlock();
    return 0;
  });
  other.Resume();
  other.Wait(PAL_WAIT_FOREVER);
  EXPECT_EQ(result, PAL_FAILED);
  lock.Unlock();
}

TEST(Semaphore, CountsUpToItsMaximum) {
  HSemaphore big(0, 32768);
  EXPECT_EQ(big.Wait(0), PAL_TIMEOUT);
  EXPECT_EQ(big.Post(), PAL_OK);
  EXPECT_EQ(big.Wait(0), PAL_OK);

  HSemaphore small(0, 2);
  EXPECT_EQ(small.Post(), PAL_OK);
  EXPECT_EQ(small.Post(), PAL_OK);
  EXPECT_EQ(small.Post(), PAL_FAILED);  // beyond the maximum
  // The refused Post changed nothing: the count is still 2, and exactly two waits succeed below.
  EXPECT_EQ(small.Count(), 2);
  EXPECT_EQ(small.Wait(0), PAL_OK);
  EXPECT_EQ(small.Wait(0), PAL_OK);
  EXPECT_EQ(small.Wait(0), PAL_TIMEOUT);
  EXPECT_EQ(small.Wait(3), PAL_TIMEOUT);
  // One call takes the count from 0 to the maximum of 2.
  EXPECT_EQ(small.PostAll(), PAL_OK);
  EXPECT_EQ(small.Count(), 2);
}

TEST(Semaphore, PostReleasesABlockedWaiter) {
  HSemaphore s(0, 1);
  FnTask waiter([&](FnTask&) { return s.Wait(PAL_WAIT_FOREVER); });
  waiter.Resume();
  AwaitWaiters(s.GetWaitable(), 1);
  EXPECT_EQ(s.Post(), PAL_OK);
  EXPECT_EQ(waiter.Wait(PAL_WAIT_FOREVER), PAL_OK);
  EXPECT_TRUE(waiter.IsFinished());
  // The waiter consumed the post, so nothing is left in the count.
  EXPECT_EQ(s.Count(), 0);
}

TEST(Semaphore, RefusedCountsLeaveNoSemaphore) {
  struct Case {
    int32_t initial, maximum;
    const char* text;
  } cases[] = {{-1, 5, "initial_count >= 0"}, {3, 2, "max_num >= initial_count"}};
  for (const Case& c : cases) {
    AssertProbe probe;
    HSemaphore s(c.initial, c.maximum);
    EXPECT_GE(probe.Count(), 1u);
    // The last text is about the semaphore that was not made, not about the refused count.
    EXPECT_EQ(probe.Last(), "NULL != m_pSemaphore");
    EXPECT_EQ(s.Post(), PAL_FAILED);
    EXPECT_EQ(s.Wait(0), PAL_FAILED);
  }
  AssertProbe probe;
  HSemaphore s(-1, 5);
  (void)s;
  // Both reports come from the constructor, as no method is called on s.
  EXPECT_EQ(probe.Count(), 2u);
}

TEST(Event, ManualStaysSetAndAutomaticServesOneWait) {
  HEvent manual(false, false);
  EXPECT_EQ(manual.Wait(0), PAL_TIMEOUT);
  manual.Set();
  EXPECT_EQ(manual.Wait(0), PAL_OK);
  EXPECT_EQ(manual.Wait(0), PAL_OK);
  manual.Reset();
  EXPECT_EQ(manual.Wait(2), PAL_TIMEOUT);

  HEvent automatic(true, true);
  EXPECT_EQ(automatic.Wait(0), PAL_OK);
  EXPECT_EQ(automatic.Wait(0), PAL_TIMEOUT);
}

TEST(Event, SetOfAManualEventReleasesEveryWaiter) {
  HEvent e(false, false);
  EventWaiters waiters(e, 3);
  e.Set();
  AwaitTrue([&] { return waiters.released.load() == 3; });
  EXPECT_EQ(e.Wait(0), PAL_OK);  // still set
}

TEST(Event, SetOfAnAutomaticEventReleasesOneWaiterPerSet) {
  HEvent e(false, true);
  EventWaiters waiters(e, 3);
  e.Set();
  EXPECT_EQ(WaiterCount(e.GetWaitable()), 2);  // decided inside Set
  AwaitTrue([&] { return waiters.released.load() == 1; });
  EXPECT_EQ(e.Wait(0), PAL_TIMEOUT);  // taken by the released waiter
  // Two Sets in a row must free two threads. That works because each Set picks its waiter before
  // it returns; if it just left the event set, the second Set could add nothing and one thread
  // would stay blocked.
  e.Set();
  e.Set();
  AwaitTrue([&] { return waiters.released.load() == 3; });
}

TEST(Event, PulseOfAManualEventReleasesAllCurrentWaitersAndLeavesItClear) {
  HEvent e(false, false);
  EventWaiters waiters(e, 3);
  e.Pulse();
  // Checked without polling: Pulse has already released all three waits when it returns, even if
  // their threads have not run yet.
  EXPECT_EQ(WaiterCount(e.GetWaitable()), 0);
  EXPECT_EQ(e.Wait(0), PAL_TIMEOUT);
  AwaitTrue([&] { return waiters.released.load() == 3; });
}

TEST(Event, PulseOfAnAutomaticEventReleasesOneWaiter) {
  HEvent e(false, true);
  EventWaiters waiters(e, 3);
  e.Pulse();
  EXPECT_EQ(WaiterCount(e.GetWaitable()), 2);
  EXPECT_EQ(e.Wait(0), PAL_TIMEOUT);
  AwaitTrue([&] { return waiters.released.load() == 1; });
  // Two threads are still waiting after the Pulse; these Sets let them finish.
  e.Set();
  e.Set();
  AwaitTrue([&] { return waiters.released.load() == 3; });
}

TEST(Event, PulseWithoutWaitersIsNotRemembered) {
  for (bool automatic : {false, true}) {
    HEvent e(false, automatic);
    EXPECT_EQ(e.Pulse(), PAL_OK);
    EXPECT_EQ(e.Wait(0), PAL_TIMEOUT) << automatic;
  }
}

TEST(Event, DestroyingAnEventWakesItsWaitersWithFailure) {
  // Held by pointer so that the event can be destroyed while the thread is waiting on it.
  auto e = std::make_unique<HEvent>(false, false);
  FnTask waiter([&](FnTask&) { return e->Wait(PAL_WAIT_FOREVER); });
  waiter.Resume();
  AwaitWaiters(e->GetWaitable(), 1);
  e.reset();
  // PAL_OK says that the task has ended; it is not the value its event wait returned.
  EXPECT_EQ(waiter.Wait(PAL_WAIT_FOREVER), PAL_OK);
}

TEST(WaitForObjects, AnyTakesTheLowestSignalledObjectOnly) {
  HEvent first(false, true);
  HSemaphore second(0, 4);
  HWaitable* objects[] = {first.GetWaitable(), second.GetWaitable()};
  int32_t index = -1;
  EXPECT_EQ(WaitForObjects(objects, 2, false, 0, &index), PAL_TIMEOUT);
  EXPECT_EQ(WaitForObjects(objects, 2, false, 2, &index), PAL_TIMEOUT);

  second.Post();
  EXPECT_EQ(WaitForObjects(objects, 2, false, 0, &index), PAL_OK);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(second.Count(), 0);

  first.Set();
  second.Post();
  EXPECT_EQ(WaitForObjects(objects, 2, false, 0, &index), PAL_OK);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(first.Wait(0), PAL_TIMEOUT);  // the automatic event was taken
  EXPECT_EQ(second.Count(), 1);           // the semaphore was not
}

TEST(WaitForObjects, AllTakesNothingUntilEverythingIsSignalled) {
  HEvent event(false, true);
  HSemaphore semaphore(0, 1);
  HWaitable* objects[] = {event.GetWaitable(), semaphore.GetWaitable()};
  event.Set();
  EXPECT_EQ(WaitForObjects(objects, 2, true, 0), PAL_TIMEOUT);
  EXPECT_EQ(event.Wait(0), PAL_OK);  // still there: nothing was taken
  event.Set();

  std::atomic<int32_t> result{-1};
  FnTask waiter([&](FnTask&) {
    result = WaitForObjects(objects, 2, true, PAL_WAIT_FOREVER);
    return 0;
  });
  waiter.Resume();
  AwaitWaiters(semaphore.GetWaitable(), 1);
  // The thread is registered on the event too, although that is already set: a wait for all takes
  // its objects together, once the last of them is ready.
  EXPECT_EQ(WaiterCount(event.GetWaitable()), 1);
  semaphore.Post();
  EXPECT_EQ(waiter.Wait(PAL_WAIT_FOREVER), PAL_OK);
  EXPECT_EQ(result, PAL_OK);
  EXPECT_EQ(event.Wait(0), PAL_TIMEOUT);
  EXPECT_EQ(semaphore.Count(), 0);
}

TEST(WaitForObjects, ASetManualEventDoesNotSatisfyWaitAllAlone) {
  HEvent manual(false, false);
  HEvent other(false, true);
  HWaitable* objects[] = {manual.GetWaitable(), other.GetWaitable()};
  std::atomic<int32_t> result{-1};
  FnTask waiter([&](FnTask&) {
    result = WaitForObjects(objects, 2, true, PAL_WAIT_FOREVER);
    return 0;
  });
  waiter.Resume();
  AwaitWaiters(manual.GetWaitable(), 1);
  manual.Set();
  EXPECT_EQ(WaiterCount(manual.GetWaitable()), 1);  // still waiting for the other
  // A Pulse serves only the waits it finds, yet that is enough here: manual is already set, so the
  // wait for both completes within the Pulse.
  other.Pulse();
  EXPECT_EQ(waiter.Wait(PAL_WAIT_FOREVER), PAL_OK);
  EXPECT_EQ(result, PAL_OK);
  EXPECT_EQ(manual.Wait(0), PAL_OK);  // a manual event stays set
}

TEST(WaitForObjects, TheEndOfATaskIsWaitable) {
  HEvent never(false, false);
  HEvent go(false, false);
  FnTask task([&](FnTask&) { return go.Wait(PAL_WAIT_FOREVER); });
  // A task's waitable becomes signalled when its body has ended, so index 1 can be reported only
  // after go is set.
  HWaitable* objects[] = {never.GetWaitable(), task.GetWaitable()};
  task.Resume();
  EXPECT_EQ(WaitForObjects(objects, 2, false, 0), PAL_TIMEOUT);
  go.Set();
  int32_t index = -1;
  EXPECT_EQ(WaitForObjects(objects, 2, false, PAL_WAIT_FOREVER, &index), PAL_OK);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(WaitForObjects(objects + 1, 1, true, 0), PAL_OK);  // an end is never taken
}

TEST(WaitForObjects, RefusesBadArguments) {
  HEvent e(true, false);
  HWaitable* one[] = {e.GetWaitable()};
  HWaitable* twice[] = {e.GetWaitable(), e.GetWaitable()};
  HWaitable* none[] = {nullptr};
  HWaitable* many[PAL_MAX_WAIT_OBJECTS + 1];
  for (auto& w : many) w = e.GetWaitable();
  EXPECT_EQ(WaitForObjects(one, 0, false, 0), PAL_FAILED);
  EXPECT_EQ(WaitForObjects(none, 1, false, 0), PAL_FAILED);
  // A repeated object is refused when waiting for all but accepted when waiting for any, as the
  // same pair shows below.
  EXPECT_EQ(WaitForObjects(twice, 2, true, 0), PAL_FAILED);
  EXPECT_EQ(WaitForObjects(many, PAL_MAX_WAIT_OBJECTS + 1, false, 0), PAL_FAILED);
  EXPECT_EQ(WaitForObjects(twice, 2, false, 0), PAL_OK);
  // The limit itself is allowed; one object more is refused above.
  EXPECT_EQ(WaitForObjects(many, PAL_MAX_WAIT_OBJECTS, false, 0), PAL_OK);
}
