#include "zivudid/peripheral/usb/libusb/HCyUsbAdapter.h"

#include <cstring>

namespace {
constexpr int32_t kControlTimeoutMs = 500;
}

HCyUsbAdapter& HCyUsbAdapter::Instance() {
  static HCyUsbAdapter adapter;
  return adapter;
}

HCyUsbAdapter::~HCyUsbAdapter() {
  if (m_own)
    if (HUsbTransport* t = GetUsbTransport()) t->Close(m_own);
}

int32_t HCyUsbAdapter::Enumerate(uint16_t vendorId, uint16_t productId, std::vector<CyUsbDev_t>& records) {
  records.clear();
  HUsbTransport* t = GetUsbTransport();
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_own && t) t->Close(m_own);
    m_own = 0;
    m_ownIndex = -1;
  }
  return t ? t->Enumerate(vendorId, productId, records) : 0;
}

bool HCyUsbAdapter::IsPresent(const char* identifier) {
  HUsbTransport* t = GetUsbTransport();
  return t && identifier && t->IsPresent(identifier);
}

bool HCyUsbAdapter::Attach(CyUsbDev_t& link) {
  Detach(link);
  HUsbTransport* t = GetUsbTransport();
  if (!t || link.deviceIndex < 0) return false;
  link.device = t->Open(link.deviceIndex);
  return link.device != 0;
}

void HCyUsbAdapter::Detach(CyUsbDev_t& link) {
  if (link.device)
    if (HUsbTransport* t = GetUsbTransport()) t->Close(link.device);
  link.device = 0;
}

bool HCyUsbAdapter::EnsureOpen(CyUsbDev_t* link) {
  if (!link) return false;
  if (link->device) return true;
  return link->deviceIndex >= 0 && Attach(*link);
}

int32_t HCyUsbAdapter::BulkRead(CyUsbDev_t* link, uint8_t* buffer, int32_t length, int32_t timeoutMs) {
  if (!EnsureOpen(link)) return -1;
  HUsbTransport* t = GetUsbTransport();
  int32_t r = t->BulkRead(link->device, kBulkIn, buffer, length, timeoutMs);
  if (r == USB_TIMED_OUT) {
    t->Reset(link->device);
    Detach(*link);
    return -1;
  }
  return r < 0 ? -1 : r;
}

int32_t HCyUsbAdapter::BulkWrite(CyUsbDev_t* link, const uint8_t* buffer, int32_t length, int32_t timeoutMs) {
  if (!EnsureOpen(link)) return -1;
  int32_t r = GetUsbTransport()->BulkWrite(link->device, kBulkOut, buffer, length, timeoutMs);
  return r < 0 ? -1 : r;
}

int32_t HCyUsbAdapter::OwnDevice(int32_t index) {
  HUsbTransport* t = GetUsbTransport();
  if (!t) return -1;
  if (index != m_ownIndex || !m_own) {
    if (m_own) t->Close(m_own);
    m_own = t->Open(index);
    m_ownIndex = index;
  }
  return m_own ? 0 : -1;
}

int32_t HCyUsbAdapter::VendorRead(CyUsbDev_t* link, uint8_t request, HCyControlRecord& record) {
  if (!link) return -1;
  std::lock_guard<std::mutex> guard(m_lock);
  if (OwnDevice(link->deviceIndex) != 0) return -1;
  record.direction = 1;
  uint32_t room = record.length < sizeof record.data ? record.length : sizeof record.data;
  int32_t r = GetUsbTransport()->ControlIn(m_own, request, record.value, record.index, record.data,
                                           static_cast<int32_t>(room), kControlTimeoutMs);
  record.length = r > 0 ? static_cast<uint32_t>(r) : 0;
  return r >= 0 ? 1 : 0;
}

int32_t HCyUsbAdapter::VendorWrite(CyUsbDev_t* link, uint8_t request, HCyControlRecord& record) {
  if (!link) return -1;
  std::lock_guard<std::mutex> guard(m_lock);
  if (OwnDevice(link->deviceIndex) != 0) return -1;
  record.direction = 0;
  uint32_t n = record.length < sizeof record.data ? record.length : sizeof record.data;
  int32_t r = GetUsbTransport()->ControlOut(m_own, request, record.value, record.index, record.data,
                                            static_cast<int32_t>(n), kControlTimeoutMs);
  record.length = r > 0 ? static_cast<uint32_t>(r) : 0;
  std::memset(record.data, 0, sizeof record.data);
  return r >= 0 ? 1 : 0;
}

int32_t HCyUsbAdapter::VendorRequest(CyUsbDev_t* link, uint8_t request, const uint8_t* value, int32_t resultIfSent,
                                     uint8_t* reply, int32_t* replyLength) {
  if (!EnsureOpen(link)) return -1;
  HUsbTransport* t = GetUsbTransport();
  uint8_t scratch[512] = {};
  if (value && !reply) {
    auto v = static_cast<uint16_t>(value[0] | value[1] << 8);
    return t->ControlIn(link->device, request, v, 0, scratch, 64, kControlTimeoutMs) >= 0 ? resultIfSent : -1;
  }
  if (!reply) return -1;
  auto v = static_cast<uint16_t>(reply[0] | reply[1] << 8);
  int32_t r = t->ControlIn(link->device, request, v, 0, scratch, 64, kControlTimeoutMs);
  if (r < 0) return -1;
  std::memcpy(reply, scratch, static_cast<size_t>(r));
  if (replyLength) *replyLength = r;
  return r;
}
