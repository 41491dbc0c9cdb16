/*
 * Sends each log text first to an optional sink and then, if its level is high enough, to stdout
 * or stderr. One mutex guards the sink, the console level and the writing, so lines from several
 * threads do not mix.
 */
#include "pal/HLog.h"

#include <strings.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

bool g_levelSet = false;
HLogLevel g_console = HLogLevel::Info;
HLogSink g_sink = nullptr;

// The caller holds Lock(). The environment is read once; an unset or unknown name leaves Info.
HLogLevel ConsoleLevelLocked() {
  if (!g_levelSet) {
    HLogLevel chosen = HLogLevel::Info;
    if (HParseLogLevel(std::getenv("HALCYRA_LOG_LEVEL"), chosen)) g_console = chosen;
    g_levelSet = true;
  }
  return g_console;
}

}  // namespace

bool HParseLogLevel(const char* name, HLogLevel& level) {
  if (!name) return false;
  static const struct {
    const char* name;
    HLogLevel level;
  } kNames[] = {{"debug", HLogLevel::Debug},
                {"info", HLogLevel::Info},
                {"warning", HLogLevel::Warning},
                {"error", HLogLevel::Error}};
  for (const auto& n : kNames) {
    if (strcasecmp(name, n.name) == 0) {
      level = n.level;
      return true;
    }
  }
  return false;
}

void HLogLine(HLogLevel level, const char* text) {
  if (!text) return;
  std::lock_guard<std::mutex> guard(Lock());
  // The sink gets levels the console drops. It runs under the lock, which is not re-entrant, so it
  // must not log.
  if (g_sink) g_sink(level, text);
  if (level < ConsoleLevelLocked()) return;
  std::FILE* console = level >= HLogLevel::Warning ? stderr : stdout;
  std::fputs(text, console);
  std::fflush(console);
}

void HLogFormat(HLogLevel level, const char* format, ...) {
  if (!format) return;
  std::va_list args;
  va_start(args, format);
  std::va_list again;
  // The measuring pass uses up args, so the writing pass needs its own copy.
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (n >= 0) {
    std::vector<char> text(static_cast<size_t>(n) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    HLogLine(level, text.data());
  }
  va_end(again);
}

HLogLevel HSetConsoleLogLevel(HLogLevel least) {
  std::lock_guard<std::mutex> guard(Lock());
  // Reading the old level first also settles the environment lookup, which could otherwise
  // overwrite the new level later.
  const HLogLevel before = ConsoleLevelLocked();
  g_console = least;
  return before;
}

HLogLevel HConsoleLogLevel() {
  std::lock_guard<std::mutex> guard(Lock());
  return ConsoleLevelLocked();
}

HLogSink HSetLogSink(HLogSink sink) {
  std::lock_guard<std::mutex> guard(Lock());
  const HLogSink before = g_sink;
  g_sink = sink;
  return before;
}
