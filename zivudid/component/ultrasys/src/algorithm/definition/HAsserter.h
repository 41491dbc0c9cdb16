#pragma once
// The engine's assertion hook: an installed callback, or else the platform's
// precondition report. Reports never stop the program; the code after them
// takes the guarded path.
#include <cstdint>

using HImgAssertCallback = void (*)(const char* text, const char* source, int32_t line);
HImgAssertCallback SetImgAssertCallback(HImgAssertCallback callback);
void HImgAssertFailed(const char* text, const char* source, int32_t line);

// Evaluates to the condition's truth, reporting text under the source unit
// when it is false.
#define HIMG_ASSERT(cond, text, source) \
  (static_cast<bool>(cond) ? true : (HImgAssertFailed((text), (source), __LINE__), false))
