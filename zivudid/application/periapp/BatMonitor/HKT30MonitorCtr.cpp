#include "zivudid/application/periapp/BatMonitor/HKT30MonitorCtr.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <utility>

#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HInterrupt.h"
#include "src/kernel/KernelGlue.h"
#include "zivudid/peripheral/log/HMonitorLog.h"
#include "zivudid/application/periapp/BatMonitor/HPowerBoardWire.h"
#include "zivudid/application/periapp/BatMonitor/HSimPowerBoard.h"
#include "zivudid/application/periapp/driver/HBoardDevices.h"

namespace {

HKT30MonitorCtr* g_instance = nullptr;
// The power channel's number in the port manager's notices.
constexpr int32_t kPowerComNumber = 15;
// The queue keeps at most this many bytes; older ones give way.
constexpr size_t kQueueCap = 8192;
// How long closing waits for the line to take the last bytes.
constexpr int32_t kCloseDrainMs = 500;

// The flag words outlive the controller: the threads that post them may
// run while it is made or released.
std::mutex g_flagLock;
uint32_t g_powerEvents = 0, g_alertEvents = 0;

std::mutex g_traceLock;
std::deque<std::string> g_trace;
constexpr size_t kTraceLines = 200;

void SleepTicks(int32_t ticks) { KernelSleepTicks(ticks); }

}  // namespace

void PowerTrace(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  {
    std::lock_guard<std::mutex> g(g_traceLock);
    g_trace.emplace_back(text);
    if (g_trace.size() > kTraceLines) g_trace.pop_front();
  }
  HMonitorLog::Instance().Write(text);
}

std::vector<std::string> PowerTraceLines() {
  std::lock_guard<std::mutex> g(g_traceLock);
  return {g_trace.begin(), g_trace.end()};
}

void ClearPowerTrace() {
  std::lock_guard<std::mutex> g(g_traceLock);
  g_trace.clear();
}

std::string PowerBoardPortPath() {
  const char* setting = HEnvironmentConfig::Instance().GetValue("POWER_BOARD_PORT");
  if (setting && *setting) return setting;
  HSimPowerBoard& sim = HSimPowerBoard::Instance();
  return sim.Start() ? sim.SlavePath() : std::string();
}

// ---------------------------------------------------------------- protocol port

void HBatteryProtocolPort::ParseReceived() {
  if (HGeneralPort* channel = GetChannel()) {
    uint8_t b;
    while (channel->ReceiveRing().Pop(b)) m_partial.push_back(b);
  }
  CutPowerFrames(m_partial, m_queue);
  if (m_queue.size() > kQueueCap) m_queue.erase(m_queue.begin(), m_queue.end() - kQueueCap);
}

void HBatteryProtocolPort::OnMail(HMessage& record) {
  if (record.mailId == POWER_PORT_MAIL_DATA) {
    ParseReceived();
    if (!m_queue.empty()) record.result = SendMail(BATTERY_INTAKE_ID, POWER_PORT_MAIL_FRAMES, 0, 0);
    return;
  }
  HProtocolPort::OnMail(record);
}

// ---------------------------------------------------------------- controller

HKT30MonitorCtr& HKT30MonitorCtr::Instance() {
  if (!g_instance) g_instance = new HKT30MonitorCtr;
  return *g_instance;
}

bool HKT30MonitorCtr::Exists() { return g_instance != nullptr; }

void HKT30MonitorCtr::Release() {
  delete g_instance;
  g_instance = nullptr;
}

HKT30MonitorCtr::HKT30MonitorCtr() : m_ticks(&GetTickCount10ms), m_sleep(&SleepTicks) {
  HPeriPortManager& manager = HPeriPortManager::Instance();
  if (!manager.GetPort(PORT_SLOT_POWER_BOARD)) {
    const std::string path = PowerBoardPortPath();
    if (!path.empty()) manager.CreateChannel(PORT_SLOT_POWER_BOARD, kPowerComNumber, path);
  }
  // 115200 baud, 8 data bits, odd parity, one stop bit.
  m_channel = manager.OpenPort(PORT_SLOT_POWER_BOARD, BATTERY_PORT_ID, HSerialConfig{115200, 8, 1, 0});
  if (m_channel && !m_channel->IsOpen()) {
    manager.ClosePort(PORT_SLOT_POWER_BOARD);
    m_channel = nullptr;
  }
  if (!m_channel) PowerTrace("HKT30MonitorCtr::OpenGeneralPort error");
  m_port.Attach(m_channel);
}

HKT30MonitorCtr::~HKT30MonitorCtr() {
  // The last command (the shut-down) reaches the board before the line goes.
  if (auto* tty = dynamic_cast<CComPort*>(m_channel)) tty->WaitSent(kCloseDrainMs);
  RemoveInterrupt(POWER_EVENT_LINE);
  RemoveInterrupt(SMBUS_ALERT_LINE);
  if (m_channel && !HPeriPortManager::Instance().ClosePort(PORT_SLOT_POWER_BOARD))
    PowerTrace("HKT30MonitorCtr::CloseGeneralPort error");
  m_port.Attach(nullptr);
}

void HKT30MonitorCtr::SetClock(uint32_t (*ticks)(), void (*sleepTicks)(int32_t)) {
  m_ticks = ticks ? ticks : &GetTickCount10ms;
  m_sleep = sleepTicks ? sleepTicks : &SleepTicks;
}

uint8_t HKT30MonitorCtr::NextSequence() {
  m_sequence = static_cast<uint8_t>(m_sequence >= 127 ? 0 : m_sequence + 1);
  return m_sequence;
}

bool HKT30MonitorCtr::Preamble(bool checkReset) {
  if (!m_channel || !HMultiFunDev::Instance().Open()) {
    PowerTrace("HKT30MonitorCtr::Port Is Not Open!");
    return false;
  }
  if (!checkReset) return true;
  if (m_notReset) {
    PowerTrace("HKT30MonitorCtr::ARM is not reset!");
    return false;
  }
  // Once the rest of the settle time has been slept it has passed, whatever
  // the tick count says: a count that stood still (no tick running yet, as
  // in a program driven without its timer) made every command wait the
  // whole settle time again.
  if (!m_settled) {
    const uint32_t since = m_ticks() - m_resetTick;
    if (since < kResetSettleTicks) m_sleep(static_cast<int32_t>(kResetSettleTicks - since));
    m_settled = true;
  }
  // Notices told while the board settled go out first, in their order.
  SendHeldNotices();
  return true;
}

bool HKT30MonitorCtr::Settling() const {
  return !m_notReset && !m_settled && m_ticks() - m_resetTick < kResetSettleTicks;
}

bool HKT30MonitorCtr::HoldsWhileSettling() const {
  return Settling() && m_channel && HMultiFunDev::Instance().Open();
}

void HKT30MonitorCtr::SendHeldNotices() {
  for (uint8_t code : std::exchange(m_heldNotices, {})) {
    if (code == PB_SET_PHV_VOLT) {
      WriteRails(std::exchange(m_heldRails, {}));
    } else {
      WriteNotice(code);
    }
  }
}

void HKT30MonitorCtr::WriteNotice(uint8_t code) {
  const uint8_t sequence = NextSequence();
  Write({code, sequence});
  if (m_pending.size() < static_cast<size_t>(kPendingCapacity)) m_pending.push_back({code, m_ticks(), sequence});
}

void HKT30MonitorCtr::Write(const std::vector<uint8_t>& bytes) {
  for (uint8_t b : bytes) m_port.PutByte(b);
  m_port.Flush();
}

void HKT30MonitorCtr::SendRaw(const uint8_t* bytes, int32_t count) {
  if (count <= 0 || !bytes) return;
  Write(std::vector<uint8_t>(bytes, bytes + count));
}

bool HKT30MonitorCtr::SetChannelSpeed(uint32_t baud) {
  if (!m_channel) return false;
  const bool ok = m_channel->SetBaudRate(HSerialConfig{baud, 8, 1, 0});
  m_channel->ClearRings();
  m_port.Queue().clear();
  return ok;
}

bool HKT30MonitorCtr::WaitFor(uint8_t code, std::vector<uint8_t>& answer, int32_t timeoutUs) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  auto* tty = dynamic_cast<CComPort*>(m_channel);
  for (;;) {
    m_port.ParseReceived();
    if (TakePowerAnswer(m_port.Queue(), code, answer)) return true;
    const auto spent = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
    if (spent > timeoutUs || !tty) return false;
    // The reader sets the event after every chunk it put into the ring.
    const auto leftTicks = static_cast<int32_t>((timeoutUs - spent) / 10000 + 1);
    tty->ReceivedEvent().Wait(leftTicks);
  }
}

bool HKT30MonitorCtr::Ask(uint8_t code, const std::vector<uint8_t>& payload, std::vector<uint8_t>& answer,
                          const char* failure, bool checkReset) {
  if (!Preamble(checkReset)) return false;
  std::vector<uint8_t> request{code};
  request.insert(request.end(), payload.begin(), payload.end());
  request.push_back(NextSequence());
  Write(request);
  if (WaitFor(code, answer, m_answerUs)) return true;
  PowerTrace("%s", failure);
  return false;
}

bool HKT30MonitorCtr::Reset() {
  // The board comes back from its reset at its own rails: the last setting
  // no longer stands for what it holds, so the same one goes out again. A
  // reset left unanswered may still have been done.
  m_phvKnown = false;
  std::vector<uint8_t> answer;
  if (!Ask(PB_RESET, {}, answer, "HKT30MonitorCtr::Reset failed!", false)) return false;
  m_notReset = false;
  m_resetTick = m_ticks();
  m_settled = false;
  return true;
}

bool HKT30MonitorCtr::ShakeHand(uint8_t status[13]) {
  std::vector<uint8_t> answer;
  if (!Ask(PB_SHAKE_HAND, {}, answer, "HKT30MonitorCtr::ShakeHand failed!")) return false;
  std::copy(answer.begin(), answer.end(), status);
  return true;
}

bool HKT30MonitorCtr::GetFirmwareVer(int32_t& version) {
  std::vector<uint8_t> a;
  if (!Ask(PB_GET_FIRMWARE_VER, {}, a, "HKT30MonitorCtr::GetFirmwareVer failed!")) return false;
  version = ((a[1] & 1) << 7) | a[2];
  return true;
}

bool HKT30MonitorCtr::GetCardVer(int32_t& version) {
  std::vector<uint8_t> a;
  if (!Ask(PB_GET_CARD_VER, {}, a, "HKT30MonitorCtr::GetCardVer WaitAckData failed!")) return false;
  if (!(a[1] & 2)) {
    version = -1;
    PowerTrace("HKT30MonitorCtr::Invalid CardVer!");
    return false;
  }
  version = ((a[1] & 1) << 7) | a[2];
  return true;
}

bool HKT30MonitorCtr::SelfTest() {
  std::vector<uint8_t> a;
  return Ask(PB_SELF_TEST, {}, a, "HKT30MonitorCtr::SelfTest failed!");
}

bool HKT30MonitorCtr::GetPowerBoardTemp(int32_t& temperature) {
  std::vector<uint8_t> a;
  if (!Ask(PB_GET_BOARD_TEMP, {}, a, "HKT30MonitorCtr::GetPowerBoardTemp WaitAckData failed!")) {
    std::fputs("!!!!! HKT30MonitorCtr::GetPowerBoardTemp WaitAckData failed!\r\n", stdout);
    return false;
  }
  temperature = a[3];
  return true;
}

bool HKT30MonitorCtr::SetArmValue(uint8_t value) {
  // Values above 100 are the board's to refuse; they never go out.
  if (value > 100) return false;
  std::vector<uint8_t> a;
  return Ask(PB_SET_ARM_VALUE, {value}, a, "HKT30MonitorCtr::GetArmStatus failed!", false);
}

bool HKT30MonitorCtr::GetArmStatus() {
  std::vector<uint8_t> a;
  return Ask(PB_GET_ARM_STATUS, {}, a, "HKT30MonitorCtr::GetArmStatus failed!");
}

bool HKT30MonitorCtr::ChargeBattery() {
  std::vector<uint8_t> a;
  return Ask(PB_CHARGE, {1}, a, "HKT30MonitorCtr::ChargeBattery failed!", false);
}

bool HKT30MonitorCtr::UnChargeBattery() {
  std::vector<uint8_t> a;
  return Ask(PB_CHARGE, {0}, a, "HKT30MonitorCtr::UnChargeBattery failed!", false);
}

bool HKT30MonitorCtr::GetBatteryTemp(float& left, float& right) {
  std::vector<uint8_t> a;
  if (!Ask(PB_GET_BAT_TEMP, {}, a, "HKT30MonitorCtr::GetBatteryTemp failed!")) return false;
  left = static_cast<float>(GetValue16(&a[1])) * 0.1f;
  right = static_cast<float>(GetValue16(&a[4])) * 0.1f;
  return true;
}

namespace {
bool TwoValues(const std::vector<uint8_t>& a, int32_t& left, int32_t& right) {
  left = static_cast<int32_t>(GetValue16(&a[1]));
  right = static_cast<int32_t>(GetValue16(&a[4]));
  return true;
}
}  // namespace

bool HKT30MonitorCtr::GetBatteryVol(int32_t& left, int32_t& right) {
  std::vector<uint8_t> a;
  return Ask(PB_GET_BAT_VOL, {}, a, "HKT30MonitorCtr::GetBatteryVol failed!") && TwoValues(a, left, right);
}

bool HKT30MonitorCtr::GetBatteryCycle(int32_t& left, int32_t& right) {
  std::vector<uint8_t> a;
  return Ask(PB_GET_BAT_CYCLE, {}, a, "HKT30MonitorCtr::GetBatteryCycle failed!") && TwoValues(a, left, right);
}

bool HKT30MonitorCtr::GetBatteryCur(int32_t& left, int32_t& right) {
  std::vector<uint8_t> a;
  return Ask(PB_GET_BAT_CUR, {}, a, "HKT30MonitorCtr::GetBatteryCur failed!") && TwoValues(a, left, right);
}

bool HKT30MonitorCtr::GetBatteryPf(int32_t page, int32_t& left, int32_t& right) {
  std::vector<uint8_t> a;
  return Ask(page == 0 ? PB_GET_BAT_PF : PB_GET_BAT_PF_2, {}, a, "HKT30MonitorCtr::GetBatteryPf failed!") &&
         TwoValues(a, left, right);
}

bool HKT30MonitorCtr::Query95FixedVol(int32_t& first, int32_t& second) {
  std::vector<uint8_t> a;
  if (!Ask(PB_QUERY_95_FIXED, {}, a, "HKT30MonitorCtr::Query95FixedVol failed!")) {
    std::fputs("!!!!!!! HKT30MonitorCtr::Query95FixedVol failed!\r\n", stdout);
    return false;
  }
  first = a[2];
  second = a[4];
  return true;
}

bool HKT30MonitorCtr::GetAllIdInfo(IdInfo& info) {
  std::vector<uint8_t> a;
  if (!Ask(PB_GET_ALL_ID, {}, a, "HKT30MonitorCtr::GetAllIdInfo failed!")) return false;
  info.cardVersion = a[1] & 2 ? ((a[1] & 1) << 7) | a[2] : -1;
  info.firmwareVersion = ((a[3] & 1) << 7) | a[4];
  info.extra = a[5];
  TwoValues({a.begin() + 5, a.end()}, info.first, info.second);
  return true;
}

bool HKT30MonitorCtr::SetTemperatureThreshold(uint8_t value) {
  std::vector<uint8_t> a;
  if (Preamble(true)) {
    Write({PB_SET_TEMP_THRESHOLD, value});
    if (WaitFor(PB_SET_TEMP_THRESHOLD, a, m_answerUs)) return true;
  }
  std::fputs("Set Temperature Threshold  failed! \r\n", stdout);
  return false;
}

bool HKT30MonitorCtr::GetBatVer(int32_t* left, int32_t* right, int32_t* state) {
  if (!left || !right || !state) {
    PowerTrace("%s", "HKT30MonitorCtr::GetBatVerIs para error!");
    return false;
  }
  std::vector<uint8_t> a;
  if (!Ask(PB_GET_BAT_VER, {}, a, "HKT30MonitorCtr::GetBatVer failed!") || !TwoValues(a, *left, *right)) return false;
  *state = a[7];
  return true;
}

bool HKT30MonitorCtr::GetBatteryCap(int32_t& left, int32_t& right) {
  std::vector<uint8_t> a;
  if (!Ask(PB_GET_BAT_CAP, {}, a, "HKT30MonitorCtr::GetBatteryCap failed!")) return false;
  left = a[1];
  right = a[2];
  return true;
}

bool HKT30MonitorCtr::PhvGroupInRange(const int32_t group[4], uint8_t mode0, uint32_t out[4]) {
  const bool tenths = mode0 != 0;
  for (int i = 0; i < 4; ++i) {
    const int32_t v = tenths ? group[i] / 10 : (group[i] & 0xFFFF);
    const int32_t low = tenths ? (i < 2 ? 1300 : 500) : 2000;
    const int32_t high = tenths ? 8000 : 5000;
    // The lower bounds hold only for a group that is switched on.
    if (v > high || (group[0] != 0 && v < low)) return false;
    out[i] = static_cast<uint32_t>(v);
  }
  return true;
}

bool HKT30MonitorCtr::SetPhvVolt(const int32_t set[4], const int32_t limits[4], const uint8_t mode[3]) {
  if (m_phvKnown && std::equal(set, set + 4, m_lastSet) && std::equal(limits, limits + 4, m_lastLimits)) return true;
  // Held rails are told whole or not at all: a refused setting leaves them.
  const bool settling = HoldsWhileSettling();
  if (!settling && !Preamble(true)) return false;
  uint32_t setValues[4], limitValues[4];
  if (!PhvGroupInRange(set, mode[0], setValues) || !PhvGroupInRange(limits, mode[0], limitValues)) {
    PowerTrace("HKT30MonitorCtr::Volt parameter failed!");
    return false;
  }
  std::copy(set, set + 4, m_lastSet);
  std::copy(limits, limits + 4, m_lastLimits);
  m_phvKnown = true;
  m_phvMode = mode[0];
  std::vector<uint8_t> request{PB_SET_PHV_VOLT};
  for (uint32_t v : setValues) PutValue14(request, v);
  for (uint32_t v : limitValues) PutValue14(request, v);
  request.push_back(static_cast<uint8_t>((mode[1] ? 1 : 0) | (mode[2] ? 2 : 0) | (mode[0] ? 4 : 0)));
  if (settling) {
    // The rails the front end sets at start-up come within the board's
    // settle time; sleeping it out there held the first picture back by
    // half a second. Only the latest setting counts, in its place among
    // the held notices.
    std::erase(m_heldNotices, PB_SET_PHV_VOLT);
    m_heldNotices.push_back(PB_SET_PHV_VOLT);
    m_heldRails = std::move(request);
    return true;
  }
  return WriteRails(std::move(request));
}

bool HKT30MonitorCtr::WriteRails(std::vector<uint8_t> request) {
  request.push_back(NextSequence());
  Write(request);
  std::vector<uint8_t> a;
  if (!WaitFor(PB_SET_PHV_VOLT, a, m_answerUs)) {
    PowerTrace("HKT30MonitorCtr::SetPhvVolt WaitAckData failed!");
    return false;
  }
  if (a[1] == 0) {
    PowerTrace("HKT30MonitorCtr::Set Phv Volt  failed!");
    return false;
  }
  return true;
}

void HKT30MonitorCtr::SendPending(uint8_t code) {
  // A notice awaits no answer: told while the board still settles after its
  // reset, it is held for the idle ticks to send rather than sleeping out
  // the settle time on the caller's thread (the first scan start would wait
  // with it).
  if (HoldsWhileSettling()) {
    if (m_heldNotices.size() < static_cast<size_t>(kPendingCapacity)) m_heldNotices.push_back(code);
    return;
  }
  if (!Preamble(true)) return;
  WriteNotice(code);
}

void HKT30MonitorCtr::ShutDown() {
  PowerTrace("!!!! HKT30MonitorCtr::ShutDown !!!!");
  SendPending(PB_SHUT_DOWN);
}

void HKT30MonitorCtr::NotifyScanStop() { SendPending(PB_SCAN_STOP); }

void HKT30MonitorCtr::NotifyScanStart() { SendPending(PB_SCAN_START); }

void HKT30MonitorCtr::CheckPending(uint8_t code, bool sweep) {
  const uint32_t now = m_ticks();
  if (sweep) {
    if (!m_heldNotices.empty() && !Settling()) Preamble(true);
    std::deque<Pending> kept;
    for (const Pending& p : m_pending) {
      if (now - p.tick <= kPendingAgeTicks)
        kept.push_back(p);
      else
        PowerTrace("HKT30MonitorCtr::%X is time out", p.code);
    }
    m_pending.swap(kept);
    return;
  }
  for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
    if (it->code != code) continue;
    if (now - it->tick > kPendingAgeTicks) PowerTrace("HKT30MonitorCtr::%X is time out", code);
    m_pending.erase(it);
    return;
  }
}

int32_t HKT30MonitorCtr::PendingCount() { return static_cast<int32_t>(m_pending.size()); }

namespace {
// The power and alert words are read and cleared by the board monitor while
// the port's thread sets bits in them: both under the one flag lock.
void SetFlagBits(uint32_t& word, uint32_t bits) {
  std::lock_guard<std::mutex> g(g_flagLock);
  word |= bits;
}

uint32_t TakeFlagBits(uint32_t& word) {
  std::lock_guard<std::mutex> g(g_flagLock);
  const uint32_t bits = word;
  word = 0;
  return bits;
}
}  // namespace

void HKT30MonitorCtr::PostPowerEvents(uint32_t bits) { SetFlagBits(g_powerEvents, bits); }
uint32_t HKT30MonitorCtr::TakePowerEvents() { return TakeFlagBits(g_powerEvents); }
void HKT30MonitorCtr::PostAlertEvents(uint32_t bits) { SetFlagBits(g_alertEvents, bits); }
uint32_t HKT30MonitorCtr::TakeAlertEvents() { return TakeFlagBits(g_alertEvents); }

void HKT30MonitorCtr::SignalPowerEvents(uint32_t bits) {
  PostPowerEvents(bits);
  RaiseInterrupt(POWER_EVENT_LINE);
}

void HKT30MonitorCtr::SignalAlertEvents(uint32_t bits) {
  PostAlertEvents(bits);
  RaiseInterrupt(SMBUS_ALERT_LINE);
}

bool HKT30MonitorCtr::IsAdapterPresent(bool& present) {
  if (HMultiFunDev::Instance().GetAdapterStatus(&present)) return true;
  PowerTrace("HKT30MonitorCtr : Get AdapterStatus Failed");
  return false;
}
