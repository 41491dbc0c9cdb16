#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "support/Unprivileged.h"
#include "zivudid/component/presetframework/HDataServerBase.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HWinFile.h"

namespace {

// The root of a test tree: absolute folders, answers the read-enable request.
class RootServer : public HDataServerBase {
 public:
  RootServer() : HDataServerBase(nullptr, 0, 0x100) {
    SetKeyName("ROOT");
    SetRootFolder(true);
  }
  void OnChildNotify(HChildMessage& r) override {
    if (r.mailId == NOTIFY_PRESET_READ_ENABLE) {
      SetReadEnabledRecursive(static_cast<int32_t>(r.data));
      return;
    }
    if (r.mailId == NOTIFY_PRESET_FACTORY_FOLDER) {
      std::strcpy(reinterpret_cast<char*>(r.data), factory.c_str());
      return;
    }
    HDataServerBase::OnChildNotify(r);
  }
  bool WriteOwnRecords(HIOBuffer&) override { return true; }
  void OnBlockRead() override {}
  void SetDefaults() override {}
  std::string factory = "C:\\T7\\Factory\\";
};

// A store with one value record 0x10 (i32) and a blob record 0x11.
class Store : public HDataServerBase {
 public:
  Store(HObject* parent, int32_t serverId, int32_t v) : HDataServerBase(parent, 0, serverId), value(v) {
    SetKeyName("TEST_DATA");
  }
  bool ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) override {
    if (tag == 0x10 && length == 4) {
      uint8_t b[4];
      if (!ReadPresetBytes(s, 4, b)) return false;
      std::memcpy(&value, b, 4);
      return true;
    }
    return HDataServerBase::ReadRecord(s, tag, length);
  }
  bool WriteOwnRecords(HIOBuffer& s) override {
    uint8_t b[4];
    std::memcpy(b, &value, 4);
    return WritePresetRecord(s, 0x10, 4, b) && WritePresetRecord(s, 0x11, 3, "abc");
  }
  void OnBlockRead() override { ++blocksRead; }
  void SetDefaults() override { value = 0; }
  int32_t value;
  int blocksRead = 0;
};

class DataServer : public ::testing::Test {
 protected:
  void SetUp() override {
    HDrvSymbol::Instance().ResetToHostDefaults();
    GetPresetFramworkInterfaceHolder().Destroy();
    root.SetFolderName("D:\\T7\\Preset\\");
  }
  void TearDown() override { GetPresetFramworkInterfaceHolder().Destroy(); }
  std::string Psd(const std::string& path, bool header = false) {
    std::vector<std::string> args{Python3(), FormatsReader(), "psd", tempRoot.Host(path)};
    if (header) args.push_back("--header");
    ProgramResult r = RunProgram(args);
    return r.status == 0 ? r.out : "BAD " + r.out;
  }
  TempRoot tempRoot;
  RootServer root;
};

TEST_F(DataServer, SavedFileCarriesChecksumNestedBlocksAndReloads) {
  Store owner(&root, 0x200, 7);
  owner.SetFolderName("Peripheral\\");
  owner.SetFileName("PeriPreset.PSD");
  Store inner(&owner, 0x201, 9);
  EXPECT_STREQ(owner.GetFolderName(), "Preset8_");
  EXPECT_STREQ(owner.GetFileName(), "11.PSD");
  char path[kPresetPathBuffer];
  ASSERT_TRUE(owner.GetDataFilePath(path));
  EXPECT_STREQ(path, "D:\\T7\\Preset\\Preset8_11.PSD");
  ASSERT_TRUE(owner.SaveToFile());
  EXPECT_EQ(Psd("D:\\T7\\Preset\\Preset8_11.PSD"),
            "block 00000200\n"
            "  00004000 = 544553545f444154410000000000000000000000\n"
            "  00004001 = 01000000\n"
            "  00000010 = 07000000\n"
            "  00000011 = 616263\n"
            "  block 00000201\n"
            "    00004000 = 544553545f444154410000000000000000000000\n"
            "    00004001 = 01000000\n"
            "    00000010 = 09000000\n"
            "    00000011 = 616263\n"
            "  end 00000201\n"
            "end 00000200\n");
  owner.value = inner.value = 0;
  ASSERT_TRUE(owner.LoadDataFile());
  EXPECT_TRUE(owner.IsChecksumValid());
  EXPECT_EQ(owner.value, 7);
  EXPECT_EQ(inner.value, 9);
  EXPECT_EQ(owner.blocksRead, 1);
}

TEST_F(DataServer, HeaderHookWritesAndChecksTheHeader) {
  GetPresetFramworkInterfaceHolder().Set(new HPsdHeader());
  Store owner(&root, 0x300, 5);
  owner.SetFileName("x.PSD");
  ASSERT_TRUE(owner.SaveToFile());
  std::string bytes = tempRoot.ReadFile("D:\\T7\\Preset\\x.PSD");
  ASSERT_GE(bytes.size(), 60u);
  EXPECT_EQ(bytes.substr(0, 8), std::string("\0\0\0\x30PSD\0", 8));
  EXPECT_EQ(Psd("D:\\T7\\Preset\\x.PSD", true).substr(0, 15), "block 00000300\n");
  owner.value = 0;
  ASSERT_TRUE(owner.LoadDataFile());
  EXPECT_EQ(owner.value, 5);
  bytes[9] = 'X';  // "TX" is not the product word
  tempRoot.WriteFile("D:\\T7\\Preset\\x.PSD", bytes);
  EXPECT_FALSE(owner.LoadDataFile());
}

// The header record as the writers fill it: fields cut to their widths and
// NUL-padded, the ends of type and version always NUL.
TEST(PsdHeaderRecord, FieldsAreCutToTheirWidthsAndPadded) {
  PsdHeader h;
  h.SetType("PSD");
  h.SetVersion("1L");
  const std::string bytes(reinterpret_cast<const char*>(h.Bytes()), PsdHeader::kSize);
  EXPECT_EQ(bytes, std::string("\0\0\0\x30PSD\0T7", 10) + std::string(18, '\0') + "1L" + std::string(18, '\0'));
  h.SetType("LONGER");
  h.SetVersion("a version text of more than nineteen");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(h.Bytes()) + 4, 4), std::string("LON\0", 4));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(h.Bytes()) + 28, 20), std::string("a version text of m\0", 20));
  uint8_t buffer[PsdHeader::kSize];
  std::memset(buffer, 0x5A, sizeof buffer);
  PsdHeader::Clear(buffer);
  EXPECT_TRUE(std::all_of(buffer, buffer + sizeof buffer, [](uint8_t b) { return b == 0; }));
}

TEST_F(DataServer, DamagedFileFallsBackToFactoryAndIsRewritten) {
  {
    Store factory(&root, 0x400, 42);
    factory.SetFolderName("C:\\T7\\Factory\\");
    factory.SetRootFolder(true);
    factory.SetFileName("s.PSD");
    ASSERT_TRUE(factory.SaveToFile());
  }
  // Damage: a flipped byte in the block, a wrong checksum length, a cut file.
  std::string good = tempRoot.ReadFile("C:\\T7\\Factory\\s.PSD");
  std::string flipped = good;
  flipped[30] ^= 1;
  std::string badLength = good;
  badLength[4] = 5;
  for (const std::string& damaged : {flipped, badLength, good.substr(0, 20), std::string()}) {
    tempRoot.WriteFile("D:\\T7\\Preset\\s.PSD", damaged);
    Store s(&root, 0x400, 1);
    s.SetFileName("s.PSD");
    ASSERT_TRUE(s.Load());
    EXPECT_EQ(s.value, 42);
    EXPECT_EQ(tempRoot.ReadFile("D:\\T7\\Preset\\s.PSD"), good);
  }
  // Neither file readable: the built-in values become the primary file.
  root.factory = "C:\\T7\\None\\";
  tempRoot.WriteFile("D:\\T7\\Preset\\s.PSD", "junk");
  Store s(&root, 0x400, 3);
  s.SetFileName("s.PSD");
  ASSERT_TRUE(s.Load());
  s.value = 0;
  ASSERT_TRUE(s.LoadDataFile());
  EXPECT_EQ(s.value, 3);
}

TEST_F(DataServer, OlderVersionIsRewrittenInTheCurrentOne) {
  {
    Store v1(&root, 0x500, 8);
    v1.SetFileName("v.PSD");
    ASSERT_TRUE(v1.SaveToFile());
  }
  Store v2(&root, 0x500, 0);
  v2.SetVersion(2);
  v2.SetFileName("v.PSD");
  ASSERT_TRUE(v2.Load());
  EXPECT_EQ(v2.value, 8);
  EXPECT_EQ(v2.NeedsConversion(), 1);
  EXPECT_NE(Psd("D:\\T7\\Preset\\v.PSD").find("00004001 = 02000000"), std::string::npos);
}

TEST_F(DataServer, UnknownRecordsAndGroupsAreSkippedToTheirEnds) {
  uint8_t buf[256];
  HMemBuffer w(IOB_WRITE, buf, sizeof buf);
  WritePresetGroupStart(w, 0x600);
  WritePresetRecord(w, 0x77, 2, "zz");
  WritePresetGroupStart(w, 0x78);
  WritePresetGroupStart(w, 0x79);
  WritePresetRecord(w, 0x10, 4, "\x05\0\0\0");  // inside an unknown group: not ours
  WritePresetEndRecord(w, 0x79);
  WritePresetEndRecord(w, 0x78);
  WritePresetRecord(w, 0x10, 4, "\x06\0\0\0");
  WritePresetEndRecord(w, 0x600);
  HMemBuffer r(IOB_READ, buf, w.GetDataSize());
  uint32_t tag, len;
  ASSERT_TRUE(ReadPresetRecordHeader(r, tag, len));
  Store s(&root, 0x600, 0);
  ASSERT_TRUE(s.ReadData(r));
  EXPECT_EQ(s.value, 6);
  EXPECT_TRUE(r.AtEnd());
}

TEST_F(DataServer, ChecksumPadsTheLastWord) {
  EXPECT_EQ(PresetChecksum(reinterpret_cast<const uint8_t*>("\x01\x02\x03\x04\x05"), 5), 0x04030201u + 5u);
  EXPECT_EQ(PresetChecksum(reinterpret_cast<const uint8_t*>("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"), 8), 0xFFFFFFFEu);
  EXPECT_STREQ(PresetFileAlias("Peripheral.PSD"), "Peripheral.PSD");
  EXPECT_STREQ(PresetFolderAlias("Peripheral\\"), "Preset8_");
  EXPECT_STREQ(PresetKeyAlias("META_DATA"), "1G");
}

TEST_F(DataServer, RestoringOneBlockReadsOnlyThatBlockFromTheFactoryCopy) {
  Store owner(&root, 0x700, 1);
  owner.SetFileName("r.PSD");
  Store child(&owner, 0x701, 2);
  root.factory = "C:\\T7\\Factory\\";
  {
    RootServer factoryRoot;
    factoryRoot.SetFolderName("C:\\T7\\Factory\\");
    Store f(&factoryRoot, 0x700, 100);
    f.SetFileName("r.PSD");
    Store fc(&f, 0x701, 200);
    ASSERT_TRUE(f.SaveToFile());
  }
  owner.value = 11;
  child.value = 22;
  HMessage m(nullptr, 0, MAIL_PRESET_RESTORE_BLOCK, 0, 0);
  child.OnMail(m);
  EXPECT_EQ(m.result, 1);
  EXPECT_EQ(child.value, 200);
  EXPECT_EQ(owner.value, 11);
  EXPECT_EQ(owner.IsReadEnabled(), 1);
  HMessage has(nullptr, 0, MAIL_PRESET_HAS_FACTORY, 0, 0);
  owner.OnMail(has);
  EXPECT_EQ(has.result, 1);
}

TEST_F(DataServer, ReadOnlyPrimaryFileKeepsItsContentWhenASaveFails) {
  Store s(&root, 0x800, 4);
  s.SetFileName("k.PSD");
  ASSERT_TRUE(s.SaveToFile());
  std::string before = tempRoot.ReadFile("D:\\T7\\Preset\\k.PSD");
  ASSERT_EQ(chmod(tempRoot.Host("D:\\T7\\Preset").c_str(), 0555), 0);
  s.value = 99;
  bool saved = s.SaveToFile();
  chmod(tempRoot.Host("D:\\T7\\Preset").c_str(), 0755);
  if (geteuid() != 0) {
    EXPECT_FALSE(saved);
  }
  if (!saved) {
    EXPECT_EQ(tempRoot.ReadFile("D:\\T7\\Preset\\k.PSD"), before);
  }
}

TEST_F(DataServer, ReadOnlyOrUnreadablePrimaryFileIsNeitherReplacedNorLoadedOver) {
  Store s(&root, 0xA00, 4);
  s.SetFileName("r.PSD");
  ASSERT_TRUE(s.SaveToFile());
  const char* path = "D:\\T7\\Preset\\r.PSD";
  const std::string before = tempRoot.ReadFile(path);

  // Read-only: a save fails with the file layer's read-only error and the
  // file keeps its bytes and its mode (the super-user included).
  tempRoot.SetMode(path, 0444);
  s.value = 99;
  EXPECT_FALSE(s.SaveToFile());
  EXPECT_EQ(tempRoot.ReadFile(path), before);
  EXPECT_EQ(tempRoot.Mode(path), 0444u);

  // There but unreadable (write-only, in folders anybody may write): the
  // load is an error and the built-in values are not written over the file.
  tempRoot.SetMode(path, 0200);
  ASSERT_EQ(chmod(tempRoot.Path().c_str(), 0777), 0);
  for (const char* folder : {"D:\\", "D:\\T7", "D:\\T7\\Preset"}) tempRoot.SetMode(folder, 0777);
  bool loaded = true;
  {
    UnprivilegedFiles user;
    Store t(&root, 0xA00, 1);
    t.SetFileName("r.PSD");
    loaded = t.Load();
  }
  EXPECT_FALSE(loaded);
  tempRoot.SetMode(path, 0644);
  EXPECT_EQ(tempRoot.ReadFile(path), before);
}

// Records the steps of the host medium that make a save durable.
class RecordingFile : public HWinFile {
 public:
  static std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
  }
  static HMediumFile* Create() { return new RecordingFile; }
  bool Flush() override {
    Log().push_back(std::string("flush ") + (GetPath() ? GetPath() : ""));
    return HWinFile::Flush();
  }
  bool Replace(const char* from, const char* to) override {
    Log().push_back(std::string("replace ") + to);
    return HWinFile::Replace(from, to);
  }

 protected:
  bool FlushFolder(const std::string& folder) override {
    Log().push_back("flush folder " + folder.substr(folder.rfind('/') + 1));
    return HWinFile::FlushFolder(folder);
  }
};

TEST_F(DataServer, SaveFlushesTheNewFileAndThenItsFolderAroundTheRename) {
  Store s(&root, 0xB00, 4);
  s.SetFileName("d.PSD");
  ASSERT_TRUE(s.SaveToFile());  // the folders exist from here on
  RecordingFile::Log().clear();
  HDrvSymbol::Instance().RegisterCreator(&RecordingFile::Create, Fs_Win32);
  s.value = 5;
  bool saved = s.SaveToFile();
  HDrvSymbol::Instance().ResetToHostDefaults();
  ASSERT_TRUE(saved);
  EXPECT_EQ(RecordingFile::Log(), (std::vector<std::string>{"flush D:\\T7\\Preset\\d.PSD.tmp",
                                                            "replace D:\\T7\\Preset\\d.PSD", "flush folder Preset"}));
}

}  // namespace

namespace {

std::vector<std::string> g_shown;

TEST_F(DataServer, FactoryLoadTellsTheUserOnlyWhenAsked) {
  g_shown.clear();
  SetPresetMessageSink([](const char* text) { g_shown.emplace_back(text); });
  root.factory = "C:\\T7\\Nowhere\\";
  Store s(&root, 0x900, 1);
  s.SetFileName("f.PSD");
  EXPECT_FALSE(s.LoadFile());
  s.SetReportErrors(false);
  EXPECT_FALSE(s.LoadFile());
  EXPECT_EQ(g_shown, (std::vector<std::string>{"No Factory Data!"}));
  // A factory copy that is there but damaged fails without a message.
  s.SetReportErrors(true);
  tempRoot.WriteFile("C:\\T7\\Nowhere\\f.PSD", "damaged");
  EXPECT_FALSE(s.LoadFile());
  EXPECT_EQ(g_shown.size(), 1u);
  SetPresetMessageSink(nullptr);
}

}  // namespace
