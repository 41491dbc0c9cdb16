#include "zivudid/peripheral/usb/libusb/HLibUsb.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {
std::mutex g_traceLock;
std::function<void(const std::string&)>& TraceSink() {
  static std::function<void(const std::string&)> sink;
  return sink;
}
constexpr int32_t kLinkVendorIn = 0xC0;
constexpr int32_t kLinkVendorTimeoutMs = 1000;
}  // namespace

#define USB_TRACE(...) HLibUsb::Trace(__FILE__, __LINE__, __VA_ARGS__)

void HLibUsb::SetTraceSink(std::function<void(const std::string&)> sink) {
  std::lock_guard<std::mutex> g(g_traceLock);
  TraceSink() = std::move(sink);
}

void HLibUsb::Trace(const char* file, int line, const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  char lineText[1200];
  std::snprintf(lineText, sizeof lineText, "%s(%d): %s", file, line, text);
  std::lock_guard<std::mutex> g(g_traceLock);
  if (TraceSink()) {
    TraceSink()(lineText);
  } else if (std::getenv("HALCYRA_PROBE_TRACE")) {
    std::fputs(lineText, stderr);
  }
}

HLibUsb::HLibUsb() {
  usb_init();
  usb_find_busses();
  usb_find_devices();
}

HLibUsb& HLibUsb::Instance() {
  static HLibUsb instance;
  return instance;
}

bool HLibUsb::IsDeviceInList(const struct usb_device* device, const UsbDevList& list) {
  for (const _UsbDev_t& e : list)
    if (e.device == device) return true;
  return false;
}

int32_t HLibUsb::CountDevices(uint16_t productId, uint16_t vendorId) {
  usb_find_busses();
  usb_find_devices();
  int32_t n = 0;
  for (usb_bus* bus = usb_get_busses(); bus; bus = bus->next)
    for (struct usb_device* dev = bus->devices; dev; dev = dev->next)
      n += dev->descriptor.idVendor == vendorId && dev->descriptor.idProduct == productId;
  return n;
}

int32_t HLibUsb::FindAndOpenUsbDevice(uint16_t productId, uint16_t vendorId, uint8_t configuration,
                                      uint8_t interfaceNumber, UsbDevList& list) {
  usb_find_busses();
  usb_find_devices();
  UsbDevList found;
  for (usb_bus* bus = usb_get_busses(); bus; bus = bus->next)
    for (struct usb_device* dev = bus->devices; dev; dev = dev->next)
      if (dev->descriptor.idVendor == vendorId && dev->descriptor.idProduct == productId)
        found.push_back({productId, vendorId, configuration, interfaceNumber, dev, nullptr});
  for (_UsbDev_t& entry : found) {
    if (IsDeviceInList(entry.device, list)) continue;
    usb_dev_handle* h = usb_open(entry.device);
    if (!h) {
      USB_TRACE("error opening device: %s\n", usb_strerror());
      continue;
    }
    // SetConfiguration and ClaimInterface close the handle when they fail;
    // such a device is left out and tried again at the next discovery.
    if (SetConfiguration(h, configuration) < 0 || ClaimInterface(h, interfaceNumber) < 0) continue;
    entry.handle = h;
    list.push_back(entry);
  }
  for (auto it = list.begin(); it != list.end();) {
    if (IsDeviceInList(it->device, found)) {
      ++it;
      continue;
    }
    // A removed device's handle is closed with its entry.
    if (it->handle) {
      usb_release_interface(it->handle, it->interfaceNumber);
      usb_close(it->handle);
    }
    it = list.erase(it);
  }
  return static_cast<int32_t>(list.size());
}

int32_t HLibUsb::BulkRead(usb_dev_handle* h, int32_t endpoint, uint8_t* buffer, int32_t size, int32_t timeoutMs) {
  return usb_bulk_read(h, endpoint, reinterpret_cast<char*>(buffer), size, timeoutMs);
}

int32_t HLibUsb::BulkWrite(usb_dev_handle* h, int32_t endpoint, const uint8_t* buffer, int32_t size,
                           int32_t timeoutMs) {
  return usb_bulk_write(h, endpoint, reinterpret_cast<const char*>(buffer), size, timeoutMs);
}

int32_t HLibUsb::ControlMsg(usb_dev_handle* h, int32_t requestType, int32_t request, int32_t value, int32_t index,
                            uint8_t* buffer, int32_t size, int32_t timeoutMs) {
  return usb_control_msg(h, requestType, request, value, index, reinterpret_cast<char*>(buffer), size, timeoutMs);
}

int32_t HLibUsb::VendorRequestIn(usb_dev_handle* h, int32_t request, int32_t value, uint8_t* buffer, int32_t size) {
  return ControlMsg(h, kLinkVendorIn, request, value, 0, buffer, size, kLinkVendorTimeoutMs);
}

int32_t HLibUsb::SetConfiguration(usb_dev_handle* h, int32_t configuration) {
  int32_t r = usb_set_configuration(h, configuration);
  if (r < 0) {
    USB_TRACE("error setting config #%d: %s\n", configuration, usb_strerror());
    usb_close(h);
  } else {
    USB_TRACE("success: set configuration #%d\n", configuration);
  }
  return r;
}

int32_t HLibUsb::ClaimInterface(usb_dev_handle* h, int32_t interfaceNumber) {
  int32_t r = usb_claim_interface(h, interfaceNumber);
  if (r < 0) {
    USB_TRACE("error claiming interface #%d:\n%s\n", interfaceNumber, usb_strerror());
    usb_close(h);
  } else {
    USB_TRACE("success: claim_interface #%d\n", interfaceNumber);
  }
  return r;
}

HLibUsbDevice::HLibUsbDevice(struct usb_device* device, uint16_t productId, uint16_t vendorId)
    : m_productId(productId), m_vendorId(vendorId) {
  m_handle = device ? usb_open(device) : nullptr;
  if (m_handle) m_device = device;
}

HLibUsbDevice::~HLibUsbDevice() { Close(); }

void HLibUsbDevice::Close() {
  if (!m_handle) return;
  if (m_interface >= 0) usb_release_interface(m_handle, m_interface);
  usb_close(m_handle);
  m_handle = nullptr;
}

int32_t HLibUsbDevice::BulkRead(int32_t endpoint, uint8_t* buffer, int32_t size, int32_t timeoutMs) {
  return m_handle ? HLibUsb::BulkRead(m_handle, endpoint, buffer, size, timeoutMs) : -ENODEV;
}
int32_t HLibUsbDevice::BulkWrite(int32_t endpoint, const uint8_t* buffer, int32_t size, int32_t timeoutMs) {
  return m_handle ? HLibUsb::BulkWrite(m_handle, endpoint, buffer, size, timeoutMs) : -ENODEV;
}
int32_t HLibUsbDevice::ControlMsg(int32_t requestType, int32_t request, int32_t value, int32_t index, uint8_t* buffer,
                                  int32_t size, int32_t timeoutMs) {
  return m_handle ? HLibUsb::ControlMsg(m_handle, requestType, request, value, index, buffer, size, timeoutMs)
                  : -ENODEV;
}
int32_t HLibUsbDevice::VendorRequestIn(int32_t request, int32_t value, uint8_t* buffer, int32_t size) {
  return m_handle ? HLibUsb::VendorRequestIn(m_handle, request, value, buffer, size) : -ENODEV;
}

int32_t HLibUsbDevice::SetConfiguration(int32_t configuration) {
  if (!m_handle) return -ENODEV;
  int32_t r = HLibUsb::SetConfiguration(m_handle, configuration);
  if (r < 0) m_handle = nullptr;
  else m_configuration = configuration;
  return r;
}

int32_t HLibUsbDevice::ClaimInterface(int32_t interfaceNumber) {
  if (!m_handle) return -ENODEV;
  int32_t r = HLibUsb::ClaimInterface(m_handle, interfaceNumber);
  if (r < 0) m_handle = nullptr;
  else m_interface = interfaceNumber;
  return r;
}

int32_t HLibUsbDevice::AsyncBulkTransfer(int32_t endpoint, uint8_t* buffer, int32_t size, int32_t timeoutMs) {
  HUsbAsyncRequest* context = nullptr;
  int32_t r = UsbBulkSetupAsync(m_handle, &context, endpoint);
  if (r < 0) {
    USB_TRACE("error usb_bulk_setup_async:\n%s\n", usb_strerror());
    return r;
  }
  r = UsbSubmitAsync(context, buffer, size);
  if (r < 0) {
    USB_TRACE("error usb_submit_async:\n%s\n", usb_strerror());
    UsbFreeAsync(&context);
    return r;
  }
  r = UsbReapAsync(context, timeoutMs);
  UsbFreeAsync(&context);
  return r;
}

struct HUsbAsyncRequest {
  usb_dev_handle* handle = nullptr;
  int32_t endpoint = 0;
  uint8_t* buffer = nullptr;
  int32_t size = 0;
  bool submitted = false;
};

namespace {
std::atomic<int32_t> g_alive{0};
}

int32_t UsbBulkSetupAsync(usb_dev_handle* h, HUsbAsyncRequest** context, int32_t endpoint) {
  if (!h || !context) return -EINVAL;
  *context = new HUsbAsyncRequest{h, endpoint, nullptr, 0, false};
  ++g_alive;
  return 0;
}

int32_t UsbSubmitAsync(HUsbAsyncRequest* context, uint8_t* buffer, int32_t size) {
  if (!context || size < 0 || (size > 0 && !buffer)) return -EINVAL;
  context->buffer = buffer, context->size = size, context->submitted = true;
  return 0;
}

int32_t UsbReapAsync(HUsbAsyncRequest* context, int32_t timeoutMs) {
  if (!context || !context->submitted) return -EINVAL;
  // The endpoint's direction bit says which way the bytes go.
  if (context->endpoint & 0x80) return HLibUsb::BulkRead(context->handle, context->endpoint, context->buffer, context->size, timeoutMs);
  return HLibUsb::BulkWrite(context->handle, context->endpoint, context->buffer, context->size, timeoutMs);
}

int32_t UsbFreeAsync(HUsbAsyncRequest** context) {
  if (!context || !*context) return -EINVAL;
  delete *context;
  *context = nullptr;
  --g_alive;
  return 0;
}

int32_t UsbAsyncRequestsAlive() { return g_alive.load(); }
