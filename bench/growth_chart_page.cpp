// A report page of four growth-curve charts (669 x 324 each), drawn whole:
// three curves of 45 rows, the axes with their ticks, a running mark and
// ten earlier ones. Beside it PIL drawing the same polylines and marks into
// four pictures of the same size, timed by Python's timeit (manual time);
// the ratio is of our page's median over PIL's best time a page (Python
// times it in its own process, so the two cannot alternate).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "BenchSpawn.h"
#include "zivudid/component/measure/HGrowCurveChart.h"
#include "zivudid/framework/simulator/HImage.h"

namespace {
constexpr int32_t kW = 669, kH = 324, kCharts = 4;

HTrendData Record() {
  HTrendData r;
  r.unit = 3001;
  r.hasRange = true;
  r.gaKnown = true;
  std::vector<HTrendData::Row> rows;
  for (int32_t day = 20; day < 65; ++day) {
    const float mean = 0.05f * static_cast<float>(day);
    rows.push_back({static_cast<float>(day), mean * 0.9f, mean, mean * 1.1f});
  }
  r.SetRows(rows);
  r.slots[0] = {true, true, 2.0f, 40, 3001, {}};
  for (int32_t i = 0; i < 10; ++i) r.slots[0].history.Push({1.0f + 0.05f * static_cast<float>(i), 20 + i, 3001});
  return r;
}

void BM_GrowthChartPage(benchmark::State& state) {
  const HTrendData record = Record();
  std::vector<HImage> pictures(kCharts, HImage(kW, kH, nullptr));
  for (auto _ : state) {
    benchratio::Scope timed("growth chart page");
    for (HImage& picture : pictures) {
      HGrowCurveChart chart(record, kW, kH, true, true, 64);
      chart.Draw(picture, false, nullptr);
    }
    benchmark::DoNotOptimize(pictures.front().GetPixels());
  }
}
BENCHMARK(BM_GrowthChartPage)->Unit(benchmark::kMillisecond);

void BM_PilPolylinesReference(benchmark::State& state) {
  const std::string out = "/tmp/bench_growth_chart_pil.txt";
  const std::string script =
      "import sys, timeit\n"
      "setup = '''from PIL import Image, ImageDraw\n"
      "pd = (669 - 75) * 0.9 / 315.0; pu = (324 - 30) * 0.9 / 4\n"
      "rows = [(d, 0.05 * d) for d in range(20, 65)]\n"
      "curves = [[(int(d * pd + 60.5), int(304 - m * k * pu + 0.5)) for d, m in rows] for k in (0.9, 1, 1.1)]\n"
      "marks = [(int(40 * pd + 60.5), int(304 - 2.0 * pu + 0.5), 7)] + "
      "[(int((20 + i) * pd + 60.5), int(304 - (1 + 0.05 * i) * pu + 0.5), 4) for i in range(10)]\n"
      "def page():\n"
      "  for _ in range(4):\n"
      "    im = Image.new(\"RGB\", (669, 324), \"white\"); dr = ImageDraw.Draw(im)\n"
      "    for c in curves: dr.line(c, fill=0)\n"
      "    dr.line([(60, 10), (60, 304), (594, 304)], fill=0)\n"
      "    for x, y, h in marks: dr.line([(x - h, y), (x + h, y)], fill=0); dr.line([(x, y - h), (x, y + h)], fill=0)\n"
      "'''\n"
      "n = 200\n"
      "t = min(timeit.repeat('page()', setup, number=n, repeat=3)) / n\n"
      "open(sys.argv[1], 'w').write(repr(t))\n";
  if (benchspawn::Run({"/usr/bin/python3", "-c", script, out}) != 0) {
    state.SkipWithError("python3 with PIL is not there");
    return;
  }
  double seconds = 0;
  std::ifstream(out) >> seconds;
  std::remove(out.c_str());
  benchratio::Record("PIL page", seconds);
  for (auto _ : state) state.SetIterationTime(seconds);
}
BENCHMARK(BM_PilPolylinesReference)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_RATIO_MAIN({"growth chart page", "PIL page", "four growth charts beside PIL", 0})
