// The contrast stopwatch on the loop's timer list, driven by a hand-moved
// common timer and a hand-set program clock: its key turns it over only
// over a live picture, a set works frozen too, each tick tells the view the
// time since the start, the slow tick makes it tick every half second, and
// off it forgets its start.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/FrozenRoot.h"
#include "src/kernel/HInterrupt.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/imaging/image/HContrastTimerCtrl.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/commontool/HStopwatch.h"

namespace {

// The view's mails: (mail, param, data); a start's data is its milliseconds.
class ViewTap : public HObject {
 public:
  ViewTap() : HObject(nullptr, HContrastTimerCtrl::kViewId) {}
  void OnMail(HMessage& r) override {
    intptr_t data = r.data;
    if (r.mailId == HContrastTimerCtrl::kViewTimeMail && r.param == 0)
      data = reinterpret_cast<const HContrastTimerStart*>(r.data)->milliseconds;
    seen.push_back({r.mailId, r.param, data});
  }
  struct Mail {
    int32_t mail;
    uint32_t param;
    intptr_t data;
    bool operator==(const Mail&) const = default;
  };
  std::vector<Mail> seen;
};

class ContrastTimer : public ::testing::Test {
 protected:
  static constexpr int32_t kDay = 2461000, kNine = 9 * 3600000;
  ContrastTimer() {
    InstallCommonTimer(&clock);
    InitTimers();
    SetClock(kNine);
  }
  ~ContrastTimer() override {
    StopAllTimers();
    InstallCommonTimer(nullptr);
  }
  static void SetClock(int32_t ms) { CurrentDateTime() = HDateTime(HDate(kDay), HTime(ms)); }
  // The program's clock and the loop's timers move on together.
  void Pass(int32_t ms) {
    SetClock(CurrentDateTime().time.Milliseconds() + ms);
    clock.Advance(static_cast<uint64_t>(ms) * 1000);
    ServiceTimers();
  }
  intptr_t Switch(uint8_t op, intptr_t data = 0) {
    return sender.SendMail(HContrastTimerCtrl::kObjectId, HContrastTimerCtrl::kSwitchMail, op, data);
  }
  HManualCommonTimerImp clock;
  FrozenRoot root;
  ViewTap view;
  HObject sender{nullptr, HObject::AutoId{}};
  HContrastTimerCtrl timer{nullptr};
};

TEST_F(ContrastTimer, TheKeyTurnsItOverOnlyLiveAndASetWorksFrozen) {
  // engine: the imaging engine's contrast timer flag, told only when the
  // stopwatch starts over live pictures and cleared when it stops.
  struct Step {
    intptr_t frozen;
    uint8_t op;
    intptr_t data;
    bool running;
    uint8_t engine;
  };
  const Step steps[] = {{0, ParaOp::kStepUpBy, 0, true, 1},  {0, ParaOp::kStepDown, 0, false, 0},
                        {1, ParaOp::kStepUpBy, 0, false, 0}, {1, ParaOp::kSet, 1, true, 0},
                        {1, ParaOp::kStepDown, 0, true, 0},  {0, ParaOp::kStepUp, 0, true, 0},
                        {0, ParaOp::kSet, 0, false, 0},      {0, ParaOp::kSet, 1, true, 1}};
  const HBcFePara& engine = HFeImgParam::GetInstance().m_Bc;
  for (const Step& s : steps) {
    root.frozen = s.frozen;
    Switch(s.op, s.data);
    EXPECT_EQ(Switch(ParaOp::kQuery), s.running ? 1 : 0) << "op " << int(s.op) << " frozen " << s.frozen;
    EXPECT_EQ(timer.GetAlarmee().IsActive(), s.running);
    EXPECT_EQ(engine.BContrastTimeOn, s.engine) << "op " << int(s.op) << " frozen " << s.frozen;
    EXPECT_EQ(engine.BContrastFrameTime, 0) << "the elapsed time of a start is none";
  }
  // Live again after a probe or exam change: the engine is told none.
  sender.SendMail(HContrastTimerCtrl::kObjectId, HContrastTimerCtrl::kLiveMail, 0, 0);
  EXPECT_EQ(engine.BContrastTimeOn, 0);
  Switch(ParaOp::kSet, 0);
}

TEST_F(ContrastTimer, EachTickTellsTheViewTheTimeSinceTheStart) {
  Switch(ParaOp::kStepUpBy);
  using M = ViewTap::Mail;
  EXPECT_EQ(view.seen, (std::vector<M>{{HContrastTimerCtrl::kViewTimeMail, 0, kNine},
                                       {HContrastTimerCtrl::kViewTimeMail, 2, 0},
                                       {HContrastTimerCtrl::kViewRunningMail, 0, 1}}));
  EXPECT_EQ(timer.GetStartDay(), kDay);
  view.seen.clear();
  Pass(HContrastTimerCtrl::kFirstPeriodMs);
  ASSERT_EQ(view.seen.size(), 1u) << "a tick each period";
  EXPECT_EQ(view.seen[0], (M{HContrastTimerCtrl::kViewTimeMail, 2, HContrastTimerCtrl::kFirstPeriodMs}));
  // Past midnight the day counts too.
  SetClock(86399990);
  CurrentDateTime() = HDateTime(HDate(kDay + 1), HTime(20));
  clock.Advance(HContrastTimerCtrl::kFirstPeriodMs * 1000);
  ServiceTimers();
  EXPECT_EQ(timer.GetElapsedMs(), 86400000 - kNine + 20);
  int32_t read = -1;
  sender.SendMail(HContrastTimerCtrl::kObjectId, HContrastTimerCtrl::kReadMail, 2, reinterpret_cast<intptr_t>(&read));
  EXPECT_EQ(read, timer.GetElapsedMs());
  // Off, it forgets where it started.
  Switch(ParaOp::kSet, 0);
  EXPECT_EQ(timer.GetElapsedMs(), 0);
  EXPECT_EQ(timer.GetStartDay(), 0);
  EXPECT_EQ(view.seen.back(), (M{HContrastTimerCtrl::kViewRunningMail, 0, 0}));
}

TEST_F(ContrastTimer, AfterTheSlowTickItTicksEveryHalfSecond) {
  sender.SendMail(HContrastTimerCtrl::kObjectId, HContrastTimerCtrl::kSlowTickMail, 0, 0);
  EXPECT_EQ(timer.GetPeriodMs(), HContrastTimerCtrl::kSlowPeriodMs);
  Switch(ParaOp::kStepUpBy);
  view.seen.clear();
  for (int32_t i = 0; i < 49; ++i) Pass(10);
  EXPECT_TRUE(view.seen.empty()) << "no tick before half a second";
  Pass(10);
  ASSERT_EQ(view.seen.size(), 1u);
  EXPECT_EQ(view.seen[0].data, 500);
}

}  // namespace
