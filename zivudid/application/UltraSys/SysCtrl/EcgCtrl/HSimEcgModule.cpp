/*
 * Plays the ECG module's side of the serial protocol. Take gathers bytes in m_partial, cuts them
 * into frames, records each in m_frames and passes it to Answer, which hands firmware commands on
 * to Loader. Transmit stores the replies as records in HEcgComBuffer, while HSimEcgPeer::OnBytes
 * sends them back down the line. A download has to begin with the start command, which sizes the
 * image that the blocks then fill and the CRC command finally checks. m_lock guards this state.
 */
#include "zivudid/application/UltraSys/SysCtrl/EcgCtrl/HSimEcgModule.h"

#include "zivudid/application/periapp/BatMonitor/HKT30MonitorCtr.h"
#include "zivudid/application/periapp/driver/HBoardDevices.h"
#include "zivudid/component/UpdateFrame/HCrc32.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {
// The loader's commands (in a firmware command's sub-code) and its replies.
constexpr uint8_t kLoaderStart = 0, kLoaderCount = 1, kLoaderCrc = 2;
constexpr uint8_t kLoaderTaken = 3, kLoaderWritten = 6, kLoaderBadCrc = 7;
// The largest frame the module takes: a block of one packet.
constexpr size_t kLargestFrame = HSimEcgModule::kPacket + 1;

// The checksum covers all bytes after the mark, so it is computed and appended last. The payload
// {0, 3} gives eight bytes: five of header with 2 as the length, the two payload bytes and the
// checksum. The length field is one byte, which limits a payload to 255 bytes.
std::vector<uint8_t> ReplyFrame(uint8_t command, std::initializer_list<uint8_t> payload) {
  std::vector<uint8_t> f{EcgFrame::kMark, EcgFrame::kReply, command, static_cast<uint8_t>(payload.size()), 0};
  f.insert(f.end(), payload);
  f.push_back(EcgFrame::Checksum(f.data() + 1, f.size() - 1));
  return f;
}
}  // namespace

// The lock is held while the frames are cut and answered, so the power source is also called under
// it. Bytes of an unfinished frame wait in m_partial for the next call.
std::vector<std::vector<uint8_t>> HSimEcgModule::Take(const uint8_t* bytes, size_t count) {
  std::lock_guard<std::mutex> g(m_lock);
  m_partial.insert(m_partial.end(), bytes, bytes + count);
  std::vector<std::vector<uint8_t>> replies;
  EcgFrame::Cut(m_partial, kLargestFrame, [&](const uint8_t* bytes, size_t size) {
    std::vector<uint8_t> frame(bytes, bytes + size);
    // Recorded before Answer judges it, so Frames() also lists frames with a bad checksum and
    // those that came without power.
    m_frames.push_back(frame);
    std::vector<uint8_t> reply = Answer(frame);
    if (!reply.empty()) replies.push_back(std::move(reply));
    return true;
  });
  return replies;
}

// Take has released m_lock by the time a reply is stored. The result is true even when no frame
// was completed or answered.
bool HSimEcgModule::Transmit(const uint8_t* bytes, size_t count) {
  for (const std::vector<uint8_t>& reply : Take(bytes, count)) {
    HEcgFrame frame;
    if (EcgFrame::FromWire(reply.data(), reply.size(), frame)) HEcgComBuffer::GetInstance().StoreReply(frame);
  }
  return true;
}

// An empty result means silence. Power and checksum are tested first, so a frame failing either
// changes neither the image nor the counters.
std::vector<uint8_t> HSimEcgModule::Answer(const std::vector<uint8_t>& frame) {
  if (!Awake() || EcgFrame::Checksum(frame.data() + 1, frame.size() - 2) != frame.back()) return {};
  const uint8_t flags = frame[1], command = frame[2];
  const uint8_t* p = frame.data() + EcgFrame::kWireHeader;
  const size_t length = frame.size() - EcgFrame::kWireHeader - 1;
  // Handled before the kExpectReply test, so a block is acknowledged whatever its flags say. The
  // first payload byte is the packet number: packet 2 is stored from offset 8192. Bytes past the
  // end of the image are dropped, so a block sent before any start command is listed and
  // acknowledged but stores nothing.
  if (command == EcgFrame::kFirmwareBlock && length >= 1) {
    const uint8_t number = p[0];
    const auto bytes = static_cast<uint16_t>(length - 1);
    m_packets.emplace_back(number, bytes);
    const size_t offset = static_cast<size_t>(number) * kPacket;
    for (uint16_t i = 0; i < bytes && offset + i < m_image.size(); ++i) m_image[offset + i] = p[1 + i];
    return ReplyFrame(command, {0, kLoaderTaken});
  }
  if (!(flags & EcgFrame::kExpectReply)) return {};
  switch (command) {
    case EcgFrame::kVersion:
      ++m_versionQueries;
      return ReplyFrame(command, {0, m_version[0], m_version[1], m_version[2]});
    case EcgFrame::kFirmwareCommand:
      // One sub-code and four argument bytes. Loader reads its four bytes without a check of its
      // own and relies on this one.
      if (length != 5) return {};
      ++m_commands;
      return Loader(p[0], p + 1);
    default:
      return ReplyFrame(command, {0});
  }
}

std::vector<uint8_t> HSimEcgModule::Loader(uint8_t code, const uint8_t* p) {
  switch (code) {
    case kLoaderStart:
      m_length = GetLE32(p);
      // A length no image of the loader's 256 packets can have is refused.
      if (m_length > 256 * kPacket) return ReplyFrame(EcgFrame::kFirmwareCommand, {0, 0});
      // Zero filling makes the later CRC cover packets that never came. A refused length returns
      // above this point and leaves the previous image, packet list and result in place.
      m_image.assign(m_length, 0);
      m_packets.clear();
      m_written = false;
      return ReplyFrame(EcgFrame::kFirmwareCommand, {0, m_startReply});
    case kLoaderCount:
      // The count sits in the upper half of the argument, low byte first: 0, 0, 16, 0 announces 16
      // packets.
      m_count = static_cast<uint16_t>(p[2] | p[3] << 8);
      return ReplyFrame(EcgFrame::kFirmwareCommand, {0, kLoaderTaken});
    case kLoaderCrc:
      m_written = GetLE32(p) == Crc32(m_image.data(), m_image.size());
      return ReplyFrame(EcgFrame::kFirmwareCommand, {0, m_written ? kLoaderWritten : kLoaderBadCrc});
    default:
      return {};
  }
}

std::vector<uint8_t> HSimEcgModule::Image() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_image;
}
bool HSimEcgModule::Written() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_written;
}
std::vector<std::pair<uint8_t, uint16_t>> HSimEcgModule::Packets() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_packets;
}
uint16_t HSimEcgModule::AnnouncedPackets() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_count;
}
void HSimEcgModule::SetStartReply(uint8_t reply) {
  std::lock_guard<std::mutex> g(m_lock);
  m_startReply = reply;
}
int32_t HSimEcgModule::Commands() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_commands;
}
void HSimEcgModule::SetVersion(uint8_t b0, uint8_t b1, uint8_t b2) {
  std::lock_guard<std::mutex> g(m_lock);
  m_version[0] = b0, m_version[1] = b1, m_version[2] = b2;
}
int32_t HSimEcgModule::VersionQueries() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_versionQueries;
}
// The function is called with m_lock held, so it must not call back into this module: the mutex is
// not recursive.
void HSimEcgModule::SetPowerSource(std::function<bool()> powered) {
  std::lock_guard<std::mutex> g(m_lock);
  m_powered = std::move(powered);
}
std::vector<std::vector<uint8_t>> HSimEcgModule::Frames() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_frames;
}
void HSimEcgModule::ClearFrames() {
  std::lock_guard<std::mutex> g(m_lock);
  m_frames.clear();
}

// ------------------------------------------------------------------ peer

HSimEcgPeer& HSimEcgPeer::Instance() {
  static HSimEcgPeer peer;
  return peer;
}

HSimEcgPeer::HSimEcgPeer() {
  m_module.SetPowerSource(
      [] { return HMultiFunDev::Instance().SimulatedBoard().Register(HEcgCtrl::kPowerRegister) == 1; });
}

// Stop runs here while m_module and the OnBytes override still exist; in the base destructor both
// would be gone.
HSimEcgPeer::~HSimEcgPeer() { Stop(); }

void HSimEcgPeer::OnBytes(const uint8_t* bytes, size_t count) {
  for (const std::vector<uint8_t>& reply : m_module.Take(bytes, count)) Send(reply);
}

// Bit 0 is active low: 5 becomes 4 on plugging in, and 4 becomes 5 on removal. The other bits are
// kept. The register is written before the event is signalled, so a reader woken by it finds the
// new state.
void HSimEcgPeer::Plug(bool in) {
  HSimMultiFunBoard& board = HMultiFunDev::Instance().SimulatedBoard();
  const uint8_t value = board.Register(HEcgCtrl::kStatusRegister);
  board.SetRegister(HEcgCtrl::kStatusRegister, static_cast<uint8_t>(in ? (value & ~1) : (value | 1)));
  HKT30MonitorCtr::SignalPowerEvents(POWER_EVENT_READ_ADAPTER);
}

// The value travels as two 7-bit halves, low half first: 300 is sent as 44 and 2. Bits above the
// fourteenth are lost, so 16384 arrives as 0.
bool HSimEcgPeer::SendChannelValue(uint8_t channel, uint16_t value) {
  std::vector<uint8_t> f{EcgFrame::kMark, EcgFrame::kNoReply, EcgFrame::kChannelValue, 3, 0,
                         channel, static_cast<uint8_t>(value & 0x7F), static_cast<uint8_t>((value >> 7) & 0x7F)};
  f.push_back(EcgFrame::Checksum(f.data() + 1, f.size() - 1));
  return Send(f);
}
