#pragma once
// The one way the probes reach a USB controller: enumeration by vendor and
// product id with a stable path per device, open by index, vendor control
// requests, bulk transfers on endpoints 0x02 and 0x86 with time-outs, and a
// device reset. A real probe is reached through libusb; the simulated probe
// implements the same interface.
#include <cstdint>
#include <vector>

// One controller found by an enumeration, and the link a probe keeps to it.
struct CyUsbDev_t {
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  char name[256] = {};
  int32_t deviceIndex = -1;
  char path[256] = {};
  // The transport's handle of the opened device; 0 while none is open.
  intptr_t device = 0;
};

// Results of transfers besides byte counts.
constexpr int32_t USB_FAILED = -1;
// A bulk read whose time-out expired with the transfer still pending.
constexpr int32_t USB_TIMED_OUT = -2;

class HUsbTransport {
 public:
  virtual ~HUsbTransport() = default;
  // Appends a record per matching device (name, index, path); the count.
  virtual int32_t Enumerate(uint16_t vendorId, uint16_t productId, std::vector<CyUsbDev_t>& records) = 0;
  virtual bool IsPresent(const char* path) = 0;
  // The handle of the device of that enumeration index, 0 on failure.
  virtual intptr_t Open(int32_t index) = 0;
  virtual void Close(intptr_t device) = 0;
  // Vendor request to the device: in (device to host) or out. The bytes
  // moved, or USB_FAILED.
  virtual int32_t ControlIn(intptr_t device, uint8_t request, uint16_t value, uint16_t index, uint8_t* data,
                            int32_t length, int32_t timeoutMs) = 0;
  virtual int32_t ControlOut(intptr_t device, uint8_t request, uint16_t value, uint16_t index, const uint8_t* data,
                             int32_t length, int32_t timeoutMs) = 0;
  virtual int32_t BulkWrite(intptr_t device, uint8_t endpoint, const uint8_t* data, int32_t length,
                            int32_t timeoutMs) = 0;
  // The bytes read, USB_FAILED, or USB_TIMED_OUT.
  virtual int32_t BulkRead(intptr_t device, uint8_t endpoint, uint8_t* data, int32_t length, int32_t timeoutMs) = 0;
  virtual bool Reset(intptr_t device) = 0;
  // Whether the host pauses after each register write and command: a real
  // probe's controller needs the time to take them, a simulated one takes
  // them at once.
  virtual bool NeedsWritePauses() const { return true; }
  // How long the status of the device stays as it is, at most, when nobody
  // writes to it: the poller of the status waits that long before it asks
  // again. A real probe cannot say, so it is asked every pollMs; a simulated
  // one knows when its next frame or block is due.
  virtual int32_t StatusQuietMs(intptr_t device, int32_t pollMs) { return pollMs; }
  // How long the probe needs after a stop before it takes a new start: a
  // real probe's sequencer finishes its frame (or, with lineStop, its line).
  virtual int32_t StopSettleMs(bool lineStop) const { return lineStop ? 30 : 300; }
};

// The installed transport (null: none). Installed at start-up before any
// probe is looked for; not owned by the slot.
HUsbTransport* GetUsbTransport();
void InstallUsbTransport(HUsbTransport* transport);

// Colour M: a probe sends each block of flow lines right before the M block
// of the same moments, in the M block's layout; its first two bytes (the
// first line's first two samples, at the face, where no blood runs; zero in
// an M block of colour M) carry this tag.
inline constexpr uint8_t kFlowBlockTag[2] = {'C', 'M'};
