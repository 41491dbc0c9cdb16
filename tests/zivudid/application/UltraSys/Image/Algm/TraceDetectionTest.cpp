// The velocity traces of the spectral display: a spectrum with a known
// flow band gives its edge as the peak trace and its centre as the mean;
// the curves are joined column to column; the automatic calculation finds
// the heart cycles of a known trace with their values; and the PW chain on
// the simulated vessel draws the curve along the flow's outline.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

#include "zivudid/application/UltraSys/Image/Algm/HDAutoCalcKT30.h"
#include "zivudid/application/UltraSys/Image/Algm/HDImgPostprocAlgm.h"
#include "zivudid/application/UltraSys/Image/Algm/HDTraceDetector.h"
#include "zivudid/application/UltraSys/Image/Algm/HDTraceLine.h"
#include "zivudid/application/UltraSys/Image/Algm/ZivudidLineFixture.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscParamFacade.h"
#include "zivudid/application/UltraSys/SysCtrl/HZivudidProcTable.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HDEdgeShareMem.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"
#include "zivudid/peripheral/usb/simprobe/HSimPhantom.h"

namespace {

using R = HDTraceRecord;

// Flow power over the bins [from, to] (wrapping past 255 when to < from)
// over a noise floor of uniform values up to noise.
std::vector<int64_t> Spectrum(int32_t from, int32_t to, int64_t flow, int64_t noise, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int64_t> floor(0, std::max<int64_t>(noise, 0));
  std::vector<int64_t> p(256);
  for (int32_t i = 0; i < 256; ++i) {
    const bool inBand = from <= to ? (i >= from && i <= to) : (i >= from || i <= to);
    p[static_cast<size_t>(i)] = (inBand ? flow : 0) + (noise > 0 ? floor(random) : 0);
  }
  return p;
}

struct BandCase {
  const char* name;
  int32_t base, from, to;
  int64_t flow, noise;
  // Expected: upper and lower peak, upper and lower mean, dominant peak
  // (-1: not checked); within tolerance bins.
  int32_t upperPeak, lowerPeak, upperMean, lowerMean, dominant, tolerance;
};

TEST(TraceDetection, AKnownFlowBandGivesItsEdgeAsPeakAndItsCentreAsMean) {
  const BandCase cases[] = {
      {"clean, towards the probe", 128, 128, 200, 10'000'000'000, 0, 200, 128, 164, 128, 200, 2},
      {"noisy", 128, 128, 200, 10'000'000'000, 200'000'000, 200, 128, 164, 128, 200, 3},
      {"away from the probe", 128, 56, 128, 10'000'000'000, 200'000'000, 128, 56, 128, 92, 56, 3},
      {"base line low", 40, 40, 180, 10'000'000'000, 200'000'000, 180, 40, 110, 40, 180, 3},
      // Aliased: the flow runs past the top and comes in again from the
      // bottom. The peak stays at the top; the wrapped part lies where the
      // noise is measured and is not taken for flow away from the probe.
      {"aliased", 128, 128, 30, 10'000'000'000, 200'000'000, 255, 128, -1, -1, 255, 2},
      // Flat at the noise: no band, everything on the base line.
      {"flat", 128, 0, 255, 1'000'000, 0, 128, 128, 128, 128, 128, 0},
  };
  for (const BandCase& c : cases) {
    SCOPED_TRACE(c.name);
    HDTraceDetector detector;
    detector.Reset(HDTraceParams{}, c.base);
    R r;
    // Every value comes two lines late without the smoothing: a few lines
    // of the same spectrum settle it.
    for (uint32_t line = 0; line < 12; ++line) {
      const std::vector<int64_t> p = Spectrum(c.from, c.to, c.flow, c.noise, line);
      detector.Detect(p.data(), 9, r);
    }
    const auto check = [&](int32_t index, int32_t expected, const char* what) {
      if (expected >= 0) {
        EXPECT_NEAR(r.value[index], expected, c.tolerance) << what;
      }
    };
    check(R::kUpperPeak, c.upperPeak, "upper peak");
    check(R::kLowerPeak, c.lowerPeak, "lower peak");
    check(R::kUpperMean, c.upperMean, "upper mean");
    check(R::kLowerMean, c.lowerMean, "lower mean");
    check(R::kDominantPeak, c.dominant, "dominant peak");
    // Every value stays on its side of the base line.
    EXPECT_GE(r.value[R::kUpperPeak], c.base);
    EXPECT_LE(r.value[R::kLowerPeak], c.base);
    EXPECT_GE(r.value[R::kUpperMean], c.base);
    EXPECT_LE(r.value[R::kLowerMean], c.base);
  }
}

// A flow that is mirrored about the base line gives mirrored peaks: the
// same outline whichever way the flow goes.
TEST(TraceDetection, MirroredFlowGivesMirroredPeaks) {
  HDTraceDetector up, down;
  up.Reset(HDTraceParams{}, 128);
  down.Reset(HDTraceParams{}, 127);
  R a, b;
  for (uint32_t line = 0; line < 12; ++line) {
    const std::vector<int64_t> p = Spectrum(128, 190, 10'000'000'000, 200'000'000, line);
    std::vector<int64_t> mirrored(p.rbegin(), p.rend());
    up.Detect(p.data(), 9, a);
    down.Detect(mirrored.data(), 9, b);
  }
  EXPECT_EQ(a.value[R::kUpperPeak] - 128, 127 - b.value[R::kLowerPeak]);
}

// A flow band seen through an N-point Hann window, as the pre-processing
// analyses it: every velocity of the band [from, to] (display bins, above
// the base line 128) spread over the window's spectrum, on a noise floor.
std::vector<int64_t> WindowedBand(double from, double to, int32_t samples, double flow, double noise) {
  std::vector<double> w(static_cast<size_t>(samples));
  for (int32_t n = 0; n < samples; ++n)
    w[static_cast<size_t>(n)] = 0.5 * (1 - std::cos(2 * M_PI * n / (samples - 1)));
  std::vector<double> p(256, noise);
  for (double f = from; f <= to; f += 0.25)
    for (int32_t k = 0; k < 256; ++k) {
      double re = 0, im = 0;
      for (int32_t n = 0; n < samples; ++n) {
        const double phase = 2 * M_PI * (k - 128 - f) * n / 256;
        re += w[static_cast<size_t>(n)] * std::cos(phase);
        im += w[static_cast<size_t>(n)] * std::sin(phase);
      }
      p[static_cast<size_t>(k)] += flow * (re * re + im * im);
    }
  std::vector<int64_t> out(256);
  for (int32_t k = 0; k < 256; ++k) out[static_cast<size_t>(k)] = std::llround(p[static_cast<size_t>(k)]);
  return out;
}

// A windowed spectrum's power as the detection gets it: its magnitudes
// smoothed across the bins by the post-processing, squared.
std::vector<int64_t> ThroughTheSmoother(const HPwImgPostprocAlgm& post, const std::vector<int64_t>& band, int32_t samples) {
  float magnitude[256];
  for (int32_t k = 0; k < 256; ++k) magnitude[k] = static_cast<float>(std::sqrt(static_cast<double>(band[static_cast<size_t>(k)])));
  int64_t smooth[256];
  post.Smooth(magnitude, samples, smooth);
  std::vector<int64_t> p(256);
  for (int32_t k = 0; k < 256; ++k) p[static_cast<size_t>(k)] = smooth[k] * smooth[k];
  return p;
}

// Through the window a band's power runs on past its fastest velocity for
// as far as the window's main lobe reaches down to the noise threshold:
// told the window's length, the detector puts the peak back on the band's
// edge; not told, it stands that far beyond (which shows the fault).
TEST(TraceDetection, TheWindowsLobeIsNotTakenForFasterFlow) {
  struct Case {
    const char* name;
    double from, to;
    int32_t samples;
  };
  const Case cases[] = {
      {"slow narrow band, long window", 12, 16, 124},
      {"slow narrow band, short window", 12, 16, 64},
      {"wide band", 2, 90, 100},
      {"fast band", 60, 96, 124},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<int64_t> p = WindowedBand(c.from, c.to, c.samples, 1e6, 2e7);
    const auto peak = [&](bool told) {
      HDTraceDetector detector;
      detector.Reset(HDTraceParams{}, 128);
      if (told) detector.SetAnalysisWindow(c.samples);
      R r;
      for (int32_t line = 0; line < 12; ++line) detector.Detect(p.data(), 9, r);
      return r.value[R::kUpperPeak] - 128;
    };
    EXPECT_NEAR(peak(true), c.to, 1);
    EXPECT_GE(peak(false), c.to + 2);
  }
}

// The post-processing smooths each spectrum across its bins before the
// detection, and the smoother's tails reach further than the window's lobe,
// the further the stronger the flow stands above the noise: told how one
// frequency spreads through that processing, the detector puts the peak on
// the band's edge at every strength; with the lobe alone it stands beyond
// the edge once the flow is strong (which shows the fault).
TEST(TraceDetection, TheSmoothersTailsAreNotTakenForFasterFlow) {
  struct Case {
    const char* name;
    double from, to, flow;
    int32_t samples;
    int32_t lobeOnlyBeyond;  // bins the lobe alone leaves the peak beyond the edge, at least
  };
  const Case cases[] = {
      {"slow strong band", 12, 17, 1e7, 124, 2},
      {"slow weak band", 12, 17, 3e5, 124, 0},
      {"fast strong band", 60, 96, 1e7, 100, 1},
      {"short window", 20, 30, 1e7, 64, 1},
      // Far above the noise the smoother carries a slow band's power further
      // than one lobe: the search for its source goes as far.
      {"slow narrow band far above the noise", 15, 17, 1e8, 132, 2},
      {"slow band far above the noise", 12, 17, 1e8, 124, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HPwImgPostprocAlgm post;
    const std::vector<int64_t> p = ThroughTheSmoother(post, WindowedBand(c.from, c.to, c.samples, c.flow, 2e7), c.samples);
    const auto peak = [&](bool told) {
      HDTraceDetector detector;
      detector.Reset(HDTraceParams{}, 128);
      detector.SetAnalysisWindow(c.samples);
      if (told)
        detector.SetToneReach([&](double strongest, double level) { return post.ToneReach(c.samples, strongest, level); });
      R r;
      for (int32_t line = 0; line < 12; ++line) detector.Detect(p.data(), 9, r);
      return r.value[R::kUpperPeak] - 128;
    };
    EXPECT_NEAR(peak(true), c.to, 1);
    EXPECT_GE(peak(false), c.to + c.lobeOnlyBeyond);
  }
}

// A systolic peak: the band's top climbs line by line to the fastest flow,
// stands there a line and falls again. The lines before the top hold slower
// flow, so their power at its edge is low: the edge is moved back by what
// the top line's own flow spreads, and the trace does not stand above the
// fastest flow (it did, by bins, at every peak while the edge followed the
// lines' average alone).
TEST(TraceDetection, APeakOfTheFlowIsNotTracedAboveIt) {
  struct Case {
    const char* name;
    std::vector<double> tops;
    double flow;
    int32_t samples;
  };
  const Case cases[] = {
      {"steep strong peak", {30, 30, 30, 30, 30, 30, 50, 70, 86, 95, 95, 86, 70, 50}, 1e7, 132},
      {"steeper, held two lines", {30, 30, 30, 30, 30, 30, 50, 80, 95, 95, 80}, 1e7, 132},
      {"steep peak far above the noise", {30, 30, 30, 30, 30, 30, 60, 80, 92, 92, 80}, 1e8, 124},
      {"sudden peak far above the noise", {30, 30, 30, 30, 30, 30, 60, 95, 95, 60}, 1e8, 132},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HPwImgPostprocAlgm post;
    HDTraceDetector detector;
    detector.Reset(HDTraceParams{}, 128);
    detector.SetAnalysisWindow(c.samples);
    detector.SetToneReach([&](double strongest, double level) { return post.ToneReach(c.samples, strongest, level); });
    R r;
    int32_t highest = 0;
    for (const double to : c.tops) {
      // The band's upper part: what lies further inside changes nothing at
      // its edge.
      const std::vector<int64_t> p = ThroughTheSmoother(post, WindowedBand(to - 20, to, c.samples, c.flow, 2e7), c.samples);
      detector.Detect(p.data(), 9, r);
      highest = std::max(highest, r.value[R::kUpperPeak] - 128);
    }
    const double fastest = *std::max_element(c.tops.begin(), c.tops.end());
    EXPECT_LE(highest, fastest);
    EXPECT_GE(highest, fastest - 2);
  }
}

// Without a window or above the strongest power nothing spreads; a stronger
// frequency reaches further.
TEST(TraceDetection, AToneReachesFurtherTheStrongerItIs) {
  HPwImgPostprocAlgm post;
  EXPECT_EQ(post.ToneReach(0, 1e12, 1e6), 0.0);
  EXPECT_EQ(post.ToneReach(124, 1e6, 1e6), 0.0);
  const double weak = post.ToneReach(124, 1e8, 1e6), strong = post.ToneReach(124, 1e12, 1e6);
  EXPECT_GT(weak, 0.5);
  EXPECT_GT(strong, weak + 1.0);
  // Beyond the window's lobe: the smoother's tails.
  EXPECT_GT(strong, HDTraceDetector::LobeReach(1e-6, 124));
}

// The reach of the main lobe: a quarter of the power one window bin out, the
// first null two bins out, in display bins of the window's own resolution.
TEST(TraceDetection, TheLobeReachIsTheHannWindowsOwn) {
  EXPECT_NEAR(HDTraceDetector::LobeReach(0.25, 256), 1.0, 1e-6);
  EXPECT_NEAR(HDTraceDetector::LobeReach(0.25, 64), 4.0, 1e-5);
  EXPECT_NEAR(HDTraceDetector::LobeReach(1e-12, 128), 4.0, 0.01);
  EXPECT_EQ(HDTraceDetector::LobeReach(1.0, 128), 0.0);
  EXPECT_EQ(HDTraceDetector::LobeReach(0.25, 0), 0.0);
}

// With the smoothing on, one line far off moves the trace only by its tap.
TEST(TraceDetection, SmoothingDampsALineThatJumps) {
  HDTraceParams params;
  params.smoothOn = 1;
  params.taps[0] = 0.1f, params.taps[1] = 0.2f, params.taps[2] = 0.4f;
  HDTraceDetector detector;
  detector.Reset(params, 128);
  R r;
  for (uint32_t line = 0; line < 10; ++line) {
    const std::vector<int64_t> p = Spectrum(128, 160, 10'000'000'000, 0, line);
    detector.Detect(p.data(), 9, r);
  }
  EXPECT_NEAR(r.value[R::kUpperPeak], 160, 1);
  const std::vector<int64_t> jump = Spectrum(128, 240, 10'000'000'000, 0, 10);
  detector.Detect(jump.data(), 9, r);
  EXPECT_NEAR(r.value[R::kUpperPeak], 160 + 0.1 * 80, 2);
}

// A curve stays connected: each jump is split at its middle between the
// column it leaves and the column it reaches, one column late.
TEST(TraceLine, AJumpIsSplitBetweenTheTwoColumns) {
  struct Case {
    int32_t start, value, rows;
    int32_t firstFrom, firstTo;  // rows of the first output
    int32_t nextFrom, nextTo;    // rows of the output after an equal value
  };
  const Case cases[] = {
      {0, 255, 480, 0, 239, 240, 478},   // rising
      {478, 0, 480, 240, 478, 0, 239},   // falling
      {100, 128, 200, 100, 100, 100, 100},  // level
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " -> " << c.value);
    HDTraceLine line;
    line.Reset(c.start);
    std::vector<uint8_t> out(static_cast<size_t>(c.rows));
    const auto rows = [&] {
      std::vector<int32_t> lit;
      for (int32_t i = 0; i < c.rows; ++i)
        if (out[static_cast<size_t>(i)]) lit.push_back(i);
      return lit;
    };
    const auto span = [](int32_t from, int32_t to) {
      std::vector<int32_t> v;
      for (int32_t i = from; i <= to; ++i) v.push_back(i);
      return v;
    };
    line.NextColumn(c.value, out.data(), c.rows);
    EXPECT_EQ(rows(), span(c.firstFrom, c.firstTo));
    line.NextColumn(c.value, out.data(), c.rows);
    std::vector<int32_t> second = span(c.nextFrom, c.nextTo);
    const int32_t r = c.rows * c.value / 256;
    if (std::find(second.begin(), second.end(), r) == second.end()) second.push_back(r);
    std::sort(second.begin(), second.end());
    EXPECT_EQ(rows(), second);
  }
}

// The trace edge entries are kept whole, 16 bytes each: the same count keeps
// them, a new count starts a new table, and an index past it is refused
// without touching either side.
TEST(TraceEdges, EntriesKeepTheirBytesAcrossAResizeToTheSameCount) {
  HDEdgeShareMem table;
  table.Resize(4);
  uint8_t in[16], out[16];
  for (uint8_t i = 0; i < 16; ++i) in[i] = static_cast<uint8_t>(0xA0 + i);
  ASSERT_TRUE(table.Set(in, 3));
  table.Resize(4);
  ASSERT_TRUE(table.Get(out, 3));
  EXPECT_EQ(0, std::memcmp(in, out, 16));
  std::memset(out, 0x5A, 16);
  EXPECT_FALSE(table.Get(out, 4));
  EXPECT_FALSE(table.Set(in, 4));
  EXPECT_EQ(out[0], 0x5A);
  table.Resize(8);
  EXPECT_EQ(table.Count(), 8u);
  EXPECT_TRUE(table.Set(in, 7));
}

// The curves are painted into the column of the line before; the column of
// this line is handed on with the next one.
TEST(TraceDrawing, TheColumnGoesOutOneLineLaterWithItsCurve) {
  constexpr int32_t n = 256;
  HDTraceDrawer drawer;
  R r;
  r.value[R::kUpperPeak] = 200;
  r.value[R::kUpperMean] = 160;
  std::vector<uint32_t> first(n, 0x010101), second(n, 0x020202);
  drawer.Draw(r, 128, 1, true, true, first.data(), n);
  drawer.Draw(r, 128, 1, true, true, second.data(), n);
  // The second call hands out the first line's column with both curves at
  // their rows and nothing else changed.
  EXPECT_EQ(second[200], HDTraceDrawer::kPeakColour);
  EXPECT_EQ(second[160], HDTraceDrawer::kMeanColour);
  EXPECT_EQ(second[100], 0x010101u);
  EXPECT_EQ(second[250], 0x010101u);
  // Side 2 draws the lower values.
  r.value[R::kLowerPeak] = 40;
  std::vector<uint32_t> third(n, 0x030303), fourth(n, 0x040404);
  drawer.Draw(r, 128, 2, true, false, third.data(), n);
  drawer.Draw(r, 128, 2, true, false, fourth.data(), n);
  EXPECT_EQ(fourth[40], HDTraceDrawer::kPeakColour);
  EXPECT_EQ(fourth[200], 0x030303u) << "the upper peak is not drawn on side 2";
}

// A trace of beats: a steep rise to the systolic peak, then an even fall to
// the end-diastolic value before the next rise. Bins above the base line.
int32_t Beat(int32_t line, int32_t period, int32_t peak, int32_t endDiastole) {
  const int32_t t = line % period;
  constexpr int32_t kRise = 6;
  if (t < kRise) return endDiastole + (peak - endDiastole) * t / kRise;
  return peak - (peak - endDiastole) * (t - kRise) / (period - kRise);
}

// Side 3 follows the dominant side: its beats run on the flow side, and in
// the quiet lines before each rise the other side's noise reaches further
// out than the flow, so the dominant peak lies there; the cycle's values
// are still the flow side's.
TEST(CycleDetection, BeatsOfAKnownTraceGiveTheirLengthAndValues) {
  struct Case {
    int32_t period, peak, endDiastole, base, side, flow;
  };
  for (const Case& c : {Case{100, 110, 20, 128, 1, 1}, Case{60, 90, 30, 100, 1, 1}, Case{100, 110, 20, 128, 2, 2},
                        Case{100, 110, 20, 128, 3, 1}, Case{100, 110, 20, 128, 3, 2}}) {
    SCOPED_TRACE(testing::Message() << "period " << c.period << " side " << c.side << " flow " << c.flow);
    HDAutoCalcKT30 calc;
    calc.Initial(8);
    calc.SetEnabled(true);
    constexpr int32_t kWidth = 400;
    // The trace as a spectrum's analysis window of a few lines reads the
    // beat: the fastest flow of each line and its neighbours. The mean to
    // find is the beat's own; the lowest value, a turn sharper than the
    // window can follow, is the trace's.
    const auto widened = [&](int32_t line) {
      int32_t v = Beat(line, c.period, c.peak, c.endDiastole);
      for (const int32_t next : {line - 1, line + 1})
        v = std::max(v, Beat(next + c.period, c.period, c.peak, c.endDiastole));
      return v;
    };
    double mean = 0;
    int32_t endDiastole = c.peak;
    for (int32_t i = 0; i < c.period; ++i) {
      mean += Beat(i, c.period, c.peak, c.endDiastole);
      endDiastole = std::min(endDiastole, widened(i));
    }
    mean /= c.period;
    for (int32_t line = 0; line < 8 * c.period; ++line) {
      R r;
      const int32_t v = widened(line);
      const int32_t noise = c.side == 3 && line % c.period >= c.period - 8 ? 60 : 0;
      r.value[R::kUpperPeak] = c.base + (c.flow == 1 ? v : noise);
      r.value[R::kLowerPeak] = c.base - (c.flow == 2 ? v : noise);
      const bool above = r.value[R::kUpperPeak] - c.base >= c.base - r.value[R::kLowerPeak];
      r.value[R::kDominantPeak] = above ? r.value[R::kUpperPeak] : r.value[R::kLowerPeak];
      calc.ProcessPeak(r, c.base, c.side, kWidth, line % kWidth);
    }
    const HDCycleValues& got = calc.Values();
    ASSERT_TRUE(got.valid);
    EXPECT_NEAR(got.lines, c.period, 2);
    EXPECT_EQ(got.peak, c.peak);
    EXPECT_NEAR(got.endDiastole, endDiastole, 2);
    EXPECT_NEAR(got.mean, mean, 0.5) << "the window's widening taken back";
    EXPECT_NEAR(got.resistance, static_cast<double>(c.peak - endDiastole) / c.peak, 0.03);
    EXPECT_NEAR(got.pulsatility, (c.peak - endDiastole) / mean, 0.1);
    // The mark spans one cycle, start to start, within the strip.
    const HDCycleMark& mark = calc.Mark();
    ASSERT_TRUE(mark.valid);
    EXPECT_NEAR(mark.length, c.period + 1, 2);
    EXPECT_GE(mark.startColumn, 0);
    EXPECT_LT(mark.endColumn, kWidth);
  }
}

// A speckle null drops one line's trace of slow flow to the base line's
// noise, a fade of the gate's blood a few lines; the slow flow around them
// runs on. The end diastole stays the flow's, wherever in the diastole the
// dip falls. Four lines of low flow are the flow's own.
TEST(CycleDetection, ALinesSpeckleNullOrAFadeLeavesTheEndDiastole) {
  constexpr int32_t kPeriod = 100, kPeak = 110, kEndDiastole = 20, kBase = 128, kWidth = 400;
  const auto run = [&](int32_t dipAt, int32_t lines) {
    HDAutoCalcKT30 calc;
    calc.Initial(8);
    calc.SetEnabled(true);
    for (int32_t line = 0; line < 8 * kPeriod; ++line) {
      R r;
      const int32_t t = line % kPeriod;
      const int32_t v = t >= dipAt && t < dipAt + lines ? 3 : Beat(line, kPeriod, kPeak, kEndDiastole);
      r.value[R::kUpperPeak] = r.value[R::kDominantPeak] = kBase + v;
      r.value[R::kLowerPeak] = kBase;
      calc.ProcessPeak(r, kBase, 1, kWidth, line % kWidth);
    }
    return calc.Values();
  };
  const HDCycleValues clean = run(-1, 0);
  ASSERT_TRUE(clean.valid);
  const struct {
    int32_t at, lines;
  } dips[] = {{50, 1}, {kPeriod - 10, 1}, {kPeriod - 2, 1}, {50, 3}, {kPeriod - 4, 3}, {kPeriod - 3, 3}};
  for (const auto& dip : dips) {
    SCOPED_TRACE(::testing::Message() << dip.lines << " at " << dip.at);
    const HDCycleValues got = run(dip.at, dip.lines);
    ASSERT_TRUE(got.valid);
    // Beside the dip the lowest line's neighbours stand for it: a bin at
    // most from the flow's own.
    EXPECT_NEAR(got.endDiastole, clean.endDiastole, 1);
    EXPECT_EQ(got.peak, clean.peak);
  }
  EXPECT_EQ(run(kPeriod - 5, 4).endDiastole, 3) << "four lines are no fade";
}

// Without a run above the threshold, once two seconds of lines are stored
// after the search start, the threshold falls by one per line.
TEST(CycleDetection, AFlatTraceLowersTheThresholdOnePerLine) {
  HDCycleDetector detector;
  detector.Start(8);
  HDCycleDetector::Result result;
  for (int32_t line = 0; line < 252 + 10; ++line) detector.Step(150, 128, 150, 128, 1, line, result);
  EXPECT_EQ(detector.Threshold(), 190);
  EXPECT_EQ(detector.Count(), 252);
}

// A stopped calculation (no line period yet) takes lines without finding
// anything.
TEST(CycleDetection, NotStartedFindsNothing) {
  HDCycleDetector detector;
  detector.Start(0);
  HDCycleDetector::Result result;
  for (int32_t line = 0; line < 3000; ++line) EXPECT_FALSE(detector.Step(200 + line % 50, 128, 0, 128, 1, line, result));
}

// The PW chain on the simulated vessel: line records of its flow, 80 lines
// to a heart beat, 10 ms a line.
// The image tool a case reads, installed for the case's scope: a failed
// assertion's early return must not leave the process holding a tool that
// lived on the case's stack.
struct CaseImgTool {
  HRealImgTool tool;
  HRealImgTool* const previous = HRealImgTool::GetInstance();
  CaseImgTool() { HRealImgTool::Install(&tool); }
  ~CaseImgTool() { HRealImgTool::Install(previous); }
  CaseImgTool(const CaseImgTool&) = delete;
  CaseImgTool& operator=(const CaseImgTool&) = delete;
};

class TracedSpectrum : public ZivudidStream {
 protected:
  static constexpr int32_t kSamplesPerLine = 40, kLinesPerBeat = 80, kRows = 257, kWidth = 400;

  std::vector<std::vector<uint8_t>> VesselLines(int32_t count) {
    Configure(HSimPhantom::kPrfHz / 1000.0f, 10, 1, 4.0f);
    HPwImgPreprocAlgm pre;
    HSimPhantom phantom(7);
    std::vector<uint8_t> line;
    std::vector<std::vector<uint8_t>> lines;
    for (int32_t l = 0; static_cast<int32_t>(lines.size()) < count && l < 2 * count; ++l)
      if (VesselLine(pre, phantom, l, kSamplesPerLine, line)) lines.push_back(line);
    return lines;
  }
  // The lines as columns of the strip, its track moving on as the time-line
  // thread moves it; the columns drawn.
  std::vector<std::vector<uint32_t>> Draw(HPwImgPostprocAlgm& post, const std::vector<std::vector<uint8_t>>& lines) {
    HTrackRegistry& tracks = HTrackRegistry::GetInstance();
    if (tracks.GetPosition(TRACK_TABLE_PW, 0) < 0) {
      tracks.AddTrack(TRACK_TABLE_PW, 0);
      tracks.SetLimit(TRACK_TABLE_PW, 0, kWidth);
    }
    std::vector<std::vector<uint32_t>> columns;
    for (const auto& line : lines) {
      EXPECT_TRUE(post.ProcessLine(line.data(), HImgRect{0, 0, kWidth, kRows}, 0, false));
      columns.emplace_back(post.Context().column, post.Context().column + kRows);
      tracks.Advance(TRACK_TABLE_PW, 0);
    }
    return columns;
  }
  // The calculation on, at 10 ms a line.
  static void StartCalculation(HPwImgPostprocAlgm& post) {
    HZivudidDisplayBlock block;
    block.autoCalc = 1;
    block.calcRate = 10;
    post.SetDisplayBlock(block);
    post.Initialise(0);
  }
};

// The peak curve runs along the outline of the flow: above it the column
// is dark, below it (towards the base line) bright; the mean curve lies
// between the base line and the peak. Without the curves no pixel has
// their colours.
TEST_F(TracedSpectrum, TheCurvesFollowTheOutlineOfTheFlow) {
  const auto lines = VesselLines(2 * kLinesPerBeat);
  ASSERT_EQ(lines.size(), 2u * kLinesPerBeat);
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "curves on" : "curves off");
    HPwImgPostprocAlgm post;
    HZivudidDisplayBlock block;
    block.traceMax = block.traceAvg = on ? 1 : 0;
    post.SetDisplayBlock(block);
    post.Initialise(0);
    const auto columns = Draw(post, lines);
    int32_t traced = 0, belowTop = 0, outlined = 0;
    for (size_t x = 2; x < columns.size(); ++x) {
      const std::vector<uint32_t>& c = columns[x];
      const auto peak = std::find(c.begin(), c.end(), HDTraceDrawer::kPeakColour);
      const auto mean = std::find(c.begin(), c.end(), HDTraceDrawer::kMeanColour);
      if (peak == c.end()) continue;
      ++traced;
      // Upright: the flow stands above the base-line row 128.
      const auto row = static_cast<int32_t>(peak - c.begin());
      EXPECT_LT(row, 128);
      if (mean != c.end()) {
        EXPECT_GE(static_cast<int32_t>(mean - c.begin()), row);
      }
      // Where the flow reaches the top (and wraps) there is nothing above;
      // where it runs within a few rows of the base line, nothing below.
      if (row < 16 || row + 3 >= 120) continue;
      ++belowTop;
      // The spectrum's mean grey over rows [from, to), the curves left out.
      const auto grey = [&](int32_t from, int32_t to) {
        int32_t sum = 0, n = 0;
        for (int32_t y = from; y < to; ++y) {
          const uint32_t px = c[static_cast<size_t>(y)];
          if (px == HDTraceDrawer::kPeakColour || px == HDTraceDrawer::kMeanColour) continue;
          sum += static_cast<int32_t>(px & 0xFF);
          ++n;
        }
        return n ? sum / n : 0;
      };
      outlined += grey(row + 3, std::min(row + 13, 120)) > grey(row - 12, row - 2) ? 1 : 0;
    }
    if (!on) {
      EXPECT_EQ(traced, 0);
      continue;
    }
    EXPECT_GT(traced, static_cast<int32_t>(columns.size()) * 9 / 10);
    EXPECT_GT(belowTop, traced / 2);
    EXPECT_GT(outlined, belowTop * 8 / 10) << "brighter below the curve than above it";
  }
}

// The calculation on the vessel's peak curve finds its beats: cycles about
// as long as a beat (each start is found on the rise of its peak, so one
// cycle may be a few lines off, not their mean), the peak well above the
// end diastole, the last one marked on the strip.
TEST_F(TracedSpectrum, TheCalculationFindsTheVesselsBeats) {
  HPwImgPostprocAlgm post;
  StartCalculation(post);
  const auto lines = VesselLines(8 * kLinesPerBeat);
  std::vector<int32_t> cycles;
  for (const auto& line : lines) {
    const int32_t before = post.AutoCalc().Values().cycles;
    Draw(post, {line});
    if (post.AutoCalc().Values().cycles != before) cycles.push_back(post.AutoCalc().Values().lines);
  }
  ASSERT_GE(cycles.size(), 5u);
  for (const int32_t n : cycles) EXPECT_NEAR(n, kLinesPerBeat, kLinesPerBeat / 5);
  const double mean = std::accumulate(cycles.begin(), cycles.end(), 0.0) / static_cast<double>(cycles.size());
  EXPECT_NEAR(mean, kLinesPerBeat, 2.0);
  const HDCycleValues& v = post.AutoCalc().Values();
  EXPECT_GT(v.peak, 60);
  EXPECT_LT(v.endDiastole, v.peak / 2);
  EXPECT_GT(v.resistance, 0.5);
  EXPECT_LT(v.resistance, 1.0);
  EXPECT_GT(v.pulsatility, v.resistance);
  EXPECT_TRUE(post.AutoCalc().Mark().valid);
}

// What the calculation draws through the image tool is what the strip's
// view shows: the marked cycle with the values measured on it (a beat of
// 80 lines at 10 ms a line is 75 a minute), and the live marker at the
// strip's column with the live trace. Switched off, nothing stays shown.
TEST_F(TracedSpectrum, TheToolShowsTheMarkedCycleWithItsValues) {
  CaseImgTool installed;
  HRealImgTool& tool = installed.tool;
  HTrackRegistry::GetInstance().Clear();
  HPwImgPostprocAlgm post;
  StartCalculation(post);
  Draw(post, VesselLines(6 * kLinesPerBeat));
  const HSpecAutoCalcShow shown = tool.GetAutoCalcShow(4);
  const HDCycleValues& v = post.AutoCalc().Values();
  const HDCycleMark& mark = post.AutoCalc().Mark();
  ASSERT_TRUE(v.valid);
  EXPECT_TRUE(shown.mark.measured);
  EXPECT_EQ(shown.mark.peak, v.peak);
  EXPECT_EQ(shown.mark.endDiastole, v.endDiastole);
  EXPECT_DOUBLE_EQ(shown.mark.mean, v.mean);
  EXPECT_DOUBLE_EQ(shown.mark.pulsatility, v.pulsatility);
  EXPECT_DOUBLE_EQ(shown.mark.resistance, v.resistance);
  EXPECT_EQ(shown.mark.lines, v.lines);
  EXPECT_EQ(shown.mark.linePeriod, 10);
  EXPECT_NEAR(60000.0 / (shown.mark.lines * shown.mark.linePeriod), 75.0, 75.0 / 5);
  EXPECT_EQ(shown.mark.valid, mark.valid && mark.shown);
  if (shown.mark.valid) {
    EXPECT_EQ(shown.mark.startColumn, mark.startColumn);
    EXPECT_EQ(shown.mark.endColumn, mark.endColumn);
  }
  const int32_t column = HTrackRegistry::GetInstance().GetPosition(TRACK_TABLE_PW, 0);
  EXPECT_TRUE(shown.live.valid);
  EXPECT_EQ((shown.live.column + 1) % kWidth, column) << "the column of the last line drawn";
  EXPECT_EQ(shown.live.trace[0], post.AutoCalc().LiveTrace()[0]);
  EXPECT_EQ(tool.GetAutoCalcShow(5).serial, 0u) << "the CW strip's marks are its own";
  HBeImgParam::ResetTimeLineRecords();
  HDscParamFacade::GetInstance()->SetPwSpecAutoCalc(true);
  HDscParamFacade::GetInstance()->SetPwSpecAutoCalc(false);
  EXPECT_FALSE(tool.GetCycleMark(4).measured);
  EXPECT_FALSE(tool.GetAutoCalcShow(4).live.valid);
  // A line the time-line thread draws before it takes the switch up shows
  // the marker again; taking the switch up takes it away for good.
  const auto more = VesselLines(2 * kLinesPerBeat);
  Draw(post, {more.front()});
  EXPECT_TRUE(tool.GetAutoCalcShow(4).live.valid);
  post.ReloadDisplayValues();
  Draw(post, more);
  EXPECT_FALSE(tool.GetAutoCalcShow(4).live.valid);
  EXPECT_FALSE(tool.GetCycleMark(4).measured);
  HBeImgParam::ResetTimeLineRecords();
}

// A strip cleared to start over (its area reset, as a new scan or a frozen
// range drawn again does) keeps no envelope of the columns it has not drawn
// since: a trace along them would measure a picture no longer shown.
TEST_F(TracedSpectrum, AStripStartedOverKeepsNoEnvelopeOfItsLastPicture) {
  CaseImgTool installed;
  HRealImgTool& tool = installed.tool;
  HTrackRegistry::GetInstance().Clear();
  HPwImgPostprocAlgm post;
  StartCalculation(post);
  const auto lines = VesselLines(2 * kLinesPerBeat);
  Draw(post, lines);
  int16_t trace[3];
  ASSERT_TRUE(tool.ReadColumnTrace(4, 100, trace));
  post.ResetArea(0);
  post.SetSweepPosition(0, 0);
  Draw(post, {lines.front()});
  EXPECT_TRUE(tool.ReadColumnTrace(4, 0, trace)) << "the column drawn since";
  EXPECT_FALSE(tool.ReadColumnTrace(4, 100, trace)) << "a column of the last picture";
}

// Frozen lines drawn again: the first replay of a range finds its cycles in
// the replayed lines; with the replay switch on, a replay of the range
// moved on keeps them (the calculation is held on its lines) and moves the
// mark with it, and a live line lets it go. With the switch off every
// replay starts over.
TEST_F(TracedSpectrum, AReplayedRangeKeepsItsCycleWhileItMoves) {
  const auto lines = VesselLines(4 * kLinesPerBeat);
  for (const bool replaySwitch : {true, false}) {
    SCOPED_TRACE(replaySwitch ? "replay switch on" : "replay switch off");
    HTrackRegistry::GetInstance().Clear();
    HPwImgPostprocAlgm post;
    HZivudidDisplayBlock block;
    block.autoCalc = 1;
    block.replaySwitch = replaySwitch ? 1 : 0;
    post.SetDisplayBlock(block);
    post.Initialise(0);
    // As the frozen strip shows them: from its left edge.
    const auto replay = [&](int32_t first, int32_t last) {
      post.ReplayRange(first, last);
      post.Initialise(0);
      HTrackRegistry::GetInstance().SetPosition(TRACK_TABLE_PW, 0, 0);
      std::vector<std::vector<uint8_t>> range;
      for (int32_t f = first; f <= last; ++f) range.push_back(lines[static_cast<size_t>(f)]);
      post.SetReplayPosition(first);
      HTrackRegistry& tracks = HTrackRegistry::GetInstance();
      for (int32_t f = first; f <= last; ++f) {
        post.SetReplayPosition(f);
        post.ProcessLine(lines[static_cast<size_t>(f)].data(), HImgRect{0, 0, kWidth, kRows}, 0, false);
        tracks.Advance(TRACK_TABLE_PW, 0);
      }
    };
    Draw(post, {lines.begin(), lines.begin() + 20});
    replay(0, 299);
    const HDCycleMark mark = post.AutoCalc().Mark();
    ASSERT_TRUE(mark.valid) << "a cycle found in the replayed lines";
    const int32_t stored = post.AutoCalc().Detector().Count();
    HSpecAutoCalcShow shown;
    {
      CaseImgTool installed;
      replay(10, 309);
      shown = installed.tool.GetAutoCalcShow(4);
    }
    if (replaySwitch) {
      EXPECT_TRUE(post.AutoCalc().IsHeld());
      EXPECT_EQ(post.AutoCalc().Detector().Count(), stored) << "no replayed line reached the detector";
      EXPECT_EQ(post.AutoCalc().Mark().startColumn, mark.startColumn - 10);
      EXPECT_EQ(post.AutoCalc().Mark().length, mark.length);
      // The strip shows the moved mark, and the marker at the last replayed
      // column.
      EXPECT_EQ(shown.mark.startColumn, mark.startColumn - 10);
      EXPECT_TRUE(shown.live.valid);
      EXPECT_EQ(shown.live.column, 299);
    } else {
      EXPECT_FALSE(post.AutoCalc().IsHeld());
      EXPECT_LT(post.AutoCalc().Detector().Count(), 300) << "started over on the replayed lines";
    }
    post.ProcessLine(lines[0].data(), HImgRect{0, 0, kWidth, kRows}, 0, false);
    EXPECT_FALSE(post.AutoCalc().IsHeld()) << "a live line";
  }
}

// What the back-end parameters put into the engine's PW record turns the
// curves and the calculation on; a set of detection values the detection
// cannot work with (the engine's start values name no noise factor) leaves
// the last good one.
TEST_F(TracedSpectrum, TheEnginesPwRecordGivesTheTraceValues) {
  HBeImgParam::ResetTimeLineRecords();
  HPwImgPostprocAlgm post;
  HRealDImgBePara* r = HBeImgParam::GetPwPara(0);
  ASSERT_NE(r, nullptr);
  r->MaxVelTrace = true;
  r->AutoTraceSwitch = true;
  r->TraceRng = 2;
  r->ReverseImg = true;
  post.ReloadDisplayValues();
  const HZivudidDisplayBlock& b = post.DisplayBlock();
  EXPECT_EQ(b.traceMax, 1);
  EXPECT_EQ(b.traceAvg, 0);
  EXPECT_EQ(b.autoCalc, 1);
  EXPECT_EQ(post.TraceSide(), 1) << "the lower side of an inverted display is the upper one";
  EXPECT_FLOAT_EQ(b.trace.factor[0], HDTraceParams{}.factor[0]) << "the start values keep the defaults";
  r->PrevNoiseLimit = 2.0e6f;
  r->PrevNoiseInit = 1.0e8f;
  std::fill_n(r->DownNoiseCoef, 3, 1.5f);
  post.ReloadDisplayValues();
  EXPECT_FLOAT_EQ(b.trace.factor[0], 2.0e6f);
  EXPECT_DOUBLE_EQ(b.trace.threshold[4], r->NoiseGain);
  r->DownNoiseCoef[1] = 0;
  r->PrevNoiseLimit = 3.0e6f;
  post.ReloadDisplayValues();
  EXPECT_FLOAT_EQ(b.trace.factor[0], 2.0e6f) << "a divisor of 0: the last good set stays";
  HBeImgParam::ResetTimeLineRecords();
}

// "Trace Sensitivity" and "Trace Smooth" as the PW parameters set them
// (without probe levels, so on the stand-ins): a more sensitive level
// puts the outline of the vessel's flow higher, a stronger smoothing makes
// it jump less from line to line, and smoothing off leaves the jumps.
class TraceSettings : public TracedSpectrum {
 protected:
  void SetUp() override {
    TracedSpectrum::SetUp();
    m_kept = GetZivudidProcTable()->first;
    GetZivudidProcTable()->first = HZivudidProcSet{};
    HBeImgParam::ResetTimeLineRecords();
    m_lines = VesselLines(3 * kLinesPerBeat);
  }
  void TearDown() override {
    GetZivudidProcTable()->first = m_kept;
    HBeImgParam::ResetTimeLineRecords();
    TracedSpectrum::TearDown();
  }
  // The upper peak of every line after the first beat, at these levels.
  std::vector<int32_t> Peaks(int32_t sensitivity, int32_t smoothing) {
    HDscParamFacade::GetInstance()->SetPwTraceThreshold(sensitivity);
    HDscParamFacade::GetInstance()->SetPwTraceSmooth(smoothing);
    HDscParamFacade::GetInstance()->SetPwSpecAutoCalc(true);
    HPwImgPostprocAlgm post;
    post.ReloadDisplayValues();
    std::vector<int32_t> peaks;
    for (size_t l = 0; l < m_lines.size(); ++l) {
      Draw(post, {m_lines[l]});
      if (l >= kLinesPerBeat) peaks.push_back(post.AutoCalc().LiveTrace()[0]);
    }
    return peaks;
  }
  static double Mean(const std::vector<int32_t>& v) {
    return std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
  }
  static int64_t Jumps(const std::vector<int32_t>& v) {
    int64_t sum = 0;
    for (size_t i = 1; i < v.size(); ++i) sum += std::abs(v[i] - v[i - 1]);
    return sum;
  }

  std::vector<std::vector<uint8_t>> m_lines;

 private:
  HZivudidProcSet m_kept{};
};

TEST_F(TraceSettings, SensitivityRaisesTheOutlineAndSmoothingCalmsIt) {
  const double low = Mean(Peaks(0, 2)), middle = Mean(Peaks(2, 2)), high = Mean(Peaks(5, 2));
  EXPECT_LT(low, middle);
  EXPECT_LT(middle, high);
  EXPECT_DOUBLE_EQ(HBeImgParam::GetPwPara(0)->NoiseGain, 1.25) << "the most sensitive stand-in level";
  const int64_t off = Jumps(Peaks(2, 0)), light = Jumps(Peaks(2, 1)), strong = Jumps(Peaks(2, 4));
  EXPECT_LT(strong, light);
  EXPECT_LT(light, off);
  EXPECT_TRUE(HBeImgParam::GetPwPara(0)->SmoothEdge);
}

// A probe's own levels are taken when the detection can work with them,
// and a level it cannot (a divisor of 0) takes the stand-in.
TEST_F(TraceSettings, TheProbesLevelsAreTakenWhenTheyCanWork) {
  HZivudidProcSet& set = GetZivudidProcTable()->first;
  const auto bits = [](float v) {
    uint32_t b;
    std::memcpy(&b, &v, 4);
    return b;
  };
  for (int32_t i = 0; i < 6; ++i) {
    set.envelopeB[i] = 4.0f;
    set.envelopeC[i] = 0.99f;
    set.envelopeA[i] = 6.0f;
    set.envelopeD[i] = 3.0f - 0.25f * static_cast<float>(i);
  }
  for (int32_t j = 0; j < 3; ++j) {
    set.envelopeRecord1[j] = bits(0.4f / static_cast<float>(j + 1));
    set.envelopeRecord2[j] = bits(1.1f + 0.1f * static_cast<float>(j));
  }
  const float taps[3] = {0.1f, 0.2f, 0.4f};
  for (int32_t j = 0; j < 3; ++j) set.envelopeSmoothing[9 + j] = bits(taps[j]);
  set.backEnd0 = 2.0e8f;
  set.backEnd2 = 5.0e6f;
  set.backEnd3 = 0.5f;
  HDscParamFacade& facade = *HDscParamFacade::GetInstance();
  facade.SetPwTraceThreshold(4);
  facade.SetPwTraceSmooth(3);
  const HRealDImgBePara& r = *HBeImgParam::GetPwPara(0);
  EXPECT_DOUBLE_EQ(r.ThSpec, 4.0);
  EXPECT_DOUBLE_EQ(r.NoiseThresh, 6.0);
  EXPECT_DOUBLE_EQ(r.NoiseGain, 2.0);
  EXPECT_FLOAT_EQ(r.DownNoiseSNR[1], 0.2f);
  EXPECT_FLOAT_EQ(r.DownNoiseCoef[2], 1.3f);
  EXPECT_FLOAT_EQ(r.SmoothEdgeCoef[2], 0.4f);
  EXPECT_FLOAT_EQ(r.PrevNoiseLimit, 5.0e6f);
  HPwImgPostprocAlgm post;
  post.ReloadDisplayValues();
  EXPECT_DOUBLE_EQ(post.DisplayBlock().trace.threshold[4], 2.0) << "the detection works with the probe's level";
  set.envelopeRecord2[1] = 0;
  facade.SetPwTraceThreshold(1);
  EXPECT_DOUBLE_EQ(r.NoiseGain, 3.2) << "a divisor of 0: the stand-in level";
  EXPECT_FLOAT_EQ(r.DownNoiseCoef[1], 1.1f);
}

// A level, gain step or volume from outside the probe's tables reads the
// nearest entry (the volume: silence), never past the tables' ends.
TEST_F(TraceSettings, ALevelOutsideTheProbesTablesTakesTheNearestOne) {
  HZivudidProcSet& set = GetZivudidProcTable()->first;
  for (int32_t i = 0; i < 6; ++i) {
    set.envelopeB[i] = 4.0f + static_cast<float>(i);
    set.envelopeC[i] = 0.99f;
    set.envelopeA[i] = 6.0f;
    set.envelopeD[i] = 3.0f - 0.25f * static_cast<float>(i);
  }
  for (int32_t j = 0; j < 3; ++j) {
    const float snr = 0.4f / static_cast<float>(j + 1), divisor = 1.1f + 0.1f * static_cast<float>(j);
    std::memcpy(&set.envelopeRecord1[j], &snr, 4);
    std::memcpy(&set.envelopeRecord2[j], &divisor, 4);
  }
  for (int32_t i = 0; i < 31; ++i) set.gainCurve1[i] = 1.0f + static_cast<float>(i);
  for (int32_t i = 0; i < 7; ++i) set.audioGain[i] = 0.1f * static_cast<float>(i + 1);
  HDscParamFacade& facade = *HDscParamFacade::GetInstance();
  const HRealDImgBePara& r = *HBeImgParam::GetPwPara(0);
  struct Case {
    int32_t level;
    double thSpec;
  } const thresholds[] = {{-3, 4.0}, {5, 9.0}, {6, 9.0}, {1 << 30, 9.0}};
  for (const Case& c : thresholds) {
    facade.SetPwTraceThreshold(c.level);
    EXPECT_DOUBLE_EQ(r.ThSpec, c.thSpec) << c.level;
  }
  for (const int32_t level : {5, -1 << 30}) {
    facade.SetPwTraceSmooth(level);
    EXPECT_EQ(r.SmoothEdge, level > 0) << level;
  }
  const struct {
    int32_t index;
    double gain;
  } gains[] = {{-1, 1.0}, {30, 31.0}, {31, 31.0}, {1 << 30, 31.0}};
  for (const auto& g : gains) EXPECT_DOUBLE_EQ(HDscParamFacade::PwGainOf(g.index), g.gain) << g.index;
  for (const int32_t volume : {-7, 101, 1 << 30}) EXPECT_EQ(HDscParamFacade::PwAudioLevel(volume), 0.0f) << volume;
  EXPECT_FLOAT_EQ(HDscParamFacade::PwAudioLevel(99), 0.7f) << "the loudest volume: the last point";
}

// The one-key optimisation collects the vessel's lines only while it is on,
// and its request takes them up and starts the collection over.
TEST_F(TracedSpectrum, TheOptimisationCollectsWhileOn) {
  const auto lines = VesselLines(40);
  HPwImgPostprocAlgm post;
  Draw(post, {lines.begin(), lines.begin() + 10});
  EXPECT_EQ(post.Optimiser().Lines(), 0);
  post.SetAutoOptimise(true);
  Draw(post, {lines.begin() + 10, lines.end()});
  EXPECT_EQ(post.Optimiser().Lines(), 30);
  HDSpecTeqProcess::Params params;
  params.noise = 4.0e8f;  // divided by 2 x 2
  params.factor = 4;
  params.snrLimit = 1e9f;
  params.gainOffset = 100;
  params.gainSlope = 1;
  post.RunOptimisation(1, 1.0f, params, 2);
  EXPECT_EQ(post.Optimiser().Lines(), 0);
  EXPECT_GT(post.Optimiser().LastResult().gain, 0);
  EXPECT_LT(post.Optimiser().LastResult().gain, 100) << "the flow stands above the noise";
}

// A redraw from the cine settles the traces on the lines before its first
// one: its first column's peak curve stands where the live one did, not on
// the base line the detection starts from; and the calculation takes no
// cycle from those lines.
TEST_F(TracedSpectrum, ARedrawStartsWithSettledTraces) {
  const auto lines = VesselLines(kLinesPerBeat);
  HZivudidDisplayBlock block;
  block.traceMax = 1;
  block.autoCalc = 1;
  // A line of the beat's systole, when the flow is fast.
  size_t fast = 0;
  for (size_t i = 10; i < lines.size() && !fast; ++i) {
    HPwImgPostprocAlgm probe;
    probe.SetDisplayBlock(block);
    probe.Initialise(0);
    Draw(probe, {lines.begin() + static_cast<std::ptrdiff_t>(i) - 8, lines.begin() + static_cast<std::ptrdiff_t>(i) + 1});
    if (probe.Traces().value[R::kUpperPeak] > 200) fast = i;
  }
  ASSERT_GT(fast, 0u);
  HPwImgPostprocAlgm redraw;
  redraw.SetDisplayBlock(block);
  redraw.ReplayRange(static_cast<int32_t>(fast), static_cast<int32_t>(fast) + 10);
  redraw.Initialise(0);
  for (size_t f = fast - 5; f < fast; ++f)
    redraw.WarmUpColumn(lines[f].data(), HImgRect{0, 0, kWidth, kRows}, 0);
  EXPECT_EQ(redraw.AutoCalc().Detector().Count(), 0) << "no calculation on the lines before";
  redraw.SetReplayPosition(static_cast<int32_t>(fast));
  redraw.ProcessLine(lines[fast].data(), HImgRect{0, 0, kWidth, kRows}, 0, false);
  EXPECT_GT(redraw.Traces().value[R::kUpperPeak], 200);
}

}  // namespace
