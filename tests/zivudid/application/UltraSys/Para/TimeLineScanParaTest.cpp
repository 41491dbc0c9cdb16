// The PW transmit frequency's two slots as the probe's table and the tissue
// mode decide them, the PW scale on the levels the front end allows, and
// the M sweep speed's factor.
#include <gtest/gtest.h>

#include <array>
#include <vector>
#include <string>

#include "ParaTestSupport.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/application/UltraSys/Para/HCScanPara.h"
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

// The level the user chose outlives the tables that take it away: a table
// that leaves the value's level alone changes nothing, one that takes it
// brings back the user's level where it allows it, else the nearest allowed
// one below the user's level, not below the value the last table left.
TEST(PwScale, ANewTableBringsBackTheUsersLevelWhereItAllowsIt) {
  FakePresetProxy presets;
  presets.values[24369] = 20;
  ChangeWatch parent;
  HPwScale scale(&parent);
  scale.ResetToDefault();
  ASSERT_EQ(scale.GetValue(), 20);
  struct Case {
    const char* what;
    std::vector<int32_t> barred;
    int32_t expected;
  };
  const Case cases[] = {
      {"the gate deep: levels from 15 up barred", {15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29}, 14},
      {"back near the face: 14 is still allowed", {}, 14},
      {"deep again", {15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29}, 14},
      {"14 barred, 20 allowed again", {14, 13}, 20},
      {"20 barred: the nearest below the user's level", {20, 19}, 18},
      {"18 and 20 barred, 19 allowed", {18, 20}, 19},
      {"everything from the minimum up to 20 barred",
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20},
       21},
  };
  for (const Case& c : cases) {
    std::array<uint8_t, HPwScale::kLevels> allowed{};
    allowed.fill(1);
    for (const int32_t level : c.barred) allowed[static_cast<size_t>(level)] = 0;
    SendParaMail(scale, HPwScale::kAvailabilityMail, 0, reinterpret_cast<intptr_t>(allowed.data()));
    EXPECT_EQ(scale.GetValue(), c.expected) << c.what;
    EXPECT_EQ(scale.GetLastApplied(), 20) << c.what;
  }

  // The user's own choices, and only they, become the level that comes back.
  std::array<uint8_t, HPwScale::kLevels> allowed{};
  allowed.fill(1);
  allowed[10] = allowed[11] = allowed[12] = 0;
  SendParaMail(scale, HPwScale::kAvailabilityMail, 0, reinterpret_cast<intptr_t>(allowed.data()));
  SendParaMail(scale, 24369, ParaOp::kSet, 9);
  SendParaMail(scale, 24369, ParaOp::kStepUp, 0);
  ASSERT_EQ(scale.GetValue(), 13) << "a step up skips the barred levels upward";
  EXPECT_EQ(scale.GetLastApplied(), 13);
  SendParaMail(scale, 24369, ParaOp::kSet, 11);
  EXPECT_EQ(scale.GetValue(), 9) << "a level set goes down first";
  SendParaMail(scale, HPwScale::kLevelMail, 0, 25);
  ASSERT_EQ(scale.GetValue(), 25);
  allowed[25] = 0;
  SendParaMail(scale, HPwScale::kAvailabilityMail, 0, reinterpret_cast<intptr_t>(allowed.data()));
  EXPECT_EQ(scale.GetValue(), 9) << "a level handed over is not the user's";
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

// The colour M scale starts at its top step whatever the preset names, and
// takes the front end's new limits: the value is limited into them at once
// (and published), crossed limits are ignored.
TEST(ColourMScale, StartsAtTheTopAndTakesOnlyUncrossedLimits) {
  FakePresetProxy presets;
  presets.values[HCMScale::kMailId] = 5;
  ChangeWatch parent;
  HCMScale scale(&parent);
  scale.ResetToDefault();
  ASSERT_EQ(scale.GetValue(), 29);
  struct Case {
    int16_t maximum, minimum;
    int32_t expectedMaximum, expectedMinimum, expectedValue;
  };
  const Case cases[] = {
      {20, 4, 20, 4, 20},  // the value follows the lower maximum
      {3, 9, 20, 4, 20},   // crossed limits change nothing
      {29, 0, 29, 0, 20},
      {29, 25, 29, 25, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.maximum << "/" << c.minimum);
    const auto data = static_cast<intptr_t>((static_cast<uint32_t>(static_cast<uint16_t>(c.maximum)) << 16) |
                                            static_cast<uint16_t>(c.minimum));
    SendParaMail(scale, HCMScale::kLimitsMail, 0, data);
    EXPECT_EQ(SendParaMail(scale, HCMScale::kMailId, ParaOp::kMaximum, 0).result, c.expectedMaximum);
    EXPECT_EQ(SendParaMail(scale, HCMScale::kMailId, ParaOp::kMinimum, 0).result, c.expectedMinimum);
    EXPECT_EQ(scale.GetValue(), c.expectedValue);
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


// The gate length always stands on the table: steps go one entry whatever
// the count, a length handed over takes the largest entry not above it,
// and a shallow image cuts the longest gate to its depth.
TEST(PwGateSize, TheLengthStandsOnTheTableAndTheImageLimitsIt) {
  ChangeWatch parent;
  HPwSampleGateSize size(&parent);
  size.ResetToDefault();
  struct Case {
    const char* what;
    float from;
    int32_t mail;
    uint8_t op;
    float argument;
    float expected;
  };
  const Case cases[] = {
      {"step up", 0.3f, HPwSampleGateSize::kMailId, ParaOp::kStepUp, 0, 0.4f},
      {"step down", 0.3f, HPwSampleGateSize::kMailId, ParaOp::kStepDown, 0, 0.25f},
      {"a step by three is one entry", 0.3f, HPwSampleGateSize::kMailId, ParaOp::kStepUpBy, 3, 0.4f},
      {"a step down by five is one entry", 0.75f, HPwSampleGateSize::kMailId, ParaOp::kStepDownBy, 5, 0.5f},
      {"a length between entries", 1.0f, HPwSampleGateSize::kSetSizeMail, 0, 0.33f, 0.3f},
      {"a length above the longest", 1.0f, HPwSampleGateSize::kSetSizeMail, 0, 9.0f, 2.0f},
      {"the top does not wrap", 2.0f, HPwSampleGateSize::kMailId, ParaOp::kStepUp, 0, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    size.SetValue(c.from);
    ASSERT_FLOAT_EQ(size.GetValue(), c.from);
    float argument = c.argument;
    const intptr_t data = c.mail == HPwSampleGateSize::kSetSizeMail ? reinterpret_cast<intptr_t>(&argument)
                                                                    : static_cast<intptr_t>(c.argument);
    SendParaMail(size, c.mail, c.op, data);
    EXPECT_FLOAT_EQ(size.GetValue(), c.expected);
  }
  size.SetImageSpan(1.5f);
  size.SetValue(2.0f);
  EXPECT_FLOAT_EQ(size.GetValue(), 1.5f) << "a 1.5 cm deep image";
  const float limits[2] = {0.1f, 0.2f};
  SendParaMail(size, HPwSampleGateSize::kLimitsMail, 0, reinterpret_cast<intptr_t>(limits));
  EXPECT_FLOAT_EQ(size.GetValue(), 0.2f);
  const float crossed[2] = {0.5f, 0.2f};
  SendParaMail(size, HPwSampleGateSize::kLimitsMail, 0, reinterpret_cast<intptr_t>(crossed));
  EXPECT_FLOAT_EQ(size.GetValue(), 0.2f) << "crossed limits are refused";
  SendParaMail(size, HPwSampleGateSize::kLimitsMail, 1, 0);
  size.SetValue(2.5f);
  EXPECT_FLOAT_EQ(size.GetValue(), 1.5f) << "the image's limits again";
}

// The gate centre keeps the gate inside the image: half the gate and 1.5
// samples below the top, half the gate above the bottom.
TEST(PwGatePos, TheCentreKeepsTheGateInsideTheImage) {
  ChangeWatch parent;
  HPwSampleGatePos pos(&parent);
  pos.SetImageRange(0.5f, 8.0f, 0.2f, 1.0f);
  const struct {
    float asked, expected;
  } cases[] = {{0.0f, 0.5f + 0.5f + 0.03f}, {3.0f, 3.0f}, {7.9f, 7.5f}, {9.0f, 7.5f}};
  for (const auto& c : cases) {
    pos.SetValue(c.asked);
    EXPECT_FLOAT_EQ(pos.GetValue(), c.expected) << c.asked;
  }
}

// Ops 2 and 3 count screen pixels: the centre moves by that many pixels'
// depth of the image the gate is drawn on (0.25 mm a pixel here), and stays
// inside the image; a step without a pixel scale moves nothing.
TEST(PwGatePos, AStepOfScreenPixelsMovesTheCentreByTheirDepth) {
  ChangeWatch parent;
  HPwSampleGatePos pos(&parent);
  pos.SetImageRange(0.5f, 8.0f, 0.2f, 1.0f);
  pos.SetValue(4.0f);
  const struct {
    double mmPerPixel;
    uint8_t op;
    intptr_t pixels;
    float expected;
  } cases[] = {{0.25, ParaOp::kStepUpBy, 8, 4.2f},    {0.25, ParaOp::kStepDownBy, 20, 3.7f},
               {0.5, ParaOp::kStepUpBy, 10, 4.2f},    {0.25, ParaOp::kStepUpBy, 10000, 7.5f},
               {0.25, ParaOp::kStepDownBy, 10000, 1.03f}, {0.0, ParaOp::kStepUpBy, 50, 1.03f}};
  for (const auto& c : cases) {
    pos.SetPixelScale(c.mmPerPixel);
    const HMessage answered = SendParaMail(pos, HPwSampleGatePos::kMailId, c.op, c.pixels);
    EXPECT_NEAR(pos.GetValue(), c.expected, 1e-5) << int(c.op) << " by " << c.pixels << " at " << c.mmPerPixel;
    ASSERT_NE(answered.result, 0);
    EXPECT_FLOAT_EQ(*reinterpret_cast<const float*>(answered.result), pos.GetValue()) << "the answer is the centre";
  }
  // Op 4 still takes a float.
  const float deeper = 5.0f;
  SendParaMail(pos, HPwSampleGatePos::kMailId, ParaOp::kSet, reinterpret_cast<intptr_t>(&deeper));
  EXPECT_FLOAT_EQ(pos.GetValue(), 5.0f);
}

// The line's limits are the B image's displayed lines in sixteenths; its
// value goes out under both the Zivudid and the M line's change.
TEST(MDScanLine, TheLineStaysOnTheDisplayedLinesAndIsPublishedTwice) {
  ChangeWatch parent;
  PublishTap dLine(HMDScanLine::kTargetMailId), mLine(HMDScanLine::kLineTargetMailId);
  HMDScanLine line(&parent);
  line.SetLines(20, 100);
  EXPECT_EQ(SendParaMail(line, HMDScanLine::kMailId, ParaOp::kMinimum, 0).result, 320);
  EXPECT_EQ(SendParaMail(line, HMDScanLine::kLineMail, ParaOp::kMaximum, 0).result, 1600);
  EXPECT_EQ(line.GetStep(), 1) << "80 lines / 50";
  SendParaMail(line, HMDScanLine::kLineMail, ParaOp::kSet, 1700);
  EXPECT_EQ(line.GetValue(), 1600);
  ASSERT_FALSE(dLine.seen.empty());
  ASSERT_FALSE(mLine.seen.empty());
  EXPECT_EQ(dLine.seen.back().second, 1600);
  EXPECT_EQ(mLine.seen.back().second, 1600);
  line.SetLines(0, 255);
  EXPECT_EQ(line.GetStep(), 5);
}

// Held, a change is stored and published but counted; the release applies
// it once, and only when something was counted.
TEST(CursorHold, AHeldChangeIsPublishedAndAppliedOnceAtTheRelease) {
  struct Counting : HMDScanLine {
    using HMDScanLine::HMDScanLine;
    void Apply() override { ++applied; }
    int32_t applied = 0;
  };
  ChangeWatch parent;
  PublishTap published(HMDScanLine::kTargetMailId);
  Counting line(&parent);
  line.SetLines(0, 100);
  line.SetHold(true);
  line.SetValue(160);
  line.SetValue(320);
  EXPECT_EQ(line.applied, 0);
  EXPECT_EQ(line.GetHeldChanges(), 2);
  EXPECT_EQ(published.seen.size(), 2u);
  line.SetHold(false);
  EXPECT_EQ(line.applied, 1);
  line.SetHold(true);
  line.SetHold(false);
  EXPECT_EQ(line.applied, 1) << "nothing counted, nothing applied";
}

// High PRF: the gate and the depths a whole number of pulse intervals
// above it, shallowest first, six at most; none without the switch or
// outside the PW modes.
TEST(HprfGates, TheGatesLieWholePulseIntervalsAboveTheSampledOne) {
  // 154000 cm/s over twice 15400 Hz: 5 cm between gates.
  const HPwHprfSampGate::Record two = HPwHprfSampGate::ComputeGates(7.0f, 15400.0f);
  ASSERT_EQ(two.count, 2);
  EXPECT_FLOAT_EQ(two.depths[0], 2.0f);
  EXPECT_FLOAT_EQ(two.depths[1], 7.0f);
  EXPECT_EQ(HPwHprfSampGate::ComputeGates(30.0f, 77000.0f).count, 6) << "1 cm apart: six at most";
  EXPECT_EQ(HPwHprfSampGate::ComputeGates(3.0f, 0.0f).count, 1);

  ChangeWatch parent;
  HPwHprfSampGate::Inputs in{true, 5, 7.0f, 15400.0f};
  HPwHprfSampGate::SetInputSource([&in](HPwHprfSampGate&) { return in; });
  HPwHprfSampGate gate(&parent);
  gate.ResetToDefault();
  EXPECT_EQ(gate.GetRecord().count, 2);
  const auto* answered = reinterpret_cast<const HPwHprfSampGate::Record*>(
      SendParaMail(gate, HPwHprfSampGate::kMailId, ParaOp::kQuery, 0).result);
  EXPECT_EQ(answered, &gate.GetRecord());
  in.scanMode = 9;
  gate.Recalculate();
  EXPECT_EQ(gate.GetRecord().count, 0) << "not a PW mode";
  in = {false, 5, 7.0f, 15400.0f};
  gate.Recalculate();
  EXPECT_EQ(gate.GetRecord().count, 0);
  HPwHprfSampGate::SetInputSource(nullptr);
}

TEST(MDispPointRange, TheDefaultIsTheWholeStripPackedAndNothingClampsIt) {
  ChangeWatch parent;
  HMDispPointRange range(&parent);
  range.SetValue(HMDispPointRange::Pack(40, 300));
  EXPECT_EQ(range.GetValue(), (300 << 16) | 40) << "no clamp of a packed range";
  range.ResetToDefault();
  EXPECT_EQ(range.GetValue(), 479 << 16);
}


// The depth parameter, which writes the depth set (cm) where op 79 tells
// it.
class DepthSetting : public HObject {
 public:
  explicit DepthSetting(float cm) : HObject(nullptr, DEPTH_PARAMETER_ID), depth(cm) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == DEPTH_MAIL_LEVEL && (r.param & 0xFF) == ParaOp::kQueryAlt && r.data != 0)
      *reinterpret_cast<float*>(r.data) = depth;
  }
  float depth;
};

// Where the line and the gate start: the first displayed line when the
// preset enters modes at once, else the middle; the gate at the preset's
// tenths of the depth, else mid-depth, never outside the image.
TEST(CursorDefaults, TheLineAndTheGateStartWhereThePresetSays) {
  FakePresetProxy presets;
  ChangeWatch parent;
  HMDScanLine line(&parent);
  line.SetLines(20, 100);
  EXPECT_EQ(line.GetDefaultValue(), 960) << "no preset: the middle";
  presets.values[DIRECT_MODE_PRESET_MAIL] = 1;
  EXPECT_EQ(line.GetDefaultValue(), 320);
  presets.values[DIRECT_MODE_PRESET_MAIL] = 0;
  EXPECT_EQ(line.GetDefaultValue(), 960);

  HPwSampleGatePos pos(&parent);
  pos.SetImageRange(0.0f, 8.0f, 0.2f, 1.0f);
  EXPECT_FLOAT_EQ(pos.DefaultCentre(8.0f), 4.0f);
  presets.values[24329] = 3;
  EXPECT_FLOAT_EQ(pos.DefaultCentre(8.0f), 2.4f);
  presets.values[24329] = 10;
  EXPECT_FLOAT_EQ(pos.DefaultCentre(8.0f), 7.5f) << "half the gate above the bottom";
}

// Both gates start at tenths of the depth set, though the picture reaches
// beyond it (9.81 cm shown at 7 cm set).
TEST(CursorDefaults, TheGatesStartAtTenthsOfTheDepthSetNotOfThePicture) {
  FakePresetProxy presets;
  ChangeWatch parent;
  DepthSetting depth(7.0f);
  HPwSampleGatePos pos(&parent);
  pos.SetImageRange(0.0f, 9.81f, 0.2f, 0.5f);
  HCwGatePos cw(&parent);
  EXPECT_FLOAT_EQ(pos.DefaultCentre(9.81f), 3.5f) << "the middle of 7 cm";
  EXPECT_FLOAT_EQ(cw.DefaultDepth(9.81f), 3.5f);
  presets.values[24329] = 8;
  presets.values[24325] = 2;
  EXPECT_FLOAT_EQ(pos.DefaultCentre(9.81f), 5.6f);
  EXPECT_FLOAT_EQ(cw.DefaultDepth(9.81f), 1.4f);
}

}  // namespace

// The colour box is normalised into its span: at least a tenth of the span
// wide, at most the span, shifted whole inside it; the query answers the
// halves the other way round; the default is the span's middle half.
TEST(ColourLineRange, TheBoxKeepsItsWidthInsideTheSpan) {
  struct Case {
    const char* name;
    float first, last, wantFirst, wantLast;
  } cases[] = {
      {"inside", 20, 60, 20, 60},
      {"narrower than a tenth", 50, 51, 45.45f, 55.55f},
      {"wider than the span", -20, 140, 0, 100},
      {"past the top", 90, 130, 60, 100},
      {"past the start", 0.5f, 5, 0, 10.1f},
      {"crossed", 70, 30, 44.95f, 55.05f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t packed = HCDispLineRange::NormaliseLines(c.first, c.last, 0, 100);
    if (c.first >= 0) {
      EXPECT_EQ(HCDispLineRange::Normalise(HCDispLineRange::Pack(c.first, c.last), 0, 100), packed);
    }
    EXPECT_NEAR(HCDispLineRange::FirstOf(packed), c.wantFirst, 0.07);
    EXPECT_NEAR(HCDispLineRange::LastOf(packed), c.wantLast, 0.07);
  }
  HObject owner(nullptr, HObject::AutoId{});
  auto* box = new HCDispLineRange(&owner);
  box->SetBounds(0, 99);
  box->ResetToDefault();
  EXPECT_FLOAT_EQ(box->First(), 25);
  EXPECT_FLOAT_EQ(box->Last(), 74);
  HObject sender(nullptr, HObject::AutoId{});
  EXPECT_EQ(sender.SendMail(HCDispLineRange::kObjectId, HCDispLineRange::kMailId, ParaOp::kQuery, 0),
            (25 * 16) << 16 | 74 * 16);
}

// Over a USB or a wireless probe's link (types 4 and 5) the colour box spans
// at most half the B lines and half the B points, narrowed about its
// centre; over any other link, or none, all of them.
TEST(ColourBoxOverTheLink, OverAUsbOrAWirelessProbeTheBoxSpansHalfTheLinesAndPointsAtMost) {
  struct Case {
    int32_t link;
    float wantFirst, wantLast;
    int32_t wantTop, wantBottom;
  } cases[] = {{0, 0, 100, 0, 479}, {3, 0, 100, 0, 479}, {4, 35, 85, 175, 414}, {5, 35, 85, 175, 414}};
  const HCDispPointRange::Image image{0, 479, 0.15f, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    // A USB link is never replaced by a wireless one: none between them.
    HProbeLink::GetInstance().SetLinkType(0);
    HProbeLink::GetInstance().SetLinkType(c.link);
    const int32_t lines = HCDispLineRange::NormaliseLines(-20, 140, 0, 100);
    EXPECT_NEAR(HCDispLineRange::FirstOf(lines), c.wantFirst, 0.07);
    EXPECT_NEAR(HCDispLineRange::LastOf(lines), c.wantLast, 0.07);
    EXPECT_EQ(HCDispPointRange::Normalise(-10, 600, image), HCDispPointRange::Pack(c.wantTop, c.wantBottom));
  }
  HProbeLink::GetInstance().SetLinkType(0);
}

// A new depth scale moves a kept box's points to the same depths:
// point' = trunc((point x old spacing + old origin - new origin) / new
// spacing + 0.5), none above point 0; before any scale the box stays.
TEST(ColourPointRange, ANewDepthScaleMovesEachKeptBoxToItsDepths) {
  using Scale = HCDispPointRange::Scale;
  struct Case {
    const char* name;
    int32_t first, last;
    Scale from, to;
    int32_t wantFirst, wantLast;
  } cases[] = {
      {"the current box, deeper", 100, 200, {0.15f, 0}, {0.20f, 0}, 75, 150},
      {"colour flow's, zoomed further down", 120, 300, {0.10f, 12.0f}, {0.05f, 20.0f}, 80, 440},
      {"tissue Doppler's, shallower", 33, 47, {0.2088f, 0}, {0.1670f, 0}, 41, 59},
      {"a top above the new picture", 10, 100, {0.10f, 0}, {0.10f, 5.0f}, 0, 50},
      {"no scale yet", 10, 100, {0, 0}, {0.10f, 0}, 10, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HCDispPointRange::Rescaled(HCDispPointRange::Pack(c.first, c.last), c.from, c.to),
              HCDispPointRange::Pack(c.wantFirst, c.wantLast));
  }
}

// The colour box's points: at least 48, at most the image's, inside the
// image, never below 250 mm; the default is the image's middle half.
TEST(ColourPointRange, TheBoxKeepsItsHeightInsideTheImageAndAbove250Mm) {
  const HCDispPointRange::Image shallow{0, 479, 0.15f, 0}, deep{0, 479, 1.0f, 0};
  struct Case {
    const char* name;
    HCDispPointRange::Image image;
    int32_t first, last, wantFirst, wantLast;
  } cases[] = {
      {"inside", shallow, 100, 200, 100, 200},
      {"shorter than 48", shallow, 100, 110, 81, 129},
      {"crossed", shallow, 200, 100, 126, 174},
      {"longer than the image", shallow, -10, 600, 0, 479},
      {"past the bottom", shallow, 450, 520, 409, 479},
      {"below 250 mm", deep, 300, 400, 150, 250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t packed = HCDispPointRange::Normalise(c.first, c.last, c.image);
    EXPECT_EQ(packed, HCDispPointRange::Pack(c.wantFirst, c.wantLast));
  }
  HObject owner(nullptr, HObject::AutoId{});
  auto* box = new HCDispPointRange(&owner);
  box->SetBounds(0, 479, 0.15f, 0);
  box->ResetToDefault();
  EXPECT_EQ(box->First(), 120);
  EXPECT_EQ(box->Last(), 359);
}
