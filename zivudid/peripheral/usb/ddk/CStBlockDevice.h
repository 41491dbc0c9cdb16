#pragma once
// Sector access to a probe's removable drive. The drives themselves come
// from an installed drive source; without one no removable drive exists.
#include <cstdint>
#include <vector>

constexpr int32_t ST_SECTOR_BYTES = 512;

// One removable drive as the host reaches it.
class HProbeDrive {
 public:
  virtual ~HProbeDrive() = default;
  virtual bool Open() = 0;
  virtual void Close() = 0;
  // n sectors from sector s; false when they could not all be read.
  virtual bool Read(uint32_t sector, uint32_t count, uint8_t* buffer) = 0;
  virtual bool Write(uint32_t sector, const uint8_t* buffer) = 0;
};

class HProbeDriveSource {
 public:
  virtual ~HProbeDriveSource() = default;
  // The letters above C of the removable drives, in the system's order.
  virtual int32_t ListRemovableDrives(std::vector<char>& letters) = 0;
  // The drive of a letter (owned by the source), or null.
  virtual HProbeDrive* Drive(char letter) = 0;
};

// The installed source (null: none); not owned.
void InstallProbeDriveSource(HProbeDriveSource* source);
HProbeDriveSource* GetProbeDriveSource();

class CStDriveLetter {
 public:
  explicit CStDriveLetter(char letter) : m_letter(letter) {}
  char Letter() const { return m_letter; }

 private:
  char m_letter;
};

class CStNTScsiBlockDevice {
 public:
  explicit CStNTScsiBlockDevice(const CStDriveLetter& drive) : m_letter(drive.Letter()) {}
  ~CStNTScsiBlockDevice() { Close(); }
  // Negative results on failure, as the storage layer reports them.
  int32_t Open();
  int32_t Close();
  int32_t ReadSector(uint32_t sector, uint8_t* buffer);
  int32_t WriteSector(uint32_t sector, const uint8_t* buffer);
  int32_t ReadSectors(uint32_t sector, uint32_t count, uint8_t* buffer);

 private:
  char m_letter;
  HProbeDrive* m_drive = nullptr;
};

int32_t ListRemovableDrives(std::vector<char>& letters);
// Opens a block device on the letter, reads one sector and closes it.
bool ReadDriveSector(char letter, uint32_t sector, uint8_t* buffer);
