// ISO 9660 / Joliet sessions burned onto the simulated writer and read back
// by the program's own reader and by outside readers of the image.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <utime.h>

#include "DiscFixture.h"
#include "zivudid/peripheral/OpticalDiscFunc/HCDRWRecorder.h"
#include "zivudid/peripheral/OpticalDiscFunc/discbackup/HISOImageBuilder.h"
#include "zivudid/peripheral/OpticalDiscFunc/discbackup/HISOWriter.h"
#include "zivudid/peripheral/OpticalDiscFunc/isofs/HISOCacheMng.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HFileText.h"
#include "zivudid/peripheral/peripheral/common/src/HPeriPal.h"

namespace {

struct CountingProgress : BurnProgressNotice {
  int32_t total = 0;
  bool Step(int32_t n) override {
    total += n;
    return true;
  }
};

std::string Bytes(size_t n, char seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + i * 7 % 251);
  return s;
}

// The fixture tree: odd names, edge sizes, and folders as deep as a disc
// records them whole: burnt as SRC, level5 lies at depth 6 and the empty
// level6 at depth 7, the deepest a folder may stand.
constexpr const char* kDeepestFolder = "D:\\SRC\\level1\\level2\\level3\\level4\\level5\\level6";
std::map<std::string, std::string> FixtureTree() {
  std::map<std::string, std::string> files = {
      {"D:\\SRC\\data.tar.gz", Bytes(2048, 'a')},
      {"D:\\SRC\\data.tar.bz2", Bytes(2049, 'b')},
      {"D:\\SRC\\empty.txt", ""},
      {"D:\\SRC\\report.final.pdf", Bytes(5000, 'c')},
      {"D:\\SRC\\a long file name with spaces and more than thirty characters.txt", Bytes(100, 'd')},
      {std::string("D:\\SRC\\caf\xe9.doc"), Bytes(10, 'e')},
      {"D:\\SRC\\data...\\inside.bin", Bytes(3, 'f')},
  };
  const std::string deepest = kDeepestFolder;
  files[deepest.substr(0, deepest.rfind('\\')) + "\\bottom.txt"] = "bottom";
  return files;
}

class IsoSessionTest : public DiscFixture {
 protected:
  // Written through the file layer, which turns local-code-page names into
  // the host's.
  void WriteTree(const std::map<std::string, std::string>& files) {
    for (const auto& [path, bytes] : files) {
      root.WriteFile(path.substr(0, path.rfind('\\')) + "\\.keep", "");
      HFile f;
      ASSERT_TRUE(f.Open(path.c_str(), HFile::MODE_CREATE_WRITE)) << path;
      if (!bytes.empty()) {
        ASSERT_EQ(f.Write(bytes.data(), static_cast<int32_t>(bytes.size())), static_cast<int32_t>(bytes.size()));
      }
      f.Close();
      std::remove(root.Host(path.substr(0, path.rfind('\\')) + "\\.keep").c_str());
    }
  }
  bool Burn(const std::vector<BurnSource>& sources, int32_t* error = nullptr) {
    CountingProgress progress;
    HCDRWRecorder recorder('E');
    const bool ok = recorder.BurnImage(sources, &progress, "FIXTURE_LABEL", true);
    if (error) *error = recorder.GetError();
    HDiscStatusMng::GetInstance().SetDiscPresent('E', true);
    return ok;
  }
  std::string Md5(const std::string& bytes) {
    const std::string tmp = root.Host("D:\\md5.tmp");
    std::ofstream(tmp, std::ios::binary) << bytes;
    return RunPeer({"md5sum", tmp}).substr(0, 32);
  }
  // A file of the image as isoinfo extracts it by its ISO 9660 path.
  std::string Extract(const std::string& isoPath, const std::string& image) {
    return RunPeer({"isoinfo", "-i", image, "-x", isoPath});
  }
  std::string ReadOnDisc(const std::string& path) {
    HFile f;
    if (!f.Open(path.c_str(), HFile::MODE_READ)) return "<missing " + std::to_string(f.GetError()) + ">";
    std::string out(static_cast<size_t>(f.GetSize()), '\0');
    if (!out.empty() && f.Read(out.data(), static_cast<int32_t>(out.size())) != static_cast<int32_t>(out.size()))
      return "<short>";
    return out;
  }
};

TEST_F(IsoSessionTest, IdentifiersFollowTheMappingRules) {
  InstallHostPeriPal();
  const struct {
    const char* name;
    bool dir;
    const char* iso;
    const char* joliet;
  } cases[] = {
      {"report.final.pdf", false, "REPORT.FINAL;1", "report.final.pdf"},
      {"data...", true, "DATA__.", "data__."},
      {"\xe9.doc", false, "_.DOC;1", "\xe9.doc"},
      {"abcdefghijabcdefghijabcdefghijabcdefghij", false, "ABCDEFGHIJABCDEFGHIJABCDEFGHIJ;1", nullptr},
      {"a~12~b.txt", false, "A12B.TXT;1", nullptr},
      {"what?.txt", false, "WHAT?.TXT;1", "what_.txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsoIdentifierOf(c.name, c.dir), c.iso) << c.name;
    if (c.joliet) {
      EXPECT_EQ(JolietNameOf(c.name), c.joliet) << c.name;
    }
  }
  EXPECT_EQ(IsoClashPriorityOf("a~12~b.txt"), 12);
  EXPECT_EQ(IsoClashPriorityOf("x#y"), 1);
  EXPECT_EQ(IsoClashPriorityOf("plain"), 32767);
}

// In the Chinese code page a long name is cut after its last whole
// character, never inside one of two or four bytes.
TEST_F(IsoSessionTest, ALongNameIsCutBetweenCharacters) {
  InstallHostPeriPal();
  struct CodePageBack {
    ~CodePageBack() { SetDoubleByteCodePage(false); }
  } back;
  SetDoubleByteCodePage(true);
  const std::string four = "\x95\x32\x82\x36", two = "\xD0\xA1";
  EXPECT_EQ(JolietNameOf(std::string(109, 'a') + four + "b"), std::string(109, 'a'));
  EXPECT_EQ(JolietNameOf(std::string(108, 'a') + two + "b"), std::string(108, 'a') + two);
  EXPECT_EQ(JolietNameOf(std::string(106, 'a') + four + "b"), std::string(106, 'a') + four);
}

// A blank disc of each kind (DVD-R, sequential DVD-RW, DVD+RW, CD-R) takes
// the fixture tree as a session that every outside reader lists under the
// identifiers and the Joliet names the mapping gives, with every file's
// bytes; the overwritable DVD+RW's reader starts at the descriptor copy in
// front of its session.
TEST_F(IsoSessionTest, BlankDiscsTakeASessionThatOutsideReadersList) {
  if (!HavePeer("isoinfo") || !HavePeer("xorriso") || !HavePeer("blkid") || !HavePeer("7z"))
    GTEST_SKIP() << "peers missing";
  const auto files = FixtureTree();
  WriteTree(files);
  ASSERT_TRUE(HFsObj().MakeDir(kDeepestFolder));
  // A source path as it stands on E: (the folder "data..." is recorded as
  // "data__."), and as the outside extractor names it on the host (UTF-8).
  const auto discPath = [](std::string path) {
    if (const size_t at = path.find("\\data...\\"); at != std::string::npos) path.replace(at, 9, "\\data__.\\");
    return "E" + path.substr(1);
  };
  const auto hostName = [&](const std::string& path) {
    std::string host = discPath(path).substr(3);
    for (char& c : host)
      if (c == '\\') c = '/';
    if (const size_t at = host.find('\xe9'); at != std::string::npos) host.replace(at, 1, "\xc3\xa9");
    return host;
  };
  for (const char* profile : {"DVD-R", "DVD-RW", "DVD+RW", "CD-R"}) {
    SCOPED_TRACE(profile);
    HISOFile::ReleaseAll();
    HSimMmcDrive::Instance().Unload();
    RunPeer({"rm", "-rf", Image(), Image() + ".state", root.Host("D:\\out")});
    Insert(profile);
    ASSERT_TRUE(Burn({{"D:\\SRC", ""}}));
    const std::string image = Image();

    const std::string iso = RunPeer({"isoinfo", "-l", "-i", image});
    for (const char* id : {"DATA000.TAR;1", "DATA.TAR;1", "REPORT.FINAL;1", "CAF_.DOC;1", "EMPTY.TXT;1"})
      EXPECT_NE(iso.find(id), std::string::npos) << id << iso;
    EXPECT_NE(iso.find("Directory listing of /SRC/LEVEL1/LEVEL2/LEVEL3/LEVEL4/LEVEL5/LEVEL6/"), std::string::npos)
        << "the folder at depth 7 is recorded";
    const std::string joliet = RunPeer({"isoinfo", "-J", "-l", "-i", image});
    for (const char* name : {"report.final.pdf", "a long file name with spaces and more than thirty characters.txt",
                             "bottom.txt", "data.tar.gz", "data.tar.bz2"})
      EXPECT_NE(joliet.find(name), std::string::npos) << name << joliet;
    EXPECT_NE(joliet.find("/level5/level6/"), std::string::npos) << joliet;

    // With equal priorities the entry already in the table yields: the last
    // added (bz2) keeps DATA.TAR, the first takes DATA000.TAR.
    EXPECT_EQ(Md5(Extract("/SRC/DATA000.TAR;1", image)), Md5(files.at("D:\\SRC\\data.tar.gz")));
    EXPECT_EQ(Md5(Extract("/SRC/DATA.TAR;1", image)), Md5(files.at("D:\\SRC\\data.tar.bz2")));
    EXPECT_EQ(Extract("/SRC/REPORT.FINAL;1", image), files.at("D:\\SRC\\report.final.pdf"));

    // Every file of the Joliet tree, extracted, has the bytes it was burnt from.
    const std::string out = root.Host("D:\\out");
    bool ok = false;
    const std::string log = RunPeer({"7z", "x", "-y", "-o" + out, image}, &ok);
    ASSERT_TRUE(ok) << log;
    for (const auto& [path, bytes] : files) {
      const std::string md5 = RunPeer({"md5sum", out + "/" + hostName(path)}, &ok).substr(0, 32);
      EXPECT_TRUE(ok) << path;
      EXPECT_EQ(md5, Md5(bytes)) << path;
    }
    EXPECT_TRUE(std::filesystem::is_directory(out + "/" + hostName(kDeepestFolder)));

    const std::string lbas = RunPeer({"xorriso", "-indev", "stdio:" + image, "-find", "/", "-exec", "report_lba"}, &ok);
    EXPECT_TRUE(ok);
    EXPECT_NE(lbas.find("/SRC/report.final.pdf"), std::string::npos) << lbas;
    EXPECT_NE(lbas.find("/SRC/a long file name with spaces and more than thirty characters.txt"), std::string::npos);
    EXPECT_NE(lbas.find("/level5/bottom.txt"), std::string::npos);

    const std::string probe = RunPeer({"blkid", "-p", image});
    EXPECT_NE(probe.find("TYPE=\"iso9660\""), std::string::npos) << probe;
    EXPECT_NE(probe.find("LABEL=\"FIXTURE_LABEL\""), std::string::npos) << probe;

    // The disc is a drive of the file layer, read-only.
    EXPECT_EQ(HDrvSymbol::Instance().GetFsType('E'), Fs_ISO9660);
    for (const auto& [path, bytes] : files) EXPECT_EQ(ReadOnDisc(discPath(path)), bytes) << path;
    EXPECT_TRUE(HFsObj().IsDirectory(discPath(kDeepestFolder).c_str()));
    HFile w;
    EXPECT_FALSE(w.Open("E:\\SRC\\new.txt", HFile::MODE_CREATE_WRITE));
  }
  if (HavePeer("python3")) {
    // pycdlib, a reader of its own, walks the Joliet tree as well.
    bool ok = false;
    const std::string py = RunPeer({"/usr/bin/python3", "-c",
                                    "import pycdlib,sys\n"
                                    "i=pycdlib.PyCdlib();i.open(sys.argv[1])\n"
                                    "for p,d,f in i.walk(joliet_path='/'):\n"
                                    "  [print(p+'/'+x) for x in f]\n",
                                    Image()},
                                   &ok);
    if (ok) {
      EXPECT_NE(py.find("/SRC/report.final.pdf"), std::string::npos) << py;
    }
  }
}

// The Joliet tree's file names are the names as the user sees them, with no
// ";1" version behind them (readers that show Joliet names as they stand
// would show it), while the ISO 9660 tree's file identifiers keep theirs;
// folders carry none in either tree.
TEST_F(IsoSessionTest, JolietNamesCarryNoVersionWhileIsoIdentifiersKeepIt) {
  if (!HavePeer("isoinfo") || !HavePeer("xorriso") || !HavePeer("7z")) GTEST_SKIP() << "peers missing";
  WriteTree({{"D:\\SRC\\report.final.pdf", "pdf"}, {"D:\\SRC\\Scans\\Loop one.avi", "avi"}});
  Insert("CD-R");
  ASSERT_TRUE(Burn({{"D:\\SRC", ""}}));
  const std::string image = Image();
  const std::string iso = RunPeer({"isoinfo", "-l", "-i", image});
  for (const char* id : {"REPORT.FINAL;1", "LOOP ONE.AVI;1"}) EXPECT_NE(iso.find(id), std::string::npos) << id << iso;
  EXPECT_NE(iso.find("Directory listing of /SRC/SCANS/"), std::string::npos) << iso;
  bool ok = false;
  const std::string listings[] = {
      RunPeer({"isoinfo", "-J", "-l", "-i", image}),
      RunPeer({"env", "TZ=UTC", "xorriso", "-indev", "stdio:" + image, "-lsl", "/SRC", "/SRC/Scans"}),
      RunPeer({"7z", "l", image}, &ok),
  };
  EXPECT_TRUE(ok) << listings[2];
  for (const std::string& list : listings) {
    for (const char* name : {"report.final.pdf", "Loop one.avi", "Scans"})
      EXPECT_NE(list.find(name), std::string::npos) << name << list;
    EXPECT_EQ(list.find(";1"), std::string::npos) << list;
  }
  // The bytes of the Joliet tree's names, as the disc holds them.
  std::ifstream in(image, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string ucs2 = std::string("\0r\0e\0p\0o\0r\0t\0.\0f\0i\0n\0a\0l\0.\0p\0d\0f", 32);
  const size_t at = bytes.find(ucs2);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(static_cast<uint8_t>(bytes[at - 1]), ucs2.size()) << "the identifier's length byte";
}

TEST_F(IsoSessionTest, SecondCdRSessionKeepsTheFirstSessionsBlocks) {
  if (!HavePeer("xorriso") || !HavePeer("isoinfo")) GTEST_SKIP() << "peers missing";
  Insert("CD-R");
  root.WriteFile("D:\\ONE\\first.txt", Bytes(4096, 'x'));
  ASSERT_TRUE(Burn({{"D:\\ONE", ""}}));
  const std::string image = Image();
  const std::string before = RunPeer({"xorriso", "-indev", "stdio:" + image, "-find", "/ONE", "-exec", "report_lba"});

  root.WriteFile("D:\\TWO\\second.txt", "second session");
  ASSERT_TRUE(Burn({{"D:\\TWO", ""}}));
  const auto tracks = HSimMmcDrive::Instance().Tracks();
  ASSERT_GE(tracks.size(), 2u);
  const uint32_t second = tracks[1].start;
  EXPECT_EQ(second, tracks[0].start + tracks[0].size + 11400) << "the CD gap after the first session";

  // The new session lists both folders; the old file keeps its blocks.
  const std::string both = RunPeer({"xorriso", "-indev", "stdio:" + image, "-load", "sbsector",
                                    std::to_string(second), "-find", "/", "-name", "*.txt"});
  EXPECT_NE(both.find("/ONE/first.txt"), std::string::npos) << both;
  EXPECT_NE(both.find("/TWO/second.txt"), std::string::npos);
  const std::string after = RunPeer({"xorriso", "-indev", "stdio:" + image, "-load", "sbsector",
                                     std::to_string(second), "-find", "/ONE", "-exec", "report_lba"});
  auto lbaOf = [](const std::string& text) {
    size_t at = text.find("first.txt");
    size_t line = text.rfind('\n', at);
    return text.substr(line == std::string::npos ? 0 : line + 1, at - (line == std::string::npos ? 0 : line + 1));
  };
  EXPECT_EQ(lbaOf(after), lbaOf(before)) << before << after;

  // Our reader mounts the last complete session and reads both.
  EXPECT_EQ(ReadOnDisc("E:\\ONE\\first.txt"), Bytes(4096, 'x'));
  EXPECT_EQ(ReadOnDisc("E:\\TWO\\second.txt"), "second session");
  EXPECT_EQ(HDiscStatusMng::GetInstance().GetDiscStatus('E'), DISC_WRITABLE);
}

// Sessions appended on an overwritable disc: the first starts behind the
// copy area at block 32, each next one where the one before ends, rounded
// up to 16 blocks; each session's own descriptors give its size N and the
// copy at blocks 16-18 the newest session's S + N, which readers that start
// at block 16 take as the whole disc. The outside table-of-contents reader
// lists every session from that, and loading any of them gives the tree as
// it stood then.
TEST_F(IsoSessionTest, OverwritableDiscAppendsListEverySession) {
  if (!HavePeer("xorriso") || !HavePeer("isoinfo")) GTEST_SKIP() << "peers missing";
  const struct {
    const char* folder;
    const char* file;
    size_t size;
  } sessions[] = {{"ONE", "a.bin", 70000}, {"TWO", "b.bin", 3000}, {"THREE", "c.bin", 40000}};
  for (const char* profile : {"DVD+RW", "DVD-RW"}) {
    SCOPED_TRACE(profile);
    HSimMmcDrive::Instance().Unload();
    RunPeer({"rm", "-f", Image(), Image() + ".state"});
    Insert(profile);
    for (const auto& s : sessions) {
      const std::string folder = std::string("D:\\") + s.folder;
      root.WriteFile(folder + "\\" + s.file, Bytes(s.size, s.file[0]));
      ASSERT_TRUE(Burn({{folder, ""}})) << s.folder;
    }
    const std::string image = Image();
    bool ok = false;
    const std::string toc = RunPeer({"xorriso", "-indev", "stdio:" + image, "-toc"}, &ok);
    ASSERT_TRUE(ok) << toc;
    // "ISO session  :   1 ,        32 ,        66s , FIXTURE_LABEL"
    std::vector<std::pair<uint32_t, uint32_t>> listed;
    std::istringstream lines(toc);
    for (std::string line; std::getline(lines, line);) {
      unsigned index = 0, start = 0, size = 0;
      if (std::sscanf(line.c_str(), "ISO session : %u , %u , %us", &index, &start, &size) == 3)
        listed.emplace_back(start, size);
    }
    ASSERT_EQ(listed.size(), 3u) << toc;
    std::ifstream disc(image, std::ios::binary);
    auto recordedSize = [&](uint32_t block) {
      uint8_t d[2048] = {};
      disc.seekg(std::streamoff(block) * 2048);
      disc.read(reinterpret_cast<char*>(d), sizeof d);
      if (d[0] != 1 || std::memcmp(d + 1, "CD001", 5) != 0) return uint32_t{0};
      return GetLE32(d + 80);
    };
    EXPECT_EQ(listed[0].first, 32u);
    for (size_t k = 0; k < listed.size(); ++k) {
      const auto [start, size] = listed[k];
      EXPECT_EQ(recordedSize(start + 16), size) << "session " << k + 1 << "'s own descriptors give N";
      if (k + 1 < listed.size()) {
        EXPECT_EQ(listed[k + 1].first, (start + size + 15) / 16 * 16) << k;
      }
      const std::string tree = RunPeer({"xorriso", "-indev", "stdio:" + image, "-load", "sbsector",
                                        std::to_string(start), "-find", "/", "-name", "*.bin"});
      for (size_t j = 0; j < 3; ++j) {
        const std::string path = std::string("/") + sessions[j].folder + "/" + sessions[j].file;
        EXPECT_EQ(tree.find(path) != std::string::npos, j <= k) << "session " << k + 1 << " " << path << tree;
      }
    }
    EXPECT_EQ(recordedSize(16), listed[2].first + listed[2].second) << "the copy gives S + N";
    // Readers that start at block 16 see the newest tree with every folder.
    const std::string list = RunPeer({"isoinfo", "-J", "-l", "-i", image});
    for (const auto& s : sessions) {
      EXPECT_NE(list.find(s.file), std::string::npos) << list;
      EXPECT_EQ(ReadOnDisc(std::string("E:\\") + s.folder + "\\" + s.file), Bytes(s.size, s.file[0]));
    }
  }
}

// The program's clock may keep a zone of its own: its Greenwich time here is
// eight hours behind its local time, whatever the host's zone.
struct tm* EightHoursEast(const int64_t* t, struct tm* out) {
  if (!t || !out) return nullptr;
  const time_t shifted = static_cast<time_t>(*t - 8 * 3600);
  return localtime_r(&shifted, out);
}

// Under the host's zone (Greenwich, then nine hours east): a file's time and
// the session's volume and root times read back, in outside readers, as the
// instants they were; the Joliet descriptor's escape field is padded with
// zeros and the application names this system.
TEST_F(IsoSessionTest, TimesReadBackAsTheHostsInstantsInEveryZone) {
  if (!HavePeer("isoinfo") || !HavePeer("xorriso") || !HavePeer("7z") || !HavePeer("/usr/bin/python3"))
    GTEST_SKIP() << "peers missing";
  // The host's zone comes back however the case ends.
  struct ZoneBack {
    const char* was = std::getenv("TZ");
    std::string saved = was ? was : "";
    ~ZoneBack() {
      if (was) setenv("TZ", saved.c_str(), 1);
      else unsetenv("TZ");
      tzset();
    }
  } zoneBack;
  static PeriPal table = [] {
    PeriPal t = HostPeriPal();
    t.Sleep = [](uint32_t tenMs) { VirtualSleptTicks() += tenMs; };
    t.GMTime = &EightHoursEast;
    return t;
  }();
  InstallPeriPal(&table);
  // 2026-07-15 10:36:00 in Greenwich time.
  constexpr time_t kFileInstant = 1784111760;
  for (const char* zone : {"UTC0", "JST-9"}) {
    SCOPED_TRACE(zone);
    setenv("TZ", zone, 1);
    tzset();
    HISOFile::ReleaseAll();
    HSimMmcDrive::Instance().Unload();
    RunPeer({"rm", "-rf", Image(), Image() + ".state"});
    Insert("CD-R");
    root.WriteFile("D:\\T\\a.txt", "stamped");
    const struct utimbuf stamp {kFileInstant, kFileInstant};
    ASSERT_EQ(utime(root.Host("D:\\T\\a.txt").c_str(), &stamp), 0);
    const int64_t start = time(nullptr);
    ASSERT_TRUE(Burn({{"D:\\T", ""}}));
    const int64_t end = time(nullptr);
    const std::string image = Image();

    bool ok = false;
    const std::string info = RunPeer({"sh", "-c", "isoinfo -d -J -i \"$0\" 2>&1", image}, &ok);
    EXPECT_TRUE(ok) << info;
    EXPECT_EQ(info.find("illegal"), std::string::npos) << info;
    EXPECT_NE(info.find("Joliet with UCS level 3 found"), std::string::npos) << info;
    EXPECT_NE(info.find("Application id: HALCYRA\n"), std::string::npos) << info;

    const std::string listing = RunPeer({"env", "TZ=UTC", "xorriso", "-indev", "stdio:" + image, "-lsl", "/T"});
    EXPECT_NE(listing.find("Jul 15 10:36 'a.txt'"), std::string::npos) << listing;
    const std::string seven = RunPeer({"env", "TZ=UTC", "7z", "l", image});
    EXPECT_NE(seven.find("2026-07-15 10:36:00 ....."), std::string::npos) << seven;

    // Every stamp as the instant it names, offset applied, by a reader of
    // its own: the volume's four dates, both roots and the file's records.
    const std::string stamps = RunPeer({"/usr/bin/python3", "-c",
                                        "import calendar,sys,pycdlib\n"
                                        "i=pycdlib.PyCdlib();i.open(sys.argv[1])\n"
                                        "def vol(d): return calendar.timegm((d.year,d.month,d.dayofmonth,d.hour,"
                                        "d.minute,d.second))-d.gmtoffset*900\n"
                                        "def rec(r): d=r.date; return calendar.timegm((1900+d.years_since_1900,"
                                        "d.month,d.day_of_month,d.hour,d.minute,d.second))-d.gmtoffset*900\n"
                                        "for v in (i.pvd,i.joliet_vd):\n"
                                        "  print(vol(v.volume_creation_date),vol(v.volume_modification_date),"
                                        "vol(v.volume_effective_date),rec(v.root_dir_record))\n"
                                        "print(rec(i.get_record(iso_path='/T/A.TXT;1')),"
                                        "rec(i.get_record(joliet_path='/T/a.txt')))\n",
                                        image},
                                       &ok);
    ASSERT_TRUE(ok) << stamps;
    std::istringstream read(stamps);
    for (int n = 0; n < 8; ++n) {
      int64_t instant = 0;
      ASSERT_TRUE(read >> instant) << stamps;
      EXPECT_GE(instant, start) << "stamp " << n << ": " << stamps;
      EXPECT_LE(instant, end) << "stamp " << n << ": " << stamps;
    }
    for (int n = 0; n < 2; ++n) {
      int64_t instant = 0;
      ASSERT_TRUE(read >> instant) << stamps;
      EXPECT_EQ(instant, kFileInstant) << stamps;
    }
  }
}

TEST_F(IsoSessionTest, HisoFileReadsSessionsThatXorrisoWrote) {
  if (!HavePeer("xorriso")) GTEST_SKIP() << "xorriso missing";
  // A ROM disc whose image another writer made: our reader lists it.
  root.WriteFile("D:\\PEER\\Hello World.txt", "from the peer");
  const std::string image = Image();
  bool ok = false;
  RunPeer({"xorriso", "-as", "mkisofs", "-J", "-V", "PEERDISC", "-o", image, root.Host("D:\\PEER")}, &ok);
  ASSERT_TRUE(ok);
  std::ofstream(image + ".state") << "sim-mmc-medium 1\nprofile 8\n";
  Insert("CD-ROM");
  EXPECT_EQ(HDrvSymbol::Instance().GetFsType('E'), Fs_ISO9660);
  EXPECT_EQ(ReadOnDisc("E:\\Hello World.txt"), "from the peer");
  std::string label;
  EXPECT_TRUE(HDiscStatusMng::GetInstance().GetVolumeLabel('E', label));
  EXPECT_EQ(label, "PEERDISC");
}

// Two sessions the peer appended on an overwritable medium: the tree its
// copy at the disc's start describes holds both sessions' files.
TEST_F(IsoSessionTest, HisoFileReadsBothSessionsThatXorrisoAppended) {
  if (!HavePeer("xorriso")) GTEST_SKIP() << "xorriso missing";
  root.WriteFile("D:\\A\\first.txt", Bytes(5000, 'm'));
  root.WriteFile("D:\\B\\second.txt", "appended");
  const std::string image = Image();
  bool ok = false;
  for (const char* folder : {"A", "B"}) {
    RunPeer({"xorriso", "-dev", "stdio:" + image, "-joliet", "on", "-volid", "PEERSESS", "-map",
             root.Host(std::string("D:\\") + folder), std::string("/") + folder, "-commit"}, &ok);
    ASSERT_TRUE(ok) << folder;
  }
  const std::string toc = RunPeer({"xorriso", "-indev", "stdio:" + image, "-toc"});
  ASSERT_NE(toc.find("2 sessions"), std::string::npos) << toc;
  std::ofstream(image + ".state") << "sim-mmc-medium 1\nprofile 8\n";
  Insert("CD-ROM");
  EXPECT_EQ(ReadOnDisc("E:\\A\\first.txt"), Bytes(5000, 'm'));
  EXPECT_EQ(ReadOnDisc("E:\\B\\second.txt"), "appended");
}

// A CD-R whose two sessions the peer wrote as a multi-session writer does
// (the second made with -C and -M against the first, behind the gap the
// disc leaves after a session): we mount the last session and read the
// files of both, as the peer's own view of that session holds them.
TEST_F(IsoSessionTest, HisoFileReadsACdRWhoseSessionsXorrisoWrote) {
  if (!HavePeer("xorriso")) GTEST_SKIP() << "xorriso missing";
  root.WriteFile("D:\\A\\first.txt", Bytes(5000, 'm'));
  root.WriteFile("D:\\B\\second.txt", "appended");
  const std::string image = Image(), part = root.Host("D:\\part.iso");
  bool ok = false;
  RunPeer({"xorriso", "-as", "mkisofs", "-J", "-V", "PEERCD", "-graft-points", "-o", image,
           "/A=" + root.Host("D:\\A")}, &ok);
  ASSERT_TRUE(ok);
  auto blocksOf = [](const std::string& path) {
    std::ifstream f(path, std::ios::binary | std::ios::ate);
    return static_cast<uint32_t>(f.tellg() / 2048);
  };
  const uint32_t first = blocksOf(image), second = first + 11400;
  RunPeer({"xorriso", "-as", "mkisofs", "-J", "-V", "PEERCD", "-graft-points", "-C",
           "0," + std::to_string(second), "-M", image, "-o", part, "/B=" + root.Host("D:\\B")}, &ok);
  ASSERT_TRUE(ok);
  const uint32_t size = blocksOf(part);
  {
    std::ifstream in(part, std::ios::binary);
    std::fstream out(image, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(std::streamoff(second) * 2048);
    out << in.rdbuf();
  }
  std::ofstream(image + ".state") << "sim-mmc-medium 1\nprofile 9\nmultisession 3\n"
                                  << "track 1 0 " << first << ' ' << first << " 1\n"
                                  << "track 2 " << second << ' ' << size << ' ' << second + size << " 1\n"
                                  << "track 3 " << second + size + 6900 << " 0 " << second + size + 6900 << " 0\n";
  const std::string view = RunPeer({"xorriso", "-indev", "stdio:" + image, "-load", "sbsector",
                                    std::to_string(second), "-find", "/", "-name", "*.txt"}, &ok);
  ASSERT_TRUE(ok);
  ASSERT_NE(view.find("/A/first.txt"), std::string::npos) << view;
  ASSERT_NE(view.find("/B/second.txt"), std::string::npos) << view;
  Insert("CD-R");
  ASSERT_TRUE(HDiscStatusMng::GetInstance().SetDiscPresent('E', true));
  EXPECT_EQ(HDrvSymbol::Instance().GetFsType('E'), Fs_ISO9660);
  EXPECT_EQ(HDiscStatusMng::GetInstance().GetDiscStatus('E'), DISC_WRITABLE);
  EXPECT_EQ(ReadOnDisc("E:\\A\\first.txt"), Bytes(5000, 'm'));
  EXPECT_EQ(ReadOnDisc("E:\\B\\second.txt"), "appended");
}

// The reader's block cache over the drive: a miss reads the 32 blocks of
// its slot (cut at the track's end) in one drive read, a hit reads nothing,
// five slots are kept and the one filled longest ago is given up first (a
// hit does not renew it), and a block outside every recorded track is
// refused.
TEST_F(IsoSessionTest, TheBlockCacheReadsWholeSlotsAndGivesUpTheOldestFilled) {
  Insert("CD-R");
  root.WriteFile("D:\\BIG\\big.bin", Bytes(600000, 'k'));
  ASSERT_TRUE(Burn({{"D:\\BIG", ""}}));
  const auto tracks = HSimMmcDrive::Instance().Tracks();
  ASSERT_GE(tracks.front().size, 7u * 32u);
  const uint32_t end = tracks.front().start + tracks.front().size;
  std::ifstream disc(Image(), std::ios::binary);
  auto onImage = [&](uint32_t block) {
    std::string d(2048, '\0');
    disc.seekg(std::streamoff(block) * 2048);
    disc.read(d.data(), 2048);
    return d;
  };
  HISOCacheMng& cache = HISOCacheMng::GetInstance();
  cache.Release(-1);
  ASSERT_TRUE(cache.LoadTracks('E'));
  const uint8_t* sector = nullptr;
  auto read = [&](uint32_t block) {
    const int64_t before = cache.DriveReads();
    EXPECT_TRUE(cache.ReadSector('E', block, &sector)) << block;
    if (sector) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(sector), 2048), onImage(block)) << block;
    }
    return cache.DriveReads() - before;
  };
  EXPECT_EQ(read(40), 1);
  EXPECT_EQ(read(32), 0) << "the slot of blocks 32..63 came with block 40";
  EXPECT_EQ(read(63), 0);
  for (uint32_t slot = 2; slot <= 5; ++slot) EXPECT_EQ(read(slot * 32), 1) << slot;
  EXPECT_EQ(read(33), 0) << "five slots are held";
  EXPECT_EQ(read(6 * 32), 1);
  EXPECT_EQ(read(2 * 32 + 5), 0) << "the second slot filled stays";
  EXPECT_EQ(read(45), 1) << "the slot filled first was given up, though hit last";
  EXPECT_EQ(read(end - 1), 1) << "the track's last slot is read short";
  EXPECT_FALSE(cache.ReadSector('E', end + 11400, &sector));
  EXPECT_EQ(sector, nullptr);
  cache.Release(-1);
}

// The slots' use counter reaching its end starts again without losing the
// order the slots were filled in, and every block still reads as recorded.
TEST_F(IsoSessionTest, TheBlockCacheKeepsItsOrderWhenItsUseCounterStartsAgain) {
  Insert("CD-R");
  root.WriteFile("D:\\BIG\\big.bin", Bytes(600000, 'w'));
  ASSERT_TRUE(Burn({{"D:\\BIG", ""}}));
  ASSERT_GE(HSimMmcDrive::Instance().Tracks().front().size, 7u * 32u);
  std::ifstream disc(Image(), std::ios::binary);
  HISOCacheMng& cache = HISOCacheMng::GetInstance();
  cache.Release(-1);
  ASSERT_TRUE(cache.LoadTracks('E'));
  auto read = [&](uint32_t block) {
    const int64_t before = cache.DriveReads();
    const uint8_t* sector = nullptr;
    EXPECT_TRUE(cache.ReadSector('E', block, &sector)) << block;
    std::string want(2048, '\0');
    disc.seekg(std::streamoff(block) * 2048);
    disc.read(want.data(), 2048);
    if (sector) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(sector), 2048), want) << block;
    }
    return cache.DriveReads() - before;
  };
  // Each case starts the counter so many fills before its end.
  for (int32_t left : {1, 3, 5}) {
    SCOPED_TRACE(left);
    ASSERT_TRUE(cache.LoadTracks('E'));
    cache.SeedUseCounter(std::numeric_limits<int32_t>::max() - left);
    for (uint32_t slot = 1; slot <= 5; ++slot) EXPECT_EQ(read(slot * 32 + 1), 1) << slot;
    EXPECT_EQ(read(6 * 32), 1);
    EXPECT_EQ(read(2 * 32), 0) << "the second slot filled stays";
    EXPECT_EQ(read(3 * 32), 0);
    EXPECT_EQ(read(32), 1) << "the slot filled first was given up";
    EXPECT_EQ(read(4 * 32), 0);
    EXPECT_EQ(read(2 * 32), 1) << "then the one filled second";
    for (uint32_t slot = 1; slot <= 6; ++slot) read(slot * 32 + 7);
  }
  cache.Release(-1);
}

// A disc whose names hold a path separator, a drive colon or a NUL, or are
// "." or "..", in its Joliet tree or in its plain one: those entries are
// passed over and the rest of the folder lists and reads. The peer gives the
// plain tree Rock Ridge fields, so its "." and ".." records are longer than
// the bare 34 bytes.
TEST_F(IsoSessionTest, NamesThatAreNotOnePathPartAreSkipped) {
  if (!HavePeer("xorriso")) GTEST_SKIP() << "xorriso missing";
  for (const char* name : {"good.txt", "p1Qa.txt", "p2Qa.txt", "p3Qa.txt", "p4Qa.txt", "QQ", "Q"})
    root.WriteFile(std::string("D:\\NAMES\\") + name, "x");
  using Patch = std::pair<std::string, std::string>;
  auto u16 = [](const std::string& text) {
    std::string out;
    for (char c : text) out += std::string(1, '\0') + c;
    return out;
  };
  const struct {
    bool joliet;
    std::string good;
    std::vector<Patch> patches;
  } cases[] = {
      {false, "GOOD.TXT",
       {{"P1QA", "P1\\A"}, {"P2QA", "P2/A"}, {"P3QA", "P3:A"}, {"P4QA", std::string("P4\0A", 4)},
        {"\x05QQ.;1", std::string("\x05..;1\0", 6)}, {"\x04Q.;1", std::string("\x04.;1\0", 5)}}},
      {true, "good.txt",
       {{u16("p1Q"), u16("p1\\")}, {u16("p2Q"), u16("p2/")}, {u16("p3Q"), u16("p3:")},
        {u16("p4Q"), u16("p4") + std::string(2, '\0')}, {"\x04" + u16("QQ"), "\x04" + u16("..")},
        {"\x02" + u16("Q"), "\x02" + u16(".")}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.joliet ? "Joliet" : "plain");
    const std::string image = Image();
    std::vector<std::string> argv = {"xorriso", "-as", "mkisofs", "-o", image};
    if (c.joliet) argv.push_back("-J");
    argv.push_back(root.Host("D:\\NAMES"));
    bool ok = false;
    RunPeer(argv, &ok);
    ASSERT_TRUE(ok);
    std::string bytes;
    {
      std::ifstream in(image, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    for (const auto& [from, to] : c.patches) {
      const size_t at = bytes.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      bytes.replace(at, from.size(), to);
    }
    std::ofstream(image, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
    std::ofstream(image + ".state") << "sim-mmc-medium 1\nprofile 8\n";
    Insert("CD-ROM");
    std::vector<std::string> names;
    HFileFind find;
    HFindRecord r;
    if (find.FindFirst("E:\\*.*", r)) {
      do names.push_back(r.name);
      while (find.FindNext(r));
      find.Close();
    }
    EXPECT_EQ(names, std::vector<std::string>{c.good});
    EXPECT_EQ(ReadOnDisc("E:\\" + c.good), "x");
    HISOFile::ReleaseAll();
    HSimMmcDrive::Instance().Unload();
  }
}

TEST_F(IsoSessionTest, FoldersTooDeepFailTheBuildAndWriteNothing) {
  Insert("CD-R");
  std::string deep = "D:\\DEEP";
  for (int i = 1; i <= 9; ++i) deep += "\\l" + std::to_string(i);
  root.WriteFile(deep + "\\leaf.txt", "leaf");
  int32_t error = 0;
  EXPECT_FALSE(Burn({{"D:\\DEEP", ""}}, &error));
  EXPECT_EQ(error, 54);
  EXPECT_EQ(HSimMmcDrive::Instance().Tracks().front().nwa, 0u) << "nothing written";
}

// A folder whose contents the builder cannot list fails the build rather
// than go onto the disc empty, and nothing is written.
class UnlistableFolderTest : public IsoSessionTest {
 protected:
  // A folder of the source tree, with a file in it, on the host.
  std::string MakeFolder(const std::string& hostName) {
    const std::string folder = root.Host("D:\\SRC") + "/" + hostName;
    bool ok = false;
    RunPeer({"mkdir", "-p", folder}, &ok);
    EXPECT_TRUE(ok);
    std::ofstream(folder + "/inside.txt") << "inside";
    return folder;
  }
  void ExpectTheBuildFails() {
    Insert("CD-R");
    int32_t error = 0;
    EXPECT_FALSE(Burn({{"D:\\SRC", ""}}, &error));
    EXPECT_EQ(error, 52);
    EXPECT_EQ(HSimMmcDrive::Instance().Tracks().front().nwa, 0u) << "nothing written";
  }
};

// One whose host name the code page cannot spell: its parent lists it, but
// the name listed does not lead back to it. A folder that is simply empty
// still burns.
TEST_F(UnlistableFolderTest, AFolderTheCodePageCannotSpellFailsTheBuild) {
  root.WriteFile("D:\\SRC\\kept.txt", "kept");
  bool ok = false;
  RunPeer({"mkdir", "-p", root.Host("D:\\SRC") + "/empty"}, &ok);
  ASSERT_TRUE(ok);
  Insert("CD-R");
  int32_t error = 0;
  ASSERT_TRUE(Burn({{"D:\\SRC", ""}}, &error)) << error;
  HFileFind find;
  HFindRecord r;
  const bool burnt = find.FindFirst("E:\\SRC\\empty", r);
  if (burnt) find.Close();
  EXPECT_TRUE(burnt) << "the empty folder is on the disc";
  EXPECT_EQ(ReadOnDisc("E:\\SRC\\kept.txt"), "kept");
  HSimMmcDrive::Instance().Unload();
  RunPeer({"rm", "-f", Image(), Image() + ".state"});

  MakeFolder("\xe4\xb8\xad");  // a CJK ideograph
  ExpectTheBuildFails();
}

TEST_F(UnlistableFolderTest, AFolderWithoutReadPermissionFailsTheBuild) {
  if (geteuid() == 0) {
    GTEST_SKIP() << "running as root, which lists a folder whatever its mode (the folder the code page cannot "
                    "spell stands for an unlistable one in AFolderTheCodePageCannotSpellFailsTheBuild)";
  }
  const std::string folder = MakeFolder("locked");
  bool ok = false;
  RunPeer({"chmod", "000", folder}, &ok);
  ASSERT_TRUE(ok);
  ExpectTheBuildFails();
  RunPeer({"chmod", "755", folder});
}

TEST_F(IsoSessionTest, BuilderRefusesBadTargetsAndMissingSources) {
  Insert("CD-R");
  root.WriteFile("D:\\F.TXT", "x");
  int32_t error = 0;
  EXPECT_FALSE(Burn({{"D:\\F.TXT", "G:\\F.TXT"}}, &error));
  EXPECT_EQ(error, 46);
  EXPECT_FALSE(Burn({{"D:\\NOPE.TXT", ""}}, &error));
  EXPECT_EQ(error, 24);
  EXPECT_FALSE(Burn({}, &error));
  EXPECT_EQ(error, 46);
  // A file named like a folder of the same directory would hide one of them.
  root.WriteFile("D:\\X\\SAME\\in.txt", "folder");
  root.WriteFile("D:\\Y\\SAME", "file");
  EXPECT_FALSE(Burn({{"D:\\X\\SAME", ""}, {"D:\\Y\\SAME", ""}}, &error));
  EXPECT_EQ(error, 52);
}

}  // namespace
