// The status registry of the background DICOM tasks: what a poller takes,
// and the overall state (idle, busy, failures) that the callback hears as
// tasks run, fail, end and are removed.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "src/kernel/HInterrupt.h"
#include "zivudid/component/patient/HPatTaskInfoRegistry.h"

namespace {

using Info = HPAT_TASK_INFO;
using Registry = HPatTaskInfoRegistry;

class TaskInfoRegistry : public ::testing::Test {
 protected:
  TaskInfoRegistry() {
    Registry::Destroy();
    registry().SetStateCallback([this](int32_t state) { heard.push_back(state); });
  }
  ~TaskInfoRegistry() override { Registry::Destroy(); }
  static Registry& registry() { return Registry::Instance(); }
  // A new task, registered; its number.
  static int32_t Add(const char* text = "") {
    auto record = std::make_unique<Info>();
    record->taskNumber = Registry::NewTaskNumber();
    record->text = text;
    const int32_t number = record->taskNumber;
    registry().AddTask(std::move(record));
    return number;
  }
  static void Report(int32_t number, int32_t status, const char* failure = nullptr) {
    Info report;
    report.taskNumber = number;
    report.status = status;
    report.progress = status == Info::kDone ? 100 : 40;
    report.progressTotal = 100;
    if (failure) report.failure = std::make_unique<std::string>(failure);
    registry().UpdateTask(report);
  }
  std::vector<int32_t> heard;
};

TEST_F(TaskInfoRegistry, AnUnknownNumberGivesOnlyTheCodeAndChangesNothing) {
  const HDateTime before = CurrentDateTime();
  const HDateTime when{HDate::HDateYMD(2026, 12, 21), HTime::HTimeHMS(9, 30, 5, 0)};
  CurrentDateTime() = when;
  const int32_t known = Add("store");
  CurrentDateTime() = before;
  Report(known, Info::kRunning);
  Info out;
  out.code = 3;
  out.status = 77;
  registry().GetTask(known + 50, out);
  EXPECT_EQ(out.code, 10);
  EXPECT_EQ(out.status, 77) << "nothing else is written";
  Report(known + 50, Info::kFailed, "no such task");
  EXPECT_EQ(registry().GetOverallState(), Registry::kBusy);
  EXPECT_FALSE(registry().GetTaskDetails(known + 50, out));
  registry().GetTask(known, out);
  EXPECT_EQ(out.taskNumber, known);
  EXPECT_EQ(out.text, "store");
  EXPECT_EQ(out.status, Info::kRunning);
  EXPECT_EQ((std::vector<int32_t>{out.progress, out.progressTotal}), (std::vector<int32_t>{40, 100}));
  EXPECT_TRUE(out.date == when.date && out.time == when.time) << "stamped when registered";
}

// Three tasks run; they end in the order of each row, with the failed one
// removed before the last ends or not. The state stays busy while one runs.
TEST_F(TaskInfoRegistry, TheOverallStateWaitsForTheLastRunningTaskAndRemembersAFailure) {
  const struct Case {
    int32_t ends[3];  // the status each task ends with, in that order
    bool removeFailedFirst;
    std::vector<int32_t> heard;
  } cases[] = {
      {{Info::kFailed, Info::kDone, Info::kDone}, false, {Registry::kBusy, Registry::kFailures}},
      {{Info::kDone, Info::kFailed, Info::kStopped}, false, {Registry::kBusy, Registry::kFailures}},
      {{Info::kFailed, Info::kDone, Info::kDone}, true, {Registry::kBusy, Registry::kIdle}},
      {{Info::kDone, Info::kStopped, Info::kDone}, false, {Registry::kBusy, Registry::kIdle}},
  };
  for (const Case& c : cases) {
    Registry::Destroy();
    heard.clear();
    registry().SetStateCallback([this](int32_t state) { heard.push_back(state); });
    std::vector<int32_t> numbers;
    for (int i = 0; i < 3; ++i) {
      numbers.push_back(Add());
      Report(numbers.back(), Info::kRunning);
    }
    for (int i = 0; i < 3; ++i) {
      if (i == 2 && c.removeFailedFirst) {
        for (int j = 0; j < 2; ++j) {
          if (c.ends[j] == Info::kFailed) registry().RemoveTasks({numbers[size_t(j)]}, false);
        }
      }
      Report(numbers[size_t(i)], c.ends[i], c.ends[i] == Info::kFailed ? "refused" : nullptr);
      if (i < 2) {
        EXPECT_EQ(registry().GetOverallState(), Registry::kBusy) << "after the end of task " << i;
      }
    }
    EXPECT_EQ(heard, c.heard) << c.ends[0] << c.ends[1] << c.ends[2] << c.removeFailedFirst;
  }
}

TEST_F(TaskInfoRegistry, RemovingTheLastFailedTaskClearsTheFailureOnce) {
  const int32_t failed = Add(), other = Add(), done = Add();
  Report(failed, Info::kRunning);
  Report(failed, Info::kFailed, "");
  Report(other, Info::kFailed, "no answer");
  Report(done, Info::kDone);
  ASSERT_EQ(heard, (std::vector<int32_t>{Registry::kBusy, Registry::kFailures}));
  registry().RemoveTasks({failed}, true);
  EXPECT_EQ(registry().GetOverallState(), Registry::kFailures) << "another failure remains";
  registry().RemoveTasks({other, done}, true);
  EXPECT_EQ(heard, (std::vector<int32_t>{Registry::kBusy, Registry::kFailures, Registry::kIdle}));
  std::vector<int32_t> removed;
  registry().TakeRemoved(removed);
  EXPECT_EQ(removed, (std::vector<int32_t>{failed, other, done}));
  registry().TakeRemoved(removed);
  EXPECT_TRUE(removed.empty());
}

TEST_F(TaskInfoRegistry, APollerTakesWhatWasAddedChangedAndRemovedAndAllSkipsTheRemoved) {
  const int32_t a = Add("a"), b = Add("b"), c = Add("c");
  std::vector<Info> out;
  registry().TakeAdded(out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[1].text, "b");
  registry().TakeAdded(out);
  EXPECT_TRUE(out.empty()) << "taken once";
  Report(c, Info::kFailed, "Association rejected");
  registry().TakeChanged(out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].taskNumber, c);
  ASSERT_TRUE(out[0].failure);
  EXPECT_EQ(*out[0].failure, "Association rejected");
  Info details;
  ASSERT_TRUE(registry().GetTaskDetails(c, details));
  ASSERT_TRUE(details.failure);
  EXPECT_EQ(*details.failure, "Association rejected");
  Report(a, Info::kRunning);
  registry().RemoveTasks({a, b}, false);
  registry().TakeChanged(out);
  EXPECT_TRUE(out.empty()) << "a removed task's change goes with it";
  std::vector<int32_t> removed;
  registry().TakeRemoved(removed);
  EXPECT_TRUE(removed.empty()) << "removed without notice";
  Report(c, Info::kRunning);
  registry().TakeAll(out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].taskNumber, c);
  EXPECT_FALSE(out[0].failure) << "the running report cleared it";
  registry().TakeChanged(out);
  EXPECT_TRUE(out.empty()) << "taking all empties the change sets";
  EXPECT_FALSE(registry().IsTaskPending(c));
  Report(c, Info::kPending);
  EXPECT_TRUE(registry().IsTaskPending(c));
  Report(c, Info::kState6);
  EXPECT_TRUE(registry().IsTaskInState6(c));
}

// The callback runs outside the registry's lock: it may ask the registry,
// and even report, without the registry holding anything for it.
TEST_F(TaskInfoRegistry, TheCallbackMayCallTheRegistryAndHearsEachStateInOrder) {
  const int32_t first = Add(), second = Add();
  std::vector<int32_t> seen;
  registry().SetStateCallback([&](int32_t state) {
    seen.push_back(registry().GetOverallState());
    if (state == Registry::kFailures) Report(second, Info::kDone);
  });
  Report(first, Info::kRunning);
  Report(first, Info::kFailed, "x");
  EXPECT_EQ(seen, (std::vector<int32_t>{Registry::kBusy, Registry::kFailures}));
  registry().SetOverallState(Registry::kIdle);
  registry().SetOverallState(Registry::kIdle);
  EXPECT_EQ(seen.back(), Registry::kIdle);
  EXPECT_EQ(seen.size(), 3u) << "an unchanged state is not told again";
}

}  // namespace
