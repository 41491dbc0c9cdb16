// The closed hand trace's values as its ruler takes them on every trackball
// move: a copy of the 2,000-point outline, the pixels it encloses and its
// perimeter, beside plain C++ that does the same job the simple way (an
// even-odd scanline count of the enclosed pixel centres and a sum of the
// lengths between the points the trace counts), and beside scikit-image
// and numpy timed by Python.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "bench/BenchRatio.h"
#include "bench/BenchSpawn.h"
#include "zivudid/framework/commontool/HErose.h"

namespace {

constexpr int32_t kPoints = 2000;

// A wavy closed outline about the image's middle, its first point again at
// its end as the trace drawer closes it.
const std::vector<HPoint>& TheOutline() {
  static const std::vector<HPoint> points = [] {
    std::vector<HPoint> out;
    for (int32_t i = 0; i < kPoints; ++i) {
      const double t = 2 * M_PI * i / kPoints;
      const double r = 180 + 25 * std::sin(7 * t) + 10 * std::cos(3 * t);
      const HPoint p(static_cast<int16_t>(std::lround(480 + r * std::cos(t))),
                     static_cast<int16_t>(std::lround(300 + r * 0.8 * std::sin(t))));
      if (out.empty() || !(out.back() == p)) out.push_back(p);
    }
    out.push_back(out.front());
    return out;
  }();
  return points;
}

struct Values {
  int64_t area = 0;
  double perimeter = 0;
};

Values Reference(const std::vector<HPoint>& p) {
  int16_t top = p[0].y, bottom = p[0].y;
  for (const HPoint& q : p) {
    top = std::min(top, q.y);
    bottom = std::max(bottom, q.y);
  }
  int64_t inside = 0;
  std::vector<double> xs;
  for (int32_t y = top; y <= bottom; ++y) {
    xs.clear();
    const double cy = y + 0.5;
    for (size_t i = 1; i < p.size(); ++i) {
      const HPoint a = p[i - 1], b = p[i];
      if ((a.y <= cy) == (b.y <= cy)) continue;
      xs.push_back(a.x + (cy - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y));
    }
    std::sort(xs.begin(), xs.end());
    for (size_t k = 1; k < xs.size(); k += 2) inside += std::lround(xs[k]) - std::lround(xs[k - 1]);
  }
  // The trace steps over points within a pixel of the last one it counted.
  double perimeter = 0;
  HPoint anchor = p[0];
  for (size_t i = 1; i < p.size(); ++i)
    if (std::abs(p[i].x - anchor.x) >= 2 || std::abs(p[i].y - anchor.y) >= 2) {
      perimeter += std::hypot(p[i].x - anchor.x, p[i].y - anchor.y);
      anchor = p[i];
    }
  return {inside, perimeter};
}

void BM_HandTraceAreaAndPerimeter(benchmark::State& state) {
  const std::vector<HPoint>& points = TheOutline();
  HErose trace(kPoints + 8, 64);
  for (const HPoint& p : points) trace.AddPoint(nullptr, p.x, p.y, false);
  int32_t area = 0, perimeter = 0;
  Values reference;
  benchratio::Alternate(
      state, "trace values", "scanline count",
      [&] {
        HErose copy(trace);
        area = copy.Area();
        perimeter = copy.Perimeter();
        benchmark::DoNotOptimize(area + perimeter);
      },
      [&] {
        reference = Reference(points);
        benchmark::DoNotOptimize(reference);
      });
  // Both count the same outline: the pixels it covers against the centres
  // strictly inside, within the outline's own pixels.
  state.counters["area"] = area;
  state.counters["scanline area"] = static_cast<double>(reference.area);
  state.counters["perimeter"] = perimeter;
  state.counters["segments' length"] = reference.perimeter;
  if (area <= 0) state.SkipWithError("the outline enclosed nothing");
}
BENCHMARK(BM_HandTraceAreaAndPerimeter)->Unit(benchmark::kMicrosecond)->Iterations(500);

// The same outline through scikit-image's polygon fill (the pixels it
// encloses) and numpy's segment lengths: the job done the array way. The
// fill tests every pixel of the outline's box against every edge, a third
// of a second a call here, so it is timed over few calls.
void BM_ScipyHandTraceAreaAndPerimeter(benchmark::State& state) {
  const std::string script = "k = " + std::to_string(kPoints) + R"(
import sys, timeit
import numpy as np
from skimage.draw import polygon
t = 2 * np.pi * np.arange(k) / k
r = 180 + 25 * np.sin(7 * t) + 10 * np.cos(3 * t)
x = np.round(480 + r * np.cos(t))
y = np.round(300 + r * 0.8 * np.sin(t))
keep = np.ones(k, bool)
keep[1:] = (np.diff(x) != 0) | (np.diff(y) != 0)
x, y = np.append(x[keep], x[0]), np.append(y[keep], y[0])
def values():
    rows, cols = polygon(y, x)
    return rows.size, np.hypot(np.diff(x), np.diff(y)).sum()
open(sys.argv[1], 'w').write(repr(min(timeit.repeat(values, number=3, repeat=3)) / 3))
)";
  benchspawn::TimePython(state, script);
}
BENCHMARK(BM_ScipyHandTraceAreaAndPerimeter)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(500);

}  // namespace

BENCH_RATIO_MAIN({"trace values", "scanline count", "trace values / scanline count, 2,000 points", 3.0})
