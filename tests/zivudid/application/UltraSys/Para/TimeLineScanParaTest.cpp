// The PW transmit frequency's two slots as the probe's table and the tissue
// mode decide them, the PW scale on the levels the front end allows, and
// the M sweep speed's factor.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "ParaTestSupport.h"
#include "zivudid/application/UltraSys/Para/HScanModePara.h"
#include "zivudid/application/UltraSys/Para/HTimeLineScanPara.h"

namespace {

class TvdState : public HObject {
 public:
  TvdState() : HObject(nullptr, ColorModeMail::kObject) {}
  void OnMail(HMessage& record) override {
    if (record.mailId == ColorModeMail::kTvdState) record.result = state;
  }
  intptr_t state = 0;
};

class PwFrequencyTest : public ::testing::Test {
 protected:
  ~PwFrequencyTest() override { HPwProbeFrq::SetTableSource(nullptr); }
  TvdState tvd;
  FakePresetProxy presets;
  ChangeWatch parent;
};

TEST_F(PwFrequencyTest, SlotsFollowTheValidEntriesAndNeverLeaveTheTable) {
  struct Case {
    const char* what;
    uint8_t valid[4];
    intptr_t tvd;
    intptr_t saved0, saved1;
    int32_t min0, max0, min1, max1;
    int32_t value;
  };
  // A slot whose first entry is not valid holds that entry alone: its
  // maximum never falls below its minimum, so no value below the slot (and
  // none below the table) is ever taken.
  const Case cases[] = {
      {"both entries of slot 0", {1, 1, 0, 0}, 0, 1, 3, 0, 1, 2, 2, 1},
      {"one entry of slot 0", {1, 0, 0, 0}, 0, 1, 0, 0, 0, 2, 2, 0},
      {"no valid entry at all", {0, 0, 0, 0}, 0, 1, 0, 0, 0, 2, 2, 0},
      {"the tissue slot without entries", {1, 1, 0, 0}, 1, 1, 3, 0, 1, 2, 2, 2},
      {"the tissue slot with both", {1, 1, 1, 1}, 1, 0, 3, 0, 1, 2, 3, 3},
      {"a saved value beyond its slot wraps in", {1, 1, 1, 1}, 1, 0, 7, 0, 1, 2, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HPwProbeFrq::SetTableSource([&c] {
      HPwProbeFrq::Table t;
      t.mhz = {2.0f, 2.5f, 3.0f, 3.5f};
      for (int i = 0; i < 4; ++i) t.valid[static_cast<size_t>(i)] = c.valid[i];
      return t;
    });
    tvd.state = c.tvd;
    presets.values = {{24509, c.saved0}, {24510, c.saved1}};
    HPwProbeFrq frq(&parent);
    frq.ResetToDefault();
    EXPECT_EQ(frq.GetSlotMinimum(0), c.min0);
    EXPECT_EQ(frq.GetSlotMaximum(0), c.max0);
    EXPECT_EQ(frq.GetSlotMinimum(1), c.min1);
    EXPECT_EQ(frq.GetSlotMaximum(1), c.max1);
    EXPECT_EQ(frq.GetValue(), c.value);
    const int64_t hz = SendParaMail(frq, 24403, ParaOp::kQueryAlt, 0).result;
    EXPECT_EQ(hz, static_cast<int64_t>((2.0 + 0.5 * c.value) * 1000000.0));
  }
}

TEST_F(PwFrequencyTest, EachSlotKeepsItsValueWhileTheOtherIsInUse) {
  HPwProbeFrq::SetTableSource([] {
    HPwProbeFrq::Table t;
    t.valid = {1, 1, 1, 1};
    return t;
  });
  presets.values = {{24509, 0}, {24510, 2}};
  HPwProbeFrq frq(&parent);
  frq.ResetToDefault();
  frq.SetValue(1);
  tvd.state = 1;
  frq.Recalculate();
  EXPECT_EQ(frq.GetSlot(), 1);
  EXPECT_EQ(frq.GetValue(), 2);
  frq.SetValue(3);
  EXPECT_EQ(SendParaMail(frq, 24509, ParaOp::kQuery, 0).result, 1) << "slot 0 answers its saved value";
  EXPECT_EQ(SendParaMail(frq, 24510, ParaOp::kQuery, 0).result, 3) << "slot 1 is in use";
  tvd.state = 0;
  frq.Recalculate();
  EXPECT_EQ(frq.GetValue(), 1);
  EXPECT_EQ(SendParaMail(frq, 24510, ParaOp::kQuery, 0).result, 3);
}

// The scale starts where the preset (or, naming none, the factory) says and
// always stands on a level the front end allows: a new availability table
// moves it down to the nearest allowed level, steps skip the others, and a
// level handed over (as the optimisation does) lands on an allowed one.
TEST(PwScale, TheValueStandsOnALevelTheFrontEndAllows) {
  FakePresetProxy presets;
  ChangeWatch parent;
  HPwScale scale(&parent);
  scale.ResetToDefault();
  EXPECT_EQ(scale.GetValue(), HPwScale::kFactoryLevel) << "no preset names a scale";
  presets.values[24369] = 10;
  scale.ResetToDefault();
  ASSERT_EQ(scale.GetValue(), 10);

  std::array<uint8_t, HPwScale::kLevels> allowed{};
  allowed.fill(1);
  allowed[9] = allowed[10] = allowed[11] = 0;
  allowed[29] = 0;
  SendParaMail(scale, HPwScale::kAvailabilityMail, 0, reinterpret_cast<intptr_t>(allowed.data()));
  EXPECT_EQ(scale.GetValue(), 8);
  SendParaMail(scale, 24369, ParaOp::kStepUp, 0);
  EXPECT_EQ(scale.GetValue(), 12);
  SendParaMail(scale, 24369, ParaOp::kStepDown, 0);
  EXPECT_EQ(scale.GetValue(), 8);
  EXPECT_EQ(SendParaMail(scale, 24369, ParaOp::kMinimum, 0).result, 0);
  EXPECT_EQ(SendParaMail(scale, 24369, ParaOp::kMaximum, 0).result, 28);
  SendParaMail(scale, HPwScale::kLevelMail, 0, 11);
  EXPECT_EQ(scale.GetValue(), 8);
  SendParaMail(scale, HPwScale::kLevelMail, 0, 29);
  EXPECT_EQ(scale.GetValue(), 28);
  SendParaMail(scale, HPwScale::kLevelMail, 69, 0);
  EXPECT_EQ(scale.GetValue(), 8) << "the preset's 10 is not allowed";
}

TEST(CwScale, StartsAtThePresetOrTheFactoryStepAndTakesNewLimitsInsideTheTable) {
  FakePresetProxy presets;
  ChangeWatch parent;
  HCwScale scale(&parent);
  scale.ResetToDefault();
  EXPECT_EQ(scale.GetValue(), HCwScale::kFactoryStep) << "no preset names a scale";
  presets.values[HCwScale::kMailId] = 20;
  scale.ResetToDefault();
  ASSERT_EQ(scale.GetValue(), 20);

  struct Case {
    int16_t maximum, minimum;
    int32_t expectedMaximum, expectedMinimum, expectedValue;
  };
  const Case cases[] = {
      {15, 3, 15, 3, 15},  // the value follows the lower maximum
      {29, 0, 29, 0, 15},
      {10, 12, 29, 0, 15},  // crossed limits change nothing
      {40, -3, 29, 0, 15},  // the front end's table ends at 29 and starts at 0
      {29, 18, 29, 18, 18},
  };
  for (const Case& c : cases) {
    const auto data = static_cast<intptr_t>((static_cast<uint32_t>(static_cast<uint16_t>(c.maximum)) << 16) |
                                            static_cast<uint16_t>(c.minimum));
    SendParaMail(scale, HCwScale::kLimitsMail, 0, data);
    EXPECT_EQ(SendParaMail(scale, HCwScale::kMailId, ParaOp::kMaximum, 0).result, c.expectedMaximum) << c.maximum;
    EXPECT_EQ(SendParaMail(scale, HCwScale::kMailId, ParaOp::kMinimum, 0).result, c.expectedMinimum) << c.minimum;
    EXPECT_EQ(scale.GetValue(), c.expectedValue) << c.maximum << "/" << c.minimum;
  }
}

TEST(MSweepSpeed, Op79AnswersTheLinesPerColumn) {
  ChangeWatch parent;
  HMDESpeed speed(&parent);
  const int32_t factors[] = {4, 8, 16};
  for (int32_t v = 1; v <= 3; ++v) {
    speed.SetValue(v);
    EXPECT_EQ(SendParaMail(speed, 24443, ParaOp::kQueryAlt, 0).result, factors[v - 1]) << v;
  }
  speed.SetValue(4);
  EXPECT_EQ(speed.GetValue(), 1) << "the speed wraps";
}

}  // namespace
