#pragma once
// The transport of a real probe: libusb 0.1. A device is opened with
// configuration 1 and interface 0 claimed; its path is the bus folder and
// the device file name, which stay the same while it is plugged.
#include <mutex>

#include "zivudid/peripheral/usb/libusb/HUsbTransport.h"

class HLibUsbTransport : public HUsbTransport {
 public:
  HLibUsbTransport();
  int32_t Enumerate(uint16_t vendorId, uint16_t productId, std::vector<CyUsbDev_t>& records) override;
  bool IsPresent(const char* path) override;
  intptr_t Open(int32_t index) override;
  void Close(intptr_t device) override;
  int32_t ControlIn(intptr_t device, uint8_t request, uint16_t value, uint16_t index, uint8_t* data, int32_t length,
                    int32_t timeoutMs) override;
  int32_t ControlOut(intptr_t device, uint8_t request, uint16_t value, uint16_t index, const uint8_t* data,
                     int32_t length, int32_t timeoutMs) override;
  int32_t BulkWrite(intptr_t device, uint8_t endpoint, const uint8_t* data, int32_t length, int32_t timeoutMs) override;
  int32_t BulkRead(intptr_t device, uint8_t endpoint, uint8_t* data, int32_t length, int32_t timeoutMs) override;
  bool Reset(intptr_t device) override;

 private:
  // libusb 0.1 keeps one global bus list: scans never run at once.
  std::mutex m_scanLock;
  uint16_t m_vendorId = 0;
  uint16_t m_productId = 0;
};
