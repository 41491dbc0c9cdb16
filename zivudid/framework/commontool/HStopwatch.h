#pragma once
// The process-wide high-resolution timer and the stopwatch over it. The
// installed timer is the clock that tests replace to drive time by hand.
#include <cstdint>

class HCommonTimerImp {
 public:
  virtual ~HCommonTimerImp() = default;
  // Time since the timer's origin, as whole seconds and the microseconds left.
  virtual void GetElapsed(uint32_t& seconds, uint32_t& microseconds) = 0;
  virtual void Start() = 0;
  virtual void Stop() = 0;
  // Returns after at least n microseconds; answers the microseconds that passed.
  virtual uint32_t WaitMicroseconds(uint32_t n) = 0;
  virtual void WaitOneMicrosecond() = 0;
};

// In place until the platform start-up installs the real timer: does nothing,
// and GetElapsed leaves its outputs as the caller set them.
class UPesudoCommonTimerImp : public HCommonTimerImp {
 public:
  void GetElapsed(uint32_t&, uint32_t&) override {}
  void Start() override {}
  void Stop() override {}
  uint32_t WaitMicroseconds(uint32_t) override { return 0; }
  void WaitOneMicrosecond() override {}
};

// The host's monotonic clock. Waits spin, so that waits of a few
// microseconds are exact; they are meant for short waits only.
class HMonotonicCommonTimerImp : public HCommonTimerImp {
 public:
  HMonotonicCommonTimerImp();
  void GetElapsed(uint32_t& seconds, uint32_t& microseconds) override;
  void Start() override {}
  void Stop() override {}
  uint32_t WaitMicroseconds(uint32_t n) override;
  void WaitOneMicrosecond() override { WaitMicroseconds(1); }

 private:
  int64_t m_originNs;
};

// The name the rest of the system knows the host timer by.
using HWin32CommonTimerImp = HMonotonicCommonTimerImp;

// A timer that moves only when told to: for tests.
class HManualCommonTimerImp : public HCommonTimerImp {
 public:
  void GetElapsed(uint32_t& seconds, uint32_t& microseconds) override;
  void Start() override {}
  void Stop() override {}
  uint32_t WaitMicroseconds(uint32_t n) override;
  void WaitOneMicrosecond() override { WaitMicroseconds(1); }
  void Advance(uint64_t microseconds) { m_nowUs += microseconds; }
  uint64_t NowMicroseconds() const { return m_nowUs; }

 private:
  uint64_t m_nowUs = 0;
};

// The installed timer; installing none puts the pseudo timer back.
HCommonTimerImp& GetCommonTimer();
void InstallCommonTimer(HCommonTimerImp* timer);
inline void SetCommonTimer(HCommonTimerImp* timer) { InstallCommonTimer(timer); }
// The host timer, created on first use.
HCommonTimerImp& GetMonotonicCommonTimer();
// Spins for n microseconds on the installed timer.
uint32_t CommonTimerWait(uint32_t n);

class HStopwatch {
 public:
  void Start();
  void Stop();
  void Elapsed(uint32_t& seconds, uint32_t& microseconds) const;
  void WaitMicroseconds(uint32_t n);
  bool IsRunning() const { return m_running != 0; }

 private:
  uint32_t m_startSeconds = 0;
  uint32_t m_startMicroseconds = 0;
  int32_t m_running = 0;
};
