#include "zivudid/application/UltraSys/Image/Algm/HDTraceDetector.h"

#include <algorithm>
#include <cmath>

namespace {
int32_t Nearest(double v) { return static_cast<int32_t>(std::lround(v)); }

// Three lines' values, this line first, moved on by one.
template <typename T, size_t N>
void Push(std::array<T, N>& h, T v) {
  for (size_t i = N - 1; i > 0; --i) h[i] = h[i - 1];
  h[0] = v;
}

// First moment of q = p - s over [from, to); fallback when nothing is left.
int32_t Moment(const int64_t* p, int64_t s, int32_t from, int32_t to, int32_t fallback) {
  // In doubles: the moment of 2^52 powers would not fit 64 bits.
  double sum = 0, moment = 0;
  for (int32_t i = from; i < to; ++i) {
    const double q = p[i] >= s ? static_cast<double>(p[i] - s) : 0;
    sum += q;
    moment += q * i;
  }
  return sum > 0 ? static_cast<int32_t>(moment / sum) : fallback;
}

// The cumulative sum of p - level over the bins: the position of its lowest
// point (the first on a tie) and of its highest (the last on a tie).
void CumulativeExtremes(const int64_t* p, int64_t level, int32_t& lowest, int32_t& highest) {
  int64_t c = 0, low = 0, high = 0;
  for (int32_t k = 0; k < HDTraceDetector::kBins; ++k) {
    c += p[k] - level;
    if (k == 0 || c < low) low = c, lowest = k;
    if (k == 0 || c >= high) high = c, highest = k;
  }
}
}  // namespace

double HDTraceDetector::HannLobe(double d) {
  const auto sinc = [](double x) { return std::fabs(x) < 1e-9 ? 1.0 : std::sin(M_PI * x) / (M_PI * x); };
  return sinc(d) + 0.5 * sinc(d - 1) + 0.5 * sinc(d + 1);
}

namespace {
// Position of the largest value in [from, to), the later one on a tie.
int32_t LastLargest(const int64_t* p, int32_t from, int32_t to) {
  int32_t at = from;
  for (int32_t i = from; i < to; ++i)
    if (p[i] >= p[at]) at = i;
  return at;
}
}  // namespace

void HDTraceDetector::Reset(const HDTraceParams& params, int32_t baseLine) {
  m_par = params;
  m_b = std::clamp(baseLine, 0, kBins - 1);
  m_s = params.scale;
  m_level.fill(0);
  m_lowerEdge.fill(m_b);
  m_upperEdge.fill(m_b);
  m_upperStrong = m_lowerStrong = m_upperExtent = m_lowerExtent = m_b;
  m_dominant = m_b;
  for (auto& h : m_means) h.fill(m_b);
  m_upperSpread = m_lowerSpread = 0;
  for (auto& h : m_history) h.fill(m_b);
  m_lines = 0;
  for (auto& p : m_power) p.assign(kBins, 0);
}

void HDTraceDetector::Detect(const int64_t* p, int32_t halfBand, HDTraceRecord& record) {
  const double* T = m_par.threshold;
  // The line's mean power against the noise reference: a quiet line takes
  // the reference down.
  int64_t total = 0;
  for (int32_t i = 0; i < kBins; ++i) total += p[i];
  const int64_t m = total / kBins;
  const double v = static_cast<double>(total) / kBins;
  const double s = m_s;
  const auto down = [&](float q) {
    if (q > 0) m_s = static_cast<float>(s / q);
  };
  if (m_par.ratio[1] * s <= v && v < m_par.ratio[0] * s)
    down(m_par.divisor[0]);
  else if (v < m_par.ratio[1] * s && v >= m_par.ratio[2] * s)
    down(m_par.divisor[1]);
  else if (v < m_par.ratio[2] * s)
    down(m_par.divisor[2]);

  // The signal band lies between the lowest and the highest point of the
  // cumulative sum about the mean; outside it is noise.
  int32_t k1 = 0, k2 = 0;
  CumulativeExtremes(p, m, k1, k2);
  const int32_t j1 = std::max(1, Nearest(std::min(m_b, k1) / 2.0));
  const int32_t j2 = Nearest((std::max(k2, m_b) + 255) / 2.0);
  const auto f = static_cast<int64_t>(T[1] * 1024);
  auto noise = static_cast<int64_t>(std::min(m_s, 0x1p60f));
  int64_t noiseSum = 0;
  const auto run = [&](int32_t i) {
    noise = (noise * f + (1024 - f) * p[i]) >> 10;
    noiseSum += p[i];
  };
  for (int32_t i = 0; i < j1; ++i) run(i);
  for (int32_t i = j2; i < kBins; ++i) run(i);
  const double noiseMean = static_cast<double>(noiseSum) / (j1 - j2 + kBins);

  const int32_t h = std::clamp(halfBand, 0, 127);
  double w = m_s > 0 ? v * 255 / ((kBins - 2 * h) * static_cast<double>(m_s)) : 0;
  if (w < T[2]) w = 0;
  if (w > T[3]) w = T[3];
  Push(m_level, static_cast<float>(w));

  Edges(p, noise, m);
  Peaks(record);

  // The noise reference follows the noise regions, held about F1 x T0.
  const double r = m_par.factor[0] * T[0];
  double sn = m_s;
  if (noiseMean > 10 * r) sn = 0.5 * sn + 5 * r;
  if (sn < 0.1 * r) sn = 0.5 * sn + 0.05 * r;
  m_s = static_cast<float>(std::min(sn, 10 * r));

  Means(p, record);
  Smooth(record);
  m_power[1] = m_power[0];
  m_power[0].assign(p, p + kBins);
}

double HDTraceDetector::LobeReach(double q, int32_t samples) {
  if (samples < 2 || !(q > 0) || q >= 1) return 0;
  // The main lobe falls from 1 to its first null 2 bins out.
  double inside = 0, outside = 2;
  for (int32_t i = 0; i < 40; ++i) {
    const double d = 0.5 * (inside + outside);
    const double a = HannLobe(d);
    (a * a > q ? inside : outside) = d;
  }
  return inside * HDTraceDetector::kBins / samples;
}

int32_t HDTraceDetector::Spread(const int64_t* p, int32_t edge, int32_t towards, int64_t level) const {
  if (m_window < 2 || edge == m_b || level <= 0) return 0;
  // The strongest flow within one lobe inside the edge is what spreads to
  // it: this line's own power, or its average with the two lines before (as
  // the edges are taken) where that is more, so that a line whose flow faded
  // for a moment keeps the spread its neighbours show. The average alone
  // lags a rising flow (the lines before held slower flow, little of it at
  // the new edge), and left the edge of every systolic peak above the
  // fastest flow.
  const auto lobe = static_cast<int32_t>(std::ceil(2.0 * kBins / m_window));
  const auto power = [&](int32_t i) {
    const auto k = static_cast<size_t>(i);
    const double here = static_cast<double>(p[i]);
    return std::max(here, (here + static_cast<double>(m_power[0][k]) + static_cast<double>(m_power[1][k])) / 3);
  };
  double strongest = 0;
  for (int32_t i = edge, n = 0; n <= lobe && i != m_b + towards; i += towards, ++n) strongest = std::max(strongest, power(i));
  if (strongest <= static_cast<double>(level)) return 0;
  if (m_toneReach) {
    // The fastest flow is the innermost bin whose own spread still reaches
    // the edge: the bins beyond it are its tail. Strong flow spreads through
    // the smoother further than one lobe, so the search goes as far as the
    // flow at the edge could spread (no further: a much stronger flow deep
    // inside, the slow flow and the walls at the base line, would be taken
    // for the source of every edge above it).
    const int32_t reach =
        std::max(lobe, static_cast<int32_t>(std::ceil(m_toneReach(strongest, static_cast<double>(level)))));
    int32_t spread = 0, n = 0;
    for (int32_t i = edge; n <= reach && i != m_b + towards; i += towards, ++n) {
      const double here = power(i);
      if (here > static_cast<double>(level) && m_toneReach(here, static_cast<double>(level)) >= n) spread = n;
    }
    return std::min(spread, std::abs(edge - m_b));
  }
  // Whole bins only, so that an edge is never moved inside the band.
  const auto spread = static_cast<int32_t>(LobeReach(static_cast<double>(level) / strongest, m_window));
  return std::min(spread, std::abs(edge - m_b));
}

void HDTraceDetector::Edges(const int64_t* p, int64_t noise, int64_t mean) {
  const auto L = static_cast<int64_t>(std::min(static_cast<double>(noise) * m_par.threshold[4], 0x1p60));
  const int32_t b = m_b;
  int32_t lowerWeak = b, lowerStrong = b, upperWeak = b, upperStrong = b;
  for (int32_t i = 0; i < b; ++i)
    if (p[i] > L) {
      lowerWeak = i;
      break;
    }
  for (int32_t i = 0; i + 2 <= b; ++i)
    if (p[i] > 3 * L && p[i + 1] > 3 * L && p[i + 2] > 3 * L) {
      lowerStrong = i;
      break;
    }
  for (int32_t i = kBins - 1; i > b; --i)
    if (p[i] > L) {
      upperWeak = i;
      break;
    }
  // The outermost of three strong bins, as on the lower side, so that the
  // same flow gives the same edge upright and inverted.
  for (int32_t i = kBins - 1; i - 2 >= b; --i)
    if (p[i] > 3 * L && p[i - 1] > 3 * L && p[i - 2] > 3 * L) {
      upperStrong = i;
      break;
    }
  // The cumulative sum above the smaller of L and the mean bounds the flow.
  int32_t k3 = 0, k4 = 0;
  const int64_t sumLevel = std::min(L, mean);
  CumulativeExtremes(p, sumLevel, k3, k4);
  // Each edge back by the window's spread down to its own threshold.
  upperWeak -= Spread(p, upperWeak, -1, L);
  upperStrong -= Spread(p, upperStrong, -1, 3 * L);
  lowerWeak += Spread(p, lowerWeak, 1, L);
  lowerStrong += Spread(p, lowerStrong, 1, 3 * L);
  if (k4 > b) k4 -= Spread(p, k4, -1, sumLevel);
  if (k3 < b) k3 += Spread(p, k3, 1, sumLevel);
  m_upperSpread = 0.002 * (upperWeak - upperStrong) + 0.998 * m_upperSpread;
  m_lowerSpread = 0.002 * (lowerStrong - lowerWeak) + 0.998 * m_lowerSpread;
  const auto up = [b](int32_t x) { return std::clamp(x, b, kBins - 1); };
  const auto lo = [b](int32_t x) { return std::clamp(x, 0, b); };
  m_upperExtent = up(upperWeak + Nearest(m_upperSpread));
  m_lowerExtent = lo(lowerWeak - Nearest(m_lowerSpread));
  m_upperStrong = up(upperStrong);
  m_lowerStrong = lo(lowerStrong);
  Push(m_upperEdge, std::min(m_upperExtent, std::max(up(k4), m_upperStrong)));
  Push(m_lowerEdge, std::min(m_lowerStrong, std::max(lo(k3), m_lowerExtent)));
}

void HDTraceDetector::Peaks(HDTraceRecord& r) const {
  const double weights = static_cast<double>(m_level[0]) + m_level[1] + m_level[2];
  const auto weighted = [&](const std::array<int32_t, 3>& e) {
    if (!(weights > 0)) return e[2];
    return Nearest((e[2] * static_cast<double>(m_level[2]) + e[1] * static_cast<double>(m_level[1]) +
                    e[0] * static_cast<double>(m_level[0])) /
                   weights);
  };
  const int32_t upper = weighted(m_upperEdge), lower = weighted(m_lowerEdge);
  const int32_t upperPeak = upper >= m_upperStrong ? std::min(upper, m_upperExtent) : m_upperStrong;
  const int32_t lowerPeak = lower >= m_lowerExtent ? std::min(lower, m_lowerStrong) : m_lowerExtent;
  const double g = static_cast<double>(m_par.factor[1]) + 1;
  const int32_t b = m_b;
  int32_t dominant;
  if ((b - lowerPeak) > g * (upperPeak - b) || (!((upperPeak - b) > g * (b - lowerPeak)) && b >= m_dominant))
    dominant = lowerPeak;
  else
    dominant = upperPeak < lowerPeak ? lowerPeak : upperPeak;
  r.value[HDTraceRecord::kUpperPeak] = upperPeak;
  r.value[1] = 0;
  r.value[HDTraceRecord::kLowerPeak] = lowerPeak;
  r.value[HDTraceRecord::kDominantPeak] = dominant;
}

void HDTraceDetector::Means(const int64_t* p, HDTraceRecord& r) {
  const auto s = static_cast<int64_t>(std::min(m_s, 0x1p60f));
  const int32_t b = m_b;
  Push(m_means[0], Moment(p, s, b, kBins, b));
  Push(m_means[1], Moment(p, s, 0, b, b));
  Push(m_means[2], Moment(p, s, 0, kBins, b));
  const auto filtered = [](const std::array<int32_t, 3>& h) { return Nearest(0.25 * h[0] + 0.5 * h[1] + 0.25 * h[2]); };
  int32_t* v = r.value;
  v[HDTraceRecord::kUpperMean] = filtered(m_means[0]);
  v[HDTraceRecord::kLowerMean] = filtered(m_means[1]);
  v[HDTraceRecord::kMean] = filtered(m_means[2]);
  v[HDTraceRecord::kMode] = b + LastLargest(p, 0, kBins) - 128;
  v[HDTraceRecord::kLowerMode] = b > 0 ? LastLargest(p, 0, b) : 0;
  const int32_t from = std::max(b - 1, 0);
  v[HDTraceRecord::kUpperMode] = b + LastLargest(p, from, kBins) - from;

  // Means and modes stay within the peaks of their side.
  const int32_t upperPeak = v[HDTraceRecord::kUpperPeak], lowerPeak = v[HDTraceRecord::kLowerPeak];
  v[HDTraceRecord::kLowerMean] = std::max(v[HDTraceRecord::kLowerMean], lowerPeak);
  v[HDTraceRecord::kUpperMean] = std::min(v[HDTraceRecord::kUpperMean], upperPeak);
  for (const int32_t k : {HDTraceRecord::kMean, HDTraceRecord::kMode})
    v[k] = v[k] > b ? std::min(v[k], upperPeak) : std::max(v[k], lowerPeak);
  v[HDTraceRecord::kLowerMode] = std::min(v[HDTraceRecord::kLowerMode], upperPeak);
  v[HDTraceRecord::kUpperMode] = std::max(v[HDTraceRecord::kUpperMode], lowerPeak);
}

void HDTraceDetector::Smooth(HDTraceRecord& r) {
  for (size_t i = m_history.size() - 1; i > 0; --i) m_history[i] = m_history[i - 1];
  std::copy_n(r.value, HDTraceRecord::kValues, m_history[0].begin());
  ++m_lines;
  const float* w = m_par.taps;
  const bool filter = m_par.smoothOn && m_lines > 4;
  for (int32_t k = 0; k < HDTraceRecord::kValues; ++k) {
    if (filter) {
      const double x = w[0] * static_cast<double>(m_history[0][k] + m_history[4][k]) +
                       w[1] * static_cast<double>(m_history[1][k] + m_history[3][k]) +
                       w[2] * static_cast<double>(m_history[2][k]);
      r.value[k] = Nearest(x);
    } else {
      r.value[k] = m_history[2][k];  // the filter's delay
    }
  }
  const int32_t b = m_b;
  int32_t* v = r.value;
  for (const int32_t k : {HDTraceRecord::kUpperPeak, HDTraceRecord::kUpperMean, HDTraceRecord::kUpperMode})
    v[k] = std::clamp(v[k], b, kBins - 1);
  for (const int32_t k : {HDTraceRecord::kLowerPeak, HDTraceRecord::kLowerMean, HDTraceRecord::kLowerMode})
    v[k] = std::clamp(v[k], 0, b);
  v[HDTraceRecord::kDominantPeak] =
      std::clamp(v[HDTraceRecord::kDominantPeak], v[HDTraceRecord::kLowerPeak], v[HDTraceRecord::kUpperPeak]);
  v[HDTraceRecord::kMean] = std::clamp(v[HDTraceRecord::kMean], 0, kBins - 1);
  v[HDTraceRecord::kMode] = std::clamp(v[HDTraceRecord::kMode], 0, kBins - 1);
  v[1] = 0;
  r.flag = 0;
}

void HDTraceDrawer::Draw(const HDTraceRecord& r, int32_t baseLine, int32_t side, bool peakOn, bool meanOn,
                         uint32_t* column, int32_t n) {
  n = std::clamp(n, 0, HDTraceLine::kMaxRows);
  if (n == 0) return;
  const int32_t baseRow = n * baseLine / 256;
  if (!peakOn && !meanOn) {
    // Nothing to join: the column goes out at once, and a curve switched
    // on later starts afresh.
    m_first = true;
    return;
  }
  if (m_first || static_cast<int32_t>(m_held.size()) != n) {
    m_peak.Reset(baseRow);
    m_mean.Reset(baseRow);
    m_held.assign(column, column + n);
    m_first = false;
  }
  m_mask.resize(static_cast<size_t>(n));
  const auto pick = [&](int32_t upper, int32_t lower, int32_t both) {
    switch (side) {
      case 1: return r.value[upper];
      case 2: return r.value[lower];
      case 3: return r.value[both];
      default: return baseLine;
    }
  };
  const auto paint = [&](HDTraceLine& line, int32_t value, uint32_t colour) {
    line.NextColumn(value, m_mask.data(), n);
    for (int32_t i = 0; i < n - 1; ++i)
      if (m_mask[static_cast<size_t>(i)] && (m_mask[static_cast<size_t>(i) + 1] || i != baseRow))
        m_held[static_cast<size_t>(i)] = colour;
  };
  if (peakOn)
    paint(m_peak, pick(HDTraceRecord::kUpperPeak, HDTraceRecord::kLowerPeak, HDTraceRecord::kDominantPeak),
          kPeakColour);
  if (meanOn)
    paint(m_mean, pick(HDTraceRecord::kUpperMean, HDTraceRecord::kLowerMean, HDTraceRecord::kMean), kMeanColour);
  // The column of the line before goes out with its curve; this one waits.
  for (int32_t i = 0; i < n; ++i) std::swap(m_held[static_cast<size_t>(i)], column[i]);
}
