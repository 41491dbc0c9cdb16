// The printer job monitor: each status bit adds its translated word, the
// time is the local clock's; one worker runs at a time, hands its list over
// whole with one notice, and a spooler that cannot be asked leaves the last
// list as it was.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "pal/HEvent.h"
#include "support/AppMailQueue.h"
#include "zivudid/application/periapp/print/HPrinterJobMonitor.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/peripheral/Print/localprint/HLocalPrintDC.h"

namespace {

TEST(JobMonitor, StatusBitsAddTheirTranslatedWords) {
  static const char kDictionary[] =
      "Normal\0Waiting\0Paused#01\0Paused\0Printing\0Busy\0Offline\0Off\0Completed\0Done\0Unknown#01\0Unknown\0";
  LoadDictionary(kDictionary, sizeof kDictionary - 1);
  const struct {
    uint32_t bits;
    const char* text;
  } cases[] = {
      {0, "Waiting"},
      {0x8, "Unknown"},  // a bit without a word
      {0x2000, "Unknown"},
      {0x1 | 0x1000, "Paused - Done"},
      {0x10 | 0x20, "Busy - Off - "},
      {0x10 | 0x1000, "Busy - Done"},
      {0x2 | 0x4 | 0x40 | 0x80 | 0x100 | 0x800, "Error - Deleting - Paperout - Printed - Deleted - Restarted - "},
  };
  for (const auto& c : cases) EXPECT_EQ(HPrinterJobMonitor::StatusText(c.bits), c.text) << std::hex << c.bits;
  UnloadLanguage();
}

TEST(JobMonitor, TheTimeIsTheLocalClocksHourThenDate) {
  const char* old = std::getenv("TZ");
  const std::string kept = old ? old : "";
  for (const auto& [zone, text] : {std::pair{"UTC0", "22:13:20  2023-11-14"}, {"CET-1", "23:13:20  2023-11-14"}}) {
    setenv("TZ", zone, 1);
    tzset();
    EXPECT_EQ(HPrinterJobMonitor::TimeText(1700000000), text) << zone;
  }
  if (old)
    setenv("TZ", kept.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

// A spooler whose answer waits until the test lets it go.
class HeldSpooler : public HPrintSpooler {
 public:
  int32_t CheckPrinter(const std::string&) override { return PRINT_ERR_NONE; }
  bool Submit(const std::string&, const std::string&, const std::string&) override { return true; }
  bool ListPrinters(std::vector<std::string>&) override { return true; }
  bool ListJobs(std::vector<HSpoolJob>& jobs) override {
    ++asked;
    release.Wait(3000);
    jobs = answer;
    return answering;
  }
  HOperationSystem::HEvent release{false, false};
  std::vector<HSpoolJob> answer;
  bool answering = true;
  std::atomic<int> asked{0};
};

class JobMonitorWorker : public ::testing::Test {
 protected:
  JobMonitorWorker() { GetPageDeviceSettings().spooler = &spooler; }
  ~JobMonitorWorker() override { GetPageDeviceSettings().spooler = nullptr; }
  HeldSpooler spooler;
  AppMailQueue queue;
};

TEST_F(JobMonitorWorker, OneWorkerAtATimeHandsOverItsWholeListWithOneNotice) {
  spooler.answer = {{7, "Report", 0x10, "Ready", 1700000000}, {9, "Still", 0, "Stopped", 1700000001}};
  HPrinterJobMonitor monitor;
  ASSERT_TRUE(monitor.Start());
  EXPECT_FALSE(monitor.Start()) << "the first still runs";
  EXPECT_TRUE(monitor.GetJobs().empty()) << "nothing before the worker is done";
  spooler.release.Set();
  monitor.WaitForWorker();
  EXPECT_EQ(spooler.asked.load(), 1);
  const std::vector<HPrinterJobMonitor::PRINTER_JOB> jobs = monitor.GetJobs();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].jobId, 7);
  EXPECT_EQ(jobs[0].document, "Report");
  EXPECT_EQ(jobs[0].status, "Printing - ");
  EXPECT_EQ(jobs[0].printer, "Ready");
  EXPECT_EQ(jobs[0].time, HPrinterJobMonitor::TimeText(1700000000));
  EXPECT_EQ(jobs[1].status, "Normal");
  const std::vector<HMessage> mails = queue.Drain();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].mailId, MAIL_PRINT_JOB_NOTICE);
  EXPECT_EQ(mails[0].param, PRINT_JOB_NOTICE_LIST);

  // The spooler cannot be asked: the last list stays and nothing is told.
  spooler.answering = false;
  spooler.answer.clear();
  ASSERT_TRUE(monitor.Start()) << "the last worker has ended";
  spooler.release.Set();
  monitor.WaitForWorker();
  EXPECT_EQ(monitor.GetJobs().size(), 2u);
  EXPECT_TRUE(queue.Drain().empty());
}

TEST_F(JobMonitorWorker, TheMonitorGoesOnlyAfterItsWorker) {
  spooler.answer = {{3, "Late", 0, "Ready", 0}};
  {
    HPrinterJobMonitor monitor;
    ASSERT_TRUE(monitor.Start());
    // Let go while the monitor is being destroyed: the worker still writes
    // into a monitor that is there.
    spooler.release.Set();
  }
  EXPECT_EQ(spooler.asked.load(), 1);
}

}  // namespace
