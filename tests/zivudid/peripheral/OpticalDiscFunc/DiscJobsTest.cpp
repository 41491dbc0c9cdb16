// Erase jobs and the disc's room, with the simulated writer holding a
// rewritable disc: an erase says nothing of its progress, so the clock moves
// it one percent each 1.2 s up to 99 and the end completes it; a disc that
// was written is blank afterwards; the room a job may use keeps 50 MiB
// back.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "DiscFixture.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {

class DiscJobsTest : public DiscFixture {
 protected:
  void SetUp() override {
    DiscFixture::SetUp();
    mng->ResetPowerState();
    mng->SetDiscFormat(BURN_FORMAT_ISO);
    mng->TakeUiNotices();
  }
  void TearDown() override {
    mng->HoldJobs(false);
    mng->CancelDiscBurn();
    mng->WaitForIdle(500);
    mng->TakeUiNotices();
    DiscFixture::TearDown();
  }
  // The burn of one file onto the disc, to its end.
  void BurnOneFile() {
    root.WriteFile("D:\\exam.txt", "exam notes");
    int32_t job = 0;
    ASSERT_EQ(mng->StartDiscBurn({{"D:\\exam.txt", "\\exam.txt"}}, &job, 0), BURN_ACCEPTED);
    ASSERT_EQ(mng->WaitForIdle(3000), 0);
    mng->TakeUiNotices();
    ASSERT_TRUE(HFsObj().IsFileExist("E:\\exam.txt"));
  }
  HBurnMng* mng = HBurnMng::Instance();
};

int32_t ProgressSum(const std::vector<HBurnUiNotice>& notices) {
  return std::accumulate(notices.begin(), notices.end(), 0, [](int32_t sum, const HBurnUiNotice& n) {
    return n.mail == BURN_MAIL_PROGRESS ? sum + n.values[2] : sum;
  });
}

TEST_F(DiscJobsTest, AnEraseStepsOnePercentEachTwelveTenthsOfASecondAndLeavesTheDiscBlank) {
  Insert("CD-RW");
  BurnOneFile();
  if (HasFatalFailure()) return;

  mng->HoldJobs(true);
  int32_t job = 0;
  ASSERT_EQ(mng->StartDiscErase(&job), BURN_ACCEPTED);
  int32_t other = 0;
  EXPECT_EQ(mng->StartDiscErase(&other), BURN_BUSY);
  EXPECT_EQ(mng->StartDiscBurn({{"D:\\exam.txt", "\\again.txt"}}, &other, 0), BURN_BUSY);
  uint32_t total = 0, free = 0;
  EXPECT_FALSE(mng->GetDiscSpace(total, free)) << "no room is told while a job holds the drive";

  // The clock: its first reading is where the erase starts counting.
  uint32_t now = 5000;
  mng->StepEraseProgress(now);
  mng->StepEraseProgress(now + ERASE_STEP_TICKS);
  EXPECT_EQ(ProgressSum(mng->TakeUiNotices()), 0) << "1.2 s exactly is not yet a step";
  struct Step {
    uint32_t after;
    int32_t percent;  // the job's progress after the step
  } steps[] = {{ERASE_STEP_TICKS + 1, 1}, {1, 1}, {ERASE_STEP_TICKS + 1, 2}, {10 * ERASE_STEP_TICKS, 3}};
  for (const Step& s : steps) {
    now += s.after;
    mng->StepEraseProgress(now);
    HDiscJobState state;
    ASSERT_TRUE(mng->GetDiscJobState(state));
    EXPECT_EQ(state.jobId, job);
    EXPECT_EQ(state.kind, DISC_JOB_ERASE);
    EXPECT_EQ(state.progress, s.percent) << "after " << s.after << " ticks";
  }
  const std::vector<HBurnUiNotice> early = mng->TakeUiNotices();
  ASSERT_EQ(early.size(), 3u) << "one notice per step";
  for (const HBurnUiNotice& n : early) EXPECT_EQ(n.values[1], DISC_JOB_ERASE);
  // Long after, it stops at 99: only the end says the disc is done.
  for (int i = 0; i < 200; ++i) mng->StepEraseProgress(now += ERASE_STEP_TICKS + 1);
  HDiscJobState state;
  ASSERT_TRUE(mng->GetDiscJobState(state));
  EXPECT_EQ(state.progress, ERASE_PROGRESS_CEILING);
  EXPECT_EQ(ProgressSum(mng->TakeUiNotices()), ERASE_PROGRESS_CEILING - 3);

  mng->HoldJobs(false);
  ASSERT_EQ(mng->WaitForIdle(3000), 0);
  const std::vector<HBurnUiNotice> end = mng->TakeUiNotices();
  ASSERT_EQ(end.size(), 3u);
  EXPECT_EQ(end[0].mail, BURN_MAIL_PROGRESS);
  EXPECT_EQ(end[0].values[2], 1) << "the end completes the progress to 100";
  // The drive is free again before the end is told.
  EXPECT_EQ(end[1].mail, MAIL_DISC_MOUNTED);
  EXPECT_EQ(end[1].param, 1);
  EXPECT_EQ(end[1].letter, 'E');
  EXPECT_EQ(end[2].mail, BURN_MAIL_FINISHED);
  EXPECT_EQ(std::vector<int32_t>(end[2].values, end[2].values + 4),
            (std::vector<int32_t>{job, DISC_JOB_ERASE, 0, BURN_JOB_RESULT_NONE}));
  EXPECT_FALSE(mng->GetDiscJobState(state));
  EXPECT_EQ(state.kind, 0);
  EXPECT_FALSE(HFsObj().IsFileExist("E:\\exam.txt")) << "the erased disc holds nothing";
  EXPECT_EQ(HDiscStatusMng::GetInstance().GetFSType('E'), DISC_FS_NONE);
  mng->StepEraseProgress(now + 10 * ERASE_STEP_TICKS);
  EXPECT_TRUE(mng->TakeUiNotices().empty()) << "the clock moves nothing once the erase is over";
}

TEST_F(DiscJobsTest, AnEraseIsRefusedWithoutADriveAndFailsOnADiscThatCannotBeErased) {
  // No optical drive in the drive table.
  int32_t job = 0;
  char letter = 0;
  ASSERT_FALSE(HDrvSymbol::Instance().FindFirstDriveOfKind(letter, DRIVE_RECORDER));
  EXPECT_EQ(mng->StartDiscErase(&job), BURN_NO_DRIVE);
  EXPECT_FALSE(mng->IsBusy()) << "a refused erase leaves no job behind";

  // A write-once disc: the job runs and fails, and says so.
  Insert("CD-R");
  BurnOneFile();
  if (HasFatalFailure()) return;
  ASSERT_EQ(mng->StartDiscErase(&job), BURN_ACCEPTED);
  ASSERT_EQ(mng->WaitForIdle(3000), 0);
  const std::vector<HBurnUiNotice> notices = mng->TakeUiNotices();
  ASSERT_FALSE(notices.empty());
  const HBurnUiNotice& end = notices.back();
  EXPECT_EQ(end.mail, BURN_MAIL_FINISHED);
  EXPECT_EQ(end.values[1], DISC_JOB_ERASE);
  EXPECT_EQ(end.values[2], 2) << "failed";
  EXPECT_NE(end.values[3], BURN_JOB_RESULT_NONE);
  EXPECT_TRUE(HFsObj().IsFileExist("E:\\exam.txt")) << "the written disc keeps its files";
}

TEST_F(DiscJobsTest, TheRoomOfTheDiscKeepsFiftyMebibytesInReserve) {
  uint32_t total = 1, free = 1;
  EXPECT_FALSE(mng->GetDiscSpace(total, free)) << "no optical drive";
  EXPECT_EQ(total, 0u);
  EXPECT_EQ(free, 0u);
  for (const char* profile : {"CD-R", "DVD+RW"}) {
    SCOPED_TRACE(profile);
    Insert(profile);
    uint32_t discTotal = 0, discFree = 0;
    ASSERT_TRUE(HDiscStatusMng::GetInstance().GetDiscCapacity('E', discTotal, discFree));
    ASSERT_TRUE(mng->GetDiscSpace(total, free));
    EXPECT_EQ(total, discTotal);
    EXPECT_EQ(free, discFree > DISC_SPACE_RESERVE_KB ? discFree - DISC_SPACE_RESERVE_KB : 0u);
    HSimMmcDrive::Instance().Unload();
  }
}

}  // namespace
