// The profiling timer on a counter driven by hand: a nested run's report
// matches its golden file (the date masked), the settings file sets units,
// formats and switches it off, stray stops and unclosed starts are error
// lines, and the report file starts afresh once too long.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempRoot.h"
#include "zivudid/component/VolumeAlgorithm/src/Algorithm/4D_Algorithm_Source_Code/Lentor/Common/BTime.h"

namespace {

// Every reading costs one tick (a microsecond); work costs what it is told.
struct HandCounter : BTimeSpace::ICounter {
  int64_t t = 1000;
  int64_t Now() override { return ++t; }
  int64_t Frequency() override { return 1000000; }
  void Work(int64_t ticks) { t += ticks; }
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct ProfilingTimer : ::testing::Test {
  TempRoot root;
  HandCounter counter;
  std::string Report() const { return root.Path() + "/report.txt"; }
  // A timer under the root with these settings (none: no file at all).
  BTime* Make(const std::string& settings, bool withFile = true) {
    if (withFile) {
      mkdir((root.Path() + "/config").c_str(), 0700);
      std::ofstream(root.Path() + "/config/BTimeConfig.ini") << settings;
    }
    auto* timer = new BTime(&counter, root.Path());
    BTime::LoadConfiguration(&timer);
    return timer;
  }
  static std::string Masked(const std::string& report) {
    return std::regex_replace(report, std::regex("\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d"), "YYYY/MM/DD hh:mm:ss");
  }
};

void Inner(BTime& t, HandCounter& c) {
  t.StartPoint("Inner", 20, nullptr);
  c.Work(50);
  t.StopPoint("Inner", 22);
}

TEST_F(ProfilingTimer, ANestedRunMatchesItsGoldenReport) {
  BTime* timer = Make("OUTPUT_FILE_PATH = " + Report() + "  \nFLOAT_PRECISION=3\n  TIME_BASE = 1000000\n");
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->TimeUnitName(), "us");
  // One outer call round twenty-five inner ones, then a named timer alone.
  timer->StartPoint("Outer", 10, nullptr);
  counter.Work(100);
  for (int i = 0; i < 25; ++i) Inner(*timer, counter);
  counter.Work(10);
  timer->StopPoint("Outer", 14);
  timer->StartPoint("Decode", 30, "decode");
  counter.Work(7);
  timer->StopPoint("Decode", 31);
  timer->Output();
  const std::string report = Masked(ReadAll(Report()));
  const std::string goldenPath =
      std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/component/VolumeAlgorithm/golden/profiling_report.txt";
  // As the picture goldens: recorded again on request, then checked by eye.
  if (std::getenv("HALCYRA_UPDATE_GOLDEN")) std::ofstream(goldenPath, std::ios::binary) << report;
  const std::string golden = ReadAll(goldenPath);
  EXPECT_EQ(report, golden) << report;
  // The outer call spent 100 + 25 * 51 + 10 ticks of its own and round the
  // inner calls' readings; their fifty start and stop calls are taken off.
  EXPECT_NE(report.find("(Outer 10)->(Outer 14) "), std::string::npos);
  EXPECT_NE(report.find("\xB5\xF7\xD3\xC3\xB4\xCE\xCA\xFD:25 "), std::string::npos) << "25 inner calls";
  delete timer;
  EXPECT_EQ(Masked(ReadAll(Report())), golden) << "nothing left for the final report";
}

TEST_F(ProfilingTimer, TheSettingsFileSetsUnitsAndFormatsOrSwitchesTheTimerOff) {
  struct Case {
    const char* settings;
    bool withFile, kept;
    const char* unit;
    int32_t base, flags;
  } cases[] = {
      {"", false, false, "", 0, 0},
      {"VALIDATE_TIME_MEASURE_CODE=0\n", true, false, "", 0, 0},
      {"TIME_BASE=5\n", true, true, "ms", 1000, 1023},
      {"TIME_BASE = 1000000\n", true, true, "us", 1000000, 1023},
      {"TIME_BASE=1\nTIME_BASE=1000000000\n", true, true, "ns", 1000000000, 1023},  // the later line holds
      {"FORMAT_CTRL_LAYER = 0\nno equals sign\n = 3\nFORMAT_CTRL_CODE_POS=\n", true, true, "ms", 1000, 1022},
      {"FORMAT_CTRL_TIME_DETAIL=0\nFORMAT_CTRL_DIVIDE_LAYER_BY_TAB=0\n", true, true, "ms", 1000, 255},
  };
  for (const Case& c : cases) {
    BTime* timer = Make(c.settings, c.withFile);
    ASSERT_EQ(timer != nullptr, c.kept) << c.settings;
    if (!timer) continue;
    EXPECT_EQ(timer->TimeUnitName(), c.unit) << c.settings;
    EXPECT_EQ(timer->TimeBase(), c.base) << c.settings;
    EXPECT_EQ(timer->GetFormatFlags(), c.flags) << c.settings;
    delete timer;
  }
  BTime bare(&counter, root.Path());
  EXPECT_EQ(bare.GetFormatFlags(), 0) << "the constructor alone sets no format";
  bare.SetFormatItem(0, true);
  EXPECT_EQ(bare.GetFormatFlags(), 1023);
  bare.SetFormatItem(3, false);
  EXPECT_EQ(bare.GetFormatFlags(), 1019);
}

TEST_F(ProfilingTimer, StrayStopsAndUnclosedStartsAreErrorLines) {
  // No timer: the points do nothing.
  ASSERT_EQ(BTimeSpace::g_timer, nullptr);
  BTIME_START("nothing");
  BTIME_STOP();
  std::ostringstream out, err;
  BTime* timer = Make("OUTPUT_RESULT_TO_FILE=0\nTIME_START_FROM_ZERO=0\n");
  ASSERT_NE(timer, nullptr);
  timer->SetStreams(&out, &err);
  BTimeSpace::g_timer = timer;
  BTIME_STOP();
  BTimeSpace::g_timer = nullptr;
  timer->Output();
  const std::string stray = out.str();
  EXPECT_EQ(stray.rfind("\xB4\xED\xCE\xF3:\n1:\t\xB4\xFA\xC2\xEB\xC6\xF0\xD6\xB9:( \xA1\xDE-->", 0), 0U)
      << "a header or no error line: " << stray;
  EXPECT_NE(stray.find(")  \xCA\xB1\xBC\xE4\xC6\xF0\xD6\xB9:(\xA1\xDE-->1.001000000)\n"), std::string::npos) << stray;
  std::string closing;
  for (int i = 0; i < 11; ++i) closing += "\xA1\xDE";
  closing += "\n";
  ASSERT_GE(stray.size(), closing.size());
  EXPECT_EQ(stray.substr(stray.size() - closing.size()), closing) << "no closing line of eleven signs";
  // One line a report: a start never stopped comes first, the stray stops
  // after it are cut off.
  out.str("");
  timer->StopPoint("Lost", 5);
  timer->StartPoint("Open", 7, nullptr);
  timer->Output();
  EXPECT_NE(out.str().find("1:\t\xB4\xFA\xC2\xEB\xC6\xF0\xD6\xB9:(Open 7-->\xA1\xDE)"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("\xA1\xAD\xA1\xAD\n\xA1\xDE"), std::string::npos) << "the cut list ends in an ellipsis";
  EXPECT_EQ(out.str().find("Lost"), std::string::npos);
  EXPECT_TRUE(err.str().empty());
  delete timer;
}

TEST_F(ProfilingTimer, AReportFileTooLongStartsAfreshAndAnUnopenableOneKeepsTheMeasurements) {
  const std::string blocked = root.Path() + "/no-such-folder/report.txt";
  BTime* timer = Make("OUTPUT_FILE_PATH=" + blocked + "\nMAX_OUTPUT_FILE_LENGTH=64\n");
  ASSERT_NE(timer, nullptr);
  std::ostringstream err;
  timer->SetStreams(nullptr, &err);
  timer->StartPoint("Step", 1, nullptr);
  timer->StopPoint("Step", 2);
  timer->Output();
  EXPECT_EQ(err.str(), "\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAA" + blocked + "!!!\n");
  EXPECT_EQ(timer->Results().size(), 1U) << "the measurement was lost with the report";
  delete timer;
  std::ofstream(Report()) << std::string(100, 'x');
  timer = Make("OUTPUT_FILE_PATH=" + Report() + "\nMAX_OUTPUT_FILE_LENGTH=64\nAUTO_OPEN_RESULT_FILE=1\n");
  std::vector<std::string> opened;
  timer->SetFileOpener([&](const std::string& path) { opened.push_back(path); });
  timer->StartPoint("Step", 1, nullptr);
  timer->StopPoint("Step", 2);
  timer->Output();
  const std::string fresh = ReadAll(Report());
  EXPECT_EQ(fresh.find('x'), std::string::npos) << "the long file was appended to";
  EXPECT_NE(fresh.find("(Step 1)->(Step 2) "), std::string::npos);
  EXPECT_EQ(opened, std::vector<std::string>{Report()}) << "the written report is opened for the user";
  timer->Output();
  delete timer;
  EXPECT_EQ(opened.size(), 1U) << "an empty report opened the file again";
}

}  // namespace
