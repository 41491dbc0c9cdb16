// The anatomical M sampling list the back end builds the trace from: how
// the lines on share the 480 points with their gaps, what fills the rest,
// the points of one straight line in scan coordinates, the back end's
// store marking a change only when something changed, and when the
// transmitter sends: only enabled, a blank list in review, nothing while a
// mode is being entered outside review.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "DispModeFixture.h"
#include "TestScanGeometry.h"
#include "zivudid/component/imaging/dispmode/HAMSampleTransmitter.h"
#include "zivudid/component/imaging/dispmode/HCoordiConvert.h"
#include "zivudid/component/imaging/image/HAMImg.h"

namespace {

// A sampler that numbers the points of each line by the line: line i gives
// points (i + 1, 0), (i + 1, 1), ...
struct AMNumberingSampler {
  const HAnatomicMMarkModelPack* set;
  void operator()(const HAnatomicMMarkModel& line, int32_t count, std::vector<HAMSamplePoint>& out) const {
    int32_t index = 0;
    while (&set->GetModel(index) != &line) ++index;
    for (int32_t k = 0; k < count; ++k) out.push_back({static_cast<float>(index + 1), static_cast<float>(k)});
  }
};

struct AMListCase {
  const char* name;
  std::vector<int32_t> on;  // lines on and included
  bool solo;
  int32_t active;
  // Runs of the list: line number (0 for a gap of (-1, -1)) and length.
  std::vector<std::pair<int32_t, int32_t>> runs;
};

class AMSamplingList : public testing::TestWithParam<AMListCase> {};

TEST_P(AMSamplingList, SharesTheFourHundredEightyPointsAmongTheLinesOn) {
  const AMListCase& c = GetParam();
  HAnatomicMMarkModelPack set(nullptr, 0);
  for (int32_t i : c.on) {
    set.GetModel(i).state = i == c.active ? 1 : 2;
    set.GetModel(i).included = 1;
  }
  // A line on but not included gives nothing.
  if (c.on.size() < 3) {
    for (int32_t i = 0; i < 3; ++i)
      if (set.GetModel(i).state == 0) set.GetModel(i).state = 2;
  }
  set.solo = c.solo ? 1 : 0;
  set.activeIndex = c.active;
  const HAMSamplingParams::Points points = AMSampling::BuildList(set, AMNumberingSampler{&set});
  size_t at = 0;
  for (const auto& [line, length] : c.runs) {
    for (int32_t k = 0; k < length; ++k, ++at) {
      SCOPED_TRACE(testing::Message() << "entry " << at);
      ASSERT_LT(at, points.size());
      if (line == 0) {
        EXPECT_EQ(points[at].line, -1);
        EXPECT_EQ(points[at].sample, -1);
      } else {
        EXPECT_EQ(points[at].line, line);
        EXPECT_EQ(points[at].sample, k);
      }
    }
  }
  // What the lines leave repeats the last point taken, (0, 0) without one.
  const HAMSamplePoint last = at > 0 ? points[at - 1] : HAMSamplePoint{};
  for (; at < points.size(); ++at) {
    EXPECT_EQ(points[at].line, last.line) << at;
    EXPECT_EQ(points[at].sample, last.sample) << at;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, AMSamplingList,
    testing::Values(AMListCase{"One", {1}, false, 1, {{2, 480}}},
                    AMListCase{"Two", {0, 2}, false, 0, {{1, 235}, {0, 10}, {3, 235}}},
                    AMListCase{"Three", {0, 1, 2}, false, 1, {{1, 153}, {0, 10}, {2, 153}, {0, 10}, {3, 153}}},
                    AMListCase{"None", {}, false, 0, {}},
                    AMListCase{"SoloTakesTheActiveLineOnly", {0, 1, 2}, true, 2, {{3, 480}}}),
    [](const testing::TestParamInfo<AMListCase>& info) { return std::string(info.param.name); });

// A parallelogram scan of 129 lines over 64 mm, 0.2 mm per sample.
HScanGeometry AMLinearScan() {
  HScanGeometry g = TestAreaGeometry();
  g.SampleLast = 300;
  g.LinearWidth = 64;
  return g;
}

// A line's points run evenly from its upper end to its lower one, either
// way round it was given; a point off the scan is (-1, -1) where it is off.
// The line's x counts from the area's centre column.
TEST(AMSamplingLine, RunsEvenlyDownTheLineWhicheverEndComesFirst) {
  HScanGeometry geometry = AMLinearScan();
  HCoordiConvert convert(&geometry);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  convert.ScanToPhysical(20.0, 10.0, &x0, &y0);
  convert.ScanToPhysical(100.0, 250.0, &x1, &y1);
  // The lines keep their x from the area's centre column.
  const double shift = convert.ModelShift();
  x0 -= shift;
  x1 -= shift;
  HAnatomicMMarkModel down, up;
  down.SetLine(x0, y0, x1, y1, 0);
  up.SetLine(x1, y1, x0, y0, 0);
  std::vector<HAMSamplePoint> a, b;
  AMSampling::SampleStraightLine(down, 5, convert, a);
  AMSampling::SampleStraightLine(up, 5, convert, b);
  ASSERT_EQ(a.size(), 5u);
  ASSERT_EQ(b.size(), 5u);
  for (size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(a[i].line, 20.0 + 20.0 * static_cast<double>(i), 1e-3);
    EXPECT_NEAR(a[i].sample, 10.0 + 60.0 * static_cast<double>(i), 1e-3);
    EXPECT_EQ(a[i].line, b[i].line);
    EXPECT_EQ(a[i].sample, b[i].sample);
  }
  // Past the last sample.
  double xd = 0, yd = 0;
  convert.ScanToPhysical(20.0, 400.0, &xd, &yd);
  xd -= shift;
  HAnatomicMMarkModel deep;
  deep.SetLine(x0, y0, xd, yd, 0);
  std::vector<HAMSamplePoint> c;
  AMSampling::SampleStraightLine(deep, 3, convert, c);
  ASSERT_EQ(c.size(), 3u);
  EXPECT_NEAR(c[1].sample, 205.0, 1e-3);
  EXPECT_EQ(c[2].sample, -1) << "a point below the scan";
}

// The colour lines' samples lie twice as far apart as the B lines': the
// same line drawn on the picture gives colour points at the same places
// (about half the B sample), not at the B points' numbers.
TEST(AMSamplingLine, TheColourPointsLieWhereTheBPointsLie) {
  HScanGeometry geometry = AMLinearScan();
  HScanGeometry colour = geometry;
  colour.SampleSpacing *= 2;
  colour.PixelsPerSample *= 2;
  colour.SampleLast = geometry.SampleLast / 2;
  HCoordiConvert convert(&geometry);
  HCoordiConvert colourConvert(&colour);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  convert.ScanToPhysical(20.0, 10.0, &x0, &y0);
  convert.ScanToPhysical(100.0, 250.0, &x1, &y1);
  const double shift = convert.ModelShift();
  HAnatomicMMarkModel line;
  line.SetLine(x0 - shift, y0, x1 - shift, y1, 0);
  std::vector<HAMSamplePoint> b, c;
  AMSampling::SampleStraightLine(line, 5, convert, b);
  AMSampling::SampleStraightLine(line, 5, colourConvert, c, &convert);
  ASSERT_EQ(c.size(), b.size());
  for (size_t i = 0; i < b.size(); ++i) {
    SCOPED_TRACE(i);
    double bx = 0, by = 0, cx = 0, cy = 0;
    convert.ScanToPhysical(static_cast<double>(b[i].line), static_cast<double>(b[i].sample), &bx, &by);
    colourConvert.ScanToPhysical(static_cast<double>(c[i].line), static_cast<double>(c[i].sample), &cx, &cy);
    EXPECT_NEAR(cx, bx, 1e-3);
    EXPECT_NEAR(cy, by, 1e-3);
    EXPECT_NEAR(c[i].sample, b[i].sample / 2, 0.5);
  }
}

TEST(AMSamplingStore, MarksAChangeOnlyWhenAValueChanges) {
  HAMSamplingParams& p = HAMSamplingParams::GetInstance();
  p.Reset();
  HAMSamplingParams::Points points{};
  points[7] = {3.0f, 4.0f};
  p.SetPoints(points);
  p.SetSpeedValue(4);
  EXPECT_TRUE(p.IsChanged());
  p.Apply();
  EXPECT_FALSE(p.IsChanged());
  points[7].line += 0.00005f;
  p.SetPoints(points);
  p.SetSpeedValue(4);
  EXPECT_FALSE(p.IsChanged()) << "the same values again";
  points[7].line += 0.01f;
  p.SetPoints(points);
  EXPECT_TRUE(p.IsChanged());
  EXPECT_EQ(p.AppliedCount(), 1);
  p.Reset();
}

TEST(AMSamplingStore, TheFrozenScaleHasAValueOnlyWithASpeedAndTwoFrames) {
  EXPECT_FLOAT_EQ(AMSampling::FrozenScale(8, 10, 50, 21), 1000.0f / 8 * 40 / 20);
  EXPECT_EQ(AMSampling::FrozenScale(0, 10, 50, 21), 0.0f);
  EXPECT_EQ(AMSampling::FrozenScale(8, 10, 50, 1), 0.0f);
}

class AMSampleSending : public DispModeTest {
 protected:
  AMSampleSending() : am(&owner), sender(*context) {
    res->TakeAMImage(0, &am);
    HAMSamplingParams::GetInstance().Reset();
  }
  ~AMSampleSending() override {
    res->TakeAMImage(0, nullptr);
    HAMSamplingParams::GetInstance().Reset();
  }
  static int32_t Applied() { return HAMSamplingParams::GetInstance().AppliedCount(); }
  HObject owner{nullptr, 0};
  HAMImg am;
  HAMSampleTransmitter sender;
};

TEST_F(AMSampleSending, SendsOnlyWhileEnabledAndInReviewABlankList) {
  StartLive();
  sender.Send();
  sender.Resend();
  EXPECT_EQ(Applied(), 0) << "sent before a mode enabled it";
  sender.Enable();
  sender.SetReview();
  sender.Send();
  EXPECT_EQ(Applied(), 1);
  const HAMSamplingParams::Values v = HAMSamplingParams::GetInstance().Get();
  EXPECT_TRUE(v.review);
  EXPECT_EQ(v.pointCount, 480);
  EXPECT_EQ(v.rangeFirst, 0);
  EXPECT_EQ(v.rangeLast, 0);
  for (const HAMSamplePoint& p : v.points) {
    ASSERT_EQ(p.line, -1);
    ASSERT_EQ(p.sample, -1);
  }
  // In review the apply goes out even while a mode is entered.
  sender.SetSuspended(1);
  sender.Resend();
  EXPECT_EQ(Applied(), 2);
  // Outside review, a resend while a mode is entered sends nothing.
  sender.ClearReview();
  EXPECT_FALSE(HAMSamplingParams::GetInstance().Get().review);
  sender.Resend();
  EXPECT_EQ(Applied(), 2);
  sender.SetSuspended(0);
  sender.Resend();
  EXPECT_EQ(Applied(), 3);
  sender.Disable();
  sender.Resend();
  EXPECT_EQ(Applied(), 3) << "sent after the mode left";
}

}  // namespace
