#pragma once
// Paces the real-time 2-D displays: IsDue answers true once per interval of
// elapsed time. Time is kept in microseconds, so a display polled more often
// than once a millisecond still comes due.
#include <cstdint>

#include "pal/HMonotonicClock.h"

class HFrameRateLimiter {
 public:
  explicit HFrameRateLimiter(HOperationSystem::HMonotonicClock& clock = HOperationSystem::GetMonotonicClock())
      : m_clock(clock), m_lastUs(clock.NowUs()) {}

  // True when the time gathered since the last due answer reached the
  // interval; the interval is taken off and whole intervals beyond it are
  // dropped, so a stalled display does not race to catch up. elapsedMs (may
  // be null) gets the time gathered, in milliseconds.
  bool IsDue(int32_t intervalMs, int32_t* elapsedMs) {
    const int64_t now = m_clock.NowUs();
    m_accumulatedUs += now - m_lastUs;
    m_lastUs = now;
    const int64_t intervalUs = static_cast<int64_t>(intervalMs) * 1000;
    if (intervalUs <= 0 || m_accumulatedUs < intervalUs) return false;
    if (elapsedMs) *elapsedMs = static_cast<int32_t>(m_accumulatedUs / 1000);
    m_accumulatedUs = (m_accumulatedUs - intervalUs) % intervalUs;
    return true;
  }

 private:
  HOperationSystem::HMonotonicClock& m_clock;
  int64_t m_lastUs;
  int64_t m_accumulatedUs = 0;
};
