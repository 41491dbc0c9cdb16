// The common-dialog manager: which box each mail shows, who releases the
// record, what a confirmation answers, and the whole way from a worker
// thread's question to the answer given on the application thread.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "pal/HSemaphore.h"
#include "src/kernel/HObject.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/widgets/HCommonDlgManager.h"

namespace {

// Building a std::string from a null pointer is undefined, so null turns into a visible mark that
// also differs from an empty text.
std::string Text(const char* s) { return s ? s : "(none)"; }

// Takes the place of real boxes: it notes what would be shown and answers at once, so a
// confirmation never waits for a user.
class ScriptedPresenter : public HCommonDlgPresenter {
 public:
  // Holds copies of the texts, since the record they came from may be released before the test
  // looks at them.
  struct Box {
    Kind kind;
    std::string icon, caption, text, first, second;
  };
  intptr_t ShowBox(Kind kind, const char* icon, const char* caption, const MUFBoxInfo& info) override {
    boxes.push_back({kind, Text(icon), Text(caption), Text(info.GetText()), Text(info.GetFirstButtonText()),
                     Text(info.GetSecondButtonText())});
    return answer;
  }
  std::vector<Box> boxes;
  intptr_t answer = DLG_RESULT_OK;
};

// The operation logger and the application object, as far as boxes use them.
class Logger : public HObject {
 public:
  Logger() : HObject(nullptr, 42) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == 0x408a) reports.push_back(r.param);
  }
  std::vector<uint16_t> reports;
};

class App : public HObject {
 public:
  App() : HObject(nullptr, 1) {}
  void OnMail(HMessage& r) override {
    // The answer travels back in the mail itself. Other requests leave the result as it was.
    if (r.mailId == 0x400a && r.param == 9) r.result = modalEnable;
  }
  // 0 holds boxes back and 1 lets them through. Without an App object, as in most tests here,
  // boxes are shown as well.
  intptr_t modalEnable = 1;
};

struct FreshIds {
  FreshIds() { ResetObjectIds(); }
  ~FreshIds() { ResetObjectIds(); }
};

class CommonDlgTest : public ::testing::Test {
 protected:
  CommonDlgTest() {
    RecordApplicationThread();
    dialogs.SetPresenter(&presenter);
  }
  // The thread id outlives the fixture, so it is set back for the tests that follow.
  ~CommonDlgTest() override { SetApplicationThreadId(0); }
  // The record's address travels as the mail's data, and the result is the box's answer. The
  // temporary sender is enough because the answer is there when SendMail returns.
  intptr_t Send(int32_t mailId, MUFBoxInfo* info) {
    HObject sender;
    return sender.SendMail(COMMON_DLG_MANAGER_ID, mailId, 0, reinterpret_cast<intptr_t>(info));
  }

  // Has to stay the first member: members are built in order and destroyed in reverse, so the ids
  // are reset before the manager and the logger exist and again after both are gone.
  FreshIds ids;
  HCommonDlgManager dialogs{nullptr};
  Logger logger;
  ScriptedPresenter presenter;
};

TEST_F(CommonDlgTest, EachMailShowsItsKindOfBoxAndIsReported) {
  // Made with new and not deleted here: with a warning or an error, the record passes to the
  // receiver. The confirmation's record below can live on the stack because it stays with the
  // sender.
  Send(COMMON_DLG_MAIL_WARNING, new MUFBoxInfo("Note", "Saved.", nullptr, nullptr));
  Send(COMMON_DLG_MAIL_ERROR, new MUFBoxInfo(nullptr, "Disk full.", nullptr, nullptr));
  MUFBoxInfo question("Confirm", "Delete?", "OK", "Cancel");
  EXPECT_EQ(Send(COMMON_DLG_MAIL_CONFIRM, &question), DLG_RESULT_OK);
  EXPECT_STREQ(question.GetText(), "Delete?");  // left to the sender

  ASSERT_EQ(presenter.boxes.size(), 3u);
  EXPECT_EQ(presenter.boxes[0].kind, HCommonDlgPresenter::BOX_WARNING);
  EXPECT_EQ(presenter.boxes[0].icon, "IconWarningDlg");
  EXPECT_EQ(presenter.boxes[0].caption, "Note");
  EXPECT_EQ(presenter.boxes[1].kind, HCommonDlgPresenter::BOX_ERROR);
  EXPECT_EQ(presenter.boxes[1].icon, "IconErrorDlg");
  // The record had no caption, so the manager put in its own.
  EXPECT_EQ(presenter.boxes[1].caption, "Error");
  EXPECT_EQ(presenter.boxes[2].kind, HCommonDlgPresenter::BOX_CONFIRM);
  EXPECT_EQ(presenter.boxes[2].first, "OK");
  EXPECT_EQ(presenter.boxes[2].second, "Cancel");
  EXPECT_EQ(logger.reports, (std::vector<uint16_t>{26, 27, 28, 29, 22, 23}));
}

TEST_F(CommonDlgTest, NoBoxIsShownBeforeModalDialogsAreAllowed) {
  App app;
  app.modalEnable = 0;
  MUFBoxInfo question("Confirm", "Delete?", "OK", "Cancel");
  // The presenter would have answered OK, so this Cancel can only come from the manager.
  EXPECT_EQ(Send(COMMON_DLG_MAIL_CONFIRM, &question), DLG_RESULT_CANCEL);
  Send(COMMON_DLG_MAIL_WARNING, new MUFBoxInfo("Note", "Saved.", nullptr, nullptr));
  EXPECT_TRUE(presenter.boxes.empty());
  app.modalEnable = 1;
  // The permission is asked for again with each box, so the change takes effect at once.
  EXPECT_EQ(Send(COMMON_DLG_MAIL_CONFIRM, &question), DLG_RESULT_OK);
}

TEST_F(CommonDlgTest, HeadlessConfirmationsAnswerCancelUnlessConfigured) {
  // Without a presenter the manager falls back on its headless one, whose answer is Cancel until
  // set otherwise.
  dialogs.SetPresenter(nullptr);
  EXPECT_FALSE(ShowConfirmBox("Format the disc?", "Confirm", "OK", "Cancel"));
  dialogs.GetHeadlessPresenter().SetConfirmAnswer(DLG_RESULT_OK);
  EXPECT_TRUE(ShowConfirmBox("Format the disc?", "Confirm", "OK", "Cancel"));
  ShowMessageBox("Done.", "Note");  // answered, record released
}

TEST_F(CommonDlgTest, AWorkersQuestionIsAnsweredOnTheApplicationThread) {
  HOperationSystem::HSemaphore queued(0, 10);
  // A lambda without captures cannot reach the local semaphore, so the hook goes through this
  // static pointer.
  static HOperationSystem::HSemaphore* s_queued;
  s_queued = &queued;
  HTaskMsgManager::SetQueuedHook([] { s_queued->Post(); });
  HTaskMsgManager requests(nullptr, HTaskMsgManager::kDefaultCapacity);
  for (intptr_t answer : {DLG_RESULT_OK, DLG_RESULT_CANCEL}) {
    presenter.answer = answer;
    // -1 stands for no answer yet, distinct from both 0 and 1.
    std::atomic<int> confirmed{-1};
    std::thread worker([&] { confirmed = ShowConfirmBox("Send 3 exams?", "Confirm", "OK", "Cancel") ? 1 : 0; });
    // Waits until the worker's request is queued. An idle mail sent earlier would find nothing to
    // do, and the join below would then wait for a worker that nobody answers.
    ASSERT_EQ(queued.Wait(HOperationSystem::PAL_WAIT_FOREVER), HOperationSystem::PAL_OK);
    HObject loop;
    loop.PublishMail(2, 0, 2);  // the loop's idle mail
    worker.join();
    EXPECT_EQ(confirmed.load(), answer == DLG_RESULT_OK ? 1 : 0);
  }
  // Taken out before the semaphore goes out of scope, or a later request would post to a destroyed
  // object.
  HTaskMsgManager::SetQueuedHook(nullptr);
  ASSERT_EQ(presenter.boxes.size(), 2u);
  EXPECT_EQ(presenter.boxes[1].text, "Send 3 exams?");
}

}  // namespace
