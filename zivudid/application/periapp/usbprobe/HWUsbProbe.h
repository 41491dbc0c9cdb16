#pragma once
// The mass-storage probes: driven by reading and writing fixed sectors of
// their removable drive (identification 1, first data 32, command and reply
// 33, status 34, second data 35). HRTLUsbProbe is the second family, with a
// memory-access packet protocol, an optional second head and frames fetched
// directly.
#include <memory>

#include "src/kernel/HDeviceMails.h"

#include "zivudid/application/periapp/usbprobe/HUsbProbe.h"
#include "zivudid/peripheral/usb/ddk/CStBlockDevice.h"

// Mails a storage probe sends when it opens (the probe parameter mail is
// the kernel's).
constexpr int32_t WLAN_MONITOR_ID = 384;

class HWUsbProbe : public HUsbProbe {
 public:
  static constexpr uint32_t kIdSector = 1;
  static constexpr uint32_t kFirstData = 0x20;
  static constexpr uint32_t kCommand = 0x21;
  static constexpr uint32_t kStatus = 0x22;
  static constexpr uint32_t kSecondData = 0x23;

  explicit HWUsbProbe(char driveLetter);
  ~HWUsbProbe() override;
  int32_t TakeStorageFrame(uint8_t* destination, int32_t capacity) override;
  int32_t TakeMDBlock(uint8_t* destination, int32_t capacity) override;
  int32_t SendCommand(const uint8_t* packet, int32_t length) override;
  int32_t ReadReply(uint8_t* destination, int32_t capacity) override;
  void SetOpen(bool open) override;
  int32_t IsOpen() override { return m_open; }
  int32_t GetProbeId(bool refresh) override;
  int32_t PollStatus() override;
  virtual int32_t ControlRequest(uint8_t, uint8_t, uint8_t, uint8_t*) { return -1; }
  // Reads the data a sector announces into destination; the length read.
  virtual int32_t ReadData(uint32_t sector, uint8_t* destination);
  char DriveLetter() const { return m_letter; }

 protected:
  // Tells the WLAN monitor that a wired probe opened.
  static void DisconnectWireless();
  struct Status {
    bool firstAvailable = false;
    bool secondAvailable = false;
    uint32_t firstLength = 0;
    uint32_t secondLength = 0;
  };
  struct Slot {
    bool ready = false;
    int32_t length = 0;
    std::vector<uint8_t> buffer;
  };
  bool ReadStatusBlock(uint8_t* block);
  void CloseDevice();
  bool OpenDevice();
  bool Closed() const { return m_closed; }

  uint8_t m_open = 0;
  char m_letter;
  Slot m_first, m_second;
  Status m_status;
  std::unique_ptr<CStNTScsiBlockDevice> m_device;
  bool m_closed = true;
};

class HRTLUsbProbe : public HWUsbProbe {
 public:
  explicit HRTLUsbProbe(char driveLetter);
  void SetOpen(bool open) override;
  int32_t GetProbeId(bool refresh) override;
  int32_t ReadFrameDirect(uint8_t* destination, int32_t capacity) override;
  // A drive that raises events for its blocks announces their lengths in
  // the status sector (bytes 4 and 8) and hands them out from the first
  // (pictures) and second (time-line) data sectors.
  std::shared_ptr<CStDriveSignals> BitstreamSignals() override;
  int32_t TakeSignalledBlock(int32_t kind, uint8_t* destination, int32_t capacity) override;
  int32_t ReadData(uint32_t sector, uint8_t* destination) override;
  // Packets of at most 500 bytes; -1 when a sector transfer failed.
  int32_t ReadMem(uint32_t address, uint8_t* destination, int32_t length) override;
  int32_t WriteMem(uint32_t address, const uint8_t* source, int32_t length) override;
  int32_t SendCommand(const uint8_t* packet, int32_t length) override;
  int32_t ReadProbeInfo(int32_t index) override;
  int32_t GetHeadInfo() override { return PackHeadRecord(); }
  int32_t PollStatus() override { return -1; }

 private:
  bool SendPacket(uint16_t operation, uint16_t length, uint32_t address, const uint8_t* data, int32_t dataLength);
  // length bytes of a data sector into destination, room bytes at most,
  // in groups; the length, 0 when it does not fit or a transfer failed.
  int32_t ReadSectorData(uint32_t sector, uint32_t length, uint8_t* destination, uint32_t room);
  std::shared_ptr<CStDriveSignals> m_signals;
  uint16_t m_extra1 = 0, m_extra2 = 0;
  uint32_t m_extra3 = 0, m_event = 0;
  int32_t m_directCapacity = 0;
};
