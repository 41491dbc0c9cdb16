#pragma once
// A millisecond clock for code that measures or paces time (pollers that run
// every few milliseconds, frame stamps, waits shorter than a tick). Such code
// takes this interface, so that tests drive time by hand with a clock of
// their own; the host's clock reads CLOCK_MONOTONIC.
#include <cstdint>

namespace HOperationSystem {

class HMonotonicClock {
 public:
  virtual ~HMonotonicClock() = default;
  // Time since the clock's own origin.
  virtual int64_t NowMs() = 0;
  virtual int64_t NowUs() = 0;
  // Sleeps the calling thread for ms milliseconds (0 yields). 0 when the
  // time passed; 1 when a stop request of the calling task ended it early.
  virtual int32_t SleepMs(int32_t ms) = 0;
};

// The host's clock.
HMonotonicClock& HostMonotonicClock();
// The installed clock (the host's unless a test installed another).
HMonotonicClock& GetMonotonicClock();
// Installs a clock; nullptr puts the host's back. Answers the previous one.
HMonotonicClock* InstallMonotonicClock(HMonotonicClock* clock);

}  // namespace HOperationSystem
