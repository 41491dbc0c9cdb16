/*
 * Exercises file access by drive letter on a temporary host tree: opening, reading and writing,
 * replacing and renaming, searching, drive tables, sizes, names and error texts. HFile works on
 * one open file, HFsObj on paths and HFileFind on folder listings; after a refused call each gives
 * the reason through GetError. TempRoot plants files and looks at results from the host side, past
 * the layer under test. A path takes effect through the process-wide HDrvSymbol table, which says
 * what lies behind each letter, so the fixture resets it around every test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/peripheral/file/HAppDir.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HPathTool.h"
#include "zivudid/peripheral/file/HWinFile.h"

namespace {

class FileLayer : public ::testing::Test {
 protected:
  void SetUp() override { HDrvSymbol::Instance().ResetToHostDefaults(); }
  // Resets afterwards as well, because a test that changes a drive and then stops at a failed
  // ASSERT would leave its setting to later tests.
  void TearDown() override { HDrvSymbol::Instance().ResetToHostDefaults(); }
  TempRoot root;
};

TEST_F(FileLayer, OpenFailuresLeaveTheHandleClosedWithTheirCodes) {
  root.WriteFile("D:\\a\\x.txt", "abc");
  HFile f;
  EXPECT_FALSE(f.Open("1:\\a\\x.txt", HFile::MODE_READ));
  EXPECT_EQ(f.GetError(), FILE_ERR_NO_DRIVE);
  EXPECT_FALSE(f.Open("D:\\a\\bad;name.txt", HFile::MODE_READ));
  EXPECT_EQ(f.GetError(), FILE_ERR_BAD_NAME);
  EXPECT_FALSE(f.Open("D:\\a\\missing.txt", HFile::MODE_READ));
  EXPECT_EQ(f.GetError(), FILE_ERR_NOT_FOUND);
  // "D:\" and 253 letters make 256 characters, which is refused before anything is created.
  std::string longPath = "D:\\" + std::string(253, 'a');
  EXPECT_FALSE(f.Open(longPath.c_str(), HFile::MODE_CREATE_TRUNCATE));
  EXPECT_EQ(f.GetError(), FILE_ERR_PATH_TOO_LONG);
  EXPECT_FALSE(f.IsOpen());

  // A letter without a file system has no medium.
  HDrvSymbol::Instance().SetFsType('D', Fs_Unknown);
  EXPECT_FALSE(f.Open("D:\\a\\x.txt", HFile::MODE_READ));
  EXPECT_EQ(f.GetError(), FILE_ERR_NO_DRIVE);
  // Put back here because the rest of the test opens files on D: again.
  HDrvSymbol::Instance().SetFsType('D', Fs_Win32);

  ASSERT_TRUE(f.Open("D:\\a\\x.txt", HFile::MODE_READ));
  char b[4];
  // A negative count is refused as a bad argument and does not end the session: the next Read
  // works and returns the three bytes there are, not the four asked for.
  EXPECT_EQ(f.Read(b, -1), -1);
  EXPECT_EQ(f.GetError(), FILE_ERR_BAD_ARGUMENT);
  EXPECT_EQ(f.Read(b, 4), 3);
  EXPECT_STREQ(f.GetPath(), "D:\\a\\x.txt");
  ASSERT_TRUE(f.Close());
  EXPECT_EQ(f.Read(b, 1), -1);
  EXPECT_EQ(f.GetError(), FILE_ERR_NOT_OPEN);
  // The path belongs to the open file, so it is gone after Close.
  EXPECT_EQ(f.GetPath(), nullptr);
}

TEST_F(FileLayer, ModesCreateTruncateAppendAndKeepReadOnlyFiles) {
  HFile f;
  EXPECT_FALSE(f.Open("D:\\m.bin", HFile::MODE_WRITE));  // existing only
  ASSERT_TRUE(f.Open("D:\\m.bin", HFile::MODE_CREATE_WRITE));
  EXPECT_EQ(f.Write("hello", 5), 5);
  f.Close();
  ASSERT_TRUE(f.Open("D:\\m.bin", HFile::MODE_WRITE | HFile::MODE_APPEND));
  // A move by 0 from the current position reports where the file stands: append mode opened it at
  // the end, after the five bytes of "hello".
  EXPECT_EQ(f.Seek(0, 1), 5);
  EXPECT_EQ(f.Write("!", 1), 1);
  f.Close();
  EXPECT_EQ(root.ReadFile("D:\\m.bin"), "hello!");
  ASSERT_TRUE(f.Open("D:\\m.bin", HFile::MODE_READ_WRITE));
  // Cuts "hello!" down to its first two bytes.
  EXPECT_TRUE(f.SetLength(2));
  EXPECT_EQ(f.GetSize(), 2);
  f.Close();
  ASSERT_TRUE(f.Open("D:\\m.bin", HFile::MODE_READ));
  EXPECT_EQ(f.Write("x", 1), -1);  // opened for reading
  f.Close();

  HFsObj fs;
  ASSERT_TRUE(fs.SetAttributes("D:\\m.bin", FILE_ATTR_READONLY));
  int32_t bits = 0;
  ASSERT_TRUE(fs.GetAttributes("D:\\m.bin", bits));
  // Masked, because the file may carry other attribute bits besides this one.
  EXPECT_EQ(bits & FILE_ATTR_READONLY, FILE_ATTR_READONLY);
  // A read-only file may not be truncated or deleted, and both refusals give the same code.
  // Clearing the attribute further down is what lets the delete succeed.
  EXPECT_FALSE(f.Open("D:\\m.bin", HFile::MODE_CREATE_TRUNCATE));
  EXPECT_EQ(f.GetError(), FILE_ERR_READ_ONLY);
  EXPECT_FALSE(fs.DeleteFile("D:\\m.bin"));
  EXPECT_EQ(fs.GetError(), FILE_ERR_READ_ONLY);
  ASSERT_TRUE(fs.SetAttributes("D:\\m.bin", 0));
  EXPECT_TRUE(fs.DeleteFile("D:\\m.bin"));
}

TEST_F(FileLayer, ReplacingRefusesReadOnlyTargetsAndPassesTheTargetsModeOn) {
  root.WriteFile("D:\\r\\target", "old");
  root.WriteFile("D:\\r\\new.tmp", "new");
  // Read-only holds for everybody, the super-user included: the target stays.
  root.SetMode("D:\\r\\target", 0444);
  HFsObj fs;
  // A POSIX rename asks for write permission on the folder, not on the file it replaces, so a
  // read-only target has to be refused by a check of its own. The refused call leaves new.tmp in
  // place, and the second attempt uses it.
  EXPECT_FALSE(fs.ReplaceFile("D:\\r\\new.tmp", "D:\\r\\target"));
  EXPECT_EQ(fs.GetError(), FILE_ERR_READ_ONLY);
  EXPECT_EQ(root.ReadFile("D:\\r\\target"), "old");
  EXPECT_EQ(root.Mode("D:\\r\\target"), 0444u);
  // A private file replaced stays private.
  root.SetMode("D:\\r\\target", 0600);
  ASSERT_TRUE(fs.ReplaceFile("D:\\r\\new.tmp", "D:\\r\\target"));
  EXPECT_EQ(root.ReadFile("D:\\r\\target"), "new");
  // The mode comes from the old target and not from the temporary file; otherwise replacing a
  // private file could open it to others.
  EXPECT_EQ(root.Mode("D:\\r\\target"), 0600u);
}

// In a batch the folder of a file put in place under a new name waits for
// the batch's end, listed once; a file replaced over an old one has its folder
// flushed at once, and so has another thread's new file. Nested batches keep
// the outer one's list.
TEST_F(FileLayer, ABatchDefersOnlyTheFolderFlushesOfItsThreadsNewNames) {
  root.WriteFile("D:\\a\\old", "0");
  // Each temporary file holds its own path as content, so the checks at the end can tell which
  // file landed under which name.
  for (const char* temp : {"D:\\a\\1.tmp", "D:\\a\\2.tmp", "D:\\a\\3.tmp", "D:\\b\\c\\4.tmp", "D:\\b\\5.tmp"})
    root.WriteFile(temp, temp);
  HFsObj fs;
  {
    HFolderFlushBatch batch;
    HFolderFlushBatch inner;
    ASSERT_TRUE(fs.ReplaceFile("D:\\a\\1.tmp", "D:\\a\\one"));
    ASSERT_TRUE(fs.ReplaceFile("D:\\b\\c\\4.tmp", "D:\\b\\c\\four"));
    ASSERT_TRUE(fs.ReplaceFile("D:\\a\\2.tmp", "D:\\a\\two"));
    // "old" exists already, so this folder flush is not put off and adds nothing to the list.
    ASSERT_TRUE(fs.ReplaceFile("D:\\a\\3.tmp", "D:\\a\\old"));
    // Makes its HFsObj inside the thread. D:\b must be missing from the list below, since a batch
    // collects for its own thread.
    std::thread other([] { EXPECT_TRUE(HFsObj().ReplaceFile("D:\\b\\5.tmp", "D:\\b\\five")); });
    other.join();
    // Host paths in the order they first came up: D:\a for "one", then D:\b\c; "two" brings D:\a a
    // second time and is not listed again.
    EXPECT_EQ(batch.Pending(), (std::vector<std::string>{root.Host("D:\\a"), root.Host("D:\\b\\c")}));
    EXPECT_TRUE(inner.Pending().empty());
  }
  EXPECT_EQ(root.ReadFile("D:\\a\\one"), "D:\\a\\1.tmp");
  EXPECT_EQ(root.ReadFile("D:\\a\\old"), "D:\\a\\3.tmp");
  EXPECT_EQ(root.ReadFile("D:\\b\\five"), "D:\\b\\5.tmp");
  // The batch has ended: the next batch starts with nothing waiting.
  root.WriteFile("D:\\a\\6.tmp", "6");
  // Runs outside any batch, so it may not leave its folder waiting for the one created next.
  ASSERT_TRUE(fs.ReplaceFile("D:\\a\\6.tmp", "D:\\a\\six"));
  EXPECT_TRUE(HFolderFlushBatch().Pending().empty());
}

// Media and copied folders are outside input: a link under a drive letter
// leads nowhere, whether it is read, written, created through or asked about,
// and "exists" agrees with "open". The drive's own folder may be a link.
TEST_F(FileLayer, LinksUnderADriveLetterAreNeitherFollowedNorListed) {
  // Lies beside the temporary root and not inside it, so the test removes it itself at the end.
  std::string outside = root.Path() + "-outside";
  ASSERT_EQ(mkdir(outside.c_str(), 0755), 0);
  std::ofstream(outside + "/secret.txt") << "secret";
  root.WriteFile("D:\\media\\real.txt", "real");
  const std::string media = root.Host("D:\\media");
  ASSERT_EQ(symlink(outside.c_str(), (media + "/dirlink").c_str()), 0);
  ASSERT_EQ(symlink((outside + "/secret.txt").c_str(), (media + "/filelink.txt").c_str()), 0);
  ASSERT_EQ(symlink((outside + "/made.txt").c_str(), (media + "/dangling.txt").c_str()), 0);
  // Unlike the other three links this one stays inside the drive's own folder; it is refused all
  // the same.
  ASSERT_EQ(symlink((media + "/real.txt").c_str(), (media + "/inside.txt").c_str()), 0);

  HFsObj fs;
  HFile f;
  // The last path is the folder link in capitals. Names are found without regard to case, and that
  // way of finding them must not lead through a link either.
  for (const char* path : {"D:\\media\\filelink.txt", "D:\\media\\dangling.txt", "D:\\media\\inside.txt",
                           "D:\\media\\dirlink\\secret.txt", "D:\\MEDIA\\DIRLINK\\SECRET.TXT"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(f.Open(path, HFile::MODE_READ));
    // Create-truncate is the dangerous mode here: followed through a link it would empty
    // secret.txt or make made.txt outside, which the checks below would notice.
    EXPECT_FALSE(f.Open(path, HFile::MODE_CREATE_TRUNCATE));
    EXPECT_FALSE(f.Open(path, HFile::MODE_READ_WRITE));
    EXPECT_FALSE(fs.IsFileExist(path));
  }
  EXPECT_FALSE(f.Open("D:\\media\\dirlink\\new.txt", HFile::MODE_CREATE_TRUNCATE));
  EXPECT_FALSE(fs.MakeDir("D:\\media\\dirlink\\sub"));
  EXPECT_FALSE(fs.IsDirectory("D:\\media\\dirlink"));
  struct stat st {};
  // A failing stat means that nothing was created on the far side of the links.
  EXPECT_NE(stat((outside + "/made.txt").c_str(), &st), 0);
  EXPECT_NE(stat((outside + "/new.txt").c_str(), &st), 0);
  EXPECT_NE(stat((outside + "/sub").c_str(), &st), 0);
  std::string secret;
  std::ifstream(outside + "/secret.txt") >> secret;
  EXPECT_EQ(secret, "secret");

  // The plain file beside the links is served as always.
  ASSERT_TRUE(f.Open("D:\\media\\real.txt", HFile::MODE_READ));
  f.Close();
  EXPECT_TRUE(fs.IsFileExist("D:\\media\\real.txt"));

  // A drive letter whose folder is a link (how an installation places a drive).
  ASSERT_EQ(symlink(media.c_str(), (root.Path() + "/E").c_str()), 0);
  // Drive letters are folders in the root, and here E is a link to the media folder. That one step
  // is followed, while links below it are not.
  EXPECT_TRUE(f.Open("E:\\real.txt", HFile::MODE_READ));
  f.Close();
  std::filesystem::remove_all(outside);
}

TEST_F(FileLayer, PresetFolderIsStoredScrambledExceptThePageCounter) {
  // Creates the preset folder first, since the opens below make files and rely on the folder being
  // there.
  root.WriteFile("D:\\T7\\USERDATA\\Preset\\keep", "");
  HFile f;
  ASSERT_TRUE(f.Open("D:\\T7\\USERDATA\\Preset\\a.PSD", HFile::MODE_CREATE_TRUNCATE));
  ASSERT_EQ(f.Write("\x01\x02\x03\x04", 4), 4);
  f.Close();
  std::string onDisk = root.ReadFile("D:\\T7\\USERDATA\\Preset\\a.PSD");
  // The stored form differs from what was written but has the same length, so sizes and offsets
  // stay those of the content.
  ASSERT_EQ(onDisk.size(), 4u);
  EXPECT_NE(onDisk, std::string("\x01\x02\x03\x04"));
  ASSERT_TRUE(f.Open("D:\\T7\\USERDATA\\Preset\\a.PSD", HFile::MODE_READ));
  char back[4];
  ASSERT_EQ(f.Read(back, 4), 4);
  EXPECT_EQ(std::string(back, 4), std::string("\x01\x02\x03\x04"));
  f.Close();

  // This one name in the folder is stored as it is written, so its text can be read from the host
  // side.
  ASSERT_TRUE(f.Open("D:\\T7\\USERDATA\\Preset\\PageNum.txt", HFile::MODE_CREATE_TRUNCATE));
  f.Write("12", 2);
  f.Close();
  EXPECT_EQ(root.ReadFile("D:\\T7\\USERDATA\\Preset\\PageNum.txt"), "12");
}

TEST_F(FileLayer, DriveTableListsMountedDrivesByKind) {
  // A table of its own, so the settings below do not reach the process-wide one. Letters are taken
  // in either case: 'd' is found as 'D' later.
  HDrvSymbol t;
  t.SetDriveKind('C', DRIVE_HARD_DISK);
  t.SetMounted('C', true);
  t.SetDriveKind('d', DRIVE_RECORDER);
  t.SetDriveKind('E', DRIVE_USB);
  t.SetMounted('E', true);
  t.SetFsType('F', Fs_Win32);
  t.SetMounted('F', true);  // kind 0: never listed
  // Room for 26 letters and the NUL. The count starts at -1, so a call that does not set it is
  // noticed.
  char buf[27];
  int32_t n = -1;
  t.GetMountedDrives(buf, n);
  EXPECT_STREQ(buf, "CE");
  EXPECT_EQ(n, 2);
  // The recorder on D is not mounted, so it is not listed here, while FindFirstDriveOfKind below
  // finds it by kind alone.
  t.GetDrivesOfKind(buf, n, DRIVE_RECORDER);
  EXPECT_EQ(n, 0);
  char letter = 0;
  ASSERT_TRUE(t.FindFirstDriveOfKind(letter, DRIVE_RECORDER));
  EXPECT_EQ(letter, 'D');
  EXPECT_EQ(t.CreateMediumFile('c'), nullptr);  // no creator registered in a fresh table
  EXPECT_EQ(GetDriveKindName(6), nullptr);
  EXPECT_STREQ(GetDriveKindName(4), "CDR");

  // The process-wide table: C: is a mounted hard disk on the host tree.
  std::unique_ptr<HMediumFile> m(HDrvSymbol::Instance().CreateMediumFile('c'));
  EXPECT_NE(dynamic_cast<HWinFile*>(m.get()), nullptr);
  EXPECT_EQ(HDrvSymbol::Instance().CreateMediumFile('1'), nullptr);
  EXPECT_TRUE(IsMountedDriveRoot("C:"));
  EXPECT_TRUE(IsMountedDriveRoot("C:\\"));
  EXPECT_FALSE(IsMountedDriveRoot("C:\\x"));
  // A letter without its colon does not count as a root, and neither does a path below the root.
  EXPECT_FALSE(IsMountedDriveRoot("C"));
}

TEST_F(FileLayer, FindListsMatchingEntriesInNameOrderWithoutLinks) {
  root.WriteFile("D:\\f\\b.bmp", "12");
  root.WriteFile("D:\\f\\A.BMP", "1");
  root.WriteFile("D:\\f\\c.png", "");
  root.WriteFile("D:\\f\\sub\\x", "");
  // The link sits in the folder being searched and must be missing from the names collected.
  ASSERT_EQ(symlink("/etc", (root.Host("D:\\f") + "/link").c_str()), 0);
  HFileFind find;
  HFindRecord r;
  std::string seen;
  for (bool ok = find.FindFirst("D:\\f\\*.*", r); ok; ok = find.FindNext(r)) seen += std::string(r.name) + "|";
  // Running past the last entry is reported with this code, whereas a search that finds nothing at
  // all gives FILE_ERR_NOT_FOUND.
  EXPECT_EQ(find.GetError(), FILE_ERR_OPEN_FAILED);
  find.Close();
  // "*.*" also takes "sub", which has no dot, as DOS patterns do.
  EXPECT_EQ(seen, "A.BMP|b.bmp|c.png|sub|");

  ASSERT_TRUE(find.FindFirst("D:\\f\\*.bmp", r));
  // The pattern was in small letters, but the extension is reported as the name is stored. The
  // size 1 further down confirms that A.BMP comes before b.bmp.
  EXPECT_STREQ(r.ext, "BMP");
  EXPECT_EQ(r.attribute & FILE_ATTR_ARCHIVE, FILE_ATTR_ARCHIVE);
  EXPECT_EQ(r.size, 1u);
  ASSERT_TRUE(find.FindNext(r));
  EXPECT_FALSE(find.FindNext(r));
  find.Close();
  ASSERT_TRUE(find.FindFirst("D:\\f\\sub.*", r));  // a folder name without extension
  EXPECT_EQ(r.attribute, FILE_ATTR_DIRECTORY);
  EXPECT_STREQ(r.ext, "");
  find.Close();

  // Writing a file and removing it again leaves an empty folder behind.
  root.WriteFile("D:\\empty\\.keep", "");
  std::remove(root.Host("D:\\empty\\.keep").c_str());
  EXPECT_FALSE(find.FindFirst("D:\\empty\\*.*", r));
  EXPECT_EQ(find.GetError(), FILE_ERR_NOT_FOUND);
  // A FindFirst that fails leaves no search open, so there is nothing to close.
  EXPECT_FALSE(find.IsSearching());
}

TEST_F(FileLayer, PathOperationsCheckTheirArgumentsFirst) {
  HFsObj fs;
  std::string longPath = "D:\\" + std::string(253, 'a');
  EXPECT_FALSE(fs.DeleteFile(longPath.c_str()));
  EXPECT_EQ(fs.GetError(), FILE_ERR_PATH_TOO_LONG);
  // For a drive root both forms are accepted, with and without the backslash. Any other folder
  // must come without one, so "C:\Windows\" is a bad name.
  EXPECT_TRUE(fs.IsDirectory("C:"));
  EXPECT_TRUE(fs.IsDirectory("C:\\"));
  EXPECT_FALSE(fs.IsDirectory("F:\\"));
  EXPECT_EQ(fs.GetError(), FILE_ERR_BAD_NAME);
  EXPECT_FALSE(fs.IsDirectory("C:\\Windows\\"));
  EXPECT_EQ(fs.GetError(), FILE_ERR_BAD_NAME);
  ASSERT_TRUE(fs.MakeDir("D:\\made"));
  EXPECT_FALSE(fs.MakeDir("D:\\made"));
  EXPECT_EQ(fs.GetError(), FILE_ERR_EXISTS);
  EXPECT_TRUE(fs.IsDirectory("D:\\made"));
  root.WriteFile("D:\\made\\f.txt", "x");
  EXPECT_FALSE(fs.RemoveDir("D:\\made"));
  EXPECT_EQ(fs.GetError(), FILE_ERR_NOT_EMPTY);
  // Renaming a file to its own name succeeds and keeps the file, which the next rename depends on.
  EXPECT_TRUE(fs.Rename("D:\\made\\f.txt", "D:\\made\\f.txt"));
  EXPECT_TRUE(fs.Rename("D:\\made\\f.txt", "D:\\made\\g.txt"));
  // Finds g.txt although the case differs.
  EXPECT_TRUE(fs.IsFileExist("D:\\made\\G.TXT"));
  // The path exists but is a folder, so it does not count as a file.
  EXPECT_FALSE(fs.IsFileExist("D:\\made"));
  int32_t attr = 0x37;
  HFsObj::ClearSpecialAttributes(attr);
  // 0x37 is 0x20 + 0x10 + 0x07; just the directory bit 0x10 is kept.
  EXPECT_EQ(attr, 0x10);
  uint32_t kib = 0;
  // Any path on the drive will do, here a file and not the root.
  EXPECT_TRUE(fs.GetDiskFreeSpace("D:\\made\\g.txt", kib));
  EXPECT_GT(kib, 0u);
}

// Sizes are worked in 64 bits and clamped only where the 32-bit KiB
// interface takes them; a product that would wrap is clamped too.
TEST(DriveSpace, SizesAreClampedAtTheKiBInterfaceOnly) {
  // Parts of a KiB are dropped: 3 * 512 = 1536 bytes give 1. Cut to 32 bits instead of clamped, 5
  // TiB would look like 1 TiB, and 2^62 * 4096 would wrap to 0 in 64 bits and look like an empty
  // drive.
  const struct {
    uint64_t blocks, blockSize;
    uint32_t kib;
  } cases[] = {
      {1000, 4096, 4000},
      {3, 512, 1},
      {0xFFFFFFFFull, 1024, 0xFFFFFFFFu},
      {1ull << 30, 4096, 0xFFFFFFFFu},          // 4 TiB, one KiB past the largest
      {5ull << 28, 4096, 0xFFFFFFFFu},          // 5 TiB
      {1ull << 62, 4096, 0xFFFFFFFFu},          // the product would wrap 64 bits
      {0, 4096, 0},
      {123, 0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ClampedKiB(c.blocks, c.blockSize), c.kib) << c.blocks << " x " << c.blockSize;
}

// The drive's total is the host file system's, as df counts it.
TEST_F(FileLayer, ADrivesTotalSpaceIsTheHostFileSystemsAsDfCountsIt) {
  root.WriteFile("D:\\space\\f.txt", "x");
  HFsObj fs;
  uint32_t kib = 0;
  ASSERT_TRUE(fs.GetDiskTotalSpace("D:\\space\\f.txt", kib));
  // df is asked for the host folder behind the drive path, so both numbers describe the same file
  // system. It prints plain KiB without a limit, hence the clamp in the comparison.
  const ProgramResult df = RunProgram({"df", "-k", "--output=size", root.Host("D:\\space")});
  ASSERT_EQ(df.status, 0);
  // Below the heading, the size in KiB.
  const uint64_t size = std::stoull(df.out.substr(df.out.find('\n') + 1));
  EXPECT_EQ(kib, std::min<uint64_t>(size, 0xFFFFFFFFu));
}

TEST(FileNames, NamingRulesOfTheHostMedium) {
  HWinFile m;
  for (const char* bad : {"", ".x", "x.", " x", "x ", "a;b", "a*b", "a\"b", "a|b", "a+b"}) EXPECT_FALSE(m.CheckName(bad)) << bad;
  // ".." is accepted although names that begin or end with a dot are refused. Blanks are fine
  // inside a name but not at its ends, and bytes above 0x7F are allowed.
  for (const char* good : {"..", "a b", "report-1", "\xC4rger"}) EXPECT_TRUE(m.CheckName(good)) << good;
}

TEST(PathTool, SplitsNamesFoldersAndSuffixes) {
  char out[256], out2[256];
  HPathTool::GetFolder("C:\\a\\b.txt", out);
  EXPECT_STREQ(out, "C:\\a");
  // Without a backslash there is no folder part, and the whole text is copied unchanged.
  HPathTool::GetFolder("nobackslash", out);
  EXPECT_STREQ(out, "nobackslash");
  // Cuts the last suffix alone and returns the length of what is left, 11 for "archive.tar".
  EXPECT_EQ(HPathTool::StripSuffix("archive.tar.gz", out), 11);
  EXPECT_STREQ(out, "archive.tar");
  // A dot in first place starts no suffix. The result is 0, yet the name is still copied in full,
  // so 0 does not mean that the output is empty.
  EXPECT_EQ(HPathTool::StripSuffix(".profile", out), 0);
  EXPECT_STREQ(out, ".profile");
  // The dot in "dir.old" belongs to the folder and must not be taken for the start of a suffix.
  HPathTool::GetBaseName("C:\\dir.old\\readme", out);
  EXPECT_STREQ(out, "readme");
  HPathTool::SplitName("a.b.c", out, out2);
  EXPECT_STREQ(out, "a.b");
  EXPECT_STREQ(out2, "c");
  // An array and not a pointer to a literal, because the characters are replaced in place. Comma,
  // blank, dot and star each become one underscore, so the length stays the same.
  char name[] = "Smith, J.*";
  HPathTool::ReplaceInvalidChars(name, '_');
  EXPECT_STREQ(name, "Smith__J__");
}

// Codes are passed as bare numbers, so renumbering an error shows up here just as a changed
// wording does.
TEST(FileErrors, TextsFollowTheTable) {
  EXPECT_STREQ(HFileErrInfo::GetErrorText(59), "");
  EXPECT_STREQ(HFileErrInfo::GetErrorText(60), "Failed");
  EXPECT_STREQ(HFileErrInfo::GetErrorText(40), "Failed");
  EXPECT_STREQ(HFileErrInfo::GetErrorText(2), "Operation failed. Parameters error.");
  EXPECT_STREQ(HFileErrInfo::GetErrorText(84), "Opening failed. The driver is not ready.");
  EXPECT_STREQ(HFileErrInfo::GetErrorText(79), "Operation failed. Disk is in write-protect.");
}

}  // namespace

namespace {

// The program folder: its missing folders are made on the way, a folder
// that cannot be made leaves no folder, and the trace hook keeps nothing.
TEST_F(FileLayer, TheProgramFolderMakesItsFoldersOrIsNone) {
  const HAppDir dir("C:\\Corbanite\\app\\exe");
  // The folder was given without a backslash at the end and is kept with one, so MakePath has just
  // to append the file name.
  EXPECT_EQ(dir.GetFolder(), "C:\\Corbanite\\app\\exe\\");
  EXPECT_TRUE(std::filesystem::is_directory(root.Host("C:\\Corbanite\\app\\exe")));
  EXPECT_EQ(dir.MakePath("envconfig.ini"), "C:\\Corbanite\\app\\exe\\envconfig.ini");
  EXPECT_TRUE(dir.Trace("subPeri::new HOpticalDiscUI finished"));
  // A plain file where a folder must be.
  root.WriteFile("C:\\blocked", "x");
  const HAppDir blocked("C:\\blocked\\exe\\");
  // The constructor reports no error itself; IsValid is how a caller learns that the folder could
  // not be made.
  EXPECT_FALSE(blocked.IsValid());
  EXPECT_EQ(blocked.MakePath("a.ini"), "");
  EXPECT_EQ(HAppDir::GetInstance().GetFolder(), HAppDir::kProgramFolder);
}

}  // namespace
