#include "zivudid/application/UltraSys/FeCalc/HFeConvert.h"

#include <cmath>
#include <cstring>

#include "pal/HMonotonicClock.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"

uint32_t HFeStampClock::Now() {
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

int32_t Pack(const uint8_t* source, uint8_t* out, HFeStampClock& clock, int32_t count, int32_t bytes) {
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

int32_t PackRecords(const uint8_t* source, uint8_t* out, HFeStampClock& clock) {
  return Pack(source, out, clock, 256, 8);
}
int32_t PackRecords(const uint8_t* source, uint8_t* out) { return PackRecords(source, out, ProcessStampClock()); }

int32_t PackBlocks(const uint8_t* source, uint8_t* out, HFeStampClock& clock, int32_t linkType) {
  return Pack(source, out, clock, linkType == 4 || linkType == 5 ? 16 : 4, 512);
}
int32_t PackBlocks(const uint8_t* source, uint8_t* out) {
  return PackBlocks(source, out, ProcessStampClock(), HProbeLink::GetInstance().GetLinkType());
}

void CalcLineWindow(int32_t start, int32_t end, int32_t aperture, int32_t step, int32_t& first, int32_t& last) {
  const int32_t a = aperture & 0xFF, s = step & 0xFF;
  first = s + start - a / 2;
  const int32_t e = end + a / 2 - s + 1;
  last = s != 0 ? (e - first) % s + e : e;
}

int32_t GainList(float* out) {
  GainListN(out, 54);
  return 100;
}

void GainListN(float* out, int32_t n) {
  for (int32_t k = 0; k < n; ++k) out[k] = static_cast<float>(k) * 100.0f / 53.0f;
}

double ScaleVelocity(int32_t level, double lo, double hi) {
  if (lo <= 0 || hi <= 0) return 0.0;
  return std::pow(10.0, (std::log10(hi) - std::log10(lo)) / 29.0 * level + std::log10(lo)) / 100.0;
}

int32_t CalcPrfLevel2(int32_t mode, double a, double b, double c, bool secondForm) {
  if (mode != (secondForm ? 7 : 10) || a == 0 || b == 0) return 0;
  const double x = (1.0 / a - 1.0 / b) * c;
  if (x > 1) return 1;
  return x < 1 ? 2 : 0;
}

double CalcVelocityLevel(int32_t level) { return (level * 4800.0 / 29.0 + 150.0) / 1000.0; }

double CalcCmPrt(double xMs, int32_t userPrtMs) {
  static constexpr double kTable[] = {2, 4, 6, 8, 12, 16};
  double ms = std::ceil(xMs);
  for (double t : kTable)
    if (xMs <= t) {
      ms = t;
      break;
    }
  if (ms < userPrtMs) ms = userPrtMs;
  return ms / 1000.0;
}
