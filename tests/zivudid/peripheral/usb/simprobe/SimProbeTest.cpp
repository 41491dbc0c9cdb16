// The simulated probe: what it images, and how it speaks the probe protocol
// on a clock the test moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numeric>
#include <cstring>
#include <utility>
#include <string>
#include <vector>

#include "support/FakeClock.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"

namespace {

using Phantom = HSimPhantom;

double MeanOf(const std::vector<uint8_t>& f, int32_t line0, int32_t line1, double z0, double z1) {
  double sum = 0;
  int32_t n = 0;
  for (int32_t i = line0; i < line1; ++i)
    for (int32_t j = static_cast<int32_t>(z0 / Phantom::kDefaultSampleMm); j < static_cast<int32_t>(z1 / Phantom::kDefaultSampleMm); ++j) {
      sum += f[static_cast<size_t>(i) * Phantom::kLineBytes + Phantom::kHeaderBytes + j];
      ++n;
    }
  return sum / n;
}

int32_t LineOfX(double xMm) { return static_cast<int32_t>(std::lround(xMm / Phantom::kPitchMm + (Phantom::kLines - 1) / 2.0)); }

// The brightest sample of a B frame within 3 mm of a depth (mm), where
// `at` (line, byte) puts it in the tissue: its x and z.
template <typename At>
std::pair<double, double> BrightestNear(const std::vector<uint8_t>& frame, double depth, At at) {
  int32_t best = -1;
  double bx = 0, bz = 0;
  for (int32_t i = 0; i < Phantom::kLines; ++i)
    for (int32_t j = Phantom::kHeaderBytes; j < Phantom::kLineBytes; ++j) {
      const auto [x, z] = at(i, j);
      const int32_t v = frame[static_cast<size_t>(i) * Phantom::kLineBytes + j];
      if (std::fabs(z - depth) < 3.0 && v > best) best = v, bx = x, bz = z;
    }
  return {bx, bz};
}

TEST(SimPhantom, BFramesShowTheStructuresAndKeepTheFrameRules) {
  Phantom p(7);
  std::vector<uint8_t> f(Phantom::kLines * Phantom::kLineBytes);
  p.MakeBFrame(f.data(), 1);
  EXPECT_EQ(std::count(f.begin(), f.end(), 0xFF), 0);
  EXPECT_EQ(f[0] & 0x80, 0);
  // Deep tissue is darker than shallow tissue of the same kind.
  EXPECT_GT(MeanOf(f, 0, 40, 5, 15), MeanOf(f, 0, 40, 85, 95) + 20);
  // The cyst (x -8, z 45, r 5) is near black beside its surroundings; the
  // inclusion (x 8, z 65, r 6) brighter.
  EXPECT_LT(MeanOf(f, LineOfX(-9), LineOfX(-7), 44, 46), MeanOf(f, LineOfX(-18), LineOfX(-15), 44, 46) - 40);
  EXPECT_GT(MeanOf(f, LineOfX(7), LineOfX(9), 64, 66), MeanOf(f, LineOfX(15.5), LineOfX(18.5), 64, 66) + 10);
  // Point targets every 10 mm down the centre stand out of their depth.
  const int32_t c = Phantom::kLines / 2;
  for (int32_t k = 1; k <= 9; ++k)
    EXPECT_GT(MeanOf(f, c - 1, c + 1, 10.0 * k - 0.2, 10.0 * k + 0.2), MeanOf(f, c - 1, c + 1, 10.0 * k + 3, 10.0 * k + 4))
        << k;
  // Seeded: the same seed gives the same frame, another seed another.
  std::vector<uint8_t> g(f.size()), h(f.size());
  Phantom(7).MakeBFrame(g.data(), 1);
  Phantom(8).MakeBFrame(h.data(), 1);
  EXPECT_EQ(f, g);
  EXPECT_NE(f, h);
}

// The plane at right angles to the lines' own (x = 0): the vessel, falling
// 30 degrees along x, is cut across as an ellipse 6 mm wide and 6.9 mm high
// round 25 mm; the cyst and the inclusion lie off it; the targets down the
// middle lie in both planes.
TEST(SimPhantom, TheSecondPlaneCutsTheVesselAcrossAndMissesTheSideStructures) {
  Phantom p(7);
  std::vector<uint8_t> first(Phantom::kLines * Phantom::kLineBytes), second(first.size());
  p.MakeBFrame(first.data(), 1, 0);
  p.MakeBFrame(second.data(), 1, 1);
  EXPECT_NE(first, second);
  EXPECT_EQ(std::count(second.begin(), second.end(), 0xFF), 0);
  // The lumen: dark inside the ellipse, tissue beside it on both sides, and
  // below it (at 28.5 mm, past its 3.46 mm half height).
  const double lumen = MeanOf(second, LineOfX(-2), LineOfX(2), 24, 26);
  EXPECT_LT(lumen, MeanOf(second, LineOfX(-9), LineOfX(-6), 24, 26) - 30);
  EXPECT_LT(lumen, MeanOf(second, LineOfX(6), LineOfX(9), 24, 26) - 30);
  EXPECT_LT(lumen, MeanOf(second, LineOfX(-1), LineOfX(1), 28.8, 29.8) - 30);
  // Along the first plane the lumen runs on: 8 mm from the middle it lies
  // 4.6 mm deeper; across, tissue stands there.
  EXPECT_LT(MeanOf(first, LineOfX(7), LineOfX(9), 29.5, 30.5), MeanOf(second, LineOfX(7), LineOfX(9), 29.5, 30.5) - 30);
  // No cyst, no inclusion across.
  EXPECT_GT(MeanOf(second, LineOfX(-9), LineOfX(-7), 44, 46), MeanOf(first, LineOfX(-9), LineOfX(-7), 44, 46) + 40);
  EXPECT_LT(MeanOf(second, LineOfX(7), LineOfX(9), 64, 66), MeanOf(first, LineOfX(7), LineOfX(9), 64, 66) - 10);
  const int32_t c = Phantom::kLines / 2;
  for (int32_t k = 4; k <= 9; ++k)
    EXPECT_GT(MeanOf(second, c - 1, c + 1, 10.0 * k - 0.2, 10.0 * k + 0.2),
              MeanOf(second, c - 1, c + 1, 10.0 * k + 3, 10.0 * k + 4))
        << k;
}

// The tissue follows the last head and sampling set, whether frames were
// made between the settings or only after both.
TEST(SimPhantom, FramesFollowTheHeadAndSamplingSetBeforeThem) {
  const HSimScanHead convex = ScanHeadOf(FindSimulatedProbe(33));  // the convex probe
  const double sampleMm = Phantom::kDefaultSampleMm * 1.5;
  std::vector<uint8_t> direct(Phantom::kLines * Phantom::kLineBytes), stepwise(direct.size()), m1(Phantom::kLineBytes),
      m2(Phantom::kLineBytes), before(direct.size());
  Phantom a(7);
  a.SetHead(convex);
  ASSERT_TRUE(a.SetSampling(sampleMm, Phantom::kDefaultColourSampleMm));
  a.MakeBFrame(direct.data(), 3);
  a.MakeMLine(m1.data(), 10.0, 4);
  Phantom b(7);
  b.MakeBFrame(before.data(), 3);
  b.SetHead(convex);
  b.MakeBFrame(stepwise.data(), 3);
  EXPECT_NE(stepwise, before) << "another head, other tissue";
  ASSERT_TRUE(b.SetSampling(sampleMm, Phantom::kDefaultColourSampleMm));
  EXPECT_DOUBLE_EQ(b.Reflectivity(40, 100), a.Reflectivity(40, 100));
  b.MakeBFrame(stepwise.data(), 3);
  b.MakeMLine(m2.data(), 10.0, 4);
  EXPECT_EQ(stepwise, direct);
  EXPECT_EQ(m2, m1);
  // Another M line after one was made on the first: as if it came first.
  const std::vector<uint8_t> firstLine = m1;
  ASSERT_TRUE(a.SetMLine(60));
  a.MakeMLine(m1.data(), 10.0, 4);
  Phantom c(7);
  c.SetHead(convex);
  ASSERT_TRUE(c.SetSampling(sampleMm, Phantom::kDefaultColourSampleMm));
  ASSERT_TRUE(c.SetMLine(60));
  c.MakeMLine(m2.data(), 10.0, 4);
  EXPECT_EQ(m1, m2);
  EXPECT_NE(m1, firstLine) << "not the first line's samples";
  // Colour frames made before a new head or colour sampling: later ones as
  // if the new one had been set first.
  const double colourMm = Phantom::kDefaultColourSampleMm * 1.4;
  std::vector<uint8_t> colourDirect(direct.size()), colourStepwise(direct.size());
  Phantom d(9), e(9);
  d.SetHead(convex);
  ASSERT_TRUE(d.SetSampling(Phantom::kDefaultSampleMm, colourMm));
  d.MakeColourFrame(colourDirect.data(), 120.0, 5);
  e.MakeColourFrame(colourStepwise.data(), 120.0, 5);
  const std::vector<uint8_t> linear = colourStepwise;
  e.SetHead(convex);
  e.MakeColourFrame(colourStepwise.data(), 120.0, 5);
  EXPECT_NE(colourStepwise, linear) << "another head, other crossings of the vessel";
  ASSERT_TRUE(e.SetSampling(Phantom::kDefaultSampleMm, colourMm));
  e.MakeColourFrame(colourStepwise.data(), 120.0, 5);
  EXPECT_EQ(colourStepwise, colourDirect);
}

// The tissue is made at the factory transmit as it always was, byte for
// byte, and again for another transmit and back; a transmit that is no
// number keeps the old one.
TEST(SimPhantom, TheFactoryTransmitKeepsTheTissueAndAnotherMakesItAgain) {
  const HSimScanHead convex = ScanHeadOf(FindSimulatedProbe(33));
  for (const HSimScanHead& head : {HSimScanHead{}, convex}) {
    std::vector<uint8_t> plain(Phantom::kLines * Phantom::kLineBytes), framed(plain.size()), m1(Phantom::kLineBytes),
        m2(Phantom::kLineBytes);
    Phantom a(7), b(7);
    a.SetHead(head);
    b.SetHead(head);
    a.MakeBFrame(plain.data(), 3);
    a.MakeMLine(m1.data(), 10.0, 4);
    ASSERT_TRUE(b.SetTransmit(1.0, 30.0, 30.0));
    b.MakeBFrame(framed.data(), 3);
    b.MakeMLine(m2.data(), 10.0, 4);
    EXPECT_EQ(framed, plain);
    EXPECT_EQ(m2, m1);
    for (const auto& [ratio, focus] : {std::pair{1.5, 30.0}, std::pair{1.0, 45.0}}) {
      ASSERT_TRUE(b.SetTransmit(ratio, focus, 30.0));
      b.MakeBFrame(framed.data(), 3);
      EXPECT_NE(framed, plain) << ratio << " " << focus;
    }
    EXPECT_FALSE(b.SetTransmit(std::nan(""), 30.0, 30.0));
    EXPECT_FALSE(b.SetTransmit(0.0, 30.0, 30.0));
    EXPECT_FALSE(b.SetTransmit(1.0, -1.0, 30.0));
    EXPECT_EQ(b.FocusMm(), 45.0) << "the refused transmits left the last";
    ASSERT_TRUE(b.SetTransmit(1.0, 30.0, 30.0));
    b.MakeBFrame(framed.data(), 3);
    EXPECT_EQ(framed, plain) << "the factory's tissue again";
  }
}

// A focus nearer a point target than the factory's narrows its echo no
// further than the least width the receive gives it: the sector's shallow
// target, whose lines lie hundredths of a millimetre apart, spans as many
// of them at the shallowest focus as at the factory one, not so few that
// the picture loses it.
TEST(SimPhantom, ANearerFocusNeverThinsAPointTargetBelowItsLeastWidth) {
  const HSimScanHead phased = ScanHeadOf(FindSimulatedProbe(115));
  auto linesAcross = [&](double focus) {
    Phantom p(7);
    p.SetHead(phased);
    EXPECT_TRUE(p.SetTransmit(1.0, focus, 30.0));
    std::vector<uint8_t> f(Phantom::kLines * Phantom::kLineBytes);
    p.MakeBFrame(f.data(), 3);
    // Each line's brightest byte 9 to 11 mm down, against the speckle's
    // mean there on the lines well to the side.
    auto peak = [&](int32_t line) {
      int32_t best = 0;
      for (int32_t j = Phantom::kHeaderBytes + 45; j < Phantom::kHeaderBytes + 55; ++j)
        best = std::max<int32_t>(best, f[static_cast<size_t>(line) * Phantom::kLineBytes + j]);
      return best;
    };
    double beside = 0;
    for (int32_t line = 60; line < 80; ++line) beside += peak(line) / 20.0;
    int32_t top = 0;
    for (int32_t line = 100; line < 156; ++line) top = std::max(top, peak(line));
    int32_t n = 0;
    for (int32_t line = 100; line < 156; ++line) n += peak(line) > (top + beside) / 2 ? 1 : 0;
    return n;
  };
  const int32_t factory = linesAcross(30.0);
  ASSERT_GE(factory, 4);
  EXPECT_GE(linesAcross(10.0), factory);
}

// A probe slid across the tissue (the wide view's sweep) carries its lines
// along with it: the point targets down the tissue's middle stand where the
// hand left them, as far to the face's left as it moved and each at its own
// depth, whether the lines run parallel or fan out from a curved face; a
// fan is not turned about its apex. A linear head leaves the part of a
// line to its caller; a fan is scanned where it stands, parts included.
TEST(SimPhantom, ASlidFaceCarriesItsLinesAcrossTheTissueAndTurnsThemNot) {
  struct Case {
    const char* what;
    HSimScanHead head;
    double at;
  };
  const HSimScanHead linear{}, convex = ScanHeadOf(FindSimulatedProbe(33));
  ASSERT_EQ(convex.kind, HSimScanHead::Kind::Convex);
  const Case cases[] = {{"linear, still", linear, 0.0},   {"linear", linear, 40.0},
                        {"convex, still", convex, 0.0},   {"convex", convex, 40.0},
                        {"convex, far", convex, 200.0},   {"convex, a part of a line", convex, 120.5}};
  std::vector<uint8_t> frame(Phantom::kLines * Phantom::kLineBytes);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Phantom p(11);
    p.SetHead(c.head);
    ASSERT_TRUE(p.SetLeadBytes(0));
    ASSERT_TRUE(p.SetSlideSpan(256));
    p.SetSlide(c.at);
    EXPECT_DOUBLE_EQ(p.Slide(), c.at);
    const bool byLines = c.head.kind == HSimScanHead::Kind::Linear;
    EXPECT_DOUBLE_EQ(p.SlidePart(), byLines ? c.at - std::floor(c.at) : 0.0);
    const double pitch = byLines ? c.head.linePitchMm : c.head.radiusMm * c.head.lineAngle;
    EXPECT_DOUBLE_EQ(p.SlideMm(), c.at * pitch);
    // What the frames show of the move: a linear head's whole lines.
    const double movedMm = byLines ? std::floor(c.at) * pitch : c.at * pitch;
    p.MakeBFrame(frame.data(), 5);
    // The targets at 20 to 60 mm: the brightest sample within 3 mm of
    // each depth, where it lies in the tissue.
    for (int32_t k = 2; k <= 6; ++k) {
      const auto [bx, bz] = BrightestNear(frame, 10.0 * k, [&](int32_t i, int32_t j) {
        double x, z;
        c.head.Point(i, (j - p.LeadBytes()) * p.SampleMm(), x, z);
        return std::pair{x + movedMm, z};
      });
      // Within a line's way apart there and a sample of its depth.
      const double across = byLines ? pitch : c.head.lineAngle * (c.head.radiusMm + 10.0 * k);
      EXPECT_NEAR(bx, 0.0, across + 0.2) << "the target at " << 10 * k << " mm, at " << bz << " mm deep";
      EXPECT_NEAR(bz, 10.0 * k, p.SampleMm() + 0.2) << "the target at " << 10 * k << " mm";
    }
  }
  // Past the tissue's end the hand stands at it.
  Phantom p(11);
  p.SetHead(convex);
  ASSERT_TRUE(p.SetSlideSpan(64));
  p.SetSlide(80.0);
  EXPECT_DOUBLE_EQ(p.Slide(), 64.0);
  p.SetSlide(-3.0);
  EXPECT_DOUBLE_EQ(p.Slide(), 0.0);
}

// A linear head's B lines steered: each starts with its first byte over
// its element and runs along the steer, so that laid out so (its lead's
// bytes before the face) the point targets down the tissue's middle stand
// where they lie, to either side and whatever the lead.
TEST(SimPhantom, SteeredLinesRunFromTheirFirstByteOverTheirElement) {
  struct Case {
    double degrees;
    int32_t lead;
  };
  std::vector<uint8_t> frame(Phantom::kLines * Phantom::kLineBytes);
  for (const Case& c : {Case{15, Phantom::kHeaderBytes}, Case{-15, Phantom::kHeaderBytes}, Case{15, 3}, Case{-15, 0}}) {
    SCOPED_TRACE(testing::Message() << c.degrees << " degrees, lead " << c.lead);
    Phantom p(11);
    // Coarse samples, so that the lead lies well beyond a line's way.
    ASSERT_TRUE(p.SetSampling(0.5, Phantom::kDefaultColourSampleMm));
    ASSERT_TRUE(p.SetLeadBytes(c.lead));
    const double steer = c.degrees * 3.14159265358979 / 180.0;
    ASSERT_TRUE(p.SetBSteer(steer));
    p.MakeBFrame(frame.data(), 5);
    const HSimScanHead head = p.Head();
    for (int32_t k = 2; k <= 6; ++k) {
      const auto [bx, bz] = BrightestNear(frame, 10.0 * k, [&](int32_t i, int32_t j) {
        double x, z;
        head.Origin(i, x, z);
        return std::pair{x + j * p.SampleMm() * std::sin(steer), z + (j - c.lead) * p.SampleMm() * std::cos(steer)};
      });
      EXPECT_NEAR(bx, 0.0, head.linePitchMm + 0.2) << "the target at " << 10 * k << " mm, at " << bz << " mm deep";
      EXPECT_NEAR(bz, 10.0 * k, p.SampleMm() + 0.2) << "the target at " << 10 * k << " mm";
    }
  }
}

// A convex head's B lines steered: the fan turns as a whole about the
// face's middle, as the image lays a steered fan out (the straight fan's
// place of each line and sample, turned by the angle), so that laid out so
// the point targets down the tissue's middle stand where they lie, to
// either side; steered lines leaning from their elements would put them
// deeper.
TEST(SimPhantom, ASteeredConvexFanTurnsAboutTheFacesMiddle) {
  const HSimScanHead convex = ScanHeadOf(FindSimulatedProbe(33));
  ASSERT_EQ(convex.kind, HSimScanHead::Kind::Convex);
  std::vector<uint8_t> frame(Phantom::kLines * Phantom::kLineBytes);
  for (const double degrees : {8.0, -8.0}) {
    SCOPED_TRACE(testing::Message() << degrees << " degrees");
    Phantom p(11);
    p.SetHead(convex);
    const double steer = degrees * 3.14159265358979 / 180.0;
    ASSERT_TRUE(p.SetBSteer(steer));
    p.MakeBFrame(frame.data(), 5);
    const double c = std::cos(steer), s = std::sin(steer);
    for (int32_t k = 2; k <= 6; ++k) {
      const auto [bx, bz] = BrightestNear(frame, 10.0 * k, [&](int32_t i, int32_t j) {
        double x, z;
        convex.Point(i, (j - p.LeadBytes()) * p.SampleMm(), x, z);
        return std::pair{x * c + z * s, z * c - x * s};
      });
      // Within a line's way across there and a sample's depth (lines
      // leaning from their elements put them 0.4 mm deeper).
      EXPECT_NEAR(bx, 0.0, convex.lineAngle * (convex.radiusMm + 10.0 * k)) << "the target at " << 10 * k << " mm, at " << bz << " mm deep";
      EXPECT_NEAR(bz, 10.0 * k, p.SampleMm()) << "the target at " << 10 * k << " mm";
    }
  }
}

// The receiver's noise over a line: each sample moves by -1..+2 from its
// base (two bits of a nibble of the generator's word, lowest nibble first)
// and stays within 0..254, at the ends of the range, at every length and
// whatever the base's alignment.
TEST(SimPhantom, TheReceiversNoiseMovesEachSampleByItsBitsAndKeepsItsRange) {
  std::vector<uint8_t> bases(600);
  for (size_t j = 0; j < bases.size(); ++j) bases[j] = static_cast<uint8_t>(j * 97 % 256);
  for (size_t j = 0; j < 64; ++j) bases[j] = static_cast<uint8_t>(j % 4 == 0 ? 0 : j % 4 == 1 ? 1 : j % 4 == 2 ? 254 : 255);
  struct Case {
    int32_t n, offset;
  };
  for (const Case& c : {Case{1, 0}, Case{15, 0}, Case{16, 3}, Case{17, 0}, Case{Phantom::kSamples, 0},
                        Case{Phantom::kSamples, 7}, Case{64, 0}}) {
    const uint8_t* base = bases.data() + c.offset;
    std::vector<uint8_t> out(static_cast<size_t>(c.n));
    HSimRandom noise(42), words(42);
    Phantom::AddReceiverNoise(out.data(), base, c.n, noise);
    uint64_t bits = 0;
    for (int32_t j = 0; j < c.n; ++j) {
      if (j % 16 == 0) bits = words.Next();
      const int32_t want = std::clamp(base[j] + static_cast<int32_t>(bits >> (4 * (j % 16)) & 3) - 1, 0, 254);
      ASSERT_EQ(out[static_cast<size_t>(j)], want) << "length " << c.n << ", sample " << j;
    }
    EXPECT_EQ(noise.Next(), words.Next()) << "one word per sixteen samples, length " << c.n;
  }
}

// An echo sample with the receiver's noise is the compressed sum of the
// amplitude and 0.01 of the Rayleigh noise the word draws, byte for byte:
// amplitudes from below the floor to above the top, on and beside every
// step of the curve, with the words' whole range (u = 1, u below 2^-20).
TEST(SimPhantom, ANoisyEchoIsTheCompressedSumOfItsAmplitudeAndItsNoise) {
  const auto exact = [](double a, uint64_t word) {
    const double u = (static_cast<double>(word >> 11) + 1.0) / 9007199254740992.0;
    return Phantom::Compress(a + 0.01 * std::sqrt(-2.0 * std::log(u)));
  };
  std::vector<double> amplitudes = {0.0, 1e-6, 0.0078, 0.0099, 0.01, 0.5, 15.84, 15.9, 16.0, 40.0};
  // The amplitude where each step begins, and its neighbours.
  for (int32_t k = 1; k <= 254; ++k) {
    const double at = std::pow(10.0, (k * 64.0 / 254.0 - 40.0) / 20.0) - 1e-4;
    for (double d : {-1e-3, -1e-9, 0.0, 1e-9, 1e-3}) amplitudes.push_back(at * (1.0 + d));
  }
  HSimRandom words(11);
  std::vector<uint64_t> special = {~0ULL, 0, 0x7FF, 1ULL << 11, (1ULL << 33) - 1, 1ULL << 40, ~0ULL << 12};
  int64_t checked = 0;
  for (double a : amplitudes) {
    for (uint64_t w : special) ASSERT_EQ(Phantom::NoisyEcho(a, w), exact(a, w)) << a << " word " << w;
    for (int32_t i = 0; i < 2000; ++i, ++checked) {
      const uint64_t w = words.Next();
      ASSERT_EQ(Phantom::NoisyEcho(a, w), exact(a, w)) << a << " word " << w;
    }
  }
  // Amplitudes as the M lines meet them.
  for (int32_t i = 0; i < 200000; ++i, ++checked) {
    const double a = 0.003 + 20.0 * std::pow(words.Uniform(), 4.0);
    const uint64_t w = words.Next();
    ASSERT_EQ(Phantom::NoisyEcho(a, w), exact(a, w)) << a << " word " << w;
  }
  EXPECT_GT(checked, 1000000);
}

// The noise parts of a stretch of amplitudes give NoisyEcho's byte for every
// amplitude of the stretch and every word of a part they know: at both ends
// of each part, the low bits clear and set, and at random; faint echoes
// (whose noise crosses many steps of the curve) and bright ones alike.
TEST(SimPhantom, TheNoisePartsOfAnEchoGiveItsNoisyEchoForEveryWordTheyKnow) {
  const double onStep = std::pow(10.0, (100 * 64.0 / 254.0 - 40.0) / 20.0) - 1e-4;
  const struct {
    double low, high;
    int32_t leastKnown;  // of the 256 parts
  } cases[] = {{0.0, 0.0, 180},       {0.004, 0.004004, 180}, {0.05, 0.05005, 200}, {0.2, 0.2002, 210},
               {1.0, 1.001, 210},     {3.7, 3.7037, 180},     {onStep, onStep * 1.001, 210},
               {0.3, 0.3, 220},       {40.0, 40.04, 256}};
  HSimRandom words(23);
  for (const auto& c : cases) {
    uint8_t parts[256];
    Phantom::EchoByNoisePart(c.low, c.high, parts);
    const int32_t known =
        static_cast<int32_t>(std::count_if(parts, parts + 256, [](uint8_t v) { return v != Phantom::kMixedNoise; }));
    EXPECT_GE(known, c.leastKnown) << c.low;
    const auto check = [&](double a, uint64_t w) {
      const uint8_t v = parts[w >> 56];
      if (v != Phantom::kMixedNoise) {
        ASSERT_EQ(v, Phantom::NoisyEcho(a, w)) << a << " word " << w;
      }
    };
    for (uint64_t p = 0; p < 256; ++p)
      for (uint64_t w : {p << 56, p << 56 | 0x7FF, p << 56 | ((uint64_t{1} << 56) - 1), p << 56 | ((uint64_t{1} << 56) - 0x800)})
        for (double a : {c.low, c.high}) check(a, w);
    for (int32_t i = 0; i < 100000; ++i) check(c.low + (c.high - c.low) * words.Uniform(), words.Next());
  }
}

TEST(SimPhantom, ColourFlowPulsesAndAliasesInSystole) {
  Phantom p(3);
  std::vector<uint8_t> sys(Phantom::kLines * Phantom::kLineBytes), dia(sys.size());
  const double period = p.Heart().periodMs;
  p.MakeColourFrame(sys.data(), 0.15 * period, 1);
  p.MakeColourFrame(dia.data(), 0.7 * period, 1);
  const int32_t line = Phantom::kLines / 2;
  const double depthPerSample = Phantom::kDefaultColourSampleMm;
  auto sample = [&](double z) { return static_cast<int32_t>(z / depthPerSample); };
  auto velocity = [&](const std::vector<uint8_t>& f, double z) {
    return static_cast<int8_t>(0x7F - f[static_cast<size_t>(line) * Phantom::kLineBytes + sample(z)]);
  };
  const double centre = p.VesselCentreMm(0);
  // Slow flow in diastole reads forward; the systolic peak in the centre is
  // beyond the scale and wraps round, while slower flow near the wall does not.
  EXPECT_GT(velocity(dia, centre), 0);
  EXPECT_LT(velocity(sys, centre), 0);
  EXPECT_GT(velocity(sys, centre + 2.7), 0);
  EXPECT_EQ(velocity(sys, centre + 10), 0);
  for (int32_t l = 0; l < 2; ++l) {
    const uint8_t* power = &sys[static_cast<size_t>(l) * Phantom::kLineBytes + 256];
    EXPECT_TRUE(std::any_of(power, power + 256, [](uint8_t b) { return b != 0; })) << "the noise floor marks every line";
  }
}

// A louder pulse makes louder echoes: the Doppler samples' blood and walls
// grow by the voltage's ratio while the receiver's noise stays as it was
// (the same noise draws, so the difference of two voltages is the echo
// alone), and the colour frames' flow power rises by the voltage's decibels
// with the velocities and the still tissue unchanged.
TEST(SimPhantom, TheFlowsEchoesFollowTheTransmitVoltageAndTheNoiseDoesNot) {
  constexpr int32_t kSamples = 512;
  const auto word = [](const std::vector<uint8_t>& raw, int32_t n) {
    const size_t o = static_cast<size_t>(n) * 4;
    return static_cast<int32_t>(raw[o] | raw[o + 1] << 8 | raw[o + 2] << 16 | static_cast<uint32_t>(raw[o + 3]) << 24);
  };
  for (const bool pulsed : {true, false}) {
    SCOPED_TRACE(pulsed ? "PW" : "CW");
    const auto samples = [&](double ratio) {
      Phantom p(5);
      EXPECT_TRUE(p.SetTransmitAmplitude(ratio));
      std::vector<uint8_t> raw(kSamples * 8);
      if (pulsed)
        p.MakePwSamples(raw.data(), 1000, kSamples);
      else
        p.MakeCwSamples(raw.data(), 1000, kSamples);
      return raw;
    };
    const std::vector<uint8_t> one = samples(1.0), two = samples(2.0), three = samples(3.0);
    double echo = 0;
    for (int32_t n = 0; n < 2 * kSamples; ++n) {
      const int32_t a = word(two, n) - word(one, n), b = word(three, n) - word(two, n);
      EXPECT_NEAR(a, b, 2) << n;
      echo += static_cast<double>(a) * a;
    }
    EXPECT_GT(std::sqrt(echo / (2 * kSamples)), 10 * 400.0) << "the echo, well above the noise";
  }
  Phantom quiet(3), loud(3);
  ASSERT_TRUE(loud.SetTransmitAmplitude(2.0));  // 60 V against 30 V: +6 dB
  std::vector<uint8_t> a(Phantom::kLines * Phantom::kLineBytes), b(a.size());
  quiet.MakeColourFrame(a.data(), 200.0, 1);
  loud.MakeColourFrame(b.data(), 200.0, 1);
  int32_t flow = 0;
  double rise = 0;
  for (size_t i = 0; i < a.size(); i += Phantom::kLineBytes)
    for (size_t k = 0; k < 256; ++k) {
      EXPECT_EQ(a[i + k], b[i + k]) << "the velocity";
      const uint8_t pa = a[i + 256 + k], pb = b[i + 256 + k];
      if (pa <= 3) {
        EXPECT_EQ(pa, pb) << "the still tissue's noise";
      } else if (pa < 200) {
        rise += pb - pa;
        ++flow;
      }
    }
  ASSERT_GT(flow, 100);
  EXPECT_NEAR(rise / flow, 6.02 * Phantom::kPowerLevelsPerDb, 0.5);
  for (const double bad : {0.0, -1.0, std::nan(""), 100.0}) EXPECT_FALSE(quiet.SetTransmitAmplitude(bad)) << bad;
  EXPECT_EQ(quiet.TransmitAmplitude(), 1.0);
}

TEST(SimPhantom, MWallMovesWithTheHeart) {
  Phantom p(5);
  uint8_t relaxed[512], contracted[512];
  p.MakeMLine(relaxed, 0.0, 1);
  p.MakeMLine(contracted, 0.2 * p.Heart().periodMs, 2);
  auto peak = [](const uint8_t* l) {
    int32_t from = static_cast<int32_t>(35 / Phantom::kDefaultSampleMm), to = static_cast<int32_t>(50 / Phantom::kDefaultSampleMm);
    return static_cast<int32_t>(std::max_element(l + from, l + to) - l);
  };
  EXPECT_NEAR(peak(relaxed) * Phantom::kDefaultSampleMm, 45.0, 1.0);
  EXPECT_NEAR(peak(contracted) * Phantom::kDefaultSampleMm, 39.0, 1.0);
}

// The highest Doppler shift of flow towards the probe holding a quarter of
// the strongest bin's power, above the wall clutter. The probe turns I + jQ
// clockwise for such flow: its shifts are negative frequencies.
double SpectralEdgeHz(Phantom& p, int64_t first, double rateHz = Phantom::kPrfHz) {
  uint8_t raw[256 * 8];
  p.MakePwSamples(raw, first, 256, rateHz);
  std::vector<std::complex<double>> x(256);
  for (int32_t n = 0; n < 256; ++n) {
    auto word = [&](int32_t o) {
      return static_cast<int32_t>(raw[o] | raw[o + 1] << 8 | raw[o + 2] << 16 | static_cast<uint32_t>(raw[o + 3]) << 24);
    };
    x[static_cast<size_t>(n)] = {static_cast<double>(word(n * 8)), static_cast<double>(word(n * 8 + 4))};
  }
  std::vector<double> power(128);
  for (int32_t k = 8; k < 128; ++k) {  // above 125 Hz
    std::complex<double> s;
    for (int32_t n = 0; n < 256; ++n) s += x[static_cast<size_t>(n)] * std::polar(1.0, 2.0 * M_PI * k * n / 256.0);
    power[static_cast<size_t>(k)] = std::norm(s);
  }
  double strongest = *std::max_element(power.begin(), power.end());
  int32_t edge = 0;
  for (int32_t k = 8; k < 128; ++k)
    if (power[static_cast<size_t>(k)] > strongest / 4) edge = k;
  return edge * rateHz / 256.0;
}

TEST(SimPhantom, PwSpectrumBroadensUpToTheFlowOfTheMoment) {
  Phantom p(9);
  const double period = p.Heart().periodMs;
  const auto at = [&](double phase) { return static_cast<int64_t>(phase * period / 1000.0 * Phantom::kPrfHz); };
  double lateDiastole = SpectralEdgeHz(p, at(0.9));
  double earlyDiastole = SpectralEdgeHz(p, at(0.22));
  EXPECT_GT(earlyDiastole, lateDiastole + 300);
  // 0.25 m/s seen at 60 degrees at 5 MHz shifts by about 0.8 kHz.
  EXPECT_LT(earlyDiastole, 1000);
}

// The probe samples at the pulse rate its sequence fires: the same flow
// keeps its shift in Hz at another rate.
TEST(SimPhantom, PwShiftStaysInHertzAtAnotherPulseRate) {
  for (double rate : {Phantom::kPrfHz, 2 * Phantom::kPrfHz}) {
    SCOPED_TRACE(rate);
    Phantom p(9);
    const auto first = static_cast<int64_t>(0.22 * p.Heart().periodMs / 1000.0 * rate);
    const double edge = SpectralEdgeHz(p, first, rate);
    EXPECT_GT(edge, 500);
    EXPECT_LT(edge, 1000);
  }
}

// The Doppler power of flow towards the probe per bin of n samples at
// rateHz (the probe turns I + jQ clockwise for it: negative frequencies),
// bin k at k x rateHz / n. With wallFilter the samples are differenced
// twice and windowed first, which leaves nothing of the slow wall clutter
// above a few bins.
std::vector<double> TowardsSpectrum(Phantom& p, int64_t first, int32_t n, double rateHz, bool wallFilter = false) {
  std::vector<uint8_t> raw(static_cast<size_t>(n + 2) * 8);
  p.MakePwSamples(raw.data(), first, n + 2, rateHz);
  auto word = [&](size_t o) {
    return static_cast<int32_t>(raw[o] | raw[o + 1] << 8 | raw[o + 2] << 16 | static_cast<uint32_t>(raw[o + 3]) << 24);
  };
  std::vector<std::complex<double>> x(static_cast<size_t>(n + 2));
  for (size_t m = 0; m < x.size(); ++m) x[m] = {static_cast<double>(word(m * 8)), static_cast<double>(word(m * 8 + 4))};
  std::vector<std::complex<double>> y(static_cast<size_t>(n));
  for (int32_t m = 0; m < n; ++m) {
    const size_t i = static_cast<size_t>(m);
    y[i] = wallFilter ? (x[i + 2] - 2.0 * x[i + 1] + x[i]) * (0.5 - 0.5 * std::cos(2.0 * M_PI * m / n)) : x[i];
  }
  std::vector<double> power(static_cast<size_t>(n / 2));
  for (int32_t k = 0; k < n / 2; ++k) {
    std::complex<double> s;
    for (int32_t m = 0; m < n; ++m) s += y[static_cast<size_t>(m)] * std::polar(1.0, 2.0 * M_PI * k * m / n);
    power[static_cast<size_t>(k)] = std::norm(s);
  }
  return power;
}

// The power above the wall clutter's band (300 Hz).
double FlowPower(const std::vector<double>& power, double rateHz) {
  const auto n = static_cast<double>(power.size() * 2);
  double sum = 0;
  for (size_t k = 0; k < power.size(); ++k)
    if (k * rateHz / n > 300.0) sum += power[k];
  return sum;
}

// The sample index of a phase of the heart's cycle.
int64_t At(const Phantom& p, double phase, double rateHz) {
  return static_cast<int64_t>(phase * p.Heart().periodMs / 1000.0 * rateHz);
}

// The gate selects the depth the flow is heard from: in the lumen the
// systolic flow fills the spectrum, in the tissue below it (34 to 44 mm,
// the lumen reaching 28.5 mm on the middle line) only noise is left above
// the wall clutter.
TEST(SimPhantom, PwHearsTheFlowOnlyWithTheGateInTheVessel) {
  constexpr double kRate = 12000.0;
  auto power = [&](double gateMm, double lengthMm) {
    Phantom p(4);
    HSimZivudidBeam beam;
    beam.gateMm = gateMm;
    beam.gateLengthMm = lengthMm;
    EXPECT_TRUE(p.SetZivudidBeam(beam));
    return FlowPower(TowardsSpectrum(p, At(p, 0.15, kRate), 256, kRate, true), kRate);
  };
  const double inLumen = power(25.0, 6.0), inTissue = power(39.0, 10.0), deep = power(80.0, 10.0);
  EXPECT_GT(inLumen, 100 * inTissue);
  // What is left is the receiver's noise, as anywhere in still tissue.
  EXPECT_LT(inTissue, 2 * deep);
  // Refused: a beam without a gate or without a frequency.
  Phantom p(4);
  HSimZivudidBeam bad;
  bad.gateLengthMm = 0;
  EXPECT_FALSE(p.SetZivudidBeam(bad));
  bad = HSimZivudidBeam{};
  bad.transmitHz = std::nan("");
  EXPECT_FALSE(p.SetZivudidBeam(bad));
  EXPECT_EQ(p.ZivudidBeam().gateMm, HSimZivudidBeam{}.gateMm);
}

// At a high PRF the echo of the pulse before comes back from one pulse
// period's round trip nearer the face: a gate at 50 mm in tissue hears the
// vessel 25 mm above it when the period's round trip is 25 mm.
TEST(SimPhantom, AtAHighPrfTheGateAlsoHearsTheDepthAPeriodNearer) {
  auto power = [](double rateHz) {
    Phantom p(6);
    HSimZivudidBeam beam;
    beam.gateMm = 50.0;
    beam.gateLengthMm = 6.0;
    p.SetZivudidBeam(beam);
    return FlowPower(TowardsSpectrum(p, At(p, 0.15, rateHz), 256, rateHz, true), rateHz);
  };
  const double atDepth = power(1.54e6 / (2 * 25.0)), low = power(12000.0);
  // (The clutter filter passes less of the shift at the higher rate.)
  EXPECT_GT(atDepth, 8 * low);
}

// The spectrum reads the phantom's velocity times the cosine of the true
// angle between the beam and the flow, on every probe and line: the beam
// of a picture line from each probe's own layout, the gate where it
// crosses the vessel's axis, the probe's own PW frequency. Early in the
// diastolic run-off the axis's flow is 0.25 m/s.
TEST(SimPhantom, TheSpectrumReadsTheVelocityAlongTheBeamOnEveryProbe) {
  struct Case {
    int32_t probe;
    double line, transmitHz;
  };
  const double tilt = std::atan(Phantom::kVesselTilt);
  for (const Case& c : {Case{5, 128, 5.0e6}, Case{5, 40, 6.0e6}, Case{33, 200, 2.5e6}, Case{33, 128, 2.5e6},
                        Case{115, 180, 2.0e6}, Case{115, 100, 2.5e6}}) {
    SCOPED_TRACE(testing::Message() << "probe " << c.probe << " line " << c.line);
    const HSimProbeModel* m = FindSimulatedProbe(c.probe);
    ASSERT_NE(m, nullptr);
    // The beam: from the face along the line, as the probe lays its lines.
    const std::string kind = m->kind;
    const double between = m->span / 255.0, off = c.line - 127.5;
    double x0 = 0, z0 = 0, theta = 0;
    if (kind == "linear") x0 = off * between;
    if (kind == "convex") {
      theta = off * between;
      x0 = m->radiusMm * std::sin(theta);
      z0 = m->radiusMm * (std::cos(theta) - 1.0);
    }
    if (kind == "phased") theta = off * between;
    // Where it meets the axis z = depth + tilt x.
    const double s = (Phantom::kVesselDepthMm + Phantom::kVesselTilt * x0 - z0) /
                     (std::cos(theta) - Phantom::kVesselTilt * std::sin(theta));
    Phantom p(2);
    p.SetHead(ScanHeadOf(m));
    HSimZivudidBeam beam{x0, z0, theta, s, 1.0, c.transmitHz};
    ASSERT_TRUE(p.SetZivudidBeam(beam));
    constexpr double kRate = 8000.0;
    constexpr int32_t kN = 512;
    const std::vector<double> power = TowardsSpectrum(p, At(p, 0.30, kRate), kN, kRate);
    double strongest = 0;
    for (size_t k = 8; k < power.size(); ++k) strongest = std::max(strongest, power[k]);
    size_t edge = 0;
    for (size_t k = 8; k < power.size(); ++k)
      if (power[k] > strongest / 4) edge = k;
    const double read = edge * kRate / kN * 1540.0 / (2.0 * c.transmitHz);
    // The flow runs up the slope; the beam runs down at theta.
    const double cosine = std::fabs(std::cos(tilt) * std::sin(theta) + std::sin(tilt) * std::cos(theta));
    EXPECT_NEAR(read, 0.25 * cosine, 0.25 * cosine * 0.08 + kRate / kN * 1540.0 / (2.0 * c.transmitHz));
  }
}

// The M trace shows the moving wall where the M line crosses it (x from -2
// to 14 mm) and still tissue beside it.
TEST(SimPhantom, TheMTraceFollowsTheMLineAcrossTheMovingWall) {
  Phantom p(5);
  const double contracted = 0.2 * p.Heart().periodMs;
  auto at = [](const uint8_t* l, double mm) { return l[static_cast<int32_t>(std::lround(mm / Phantom::kDefaultSampleMm))]; };
  for (double x : {0.0, 10.0, -8.0, 16.0}) {
    SCOPED_TRACE(x);
    ASSERT_TRUE(p.SetMLine(LineOfX(x)));
    uint8_t relaxed[512], tight[512];
    p.MakeMLine(relaxed, 0.0, 1);
    p.MakeMLine(tight, contracted, 2);
    const bool crosses = x > -2.0 && x < 14.0;
    // The wall lies at 45 mm relaxed and at 39 mm contracted.
    EXPECT_EQ(at(relaxed, 45.0) > at(tight, 45.0) + 20, crosses);
    EXPECT_EQ(at(tight, 39.0) > at(relaxed, 39.0) + 20, crosses);
  }
  EXPECT_FALSE(p.SetMLine(Phantom::kLines));
  EXPECT_FALSE(p.SetMLine(-1));
}

// The flow between beats: none by default, the floor on the R wave and the
// least of the beat with one, systole unchanged; a floor outside 0 to the
// run-off's start is refused and the one before kept.
TEST(SimPhantom, TheDiastoleSettlesOnTheFloorSet) {
  HSimPhantom p(7);
  const double period = p.Heart().periodMs;
  const auto least = [&] {
    double v = 1e9;
    for (int32_t i = 0; i < 800; ++i) v = std::min(v, p.Heart().PeakVelocity(i * period / 800));
    return v;
  };
  EXPECT_LT(least(), 0.01);
  const double systole = p.Heart().PeakVelocity(0.15 * period);
  ASSERT_TRUE(p.SetDiastolicFloor(0.15));
  EXPECT_NEAR(p.Heart().PeakVelocity(0.0), 0.15, 1e-9);
  EXPECT_NEAR(least(), 0.15, 1e-9);
  EXPECT_DOUBLE_EQ(p.Heart().PeakVelocity(0.15 * period), systole);
  for (const double bad : {-0.01, 0.26, std::nan("")}) {
    EXPECT_FALSE(p.SetDiastolicFloor(bad)) << bad;
    EXPECT_NEAR(least(), 0.15, 1e-9) << bad;
  }
}

TEST(SimPhantom, EcgTableMarksEachRWaveOnce) {
  std::vector<uint16_t> t = Phantom::MakeEcgTable();
  ASSERT_EQ(t.size(), 512u);
  std::vector<size_t> marks;
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i] == 0x3F00) marks.push_back(i);
  EXPECT_EQ(marks, (std::vector<size_t>{0, 256}));
}

// ------------------------------------------------------------- protocol

class SimProbeTest : public ::testing::Test {
 protected:
  SimProbeTest() : SimProbeTest(Config()) {}
  // on: the clock the probe scans on (null: the test's own).
  explicit SimProbeTest(const HSimProbeConfig& config, HOperationSystem::HMonotonicClock* on = nullptr)
      : probe(config, on ? *on : clock) {
    dev = probe.Open(0);
  }
  static HSimProbeConfig Config() {
    HSimProbeConfig c;
    c.seed = 11;
    c.bFramePeriodUs = 10000;
    return c;
  }
  int32_t Request(uint8_t r, uint16_t value = 0) { return probe.ControlIn(dev, r, value, 0, answer, 64, 500); }
  void WriteWord(uint32_t address, uint32_t value) {
    uint8_t a[4], v[4];
    for (int32_t i = 0; i < 4; ++i) a[i] = static_cast<uint8_t>(address >> (8 * i)), v[i] = static_cast<uint8_t>(value >> (8 * i));
    Request(48);
    probe.BulkWrite(dev, 0x02, a, 4, 1000);
    Request(49);
    probe.BulkWrite(dev, 0x02, v, 4, 1000);
  }
  int32_t Read(uint32_t address, std::vector<uint8_t>& out, int32_t length) {
    uint8_t a[4];
    for (int32_t i = 0; i < 4; ++i) a[i] = static_cast<uint8_t>(address >> (8 * i));
    Request(48);
    probe.BulkWrite(dev, 0x02, a, 4, 1000);
    Request(49);
    out.assign(static_cast<size_t>(length + 2048), 0);
    return probe.BulkRead(dev, 0x86, out.data(), length + 2048, 1000);
  }
  uint8_t Status() {
    Request(50);
    return answer[0];
  }
  // What the probe makes in ms, polled every 2 ms: each B frame's time and
  // ECG trigger byte, and by sample the lead's R waves (marks[0]) and
  // triggers 1 and 2 (marks[1], marks[2]).
  struct Triggered {
    std::vector<std::pair<int32_t, uint8_t>> frames;
    std::vector<int32_t> marks[3];
  };
  Triggered ReadFramesAndLead(int32_t ms) {
    Triggered t;
    int32_t samples = 0;
    std::vector<uint8_t> out;
    for (int32_t at = 2; at <= ms; at += 2) {
      clock.Advance(2);
      const uint8_t status = Status();
      if (status & 1) {
        EXPECT_EQ(Read(HSimProbe::kFrameAddress, out, HSimProbe::kFrameBytes), HSimProbe::kFrameBytes + 2048);
        t.frames.emplace_back(at, out[2048 + HSimProbe::kTriggerByte]);
      }
      if ((status & 4) == 0) continue;
      EXPECT_EQ(Read(HSimProbe::kEcgAddress, out, HSimProbe::kEcgBlockBytes), HSimProbe::kEcgBlockBytes + 2048);
      for (int32_t i = 0; i < HSimProbe::kEcgSamplesPerBlock; ++i, ++samples) {
        const uint8_t m = out[2048 + 16 * i + 8];
        if (m == 3 || m >= 5) t.marks[0].push_back(samples);
        if (m == 1 || m == 5) t.marks[1].push_back(samples);
        if (m == 2 || m == 6) t.marks[2].push_back(samples);
      }
    }
    return t;
  }
  // The targets every 10 mm and the vessel's centre at the samples the
  // sampling gives; the B line's sample 0 at line byte faceByte.
  void ExpectEchoesAtTheDepthsTheSampleRateGives(int32_t faceByte);
  // One B frame scanned and read, lines after the 2048-byte preamble.
  std::vector<uint8_t> BFrame() {
    WriteWord(0x1FC00 + 4 * 1, 0);
    WriteWord(0x1FC00 + 4 * 15, 5);
    Status();
    clock.Advance(10);
    EXPECT_EQ(Status() & 1, 1);
    std::vector<uint8_t> b;
    EXPECT_EQ(Read(0x20000, b, 0x20000), 0x20000 + 2048);
    WriteWord(0x1FC00 + 4 * 15, 4);
    return b;
  }
  // One B + colour frame scanned and read: its colour frame, lines after
  // the 2048-byte preamble.
  std::vector<uint8_t> ColourFrame() {
    WriteWord(0x1FC00 + 4 * 1, 8);
    WriteWord(0x1FC00 + 4 * 15, 5);
    Status();
    clock.Advance(10);
    EXPECT_EQ(Status() & 3, 3);
    std::vector<uint8_t> b, colour;
    Read(0x20000, b, 0x20000);
    Read(0x20000, colour, 0x20000);
    WriteWord(0x1FC00 + 4 * 15, 4);
    return colour;
  }
  // Flow comes back only from the colour samples between the dots the
  // front end writes; blind: the dots it counts before the face.
  void ExpectFlowOnlyBetweenTheColourDots(int32_t blind);
  FakeClock clock;
  HSimProbe probe;
  intptr_t dev;
  uint8_t answer[64] = {};
};

TEST_F(SimProbeTest, ScansOnlyWhileRegisterFifteenSaysSo) {
  EXPECT_EQ(Status(), 0);
  WriteWord(0x1FC00 + 4 * 1, 8);   // B + colour
  WriteWord(0x1FC00 + 4 * 15, 5);  // run
  ASSERT_EQ(probe.WriteLog().size(), 2u);
  EXPECT_EQ(probe.WriteLog()[1].address, 0x1FC3Cu);
  EXPECT_EQ(probe.Register(15), 5u);
  clock.Advance(9);
  EXPECT_EQ(Status(), 0);
  clock.Advance(1);
  EXPECT_EQ(Status(), 3);
  // A frame waits in the probe until it is read: time passing adds none.
  clock.Advance(100);
  EXPECT_EQ(probe.FramesMade(), 1u);
  std::vector<uint8_t> b, c;
  ASSERT_EQ(Read(0x20000, b, 0x20000), 0x20000 + 2048);
  EXPECT_EQ(Status() & 1, 1) << "the next frame came due meanwhile";
  ASSERT_EQ(Read(0x20000, c, 0x20000), 0x20000 + 2048);
  EXPECT_NE(std::vector<uint8_t>(b.begin() + 2048, b.end()), std::vector<uint8_t>(c.begin() + 2048, c.end()));
  // Each line carries the frame counter (halves exchanged) at byte 2; it
  // started just below its 25-bit wrap.
  EXPECT_EQ(HSimProbe::LineCounter(b.data() + 2048 + 512), (0x1FFFFFFu - 64) & 0x1FFFFFF);
  WriteWord(0x1FC00 + 4 * 15, 4);  // stop
  clock.Advance(100);
  Read(0x20000, b, 0x20000);
  EXPECT_EQ(Status() & 1, 0);
}

TEST_F(SimProbeTest, BLinesEndWhereTheReceiveWindowEnds) {
  for (int32_t samples : {504, 200, 96}) {
    // The front end writes half the window into 0x80EE; nothing written
    // means the whole line.
    if (samples < 504) WriteWord(0x80EC, static_cast<uint32_t>(samples / 2) << 16);
    EXPECT_EQ(probe.SamplesPerLine(), samples);
    WriteWord(0x1FC00 + 4 * 1, 0);
    WriteWord(0x1FC00 + 4 * 15, 5);
    Status();  // the probe starts its frame clock when it is next asked
    clock.Advance(10);
    ASSERT_EQ(Status() & 1, 1) << samples;
    std::vector<uint8_t> b;
    ASSERT_EQ(Read(0x20000, b, 0x20000), 0x20000 + 2048);
    for (int32_t line : {0, 128, 255}) {
      const uint8_t* s = b.data() + 2048 + 512 * line + 8;
      EXPECT_EQ(std::count(s + samples, s + 504, 0), 504 - samples) << samples << " line " << line;
      EXPECT_GT(std::count_if(s, s + samples, [](uint8_t v) { return v != 0; }), samples / 2) << samples;
    }
    WriteWord(0x1FC00 + 4 * 15, 4);
  }
}

// A frame holds the lines the sequence's B slots fire, spread over the whole
// face: each hears the two lines of the face's full set it lies between,
// and the frame's other lines are empty.
class RepeatingSimProbeTest : public SimProbeTest {
 protected:
  RepeatingSimProbeTest() : SimProbeTest([] {
    HSimProbeConfig c = Config();
    c.repeatFrames = true;
    return c;
  }()) {}
};

TEST_F(RepeatingSimProbeTest, FramesHoldTheLinesTheSequenceFiresAcrossTheWholeFace) {
  const auto frame = [this] { return BFrame(); };
  const std::vector<uint8_t> whole = frame();
  EXPECT_EQ(probe.BFrameLines(), Phantom::kLines);
  for (const int32_t lines : {128, 96}) {
    SCOPED_TRACE(lines);
    for (int32_t i = 0; i < lines; ++i)
      WriteWord(static_cast<uint32_t>(4 * (6144 + i)), static_cast<uint32_t>(i) << 24 | (i == 0 ? 1u << 14 : 0u));
    WriteWord(0x8000 + 4 * 3, static_cast<uint32_t>(lines - 1));
    EXPECT_EQ(probe.BFrameLines(), lines);
    const std::vector<uint8_t> spread = frame();
    auto echo = [](const std::vector<uint8_t>& b, int32_t line) {
      const uint8_t* s = b.data() + 2048 + 512 * line + 8;
      return std::vector<uint8_t>(s, s + 504);
    };
    EXPECT_EQ(echo(spread, 0), echo(whole, 0));
    EXPECT_EQ(echo(spread, lines - 1), echo(whole, 255));
    // Clear of the point targets down the middle, which a wider beam (the
    // way between the fired lines) widens.
    for (int32_t i : {1, lines / 4, 3 * lines / 4 + 1}) {
      const double at = i * 255.0 / (lines - 1);
      const auto near = static_cast<int32_t>(at);
      const std::vector<uint8_t> line = echo(spread, i), a = echo(whole, near), b = echo(whole, near + 1);
      int32_t outside = 0;
      double offA = 0, offB = 0;
      for (size_t k = 0; k < line.size(); ++k) {
        outside += line[k] < std::min(a[k], b[k]) || line[k] > std::max(a[k], b[k]) ? 1 : 0;
        offA += std::abs(line[k] - a[k]);
        offB += std::abs(line[k] - b[k]);
      }
      EXPECT_EQ(outside, 0) << "line " << i;
      // Nearer the one it lies nearer to.
      if (at - near < 0.4) {
        EXPECT_LT(offA, offB) << "line " << i;
      }
      if (at - near > 0.6) {
        EXPECT_GT(offA, offB) << "line " << i;
      }
    }
    for (int32_t i : {lines, 255}) EXPECT_EQ(echo(spread, i), std::vector<uint8_t>(504, 0)) << "line " << i;
  }
  // The front end's sequence leaves one edge line of its even count unfired.
  WriteWord(0x8000 + 4 * 3, 126);
  EXPECT_EQ(probe.BFrameLines(), 128);
}

// The scan zoom's window: the frame's lines are fired across its box alone,
// as many as across the face, and only its depths are sampled; without it
// the whole face comes back again.
TEST_F(RepeatingSimProbeTest, TheZoomWindowsLinesAreFiredAcrossItsBoxAndOnlyItsDepthsComeBack) {
  auto samples = [](const std::vector<uint8_t>& b, int32_t line, int32_t from, int32_t to) {
    const uint8_t* s = b.data() + 2048 + 512 * line;
    return std::count_if(s + from, s + to, [](uint8_t v) { return v != 0; });
  };
  // Inside the box's depths (samples 101 to 249 of a line).
  auto boxEcho = [](const std::vector<uint8_t>& b, int32_t line) {
    const uint8_t* s = b.data() + 2048 + 512 * line + 8;
    return std::vector<uint8_t>(s + 101, s + 249);
  };
  const std::vector<uint8_t> whole = BFrame();
  // Lines 64 to 127 of 256, 20 to 50 mm under the face (0.2 mm a sample,
  // the face at byte 8).
  WriteWord(0x8000 + 4 * 65, (127u * 16) << 16 | 64u * 16);
  WriteWord(0x8000 + 4 * 66, 256);
  WriteWord(0x8000 + 4 * 67, 500u << 16 | 200u);
  const std::vector<uint8_t> zoomed = BFrame();
  for (int32_t line : {0, 100, 255}) {
    EXPECT_EQ(samples(zoomed, line, 8, 8 + 99), 0) << "above the box, line " << line;
    EXPECT_GT(samples(zoomed, line, 8 + 101, 8 + 249), 100) << "in the box, line " << line;
    EXPECT_EQ(samples(zoomed, line, 8 + 252, 512), 0) << "below the box, line " << line;
  }
  // The first and last lines are the box's edges; one between them hears
  // the two of the face's lines it lies between, a quarter of a face line
  // on from the one before it.
  EXPECT_EQ(boxEcho(zoomed, 0), boxEcho(whole, 64));
  EXPECT_EQ(boxEcho(zoomed, 255), boxEcho(whole, 127));
  for (int32_t i : {1, 128, 201}) {
    const double at = 64 + i * 63.0 / 255;
    const auto near = static_cast<int32_t>(at);
    const std::vector<uint8_t> line = boxEcho(zoomed, i), a = boxEcho(whole, near), b = boxEcho(whole, near + 1);
    int32_t outside = 0;
    for (size_t k = 0; k < line.size(); ++k) outside += line[k] < std::min(a[k], b[k]) || line[k] > std::max(a[k], b[k]) ? 1 : 0;
    EXPECT_EQ(outside, 0) << "line " << i;
  }
  EXPECT_NE(boxEcho(zoomed, 128), boxEcho(zoomed, 132)) << "the box's lines are not repeated";
  for (int32_t word : {65, 66, 67}) WriteWord(0x8000 + 4 * static_cast<uint32_t>(word), 0);
  const std::vector<uint8_t> again = BFrame();
  for (int32_t line : {0, 100, 255}) EXPECT_GT(samples(again, line, 8, 512), 400) << "line " << line;
  EXPECT_EQ(boxEcho(again, 0), boxEcho(whole, 0));
}

// The probe samples at 40 MHz over the divisors the front end writes into
// control words 14 (B and M) and 15 (colour) and its own decimation: the
// targets every 10 mm and the vessel's centre lie at the samples that
// sampling gives, as sound at 1540 m/s takes it there and back.
void SimProbeTest::ExpectEchoesAtTheDepthsTheSampleRateGives(int32_t faceByte) {
  struct Case {
    uint32_t bDivisor, colourDivisor;
    double bMm, colourMm;
  };
  for (const Case& c : {Case{0, 0, 0.2, 504 * 0.2 / 256}, Case{1, 10, 0.154, 0.385}, Case{2, 12, 0.308, 0.462}}) {
    SCOPED_TRACE(c.bDivisor);
    if (c.bDivisor) WriteWord(0x8000 + 4 * 14, c.bDivisor);
    if (c.colourDivisor) WriteWord(0x8000 + 4 * 15, c.colourDivisor);
    EXPECT_NEAR(probe.SampleMm(), c.bMm, 1e-9);
    EXPECT_NEAR(probe.ColourSampleMm(), c.colourMm, 1e-9);
    WriteWord(0x1FC00 + 4 * 1, 8);  // B + colour
    WriteWord(0x1FC00 + 4 * 15, 5);
    Status();
    clock.Advance(10);
    ASSERT_EQ(Status() & 3, 3);
    std::vector<uint8_t> b, colour;
    ASSERT_EQ(Read(0x20000, b, 0x20000), 0x20000 + 2048);
    ASSERT_EQ(Read(0x20000, colour, 0x20000), 0x20000 + 2048);
    // B: the brightest sample near each target on the middle line.
    const uint8_t* line = b.data() + 2048 + 512 * (Phantom::kLines / 2) + faceByte;
    for (int32_t k = 1; k <= 10 && 10.0 * k / c.bMm < Phantom::kLineBytes - faceByte - 4; ++k) {
      const auto at = static_cast<int32_t>(std::lround(10.0 * k / c.bMm));
      const auto peak = std::max_element(line + at - 4, line + at + 5) - line;
      EXPECT_NEAR(peak, at, 1) << "target " << k;
    }
    // Colour: the middle of the samples that carry flow on the middle line.
    const uint8_t* power = colour.data() + 2048 + 512 * (Phantom::kLines / 2) + 256;
    std::vector<int32_t> flow;
    for (int32_t k = 0; k < 256; ++k)
      if (power[k] > 100) flow.push_back(k);
    ASSERT_FALSE(flow.empty());
    const double middle = (flow.front() + flow.back()) / 2.0;
    const double x = (Phantom::kLines / 2 - (Phantom::kLines - 1) / 2.0) * Phantom::kPitchMm;
    EXPECT_NEAR(middle * c.colourMm, Phantom::kVesselDepthMm + Phantom::kVesselTilt * x, c.colourMm);
    WriteWord(0x1FC00 + 4 * 15, 4);
  }
}

// The wide view's hand: each B frame after it starts stands a step further
// along the tissue, the first already one; a new pace goes on from where
// the hand stands (none: it stands there), and stopped it is back at the
// start.
TEST_F(SimProbeTest, TheSlidingHandMovesAStepAFrameAndChangesPaceWhereItStands) {
  ASSERT_EQ(probe.BFrameLines(), Phantom::kLines) << "a frame line is a line of the face's full set";
  const std::vector<uint8_t> start = BFrame();
  // The lines the frame shows from the start's: the shift whose lines
  // differ least (the receiver's noise moves each sample by a step or two).
  const auto shown = [&](const std::vector<uint8_t>& f) {
    int32_t best = -1;
    double bestOff = 1e9;
    for (int32_t shift = 0; shift <= 40; ++shift) {
      double off = 0;
      for (int32_t i = 0; i + shift < Phantom::kLines; ++i)
        for (int32_t j = Phantom::kHeaderBytes; j < Phantom::kLineBytes; ++j)
          off += std::abs(f[2048 + static_cast<size_t>(i) * Phantom::kLineBytes + j] -
                          start[2048 + static_cast<size_t>(i + shift) * Phantom::kLineBytes + j]);
      off /= (Phantom::kLines - shift) * (Phantom::kLineBytes - Phantom::kHeaderBytes);
      if (off < bestOff) best = shift, bestOff = off;
    }
    EXPECT_LT(bestOff, 2.5) << "no shift of the start's lines";
    return best;
  };
  probe.SetSliding(8, 64);
  EXPECT_EQ(shown(BFrame()), 8);
  EXPECT_EQ(shown(BFrame()), 16);
  probe.ChangeSlidePace(0, 0);
  EXPECT_EQ(shown(BFrame()), 16) << "held still where it stands";
  EXPECT_EQ(shown(BFrame()), 16);
  probe.ChangeSlidePace(4, 64);
  EXPECT_EQ(shown(BFrame()), 20) << "a new pace from where it stands";
  probe.SetSliding(0, 0);
  EXPECT_EQ(shown(BFrame()), 0) << "stopped, back at the start";
}

// With fewer frame lines than the face's full set, the hand's way of span
// frame lines ends between two lines of the full set: it gets there with
// its last whole step and stands, and no move of a part of a step follows.
// Each frame's counter tells its steps along.
TEST_F(SimProbeTest, TheSlidingHandEndsItsWayWithAWholeStep) {
  constexpr int32_t kLines = 128, kPace = 8, kSteps = 8;
  for (int32_t i = 0; i < kLines; ++i)
    WriteWord(static_cast<uint32_t>(4 * (6144 + i)), static_cast<uint32_t>(i) << 24 | (i == 0 ? 1u << 14 : 0u));
  WriteWord(0x8000 + 4 * 3, static_cast<uint32_t>(kLines - 1));
  ASSERT_EQ(probe.BFrameLines(), kLines);
  const uint32_t before = HSimProbe::LineCounter(BFrame().data() + 2048);
  probe.SetSliding(kPace, kSteps * kPace);
  EXPECT_EQ(probe.SlideStepsAt(before), 0) << "a frame from before the start";
  for (int32_t step = 1; step <= kSteps + 2; ++step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(probe.SlideEnded(), step > kSteps) << "the hand's way ends after its steps";
    const uint32_t counter = HSimProbe::LineCounter(BFrame().data() + 2048);
    EXPECT_EQ(probe.SlideStepsAt(counter), std::min(step, kSteps));
  }
  EXPECT_TRUE(probe.SlideEnded());
}

TEST_F(SimProbeTest, EchoesLieAtTheDepthsItsSampleRateGives) {
  // A linear probe takes the header's bytes before its face.
  ExpectEchoesAtTheDepthsTheSampleRateGives(Phantom::kHeaderBytes);
}

// A convex probe's lines start on its face, as its colour lines do: the
// header stands in place of the first samples, and every echo lies at the
// line byte of its sample.
class ConvexSimProbeTest : public SimProbeTest {
 protected:
  ConvexSimProbeTest() : SimProbeTest(ConvexConfig()) {}
  static HSimProbeConfig ConvexConfig() {
    HSimProbeConfig c = Config();
    c.probeId = 33;
    return c;
  }
};

TEST_F(ConvexSimProbeTest, EchoesLieAtTheDepthsItsSampleRateGivesFromTheFace) {
  ExpectEchoesAtTheDepthsTheSampleRateGives(0);
}

// Flow comes back only along the lines the colour firings fire: the
// sequence's ensemble words name entries of the colour transmit table,
// whose directions point along the fan. Before any firing is written the
// whole frame carries its flow.
TEST_F(ConvexSimProbeTest, FlowComesOnlyFromTheLinesTheColourFiringsFire) {
  const auto& models = SimulatedProbes();
  const auto convex = std::find_if(models.begin(), models.end(), [](const HSimProbeModel& m) { return m.id == 33; });
  ASSERT_NE(convex, models.end());
  const double lineAngle = ScanHeadOf(&*convex).lineAngle;
  ASSERT_GT(lineAngle, 0.0);
  // Colour transmit entry k along picture line 8k (its direction's sine
  // and cosine in Q14).
  for (int32_t k = 0; k < 32; ++k) {
    const double a = (8.0 * k - (Phantom::kLines - 1) / 2.0) * lineAngle;
    const auto low = static_cast<uint16_t>(static_cast<int16_t>(std::lround(16384 * std::sin(a))));
    const auto high = static_cast<uint16_t>(static_cast<int16_t>(std::lround(16384 * std::cos(a))));
    WriteWord(4 * (4864 + k), static_cast<uint32_t>(high) << 16 | low);
  }
  // The lines with flow in a colour frame: those whose power rises above
  // the noise anywhere.
  auto flowLines = [&] {
    const std::vector<uint8_t> colour = ColourFrame();
    std::vector<int32_t> lines;
    for (int32_t i = 0; i < Phantom::kLines; ++i) {
      const uint8_t* power = colour.data() + 2048 + 512 * i + 256;
      if (std::any_of(power, power + 256, [](uint8_t v) { return v > 100; })) lines.push_back(i);
    }
    return lines;
  };
  const std::vector<int32_t> all = flowLines();
  ASSERT_GT(all.size(), 150u) << "the vessel crosses the fan";
  // Ensemble firings of entries 12..17 (lines 96..136), a pre-firing of
  // entry 30 before them.
  const std::vector<uint32_t> words = {112u | 30u << 24, 32u | 12u << 24 | 1u << 15, 32u | 13u << 24, 32u | 14u << 24,
                                       32u | 15u << 24, 32u | 16u << 24, 160u | 17u << 24};
  for (size_t i = 0; i < words.size(); ++i) WriteWord(static_cast<uint32_t>(4 * (6144 + i)), words[i]);
  WriteWord(0x8000 + 4 * 3, static_cast<uint32_t>(words.size() - 1));
  const std::vector<int32_t> fired = flowLines();
  ASSERT_FALSE(fired.empty()) << "no flow along the lines fired";
  EXPECT_GE(fired.front(), 96 - 4);
  EXPECT_LE(fired.back(), 136 + 4);
  EXPECT_GT(fired.size(), 30u);
}

void SimProbeTest::ExpectFlowOnlyBetweenTheColourDots(int32_t blind) {
  // The first and last colour samples with flow on any line (-1 for none).
  auto flowSamples = [&] {
    const std::vector<uint8_t> colour = ColourFrame();
    int32_t first = -1, last = -1;
    for (int32_t i = 0; i < Phantom::kLines; ++i)
      for (int32_t k = 0; k < 256; ++k)
        if (colour[2048 + 512 * static_cast<size_t>(i) + 256 + static_cast<size_t>(k)] > 100) {
          if (first < 0 || k < first) first = k;
          last = std::max(last, k);
        }
    return std::pair{first, last};
  };
  const auto [top, bottom] = flowSamples();
  ASSERT_GT(bottom, top + 10) << "the vessel crosses the colour lines";
  // The front end's dots: two a colour sample (the path halves them), after
  // the blind ones; the box's depth in 420ths of a depth of 200 samples, the
  // whole depth on a probe without a blind area.
  auto sample = [&](int32_t from, int32_t to) {
    WriteWord(0x8000 + 4 * 68, static_cast<uint32_t>(2 * to + blind) << 16 | static_cast<uint32_t>(2 * from + blind));
    WriteWord(0x8000 + 4 * 69, blind > 0 ? static_cast<uint32_t>(to * 420 / 200) << 16 | static_cast<uint32_t>(from * 420 / 200)
                                         : 420u << 16);
    return flowSamples();
  };
  const int32_t middle = (top + bottom) / 2;
  const auto [from, to] = sample(middle, bottom + 20);
  EXPECT_NEAR(from, middle, 1) << "the box's top cuts the vessel";
  EXPECT_EQ(to, bottom);
  EXPECT_EQ(sample(bottom + 10, bottom + 60).first, -1) << "a box below the vessel holds no flow";
}

TEST_F(SimProbeTest, FlowComesOnlyFromTheColourDotsPastTheBlindArea) { ExpectFlowOnlyBetweenTheColourDots(5); }

TEST_F(ConvexSimProbeTest, FlowComesOnlyFromTheColourDotsCountedFromTheFace) { ExpectFlowOnlyBetweenTheColourDots(0); }

// CW has no pulses: the probe samples CW at the rate whose period (in 40-MHz
// ticks) the front end writes where a pulsed mode's Zivudid period goes, and
// at its own rate while none is written. Blocks of 256 samples come at it.
// B with colour M and M: each block of flow along the M line (tagged in its
// first two samples) comes right before the M block of the same moments;
// the flow is still (0x7F) outside the vessel and moves inside it.
TEST_F(SimProbeTest, ColourMSendsTheFlowAlongTheMLineBeforeEachMBlock) {
  WriteWord(0x1FC00 + 4 * 1, 20);
  WriteWord(0x1FC00 + 4 * 15, 5);
  std::vector<std::vector<uint8_t>> blocks;
  for (int32_t step = 0; step < 400 && blocks.size() < 6; ++step) {
    clock.Advance(1);
    std::vector<uint8_t> out;
    while ((Status() & 2) && blocks.size() < 6) {
      Read(0x60000, out, HSimProbe::kMBlockBytes);
      blocks.emplace_back(out.begin() + 2048, out.begin() + 2048 + HSimProbe::kMBlockBytes);
    }
  }
  ASSERT_EQ(blocks.size(), 6u);
  for (size_t i = 0; i < blocks.size(); ++i) {
    const bool flow = i % 2 == 0;
    EXPECT_EQ(blocks[i][0], flow ? kFlowBlockTag[0] : 0) << i;
    EXPECT_EQ(blocks[i][1], flow ? kFlowBlockTag[1] : 0) << i;
  }
  // The first line of a flow block: still in front of the vessel, moving in it.
  int32_t moving = 0, stillBefore = 0;
  for (int32_t j = 2; j < 512; ++j) {
    if (blocks[0][j] != 0x7F) ++moving;
    else if (moving == 0) ++stillBefore;
  }
  EXPECT_GT(moving, 10) << "no flow where the M line crosses the vessel";
  EXPECT_GT(stillBefore, 50) << "flow before the vessel";
  WriteWord(0x1FC00 + 4 * 15, 4);
  Status();
}

TEST_F(SimProbeTest, CwBlocksComeAtTheSampleRateTheSequenceSets) {
  struct Case {
    uint32_t ticks;
    double rateHz;
  };
  for (const Case& c : {Case{0, Phantom::kCwPrfHz}, Case{400, 100000.0}, Case{300, 4e7 / 300}}) {
    SCOPED_TRACE(c.ticks);
    WriteWord(0x8000 + 4 * 2, c.ticks);
    WriteWord(0x1FC00 + 4 * 1, 4);  // CW
    WriteWord(0x1FC00 + 4 * 15, 5);
    const int32_t before = probe.TimeLineBlocksMade();
    clock.Advance(250);
    std::vector<uint8_t> out;
    for (int32_t reads = 0; (Status() & 2) && reads < 1000; ++reads) Read(0x60000, out, 2048);
    const int64_t blockUs = std::llround(256 * 1e6 / c.rateHz);
    EXPECT_EQ(probe.TimeLineBlocksMade() - before, 250000 / blockUs);
    WriteWord(0x1FC00 + 4 * 15, 4);
    Status();
  }
}

// Two ECG triggers a beat (delays 100 and 180 ms after the R wave): a B
// frame only at the frame slot after each delay, saying in its second byte
// which trigger it answers, and the lead marking both triggers, 40 samples
// apart, once a beat. Without the trigger every slot makes a frame again.
TEST_F(SimProbeTest, TwoTriggersABeatMakeTheirFramesAndAreMarkedOnTheLead) {
  WriteWord(0x1FC00 + 4 * 1, 0);  // B
  WriteWord(0x1FC00 + 4 * 15, 5);
  const uint32_t dual = 1u | 2u << HSimProbe::kTriggerShift | 10u << HSimProbe::kDelayAShift |
                        18u << HSimProbe::kDelayBShift;
  WriteWord(0x1FC00 + 4 * HSimProbe::kEcgChannelRegister, dual);
  const Triggered t = ReadFramesAndLead(2400);
  const auto& frames = t.frames;
  const auto& marks = t.marks;
  // Three beats: six frames, the triggers in turn, 80 ms from the first
  // to the second and 720 ms on to the next beat's first, each within a
  // frame slot (10 ms).
  ASSERT_GE(frames.size(), 5u) << ::testing::PrintToString(frames);
  ASSERT_LE(frames.size(), 6u) << ::testing::PrintToString(frames);
  for (size_t i = 0; i + 1 < frames.size(); ++i) {
    SCOPED_TRACE(::testing::PrintToString(frames));
    ASSERT_TRUE(frames[i].second == 1 || frames[i].second == 2);
    EXPECT_EQ(frames[i + 1].second, 3 - frames[i].second) << "the triggers alternate";
    const int32_t gap = frames[i + 1].first - frames[i].first;
    EXPECT_NEAR(gap, frames[i].second == 1 ? 80 : 720, 10);
  }
  ASSERT_GE(marks[0].size(), 2u);
  ASSERT_EQ(marks[1].size(), marks[2].size());
  ASSERT_GE(marks[1].size(), 2u);
  for (size_t b = 0; b < marks[1].size(); ++b) {
    EXPECT_EQ(marks[2][b] - marks[1][b], 40) << "80 ms apart at 2 ms a sample";
    EXPECT_EQ((marks[1][b] - marks[0][0] + 400) % 400, 50) << "100 ms after the R wave";
  }
  // Untriggered, every slot makes an untagged frame.
  WriteWord(0x1FC00 + 4 * HSimProbe::kEcgChannelRegister, 1);
  const Triggered untriggered = ReadFramesAndLead(100);
  EXPECT_GE(std::count_if(untriggered.frames.begin(), untriggered.frames.end(), [](const auto& f) { return f.second == 0; }),
            9);
  WriteWord(0x1FC00 + 4 * HSimProbe::kEcgChannelRegister, 0);
  WriteWord(0x1FC00 + 4 * 15, 4);
}

// The marker without a trigger to scan by (a single trigger switched off,
// delay A 100 ms): the lead marks the trigger's point once a beat, 100 ms
// after the R wave, while every frame slot still makes an untagged frame;
// without the marker bit the same delay marks nothing.
TEST_F(SimProbeTest, TheMarkerMarksTheTriggerOnTheLeadWithoutTriggeringTheFrames) {
  WriteWord(0x1FC00 + 4 * 1, 0);  // B
  WriteWord(0x1FC00 + 4 * 15, 5);
  const uint32_t delayA = 10u << HSimProbe::kDelayAShift | 10u << HSimProbe::kConstantShift;
  for (const bool marker : {true, false}) {
    SCOPED_TRACE(marker ? "marker" : "no marker");
    WriteWord(0x1FC00 + 4 * HSimProbe::kEcgChannelRegister, 1u | delayA | (marker ? HSimProbe::kMarkerBit : 0u));
    const Triggered t = ReadFramesAndLead(2400);
    const std::vector<int32_t>& waves = t.marks[0];
    const std::vector<int32_t>& triggers = t.marks[1];
    EXPECT_TRUE(t.marks[2].empty()) << "one trigger a beat";
    const auto tagged = std::count_if(t.frames.begin(), t.frames.end(), [](const auto& f) { return f.second != 0; });
    EXPECT_GE(t.frames.size(), 200u) << "every frame slot";
    EXPECT_EQ(tagged, 0);
    ASSERT_GE(waves.size(), 2u);
    if (!marker) {
      EXPECT_TRUE(triggers.empty()) << ::testing::PrintToString(triggers);
      continue;
    }
    ASSERT_GE(triggers.size(), 2u);
    for (int32_t at : triggers) EXPECT_EQ((at - waves[0] + 400) % 400, 50) << "100 ms after the R wave";
  }
  WriteWord(0x1FC00 + 4 * HSimProbe::kEcgChannelRegister, 0);
  WriteWord(0x1FC00 + 4 * 15, 4);
}

// With its ECG channel on the probe sends the lead in blocks of 48 samples
// every 96 ms (500 Hz), counted on from block to block: the R wave marked
// once a beat, on the beat's highest sample. Off, no block comes.
// The biplane probe's arrays take turns: each B frame says its plane in
// the byte the ECG triggers use, and the two planes' frames differ.
class BiplaneSimProbeTest : public SimProbeTest {
 protected:
  BiplaneSimProbeTest() : SimProbeTest([] {
    HSimProbeConfig c = Config();
    c.probeId = 150;
    return c;
  }()) {}
};

TEST_F(BiplaneSimProbeTest, FramesAlternateBetweenTheTwoPlanes) {
  WriteWord(0x1FC00 + 4 * 1, 0);  // B
  WriteWord(0x1FC00 + 4 * 15, 5);
  std::vector<std::vector<uint8_t>> frames;
  std::vector<uint8_t> out;
  for (int32_t ms = 2; ms <= 60 && frames.size() < 4; ms += 2) {
    clock.Advance(2);
    if ((Status() & 1) == 0) continue;
    ASSERT_EQ(Read(HSimProbe::kFrameAddress, out, HSimProbe::kFrameBytes), HSimProbe::kFrameBytes + 2048);
    frames.emplace_back(out.begin() + 2048, out.begin() + 2048 + HSimProbe::kFrameBytes);
  }
  ASSERT_EQ(frames.size(), 4u);
  for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i][HSimProbe::kTriggerByte], 1 + i % 2) << i;
  // 8 mm from the middle, 30 mm down, the first plane runs along the
  // vessel's lumen and the second crosses tissue.
  for (size_t i : {0u, 2u})
    EXPECT_LT(MeanOf(frames[i], LineOfX(7), LineOfX(9), 29.5, 30.5),
              MeanOf(frames[i + 1], LineOfX(7), LineOfX(9), 29.5, 30.5) - 30)
        << i;
}

TEST_F(SimProbeTest, TheEcgChannelSendsTheLeadWithItsRWavesMarked) {
  WriteWord(0x1FC00 + 4 * 1, 0);  // B
  WriteWord(0x1FC00 + 4 * 15, 5);
  clock.Advance(200);
  EXPECT_EQ(Status() & 4, 0) << "no ECG without its channel";
  WriteWord(0x1FC00 + 4 * HSimProbe::kEcgChannelRegister, 1);
  std::vector<uint8_t> lead, out;
  for (int32_t ms = 0; ms < 2400; ms += 8) {
    clock.Advance(8);
    if ((Status() & 4) == 0) continue;
    ASSERT_EQ(Read(HSimProbe::kEcgAddress, out, HSimProbe::kEcgBlockBytes), HSimProbe::kEcgBlockBytes + 2048);
    lead.insert(lead.end(), out.begin() + 2048, out.begin() + 2048 + HSimProbe::kEcgBlockBytes);
  }
  EXPECT_EQ(probe.EcgBlocksMade(), 25);
  ASSERT_EQ(lead.size(), 25u * HSimProbe::kEcgBlockBytes);
  std::vector<int32_t> marks;
  uint16_t highest = 0;
  for (int32_t i = 0; i < 25 * 48; ++i) {
    const uint8_t* sample = lead.data() + 16 * i;
    EXPECT_EQ(GetLE32(sample + 2), static_cast<uint32_t>(i)) << i;
    const uint16_t value = GetLE16(sample + 12);
    EXPECT_LT(value, 1024);
    highest = std::max(highest, value);
    if (sample[8] == 3) marks.push_back(i);
  }
  ASSERT_EQ(marks.size(), 3u);
  EXPECT_EQ(marks[1] - marks[0], 400);
  EXPECT_EQ(marks[2] - marks[1], 400);
  for (int32_t m : marks) EXPECT_EQ(GetLE16(lead.data() + 16 * m + 12), highest) << m;
  WriteWord(0x1FC00 + 4 * HSimProbe::kEcgChannelRegister, 0);
  if (Status() & 4) Read(HSimProbe::kEcgAddress, out, HSimProbe::kEcgBlockBytes);
  clock.Advance(300);
  EXPECT_EQ(Status() & 4, 0) << "the lead goes on with its channel off";
  EXPECT_EQ(probe.EcgBlocksMade(), 25);
  WriteWord(0x1FC00 + 4 * 15, 4);
}

TEST_F(SimProbeTest, TakesAnFpgaImageAfterAConfigurationPulse) {
  Request(16);
  Request(19);
  EXPECT_EQ(answer[0], 0);
  Request(18, 1);
  Request(18, 0);
  Request(18, 1);
  Request(19);
  EXPECT_EQ(answer[0], 1);
  Request(20);
  EXPECT_EQ(answer[0], 0);
  uint8_t image[1000] = {};
  probe.BulkWrite(dev, 0x02, image, 1000, 1000);
  Request(20);
  EXPECT_EQ(answer[0], 1);
  Request(17);
  EXPECT_EQ(probe.FpgaBytes(), 1000);
  EXPECT_EQ(Request(64), 1);
  EXPECT_EQ(answer[0], 5);
}

TEST_F(SimProbeTest, SwitchesInjectTheFaultsAProbeLinkMeets) {
  WriteWord(0x1FC00 + 4 * 1, 7);  // B + PW
  WriteWord(0x1FC00 + 4 * 15, 5);
  clock.Advance(64);
  ASSERT_EQ(Status(), 3);
  std::vector<uint8_t> out;
  probe.InjectDroppedPackages(1);
  EXPECT_EQ(Read(0x60000, out, 2048), 2048 + 1024) << "a dropped package comes back short";
  probe.InjectTimeouts(1);
  EXPECT_EQ(Read(0x20000, out, 0x20000), USB_TIMED_OUT);
  probe.InjectShortReads(1);
  EXPECT_LT(Read(0x20000, out, 0x20000), 0x20000);
  probe.InjectFfFrames(1);
  clock.Advance(40);
  Status();
  Read(0x20000, out, 0x20000);
  EXPECT_EQ(out[2048], 0x7F);
  EXPECT_GE(std::count(out.begin() + 2048, out.end(), 0xFF), 0x20000 - 1);
  probe.SetLost(true);
  EXPECT_EQ(Request(50), 2);
  EXPECT_EQ(answer[1], '8');
  EXPECT_LT(Read(0x20000, out, 0x20000), 0);
  probe.SetLost(false);
  probe.PressButton();
  EXPECT_EQ(Status() & 8, 8);
}

// The status poller waits as long as the probe's status stays as it is:
// until the next frame is due, a little while when nothing scans, and its
// own poll period whenever something waits to be read, the probe is lost
// or the clock is one a test drives.
class HostClockSimProbeTest : public SimProbeTest {
 protected:
  static HSimProbeConfig Config(int32_t periodUs) {
    HSimProbeConfig c = SimProbeTest::Config();
    c.bFramePeriodUs = periodUs;
    return c;
  }
  explicit HostClockSimProbeTest(int32_t periodUs = 5000)
      : SimProbeTest(Config(periodUs), &HOperationSystem::HostMonotonicClock()) {}
  void Scan() {
    WriteWord(0x1FC00 + 4 * 1, 0);  // B
    WriteWord(0x1FC00 + 4 * 15, 5);
  }
};

TEST_F(HostClockSimProbeTest, TheStatusPollWaitsUntilTheNextFrameIsDue) {
  EXPECT_EQ(probe.StatusQuietMs(dev, 2), 10) << "not scanning";
  EXPECT_EQ(probe.StatusQuietMs(dev + 1000, 2), 2) << "not one of its devices";
  Scan();
  EXPECT_EQ(Status() & 1, 0);
  const int32_t quiet = probe.StatusQuietMs(dev, 2);
  EXPECT_GE(quiet, 0);
  EXPECT_LE(quiet, 5) << "the frame is due within its period";
  probe.SetLost(true);
  EXPECT_EQ(probe.StatusQuietMs(dev, 2), 2);
  probe.SetLost(false);
  probe.PressButton();
  EXPECT_EQ(probe.StatusQuietMs(dev, 2), 2) << "the button waits in the status";
}

class HostClockSimProbeQuickFrames : public HostClockSimProbeTest {
 protected:
  HostClockSimProbeQuickFrames() : HostClockSimProbeTest(1) {}
};

TEST_F(HostClockSimProbeQuickFrames, AFrameWaitingToBeReadKeepsThePollAtItsPace) {
  Scan();
  while ((Status() & 1) == 0) {
  }
  EXPECT_EQ(probe.StatusQuietMs(dev, 2), 2);
  std::vector<uint8_t> out;
  ASSERT_EQ(Read(0x20000, out, 0x20000), 0x20000 + 2048);
  EXPECT_LE(probe.StatusQuietMs(dev, 2), 1) << "the next one is due at once";
}

TEST_F(SimProbeTest, OnAClockATestDrivesTheStatusPollKeepsItsPace) {
  EXPECT_EQ(probe.StatusQuietMs(dev, 2), 2);
  WriteWord(0x1FC00 + 4 * 15, 5);
  Status();
  EXPECT_EQ(probe.StatusQuietMs(dev, 3), 3);
}

TEST(SimProbeSequence, SlotsLastTheirKindsPeriodAndIdleRunsThatOfTheSlotBefore) {
  std::vector<uint32_t> ctrl(256, 0), ram(8192, 0);
  ctrl[1] = 100;  // B and M slots
  ctrl[2] = 1000;  // colour and Zivudid slots
  const uint32_t b = 0x00, bFirst = 0x4000, idle = 0x40, colour = 0x20, zivudid = 0x30, m = 0x70;
  struct Case {
    const char* what;
    std::vector<uint32_t> words;
    int32_t slots;
    int64_t ticks;
    int32_t frames;
    int32_t pulses;
  };
  const Case cases[] = {
      {"B frame, 3 idle at the B period", {bFirst, b, (2u << 24) + idle}, 5, 500, 1, 0},
      {"colour then its idle run at the colour period", {bFirst, colour, (1u << 24) + idle}, 4, 3100, 1, 0},
      {"firings before the ensemble are colour slots: opening the colour frame or after colour",
       {bFirst, m + 0x8000, colour, m, (1u << 24) + idle, bFirst, m}, 8, 5300, 2, 0},
      {"a Zivudid word repeated 4 times", {(3u << 24) + zivudid, m}, 5, 4100, 0, 4},
      {"the slot count ends the pass inside a run", {bFirst, (9u << 24) + idle, bFirst}, 4, 400, 1, 0},
      {"the slot count ends the pass inside a Zivudid burst", {bFirst, (9u << 24) + zivudid}, 4, 3100, 1, 3},
      {"two frames", {bFirst, b, bFirst, b}, 4, 400, 2, 0},
      {"idle after a Zivudid burst opens the next B lines at the B period", {zivudid, (1u << 24) + idle, bFirst}, 4,
       1300, 1, 1},
  };
  for (const Case& c : cases) {
    std::fill(ram.begin(), ram.end(), 0);
    std::copy(c.words.begin(), c.words.end(), ram.begin() + 6144);
    ctrl[3] = static_cast<uint32_t>(c.slots - 1);
    const HSimProbe::SequenceTiming t = HSimProbe::PlaySequence(ctrl.data(), ram.data());
    EXPECT_EQ(t.slots, c.slots) << c.what;
    EXPECT_EQ(t.ticks, c.ticks) << c.what;
    EXPECT_EQ(t.bFrames, c.frames) << c.what;
    EXPECT_EQ(t.zivudidPulses, c.pulses) << c.what;
  }
}

}  // namespace

// The mechanical volume probe: it answers its two-byte model code, and in
// scan mode 15 (4D) or 14 (static 3D) it sweeps as its motor register says,
// one volume package a frame, each slice in turn and only after the one
// before was read; the point range's last sample ends each line. A new
// motor word starts the sweep again.
class VolumeSimProbeTest : public SimProbeTest {
 protected:
  VolumeSimProbeTest() : SimProbeTest(VolumeConfig()) {}
  static HSimProbeConfig VolumeConfig() {
    HSimProbeConfig c = Config();
    const HSimProbeModel* model = FindSimulatedProbe(216);
    c.probeId = model ? model->id : 0;
    c.probeCode = model ? model->code : 0;
    return c;
  }
  void Register(int32_t r, uint32_t v) { WriteWord(HSimProbe::kRegisterBase + 4 * r, v); }
  // The package of the frame now waiting (without the preamble).
  std::vector<uint8_t> Package() {
    std::vector<uint8_t> f;
    EXPECT_EQ(Read(HSimProbe::kFrameAddress, f, HSimProbe::kFrameBytes), HSimProbe::kFrameBytes + 2048);
    return {f.begin() + 2048, f.end()};
  }
};

TEST_F(VolumeSimProbeTest, SweepsAsItsMotorSaysOneSliceAFrame) {
  ASSERT_EQ(Request(64), 2);
  EXPECT_EQ(answer[0] | answer[1] << 8, 10450) << "the volume probe's model code";
  Register(HSimProbe::kVolumeMotorRegister, 40 | 1 << 8);  // 40 degrees, quality 1
  Register(HSimProbe::kVolumePointRangeRegister, 299u << 16);
  Register(1, 15);
  Register(15, 5);
  ASSERT_TRUE(probe.IsSweeping());
  EXPECT_EQ(probe.SweepSlices(), HSimVolumeProbe::kSlicesByQuality[1]);
  constexpr int64_t kSliceUs = 128 * 50;
  clock.AdvanceUs(3 * kSliceUs);
  std::vector<uint32_t> positions;
  for (int32_t i = 0; i < 3; ++i) {
    ASSERT_EQ(Status() & 1, 1) << "slice " << i << " waits";
    const std::vector<uint8_t> p = Package();
    EXPECT_EQ(p[0], i) << "the slices in order, none left out";
    EXPECT_EQ(p[4], 0x81) << "a 4D package";
    const uint32_t lineBytes = (p[16] | p[17] << 8) * 4u;
    EXPECT_EQ(lineBytes, 8u + 2u * 300u) << "each line ends at the window's last sample";
    positions.push_back((p[64 + 4] | p[64 + 5] << 8) & 0x3FFF);
  }
  EXPECT_LT(positions[0], positions[1]) << "the motor moves on";
  EXPECT_EQ(Status() & 1, 0) << "the next slice is not due yet";
  EXPECT_EQ(probe.VolumeSlicesRead(), 3u);
  // A new splay starts the sweep again at its first slice.
  Register(HSimProbe::kVolumeMotorRegister, 20 | 1 << 8);
  clock.AdvanceUs(kSliceUs);
  ASSERT_EQ(Status() & 1, 1);
  EXPECT_EQ(Package()[0], 0);
  // Back in B the probe sweeps no more.
  Register(1, 0);
  EXPECT_FALSE(probe.IsSweeping());
}

// The motor's plan, once loaded, sweeps in place of the motor register:
// its angle, frames and frame time; another plan starts the sweep again,
// and the motor state says a plan runs.
TEST_F(VolumeSimProbeTest, ALoadedMotorPlanSetsTheSweepInPlaceOfTheRegister) {
  auto plan = [&](float angle, uint32_t frames, uint32_t frameClocks, uint32_t stepClocks) {
    float step = 0.05F;
    uint32_t words[HSimProbe::kMotorPlanWords] = {1, 10000000, 0, 0, frames, frameClocks, stepClocks, 0};
    std::memcpy(&words[2], &step, 4);
    std::memcpy(&words[3], &angle, 4);
    for (int32_t i = 0; i < HSimProbe::kMotorPlanWords; ++i) WriteWord(HSimProbe::kMotorPlanAddress + 4 * i, words[i]);
  };
  auto state = [&] {
    std::vector<uint8_t> f;
    Read(HSimProbe::kMotorStateAddress, f, 4);
    return f.size() >= 2052 ? f[2048] : 0xFF;
  };
  Register(HSimProbe::kVolumeMotorRegister, 45 | 2 << 8);
  EXPECT_EQ(state(), 0) << "no plan, no motor";
  plan(45.0F, 58, 64000, 4280);
  EXPECT_EQ(state() & 1, 1);
  Register(1, 15);
  Register(15, 5);
  HSimProbe::VolumeSweep sweep = probe.CurrentVolumeSweep();
  ASSERT_TRUE(sweep.running);
  EXPECT_TRUE(sweep.fromPlan);
  EXPECT_EQ(sweep.slices, 58) << "the plan's frames, not the quality's 61";
  EXPECT_EQ(sweep.slicePeriodUs, 6400) << "64000 clocks of 10 MHz";
  EXPECT_DOUBLE_EQ(sweep.sweepDeg, 45.0);
  clock.AdvanceUs(2 * sweep.slicePeriodUs);
  ASSERT_EQ(Status() & 1, 1);
  EXPECT_EQ(Package()[0], 0);
  plan(30.0F, 39, 128000, 4280);
  sweep = probe.CurrentVolumeSweep();
  EXPECT_EQ(sweep.slices, 39);
  EXPECT_EQ(sweep.slicePeriodUs, 12800);
  EXPECT_DOUBLE_EQ(sweep.sweepDeg, 30.0);
  clock.AdvanceUs(sweep.slicePeriodUs);
  ASSERT_EQ(Status() & 1, 1);
  EXPECT_EQ(Package()[0], 0) << "a new plan sweeps from its first slice";
  // The plan unloaded: the register's sweep again.
  for (int32_t i = 0; i < HSimProbe::kMotorPlanWords; ++i) WriteWord(HSimProbe::kMotorPlanAddress + 4 * i, 0);
  EXPECT_EQ(state(), 0);
  EXPECT_FALSE(probe.CurrentVolumeSweep().fromPlan);
  EXPECT_EQ(probe.SweepSlices(), HSimVolumeProbe::kSlicesByQuality[2]);
}

// Three sockets: a device each, answering its own probe; the probe scans as
// the one the host talks to, frame for frame as that probe alone would.
TEST(SimProbeSockets, EachDeviceNamesItsProbeAndTheOneTalkedToScans) {
  FakeClock clock, aloneClock;
  HSimProbeConfig config;
  config.seed = 11;
  config.socketProbes = {33, 5, 115};
  HSimProbe probe(config, clock);
  std::vector<CyUsbDev_t> found;
  ASSERT_EQ(probe.Enumerate(HSimProbe::kVendorId, HSimProbe::kProductId, found), 3);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_TRUE(probe.IsPresent(found[2].path));
  EXPECT_FALSE(probe.IsPresent("sim:probe3"));
  EXPECT_FALSE(probe.IsPresent("sim:probe1x"));
  EXPECT_EQ(probe.Open(3), 0) << "no fourth socket";
  const struct {
    int32_t answered;  // the bytes of the probe-code answer
    int32_t code;
  } expected[] = {{1, 33}, {1, 5}, {2, 7350}};
  std::vector<intptr_t> devices;
  for (int32_t i = 0; i < 3; ++i) {
    devices.push_back(probe.Open(found[static_cast<size_t>(i)].deviceIndex));
    uint8_t answer[64] = {};
    ASSERT_EQ(probe.ControlIn(devices.back(), 64, 0, 0, answer, 64, 500), expected[i].answered) << i;
    EXPECT_EQ(expected[i].answered == 1 ? answer[0] : answer[0] | (answer[1] & 0x7F) << 8, expected[i].code) << i;
  }
  EXPECT_EQ(probe.ActiveSocket(), 0) << "asking for the probe code chooses nothing";

  HSimProbeConfig aloneConfig;
  aloneConfig.seed = 11;
  aloneConfig.probeId = 5;
  HSimProbe alone(aloneConfig, aloneClock);
  // The same writes and reads through the linear probe's device and through
  // the linear probe alone.
  const auto frame = [](HSimProbe& p, FakeClock& c, intptr_t dev) {
    const auto word = [&](uint32_t address, uint32_t value) {
      uint8_t a[4], v[4];
      for (int32_t i = 0; i < 4; ++i) a[i] = uint8_t(address >> (8 * i)), v[i] = uint8_t(value >> (8 * i));
      p.ControlIn(dev, 48, 0, 0, a, 0, 500);
      p.BulkWrite(dev, 0x02, a, 4, 1000);
      p.ControlIn(dev, 49, 0, 0, a, 0, 500);
      p.BulkWrite(dev, 0x02, v, 4, 1000);
    };
    word(HSimProbe::kRegisterBase + 4 * 1, 0);
    word(HSimProbe::kRegisterBase + 4 * 15, 5);
    c.AdvanceUs(40000);
    uint8_t a[4];
    for (int32_t i = 0; i < 4; ++i) a[i] = uint8_t(HSimProbe::kFrameAddress >> (8 * i));
    p.ControlIn(dev, 48, 0, 0, a, 0, 500);
    p.BulkWrite(dev, 0x02, a, 4, 1000);
    p.ControlIn(dev, 49, 0, 0, a, 0, 500);
    std::vector<uint8_t> out(HSimProbe::kFrameBytes + HSimProbe::kPreambleBytes);
    EXPECT_EQ(p.BulkRead(dev, 0x86, out.data(), int32_t(out.size()), 1000), int32_t(out.size()));
    return out;
  };
  const std::vector<uint8_t> linear = frame(probe, clock, devices[1]);
  EXPECT_EQ(probe.ActiveSocket(), 1);
  const std::vector<uint8_t> reference = frame(alone, aloneClock, alone.Open(0));
  EXPECT_TRUE(linear == reference) << "the frame is not the linear probe's";
}
