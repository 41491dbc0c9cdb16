// The front end's shared numeric services: timestamps on a fake clock,
// timestamped packing, receive-line windows, gain and velocity lists, PRF
// level tests and the colour-M update period.
#include <gtest/gtest.h>

#include <vector>

#include "support/FakeClock.h"
#include "zivudid/application/UltraSys/FeCalc/HFeConvert.h"

namespace {

TEST(FeTimestamp, HalfMillisecondsThatNeverGoBack) {
  ScopedFakeClock clock(1000);
  HFeStampClock stamps;
  EXPECT_EQ(stamps.Now(), 0u) << "counted from the first call";
  clock->AdvanceUs(400);
  EXPECT_EQ(stamps.Now(), 0u) << "the same millisecond";
  clock->Advance(7);
  EXPECT_EQ(stamps.Now(), 14u);
  {
    ScopedFakeClock earlier(1003);  // a clock that stands behind the last value
    EXPECT_EQ(stamps.Now(), 34u);
    EXPECT_EQ(stamps.Now(), 54u);
  }
  clock->Advance(100);
  EXPECT_EQ(stamps.Now(), 214u);
}

TEST(FeTimestamp, PackedDataCarriesAFreshHeaderBeforeEachPiece) {
  ScopedFakeClock clock(0);
  std::vector<uint8_t> source(16 * 512);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 7 + 1);
  struct Case {
    int32_t linkType;
    int32_t bytes;
  };
  for (Case c : {Case{4, 8320}, Case{5, 8320}, Case{0, 2080}, Case{2, 2080}}) {
    HFeStampClock stamps;
    clock->Advance(0x12345);  // 0x2468A half milliseconds after the first call below
    stamps.Now();
    clock->Advance(0x12345);
    std::vector<uint8_t> out(8320 + 1, 0xEE);
    ASSERT_EQ(PackLineRecords(source.data(), static_cast<uint32_t>(c.bytes / 520 * 512), out.data(), stamps, c.linkType),
              c.bytes)
        << c.linkType;
    EXPECT_EQ(out[static_cast<size_t>(c.bytes)], 0xEE) << "nothing past the blocks";
    for (int32_t b = 0; b * 520 < c.bytes; ++b) {
      const uint8_t* h = out.data() + b * 520;
      EXPECT_EQ(std::vector<uint8_t>(h, h + 8), (std::vector<uint8_t>{0, 0, 0x02, 0x00, 0x8A, 0x46, 0, 0}));
      EXPECT_EQ(std::vector<uint8_t>(h + 8, h + 520),
                std::vector<uint8_t>(source.begin() + b * 512, source.begin() + (b + 1) * 512))
          << "block " << b;
    }
  }
  HFeStampClock stamps;
  std::vector<uint8_t> out(4096);
  EXPECT_EQ(PackSampleRecords(source.data(), 2048, out.data(), stamps), 4096);
  EXPECT_EQ(out[4096 - 16 + 8], source[255 * 8]);
  EXPECT_EQ(out[4095], source[255 * 8 + 7]);

  // A block shorter than its lines or samples is no block: nothing is
  // written, nothing past what came is read.
  std::vector<uint8_t> untouched(8320, 0xEE);
  EXPECT_EQ(PackLineRecords(source.data(), 16 * 512 - 1, untouched.data(), stamps, 5), 0);
  EXPECT_EQ(PackLineRecords(source.data(), 4 * 512 - 1, untouched.data(), stamps, 0), 0);
  EXPECT_EQ(PackSampleRecords(source.data(), 2047, untouched.data(), stamps), 0);
  EXPECT_EQ(untouched, std::vector<uint8_t>(8320, 0xEE));
}

TEST(FeConvert, LineWindows) {
  struct Case {
    int32_t start, end, aperture, step, first, last;
  };
  const Case cases[] = {
      {10, 100, 64, 4, -18, 132},  // e = 129, (129 + 18) mod 4 = 3
      {0, 50, 0, 1, 1, 50},
      {20, 40, 8, 0, 16, 45},      // no step: the end stays where the range puts it
      {0, 10, 256 + 6, 2, -1, 13}, // aperture and step are bytes; e = 12, 13 mod 2 = 1
  };
  for (const Case& c : cases) {
    int32_t first = 0, last = 0;
    CalcLineWindow(c.start, c.end, c.aperture, c.step, first, last);
    EXPECT_EQ(first, c.first) << c.start << ".." << c.end;
    EXPECT_EQ(last, c.last) << c.start << ".." << c.end;
  }
}

TEST(FeConvert, GainAndVelocityLists) {
  float gains[54] = {};
  EXPECT_EQ(GainList(gains), 100);
  EXPECT_FLOAT_EQ(gains[0], 0.0f);
  EXPECT_FLOAT_EQ(gains[53], 100.0f);
  EXPECT_FLOAT_EQ(gains[1], 100.0f / 53.0f);
  EXPECT_DOUBLE_EQ(ScaleVelocity(0), 0.05);
  EXPECT_DOUBLE_EQ(ScaleVelocity(29), 1.0);
  EXPECT_NEAR(ScaleVelocity(29, 2, 50), 0.5, 1e-12);
  for (int32_t i = 1; i < 30; ++i) EXPECT_GT(ScaleVelocity(i), ScaleVelocity(i - 1)) << i;
  EXPECT_DOUBLE_EQ(ScaleVelocity(10, 0, 100), 0.0) << "no lower limit, no scale";
  EXPECT_DOUBLE_EQ(CalcVelocityLevel(0), 0.15);
  EXPECT_DOUBLE_EQ(CalcVelocityLevel(29), 4.95);
}

TEST(FeConvert, PrfLevelOfTheSharedModes) {
  struct Case {
    int32_t mode;
    double a, b, c;
    bool second;
    int32_t level;
  };
  const Case cases[] = {
      {10, 1, 2, 4, false, 1},   // (1 - 0.5) x 4 = 2
      {10, 1, 2, 1, false, 2},   // 0.5
      {10, 1, 2, 2, false, 0},   // exactly 1
      {8, 1, 2, 4, false, 0},    // other modes
      {7, 1, 2, 4, true, 1},     {10, 1, 2, 4, true, 0},
      {10, 0, 2, 4, false, 0},   // no PRF: nothing to compare
      {10, 1, 0, 4, false, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CalcPrfLevel2(c.mode, c.a, c.b, c.c, c.second), c.level) << c.mode << " " << c.a << " " << c.b;
}

TEST(FeConvert, ColourMUpdatePeriodRoundsUpToItsTable) {
  struct Case {
    double ms;
    int32_t user;
    double seconds;
  };
  const Case cases[] = {{3, 1, 0.004}, {20.2, 1, 0.021}, {0.5, 1, 0.002}, {2, 1, 0.002}, {8.01, 1, 0.012},
                        {16, 1, 0.016}, {16.5, 1, 0.017}, {5, 12, 0.012}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(CalcCmPrt(c.ms, c.user), c.seconds) << c.ms;
}

}  // namespace
