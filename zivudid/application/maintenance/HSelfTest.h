#pragma once
// The self test (object 873): the maintenance menu's System Test rows.
// After the user agrees to the restart it follows, it writes a report of
// what the system is (the About page's lines and the host's hardware),
// runs the built-in test program on the boards (supply voltages,
// temperatures, the board's firmware, the probe and the panel) into
// "TestResult.txt", appends those results to the report, shows the report
// and powers off.
#include <cstdint>
#include <string>

#include "src/kernel/HObject.h"

class HSelfTest : public HObject {
 public:
  static constexpr int32_t kId = 873;
  static constexpr int32_t kRunMail = 526;
  enum Kind : int32_t { KIND_MANUFACTORY = 0, KIND_MAINTENANCE = 1, KIND_USER = 2 };

  explicit HSelfTest(HObject* parent);
  void OnMail(HMessage& record) override;

  // The result folder (the setting UserBaseDir's "selftest" folder).
  static std::string ResultFolder();
  const std::string& GetReportPath() const { return m_reportPath; }
  const std::string& GetTestResultPath() const { return m_testResultPath; }

  // The test program: one line per check ("title: value PASS" or FAIL)
  // and a last line "Result: PASS" or "Result: FAIL". True when the file
  // was written.
  static bool RunTestProgram(int32_t kind, const std::string& resultPath);
  // The host's hardware and operating system, one "title:value" line each.
  static std::string HostInfoText();

 private:
  void RunSelfTest(int32_t kind);
  bool WriteSystemInfo();
  bool AppendResults();

  std::string m_reportPath;
  std::string m_testResultPath;
};
