// The log strategies on a temporary drive root with a clock of the test's
// own: which files a record goes to, which old ones go, and records taken
// back out of a single file.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TempRoot.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/log/HLogItem.h"
#include "zivudid/peripheral/log/HLogStrategy.h"
#include "zivudid/peripheral/log/HMonitorLog.h"
#include "src/kernel/HEnvironmentConfig.h"

namespace {

// Today at 12:34:56 local time: the day of the files the strategies write,
// at a second of the test's own.
time_t Noon() {
  const time_t now = time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  t.tm_hour = 12;
  t.tm_min = 34;
  t.tm_sec = 56;
  t.tm_isdst = -1;
  return mktime(&t);
}

std::string Today(const char* pattern) {
  const time_t noon = Noon();
  std::tm t{};
  localtime_r(&noon, &t);
  char text[32];
  return std::string(text, std::strftime(text, sizeof text, pattern, &t));
}

// A record of a fixed number of lines that keeps what it parsed.
class LinesItem : public HLogItem {
 public:
  LinesItem(int32_t lines, bool accepts = true) : m_lines(lines), m_accepts(accepts) {}
  int32_t GetLineCount() override { return m_lines; }
  std::string GetText() override { return parsed; }
  bool Parse(const std::string& text) override {
    parsed = text;
    return m_accepts;
  }
  std::string parsed = "(nothing)";

 private:
  int32_t m_lines;
  bool m_accepts;
};

class LogStrategy : public ::testing::Test {
 protected:
  LogStrategy() { root.WriteFile("D:\\README", ""); }
  // A file of the folder dated days before the clock's day.
  void OldFile(const std::string& folder, const std::string& name, int daysBefore) {
    root.WriteFile(folder + name, name);
    const auto when = std::chrono::system_clock::from_time_t(Noon() - daysBefore * 86400);
    std::filesystem::last_write_time(root.Host(folder + name), std::chrono::file_clock::from_sys(when));
  }
  std::vector<std::string> Files(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(root.Host(folder)))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  TempRoot root;
};

TEST_F(LogStrategy, AFilePerRecordKeepsAtMostItsCapDroppingTheOldestFirst) {
  const std::string folder = "D:\\Log\\Multi\\";
  HLogMultiFile multi(folder, 3);
  multi.SetClock(&Noon);
  ASSERT_TRUE(std::filesystem::is_directory(root.Host(folder))) << "made when missing";
  OldFile(folder, "b.txt", 2);
  OldFile(folder, "a.txt", 5);
  OldFile(folder, "c.txt", 1);
  std::filesystem::create_directory(root.Host(folder + "sub"));  // folders do not count
  HMonitorItem first("Number:1 - first\r\n");
  ASSERT_TRUE(multi.Write(first));
  const std::string stamp = Today("%Y%m%d123456");
  EXPECT_EQ(Files(folder), (std::vector<std::string>{stamp + ".txt", "b.txt", "c.txt", "sub"}));
  EXPECT_EQ(root.ReadFile(folder + stamp + ".txt"), "Number:1 - first\r\n");
  // A second record in the same second takes the next free name and drops
  // the oldest again (b, two days old).
  HMonitorItem second("Number:2 - second\r\n");
  ASSERT_TRUE(multi.Write(second));
  EXPECT_EQ(Files(folder), (std::vector<std::string>{stamp + ".txt", stamp + "_1.txt", "c.txt", "sub"}));
  EXPECT_EQ(root.ReadFile(folder + stamp + ".txt"), "Number:1 - first\r\n");

  // A cap of 0 never deletes.
  const std::string all = "D:\\Log\\All\\";
  HLogMultiFile keeps(all, 0);
  keeps.SetClock(&Noon);
  for (int i = 0; i < 25; ++i) OldFile(all, "old" + std::to_string(100 + i) + ".txt", 30 - i);
  ASSERT_TRUE(keeps.Write(first));
  EXPECT_EQ(Files(all).size(), 26u);
  // The owner's kind 1 is the same strategy with a cap of 20.
  HLogFile owner(all, LOG_MULTI_FILE);
  owner.Strategy()->SetClock(&Noon);
  ASSERT_TRUE(owner.Write(second));
  EXPECT_EQ(Files(all).size(), 20u);
  EXPECT_FALSE(std::filesystem::exists(root.Host(all + "old100.txt")));
  EXPECT_TRUE(std::filesystem::exists(root.Host(all + "old124.txt")));
}

TEST_F(LogStrategy, OneErrorLogADayKeepsTwentyOlderDays) {
  const std::string folder = "D:\\Log\\Error\\";
  HLogLimitedNumFile daily(folder);
  daily.SetClock(&Noon);
  for (int i = 1; i <= 20; ++i) OldFile(folder, "errorlog" + std::to_string(100 + i) + ".txt", i);
  HMonitorItem first("Number:1 - first\r\n");
  ASSERT_TRUE(daily.Write(first));
  std::vector<std::string> files = Files(folder);
  EXPECT_EQ(files.size(), 20u);
  EXPECT_EQ(std::count(files.begin(), files.end(), "errorlog120.txt"), 0) << "the oldest, twenty days back, goes";
  EXPECT_EQ(root.ReadFile(folder + "errorlog" + Today("%Y%m%d") + ".txt"), "Number:1 - first\r\n");
  // The same day again: appended to today's file, nothing deleted.
  HMonitorItem second("Number:2 - second\r\n");
  ASSERT_TRUE(daily.Write(second));
  EXPECT_EQ(Files(folder), files);
  EXPECT_EQ(root.ReadFile(folder + "errorlog" + Today("%Y%m%d") + ".txt"), "Number:1 - first\r\nNumber:2 - second\r\n");
  EXPECT_FALSE(daily.Read(second));

  // A folder that cannot be made (a file is in its way) takes nothing.
  root.WriteFile("D:\\Log\\Blocked", "a file");
  HLogLimitedNumFile blocked("D:\\Log\\Blocked\\");
  EXPECT_FALSE(blocked.Write(first));
}

TEST_F(LogStrategy, ASingleFileAppendsAndGivesItsOldestRecordBack) {
  const std::string path = "D:\\Log\\Single\\queue.txt";
  HLogSingleFile single(path);
  for (const char* line : {"one\r\n", "two\r\n", "three\r\n"}) {
    HMonitorItem item(line);
    ASSERT_TRUE(single.Write(item));
  }
  EXPECT_EQ(root.ReadFile(path), "one\r\ntwo\r\nthree\r\n");
  // Two lines taken out (a text longer than a read block keeps its rest).
  LinesItem two(2);
  ASSERT_TRUE(single.Read(two));
  EXPECT_EQ(two.parsed, "one\r\ntwo\r\n");
  EXPECT_EQ(root.ReadFile(path), "three\r\n");
  std::string longLine(700, 'x');
  HMonitorItem tail(longLine + "\n" + "last\n");
  ASSERT_TRUE(single.Write(tail));
  LinesItem one(1);
  ASSERT_TRUE(single.Read(one));
  EXPECT_EQ(one.parsed, "three\r\n");
  ASSERT_TRUE(single.Read(one));
  EXPECT_EQ(one.parsed, longLine + "\n");
  EXPECT_EQ(root.ReadFile(path), "last\n");

  // Fewer lines than a record takes: the file is emptied, nothing parsed.
  LinesItem three(3);
  ASSERT_TRUE(single.Read(three));
  EXPECT_EQ(three.parsed, "(nothing)");
  EXPECT_EQ(root.ReadFile(path), "");
  ASSERT_TRUE(single.Read(three)) << "an empty file";
  // A record that refuses its text empties the file too.
  for (const char* line : {"a\n", "b\n"}) {
    HMonitorItem item(line);
    ASSERT_TRUE(single.Write(item));
  }
  LinesItem refuses(1, false);
  ASSERT_TRUE(single.Read(refuses));
  EXPECT_EQ(root.ReadFile(path), "");
}

TEST_F(LogStrategy, TheOwnerWithoutAStrategyWritesNothing) {
  HMonitorItem item("Number:1 - x\r\n");
  HLogFile none("D:\\Log\\None\\", 3);
  EXPECT_EQ(none.Strategy(), nullptr);
  EXPECT_FALSE(none.Write(item));
  HLogFile single("D:\\Log\\owned.txt", LOG_SINGLE_FILE);
  ASSERT_TRUE(single.Write(item));
  single.Close();
  EXPECT_FALSE(single.Write(item));
  EXPECT_EQ(root.ReadFile("D:\\Log\\owned.txt"), "Number:1 - x\r\n");
  // An empty record is no record.
  HFile file;
  ASSERT_TRUE(file.Open("D:\\Log\\empty.txt", HFile::MODE_CREATE_WRITE));
  HMonitorItem empty("");
  EXPECT_FALSE(empty.WriteTo(file));
  EXPECT_TRUE(item.WriteTo(file));
  file.Close();
  EXPECT_EQ(root.ReadFile("D:\\Log\\empty.txt"), "Number:1 - x\r\n");
}

// The board monitor's log as the settings choose it: numbered lines, each
// kind's files where the settings put them, the daily error log without
// any setting.
TEST_F(LogStrategy, TheMonitorLogNumbersItsLinesIntoTheFilesItsSettingsChoose) {
  struct Case {
    const char* settings;
    std::string file;  // where both lines are, or "" for a file a line
    const char* folder;
  };
  const std::string daily = "errorlog" + Today("%Y%m%d") + ".txt";
  const Case cases[] = {
      {"", std::string(HMonitorLog::kDefaultFolder) + daily, HMonitorLog::kDefaultFolder},
      {"MonitorLogKind=0\r\nMonitorLogFile=D:\\Log\\board.txt\r\n", "D:\\Log\\board.txt", "D:\\Log\\"},
      {"MonitorLogKind=2\r\nMonitorLogDir=D:\\Log\\Days\r\n", "D:\\Log\\Days\\" + daily, "D:\\Log\\Days\\"},
      {"MonitorLogKind=1\r\nMonitorLogDir=D:\\Log\\Each\\\r\n", "", "D:\\Log\\Each\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    // A file of its own for each: an ini file once read is kept.
    const std::string settings = "C:\\envconfig" + std::to_string(&c - cases) + ".ini";
    root.WriteFile(settings, std::string("[CONFIG]\r\n") + c.settings);
    HEnvironmentConfig::Instance().Reset();
    ASSERT_TRUE(HEnvironmentConfig::Instance().SetFile(settings.c_str()));
    HEnvironmentConfig::Instance().Load();
    HMonitorLog& log = HMonitorLog::Instance();
    log.OpenFromSettings();
    ASSERT_TRUE(log.IsOpen());
    EXPECT_TRUE(log.Write("HKT30Monitor : Get AdapterStatus Failed"));
    EXPECT_TRUE(log.Write("Left Battery Cycle count is 3"));
    log.Close();
    EXPECT_FALSE(log.Write("after the close"));
    const std::string both = "Number:1 - HKT30Monitor : Get AdapterStatus Failed\r\nNumber:2 - Left Battery Cycle count is 3\r\n";
    if (!c.file.empty()) {
      EXPECT_EQ(root.ReadFile(c.file), both);
      continue;
    }
    // One file a line, named by the second it was written in (the second
    // line takes the first one's name when both fall in one second).
    const std::vector<std::string> names = Files(c.folder);
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
      const std::string text = root.ReadFile(c.folder + name);
      EXPECT_NE(both.find(text), std::string::npos) << name << ": " << text;
      EXPECT_EQ(text.rfind("Number:", 0), 0u) << name;
    }
    EXPECT_EQ(root.ReadFile(c.folder + names.back()), "Number:2 - Left Battery Cycle count is 3\r\n");
  }
  HEnvironmentConfig::Instance().Reset();
}

}  // namespace
