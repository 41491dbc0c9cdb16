// One change batch as a quickly turned knob makes it: 32 value changes of 8
// objects, recorded, delivered to three observers and turned into
// notification mails, beside the bare ordered map doing the same inserts and
// walk (the least any batch costs); the two alternated, 100 batches a run,
// for their ratio.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <utility>

#include "bench/BenchRatio.h"
#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"

namespace {

constexpr int32_t kChanges = 32;
constexpr int32_t kObjects = 8;

class CountingObserver : public HChangeObserver {
 public:
  void OnChange(const HChangeSet* changes) override { benchmark::DoNotOptimize(seen += changes->size()); }
  size_t seen = 0;
};

void Batch(UltraImgSysChiefCtrl& chief) {
  chief.BeginChange();
  for (int32_t i = 0; i < kChanges; ++i) HChangeCollector::Record({3795 + i % kObjects, 1981, 65, i});
  chief.EndChange();
}

void MapBatch(size_t& seen) {
  std::map<uint64_t, std::pair<int32_t, int32_t>> changes;
  for (int32_t i = 0; i < kChanges; ++i)
    changes.insert_or_assign(MakeChangeId(3795 + i % kObjects, 1981), std::pair{65, i});
  for (int pass = 0; pass < 3; ++pass)
    for (const auto& c : changes) benchmark::DoNotOptimize(seen += static_cast<size_t>(c.second.second));
}

struct Chief {
  Chief() {
    for (auto& o : observers) chief.AddObserver(&o);
  }
  UltraImgSysChiefCtrl chief{nullptr};
  CountingObserver observers[3];
};

void BM_ChangeBatchOfAKnobTurn(benchmark::State& state) {
  Chief c;
  for (auto _ : state) Batch(c.chief);
}
BENCHMARK(BM_ChangeBatchOfAKnobTurn);

void BM_OrderedMapOfAKnobTurn(benchmark::State& state) {  // reference
  size_t seen = 0;
  for (auto _ : state) MapBatch(seen);
}
BENCHMARK(BM_OrderedMapOfAKnobTurn);

void BM_ChangeBatchBesideMap(benchmark::State& state) {
  Chief c;
  size_t seen = 0;
  benchratio::AlternateRepeated(
      state, 100, "100 change batches", "100 map batches", [&] { Batch(c.chief); },
      [&] { MapBatch(seen); });
}
BENCHMARK(BM_ChangeBatchBesideMap)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCH_RATIO_MAIN({"100 change batches", "100 map batches", "change batch beside an ordered map", 0})
