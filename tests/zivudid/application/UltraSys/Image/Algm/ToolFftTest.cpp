// The engine's own radix-2 transform against FFTW (which the spectral chain
// uses), here because this program already links FFTW.
#include <fftw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/tools/HImgTools.h"

TEST(ToolFft, MatchesFftwForEveryTransformSize) {
  int32_t rev[256];
  HImgTools::BitReverseTable(rev, 256);
  std::mt19937 rng(11);
  std::normal_distribution<double> noise(0.0, 1.0);
  for (int32_t stages = 2; stages <= 8; ++stages) {
    const int32_t n = 1 << stages;
    std::vector<float> c(n / 2), s(n / 2);
    HImgTools::TwiddleTable(c.data(), s.data(), n);
    fftw_complex* in = fftw_alloc_complex(n);
    fftw_complex* out = fftw_alloc_complex(n);
    fftw_plan plan = fftw_plan_dft_1d(n, in, out, FFTW_FORWARD, FFTW_ESTIMATE);
    std::vector<double> re(n), im(n);
    for (int32_t k = 0; k < n; ++k) {
      in[k][0] = noise(rng);
      in[k][1] = noise(rng);
      const int32_t at = rev[k] >> (8 - stages);  // input in bit-reversed order
      re[at] = in[k][0];
      im[at] = in[k][1];
    }
    fftw_execute(plan);
    HImgTools::Fft(re.data(), im.data(), c.data(), s.data(), stages, n);
    double worst = 0;
    for (int32_t k = 0; k < n; ++k)
      worst = std::max({worst, std::abs(re[k] - out[k][0]), std::abs(im[k] - out[k][1])});
    // Single-precision twiddles bound the agreement.
    EXPECT_LT(worst, 1e-5 * n) << n;
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
  }
}
