#pragma once
// Precondition reports. A failed precondition is logged with its condition
// text, the source file and the line, and the caller goes on (it usually
// answers a failure code); nothing aborts. Tests read the counter and the
// last report, or install a hook.
#include <cstdint>
#include <string>

struct HAssertReport {
  std::string condition;
  std::string file;
  int32_t line = 0;
};

// Reports one failed precondition; safe from any thread.
void HAssertFailed(const char* condition, const char* file, int32_t line);

// Number of reports since the program started.
uint64_t HAssertCount();
// A copy of the latest report (empty before the first).
HAssertReport HAssertLast();

// Called after a report is recorded, on the reporting thread. Returns the
// previous hook; nullptr removes it.
using HAssertHook = void (*)(const char* condition, const char* file, int32_t line);
HAssertHook HSetAssertHook(HAssertHook hook);
// Silences the log line (the report is still counted); for tests that
// provoke failures on purpose. Returns the previous setting.
bool HSetAssertQuiet(bool quiet);

// Evaluates to the condition's truth, reporting it when false.
#define HASSERT_TEXT(cond, text) \
  (static_cast<bool>(cond) ? true : (HAssertFailed((text), __FILE__, __LINE__), false))
#define HASSERT(cond) HASSERT_TEXT(cond, #cond)
