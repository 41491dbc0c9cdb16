#pragma once
// The sectors that make a blank disk one FAT volume, built in memory: the
// master boot record, the volume's boot sector (FAT12, FAT16 or FAT32) and,
// for FAT32, its information and third boot sectors; the first bytes of
// the allocation table; and the cylinder/head/sector geometry they need.
#include "zivudid/peripheral/usb/ddk/CStBase.h"

class CStBlockDevice;

struct StGeometry {
  uint32_t total = 0;
  uint16_t heads = 0;
  uint8_t sectorsPerTrack = 0;
  uint16_t cylinders = 0;
  uint32_t remainder = 0;
  uint32_t covered = 0;
  bool exact = false;
};

// The cylinders, heads and sectors that cover most of n sectors (an exact
// product first); ST_ERR_GEOMETRY for none.
int32_t SolveGeometry(uint32_t sectors, StGeometry& geometry);

constexpr int32_t ST_FAT12 = 0;
constexpr int32_t ST_FAT16 = 1;
constexpr int32_t ST_FAT32 = 2;

class CStSDisk : public CStBase {
 public:
  CStSDisk(uint32_t totalSectors, uint32_t volumeSectors, uint32_t firstSector, uint16_t bytesPerSector,
           const uint8_t* label, size_t labelLength, bool forceFat16, uint8_t partitionIndex, std::string name);
  // Repeats the construction's steps from the stored sizes.
  int32_t Rebuild();
  // Recomputes only the two CHS fields of the partition entry.
  int32_t RefreshPartitionChs();
  // Writes the first bytes of the allocation table into the array.
  int32_t WriteFatStart(CStByteArray& fat) const;
  // Puts the built sectors on a device: the master boot record when the
  // volume does not start at sector 0, the boot sectors (FAT32: with their
  // backup at 6), the start of both tables and an empty root directory.
  // 1 on success, else the device's failure.
  int32_t WriteTo(CStBlockDevice& device) const;

  int32_t FatType() const { return m_fatType; }
  const uint8_t* MasterBootRecord() const { return m_mbr; }
  const uint8_t* BootSector() const { return m_boot; }
  const uint8_t* InformationSector() const { return m_info; }
  const uint8_t* ThirdBootSector() const { return m_third; }
  uint32_t RootDirectorySectors() const { return m_rootSectors; }
  uint32_t GeometryRemainder() const { return m_geometry.remainder; }
  const StGeometry& Geometry() const { return m_geometry; }
  // Sector x (counted from 1) as the three bytes of a partition-table field.
  int32_t SectorToChs(uint32_t sector, uint8_t (&chs)[3]) const;

 private:
  int32_t Build();
  void BuildBootSector();
  int32_t BuildMasterBootRecord();
  uint32_t m_total, m_volume, m_first;
  uint16_t m_bytesPerSector;
  uint8_t m_label[11] = {};
  bool m_forceFat16;
  uint8_t m_partition;
  int32_t m_fatType = ST_FAT12;
  StGeometry m_geometry;
  uint32_t m_rootSectors = 0;
  uint8_t m_mbr[512] = {};
  uint8_t m_boot[512] = {};
  uint8_t m_info[512] = {};
  uint8_t m_third[512] = {};
};
