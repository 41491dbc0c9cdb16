// The storage layer of the mass-storage probes: its byte arrays, the
// command blocks it sends, the transport over a host node, and the block
// device over the stand-in drive with its simulated firmware.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/FakeClock.h"
#include "support/TempRoot.h"
#include "zivudid/peripheral/usb/ddk/CStBlockDevice.h"
#include "zivudid/peripheral/usb/ddk/CStDdiApi.h"
#include "zivudid/peripheral/usb/simprobe/HSimStorageDrive.h"

namespace {

std::vector<uint8_t> Bytes(const CStByteArray& a) { return std::vector<uint8_t>(a.Data(), a.Data() + a.Count()); }

TEST(StorageByteArray, BigEndianAccessStaysInsideTheArray) {
  CStByteArray a(6);
  EXPECT_EQ(a.Write32(0x01020304, 2), 0);
  EXPECT_EQ(Bytes(a), (std::vector<uint8_t>{0, 0, 1, 2, 3, 4}));
  EXPECT_EQ(a.Write32(0xAABBCCDD, 3), ST_ERR_PAST_END);
  EXPECT_EQ(Bytes(a), (std::vector<uint8_t>{0, 0, 1, 2, 3, 4})) << "a failed write changes nothing";
  uint16_t v16 = 0;
  EXPECT_EQ(a.Read16(v16, 5), ST_ERR_PAST_END);
  EXPECT_EQ(a.Read16(v16, 3), 0);
  EXPECT_EQ(v16, 0x0203);
  bool flag = false;
  EXPECT_EQ(a.ReadFlag(flag, 6), ST_ERR_PAST_END);
  EXPECT_EQ(a.ReadFlag(flag, 5), 0);
  EXPECT_TRUE(flag);
  EXPECT_EQ(a.Write64(0x05060708, 0x01020304, 0), ST_ERR_PAST_END);
  CStByteArray eight(8);
  EXPECT_EQ(eight.Write64(0x05060708, 0x01020304, 0), 0);
  uint64_t v64 = 0;
  EXPECT_EQ(eight.Read64(v64, 0), 0);
  EXPECT_EQ(v64, 0x0102030405060708u);
  EXPECT_EQ(a.Remove(1, 2), 0);
  EXPECT_EQ(Bytes(a), (std::vector<uint8_t>{0, 2, 3, 4}));

  const uint8_t three[] = {1, 2, 3};
  CStByteArray r(three, 3);
  CStArray<uint8_t> reversed = r.Reversed();
  EXPECT_EQ(std::vector<uint8_t>(reversed.Data(), reversed.Data() + 3), (std::vector<uint8_t>{3, 2, 1}));
  const uint8_t two[] = {0x0A, 0xFF};
  EXPECT_EQ(CStByteArray(two, 2).HexTextAscii(), "0xa, 0xff");
  EXPECT_EQ(CStVersionInfo(1, 2, 30).Text(), "001.002.030");
  uint8_t out = 0;
  EXPECT_EQ(r.Get(3, out), ST_ERR_INDEX);
  EXPECT_EQ(r.Address(3), nullptr);
}

// Notes the progress a copy reports and cancels past a given byte.
struct CopyWatch {
  uint64_t total = 0, done = 0, cancelAfter = UINT64_MAX;
  int32_t calls = 0;
  static int32_t Report(void* context, uint32_t totalLow, uint32_t totalHigh, uint32_t doneLow, uint32_t doneHigh) {
    auto* w = static_cast<CopyWatch*>(context);
    w->total = uint64_t{totalHigh} << 32 | totalLow;
    w->done = uint64_t{doneHigh} << 32 | doneLow;
    ++w->calls;
    return w->done > w->cancelAfter ? 1 : 0;
  }
};

TEST(StorageFileCopy, CopiesWholeReportsProgressAndLeavesNothingWhenCancelled) {
  TempRoot root;
  const std::string from = root.Path() + "/source.bin", to = root.Path() + "/copy.bin";
  const std::string bytes(200000, 'q');
  FILE* f = std::fopen(from.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  CopyWatch watch;
  int32_t error = -1;
  ASSERT_EQ(CopyFileWithProgress(from.c_str(), to.c_str(), &CopyWatch::Report, &watch, nullptr, 0, &error), 1);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(watch.total, bytes.size());
  EXPECT_EQ(watch.done, bytes.size());
  EXPECT_GT(watch.calls, 1);
  EXPECT_EQ(CopyFileWithProgress(from.c_str(), to.c_str(), nullptr, nullptr, nullptr, ST_COPY_FAIL_IF_EXISTS, &error), 0);
  EXPECT_EQ(error, EEXIST);
  ::unlink(to.c_str());
  CopyWatch cancel;
  cancel.cancelAfter = 65536;
  EXPECT_EQ(CopyFileWithProgress(from.c_str(), to.c_str(), &CopyWatch::Report, &cancel, nullptr, 0, &error), 0);
  EXPECT_EQ(error, ECANCELED);
  EXPECT_NE(::access(to.c_str(), F_OK), 0) << "a cancelled copy leaves no file";
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(root.Path())) ++entries;
  EXPECT_EQ(entries, 1u) << "nor its temporary";
  EXPECT_EQ(CopyFileWithProgress((from + ".none").c_str(), to.c_str(), nullptr, nullptr, nullptr, 0, &error), 0);
  EXPECT_EQ(error, ENOENT);
}

struct BlockCase {
  const char* what;
  std::function<std::unique_ptr<CStDdiApi>()> make;
  std::vector<uint8_t> block;
  uint32_t response;
  bool write;
};

TEST(StorageCommands, EachCommandBuildsItsBlockAndLengths) {
  const std::vector<BlockCase> cases = {
      {"read(10)", [] { return std::make_unique<CStRead>(258, 1, 512); }, {0x28, 0, 0, 0, 1, 2, 0, 0, 1, 0}, 512, false},
      {"write(10)", [] { return std::make_unique<CStWrite>(0x01020304, 0x0203, 512); },
       {0x2A, 0, 1, 2, 3, 4, 0, 2, 3, 0}, 0, true},
      {"drive sector read", [] { return std::make_unique<CStReadLogicalDriveSector>(2, 512, 5, 1); },
       {0xC0, 0x13, 2, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 1, 0}, 512, false},
      {"drive sector write", [] { return std::make_unique<CStWriteLogicalDriveSector>(3, 512, 0x100000000ull, 2); },
       {0xC1, 0x23, 3, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0}, 0, true},
      {"inquiry", [] { return std::make_unique<CStScsiInquiry>(); }, {0x12, 0, 0, 0, 0x60, 0}, 96, false},
      {"capacity", [] { return std::make_unique<CStReadCapacity>(); }, {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 8, false},
      {"protocol", [] { return std::make_unique<CStGetProtocolVersion>(); }, {0xC0, 0x00}, 2, false},
      {"status", [] { return std::make_unique<CStGetStatus>(); }, {0xC0, 0x01}, 2, false},
      {"chip", [] { return std::make_unique<CStGetChipMajorRevId>(); }, {0xC0, 0x30}, 2, false},
      {"ping", [] { return std::make_unique<CStFilterPing>(); }, {0xC1, 0x31}, 2, false},
      {"media info", [] { return std::make_unique<CStGetLogicalMediaInfo>(8, 77); }, {0xC0, 0x02, 8}, 77, false},
      {"drive info", [] { return std::make_unique<CStGetLogicalDriveInfo>(1, 7, 0); }, {0xC0, 0x12, 1, 7}, 48, false},
      {"set drive info", [] { return std::make_unique<CStSetLogicalDriveInfo>(1, 4); }, {0xC1, 0x20, 1, 4}, 0, true},
      {"table", [] { return std::make_unique<CStGetLogicalTable>(3); }, {0xC0, 0x05, 3}, 61, false},
      {"allocate", [] { return std::make_unique<CStAllocateLogicalMedia>(0x0102); }, {0xC1, 0x06, 2}, 0, true},
      {"erase media", [] { return std::make_unique<CStEraseLogicalMedia>(); }, {0xC1, 0x07}, 0, true},
      {"erase drive", [] { return std::make_unique<CStEraseLogicalDrive>(9); }, {0xC1, 0x2F, 9}, 0, true},
  };
  for (const BlockCase& c : cases) {
    std::unique_ptr<CStDdiApi> command = c.make();
    command->Prepare();
    std::vector<uint8_t> block = c.block;
    block.resize(command->BlockLength(), 0);
    const CStByteArray& array = command->CommandArray();
    EXPECT_EQ(std::vector<uint8_t>(array.Data(), array.Data() + command->BlockLength()), block) << c.what;
    EXPECT_EQ(command->ResponseLength(), c.response) << c.what;
    EXPECT_EQ(command->IsWrite(), c.write) << c.what;
    EXPECT_EQ(command->GetLastError(), 0) << c.what;
  }
  EXPECT_EQ(CStAllocateLogicalMedia(3).CommandArray().Count(), 16u + 60u) << "20 bytes an entry after the block";
  CStWrite write(0, 1, 512);
  EXPECT_EQ(write.SetData(CStByteArray(513)), ST_ERR_DATA_TOO_LONG);
}

TEST(StorageCommands, InfoTypesFixTheAnswerAndItsReading) {
  CStGetLogicalDriveInfo unknown(0, 12, 0);
  EXPECT_EQ(unknown.GetLastError(), ST_ERR_DRIVE_INFO_TYPE);
  EXPECT_EQ(unknown.ResponseLength(), 0u);
  EXPECT_EQ(CStGetLogicalMediaInfo(10, 0).GetLastError(), ST_ERR_MEDIA_INFO_TYPE);

  CStGetLogicalMediaInfo media(1, 0);
  const uint8_t eight[] = {0, 0, 0, 1, 0, 0, 0, 2};
  ASSERT_EQ(media.ProcessResponse(CStByteArray(eight, 8)), 0);
  uint16_t v16 = 0;
  EXPECT_EQ(media.Value16(v16), ST_ERR_MEDIA_INFO_TYPE) << "a type-0 value of a type-1 answer";
  uint64_t v64 = 0;
  EXPECT_EQ(media.Value64(v64), 0);
  EXPECT_EQ(v64, 0x0000000100000002u);

  CStGetLogicalDriveInfo drive(0, 2, 0);
  const uint8_t four[] = {1, 2, 3, 4};
  ASSERT_EQ(drive.ProcessResponse(CStByteArray(four, 4)), 0);
  EXPECT_EQ(drive.Value64(v64), ST_ERR_PAST_END) << "a short answer";

  CStGetLogicalTable table(2);
  const uint8_t count[41] = {0, 2};
  ASSERT_EQ(table.ProcessResponse(CStByteArray(count, sizeof count)), 0);
  EXPECT_EQ(table.EntryCount(), 2);
  uint32_t value = 0;
  EXPECT_EQ(table.Value(7, value), ST_ERR_NOT_IN_TABLE);
}

// The stand-in drive behind a letter, with the clock the layer's retries use.
class StandInDrive : public ::testing::Test {
 protected:
  StandInDrive() : drive(root.Path() + "/probe.img", 'E', 0, 64 * 1024, 9) {
    clock->SetAutoAdvance(true);
    CStGlobals::SetPrintSink([this](const std::string& line) { printed.push_back(line); });
  }
  ~StandInDrive() override { CStGlobals::SetPrintSink(nullptr); }
  std::vector<uint8_t> ImageSector(uint32_t sector) {
    std::vector<uint8_t> bytes(512);
    int fd = ::open(drive.ImagePath().c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(::pread(fd, bytes.data(), 512, static_cast<off_t>(sector) * 512), 512);
    ::close(fd);
    return bytes;
  }

  TempRoot root;
  ScopedFakeClock clock;
  HSimStorageDrive drive;
  std::vector<std::string> printed;
};

TEST_F(StandInDrive, TheDriveIsFoundAndItsIdentificationSectorRead) {
  ASSERT_TRUE(drive.Ready());
  CStVolumeTable::SetVolume('A', {root.Path() + "/probe.img", true, nullptr});
  CStVolumeTable::SetVolume('C', {root.Path() + "/probe.img", true, nullptr});
  CStVolumeTable::SetVolume('F', {root.Path() + "/probe.img", false, nullptr});
  std::vector<char> letters{'Z'};
  EXPECT_EQ(ListRemovableDrives(letters), 1);
  EXPECT_EQ(letters, std::vector<char>{'E'}) << "never A, B or C, and never a fixed drive";
  for (char l : {'A', 'C', 'F'}) CStVolumeTable::RemoveVolume(l);

  uint8_t sector[512] = {};
  ASSERT_TRUE(ReadDriveSector('E', 1, sector));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(sector)), "URM OK");
  EXPECT_EQ(sector[7], 9);
  EXPECT_FALSE(ReadDriveSector('Q', 1, sector)) << "no drive behind the letter";

  CStDriveLetter letter('E');
  CStNTScsiBlockDevice device(letter);
  ASSERT_EQ(device.Open(), 1);
  EXPECT_EQ(device.SectorSize(), 512u);
  EXPECT_EQ(device.SectorCount(), 64u * 1024) << "65536 sectors solve exactly";
  uint8_t inquiry[96] = {};
  ASSERT_EQ(device.Inquiry(inquiry), 0);
  EXPECT_EQ(inquiry[1], 0x80) << "removable";
  uint32_t last = 0, length = 0;
  ASSERT_EQ(device.ReadCapacity(last, length), 0);
  EXPECT_EQ(last, 64u * 1024 - 1);
  EXPECT_EQ(length, 512u);
  drive.SetStatusWord(0x1234);
  uint16_t status = 0;
  ASSERT_EQ(device.GetStatus(status), 0);
  EXPECT_EQ(status, 0x1234);
  EXPECT_EQ(device.Close(), 1);
  EXPECT_EQ(device.ReadSector(1, sector), -1) << "a closed device reads nothing";
}

TEST_F(StandInDrive, CommandBlocksReachTheFirmwareAndAFailureKeepsItsSense) {
  CStVolumeTable::Volume v = *CStVolumeTable::Find('E');
  std::unique_ptr<CStScsi> firmware = v.transport('E');
  ASSERT_EQ(firmware->OpenVolume(), 0);

  // A write command's data leaves after its block and lands on the medium.
  CStWrite write(40, 1, 512);
  CStByteArray data(512);
  data.Fill(0x5A);
  ASSERT_EQ(write.SetData(data), 0);
  EXPECT_EQ(firmware->SendVendorCommand(write), 0);
  EXPECT_EQ(ImageSector(40), std::vector<uint8_t>(512, 0x5A));
  CStRead read(40, 1, 512);
  ASSERT_EQ(firmware->SendVendorCommand(read), 0);
  CStByteArray back(512);
  ASSERT_EQ(read.Data(back), 0);
  EXPECT_EQ(back, data);

  CStEraseLogicalMedia unknown;
  EXPECT_EQ(firmware->SendVendorCommand(unknown), ST_ERR_SCSI_STATUS);
  ASSERT_NE(firmware->SenseData(), nullptr);
  EXPECT_EQ(firmware->SenseData()->Count(), 18u);
  EXPECT_FALSE(firmware->SenseText().empty());
  CStRead beyond(64 * 1024, 1, 512);
  CStByteArray response(512);
  response.Fill(0xEE);
  beyond.Prepare();
  EXPECT_EQ(firmware->PassThrough(beyond.CommandArray(), 10, false, response), ST_ERR_SCSI_STATUS);
  EXPECT_EQ(Bytes(response), std::vector<uint8_t>(512, 0xEE)) << "the response is left untouched";

  CStGetLogicalDriveInfo never(0, 12, 0);
  const size_t before = drive.Operations().size();
  EXPECT_EQ(firmware->SendVendorCommand(never), ST_ERR_DRIVE_INFO_TYPE);
  EXPECT_EQ(drive.Operations().size(), before) << "an unsupported type is never sent";
}

// A drive whose sector traffic is recorded rather than done.
class RecordingTransport : public CStScsi_Nt {
 public:
  RecordingTransport() : CStScsi_Nt('R') {}
  int32_t DeviceRead(uint64_t offset, uint8_t*, size_t length) override {
    reads.push_back({offset, length});
    return 0;
  }
  int32_t DeviceWrite(uint64_t offset, const uint8_t*, size_t length) override {
    writes.push_back({offset, length});
    return 0;
  }
  std::vector<std::pair<uint64_t, size_t>> reads, writes;
};

TEST_F(StandInDrive, SectorTransfersStayWithinTheStagingBuffers) {
  // The transport reaches the disk through its physical-disk handle: open
  // it on the stand-in's image, then record instead of moving bytes.
  CStVolumeTable::SetVolume('R', {drive.ImagePath(), true, nullptr});
  RecordingTransport t;
  ASSERT_EQ(t.OpenVolume(), 0);
  ASSERT_EQ(t.OpenPhysicalDisk(), 0);
  const struct {
    uint32_t sectors;
    std::vector<size_t> pieces;
  } writes[] = {{2048, {524288, 524288}}, {1500, {524288, 243712}}, {1, {512}}};
  for (const auto& w : writes) {
    t.writes.clear();
    CStByteArray data(static_cast<size_t>(w.sectors) * 512);
    ASSERT_EQ(t.WriteSectors(data, w.sectors, 10, 512), 0);
    std::vector<size_t> pieces;
    for (auto& [offset, length] : t.writes) pieces.push_back(length);
    EXPECT_EQ(pieces, w.pieces) << w.sectors;
    EXPECT_EQ(t.writes.front().first, 10u * 512);
  }
  std::vector<uint8_t> memory(0x100000);
  ASSERT_EQ(t.ReadSectorsInto(memory.data(), 2048, 8388608, 512), 0);
  ASSERT_EQ(t.reads.size(), 2u) << "a 1 MiB read is split at the staging buffer";
  EXPECT_EQ(t.reads[0].first, 4ull << 30) << "sector 8,388,608 is 4 GiB in: a 64-bit offset";
  EXPECT_EQ(t.reads[1].first, (4ull << 30) + 0x80000);
  CStVolumeTable::RemoveVolume('R');
}

TEST(StorageVolumeTable, ASettingAddsOnlyDeviceNodesAfterC) {
  const int32_t added = CStVolumeTable::AddHostDrives("K=/dev/sdq,C=/dev/sdr,L=/tmp/x.img,M=/dev/../etc/passwd,n=/dev/sds,bad");
  EXPECT_EQ(added, 2);
  ASSERT_TRUE(CStVolumeTable::Find('K'));
  EXPECT_EQ(CStVolumeTable::Find('K')->hostPath, "/dev/sdq");
  EXPECT_TRUE(CStVolumeTable::Find('N')) << "a lower-case letter is its upper-case drive";
  for (char l : {'C', 'L', 'M'}) EXPECT_FALSE(CStVolumeTable::Find(l)) << l;
  int32_t disks = 0;
  for (int32_t n = 0; n < 100; ++n) {
    const std::string d = CStVolumeTable::PhysicalDisk(n);
    if (d == "/dev/sdq" || d == "/dev/sds") ++disks, CStVolumeTable::RemovePhysicalDisk(n);
  }
  EXPECT_EQ(disks, 2) << "each node also a physical disk";
  CStVolumeTable::RemoveVolume('K');
  CStVolumeTable::RemoveVolume('N');
}

TEST_F(StandInDrive, OpeningFailsWithTheVolumesOrTheDisksCode) {
  CStScsi_Nt missing('Q');
  EXPECT_EQ(missing.OpenVolume(), ST_ERR_OPEN_VOLUME);
  EXPECT_EQ(missing.GetSystemError(), ENOENT);

  CStVolumeTable::RemovePhysicalDisk(0);
  CStScsi_Nt orphan('E');
  EXPECT_EQ(orphan.OpenPhysicalDisk(), ST_ERR_NO_PHYSICAL_DISK) << "no disk of the volume's number";
  CStVolumeTable::SetPhysicalDisk(57, root.Path() + "/other.img");
  ::close(::open((root.Path() + "/other.img").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
  EXPECT_EQ(orphan.OpenPhysicalDisk(), ST_ERR_NO_PHYSICAL_DISK) << "another node is not the volume's disk";
  CStVolumeTable::SetPhysicalDisk(63, drive.ImagePath());
  EXPECT_EQ(orphan.OpenPhysicalDisk(), 0);
  CStVolumeTable::RemovePhysicalDisk(57);
  CStVolumeTable::RemovePhysicalDisk(63);
}

TEST_F(StandInDrive, LongWritesReportTheirProgressAndShortArraysThrow) {
  CStDriveLetter letter('E');
  CStNTScsiBlockDevice device(letter);
  ASSERT_EQ(device.Open(), 1);
  const struct {
    uint32_t sectors;
    std::vector<std::string> lines;
  } cases[] = {{4096, {"write 50%\r", "write 100%\r"}},
               {5000, {"write 40%\r", "write 81%\r", "write 100%\r"}},
               {100, {}}};
  for (const auto& c : cases) {
    printed.clear();
    CStByteArray data(static_cast<size_t>(c.sectors) * 512);
    data.Fill(static_cast<uint8_t>(c.sectors));
    ASSERT_EQ(device.WriteSectors(40, c.sectors, data), 1) << c.sectors;
    EXPECT_EQ(printed, c.lines) << c.sectors;
    EXPECT_EQ(ImageSector(40 + c.sectors - 1), std::vector<uint8_t>(512, static_cast<uint8_t>(c.sectors)));
  }
  CStByteArray small(511);
  EXPECT_THROW(device.ReadSector(1, small), std::range_error);
  EXPECT_THROW(device.WriteSector(1, small), std::range_error);
  struct NoTransport : CStScsiBlockDevice {
    using CStScsiBlockDevice::CStScsiBlockDevice;
    std::unique_ptr<CStScsi> CreateTransport() override { return nullptr; }
  };
  EXPECT_THROW(NoTransport(nullptr), std::runtime_error);
  NoTransport without(&letter);
  EXPECT_THROW(without.CreateInterface(), std::runtime_error);
}

}  // namespace
