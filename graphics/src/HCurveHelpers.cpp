/*
 * Traces a quarter of a circle or ellipse in two ways: a walk that steps from pixel to pixel, and
 * a table of fractional samples that splatting can then spread over neighbouring pixels. Both
 * start at (0, b) and head towards (a, 0). No state is kept between calls, so the caller carries
 * the table's arrays into the splatting. Bezier values are computed apart from this, one axis per
 * call.
 */
#include "graphics/src/HCurveHelpers.h"

#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;

double ParabolicSine(double u) {
  if (u < -kPi) u += 2 * kPi;
  if (u > kPi) u -= 2 * kPi;
  return u >= 0 ? 1.27323954 * u - 0.405284735 * u * u : 1.27323954 * u + 0.405284735 * u * u;
}

template <typename T>
int32_t Splat(const T* xs, const T* ys, int32_t count, HCurvePoint** points, uint8_t** coverage, bool aa) {
  // Keyed by pixel, so points sharing a pixel add up, and the output comes out sorted by row, then
  // column, without duplicates.
  std::map<HCurvePoint, int32_t> sums;
  for (int32_t i = 0; i < count; ++i) {
    double x = xs[i], y = ys[i];
    int32_t X = static_cast<int32_t>(x), Y = static_cast<int32_t>(y);
    double fx = x - X, fy = y - Y;
    const HCurvePoint p[4] = {{static_cast<int16_t>(X), static_cast<int16_t>(Y)},
                              {static_cast<int16_t>(X + 1), static_cast<int16_t>(Y)},
                              {static_cast<int16_t>(X), static_cast<int16_t>(Y + 1)},
                              {static_cast<int16_t>(X + 1), static_cast<int16_t>(Y + 1)}};
    const double w[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
    // The point (2.25, 3.5) gives 95, 31, 95 and 31. Without anti-aliasing the pixels are still
    // entered, with a sum of 0.
    for (int k = 0; k < 4; ++k) sums[p[k]] += aa ? static_cast<int32_t>(255 * w[k]) : 0;
  }
  int32_t m = static_cast<int32_t>(sums.size());
  *points = new HCurvePoint[m > 0 ? m : 1]();
  if (aa) *coverage = new uint8_t[m > 0 ? m : 1]();
  int32_t i = 0;
  for (const auto& [pt, sum] : sums) {
    (*points)[i] = pt;
    if (aa) (*coverage)[i] = static_cast<uint8_t>(sum > 255 ? 255 : (sum < 0 ? 0 : sum));
    ++i;
  }
  return m;
}

}  // namespace

int32_t GetQuadrantPoints(int32_t a, int32_t b, HCurvePoint** out) {
  if (a < 0 || b < 0) {
    *out = nullptr;
    return 0;
  }
  std::vector<HCurvePoint> pts;
  auto emit = [&](int32_t x, int32_t y) { pts.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y)}); };
  if (a == b) {
    // d is the squared distance of the diagonal neighbour (x + 1, y - 1) from the centre, less the
    // squared radius; its sign tells which other neighbour competes. Radius 2 yields (0,2), (1,2),
    // (2,1), (2,0).
    int32_t x = 0, y = a, d = 2 - 2 * a;
    while (y >= 0) {
      emit(x, y);
      int step;  // 0 horizontal, 1 diagonal, 2 vertical
      if (d < 0) {
        step = (2 * (d + y) - 1 > 0) ? 1 : 0;
      } else if (d > 0) {
        step = (2 * (d - x) - 1 > 0) ? 2 : 1;
      } else {
        step = 1;
      }
      if (step == 0) {
        x += 1;
        d += 2 * x + 1;
      } else if (step == 1) {
        x += 1;
        y -= 1;
        d += 2 * (x - y) + 2;
      } else {
        y -= 1;
        d += 1 - 2 * y;
      }
    }
  } else {
    const int64_t A = static_cast<int64_t>(a) * a, B = static_cast<int64_t>(b) * b;
    int32_t x = 0, y = b;
    emit(0, b);
    float d1 = static_cast<float>((0.25 - b) * A + B);
    // Holds while the outline is flatter than 45 degrees, where x advances on every step; after
    // that y does.
    while ((y - 0.5) * A > static_cast<double>(B) * (x + 1)) {
      if (d1 < 0) {
        d1 += static_cast<float>(B * (2 * x + 3));
      } else {
        d1 += static_cast<float>(B * (2 * x + 3) + A * (2 - 2 * y));
        y -= 1;
      }
      x += 1;
      emit(x, y);
    }
    float d2 = static_cast<float>(std::sqrt(b * (x + 0.5)) + static_cast<double>(a) * (y - 1) -
                                  static_cast<double>(a) * b);
    while (y > 0) {
      if (d2 < 0) {
        d2 += static_cast<float>(A * (3 - 2 * y) + 2 * B * (x + 1));
        x += 1;
      } else {
        d2 += static_cast<float>(A * (3 - 2 * y));
      }
      y -= 1;
      emit(x, y);
    }
  }
  // Room for a + b + 1 points, as callers expect; the walk never needs more.
  size_t room = static_cast<size_t>(a) + b + 1;
  if (pts.size() > room) pts.resize(room);
  *out = new HCurvePoint[room]();
  std::memcpy(*out, pts.data(), pts.size() * sizeof(HCurvePoint));
  return static_cast<int32_t>(pts.size());
}

int32_t BuildQuarterSineTable(int32_t a, int32_t b, double** xs, double** ys) {
  int32_t n = a + b;
  if (n <= 0) {
    *xs = nullptr;
    *ys = nullptr;
    return 0;
  }
  *xs = new double[n];
  *ys = new double[n];
  const double step = 3.1415926 / (2.0 * n);
  // The end of the quarter is left out: a = b = 1 gives (0, 1) and (0.75, 0.75).
  double t = 0;
  for (int32_t i = 0; i < n; ++i) {
    (*xs)[i] = a * ParabolicSine(t);
    (*ys)[i] = b * ParabolicSine(t + kPi / 2);
    t += step;
  }
  return n;
}

int32_t SplatPoints(const double* xs, const double* ys, int32_t count, HCurvePoint** points, uint8_t** coverage,
                    bool antiAlias) {
  return Splat(xs, ys, count, points, coverage, antiAlias);
}

int32_t SplatPoints(const float* xs, const float* ys, int32_t count, HCurvePoint** points, uint8_t** coverage,
                    bool antiAlias) {
  return Splat(xs, ys, count, points, coverage, antiAlias);
}

float EvaluateBezier(int32_t n, const float* control, float t) {
  if (n < 0) return 0;
  if (n > 9) n = 9;
  float c[10];
  std::memcpy(c, control, sizeof(float) * (n + 1));
  // De Casteljau in place: ascending k reads c[k + 1] before this round overwrites it. Controls 0,
  // 4, 4 at t = 0.5 become 2, 4, then 3.
  for (int32_t j = 0; j < n; ++j)
    for (int32_t k = 0; k < n - j; ++k) c[k] = c[k + 1] * t + c[k] * (1 - t);
  return c[0];
}

int32_t SampleBezier(int32_t n, int32_t steps, const float* control, float* out) {
  if (steps < 0) return steps;
  float t = 0;
  const float dt = steps ? 1.0f / static_cast<float>(steps) : 0.0f;
  // Writes steps + 1 values, so out needs that room; zero steps writes just the start.
  for (int32_t k = 0; k <= steps; ++k) {
    out[k] = EvaluateBezier(n, control, t);
    t += dt;
  }
  // The degree as passed in, not the number of samples.
  return n;
}
