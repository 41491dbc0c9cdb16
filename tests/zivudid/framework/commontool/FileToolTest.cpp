#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/kernel/HObject.h"
#include "support/TempRoot.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HFileTool.h"
#include "zivudid/framework/commontool/HStringList.h"
#include "zivudid/framework/widgets/HCommonDlgManager.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HWinFile.h"

namespace {

struct Mail {
  int32_t id;
  uint16_t param;
  intptr_t data;
};

// Stands in for the progress-bar manager.
class FakeProgressBar : public HObject {
 public:
  FakeProgressBar() : HObject(nullptr, HFileCopyProgress::kProgressBarId) {}
  void OnMail(HMessage& r) override { mails.push_back({r.mailId, r.param, r.data}); }
  std::vector<Mail> mails;
};

// Stands in for the common-dialog manager: answers every question.
class FakeBoxes : public HObject {
 public:
  FakeBoxes() : HObject(nullptr, COMMON_DLG_MANAGER_ID) {}
  void OnMail(HMessage& r) override {
    auto* info = reinterpret_cast<MUFBoxInfo*>(r.data);
    texts.push_back(info->GetText() ? info->GetText() : "");
    if (r.mailId == COMMON_DLG_MAIL_CONFIRM) r.result = answer;
  }
  std::vector<std::string> texts;
  intptr_t answer = DLG_RESULT_OK;
};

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
  void SetUp() override {
    ResetObjectIds();
    RecordApplicationThread();
    HDrvSymbol::Instance().ResetToHostDefaults();
    LastFileError = 0;
  }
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
  for (const char* folder : {"D:\\dst\\deep", "D:\\dst\\deep\\"}) {
    bar.mails.clear();
    HFileCopyProgress progress(static_cast<int32_t>(data.size()));
    ASSERT_TRUE(CopyFileToFolder(folder, "D:\\src\\a.bin", &progress)) << LastFileError;
    EXPECT_EQ(root.ReadFile("D:\\dst\\deep\\a.bin"), data);
    ASSERT_GE(bar.mails.size(), 3u);
    EXPECT_EQ(bar.mails.front().id, 0x4016);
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
  EXPECT_FALSE(fs.IsFileExist("D:\\dst\\deepa.bin"));
}

TEST_F(FileToolTest, StepsWithoutProgressBarGoOnlyToTheCallback) {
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
  EXPECT_FALSE(CopyFileToAnswered("D:\\dst\\r.txt", "D:\\src\\r.txt", false, false, nullptr));
  EXPECT_EQ(root.ReadFile("D:\\dst\\r.txt"), "new");
  EXPECT_TRUE(CopyFileToAnswered("D:\\dst\\r.txt", "D:\\src\\r.txt", true, false, nullptr));
  EXPECT_EQ(root.ReadFile("D:\\dst\\r.txt"), "newer");
  EXPECT_EQ(boxes.texts.size(), 2u);
  EXPECT_FALSE(CopyFileTo("", "D:\\src\\r.txt", nullptr));
}

// A drive whose writes run out of room after the first block, as a disk that
// fills up during the copy does.
class FillingMedium : public HWinFile {
 public:
  int32_t Write(const void* buffer, int32_t count) override {
    if (written > 0) {
      m_error = FILE_ERR_NO_SPACE;
      return -1;
    }
    written += count;
    return HWinFile::Write(buffer, count);
  }
  static inline int32_t written = 0;
};
HMediumFile* CreateFilling() { return new FillingMedium; }

TEST_F(FileToolTest, FullDiskGivesErrorTwentyTwoAndNoPartialFile) {
  std::string data(3 * 262144 + 5, 'z');
  root.WriteFile("D:\\src\\big.bin", data);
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
  EXPECT_TRUE(FolderExists("Q:"));
  EXPECT_TRUE(CreateFolderPath("D:\\a\\b\\c\\"));
  EXPECT_TRUE(FolderExists("D:\\a\\b\\c"));
  EXPECT_FALSE(CreateParentFolder("nofolder.txt"));
  root.WriteFile("D:\\a\\b\\c\\f.txt", "x");
  root.WriteFile("D:\\a\\g.txt", "y");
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
  EXPECT_TRUE(DeleteFileList(&list));
  EXPECT_FALSE(fs.IsFileExist("D:\\l\\1.txt"));
  EXPECT_FALSE(fs.IsFileExist("D:\\l\\2.txt"));
  EXPECT_TRUE(FolderExists("D:\\l\\sub"));

  root.WriteFile("D:\\t.txt", "one\r\ntwo\r\n");
  HStringList lines;
  EXPECT_EQ(ReadLines("D:\\t.txt", &lines), 3);
  EXPECT_STREQ(lines.GetAt(1), "two");
  EXPECT_STREQ(lines.GetAt(2), "");
}

TEST_F(FileToolTest, PathsAndFileTypes) {
  char buf[16];
  EXPECT_TRUE(JoinPath("D:\\ab\\", "c.txt", buf, sizeof buf));
  EXPECT_STREQ(buf, "D:\\ab\\c.txt");
  std::strcpy(buf, "same");
  EXPECT_FALSE(JoinPath("D:\\abcd", "e.txt", buf, 14));  // 7 + 5 + 2 == 14
  EXPECT_STREQ(buf, "same");
  EXPECT_EQ(GetFileTitle("D:\\x\\a.b.jpg"), "a.b");
  struct Case {
    const char* path;
    int32_t code;
  };
  for (Case c : {Case{"D:\\x\\IMG.dcm", 16}, Case{"D:\\x\\a.b.jpg", 14}, Case{"noext", 28}, Case{"D:\\r.TIF", 42}})
    EXPECT_EQ(GetFileTypeByExtension(c.path), c.code) << c.path;
  EXPECT_STREQ(GetFileTypeName(17), "DCM of Cine");
  EXPECT_STREQ(GetFileTypeExtension(99), "");
  EXPECT_TRUE(IsStillImageFileType(42));
  EXPECT_TRUE(IsMovieFileType(23));
}

}  // namespace
