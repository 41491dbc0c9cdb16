// What a trackball move costs a spline traced on the image (the curve
// through the control points with the cursor as the last one, the segments
// it bends drawn again, its area and length, the cursor taken off again) at 12 and 50 control points, beside a
// plain double-precision Catmull-Rom evaluation with the shoelace area; and
// the grey-level histogram of a frame-filling ellipse beside a direct count
// of the pixels its equation puts inside (numpy's bincount in C++); and the
// same two jobs in scipy and numpy themselves, timed by Python.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/BenchRatio.h"
#include "bench/BenchSpawn.h"
#include "zivudid/component/measure/calipers/HRulerGreyLevels.h"
#include "zivudid/component/measure/calipers/HSpline.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "src/kernel/HObject.h"
#include "zivudid/framework/commontool/HEllipse.h"
#include "zivudid/framework/simulator/HBitPattern.h"

namespace {

// Control points round a wavy ring in the image's middle.
std::vector<HPoint> Ring(int32_t n) {
  std::vector<HPoint> out;
  for (int32_t i = 0; i < n; ++i) {
    const double t = 2 * M_PI * i / n;
    const double r = 200 + 30 * std::sin(5 * t);
    out.emplace_back(static_cast<int32_t>(std::lround(480 + r * std::cos(t))),
                     static_cast<int32_t>(std::lround(300 + 0.8 * r * std::sin(t))));
  }
  return out;
}

struct Plain {
  double area = 0;
  double length = 0;
};

// The closed Catmull-Rom curve, twenty steps a span, in doubles; area by
// the shoelace sum, length by the chords.
Plain PlainCurve(const std::vector<HPoint>& p) {
  const size_t n = p.size();
  std::vector<std::array<double, 2>> c;
  c.reserve(n * 21);
  for (size_t k = 0; k < n; ++k) {
    const HPoint a = p[(k + n - 1) % n], b = p[k], d = p[(k + 1) % n], e = p[(k + 2) % n];
    for (int32_t j = 0; j <= 20; ++j) {
      const double u = j / 20.0, u2 = u * u, u3 = u2 * u;
      const double w0 = -0.5 * u3 + u2 - 0.5 * u, w1 = 1.5 * u3 - 2.5 * u2 + 1, w2 = -1.5 * u3 + 2 * u2 + 0.5 * u,
                   w3 = 0.5 * u3 - 0.5 * u2;
      c.push_back({w0 * a.x + w1 * b.x + w2 * d.x + w3 * e.x, w0 * a.y + w1 * b.y + w2 * d.y + w3 * e.y});
    }
  }
  Plain out;
  for (size_t i = 0; i < c.size(); ++i) {
    const auto& q = c[i];
    const auto& r = c[(i + 1) % c.size()];
    out.area += q[0] * r[1] - r[0] * q[1];
    out.length += std::hypot(r[0] - q[0], r[1] - q[1]);
  }
  out.area = std::fabs(out.area) / 2;
  return out;
}

void BM_SplineMove(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  const std::vector<HPoint> points = Ring(n);
  HObject root(nullptr, 1);
  auto* marks = new HBitPtnGroup(&root, -1, 0, 0, 1368, 768);
  HImpSpline spline(true, marks, n);
  for (int32_t i = 0; i + 1 < n; ++i) {
    const int16_t xy[2] = {points[static_cast<size_t>(i)].x, points[static_cast<size_t>(i)].y};
    spline.AddPointAndDraw(xy);
  }
  const int16_t cursor[2] = {points.back().x, points.back().y};
  uint32_t area = 0;
  uint16_t length = 0;
  Plain plain;
  const std::string ours = "spline move " + std::to_string(n), reference = "plain curve " + std::to_string(n);
  benchratio::Alternate(
      state, ours.c_str(), reference.c_str(),
      [&] {
        spline.AddPointAndDraw(cursor);
        area = spline.GetArea();
        length = spline.GetLength();
        spline.RemoveLastControlPoint();
        benchmark::DoNotOptimize(area + length);
      },
      [&] {
        plain = PlainCurve(points);
        benchmark::DoNotOptimize(plain);
      });
  state.counters["area"] = area;
  state.counters["plain area"] = plain.area;
  state.counters["length"] = length;
  state.counters["plain length"] = plain.length;
  state.counters["ms a move"] = benchratio::Median(ours) * 1e3;
  if (area == 0) state.SkipWithError("the spline enclosed nothing");
}
BENCHMARK(BM_SplineMove)->Arg(12)->Arg(50)->Unit(benchmark::kMicrosecond)->Iterations(500);

// scipy's cubic Hermite spline through the same ring with Catmull-Rom
// tangents, twenty steps a span, its shoelace area and chord length by
// numpy: a move's work done the array way.
void BM_ScipySplineMove(benchmark::State& state) {
  const std::string script = "n = " + std::to_string(state.range(0)) + R"(
import sys, timeit
import numpy as np
from scipy.interpolate import CubicHermiteSpline
t = 2 * np.pi * np.arange(n) / n
r = 200 + 30 * np.sin(5 * t)
x = np.round(480 + r * np.cos(t))
y = np.round(300 + 0.8 * r * np.sin(t))
s = np.arange(n + 1.0)
u = np.linspace(0, n, 20 * n + 1)
def move():
    mx = (np.roll(x, -1) - np.roll(x, 1)) / 2
    my = (np.roll(y, -1) - np.roll(y, 1)) / 2
    cx = CubicHermiteSpline(s, np.append(x, x[0]), np.append(mx, mx[0]))(u)
    cy = CubicHermiteSpline(s, np.append(y, y[0]), np.append(my, my[0]))(u)
    area = abs(np.dot(cx[:-1], cy[1:]) - np.dot(cx[1:], cy[:-1])) / 2
    return area, np.hypot(np.diff(cx), np.diff(cy)).sum()
open(sys.argv[1], 'w').write(repr(min(timeit.repeat(move, number=200, repeat=3)) / 200))
)";
  benchspawn::TimePython(state, script);
}
BENCHMARK(BM_ScipySplineMove)->Arg(12)->Arg(50)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(500);

constexpr int32_t kWidth = 960, kHeight = 600;

class Frame : public HMeasImgInterface {
 public:
  bool GetWorkingImage(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) override {
    width = kWidth;
    height = kHeight;
    pixels.resize(static_cast<size_t>(kWidth) * kHeight);
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) {
        const auto g = static_cast<uint32_t>((x * 7 + y * 13) & 0xFF);
        pixels[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)] = g << 16 | g << 8 | g;
      }
    return true;
  }
};

void BM_GreyHistogramFullFrameEllipse(benchmark::State& state) {
  GetMeasImgInterfaceHolder().Set(new Frame);
  HFrozenImageView view;
  if (!LendFrozenImage(view)) {
    state.SkipWithError("no frame");
    return;
  }
  std::vector<uint32_t> pixels;
  int32_t w = 0, h = 0;
  Frame().GetWorkingImage(pixels, w, h);
  const HLine a1(HPoint(0, kHeight / 2), HPoint(kWidth - 1, kHeight / 2));
  const HLine a2(HPoint(kWidth / 2, 0), HPoint(kWidth / 2, kHeight - 1));
  std::vector<int32_t> counts;
  std::vector<int64_t> bins(256);
  benchratio::Alternate(
      state, "grey histogram", "direct count",
      [&] {
        HEllipse e(a1, a2);
        counts = CountGreyHistogram(view, e);
        benchmark::DoNotOptimize(counts.data());
      },
      [&] {
        std::fill(bins.begin(), bins.end(), 0);
        const double cx = (kWidth - 1) / 2.0, cy = (kHeight - 1) / 2.0, ra = (kWidth - 1) / 2.0, rb = (kHeight - 1) / 2.0;
        for (int32_t y = 0; y < kHeight; ++y) {
          const double t = (y - cy) / rb;
          if (std::fabs(t) > 1) continue;
          const double half = ra * std::sqrt(1 - t * t);
          const auto from = static_cast<int32_t>(std::ceil(cx - half)), to = static_cast<int32_t>(std::floor(cx + half));
          const uint32_t* row = &pixels[static_cast<size_t>(y) * kWidth];
          for (int32_t x = from; x <= to; ++x) ++bins[row[x] & 0xFF];
        }
        benchmark::DoNotOptimize(bins.data());
      });
  int64_t n = 0, m = 0;
  for (int32_t c : counts) n += c;
  for (int64_t c : bins) m += c;
  state.counters["pixels counted"] = static_cast<double>(n);
  state.counters["pixels inside"] = static_cast<double>(m);
  ReturnFrozenImage(view);
  GetMeasImgInterfaceHolder().DeleteHeld();
}
BENCHMARK(BM_GreyHistogramFullFrameEllipse)->Unit(benchmark::kMicrosecond)->Iterations(200);

// numpy's bincount of the same frame's grey levels inside the ellipse the
// frame's axes span, the inside found by its equation on every call.
void BM_NumpyBincountFullFrameEllipse(benchmark::State& state) {
  const std::string script = "w, h = " + std::to_string(kWidth) + ", " + std::to_string(kHeight) + R"(
import sys, timeit
import numpy as np
Y, X = np.mgrid[0:h, 0:w]
g = (X * 7 + Y * 13) & 0xFF
cx, cy = (w - 1) / 2, (h - 1) / 2
def count():
    inside = ((X - cx) / cx) ** 2 + ((Y - cy) / cy) ** 2 <= 1
    return np.bincount(g[inside], minlength=256)
open(sys.argv[1], 'w').write(repr(min(timeit.repeat(count, number=50, repeat=3)) / 50))
)";
  benchspawn::TimePython(state, script);
}
BENCHMARK(BM_NumpyBincountFullFrameEllipse)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(200);

}  // namespace

BENCH_RATIO_MAIN({"spline move 12", "plain curve 12", "spline move / plain curve, 12 points", 0},
                 {"spline move 50", "plain curve 50", "spline move / plain curve, 50 points", 0},
                 {"grey histogram", "direct count", "histogram / direct count, full-frame ellipse", 0})
