#include "zivudid/application/UltraSys/Image/Algm/HSpatialCompounder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kLinearAperture = 395.91415;
constexpr double kConvexRadius = 137.16017;
constexpr double kConvexHalfAngle = 0.632;
constexpr size_t kGrid = static_cast<size_t>(HSpatialCompounder::kRows) * HSpatialCompounder::kCols;

// Nearest, ties to even, as the tables are rounded.
int32_t NearestEven(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

}  // namespace

HSpatialCompounder::HSpatialCompounder() : m_sum(kGrid, 0) {
  for (int32_t a = 0; a < kMaxAngles; ++a) {
    m_tables[static_cast<size_t>(a)].assign(kGrid, Entry{});
    m_overlap[static_cast<size_t>(a)].assign(kGrid, 0);
    m_resampled[static_cast<size_t>(a)].assign(kGrid, 0);
  }
}

bool HSpatialCompounder::Changed(const HBSpatCompPara& p, int32_t probeType) const {
  if (probeType != m_cache.probeType || p.m_DotPerLine != m_cache.cols || p.m_BeforeLineCount != m_cache.lines ||
      p.m_LineCount != m_cache.rows || p.m_nScanAngleNum != m_cache.angles)
    return true;
  double total = 0;
  for (int32_t k = 0; k < kMaxAngles; ++k)
    total += std::fabs(p.m_ScanAngle[k] - m_cache.a[k]) + std::fabs(p.m_SteerOffsetAngle[k] - m_cache.b[k]) +
             std::fabs(p.m_SteerOffsetDist[k] - m_cache.c[k]);
  return total > 0.00001;
}

void HSpatialCompounder::Build(const HBSpatCompPara& p, int32_t probeType) {
  m_cache.probeType = probeType;
  m_cache.cols = p.m_DotPerLine;
  m_cache.lines = p.m_BeforeLineCount;
  m_cache.rows = p.m_LineCount;
  m_cache.angles = p.m_nScanAngleNum;
  for (int32_t k = 0; k < kMaxAngles; ++k) {
    m_cache.a[k] = p.m_ScanAngle[k];
    m_cache.b[k] = p.m_SteerOffsetAngle[k];
    m_cache.c[k] = p.m_SteerOffsetDist[k];
  }
  for (int32_t a = 0; a < kMaxAngles; ++a) {
    std::fill(m_tables[static_cast<size_t>(a)].begin(), m_tables[static_cast<size_t>(a)].end(), Entry{});
    std::fill(m_overlap[static_cast<size_t>(a)].begin(), m_overlap[static_cast<size_t>(a)].end(), 0);
    std::fill(m_resampled[static_cast<size_t>(a)].begin(), m_resampled[static_cast<size_t>(a)].end(), 0);
  }
  std::fill(m_sum.begin(), m_sum.end(), 0);
  m_inSum.fill(false);
  ++m_builds;
  const int32_t N = std::clamp<int32_t>(p.m_nScanAngleNum, 0, kMaxAngles);
  const int32_t L = std::clamp<int32_t>(p.m_BeforeLineCount, 0, kRows);
  const int32_t cols = std::clamp<int32_t>(p.m_DotPerLine, 0, kCols);
  const int32_t rows = std::clamp<int32_t>(p.m_LineCount, 0, kRows);
  if (N == 0 || L < 2 || cols < 2 || (probeType != kLinear && probeType != kConvex)) return;
  const int32_t mid = N / 2;
  const double Zs = 479.0 / (cols - 1);
  // One table entry and its overlap weight for a source position.
  const auto put = [&](int32_t k, int32_t i, int32_t j, double py, double px) {
    if (i < 0 || i >= kRows || j < 0 || j >= kCols) return;
    const int32_t y = NearestEven(py - 0.5), x = NearestEven(px - 0.5);
    if (y < 0 || y >= L - 1 || x < 0 || x >= cols - 1) return;
    const double fy = py - y, fx = px - x;
    Entry& e = m_tables[static_cast<size_t>(k)][static_cast<size_t>(i * kCols + j)];
    e.y = static_cast<int16_t>(y);
    e.x = static_cast<int16_t>(x);
    e.w00 = static_cast<uint16_t>(NearestEven((1 - fx) * (1 - fy) * 4095));
    e.w01 = static_cast<uint16_t>(NearestEven((1 - fy) * fx * 4095));
    e.w10 = static_cast<uint16_t>(NearestEven((1 - fx) * fy * 4095));
    e.w11 = static_cast<uint16_t>(NearestEven(fx * fy * 4095));
    const int32_t s = p.m_Win_Len_L[k], en = p.m_Win_Len_R[k];
    const double row = y < s - 1 ? static_cast<double>(y) / (s - 1)
                       : y > rows - en ? static_cast<double>(rows - 1 - y) / (en - 1)
                                       : 1.0;
    const double overlap = row * static_cast<double>(p.m_Frame_Weight[k]) * 8192;
    m_overlap[static_cast<size_t>(k)][static_cast<size_t>(i * kCols + j)] =
        static_cast<uint16_t>(std::clamp(overlap, 0.0, 65535.0));
  };
  for (int32_t k = 0; k < N; ++k) {
    const double A = p.m_ScanAngle[k], B = p.m_SteerOffsetAngle[k], C = p.m_SteerOffsetDist[k];
    const double Cmid = p.m_SteerOffsetDist[mid];
    if (probeType == kLinear) {
      const double Ls = kLinearAperture / (L - 1);
      const double t = A + B;
      const double v = (Cmid / std::cos(A) - C) / Zs;
      const double h = std::tan(A) * Cmid / Ls;
      const double o = std::tan(t) * Zs / Ls;
      const int32_t last = static_cast<int32_t>(std::cos(static_cast<double>(p.m_ScanAngle[0])) * cols - 2);
      for (int32_t i = 0; i < L; ++i)
        for (int32_t j = 0; j <= last; ++j) put(k, i, j, i - j * o - h, j / std::cos(t) + v);
      continue;
    }
    if (A == 0) {
      for (int32_t i = 0; i < L; ++i)
        for (int32_t j = 0; j < cols; ++j) put(k, i, j, i, j);
      continue;
    }
    const double Da = 2 * kConvexHalfAngle / (L - 1);
    const double Rm = Cmid + kConvexRadius;
    const double a1 = std::asin(std::sin(A) * kConvexRadius / Rm);
    const double b1 = A - a1;
    const double p1 = std::sin(b1) * kConvexRadius / std::sin(a1);
    const double g1 = B + a1;
    const double s1 = std::sin(g1);
    for (int32_t i = 0; i < L; ++i)
      for (int32_t j = 0; j < cols; ++j) {
        const double r = j * Zs + Rm;
        const double q1 = g1 - std::asin(s1 * Rm / r);
        put(k, i, j, i - (q1 + b1) / Da, (std::sin(q1) * r / s1 + p1 - C) / Zs);
      }
  }
  // Normalisation: the angles' weights at each position add up to one.
  for (int32_t r = 0; r < L; ++r)
    for (int32_t c = 0; c < cols; ++c) {
      const size_t at = static_cast<size_t>(r * kCols + c);
      uint32_t W = 0;
      for (int32_t k = 0; k < N; ++k) W += m_overlap[static_cast<size_t>(k)][at];
      // Small sums would overflow the 16-bit inverse: it is held at its top.
      const uint32_t inv = W == 0 ? 0 : std::min<uint32_t>((1u << 26) / W, 65535u);
      for (int32_t k = 0; k < N; ++k) {
        Entry& e = m_tables[static_cast<size_t>(k)][at];
        const uint32_t o = m_overlap[static_cast<size_t>(k)][at];
        for (uint16_t* w : {&e.w00, &e.w01, &e.w10, &e.w11})
          *w = static_cast<uint16_t>((((o * *w) >> 13) * inv) >> 13);
      }
    }
}

void HSpatialCompounder::Resample(int32_t angle, const uint8_t* F, int32_t rows, int32_t cols) {
  const std::vector<Entry>& table = m_tables[static_cast<size_t>(angle)];
  uint8_t* out = m_resampled[static_cast<size_t>(angle)].data();
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < cols; ++c) {
      const Entry& e = table[static_cast<size_t>(r * kCols + c)];
      const uint8_t* f = F + e.y * cols + e.x;
      const uint32_t v = e.w00 * f[0] + e.w01 * f[1] + e.w10 * f[cols] + e.w11 * f[cols + 1];
      out[r * cols + c] = static_cast<uint8_t>(v >> 12);
    }
}

bool HSpatialCompounder::Run(uint8_t* frame, int32_t angle, int32_t counter, const HBSpatCompPara& para,
                             int32_t probeType) {
  const int32_t N = para.m_nScanAngleNum;
  const int32_t rows = para.m_LineCount, cols = para.m_DotPerLine;
  // Sizes past the tables, or an angle outside them, leave the frame alone.
  if (!frame || N < 1 || N > kMaxAngles || angle < 0 || angle >= N || rows < 2 || rows > kRows || cols < 2 ||
      cols > kCols || para.m_BeforeLineCount > rows)
    return false;
  if (Changed(para, probeType)) Build(para, probeType);
  const size_t bytes = static_cast<size_t>(rows) * static_cast<size_t>(cols);
  if (counter == 0) {
    for (auto& r : m_resampled) std::fill(r.begin(), r.end(), 0);
    std::fill(m_sum.begin(), m_sum.end(), 0);
    m_inSum.fill(false);
  }
  uint8_t* mine = m_resampled[static_cast<size_t>(angle)].data();
  uint8_t* sum = m_sum.data();
  bool& held = m_inSum[static_cast<size_t>(angle)];
  if (held)
    for (size_t i = 0; i < bytes; ++i) sum[i] = static_cast<uint8_t>(sum[i] - mine[i]);
  Resample(angle, frame, rows, cols);
  for (size_t i = 0; i < bytes; ++i) sum[i] = static_cast<uint8_t>(sum[i] + mine[i]);
  held = true;
  if (counter < N || !std::all_of(m_inSum.begin(), m_inSum.begin() + N, [](bool in) { return in; })) return false;
  std::memcpy(frame, sum, bytes);
  return true;
}
