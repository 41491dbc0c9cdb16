/*
 * Exercises a bounded message queue shared between an owner, which attaches a handler and pumps,
 * and other threads, which post without waiting or send and wait for an answer. Messages reach the
 * handler in the order they were queued, except that the owner's own send is handled directly. The
 * tests also cover a full box, a send that times out, closing, and waiting on the box together
 * with other objects.
 */
#include <atomic>
#include <vector>

#include "pal/HEvent.h"
#include "pal/HMailbox.h"
#include "pal/HPALFactory.h"
#include "PalTestSupport.h"

using namespace paltest;

namespace {

constexpr uint32_t kQuit = 99;
constexpr uint32_t kDouble = 4;

// Records what reaches it; doubles wparam for kDouble.
class Recorder : public HMailboxHandler {
 public:
  intptr_t OnMailboxMessage(uint32_t id, uintptr_t wparam, intptr_t lparam) override {
    ids.push_back(id);
    lparams.push_back(lparam);
    if (id == kQuit) quit = true;
    return id == kDouble ? static_cast<intptr_t>(wparam * 2) : 0;
  }
  std::vector<uint32_t> ids;
  std::vector<intptr_t> lparams;
  bool quit = false;
};

}  // namespace

TEST(Mailbox, OwnerPumpsPostsAndSendsInOrder) {
  HMailbox box(8);
  Recorder recorder;  // touched by the owner only until it has ended
  HEvent attached(false, false);
  FnTask owner([&](FnTask&) {
    box.Attach(&recorder);
    attached.Set();
    while (!recorder.quit) {
      if (box.Wait(PAL_WAIT_FOREVER) != PAL_OK) return 1;
      box.Pump();
    }
    return 0;
  });
  owner.Resume();
  // Wait until the owner has attached, so that the messages below come from a thread that is not
  // the owner.
  ASSERT_EQ(attached.Wait(PAL_WAIT_FOREVER), PAL_OK);

  const intptr_t address = reinterpret_cast<intptr_t>(&recorder);  // words carry addresses
  EXPECT_EQ(box.Post(1), PAL_OK);
  EXPECT_EQ(box.Post(2, 0, address), PAL_OK);
  EXPECT_EQ(box.Post(3), PAL_OK);
  intptr_t result = 0;
  EXPECT_EQ(box.Send(kDouble, 21, 0, &result, PAL_WAIT_FOREVER), PAL_OK);
  EXPECT_EQ(result, 42);
  EXPECT_EQ(box.Post(kQuit), PAL_OK);
  // The quit message ends the owner's loop; only after the task has ended may this thread read the
  // recorder.
  ASSERT_EQ(owner.Wait(PAL_WAIT_FOREVER), PAL_OK);
  EXPECT_EQ(recorder.ids, (std::vector<uint32_t>{1, 2, 3, kDouble, kQuit}));
  EXPECT_EQ(recorder.lparams[1], address);
}

TEST(Mailbox, RefusesWhenFull) {
  HMailbox box(2);
  EXPECT_EQ(box.Post(1), PAL_OK);
  EXPECT_EQ(box.Post(2), PAL_OK);
  EXPECT_EQ(box.Post(3), PAL_FULL);
  intptr_t result = 0;
  EXPECT_EQ(box.Send(4, 0, 0, &result, 0), PAL_FULL);
  EXPECT_EQ(box.Pending(), 2);
}

TEST(Mailbox, TimedOutSendIsWithdrawn) {
  HMailbox box(4);
  intptr_t result = -1;
  // Nobody is attached to pump, so the send gives up after its timeout of 2 and leaves result at
  // -1. The message is taken back too: the later pump handles one message, 7.
  EXPECT_EQ(box.Send(kDouble, 5, 0, &result, 2), PAL_TIMEOUT);
  EXPECT_EQ(result, -1);
  Recorder recorder;
  box.Attach(&recorder);
  box.Post(7);
  EXPECT_EQ(box.Pump(), 1);
  EXPECT_EQ(recorder.ids, (std::vector<uint32_t>{7}));
  EXPECT_EQ(box.Pending(), 0);
}

TEST(Mailbox, SendFromTheOwnerRunsAtOnce) {
  HMailbox box(1);
  Recorder recorder;
  box.Attach(&recorder);
  box.Post(1);  // the box is full, yet the owner's own send needs no slot
  intptr_t result = 0;
  EXPECT_EQ(box.Send(kDouble, 8, 0, &result, PAL_WAIT_FOREVER), PAL_OK);
  EXPECT_EQ(result, 16);
  // Message 1 is still queued, as nothing has pumped the box; the direct send went past it.
  EXPECT_EQ(recorder.ids, (std::vector<uint32_t>{kDouble}));
}

TEST(Mailbox, CloseAnswersWaitingSendersAndRefusesMore) {
  HMailbox box(4);
  std::atomic<int32_t> sent{-1};
  FnTask sender([&](FnTask&) {
    intptr_t r = 0;
    sent = box.Send(1, 0, 0, &r, PAL_WAIT_FOREVER);
    return 0;
  });
  sender.Resume();
  // One pending message proves the send is queued, so Close meets a waiting sender rather than one
  // yet to start.
  AwaitTrue([&] { return box.Pending() == 1; });
  box.Close();
  sender.Wait(PAL_WAIT_FOREVER);
  EXPECT_EQ(sent, PAL_FAILED);
  EXPECT_EQ(box.Post(2), PAL_FAILED);
  EXPECT_EQ(box.Pending(), 0);
}

TEST(Mailbox, IsWaitableWithOtherObjects) {
  HMailbox box(4);
  HEvent other(false, false);
  HWaitable* objects[] = {other.GetWaitable(), box.GetWaitable()};
  EXPECT_EQ(WaitForObjects(objects, 2, false, 0), PAL_TIMEOUT);
  box.Post(5);
  int32_t index = -1;
  EXPECT_EQ(WaitForObjects(objects, 2, false, PAL_WAIT_FOREVER, &index), PAL_OK);
  // The index is the position in objects, where the box comes second.
  EXPECT_EQ(index, 1);
  EXPECT_EQ(box.Wait(0), PAL_OK);  // stays signalled until pumped
  Recorder recorder;
  box.Attach(&recorder);
  box.Pump();
  EXPECT_EQ(box.Wait(0), PAL_TIMEOUT);
}
