#pragma once
// The only place the vendor-request probes call their USB controller: it
// enumerates the controllers, checks one is still present, and performs the
// transfers the probe protocol needs, over the installed USB transport. The
// probes own their link records and pass them to every call.
#include <cstdint>
#include <mutex>
#include <vector>

#include "zivudid/peripheral/usb/libusb/HUsbTransport.h"

// A control request as the probes fill it.
struct HCyControlRecord {
  uint32_t direction = 0;  // set by the request: 1 in, 0 out
  uint16_t index = 0;
  uint16_t value = 0;
  uint32_t length = 0;  // in: the room in data; out: the bytes moved
  uint8_t data[64] = {};
};

class HCyUsbAdapter {
 public:
  static constexpr uint8_t kBulkIn = 0x86;
  static constexpr uint8_t kBulkOut = 0x02;

  static HCyUsbAdapter& Instance();
  ~HCyUsbAdapter();

  int32_t Enumerate(uint16_t vendorId, uint16_t productId, std::vector<CyUsbDev_t>& records);
  bool IsPresent(const char* identifier);
  // Opens the link's device at its index (a reopened device after a reset
  // too); false when it cannot be had.
  bool Attach(CyUsbDev_t& link);
  void Detach(CyUsbDev_t& link);
  // Bytes read or -1. A read still pending at its time-out resets and closes
  // the device; the next transfer opens it again.
  int32_t BulkRead(CyUsbDev_t* link, uint8_t* buffer, int32_t length, int32_t timeoutMs);
  int32_t BulkWrite(CyUsbDev_t* link, const uint8_t* buffer, int32_t length, int32_t timeoutMs);
  // On the adapter's own device: 1 success, 0 failed transfer, -1 no link
  // or no device.
  int32_t VendorRead(CyUsbDev_t* link, uint8_t request, HCyControlRecord& record);
  int32_t VendorWrite(CyUsbDev_t* link, uint8_t request, HCyControlRecord& record);
  // A vendor request on the link's own device, device to host: with value
  // bytes and no reply the answer is dropped and resultIfSent comes back;
  // with a reply buffer (whose first two bytes carry the value) the bytes
  // received, copied into it (at most 64), or -1.
  int32_t VendorRequest(CyUsbDev_t* link, uint8_t request, const uint8_t* value, int32_t resultIfSent, uint8_t* reply,
                        int32_t* replyLength);

 private:
  HCyUsbAdapter() = default;
  bool EnsureOpen(CyUsbDev_t* link);
  int32_t OwnDevice(int32_t index);

  // The adapter's own device is shared by the control requests of every
  // probe; the lock keeps one request at a time on it.
  std::mutex m_lock;
  intptr_t m_own = 0;
  int32_t m_ownIndex = -1;
};
