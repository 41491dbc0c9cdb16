// Axis scales: tick spacing for the span shown, the ticks over the pixels,
// and how labels read.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "zivudid/component/imaging/views/HAxisScale.h"

namespace {

TEST(AxisScale, SpacingComesFromTheRowOfTheSpan) {
  const HDemarcationTable table = DefaultDemarcationTable();
  struct Case {
    float span;
    HTickSpacing spacing;
  };
  const Case cases[] = {
      {0.5f, {0.05f, 4}},  // inside the first row
      {1, {0.1f, 5}},      // the first row's end belongs to the second
      {4, {0.2f, 5}},      // later rows include their upper end
      {12, {1, 5}},
      {10000, {500, 4}},
      {20000, {500, 4}},   // past the table: its last row
      {0, {500, 4}},       // nothing fits: the last row as well
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.span);
    EXPECT_EQ(FindDemarcation(c.span, table), c.spacing);
  }
  EXPECT_EQ(FindDemarcation(5, {}), (HTickSpacing{1, 1}));
  EXPECT_EQ(FindDemarcation(6, {}), (HTickSpacing{1, 5}));
  EXPECT_EQ(FindDemarcation(99, {{0, 1, 0.3f, 2}}), (HTickSpacing{0.3f, 2}));
}

TEST(AxisScale, TicksCountFromTheOriginAcrossThePixels) {
  HAxisScale scale;
  // 0 to 10 cm over pixels 60..540 (48 px per cm), a tick per cm, every 5th major.
  scale.Set(60, 540, 0, 0, 48, 1, 5);
  ASSERT_EQ(scale.ticks.size(), 11u);
  EXPECT_EQ(scale.ticks[0].pixel, 60);
  EXPECT_TRUE(scale.ticks[0].major);
  EXPECT_FALSE(scale.ticks[1].major);
  EXPECT_TRUE(scale.ticks[5].major);
  EXPECT_EQ(scale.ticks[10].pixel, 540);

  // Starting mid-way at 2.3 cm: ticks still sit on whole centimetres.
  scale.Set(0, 100, 2.3f, 0, 10, 1, 5);
  ASSERT_FALSE(scale.ticks.empty());
  EXPECT_FLOAT_EQ(scale.ticks[0].value, 3);
  EXPECT_EQ(scale.ticks[0].pixel, 7);
  EXPECT_TRUE(scale.ticks[2].major);  // 5 cm

  // Values that fall along the pixels as well as against them.
  scale.Set(100, 0, 0, 0, -10, 1, 5);
  EXPECT_EQ(scale.ticks.size(), 11u);
}

TEST(AxisScale, ADegenerateScaleHasNoTicks) {
  HAxisScale scale;
  for (float step : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    scale.Set(0, 500, 0, 0, 10, step, 5);
    EXPECT_TRUE(scale.ticks.empty());
  }
  scale.Set(0, 500, 0, 0, 0, 1, 5);
  EXPECT_TRUE(scale.ticks.empty());
  // A spacing far finer than the pixels gives none rather than millions.
  scale.Set(0, 500, 0, 0, 1, 1e-6f, 5);
  EXPECT_TRUE(scale.ticks.empty());
}

TEST(AxisScale, WholeLabelsDropTheirDecimals) {
  struct Case {
    float value;
    const char* text;
  };
  for (const Case& c : {Case{3, "3"}, Case{2.96f, "3"}, Case{2.5f, "2.5"}, Case{-4, "-4"}, Case{0.25f, "0.2"}}) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(FormatAxisLabel(c.value, "%0.1f"), c.text);
  }
  HAxisStyle style;
  style.labelExclusions = {{100, 120}};
  EXPECT_TRUE(style.IsExcluded(110));
  EXPECT_FALSE(style.IsExcluded(121));
  EXPECT_TRUE(style.LabelsMajor());
  EXPECT_FALSE(style.LabelsMinor());
}

}  // namespace
