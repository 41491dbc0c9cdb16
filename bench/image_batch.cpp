// A batch of 40 parameter values through a live B image (stored into its
// record, pushed to the engine facade, published and recorded as changes)
// beside the same facade calls made directly: what the image adds to a knob
// turn. Two value sets alternate, so every round really changes the engine.
// The two alternate, 100 batches a run, for their ratio.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/BenchRatio.h"
#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscParamFacade.h"
#include "zivudid/component/imaging/image/HBCImg.h"

namespace {

constexpr int32_t kValues = 40;
// Values the engine takes; the rest are kept and published only.
constexpr int32_t kEngineIds[] = {1940, 1924, 2001, 2002, 1913, 1921, 1967, 2011, 1931, 1964};

intptr_t Pair(int32_t low, int32_t high) {
  return static_cast<intptr_t>((static_cast<uint32_t>(high) << 16) | (static_cast<uint32_t>(low) & 0xFFFF));
}

std::vector<HImgParaValue> MakeBatch(int32_t round) {
  std::vector<HImgParaValue> batch;
  for (const int32_t id : kEngineIds) {
    intptr_t v = round + 1;
    if (id == 2001 || id == 2002 || id == 1913 || id == 1921 || id == 1967) v = Pair(round + 2, 100 + round);
    batch.push_back({id, 0, v});
  }
  for (int32_t i = static_cast<int32_t>(batch.size()); i < kValues; ++i) batch.push_back({1888 + i, 0, round + i});
  return batch;
}

// A live B image taking the two batches in turn.
struct LiveImage {
  LiveImage() {
    HChangeCollector::CreateInstance()->Begin();
    image = std::make_unique<HBCImg>(nullptr, 3737);
    image->Unfreeze();
  }
  ~LiveImage() {
    image.reset();
    HChangeCollector::DestroyInstance();
  }
  LiveImage(const LiveImage&) = delete;
  LiveImage& operator=(const LiveImage&) = delete;
  void Batch() {
    HImgParaValue batch{HImgIds::kBatch, 0, reinterpret_cast<intptr_t>(&batches[round])};
    image->SetParaValue(&batch);
    round ^= 1;
  }
  std::unique_ptr<HBCImg> image;
  std::vector<HImgParaValue> batches[2] = {MakeBatch(0), MakeBatch(1)};
  int32_t round = 0;
};

// The engine values of the same batches, set on the facade directly.
struct DirectCalls {
  DirectCalls() : index(f.AllocBImgIndex()) {}
  ~DirectCalls() { f.ReleaseBImgIndex(index); }
  DirectCalls(const DirectCalls&) = delete;
  DirectCalls& operator=(const DirectCalls&) = delete;
  void Batch() {
    const int32_t v = round + 1;
    const auto first = static_cast<int16_t>(round + 2);
    const auto last = static_cast<int16_t>(100 + round);
    f.SetBSteer(index, v);
    f.SetCSteer(index, v);
    f.SetBScanWindow(index, first, last);
    f.SetCScanWindow(index, first, last);
    f.SetBLineRange(index, first / 16.0f, last / 16.0f);
    f.SetCLineRange(index, first / 16.0f, last / 16.0f);
    f.SetBPointRange(index, first, last);
    f.SetColourEncode(index, v, v, 0);
    f.SetColourPriority(index, v, v);
    round ^= 1;
  }
  HDscParamFacade& f = *HDscParamFacade::GetInstance();
  const int32_t index;
  int32_t round = 0;
};

void BM_BImageBatchOf40(benchmark::State& state) {
  LiveImage image;
  for (auto _ : state) image.Batch();
}
BENCHMARK(BM_BImageBatchOf40);

void BM_SameFacadeCallsDirectly(benchmark::State& state) {  // reference
  DirectCalls calls;
  for (auto _ : state) calls.Batch();
}
BENCHMARK(BM_SameFacadeCallsDirectly);

void BM_ImageBatchBesideFacadeCalls(benchmark::State& state) {
  LiveImage image;
  DirectCalls calls;
  benchratio::AlternateRepeated(
      state, 100, "100 image batches", "100 facade call sets", [&] { image.Batch(); },
      [&] { calls.Batch(); });
}
BENCHMARK(BM_ImageBatchBesideFacadeCalls)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCH_RATIO_MAIN({"100 image batches", "100 facade call sets", "40-value batch beside the facade calls", 0})
