// The self test's report of what the system is, the host facts its worker
// gathers, the board variant's information file and monitor command, and
// the Config row's hand-over of a product configuration file.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "SetupFixture.h"
#include "support/ScratchFolder.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/application/maintenance/HMaintConfigServer.h"
#include "zivudid/application/maintenance/HMaintenance.h"
#include "zivudid/application/maintenance/HSelfTest.h"
#include "zivudid/component/Maintenance/HVersionItems.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// A version source that answers what it was given.
class FixedVersion : public HVersionGet {
 public:
  std::string GetVersion(int32_t) override { return m_text; }
  void SetSource(const char* text) override { m_text = text; }

 private:
  std::string m_text;
};

class SelfTestReport : public SetupFixture {
 protected:
  SelfTestReport() {
    root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini",
                   "[CONFIG]\nUSER_PROFILE_PREFIX=E:\\profile\nSELFTESTDATA_PATH=C:\\board\\\n");
    HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
    HEnvironmentConfig::Instance().Load();
    HVersionItemManager& versions = HVersionItemManager::Instance();
    versions.Clear();
    // The upgrade version has its own line; an empty text is a "?".
    versions.Register(0xF000, "UPG Version", &CreateVersionSource<FixedVersion>, "left out", 1);
    versions.Register(0xF0F0, "Image Data Version", &CreateVersionSource<FixedVersion>, "1.0", 0);
    versions.Register(0xF054, "Board Version", &CreateVersionSource<FixedVersion>, "", 1);
    versions.Register(0xF0F6, "PreSet Data Version", &CreateVersionSource<FixedVersion>, "3", 2);
  }
  ~SelfTestReport() override {
    HVersionItemManager::Instance().Clear();
    HEnvironmentConfig::Instance().Reset();
  }
  HMaintConfigServer config{App()};
};

TEST_F(SelfTestReport, TheFactsComeFirstThenTheItemsAndTheBoardFilePutsTheDetailItemsFirst) {
  const std::vector<std::string> report = Lines(HSelfTest::SystemInfoText(false));
  ASSERT_EQ(report.size(), 9u);
  EXPECT_EQ(report[0], "Product:M5");
  EXPECT_EQ(report[1], "UPG Version:V2.3.30TestVersion");
  const char* titles[] = {"System Version:", "Manufacturer:", "Product Logo:", "MAC Address:", "Regulation Type:"};
  for (size_t i = 0; i < std::size(titles); ++i) EXPECT_EQ(report[2 + i].rfind(titles[i], 0), 0u) << report[2 + i];
  EXPECT_EQ(report[7], "Image Data Version:1.0");
  EXPECT_EQ(report[8], "PreSet Data Version:3");

  HSelfTestKT30 board(nullptr);
  root.WriteFile("E:\\profile\\selftest\\sysinfo.txt", "an old run's file\n");
  board.PrepareInfoFile();
  EXPECT_EQ(board.GetInfoPath(), "E:\\profile\\selftest\\sysinfo.txt");
  EXPECT_FALSE(std::filesystem::exists(root.Host(board.GetInfoPath())));
  ASSERT_TRUE(board.WriteInfoFile());
  const std::vector<std::string> info = Lines(root.ReadFile(board.GetInfoPath()));
  ASSERT_EQ(info.size(), 10u);
  EXPECT_EQ(std::vector<std::string>(info.begin(), info.begin() + 7),
            std::vector<std::string>(report.begin(), report.begin() + 7));
  EXPECT_EQ(std::vector<std::string>(info.begin() + 7, info.end()),
            (std::vector<std::string>{"Board Version:?", "Image Data Version:1.0", "PreSet Data Version:3"}));

  // The board's program goes through the application monitor, by its own
  // lower-case name in the folder as set.
  EXPECT_EQ(HSelfTestKT30::MonitorCommand(HSelfTest::KIND_MAINTENANCE), "\"C:\\board\\selftest.exe\" /1618 /m");
  EXPECT_FALSE(board.RunSelfTestViaMonitor(HSelfTest::KIND_USER));
  ASSERT_FALSE(boxes.boxes.empty());
  EXPECT_EQ(boxes.boxes.back().text, "SelfTest exe isnot existed!");
}

TEST_F(SelfTestReport, AResultCountsOnlyWhenItsFileHoldsSomething) {
  HSelfTest test(nullptr);
  EXPECT_EQ(test.GetTestResultPath(), "d:\\T7\\selftest\\TestResult.txt");
  EXPECT_EQ(test.GetProgramPath(), "C:\\board\\SelfTest.exe");
  EXPECT_FALSE(test.HasTestResult());
  root.WriteFile(test.GetTestResultPath(), "");
  EXPECT_FALSE(test.HasTestResult());
  root.WriteFile(test.GetTestResultPath(), "Result: PASS\n");
  EXPECT_TRUE(test.HasTestResult());
  const std::pair<int32_t, const char*> arguments[] = {{0, "/p"}, {1, "/m"}, {2, "/u"}};
  for (const auto& [kind, argument] : arguments) EXPECT_STREQ(HSelfTest::KindArgument(kind), argument) << kind;
}

TEST(SystemInfoTask, GathersTheHostsFactsOnItsThreadWithAQuestionMarkForWhatIsMissing) {
  const ScratchFolder scratch("selftest-host");
  const std::filesystem::path host = scratch.Path();
  std::filesystem::create_directories(host / "proc");
  std::filesystem::create_directories(host / "etc");
  const auto put = [&](const char* name, const char* text) { std::ofstream(host / name) << text; };
  put("proc/cpuinfo", "vendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel name\t: Test CPU\ncpu MHz\t\t: 2400.125\n");
  put("proc/meminfo", "MemFree: 10 kB\nMemTotal:        2097152 kB\n");
  put("etc/os-release", "NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12\"\n");
  HSystemInfoTask task(host.string());
  task.Resume();
  ASSERT_EQ(task.Wait(HOperationSystem::PAL_WAIT_FOREVER), 0);
  const std::vector<std::string> lines = Lines(task.GetText());
  ASSERT_EQ(lines.size(), 8u);
  // No cpuid level: the processor gives no id; no DMI tables here.
  EXPECT_EQ(lines[0], "Processor Id:?");
  EXPECT_EQ(lines[1], "Board Serial Number:?");
  EXPECT_EQ(lines[2], "BIOS Version:?");
  EXPECT_EQ(lines[3], "Operation System:Debian GNU/Linux 12");
  EXPECT_EQ(lines[4].rfind("Default Language:", 0), 0u);
  EXPECT_EQ(lines[5], "Physical Memory(MB):2048");
  EXPECT_EQ(lines[6], "Processor:Test CPU");
  EXPECT_EQ(lines[7], "Processor Speed(MHz):2400");
  const std::pair<const char*, const char*> languages[] = {{"zh_CN.GBK", "Chinese (PRC)"},
                                                           {"en_US.UTF-8", "English (United States)"},
                                                           {"de_DE.UTF-8", "Other"},
                                                           {nullptr, "Other"}};
  for (const auto& [locale, name] : languages) EXPECT_STREQ(WmiSystemQuery::LanguageName(locale), name);
}

// Stands in for the configuration server: the path of mail 580.
class ConfigTaker : public HObject {
 public:
  ConfigTaker() : HObject(nullptr, MAINTENANCE_SERVER_ID) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == 580) paths.push_back(reinterpret_cast<const char*>(r.data));
  }
  std::vector<std::string> paths;
};

TEST_F(SelfTestReport, ConfigHandsOnlyAnExistingFileToTheConfigurationServer) {
  config.SetObjectId(0);
  ConfigTaker taker;
  root.WriteFile("E:\\product.PCF", "[product]\n");
  const struct {
    const char* path;
    bool handed;
    const char* error;
  } cases[] = {
      {"E:\\product.PCF", true, ""},
      {"E:\\missing.PCF", false, "E:\\missing.PCF isn't existed."},
      {"E:\\", false, "E:\\ isn't existed."},
  };
  for (const auto& c : cases) {
    boxes.boxes.clear();
    taker.paths.clear();
    EXPECT_EQ(HMaintenance::HandOverProductConfig(c.path), c.handed) << c.path;
    EXPECT_EQ(taker.paths, c.handed ? std::vector<std::string>{c.path} : std::vector<std::string>{}) << c.path;
    EXPECT_EQ(boxes.boxes.empty() ? std::string() : boxes.boxes.back().text, c.error) << c.path;
  }
  taker.SetObjectId(0);
  config.SetObjectId(MAINTENANCE_SERVER_ID);
}

}  // namespace
