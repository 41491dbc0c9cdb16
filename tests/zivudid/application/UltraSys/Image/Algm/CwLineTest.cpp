// The CW spectral lines: the simulated CW line across the vessel through the
// CW pre-processing (its own rate, decimation and line ring), the restart
// rule of its parameter changes and its half-overlapping windowed
// decimation.
#include <algorithm>
#include <numeric>

#include "zivudid/application/UltraSys/Image/Algm/ZivudidLineFixture.h"

namespace {
constexpr double kTissueSoundSpeed = 1540.0;
constexpr int32_t kCwLineMs = 8;

class CwLine : public ZivudidStream {
 protected:
  void SetUp() override {
    ZivudidStream::SetUp();
    ASSERT_TRUE(HImgUpLoadBuffer::GetInstance().Register(TIMELINE_KIND_CW, 200, HSpectralLine::kBytes));
    HBaseImgParam::GetInstance()->SetZivudidLinePeriod(kCwLineMs);
  }
  void TearDown() override {
    HImgUpLoadBuffer::GetInstance().Unregister(TIMELINE_KIND_CW);
    ZivudidStream::TearDown();
  }
  // count samples of the simulated CW line from sample first on, stamped
  // with their index, sampled at rateHz.
  static std::vector<uint8_t> CwRecords(HSimPhantom& phantom, int32_t first, int32_t count,
                                        double rateHz = HSimPhantom::kCwPrfHz) {
    std::vector<uint8_t> iq(static_cast<size_t>(count) * 8);
    phantom.MakeCwSamples(iq.data(), first, count, rateHz);
    return Records(first, count, [&](int32_t k) {
      const uint8_t* s = iq.data() + 8 * (k - first);
      return std::complex<double>(static_cast<int32_t>(GetLE32(s)), static_cast<int32_t>(GetLE32(s + 4)));
    });
  }
  // The lines of the simulated CW line sampled at rateHz for ms
  // milliseconds, in the probe's blocks of 256 samples.
  static std::vector<HLineRecord> VesselLines(HCwImgPreprocAlgm& pre, double rateHz, double ms) {
    HSimPhantom phantom(3);
    std::vector<HLineRecord> lines;
    const auto blocks = static_cast<int32_t>(ms / 1000.0 * rateHz / 256);
    for (int32_t b = 0; b < blocks; ++b) {
      const auto records = CwRecords(phantom, b * 256, 256, rateHz);
      EXPECT_TRUE(pre.ProcessSamples(records.data(), 256));
      for (HLineRecord& r : TakeLines(TIMELINE_KIND_CW)) lines.push_back(std::move(r));
    }
    return lines;
  }
  // The line whose window (the 256 values of a spectrum at valueRateHz)
  // is centred nearest to the moment ms of the stream sampled at rateHz;
  // lines are stamped with their first sample.
  static const HLineRecord& LineCentredAt(const std::vector<HLineRecord>& lines, double rateHz, double valueRateHz,
                                          double ms) {
    const double windowMs = 256 * 1000.0 / valueRateHz;
    auto off = [&](const HLineRecord& r) {
      return std::fabs(r.sequence * 1000.0 / rateHz + kCwLineMs - windowMs / 2 - ms);
    };
    return *std::min_element(lines.begin(), lines.end(),
                             [&](const HLineRecord& a, const HLineRecord& b) { return off(a) < off(b); });
  }
  // The shift (Hz) of the simulated vessel's axis at moment ms, as the
  // beams see it at 60 degrees.
  static double AxisShiftHz(double ms) {
    return 2.0 * 0.5 * HSimHeart{}.PeakVelocity(ms) * HSimPhantom::kTransmitHz / kTissueSoundSpeed;
  }
  // The axis's shift over the values the line's window holds (the last
  // ones of the line, valueRateHz of them a second), weighted as the window
  // weighs them: the flow speeds up and slows down while they are taken.
  static double AxisShiftOverWindowHz(const HLineRecord& line, double rateHz, double valueRateHz) {
    const int32_t n = line.windowLength;
    const double endMs = line.sequence * 1000.0 / rateHz + kCwLineMs;
    double sum = 0, weights = 0;
    for (int32_t i = 0; i < n; ++i) {
      const double w = (1.0 - std::cos(2.0 * M_PI * i / (n - 1))) / 2.0;
      sum += w * AxisShiftHz(endMs - (n - i) * 1000.0 / valueRateHz);
      weights += w;
    }
    return sum / weights;
  }
};

// The spectrum's strongest bin towards the probe (above the base line, past
// the wall's slow clutter), in Hz.
double StrongestShiftHz(const HLineRecord& line, double valueRateHz) {
  const auto from = line.spectrum.begin() + 136;
  const auto at = static_cast<int32_t>(std::max_element(from, line.spectrum.end()) - line.spectrum.begin());
  return (at - 127) * valueRateHz / 256.0;
}
}  // namespace

// The line crosses the vessel's axis: most of what it hears moves near the
// axis's velocity, so the spectrum peaks at the axis's shift, which at the
// systolic peak lies beyond what PW could show without aliasing.
TEST_F(CwLine, TheSpectrumOfTheSimulatedVesselPeaksAtTheAxissShift) {
  const HZivudidProcPara& para = HFeImgParam::GetInstance().m_CwProc;
  ASSERT_FLOAT_EQ(para.sampleRate, static_cast<float>(HSimPhantom::kCwPrfHz / 1000.0));
  const double valueRate = HSimPhantom::kCwPrfHz / para.decimation;
  HCwImgPreprocAlgm pre;
  const HSimHeart heart;
  // One beat and a bit.
  const std::vector<HLineRecord> lines = VesselLines(pre, HSimPhantom::kCwPrfHz, 130 * kCwLineMs);
  EXPECT_TRUE(TakeLines(TIMELINE_KIND_PW).empty()) << "CW lines go to their own ring";
  ASSERT_GT(lines.size(), 100u);
  // The first blocks after the start are blank.
  EXPECT_EQ(*std::max_element(lines.front().spectrum.begin(), lines.front().spectrum.end()), 0.0f);
  struct Case {
    double phase;  // of the second beat
    const char* what;
  };
  for (const Case& c : {Case{0.15, "systolic peak"}, Case{0.25, "early diastole"}}) {
    const double ms = heart.periodMs * (1.0 + c.phase);
    const double want = AxisShiftHz(ms);
    EXPECT_NEAR(StrongestShiftHz(LineCentredAt(lines, HSimPhantom::kCwPrfHz, valueRate, ms), valueRate), want,
                0.1 * want)
        << c.what;
  }
}

// The CW scale sets the stream: the probe samples at ten times the scale's
// PRF and ten samples make one value, so the spectrum's 256 bins span the
// PRF the velocity axis is drawn for. Read off the axis's bins, the
// systolic peak lies at the vessel's axis shift within a bin at each scale
// (the probe's own 96 kHz put it 4 % too high at the first, 39 % at the second).
TEST_F(CwLine, AtEachScaleTheSpectrumSpansThePrfOfTheVelocityAxis) {
  const HSimHeart heart;
  for (const int32_t divider : {80, 60}) {
    SCOPED_TRACE(divider);
    HFeImgParam& fe = HFeImgParam::GetInstance();
    fe.SetCwScale(divider);
    const double axisPrfHz = 800000.0 / divider;
    const double rate = HFeImgParam::CwSampleRateHz(divider);
    EXPECT_NEAR(rate / fe.m_CwProc.decimation, axisPrfHz, 1e-6 * axisPrfHz);
    HCwImgPreprocAlgm pre;
    const std::vector<HLineRecord> lines = VesselLines(pre, rate, 1.3 * heart.periodMs);
    const HLineRecord& systole = LineCentredAt(lines, rate, axisPrfHz, heart.periodMs * 1.15);
    EXPECT_NEAR(StrongestShiftHz(systole, axisPrfHz), AxisShiftOverWindowHz(systole, rate, axisPrfHz), axisPrfHz / 256);
  }
}

TEST_F(CwLine, ParameterChangesBlankFifteenBlocks) {
  HFeImgParam::GetInstance().m_CwProc.mutedBlocks = 0;
  HCwImgPreprocAlgm pre;
  HSimPhantom phantom(5);
  const auto perLine = static_cast<int32_t>(HSimPhantom::kCwPrfHz / 1000.0) * kCwLineMs;
  int32_t first = 0;
  auto blankLines = [&](int32_t count) {
    std::vector<bool> blank;
    for (int32_t l = 0; l < count; ++l, first += perLine) {
      const auto records = CwRecords(phantom, first, perLine);
      EXPECT_TRUE(pre.ProcessSamples(records.data(), perLine));
      for (const HLineRecord& r : TakeLines(TIMELINE_KIND_CW))
        blank.push_back(*std::max_element(r.spectrum.begin(), r.spectrum.end()) == 0.0f);
    }
    return std::count(blank.begin(), blank.end(), true);
  };
  // The start raised the restart flag: fifteen blocks, of which the first
  // two are the half-filled window's suppressed lines.
  EXPECT_EQ(blankLines(20), 13);
  EXPECT_EQ(pre.Countdown(), -1);
  EXPECT_EQ(blankLines(5), 0);
  HFeImgParam::GetInstance().m_bDLineChanged = 1;
  EXPECT_EQ(blankLines(20), 15);
  EXPECT_EQ(HFeImgParam::GetInstance().m_bDLineChanged.load(), 0);
}

// Each value weighs 2k samples with a Hann window and the next starts k
// later; a stream cut anywhere into blocks gives the values it gives whole.
TEST(CwWindowDecimation, BlocksGiveWhatTheWholeStreamGives) {
  std::vector<float> i(600), q(600);
  for (size_t n = 0; n < i.size(); ++n) {
    i[n] = static_cast<float>(std::sin(0.05 * static_cast<double>(n)) * 100.0 + static_cast<double>(n));
    q[n] = static_cast<float>(std::cos(0.03 * static_cast<double>(n)) * 50.0);
  }
  HWindowDecimator whole;
  whole.Setup(10);
  std::vector<float> wi = i, wq = q;
  ASSERT_EQ(whole.Run(wi.data(), wq.data(), 600, false), 60);
  HWindowDecimator cut;
  cut.Setup(10);
  std::vector<float> ci = i, cq = q;
  ASSERT_EQ(cut.Run(ci.data(), cq.data(), 230, false), 23);
  ASSERT_EQ(cut.Run(ci.data() + 230, cq.data() + 230, 370, false), 37);
  for (int32_t j = 0; j < 23; ++j) EXPECT_FLOAT_EQ(ci[static_cast<size_t>(j)], wi[static_cast<size_t>(j)]);
  // The second block's values span the cut.
  for (int32_t j = 0; j < 37; ++j) EXPECT_NEAR(ci[230 + static_cast<size_t>(j)], wi[23 + static_cast<size_t>(j)], 1e-3);
  // A value after the first is the weighted mean of the 20 samples that end
  // k samples after it starts: a ramp gives the window's centre.
  std::vector<float> ri(40), rq(40, 0.0f);
  std::iota(ri.begin(), ri.end(), 0.0f);
  HWindowDecimator ramp;
  ramp.Setup(10);
  ASSERT_EQ(ramp.Run(ri.data(), rq.data(), 40, false), 4);
  EXPECT_NEAR(ri[1], 9.5f, 1e-4);
  EXPECT_NEAR(ri[3], 29.5f, 1e-4);
  // A factor below 2 leaves the samples as they are; with a rest, a last
  // partial block gets the mean of the final k samples.
  HWindowDecimator none;
  none.Setup(1);
  std::vector<float> ni{1, 2, 3}, nq{0, 0, 0};
  EXPECT_EQ(none.Run(ni.data(), nq.data(), 3, true), 3);
  EXPECT_EQ(ni, (std::vector<float>{1, 2, 3}));
  HWindowDecimator rest;
  rest.Setup(4);
  std::vector<float> si{1, 1, 1, 1, 2, 2, 2, 2, 6, 6}, sq(10, 0.0f);
  ASSERT_EQ(rest.Run(si.data(), sq.data(), 10, true), 3);
  EXPECT_FLOAT_EQ(si[2], 4.0f);  // (2 + 2 + 6 + 6) / 4
}
