#pragma once
// The 10-ms tick thread and the host's timers and clocks.
#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "pal/HPALBase.h"

namespace HOperationSystem {

// One thread that wakes every 10 ms on absolute deadlines of the monotonic
// clock and calls its registered clients; it needs no display. It starts with
// the first client and runs until Shutdown or the end of the program.
class HTickThread {
 public:
  using Callback = void (*)(void* context, uint64_t cookie);

  static HTickThread& Instance();
  ~HTickThread();
  HTickThread(const HTickThread&) = delete;
  HTickThread& operator=(const HTickThread&) = delete;

  // Calls callback(context, cookie) every periodTicks ticks (at least 1).
  // Answers the registration's id, 0 when the thread could not start.
  uint64_t Add(Callback callback, void* context, uint64_t cookie, uint32_t periodTicks);
  // After Remove returns the callback does not run any more, unless Remove
  // was called by that very callback.
  void Remove(uint64_t registration);
  int32_t ClientCount();
  // Ticks since the thread first started.
  uint64_t Ticks() const { return m_ticks.load(std::memory_order_acquire); }
  bool IsTickThread() const;
  // Stops the thread (clients stay registered and run again on the next Add).
  void Shutdown();

 private:
  HTickThread();
  struct Client {
    uint64_t id;
    Callback callback;
    void* context;
    uint64_t cookie;
    uint32_t period;
    uint32_t countdown;
  };
  static void* Main(void* self);
  void Loop();
  bool StartLocked();

  std::mutex m_lock;
  std::condition_variable m_idle;  // notified after each callback
  std::vector<Client> m_clients;
  std::vector<Client> m_due;  // used by the tick thread only
  uint64_t m_nextId = 1;
  uint64_t m_current = 0;     // registration being called
  bool m_running = false;
  bool m_stop = false;
  pthread_t m_thread{};
  std::atomic<uint64_t> m_ticks{0};
};

// A periodic timer on the tick thread. Periods are whole ticks: a period in
// milliseconds is rounded up to the next multiple of 10 (at least 10).
class HPosixTimer : public HTimerBase {
 public:
  HPosixTimer(HTimerClient* client, uint32_t periodMs, bool start);
  ~HPosixTimer() override;
  int32_t Start() override;
  int32_t Stop() override;

  bool IsRunning();
  uint32_t TimerId() const { return m_timerId.load(std::memory_order_acquire); }
  uint32_t PeriodTicks() const { return m_periodTicks; }
  // The call-back: a firing of any id but the current one is ignored.
  static void Fire(void* self, uint64_t timerId);

 private:
  HTimerClient* m_client;
  uint32_t m_periodTicks;
  std::mutex m_lock;
  std::atomic<uint32_t> m_timerId{0};
  uint64_t m_registration = 0;
  bool m_running = false;
};

// 10-ms ticks of the monotonic clock.
class HPosixTickClock : public HTickClockBase {
 public:
  uint32_t GetTicks() override;
};

// The host's clock: reads the local time; writing needs the privilege to set
// the system clock and answers 1 without it.
class HSystemHostClock : public HHostClock {
 public:
  int32_t ReadLocal(HLocalTime& now) override;
  int32_t WriteLocal(const HLocalTime& when) override;
};

class HPosixRealTimeClock : public HRealTimeClockBase {
 public:
  explicit HPosixRealTimeClock(HHostClock& host) : m_host(host) {}
  int32_t GetDate(int32_t* year, int32_t* month, int32_t* day) override;
  int32_t SetDate(int32_t year, int32_t month, int32_t day) override;
  int32_t GetTime(int32_t* hour, int32_t* minute, int32_t* second, int32_t* millisecond) override;
  int32_t SetTime(int32_t hour, int32_t minute, int32_t second, int32_t millisecond) override;

 private:
  HHostClock& m_host;
};

}  // namespace HOperationSystem
