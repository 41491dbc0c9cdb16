#include <sched.h>
#include <time.h>

#include <atomic>
#include <cerrno>

#include "pal/HMonotonicClock.h"
#include "pal/HPALFactory.h"

namespace HOperationSystem {

namespace {

int64_t MonotonicNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Sleeps in pieces of at most one tick on absolute deadlines, so that a stop
// request of the calling task is noticed within a tick and long sleeps do not
// drift.
class HPosixMonotonicClock : public HMonotonicClock {
 public:
  int64_t NowMs() override { return MonotonicNs() / 1000000; }
  int64_t NowUs() override { return MonotonicNs() / 1000; }
  int32_t SleepMs(int32_t ms) override {
    if (ms <= 0) {
      sched_yield();
      return 0;
    }
    const int64_t end = MonotonicNs() + static_cast<int64_t>(ms) * 1000000;
    constexpr int64_t kPieceNs = 10LL * 1000000;
    for (;;) {
      if (CurrentThreadStopRequested()) return 1;
      int64_t now = MonotonicNs();
      if (now >= end) return 0;
      int64_t until = now + kPieceNs < end ? now + kPieceNs : end;
      timespec t;
      t.tv_sec = static_cast<time_t>(until / 1000000000);
      t.tv_nsec = static_cast<long>(until % 1000000000);
      while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
      }
    }
  }
};

std::atomic<HMonotonicClock*> g_installed{nullptr};

}  // namespace

HMonotonicClock& HostMonotonicClock() {
  static HPosixMonotonicClock clock;
  return clock;
}

HMonotonicClock& GetMonotonicClock() {
  HMonotonicClock* c = g_installed.load(std::memory_order_acquire);
  return c ? *c : HostMonotonicClock();
}

HMonotonicClock* InstallMonotonicClock(HMonotonicClock* clock) {
  HMonotonicClock* previous = g_installed.exchange(clock, std::memory_order_acq_rel);
  return previous ? previous : &HostMonotonicClock();
}

}  // namespace HOperationSystem
