// Axis scales: tick spacing for the span shown, the ticks over the pixels,
// and how labels read.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/RunProgram.h"
#include "zivudid/component/imaging/views/HEquidistanceScale.h"

namespace {

TEST(AxisScale, SpacingComesFromTheRowOfTheSpan) {
  const HImageAxisScaleDemarcation table = DefaultDemarcationTable();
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
    EXPECT_EQ(SelectScaleStep(c.span, table), c.spacing);
  }
  EXPECT_EQ(SelectScaleStep(5, {}), (HTickSpacing{1, 1}));
  EXPECT_EQ(SelectScaleStep(6, {}), (HTickSpacing{1, 5}));
  EXPECT_EQ(SelectScaleStep(99, {{0, 1, 0.3f, 2}}), (HTickSpacing{0.3f, 2}));
}

TEST(AxisScale, TicksCountFromTheOriginAcrossThePixels) {
  HEquidistanceScale scale;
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

// The tick lists and labels of a table of scales against the Python model,
// which walks them in single precision as the axes do.
TEST(AxisScale, TicksAndLabelsFollowTheReferenceModel) {
  struct Case {
    int32_t first, last;
    float start, origin, perUnit, step;
    int32_t period;
  };
  const Case cases[] = {
      {100, 739, 0, 0, 40, 1, 5},       // 0 to 16 cm: the 16 lands one pixel past the pixels
      {100, 339, 60, 0, -2, 10, 5},     // velocity +60 to -60, origin in the middle
      {339, 100, -60, 0, -2, 10, 5},    // the same upside down
      {0, 100, 2.3f, 0, 10, 1, 5},      // origin before the start
      {60, 539, 1.7f, 0, 50, 0.2f, 5},  // a zoomed depth, fifths of a centimetre
      {100, 355, 0, 0, 125, 0.1f, 5},   // a sweep's time scale
      {0, 300, 0, 8, 30, 0.5f, 0},      // origin beyond the end, no major ticks
      {0, 300, 0, 0, 30, 0.5f, 1},      // every tick major
  };
  std::vector<std::string> args = {Python3(), std::string(HALCYRA_SOURCE_DIR) + "/tests/tools/axis_reference.py"};
  for (const Case& c : cases) {
    std::ostringstream line;
    line << c.first << ' ' << c.last << ' ' << c.start << ' ' << c.origin << ' ' << c.perUnit << ' ' << c.step << ' '
         << c.period;
    args.push_back(line.str());
  }
  const ProgramResult run = RunProgram(args);
  ASSERT_EQ(run.status, 0) << run.out;
  std::istringstream answer(run.out);
  std::string word;
  std::vector<std::vector<HEquidistanceScale::HScale>> model;
  std::vector<std::vector<std::string>> labels;
  std::vector<std::pair<int32_t, int32_t>> walks;  // ticks walked, pixel of the last
  while (answer >> word) {
    if (word == "scale") {
      answer >> word;
      model.emplace_back();
      labels.emplace_back();
      continue;
    }
    if (word == "walk") {
      walks.emplace_back();
      answer >> walks.back().first >> walks.back().second;
      continue;
    }
    HEquidistanceScale::HScale t{};
    int major = 0;
    std::string label;
    t.value = std::stof(word);
    answer >> t.pixel >> major >> label;
    t.major = major != 0;
    model.back().push_back(t);
    labels.back().push_back(label);
  }
  ASSERT_EQ(model.size(), std::size(cases));
  for (size_t i = 0; i < model.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(testing::Message() << "scale " << i);
    HEquidistanceScale scale;
    scale.Set(c.first, c.last, c.start, c.origin, c.perUnit, c.step, c.period);
    ASSERT_EQ(scale.ticks.size(), model[i].size());
    for (size_t k = 0; k < model[i].size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_NEAR(scale.ticks[k].value, model[i][k].value, 1e-4);
      EXPECT_EQ(scale.ticks[k].pixel, model[i][k].pixel);
      EXPECT_EQ(scale.ticks[k].major, model[i][k].major);
      EXPECT_EQ(FormatAxisLabel(scale.ticks[k].value, "%0.1f"), labels[i][k]);
    }
  }
  // The depth scale: the walk reaches 16 cm on pixel 740, one past the
  // last; the axis keeps 0 to 15 on its pixels, 0, 5, 10 and 15 major.
  ASSERT_EQ(walks.size(), std::size(cases));
  EXPECT_EQ(walks[0], std::make_pair(17, 740));
  ASSERT_EQ(model[0].size(), 16u);
  EXPECT_EQ(model[0].back().pixel, 700);
  EXPECT_EQ(labels[0].back(), "15");
  for (size_t k = 0; k < model[0].size(); ++k) EXPECT_EQ(model[0][k].major, k % 5 == 0) << k;
  // Velocities: majors at 0 and +-50 only, on both sides of the origin.
  std::vector<std::string> majors;
  for (size_t k = 0; k < model[1].size(); ++k)
    if (model[1][k].major) majors.push_back(labels[1][k]);
  EXPECT_EQ(majors, (std::vector<std::string>{"-50", "0", "50"}));
}

TEST(AxisScale, ADegenerateScaleHasNoTicks) {
  HEquidistanceScale scale;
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
  HAxisSpec style;
  style.labelExclusions = {{100, 120}};
  EXPECT_TRUE(style.IsExcluded(110));
  EXPECT_FALSE(style.IsExcluded(121));
  EXPECT_TRUE(style.LabelsMajor());
  EXPECT_FALSE(style.LabelsMinor());
}

}  // namespace
