#include "zivudid/peripheral/usb/libusb/HLibUsbTransport.h"

#include "zivudid/peripheral/usb/libusb/HLibUsb.h"

#include <usb.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr uint8_t kVendorIn = 0xC0;   // device to host, vendor, device
constexpr uint8_t kVendorOut = 0x40;  // host to device, vendor, device

struct Link {
  usb_dev_handle* handle;
};

usb_dev_handle* HandleOf(intptr_t device) {
  return device ? reinterpret_cast<Link*>(device)->handle : nullptr;
}

std::string PathOf(const usb_bus* bus, const struct usb_device* dev) {
  return std::string(bus->dirname) + "/" + dev->filename;
}

// Walks the matching devices in bus order; stops when f answers false.
template <typename F>
void ForEachMatching(uint16_t vendorId, uint16_t productId, F f) {
  usb_find_busses();
  usb_find_devices();
  for (usb_bus* bus = usb_get_busses(); bus; bus = bus->next)
    for (struct usb_device* dev = bus->devices; dev; dev = dev->next)
      if (dev->descriptor.idVendor == vendorId && dev->descriptor.idProduct == productId)
        if (!f(bus, dev)) return;
}

}  // namespace

HLibUsbTransport::HLibUsbTransport() { usb_init(); }

int32_t HLibUsbTransport::Enumerate(uint16_t vendorId, uint16_t productId, std::vector<CyUsbDev_t>& records) {
  std::lock_guard<std::mutex> guard(m_scanLock);
  m_vendorId = vendorId;
  m_productId = productId;
  int32_t index = 0, found = 0;
  ForEachMatching(vendorId, productId, [&](usb_bus* bus, struct usb_device* dev) {
    CyUsbDev_t r;
    r.vendorId = vendorId;
    r.productId = productId;
    r.deviceIndex = index++;
    std::snprintf(r.path, sizeof r.path, "%s", PathOf(bus, dev).c_str());
    if (usb_dev_handle* h = usb_open(dev)) {
      if (dev->descriptor.iProduct) usb_get_string_simple(h, dev->descriptor.iProduct, r.name, sizeof r.name - 1);
      usb_close(h);
    }
    records.push_back(r);
    ++found;
    return true;
  });
  return found;
}

bool HLibUsbTransport::IsPresent(const char* path) {
  if (!path) return false;
  std::lock_guard<std::mutex> guard(m_scanLock);
  bool present = false;
  ForEachMatching(m_vendorId, m_productId, [&](usb_bus* bus, struct usb_device* dev) {
    present = PathOf(bus, dev) == path;
    return !present;
  });
  return present;
}

intptr_t HLibUsbTransport::Open(int32_t index) {
  std::lock_guard<std::mutex> guard(m_scanLock);
  struct usb_device* chosen = nullptr;
  int32_t i = 0;
  ForEachMatching(m_vendorId, m_productId, [&](usb_bus*, struct usb_device* dev) {
    if (i++ == index) chosen = dev;
    return chosen == nullptr;
  });
  if (!chosen) return 0;
  usb_dev_handle* h = usb_open(chosen);
  if (!h) return 0;
  // Both close the handle when they fail.
  if (HLibUsb::SetConfiguration(h, 1) < 0 || HLibUsb::ClaimInterface(h, 0) < 0) return 0;
  return reinterpret_cast<intptr_t>(new Link{h});
}

void HLibUsbTransport::Close(intptr_t device) {
  if (!device) return;
  auto* link = reinterpret_cast<Link*>(device);
  usb_release_interface(link->handle, 0);
  usb_close(link->handle);
  delete link;
}

int32_t HLibUsbTransport::ControlIn(intptr_t device, uint8_t request, uint16_t value, uint16_t index, uint8_t* data,
                                   int32_t length, int32_t timeoutMs) {
  usb_dev_handle* h = HandleOf(device);
  if (!h || length < 0) return USB_FAILED;
  int r = usb_control_msg(h, kVendorIn, request, value, index, reinterpret_cast<char*>(data), length, timeoutMs);
  return r < 0 ? USB_FAILED : r;
}

int32_t HLibUsbTransport::ControlOut(intptr_t device, uint8_t request, uint16_t value, uint16_t index,
                                    const uint8_t* data, int32_t length, int32_t timeoutMs) {
  usb_dev_handle* h = HandleOf(device);
  if (!h || length < 0) return USB_FAILED;
  // libusb 0.1 takes a writable buffer even for an out transfer.
  std::string copy(reinterpret_cast<const char*>(data), static_cast<size_t>(data ? length : 0));
  int r = usb_control_msg(h, kVendorOut, request, value, index, copy.data(), length, timeoutMs);
  return r < 0 ? USB_FAILED : r;
}

int32_t HLibUsbTransport::BulkWrite(intptr_t device, uint8_t endpoint, const uint8_t* data, int32_t length,
                                   int32_t timeoutMs) {
  usb_dev_handle* h = HandleOf(device);
  if (!h || length < 0) return USB_FAILED;
  std::string copy(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
  int r = usb_bulk_write(h, endpoint, copy.data(), length, timeoutMs);
  return r < 0 ? USB_FAILED : r;
}

int32_t HLibUsbTransport::BulkRead(intptr_t device, uint8_t endpoint, uint8_t* data, int32_t length,
                                  int32_t timeoutMs) {
  usb_dev_handle* h = HandleOf(device);
  if (!h || length < 0) return USB_FAILED;
  int r = usb_bulk_read(h, endpoint, reinterpret_cast<char*>(data), length, timeoutMs);
  if (r == -ETIMEDOUT) return USB_TIMED_OUT;
  return r < 0 ? USB_FAILED : r;
}

bool HLibUsbTransport::Reset(intptr_t device) {
  usb_dev_handle* h = HandleOf(device);
  return h && usb_reset(h) >= 0;
}
