#include <gtest/gtest.h>

#include <cstdint>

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

// A table whose third entry the probe lacks: a range ends before it.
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
}
