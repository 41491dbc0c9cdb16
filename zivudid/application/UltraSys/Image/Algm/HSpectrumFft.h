#pragma once
// The 256-point complex transform of the spectral lines, X[k] = sum over n
// of x[n] e^(-j2 pi k n / 256), done by an FFTW plan that each owner keeps.
#include <complex>
#include <cstdint>

class HSpectrumFft {
 public:
  static constexpr int32_t kPoints = 256;
  HSpectrumFft();
  ~HSpectrumFft();
  HSpectrumFft(const HSpectrumFft&) = delete;
  HSpectrumFft& operator=(const HSpectrumFft&) = delete;
  // Filled by the caller before Run.
  std::complex<double>* Input() { return m_in; }
  const std::complex<double>* Output() const { return m_out; }
  void Run();

 private:
  std::complex<double>* m_in;
  std::complex<double>* m_out;
  void* m_plan;
};
