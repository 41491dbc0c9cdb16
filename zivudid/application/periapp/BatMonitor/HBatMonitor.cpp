/*
 * Takes the power board's reports and events and turns them into the battery icon, warnings and,
 * if need be, a power-off. HBatMonitor cuts the port's byte queue into frames, echoes their codes
 * and mails the payloads to HKT30Monitor, which keeps the battery state in m_battery and copies it
 * to the controller object for others to read. Power events and sensor alerts come another way:
 * their bits are collected in the controller, an interrupt line turns them into a mail, and the
 * handler takes them all at once. Serious faults on battery power open HBatteryWarnDlg, whose
 * result decides whether the power switch is told to turn off.
 */
#include "zivudid/application/periapp/BatMonitor/HBatMonitor.h"

#include "src/kernel/HDeviceMails.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pal/HMonotonicClock.h"
#include "src/kernel/HInterrupt.h"
#include "src/kernel/HLoopMails.h"
#include "src/kernel/HProjectOption.h"
#include "src/kernel/HUiObjectIds.h"
#include "src/kernel/KernelGlue.h"
#include "zivudid/application/periapp/BatMonitor/HKT30MonitorCtr.h"
#include "zivudid/application/periapp/BatMonitor/HPowerBoardWire.h"
#include "zivudid/application/periapp/driver/HBoardDevices.h"
#include "zivudid/application/periapp/driver/HSmbusDev.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HToolBar.h"

namespace {

constexpr int32_t kOperationLogMail = OPLOG_MAIL_SYSTEM_READY;
constexpr int32_t kAdapterStateMail = PHYSIO_MAIL_PLUG;
constexpr int32_t kProbeTerminalMail = MAIL_PROBE_READ;
constexpr uint32_t kLowBatteryValue = 10;
constexpr uint32_t kShutdownAlertValue = 60;
constexpr int32_t kVoltRereadMs = 100;
constexpr uint32_t kSensorPeriodUs = 5000000;

const char* Side(bool left) { return left ? "Left" : "Right"; }

// The board's adapter bit reads 1 while it runs on its batteries.
bool ReadOnBattery(bool& onBattery) {
  // Goes through the controller object while it exists and otherwise asks the multi-function board
  // directly, so the dialog can read the power source in both cases.
  return HKT30MonitorCtr::Exists() ? HKT30MonitorCtr::Instance().IsAdapterPresent(onBattery)
                                   : HMultiFunDev::Instance().GetAdapterStatus(&onBattery);
}

// Counted up and down by the dialog's constructor and destructor. WarnDialog reads it so that a
// second report does not stack another countdown on the first.
int32_t g_openWarnDialogs = 0;

}  // namespace

// ---------------------------------------------------------------- report intake

HBatMonitor::HBatMonitor(HObject* parent) : HObject(parent, BATTERY_INTAKE_ID) {
  SubscribeMail(LOOP_MAIL_IDLE, ANY_SENDER);
  SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
}

HBatMonitor::~HBatMonitor() {
  UnsubscribeMail(LOOP_MAIL_IDLE, ANY_SENDER);
  UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
}

void HBatMonitor::OnMail(HMessage& record) {
  switch (record.mailId) {
    case LOOP_MAIL_IDLE:
      // The first idle pass: the battery status, once.
      UnsubscribeMail(LOOP_MAIL_IDLE, ANY_SENDER);
      // HKT30Monitor reads the status only when this parameter is PB_SHAKE_HAND; with another
      // value the mail does nothing.
      SendMail(BOARD_MONITOR_ID, BOARD_MAIL_READ_STATUS, PB_SHAKE_HAND, 0);
      SendMail(OPERATION_LOGGER_ID, kOperationLogMail, 0, 0);
      return;
    case LOOP_MAIL_IDLE_TICKS: {
      if (m_ticks % 150 == 0 && HKT30MonitorCtr::Exists() &&
          std::strncmp(HProjectOption::GetInstance().GetString(17), "Brindale", 8) == 0) {
        // The two requests take turns every 150 tick mails: ADS0 at 0, PWR at 150, ADS0 again at
        // 300. They are byte arrays sent with their exact length, so no terminating zero goes out.
        static const uint8_t kPwr[] = {'P', 'W', 'R'};
        static const uint8_t kAds[] = {'A', 'D', 'S', '0'};
        if (m_ticks % 300 == 0)
          HKT30MonitorCtr::Instance().SendRaw(kAds, 4);
        else
          HKT30MonitorCtr::Instance().SendRaw(kPwr, 3);
      }
      ++m_ticks;
      if (HKT30MonitorCtr::Exists()) HKT30MonitorCtr::Instance().CheckPending(0, true);
      return;
    }
    case POWER_PORT_MAIL_FRAMES:
      ProcessReports();
      return;
    default:
      HObject::OnMail(record);
  }
}

// Works through the queue until it is empty or ends in an incomplete report. A byte that starts no
// known report is dropped alone, so reading finds its way back to the next report code.
void HBatMonitor::ProcessReports() {
  if (!HKT30MonitorCtr::Exists()) return;
  HKT30MonitorCtr& ctr = HKT30MonitorCtr::Instance();
  m_notReset = ctr.IsNotReset();
  std::deque<uint8_t>& queue = ctr.Port().Queue();
  while (!queue.empty()) {
    const size_t have = queue.size();
    const uint8_t code = queue.front();
    // The length includes the code byte itself; the loop below therefore takes length - 1 payload
    // bytes.
    const int32_t length = PowerFrameLength(code);
    const bool report = (code >= PB_REPORT_PHV && code <= PB_REPORT_RIGHT_BREAK && code != 185) ||
                        code == PB_SHUT_DOWN || code == PB_SCAN_STOP || code == PB_SCAN_START;
    // A frame not yet whole waits for the rest (only a waiting command can
    // have left one).
    if (report && have < static_cast<size_t>(length)) return;
    // The code leaves the queue only after the length check, so an incomplete report is met again
    // from its first byte on the next call.
    queue.pop_front();
    ctr.CheckPending(code, false);
    if (!report) continue;
    // Holds at most 16 bytes, so a report's frame may be no longer than 17 with its code. The
    // zeros stand in for bytes that a shorter report does not carry.
    uint8_t payload[16] = {};
    for (int32_t i = 0; i + 1 < length; ++i) {
      payload[i] = queue.front();
      queue.pop_front();
    }
    const bool reset = !m_notReset;
    // While the controller says the board is not reset, a report that needs the reset is neither
    // echoed nor passed on, though its bytes are already consumed. The payload goes out as a
    // pointer into this stack frame, so a receiver must copy what it wants to keep.
    auto echoAndReport = [&](bool needsReset) {
      if (needsReset && !reset) return;
      ctr.SendRaw(&code, 1);
      SendMail(BOARD_MONITOR_ID, BOARD_MAIL_REPORT, code, reinterpret_cast<intptr_t>(payload));
    };
    switch (code) {
      // These codes are finished once CheckPending has seen them; they get no echo and no mail.
      case PB_SHUT_DOWN:
      case PB_SCAN_STOP:
      case PB_SCAN_START:
        break;
      case PB_REPORT_PHV:
        ctr.SendRaw(&code, 1);
        CheckHighVoltage(payload);
        break;
      case PB_REPORT_SHUTDOWN:
        PowerTrace("!!!! Do you want to Shut Down your machine");
        RaiseInterrupt(0x80000000u);
        break;
      case PB_REPORT_BOARD_TEMP:
      case PB_REPORT_CURRENT:
      case PB_REPORT_LEFT_I2C:
      case PB_REPORT_RIGHT_I2C:
        echoAndReport(false);
        break;
      default:
        echoAndReport(true);
        break;
    }
  }
}

// Bits 0 to 3 of the first byte mark the four PHV supplies, bits 4 and 5 the two 95 V supplies,
// and bit 6 the protection. The measured values follow as two-byte pairs from p[1], so pair 4
// begins at p[9].
void HBatMonitor::CheckHighVoltage(const uint8_t* p) {
  HKT30MonitorCtr& ctr = HKT30MonitorCtr::Instance();
  const uint8_t flags = p[0];
  // The measured PHV values change their unit with the mode, but the limits do not: a raw 5000 is
  // 50.00 V in PHV mode and 5.00 V otherwise, while a limit of 5000 is 5.00 V in both.
  const float phvScale = ctr.GetPhvMode() ? 100.0f : 1000.0f;
  const int32_t* limits = ctr.GetPhvLimits();
  auto value = [p](int pair) { return static_cast<float>(GetValue14(p + 1 + 2 * pair)); };
  static const char* const kNames[] = {"PHV1+", "PHV1-", "PHV2+", "PHV2-"};
  bool warn = false, stop = false;
  for (int i = 0; i < 4; ++i) {
    if (!(flags & (1 << i))) continue;
    PowerTrace("HBatMonitor::%sPower supply voltage error:%.2fV(upper limit is %.2fV)", kNames[i],
               value(i) / phvScale, limits[i] / 1000.0f);
    warn = stop = true;
  }
  if (flags & 0x10) {
    PowerTrace("HBatMonitor::95VPower supply voltage error:%.2fV,normal region is 90V to 100V", value(4) / 100.0f);
    // A 95 V fault stops the scan without a message to the user; only the four PHV bits set warn
    // as well. The protection bit below is traced and does neither.
    stop = true;
  }
  if (flags & 0x20) {
    PowerTrace("HBatMonitor::-95VPower supply voltage error:%.2fV,normal region is 90V to 100V", value(5) / 100.0f);
    stop = true;
  }
  if (flags & 0x40)
    PowerTrace("HBatMonitor::PHV protect,PHV1+:%.2fV,PHV1-:%.2fV,PHV2+:%.2fV,PHV2-:%.2fV", value(0) / phvScale,
               value(1) / phvScale, value(2) / phvScale, value(3) / phvScale);
  // Several faults in one report lead to one stop, and the stop is sent before the message box is
  // shown.
  if (stop) ctr.NotifyScanStop();
  if (warn)
    ShowMessageBoxUi(Translate("Warning! Transmit voltage error! The image can not be displayed correctly."),
                     Translate("Warning"));
}

// ---------------------------------------------------------------- board monitor

namespace {
// The constructor and the destructor both walk this list, so a mail added here is subscribed and
// unsubscribed alike.
const int32_t kMonitorMails[] = {LOOP_MAIL_IDLE_TICKS};
}  // namespace

HKT30Monitor::HKT30Monitor(HObject* parent) : HObject(parent, BOARD_MONITOR_ID) {
  bool onBattery = false;
  if (!HMultiFunDev::Instance().GetAdapterStatus(&onBattery)) PowerTrace("HKT30Monitor : Get AdapterStatus Failed");
  // The board's bit tells of battery power, so it is turned round here.
  m_external = !onBattery;
  // Events from before this monitor stand for a state it has just read.
  HKT30MonitorCtr::TakePowerEvents();
  HKT30MonitorCtr::TakeAlertEvents();
  for (int32_t mail : kMonitorMails) SubscribeMail(mail, ANY_SENDER);
  // Installed after the old event bits were taken, so the first mail from either line stands for
  // something new.
  InstallInterrupt(POWER_EVENT_LINE, 0, BOARD_MONITOR_ID, BOARD_MAIL_POWER_EVENTS, 0, 0);
  InstallInterrupt(SMBUS_ALERT_LINE, 0, BOARD_MONITOR_ID, BOARD_MAIL_ALERTS, 0, 0);
  // The sensor chip: its alarms masked, its limits written, then read every
  // five seconds on the program's clock.
  HSmbusDev& smbus = HSmbusDev::Instance();
  smbus.Open();
  if (!smbus.InitAdt7462()) PowerTrace("HKT30Monitor : HSmbusDev InitAdt7462 Error");
  m_sensorTimer.Start(kSensorPeriodUs, false);
  if (!GetFuncItemCatalog().Exists(BATTERY_ICON_ITEM)) {
    HFuncItem item;
    // The icon only shows: a press posts nothing.
    item.Set(BATTERY_ICON_ITEM, 9, 0, 0, 0, BATTERY_ICON_MAIL, 0, 0, "Battery", 0, "", 0);
    GetFuncItemCatalog().AddItem(item);
  }
}

// The timer and the interrupt lines go first, so neither starts new work while the rest is taken
// down. The icon is removed before the catalog entry it was made from.
HKT30Monitor::~HKT30Monitor() {
  m_sensorTimer.Stop();
  RemoveInterrupt(POWER_EVENT_LINE);
  RemoveInterrupt(SMBUS_ALERT_LINE);
  for (int32_t mail : kMonitorMails) UnsubscribeMail(mail, ANY_SENDER);
  if (m_battery.iconShown) RemoveIcon();
  GetFuncItemCatalog().RemoveItem(BATTERY_ICON_ITEM);
}

void HKT30Monitor::OnMail(HMessage& record) {
  switch (record.mailId) {
    case LOOP_MAIL_IDLE_TICKS: {
      // The unsigned difference stays right when the milliseconds wrap: from 4294967290 to 2004 it
      // is 2010, which is over 2000 and lets the check run.
      const uint32_t nowMs = GetTickCount10ms() * 10;
      if (nowMs - m_lastIdleMs <= 2000) return;
      m_lastIdleMs = nowMs;
      float temperature = 0.0f;
      // The receiver writes the temperature through the pointer before SendMail returns. If nobody
      // answers, it stays 0 and raises no alert.
      SendMail(WIRELESS_PROBE_ID, kProbeTerminalMail, 192, reinterpret_cast<intptr_t>(&temperature));
      if (temperature > 60.0f) {
        TemperatureAlert();
        PowerTrace("HKT30Monitor:Main Board temperature is out of range\xef\xbc\x8ctemperature:%f centigrade",
                   temperature);
      }
      return;
    }
    case BOARD_MAIL_REPORT:
      if (record.data) OnReport(record.param, reinterpret_cast<const uint8_t*>(record.data));
      return;
    case BOARD_MAIL_READ_STATUS:
      if (record.param == PB_SHAKE_HAND) ReadBatteryStatus();
      return;
    case BOARD_MAIL_POWER_EVENTS:
      OnPowerEvents();
      return;
    case BOARD_MAIL_ALERTS:
      OnAlerts();
      return;
    default:
      HObject::OnMail(record);
  }
}

void HKT30Monitor::OnSensorTimer() {
  HSmbusDev& smbus = HSmbusDev::Instance();
  // Alarms the chip raised reach the alert mail as the alert line's would.
  if (smbus.AlertAsserted()) {
    uint16_t alerts = 0;
    if (!smbus.GetAlertInfo(&alerts)) {
      PowerTrace("HKT30MonitorThread : HSmbusDev GetAlertInfo Error");
    } else if (alerts) {
      // The bits must be posted before the line is raised, because OnAlerts takes whatever bits
      // are there when its mail arrives.
      HKT30MonitorCtr::PostAlertEvents(alerts);
      RaiseInterrupt(SMBUS_ALERT_LINE);
    }
  }
  if (!m_moduleTempCheck) return;
  HSmbusModuleTemps t;
  if (!smbus.GetMonitorTemp(&t)) {
    PowerTrace("HKT30Monitor::HSmbusDev GetMonitorTemp error");
    // One failed read ends the module temperature check, and no method here turns it on again; the
    // alert part above keeps running on every timer pass.
    m_moduleTempCheck = false;
    return;
  }
  if (t.cpuCore > 100 && !m_cpuHotTraced) {
    m_cpuHotTraced = true;
    PowerTrace("CPU Core Temperature,%.2f degree", t.cpuCore);
  }
  if (t.moduleBoard > 100 && !m_boardHotTraced) {
    m_boardHotTraced = true;
    PowerTrace("PC Module Board Temperature.%.2f degree", t.moduleBoard);
  }
  // Above 100 degrees there is one trace, above 105 the shutdown alert. A first reading of 106
  // does both in one pass and then ends the check.
  if (t.cpuCore > 105) {
    PowerTrace("CPU Temperature too high,ShutDown,CPU Temperature =%.2f", t.cpuCore);
    m_moduleTempCheck = false;
    TemperatureAlert();
  }
}

// The cache is filled by position, so this order must follow the fields of HBatteryCache. Others
// see a change in m_battery only after this call.
void HKT30Monitor::CopyToController() {
  if (!HKT30MonitorCtr::Exists()) return;
  HBatteryCache& c = HKT30MonitorCtr::Instance().BatteryCache();
  c = {m_battery.left,        m_battery.right,        m_battery.shown,
       m_battery.leftPresent, m_battery.rightPresent, m_battery.both};
}

// With a text the icon shows the warning picture and that text; without one it shows the charge.
// The tool button is added on the first call, and later calls only publish new contents.
void HKT30Monitor::ShowIcon(const char* text) {
  if (!m_battery.iconShown) {
    HFuncToolButtonSpec spec(BATTERY_ICON_ITEM, "Battery_100", nullptr, "", -1);
    // The charge of a portable scanner stays in sight however full the bar.
    spec.place = HSysIconPlace::kKept;
    SendMail(SYS_TOOL_BAR_ID, TOOLBAR_ADD_SPEC, 0, reinterpret_cast<intptr_t>(&spec));
    m_battery.iconShown = true;
  }
  if (text) {
    m_iconPicture = "Battery_warn";
    m_iconText = text;
  } else {
    // Each picture covers a band from its lower bound up: 69 shows Battery_60 and 70 shows
    // Battery_80, while the text gives the exact number.
    const int32_t level = m_battery.shown;
    m_iconPicture = level >= 90   ? "Battery_100"
                    : level >= 70 ? "Battery_80"
                    : level >= 50 ? "Battery_60"
                    : level >= 30 ? "Battery_40"
                    : level >= 10 ? "Battery_20"
                                  : "Battery_0";
    m_iconText = std::to_string(level) + "%";
  }
  // The value points into the two member strings, so they must not change until the mail has been
  // handled.
  HToolButtonValue value{m_iconPicture.c_str(), m_iconText.c_str()};
  PublishMail(BATTERY_ICON_MAIL, 4, reinterpret_cast<intptr_t>(&value));
}

void HKT30Monitor::RemoveIcon() {
  SendMail(SYS_TOOL_BAR_ID, TOOLBAR_REMOVE_KEY, 0, BATTERY_ICON_ITEM);
  // With the flag cleared, the next ShowIcon adds the button again.
  m_battery.iconShown = false;
  m_iconPicture.clear();
  m_iconText.clear();
}

void HKT30Monitor::LowBatteryTrace() {
  if (m_battery.shown <= 12)
    PowerTrace("HKT30Monitor:Low battery power\xef\xbc\x8cLeft battery power is:%d%%,Right battery power is:%d%%",
               m_battery.left, m_battery.right);
}

void HKT30Monitor::CycleCheck(int32_t left, int32_t right) {
  // One worn pack is enough: 299 and 300 cycles give the warning, 299 and 299 do not.
  if (left < 300 && right < 300) return;
  PowerTrace("Left Battery Cycle count is\xef\xbc\x9a%d\xef\xbc\x8cRight Battery Cycle count is: %d", left, right);
  ShowMessageBoxUi(Translate("Battery life is approaching, please replace with new batteries."), Translate("Warning"));
}

void HKT30Monitor::DifferenceCheck() {
  // A gap of 30 points is still accepted: 80 and 50 pass, 80 and 49 warn.
  if (std::abs(int32_t(m_battery.left) - int32_t(m_battery.right)) < 31) return;
  ShowIcon("?");
  WarnDialog("The difference in battery power is out of range");
  PowerTrace("HKT30Monitor:The difference in battery power is out of range\xef\xbc\x8c"
             "Left battery power is:%d%%,Right battery power is:%d%%",
             m_battery.left, m_battery.right);
}

void HKT30Monitor::ReadBatteryStatus() {
  if (!HKT30MonitorCtr::Exists()) return;
  HKT30MonitorCtr& ctr = HKT30MonitorCtr::Instance();
  // Whatever is still queued is thrown away before the handshake, including reports not yet
  // processed.
  ctr.Port().Queue().clear();
  // s[1] holds the presence bits, s[2] and s[3] the charge of the left and right pack, s[4] and
  // s[5] their exception bits, and the cycle counts start at s[6] and s[9]. A failed handshake
  // leaves m_battery as it was.
  uint8_t s[13] = {};
  if (!ctr.ShakeHand(s)) return;
  static const struct {
    uint8_t bit;
    const char* what;
  } kExceptions[] = {{0x01, "Hot Plug"}, {0x04, "I2C Exception"}, {0x20, "Volt Exception"},
                     {0x40, "Current Exception"}, {0x10, "Templature Exception"}, {0x08, "Broken"}};
  for (int pack = 0; pack < 2; ++pack)
    for (const auto& e : kExceptions)
      if (s[4 + pack] & e.bit) PowerTrace("HKT30Monitor:%s Battery %s, Shutdown State", Side(pack == 0), e.what);
  m_battery.left = s[2];
  m_battery.right = s[3];
  m_battery.leftPresent = s[1] & 1;
  m_battery.rightPresent = (s[1] & 2) != 0;
  m_battery.both = m_battery.leftPresent && m_battery.rightPresent;
  m_battery.shown = std::min(m_battery.left, m_battery.right);
  CopyToController();
  // With a pack missing there is no icon and no cycle check; the controller already has the state.
  if (!m_battery.both) return;
  m_battery.shown = m_battery.left;
  ShowIcon();
  LowBatteryTrace();
  CycleCheck(static_cast<int32_t>(GetValue16(&s[6])), static_cast<int32_t>(GetValue16(&s[9])));
}

void HKT30Monitor::OnPackEvent(bool left, const uint8_t* p) {
  // A reference to the member of the pack concerned, so the assignments below change m_battery
  // itself.
  bool& present = left ? m_battery.leftPresent : m_battery.rightPresent;
  if (p[0] & 1) {
    // Pulled out (also when "put in" is set beside it).
    PowerTrace("HKT30Monitor:%s Battery Hot Plug", Side(left));
    present = false;
    // One pulled pack clears the charge of both, but the other pack's presence flag stays. Putting
    // the pulled one back therefore makes the pair complete again.
    m_battery.left = m_battery.right = m_battery.shown = 0;
    m_battery.both = false;
    CopyToController();
    RemoveIcon();
    ShowMessageBoxUi(Translate("Warning!Illegal battery operation!"), Translate("Warning"));
    return;
  }
  if (!(p[0] & 2)) return;
  PowerTrace("HKT30Monitor:%s Battery Hot insert", Side(left));
  present = true;
  if (m_battery.leftPresent && m_battery.rightPresent) {
    m_battery.both = true;
    m_battery.shown = p[1];
    ShowIcon();
    LowBatteryTrace();
    CycleCheck(static_cast<int32_t>(GetValue16(p + 3)), static_cast<int32_t>(GetValue16(p + 6)));
  }
  CopyToController();
}

void HKT30Monitor::OnReport(int32_t code, const uint8_t* p) {
  // Codes that come in pairs are even for the left pack and odd for the right one. The result has
  // no meaning for the other reports.
  const bool left = code % 2 == 0;
  switch (code) {
    case PB_REPORT_BOARD_TEMP: {
      HSmbusTemps t;
      if (!HSmbusDev::Instance().GetTempValue(&t)) PowerTrace("HKT30Monitor : HSmbusDev GetTempValue Error");
      PowerTrace("Power Board Temperature Alert,%f", t.celsius[0]);
      if (!(m_alertFlags & 1)) {
        TemperatureAlert();
        m_alertFlags |= 1;
      }
      return;
    }
    case PB_REPORT_LEFT_PACK:
    case PB_REPORT_RIGHT_PACK:
      if (code == PB_REPORT_RIGHT_PACK) PowerTrace("HKT30Monitor:Right Battery Hot Plug");
      OnPackEvent(code == PB_REPORT_LEFT_PACK, p);
      return;
    case PB_REPORT_LEVEL:
      m_battery.shown = static_cast<uint8_t>(GetValue8(p));
      ShowIcon();
      LowBatteryTrace();
      CopyToController();
      return;
    case PB_REPORT_LEFT_VOLT:
    case PB_REPORT_RIGHT_VOLT:
      // The board sends millivolts: 10850 is traced as 10.85V.
      PowerTrace("HKT30Monitor:%s battery voltage is low\xef\xbc\x8c%s battery voltage is:%.2fV", Side(left),
                 Side(left), GetValue16(p) / 1000.0);
      WarnDialog("The battery voltage is low");
      return;
    case PB_REPORT_CURRENT: {
      // The cast brings back the sign, so a current may be negative: 0xFC18 becomes -1000 and is
      // traced as -1.00A.
      const double l = static_cast<int16_t>(GetValue16(p)) / 1000.0;
      const double r = static_cast<int16_t>(GetValue16(p + 3)) / 1000.0;
      PowerTrace("HKT30Monitor:The difference in battery discharge current is out of range,"
                 "Left battery current is:%.2fA,Right battery current is:%.2fA",
                 l, r);
      WarnDialog("The difference in battery current is out of range");
      return;
    }
    case PB_REPORT_LEFT_TEMP:
    case PB_REPORT_RIGHT_TEMP:
      // The value is in tenths of a kelvin: 3031 gives 303.1 - 273 = 30.1 degrees.
      PowerTrace("HKT30Monitor:%s Battery temperature is out of range\xef\xbc\x8c%s Battery temperature is:%.2f "
                 "centigrade",
                 Side(left), Side(left), GetValue16(p) / 10.0 - 273);
      WarnDialog("Battery temperature is out of range");
      return;
    case PB_REPORT_LEFT_I2C:
    case PB_REPORT_RIGHT_I2C:
      PowerTrace("HKT30Monitor:%s Battery communication I2C error", Side(left));
      ShowIcon("?");
      // A charge of 0 with both packs present is the mark of this error; OnPowerEvents reads it
      // that way when the power source changes.
      m_battery.left = m_battery.right = m_battery.shown = 0;
      CopyToController();
      // On mains power a plain message is enough, since the countdown dialog would close itself
      // there. On batteries the dialog with its countdown is used.
      if (m_external)
        ShowMessageBoxUi(Translate("Battery communication error! Battery may not be used or battery power may not be "
                                   "displayed correctly!"),
                         Translate("Warning"));
      else
        WarnDialog("Battery communication error");
      return;
    case PB_REPORT_LEFT_BREAK:
    case PB_REPORT_RIGHT_BREAK:
      PowerTrace("HKT30Monitor:%s Battery Break;", Side(left));
      ShowIcon("?");
      ShowMessageBoxUi(Translate("Battery error!Battery cannot be used!"), Translate("Warning"));
      return;
    default:
      return;
  }
}

void HKT30Monitor::WarnDialog(const char* text) {
  ShowIcon("?");
  // The icon has already changed, but while one dialog is open a further warning opens none and
  // its text is not shown.
  if (HBatteryWarnDlg::OpenCount() > 0) return;
  intptr_t result = 0;
  {
    HBatteryWarnDlg dialog(text, false);
    result = dialog.DoModal();
  }
  // The countdown ran out or the user chose to shut down: the program ends
  // through its own power-off, on this thread, after the dialog is gone.
  if (result == HBatteryWarnDlg::kPowerOff) SendMail(POWER_SWITCH_ID, POWER_MAIL_OFF, 0, 0);
}

void HKT30Monitor::LowBatteryAlert() {
  SendMail(POWER_SAVE_CONTROLLER_ID, POWER_SAVE_MAIL_ALERT, 0, 0);
  m_lowBattery = kLowBatteryValue;
  // While a temperature alert is set, the low-battery box is left out; the power-save controller
  // has been told all the same.
  if (m_shutdownAlert) return;
  const std::string text = std::string(Translate("Battery power is less than ")) + std::to_string(m_battery.shown) + "%";
  ShowWarningBoxUi(text.c_str());
}

void HKT30Monitor::TemperatureAlert() {
  SendMail(POWER_SAVE_CONTROLLER_ID, POWER_SAVE_MAIL_ALERT, 0, 0);
  // An alert already set keeps its value, so the repeated calls from the idle check do not start
  // it afresh. The mail above is still sent each time.
  if (m_shutdownAlert) return;
  m_shutdownAlert = kShutdownAlertValue;
}

void HKT30Monitor::OnPowerEvents() {
  // Taking the bits also covers several events that came together; they are handled one after
  // another in the fixed order below.
  const uint32_t bits = HKT30MonitorCtr::TakePowerEvents();
  if (bits & POWER_EVENT_ALARM) PowerTrace("\xe7\x94\xb5\xe6\xba\x90\xe6\x8a\xa5\xe8\xad\xa6\xe4\xb8\xad\xe6\x96\xad");
  if (bits & POWER_EVENT_I2C) PowerTrace("I2C\xe4\xb8\xad\xe6\x96\xad");
  if (bits & POWER_EVENT_ADAPTER_OFF) SendMail(POWER_SAVE_CONTROLLER_ID, POWER_SAVE_MAIL_ADAPTER, 0, 0);
  if (bits & POWER_EVENT_ADAPTER_ON) SendMail(POWER_SAVE_CONTROLLER_ID, POWER_SAVE_MAIL_ADAPTER, 1, 0);
  if (bits & POWER_EVENT_READ_ADAPTER) {
    uint8_t reg = 0;
    HMultiFunDev::Instance().ReadReg(62, &reg);
    // The register's low bit is 1 on batteries, so the mail carries its opposite: 1 for mains
    // power, 0 for batteries.
    SendMail(PHYSIO_FUNC_MONITOR_ID, kAdapterStateMail, 0, (reg & 1) ? 0 : 1);
  }
  if (bits & POWER_EVENT_ON_BATTERY) {
    m_external = false;
    if (m_battery.both) {
      ShowIcon();
      const int32_t level = m_battery.shown;
      // The alert needs one of these exact values at the moment the event arrives: 15 raises it,
      // 14 or 16 does not.
      if (level == 10 || level == 15 || level == 20) LowBatteryAlert();
      if (level != 0) {
        LowBatteryTrace();
        DifferenceCheck();
      } else {
        WarnDialog("Battery communication error");
      }
    }
  }
  if (bits & POWER_EVENT_ON_MAINS) {
    m_external = true;
    // A charge of 0 means that it could not be read, so a question mark replaces the percentage on
    // mains power too.
    if (m_battery.both && m_battery.shown == 0) ShowIcon("?");
  }
  if ((bits & POWER_EVENT_IP_CONFLICT) && !m_ipWarning) {
    // The flag is set for as long as the box call lasts, so the same event arriving meanwhile
    // opens no second box. The static address warning below works the same way.
    m_ipWarning = true;
    ShowWarningBoxUi(Translate("Detected IP conflict!"));
    m_ipWarning = false;
  }
  if ((bits & POWER_EVENT_STATIC_IP_USED) && !m_staticIpWarning) {
    m_staticIpWarning = true;
    ShowWarningBoxUi(Translate("The static IP is used on the network!Please change your TCP/IP setting!"));
    m_staticIpWarning = false;
  }
  if (bits & POWER_EVENT_IP_FAILED) ShowMessageBoxUi(Translate("Set IP Address Failed!"), Translate("Warning"));
}

void HKT30Monitor::OnAlerts() {
  const uint32_t bits = HKT30MonitorCtr::TakeAlertEvents();
  HSmbusDev& smbus = HSmbusDev::Instance();
  // Each row ties an alert bit to its index in the voltage arrays, its pin number for traces and
  // the window that counts as normal. For the -12V supply the low bound is the more negative one.
  static const struct {
    uint16_t bit;
    int rail;
    const char* name;
    int pin;
    float low, high;
  } kPins[] = {{0x01, 0, "5.1V", 7, 4.692f, 5.508f},   {0x02, 1, "12V", 8, 11.04f, 12.96f},
               {0x04, 2, "2.8V", 15, 2.714f, 3.186f},  {0x08, 3, "1.2V", 23, 1.104f, 1.296f},
               {0x10, 4, "1.8V", 24, 1.656f, 1.944f},  {0x20, 5, "3.3V", 25, 3.036f, 3.564f},
               {0x40, 6, "1.5V", 28, 1.38f, 1.62f},    {0x80, 7, "-12V", 29, -12.96f, -11.04f}};
  for (const auto& pin : kPins) {
    // A bit in m_alertFlags marks a fault that was already reported, so the same supply is neither
    // read nor traced again.
    if (!(bits & pin.bit) || (m_alertFlags & pin.bit)) continue;
    // A supply that is back inside its window by the third reading was a
    // passing dip: its alert is armed again.
    bool recovered = false;
    HSmbusVoltages volts;
    for (int reading = 0; reading < 3 && !recovered; ++reading) {
      if (reading > 0) HOperationSystem::GetMonotonicClock().SleepMs(kVoltRereadMs);
      if (!smbus.GetVoltValue(&volts)) {
        PowerTrace("HKT30Monitor : HSmbusDev GetVoltValue Error");
        // A failed reading uses up one of the three, so three failures leave the supply counted as
        // not recovered.
        continue;
      }
      // Both bounds are exclusive: for the 12V supply 11.5 is inside, 11.04 is not. With two
      // pauses of 100 ms, one faulty supply holds this thread for at least 200 ms.
      if (volts.rail[pin.rail] > pin.low && volts.rail[pin.rail] < pin.high) {
        recovered = true;
        if (!smbus.UnMaskInterrupt(pin.bit))
          PowerTrace("HKT30Monitor : HSmbusDev UnMaskInterrupt VOLTALERTPIN%d Error", pin.pin);
      }
    }
    if (recovered) continue;
    HSmbusVoltLimits limits;
    if (!smbus.GetVoltLimitFloat(&limits)) PowerTrace("HKT30Monitor : HSmbusDev GetVoltLimtFloat Error");
    PowerTrace("ADT7462:%s Power supply voltage:%f,VoltLimtFloat:%f--%f", pin.name, volts.rail[pin.rail],
               limits.high[pin.rail], limits.low[pin.rail]);
    // Reached only without recovery; the chip's alert for this pin is then not unmasked here.
    m_alertFlags = static_cast<uint16_t>(m_alertFlags | pin.bit);
  }
  static const struct {
    uint32_t bit;
    int index;
    const char* name;
    bool cpu;
  } kFans[] = {{0x800, 0, "CPU Fan", true},
               {0x1000, 1, "Left Back Fan ", false},
               {0x2000, 2, "Right Fan", false},
               {0x4000, 3, "Left Front Fan", false},
               {0x8000, 4, "Left Middle Fan", false}};
  for (const auto& fan : kFans) {
    if (!(bits & fan.bit) || (m_alertFlags & fan.bit)) continue;
    HSmbusTachs tachs;
    if (!HSmbusDev::Instance().GetTachValue(&tachs)) PowerTrace("HKT30Monitor : HSmbusDev GetTachValue Error");
    PowerTrace("ADT7462:%s has gone off!", fan.name);
    // Marked before the message box opens, so an alert for the same fan arriving meanwhile does
    // not open another one. Unlike the supplies, a fan gets no second reading.
    m_alertFlags = static_cast<uint16_t>(m_alertFlags | fan.bit);
    ShowMessageBoxUi(Translate(fan.cpu ? "CPU fan requires maintenance, please contact the service!"
                                       : "Ventilator requires maintenance, please contact the service!"),
                     Translate("Warning"));
  }
  static const struct {
    uint32_t bit;
    int index;
    const char* text;
  } kTemps[] = {{0x200, 0, "ADT7462:Power Board Temperature Alert,%f"},
                {0x400, 1, "ADT7462:Main Board Temperature Alert,%f"}};
  for (const auto& t : kTemps) {
    if (!(bits & t.bit) || (m_alertFlags & t.bit)) continue;
    HSmbusTemps temps;
    if (!HSmbusDev::Instance().GetTempValue(&temps)) PowerTrace("HKT30Monitor : HSmbusDev GetTempValue Error");
    PowerTrace(t.text, temps.celsius[t.index]);
    m_alertFlags = static_cast<uint16_t>(m_alertFlags | t.bit);
    TemperatureAlert();
  }
  // AlertFlags() gives access to the controller's own copy, which is brought up to date once after
  // all three tables.
  if (HKT30MonitorCtr::Exists()) HKT30MonitorCtr::Instance().AlertFlags() = m_alertFlags;
}

// ---------------------------------------------------------------- countdown dialog

int32_t HBatteryWarnDlg::OpenCount() { return g_openWarnDialogs; }

// With keepOpen the dialog stays and counts down even when mains power returns; without it the
// return of mains closes it.
HBatteryWarnDlg::HBatteryWarnDlg(const char* text, bool keepOpen)
    : HBaseDialog(nullptr, kId, 292, 344, 440, 180, GetDialogFactory(0)), m_text(text ? text : ""),
      m_keepOpen(keepOpen) {
  ++g_openWarnDialogs;
  CreateChildMailQueue(8);
  SetTitle(Translate("Shutdown information"));
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  m_bodyText = f->CreateMultiText(this, 1, 50, 60, GetWidth() - 100, GetHeight() - 85);
  HButton* button = f->CreateButton(this, kShutdownButton, 155, 130, 113, 38);
  button->SetText(Translate("Shutdown"));
  // The comparison uses the untranslated text, so it works in every language, but it must match
  // the words DifferenceCheck passes to WarnDialog exactly.
  const char* advice = m_text == "The difference in battery power is out of range"
                           ? "please connect the power adapter or charge after shutdown"
                           : "Please connect the power adapter or shutdown";
  m_body = std::string(Translate(m_text.c_str())) + "," + Translate(advice) + "!";
  m_bodyText->SetText(m_body.c_str());
  m_bodyText->Show();
  button->Show();
  SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  SendMail(POWER_SAVE_CONTROLLER_ID, POWER_SAVE_MAIL_ALERT, 0, 0);
}

HBatteryWarnDlg::~HBatteryWarnDlg() {
  UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  --g_openWarnDialogs;
}

void HBatteryWarnDlg::OnMail(HMessage& record) {
  if (record.mailId == LOOP_MAIL_IDLE_TICKS) {
    // Ticks that arrive before the dialog runs are not counted, so the countdown begins with the
    // running dialog.
    if (!IsRunning()) return;
    // Each mail brings the number of ticks passed. With 30 per mail the sum reaches 120 at the
    // fourth, one Step follows and the 20 left over are dropped.
    m_ticks += static_cast<int32_t>(record.data);
    if (m_ticks > 100) {
      m_ticks = 0;
      Step();
    }
    return;
  }
  HBaseDialog::OnMail(record);
}

void HBatteryWarnDlg::Step() {
  // Starts as true because the result of the read is ignored: if the read leaves the value alone,
  // the countdown goes on as on batteries.
  bool onBattery = true;
  ReadOnBattery(onBattery);
  if (!onBattery && !m_keepOpen) {
    // The result 0 makes WarnDialog return without sending the power-off mail.
    EndDialog(0);
    return;
  }
  if (m_countdown > 0) {
    char tail[64];
    // The translation must keep exactly one %d, as it serves as the format. A tail longer than 63
    // bytes is cut. With m_countdown at 1 the text shows 0 seconds, and the next Step ends the
    // dialog.
    std::snprintf(tail, sizeof tail, Translate("Or shutdown automatically after %ds"), m_countdown - 1);
    // Built from the unchanged m_body each time, so the new tail replaces the old one.
    const std::string body = m_body + tail;
    m_bodyText->SetText(body.c_str());
    --m_countdown;
    return;
  }
  m_countdown = kCountdown;
  EndDialog(kPowerOff);
}

void HBatteryWarnDlg::OnChildMail(HChildMessage& r) {
  // The button gives the same result as a countdown that ran out, so both take one path to the
  // power-off in WarnDialog.
  if (r.mailId == WN_CLICK && r.senderId == kShutdownButton) {
    EndDialog(kPowerOff);
    return;
  }
  HBaseDialog::OnChildMail(r);
}
