/*
 * Keeps a hand-driven time in microseconds and blocks sleepers on events until that time reaches
 * their deadlines. One mutex guards the time, the sleeper list and the counters, while a condition
 * variable tells waiting tests that a sleep began or ended.
 */
#include "support/FakeClock.h"

#include <algorithm>

#include "pal/HEvent.h"
#include "pal/HPALTypes.h"

using HOperationSystem::HEvent;

// Threads sleeping on the clock must have ended before it goes.
FakeClock::~FakeClock() = default;

int64_t FakeClock::NowMs() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_nowUs / 1000;
}

int64_t FakeClock::NowUs() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_nowUs;
}

int32_t FakeClock::SleepMs(int32_t ms) {
  // Lives on this stack frame while m_sleepers points to it, so the entry must be erased before
  // returning.
  HEvent wake(false, false);
  {
    std::lock_guard<std::mutex> guard(m_lock);
    ++m_sleepsBegun;
    // Only the thread that switched auto-advance on skips its sleeps: 20 ms adds 20000 us and
    // returns at once, waking others now due.
    if (m_autoAdvance && ms > 0 && std::this_thread::get_id() == m_autoThread) {
      m_nowUs += static_cast<int64_t>(ms) * 1000;
      WakeDueLocked();
      m_changed.notify_all();
      return 0;
    }
    if (ms <= 0) {
      m_changed.notify_all();
      return 0;
    }
    m_sleepers.push_back({m_nowUs + static_cast<int64_t>(ms) * 1000, &wake});
    m_changed.notify_all();
  }
  // The platform wait ends early when the sleeping task is asked to stop.
  int32_t r = wake.Wait(HOperationSystem::PAL_WAIT_FOREVER);
  std::lock_guard<std::mutex> guard(m_lock);
  m_sleepers.erase(std::remove_if(m_sleepers.begin(), m_sleepers.end(),
                                  [&](const Sleeper& s) { return s.wake == &wake; }),
                   m_sleepers.end());
  m_changed.notify_all();
  return r == 0 ? 0 : 1;
}

// The caller holds m_lock. Entries stay listed until their own threads remove them.
void FakeClock::WakeDueLocked() {
  for (Sleeper& s : m_sleepers)
    if (s.deadlineUs <= m_nowUs) s.wake->Set();
}

void FakeClock::SetAutoAdvance(bool on) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_autoAdvance = on;
  m_autoThread = std::this_thread::get_id();
}

void FakeClock::Advance(int64_t ms) { AdvanceUs(ms * 1000); }

void FakeClock::AdvanceUs(int64_t us) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_nowUs += us;
  // No notify is needed: moving time forward can only lower the count WaitForSleepers awaits.
  WakeDueLocked();
}

void FakeClock::WaitForSleepers(int32_t n) {
  std::unique_lock<std::mutex> guard(m_lock);
  m_changed.wait(guard, [&] {
    int32_t waiting = 0;
    // A sleeper already due but not yet off the list does not count as waiting.
    for (const Sleeper& s : m_sleepers)
      if (s.deadlineUs > m_nowUs) ++waiting;
    return waiting >= n;
  });
}

int32_t FakeClock::Sleepers() {
  std::lock_guard<std::mutex> guard(m_lock);
  return static_cast<int32_t>(m_sleepers.size());
}

int64_t FakeClock::SleepsBegun() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_sleepsBegun;
}

// The count never falls and includes zero-length and auto-advanced sleeps.
void FakeClock::WaitForSleepsBegun(int64_t n) {
  std::unique_lock<std::mutex> guard(m_lock);
  m_changed.wait(guard, [&] { return m_sleepsBegun >= n; });
}

ScopedFakeClock::ScopedFakeClock(int64_t startMs) : m_clock(startMs) {
  m_previous = HOperationSystem::InstallMonotonicClock(&m_clock);
}

ScopedFakeClock::~ScopedFakeClock() {
  // The host clock is restored by passing null; an outer fake is put back as itself.
  HOperationSystem::InstallMonotonicClock(m_previous == &HOperationSystem::HostMonotonicClock() ? nullptr : m_previous);
}
