#include "zivudid/application/periapp/powersave/HPowerSaveCtrl.h"

#include "src/kernel/HInterrupt.h"
#include "src/kernel/HLoopMails.h"
#include "src/kernel/HInputMails.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/application/periapp/BatMonitor/HKT30MonitorCtr.h"
#include "zivudid/application/periapp/powersave/HPowerSaveMode.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {

constexpr int32_t kAcquisitionMail = 24565;
constexpr int32_t kLogUploadQuery = 22575;
constexpr int32_t kLogUpload = 22573;
constexpr int32_t kMinuteMs = 60000;

int32_t g_disableCount = 0;

bool NoSuspend(bool) { return true; }
HPowerSaveCtrlContext::SuspendAction g_suspend = &NoSuspend;

const char* const kTraceNames[] = {"Idle",
                                   nullptr,
                                   "StopScan Prepare",
                                   "ScreenSaver Prepare",
                                   "StopScanToStandbyWait Prepare",
                                   "IdleToStandbyWait Prepare",
                                   "Standby Prepare",
                                   "PowerSave",
                                   "StopScan",
                                   "Sleep",
                                   "Screensaver",
                                   "Standby Wait",
                                   "Standby"};

const struct {
  int32_t id;
  int32_t parent;
} kTree[] = {{PSC_IDLE, -1},
             {PSC_PREPARE, -1},
             {PSC_STOP_SCAN_PRE, PSC_PREPARE},
             {PSC_SCREEN_SAVER_PRE, PSC_PREPARE},
             {PSC_STOP_SCAN_TO_WAIT_PRE, PSC_PREPARE},
             {PSC_IDLE_TO_WAIT_PRE, PSC_PREPARE},
             {PSC_STANDBY_PRE, PSC_PREPARE},
             {PSC_POWER_SAVE, -1},
             {PSC_STOP_SCAN, PSC_POWER_SAVE},
             {PSC_SLEEP, PSC_POWER_SAVE},
             {PSC_SCREEN_SAVER, PSC_SLEEP},
             {PSC_STANDBY_WAIT, PSC_SLEEP},
             {PSC_STANDBY, PSC_SLEEP}};

class State : public HNestedState {
 public:
  State(HNestedState* parent, int32_t id, HPowerSaveCtrlContext& owner) : HNestedState(parent, id), m_owner(owner) {}
  bool OnMessage(HNestedStateContext&, HMessage& mail) override { return m_owner.Handle(GetId(), mail); }
  void OnEnter(HNestedStateContext&) override { m_owner.Enter(GetId()); }
  void OnExit(HNestedStateContext&) override { m_owner.Exit(GetId()); }

 private:
  HPowerSaveCtrlContext& m_owner;
};

const struct {
  uint32_t line;
  int32_t mail;
} kLines[] = {{0x1000000, PSC_MAIL_WAKE},
              {0x2000000, PSC_MAIL_IGNORED},
              {0x4000000, PSC_MAIL_ENABLE_SAVER},
              {0x8000000, PSC_MAIL_ALERT},
              {0x10000000, PSC_MAIL_DISABLE_SAVER}};

}  // namespace

void HPowerSaveCtrlContext::SetSuspendAction(SuspendAction action) { g_suspend = action ? action : &NoSuspend; }

namespace {
HPowerSaveCtrlContext::Clock g_clock = nullptr;
}  // namespace

void HPowerSaveCtrlContext::SetClock(Clock clock) { g_clock = clock; }

int32_t HPowerSaveCtrlContext::DisableCount() { return g_disableCount; }

HPowerSaveCtrlContext::HPowerSaveCtrlContext(HObject* parent) : HObject(parent, kId) {
  m_root = std::make_unique<HNestedRootState>(-1);
  std::vector<HNestedState*> states(std::size(kTree));
  for (const auto& node : kTree)
    states[static_cast<size_t>(node.id)] =
        new State(node.parent < 0 ? m_root.get() : states[static_cast<size_t>(node.parent)], node.id, *this);
  for (const auto& l : kLines) InstallInterrupt(l.line, 0, kId, l.mail, 0, 0);
  LoadPresets();
  SetInitialState(states[PSC_IDLE]);
}

HPowerSaveCtrlContext::~HPowerSaveCtrlContext() {
  HNestedState* current = GetCurrentState();
  if (current && current->GetId() != PSC_IDLE) current->ChangeTo(*this, PSC_IDLE);
  // Idle's exit: nothing is watched or subscribed any more.
  if (GetCurrentState()) Exit(GetCurrentState()->GetId());
  SetCurrentState(nullptr);
  m_root.reset();
  for (const auto& l : kLines) RemoveInterrupt(l.line);
  if (m_inputBlocked) ReleaseInput();
}

int32_t HPowerSaveCtrlContext::CurrentStateId() const {
  HNestedState* s = GetCurrentState();
  return s ? s->GetId() : -1;
}

uint32_t HPowerSaveCtrlContext::NowMs() const {
  if (g_clock) return g_clock();
  uint32_t s = 0, us = 0;
  m_stopwatch.Elapsed(s, us);
  return s * 1000 + us / 1000;
}

void HPowerSaveCtrlContext::Arm(int32_t timeoutMs) {
  m_timeoutMs = timeoutMs;
  m_lastActivityMs = NowMs();
}

bool HPowerSaveCtrlContext::SaverDue() const {
  return static_cast<int64_t>(NowMs() - m_lastActivityMs) > m_timeoutMs && m_saverEnabled && !m_saverDisabled;
}

bool HPowerSaveCtrlContext::Veto(intptr_t data) { return PublishMail(PSC_MAIL_VETO, 0, data) == 0; }

void HPowerSaveCtrlContext::Change(int32_t state) {
  if (HNestedState* current = GetCurrentState()) current->ChangeTo(*this, state);
}

void HPowerSaveCtrlContext::LoadPresets() {
  // Idle times count on the program's clock from here.
  m_stopwatch.Start();
  m_saverEnabled = SendMail(GENERAL_STORE_ID, 23585, 9, 0) != 0;
  m_standbyEnabled = SendMail(GENERAL_STORE_ID, 23586, 9, 0) != 0;
  m_saverMs = static_cast<int32_t>(SendMail(GENERAL_STORE_ID, 23587, 9, 0)) * kMinuteMs;
  m_standbyMs = static_cast<int32_t>(SendMail(GENERAL_STORE_ID, 23588, 9, 0)) * kMinuteMs;
  PowerTrace("PSM Ctrl: screen saver %s after %d ms, standby %s after %d ms", m_saverEnabled ? "on" : "off", m_saverMs,
             m_standbyEnabled ? "on" : "off", m_standbyMs);
  Arm(m_saverMs);
}

void HPowerSaveCtrlContext::HoldInput() {
  if (m_inputBlocked) return;
  HMaskFuncReqParam hold{this, nullptr, 0, 1};
  SendMail(UI_CENTER_ID, UI_MAIL_PUSH_MASK, 0, reinterpret_cast<intptr_t>(&hold));
  m_inputBlocked = true;
}

void HPowerSaveCtrlContext::ReleaseInput() {
  if (!m_inputBlocked) return;
  SendMail(UI_CENTER_ID, UI_MAIL_POP_MASK, 0, reinterpret_cast<intptr_t>(this));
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

bool HPowerSaveCtrlContext::Handle(int32_t state, HMessage& m) {
  const int32_t mail = m.mailId;
  const bool tick = mail == LOOP_MAIL_IDLE_TICKS;
  auto input = [&](int32_t answer) {
    m.result = answer;
    return true;
  };
  switch (state) {
    case PSC_IDLE:
    case PSC_STOP_SCAN:
      if (tick) {
        if (SaverDue()) Change(state == PSC_IDLE ? PSC_SCREEN_SAVER_PRE : PSC_SCREEN_SAVER);
        return true;
      }
      if (mail == PSC_MAIL_INPUT) {
        Arm(m_saverMs);
        return input(0);
      }
      if (mail == PSC_MAIL_ADAPTER) {
        if (m.param == 0) Change(state == PSC_IDLE ? PSC_IDLE_TO_WAIT_PRE : PSC_STANDBY_WAIT);
        return true;
      }
      if (mail == PSC_MAIL_ACTIVITY) {
        if (state == PSC_IDLE && m.data == 1) Change(PSC_STOP_SCAN_PRE);
        if (state == PSC_STOP_SCAN && m.data == 0) Change(PSC_IDLE);
        return true;
      }
      return mail == PSC_MAIL_IGNORED;
    case PSC_PREPARE:
      if (mail == PSC_MAIL_INPUT) {
        Arm(m_saverMs);
        return input(0);
      }
      if (mail == PSC_MAIL_POWER_KEY) {
        Change(PSC_IDLE);
        return true;
      }
      return false;
    case PSC_STOP_SCAN_PRE:
      if (tick) {
        if (Veto(0)) Change(PSC_STOP_SCAN);
        return true;
      }
      if (mail == PSC_MAIL_ADAPTER) {
        if (m.param == 0) Change(PSC_STOP_SCAN_TO_WAIT_PRE);
        return true;
      }
      if (mail == PSC_MAIL_ACTIVITY) {
        if (m.data == 0) Change(PSC_IDLE);
        return true;
      }
      return mail == PSC_MAIL_IGNORED;
    case PSC_SCREEN_SAVER_PRE:
      if (tick) {
        if (Veto(0)) Change(PSC_SCREEN_SAVER);
        return true;
      }
      if (mail == PSC_MAIL_INPUT) {
        Change(PSC_IDLE);
        return input(0);
      }
      if (mail == PSC_MAIL_ADAPTER) {
        if (m.param == 0) Change(PSC_IDLE_TO_WAIT_PRE);
        return true;
      }
      return false;
    case PSC_STOP_SCAN_TO_WAIT_PRE:
    case PSC_IDLE_TO_WAIT_PRE:
      if (tick) {
        if (Veto(1)) Change(PSC_STANDBY_WAIT);
        return true;
      }
      if (mail == PSC_MAIL_ADAPTER) {
        if (m.param == 1) Change(state == PSC_IDLE_TO_WAIT_PRE ? PSC_IDLE : PSC_STOP_SCAN_PRE);
        return true;
      }
      return false;
    case PSC_STANDBY_PRE:
      return tick;
    case PSC_POWER_SAVE:
      if (mail != PSC_MAIL_POWER_KEY) return false;
      Change(PSC_IDLE);
      HPowerSaveModeContext::Instance().RequestMode(POWER_MODE_NORMAL);
      return true;
    case PSC_SCREEN_SAVER:
      if (tick) return true;
      if (mail == PSC_MAIL_INPUT || mail == PSC_MAIL_BOX_OPENED || mail == PSC_MAIL_ALERT) {
        HPowerSaveModeContext::Instance().RequestMode(POWER_MODE_FREEZE);
        Change(PSC_IDLE);
        // The input that woke the screen does nothing else.
        return mail == PSC_MAIL_INPUT ? input(1) : true;
      }
      if (mail == PSC_MAIL_ADAPTER) {
        if (m.param == 0) Change(PSC_STANDBY_WAIT);
        return true;
      }
      return false;
    case PSC_STANDBY_WAIT:
      if (tick) return true;
      if (mail == PSC_MAIL_ADAPTER) {
        if (m.param != 0) {
          HPowerSaveModeContext::Instance().RequestMode(POWER_MODE_FREEZE);
          Change(PSC_IDLE);
        }
        return true;
      }
      return false;
    case PSC_STANDBY:
      if (mail != PSC_MAIL_WAKE) return false;
      Change(PSC_IDLE);
      return true;
    default:
      return false;
  }
}

void HPowerSaveCtrlContext::Enter(int32_t state) {
  if (const char* name = kTraceNames[state]) PowerTrace("PSM Ctrl: Enter %s mode", name);
  HPowerSaveModeContext& modes = HPowerSaveModeContext::Instance();
  switch (state) {
    case PSC_IDLE:
      SendMail(PANEL_MONITOR_ID, PANEL_MONITOR_MAIL_WATCH, 0, 0);
      Arm(m_saverMs);
      SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
      return;
    case PSC_PREPARE:
      SendMail(PANEL_MONITOR_ID, PANEL_MONITOR_MAIL_WATCH, 0, 0);
      SubscribeMail(PSC_MAIL_POWER_KEY, ANY_SENDER);
      SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
      return;
    case PSC_POWER_SAVE:
      SubscribeMail(PSC_MAIL_POWER_KEY, ANY_SENDER);
      SendMail(PANEL_MONITOR_ID, PANEL_MONITOR_MAIL_WATCH, 0, 0);
      return;
    case PSC_STOP_SCAN:
      SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
      SendMail(IMAGING_SYSTEM_ID, kAcquisitionMail, 0, 0);
      return;
    case PSC_SLEEP:
      // Live imaging freezes; a frozen picture stays as it is.
      if (SendMail(IMAGING_SYSTEM_ID, MAIL_IMAGING_STOPPED, 0, 0) == 0)
        SendMail(IMAGING_SYSTEM_ID, IMAGING_MAIL_FREEZE, 0, 1);
      SendMail(PANEL_OBJECT_ID, PANEL_MAIL_LIGHTS_OFF, 0, 0);
      SendMail(PANEL_OBJECT_ID, PANEL_MAIL_LEVEL, 0, 0xFE);
      return;
    case PSC_SCREEN_SAVER:
      modes.RequestMode(POWER_MODE_SCREEN_SAVER);
      SubscribeMail(PSC_MAIL_BOX_OPENED, ANY_SENDER);
      Arm(m_standbyMs);
      if (SendMail(OPERATION_LOGGER_ID, kLogUploadQuery, 0, 0) != 0) SendMail(OPERATION_LOGGER_ID, kLogUpload, 0, 0);
      return;
    case PSC_STANDBY_WAIT:
      modes.RequestMode(POWER_MODE_SCREEN_SAVER);
      return;
    case PSC_STANDBY:
      PublishMail(PSC_MAIL_BACKGROUND, 0, 1);
      HoldInput();
      modes.RequestMode(POWER_MODE_STANDBY);
      m_standbyFailed = false;
      if (!g_suspend(false)) {
        PowerTrace("Enter Standby Failed: Code = %d", 1);
        if (!g_suspend(true)) {
          PowerTrace("Force Enter Standby Failed: Code = %d", 1);
          m_standbyFailed = true;
        }
      }
      return;
    default:
      return;
  }
}

void HPowerSaveCtrlContext::Exit(int32_t state) {
  if (const char* name = kTraceNames[state]) PowerTrace("PSM Ctrl: Exit %s mode", name);
  switch (state) {
    case PSC_IDLE:
      SendMail(PANEL_MONITOR_ID, PANEL_MONITOR_MAIL_STOP, 0, 0);
      UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
      return;
    case PSC_PREPARE:
      SendMail(PANEL_MONITOR_ID, PANEL_MONITOR_MAIL_STOP, 0, 0);
      UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
      UnsubscribeMail(PSC_MAIL_POWER_KEY, ANY_SENDER);
      return;
    case PSC_POWER_SAVE:
      UnsubscribeMail(PSC_MAIL_POWER_KEY, ANY_SENDER);
      SendMail(PANEL_MONITOR_ID, PANEL_MONITOR_MAIL_STOP, 0, 0);
      return;
    case PSC_STOP_SCAN:
      SendMail(IMAGING_SYSTEM_ID, kAcquisitionMail, 0, 1);
      UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
      return;
    case PSC_SLEEP:
      SendMail(PANEL_OBJECT_ID, PANEL_MAIL_LIGHTS_RESTORED, 0, 0);
      SendMail(PANEL_OBJECT_ID, PANEL_MAIL_LEVEL, 0, 0xFF);
      return;
    case PSC_SCREEN_SAVER:
      UnsubscribeMail(PSC_MAIL_BOX_OPENED, ANY_SENDER);
      return;
    case PSC_STANDBY:
      HPowerSaveModeContext::Instance().RequestMode(POWER_MODE_FREEZE);
      SendMail(SCREEN_OBJECT_ID, SCREEN_MAIL_REDRAW_ALL, 0, 0);
      ReleaseInput();
      if (m_standbyFailed) {
        PublishMail(PSC_MAIL_WAKE, 0, 2);
        ShowErrorBoxUi(Translate("Enter Standby Failed!"));
      } else {
        PublishMail(PSC_MAIL_WAKE, 0, 0);
      }
      return;
    default:
      return;
  }
}
