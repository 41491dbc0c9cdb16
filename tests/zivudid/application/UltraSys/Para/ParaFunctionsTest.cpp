#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "zivudid/application/UltraSys/Para/HParaFunctions.h"

// Sixteenths: each half of a pair read unsigned, rounded to the nearest
// sixteenth on the way in and truncated on the way out.
TEST(ParaFunctions, SixteenthsRoundOnTheWayInAndReadEachHalfUnsigned) {
  const uint32_t pair = PackSixteenthsPair(1.5f, 2.25f);
  EXPECT_EQ(pair >> 16, 36u);
  EXPECT_EQ(pair & 0xFFFF, 24u);
  EXPECT_FLOAT_EQ(HighSixteenthsToFloat(pair), 2.25f);
  EXPECT_FLOAT_EQ(LowSixteenthsToFloat(pair), 1.5f);
  EXPECT_EQ(PackSixteenthsPair(0.03f, 0.01f), 0x0000'0000u) << "below half a sixteenth";
  EXPECT_EQ(PackSixteenthsPair(0.04f, 0.04f), 0x0001'0001u) << "half a sixteenth and more";
  EXPECT_FLOAT_EQ(LowSixteenthsToFloat(0xFFFF), 4095.9375f) << "not a negative half";
  EXPECT_FLOAT_EQ(SixteenthsToFloat(-8), -0.5f);
  EXPECT_EQ(FloatToSixteenths(-1.99f), -31) << "toward zero";
  EXPECT_EQ(FloatToSixteenths(1.99f), 31);
  EXPECT_EQ(PairToSixteenths(3u << 16 | 2u), 48u << 16 | 32u);
  EXPECT_EQ(PairFromSixteenths(47u << 16 | 33u), 2u << 16 | 2u);
  struct Case {
    float x;
    int32_t ceil, floor;
  };
  for (const Case c : {Case{1.2f, 2, 1}, Case{-1.2f, -1, -2}, Case{3.0f, 3, 3}, Case{-0.5f, 0, -1}}) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(CeilToInt(c.x), c.ceil);
    EXPECT_EQ(FloorToInt(c.x), c.floor);
  }
}

// The low 28 bits are a signed number: flags in the top four bits leave the
// step as it is, and a step below one is one.
TEST(ParaFunctions, StepOfRangeIsAFiftiethOfTheLow28BitsSigned) {
  struct Case {
    const char* name;
    uint32_t v;
    int32_t step;
  };
  const Case cases[] = {
      {"below fifty", 40, 1},
      {"a hundred", 100, 2},
      {"a hundred under four flag bits", 0xF000'0000u | 100, 2},
      {"zero", 0, 1},
      {"eight hundred", 800, 16},
      {"minus a hundred in 28 bits", 0x0FFF'FF9Cu, -2},
      {"minus a hundred as an int32", static_cast<uint32_t>(-100), -2},
      {"the largest 28-bit number", 0x07FF'FFFFu, 0x07FF'FFFF / 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StepOfRange(static_cast<int32_t>(c.v)), c.step);
  }
}

// A window widened to its narrowest, narrowed to the range (half of it over
// a USB or wireless link), then shifted inside.
TEST(ParaFunctions, FitWindowWidensNarrowsAndShiftsInside) {
  struct Case {
    const char* name;
    float low, high;
    int32_t link;
    float fittedLow, fittedHigh;
  };
  const Case cases[] = {
      {"too narrow", 10, 11, 1, 8, 13},
      {"below the range", -5, 20, 1, 0, 25},
      {"over a USB link", 0, 90, 4, 20, 70},
      {"over a wireless link", 0, 90, 5, 20, 70},
      {"wider than the range", -20, 130, 1, 0, 100},
      {"above the range", 90, 110, 1, 80, 100},
      {"inside", 20, 40, 4, 20, 40},
      {"crossed ends", 12, 10, 1, 8.5f, 13.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float low = c.low, high = c.high;
    FitWindow(low, high, 0, 100, 50, c.link);
    EXPECT_FLOAT_EQ(low, c.fittedLow);
    EXPECT_FLOAT_EQ(high, c.fittedHigh);
  }
  // The widest window is the range's whole units.
  float low = 0, high = 10.75f;
  FitWindow(low, high, 0, 10.75f, 10, 1);
  EXPECT_FLOAT_EQ(high - low, 10.0f);
}

// A table whose third entry the probe lacks: a range ends before it; the
// lists step through the range and carry the table's values.
TEST(ParaFunctions, AnIndexedTableEndsARangeBeforeTheFirstEntryNotOffered) {
  const float values[] = {2.0f, 3.0f, 4.0f, 5.0f};
  const uint8_t codes[] = {1, 7, 0, 1};
  const HIndexedTable table{values, codes, 4};
  struct Case {
    int32_t first, last, trimmed;
  };
  for (const Case c : {Case{0, 3, 1}, Case{3, 3, 3}, Case{2, 3, 1}, Case{0, 1, 1}, Case{3, 1, 1}}) {
    SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
    int32_t last = c.last;
    table.TrimToAvailable(c.first, last);
    EXPECT_EQ(last, c.trimmed);
  }
  HParamValueList list;
  ASSERT_TRUE(table.BuildCodedValueList(list, 0, 3, 2));
  EXPECT_EQ(list.apart, 1);
  EXPECT_EQ(*list.entries, (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(*list.values, (std::vector<float>{2.0f, 4.0f}));
  ASSERT_TRUE(table.BuildIndexedValueList(list, 1, 9, 1)) << "indices past the table are left out";
  EXPECT_EQ(*list.entries, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(*list.values, (std::vector<float>{3.0f, 4.0f, 5.0f}));
  EXPECT_FALSE(table.BuildIndexedValueList(list, 3, 2, 1));
  EXPECT_FALSE(list.HasLists()) << "an empty range gives no lists";
}
