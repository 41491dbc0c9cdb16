#include "zivudid/peripheral/usb/simprobe/HSimRawChannels.h"

#include <algorithm>
#include <cmath>

namespace {
uint64_t RawMix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}
// 0 .. 1 from a hash.
double RawUnit(uint64_t x) { return static_cast<double>(RawMix(x) >> 11) / static_cast<double>(1ull << 53); }
}  // namespace

HSimRawChannels::HSimRawChannels(uint64_t seed) : m_seed(seed) {
  for (int32_t c = 0; c < kGroups; ++c) m_gain[c] = 0.8 + 0.45 * RawUnit(seed * 131 + static_cast<uint64_t>(c));
}

bool HSimRawChannels::Capture(bool signal, uint8_t* out, size_t bytes) {
  if (m_running || !out) return false;
  const int32_t take = m_captures++;
  const size_t n = std::min(bytes, kBytes);
  for (size_t i = 0; i < n; ++i) {
    const int32_t group = static_cast<int32_t>(i % kLineBytes / 16);
    // Noise of a few levels, different at every capture.
    const double noise = RawUnit(m_seed ^ (static_cast<uint64_t>(take) << 40) ^ (i * 0x2545F4914F6CDD1Dull));
    const double level = signal ? kToneLevel * m_gain[group] + (noise - 0.5) * 16 : 3 + noise * 6;
    out[i] = static_cast<uint8_t>(std::clamp(std::lround(level), 0l, 255l));
  }
  return true;
}
