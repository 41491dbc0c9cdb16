// The contrast-agent destruction: switched on, it is published on, lasts
// its duration on the process clock and is published off again.
#include <gtest/gtest.h>

#include <vector>

#include "ParaTestSupport.h"
#include "support/FakeClock.h"
#include "zivudid/application/UltraSys/Para/HContrastDestructer.h"

namespace {

TEST(ContrastDestructer, ADestructionIsPublishedOnAndOffAroundItsDuration) {
  ScopedFakeClock clock(5000);
  clock->SetAutoAdvance(true);
  ChangeWatch parent;
  HContrastDestructer destructer(&parent);
  HObject sender(nullptr, HObject::AutoId{});
  PublishTap published(HContrastDestructer::kTargetMailId);
  // The duration wraps in its steps of 100 ms.
  sender.SendMail(HContrastDestructer::kObjectId, HContrastDestructer::kTimeMail, ParaOp::kSet, 2000);
  EXPECT_EQ(sender.SendMail(HContrastDestructer::kObjectId, HContrastDestructer::kTimeMail, ParaOp::kStepUp, 0), 100);
  sender.SendMail(HContrastDestructer::kObjectId, HContrastDestructer::kTimeMail, ParaOp::kSet, 700);
  sender.SendMail(HContrastDestructer::kObjectId, HContrastDestructer::kMailId, ParaOp::kOn, 0);
  ASSERT_EQ(published.seen.size(), 2u);
  EXPECT_EQ(published.seen[0].second, 1);
  EXPECT_EQ(published.seen[1].second, 0);
  EXPECT_GE(clock->NowMs(), 5700) << "the destruction lasts its duration";
  EXPECT_EQ(sender.SendMail(HContrastDestructer::kObjectId, HContrastDestructer::kMailId, ParaOp::kQuery, 0), 0);
  // The power: 10 to 80 in steps of 5, wrapping.
  sender.SendMail(HContrastDestructer::kObjectId, HContrastDestructer::kPowerMail, ParaOp::kSet, 80);
  EXPECT_EQ(sender.SendMail(HContrastDestructer::kObjectId, HContrastDestructer::kPowerMail, ParaOp::kStepUp, 0), 10);
}

// Without a preset the destruction lasts a second at half power, not its
// shortest at its weakest; a preset's values are taken.
TEST(ContrastDestructer, TheTimeAndPowerStartAtThePresetsElseASecondAtHalfPower) {
  struct Case {
    bool preset;
    int32_t time, power;
  };
  for (const Case& c : {Case{false, 1000, 50}, Case{true, 300, 70}}) {
    SCOPED_TRACE(c.preset);
    FakePresetProxy presets;
    if (c.preset) {
      presets.values[HContrastDestructer::kTimeMail] = 300;
      presets.values[HContrastDestructer::kPowerMail] = 70;
    }
    ChangeWatch parent;
    HContrastDestructer destructer(&parent);
    for (int32_t id : {HContrastDestructTime::kObjectId, HContrastDestructAP::kObjectId})
      dynamic_cast<HParameter*>(destructer.FindChildById(id))->ResetToDefault();
    EXPECT_EQ(destructer.GetDuration(), c.time);
    EXPECT_EQ(destructer.GetPower(), c.power);
  }
}

}  // namespace
