#pragma once
// The program's log: every line carries a level. The console shows what a
// user needs (information on the standard output, warnings and errors on
// the standard error); debug lines reach it only when HALCYRA_LOG_LEVEL asks
// for them ("debug", "info", "warning" or "error"). Every line, whatever
// the console shows, also goes to the installed sink (the application's log
// file); safe from any thread.
#include <cstdint>

enum class HLogLevel : int32_t { Debug = 0, Info = 1, Warning = 2, Error = 3 };

void HLogLine(HLogLevel level, const char* text);
void HLogFormat(HLogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));

#define HLOG_DEBUG(...) HLogFormat(HLogLevel::Debug, __VA_ARGS__)
#define HLOG_INFO(...) HLogFormat(HLogLevel::Info, __VA_ARGS__)

// The least level the console shows; returns the previous one. Until it is
// set, HALCYRA_LOG_LEVEL decides, else information.
HLogLevel HSetConsoleLogLevel(HLogLevel least);
HLogLevel HConsoleLogLevel();

// Receives every line (text as given, with its line end); called under the
// log's lock, so it must not log itself. Returns the previous sink.
using HLogSink = void (*)(HLogLevel level, const char* text);
HLogSink HSetLogSink(HLogSink sink);

// The level a name stands for ("debug", "info", "warning", "error", any
// case); false for anything else.
bool HParseLogLevel(const char* name, HLogLevel& level);
