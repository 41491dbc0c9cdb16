// The spectral line records of the Zivudid stream: the spectrum against
// FFTW and numpy on the same samples, the line lengths of a fractional
// line rate, the first suppressed lines, sequence numbers, the sound
// channels and the PW restart rule.
#include <fftw3.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <numeric>

#include "support/RunProgram.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscParamFacade.h"
#include "zivudid/application/UltraSys/Image/Algm/ZivudidLineFixture.h"

namespace fs = std::filesystem;

namespace {
// |X[k]| of the Hann-windowed frame of 256 samples, by FFTW's own plan and
// in display order (position 255 - k), worked out here from the formula.
std::vector<float> FftwSpectrum(const std::vector<std::complex<double>>& x) {
  fftw_complex* in = fftw_alloc_complex(256);
  fftw_complex* out = fftw_alloc_complex(256);
  fftw_plan plan = fftw_plan_dft_1d(256, in, out, FFTW_FORWARD, FFTW_ESTIMATE);
  for (int n = 0; n < 256; ++n) {
    const double w = (1 - std::cos(6.283185307179586 * n / 255)) / 2 * ((n & 1) ? -1 : 1);
    in[n][0] = x[n].real() * w;
    in[n][1] = x[n].imag() * w;
  }
  fftw_execute(plan);
  std::vector<float> s(256);
  for (int k = 0; k < 256; ++k) s[255 - k] = static_cast<float>(std::hypot(out[k][0], out[k][1]));
  fftw_destroy_plan(plan);
  fftw_free(in);
  fftw_free(out);
  return s;
}

std::complex<double> Rounded(std::complex<double> x) {
  return {static_cast<double>(std::lround(x.real())), static_cast<double>(std::lround(x.imag()))};
}

std::complex<double> Tone(int32_t n, double bins) { return 2000.0 * std::polar(1.0, 6.283185307179586 / 256 * bins * n); }

float Peak(const std::vector<float>& v) { return *std::max_element(v.begin(), v.end()); }
}  // namespace

class SpectralLine : public ZivudidStream {};

// 64 samples a line and a window of four lines: the second record's window
// covers exactly the 256 samples fed.
TEST_F(SpectralLine, SpectrumOfAKnownSignalEqualsFftwWithZeroVelocityInTheMiddle) {
  Configure(6.4f, 10, 1, 4.0f);
  HPwImgPreprocAlgm algm;
  const auto records = Records(0, 256, TwoTones);
  ASSERT_TRUE(algm.ProcessSamples(records.data(), 256));
  const auto lines = TakeLines();
  ASSERT_EQ(lines.size(), 2u);  // the first two lines fill the window
  std::vector<std::complex<double>> x;
  for (int n = 0; n < 256; ++n) x.push_back(Rounded(TwoTones(n)));
  const std::vector<float> want = FftwSpectrum(x);
  const std::vector<float>& got = lines[1].spectrum;
  const float tolerance = Peak(want) * 2e-6f;
  for (int k = 0; k < 256; ++k) ASSERT_NEAR(got[k], want[k], tolerance) << "position " << k;
  // +10 bins lands 10 above the middle (127), -20 bins 20 below it.
  EXPECT_EQ(std::max_element(got.begin(), got.end()) - got.begin(), 117);
  EXPECT_EQ(std::max_element(got.begin() + 128, got.end()) - got.begin(), 147);
  EXPECT_EQ(lines[1].windowLength, 256);
  EXPECT_FLOAT_EQ(lines[1].gain, 16 * 0.3f * 0.0625f + 0.45f);
}

TEST_F(SpectralLine, SpectrumEqualsNumpys) {
  if (RunProgram({"/usr/bin/python3", "-c", "import numpy"}).status != 0)
    GTEST_SKIP() << "python3 with numpy is not installed";
  Configure(6.4f, 10, 1, 4.0f);
  HPwImgPreprocAlgm algm;
  const auto records = Records(0, 256, TwoTones);
  ASSERT_TRUE(algm.ProcessSamples(records.data(), 256));
  const auto lines = TakeLines();
  ASSERT_EQ(lines.size(), 2u);
  const fs::path dir = fs::temp_directory_path() / ("spectrum_ref_" + std::to_string(getpid()));
  fs::create_directories(dir);
  {
    std::ofstream in(dir / "iq.txt");
    for (int n = 0; n < 256; ++n) in << Rounded(TwoTones(n)).real() << ' ' << Rounded(TwoTones(n)).imag() << '\n';
    std::ofstream out(dir / "spectrum.txt");
    out.precision(9);
    for (float v : lines[1].spectrum) out << v << '\n';
  }
  const ProgramResult r = RunProgram({"/usr/bin/python3",
                                      std::string(HALCYRA_SOURCE_DIR) +
                                          "/tests/zivudid/application/UltraSys/Image/Algm/spectrum_reference.py",
                                      dir.string()},
                                     "", {}, true);
  fs::remove_all(dir);
  EXPECT_EQ(r.status, 0) << r.out;
}

TEST_F(SpectralLine, AFractionalLineRateAlternatesLineLengthsAndWindows) {
  // 2.5 decimated samples a line, decimation 2: lines of 4 and 6 raw samples.
  Configure(0.5f, 10, 2, 0.0f);
  HPwImgPreprocAlgm algm;
  EXPECT_EQ(algm.Window(0).rawSamples, 4);
  EXPECT_EQ(algm.Window(1).rawSamples, 6);
  int32_t first = 0;
  for (int32_t want : {4, 6, 4, 6, 4}) {
    ASSERT_EQ(algm.SamplesForLine(), want);
    const auto r = Records(first, want, TwoTones);
    ASSERT_TRUE(algm.ProcessSamples(r.data(), want));
    first += want;
    EXPECT_EQ(algm.WindowInUse(), want == 4 ? 0 : 1);
    EXPECT_EQ(algm.PendingCount(), 0);
  }
  // The length taken when a call starts serves every line of the call: ten
  // samples at a 6-sample line are one line and four samples kept (a new
  // length of 4 would have taken them all).
  ASSERT_EQ(algm.SamplesForLine(), 6);
  const auto r = Records(first, 10, TwoTones);
  ASSERT_TRUE(algm.ProcessSamples(r.data(), 10));
  EXPECT_EQ(algm.LineCounter(), 6u);
  EXPECT_EQ(algm.PendingCount(), 4);
}

TEST_F(SpectralLine, WindowLengthsAreTheLineSamplesTimesTheWindowLinesWithinLimits) {
  struct Case {
    float r;
    float w;
    int32_t n0, n1;
  };
  for (const Case& c : {Case{0.25f, 4, 64, 64}, Case{4.0f, 4, 160, 164}, Case{4.0f, 2.6f, 120, 123},
                        Case{6.4f, 4, 256, 256}, Case{10.0f, 4, 256, 256}}) {
    SCOPED_TRACE(testing::Message() << "R " << c.r << " W " << c.w);
    Configure(c.r, 10, 1, c.w);
    HPwImgPreprocAlgm algm;
    EXPECT_EQ(algm.Window(0).length, c.n0);
    EXPECT_EQ(algm.Window(1).length, c.n1);
    // Alternating signs, ends at 0 and a peak of sqrt(256 / N) in the middle.
    const auto& w0 = algm.Window(0);
    EXPECT_FLOAT_EQ(w0.coefficients[0], 0.0f);
    EXPECT_NEAR(std::fabs(w0.coefficients[w0.length / 2]), std::sqrt(256.0 / w0.length), 0.01);
    EXPECT_LT(w0.coefficients[1] * w0.coefficients[2], 0.0f);
  }
}

TEST_F(SpectralLine, TheFirstLinesAreSuppressedAndSequenceNumbersAlwaysIncrease) {
  struct Case {
    float w;
    size_t records;
  };
  // Six lines: the lines below W / 2 make no record.
  for (const Case& c : {Case{1, 5}, Case{3, 4}, Case{4, 4}, Case{6, 3}}) {
    Configure(6.4f, 10, 1, c.w);
    HPwImgPreprocAlgm algm;
    const auto r = Records(0, 6 * 64, TwoTones);
    ASSERT_TRUE(algm.ProcessSamples(r.data(), 6 * 64));
    EXPECT_EQ(TakeLines().size(), c.records) << "W " << c.w;
  }
  Configure(6.4f, 10, 1, 1);
  HPwImgPreprocAlgm algm;
  // Stamps 100, 100 (repeated), 50 (going back), 400.
  for (int32_t stamp : {0, 100, 100, 50, 400}) {
    auto r = Records(0, 64, TwoTones);
    PutLE32(r.data() + 2, static_cast<uint32_t>(stamp));
    ASSERT_TRUE(algm.ProcessSamples(r.data(), 64));
  }
  std::vector<uint32_t> seq;
  for (const auto& l : TakeLines()) seq.push_back(l.sequence);
  EXPECT_EQ(seq, (std::vector<uint32_t>{100, 101, 102, 400}));
}

// The sweep time is the line period: a second of samples makes a column
// every sweep time, and a new time takes effect with the next samples.
TEST_F(SpectralLine, ASecondOfSamplesMakesAColumnEverySweepTime) {
  Configure(4.0f, 10, 1, 4.0f);
  HPwImgPreprocAlgm algm;
  const struct {
    int32_t ms;
    uint32_t lines;
  } cases[] = {{4, 250}, {8, 125}, {16, 62}, {4, 250}};
  int32_t first = 0;
  for (const auto& c : cases) {
    HDscParamFacade::GetInstance()->SetPwSweepTime(0, c.ms);
    for (int32_t chunk = 0; chunk < 16; ++chunk) {
      const auto r = Records(first, 250, TwoTones);
      ASSERT_TRUE(algm.ProcessSamples(r.data(), 250));
      first += 250;
      TakeLines();
    }
    EXPECT_EQ(algm.LineCounter(), c.lines) << c.ms << " ms";
  }
  HDscParamFacade::GetInstance()->SetPwSweepTime(0, 0);
  EXPECT_EQ(HBaseImgParam::GetInstance()->GetZivudidLinePeriod(), 4) << "no line of no samples";
}

TEST_F(SpectralLine, APartialLineWaitsAndNoRingConsumesNothing) {
  Configure(6.4f, 10, 1, 1);
  HPwImgPreprocAlgm algm;
  auto r = Records(0, 100, TwoTones);
  ASSERT_TRUE(algm.ProcessSamples(r.data(), 40));
  EXPECT_TRUE(TakeLines().empty());
  EXPECT_EQ(algm.PendingCount(), 40);
  HImgUpLoadBuffer::GetInstance().Unregister(TIMELINE_KIND_PW);
  EXPECT_FALSE(algm.ProcessSamples(r.data() + 40 * 16, 60));
  EXPECT_EQ(algm.PendingCount(), 40);
  EXPECT_EQ(algm.LineCounter(), 0u);
  ASSERT_TRUE(HImgUpLoadBuffer::GetInstance().Register(TIMELINE_KIND_PW, 200, HSpectralLine::kBytes));
  // The kept 40 and 24 new samples are the first line.
  ASSERT_TRUE(algm.ProcessSamples(r.data() + 40 * 16, 60));
  EXPECT_EQ(algm.LineCounter(), 1u);
  EXPECT_EQ(algm.PendingCount(), 36);
}

TEST(SpectralDecimation, BlockMeansWithAndWithoutARest) {
  std::vector<float> i(600), q(600);
  std::iota(i.begin(), i.end(), 1.0f);
  std::iota(q.begin(), q.end(), -1.0f);
  auto i8 = i, q8 = q;
  EXPECT_EQ(HDImgPreprocAlgm::Decimate(i8.data(), q8.data(), 2, 8), 4);
  EXPECT_EQ(std::vector<float>(i8.begin(), i8.begin() + 4), (std::vector<float>{1.5f, 3.5f, 5.5f, 7.5f}));
  EXPECT_EQ(std::vector<float>(q8.begin(), q8.begin() + 4), (std::vector<float>{-0.5f, 1.5f, 3.5f, 5.5f}));
  // Seven samples by 2: three means and the mean of the last two (6, 7).
  auto i7 = i, q7 = q;
  EXPECT_EQ(HDImgPreprocAlgm::DecimateWithRest(i7.data(), q7.data(), 2, 7), 4);
  EXPECT_EQ(std::vector<float>(i7.begin(), i7.begin() + 4), (std::vector<float>{1.5f, 3.5f, 5.5f, 6.5f}));
  // At most 255 blocks, then one value from the final samples.
  auto i600 = i, q600 = q;
  EXPECT_EQ(HDImgPreprocAlgm::DecimateWithRest(i600.data(), q600.data(), 2, 600), 256);
  EXPECT_FLOAT_EQ(i600[254], 509.5f);
  EXPECT_FLOAT_EQ(i600[255], 599.5f);
}

TEST_F(SpectralLine, TheSoundChannelsTellTheFlowDirection) {
  Configure(6.4f, 10, 1, 1);
  for (double bins : {16.0, -16.0}) {
    HPwImgPreprocAlgm algm;
    const auto r = Records(0, 20 * 64, [&](int32_t n) { return Tone(n, bins); });
    ASSERT_TRUE(algm.ProcessSamples(r.data(), 20 * 64));
    std::vector<float> a, b;
    const auto lines = TakeLines();
    ASSERT_EQ(lines.size(), 19u);
    for (size_t l = 10; l < lines.size(); ++l) {
      ASSERT_EQ(lines[l].a.size(), 128u);  // 64 values, each twice
      a.insert(a.end(), lines[l].a.begin(), lines[l].a.end());
      b.insert(b.end(), lines[l].b.begin(), lines[l].b.end());
    }
    const double ab = std::inner_product(a.begin(), a.end(), b.begin(), 0.0);
    const double aa = std::inner_product(a.begin(), a.end(), a.begin(), 0.0);
    const double bb = std::inner_product(b.begin(), b.end(), b.begin(), 0.0);
    const double corr = ab / std::sqrt(aa * bb);
    SCOPED_TRACE(testing::Message() << "tone " << bins << " correlation " << corr);
    // B is the quadrature of Q: opposite to A for a positive frequency
    // (flow away from the probe, shown below the base line).
    if (bins > 0)
      EXPECT_LT(corr, -0.9);
    else
      EXPECT_GT(corr, 0.9);
  }
}

TEST_F(SpectralLine, SoundDecimatedOnItsOwnStartsFromTheBlocksSamples) {
  struct Case {
    float r;
    int32_t d;
    size_t samples;  // per channel and line
  };
  // Above 16 samples/ms after decimation the sound takes the means of raw
  // sample pairs, whatever the spectral decimation; below it shares that.
  for (const Case& c : {Case{40.0f, 1, 200}, Case{80.0f, 4, 400}, Case{8.0f, 2, 40}}) {
    SCOPED_TRACE(testing::Message() << "R " << c.r << " D " << c.d);
    Configure(c.r, 5, c.d, 1);
    HPwImgPreprocAlgm algm;
    const int32_t raw = algm.SamplesForLine();
    const auto r = Records(0, 12 * raw, [](int32_t) { return std::complex<double>(1000, 0); });
    ASSERT_TRUE(algm.ProcessSamples(r.data(), 12 * raw));
    const auto lines = TakeLines();
    ASSERT_FALSE(lines.empty());
    const HLineRecord& last = lines.back();
    ASSERT_EQ(last.a.size(), c.samples);
    // Constant I passes the low-pass at its DC gain of 0.9886.
    EXPECT_NEAR(last.a.back(), 988.6f, 2.0f);
  }
}

TEST_F(SpectralLine, PwBlocksRestartForTenLinesAfterADisturbanceOrAFrontEndRestart) {
  Configure(6.4f, 10, 1, 1);
  HPwImgPreprocAlgm algm;
  EXPECT_EQ(algm.Countdown(), -1);  // from the first block on, nothing is cleared
  auto blankLines = [&](int32_t first, int32_t count, bool disturbLast) {
    auto r = Records(first, count * 64, TwoTones);
    if (disturbLast) r[static_cast<size_t>(count * 64 - 1) * 16] |= 4;
    EXPECT_TRUE(algm.ProcessSamples(r.data(), count * 64));
    std::vector<bool> blank;
    for (const auto& l : TakeLines()) blank.push_back(Peak(l.spectrum) == 0.0f);
    return blank;
  };
  EXPECT_EQ(blankLines(0, 3, false), (std::vector<bool>{false, false}));
  // Only the block's last record is marked: the whole block is looked at.
  EXPECT_EQ(blankLines(192, 1, true), (std::vector<bool>{true}));
  std::vector<bool> after = blankLines(256, 10, false);
  EXPECT_EQ(after, (std::vector<bool>{true, true, true, true, true, true, true, true, true, false}));
  // The gate set again, to the size it had: the spectrum settles anew.
  HFeImgParam& fe = HFeImgParam::GetInstance();
  fe.SetPwSampleGateSize(fe.m_Pw.SampleGateSize);
  after = blankLines(0, 11, false);
  EXPECT_EQ(std::count(after.begin(), after.end(), true), 10);
  EXPECT_EQ(fe.m_bPwGateChanged.load(), 0);
  // A restart of the stage blanks its first ten blocks too; the first of
  // them is the line the half-filled window suppresses.
  algm.Initialise();
  after = blankLines(0, 12, false);
  EXPECT_EQ(after, (std::vector<bool>{true, true, true, true, true, true, true, true, true, false, false}));
}

TEST(SpectralRates, SoundDecimationIsTwoAboveSixteenSamplesPerMillisecond) {
  struct Case {
    float r;
    int32_t d, want;
  };
  for (const Case& c : {Case{32.0f, 2, 2}, Case{34.0f, 2, 2}, Case{100.0f, 4, 2}, Case{20.0f, 4, 4}, Case{8.0f, 1, 1},
                        Case{17.0f, 1, 2}}) {
    HFeImgParam::GetInstance().ResetForTests();
    HFeImgParam::GetInstance().m_PwProc.sampleRate = c.r;
    HFeImgParam::GetInstance().m_PwProc.decimation = c.d;
    HPwImgPreprocAlgm algm;
    EXPECT_EQ(algm.GetAudioDecimation(), c.want) << c.r << " / " << c.d;
  }
  HFeImgParam::GetInstance().ResetForTests();
}

// CW's sound takes every value of the spectrum, or every 50th sample once
// those values come faster than 16 kHz; its quadrature filter grows with
// the sound's rate (33 taps at 8 kHz), odd and within 33..299.
TEST(SpectralRates, CwSoundDecimationAndQuadratureLengthFollowTheRate) {
  struct Case {
    float r;
    int32_t d, decimation, length;
  };
  for (const Case& c : {Case{96.0f, 10, 10, 79}, Case{100.0f, 10, 10, 83}, Case{4.0f, 10, 10, 33},
                        Case{170.0f, 10, 50, 33}, Case{1600.0f, 10, 50, 265}, Case{100000.0f, 10, 50, 299},
                        Case{12.0f, 0, 1, 99}}) {
    SCOPED_TRACE(testing::Message() << c.r << " / " << c.d);
    HFeImgParam::GetInstance().ResetForTests();
    HFeImgParam::GetInstance().m_CwProc.sampleRate = c.r;
    HFeImgParam::GetInstance().m_CwProc.decimation = c.d;
    HCwImgPreprocAlgm algm;
    EXPECT_EQ(algm.GetAudioDecimation(), c.decimation);
    EXPECT_EQ(HFeImgParam::CwQuadratureLength(c.r, c.d), c.length);
  }
  HFeImgParam::GetInstance().ResetForTests();
}

// The probe takes one PW sample a pulse: when the PW scale sets a new PRF,
// the PW stream's rate follows it, so that the strip still moves a column
// every sweep time and the spectrum spans the PRF the velocity axis is drawn
// for. The simulated vessel is sampled at the PRF in the probe's blocks of
// 256 samples; at the systolic peak the spectrum's power-weighted shift
// (the gate hears velocities from 0 to the axis's, evenly) lies near half
// the axis's shift.
TEST_F(SpectralLine, AtEachPwScaleTheStripKeepsItsSweepAndTheSpectrumSpansThePrf) {
  constexpr int32_t kLineMs = 10;
  constexpr int32_t kBlocks = 60;
  const HSimHeart heart;
  for (const float prfHz : {8000.0f, 12000.0f}) {
    SCOPED_TRACE(testing::Message() << prfHz << " Hz");
    Configure(4.0f, kLineMs, 1, 4.0f);
    HPwImgPreprocAlgm pre;
    HFeImgParam::GetInstance().SetPwPrf(prfHz);
    ASSERT_FLOAT_EQ(HFeImgParam::GetInstance().m_PwProc.sampleRate, prfHz / 1000.0f);
    HSimPhantom phantom(3);
    std::vector<HLineRecord> lines;
    std::vector<uint8_t> iq(256 * 8);
    for (int32_t b = 0; b < kBlocks; ++b) {
      phantom.MakePwSamples(iq.data(), b * 256, 256, prfHz);
      const auto records = Records(b * 256, 256, [&](int32_t k) {
        const uint8_t* s = iq.data() + 8 * (k - b * 256);
        return std::complex<double>(static_cast<int32_t>(GetLE32(s)), static_cast<int32_t>(GetLE32(s + 4)));
      });
      ASSERT_TRUE(pre.ProcessSamples(records.data(), 256));
      for (HLineRecord& r : TakeLines()) lines.push_back(std::move(r));
    }
    // A column every sweep time of samples (the stage made them all: the
    // first two, from a half-filled window, are held back).
    const double ms = kBlocks * 256 * 1000.0 / prfHz;
    EXPECT_EQ(pre.LineCounter(), static_cast<uint32_t>(ms / kLineMs));
    EXPECT_EQ(lines.size() + 2, pre.LineCounter());
    // The line whose window (ending at the line's end) is centred nearest
    // to the systolic peak of the second beat.
    const double peakMs = heart.periodMs * 1.15;
    auto off = [&](const HLineRecord& r) {
      return std::fabs((r.sequence - r.windowLength / 2.0) * 1000.0 / prfHz + kLineMs - peakMs);
    };
    const HLineRecord& line = *std::min_element(
        lines.begin(), lines.end(), [&](const HLineRecord& a, const HLineRecord& b) { return off(a) < off(b); });
    double power = 0, weighted = 0;
    for (int32_t k = 136; k < 256; ++k) {
      const double p = static_cast<double>(line.spectrum[k]) * line.spectrum[k];
      power += p;
      weighted += p * (k - 127) * prfHz / 256.0;
    }
    ASSERT_GT(power, 0.0);
    const double axisHz = 2.0 * 0.5 * heart.PeakVelocity(peakMs) * HSimPhantom::kTransmitHz / 1540.0;
    ASSERT_LT(axisHz, prfHz / 2) << "no aliasing at this scale";
    // The gate holds the lumen's chord: the parabolic profile's velocities
    // along it average two thirds of the axis's.
    EXPECT_NEAR(weighted / power, axisHz * 2 / 3, 0.2 * axisHz * 2 / 3);
  }
}

// The same PRF again changes nothing: the stream goes on without a restart.
TEST(PwRate, OnlyANewPrfRestartsThePwStream) {
  HFeImgParam& fe = HFeImgParam::GetInstance();
  fe.ResetForTests();
  struct Case {
    float prfHz;
    float rate;
    uint32_t changes;
    int32_t quadrature;
  };
  for (const Case& c : {Case{4000.0f, 4.0f, 0, 33}, Case{12000.0f, 12.0f, 1, 99}, Case{12000.0f, 12.0f, 1, 99},
                        Case{0.0f, 12.0f, 1, 99}, Case{20000.0f, 20.0f, 2, 83}}) {
    fe.SetPwPrf(c.prfHz);
    EXPECT_FLOAT_EQ(fe.m_PwProc.sampleRate, c.rate) << c.prfHz;
    EXPECT_EQ(fe.m_pwBlockChanges.load(), c.changes) << c.prfHz;
    EXPECT_EQ(fe.m_PwProc.quadratureLength, c.quadrature) << c.prfHz;
  }
  fe.ResetForTests();
}
