/*
 * Plays the board's side of the power channel. OnBytes gathers what the PC writes in m_partial,
 * cuts it into loader frames or requests, and notes both in m_received. Once m_lock is released,
 * Answer builds one frame for a request and hands it to the base's Send. The Report methods build
 * their frames from their arguments alone and need no lock. Packs, silence, loader state and notes
 * are shared between the device's thread and its callers, so they are touched under m_lock.
 */
#include "zivudid/application/periapp/BatMonitor/HSimPowerBoard.h"

#include "zivudid/application/periapp/BatMonitor/HKT30MonitorCtr.h"
#include "zivudid/application/periapp/BatMonitor/HPowerBoardWire.h"
#include "zivudid/application/periapp/driver/HBoardDevices.h"

namespace {

// Register 7 bit 2: the adapter bit, which reads 1 while the board runs on
// its batteries.
constexpr uint32_t kAdapterRegister = 7;
constexpr uint8_t kAdapterBit = 0x04;

// How many bytes a request of the code has, code and sequence included.
size_t RequestLength(uint8_t code) {
  // A wrong length here would shift the cut of every request behind it in m_partial. The 19 bytes
  // are the code, 17 of payload and the sequence number.
  switch (code) {
    case PB_SET_PHV_VOLT:
    case 174:
    case 175:
      return 19;
    case PB_SET_ARM_VALUE:
    case PB_CHARGE:
      return 3;
    case PB_SET_TEMP_THRESHOLD:
      return 2;
    default:
      // The PC's echo of a report is the report's code alone.
      return code >= PB_REPORT_PHV ? 1 : 2;
  }
}

}  // namespace

HSimPowerBoard& HSimPowerBoard::Instance() {
  static HSimPowerBoard board;
  return board;
}

// Stopped here, while the members that OnBytes uses still exist; in the base's destructor they
// would already be gone.
HSimPowerBoard::~HSimPowerBoard() { Stop(); }

void HSimPowerBoard::Stop() {
  // Called before m_lock is taken, so an OnBytes still running can get the lock and finish. Only
  // the begun frame is forgotten; packs, silence, loader state and notes outlast a stop.
  HSimSerialDevice::Stop();
  std::lock_guard<std::mutex> g(m_lock);
  m_partial.clear();
}

void HSimPowerBoard::SetPacks(const Packs& packs) {
  std::lock_guard<std::mutex> g(m_lock);
  m_packs = packs;
}

HSimPowerBoard::Packs HSimPowerBoard::GetPacks() {
  std::lock_guard<std::mutex> g(m_lock);
  return m_packs;
}

void HSimPowerBoard::SetSilent(bool silent) {
  std::lock_guard<std::mutex> g(m_lock);
  m_silent = silent;
}

bool HSimPowerBoard::ReportLevel(uint8_t level) {
  std::vector<uint8_t> frame{PB_REPORT_LEVEL};
  // Two 7-bit pieces: level 100 goes out as 0, 100. With the code that makes the three bytes
  // PowerFrameLength gives for 181.
  PutValue8(frame, level);
  return Send(frame);
}

bool HSimPowerBoard::ReportPack(bool left, uint8_t flags, uint8_t level, uint16_t leftCycles, uint16_t rightCycles) {
  // The masks keep bit 7 clear, since CutPowerFrames would take such a byte for the start of a new
  // frame. Four bytes here and three per cycle count make the ten of a pack report.
  std::vector<uint8_t> frame{left ? PB_REPORT_LEFT_PACK : PB_REPORT_RIGHT_PACK, static_cast<uint8_t>(flags & 0x7F),
                             static_cast<uint8_t>(level & 0x7F), 0};
  PutValue16(frame, leftCycles);
  PutValue16(frame, rightCycles);
  return Send(frame);
}

bool HSimPowerBoard::ReportLowVoltage(bool left, uint16_t millivolts) {
  std::vector<uint8_t> frame{left ? PB_REPORT_LEFT_VOLT : PB_REPORT_RIGHT_VOLT};
  // 3000 mV travels as 0, 23, 56, since 23 * 128 + 56 = 3000.
  PutValue16(frame, millivolts);
  return Send(frame);
}

void HSimPowerBoard::SetOnBattery(bool onBattery) {
  HSimMultiFunBoard& board = HMultiFunDev::Instance().SimulatedBoard();
  const uint8_t value = board.Register(kAdapterRegister);
  // The register is changed before the event is signalled, so whoever wakes on it reads the new
  // adapter state. The other bits of the register are kept.
  board.SetRegister(kAdapterRegister,
                    static_cast<uint8_t>(onBattery ? (value | kAdapterBit) : (value & ~kAdapterBit)));
  HKT30MonitorCtr::SignalPowerEvents(onBattery ? POWER_EVENT_ON_BATTERY : POWER_EVENT_ON_MAINS);
}

std::vector<std::vector<uint8_t>> HSimPowerBoard::Received() {
  std::lock_guard<std::mutex> g(m_lock);
  return m_received;
}

void HSimPowerBoard::ClearReceived() {
  std::lock_guard<std::mutex> g(m_lock);
  m_received.clear();
}

bool HSimPowerBoard::InLoader() {
  std::lock_guard<std::mutex> g(m_lock);
  return m_inLoader;
}

void HSimPowerBoard::OnBytes(const uint8_t* bytes, size_t count) {
  std::vector<std::vector<uint8_t>> requests;
  std::vector<uint8_t> loaderAnswers;
  {
    std::lock_guard<std::mutex> g(m_lock);
    m_partial.insert(m_partial.end(), bytes, bytes + count);
    size_t at = 0;
    while (at < m_partial.size()) {
      // The boot loader: the byte 0x08 wakes it and is answered with its
      // identity; then whole frames (0x07 0x0E, a count, the rest) are its
      // until the run frame starts the firmware again.
      if (!m_inLoader && m_partial[at] == 0x08) {
        // Seen only where a new request could begin; a 0x08 inside a request's payload is consumed
        // with that request.
        m_inLoader = true;
        m_received.push_back({0x08});
        loaderAnswers.insert(loaderAnswers.end(), kArmLoaderIdentity,
                             kArmLoaderIdentity + PB_IDENTITY_BYTES);
        ++at;
        continue;
      }
      if (m_inLoader) {
        if (m_partial[at] != 0x07) {
          ++at;
          continue;
        }
        // The first test guards the read of the count byte. A frame is four bytes longer than its
        // count, so a count of 5 needs 9 bytes; until they are there, the rest waits in m_partial.
        if (at + 3 > m_partial.size() || at + 4u + m_partial[at + 2] > m_partial.size()) break;
        const std::vector<uint8_t> frame(m_partial.begin() + static_cast<std::ptrdiff_t>(at),
                                         m_partial.begin() + static_cast<std::ptrdiff_t>(at + 4 + m_partial[at + 2]));
        at += frame.size();
        m_received.push_back(frame);
        loaderAnswers.push_back(m_loader.Take(frame));
        // Bytes behind the run frame are cut as ordinary requests, even within the same batch.
        if (m_loader.Running()) m_inLoader = false;
        continue;
      }
      const uint8_t code = m_partial[at];
      // Bytes below 0x80 outside a request (the service words) are noted
      // one by one.
      const size_t length = code & 0x80 ? RequestLength(code) : 1;
      // An incomplete request stays for the next call: code 150 with one byte behind it waits for
      // its third.
      if (at + length > m_partial.size()) break;
      requests.emplace_back(m_partial.begin() + static_cast<std::ptrdiff_t>(at),
                            m_partial.begin() + static_cast<std::ptrdiff_t>(at + length));
      at += length;
    }
    m_partial.erase(m_partial.begin(), m_partial.begin() + static_cast<std::ptrdiff_t>(at));
    m_received.insert(m_received.end(), requests.begin(), requests.end());
    // Silence comes after the noting, so Received still shows what a hanging board was sent.
    if (m_silent) return;
  }
  // Sent outside the lock: Answer calls GetPacks, which takes m_lock again, and a std::mutex must
  // not be locked twice by one thread.
  if (!loaderAnswers.empty()) Send(loaderAnswers);
  for (const std::vector<uint8_t>& r : requests) Answer(r);
}

void HSimPowerBoard::Answer(const std::vector<uint8_t>& request) {
  const uint8_t code = request[0];
  // Service bytes and echoes of reports get no answer.
  if (!(code & 0x80) || code >= PB_REPORT_PHV) return;
  const int32_t length = PowerFrameLength(code);
  if (length <= 0) return;
  std::vector<uint8_t> a(static_cast<size_t>(length), 0);
  a[0] = code;
  // The request's sequence number goes back as the last byte. A one-byte answer such as 173's is
  // skipped, or the number would overwrite its code.
  if (length >= 2 && request.size() >= 2) a.back() = request.back();
  const Packs p = GetPacks();
  switch (code) {
    case PB_SHAKE_HAND: {
      std::vector<uint8_t> body{p.presence, p.left, p.right, p.leftFlags, p.rightFlags};
      PutValue16(body, p.leftCycles);
      PutValue16(body, p.rightCycles);
      // Eleven body bytes fill places 1 to 11 of 13, leaving the sequence number in place 12.
      for (size_t i = 0; i < body.size(); ++i) a[1 + i] = static_cast<uint8_t>(body[i] & 0x7F);
      break;
    }
    case PB_GET_BAT_VER: {
      std::vector<uint8_t> body;
      PutValue16(body, p.leftVersion);
      PutValue16(body, p.rightVersion);
      // Seven body bytes end just before the sequence number in place 8; version 0x0102 travels as
      // 0, 2, 2.
      body.push_back(p.presence & 3);
      for (size_t i = 0; i < body.size(); ++i) a[1 + i] = static_cast<uint8_t>(body[i] & 0x7F);
      break;
    }
    case PB_GET_CARD_VER:
      a[1] = 2;  // a valid card version
      a[2] = 3;
      break;
    case PB_GET_FIRMWARE_VER:
      a[2] = 21;
      break;
    case PB_SET_PHV_VOLT:
      a[1] = 1;
      break;
    case PB_GET_BOARD_TEMP:
      a[3] = 38;
      break;
    // Other codes are answered with a zero payload.
    default:
      break;
  }
  Send(a);
}
