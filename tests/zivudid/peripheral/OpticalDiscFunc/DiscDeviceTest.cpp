// The device and session layer over the simulated writer: opening, the
// device errors the drive's sense data give, sessions on write-once discs,
// erasing and formatting, the burn error log, and the presence poller.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <sstream>
#include <thread>
#include <vector>

#include "DiscFixture.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/OpticalDiscFunc/Dvdrw/HSgIoTransport.h"
#include "zivudid/peripheral/OpticalDiscFunc/HDiscPresencePoller.h"
#include "zivudid/peripheral/file/HFileText.h"

namespace {

class DiscDeviceTest : public DiscFixture {
 protected:
  void Open(DiscDevice& d) { ASSERT_EQ(initDevice(0, 0, &d), DEV_OK); }
};

TEST_F(DiscDeviceTest, OpeningReadsTheDiscAndItsTracks) {
  const struct {
    const char* profile;
    int32_t mediumClass;
    uint16_t tracks;
  } cases[] = {{"CD-R", MEDIUM_WRITE_ONCE, 1}, {"CD-RW", MEDIUM_WRITE_ONCE, 1}, {"DVD+RW", MEDIUM_REWRITABLE, 1},
               {"DVD-RAM", MEDIUM_REWRITABLE, 1}, {"DVD-R", MEDIUM_WRITE_ONCE, 1}};
  for (const auto& c : cases) {
    HSimMmcDrive::Instance().Unload();
    std::remove((Image() + ".state").c_str());
    Insert(c.profile);
    DiscDevice d;
    ASSERT_EQ(initDevice(0, 0, &d), DEV_OK) << c.profile;
    EXPECT_EQ(d.kind, DEVICE_OPEN) << c.profile;
    EXPECT_EQ(d.mediumClass, c.mediumClass) << c.profile;
    EXPECT_EQ(d.profile, SimProfileFromName(c.profile));
    EXPECT_EQ(d.sectorLength, 2048u);
    EXPECT_EQ(d.packetSize, 32u);
    ASSERT_EQ(d.trackCount, c.tracks) << c.profile;
    EXPECT_EQ(d.tracks.size(), c.tracks);
    EXPECT_EQ(d.tracks[0].trackNumber, 1);
    if (c.mediumClass == MEDIUM_REWRITABLE) {
      EXPECT_GT(d.formattableBlocks, 0u) << c.profile;
    }
    EXPECT_EQ(closeDevice(&d), DEV_OK);
    EXPECT_TRUE(d.tracks.empty());
  }
}

// What the drive's sense data become, and that a failed open leaves
// nothing behind.
TEST_F(DiscDeviceTest, SenseDataBecomeDeviceErrors) {
  Insert("CD-R");
  HSimMmcDrive& sim = HSimMmcDrive::Instance();
  DiscDevice d;
  sim.SetReportedBlockLength(512);
  EXPECT_EQ(initDevice(0, 0, &d), DEV_BAD_SECTOR_LENGTH);
  EXPECT_EQ(d.kind, DEVICE_UNUSABLE);
  EXPECT_EQ(d.trackCount, 1) << "the track table was read first";
  EXPECT_TRUE(d.tracks.empty());
  sim.SetReportedBlockLength(2048);

  sim.SetRemoved(true);
  VirtualSleptTicks() = 0;
  EXPECT_EQ(initDevice(0, 0, &d), DEV_NO_MEDIUM);
  EXPECT_EQ(d.kind, DEVICE_NOT_READY);
  EXPECT_EQ(VirtualSleptTicks(), 300u) << "31 polls, 100 ms apart";
  sim.SetRemoved(false);

  sim.InjectNotReady(40, 0x00);
  EXPECT_EQ(testUnitReady(&address, 3), DEV_NOT_READY);
  sim.InjectNotReady(3, 0x00);
  EXPECT_EQ(testUnitReady(&address, 3), DEV_OK) << "ready at the fourth poll";

  HSimMmcDrive::Instance().Unload();
  std::remove((Image() + ".state").c_str());
  Insert("DVD+RW");
  Open(d);
  std::vector<uint8_t> block(2048, 1);
  EXPECT_EQ(writeDisk(&d, 0, 1, block.data()), DEV_NOT_FORMATTED);
  sim.SetFormatDuration(1000);
  ASSERT_TRUE(scsiFormat(&address, 0x26, 0, 0) == 0);
  EXPECT_EQ(readDisk(&d, 0, 1, block.data()), DEV_FORMATTING);
}

// A unit is ready only when its sense carries no key: a drive that turns
// TEST UNIT READY down while it becomes ready, or one that accepts the
// command but leaves not-ready sense behind it (with a zero ASCQ or a
// missing medium as well), is not ready until its sense key is 0.
TEST_F(DiscDeviceTest, NotReadySenseKeepsTheUnitNotReadyUntilItsKeyIsZero) {
  Insert("CD-R");
  HSimMmcDrive& sim = HSimMmcDrive::Instance();
  const struct {
    uint8_t asc, ascq;
    bool accepting;
  } cases[] = {{0x04, 0x01, false}, {0x04, 0x01, true}, {0x04, 0x00, true}, {0x3A, 0x00, true}, {0x04, 0x04, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "2/" << std::hex << int(c.asc) << "/" << int(c.ascq)
                                      << (c.accepting ? " accepted" : " refused"));
    sim.InjectNotReady(3, 0x00, c.asc, c.ascq, c.accepting);
    for (int poll = 0; poll < 3; ++poll) {
      EXPECT_EQ(scsiTestUnitReady(&address), 0) << poll;
      ScsiStatus s;
      scsiGetLastError(&s);
      EXPECT_EQ(s.senseKey, 2);
      EXPECT_EQ(s.asc, c.asc);
      EXPECT_EQ(s.ascq, c.ascq);
    }
    EXPECT_EQ(scsiTestUnitReady(&address), 1);
    sim.InjectNotReady(3, 0x00, c.asc, c.ascq, c.accepting);
    VirtualSleptTicks() = 0;
    EXPECT_EQ(testUnitReady(&address, 1), DEV_OK);
    EXPECT_EQ(VirtualSleptTicks(), 30u) << "three polls waited for";
    sim.InjectNotReady(40, 0x00, c.asc, c.ascq, c.accepting);
    EXPECT_NE(testUnitReady(&address, 1), DEV_OK);
    sim.InjectNotReady(0);
  }
}

// A write-once CD: the data go at the next writable address, closing the
// session leaves the blocks where they were and opens the next session
// behind the gap.
// The medium's state file as a file: which one holds the name now.
// What the state file holds: a file written anew may get the inode the old
// one had, so the bytes tell whether the session was kept.
std::string StateFile(const std::string& image) {
  std::ifstream f(image + ".state", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

TEST_F(DiscDeviceTest, ClosingACdSessionKeepsItsBlocksAndOpensTheNext) {
  Insert("CD-R");
  const std::string blank = StateFile(Image());
  DiscDevice d;
  Open(d);
  int32_t error = -1;
  EXPECT_EQ(getNextWritableAddress(&d, &error), 0u);
  EXPECT_EQ(error, DEV_OK);
  std::vector<uint8_t> data(40 * 2048);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i / 2048 + 3);
  EXPECT_NE(writeDisk(&d, 64, 1, data.data()), DEV_OK) << "only the next writable address takes data";
  ASSERT_EQ(writeDisk(&d, 0, 40, data.data()), DEV_OK);
  EXPECT_EQ(getNextWritableAddress(&d, &error), 40u);
  ASSERT_EQ(closeSession(&d), DEV_OK);
  closeDevice(&d);
  const std::string recorded = StateFile(Image());
  EXPECT_FALSE(recorded.empty());
  EXPECT_NE(recorded, blank) << "the closed session is kept in the state file";

  Open(d);
  EXPECT_EQ(d.sessions, 2);
  EXPECT_EQ(d.discStatus, 1) << "appendable";
  EXPECT_EQ(getSessionStart(&d, 1), 0u);
  EXPECT_EQ(getSessionSize(&d, 1), 40u);
  EXPECT_EQ(getLastRecordedAddress(&d, 1), 39u);
  EXPECT_EQ(getSessionStart(&d, 2), 40u + 11400u);
  EXPECT_EQ(getFirstTrackOfSession(&d, 2), 2);
  EXPECT_EQ(getLastTrackOfSession(&d, 2), 2);
  EXPECT_EQ(getSessionStart(&d, 3), 0xFFFFFFFFu);
  EXPECT_EQ(getFirstTrackOfSession(&d, 3), 0xFFFF);
  std::vector<uint8_t> back(data.size());
  ASSERT_EQ(readDisk(&d, 0, 40, back.data()), DEV_OK);
  EXPECT_EQ(back, data);
  closeDevice(&d);
  // Opening and closing with nothing written (what every start does) leaves
  // the state file as it was.
  EXPECT_EQ(StateFile(Image()), recorded);
}

TEST_F(DiscDeviceTest, ErasingAndFormatting) {
  Insert("DVD+RW");
  DiscDevice d;
  Open(d);
  VirtualSleptTicks() = 0;
  EXPECT_EQ(formatDisc(&d, false), DEV_OK);
  EXPECT_EQ(VirtualSleptTicks(), 30u + 3000u)
      << "100 ms after each of the three polls of the starting format, then 30 s while the drive goes on "
         "formatting in the background";
  closeDevice(&d);
  Open(d);
  HSimMmcDrive::Instance().TakeCommandLog();
  EXPECT_EQ(eraseDisc(&d), DEV_OK);
  int writes = 0;
  for (const auto& cdb : HSimMmcDrive::Instance().TakeCommandLog())
    if (cdb[0] == 0x2A) {
      EXPECT_EQ(GetBE32(cdb.data() + 2), static_cast<uint32_t>(writes) * 32);
      EXPECT_EQ(GetBE16(cdb.data() + 7), 32);
      ++writes;
    }
  EXPECT_EQ(writes, 32);
  closeDevice(&d);

  HSimMmcDrive::Instance().Unload();
  std::remove((Image() + ".state").c_str());
  Insert("CD-R");
  Open(d);
  EXPECT_EQ(eraseDisc(&d), DEV_NOT_ERASABLE);
  EXPECT_EQ(formatDisc(&d, true), DEV_NOT_APPLICABLE);
  EXPECT_EQ(setReadRecovery(&d, false), DEV_NO_RECORD) << "the mode pages were never loaded";
  ASSERT_EQ(loadModePages(&d), DEV_OK);
  EXPECT_EQ(setReadRecovery(&d, false), DEV_OK);
  EXPECT_EQ(d.modePage1.page[3], 5);
  closeDevice(&d);
}

TEST_F(DiscDeviceTest, TheBurnLogStampsEachMessage) {
  burnLogWrite("first %d", 1);
  burnLogBeginBlock();
  burnLogWrite("a");
  burnLogWrite("b");
  burnLogEndBlock();
  burnLogClose();
  std::ifstream in(root.Host("D:\\log\\burn_cd_msg.txt"));
  std::stringstream text;
  text << in.rdbuf();
  const std::string log = text.str();
  EXPECT_EQ(log.rfind("the error log is start at ", 0), 0u) << log;
  const size_t first = log.find("===>");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(log.find("\nfirst 1\n", first), std::string::npos) << log;
  EXPECT_NE(log.find("\nab\n"), std::string::npos) << "a block shares one stamp: " << log;
}

// The host's writers through SCSI pass-through: a host without one keeps
// the transport it had; a host with one sees an optical drive at target 0.
TEST_F(DiscDeviceTest, HostWritersServeTheTransportWhenThereAreAny) {
  Insert("CD-R");
  uint8_t inquiry[96] = {};
  if (!installSgIoTransport()) {
    ASSERT_EQ(scsiInquiry(&address, inquiry), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(inquiry + 16), 16), "SIMULATED WRITER");
    return;
  }
  ASSERT_EQ(scsiInquiry(&address, inquiry), 1);
  EXPECT_EQ(inquiry[0] & 0x1F, 5);
  removeSgIoTransport();
}

// Names in the two-byte code page: the platform table's text functions
// turn them into big-endian UCS-2 as Python's own GBK codec does, back
// again, and step over trail bytes that look like separators.
TEST(PeriPalText, GbkNamesBecomeUcs2AndBack) {
  InstallHostPeriPal();
  SetDoubleByteCodePage(true);
  const PeriPal& pal = GetPeriPal();
  const std::string name = "\xD6\xD0\xCE\xC4 \x95\x5C.txt";
  uint8_t ucs[64] = {};
  int32_t written = 0;
  pal.ToUnicodeString(name.c_str(), ucs, sizeof ucs, true, &written);
  std::string hex, input;
  char two[3];
  for (int32_t i = 0; i < written; ++i) {
    std::snprintf(two, sizeof two, "%02x", ucs[i]);
    hex += two;
  }
  for (unsigned char c : name) {
    std::snprintf(two, sizeof two, "%02x", c);
    input += two;
  }
  bool ok = false;
  const std::string python = RunPeer({"python3", "-c",
                                      "import sys;print(bytes.fromhex(sys.argv[1]).decode('gbk').encode('utf-16-be')"
                                      ".hex(),end='')",
                                      input},
                                     &ok);
  if (ok) {
    EXPECT_EQ(hex, python);
  }
  EXPECT_EQ(written, 2 * 8);
  EXPECT_EQ(pal.LocalToUnicode(0xD6D0), 0x4E2D);
  EXPECT_EQ(pal.UnicodeToLocal(0x6587), 0xCEC4);
  EXPECT_EQ(pal.UnicodeToLocal('A'), 'A');
  char back[32] = {};
  pal.ToLocalString(ucs, written, true, back, sizeof back);
  EXPECT_EQ(std::string(back), name);
  const std::string path = "D\\" + name;
  EXPECT_EQ(pal.StrRChrLocal(path.c_str(), '\\'), path.c_str() + 1) << "the trail byte 5C is no separator";
  EXPECT_EQ(pal.CharSize(name.c_str()), 2);
  SetDoubleByteCodePage(false);
  EXPECT_EQ(pal.CharSize(name.c_str()), 1);
  EXPECT_EQ(pal.UnicodeToLocal(0x6587), '_');
}

class PresencePollerTest : public DiscFixture {
 protected:
  static void Note(uint16_t arrived, intptr_t mask) { posts.push_back({arrived, mask}); }
  void SetUp() override {
    DiscFixture::SetUp();
    posts.clear();
    DiscPresencePoller::Instance().SetPostHook(Note);
  }
  void TearDown() override {
    DiscPresencePoller::Instance().Stop();
    DiscPresencePoller::Instance().SetPostHook(nullptr);
    DiscFixture::TearDown();
  }
  static inline std::vector<std::pair<uint16_t, intptr_t>> posts;
};

TEST_F(PresencePollerTest, OnlyAChangeIsPosted) {
  Insert("CD-R");
  DiscPresencePoller& poller = DiscPresencePoller::Instance();
  HDiscStatusMng& status = HDiscStatusMng::GetInstance();
  poller.Init();
  poller.Check();
  EXPECT_TRUE(posts.empty()) << "the disc was in at start";
  HSimMmcDrive::Instance().SetRemoved(true);
  poller.Check();
  poller.Check();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0], std::make_pair(uint16_t{0}, intptr_t{1} << 4)) << "E: went";
  EXPECT_FALSE(status.IsDiscPresent());
  HSimMmcDrive::Instance().SetRemoved(false);
  poller.Check();
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[1].first, 1);
  EXPECT_TRUE(status.IsDiscPresent());

  // While the burn job holds the drive, its disc counts as there.
  std::thread([&] { status.SetExclusiveFileAccess(); }).join();
  HSimMmcDrive::Instance().SetRemoved(true);
  poller.Check();
  EXPECT_EQ(posts.size(), 2u);
  std::thread([&] { status.ClearExclusiveFileAccess(); }).join();
  poller.Check();
  EXPECT_EQ(posts.size(), 3u);
}

TEST_F(PresencePollerTest, PauseAndResumeWaitWhileABurnIsBusy) {
  Insert("CD-R");
  DiscPresencePoller& poller = DiscPresencePoller::Instance();
  poller.Init();
  ASSERT_TRUE(poller.Start());
  EXPECT_FALSE(poller.Start()) << "one thread";
  EXPECT_EQ(poller.GetState(), DiscPresencePoller::POLLING);
  poller.Pause();
  EXPECT_EQ(poller.GetState(), DiscPresencePoller::PAUSED);
  poller.SetBusy(true);
  poller.Resume();
  EXPECT_EQ(poller.GetState(), DiscPresencePoller::PAUSED);
  poller.SetBusy(false);
  poller.Resume();
  EXPECT_EQ(poller.GetState(), DiscPresencePoller::POLLING);
  poller.Stop();
  EXPECT_EQ(poller.GetState(), DiscPresencePoller::STOPPED);
  HDrvSymbol::Instance().SetDriveKind('E', 0);
  ASSERT_TRUE(poller.Start());
  EXPECT_EQ(poller.GetState(), DiscPresencePoller::PAUSED) << "no optical drive to watch";
}

}  // namespace
