#pragma once
// The bitstream frame service: frames of probes that stream instead of
// going through the USB probe manager (wireless probes). This build has no
// receiving side yet, so its reads find nothing queued and say so after
// their wait.
#include <atomic>
#include <cstdint>

#include "pal/HEvent.h"

class HH264LiveStream {
 public:
  static HH264LiveStream* GetInstance();
  static void DestroyInstance();

  void Start() { m_started = true; }
  void SetRunning() { m_started = true; }
  void Stop();
  bool IsStarted() const { return m_started.load(); }
  // A frame (the result codes of the USB probe manager's read, 4 for a
  // wireless B frame) within 500 ms, or -1.
  int32_t ReadFrame(uint8_t* buffer, int32_t capacity, int32_t* a, int32_t* b, int32_t mode);
  // A time-line block (1 M, 3 Zivudid) within timeoutTicks, or -1.
  int32_t ReadTimeLine(uint8_t* buffer, int32_t capacity, int32_t timeoutTicks);

 private:
  HH264LiveStream() = default;
  std::atomic<bool> m_started{false};
  HOperationSystem::HEvent m_frameQueued{false, true};
  HOperationSystem::HEvent m_blockQueued{false, true};
};
