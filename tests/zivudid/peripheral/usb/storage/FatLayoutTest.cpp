// The FAT volume layout builder: geometry, the choice of FAT type and
// cluster size, the partition entry; and a volume it lays out through the
// block device, checked by the host's own FAT tools.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "support/FakeClock.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/peripheral/usb/ddk/CStBlockDevice.h"
#include "zivudid/peripheral/usb/ddk/CStSDisk.h"

namespace {

uint32_t Le32(const uint8_t* p) { return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | uint32_t{p[3]} << 24; }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

TEST(FatLayout, GeometryIsTheFirstExactTripleElseTheClosest) {
  const struct {
    uint32_t sectors;
    uint16_t cylinders, heads;
    uint8_t perTrack;
    uint32_t remainder;
    bool exact;
  } cases[] = {{1032192, 64, 256, 63, 0, true},
               {2000, 1, 40, 50, 0, true},
               {123457, 643, 4, 48, 1, false},
               {20000000, 1024, 255, 63, 20000000 - 1024 * 255 * 63, false}};
  for (const auto& c : cases) {
    StGeometry g;
    ASSERT_EQ(SolveGeometry(c.sectors, g), 0) << c.sectors;
    EXPECT_EQ(g.cylinders, c.cylinders) << c.sectors;
    EXPECT_EQ(g.heads, c.heads) << c.sectors;
    EXPECT_EQ(g.sectorsPerTrack, c.perTrack) << c.sectors;
    EXPECT_EQ(g.remainder, c.remainder) << c.sectors;
    EXPECT_EQ(g.covered, c.sectors - c.remainder) << c.sectors;
    EXPECT_EQ(g.exact, c.exact) << c.sectors;
  }
  std::vector<std::string> printed;
  CStGlobals::SetPrintSink([&](const std::string& line) { printed.push_back(line); });
  StGeometry none;
  EXPECT_EQ(SolveGeometry(0, none), ST_ERR_GEOMETRY);
  CStGlobals::SetPrintSink(nullptr);
  EXPECT_EQ(printed, std::vector<std::string>{"ERROR - bad CHS solution\r\n"});
}

TEST(FatLayout, SizeChoosesTheTypeAndTheClusterSize) {
  const struct {
    uint32_t sectors;
    bool force16;
    int32_t type;
    uint8_t perCluster;
    bool sixteenBitTotal;
  } cases[] = {{8000000, false, ST_FAT32, 8, false}, {8388608, false, ST_FAT32, 8, false},
               {5000, true, ST_FAT16, 0, true},      {40000, true, ST_FAT16, 1, true},
               {65536, false, ST_FAT16, 1, false},   {65535, false, ST_FAT16, 1, true},
               {8000, false, ST_FAT12, 8, true}};
  for (const auto& c : cases) {
    CStSDisk disk(c.sectors, c.sectors, 0, 512, reinterpret_cast<const uint8_t*>("PROBE"), 5, c.force16, 0, "CStSDisk");
    ASSERT_EQ(disk.GetLastError(), 0) << c.sectors;
    EXPECT_EQ(disk.FatType(), c.type) << c.sectors;
    const uint8_t* boot = disk.BootSector();
    EXPECT_EQ(boot[13], c.perCluster) << c.sectors;
    EXPECT_EQ(Le16(boot + 19), c.sixteenBitTotal ? c.sectors : 0u) << c.sectors;
    EXPECT_EQ(Le32(boot + 32), c.sixteenBitTotal ? 0u : c.sectors) << c.sectors;
    EXPECT_EQ(boot[510] << 8 | boot[511], 0x55AA);
  }
}

TEST(FatLayout, ThePartitionEntryAddressesTheVolume) {
  // 2,000 sectors: 1 cylinder of 40 heads of 50 sectors.
  CStSDisk disk(2000, 1900, 100, 512, nullptr, 0, false, 1, "CStSDisk");
  ASSERT_EQ(disk.GetLastError(), 0);
  const uint8_t* e = disk.MasterBootRecord() + 446 + 16;
  EXPECT_EQ(e[0], 0x80);
  EXPECT_EQ(e[4], 0x01) << "1 MB: FAT12";
  // Sector 101: head 2, sector 1; sector 2000: head 39, sector 50.
  EXPECT_EQ(std::vector<uint8_t>(e + 1, e + 4), (std::vector<uint8_t>{2, 1, 0}));
  EXPECT_EQ(std::vector<uint8_t>(e + 5, e + 8), (std::vector<uint8_t>{39, 50, 0}));
  EXPECT_EQ(Le32(e + 8), 100u);
  EXPECT_EQ(Le32(e + 12), 1900u);
  uint8_t chs[3];
  EXPECT_EQ(disk.SectorToChs(2001, chs), ST_ERR_CHS) << "beyond the geometry";
  CStByteArray fat(16);
  ASSERT_EQ(disk.WriteFatStart(fat), 0);
  EXPECT_EQ(fat.HexTextAscii().substr(0, 20), "0xf8, 0xff, 0xff, 0x");
}

// A FAT32 volume of 8,000,000 sectors laid out on an image through the
// block device is one the host's FAT checker and reader accept.
TEST(FatLayout, AFat32VolumeOnTheDevicePassesTheHostsChecks) {
  if (!ProgramAvailable("fsck.fat") || !ProgramAvailable("mdir")) GTEST_SKIP() << "dosfstools or mtools missing";
  TempRoot root;
  ScopedFakeClock clock;
  clock->SetAutoAdvance(true);
  const std::string image = root.Path() + "/volume.img";
  int fd = ::open(image.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
  ASSERT_EQ(::ftruncate(fd, 8000000ll * 512), 0);
  ::close(fd);
  CStVolumeTable::SetVolume('G', {image, true, nullptr});
  CStVolumeTable::SetPhysicalDisk(5, image);
  {
    CStDriveLetter letter('G');
    CStNTScsiBlockDevice device(letter);
    ASSERT_EQ(device.Open(), 1);
    EXPECT_EQ(device.SectorCount(), 8000000u);
    const uint8_t label[] = "HALCYRA PRB";
    CStSDisk disk(device.SectorCount(), device.SectorCount(), 0, 512, label, 11, false, 0, "CStSDisk");
    ASSERT_EQ(disk.FatType(), ST_FAT32);
    EXPECT_EQ(disk.WriteTo(device), 1);
    EXPECT_EQ(device.Close(), 1);
  }
  CStVolumeTable::RemoveVolume('G');
  CStVolumeTable::RemovePhysicalDisk(5);
  const ProgramResult check = RunProgram({"fsck.fat", "-n", image});
  EXPECT_EQ(check.status, 0) << check.out;
  const ProgramResult listing = RunProgram({"mdir", "-i", image, "::"});
  EXPECT_EQ(listing.status, 0) << listing.out;
  EXPECT_NE(listing.out.find("HALCYRA PRB"), std::string::npos) << listing.out;
}

}  // namespace
