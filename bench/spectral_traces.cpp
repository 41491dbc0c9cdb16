// The velocity traces per spectral column: the detection of the peak, mean
// and mode values on both sides of the base line (with its noise adaptation
// and five-line smoothing) beside a plain scan of the column for its
// largest value.
#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "bench/BenchRatio.h"
#include "zivudid/application/UltraSys/Image/Algm/HDTraceDetector.h"

namespace {

// 64 power spectra of a beating flow band over noise, turned to base line
// 128, as the post stage squares them.
std::vector<std::vector<int64_t>> Spectra() {
  std::mt19937 random(5);
  std::uniform_int_distribution<int64_t> noise(0, 200'000'000);
  std::vector<std::vector<int64_t>> spectra(64, std::vector<int64_t>(HDTraceDetector::kBins));
  for (size_t k = 0; k < spectra.size(); ++k) {
    const auto top = static_cast<int64_t>(140 + (k * 7) % 110);
    for (int64_t i = 0; i < HDTraceDetector::kBins; ++i)
      spectra[k][static_cast<size_t>(i)] = noise(random) + (i >= 128 && i <= top ? 10'000'000'000 : 0);
  }
  return spectra;
}

void BM_TraceDetectionPerColumn(benchmark::State& state) {
  const auto spectra = Spectra();
  HDTraceParams params;
  params.smoothOn = 1;
  HDTraceDetector detector;
  detector.Reset(params, 128);
  HDTraceRecord record;
  size_t k = 0, m = 0;
  benchratio::Alternate(
      state, "trace detection", "max scan",
      [&] {
        detector.Detect(spectra[k].data(), 9, record);
        k = (k + 1) % spectra.size();
        benchmark::DoNotOptimize(record.value);
      },
      [&] {
        const std::vector<int64_t>& s = spectra[m];
        m = (m + 1) % spectra.size();
        auto top = std::max_element(s.begin(), s.end());
        benchmark::DoNotOptimize(top);
      });
}
BENCHMARK(BM_TraceDetectionPerColumn)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCH_RATIO_MAIN({"trace detection", "max scan", "velocity traces of one spectral column", 0})
