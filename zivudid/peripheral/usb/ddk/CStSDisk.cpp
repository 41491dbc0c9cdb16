#include "zivudid/peripheral/usb/ddk/CStSDisk.h"

#include <algorithm>
#include <cstring>

#include "zivudid/peripheral/usb/ddk/CStBlockDevice.h"

namespace {
struct Chs {
  uint32_t c, h, s;
};

// The triple before (c, h, s) in the enumeration's order.
bool Previous(Chs t, Chs& before) {
  if (t.s > 1) {
    before = {t.c, t.h, t.s - 1};
  } else if (t.h > 1) {
    before = {t.c, t.h - 1, 63};
  } else if (t.c > 1) {
    before = {t.c - 1, 256, 63};
  } else {
    return false;
  }
  return true;
}

void Put16(uint8_t* p, uint32_t v) { p[0] = static_cast<uint8_t>(v), p[1] = static_cast<uint8_t>(v >> 8); }
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Sectors per cluster: the first row whose limit is not below the size.
uint8_t SectorsPerCluster(int32_t type, uint32_t sectors) {
  struct Row {
    uint32_t limit;
    uint8_t perCluster;
  };
  static const Row fat16[] = {{8400, 0},     {65536, 1},    {131072, 2},  {262144, 4},     {524288, 8},
                              {1048576, 16}, {2097152, 32}, {4194304, 64}, {0xFFFFFFFF, 0}};
  static const Row fat32[] = {{66600, 0},    {131072, 1},    {262144, 2},   {532480, 4},
                              {16777216, 8}, {33554432, 16}, {67108864, 32}, {0xFFFFFFFF, 64}};
  if (type == ST_FAT12) return 8;
  const Row* begin = type == ST_FAT16 ? std::begin(fat16) : std::begin(fat32);
  const Row* end = type == ST_FAT16 ? std::end(fat16) : std::end(fat32);
  for (const Row* r = begin; r != end; ++r)
    if (r->limit >= sectors) return r->perCluster;
  return 0;
}
}  // namespace

int32_t SolveGeometry(uint32_t n, StGeometry& g) {
  g = StGeometry{};
  g.total = n;
  Chs best{0, 0, 0};
  bool found = false;
  uint64_t bestRemainder = UINT64_MAX;
  if (n >= 0xFC0000) {
    best = {1024, 255, 63}, found = true;
  } else {
    bool past = false;  // (c, 1, 1) exceeds: so does everything after it
    for (uint32_t c = 1; c <= 1024 && !g.exact && !past; ++c) {
      for (uint32_t h = 1; h <= 256 && !g.exact; ++h) {
        uint32_t s = 1;
        for (; s <= 63; ++s) {
          const uint64_t p = static_cast<uint64_t>(c) * h * s;
          if (p == n) {
            best = {c, h, s}, found = true, g.exact = true;
            break;
          }
          if (p > n) {
            Chs before{};
            if (!Previous({c, h, s}, before)) {
              CStGlobals::Print("ERROR - bad CHS solution\r\n");
              return ST_ERR_GEOMETRY;
            }
            const uint64_t product = static_cast<uint64_t>(before.c) * before.h * before.s;
            if (product <= n && n - product < bestRemainder) bestRemainder = n - product, best = before, found = true;
            break;
          }
        }
        if (s == 1 && !g.exact) {
          // Larger head counts of this cylinder count exceed as well.
          past = h == 1;
          break;
        }
      }
    }
  }
  if (!found) {
    CStGlobals::Print("ERROR - bad CHS solution\r\n");
    return ST_ERR_GEOMETRY;
  }
  g.cylinders = static_cast<uint16_t>(best.c);
  g.heads = static_cast<uint16_t>(best.h);
  g.sectorsPerTrack = static_cast<uint8_t>(best.s);
  g.remainder = n - best.c * best.h * best.s;
  g.covered = n - g.remainder;
  return 0;
}

CStSDisk::CStSDisk(uint32_t totalSectors, uint32_t volumeSectors, uint32_t firstSector, uint16_t bytesPerSector,
                   const uint8_t* label, size_t labelLength, bool forceFat16, uint8_t partitionIndex, std::string name)
    : CStBase(std::move(name)),
      m_total(totalSectors),
      m_volume(volumeSectors),
      m_first(firstSector),
      m_bytesPerSector(bytesPerSector),
      m_forceFat16(forceFat16),
      m_partition(static_cast<uint8_t>(partitionIndex & 3)) {
  if (label) std::memcpy(m_label, label, std::min<size_t>(labelLength, sizeof m_label));
  SetLastError(Build());
}

int32_t CStSDisk::Rebuild() {
  int32_t r = Build();
  SetLastError(r);
  return r;
}

int32_t CStSDisk::Build() {
  const uint64_t bytes = static_cast<uint64_t>(m_total) * m_bytesPerSector;
  m_fatType = bytes <= 0x400000 ? ST_FAT12 : bytes <= 0x2000000 ? ST_FAT16 : ST_FAT32;
  if (m_forceFat16) m_fatType = ST_FAT16;
  int32_t result = SolveGeometry(m_total, m_geometry);
  if (result == 0) BuildBootSector();
  int32_t mbr = BuildMasterBootRecord();
  if (result == 0) result = mbr;
  const uint32_t rootEntries = m_fatType == ST_FAT32 ? 0 : 512;
  m_rootSectors = m_fatType == ST_FAT32 ? m_boot[13] : rootEntries * 32 / std::max<uint16_t>(m_bytesPerSector, 1);
  return result;
}

void CStSDisk::BuildBootSector() {
  std::memset(m_boot, 0, sizeof m_boot);
  std::memset(m_info, 0, sizeof m_info);
  std::memset(m_third, 0, sizeof m_third);
  const bool fat32 = m_fatType == ST_FAT32;
  const uint32_t bps = std::max<uint16_t>(m_bytesPerSector, 1);
  const uint8_t perCluster = SectorsPerCluster(m_fatType, m_volume);
  const uint32_t reserved = fat32 ? 32 : 1;
  const uint32_t rootEntries = fat32 ? 0 : 512;
  const uint32_t rootSectors = (rootEntries * 32 + bps - 1) / bps;
  uint32_t d = 256u * perCluster + 2;
  if (fat32) d /= 2;
  const uint64_t used = static_cast<uint64_t>(rootSectors) + reserved;
  const uint32_t fatSectors =
      m_volume > used ? static_cast<uint32_t>((m_volume - used + d - 1) / d) : 0;

  m_boot[0] = 0xEB, m_boot[1] = 0x3E, m_boot[2] = 0x90;
  std::memcpy(m_boot + 3, "MSWIN4.1", 8);
  Put16(m_boot + 11, m_bytesPerSector);
  m_boot[13] = perCluster;
  Put16(m_boot + 14, reserved);
  m_boot[16] = 2;
  Put16(m_boot + 17, rootEntries);
  const bool small = m_volume < 0x2000000 / bps;
  Put16(m_boot + 19, small ? m_volume : 0);
  m_boot[21] = 0xF8;
  Put16(m_boot + 22, fat32 ? 0 : fatSectors);
  Put16(m_boot + 24, m_geometry.sectorsPerTrack);
  Put16(m_boot + 26, m_geometry.heads);
  Put32(m_boot + 28, m_first);
  Put32(m_boot + 32, small ? 0 : m_volume);
  if (fat32) {
    Put32(m_boot + 36, fatSectors);
    Put32(m_boot + 44, 2);
    Put16(m_boot + 48, 1);
    Put16(m_boot + 50, 6);
    m_boot[64] = 0x80;
    m_boot[66] = 0x29;
    std::memcpy(m_boot + 71, m_label, sizeof m_label);
    std::memcpy(m_boot + 82, "FAT32   ", 8);
    Put32(m_info, 0x41615252);
    Put32(m_info + 484, 0x61417272);
    Put32(m_info + 488, 0xFFFFFFFF);
    Put32(m_info + 492, 0xFFFFFFFF);
    Put32(m_info + 508, 0xAA550000);
    m_third[510] = 0x55, m_third[511] = 0xAA;
  } else {
    m_boot[36] = 0x80;
    m_boot[38] = 0x29;
    std::memcpy(m_boot + 43, m_label, sizeof m_label);
    std::memcpy(m_boot + 54, m_fatType == ST_FAT12 ? "FAT12   " : "FAT16   ", 8);
  }
  m_boot[510] = 0x55, m_boot[511] = 0xAA;
}

int32_t CStSDisk::SectorToChs(uint32_t x, uint8_t (&chs)[3]) const {
  uint32_t c = 0, h = 0, s = 0;
  if (x >= 0xFB0401) {
    c = 1022, h = 254, s = 63;
  } else {
    const uint32_t spt = m_geometry.sectorsPerTrack, heads = m_geometry.heads;
    if (x == 0 || spt == 0 || heads == 0) return ST_ERR_CHS;
    s = (x - 1) % spt + 1;
    const uint32_t track = (x - s) / spt;
    h = track % heads;
    c = track / heads;
    if (c >= m_geometry.cylinders) return ST_ERR_CHS;
  }
  chs[0] = static_cast<uint8_t>(h);
  chs[1] = static_cast<uint8_t>((c >> 8 & 3) << 6 | s);
  chs[2] = static_cast<uint8_t>(c);
  return 0;
}

int32_t CStSDisk::RefreshPartitionChs() {
  uint8_t* e = m_mbr + 446 + 16 * m_partition;
  uint8_t first[3], last[3];
  if (SectorToChs(m_first + 1, first) != 0 || SectorToChs(m_first + m_volume, last) != 0) return ST_ERR_CHS;
  std::memcpy(e + 1, first, 3);
  std::memcpy(e + 5, last, 3);
  return 0;
}

int32_t CStSDisk::BuildMasterBootRecord() {
  std::memset(m_mbr, 0, sizeof m_mbr);
  uint8_t* e = m_mbr + 446 + 16 * m_partition;
  e[0] = 0x80;
  e[4] = m_fatType == ST_FAT12 ? 0x01 : m_fatType == ST_FAT16 ? 0x06 : 0x0B;
  Put32(e + 8, m_first);
  Put32(e + 12, m_volume);
  m_mbr[510] = 0x55, m_mbr[511] = 0xAA;
  return RefreshPartitionChs();
}

int32_t CStSDisk::WriteFatStart(CStByteArray& fat) const {
  static const uint8_t fat12[] = {0xF8, 0xFF, 0xFF};
  static const uint8_t fat16[] = {0xF8, 0xFF, 0xFF, 0xFF};
  static const uint8_t fat32[] = {0xF8, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF, 0xFF, 0x0F};
  switch (m_fatType) {
    case ST_FAT12:
      return fat.WriteBytes(fat12, sizeof fat12, 0);
    case ST_FAT16:
      return fat.WriteBytes(fat16, sizeof fat16, 0);
    case ST_FAT32:
      return fat.WriteBytes(fat32, sizeof fat32, 0);
    default:
      return ST_ERR_FAT_TYPE;
  }
}

int32_t CStSDisk::WriteTo(CStBlockDevice& device) const {
  if (GetLastError() != 0) return GetLastError();
  if (device.SectorSize() != m_bytesPerSector) return ST_FAILED;
  const bool fat32 = m_fatType == ST_FAT32;
  const uint32_t reserved = fat32 ? 32 : 1;
  const uint32_t fatSectors = fat32 ? static_cast<uint32_t>(m_boot[36] | m_boot[37] << 8 | m_boot[38] << 16) |
                                          static_cast<uint32_t>(m_boot[39]) << 24
                                    : static_cast<uint32_t>(m_boot[22] | m_boot[23] << 8);
  const uint32_t rootSectors = fat32 ? m_boot[13] : 512 * 32 / m_bytesPerSector;
  int32_t r = 1;
  auto put = [&](uint32_t sector, const uint8_t* bytes) {
    if (r >= 0) r = device.WriteSector(sector, bytes);
  };
  if (m_first > 0) put(0, m_mbr);
  put(m_first, m_boot);
  if (fat32) {
    for (uint32_t copy : {0u, 6u}) {
      put(m_first + copy, m_boot);
      put(m_first + copy + 1, m_info);
      put(m_first + copy + 2, m_third);
    }
  }
  CStByteArray fat(m_bytesPerSector);
  if (WriteFatStart(fat) != 0) return ST_ERR_FAT_TYPE;
  for (uint32_t table = 0; table < 2; ++table) put(m_first + reserved + table * fatSectors, fat.Data());
  // The root directory (FAT32: the first cluster) starts empty.
  fat.Clear();
  const uint32_t root = m_first + reserved + 2 * fatSectors;
  for (uint32_t i = 1; i < rootSectors; ++i) put(root + i, fat.Data());
  // A labelled volume names itself in its root directory too, as readers
  // of the volume expect: an entry of the label with the volume attribute.
  if (std::any_of(std::begin(m_label), std::end(m_label), [](uint8_t b) { return b != 0; })) {
    for (size_t i = 0; i < sizeof m_label; ++i) fat.Set(i, m_label[i] ? m_label[i] : ' ');
    fat.Set(11, 0x08);
  }
  put(root, fat.Data());
  return r < 0 ? r : 1;
}
