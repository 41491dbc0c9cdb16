#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "zivudid/framework/arch/HAcceleratorStrategy.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {

std::pair<int, int> Feed(HMouseAcceleratorStrategy& s, int16_t dx, int16_t dy) {
  int16_t x = 0x7777, y = 0x7777;
  s.Accelerate(dx, dy, x, y);
  return {x, y};
}

using Counts = std::pair<int, int>;

TEST(ThreeAreaMouseAccelerator, CurveOverTheThreeAreasWithDefaults) {
  struct Case {
    int16_t dx, dy;
    Counts out;
  } cases[] = {
      {1, 0, {1, 0}},      // at the lower bound the pieces meet: s = l
      {0, 5, {0, 9}},      // middle area: 9.29, fraction kept
      {20, 0, {53, 0}},    // upper area: 400 * 2 / 15
      {-20, 0, {-53, 0}},  // symmetric
      {0, 15, {0, 30}},    // at the upper bound: s = g * u
      {3, 4, {5, 7}},      // v = 5: s = 9.29 split 3:4 -> 5.57, 7.43
  };
  for (const Case& c : cases) {
    HThreeAreaMouseAcceleratorStrategy s;
    EXPECT_EQ(Feed(s, c.dx, c.dy), c.out) << c.dx << "," << c.dy;
  }
}

TEST(ThreeAreaMouseAccelerator, FractionsAccumulateAndDropOnATurn) {
  HThreeAreaMouseAcceleratorStrategy s;
  std::vector<int> ys;
  for (int i = 0; i < 4; ++i) ys.push_back(Feed(s, 0, 5).second);
  EXPECT_EQ(ys, (std::vector<int>{9, 9, 9, 10}));

  // Three reports leave 0.86 on y; a turn upward must not inherit it.
  HThreeAreaMouseAcceleratorStrategy t;
  for (int i = 0; i < 3; ++i) Feed(t, 0, 5);
  EXPECT_EQ(Feed(t, 0, -5), (Counts{0, -9}));
  // ... and the x axis keeps its own remainder through a y turn.
  HThreeAreaMouseAcceleratorStrategy u;
  for (int i = 0; i < 3; ++i) Feed(u, 5, 5);  // 9.6 per axis: 0.8 left on each
  EXPECT_EQ(Feed(u, 5, -5), (Counts{10, -9}));
}

TEST(ThreeAreaMouseAccelerator, EmptyReportMovesNothingAndKeepsTheFraction) {
  HThreeAreaMouseAcceleratorStrategy s;
  for (int i = 0; i < 3; ++i) Feed(s, 0, 5);
  EXPECT_EQ(Feed(s, 0, 0), (Counts{0, 0}));
  EXPECT_EQ(Feed(s, 0, 5), (Counts{0, 10}));
}

TEST(ThreeAreaMouseAccelerator, ParametersLevelsAndClones) {
  HThreeAreaMouseAcceleratorStrategy s;
  s.SetParameters(-1, 20, -1);
  EXPECT_EQ(s.GetLower(), 1.0);
  EXPECT_EQ(s.GetUpper(), 20.0);
  EXPECT_EQ(s.GetGain(), 2.0);

  struct Level {
    int32_t level;
    double gain;
  } levels[] = {{-3, 1.0}, {0, 1.0}, {1, 2.0}, {2, 4.0}, {7, 4.0}};
  for (const Level& l : levels) {
    s.SetLevel(l.level);
    EXPECT_EQ(s.GetGain(), l.gain) << l.level;
  }

  HThreeAreaMouseAcceleratorStrategy withFraction;
  for (int i = 0; i < 3; ++i) Feed(withFraction, 0, 5);
  std::unique_ptr<HMouseAcceleratorStrategy> copy(withFraction.Clone());
  EXPECT_EQ(Feed(*copy, 0, 5), (Counts{0, 9}));        // starts from zero
  EXPECT_EQ(Feed(withFraction, 0, 5), (Counts{0, 10}));  // the original kept its own
}

TEST(ThreeAreaMouseAccelerator, HugeSpeedSaturatesInsteadOfWrapping) {
  HThreeAreaMouseAcceleratorStrategy s;
  EXPECT_EQ(Feed(s, 30000, 0), (Counts{32767, 0}));
  EXPECT_EQ(Feed(s, -30000, 0), (Counts{-32768, 0}));
  HThreeAreaMouseAcceleratorStrategy degenerate;
  degenerate.SetParameters(0, 0, 0);  // 0/0 speed: counts pass through
  EXPECT_EQ(Feed(degenerate, 3, -4), (Counts{3, -4}));
}

TEST(ThreeAreaMouseAccelerator, TunedFromLayoutValues) {
  HLayoutInfoFile& layout = HLayoutInfoFile::Instance();
  layout.Clear();
  layout.SetValue("MA_MeasRuler_Param2", 30);
  layout.SetValue("MA_MeasRuler_Param3", 3);
  HThreeAreaMouseAcceleratorStrategy s;
  s.SetParametersFromLayout("MeasRuler");
  EXPECT_EQ(s.GetLower(), 1.0);  // missing: kept
  EXPECT_EQ(s.GetUpper(), 30.0);
  EXPECT_EQ(s.GetGain(), 3.0);
  layout.Clear();
  HThreeAreaMouseAcceleratorStrategy unloaded;
  unloaded.SetParametersFromLayout("Normal");
  EXPECT_EQ(unloaded.GetUpper(), 15.0);
}

TEST(ConicAccelerator, CurveLevelsAndProcessWideRemainders) {
  HConicAcceleratorStrategy::ResetRemainders();
  HConicAcceleratorStrategy a;
  EXPECT_EQ(Feed(a, 3, 4), (Counts{9, 12}));  // v = 5: 12.5 + 2.5
  a.SetLevel(0);
  EXPECT_EQ(Feed(a, 3, 4), (Counts{5, 7}));   // 5 + 4 = 9 -> 5.4, 7.2
  a.SetLevel(9);
  EXPECT_EQ(a.GetQuadratic(), 0.7);
  EXPECT_EQ(a.GetLinear(), 0.3);
  a.SetLevel(-1);
  EXPECT_EQ(a.GetQuadratic(), 0.2);

  // (1, 1) leaves 0.207 on each axis; two instances add to one remainder, so
  // the fifth report, whichever instance makes it, carries the extra count.
  HConicAcceleratorStrategy::ResetRemainders();
  HConicAcceleratorStrategy b, c;
  std::vector<int> xs;
  for (int i = 0; i < 5; ++i) xs.push_back(Feed(i % 2 ? c : b, 1, 1).first);
  EXPECT_EQ(xs, (std::vector<int>{1, 1, 1, 1, 2}));
  HConicAcceleratorStrategy::ResetRemainders();
}

TEST(UnchangeMouseAccelerator, PassesCountsThrough) {
  HUnchangeMouseAcceleratorStrategy s;
  EXPECT_EQ(Feed(s, -32768, 32767), (Counts{-32768, 32767}));
  std::unique_ptr<HMouseAcceleratorStrategy> copy(s.Clone());
  EXPECT_EQ(Feed(*copy, 7, -7), (Counts{7, -7}));
}

TEST(KnobAccelerator, ThreeAreaStepsInIntegerArithmetic) {
  H3AreaMultiEncoderAcceleratorStrategy s;
  struct Case {
    int32_t in, out;
  } cases[] = {{0, 0}, {1, 1}, {2, 3}, {3, 6}, {4, 10}, {5, 16}, {-1, -1}, {-2, -3}, {-4, -10}};
  for (const Case& c : cases) EXPECT_EQ(s.Accelerate(c.in), c.out) << c.in;

  s.SetParameters(2, -1, 3);  // lower 2, upper 3, gain 3
  EXPECT_EQ(s.GetUpper(), 3);
  EXPECT_EQ(s.Accelerate(1), 1);   // below the lower bound: unchanged
  EXPECT_EQ(s.Accelerate(2), 2);   // 2 * 7 - 12
  EXPECT_EQ(s.Accelerate(4), 16);  // 3 * 16 / 3
  std::unique_ptr<HMultiEncoderAcceleratorstrategy> copy(s.Clone());
  EXPECT_EQ(copy->Accelerate(4), 16);

  H3AreaMultiEncoderAcceleratorStrategy flat;
  flat.SetParameters(3, 3, -1);  // empty middle area, upper = lower
  EXPECT_EQ(flat.Accelerate(3), 6);
  H3AreaMultiEncoderAcceleratorStrategy zero;
  zero.SetParameters(0, 0, -1);  // no division by zero
  EXPECT_EQ(zero.Accelerate(5), 5);

  HMultiEncoderAcceleratorstrategy base;
  EXPECT_EQ(base.Accelerate(-7), -7);
}

}  // namespace
