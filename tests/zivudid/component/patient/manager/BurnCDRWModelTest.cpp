// The disc burn model: the pairs it hands the writer, the tasks that follow
// the writer's reports, the user's cancel with its question, and the end of
// a job that stops reporting. The writer is the simulated one of the
// recorder drive, held, so that the reports come when a case sends them.
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "PatientTestSupport.h"
#include "zivudid/component/patient/HBurnCDRWModel.h"
#include "zivudid/framework/commontool/HStopwatch.h"
#include "zivudid/framework/commontool/tasks/HTaskObject.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFileError.h"

namespace {

namespace fs = std::filesystem;

// Waits for the condition with a deadline, never for a fixed time.
bool Eventually(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

void Report(int32_t type, int32_t job, int32_t kind, int32_t value, int32_t error = BURN_JOB_RESULT_NONE) {
  const int32_t record[BURN_VALUE_COUNT] = {job, kind, value, error};
  HBurnCDRWModel::OnBurnProgress(type, record);
}

class CountingModel : public HBurnCDRWModel {
 public:
  using HBurnCDRWModel::HBurnCDRWModel;
  void OnBurnSucceeded(HInfoHandlerStrategy*) override { ++succeeded; }
  void OnBurnFailed() override { ++failed; }
  void OnBurnCanceled() override { ++canceled; }
  int succeeded = 0, failed = 0, canceled = 0;
};

// Two tasks of one job that follow a burn of two files.
struct HeldBurn {
  explicit HeldBurn(HInfoHandlerStrategy* owner) : owner(owner) {
    for (HTaskObject*& task : tasks) {
      task = new HTaskObject(&top, owner);
      top.AddChild(task, 2, 0.0);
      model.AddBurnTask(task);
    }
    model.AddFile("D:\\a.txt", "E:\\T7\\a.txt", false);
    model.AddFile("D:\\b.txt", "E:\\T7\\b.txt", false);
  }
  ~HeldBurn() { Join(); }
  // Starts the burn on a thread of its own against a held writer; the job's
  // id once it runs and a first report made the tasks active.
  int32_t Start() {
    HBurnMng::Instance()->HoldJobs(true);
    burning = std::thread([this] { model.Burn(owner); });
    HDiscJobState state;
    EXPECT_TRUE(Eventually([&] { return HBurnMng::Instance()->GetDiscJobState(state); }));
    Report(BURN_NOTICE_PROGRESS, state.jobId, DISC_JOB_BURN, 10);
    EXPECT_TRUE(Eventually([&] { return AllIn(TASK_ACTIVE); }));
    return state.jobId;
  }
  void Join() {
    if (burning.joinable()) burning.join();
  }
  bool AllIn(int32_t state) { return tasks[0]->GetState() == state && tasks[1]->GetState() == state; }

  HInfoHandlerStrategy* owner;
  HTaskObject top{nullptr, nullptr};
  HTaskObject* tasks[2] = {};
  CountingModel model{std::string(PatientTest::kFolder)};
  std::thread burning;
};

class BurnModel : public PatientTest {
 protected:
  void SetUp() override {
    PatientTest::SetUp();
    fs::create_directories(root.Host("E:\\"));
    HDrvSymbol::Instance().SetDriveKind('E', DRIVE_RECORDER);
    HDrvSymbol::Instance().SetMounted('E', true);
    HBurnMng::Instance()->SetRecorderDrive('E');
    root.WriteFile("D:\\a.txt", "first file");
    root.WriteFile("D:\\b.txt", "second file");
  }
  void TearDown() override {
    EndJob();
    InstallCommonTimer(nullptr);
    HDrvSymbol::Instance().ResetToHostDefaults();
    PatientTest::TearDown();
  }
  // The held writer's job, if one still runs, ends.
  static void EndJob() {
    HBurnMng* burner = HBurnMng::Instance();
    HDiscJobState state;
    if (burner->GetDiscJobState(state)) burner->StopDiscBurn(state.jobId);
    burner->HoldJobs(false);
    EXPECT_EQ(burner->WaitForIdle(HOperationSystem::PAL_WAIT_FOREVER), HOperationSystem::PAL_OK);
  }
};

TEST(BurnModelFiles, PathsAreMappedByTheirStripLengthAndTheNewestPairComesFirst) {
  HBurnCDRWModel model("D:\\T7\\PATIENTDATA");
  model.SetPathMapping(0, nullptr, 8, "E:\\DISC");
  const struct {
    const char* source;
    const char* target;
    bool map;
    const char* mappedSource;
    const char* mappedTarget;
  } kCases[] = {
      {"D:\\STAGE\\P1\\a.SFR", "D:\\STAGE\\P1\\a.SFR", true, "D:\\STAGE\\P1\\a.SFR", "E:\\DISC\\P1\\a.SFR"},
      {"D:\\STAGE\\P1\\b.SFR", "D:\\STAGE\\P1\\b.SFR", false, "D:\\STAGE\\P1\\b.SFR", "D:\\STAGE\\P1\\b.SFR"},
      {"D:\\x", "D:\\x", true, "D:\\x", "E:\\DISC"},
  };
  for (const auto& c : kCases) {
    const HBurnNode node = model.AddFile(c.source, c.target, c.map);
    EXPECT_EQ(node.source, c.mappedSource) << c.source;
    EXPECT_EQ(node.target, c.mappedTarget) << c.target;
  }
  ASSERT_EQ(model.GetFileCount(), 3);
  EXPECT_EQ(model.GetFiles().front().target, "E:\\DISC");
  EXPECT_EQ(model.GetFiles().back().target, "E:\\DISC\\P1\\a.SFR");
  // A prefix given as none keeps the one there; the source side maps too.
  model.SetPathMapping(3, "C:\\", 8, nullptr);
  EXPECT_EQ(model.AddFile("D:\\y", "D:\\STAGE\\y", true).source, "C:\\y");
  EXPECT_EQ(model.GetFiles().front().target, "E:\\DISC\\y");
  model.Reset();
  EXPECT_EQ(model.GetFileCount(), 0);
  EXPECT_EQ(model.GetBurnResult(), BURN_MODEL_NONE);
}

TEST(BurnModelFiles, DeletingATaskTakesOnlyItsFirstEntry) {
  HBurnCDRWModel model("D:\\T7\\PATIENTDATA");
  HTaskObject a(nullptr, nullptr), b(nullptr, nullptr), c(nullptr, nullptr);
  for (HTaskObject* t : {&a, &b, &a, &c}) model.AddBurnTask(t);
  model.DeleteTasks(&b);
  model.DeleteTasks(&a);
  model.DeleteTasks(&b);  // gone already: nothing changes
  EXPECT_EQ(model.GetTasks(), (std::vector<HTaskObject*>{&a, &c}));
}

// Reports that add up to the whole show 0.99 until the job's end; a report
// of another job, or of another kind of job, changes nothing.
TEST_F(BurnModel, TheTasksFollowTheReportsAndSucceedOnlyWithTheJobsEnd) {
  HeldBurn b(&reporter);
  HTaskObject** tasks = b.tasks;
  const int32_t job = b.Start();
  Report(BURN_NOTICE_PROGRESS, job, DISC_JOB_BURN, 40);
  EXPECT_TRUE(Eventually([&] { return tasks[1]->GetProgress() > 0.39 && tasks[1]->GetProgress() < 0.41; }));
  Report(BURN_NOTICE_PROGRESS, job, DISC_JOB_BURN, 100);
  EXPECT_TRUE(Eventually([&] { return tasks[1]->GetProgress() > 0.98; }));
  EXPECT_NEAR(tasks[0]->GetProgress(), 0.99, 1e-9);
  EXPECT_TRUE(b.AllIn(TASK_ACTIVE));
  Report(BURN_NOTICE_FINISHED, job + 1, DISC_JOB_BURN, BURN_RESULT_FAILED, FILE_ERR_GENERAL);
  Report(BURN_NOTICE_FINISHED, job, DISC_JOB_ERASE, BURN_RESULT_CANCELLED, FILE_ERR_CANCELLED);
  Report(BURN_NOTICE_FINISHED, job, DISC_JOB_BURN, BURN_RESULT_DONE);
  b.Join();
  EXPECT_TRUE(b.AllIn(TASK_SUCCESS));
  EXPECT_DOUBLE_EQ(tasks[0]->GetProgress(), 1.0);
  EXPECT_EQ(b.model.GetBurnResult(), BURN_MODEL_SUCCEEDED);
  EXPECT_EQ(b.model.succeeded, 1);
  EXPECT_TRUE(reporter.questions.empty());
}

// The writer's own reports carry the job to the disc: each file is a step,
// and the disc holds both files once the tasks succeed.
TEST_F(BurnModel, TheWritersOwnReportsBurnTheFilesOntoTheDisc) {
  HeldBurn b(&reporter);
  b.model.Burn(&reporter);
  EXPECT_TRUE(b.AllIn(TASK_SUCCESS)) << b.tasks[0]->GetMessageText();
  EXPECT_EQ(b.model.GetBurnResult(), BURN_MODEL_SUCCEEDED);
  EXPECT_TRUE(fs::exists(root.Host("E:\\T7\\a.txt")));
  EXPECT_TRUE(fs::exists(root.Host("E:\\T7\\b.txt")));
}

// A cancel the user refuses returns the tasks to work; one confirmed stops
// the job, whose end the burn waits for before the tasks become Cancel.
TEST_F(BurnModel, ACancelRefusedGoesOnAndOneConfirmedStopsTheJob) {
  HeldBurn b(&reporter);
  HTaskObject** tasks = b.tasks;
  const int32_t job = b.Start();
  reporter.answer = false;
  ASSERT_TRUE(tasks[0]->RequestCancel());
  Report(BURN_NOTICE_PROGRESS, job, DISC_JOB_BURN, 30);
  EXPECT_TRUE(Eventually([&] { return b.AllIn(TASK_ACTIVE) && !reporter.questions.empty(); }));
  EXPECT_EQ(reporter.questions, std::vector<std::string>{
                                    "This operation will delete all burn tasks and make disc loss data.  Continue or not?"});
  reporter.answer = true;
  ASSERT_TRUE(tasks[1]->RequestCancel());
  Report(BURN_NOTICE_PROGRESS, job, DISC_JOB_BURN, 60);
  b.Join();
  EXPECT_EQ(reporter.questions.size(), 2u);
  EXPECT_TRUE(b.AllIn(TASK_CANCEL));
  EXPECT_EQ(b.model.canceled, 0);  // the end came as the answer to the stop
  EXPECT_EQ(HBurnMng::Instance()->WaitForIdle(HOperationSystem::PAL_WAIT_FOREVER), HOperationSystem::PAL_OK);
  EXPECT_FALSE(fs::exists(root.Host("E:\\T7\\a.txt")));
}

// A cancel still pending when the job ends asks once more: refused, the
// job's end stands; confirmed, the tasks become Cancel.
TEST_F(BurnModel, ACancelPendingAtTheJobsEndIsAskedOnceMore) {
  const struct {
    int32_t result;
    bool confirm;
    int32_t state;
  } kCases[] = {
      {BURN_RESULT_DONE, false, TASK_SUCCESS},
      {BURN_RESULT_DONE, true, TASK_CANCEL},
      {BURN_RESULT_FAILED, false, TASK_FAILED},
  };
  for (const auto& c : kCases) {
    reporter.questions.clear();
    reporter.answer = c.confirm;
    HeldBurn b(&reporter);
    const int32_t job = b.Start();
    ASSERT_TRUE(b.tasks[0]->RequestCancel());
    Report(BURN_NOTICE_FINISHED, job, DISC_JOB_BURN, c.result,
           c.result == BURN_RESULT_DONE ? BURN_JOB_RESULT_NONE : FILE_ERR_NO_SPACE);
    b.Join();
    EXPECT_EQ(reporter.questions.size(), 1u) << c.result;
    EXPECT_EQ(b.tasks[0]->GetState(), c.state) << c.result << c.confirm;
    EXPECT_EQ(b.tasks[1]->GetState(), c.state) << c.result << c.confirm;
    EndJob();
  }
}

// The end of the job arriving while the pipe is full (the user still
// deciding on a cancel) is not lost: it ends the burn after the reports
// before it, with the job's result.
TEST_F(BurnModel, AJobsEndThatFindsThePipeFullStillEndsTheBurn) {
  struct FillingOwner : RecordingReporter {
    bool Confirm(const char* text, const char* caption, const char* first, const char* second) override {
      RecordingReporter::Confirm(text, caption, first, second);
      if (questions.size() == 1) {
        for (uint32_t i = 0; i < kBurnPipeBytes / kBurnReportBytes; ++i)
          Report(BURN_NOTICE_PROGRESS, job, DISC_JOB_BURN, 20);
        Report(BURN_NOTICE_FINISHED, job, DISC_JOB_BURN, BURN_RESULT_DONE);
      }
      return false;
    }
    std::atomic<int32_t> job{0};
  } owner;
  owner.answer = false;
  HeldBurn b(&owner);
  owner.job = b.Start();
  ASSERT_TRUE(b.tasks[0]->RequestCancel());
  Report(BURN_NOTICE_PROGRESS, owner.job, DISC_JOB_BURN, 15);
  b.Join();
  EXPECT_EQ(owner.questions.size(), 1u);
  EXPECT_TRUE(b.AllIn(TASK_SUCCESS));
  EXPECT_EQ(b.model.GetBurnResult(), BURN_MODEL_SUCCEEDED);
}

// The job's end in the model's terms: the writer's failed (1) and cancelled
// (2) are the model's failed (2) and cancelled (1); a failure names the
// file layer's reason and makes a retry burn the whole disc again.
TEST_F(BurnModel, TheJobsEndSetsTheResultTheTasksAndTheHook) {
  const struct {
    int32_t layer, error, model, state;
    const char* text;
  } kCases[] = {
      {BURN_RESULT_DONE, BURN_JOB_RESULT_NONE, BURN_MODEL_SUCCEEDED, TASK_SUCCESS, ""},
      {BURN_RESULT_FAILED, FILE_ERR_NO_SPACE, BURN_MODEL_FAILED, TASK_FAILED, HFileErrInfo::GetErrorText(FILE_ERR_NO_SPACE)},
      {BURN_RESULT_CANCELLED, FILE_ERR_CANCELLED, BURN_MODEL_CANCELED, TASK_CANCEL, ""},
  };
  for (const auto& c : kCases) {
    CountingModel one{std::string(kFolder)};
    HTaskObject parent(nullptr, nullptr);
    auto* task = new HTaskObject(&parent, &reporter);
    parent.AddChild(task, 1, 0.0);
    one.AddBurnTask(task);
    task->SetState(TASK_ACTIVE, nullptr, 0.5, nullptr, false);
    one.FinishBurn({BURN_NOTICE_FINISHED, 7, DISC_JOB_BURN, c.layer, c.error}, &reporter);
    EXPECT_EQ(one.GetBurnResult(), c.model) << c.layer;
    EXPECT_EQ(task->GetState(), c.state) << c.layer;
    EXPECT_EQ(task->GetMessageText(), c.text) << c.layer;
    EXPECT_EQ(one.succeeded + one.failed * 2 + one.canceled * 3,
              c.model == BURN_MODEL_SUCCEEDED ? 1 : c.model == BURN_MODEL_FAILED ? 2 : 3);
    EXPECT_TRUE(one.GetStagedExams().empty());
  }
}

// A writer that stops reporting: after the wait on the installed clock the
// tasks fail with "Burn task time out", or become Cancel when the user
// confirms a cancel pending at that moment; the job is left running.
TEST_F(BurnModel, AJobThatStopsReportingEndsTheTasksOnTheClock) {
  const struct {
    bool cancelPending;
    int32_t state;
    const char* text;
  } kCases[] = {{false, TASK_FAILED, "Burn task time out"}, {true, TASK_CANCEL, ""}};
  for (const auto& c : kCases) {
    SteppingTimer clock(50);
    InstallCommonTimer(&clock);
    HeldBurn b(&reporter);
    const int32_t job = b.Start();
    if (c.cancelPending) {
      ASSERT_TRUE(b.tasks[0]->RequestCancel());
    }
    b.Join();
    InstallCommonTimer(nullptr);
    EXPECT_GE(clock.now.load(), 900u);
    EXPECT_EQ(b.tasks[0]->GetState(), c.state);
    EXPECT_EQ(b.tasks[0]->GetMessageText(), c.text);
    EXPECT_EQ(b.model.GetBurnResult(), BURN_MODEL_FAILED);
    // A task that failed may be tried again.
    if (!c.cancelPending) {
      EXPECT_TRUE(b.tasks[1]->CanRetry(true));
    }
    HDiscJobState state;
    EXPECT_TRUE(HBurnMng::Instance()->GetDiscJobState(state));
    EXPECT_EQ(state.jobId, job);
    EndJob();
  }
}

// A writer that refuses the job (one runs already) fails every task with
// "Commit burn task failed" and writes nothing.
TEST_F(BurnModel, AJobTheWriterRefusesFailsEveryTask) {
  HBurnMng::Instance()->HoldJobs(true);
  int32_t other = 0;
  ASSERT_EQ(HBurnMng::Instance()->StartDiscBurn({{"D:\\a.txt", "E:\\other.txt"}}, &other, 0), BURN_ACCEPTED);
  HeldBurn b(&reporter);
  b.model.Burn(&reporter);
  EXPECT_TRUE(b.AllIn(TASK_FAILED));
  EXPECT_EQ(b.tasks[0]->GetMessageText(), "Commit burn task failed");
  EXPECT_EQ(b.model.GetBurnResult(), BURN_MODEL_NONE);
}

}  // namespace
