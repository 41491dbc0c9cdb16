// The background send's task notifier: what each call leaves in the task
// status registry the task screens read.
#include <gtest/gtest.h>

#include <memory>

#include "src/kernel/HMail.h"
#include "src/kernel/KernelGlue.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HDicomSendToTask.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HDicomTaskNotifyer.h"
#include "zivudid/component/patient/HPatTaskInfoRegistry.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/widgets/HHelpBarResManager.h"

namespace {

// Drives the task notifier, the per-task handle and a send's tree leaf, then reads back what they
// left in shared places. The first two tests add a pending task to the process-wide registry, call
// the notifier or handle with its number, and compare a copy of the stored record. The fixture
// destroys the registry after each of them, so no task carries over. The last test stands outside
// the fixture: it installs its own message queue as the application's and reads the help bar
// messages from it.
class TaskNotifyer : public ::testing::Test {
 protected:
  void TearDown() override { HPatTaskInfoRegistry::Destroy(); }
  static int32_t NewTask() {
    auto record = std::make_unique<HPAT_TASK_INFO>();
    record->taskNumber = HPatTaskInfoRegistry::NewTaskNumber();
    record->status = HPAT_TASK_INFO::kPending;
    // Read before the move below, which leaves `record` empty.
    const int32_t number = record->taskNumber;
    HPatTaskInfoRegistry::Instance().AddTask(std::move(record));
    return number;
  }
  // Returns a copy, so later calls on the task do not change it. An unknown number fails the test
  // but does not stop it, and the caller then gets a default record.
  static HPAT_TASK_INFO Stored(int32_t number) {
    HPAT_TASK_INFO out;
    EXPECT_TRUE(HPatTaskInfoRegistry::Instance().GetTaskDetails(number, out));
    return out;
  }
};

TEST_F(TaskNotifyer, EachCallLeavesItsStateProgressAndTextInTheRegistry) {
  HDicomTaskBKNotifyer notifyer;
  const int32_t task = NewTask();
  // The cases run in order on one task, so each also shows that the state before it is replaced:
  // the total of 7 gives way to 100, and "finished" after two failures no longer counts as failed.
  // Finished and failed tasks still count as active; of these calls only cancelling ends that.
  struct Case {
    const char* what;
    void (*call)(HDicomTaskBKNotifyer&, int32_t);
    int32_t status, progress, total;
    const char* failure;  // null: no failure recorded
    bool active, failed;
  } cases[] = {
      {"progress", [](HDicomTaskBKNotifyer& n, int32_t t) { n.SetProgress(t, 3, 7); }, 1, 3, 7, nullptr, true, false},
      {"value", [](HDicomTaskBKNotifyer& n, int32_t t) { n.SetProgressValue(t, 0.75); }, 1, 75, 100, nullptr, true,
       false},
      {"failed without text", [](HDicomTaskBKNotifyer& n, int32_t t) { n.SetFailed(t, nullptr); }, 3, 0, 100, "", true,
       true},
      {"failed", [](HDicomTaskBKNotifyer& n, int32_t t) { n.SetFailed(t, "Time out"); }, 3, 0, 100, "Time out", true,
       true},
      {"finished", [](HDicomTaskBKNotifyer& n, int32_t t) { n.SetFinished(t); }, 2, 100, 100, nullptr, true, false},
      {"cancelled", [](HDicomTaskBKNotifyer& n, int32_t t) { n.SetCancelled(t); }, 7, 0, 100, nullptr, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.call(notifyer, task);
    const HPAT_TASK_INFO stored = Stored(task);
    EXPECT_EQ(stored.status, c.status);
    EXPECT_EQ(stored.progress, c.progress);
    EXPECT_EQ(stored.progressTotal, c.total);
    if (c.failure) {
      // Has to stop the test when nothing is stored, because the next line dereferences it.
      ASSERT_TRUE(stored.failure);
      EXPECT_EQ(*stored.failure, c.failure);
    }
    EXPECT_EQ(notifyer.IsActive(task), c.active);
    EXPECT_EQ(notifyer.IsFailed(task), c.failed);
  }
  // A number the registry does not hold is neither made nor active.
  notifyer.SetFinished(task + 100);
  HPAT_TASK_INFO unknown;
  EXPECT_FALSE(HPatTaskInfoRegistry::Instance().GetTaskDetails(task + 100, unknown));
  EXPECT_FALSE(notifyer.IsActive(task + 100));
  EXPECT_FALSE(notifyer.RemoveTask(task + 100));
  EXPECT_TRUE(notifyer.RemoveTask(task));
  EXPECT_FALSE(HPatTaskInfoRegistry::Instance().GetTaskDetails(task, unknown));
}

// Without an installed factory the handle still reaches the registry: a
// send's end is never lost.
TEST_F(TaskNotifyer, TheHandleTellsItsOwnTaskAlsoWithoutAFactory) {
  // The second task is left alone, to show that the handle changes its own number only.
  const int32_t task = NewTask(), other = NewTask();
  HDicomTaskNotifyHandle handle(task);
  EXPECT_EQ(handle.GetTaskId(), task);
  handle.SetFailed("Connection failed");
  EXPECT_TRUE(handle.IsFailed());
  EXPECT_EQ(Stored(other).status, HPAT_TASK_INFO::kPending);
}

// A server's row that changes with a reason says it on the help bar as
// well, "DICOM " first and 255 characters in all; a change without one says
// nothing there.
TEST(DicomTaskState, AChangeWithAReasonPutsItOnTheHelpBar) {
  alignas(HMessage) static uint8_t buffer[8 * sizeof(HMessage)];
  KernelMsgQueue* queue = KernelCreateMsgQueue(buffer, sizeof buffer, sizeof(HMessage));
  ASSERT_NE(queue, nullptr);
  SetAppMsgQueue(queue);
  // Declared after the null check and before the leaf, so it runs on every later exit and after
  // the leaf is gone. The queue is uninstalled first and then deleted, so the application never
  // holds a deleted one.
  struct Undo {
    KernelMsgQueue* queue;
    ~Undo() {
      SetAppMsgQueue(nullptr);
      KernelDeleteMsgQueue(queue);
    }
  } undo{queue};
  // Takes at most one message per call. "none" means that nothing was received or that the message
  // was not a transient help bar text.
  const auto published = [&]() -> std::string {
    HMessage m;
    uint32_t length = 0;
    if (KernelReceiveMsg(queue, &m, sizeof m, &length, 0) != 0 || m.mailId != HELP_BAR_MAIL_TRANSIENT || m.param != 1)
      return "none";
    return reinterpret_cast<const char*>(m.data);
  };
  HDicomSendToTransLeaf leaf(nullptr, "PACS", "VET-1", "Rex", 1);
  leaf.SetTaskState(TASK_ACTIVE, nullptr, 0.5);
  EXPECT_EQ(published(), "none");
  leaf.SetTaskState(TASK_FAILED, "Connection failed", -1.0);
  EXPECT_EQ(leaf.GetState(), TASK_FAILED);
  EXPECT_EQ(published(), "DICOM Connection failed");
  const std::string longText(300, 'x');
  // The prefix takes 6 of the 255 characters, so 249 of the 300 remain.
  EXPECT_EQ(HDicomNotifyProcessProxy::HelpBarLine(longText.c_str()), "DICOM " + std::string(249, 'x'));
}

}  // namespace
