// The automatic trace's cycle as the measurement side receives it: a cycle
// mark becomes a segment, a mark without a sound cycle the empty record.
#include <gtest/gtest.h>

#include "zivudid/component/measure/presets/HMeasInterfaces.h"

namespace {

// Checks the record that MakeAutoTraceSegment builds from a cycle mark, and the empty record it
// gives when the mark is refused. ExpectNoCycle spells out that empty form: -1 for an unset
// column, 0 for the other fields it reads. A default record, refused marks and a bare interface
// are all held to it, so these three sources must stay alike.
void ExpectNoCycle(const HPWAutoTraceSegment& s) {
  EXPECT_EQ(s.valid, 0);
  EXPECT_EQ(s.start.column, -1);
  EXPECT_EQ(s.end.column, -1);
  for (const HPWAutoTracePoint& p : s.further) EXPECT_EQ(p.column, -1);
  EXPECT_EQ(s.start.x, 0);
  EXPECT_EQ(s.sampleCount, 0);
  EXPECT_EQ(s.envelopeKind, 0);
  EXPECT_EQ(s.drawCurve, 0);
}

// The kind follows the side, except that side 3 gives 3 without peak and 1 with it.
TEST(AutoTraceSegment, ACycleMarkGivesItsColumnsAndTheEnvelopeToReadAlong) {
  const struct {
    bool measured;
    int32_t side;
    bool peak;
    int32_t kind;
  } cases[] = {
      {true, 1, false, 1},  {true, 2, false, 2}, {false, 3, false, 3},
      {true, 1, true, 1},   {true, 2, true, 2},  {true, 3, true, 1},
      {true, 7, false, 1},  // an unknown side reads the upper envelope
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.side << " peak " << c.peak);
    const HPWAutoTraceSegment s = MakeAutoTraceSegment(true, c.measured, 120, 245, c.side, c.peak);
    EXPECT_EQ(s.valid, 1);
    EXPECT_EQ(s.start.column, 120);
    EXPECT_EQ(s.end.column, 245);
    // The end column is not counted: 245 - 120 = 125.
    EXPECT_EQ(s.sampleCount, 125);
    EXPECT_EQ(s.envelopeKind, c.kind);
    EXPECT_EQ(s.drawCurve, c.measured ? 1 : 0);
    for (const HPWAutoTracePoint& p : s.further) EXPECT_EQ(p.column, -1);
  }
}

TEST(AutoTraceSegment, NoCycleOrColumnsOutOfOrderGiveTheEmptyRecord) {
  ExpectNoCycle(HPWAutoTraceSegment());
  ExpectNoCycle(MakeAutoTraceSegment(false, true, 10, 90, 1, false));
  ExpectNoCycle(MakeAutoTraceSegment(true, true, 90, 10, 1, false));
  // -1 to 10 is in ascending order, so this mark is refused for its negative start.
  ExpectNoCycle(MakeAutoTraceSegment(true, true, -1, 10, 2, true));
  HMeasImgInterface none;
  ExpectNoCycle(none.GetAutoTraceSegment());
  ExpectNoCycle(none.GetPeakVelocitySegment());
  EXPECT_EQ(none.GetAutoTraceParams(), nullptr);
}

}  // namespace
