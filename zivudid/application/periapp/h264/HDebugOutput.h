#pragma once
// The stream code's trace lines: formatted into 1,024 bytes (at most 1,023
// characters) and written to the program's log at debug level.
#include <cstdarg>

#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void DebugOutput(const char* format, ...);
