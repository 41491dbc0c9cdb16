// Boxes and other requests asked for from any thread, carried out on the
// application thread one per idle mail 2. The test thread plays the
// application thread; workers are std::threads (and one kernel thread).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "pal/HEvent.h"
#include "pal/HPALTypes.h"
#include "pal/HSemaphore.h"
#include "src/kernel/HObject.h"
#include "src/kernel/KernelGlue.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/widgets/HCommonDlgManager.h"

namespace {

using HOperationSystem::PAL_OK;
using HOperationSystem::PAL_TIMEOUT;

// Building a std::string from null is undefined, and the marker also tells an unset field from an
// empty one.
std::string Text(const char* s) { return s ? s : "(none)"; }

// Holds copies of the texts, because the record they come from may be deleted before the test
// looks at them.
struct ShownBox {
  int32_t mailId;
  std::string caption, text, first, second;
};

// Stands in for the common-dialog manager: records each box and answers.
class FakeBoxes : public HObject {
 public:
  // Registers under the id of the real dialog manager, which is how the box mails reach this
  // object.
  FakeBoxes() : HObject(nullptr, COMMON_DLG_MANAGER_ID) {}
  void OnMail(HMessage& r) override {
    auto* info = reinterpret_cast<MUFBoxInfo*>(r.data);
    shown.push_back({r.mailId, Text(info->GetCaption()), Text(info->GetText()), Text(info->GetFirstButtonText()),
                     Text(info->GetSecondButtonText())});
    // The hook stands for the time the box is open: the box is already recorded, but the answer is
    // not yet given and the record still exists.
    if (onBox) onBox(r);
    // A confirm record stays with its sender, who reads the answer from the result field, so
    // deleting it here would free it twice.
    if (r.mailId == COMMON_DLG_MAIL_CONFIRM)
      r.result = answer;
    else
      delete info;  // message and error records are taken over
  }
  std::vector<ShownBox> shown;
  intptr_t answer = DLG_RESULT_OK;
  std::function<void(HMessage&)> onBox;
};

// Counts carried-out and released calls separately, so a test can tell that a request ended in one
// way and not the other.
class CountingRequest : public HTaskMessage {
 public:
  void Execute() override { ++executed; }
  void OnNotExecuted() override { ++released; }
  int executed = 0;
  int released = 0;
};

// Ids start from the program-start state before any member object is built.
struct FreshIds {
  FreshIds() { ResetObjectIds(); }
  ~FreshIds() { ResetObjectIds(); }
};

class TaskMsgTest : public ::testing::Test {
 protected:
  TaskMsgTest() {
    // Makes the test thread the application thread. Without it the manager could not tell direct
    // calls from those of the workers.
    RecordApplicationThread();
    // The semaphore must exist before the hook is set, since the hook posts to it. Teardown goes
    // the other way round: manager, hook, then semaphore.
    s_queued = new HOperationSystem::HSemaphore(0, 1000);
    HTaskMsgManager::SetQueuedHook(&OnQueued);
    manager = new HTaskMsgManager(nullptr, HTaskMsgManager::kDefaultCapacity);
  }
  ~TaskMsgTest() override {
    delete manager;
    HTaskMsgManager::SetQueuedHook(nullptr);
    delete s_queued;
    s_queued = nullptr;
    SetApplicationThreadId(0);
  }
  static void OnQueued() { s_queued->Post(); }
  // Returns once a worker's request has entered the queue.
  static void WaitQueued() { ASSERT_EQ(s_queued->Wait(HOperationSystem::PAL_WAIT_FOREVER), PAL_OK); }
  // The loop's idle mail 2, published as the loop does.
  static void IdleMail() {
    HObject loop;
    loop.PublishMail(2, 0, 2);
  }

  // Static because the hook is a plain function without a fixture pointer.
  inline static HOperationSystem::HSemaphore* s_queued = nullptr;
  FreshIds ids;
  HTaskMsgManager* manager = nullptr;
  std::unique_ptr<FakeBoxes> dialogs = std::make_unique<FakeBoxes>();
  FakeBoxes& boxes = *dialogs;
};

TEST_F(TaskMsgTest, OnTheApplicationThreadBoxesGoStraightToTheDialogManager) {
  ShowMessageBox("Saved.", "Note");
  ShowWarningBox("Battery low.");
  ShowErrorBox("Disk full.");
  boxes.answer = DLG_RESULT_OK;
  EXPECT_TRUE(ShowConfirmBox("Delete?", "Confirm", "OK", "Cancel"));
  boxes.answer = DLG_RESULT_CANCEL;
  EXPECT_FALSE(ShowConfirmBox("Delete?", "Confirm", "OK", "Cancel"));

  ASSERT_EQ(boxes.shown.size(), 5u);
  // Message and warning boxes share one mail id. A warning without a caption gets "Information",
  // an error has none, and the button texts are filled in only for confirm boxes.
  const ShownBox expected[] = {
      {COMMON_DLG_MAIL_WARNING, "Note", "Saved.", "(none)", "(none)"},
      {COMMON_DLG_MAIL_WARNING, "Information", "Battery low.", "(none)", "(none)"},
      {COMMON_DLG_MAIL_ERROR, "(none)", "Disk full.", "(none)", "(none)"},
      {COMMON_DLG_MAIL_CONFIRM, "Confirm", "Delete?", "OK", "Cancel"},
      {COMMON_DLG_MAIL_CONFIRM, "Confirm", "Delete?", "OK", "Cancel"},
  };
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(boxes.shown[i].mailId, expected[i].mailId);
    EXPECT_EQ(boxes.shown[i].caption, expected[i].caption);
    EXPECT_EQ(boxes.shown[i].text, expected[i].text);
    EXPECT_EQ(boxes.shown[i].first, expected[i].first);
    EXPECT_EQ(boxes.shown[i].second, expected[i].second);
  }
  EXPECT_EQ(HTaskMsgManager::PendingCount(), 0);
}

TEST_F(TaskMsgTest, WorkerGetsTheAnswerGivenOnTheApplicationThread) {
  struct Case {
    intptr_t answer;
    bool confirmed;
  };
  // The third answer, 0, shows that nothing but OK counts as a confirmation.
  for (Case c : {Case{DLG_RESULT_OK, true}, Case{DLG_RESULT_CANCEL, false}, Case{0, false}}) {
    SCOPED_TRACE(c.answer);
    boxes.shown.clear();
    boxes.answer = c.answer;
    // -1 means the worker has not returned yet, so a premature answer differs from both real ones.
    // It is atomic because the test reads it while the worker still runs.
    std::atomic<int> result{-1};
    std::thread worker([&] { result = ShowConfirmBox("Overwrite?", "Confirm", "OK", "Cancel") ? 1 : 0; });
    WaitQueued();
    // Queued, not shown: the application thread has had no idle mail yet.
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(result.load(), -1);
    IdleMail();
    worker.join();
    EXPECT_EQ(result.load(), c.confirmed ? 1 : 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].mailId, COMMON_DLG_MAIL_CONFIRM);
    EXPECT_EQ(boxes.shown[0].text, "Overwrite?");
    EXPECT_EQ(boxes.shown[0].first, "OK");
  }
}

TEST_F(TaskMsgTest, WorkerMessageBoxReturnsOnlyAfterTheBoxClosed) {
  std::atomic<bool> returned{false};
  // Starts as true so that the test also fails if the box hook never runs.
  bool returnedWhileOpen = true;
  boxes.onBox = [&](HMessage&) { returnedWhileOpen = returned.load(); };
  std::thread worker([&] {
    ShowErrorBox("Write failed.");
    returned = true;
  });
  WaitQueued();
  IdleMail();
  worker.join();
  EXPECT_FALSE(returnedWhileOpen);
  EXPECT_TRUE(returned.load());
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].mailId, COMMON_DLG_MAIL_ERROR);
}

TEST_F(TaskMsgTest, RequestsWaitWhileBusyAndRunOnePerIdleMailInOrder) {
  std::thread first([] { ShowMessageBox("first", "A"); });
  // Waiting before the second thread starts fixes the order in the queue; otherwise either request
  // could come first.
  WaitQueued();
  std::thread second([] { ShowWarningBox("second"); });
  WaitQueued();
  EXPECT_EQ(HTaskMsgManager::PendingCount(), 2);
  EXPECT_TRUE(boxes.shown.empty());

  // Other mails do not serve the queue.
  HObject loop;
  loop.PublishMail(1, 0, 0);
  EXPECT_EQ(HTaskMsgManager::PendingCount(), 2);

  IdleMail();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "first");
  EXPECT_EQ(HTaskMsgManager::PendingCount(), 1);
  IdleMail();
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[1].text, "second");
  EXPECT_EQ(boxes.shown[1].caption, "Information");
  first.join();
  second.join();
  // With the queue empty there is nothing to carry out, which is reported as false.
  EXPECT_FALSE(HTaskMsgManager::ExecuteNext());
}

TEST_F(TaskMsgTest, ARefusedRequestDoesNotLeaveTheWorkerWaiting) {
  delete manager;
  manager = new HTaskMsgManager(nullptr, 2);  // one request can wait
  std::atomic<int> firstResult{-1};
  std::thread first([&] { firstResult = ShowConfirmBox("first?", "Confirm", "OK", "Cancel") ? 1 : 0; });
  WaitQueued();

  // The queue is full: the second asker is told at once.
  bool confirmed = true;
  CountingRequest refused;
  bool submitted = true;
  std::thread second([&] {
    confirmed = ShowConfirmBox("second?", "Confirm", "OK", "Cancel");
    submitted = HTaskMsgManager::Submit(&refused, true);
  });
  // The join comes before any idle mail, so it would hang here if a refused asker were left
  // waiting.
  second.join();
  EXPECT_FALSE(confirmed);
  EXPECT_FALSE(submitted);
  EXPECT_EQ(refused.GetOutcome(), HTaskMessage::OUTCOME_REFUSED);
  // A refused request is released exactly once, although it never entered the queue.
  EXPECT_EQ(refused.released, 1);
  EXPECT_EQ(refused.executed, 0);

  // The refusal leaves the waiting request untouched, and it is still served normally.
  IdleMail();
  first.join();
  EXPECT_EQ(firstResult.load(), 1);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "first?");
}

TEST_F(TaskMsgTest, BeforeAnyManagerWorkersAreRefusedAtOnce) {
  delete manager;
  // Cleared so that the fixture's destructor deletes nothing a second time.
  manager = nullptr;
  std::thread worker([] { EXPECT_FALSE(ShowConfirmBox("x", "Confirm", "OK", "Cancel")); });
  worker.join();
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(TaskMsgTest, AtShutDownAWaitingWorkerIsReleasedWithCancel) {
  enum class How { CloseQueue, DestroyManager };
  for (How how : {How::CloseQueue, How::DestroyManager}) {
    SCOPED_TRACE(static_cast<int>(how));
    // The first turn uses the fixture's manager. Each turn ends without one, so the second has to
    // create its own with an open queue.
    if (!manager) manager = new HTaskMsgManager(nullptr, HTaskMsgManager::kDefaultCapacity);
    boxes.answer = DLG_RESULT_OK;  // would confirm, had it been shown
    std::atomic<int> result{-1};
    CountingRequest plain;
    std::atomic<bool> plainSubmitted{true};
    std::thread worker([&] { result = ShowConfirmBox("Quit?", "Confirm", "OK", "Cancel") ? 1 : 0; });
    WaitQueued();
    std::thread other([&] { plainSubmitted = HTaskMsgManager::Submit(&plain, true); });
    // Both requests must be in the queue before it closes; one arriving later would be refused
    // rather than cancelled.
    WaitQueued();

    if (how == How::CloseQueue) {
      HTaskMsgManager::CloseRequestQueue();
    } else {
      delete manager;
      manager = nullptr;
    }
    worker.join();
    other.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_FALSE(plainSubmitted.load());
    // Cancelled means the request was accepted and then dropped, unlike refused, which means it
    // never got in.
    EXPECT_EQ(plain.GetOutcome(), HTaskMessage::OUTCOME_CANCELLED);
    EXPECT_EQ(plain.executed, 0);
    EXPECT_FALSE(HTaskMsgManager::IsRequestQueueOpen());

    // Later askers are refused instead of waiting for a loop that is gone.
    std::thread late([] { EXPECT_FALSE(ShowConfirmBox("Again?", "Confirm", "OK", "Cancel")); });
    late.join();
    IdleMail();
    EXPECT_TRUE(boxes.shown.empty());
    delete manager;
    manager = nullptr;
  }
}

TEST_F(TaskMsgTest, BoxesOfSeveralWorkersNestInsideOneAnother) {
  std::atomic<int> a{-1}, b{-1};
  std::thread first([&] { a = ShowConfirmBox("outer", "Confirm", "OK", "Cancel") ? 1 : 0; });
  WaitQueued();
  std::thread second([&] { b = ShowConfirmBox("inner", "Confirm", "OK", "Cancel") ? 1 : 0; });
  WaitQueued();
  int depth = 0;
  int deepest = 0;
  boxes.onBox = [&](HMessage&) {
    ++depth;
    deepest = std::max(deepest, depth);
    // The open box's nested loop makes idle mails too.
    IdleMail();
    --depth;
  };
  IdleMail();
  first.join();
  second.join();
  EXPECT_EQ(deepest, 2);
  EXPECT_EQ(a.load(), 1);
  EXPECT_EQ(b.load(), 1);
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[0].text, "outer");
  EXPECT_EQ(boxes.shown[1].text, "inner");
}

TEST_F(TaskMsgTest, SubmitOnTheApplicationThreadRunsAtOnceWithoutTheEvent) {
  CountingRequest request;
  EXPECT_TRUE(HTaskMsgManager::Submit(&request, true));
  EXPECT_EQ(request.executed, 1);
  EXPECT_EQ(HTaskMsgManager::PendingCount(), 0);
  // The request ran directly, so nobody waits on its event and it stays unset. A request served
  // from the queue does set it, as the next test shows.
  EXPECT_EQ(request.GetCompletionEvent()->Wait(0), PAL_TIMEOUT);
}

TEST_F(TaskMsgTest, ARequestSubmittedWithoutWaitingRunsLater) {
  CountingRequest request;
  bool submitted = false;
  std::thread worker([&] { submitted = HTaskMsgManager::Submit(&request, false); });
  // Submit returns as soon as the request is queued, so the worker can end first. The request
  // itself must live until it has been carried out, which is why it belongs to the test and not to
  // the worker.
  worker.join();
  EXPECT_TRUE(submitted);
  EXPECT_EQ(request.executed, 0);
  IdleMail();
  EXPECT_EQ(request.executed, 1);
  EXPECT_EQ(request.GetCompletionEvent()->Wait(0), PAL_OK);
}

TEST_F(TaskMsgTest, WithdrawnRequestIsNeverCarriedOut) {
  CountingRequest request;
  std::thread worker([&] {
    HTaskMsgManager::Submit(&request, false);
    HTaskMsgManager::Submit(&request, false);
  });
  worker.join();
  EXPECT_EQ(HTaskMsgManager::PendingCount(), 2);
  // Takes out every entry of this request, here two at once. An owner needs this before destroying
  // a request that may still be queued, since the queue refers to the object itself.
  HTaskMsgManager::Withdraw(&request);
  EXPECT_EQ(HTaskMsgManager::PendingCount(), 0);
  IdleMail();
  EXPECT_EQ(request.executed, 0);
}

// Bundles the request and the result so that both reach the kernel thread through its single
// pointer argument, and stay valid after that thread has ended.
struct KernelAsker {
  CountingRequest request;
  std::atomic<int> result{-1};
  static void Entry(void* self) {
    auto* a = static_cast<KernelAsker*>(self);
    a->result = HTaskMsgManager::Submit(&a->request, true) ? 1 : 0;
  }
};

TEST_F(TaskMsgTest, AStoppedAskerTakesItsRequestBack) {
  KernelAsker asker;
  KernelHandle thread = KernelCreateThreadWithPriority(&KernelAsker::Entry, &asker, 0, 0);
  ASSERT_NE(thread, nullptr);
  WaitQueued();
  // Stopping the thread cuts its wait short; the request must not stay
  // queued once the asker has gone.
  EXPECT_EQ(KernelTerminateThread(thread), 0);
  KernelCloseHandle(thread);
  // The change from -1 to 0 shows that Submit returned and Entry ran on to its end, so the asker
  // had the chance to withdraw its request.
  EXPECT_EQ(asker.result.load(), 0);
  EXPECT_EQ(asker.request.GetOutcome(), HTaskMessage::OUTCOME_CANCELLED);
  EXPECT_EQ(HTaskMsgManager::PendingCount(), 0);
  IdleMail();
  EXPECT_EQ(asker.request.executed, 0);
}

TEST_F(TaskMsgTest, WithoutADialogManagerBoxesAreDroppedCleanly) {
  // The boxes member refers to the object destroyed here and must not be used in the rest of this
  // test.
  dialogs.reset();
  // The records nobody takes over are released (the leak checker watches).
  ShowMessageBox("lost", "Note");
  ShowErrorBox("lost");
  // With nobody to answer, a confirm box counts as not confirmed.
  EXPECT_FALSE(ShowConfirmBox("lost?", "Confirm", "OK", "Cancel"));
}

TEST_F(TaskMsgTest, TheBaseRequestShowsAPlaceholderWarning) {
  HTaskMessage plain;
  // Called directly, without the queue. A request type that does not override Execute shows its
  // class name in a warning box instead of doing any work.
  plain.Execute();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].mailId, COMMON_DLG_MAIL_WARNING);
  EXPECT_EQ(boxes.shown[0].text, "HTaskMessage");
  EXPECT_EQ(boxes.shown[0].caption, "Warning");
}

}  // namespace
