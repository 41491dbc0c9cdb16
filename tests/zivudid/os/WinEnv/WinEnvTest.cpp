#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "pal/HPALFactory.h"
#include "support/TempRoot.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"
#include "zivudid/framework/simulator/HInputCapture.h"
#include "zivudid/framework/simulator/HInputEventRing.h"
#include "zivudid/framework/simulator/HPresenter.h"
#include "zivudid/os/WinEnv/HDriveScan.h"
#include "zivudid/os/WinEnv/HMainApp.h"
#include "zivudid/os/WinEnv/HMainWindow.h"
#include "zivudid/os/WinEnv/HMultimediaTimer.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"

using namespace HOperationSystem;

namespace {
// The host's factory, except that timers are fired by hand.
class HandTimerFactory : public HPALFactory {
 public:
  struct Timer : HTimerBase {
    Timer(HandTimerFactory* f, HTimerClient* c, uint32_t period) : factory(f), client(c), period(period) {
      factory->live.push_back(this);
    }
    ~Timer() override { std::erase(factory->live, this); }
    int32_t Start() override { return PAL_OK; }
    int32_t Stop() override { return PAL_OK; }
    HandTimerFactory* factory;
    HTimerClient* client;
    uint32_t period;
  };
  HTaskBase* CreateTask(HTask* t, uint32_t s) override { return Host().CreateTask(t, s); }
  HPipeBase* CreatePipe(uint32_t a, uint32_t b) override { return Host().CreatePipe(a, b); }
  HEventBase* CreateEvent(bool a, bool b) override { return Host().CreateEvent(a, b); }
  HOperationSystem::HLockBase* CreateLock() override { return Host().CreateLock(); }
  HSemaphoreBase* CreateSemaphore(int32_t a, int32_t b) override { return Host().CreateSemaphore(a, b); }
  HTimerBase* CreateTimer(HTimerClient* client, uint32_t period, bool) override {
    return new Timer(this, client, period);
  }
  HTickClockBase* CreateTickClock() override { return Host().CreateTickClock(); }
  HRealTimeClockBase* CreateRealTimeClock() override { return Host().CreateRealTimeClock(); }
  HMailboxBase* CreateMailbox(int32_t c) override { return Host().CreateMailbox(c); }
  int32_t WaitForObjects(HWaitable* const* o, int32_t n, bool all, int32_t t, int32_t* s) override {
    return Host().WaitForObjects(o, n, all, t, s);
  }
  int32_t SleepTicks(int32_t t) override { return Host().SleepTicks(t); }
  uint32_t CurrentThreadId() override { return Host().CurrentThreadId(); }
  bool CurrentThreadStopRequested() override { return Host().CurrentThreadStopRequested(); }
  void NameCurrentThread(const char* name) override { Host().NameCurrentThread(name); }
  static HPALFactory& Host() { return HostPALFactory(); }
  std::vector<Timer*> live;
};

class TimerTest : public ::testing::Test {
 protected:
  TimerTest() { previous = InstallPALFactory(&factory); }
  ~TimerTest() override { InstallPALFactory(previous == &HostPALFactory() ? nullptr : previous); }
  static void Tick() { ++ticks; }
  HandTimerFactory factory;
  HPALFactory* previous;
  static inline int ticks = 0;
};
}  // namespace

TEST_F(TimerTest, ResolutionOutsideTheHostsRangeIsRefused) {
  HMultimediaTimer t;
  EXPECT_FALSE(t.InitTimer(10, 0, &Tick));
  EXPECT_FALSE(t.InitTimer(10, HMultimediaTimer::kMaxPeriod + 1, &Tick));
  EXPECT_FALSE(t.InitTimer(10, 10, nullptr));
  EXPECT_FALSE(t.StartTimer());  // never initialised
  EXPECT_TRUE(factory.live.empty());
  EXPECT_TRUE(t.InitTimer(10, 1, &Tick));
}

TEST_F(TimerTest, StartingTwiceLeavesOnePeriodicTimerAndStopEndsIt) {
  ticks = 0;
  {
    HMultimediaTimer t;
    ASSERT_TRUE(t.InitTimer(10, 10, &Tick));
    ASSERT_TRUE(t.StartTimer());
    const uint32_t firstId = t.TimerId();
    ASSERT_TRUE(t.StartTimer());
    ASSERT_EQ(factory.live.size(), 1u);
    EXPECT_EQ(factory.live[0]->period, 10u);
    EXPECT_NE(t.TimerId(), 0u);
    EXPECT_NE(t.TimerId(), firstId);
    EXPECT_TRUE(t.IsActive());
    factory.live[0]->client->OnTimer();
    factory.live[0]->client->OnTimer();
    EXPECT_EQ(ticks, 2);
    t.StopTimer();
    EXPECT_TRUE(factory.live.empty());
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(t.TimerId(), 0u);
    t.StopTimer();  // twice: nothing
    ASSERT_TRUE(t.StartTimer());
    EXPECT_EQ(factory.live.size(), 1u);
  }
  EXPECT_TRUE(factory.live.empty());  // the destructor stops it
}

// ------------------------------------------------------------ main window

namespace {
uint32_t g_tick = 0;
uint32_t HandTicks() { return g_tick; }

// A presenter whose user closes the window on the given pump.
class ScriptedPresenter : public HPresenter {
 public:
  explicit ScriptedPresenter(int closeAt) : m_closeAt(closeAt) {}
  const char* Name() const override { return "scripted"; }
  bool Pump(int32_t) override { return ++pumps < m_closeAt || m_closeAt == 0; }
  int pumps = 0;

 private:
  int m_closeAt;
};

class TestWindow : public HMainWindow {
 public:
  explicit TestWindow(int closeAt = 0, bool mouseAvailable = false)
      : m_closeAt(closeAt), m_mouse(mouseAvailable) {
    SetTickSource(&HandTicks);
  }
  bool AcquireMouse() override {
    ++acquires;
    m_captured = m_mouse;
    return m_mouse;
  }
  bool ReleaseMouse() override {
    ++releases;
    return HMainWindow::ReleaseMouse();
  }
  void OnWheelDelta(int32_t delta) override { wheel.push_back(delta); }
  void OnClose() override {
    ++closes;
    HMainWindow::OnClose();
  }
  ScriptedPresenter* Scripted() const { return static_cast<ScriptedPresenter*>(GetPresenter()); }
  int acquires = 0, releases = 0, closes = 0;
  std::vector<int32_t> wheel;

 protected:
  HPresenter* MakePresenter(const char*, int32_t, int32_t) override { return new ScriptedPresenter(m_closeAt); }

 private:
  int m_closeAt;
  bool m_mouse;
};
}  // namespace

TEST(MainWindow, ActivationTakesTheMouseOnlyWhenTheLastFreeDeactivationIsOver80msOld) {
  TestWindow w;
  g_tick = 100;
  w.OnActivate(false);  // mouse free: the tick is kept
  g_tick = 105;         // 50 ms later
  w.OnActivate(true);
  EXPECT_EQ(w.acquires, 0);
  g_tick = 109;  // 90 ms after the deactivation
  w.OnActivate(true);
  EXPECT_EQ(w.acquires, 1);
  g_tick = 108;
  w.OnActivate(true);  // exactly 8 ticks: not yet
  EXPECT_EQ(w.acquires, 1);

  // With the mouse held, deactivation gives it back and keeps no tick.
  TestWindow held(0, true);
  g_tick = 200;
  held.OnActivate(true);
  ASSERT_TRUE(held.IsMouseCaptured());
  g_tick = 300;
  held.OnActivate(false);
  EXPECT_EQ(held.releases, 1);
  EXPECT_FALSE(held.IsMouseCaptured());
  g_tick = 302;
  held.OnActivate(true);  // the last free deactivation is long past
  EXPECT_EQ(held.acquires, 2);
}

TEST(MainWindow, WheelMessageAndModifierMask) {
  TestWindow w;
  EXPECT_TRUE(w.OnWndMsg(HMainWindow::kWheelMessage, 1, 120));
  EXPECT_TRUE(w.OnWndMsg(HMainWindow::kWheelMessage, 0, 120));
  EXPECT_FALSE(w.OnWndMsg(0x4014, 1, 120));
  EXPECT_EQ(w.wheel, (std::vector<int32_t>{120, -120}));

  EXPECT_EQ(HMainWindow::ModifierMaskFrom(false, false, false), 0);
  EXPECT_EQ(HMainWindow::ModifierMaskFrom(true, false, false), 0x8001);
  EXPECT_EQ(HMainWindow::ModifierMaskFrom(false, true, true), 0x0006);
  EXPECT_EQ(HMainWindow::GetModifierMask() & 0x00F8, 0);  // nothing beyond the three bits
}

TEST(MainWindow, CreateStartsTheDisplayAndPaintPresentsIt) {
  {
    TestWindow w;
    EXPECT_EQ(w.GetDefaultWidth(), 1368);
    EXPECT_EQ(w.GetDefaultHeight(), 768);
    ASSERT_TRUE(w.Create(0, 0, 64, 48, "Zivudid"));
    EXPECT_FALSE(w.Create(0, 0, 64, 48, "Zivudid"));  // once
    ASSERT_NE(GetDisplayDevice(0), nullptr);
    const uint64_t before = w.GetPresenter()->FrameCount();
    w.OnPaint();
    EXPECT_EQ(w.GetPresenter()->FrameCount(), before + 1);
    std::vector<uint32_t> frame;
    int32_t fw = 0, fh = 0;
    ASSERT_TRUE(w.GetPresenter()->CopyFrame(frame, fw, fh));
    EXPECT_EQ(fw, 64);
    EXPECT_EQ(fh, 48);
  }
  // The window's end closes the display that presented into it.
  EXPECT_EQ(GetDisplayDevice(0), nullptr);
}

TEST(MainWindow, CloseRunsOnceAndGivesTheMouseBack) {
  TestWindow w(2);
  ASSERT_TRUE(w.Create(0, 0, 32, 32, "Zivudid"));
  EXPECT_TRUE(w.Pump(0));
  EXPECT_FALSE(w.Pump(0));  // the user closed it
  EXPECT_FALSE(w.Pump(0));
  EXPECT_EQ(w.closes, 1);
  EXPECT_EQ(w.releases, 1);
  EXPECT_EQ(w.Scripted()->pumps, 2);  // a closed window is not pumped again
}

// A remote viewer's keys, posted by its server's thread, are the window's
// own input once the main thread pumps.
TEST(MainWindow, ARemoteViewersKeysFromAnotherThreadArriveWithThePump) {
  ResetInputRing();
  ResetInputCaptureGlobals();
  TestWindow w;
  ASSERT_TRUE(w.Create(0, 0, 32, 32, "Zivudid"));
  std::thread viewer([&] {
    for (bool down : {true, false}) {
      HRemoteInputRecord r;
      r.kind = HRemoteInputRecord::KEY;
      r.keysym = 'k';
      r.down = down;
      w.GetPresenter()->PostRemoteInput(r);
    }
  });
  viewer.join();
  EXPECT_EQ(InputEventCount(), 0);
  EXPECT_TRUE(w.Pump(0));
  HInputEvent e;
  ASSERT_TRUE(PopInputEvent(e));
  EXPECT_EQ(e.type, INPUT_KEY);
  EXPECT_EQ(e.code, 'k');
  EXPECT_FALSE(PopInputEvent(e));
  EXPECT_TRUE(w.GetPresenter()->TakeRemoteInput().empty());
}

// ------------------------------------------------------------ application

namespace {
class TestApp : public HMainApp {
 public:
  bool OnIdle(int32_t count) override {
    idle.push_back(count);
    if (quitAtIdle >= 0 && count == quitAtIdle) PostQuit(7);
    return true;
  }
  int32_t ExitInstance() override {
    ++exits;
    return HMainApp::ExitInstance();
  }
  std::vector<int32_t> idle;
  int quitAtIdle = -1;
  int exits = 0;
};
}  // namespace

TEST(MainApp, ClosingTheWindowEndsTheRunWithExitCode0) {
  TestApp app;
  EXPECT_EQ(HMainApp::GetApp(), &app);
  ASSERT_TRUE(app.InitInstance());
  ASSERT_NE(app.GetTimer(), nullptr);
  auto* w = new TestWindow(3);
  app.SetMainWindow(w);
  ASSERT_TRUE(w->Create(0, 0, 32, 32, "Zivudid"));
  app.SetPumpWait(1);
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(w->closes, 1);
  EXPECT_EQ(app.idle, (std::vector<int32_t>{0, 1}));  // two passes before the close
  EXPECT_EQ(app.exits, 1);
  EXPECT_EQ(app.GetTimer(), nullptr);  // stopped and deleted
  EXPECT_EQ(GetDisplayDevice(0), nullptr);
}

TEST(MainApp, TheFirstQuitDecidesTheExitCode) {
  TestApp app;
  app.quitAtIdle = 2;
  app.SetPumpWait(1);
  ASSERT_TRUE(app.InitInstance());
  EXPECT_EQ(app.Run(), 7);  // no window: the pump waits for the quit
  EXPECT_EQ(app.idle, (std::vector<int32_t>{0, 1, 2}));
  app.PostQuit(9);
  EXPECT_EQ(app.GetExitCode(), 7);
}

TEST(MainApp, AQuitFromAnotherThreadWakesAWaitingPump) {
  TestApp app;
  app.SetPumpWait(60000);  // would wait a minute per pass without the wake
  ASSERT_TRUE(app.InitInstance());
  std::thread quitter([&] { app.PostQuit(3); });
  EXPECT_EQ(app.Run(), 3);
  quitter.join();
  EXPECT_TRUE(app.idle.empty());
}

TEST(MainApp, TheApplicationObjectIsTheLatestOne) {
  TestApp outer;
  {
    TestApp inner;
    EXPECT_EQ(HMainApp::GetApp(), &inner);
  }
  EXPECT_EQ(HMainApp::GetApp(), &outer);
}

// ------------------------------------------------------------ drive scan

TEST(DriveScan, DriveTypesFillTheTable) {
  HDrvSymbol& t = HDrvSymbol::Instance();
  t.ResetToHostDefaults();
  t.SetMounted('H', true);
  ScanLogicalDrives({{'A', HOST_DRIVE_REMOVABLE},
                     {'B', HOST_DRIVE_REMOVABLE},
                     {'E', HOST_DRIVE_REMOVABLE},
                     {'F', HOST_DRIVE_FIXED},
                     {'G', HOST_DRIVE_REMOTE},
                     {'H', HOST_DRIVE_CDROM},
                     {'J', HOST_DRIVE_CDROM},
                     {'I', HOST_DRIVE_RAMDISK},
                     {'k', HOST_DRIVE_FIXED},
                     {'1', HOST_DRIVE_FIXED}});
  struct Row {
    char letter;
    int32_t kind;
    bool mounted;
  };
  for (const Row& r : {Row{'A', DRIVE_NONE, false}, Row{'B', DRIVE_NONE, false}, Row{'E', DRIVE_USB, true},
                       Row{'F', DRIVE_HARD_DISK, true}, Row{'G', DRIVE_NETWORK, true},
                       Row{'H', DRIVE_RECORDER, true}, Row{'J', DRIVE_RECORDER, false},
                       Row{'I', DRIVE_NONE, false}, Row{'K', DRIVE_HARD_DISK, true}}) {
    EXPECT_EQ(t.GetDriveKind(r.letter), r.kind) << r.letter;
    EXPECT_EQ(t.IsMounted(r.letter), r.mounted) << r.letter;
    if (r.kind != DRIVE_NONE) {
      EXPECT_EQ(t.GetFsType(r.letter), Fs_Win32) << r.letter;
    }
  }
  t.ResetToHostDefaults();
}

TEST(DriveScan, HostDrivesAreTheOneLetterFoldersOfTheRoot) {
  TempRoot root;
  namespace fs = std::filesystem;
  for (const char* d : {"C", "d", "AB", "Z"}) fs::create_directories(fs::path(root.Path()) / d);
  std::ofstream(fs::path(root.Path()) / "Q") << "x";  // a plain file is no drive
  fs::create_directory_symlink(fs::temp_directory_path(), fs::path(root.Path()) / "L");
  const std::vector<HLogicalDrive> drives = HostLogicalDrives();
  std::string letters;
  for (const HLogicalDrive& d : drives) {
    letters += d.letter;
    EXPECT_EQ(d.type, HOST_DRIVE_FIXED);
  }
  EXPECT_EQ(letters, "CDZ");
}
