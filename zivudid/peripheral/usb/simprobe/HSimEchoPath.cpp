#include "zivudid/peripheral/usb/simprobe/HSimEchoPath.h"

#include <algorithm>
#include <cmath>

namespace {

// A gain entry as the echo levels it adds: the samples are log-compressed,
// so a linear gain moves them by its decibels. A zero entry silences.
int16_t LevelsOf(uint32_t entry) {
  if (entry == 0) return -255;
  const double db = 20.0 * std::log10(static_cast<double>(entry) / 1024.0);
  return static_cast<int16_t>(std::clamp(std::lround(db * HSimEchoPath::kLevelsPerDb), -255L, 255L));
}

// 0xFF marks a lost sensor: no echo sample reaches it.
uint8_t EchoLevel(int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 254)); }

}  // namespace

bool HSimEchoPath::Write(uint32_t address, uint32_t value) {
  const auto in = [address](uint32_t base) { return address >= base && address < base + 4 * kEntries; };
  if (in(kGainAddress)) {
    const size_t i = (address - kGainAddress) / 4;
    m_b.SetGain(i, value & 0xFFFFu);
    m_m.SetGain(i, value >> 16);
    return true;
  }
  if (in(kCurveAddress)) {
    const size_t i = (address - kCurveAddress) / 4;
    m_b.SetCurve(i, value & 0xFFFFu);
    m_m.SetCurve(i, value >> 16);
    return true;
  }
  return false;
}

void HSimEchoPath::Apply(Kind kind, uint8_t* echo, int32_t count, int32_t span) const {
  const Half& h = Of(kind);
  if (span <= 0) return;
  for (int32_t s = 0; s < count; ++s) {
    int32_t v = echo[s];
    if (h.gainEntries > 0) v += h.gainLevels[static_cast<size_t>(std::min(s * kEntries / span, kEntries - 1))];
    v = EchoLevel(v);
    if (h.curveEntries > 0) v = h.curve[static_cast<size_t>(v)];
    echo[s] = static_cast<uint8_t>(v);
  }
}

void HSimEchoPath::Half::SetGain(size_t i, uint32_t entry) {
  gainLevels[i] = LevelsOf(entry);
  gainEntries += static_cast<int32_t>(entry != 0) - static_cast<int32_t>(gainNonZero[i]);
  gainNonZero[i] = entry != 0;
}

void HSimEchoPath::Half::SetCurve(size_t i, uint32_t entry) {
  curve[i] = EchoLevel(static_cast<int32_t>(entry));
  curveEntries += static_cast<int32_t>(entry != 0) - static_cast<int32_t>(curveNonZero[i]);
  curveNonZero[i] = entry != 0;
}
