#include "zivudid/application/periapp/usbprobe/HProbeTrace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void ProbeTrace(const char* format, ...) {
  static const bool on = std::getenv("HALCYRA_PROBE_TRACE") != nullptr;
  if (!on) return;
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  std::fputs(line, stderr);
}
