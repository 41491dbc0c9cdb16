// Own image and cine files written from a frozen cine, read back by our
// reader and by an independent one (own_file_reader.py) and xxd.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "CineFixture.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/component/imaging/cine/HCineSyncTable.h"
#include "zivudid/component/imaging/cine/HOwnFile.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {

// A path that cannot be opened gives an empty string and no error, so a caller that needs the
// file's contents has to check for one.
std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gives each test a frozen cine, a container holding the sync table and a full set of application
// data, all built afresh in SetUp. A test may therefore change data before it saves without
// touching its neighbours.
class OwnFile : public EngineCine {
 protected:
  void SetUp() override {
    HDrvSymbol::Instance().ResetToHostDefaults();
    Channel(0, 16, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    // The freeze has to come before any Save, which takes its frames from the frozen cine.
    ASSERT_TRUE(HCineInterface::GetInstance().OnFreeze());
    HIntIDTag one(1);
    container = std::make_unique<HGroupElement>(TAG_KIND_INT, &one);
    // The sync table is one of the container's groups.
    HIntIDTag six(6);
    // The group is filled after it was hung into the container, so the pointer must stay usable
    // after AddChild; the test never deletes it.
    auto* sync = new HGroupElement(TAG_KIND_INT, &six);
    container->AddChild(sync);
    HCineSyncTable table;
    table.SetStoredRange(0, 2, 5);
    ASSERT_TRUE(table.Write(sync));

    // The fifth text is empty, so the listing expected below has neither a text 4 nor a length 11.
    data.patient = {"P-17", "S9", "Rex", "Miller", "", "ACC1", 2};
    data.date = {2026, 12, 17, 9, 5, 0};
    data.hasResultWindow = true;
    data.resultWindow.layout[0] = 10;
    data.resultWindow.layout[4] = 50;
    data.resultWindow.setting = 3;
    data.resultWindow.flag = 1;
    data.resultWindow.pwValues[5] = -6;
    data.resultWindow.map = {{101, 7, "PS"}, {102, 8, std::string(300, 'x')}};
  }
  std::string Reader(const std::string& systemPath) { return IndependentReading(root, systemPath); }
  TempRoot root;
  std::unique_ptr<HGroupElement> container;
  HOwnFileAppData data;
};

TEST_F(OwnFile, CineFileMatchesTheIndependentReader) {
  ASSERT_TRUE(HOwnFile::Save("D:\\Exam", "D:\\Exam\\IMG0001.MFR", true, 0, 2, 5, *container, data));
  EXPECT_FALSE(HFsObj().IsFileExist("D:\\Exam\\TmpImage.bin")) << "renamed onto its own name";

  // Both ends of the range are saved: 2 to 5 makes four frames behind the 1024 bytes of the
  // header. The container follows at dataStart, and the application data begin where its size on
  // file ends.
  const uint64_t dataStart = 1024 + 4 * kFrameBytes;
  const std::string bytes = root.ReadFile("D:\\Exam\\IMG0001.MFR");
  const uint64_t appStart = dataStart + static_cast<uint64_t>(container->GetSizeOnFile());
  // Stops here when the file is short, since the next lines index and cut the string at fixed
  // places.
  ASSERT_GT(bytes.size(), appStart);
  EXPECT_EQ(static_cast<uint8_t>(bytes[1024]), 2) << "frame region: position 2 first";
  // The two 8-byte offsets at 136 and 144 are the last header fields, so from 152 up to the frames
  // all bytes must be zero.
  EXPECT_EQ(bytes.substr(152, 1024 - 152), std::string(1024 - 152, '\0')) << "reserved room";

  // The map's name went in with 300 characters and comes back with 255: longer names are cut, not
  // refused.
  const std::string name300 = std::string(255, 'x');
  // Patient elements 7 to 12 hold the lengths of texts 0 to 5: 7=4 belongs to P-17 and 10=6 to
  // Miller. Element 6 is the sex.
  EXPECT_EQ(Reader("D:\\Exam\\IMG0001.MFR"),
            "kind MFR\nframe-word MFrame\nproduct T7\n"
            "data-start " + std::to_string(dataStart) + "\napp-start " + std::to_string(appStart) +
                "\ncontainer-elements 1\n"
                "patient 6=2 7=4 8=2 9=3 10=6 12=4 0=P-17 1=S9 2=Rex 3=Miller 5=ACC1\n"
                "date 0=2026 1=12 2=17 3=9 4=5 5=0\n"
                "result-window first=1 layout=10,0,0,0,50 setting=3 flag=1 pw=0,0,0,0,0,-6 map=101:7:PS;102:8:" +
                name300 + "\n");

  HOwnFileInfo info;
  ASSERT_TRUE(HOwnFile::Load("D:\\Exam\\IMG0001.MFR", info));
  EXPECT_EQ(info.dataStart, dataStart);
  EXPECT_EQ(info.appStart, appStart);
  EXPECT_EQ(info.patient.lastName, "Miller");
  EXPECT_EQ(info.patient.sex, 2);
  EXPECT_EQ(info.date.day, 17);
  EXPECT_EQ(info.resultWindow.setting, 3);
  EXPECT_EQ(info.resultWindow.flag, 1) << "the second of the twice-written tag";
  ASSERT_EQ(info.resultWindow.map.size(), 2u);
  EXPECT_EQ(info.resultWindow.map[1].name, name300);
}

TEST_F(OwnFile, HeaderHasItsFixedBytes) {
  ASSERT_TRUE(HOwnFile::Save("D:\\Exam", "D:\\Exam\\IMG0002.SFR", false, 0, 1, 1, *container, data));
  // The dump ends at byte 136, just before the offsets, so the golden text does not depend on the
  // size of the frames or the container.
  ProgramResult xxd = RunProgram({"xxd", "-l", "136", root.Host("D:\\Exam\\IMG0002.SFR")});
  ASSERT_EQ(xxd.status, 0);
  EXPECT_EQ(xxd.out,
            ReadText(std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/component/imaging/cine/golden/sfr_header.xxd"));
}

TEST_F(OwnFile, PatientTextsThatAreEmptyLeaveTheirElementsOut) {
  // The first text is empty but still has its length, 7=0, while the other empty ones lose length
  // and text alike. A sex of -1 leaves out element 6, just as a second of -1 leaves out date
  // element 5.
  data.patient = {"", "S9", "", "Miller", "", "", -1};
  data.date.second = -1;
  data.hasResultWindow = false;
  ASSERT_TRUE(HOwnFile::Save("D:\\Exam", "D:\\Exam\\IMG0003.SFR", false, 0, 3, 3, *container, data));
  const std::string out = Reader("D:\\Exam\\IMG0003.SFR");
  EXPECT_NE(out.find("patient 7=0 8=2 10=6 1=S9 3=Miller\n"), std::string::npos) << out;
  EXPECT_NE(out.find("date 0=2026 1=12 2=17 3=9 4=5\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("result-window"), std::string::npos);
}

TEST_F(OwnFile, SaveOutsideTheFrozenCineWritesNothing) {
  // The range starts inside the ten frames and ends beyond them. It is refused as a whole, not
  // shortened, and leaves no temporary file either.
  EXPECT_FALSE(HOwnFile::Save("D:\\Exam", "D:\\Exam\\IMG0004.MFR", true, 0, 9, 11, *container, data));
  EXPECT_FALSE(HFsObj().IsFileExist("D:\\Exam\\IMG0004.MFR"));
  EXPECT_FALSE(HFsObj().IsFileExist("D:\\Exam\\TmpImage.bin"));
}

// One byte pattern changed at a time in a sound file: each is refused.
TEST_F(OwnFile, ReaderRefusesWhatDoesNotFollowTheLayout) {
  ASSERT_TRUE(HOwnFile::Save("D:\\Exam", "D:\\Exam\\IMG0005.MFR", true, 0, 1, 2, *container, data));
  const std::string sound = root.ReadFile("D:\\Exam\\IMG0005.MFR");
  HOwnFileInfo info;
  // The unspoiled bytes must parse first, or the refusals below would prove nothing. This call
  // also yields appStart, where the search for the elements begins.
  ASSERT_TRUE(HOwnFile::Parse(reinterpret_cast<const uint8_t*>(sound.data()), sound.size(), info));
  const size_t app = static_cast<size_t>(info.appStart);
  // Finds an element by its eight header bytes, tag and length, both big-endian. The search starts
  // at the application data so that equal bytes in the frames or the container cannot match.
  auto find = [&](uint32_t tag, uint32_t length) {
    std::string pattern(8, '\0');
    PutBE32(reinterpret_cast<uint8_t*>(pattern.data()), tag);
    PutBE32(reinterpret_cast<uint8_t*>(pattern.data()) + 4, length);
    return sound.find(pattern, app);
  };
  struct Case {
    const char* what;
    size_t at;
    std::string bytes;
  };
  // Header offsets and map counts are little-endian, element lengths big-endian. Writing 1 at byte
  // 150 thus adds 2^48 to the application start, and 3 at the map count claims one entry more than
  // the two stored. Byte 15 behind the date group's start is the low byte of its first element's
  // length, while 0x7f at byte 4 of Miller's element turns length 6 into 0x7f000006.
  const Case cases[] = {
      {"product word", 96, "T8"},
      {"data start inside the offsets", 136, std::string("\x10\0\0\0\0\0\0\0", 8)},
      {"application start past the end", 150, "\x01"},
      {"map count beyond the map", find(0x560197, 4) + 8, "\x03"},
      {"map count past the limit", find(0x560197, 4) + 8, std::string("\xff\xff\0\0", 4)},
      {"date number of two bytes", find(6, kGroupLength) + 15, "\x02"},
      {"patient text longer than the file", find(3, 6) + 4, "\x7f"},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.at, std::string::npos) << c.what;
    std::string spoiled = sound;
    // As many bytes go in as come out, so the file keeps its size and everything behind the change
    // its place.
    spoiled.replace(c.at, c.bytes.size(), c.bytes);
    EXPECT_FALSE(HOwnFile::Parse(reinterpret_cast<const uint8_t*>(spoiled.data()), spoiled.size(), info)) << c.what;
  }
}

}  // namespace

namespace {

// The fuzzer's seeds, made by a writer of their own: the sound ones read,
// and so does an empty container with zeros behind it; the one whose map
// count overstates its map and those whose container claims the rest of
// the file do not.
TEST(OwnFileSeeds, ReadAsTheyWereMeant) {
  const std::string folder = std::string(HALCYRA_SOURCE_DIR) + "/fuzz/corpus/own_files/";
  for (auto [name, sound] : {std::pair{"single_frame", true}, {"frozen_cine", true}, {"map_count_too_large", false},
                             {"data_start_zeros", false}, {"data_start_tiny_items", false},
                             {"data_start_zeros_after_container", true}}) {
    const std::string bytes = ReadText(folder + name);
    // Without this check a missing seed could pass for one that is rightly refused.
    ASSERT_FALSE(bytes.empty()) << name;
    HOwnFileInfo info;
    EXPECT_EQ(HOwnFile::Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), info), sound) << name;
  }
}

}  // namespace
