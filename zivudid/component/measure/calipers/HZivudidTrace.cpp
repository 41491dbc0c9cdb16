/*
 * Turns the screen points of a spectral envelope into velocities and hands them out as result
 * values. A Fill function sets up a fresh record, a Compute function fills it in pixel units and
 * scales most of it, and AddRecordResults converts the rest and emits the meanings the caller asks
 * for. The Compute functions overwrite the y array they are given, so a caller that still needs
 * the rows must pass a copy. They also add to sums already in the record, so each computation
 * needs a cleared one.
 */
#include "zivudid/component/measure/calipers/HZivudidTrace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Marks a mean that does not exist; it is tested by equality, so writer and reader must use this
// same constant.
constexpr float kNoValueFloat = HRuler::kNoValue;

// Step 4 of the computation: the record's values as results. A trace of one
// point has no span: its mean squares are not averaged and it has no rate.
void AddRecordResults(const HPWTraceValues& r, int32_t n, float spanMs, bool single, const HZivudidScales& s,
                      const std::function<bool(int32_t)>& asks, std::vector<HRulerValue>& out) {
  const auto add = [&](int32_t meaning, int32_t unit, float value) {
    if (asks(meaning)) out.push_back({meaning, unit, value});
  };
  // Pressure follows as 4 v² with v in m/s; the velocities here are cm/s, hence the division by
  // 10000: 200 cm/s gives 4 * 40000 / 10000 = 16 mmHg.
  const float ps = r.peakVelocity, ed = r.endVelocity, mean = r.meanVelocity;
  const bool hasMean = mean != kNoValueFloat;
  const float vs = s.velocityPerPixel;
  add(41, ZIVUDID_UNIT_CM_PER_S, ps);
  add(42, ZIVUDID_UNIT_CM_PER_S, ed);
  add(43, ZIVUDID_UNIT_CM_PER_S, r.minVelocity);
  add(44, ZIVUDID_UNIT_CM_PER_S, mean);
  add(45, ZIVUDID_UNIT_MMHG, 4.0f * ps * ps / 10000.0f);
  const float squares = r.sumOfSquares * vs * vs;
  add(46, ZIVUDID_UNIT_MMHG, 4.0f * (single ? squares : squares / static_cast<float>(n)) / 10000.0f);
  // The area is pixels times pixels: one scale makes it cm/s, the other ms, and the 1000 turns ms
  // into seconds, leaving cm.
  add(47, ZIVUDID_UNIT_CM, vs * r.area * s.msPerPixel / 1000.0f);
  add(48, ZIVUDID_UNIT_MS, r.accelerationTime);
  add(49, ZIVUDID_UNIT_MS, r.decelerationTime);
  // A ratio whose divisor is within 0.01 of zero is left out of the results rather than reported
  // as a huge number.
  if (std::fabs(ed) > 0.01f) add(50, ZIVUDID_UNIT_RATIO, std::fabs(ps / ed));
  if (std::fabs(ps) > 0.01f) add(51, ZIVUDID_UNIT_RATIO, std::fabs(ed / ps));
  // Without a span there is no mean to divide by.
  if (hasMean && std::fabs(mean) > 0.01f) add(52, ZIVUDID_UNIT_RATIO, std::fabs((ps - ed) / mean));
  if (std::fabs(ps) > 0.01f) add(53, ZIVUDID_UNIT_RATIO, std::fabs((ps - ed) / ps));
  if (!single && spanMs > 1e-5f) {
    // One cycle over the trace's span, kept as the 16-bit rate it is shown as.
    const auto rate = static_cast<int32_t>(60000.0f / spanMs + 0.5f);
    add(21, ZIVUDID_UNIT_BPM, static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>(rate & 0xFFFF))));
  }
  add(69, ZIVUDID_UNIT_DEGREE, static_cast<float>(s.angle));
}

}  // namespace

// One pass converts, integrates and finds the peak; a second looks for the minimum behind it,
// which needs the converted values up to the end.
void ComputePWTraceResults(const int16_t* xs, int16_t* ys, int32_t n, HPWTraceValues& out, int32_t baseline,
                           float velocityScale, float timeScale, bool inverted) {
  if (!xs || !ys || n <= 0) return;
  // The first column with envelope must be found before the loop below, which turns the negative
  // marks into velocity 0.
  int32_t first = n;
  for (int32_t i = 0; i < n; ++i)
    if (ys[i] >= 0) {
      first = i;
      break;
    }
  int32_t peak = out.peakIndex;
  if (peak < 0 || peak >= n) peak = 0;
  for (int32_t i = 0; i < n; ++i) {
    // Rows grow downwards, so with baseline 300 row 250 becomes 50 and row 320 becomes -20; a
    // column without envelope counts as 0.
    int32_t v = ys[i] < 0 ? 0 : baseline - ys[i];
    if (inverted) v = -v;
    ys[i] = static_cast<int16_t>(v);
    // Magnitudes are compared, so flow below the baseline can be the peak too; of equal peaks the
    // first stays.
    if (std::abs(ys[i]) > std::abs(ys[peak])) peak = i;
    if (i >= 1)
      out.area += static_cast<float>(ys[i] + ys[i - 1]) * static_cast<float>(xs[i] - xs[i - 1]) * 0.5f;
    out.sumOfSquares += static_cast<float>(ys[i]) * static_cast<float>(ys[i]);
  }
  out.peakIndex = peak;
  // After the peak, the turning point (or the last point) farthest from it.
  int32_t minimum = peak;
  int32_t widest = 0;
  const auto consider = [&](int32_t i) {
    const int32_t d = std::abs(ys[i] - ys[peak]);
    if (d > widest) {
      widest = d;
      minimum = i;
    }
  };
  // With velocities 100, 40, 60, 20 the turning points 40 and 60 lie 60 and 40 from the peak, but
  // the last point lies 80 away and wins. When the peak is the last point, the minimum is the peak
  // itself.
  for (int32_t i = peak + 1; i <= n - 2; ++i) {
    const bool low = ys[i - 1] >= ys[i] && ys[i] <= ys[i + 1];
    const bool high = ys[i - 1] <= ys[i] && ys[i] >= ys[i + 1];
    if (low || high) consider(i);
  }
  if (n - 1 > peak) consider(n - 1);
  out.minIndex = minimum;
  out.peakVelocity = velocityScale * static_cast<float>(ys[peak]);
  out.minVelocity = velocityScale * static_cast<float>(ys[minimum]);
  out.endVelocity = velocityScale * static_cast<float>(ys[n - 1]);
  const int32_t span = first < n ? xs[n - 1] - xs[first] : 0;
  out.meanVelocity = span != 0 ? velocityScale * (out.area / static_cast<float>(span)) : kNoValueFloat;
  out.accelerationTime = timeScale * static_cast<float>(xs[peak] - xs[0]);
  out.decelerationTime = timeScale * static_cast<float>(xs[n - 1] - xs[peak]);
}

void ComputeStripEnvelopeResults(const int16_t* xs, int16_t* ys, int32_t n, HPWTraceValues& out, int32_t baseline,
                                 float velocityScale, float timeScale, bool inverted) {
  if (!xs || !ys || n <= 0) return;
  // The narrowing reads ys and writes the copy, so a low value reaches only its direct neighbours.
  // With baseline 100, rows 40, 60, 30 all become 60. Columns without envelope stay marked and
  // lend nothing.
  std::vector<int16_t> narrowed(ys, ys + n);
  for (int32_t i = 0; i < n; ++i) {
    if (ys[i] < 0) continue;
    for (int32_t j = std::max(i - 1, 0); j <= std::min(i + 1, n - 1); ++j)
      if (ys[j] >= 0 && std::abs(ys[j] - baseline) < std::abs(narrowed[i] - baseline)) narrowed[i] = ys[j];
  }
  HPWTraceValues flow;
  ComputePWTraceResults(xs, narrowed.data(), n, flow, baseline, velocityScale, timeScale, inverted);
  ComputePWTraceResults(xs, ys, n, out, baseline, velocityScale, timeScale, inverted);
  out.meanVelocity = flow.meanVelocity;
  out.area = flow.area;
  out.sumOfSquares = flow.sumOfSquares;
}

void FillPWTraceResults(const int16_t* xs, const int16_t* ys, int32_t n, const HZivudidScales& scales,
                        const std::function<bool(int32_t)>& asks, std::vector<HRulerValue>& out,
                        bool stripEnvelope) {
  if (!xs || !ys || n <= 1) return;
  int32_t first = -1;
  for (int32_t i = 0; i < n && first < 0; ++i)
    if (ys[i] >= 0) first = i;
  if (first < 0) return;
  HPWTraceValues record;
  // When the first column with envelope is not left of the last point, the record keeps its zeros:
  // velocities and times go out as 0 and the ratios drop out.
  if (xs[first] < xs[n - 1]) {
    std::vector<int16_t> velocities(ys, ys + n);
    (stripEnvelope ? ComputeStripEnvelopeResults : ComputePWTraceResults)(
        xs, velocities.data(), n, record, scales.baseline, scales.velocityPerPixel, scales.msPerPixel,
        scales.inverted);
  }
  // The span for the heart rate starts at the very first column, even one without envelope, while
  // the mean velocity counts from the first column that has one.
  const float span = static_cast<float>(xs[n - 1] - xs[0]) * scales.msPerPixel;
  AddRecordResults(record, n, span, false, scales, asks, out);
}

void FillPWSinglePointResults(HPoint point, const HZivudidScales& scales, const std::function<bool(int32_t)>& asks,
                              std::vector<HRulerValue>& out) {
  const int16_t x = static_cast<int16_t>(point.x);
  int16_t y = static_cast<int16_t>(point.y);
  HPWTraceValues record;
  // With a single point the peak, the end and the minimum are the same velocity, and the mean
  // comes back as no value.
  ComputePWTraceResults(&x, &y, 1, record, scales.baseline, scales.velocityPerPixel, scales.msPerPixel,
                        scales.inverted);
  AddRecordResults(record, 1, 0.0f, true, scales, asks, out);
}
