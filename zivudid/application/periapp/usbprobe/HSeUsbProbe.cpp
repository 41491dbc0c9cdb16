#include "zivudid/application/periapp/usbprobe/HSeUsbProbe.h"

#include <algorithm>
#include <cstring>

#include "pal/HMonotonicClock.h"
#include "zivudid/application/periapp/usbprobe/HProbeCodeTable.h"
#include "zivudid/peripheral/usb/libusb/HCyUsbAdapter.h"

using HOperationSystem::HLockGuard;

namespace {
constexpr int32_t kStreamPiece = 32768;
constexpr uint8_t kHeadSelect = 0xA9;
}  // namespace

HSeUsbProbe::HSeUsbProbe() { m_kind = PROBE_KIND_VENDOR; }

HSeUsbProbe::~HSeUsbProbe() { HCyUsbAdapter::Instance().Detach(m_dev); }

bool HSeUsbProbe::NeedsWritePauses() const {
  const HUsbTransport* transport = GetUsbTransport();
  return !transport || transport->NeedsWritePauses();
}

int32_t HSeUsbProbe::StopSettleMs(bool lineStop) const {
  const HUsbTransport* transport = GetUsbTransport();
  return transport ? transport->StopSettleMs(lineStop) : HUsbProbe::StopSettleMs(lineStop);
}

int32_t HSeUsbProbe::StatusQuietMs(int32_t pollMs) {
  HUsbTransport* transport = GetUsbTransport();
  return transport && m_dev.device ? transport->StatusQuietMs(m_dev.device, pollMs) : pollMs;
}

void HSeUsbProbe::Attach(const CyUsbDev_t& record) {
  HCyUsbAdapter::Instance().Detach(m_dev);
  m_dev = record;
  m_dev.device = 0;
  HCyUsbAdapter::Instance().Attach(m_dev);
}

void HSeUsbProbe::Reopen(int32_t deviceIndex) {
  m_dev.deviceIndex = deviceIndex;
  HCyUsbAdapter::Instance().Attach(m_dev);
}

int32_t HSeUsbProbe::ControlRequest(uint8_t request, uint8_t value0, uint8_t value1, uint8_t* answer) {
  if (m_dev.deviceIndex == -1) return -1;
  HCyUsbAdapter& a = HCyUsbAdapter::Instance();
  if (!answer) {
    const uint8_t value[2] = {value0, value1};
    return a.VendorRequest(&m_dev, request, value, 2, nullptr, nullptr);
  }
  // The value travels in the answer buffer's first two bytes.
  answer[0] = value0;
  answer[1] = value1;
  int32_t length = 0;
  return a.VendorRequest(&m_dev, request, nullptr, 0, answer, &length);
}

int32_t HSeUsbProbe::ReadStatus(uint8_t* block) {
  if (m_dev.deviceIndex == -1) return -1;
  int32_t r = ControlRequest(50, 0, 0, block);
  // A probe that has gone answers two bytes, the second '8'.
  if (r == 2 && block[1] == 0x38) return -2;
  return r;
}

int32_t HSeUsbProbe::BulkWrite(const uint8_t* data, int32_t length, int32_t timeoutMs) {
  return HCyUsbAdapter::Instance().BulkWrite(&m_dev, data, length, timeoutMs);
}

int32_t HSeUsbProbe::BulkRead(uint8_t* data, int32_t length, int32_t timeoutMs) {
  return HCyUsbAdapter::Instance().BulkRead(&m_dev, data, length, timeoutMs);
}

void HSeUsbProbe::StreamImage(const uint8_t* image, int32_t length) {
  for (int32_t off = 0; image && off < length; off += kStreamPiece) {
    int32_t n = std::min(kStreamPiece, length - off);
    if (BulkWrite(image + off, n, 1000) < 0) break;
  }
  HOperationSystem::GetMonotonicClock().SleepMs(2);
  static const uint8_t zeros[1024] = {};
  BulkWrite(zeros, sizeof zeros, 1000);
}

int32_t HSeUsbProbe::SendCommand(const uint8_t* packet, int32_t length) {
  if (!packet || length < 2) return -1;
  HLockGuard guard(m_linkLock);
  int32_t r = ControlRequest(80, packet[0], packet[1], nullptr);
  if (packet[0] == kHeadSelect && m_twoHeads) {
    m_activeHead = packet[1] == 1 ? 1 : 0;
    m_probeId = m_activeHead ? m_head2 : m_head1;
  }
  return r;
}

int32_t HSeUsbProbe::GetProbeId(bool) {
  if (m_dev.deviceIndex == -1) return 0;
  uint8_t answer[64] = {};
  int32_t r = ControlRequest(64, 0, 0, answer);
  if (r <= 0) return r;
  if (r == 1) return answer[0] < 0x38 ? answer[0] : 0;
  if (r > 2) return r;
  if (!(answer[1] & 0x80)) return MapProbeIdCode(static_cast<uint16_t>(answer[0] | answer[1] << 8));
  // A two-head probe: which head is active comes with information 0x40.
  uint8_t head[64] = {};
  ControlRequest(81, 0x40, 0, head);
  m_head1 = answer[0];
  m_head2 = answer[1] & 0x7F;
  m_twoHeads = 1;
  m_activeHead = head[0] == 1 ? 1 : 0;
  return m_activeHead ? m_head2 : m_head1;
}

int32_t HSeUsbProbe::ReadProbeInfo(int32_t index) {
  HLockGuard guard(m_linkLock);
  uint8_t answer[64] = {};
  int32_t r = ControlRequest(81, static_cast<uint8_t>(index), 0, answer);
  if (r > 0) return answer[0] | answer[1] << 8;
  return r;
}

HSeUsbProbeCh16::HSeUsbProbeCh16() { m_kind = PROBE_KIND_CH16; }

int32_t HSeUsbProbeCh16::PollStatus() {
  int32_t r = HSUsbProbe::PollStatus();
  if (r > 0 && (r & POLL_EVENT)) m_eventLatch = true;
  return r;
}

int32_t HSeUsbProbeCh16::ReadProbeInfo(int32_t index) {
  if (index == 1 && m_eventLatch) {
    m_eventLatch = false;
    return 1;
  }
  return 0;
}

int32_t HSeUsbProbeCh16::SendCommand(const uint8_t* packet, int32_t length) {
  if (!packet || length < 2) return length;
  HLockGuard guard(m_linkLock);
  if (packet[0] == 0x02 || packet[0] == 0x82) {
    if (packet[1] == 1) SetSwitch(0);
    else if (packet[1] == 0 && m_switch == 0) DownloadFpga(0, nullptr, 0);
  }
  return length;
}
