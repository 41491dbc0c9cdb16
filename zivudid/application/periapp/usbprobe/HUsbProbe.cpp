#include "zivudid/application/periapp/usbprobe/HUsbProbe.h"

#include <cstring>
#include <new>

#include "pal/HMonotonicClock.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRecordPacker.h"
#include "zivudid/application/periapp/usbprobe/HProbeTrace.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgGlobals.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"

using HOperationSystem::HLockGuard;

namespace {
constexpr int32_t kConfigPolls = 1000;
void PauseMs(int32_t ms) { HOperationSystem::GetMonotonicClock().SleepMs(ms); }
}  // namespace

HUsbProbe::HUsbProbe() = default;
HUsbProbe::~HUsbProbe() = default;

void HUsbProbe::SetHeads(int32_t head1, int32_t head2, int32_t active, int32_t twoHeads) {
  m_head1 = head1;
  m_head2 = head2;
  m_activeHead = active;
  m_twoHeads = twoHeads;
}

int32_t HUsbProbe::PackHeadRecord() const {
  auto b = [](int32_t v) { return static_cast<uint32_t>(v) & 0xFF; };
  return static_cast<int32_t>(b(m_head1) | b(m_head2) << 8 | b(m_activeHead) << 16 | b(m_twoHeads) << 24);
}

bool HUsbProbe::ConfigureFpga(const uint8_t* image, int32_t length) {
  IsConfigReady();
  SetConfigLine(1);
  PauseMs(1);
  SetConfigLine(0);
  PauseMs(1);
  SetConfigLine(1);
  PauseMs(1);
  bool ready = IsConfigReady();
  for (int32_t i = 1; !ready && i < kConfigPolls; ++i) {
    PauseMs(1);
    ready = IsConfigReady();
  }
  if (!ready) return false;
  PauseMs(200);
  StreamImage(image, length);
  bool done = IsConfigDone();
  for (int32_t i = 1; !done && i < kConfigPolls; ++i) {
    PauseMs(1);
    done = IsConfigDone();
  }
  return done;
}

// ---------------------------------------------------------------- HSUsbProbe

HSUsbProbe::HSUsbProbe()
    : m_transfer(AllocateZeroedBytes(kTransferBytes)), m_rawTimeLine(AllocateZeroedBytes(kSlotBytes)) {
  m_kind = PROBE_KIND_PLAIN;
  m_b.buffer = AllocateZeroedBytes(kBBytes);
  m_c.buffer = AllocateZeroedBytes(kSlotBytes);
  m_timeLine.buffer = AllocateZeroedBytes(kSlotBytes);
  m_ecg.buffer = AllocateZeroedBytes(kEcgBlockBytes);
  if (!m_transfer || !m_rawTimeLine || !m_b.buffer || !m_c.buffer || !m_timeLine.buffer || !m_ecg.buffer)
    throw std::bad_alloc();
}

int32_t HSUsbProbe::Take(Slot& slot, uint8_t* destination, int32_t capacity) {
  if (!slot.ready) return -1;
  slot.ready = false;
  if (!destination || slot.length > capacity) return -1;
  std::memcpy(destination, slot.buffer.get(), static_cast<size_t>(slot.length));
  return slot.length;
}

int32_t HSUsbProbe::TakeBFrame(uint8_t* destination, int32_t capacity) { return Take(m_b, destination, capacity); }
int32_t HSUsbProbe::TakeCFrame(uint8_t* destination, int32_t capacity) { return Take(m_c, destination, capacity); }
int32_t HSUsbProbe::TakeMDBlock(uint8_t* destination, int32_t capacity) {
  return Take(m_timeLine, destination, capacity);
}
int32_t HSUsbProbe::TakeEcgBlock(uint8_t* destination, int32_t capacity) { return Take(m_ecg, destination, capacity); }

void HSUsbProbe::SetOpen(bool open) {
  m_open = open ? 1 : 0;
  HProbeLink::GetInstance().SetLinkType(open ? 4 : 0);
}

void HSUsbProbe::SetSwitch(uint8_t value) {
  ControlRequest(21, value, 0, nullptr);
  m_switch = value;
}

void HSUsbProbe::SetConfigLine(uint8_t value) { ControlRequest(18, value, 0, nullptr); }

bool HSUsbProbe::IsConfigReady() {
  uint8_t answer[64] = {};
  ControlRequest(19, 0, 0, answer);
  return answer[0] != 0;
}

bool HSUsbProbe::IsConfigDone() {
  uint8_t answer[64] = {};
  ControlRequest(20, 0, 0, answer);
  return answer[0] != 0;
}

int32_t HSUsbProbe::GetFpgaVariant() {
  uint8_t answer[64] = {};
  ControlRequest(65, 0, 0, answer);
  return answer[0];
}

bool HSUsbProbe::DownloadFpga(int32_t flag, const uint8_t* image, int32_t length) {
  if (flag == 0 && !image) {
    if (!m_keptImage) return false;
    image = m_keptImage;
    length = m_keptLength;
  }
  bool ok;
  {
    HLockGuard guard(m_linkLock);
    PauseMs(40);
    ControlRequest(16, 0, 0, nullptr);
    PauseMs(20);
    SetSwitch(1);
    PauseMs(120);
    ok = ConfigureFpga(image, length);
    ControlRequest(17, 0, 0, nullptr);
    PauseMs(20);
  }
  m_keptImage = image;
  m_keptLength = length;
  return ok;
}

// Request 48, the address little-endian on the bulk endpoint, request 49:
// the data phase follows.
void HSUsbProbe::SendAddress(uint32_t address) {
  uint8_t a[4];
  for (int32_t i = 0; i < 4; ++i) a[i] = static_cast<uint8_t>(address >> (8 * i));
  ControlRequest(48, 0, 0, nullptr);
  BulkWrite(a, 4, 1000);
  ControlRequest(49, 0, 0, nullptr);
}

int32_t HSUsbProbe::ReadMemWire(uint32_t address, uint8_t* destination, int32_t length) {
  if (!HasDevice()) return -1;
  if (length < 0 || length > kMaxRead || !destination) return -1;
  HLockGuard guard(m_linkLock);
  SendAddress(address);
  std::memset(m_transfer.get(), 0, 512);
  int32_t r = ((length + 511) / 512 + 4) * 512;
  int32_t n = BulkRead(m_transfer.get(), r, 1000);
  if (n < 0) {
    ProbeTrace("bulk read error!\n");
    return n;
  }
  std::memcpy(destination, m_transfer.get() + kPreamble, static_cast<size_t>(length));
  return n;
}

int32_t HSUsbProbe::WriteMemWire(uint32_t address, const uint8_t* source, int32_t length) {
  if (!HasDevice()) return -1;
  if (length < 0 || length > kTransferBytes || !source) return -1;
  HLockGuard guard(m_linkLock);
  SendAddress(address);
  std::memcpy(m_transfer.get(), source, static_cast<size_t>(length));
  return BulkWrite(m_transfer.get(), length, 1000);
}

int32_t HSUsbProbe::PollStatus() {
  if (!HasDevice()) return 0;
  uint8_t status[64] = {};
  int32_t r = ReadStatus(status);
  if (r < 0) return r;
  int32_t result = 0;
  if ((status[0] & 1) && !m_b.ready) {
    if (GetFeRegImage().Word(HFeRegImage::kWord76) & 8) {
      int32_t last = 0;
      for (int32_t q = 0; q < 4; ++q)
        last = ReadMem(static_cast<uint32_t>(q) * 0x80000, m_b.buffer.get() + q * 0x80000, 0x80000);
      if (last > 0) {
        m_b.length = kBBytes;
        m_b.ready = true;
        result += POLL_B;
      }
    } else {
      int32_t n = ReadMem(0x20000, m_b.buffer.get(), kSlotBytes);
      if (n < 0) return n;
      if (n >= kSlotBytes) {
        m_b.length = kSlotBytes;
        m_b.ready = true;
        result += POLL_B;
      }
    }
  }
  if (status[0] & 2) {
    if (IsTimeLineOn() && !m_timeLine.ready) {
      // The block counts only when it came whole: a short read would hand
      // stale bytes on as fresh lines.
      int32_t want = g_bModeM ? 8192 : (g_bModePw || g_bModeCw ? 2048 : 0);
      if (want > 0) {
        int32_t n = ReadMem(0x60000, m_rawTimeLine.get(), want);
        if (n >= want + kPreamble) {
          if (g_bModeM) {
            m_timeLine.length = PackLineRecords(m_rawTimeLine.get(), static_cast<uint32_t>(want), m_timeLine.buffer.get());
          } else if (g_bModePw) {
            m_timeLine.length = PackSampleRecords(m_rawTimeLine.get(), static_cast<uint32_t>(want), m_timeLine.buffer.get());
          } else {
            // CW records are the probe's 8-byte samples as they came.
            std::memcpy(m_timeLine.buffer.get(), m_rawTimeLine.get(), static_cast<size_t>(want));
            m_timeLine.length = want;
          }
          m_timeLine.ready = true;
          result += POLL_TIMELINE;
        } else {
          ++m_droppedBlocks;
        }
      }
    } else if (!m_c.ready) {
      ReadMem(0x20000, m_c.buffer.get(), kSlotBytes);
      bool any = false;
      for (int32_t i = 0; i < 1024 && !any; ++i) any = m_c.buffer[static_cast<size_t>(i)] != 0;
      if (any) {
        m_c.length = kSlotBytes;
        m_c.ready = true;
        result += POLL_COLOUR;
      } else {
        ProbeTrace("C Image Data fail!");
      }
    }
  }
  // The ECG channel's samples ride beside the echo data, in a block of
  // their own; only a whole block counts.
  if ((status[0] & 4) && !m_ecg.ready) {
    const int32_t n = ReadMem(kEcgAddress, m_ecg.buffer.get(), kEcgBlockBytes);
    if (n >= kEcgBlockBytes + kPreamble) {
      m_ecg.length = kEcgBlockBytes;
      m_ecg.ready = true;
      result += POLL_ECG;
    }
  }
  if (status[0] & 8) result += POLL_EVENT;
  return result > 0 ? (result | POLL_VENDOR_KIND) : result;
}
