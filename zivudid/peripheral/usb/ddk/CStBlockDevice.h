#pragma once
// Sector access to a mass-storage probe's removable drive: device
// references that name the drive, a block device over the drive letter's
// transport, and the process-wide access that lists removable drives and
// reads one sector in a call. Sector operations return 1 on success and a
// negative code on failure; the probes treat every result below 0 as failure.
#include <memory>
#include <string>
#include <vector>

#include "zivudid/peripheral/usb/ddk/CStScsi.h"

constexpr int32_t ST_SECTOR_BYTES = 512;

// Windows drive types, as the drive references report them.
constexpr int32_t ST_DRIVE_NO_ROOT = 1;
constexpr int32_t ST_DRIVE_REMOVABLE = 2;
constexpr int32_t ST_DRIVE_FIXED = 3;

class CStDeviceReference {
 public:
  virtual ~CStDeviceReference() = default;
  virtual int32_t DeviceType() const { return 0; }
};

class CStDriveLetter : public CStDeviceReference {
 public:
  explicit CStDriveLetter(char letter = 0) : m_letter(letter) {}
  char Letter() const { return m_letter; }
  // The drive type of the root "%c:\".
  int32_t DeviceType() const override;
  std::string RootPath() const;

 private:
  char m_letter;
};

class CStBlockDevice {
 public:
  // Throws std::runtime_error "invalid device reference" without one.
  explicit CStBlockDevice(const CStDeviceReference* reference);
  virtual ~CStBlockDevice() = default;
  CStBlockDevice(const CStBlockDevice&) = delete;
  CStBlockDevice& operator=(const CStBlockDevice&) = delete;

  virtual uint32_t SectorSize() const = 0;
  virtual uint32_t SectorCount() const = 0;
  virtual int32_t CreateInterface() = 0;
  virtual int32_t Close() = 0;
  virtual bool IsOpen() const = 0;
  // Throws std::range_error "data is too small" for a short array.
  virtual int32_t ReadSectors(uint32_t first, uint32_t count, CStByteArray& data);
  virtual int32_t ReadSectors(uint32_t first, uint32_t count, uint8_t* memory) = 0;
  virtual int32_t WriteSectors(uint32_t first, uint32_t count, const CStByteArray& data);
  virtual int32_t WriteSectors(uint32_t first, uint32_t count, const uint8_t* memory) = 0;
  virtual int32_t ReadSector(uint32_t sector, CStByteArray& data) { return ReadSectors(sector, 1, data); }
  virtual int32_t ReadSector(uint32_t sector, uint8_t* memory) { return ReadSectors(sector, 1, memory); }
  virtual int32_t WriteSector(uint32_t sector, const CStByteArray& data) { return WriteSectors(sector, 1, data); }
  virtual int32_t WriteSector(uint32_t sector, const uint8_t* memory) { return WriteSectors(sector, 1, memory); }

 protected:
  const CStDeviceReference* Reference() const { return m_reference; }

 private:
  const CStDeviceReference* m_reference;
};

class CStScsiBlockDevice : public CStBlockDevice {
 public:
  using CStBlockDevice::CStBlockDevice;
  ~CStScsiBlockDevice() override;
  uint32_t SectorSize() const override { return m_sectorSize; }
  uint32_t SectorCount() const override { return m_sectorCount; }
  int32_t CreateInterface() override;
  int32_t Close() override;
  bool IsOpen() const override { return m_transport != nullptr; }
  using CStBlockDevice::ReadSectors;
  using CStBlockDevice::WriteSectors;
  int32_t ReadSectors(uint32_t first, uint32_t count, uint8_t* memory) override;
  int32_t WriteSectors(uint32_t first, uint32_t count, const uint8_t* memory) override;
  // Straight into the caller's memory, no staging copy.
  virtual int32_t ReadSectorsDirect(uint32_t first, uint32_t count, uint8_t* memory);
  virtual std::unique_ptr<CStScsi> CreateTransport() = 0;
  virtual int32_t Inquiry(uint8_t (&data)[CStScsiInquiry::kBytes]);
  virtual int32_t ReadCapacity(uint32_t& lastBlock, uint32_t& blockLength);
  virtual int32_t GetStatus(uint16_t& status);
  int32_t Ping();
  // Nothing produces these; they stay empty.
  std::string VendorText() const { return m_vendor; }
  std::string ProductText() const { return m_product; }
  uint8_t Flag() const { return m_flag; }
  // A space-padded fixed-width field without its trailing spaces.
  static std::string TrimField(const char* field, size_t width);

 protected:
  std::unique_ptr<CStScsi> m_transport;
  uint32_t m_sectorSize = 0;
  uint32_t m_sectorCount = 0;

 private:
  int32_t Send(CStDdiApi& command);
  std::string m_vendor, m_product;
  uint8_t m_flag = 0;
};

class CStNTScsiBlockDevice : public CStScsiBlockDevice {
 public:
  // The reference is kept by the device (a copy), so a temporary will do.
  explicit CStNTScsiBlockDevice(const CStDriveLetter& drive);
  ~CStNTScsiBlockDevice() override;
  std::unique_ptr<CStScsi> CreateTransport() override;
  // 1 when the drive is the device's; -1 when a step failed.
  virtual int32_t Open();
  virtual int32_t SetPartition(uint32_t first, uint32_t end);
  virtual int32_t DismountVolume();
  char Letter() const { return m_letter.Letter(); }

 private:
  CStDriveLetter m_letter;
};

// The removable drives of the volume table and a one-sector read.
class HUsbStorageAccess {
 public:
  static HUsbStorageAccess& Instance();
  // The letters after C of the removable drives; returns how many.
  int32_t ListRemovableDrives(std::vector<char>& letters);
  // Opens, reads the one sector, closes; true when all three succeed.
  bool ReadDriveSector(char letter, uint32_t sector, uint8_t* buffer);

 private:
  HUsbStorageAccess() = default;
};

// Shorthands of HUsbStorageAccess for the probe code.
int32_t ListRemovableDrives(std::vector<char>& letters);
bool ReadDriveSector(char letter, uint32_t sector, uint8_t* buffer);
