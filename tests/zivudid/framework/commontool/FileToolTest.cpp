/*
 * Runs the file helpers (copying, deleting, listing, reading and writing lines, building names) on
 * files that TempRoot provides under drive-letter paths. Fake objects registered under the ids of
 * the progress bar and the dialog manager receive the mails of the copy code, record them and
 * answer its questions. Failures are read from the shared LastFileError, and a full disk is
 * imitated by attaching a special medium to drive E. Since object ids, drive settings and the
 * error code outlive a single test, the fixture resets them around each one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "src/kernel/HObject.h"
#include "support/TempRoot.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/tasks/HFileTool.h"
#include "zivudid/framework/commontool/HStringList.h"
#include "zivudid/framework/commontool/HStringUtil.h"
#include "zivudid/framework/widgets/HCommonDlgManager.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HWinFile.h"

namespace {

// The fields are copied out of the message, so they can be checked after the handler has returned.
struct Mail {
  int32_t id;
  uint16_t param;
  intptr_t data;
};

// Stands in for the progress-bar manager.
class FakeProgressBar : public HObject {
 public:
  // The id is what makes the mails arrive here: the copy code addresses the bar by kProgressBarId,
  // not through a pointer.
  FakeProgressBar() : HObject(nullptr, HFileCopyProgress::kProgressBarId) {}
  void OnMail(HMessage& r) override { mails.push_back({r.mailId, r.param, r.data}); }
  std::vector<Mail> mails;
};

// Stands in for the common-dialog manager: answers every question.
class FakeBoxes : public HObject {
 public:
  FakeBoxes() : HObject(nullptr, COMMON_DLG_MANAGER_ID) {}
  void OnMail(HMessage& r) override {
    // The mail carries the box description as a pointer in its data field. The text is copied at
    // once, with a null text recorded as empty.
    auto* info = reinterpret_cast<MUFBoxInfo*>(r.data);
    texts.push_back(info->GetText() ? info->GetText() : "");
    // Just the confirm question gets a result. Other box mails are recorded and left unanswered.
    if (r.mailId == COMMON_DLG_MAIL_CONFIRM) r.result = answer;
  }
  std::vector<std::string> texts;
  intptr_t answer = DLG_RESULT_OK;
};

// Counts the callbacks without needing a progress bar. A complete copy must add up to 100 steps,
// with one begin and one end.
class CountingProgress : public HFileCopyProgress {
 public:
  using HFileCopyProgress::HFileCopyProgress;
  void OnBegin(int32_t) override { ++begun; }
  void OnStep(int32_t steps) override { total += steps; }
  void OnEnd() override { ++ended; }
  int begun = 0, ended = 0, total = 0;
};

class FileToolTest : public ::testing::Test {
 protected:
  // Runs after root has been constructed and before the test body, so the body finds fresh ids,
  // the host's drive table and no error left by an earlier test.
  void SetUp() override {
    ResetObjectIds();
    RecordApplicationThread();
    HDrvSymbol::Instance().ResetToHostDefaults();
    LastFileError = 0;
  }
  // The body's local fakes are already destroyed here, while root still exists until the fixture
  // itself goes.
  void TearDown() override {
    HDrvSymbol::Instance().ResetToHostDefaults();
    ResetObjectIds();
  }
  TempRoot root;
};

TEST_F(FileToolTest, CopyIntoFolderPutsSeparatorAndReportsHundredSteps) {
  std::string data(4 * 262144, 'q');
  root.WriteFile("D:\\src\\a.bin", data);
  FakeProgressBar bar;
  FakeBoxes boxes;  // the second copy replaces the first
  // With or without the closing separator the file must land in the same place. Nothing here
  // creates the folder, so the copy has to do it.
  for (const char* folder : {"D:\\dst\\deep", "D:\\dst\\deep\\"}) {
    bar.mails.clear();
    HFileCopyProgress progress(static_cast<int32_t>(data.size()));
    ASSERT_TRUE(CopyFileToFolder(folder, "D:\\src\\a.bin", &progress)) << LastFileError;
    EXPECT_EQ(root.ReadFile("D:\\dst\\deep\\a.bin"), data);
    // Begin, at least one step and end. The check also keeps front, back and the loop below within
    // bounds.
    ASSERT_GE(bar.mails.size(), 3u);
    EXPECT_EQ(bar.mails.front().id, 0x4016);
    // The begin mail announces the scale of 100 steps, and each step mail in between carries in
    // param how many steps to add.
    EXPECT_EQ(bar.mails.front().data, 100);
    EXPECT_EQ(bar.mails.back().id, 0x4017);
    int steps = 0;
    for (size_t i = 1; i + 1 < bar.mails.size(); ++i) {
      EXPECT_EQ(bar.mails[i].id, 53);
      steps += bar.mails[i].param;
    }
    EXPECT_EQ(steps, 100);
  }
  HFsObj fs;
  // This is the name that would result if folder and file were joined without a separator.
  EXPECT_FALSE(fs.IsFileExist("D:\\dst\\deepa.bin"));
}

TEST_F(FileToolTest, StepsWithoutProgressBarGoOnlyToTheCallback) {
  // For 1000 bytes one step stands for 10 bytes. Progress is reported as a running total, so 5
  // bytes give no step, 10 give the first, and the jump to 1000 adds the other 99.
  CountingProgress p(1000);
  p.BeginDisplay();
  p.OnProgress(1000, 5);
  EXPECT_EQ(p.total, 0);
  p.OnProgress(1000, 10);
  EXPECT_EQ(p.total, 1);
  p.OnProgress(1000, 1000);
  EXPECT_EQ(p.total, 100);
  p.EndDisplay();
  EXPECT_EQ(p.begun, 1);
  EXPECT_EQ(p.ended, 1);
}

TEST_F(FileToolTest, ReplaceAsksTheUserAndKeepsTheFileOnCancel) {
  root.WriteFile("D:\\src\\r.txt", "new");
  root.WriteFile("D:\\dst\\r.txt", "old");
  FakeBoxes boxes;
  boxes.answer = DLG_RESULT_CANCEL;
  EXPECT_FALSE(CopyFileTo("D:\\dst\\r.txt", "D:\\src\\r.txt", nullptr));
  EXPECT_EQ(LastFileError, FILE_ERR_CANCELLED);
  EXPECT_EQ(root.ReadFile("D:\\dst\\r.txt"), "old");
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], "File existed,replace it or not?");

  // A read-only target is replaced once the user agrees.
  ASSERT_TRUE(AddFileAttributes("D:\\dst\\r.txt", 0x01));
  boxes.answer = DLG_RESULT_OK;
  EXPECT_TRUE(CopyFileTo("D:\\dst\\r.txt", "D:\\src\\r.txt", nullptr));
  EXPECT_EQ(root.ReadFile("D:\\dst\\r.txt"), "new");

  // Answered without a box.
  root.WriteFile("D:\\src\\r.txt", "newer");
  // The first flag is the answer to the replace question: false keeps the target and returns
  // false, true overwrites it.
  EXPECT_FALSE(CopyFileToAnswered("D:\\dst\\r.txt", "D:\\src\\r.txt", false, false, nullptr));
  EXPECT_EQ(root.ReadFile("D:\\dst\\r.txt"), "new");
  EXPECT_TRUE(CopyFileToAnswered("D:\\dst\\r.txt", "D:\\src\\r.txt", true, false, nullptr));
  EXPECT_EQ(root.ReadFile("D:\\dst\\r.txt"), "newer");
  // Still two texts, one for each CopyFileTo call above. The calls answered in advance asked
  // nothing.
  EXPECT_EQ(boxes.texts.size(), 2u);
  EXPECT_FALSE(CopyFileTo("", "D:\\src\\r.txt", nullptr));
}

// A drive whose writes run out of room after the first block, as a disk that
// fills up during the copy does.
class FillingMedium : public HWinFile {
 public:
  // The first non-empty write goes through. Later ones fail with -1 and set the error that the
  // caller is expected to pass on.
  int32_t Write(const void* buffer, int32_t count) override {
    if (written > 0) {
      m_error = FILE_ERR_NO_SPACE;
      return -1;
    }
    written += count;
    return HWinFile::Write(buffer, count);
  }
  // Static, because the file layer makes its own instances through the creator and the test can't
  // reach them. It keeps its value between tests, so each user must zero it first.
  static inline int32_t written = 0;
};
HMediumFile* CreateFilling() { return new FillingMedium; }

TEST_F(FileToolTest, FullDiskGivesErrorTwentyTwoAndNoPartialFile) {
  // The data must take more than one write, or the medium would never report that it is full.
  std::string data(3 * 262144 + 5, 'z');
  root.WriteFile("D:\\src\\big.bin", data);
  // Three steps link the medium to the drive: a creator is registered under type 9, drive E is
  // given that type, and E is mounted. The source stays on D, so only the writing side fails.
  HDrvSymbol::Instance().RegisterCreator(&CreateFilling, 9);
  HDrvSymbol::Instance().SetFsType('E', 9);
  HDrvSymbol::Instance().SetMounted('E', true);
  FillingMedium::written = 0;
  CountingProgress p(static_cast<int32_t>(data.size()));
  EXPECT_FALSE(CopyFileToFolder("E:\\out", "D:\\src\\big.bin", &p));
  EXPECT_EQ(LastFileError, FILE_ERR_NO_SPACE);
  EXPECT_EQ(p.begun, 1);
  EXPECT_EQ(p.ended, 1);  // paired after a failure too
  std::vector<std::string> left;
  HFileUtil util;
  util.ListFiles("E:\\out", left);
  EXPECT_TRUE(left.empty());
  HDrvSymbol::Instance().UnregisterCreator(9);
}

TEST_F(FileToolTest, FoldersDeletionAndLists) {
  // A bare drive counts as an existing folder, although the test puts nothing on Q.
  EXPECT_TRUE(FolderExists("Q:"));
  EXPECT_TRUE(CreateFolderPath("D:\\a\\b\\c\\"));
  EXPECT_TRUE(FolderExists("D:\\a\\b\\c"));
  // Without a separator the path has no parent part, so there is nothing to create.
  EXPECT_FALSE(CreateParentFolder("nofolder.txt"));
  root.WriteFile("D:\\a\\b\\c\\f.txt", "x");
  root.WriteFile("D:\\a\\g.txt", "y");
  // A read-only file deep in the tree must not stop the deletion of the whole tree further down.
  EXPECT_TRUE(AddFileAttributes("D:\\a\\b\\c\\f.txt", 0x01));
  EXPECT_TRUE(DeleteFolderTree("D:\\a\\g.txt"));  // a file: nothing happens
  HFsObj fs;
  EXPECT_TRUE(fs.IsFileExist("D:\\a\\g.txt"));
  EXPECT_TRUE(DeleteFolderTree("D:\\a\\b\\"));
  EXPECT_FALSE(FolderExists("D:\\a\\b"));

  root.WriteFile("D:\\l\\1.txt", "1");
  root.WriteFile("D:\\l\\2.txt", "2");
  CreateFolderPath("D:\\l\\sub");
  HStringList list;
  list.Add("D:\\l\\1.txt");
  list.Add("D:\\l\\missing.txt");
  list.Add("D:\\l\\sub");
  list.Add("D:\\l\\2.txt");
  // The missing file and the folder are passed over without failing the call, and the walk goes on
  // to the last entry.
  EXPECT_TRUE(DeleteFileList(&list));
  EXPECT_FALSE(fs.IsFileExist("D:\\l\\1.txt"));
  EXPECT_FALSE(fs.IsFileExist("D:\\l\\2.txt"));
  EXPECT_TRUE(FolderExists("D:\\l\\sub"));

  root.WriteFile("D:\\t.txt", "one\r\ntwo\r\n");
  HStringList lines;
  // The text after the final line break counts as a line too, here an empty one, which makes
  // three.
  EXPECT_EQ(ReadLines("D:\\t.txt", &lines), 3);
  EXPECT_STREQ(lines.GetAt(1), "two");
  EXPECT_STREQ(lines.GetAt(2), "");
}

TEST_F(FileToolTest, PathsAndFileTypes) {
  char buf[16];
  EXPECT_TRUE(JoinPath("D:\\ab\\", "c.txt", buf, sizeof buf));
  EXPECT_STREQ(buf, "D:\\ab\\c.txt");
  std::strcpy(buf, "same");
  // The size must be greater than this sum, so equality is already refused, and a refusal leaves
  // the buffer as it was.
  EXPECT_FALSE(JoinPath("D:\\abcd", "e.txt", buf, 14));  // 7 + 5 + 2 == 14
  EXPECT_STREQ(buf, "same");
  EXPECT_EQ(GetFileTitle("D:\\x\\a.b.jpg"), "a.b");
  struct Case {
    const char* path;
    int32_t code;
  };
  // The extension is what follows the last dot, in either letter case. A name without one gets
  // code 28.
  for (Case c : {Case{"D:\\x\\IMG.dcm", 16}, Case{"D:\\x\\a.b.jpg", 14}, Case{"noext", 28}, Case{"D:\\r.TIF", 42}})
    EXPECT_EQ(GetFileTypeByExtension(c.path), c.code) << c.path;
  EXPECT_STREQ(GetFileTypeName(17), "DCM of Cine");
  EXPECT_STREQ(GetFileTypeExtension(99), "");
  EXPECT_TRUE(IsStillImageFileType(42));
  EXPECT_TRUE(IsMovieFileType(23));
}

// Folder listings come in no promised order, so both sides are compared sorted. A null entry gets
// a visible text, because building a std::string from a null pointer is undefined.
std::vector<std::string> Sorted(const HStringList& list) {
  std::vector<std::string> v;
  for (int32_t i = 0; i < list.GetCount(); ++i) v.emplace_back(list.GetAt(i) ? list.GetAt(i) : "(null)");
  std::sort(v.begin(), v.end());
  return v;
}

TEST_F(FileToolTest, FolderListings) {
  root.WriteFile("D:\\L\\a.txt", "a");
  root.WriteFile("D:\\L\\b.JPG", "b");
  root.WriteFile("D:\\L\\c.jpg", "c");
  root.WriteFile("D:\\L\\s1\\inner.txt", "i");
  ASSERT_TRUE(CreateFolderPath("D:\\L\\s2"));

  struct FilesCase {
    const char* folder;
    const char* filter;
    std::vector<std::string> expected;
  };
  for (const FilesCase& c : {
           // No filter and an empty filter both take every file. Otherwise extensions are
           // separated by a bar and matched without regard to case. Subfolders are left out, and a
           // closing separator on the folder isn't doubled in the results.
           FilesCase{"D:\\L", nullptr, {"D:\\L\\a.txt", "D:\\L\\b.JPG", "D:\\L\\c.jpg"}},
           FilesCase{"D:\\L\\", "", {"D:\\L\\a.txt", "D:\\L\\b.JPG", "D:\\L\\c.jpg"}},
           FilesCase{"D:\\L", "jpg", {"D:\\L\\b.JPG", "D:\\L\\c.jpg"}},
           FilesCase{"D:\\L", "BMP|TXT", {"D:\\L\\a.txt"}},
           FilesCase{"D:\\L\\s2", nullptr, {}},
       }) {
    HStringList list;
    list.Add("kept");  // appended to, never emptied
    ASSERT_TRUE(ListFolderFiles(c.folder, &list, c.filter)) << c.folder << " " << (c.filter ? c.filter : "-");
    std::vector<std::string> want = c.expected;
    want.push_back("kept");
    std::sort(want.begin(), want.end());
    EXPECT_EQ(Sorted(list), want) << c.folder << " " << (c.filter ? c.filter : "-");
  }
  HStringList none;
  EXPECT_FALSE(ListFolderFiles("D:\\L", &none, "*.jpg"));  // not a filter the file layer reads
  EXPECT_NE(LastFileError, 0);
  EXPECT_EQ(none.GetCount(), 0);

  HStringList names;
  // Unlike the file listing, this call replaces what the list held, also when the path turns out
  // to be a file.
  names.Add("stale");
  ListSubfolderNames("D:\\L\\", &names);
  EXPECT_EQ(Sorted(names), (std::vector<std::string>{"s1", "s2"}));
  ListSubfolderNames("D:\\L\\a.txt", &names);
  EXPECT_EQ(names.GetCount(), 0);

  // The vector owns its strings, so an entry put in here must come from DupString to match how the
  // call frees it.
  std::vector<char*> copies{DupString("stale")};  // released by the call (ASan checks)
  ListSubfolderNamesCopy("D:\\L", copies);
  ASSERT_EQ(copies.size(), 2u);
  std::vector<std::string> copied(copies.begin(), copies.end());
  std::sort(copied.begin(), copied.end());
  EXPECT_EQ(copied, (std::vector<std::string>{"s1", "s2"}));
  // Besides testing a missing folder, this call frees the two copies made above, which would
  // otherwise leak.
  ListSubfolderNamesCopy("D:\\missing", copies);
  EXPECT_TRUE(copies.empty());

  std::vector<std::string> paths{"stale"};
  ListSubfolderPaths("D:\\L\\", paths);
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::string>{"D:\\L\\s1", "D:\\L\\s2"}));
  // A subfolder whose full path would need 256 characters is listed empty.
  std::string deep = "D:\\" + std::string(240, 'f');
  // This path has 243 + 1 + 5 = 249 characters and is listed whole.
  root.WriteFile(deep + "\\short\\x", "x");
  root.WriteFile(deep + "\\" + std::string(12, 'n') + "\\x", "x");  // 243 + 1 + 12 = 256
  ListSubfolderPaths(deep.c_str(), paths);
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::string>{"", deep + "\\short"}));
  ListSubfolderPaths("D:\\L\\a.txt", paths);
  EXPECT_TRUE(paths.empty());

  struct EmptyCase {
    const char* folder;
    bool empty;
  };
  ASSERT_TRUE(CreateFolderPath("D:\\E\\only\\sub"));
  // A subfolder alone makes a folder non-empty, and a folder that doesn't exist counts as empty.
  for (EmptyCase c : {EmptyCase{"D:\\L\\s2", true}, EmptyCase{"D:\\L\\s2\\", true}, EmptyCase{"D:\\L\\s1", false},
                      EmptyCase{"D:\\E\\only", false}, EmptyCase{"D:\\nowhere", true}})
    EXPECT_EQ(IsFolderEmpty(c.folder), c.empty) << c.folder;
}

TEST_F(FileToolTest, HeadsLinesAndExtensions) {
  root.WriteFile("D:\\h.txt", "hello");
  struct HeadCase {
    const char* path;
    int64_t size;
    int64_t count;
    const char* text;
  };
  // The size includes the terminator, so size 4 reads three characters and size 1 none. A missing
  // file gives a count of 0 and an empty text.
  for (HeadCase c : {HeadCase{"D:\\h.txt", 1, 0, ""}, HeadCase{"D:\\h.txt", 4, 3, "hel"},
                     HeadCase{"D:\\h.txt", 6, 5, "hello"}, HeadCase{"D:\\h.txt", 100, 5, "hello"},
                     HeadCase{"D:\\none.txt", 100, 0, ""}}) {
    // One byte more than the call is told about, filled with a marker that must survive.
    std::vector<char> buf(static_cast<size_t>(c.size) + 1, '#');
    EXPECT_EQ(ReadFileHead(c.path, buf.data(), c.size), c.count) << c.path << " " << c.size;
    EXPECT_STREQ(buf.data(), c.text) << c.size;
    EXPECT_EQ(buf[static_cast<size_t>(c.size)], '#') << "wrote past the buffer, size " << c.size;
  }

  HStringList lines;
  lines.Add("first");
  lines.Add("");
  lines.Add(nullptr);
  lines.Add("last");
  {
    HFile f;
    ASSERT_TRUE(CreateFolderPath("D:\\w"));
    ASSERT_TRUE(f.Open("D:\\w\\out.txt", HFile::MODE_CREATE_TRUNCATE));
    // Empty and null entries are skipped, so just two of the four reach the file. WriteLine treats
    // an empty text the same way and still reports success.
    EXPECT_TRUE(WriteLines(&f, &lines));
    EXPECT_TRUE(WriteLine(&f, "tail"));
    EXPECT_TRUE(WriteLine(&f, ""));
    f.Close();
  }
  EXPECT_EQ(root.ReadFile("D:\\w\\out.txt"), "first\r\nlast\r\ntail\r\n");
  EXPECT_FALSE(WriteLine(nullptr, "x"));

  // A disk that fills after the first write: the walk stops there.
  HDrvSymbol::Instance().RegisterCreator(&CreateFilling, 9);
  HDrvSymbol::Instance().SetFsType('E', 9);
  HDrvSymbol::Instance().SetMounted('E', true);
  FillingMedium::written = 0;
  root.WriteFile("E:\\full.txt", "");
  {
    HFile f;
    ASSERT_TRUE(f.Open("E:\\full.txt", HFile::MODE_CREATE_TRUNCATE));
    HStringList three;
    for (const char* t : {"one", "two", "three"}) three.Add(t);
    // Only the first write succeeds, yet the file ends up with "one" and its line break, so a line
    // and its break must go out in a single write.
    EXPECT_FALSE(WriteLines(&f, &three));
    EXPECT_EQ(LastFileError, FILE_ERR_NO_SPACE);
    f.Close();
  }
  EXPECT_EQ(root.ReadFile("E:\\full.txt"), "one\r\n");
  HDrvSymbol::Instance().UnregisterCreator(9);

  struct ExtCase {
    const char* path;
    const char* ext;
    int32_t size;
    bool whole;
    const char* result;
  };
  // A dot is added only when the extension lacks one. The result here needs 6 + 4 characters and a
  // terminator: size 11 holds it, while size 10 cuts it and returns false.
  for (ExtCase c : {ExtCase{"D:\\a\\x", "jpg", 64, true, "D:\\a\\x.jpg"},
                    ExtCase{"D:\\a\\x", ".jpg", 64, true, "D:\\a\\x.jpg"},
                    ExtCase{"D:\\a\\x", "", 64, true, "D:\\a\\x"},
                    ExtCase{"D:\\a\\x", nullptr, 64, true, "D:\\a\\x"},
                    ExtCase{"D:\\a\\x", "jpg", 11, true, "D:\\a\\x.jpg"},
                    ExtCase{"D:\\a\\x", "jpg", 10, false, "D:\\a\\x.jp"}}) {
    char buf[64];
    EXPECT_EQ(AppendExtension(c.path, c.ext, buf, c.size), c.whole) << c.size;
    EXPECT_STREQ(buf, c.result);
  }
}

TEST_F(FileToolTest, UniqueNamesDifferInTheCounterAndWrap) {
  // The time is held fixed, so two names can differ in nothing but the four counter digits after
  // the 14 digits of the time.
  const HDateTime now(HDate::HDateYMD(2024, 3, 5), HTime::HTimeHMS(7, 8, 9, 0));
  char a[32], b[32];
  MakeUniqueName(a, sizeof a, now);
  MakeUniqueName(b, sizeof b, now);
  ASSERT_EQ(std::strlen(a), 18u);
  EXPECT_EQ(std::string(a, 14), "20240305070809");
  EXPECT_EQ(std::string(b, 14), "20240305070809");
  const int first = std::atoi(a + 14);
  // The counter runs on through the whole process, so its start is unknown. The modulo covers the
  // case where the first name got 9999.
  EXPECT_EQ(std::atoi(b + 14), (first + 1) % 10000);

  // Over a whole turn of the counter every name differs, and 9999 is followed
  // by 0000.
  std::vector<std::string> seen;
  bool wrapped = false;
  std::string previous = b + 14;
  // Ten thousand names in a row use each counter value once, so the wrap is met wherever the
  // counter stood.
  for (int i = 0; i < 10000; ++i) {
    MakeUniqueName(a, sizeof a, now);
    std::string counter = a + 14;
    if (previous == "9999") {
      EXPECT_EQ(counter, "0000");
      wrapped = true;
    }
    seen.push_back(counter);
    previous = counter;
  }
  EXPECT_TRUE(wrapped);
  // std::unique finds only neighbouring duplicates, hence the sort before it.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());

  MakeUniqueName(a, sizeof a, HDateTime());  // no valid date-time: just the counter
  EXPECT_EQ(std::strlen(a), 4u);
  std::memset(a, '#', sizeof a);
  // Nine bytes leave room for eight characters, so just the date part remains.
  MakeUniqueName(a, 9, now);
  EXPECT_STREQ(a, "20240305");
  EXPECT_EQ(std::strlen(MakeUniqueName(a, sizeof a)), 18u);  // from the host's clock
}

}  // namespace
