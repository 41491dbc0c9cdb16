// One trackball step of a gray-curve point: the spline through the nine
// points sampled for the drawn curve and for the 256-entry map, and the
// map turned into the picture's palette; beside a plain textbook natural
// spline (double precision, the same two samplings) and scipy's
// CubicSpline timed by Python in the same run. The step and the plain
// spline alternate, 100 steps a run, for their ratio.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "BenchSpawn.h"
#include "src/kernel/HLoopMails.h"
#include "zivudid/application/colormap/HGrayCurveGraphs.h"
#include "zivudid/application/colormap/HGrayMapStore.h"

namespace {

constexpr int32_t kLevels[9] = {0, 32, 64, 96, 128, 160, 192, 224, 255};

// The picture's palette from a map, as the dialog applies it.
void Palette(const std::vector<uint8_t>& map, std::array<uint32_t, 256>& out) {
  const auto& remap = HGrayMapStore::RemapCurve(1);
  for (size_t i = 1; i < 256; ++i) out[i] = map[remap[i]] * 0x010101u;
}

// The curve's point grabbed, stepped up and down.
struct DraggedCurve {
  DraggedCurve() {
    std::array<uint8_t, 256> linear{};
    for (int32_t i = 0; i < 256; ++i) linear[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    graph.SetMap(linear.data(), kLevels);
    graph.OnGraspNotice(4, GRASP_GRABBED, 0);
  }
  void Step() {
    step = -step;
    graph.OnGraspNotice(4, GRASP_MOVED, static_cast<intptr_t>(static_cast<uint32_t>(static_cast<uint16_t>(step)) << 16));
    graph.OnMail(idle);  // the step's map, as at the next idle pass
    Palette(graph.GetMap(), palette);
    benchmark::DoNotOptimize(palette.data());
  }
  HGrayTransGraph graph{nullptr, -1, 10, 30, 192, 192, 256, 9};
  std::array<uint32_t, 256> palette{};
  int32_t step = 1;
  HMessage idle{nullptr, -1, LOOP_MAIL_IDLE, 0, 0};
};

void BM_GrayCurveDragStep(benchmark::State& state) {
  DraggedCurve curve;
  for (auto _ : state) curve.Step();
}
BENCHMARK(BM_GrayCurveDragStep);

// The textbook form: the tridiagonal system solved in double precision,
// each sample found by a search of its segment.
void PlainSpline(const double* x, const double* y, int n, int samples, double maxY, std::vector<double>& m,
                 std::vector<int16_t>& out) {
  std::vector<double> a(n), b(n), c(n), d(n);
  m.assign(static_cast<size_t>(n), 0.0);
  for (int i = 1; i + 1 < n; ++i) {
    a[i] = x[i] - x[i - 1];
    b[i] = 2 * (x[i + 1] - x[i - 1]);
    c[i] = x[i + 1] - x[i];
    d[i] = 6 * ((y[i + 1] - y[i]) / c[i] - (y[i] - y[i - 1]) / a[i]);
  }
  for (int i = 2; i + 1 < n; ++i) {
    const double w = a[i] / b[i - 1];
    b[i] -= w * c[i - 1];
    d[i] -= w * d[i - 1];
  }
  for (int i = n - 2; i >= 1; --i) m[i] = (d[i] - c[i] * m[i + 1]) / b[i];
  out.resize(static_cast<size_t>(samples));
  for (int k = 0; k < samples; ++k) {
    int s = 0;
    while (s + 2 < n && k > x[s + 1]) ++s;
    const double h = x[s + 1] - x[s], u = (x[s + 1] - k) / h, v = (k - x[s]) / h;
    const double val = u * y[s] + v * y[s + 1] + ((u * u * u - u) * m[s] + (v * v * v - v) * m[s + 1]) * h * h / 6;
    out[static_cast<size_t>(k)] = static_cast<int16_t>(val < 0 ? 0 : val > maxY ? maxY : val);
  }
}

// The same step through the textbook spline.
struct PlainCurve {
  PlainCurve() {
    for (int i = 0; i < 9; ++i) {
      x[i] = kLevels[i];
      y[i] = kLevels[i];
      px[i] = 183.0 * kLevels[i] / 255;
      py[i] = 187.0 * kLevels[i] / 255;
    }
  }
  void Step() {
    step = -step;
    py[4] += step;
    y[4] = py[4] * 255 / 187;
    PlainSpline(px, py, 9, 184, 188, m, curve);
    PlainSpline(x, y, 9, 256, 255, m, map);
    for (size_t i = 0; i < 256; ++i) bytes[i] = static_cast<uint8_t>(map[i]);
    Palette(bytes, palette);
    benchmark::DoNotOptimize(palette.data());
  }
  double x[9], y[9], px[9], py[9];
  std::vector<double> m;
  std::vector<int16_t> curve, map;
  std::array<uint32_t, 256> palette{};
  std::vector<uint8_t> bytes = std::vector<uint8_t>(256);
  double step = 1;
};

void BM_PlainSplineReference(benchmark::State& state) {
  PlainCurve curve;
  for (auto _ : state) curve.Step();
}
BENCHMARK(BM_PlainSplineReference);

void BM_DragStepBesidePlainSpline(benchmark::State& state) {
  DraggedCurve ours;
  PlainCurve plain;
  benchratio::AlternateRepeated(
      state, 100, "100 drag steps", "100 plain spline steps", [&] { ours.Step(); },
      [&] { plain.Step(); });
}
BENCHMARK(BM_DragStepBesidePlainSpline)->Unit(benchmark::kMicrosecond);

// scipy's CubicSpline (natural) built and sampled at the 184 columns and
// the 256 levels, timed by Python's timeit; reported as manual time.
void BM_ScipySplineReference(benchmark::State& state) {
  const std::string script =
      "import sys, timeit\n"
      "setup = 'import numpy as np\\nfrom scipy.interpolate import CubicSpline\\n"
      "x = np.array([0, 32, 64, 96, 128, 160, 192, 224, 255.0])\\nc = np.arange(184.0)\\nl = np.arange(256.0)'\n"
      "stmt = 'CubicSpline(x * 183 / 255, x * 187 / 255, bc_type=\"natural\")(c); "
      "CubicSpline(x, x, bc_type=\"natural\")(l)'\n"
      "n = 2000\n"
      "t = min(timeit.repeat(stmt, setup, number=n, repeat=3)) / n\n"
      "open(sys.argv[1], 'w').write(repr(t))\n";
  benchspawn::TimePython(state, script);
}
BENCHMARK(BM_ScipySplineReference)->UseManualTime()->Iterations(1000);

}  // namespace

BENCH_RATIO_MAIN({"100 drag steps", "100 plain spline steps", "gray curve step beside a plain spline", 0})
