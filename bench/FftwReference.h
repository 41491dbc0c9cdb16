#pragma once
// FFTW's own 256-point forward plan over a test tone: the reference the
// spectral benchmarks are timed beside.
#include <fftw3.h>

#include <benchmark/benchmark.h>

#include <cmath>

class FftwReference {
 public:
  explicit FftwReference(int n = 256)
      : m_in(fftw_alloc_complex(n)),
        m_out(fftw_alloc_complex(n)),
        m_plan(fftw_plan_dft_1d(n, m_in, m_out, FFTW_FORWARD, FFTW_ESTIMATE)) {
    for (int k = 0; k < n; ++k) m_in[k][0] = std::cos(k * 0.3), m_in[k][1] = std::sin(k * 0.3);
  }
  ~FftwReference() {
    fftw_destroy_plan(m_plan);
    fftw_free(m_in);
    fftw_free(m_out);
  }
  FftwReference(const FftwReference&) = delete;
  FftwReference& operator=(const FftwReference&) = delete;

  void Run() {
    fftw_execute(m_plan);
    benchmark::DoNotOptimize(m_out);
  }

 private:
  fftw_complex* m_in;
  fftw_complex* m_out;
  fftw_plan m_plan;
};
