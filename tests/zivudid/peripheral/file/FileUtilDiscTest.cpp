#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "src/kernel/HObject.h"
#include "support/TempRoot.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFileUtil.h"
#include "zivudid/framework/commontool/tasks/HFileUtilDialogs.h"

namespace {

class DiscSize : public ::testing::Test {
 protected:
  void SetUp() override {
    HDrvSymbol::Instance().ResetToHostDefaults();
    for (char d : {'E', 'F'}) {
      HDrvSymbol::Instance().SetDriveKind(d, DRIVE_RECORDER);
      HDrvSymbol::Instance().SetMounted(d, true);
    }
  }
  void TearDown() override { HDrvSymbol::Instance().ResetToHostDefaults(); }
  bool Measure(const char* path, int32_t& kib, bool isFile = false) {
    int32_t counter = 0;
    return util.GetDiscDataSize(path, kib, counter, isFile, CountBackslashes("D:\\t"));
  }
  TempRoot root;
  HFileUtil util;
};

TEST_F(DiscSize, SumsWholeKilobytesOfTheTreeWithinTheDiscLimits) {
  root.WriteFile("D:\\t\\f1.bin", std::string(3000, 'x'));          // 2 KiB
  root.WriteFile("D:\\t\\a\\f2.bin", std::string(2048, 'x'));       // 2 KiB
  root.WriteFile("D:\\t\\a\\b\\c\\d\\f3", std::string(1500, 'x'));  // four levels below: 1 KiB
  root.WriteFile("D:\\t\\e\\empty\\.keep", "");
  std::remove(root.Host("D:\\t\\e\\empty\\.keep").c_str());
  int32_t kib = -1;
  ASSERT_TRUE(Measure("D:\\t", kib)) << util.GetError();
  EXPECT_EQ(kib, 5);
  EXPECT_EQ(util.GetError(), FILE_ERR_NONE);
  ASSERT_TRUE(Measure("D:\\t\\f1.bin", kib, true));
  EXPECT_EQ(kib, 2);

  root.WriteFile("D:\\t\\a\\b\\c\\d\\e\\deep", "");  // five levels below
  EXPECT_FALSE(Measure("D:\\t", kib));
  EXPECT_EQ(util.GetError(), FILE_ERR_TOO_DEEP);

  HDrvSymbol::Instance().SetMounted('F', false);
  EXPECT_FALSE(Measure("D:\\t\\f1.bin", kib, true));
  EXPECT_EQ(util.GetError(), FILE_ERR_NO_RECORDERS);
}

TEST_F(DiscSize, TheTwoHundredFiftySeventhFolderIsOneTooMany) {
  for (int i = 0; i < 255; ++i) root.WriteFile("D:\\t\\d" + std::to_string(i) + "\\f", "");
  int32_t kib = -1;
  ASSERT_TRUE(Measure("D:\\t", kib)) << util.GetError();  // 256 folders with the top one
  root.WriteFile("D:\\t\\d255\\f", "");
  EXPECT_FALSE(Measure("D:\\t", kib));
  EXPECT_EQ(util.GetError(), FILE_ERR_TOO_MANY_FOLDERS);
}

// The system progress bar, as far as the progress display sees it.
class ProgressBar : public HObject {
 public:
  ProgressBar() : HObject(nullptr, kProgressBarObject) {}
  void OnMail(HMessage& m) override {
    mails.push_back(std::to_string(m.mailId) + "/" + std::to_string(m.param) + "/" + std::to_string(m.data));
  }
  std::vector<std::string> mails;
};

TEST(FileUtilShow, ProgressClaimsTheBarStepsByWholePercentsAndReleasesIt) {
  ProgressBar bar;
  {
    HFileUtilProgressShow show;
    EXPECT_EQ(show.OnProgress(200, 0), 0);
    EXPECT_TRUE(bar.mails.empty());
    EXPECT_EQ(show.OnProgress(200, 1), 0);
    EXPECT_EQ(bar.mails, (std::vector<std::string>{"16406/0/100"}));
    show.OnProgress(200, 100);
    show.OnProgress(200, 101);  // half a percent more: no step
    show.OnProgress(200, 200);
    EXPECT_EQ(bar.mails, (std::vector<std::string>{"16406/0/100", "53/50/0", "53/50/0"}));
  }
  EXPECT_EQ(bar.mails.back(), "16407/0/0");
  bar.mails.clear();
  { HFileUtilProgressShow unused; }
  EXPECT_TRUE(bar.mails.empty());
}

struct Asked {
  std::vector<std::string> texts;
  bool answer = false;
};
Asked g_asked;

bool RecordingBox(const char* text, const char* title, const char* yes, const char* no) {
  g_asked.texts.push_back(std::string(text) + "|" + title + "|" + yes + "|" + no);
  return g_asked.answer;
}

TEST(FileUtilShow, InquiriesAskThroughTheInstalledBoxAndSayNoWithoutOne) {
  HDrvSymbol::Instance().ResetToHostDefaults();
  TempRoot root;
  root.WriteFile("D:\\s\\f.txt", "new");
  root.WriteFile("D:\\d\\f.txt", "old");
  SetFileConfirmHook(nullptr);
  HFileInquireDlgShow dialogs;
  EXPECT_EQ(dialogs.AskReplace("D:\\d\\f.txt"), 1);
  EXPECT_EQ(dialogs.AskProtected("D:\\d\\f.txt"), 1);
  // Without a screen nothing is replaced.
  HFileUtil util;
  EXPECT_FALSE(util.CopyFile("D:\\d\\f.txt", "D:\\s\\f.txt", nullptr, &dialogs));
  EXPECT_EQ(util.GetError(), FILE_ERR_CANCELLED);
  EXPECT_EQ(root.ReadFile("D:\\d\\f.txt"), "old");

  g_asked = {};
  g_asked.answer = true;
  SetFileConfirmHook(&RecordingBox);
  EXPECT_TRUE(util.CopyFile("D:\\d\\f.txt", "D:\\s\\f.txt", nullptr, &dialogs));
  EXPECT_EQ(root.ReadFile("D:\\d\\f.txt"), "new");
  EXPECT_EQ(dialogs.AskProtected("x"), 0);
  EXPECT_EQ(g_asked.texts,
            (std::vector<std::string>{"File existed,replace it or not?|Confirm|OK|Cancel",
                                      "File or directory include read-only, hide or system attribute, Continue?|"
                                      "Confirm|OK|Cancel"}));
  HFileInquireDlgShowButDel butDel;
  EXPECT_EQ(butDel.AskProtected("x"), 0);
  EXPECT_EQ(g_asked.texts.size(), 2u);
  g_asked.answer = false;
  EXPECT_EQ(butDel.AskReplace("x"), 1);
  SetFileConfirmHook(nullptr);
}

}  // namespace
