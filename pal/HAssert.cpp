/*
 * Records failed preconditions for the whole process: the latest report sits behind a mutex, while
 * the counter, hook and quiet flag are atomics.
 */
#include "pal/HAssert.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace {

std::mutex g_lastLock;
HAssertReport g_last;
std::atomic<uint64_t> g_count{0};
std::atomic<HAssertHook> g_hook{nullptr};
std::atomic<bool> g_quiet{false};

}  // namespace

void HAssertFailed(const char* condition, const char* file, int32_t line) {
  // A null must not reach the string assignments below.
  const char* text = condition ? condition : "";
  const char* where = file ? file : "";
  if (!g_quiet.load(std::memory_order_relaxed))
    std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", text, where, static_cast<int>(line));
  {
    std::lock_guard<std::mutex> guard(g_lastLock);
    g_last.condition = text;
    g_last.file = where;
    g_last.line = line;
    // Counted under the lock, so whoever sees the new count finds this report or a later one in
    // HAssertLast.
    g_count.fetch_add(1, std::memory_order_release);
  }
  // Runs after the lock is released, so a hook may call HAssertLast itself.
  if (HAssertHook hook = g_hook.load(std::memory_order_acquire)) hook(text, where, line);
}

uint64_t HAssertCount() { return g_count.load(std::memory_order_acquire); }

HAssertReport HAssertLast() {
  std::lock_guard<std::mutex> guard(g_lastLock);
  return g_last;
}

HAssertHook HSetAssertHook(HAssertHook hook) { return g_hook.exchange(hook, std::memory_order_acq_rel); }

bool HSetAssertQuiet(bool quiet) { return g_quiet.exchange(quiet); }
