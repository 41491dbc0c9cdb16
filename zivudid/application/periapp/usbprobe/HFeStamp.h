#pragma once
// The front end's time stamps and the packing of raw time-line data into
// stamped records: the probe link stamps each M line and each PW sample as
// it arrives, so that the engine can order and space them.
#include <cstdint>
#include <cstring>
#include <mutex>

#include "pal/HMonotonicClock.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"

class HFeStamp {
 public:
  static HFeStamp& Instance() {
    static HFeStamp stamp;
    return stamp;
  }
  // Half milliseconds since the first call, never decreasing (a clock that
  // went back yields the previous value + 20); the 16-bit halves exchanged.
  uint32_t Next() {
    std::lock_guard<std::mutex> guard(m_lock);
    int64_t now = HOperationSystem::GetMonotonicClock().NowMs();
    if (!m_started) {
      m_origin = now;
      m_started = true;
    }
    auto t = static_cast<uint32_t>((now - m_origin) * 2);
    if (t < m_last) t = m_last + 20;
    m_last = t;
    return t << 16 | t >> 16;
  }
  // Forgets the origin (tests).
  void Restart() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_started = false;
    m_last = 0;
  }

 private:
  std::mutex m_lock;
  bool m_started = false;
  int64_t m_origin = 0;
  uint32_t m_last = 0;
};

// An 8-byte record header: zeros, the stamp at byte 2, zeros.
inline void PutStampHeader(uint8_t* out) {
  uint32_t s = HFeStamp::Instance().Next();
  std::memset(out, 0, 8);
  for (int32_t i = 0; i < 4; ++i) out[2 + i] = static_cast<uint8_t>(s >> (8 * i));
}

// 256 PW samples of 8 bytes -> 256 records of 16 bytes; answers 4096.
inline int32_t PackRecords(const uint8_t* source, uint8_t* out) {
  for (int32_t i = 0; i < 256; ++i) {
    PutStampHeader(out + i * 16);
    std::memcpy(out + i * 16 + 8, source + i * 8, 8);
  }
  return 4096;
}

// M blocks of 512 bytes -> records of 520 bytes: 16 blocks from a USB or
// wireless probe, 4 otherwise; answers the bytes written.
inline int32_t PackBlocks(const uint8_t* source, uint8_t* out) {
  int32_t link = HProbeLink::GetInstance().GetLinkType();
  int32_t n = (link == 4 || link == 5) ? 16 : 4;
  for (int32_t i = 0; i < n; ++i) {
    PutStampHeader(out + i * 520);
    std::memcpy(out + i * 520 + 8, source + i * 512, 512);
  }
  return n * 520;
}
