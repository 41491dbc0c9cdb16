#pragma once
// Helpers for the platform-layer tests: a task that runs a function, a probe
// for precondition reports, and a wait until threads are known to wait.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "pal/HAssert.h"
#include "pal/HTask.h"
#include "pel/HPosixSync.h"

namespace paltest {

using namespace HOperationSystem;

class FnTask : public HTask {
 public:
  explicit FnTask(std::function<int32_t(FnTask&)> body, uint32_t stackSize = 0)
      : HTask(stackSize), m_body(std::move(body)) {}
  // The body must not outlive its captures.
  ~FnTask() override { Terminate(PAL_WAIT_FOREVER); }
  int32_t Run() override { return m_body(*this); }

 private:
  std::function<int32_t(FnTask&)> m_body;
};

// Counts precondition reports made during its life and keeps them off the
// log.
class AssertProbe {
 public:
  AssertProbe() : m_start(HAssertCount()), m_quiet(HSetAssertQuiet(true)) {}
  ~AssertProbe() { HSetAssertQuiet(m_quiet); }
  uint64_t Count() const { return HAssertCount() - m_start; }
  std::string Last() const { return HAssertLast().condition; }

 private:
  uint64_t m_start;
  bool m_quiet;
};

// Spins until n threads wait on the object. The guard only stops a broken
// build from hanging; it never decides a passing test.
inline void AwaitWaiters(HWaitable* object, int32_t n) {
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (WaiterCount(object) < n) {
    ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "waiters never arrived";
    std::this_thread::yield();
  }
}

// Spins until the condition holds (same guard).
inline void AwaitTrue(const std::function<bool()>& condition) {
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!condition()) {
    ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "condition never held";
    std::this_thread::yield();
  }
}

}  // namespace paltest
