// The anatomical M image's colour kind: the colour and power keys' rule,
// the front end's colour off holding it at none, and the strip's colour
// switch in the engine following the current kind's switch.
#include <gtest/gtest.h>

#include <vector>

#include "src/kernel/HMail.h"
#include "zivudid/component/imaging/image/HAMImg.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"

namespace {

using Mode = HBeAMColorMode;

class AMColourMode : public ::testing::Test {
 protected:
  void SetUp() override { HBeImgParam::ResetTimeLineRecords(); }
  void TearDown() override { HBeImgParam::ResetTimeLineRecords(); }
  Mode mode{nullptr};
};

TEST_F(AMColourMode, TheKeysTurnTheirFamilyOnAndOffAndLeaveTheOther) {
  struct Step {
    int32_t mail, requested;
    int32_t expected;
    bool changed;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"velocity on, off", {{Mode::kVelocityKey, 1, 1, true}, {Mode::kVelocityKey, 1, 0, true}}},
      {"tissue velocity from none", {{Mode::kVelocityKey, 3, 3, true}}},
      {"power key asks velocity: nothing", {{Mode::kPowerKey, 1, 0, false}}},
      {"power on, velocity key keeps it", {{Mode::kPowerKey, 2, 2, true}, {Mode::kVelocityKey, 1, 2, false}}},
      {"tissue power off by the power key", {{Mode::kPowerKey, 4, 4, true}, {Mode::kPowerKey, 4, 0, true}}},
      {"a request of none changes nothing", {{Mode::kVelocityKey, 0, 0, false}}},
      {"the B key leaves the kind", {{Mode::kVelocityKey, 1, 1, true}, {Mode::kBKey, 1, 1, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mode.SetFrontEndMode(1);
    mode.SetMode(0);
    for (const Step& s : c.steps) {
      EXPECT_EQ(mode.SelectModeByKey(s.mail, s.requested), s.changed);
      EXPECT_EQ(mode.GetMode(), s.expected);
    }
  }
}

TEST_F(AMColourMode, TheFrontEndsColourOffHoldsTheStripAtNone) {
  mode.SetFrontEndMode(0);
  EXPECT_FALSE(mode.SelectModeByKey(Mode::kVelocityKey, 1));
  mode.SetMode(2);
  EXPECT_EQ(mode.GetMode(), 0);
  mode.SetFrontEndMode(2);
  EXPECT_EQ(mode.GetMode(), 2);
  // Past the kinds: the last kind.
  mode.SetMode(9);
  EXPECT_EQ(mode.GetMode(), 4);
  mode.SetFrontEndMode(0);
  EXPECT_EQ(mode.GetMode(), 0);
}

// Each kind's switch reaches the engine while that kind is shown; none
// always lets the strip's colour switch stand on, and a new kind moves the
// stamp the strip makes its colour look-ups again on.
TEST_F(AMColourMode, TheCurrentKindsSwitchIsTheStripsColourSwitch) {
  mode.ResetToDefault();
  EXPECT_TRUE(HBeImgParam::GetAcmColorOn(0));
  mode.SetAvailable(1, false);
  EXPECT_TRUE(HBeImgParam::GetAcmColorOn(0)) << "none counts as allowed";
  const uint32_t stamp = HBeImgParam::GetAMColorStamp();
  mode.SetFrontEndMode(1);
  EXPECT_FALSE(HBeImgParam::GetAcmColorOn(0));
  EXPECT_NE(HBeImgParam::GetAMColorStamp(), stamp);
  mode.SetFrontEndMode(2);
  EXPECT_TRUE(HBeImgParam::GetAcmColorOn(0));
  // By mail, as the image menu's switches send it.
  HMessage off{};
  off.mailId = Mode::kFirstAvailableMail + 1;
  off.param = 4;
  off.data = 0;
  mode.OnMail(off);
  EXPECT_FALSE(HBeImgParam::GetAcmColorOn(0));
  HMessage velocity{};
  velocity.mailId = Mode::kModeMail;
  velocity.param = 4;
  velocity.data = 1;
  mode.OnMail(velocity);
  EXPECT_EQ(velocity.result, 1);
  EXPECT_FALSE(HBeImgParam::GetAcmColorOn(0)) << "velocity was switched off before";
}

}  // namespace
