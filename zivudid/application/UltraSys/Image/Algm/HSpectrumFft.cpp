#include "zivudid/application/UltraSys/Image/Algm/HSpectrumFft.h"

#include <fftw3.h>

#include <mutex>

namespace {
// FFTW's planner is not re-entrant; executing a plan is.
std::mutex g_planner;
}  // namespace

HSpectrumFft::HSpectrumFft() {
  std::lock_guard<std::mutex> guard(g_planner);
  m_in = reinterpret_cast<std::complex<double>*>(fftw_alloc_complex(kPoints));
  m_out = reinterpret_cast<std::complex<double>*>(fftw_alloc_complex(kPoints));
  for (int32_t i = 0; i < kPoints; ++i) m_in[i] = m_out[i] = 0.0;
  // An estimated plan: the same transform on every machine and no timing runs
  // at start-up.
  m_plan = fftw_plan_dft_1d(kPoints, reinterpret_cast<fftw_complex*>(m_in), reinterpret_cast<fftw_complex*>(m_out),
                            FFTW_FORWARD, FFTW_ESTIMATE);
}

HSpectrumFft::~HSpectrumFft() {
  std::lock_guard<std::mutex> guard(g_planner);
  fftw_destroy_plan(static_cast<fftw_plan>(m_plan));
  fftw_free(m_in);
  fftw_free(m_out);
}

void HSpectrumFft::Run() { fftw_execute(static_cast<fftw_plan>(m_plan)); }
