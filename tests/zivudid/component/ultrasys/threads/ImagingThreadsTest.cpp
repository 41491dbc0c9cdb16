// The imaging threads: start, freeze, unfreeze and stop, and requests that
// reach each thread as messages handled between its steps.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "pal/HEvent.h"
#include "pal/HMailbox.h"
#include "pal/HTask.h"
#include "zivudid/component/ultrasys/RecordingWindow.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgFactory.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgFileSaver.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgGlobals.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgPreProc.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgCmd.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"
#include "zivudid/component/ultrasys/src/algorithm/thread/HImgThreads.h"
#include "zivudid/component/ultrasys/src/algorithm/thread/HVirtualMachine.h"

namespace {

// What the fakes below saw, and a way to wait for it without sleeping.
struct Seen {
  // Guards the plain fields below, which the imaging threads write and the test thread reads. A
  // test that looks at them directly has to take it first.
  std::mutex lock;
  std::condition_variable changed;
  int32_t reads = 0;
  int32_t processed = 0;
  std::vector<uint32_t> commands;
  bool preProcGone = false;
  bool holdProcess = false;  // the 2-D algorithm waits inside Process while set
  bool inProcess = false;

  // Evaluates p with the lock held, so p can read the fields directly but must not call Note.
  // There is no timeout: a condition that stays false hangs the test instead of failing it.
  template <typename P>
  void WaitFor(P p) {
    std::unique_lock<std::mutex> g(lock);
    changed.wait(g, p);
  }
  // Changes state under the lock and wakes the waiters, so WaitFor cannot miss an update between
  // its check and its sleep. f must not call Note or WaitFor itself, because std::mutex is not
  // recursive.
  void Note(const std::function<void()>& f) {
    std::lock_guard<std::mutex> g(lock);
    f();
    changed.notify_all();
  }
};

class FakePreProc : public HImgPreProc {
 public:
  explicit FakePreProc(Seen& seen) : m_seen(seen) {}
  // Leaves a mark when the object is deleted, which lets the test check that Stop disposed of it.
  ~FakePreProc() override { m_seen.Note([&] { m_seen.preProcGone = true; }); }
  // Mirrors the running state from the two requests and records each request in arrival order. The
  // 7 is an arbitrary answer that the test looks for on the far side of SetGatherRead, where 0
  // stands for no thread to ask.
  int32_t OnCommand(uint32_t request, int32_t, intptr_t) override {
    if (request == 1025) SetRunning(1);
    if (request == 1026) SetRunning(0);
    m_seen.Note([&] { m_seen.commands.push_back(request); });
    return 7;
  }
  bool ReadAndParse(int32_t) override {
    m_seen.Note([&] { ++m_seen.reads; });
    return false;
  }

 private:
  Seen& m_seen;
};

class FakeAlgorithm : public HImgPostProcAlgmBC {
 public:
  explicit FakeAlgorithm(Seen& seen) : m_seen(seen) {}
  bool Process(const int32_t*) override {
    std::unique_lock<std::mutex> g(m_seen.lock);
    m_seen.inProcess = true;
    m_seen.changed.notify_all();
    // The wait gives up the lock while holdProcess is set, so the test can still see inProcess and
    // clear the flag. The flag has to be cleared through Note, since a bare assignment would not
    // wake this wait.
    m_seen.changed.wait(g, [&] { return !m_seen.holdProcess; });
    m_seen.inProcess = false;
    ++m_seen.processed;
    m_seen.changed.notify_all();
    return true;
  }

 private:
  Seen& m_seen;
};

class FakeFactory : public HImgFactory {
 public:
  explicit FakeFactory(Seen& seen) : m_seen(seen), m_algorithm(seen) {}
  HImgPreProc* CreatePreProc() override { return new FakePreProc(m_seen); }
  // Hands out the address of a member, unlike CreatePreProc, which makes a new object per call.
  // The algorithm therefore lives exactly as long as the factory, and the threads using it must be
  // gone before the factory is released.
  HImgPostProcAlgmBC* CreatePostProcBc(bool) override { return &m_algorithm; }

 private:
  Seen& m_seen;
  FakeAlgorithm m_algorithm;
};

class ImagingThreadsTest : public ::testing::Test {
 protected:
  // Modes, strip parameters and the factory are process-wide, so each test starts by putting them
  // back to a known state. The factory has to be in place before a test calls Start.
  void SetUp() override {
    ClearAllModes();
    ClearModeEcg();
    HBaseImgParam::ResetForTests();
    HFeImgParam::GetInstance().ResetForTests();
    HImgFactoryCtrl::GetInstance().SetFactory(std::make_unique<FakeFactory>(seen));
  }
  void TearDown() override {
    // Stop comes first because the running threads use the factory's algorithm and the cine
    // partitions that the next lines take away. It must also succeed when the test has already
    // stopped the machine itself.
    EXPECT_TRUE(HVirtualMachine::GetInstance().Stop());
    HImgFactoryCtrl::GetInstance().Release();
    HRealCineDevice::GetInstance().RemovePartition(-1, -1);
    ClearAllModes();
  }
  // As a fixture member it outlives TearDown, so the fakes can still write to it while the threads
  // are shutting down.
  Seen seen;
};

TEST_F(ImagingThreadsTest, StartUnfreezeFreezeStop) {
  HVirtualMachine& vm = HVirtualMachine::GetInstance();
  vm.Unfreeze();  // not started: nothing
  EXPECT_FALSE(g_bImagingRunning);
  ASSERT_TRUE(vm.Start());
  for (int32_t s = 0; s < IMG_WINDOW_COUNT; ++s) EXPECT_NE(GetImgWindow(static_cast<HImgThreadSlot>(s)), nullptr);
  vm.Unfreeze();
  EXPECT_TRUE(g_bImagingRunning);
  // The read thread runs its read passes while acquisition runs.
  seen.WaitFor([&] { return seen.reads >= 3; });
  vm.Freeze();
  EXPECT_FALSE(g_bImagingRunning);
  {
    // No WaitFor precedes this check: Unfreeze and Freeze are expected to return after the read
    // thread has handled their request. Exactly two entries also shows that nothing else was sent
    // to the pre-processor.
    std::lock_guard<std::mutex> g(seen.lock);
    ASSERT_EQ(seen.commands.size(), 2u);
    EXPECT_EQ(seen.commands[0], 1025u);
    EXPECT_EQ(seen.commands[1], 1026u);
  }
  // The read thread's requests reach its pre-processor and return its answer.
  EXPECT_EQ(HRealImgCmd::GetInstance().SetGatherRead(1), 7);
  EXPECT_TRUE(vm.Stop());
  // After Stop the slots are empty again, which is what makes the request below answer 0 instead
  // of 7.
  for (int32_t s = 0; s < IMG_WINDOW_COUNT; ++s) EXPECT_EQ(GetImgWindow(static_cast<HImgThreadSlot>(s)), nullptr);
  EXPECT_TRUE(seen.preProcGone);
  EXPECT_EQ(HRealImgCmd::GetInstance().SetGatherRead(1), 0);  // after Stop: nothing
}

TEST_F(ImagingThreadsTest, FrameSemaphoreWakesOneDisplayStepAndFreezeTakesAPendingFrame) {
  HVirtualMachine& vm = HVirtualMachine::GetInstance();
  SetModeB();
  ASSERT_TRUE(vm.Start());
  HRealImgCmd::GetInstance().SelectBcPostProc();
  vm.Unfreeze();
  {
    // Set before the semaphore is released; otherwise the display thread could run through Process
    // before the test gets to hold it there.
    std::lock_guard<std::mutex> g(seen.lock);
    seen.holdProcess = true;
  }
  ReleaseSImgThreadSem();
  // Waiting until Process is entered shows that the first release has been consumed, so the
  // releases that follow announce a new frame and do not merge with the first.
  seen.WaitFor([&] { return seen.inProcess; });
  // While the frame is being shown another one is announced, then a freeze
  // comes: the announced frame is not shown after the freeze.
  ReleaseSImgThreadSem();
  ReleaseSImgThreadSem();  // beyond the maximum of 1: collapses into one
  // Posted, not sent: the 2-D thread is blocked in Process, so waiting for an answer here would
  // deadlock with the flag cleared one line further down.
  HRealImgTool::PostToThread(GetImgWindow(IMG_WINDOW_2D), IMG_MSG_FREEZE, 0, 0);
  seen.Note([&] { seen.holdProcess = false; });
  HRealImgCmd::GetInstance().Notify2d(nullptr);  // returns once the freeze was handled
  // The pending release was taken by the freeze and not by a display step. Had it been shown,
  // processed would be 2 instead of 1.
  EXPECT_EQ(SImgThreadSem().Count(), 0);
  std::lock_guard<std::mutex> g(seen.lock);
  EXPECT_EQ(seen.processed, 1);
}

TEST_F(ImagingThreadsTest, MLinesHandedOverAreSteppedIntoTheirCineMemoryAtOnce) {
  HVirtualMachine& vm = HVirtualMachine::GetInstance();
  SetModeM();
  // Room for 8192 lines of 544 bytes. The partition is given this block by pointer, so it is
  // declared ahead of everything that uses it.
  std::vector<uint8_t> block(8192 * 544);
  HRealCinePartitionDesc d;
  d.kind = CINE_KIND_M;
  d.index = 0;
  d.storage = CINE_STORAGE_MEMORY;
  d.totalBytes = static_cast<int64_t>(block.size());
  d.frameSize = 544;
  d.block = block.data();
  ASSERT_TRUE(HRealCineDevice::GetInstance().CreatePartition(d));
  ASSERT_TRUE(vm.Start());
  vm.Unfreeze();
  std::vector<uint8_t> lines(5 * 544);
  // Marks the first byte of each line with its number, 1 to 5, and leaves the rest 0, so a line
  // can be recognised after it has been copied.
  for (int32_t i = 0; i < 5; ++i) lines[static_cast<size_t>(i) * 544] = static_cast<uint8_t>(i + 1);
  // LinesReady gets no length, so the number of lines in the buffer has to be set here before the
  // call.
  HFeImgParam::GetInstance().m_M.LineUpCount = 5;
  HRealImgCmd::GetInstance().LinesReady(3, lines.data());
  HCineMemoryAccess cine(CINE_KIND_M, 0);
  ASSERT_TRUE(cine);
  EXPECT_EQ(cine->GetFrameCount(), 5);
  uint8_t first = 0;
  // Reads one byte of frame 4, counted from 0: the fifth line, whose mark is 4 + 1 = 5.
  ASSERT_TRUE(cine->ReadFrame(&first, 1, 4));
  EXPECT_EQ(first, 5);
}

// The application thread lays the strips out while an imaging thread draws
// them: what the drawing side reads is always one whole rectangle.
TEST_F(ImagingThreadsTest, StripRectanglesAreReadWholeWhileTheyChange) {
  const int32_t m = HBaseImgParam::AddMParam();
  const int32_t cw = HBaseImgParam::AddCwParam();
  // Both rectangles get valid values before the drawing thread starts, so its first read already
  // satisfies the check.
  HBaseImgParam::SetMRect(m, 0, 1, 10, 11);
  HBaseImgParam::SetCwRect(cw, 0, 1, 20, 21);
  std::atomic<bool> done{false};
  // The drawing thread just counts, and the verdict is given after the join.
  std::atomic<int32_t> torn{0};
  std::thread drawing([&] {
    while (!done) {
      for (const HImgRect& r : {HBaseImgParam::GetMRect(m), HBaseImgParam::GetCwRect(cw)})
        if (r.right - r.left != r.bottom - r.top || r.top != r.left + 1) ++torn;
    }
  });
  for (int32_t i = 1; i < 2000; ++i) {
    // Each step shifts all four edges by one, so a mix of two steps breaks the check. With left
    // from step 5 and the rest from step 6, the width is 16 - 5 = 11 but the height 17 - 7 = 10.
    HBaseImgParam::SetMRect(m, i, i + 1, i + 10, i + 11);
    HBaseImgParam::SetCwRect(cw, i, i + 1, i + 20, i + 21);
  }
  // Must precede the join, because the drawing loop ends on this flag alone.
  done = true;
  drawing.join();
  EXPECT_EQ(torn, 0);
}

// A thread of the test's own standing in for an imaging thread: it pumps its
// mailbox until the quit message and keeps the order requests came in.
class OrderThread : public HOperationSystem::HTask, public HOperationSystem::HMailboxHandler {
 public:
  // Terminates here, while ready, order and quit still exist. A base class destructor would run
  // after they are gone.
  ~OrderThread() override { Terminate(); }
  int32_t Run() override {
    HImgWindow w = CreateImgWindow(IMG_WINDOW_ECG);
    w->Attach(this);
    // Signalled after Attach, so whoever waits for it finds both the window and its handler in
    // place.
    ready.Set();
    while (!quit && w->Wait(HOperationSystem::PAL_WAIT_FOREVER) == HOperationSystem::PAL_OK) w->Pump();
    CloseImgWindow(IMG_WINDOW_ECG);
    return 0;
  }
  // Runs inside Pump on this thread, so quit and order need no lock. The test reads order after
  // the thread has ended.
  intptr_t OnMailboxMessage(uint32_t id, uintptr_t wparam, intptr_t) override {
    if (id == IMG_MSG_QUIT) quit = true;
    else order.push_back(static_cast<int32_t>(wparam));
    return static_cast<intptr_t>(wparam) * 10;
  }
  HOperationSystem::HEvent ready{false, false};
  std::vector<int32_t> order;
  bool quit = false;
};

TEST(ImagingRequests, SendsAndPostsAreHandledInTheOrderTheyCame) {
  // Each row: true sends (and waits for the answer), false posts.
  const std::vector<std::vector<bool>> rows = {
      {true, true, true}, {false, false, true}, {false, true, false, true}, {true, false, false, false, true}};
  for (const auto& row : rows) {
    OrderThread t;
    t.Resume();
    // The window is created by the new thread, so looking it up before this signal could find an
    // empty slot.
    t.ready.Wait(HOperationSystem::PAL_WAIT_FOREVER);
    HImgWindow w = GetImgWindow(IMG_WINDOW_ECG);
    for (size_t i = 0; i < row.size(); ++i) {
      if (row[i]) {
        // The answer proves the request was handled, and with it the posts ahead of it. In the row
        // post, post, send, the send returns 2 * 10 = 20 and order is then 0, 1, 2.
        EXPECT_EQ(HRealImgTool::SendToThread(w, 2000, i, 0), static_cast<intptr_t>(i) * 10) << "the answer of the send";
      } else {
        EXPECT_TRUE(HRealImgTool::PostToThread(w, 2000, i, 0));
      }
    }
    // Queued last, so all numbered requests are handled before the loop ends.
    HRealImgTool::PostToThread(w, IMG_MSG_QUIT, 0, 0);
    ASSERT_EQ(t.Wait(HOperationSystem::PAL_WAIT_FOREVER), HOperationSystem::PAL_OK);
    std::vector<int32_t> want(row.size());
    for (size_t i = 0; i < row.size(); ++i) want[i] = static_cast<int32_t>(i);
    EXPECT_EQ(t.order, want);
    EXPECT_EQ(HRealImgTool::SendToThread(GetImgWindow(IMG_WINDOW_ECG), 2000, 1, 0), 0) << "a closed window answers 0";
  }
}

TEST(TimeLineSteps, PassesPerTickFollowDivisorAndLink) {
  struct Case {
    int32_t div, link, passes;
  };
  // Without a link the passes are 16 / div, rounded down: 8 gives 2, 12 gives 1, and 0 gives 0
  // instead of dividing. Link 4 raises divisor 8 from 2 to 8 and gives 4 for 16, but leaves
  // divisor 6 at 16 / 6 = 2.
  const Case cases[] = {{8, 0, 2}, {8, 4, 8}, {8, 5, 8}, {6, 4, 2}, {12, 0, 1}, {16, 4, 4}, {1, 0, 16}, {0, 0, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(HTImgThread::PassesPerTick(c.div, c.link), c.passes) << c.div << " " << c.link;
}

// Notes the requests the save thread hands on, with their arguments.
class JournalSaver : public HImgFileSaver {
 public:
  struct Request {
    int32_t operation;
    intptr_t args[3];
  };
  // Keeps the pointers as plain integers and does not dereference them, so the test can pass small
  // numbers such as 12 and 42 in their place.
  void SaveCineRanges(const char* folder, const int32_t* ranges, int32_t bcSource) override {
    journal.push_back({1047, {reinterpret_cast<intptr_t>(folder), reinterpret_cast<intptr_t>(ranges), bcSource}});
  }
  void EndFutureCine() override { journal.push_back({10461, {0, 0, 0}}); }
  void CancelSave() override { journal.push_back({1049, {0, 0, 0}}); }
  std::vector<Request> journal;
};

TEST(SaveRequests, OnlyTheLastOfSeveralQueuedRequestsActsWithItsArguments) {
  RecordingWindow save(IMG_WINDOW_SAVE);
  JournalSaver saver;
  // Plays the save thread: what arrives in the window goes straight to HandleSaveRequest, on the
  // test's own thread when it pumps.
  save.onMessage = [&](const RecordingWindow::Message& m) {
    HandleSaveRequest(saver, m.id, static_cast<uintptr_t>(m.wparam), m.lparam);
  };
  HRealImgCmd& cmd = HRealImgCmd::GetInstance();
  cmd.SaveCineRanges(0, false, 11, 0, 0, 41);
  // Both requests are queued before anything is pumped, so the counter stands at 2. Pumping brings
  // it to 0, and just this second request reaches the saver, with its own 12, 42 and 3.
  cmd.SaveCineRanges(0, false, 12, 3, 0, 42);
  EXPECT_EQ(cmd.Record().counter.load(), 2);
  GetImgWindow(IMG_WINDOW_SAVE)->Pump();
  EXPECT_EQ(cmd.Record().counter.load(), 0);
  // A reference to the live journal, so the sizes below include earlier entries: one from the
  // queue, then the future cine request and the cancel make three.
  const std::vector<JournalSaver::Request>& j = saver.journal;
  ASSERT_EQ(j.size(), 1u);
  EXPECT_EQ(j[0].operation, 1047);
  EXPECT_EQ(j[0].args[0], 12);
  EXPECT_EQ(j[0].args[1], 42);
  EXPECT_EQ(j[0].args[2], 3) << "the area the first B part's frames come from";
  // A sent request acts at once; cancel needs no counter.
  cmd.FutureCine(1, true, 0, 0, 0, 0, 0);
  HRealImgTool::PostToThread(GetImgWindow(IMG_WINDOW_SAVE), 1049, 0, reinterpret_cast<intptr_t>(&cmd.Record().counter));
  GetImgWindow(IMG_WINDOW_SAVE)->Pump();
  ASSERT_EQ(j.size(), 3u);
  EXPECT_EQ(j[1].operation, 10461);
  EXPECT_EQ(j[2].operation, 1049);
}

}  // namespace
