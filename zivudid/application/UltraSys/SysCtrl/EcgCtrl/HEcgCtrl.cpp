/*
 * Carries commands to the ECG module and turns the bytes it sends into replies and data records. A
 * command is packed into a frame and written to the current link; if it wants an answer, the
 * caller blocks until the monitor thread has put the matching reply into the shared buffer or the
 * timeout has passed. Both threads meet in HEcgComBuffer under its lock. It has one reply slot, so
 * commands that expect a reply must be issued one after another. Start opens the line before
 * switching the power on, because the power-up waits for an answer over that line.
 */
#include "zivudid/application/UltraSys/SysCtrl/EcgCtrl/HEcgCtrl.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "pal/HPALFactory.h"
#include "pal/HTask.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/application/UltraSys/SysCtrl/EcgCtrl/HSimEcgModule.h"
#include "zivudid/application/periapp/driver/HBoardDevices.h"
#include "zivudid/application/periapp/serial/HSerialPort.h"
#include "zivudid/framework/arch/HMsgManager.h"

// ---------------------------------------------------------------- frames

namespace EcgFrame {

// Stays below 0x80, so it cannot equal the mark. A version request sums 0x10 + 0x41 + 0 + 0 =
// 0x51, which gives the checksum 0x2E.
uint8_t Checksum(const uint8_t* bytes, size_t count) {
  uint32_t sum = 0;
  for (size_t i = 0; i < count; ++i) sum += bytes[i];
  return static_cast<uint8_t>(~sum & 0x7F);
}

// A payload over five bytes is cut; a null one is allowed with length 0. The checksum is taken
// from the line form, so the kept frame and the sent bytes agree.
HEcgFrame Make(uint8_t flags, uint8_t command, const uint8_t* payload, uint8_t length) {
  HEcgFrame f{};
  length = std::min<uint8_t>(length, kMaxPayload);
  f[0] = kMark;
  f[kFlags] = flags;
  f[kCommand] = command;
  f[kLength] = length;
  if (length) std::memcpy(f.data() + kPayload, payload, length);
  const std::vector<uint8_t> wire = ToWire(f);
  f[kChecksum] = wire.back();
  return f;
}

std::vector<uint8_t> ToWire(const HEcgFrame& frame) {
  const uint8_t length = std::min<uint8_t>(frame[kLength], kMaxPayload);
  std::vector<uint8_t> wire{frame[0], frame[kFlags], frame[kCommand], length, 0};
  wire.insert(wire.end(), frame.begin() + kPayload, frame.begin() + kPayload + length);
  wire.push_back(Checksum(wire.data() + 1, wire.size() - 1));
  return wire;
}

// The length is read low byte first: CC 10 43 01 02 means 0x0201 = 513, so 519 bytes with header
// and checksum, or 0 under the default limit of 5.
size_t WireSize(const uint8_t* bytes, size_t count, size_t maxLength) {
  if (count < kWireHeader || bytes[0] != kMark) return 0;
  const size_t length = static_cast<size_t>(bytes[3] | bytes[4] << 8);
  return length > maxLength ? 0 : kWireHeader + length + 1;
}

bool FromWire(const uint8_t* bytes, size_t count, HEcgFrame& frame) {
  if (WireSize(bytes, count) != count || Checksum(bytes + 1, count - 2) != bytes[count - 1]) return false;
  // The size test has already limited bytes[3] to 5, so the copy fits; clearing first leaves
  // unused payload bytes at zero.
  frame.fill(0);
  frame[0] = bytes[0];
  frame[kFlags] = bytes[1];
  frame[kCommand] = bytes[2];
  frame[kLength] = bytes[3];
  std::memcpy(frame.data() + kPayload, bytes + kWireHeader, bytes[3]);
  frame[kChecksum] = bytes[count - 1];
  return true;
}

void Cut(std::vector<uint8_t>& arrived, size_t maxLength, const std::function<bool(const uint8_t*, size_t)>& take) {
  size_t at = 0;
  // Fewer than five bytes do not show a length and wait for the next call. With 11 CC 01 41 01 00
  // 00 3C, the 0x11 is stepped over, then seven bytes are offered; if taken, the position is 8 and
  // nothing remains.
  while (arrived.size() - at >= kWireHeader) {
    const size_t size = WireSize(arrived.data() + at, arrived.size() - at, maxLength);
    if (size == 0) {
      ++at;
      continue;
    }
    if (arrived.size() - at < size) break;
    at += take(arrived.data() + at, size) ? size : 1;
  }
  arrived.erase(arrived.begin(), arrived.begin() + static_cast<ptrdiff_t>(at));
}

}  // namespace EcgFrame

// ------------------------------------------------------------ the buffer

namespace {
HEcgComBuffer* g_buffer = nullptr;
HEcgCtrl* g_control = nullptr;

void PostRecordMail() { PostToAppThread(HEcgComBuffer::kRecordMail, 0, 0); }
}  // namespace

HEcgComBuffer& HEcgComBuffer::GetInstance() {
  if (!g_buffer) g_buffer = new HEcgComBuffer;
  return *g_buffer;
}

void HEcgComBuffer::DestroyInstance() {
  delete g_buffer;
  g_buffer = nullptr;
}

// The caller holds m_lock. After a timeout m_waiting is false, so a late reply matches nothing.
bool HEcgComBuffer::Matches(const HEcgFrame& reply) const {
  return m_waiting && reply[0] == m_awaitedMark && reply[EcgFrame::kFlags] == EcgFrame::kReply &&
         reply[EcgFrame::kCommand] == m_awaitedCommand;
}

void HEcgComBuffer::Expect(const HEcgFrame& request) {
  std::lock_guard<std::mutex> g(m_lock);
  m_valid = false;
  m_waiting = true;
  m_awaitedMark = request[0];
  m_awaitedCommand = request[EcgFrame::kCommand];
}

bool HEcgComBuffer::TakeReply(HEcgFrame& request) {
  std::lock_guard<std::mutex> g(m_lock);
  if (!m_valid) return false;
  m_valid = false;
  // A reply to another request (a late one, say) is dropped.
  if (m_reply[0] != request[0] || m_reply[EcgFrame::kFlags] != EcgFrame::kReply ||
      m_reply[EcgFrame::kCommand] != request[EcgFrame::kCommand])
    return false;
  request = m_reply;
  m_waiting = false;
  return true;
}

// The inner block releases m_lock before TakeReply and ClearReply, which lock it themselves;
// std::mutex is not recursive. As the wait tests m_valid, a reply stored before the wait began is
// found at once.
bool HEcgComBuffer::WaitReply(HEcgFrame& request, int32_t timeoutUs) {
  {
    std::unique_lock<std::mutex> g(m_lock);
    m_arrived.wait_for(g, std::chrono::microseconds(timeoutUs), [this] { return m_valid; });
  }
  if (TakeReply(request)) return true;
  ClearReply();
  return false;
}

void HEcgComBuffer::ClearReply() {
  std::lock_guard<std::mutex> g(m_lock);
  m_valid = false;
  m_waiting = false;
}

void HEcgComBuffer::StoreReply(const HEcgFrame& reply) {
  {
    std::lock_guard<std::mutex> g(m_lock);
    // Nobody waits for it, or it answers something else: it would be taken
    // for the answer of the next request of its command.
    if (!Matches(reply)) return;
    m_reply = reply;
    m_valid = true;
  }
  m_arrived.notify_all();
}

// Queued before it is announced, so the receiver can find it. The announcer runs without the lock
// and may therefore call PopRecord.
void HEcgComBuffer::Append(int32_t kind, int32_t value) {
  {
    std::lock_guard<std::mutex> g(m_lock);
    m_records.push_back({kind, value});
  }
  (m_announce ? m_announce : &PostRecordMail)();
}

// The first unrequested frame after creation or Reset reports the module as plugged in, whatever
// its command, ahead of any value it carries. The lock is released before Append, which takes it
// again.
void HEcgComBuffer::OnPacket(const HEcgFrame& frame) {
  bool first = false;
  {
    std::lock_guard<std::mutex> g(m_lock);
    first = m_firstPending;
    m_firstPending = false;
  }
  if (first) Append(kPluggedRecord, 1);
  if (frame[EcgFrame::kCommand] == EcgFrame::kChannelValue) {
    const uint8_t* p = frame.data() + EcgFrame::kPayload;
    // The channel goes above bit 15, a ten-bit value below: payload 1, 5, 2 gives 2 * 128 + 5 =
    // 261 = 0x105 and the record 0x10105.
    Append(kChannelValueRecord, ((((p[2] << 7) | p[1]) & 0x3FF) | p[0] << 16));
  }
}

bool HEcgComBuffer::OnLineFrame(const uint8_t* bytes, size_t count) {
  HEcgFrame frame;
  if (!EcgFrame::FromWire(bytes, count, frame)) return false;
  if (frame[EcgFrame::kFlags] == EcgFrame::kReply)
    StoreReply(frame);
  else
    OnPacket(frame);
  return true;
}

bool HEcgComBuffer::PopRecord(_ECG_COM_DATA& record) {
  std::lock_guard<std::mutex> g(m_lock);
  if (m_records.empty()) return false;
  record = m_records.front();
  m_records.pop_front();
  return true;
}

// Also re-arms the plugged record, so the first packet after a restart reports the module again.
// The announcer is kept.
void HEcgComBuffer::Reset() {
  std::lock_guard<std::mutex> g(m_lock);
  m_records.clear();
  m_valid = m_waiting = false;
  m_firstPending = true;
}

// ------------------------------------------------------------ the device

int32_t HEcgDevice::Reply(HEcgFrame& request, uint8_t record[3]) {
  if (!HEcgComBuffer::GetInstance().WaitReply(request, static_cast<int32_t>(replyTimeoutUs.load())))
    return EcgFrame::kNoAnswer;
  const uint8_t status = request[EcgFrame::kPayload];
  // 1 to 3 pass through; a larger status, such as 9, becomes 4, the same as no reply.
  if (status != 0) return status > 3 ? EcgFrame::kNoAnswer : status;
  if (record) {
    const uint8_t* p = request.data() + EcgFrame::kPayload;
    // The data starts after the status, hence p[1]. Commands other than the version set record[0]
    // alone, and an error status leaves the whole record untouched.
    if (request[EcgFrame::kCommand] == EcgFrame::kVersion) {
      record[0] = p[1], record[1] = p[2], record[2] = p[3];
    } else {
      record[0] = p[1];
    }
  }
  return 0;
}

// Without the reply flag, 0 means just that the link took the bytes. With it, the caller's frame
// is overwritten by the reply.
int32_t HEcgDevice::Send(HEcgFrame& frame, uint8_t record[3]) {
  const bool answered = frame[EcgFrame::kFlags] & EcgFrame::kExpectReply;
  // The request is known before its bytes go, so that a quick reply is kept.
  if (answered) HEcgComBuffer::GetInstance().Expect(frame);
  const std::vector<uint8_t> wire = EcgFrame::ToWire(frame);
  HEcgModuleLink* link = m_link.load();
  if (!link || !link->Transmit(wire.data(), wire.size())) {
    if (answered) HEcgComBuffer::GetInstance().ClearReply();
    return EcgFrame::kNoAnswer;
  }
  return answered ? Reply(frame, record) : 0;
}

int32_t HEcgDevice::SendBlock(uint16_t length, uint8_t sequence, const uint8_t* data, uint8_t record[3]) {
  // The length on the line includes the sequence byte. For 512 data bytes it is 513, sent as 01
  // 02, and the whole block of 519 bytes goes out as pieces of 512 and 7.
  const auto counted = static_cast<uint16_t>(length + 1);
  std::vector<uint8_t> wire{EcgFrame::kMark, EcgFrame::kExpectReply, EcgFrame::kFirmwareBlock,
                            static_cast<uint8_t>(counted), static_cast<uint8_t>(counted >> 8), sequence};
  wire.insert(wire.end(), data, data + length);
  wire.push_back(EcgFrame::Checksum(wire.data() + 1, wire.size() - 1));
  // Used for matching the reply, which needs the mark and the command but not the data.
  HEcgFrame request = EcgFrame::Make(EcgFrame::kExpectReply, EcgFrame::kFirmwareBlock, nullptr, 0);
  HEcgComBuffer::GetInstance().Expect(request);
  HEcgModuleLink* link = m_link.load();
  for (size_t at = 0; at < wire.size(); at += EcgFrame::kPiece) {
    const size_t piece = std::min(EcgFrame::kPiece, wire.size() - at);
    if (!link || !link->Transmit(wire.data() + at, piece)) {
      HEcgComBuffer::GetInstance().ClearReply();
      return EcgFrame::kNoAnswer;
    }
    // The last piece is followed by a pause too, and the reply timeout starts after it. A reply
    // arriving meanwhile is kept, because Expect ran first.
    if (piecePauseTicks > 0) HOperationSystem::SleepTicks(piecePauseTicks);
  }
  return Reply(request, record);
}

bool HEcgDevice::SetPower(bool on) {
  if (!HMultiFunDev::Instance().WriteReg(HEcgCtrl::kPowerRegister, on ? 1 : 0)) return false;
  powered = on;
  if (!on) return true;
  // A module just switched on needs a moment before it answers: asked
  // every 50 ms, for half a second at most.
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::milliseconds(500);
  // Status 0 alone ends the loop early. Without a link each ping fails at once and the loop uses
  // up its half second.
  while (Clock::now() < end) {
    const auto next = Clock::now() + std::chrono::milliseconds(50);
    HEcgFrame ping = EcgFrame::Make(EcgFrame::kExpectReply, EcgFrame::kVersion, nullptr, 0);
    uint8_t record[3];
    if (Send(ping, record) == 0) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
    // Rounded up to whole ticks of 10 ms: 41 ms left becomes 5 ticks.
    if (left > 0) HOperationSystem::SleepTicks(static_cast<int32_t>((left + 9) / 10));
  }
  return true;
}

// ----------------------------------------------------------- the monitor

// Waits for the module's line to bring bytes and cuts them into frames.
class HEcgMonitor : public HOperationSystem::HTask {
 public:
  explicit HEcgMonitor(CComPort& port) : m_port(port) {}
  ~HEcgMonitor() override { Terminate(); }
  int32_t Run() override {
    while (!IsStopRequested()) {
      if (m_port.ReceivedEvent().Wait(HOperationSystem::PAL_WAIT_FOREVER) == HOperationSystem::PAL_FAILED && IsStopRequested()) break;
      HEcgComBuffer::GetInstance().OnInterrupt();
      Drain();
    }
    return 0;
  }

 private:
  void Drain() {
    uint8_t b;
    while (m_port.ReceiveRing().Pop(b)) m_partial.push_back(b);
    EcgFrame::Cut(m_partial, EcgFrame::kMaxPayload, [](const uint8_t* frame, size_t count) {
      return HEcgComBuffer::GetInstance().OnLineFrame(frame, count);
    });
  }

  CComPort& m_port;
  // Holds an unfinished frame from one wake-up to the next. The monitor thread alone touches it,
  // so it needs no lock.
  std::vector<uint8_t> m_partial;
};

namespace {
// The module's serial line as the device's link.
class HEcgPortLink : public HEcgModuleLink {
 public:
  explicit HEcgPortLink(CComPort& port) : m_port(port) {}
  bool Transmit(const uint8_t* bytes, size_t count) override {
    for (size_t i = 0; i < count; ++i)
      if (!m_port.SendRing().Push(bytes[i])) return false;
    m_port.Send();
    return true;
  }

 private:
  CComPort& m_port;
};

constexpr int32_t kEcgComNumber = 8;

// An unset or empty setting selects the simulated module. If that does not start, the path is
// empty and Start opens no line.
std::string EcgModulePortPath() {
  const char* setting = HEnvironmentConfig::Instance().GetValue("ECG_MODULE_PORT");
  if (setting && *setting) return setting;
  HSimEcgPeer& sim = HSimEcgPeer::Instance();
  return sim.Start() ? sim.SlavePath() : std::string();
}
}  // namespace

// ----------------------------------------------------------- the control

HEcgCtrl& HEcgCtrl::GetInstance() {
  if (!g_control) g_control = new HEcgCtrl;
  return *g_control;
}

// The control goes first: its destructor runs Stop, which calls HEcgComBuffer::GetInstance() and
// would create the buffer anew if it were already deleted.
void HEcgCtrl::DestroyInstance() {
  delete g_control;
  g_control = nullptr;
  HEcgComBuffer::DestroyInstance();
}

HEcgCtrl::~HEcgCtrl() { Stop(); }

// With a monitor already running, a further call repeats just the presence and power steps. If the
// port does not open, nothing is kept and the next call tries again. When the module is absent the
// result is false, yet the monitor keeps running and can hear it later.
bool HEcgCtrl::Start() {
  // Made here, before the monitor thread can reach it.
  HEcgComBuffer::GetInstance();
  if (!m_monitor) {
    const std::string path = EcgModulePortPath();
    if (!path.empty()) {
      auto port = std::make_unique<CComPort>(0, 0, kEcgComNumber, path);
      if (port->Open(HSerialConfig{115200, 8, 0, 0})) {
        m_port = std::move(port);
        m_portLink = std::make_unique<HEcgPortLink>(*m_port);
        m_monitor = std::make_unique<HEcgMonitor>(*m_port);
        m_monitor->SetPriority(HOperationSystem::PAL_PRIORITY_ABOVE_NORMAL);
        m_monitor->Resume();
        m_device.SetLink(m_portLink.get());
      }
    }
  }
  if (!IsPresent()) return false;
  return m_device.SetPower(true);
}

void HEcgCtrl::Stop() {
  // Removes the link Start installed; one set from outside stays. The monitor must end before the
  // port is closed and freed, since its thread works on a reference to it.
  if (m_device.GetLink() == m_portLink.get()) m_device.SetLink(nullptr);
  m_monitor.reset();
  if (m_port) m_port->Close();
  m_portLink.reset();
  m_port.reset();
  HEcgComBuffer::GetInstance().Reset();
}

// A failed register read counts as no module, unlike in the HPhysioFuncMonitor constructor.
bool HEcgCtrl::IsPresent() {
  uint8_t status = 0;
  return HMultiFunDev::Instance().ReadReg(kStatusRegister, &status) && !(status & 1);
}

int32_t HEcgCtrl::Command(uint8_t flags, uint8_t command, std::initializer_list<uint8_t> payload, uint8_t record[3]) {
  HEcgFrame frame = EcgFrame::Make(flags, command, payload.begin(), static_cast<uint8_t>(payload.size()));
  return m_device.Send(frame, record);
}

bool HEcgCtrl::ReadVersion(uint8_t record[3]) {
  record[0] = record[1] = record[2] = 0;
  return IsPresent() && Command(EcgFrame::kExpectReply, EcgFrame::kVersion, {}, record) == 0;
}

// Sends the stored values again. No reply is requested, so true means that the link took the last
// of the three commands.
bool HEcgCtrl::ApplySettings() {
  if (!IsPresent()) return false;
  Command(EcgFrame::kNoReply, EcgFrame::kWindow, {static_cast<uint8_t>(m_window)});
  Command(EcgFrame::kNoReply, EcgFrame::kChannelSetting, {0, m_channel0});
  return Command(EcgFrame::kNoReply, EcgFrame::kChannelSetting, {1, m_channel1}) == 0;
}

bool HEcgCtrl::ApplyMode() {
  return IsPresent() && Command(EcgFrame::kExpectReply, EcgFrame::kSourceMode, {0, m_modeB}) == 0;
}

bool HEcgCtrl::ResetMode() {
  if (!IsPresent()) return false;
  Command(EcgFrame::kExpectReply, EcgFrame::kSourceMode, {0, 0});
  return Command(EcgFrame::kNoReply, EcgFrame::kChannelSetting, {2, 0}) == 0;
}

// Sent as seven-bit halves, low half first: 700 goes as 60 and 5, since 5 * 128 + 60 = 700. Bits
// above the fourteenth are dropped.
bool HEcgCtrl::SetChannelValue(uint8_t channel, uint16_t value) {
  return IsPresent() && Command(EcgFrame::kNoReplyToo, EcgFrame::kChannelValue,
                                {channel, static_cast<uint8_t>(value & 0x7F), static_cast<uint8_t>((value >> 7) & 0x7F)}) == 0;
}

bool HEcgCtrl::SetChannelByte(uint8_t channel, uint8_t value) {
  return IsPresent() && Command(EcgFrame::kNoReplyToo, EcgFrame::kChannelByte, {channel, value}) == 0;
}

// Sends the low byte without asking IsPresent. The value is stored even if sending fails, so a
// later ApplySettings sends it again.
void HEcgCtrl::SetWindowValue(uint32_t value) {
  Command(EcgFrame::kNoReply, EcgFrame::kWindow, {static_cast<uint8_t>(value)});
  m_window = value;
}

bool HEcgCtrl::SetPower(bool on) { return IsPresent() && m_device.SetPower(on); }

bool HEcgCtrl::SendFirmwareCommand(uint8_t code, const uint8_t data[4], uint8_t record[3]) {
  return Command(EcgFrame::kExpectReply, EcgFrame::kFirmwareCommand, {code, data[0], data[1], data[2], data[3]},
                 record) == 0;
}

bool HEcgCtrl::SendFirmwareBlock(uint16_t length, uint8_t sequence, const uint8_t* data, uint8_t record[3]) {
  return m_device.SendBlock(length, sequence, data, record) == 0;
}

// The reply is the byte after the status; on failure it is 0, because the record stays as
// initialised.
bool HEcgCtrl::SendCommand(uint8_t code, const uint8_t parameters[4], uint8_t& reply) {
  uint8_t record[3] = {};
  const bool ok = SendFirmwareCommand(code, parameters, record);
  reply = record[0];
  return ok;
}

bool HEcgCtrl::SendPacket(uint16_t length, uint8_t number, const uint8_t* data, uint8_t& reply) {
  uint8_t record[3] = {};
  const bool ok = SendFirmwareBlock(length, number, data, record);
  reply = record[0];
  return ok;
}

// Needs a link as well as a plugged module. The register number 0x37 is 55, the same as
// kPowerRegister, so the mode replaces the value SetPower wrote. m_mode changes only after the
// board has accepted the write.
bool HEcgCtrl::SetUpdateMode(int32_t mode) {
  if (!IsConnected() || !HMultiFunDev::Instance().WriteReg(kModeRegister, static_cast<uint32_t>(mode))) return false;
  m_mode = mode;
  return true;
}
