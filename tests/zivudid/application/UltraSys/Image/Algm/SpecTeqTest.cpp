// The one-key optimisation of the spectral display: from collected lines of
// a known flow it proposes the scale and base line that let the flow fill
// the display, or the gain that puts it a set height above the noise.
#include <gtest/gtest.h>

#include <vector>

#include "zivudid/application/UltraSys/Image/Algm/HDSpecTeqProcess.h"

namespace {

// Flow power over [from, to], noise elsewhere.
std::vector<int64_t> Line(int32_t from, int32_t to, int64_t flow, int64_t noise) {
  std::vector<int64_t> p(256, noise);
  for (int32_t i = from; i <= to; ++i) p[static_cast<size_t>(i)] = flow;
  return p;
}

TEST(SpecTeq, AFlowAboveTheBaseLineGetsTheScaleAndBaseLineThatFillTheDisplay) {
  HDSpecTeqProcess teq;
  const std::vector<int64_t> p = Line(133, 200, 100'000'000, 1'000'000);
  for (int32_t l = 0; l < 50; ++l) teq.AddLine(p.data(), 200, 128, 128, 4);
  HDSpecTeqProcess::Params params;
  params.factor = 4;
  params.run = 3;
  params.fill = 0.8f;
  teq.EvaluateScale(1.0f, 128, params);
  const HDSpecTeqProcess::Result& r = teq.LastResult();
  EXPECT_EQ(r.noQuietBin, 0);
  EXPECT_EQ(r.fromEdges, 1);
  EXPECT_EQ(r.upperSide, 1);
  // The 72 bins of flow above the base line become 80 % of the display,
  // the base line moves to the bottom fifth.
  EXPECT_NEAR(r.scale, 1000.0 * 72 / (0.8 * 256), 0.01);
  EXPECT_EQ(r.baseLine, 25);
  EXPECT_EQ(teq.Lines(), 0) << "the collection starts over";
}

TEST(SpecTeq, FlowInEveryBinLeavesNoQuietBin) {
  HDSpecTeqProcess teq;
  const std::vector<int64_t> p = Line(0, 255, 100'000'000, 0);
  // The envelope takes in every bin: the noise outside it is 0.
  for (int32_t l = 0; l < 10; ++l) teq.AddLine(p.data(), 255, 0, 128, 4);
  teq.EvaluateScale(1.0f, 128, HDSpecTeqProcess::Params{});
  EXPECT_EQ(teq.LastResult().noQuietBin, 1);
  EXPECT_EQ(teq.LastResult().fromEdges, 0);
}

TEST(SpecTeq, TheGainPutsTheFlowItsHeightAboveTheNoise) {
  HDSpecTeqProcess teq;
  const std::vector<int64_t> p = Line(140, 180, 100'000'000, 1'000'000);
  for (int32_t l = 0; l < 20; ++l) teq.AddLine(p.data(), 180, 128, 128, 4);
  HDSpecTeqProcess::Params params;
  params.noise = 1'000'000;
  params.factor = 4;
  params.snrLimit = 1000;
  params.gainOffset = 60;
  params.gainSlope = 0.5f;
  teq.EvaluateGain(params);
  EXPECT_EQ(teq.LastResult().gain, 40) << "60 - 0.5 x 40 dB";
}

// Collection stops at 500 lines: the 501st changes nothing, not even the
// clutter band it would set.
TEST(SpecTeq, TheCollectionHoldsFiveHundredLines) {
  HDSpecTeqProcess teq;
  const std::vector<int64_t> p = Line(133, 200, 100'000'000, 1'000'000);
  for (int32_t l = 0; l < 500; ++l) teq.AddLine(p.data(), 200, 128, 128, 4);
  // A 501st line with a band that would take in the flow.
  teq.AddLine(p.data(), 200, 128, 128, 100);
  EXPECT_EQ(teq.Lines(), 500);
  HDSpecTeqProcess::Params params;
  params.factor = 4;
  params.run = 3;
  params.fill = 0.8f;
  teq.EvaluateScale(1.0f, 128, params);
  EXPECT_EQ(teq.LastResult().fromEdges, 1);
}

}  // namespace
