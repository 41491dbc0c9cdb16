/*
 * Drives the power switch through its whole sequence on a hand-moved clock: a request comes from
 * the power interrupt or by mail, subscribers are asked whether they are ready, and the exit
 * starts once they agree and the least delay has passed. The fixture's Pass stands in for the main
 * loop, so nothing timed happens between passes. Further cases cover disc work, the monitor's
 * messages, the host control and the question asked while a background task runs. Much of the
 * state is process-wide (timers, interrupts, quit and shutdown flags, the burner), so fixtures and
 * tests put it back for the next test.
 */
#include <gtest/gtest.h>

#include "zivudid/application/periapp/media/HOpticalDiscUI.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"
#include "zivudid/peripheral/OpticalDiscFunc/HDiscStatusMng.h"

#include "src/kernel/HAppMonitor.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HInterrupt.h"
#include "src/kernel/HMail.h"
#include "zivudid/application/HPowerSwitch.h"
#include "zivudid/application/periapp/HStandbyDlg.h"
#include "zivudid/framework/commontool/HBackgroundTask.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/commontool/HStopwatch.h"
#include "zivudid/framework/commontool/HIniProfile.h"
#include "support/FakeAppMonitor.h"
#include "support/TempRoot.h"

namespace {

// A component that is not ready to power off for its first `busy` queries.
class Component : public HObject {
 public:
  explicit Component(int busy) : HObject(nullptr, HObject::AutoId{}), m_busy(busy) {
    SubscribeMail(POWER_MAIL_OFF, ANY_SENDER);
  }
  ~Component() override { UnsubscribeMail(POWER_MAIL_OFF, ANY_SENDER); }
  void OnMail(HMessage& r) override {
    if (r.mailId != POWER_MAIL_OFF) return;
    // Counted before the comparison, so with busy = 3 queries 1 to 3 answer 1 and the fourth is
    // the first ready one. A ready component leaves the result as it came and so cannot wipe out
    // another's objection.
    ++queries;
    if (queries <= m_busy) r.result = 1;
  }
  int queries = 0;

 private:
  int m_busy;
};

// Time moves only when the test says so.
class PowerSwitchTest : public ::testing::Test {
 protected:
  // Clears what an earlier test may have left: with the quit or shutdown flag still set, the
  // checks that the program is not yet ending would fail before anything was asked.
  PowerSwitchTest() {
    ResetObjectIds();
    InstallCommonTimer(&clock);
    InitTimers();
    InitInterrupts();
    HMsgManager::ResetQuitFlagForTests();
    ResetShuttingDownForTests();
  }
  // This body runs before the clock member is destroyed, so the timers are stopped and the clock
  // is uninstalled while it still exists.
  ~PowerSwitchTest() override {
    StopAllTimers();
    InitInterrupts();
    InstallCommonTimer(nullptr);
    HMsgManager::ResetQuitFlagForTests();
    ResetShuttingDownForTests();
    ResetObjectIds();
  }
  // One pass of the loop's interrupt and timer service after the clock moved.
  void Pass(uint64_t advanceUs) {
    // The clock moves first, so timers see the new time. Interrupts go before timers, so a key
    // raised before the pass is served ahead of a poll due in it.
    clock.Advance(advanceUs);
    ServiceInterrupts();
    ServiceTimers();
  }
  HManualCommonTimerImp clock;
};

TEST_F(PowerSwitchTest, TheProgramEndsOnceEveryoneAgreesAndNoSoonerThanTheLeastDelay) {
  HObject root(nullptr, HObject::AutoId{});
  auto* power = new HPowerSwitch(&root);
  Component slow(3);

  // The power key, pressed twice quickly: one sequence.
  RaiseInterrupt(POWER_INTERRUPT_LINE);
  // These passes move no time, so the single query counted below comes from the press itself and
  // not from a poll.
  Pass(0);
  Pass(0);
  RaiseInterrupt(POWER_INTERRUPT_LINE);
  Pass(0);
  Pass(0);
  EXPECT_TRUE(power->IsPending());
  EXPECT_EQ(slow.queries, 1);

  // Asked again every half second while the component is busy.
  for (int q = 2; q <= 3; ++q) {
    // One microsecond short of the interval must not ask again, and the next one must. For q = 2
    // the count stays 1 and then becomes 2; q = 3 is the component's last busy answer.
    Pass(POWER_POLL_US - 1);
    EXPECT_EQ(slow.queries, q - 1);
    Pass(1);
    EXPECT_EQ(slow.queries, q);
    EXPECT_FALSE(IsShuttingDown());
  }
  Pass(POWER_POLL_US);  // the fourth answer is "ready": the exit begins
  EXPECT_EQ(slow.queries, 4);
  EXPECT_TRUE(IsShuttingDown());
  EXPECT_TRUE(HMsgManager::IsQuitting());

  RaiseInterrupt(POWER_INTERRUPT_LINE);  // after the exit began: ignored
  // Two full intervals, so that a sequence started by the late key would show as a fifth query.
  Pass(POWER_POLL_US);
  Pass(POWER_POLL_US);
  EXPECT_EQ(slow.queries, 4);
}

TEST_F(PowerSwitchTest, AReadyProgramStillWaitsTheLeastDelay) {
  HObject root(nullptr, HObject::AutoId{});
  new HPowerSwitch(&root);
  Component ready(0);
  HObject sender;
  sender.SendMail(POWER_SWITCH_ID, POWER_MAIL_OFF, 0, 0);
  // No pass has run yet: the mail is handled, and the components are asked, inside SendMail.
  EXPECT_EQ(ready.queries, 1);
  EXPECT_FALSE(IsShuttingDown());
  Pass(POWER_MIN_DELAY_US - 1);
  EXPECT_FALSE(IsShuttingDown());
  Pass(1);
  EXPECT_TRUE(IsShuttingDown());
  EXPECT_TRUE(HMsgManager::IsQuitting());
}

// A screen with disc work of its own holds the power-off until it is ready;
// once the machine goes off, no disc job starts.
TEST_F(PowerSwitchTest, ADiscScreenHoldsThePowerOffAndThenNoDiscJobStarts) {
  class DiscScreen : public HQueryUser {
   public:
    bool CanPowerOff() override { return ready; }
    bool CanStandby() override { return ready; }
    bool ready = false;
  } screen;
  HObject root(nullptr, HObject::AutoId{});
  new HPowerSwitch(&root);
  new HOpticalDiscUI(&root);
  HBurnMng* burner = HBurnMng::Instance();
  ASSERT_TRUE(burner->AddBurnQueryUser(&screen));
  burner->SetRecorderDrive('E');
  HDiscStatusMng::GetInstance().StoreDiscPresent(true);
  HObject sender;
  sender.SendMail(POWER_SWITCH_ID, POWER_MAIL_OFF, 0, 0);
  // Both the least delay and a poll interval go by, so what still holds the exit is the screen's
  // answer alone.
  Pass(POWER_MIN_DELAY_US);
  Pass(POWER_POLL_US);
  EXPECT_FALSE(IsShuttingDown());
  EXPECT_TRUE(HDiscStatusMng::GetInstance().IsDiscPresent()) << "the disc stays while the screen objects";
  const HBurnList list{{"D:\\a.bin", "\\a.bin"}};
  int32_t job = 0;
  screen.ready = true;
  Pass(POWER_POLL_US);
  EXPECT_TRUE(IsShuttingDown());
  EXPECT_FALSE(HDiscStatusMng::GetInstance().IsDiscPresent()) << "the disc is let go once the machine goes off";
  EXPECT_EQ(burner->StartDiscBurn(list, &job, 0), BURN_NO_MANAGER);
  // The burner is a single shared instance; left in its powered-off state it would go on refusing
  // jobs after this test.
  burner->ResetPowerState();
}

TEST_F(PowerSwitchTest, PowerSaveChangesAreRelayedToTheMonitor) {
  HObject root(nullptr, HObject::AutoId{});
  new HPowerSwitch(&root);
  FakeAppMonitor monitor;
  HObject powerSave;
  // Three different states give three messages that are all alike: the monitor learns that
  // something changed, but the state's value is not passed on.
  for (intptr_t state : {1, 0, 2}) powerSave.PublishMail(POWER_MAIL_SAVE_STATE, 0, state);
  const auto got = monitor.Take();
  ASSERT_EQ(got.size(), 3u);
  for (const auto& m : got) {
    EXPECT_EQ(m.message, 0x0400u);
    EXPECT_EQ(m.first, 0u);
    EXPECT_EQ(m.second, 0u);
  }
}

// Powering off and restarting, with and without the monitor and the
// installation's host control.
class HostPowerTest : public PowerSwitchTest {
 protected:
  // The recorder replaces the real host action, so no test here can switch off the machine it runs
  // on. The request list is static and would otherwise carry over from the test before.
  HostPowerTest() {
    SetHostPowerAction(&Record);
    requests.clear();
    ClearProgramRestartForTests();
  }
  ~HostPowerTest() override {
    SetHostPowerAction(nullptr);
    ClearProgramRestartForTests();
    // Drops the host control setting loaded from the test's own file, which the next test must not
    // inherit.
    HEnvironmentConfig::Instance().Reset();
  }
  // The setting is switched on whatever the argument; `accepted` only chooses what the host
  // answers. The file has to be written before Load reads it.
  void AllowHostControl(bool accepted) {
    root.WriteFile(HIniProfile::kEnvConfigPath, "[CONFIG]\nHOST_POWER_CONTROL=1\n");
    HEnvironmentConfig::Instance().SetFile(HIniProfile::kEnvConfigPath);
    HEnvironmentConfig::Instance().Load();
    hostAccepts = accepted;
  }
  // Static because it is installed as a plain function, hence the static list and answer it works
  // on. A false return stands for a host that refuses.
  static bool Record(bool restart) {
    requests.push_back(restart ? "reboot" : "poweroff");
    return hostAccepts;
  }
  static inline std::vector<std::string> requests;
  static inline bool hostAccepts = true;
  TempRoot root;
};

TEST_F(HostPowerTest, TheMonitorSwitchesTheMachineWhenItRuns) {
  FakeAppMonitor monitor;
  PowerOffSystem();
  RebootSystem();
  const auto got = monitor.Take();
  ASSERT_EQ(got.size(), 2u);
  // The same message serves both requests; its first value tells them apart, 0 for power off and 1
  // for restart. With the monitor reached, neither the host action nor the program's own exit is
  // used.
  EXPECT_EQ(got[0].message, 0x0401u);
  EXPECT_EQ(got[0].first, 0u);
  EXPECT_EQ(got[1].message, 0x0401u);
  EXPECT_EQ(got[1].first, 1u);
  EXPECT_TRUE(requests.empty());
  EXPECT_FALSE(HMsgManager::IsQuitting());
}

TEST_F(HostPowerTest, WithoutHostControlTheProgramEndsOrStartsAnew) {
  SetAppMonitorPath("/nonexistent/monitor.sock");
  PowerOffSystem();
  EXPECT_TRUE(HMsgManager::IsQuitting());
  // Powering off just ends the program; the restart request is what marks a reboot.
  EXPECT_FALSE(IsProgramRestartRequested());
  RebootSystem();
  EXPECT_TRUE(IsProgramRestartRequested());
  EXPECT_TRUE(requests.empty());
  SetAppMonitorPath(std::string());
}

TEST_F(HostPowerTest, WithHostControlTheHostIsAskedAndARefusalStillEndsTheProgram) {
  SetAppMonitorPath("/nonexistent/monitor.sock");
  // The accepted request comes first because the refusal sets the quit flag, which stays set for
  // the rest of the test.
  AllowHostControl(true);
  RebootSystem();
  EXPECT_EQ(requests, (std::vector<std::string>{"reboot"}));
  EXPECT_FALSE(HMsgManager::IsQuitting());

  AllowHostControl(false);
  PowerOffSystem();
  EXPECT_EQ(requests, (std::vector<std::string>{"reboot", "poweroff"}));
  EXPECT_TRUE(HMsgManager::IsQuitting());
  SetAppMonitorPath(std::string());
}

TEST_F(PowerSwitchTest, TheWaitBoxStandsWhileARequestIsPending) {
  HObject root(nullptr, HObject::AutoId{});
  auto* power = new HPowerSwitch(&root);
  Component slow(1);
  HObject sender;
  sender.SendMail(POWER_SWITCH_ID, POWER_MAIL_OFF, 0, 0);
  EXPECT_TRUE(power->IsWaitBoxShown());
  // The component's one busy answer was given at the request, so this poll finds it ready. The
  // exit begins in the same pass only while the least delay is no longer than one poll interval.
  Pass(POWER_POLL_US);
  EXPECT_TRUE(IsShuttingDown());
  EXPECT_FALSE(power->IsWaitBoxShown());
}

// While a background task runs, the power key asks first: the user's
// "Shutdown" goes on (the dialog's own press of the power key starts nothing
// more), "Cancel" tells the monitor and leaves the program running.
int g_standbyRuns = 0;
intptr_t AnswerAsTheDialog(int32_t button) {
  ++g_standbyRuns;
  // Sent from within the runner, so it reaches the power switch while the first request is still
  // being handled.
  if (button == STANDBY_SHUTDOWN) HObject().SendMail(POWER_SWITCH_ID, POWER_MAIL_OFF, 0, 0);
  return button;
}

TEST_F(PowerSwitchTest, ABackgroundTaskLetsTheUserChooseFirst) {
  struct Case {
    const char* what;
    bool task;
    HStandbyRunner runner;
    int runs;
    bool pending;
    size_t monitorNotes;
  };
  // The first case's runner would cancel, so a question asked without a task would show both in
  // the run count and in the missing pending request.
  const Case cases[] = {
      {"no task: no question", false, [] { return AnswerAsTheDialog(STANDBY_CANCEL); }, 0, true, 0},
      {"shut down anyway", true, [] { return AnswerAsTheDialog(STANDBY_SHUTDOWN); }, 1, true, 0},
      {"cancelled", true, [] { return AnswerAsTheDialog(STANDBY_CANCEL); }, 1, false, 1},
  };
  for (const Case& c : cases) {
    HObject root(nullptr, HObject::AutoId{});
    auto* power = new HPowerSwitch(&root);
    // Busy for one query, which keeps an accepted request pending while it is checked. A cancelled
    // one must not have asked the component at all.
    Component busy(1);
    FakeAppMonitor monitor;
    SetBackgroundTaskRunning(c.task);
    SetStandbyRunner(c.runner);
    g_standbyRuns = 0;
    HObject sender;
    sender.SendMail(POWER_SWITCH_ID, POWER_MAIL_OFF, 0, 0);
    EXPECT_EQ(g_standbyRuns, c.runs) << c.what;
    EXPECT_EQ(power->IsPending(), c.pending) << c.what;
    EXPECT_EQ(power->IsWaitBoxShown(), c.pending) << c.what;
    EXPECT_EQ(busy.queries, c.pending ? 1 : 0) << c.what << ": one query, not one per press";
    EXPECT_EQ(monitor.Take().size(), c.monitorNotes) << c.what;
  }
  // Both settings outlive the loop's objects, so they are cleared for the tests that follow.
  SetBackgroundTaskRunning(false);
  SetStandbyRunner(nullptr);
}

}  // namespace
