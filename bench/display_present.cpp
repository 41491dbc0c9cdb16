// Composing the three display layers of a full 1368 x 768 frame and handing
// it to the presenter, against a plain memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "zivudid/framework/simulator/HDisplayDevice.h"
#include "zivudid/framework/simulator/HDisplayStartup.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/simulator/HPresenter.h"

static void BM_ComposeAndPresent(benchmark::State& state) {
  HHeadlessPresenter presenter;
  StartDisplay(&presenter, 1368, 768);
  HDisplayDevice* d = GetDisplayDevice(0);
  HFrameDevice* frame = RegisterMainFrameDevice();
  frame->FillRect(0, 0, 1367, 767, 0x336699);
  for (auto _ : state) {
    d->MarkAllDirty();
    d->PresentFrame();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 1368 * 768 * 4);
  StopDisplay();
}
BENCHMARK(BM_ComposeAndPresent)->Unit(benchmark::kMillisecond);

static void BM_FlushFullFrame(benchmark::State& state) {
  HHeadlessPresenter presenter;
  StartDisplay(&presenter, 1368, 768);
  HFrameDevice* frame = RegisterMainFrameDevice();
  for (auto _ : state) {
    frame->SetUpdateRect(0, 0, 1368, 768);
    frame->Flush();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 1368 * 768 * 4);
  StopDisplay();
}
BENCHMARK(BM_FlushFullFrame)->Unit(benchmark::kMillisecond);

static void BM_MemcpyFrame(benchmark::State& state) {
  std::vector<uint32_t> a(1368 * 768, 0x336699), b(1368 * 768);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size() * 4);
    benchmark::DoNotOptimize(b.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 1368 * 768 * 4);
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMillisecond);
