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

// Flow in runs too short to make an edge: the scale comes from the flow's
// share of the display beside the clutter band, held to 2..6. Band 10 bins
// and runs of 5 at fill 0.8: 0.8 x 256 / 15 = 13.65, held to 6.
TEST(SpecTeq, WithoutEdgesTheScaleFollowsTheBandWidthHeldToSix) {
  HSpecOptimiseBox::GetInstance().Clear();
  HDSpecTeqProcess teq;
  const std::vector<int64_t> p = Line(143, 145, 100'000'000, 1'000'000);
  for (int32_t l = 0; l < 20; ++l) teq.AddLine(p.data(), 150, 140, 128, 5);
  HDSpecTeqProcess::Params params;
  params.factor = 4;
  params.run = 5;
  params.fill = 0.8f;
  params.gainSlope = 1;
  ASSERT_TRUE(teq.EvaluateScale(1.5f, 140, params));
  HSpecOptimiseProposal sent;
  ASSERT_TRUE(HSpecOptimiseBox::GetInstance().Take(sent)) << "the proposal waits in the box";
  EXPECT_EQ(sent.fromEdges, 0);
  EXPECT_EQ(sent.noFlow, 0);
  EXPECT_FLOAT_EQ(sent.scale, 1.5f * 1000 / 6);
  EXPECT_EQ(sent.baseLine, 140) << "the base line stays";
}

// An evaluation with nothing collected proposes nothing: what waits in the
// box is not replaced, and a gain below 0 is never proposed.
TEST(SpecTeq, NoLinesNoProposalAndTheGainIsNeverBelowZero) {
  HSpecOptimiseBox::GetInstance().Clear();
  HDSpecTeqProcess teq;
  HDSpecTeqProcess::Params params;
  params.noise = 1'000'000;
  params.factor = 4;
  params.snrLimit = 1000;
  params.gainOffset = 10;
  params.gainSlope = 0.5f;
  EXPECT_FALSE(teq.EvaluateScale(1.0f, 128, params));
  EXPECT_FALSE(teq.EvaluateGain(params));
  EXPECT_FALSE(teq.Evaluate(1.0f, 128, params));
  HSpecOptimiseProposal sent;
  EXPECT_FALSE(HSpecOptimiseBox::GetInstance().Take(sent));
  const std::vector<int64_t> p = Line(140, 180, 100'000'000, 1'000'000);
  for (int32_t l = 0; l < 20; ++l) teq.AddLine(p.data(), 180, 128, 128, 4);
  ASSERT_TRUE(teq.EvaluateGain(params));
  ASSERT_TRUE(HSpecOptimiseBox::GetInstance().Take(sent));
  EXPECT_EQ(sent.gain, 0) << "10 - 0.5 x 40 dB";
}

}  // namespace
