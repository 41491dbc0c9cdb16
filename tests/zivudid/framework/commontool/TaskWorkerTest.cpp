// The background task worker: jobs run on the worker thread in the order
// they were added, cancel/pause/retry reach them there, and the worker stops
// by its stop marker. The test thread plays the application thread; jobs
// synchronise with it through events and semaphores only.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pal/HEvent.h"
#include "pal/HLog.h"
#include "pal/HSemaphore.h"
#include "src/kernel/HObject.h"
#include "support/FakeClock.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/tasks/HTaskMng.h"
#include "zivudid/framework/commontool/HToolkit.h"

namespace {

using HOperationSystem::HEvent;
using HOperationSystem::HSemaphore;
using HOperationSystem::PAL_OK;
using HOperationSystem::PAL_WAIT_FOREVER;

struct Journal {
  std::mutex lock;
  std::vector<std::string> runs;
  int deleted = 0;
  HSemaphore started{0, 1000};
  HSemaphore finished{0, 1000};
  void Ran(const std::string& name) {
    std::lock_guard<std::mutex> g(lock);
    runs.push_back(name);
  }
  std::vector<std::string> Runs() {
    std::lock_guard<std::mutex> g(lock);
    return runs;
  }
};

// A job whose work runs on the worker in Execute; without work it succeeds.
class Job : public HTaskObject {
 public:
  Job(HTaskObject* parent, std::string name, Journal* journal, std::function<void(Job&)> work = {})
      : HTaskObject(parent, nullptr), m_name(std::move(name)), m_journal(journal), m_work(std::move(work)) {}
  ~Job() override {
    std::lock_guard<std::mutex> g(m_journal->lock);
    ++m_journal->deleted;
  }
  bool Execute() override {
    HTaskObject::Execute();
    m_journal->Ran(m_name);
    m_journal->started.Post();
    if (m_work)
      m_work(*this);
    else if (GetChildCount() == 0)
      SetState(TASK_SUCCESS, nullptr, -1.0, nullptr, false);
    return true;
  }
  void OnChildrenDone() override { m_journal->finished.Post(); }

 private:
  std::string m_name;
  Journal* m_journal;
  std::function<void(Job&)> m_work;
};

void Wait(HSemaphore& s) { ASSERT_EQ(s.Wait(PAL_WAIT_FOREVER), PAL_OK); }

class RecordingHandler : public HInfoHandlerStrategy {
 public:
  void ShowMessage(const char* text, const char* caption) override { messages.push_back({text, caption}); }
  std::vector<std::pair<std::string, std::string>> messages;
};

// Records the worker state each time the application thread shows it.
class RecordingNotify : public HTaskMngStateNotify {
 public:
  void Execute() override { shown.push_back(GetWorkerState()); }
  std::vector<int32_t> shown;
};

class TaskWorkerTest : public ::testing::Test {
 protected:
  TaskWorkerTest() {
    DestroyTaskMng();
    SetTaskAbortAll(false);
    ResetObjectIds();
    RecordApplicationThread();
    s_submitted = new HSemaphore(0, 10000);
    HTaskMsgManager::SetQueuedHook(&OnSubmitted);
    requests = std::make_unique<HTaskMsgManager>(nullptr, HTaskMsgManager::kDefaultCapacity);
    mng = GetTaskMng();
  }
  ~TaskWorkerTest() override {
    mng->StopWorker(true);
    DestroyTaskMng();  // waits for the worker thread
    requests.reset();
    HTaskMsgManager::SetQueuedHook(nullptr);
    delete s_submitted;
    s_submitted = nullptr;
    SetApplicationThreadId(0);
    SetTaskAbortAll(false);
    ResetObjectIds();
  }
  static void OnSubmitted() { s_submitted->Post(); }
  // Returns once the worker has submitted its state notifier once more.
  static void WaitSubmitted() { Wait(*s_submitted); }
  // The application thread's idle mails until the request queue is empty.
  static void ServeRequests() {
    while (HTaskMsgManager::ExecuteNext()) {
    }
  }
  std::vector<HTaskObject*> Tasks() {
    std::vector<HTaskObject*> list;
    mng->GetAllTasks(list);
    return list;
  }

  inline static HSemaphore* s_submitted = nullptr;
  std::unique_ptr<HTaskMsgManager> requests;
  HTaskMng* mng = nullptr;
  Journal journal;
};

// A job that holds the worker until the test opens its gate.
std::function<void(Job&)> HeldBy(HEvent& gate) {
  return [&gate](Job& j) {
    gate.Wait(PAL_WAIT_FOREVER);
    if (IsTaskAbortAll())
      j.SetState(TASK_CANCEL, nullptr, -1.0, nullptr, false);
    else
      j.SetState(TASK_SUCCESS, nullptr, -1.0, nullptr, false);
  };
}

TEST_F(TaskWorkerTest, JobsRunInTheOrderAddedAndAStopAfterThemLetsThemFinish) {
  mng->StartWorker(true, nullptr);
  HEvent gate(false, false);
  ASSERT_TRUE(mng->AddTask(new Job(nullptr, "held", &journal, HeldBy(gate)), nullptr));
  Wait(journal.started);
  EXPECT_TRUE(mng->IsBusy());
  for (const char* name : {"b", "c", "d"}) ASSERT_TRUE(mng->AddTask(new Job(nullptr, name, &journal), nullptr));
  EXPECT_EQ(mng->GetQueuedCount(), 3);
  EXPECT_FALSE(mng->StopWorker(true));  // never blocks while a job runs
  EXPECT_FALSE(mng->StopWorker(true));  // and queues no second stop
  EXPECT_EQ(mng->GetQueuedCount(), 4);
  gate.Set();
  for (int i = 0; i < 4; ++i) Wait(journal.finished);
  DestroyTaskMng();  // joins the worker, which ends after the stop marker
  mng = GetTaskMng();
  EXPECT_EQ(journal.Runs(), (std::vector<std::string>{"held", "b", "c", "d"}));
  EXPECT_EQ(journal.deleted, 4);
}

TEST_F(TaskWorkerTest, AStopWithoutFinishingAbortsTheRunningJobAndLeavesTheQueue) {
  mng->StartWorker(true, nullptr);
  HEvent gate(false, false);
  Job* held = new Job(nullptr, "held", &journal, HeldBy(gate));
  ASSERT_TRUE(mng->AddTask(held, nullptr));
  Wait(journal.started);
  ASSERT_TRUE(mng->AddTask(new Job(nullptr, "b", &journal), nullptr));
  ASSERT_TRUE(mng->AddTask(new Job(nullptr, "c", &journal), nullptr));
  EXPECT_FALSE(mng->StopWorker(false));
  EXPECT_TRUE(IsTaskAbortAll());
  gate.Set();
  Wait(journal.finished);
  EXPECT_EQ(held->GetState(), TASK_CANCEL);
  DestroyTaskMng();
  mng = GetTaskMng();
  EXPECT_EQ(journal.Runs(), (std::vector<std::string>{"held"}));
  EXPECT_EQ(journal.deleted, 3);  // the unrun jobs go with the manager
}

TEST_F(TaskWorkerTest, StopWithoutAStartedWorkerEndsAtOnce) {
  EXPECT_TRUE(mng->StopWorker(true));
  EXPECT_TRUE(mng->StopWorker(false));
  EXPECT_FALSE(IsTaskAbortAll());
}

TEST_F(TaskWorkerTest, KillingAnIdleWorkerEndsIt) {
  mng->StartWorker(true, nullptr);
  EXPECT_FALSE(mng->IsWorkerEnded());
  ASSERT_TRUE(mng->AddTask(new Job(nullptr, "one", &journal), nullptr));
  Wait(journal.finished);  // the worker runs and waits for the next job
  EXPECT_TRUE(mng->KillWorker());
  EXPECT_TRUE(mng->IsWorkerEnded());
  EXPECT_TRUE(mng->StopWorker(true));
}

std::mutex g_logLock;
std::vector<std::string> g_warnings;
void KeepWarnings(HLogLevel level, const char* text) {
  std::lock_guard<std::mutex> g(g_logLock);
  if (level == HLogLevel::Warning) g_warnings.emplace_back(text);
}

// A job that ignores the stop does not hold the exit: the shut-down gives
// up after its waits, says which job stayed, and leaves the manager to it.
TEST_F(TaskWorkerTest, AJobThatIgnoresTheStopIsNamedAndTheExitGoesOn) {
  mng->StartWorker(true, nullptr);
  // Blocked outside the kernel's waits (a stalled device, a file system),
  // which a stop request does not end.
  std::mutex gateLock;
  std::condition_variable gateOpened;
  bool open = false;
  auto stubborn = [&](Job& j) {
    std::unique_lock<std::mutex> g(gateLock);
    gateOpened.wait(g, [&] { return open; });
    j.SetState(TASK_SUCCESS, nullptr, -1.0, nullptr, false);
  };
  ASSERT_TRUE(mng->AddTask(new Job(nullptr, "stubborn", &journal, stubborn), nullptr));
  Wait(journal.started);
  HLogSink previous = HSetLogSink(&KeepWarnings);
  EXPECT_FALSE(ShutDownTaskMng(1, 1));
  HSetLogSink(previous);
  EXPECT_EQ(GetTaskMng(), mng) << "the job still works in it";
  EXPECT_FALSE(mng->IsWorkerEnded());
  {
    std::lock_guard<std::mutex> g(g_logLock);
    ASSERT_EQ(g_warnings.size(), 1u);
    EXPECT_NE(g_warnings[0].find("the job of type 13 made "), std::string::npos) << g_warnings[0];
    EXPECT_NE(g_warnings[0].find("did not stop within 10 ms"), std::string::npos) << g_warnings[0];
  }
  {
    std::lock_guard<std::mutex> g(gateLock);
    open = true;
  }
  gateOpened.notify_all();
  Wait(journal.finished);
  while (!mng->StopWorker(false)) std::this_thread::yield();
  EXPECT_EQ(journal.Runs(), std::vector<std::string>{"stubborn"});
}

TEST_F(TaskWorkerTest, WithoutAThreadAJobRunsBeforeAddTaskReturns) {
  mng->StartWorker(false, nullptr);
  Job* job = new Job(nullptr, "inline", &journal);
  ASSERT_TRUE(mng->AddTask(job, nullptr));
  EXPECT_EQ(journal.Runs(), (std::vector<std::string>{"inline"}));
  EXPECT_EQ(job->GetState(), TASK_SUCCESS);
  EXPECT_EQ(Tasks().size(), 1u);
}

TEST_F(TaskWorkerTest, NewJobsAreRefusedWhileACineStorageRunsOrAddingIsOff) {
  mng->StartWorker(false, nullptr);
  RecordingHandler handler;
  mng->SetCineStorageRunning(true);
  EXPECT_TRUE(mng->IsCineStorageRunning());
  EXPECT_FALSE(mng->AddTask(new Job(nullptr, "refused", &journal), &handler));
  ASSERT_EQ(handler.messages.size(), 1u);
  EXPECT_EQ(handler.messages[0].first, "Cine storage is running, please retry later.");
  EXPECT_EQ(handler.messages[0].second, "Warning");
  EXPECT_EQ(journal.deleted, 1);
  mng->SetCineStorageRunning(false);

  mng->SetAddingEnabled(false);
  EXPECT_FALSE(mng->AddTask(new Job(nullptr, "silent", &journal), &handler));
  EXPECT_FALSE(mng->AddTask(nullptr, &handler));
  EXPECT_EQ(handler.messages.size(), 1u);  // disabled adding says nothing
  EXPECT_EQ(journal.deleted, 2);
  EXPECT_TRUE(journal.Runs().empty());
  EXPECT_TRUE(Tasks().empty());
}

TEST_F(TaskWorkerTest, JobsMadeInTheSameSecondGetDistinctCreationTimes) {
  mng->StartWorker(false, nullptr);
  Job* jobs[] = {new Job(nullptr, "1", &journal), new Job(nullptr, "2", &journal), new Job(nullptr, "3", &journal)};
  const HDateTime made = jobs[0]->GetCreationTime();
  ASSERT_EQ(jobs[2]->GetCreationTime(), made);
  for (Job* j : jobs) ASSERT_TRUE(mng->AddTask(j, nullptr));
  std::vector<HTaskObject*> list = Tasks();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], jobs[2]);  // newest first
  EXPECT_EQ(list[2], jobs[0]);
  EXPECT_EQ(jobs[1]->GetCreationTime(), made.AddSeconds(1));
  EXPECT_EQ(jobs[2]->GetCreationTime(), made.AddSeconds(2));
}

TEST_F(TaskWorkerTest, TheNotifierShowsWorkingThenIdleWithFailuresThenIdle) {
  auto* notify = new RecordingNotify;
  mng->StartWorker(true, notify);
  HEvent gate(false, false);
  Job* failing = new Job(nullptr, "failing", &journal, [&gate](Job& j) {
    gate.Wait(PAL_WAIT_FOREVER);
    j.SetState(TASK_FAILED, "no medium", -1.0, nullptr, false);
  });
  failing->SetPermissions(true, false, true);
  ASSERT_TRUE(mng->AddTask(failing, nullptr));
  WaitSubmitted();
  ServeRequests();
  gate.Set();
  WaitSubmitted();
  ServeRequests();
  EXPECT_EQ(notify->shown, (std::vector<int32_t>{HTaskMngStateNotify::WORKER_WORKING,
                                                 HTaskMngStateNotify::WORKER_IDLE_WITH_FAILURES}));
  // Cancelling the failed job on the application thread clears the failure.
  EXPECT_TRUE(failing->RequestCancel());
  EXPECT_EQ(notify->shown.back(), HTaskMngStateNotify::WORKER_IDLE);
}

TEST_F(TaskWorkerTest, ACancelledJobIsPurgedByTheFirstAddThatFindsTheWorkerIdle) {
  auto* notify = new RecordingNotify;
  mng->StartWorker(true, notify);
  Job* failed = new Job(nullptr, "failed", &journal,
                        [](Job& j) { j.SetState(TASK_FAILED, nullptr, -1.0, nullptr, false); });
  ASSERT_TRUE(mng->AddTask(failed, nullptr));
  Wait(journal.finished);
  WaitSubmitted();  // working
  WaitSubmitted();  // idle with failures

  HEvent gate(false, false);
  ASSERT_TRUE(mng->AddTask(new Job(nullptr, "held", &journal, HeldBy(gate)), nullptr));
  Wait(journal.started);
  WaitSubmitted();  // working
  EXPECT_TRUE(failed->RequestCancel());
  ASSERT_TRUE(mng->AddTask(new Job(nullptr, "queued", &journal), nullptr));
  EXPECT_EQ(journal.deleted, 0);  // busy: nothing is purged
  EXPECT_EQ(Tasks().size(), 3u);

  gate.Set();
  WaitSubmitted();  // idle again, after both jobs ran
  EXPECT_FALSE(mng->IsBusy());
  ASSERT_TRUE(mng->AddTask(new Job(nullptr, "late", &journal), nullptr));
  EXPECT_EQ(journal.deleted, 1);
  std::vector<HTaskObject*> list = Tasks();
  EXPECT_EQ(std::find(list.begin(), list.end(), failed), list.end());
  EXPECT_EQ(list.size(), 3u);
}

// A notifier whose showing runs a step of the test. Shown on the
// application thread, it runs while the manager holds its table lock, so a
// worker that took a job from the queue waits there, before it can mark
// itself busy.
class SteppingNotify : public HTaskMngStateNotify {
 public:
  void Execute() override {
    std::function<void()> step = std::move(onShown);
    onShown = nullptr;
    if (step) step();
  }
  std::function<void()> onShown;
};

// Adding a job purges when it finds the worker idle with an empty queue,
// which it also is right after the worker took a job and before it marked
// itself busy. A job cancelled in that moment is the worker's: the purge
// leaves it (AddressSanitizer reports the use after free when it does not),
// and a later purge deletes it.
TEST_F(TaskWorkerTest, APurgeNeverFreesTheJobTheWorkerHolds) {
  auto* notify = new SteppingNotify;
  mng->StartWorker(true, notify);
  Job* failed = new Job(nullptr, "failed", &journal,
                        [](Job& j) { j.SetState(TASK_FAILED, nullptr, -1.0, nullptr, false); });
  failed->SetPermissions(true, false, true);
  ASSERT_TRUE(mng->AddTask(failed, nullptr));
  Wait(journal.finished);
  WaitSubmitted();  // working
  WaitSubmitted();  // idle with failures
  ServeRequests();
  ASSERT_TRUE(failed->RequestRetry());  // no failure left; the notifier still shows one

  Job* taken = nullptr;
  notify->onShown = [&] {
    taken = new Job(nullptr, "taken", &journal);
    ASSERT_TRUE(mng->AddTask(taken, nullptr));
    while (mng->GetQueuedCount() != 0) std::this_thread::yield();  // the worker took it
    EXPECT_TRUE(taken->RequestCancel());
    ASSERT_TRUE(mng->AddTask(new Job(nullptr, "next", &journal), nullptr));  // finds the worker "idle"
  };
  // Cancelling a task the manager does not hold clears the shown failure:
  // the notifier is shown at once, with the table lock held.
  Job outsider(nullptr, "outsider", &journal);
  EXPECT_TRUE(outsider.RequestCancel());
  ASSERT_NE(taken, nullptr);
  Wait(journal.finished);  // "next", after the worker let go of the cancelled job
  std::vector<HTaskObject*> list = Tasks();
  EXPECT_NE(std::find(list.begin(), list.end(), taken), list.end());
  EXPECT_EQ(journal.deleted, 0);

  WaitSubmitted();  // working, from the cancelled job on
  WaitSubmitted();  // idle after "next"
  ASSERT_FALSE(mng->IsBusy());
  ASSERT_TRUE(mng->AddTask(new Job(nullptr, "late", &journal), nullptr));
  list = Tasks();
  EXPECT_EQ(std::find(list.begin(), list.end(), taken), list.end());
  EXPECT_EQ(journal.deleted, 1);
}

TEST_F(TaskWorkerTest, ARetriedJobRunsAgainAtTheEndOfTheQueue) {
  mng->StartWorker(true, nullptr);
  int failures = 1;
  Job* flaky = new Job(nullptr, "flaky", &journal, [&failures](Job& j) {
    if (failures-- > 0)
      j.SetState(TASK_FAILED, "busy", -1.0, nullptr, false);
    else
      j.SetState(TASK_SUCCESS, nullptr, -1.0, nullptr, false);
  });
  flaky->SetPermissions(true, false, true);
  ASSERT_TRUE(mng->AddTask(flaky, nullptr));
  Wait(journal.finished);
  ASSERT_EQ(flaky->GetState(), TASK_FAILED);

  HEvent gate(false, false);
  ASSERT_TRUE(mng->AddTask(new Job(nullptr, "held", &journal, HeldBy(gate)), nullptr));
  Wait(journal.started);
  ASSERT_TRUE(mng->AddTask(new Job(nullptr, "queued", &journal), nullptr));
  mng->QueueRetry(flaky);
  mng->QueueRetry(flaky);  // no longer failed: nothing more is remembered
  EXPECT_EQ(flaky->GetState(), TASK_PENDING);
  mng->SubmitQueued();
  gate.Set();
  for (int i = 0; i < 3; ++i) Wait(journal.finished);
  EXPECT_EQ(journal.Runs(), (std::vector<std::string>{"flaky", "held", "queued", "flaky"}));
  EXPECT_EQ(flaky->GetState(), TASK_SUCCESS);
}

// A job that fails on the worker hands itself back for another run after a
// delay (as a send retries a server that refused it): jobs queued meanwhile
// run first, the retry runs once the time has passed, and a retry that the
// user cancels while it waits is purged and never run.
TEST_F(TaskWorkerTest, ARetryFlushedFromTheWorkerRunsAfterItsDelayAndACancelledOneNever) {
  ScopedFakeClock clock;
  mng->StartWorker(true, nullptr);
  const auto failingOnce = [&](int* failures) {
    return [this, failures](Job& j) {
      if ((*failures)-- <= 0) {
        j.SetState(TASK_SUCCESS, nullptr, -1.0, nullptr, false);
        return;
      }
      j.SetState(TASK_FAILED, "refused", -1.0, nullptr, false);
      EXPECT_TRUE(mng->AddRetryTask(&j));
      EXPECT_FALSE(mng->AddRetryTask(&j)) << "reset already: nothing failed to retry";
      mng->FlushRetryList(5000);
    };
  };
  int failures = 1, cancelledFailures = 1;
  auto* flaky = new Job(nullptr, "flaky", &journal, failingOnce(&failures));
  auto* dropped = new Job(nullptr, "dropped", &journal, failingOnce(&cancelledFailures));
  // The one to be dropped first: the worker has let go of it once the next
  // one has run.
  for (Job* j : {dropped, flaky}) {
    j->SetPermissions(true, false, true);
    ASSERT_TRUE(mng->AddTask(j, nullptr));
    Wait(journal.finished);
  }
  EXPECT_EQ(flaky->GetState(), TASK_PENDING) << "reset for its retry";
  clock->WaitForSleepers(1);
  ASSERT_TRUE(dropped->RequestCancel());
  mng->PurgeCancelledTasks();
  EXPECT_EQ(journal.deleted, 1);
  ASSERT_TRUE(mng->AddTask(new Job(nullptr, "later", &journal), nullptr));
  Wait(journal.finished);
  EXPECT_EQ(journal.Runs(), (std::vector<std::string>{"dropped", "flaky", "later"}));
  clock->Advance(5000);
  Wait(journal.finished);
  EXPECT_EQ(journal.Runs(), (std::vector<std::string>{"dropped", "flaky", "later", "flaky"}));
  EXPECT_EQ(flaky->GetState(), TASK_SUCCESS);
  // The timer sleeps on the clock no longer once nothing waits.
  mng->StopWorker(true);
  DestroyTaskMng();
  mng = GetTaskMng();
}

TEST_F(TaskWorkerTest, CancelAndPauseReachATreeRunningOnTheWorker) {
  struct Case {
    bool pause;
    int32_t runningEnd, rootEnd, laterEnd;
  };
  for (Case c : {Case{false, TASK_CANCEL, TASK_CANCEL, TASK_CANCEL}, Case{true, TASK_PAUSED, TASK_PAUSED, TASK_PAUSED}}) {
    SCOPED_TRACE(c.pause ? "pause" : "cancel");
    DestroyTaskMng();
    mng = GetTaskMng();
    mng->StartWorker(true, nullptr);
    HEvent gate(false, false);
    int32_t answer = 0;
    auto* root = new Job(nullptr, "root", &journal);
    root->SetIndependentChildren(false);
    auto* running = new Job(root, "running", &journal, [&](Job& j) {
      gate.Wait(PAL_WAIT_FOREVER);
      answer = j.SetState(TASK_ACTIVE, nullptr, 0.5, "copying", true);
      if (answer == TASK_CANCELING) j.SetState(TASK_CANCEL, nullptr, -1.0, nullptr, false);
      if (answer == TASK_PAUSING) j.SetState(TASK_PAUSED, nullptr, 0.5, nullptr, false);
    });
    auto* later = new Job(root, "later", &journal);
    root->AddChild(running, 2, 0.0);
    root->AddChild(later, 2, 0.0);
    root->SetPermissions(true, true, false);
    ASSERT_TRUE(mng->AddTask(root, nullptr));
    Wait(journal.started);  // root
    Wait(journal.started);  // running, now held
    EXPECT_TRUE(c.pause ? root->RequestPause() : root->RequestCancel());
    gate.Set();
    Wait(journal.finished);  // running; the later child is skipped
    Wait(journal.finished);  // root
    EXPECT_EQ(answer, c.pause ? TASK_PAUSING : TASK_CANCELING);
    EXPECT_EQ(running->GetState(), c.runningEnd);
    EXPECT_EQ(later->GetState(), c.laterEnd);
    EXPECT_EQ(root->GetState(), c.rootEnd);
    std::vector<std::string> runs = journal.Runs();
    EXPECT_EQ(std::count(runs.begin(), runs.end(), "later"), 0);
    mng->StopWorker(true);
  }
}

// The worker's failure scan runs while a request on the application thread
// holds a job's task locks and reports to the manager: neither may wait for
// the other.
class CancelDuringScan : public Job {
 public:
  using Job::Job;
  std::function<void()> onCancelled;
  bool OnCancelled() override {
    if (onCancelled) onCancelled();
    return true;
  }
};

TEST_F(TaskWorkerTest, TheFailureScanNeverWaitsForALockedTaskTree) {
  auto* notify = new RecordingNotify;
  mng->StartWorker(true, notify);
  auto* failed = new CancelDuringScan(nullptr, "failed", &journal,
                                      [](Job& j) { j.SetState(TASK_FAILED, nullptr, -1.0, nullptr, false); });
  ASSERT_TRUE(mng->AddTask(failed, nullptr));
  Wait(journal.finished);
  WaitSubmitted();  // working
  WaitSubmitted();  // idle with failures
  HEvent gate(false, false);
  ASSERT_TRUE(mng->AddTask(new Job(nullptr, "held", &journal, HeldBy(gate)), nullptr));
  Wait(journal.started);
  WaitSubmitted();  // working

  int32_t scanResult = -1;
  failed->onCancelled = [&] {
    // The failed job's tree is locked here. Let the worker finish and scan
    // the table, which holds this job.
    gate.Set();
    scanResult = s_submitted->Wait(6000);  // a deadlock, not a slow machine, fails this
  };
  EXPECT_TRUE(failed->RequestCancel());
  EXPECT_EQ(scanResult, PAL_OK) << "the worker's scan waited for a locked task";
  EXPECT_EQ(failed->GetState(), TASK_CANCEL);
  ServeRequests();
  EXPECT_EQ(notify->GetWorkerState(), HTaskMngStateNotify::WORKER_IDLE);
}

}  // namespace
