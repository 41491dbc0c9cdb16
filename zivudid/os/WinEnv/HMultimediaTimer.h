#pragma once
// A precise periodic timer: the callback runs on the timer's own thread every
// `delay` milliseconds. On this host the periods come from the platform
// layer's tick thread (absolute deadlines, whole 10-ms ticks); the resolution
// is checked against the range the host offers and kept.
#include <cstdint>

using HMultimediaTimerCallback = void (*)();

class HMultimediaTimer {
 public:
  // The periods, in milliseconds, the host accepts as a resolution.
  static constexpr uint32_t kMinPeriod = 1;
  static constexpr uint32_t kMaxPeriod = 1000000;

  HMultimediaTimer();
  // Stops the timer first.
  ~HMultimediaTimer();
  HMultimediaTimer(const HMultimediaTimer&) = delete;
  HMultimediaTimer& operator=(const HMultimediaTimer&) = delete;

  // False when the resolution lies outside kMinPeriod..kMaxPeriod or there is
  // no callback; otherwise keeps the three values.
  bool InitTimer(uint32_t delay, uint32_t resolution, HMultimediaTimerCallback callback);
  // Stops a running timer, then starts a periodic one; true when it runs.
  bool StartTimer();
  void StopTimer();
  bool IsActive() const;
  // Id of the running timer, 0 when none.
  uint32_t TimerId() const;

 private:
  struct Record;
  Record* m_record;
};
