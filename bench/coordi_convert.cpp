// Scan points of a convex image turned into screen points, one conversion
// per point as the overlays make them, beside the same mathematics written
// as one pass over arrays of points (what an array library does with its
// vector operations), constants taken out of the loop, and that pass in
// numpy, timed by Python. The converter and the C++ pass alternate for
// their ratio.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"
#include "bench/BenchSpawn.h"
#include "zivudid/component/imaging/dispmode/HCoordiConvert.h"

namespace {

constexpr int32_t kPoints = 4096;

HScanGeometry Convex() {
  HScanGeometry g;
  g.ProbeType = 1;
  g.SectorAngle = 1.0;
  g.StartDepth = 2;
  g.RadiusOffset = 38;
  g.ArcHeight = 40 * (1 - std::cos(0.5));
  g.AreaLeft = 160;
  g.AreaTop = 60;
  g.AreaWidth = 640;
  g.AreaHeight = 480;
  g.Zoom = 1.5;
  g.PanX = 4;
  g.FlipX = 1;
  g.RotationDeg = 90;
  g.PixelsPerSample = 1.2;
  g.ImageScale = 1;
  g.WidthExpansion = 1;
  g.SampleSpacing = 0.2;
  g.LineCount = 128;
  g.LineLast = 127;
  g.SampleLast = 511;
  return g;
}

struct Points {
  std::vector<double> line, sample, x, y;
  Points() : line(kPoints), sample(kPoints), x(kPoints), y(kPoints) {
    for (int32_t i = 0; i < kPoints; ++i) {
      line[static_cast<size_t>(i)] = (i * 37) % 128 + 0.25;
      sample[static_cast<size_t>(i)] = (i * 101) % 512 + 0.5;
    }
  }
};

void PerPoint(HCoordiConvert& c, Points& p) {
  for (size_t i = 0; i < p.line.size(); ++i) c.ScanToScreen(p.line[i], p.sample[i], &p.x[i], &p.y[i]);
  benchmark::DoNotOptimize(p.x.data());
  benchmark::ClobberMemory();
}

void BM_ConverterPerPoint(benchmark::State& state) {
  HScanGeometry g = Convex();
  HCoordiConvert c(&g);
  Points p;
  for (auto _ : state) PerPoint(c, p);
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_ConverterPerPoint);

// The same mathematics as one pass, its constants worked out once.
struct ArrayPass {
  explicit ArrayPass(const HScanGeometry& geometry) : g(geometry) {}
  void Run(Points& p) const {
    for (size_t i = 0; i < p.line.size(); ++i) {
      const double theta = step * (p.line[i] - centre), rho = r0 + g.SampleSpacing * (p.sample[i] + 0.5);
      const double px = (rho * std::sin(theta) + half) / s - 0.5 - cx + g.PanX * g.PixelsPerSample;
      const double py = (rho * std::cos(theta) - k) / s - 0.5 - cy + g.PanY * g.PixelsPerSample;
      p.x[i] = (px * fx) * ca - (py * fy) * sa + cx + g.AreaLeft;
      p.y[i] = (px * fx) * sa + (py * fy) * ca + cy + g.AreaTop;
    }
    benchmark::DoNotOptimize(p.x.data());
    benchmark::ClobberMemory();
  }
  const HScanGeometry g;
  const double step = g.SectorAngle / (g.LineCount - 1), centre = (g.LineCount - 1) / 2.0;
  const double r0 = g.RadiusOffset + g.StartDepth, k = r0 - g.ArcHeight;
  const double s = g.SampleSpacing / g.PixelsPerSample, half = s * g.AreaWidth / 2;
  const double cx = (g.AreaWidth - 1) / 2.0, cy = (g.AreaHeight - 1) / 2.0, m = g.ImageScale * g.Zoom;
  // A quarter turn is exact: the cosine of 90 degrees is 0, not the 3e-8
  // that the angle constant gives.
  const double a = g.RotationDeg * 3.1415926 / 180;
  const int32_t quarter = g.RotationDeg % 90 == 0 ? ((g.RotationDeg / 90) % 4 + 4) % 4 : -1;
  static constexpr double kQuarterCos[] = {1, 0, -1, 0}, kQuarterSin[] = {0, 1, 0, -1};
  const double ca = quarter >= 0 ? kQuarterCos[quarter] : std::cos(a);
  const double sa = quarter >= 0 ? kQuarterSin[quarter] : std::sin(a);
  const double fx = g.FlipX ? -m : m, fy = g.FlipY ? -m : m;
};

void BM_ArrayPass(benchmark::State& state) {  // reference
  const HScanGeometry g = Convex();
  Points p;
  const ArrayPass pass(g);
  for (auto _ : state) pass.Run(p);
  // The pass must compute what the converter does, or the comparison says nothing.
  HScanGeometry same = g;
  HCoordiConvert c(&same);
  for (size_t i = 0; i < p.line.size(); i += 97) {
    double x = 0, y = 0;
    c.ScanToScreen(p.line[i], p.sample[i], &x, &y);
    if (std::fabs(x - p.x[i]) > 1e-6 || std::fabs(y - p.y[i]) > 1e-6) state.SkipWithError("the pass differs");
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_ArrayPass);

void BM_ConverterBesideArrayPass(benchmark::State& state) {
  HScanGeometry g = Convex();
  HCoordiConvert c(&g);
  const ArrayPass pass(g);
  Points ours, reference;
  benchratio::Alternate(
      state, "converter per point", "array pass", [&] { PerPoint(c, ours); }, [&] { pass.Run(reference); });
  for (size_t i = 0; i < ours.x.size(); ++i)
    if (std::fabs(ours.x[i] - reference.x[i]) > 1e-6 || std::fabs(ours.y[i] - reference.y[i]) > 1e-6) {
      state.SkipWithError("the pass differs");
      break;
    }
}
BENCHMARK(BM_ConverterBesideArrayPass)->Unit(benchmark::kMicrosecond);

// The array pass in numpy over the same points and geometry (a quarter
// turn, flipped, zoomed and panned).
void BM_NumpyPass(benchmark::State& state) {
  HScanGeometry g = Convex();
  if (g.RotationDeg != 90 || g.FlipY || g.PanY != 0) {
    state.SkipWithError("the script turns a quarter, flips across and pans along only");
    return;
  }
  // The script must compute what the converter does: every 97th point as
  // the converter gives it, to 1e-6 pixels, or it stops before timing.
  const auto v = [](double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", x);
    return std::string(text);
  };
  std::string expected = "expected = [";
  {
    HCoordiConvert c(&g);
    const Points p;
    for (size_t i = 0; i < p.line.size(); i += 97) {
      double x = 0, y = 0;
      c.ScanToScreen(p.line[i], p.sample[i], &x, &y);
      expected += "(" + std::to_string(i) + ", " + v(x) + ", " + v(y) + "), ";
    }
  }
  expected += "]\n";
  const std::string script =
      expected + "k, lines, samples = " + std::to_string(kPoints) + ", " + std::to_string(g.LineCount) + ", " +
      std::to_string(g.SampleLast + 1) + "\nstep, r0, arc, spacing = " + v(g.SectorAngle / (g.LineCount - 1)) + ", " +
      v(g.RadiusOffset + g.StartDepth) + ", " + v(g.ArcHeight) + ", " + v(g.SampleSpacing) +
      "\ns, width, height = " + v(g.SampleSpacing / g.PixelsPerSample) + ", " + v(g.AreaWidth) + ", " +
      v(g.AreaHeight) + "\nm, flip, pan, left, top = " + v(g.ImageScale * g.Zoom) + ", " + (g.FlipX ? "-1" : "1") +
      ", " + v(g.PanX * g.PixelsPerSample) + ", " + v(g.AreaLeft) + ", " + v(g.AreaTop) + R"py(
import sys, timeit
import numpy as np
i = np.arange(k)
line = (i * 37) % lines + 0.25
sample = (i * 101) % samples + 0.5
centre, half = (lines - 1) / 2, s * width / 2
cx, cy, k0 = (width - 1) / 2, (height - 1) / 2, r0 - arc
def convert():
    theta = step * (line - centre)
    rho = r0 + spacing * (sample + 0.5)
    px = (rho * np.sin(theta) + half) / s - 0.5 - cx + pan
    py = (rho * np.cos(theta) - k0) / s - 0.5 - cy
    # A quarter turn: x takes -y, y takes x.
    return -(py * m) + cx + left, px * m * flip + cy + top
x, y = convert()
for n, ex, ey in expected:
    if abs(x[n] - ex) > 1e-6 or abs(y[n] - ey) > 1e-6:
        sys.exit("point %d: (%r, %r), the converter (%r, %r)" % (n, x[n], y[n], ex, ey))
open(sys.argv[1], 'w').write(repr(min(timeit.repeat(convert, number=200, repeat=5)) / 200))
)py";
  benchspawn::TimePython(state, script);
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_NumpyPass)->UseManualTime()->Iterations(200);

}  // namespace

BENCH_RATIO_MAIN({"converter per point", "array pass", "scan to screen beside one array pass", 0})
