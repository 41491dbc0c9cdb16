/*
 * Sends a failed assertion to the installed callback, loaded once so that a concurrent exchange
 * cannot null it between test and call.
 */
#include "zivudid/component/ultrasys/src/algorithm/definition/HAsserter.h"

#include <atomic>

#include "pal/HAssert.h"

namespace {
std::atomic<HImgAssertCallback> g_callback{nullptr};
}

HImgAssertCallback SetImgAssertCallback(HImgAssertCallback callback) { return g_callback.exchange(callback); }

void HImgAssertFailed(const char* text, const char* source, int32_t line) {
  if (HImgAssertCallback cb = g_callback.load()) {
    cb(text, source, line);
    return;
  }
  HAssertFailed(text, source, line);
}
