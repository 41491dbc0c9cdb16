#include "zivudid/application/periapp/usbprobe/HWUsbProbe.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "pal/HMonotonicClock.h"
#include "zivudid/application/periapp/usbprobe/HProbeCodeTable.h"
#include "zivudid/application/periapp/usbprobe/HProbeTrace.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/usb/ddk/CStScsi.h"

using HOperationSystem::HLockGuard;

namespace {
constexpr int32_t kFirstBytes = 0x80000;
constexpr int32_t kSecondBytes = 0x20000;
constexpr int32_t kPiece = 500;
constexpr int32_t kMaxCommand = 4096;
constexpr int32_t kMaxRtlCommand = 512;
constexpr int32_t kMaxReply = 30720;
constexpr int32_t kGroup = 32;
}  // namespace

HWUsbProbe::HWUsbProbe(char driveLetter)
    : m_letter(driveLetter), m_device(std::make_unique<CStNTScsiBlockDevice>(CStDriveLetter(driveLetter))) {
  m_kind = PROBE_KIND_STORAGE;
  m_first.buffer.resize(kFirstBytes);
  m_second.buffer.resize(kSecondBytes);
}

HWUsbProbe::~HWUsbProbe() { CloseDevice(); }

bool HWUsbProbe::OpenDevice() {
  // The storage layer throws for a drive it cannot make a transport for;
  // here that is a probe that does not open.
  try {
    return m_device->Open() >= 0;
  } catch (const std::exception&) {
    return false;
  }
}

void HWUsbProbe::CloseDevice() {
  if (!m_closed) m_device->Close();
  m_closed = true;
}

namespace {
// Mail 77 for the WLAN monitor alone, which drops an established wireless
// link; published, the same mail is the power switch's question and closes
// every open dialog. Objects of the tree take mails on the application
// thread only.
class HWlanDisconnectRequest : public HTaskMessage {
 public:
  void Execute() override {
    HObject sender;
    sender.SendMail(WLAN_MONITOR_ID, POWER_MAIL_OFF, 0, 0);
  }
};
}  // namespace

void HWUsbProbe::DisconnectWireless() {
  // One request serves every opening: it holds nothing of its own.
  static HWlanDisconnectRequest request;
  HTaskMsgManager::Submit(&request, false);
}

void HWUsbProbe::SetOpen(bool open) {
  if (open) {
    if (m_closed && OpenDevice()) m_closed = false;
    HProbeLink::GetInstance().SetLinkType(3);
    // A probe command that comes back to this probe through SendCommand.
    static uint8_t command = 0x81;
    PostToAppThread(MAIL_PROBE_PARAMETER, 3, reinterpret_cast<intptr_t>(&command));
    DisconnectWireless();
  } else {
    HProbeLink::GetInstance().SetLinkType(0);
    CloseDevice();
  }
  m_open = open ? 1 : 0;
}

int32_t HWUsbProbe::GetProbeId(bool refresh) {
  if (!refresh) return m_probeId;
  HLockGuard guard(m_linkLock);
  uint8_t block[ST_SECTOR_BYTES] = {};
  if (!ReadDriveSector(m_letter, kIdSector, block)) return 0;
  if (std::memcmp(block, "URM OK", 7) == 0) m_probeId = static_cast<int8_t>(block[7]);
  return m_probeId;
}

bool HWUsbProbe::ReadStatusBlock(uint8_t* block) {
  if (m_device->ReadSector(kStatus, block) < 0) return false;
  m_status.firstAvailable = block[0] != 0;
  m_status.secondAvailable = block[1] != 0;
  m_status.firstLength = GetLE32(block + 4);
  m_status.secondLength = GetLE32(block + 8);
  return true;
}

int32_t HWUsbProbe::PollStatus() {
  if (m_closed) return -1;
  HLockGuard guard(m_linkLock);
  if (m_letter && m_open && !m_first.ready && !m_second.ready) {
    uint8_t block[ST_SECTOR_BYTES];
    if (!ReadStatusBlock(block)) {
      CloseDevice();
      return -1;
    }
  }
  int32_t result = 0;
  if (m_status.firstAvailable) {
    int32_t n = ReadData(kFirstData, m_first.buffer.data());
    if (n >= 0 && n <= kFirstBytes) {
      m_first.length = n;
      m_first.ready = true;
      result |= POLL_B;
    }
  }
  if (m_status.secondAvailable) {
    int32_t n = ReadData(kSecondData, m_second.buffer.data());
    if (n >= 0 && n <= kSecondBytes) {
      m_second.length = n;
      m_second.ready = true;
      result |= POLL_TIMELINE;
    }
  }
  return result > 0 ? (result | POLL_STORAGE_KIND) : result;
}

int32_t HWUsbProbe::ReadData(uint32_t sector, uint8_t* destination) {
  if (m_closed || !m_open) return -1;
  HLockGuard guard(m_linkLock);
  uint32_t length = sector == kFirstData ? m_status.firstLength : (sector == kSecondData ? m_status.secondLength : 0);
  // The slot a sector fills bounds what it may announce.
  uint32_t room = sector == kFirstData ? kFirstBytes : kSecondBytes;
  if (length == 0 || length > room) return 0;
  uint32_t n = (length + 511) / 512;
  if (n < 1 || n > 255) return 0;
  return m_device->ReadSectors(sector, n, destination) >= 0 ? static_cast<int32_t>(length) : 0;
}

int32_t HWUsbProbe::TakeStorageFrame(uint8_t* destination, int32_t capacity) {
  if (!m_first.ready) return -1;
  m_first.ready = false;
  if (!destination || m_first.length > capacity) return -1;
  std::memcpy(destination, m_first.buffer.data(), static_cast<size_t>(m_first.length));
  return m_first.length;
}

int32_t HWUsbProbe::TakeMDBlock(uint8_t* destination, int32_t capacity) {
  if (!m_second.ready) return -1;
  m_second.ready = false;
  if (!destination || m_second.length > capacity) return -1;
  std::memcpy(destination, m_second.buffer.data(), static_cast<size_t>(m_second.length));
  return m_second.length;
}

int32_t HWUsbProbe::SendCommand(const uint8_t* data, int32_t length) {
  if (m_closed) return -1;
  HLockGuard guard(m_linkLock);
  if (length <= 0 || length > kMaxCommand || !data) return 0;
  int32_t blocks = (length + kPiece - 1) / kPiece;
  for (int32_t b = 0; b < blocks; ++b) {
    int32_t n = std::min(kPiece, length - b * kPiece);
    uint8_t sector[ST_SECTOR_BYTES] = {};
    sector[0] = 1;
    PutLE16(sector + 4, static_cast<uint16_t>(n));
    std::memcpy(sector + 12, data + b * kPiece, static_cast<size_t>(n));
    if (m_device->WriteSector(kCommand, sector) < 0) return 0;
  }
  return length;
}

int32_t HWUsbProbe::ReadReply(uint8_t* destination, int32_t capacity) {
  if (m_closed || !m_open || !destination) return -1;
  HLockGuard guard(m_linkLock);
  int32_t gathered = 0;
  for (int32_t i = 0; i < 16; ++i) {
    uint8_t sector[ST_SECTOR_BYTES];
    if (m_device->ReadSector(kCommand, sector) < 0) break;
    int32_t n = std::min<int32_t>(GetLE16(sector + 4), ST_SECTOR_BYTES - 12);
    // Never past the caller's buffer, whatever the probe announces.
    n = std::min(n, capacity - gathered);
    std::memcpy(destination + gathered, sector + 12, static_cast<size_t>(n));
    gathered += n;
    if (gathered > kMaxReply || gathered >= capacity || sector[3] == 0) break;
  }
  return gathered;
}

// ---------------------------------------------------------------- second family

HRTLUsbProbe::HRTLUsbProbe(char driveLetter) : HWUsbProbe(driveLetter) { m_kind = PROBE_KIND_STORAGE2; }

void HRTLUsbProbe::SetOpen(bool open) {
  if (open) {
    if (Closed() && OpenDevice()) m_closed = false;
    m_signals = CStVolumeTable::Signals(m_letter);
    HProbeLink::GetInstance().SetLinkType(4);
    DisconnectWireless();
  } else {
    HProbeLink::GetInstance().SetLinkType(0);
    CloseDevice();
    m_signals.reset();
  }
  m_open = open ? 1 : 0;
}

int32_t HRTLUsbProbe::GetProbeId(bool refresh) {
  if (!refresh) return m_probeId;
  uint8_t block[ST_SECTOR_BYTES] = {};
  if (!ReadDriveSector(m_letter, kIdSector, block)) return 0;
  if (std::memcmp(block, "RTL MSC OK", 11) != 0) return m_probeId;
  if (block[12] & 0x80) return block[213] == '0' ? block[11] : (block[12] & 0x7F);
  return MapProbeIdCode(GetLE16(block + 11));
}

int32_t HRTLUsbProbe::ReadFrameDirect(uint8_t* destination, int32_t capacity) {
  if (m_closed) return -1;
  HLockGuard guard(m_linkLock);
  int32_t result = 0;
  uint8_t block[ST_SECTOR_BYTES] = {};
  if (m_letter && m_open) {
    if (!ReadStatusBlock(block)) {
      CloseDevice();
      return -1;
    }
    if (m_status.firstAvailable && destination) {
      m_directCapacity = capacity;
      result = ReadData(kFirstData, destination);
      if (result > kFirstBytes) result = 0;
    }
    m_extra1 = GetLE16(block + 16);
    m_extra2 = GetLE16(block + 18);
    m_extra3 = GetLE32(block + 20);
    if (uint32_t e = GetLE32(block + 12)) m_event = e;
  }
  return result;
}

int32_t HRTLUsbProbe::ReadData(uint32_t sector, uint8_t* destination) {
  if (m_closed || !m_open || sector != kFirstData) return sector == kFirstData ? -1 : 0;
  uint32_t room = m_directCapacity > 0 ? static_cast<uint32_t>(m_directCapacity) : static_cast<uint32_t>(kFirstBytes);
  return ReadSectorData(kFirstData, m_status.firstLength, destination, room);
}

std::shared_ptr<CStDriveSignals> HRTLUsbProbe::BitstreamSignals() { return m_open && !m_closed ? m_signals : nullptr; }

int32_t HRTLUsbProbe::TakeSignalledBlock(int32_t kind, uint8_t* destination, int32_t capacity) {
  if (m_closed || !m_open || !m_signals || !destination || capacity <= 0 || kind < 0 || kind > 1) return -1;
  HLockGuard guard(m_linkLock);
  uint8_t block[ST_SECTOR_BYTES] = {};
  if (!ReadStatusBlock(block)) {
    CloseDevice();
    return -1;
  }
  const uint32_t room = std::min(static_cast<uint32_t>(capacity), static_cast<uint32_t>(kind == 0 ? kFirstBytes : kSecondBytes));
  return kind == 0 ? ReadSectorData(kFirstData, m_status.firstLength, destination, room)
                   : ReadSectorData(kSecondData, m_status.secondLength, destination, room);
}

int32_t HRTLUsbProbe::ReadSectorData(uint32_t sector, uint32_t length, uint8_t* destination, uint32_t room) {
  uint32_t n = (length + 511) / 512;
  // Whole sectors land in the caller's memory: their rounded length must
  // fit, not only the block's.
  if (length == 0 || n > 255 || static_cast<uint64_t>(n) * ST_SECTOR_BYTES > room) return 0;
  HOperationSystem::HMonotonicClock& clock = HOperationSystem::GetMonotonicClock();
  int64_t start = clock.NowMs();
  clock.SleepMs(2);
  for (uint32_t done = 0; done < n; done += kGroup) {
    uint32_t count = std::min<uint32_t>(kGroup, n - done);
    if (m_device->ReadSectorsDirect(sector, count, destination + done * ST_SECTOR_BYTES) < 0) return 0;
    clock.SleepMs(2);
  }
  ProbeTrace("RTL USB ReadImgData blk num=%u,t =%lld ms \n", n, static_cast<long long>(clock.NowMs() - start));
  return static_cast<int32_t>(length);
}

bool HRTLUsbProbe::SendPacket(uint16_t operation, uint16_t length, uint32_t address, const uint8_t* data,
                              int32_t dataLength) {
  uint8_t sector[ST_SECTOR_BYTES] = {};
  sector[0] = 0xFE;
  PutLE16(sector + 1, operation);
  PutLE16(sector + 3, length);
  PutLE32(sector + 5, address);
  if (data && dataLength > 0) std::memcpy(sector + 9, data, static_cast<size_t>(std::min(dataLength, kPiece)));
  return m_device->WriteSector(kCommand, sector) >= 0;
}

int32_t HRTLUsbProbe::ReadMem(uint32_t address, uint8_t* destination, int32_t length) {
  if (m_closed || !destination || length <= 0 || length > 0xFFFF) return -1;
  HLockGuard guard(m_linkLock);
  if (!SendPacket(0x0193, static_cast<uint16_t>(length), address, nullptr, 0)) return -1;
  for (int32_t off = 0; off < length; off += kPiece) {
    uint8_t sector[ST_SECTOR_BYTES];
    if (m_device->ReadSector(kCommand, sector) < 0) return -1;
    std::memcpy(destination + off, sector, static_cast<size_t>(std::min(kPiece, length - off)));
  }
  return length;
}

int32_t HRTLUsbProbe::WriteMem(uint32_t address, const uint8_t* source, int32_t length) {
  if (m_closed || !source || length <= 0) return -1;
  HLockGuard guard(m_linkLock);
  for (int32_t off = 0; off < length; off += kPiece) {
    int32_t n = std::min(kPiece, length - off);
    if (!SendPacket(off == 0 ? 0x0093 : 0x0094, static_cast<uint16_t>(n), address, source + off, n)) return -1;
  }
  return length;
}

int32_t HRTLUsbProbe::SendCommand(const uint8_t* packet, int32_t length) {
  if (m_closed) return -1;
  HLockGuard guard(m_linkLock);
  if (length <= 0 || length > kMaxRtlCommand || !packet) return 0;
  uint8_t sector[ST_SECTOR_BYTES] = {};
  sector[0] = 0xFE;
  sector[1] = packet[0];
  PutLE16(sector + 3, static_cast<uint16_t>(length));
  std::memcpy(sector + 9, packet + 1, static_cast<size_t>(std::min(length - 1, ST_SECTOR_BYTES - 9)));
  if (m_device->WriteSector(kCommand, sector) < 0) return -1;
  if (packet[0] == 0xA9 && m_twoHeads && length >= 2) {
    m_activeHead = packet[1] == 1 ? 1 : 0;
    m_probeId = m_activeHead ? m_head2 : m_head1;
  }
  return 0;
}

int32_t HRTLUsbProbe::ReadProbeInfo(int32_t index) {
  switch (index) {
    case 1: {
      auto e = static_cast<int32_t>(m_event);
      m_event = 0;
      return e;
    }
    case 2: return m_extra2;
    case 3: return m_extra1;
    case 4: return static_cast<int32_t>(m_extra3);
    default: return 0;
  }
}
