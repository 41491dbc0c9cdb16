#pragma once
// The time-line tick timer: a thread of its own that releases the tick
// semaphore once per period on the process clock. Configure sets the period
// without starting; Start (re)starts, Stop ends the thread.
#include <atomic>
#include <cstdint>
#include <memory>

#include "pal/HSemaphore.h"

class HImgTickThread;

class HImgTickTimer {
 public:
  HImgTickTimer();
  ~HImgTickTimer();
  HImgTickTimer(const HImgTickTimer&) = delete;
  HImgTickTimer& operator=(const HImgTickTimer&) = delete;

  // False for a period or resolution outside 1..1000 ms.
  bool Configure(int32_t periodMs, int32_t resolutionMs);
  bool Start();
  void Stop();
  bool IsRunning() const { return m_thread != nullptr; }
  HOperationSystem::HSemaphore* Semaphore() { return &m_tick; }
  int64_t Ticks() const { return m_ticks.load(); }

 private:
  friend class HImgTickThread;
  void Tick();
  HOperationSystem::HSemaphore m_tick;
  std::atomic<int32_t> m_periodMs{16};
  std::atomic<int64_t> m_ticks{0};
  std::unique_ptr<HImgTickThread> m_thread;
};
