#pragma once
// The one object that knows every plugged USB probe: it scans both families
// (mass-storage probes on removable drives, vendor-request probes on their
// controller), numbers them, keeps one current, loads the 16-channel FPGA
// image when such a probe opens, and forwards every call to the current
// probe under one lock (then the probe's own link lock).
#include <cstdint>
#include <memory>
#include <vector>

#include "pal/HLock.h"
#include "zivudid/framework/simulator/HZeroedPixels.h"
#include "zivudid/peripheral/usb/libusb/HUsbTransport.h"

class HUsbProbe;
class CStDriveSignals;

class HUsbProbeDevice {
 public:
  static constexpr uint16_t kProductId = 0x1004;
  static constexpr uint16_t kVendorId = 0x04B4;
  static constexpr int32_t kImageBytes = 1048576;
  static constexpr const char* kImageFiles[3] = {"FPGA_ch16.rbf", "FPGA_ch16_2.rbf", "FPGA_ch16_4.rbf"};

  HUsbProbeDevice();
  ~HUsbProbeDevice();
  HUsbProbeDevice(const HUsbProbeDevice&) = delete;
  HUsbProbeDevice& operator=(const HUsbProbeDevice&) = delete;

  int32_t Rescan();
  int32_t EnumerateStorageProbes();
  int32_t EnumerateCyUsbProbes(uint16_t productId, uint16_t vendorId, int32_t firstNumber);

  bool OpenProbe(int32_t number);
  void CloseProbe(int32_t number);
  void CloseAll();
  void DropLostProbe();
  // The current probe's poll: -1 without one; after a failed poll a pause of
  // 30 ms, then -2 for a lost probe, 0 otherwise.
  int32_t PollStatus();

  int32_t ReadBImage(uint8_t* buffer, int32_t capacity);
  int32_t ReadCImage(uint8_t* buffer, int32_t capacity);
  int32_t ReadStorageFrame(uint8_t* buffer, int32_t capacity);
  int32_t ReadMDImage(uint8_t* buffer, int32_t capacity);
  int32_t ReadEcgImage(uint8_t* buffer, int32_t capacity);
  int32_t ReadFrameDirect(uint8_t* buffer, int32_t capacity);
  std::shared_ptr<CStDriveSignals> BitstreamSignals();
  int32_t TakeSignalledBlock(int32_t kind, uint8_t* buffer, int32_t capacity);
  int32_t ReadMem(uint32_t address, uint8_t* destination, int32_t length);
  int32_t WriteMem(uint32_t address, const uint8_t* source, int32_t length);
  int32_t SendCommand(const uint8_t* data, int32_t length);
  int32_t ReadReply(uint8_t* buffer, int32_t capacity);
  int32_t GetProbeId(bool refresh);
  int32_t ReadProbeInfo(int32_t index);
  int32_t GetFpgaVariant();
  int32_t GetHeadInfo();
  int32_t GetCurrentKind();
  int32_t TakeDroppedBlocks();
  // Whether the current probe (or, without one, any) wants the host's pause
  // after each register write and command.
  bool NeedsWritePauses();
  // How long the status poll may wait before its next pass: pollMs, or
  // without a current probe pollMs as well.
  int32_t StatusQuietMs(int32_t pollMs);
  // The current probe's settle time after a stop; without one, none.
  int32_t StopSettleMs(bool lineStop);

  int32_t GetProbeIdAt(int32_t number);
  int32_t GetProbeKindAt(int32_t number);
  bool IsProbeOpenAt(int32_t number);

  // Reads a file of the program folder into the buffer: its length, 0 when
  // it cannot be read, is empty or does not fit.
  static int32_t LoadFileToBuffer(const char* name, uint8_t* buffer, int32_t capacity);
  // 0 for a drive that is no probe; else the id, or for a two-head probe
  // head-1 | head-2 << 8 | active << 16 | two << 24.
  static int32_t IdentifyStorageProbe(char letter);
  int32_t ImageLength(int32_t i) const { return m_imageLength[i]; }
  int32_t ProbeCount() const { return static_cast<int32_t>(m_probes.size()); }

 private:
  HUsbProbe* FindLocked(int32_t number);

  HUsbProbe* m_current = nullptr;
  std::vector<std::unique_ptr<HUsbProbe>> m_probes;
  std::vector<char> m_letters;
  std::vector<CyUsbDev_t> m_found;
  HOperationSystem::HLock m_lock;
  // The FPGA images read at the start: 1 MB each, paid for only as far as a
  // file filled them (no probe here has one, so mostly not at all).
  HZeroedBytes m_images[3];
  int32_t m_imageLength[3] = {};
};
