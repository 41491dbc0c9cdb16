// A body mark laid on the image: its pictogram of 3,920 points (a full
// 56 x 70 picture) composed into the pattern that draws it, and the same
// picture turned by 15 degrees, beside the plain walk over a 56 x 70 bit
// grid that gathers the same points (the least any composition costs), and
// the two alternated for their ratio. The goal is under 5 ms a composition
// (printed as the composition's time over 5 ms); past it the grid would be
// kept instead.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/BenchRatio.h"
#include "zivudid/component/patient/annotation/HPointListPicture.h"
#include "zivudid/framework/simulator/HBitPattern.h"

namespace {

constexpr int32_t kWidth = 56, kHeight = 70;

HPointList FullPicture() {
  HPointList p = HPointListPicture::Make(kWidth, kHeight, 1, 255, -1);
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) HPointListPicture::AddPoint(p, x, y);
  return p;
}

void Compose(const HPointList& picture) {
  HSinglePtn pattern(nullptr, -1, 100, 200, kWidth, kHeight);
  std::vector<HPatternPoint> points;
  points.reserve(static_cast<size_t>(HPointListPicture::Count(picture)));
  for (int32_t i = 0; i < HPointListPicture::Count(picture); ++i)
    points.push_back({static_cast<int16_t>(100 + HPointListPicture::X(picture, i)),
                      static_cast<int16_t>(200 + HPointListPicture::Y(picture, i))});
  pattern.AppendPoints(points.data(), static_cast<int32_t>(points.size()));
  benchmark::DoNotOptimize(pattern.GetPointCount());
}

void WalkGrid(const std::vector<uint8_t>& grid) {
  std::vector<HPatternPoint> points;
  points.reserve(grid.size());
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x)
      if (grid[static_cast<size_t>(y * kWidth + x)])
        points.push_back({static_cast<int16_t>(100 + x), static_cast<int16_t>(200 + y)});
  benchmark::DoNotOptimize(points.data());
}

void BM_PictogramIntoItsPattern(benchmark::State& state) {
  const HPointList picture = FullPicture();
  for (auto _ : state) Compose(picture);
}
BENCHMARK(BM_PictogramIntoItsPattern)->Unit(benchmark::kMicrosecond);

void BM_PictogramTurned(benchmark::State& state) {
  const HPointListTransform transform(FullPicture());
  for (auto _ : state) benchmark::DoNotOptimize(transform.Rotate(15, kWidth / 2, kHeight / 2).size());
}
BENCHMARK(BM_PictogramTurned)->Unit(benchmark::kMicrosecond);

void BM_BitGridWalk(benchmark::State& state) {  // reference
  const std::vector<uint8_t> grid(static_cast<size_t>(kWidth * kHeight), 1);
  for (auto _ : state) WalkGrid(grid);
}
BENCHMARK(BM_BitGridWalk)->Unit(benchmark::kMicrosecond);

void BM_PictogramBesideGridWalk(benchmark::State& state) {
  const HPointList picture = FullPicture();
  const std::vector<uint8_t> grid(static_cast<size_t>(kWidth * kHeight), 1);
  benchratio::Alternate(
      state, "pictogram into its pattern", "bit grid walk", [&] { Compose(picture); }, [&] { WalkGrid(grid); });
  benchratio::Record("5 ms", 0.005);
}
BENCHMARK(BM_PictogramBesideGridWalk)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCH_RATIO_MAIN({"pictogram into its pattern", "bit grid walk", "body mark composition beside a grid walk", 0},
                 {"pictogram into its pattern", "5 ms", "body mark composition within 5 ms", 1.0})
