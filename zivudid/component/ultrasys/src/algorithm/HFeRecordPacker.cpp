#include "zivudid/component/ultrasys/src/algorithm/HFeRecordPacker.h"

#include <cstring>

#include "pal/HMonotonicClock.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"

uint32_t HFeStampClock::Now() {
  std::lock_guard<std::mutex> guard(m_lock);
  const int64_t nowMs = HOperationSystem::GetMonotonicClock().NowMs();
  if (!m_started) {
    m_started = true;
    m_originMs = nowMs;
  }
  // Wraps on purpose after about 24 days, like the counter it stands for.
  uint32_t t = static_cast<uint32_t>(static_cast<uint64_t>(nowMs - m_originMs) * 2u);
  if (t < m_last) t = m_last + 20;
  m_last = t;
  return t;
}

namespace {
HFeStampClock& ProcessStampClock() {
  static HFeStampClock clock;
  return clock;
}

// bytes 0-1 zero, 2-3 the high half, 4-5 the low half, 6-7 zero
uint8_t* PutHeader(uint8_t* out, uint32_t t) {
  const uint8_t header[8] = {0,
                             0,
                             static_cast<uint8_t>(t >> 16),
                             static_cast<uint8_t>(t >> 24),
                             static_cast<uint8_t>(t),
                             static_cast<uint8_t>(t >> 8),
                             0,
                             0};
  std::memcpy(out, header, sizeof header);
  return out + sizeof header;
}

int32_t Pack(const uint8_t* source, uint32_t sourceBytes, uint8_t* out, HFeStampClock& clock, int32_t count,
             int32_t bytes) {
  if (!source || !out || static_cast<uint64_t>(sourceBytes) < static_cast<uint64_t>(count) * static_cast<uint64_t>(bytes))
    return 0;
  uint8_t* at = out;
  for (int32_t i = 0; i < count; ++i) {
    at = PutHeader(at, clock.Now());
    std::memcpy(at, source + static_cast<size_t>(i) * static_cast<size_t>(bytes), static_cast<size_t>(bytes));
    at += bytes;
  }
  return static_cast<int32_t>(at - out);
}
}  // namespace

uint32_t FeTimestamp() {
  const uint32_t t = ProcessStampClock().Now();
  return t << 16 | t >> 16;
}

int32_t FeLinesPerBlock(int32_t linkType) { return linkType == 4 || linkType == 5 ? 16 : 4; }

int32_t PackLineRecords(const uint8_t* source, uint32_t sourceBytes, uint8_t* out, HFeStampClock& clock,
                        int32_t linkType) {
  return Pack(source, sourceBytes, out, clock, FeLinesPerBlock(linkType), kFeLineBytes);
}
int32_t PackLineRecords(const uint8_t* source, uint32_t sourceBytes, uint8_t* out) {
  return PackLineRecords(source, sourceBytes, out, ProcessStampClock(), HProbeLink::GetInstance().GetLinkType());
}

int32_t PackSampleRecords(const uint8_t* source, uint32_t sourceBytes, uint8_t* out, HFeStampClock& clock) {
  return Pack(source, sourceBytes, out, clock, kFeSampleCount, kFeSampleBytes);
}
int32_t PackSampleRecords(const uint8_t* source, uint32_t sourceBytes, uint8_t* out) {
  return PackSampleRecords(source, sourceBytes, out, ProcessStampClock());
}
