// The running-time statistics: a shut-down adds the run to the total kept in
// the statistics file and logs itself; a start after a run that never shut
// down is noted; a shut-down finds only files a start made.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "src/kernel/HInterrupt.h"
#include "support/TempRoot.h"
#include "zivudid/component/Maintenance/HLogSysStat.h"

namespace {

constexpr const char* kLog = "D:\\T7\\USERDATA\\Log\\SystemStat\\SystemLog.txt";
constexpr const char* kStat = "D:\\T7\\USERDATA\\Log\\SystemStat\\SystemStat.txt";

HDateTime At(int32_t day, int32_t hour, int32_t minute) {
  return HDateTime(HDate::HDateYMD(2026, 3, day), HTime(hour * 3600000 + minute * 60000));
}

class LogSysStat : public ::testing::Test {
 protected:
  LogSysStat() {
    SetLogRoot("D:\\T7\\USERDATA\\Log\\");
    saved = CurrentDateTime();
  }
  ~LogSysStat() override { CurrentDateTime() = saved; }
  void Run(const HDateTime& start, const HDateTime& end) {
    CurrentDateTime() = start;
    HLogSysStat(false).OnStartup();
    CurrentDateTime() = end;
    HLogSysStat(true).OnShutdown();
  }
  std::string TotalLine() {
    const std::string text = root.ReadFile(kStat);
    return text.substr(0, text.find('\r'));
  }
  TempRoot root;
  HDateTime saved;
};

TEST_F(LogSysStat, ShutDownsAddTheirRunsToTheTotal) {
  struct Case {
    const char* what;
    HDateTime start, end;
    const char* total;  // after this run, the runs before it included
  };
  const Case cases[] = {
      {"over midnight", At(4, 23, 0), At(5, 1, 30), "Total run time:\t         2 Hour\t30 Minute\t 0 Second"},
      {"minutes carry into hours", At(6, 10, 45), At(6, 11, 50), "Total run time:\t         3 Hour\t35 Minute\t 0 Second"},
      {"a start ahead of the clock adds nothing", At(7, 12, 0), At(7, 11, 0),
       "Total run time:\t         3 Hour\t35 Minute\t 0 Second"},
      {"a day and more", At(8, 8, 0), At(9, 9, 1), "Total run time:\t        28 Hour\t36 Minute\t 0 Second"},
  };
  for (const Case& c : cases) {
    Run(c.start, c.end);
    EXPECT_EQ(TotalLine(), c.total) << c.what;
  }
  // Every run logged its start; the one whose start lay ahead logged no shut-down.
  const std::string log = root.ReadFile(kLog);
  EXPECT_EQ(log.rfind("2026-03-09\t09:01:00\tSystem shutdown\r\n"), log.size() - 37);
  size_t starts = 0, downs = 0;
  for (size_t at = 0; (at = log.find("System startup", at)) != std::string::npos; ++at) ++starts;
  for (size_t at = 0; (at = log.find("System shutdown", at)) != std::string::npos; ++at) ++downs;
  EXPECT_EQ(starts, 4u);
  EXPECT_EQ(downs, 3u);
  EXPECT_NE(root.ReadFile(kStat).find("System startup without a normal shutdown : 2026-03-07\t12:00:00\tSystem startup"),
            std::string::npos)
      << "the start after the run that logged no shut-down";
}

TEST_F(LogSysStat, AShutDownWithoutAStartMakesNoFiles) {
  CurrentDateTime() = At(4, 12, 0);
  HLogSysStat(true).OnShutdown();
  EXPECT_FALSE(std::filesystem::exists(root.Host(kStat)));
  EXPECT_FALSE(std::filesystem::exists(root.Host(kLog)));
}

}  // namespace
