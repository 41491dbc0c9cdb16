// The stamp lookup linked cine review makes on every step of a follower:
// one search of a frame table of 8,192 entries (runs of equal stamps, keys
// between stamps), beside std::lower_bound over the same entries; the two
// alternated, 1,000 keys a run, for their ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bench/BenchRatio.h"
#include "zivudid/component/imaging/cine/HCineSyncTable.h"

namespace {

constexpr int32_t kEntries = 8192;

std::vector<HCineFrameEntry> Table() {
  std::vector<HCineFrameEntry> t(kEntries);
  // Pairs of frames share a stamp, stamps 4 apart: keys land on and between them.
  for (int32_t i = 0; i < kEntries; ++i) t[static_cast<size_t>(i)] = {(i / 2) * 4, 2, i % 2, 0};
  return t;
}

void BM_FindStamp(benchmark::State& state) {
  const std::vector<HCineFrameEntry> t = Table();
  int32_t key = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(HCineFrameLookup::FindStamp(t.data(), kEntries, key, HCineFrameLookup::kAtOrBefore));
    key = (key + 4099) % (kEntries * 2);
  }
}
BENCHMARK(BM_FindStamp);

void BM_LowerBound(benchmark::State& state) {  // reference
  const std::vector<HCineFrameEntry> t = Table();
  int32_t key = 0;
  for (auto _ : state) {
    auto it = std::lower_bound(t.begin(), t.end(), key,
                               [](const HCineFrameEntry& e, int32_t k) { return e.stamp < k; });
    benchmark::DoNotOptimize(it);
    key = (key + 4099) % (kEntries * 2);
  }
}
BENCHMARK(BM_LowerBound);

void BM_FindStampBesideLowerBound(benchmark::State& state) {
  const std::vector<HCineFrameEntry> t = Table();
  benchratio::Alternate(
      state, "1000 FindStamp", "1000 lower_bound",
      [&] {
        int32_t key = 0;
        for (int32_t n = 0; n < 1000; ++n) {
          benchmark::DoNotOptimize(
              HCineFrameLookup::FindStamp(t.data(), kEntries, key, HCineFrameLookup::kAtOrBefore));
          key = (key + 4099) % (kEntries * 2);
        }
      },
      [&] {
        int32_t key = 0;
        for (int32_t n = 0; n < 1000; ++n) {
          auto it = std::lower_bound(t.begin(), t.end(), key,
                                     [](const HCineFrameEntry& e, int32_t k) { return e.stamp < k; });
          benchmark::DoNotOptimize(it);
          key = (key + 4099) % (kEntries * 2);
        }
      });
}
BENCHMARK(BM_FindStampBesideLowerBound)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCH_RATIO_MAIN({"1000 FindStamp", "1000 lower_bound", "stamp lookup beside std::lower_bound", 0})
