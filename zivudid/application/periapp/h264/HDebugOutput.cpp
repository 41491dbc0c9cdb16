/*
 * Formats on the stack and logs the result through "%s", so percent signs in it stay text.
 */
#include "zivudid/application/periapp/h264/HDebugOutput.h"

#include <cstdio>

#include "pal/HLog.h"

void DebugOutput(const char* format, ...) {
  if (!format) return;
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  HLOG_DEBUG("%s", text);
}
