/*
 * Checks the packed resource store from its in-memory index up to the tool that writes it. The
 * first tests insert keys into an index, search it and carry it through the bytes of a key file;
 * then a reader opens entries over a small data block. The PackedTree tests run the tool on a
 * temporary tree and read Resource.bin and Reskey.bin back through the pack, the file layer and a
 * separate Python reader. The loaded pack and the scramble key belong to the whole process, so a
 * test that changes them has to put them back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HResourcePack.h"
#include "zivudid/peripheral/file/HWinFile.h"

namespace fs = std::filesystem;

namespace {

std::string Slurp(const std::string& host) {
  // A file that cannot be opened yields an empty string, so a comparison with expected text fails
  // instead of throwing.
  std::ifstream in(host, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The first three keys "C:\k\<n>" that share a bucket, and that bucket.
std::vector<std::string> CollidingKeys(uint32_t& bucket) {
  std::map<uint32_t, std::vector<std::string>> byBucket;
  // The loop needs no bound: the buckets are finite, so some bucket must receive a third key. The
  // out parameter is overwritten for each key, and at the return it holds the bucket of the third
  // one, which all three share.
  for (int n = 0;; ++n) {
    std::string k = "C:\\k\\key" + std::to_string(n);
    bucket = ResourcePackHash(k.c_str()) % kResPackBucketCount;
    std::vector<std::string>& keys = byBucket[bucket];
    keys.push_back(k);
    if (keys.size() == 3) return keys;
  }
}

TEST(ResourcePackIndex, CollisionsGoToOverflowSlotsInOrder) {
  HResourcePackIndex index;
  uint32_t bucket = 0;
  std::vector<std::string> keys = CollidingKeys(bucket);
  for (const std::string& k : keys) ASSERT_TRUE(index.Insert(k.c_str()));
  // The first key takes the slot numbered like its bucket. Later keys of that bucket go to the
  // overflow slots, which start at 12288 and are handed out in insertion order.
  EXPECT_EQ(index.Find(keys[0].c_str()), &index.Entry(static_cast<int32_t>(bucket)));
  EXPECT_EQ(index.Find(keys[1].c_str()), &index.Entry(12288));
  EXPECT_EQ(index.Find(keys[2].c_str()), &index.Entry(12289));
  // A duplicate is refused even when its entry sits in an overflow slot, and the count stays at 3.
  EXPECT_FALSE(index.Insert(keys[1].c_str()));
  EXPECT_EQ(index.GetEntryCount(), 3);
  EXPECT_EQ(index.Find("C:\\k\\nothere"), nullptr);
}

TEST(ResourcePackIndex, KeyLengthAndFieldLimits) {
  HResourcePackIndex index;
  // 3 + 80 + 1 + 44 characters make 128, the longest key accepted. One more folder letter makes
  // 129 and is refused, although the name part is the same.
  std::string key128 = "C:\\" + std::string(80, 'd') + "\\" + std::string(44, 'n');
  ASSERT_EQ(key128.size(), 128u);
  EXPECT_TRUE(index.Insert(key128.c_str()));
  std::string key129 = "C:\\" + std::string(81, 'd') + "\\" + std::string(44, 'n');
  EXPECT_FALSE(index.Insert(key129.c_str()));
  EXPECT_FALSE(index.Insert("nobackslash"));
  EXPECT_FALSE(index.Insert(("C:\\d\\" + std::string(48, 'n')).c_str()));  // name field is 48 bytes
  // Four letters do not fit the four-byte field, while the three of "bmp" in the other tests do.
  EXPECT_FALSE(index.Insert("C:\\d\\pic.jpeg"));                           // extension field is 4 bytes
  EXPECT_TRUE(index.Insert("C:\\d.x\\noext"));  // a dot in a folder is no extension
  EXPECT_STREQ(index.Find("C:\\d.x\\noext")->ext, "");
}

TEST(ResourcePackIndex, PoolRunsOutAfterTheLastOverflowSlot) {
  HResourcePackIndex index;
  // The 8191 slots run from 12288 to 20478. Output is captured only after they are used up, so the
  // expected text holds just the two failing calls, each of which prints its message again.
  for (int i = 0; i < 8191; ++i) ASSERT_EQ(index.AllocOverflowSlot(), 12288 + i);
  testing::internal::CaptureStdout();
  EXPECT_EQ(index.AllocOverflowSlot(), -1);
  EXPECT_EQ(index.AllocOverflowSlot(), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Hash pool is full!\nHash pool is full!\n");
}

TEST(ResourcePackIndex, WildcardSearchMatchesDirAndNameParts) {
  HResourcePackIndex index;
  for (const char* k : {"C:\\Corbanite\\x\\a.bmp", "C:\\Corbanite\\x\\b.BMP", "C:\\Corbanite\\x\\sub",
                        "C:\\Corbanite\\x\\sub\\c.bmp", "C:\\Corbanite\\y\\d.bmp"})
    ASSERT_TRUE(index.Insert(k));
  std::vector<int32_t> r;
  // The three matches are a.bmp, b.BMP and sub. The search stays in the folder itself: sub\c.bmp
  // is one level down and d.bmp belongs to a sibling.
  EXPECT_EQ(index.FindWildcard("C:\\Corbanite\\x\\*.*", r), 3);
  EXPECT_TRUE(std::is_sorted(r.begin(), r.end()));
  // Extensions compare by case, so b.BMP is left out. The result vector is replaced by each
  // search, not appended to, which is why r[0] can be read after every call.
  EXPECT_EQ(index.FindWildcard("C:\\Corbanite\\x\\*.bmp", r), 1);
  EXPECT_STREQ(index.Entry(r[0]).name, "a.bmp");
  // An extension of * also matches an entry that has none, as the folder entry sub.
  EXPECT_EQ(index.FindWildcard("C:\\Corbanite\\x\\sub.*", r), 1);
  EXPECT_STREQ(index.Entry(r[0]).name, "sub");
  EXPECT_EQ(index.FindWildcard("C:\\Corbanite\\x\\b.BMP", r), 1);
}

// The used entries of a folder, found by looking at every slot.
std::vector<int32_t> EveryEntryOf(const HResourcePackIndex& index, const std::string& dir) {
  // A hash of -1 marks a free slot. Going through the slots upwards gives the ascending order that
  // the search results are compared with.
  std::vector<int32_t> found;
  for (int32_t i = 0; i < kResPackEntryCount; ++i)
    if (index.Entry(i).hash != -1 && index.Entry(i).dir == dir) found.push_back(i);
  return found;
}

// The steps run one after another on the same index, so each starts from what the last one left
// behind. After each, a folder search must return exactly the slots that a full scan finds, which
// would fail if the search kept stale entries or missed new ones.
TEST(ResourcePackIndex, ASearchFindsTheEntriesInUseAfterInsertsLoadsAndClears) {
  uint32_t bucket = 0;
  const std::vector<std::string> colliding = CollidingKeys(bucket);
  HResourcePackIndex written;
  for (const std::string& k : colliding) ASSERT_TRUE(written.Insert(k.c_str()));
  ASSERT_TRUE(written.Insert("C:\\k\\other"));
  const std::vector<uint8_t> bytes = written.EncodeKeyFile();
  struct Step {
    const char* what;
    void (*apply)(HResourcePackIndex&, const std::vector<uint8_t>&);
  };
  const Step steps[] = {
      {"keys of another folder inserted",
       [](HResourcePackIndex& i, const std::vector<uint8_t>&) {
         for (int n = 0; n < 40; ++n) ASSERT_TRUE(i.Insert(("C:\\j\\f" + std::to_string(n)).c_str()));
       }},
      {"a key file loaded over them",
       [](HResourcePackIndex& i, const std::vector<uint8_t>& b) { i.LoadKeyBytes(b.data(), b.size()); }},
      {"keys inserted beside the loaded ones",
       [](HResourcePackIndex& i, const std::vector<uint8_t>&) {
         for (int n = 0; n < 40; ++n) ASSERT_TRUE(i.Insert(("C:\\k\\g" + std::to_string(n)).c_str()));
       }},
      // The first overflow slots survive, the later ones are cleared.
      {"a key file cut inside the overflow slots",
       [](HResourcePackIndex& i, const std::vector<uint8_t>& b) { i.LoadKeyBytes(b.data(), 12289 * 200 + 17); }},
      {"cleared and one key inserted",
       [](HResourcePackIndex& i, const std::vector<uint8_t>&) {
         i.Clear();
         ASSERT_TRUE(i.Insert("C:\\k\\again"));
       }},
  };
  HResourcePackIndex index;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.apply(index, bytes);
    for (const char* dir : {"C:\\k", "C:\\j"}) {
      std::vector<int32_t> r;
      index.FindWildcard((std::string(dir) + "\\*.*").c_str(), r);
      EXPECT_EQ(r, EveryEntryOf(index, dir)) << dir;
    }
  }
  std::vector<int32_t> r;
  // Only the key inserted after the clear may remain, which also shows that the two sides of the
  // comparison above were not both empty.
  EXPECT_EQ(index.FindWildcard("C:\\k\\*.*", r), 1);
}

TEST(ResourcePackIndex, KeyFileRoundTripsAndStoresNamesScrambled) {
  HResourcePackIndex index;
  ASSERT_TRUE(index.Insert("C:\\Corbanite\\res\\pic.bmp"));
  // Find returns a pointer into the index, so a field set through it goes into the next encoded
  // key file.
  index.Find("C:\\Corbanite\\res\\pic.bmp")->size = 7;
  std::vector<uint8_t> bytes = index.EncodeKeyFile();
  // The key file has a fixed size whatever it holds: 20480 records of 200 bytes, here with one in
  // use.
  ASSERT_EQ(bytes.size(), 4096000u);
  std::string all(bytes.begin(), bytes.end());
  EXPECT_EQ(all.find("pic.bmp"), std::string::npos);
  HResourcePackIndex back;
  // Loading has to rebuild what lookups and the entry count rely on, since both are asked of an
  // index that never saw an Insert.
  back.LoadKeyBytes(bytes.data(), bytes.size());
  ASSERT_NE(back.Find("C:\\Corbanite\\res\\pic.bmp"), nullptr);
  EXPECT_EQ(back.Find("C:\\Corbanite\\res\\pic.bmp")->size, 7);
  EXPECT_EQ(back.GetEntryCount(), 1);
  // Another key byte reads other names.
  HResourcePackIndex other(static_cast<uint8_t>(kDefaultResourceScrambleKey ^ 0xFF));
  other.LoadKeyBytes(bytes.data(), bytes.size());
  EXPECT_EQ(other.Find("C:\\Corbanite\\res\\pic.bmp"), nullptr);
}

TEST(ResourcePackFile, ReadsAndSeeksInsideTheFile) {
  HResourcePackBuilder b;
  HResourcePackIndex& idx = b.Index();
  ASSERT_TRUE(idx.Insert("C:\\Corbanite\\f.bin"));
  HResourcePackEntry* e = idx.Find("C:\\Corbanite\\f.bin");
  e->offset = 0;
  e->size = 100;
  e->attribute = kResPackAttrFile;
  ASSERT_TRUE(idx.Insert("C:\\Corbanite\\empty.bin"));
  idx.Find("C:\\Corbanite\\empty.bin")->attribute = kResPackAttrFile;
  std::vector<uint8_t> keys = idx.EncodeKeyFile();
  std::vector<uint8_t> data(100);
  for (int i = 0; i < 100; ++i) data[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  HResourcePack pack;
  pack.LoadFromBytes(data.data(), data.size(), keys.data(), keys.size());
  HResourcePackFile f(pack);
  // An entry of size 0 is found in the index but does not open.
  EXPECT_FALSE(HResourcePackFile(pack).Open("C:\\Corbanite\\empty.bin"));
  ASSERT_TRUE(f.Open("C:\\Corbanite\\f.bin"));
  EXPECT_EQ(f.Seek(90, 0), 90);
  uint8_t buf[100];
  // From position 90 only 10 of the 100 requested bytes are left, so the read is shortened and the
  // position stops at 100.
  EXPECT_EQ(f.Read(buf, 100), 10);
  EXPECT_EQ(buf[0], 90);
  EXPECT_EQ(f.GetPosition(), 100);
  // Positions are clamped to 0 and the size. The second argument 0 counts from the start and 1
  // from the current position: -5 becomes 0, and 0 + 500 becomes 100.
  EXPECT_EQ(f.Seek(-5, 0), 0);
  EXPECT_EQ(f.Seek(500, 1), 100);
  EXPECT_EQ(f.SeekToEnd(), 100);

  // An entry whose bytes lie outside the data is never read.
  e->size = 101;
  // A change to the entry reaches the pack only through a newly encoded and loaded key file.
  // Offset 0 plus size 101 passes the 100 data bytes by one, and Open refuses the entry as a whole
  // instead of shortening it.
  keys = idx.EncodeKeyFile();
  pack.LoadFromBytes(data.data(), data.size(), keys.data(), keys.size());
  EXPECT_FALSE(HResourcePackFile(pack).Open("C:\\Corbanite\\f.bin"));
}

// Gives each test a temporary drive tree to pack. The pack instance is unloaded after every test
// because it outlives the fixture, and its entries would otherwise answer for files of a later
// tree.
class PackedTree : public ::testing::Test {
 protected:
  void SetUp() override { HDrvSymbol::Instance().ResetToHostDefaults(); }
  void TearDown() override { ResourcePackInstance().Unload(); }

  // Packs root's C:\Corbanite with the tool, in the program folder.
  ProgramResult Pack(const std::string& arg, const std::string& cwd) {
    return RunProgram({BALEPRESS_PATH, arg}, cwd, {"HALCYRA_ROOT=" + root.Path()});
  }
  TempRoot root;
};

TEST_F(PackedTree, ToolPacksAFolderThatTheReaderServesBack) {
  root.WriteFile("C:\\Corbanite\\res\\a.bmp", "AAAA");
  root.WriteFile("C:\\Corbanite\\res\\b.bmp", "BB");
  root.WriteFile("C:\\Corbanite\\res\\empty.txt", "");
  root.WriteFile("C:\\Corbanite\\res\\sub\\c.ini", "[x]\n");
  // A folder with this ending is left out of the pack, so neither its bytes nor its name may show
  // up below.
  root.WriteFile("C:\\Corbanite\\res\\res.svn\\skip.bmp", "no");
  root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini", "[CONFIG]\n");
  std::string exe = root.Host("C:\\Corbanite\\app\\exe");
  ProgramResult r = Pack("C:\\Corbanite\\res", exe);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Resource.bin ....finish!\n");
  EXPECT_EQ(fs::file_size(exe + "/Reskey.bin"), 4096000u);
  // The data file is the plain contents joined without separators: 4 bytes, 2 bytes, nothing for
  // empty.txt, then 4 bytes from the subfolder.
  EXPECT_EQ(Slurp(exe + "/Resource.bin"), "AAAABB[x]\n");

  // A second run over the same folder gives the same files, not a longer pack.
  std::string first = Slurp(exe + "/Reskey.bin");
  ASSERT_EQ(Pack("C:\\Corbanite\\res", exe).status, 0);
  EXPECT_EQ(Slurp(exe + "/Reskey.bin"), first);
  EXPECT_EQ(Slurp(exe + "/Resource.bin"), "AAAABB[x]\n");

  // The program's reader, through the file layer.
  ASSERT_TRUE(LoadResourcePackFrom("C:\\Corbanite\\app\\exe\\"));
  std::remove(root.Host("C:\\Corbanite\\res\\a.bmp").c_str());  // served from the pack, not the disk
  HFile f;
  ASSERT_TRUE(f.Open("C:\\Corbanite\\res\\a.bmp", HFile::MODE_READ));
  EXPECT_EQ(f.GetSize(), 4);
  char buf[8] = {};
  EXPECT_EQ(f.Read(buf, 8), 4);
  EXPECT_STREQ(buf, "AAAA");
  // A file served from the pack is read-only, and the refusal is told apart by its error code.
  EXPECT_EQ(f.Write("x", 1), -1);
  EXPECT_EQ(f.GetError(), FILE_ERR_WRITE_PROTECT);
  f.Close();
  // empty.txt still exists on disk, yet Open fails: once the pack has an entry for a path, the
  // disk is not tried instead.
  EXPECT_FALSE(f.Open("C:\\Corbanite\\res\\empty.txt", HFile::MODE_READ));
  EXPECT_NE(f.GetError(), FILE_ERR_NONE);
  // Another spelling of the folder is a disk path.
  EXPECT_FALSE(f.Open("C:\\CORBANITE\\res\\a.bmp", HFile::MODE_READ));
  ASSERT_TRUE(f.Open("C:\\CORBANITE\\res\\b.bmp", HFile::MODE_READ));
  f.Close();
  // Not packed: the file of the drive tree.
  ASSERT_TRUE(f.Open("C:\\Corbanite\\app\\exe\\envconfig.ini", HFile::MODE_READ));
  EXPECT_EQ(f.GetSize(), 9);
  f.Close();

  HFileFind find;
  HFindRecord rec;
  std::string seen;
  for (bool ok = find.FindFirst("C:\\Corbanite\\res\\*.*", rec); ok; ok = find.FindNext(rec)) {
    seen += std::string(rec.name) + ":" + std::to_string(rec.attribute) + " ";
    // Packed entries report the same time and date whatever the source files had, and no short
    // name.
    EXPECT_EQ(rec.time, 0x4100);
    EXPECT_EQ(rec.date, 0x4908);
    EXPECT_STREQ(rec.shortName, "");
  }
  find.Close();
  // Descending entry order; which entries depend on the hash buckets.
  for (const char* n : {"a.bmp:32", "b.bmp:32", "empty.txt:32", "sub:16"}) EXPECT_NE(seen.find(n), std::string::npos) << seen;
  EXPECT_EQ(seen.find("svn"), std::string::npos);

  // The independent reader agrees with every byte.
  std::string out = root.Path() + "/extracted";
  // The script decodes the index on its own, so a mistake shared by the tool's writer and the
  // program's reader would still show. It gets the scramble key as a decimal argument.
  ProgramResult py = RunProgram({Python3(), FormatsReader(), "respack", exe + "/Reskey.bin", exe + "/Resource.bin", out,
                                 std::to_string(kDefaultResourceScrambleKey)});
  ASSERT_EQ(py.status, 0) << py.out;
  EXPECT_NE(py.out.find("F C:\\Corbanite\\res\\sub\\c.ini 4\n"), std::string::npos) << py.out;
  EXPECT_NE(py.out.find("D C:\\Corbanite\\res\\sub\n"), std::string::npos) << py.out;
  EXPECT_EQ(Slurp(out + "/C/Corbanite/res/sub/c.ini"), "[x]\n");
  EXPECT_EQ(Slurp(out + "/C/Corbanite/res/b.bmp"), "BB");
}

// Files of every size the copy meets (empty, a byte, around a page, larger
// than any one copy buffer), and one that may not be written: the pack holds
// each file's bytes in walk order, and each entry its place and size.
TEST_F(PackedTree, FilesOfAnySizeArePackedByteForByte) {
  std::string work = root.Path() + "/work";
  fs::create_directories(work + "/res");
  std::string expected;
  std::map<std::string, std::pair<size_t, size_t>> places;
  // A fixed seed makes the contents the same in every run. The top byte is used because the low
  // bits of such a generator repeat after short cycles.
  uint32_t seed = 5;
  for (size_t size : {size_t(0), size_t(1), size_t(4095), size_t(4097), size_t(1) << 20, (size_t(3) << 20) + 7}) {
    std::string bytes(size, '\0');
    for (char& c : bytes) {
      seed = seed * 1103515245 + 12345;
      c = static_cast<char>(seed >> 24);
    }
    char name[32];
    // The zero-padded size makes name order equal size order, the order in which expected grows.
    // The z of the read-only file puts it last.
    std::snprintf(name, sizeof name, "f%08zu.bin", size);
    std::ofstream(work + "/res/" + name, std::ios::binary) << bytes;
    // The offset is the length collected before this file is added: sizes 0, 1, 4095 and 4097 give
    // offsets 0, 0, 1 and 4096.
    places[std::string("res\\") + name] = {expected.size(), size};
    expected += bytes;
  }
  std::ofstream(work + "/res/z_readonly.bin") << "ro";
  chmod((work + "/res/z_readonly.bin").c_str(), 0444);
  ProgramResult r = RunProgram({BALEPRESS_PATH, "res"}, work);
  ASSERT_EQ(r.status, 0);
  // The tool reports a file it may read but not write as an open failure and leaves it out. Root
  // passes the permission check, so there the two bytes are packed as well.
  if (geteuid() != 0) {
    EXPECT_EQ(r.out, "Resource.bin ....res\\z_readonly.bin open fail!\nfinish!\n");
  } else {
    expected += "ro";
  }
  EXPECT_EQ(Slurp(work + "/Resource.bin"), expected);
  HResourcePackIndex index;
  ASSERT_TRUE(index.LoadKeyFile((work + "/Reskey.bin").c_str()));
  for (const auto& [key, place] : places) {
    const HResourcePackEntry* e = index.Find(key.c_str());
    ASSERT_NE(e, nullptr) << key;
    EXPECT_EQ(e->offset, static_cast<int32_t>(place.first)) << key;
    EXPECT_EQ(e->size, static_cast<int32_t>(place.second)) << key;
    EXPECT_EQ(e->attribute, kResPackAttrFile);
  }
}

// The index's key is a setting with the former fixed key as its default,
// read alike by the tool that writes the pack and the program that reads it.
TEST_F(PackedTree, ThePackKeyIsASettingOfTheToolAndTheProgramAlike) {
  root.WriteFile("C:\\Corbanite\\res\\a.bmp", "AAAA");
  const std::string exe = root.Host("C:\\Corbanite\\app\\exe");
  fs::create_directories(exe);
  struct Case {
    const char* setting;
    uint8_t key;
  };
  // Three settings: none, a hexadecimal value, and 300, which does not fit a byte and so falls
  // back to the default.
  for (Case c : {Case{nullptr, kDefaultResourceScrambleKey}, Case{"0x21", 0x21}, Case{"300", kDefaultResourceScrambleKey}}) {
    SCOPED_TRACE(c.setting ? c.setting : "none");
    unsetenv(kResourceScrambleKeyVariable);  // the tool gets only what the case gives it
    std::vector<std::string> env{"HALCYRA_ROOT=" + root.Path()};
    if (c.setting) env.push_back(std::string(kResourceScrambleKeyVariable) + "=" + c.setting);
    ASSERT_EQ(RunProgram({BALEPRESS_PATH, "C:\\Corbanite\\res"}, exe, env).status, 0);
    // The key with one bit flipped must not list the file; otherwise a tool that ignored the
    // setting could pass unnoticed.
    for (uint8_t readKey : {c.key, static_cast<uint8_t>(c.key ^ 0x80)}) {
      ProgramResult py = RunProgram({Python3(), FormatsReader(), "respack", exe + "/Reskey.bin", exe + "/Resource.bin",
                                     root.Path() + "/out", std::to_string(readKey)});
      EXPECT_EQ(py.out.find("F C:\\Corbanite\\res\\a.bmp 4") != std::string::npos, readKey == c.key) << py.out;
    }
    ResourcePackInstance().Unload();  // made, and emptied, before the key is known
    if (c.setting)
      setenv(kResourceScrambleKeyVariable, c.setting, 1);
    else
      unsetenv(kResourceScrambleKeyVariable);
    ApplyResourcePackScrambleKeySetting();
    EXPECT_EQ(GetResourcePackScrambleKey(), c.key);
    HResourcePack pack;
    ASSERT_TRUE(pack.LoadFromFolder(exe));
    EXPECT_NE(pack.FindFile("C:\\Corbanite\\res\\a.bmp"), nullptr);
    // The process's pack, made before the key was set, reads with it too.
    ASSERT_TRUE(ResourcePackInstance().LoadFromFolder(exe));
    EXPECT_NE(ResourcePackInstance().FindFile("C:\\Corbanite\\res\\a.bmp"), nullptr);
    ResourcePackInstance().Unload();
  }
  // The key applies to the whole process, so the default is restored for the tests that follow.
  unsetenv(kResourceScrambleKeyVariable);
  ApplyResourcePackScrambleKeySetting();
  EXPECT_EQ(GetResourcePackScrambleKey(), kDefaultResourceScrambleKey);
}

TEST_F(PackedTree, ToolReportsWhatItCannotReadAndStillFinishes) {
  std::string work = root.Path() + "/work";
  fs::create_directories(work + "/res/sub");
  std::ofstream(work + "/res/ok.txt") << "ok";
  std::ofstream(work + "/res/locked.txt") << "x";
  chmod((work + "/res/locked.txt").c_str(), 0);
  bool rootUser = geteuid() == 0;
  ProgramResult r = RunProgram({BALEPRESS_PATH, "res"}, work);
  ASSERT_EQ(r.status, 0);
  if (rootUser)
    EXPECT_EQ(r.out, "Resource.bin ....finish!\n");
  else
    EXPECT_EQ(r.out, "Resource.bin ....res\\locked.txt open fail!\nfinish!\n");

  // Names the code page cannot spell (two Chinese names would both become
  // "?.txt") are refused by name; the rest is packed, a Latin name included.
  fs::create_directories(work + "/names");
  std::ofstream(work + "/names/\xE4\xB8\xAD.txt") << "zhong";
  std::ofstream(work + "/names/\xE6\x96\x87.txt") << "wen";
  std::ofstream(work + "/names/caf\xC3\xA9.txt") << "latin";
  ProgramResult names = RunProgram({BALEPRESS_PATH, "names"}, work);
  ASSERT_EQ(names.status, 0);
  EXPECT_EQ(names.out,
            "Resource.bin ....names\\\xE4\xB8\xAD.txt name outside the code page!\n"
            "names\\\xE6\x96\x87.txt name outside the code page!\nfinish!\n");
  HResourcePack pack;
  pack.LoadFromFolder(work);
  // The name is stored in the single-byte code page, where the two UTF-8 bytes of the accented
  // letter become E9.
  EXPECT_NE(pack.FindFile("names\\caf\xE9.txt"), nullptr);
  EXPECT_EQ(pack.FindFile("names\\?.txt"), nullptr);
  // The five bytes are "latin" alone, so the refused files left no data behind.
  EXPECT_EQ(fs::file_size(work + "/Resource.bin"), 5u);

  // A missing folder is reported in the output only. The exit code stays 0, and the files of the
  // previous run are replaced by an empty data file and a full-sized index.
  ProgramResult missing = RunProgram({BALEPRESS_PATH, "nothere"}, work);
  EXPECT_EQ(missing.status, 0);
  EXPECT_EQ(missing.out, "Resource.bin ....Invalid File Handle. GetLastError reports nothere \nfinish!\n");
  EXPECT_EQ(fs::file_size(work + "/Resource.bin"), 0u);
  EXPECT_EQ(fs::file_size(work + "/Reskey.bin"), 4096000u);

  ProgramResult usage = RunProgram({BALEPRESS_PATH}, work);
  EXPECT_NE(usage.status, 0);
  EXPECT_EQ(usage.out, "");
}

TEST(ResourcePackDamage, CorruptKeyFilesAreReadSafely) {
  // Chains that loop, links out of range, names without NUL and offsets
  // beyond the data: lookups end and nothing outside the pack is read.
  HResourcePackIndex idx;
  ASSERT_TRUE(idx.Insert("C:\\a\\x"));
  std::vector<uint8_t> keys = idx.EncodeKeyFile();
  uint32_t b = ResourcePackHash("C:\\a\\x") % kResPackBucketCount;
  // In a fresh index the key sits in its bucket's own slot, so its record starts at b * 200. The
  // bytes changed below are the offset at 184, the size at 188, the next link at 192 and the
  // attribute at 196, low byte first.
  uint8_t* e = keys.data() + b * 200;
  e[192] = static_cast<uint8_t>(b);  // next -> itself
  e[193] = static_cast<uint8_t>(b >> 8);
  e[194] = e[195] = 0;
  e[184] = 0xF0;  // offset far beyond the data
  e[188] = 4;
  e[196] = 32;
  for (int i = 0; i < 180; ++i) keys[12288 * 200 + static_cast<size_t>(i)] = 'z';
  HResourcePack pack;
  uint8_t data[4] = {1, 2, 3, 4};
  pack.LoadFromBytes(data, sizeof data, keys.data(), keys.size());
  // The chain leads to the entry, but offset 240 plus 4 bytes lies beyond the 4 data bytes, so
  // opening it is refused.
  EXPECT_FALSE(HResourcePackFile(pack).Open("C:\\a\\x"));
  EXPECT_EQ(pack.FindFile("C:\\a\\y"), nullptr);
  std::vector<int32_t> r;
  // The result is not checked; what counts is that the search returns.
  pack.Index().FindWildcard("C:\\a\\*.*", r);
  // 1234 bytes are six whole records and 34 bytes of a seventh.
  pack.LoadFromBytes(data, sizeof data, keys.data(), 1234);  // cut short
  EXPECT_EQ(pack.FindFile("C:\\a\\x"), nullptr);
}

}  // namespace
