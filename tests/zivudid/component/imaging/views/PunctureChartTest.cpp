// The biopsy guide's walk along a channel's needle path against a Python
// model of it, and the dot rules that go with the depth shown.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "zivudid/component/imaging/views/HPunctureChart.h"

namespace {

TEST(GuideLineWalk, TheWalkFollowsThePythonModelOfTheNeedlePath) {
  const HGuideLineInput cases[] = {
      {0, 2, 0, 8, 6, 7},         // straight down the middle: from depth 0
      {0.5f, 3, 20, 8, 6, 7},     // leaning: enters at the top, W/2 + x0 + tan a y0
      {-0.5f, 3, -30, 8, 6, 8},   // 8 cm shown: 0.4 cm steps
      {0, 3, 120, 8, 6, 7},       // past 90: folded to -60, still walked downwards
      {0, 3, -150, 8, 6, 7},      // folded to 30
      {1, 2.5f, 90, 8, 6, 7},     // flat: a row across the width at its depth
      {3, 1, 60, 8, 6, 7},        // steeper than 45 from the depth axis: counted across
      {0, 3, 30, 8, 6, 7, 153},   // side entry
      {0, 3, 120, 8, 6, 7, 143},  // side entry past 90: the depth step turns round
  };
  std::vector<std::string> args = {Python3(), std::string(HALCYRA_SOURCE_DIR) + "/tests/tools/biopsy_walk.py"};
  for (const HGuideLineInput& c : cases) {
    std::ostringstream line;
    line << c.lateral << ' ' << c.depth << ' ' << c.angle << ' ' << c.widthCm << ' ' << c.heightCm << ' '
         << c.depthShown << ' ' << c.probeCode;
    args.push_back(line.str());
  }
  const ProgramResult run = RunProgram(args);
  ASSERT_EQ(run.status, 0) << run.out;
  std::istringstream answer(run.out);
  for (const HGuideLineInput& c : cases) {
    SCOPED_TRACE(testing::Message() << "angle " << c.angle << ", probe " << c.probeCode);
    HGuideLineWalk model;
    ASSERT_TRUE(answer >> model.startLateral >> model.startDepth >> model.count >> model.lateralStep >> model.depthStep);
    const HGuideLineWalk w = ComputeGuideLineWalk(c);
    EXPECT_NEAR(w.startLateral, model.startLateral, 1e-5);
    EXPECT_NEAR(w.startDepth, model.startDepth, 1e-5);
    EXPECT_EQ(w.count, model.count);
    EXPECT_NEAR(w.lateralStep, model.lateralStep, 1e-6);
    EXPECT_NEAR(w.depthStep, model.depthStep, 1e-6);
    // The walk always runs down, except a side entry turned round.
    if (c.probeCode == 0) {
      EXPECT_GE(w.depthStep, 0.0f);
    }
  }
}

TEST(GuideLineWalk, EightCentimetresShownMakeCloserDotsAndMoreLabels) {
  EXPECT_FLOAT_EQ(GuideDotStep(7.99f), 0.5f);
  EXPECT_EQ(GuideLabelInterval(7.99f), 4);
  EXPECT_FLOAT_EQ(GuideDotStep(8.0f), 0.4f);
  EXPECT_EQ(GuideLabelInterval(8.0f), 2);
}

}  // namespace
