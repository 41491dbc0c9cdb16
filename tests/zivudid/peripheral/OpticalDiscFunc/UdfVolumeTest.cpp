// UDF volumes on the simulated writer: the building blocks against their
// worked examples, volumes laid by us and read by the outside UDF tools,
// volumes laid by the outside formatter and read by us, sparing of a
// packet the drive refuses, and hostile discs.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "DiscFixture.h"
#include "zivudid/peripheral/OpticalDiscFunc/HCDRWRecorder.h"
#include "zivudid/peripheral/OpticalDiscFunc/udffs/HUDFFile.h"
#include "zivudid/peripheral/OpticalDiscFunc/udffs/HUdfBlocks.h"
#include "zivudid/peripheral/OpticalDiscFunc/udffs/HUdfVolume.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {

std::vector<uint8_t> ReadHostFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary | std::ios::ate);
  std::vector<uint8_t> data(f ? static_cast<size_t>(f.tellg()) : 0);
  f.seekg(0);
  f.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
  return data;
}

std::string Pattern(size_t n, int seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + static_cast<size_t>(seed) * 7) % 251);
  return s;
}

bool WriteDiscFile(const std::string& path, const std::string& data) {
  HUDFFile f;
  if (!f.Open(path.c_str(), UDF_OPEN_WRITE | UDF_OPEN_CREATE | UDF_OPEN_TRUNCATE)) return false;
  const bool ok = f.Write(data.data(), static_cast<int32_t>(data.size())) == static_cast<int32_t>(data.size());
  return f.Close() && ok;
}

std::string ReadDiscFile(const std::string& path) {
  HUDFFile f;
  if (!f.Open(path.c_str(), 0)) return "<absent>";
  std::string out(static_cast<size_t>(f.GetSize()), '\0');
  const int32_t got = f.Read(out.data(), static_cast<int32_t>(out.size()));
  f.Close();
  return got == static_cast<int32_t>(out.size()) ? out : "<short>";
}

// A small volume laid by the outside formatter on a host file.
std::vector<uint8_t> OutsideImage(const std::string& dir, const std::string& media, bool& ok) {
  const std::string img = dir + "/outside.img";
  RunPeer({"mkdir", "-p", dir}, &ok);
  RunPeer({"truncate", "-s", "6M", img}, &ok);
  if (!ok) return {};
  RunPeer({"mkudffs", "--media-type=" + media, "--blocksize=2048", "--label=OUTSIDE", img}, &ok);
  return ok ? ReadHostFile(img) : std::vector<uint8_t>{};
}

// The outside formatter's small plain volume, mounted writable from memory.
void MountOutsideVolume(TempRoot& root, HUdfMount& m, std::vector<uint8_t>& image) {
  bool ok = false;
  image = OutsideImage(root.Host("D:\\"), "hd", ok);
  ASSERT_TRUE(ok);
  m.device = MemoryUdfDevice(image, 0x12, false);
  ASSERT_EQ(initialise(m), UDF_OK);
}

// A whole file put onto a mounted volume through its open, write and close.
void PutVolumeFile(HUdfMount& m, const std::string& path, const std::string& data) {
  HUdfOpenFile* file = nullptr;
  ASSERT_EQ(openfile(m, path, UDF_OPEN_WRITE | UDF_OPEN_CREATE, file), UDF_OK) << path;
  ASSERT_EQ(writefile(m, file, reinterpret_cast<const uint8_t*>(data.data()), static_cast<uint32_t>(data.size())),
            UDF_OK);
  ASSERT_EQ(closefile(m, file), UDF_OK) << path;
}

// The space bitmap descriptor on the disc: which blocks of the partition
// are free, and where the partition starts (the descriptor records its own
// place in it).
std::vector<bool> FreeBlocksOnDisc(HUdfDevice& disc, uint32_t& partStart) {
  std::vector<bool> free;
  std::vector<uint8_t> b(2048);
  const uint32_t blocks = disc.Blocks();
  for (uint32_t lba = 0; lba < blocks && free.empty(); ++lba) {
    if (disc.Read(lba, 1, b.data()) != UDF_OK || GetLE16(b.data()) != 264) continue;
    partStart = lba - GetLE32(b.data() + 12);
    const uint32_t bits = GetLE32(b.data() + 16);
    std::vector<uint8_t> all((24 + (bits + 7) / 8 + 2047) / 2048 * 2048);
    if (disc.Read(lba, static_cast<uint32_t>(all.size() / 2048), all.data()) != UDF_OK) break;
    for (uint32_t i = 0; i < bits; ++i) free.push_back((all[24 + i / 8] >> (i % 8)) & 1);
  }
  return free;
}

}  // namespace

TEST(UdfBlocks, WorkedExamples) {
  uint8_t tag[16];
  for (int i = 0; i < 16; ++i) tag[i] = static_cast<uint8_t>(i + 1);
  EXPECT_EQ(UdfTagChecksum(tag), 131);
  EXPECT_EQ(UdfZoneValue(480), 0x11E0);
  EXPECT_EQ(UdfZoneValue(-300), 0x1ED4);
  uint8_t cs0[8] = {};
  ASSERT_EQ(UdfLocalToCs0("AB", cs0, sizeof(cs0)), 5u);
  const uint8_t want[5] = {16, 0, 65, 0, 66};
  EXPECT_EQ(std::memcmp(cs0, want, 5), 0);
  EXPECT_EQ(UdfCs0ToLocal(cs0, 5), "AB");
  struct Case {
    int year, month, day, hour, minute, add, wantMonth, wantDay, wantHour, wantMinute;
  };
  for (const Case& c : {Case{2023, 2, 28, 23, 45, 90, 3, 1, 1, 15}, Case{2024, 2, 28, 23, 45, 90, 2, 29, 1, 15},
                        Case{2024, 3, 1, 0, 10, -20, 2, 29, 23, 50}, Case{2023, 12, 31, 23, 59, 1, 1, 1, 0, 0}}) {
    HUdfTime t;
    t.typeZone = 0x1000;
    t.year = static_cast<int16_t>(c.year);
    t.month = static_cast<uint8_t>(c.month);
    t.day = static_cast<uint8_t>(c.day);
    t.hour = static_cast<uint8_t>(c.hour);
    t.minute = static_cast<uint8_t>(c.minute);
    ASSERT_TRUE(UdfAddMinutes(t, c.add));
    EXPECT_EQ(std::vector<int>({t.month, t.day, t.hour, t.minute}),
              std::vector<int>({c.wantMonth, c.wantDay, c.wantHour, c.wantMinute}))
        << c.year << "-" << c.month << "-" << c.day << " + " << c.add;
  }
  HUdfTime now;
  ASSERT_TRUE(UdfTimeNow(now));
  EXPECT_TRUE(UdfTimeValid(now));
  HUdfTime bad = now;
  bad.month = 13;
  EXPECT_FALSE(UdfTimeValid(bad));
  for (const char* name : {"", ".", "..", "a\\b", "a/b", "c:d"}) EXPECT_FALSE(UdfNameUsable(name)) << name;
  EXPECT_FALSE(UdfNameUsable(std::string("a\0b", 3)));
  EXPECT_TRUE(UdfNameUsable("report 1.txt"));
}

TEST(UdfBlocks, CrcEqualsPythonsCrcHqx) {
  if (!HavePeer("python3")) GTEST_SKIP() << "python3 missing";
  const std::string data = Pattern(1000, 3);
  std::ostringstream hex;
  for (unsigned char c : data) hex << std::hex << (c >> 4) << (c & 15);
  const std::string out = RunPeer({"python3", "-c",
                                   "import binascii,sys;print(binascii.crc_hqx(bytes.fromhex(sys.argv[1]),0))",
                                   hex.str()});
  EXPECT_EQ(std::stoi(out), UdfCrc(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
}

class UdfVolumeTest : public DiscFixture {
 protected:
  void TearDown() override {
    HUDFFile::UnmountVolume('E');
    DiscFixture::TearDown();
  }
  void FormatRewritable(const std::string& profile, const char* label) {
    Insert(profile);
    // Formatting the blank rewritable disc is part of making the volume.
    HDiscStatusMng& status = HDiscStatusMng::GetInstance();
    ASSERT_TRUE(status.PrepareDisc('E'));
    ASSERT_TRUE(status.MakeUdfFileSystem('E', label)) << status.GetError();
    ASSERT_EQ(HDrvSymbol::Instance().GetFsType('E'), Fs_UDF);
  }
  void WriteFixtureTree() {
    HUDFFile f;
    ASSERT_TRUE(f.MakeDir("E:\\EXAM"));
    ASSERT_TRUE(f.MakeDir("E:\\EXAM\\Deep folder"));
    for (const auto& [path, size] : files) ASSERT_TRUE(WriteDiscFile(path, Pattern(size, static_cast<int>(size))));
  }
  const std::vector<std::pair<std::string, size_t>> files{
      {"E:\\EMPTY.TXT", 0},           {"E:\\EXAM\\ONE.BIN", 2048},
      {"E:\\EXAM\\two.bin", 2049},    {"E:\\EXAM\\Deep folder\\big picture.jpg", 300000},
      {"E:\\caf\xe9 notes.txt", 17}};
};

// The outside extractor reads plain partitions only, so the sparable
// volume is checked by the outside inspector and our reader, the plain one
// by both outside tools.
TEST_F(UdfVolumeTest, VolumesAreReadByTheOutsideTools) {
  if (!HavePeer("udfinfo") || !HavePeer("7z") || !HavePeer("python3")) GTEST_SKIP() << "peers missing";
  struct Case {
    const char* profile;
    uint32_t blocks;
    bool extract;
  };
  // The DVD-RW becomes restricted overwrite when its volume is made.
  for (const Case& c :
       {Case{"DVD+RW", 2295104, false}, Case{"DVD-RW", 2295104, false}, Case{"DVD-RAM", 2295104, true}}) {
    SCOPED_TRACE(c.profile);
    FormatRewritable(c.profile, "HALBACKUP");
    WriteFixtureTree();
    for (const auto& [path, size] : files)
      EXPECT_TRUE(ReadDiscFile(path) == Pattern(size, static_cast<int>(size))) << path;
    ASSERT_TRUE(HUDFFile::UnmountVolume('E'));
    HSimMmcDrive::Instance().Unload();
    // The whole disc as a reader of the medium sees it.
    const std::string whole = root.Host("D:\\whole.img");
    bool ok = false;
    RunPeer({"cp", "--sparse=always", Image(), whole}, &ok);
    ASSERT_TRUE(ok);
    RunPeer({"truncate", "-s", std::to_string(static_cast<uint64_t>(c.blocks) * 2048), whole}, &ok);
    ASSERT_TRUE(ok);

    const std::string info = RunPeer({"udfinfo", whole}, &ok);
    ASSERT_TRUE(ok) << info;
    EXPECT_NE(info.find("label=HALBACKUP"), std::string::npos) << info;
    EXPECT_NE(info.find("udfrev=1.50"), std::string::npos) << info;
    EXPECT_NE(info.find("accesstype=overwritable"), std::string::npos) << info;
    EXPECT_NE(info.find("integrity=closed"), std::string::npos) << info;
    EXPECT_NE(info.find("numfiles=" + std::to_string(files.size() + (c.extract ? 0 : 1))), std::string::npos)
        << info;

    if (c.extract) {
      const std::string out = root.Host("D:\\out");
      const std::string log = RunPeer({"7z", "x", "-y", "-o" + out, whole}, &ok);
      ASSERT_TRUE(ok) << log;
      for (const auto& [path, size] : files) {
        std::string rel = path.substr(3);
        for (char& ch : rel)
          if (ch == '\\') ch = '/';
        if (rel.find('\xe9') != std::string::npos) rel = "caf\xc3\xa9 notes.txt";
        const std::string md5 = RunPeer({"md5sum", out + "/" + rel}, &ok).substr(0, 32);
        ASSERT_TRUE(ok) << rel;
        const std::string want = Pattern(size, static_cast<int>(size));
        const std::string wantFile = root.Host("D:\\want.bin");
        std::ofstream(wantFile, std::ios::binary).write(want.data(), static_cast<std::streamsize>(want.size()));
        EXPECT_EQ(md5, RunPeer({"md5sum", wantFile}).substr(0, 32)) << rel;
      }
    }
    // Every descriptor tag of the volume area checks with Python's CRC.
    const std::string check =
        "import binascii,sys\n"
        "f=open(sys.argv[1],'rb')\n"
        "n=0\n"
        "for b in list(range(256,400))+list(range(int(sys.argv[2]),int(sys.argv[2])+200)):\n"
        "  f.seek(b*2048); d=f.read(2048); t=d[:16]\n"
        "  if len(t)<16 or t==bytes(16) or sum(t[:4]+t[5:16])%256!=t[4]: continue\n"
        "  l=int.from_bytes(t[10:12],'little')\n"
        "  if l>2032: f.seek(b*2048); d=f.read(16+l)\n"
        "  assert binascii.crc_hqx(d[16:16+l],0)==int.from_bytes(t[8:10],'little'),b\n"
        "  n+=1\n"
        "print(n)\n";
    const std::string tags =
        RunPeer({"python3", "-c", check, whole, c.extract ? "293" : "2176"}, &ok);
    ASSERT_TRUE(ok) << RunPeer({"sh", "-c", "python3 -c \"$0\" \"$1\" \"$2\" 2>&1", check, whole, c.extract ? "293" : "2176"});
    EXPECT_GE(std::stoi(tags), 20);
    RunPeer({"rm", "-rf", whole, Image(), Image() + ".state", root.Host("D:\\out")});
  }
}

TEST_F(UdfVolumeTest, RefusedWriteIsSparedAndReadsBack) {
  FormatRewritable("DVD+RW", "SPARE");
  const std::string first = Pattern(4096, 1), want = Pattern(100000, 9);
  ASSERT_TRUE(WriteDiscFile("E:\\FIRST.BIN", first));
  // Find where the first file's data landed; the next file follows it, so
  // the drive is made to refuse the block behind it.
  auto block = [&](uint32_t lba) {
    std::vector<uint8_t> b(2048);
    const int fd = ::open(Image().c_str(), O_RDONLY);
    const ssize_t n = fd >= 0 ? ::pread(fd, b.data(), 2048, static_cast<off_t>(lba) * 2048) : -1;
    if (fd >= 0) ::close(fd);
    if (n != 2048) b.assign(2048, 0);
    return b;
  };
  uint32_t failAt = 0;
  for (uint32_t lba = 2176; lba < 2176 + 40000 && !failAt; ++lba)
    if (std::memcmp(block(lba).data(), first.data(), 2048) == 0) failAt = lba + 2;
  ASSERT_NE(failAt, 0u);
  HSimMmcDrive::Instance().InjectWriteFailure(failAt);
  ASSERT_TRUE(WriteDiscFile("E:\\SECOND.BIN", want));
  EXPECT_TRUE(ReadDiscFile("E:\\SECOND.BIN") == want);
  ASSERT_TRUE(HUDFFile::UnmountVolume('E'));
  ASSERT_TRUE(HUDFFile::MountVolume('E'));
  EXPECT_TRUE(ReadDiscFile("E:\\SECOND.BIN") == want);
  EXPECT_TRUE(ReadDiscFile("E:\\FIRST.BIN") == first);
  ASSERT_TRUE(HUDFFile::UnmountVolume('E'));
  HSimMmcDrive::Instance().InjectWriteFailure(-1);
  // Both sparing tables name the refused packet and send it to a spare
  // packet of the spare area.
  const uint32_t packet = (failAt - 2176) / 16 * 16;
  for (uint32_t table : {320u, 336u}) {
    const std::vector<uint8_t> t = block(table);
    ASSERT_TRUE(UdfTagValid(t.data(), 2048)) << table;
    EXPECT_EQ(GetLE32(t.data() + 56), packet) << table;
    const uint32_t spare = GetLE32(t.data() + 60);
    EXPECT_GE(spare, 352u);
    EXPECT_LT(spare, 2176u);
  }
}

// Writes the drive refuses where nothing can take them instead (a
// restricted-overwrite DVD-RW whose spare packets are refused as well, a
// write-once disc, which has none): the bytes of the refused call are handed
// back, those taken before wait and reach the disc once the drive writes
// again, and a close or an unmount whose write-back fails says so. A spare
// that could not be written is not left standing in for its packet.
TEST_F(UdfVolumeTest, RefusedWriteBackThatCannotBeSparedIsReported) {
  HSimMmcDrive& sim = HSimMmcDrive::Instance();
  HDiscStatusMng& status = HDiscStatusMng::GetInstance();
  const uint32_t everything = 0xFFFFFFFFu;
  for (const char* profile : {"DVD-RW", "CD-R"}) {
    SCOPED_TRACE(profile);
    const bool writeOnce = std::string(profile) == "CD-R";
    sim.Unload();
    RunPeer({"rm", "-f", Image(), Image() + ".state"});
    if (writeOnce) {
      Insert(profile);
      ASSERT_TRUE(status.MakeUdfFileSystem('E', "NOSPARE")) << status.GetError();
    } else {
      FormatRewritable(profile, "NOSPARE");
    }
    ASSERT_TRUE(WriteDiscFile("E:\\KEEP.TXT", "kept"));

    const std::string head = Pattern(10 * 2048, 1), tail = Pattern(30 * 2048, 2);
    const auto size = [](const std::string& s) { return static_cast<int32_t>(s.size()); };
    HUDFFile big;
    ASSERT_TRUE(big.Open("E:\\BIG.BIN", UDF_OPEN_WRITE | UDF_OPEN_CREATE));
    ASSERT_EQ(big.Write(head.data(), size(head)), size(head));
    sim.InjectWriteFailure(0, everything);
    EXPECT_EQ(big.Write(tail.data(), size(tail)), -1) << "the write-back of 40 blocks was refused";
    EXPECT_EQ(big.GetError(), 35);
    sim.InjectWriteFailure(-1);
    ASSERT_EQ(big.Write(tail.data(), size(tail)), size(tail));
    ASSERT_TRUE(big.Close()) << big.GetError();
    EXPECT_TRUE(ReadDiscFile("E:\\BIG.BIN") == head + tail) << "nothing lost, nothing twice";

    HUDFFile small;
    ASSERT_TRUE(small.Open("E:\\SMALL.TXT", UDF_OPEN_WRITE | UDF_OPEN_CREATE));
    ASSERT_EQ(small.Write("abc", 3), 3);
    sim.InjectWriteFailure(0, everything);
    EXPECT_FALSE(small.Close());
    EXPECT_EQ(small.GetError(), 35);
    sim.InjectWriteFailure(-1);
    EXPECT_EQ(ReadDiscFile("E:\\SMALL.TXT"), "<absent>");

    HUDFFile late;
    ASSERT_TRUE(late.Open("E:\\LATE.TXT", UDF_OPEN_WRITE | UDF_OPEN_CREATE));
    ASSERT_EQ(late.Write("late", 4), 4);
    sim.InjectWriteFailure(0, everything);
    EXPECT_FALSE(HUDFFile::UnmountVolume('E')) << "the open file's write-back failed";
    EXPECT_EQ(HUDFFile::LastVolumeError(), 35);
    EXPECT_FALSE(late.Close());
    sim.InjectWriteFailure(-1);
    ASSERT_TRUE(HUDFFile::MountVolume('E')) << HUDFFile::LastVolumeError();
    EXPECT_EQ(ReadDiscFile("E:\\LATE.TXT"), "<absent>");
    if (writeOnce) {
      // The session's files are reached through the table its unmount
      // could not write: the disc mounts as it was before them.
      EXPECT_EQ(ReadDiscFile("E:\\KEEP.TXT"), "<absent>");
      EXPECT_TRUE(WriteDiscFile("E:\\AGAIN.TXT", "again"));
      ASSERT_TRUE(HUDFFile::UnmountVolume('E')) << HUDFFile::LastVolumeError();
      ASSERT_TRUE(HUDFFile::MountVolume('E'));
      EXPECT_EQ(ReadDiscFile("E:\\AGAIN.TXT"), "again");
    } else {
      EXPECT_EQ(ReadDiscFile("E:\\KEEP.TXT"), "kept");
      EXPECT_TRUE(ReadDiscFile("E:\\BIG.BIN") == head + tail) << "no spare holds the file's blocks";
    }
    ASSERT_TRUE(HUDFFile::UnmountVolume('E'));
  }
}

// A block the drive cannot read fails the read of the file that holds it,
// on an ISO 9660 session and on a UDF volume alike: never a short or
// zero-filled file. The blocks before it still read.
TEST_F(UdfVolumeTest, ABlockTheDriveCannotReadFailsTheFilesRead) {
  HSimMmcDrive& sim = HSimMmcDrive::Instance();
  const std::string data = Pattern(300000, 3);
  for (const bool iso : {true, false}) {
    SCOPED_TRACE(iso ? "ISO 9660" : "UDF");
    HISOFile::ReleaseAll();
    sim.Unload();
    RunPeer({"rm", "-f", Image(), Image() + ".state"});
    if (iso) {
      Insert("CD-R");
      root.WriteFile("D:\\SRC\\DATA.BIN", data);
      struct : BurnProgressNotice {
        bool Step(int32_t) override { return true; }
      } progress;
      HCDRWRecorder recorder('E');
      ASSERT_TRUE(recorder.BurnImage({{"D:\\SRC", ""}}, &progress, "READS", true)) << recorder.GetError();
      ASSERT_TRUE(HDiscStatusMng::GetInstance().SetDiscPresent('E', true));
      ASSERT_EQ(HDrvSymbol::Instance().GetFsType('E'), Fs_ISO9660);
    } else {
      FormatRewritable("DVD+RW", "READS");
      ASSERT_TRUE(HUDFFile().MakeDir("E:\\SRC"));
      ASSERT_TRUE(WriteDiscFile("E:\\SRC\\DATA.BIN", data));
    }
    // The file's first block, among the first blocks of the medium.
    int64_t first = -1;
    {
      std::ifstream disc(Image(), std::ios::binary);
      std::string b(2048, '\0');
      for (int64_t lba = 0; lba < 40000 && first < 0 && disc.read(b.data(), 2048); ++lba)
        if (b.compare(0, 2048, data, 0, 2048) == 0) first = lba;
    }
    ASSERT_GE(first, 0);
    sim.InjectReadFailure(first + 120);
    HFile f;
    ASSERT_TRUE(f.Open("E:\\SRC\\DATA.BIN", HFile::MODE_READ)) << f.GetError();
    std::string back(data.size(), '\0');
    EXPECT_EQ(f.Read(back.data(), static_cast<int32_t>(back.size())), -1);
    EXPECT_EQ(f.GetError(), iso ? 55 : 35) << "a read error, not success";
    ASSERT_EQ(f.Seek(0, 0), 0);
    EXPECT_EQ(f.Read(back.data(), 120 * 2048), 120 * 2048);
    EXPECT_EQ(back.substr(0, 120 * 2048), data.substr(0, 120 * 2048));
    f.Close();
    sim.InjectReadFailure(-1);
  }
}

TEST_F(UdfVolumeTest, FileOperationsAndTheirErrors) {
  FormatRewritable("DVD-RW", "OPS");
  HUDFFile f;
  ASSERT_TRUE(f.MakeDir("E:\\A"));
  EXPECT_FALSE(f.MakeDir("E:\\A"));
  EXPECT_EQ(f.GetError(), 25);
  ASSERT_TRUE(WriteDiscFile("E:\\A\\F.TXT", "hello"));
  EXPECT_FALSE(f.RemoveDir("E:\\A"));
  EXPECT_EQ(f.GetError(), 28);
  // Copying over a file that is open gives "Operation denied!".
  HUDFFile reader;
  ASSERT_TRUE(reader.Open("E:\\A\\F.TXT", 0));
  HUDFFile writer;
  EXPECT_FALSE(writer.Open("E:\\A\\F.TXT", UDF_OPEN_WRITE | UDF_OPEN_TRUNCATE));
  EXPECT_EQ(writer.GetError(), 82);
  ASSERT_TRUE(reader.Close());
  ASSERT_TRUE(WriteDiscFile("E:\\A\\F.TXT", "replaced"));
  EXPECT_EQ(ReadDiscFile("E:\\A\\F.TXT"), "replaced");
  ASSERT_TRUE(f.Rename("E:\\A\\F.TXT", "E:\\A\\G.TXT"));
  EXPECT_EQ(ReadDiscFile("E:\\A\\G.TXT"), "replaced");
  EXPECT_EQ(ReadDiscFile("E:\\A\\F.TXT"), "<absent>");
  HFindRecord r;
  ASSERT_TRUE(f.FindFirst("E:\\A\\*.*", r));
  EXPECT_STREQ(r.name, "G.TXT");
  EXPECT_FALSE(f.FindFirst("E:\\A\\*.jpg", r));
  EXPECT_EQ(f.GetError(), 18);
  uint32_t freeBefore = 0, freeAfter = 0;
  ASSERT_TRUE(f.GetAvailableSpace("E:\\", freeBefore));
  ASSERT_TRUE(f.DeleteFile("E:\\A\\G.TXT"));
  ASSERT_TRUE(f.GetAvailableSpace("E:\\", freeAfter));
  EXPECT_GT(freeAfter, freeBefore);
  ASSERT_TRUE(f.RemoveDir("E:\\A"));
  EXPECT_FALSE(f.IsDirectory("E:\\A"));
  for (const char* bad : {"E:\\a/b", "E:\\x:y", "E:\\..", "E:\\q*"}) {
    EXPECT_FALSE(f.MakeDir(bad)) << bad;
    EXPECT_EQ(f.GetError(), 18) << bad;
  }
  HUDFFile none;
  EXPECT_EQ(none.Read(&r, 1), -1);
  EXPECT_EQ(none.GetError(), 81);
  // Files still open when the volume is let go are written out first.
  HUDFFile a, b;
  ASSERT_TRUE(a.Open("E:\\OPEN1.BIN", UDF_OPEN_WRITE | UDF_OPEN_CREATE));
  ASSERT_TRUE(b.Open("E:\\OPEN2.BIN", UDF_OPEN_WRITE | UDF_OPEN_CREATE));
  ASSERT_EQ(a.Write("first", 5), 5);
  ASSERT_EQ(b.Write("second", 6), 6);
  ASSERT_TRUE(HUDFFile::UnmountVolume('E'));
  EXPECT_FALSE(a.Close());
  ASSERT_TRUE(HUDFFile::MountVolume('E'));
  EXPECT_EQ(ReadDiscFile("E:\\OPEN1.BIN"), "first");
  EXPECT_EQ(ReadDiscFile("E:\\OPEN2.BIN"), "second");
}

// The disc status service finds the volume again after the disc comes
// back, and ordinary file-layer calls on E: reach it.
TEST_F(UdfVolumeTest, StatusServiceMountsTheVolumeAsTheRecorderDrive) {
  FormatRewritable("DVD+RW", "STATUS");
  ASSERT_TRUE(WriteDiscFile("E:\\NOTE.TXT", "kept"));
  HDiscStatusMng& status = HDiscStatusMng::GetInstance();
  ASSERT_TRUE(status.SetDiscPresent('E', false));
  EXPECT_FALSE(HUDFFile::IsMounted('E'));
  EXPECT_EQ(status.GetFSType('E'), DISC_FS_UDF);
  ASSERT_TRUE(status.SetDiscPresent('E', true));
  EXPECT_EQ(HDrvSymbol::Instance().GetFsType('E'), Fs_UDF);
  std::string label;
  ASSERT_TRUE(status.GetVolumeLabel('E', label));
  EXPECT_EQ(label, "STATUS");
  HFile f;
  ASSERT_TRUE(f.Open("E:\\NOTE.TXT", HFile::MODE_READ)) << f.GetError();
  char text[8] = {};
  EXPECT_EQ(f.Read(text, 8), 4);
  EXPECT_STREQ(text, "kept");
  f.Close();
  HFileFind find;
  HFindRecord r;
  ASSERT_TRUE(find.FindFirst("E:\\*.*", r)) << find.GetError();
  // The hidden file that covers the spare area is listed as hidden.
  std::map<std::string, HFindRecord> seen;
  do seen[r.name] = r;
  while (find.FindNext(r));
  find.Close();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen["Non-Allocatable Space"].attribute & FILE_ATTR_HIDDEN, FILE_ATTR_HIDDEN);
  EXPECT_EQ(std::string(seen["Non-Allocatable Space"].shortName), "Non-Allo");
  EXPECT_EQ(std::string(seen["NOTE.TXT"].shortName), "NOTE    ");
  EXPECT_EQ(std::string(seen["NOTE.TXT"].ext), "TXT");
  EXPECT_EQ(seen["NOTE.TXT"].size, 4u);
  uint32_t total = 0, free = 0;
  ASSERT_TRUE(status.GetDiscCapacity('E', total, free));
  EXPECT_GT(total, 0u);
}

// Unmounting leaves a restricted-overwrite DVD-RW and a write-once disc
// whose session holds data with that session closed; an empty session
// stays open, and a drive without a disc is not waited for.
TEST_F(UdfVolumeTest, UnmountingClosesTheSessionsThatHoldData) {
  auto closes = [] {
    int n = 0;
    for (const auto& cdb : HSimMmcDrive::Instance().TakeCommandLog()) n += cdb[0] == 0x5B && cdb[2] == 2;
    return n;
  };
  FormatRewritable("DVD-RW", "RW");
  ASSERT_EQ(HSimMmcDrive::Instance().Profile(), PROFILE_DVD_RW_RO);
  ASSERT_TRUE(WriteDiscFile("E:\\KEPT.TXT", "kept"));
  closes();
  ASSERT_TRUE(HUDFFile::UnmountVolume('E')) << HUDFFile::LastVolumeError();
  EXPECT_EQ(closes(), 1);
  ASSERT_TRUE(HUDFFile::MountVolume('E'));
  EXPECT_EQ(ReadDiscFile("E:\\KEPT.TXT"), "kept");
  ASSERT_TRUE(HUDFFile::UnmountVolume('E'));

  HSimMmcDrive::Instance().Unload();
  std::remove((Image() + ".state").c_str());
  Insert("CD-R");
  closes();
  EXPECT_TRUE(HUDFFile::UnmountVolume('E'));
  EXPECT_EQ(closes(), 0) << "a blank disc's empty session stays open";
  std::vector<uint8_t> data(32 * 2048, 5);
  ASSERT_TRUE(scsiWrite10(&address, 0, 32, 2048, data.data()));
  EXPECT_TRUE(HUDFFile::UnmountVolume('E'));
  EXPECT_EQ(closes(), 1);
  const auto tracks = HSimMmcDrive::Instance().Tracks();
  ASSERT_EQ(tracks.size(), 2u);
  EXPECT_TRUE(tracks[0].closed);
  EXPECT_EQ(tracks[0].size, 32u);
  EXPECT_EQ(tracks[1].session, 2u) << "the next session is open";

  HSimMmcDrive::Instance().SetRemoved(true);
  VirtualSleptTicks() = 0;
  EXPECT_FALSE(HUDFFile::UnmountVolume('E'));
  EXPECT_EQ(HUDFFile::LastVolumeError(), 49);
  EXPECT_EQ(VirtualSleptTicks(), 0u);
}

// A blank write-once disc takes a volume whose file set and root are
// reached through the virtual allocation table at the end of what was
// written; files and folders go behind it and a new table behind them at
// unmount, which closes the session; the outside inspector reads it, and it
// mounts as E: again, its later changes going into new sessions.
TEST_F(UdfVolumeTest, WriteOnceDiscsTakeAVolumeMappedThroughItsTable) {
  if (!HavePeer("udfinfo") || !HavePeer("python3")) GTEST_SKIP() << "peers missing";
  HDiscStatusMng& status = HDiscStatusMng::GetInstance();
  for (const char* profile : {"CD-R", "DVD-R"}) {
    SCOPED_TRACE(profile);
    HSimMmcDrive::Instance().Unload();
    RunPeer({"rm", "-f", Image(), Image() + ".state"});
    Insert(profile);
    ASSERT_TRUE(status.MakeUdfFileSystem('E', "WORM")) << status.GetError();
    EXPECT_EQ(HDrvSymbol::Instance().GetFsType('E'), Fs_UDF);
    std::string label;
    ASSERT_TRUE(status.GetVolumeLabel('E', label));
    EXPECT_EQ(label, "WORM");
    HFileFind find;
    HFindRecord r;
    EXPECT_FALSE(find.FindFirst("E:\\*.*", r)) << "an empty root";
    WriteFixtureTree();
    ASSERT_TRUE(WriteDiscFile("E:\\EMPTY.TXT", "replaced")) << "a file written again";
    ASSERT_TRUE(status.SetDiscPresent('E', false));
    ASSERT_TRUE(status.SetDiscPresent('E', true));
    ASSERT_EQ(HDrvSymbol::Instance().GetFsType('E'), Fs_UDF);
    for (const auto& [path, size] : files) {
      if (path != "E:\\EMPTY.TXT") {
        EXPECT_TRUE(ReadDiscFile(path) == Pattern(size, static_cast<int>(size))) << path;
      }
    }
    EXPECT_EQ(ReadDiscFile("E:\\EMPTY.TXT"), "replaced");
    // A table too long for its File Entry goes in blocks of its own.
    HUDFFile folder;
    ASSERT_TRUE(folder.MakeDir("E:\\MANY"));
    for (int i = 0; i < 470; ++i) ASSERT_TRUE(WriteDiscFile("E:\\MANY\\F" + std::to_string(i), "")) << i;
    ASSERT_TRUE(status.SetDiscPresent('E', false));
    ASSERT_TRUE(status.SetDiscPresent('E', true));
    EXPECT_EQ(ReadDiscFile("E:\\MANY\\F469"), "");
    EXPECT_EQ(ReadDiscFile("E:\\EXAM\\ONE.BIN"), Pattern(2048, 2048));
    ASSERT_TRUE(status.SetDiscPresent('E', false));
    EXPECT_EQ(status.GetFSType('E'), DISC_FS_UDF);
    const auto tracks = HSimMmcDrive::Instance().Tracks();
    ASSERT_EQ(tracks.size(), 3u) << "two closed sessions and the open one";
    const auto& closed = tracks[1];
    EXPECT_EQ((closed.start + closed.size) % 32, 0u) << "written up to the end of the table's packet";
    // With its sessions closed, the volume is found again in front of the
    // open one.
    ASSERT_TRUE(HUDFFile::UnmountVolume('E'));
    ASSERT_GE(HSimMmcDrive::Instance().Tracks().size(), 2u);
    ASSERT_TRUE(status.SetDiscPresent('E', true));
    EXPECT_EQ(HDrvSymbol::Instance().GetFsType('E'), Fs_UDF);
    ASSERT_TRUE(status.GetVolumeLabel('E', label));
    EXPECT_EQ(label, "WORM");
    EXPECT_EQ(ReadDiscFile("E:\\EXAM\\two.bin"), Pattern(2049, 2049));
    EXPECT_TRUE(WriteDiscFile("E:\\LATE.TXT", "x")) << "a closed session's volume goes on in a new one";
    ASSERT_TRUE(status.SetDiscPresent('E', false));

    bool ok = false;
    const uint32_t last = closed.start + closed.size - 1;
    const std::string info = RunPeer(
        {"udfinfo", "--startblock=" + std::to_string(closed.start), "--lastblock=" + std::to_string(last), Image()},
        &ok);
    ASSERT_TRUE(ok) << info;
    EXPECT_NE(info.find("label=WORM"), std::string::npos) << info;
    EXPECT_NE(info.find("udfrev=1.50"), std::string::npos) << info;
    EXPECT_NE(info.find("accesstype=writeonce"), std::string::npos) << info;
    EXPECT_NE(info.find("vatblock=" + std::to_string(last)), std::string::npos) << info;
    const std::string check =
        "import binascii,sys\n"
        "f=open(sys.argv[1],'rb')\n"
        "n=0\n"
        "for b in range(256,320):\n"
        "  f.seek(b*2048); d=f.read(2048); t=d[:16]\n"
        "  if len(t)<16 or t==bytes(16) or sum(t[:4]+t[5:16])%256!=t[4]: continue\n"
        "  l=int.from_bytes(t[10:12],'little')\n"
        "  assert binascii.crc_hqx(d[16:16+l],0)==int.from_bytes(t[8:10],'little'),b\n"
        "  n+=1\n"
        "print(n)\n";
    const std::string tags = RunPeer({"python3", "-c", check, Image()}, &ok);
    ASSERT_TRUE(ok);
    EXPECT_GE(std::stoi(tags), 40);
  }
}

// A write-once volume that took changes is closed into its session when it
// is unmounted (its table ending the packet); the next change opens a new
// session that continues the volume, so the last session reaches the files
// of all of them. A volume that took nothing keeps its session open. The
// outside inspector reads every closed session as a volume of its revision.
TEST_F(UdfVolumeTest, WriteOnceVolumeContinuesInANewSession) {
  if (!HavePeer("udfinfo") || !HavePeer("python3")) GTEST_SKIP() << "peers missing";
  HDiscStatusMng& status = HDiscStatusMng::GetInstance();
  struct Case {
    const char* profile;
    uint16_t revision;
    const char* udfrev;
  };
  for (const Case& c : {Case{"CD-R", 0x0150, "1.50"}, Case{"DVD+R", 0x0201, "2.01"}, Case{"CD-R", 0x0200, "2.00"}}) {
    SCOPED_TRACE(std::string(c.profile) + " " + c.udfrev);
    HSimMmcDrive::Instance().Unload();
    RunPeer({"rm", "-f", Image(), Image() + ".state"});
    Insert(c.profile);
    ASSERT_TRUE(HUDFFile::MakeFileSystem('E', "SESSIONS", c.revision)) << HUDFFile::LastVolumeError();
    ASSERT_TRUE(status.SetDiscPresent('E', true));
    ASSERT_EQ(HDrvSymbol::Instance().GetFsType('E'), Fs_UDF);
    ASSERT_TRUE(status.SetDiscPresent('E', false));
    ASSERT_EQ(HSimMmcDrive::Instance().Tracks().size(), 1u) << "nothing written, nothing closed";
    ASSERT_TRUE(status.SetDiscPresent('E', true));
    ASSERT_TRUE(WriteDiscFile("E:\\FIRST.TXT", "first session"));
    ASSERT_TRUE(status.SetDiscPresent('E', false));
    ASSERT_EQ(HSimMmcDrive::Instance().Tracks().size(), 2u);

    ASSERT_TRUE(status.SetDiscPresent('E', true));
    EXPECT_EQ(ReadDiscFile("E:\\FIRST.TXT"), "first session");
    HUDFFile folder;
    ASSERT_TRUE(folder.MakeDir("E:\\LATER")) << folder.GetError();
    ASSERT_TRUE(WriteDiscFile("E:\\LATER\\SECOND.TXT", "second session"));
    ASSERT_TRUE(WriteDiscFile("E:\\FIRST.TXT", "first, replaced"));
    ASSERT_TRUE(status.SetDiscPresent('E', false));
    const auto tracks = HSimMmcDrive::Instance().Tracks();
    ASSERT_EQ(tracks.size(), 3u);

    ASSERT_TRUE(status.SetDiscPresent('E', true));
    std::string label;
    ASSERT_TRUE(status.GetVolumeLabel('E', label));
    EXPECT_EQ(label, "SESSIONS");
    EXPECT_EQ(ReadDiscFile("E:\\FIRST.TXT"), "first, replaced");
    EXPECT_EQ(ReadDiscFile("E:\\LATER\\SECOND.TXT"), "second session");
    ASSERT_TRUE(status.SetDiscPresent('E', false));
    // A closed disc takes no new session: the change is refused as on a
    // read-only volume, and what the disc holds stays readable.
    HSimMmcDrive::Instance().SetFinalised(true);
    ASSERT_TRUE(status.SetDiscPresent('E', true));
    HUDFFile late;
    EXPECT_FALSE(late.MakeDir("E:\\LATE"));
    EXPECT_EQ(late.GetError(), 79);
    EXPECT_EQ(ReadDiscFile("E:\\LATER\\SECOND.TXT"), "second session");
    ASSERT_TRUE(status.SetDiscPresent('E', false));
    EXPECT_EQ(HSimMmcDrive::Instance().Tracks().size(), tracks.size() - 1) << "no session behind the last";
    // Each file and folder keeps one unique ID through every session, and no
    // two share one: the count goes on from the table of the session before
    // (the root's is 0).
    bool ran = false;
    const std::string ids = RunPeer({"python3", "-c",
                                     "import sys\n"
                                     "d=open(sys.argv[1],'rb').read()\n"
                                     "u=set()\n"
                                     "for o in range(0,len(d)-2048,2048):\n"
                                     "  t=int.from_bytes(d[o:o+2],'little')\n"
                                     "  if t in(261,266) and d[o+27] in(4,5) and sum(d[o:o+4]+d[o+5:o+16])%256==d[o+4]:\n"
                                     "    at=o+(200 if t==266 else 160); u.add(d[at:at+8])\n"
                                     "print(len(u-{bytes(8)}))\n",
                                     Image()},
                                    &ran);
    ASSERT_TRUE(ran);
    EXPECT_EQ(std::stoi(ids), 3) << "FIRST.TXT, LATER and SECOND.TXT";

    for (size_t k = 0; k < 2; ++k) {
      SCOPED_TRACE(k + 1);
      EXPECT_TRUE(tracks[k].closed);
      const uint32_t last = tracks[k].start + tracks[k].size - 1;
      EXPECT_EQ((last + 1) % 32, 0u) << "the table ends its packet";
      bool ok = false;
      const std::string info = RunPeer({"udfinfo", "--startblock=" + std::to_string(tracks[k].start),
                                        "--lastblock=" + std::to_string(last), Image()}, &ok);
      ASSERT_TRUE(ok) << info;
      EXPECT_NE(info.find("label=SESSIONS"), std::string::npos) << info;
      EXPECT_NE(info.find(std::string("udfrev=") + c.udfrev), std::string::npos) << info;
      EXPECT_NE(info.find("accesstype=writeonce"), std::string::npos) << info;
      EXPECT_NE(info.find("vatblock=" + std::to_string(last)), std::string::npos) << info;
      if (c.revision >= 0x0200) {
        EXPECT_NE(info.find(k == 0 ? "numfiles=1\n" : "numfiles=2\n"), std::string::npos) << info;
        EXPECT_NE(info.find(k == 0 ? "numdirs=1\n" : "numdirs=2\n"), std::string::npos) << info;
      }
    }
  }
}

// A new session whose writing breaks off (before anything of it was
// written, or half-way) refuses the change with 79, and hides nothing: the
// volume of the session before it stays mounted, and mounts again.
TEST_F(UdfVolumeTest, ANewSessionThatBreaksOffLeavesTheVolumeBeforeIt) {
  HDiscStatusMng& status = HDiscStatusMng::GetInstance();
  for (uint32_t at : {10u, 300u}) {
    SCOPED_TRACE(at);
    HSimMmcDrive::Instance().Unload();
    RunPeer({"rm", "-f", Image(), Image() + ".state"});
    Insert("CD-R");
    ASSERT_TRUE(status.MakeUdfFileSystem('E', "HALF")) << status.GetError();
    ASSERT_TRUE(WriteDiscFile("E:\\KEPT.TXT", "kept"));
    ASSERT_TRUE(status.SetDiscPresent('E', false));
    ASSERT_TRUE(status.SetDiscPresent('E', true));
    const auto tracks = HSimMmcDrive::Instance().Tracks();
    ASSERT_EQ(tracks.size(), 2u);
    HSimMmcDrive::Instance().InjectWriteFailure(tracks[1].start + at);
    HUDFFile f;
    EXPECT_FALSE(f.MakeDir("E:\\MORE"));
    EXPECT_EQ(f.GetError(), 79);
    EXPECT_EQ(ReadDiscFile("E:\\KEPT.TXT"), "kept");
    ASSERT_TRUE(status.SetDiscPresent('E', false));
    HSimMmcDrive::Instance().InjectWriteFailure(-1);
    ASSERT_TRUE(status.SetDiscPresent('E', true));
    ASSERT_EQ(HDrvSymbol::Instance().GetFsType('E'), Fs_UDF);
    EXPECT_EQ(ReadDiscFile("E:\\KEPT.TXT"), "kept");
    ASSERT_TRUE(status.SetDiscPresent('E', false));
  }
}

TEST_F(UdfVolumeTest, NotMountedDriveAnswers76) {
  Insert("DVD+RW");
  HUDFFile f;
  EXPECT_FALSE(f.Open("E:\\X.TXT", 0));
  EXPECT_EQ(f.GetError(), 76);
}

TEST(UdfOutsideVolumes, OutsideFormatterImagesMount) {
  if (!HavePeer("mkudffs")) GTEST_SKIP() << "mkudffs missing";
  TempRoot root;
  for (const std::string media : {"hd", "dvdrw", "dvdram"}) {
    bool ok = false;
    std::vector<uint8_t> image = OutsideImage(root.Host("D:\\"), media, ok);
    ASSERT_TRUE(ok) << media;
    HUdfMount m;
    m.device = MemoryUdfDevice(image, media == "dvdrw" ? 0x13 : 0x12, false);
    ASSERT_EQ(initialise(m), UDF_OK) << media;
    EXPECT_EQ(udfVolumeLabel(m), "OUTSIDE");
    EXPECT_EQ(udfRevision(m), 0x0201);
    EXPECT_FALSE(isReadOnly(m)) << media;
    ASSERT_EQ(makeDir(m, "\\NEW"), UDF_OK) << media;
    HUdfOpenFile* file = nullptr;
    ASSERT_EQ(openfile(m, "\\NEW\\DATA.BIN", UDF_OPEN_WRITE | UDF_OPEN_CREATE, file), UDF_OK);
    const std::string data = Pattern(5000, 4);
    ASSERT_EQ(writefile(m, file, reinterpret_cast<const uint8_t*>(data.data()), 5000), UDF_OK);
    ASSERT_EQ(closefile(m, file), UDF_OK);
    ASSERT_EQ(openfile(m, "\\NEW\\DATA.BIN", 0, file), UDF_OK);
    std::string back(5000, '\0');
    uint32_t got = 0;
    ASSERT_EQ(readfile(m, file, 0, reinterpret_cast<uint8_t*>(back.data()), 5000, got), UDF_OK);
    EXPECT_EQ(back, data);
    ASSERT_EQ(closefile(m, file), UDF_OK);
    EXPECT_EQ(finalise(m), UDF_OK);
    // What we wrote onto the outside volume is read by the outside extractor
    // (which reads plain partitions only, and refuses the outside formatter's
    // own DVD-RAM layout even untouched).
    if (media != "hd" || !HavePeer("7z")) continue;
    std::vector<uint8_t> disc(image.size());
    ASSERT_EQ(m.device->Read(0, static_cast<uint32_t>(disc.size() / 2048), disc.data()), UDF_OK);
    const std::string written = root.Host("D:\\written.img"), out = root.Host("D:\\x" + media);
    std::ofstream(written, std::ios::binary).write(reinterpret_cast<const char*>(disc.data()),
                                                   static_cast<std::streamsize>(disc.size()));
    const std::string log = RunPeer({"7z", "x", "-y", "-o" + out, written}, &ok);
    ASSERT_TRUE(ok) << media << log;
    const std::vector<uint8_t> extracted = ReadHostFile(out + "/NEW/DATA.BIN");
    EXPECT_TRUE(std::string(extracted.begin(), extracted.end()) == data) << media;
  }
}

// A write-once volume is found through its virtual allocation table and
// is read-only here.
TEST(UdfOutsideVolumes, WriteOnceVolumeMountsReadOnlyThroughItsTable) {
  if (!HavePeer("mkudffs")) GTEST_SKIP() << "mkudffs missing";
  TempRoot root;
  for (const std::string rev : {"0x0150", "0x0201"}) {
    const std::string dir = root.Host("D:\\"), img = dir + "/cdr.img";
    bool ok = false;
    RunPeer({"mkdir", "-p", dir}, &ok);
    RunPeer({"truncate", "-s", "4M", img}, &ok);
    RunPeer({"mkudffs", "--media-type=cdr", "--udfrev=" + rev, "--label=WORM", img}, &ok);
    ASSERT_TRUE(ok) << rev;
    HUdfMount m;
    m.device = MemoryUdfDevice(ReadHostFile(img), 0x09, true);
    ASSERT_EQ(initialise(m), UDF_OK) << rev;
    EXPECT_EQ(udfVolumeLabel(m), "WORM");
    EXPECT_TRUE(isReadOnly(m));
    EXPECT_EQ(udfAccessType(m), 2u);
    std::vector<HUdfEntry> entries;
    EXPECT_EQ(udfListDirectory(m, "\\", entries), UDF_OK);
    EXPECT_EQ(makeDir(m, "\\NEW"), UDF_READ_ONLY);
    EXPECT_EQ(finalise(m), UDF_OK);
  }
  // A write-once partition may claim any length, and its table more bytes
  // than the disc holds: the mount fails with a code.
  std::vector<uint8_t> image = ReadHostFile(root.Host("D:\\") + "/cdr.img");
  const size_t blocks = image.size() / 2048;
  auto retag = [](uint8_t* p) { UdfMakeTag(p, GetLE16(p), GetLE16(p + 2), GetLE32(p + 12), 16u + GetLE16(p + 10)); };
  int patched = 0;
  for (size_t b = 0; b < blocks; ++b) {
    uint8_t* p = image.data() + b * 2048;
    const uint16_t tag = GetLE16(p);
    if (tag == 5) PutLE32(p + 192, 0xFFFFFFF0u);
    else if ((tag == 261 || tag == 266) && p[27] == 248) UdfPut64(p + 56, static_cast<uint64_t>(blocks + 1) * 2048);
    else continue;
    retag(p);
    ++patched;
  }
  ASSERT_EQ(patched, 3) << "both partition descriptors and the table's entry";
  HUdfMount m;
  m.device = MemoryUdfDevice(image, 0x09, true);
  EXPECT_EQ(initialise(m), UDF_CORRUPT);
}

TEST(UdfOutsideVolumes, HostileDiscsFailWithACode) {
  if (!HavePeer("mkudffs")) GTEST_SKIP() << "mkudffs missing";
  TempRoot root;
  bool ok = false;
  const std::vector<uint8_t> good = OutsideImage(root.Host("D:\\"), "hd", ok);
  ASSERT_TRUE(ok);
  auto mountCode = [](std::vector<uint8_t> image) {
    HUdfMount m;
    m.device = MemoryUdfDevice(std::move(image), 0x12, true);
    const int32_t code = initialise(m);
    if (code == UDF_OK) finalise(m);
    return code;
  };
  EXPECT_EQ(mountCode(good), UDF_OK);
  std::vector<uint8_t> noTea = good;
  for (size_t b = 16; b < 32; ++b)
    if (!std::memcmp(noTea.data() + b * 2048 + 1, "TEA01", 5)) noTea[b * 2048 + 1] = 'X';
  EXPECT_EQ(mountCode(noTea), UDF_NOT_RECOGNISED);
  std::vector<uint8_t> cut(good.begin(), good.begin() + 300 * 2048);
  EXPECT_NE(mountCode(cut), UDF_OK);
  // Every byte of the descriptor area flipped in turn: never a crash.
  for (size_t off = 256 * 2048; off < 256 * 2048 + 1024; off += 7) {
    std::vector<uint8_t> bad = good;
    bad[off] ^= 0xFF;
    mountCode(bad);
  }
}

// A file goes into the first free run from where files start that holds it
// whole: a run of exactly its length, left by a deleted file, is used, and
// the file lies in one piece there rather than spread over the single free
// blocks that rewritten folders left in front of it. The runs are read from
// the space bitmap the disc holds.
TEST(UdfOutsideVolumes, AFreeRunOfExactlyTheFilesLengthHoldsItInOnePiece) {
  if (!HavePeer("mkudffs")) GTEST_SKIP() << "mkudffs missing";
  TempRoot root;
  HUdfMount m;
  std::vector<uint8_t> image;
  ASSERT_NO_FATAL_FAILURE(MountOutsideVolume(root, m, image));
  auto write = [&](const std::string& path, const std::string& data) { PutVolumeFile(m, path, data); };
  const uint32_t blocks = static_cast<uint32_t>(image.size() / 2048);
  auto placeOf = [&](const std::string& data) {
    std::vector<uint8_t> b(2048);
    for (uint32_t lba = 0; lba < blocks; ++lba)
      if (m.device->Read(lba, 1, b.data()) == UDF_OK && std::memcmp(b.data(), data.data(), 2048) == 0) return lba;
    return blocks;
  };
  uint32_t partStart = 0;
  auto freeBlocks = [&] { return FreeBlocksOnDisc(*m.device, partStart); };
  const std::string hole = Pattern(8 * 2048, 1);
  write("\\HOLE.BIN", hole);
  write("\\NEXT.BIN", Pattern(2048, 2));
  for (int i = 0; i < 6; ++i) write("\\F" + std::to_string(i), Pattern(3 * 2048, 10 + i));
  const uint32_t at = placeOf(hole);
  ASSERT_LT(at, blocks);
  ASSERT_EQ(udf_removefile(m, "\\HOLE.BIN", false), UDF_OK);
  ASSERT_EQ(finalise(m), UDF_OK);

  // The free run the deleted file left, and that no run in front of it is
  // as long.
  const std::vector<bool> free = freeBlocks();
  ASSERT_GT(free.size(), at - partStart);
  uint32_t first = at - partStart, end = first;
  ASSERT_TRUE(free[first]);
  while (first > 0 && free[first - 1]) --first;
  while (end < free.size() && free[end]) ++end;
  const uint32_t length = end - first;
  ASSERT_GE(length, 8u);
  ASSERT_LT(end, free.size()) << "a run that ends where something is recorded";
  for (uint32_t b = 0, run = 0; b < first; ++b) {
    run = free[b] ? run + 1 : 0;
    ASSERT_LT(run, length) << "an earlier run would hold the file";
  }

  // Mounted again, files start from the volume's first free space.
  ASSERT_EQ(initialise(m), UDF_OK);
  const std::string fill = Pattern(static_cast<size_t>(length) * 2048, 5);
  write("\\FILL.BIN", fill);
  std::vector<uint8_t> run(fill.size());
  ASSERT_EQ(m.device->Read(partStart + first, length, run.data()), UDF_OK);
  EXPECT_TRUE(std::memcmp(run.data(), fill.data(), run.size()) == 0)
      << "the " << length << " blocks from " << partStart + first << " hold the file in order";
  HUdfOpenFile* file = nullptr;
  ASSERT_EQ(openfile(m, "\\FILL.BIN", 0, file), UDF_OK);
  std::string back(fill.size(), '\0');
  uint32_t got = 0;
  ASSERT_EQ(readfile(m, file, 0, reinterpret_cast<uint8_t*>(back.data()), static_cast<uint32_t>(back.size()), got),
            UDF_OK);
  EXPECT_TRUE(back == fill);
  ASSERT_EQ(closefile(m, file), UDF_OK);
  EXPECT_EQ(finalise(m), UDF_OK);
}

// A folder whose entries had to go into several free runs, the volume
// having no run long enough for them, lists whole after a remount, for us
// and for the outside extractor.
TEST(UdfOutsideVolumes, AFolderSpreadOverSeveralExtentsListsWhole) {
  if (!HavePeer("mkudffs") || !HavePeer("7z")) GTEST_SKIP() << "peers missing";
  TempRoot root;
  HUdfMount m;
  std::vector<uint8_t> image;
  ASSERT_NO_FATAL_FAILURE(MountOutsideVolume(root, m, image));
  auto write = [&](const std::string& path, size_t size) {
    PutVolumeFile(m, path, Pattern(size, static_cast<int>(path.size())));
  };
  auto name = [](int i) {
    char n[8];
    std::snprintf(n, sizeof n, "N%03d", i);
    return std::string(n);
  };
  // A folder of four blocks of entries while there is room for it.
  ASSERT_EQ(makeDir(m, "\\D"), UDF_OK);
  const int entries = 150;
  for (int i = 0; i < entries; ++i) ASSERT_NO_FATAL_FAILURE(write("\\D\\" + name(i), 0));
  // Then small files, the rest filled, and every other small file deleted:
  // the free space is left in short runs only.
  for (int i = 0; i < 40; ++i) ASSERT_NO_FATAL_FAILURE(write("\\S" + std::to_string(i), 2048));
  ASSERT_EQ(makeDir(m, "\\R"), UDF_OK);
  for (int k = 0; freespace(m) > 8; ++k) {
    const uint32_t blocks = std::min<uint32_t>(freespace(m) - 8, 64);
    ASSERT_NO_FATAL_FAILURE(write("\\R\\" + name(k), static_cast<size_t>(blocks) * 2048));
  }
  for (int i = 1; i < 40; i += 2) ASSERT_EQ(udf_removefile(m, "\\S" + std::to_string(i), false), UDF_OK) << i;
  // One entry more makes the folder be written anew into those runs.
  ASSERT_NO_FATAL_FAILURE(write("\\D\\" + name(entries), 0));
  ASSERT_EQ(finalise(m), UDF_OK);

  ASSERT_EQ(initialise(m), UDF_OK);
  HUdfEntry folder;
  ASSERT_EQ(udfStat(m, "\\D", folder), UDF_OK);
  // The folder's File Entry on the disc: its allocation descriptors name
  // more than one extent.
  std::vector<uint8_t> disc(image.size());
  ASSERT_EQ(m.device->Read(0, static_cast<uint32_t>(disc.size() / 2048), disc.data()), UDF_OK);
  size_t extents = 0;
  for (size_t b = 0; b < disc.size() / 2048; ++b) {
    const uint8_t* p = disc.data() + b * 2048;
    const uint16_t tag = GetLE16(p);
    if ((tag != 261 && tag != 266) || GetLE32(p + 12) != folder.icbBlock || p[27] != 4) continue;
    const size_t base = tag == 261 ? 176 : 216;
    ASSERT_EQ(GetLE16(p + 34) & 7, 1) << "long allocation descriptors";
    extents = GetLE32(p + base - 4) / 16;
  }
  ASSERT_GE(extents, 2u) << "the folder lies in one run: the case did not come about";
  std::vector<HUdfEntry> listed;
  ASSERT_EQ(udfListDirectory(m, "\\D", listed), UDF_OK);
  ASSERT_EQ(listed.size(), static_cast<size_t>(entries + 1));
  std::set<std::string> names;
  for (const HUdfEntry& e : listed) names.insert(e.name);
  for (int i = 0; i <= entries; ++i) EXPECT_EQ(names.count(name(i)), 1u) << name(i);
  ASSERT_EQ(finalise(m), UDF_OK);

  const std::string written = root.Host("D:\\spread.img");
  std::ofstream(written, std::ios::binary).write(reinterpret_cast<const char*>(disc.data()),
                                                 static_cast<std::streamsize>(disc.size()));
  bool ok = false;
  const std::string list = RunPeer({"7z", "l", "-slt", written}, &ok);
  ASSERT_TRUE(ok) << list;
  for (int i = 0; i <= entries; ++i) EXPECT_NE(list.find("Path = D/" + name(i) + "\n"), std::string::npos) << name(i);
}

// A disc in memory whose writes can be refused: wholly, or after the first
// block of a write has reached the disc (a write torn off midway).
class RefusingDevice : public HUdfDevice {
 public:
  enum Refusal { NONE, WHOLE, AFTER_FIRST_BLOCK };
  explicit RefusingDevice(std::unique_ptr<HUdfDevice> disc) : m_disc(std::move(disc)) {}
  int32_t Read(uint32_t lba, uint32_t count, uint8_t* out) override { return m_disc->Read(lba, count, out); }
  int32_t Write(uint32_t lba, uint32_t count, const uint8_t* data) override {
    if (refusal == WHOLE) return UDF_WRITE_FAILED;
    if (refusal == AFTER_FIRST_BLOCK) {
      m_disc->Write(lba, 1, data);
      return UDF_WRITE_FAILED;
    }
    return m_disc->Write(lba, count, data);
  }
  uint32_t Blocks() override { return m_disc->Blocks(); }
  uint16_t Profile() override { return m_disc->Profile(); }
  int32_t MediumKind() override { return m_disc->MediumKind(); }
  Refusal refusal = NONE;

 private:
  std::unique_ptr<HUdfDevice> m_disc;
};

// The blocks a File Entry's allocation descriptors (short or long) give,
// as its partition numbers them; empty when the block holds no File Entry.
std::vector<uint32_t> RecordedBlocksOf(HUdfDevice& disc, uint32_t partStart, uint32_t icbBlock) {
  std::vector<uint8_t> p(2048);
  std::vector<uint32_t> out;
  if (disc.Read(partStart + icbBlock, 1, p.data()) != UDF_OK) return out;
  const uint16_t tag = GetLE16(p.data());
  if ((tag != 261 && tag != 266) || GetLE32(p.data() + 12) != icbBlock) return out;
  const size_t base = tag == 261 ? 176 : 216;
  const size_t at = base + GetLE32(p.data() + base - 8), end = at + GetLE32(p.data() + base - 4);
  const size_t size = (GetLE16(p.data() + 34) & 7) == 0 ? 8 : 16;
  for (size_t off = at; off + size <= end && end <= p.size(); off += size) {
    const uint32_t length = GetLE32(p.data() + off) & 0x3FFFFFFFu, first = GetLE32(p.data() + off + 4);
    for (uint32_t k = 0; k < (length + 2047) / 2048; ++k) out.push_back(first + k);
  }
  return out;
}

// A folder written anew whose new blocks the drive refuses, wholly or after
// their first block: the folder gets its new blocks before its old ones are
// let go, so the old folder stays whole on the disc, its File Entry still
// names it and its blocks stay taken in the space bitmap. Mounted again,
// every entry is still listed and read, and the outside extractor lists
// the folder once the deletion goes through.
TEST(UdfOutsideVolumes, AFolderWhoseRewriteIsRefusedStaysWholeOnTheDisc) {
  if (!HavePeer("mkudffs") || !HavePeer("7z")) GTEST_SKIP() << "peers missing";
  auto name = [](int i) {
    char n[8];
    std::snprintf(n, sizeof n, "N%03d", i);
    return std::string(n);
  };
  const int entries = 200;  // several blocks of entries
  const std::map<std::string, std::string> kept{{"\\D\\KEEP0", Pattern(3000, 1)}, {"\\D\\KEEP1", Pattern(9000, 2)}};
  const size_t listedWhole = static_cast<size_t>(entries) + kept.size();
  for (const RefusingDevice::Refusal refusal : {RefusingDevice::WHOLE, RefusingDevice::AFTER_FIRST_BLOCK}) {
    SCOPED_TRACE(refusal == RefusingDevice::WHOLE ? "refused whole" : "torn off after its first block");
    TempRoot root;
    bool ok = false;
    std::vector<uint8_t> image = OutsideImage(root.Host("D:\\"), "hd", ok);
    ASSERT_TRUE(ok);
    HUdfMount m;
    auto disc = std::make_unique<RefusingDevice>(MemoryUdfDevice(image, 0x12, false));
    RefusingDevice& drive = *disc;
    m.device = std::move(disc);
    ASSERT_EQ(initialise(m), UDF_OK);
    ASSERT_EQ(makeDir(m, "\\D"), UDF_OK);
    for (int i = 0; i < entries; ++i) ASSERT_NO_FATAL_FAILURE(PutVolumeFile(m, "\\D\\" + name(i), ""));
    for (const auto& [path, data] : kept) ASSERT_NO_FATAL_FAILURE(PutVolumeFile(m, path, data));
    ASSERT_EQ(finalise(m), UDF_OK);
    ASSERT_EQ(initialise(m), UDF_OK);
    HUdfEntry folder;
    ASSERT_EQ(udfStat(m, "\\D", folder), UDF_OK);
    uint32_t partStart = 0;
    ASSERT_FALSE(FreeBlocksOnDisc(drive, partStart).empty());
    const std::vector<uint32_t> before = RecordedBlocksOf(drive, partStart, folder.icbBlock);
    ASSERT_GE(before.size(), 3u) << "the folder's entries fill several blocks";

    // Deleting the first entry moves every one behind it: a folder written
    // over its own blocks would be torn through.
    drive.refusal = refusal;
    EXPECT_EQ(udf_removefile(m, "\\D\\" + name(0), false), UDF_WRITE_FAILED);
    drive.refusal = RefusingDevice::NONE;
    std::vector<HUdfEntry> listed;
    ASSERT_EQ(udfListDirectory(m, "\\D", listed), UDF_OK);
    EXPECT_EQ(listed.size(), listedWhole);
    ASSERT_EQ(finalise(m), UDF_OK);

    EXPECT_EQ(RecordedBlocksOf(drive, partStart, folder.icbBlock), before);
    const std::vector<bool> free = FreeBlocksOnDisc(drive, partStart);
    for (uint32_t b : before) {
      ASSERT_LT(b, free.size());
      EXPECT_FALSE(free[b]) << "block " << b << " of the folder was given back";
    }
    ASSERT_EQ(initialise(m), UDF_OK);
    listed.clear();
    ASSERT_EQ(udfListDirectory(m, "\\D", listed), UDF_OK);
    std::set<std::string> names;
    for (const HUdfEntry& e : listed) names.insert(e.name);
    EXPECT_EQ(names.size(), listedWhole);
    for (int i = 0; i < entries; ++i) EXPECT_EQ(names.count(name(i)), 1u) << name(i);
    for (const auto& [path, data] : kept) {
      HUdfOpenFile* file = nullptr;
      ASSERT_EQ(openfile(m, path, 0, file), UDF_OK) << path;
      std::string back(data.size(), '\0');
      uint32_t got = 0;
      EXPECT_EQ(readfile(m, file, 0, reinterpret_cast<uint8_t*>(back.data()), static_cast<uint32_t>(back.size()), got),
                UDF_OK);
      EXPECT_TRUE(back == data) << path;
      ASSERT_EQ(closefile(m, file), UDF_OK);
    }
    // Once the drive writes again the deletion goes through.
    EXPECT_EQ(udf_removefile(m, "\\D\\" + name(0), false), UDF_OK);
    ASSERT_EQ(finalise(m), UDF_OK);

    std::vector<uint8_t> written(image.size());
    ASSERT_EQ(drive.Read(0, static_cast<uint32_t>(written.size() / 2048), written.data()), UDF_OK);
    const std::string file = root.Host("D:\\after.img");
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(written.data()),
                                                static_cast<std::streamsize>(written.size()));
    const std::string list = RunPeer({"7z", "l", "-slt", file}, &ok);
    ASSERT_TRUE(ok) << list;
    EXPECT_EQ(list.find("Path = D/" + name(0) + "\n"), std::string::npos);
    for (int i = 1; i < entries; ++i) EXPECT_NE(list.find("Path = D/" + name(i) + "\n"), std::string::npos) << name(i);
    EXPECT_NE(list.find("Path = D/KEEP1\n"), std::string::npos);
  }
}

// Entries whose recorded names would reach outside their folder when joined
// into a path are left out of listings and lookups.
TEST(UdfOutsideVolumes, NamesThatAreNotOnePathPartAreSkipped) {
  if (!HavePeer("mkudffs")) GTEST_SKIP() << "mkudffs missing";
  TempRoot root;
  bool ok = false;
  std::vector<uint8_t> image = OutsideImage(root.Host("D:\\"), "hd", ok);
  ASSERT_TRUE(ok);
  // Each recorded name and the hostile one of the same length put in its place.
  const std::vector<std::pair<std::string, std::string>> bad{{"A_1", "A/1"},
                                                             {"A_2", "A\\2"},
                                                             {"A_3", "A:3"},
                                                             {"A_4", std::string("A\0" "4", 3)},
                                                             {"Z", "."},
                                                             {"ZZ", ".."}};
  {
    HUdfMount m;
    m.device = MemoryUdfDevice(image, 0x12, false);
    ASSERT_EQ(initialise(m), UDF_OK);
    for (const char* name : {"A_1", "A_2", "A_3", "A_4", "Z", "ZZ", "KEEP"}) {
      HUdfOpenFile* file = nullptr;
      ASSERT_EQ(openfile(m, std::string("\\") + name, UDF_OPEN_WRITE | UDF_OPEN_CREATE, file), UDF_OK);
      ASSERT_EQ(closefile(m, file), UDF_OK);
    }
    ASSERT_EQ(finalise(m), UDF_OK);
    ASSERT_EQ(m.device->Read(0, static_cast<uint32_t>(image.size() / 2048), image.data()), UDF_OK);
  }
  // Put the hostile name in place of each recorded one and tag the entry
  // again, as a hostile disc would hold it.
  for (const auto& [name, hostile] : bad) {
    uint8_t cs0[8] = {};
    const size_t n = UdfLocalToCs0(name, cs0, sizeof(cs0));
    // Earlier copies of the folder lie in freed blocks: every copy changes.
    int copies = 0;
    for (auto at = std::search(image.begin(), image.end(), cs0, cs0 + n); at != image.end();
         at = std::search(at + 1, image.end(), cs0, cs0 + n)) {
      uint8_t* id = &*at;
      uint8_t* fid = id - 38;
      if (GetLE16(fid) != UDF_TAG_FID || fid[19] != n) continue;
      for (size_t k = 0; k < hostile.size(); ++k) id[2 + 2 * k] = static_cast<uint8_t>(hostile[k]);
      UdfMakeTag(fid, UDF_TAG_FID, GetLE16(fid + 2), GetLE32(fid + 12), (38 + n + 3) & ~size_t{3});
      ++copies;
    }
    ASSERT_GT(copies, 0) << name;
  }
  HUdfMount m;
  m.device = MemoryUdfDevice(image, 0x12, true);
  ASSERT_EQ(initialise(m), UDF_OK);
  std::vector<HUdfEntry> entries;
  ASSERT_EQ(udfListDirectory(m, "\\", entries), UDF_OK);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "KEEP");
  HUdfEntry e;
  EXPECT_EQ(udfStat(m, "\\A", e), UDF_NOT_FOUND);
  finalise(m);
}
