// The scan-conversion table builders: what each entry says about its pixel,
// the order and counts the converter relies on, and the stop request.
#include <cmath>
#include <set>
#include <vector>

#include "tests/zivudid/application/UltraSys/SysCtrl/DscFixture.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"

namespace {

using DscTableTest = DscFixture;

TEST(DscWeightsTest, FourWeightsAddUpTo255) {
  struct Case {
    double S, f;
    int w00, w01, w10, w11;
  };
  const Case cases[] = {
      {0.0, 0.0, 255, 0, 0, 0},    {1.0, 0.0, 0, 0, 255, 0},   {0.0, 1.0, 0, 255, 0, 0},
      {0.25, 0.0, 191, 0, 64, 0},  {0.5, 0.5, 63, 64, 64, 64}, {0.1, 0.3, 160, 69, 18, 8},
      {0.999, 0.999, 0, 0, 0, 255},
  };
  for (const Case& c : cases) {
    DscCoefEntry e;
    SetDscWeights(e, c.S, c.f);
    EXPECT_EQ(e.w00 + e.w01 + e.w10 + e.w11, 255) << c.S << " " << c.f;
    EXPECT_EQ(e.w00, c.w00) << c.S << " " << c.f;
    EXPECT_EQ(e.w01, c.w01) << c.S << " " << c.f;
    EXPECT_EQ(e.w10, c.w10) << c.S << " " << c.f;
    EXPECT_EQ(e.w11, c.w11) << c.S << " " << c.f;
  }
}

// Columns and samples round to the nearest integer with halves to the even
// one (a linear probe's centred columns fall on halves), and stay in bounds
// far out; the largest double below a half still rounds down.
TEST(DscWeightsTest, RoundingTakesHalvesToTheEvenNeighbour) {
  struct Case {
    double v;
    int32_t want;
  };
  const Case cases[] = {
      {0.5, 0},         {1.5, 2},          {2.5, 2},        {-0.5, 0},           {-1.5, -2},
      {-2.5, -2},       {399.5, 400},      {398.5, 398},    {0.49999999999999994, 0},
      {2.5000000000000004, 3}, {-7.25, -7}, {-7.75, -8},    {999999.5, 1000000}, {1e6, 1000000},
      {1e6 + 0.5, 1000000},    {-1e6, -1000000}, {-1e300, -1000000}, {1e300, 1000000},
      {std::nan(""), -1000000},
  };
  for (const Case& c : cases) EXPECT_EQ(DscRoundEven(c.v), c.want) << std::hexfloat << c.v;
}

// Every entry names the two lines and samples around its pixel, with weights
// that put the pixel where the fan does; entries come line by line, row by
// row, column by column, and the per-line counts find them.
TEST_F(DscTableTest, EntriesDescribeTheirPixelsInLineOrder) {
  for (DscProbe probe : {DscProbe::Convex, DscProbe::Linear, DscProbe::Phased}) {
    SCOPED_TRACE(static_cast<int>(probe));
    const DscFan fan = DscFan::Of(probe);
    fan.Apply(0);
    HDscCoefTable table;
    const int32_t kind = probe == DscProbe::Convex ? 0 : (probe == DscProbe::Linear ? 1 : 2);
    ASSERT_TRUE(table.Build(kind, fan.lines, 0.0f, 0, 0));
    const int32_t n = table.EntryCount();
    ASSERT_GT(n, 100000);
    int64_t counted = 0;
    for (int32_t c : table.LineCounts()) counted += c;
    EXPECT_EQ(counted, n);
    std::set<int32_t> pixels;
    int64_t previousKey = -1;
    int32_t misplaced = 0;
    for (int32_t i = 0; i < n; ++i) {
      const DscCoefEntry& e = table.BTable()[static_cast<size_t>(i)];
      const int64_t key = static_cast<int64_t>(e.line) * DSC_PIXELS + e.dst;
      ASSERT_GT(key, previousKey) << i;
      previousKey = key;
      if (probe == DscProbe::Linear) {
        EXPECT_TRUE(pixels.insert(e.dst).second) << "pixel twice " << e.dst;
      }
      double line, sample;
      ASSERT_TRUE(fan.Inverse(e.dst % DSC_WIDTH, e.dst / DSC_WIDTH, line, sample)) << e.dst;
      const double S = (e.w10 + e.w11) / 255.0;
      const double f = (e.w01 + e.w11) / 255.0;
      if (std::fabs(e.line + S - line) > 0.02 || std::fabs(e.sample + f - sample) > 0.02) ++misplaced;
    }
    EXPECT_EQ(misplaced, 0);
    const HDscCoefTable::GeometryReport& report = table.GetReport();
    EXPECT_EQ(report.kind, probe == DscProbe::Linear ? 1 : 0);
    EXPECT_NEAR(report.width, probe == DscProbe::Linear ? fan.width : 2 * fan.apex * std::sin(fan.halfSpan), 0.01);
  }
}

// A frame whose lines are fired over a box of the face's lines (the scan
// zoom's): its first and last lines lie on the box's edges and the others
// evenly between, so every pixel inside the box is drawn from the frame's
// lines at the box's finer pitch; colour keeps the face's lines. The lines
// shown are the face's, as lines of the frame.
TEST_F(DscTableTest, AFrameFiredOverABoxSpreadsItsLinesOverTheBox) {
  constexpr float kFirst = 40.0f, kLast = 103.5f;
  for (DscProbe probe : {DscProbe::Convex, DscProbe::Linear}) {
    SCOPED_TRACE(static_cast<int>(probe));
    DscFan fan = DscFan::Of(probe);
    fan.lines = 128;
    fan.Apply(0);
    DscAreaParam& p = HDscCoefParam::GetInstance()->Area(0);
    p.m_BFrameLines[0] = kFirst;
    p.m_BFrameLines[1] = kLast;
    const int32_t kind = probe == DscProbe::Convex ? 0 : 1;
    HDscCoefTable table;
    ASSERT_TRUE(table.Build(kind, fan.lines, 0.0f, 0, 0));
    ASSERT_GT(table.EntryCount(), 10000);
    const double pitch = (kLast - kFirst) / (fan.lines - 1);
    double least = 1e9, most = -1e9;
    int32_t misplaced = 0;
    for (int32_t i = 0; i < table.EntryCount(); ++i) {
      const DscCoefEntry& e = table.BTable()[static_cast<size_t>(i)];
      double line, sample;
      ASSERT_TRUE(fan.Inverse(e.dst % DSC_WIDTH, e.dst / DSC_WIDTH, line, sample)) << e.dst;
      const double frameLine = e.line + (e.w10 + e.w11) / 255.0;
      if (std::fabs(kFirst + frameLine * pitch - line) > 0.02) ++misplaced;
      least = std::min(least, line);
      most = std::max(most, line);
    }
    EXPECT_EQ(misplaced, 0);
    EXPECT_NEAR(least, kFirst, 0.5);
    EXPECT_NEAR(most, kLast, 0.5);
    ASSERT_TRUE(table.Build(kind, fan.lines, 0.0f, 1, 0));
    double colourMost = -1e9;
    for (int32_t i = 0; i < table.EntryCount(); ++i) {
      const DscCoefEntry& e = table.ColourTable()[static_cast<size_t>(i)];
      colourMost = std::max(colourMost, e.line + (e.w10 + e.w11) / 255.0);
    }
    EXPECT_GT(colourMost, fan.lines - 2) << "the colour lines span the face";
  }
  const DscAreaParam& p = HDscCoefParam::GetInstance()->Area(0);
  EXPECT_FLOAT_EQ(FaceLineToFrameLine(p, kFirst), 0.0f);
  EXPECT_FLOAT_EQ(FaceLineToFrameLine(p, kLast), 127.0f);
  EXPECT_NEAR(FaceLineToFrameLine(p, 71.75f), 63.5f, 1e-4);
  EXPECT_NEAR(FrameLineToFaceLine(p, 63.5f), 71.75f, 1e-4);
  DscAreaParam face = p;
  face.m_BFrameLines[0] = face.m_BFrameLines[1] = 0.0f;
  EXPECT_FLOAT_EQ(FaceLineToFrameLine(face, 71.75f), 71.75f);
}

TEST_F(DscTableTest, LinearRowsFollowTheSteeringAngle) {
  const DscFan fan = DscFan::Of(DscProbe::Linear);
  fan.Apply(0);
  for (const auto& [steer, lastRow] : std::vector<std::pair<float, int32_t>>{{0.0f, 479}, {0.2f, 469}, {-0.2f, 469}}) {
    HDscCoefTable table;
    ASSERT_TRUE(table.BuildLinear(fan.lines, steer, 0, 0));
    int32_t maxRow = 0;
    for (int32_t i = 0; i < table.EntryCount(); ++i) maxRow = std::max(maxRow, table.BTable()[static_cast<size_t>(i)].dst / DSC_WIDTH);
    EXPECT_EQ(maxRow, lastRow) << steer;
    EXPECT_LE(table.RowRanges()[static_cast<size_t>(lastRow)].first, table.RowRanges()[static_cast<size_t>(lastRow)].last);
  }
}

// The row-sampled front end delivers one sample per display row; the
// depth-gain codes that share the words behind the control block never
// switch it.
TEST_F(DscTableTest, RowSampledLinearTakesTheRowAsSample) {
  const DscFan fan = DscFan::Of(DscProbe::Linear);
  fan.Apply(0);
  HFeRegImage& image = GetFeRegImage();
  const uint32_t saved = image.Ctrl(81);
  for (const bool rowSampled : {true, false}) {
    image.SetDscRowSampled(rowSampled);
    image.SetCtrl(81, 0xFFFFFFFFu);  // codes of full depth gain
    HDscCoefTable table;
    table.BuildLinear(fan.lines, 0.0f, 0, 0);
    image.SetDscRowSampled(false);
    image.SetCtrl(81, saved);
    ASSERT_GT(table.EntryCount(), 0);
    bool rowsAreSamples = true;
    for (int32_t i = 0; i < table.EntryCount(); ++i) {
      const DscCoefEntry& e = table.BTable()[static_cast<size_t>(i)];
      rowsAreSamples = rowsAreSamples && e.sample == e.dst / DSC_WIDTH && e.w01 + e.w11 == 0;
    }
    EXPECT_EQ(rowsAreSamples, rowSampled);
  }
}

TEST_F(DscTableTest, SteeredSectorStaysInsideTheUnsteeredFootprint) {
  const DscFan fan = DscFan::Of(DscProbe::Convex);
  fan.Apply(0);
  HDscCoefTable table;
  table.BuildSector(fan.lines, 0.0f, 0, 0, false);
  const int32_t unsteered = table.EntryCount();
  table.BuildSector(fan.lines, 0.15f, 0, 0, false);
  ASSERT_GT(table.EntryCount(), 0);
  EXPECT_LT(table.EntryCount(), unsteered);
  for (int32_t i = 0; i < table.EntryCount(); ++i) {
    const DscCoefEntry& e = table.BTable()[static_cast<size_t>(i)];
    const int32_t row = e.dst / DSC_WIDTH;
    const int32_t column = e.dst % DSC_WIDTH - 400;
    ASSERT_GE(column, table.FootprintLeft(row));
    ASSERT_LE(column, table.FootprintRight(row));
  }
}

// With one line pair the unsteered build records only the footprint's left
// columns: the right ones keep what an earlier build left.
TEST_F(DscTableTest, TwoLinesRecordOnlyTheLeftFootprint) {
  const DscFan fan = DscFan::Of(DscProbe::Convex);
  fan.Apply(0);
  HDscCoefTable table;
  table.BuildSector(2, 0.0f, 0, 0, false);
  EXPECT_LT(table.FootprintLeft(479), 0);
  EXPECT_EQ(table.FootprintRight(479), 0);
}

// Lines of one angle (no span, no pitch) enclose no pixel: nothing is
// written rather than entries with weights that are not numbers.
TEST_F(DscTableTest, LinesOfOneAngleWriteNothing) {
  DscFan sector = DscFan::Of(DscProbe::Convex);
  sector.halfSpan = 0;
  sector.Apply(0);
  HDscCoefTable table;
  EXPECT_TRUE(table.BuildSector(sector.lines, 0.0f, 0, 0, false));
  EXPECT_EQ(table.EntryCount(), 0);
  DscFan linear = DscFan::Of(DscProbe::Linear);
  linear.width = 0;
  linear.Apply(0);
  EXPECT_TRUE(table.BuildLinear(linear.lines, 0.0f, 0, 0));
  EXPECT_EQ(table.EntryCount(), 0);
}

// A rotation record in UI queue 2 stops a build at its next line pair; the
// queue is only looked at, so it keeps its records in their order. While the
// depth sits at a limit (state 1) nothing is looked at, and the sector
// build moves the state on to 2.
TEST_F(DscTableTest, StopRequestEndsTheBuildAndLeavesTheQueue) {
  const DscFan fan = DscFan::Of(DscProbe::Convex);
  fan.Apply(0);
  HDscCoefTable full;
  full.BuildSector(fan.lines, 0.0f, 0, 0, false);
  struct Case {
    int32_t state, item, action;
    bool stops;
    int32_t stateAfter;
  };
  const Case cases[] = {
      {0, HDscCoefTable::kStopItem, HDscCoefTable::kStopAction, true, 0},
      {2, HDscCoefTable::kStopItem, HDscCoefTable::kStopAction, true, 2},
      {0, HDscCoefTable::kStopItem, 2, false, 0},
      {0, 45073, HDscCoefTable::kStopAction, false, 0},
      {1, HDscCoefTable::kStopItem, HDscCoefTable::kStopAction, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state * 1000 + c.action);
    ClearUiInputs();
    HDscCoefTable::SetBuildState(c.state);
    PostUiInput2(c.item, c.action, 0);
    PostUiInput2(7, 1, 2);
    HDscCoefTable table;
    EXPECT_EQ(table.BuildSector(fan.lines, 0.0f, 0, 0, false), !c.stops);
    EXPECT_EQ(table.EntryCount() < full.EntryCount(), c.stops);
    EXPECT_EQ(HDscCoefTable::GetBuildState(), c.stateAfter);
    HStandardUi first, second;
    ASSERT_TRUE(PopUiInput2(first));
    ASSERT_TRUE(PopUiInput2(second));
    EXPECT_EQ(first.itemId, c.item);
    EXPECT_EQ(second.itemId, 7);
  }
  HDscCoefTable::SetBuildState(0);
  ClearUiInputs();
  PostUiInput2(HDscCoefTable::kStopItem, HDscCoefTable::kStopAction, 0);
  HDscCoefTable linear;
  DscFan::Of(DscProbe::Linear).Apply(0);
  EXPECT_FALSE(linear.BuildLinear(256, 0.0f, 0, 0));
  EXPECT_EQ(linear.EntryCount(), 0);
}

}  // namespace
