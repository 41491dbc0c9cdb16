/*
 * Fills numeric tables from curves and scan settings: gain codes, weights, quantised FIR taps,
 * threshold words and transmit pulse patterns. The functions keep no state between calls and write
 * into arrays the caller provides, so those arrays must have the fixed lengths the loops run to,
 * often 256 entries. BuildAtgcGainTable works on the rows BuildApodTable makes. Both filter
 * designers pass through Sinc and PlaceFirTaps, and both threshold builders work out a span and a
 * count for ThresholdEntries.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "zivudid/application/UltraSys/FeKernel/HFeKernels.h"

namespace FeKernel {

namespace {
constexpr double kPi = 3.14159265358979323846;
float Pow10(float x) { return std::pow(10.0f, x); }
}  // namespace

// Splits each gain into a byte code for the part within 9 to 51 and a residual for the rest. A
// gain of 55 under a cap c of 60 is coded as 51 with a residual of 4.
void SplitAtgcCurve(const float* curve, float a, int16_t b, float c, uint8_t* codes, float* residual, float e) {
  if (e <= 0) e = 1.7f;
  // S is the code at the top of the range. The default 1.7f lies slightly above 1.7 once widened
  // to double, so the floor gives 239 and not 240.
  const double S = std::floor(408.0 / static_cast<double>(e));
  for (int32_t i = 0; i < 256; ++i) {
    float g = curve[i] + static_cast<float>(15 - b) * a;
    g = std::min(g, c);
    const float q = std::clamp(g, 9.0f, 51.0f);
    residual[i] = g - q;
    codes[i] = static_cast<uint8_t>(NearestD((static_cast<double>(q) - 9.0) * S / 42.0));
  }
}

void BuildApodTable(const uint8_t* W, int32_t o, const uint16_t* s, uint8_t* out) {
  for (int32_t r = 0; r < 256; ++r) {
    // Rows take the odd entries of s, and from row 127 on they all share entry 255.
    const int32_t slope = s[std::min(2 * r + 1, 255)];
    for (int32_t j = 0; j < 128; ++j) {
      const int32_t product = slope * (32 * j - o);
      float x = static_cast<float>(std::abs(product)) / 2048.0f;
      // The cap keeps the index inside W, which must hold 512 entries. With slope 1024, o 1984 and
      // j 64 the product is 65536, so x is 32 and W[32] is taken.
      x = std::min(x, 511.0f);
      out[r * 128 + j] = W[static_cast<int32_t>(std::floor(x))];
    }
  }
}

void BuildAtgcGainTable(const uint8_t* W, int32_t o, const uint16_t* s, const float* E, const float* R,
                        uint32_t* out) {
  std::vector<uint8_t> table(256 * 128);
  BuildApodTable(W, o, s, table.data());
  for (int32_t r = 0; r < 256; ++r) {
    float sum = 0.0f;
    // Only the 32 middle columns count towards the gain. If all of them weigh 255 the sum is 8160,
    // a is 0.5, and at 0 dB the word becomes 2048 * 0.7071, stored as 1448.
    for (int32_t j = 47; j <= 78; ++j) sum += static_cast<float>(table[r * 128 + j]);
    // A row of zero weights has no gain to compensate: it keeps unity.
    const float a = sum > 0.0f ? 4080.0f / sum : 1.0f;
    const float v = Pow10((R[r] + E[r]) / 20.0f) * static_cast<float>(std::sqrt(static_cast<double>(a))) * 2048.0f + 0.5f;
    const double t = std::trunc(static_cast<double>(v));
    // The gain word has 11 fractional bits and must fit 16 bits, so gains from 32 upwards saturate
    // at 65535.
    out[r] = static_cast<uint32_t>(std::clamp(t, 0.0, 65535.0));
  }
}

// D + 1 divides the quarter of A, so D must not be -1. A 64, t 0, N 2 and D 0 give q 16 and 2416 /
// 64 = 37.75, which returns 38.
int32_t CalcWeightSumCutNum(int32_t A, uint8_t t, uint16_t N, int32_t D) {
  const int32_t q = (A / 4) / (D + 1);
  if (q == 0 || N == 0) return 1;
  const int32_t prod = (46 * static_cast<int32_t>(N) - 1) * q;
  return static_cast<int32_t>((2.0 * t + 60.0 * q + prod) / (2.0 * q * N)) + 1;
}

int32_t CalcCutPoint(int32_t A, uint8_t t, uint16_t N) {
  const int32_t q = A / 4;
  if (q == 0 || N == 0) return 1;
  // Truncating and adding one moves even an exact quotient up to the next integer. A 64, t 0 and N
  // 2 give 1456 / 64 = 22.75 and return 23.
  return static_cast<int32_t>((2.0 * t + 60.0 * q + (16.0 * N - 1) * q) / (2.0 * q * N)) + 1;
}

void MakeWindow(int32_t type, float* values, int32_t n) {
  if (!values || n <= 0) return;
  for (int32_t i = 0; i < n; ++i) {
    // A one-point window is its centre value.
    const double x = n > 1 ? 2.0 * kPi * i / (n - 1) : kPi;
    switch (type) {
      case 0: values[i] = static_cast<float>(0.5 - 0.5 * std::cos(x)); break;
      case 1: values[i] = static_cast<float>(0.54f - 0.46f * std::cos(x)); break;
      case 2: values[i] = static_cast<float>(0.42f - 0.5 * std::cos(x) + 0.08f * std::cos(2.0 * x)); break;
      // An unknown type leaves the values as they were. Sinc fills them with ones beforehand, so
      // there it means a rectangular window.
      default: break;
    }
  }
}

namespace {

// Windowed-sinc taps of a low-pass filter with cut-off wc (radians/sample).
std::vector<float> Sinc(int32_t n, float wc, int32_t window, bool normalise) {
  std::vector<float> w(static_cast<size_t>(n), 1.0f), h(static_cast<size_t>(n));
  MakeWindow(window, w.data(), n);
  for (int32_t i = 0; i < n; ++i) {
    // Time is measured from the middle of the filter. Only an odd n has a tap at exactly zero,
    // where sin(wc * t) / (pi * t) would be 0 / 0 and its limit wc / pi is used instead.
    const double t = i - (n - 1) * 0.5;
    h[static_cast<size_t>(i)] = t == 0.0 ? static_cast<float>(wc / kPi * w[static_cast<size_t>(i)])
                                         : static_cast<float>(std::sin(wc * t) * w[static_cast<size_t>(i)] / (t * kPi));
  }
  if (normalise) {
    float sum = 0.0f;
    for (float v : h) sum += v;
    // Dividing by the magnitude gives a gain of one at zero frequency without flipping the sign of
    // the taps.
    const float a = std::fabs(sum);
    if (a > 0.0f)
      for (float& v : h) v /= a;
  }
  return h;
}

}  // namespace

bool DesignDownSampleFir(bool symmetric, int32_t window, int32_t r, int32_t d, int32_t e, float f, uint8_t g,
                         int16_t* out, int32_t bits, int32_t l, float* unquantised) {
  const uint32_t want = static_cast<uint32_t>(r * l);
  const int32_t N = static_cast<int32_t>(std::min<uint32_t>(want, g));
  if (N <= 0) return true;
  // The cut-off is f / 2 relative to 40 divided by both (d + 1) and (e + 1). With f 10, d 1 and e
  // 0 that is 5 / 20, so wc is a quarter of pi.
  const float wc = static_cast<float>(kPi) * (f * 0.5f) /
                   (40.0f / static_cast<float>(d + 1) / static_cast<float>(e + 1));
  std::vector<float> h = Sinc(N, wc, window, !symmetric);
  // The caller's float array receives N taps, before quantising and without the zero padding.
  if (unquantised) std::copy(h.begin(), h.end(), unquantised);
  return PlaceFirTaps(symmetric, h.data(), r * l, N, out, bits);
}

bool DesignZivudidFir(uint16_t r, int32_t window, float f, uint8_t g, int16_t* out, int32_t bits, int32_t m,
                      float* unquantised) {
  const int32_t want = static_cast<int32_t>(r) * m;
  const int32_t N = want < g ? want : g;
  if (N <= 0 || r == 0) return true;
  // With f 10 and r 1 the ratio is 5 / 20, so wc is a quarter of pi; doubling r halves it.
  const float wc = static_cast<float>((static_cast<double>(f) * 0.5) / (static_cast<double>(r) * 20.0) * kPi);
  std::vector<float> h = Sinc(N, wc, window, true);
  if (unquantised) std::copy(h.begin(), h.end(), unquantised);
  return PlaceFirTaps(false, h.data(), want, N, out, bits);
}

bool PlaceFirTaps(bool symmetric, const float* taps, int32_t L, int32_t N, int16_t* out, int32_t B) {
  // The last computed tap is the centre and appears once: N 3 gives taps 0 1 2 1 0, five values.
  const int32_t K = symmetric ? 2 * N - 1 : N;
  if (K <= 0 || B < 2 || B > 16) return true;
  std::vector<int16_t> v(static_cast<size_t>(K));
  const float scale = std::ldexp(1.0f, B - 1);
  // The upper limit is just under half of full scale. For B 12 the scale is 2048 and the limit
  // 1023, so a tap of 0.5 becomes 1024 and is cut to 1023.
  const int32_t top = (1 << (B - 2)) - 1, bottom = -(1 << (B - 2));
  for (int32_t i = 0; i < K; ++i) {
    // The mirrored half of a symmetric filter repeats the computed taps.
    const float t = i < N ? taps[i] : taps[2 * N - 2 - i];
    int32_t q = Nearest(t * scale);
    if (q > top) q = top;
    else if (q < bottom) q = bottom - 1;
    v[static_cast<size_t>(i)] = static_cast<int16_t>(q);
  }
  if (!symmetric) {
    if (N < L) {
      // An odd remainder goes behind the taps: L 16 and N 11 leave two zeros in front and three
      // after.
      const int32_t z = (L - N) / 2;
      std::fill(out, out + L, 0);
      std::copy(v.begin(), v.end(), out + z);
    } else if (N == L) {
      std::copy(v.begin(), v.end(), out);
    }
  } else if (K < L) {
    const int32_t z = static_cast<int32_t>(std::floor((L - 2 * N) * 0.5));
    std::fill(out, out + std::max(0, z), 0);
    std::copy(v.begin(), v.end(), out + std::max(0, z));
  } else {
    const int32_t start = static_cast<int32_t>((2 * N - L) * 0.5 + 0.5);
    for (int32_t i = 0; i < L && start + i < K; ++i) out[i] = v[static_cast<size_t>(start + i)];
  }
  return true;
}

void InterpDbGains(const int8_t P[2], uint16_t a, const int8_t Q[2], const uint16_t* v, int8_t n, float* g0, float* g) {
  *g0 = Pow10(((static_cast<float>(P[1] - P[0]) * static_cast<float>(a) / 100.0f) / 20.0f) +
              static_cast<float>(P[0]) / 20.0f);
  // Each v is a percentage of the way from Q[0] to Q[1] in dB. With Q of -20 and 0, a v of 50
  // means -10 dB, a factor of about 0.316.
  for (int32_t i = 0; i < n; ++i)
    g[i] = Pow10((static_cast<float>(v[i]) / 100.0f * static_cast<float>(Q[1] - Q[0])) / 20.0f +
                 static_cast<float>(Q[0]) / 20.0f);
}

void ResampleGainCurve(float a, const float* p, int8_t n, uint32_t* out, int8_t e) {
  const int32_t m = n - 1;
  const double G = std::pow(10.0, e / 20.0);
  for (int32_t i = 0; i < 256; ++i) {
    float v = 0.0f;
    if (m > 0) {
      // The n points are stretched over 256 steps. With n 5, entry 96 falls at 1.5, halfway
      // between p[1] and p[2].
      const float x = static_cast<float>(i) / (256.0f / static_cast<float>(m));
      const int32_t k = static_cast<int32_t>(std::floor(x));
      const float f = x - static_cast<float>(k);
      v = k + 1 > m ? p[k] : (1.0f - f) * p[k] + f * p[k + 1];
    } else if (n == 1) {
      v = p[0];
    }
    // The ceiling of e dB applies after scaling by a. Results carry 10 fractional bits, so 1.0 is
    // stored as 1024, and negative ones become 0.
    const float limited = static_cast<float>(std::min(static_cast<double>(v * a), G));
    out[i] = static_cast<uint32_t>(std::max(0, Nearest(limited * 1024.0f)));
  }
}

void ResampleWeightPairs(const float* pairs, float x, float y, int32_t n, uint8_t* out, bool thirtyOne) {
  const float factor = thirtyOne ? 31.0f : 255.0f;
  const float ratio = y * 128.0f / x / 127.0f;
  const int32_t L = std::min(thirtyOne ? NearestD(static_cast<double>(ratio)) : Nearest(ratio), 128);
  const int32_t m = L - 1;
  const float* A = pairs;
  // The input holds 128 values of A followed by 128 of B, while the output interleaves them.
  const float* B = pairs + 128;
  n = std::clamp(n, 0, 256);
  uint8_t lastA = 0, lastB = 0;
  for (int32_t i = 0; i < n; ++i) {
    float a = 0.0f, b = 0.0f;
    if (m > 0) {
      const float pos = static_cast<float>(i) / (static_cast<float>(n) / static_cast<float>(m));
      const int32_t k = std::min(static_cast<int32_t>(std::floor(pos)), 127);
      if (k + 1 > m) {
        a = A[k];
        b = B[k];
      } else {
        const float f = pos - static_cast<float>(k);
        a = (1.0f - f) * A[k] + f * A[k + 1];
        b = (1.0f - f) * B[k] + f * B[k + 1];
      }
    }
    lastA = out[2 * i] = static_cast<uint8_t>(static_cast<int32_t>(std::floor(a * factor)));
    lastB = out[2 * i + 1] = static_cast<uint8_t>(static_cast<int32_t>(std::floor(b * factor)));
  }
  // The rest of the table repeats the last pair, or zeros when n is 0.
  for (int32_t i = n; i < 256; ++i) {
    out[2 * i] = lastA;
    out[2 * i + 1] = lastB;
  }
}

int32_t CalcHalfPulse(const uint8_t* durations, uint8_t a, uint8_t n) {
  int32_t sum = 0;
  for (int32_t i = 0; i < n; ++i) sum += durations[i];
  return Nearest(static_cast<float>(sum * a) * 0.5f);
}

namespace {

void ThresholdEntries(const int32_t* t1, const int32_t* t2, int32_t k, float d, float E, int32_t from, int32_t count,
                      int32_t* o1, int32_t* o2) {
  auto value = [k](const int32_t* t, int32_t i) {
    // The product wraps at 32 bits and is read as unsigned, so large words blend as positive
    // numbers.
    return static_cast<double>(static_cast<uint32_t>(static_cast<uint32_t>(k) * static_cast<uint32_t>(t[i])));
  };
  // The board takes each threshold as a 32-bit word: a blend of two words
  // past the signed range (a tuned curve can give one) keeps its bits
  // rather than overflowing the conversion.
  auto word = [](double v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(v + 0.5))); };
  int32_t written = 0;
  for (int32_t i = 0; i < count && written < 256; ++i) {
    float x = (static_cast<float>(i) / static_cast<float>(count)) * E * 511.0f / d;
    // The negated comparison also catches NaN, as when d is 0 at the first entry.
    if (!(x <= 511.0f)) x = 511.0f;
    if (x < 0.0f) x = 0.0f;
    const float w = x - std::floor(x);
    // Skipped entries still count in the position, so the output starts with the threshold of
    // entry from.
    if (i < from) continue;
    // Positions are shifted by one, so t[0] is never read. An x of 255.5 blends entries 256 and
    // 257 equally.
    const int32_t lo = std::min(static_cast<int32_t>(std::floor(x + 1.0f)), 511);
    const int32_t hi = std::min(static_cast<int32_t>(std::ceil(x + 1.0f)), 511);
    o1[written] = word(value(t1, hi) * w + value(t1, lo) * (1.0 - w));
    o2[written] = word(value(t2, hi) * w + value(t2, lo) * (1.0 - w));
    ++written;
  }
  const int32_t lastA = written ? o1[written - 1] : 0, lastB = written ? o2[written - 1] : 0;
  for (int32_t i = written; i < 256; ++i) {
    o1[i] = lastA;
    o2[i] = lastB;
  }
}

}  // namespace

void BuildThresholdTables(const int32_t* t1, const int32_t* t2, int32_t k, float d, int32_t s, int32_t N, float e,
                          float f, float g, float h, float l, int32_t* o1, int32_t* o2) {
  // ThresholdEntries divides by the same N again, so N sets how many entries are computed but not
  // the step between them.
  const float E = ((g + 1.0f) * (h + 1.0f) * static_cast<float>(N) * l / e) * f * 0.5f;
  ThresholdEntries(t1, t2, k, d, E, std::max(0, s), std::max(0, N), o1, o2);
}

void BuildThresholdTablesByCount(const int32_t* t1, const int32_t* t2, int32_t k, float d, float e, float f, float g,
                                 float h, float l, float m, int32_t* o1, int32_t* o2, float o) {
  double K = std::ceil(static_cast<double>(e) * 2.0 / g * f / (h + 1.0) / (l + 1.0) / m / (o + 1.0));
  // A NaN count also ends up as 255.
  if (!(K <= 255.0)) K = 255.0;
  if (K < 1.0) K = 1.0;
  ThresholdEntries(t1, t2, k, d, e, 0, static_cast<int32_t>(K), o1, o2);
}

void EncodeTxPulse(const uint8_t* levels, const uint8_t* durations, uint8_t n, uint8_t r, int32_t mode, uint32_t* out) {
  const int32_t divider = mode == 0 ? 1 : (mode == 1 ? 2 : 4);
  std::memset(out, 0, 32 * sizeof(uint32_t));
  int32_t w = 0;
  for (int32_t rep = 0; rep < r; ++rep)
    for (int32_t j = 0; j < n && w < 32; ++j) {
      const uint32_t code = levels[j] == 2 ? 1 : (levels[j] == 0 ? 2 : 0);
      // The low six bits hold the divided duration less 2. Level 2 lasting 20 in mode 1 gives 64 +
      // 8 = 72.
      const int32_t t = std::max(0, std::min(durations[j] / divider, 63) - 2);
      out[w++] = code * 64 + static_cast<uint32_t>(t);
    }
}

void ExpandTxPattern(const uint8_t* levels, const uint8_t* durations, uint8_t n, uint8_t r, uint8_t* out,
                     uint8_t* flag) {
  std::memset(out, 0, 2048);
  int32_t p = 0;
  auto emit = [&](uint8_t level, uint8_t count) {
    for (int32_t i = 0; i < count && p < 2048; ++i) out[p++] = level;
  };
  for (int32_t rep = 0; rep < r; ++rep)
    for (int32_t j = 0; j < n && j < 16; ++j) emit(levels[j], durations[j]);
  // Entries 14 and 15 form a tail sent once after the repeats. They are read whatever n is, so
  // both arrays need 16 entries.
  if (durations[14] && durations[15]) {
    emit(levels[14], durations[14]);
    emit(levels[15], durations[15]);
  }
  // Only the first 1024 bytes are padded with 3; beyond them unused bytes stay 0.
  for (int32_t i = p; i < 1024; ++i) out[i] = 3;
  if (flag) *flag = 0;
}

int32_t TruncToInt(double v) { return static_cast<int32_t>(v); }

}  // namespace FeKernel
