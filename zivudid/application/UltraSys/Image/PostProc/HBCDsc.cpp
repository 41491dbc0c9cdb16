#include "zivudid/application/UltraSys/Image/PostProc/HBCDsc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "zivudid/application/UltraSys/Image/Algm/HCPhaseSmoothAlgm.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscCoefCtrl.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"

namespace {

// The lines of the table's slot that lie in [first, last): where they start
// among the entries and how many entries they hold.
struct EntryRange {
  size_t start = 0;
  size_t count = 0;
};

EntryRange LinesOf(const std::array<int32_t, DSC_MAX_LINES>& counts, float firstLine, float lastLine, size_t tableSize) {
  // A line's entries fill the way to the next line: a range that starts
  // part of the way along a line starts at the next, so that nothing is
  // drawn outside it (the colour box's line range is seldom whole lines).
  const int32_t first = std::clamp(static_cast<int32_t>(std::ceil(firstLine)), 0, DSC_MAX_LINES);
  const int32_t last = std::clamp(static_cast<int32_t>(lastLine), first, DSC_MAX_LINES);
  EntryRange r;
  for (int32_t i = 0; i < first; ++i) r.start += static_cast<size_t>(std::max(counts[static_cast<size_t>(i)], 0));
  for (int32_t i = first; i < last; ++i) r.count += static_cast<size_t>(std::max(counts[static_cast<size_t>(i)], 0));
  r.start = std::min(r.start, tableSize);
  r.count = std::min(r.count, tableSize - r.start);
  return r;
}

template <typename Lookup>
uint32_t Bilinear(const DscCoefEntry& e, const uint8_t* lines, int32_t sampleOffset, Lookup lookup) {
  const uint8_t* a = lines + static_cast<size_t>(e.line) * DSC_LINE_PITCH + (e.sample - sampleOffset);
  const uint8_t* b = a + DSC_LINE_PITCH;
  return lookup(a[0]) * e.w00 + lookup(a[1]) * e.w01 + lookup(b[0]) * e.w10 + lookup(b[1]) * e.w11;
}

uint32_t Same(uint8_t v) { return v; }

uint8_t SaturateByte(int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }
uint8_t SaturateSigned(int32_t v) { return static_cast<uint8_t>(static_cast<int8_t>(std::clamp(v, -128, 127))); }

}  // namespace

HColourDsc::HColourDsc() {
  // The same tables the colour phase smoothing averages with.
  const HPhaseTables tables;
  m_cos = tables.cos;
  m_sin = tables.sin;
  m_phase = tables.angle;
}

void HColourDsc::Refresh(const HBeImgRecord& R, bool power) {
  const int32_t link = HProbeLink::GetInstance().GetLinkType();
  const bool probeLink = link == 4 || link == 5;
  const bool empty = m_window.firstLine == 0 && m_window.lastLine == 0;
  // A table built anew (another layout scales the picture, so the colour
  // lines land on other pixels) is taken even when the box stays.
  bool rebuild = !m_built || power != m_powerList || R.colourWindowChanged || empty || !(m_window == R.colourWindow) ||
                 m_tableStamp != R.colourTableStamp;
  if (!probeLink) rebuild = rebuild || !(m_view == R.viewRect);
  if (!rebuild) return;
  m_window = R.colourWindow;
  m_view = R.viewRect;
  m_tableStamp = R.colourTableStamp;
  m_powerList = power;
  m_built = true;
  const int32_t first = m_window.firstSample;
  int32_t bound = std::min(m_window.lastSample, first + 255);
  if (!power && R.colourSampleCount >= 257 && R.colourSampleCount <= 511) bound = std::min(m_window.lastSample, 511);
  m_entries.clear();
  const EntryRange range = LinesOf(R.colourLineCounts, m_window.firstLine, m_window.lastLine, R.colourTable.size());
  for (size_t i = range.start; i < range.start + range.count; ++i) {
    const DscCoefEntry& e = R.colourTable[i];
    if (e.sample >= first && e.sample + 1 < bound) m_entries.push_back(e);
  }
}

void HColourDsc::ConvertVelocity(uint8_t* out, HBeImgRecord& R, const uint8_t* lines) {
  Refresh(R, false);
  R.colourWindowChanged = false;
  if (m_entries.size() < 3) return;
  const size_t n = m_entries.size() & ~static_cast<size_t>(1);
  std::memset(out, 0, DSC_PIXELS);
  const int32_t offset = R.colourSampleCount >= 512 ? m_window.firstSample : 0;
  const int32_t T = R.colourThreshold;
  auto cosOf = [this](uint8_t q) { return static_cast<uint32_t>(m_cos[q]); };
  auto sinOf = [this](uint8_t q) { return static_cast<uint32_t>(m_sin[q]); };
  for (size_t i = 0; i < n; ++i) {
    const DscCoefEntry& e = m_entries[i];
    const uint32_t c = DscDiv255(Bilinear(e, lines, offset, cosOf)) & 0xFF;
    const uint32_t d = DscDiv255(Bilinear(e, lines, offset, sinOf)) & 0xFF;
    const int32_t a = static_cast<int8_t>(m_phase[c * 256 + d]);
    if (a < -1 - T) out[e.dst] = static_cast<uint8_t>(((-1 - a) >> 1) - 128);
    else if (a > T) out[e.dst] = static_cast<uint8_t>((a >> 1) - 64);
  }
}

void HColourDsc::ConvertPower(uint8_t* out, const HBeImgRecord& R, const uint8_t* lines) {
  Refresh(R, true);
  if (m_entries.size() < 3) return;
  const size_t n = m_entries.size() & ~static_cast<size_t>(1);
  std::memset(out, 0, DSC_PIXELS);
  // The power lines are laid out as the velocity lines are (sample k at
  // place k, unless the front end sent the window's samples alone): an
  // offset of their own put the power a window's start deeper than the
  // flow it shows.
  const int32_t offset = R.colourSampleCount >= 512 ? m_window.firstSample : 0;
  for (size_t i = 0; i < n; ++i) {
    const DscCoefEntry& e = m_entries[i];
    const int32_t v = static_cast<int32_t>(DscDiv255(Bilinear(e, lines, offset, Same)));
    if (v > R.colourThreshold) out[e.dst] = static_cast<uint8_t>(v - 128);
  }
}

HBCDsc::HBCDsc() : m_picture(DSC_PIXELS), m_second(DSC_PIXELS), m_scratch(DSC_PIXELS) {
  for (size_t k = 0; k < m_third.size(); ++k) m_third[k] = static_cast<uint8_t>(k / 3);
}

void HBCDsc::ConvertFrame(const uint8_t* W, HBeImgRecord* R) {
  ScanConvertB(m_picture.data(), W, R);
  if (R->colourOn) {
    // The second copy follows every line the front end sends, not the
    // lines shown.
    const int32_t secondFirst = std::clamp(R->lineRange.last + 1, 0, DSC_MAX_LINES);
    ScanConvertB(m_second.data(), W + static_cast<size_t>(secondFirst) * DSC_LINE_PITCH, R);
  }
}

void HBCompactTable::Build(uint32_t stamp, const DscCoefEntry* entries, size_t start, size_t count) {
  m_stamp = stamp;
  m_start = start;
  m_count = count;
  ++m_builds;
  m_runs.clear();
  // The entry each pixel shows: the last of the table's order that names it.
  std::vector<int32_t> last(DSC_PIXELS, -1);
  size_t kept = 0;
  for (size_t i = 0; i < count; ++i) {
    const int32_t dst = entries[start + i].dst;
    if (dst < 0 || dst >= DSC_PIXELS) continue;
    kept += last[static_cast<size_t>(dst)] < 0;
    last[static_cast<size_t>(dst)] = static_cast<int32_t>(i);
  }
  // Written in place rather than appended: a table is rebuilt at every
  // depth or width change, and an append per entry costs a call each time
  // the compiler does not inline it.
  m_samples.resize(kept);
  m_weights.resize(kept);
  uint32_t* samples = m_samples.data();
  uint32_t* weights = m_weights.data();
  uint32_t n = 0;
  int32_t previous = -2;  // the pixel of the entry before
  for (int32_t pixel = 0; pixel < DSC_PIXELS; ++pixel) {
    const int32_t at = last[static_cast<size_t>(pixel)];
    if (at < 0) continue;
    const DscCoefEntry& e = entries[start + static_cast<size_t>(at)];
    if (pixel != previous + 1) m_runs.push_back(Run{static_cast<uint32_t>(pixel), n});
    previous = pixel;
    samples[n] = static_cast<uint32_t>(e.line) * DSC_LINE_PITCH + static_cast<uint32_t>(e.sample);
    weights[n] = static_cast<uint32_t>(e.w00) | static_cast<uint32_t>(e.w01) << 8 |
                 static_cast<uint32_t>(e.w10) << 16 | static_cast<uint32_t>(e.w11) << 24;
    m_runs.back().end = ++n;
  }
}

void HBCompactTable::Convert(uint8_t* out, const uint8_t* W, bool clear) const {
  if (clear) std::memset(out, 0, DSC_PIXELS);
  const uint32_t* samples = m_samples.data();
  const uint32_t* weights = m_weights.data();
  size_t i = 0;
  for (const Run& run : m_runs) {
    // Entry i shows pixel o[i].
    uint8_t* o = out + run.pixel - i;
#if defined(__SSE2__)
    // Four entries a step: their sample pairs above and below side by side
    // as 16-bit values, multiplied by their weights and added in pairs
    // (pmaddwd), then the two halves of each entry added: the same sums as
    // below, in a third of the instructions GCC makes of the plain loop.
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi32(128);
    for (; i + 4 <= run.end; i += 4) {
      // Built in registers: four stores read back as one load stall the
      // processor longer than the loop takes.
      auto pairs = [W, samples](size_t at) {
        const uint8_t* a = W + samples[at];
        uint16_t above, below;
        std::memcpy(&above, a, 2);
        std::memcpy(&below, a + DSC_LINE_PITCH, 2);
        return _mm_cvtsi32_si128(static_cast<int32_t>(static_cast<uint32_t>(above) | static_cast<uint32_t>(below) << 16));
      };
      const __m128i s = _mm_unpacklo_epi64(_mm_unpacklo_epi32(pairs(i), pairs(i + 1)),
                                           _mm_unpacklo_epi32(pairs(i + 2), pairs(i + 3)));
      const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + i));
      const __m128 first = _mm_castsi128_ps(_mm_madd_epi16(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(w, zero)));
      const __m128 second = _mm_castsi128_ps(_mm_madd_epi16(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(w, zero)));
      const __m128i sum = _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0))),
                                        _mm_castps_si128(_mm_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1))));
      const __m128i t = _mm_add_epi32(sum, half);
      const __m128i q = _mm_srli_epi32(_mm_add_epi32(t, _mm_srli_epi32(t, 8)), 8);
      // The four values as bytes of one word (each is at most 255), stored
      // at once: the four pixels are neighbours.
      const __m128i b16 = _mm_packs_epi32(q, q);
      const auto four = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(b16, b16)));
      std::memcpy(o + i, &four, sizeof four);
    }
#endif
    for (; i < run.end; ++i) {
      const uint8_t* a = W + samples[i];
      const uint32_t w = weights[i];
      const uint32_t sum = a[0] * (w & 0xFF) + a[1] * ((w >> 8) & 0xFF) + a[DSC_LINE_PITCH] * ((w >> 16) & 0xFF) +
                           a[DSC_LINE_PITCH + 1] * (w >> 24);
      o[i] = static_cast<uint8_t>(DscDiv255(sum));
    }
  }
}

void HBCDsc::ScanConvertTableOrder(uint8_t* out, const uint8_t* W, const DscCoefEntry* entries, size_t count) {
  std::memset(out, 0, DSC_PIXELS);
  for (const DscCoefEntry* e = entries; e != entries + count; ++e)
    out[e->dst] = static_cast<uint8_t>(DscDiv255(Bilinear(*e, W, 0, Same)));
}

void HBCDsc::ScanConvertB(uint8_t* out, const uint8_t* W, HBeImgRecord* R) {
  const int32_t slot = ((R->subFrameIndex[0] % 3) + 3) % 3;
  const bool threeDirections = R->scanKind == 4;
  // One direction converts straight into the picture; three convert into
  // the ring first and show the mean of the last three.
  uint8_t* target = threeDirections ? m_scratch.data() : out;
  {
    HDscTableLock lock;
    const std::vector<DscCoefEntry>& table = R->bTables[static_cast<size_t>(slot)];
    const EntryRange range = LinesOf(R->bLineCounts[static_cast<size_t>(slot)], R->lineRange.firstLine, R->lineRange.lastLine, table.size());
    const uint32_t stamp = R->bTableStamps[static_cast<size_t>(slot)];
    HBCompactTable& compact = m_compact[static_cast<size_t>(slot)];
    Converted* converted = ConversionOf(target);
    if (stamp == 0) {
      ScanConvertTableOrder(target, W, table.data() + range.start, range.count);
      if (converted) *converted = Converted{target, nullptr, 0};
    } else {
      if (!compact.Matches(stamp, range.start, range.count)) compact.Build(stamp, table.data(), range.start, range.count);
      // What the picture holds is still that table's, which writes the same
      // pixels as this one: every pixel it wrote is written again.
      const bool same = converted && converted->table && converted->builds == converted->table->Builds() &&
                        (converted->table == &compact || compact.SamePixels(*converted->table));
      compact.Convert(target, W, !same);
      if (converted) *converted = Converted{target, &compact, compact.Builds()};
    }
  }
  if (!threeDirections) return;
  // The mean of the ring is written over the whole picture.
  ForgetConversion(out);
  for (auto& picture : R->ring)
    if (picture.size() != static_cast<size_t>(DSC_PIXELS)) picture.assign(DSC_PIXELS, 0);
  std::memcpy(R->ring[static_cast<size_t>(slot)].data(), m_scratch.data(), DSC_PIXELS);
  const uint8_t* r0 = R->ring[0].data();
  const uint8_t* r1 = R->ring[1].data();
  const uint8_t* r2 = R->ring[2].data();
  for (int32_t i = 0; i < DSC_PIXELS; ++i) out[i] = m_third[static_cast<size_t>(r0[i] + r1[i] + r2[i])];
}

HBCDsc::Converted* HBCDsc::ConversionOf(const uint8_t* picture) {
  // Only the own pictures: a caller's buffer may have been written since.
  const uint8_t* own[] = {m_picture.data(), m_second.data(), m_scratch.data()};
  for (size_t i = 0; i < m_converted.size(); ++i)
    if (picture == own[i]) return &m_converted[i];
  return nullptr;
}

void HBCDsc::ForgetConversion(const uint8_t* picture) {
  if (Converted* c = ConversionOf(picture)) *c = Converted{};
}

void HBCDsc::ConvertColour(uint8_t* out1, uint8_t* out2, uint8_t* out3, HBeImgRecord* R, const uint8_t* velocity,
                           const uint8_t* variance, const uint8_t* power) {
  // The variance picture comes converted; only the zoomed blend re-samples it.
  (void)variance;
  if (R->powerDisplay) m_colour.ConvertPower(out3, *R, power);
  else m_colour.ConvertVelocity(out1, *R, velocity);
  if (R->colourMapMode == 3 || R->colourMapMode == 4) Blend(out1, out2, out3, *R);
  Overlay(R->powerDisplay ? out3 : out1, *R);
}

namespace {

// The blend of blended colour maps: the gray picture weighted by beta x alpha
// with the colour value weighted by 1 - alpha; velocities keep their sign.
struct BlendFactors {
  double gray;
  double colour;
  uint8_t Power(uint8_t power, uint8_t b) const {
    return power ? SaturateByte(static_cast<int32_t>(std::lround(b * gray + power * colour))) : uint8_t{0};
  }
  uint8_t Velocity(int32_t v, uint8_t b) const {
    if (v > 0) return SaturateSigned(static_cast<int32_t>(std::lround(b * gray + v * colour)));
    if (v < 0) return SaturateSigned(static_cast<int32_t>(std::lround(v * colour - b * gray)));
    return 0;
  }
};

// Two velocities more than half a turn apart meet across the aliasing
// edge: the one with the smaller weight (the first on equal weights) moves
// by a full turn towards the other's sign before they are blended.
int32_t PhaseBlend(int32_t a, int32_t wa, int32_t b, int32_t wb) {
  if (std::abs(a - b) > 128) {
    if (wa <= wb) a += b > 0 ? 256 : -256;
    else b += a > 0 ? 256 : -256;
  }
  return (a * wa + b * wb) >> 10;
}

}  // namespace

// Blended colour maps mix the gray picture into the colour values inside
// each row's span and clear the colour pictures outside it. A zoomed view
// (or a full-height one narrower than the picture) first re-samples the
// colour pictures through the zoom entries.
void HBCDsc::Blend(uint8_t* out1, uint8_t* out2, uint8_t* out3, const HBeImgRecord& R) {
  const int32_t viewW = std::clamp(R.viewRect.Width(), 0, DSC_WIDTH);
  const int32_t viewH = std::clamp(R.viewRect.Height(), 0, DSC_HEIGHT);
  const bool resample = R.zoomed || (viewH == DSC_HEIGHT && viewW != DSC_WIDTH);
  const BlendFactors blend{static_cast<double>(R.blendBeta) * R.blendAlpha, 1.0 - R.blendAlpha};
  if (resample) {
    for (auto* w : {&m_work1, &m_work2, &m_work3}) w->assign(DSC_PIXELS, 0);
  }
  for (int32_t y = 0; y < viewH; ++y) {
    const size_t row = static_cast<size_t>(y) * DSC_WIDTH;
    const int32_t x0 = std::clamp<int32_t>(R.rowSpans[static_cast<size_t>(y)].first, 0, viewW);
    const int32_t x1 = std::clamp<int32_t>(R.rowSpans[static_cast<size_t>(y)].last, -1, viewW - 1);
    for (int32_t x = 0; x < viewW; ++x) {
      const size_t i = row + static_cast<size_t>(x);
      if (x < x0 || x > x1) {
        out1[i] = out2[i] = out3[i] = 0;
        continue;
      }
      const uint8_t b = m_picture[i];
      if (!resample) {
        out3[i] = blend.Power(out3[i], b);
        out1[i] = blend.Velocity(static_cast<int8_t>(out1[i]), b);
        continue;
      }
      if (i >= R.zoomTable.size()) continue;
      const HZoomEntry& z = R.zoomTable[i];
      if (z.x + 1 >= DSC_WIDTH || z.y + 1 >= DSC_HEIGHT) continue;
      const size_t s = static_cast<size_t>(z.y) * DSC_WIDTH + z.x;
      const size_t below = s + DSC_WIDTH;
      auto bilinear = [&](const uint8_t* p) {
        return (p[s] * z.wy0x0 + p[below] * z.wy1x0 + p[s + 1] * z.wy0x1 + p[below + 1] * z.wy1x1) >> 10;
      };
      m_work3[i] = blend.Power(SaturateByte(bilinear(out3)), b);
      m_work2[i] = SaturateByte(bilinear(out2));
      auto v = [&](size_t at) { return static_cast<int32_t>(static_cast<int8_t>(out1[at])); };
      const int32_t top = z.wy0x0 + z.wy0x1;
      const int32_t bottom = z.wy1x0 + z.wy1x1;
      const int32_t left = PhaseBlend(v(s), top, v(below), bottom);
      const int32_t right = PhaseBlend(v(s + 1), top, v(below + 1), bottom);
      const int32_t velocity = std::clamp(PhaseBlend(left, z.wy0x0 + z.wy1x0, right, z.wy0x1 + z.wy1x1), -128, 127);
      m_work1[i] = blend.Velocity(velocity, b);
    }
  }
  if (!resample) return;
  for (int32_t y = 0; y < viewH; ++y) {
    const size_t row = static_cast<size_t>(y) * DSC_WIDTH;
    std::memcpy(out1 + row, m_work1.data() + row, static_cast<size_t>(viewW));
    std::memcpy(out2 + row, m_work2.data() + row, static_cast<size_t>(viewW));
    std::memcpy(out3 + row, m_work3.data() + row, static_cast<size_t>(viewW));
  }
}

void HBCDsc::Overlay(const uint8_t* colour, const HBeImgRecord& R) {
  // The priority table decides pixel by pixel: the class of the flow's
  // size against the grey under it. The picture has no second and third
  // layer here; their classes count as 0.
  if (R.priorityLut.size() != static_cast<size_t>(kPriorityLutBytes)) return;
  const uint8_t* lut = R.priorityLut.data();
  const bool power = R.powerDisplay;
  ForgetConversion(m_picture.data());
  for (int32_t i = 0; i < DSC_PIXELS; ++i) {
    const uint8_t c = colour[i];
    if (!c) continue;
    const int32_t grey = m_second[static_cast<size_t>(i)];
    if (lut[PriorityLutIndex(ColourCodeSize(c, power) >> 3, 0, 0, grey >> 4)] & 1) m_picture[static_cast<size_t>(i)] = c;
  }
}
