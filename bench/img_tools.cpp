// The engine's shared routines on their hot paths: orienting the 800 x 480
// picture through its colour table (upright and a quarter turn) beside a
// memcpy of the finished picture; the radix-2 transform of 256 points beside
// FFTW executing its own plan.
#include <cmath>
#include <cstring>
#include <vector>

#include "bench/BenchRatio.h"
#include "bench/FftwReference.h"
#include "zivudid/component/ultrasys/src/algorithm/tools/HImgTools.h"

namespace {

using namespace HImgTools;

void BM_Orient(benchmark::State& state) {
  std::vector<uint8_t> index(kImagePixels);
  for (size_t i = 0; i < index.size(); ++i) index[i] = static_cast<uint8_t>(i * 7);
  uint32_t table[256];
  for (uint32_t i = 0; i < 256; ++i) table[i] = 0xFF000000u | i * 0x010101u;
  std::vector<uint32_t> out(kImagePixels), copy(kImagePixels);
  const float orientation = state.range(0) ? 1.0f : 2.0f;  // Q4 or upright
  benchratio::Alternate(
      state, state.range(0) ? "orient quarter" : "orient upright", "memcpy of the picture",
      [&] {
        HImgDisplayOutput::Orient(out.data(), index.data(), table, false, false, orientation);
        benchmark::DoNotOptimize(out.data());
      },
      [&] {
        std::memcpy(copy.data(), out.data(), copy.size() * 4);
        benchmark::DoNotOptimize(copy.data());
      });
}
BENCHMARK(BM_Orient)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Fft256(benchmark::State& state) {
  constexpr int32_t kStages = 8, kN = 256;
  std::vector<float> c(kN / 2), s(kN / 2);
  TwiddleTable(c.data(), s.data(), kN);
  std::vector<double> re(kN), im(kN), re0(kN), im0(kN);
  for (int32_t k = 0; k < kN; ++k) re0[k] = std::cos(k * 0.3), im0[k] = std::sin(k * 0.3);
  FftwReference fftw(kN);
  benchratio::Alternate(
      state, "radix-2 FFT", "fftw_execute",
      [&] {
        re = re0;
        im = im0;
        Fft(re.data(), im.data(), c.data(), s.data(), kStages, kN);
        benchmark::DoNotOptimize(re.data());
      },
      [&] { fftw.Run(); });
}
BENCHMARK(BM_Fft256)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCH_RATIO_MAIN({"orient upright", "memcpy of the picture", "800 x 480 picture through its table, upright", 0},
                 {"orient quarter", "memcpy of the picture", "800 x 480 picture, quarter turn", 0},
                 {"radix-2 FFT", "fftw_execute", "256-point transform", 0})
