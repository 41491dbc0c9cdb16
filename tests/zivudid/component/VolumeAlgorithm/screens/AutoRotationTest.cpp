// The auto rotation: a range set on one axis is recorded as one frame a
// step (the first frame turned back to the start), then played back and
// forth at the chosen speed; the menu's items follow the state; the close
// key ends a recording and otherwise the function; the cine's player over
// the recorded frames shows them forwards and back.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "src/kernel/HInputMails.h"
#include "src/kernel/HLoopMails.h"
#include "src/kernel/HMail.h"
#include "zivudid/component/VolumeAlgorithm/screens/H3DAutoRotation.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeGeometry.h"
#include "zivudid/component/VolumeImaging/IVolumeRenderInterface.h"
#include "zivudid/component/imaging/cine/HCinePlayer.h"
#include "zivudid/component/imaging/marks/HMarkControls.h"
#include "zivudid/framework/commontool/HStopwatch.h"

namespace {
namespace Rotation = AutoRotationMail;
using RotationCtrl = H3DAutoRotationCtrl;

// What the active volume is asked to record and show.
struct RotationVolume : HIdleActiveVolume {
  std::vector<std::string> calls;
  std::vector<int32_t> shown;
  void BeginRotationRecording(bool* ok) override {
    calls.push_back("begin");
    if (ok) *ok = true;
  }
  void EndRotationRecording(int32_t*) override { calls.push_back("end"); }
  void OpenRotationPlayback() override { calls.push_back("open"); }
  void CloseRotationPlayback() override { calls.push_back("close"); }
  void ShowRotationFrame(int32_t frame) override { shown.push_back(frame); }
};

// The render image behind its transmitter: the turns it is sent, its
// external-scene flag; and the function selection's requests.
struct RotationPeer : HObject {
  using HObject::HObject;
  std::vector<std::array<float, 3>> turns;
  std::vector<intptr_t> external, selected;
  void OnMail(HMessage& r) override {
    if (r.mailId == VolumeGeometryMail::kRotate && r.data) {
      const auto* v = reinterpret_cast<const float*>(r.data);
      turns.push_back({v[0], v[1], v[2]});
    }
    if (r.mailId == VolumeRenderMail::kExternalScene) external.push_back(r.data);
    if (r.mailId == VolumeRenderMail::kFunctionSelectMail) selected.push_back(r.data);
  }
};

struct AutoRotation : ::testing::Test {
  HManualCommonTimerImp timer;
  RotationVolume* volume = new RotationVolume;
  IVolumeRenderInterface facade{std::unique_ptr<IActiveVolume>(volume)};
  RotationPeer transmitter{nullptr, VolumeRenderMail::kRenderTransmitterId};
  RotationPeer image{nullptr, VolumeRenderMail::kRenderImageId};
  RotationPeer selection{nullptr, VolumeRenderMail::kFunctionSelectionId};
  HObject sender{nullptr, HObject::AutoId{}};
  std::unique_ptr<RotationCtrl> ctrl;

  void SetUp() override {
    InstallCommonTimer(&timer);
    facade.StartVolume();
    ctrl = std::make_unique<RotationCtrl>(nullptr, &facade);
  }
  void TearDown() override {
    ctrl.reset();
    InstallCommonTimer(nullptr);
  }
  intptr_t Mail(int32_t mail, uint16_t op = 0, intptr_t data = 0) {
    return sender.SendMail(RotationCtrl::kObjectId, mail, op, data);
  }
  void Trackball(int16_t dx, int16_t dy) {
    HMessage r(&sender, RotationCtrl::kObjectId, INPUT_MAIL_MOVE, 0, PackStep(dx, dy));
    ctrl->HandleMailA(r, 1);
  }
  void Tick() { Mail(LOOP_MAIL_IDLE_TICKS); }
  // From the start position, turned to a range about the axis, to Ready.
  void SetRange(int32_t degrees, bool upDown = false) {
    if (upDown) Mail(Rotation::kAxisMail, 2, 1);
    Mail(Rotation::kSetMail);
    Mail(upDown ? Rotation::kUpDownMail : Rotation::kLeftRightMail, degrees < 0 ? 3 : 2, degrees < 0 ? -degrees : degrees);
    Mail(Rotation::kFinishMail);
    ASSERT_EQ(ctrl->StateNumber(), RotationCtrl::kReady);
  }
};

TEST_F(AutoRotation, ARangeIsRecordedOneFrameAStepAndPlayedBackAndForth) {
  EXPECT_EQ(ctrl->StateNumber(), RotationCtrl::kLRStart);
  EXPECT_EQ(ctrl->MaskCount(), 34);
  // The start turns freely and leaves the range as it is.
  Trackball(16, -8);
  ASSERT_EQ(transmitter.turns.size(), 1U);
  EXPECT_EQ(transmitter.turns[0], (std::array<float, 3>{-1.0F, 2.0F, 0.0F}));
  EXPECT_EQ(ctrl->RangeAngle(), 0.0F);
  Mail(Rotation::kSetMail);
  EXPECT_EQ(ctrl->StateNumber(), RotationCtrl::kLREnd);
  EXPECT_EQ(ctrl->MaskCount(), 35) << "no end to set below 4 degrees";
  // The end: only the left-right part turns, by an eighth of a degree a count.
  Trackball(8 * 90, 40);
  EXPECT_EQ(transmitter.turns.back(), (std::array<float, 3>{0.0F, 90.0F, 0.0F}));
  EXPECT_FLOAT_EQ(ctrl->RangeAngle(), 90.0F);
  EXPECT_EQ(ctrl->MaskCount(), 36) << "the end may be set now";
  EXPECT_EQ(Mail(Rotation::kLeftRightMail, 9), 90000);
  EXPECT_EQ(Mail(Rotation::kUpDownMail, 9), 0);
  Mail(Rotation::kFinishMail);
  EXPECT_EQ(ctrl->StateNumber(), RotationCtrl::kReady);
  transmitter.turns.clear();

  // Recording: 90 degrees at 2 a step is 46 frames, the first back at the start.
  EXPECT_EQ(Mail(Rotation::kRunningMail, 2, 1), 1);
  ASSERT_EQ(ctrl->StateNumber(), RotationCtrl::kCapturing);
  EXPECT_EQ(ctrl->FrameCount(), 46);
  EXPECT_EQ(ctrl->MaskCount(), 28);
  EXPECT_EQ(image.external, (std::vector<intptr_t>{1}));
  EXPECT_EQ(volume->calls, (std::vector<std::string>{"begin"}));
  for (int32_t i = 0; i < 46; ++i) Tick();
  ASSERT_EQ(transmitter.turns.size(), 46U);
  EXPECT_EQ(transmitter.turns[0], (std::array<float, 3>{0.0F, -90.0F, 0.0F}));
  for (size_t i = 1; i < 46; ++i) EXPECT_EQ(transmitter.turns[i][1], 2.0F) << i;
  ASSERT_NE(ctrl->ProgressBar(), nullptr);
  EXPECT_STREQ(ctrl->ProgressBar()->Text(), "46/46");
  Tick();
  ASSERT_EQ(ctrl->StateNumber(), RotationCtrl::kRotating);
  EXPECT_EQ(ctrl->ProgressBar(), nullptr);
  EXPECT_EQ(volume->calls, (std::vector<std::string>{"begin", "end", "open"}));
  EXPECT_EQ(image.external, (std::vector<intptr_t>{1, 0, 1}));

  // 32 degrees a second at 2 a step: a frame every 62.5 ms, 46 down to 1 and up.
  Tick();
  EXPECT_TRUE(volume->shown.empty()) << "no time has passed";
  std::vector<int32_t> expected;
  for (int32_t f = 45; f >= 1; --f) expected.push_back(f);
  expected.push_back(2);
  expected.push_back(3);
  for (size_t i = 0; i < expected.size(); ++i) {
    timer.Advance(62500);
    Tick();
  }
  EXPECT_EQ(volume->shown, expected);
  // Four frames' time at once moves four frames.
  timer.Advance(4 * 62500);
  Tick();
  EXPECT_EQ(volume->shown.back(), 7);

  EXPECT_EQ(Mail(Rotation::kRunningMail, 2, 1), 0);
  EXPECT_EQ(ctrl->StateNumber(), RotationCtrl::kReady);
  EXPECT_EQ(volume->calls.back(), "close");
  EXPECT_EQ(ctrl->MaskCount(), 34);
}

TEST_F(AutoRotation, TheFramesCoverTheRangeWhateverItsSignAndAxis) {
  struct Case {
    int32_t range;
    bool upDown;
    int32_t frames;
    float first, step;
  } cases[] = {{5, false, 4, -5.0F, 2.0F}, {-5, false, 4, 5.0F, -2.0F}, {0, false, 1, 0.0F, 0.0F},
               {6, true, 4, -6.0F, 2.0F}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    ctrl.reset();
    ctrl = std::make_unique<RotationCtrl>(nullptr, &facade);
    SetRange(c.range, c.upDown);
    transmitter.turns.clear();
    Mail(Rotation::kRunningMail, 2, 1);
    EXPECT_EQ(ctrl->FrameCount(), c.frames);
    for (int32_t i = 0; i < c.frames; ++i) Tick();
    ASSERT_EQ(transmitter.turns.size(), static_cast<size_t>(c.frames));
    const size_t axis = c.upDown ? 0 : 1;
    EXPECT_EQ(transmitter.turns[0][axis], c.first);
    EXPECT_EQ(transmitter.turns[0][1 - axis], 0.0F);
    for (size_t i = 1; i < transmitter.turns.size(); ++i) EXPECT_EQ(transmitter.turns[i][axis], c.step);
    Tick();
    EXPECT_EQ(ctrl->StateNumber(), RotationCtrl::kRotating);
  }
}

TEST_F(AutoRotation, TheValuesWrapAndTheRangeStaysWithinATurn) {
  // The step index wraps past either end, the speed index skips 0.
  EXPECT_EQ(Mail(Rotation::kStepMail, 2, 6), 0);
  EXPECT_EQ(Mail(Rotation::kStepMail, 3, 1), 6);
  EXPECT_EQ(Mail(Rotation::kSpeedMail, 2, 4), 1);
  EXPECT_EQ(Mail(Rotation::kSpeedMail, 3, 1), 6);
  EXPECT_EQ(Mail(Rotation::kSpeedMail, 76), 6);
  EXPECT_EQ(Mail(Rotation::kSpeedMail, 77), 1);
  EXPECT_EQ(Mail(Rotation::kBackAndForthMail, 2, 1), 0);
  // A turn past a whole turn in the end state wraps the range.
  Mail(Rotation::kSetMail);
  Mail(Rotation::kLeftRightMail, 2, 370);
  EXPECT_FLOAT_EQ(ctrl->RangeAngle(), 10.0F);
  // A new axis starts over: up-down from its own start.
  EXPECT_EQ(Mail(Rotation::kAxisMail, 2, 1), 1);
  EXPECT_EQ(ctrl->StateNumber(), RotationCtrl::kUDStart);
  EXPECT_EQ(ctrl->RangeAngle(), 0.0F);
  Mail(Rotation::kSetMail);
  Mail(Rotation::kUpDownMail, 2, 8);
  EXPECT_EQ(ctrl->MaskCount(), 36);
  EXPECT_EQ(Mail(Rotation::kUpDownMail, 9), 8000);
  // Setting the end again makes where the volume stands the start.
  Mail(Rotation::kSetMail);
  EXPECT_EQ(ctrl->RangeAngle(), 0.0F);
  EXPECT_EQ(ctrl->MaskCount(), 35);
}

TEST_F(AutoRotation, TheCloseKeyStopsARecordingAndOtherwiseEndsTheFunction) {
  SetRange(10);
  Mail(Rotation::kRunningMail, 2, 1);
  ASSERT_EQ(ctrl->StateNumber(), RotationCtrl::kCapturing);
  HMessage close(&sender, RotationCtrl::kObjectId, INPUT_MAIL_CLOSE, 0, 0);
  ctrl->ProcessMail(close);
  EXPECT_EQ(ctrl->StateNumber(), RotationCtrl::kReady);
  EXPECT_FALSE(ctrl->Running());
  EXPECT_TRUE(IsHandled(close));
  EXPECT_TRUE(selection.selected.empty()) << "a stopped recording ended the function";
  HMessage again(&sender, RotationCtrl::kObjectId, INPUT_MAIL_CLOSE, 0, 0);
  ctrl->ProcessMail(again);
  EXPECT_EQ(selection.selected, (std::vector<intptr_t>{1})) << "Ready hands the close on to the function";
  EXPECT_TRUE(IsHandled(again));
  // Marked handled by someone else first: nothing.
  HMessage taken(&sender, RotationCtrl::kObjectId, INPUT_MAIL_CLOSE, 0, 0);
  MarkHandled(taken);
  ctrl->ProcessMail(taken);
  EXPECT_EQ(selection.selected.size(), 1U);
}

TEST_F(AutoRotation, TheCinesPlayerShowsTheRecordedFramesForwardsAndBack) {
  H3DFakeCinePlayer player(nullptr, 3, 16.0F, &facade);
  EXPECT_EQ(player.GetFrameCount(), 5);
  EXPECT_EQ(player.GetCurrent(), 1);
  EXPECT_FLOAT_EQ(player.GetTotalTime(), 5.0F / 16.0F * 1000.0F);
  for (int32_t f = 2; f <= 5; ++f) player.SetCurrent(f);
  player.SetCurrent(5);
  player.Step(1);  // wraps to the first frame
  EXPECT_EQ(volume->shown, (std::vector<int32_t>{2, 3, 2, 1, 1}));
}

}  // namespace
