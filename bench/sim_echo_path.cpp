// The simulated probe's receive path: the front end's depth gain and grey
// curve over every echo sample of a B frame, beside a plain copy of the
// frame's bytes (the least a pass over them costs). The probe runs it under
// its lock for each new frame, so it must stay near the copy.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "zivudid/peripheral/usb/simprobe/HSimEchoPath.h"
#include "zivudid/peripheral/usb/simprobe/HSimPhantom.h"

namespace {

constexpr size_t kFrameBytes = static_cast<size_t>(HSimPhantom::kLines) * HSimPhantom::kLineBytes;

std::vector<uint8_t> Frame() {
  std::vector<uint8_t> frame(kFrameBytes);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
  return frame;
}

void BM_EchoPathOverABFrame(benchmark::State& state) {
  HSimEchoPath path;
  // A gain rising over depth and a softening curve, as the front end writes.
  for (uint32_t i = 0; i < HSimEchoPath::kEntries; ++i) {
    const uint32_t gain = 700 + 4 * i, curve = 64 + i / 2;
    path.Write(HSimEchoPath::kGainAddress + 4 * i, gain | gain << 16);
    path.Write(HSimEchoPath::kCurveAddress + 4 * i, curve | curve << 16);
  }
  std::vector<uint8_t> frame = Frame();
  const int32_t span = HSimPhantom::kLineBytes;
  for (auto _ : state) {
    for (int32_t l = 0; l < HSimPhantom::kLines; ++l)
      path.Apply(HSimEchoPath::Kind::B, frame.data() + static_cast<size_t>(l) * HSimPhantom::kLineBytes, span, span);
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFrameBytes));
}
BENCHMARK(BM_EchoPathOverABFrame);

void BM_CopyOfABFrame(benchmark::State& state) {
  const std::vector<uint8_t> frame = Frame();
  std::vector<uint8_t> out(kFrameBytes);
  for (auto _ : state) {
    std::memcpy(out.data(), frame.data(), kFrameBytes);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFrameBytes));
}
BENCHMARK(BM_CopyOfABFrame);

}  // namespace

BENCHMARK_MAIN();
