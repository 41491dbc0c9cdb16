// Scan points of a convex image turned into screen points, one conversion
// per point as the overlays make them, beside the same mathematics written
// as one pass over arrays of points (what an array library does with its
// vector operations), constants taken out of the loop.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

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
  const double a = g.RotationDeg * 3.1415926 / 180, ca = std::cos(a), sa = std::sin(a);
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

}  // namespace

BENCHMARK_MAIN();
