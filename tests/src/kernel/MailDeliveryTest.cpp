/*
 * Exercises the kernel's mail calls from the outside: direct sends, publications to subscribers,
 * the bounded post queue, child mails, notifications to parents, and key and UI input. Most tests
 * build a small object tree on the stack and let Recorder objects append entries such as "A:700"
 * to the shared log, so an expected vector fixes both who was called and in which order. Handlers
 * placed in onMail set results, or change subscriptions in the middle of a delivery. Tests with
 * several phases clear the log between them. The last test works on the queue template by itself,
 * without the fixture.
 */
#include "KernelFixture.h"

#include <thread>

// The log cannot show when a subscription node is given back, so the tests read the pool's free
// count directly.
int32_t SubscriberPoolFreeCount();
bool HasValidSubscription(int32_t mailId, const HObject* subscriber);

namespace {

using MailDelivery = KernelTest;

TEST_F(MailDelivery, SendFindsTheReceiverAndReturnsItsResult) {
  HObject root(nullptr, 1);
  Recorder target(&root, 77, "T", &log);
  // The handler's result travels back through SendMail: data 21 doubled gives the 42 expected
  // below.
  target.onMail = [](HMessage& r) { r.result = r.data * 2; };
  HObject sender(&root, 78);
  EXPECT_EQ(sender.SendMail(77, 500, 3, 21), 42);
  EXPECT_EQ(target.last.sender, &sender);
  EXPECT_EQ(target.last.receiver, reinterpret_cast<intptr_t>(&target));
  EXPECT_EQ(target.last.param, 3);
  EXPECT_EQ(sender.SendMail(4711, 500, 0, 0), 0);  // nobody holds that id

  // A data word carries a full address on this platform.
  int value = 5;
  // The send is synchronous, so the address of a local variable stays valid for as long as the
  // handler reads through it.
  target.onMail = [&](HMessage& r) { r.result = *reinterpret_cast<int*>(r.data); };
  EXPECT_EQ(sender.SendMail(77, 501, 0, reinterpret_cast<intptr_t>(&value)), 5);
  // The handler must go before the next send, whose data word is a packed number and not an
  // address to read through.
  target.onMail = nullptr;

  // Each half is cut to its width before packing. For param, 0x1FF keeps 0xFF as the high byte and
  // 0x02 is the low one, giving 0xFF02. For data, -1 keeps 0xFFFF and 0x12345 keeps 0x2345, giving
  // 0xFFFF2345, which is then sign-extended from 32 bits to the full data word.
  sender.SendMailPackBoth(77, 502, 0x1FF, 0x02, -1, 0x12345);
  EXPECT_EQ(target.last.param, 0xFF02);
  EXPECT_EQ(target.last.data, static_cast<intptr_t>(static_cast<int32_t>(0xFFFF2345)));
}

TEST_F(MailDelivery, PublishGoesNewestFirstAndStopsAtAHandledRecord) {
  HObject root(nullptr, 1);
  Recorder a(&root, 0, "A", &log), b(&root, 0, "B", &log), c(&root, 0, "C", &log);
  HObject nine(&root, 9), other(&root, 50);
  a.SubscribeMail(700, ANY_SENDER);
  b.SubscribeMail(700, ANY_SENDER);
  // C filters on sender 9. The mail from object 50 therefore passes it by, while the one from
  // object 9 reaches it first, as C subscribed last.
  c.SubscribeMail(700, 9);
  other.PublishMail(700, 0, 0);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"B:700", "A:700"}));

  log.entries.clear();
  nine.PublishMail(700, 0, 0);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"C:700", "B:700", "A:700"}));

  log.entries.clear();
  b.onMail = [](HMessage& r) {
    // Marking the record ends the walk at B, so A is not called and B's result 9 is what
    // PublishMail returns.
    MarkHandled(r);
    r.result = 9;
  };
  EXPECT_EQ(other.PublishMail(700, 0, 0), 9);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"B:700"}));
}

TEST_F(MailDelivery, DynamicIdsWorkAsSenderFilters) {
  HObject root(nullptr, 1);
  Recorder listener(&root, 0, "L", &log);
  HObject dynamicSender(&root, HObject::AutoId{});
  // 0xFFFF >> 1 is 32767, the largest signed 16-bit number. A dynamic id lies above it, so a
  // filter narrowed to that type would no longer match its sender.
  ASSERT_GT(dynamicSender.GetObjectId(), 0xFFFF >> 1);
  listener.SubscribeMail(800, dynamicSender.GetObjectId());
  dynamicSender.PublishMail(800, 0, 0);
  HObject someoneElse(&root, HObject::AutoId{});
  someoneElse.PublishMail(800, 0, 0);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"L:800"}));
  listener.UnsubscribeMail(800, dynamicSender.GetObjectId());
  EXPECT_FALSE(HasValidSubscription(800, &listener));
}

TEST_F(MailDelivery, MailIdsOutsideThePublishTableAreRefused) {
  HObject root(nullptr, 1);
  Recorder a(&root, 0, "A", &log);
  // 5632 is refused here and 5631 accepted at the end, which pins the limit exactly. Negative ids
  // are refused as well.
  EXPECT_FALSE(a.SubscribeMail(5632, ANY_SENDER));
  EXPECT_FALSE(a.SubscribeMail(-1, ANY_SENDER));
  EXPECT_EQ(root.PublishMail(5632, 0, 0), 0);
  EXPECT_EQ(root.PublishMail(0x7FFFFFFF, 0, 0), 0);
  // This call returns nothing to check; the point is that an id outside the table leaves
  // everything as it was.
  a.UnsubscribeMail(99999, ANY_SENDER);
  EXPECT_TRUE(log.entries.empty());
  EXPECT_TRUE(a.SubscribeMail(5631, ANY_SENDER));
}

TEST_F(MailDelivery, SubscriptionChangesDuringADelivery) {
  HObject root(nullptr, 1);
  Recorder a(&root, 0, "A", &log), b(&root, 0, "B", &log), d(&root, 0, "D", &log);
  // Taken before any subscription. At the end A and D hold one node each, hence freeBefore - 2; a
  // node of B still in use would make it one less.
  const int32_t freeBefore = SubscriberPoolFreeCount();
  b.SubscribeMail(700, ANY_SENDER);
  a.SubscribeMail(700, ANY_SENDER);  // A is called before B
  a.onMail = [&](HMessage&) {
    // B is next in the walk but must no longer be called once it has unsubscribed. D joins at the
    // head, which the walk has already passed, so D first hears the second publication, ahead of
    // A.
    b.UnsubscribeMail(700, ANY_SENDER);
    d.SubscribeMail(700, ANY_SENDER);
    a.onMail = nullptr;
  };
  root.PublishMail(700, 0, 0);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"A:700"}));
  log.entries.clear();
  root.PublishMail(700, 0, 0);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"D:700", "A:700"}));
  // B's node went back to its pool once the walk had ended.
  EXPECT_EQ(SubscriberPoolFreeCount(), freeBefore - 2);
}

TEST_F(MailDelivery, NestedPublishDefersRemovalToTheOuterWalk) {
  HObject root(nullptr, 1);
  Recorder a(&root, 0, "A", &log), b(&root, 0, "B", &log);
  b.SubscribeMail(700, ANY_SENDER);
  a.SubscribeMail(700, ANY_SENDER);
  int depth = 0;
  a.onMail = [&](HMessage&) {
    // Only the first call publishes again; without the counter A would recurse without end.
    if (depth++ == 0) {
      root.PublishMail(700, 0, 0);  // inner walk: A again, then B
      b.UnsubscribeMail(700, ANY_SENDER);
    }
  };
  root.PublishMail(700, 0, 0);
  // The second A and the only B come from the inner walk. B then unsubscribes while the outer walk
  // still stands on A, so the outer walk does not call it.
  EXPECT_EQ(log.entries, (std::vector<std::string>{"A:700", "A:700", "B:700"}));
  EXPECT_FALSE(HasValidSubscription(700, &b));
}

TEST_F(MailDelivery, UnsubscribeAllAndDestructionLeaveNoSubscription) {
  HObject root(nullptr, 1);
  auto* a = new Recorder(&root, 0, "A", &log);
  a->SubscribeMail(700, ANY_SENDER);
  a->SubscribeMail(701, 3);
  a->SubscribeMail(700, ANY_SENDER);  // twice: called twice
  root.PublishMail(700, 0, 0);
  EXPECT_EQ(log.entries.size(), 2u);
  // Destroyed in the middle of a delivery of its own mail.
  a->onMail = [a](HMessage&) { delete a; };
  // Subscribed after the Recorder a, so the watcher is called first and its entry stands at the
  // front of the log. The walk then has to get past both subscriptions of an object that deletes
  // itself in its handler.
  Recorder watcher(&root, 0, "W", &log);
  watcher.SubscribeMail(700, ANY_SENDER);
  log.entries.clear();
  root.PublishMail(700, 0, 0);
  EXPECT_EQ(log.entries.front(), "W:700");
  EXPECT_FALSE(HasValidSubscription(700, a));
  EXPECT_FALSE(HasValidSubscription(701, a));
}

TEST_F(MailDelivery, PostQueuesUntilTheQueueIsFull) {
  HObject sender(nullptr, 1);
  // 511 records fill the queue. Their mail ids run from 600 to 1110, so the first one popped shows
  // that the oldest record survived the overflow.
  for (int i = 0; i < 511; ++i) sender.PostMail(5, 600 + i, 0, 0);
  sender.PostMail(5, 9999, 0, 0);  // dropped silently
  EXPECT_EQ(KernelMailQueue().Count(), 511);
  HMessage r;
  ASSERT_TRUE(PopMail(r));
  EXPECT_EQ(r.mailId, 600);
  EXPECT_EQ(r.receiver, 5);
  EXPECT_EQ(r.sender, &sender);
  // The pop above made room for this record. PeekTail then reads the newest entry without removing
  // it.
  sender.PostMail(MAIL_PUBLISH, 1234, 7, 8);
  HMessage tail;
  ASSERT_TRUE(KernelMailQueue().PeekTail(tail));
  EXPECT_EQ(tail.mailId, 1234);
  EXPECT_EQ(tail.receiver, MAIL_PUBLISH);
}

TEST_F(MailDelivery, ChildMailsTravelToTheNearestQueueAndDrainOnBroadcast) {
  Recorder root(nullptr, 1, "R", &log);
  root.CreateChildMailQueue(32);
  Recorder grand(&root, 0, "G", &log);
  grand.CreateChildMailQueue(8);
  grand.handlesChildMails = true;
  // The parent has no queue of its own, so the child's mail climbs past it to grand, the nearest
  // holder.
  Recorder parent(&grand, 0, "P", &log);
  Recorder child(&parent, 55, "C", &log);

  child.NotifyParentAsync(300, 1, 2);
  EXPECT_EQ(grand.GetChildMailQueue()->Count(), 1);
  HMessage broadcast;
  ASSERT_TRUE(PopMail(broadcast));
  EXPECT_EQ(broadcast.mailId, 0x401a);
  EXPECT_EQ(broadcast.receiver, MAIL_BROADCAST);
  // Delivery waits for this broadcast, which the test takes from the kernel queue and hands to the
  // root itself.
  root.OnBroadcast(broadcast);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"G:child300from55"}));

  // Passed up by a holder that does not handle it: the root drains it in the same broadcast.
  log.entries.clear();
  grand.handlesChildMails = false;
  child.NotifyParentAsync2(301, 0);
  root.OnBroadcast(broadcast);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"G:child301from55", "R:child301from55"}));
}

TEST_F(MailDelivery, SynchronousNotificationClimbsUntilAnswered) {
  Recorder root(nullptr, 1, "R", &log);
  Recorder mid(&root, 0, "M", &log);
  Recorder leaf(&mid, 0, "L", &log);
  // An answer of 0 means the notification goes on to the next ancestor. The leaf itself is not
  // asked, and the climb ends with 0 after the root.
  EXPECT_EQ(leaf.NotifyParent(90, 0, 0), 0);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"M:notify90", "R:notify90"}));
  root.notifyAnswer = 17;
  EXPECT_EQ(leaf.NotifyParentData(91, 0), 17);
  HObject orphan;
  EXPECT_EQ(orphan.NotifyParent(92, 0, 0), 0);
}

TEST_F(MailDelivery, KeyInputIsDrainedByTheControlPanelAtOnce) {
  struct Panel : HObject {
    Panel() : HObject(nullptr, 10) {}
    void OnMail(HMessage& r) override {
      // Other mails are ignored. The drain loop below runs inside the post, so the key is already
      // in the list when PostKeyInput returns.
      if (r.mailId != 0x404c) return;
      HStandardKio k;
      while (PopKeyInput(k)) keys.push_back(k.key);
    }
    std::vector<int> keys;
  } panel;
  PostKeyInput(1, 2, 33, 0);
  EXPECT_EQ(panel.keys, std::vector<int>{33});
  // This variant fills a separate queue, which the panel leaves alone and PopKeyInput2 empties.
  PostKeyInput2(1, 1, 44);
  HStandardKio lamp;
  ASSERT_TRUE(PopKeyInput2(lamp));
  EXPECT_EQ(lamp.key, 44);
}

// The window thread posts UI input while the application thread drains it:
// every record arrives once and in order (the thread checker sees the rest).
TEST_F(MailDelivery, UiInputPostedFromAnotherThreadArrivesOnceInOrder) {
  constexpr int kRecords = 3000;
  // The thread waits while the count is within two of the capacity. It is the only producer, so
  // the count can only fall between that check and the post, and no record meets a full queue.
  std::thread window([] {
    for (int i = 0; i < kRecords; ++i) {
      while (UiInputCount(1) >= INPUT_QUEUE_CAPACITY - 2) std::this_thread::yield();
      PostUiInput(0xD008, UI_CLICK, i);
    }
  });
  std::vector<intptr_t> got;
  HStandardUi r;
  // A lost record would show up as a loop that does not end.
  while (got.size() < static_cast<size_t>(kRecords))
    if (UiInputCount(1) > 0 && PopUiInput(r)) got.push_back(r.value);
  // The join comes before the assertions, because a failing ASSERT returns from the test, and
  // destroying a thread that is still joinable terminates the program.
  window.join();
  for (int i = 0; i < kRecords; ++i) ASSERT_EQ(got[static_cast<size_t>(i)], i);
  EXPECT_EQ(UiInputCount(1), 0);
}

TEST(HQueueTest, CapacityWrapPushFrontAndPeeks) {
  HQueue<int> q(512);
  // A queue built with size 512 holds 511 entries, one less than its size.
  for (int i = 0; i < 511; ++i) q.Push(i);
  EXPECT_TRUE(q.IsFull());
  q.Push(999);
  EXPECT_EQ(q.Count(), 511);
  int v;
  ASSERT_TRUE(q.Pop(v));
  q.Push(511);
  EXPECT_EQ(q.Count(), 511);
  q.Clear();
  // 600 rounds exceed the 512 slots, so both ends wrap past the end of the storage while the queue
  // stays almost empty.
  for (int i = 0; i < 600; ++i) {
    q.Push(i);
    ASSERT_TRUE(q.Pop(v));
    ASSERT_EQ(v, i);
    ASSERT_EQ(q.Count(), 0);
  }

  HQueue<int> front(4);
  front.PushFront(7);  // head wraps to the last slot
  front.Push(8);
  ASSERT_TRUE(front.PeekFront(v));
  EXPECT_EQ(v, 7);
  ASSERT_TRUE(front.PeekTail(v));
  EXPECT_EQ(v, 8);
  front.Push(9);
  front.PushFront(6);  // full: dropped
  EXPECT_EQ(front.Count(), 3);
  ASSERT_TRUE(front.Pop(v));
  EXPECT_EQ(v, 7);

  HQueue<int> one(1);
  // With size 1 the usable capacity is 0: the queue is full while it is empty, the push is dropped
  // and the pop fails.
  one.Push(1);
  EXPECT_TRUE(one.IsFull());
  EXPECT_FALSE(one.Pop(v));
  // 42 is a marker: a failed peek must leave the output variable untouched.
  v = 42;
  HQueue<int> empty(8);
  EXPECT_FALSE(empty.PeekFront(v));
  EXPECT_EQ(v, 42);
}

}  // namespace
