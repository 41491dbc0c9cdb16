/*
 * Fills the gap after a segment of I/Q samples from the segments on both sides of it. FillGap
 * holds back one segment: a call keeps its input and writes out the segment of the call before, so
 * output comes one call late and a starting stream puts out nothing at first. Fill mirrors each
 * neighbour into the gap from a cut near its edge and tapers the joins. Its result runs on into
 * the next segment, and that stretch is carried over to begin the next call's output.
 */
#include "zivudid/application/UltraSys/Image/Algm/HGapFill.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {
int32_t ToSample(float v) {
  // Truncated as the stream's integers are, held inside their range.
  if (!(v == v)) return 0;
  // Doubles hold both limits exactly; as a float the upper one would round up past the int32 range
  // and the cast would be undefined.
  const double lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::clamp(static_cast<double>(v), lo, hi));
}
}  // namespace

HGapFill::HGapFill() { LoadParameters(); }

void HGapFill::LoadParameters() {
  const HGapFillPara p = HFeImgParam::GetInstance().CopyGapFill();
  m_projection = std::clamp(p.projection, 0, HGapFillPara::kMaxProjection);
  m_baseOffset = std::max(p.baseOffset, 0);
  m_extraOffset = std::max(p.extraOffset, 0);
  m_searchLength = std::max(p.searchLength, 0);
  m_distance = std::max(p.neighbourDistance, 1);
  m_adaptive = p.adaptiveTaper;
  m_halfTaper = std::max(p.halfTaper, 1);
  m_divisor = std::max(p.spanDivisor, 1);
  std::copy_n(p.a, 9, m_a);
  std::copy_n(p.b, 9, m_b);
  for (int32_t k = 0; k < 6; ++k) m_proj[k].assign(p.projections[k], p.projections[k] + m_projection);
}

void HGapFill::Read(const uint8_t* records, int32_t n, Segment& out) {
  out.i.resize(static_cast<size_t>(n));
  out.q.resize(static_cast<size_t>(n));
  out.flags.resize(static_cast<size_t>(n));
  for (int32_t k = 0; k < n; ++k) {
    const uint8_t* r = records + static_cast<size_t>(k) * kRecordBytes;
    out.flags[k] = GetLE16(r);
    out.i[k] = static_cast<float>(static_cast<int32_t>(GetLE32(r + 8)));
    out.q[k] = static_cast<float>(static_cast<int32_t>(GetLE32(r + 12)));
  }
}

void HGapFill::WallFilter(std::vector<float>& x) const {
  const auto n = static_cast<int32_t>(x.size());
  // Three second-order sections in a row: each filters the output of the one before in place and
  // takes its start state from that output too.
  for (int32_t s = 0; s < 3; ++s) {
    // The start state is projected from the segment's own first samples, so
    // each segment starts settled.
    float w1 = 0, w2 = 0;
    for (int32_t k = 0; k < m_projection && k < n; ++k) {
      w1 += m_proj[2 * s][k] * x[k];
      w2 += m_proj[2 * s + 1][k] * x[k];
    }
    const float a1 = m_a[3 * s + 1], a2 = m_a[3 * s + 2];
    const float b0 = m_b[3 * s], b1 = m_b[3 * s + 1], b2 = m_b[3 * s + 2];
    for (int32_t k = 0; k < n; ++k) {
      const float w = x[k] - a1 * w1 - a2 * w2;
      x[k] = b0 * x[k] + (b1 - b0 * a1) * w1 + (b2 - b0 * a2) * w2;
      w2 = w1;
      w1 = w;
    }
  }
}

int32_t HGapFill::FindPrevCut(const std::vector<float>& prev, int32_t n) const {
  const int32_t s = m_distance;
  for (int32_t j = s; j < s + m_searchLength; ++j) {
    const int32_t c = n - 1 - j;
    if (c - s < 0) break;
    const float p = prev[c];
    if ((p - prev[c + s]) * (p - prev[c - s]) > 0) return c;
  }
  // Nothing found: the cut is the last place searched. With n 32, distance 2 and length 8 the
  // search runs from 29 down to 22.
  return n - m_searchLength - s;
}

int32_t HGapFill::FindNextCut(const std::vector<float>& next, int32_t n) const {
  const int32_t s = m_distance, o = m_baseOffset + m_extraOffset;
  for (int32_t i = s; i < s + m_searchLength; ++i) {
    const int32_t c = o + i;
    if (c + s >= n) break;
    const float p = next[c];
    if ((p - next[c - s]) * (p - next[c + s]) > 0) return c;
  }
  return o + s + m_searchLength - 1;
}

void HGapFill::Fill(const Segment& prev, const Segment& next, int32_t n, std::vector<Sample>& out) {
  const int32_t o = m_baseOffset + m_extraOffset;
  const int32_t lp = std::clamp(FindPrevCut(prev.i, n), 0, n - 1);
  const int32_t rc = std::clamp(FindNextCut(next.i, n), 0, n - 1);
  m_prevCut = lp;
  m_nextCut = rc;
  const int32_t e = m_gap + o;
  auto at = [](const Segment& seg, int32_t k, bool conj) {
    k = std::clamp(k, 0, static_cast<int32_t>(seg.i.size()) - 1);
    return Sample{seg.i[k], conj ? -seg.q[k] : seg.q[k], seg.flags[k]};
  };
  // The mirrors, read with their indexes held inside what they mirror: a gap
  // much longer than the segments repeats the last mirrored sample.
  const int32_t wLen = std::min(lp + 1, e + n - lp);
  // Reading backwards reverses the rotation and the conjugate turns it back, so the mirror keeps
  // the sign of the frequency.
  auto mirrorPrev = [&](int32_t k) { return at(prev, lp - std::clamp(k, 0, std::max(wLen - 1, 0)), true); };
  const int32_t f = rc + e - o;
  const int32_t mLow = std::max(0, 2 * rc + e - o + 1 - n);
  auto mirrorNext = [&](int32_t j) { return at(next, rc + f - std::clamp(j, mLow, f), true); };

  // The positions between the two cuts: n 32, gap 16 and cuts at 27 and 6 give 26. With a divisor
  // of 8, rounded up, h is 4.
  const int32_t span = n + e + rc - o - lp - 1;
  const int32_t h = m_adaptive ? std::max((span + m_divisor - 1) / m_divisor, 1) : m_halfTaper;
  const int32_t taper = 2 * h;
  if (static_cast<int32_t>(m_window.size()) != taper) {
    m_window.resize(static_cast<size_t>(taper));
    // Falls from 1 to near 0 and rises back: for h 4 about 1, 0.81, 0.39, 0.05, then the same in
    // reverse. The first half fades out before a join, the second fades in after it.
    for (int32_t i = 0; i < taper; ++i)
      m_window[i] = 0.5f + 0.5f * std::cos(static_cast<float>(i) * 6.2831852f / static_cast<float>(taper - 1));
  }
  out.clear();
  auto put = [&](Sample s, float w) { out.push_back(Sample{s.i * w, s.q * w, s.flags}); };
  for (int32_t k = 0; k < lp - h + 1; ++k) put(at(prev, k, false), 1.0f);
  for (int32_t k = 0; k < h; ++k) put(at(prev, lp - h + 1 + k, false), m_window[k]);
  for (int32_t k = 0; k < h; ++k) put(mirrorPrev(k), m_window[h + k]);
  // The untapered part of the first mirror. In the example above with o 2, e is 18, g and rest are
  // both 5, and each mirror fills 4 + 5 + 4 = 13 of the 26 positions.
  const int32_t g = e / 2 + n - taper - lp - 1;
  for (int32_t k = 0; k < g; ++k) put(mirrorPrev(h + k), 1.0f);
  for (int32_t k = 0; k < h; ++k) put(mirrorPrev(h + std::max(g, 0) + k), m_window[k]);
  const int32_t c = e / 2 + 1;
  for (int32_t k = 0; k < h; ++k) put(mirrorNext(c + k), m_window[h + k]);
  const int32_t rest = e - e / 2 + rc - o - taper;
  for (int32_t k = 0; k < rest; ++k) put(mirrorNext(c + h + k), 1.0f);
  for (int32_t k = 0; k < h; ++k) put(mirrorNext(c + h + std::max(rest, 0) + k), m_window[k]);
  for (int32_t k = 0; k < h; ++k) put(at(next, rc + k, false), m_window[h + k]);
  for (int32_t k = rc + h; k < n; ++k) put(at(next, k, false), 1.0f);
  // Segments too short for their cuts and tapers would leave the stream
  // longer or shorter than it is: it keeps its length.
  const size_t want = static_cast<size_t>(2 * n + m_gap);
  if (out.size() > want) out.resize(want);
  while (out.size() < want) out.push_back(out.empty() ? Sample{} : out.back());
  // Reaches just past the fade-in of the next segment: 4 + 6 + 1 = 11 samples in the example.
  m_carryLength = h + rc + 1;
}

bool HGapFill::FillGap(uint8_t* records, int32_t* outCount, int32_t n, int32_t gap) {
  *outCount = 0;
  LoadParameters();
  if (!records || n <= 0 || gap < 0 || n + gap > kMaxPositions) return false;
  std::vector<uint32_t> stamps(static_cast<size_t>(n + gap));
  // Stamps and samples are read before anything is written, because the output goes over the same
  // records.
  for (int32_t k = 0; k < n + gap; ++k) stamps[k] = GetLE32(records + static_cast<size_t>(k) * kRecordBytes + 2);
  ++m_calls;
  // A segment of another length starts the stream again.
  if (m_calls == 1 || n != m_n) {
    m_calls = 1;
    m_n = n;
    m_gap = gap;
    m_heldStamps = std::move(stamps);
    Read(records, n, m_held);
    m_carry.clear();
    return false;
  }
  Segment current;
  Read(records, n, current);
  // Copies are filtered and the held segment stays raw, so a segment is filtered afresh as next
  // and then as prev, not twice over.
  Segment prev = m_held, next = current;
  WallFilter(prev.i);
  WallFilter(prev.q);
  WallFilter(next.i);
  WallFilter(next.q);
  std::vector<Sample> out;
  Fill(prev, next, n, out);
  // The carried samples already hold the fade-in to this segment, so they replace the plain start
  // that Fill gave it.
  std::copy_n(m_carry.begin(), std::min(m_carry.size(), out.size()), out.begin());
  const int32_t count = n + m_gap;
  for (int32_t k = 0; k < count; ++k) {
    uint8_t* r = records + static_cast<size_t>(k) * kRecordBytes;
    PutLE16(r, out[k].flags);
    PutLE32(r + 2, m_heldStamps[k]);
    PutLE32(r + 8, static_cast<uint32_t>(ToSample(out[k].i)));
    PutLE32(r + 12, static_cast<uint32_t>(ToSample(out[k].q)));
  }
  *outCount = count;
  const auto carryEnd = std::min(out.size(), static_cast<size_t>(count + m_carryLength));
  m_carry.assign(out.begin() + count, out.begin() + static_cast<std::ptrdiff_t>(carryEnd));
  m_heldStamps = std::move(stamps);
  m_held = std::move(current);
  m_gap = gap;
  return true;
}
