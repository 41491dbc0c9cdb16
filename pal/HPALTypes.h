#pragma once
// Conventions of the platform layer: result codes, time-outs in 10-ms ticks,
// thread priority codes, and the opaque waitable object.
#include <cstdint>

namespace HOperationSystem {

// Results of every operation of the layer.
constexpr int32_t PAL_OK = 0;
constexpr int32_t PAL_FAILED = 1;    // the operating-system call failed
constexpr int32_t PAL_TIMEOUT = 2;   // the time-out expired
constexpr int32_t PAL_FULL = 3;      // pipe or mailbox full, no waiting asked
constexpr int32_t PAL_EMPTY = 4;     // pipe empty, no waiting asked

// Time-outs and sleeps count ticks of 10 ms.
constexpr int32_t PAL_TICK_MS = 10;
constexpr int32_t PAL_NO_WAIT = 0;
constexpr int32_t PAL_WAIT_FOREVER = -1;

// Thread priority codes.
constexpr int32_t PAL_PRIORITY_HIGHEST = -100;
constexpr int32_t PAL_PRIORITY_ABOVE_NORMAL = -99;
constexpr int32_t PAL_PRIORITY_NORMAL = -98;
constexpr int32_t PAL_PRIORITY_BELOW_NORMAL = -97;
constexpr int32_t PAL_PRIORITY_IDLE = -96;

// How long Terminate and task destruction wait for a thread to end after
// asking it to stop.
constexpr int32_t PAL_TERMINATE_WAIT_TICKS = 300;

// Most objects one wait may name.
constexpr int32_t PAL_MAX_WAIT_OBJECTS = 64;

// Something a thread can wait for: an event, a semaphore, the end of a task,
// a mailbox with messages waiting. Made and understood only by the factory.
class HWaitable {
 public:
  virtual ~HWaitable() = default;
};

// A client of a periodic timer; called on the timer's thread.
class HTimerClient {
 public:
  virtual ~HTimerClient() = default;
  virtual void OnTimer() = 0;
};

// A local date and time as the host clock reads and writes it.
struct HLocalTime {
  int32_t year = 0;
  int32_t month = 0;
  int32_t day = 0;
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
  int32_t millisecond = 0;
};

// The host's clock. Reading and writing go through this interface, so that
// tests never change the machine's time.
class HHostClock {
 public:
  virtual ~HHostClock() = default;
  // 0 when read; 1 otherwise.
  virtual int32_t ReadLocal(HLocalTime& now) = 0;
  // 0 when the host took the new time; 1 when it refused.
  virtual int32_t WriteLocal(const HLocalTime& when) = 0;
};

}  // namespace HOperationSystem
