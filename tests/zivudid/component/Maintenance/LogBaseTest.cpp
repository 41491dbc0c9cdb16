// The service logs' file bases: a day-file folder over its limit loses its
// oldest files first; a one-file log over its limit keeps only the whole
// lines of its last bytes; the day file is written where it was sought.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "src/kernel/HInterrupt.h"
#include "support/TempRoot.h"
#include "zivudid/component/Maintenance/HLogBase.h"
#include "zivudid/component/Maintenance/HLogSysStat.h"

namespace {

constexpr const char* kRoot = "D:\\T7\\USERDATA\\Log\\";

class LogBase : public ::testing::Test {
 protected:
  LogBase() {
    SetLogRoot(kRoot);
    saved = CurrentDateTime();
    CurrentDateTime() = HDateTime(HDate::HDateYMD(2026, 3, 4), HTime(10 * 3600000 + 20 * 60000 + 30000));
  }
  ~LogBase() override { CurrentDateTime() = saved; }
  // A file whose last write lies the given days back.
  void WriteOld(const std::string& path, const std::string& bytes, int32_t daysBack) {
    root.WriteFile(path, bytes);
    std::filesystem::last_write_time(root.Host(path),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * daysBack));
  }
  TempRoot root;
  HDateTime saved;
};

TEST_F(LogBase, AFolderOverItsLimitLosesItsOldestFilesUntilTheRestFit) {
  const std::string folder = std::string(kRoot) + "Operation\\";
  WriteOld(folder + "2026-03-01.txt", std::string(10, 'a'), 3);
  WriteOld(folder + "2026-03-02.txt", std::string(20, 'b'), 2);
  WriteOld(folder + "2026-03-03.txt", std::string(30, 'c'), 1);
  WriteOld(folder + "notes.dat", std::string(100, 'd'), 5);
  HLogDirBased log("Operation\\", 35);
  EXPECT_EQ(log.GetFolder(), folder);
  for (const char* gone : {"2026-03-01.txt", "2026-03-02.txt"})
    EXPECT_FALSE(std::filesystem::exists(root.Host(folder + gone))) << gone;
  EXPECT_EQ(root.ReadFile(folder + "2026-03-03.txt"), std::string(30, 'c'));
  EXPECT_EQ(root.ReadFile(folder + "notes.dat").size(), 100u) << "only the day files count";
  // Today's file is open at its end; a write at the start goes over it.
  EXPECT_TRUE(log.WriteLine("Freeze"));
  EXPECT_TRUE(log.SeekTo(0));
  EXPECT_TRUE(log.Write("#"));
  EXPECT_FALSE(log.SeekTo(2));
  EXPECT_EQ(log.GetFileSize(), 28);
  EXPECT_EQ(root.ReadFile(folder + "2026-03-04.txt"), "#026-03-04\t10:20:30\tFreeze\r\n");
}

TEST_F(LogBase, AOneFileLogOverItsLimitKeepsTheWholeLinesOfItsLastBytes) {
  const struct {
    const char* what;
    std::string before;
    int64_t limit;
    std::string after;
  } cases[] = {
      {"the first line end inside the limit starts what is kept", "ab\ncd\nef\n", 4, "ef\n"},
      {"a file within its limit stays", "ab\ncd\n", 6, "ab\ncd\n"},
      {"no line end in the kept part: unchanged", "abcdefghij", 4, "abcdefghij"},
      {"no limit", "ab\ncd\nef\n", 0, "ab\ncd\nef\n"},
  };
  for (const auto& c : cases) {
    const std::string path = std::string(kRoot) + "Error\\Sys.txt";
    root.WriteFile(path, c.before);
    {
      HLogFileBased log("Error\\Sys", c.limit);
      EXPECT_TRUE(log.IsOpen()) << c.what;
      EXPECT_TRUE(log.Write("+")) << c.what;
    }
    EXPECT_EQ(root.ReadFile(path), c.after + "+") << c.what;
    EXPECT_FALSE(std::filesystem::exists(root.Host(path + ".trim"))) << c.what;
  }
}

TEST_F(LogBase, AOneFileLogMakesItsFolder) {
  HLogFileBased log("New\\Deep\\Log", 0);
  EXPECT_TRUE(log.WriteLine("x"));
  EXPECT_EQ(log.GetPath(), std::string(kRoot) + "New\\Deep\\Log.txt");
  EXPECT_TRUE(std::filesystem::is_directory(root.Host(std::string(kRoot) + "New\\Deep")));
}

}  // namespace
