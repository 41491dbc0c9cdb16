/*
 * Exercises the life of a task: its thread is held until Resume, runs the body once, and ends by
 * returning or after Terminate asks it to stop. Stopping is cooperative: the request sets a flag
 * the body can poll, makes endless waits inside the layer fail, and calls OnStopRequested for
 * waits the layer does not know; Terminate then waits for the end. Started flags and events make
 * sure that a request meets a running body. Further tests cover stack size, priority codes,
 * handing the object to its own thread, and thread names.
 */
#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>

#include "pal/HEvent.h"
#include "pal/HMailbox.h"
#include "pal/HPALFactory.h"
#include "pal/HPipe.h"
#include "pal/HSemaphore.h"
#include "PalTestSupport.h"

using namespace paltest;

TEST(Task, RunStartsOnlyAtResumeAndWaitSeesTheEnd) {
  std::atomic<bool> ran{false};
  FnTask task([&](FnTask&) {
    ran = true;
    // The 7 does not come out of Wait, which reports just that the task ended.
    return 7;
  });
  EXPECT_EQ(task.Wait(0), PAL_TIMEOUT);
  EXPECT_FALSE(task.IsFinished());
  EXPECT_EQ(task.Resume(), PAL_OK);
  EXPECT_EQ(task.Wait(PAL_WAIT_FOREVER), PAL_OK);
  EXPECT_TRUE(ran);
  EXPECT_TRUE(task.IsFinished());
  EXPECT_NE(task.GetThreadId(), 0u);
  EXPECT_NE(task.GetThreadId(), CurrentThreadId());
}

TEST(Task, TaskNeverResumedNeverRuns) {
  std::atomic<bool> ran{false};
  {
    FnTask task([&](FnTask&) {
      ran = true;
      return 0;
    });
    EXPECT_EQ(task.Terminate(), PAL_OK);  // released at its gate, without running
    EXPECT_TRUE(task.IsFinished());
  }
  EXPECT_FALSE(ran);
}

TEST(Task, SuspendCountsBeforeTheStartAndFailsOnceRunning) {
  std::atomic<bool> ran{false};
  HEvent release(false, false);
  FnTask task([&](FnTask&) {
    ran = true;
    release.Wait(PAL_WAIT_FOREVER);
    return 0;
  });
  EXPECT_EQ(task.Suspend(), PAL_OK);  // held twice now
  // This lifts one of the two holds; the body must stay put until the second Resume.
  EXPECT_EQ(task.Resume(), PAL_OK);
  EXPECT_EQ(task.Wait(1), PAL_TIMEOUT);
  EXPECT_FALSE(ran);
  EXPECT_EQ(task.Resume(), PAL_OK);
  // Suspend is refused only once the body runs; asked sooner, it would merely add another hold.
  AwaitTrue([&] { return ran.load(); });
  EXPECT_EQ(task.Suspend(), PAL_FAILED);  // a running thread cannot be held here
  release.Set();
  EXPECT_EQ(task.Wait(PAL_WAIT_FOREVER), PAL_OK);
}

TEST(Task, ThreadGetsTheRequestedStack) {
  constexpr uint32_t kStack = 4u * 1024 * 1024;
  std::atomic<size_t> stack{0};
  FnTask task(
      [&](FnTask&) {
        pthread_attr_t attr;
        size_t size = 0;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
          pthread_attr_getstacksize(&attr, &size);
          pthread_attr_destroy(&attr);
        }
        stack = size;
        return 0;
      },
      kStack);
  task.Resume();
  ASSERT_EQ(task.Wait(PAL_WAIT_FOREVER), PAL_OK);
  EXPECT_GE(stack.load(), kStack);
}

// Ways a cooperative task may be busy when it is asked to stop; each must
// end promptly.
struct StopCase {
  const char* name;
  std::function<void(FnTask&)> body;
};

TEST(Task, TerminateEndsCooperativeAndBlockedTasks) {
  // Nothing ever sets, posts or writes to these four objects, so an endless wait on them can end
  // only through the stop request.
  HEvent neverSet(false, true);
  HSemaphore empty(0, 1);
  HPipe pipe(16, 4);
  HMailbox mailbox(4);
  const StopCase cases[] = {
      {"polling", [](FnTask& t) { while (!t.IsStopRequested()) std::this_thread::yield(); }},
      {"event", [&](FnTask&) { EXPECT_EQ(neverSet.Wait(PAL_WAIT_FOREVER), PAL_FAILED); }},
      {"semaphore", [&](FnTask&) { EXPECT_EQ(empty.Wait(PAL_WAIT_FOREVER), PAL_FAILED); }},
      {"sleep", [](FnTask& t) { EXPECT_EQ(t.Sleep(PAL_WAIT_FOREVER), PAL_FAILED); }},
      {"pipe", [&](FnTask&) {
         char buffer[4];
         EXPECT_EQ(pipe.Read(buffer, PAL_WAIT_FOREVER), PAL_FAILED);
       }},
      {"mailbox", [&](FnTask&) { EXPECT_EQ(mailbox.Wait(PAL_WAIT_FOREVER), PAL_FAILED); }},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<bool> started{false};
    FnTask task([&](FnTask& t) {
      started = true;
      c.body(t);
      return 0;
    });
    EXPECT_FALSE(task.IsStopRequested());
    task.Resume();
    // The body has begun from here on, but may not have reached its wait yet. The request can
    // arrive just before the wait or during it, and both must end the task.
    AwaitTrue([&] { return started.load(); });
    EXPECT_EQ(task.Terminate(), PAL_OK);
    EXPECT_TRUE(task.IsStopRequested());
    EXPECT_TRUE(task.IsFinished());
  }
}

TEST(Task, TerminateReportsATaskThatDoesNotEndAndLeavesItRunning) {
  std::mutex stuck;
  stuck.lock();
  std::atomic<bool> started{false};
  std::atomic<bool> ended{false};
  FnTask task([&](FnTask&) {
    started = true;
    std::lock_guard<std::mutex> hold(stuck);  // outside the layer: nothing wakes it
    ended = true;
    return 0;
  });
  task.Resume();
  AwaitTrue([&] { return started.load(); });
  // Terminate gives up after a wait of 5. The thread is not killed: it stays blocked on the mutex
  // and goes on once that is unlocked.
  EXPECT_EQ(task.Terminate(5), PAL_FAILED);
  EXPECT_FALSE(task.IsFinished());
  EXPECT_FALSE(ended);
  // The process goes on; once freed the task ends normally.
  stuck.unlock();
  EXPECT_EQ(task.Wait(PAL_WAIT_FOREVER), PAL_OK);
  EXPECT_TRUE(ended);
}

TEST(Task, OnStopRequestedWakesWhatTheLayerCannot) {
  class SocketLikeTask : public HTask {
   public:
    // Terminate has to run here: after this destructor the derived part is gone, and with it the
    // OnStopRequested override and the mutex and condition variable that Run uses.
    ~SocketLikeTask() override { Terminate(PAL_WAIT_FOREVER); }
    int32_t Run() override {
      std::unique_lock<std::mutex> lock(m_lock);
      m_waiting = true;
      m_cv.notify_all();
      // The predicate covers a wake that comes before the wait: m_woken is then already true and
      // the wait returns at once.
      m_cv.wait(lock, [&] { return m_woken; });
      return 0;
    }
    void OnStopRequested() override {
      std::lock_guard<std::mutex> lock(m_lock);
      m_woken = true;
      m_cv.notify_all();
    }
    void AwaitWaiting() {
      std::unique_lock<std::mutex> lock(m_lock);
      // m_waiting is set under the lock, which Run gives up only inside its wait, so once this
      // returns the thread has reached that wait.
      m_cv.wait(lock, [&] { return m_waiting; });
    }

   private:
    std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_waiting = false;
    bool m_woken = false;
  };
  SocketLikeTask task;
  task.Resume();
  task.AwaitWaiting();
  EXPECT_EQ(task.Terminate(), PAL_OK);
}

// Without help from its subclass the base destructor must still release a
// thread that never started, without running it.
TEST(Task, DestroyingAnUnstartedTaskReleasesItsThread) {
  // Static because a local class cannot use the automatic variables of its function.
  static std::atomic<bool> ran{false};
  class PlainTask : public HTask {
   public:
    int32_t Run() override {
      ran = true;
      return 0;
    }
  };
  auto task = std::make_unique<PlainTask>();
  EXPECT_NE(task->GetWaitable(), nullptr);
  task.reset();
  EXPECT_FALSE(ran);
}

TEST(Task, WaitsOfAStoppedTaskDoNotBlockButStillPoll) {
  HEvent set(true, false);
  std::atomic<int32_t> blocking{-1}, polling{-1};
  std::atomic<bool> started{false};
  FnTask task([&](FnTask& t) {
    started = true;
    while (!t.IsStopRequested()) std::this_thread::yield();
    polling = set.Wait(0);  // the real state, without waiting
    blocking = t.Sleep(100);
    return 0;
  });
  task.Resume();
  AwaitTrue([&] { return started.load(); });
  EXPECT_EQ(task.Terminate(), PAL_OK);
  EXPECT_EQ(polling, PAL_OK);
  EXPECT_EQ(blocking, PAL_FAILED);
}

TEST(Task, PriorityCodesAreKeptAndUnknownOnesBecomeBelowNormal) {
  HEvent release(false, false);
  FnTask task([&](FnTask&) { return release.Wait(PAL_WAIT_FOREVER); });
  EXPECT_EQ(task.GetPriority(), PAL_PRIORITY_NORMAL);
  task.Resume();
  for (int32_t code : {-96, -97, -98, -99, -100}) {
    EXPECT_EQ(task.SetPriority(code), PAL_OK) << code;
    EXPECT_EQ(task.GetPriority(), code);
  }
  AssertProbe probe;
  // 5 is not among the codes above: the check reports it, and the priority becomes below normal
  // instead of staying at -100.
  task.SetPriority(5);
  EXPECT_EQ(probe.Count(), 1u);
  EXPECT_EQ(probe.Last(), "false");
  EXPECT_EQ(task.GetPriority(), PAL_PRIORITY_BELOW_NORMAL);
  release.Set();
  EXPECT_EQ(task.Wait(PAL_WAIT_FOREVER), PAL_OK);
}

TEST(Task, SleepReturnsAfterTheTicks) {
  FnTask idle([](FnTask&) { return 0; });
  EXPECT_EQ(idle.Sleep(2), PAL_OK);  // sleeps this (test) thread
  EXPECT_EQ(idle.Sleep(0), PAL_OK);
}

TEST(Task, DeleteWhenEndedHandsTheObjectToItsThread) {
  static std::atomic<int> alive{0};
  class Detached : public HTask {
   public:
    explicit Detached(HEvent& go) : m_go(go) { ++alive; }
    ~Detached() override { --alive; }
    int32_t Run() override { return m_go.Wait(PAL_WAIT_FOREVER); }

   private:
    HEvent& m_go;
  };
  HEvent go(false, false);
  auto* running = new Detached(go);
  running->Resume();
  // True means that the thread will delete the object once Run has returned, so the pointer must
  // not be used any more.
  EXPECT_TRUE(running->DeleteWhenEnded());
  go.Set();
  AwaitTrue([] { return alive.load() == 0; });

  // go is a manual event and still set, so this Run returns at once.
  auto* ended = new Detached(go);
  ended->Resume();
  ASSERT_EQ(ended->Wait(PAL_WAIT_FOREVER), PAL_OK);
  // False means that the task had already ended and the caller still owns the object, hence the
  // delete below.
  EXPECT_FALSE(ended->DeleteWhenEnded());
  delete ended;
  EXPECT_EQ(alive, 0);
}

namespace {
// Shapes of task classes the program has: a nested worker, a class of an
// unnamed scope, one whose name is longer than the host keeps.
struct BackgroundSender {
  struct Worker {};
};
struct HImageReceiveThreadOfProbe {};
}  // namespace

TEST(Task, TheThreadsNameIsMadeFromItsClassAndCutToWhatTheHostKeeps) {
  // Names are cut to 15 characters. A nested class keeps its own name whole while the outer one is
  // shortened: 8 letters, a dot and 6 letters. In the last case the class's own name fills all 15,
  // so nothing of the outer name is left.
  const struct {
    const char* mangled;
    const char* name;
  } cases[] = {
      {typeid(BackgroundSender::Worker).name(), "Backgrou.Worker"},
      {typeid(HImageReceiveThreadOfProbe).name(), "HImageReceiveTh"},
      {typeid(HEvent).name(), "HEvent"},
      {"DcmFrameworkManager::DcmFrameworkMessageManager", "DcmFrameworkMes"},
  };
  for (const auto& c : cases) EXPECT_EQ(ThreadNameOfType(c.mangled), c.name) << c.mangled;
}

namespace {
// What top -H, perf and /proc show for a thread.
std::string HostThreadName(uint32_t tid) {
  // Stays empty if the thread's entry cannot be opened, as after the thread has ended.
  std::string name;
  if (FILE* f = std::fopen(("/proc/self/task/" + std::to_string(tid) + "/comm").c_str(), "r")) {
    char line[64] = {};
    if (std::fgets(line, sizeof line, f)) name = line;
    std::fclose(f);
  }
  // The kernel ends the name with a newline, which the expected names do not have.
  if (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}
}  // namespace

TEST(Task, ThreadsCarryTheirNamesWhereTheHostsToolsReadThem) {
  HEvent renamed(false, false), seen(false, false);
  std::atomic<uint32_t> tid{0};
  std::string before;
  FnTask named([&](FnTask&) {
    tid = CurrentThreadId();
    before = HostThreadName(tid);
    seen.Set();
    // Keeps the thread alive while the test renames it, since its entry under /proc goes away when
    // it ends.
    renamed.Wait(PAL_WAIT_FOREVER);
    return 0;
  });
  named.SetName("HScanConverterOfB");
  named.Resume();
  // Also orders the plain string: before is written ahead of seen.Set and read after this wait.
  ASSERT_EQ(seen.Wait(PAL_WAIT_FOREVER), PAL_OK);
  EXPECT_EQ(before, "HScanConverterO");  // named before its body ran
  named.SetName("Renamed");               // and again while it runs
  EXPECT_EQ(HostThreadName(tid), "Renamed");
  renamed.Set();
  ASSERT_EQ(named.Wait(PAL_WAIT_FOREVER), PAL_OK);

  std::string unnamed;
  FnTask byClass([&](FnTask&) {
    unnamed = HostThreadName(CurrentThreadId());
    NameCurrentThread("SelfNamed");
    before = HostThreadName(CurrentThreadId());
    return 0;
  });
  byClass.Resume();
  ASSERT_EQ(byClass.Wait(PAL_WAIT_FOREVER), PAL_OK);
  // SetName was not called, so the name comes from the class: namespace, dot, class name.
  EXPECT_EQ(unnamed, "paltest.FnTask");
  EXPECT_EQ(before, "SelfNamed");
}
