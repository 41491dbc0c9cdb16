/*
 * Checks the error log, the program log and the crash report by writing files under drive paths of
 * a temporary root and reading back what the logging code leaves there. The settings come from an
 * ini file under that root, whose macros are expanded before the folders are used, so a test has
 * to write it before the call that should see it. The crash test joins these parts: a forked child
 * faults, its handler writes the log line and the crash folder, and the parent then reads both
 * from disk. Log sink and console level belong to the process, not to the fixture, so the test
 * that changes them puts them back.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <string>

#include "pal/HLog.h"
#include "support/HostFile.h"
#include "support/TempRoot.h"
#include "zivudid/application/HCrashReport.h"
#include "zivudid/application/HErrorLog.h"

namespace {

constexpr const char* kEnvConfig = "C:\\Corbanite\\app\\exe\\envconfig.ini";

// gtest builds a new fixture for each test, so the drive tree starts afresh and no log or ini file
// carries over.
class ErrorLogTest : public ::testing::Test {
 protected:
  TempRoot root;
};

// Blanks around a macro's name are ignored and an unknown name expands to nothing, but an empty or
// blank name and an unclosed percent sign stay as written. Signs pair from the left: in
// "%ROOT%%ROOT%" the middle two close one macro and open the next, and are not an empty name.
TEST_F(ErrorLogTest, MacrosExpandFromTheirSection) {
  root.WriteFile(kEnvConfig, "[MACROS]\nROOT=E:\\Data\n");
  struct Case {
    const char* value;
    const char* expanded;
  } cases[] = {
      {"%ROOT%\\Log\\", "E:\\Data\\Log\\"},
      {"% ROOT\t%\\Log\\", "E:\\Data\\Log\\"},
      {"%NOPE%Log\\", "Log\\"},
      {"a%%b", "a%%b"},
      {"a%  %b", "a%  %b"},
      {"x%ROOT", "x%ROOT"},
      {"%ROOT%%ROOT%", "E:\\DataE:\\Data"},
      {"plain", "plain"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandIniMacros(kEnvConfig, c.value), c.expanded) << c.value;
}

TEST_F(ErrorLogTest, LinesGoToTheConfiguredFolderAndNowhereElse) {
  // No configuration: the default folder, when it exists.
  root.WriteFile("D:\\T7\\USERDATA\\Log\\keep", "");
  AppendErrorLog("first\n");
  EXPECT_EQ(root.ReadFile("D:\\T7\\USERDATA\\Log\\error.txt"), "first\n");

  root.WriteFile(kEnvConfig, "[MACROS]\nROOT=E:\\Data\\\n[CONFIG]\nSystemLogDir=%ROOT%Log\\\n");
  AppendErrorLog("lost\n");  // E:\Data\Log does not exist: nothing is written
  EXPECT_FALSE(std::filesystem::exists(root.Host("E:\\Data\\Log\\error.txt")));
  root.WriteFile("E:\\Data\\Log\\keep", "");
  AppendErrorLog("one\n");
  AppendErrorLog("two\n");
  EXPECT_EQ(root.ReadFile("E:\\Data\\Log\\error.txt"), "one\ntwo\n");
  EXPECT_EQ(root.Mode("E:\\Data\\Log\\error.txt") & 077, 0u);
  // Still one line: neither the lost text nor the later ones fell back to the default folder.
  EXPECT_EQ(root.ReadFile("D:\\T7\\USERDATA\\Log\\error.txt"), "first\n");
}

TEST_F(ErrorLogTest, TheLineNamesProgramRevisionTimeFailureAndActivity) {
  const std::string line = FormatErrorLine("HMainApp::InitInstance Failed.", "initializing");
  // The time is matched by its shape alone, since the clock decides its value.
  EXPECT_TRUE(std::regex_match(line, std::regex(std::string("^") + program_invocation_short_name +
                                                "\\(Rev\\.47651\\):\\[\\w+, \\w+ \\d\\d, \\d{4} \\d\\d:\\d\\d:\\d\\d\\]"
                                                "HMainApp::InitInstance Failed\\. while initializing\n$")))
      << line;
  // A text longer than the buffer is cut and still ends the line.
  const std::string cut = FormatErrorLine(std::string(5000, 'x').c_str(), "exiting");
  // One below the capacity leaves room for the terminating zero; the newline takes the last place
  // that remains.
  EXPECT_EQ(cut.size(), ERROR_LINE_CAPACITY - 1);
  EXPECT_EQ(cut.back(), '\n');
}

TEST_F(ErrorLogTest, TheProgramLogKeepsEveryLevelMarkedAndThePreviousRunAside) {
  root.WriteFile("D:\\T7\\USERDATA\\Log\\program.txt", "last run\n");
  // The console takes errors only, yet the debug line below must still reach the file.
  const HLogLevel console = HSetConsoleLogLevel(HLogLevel::Error);
  const HLogSink before = HSetLogSink(nullptr);
  InstallProgramLog();
  HLogLine(HLogLevel::Debug, "UltraSys 0 \n");
  // This text has no newline and gets one in the file, while the line before, which brings its
  // own, gets no second.
  HLogFormat(HLogLevel::Warning, "%d probes", 2);
  // The wait must come before the file is read, or lines already handed over could be missing from
  // it.
  WaitForProgramLog();
  HSetLogSink(before);
  HSetConsoleLogLevel(console);
  EXPECT_EQ(root.ReadFile("D:\\T7\\USERDATA\\Log\\program.old.txt"), "last run\n");
  const std::string log = root.ReadFile("D:\\T7\\USERDATA\\Log\\program.txt");
  EXPECT_TRUE(std::regex_match(log, std::regex("D \\d\\d:\\d\\d:\\d\\d UltraSys 0 \n"
                                               "W \\d\\d:\\d\\d:\\d\\d 2 probes\n")))
      << log;
  EXPECT_EQ(root.Mode("D:\\T7\\USERDATA\\Log\\program.txt") & 077, 0u);
}

TEST(CrashTextTest, FaultsAreNamedByTheirKind) {
  struct Case {
    int signal;
    int code;
    bool write;
    uintptr_t address;
    // The stack pointer tells an overflow from another bad access: a fault 8 bytes below it is a
    // stack overflow, one at 0x10 is not.
    uintptr_t sp;
    // Addresses are padded to eight hex digits but not cut to them: 0x10 gives 00000010,
    // 0xdeadbeef0 keeps its nine.
    const char* text;
  } cases[] = {
      {SIGSEGV, SEGV_MAPERR, true, 0x10, 0x7ff000000000, "access violation [W]00000010"},
      {SIGSEGV, SEGV_ACCERR, false, 0xdeadbeef0, 0x7ff000000000, "access violation [R]DEADBEEF0"},
      {SIGSEGV, SEGV_MAPERR, true, 0x7ff000000000 - 8, 0x7ff000000000, "stack overflow"},
      {SIGBUS, BUS_ADRALN, false, 0, 0, "data misalignment"},
      {SIGBUS, BUS_ADRERR, false, 0, 0, "Memory Page Error"},
      {SIGILL, ILL_ILLOPC, false, 0, 0, "invalid instruction"},
      {SIGILL, ILL_PRVOPC, false, 0, 0, "deny in the current machine mode"},
      {SIGFPE, FPE_INTDIV, false, 0, 0, "Integer divide by 0"},
      {SIGFPE, FPE_FLTINV, false, 0, 0, "invalid float operation"},
      {SIGTRAP, TRAP_BRKPT, false, 0, 0, "breakpoint"},
      {SIGABRT, SI_TKILL, false, 0, 0, "unknown error"},
      {SIGSEGV, SI_USER, false, 0, 0, "unknown error"},  // sent by kill, not a fault
  };
  for (const Case& c : cases) {
    char text[128];
    CrashFaultText(c.signal, c.code, c.write, c.address, c.sp, text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.signal << "/" << c.code;
  }
  char small[8];
  // Eight bytes hold seven characters and the terminating zero, so the text is cut after "access
  // ".
  CrashFaultText(SIGSEGV, SEGV_MAPERR, true, 0x10, 0, small, sizeof small);
  EXPECT_STREQ(small, "access ");
}

TEST_F(ErrorLogTest, AForcedCrashLogsItsLineCollectsTheDayAndEndsTheProgram) {
  // PeriLog is a prefix of the file name, not a folder: the day is appended straight to "peri".
  // DICOMLogPath is a folder given without its closing backslash.
  root.WriteFile(kEnvConfig,
                 "[CONFIG]\nSystemLogDir=E:\\Log\\\nCrashDir=E:\\Crash\\\nDICOMLogPath=E:\\Dcm\n"
                 "PeriLog=E:\\Peri\\peri\n");
  const time_t now = time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  char day[3][32];
  // The three logs write the day differently, for example 2024-01-31, 20240131 and 2024_01_31.
  strftime(day[0], sizeof day[0], "%Y-%m-%d", &local);
  strftime(day[1], sizeof day[1], "%Y%m%d", &local);
  strftime(day[2], sizeof day[2], "%Y_%m_%d", &local);
  root.WriteFile(std::string("E:\\Log\\Operation\\") + day[0] + ".txt", "operations");
  root.WriteFile(std::string("E:\\Dcm\\DcmLog") + day[1] + ".txt", "dicom");
  root.WriteFile(std::string("E:\\Peri\\peri") + day[2] + ".txt", "peripherals");
  root.WriteFile("E:\\Crash\\keep", "");

  // The child goes on from here in this process's image: same drive tree.
  GTEST_FLAG_SET(death_test_style, "fast");
  // The child must leave by exit code 255 rather than die of the signal, and its stderr must carry
  // the fault text. What it wrote stays on disk for the parent.
  EXPECT_EXIT(
      {
        InstallCrashHandler();
        // Read through a volatile, so that the compiler sees no constant
        // address to warn about.
        volatile uintptr_t address = 0x10;
        *reinterpret_cast<volatile int*>(address) = 1;
      },
      ::testing::ExitedWithCode(255), "access violation \\[W\\]00000010 while [0-9a-f]+");

  const std::string log = root.ReadFile("E:\\Log\\error.txt");
  EXPECT_TRUE(std::regex_search(log, std::regex("\\]access violation \\[W\\]00000010 while [0-9a-f]+\n$"))) << log;
  EXPECT_EQ(root.Mode("E:\\Log\\error.txt") & 077, 0u);

  std::string folder;
  // The folder's name holds the time of the crash, so it is found by listing; the "keep" file is
  // passed over.
  for (const auto& e : std::filesystem::directory_iterator(root.Host("E:\\Crash")))
    if (e.is_directory()) folder = e.path().string();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(std::filesystem::path(folder).filename().string().substr(0, 8), day[1]);
  EXPECT_EQ(ReadHostFile(folder + "/version.txt"), CRASH_VERSION_TEXT);
  EXPECT_EQ(ReadHostFile(folder + "/oplog.txt"), "operations");
  EXPECT_EQ(ReadHostFile(folder + "/dcmlog.txt"), "dicom");
  EXPECT_EQ(ReadHostFile(folder + "/perilog.txt"), "peripherals");
  struct stat st {};
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);
  ASSERT_EQ(stat((folder + "/oplog.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);
  // No memory image is ever written: it would hold patient data.
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++files;
  // The version text and the three copied logs, nothing else.
  EXPECT_EQ(files, 4u);
}

TEST_F(ErrorLogTest, OnlyTheTenNewestCrashFoldersStay) {
  namespace fs = std::filesystem;
  const std::string crash = root.Host("D:\\Crash");
  for (int i = 0; i < 11; ++i) fs::create_directories(crash + "/202601010000" + (i < 10 ? "0" : "") + std::to_string(i));
  fs::create_directories(crash + "/notes");  // not a crash folder: never touched
  // The oldest folder is not empty, so removal has to be recursive. Adding to it also makes it the
  // one modified last, so age must come from the name.
  fs::create_directories(crash + "/20260101000000/inner");
  // Eleven folders, ending in 00 to 10, are one too many, so only the one ending in 00 goes.
  PruneCrashFolders(crash, CRASH_FOLDERS_KEPT);
  EXPECT_FALSE(fs::exists(crash + "/20260101000000"));
  EXPECT_TRUE(fs::exists(crash + "/20260101000001"));
  EXPECT_TRUE(fs::exists(crash + "/20260101000010"));
  EXPECT_TRUE(fs::exists(crash + "/notes"));
  PruneCrashFolders(crash, CRASH_FOLDERS_KEPT);  // ten: nothing goes
  EXPECT_TRUE(fs::exists(crash + "/20260101000001"));

  EXPECT_EQ(CrashFolderName(0), "19700101000000");
  // 951782400 is midnight UTC on 29 February 2000 and 3661 seconds are 1 h 1 min 1 s, which covers
  // the leap day and the zero padding.
  EXPECT_EQ(CrashFolderName(951782400 + 3661), "20000229010101");
}

}  // namespace
