/*
 * Runs a tree of nested states that takes the machine from idle over the screen saver to standby
 * and back. Loop ticks drive it: a state compares the idle time with the armed timeout, a
 * preparing state then asks the subscribers for objections, and the change follows once none is
 * left. The states keep almost no data of their own; the timeout, the time of the last activity,
 * the input hold and the standby wait live in the controller and are shared by all of them.
 * StartStandby leads into standby, at once or through a polled wait, and the entry of the standby
 * state itself calls the host's suspend. Mails that switch the saver off and on or reload the
 * presets are handled by the controller before the states see anything.
 */
#include "zivudid/application/periapp/powersave/HPowerSaveCtrl.h"

#include "src/kernel/HInterrupt.h"
#include "src/kernel/HLoopMails.h"
#include "src/kernel/HInputMails.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/application/periapp/BatMonitor/HKT30MonitorCtr.h"
#include "zivudid/application/periapp/powersave/HPowerSaveMode.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HSettingsPresetServers.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HWaitingDlg.h"

namespace {

constexpr int32_t kAcquisitionMail = 24565;
constexpr int32_t kLogUploadQuery = OPLOG_MAIL_UPLOAD_DUE;
constexpr int32_t kLogUpload = OPLOG_MAIL_UPLOAD;
constexpr int32_t kMinuteMs = 60000;
constexpr uint32_t kStandbyPollUs = 500000;
// The line the machine's wake-up from standby is told on.
constexpr uint32_t kWakeLine = 0x1000000;

// Nesting depth of the saver's disable requests. It belongs to the process, not to a controller
// object, while the flag m_saverDisabled that SaverDue reads is a member.
int32_t g_disableCount = 0;

// The default suspend reports success without sleeping, so the standby state then runs straight
// through its entry and is ended by the wake line it raises itself.
bool NoSuspend(bool) { return true; }
HPowerSaveCtrlContext::SuspendAction g_suspend = &NoSuspend;

// Every state traces its entry and exit under its name (none: no trace),
// then runs its own actions; a mail it does not handle goes to its parent.
class HPSCState : public HNestedState {
 public:
  HPSCState(HNestedState* parent, int32_t id, HPowerSaveCtrlContext* context, const char* traceName)
      : HNestedState(parent, id), m_context(context), m_traceName(traceName) {}
  // The three entry points are final, so a state's own Entered and Left run after the trace.
  // Handle returning false is what passes a mail on to the parent; returning true ends it here
  // even when nothing was done.
  bool OnMessage(HNestedStateContext&, HMessage& mail) final { return Handle(mail); }
  void OnEnter(HNestedStateContext&) final {
    if (m_traceName) PowerTrace("PSM Ctrl: Enter %s mode", m_traceName);
    Entered();
  }
  void OnExit(HNestedStateContext&) final {
    if (m_traceName) PowerTrace("PSM Ctrl: Exit %s mode", m_traceName);
    Left();
  }

 protected:
  virtual bool Handle(HMessage&) { return false; }
  virtual void Entered() {}
  virtual void Left() {}
  HPowerSaveCtrlContext& Context() const { return *m_context; }
  // A panel input while the screen is on: the idle time starts again and
  // the input goes on to the panel.
  bool Deliver(HMessage& mail) const {
    // Restarts the one shared idle timer with the saver's timeout. A result of 0 lets the input
    // through, whereas the screen saver answers 1 to swallow it.
    m_context->ArmScreenSaver();
    mail.result = 0;
    return true;
  }
  // The adapter's mail: lost (parameter 0) or back (else).
  static bool AdapterLost(const HMessage& mail) { return mail.param == 0; }

 private:
  HPowerSaveCtrlContext* m_context;
  const char* m_traceName;
};

bool IsTick(const HMessage& mail) { return mail.mailId == LOOP_MAIL_IDLE_TICKS; }

// Idle, Prepare and PowerSave each switch the watch on at entry and off at exit, so it stays
// paired whichever of these branches is entered or left.
void WatchPanel(HPowerSaveCtrlContext& c, bool on) {
  c.SendMail(PANEL_MONITOR_ID, on ? PANEL_MONITOR_MAIL_WATCH : PANEL_MONITOR_MAIL_STOP, 0, 0);
}

// The normal working state. Three things lead out of it: the saver's time running out, the adapter
// being lost, and an activity mail with data 1, which heads for the stopped scan. Each goes to a
// preparing state first, so subscribers can object.
class HPSCIdle : public HPSCState {
 public:
  HPSCIdle(HNestedState* parent, HPowerSaveCtrlContext* c) : HPSCState(parent, PSC_IDLE, c, "Idle") {}

 protected:
  bool Handle(HMessage& m) override {
    if (IsTick(m)) {
      if (Context().SaverDue()) Context().Change(PSC_SCREEN_SAVER_PRE);
      return true;
    }
    switch (m.mailId) {
      case PSC_MAIL_INPUT: return Deliver(m);
      case PSC_MAIL_ADAPTER:
        if (AdapterLost(m)) Context().Change(PSC_IDLE_TO_WAIT_PRE);
        return true;
      case PSC_MAIL_ACTIVITY:
        if (m.data == 1) Context().Change(PSC_STOP_SCAN_PRE);
        return true;
      default: return m.mailId == PSC_MAIL_IGNORED;
    }
  }
  void Entered() override {
    WatchPanel(Context(), true);
    // Coming back to Idle by any road starts a full saver timeout again. This also replaces the
    // standby timeout that the screen saver or the standby wait may have armed.
    Context().ArmScreenSaver();
    Context().SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  }
  void Left() override {
    WatchPanel(Context(), false);
    Context().UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  }
};

// Parent of the preparing states. Its tick subscription feeds their polling, and it handles what
// they leave over: panel input keeps the idle time fresh, and the power key drops the preparation
// and returns to Idle.
class HPSCPrepare : public HPSCState {
 public:
  HPSCPrepare(HNestedState* parent, HPowerSaveCtrlContext* c) : HPSCState(parent, PSC_PREPARE, c, nullptr) {}

 protected:
  bool Handle(HMessage& m) override {
    if (m.mailId == PSC_MAIL_INPUT) return Deliver(m);
    if (m.mailId != PSC_MAIL_POWER_KEY) return false;
    Context().Change(PSC_IDLE);
    return true;
  }
  void Entered() override {
    WatchPanel(Context(), true);
    Context().SubscribeMail(PSC_MAIL_POWER_KEY, ANY_SENDER);
    Context().SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  }
  void Left() override {
    WatchPanel(Context(), false);
    Context().UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
    Context().UnsubscribeMail(PSC_MAIL_POWER_KEY, ANY_SENDER);
  }
};

// Asks at each tick whether the scan may stop and stays here while someone objects. Panel input is
// not handled here, so Prepare delivers it without ending the preparation; an activity mail with
// data 0 ends it.
class HPSCStopScanPre : public HPSCState {
 public:
  HPSCStopScanPre(HNestedState* parent, HPowerSaveCtrlContext* c)
      : HPSCState(parent, PSC_STOP_SCAN_PRE, c, "StopScan Prepare") {}

 protected:
  bool Handle(HMessage& m) override {
    if (IsTick(m)) {
      if (Context().Veto(0)) Context().Change(PSC_STOP_SCAN);
      return true;
    }
    switch (m.mailId) {
      case PSC_MAIL_ADAPTER:
        if (AdapterLost(m)) Context().Change(PSC_STOP_SCAN_TO_WAIT_PRE);
        return true;
      case PSC_MAIL_ACTIVITY:
        if (m.data == 0) Context().Change(PSC_IDLE);
        return true;
      default: return m.mailId == PSC_MAIL_IGNORED;
    }
  }
};

// The saver is due but the screen is still on. As long as someone objects, the question is put
// again at the next tick.
class HPSCScreenSaverPre : public HPSCState {
 public:
  HPSCScreenSaverPre(HNestedState* parent, HPowerSaveCtrlContext* c)
      : HPSCState(parent, PSC_SCREEN_SAVER_PRE, c, "ScreenSaver Prepare") {}

 protected:
  bool Handle(HMessage& m) override {
    if (IsTick(m)) {
      if (Context().Veto(0)) Context().Change(PSC_SCREEN_SAVER);
      return true;
    }
    if (m.mailId == PSC_MAIL_INPUT) {
      // Unlike Prepare's own handling, an input here cancels the preparation. Idle's entry
      // restarts the timeout, and result 0 lets the input work normally because the user still
      // sees the screen.
      Context().Change(PSC_IDLE);
      m.result = 0;
      return true;
    }
    if (m.mailId != PSC_MAIL_ADAPTER) return false;
    if (AdapterLost(m)) Context().Change(PSC_IDLE_TO_WAIT_PRE);
    return true;
  }
};

// The two ways towards the standby wait while the adapter is away: from
// the stopped scan or from idle; the adapter's return goes back the same
// way.
class HPSCToStandbyWaitPre : public HPSCState {
 public:
  HPSCToStandbyWaitPre(HNestedState* parent, int32_t id, HPowerSaveCtrlContext* c, const char* name, int32_t back)
      : HPSCState(parent, id, c, name), m_back(back) {}

 protected:
  bool Handle(HMessage& m) override {
    if (IsTick(m)) {
      // Asks with data 1, the question about heading for standby, where the saver and the stopped
      // scan ask with data 0. Subscribers can therefore answer the two cases differently.
      if (Context().Veto(1)) Context().Change(PSC_STANDBY_WAIT);
      return true;
    }
    if (m.mailId != PSC_MAIL_ADAPTER) return false;
    if (m.param == 1) Context().Change(m_back);
    return true;
  }

 private:
  int32_t m_back;
};

class HPSCSSPreToSWtPre : public HPSCToStandbyWaitPre {
 public:
  HPSCSSPreToSWtPre(HNestedState* parent, HPowerSaveCtrlContext* c)
      : HPSCToStandbyWaitPre(parent, PSC_STOP_SCAN_TO_WAIT_PRE, c, "StopScanToStandbyWait Prepare", PSC_STOP_SCAN_PRE) {}
};

class HPSCIdleToSWPre : public HPSCToStandbyWaitPre {
 public:
  HPSCIdleToSWPre(HNestedState* parent, HPowerSaveCtrlContext* c)
      : HPSCToStandbyWaitPre(parent, PSC_IDLE_TO_WAIT_PRE, c, "IdleToStandbyWait Prepare", PSC_IDLE) {}
};

class HPSCStandbyPre : public HPSCState {
 public:
  HPSCStandbyPre(HNestedState* parent, HPowerSaveCtrlContext* c)
      : HPSCState(parent, PSC_STANDBY_PRE, c, "Standby Prepare") {}

 protected:
  // Waiting here is the standby's own business: the ticks stop at this
  // state. The power key gives the wait up (Prepare goes back to Idle),
  // and the input held for the standby comes back. The battery's wait
  // ends when mains comes back, as the standby wait before it does: the
  // machine does not go to standby on mains.
  bool Handle(HMessage& m) override {
    if (m.mailId == PSC_MAIL_POWER_KEY) Context().ReleaseInput();
    if (m.mailId == PSC_MAIL_ADAPTER) {
      // The battery test must come before the change of state: leaving this state stops the poll
      // timer, and IsBatteryStandbyWait reads that timer. A wait begun with force 0 is not ended
      // by the adapter's return.
      if (!AdapterLost(m) && Context().IsBatteryStandbyWait()) {
        Context().ReleaseInput();
        HPowerSaveModeContext::Instance().RequestMode(POWER_MODE_FREEZE);
        Context().Change(PSC_IDLE);
      }
      return true;
    }
    return IsTick(m);
  }
  void Left() override { Context().EndStandbyWait(); }
};

// Parent of the stopped scan and of the sleeping states. The power key, which none of the states
// below handles, ends them here and leads back to Idle.
class HPSCPowerSave : public HPSCState {
 public:
  HPSCPowerSave(HNestedState* parent, HPowerSaveCtrlContext* c) : HPSCState(parent, PSC_POWER_SAVE, c, "PowerSave") {}

 protected:
  bool Handle(HMessage& m) override {
    if (m.mailId != PSC_MAIL_POWER_KEY) return false;
    // The change runs the exits first. Leaving standby requests the freeze mode, so the normal
    // mode has to be requested afterwards to be the last one asked for.
    Context().Change(PSC_IDLE);
    HPowerSaveModeContext::Instance().RequestMode(POWER_MODE_NORMAL);
    return true;
  }
  void Entered() override {
    Context().SubscribeMail(PSC_MAIL_POWER_KEY, ANY_SENDER);
    WatchPanel(Context(), true);
  }
  void Left() override {
    Context().UnsubscribeMail(PSC_MAIL_POWER_KEY, ANY_SENDER);
    WatchPanel(Context(), false);
  }
};

// Acquisition is off while this state lasts; entry and exit send the same mail with data 0 and 1.
// An activity mail with data 0 returns to Idle, and a lost adapter goes straight to the standby
// wait.
class HPSCStopScan : public HPSCState {
 public:
  HPSCStopScan(HNestedState* parent, HPowerSaveCtrlContext* c) : HPSCState(parent, PSC_STOP_SCAN, c, "StopScan") {}

 protected:
  bool Handle(HMessage& m) override {
    if (IsTick(m)) {
      // Nothing on the way from Idle to here arms the timer again, so idle time already spent
      // counts. With a timeout of 300000 ms and 200000 ms gone in Idle, about 100000 ms remain.
      // The saver follows without another round of objections.
      if (Context().SaverDue()) Context().Change(PSC_SCREEN_SAVER);
      return true;
    }
    switch (m.mailId) {
      case PSC_MAIL_INPUT: return Deliver(m);
      case PSC_MAIL_ADAPTER:
        if (AdapterLost(m)) Context().Change(PSC_STANDBY_WAIT);
        return true;
      case PSC_MAIL_ACTIVITY:
        if (m.data == 0) Context().Change(PSC_IDLE);
        return true;
      default: return m.mailId == PSC_MAIL_IGNORED;
    }
  }
  void Entered() override {
    Context().SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
    Context().SendMail(IMAGING_SYSTEM_ID, kAcquisitionMail, 0, 0);
  }
  void Left() override {
    Context().SendMail(IMAGING_SYSTEM_ID, kAcquisitionMail, 0, 1);
    Context().UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  }
};

class HPSCSleep : public HPSCState {
 public:
  HPSCSleep(HNestedState* parent, HPowerSaveCtrlContext* c) : HPSCState(parent, PSC_SLEEP, c, "Sleep") {}

 protected:
  // Common to the screen saver, the standby wait and the standby: imaging is frozen and the panel
  // darkened at entry. The exit restores the panel but does not unfreeze imaging.
  void Entered() override {
    // Live imaging freezes; a frozen picture stays as it is.
    if (Context().SendMail(IMAGING_SYSTEM_ID, MAIL_IMAGING_STOPPED, 0, 0) == 0)
      Context().SendMail(IMAGING_SYSTEM_ID, IMAGING_MAIL_FREEZE, 0, 1);
    Context().SendMail(PANEL_OBJECT_ID, PANEL_MAIL_LIGHTS_OFF, 0, 0);
    Context().SendMail(PANEL_OBJECT_ID, PANEL_MAIL_LEVEL, 0, 0xFE);
  }
  void Left() override {
    Context().SendMail(PANEL_OBJECT_ID, PANEL_MAIL_LIGHTS_RESTORED, 0, 0);
    Context().SendMail(PANEL_OBJECT_ID, PANEL_MAIL_LEVEL, 0, 0xFF);
  }
};

// Dark screen with the adapter present. Losing the adapter moves on to the standby wait, whose
// entry arms the standby timeout anew, so the time already spent dark here is not counted there.
class HPSCScreenSaver : public HPSCState {
 public:
  HPSCScreenSaver(HNestedState* parent, HPowerSaveCtrlContext* c)
      : HPSCState(parent, PSC_SCREEN_SAVER, c, "Screensaver") {}

 protected:
  bool Handle(HMessage& m) override {
    if (IsTick(m)) {
      // Dark for the standby time: on to the standby, waiting for the
      // background tasks.
      if (Context().StandbyDue()) Context().StartStandby(0);
      return true;
    }
    switch (m.mailId) {
      // Panel input, the box mail and the alert line all wake the screen in the same way; the
      // input alone needs an answer, since it must not also act on the panel.
      case PSC_MAIL_INPUT:
      case PSC_MAIL_BOX_OPENED:
      case PSC_MAIL_ALERT:
        HPowerSaveModeContext::Instance().RequestMode(POWER_MODE_FREEZE);
        Context().Change(PSC_IDLE);
        // The input that woke the screen does nothing else.
        if (m.mailId == PSC_MAIL_INPUT) m.result = 1;
        return true;
      case PSC_MAIL_ADAPTER:
        if (AdapterLost(m)) Context().Change(PSC_STANDBY_WAIT);
        return true;
      default: return false;
    }
  }
  void Entered() override {
    HPowerSaveModeContext::Instance().RequestMode(POWER_MODE_SCREEN_SAVER);
    Context().SubscribeMail(PSC_MAIL_BOX_OPENED, ANY_SENDER);
    Context().SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
    // From here the shared timer measures the standby time, counted from the moment the screen
    // went dark and not from the last input.
    Context().ArmStandby();
    // The logger is asked first whether an upload is due, and the upload is started on a nonzero
    // answer, so the dark period is used for it.
    if (Context().SendMail(OPERATION_LOGGER_ID, kLogUploadQuery, 0, 0) != 0)
      Context().SendMail(OPERATION_LOGGER_ID, kLogUpload, 0, 0);
  }
  void Left() override {
    Context().UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
    Context().UnsubscribeMail(PSC_MAIL_BOX_OPENED, ANY_SENDER);
  }
};

// Dark screen on battery. Panel input is handled neither here nor in the parents, so it does not
// end this state; mains coming back does, and so does the power key through PowerSave.
class HPSCStandbyWait : public HPSCState {
 public:
  HPSCStandbyWait(HNestedState* parent, HPowerSaveCtrlContext* c)
      : HPSCState(parent, PSC_STANDBY_WAIT, c, "Standby Wait") {}

 protected:
  bool Handle(HMessage& m) override {
    if (IsTick(m)) {
      // On the battery, dark for the standby time: into the standby unless
      // someone objects to it (the background tasks are not waited for).
      if (Context().StandbyDue()) Context().StartStandby(1);
      return true;
    }
    if (m.mailId != PSC_MAIL_ADAPTER) return false;
    if (!AdapterLost(m)) {
      HPowerSaveModeContext::Instance().RequestMode(POWER_MODE_FREEZE);
      Context().Change(PSC_IDLE);
    }
    return true;
  }
  void Entered() override {
    HPowerSaveModeContext::Instance().RequestMode(POWER_MODE_SCREEN_SAVER);
    Context().SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
    Context().ArmStandby();
  }
  void Left() override { Context().UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER); }
};

class HPSCStandby : public HPSCState {
 public:
  HPSCStandby(HNestedState* parent, HPowerSaveCtrlContext* c) : HPSCState(parent, PSC_STANDBY, c, "Standby") {}

 protected:
  bool Handle(HMessage& m) override {
    if (m.mailId != PSC_MAIL_WAKE) return false;
    Context().Change(PSC_IDLE);
    return true;
  }
  void Entered() override {
    Context().PublishMail(PSC_MAIL_BACKGROUND, 0, 1);
    // Normally a no-op after a polled wait, which already holds the input. On the direct road
    // StartStandby holds it only after this entry, so the suspend would otherwise run without the
    // hold.
    Context().HoldInput();
    HPowerSaveModeContext::Instance().RequestMode(POWER_MODE_STANDBY);
    m_failed = !Context().Suspend();
    // Back from the host's sleep (or from its failure): the board's own
    // power save is entered and left once.
    HPowerSaveToolkits& toolkit = HPowerSaveToolkits::Instance();
    toolkit.EnterBoardPowerSave();
    toolkit.LeaveBoardPowerSave();
    // The host's suspend has returned: the machine is awake (or never
    // slept), which its wake line tells at the loop's next pass.
    RaiseInterrupt(kWakeLine);
  }
  // Runs for the wake mail as well as for the power key. Input is released before the wake is
  // published and before the error box opens, so the hold is gone when the user has to answer the
  // box. The published data is 0 after a sleep and 2 when both suspend attempts failed.
  void Left() override {
    HPowerSaveModeContext::Instance().RequestMode(POWER_MODE_FREEZE);
    Context().SendMail(SCREEN_OBJECT_ID, SCREEN_MAIL_REDRAW_ALL, 0, 0);
    Context().ReleaseInput();
    Context().PublishMail(PSC_MAIL_WAKE, 0, m_failed ? 2 : 0);
    if (m_failed) ShowErrorBoxUi(Translate("Enter Standby Failed!"));
  }

 private:
  bool m_failed = false;
};

}  // namespace

// The root holds the tree: Idle, Prepare with its five preparing states,
// PowerSave with StopScan and Sleep, and under Sleep the screen saver, the
// standby wait and the standby.
class HPSCRoot : public HNestedRootState {
 public:
  // Parents are created before their children because each state is given its parent at
  // construction. That parent decides where unhandled mails go, so moving a state in this tree
  // also changes which power key, input and tick handling it inherits.
  explicit HPSCRoot(HPowerSaveCtrlContext& context) : HNestedRootState(-1) {
    HPowerSaveCtrlContext* c = &context;
    new HPSCIdle(this, c);
    auto* prepare = new HPSCPrepare(this, c);
    new HPSCStopScanPre(prepare, c);
    new HPSCScreenSaverPre(prepare, c);
    new HPSCSSPreToSWtPre(prepare, c);
    new HPSCIdleToSWPre(prepare, c);
    new HPSCStandbyPre(prepare, c);
    auto* powerSave = new HPSCPowerSave(this, c);
    new HPSCStopScan(powerSave, c);
    auto* sleep = new HPSCSleep(powerSave, c);
    new HPSCScreenSaver(sleep, c);
    new HPSCStandbyWait(sleep, c);
    new HPSCStandby(sleep, c);
  }
};

namespace {
// Each interrupt line is turned into a mail to this controller. The constructor installs and the
// destructor removes by walking this same table, so a new line needs an entry here and nothing
// else.
const struct {
  uint32_t line;
  int32_t mail;
} kLines[] = {{kWakeLine, PSC_MAIL_WAKE},
              {0x2000000, PSC_MAIL_IGNORED},
              {0x4000000, PSC_MAIL_ENABLE_SAVER},
              {0x8000000, PSC_MAIL_ALERT},
              {0x10000000, PSC_MAIL_DISABLE_SAVER}};

}  // namespace

// Null puts the default back, so g_suspend can be called without a check. The action is shared by
// the whole process and outlives a controller.
void HPowerSaveCtrlContext::SetSuspendAction(SuspendAction action) { g_suspend = action ? action : &NoSuspend; }

namespace {
HPowerSaveCtrlContext::Clock g_clock = nullptr;
}  // namespace

void HPowerSaveCtrlContext::SetClock(Clock clock) { g_clock = clock; }

int32_t HPowerSaveCtrlContext::DisableCount() { return g_disableCount; }

// The presets are loaded before the first state is set, because Idle's entry arms the timer with
// m_saverMs, which is 0 until then.
HPowerSaveCtrlContext::HPowerSaveCtrlContext(HObject* parent) : HObject(parent, kId) {
  m_root = std::make_unique<HPSCRoot>(*this);
  for (const auto& l : kLines) InstallInterrupt(l.line, 0, kId, l.mail, 0, 0);
  LoadPresets();
  SetInitialState(m_root->FindState(PSC_IDLE));
}

// Asks again, every 500 ms, whether the standby may begin.
class HPowerSaveCtrlContext::StandbyPollTimer : public HInterrupt {
 public:
  explicit StandbyPollTimer(HPowerSaveCtrlContext& context) : m_context(context) {}
  void Begin(int32_t force) {
    m_force = force;
    Start(kStandbyPollUs, false);
  }
  void OnInterrupt() override { m_context.PollStandby(m_force); }

 private:
  HPowerSaveCtrlContext& m_context;
  int32_t m_force = 0;
};

// Going to Idle first lets the exits of the current branch undo their work, such as the panel
// lights, the stopped acquisition or a running poll. The current state is cleared before the tree
// is destroyed, so no pointer into it remains.
HPowerSaveCtrlContext::~HPowerSaveCtrlContext() {
  HNestedState* current = GetCurrentState();
  if (current && current->GetId() != PSC_IDLE) current->ChangeTo(*this, PSC_IDLE);
  // Idle's exit: nothing is watched or subscribed any more.
  if (HNestedState* idle = GetCurrentState()) idle->OnExit(*this);
  SetCurrentState(nullptr);
  m_root.reset();
  for (const auto& l : kLines) RemoveInterrupt(l.line);
  // Leaving the standby's prepare state closes the box and stops the poll but does not release the
  // input, so a hold from a wait in progress is given back here.
  if (m_inputBlocked) ReleaseInput();
}

// Gives -1 when there is no current state, a value outside the state ids, which start at 0.
int32_t HPowerSaveCtrlContext::CurrentStateId() const {
  HNestedState* s = GetCurrentState();
  return s ? s->GetId() : -1;
}

// Milliseconds in 32 bits: 12 s and 345678 us give 12345. The value wraps after about 49.7 days,
// which the callers allow for by subtracting unsigned.
uint32_t HPowerSaveCtrlContext::NowMs() const {
  if (g_clock) return g_clock();
  uint32_t s = 0, us = 0;
  m_stopwatch.Elapsed(s, us);
  return s * 1000 + us / 1000;
}

// There is one timer for both purposes. Whoever arms it last decides what m_timeoutMs means, so
// SaverDue and StandbyDue are right only in states reached with the matching timeout armed.
void HPowerSaveCtrlContext::Arm(int32_t timeoutMs) {
  m_timeoutMs = timeoutMs;
  m_lastActivityMs = NowMs();
}

// The difference is taken in 32 unsigned bits before it is widened, so a wrap does no harm: last
// activity at 4294967000 and now at 200 gives 496 ms. The comparison is strict; a timeout of
// 300000 is due from 300001 on.
bool HPowerSaveCtrlContext::SaverDue() const {
  return static_cast<int64_t>(NowMs() - m_lastActivityMs) > m_timeoutMs && m_saverEnabled && !m_saverDisabled;
}

// A published result of 0 counts as no objection, so true means the way is free, the reverse of
// what the name suggests.
bool HPowerSaveCtrlContext::Veto(intptr_t data) { return PublishMail(PSC_MAIL_VETO, 0, data) == 0; }

// Exits and entries run inside this call, and for standby that includes the host's sleep. Set
// anything they read beforehand, and expect the state to be a different one afterwards.
void HPowerSaveCtrlContext::Change(int32_t state) {
  if (HNestedState* current = GetCurrentState()) current->ChangeTo(*this, state);
}

void HPowerSaveCtrlContext::LoadPresets() {
  // Idle times count on the program's clock from here.
  m_stopwatch.Start();
  m_saverEnabled = SendMail(GENERAL_STORE_ID, MAIL_GENERAL_SCREEN_SAVER_ON, 9, 0) != 0;
  m_standbyEnabled = SendMail(GENERAL_STORE_ID, MAIL_GENERAL_STANDBY_ON, 9, 0) != 0;
  // Presets are in minutes: 5 becomes 300000 ms. The product fits 32 signed bits up to 35791
  // minutes.
  m_saverMs = static_cast<int32_t>(SendMail(GENERAL_STORE_ID, MAIL_GENERAL_SCREEN_SAVER_MINUTES, 9, 0)) * kMinuteMs;
  m_standbyMs = static_cast<int32_t>(SendMail(GENERAL_STORE_ID, MAIL_GENERAL_STANDBY_MINUTES, 9, 0)) * kMinuteMs;
  PowerTrace("PSM Ctrl: screen saver %s after %d ms, standby %s after %d ms", m_saverEnabled ? "on" : "off", m_saverMs,
             m_standbyEnabled ? "on" : "off", m_standbyMs);
  // The stopwatch was restarted above, so an older activity time no longer fits it. Without arming
  // again, a last activity of 50000 against a clock of 10 would wrap to a huge idle time and count
  // as due at once.
  Arm(m_saverMs);
}

// The flag pairs one pushed mask with one pop, so holding twice, as the direct road to standby
// does, still needs a single release.
void HPowerSaveCtrlContext::HoldInput() {
  if (m_inputBlocked) return;
  HMaskFuncReqParam hold{this, nullptr, 0, 1};
  SendMail(UI_CENTER_ID, UI_MAIL_PUSH_MASK, 0, reinterpret_cast<intptr_t>(&hold));
  m_inputBlocked = true;
}

void HPowerSaveCtrlContext::ReleaseInput() {
  if (!m_inputBlocked) return;
  // The request is known by the owner it was made with: the object part
  // of this controller, which is not at the controller's own address.
  const HObject* owner = this;
  SendMail(UI_CENTER_ID, UI_MAIL_POP_MASK, 0, reinterpret_cast<intptr_t>(owner));
  m_inputBlocked = false;
}

void HPowerSaveCtrlContext::OnMail(HMessage& record) {
  switch (record.mailId) {
    case PSC_MAIL_DISABLE_SAVER:
      ++g_disableCount;
      m_saverDisabled = true;
      PowerTrace("MSG_DISABLE_SCREENSAVER SendFrom=0x%x count=%d",
                 record.sender ? static_cast<unsigned>(record.sender->GetObjectId()) : 0u, g_disableCount);
      return;
    case PSC_MAIL_ENABLE_SAVER: {
      // After two disables the first enable finds 2 and leaves 1, so the saver stays off; the
      // second finds 1, switches it on and restarts the idle time. A surplus enable would give -1,
      // which is set back to 0, and it restarts the idle time too.
      const int32_t before = g_disableCount--;
      if (before == 1 || g_disableCount < 0) {
        g_disableCount = 0;
        m_saverDisabled = false;
        m_lastActivityMs = NowMs();
      }
      PowerTrace("MSG_ENABLE_SCREENSAVER SendFrom=0x%x count=%d",
                 record.sender ? static_cast<unsigned>(record.sender->GetObjectId()) : 0u, g_disableCount);
      return;
    }
    case PSC_MAIL_RELOAD_PRESETS:
      LoadPresets();
      return;
    default:
      Dispatch(record);
  }
}


bool HPowerSaveCtrlContext::StandbyDue() const {
  return m_standbyEnabled && static_cast<int64_t>(NowMs() - m_lastActivityMs) > m_timeoutMs;
}

// The force doubles as the data of the question: 1 asks about standby on battery. With 0 the
// subscribers must accept going dark and no background task may be running.
bool HPowerSaveCtrlContext::StandbyClear(int32_t force) {
  if (force != 0) return Veto(force);
  // Both are asked every time.
  const bool dark = Veto(0);
  const bool idle = PublishMail(PSC_MAIL_BACKGROUND, 0, 0) == 0;
  return dark && idle;
}

void HPowerSaveCtrlContext::StartStandby(int32_t force) {
  m_standbyForce = force;
  if (force == 0) {
    if (!m_waitBox) m_waitBox = std::make_unique<HWaitingDlgHolder>();
    m_waitBox->Open(Translate("Waiting for completing background task."), Translate("Please wait..."));
  }
  if (StandbyClear(force)) {
    // The box must be closed before the change, because entering standby suspends the host inside
    // that call and the box would stay open through the sleep.
    EndStandbyWait();
    Change(PSC_STANDBY);
  } else {
    Change(PSC_STANDBY_PRE);
    // The box is there to be read: the screen comes back while it waits.
    if (force == 0) HPowerSaveModeContext::Instance().RequestMode(POWER_MODE_FREEZE);
    if (!m_pollTimer) m_pollTimer = std::make_unique<StandbyPollTimer>(*this);
    m_pollTimer->Begin(force);
  }
  // On the direct road the standby has already come and returned by now, and its entry took the
  // hold, so this does nothing. The state is still standby, since the wake line is delivered at a
  // later loop pass; its exit then releases the input.
  HoldInput();
}

// The state is checked first, so a late poll after the wait was given up neither asks the
// subscribers nor starts a standby. On success, leaving the prepare state closes the box and stops
// the timer before standby is entered.
void HPowerSaveCtrlContext::PollStandby(int32_t force) {
  if (CurrentStateId() != PSC_STANDBY_PRE || !StandbyClear(force)) return;
  Change(PSC_STANDBY);
}

bool HPowerSaveCtrlContext::IsWaitingForStandby() const { return m_pollTimer && m_pollTimer->IsActive(); }

bool HPowerSaveCtrlContext::IsBatteryStandbyWait() const { return IsWaitingForStandby() && m_standbyForce != 0; }

// May be called from within the timer's own callback, through PollStandby and the change of state.
// The timer is therefore stopped but kept, not destroyed, and the next wait uses it again. Calling
// this without a wait is harmless.
void HPowerSaveCtrlContext::EndStandbyWait() {
  if (m_pollTimer) m_pollTimer->Stop();
  if (m_waitBox) m_waitBox->Close();
}

// The forced attempt is made after the normal one has failed, and its success counts as a normal
// sleep. False, after both have failed, makes the standby state's exit report the failure.
bool HPowerSaveCtrlContext::Suspend() {
  if (g_suspend(false)) return true;
  PowerTrace("Enter Standby Failed: Code = %d", 1);
  if (g_suspend(true)) return true;
  PowerTrace("Force Enter Standby Failed: Code = %d", 1);
  return false;
}
