/*
 * Averages collected power spectra and derives from them a display scale, a base line and a gain.
 * AddLine fills a fixed store row by row; an evaluation reads those rows, builds a fresh proposal,
 * hands it to the optimisation box and empties the store. The scale step leaves its measured noise
 * in m_noise, which the combined evaluation can pass to the gain step, so the scale must come
 * first there.
 */
#include "zivudid/application/UltraSys/Image/Algm/HDSpecTeqProcess.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace {
// The remainder of a negative number is negative in C++, hence the second round: -3 gives 253.
int32_t Wrap(int32_t v) { return ((v % 256) + 256) % 256; }
}  // namespace

// The maxima must return to zero because ProposeScale only raises them. Old rows may stay, since
// m_count bounds the reads, and m_result is kept for LastResult.
void HDSpecTeqProcess::Clear() {
  m_count = 0;
  m_max.fill(0);
  m_mean.fill(0);
  m_bandTop = m_bandBottom = 0;
}

void HDSpecTeqProcess::AddLine(const int64_t* power, int32_t upperBin, int32_t lowerBin, int32_t baseLine,
                               int32_t halfBand) {
  if (m_count >= kLines || !power) return;
  float* row = m_store.data() + static_cast<size_t>(m_count) * kBins;
  for (int32_t i = 0; i < kBins; ++i) row[i] = static_cast<float>(power[i]);
  // One step past either end stays possible: with 256 above and -1 below, no bin of the line
  // counts as noise.
  m_envelope[static_cast<size_t>(m_count)] = {static_cast<int16_t>(std::clamp(upperBin, -1, 256)),
                                              static_cast<int16_t>(std::clamp(lowerBin, -1, 256))};
  ++m_count;
  m_bandTop = std::min(baseLine + halfBand, 255);
  m_bandBottom = std::max(baseLine - halfBand, 0);
}

float HDSpecTeqProcess::NoiseLevel() const {
  double sum = 0;
  int64_t n = 0;
  for (int32_t l = 0; l < m_count; ++l) {
    const float* row = m_store.data() + static_cast<size_t>(l) * kBins;
    const auto& e = m_envelope[static_cast<size_t>(l)];
    for (int32_t i = 0; i < kBins; ++i)
      if (i > e[0] || i < e[1]) sum += row[i], ++n;
  }
  return n ? static_cast<float>(sum / static_cast<double>(n)) : 0.0f;
}

bool HDSpecTeqProcess::EvaluateScale(float currentScale, int32_t currentBaseline, const Params& params) {
  if (m_count == 0) return false;
  m_result = Result{};
  ProposeScale(currentScale, currentBaseline, params);
  Send();
  return true;
}

bool HDSpecTeqProcess::EvaluateGain(const Params& params) {
  if (m_count == 0) return false;
  m_result = Result{};
  m_result.gain = ProposeGain(params);
  Send();
  return true;
}

bool HDSpecTeqProcess::Evaluate(float currentScale, int32_t currentBaseline, const Params& params) {
  if (m_count == 0) return false;
  m_result = Result{};
  ProposeScale(currentScale, currentBaseline, params);
  Params gain = params;
  if (!(gain.noise > 0)) gain.noise = m_noise;
  m_result.gain = ProposeGain(gain);
  Send();
  return true;
}

void HDSpecTeqProcess::Send() {
  HSpecOptimiseBox::GetInstance().Put(m_result);
  Clear();
}

void HDSpecTeqProcess::ProposeScale(float x, int32_t a, const Params& params) {
  const float noise = NoiseLevel();
  m_noise = noise;
  if (m_count > 0) {
    for (int32_t i = 0; i < kBins; ++i) {
      double sum = 0;
      for (int32_t l = 0; l < m_count; ++l) {
        const float v = m_store[static_cast<size_t>(l) * kBins + static_cast<size_t>(i)];
        sum += v;
        m_max[static_cast<size_t>(i)] = std::max(m_max[static_cast<size_t>(i)], v);
      }
      m_mean[static_cast<size_t>(i)] = static_cast<float>(sum / m_count);
    }
  }
  // The quiet bin: the first with the smallest maximum outside the clutter
  // band about the base line.
  std::array<float, kBins> masked = m_max;
  // The minimum search now passes over the band; if the band covers all 256 bins, the tie picks
  // bin 0.
  for (int32_t i = m_bandBottom; i <= m_bandTop; ++i) masked[static_cast<size_t>(i)] = FLT_MAX;
  const auto quiet = static_cast<int32_t>(std::min_element(masked.begin(), masked.end()) - masked.begin());
  const float f = params.fill;
  const auto run = static_cast<int32_t>(std::max(params.run, 1.0f));
  const int32_t band = m_bandTop - m_bandBottom;
  if (m_mean[static_cast<size_t>(quiet)] > noise) {
    m_result.noQuietBin = 1;
  } else {
    // The flow's edges: runs of bins above the threshold walking down and up
    // from the quiet bin, round the spectrum, the clutter band skipped. The
    // threshold stands on the quiet bin when that is lower than the noise
    // outside the envelopes: flow that wraps past the top of the display
    // comes in again outside them and would count as noise, lifting the
    // threshold over the flow itself.
    m_noise = std::min(noise, m_mean[static_cast<size_t>(quiet)]);
    // With noise 50, a quiet-bin mean of 20 and a factor of 4, T is 80 and not 200.
    const float T = m_noise * params.factor;
    const auto inBand = [&](int32_t i) { return i >= m_bandBottom && i <= m_bandTop; };
    const auto anyAbove = [&](float level) {
      for (int32_t i = 0; i < kBins; ++i)
        if (!inBand(i) && m_mean[static_cast<size_t>(i)] > level) return true;
      return false;
    };
    int32_t lower = -1, upper = -1;
    for (int32_t step = 1, count = 0; step <= 255 && lower < 0; ++step) {
      const int32_t i = Wrap(quiet - step);
      if (inBand(i)) continue;
      // Bins skipped above leave the count alone, so a run can continue across the clutter band.
      // Well clear of the band with run 3, bins 150, 149 and 148 above T stop the walk at 148 and
      // give 150, the first bin met.
      count = m_mean[static_cast<size_t>(i)] > T ? count + 1 : 0;
      if (count == run) lower = Wrap(i + (Wrap(m_bandBottom - i) < run ? run + band : run) - 1);
    }
    for (int32_t step = 1, count = 0; step <= 256 && upper < 0; ++step) {
      const int32_t i = Wrap(quiet + step);
      if (inBand(i)) continue;
      count = m_mean[static_cast<size_t>(i)] > T ? count + 1 : 0;
      if (count == run) upper = Wrap(i - run + 1 - (Wrap(i - m_bandTop) < run ? band : 0));
    }
    if (lower >= 0 && upper >= 0 && f > 0) {
      const int32_t L = lower, U = upper;
      const bool Z = (a != 0 && a != 255) ? std::abs(L - a) > std::abs(U - a) : (U + L) / 2 >= 128;
      const bool outside = (L > a && U > a) || (L < a && U < a);
      const bool edgeBase = a == 0 || a == 255;
      double d = 1, base = a;
      // The walk down meets the flow's top and the walk up its bottom, so L above U is flow in one
      // piece, while L below U is flow wrapping round the end of the spectrum.
      if (L < U) {
        // With a = 128, L = 100, U = 200 and f = 0.8, c is 72 and the flow spans 184 bins down
        // from the base line, through bin 0 to 200. That gives d = 1.113 and a base line of 230.
        const int32_t c = outside ? 0 : std::max(std::abs(L - a), std::abs(U - a));
        d = f * 256.0 / std::max(256 - c, 1);
        if (!outside)
          base = Z ? (1 - f) * 128 : (1 + f) * 128;
        else if (edgeBase)
          base = Z ? (256 - U) * d + (1 - f) * 128 : (1 + f) * 128 - L * d;
        else
          base = Z ? (a - U) * d + (1 - f) * 128 : (1 + f) * 128 - (L - a) * d;
      } else {
        // With a = 128, L = 180, U = 110 and f = 0.8, w is 70, d is 2.926 and the base line
        // becomes 78, which centres the stretched flow between about 26 and 230.
        const int32_t w = !outside ? L - U : edgeBase ? (Z ? 256 - U : L) : std::max(std::abs(L - a), std::abs(U - a));
        d = f * 256.0 / std::max(w, 1);
        if (!outside)
          base = (a - U) * d + (1 - f) * 128;
        else if (edgeBase)
          base = Z ? (1 + f) * 128 : (1 - f) * 128;
        else
          base = Z ? (1 - f) * 128 : (1 + f) * 128;
      }
      m_result.fromEdges = 1;
      m_result.scale = static_cast<float>(x / d * 1000);
      m_result.baseLine = static_cast<int32_t>(base);
      m_result.upperSide = Z ? 1 : 0;
    } else if (!anyAbove(T)) {
      // Nothing stands above the noise: no flow to fit the display to, the
      // scale and base line stay.
      m_result.noFlow = 1;
      m_result.scale = x * 1000;
      m_result.baseLine = a;
    } else {
      // No edges: the flow's share of the display from the clutter band.
      const double g = std::clamp(f * 256.0 * params.gainSlope / std::max(band + run, 1), 2.0, 6.0);
      // The limits make this at least halve the scale. A fill of 0.8, slope 0.5, band 20 and run 3
      // give g = 4.45.
      m_result.scale = static_cast<float>(x * 1000 / g);
      m_result.baseLine = a;
    }
  }
}

int32_t HDSpecTeqProcess::ProposeGain(const Params& params) const {
  const double threshold = static_cast<double>(params.noise) * params.factor;
  double total = 0;
  int64_t counted = 0;
  for (int32_t l = 0; l < m_count; ++l) {
    const float* row = m_store.data() + static_cast<size_t>(l) * kBins;
    double s = 0;
    int32_t n = 0;
    for (int32_t i = 0; i < kBins; ++i)
      if (row[i] > threshold) s += row[i], ++n;
    if (n > 0 && params.noise > 0 && params.snrLimit > s / n / params.noise + 0.5) total += s, counted += n;
  }
  // Dividing by the bin count weights lines by how many bins passed the threshold. A mean of 100
  // times the noise is 40 dB, so offset 30 and slope 0.5 give gain 10; with no usable bins or
  // noise the offset itself is returned, floored at 0.
  const double dB = counted > 0 && params.noise > 0 ? 20 * std::log10(total / counted / params.noise) : 0;
  return std::max(0, static_cast<int32_t>(params.gainOffset - params.gainSlope * dB));
}
