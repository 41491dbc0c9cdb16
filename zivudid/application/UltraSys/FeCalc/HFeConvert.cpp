/*
 * Arithmetic helpers without shared state: each result depends on the arguments alone.
 */
#include "zivudid/application/UltraSys/FeCalc/HFeConvert.h"

#include <cmath>
#include <cstring>

void CalcLineWindow(int32_t start, int32_t end, int32_t aperture, int32_t step, int32_t& first, int32_t& last) {
  const int32_t a = aperture & 0xFF, s = step & 0xFF;
  first = s + start - a / 2;
  const int32_t e = end + a / 2 - s + 1;
  last = s != 0 ? (e - first) % s + e : e;
}

int32_t GainList(float* out) {
  GainListN(out, 54);
  return 100;
}

void GainListN(float* out, int32_t n) {
  for (int32_t k = 0; k < n; ++k) out[k] = static_cast<float>(k) * 100.0f / 53.0f;
}

double ScaleVelocity(int32_t level, double lo, double hi) {
  if (lo <= 0 || hi <= 0) return 0.0;
  // The levels are evenly spaced in the logarithm, so each step multiplies the velocity by the
  // same factor. With limits 5 and 100, level 0 gives 0.05 and level 29 gives 1.0.
  return std::pow(10.0, (std::log10(hi) - std::log10(lo)) / 29.0 * level + std::log10(lo)) / 100.0;
}

int32_t CalcPrfLevel2(int32_t mode, double a, double b, double c, bool secondForm) {
  if (mode != (secondForm ? 7 : 10) || a == 0 || b == 0) return 0;
  const double x = (1.0 / a - 1.0 / b) * c;
  if (x > 1) return 1;
  return x < 1 ? 2 : 0;
}

double CalcVelocityLevel(int32_t level) { return (level * 4800.0 / 29.0 + 150.0) / 1000.0; }

double CalcCmPrt(double xMs, int32_t userPrtMs) {
  static constexpr double kTable[] = {2, 4, 6, 8, 12, 16};
  // An x of 4.5 takes the table's 6, and 17.2 lies beyond the table and becomes 18. A user period
  // of 20 replaces either, giving 0.02 s.
  double ms = std::ceil(xMs);
  for (double t : kTable)
    if (xMs <= t) {
      ms = t;
      break;
    }
  if (ms < userPrtMs) ms = userPrtMs;
  return ms / 1000.0;
}
