#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "support/TempRoot.h"
#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmPALErr.h"
#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmPALFactory.h"
#include "zivudid/component/dicom/dicomapp/src/pal/MyMediaVisitor.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {

// A file-set as the media storage job hands it over: sources in the buffer
// folder, targets on the medium.
struct FileSet {
  std::vector<std::unique_ptr<std::string>> texts;
  std::vector<DcmMediaFileEntry> entries;

  char* Keep(const std::string& s) {
    texts.push_back(std::make_unique<std::string>(s));
    return texts.back()->data();
  }
  FileSet(const TempRoot& root, const std::vector<std::pair<std::string, std::string>>& files) {
    entries.resize(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
      std::string source = "D:\\BUFFER\\" + std::to_string(i);
      root.WriteFile(source, files[i].second);
      entries[i].source = Keep(source);
      entries[i].target = Keep(files[i].first);
      entries[i].next = i + 1 < files.size() ? &entries[i + 1] : nullptr;
    }
  }
  DcmMediaFileEntry* Head() { return &entries[0]; }
};

struct Recorder : IMediaVisitorProgressNotify {
  std::vector<double> seen;
  bool answer = true;
  bool Notify(double percent) override {
    seen.push_back(percent);
    return answer;
  }
};

class DiscVisitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MyDcmPALFactory::Install();
    HDrvSymbol::Instance().ResetToHostDefaults();
    HBurnMng::Instance()->SetRecorderDrive('E');
    HBurnMng::Instance()->HoldJobs(false);
    MyCompactDiscVisitor::SetDiscFileSystemSetting(0);
    MyCompactDiscVisitor::SetNoticeWaits(MyCompactDiscVisitor::kNoticeWriteWaitMs,
                                         MyCompactDiscVisitor::kNoticeReadWaitMs);
  }
  void TearDown() override {
    HBurnMng::Instance()->HoldJobs(false);
    HBurnMng::Instance()->CancelDiscBurn();
    EXPECT_EQ(HBurnMng::Instance()->WaitForIdle(HOperationSystem::PAL_WAIT_FOREVER), HOperationSystem::PAL_OK);
    MyCompactDiscVisitor::SetDiscFileSystemSetting(0);
    MyCompactDiscVisitor::SetNoticeWaits(MyCompactDiscVisitor::kNoticeWriteWaitMs,
                                         MyCompactDiscVisitor::kNoticeReadWaitMs);
    HDrvSymbol::Instance().ResetToHostDefaults();
  }
  static bool HostFileExists(const std::string& hostPath) { return access(hostPath.c_str(), F_OK) == 0; }
  TempRoot root;
};

TEST_F(DiscVisitorTest, FactoryChoosesTheVisitorByDriveKind) {
  MyDcmPALFactory factory;
  struct Case {
    const char* path;
    bool disc;
    bool none;
  } cases[] = {{"E:\\", true, false}, {"D:\\MEDIA", false, false}, {"F:\\", false, true}, {nullptr, false, true}};
  HDrvSymbol::Instance().SetDriveKind('G', DRIVE_USB);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path ? c.path : "(none)");
    IDcmMediaVisitor* v = factory.CreateMediaVisitor(c.path);
    EXPECT_EQ(v == nullptr, c.none);
    EXPECT_EQ(dynamic_cast<MyCompactDiscVisitor*>(v) != nullptr, c.disc);
    factory.ReleaseMediaVisitor(v);
  }
  IDcmMediaVisitor* usb = factory.CreateMediaVisitor("G:\\");
  EXPECT_NE(dynamic_cast<MyMagneticDiskVisitor*>(usb), nullptr);
  factory.ReleaseMediaVisitor(usb);
}

TEST_F(DiscVisitorTest, BackupLandsOnTheDiscWithTheSettingsNames) {
  struct Case {
    int32_t setting;
    const char* burned;
  } cases[] = {{0, "IMG1."}, {1, "IMG1."}, {2, "IMG1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    TempRoot fresh;
    MyCompactDiscVisitor::SetDiscFileSystemSetting(c.setting);
    FileSet set(fresh, {{"E:\\DICOM\\IMG1", "first image"}, {"E:\\DICOMDIR", "directory"}});
    std::unique_ptr<IDcmMediaVisitor> v(MyDcmPALFactory().CreateMediaVisitor("E:\\"));
    Recorder progress;
    ASSERT_TRUE(v->Backup(set.Head(), &progress));
    EXPECT_EQ(fresh.ReadFile(std::string("E:\\DICOM\\") + c.burned), "first image");
    EXPECT_EQ(fresh.ReadFile(std::string("E:\\DICOMDIR") + (c.setting == 2 ? "" : ".")), "directory");
    // Exactly the burned name: the other spelling is not there as well.
    std::string other = c.setting == 2 ? "IMG1." : "IMG1";
    EXPECT_FALSE(HostFileExists(fresh.Host("E:\\DICOM\\" + other)));
    EXPECT_STREQ(set.entries[0].target, "E:\\DICOM\\IMG1");
    EXPECT_EQ(progress.seen, (std::vector<double>{50.0, 100.0}));
  }
}

TEST_F(DiscVisitorTest, TargetsOnAnotherDriveLetterLandOnTheRecorder) {
  HBurnMng::Instance()->SetRecorderDrive('R');
  EXPECT_EQ(HDrvSymbol::Instance().GetDriveKind('R'), DRIVE_RECORDER);
  MyCompactDiscVisitor::SetDiscFileSystemSetting(2);
  FileSet set(root, {{"E:\\DICOM\\IMG1", "x"}});
  MyCompactDiscVisitor v("R:\\");
  ASSERT_TRUE(v.Backup(set.Head(), nullptr));
  EXPECT_EQ(root.ReadFile("R:\\DICOM\\IMG1"), "x");
}

TEST_F(DiscVisitorTest, CancelThroughTheProgressNotifyFailsWith59) {
  FileSet set(root, {{"E:\\DICOM\\IMG1", "1"}, {"E:\\DICOM\\IMG2", "2"}, {"E:\\DICOM\\IMG3", "3"}});
  // The writer writes one file and then waits, so the cancel is asked for
  // while files remain; none of them may be written after it.
  HBurnMng::Instance()->HoldJobs(true);
  HBurnMng::Instance()->AllowFiles(1);
  Recorder notify;
  notify.answer = false;
  MyCompactDiscVisitor v("E:\\");
  MyDcmPALErr::Instance().SetLastError(0);
  EXPECT_FALSE(v.Backup(set.Head(), &notify));
  char text[32];
  int32_t code = 0;
  v.GetLastError(text, sizeof(text), &code);
  EXPECT_STREQ(text, "PAL_FILE_ERROR");
  EXPECT_EQ(code, 59);
  EXPECT_EQ(MyDcmPALErr::Instance().GetLastError(), 59);
  EXPECT_EQ(notify.seen, std::vector<double>{33.0});
  EXPECT_EQ(root.ReadFile("E:\\DICOM\\IMG1."), "1");
  EXPECT_FALSE(HostFileExists(root.Host("E:\\DICOM\\IMG2.")));
  EXPECT_FALSE(HostFileExists(root.Host("E:\\DICOM\\IMG3.")));
  EXPECT_FALSE(HBurnMng::Instance()->IsBusy());
}

TEST_F(DiscVisitorTest, AJobThatNeverReportsEndsAfterTheReadWait) {
  MyCompactDiscVisitor::SetNoticeWaits(MyCompactDiscVisitor::kNoticeWriteWaitMs, 30);
  HBurnMng::Instance()->HoldJobs(true);
  FileSet set(root, {{"E:\\DICOM\\IMG1", "1"}});
  MyCompactDiscVisitor v("E:\\");
  EXPECT_FALSE(v.Backup(set.Head(), nullptr));
  char text[32] = "unchanged";
  int32_t code = -1;
  v.GetLastError(text, sizeof(text), &code);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(code, 0);
  // The stalled job still holds the writer: a second backup is refused.
  EXPECT_TRUE(HBurnMng::Instance()->IsBusy());
  EXPECT_FALSE(v.Backup(set.Head(), nullptr));
  EXPECT_FALSE(HostFileExists(root.Host("E:\\DICOM\\IMG1.")));
}

TEST_F(DiscVisitorTest, WriterFailuresReachTheVisitor) {
  FileSet set(root, {{"E:\\DICOM\\..\\..\\C\\ESCAPE", "x"}});
  MyCompactDiscVisitor v("E:\\");
  EXPECT_FALSE(v.Backup(set.Head(), nullptr));
  int32_t code = 0;
  char text[32];
  v.GetLastError(text, sizeof(text), &code);
  EXPECT_EQ(code, 18);
  char missing[] = "D:\\BUFFER\\NOPE", target[] = "E:\\DICOM\\IMG9";
  DcmMediaFileEntry gone{missing, target, nullptr};
  EXPECT_FALSE(v.Backup(&gone, nullptr));
  v.GetLastError(text, sizeof(text), &code);
  EXPECT_NE(code, 18);
  EXPECT_NE(code, 60);
  EXPECT_STREQ(text, "PAL_FILE_ERROR");

  // A read-only file on the disc is not replaced.
  root.WriteFile("E:\\DICOM\\IMG1.", "burned before");
  root.SetMode("E:\\DICOM\\IMG1.", 0444);
  FileSet again(root, {{"E:\\DICOM\\IMG1", "new"}});
  EXPECT_FALSE(v.Backup(again.Head(), nullptr));
  EXPECT_EQ(root.ReadFile("E:\\DICOM\\IMG1."), "burned before");
}

}  // namespace
