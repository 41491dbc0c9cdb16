#include "zivudid/framework/commontool/HBackgroundTask.h"

#include <atomic>

namespace {
std::atomic<bool> g_running{false};
}  // namespace

void SetBackgroundTaskRunning(bool running) { g_running.store(running); }

bool IsBackgroundTaskRunning() { return g_running.load(); }
