/*
 * Checks the program's options, start arguments and file helpers against files under a temporary
 * root. Option values pass from the ini file into a store shared by the whole process; a change
 * goes back to the file or, for some options, out as a mail to the board monitor. A command is
 * first parsed to an option row and a value, and takes effect only with the service-user flag.
 * Since this state outlives a test, the fixture resets it before and after each one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "src/kernel/HObject.h"
#include "support/TempRoot.h"
#include "zivudid/application/shellbase/HProfileValues.h"
#include "src/kernel/HProjectOption.h"
#include "zivudid/application/HProjectOptionStore.h"
#include "src/kernel/HUiObjectIds.h"

namespace {

constexpr const char* kIni = "C:\\Corbanite\\app\\exe\\ProjectOption.ini";

// The board monitor notes the option mails it receives.
class BoardMonitor : public HObject {
 public:
  BoardMonitor() : HObject(nullptr, BOARD_MONITOR_ID) {}
  void OnMail(HMessage& r) override {
    if (r.mailId != BOARD_MAIL_OPTION_CHANGED) return;
    // Option 11 carries a pointer to text, the others a number. The text is copied at once, so the
    // later comparison does not depend on that pointer.
    mails.push_back(std::to_string(r.param) + ":" +
                    (r.param == 11 ? std::string(reinterpret_cast<const char*>(r.data)) : std::to_string(r.data)));
  }
  std::vector<std::string> mails;
};

class ProjectOptionTest : public ::testing::Test {
 protected:
  ProjectOptionTest() {
    ResetObjectIds();
    ResetProjectOptions();
    ResetStartArguments();
  }
  // The member root is destroyed after this body, so the resets run while the temporary root still
  // exists.
  ~ProjectOptionTest() override {
    ResetProjectOptions();
    ResetStartArguments();
    ResetObjectIds();
  }
  TempRoot root;
};

TEST_F(ProjectOptionTest, TheStoreLoadsOnceAndWritesOnlyChanges) {
  root.WriteFile(kIni, "[Project Option]\ntouch screen=1\nmanufacturer=quellmar\ncom2 baudrate=9600\n");
  LoadProjectOptions();
  HProjectOption& store = HProjectOption::GetInstance();
  EXPECT_EQ(store.GetValue(15), 1);
  EXPECT_STREQ(store.GetString(17), "quellmar");
  EXPECT_EQ(store.GetValue(21), 9600);
  EXPECT_EQ(store.GetValue(18), 0);  // never written

  root.WriteFile(kIni, "[Project Option]\ntouch screen=0\n");
  LoadProjectOptions();  // already loaded: the cache stands
  EXPECT_EQ(store.GetValue(15), 1);

  SetProjectOptionNumber(21, 19200);
  EXPECT_EQ(ReadProfileInt(PROJECT_OPTION_SECTION, "com2 baudrate", 0, kIni), 19200);
  // Emptying the file makes a skipped write visible: a write of the equal value would bring the
  // key back, and the read would give 19200 instead of the default -1.
  root.WriteFile(kIni, "[Project Option]\n");
  SetProjectOptionNumber(21, 19200);  // equal: nothing written
  EXPECT_EQ(ReadProfileInt(PROJECT_OPTION_SECTION, "com2 baudrate", -1, kIni), -1);
}

TEST_F(ProjectOptionTest, OptionCommandsParseByPrefixAndApplyOnlyForAServiceUser) {
  struct Case {
    const char* command;
    int32_t number;  // -1: no option
    int32_t value;
    const char* text;
  } cases[] = {
      {"colorzivudid on", 18, 1, ""}, {"colorzivudid off", 18, 0, ""}, {"colorzivudid", 18, 1, ""},
      {"colorzivudid x", 18, 1, ""},  {"pwx off", 19, 1, ""},          {"pw off", 19, 0, ""},
      {"com2 baudrate 4800", 21, 4800, "4800"}, {"select model K7", 11, 0, "K7"},
      {"unknown on", -1, 0, ""},
  };
  for (const Case& c : cases) {
    char text[64] = {};
    const HProjectOptionRow* row = nullptr;
    // A name matches by its beginning: "pwx off" still picks row 19, but yields 1 where "pw off"
    // yields 0. A switch followed by nothing or by "x" counts as on.
    EXPECT_EQ(ParseOptionCommand(c.command, text, &row), c.value) << c.command;
    EXPECT_EQ(row ? row->number : -1, c.number) << c.command;
    EXPECT_STREQ(text, c.text) << c.command;
  }

  BoardMonitor board;
  root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini", "");  // the program folder exists
  // Nobody logged in as a service user: nothing changes, nothing is sent.
  EXPECT_FALSE(ApplyOptionCommand("com2 baudrate 4800", false));
  EXPECT_FALSE(ApplyOptionCommand("lvds on", false));
  EXPECT_FALSE(std::filesystem::exists(root.Host(kIni)));
  EXPECT_TRUE(board.mails.empty());

  EXPECT_TRUE(ApplyOptionCommand("lvds on", true));
  EXPECT_TRUE(ApplyOptionCommand("lvds off", true));
  EXPECT_TRUE(ApplyOptionCommand("select model K7", true));
  EXPECT_FALSE(std::filesystem::exists(root.Host(kIni)));  // rows without hooks write nothing
  EXPECT_TRUE(ApplyOptionCommand("com2 baudrate 4800", true));
  EXPECT_TRUE(ApplyOptionCommand("manufacturer quellmar", true));
  // On travels as 255, off as 0 and the model as its text. The baud rate and manufacturer commands
  // send no mail; they show in the file and the store.
  EXPECT_EQ(board.mails, (std::vector<std::string>{"3:255", "3:0", "11:K7"}));
  EXPECT_EQ(ReadProfileInt(PROJECT_OPTION_SECTION, "com2 baudrate", 0, kIni), 4800);
  EXPECT_STREQ(HProjectOption::GetInstance().GetString(17), "quellmar");
  EXPECT_FALSE(ApplyOptionCommand("nothing", true));
}

TEST_F(ProjectOptionTest, StartArgumentsSplitAtEverySpace) {
  struct Case {
    const char* line;
    bool present;
    const char* fields[4];
    int32_t numbers[2];
  } cases[] = {
      {"P Q 123456 N 1 2", true, {"P", "Q", "123456", "N"}, {1, 2}},
      {"P Q 0 N", true, {"P", "Q", "0", "N"}, {0, 0}},
      {"A  B", true, {"A", "", "B", ""}, {0, 0}},
      {" A", false, {"", "A", "", ""}, {0, 0}},
      {"a b c d 7x y9 g h i j", true, {"a", "b", "c", "d"}, {7, 0}},
  };
  for (const Case& c : cases) {
    ResetStartArguments();
    ParseStartArguments(c.line);
    // Presence hangs on the first field: " A" starts with a space, so field 1 is empty and the
    // answer is false although field 2 holds "A".
    EXPECT_EQ(HasStartArguments(), c.present) << c.line;
    for (int32_t f = 1; f <= 4; ++f) EXPECT_STREQ(StartArgumentText(f), c.fields[f - 1]) << c.line << " " << f;
    // Fields 5 and 6 give their leading digits: "7x" is 7, while "y9" and a missing field are 0.
    EXPECT_EQ(StartArgumentNumber(5), c.numbers[0]) << c.line;
    EXPECT_EQ(StartArgumentNumber(6), c.numbers[1]) << c.line;
  }
  ParseStartArguments("");  // an empty line changes nothing
  EXPECT_STREQ(StartArgumentText(1), "a");
}

TEST_F(ProjectOptionTest, ProgramFolderHelpers) {
  EXPECT_EQ(MakeProgramPath("help.chm"), "C:\\Corbanite\\app\\exe\\help.chm");
  EXPECT_EQ(MakeProgramPath("D:\\x.txt"), "D:\\x.txt");
  EXPECT_FALSE(GetProgramBaseName().empty());

  root.WriteFile("D:\\tree\\a\\keep.txt", "");
  root.WriteFile("D:\\tree\\a\\b\\Target.TXT", "");
  root.WriteFile("D:\\other\\target.txt", "");
  // The link puts a second match within reach of a walk that follows directory links; such a walk
  // would delete the file in D:\other.
  std::filesystem::create_directory_symlink(root.Host("D:\\other"), root.Host("D:\\tree") + "/link");
  EXPECT_TRUE(DeleteFileInTree("D:\\tree", "target.txt"));
  EXPECT_FALSE(std::filesystem::exists(root.Host("D:\\tree\\a\\b\\Target.TXT")));
  EXPECT_FALSE(DeleteFileInTree("D:\\tree", "target.txt"));  // the link's file is outside the tree
  EXPECT_TRUE(std::filesystem::exists(root.Host("D:\\other\\target.txt")));
}

}  // namespace
