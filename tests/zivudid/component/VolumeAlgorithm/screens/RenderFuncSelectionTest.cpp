// The render display's function selection: the render function on entering
// it, none outside it; what a freeze opens and closes; a choice that is not
// open, or no function at all, changes nothing; the image menus hear of
// each change.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "src/kernel/HInputMails.h"
#include "src/kernel/HMail.h"

#include "zivudid/component/VolumeAlgorithm/screens/H3DAutoRotation.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeRenderFuncSelection.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HDispModeInfo.h"
#include "zivudid/component/imaging/views/HMarkActivation.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

namespace {

// The capture parameters (answering the capture mode) and the image menus
// (keeping what they were told).
struct Peer : HObject {
  using HObject::HObject;
  int32_t captureMode = 1;
  std::vector<intptr_t> told;
  void OnMail(HMessage& r) override {
    if (r.mailId == VolumeRenderMail::kCaptureModeMail) r.result = captureMode;
    if (r.mailId == HVolumeRenderFuncSelectionCtrl::kChangedMail) told.push_back(r.data);
  }
};

struct RenderFuncSelection : ::testing::Test {
  HObject context{nullptr, DISP_MODE_CONTEXT_ID};
  Peer capture{nullptr, VolumeRenderMail::kCaptureModeId};
  Peer menus{nullptr, IMG_MENU_CTRL_ID};
  HVolumeRenderFuncSelectionCtrl ctrl{nullptr};
  HObject asker{nullptr, HObject::AutoId{}};
  void Enter(int32_t mode, bool frozen = false) {
    HDispModeInfo info;
    info.modeId = mode;
    info.frozen = frozen ? 1 : 0;
    context.PublishMail(DISP_MODE_CHANGED_MAIL, 0, reinterpret_cast<intptr_t>(&info));
  }
  intptr_t Ask(uint16_t op, intptr_t data = 0) {
    return asker.SendMail(HVolumeRenderFuncSelectionCtrl::kObjectId, HVolumeRenderFuncSelectionCtrl::kSelectMail, op,
                          data);
  }
};

TEST_F(RenderFuncSelection, TheRenderDisplayStartsWithTheRenderFunctionAndRefusesWhatIsNotOpen) {
  EXPECT_EQ(Ask(9), 7) << "a function outside the render display";
  Enter(0x7000);
  EXPECT_EQ(Ask(9), 1);
  EXPECT_EQ(menus.told, (std::vector<intptr_t>{1}));
  struct Case {
    intptr_t function;
    bool taken;
    int32_t selected;
  } cases[] = {{3, false, 1},  {9, false, 1}, {-1, false, 1},
               {6, false, 1},  {7, false, 1}, {intptr_t{1} << 32 | 2, false, 1},
               {4, false, 1},  {5, true, 5},  {2, true, 2},
               {0, true, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(Ask(4, c.function), c.taken ? 1 : 0) << "function " << c.function;
    EXPECT_EQ(Ask(9), c.selected) << "function " << c.function;
  }
  // The cut function's controller lives while cut is selected.
  ASSERT_EQ(Ask(4, 2), 1);
  EXPECT_NE(FindObjectById(VolumeCutMail::kControllerId), nullptr);
  ASSERT_EQ(Ask(4, 1), 1);
  EXPECT_EQ(FindObjectById(VolumeCutMail::kControllerId), nullptr);
  // The auto rotation's controller too; asked for again while it runs it
  // goes and the selection stays.
  ASSERT_EQ(Ask(4, 5), 1);
  EXPECT_NE(FindObjectById(H3DAutoRotationCtrl::kObjectId), nullptr);
  ASSERT_EQ(Ask(4, 5), 1);
  EXPECT_EQ(FindObjectById(H3DAutoRotationCtrl::kObjectId), nullptr);
  EXPECT_EQ(Ask(9), 5);
  ASSERT_EQ(Ask(4, 5), 1);
  ASSERT_EQ(Ask(4, 2), 1);
  EXPECT_EQ(FindObjectById(H3DAutoRotationCtrl::kObjectId), nullptr);
  Enter(0x1101);
  EXPECT_EQ(Ask(9), 7) << "leaving kept a function";
  EXPECT_EQ(FindObjectById(VolumeCutMail::kControllerId), nullptr) << "leaving kept the cut controller";
}

TEST_F(RenderFuncSelection, AFreezeIn4DTakesTheFreezeFunctionAndRunningAgainTheRenderOne) {
  struct Case {
    int32_t captureMode;
    int32_t frozen, running;
  } cases[] = {{1, 3, 1}, {0, 1, 1}};
  for (const Case& c : cases) {
    capture.captureMode = c.captureMode;
    Enter(0x7000);
    Ask(4, 2);
    context.PublishMail(FREEZE_MAIL_ANNOUNCE, 0, 1);
    EXPECT_EQ(Ask(9), c.captureMode == 1 ? 3 : 2) << "frozen, capture mode " << c.captureMode;
    EXPECT_EQ(Ask(4, 5), 0) << "auto rotation on a frozen volume";
    context.PublishMail(FREEZE_MAIL_ANNOUNCE, 0, 0);
    EXPECT_EQ(Ask(9), c.running) << "running, capture mode " << c.captureMode;
  }
  Enter(0x1101);
  context.PublishMail(FREEZE_MAIL_ANNOUNCE, 0, 1);
  EXPECT_EQ(Ask(9), 7) << "a freeze outside the render display selected something";
}

// The cuts go before the 4D freeze function: a user who keeps them keeps
// the cut function, frozen or asked.
TEST_F(RenderFuncSelection, TheFreezeFunctionWaitsForTheCutsToBeCleared) {
  struct History : HObject {
    using HObject::HObject;
    intptr_t answer = 0;
    int32_t asked = 0;
    void OnMail(HMessage& r) override {
      if (r.mailId == VolumeCutMail::kConfirmClear) {
        ++asked;
        r.result = answer;
      }
    }
  } history{nullptr, VolumeRenderMail::kRenderTransmitterId};
  capture.captureMode = 1;
  Enter(0x7000);
  ASSERT_EQ(Ask(4, 2), 1);
  context.PublishMail(FREEZE_MAIL_ANNOUNCE, 0, 1);
  EXPECT_EQ(Ask(9), 2) << "the kept cuts lost the cut function";
  EXPECT_EQ(history.asked, 1);
  EXPECT_EQ(Ask(4, 3), 0);
  history.answer = 1;
  EXPECT_EQ(Ask(4, 3), 1) << "cleared, the freeze function is taken";
  EXPECT_EQ(Ask(9), 3);
  EXPECT_EQ(history.asked, 3);
}

// The close key in a setting state ends the function from inside the
// controller's own handler: the controller goes once that mail has
// returned, not while it is still handling it.
TEST_F(RenderFuncSelection, TheCloseKeyEndsTheAutoRotationAfterItsMailHasReturned) {
  struct Switch : HObject {
    using HObject::HObject;
    const HMessage* close = nullptr;
    std::vector<std::pair<intptr_t, bool>> set;  // the value, the close mail handled by then
    void OnMail(HMessage& r) override {
      if (r.mailId == AutoRotationMail::kSwitchMail) set.emplace_back(r.data, close && IsHandled(*close));
    }
  } autoSwitch{nullptr, AutoRotationMail::kSwitchId};
  Enter(0x7000);
  ASSERT_EQ(Ask(4, 5), 1);
  HObject* rotation = FindObjectById(H3DAutoRotationCtrl::kObjectId);
  ASSERT_NE(rotation, nullptr);
  HMessage close(&asker, H3DAutoRotationCtrl::kObjectId, INPUT_MAIL_CLOSE, 0, 0);
  autoSwitch.close = &close;
  rotation->ProcessMail(close);
  EXPECT_EQ(FindObjectById(H3DAutoRotationCtrl::kObjectId), nullptr) << "the controller outlived the close key";
  EXPECT_EQ(Ask(9), 1) << "the render function";
  EXPECT_TRUE(IsHandled(close));
  ASSERT_EQ(autoSwitch.set.size(), 2U);
  EXPECT_EQ(autoSwitch.set[1], std::make_pair(intptr_t{0}, true)) << "deleted while its close mail was handled";
  // Deleted at once when no mail of its own is under way.
  ASSERT_EQ(Ask(4, 5), 1);
  ASSERT_EQ(Ask(4, 1), 1);
  EXPECT_EQ(FindObjectById(H3DAutoRotationCtrl::kObjectId), nullptr);
}

}  // namespace
