#pragma once
// The self test (object 873): the maintenance menu's System Test rows.
// After the user agrees to the restart it follows, it writes a report of
// what the system is (product, versions, regulation type), runs the
// built-in test program on the boards (supply voltages, temperatures, the
// board's firmware, the probe and the panel) into "TestResult.txt" while a
// worker collects the host's hardware facts, appends both to the report,
// shows the report and powers off.
#include <cstdint>
#include <memory>
#include <string>

#include "pal/HTask.h"
#include "src/kernel/HObject.h"

// The host's hardware and operating system as the report names them, read
// from the host's own tables (/proc, /sys, /etc) under a root that tests
// replace.
class WmiSystemQuery {
 public:
  explicit WmiSystemQuery(std::string root = "") : m_root(std::move(root)) {}
  // One "title:value" line per fact, "?" for a value the host does not give.
  std::string Text() const;
  // "Chinese (PRC)", "English (United States)" or "Other" for a locale name.
  static const char* LanguageName(const char* locale);

 private:
  std::string Read(const char* path) const;
  std::string m_root;
};

// Collects the host's facts on its own thread while the test program runs;
// the text is read once the task has ended.
class HSystemInfoTask : public HOperationSystem::HTask {
 public:
  explicit HSystemInfoTask(std::string root = "") : m_root(std::move(root)) {}
  ~HSystemInfoTask() override { Terminate(); }
  int32_t Run() override;
  std::string GetText() const { return m_text; }

 private:
  std::string m_root;
  std::string m_text;
};

class HSelfTest : public HObject {
 public:
  static constexpr int32_t kId = 873;
  static constexpr int32_t kRunMail = 526;
  enum Kind : int32_t { KIND_MANUFACTORY = 0, KIND_MAINTENANCE = 1, KIND_USER = 2 };
  // The right each kind needs. The user test restarts the scanner and
  // writes the system's details out: the service login's right, as the
  // other service rows of the maintenance menu.
  static constexpr int32_t kKindRights[] = {11, 10, 7};

  explicit HSelfTest(HObject* parent);
  ~HSelfTest() override;
  void OnMail(HMessage& record) override;

  // The result folder (the setting UserBaseDir's "selftest" folder).
  static std::string ResultFolder();
  // The test program's folder (the setting SELFTESTDATA_PATH).
  static std::string DataFolder();
  const std::string& GetReportPath() const { return m_reportPath; }
  const std::string& GetTestResultPath() const { return m_testResultPath; }
  const std::string& GetProgramPath() const { return m_programPath; }
  // The test program's result file is there and not empty.
  bool HasTestResult() const;
  // The test program's arguments for a kind: "/p", "/m" or "/u".
  static const char* KindArgument(int32_t kind);

  // The test program: one line per check ("title: value PASS" or FAIL)
  // and a last line "Result: PASS" or "Result: FAIL". True when the file
  // was written.
  static bool RunTestProgram(int32_t kind, const std::string& resultPath);
  // What the system is, one "title:value" line each: the product's facts,
  // then the version items (those of the About Detail page first when
  // asked), an empty value written as "?".
  static std::string SystemInfoText(bool detailItemsFirst);

 protected:
  // Writes the system information into a new file at path.
  static bool WriteInfo(const std::string& path, bool detailItemsFirst);

 private:
  void RunSelfTest(int32_t kind);
  // No old result stays; the report is named by the start time.
  void PrepareReport();
  bool WriteSystemInfo();
  bool AppendResults();
  void ShowReport();

  std::string m_reportPath;
  std::string m_testResultPath;
  std::string m_programPath;
  std::unique_ptr<HSystemInfoTask> m_infoTask;
};

// The board's variant: the test program started by the application monitor
// and the information file "sysinfo.txt". The menu's rows run the full
// procedure of HSelfTest, which this object carries as object 873.
class HSelfTestKT30 : public HSelfTest {
 public:
  explicit HSelfTestKT30(HObject* parent) : HSelfTest(parent) {}
  // Hands the monitor "\"<folder>selftest.exe\" /1618 <kind>"; the warning
  // box when the program is not there. True when the monitor took it.
  bool RunSelfTestViaMonitor(int32_t kind);
  // The folder USER_PROFILE_PREFIX's "selftest", made; an old file goes.
  void PrepareInfoFile();
  // The system information with the About Detail page's items first.
  bool WriteInfoFile();
  const std::string& GetInfoPath() const { return m_infoPath; }
  // The command the monitor is given for a kind.
  static std::string MonitorCommand(int32_t kind);

 private:
  std::string m_infoPath;
};
