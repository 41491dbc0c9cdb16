// Scan points of a convex image turned into screen points, one conversion
// per point as the overlays make them, beside the same mathematics written
// as one pass over arrays of points (what an array library does with its
// vector operations), constants taken out of the loop, and that pass in
// numpy, timed by Python.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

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

void BM_ConverterPerPoint(benchmark::State& state) {
  HScanGeometry g = Convex();
  HCoordiConvert c(&g);
  Points p;
  for (auto _ : state) {
    for (size_t i = 0; i < p.line.size(); ++i) c.ScanToScreen(p.line[i], p.sample[i], &p.x[i], &p.y[i]);
    benchmark::DoNotOptimize(p.x.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_ConverterPerPoint);

void BM_ArrayPass(benchmark::State& state) {  // reference
  const HScanGeometry g = Convex();
  Points p;
  const double step = g.SectorAngle / (g.LineCount - 1), centre = (g.LineCount - 1) / 2.0;
  const double r0 = g.RadiusOffset + g.StartDepth, k = r0 - g.ArcHeight;
  const double s = g.SampleSpacing / g.PixelsPerSample, half = s * g.AreaWidth / 2;
  const double cx = (g.AreaWidth - 1) / 2.0, cy = (g.AreaHeight - 1) / 2.0, m = g.ImageScale * g.Zoom;
  // A quarter turn is exact: the cosine of 90 degrees is 0, not the 3e-8
  // that the angle constant gives.
  const double a = g.RotationDeg * 3.1415926 / 180;
  const int32_t quarter = g.RotationDeg % 90 == 0 ? ((g.RotationDeg / 90) % 4 + 4) % 4 : -1;
  constexpr double kQuarterCos[] = {1, 0, -1, 0}, kQuarterSin[] = {0, 1, 0, -1};
  const double ca = quarter >= 0 ? kQuarterCos[quarter] : std::cos(a);
  const double sa = quarter >= 0 ? kQuarterSin[quarter] : std::sin(a);
  const double fx = g.FlipX ? -m : m, fy = g.FlipY ? -m : m;
  for (auto _ : state) {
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

BENCHMARK_MAIN();
