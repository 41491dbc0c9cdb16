// Acoustic output indices: the reference set-up scaled to the current one,
// never above the reference, the combined modes, and what the display is
// sent.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/FeCalc/HFeAcoustic.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"

namespace {

class AcousticDisplay : public HObject {
 public:
  AcousticDisplay() : HObject(nullptr, FeMail::kAcousticDisplay) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == FeMail::kAcousticOutput) got.push_back(*reinterpret_cast<const FeAcousticOutput*>(r.data));
  }
  std::vector<FeAcousticOutput> got;
};

FeAcousticSetup MakeSetup(double f, uint16_t pressure, int32_t volt = 15, double a = 1, double b = 1, double period = 1) {
  return {f, pressure, volt, a, b, period};
}

TEST(FeAcoustic, PressurePairsFollowTheVoltageAndKeepTheirFloor) {
  struct Case {
    uint16_t entry;
    int32_t volt;
    double hi, lo;
  };
  const Case cases[] = {
      {0x6450, 15, 100, 80},                                        // factor 1
      {0x6450, 0, 35, 35},                                          // 100 x 0.316 is below the floor
      {0xC8FF, 5, 200 * std::sqrt(0.4), 255 * std::sqrt(0.4)},
  };
  for (const Case& c : cases) {
    double hi = 0, lo = 0;
    AcousticPressurePair(c.entry, c.volt, hi, lo);
    EXPECT_DOUBLE_EQ(hi, c.hi) << c.entry << " " << c.volt;
    EXPECT_DOUBLE_EQ(lo, c.lo) << c.entry << " " << c.volt;
  }
}

TEST(FeAcoustic, RatiosScaleDownAndNeverAboveTheReference) {
  const FeAcousticSetup ref = MakeSetup(5, 0xC8C8);
  const FeAcousticIndices refIdx{1.2, 0.7, 0.9};
  struct Case {
    const char* what;
    FeAcousticSetup cur;
    double mi, ti;
  };
  const Case cases[] = {
      {"the reference itself", ref, 1, 1},
      {"half the pressure", MakeSetup(5, 0x6464), 0.5, std::sqrt(0.5)},
      {"a lower frequency would raise MI", MakeSetup(1.25, 0xC8C8), 1, 0.5},
      {"lines twice as far apart in time", MakeSetup(5, 0xC8C8, 15, 1, 1, 2), 1, 0.5},
      {"a narrower focus", MakeSetup(5, 0xC8C8, 15, 0.5, 1), 0.5, 0.5},
      {"a missing frequency is no excuse to show less", MakeSetup(0, 0x6464), 1, 1},
      {"nor a missing line period", MakeSetup(5, 0xC8C8, 15, 1, 1, 0), 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(AcousticMiRatio(c.cur, ref), c.mi) << c.what;
    EXPECT_DOUBLE_EQ(AcousticTiRatio(c.cur, ref), c.ti) << c.what;
    const FeAcousticIndices got = ScaleAcousticReference(refIdx, c.cur, ref);
    EXPECT_DOUBLE_EQ(got.mi, 1.2 * c.mi) << c.what;
    EXPECT_DOUBLE_EQ(got.tis, 0.7 * c.ti) << c.what;
    EXPECT_DOUBLE_EQ(got.tib, 0.9 * c.ti) << c.what;
  }
}

TEST(FeAcoustic, CombinedModes) {
  const FeAcousticIndices b{1.0, 0.4, 0.6}, other{0.8, 0.5, 0.7};
  const FeAcousticIndices bc = CombineAcousticBColour(b, other);
  EXPECT_DOUBLE_EQ(bc.mi, 1.0) << "the larger MI, not the sum";
  EXPECT_DOUBLE_EQ(bc.tis, 0.9);
  EXPECT_DOUBLE_EQ(bc.tib, 1.3);
  const FeAcousticIndices bm = CombineAcousticBM(b, other, 0);
  EXPECT_DOUBLE_EQ(bm.mi, 1.0);
  EXPECT_DOUBLE_EQ(bm.tis, 0.9);
  EXPECT_DOUBLE_EQ(bm.tib, 0.7);
  EXPECT_DOUBLE_EQ(CombineAcousticBM(b, other, 1).tis, 0.5);
}

TEST(FeAcoustic, TheDisplayGetsOneDecimalAndAtLeastATenth) {
  AcousticDisplay display;
  ReportAcousticOutput({1.27, 0.7f, 0.03});
  ReportAcousticOutput({0.0, 2.0, 0.1});
  ASSERT_EQ(display.got.size(), 2u);
  const float want[2][4] = {{1.2f, 0.7f, 0.1f, 0.1f}, {0.1f, 2.0f, 0.1f, 0.1f}};
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_FLOAT_EQ(display.got[i].mi, want[i][0]) << i;
    EXPECT_FLOAT_EQ(display.got[i].tis, want[i][1]) << i;
    EXPECT_FLOAT_EQ(display.got[i].tib, want[i][2]) << i;
    EXPECT_FLOAT_EQ(display.got[i].tic, want[i][3]) << i;
  }
}

// The probe's MI/TI record of a group as the modes read it: MI at 4, TIS at
// 26, TIB at 22 and the sum flag at 17.
uint8_t g_records[7][30];
FeAcousticReference GroupFromRecords(int32_t g) { return AcousticReferenceOf(g_records[g]); }

TEST(FeAcoustic, EachScanModeTakesItsOwnGroupsAndCwReportsNothing) {
  auto put = [](int32_t g, int at, float v) { std::memcpy(g_records[g] + at, &v, sizeof v); };
  std::memset(g_records, 0, sizeof g_records);
  for (int32_t g = 0; g < 7; ++g) {
    put(g, 4, 0.1f * static_cast<float>(g + 1));   // MI
    put(g, 26, 0.2f * static_cast<float>(g + 1));  // TIS
    put(g, 22, 0.3f * static_cast<float>(g + 1));  // TIB
  }
  g_records[2][17] = 1;  // B with M: the larger TIS, not the sum
  struct Case {
    int32_t mode;
    double mi, tis, tib;
  } cases[] = {
      {0, 0.1, 0.2, 0.3},
      {1, 0.2, 0.4, 0.6},
      {5, 0.7, 1.4, 2.1},
      {8, 0.6, 1.0 + 1.2, 1.5 + 1.8},  // groups 4 and 5: larger MI, indices add
      {9, 0.4, 0.8, 1.2},              // groups 2 and 3 with the flag
  };
  for (const Case& c : cases) {
    FeAcousticIndices got;
    ASSERT_TRUE(AcousticIndicesOfMode(c.mode, &GroupFromRecords, got)) << c.mode;
    EXPECT_NEAR(got.mi, c.mi, 1e-6) << c.mode;
    EXPECT_NEAR(got.tis, c.tis, 1e-6) << c.mode;
    EXPECT_NEAR(got.tib, c.tib, 1e-6) << c.mode;
  }
  g_records[2][17] = 0;
  FeAcousticIndices summed;
  ASSERT_TRUE(AcousticIndicesOfMode(9, &GroupFromRecords, summed));
  EXPECT_NEAR(summed.tis, 0.6 + 0.8, 1e-6);
  // A block of bytes that are no indices counts as no reference at all.
  for (float junk : {4.456e22f, -0.5f, std::nanf("")}) {
    put(0, 4, junk);
    put(0, 26, junk);
    FeAcousticIndices b;
    ASSERT_TRUE(AcousticIndicesOfMode(0, &GroupFromRecords, b));
    EXPECT_EQ(b.mi, 0.0) << junk;
    EXPECT_EQ(b.tis, 0.0) << junk;
    EXPECT_NEAR(b.tib, 0.3, 1e-6) << junk;
  }
  // PW beside B reads the PW group; CW and unknown codes report nothing.
  FeAcousticIndices pwb;
  ASSERT_TRUE(AcousticIndicesOfMode(7, &GroupFromRecords, pwb));
  EXPECT_NEAR(pwb.mi, 0.7, 1e-6);
  for (int32_t mode : {4, 6, 13, 21}) {
    FeAcousticIndices none{9, 9, 9};
    EXPECT_FALSE(AcousticIndicesOfMode(mode, &GroupFromRecords, none)) << mode;
    EXPECT_EQ(none.mi, 9) << mode;
  }
}

// The reference measured at 2.5 MHz, depth row 3, full voltage; the current
// set-up of the case in hand.
FeAcousticLevels g_current;
double g_currentMHz = 2.5;
FeAcousticReference MeasuredReference(int32_t) {
  FeAcousticReference r;
  r.indices = {1.2, 0.6, 0.5};
  r.miSetup = r.tiSetup = AcousticSetupOf({0, 3, 15}, 2.5);
  return r;
}
FeAcousticSetup CurrentOfCase(int32_t) { return AcousticSetupOf(g_current, g_currentMHz); }

TEST(FeAcoustic, TheShownIndicesFollowVoltageDepthAndFrequency) {
  // The nominal pressure table at depth row 3, entry 0: 164 and 130.
  struct Case {
    const char* what;
    FeAcousticLevels levels;
    double mhz;
    double mi, tis;  // expected, worked out by hand from the table
  };
  const Case cases[] = {
      {"the reference set-up", {0, 3, 15}, 2.5, 1.2, 0.6},
      // (164 + 130) x sqrt(0.4) against 294: 0.632 of the pressure.
      {"a third of the voltage", {0, 3, 5}, 2.5, 1.2 * std::sqrt(0.4), 0.6 * std::sqrt(std::sqrt(0.4))},
      // Row 5: 140 + 110 = 250 against 294.
      {"a deeper depth row", {0, 5, 15}, 2.5, 1.2 * 250.0 / 294.0, 0.6 * std::sqrt(250.0 / 294.0)},
      // Entry 2 at 5 MHz: 152 + 120 = 272; MI x sqrt(2.5 / 5); TI above 1.
      {"a higher frequency", {2, 3, 15}, 5.0, 1.2 * std::sqrt(0.5) * 272.0 / 294.0, 0.6},
      {"more pressure than measured is never shown", {0, 1, 15}, 2.5, 1.2, 0.6},
  };
  for (const Case& c : cases) {
    g_current = c.levels;
    g_currentMHz = c.mhz;
    FeAcousticIndices got;
    ASSERT_TRUE(AcousticIndicesOfMode(0, &MeasuredReference, &CurrentOfCase, got)) << c.what;
    EXPECT_NEAR(got.mi, c.mi, 1e-9) << c.what;
    EXPECT_NEAR(got.tis, c.tis, 1e-9) << c.what;
    EXPECT_NEAR(got.tib, c.tis * 0.5 / 0.6, 1e-9) << c.what;
  }
  // Deeper rows and higher entries never gain pressure.
  for (int32_t row = 0; row < 8; ++row)
    for (int32_t entry = 0; entry < 10; ++entry) {
      const uint16_t here = NominalAcousticPressure(row, entry);
      EXPECT_GE(here, NominalAcousticPressure(row + 1, entry)) << row << " " << entry;
      EXPECT_GE(here & 0xFF, NominalAcousticPressure(row, entry + 1) & 0xFF) << row << " " << entry;
    }
}

}  // namespace
