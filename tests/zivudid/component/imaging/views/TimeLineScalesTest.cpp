// The scales of the time-line strips: columns per second by the sweep, the
// M depth scale (unzoomed it spreads over 480 pixels whatever the strip's
// height), and the velocity run with its zero line and labels.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "zivudid/component/imaging/views/HTimeLineScales.h"

namespace {

TEST(TimeLineScales, ColumnsPerSecondBySweep) {
  struct Row {
    float ms, perSecond;
  };
  const Row rows[] = {{4, 250}, {8, 125}, {16, 62.5f}, {0, 0}, {-4, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.ms);
    EXPECT_FLOAT_EQ(TimeColumnsPerSecond(r.ms), r.perSecond);
  }
}

TEST(TimeLineScales, TimeTicksEveryTenthSecondMajorEveryHalf) {
  // 8 ms per column: a tick every 12.5 columns from the strip's left edge.
  const HEquidistanceScale s = TimeScale({100, 40, 256, 200}, 8);
  ASSERT_EQ(s.ticks.size(), 21u);
  EXPECT_EQ(s.ticks[0].pixel, 100);
  EXPECT_TRUE(s.ticks[0].major);
  EXPECT_EQ(s.ticks[1].pixel, 113);
  EXPECT_FALSE(s.ticks[1].major);
  EXPECT_EQ(s.ticks[5].pixel, 163);
  EXPECT_TRUE(s.ticks[5].major);
  EXPECT_TRUE(TimeScale({100, 40, 256, 200}, 0).ticks.empty()) << "a standing sweep has no time ticks";
}

TEST(TimeLineScales, MDepthPixelsPerCentimetre) {
  struct Row {
    float depthMm, zoom;
    int32_t height;
    float displayScale, perCm;
    int32_t runPixels;
  };
  const Row rows[] = {
      {80, 1, 320, 1, 60, 480},          // unzoomed: 480 pixels whatever the height
      {80, 1, 320, 2.0f / 3, 40, 480},   // beside a B image, two thirds
      {160, 1, 480, 1, 30, 480},
      {80, 1.5f, 320, 1, 40, 320},       // zoomed: the strip's own height
      {80, 1.00005f, 320, 1, 60, 480},   // within the tolerance of no zoom
      {0, 1, 320, 1, 0, 480},            // no depth yet
      {80, 1, 320, 0, 0, 480},           // no display scale
      {80, 2, 0, 1, 0, 0},               // zoomed strip without height
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.depthMm) + " mm, zoom " + std::to_string(r.zoom));
    EXPECT_NEAR(MDepthPixelsPerCm(r.depthMm, r.zoom, r.height, r.displayScale), r.perCm, 1e-3);
    EXPECT_EQ(MDepthRunPixels(r.zoom, r.height), r.runPixels);
  }
}

TEST(TimeLineScales, VelocityRunBaselineAndLabels) {
  // The strip: rows 100 to 300.
  const HStripRect image{500, 100, 256, 201};
  struct Row {
    const char* name;
    float upper, lower;
    bool inverted;
    bool valid;
    int32_t start, end, baseline;
    float first, third;
  };
  const Row rows[] = {
      {"symmetric", 50, -50, false, true, 100, 300, 200, 50, -50},
      {"symmetric inverted", 50, -50, true, true, 300, 100, 200, -50, 50},
      {"all forward", 100, 0, false, true, 100, 300, 300, 100, 0},
      {"all forward inverted", 100, 0, true, true, 300, 100, 100, 0, 100},
      {"all reverse", 0, -100, false, true, 100, 300, 100, 0, -100},
      {"range without zero", 100, 20, false, true, 100, 300, -1, 100, 20},
      {"quarter", 75, -25, false, true, 100, 300, 250, 75, -25},
      {"no range", 0, 0, false, false, 0, 0, -1, 0, 0},
      {"upside down", -10, 10, false, false, 0, 0, -1, -10, 10},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const HVelocityRun run = VelocityRun(image, r.upper, r.lower, r.inverted);
    EXPECT_EQ(run.valid, r.valid);
    if (r.valid) {
      EXPECT_EQ(run.start, r.start);
      EXPECT_EQ(run.end, r.end);
      // The lower limit lands on the run's end.
      EXPECT_NEAR(run.start + (r.lower - run.startValue) * run.perUnit, r.end, 1e-3);
    }
    EXPECT_EQ(VelocityBaselineY(image, run, r.upper, r.lower), r.baseline);
    const auto labels = VelocityLabels(r.upper, r.lower, 10, r.inverted);
    EXPECT_EQ(labels[0], r.first);
    EXPECT_EQ(labels[1], 10);
    EXPECT_EQ(labels[2], r.third);
  }
  EXPECT_EQ(VelocityBaselineY({500, 100, 0, 201}, VelocityRun({500, 100, 0, 201}, 50, -50, false), 50, -50), -1)
      << "no strip, no zero line";
}

TEST(TimeLineScales, VelocityTicksPutZeroOnTheBaseline) {
  const HStripRect image{500, 100, 256, 201};
  const HVelocityRun run = VelocityRun(image, 50, -50, false);
  HEquidistanceScale s;
  s.Set(run.start, run.end, run.startValue, 0, run.perUnit, 10, 5);
  ASSERT_EQ(s.ticks.size(), 11u);
  for (const HEquidistanceScale::HScale& t : s.ticks) {
    SCOPED_TRACE(t.value);
    EXPECT_EQ(t.pixel, NearestPixel(200 - t.value * 2));
    EXPECT_EQ(t.major, std::fabs(std::fmod(t.value, 50.0f)) < 1e-3);
  }
}

}  // namespace
