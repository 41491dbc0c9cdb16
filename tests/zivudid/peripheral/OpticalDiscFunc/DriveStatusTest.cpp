// The MMC command layer against the simulated writer, the disc status
// service's answers, and the reader's refusal of hostile discs.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "DiscFixture.h"
#include "zivudid/peripheral/OpticalDiscFunc/discbackup/HISOWriter.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/peripheral/common/src/HPeriPal.h"

namespace {

// Drives the SCSI command functions, the ISO writer, the disc status service and the volume
// parser, and checks results, sense data and bytes. Most tests insert a medium of a chosen profile
// into the simulated drive, set a fault or a disc state on it, then call the code under test
// through the fixture's address or the letter E. The simulator is one shared instance, so its
// command log and injected faults carry over from one call to the next within a test. The last
// test needs no drive: it hands the parser an image built in memory.
class DriveStatusTest : public DiscFixture {};

TEST_F(DriveStatusTest, CommandsSendTheirCommandBlocks) {
  Insert("DVD+RW");
  uint8_t* modeData = nullptr;
  uint8_t* page = nullptr;
  // The buffer belongs to the caller and is released with delete[]. It has to outlive the whole
  // table below, because the MODE SELECT(10) case sends it back to the drive.
  ASSERT_EQ(scsiModeSense10(&address, &modeData, &page, 5, 0), 1);
  std::unique_ptr<uint8_t[]> keep(modeData);
  // Empties the log of what the insertion and the mode sense sent; otherwise the first case would
  // compare its block with one of those.
  HSimMmcDrive::Instance().TakeCommandLog();
  uint8_t buffer[252] = {};
  std::vector<uint8_t> block(2048, 9);
  uint16_t profile = 0;
  uint8_t* performance = nullptr;
  const struct {
    const char* name;
    // The lambdas capture by reference and share the buffers above, so the order of the table
    // counts: WRITE(10) sends block 7 before the two reads fetch it into the same vector.
    std::function<int()> run;
    // Fields wider than a byte stand high byte first: the write speed 11080 is 0x2B48 and appears
    // as 0x2B, 0x48.
    std::vector<uint8_t> cdb;
    int result = 1;
  } cases[] = {
      {"TEST UNIT READY", [&] { return scsiTestUnitReady(&address); }, {0x00, 0, 0, 0, 0, 0}},
      {"INQUIRY", [&] { return scsiInquiry(&address, buffer); }, {0x12, 0, 0, 0, 96, 0}},
      {"PREVENT", [&] { return scsiPreventAllow(&address, 1); }, {0x1E, 0, 0, 0, 1, 0}},
      {"READ FORMAT CAPACITIES", [&] { return scsiReadFormatCapacity(&address, buffer); },
       {0x23, 0, 0, 0, 0, 0, 0, 0, 252, 0}},
      {"READ CAPACITY", [&] { return scsiReadCapacity(&address, buffer); }, {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"SYNCHRONIZE CACHE", [&] { return scsiSynchronizeCache(&address); }, {0x35, 2, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"GET CONFIGURATION", [&] { return scsiGetConfiguration(&address, &profile); },
       {0x46, 0, 0, 0, 0, 0, 0, 0, 8, 0}},
      {"READ DISC INFORMATION", [&] { return scsiReadDiscInformation(&address, buffer); },
       {0x51, 0, 0, 0, 0, 0, 0, 0, 32, 0}},
      {"READ TRACK INFORMATION", [&] { return scsiReadTrackInformation(&address, 1, buffer); },
       {0x52, 1, 0, 0, 0, 1, 0, 0, 48, 0}},
      {"SEND OPC", [&] { return scsiSendOPCInformation(&address, 1, nullptr, 0); }, {0x54, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"CLOSE SESSION", [&] { return scsiCloseTrackSession(&address, 2, 0); }, {0x5B, 0, 2, 0, 0, 0, 0, 0, 0, 0}},
      {"SET CD SPEED", [&] { return scsiSetCDSpeed(&address, 0, 0xFFFF, 11080); },
       {0xBB, 0, 0xFF, 0xFF, 0x2B, 0x48, 0, 0, 0, 0, 0, 0}},
      {"FORMAT UNIT", [&] { return scsiFormat(&address, 0x26, 0, 0); }, {0x04, 0x11, 0, 0, 0, 0}},
      {"WRITE(10)", [&] { return scsiWrite10(&address, 7, 1, 2048, block.data()); }, {0x2A, 0, 0, 0, 0, 7, 0, 0, 1, 0}},
      {"READ(10)", [&] { return scsiRead10(&address, 7, 1, 2048, block.data()); }, {0x28, 0, 0, 0, 0, 7, 0, 0, 1, 0}},
      {"READ CD", [&] { return scsiReadCD(&address, 7, 1, 2048, block.data()); },
       {0xBE, 0, 0, 0, 0, 7, 0, 0, 1, 0x10, 0, 0}},
      {"MODE SENSE(10)", [&] {
         uint8_t* data = nullptr;
         uint8_t* p = nullptr;
         const int ok = scsiModeSense10(&address, &data, &p, 5, 0);
         delete[] data;
         return ok;
       }, {0x5A, 0, 5, 0, 0, 0, 0, 0, 8, 0}},
      {"MODE SELECT(10)", [&] { return scsiModeSelect10(&address, modeData); }, {0x55, 0x10, 0, 0, 0, 0, 0, 0, 60, 0}},
      {"GET PERFORMANCE", [&] {
         const int ok = scsiGetPerformance(&address, 3, &performance);
         delete[] performance;
         return ok;
       }, {0xAC, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0}},
      {"LOAD", [&] { return scsiLoadEject(&address, 1); }, {0x1B, 0, 0, 0, 3, 0}},
      {"START STOP UNIT", [&] { return scsiStartStopUnit(&address, 1); }, {0x1B, 0, 0, 0, 1, 0}},
      // An overwritable disc is not blanked; the command goes all the same.
      {"BLANK", [&] { return scsiBlankDisc(&address, 1, 0); }, {0xA1, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.run(), c.result) << c.name;
    auto log = HSimMmcDrive::Instance().TakeCommandLog();
    ASSERT_FALSE(log.empty()) << c.name;
    // Only the first block of each call is compared, since a call may send more: a format, for
    // one, goes on to poll the drive.
    EXPECT_EQ(log.front(), c.cdb) << c.name;
  }
  EXPECT_EQ(profile, PROFILE_DVD_PLUS_RW);
  EXPECT_EQ(block, std::vector<uint8_t>(2048, 9)) << "what WRITE(10) wrote, the reads read";
  // The last case, BLANK, failed, so this success must also clear what that failure left. The four
  // fields are ORed, so the sum is zero only when each of them is.
  ASSERT_EQ(scsiTestUnitReady(&address), 1);
  ScsiStatus st;
  scsiGetLastError(&st);
  EXPECT_EQ(st.senseKey | st.asc | st.ascq | st.flags, 0) << "a success leaves an empty status";
}

TEST_F(DriveStatusTest, BusyElevenTimesFailsTenTimesPasses) {
  Insert("CD-R");
  // Ten busy answers use up ten tries and the eleventh passes; with eleven injected, no try is
  // left and the command fails.
  HSimMmcDrive::Instance().InjectBusy(10);
  EXPECT_EQ(scsiTestUnitReady(&address), 1);
  HSimMmcDrive::Instance().InjectBusy(11);
  EXPECT_EQ(scsiTestUnitReady(&address), 0);
}

TEST_F(DriveStatusTest, WriterRetriesNotReadyAndLosesNothing) {
  Insert("DVD+RW");
  uint8_t caps[252];
  ASSERT_TRUE(scsiReadFormatCapacity(&address, caps));
  // Counting starts here so that only the format's own sleeps are seen. The fixture sets a format
  // to last three polls, and each sleeps 10 units of 10 ms: 3 x 10 = 30, with no real waiting.
  VirtualSleptTicks() = 0;
  ASSERT_TRUE(scsiFormat(&address, 0x26, 0, 0));
  EXPECT_EQ(VirtualSleptTicks(), 30u) << "100 ms after each of the three polls that found the format running";
  // 0x2A is the WRITE(10) operation code, so the refusals hit the writer's packets and not other
  // commands.
  HSimMmcDrive::Instance().InjectNotReady(3, 0x2A);
  HOpticalISOWriter writer('E', 0, 2048, nullptr, 78);
  writer.SetTotalSectors(40);
  std::vector<uint8_t> data(40 * 2048);
  // Fills each sector with its own number plus one, 1 for the first and 40 for the last, so a
  // sector lost, repeated or moved by a retry shows up in the comparison.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i / 2048 + 1);
  ASSERT_TRUE(writer.Write(data.data(), static_cast<int32_t>(data.size())));
  // 40 sectors make one full packet, blocks 0 to 31, and 8 sectors of a second, which still takes
  // blocks 32 to 63.
  EXPECT_EQ(writer.NextBlock(), 64u) << "the last packet is padded to 32 blocks";
  std::vector<uint8_t> back(40 * 2048);
  ASSERT_TRUE(scsiRead10(&address, 0, 40, 2048, back.data()));
  EXPECT_EQ(back, data);

  // Retrying has a limit: three refusals in a row are ridden out above, ten make Write report
  // failure.
  HSimMmcDrive::Instance().InjectNotReady(10, 0x2A);
  HOpticalISOWriter refused('E', 64, 2048, nullptr, 78);
  refused.SetTotalSectors(1);
  EXPECT_FALSE(refused.Write(data.data(), 2048));
}

TEST_F(DriveStatusTest, StatusFollowsTheDisc) {
  Insert("CD-R");
  HDiscStatusMng& s = HDiscStatusMng::GetInstance();
  EXPECT_EQ(s.GetDiscStatus('E'), DISC_WRITABLE);
  EXPECT_EQ(s.GetFSType('E'), DISC_FS_NONE);
  EXPECT_EQ(s.GetDiscType('E'), 4);
  // The same disc is asked again after each change, so the service has to notice a disc closed
  // while it stays in the drive.
  HSimMmcDrive::Instance().SetFinalised(true);
  EXPECT_EQ(s.GetDiscStatus('E'), DISC_CLOSED);
  HSimMmcDrive::Instance().SetFinalised(false);
  HSimMmcDrive::Instance().SetReportedBlockLength(512);
  uint8_t info[32];
  ASSERT_TRUE(scsiReadDiscInformation(&address, info));
  HSimMmcDrive::Instance().SetReportedBlockLength(2048);
  EXPECT_TRUE(s.Eject('E'));
  EXPECT_EQ(s.GetDiscStatus('E'), DISC_NOT_READY);
}

TEST_F(DriveStatusTest, RecognitionSequenceDecidesTheFileSystem) {
  // An ISO volume descriptor set, and then a UDF recognition sequence too.
  std::vector<uint8_t> image(40 * 2048, 0);
  // Writes the start of a descriptor: the type in byte 0 and the five identifier characters from
  // byte 1, without the string's ending zero.
  auto put = [&](int block, uint8_t type, const char* id) {
    image[static_cast<size_t>(block) * 2048] = type;
    std::memcpy(&image[static_cast<size_t>(block) * 2048 + 1], id, 5);
  };
  // ISO 9660 descriptors begin at block 16, and type 255 ends the set.
  put(16, 1, "CD001");
  put(17, 255, "CD001");
  root.WriteFile("D:\\README", "");  // the image's folder
  // The order matters, as the image is shared: the second case adds the UDF marks behind the ISO
  // set that is still there, and UDF must win.
  const struct {
    bool udf;
    int32_t fs;
  } cases[] = {{false, DISC_FS_ISO9660}, {true, DISC_FS_UDF}};
  for (const auto& c : cases) {
    if (c.udf) {
      put(18, 0, "BEA01");
      put(19, 0, "NSR02");
      put(20, 0, "TEA01");
    }
    HSimMmcDrive::Instance().Unload();
    {
      std::ofstream(Image(), std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                                     static_cast<std::streamsize>(image.size()));
      std::ofstream(Image() + ".state") << "sim-mmc-medium 1\nprofile 8\n";
    }
    Insert("CD-ROM");
    EXPECT_EQ(HDiscStatusMng::GetInstance().GetFSType('E'), c.fs) << c.udf;
  }
}

TEST_F(DriveStatusTest, EraseBlanksARewritableDisc) {
  Insert("CD-RW");
  HDiscStatusMng& s = HDiscStatusMng::GetInstance();
  EXPECT_TRUE(s.EraseDisc('E')) << "a blank disc needs no erase";
  std::vector<uint8_t> block(32 * 2048, 7);
  // Blocks 0 to 31 are taken, so the next writable address is 32 and a write at 64 would leave a
  // gap.
  ASSERT_TRUE(scsiWrite10(&address, 0, 32, 2048, block.data()));
  EXPECT_FALSE(scsiWrite10(&address, 64, 32, 2048, block.data())) << "write-once media take only the next address";
  ASSERT_TRUE(scsiCloseTrackSession(&address, 1, 1));
  ASSERT_TRUE(scsiCloseTrackSession(&address, 2, 0));
  // Closing the session leaves the written track and a new one open behind it; the erase brings
  // that back to a single track writable from block 0.
  EXPECT_EQ(HSimMmcDrive::Instance().Tracks().size(), 2u);
  EXPECT_TRUE(s.EraseDisc('E'));
  ASSERT_EQ(HSimMmcDrive::Instance().Tracks().size(), 1u);
  EXPECT_EQ(HSimMmcDrive::Instance().Tracks().front().nwa, 0u);
  HSimMmcDrive::Instance().Unload();
  // The state file describes the medium, so it goes only after the unload and before the next
  // insertion.
  std::remove((Image() + ".state").c_str());  // another disc in the tray
  Insert("CD-R");
  EXPECT_FALSE(s.EraseDisc('E'));
  EXPECT_EQ(s.GetError(), 51);
}

TEST_F(DriveStatusTest, HostileVolumesAreRefused) {
  InstallHostPeriPal();
  std::vector<uint8_t> image(40 * 2048, 0);
  uint8_t* pvd = image.data() + 16 * 2048;
  pvd[0] = 1;
  std::memcpy(pvd + 1, "CD001", 5);
  HIsoVolume v;
  // No terminator within the image: the walk ends at the image's end.
  EXPECT_FALSE(ParseIsoVolumeImage(image.data(), image.size(), v));
  uint8_t* term = image.data() + 17 * 2048;
  term[0] = 255;
  std::memcpy(term + 1, "CD001", 5);
  EXPECT_FALSE(ParseIsoVolumeImage(image.data(), image.size(), v));
  EXPECT_EQ(v.error, 52) << "no path table";
  // In the volume descriptor, the path table's size is at byte 132 and its block number at 140.
  PutLE32(pvd + 132, 0xFFFFFFF0u);  // a path table larger than any disc
  PutLE32(pvd + 140, 20);
  EXPECT_FALSE(ParseIsoVolumeImage(image.data(), image.size(), v));
  EXPECT_EQ(v.error, 56);
  // Ten bytes hold exactly the root's entry: 8 fixed bytes, a name of one byte and one of padding.
  PutLE32(pvd + 132, 10);
  PutLE32(pvd + 158, 21);  // a root directory whose records claim too much
  uint8_t* table = image.data() + 20 * 2048;
  table[0] = 1;
  PutLE32(table + 2, 21);
  PutLE16(table + 6, 1);
  uint8_t* dir = image.data() + 21 * 2048;
  dir[0] = 34;
  // The folder claims about 2 GiB, while the whole image is 40 x 2048 = 81920 bytes.
  PutLE32(dir + 10, 0x7FFFFFFF);
  dir[68] = 200;
  dir[68 + 32] = 250;
  // Lengths that are wrong inside a folder do not fail the volume: its descriptors and path table
  // now hold together, and the parse accepts it.
  EXPECT_TRUE(ParseIsoVolumeImage(image.data(), image.size(), v));
}

}  // namespace
