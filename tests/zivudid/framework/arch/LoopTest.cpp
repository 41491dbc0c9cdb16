/*
 * Runs the application's message loop one pass at a time and checks which source a pass serves,
 * what it collapses and when it repaints or idles. The fixture builds a real message manager with
 * a screen, a worker queue and a UI input source, and the test objects note what reaches them in
 * one shared Trace. Next runs a pass and gives back the newest note. Further tests cover other
 * threads waking or posting while the loop ends, nested modal loops, and the way of a raw key to
 * the focus holder. Much of the state is global, so the fixture resets it both before and after a
 * test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "src/kernel/HInputQueues.h"
#include "src/kernel/HInterrupt.h"
#include "src/kernel/KernelGlue.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/framework/arch/HLogicalPanel.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HStopwatch.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HFrameDevice.h"

namespace {

struct Trace {
  std::vector<std::string> mails;
};

// Any object of the tree that notes what reaches it.
class Sink : public HObject {
 public:
  Sink(HObject* parent, int32_t id, Trace* trace) : HObject(parent, id), m_trace(trace) {}
  // Notes the mail as "id:mail/param/data" in decimal, so 0x4030 reads as 16432. The note is made
  // before the hook runs, so anything the hook triggers is listed after it.
  void OnMail(HMessage& r) override {
    m_trace->mails.push_back(std::to_string(GetObjectId()) + ":" + std::to_string(r.mailId) + "/" +
                             std::to_string(r.param) + "/" + std::to_string(r.data));
    // Calling an empty std::function throws, and most sinks have no hook.
    if (onMail) onMail(r);
  }
  std::function<void(HMessage&)> onMail;

 private:
  Trace* m_trace;
};

class RepaintScreen : public HAbstractScreen {
 public:
  RepaintScreen(HObject* parent, Trace* t) : HAbstractScreen(parent, 2, 0, 0, 1368, 768), m_trace(t) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == SCREEN_MAIL_REPAINT_TICK) m_trace->mails.push_back("screen:repaint");
    HAbstractScreen::OnMail(r);
  }

 private:
  Trace* m_trace;
};

class TestApp : public HMsgManager {
 public:
  explicit TestApp(Trace* t) : HMsgManager(nullptr, 1), m_trace(t) {}
  void Init() override {}
  // Leaves a mark so that a test can check that this hook runs after the broadcast and not before.
  void AfterMail5Broadcast() override { m_trace->mails.push_back("after5"); }
  void CreateScreen() override { SetScreen(new RepaintScreen(this, m_trace)); }

 private:
  Trace* m_trace;
};

class IdleListener : public HObject {
 public:
  // These mails are published, not addressed, so a subscription is what brings them here; the
  // object needs no id of its own.
  IdleListener(HObject* parent, Trace* t) : HObject(parent, 0), m_trace(t) {
    SubscribeMail(LOOP_MAIL_IDLE, ANY_SENDER);
    SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
    SubscribeMail(LOOP_MAIL_LONG_IDLE, ANY_SENDER);
  }
  void OnMail(HMessage& r) override { m_trace->mails.push_back("idle" + std::to_string(r.mailId)); }

 private:
  Trace* m_trace;
};

class LoopTest : public ::testing::Test {
 protected:
  // The global ids, queues and quit flag are reset before any object is created, since an earlier
  // test may have left them changed. The clock, timers, frame device and worker queue are in place
  // before the application is built.
  LoopTest() {
    ResetObjectIds();
    ResetInputQueues();
    HMsgManager::ResetQuitFlagForTests();
    InstallCommonTimer(&clock);
    InitTimers();
    InitInterrupts();
    GetFrameDeviceRegistry().Register(0, &device);
    queue = KernelCreateMsgQueue(queueBuffer, sizeof queueBuffer, sizeof(HMessage));
    SetAppMsgQueue(queue);
    GetFuncItemCatalog().SetStaticTable(0, nullptr, nullptr);
    app = new TestApp(&trace);
    app->CreateScreen();
    // A shown screen with nothing left to paint: invalidating it makes the loop tick.
    app->GetScreen()->Show();
    app->GetScreen()->Repaint();
    KernelMailQueue().Clear();  // the hover re-evaluation that showing posts
    center = new HUICenter(app, nullptr);
    app->SetUiInputSource(center);
  }
  ~LoopTest() override {
    // The application goes first, while the queue, device and timers it uses still exist. The
    // queue is then withdrawn before it is deleted, so nobody can post into a deleted one. The
    // static table is cleared because it points into vectors of this fixture.
    EndApp();
    GetFuncItemCatalog().SetStaticTable(0, nullptr, nullptr);
    SetAppMsgQueue(nullptr);
    KernelDeleteMsgQueue(queue);
    GetFrameDeviceRegistry().Register(0, nullptr);
    StopAllTimers();
    InstallCommonTimer(nullptr);
    ResetInputQueues();
    ResetObjectIds();
    HMsgManager::ResetQuitFlagForTests();
  }
  void EndApp() {
    // A test may already have ended the application; the null check and the reset below let the
    // destructor call this again.
    if (!app) return;
    app->ReleaseUiSources();
    delete app;
    app = nullptr;
  }
  // Installs a static table of items that publish their id as mail.
  void InstallItems(std::vector<HStaticFuncItem> items) {
    // The catalogue is given raw pointers, so the table and its flags, one zero byte per item, are
    // kept in members that outlive the test body.
    table = std::move(items);
    flags.assign(table.size(), 0);
    GetFuncItemCatalog().SetStaticTable(static_cast<int32_t>(table.size()), table.data(), flags.data());
    GetFuncItemCatalog().Reset();
  }
  // Returns just the last note of the pass, or "-" if the pass left none. A test that cares about
  // several notes from one pass has to read the trace itself.
  std::string Next() {
    size_t before = trace.mails.size();
    app->RunPass();
    return trace.mails.size() > before ? trace.mails.back() : "-";
  }

  HManualCommonTimerImp clock;
  HFrameDevice device{0};
  // Room for 32 messages; the alignment lets HMessage records be placed in what is otherwise a
  // plain byte array.
  alignas(HMessage) unsigned char queueBuffer[32 * sizeof(HMessage)];
  KernelMsgQueue* queue = nullptr;
  Trace trace;
  TestApp* app = nullptr;
  HUICenter* center = nullptr;
  std::vector<HStaticFuncItem> table;
  std::vector<uint8_t> flags;
};

// The window thread wakes the loop (a key, the close button) while the
// application thread may be ending it: the wake never touches what the end
// has freed (the thread checker sees an unguarded one).
TEST_F(LoopTest, AWakeFromAnotherThreadMeetsNoEndedLoop) {
  std::atomic<int> wakes{0};
  std::atomic<bool> stop{false};
  std::thread window([&] {
    while (!stop) {
      HMsgManager::WakeLoop();
      ++wakes;
    }
  });
  while (wakes < 100) std::this_thread::yield();
  // The window thread is known to be running by now, with 100 wakes done, so the end falls among
  // its calls. Waiting for 100 more afterwards makes sure that wakes also arrive when the loop is
  // gone.
  EndApp();
  const int after = wakes + 100;
  while (wakes < after) std::this_thread::yield();
  stop = true;
  window.join();
}

// Workers keep posting while the program ends and deletes the application
// thread's queue: once the queue is taken away none of them is inside it
// (the sanitizers see a freed queue touched).
TEST_F(LoopTest, WorkersPostingAtTheEndNeverTouchTheDeletedQueue) {
  constexpr int kRounds = 40;
  for (int round = 0; round < kRounds; ++round) {
    // A heap buffer, unlike the fixture's, is really freed at the end of a round, so a late access
    // by a worker becomes visible to the sanitizer.
    auto* buffer = new unsigned char[32 * sizeof(HMessage)];
    KernelMsgQueue* ending = KernelCreateMsgQueue(buffer, 32 * sizeof(HMessage), sizeof(HMessage));
    SetAppMsgQueue(ending);
    std::atomic<int> posts{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
      workers.emplace_back([&] {
        while (!stop) {
          PostToAppThread(1000, 0, 0);
          // Counts calls, not successes: nobody drains the 32 slots, so posts may fail, and the
          // waits must still make progress.
          ++posts;
        }
      });
    while (posts < 64) std::this_thread::yield();
    // This order is the point of the test: the queue is taken away first, and only then are the
    // queue and its buffer deleted while the workers keep posting.
    SetAppMsgQueue(nullptr);
    KernelDeleteMsgQueue(ending);
    delete[] buffer;
    const int after = posts + 64;
    while (posts < after) std::this_thread::yield();
    stop = true;
    for (auto& t : workers) t.join();
    EXPECT_FALSE(PostToAppThread(1000, 0, 0));
  }
  // Gives the fixture its own queue back.
  SetAppMsgQueue(queue);
}

TEST_F(LoopTest, SourcesAreTakenInTheirFixedOrder) {
  Sink sink(app, 77, &trace);
  InstallItems({{0x100, 6, 0, 77, 501, 0, 0, 0, "one", "", 0}, {0x200, 6, 0, 77, 502, 0, 0, 0, "two", "", 0}});
  sink.SubscribeMail(600, ANY_SENDER);

  // The five sources are filled in the reverse of the order in which they must be served: kernel
  // mail, first UI queue, worker queue, repaint tick, second UI queue. Serving them in order of
  // arrival would fail at the first check.
  PostUiInput2(0x200, UI_CLICK, 0);
  static_cast<RepaintScreen*>(app->GetScreen())->Invalidate();
  HMessage fromWorker(nullptr, 77, 600, 0, 9);  // addressed to 77, but published
  ASSERT_EQ(KernelSendMsg(queue, &fromWorker, sizeof fromWorker), 0);
  PostUiInput(0x100, UI_CLICK, 0);
  app->PostMail(77, 500, 0, 0);
  // 25 ms make the repaint of the invalidated screen due; without them the repaint would depend on
  // the state of the stopwatch.
  clock.Advance(25000);

  EXPECT_EQ(Next(), "77:500/0/0");
  EXPECT_EQ(Next(), "77:501/0/0");
  EXPECT_EQ(Next(), "77:600/0/9");
  EXPECT_EQ(Next(), "screen:repaint");
  EXPECT_EQ(Next(), "77:502/0/0");
  EXPECT_GE(device.FlushCount(), 5u);
}

TEST_F(LoopTest, RunsOfMouseMovesAndChildDrainsCollapse) {
  Sink a(app, 70, &trace), b(app, 71, &trace), c(app, 72, &trace);
  // Two moves in a row count as one run even with different receivers: the first is delivered and
  // the one for 71 is dropped. The button mail is no move, so it ends the run and is kept.
  app->PostMail(70, INPUT_MAIL_MOVE, 0, 1);
  app->PostMail(71, INPUT_MAIL_MOVE, 0, 2);
  app->PostMail(72, 0x4031, 0, 3);
  EXPECT_EQ(Next(), "70:16432/0/1");
  EXPECT_EQ(Next(), "72:16433/0/3");
  EXPECT_EQ(KernelMailQueue().Count(), 0);

  app->PostMail(MAIL_BROADCAST, LOOP_MAIL_CHILD_DRAIN, 0, 0);
  app->PostMail(MAIL_BROADCAST, LOOP_MAIL_CHILD_DRAIN, 0, 0);
  HMessage r;
  ASSERT_TRUE(app->PopMail(r));
  EXPECT_EQ(KernelMailQueue().Count(), 0);
}

TEST_F(LoopTest, DueTimerTakesThePassWithoutFlushing) {
  struct Every : HInterrupt {
    void OnInterrupt() override { ++fired; }
    int fired = 0;
  } every;
  // A period of zero makes the timer due at every pass. Each pass therefore serves the timer
  // alone, and the published mail is still waiting after two passes.
  every.Start(0, false);
  app->PostMail(MAIL_PUBLISH, 600, 0, 0);
  uint64_t flushes = device.FlushCount();
  EXPECT_FALSE(app->RunPass());
  EXPECT_FALSE(app->RunPass());
  EXPECT_EQ(every.fired, 2);
  EXPECT_EQ(KernelMailQueue().Count(), 1);
  EXPECT_EQ(device.FlushCount(), flushes);
}

TEST_F(LoopTest, RepaintTickNeedsAnInvalidScreenAndWaitsItsTurn) {
  IdleListener idle(app, &trace);
  clock.Advance(40000);
  EXPECT_EQ(Next(), "idle1");  // nothing invalid: no tick
  static_cast<RepaintScreen*>(app->GetScreen())->Invalidate();
  EXPECT_EQ(Next(), "screen:repaint");  // at once, the stopwatch kept running
  // The tick just served restarted the wait, so an invalid screen now has to sit out the full 25
  // ms: 24000 is too early and 1000 more is enough.
  static_cast<RepaintScreen*>(app->GetScreen())->Invalidate();
  clock.Advance(24000);
  EXPECT_EQ(Next(), "idle1");
  clock.Advance(1000);
  EXPECT_EQ(Next(), "screen:repaint");
}

TEST_F(LoopTest, IdleMailsAndTheirPacing) {
  IdleListener idle(app, &trace);
  // Fifteen idle passes publish mail 1 and the sixteenth publishes 62 instead.
  for (int i = 0; i < 15; ++i) EXPECT_EQ(Next(), "idle1");
  EXPECT_EQ(Next(), "idle62");
  KernelTickIncrement();
  KernelTickIncrement();
  EXPECT_EQ(Next(), "idle2");  // 20 ms passed: mail 2 with the ticks
  app->PostMail(MAIL_PUBLISH, 600, 0, 0);
  // The 600 is neither an idle mail nor noted by the listener, but it restarts the count, so
  // fifteen passes with mail 1 follow again.
  Next();  // any other record resets the counts
  for (int i = 0; i < 15; ++i) EXPECT_EQ(Next(), "idle1");
  EXPECT_EQ(Next(), "idle62");
  for (int i = 0; i < 15; ++i) Next();
  // The second 62 in a row waits on the waiter; a wake given beforehand is not
  // remembered, so this only shows the pass completes.
  EXPECT_EQ(Next(), "idle62");
}

TEST_F(LoopTest, ModalEnableValueAndBroadcastOfMail5) {
  HObject sender(app, 0);
  // Parameter 9 reads the value and parameter 4 stores the data in it: 0 at first, 1 after the
  // store.
  EXPECT_EQ(sender.SendMail(1, LOOP_MAIL_MODAL_VALUE, 9, 0), 0);
  sender.SendMail(1, LOOP_MAIL_MODAL_VALUE, 4, 1);
  EXPECT_EQ(sender.SendMail(1, LOOP_MAIL_MODAL_VALUE, 9, 0), 1);

  Sink child(app, 80, &trace);
  struct BroadcastSink : HObject {
    BroadcastSink(HObject* p, Trace* t) : HObject(p, 0), t(t) {}
    void OnBroadcast(HMessage& r) override { t->mails.push_back("bc" + std::to_string(r.mailId)); }
    Trace* t;
  } bs(app, &trace);
  // The close-dialogs broadcast reaches the listeners as another mail, LOOP_MAIL_BROADCAST_5, and
  // the manager's hook follows it. The child sink leaves no note because it overrides OnMail and
  // not OnBroadcast.
  app->PostMail(MAIL_BROADCAST, LOOP_MAIL_CLOSE_DIALOGS, 0, 0);
  app->RunPass();
  EXPECT_EQ(trace.mails, (std::vector<std::string>{"bc" + std::to_string(LOOP_MAIL_BROADCAST_5), "after5"}));
}

class Dialog : public HInnerMsgLoopInfo {
 public:
  Dialog(std::string name, Trace* t, int32_t endMail) : m_name(std::move(name)), m_trace(t), m_endMail(endMail) {}
  bool IsFinished() override { return m_done; }
  void OnQuit() override {
    m_trace->mails.push_back(m_name + ":quit");
    m_done = true;
  }
  // The end mail finishes the dialog and is claimed with true; other mails get false and go on to
  // their receivers. Finishing this way leaves no note, so ":quit" in the trace always comes from
  // OnQuit.
  bool PreDispatch(HMessage& r) override {
    if (r.mailId == m_endMail) {
      m_done = true;
      return true;
    }
    return false;
  }

 private:
  std::string m_name;
  Trace* m_trace;
  int32_t m_endMail;
  bool m_done = false;
};

TEST_F(LoopTest, ModalLoopsNestAndQuitInnermostFirst) {
  Dialog finished("done", &trace, 0);
  finished.OnQuit();
  trace.mails.clear();
  app->RunModal(&finished);  // already finished: no pass

  Dialog outer("outer", &trace, 900), inner("inner", &trace, 901);
  Sink opener(app, 90, &trace), quitter(app, 91, &trace);
  quitter.onMail = [](HMessage&) { HMsgManager::QuitLoop(); };
  // The posted mail waits in the queue, while the modal mail is sent and therefore runs the inner
  // loop inside this handler. The inner loop takes the waiting mail, whose receiver quits; this
  // handler resumes after that. One quit ends both dialogs, the inner one first.
  opener.onMail = [&](HMessage& r) {
    if (r.mailId != 1) return;
    opener.PostMail(91, 2, 0, 0);  // taken by the inner loop
    opener.SendMail(1, LOOP_MAIL_RUN_MODAL, 0, reinterpret_cast<intptr_t>(&inner));
    trace.mails.push_back("inner returned");
  };
  // Must be queued beforehand, because RunModal does not return until the dialog is finished.
  app->PostMail(90, 1, 0, 0);  // the outer dialog's handler opens the inner one
  app->RunModal(&outer);
  ASSERT_GE(trace.mails.size(), 3u);
  EXPECT_EQ(trace.mails[trace.mails.size() - 3], "inner:quit");
  EXPECT_EQ(trace.mails[trace.mails.size() - 2], "inner returned");
  EXPECT_EQ(trace.mails.back(), "outer:quit");
}

TEST_F(LoopTest, KeyGoesFromThePanelThroughTheCatalogueToTheFocusHolder) {
  // A panel object (10) that pumps its logical panel on mail 0x404c.
  struct Panel : HObject {
    Panel(HObject* p) : HObject(p, PANEL_OBJECT_ID) {}
    void OnMail(HMessage& r) override {
      // Drains all waiting key records at one pump mail.
      if (r.mailId == PANEL_MAIL_PUMP)
        while (logical.PopKeyRecord()) {
        }
    }
    HLogicalPanel logical;
  } panel(app);
  // Maps raw key codes to item ids: 5 to 0x300 and 7 to 0x301. Key 6 leads to -10, for which the
  // table below has no item.
  HKeyPair keys[] = {{5, 0x300}, {6, -10}, {7, 0x301}};
  panel.logical.SetKeyTable(3, keys);
  Sink focus(app, 12, &trace);
  InstallItems({{0x300, 0, 0, 12, 3000, 0, 0, 0, "Freeze", "", 0},
                {0x301, 0, 0, 12, 3001, 0, 0, 0, "Gain", "", 0}});

  PostKeyInput(RAW_KEY_PRESSED, 0, 5, 0);
  PostKeyInput(RAW_KEY_PRESSED, 0, 6, 0);  // no item: nothing
  PostKeyInput(RAW_KNOB, -3, 7, 0);
  // The two usable inputs are already in the second UI queue before any pass has run. The knob's
  // -3 then arrives split up: parameter 3 for the direction and 3 as the amount.
  EXPECT_EQ(UiInputCount(2), 2);
  EXPECT_EQ(Next(), "12:3000/2/1");
  EXPECT_EQ(Next(), "12:3001/3/3");

  // A modal dialog's exclusive mask drops the other items.
  const int32_t allowed[] = {0x301};
  {
    // The mask lasts as long as this scope. Inside it key 5 is dropped and only the knob's 0x301
    // gets through; after the brace the same key works again.
    HFuncMaskGuard guard(app, allowed, 1, true);
    PostKeyInput(RAW_KEY_PRESSED, 0, 5, 0);
    PostKeyInput(RAW_KNOB, 2, 7, 0);
    EXPECT_EQ(Next(), "12:3001/2/2");
  }
  PostKeyInput(RAW_KEY_PRESSED, 0, 5, 0);
  EXPECT_EQ(Next(), "12:3000/2/1");
}

}  // namespace
