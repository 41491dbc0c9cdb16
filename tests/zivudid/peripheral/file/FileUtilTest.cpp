#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/TempRoot.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HFileUtil.h"

namespace {

struct Recorder : HFileUtilProgressNotify {
  int32_t OnProgress(uint64_t total, uint64_t done) override {
    seen.push_back(done);
    return cancelAt && seen.size() >= cancelAt ? 1 : 0;
  }
  std::vector<uint64_t> seen;
  size_t cancelAt = 0;
};

struct Answers : HFileUtilInquire {
  explicit Answers(int32_t a) : answer(a) {}
  int32_t AskReplace(const char*) override {
    ++asked;
    return answer;
  }
  int32_t AskProtected(const char*) override {
    ++asked;
    return answer;
  }
  int32_t answer;
  int asked = 0;
};

class FileUtil : public ::testing::Test {
 protected:
  void SetUp() override { HDrvSymbol::Instance().ResetToHostDefaults(); }
  TempRoot root;
  HFileUtil util;
};

TEST_F(FileUtil, CollectTreeListsFoldersBeforeTheirContents) {
  root.WriteFile("D:\\a\\x.txt", "0123456789");
  root.WriteFile("D:\\a\\s\\.gone", "");
  std::remove(root.Host("D:\\a\\s\\.gone").c_str());
  std::vector<FilePath> list;
  uint64_t total = 0;
  ASSERT_TRUE(util.CollectTree("D:\\a\\", list, total));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].name, "a");
  EXPECT_EQ(list[1].name, "a\\s");
  EXPECT_EQ(list[2].name, "a\\x.txt");
  EXPECT_EQ(total, 50u);
  int32_t count = 0;
  uint64_t bytes = 0;
  ASSERT_TRUE(util.GetPathSize("D:\\a", count, bytes));
  EXPECT_EQ(count, 1);
  double size = 0;
  int32_t depth = 0;
  ASSERT_TRUE(util.GetTotalSize("D:\\a", size, depth));
  EXPECT_EQ(size, 10);
  EXPECT_EQ(depth, 1);
}

TEST_F(FileUtil, CopyOneFileReportsBlocksAndKeepsTheTargetUntilDone) {
  std::string data(600000, 'q');
  root.WriteFile("D:\\src\\big.bin", data);
  root.WriteFile("D:\\dst\\big.bin", "old");
  Recorder rec;
  Answers replace(0);
  ASSERT_TRUE(util.CopyFile("D:\\dst\\big.bin", "D:\\src\\big.bin", &rec, &replace));
  EXPECT_EQ(rec.seen, (std::vector<uint64_t>{262144, 524288, 600000}));
  EXPECT_EQ(root.ReadFile("D:\\dst\\big.bin"), data);

  // Cancelled on the first block: the old target stays, no partial file.
  root.WriteFile("D:\\dst\\big.bin", "old");
  Recorder cancel;
  cancel.cancelAt = 1;
  Answers yes(0);
  EXPECT_FALSE(util.CopyFile("D:\\dst\\big.bin", "D:\\src\\big.bin", &cancel, &yes));
  EXPECT_EQ(util.GetError(), FILE_ERR_CANCELLED);
  EXPECT_EQ(root.ReadFile("D:\\dst\\big.bin"), "old");
  HFsObj fs;
  EXPECT_FALSE(fs.IsFileExist("D:\\dst\\big.bin.~cp"));

  // The default inquiry does not replace.
  EXPECT_FALSE(util.CopyFile("D:\\dst\\big.bin", "D:\\src\\big.bin", nullptr, nullptr));
  EXPECT_EQ(util.GetError(), FILE_ERR_CANCELLED);
  // One file under two names is refused.
  ASSERT_EQ(link(root.Host("D:\\src\\big.bin").c_str(), (root.Host("D:\\src") + "/same.bin").c_str()), 0);
  EXPECT_FALSE(util.CopyOneFile("D:\\src\\same.bin", "D:\\src\\big.bin"));
  EXPECT_EQ(util.GetError(), FILE_ERR_COPY_ONTO_ITSELF);
  EXPECT_EQ(root.ReadFile("D:\\src\\same.bin").size(), data.size());
}

TEST_F(FileUtil, CopyFilesToAsksOncePerSourceAndRemembersAnswer2) {
  root.WriteFile("D:\\s\\one\\a.txt", "A");
  root.WriteFile("D:\\s\\two.txt", "T");
  root.WriteFile("D:\\d\\one\\a.txt", "old");
  root.WriteFile("D:\\d\\two.txt", "old");
  EXPECT_FALSE(util.CopyFilesTo("D:\\d", {}, nullptr, nullptr));
  EXPECT_EQ(util.GetError(), FILE_ERR_BAD_ARGUMENT);
  EXPECT_FALSE(util.CopyFilesTo("D:\\s", {"D:\\s\\two.txt"}, nullptr, nullptr));
  EXPECT_EQ(util.GetError(), FILE_ERR_COPY_ONTO_ITSELF);

  // Default inquiry: existing targets are skipped whole.
  ASSERT_TRUE(util.CopyFilesTo("D:\\d", {"D:\\s\\one", "D:\\s\\two.txt"}, nullptr, nullptr));
  EXPECT_EQ(root.ReadFile("D:\\d\\two.txt"), "old");
  Answers all(2);
  ASSERT_TRUE(util.CopyFilesTo("D:\\d\\", {"D:\\s\\one", "D:\\s\\two.txt"}, nullptr, &all));
  EXPECT_EQ(all.asked, 1);
  EXPECT_EQ(root.ReadFile("D:\\d\\one\\a.txt"), "A");
  EXPECT_EQ(root.ReadFile("D:\\d\\two.txt"), "T");
}

// A copy to a path makes its folder and goes over a read-only target.
TEST_F(FileUtil, CopyFileToPathMakesTheFolderAndReplacesAReadOnlyTarget) {
  root.WriteFile("D:\\src\\a.PSD", "new");
  root.WriteFile("D:\\dst\\a.PSD", "old");
  HFsObj fs;
  ASSERT_TRUE(fs.SetAttributes("D:\\dst\\a.PSD", FILE_ATTR_READONLY));
  EXPECT_TRUE(CopyFileToPath("D:\\dst\\a.PSD", "D:\\src\\a.PSD", nullptr));
  EXPECT_EQ(root.ReadFile("D:\\dst\\a.PSD"), "new");
  EXPECT_TRUE(CopyFileToPath("D:\\made\\deep\\a.PSD", "D:\\src\\a.PSD", nullptr));
  EXPECT_EQ(root.ReadFile("D:\\made\\deep\\a.PSD"), "new");
  EXPECT_FALSE(CopyFileToPath("D:\\dst\\b.PSD", "D:\\src\\none.PSD", nullptr));
  EXPECT_FALSE(fs.IsFileExist("D:\\dst\\b.PSD"));
}

TEST_F(FileUtil, DeleteFilesAsksForProtectedFiles) {
  root.WriteFile("D:\\del\\ro.txt", "x");
  root.WriteFile("D:\\del\\sub\\n.txt", "y");
  HFsObj fs;
  ASSERT_TRUE(fs.SetAttributes("D:\\del\\ro.txt", FILE_ATTR_READONLY));
  Answers skip(1);
  EXPECT_FALSE(util.DeleteFiles({"D:\\del"}, nullptr, &skip));
  EXPECT_EQ(skip.asked, 1);
  EXPECT_EQ(util.GetError(), FILE_ERR_NOT_EMPTY);
  EXPECT_TRUE(fs.IsFileExist("D:\\del\\ro.txt"));
  EXPECT_FALSE(fs.IsFileExist("D:\\del\\sub\\n.txt"));
  Answers yes(0);
  EXPECT_TRUE(util.DeleteFiles({"D:\\del"}, nullptr, &yes));
  EXPECT_FALSE(fs.IsDirectory("D:\\del"));
  EXPECT_TRUE(HFileUtil::DeleteFolder("D:\\nothing", nullptr, nullptr));
  EXPECT_FALSE(util.DeleteFiles({"D:"}, nullptr, nullptr));
  EXPECT_EQ(util.GetError(), FILE_ERR_BAD_ARGUMENT);
}

TEST_F(FileUtil, WalksListAndFilterAndMakeFolders) {
  root.WriteFile("D:\\w\\A.BMP", "");
  root.WriteFile("D:\\w\\b.jpg", "");
  root.WriteFile("D:\\w\\c.png", "");
  root.WriteFile("D:\\w\\deep\\e.txt", "");
  std::vector<std::string> list;
  ASSERT_TRUE(util.ListFilesByExtension("D:\\w", list, "bmp|JPG"));
  EXPECT_EQ(list, (std::vector<std::string>{"D:\\w\\A.BMP", "D:\\w\\b.jpg"}));
  list.clear();
  ASSERT_TRUE(util.ListFiles("D:\\w", list));
  EXPECT_EQ(list.back(), "D:\\w\\deep\\e.txt");
  EXPECT_EQ(list.size(), 4u);
  list.clear();
  ASSERT_TRUE(HFileUtil::ListSubFolders("D:\\w", list));
  EXPECT_EQ(list, (std::vector<std::string>{"deep"}));
  EXPECT_TRUE(HFileUtil::IsFolderEmpty("D:\\missing"));
  EXPECT_FALSE(HFileUtil::IsFolderEmpty("D:\\w"));
  ASSERT_TRUE(util.MakeDirs("D:\\x\\y\\z\\"));
  HFsObj fs;
  EXPECT_TRUE(fs.IsDirectory("D:\\x\\y\\z"));
  EXPECT_TRUE(util.MakeDirs("D:\\x\\y\\z\\"));

  char f1[] = "BMP|J#G";
  char table[9][8];
  int32_t n = 0;
  EXPECT_TRUE(HFileUtil::ParseExtensionFilter(f1, n, table));
  EXPECT_EQ(n, 1);
  char f2[] = "B#P";
  EXPECT_FALSE(HFileUtil::ParseExtensionFilter(f2, n, table));
  EXPECT_EQ(CountBackslashes("C:\\a\\b"), 2);
}

}  // namespace
