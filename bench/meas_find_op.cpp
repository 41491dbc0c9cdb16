// Finding a measurement operation by its id text in the definition pool
// holding the whole built-in catalogue, beside a plain std::unordered_map
// from the same texts to the same definitions. Each run cycles through every
// operation's text, so the mean covers near and far ends of the pool; a text
// that names nothing is timed apart (the pool's worst case). The pool and the
// map alternate, a pass over every text a run, for their ratio.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "bench/BenchRatio.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"

namespace {

struct Catalogue {
  Catalogue() {
    HMeasPoolDefEx::GetInstance()->Clear();
    LoadBuiltinDefinitions();
    for (const auto& [id, def] : HMeasPoolDefEx::GetInstance()->Ops())
      if (const char* text = def->GetIdText(); text && !(def->GetType() & (MEAS_KIND_USER | MEAS_KIND_PSEUDO))) {
        texts.emplace_back(text);
        map.emplace(text, def.get());
      }
  }
  std::vector<std::string> texts;
  std::unordered_map<std::string, HBaseMeasOpDef*> map;
};
Catalogue& Loaded() {
  static Catalogue c;
  return c;
}

void BM_PoolFindOpDefByName(benchmark::State& state) {
  const Catalogue& c = Loaded();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(HMeasPoolDefEx::GetInstance()->FindOpDefByName(c.texts[i].c_str()));
    if (++i == c.texts.size()) i = 0;
  }
  state.counters["operations"] = static_cast<double>(c.texts.size());
}
BENCHMARK(BM_PoolFindOpDefByName);

void BM_UnorderedMapFind(benchmark::State& state) {  // reference
  const Catalogue& c = Loaded();
  size_t i = 0;
  for (auto _ : state) {
    // The same call shape: a C text in, a definition out.
    auto it = c.map.find(c.texts[i].c_str());
    benchmark::DoNotOptimize(it == c.map.end() ? nullptr : it->second);
    if (++i == c.texts.size()) i = 0;
  }
}
BENCHMARK(BM_UnorderedMapFind);

void BM_PoolFindOpDefByNameMissing(benchmark::State& state) {
  Loaded();
  for (auto _ : state) benchmark::DoNotOptimize(HMeasPoolDefEx::GetInstance()->FindOpDefByName("NO.SUCH.Operation"));
}
BENCHMARK(BM_PoolFindOpDefByNameMissing);

void BM_UnorderedMapFindMissing(benchmark::State& state) {  // reference
  const Catalogue& c = Loaded();
  for (auto _ : state) {
    auto it = c.map.find("NO.SUCH.Operation");
    benchmark::DoNotOptimize(it == c.map.end() ? nullptr : it->second);
  }
}
BENCHMARK(BM_UnorderedMapFindMissing);

void BM_PoolBesideUnorderedMap(benchmark::State& state) {
  const Catalogue& c = Loaded();
  benchratio::Alternate(
      state, "pool finds of every text", "map finds of every text",
      [&] {
        for (const std::string& text : c.texts)
          benchmark::DoNotOptimize(HMeasPoolDefEx::GetInstance()->FindOpDefByName(text.c_str()));
      },
      [&] {
        for (const std::string& text : c.texts) {
          auto it = c.map.find(text.c_str());
          benchmark::DoNotOptimize(it == c.map.end() ? nullptr : it->second);
        }
      });
}
BENCHMARK(BM_PoolBesideUnorderedMap)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCH_RATIO_MAIN({"pool finds of every text", "map finds of every text", "operation by id text beside unordered_map", 0})
