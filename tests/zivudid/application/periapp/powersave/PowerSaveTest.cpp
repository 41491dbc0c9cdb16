// The power-save controller and the board's power modes on the test's
// clock: idle time by preset, vetoes, the screen saver's wake-up that
// swallows its input, the adapter's road towards standby, and the mode
// changes with the states they leave and enter and what reaches the board.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "src/kernel/HInterrupt.h"
#include "src/kernel/HLoopMails.h"
#include "src/kernel/HObject.h"
#include "zivudid/application/periapp/BatMonitor/HKT30MonitorCtr.h"
#include "zivudid/application/periapp/BatMonitor/HPowerBoardWire.h"
#include "zivudid/application/periapp/PtyLine.h"
#include "zivudid/application/periapp/driver/HBackboneDev.h"
#include "zivudid/application/periapp/driver/HBoardDevices.h"
#include "zivudid/application/periapp/driver/HBoardDriver.h"
#include "zivudid/application/periapp/driver/HSmbusDev.h"
#include "zivudid/application/periapp/powersave/HPowerSaveCtrl.h"
#include "zivudid/application/periapp/powersave/HPowerSaveMode.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/framework/arch/HBoxMails.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HStopwatch.h"
#include "zivudid/framework/widgets/HWaitingDlg.h"

namespace {

// Answers mails by a table and notes every mail it gets.
class Peer : public HObject {
 public:
  Peer(HObject* parent, int32_t id, std::map<int32_t, intptr_t> answers = {})
      : HObject(parent, id), m_answers(std::move(answers)) {}
  void OnMail(HMessage& r) override {
    mails.push_back({r.mailId, r.data});
    if (auto it = m_answers.find(r.mailId); it != m_answers.end()) r.result = it->second;
  }
  bool Got(int32_t mail, intptr_t data) const {
    return std::find(mails.begin(), mails.end(), std::pair<int32_t, intptr_t>(mail, data)) != mails.end();
  }
  std::vector<std::pair<int32_t, intptr_t>> mails;
  std::map<int32_t, intptr_t> m_answers;
};

// Objects that object to going dark while they say so.
class Objector : public HObject {
 public:
  Objector() : HObject(nullptr, HObject::AutoId{}) { SubscribeMail(PSC_MAIL_VETO, ANY_SENDER); }
  ~Objector() override { UnsubscribeMail(PSC_MAIL_VETO, ANY_SENDER); }
  void OnMail(HMessage& r) override {
    if (r.mailId == PSC_MAIL_VETO) r.result = objects ? 1 : 0;
  }
  bool objects = true;
};

uint32_t BoardWrite(uint32_t reg) {
  uint32_t n = 0;
  for (const auto& w : HMultiFunDev::Instance().SimulatedBoard().RegisterWrites()) n = w.first == reg ? w.second : n;
  return n;
}

class PowerSave : public ::testing::Test {
 protected:
  PowerSave() {
    ResetObjectIds();
    InstallCommonTimer(&clock);
    InitInterrupts();
    ClearPowerTrace();
    HPowerSaveModeContext::Instance().ResetForTests();
    HPowerSaveToolkits::Instance().SetSleep([](int32_t) {});
    presets = new Peer(&root, 272, {{23585, 1}, {23586, 1}, {23587, 2}, {23588, 30}});
    panelMonitor = new Peer(&root, 342);
    imaging = new Peer(&root, 3761, {{24973, 0}});  // live
    panel = new Peer(&root, 10);
    controller = new HPowerSaveCtrlContext(&root);
  }
  ~PowerSave() override {
    delete controller;
    InitInterrupts();
    InstallCommonTimer(nullptr);
    ResetObjectIds();
  }
  void Tick(uint64_t advanceMs = 0) {
    clock.Advance(advanceMs * 1000);
    root.SendMail(HPowerSaveCtrlContext::kId, LOOP_MAIL_IDLE_TICKS, 0, 2);
  }
  intptr_t Mail(int32_t mail, uint16_t param = 0, intptr_t data = 0) {
    return root.SendMail(HPowerSaveCtrlContext::kId, mail, param, data);
  }
  int32_t State() const { return controller->CurrentStateId(); }

  HManualCommonTimerImp clock;
  HObject root;
  Peer* presets;
  Peer* panelMonitor;
  Peer* imaging;
  Peer* panel;
  HPowerSaveCtrlContext* controller;
};

TEST_F(PowerSave, AfterThePresetIdleTimeTheScreenSaverShowsAndTheWakingKeyIsSwallowed) {
  ASSERT_EQ(State(), PSC_IDLE);
  EXPECT_TRUE(panelMonitor->Got(600, 0)) << "idle watches the panel";
  Tick(2 * 60000);
  EXPECT_EQ(State(), PSC_IDLE) << "two minutes exactly have not run out";
  EXPECT_EQ(Mail(PSC_MAIL_INPUT), 0) << "an input while idle is delivered";
  Tick(2 * 60000);
  EXPECT_EQ(State(), PSC_IDLE) << "the input re-armed the time";
  Tick(1);
  ASSERT_EQ(State(), PSC_SCREEN_SAVER_PRE);
  {
    Objector review;
    Tick();
    Tick();
    EXPECT_EQ(State(), PSC_SCREEN_SAVER_PRE) << "a veto only delays";
  }
  Tick();
  ASSERT_EQ(State(), PSC_SCREEN_SAVER);
  EXPECT_EQ(HPowerSaveModeContext::Instance().CurrentMode(), POWER_MODE_SCREEN_SAVER);
  EXPECT_EQ(BoardWrite(46), 1u) << "the board's screen saver";
  EXPECT_TRUE(imaging->Got(24972, 1)) << "live imaging froze";
  EXPECT_TRUE(panel->Got(20718, 0xFE));

  EXPECT_EQ(Mail(PSC_MAIL_INPUT), 1) << "the key that wakes the screen does nothing else";
  EXPECT_EQ(State(), PSC_IDLE);
  EXPECT_EQ(HPowerSaveModeContext::Instance().CurrentMode(), POWER_MODE_FREEZE);
  EXPECT_EQ(BoardWrite(46), 0u);
  EXPECT_TRUE(panel->Got(20718, 0xFF));
  EXPECT_EQ(Mail(PSC_MAIL_INPUT), 0);
}

TEST_F(PowerSave, OpenDisableRequestsKeepTheScreenOn) {
  Mail(PSC_MAIL_DISABLE_SAVER);
  Mail(PSC_MAIL_DISABLE_SAVER);
  Mail(PSC_MAIL_ENABLE_SAVER);
  Tick(10 * 60000);
  EXPECT_EQ(State(), PSC_IDLE);
  EXPECT_TRUE(controller->IsScreenSaverDisabled());
  Mail(PSC_MAIL_ENABLE_SAVER);
  EXPECT_FALSE(controller->IsScreenSaverDisabled());
  Tick();
  EXPECT_EQ(State(), PSC_IDLE) << "the last enable re-armed the time";
  Mail(PSC_MAIL_ENABLE_SAVER);
  EXPECT_EQ(HPowerSaveCtrlContext::DisableCount(), 0) << "an enable without a disable";
}

TEST_F(PowerSave, TheAdaptersRoadTowardsStandbyAndBack) {
  struct Step {
    int32_t mail;
    uint16_t param;
    intptr_t data;
    int32_t state;
  };
  const Step steps[] = {
      {PSC_MAIL_ADAPTER, 1, 0, PSC_IDLE},  // the adapter came: nothing changes
      {PSC_MAIL_ADAPTER, 0, 0, PSC_IDLE_TO_WAIT_PRE},
      {LOOP_MAIL_IDLE_TICKS, 0, 2, PSC_STANDBY_WAIT},
      {PSC_MAIL_ADAPTER, 1, 0, PSC_IDLE},
      {PSC_MAIL_ACTIVITY, 0, 1, PSC_STOP_SCAN_PRE},
      {PSC_MAIL_ADAPTER, 0, 0, PSC_STOP_SCAN_TO_WAIT_PRE},
      {PSC_MAIL_ADAPTER, 1, 0, PSC_STOP_SCAN_PRE},
      {LOOP_MAIL_IDLE_TICKS, 0, 2, PSC_STOP_SCAN},
      {PSC_MAIL_POWER_KEY, 0, 0, PSC_IDLE},
  };
  for (const Step& s : steps) {
    Mail(s.mail, s.param, s.data);
    EXPECT_EQ(State(), s.state) << s.mail << " " << s.param;
  }
  EXPECT_TRUE(imaging->Got(24565, 0)) << "the acquisition stopped";
  EXPECT_TRUE(imaging->Got(24565, 1)) << "and resumed";
  EXPECT_EQ(HPowerSaveModeContext::Instance().CurrentMode(), POWER_MODE_NORMAL) << "the power key's mode";
}

// Objects that say a background task still runs while they say so.
class BusyTask : public HObject {
 public:
  BusyTask() : HObject(nullptr, HObject::AutoId{}) { SubscribeMail(PSC_MAIL_BACKGROUND, ANY_SENDER); }
  ~BusyTask() override { UnsubscribeMail(PSC_MAIL_BACKGROUND, ANY_SENDER); }
  void OnMail(HMessage& r) override {
    if (r.mailId == PSC_MAIL_BACKGROUND && r.data == 0) r.result = busy ? 1 : 0;
  }
  bool busy = true;
};

// The waiting box as it shows.
class BoxLog : public HWaitingPresenter {
 public:
  void Show(const char* text, const char* caption) override {
    shown = true;
    this->text = text;
    this->caption = caption;
  }
  void Hide() override { shown = false; }
  bool shown = false;
  std::string text, caption;
};

// The UI centre's hold requests: whose input was held, whose released.
class HoldLog : public HObject {
 public:
  explicit HoldLog(HObject* parent) : HObject(parent, UI_CENTER_ID) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == UI_MAIL_PUSH_MASK) held.push_back(reinterpret_cast<const HMaskFuncReqParam*>(r.data)->owner);
    if (r.mailId == UI_MAIL_POP_MASK) released.push_back(reinterpret_cast<const HObject*>(r.data));
  }
  std::vector<const HObject*> held, released;
};

// The backbone board as a log: every register write (address, value) and
// every other request by its code (address 0); reads answer "ready".
class BackboneLog : public HBoardDriver {
 public:
  static constexpr uint32_t kWriteRegs = 0x80062005, kReadRegs = 0x80062002;
  static constexpr uint32_t kEnterPowerSave = 0x8006205a, kLeavePowerSave = 0x80062056;
  int32_t Submit(uint32_t code, const void* in, uint32_t inBytes, void* out, uint32_t outBytes,
                 HBoardRequest& request) override {
    uint32_t address = 0;
    if (inBytes >= 4) std::memcpy(&address, in, 4);
    if (code == kWriteRegs) {
      for (uint32_t i = 0; i + 4 <= outBytes; i += 4) {
        uint32_t v = 0;
        std::memcpy(&v, static_cast<const uint8_t*>(out) + i, 4);
        log.push_back({address, v});
      }
    } else if (code == kReadRegs) {
      for (uint32_t i = 0; i + 4 <= outBytes; i += 4) {
        const uint32_t ready = 1;
        std::memcpy(static_cast<uint8_t*>(out) + i, &ready, 4);
      }
    } else {
      log.push_back({0, code});
    }
    request.Finish(true, outBytes);
    return BOARD_DONE;
  }
  void Cancel(HBoardRequest&) override {}
  std::vector<std::pair<uint32_t, uint32_t>> log;
};

int32_t g_suspends = 0;
// The board's requests made before the host slept (or failed to).
const BackboneLog* g_backbone = nullptr;
size_t g_beforeSleep = 0;
bool g_suspendFails = false;
bool CountedSuspend(bool) {
  ++g_suspends;
  if (g_backbone) g_beforeSleep = g_backbone->log.size();
  return !g_suspendFails;
}

// The standby's end as told to all (its data) and the error boxes shown.
class StandbyWatch : public HObject {
 public:
  explicit StandbyWatch(HObject* parent) : HObject(parent, COMMON_DLG_MANAGER_ID) {
    SubscribeMail(PSC_MAIL_WAKE, ANY_SENDER);
  }
  ~StandbyWatch() override { UnsubscribeMail(PSC_MAIL_WAKE, ANY_SENDER); }
  void OnMail(HMessage& r) override {
    if (r.mailId == PSC_MAIL_WAKE) ends.push_back(r.data);
    if (r.mailId == COMMON_DLG_MAIL_ERROR) {
      std::unique_ptr<MUFBoxInfo> box(reinterpret_cast<MUFBoxInfo*>(r.data));
      errors.emplace_back(box->GetText());
    }
  }
  std::vector<intptr_t> ends;
  std::vector<std::string> errors;
};

// The screen saver and the battery's standby wait go into standby once the
// standby time has run out with standby enabled: the saver waits behind a
// box for the background tasks and for nobody to object to going dark
// (data 0), the battery only for nobody to object to standby (data 1); an
// objection waits in the standby's prepare state, asked again each 500 ms.
// Once the host wakes, the board's own power save is entered and left.
TEST_F(PowerSave, TheStandbyTimeLeadsIntoStandbyOnceNobodyObjects) {
  BoxLog box;
  HWaitingDlgHolder::SetPresenter(&box);
  HPowerSaveCtrlContext::SetSuspendAction(&CountedSuspend);
  using Requests = std::vector<std::pair<uint32_t, uint32_t>>;
  BackboneLog backbone;
  InstallBoardDriver(&backbone);
  HBackboneDev::Instance().ResetForTests();
  g_backbone = &backbone;
  struct PutBack {
    ~PutBack() {
      StopAllTimers();
      HPowerSaveCtrlContext::SetSuspendAction(nullptr);
      HWaitingDlgHolder::SetPresenter(nullptr);
      g_backbone = nullptr;
      InstallBoardDriver(nullptr);
      HBackboneDev::Instance().ResetForTests();
    }
  } putBack;
  HoldLog* ui = new HoldLog(&root);
  InitTimers();
  const HObject* owner = controller;
  StandbyWatch* watch = new StandbyWatch(&root);
  struct Case {
    bool battery, vetoed, busy;
    bool boxShown;
    bool fails = false;
  } cases[] = {
      {false, false, false, false}, {false, true, false, true}, {false, false, true, true},
      {true, false, false, false},  {true, true, false, false}, {true, false, true, false},
      {false, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.battery ? "battery" : "saver") + (c.vetoed ? " vetoed" : "") + (c.busy ? " busy" : "") +
                 (c.fails ? " failing" : ""));
    ASSERT_EQ(State(), PSC_IDLE);
    g_suspends = 0;
    g_suspendFails = c.fails;
    watch->ends.clear();
    ClearPowerTrace();
    ui->held.clear();
    ui->released.clear();
    if (c.battery) {
      Mail(PSC_MAIL_ADAPTER, 0, 0);
      Tick();
      ASSERT_EQ(State(), PSC_STANDBY_WAIT);
    } else {
      Tick(2 * 60000 + 1);
      Tick();
      ASSERT_EQ(State(), PSC_SCREEN_SAVER);
    }
    Objector objector;
    objector.objects = c.vetoed;
    BusyTask task;
    task.busy = c.busy;
    Tick(30 * 60000);
    EXPECT_EQ(State(), c.battery ? PSC_STANDBY_WAIT : PSC_SCREEN_SAVER) << "thirty minutes exactly have not run out";
    Tick(1);
    const bool waits = c.vetoed || (c.busy && !c.battery);
    if (waits) {
      EXPECT_EQ(State(), PSC_STANDBY_PRE);
      EXPECT_EQ(box.shown, c.boxShown);
      EXPECT_EQ(HPowerSaveModeContext::Instance().CurrentMode(),
                c.boxShown ? POWER_MODE_FREEZE : POWER_MODE_SCREEN_SAVER)
          << "the box waits on a dark screen, or the battery's wait lit it";
      if (c.boxShown) {
        EXPECT_EQ(box.text, "Waiting for completing background task.");
        EXPECT_EQ(box.caption, "Please wait...");
      }
      clock.Advance(499000);
      ServiceTimers();
      EXPECT_EQ(State(), PSC_STANDBY_PRE) << "asked again before 500 ms";
      objector.objects = false;
      task.busy = false;
      clock.Advance(1000);
      ServiceTimers();
    }
    EXPECT_EQ(State(), PSC_STANDBY);
    EXPECT_EQ(g_suspends, c.fails ? 2 : 1) << "the host slept once, or was asked once more, forced";
    const Requests afterSleep(backbone.log.begin() + static_cast<ptrdiff_t>(g_beforeSleep), backbone.log.end());
    EXPECT_EQ(afterSleep, (Requests{{0, BackboneLog::kEnterPowerSave}, {0, BackboneLog::kLeavePowerSave}}))
        << "the board's own power save, entered and left once the host woke";
    EXPECT_FALSE(box.shown) << "the box stayed";
    EXPECT_FALSE(controller->IsWaitingForStandby());
    EXPECT_EQ(HPowerSaveModeContext::Instance().CurrentMode(), POWER_MODE_STANDBY);
    EXPECT_EQ(ui->held, std::vector<const HObject*>{owner}) << "input held once";
    EXPECT_TRUE(ui->released.empty());
    // Back from the host's suspend the wake line is up; the loop's next
    // pass ends the standby.
    EXPECT_NE(PendingInterrupts() & 0x1000000u, 0u) << "no wake-up told";
    ServiceInterrupts();
    ServiceTimers();
    EXPECT_EQ(State(), PSC_IDLE);
    EXPECT_EQ(ui->released, std::vector<const HObject*>{owner}) << "input back after the standby, by its owner";
    EXPECT_EQ(watch->ends, std::vector<intptr_t>{c.fails ? 2 : 0}) << "the standby's end told";
    EXPECT_EQ(watch->errors,
              c.fails ? std::vector<std::string>{"Enter Standby Failed!"} : std::vector<std::string>{});
    const std::vector<std::string> lines = PowerTraceLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Force Enter Standby Failed: Code = 1"), c.fails ? 1 : 0);
    watch->errors.clear();
  }
  g_suspendFails = false;

  // The power key gives a wait up: back to Idle with the input, no box, and
  // nothing asks again.
  Tick(2 * 60000 + 1);
  Tick();
  ASSERT_EQ(State(), PSC_SCREEN_SAVER);
  {
    BusyTask task;
    ui->released.clear();
    Tick(30 * 60000 + 1);
    ASSERT_EQ(State(), PSC_STANDBY_PRE);
    ASSERT_TRUE(box.shown);
    Mail(PSC_MAIL_ADAPTER, 1, 0);
    EXPECT_EQ(State(), PSC_STANDBY_PRE) << "mains ends only the battery's wait";
    Mail(PSC_MAIL_POWER_KEY);
    EXPECT_EQ(State(), PSC_IDLE);
    EXPECT_FALSE(box.shown);
    EXPECT_FALSE(controller->IsWaitingForStandby());
    EXPECT_EQ(ui->released, std::vector<const HObject*>{owner}) << "the input stayed held";
    task.busy = false;
    clock.Advance(600000);
    ServiceTimers();
    EXPECT_EQ(State(), PSC_IDLE);
  }
  // Mains coming back ends the battery's wait: the screen comes back, the
  // input is released, and the standby is not asked for again.
  Mail(PSC_MAIL_ADAPTER, 0, 0);
  Tick();
  ASSERT_EQ(State(), PSC_STANDBY_WAIT);
  {
    Objector objector;
    g_suspends = 0;
    ui->released.clear();
    Tick(30 * 60000 + 1);
    ASSERT_EQ(State(), PSC_STANDBY_PRE);
    Mail(PSC_MAIL_ADAPTER, 1, 0);
    EXPECT_EQ(State(), PSC_IDLE);
    EXPECT_EQ(HPowerSaveModeContext::Instance().CurrentMode(), POWER_MODE_FREEZE);
    EXPECT_FALSE(controller->IsWaitingForStandby());
    EXPECT_EQ(ui->released, std::vector<const HObject*>{owner}) << "the input stayed held";
    objector.objects = false;
    clock.Advance(600000);
    ServiceTimers();
    EXPECT_EQ(State(), PSC_IDLE);
    EXPECT_EQ(g_suspends, 0) << "standby on mains";
  }
  // With standby off the screen saver stays.
  presets->m_answers[23586] = 0;
  Mail(PSC_MAIL_RELOAD_PRESETS);
  Tick(2 * 60000 + 1);
  Tick();
  ASSERT_EQ(State(), PSC_SCREEN_SAVER);
  Tick(120 * 60000);
  EXPECT_EQ(State(), PSC_SCREEN_SAVER);
}

TEST_F(PowerSave, ModeChangesLeaveAndEnterTheStatesBetween) {
  HPowerSaveModeContext& modes = HPowerSaveModeContext::Instance();
  struct Step {
    int32_t mode;
    std::vector<std::string> traces;
  };
  const Step steps[] = {
      {POWER_MODE_CW, {"Enter Normal Power-Save Mode", "Enter CW Power-Save Mode"}},
      {POWER_MODE_NORMAL, {"Change to Normal Mode Denied, current mode = 2"}},
      {POWER_MODE_CW, {}},
      {POWER_MODE_FREEZE, {"Exit CW Power-Save Mode", "Exit Normal Power-Save Mode", "Enter Freeze Power-Save Mode"}},
      {POWER_MODE_STANDBY, {"Enter ScreenSaver Power-Save Mode", "Enter Standby Power-Save Mode"}},
      {POWER_MODE_FREEZE, {"Exit Standby Power-Save Mode", "Exit ScreenSaver Power-Save Mode"}},
      {POWER_MODE_NORMAL, {"Exit Freeze Power-Save Mode", "Enter Normal Power-Save Mode"}},
  };
  for (const Step& s : steps) {
    ClearPowerTrace();
    modes.RequestMode(s.mode);
    std::vector<std::string> modeLines;
    for (const std::string& l : PowerTraceLines())
      if (l.find("Power-Save Mode") != std::string::npos || l.find("Denied") != std::string::npos)
        modeLines.push_back(l);
    EXPECT_EQ(modeLines, s.traces) << s.mode;
  }
  EXPECT_EQ(modes.CurrentMode(), POWER_MODE_NORMAL);
  EXPECT_EQ(BoardWrite(8), 1u) << "normal mode's audio is on";
}

// Leaving standby sets the sensor chip up anew (its masks and limits back in
// its registers); a chip whose set-up never completes is traced.
TEST_F(PowerSave, LeavingStandbySetsTheSensorChipUpAnew) {
  HPowerSaveModeContext& modes = HPowerSaveModeContext::Instance();
  HSimSmbusBus& chip = HSmbusDev::Instance().SimulatedBus();
  const struct {
    bool neverReady;
    bool failureTraced;
  } cases[] = {{false, false}, {true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.neverReady);
    chip.Reset();
    chip.SetNeverReady(c.neverReady);
    chip.SetRegister(SMBUS_MONITOR_CHIP, 0x30, 0x00);
    modes.RequestMode(POWER_MODE_STANDBY);
    ClearPowerTrace();
    modes.RequestMode(POWER_MODE_FREEZE);
    const std::vector<std::string> lines = PowerTraceLines();
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "PowerSaveToolkits : Init Adt7462 Failed") != lines.end(),
              c.failureTraced);
    EXPECT_EQ(chip.Register(SMBUS_MONITOR_CHIP, 0x30), 0xe7);
    EXPECT_EQ(chip.SetupsEnded(), 1);
    modes.RequestMode(POWER_MODE_NORMAL);
  }
  chip.Reset();
}

// The power board's clock for the standby case: the settle time after a
// reset is slept on it at once.
uint32_t g_boardNow = 1000;
uint32_t BoardTicks() { return g_boardNow; }
void BoardSleep(int32_t ticks) { g_boardNow += static_cast<uint32_t>(ticks); }

// Standby lowers the transmit rails to what the board takes, and the board's
// reset on leaving standby puts its own rails back: the next standby sends
// the low ones again.
TEST_F(PowerSave, StandbyLowersTheRailsEachTimeAcrossTheBoardsReset) {
  using Bytes = std::vector<uint8_t>;
  PtyLine board;
  ASSERT_TRUE(board.IsReady());
  HPeriPortManager& manager = HPeriPortManager::Instance();
  manager.ReleasePortTables();
  ASSERT_TRUE(manager.CreateChannel(PORT_SLOT_POWER_BOARD, 15, board.SlavePath()));
  // Back in normal mode (a failed step leaves standby) before the board goes.
  struct PutBack {
    ~PutBack() {
      HPowerSaveModeContext::Instance().RequestMode(POWER_MODE_NORMAL);
      HKT30MonitorCtr::Release();
      HPeriPortManager::Instance().ReleasePortTables();
    }
  } putBack;
  HKT30MonitorCtr& ctr = HKT30MonitorCtr::Instance();
  ctr.SetClock(&BoardTicks, &BoardSleep);
  ctr.SetAnswerTimeoutUs(300000);
  ASSERT_TRUE(board.Write({PB_RESET, 0, 0, 1}));
  ASSERT_TRUE(ctr.Reset());
  board.Read(2);

  // 2000 mV and 4000 mV in 7-bit pieces; flag bits 0 and 1 from mode bytes 1 and 2.
  Bytes rails{PB_SET_PHV_VOLT};
  for (int i = 0; i < 4; ++i) rails.insert(rails.end(), {15, 80});
  for (int i = 0; i < 4; ++i) rails.insert(rails.end(), {31, 32});
  rails.push_back(3);
  HPowerSaveModeContext& modes = HPowerSaveModeContext::Instance();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ClearPowerTrace();
    // Long after the reset, as standby comes: the board has settled.
    g_boardNow += HKT30MonitorCtr::kResetSettleTicks;
    ASSERT_TRUE(board.Write({PB_SET_PHV_VOLT, 1, 0}));
    modes.RequestMode(POWER_MODE_STANDBY);
    const Bytes sent = board.Read(19, 1000);
    ASSERT_EQ(sent.size(), 19u) << "no rails went to the board";
    EXPECT_EQ(Bytes(sent.begin(), sent.end() - 1), rails);
    const std::vector<std::string> lines = PowerTraceLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "PowerSaveToolkits : Set Phv Failed"), 0);
    ASSERT_TRUE(board.Write({PB_RESET, 0, 0, 1}));
    modes.RequestMode(POWER_MODE_FREEZE);
    EXPECT_EQ(board.Read(2).at(0), PB_RESET) << "leaving standby resets the board";
  }
}

// The probe link's host: which socket the selector was told, and whether
// the USB probe was opened again.
class LinkHost : public HProbeLinkHost {
 public:
  void LinkLost() override {}
  void SelectSocket(int32_t socket) override { selected.push_back(socket); }
  void ScanProbes(HProbeLink&, std::array<int32_t, 3>&, uint8_t&) override {}
  void ReopenUsbProbe(HProbeLink&) override { ++reopened; }
  std::vector<int32_t> selected;
  int32_t reopened = 0;
};

// What each mode change switches, in order: the probe's transmit, the
// volume motor, the analogue front end and the memory on the backbone
// board; the screen saver and the sound on the multi-function board; and,
// when the screen comes back, the probe's link and its socket.
TEST_F(PowerSave, EachModeSwitchesTheBoardsConsumersItsWay) {
  using Writes = std::vector<std::pair<uint32_t, uint32_t>>;
  constexpr uint32_t kProbe = 0x5000004, k4D = 0x5000050, kAfe = 0x2400164, kAfeInit = 0x2400144,
                     kDdr = 0x40080C8;
  constexpr uint32_t kEnter = BackboneLog::kEnterPowerSave, kLeave = BackboneLog::kLeavePowerSave;
  constexpr uint32_t kAudio = 8, kSaver = 46;
  BackboneLog backbone;
  InstallBoardDriver(&backbone);
  HBackboneDev::Instance().ResetForTests();
  LinkHost host;
  HProbeLink& link = HProbeLink::GetInstance();
  link.SetHost(&host);
  link.SetLinkType(4);
  link.Sockets().current = 2;
  struct Case {
    int32_t mode;
    Writes backbone;
    Writes board;  // the screen saver's and the sound's registers only
    std::vector<int32_t> selected;
    int32_t reopened;
  };
  const Case cases[] = {
      {POWER_MODE_NORMAL, {}, {{kAudio, 1}}, {}, 0},
      {POWER_MODE_BC, {{kProbe, 2}, {kProbe, 0}, {k4D, 2}}, {}, {}, 0},
      {POWER_MODE_4D, {{kProbe, 2}, {kProbe, 0}, {k4D, 1}}, {}, {}, 0},
      {POWER_MODE_CW, {{kProbe, 2}, {kProbe, 0}, {k4D, 2}, {kAfe, 0xA3}}, {}, {}, 0},
      {POWER_MODE_FREEZE,
       {{kAfe, 3}, {kAfeInit, 1}, {kAfeInit, 0}, {k4D, 2}, {kAfe, 0xF3}, {kDdr, 3}},
       {},
       {},
       0},
      {POWER_MODE_SCREEN_SAVER, {{kDdr, 3}, {0, kEnter}}, {{kSaver, 1}}, {}, 0},
      {POWER_MODE_FREEZE, {{0, kLeave}}, {{kSaver, 0}}, {2}, 1},
      {POWER_MODE_NORMAL, {{kDdr, 0}, {kAfe, 3}, {kAfeInit, 1}, {kAfeInit, 0}}, {{kAudio, 1}}, {}, 0},
  };
  HSimMultiFunBoard& board = HMultiFunDev::Instance().SimulatedBoard();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    backbone.log.clear();
    host.selected.clear();
    host.reopened = 0;
    const size_t before = board.RegisterWrites().size();
    HPowerSaveModeContext::Instance().RequestMode(c.mode);
    ASSERT_EQ(HPowerSaveModeContext::Instance().CurrentMode(), c.mode);
    EXPECT_EQ(backbone.log, c.backbone);
    Writes boardWrites;
    const auto all = board.RegisterWrites();
    for (size_t i = before; i < all.size(); ++i)
      if (all[i].first == kAudio || all[i].first == kSaver) boardWrites.push_back(all[i]);
    EXPECT_EQ(boardWrites, c.board);
    EXPECT_EQ(host.selected, c.selected) << "the stored socket goes back on the selector";
    EXPECT_EQ(link.Sockets().current, 2);
    EXPECT_EQ(host.reopened, c.reopened) << "the USB probe opened again";
  }
  link.SetHost(nullptr);
  link.SetLinkType(0);
  link.Sockets().current = 0;
  InstallBoardDriver(nullptr);
  HBackboneDev::Instance().ResetForTests();
}

// After the low-power phase each kind of link opens again its own way: a
// USB link through the probe manager, a wireless one by restarting its
// streams; without a link nothing is opened.
int32_t g_streamResets = 0;
TEST_F(PowerSave, TheProbeLinkOpensAgainByItsKind) {
  LinkHost host;
  HProbeLink& link = HProbeLink::GetInstance();
  link.SetHost(&host);
  link.SetStreamReset([](int32_t) { ++g_streamResets; });
  const struct {
    int32_t type;
    int32_t reopened, resets;
  } cases[] = {{0, 0, 0}, {3, 1, 0}, {4, 1, 0}, {2, 0, 1}, {5, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    link.SetHost(nullptr);
    link.SetLinkType(0);
    link.SetLinkType(c.type);
    link.SetHost(&host);
    host.reopened = 0;
    g_streamResets = 0;
    EXPECT_TRUE(HPowerSaveToolkits::Instance().ReconnectProbeLink());
    EXPECT_EQ(host.reopened, c.reopened);
    EXPECT_EQ(g_streamResets, c.resets);
  }
  link.SetHost(nullptr);
  link.SetStreamReset(nullptr);
  link.SetLinkType(0);
}

}  // namespace
