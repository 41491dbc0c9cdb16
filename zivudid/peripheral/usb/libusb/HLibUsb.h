#pragma once
// The thin layer over libusb 0.1 for the probes that speak the vendor
// protocol over plain endpoints: one-time initialisation, discovery that
// opens newly plugged devices and forgets removed ones, and bulk, control
// and asynchronous bulk transfers. Transfers return what libusb returns:
// bytes moved, or a negative error. No locks: the callers serialise.
#include <usb.h>

#include <cstdint>
#include <functional>
#include <list>
#include <string>

struct _UsbDev_t {
  uint16_t productId = 0;
  uint16_t vendorId = 0;
  uint8_t configuration = 0;
  uint8_t interfaceNumber = 0;
  struct usb_device* device = nullptr;  // found on the bus, not owned
  usb_dev_handle* handle = nullptr;     // owned while the entry is listed
};
using UsbDevList = std::list<_UsbDev_t>;

class HLibUsb {
 public:
  static HLibUsb& Instance();
  // Rescans; opens, configures and claims each matching device not yet in
  // the list (a device failing any step is left out, so the next discovery
  // tries it again) and drops, closing its handle, each listed device that
  // is gone. Returns the number of entries afterwards.
  static int32_t FindAndOpenUsbDevice(uint16_t productId, uint16_t vendorId, uint8_t configuration,
                                      uint8_t interfaceNumber, UsbDevList& list);
  static int32_t CountDevices(uint16_t productId, uint16_t vendorId);
  static bool IsDeviceInList(const struct usb_device* device, const UsbDevList& list);
  bool HasDevice(const struct usb_device* device) const { return IsDeviceInList(device, m_devices); }

  static int32_t BulkRead(usb_dev_handle* h, int32_t endpoint, uint8_t* buffer, int32_t size, int32_t timeoutMs);
  static int32_t BulkWrite(usb_dev_handle* h, int32_t endpoint, const uint8_t* buffer, int32_t size, int32_t timeoutMs);
  static int32_t ControlMsg(usb_dev_handle* h, int32_t requestType, int32_t request, int32_t value, int32_t index,
                            uint8_t* buffer, int32_t size, int32_t timeoutMs);
  // Device to host, vendor, device; index 0; 1000 ms.
  static int32_t VendorRequestIn(usb_dev_handle* h, int32_t request, int32_t value, uint8_t* buffer, int32_t size);
  // On failure the handle is closed.
  static int32_t SetConfiguration(usb_dev_handle* h, int32_t configuration);
  static int32_t ClaimInterface(usb_dev_handle* h, int32_t interfaceNumber);

  // The trace lines ("file(line): text"); standard error when
  // HALCYRA_PROBE_TRACE is set, unless a sink is installed.
  static void SetTraceSink(std::function<void(const std::string&)> sink);
  static void Trace(const char* file, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));

 private:
  HLibUsb();
  UsbDevList m_devices;
};

class HLibUsbDevice {
 public:
  HLibUsbDevice(struct usb_device* device, uint16_t productId, uint16_t vendorId);
  ~HLibUsbDevice();
  HLibUsbDevice(const HLibUsbDevice&) = delete;
  HLibUsbDevice& operator=(const HLibUsbDevice&) = delete;

  bool IsOpen() const { return m_handle != nullptr; }
  usb_dev_handle* Handle() const { return m_handle; }
  uint16_t ProductId() const { return m_productId; }
  uint16_t VendorId() const { return m_vendorId; }
  int32_t BulkRead(int32_t endpoint, uint8_t* buffer, int32_t size, int32_t timeoutMs);
  int32_t BulkWrite(int32_t endpoint, const uint8_t* buffer, int32_t size, int32_t timeoutMs);
  int32_t ControlMsg(int32_t requestType, int32_t request, int32_t value, int32_t index, uint8_t* buffer, int32_t size,
                     int32_t timeoutMs);
  int32_t VendorRequestIn(int32_t request, int32_t value, uint8_t* buffer, int32_t size);
  // On failure the handle is closed and cleared; on success the number is
  // kept, so that closing releases the interface that was claimed.
  int32_t SetConfiguration(int32_t configuration);
  int32_t ClaimInterface(int32_t interfaceNumber);
  // One bulk transfer set up, submitted and reaped; the reaped result.
  int32_t AsyncBulkTransfer(int32_t endpoint, uint8_t* buffer, int32_t size, int32_t timeoutMs);
  void Close();

 private:
  uint16_t m_productId, m_vendorId;
  usb_dev_handle* m_handle = nullptr;
  int32_t m_configuration = -1;
  int32_t m_interface = -1;
  struct usb_device* m_device = nullptr;
};

// The asynchronous bulk requests of the transfer above. libusb 0.1 on this
// host has none of its own: a request is set up and submitted here and
// moved, within its time-out, when it is reaped.
struct HUsbAsyncRequest;
int32_t UsbBulkSetupAsync(usb_dev_handle* h, HUsbAsyncRequest** context, int32_t endpoint);
int32_t UsbSubmitAsync(HUsbAsyncRequest* context, uint8_t* buffer, int32_t size);
int32_t UsbReapAsync(HUsbAsyncRequest* context, int32_t timeoutMs);
int32_t UsbFreeAsync(HUsbAsyncRequest** context);
// How many requests are set up and not yet freed (a leak shows here).
int32_t UsbAsyncRequestsAlive();
