#include "zivudid/application/periapp/driver/HBackboneDev.h"

#include "pal/HEvent.h"
#include "pal/HPALTypes.h"
#include "zivudid/application/periapp/driver/HBoardDriver.h"
#include "zivudid/application/periapp/media/HH264LiveStream.h"
#include "zivudid/application/periapp/usbprobe/HUsbProbeMng.h"
#include "zivudid/application/periapp/usbprobe/HWlanRegLink.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"

namespace {

constexpr uint32_t kReadRegs = 0x80062002;
constexpr uint32_t kWriteRegs = 0x80062005;
constexpr uint32_t kStartScan = 0x8006200a;
constexpr uint32_t kStopScan = 0x8006200e;
constexpr uint32_t kControlValue = 0x80062016;
constexpr uint32_t kControl = 0x8006201a;
constexpr uint32_t kDmaFetch = 0x80062025;
constexpr uint32_t kDmaRegister = 0x8006202a;
constexpr uint32_t kDmaUnregister = 0x8006202e;
constexpr uint32_t kMonitorRegister = 0x8006203a;
constexpr uint32_t kMonitorUnregister = 0x8006203e;
constexpr uint32_t kEcgRegister = 0x80062046;
constexpr uint32_t kEcgUnregister = 0x8006204a;
constexpr uint32_t kLeavePowerSave = 0x80062056;
constexpr uint32_t kEnterPowerSave = 0x8006205a;
constexpr uint32_t kDmaStart = 0x8006205e;

constexpr int32_t kLinkUsb = 4;
constexpr int32_t kLinkWireless = 5;

// The DMA completion event, handed to the driver once.
HOperationSystem::HEvent& DmaEvent() {
  static HOperationSystem::HEvent event(false, false);
  return event;
}

void PutWords(uint8_t* p, std::initializer_list<uint32_t> words) {
  for (uint32_t w : words) {
    for (int32_t b = 0; b < 4; ++b) p[b] = static_cast<uint8_t>(w >> (8 * b));
    p += 4;
  }
}

struct DmaLimit {
  uint32_t count;
  uint32_t end;
};
constexpr DmaLimit kDmaLimits[5] = {
    {0x280000, 0x6000000}, {0x100000, 0x2000000}, {0x280000, 0x10000000}, {0x280000, 0x8000000}, {0x280000, 0x10000000}};

}  // namespace

HBackboneDev& HBackboneDev::Instance() {
  static HBackboneDev device;
  return device;
}

HBackboneDev::~HBackboneDev() {
  if (m_dmaRegistered) Request(kDmaUnregister, nullptr, 0, nullptr, 0);
}

bool HBackboneDev::Open() {
  if (m_open) return true;
  m_open = GetBoardDriver() != nullptr;
  return m_open;
}

void HBackboneDev::Close() { m_open = false; }

void HBackboneDev::ResetForTests() {
  m_open = false;
  m_dmaRegistered = false;
  m_runMode = 4;
  m_lastGoodReg0 = 0;
  m_timeoutMs = kRequestTimeoutMs;
  std::lock_guard<std::mutex> guard(m_imageLock);
  m_image.clear();
}

void HBackboneDev::SetImageReg(uint32_t address, uint32_t value) {
  std::lock_guard<std::mutex> guard(m_imageLock);
  m_image[address] = value;
}

uint32_t HBackboneDev::ImageReg(uint32_t address) const {
  std::lock_guard<std::mutex> guard(m_imageLock);
  const auto it = m_image.find(address);
  return it == m_image.end() ? 0 : it->second;
}

bool HBackboneDev::Request(uint32_t code, const void* in, uint32_t inBytes, void* out, uint32_t outBytes) {
  if (!m_open) return false;
  return BoardRequest(GetBoardDriver(), code, in, inBytes, out, outBytes, m_timeoutMs.load());
}

bool HBackboneDev::ReadRegs(uint32_t address, uint32_t* buffer, uint32_t count) {
  if (!buffer) return false;
  uint8_t record[8];
  PutWords(record, {address, count});
  return Request(kReadRegs, record, sizeof record, buffer, count * 4);
}

bool HBackboneDev::WriteRegs(uint32_t address, const uint32_t* buffer, uint32_t count) {
  if (!buffer) return false;
  uint8_t record[8];
  PutWords(record, {address, count});
  return Request(kWriteRegs, record, sizeof record, const_cast<uint32_t*>(buffer), count * 4);
}

bool HBackboneDev::StartScan() {
  if (!Request(kStartScan, nullptr, 0, nullptr, 0)) return false;
  HH264LiveStream::GetInstance()->SetRunning();
  return true;
}

bool HBackboneDev::StopScan() {
  if (!Request(kStopScan, nullptr, 0, nullptr, 0)) return false;
  HH264LiveStream::GetInstance()->Stop();
  return true;
}

bool HBackboneDev::SendControlValue(uint32_t value) {
  if (value == 0xFFFFFFFF) return false;
  uint8_t record[4];
  PutWords(record, {value});
  return Request(kControlValue, record, sizeof record, nullptr, 0);
}

bool HBackboneDev::SendControl() { return Request(kControl, nullptr, 0, nullptr, 0); }

// Events are handed over by their address: the driver stands in this process.
bool HBackboneDev::RegisterEvent(HOperationSystem::HEvent* event) {
  return event && Request(kControlValue, &event, sizeof event, nullptr, 0);
}
bool HBackboneDev::ReleaseEvent() { return Request(kControl, nullptr, 0, nullptr, 0); }
bool HBackboneDev::RegisterMonitorEvent(HOperationSystem::HEvent* event) {
  return event && Request(kMonitorRegister, &event, sizeof event, nullptr, 0);
}
bool HBackboneDev::UnregisterMonitorEvent() { return Request(kMonitorUnregister, nullptr, 0, nullptr, 0); }
bool HBackboneDev::RegisterEcgEvent(HOperationSystem::HEvent* event) {
  return event && Request(kEcgRegister, &event, sizeof event, nullptr, 0);
}
bool HBackboneDev::UnregisterEcgEvent() { return Request(kEcgUnregister, nullptr, 0, nullptr, 0); }
bool HBackboneDev::LeavePowerSave() { return Request(kLeavePowerSave, nullptr, 0, nullptr, 0); }
bool HBackboneDev::EnterPowerSave() { return Request(kEnterPowerSave, nullptr, 0, nullptr, 0); }

bool HBackboneDev::PrepareDmaRead() {
  if (!m_open) return false;
  if (m_dmaRegistered) {
    DmaEvent().Reset();
    return true;
  }
  HOperationSystem::HEvent* event = &DmaEvent();
  bool ok = Request(kDmaRegister, &event, sizeof event, nullptr, 0);
  if (ok) m_dmaRegistered = true;
  return ok;
}

bool HBackboneDev::WaitDmaRead(int32_t milliseconds) {
  if (!m_open) return false;
  int32_t ticks = (milliseconds + HOperationSystem::PAL_TICK_MS - 1) / HOperationSystem::PAL_TICK_MS;
  return DmaEvent().Wait(ticks) == HOperationSystem::PAL_OK;
}

bool HBackboneDev::ReadDmaBlock(uint32_t area, uint32_t offset, uint32_t count, uint32_t* buffer) {
  if (!m_open || area > 4 || !buffer) return false;
  const DmaLimit& limit = kDmaLimits[area];
  // Checked in 64 bits, so that a large count cannot wrap the end round.
  uint64_t end = static_cast<uint64_t>(offset) + 4ULL * count;
  if (count > limit.count || end > limit.end) return false;
  if (!PrepareDmaRead()) return false;
  uint8_t record[12];
  PutWords(record, {area, offset, count});
  if (!Request(kDmaStart, record, sizeof record, nullptr, 0)) return false;
  if (!WaitDmaRead(kDmaTimeoutMs)) return false;
  return Request(kDmaFetch, nullptr, 0, buffer, count * 4);
}

// ------------------------------------------------------------- probe face

bool HBackboneDev::ReadProbeRegs(uint32_t address, uint32_t* buffer, int32_t count) {
  int32_t kind = HProbeLink::GetInstance().GetLinkType();
  if (kind == kLinkUsb) {
    HUsbProbeMng* mng = HUsbProbeMng::Existing();
    return mng && mng->ReadReg(address, reinterpret_cast<int32_t*>(buffer), count) >= 0;
  }
  // A wireless read that moved fewer bytes than asked leaves the buffer
  // partly stale: the caller must not take it for the probe's words.
  if (kind == kLinkWireless) return HWlanRegLink::Instance().ReadMem(address, buffer, count * 4) == count * 4;
  return true;
}

bool HBackboneDev::WriteProbeRegs(uint32_t address, const uint32_t* buffer, int32_t count) {
  int32_t kind = HProbeLink::GetInstance().GetLinkType();
  // A failed USB write is carried up: the front end logs it and knows the
  // probe does not hold what the register image says. Without a link there
  // is nothing to write to.
  if (kind == kLinkUsb) {
    if (HUsbProbeMng* mng = HUsbProbeMng::Existing()) return mng->WriteReg(address, buffer, count) >= 0;
  } else if (kind == kLinkWireless) {
    return HWlanRegLink::Instance().WriteMem(address, buffer, count * 4) == count * 4;
  }
  return true;
}

int32_t HBackboneDev::StopSettleMs(bool lineStop) {
  const int32_t kind = HProbeLink::GetInstance().GetLinkType();
  if (kind == kLinkUsb) {
    HUsbProbeMng* mng = HUsbProbeMng::Existing();
    return mng ? mng->StopSettleMs(lineStop) : 0;
  }
  if (kind == kLinkWireless) return lineStop ? 30 : 300;
  return 0;
}

bool HBackboneDev::ReadProbeBuffer(uint8_t* buffer, int32_t bytes) {
  if (HUsbProbeMng* mng = HUsbProbeMng::Existing()) mng->GetFrame(buffer, bytes);
  return true;
}

bool HBackboneDev::ReadCtrlReg(int32_t, int32_t reg, uint32_t* value, int32_t) {
  if (!value) return false;
  uint32_t r = static_cast<uint32_t>(reg) & 0xFF;
  if (r == 14) r = 6;
  const uint32_t address = kProbeRegisterBase + 4 * r;
  bool ok = true;
  int32_t kind = HProbeLink::GetInstance().GetLinkType();
  if (kind == kLinkUsb) {
    uint32_t v = *value;
    ok = ReadProbeRegs(address, &v, 1);
    if (ok) *value = v;
  } else if (kind == kLinkWireless) {
    ok = HWlanRegLink::Instance().ReadMem(address, value, 4) == 4;
  }
  if (!ok) return false;
  if (r == 0) {
    // 0xEEEEEEEE marks a probe that did not answer; the other known bad
    // answers stand for the last good status word.
    if (*value == 0xEEEEEEEE) return true;
    if (*value == 0 || *value == 0xFFFFFFFF || *value == 0x00010001) *value = m_lastGoodReg0.load();
    else m_lastGoodReg0 = *value;
  }
  return true;
}

bool HBackboneDev::WriteCtrlReg(int32_t, int32_t reg, uint32_t value) {
  uint32_t r = static_cast<uint32_t>(reg) & 0xFF;
  if (r == 15) {
    uint16_t w = m_runMode.load();
    switch (value) {
      case 0: w = static_cast<uint16_t>(w & ~4u); break;
      case 1: w = static_cast<uint16_t>((w & ~2u) | 5u); break;
      case 2: w = static_cast<uint16_t>((w & ~1u) | 2u); break;
      case 3: w = static_cast<uint16_t>(w | 3u); break;
      case 4: w = static_cast<uint16_t>(w | 4u); break;
      default: break;
    }
    m_runMode = w;
    value = w;
  }
  return WriteProbeRegs(kProbeRegisterBase + 4 * r, &value, 1);
}
