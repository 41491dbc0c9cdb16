#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ConsoleFixture.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"

namespace {

using Script = ConsoleTest;

// How script text becomes commands: the line ends, the "#", the words split
// at spaces only, the comments in parentheses, the case-sensitive words.
TEST_F(Script, LinesBecomeCommandsByTheScriptRules) {
  const struct {
    const char* name;
    std::string text;
    std::vector<int32_t> sleeps;
    std::vector<std::string> warnings;
  } cases[] = {
      {"plain", "#SleepMs 200", {200}, {}},
      {"spaces before and between", "#SleepMs     200   ", {200}, {}},
      {"no hash: a comment", "SleepMs 200", {}, {}},
      {"a lone hash", "#", {}, {}},
      {"case-sensitive words", "#sleepms 200", {}, {"sleepms is invalid cmd"}},
      {"a tab belongs to the word", "#SleepMs\t100", {}, {"SleepMs\t100 is invalid cmd"}},
      {"comment after the argument", "#SleepMs 100 (ms)", {100}, {}},
      {"first ( to last ) goes", "#SleepMs (wait) 100 (ms)", {}, {"SleepMs needs 1 arguments"}},
      {"a ) before the ( cuts the rest", "#SleepMs 100 ) x (y", {100}, {}},
      {"only a comment", "#   (nothing here)", {}, {}},
      {"CR LF and blank lines", "#SleepMs 1\r\n\r\n\r\n#SleepMs 2\r\n", {1, 2}, {}},
      {"LF CR ends one line", "#SleepMs 1\n\r#SleepMs 2", {1, 2}, {}},
      {"last line without an end", "#SleepMs 1\n#SleepMs 3", {1, 3}, {}},
      {"a negative wait is refused", "#SleepMs -1", {}, {"time error"}},
      {"pause shows its first word", "#Pause insert the next probe", {}, {"insert"}},
      {"a long word is cut in the warning", "#" + std::string(120, 'W'), {}, {std::string(84, 'W') + " is invalid cmd"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Warnings().clear();
    Sleeps().clear();
    Run(c.text);
    EXPECT_EQ(Sleeps(), c.sleeps);
    EXPECT_EQ(Warnings(), c.warnings);
  }
}

TEST_F(Script, OneLineRunsOnlyAKnownCommandAndWarnsOfNothingElse) {
  HTestScript& script = HTestScript::GetInstance();
  EXPECT_TRUE(script.ExecuteLine("#SleepMs 5"));
  EXPECT_FALSE(script.ExecuteLine("#NoSuchCommand 1"));
  EXPECT_FALSE(script.ExecuteLine("SleepMs 5"));
  EXPECT_FALSE(script.ExecuteLine("# (only a comment)"));
  EXPECT_EQ(Sleeps(), std::vector<int32_t>{5});
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(Script, TheTableHoldsTheSixtySevenCommands) {
  HTestScript& script = HTestScript::GetInstance();
  EXPECT_EQ(script.CommandCount(), 67u);
  for (const char* word : {"Pause", "ClearPwSTPMode", "CMDWriteReg", "EnableEmitVolt", "HDepth", "HTDIOnOff",
                           "UBFoucsNum", "UBFoucsPos", "HScanModePara"})
    EXPECT_TRUE(script.HasCommand(word)) << word;
}

TEST(ScriptNumber, DecimalAndPrefixedHexadecimalConvert) {
  const struct {
    const char* word;
    bool ok;
    int32_t value;
  } cases[] = {
      {"32768", true, 32768},   {"0x8000", true, 0x8000}, {"0XfF", true, 255}, {"-5", true, -5},
      {"0xFFFFFFFF", true, -1}, {"12abc", true, 12},      {"abc", false, 0},   {"", false, 0},
      {"0x", false, 0},         {"-", false, 0},          {"x10", false, 0},
  };
  for (const auto& c : cases) {
    int32_t v = 0;
    EXPECT_EQ(ParseScriptNumber(c.word, v), c.ok) << c.word;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.word;
    }
  }
}

TEST_F(Script, NetworkOptionsFollowTheCommands) {
  HFeNetServer& server = HFeNetServer::GetInstance();
  Run("#SetNetRunMode 1 1 0");
  EXPECT_FALSE(server.CloseAfterExchange());
  Run("#TestCaseEnd");
  EXPECT_TRUE(server.CloseAfterExchange());
}

// The CW type names the path CW runs through (0 the digital one); a CW scan
// keeps the path it runs on.
TEST_F(Script, TheCwTypeChoosesTheCwPathUnlessCwScans) {
  FeParaInfo& info = GetFeParaInfo();
  struct Case {
    int32_t mode;
    const char* line;
    uint8_t digital;
  };
  info.CW_DigitalPath = 0;
  for (const Case& c : {Case{0, "#SetCwType 0", 1}, Case{4, "#SetCwType 1", 1}, Case{7, "#SetCwType 1", 0},
                        Case{4, "#SetCwType 0", 0}}) {
    SCOPED_TRACE(c.line);
    info.CurScanMode = c.mode;
    Run(c.line);
    EXPECT_EQ(info.CW_DigitalPath, c.digital);
  }
  info.CurScanMode = 0;
}

}  // namespace
