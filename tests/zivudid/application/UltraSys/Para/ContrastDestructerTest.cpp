// The contrast-agent destruction: switched on, it is published on, lasts
// its duration on the process clock and is published off again.
#include <gtest/gtest.h>

#include <vector>

#include "ParaTestSupport.h"
#include "pal/HMonotonicClock.h"
#include "support/FakeClock.h"
#include "zivudid/application/UltraSys/Para/HContrastDestructer.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"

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

// The application thread is held for the whole destruction, so the screens
// are drawn just before it: showing the destruction on and its key off.
TEST(ContrastDestructer, TheScreensAreDrawnAsTheDestructionStartsAndNotAfterItsWait) {
  ScopedFakeClock clock(5000);
  clock->SetAutoAdvance(true);
  struct Drawn {
    int64_t at;
    intptr_t destructing;
    bool keyOff;
  };
  class Screen : public HObject {
   public:
    Screen(std::vector<Drawn>& drawn, bool& keyOff)
        : HObject(nullptr, SCREEN_OBJECT_ID), m_drawn(drawn), m_keyOff(keyOff) {}
    void OnMail(HMessage& record) override {
      if (record.mailId != SCREEN_MAIL_REPAINT_TICK) return;
      m_drawn.push_back({HOperationSystem::GetMonotonicClock().NowMs(),
                         SendMail(HContrastDestructer::kObjectId, HContrastDestructer::kMailId, ParaOp::kQuery, 0),
                         m_keyOff});
    }

   private:
    std::vector<Drawn>& m_drawn;
    bool& m_keyOff;
  };
  class UiCentre : public HObject {
   public:
    explicit UiCentre(bool& keyOff) : HObject(nullptr, UI_CENTER_ID), m_keyOff(keyOff) {}
    void OnMail(HMessage& record) override {
      if (record.mailId == UI_MAIL_SET_OFF) m_keyOff = record.param == 1;
    }

   private:
    bool& m_keyOff;
  };
  std::vector<Drawn> drawn;
  bool keyOff = false;
  Screen screen(drawn, keyOff);
  UiCentre ui(keyOff);
  ChangeWatch parent;
  HContrastDestructer destructer(&parent);
  HObject sender(nullptr, HObject::AutoId{});
  sender.SendMail(HContrastDestructer::kObjectId, HContrastDestructer::kTimeMail, ParaOp::kSet, 700);
  const int64_t start = clock->NowMs();
  sender.SendMail(HContrastDestructer::kObjectId, HContrastDestructer::kMailId, ParaOp::kOn, 0);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_LT(drawn[0].at, start + 700) << "drawn before the wait";
  EXPECT_EQ(drawn[0].destructing, 1);
  EXPECT_TRUE(drawn[0].keyOff);
  EXPECT_FALSE(keyOff) << "the key is back after the destruction";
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
