// Tissue equalisation's receive weights and the gain calibration of the
// probe's channel groups from two raw captures.
#include <algorithm>
#include <cmath>

#include "zivudid/application/UltraSys/FeKernel/HFeKernels.h"

namespace FeKernel {
namespace {
uint16_t ClampWeight(double v) {
  // Negative or undefined products have no weight; the table holds 16 bits.
  if (!(v > 0.0)) return 0;
  // The limit is applied while the value is still a double, because converting a number beyond 16
  // bits would be undefined. Fractions are cut, so a caller that wants rounding adds 0.5 first, as
  // TeqWeights does; ScaleByGroupGain does not.
  return static_cast<uint16_t>(std::min(65535.0, std::trunc(v)));
}

// refMean and sigDev are held to at least 1, so both can serve as divisors even for a black or
// perfectly flat capture.
struct GroupStats {
  double refMean = 1.0;
  int32_t sigMean = 0;
  double sigDev = 1.0;
  int32_t sigMax = 0;
};

GroupStats StatsOf(const uint8_t* reference, const uint8_t* signal, int32_t group) {
  int64_t refSum = 0, sigSum = 0;
  GroupStats g;
  for (int32_t line = 0; line < kRawLines; ++line)
    for (int32_t b = 0; b < kGroupBytes; ++b) {
      const size_t at = static_cast<size_t>(line) * kRawLineBytes + static_cast<size_t>(group * kGroupBytes + b);
      refSum += reference[at];
      sigSum += signal[at];
      g.sigMax = std::max<int32_t>(g.sigMax, signal[at]);
    }
  constexpr int32_t n = kRawLines * kGroupBytes;
  g.refMean = std::max(static_cast<double>(refSum) / n, 1.0);
  // The mean is cut to a whole number, and the deviation below is measured about that cut value.
  g.sigMean = static_cast<int32_t>(sigSum / n);
  double squares = 0.0;
  for (int32_t line = 0; line < kRawLines; ++line)
    for (int32_t b = 0; b < kGroupBytes; ++b) {
      const double d = signal[static_cast<size_t>(line) * kRawLineBytes + static_cast<size_t>(group * kGroupBytes + b)] -
                       static_cast<double>(g.sigMean);
      squares += d * d;
    }
  g.sigDev = std::max(std::sqrt(squares / n), 1.0);
  return g;
}
}  // namespace

void TeqSliderCurve(const int32_t levels[8], const int32_t backup[8], float curve[256]) {
  float k[8];
  for (int32_t i = 0; i < 8; ++i) {
    // A slider moved since equalisation began no longer has a saved place:
    // it counts from the middle, where the others were put.
    const int32_t from = backup[i] == kTeqSliderMoved ? 50 : backup[i];
    // One slider step is one percent: level 70 against a saved 50 gives 1.2.
    k[i] = static_cast<float>(levels[i] - from) * 0.01f + 1.0f;
  }
  for (int32_t j = 0; j < 256; ++j) {
    // The last 32 entries stay flat because there is no ninth slider to blend towards.
    if (j >= 224) {
      curve[j] = k[7];
      continue;
    }
    // Entry 48 gives s = 1 and w = 0.5, halfway between sliders 1 and 2.
    const int32_t s = j / 32;
    const float w = static_cast<float>(j % 32) / 32.0f;
    curve[j] = k[s] * (1.0f - w) + k[s + 1] * w;
  }
}

float TeqFrequencyGain(const int8_t range[2], float share) {
  // The 20 makes this an amplitude ratio: a range of 0 to 20 dB at share 50 is 10 dB, a factor of
  // about 3.16.
  return static_cast<float>(std::pow(10.0, static_cast<double>(range[1] - range[0]) * share / 100.0 / 20.0));
}

void TeqWeights(const float profile[256], float gain, const float curve[256], float freqGain, uint16_t out[256]) {
  // 1024 stands for a weight of one; 0.5 turns the cut in ClampWeight into rounding.
  for (int32_t j = 0; j < 256; ++j)
    out[j] = ClampWeight(static_cast<double>(profile[j] * gain * 1024.0f * curve[j] * freqGain) + 0.5);
}

void ChannelGroupGains(const uint8_t* reference, const uint8_t* signal, float gains[kChannelGroups]) {
  float raw[kChannelGroups];
  for (int32_t c = 0; c < kChannelGroups; ++c) {
    const GroupStats g = StatsOf(reference, signal, c);
    float v = 1.0f;
    const double ms = g.sigMean;
    // A group whose signal mean is below 1.7 times its reference mean keeps gain 1. Past this test
    // ms is at least 2, so dividing by it is defined. A spread wider than the mean scales the peak
    // to 255; otherwise the mean is brought to 100, so a mean of 80 with deviation 20 gives 1.25.
    if (!(ms / g.refMean < 1.7 || g.refMean > ms))
      v = ms / g.sigDev < 1.0 ? 255.0f / static_cast<float>(std::max(g.sigMax, 1)) : 100.0f / static_cast<float>(ms);
    raw[c] = std::clamp(v, 0.5f, 1.5f);
  }
  gains[0] = raw[0];
  gains[kChannelGroups - 1] = raw[kChannelGroups - 1];
  // Smoothing reads raw, not gains, so a group already smoothed does not feed into the next one.
  for (int32_t c = 1; c < kChannelGroups - 1; ++c) gains[c] = 0.25f * raw[c - 1] + 0.5f * raw[c] + 0.25f * raw[c + 1];
}

void ScaleByGroupGain(uint16_t weights[256], const float gains[kChannelGroups]) {
  for (int32_t j = 0; j < 256; ++j)
    weights[j] = ClampWeight(static_cast<double>(static_cast<float>(weights[j]) * gains[j / 8]));
}
}  // namespace FeKernel
