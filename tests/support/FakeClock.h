#pragma once
// A clock that moves only when the test advances it. Threads that sleep on it
// wait until the test has moved time past their deadline (or their task is
// asked to stop); WaitForSleepers lets the test step such threads one
// iteration at a time without sleeping itself.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "pal/HMonotonicClock.h"

namespace HOperationSystem {
class HEvent;
}

class FakeClock : public HOperationSystem::HMonotonicClock {
 public:
  explicit FakeClock(int64_t startMs = 0) : m_nowUs(startMs * 1000) {}
  ~FakeClock() override;
  int64_t NowMs() override;
  int64_t NowUs() override;
  int32_t SleepMs(int32_t ms) override;

  // With auto-advance on, sleeps of the thread that switched it on move time
  // on by themselves and return at once (code under test on the test's own
  // thread); other threads still wait for time to be moved.
  void SetAutoAdvance(bool on);
  // Moves time on and wakes every sleeper whose deadline has come.
  void Advance(int64_t ms);
  void AdvanceUs(int64_t us);
  // Blocks until at least n threads sleep on this clock.
  void WaitForSleepers(int32_t n);
  int32_t Sleepers();
  // Total sleeps begun so far (a thread that went round its loop once more
  // has begun one more).
  int64_t SleepsBegun();
  void WaitForSleepsBegun(int64_t n);

 private:
  struct Sleeper {
    int64_t deadlineUs;
    HOperationSystem::HEvent* wake;
  };
  void WakeDueLocked();

  std::mutex m_lock;
  std::condition_variable m_changed;
  int64_t m_nowUs;
  int64_t m_sleepsBegun = 0;
  bool m_autoAdvance = false;
  std::thread::id m_autoThread;
  std::vector<Sleeper> m_sleepers;
};

// Installs a fake clock as the process clock for one scope.
class ScopedFakeClock {
 public:
  explicit ScopedFakeClock(int64_t startMs = 0);
  ~ScopedFakeClock();
  FakeClock& operator*() { return m_clock; }
  FakeClock* operator->() { return &m_clock; }

 private:
  FakeClock m_clock;
  HOperationSystem::HMonotonicClock* m_previous;
};
