// The value lists that the preset pages ask of the range manager (object
// 3651): base lines, colour-map counts, steer angles in degrees and the
// velocity scales, each computed from a front end the test controls.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/preset/imgpreset/HParaPresetRangeManager.h"

namespace {

// A front end with fixed answers that remembers what it was asked.
class FakeFrontEnd : public HPresetRangeFrontEnd {
 public:
  int32_t maps = 3;
  // About pi / 6, which is 30 whole degrees.
  double radians = 0.5236;
  int32_t lastStep = 29;
  double prfHz = 0;  // 0: the step number in kHz
  std::vector<int32_t> angleIndices;
  // The asked fields start at -1, which none of the expected answers equals, so a question that
  // was never put fails the check.
  float askedBottom = -1;
  int32_t askedFrequency = -1;
  int32_t mapKind = -1;
  float askedLine = -1;

  int32_t ColourMapCount(int32_t, int32_t kind) override {
    mapKind = kind;
    return maps;
  }
  // The sign depends on the index, odd for plus and even for minus, so the resulting angle shows
  // which index was used.
  double SteerAngleRadians(int32_t, int32_t index, int32_t) override {
    angleIndices.push_back(index);
    return index % 2 ? radians : -radians;
  }
  // Keeps the line position the manager worked out, which has no other way of being seen from
  // outside.
  int32_t PwLastStep(const HPresetPwScaleRequest&, float line, float) override {
    askedLine = line;
    return lastStep;
  }
  double PwPrfHz(int32_t step, const HPresetPwScaleRequest&) override { return Prf(step); }
  double CwPrfHz(int32_t step) override { return Prf(step); }
  int32_t ColourLastStep(float bottom, const HPresetColourScaleRequest& r) override {
    askedBottom = bottom;
    askedFrequency = r.frequencyCode;
    return lastStep;
  }
  double ColourPrfHz(int32_t step, const HPresetColourScaleRequest&) override { return Prf(step); }

 private:
  // With prfHz at 0, step n gives n + 1 kHz, so the scales differ from step to step; a fixed prfHz
  // makes them all alike.
  double Prf(int32_t step) const { return prfHz > 0 ? prfHz : 1000.0 * (step + 1); }
};

class PresetRangeManager : public ::testing::Test {
 protected:
  PresetRangeManager() {
    auto fake = std::make_unique<FakeFrontEnd>();
    // The pointer is taken before the move, which leaves fake empty. The manager then owns the
    // front end, and fe is valid only while the manager keeps it.
    fe = fake.get();
    manager.SetFrontEnd(std::move(fake));
  }
  // Sends to the manager by object id, as a page would. param is an operation for most mails but a
  // key for the colour-map mails, and data is the address of the record to fill.
  intptr_t Ask(int32_t mail, uint16_t param, void* data) {
    return asker.SendMail(kPresetRangeManagerId, mail, param, reinterpret_cast<intptr_t>(data));
  }

  HParaPresetRangeManager manager;
  FakeFrontEnd* fe = nullptr;
  HObject asker;
};

TEST_F(PresetRangeManager, BaseLinesListTheDefaultRangeAndOtherOperationsAreIgnored) {
  for (int32_t mail : {24996, 25134, 24998, 25139}) {
    HPresetValueList list;
    // The stale entry shows that a fill replaces the old contents instead of adding to them.
    list.indices = {99};
    Ask(mail, ParaOp::kValueList, &list);
    ASSERT_EQ(list.indices.size(), 17u) << mail;
    EXPECT_EQ(list.indices.front(), 0);
    EXPECT_EQ(list.indices.back(), 16);
    // The entries are plain integers, so the list is not marked as holding real values.
    EXPECT_EQ(list.real, 0);
    HPresetValueList untouched;
    untouched.indices = {7};
    Ask(mail, ParaOp::kQuery, &untouched);
    EXPECT_EQ(untouched.indices, std::vector<int32_t>{7});
  }
  Ask(24996, ParaOp::kValueList, nullptr);  // no record: nothing happens
}

TEST_F(PresetRangeManager, ColourMapCountsListOneToTheCountForKeysUpToFortyNine) {
  // Each mail asks the front end for a different kind of map, and the numbers do not follow the
  // order of the mails.
  const struct {
    int32_t mail, kind;
  } kinds[] = {{25010, 0}, {25011, 2}, {25133, 1}, {25138, 5}};
  for (const auto& k : kinds) {
    HPresetValueList list;
    // The parameter here is the key, 49 being the last one accepted, and it comes back as the
    // result whether or not the list was filled.
    EXPECT_EQ(Ask(k.mail, 49, &list), 49);
    EXPECT_EQ(fe->mapKind, k.kind);
    EXPECT_EQ(list.indices, (std::vector<int32_t>{1, 2, 3}));
  }
  HPresetValueList outside;
  outside.indices = {5};
  EXPECT_EQ(Ask(25010, 50, &outside), 50);
  EXPECT_EQ(outside.indices, std::vector<int32_t>{5});
  // A count of zero empties the list, unlike a key out of range, which leaves it as it was.
  fe->maps = 0;
  HPresetValueList none;
  none.indices = {5};
  Ask(25010, 0, &none);
  EXPECT_TRUE(none.indices.empty());
}

TEST_F(PresetRangeManager, SteerCodesBecomeWholeDegreesWithTheFrontEndsIndexOfEachKind) {
  // The codes 1, 0 and -1 become indices in two ways: the first mail adds one, giving 2, 1, 0,
  // while the other two give 1, 1, 0, so codes 1 and 0 share an index.
  const struct {
    int32_t mail;
    std::vector<int32_t> indices;
  } cases[] = {{24396, {2, 1, 0}}, {24378, {1, 1, 0}}, {24382, {1, 1, 0}}};
  for (const auto& c : cases) {
    // The fake appends every index it is asked for, so the ones from the previous mail have to go
    // first.
    fe->angleIndices.clear();
    HPresetValueList list;
    list.indices = {1, 0, -1};
    HPresetAngleRequest request{37, &list};
    Ask(c.mail, ParaOp::kValueList, &request);
    EXPECT_EQ(fe->angleIndices, c.indices) << c.mail;
    ASSERT_EQ(list.intValues.size(), 3u);
    // 0.5236 x 180 / pi is 30 after rounding, positive for an odd index and negative for an even
    // one.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(list.intValues[i], c.indices[i] % 2 ? 30 : -30) << c.mail;
    // The degrees go into intValues beside the codes, which stay usable as the entries' indices.
    EXPECT_EQ(list.indices, (std::vector<int32_t>{1, 0, -1}));
  }
}

TEST_F(PresetRangeManager, VelocityLimitsSplitTheRangeAtTheBaseLine) {
  EXPECT_DOUBLE_EQ(HParaPresetRangeManager::VelocityLimit(100, 0, 16, 0, false), 100);
  EXPECT_DOUBLE_EQ(HParaPresetRangeManager::VelocityLimit(100, 0, 16, 0, true), 50);
  // The base line at 12 of 16 steps leaves 12 / 16 of 100, that is 75. In the next line the
  // subtraction leaves 16 - 8 = 8 steps, of which 4 is half.
  EXPECT_DOUBLE_EQ(HParaPresetRangeManager::VelocityLimit(100, 12, 16, 0, false), 75);
  EXPECT_DOUBLE_EQ(HParaPresetRangeManager::VelocityLimit(100, 4, 16, 8, true), 50);
  // No steps to split over (a subtraction as large as the steps) divides by nothing.
  EXPECT_DOUBLE_EQ(HParaPresetRangeManager::VelocityLimit(100, 3, 8, 8, false), 100);
  // Above a hundred the second decimal is cut, not rounded: 123.97 gives 123.9 and not 124.0.
  // Below a hundred the value keeps its decimals.
  EXPECT_FLOAT_EQ(HParaPresetRangeManager::TrimColourScale(123.97), 123.9f);
  EXPECT_FLOAT_EQ(HParaPresetRangeManager::TrimColourScale(100.97), 100.9f);
  EXPECT_FLOAT_EQ(HParaPresetRangeManager::TrimColourScale(99.97), 99.97f);
}

TEST_F(PresetRangeManager, ColourScalesAscendToTheLastUsableStepWithPowerAndTeiHalved) {
  // Odd kinds halve the velocity, and kinds 2 and 3 replace the frequency code, so the four kinds
  // cover every pairing of the two rules.
  for (int32_t kind : {0, 1, 2, 3}) {
    HPresetValueList list;
    HPresetColourScaleRequest q;
    q.depthCm = 10;
    q.roiHeight = 4;   // b = 0.2
    q.roiCentre = 10;  // c = 0.5
    q.frequencyCode = 3;
    q.txFrequencyHz = 2000000;
    q.baseLineSteps = 16;
    q.kind = kind;
    q.list = &list;
    fe->lastStep = 40;  // reported beyond the table: held at its last step
    Ask(24400, ParaOp::kValueList, &q);
    // The bottom is (b + c) x depth = 0.7 x 10 cm, passed on in tenths of a centimetre.
    EXPECT_FLOAT_EQ(fe->askedBottom, 70.0f);
    // Kinds 2 and 3 ask with code 1, whatever code the request carries.
    EXPECT_EQ(fe->askedFrequency, kind >= 2 ? 1 : 3);
    EXPECT_EQ(list.real, 1);
    ASSERT_EQ(list.indices.size(), 30u);
    EXPECT_EQ(list.indices.front(), 0);
    EXPECT_EQ(list.indices.back(), 29);
    // Step 0: PRF 1 kHz, v = 154000 x 1000 / (2 x 2 MHz) = 38.5 cm/s.
    EXPECT_FLOAT_EQ(list.realValues.front(), kind % 2 ? 19.25f : 38.5f) << kind;
  }
}

TEST_F(PresetRangeManager, TheColourRegionBottomIsHeldAtTwentyFiveCentimetres) {
  const struct {
    float depth;
    int32_t height, centre;
    float bottomTenths;
  } cases[] = {
      {20, 2, 19, 200},  // c pushed up to 1 - b: the bottom is the whole depth
      {40, 10, 20, 25 * 10.0f},  // 40 cm down counts as 25
      {10, 10, 1, 100},  // c raised to b = 0.5
  };
  for (const auto& c : cases) {
    HPresetValueList list;
    HPresetColourScaleRequest q;
    q.depthCm = c.depth;
    q.roiHeight = c.height;
    q.roiCentre = c.centre;
    q.txFrequencyHz = 2000000;
    q.list = &list;
    Ask(24400, ParaOp::kValueList, &q);
    // Fractions such as 0.95 have no exact binary form, hence the tolerance.
    EXPECT_NEAR(fe->askedBottom, c.bottomTenths, 1e-3) << c.depth;
  }
}

TEST_F(PresetRangeManager, PwAndCwScalesDescendFromTheLastUsableStep) {
  HPresetValueList list;
  HPresetPwScaleRequest q;
  q.depthCm = 10;
  q.gatePosition = 10;  // at the bottom: the gate is pulled up by half its size
  q.gateSize = 200;     // 2 cm
  q.linePhase = -1;
  q.txFrequencyHz = 2000000;
  q.steerDegrees = 60;
  q.baseLineSteps = 16;
  q.list = &list;
  fe->lastStep = 5;
  // One PRF for every step, so the velocity checked below depends on the angle and frequency
  // alone.
  fe->prfHz = 1000;
  Ask(24369, ParaOp::kValueList, &q);
  // Half of the 2 cm gate is 1 cm, so the line asked about is 10 - 1 = 9.
  EXPECT_FLOAT_EQ(fe->askedLine, 9.0f);
  // The manager writes the phase back into the caller's request, turning -1 into 1.
  EXPECT_EQ(q.linePhase, 1);
  // From the highest usable step down to 0, the reverse of the colour scales.
  EXPECT_EQ(list.indices, (std::vector<int32_t>{5, 4, 3, 2, 1, 0}));
  ASSERT_EQ(list.realValues.size(), 6u);
  // 154000 x 1000 / (cos 60 x 2 x 2 MHz) = 77 cm/s.
  EXPECT_NEAR(list.realValues.front(), 77.0f, 1e-3);

  HPresetValueList cw;
  HPresetPwScaleRequest c;
  c.txFrequencyHz = 2000000;
  c.baseLineSteps = 16;
  c.list = &cw;
  Ask(24444, ParaOp::kValueList, &c);
  // CW does not ask for a last step: the fake still answers 5, yet all 30 steps are listed.
  EXPECT_EQ(cw.indices.size(), 30u);
  EXPECT_EQ(cw.indices.front(), 29);
  EXPECT_EQ(cw.indices.back(), 0);

  HPresetValueList none;
  none.indices = {3};
  // The transmit frequency is a divisor in the velocity, so zero yields an empty list, and the old
  // entry goes too.
  c.txFrequencyHz = 0;
  c.list = &none;
  Ask(24444, ParaOp::kValueList, &c);
  EXPECT_TRUE(none.indices.empty());
}

TEST(PresetRangeIntegers, ListFromMinimumByStepAndRefuseCountsBeyondThirtyTwoBits) {
  HPresetValueList list;
  ASSERT_TRUE(HParaPresetRangeManager::FillIntRange(list, 2, 9, 3));
  // The next value, 11, would pass the maximum of 9, so the list ends at 8 and the maximum itself
  // need not appear.
  EXPECT_EQ(list.indices, (std::vector<int32_t>{2, 5, 8}));
  list.indices = {42};
  // The full range by ones has 2^32 values, one more than 32 bits can count. This refusal and that
  // of a zero step both come before the list is touched, so 42 survives.
  EXPECT_FALSE(HParaPresetRangeManager::FillIntRange(list, INT32_MIN, INT32_MAX, 1));
  EXPECT_FALSE(HParaPresetRangeManager::FillIntRange(list, 0, 5, 0));
  EXPECT_EQ(list.indices, std::vector<int32_t>{42});
}

}  // namespace
