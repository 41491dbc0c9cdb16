/*
 * Plays the far end of the 4D board's line and gives slot 11 its channel. EnsureFourDBoardChannel
 * picks the line: a channel already there, the configured tty, or the pseudo-terminal of the
 * simulated board. Bytes the PC writes reach OnBytes, which gathers them in m_partial until a
 * frame or firmware image is whole, then files it for Received, Firmware and FirmwareAccepted.
 * m_lock guards these shared fields, so the getters hand out copies.
 */
#include "zivudid/application/board4d/HSimFourDBoard.h"

#include <strings.h>

#include "pal/HLog.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/application/board4d/H4DBoard.h"
#include "zivudid/component/UpdateFrame/HCrc32.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

constexpr int32_t kFourDComNumber = PORT_SLOT_4D_BOARD;
constexpr uint8_t kFirmwareType = 0x08, kImageSubType = 0x02, kAckSubType = 0x04, kAck = 6;
// Sync, type, sub-type, the 32-bit flash address and the four length groups.
constexpr size_t kImageHead = 11;

}  // namespace

HSimFourDBoard& HSimFourDBoard::Instance() {
  static HSimFourDBoard board;
  return board;
}

// Stopped here, while the lock and buffers that OnBytes uses still exist; the base destructor runs
// after they are gone.
HSimFourDBoard::~HSimFourDBoard() { Stop(); }

std::vector<std::vector<uint8_t>> HSimFourDBoard::Received() {
  std::lock_guard<std::mutex> g(m_lock);
  return m_received;
}

std::vector<uint8_t> HSimFourDBoard::Firmware() {
  std::lock_guard<std::mutex> g(m_lock);
  return m_firmware;
}

bool HSimFourDBoard::FirmwareAccepted() {
  std::lock_guard<std::mutex> g(m_lock);
  return m_accepted;
}

void HSimFourDBoard::Clear() {
  std::lock_guard<std::mutex> g(m_lock);
  m_partial.clear();
  m_received.clear();
  m_firmware.clear();
  m_accepted = false;
}

void HSimFourDBoard::OnBytes(const uint8_t* bytes, size_t count) {
  int32_t acknowledgements = 0;
  {
    std::lock_guard<std::mutex> g(m_lock);
    m_partial.insert(m_partial.end(), bytes, bytes + count);
    size_t at = 0;
    while (at < m_partial.size()) {
      if (m_partial[at] != H4D_SYNC) {
        ++at;
        continue;
      }
      const size_t left = m_partial.size() - at;
      // Type and length are not in yet: the sync byte stays in m_partial until the next call
      // brings more.
      if (left < 4) break;
      const uint8_t* f = m_partial.data() + at;
      if (f[1] == kFirmwareType && f[2] == kImageSubType) {
        if (left < kImageHead) break;
        // Seven bits a group, lowest first: 0x10, 0x02, 0, 0 give 16 + 256 = 272.
        const uint32_t n = f[7] | f[8] << 7 | f[9] << 14 | static_cast<uint32_t>(f[10]) << 21;
        if (n > kMaxFirmware) {
          // No image of this board: the sync byte was noise.
          ++at;
          continue;
        }
        if (left < kImageHead + n + 4) break;
        m_firmware.assign(f + kImageHead, f + kImageHead + n);
        // The CRC travels with each byte's high bit cleared, so the computed one is masked alike:
        // 0x89ABCDEF is compared as 0x092B4D6F.
        m_accepted = GetLE32(f + kImageHead + n) == (Crc32(f + kImageHead, n) & 0x7F7F7F7Fu);
        if (m_accepted) ++acknowledgements;
        at += kImageHead + n + 4;
        continue;
      }
      // Sync, type, sub-type, length, the data and the check byte.
      const size_t whole = 5 + f[3];
      // A length above 31 cannot belong to a frame, so only the sync byte is dropped and the
      // search goes on behind it.
      if (f[3] > H4D_MAX_DATA) {
        ++at;
        continue;
      }
      if (left < whole) break;
      m_received.emplace_back(f, f + whole);
      at += whole;
    }
    // Drops what was used up; an unfinished frame moves to the front.
    m_partial.erase(m_partial.begin(), m_partial.begin() + static_cast<std::ptrdiff_t>(at));
  }
  // Sent once the block above has released m_lock, so Send never runs with it held.
  for (int32_t i = 0; i < acknowledgements; ++i) Send(Make4DFrame(kFirmwareType, kAckSubType, &kAck, 1));
}

bool EnsureFourDBoardChannel() {
  HPeriPortManager& manager = HPeriPortManager::Instance();
  if (manager.GetPort(PORT_SLOT_4D_BOARD)) return true;
  const char* setting = HEnvironmentConfig::Instance().GetValue("FOUR_D_BOARD_PORT");
  std::string path = setting ? setting : "";
  if (strcasecmp(path.c_str(), kNoFourDBoard) == 0) {
    HLogLine(HLogLevel::Info, "No 4D board (FOUR_D_BOARD_PORT=none): no 4D imaging.\n");
    return false;
  }
  if (path.empty()) {
    HSimFourDBoard& sim = HSimFourDBoard::Instance();
    if (!sim.Start()) {
      HLogLine(HLogLevel::Warning, "The simulated 4D board could not start: no 4D imaging.\n");
      return false;
    }
    path = sim.SlavePath();
    HLogFormat(HLogLevel::Debug, "The 4D board's line: the simulated board on %s\n", path.c_str());
  }
  return manager.CreateChannel(PORT_SLOT_4D_BOARD, kFourDComNumber, path);
}
