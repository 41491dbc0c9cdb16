// The one-key optimisation of the spectral display in the PW post stage:
// switched on, it measures a second of live lines, then leaves a proposal
// in the optimisation box and has the device report it. Flows of known
// velocities, seen at a known scale, show what the proposal does with them.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "zivudid/application/UltraSys/Image/Algm/HDImgPostprocAlgm.h"
#include "zivudid/application/UltraSys/Image/Algm/ZivudidLineFixture.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/HSpecOptimise.h"

namespace {

std::atomic<int32_t> g_reports{0};

class ReportingDevice : public HRealDevice {
 public:
  void ReportOptimised() override { ++g_reports; }
};

// A line record of a flow whose velocities run from v1 to v2 (in PRFs, so
// that 0.5 is the fastest the scale shows without wrapping) at amplitude
// flow over a noise floor up to noise; zero velocity is bin 128, and
// faster flow wraps round the spectrum as it does in the probe's samples.
std::vector<uint8_t> FlowLine(double v1, double v2, float flow, float noise, std::mt19937& random) {
  std::vector<uint8_t> line(HSpectralLine::kBytes, 0);
  std::uniform_real_distribution<float> floor(0, noise);
  std::vector<float> bins(256);
  for (float& b : bins) b = floor(random);
  if (flow > 0)
    for (double v = v1; v <= v2; v += 1.0 / 512) {
      const auto bin = static_cast<int32_t>(std::lround(128 + v * 256));
      bins[static_cast<size_t>(((bin % 256) + 256) % 256)] = flow + floor(random);
    }
  for (int32_t i = 0; i < 256; ++i) {
    uint32_t bits;
    std::memcpy(&bits, &bins[static_cast<size_t>(i)], 4);
    PutLE32(line.data() + HSpectralLine::kSpectrumOffset + 4 * i, bits);
  }
  PutLE32(line.data() + HSpectralLine::kWindowLengthOffset, 64);
  return line;
}

// Whether a display of the given scale (in PRFs) and base-line bin shows
// every velocity from v1 to v2 without a wrap: some whole number of scales
// moves the flow inside the display.
bool Holds(double v1, double v2, double scale, int32_t baseLine) {
  const double low = -baseLine / 256.0 * scale, high = (256 - baseLine) / 256.0 * scale;
  for (int32_t n = -4; n <= 4; ++n)
    if (v1 + n * scale >= low && v2 + n * scale <= high) return true;
  return false;
}

class SpecOptimise : public ZivudidStream {
 protected:
  void SetUp() override {
    ZivudidStream::SetUp();
    g_reports = 0;
    HRealDevice::Install(new ReportingDevice);
    HSpecOptimiseBox::GetInstance().Clear();
  }
  void TearDown() override {
    HRealDevice::Install(nullptr);
    HSpecOptimiseBox::GetInstance().Clear();
    ZivudidStream::TearDown();
  }
  // Switches the measurement on and runs lines of the flow through the post
  // stage until it has measured; the proposal it left.
  HSpecOptimiseProposal Measure(double v1, double v2, float flow, float noise) {
    HPwImgPostprocAlgm post;
    std::mt19937 random(5);
    post.SetOptimiseSwitch(true);
    for (int32_t l = 0; l < HDImgPostprocAlgm::kOptimiseLines; ++l) {
      EXPECT_TRUE(post.IsOptimising()) << "still measuring at line " << l;
      post.ProcessLine(FlowLine(v1, v2, flow, noise, random).data(), HImgRect{0, 0, 100, 257}, l, false);
    }
    EXPECT_FALSE(post.IsOptimising()) << "done after its lines";
    EXPECT_EQ(g_reports.load(), 1);
    HSpecOptimiseProposal proposal;
    EXPECT_TRUE(HSpecOptimiseBox::GetInstance().Take(proposal));
    return proposal;
  }
};

}  // namespace

// Flow that wraps at the scale it was seen at gets a larger scale and a base
// line at which it shows whole; flow that uses a small part of the display
// gets a smaller one, and still shows whole.
TEST_F(SpecOptimise, TheProposedScaleAndBaseLineShowTheWholeFlow) {
  const struct {
    const char* name;
    double v1, v2;
    bool larger;
  } cases[] = {
      {"aliased: up to 1.1 PRF towards the probe", 0.3, 1.1, true},
      {"slow, towards the probe", 0.05, 0.2, false},
      {"slow, away from the probe", -0.25, -0.08, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_reports = 0;
    const HSpecOptimiseProposal p = Measure(c.v1, c.v2, 20000, 200);
    EXPECT_EQ(p.noQuietBin, 0);
    EXPECT_EQ(p.noFlow, 0);
    EXPECT_EQ(p.fromEdges, 1);
    EXPECT_EQ(p.scale > 1000, c.larger) << p.scale;
    EXPECT_TRUE(Holds(c.v1, c.v2, p.scale / 1000.0, p.baseLine)) << "scale " << p.scale << " base line " << p.baseLine;
    EXPECT_FALSE(Holds(c.v1, c.v2, 1.0, 128) && c.larger) << "it did not show whole before";
  }
}

// The weaker the flow stands above the noise, the more gain it is given.
TEST_F(SpecOptimise, AWeakSpectrumGetsMoreGain) {
  const int32_t strong = Measure(0.05, 0.2, 20000, 200).gain;
  g_reports = 0;
  const int32_t weak = Measure(0.05, 0.2, 2000, 200).gain;
  EXPECT_GT(weak, strong);
  EXPECT_LE(weak, 30) << "a PW gain index";
}

// A gate with noise only: the scale and base line stay, and the proposal
// says that there was no flow.
TEST_F(SpecOptimise, AGateWithoutFlowKeepsItsScale) {
  const HSpecOptimiseProposal p = Measure(0, 0, 0, 200);
  EXPECT_EQ(p.noFlow, 1);
  EXPECT_FLOAT_EQ(p.scale, 1000);
  EXPECT_EQ(p.baseLine, 128);
}

// Frozen lines drawn again are no measurement of the spectrum now; live
// lines after them are.
TEST_F(SpecOptimise, ReplayedLinesAreNotMeasured) {
  HPwImgPostprocAlgm post;
  std::mt19937 random(5);
  post.SetOptimiseSwitch(true);
  const auto line = FlowLine(0.05, 0.2, 20000, 200, random);
  for (int32_t l = 0; l < 10; ++l) {
    post.SetReplayPosition(l);
    post.ProcessLine(line.data(), HImgRect{0, 0, 100, 257}, l, false);
  }
  EXPECT_EQ(post.Optimiser().Lines(), 0);
  post.ProcessLine(line.data(), HImgRect{0, 0, 100, 257}, 10, false);
  EXPECT_EQ(post.Optimiser().Lines(), 1);
}
