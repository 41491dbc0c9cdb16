#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "zivudid/application/UltraSys/FeKernel/FeReference.h"
#include "zivudid/application/UltraSys/FeKernel/HFeKernels.h"

using namespace FeKernel;

namespace {

// ------------------------------------------------------ against numpy/scipy

TEST(FeKernelReference, WindowsAreThoseOfNumpy) {
  const std::vector<int32_t> lengths = {5, 16, 31};
  // numpy gives every window in one run, one after the other.
  std::vector<std::string> args = {"window"};
  size_t total = 0;
  for (int32_t type = 0; type < 3; ++type)
    for (int32_t n : lengths) {
      args.push_back(std::to_string(type));
      args.push_back(std::to_string(n));
      total += static_cast<size_t>(n);
    }
  const std::vector<double> ref = FeReference(args);
  ASSERT_EQ(ref.size(), total);
  size_t at = 0;
  for (int32_t type = 0; type < 3; ++type)
    for (int32_t n : lengths) {
      std::vector<float> w(static_cast<size_t>(n));
      MakeWindow(type, w.data(), n);
      for (size_t i = 0; i < w.size(); ++i, ++at) EXPECT_NEAR(w[i], ref[at], 2e-7) << type << " " << n << " " << i;
    }
}

TEST(FeKernelReference, DecimationFiltersAreWindowedSincsOfScipyBeforeQuantisation) {
  struct Case {
    int32_t ratio, d, e, factor, window;
    float cutoff;
  };
  // The down-sampler runs at 40 MHz / (d + 1) / (e + 1); its cut-off is f / 2.
  const Case cases[] = {Case{4, 0, 1, 4, 1, 3.0f}, Case{3, 1, 0, 5, 0, 2.5f}, Case{8, 0, 0, 4, 2, 1.0f}};
  // scipy designs every filter in one run, the Zivudid filter's last.
  std::vector<std::string> args = {"firwin"};
  size_t total = 0;
  for (const Case& c : cases) {
    // firwin's cut-off is relative to the Nyquist rate: half of f / 2 over half the clock.
    const double clock = 40.0 / (c.d + 1) / (c.e + 1);
    args.insert(args.end(), {std::to_string(c.ratio * c.factor), std::to_string(c.cutoff * 0.5 / clock),
                             std::to_string(c.window)});
    total += static_cast<size_t>(c.ratio * c.factor);
  }
  args.insert(args.end(), {"24", std::to_string(1.2 * 0.5 / (6 * 20.0)), "1"});
  const std::vector<double> ref = FeReference(args);
  ASSERT_EQ(ref.size(), total + 24);
  size_t at = 0;
  for (const Case& c : cases) {
    const int32_t n = c.ratio * c.factor;
    std::vector<float> taps(static_cast<size_t>(n));
    std::vector<int16_t> table(1024);
    ASSERT_TRUE(DesignDownSampleFir(false, c.window, c.ratio, c.d, c.e, c.cutoff, 255, table.data(), 16, c.factor,
                                    taps.data()));
    for (size_t i = 0; i < taps.size(); ++i) EXPECT_NEAR(taps[i], ref[at + i], 2e-6) << i;
    at += taps.size();
    // Quantised to Q15 and centred; the sum stays near unit gain.
    int32_t sum = 0;
    for (int32_t i = 0; i < n; ++i) sum += table[static_cast<size_t>(i)];
    EXPECT_NEAR(sum, 32768, n);
  }
  std::vector<float> taps(24);
  std::vector<int16_t> table(1024);
  ASSERT_TRUE(DesignZivudidFir(6, 1, 1.2f, 255, table.data(), 16, 4, taps.data()));
  for (size_t i = 0; i < taps.size(); ++i) EXPECT_NEAR(taps[i], ref[at + i], 2e-6) << i;
}

TEST(FeKernelReference, ChannelDelaysFollowTheTimeOfFlightWithinOneClock) {
  // A 64-element linear array, an on-axis far focus at 30 mm, the line at the
  // array's centre: each channel's delay is the ceiling less the extra path.
  const int16_t n = 64, c = 1540;
  const float pitch = 0.3f;
  std::vector<float> xz(2 * n);
  CalcElementPositions(0, n, pitch, 0.0f, c, xz.data());
  std::vector<uint32_t> words(n);
  for (int32_t i = 0; i < n; ++i)
    words[static_cast<size_t>(i)] = static_cast<uint32_t>(static_cast<uint16_t>(Nearest(4 * xz[2 * i + 1]))) << 16 |
                                    static_cast<uint16_t>(Nearest(4 * xz[2 * i]));
  const float T = kClockUs, step = 4.0f * 30.0f / 32.0f;
  HChannelDelayInput in{};
  in.aperture = 16;
  in.T = T;
  in.c = c;
  in.elements = n;
  in.direction[0] = 0;
  in.direction[1] = 32767;
  in.x = 0;
  in.z = 0;
  in.centre = 31.5f;
  in.positions = words.data();
  in.positionCount = n;
  in.apertureLimit = 16;
  in.focusStep = step;
  in.focusIndex = 100;  // a far focus at (132 - 100) * step / 4 = 30 mm
  in.steer = 0;
  in.ceiling = 300.0f;
  in.channelKind = 2;
  const float focusMm = (132 - in.focusIndex) * step * 0.25f;
  std::vector<float> delays(64);
  uint32_t mask[4];
  ASSERT_TRUE(CalcChannelDelays(in, delays.data(), mask));
  const int32_t first = 24;  // the 16 elements about the centre 31.5: 24 to 39
  std::vector<double> ref = FeReference({"delays", "64", "0.3", "1540", std::to_string(focusMm), "300", std::to_string(first), "16"});
  ASSERT_EQ(ref.size(), 16u);
  // Identity map of kind 2, taken modulo the aperture: element first + i
  // lands on channel (first + i) mod 16.
  for (int32_t i = 0; i < 16; ++i)
    EXPECT_NEAR(delays[static_cast<size_t>((first + i) % 16)], ref[static_cast<size_t>(i)], 1.0) << i;
  EXPECT_EQ(mask[0], 0xFFFFu);
}

TEST(FeKernelReference, Q15DirectionsRoundAsNumpyDoes) {
  const std::vector<float> angles = {0.0f, 0.5f, -1.2f, 1.5707964f, -0.7853982f, 3.0f, 1e-5f};
  std::vector<std::string> args = {"q15"};
  for (float a : angles) args.push_back(std::to_string(a));
  std::vector<double> ref = FeReference(args);
  ASSERT_EQ(ref.size(), 2 * angles.size());
  for (size_t i = 0; i < angles.size(); ++i) {
    int32_t q[2];
    ToQ15SinCos(std::stof(args[i + 1]), q);
    EXPECT_EQ(q[0], ref[2 * i]) << angles[i];
    EXPECT_EQ(q[1], ref[2 * i + 1]) << angles[i];
  }
}

// ---------------------------------------------------------- edge cases

TEST(FeKernelTables, AtgcSplitKeepsWhatTheAnalogStageCannotGive) {
  std::vector<float> curve(256, 60.0f), residual(256);
  std::vector<uint8_t> codes(256);
  SplitAtgcCurve(curve.data(), 0.0f, 15, 100.0f, codes.data(), residual.data(), 0.0f);  // span 1.7: 239 codes
  EXPECT_EQ(codes[0], 239);
  EXPECT_FLOAT_EQ(residual[0], 9.0f);
  curve.assign(256, 0.0f);
  SplitAtgcCurve(curve.data(), 2.0f, 15, 100.0f, codes.data(), residual.data(), 1.7f);  // level 15 ignores the step
  EXPECT_EQ(codes[0], 0);
  EXPECT_FLOAT_EQ(residual[0], -9.0f);
}

TEST(FeKernelTables, FilterTapsAreQuantisedWithTheirOddLowerLimit) {
  const float taps[3] = {10.0f, -10.0f, 0.25f};
  int16_t out[5] = {9, 9, 9, 9, 9};
  ASSERT_TRUE(PlaceFirTaps(false, taps, 5, 3, out, 15));
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 8191);
  EXPECT_EQ(out[2], -8193);
  EXPECT_EQ(out[3], 4096);
  EXPECT_EQ(out[4], 0);
}

TEST(FeKernelTables, TransmitPulsesAndPatterns) {
  const uint8_t levels[16] = {2, 0, 1};
  const uint8_t durations[16] = {1, 200, 10};
  uint32_t words[32];
  EncodeTxPulse(levels, durations, 3, 2, 0, words);
  EXPECT_EQ(words[0], 64u);            // level 2 -> code 1, length 0
  EXPECT_EQ(words[1], 2u * 64 + 61);   // level 0 -> code 2, 200 -> 63 - 2
  EXPECT_EQ(words[2], 8u);             // any other level -> code 0
  EXPECT_EQ(words[5], 8u);
  EXPECT_EQ(words[6], 0u);
  uint8_t pattern[2048];
  uint8_t flag = 9;
  const uint8_t lv[16] = {1};
  uint8_t du[16] = {250};
  ExpandTxPattern(lv, du, 1, 4, pattern, &flag);  // 1000 samples
  EXPECT_EQ(pattern[999], 1);
  EXPECT_EQ(pattern[1000], 3);
  EXPECT_EQ(pattern[1023], 3);
  EXPECT_EQ(pattern[1024], 0);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(CalcHalfPulse(durations, 3, 3), Nearest(211 * 3 * 0.5f));
}

// The colour thresholds are the board's 32-bit words: a curve (a tuned
// keyhole block's) whose words pass the signed range keeps their bits.
TEST(FeKernelTables, ThresholdsPastTheSignedRangeKeepTheirBits) {
  const std::vector<int32_t> high(512, static_cast<int32_t>(0xF0000000u)), low(512, 0x1234);
  int32_t o1[256], o2[256];
  BuildThresholdTablesByCount(high.data(), low.data(), 1, 10.0f, 10.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, o1, o2, 0.0f);
  EXPECT_EQ(static_cast<uint32_t>(o1[0]), 0xF0000000u);
  EXPECT_EQ(static_cast<uint32_t>(o1[255]), 0xF0000000u);
  EXPECT_EQ(o2[0], 0x1234);
  EXPECT_EQ(o2[255], 0x1234);
}

TEST(FeKernelGeometry, TheBScanRangeReachesAWholeNumberOfStepsPastItsStart) {
  struct Case {
    int32_t first, last, k, step, start, end;
  };
  const Case cases[] = {
      {-64, 63, 1, 1, -63, 63},  // one beam: one line in at the start only
      {0, 127, 4, 2, 0, 128},    // half the multiple either side, one step in
      {0, 126, 4, 3, 1, 128},    // 125 lines past the start: two more reach 3 x 42
  };
  for (const Case& c : cases) {
    int32_t start = 0, end = 0;
    ASSERT_TRUE(AdjustBScanRange(c.first, c.last, static_cast<uint8_t>(c.k), c.step, start, end));
    EXPECT_EQ(start, c.start) << c.first << ".." << c.last << " k " << c.k << " step " << c.step;
    EXPECT_EQ(end, c.end) << c.first << ".." << c.last << " k " << c.k << " step " << c.step;
  }
  int32_t start = 7, end = 9;
  EXPECT_FALSE(AdjustBScanRange(0, 10, 4, 0, start, end));
  EXPECT_EQ(start + end, 16) << "a step of 0 leaves the range";
}

TEST(FeKernelGeometry, FocusOffsetsElementsAndRegionsHoldTheirLimits) {
  int16_t p[64], q[64];
  CalcEmitDeltaFocus(0, 30.0f, 38.4f, 64, 128, 1, 1.0f, 0.0f, 1540, 1.0f, p, q);
  EXPECT_NE(p[0], 0);
  EXPECT_NE(p[63], 0);
  EXPECT_EQ(p[0], -p[63]);
  CalcEmitDeltaFocus(0, 30.0f, 38.4f, 0, 128, 1, 1.0f, 0.0f, 1540, 1.0f, p, q);
  for (int32_t i = 0; i < 64; ++i) EXPECT_EQ(p[i] | q[i], 0);
  CalcEmitDeltaFocus(7, 30.0f, 38.4f, 64, 128, 1, 1.0f, 0.0f, 1540, 1.0f, p, q);
  EXPECT_EQ(p[10], 0);

  float xz[6];
  CalcElementPositions(0, 3, 1.0f, 0.0f, 1000, xz);  // k = -1, 0, 1
  const float u = 1.0f * kClockUs;
  EXPECT_FLOAT_EQ(xz[0], -0.5f / u);
  EXPECT_FLOAT_EQ(xz[4], 1.5f / u);

  uint16_t v[320];
  for (int32_t kind : {0, 1, 2})
    for (int32_t steered : {0, 1}) {
      CalcScanRegionStart(kind, 128, kind == 1 ? 0.4f : 0.01f, 40.0f, 128, 0.01f, 5.0f, 80.0f, v, steered, 1, 1, 1);
      for (uint16_t x : v) EXPECT_LE(x, 420);
    }
  EXPECT_FLOAT_EQ(CalcScaledApexDepth(0, 0.3f, 128, 0, 128, 1, 1.0f, 0.01f, 0.0f), 0.0f);  // share 0
  EXPECT_NE(CalcScaledApexDepth(0, 0.3f, 128, 0, 128, 1, 1.0f, 0.0f, 0.0f), 0.0f);        // share 1
}

TEST(FeKernelGeometry, ChannelsPastTheWindowRepeatItsLastElementUnmarked) {
  std::vector<uint32_t> words(8, 0);
  HChannelDelayInput in{};
  in.aperture = 8;
  in.T = kClockUs;
  in.c = 1540;
  in.elements = 8;
  in.direction[1] = 32767;
  in.centre = 3.5f;
  in.positions = words.data();
  in.positionCount = 8;
  in.apertureLimit = 4;  // a narrower window than the aperture
  in.focusStep = 1.0f;
  in.focusIndex = 10;
  in.ceiling = -5.0f;    // every delay below zero is clamped
  in.channelKind = 2;
  float delays[64];
  uint32_t mask[4];
  ASSERT_TRUE(CalcChannelDelays(in, delays, mask));
  // Centre 4 and a window of 4: elements 2 to 5 on channels 2 to 5 are
  // marked; channels 6, 7, 0 and 1 repeat element 5 and stay unmarked.
  EXPECT_EQ(mask[0], 0x3Cu);
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(delays[i], 0.0f);
  in.aperture = 17;  // more than the 16 channels of kind 2
  EXPECT_FALSE(CalcChannelDelays(in, delays, mask));
}

TEST(FeKernelGeometry, NineBitValuesPackMostSignificantFirst) {
  int32_t v[16];
  for (int32_t i = 0; i < 16; ++i) v[i] = 0x1FF;
  int32_t out[20];
  PackNineBitWords(0x1234, v, out);
  EXPECT_EQ(out[0], 0x12);
  EXPECT_EQ(out[1], 0x34);
  for (int32_t i = 2; i < 20; ++i) EXPECT_EQ(out[i], 0xFF) << i;
  for (int32_t i = 0; i < 16; ++i) v[i] = i == 0 ? 0x100 : 0;
  PackNineBitWords(0, v, out);
  EXPECT_EQ(out[2], 0x80);
  EXPECT_EQ(out[3], 0);
}

}  // namespace

namespace {
// A capture whose channel groups each hold one byte value (or, for one
// group, a high value in every fourth byte and a low one between).
std::vector<uint8_t> Capture(const std::vector<uint8_t>& groups, int32_t noisyGroup = -1, uint8_t low = 0,
                             uint8_t high = 0) {
  std::vector<uint8_t> bytes(FeKernel::kRawCaptureBytes);
  for (int32_t line = 0; line < FeKernel::kRawLines; ++line)
    for (int32_t c = 0; c < FeKernel::kChannelGroups; ++c)
      for (int32_t b = 0; b < FeKernel::kGroupBytes; ++b) {
        const size_t at = static_cast<size_t>(line * FeKernel::kRawLineBytes + c * FeKernel::kGroupBytes + b);
        bytes[at] = c == noisyGroup ? ((line + b) % 4 == 0 ? high : low) : groups[static_cast<size_t>(c)];
      }
  return bytes;
}
}  // namespace

TEST(FeKernelEqualise, ChannelGroupGainsByClassLimitedThenSmoothed) {
  // Reference 10 everywhere; a signal of 10 is below 1.7 times it: gain 1.
  struct Case {
    int32_t group;
    uint8_t signal;
    float raw;  // before smoothing
    const char* what;
  };
  const Case cases[] = {
      {3, 16, 1.0f, "below 1.7 times the reference"},
      {3, 80, 1.25f, "steady signal: 100 / mean"},
      {3, 250, 0.5f, "strong signal, limited from 0.4"},
      {3, 40, 1.5f, "weak signal, limited from 2.5"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> sig(FeKernel::kChannelGroups, 10);
    sig[static_cast<size_t>(c.group)] = c.signal;
    float gains[FeKernel::kChannelGroups];
    FeKernel::ChannelGroupGains(Capture(std::vector<uint8_t>(32, 10)).data(), Capture(sig).data(), gains);
    EXPECT_FLOAT_EQ(gains[c.group], 0.5f + 0.5f * c.raw) << c.what;
    EXPECT_FLOAT_EQ(gains[c.group - 1], 0.75f + 0.25f * c.raw) << c.what;
    EXPECT_FLOAT_EQ(gains[c.group + 1], 0.75f + 0.25f * c.raw) << c.what;
    EXPECT_FLOAT_EQ(gains[c.group + 2], 1.0f) << c.what;
  }
  // A signal whose spread exceeds its mean takes 255 / its maximum; the end
  // groups keep their own gain.
  std::vector<uint8_t> sig(FeKernel::kChannelGroups, 10);
  float gains[FeKernel::kChannelGroups];
  const std::vector<uint8_t> ref(32, 1);
  FeKernel::ChannelGroupGains(Capture(ref).data(), Capture(sig, 31, 0, 200).data(), gains);
  EXPECT_FLOAT_EQ(gains[31], 1.275f);
  EXPECT_FLOAT_EQ(gains[30], 0.25f * 1.5f + 0.5f * 1.5f + 0.25f * 1.275f) << "10 over a reference of 1: 100 / 10";
  // The reference above the signal: gain 1.
  std::vector<uint8_t> high(32, 200);
  FeKernel::ChannelGroupGains(Capture(high).data(), Capture(std::vector<uint8_t>(32, 100)).data(), gains);
  EXPECT_FLOAT_EQ(gains[0], 1.0f);
}

TEST(FeKernelEqualise, WeightsAreScaledByTheirGroupAndHeldTo16Bits) {
  float gains[FeKernel::kChannelGroups];
  std::fill(std::begin(gains), std::end(gains), 1.0f);
  gains[0] = 0.5f;
  gains[31] = 1.5f;
  uint16_t weights[256];
  std::fill(std::begin(weights), std::end(weights), uint16_t{50000});
  FeKernel::ScaleByGroupGain(weights, gains);
  EXPECT_EQ(weights[7], 25000);
  EXPECT_EQ(weights[8], 50000);
  EXPECT_EQ(weights[247], 50000);
  EXPECT_EQ(weights[248], 65535);
}

TEST(FeKernelEqualise, ProfileWeightsFollowTheSlidersAndTheFrequencyGain) {
  int32_t levels[8] = {50, 60, 50, 50, 50, 50, 50, 70};
  int32_t backup[8] = {50, 50, 50, 50, 50, 50, 50, FeKernel::kTeqSliderMoved};
  float curve[256];
  FeKernel::TeqSliderCurve(levels, backup, curve);
  EXPECT_FLOAT_EQ(curve[0], 1.0f);
  EXPECT_FLOAT_EQ(curve[16], 1.05f) << "halfway to the second slider";
  EXPECT_FLOAT_EQ(curve[32], 1.1f);
  EXPECT_FLOAT_EQ(curve[255], 1.2f) << "a moved slider counts from the middle";
  const int8_t range[2] = {0, 20};
  EXPECT_FLOAT_EQ(FeKernel::TeqFrequencyGain(range, 100.0f), 10.0f);
  EXPECT_FLOAT_EQ(FeKernel::TeqFrequencyGain(range, 0.0f), 1.0f);
  float profile[256];
  std::fill(std::begin(profile), std::end(profile), 1.0f);
  profile[1] = 1000.0f;
  profile[2] = -1.0f;
  uint16_t out[256];
  FeKernel::TeqWeights(profile, 2.0f, curve, 1.0f, out);
  EXPECT_EQ(out[0], 2048);
  EXPECT_EQ(out[1], 65535) << "held to 16 bits";
  EXPECT_EQ(out[2], 0) << "a negative profile has no weight";
  EXPECT_EQ(out[32], 2253) << "2048 x 1.1 + 0.5";
}
