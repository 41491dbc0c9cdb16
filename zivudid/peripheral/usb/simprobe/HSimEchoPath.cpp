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
  if (in(kFlowThresholdAddress)) {
    uint32_t& entry = m_flowThresholds[(address - kFlowThresholdAddress) / 4];
    m_flowEntries += static_cast<int32_t>(value != 0) - static_cast<int32_t>(entry != 0);
    const bool changed = entry != value;
    entry = value;
    return changed;
  }
  return false;
}

void HSimEchoPath::ApplyFlow(uint8_t* line) const {
  if (m_flowEntries == 0) return;
  // What the phantom sends where nothing flows.
  constexpr uint8_t kStill = 0x7F, kFloorPower = 1;
  for (size_t k = 0; k < kEntries; ++k) {
    uint8_t& power = line[kEntries + k];
    if (static_cast<uint64_t>(power) * m_flowThresholds[k] >= kFlowCut) continue;
    line[k] = kStill;
    power = std::min(power, kFloorPower);
  }
}

void HSimEchoPath::Apply(Kind kind, uint8_t* echo, int32_t count, int32_t span) const {
  const Half& h = Of(kind);
  if (span <= 0 || count <= 0) return;
  if (h.sentStale) h.MakeSent();
  if (span != m_startsSpan) {
    // Sample s lies in depth entry s × 256 / span: entry e begins at
    // ceil(e × span / 256).
    for (int32_t e = 0; e < kEntries; ++e)
      m_starts[static_cast<size_t>(e)] = static_cast<int32_t>((static_cast<int64_t>(e) * span + kEntries - 1) / kEntries);
    m_startsSpan = span;
  }
  const int32_t* starts = m_starts.data();
  for (int32_t e = 0; e < kEntries && starts[e] < count; ++e) {
    // The samples past the span keep the last entry.
    const int32_t next = e + 1 < kEntries ? starts[e + 1] : count;
    const uint8_t* sent = h.sent[static_cast<size_t>(e)].data();
    for (uint8_t *p = echo + starts[e], *const stop = echo + (next < count ? next : count); p < stop; ++p)
      *p = sent[*p];
  }
}

void HSimEchoPath::Half::SetGain(size_t i, uint32_t entry) {
  const int16_t levels = LevelsOf(entry);
  if (levels != gainLevels[i] || (entry != 0) != gainNonZero[i]) sentStale = true;
  gainLevels[i] = levels;
  gainEntries += static_cast<int32_t>(entry != 0) - static_cast<int32_t>(gainNonZero[i]);
  gainNonZero[i] = entry != 0;
}

void HSimEchoPath::Half::SetCurve(size_t i, uint32_t entry) {
  const uint8_t level = EchoLevel(static_cast<int32_t>(entry));
  if (level != curve[i] || (entry != 0) != curveNonZero[i]) sentStale = true;
  curve[i] = level;
  curveEntries += static_cast<int32_t>(entry != 0) - static_cast<int32_t>(curveNonZero[i]);
  curveNonZero[i] = entry != 0;
}

void HSimEchoPath::SetTransmitLevels(int32_t levels) {
  for (Half* h : {&m_b, &m_m}) {
    if (h->transmitLevels == levels) continue;
    h->transmitLevels = levels;
    h->sentStale = true;
  }
}

void HSimEchoPath::Half::MakeSent() const {
  for (size_t e = 0; e < kEntries; ++e) {
    const int32_t gain = gainEntries > 0 ? gainLevels[e] : 0;
    for (int32_t v = 0; v < 256; ++v) {
      const uint8_t level = EchoLevel(v + gain + (v > 0 ? transmitLevels : 0));
      sent[e][static_cast<size_t>(v)] = curveEntries > 0 ? curve[level] : level;
    }
  }
  sentStale = false;
}
