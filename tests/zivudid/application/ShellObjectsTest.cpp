/*
 * Checks shell objects by the mail they exchange: each test builds the real object, puts small
 * fakes under the ids it talks to, sends a mail and compares the result and the fakes' notes.
 * Objects find each other by id alone, so the fakes must be alive while mail is sent. The fixture
 * resets the ids around each test, and ruler replies come back through a kernel queue instead of
 * the mail's result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/kernel/HMail.h"
#include "src/kernel/KernelGlue.h"
#include "zivudid/application/HShellObjects.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/arch/HLogicalPanel.h"

namespace {

// Answers every mail with a fixed result and notes it.
class MailPeer : public HObject {
 public:
  MailPeer(int32_t id, intptr_t answer) : HObject(nullptr, id), m_answer(answer) {}
  void OnMail(HMessage& r) override {
    mails.push_back(r.mailId);
    r.result = m_answer;
  }
  std::vector<int32_t> mails;

 private:
  intptr_t m_answer;
};

class ShellObjectsTest : public ::testing::Test {
 protected:
  ShellObjectsTest() { ResetObjectIds(); }
  ~ShellObjectsTest() override {
    // A failed ASSERT leaves the test body early, past its own detaching, and the queue's slots
    // are on that body's stack.
    SetDebugReplyQueue(nullptr);
    ResetObjectIds();
  }
};

TEST_F(ShellObjectsTest, ThePowerSaveControllerSeesPanelInputsFirst) {
  HPanelMonitor monitor(nullptr);
  MailPeer listener(600, 0);
  listener.SubscribeMail(591, ANY_SENDER);
  HObject panel;
  struct Case {
    intptr_t powerSaveAnswer;
    // An answer of 1 from the controller ends the matter: the sender gets 1 and mail 591 is not
    // announced. With 0 the listener hears 591 once and the sender gets 0.
    intptr_t result;
    size_t announced;
  } cases[] = {{1, 1, 0}, {0, 0, 1}};
  for (const Case& c : cases) {
    // Lives for one pass only, so the next case can take the same id with another answer.
    MailPeer powerSave(POWER_SAVE_CONTROLLER_ID, c.powerSaveAnswer);
    listener.mails.clear();
    EXPECT_EQ(panel.SendMail(PANEL_MONITOR_ID, PANEL_MAIL_TARGET_RECORD, 0, 1234), c.result);
    EXPECT_EQ(powerSave.mails, std::vector<int32_t>{590});
    EXPECT_EQ(listener.mails.size(), c.announced);
  }
  listener.UnsubscribeMail(591, ANY_SENDER);

  // Idle states route the panel's inputs here; leaving them ends that.
  MailPeer control(PANEL_OBJECT_ID, 0);
  // Here 600 is a mail id, unrelated to the listener's object id above.
  panel.SendMail(PANEL_MONITOR_ID, 600, 0, 0);
  panel.SendMail(PANEL_MONITOR_ID, 601, 0, 0);
  EXPECT_EQ(control.mails, (std::vector<int32_t>{PANEL_MAIL_SET_TARGET, PANEL_MAIL_RELEASE_TARGET}));
}

// The imaging core answers the ruler queries with a text of its own.
class ImagingCore : public HObject {
 public:
  ImagingCore() : HObject(nullptr, IMAGING_SYSTEM_ID) {}
  void OnMail(HMessage& r) override {
    asked.push_back(reinterpret_cast<const char*>(r.data));
    // The result points into this object's own string, so it holds only while the core lives and
    // `answer` is unchanged.
    r.result = reinterpret_cast<intptr_t>(answer.c_str());
  }
  std::vector<std::string> asked;
  std::string answer = "ruler 1.5";
};

TEST_F(ShellObjectsTest, RulerQueriesAreAnsweredIntoTheConsolesQueue) {
  HDebugCmd debug(nullptr);
  ImagingCore core;
  HMessage slots[4];
  KernelMsgQueue* queue = KernelCreateMsgQueue(slots, sizeof slots, sizeof(HMessage));
  SetDebugReplyQueue(queue);
  HObject console;
  struct Case {
    uint16_t param;
    const char* asked;
    // Param 2 asks the core nothing, yet an empty text is still queued.
    const char* reply;
  } cases[] = {{0, "Query C Ruler Param", "ruler 1.5"}, {1, "Query D Ruler Param", "ruler 1.5"}, {2, nullptr, ""}};
  for (const Case& c : cases) {
    core.asked.clear();
    console.PublishMail(DEBUG_MAIL_RULER_QUERY, c.param, 0);
    EXPECT_EQ(core.asked, c.asked ? std::vector<std::string>{c.asked} : std::vector<std::string>{});
    HMessage reply;
    uint32_t length = 0;
    ASSERT_EQ(KernelReceiveMsg(queue, &reply, sizeof reply, &length, 0), 0) << c.param;
    EXPECT_EQ(reply.mailId, DEBUG_MAIL_RULER_QUERY);
    EXPECT_EQ(reply.param, DEBUG_REPLY_BYTES);
    auto* text = reinterpret_cast<char*>(reply.data);
    EXPECT_STREQ(text, c.reply);
    delete[] text;  // the console releases what it took
  }
  // A full queue drops the reply (and its text, which nobody will free).
  for (int i = 0; i < 5; ++i) console.PublishMail(DEBUG_MAIL_RULER_QUERY, 2, 0);
  HMessage reply;
  // Each text taken out is owned by the receiver, so draining the queue must also free it.
  uint32_t length = 0;
  while (KernelReceiveMsg(queue, &reply, sizeof reply, &length, 0) == 0) delete[] reinterpret_cast<char*>(reply.data);
  // Detached before the queue is deleted, so that no later reply can go to it.
  SetDebugReplyQueue(nullptr);
  KernelDeleteMsgQueue(queue);
}

TEST_F(ShellObjectsTest, TheOtherMenuIsNotShownUntilItIsBuilt) {
  HOtherMenuMng menu(nullptr);
  HObject asker;
  EXPECT_EQ(asker.SendMail(OTHER_MENU_MANAGER_ID, 24970, 0, 0), 0);
}

}  // namespace
