// The panorama's registration of one captured region (800 x 541, the
// program's capture region) against the frame before it, the tissue moved
// by 25 pixels under receiver noise, beside OpenCV's phaseCorrelate finding
// the same move between the two regions (their conversion to floating
// point, which it needs, timed with it). Both must find the move.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/BenchRatio.h"
#include "zivudid/component/ultrasys/src/algorithm/widesweep/HWidesweepLibrary.h"

namespace {

constexpr int32_t kWidth = 800, kHeight = 541, kMove = 25;

// Speckle with a few layers; frame 1 shows frame 0's tissue kMove columns on.
std::vector<uint8_t> Region(int32_t at, uint32_t noiseSeed) {
  static std::vector<uint8_t> tissue = [] {
    std::vector<uint8_t> t(static_cast<size_t>(kWidth + 2 * kMove) * kHeight);
    uint32_t seed = 99;
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth + 2 * kMove; ++x) {
        seed = seed * 1103515245U + 12345U;
        const int32_t layer = (y / 60) % 3 == 1 ? 40 : 0;
        t[static_cast<size_t>(y) * (kWidth + 2 * kMove) + x] = static_cast<uint8_t>(10 + layer + (seed >> 16) % 60);
      }
    return t;
  }();
  std::vector<uint8_t> r(static_cast<size_t>(kWidth) * kHeight);
  uint32_t seed = noiseSeed;
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) {
      seed = seed * 1103515245U + 12345U;
      const int32_t noise = static_cast<int32_t>((seed >> 16) % 7) - 3;
      r[static_cast<size_t>(y) * kWidth + x] =
          static_cast<uint8_t>(tissue[static_cast<size_t>(y) * (kWidth + 2 * kMove) + at + x] + noise);
    }
  return r;
}

void BM_RegistrationBesidePhaseCorrelate(benchmark::State& state) {
  cv::setNumThreads(1);
  const std::vector<uint8_t> before = Region(0, 7), after = Region(kMove, 8);
  const cv::Mat a(kHeight, kWidth, CV_8UC1, const_cast<uint8_t*>(before.data()));
  const cv::Mat b(kHeight, kWidth, CV_8UC1, const_cast<uint8_t*>(after.data()));
  int32_t ours = -1;
  double theirs = 0;
  benchratio::Alternate(
      state, "sweep registration", "cv::phaseCorrelate",
      [&] {
        bool sure = false;
        ours = AuxImaging::RegisterSweepShift(before.data(), after.data(), kWidth, kHeight, kWidth / 2, 0, &sure);
        benchmark::DoNotOptimize(ours);
      },
      [&] {
        cv::Mat fa, fb;
        a.convertTo(fa, CV_32F);
        b.convertTo(fb, CV_32F);
        theirs = cv::phaseCorrelate(fa, fb).x;
        benchmark::DoNotOptimize(theirs);
      });
  // The tissue of the newer region stands kMove to the left.
  if (ours != kMove || std::lround(-theirs) != kMove) {
    std::fprintf(stderr, "found %d and %.2f, moved %d\n", ours, theirs, kMove);
    std::abort();
  }
}
BENCHMARK(BM_RegistrationBesidePhaseCorrelate)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_RATIO_MAIN({"sweep registration", "cv::phaseCorrelate", "registration 800x541, moved 25", 0})
