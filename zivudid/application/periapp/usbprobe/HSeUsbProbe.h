#pragma once
// The vendor-request probes on their USB controller: the transport of the
// probe protocol through the controller adapter, and the 16-channel probe,
// which needs its FPGA image at open and reports its button in the status.
#include "zivudid/application/periapp/usbprobe/HUsbProbe.h"
#include "zivudid/peripheral/usb/libusb/HUsbTransport.h"

class HSeUsbProbe : public HSUsbProbe {
 public:
  HSeUsbProbe();
  ~HSeUsbProbe() override;
  // Takes the found record and opens the device at its index.
  void Attach(const CyUsbDev_t& record);
  // Opens the device again at a new index (a later scan found it there).
  void Reopen(int32_t deviceIndex);
  const CyUsbDev_t& Record() const { return m_dev; }

  int32_t ControlRequest(uint8_t request, uint8_t value0, uint8_t value1, uint8_t* answer) override;
  int32_t ReadStatus(uint8_t* block) override;
  int32_t ReadMem(uint32_t address, uint8_t* destination, int32_t length) override {
    return ReadMemWire(address, destination, length);
  }
  int32_t WriteMem(uint32_t address, const uint8_t* source, int32_t length) override {
    return WriteMemWire(address, source, length);
  }
  void StreamImage(const uint8_t* image, int32_t length) override;
  int32_t SendCommand(const uint8_t* packet, int32_t length) override;
  int32_t GetProbeId(bool refresh) override;
  int32_t ReadProbeInfo(int32_t index) override;
  bool HasDevice() const override { return m_dev.deviceIndex != -1; }
  // As the controller's transport says.
  bool NeedsWritePauses() const override;
  int32_t StatusQuietMs(int32_t pollMs) override;
  int32_t StopSettleMs(bool lineStop) const override;

 protected:
  int32_t BulkWrite(const uint8_t* data, int32_t length, int32_t timeoutMs) override;
  int32_t BulkRead(uint8_t* data, int32_t length, int32_t timeoutMs) override;
  CyUsbDev_t m_dev;
};

class HSeUsbProbeCh16 : public HSeUsbProbe {
 public:
  HSeUsbProbeCh16();
  int32_t PollStatus() override;
  int32_t ReadProbeInfo(int32_t index) override;
  int32_t SendCommand(const uint8_t* packet, int32_t length) override;

 private:
  bool m_eventLatch = false;
};
