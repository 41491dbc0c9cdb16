// The ECG trigger settings kept apart from the frame, their step rules, the
// function items each trigger mode offers and the field-by-field
// publication; the ECG level as the module's trace gain; the ECG scan switch
// that waits for the module.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "ParaTestSupport.h"
#include "zivudid/application/UltraSys/Para/HECGScanPara.h"
#include "zivudid/application/UltraSys/Para/HFeHolderManager.h"
#include "zivudid/application/UltraSys/Para/HScanModePara.h"
#include "zivudid/application/UltraSys/SysCtrl/EcgCtrl/HEcgCtrl.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscParamFacade.h"
#include "zivudid/framework/arch/HUICenter.h"

namespace {

using F = HEcgFeParamSet;

TEST(EcgTrigger, TheDelaysAndTheIntervalLeaveRoomForAFrame) {
  struct Case {
    const char* name;
    F::Timing in, out;
  };
  // 25 frames per second: 40 ms a frame.
  const Case cases[] = {
      {"mode 2 widens delay B", {2, 100, 120, 300}, {2, 100, 160, 300}},
      {"past the longest delay A moves down", {2, 1950, 1960, 300}, {2, 1930, 1990, 300}},
      {"far enough apart", {2, 100, 180, 300}, {2, 100, 180, 300}},
      {"mode 4 takes the first interval with room", {4, 100, 180, 100}, {4, 100, 180, 200}},
      {"other modes keep everything", {1, 100, 120, 100}, {1, 100, 120, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const F::Timing t = F::Fit(c.in, 40);
    EXPECT_EQ(t.delayA, c.out.delayA);
    EXPECT_EQ(t.delayB, c.out.delayB);
    EXPECT_EQ(t.interval, c.out.interval);
  }
}

// What the settings read and tell: the frame rate, the scan mode and the
// UI centre's item masks.
class Surroundings {
 public:
  class FrameRate : public HObject {
   public:
    FrameRate() : HObject(nullptr, 3612) {}
    void OnMail(HMessage& record) override { record.result = reinterpret_cast<intptr_t>(&fps); }
    float fps = 25.0f;
  };
  class ScanMode : public HObject {
   public:
    ScanMode() : HObject(nullptr, HScanModePara::kObjectId) {}
    void OnMail(HMessage& record) override { record.result = code; }
    int32_t code = 0;
  };
  class UiCentre : public HObject {
   public:
    UiCentre() : HObject(nullptr, UI_CENTER_ID) {}
    void OnMail(HMessage& record) override {
      if (record.mailId == UI_MAIL_SET_MASKED) masked[static_cast<int32_t>(record.data)] = record.param != 0;
    }
    std::map<int32_t, bool> masked;
  };
  // The exam preset's delays and interval.
  Surroundings() {
    presets.values = {{F::kMails[F::kDelayA], 100}, {F::kMails[F::kDelayB], 180}, {F::kMails[F::kInterval], 300}};
  }
  // The switch's cases open the module's line; its reader thread is joined
  // here, as the program's image shut-down does.
  ~Surroundings() { HEcgCtrl::GetInstance().Stop(); }
  FrameRate rate;
  ScanMode mode;
  UiCentre ui;
  FakePresetProxy presets;
};

class EcgSettings : public ::testing::Test {
 protected:
  EcgSettings() { sender.SendMail(F::kObjectId, F::kMails[F::kMode], ParaOp::kReset, 0); }
  intptr_t Send(F::Field f, uint8_t op, intptr_t data = 0) {
    return sender.SendMail(F::kObjectId, F::kMails[static_cast<size_t>(f)], op, data);
  }
  const F& Settings() { return *dynamic_cast<F*>(FindObjectById(F::kObjectId)); }
  Surroundings around;
  ChangeWatch parent;
  HECGScanPara block{&parent};
  HObject sender{nullptr, HObject::AutoId{}};
};

TEST_F(EcgSettings, StepsKeepTheDelaysApartAndRefuseAShortInterval) {
  EXPECT_EQ(Settings().FrameInterval(), 40);
  EXPECT_EQ(Send(F::kDelayA, ParaOp::kQuery), 100);
  EXPECT_EQ(Send(F::kDelayB, ParaOp::kQuery), 180);
  Send(F::kMode, ParaOp::kSet, 2);
  // Delay B two steps down would leave less than a frame and 10 ms.
  EXPECT_EQ(Send(F::kDelayB, ParaOp::kStepDownBy, 4), 180);
  EXPECT_EQ(Send(F::kDelayB, ParaOp::kStepDownBy, 3), 150);
  EXPECT_EQ(Send(F::kDelayA, ParaOp::kStepUpBy, 1), 100) << "B would be too near";
  EXPECT_EQ(Send(F::kDelayA, ParaOp::kStepDownBy, 2), 80);
  // The interval: 100 ms leaves no room for a 40 ms frame.
  EXPECT_EQ(Send(F::kInterval, ParaOp::kSet, 100), 300);
  EXPECT_EQ(Send(F::kInterval, ParaOp::kStepUp), 400);
  // Mode steps wrap.
  Send(F::kMode, ParaOp::kSet, 4);
  EXPECT_EQ(Send(F::kMode, ParaOp::kStepUp), 0);
}

TEST_F(EcgSettings, EachModeOffersItsOwnItemsAndAChangeIsPublishedAlone) {
  struct Case {
    int32_t mode;
    std::vector<std::pair<int32_t, bool>> masked;
  };
  // Each mode offers what it uses: the one-trigger modes their switch and
  // their own value (delay A, the mode-3 value, the interval), two triggers
  // both delays; off, none.
  const Case cases[] = {{1, {{53312, false}, {53320, false}, {53321, true}, {53699, true}, {53313, true}}},
                        {2, {{53312, true}, {53320, false}, {53321, false}, {53699, true}, {53313, true}}},
                        {3, {{53312, false}, {53320, true}, {53321, true}, {53699, false}, {53313, true}}},
                        {4, {{53312, false}, {53320, true}, {53321, true}, {53699, true}, {53313, false}}},
                        {0, {{53312, true}, {53320, true}, {53321, true}, {53699, true}, {53313, true}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Send(F::kMode, ParaOp::kSet, c.mode);
    for (const auto& [item, masked] : c.masked) EXPECT_EQ(around.ui.masked[item], masked) << item;
  }
  PublishTap delayA(1909), delayB(1910), mode(1907);
  Send(F::kDelayA, ParaOp::kSet, 200);
  ASSERT_EQ(delayA.seen.size(), 1u);
  EXPECT_EQ(delayA.seen[0].second, 200);
  EXPECT_TRUE(delayB.seen.empty());
  EXPECT_TRUE(mode.seen.empty());
}

TEST_F(EcgSettings, AFrameRateChangeRefitsTheDelaysOfMode2) {
  Send(F::kDelayB, ParaOp::kSet, 160);
  Send(F::kMode, ParaOp::kSet, 2);
  ASSERT_EQ(Send(F::kDelayB, ParaOp::kQuery), 160);
  // 10 frames per second: 100 ms a frame.
  around.rate.fps = 10.0f;
  sender.SendMail(F::kObjectId, F::kMails[F::kMode], ParaOp::kRecalculate, 0);
  EXPECT_EQ(Settings().FrameInterval(), 100);
  EXPECT_EQ(Send(F::kDelayB, ParaOp::kQuery), 100 + 2 * 60);
}

// The cine keeps the trigger its frames come under: the mode and its switch
// as each change leaves them, off again with the mode.
TEST_F(EcgSettings, TheCineKeepsTheModeAndTheSwitchOfEachChange) {
  const auto cine = [] { return HDscParamFacade::GetInstance()->GetCineEcgTrigger(); };
  Send(F::kMode, ParaOp::kSet, 1);
  EXPECT_EQ(cine().mode, 1);
  EXPECT_FALSE(cine().on);
  Send(F::kTriggerOn, ParaOp::kSet, 1);
  EXPECT_TRUE(cine().on);
  Send(F::kMode, ParaOp::kSet, 3);
  EXPECT_EQ(cine().mode, 3);
  EXPECT_TRUE(cine().on) << "a one-trigger mode keeps the switch";
  Send(F::kMode, ParaOp::kSet, 0);
  EXPECT_EQ(cine().mode, 0);
  EXPECT_FALSE(cine().on) << "no trigger, no switch";
}

// The ECG level is the module's trace gain: 4.2333 of the module's window
// steps a level, from the exam preset at a reset and at each change.
TEST_F(EcgSettings, TheEcgLevelReachesTheModuleAsItsWindow) {
  around.presets.values[F::kMails[F::kLevel]] = 7;
  sender.SendMail(F::kObjectId, F::kMails[F::kMode], ParaOp::kReset, 0);
  EXPECT_EQ(HEcgCtrl::GetInstance().GetWindowValue(), 29u);
  const std::pair<int32_t, uint32_t> levels[] = {{12, 50}, {30, 127}, {0, 0}};
  for (const auto& [level, window] : levels) {
    Send(F::kLevel, ParaOp::kSet, level);
    EXPECT_EQ(HEcgCtrl::GetInstance().GetWindowValue(), window) << level;
  }
}

class EcgSwitch : public ::testing::Test {
 protected:
  Surroundings around;
  ChangeWatch parent;
  HECGScanPara block{&parent};
  HObject module{nullptr, HECGScanSwitch::kModuleId};
  HObject sender{nullptr, HObject::AutoId{}};
};

TEST_F(EcgSwitch, ItWaitsForTheModuleToBeReady) {
  PublishTap ready(HECGScanSwitch::kReadyMail);
  EXPECT_EQ(sender.SendMail(HECGScanSwitch::kObjectId, HECGScanSwitch::kMailId, ParaOp::kSet, 1), 0);
  EXPECT_EQ(sender.SendMail(HECGScanSwitch::kObjectId, HECGScanSwitch::kRequestedMail, 0, 0), 1);
  module.PublishMail(HECGScanSwitch::kReadyMail, 0, 0);
  EXPECT_EQ(sender.SendMail(HECGScanSwitch::kObjectId, HECGScanSwitch::kMailId, ParaOp::kQuery, 0), 1);
  // Its own notice follows the module's.
  ASSERT_EQ(ready.seen.size(), 2u);
  EXPECT_EQ(ready.seen[1].second, 1);
  // Lost again: off, the wish kept.
  module.PublishMail(HECGScanSwitch::kLostMail, 0, 1);
  EXPECT_EQ(sender.SendMail(HECGScanSwitch::kObjectId, HECGScanSwitch::kMailId, ParaOp::kQuery, 0), 0);
  EXPECT_EQ(sender.SendMail(HECGScanSwitch::kObjectId, HECGScanSwitch::kRequestedMail, 0, 0), 1);
}


// The panel's refresh tells the settings whether the picture is frozen: a
// frozen one takes no ECG setting, a live one gets back what the switch on
// allows, and with the switch off nothing is offered.
TEST_F(EcgSwitch, AFrozenPictureGreysEveryEcgItemAndTheLiveOneOffersThemAgain) {
  auto refresh = [&](bool frozen) {
    sender.SendMail(HEcgFeParamSet::kObjectId, HolderMail::kFreeze, 0, frozen ? 1 : 0);
  };
  sender.SendMail(HECGScanSwitch::kObjectId, HECGScanSwitch::kMailId, ParaOp::kSet, 1);
  module.PublishMail(HECGScanSwitch::kReadyMail, 0, 0);
  ASSERT_FALSE(around.ui.masked.at(53315)) << "scanning by the ECG offers its gain";
  refresh(true);
  for (int32_t item : {53315, 53311, 53312, 53320, 53321, 53699, 53313, 53454, 53735})
    EXPECT_TRUE(around.ui.masked.at(item)) << item;
  refresh(false);
  for (int32_t item : {53315, 53454, 53735}) EXPECT_FALSE(around.ui.masked.at(item)) << item;
  sender.SendMail(HECGScanSwitch::kObjectId, HECGScanSwitch::kMailId, ParaOp::kSet, 0);
  refresh(false);
  EXPECT_TRUE(around.ui.masked.at(53315));
}

}  // namespace
