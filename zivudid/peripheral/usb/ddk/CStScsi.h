#pragma once
// The transport under a mass-storage probe's drive: raw sectors of the
// device and SCSI command blocks sent through to its firmware. CStScsi_Nt
// reaches the host's device node (or an image file) that the volume table
// names for the drive letter: positioned reads and writes for sectors, the
// SCSI generic pass-through for command blocks.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "zivudid/peripheral/usb/ddk/CStBase.h"
#include "zivudid/peripheral/usb/ddk/CStDdiApi.h"

class CStScsi;
class CStDriveSignals;

// The host's view of the drive letters of the storage layer: the device
// node or image behind a letter and behind each physical disk number, and,
// for a simulated drive, the transport that stands in for its firmware.
class CStVolumeTable {
 public:
  struct Volume {
    std::string hostPath;
    bool removable = true;
    // Null: a CStScsi_Nt on hostPath.
    std::function<std::unique_ptr<CStScsi>(char letter)> transport;
  };
  static void SetVolume(char letter, Volume volume);
  static void RemoveVolume(char letter);
  static std::optional<Volume> Find(char letter);
  // The events of a drive whose device raises them for its blocks instead
  // of being polled for them (null for every other drive); they go with
  // the volume.
  static void SetSignals(char letter, std::shared_ptr<CStDriveSignals> signals);
  static std::shared_ptr<CStDriveSignals> Signals(char letter);
  // The letters in alphabetical order.
  static std::string Letters();
  static void SetPhysicalDisk(int32_t number, std::string hostPath);
  static void RemovePhysicalDisk(int32_t number);
  static std::string PhysicalDisk(int32_t number);
  // The host's mass-storage probes as a setting names them,
  // "E=/dev/sdb,F=/dev/sdc": each letter D to Z a removable volume and the
  // next free physical disk number on that node. Only device nodes under
  // /dev are taken (a setting does not steer the layer to other files).
  // Returns how many were added.
  static int32_t AddHostDrives(const std::string& drives);
};

struct CStDiskGeometry {
  uint64_t cylinders = 0;
  uint32_t mediaType = 0;
  uint32_t tracksPerCylinder = 0;
  uint32_t sectorsPerTrack = 0;
  uint32_t bytesPerSector = 0;
};

struct CStDeviceNumber {
  uint32_t deviceType = 0;
  uint32_t deviceNumber = 0;
  uint32_t partitionNumber = 0;
};

struct CStPartitionEntry {
  uint64_t startingOffset = 0;
  uint64_t length = 0;
  uint32_t hiddenSectors = 0;
  uint32_t partitionNumber = 0;
  uint8_t type = 0;
  bool boot = false;
};

struct CStDriveLayout {
  uint32_t count = 0;
  uint32_t signature = 0;
  CStPartitionEntry entries[4];
};

// One command block on its way to the device and what came back.
struct CStPassThrough {
  uint8_t cdb[16] = {};
  uint8_t cdbLength = 0;
  bool dataOut = false;
  std::vector<uint8_t> data;
  uint8_t status = 0;
  uint8_t sense[18] = {};
  uint8_t senseLength = 0;
  uint32_t timeoutSeconds = 120;
};

constexpr int32_t ST_SELECT_DISK = 0;
constexpr int32_t ST_SELECT_VOLUME = 1;
constexpr size_t ST_STAGING_BYTES = 0x80000;

class CStScsi : public CStBase {
 public:
  explicit CStScsi(std::string name) : CStBase(std::move(name)) {}
  virtual int32_t OpenVolume() = 0;
  virtual int32_t LockVolume() = 0;
  virtual int32_t DismountVolume() = 0;
  virtual int32_t UnlockVolume() = 0;
  virtual int32_t Close() = 0;
  // Through CStWrite / CStRead here; straight to the device in CStScsi_Nt.
  virtual int32_t WriteSectors(const CStByteArray& data, uint32_t count, uint32_t first, uint32_t sectorSize);
  virtual int32_t ReadSectors(CStByteArray& data, uint32_t count, uint32_t first, uint32_t sectorSize);
  virtual int32_t ReadSectorsInto(uint8_t* memory, uint32_t count, uint32_t first, uint32_t sectorSize);
  virtual int32_t GetDriveGeometry(CStDiskGeometry& geometry) = 0;
  virtual int32_t GetDriveLayout(CStDriveLayout& layout);
  virtual int32_t OpenPhysicalDisk() { return 0; }
  virtual int32_t Initialize() { return 0; }
  virtual int32_t SendVendorCommand(CStDdiApi& command) = 0;
  virtual int32_t PassThrough(const CStByteArray& command, uint8_t blockLength, bool write,
                              CStByteArray& response) = 0;
  virtual int32_t Lock(int32_t selector) = 0;
  virtual int32_t Unlock(int32_t selector) = 0;
  virtual int32_t Dismount(int32_t selector) = 0;
  virtual int32_t SetDriveLayout(const CStDiskGeometry& geometry, uint32_t first, uint32_t end) = 0;

  const CStByteArray* SenseData() const { return m_sense.get(); }
  // Empty without sense data or for a vendor-specific sense key.
  std::u16string SenseText() const;

 protected:
  std::unique_ptr<CStByteArray> m_sense;
};

class CStScsi_Nt : public CStScsi {
 public:
  explicit CStScsi_Nt(char letter);
  ~CStScsi_Nt() override;
  CStScsi_Nt(const CStScsi_Nt&) = delete;
  CStScsi_Nt& operator=(const CStScsi_Nt&) = delete;

  int32_t OpenVolume() override;
  int32_t LockVolume() override { return Lock(ST_SELECT_VOLUME); }
  int32_t DismountVolume() override { return Dismount(ST_SELECT_VOLUME); }
  int32_t UnlockVolume() override { return Unlock(ST_SELECT_VOLUME); }
  int32_t Close() override;
  int32_t WriteSectors(const CStByteArray& data, uint32_t count, uint32_t first, uint32_t sectorSize) override;
  int32_t ReadSectors(CStByteArray& data, uint32_t count, uint32_t first, uint32_t sectorSize) override;
  int32_t ReadSectorsInto(uint8_t* memory, uint32_t count, uint32_t first, uint32_t sectorSize) override;
  int32_t GetDriveGeometry(CStDiskGeometry& geometry) override;
  int32_t GetDriveLayout(CStDriveLayout& layout) override;
  int32_t OpenPhysicalDisk() override;
  int32_t SendVendorCommand(CStDdiApi& command) override;
  int32_t PassThrough(const CStByteArray& command, uint8_t blockLength, bool write, CStByteArray& response) override;
  int32_t Lock(int32_t selector) override;
  int32_t Unlock(int32_t selector) override;
  int32_t Dismount(int32_t selector) override;
  int32_t SetDriveLayout(const CStDiskGeometry& geometry, uint32_t first, uint32_t end) override;
  // The device number of an open handle (the volume's or the disk's).
  int32_t GetDeviceNumber(int32_t selector, CStDeviceNumber& number);

  char DriveLetter() const { return m_letter; }
  bool VolumeOpen() const { return m_volume >= 0; }
  bool DiskOpen() const { return m_disk >= 0; }
  // The letters of the volume table, alphabetically.
  static std::u16string DriveLetters();
  // What the device reports of a sector range for a sector size; the
  // positioned read and write that every sector transfer ends in.
  virtual int32_t DeviceRead(uint64_t offset, uint8_t* bytes, size_t length);
  virtual int32_t DeviceWrite(uint64_t offset, const uint8_t* bytes, size_t length);

 protected:
  // Sends one command block to the device; 0, or the OS error of the call.
  virtual int32_t IssuePassThrough(CStPassThrough& request);
  int VolumeHandle() const { return m_volume; }
  int DiskHandle() const { return m_disk; }

 private:
  int32_t Retry(int32_t selector, int32_t failure, const std::function<bool(int)>& step);
  int32_t OpenHost(const std::string& path);
  int m_volume = -1;
  int m_disk = -1;
  bool m_volumeLocked = false;
  bool m_diskLocked = false;
  char m_letter;
  std::vector<uint8_t> m_readStaging;
  std::vector<uint8_t> m_writeStaging;
};
