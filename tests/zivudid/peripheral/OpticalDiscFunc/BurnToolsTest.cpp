// The writers behind the burn jobs: folders of a destination are made on
// the disc, long names are cut, the copy's byte positions become percent
// steps that stop below 100 and carry a cancel back; a UDF job copies files
// and trees onto the disc's volume, a disc keeps the file system it has
// (and its files), and staged copies go when the job ends.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "DiscFixture.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBackupTools.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {

struct Steps : BurnProgressNotice {
  std::vector<int32_t> taken;
  bool answer = true;
  bool Step(int32_t percent) override {
    taken.push_back(percent);
    return answer;
  }
  int32_t Sum() const { return std::accumulate(taken.begin(), taken.end(), 0); }
};

TEST(BurnTools, MakeDirPathMakesTheMissingFoldersAndRefusesMalformedPaths) {
  TempRoot root;
  root.WriteFile("D:\\in\\way.txt", "a file where a folder should be");
  struct Case {
    const char* path;
    int32_t answer;
  } cases[] = {
      {"D:\\", FILE_ERR_NONE},                          // a bare root
      {"D:\\top.txt", FILE_ERR_NONE},                   // nothing to make
      {"D:\\EXPORT\\2026\\report.pdf", FILE_ERR_NONE},  // two folders made
      {"D:\\EXPORT\\2026\\again.pdf", FILE_ERR_NONE},   // both exist already
      {"D:\\EXPORT\\", FILE_ERR_BAD_NAME},              // names a folder
      {"D:name.txt", FILE_ERR_BAD_NAME},                // no folder at all
      {"D:\\a\\\\b.txt", FILE_ERR_BAD_NAME},            // an empty name
      {"D:\\in\\way.txt\\c.txt", FILE_ERR_EXISTS},      // a file in the way
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(MakeDirPath(c.path), c.answer);
  }
  EXPECT_TRUE(HFsObj().IsDirectory("D:\\EXPORT\\2026"));
  EXPECT_FALSE(HFsObj().IsFileExist("D:\\EXPORT\\2026\\report.pdf")) << "only folders are made";
  EXPECT_FALSE(HFsObj().IsDirectory("D:\\a"));
  EXPECT_EQ(MakeDirPath(nullptr), FILE_ERR_NO_PATH);
  EXPECT_EQ(MakeDirPath(("D:\\" + std::string(253, 'x')).c_str()), FILE_ERR_PATH_TOO_LONG);
}

TEST(BurnTools, NamesOfDestinationsOnADriveAreCutToTheDiscsLimit) {
  const std::string longFolder(130, 'F'), longFile(140, 'n');
  std::vector<BurnSource> sources = {
      {"D:\\a", "E:\\" + longFolder + "\\short\\" + longFile},
      {"D:\\b", "E:\\plain\\name.txt"},
      {"D:\\c", ""},                            // the disc root
      {"D:\\d", "\\" + longFile},               // no drive: left alone
  };
  NormaliseDestinations(sources);
  EXPECT_EQ(sources[0].target,
            "E:\\" + longFolder.substr(0, DISC_NAME_LIMIT) + "\\short\\" + longFile.substr(0, DISC_NAME_LIMIT));
  EXPECT_EQ(sources[1].target, "E:\\plain\\name.txt");
  EXPECT_EQ(sources[2].target, "");
  EXPECT_EQ(sources[3].target, "\\" + longFile);
}

TEST(BurnTools, CopyProgressStopsAtItsCeilingAndARefusedStepStopsTheCopy) {
  Steps sink;
  UUDFToolsProgress progress(1000, &sink);
  // Two copies of 500 bytes each: positions start again at 0 for the second.
  for (uint64_t p : {100u, 250u, 500u}) EXPECT_EQ(progress.OnProgress(0, p), 0);
  progress.NextCopy();
  for (uint64_t p : {5u, 300u, 500u}) EXPECT_EQ(progress.OnProgress(0, p), 0);
  EXPECT_EQ(sink.taken, (std::vector<int32_t>{10, 15, 25, 30, 16})) << "the last is cut to the ceiling";
  EXPECT_EQ(sink.Sum(), 96);
  // Nothing more once the ceiling is reached.
  progress.NextCopy();
  EXPECT_EQ(progress.OnProgress(0, 400), 0);
  EXPECT_EQ(sink.Sum(), 96);

  Steps none;
  UUDFToolsProgress empty(0, &none);
  EXPECT_EQ(empty.OnProgress(0, 12345), 0);
  EXPECT_TRUE(none.taken.empty()) << "a job of no bytes reports no copying";

  Steps cancelled;
  cancelled.answer = false;
  UUDFToolsProgress stopped(300, &cancelled);
  EXPECT_EQ(stopped.OnProgress(0, 2), 0) << "below one percent: no step yet";
  EXPECT_EQ(stopped.OnProgress(0, 150), 1) << "the refused step stops the copy";
}

struct Told {
  static std::vector<std::pair<BM_Notice_Type, BM_Notice>>& All() {
    static std::vector<std::pair<BM_Notice_Type, BM_Notice>> all;
    return all;
  }
  static void Hear(BM_Notice_Type type, BM_Notice& notice) { All().push_back({type, notice}); }
  static int32_t ProgressSum() {
    int32_t sum = 0;
    for (const auto& t : All())
      if (t.first == BM_NOTICE_PROGRESS) sum += t.second.progress.increment;
    return sum;
  }
  static BM_Notice Finished() {
    EXPECT_FALSE(All().empty());
    EXPECT_EQ(All().back().first, BM_NOTICE_FINISHED);
    return All().back().second;
  }
};

class BurnToolsJobs : public DiscFixture {
 protected:
  void SetUp() override {
    DiscFixture::SetUp();
    mng->ResetPowerState();
    mng->HoldJobs(false);
    mng->TakeUiNotices();
    ASSERT_TRUE(mng->AddBurnNoticeListener(&Told::Hear));
    EXPECT_FALSE(mng->AddBurnNoticeListener(&Told::Hear));
    Told::All().clear();
  }
  void TearDown() override {
    mng->HoldJobs(false);
    mng->CancelDiscBurn();
    mng->WaitForIdle(500);
    EXPECT_TRUE(mng->RemoveBurnNoticeListener(&Told::Hear));
    EXPECT_FALSE(mng->RemoveBurnNoticeListener(&Told::Hear));
    mng->TakeUiNotices();
    mng->SetDiscFormat(BURN_FORMAT_ISO);
    DiscFixture::TearDown();
  }
  // Runs one job to its end: its finished notice.
  BM_Notice Burn(int32_t format, const HBurnList& list, int32_t deleteSources = 0) {
    mng->SetDiscFormat(format);
    Told::All().clear();
    int32_t job = 0;
    EXPECT_EQ(mng->StartDiscBurn(list, &job, deleteSources), BURN_ACCEPTED);
    EXPECT_EQ(mng->WaitForIdle(6000), 0);
    const BM_Notice end = Told::Finished();
    EXPECT_EQ(end.finished.jobId, job);
    EXPECT_EQ(end.finished.jobKind, DISC_JOB_BURN);
    return end;
  }
  static std::string DiscText(const char* path) {
    HFile f;
    if (!f.Open(path, HFile::MODE_READ)) return "(missing)";
    std::string text(static_cast<size_t>(f.GetSize()), '\0');
    f.Read(text.data(), static_cast<int32_t>(text.size()));
    return text;
  }
  HBurnMng* mng = HBurnMng::Instance();
};

TEST_F(BurnToolsJobs, AUdfJobMakesFoldersCopiesATreeIntoTheRootAndDeletesItsStagedCopies) {
  Insert("DVD-RAM");
  root.WriteFile("D:\\stage\\report.pdf", "%PDF report");
  root.WriteFile("D:\\stage\\images\\one.bmp", "BM one");
  root.WriteFile("D:\\stage\\images\\deep\\two.bmp", "BM two");
  const BM_Notice end = Burn(BURN_FORMAT_UDF, {{"D:\\stage\\report.pdf", "E:\\EXPORT\\2026\\report.pdf"},
                                               {"D:\\stage\\images", ""}},
                             1);
  EXPECT_EQ(end.finished.status, 0);
  EXPECT_EQ(end.finished.result, FILE_ERR_NONE);
  EXPECT_EQ(Told::ProgressSum(), 100);
  ASSERT_GE(Told::All().size(), 3u);
  EXPECT_EQ(Told::All()[0].second.progress.increment, 1) << "the volume is being prepared";
  EXPECT_EQ(Told::All()[1].second.progress.increment, 2);
  EXPECT_EQ(HDrvSymbol::Instance().GetFsType('E'), Fs_UDF) << "mounted again after the job";
  EXPECT_EQ(DiscText("E:\\EXPORT\\2026\\report.pdf"), "%PDF report");
  EXPECT_EQ(DiscText("E:\\images\\one.bmp"), "BM one");
  EXPECT_EQ(DiscText("E:\\images\\deep\\two.bmp"), "BM two");
  EXPECT_FALSE(HFsObj().IsFileExist("D:\\stage\\report.pdf")) << "the staged copies are gone";
  EXPECT_FALSE(HFsObj().IsFileExist("D:\\stage\\images"));

  // Without the flag the sources stay.
  root.WriteFile("D:\\mine.txt", "the user's own");
  EXPECT_EQ(Burn(BURN_FORMAT_UDF, {{"D:\\mine.txt", "E:\\mine.txt"}}).finished.status, 0);
  EXPECT_EQ(root.ReadFile("D:\\mine.txt"), "the user's own");
  EXPECT_EQ(DiscText("E:\\EXPORT\\2026\\report.pdf"), "%PDF report") << "the volume was not laid anew";
}

TEST_F(BurnToolsJobs, ADiscKeepsTheFileSystemItCarriesAndTheFilesOnIt) {
  Insert("DVD-RAM");
  root.WriteFile("D:\\a.txt", "first");
  root.WriteFile("D:\\b.txt", "second");
  ASSERT_EQ(Burn(BURN_FORMAT_UDF, {{"D:\\a.txt", "E:\\a.txt"}}).finished.status, 0);
  // The volume is not mounted (the drive was looked at afresh): the next
  // UDF job mounts it rather than laying a new, empty one.
  ASSERT_TRUE(HDiscStatusMng::GetInstance().SetDiscPresent('E', false));
  ASSERT_NE(HDrvSymbol::Instance().GetFsType('E'), Fs_UDF);
  ASSERT_EQ(Burn(BURN_FORMAT_UDF, {{"D:\\b.txt", "E:\\b.txt"}}).finished.status, 0);
  EXPECT_EQ(DiscText("E:\\a.txt"), "first");
  EXPECT_EQ(DiscText("E:\\b.txt"), "second");

  // An ISO job onto the UDF disc is refused and the disc keeps its files.
  const BM_Notice refused = Burn(BURN_FORMAT_ISO, {{"D:\\b.txt", "E:\\c.txt"}});
  EXPECT_EQ(refused.finished.status, 2);
  EXPECT_EQ(refused.finished.result, FILE_ERR_OTHER_DISC_FS);
  EXPECT_EQ(Told::ProgressSum(), 0) << "a failed job is not completed to 100";
  EXPECT_EQ(HDiscStatusMng::GetInstance().GetFSType('E'), DISC_FS_UDF);
  EXPECT_EQ(DiscText("E:\\a.txt"), "first");
}

TEST_F(BurnToolsJobs, AnIsoDiscRefusesAUdfJobAndACancelledCopyEndsCancelled) {
  Insert("CD-RW");
  root.WriteFile("D:\\a.txt", "on the session");
  ASSERT_EQ(Burn(BURN_FORMAT_ISO, {{"D:\\a.txt", "E:\\a.txt"}}).finished.status, 0);
  EXPECT_EQ(Told::ProgressSum(), 100);
  const BM_Notice refused = Burn(BURN_FORMAT_UDF, {{"D:\\a.txt", "E:\\b.txt"}});
  EXPECT_EQ(refused.finished.status, 2);
  EXPECT_EQ(refused.finished.result, FILE_ERR_OTHER_DISC_FS);
  EXPECT_EQ(DiscText("E:\\a.txt"), "on the session");

  // A UDF job on a fresh disc, cancelled at once: the copy's first step is
  // refused and the job ends cancelled, not failed.
  HSimMmcDrive::Instance().Unload();
  TempRoot other;
  ASSERT_TRUE(UseSimulatedDisc('E', other.Path() + "/ram.img", "DVD-RAM"));
  mng->SetDiscFormat(BURN_FORMAT_UDF);
  Told::All().clear();
  mng->HoldJobs(true);
  int32_t job = 0;
  ASSERT_EQ(mng->StartDiscBurn({{"D:\\a.txt", "E:\\a.txt"}}, &job, 0), BURN_ACCEPTED);
  EXPECT_TRUE(mng->CancelDiscJob(job));
  mng->HoldJobs(false);
  ASSERT_EQ(mng->WaitForIdle(6000), 0);
  const BM_Notice end = Told::Finished();
  EXPECT_EQ(end.finished.status, 1);
  EXPECT_EQ(end.finished.result, FILE_ERR_CANCELLED);
}

}  // namespace
