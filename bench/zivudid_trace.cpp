// The values of a traced spectral envelope of 1,000 columns (the trace
// ruler's results on every trackball move), beside the plain C++ that takes
// the same velocities, the largest by its size, the trapezoidal integral and
// the sum of squares in one pass: what any envelope computation must do;
// and numpy on the same envelope.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "bench/BenchRatio.h"
#include "bench/BenchSpawn.h"
#include "zivudid/component/measure/calipers/HZivudidTrace.h"

namespace {

constexpr int32_t kColumns = 1000, kBaseline = 300;

struct Envelope {
  std::vector<int16_t> xs, ys;
};

const Envelope& TheEnvelope() {
  static const Envelope e = [] {
    Envelope out;
    for (int32_t i = 0; i < kColumns; ++i) {
      const double t = i / static_cast<double>(kColumns);
      const double v = 180 * std::exp(-std::pow((t - 0.2) / 0.08, 2)) + 40 * (1 - t) + 5 * std::sin(i * 0.7);
      out.xs.push_back(static_cast<int16_t>(100 + i));
      out.ys.push_back(static_cast<int16_t>(kBaseline - std::lround(v)));
    }
    return out;
  }();
  return e;
}

// One pass over the velocities, nothing more.
float Reference(const Envelope& e) {
  float area = 0, squares = 0;
  int32_t peak = 0, prev = 0;
  for (size_t i = 0; i < e.xs.size(); ++i) {
    const int32_t v = kBaseline - e.ys[i];
    if (std::abs(v) > std::abs(peak)) peak = v;
    if (i > 0) area += static_cast<float>(v + prev) * static_cast<float>(e.xs[i] - e.xs[i - 1]) * 0.5f;
    squares += static_cast<float>(v) * static_cast<float>(v);
    prev = v;
  }
  return area + squares + static_cast<float>(peak);
}

void BM_PWTraceResults(benchmark::State& state) {
  const Envelope& e = TheEnvelope();
  HZivudidScales scales;
  scales.baseline = kBaseline;
  scales.velocityPerPixel = 0.5f;
  scales.msPerPixel = 4.0f;
  std::vector<HRulerValue> set;
  benchratio::Alternate(
      state, "trace values", "one pass",
      [&] {
        set.clear();
        FillPWTraceResults(e.xs.data(), e.ys.data(), kColumns, scales, [](int32_t) { return true; }, set);
        benchmark::DoNotOptimize(set.data());
      },
      [&] { benchmark::DoNotOptimize(Reference(e)); });
  if (set.size() < 14) state.SkipWithError("the envelope gave too few values");
}
BENCHMARK(BM_PWTraceResults)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// The same envelope's values the array way, as numpy gives them: the peak
// by its size, the end, the time average and VTI by np.trapz, PI, RI, S/D.
void BM_NumpyPWTraceResults(benchmark::State& state) {
  const std::string script = "k, base = " + std::to_string(kColumns) + ", " + std::to_string(kBaseline) + R"(
import sys, timeit
import numpy as np
i = np.arange(k)
t = i / k
v = 180 * np.exp(-((t - 0.2) / 0.08) ** 2) + 40 * (1 - t) + 5 * np.sin(i * 0.7)
x, y = 100 + i, base - np.round(v)
def values():
    vel, ms = (base - y) * 0.5, x * 4.0
    ps, ed = vel[np.argmax(np.abs(vel))], vel[-1]
    vti = np.trapz(vel, ms)
    tamax = vti / (ms[-1] - ms[0])
    return ps, ed, tamax, vti, (ps - vel.min()) / tamax, (ps - ed) / ps, ps / ed
open(sys.argv[1], 'w').write(repr(min(timeit.repeat(values, number=2000, repeat=3)) / 2000))
)";
  benchspawn::TimePython(state, script);
}
BENCHMARK(BM_NumpyPWTraceResults)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(2000);

}  // namespace

BENCH_RATIO_MAIN({"trace values", "one pass", "trace values / one pass, 1,000 columns", 3.0})
