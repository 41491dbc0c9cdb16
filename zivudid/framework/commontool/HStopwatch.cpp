#include "zivudid/framework/commontool/HStopwatch.h"

#include <atomic>
#include <ctime>

namespace {

int64_t MonotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

UPesudoCommonTimerImp g_pseudoTimer;
std::atomic<HCommonTimerImp*> g_installed{&g_pseudoTimer};

}  // namespace

HMonotonicCommonTimerImp::HMonotonicCommonTimerImp() : m_originNs(MonotonicNs()) {}

void HMonotonicCommonTimerImp::GetElapsed(uint32_t& seconds, uint32_t& microseconds) {
  int64_t us = (MonotonicNs() - m_originNs) / 1000;
  seconds = static_cast<uint32_t>(us / 1000000);
  microseconds = static_cast<uint32_t>(us % 1000000);
}

uint32_t HMonotonicCommonTimerImp::WaitMicroseconds(uint32_t n) {
  int64_t first = MonotonicNs();
  for (;;) {
    auto passed = static_cast<uint32_t>((MonotonicNs() - first) / 1000);
    if (passed >= n) return passed;
  }
}

void HManualCommonTimerImp::GetElapsed(uint32_t& seconds, uint32_t& microseconds) {
  seconds = static_cast<uint32_t>(m_nowUs / 1000000);
  microseconds = static_cast<uint32_t>(m_nowUs % 1000000);
}

uint32_t HManualCommonTimerImp::WaitMicroseconds(uint32_t n) {
  m_nowUs += n;
  return n;
}

HCommonTimerImp& GetCommonTimer() { return *g_installed.load(std::memory_order_acquire); }

void InstallCommonTimer(HCommonTimerImp* timer) {
  g_installed.store(timer ? timer : &g_pseudoTimer, std::memory_order_release);
}

HCommonTimerImp& GetMonotonicCommonTimer() {
  static HMonotonicCommonTimerImp timer;
  return timer;
}

uint32_t CommonTimerWait(uint32_t n) { return GetCommonTimer().WaitMicroseconds(n); }

void HStopwatch::Start() {
  HCommonTimerImp& t = GetCommonTimer();
  if (!m_running) {
    t.Start();
    m_running = 1;
  }
  t.GetElapsed(m_startSeconds, m_startMicroseconds);
}

void HStopwatch::Stop() {
  if (m_running) {
    GetCommonTimer().Stop();
    m_running = 0;
  }
}

void HStopwatch::Elapsed(uint32_t& seconds, uint32_t& microseconds) const {
  uint32_t s = 0, us = 0;
  GetCommonTimer().GetElapsed(s, us);
  if (s < m_startSeconds) {
    seconds = microseconds = 0;
    return;
  }
  int64_t ds = static_cast<int64_t>(s) - m_startSeconds;
  int64_t dus = static_cast<int64_t>(us) - m_startMicroseconds;
  if (dus < 0) {
    dus += 1000000;
    --ds;
  }
  if (ds < 0) {
    seconds = microseconds = 0;
    return;
  }
  seconds = static_cast<uint32_t>(ds);
  microseconds = static_cast<uint32_t>(dus);
}

void HStopwatch::WaitMicroseconds(uint32_t n) {
  Start();
  GetCommonTimer().WaitMicroseconds(n);
  Stop();
}
