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
  // with their index.
  static std::vector<uint8_t> CwRecords(HSimPhantom& phantom, int32_t first, int32_t count) {
    std::vector<uint8_t> iq(static_cast<size_t>(count) * 8);
    phantom.MakeCwSamples(iq.data(), first, count);
    return Records(first, count, [&](int32_t k) {
      const uint8_t* s = iq.data() + 8 * (k - first);
      return std::complex<double>(static_cast<int32_t>(GetLE32(s)), static_cast<int32_t>(GetLE32(s + 4)));
    });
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
  HSimPhantom phantom(3);
  const HSimHeart heart;
  // One beat and a bit, a line at a time.
  const auto perLine = static_cast<int32_t>(HSimPhantom::kCwPrfHz / 1000.0) * kCwLineMs;
  std::vector<HLineRecord> lines;
  for (int32_t l = 0; l < 130; ++l) {
    const auto records = CwRecords(phantom, l * perLine, perLine);
    ASSERT_TRUE(pre.ProcessSamples(records.data(), perLine));
    for (HLineRecord& r : TakeLines(TIMELINE_KIND_CW)) lines.push_back(std::move(r));
  }
  EXPECT_TRUE(TakeLines(TIMELINE_KIND_PW).empty()) << "CW lines go to their own ring";
  ASSERT_GT(lines.size(), 100u);
  // The first blocks after the start are blank.
  EXPECT_EQ(*std::max_element(lines.front().spectrum.begin(), lines.front().spectrum.end()), 0.0f);
  struct Case {
    double phase;  // of the second beat
    const char* what;
  };
  for (const Case& c : {Case{0.15, "systolic peak"}, Case{0.25, "early diastole"}}) {
    const double endMs = heart.periodMs * (1.0 + c.phase);
    // The line whose window (256 values) is centred on that moment.
    const double windowMs = 256 * 1000.0 / valueRate;
    const auto it = std::min_element(lines.begin(), lines.end(), [&](const HLineRecord& a, const HLineRecord& b) {
      auto centre = [&](const HLineRecord& r) {
        return std::fabs((r.sequence + perLine) * 1000.0 / HSimPhantom::kCwPrfHz - windowMs / 2 - endMs);
      };
      return centre(a) < centre(b);
    });
    const double axisMs = heart.periodMs * (1.0 + c.phase);
    const double want = 2.0 * 0.5 * heart.PeakVelocity(axisMs) * HSimPhantom::kTransmitHz / kTissueSoundSpeed;
    EXPECT_NEAR(StrongestShiftHz(*it, valueRate), want, 0.1 * want) << c.what;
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
  HFeImgParam::GetInstance().m_bCwRestart = 1;
  EXPECT_EQ(blankLines(20), 15);
  EXPECT_EQ(HFeImgParam::GetInstance().m_bCwRestart.load(), 0);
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
