#include "zivudid/peripheral/usb/simprobe/HSimEchoPath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
  h.Prepare(count, span);
  const int16_t* gain = h.gainOf.data();
  const bool curve = !h.curveIsLevel;
  const uint8_t* sent = h.sent.data();
  int32_t s = 0;
#if defined(__SSE2__)
  // The gain and the clip to 0..254 sixteen samples at a step (a saturating
  // pack to 0..255, then at most 254). The curve is looked up from the
  // step's levels while they are at hand, eight sent bytes put together and
  // stored at once: looked up a byte at a time from the stored line, it was
  // most of the simulated probe's echo work.
  // The supply's levels go to every echo that is not empty.
  const __m128i zero = _mm_setzero_si128(), top = _mm_set1_epi8(static_cast<char>(254));
  const __m128i supply = _mm_set1_epi16(static_cast<int16_t>(h.transmitLevels));
  for (; s + 16 <= count; s += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(echo + s));
    const __m128i vlo = _mm_unpacklo_epi8(v, zero), vhi = _mm_unpackhi_epi8(v, zero);
    const __m128i lo = _mm_add_epi16(_mm_add_epi16(vlo, _mm_and_si128(_mm_cmpgt_epi16(vlo, zero), supply)),
                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(gain + s)));
    const __m128i hi = _mm_add_epi16(_mm_add_epi16(vhi, _mm_and_si128(_mm_cmpgt_epi16(vhi, zero), supply)),
                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(gain + s + 8)));
    const __m128i levels = _mm_min_epu8(_mm_packus_epi16(lo, hi), top);
    if (!curve) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(echo + s), levels);
      continue;
    }
    alignas(16) uint8_t level[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(level), levels);
    const auto eight = [sent](const uint8_t* l) {
      const auto at = [sent, l](int32_t k) { return static_cast<uint64_t>(sent[l[k]]) << (8 * k); };
      return at(0) | at(1) | at(2) | at(3) | at(4) | at(5) | at(6) | at(7);
    };
    const uint64_t low = eight(level), high = eight(level + 8);
    std::memcpy(echo + s, &low, sizeof low);
    std::memcpy(echo + s + 8, &high, sizeof high);
  }
#endif
  for (int32_t i = s; i < count; ++i) {
    const uint8_t level = EchoLevel(echo[i] + gain[i] + (echo[i] > 0 ? h.transmitLevels : 0));
    echo[i] = curve ? sent[level] : level;
  }
}

void HSimEchoPath::Half::Prepare(int32_t count, int32_t span) const {
  if (!stale && span == gainOfSpan && static_cast<size_t>(count) <= gainOf.size()) return;
  // Sample s lies in depth entry s x 256 / span; the samples past the span
  // keep the last entry.
  const size_t n = std::max(static_cast<size_t>(count), span == gainOfSpan ? gainOf.size() : 0);
  gainOf.resize(n);
  for (size_t s = 0; s < n; ++s) {
    const auto e = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(s) * kEntries / span, kEntries - 1));
    gainOf[s] = gainEntries > 0 ? gainLevels[e] : 0;
  }
  gainOfSpan = span;
  curveIsLevel = true;
  for (int32_t v = 0; v < 256; ++v) {
    const uint8_t level = EchoLevel(v);
    sent[static_cast<size_t>(v)] = curveEntries > 0 ? curve[level] : level;
    curveIsLevel = curveIsLevel && sent[static_cast<size_t>(v)] == level;
  }
  stale = false;
}

void HSimEchoPath::Half::SetGain(size_t i, uint32_t entry) {
  const int16_t levels = LevelsOf(entry);
  if (levels != gainLevels[i] || (entry != 0) != gainNonZero[i]) stale = true;
  gainLevels[i] = levels;
  gainEntries += static_cast<int32_t>(entry != 0) - static_cast<int32_t>(gainNonZero[i]);
  gainNonZero[i] = entry != 0;
}

void HSimEchoPath::Half::SetCurve(size_t i, uint32_t entry) {
  const uint8_t level = EchoLevel(static_cast<int32_t>(entry));
  if (level != curve[i] || (entry != 0) != curveNonZero[i]) stale = true;
  curve[i] = level;
  curveEntries += static_cast<int32_t>(entry != 0) - static_cast<int32_t>(curveNonZero[i]);
  curveNonZero[i] = entry != 0;
}

void HSimEchoPath::SetTransmitLevels(int32_t levels) { m_b.transmitLevels = m_m.transmitLevels = levels; }

