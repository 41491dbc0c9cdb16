// The cine control and its states against the real resource managers of
// the trackball and the knob, the chief controller's listeners and a timer
// moved by hand: what the user's trackball, knob, keys and the idle tick do
// to a frozen cine.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CineFixture.h"
#include "src/kernel/HInputQueues.h"
#include "zivudid/application/UltraSys/Para/HSysCtrlFacade.h"
#include "zivudid/framework/simulator/HInputEventRing.h"
#include "src/kernel/HResManager.h"
#include "zivudid/application/UltraSys/Para/HFeHolderManager.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/imaging/cine/HReviewFileState.h"
#include "zivudid/component/imaging/cine/HCinePartition.h"
#include "zivudid/component/imaging/cine/HCinePlayer.h"
#include "zivudid/component/imaging/cine/HCinePlayerCtrl.h"
#include "zivudid/component/imaging/cine/HCineSyncTable.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/arch/HUICenter.h"

namespace {

using State = HCinemaState::Number;

// The imaging root's frozen flag and the UI centre's function mails.
class SystemStandIn : public HObject {
 public:
  SystemStandIn(int32_t id, std::vector<std::pair<int32_t, int32_t>>& calls)
      : HObject(nullptr, id), m_calls(calls) {}
  void OnMail(HMessage& r) override {
    // The frozen query is answered from the field and left out of the list, so tests can count the
    // recorded mails without the control's own questions among them.
    if (r.mailId == MAIL_IMAGING_STOPPED) {
      r.result = frozen;
      return;
    }
    m_calls.push_back({r.mailId, r.param});
  }
  int32_t frozen = 1;

 private:
  std::vector<std::pair<int32_t, int32_t>>& m_calls;
};

// Another holder of the trackball or the knob.
class OtherHolder : public HObject {
 public:
  OtherHolder() : HObject(nullptr, AutoId{}), knob(this, 11), trackball(this, 13) {}
  HMultiEncoderResApplicant knob;
  HMouseResApplicant trackball;
};

class CinePlayerCtrlTest : public ::testing::Test {
 protected:
  // The members are already built when this body runs. Resetting the playback gate and the key
  // queue removes what an earlier test in the same process may have left in them.
  CinePlayerCtrlTest() {
    SetCommonTimer(&clock);
    HCinemaStateAuto::ResetGate();
    ClearKeyInputs();
  }
  // The control goes first, while the clock is still installed and the managers are alive to take
  // back what it holds. The timer pointer is then withdrawn before the clock member it points to
  // is destroyed.
  ~CinePlayerCtrlTest() override {
    ctrl.reset();
    SetCommonTimer(nullptr);
  }
  // A frozen B cine of n frames at 20 frames per second, under control.
  HCinePlayer* Review(int32_t n) {
    // The range has to be in the interface before the partition freezes, and the partition has to
    // be frozen before the player attaches. SetPlayer comes last, so the control sees the final
    // frame count when it sets the multi-frame items.
    HCineInterface::GetInstance().SetFrozenRange(HCineFamily::Bc, 0, MakeRange(n));
    partition.GetParaRec().frameRate = 20.0f;
    partition.ResetToLive();
    partition.Freeze();
    player->Attach(&partition, 0, 1);
    ctrl->SetPlayer(player);
    return player;
  }
  // Addresses the control by its object id from an unrelated sender, and returns the result the
  // control gives.
  intptr_t Mail(int32_t mail, uint16_t param = 0, intptr_t data = 0) {
    return sender.SendMail(HCinePlayerCtrl::kObjectId, mail, param, data);
  }
  void Trackball(int16_t dx, int16_t dy = 0) {
    // The horizontal count travels in the low 16 bits and the vertical one in the high 16. Going
    // through uint16_t keeps a negative dx out of the upper half: -3 with dy 0 packs to
    // 0x0000FFFD, where plain sign extension would make dy read as -1.
    HMessage move(nullptr, 0, INPUT_MAIL_MOVE, 0,
                  static_cast<intptr_t>((static_cast<uint32_t>(static_cast<uint16_t>(dy)) << 16) |
                                        static_cast<uint16_t>(dx)));
    ctrl->HandleMailA(move, 1);
  }
  // The reference cast throws std::bad_cast when the control is in another state, so a tick
  // outside manual review fails the test rather than passing unnoticed.
  void Tick() { dynamic_cast<HCinemaStateManual&>(*ctrl->GetState()).OnTick(); }
  // The clock counts in microseconds, hence the factor 1000.
  void AdvanceMs(uint64_t ms) { clock.Advance(ms * 1000); }
  // Published, not sent to the control's id, so it arrives only while something listens for idle
  // ticks.
  void Idle() { sender.PublishMail(LOOP_MAIL_IDLE_TICKS, 0, 0); }
  int32_t Number() const { return ctrl->GetStateNumber(); }
  bool Holds() { return ctrl->TrackballHeld() && ctrl->KnobHeld(); }

  HManualCommonTimerImp clock;
  std::vector<std::pair<int32_t, int32_t>> calls;
  // The ids, like 13 and 11 of the two managers below, are how the control and the other holders
  // find these objects, so they can't be changed here alone.
  SystemStandIn root{3761, calls};
  SystemStandIn ui{9, calls};
  HMouseResManager trackballManager{nullptr, nullptr, 13};
  HMultiEncResManager knobManager{nullptr, 11};
  UltraImgSysChiefCtrl chief{nullptr};
  HObject sender;
  PlayLog log;
  FakeImage image;
  HBCCinePartition partition{3746, 0};
  HBCCinePlayer* player = new HBCCinePlayer(&image);
  HCineSyncTable table;
  std::unique_ptr<HCinePlayerCtrl> ctrl = std::make_unique<HCinePlayerCtrl>(nullptr, &table);
};

TEST_F(CinePlayerCtrlTest, StartsOffHoldingNothing) {
  EXPECT_EQ(Number(), State::kOff);
  EXPECT_EQ(ctrl->TrackballState(), 0);
  EXPECT_EQ(ctrl->KnobState(), 0);
  // Without a player the answers are one frame and 1000, not zero.
  EXPECT_EQ(Mail(HCineMail::kFrameCount), 1) << "no player";
  EXPECT_EQ(Mail(HCineMail::kTotalTime), 1000);
}

TEST_F(CinePlayerCtrlTest, SetPlayerSwitchesTheMultiFrameItems) {
  struct Case {
    int32_t frames;
    int32_t param;
  };
  // One frame sends param 1 with each of the five mails and thirty frames send 0. The list is
  // cleared on each round so that the five belong to this SetPlayer alone.
  for (const Case& c : {Case{1, 1}, Case{30, 0}}) {
    calls.clear();
    Review(c.frames);
    ASSERT_EQ(calls.size(), 5u) << c.frames;
    for (const auto& call : calls) EXPECT_EQ(call, (std::pair<int32_t, int32_t>{UI_MAIL_SET_MASKED, c.param}));
  }
  calls.clear();
  ctrl->SetPlayer(nullptr);
  EXPECT_TRUE(calls.empty());
}

TEST_F(CinePlayerCtrlTest, ManualReviewHoldsTheControlsAndStepsByTrackball) {
  Review(100);
  player->SetCurrent(50);
  // Both input paths are emptied just before the change of state, so whatever is found afterwards
  // was put there by EnterManualOrOff(true).
  ResetInputRing();
  ClearKeyInputs();
  ctrl->EnterManualOrOff(true);
  ASSERT_EQ(Number(), State::kManual);
  EXPECT_TRUE(Holds());
  // Review is announced as panel key 71 through the input ring, as the
  // keys come; in the key queue it would read as panel key 0, the Patient
  // key (End Exam).
  HInputEvent event;
  ASSERT_TRUE(PopInputEventIfType(event, INPUT_FUNCTION)) << "review announced to the input layer";
  EXPECT_EQ(event.code, 0);
  EXPECT_EQ(event.value, 71);
  HStandardKio key;
  EXPECT_FALSE(PopKeyInput(key));

  struct Step {
    std::vector<int16_t> moves;  // between two ticks
    int32_t to;
    // Measured along the direction of motion, not along the frame numbers. After 5 and -10 only
    // the -10 counts: 1.3 steps back go from 53 to 52 and keep 0.3. The following -3 adds 0.108 +
    // 0.03 = 0.138, and 0.438 is too little to round to a step.
    float fraction;
  };
  // 0.012 d^2 + 0.01 d plus what was kept: 10 counts make 1.3 steps, one now
  // and 0.3 kept; the next 10 make 1.6, two now and -0.4 kept. A reversal
  // between ticks drops what was kept.
  const Step steps[] = {{{10}, 51, 0.3f}, {{10}, 53, -0.4f}, {{5, -10}, 52, 0.3f}, {{-3}, 52, 0.438f}};
  for (const Step& s : steps) {
    for (int16_t dx : s.moves) Trackball(dx);
    // A move of zero is neither a reversal nor a stop: the fraction kept so far survives it and
    // the timer goes on running.
    Trackball(0);
    EXPECT_TRUE(dynamic_cast<HCinemaStateManual&>(*ctrl->GetState()).IsTimerRunning());
    Tick();
    EXPECT_EQ(player->GetCurrent(), s.to) << s.moves.back();
    EXPECT_NEAR(dynamic_cast<HCinemaStateManual&>(*ctrl->GetState()).GetFraction(), s.fraction, 1e-4)
        << s.moves.back();
  }
  Tick();
  EXPECT_FALSE(dynamic_cast<HCinemaStateManual&>(*ctrl->GetState()).IsTimerRunning()) << "a still tick stops";
  // A fling (80 counts: 77.6 steps) plays instead of stepping.
  Trackball(80);
  Tick();
  EXPECT_EQ(Number(), State::kAuto);
  // None of the 77 steps is taken; playback begins at the frame that was showing.
  EXPECT_EQ(player->GetCurrent(), 52);
}

TEST_F(CinePlayerCtrlTest, TheKnobStepsInManual) {
  Review(20);
  player->SetCurrent(5);
  ctrl->EnterManualOrOff(false);
  // Param 2 turns forward and param 3 backward, with the number of steps in data: 5 + 3 = 8, then
  // 8 - 4 = 4.
  HMessage knob(nullptr, 0, INPUT_MAIL_KNOB_STEP, 2, 3);
  ctrl->OnBroadcast(knob);
  EXPECT_EQ(player->GetCurrent(), 8);
  knob.param = 3;
  knob.data = 4;
  ctrl->OnBroadcast(knob);
  EXPECT_EQ(player->GetCurrent(), 4);
}

TEST_F(CinePlayerCtrlTest, AutoPlaysWholeFramesOnIdleTicks) {
  Review(100);
  player->SetCurrent(10);
  player->SetSpeedIndex(2);  // x1
  Mail(HCineMail::kPlay, 0, 1);
  ASSERT_EQ(Number(), State::kAuto);
  EXPECT_TRUE(HBeImgParam::GetPwIsPlayBackSound(0)) << "a spectrum plays back with its sound";
  EXPECT_TRUE(HSysCtrlFacade::GetInstance().CinePlayMode()) << "a played volume is not waited for";
  // 50 ms a frame: 130 ms make two frames and keep 30 for the next tick.
  struct Tick {
    uint64_t afterMs;
    int32_t current;
  };
  // Exactly one period is not enough for a new frame. The 30 ms kept plus 20 make 50 and frame 12
  // stays; 25 more make 75, so frame 13 comes and 25 are kept; 45 more make 70 and bring frame 14.
  const Tick ticks[] = {{130, 12}, {20, 12}, {25, 13}, {45, 14}};
  for (const Tick& t : ticks) {
    AdvanceMs(t.afterMs);
    Idle();
    EXPECT_EQ(player->GetCurrent(), t.current) << "after " << t.afterMs;
  }
  Mail(HCineMail::kPlay, 0, 0);
  EXPECT_EQ(Number(), State::kManual);
  EXPECT_FALSE(HBeImgParam::GetPwIsPlayBackSound(0)) << "stepped by hand: silent";
  EXPECT_FALSE(HSysCtrlFacade::GetInstance().CinePlayMode()) << "a volume stepped to is waited for";
  // The 500 ms between the two ticks are worth ten frames at this speed, so a listener left behind
  // would show as a changed position.
  Idle();
  AdvanceMs(500);
  Idle();
  EXPECT_EQ(player->GetCurrent(), 14) << "no listener after playback";
}

// A loaded single frame has nothing to play; a loaded cine plays.
TEST_F(CinePlayerCtrlTest, PlayFromOffDoesNothingWhileALoadedSingleFrameIsShown) {
  Review(8);
  GetReviewFileState().SetKind(HReviewFileState::kSingleFrame);
  Mail(HCineMail::kPlay, 0, 1);
  EXPECT_EQ(Number(), State::kOff);
  GetReviewFileState().SetKind(HReviewFileState::kCine);
  Mail(HCineMail::kPlay, 0, 1);
  EXPECT_EQ(Number(), State::kAuto);
  // The file state is shared by the whole process, so it is put back for the tests that follow.
  GetReviewFileState().SetKind(HReviewFileState::kNone);
}

TEST_F(CinePlayerCtrlTest, AutoLeavesForManualOnTrackballAfterOneSecondOrOnTheKnob) {
  Review(30);
  Mail(HCineMail::kPlay, 0, 1);
  Trackball(5);
  EXPECT_EQ(Number(), State::kAuto) << "the first second belongs to the fling";
  AdvanceMs(1000);
  Trackball(0, 0);
  EXPECT_EQ(Number(), State::kAuto) << "no motion";
  // Vertical motion alone counts as motion.
  Trackball(0, 2);
  EXPECT_EQ(Number(), State::kManual);
  // The clock is not moved after this restart, which shows that the one-second wait holds for the
  // trackball and not for the knob.
  Mail(HCineMail::kPlay, 0, 1);
  HMessage knob(nullptr, 0, INPUT_MAIL_KNOB_STEP, 2, 1);
  ctrl->OnBroadcast(knob);
  EXPECT_EQ(Number(), State::kManual);
}

TEST_F(CinePlayerCtrlTest, SpeedOperationsByState) {
  struct Case {
    const char* what;
    State from;
    int32_t speedIndex;
    // The operation travels in the mail's param: 2 is up, 3 down, 4 set, 9 query. Speed values are
    // the index plus one, so setting 4 gives index 3 and a query at index 2 answers 3. Value 0
    // means not playing: a query in Off returns it, and setting it goes to manual and leaves the
    // index as it was.
    uint16_t op;
    int32_t value;
    State to;
    intptr_t result;
    int32_t speedAfter;
  };
  const Case cases[] = {
      {"query in Off", State::kOff, 0, 9, 0, State::kOff, 0, 0},
      {"query in Auto", State::kAuto, 2, 9, 0, State::kAuto, 3, 2},
      {"maximum", State::kManual, 0, 76, 0, State::kManual, 5, 0},
      {"step", State::kAuto, 0, 78, 0, State::kAuto, 1, 0},
      {"up in Auto", State::kAuto, 1, 2, 0, State::kAuto, 0, 2},
      {"up in Manual plays from the slowest", State::kManual, 3, 2, 0, State::kAuto, 0, 0},
      {"down in Auto", State::kAuto, 2, 3, 0, State::kAuto, 0, 1},
      {"down at the slowest stops playing", State::kAuto, 0, 3, 0, State::kManual, 0, 0},
      {"down in Manual", State::kManual, 0, 3, 0, State::kManual, 0, 0},
      {"set 0 in Auto", State::kAuto, 2, 4, 0, State::kManual, 0, 2},
      {"set 4 in Auto", State::kAuto, 0, 4, 4, State::kAuto, 0, 3},
      {"set 2 in Off", State::kOff, 0, 4, 2, State::kAuto, 0, 1},
      {"set 0 in Off", State::kOff, 0, 4, 0, State::kManual, 0, 0},
  };
  Review(40);
  for (const Case& c : cases) {
    // Each case passes through Off, so the previous one has no influence. The index is set before
    // the state is entered, and it survives the entry: speedAfter equals speedIndex wherever the
    // operation itself doesn't change it.
    ctrl->EnterOff(false);
    player->SetSpeedIndex(c.speedIndex);
    if (c.from == State::kManual) ctrl->EnterManualOrOff(false);
    if (c.from == State::kAuto) ctrl->EnterAutoOrOff();
    ASSERT_EQ(Number(), c.from) << c.what;
    EXPECT_EQ(Mail(HCineMail::kSpeed, c.op, c.value), c.result) << c.what;
    EXPECT_EQ(Number(), c.to) << c.what;
    EXPECT_EQ(player->GetSpeedIndex(), c.speedAfter) << c.what;
  }
  // Without a cine, speed down at the slowest switches review off.
  ctrl->EnterAutoOrOff();
  // The last case left the index at 0, so the next speed down is already at the slowest. With a
  // cine attached it would end in manual.
  player->Attach(nullptr, 0, 0);
  Mail(HCineMail::kSpeed, 3, 0);
  EXPECT_EQ(Number(), State::kOff);
}

TEST_F(CinePlayerCtrlTest, FreezeAfterOffReturnsToTheStateThatWasLeft) {
  struct Case {
    const char* what;
    State before;
    State after;
  };
  const Case cases[] = {{"after playback", State::kAuto, State::kAuto},
                        {"after stepping", State::kManual, State::kManual},
                        {"when switched off otherwise", State::kOff, State::kManual}};
  Review(25);
  for (const Case& c : cases) {
    ctrl->EnterOff(false);
    if (c.before == State::kAuto) ctrl->EnterAutoOrOff();
    if (c.before == State::kManual) ctrl->EnterManualOrOff(false);
    // The flag the control can ask for is changed before the mail that reports the change, so both
    // tell the same story while the mail is handled.
    root.frozen = 0;
    Mail(HCineMail::kFreeze, 0, 0);
    EXPECT_EQ(Number(), State::kOff) << c.what;
    EXPECT_EQ(ctrl->TrackballState(), 0) << c.what;
    root.frozen = 1;
    calls.clear();
    Mail(HCineMail::kFreeze, 0, 1);
    EXPECT_EQ(Number(), c.after) << c.what;
    EXPECT_TRUE(Holds()) << c.what;
  }
}

TEST_F(CinePlayerCtrlTest, NothingToReviewGivesTheControlsBack) {
  struct Case {
    const char* what;
    int32_t frames;
    int32_t frozen;
  };
  // Each case fails one of the two conditions for review: thirty frames that are not frozen, or a
  // frozen cine of a single frame. The control then waits in Suspend and holds neither trackball
  // nor knob.
  for (const Case& c : {Case{"live", 30, 0}, Case{"one frame", 1, 1}}) {
    Review(c.frames);
    root.frozen = c.frozen;
    // The previous case ends in Suspend, so the control is brought back to Off before the next
    // attempt.
    ctrl->EnterOff(false);
    ctrl->EnterManualOrOff(false);
    EXPECT_EQ(Number(), State::kSuspend) << c.what;
    EXPECT_EQ(ctrl->TrackballState(), 0) << c.what;
    EXPECT_EQ(ctrl->KnobState(), 0) << c.what;
  }
  // No cine at all: review stays off and says nothing.
  ctrl->EnterOff(false);
  player->Attach(nullptr, 0, 0);
  ClearKeyInputs();
  // With no player the result is Off and not Suspend, since there is nothing to wait for.
  ctrl->SetPlayer(nullptr);
  ctrl->EnterManualOrOff(true);
  EXPECT_EQ(Number(), State::kOff);
  HStandardKio key;
  EXPECT_FALSE(PopKeyInput(key));
}

TEST_F(CinePlayerCtrlTest, LosingAControlSuspendsAndRegainingResumes) {
  Review(30);
  OtherHolder other;
  // Both states are run because Suspend has to return to the one it interrupted; with a single
  // state, a fixed return to manual would go unnoticed.
  for (State playing : {State::kManual, State::kAuto}) {
    ctrl->EnterOff(false);
    // Playback starts from stepping, which holds the trackball.
    ctrl->EnterManualOrOff(false);
    if (playing == State::kAuto) Mail(HCineMail::kPlay, 0, 1);
    ASSERT_EQ(Number(), playing);
    // A menu takes the knob; review waits and takes it back when the menu closes.
    other.knob.Apply(0, 2, nullptr, nullptr);
    EXPECT_EQ(Number(), State::kSuspend);
    EXPECT_EQ(ctrl->KnobState(), 0);
    other.knob.Release(RES_TAG_ANY);
    sender.PublishMail(HCineMail::kMenu, 0, 0);
    EXPECT_EQ(Number(), playing) << "the remembered state";
    EXPECT_TRUE(Holds());
    other.trackball.Apply(false, false, 0, 2, false, nullptr, false, nullptr, 0);
    EXPECT_EQ(Number(), State::kSuspend);
    // No menu mail follows here: giving up the trackball is enough by itself to bring review back,
    // with the knob held as well.
    other.trackball.Release(RES_TAG_ANY);
    EXPECT_EQ(Number(), playing);
    EXPECT_TRUE(Holds());
  }
}

TEST_F(CinePlayerCtrlTest, ASpeedChosenWhileSuspendedPlaysAtThatSpeed) {
  Review(30);
  OtherHolder other;
  ctrl->EnterManualOrOff(false);
  other.knob.Apply(0, 2, nullptr, nullptr);
  ASSERT_EQ(Number(), State::kSuspend);
  // No menu mail is published after this release. The speed mail that follows has to start
  // playback itself, in Auto and not in the manual state that was interrupted.
  other.knob.Release(RES_TAG_ANY);
  // Speed values count from 1 in every state: 3 is x1 (index 2).
  Mail(HCineMail::kSpeed, 4, 3);
  EXPECT_EQ(Number(), State::kAuto);
  EXPECT_EQ(player->GetSpeedIndex(), 2);
  EXPECT_EQ(Mail(HCineMail::kSpeed, 9), 3);
}

TEST_F(CinePlayerCtrlTest, MarksStoreTheRangeAndEndsJumpToManual) {
  Review(40);
  player->SetCurrent(5);
  Mail(HCineMail::kMarkStart);
  player->SetCurrent(30);
  Mail(HCineMail::kMarkEnd);
  int32_t first = 0, last = 0;
  ASSERT_TRUE(table.GetStoredRange(0, first, last));
  EXPECT_EQ(first, 5);
  EXPECT_EQ(last, 30);
  ctrl->EnterAutoOrOff();
  // Jumping to an end is a step by hand, so it also ends playback.
  Mail(HCineMail::kLast);
  EXPECT_EQ(Number(), State::kManual);
  EXPECT_EQ(Mail(HCineMail::kCurrent), player->GetLast());
  // The result is the number of frames after the requested one, 40 - 12 = 28. Frame 41 lies past
  // the end, gives 0 and leaves the position at 12.
  EXPECT_EQ(Mail(HCineMail::kGoToFrame, 0, 12), 40 - 12);
  EXPECT_EQ(player->GetCurrent(), 12);
  EXPECT_EQ(Mail(HCineMail::kGoToFrame, 0, 41), 0);
  // Param 1 steps backward by data: 12 - 2 = 10.
  Mail(HCineMail::kStep, 1, 2);
  EXPECT_EQ(player->GetCurrent(), 10);
}

TEST_F(CinePlayerCtrlTest, RightButtonAloneTakesTheKnobAndClicksReachTheCursorBar) {
  std::vector<std::pair<int32_t, int32_t>> bar;
  SystemStandIn cursorBar(25, bar);
  // A release with no press before it: it is handled (result 1) and takes the knob, but gives the
  // cursor bar nothing.
  HMessage up(nullptr, 0, 16438, 0, 0);
  EXPECT_EQ(ctrl->HandleMailA(up, 1), 1);
  EXPECT_TRUE(ctrl->KnobHeld());
  EXPECT_TRUE(bar.empty());
  // The same release now comes after its press. The four button mails leave just two entries at
  // the bar, so a click is passed on once per pair and not once per mail.
  for (int32_t mail : {16433, 16434, 16437, 16438}) {
    HMessage button(nullptr, 0, mail, 0, 0);
    ctrl->HandleMailA(button, 1);
  }
  EXPECT_EQ(bar, (std::vector<std::pair<int32_t, int32_t>>{{16453, 0}, {16452, 0}}));
}

// A mail that reaches the control while it changes state is dropped.
class AskingParent : public HObject {
 public:
  AskingParent() : HObject(nullptr, AutoId{}) {}
  // Runs inside the control's change of state, when it asks its parent for the stepping
  // coefficients. The mail sent back from here therefore meets a control that is still busy. The
  // data field holds the address of the float array, and the parent answers by writing into it.
  void OnChildNotify(HChildMessage& r) override {
    if (r.mailId != HCineMail::kCoefficients) return;
    answer = SendMail(HCinePlayerCtrl::kObjectId, HCineMail::kFrameCount, 0, 0);
    auto* c = reinterpret_cast<float*>(r.data);
    c[0] = 0.02f;
  }
  // Starts at -1 so that the 0 of a dropped mail differs from never having been asked.
  intptr_t answer = -1;
};

// Builds its own objects and not the fixture's, because the control needs a parent here and has to
// be deleted while the managers can still be inspected.
TEST(CinePlayerCtrlGuard, MailsDuringAChangeAreIgnored) {
  std::vector<std::pair<int32_t, int32_t>> calls;
  SystemStandIn root{3761, calls};
  HMouseResManager trackball{nullptr, nullptr, 13};
  HMultiEncResManager knob{nullptr, 11};
  PlayLog log;
  FakeImage image;
  HBCCinePartition partition{3746, 0};
  auto* player = new HBCCinePlayer(&image);
  HCineInterface::GetInstance().SetFrozenRange(HCineFamily::Bc, 0, MakeRange(10));
  partition.ResetToLive();
  partition.Freeze();
  player->Attach(&partition, 0, 1);
  AskingParent parent;
  auto* ctrl = new HCinePlayerCtrl(&parent, nullptr);
  ctrl->SetPlayer(player);
  ctrl->EnterManualOrOff(false);
  EXPECT_EQ(ctrl->GetStateNumber(), HCinemaState::kManual);
  EXPECT_EQ(parent.answer, 0) << "not handled: 10 frames when it is";
  // The same mail after the change gives the real count, so the 0 above came from the moment it
  // was sent and not from the mail.
  EXPECT_EQ(ctrl->SendMail(HCinePlayerCtrl::kObjectId, HCineMail::kFrameCount, 0, 0), 10);
  EXPECT_TRUE(ctrl->KnobHeld());
  // Deleting the control gives back what it held.
  delete ctrl;
  EXPECT_EQ(trackball.GetClaims().size(), 0u);
  EXPECT_EQ(knob.GetClaims().size(), 0u);
}

}  // namespace
