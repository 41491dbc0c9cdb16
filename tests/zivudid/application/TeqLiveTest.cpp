// The B tissue equalisation in the whole running program: the Optimize key
// switches it on in B, which puts the dynamic range the user moved back at
// its default and calibrates the probe's channel groups once from two raw
// captures; switched off again, the values stay as they are. Harmonic
// imaging keeps a dynamic range of its own, which the THI key swaps in.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <cstdint>

#include "AppFixture.h"
#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/Para/HBDspPara.h"
#include "zivudid/application/UltraSys/Para/HECGScanPara.h"
#include "zivudid/application/UltraSys/SysCtrl/EcgCtrl/HEcgCtrl.h"
#include "zivudid/application/UltraSys/SysCtrl/EcgCtrl/HSimEcgModule.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"

namespace {

class TeqLive : public AppFixture {
 protected:
  TeqLive() : AppFixture(WithProbeData) {}
  static int32_t Query(int32_t object, int32_t mail) {
    HObject asker;
    return static_cast<int32_t>(asker.SendMail(object, mail, ParaOp::kQuery, 0));
  }
  static int32_t Dynamic() { return Query(HBDynamic::kObjectId, HBDynamic::kMailId); }
  static bool TeqOn() { return Query(HBTeq::kObjectId, HBTeq::kMailId) != 0; }
};

TEST_F(TeqLive, TheOptimizeKeyInBPutsTheDynamicRangeBackAtItsDefault) {
  Pump();
  ASSERT_EQ(Mode(), 0x1101) << "B imaging";
  ASSERT_FALSE(TeqOn());
  // The shipped presets hold no dynamic range: the parameter's own.
  const int32_t preset = HBDynamic::kUnsetDefault;
  const int32_t before = Dynamic();
  PostUiInput(IMG_FUNC_DYNAMIC, UI_INC_DEC, 2);
  ASSERT_TRUE(Eventually([&] { return Dynamic() != before; })) << "the knob does not move the dynamic range";
  const int32_t moved = Dynamic();
  ASSERT_NE(moved, preset);

  PostUiInput(IMG_FUNC_OPTIMIZE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually(TeqOn)) << "the key does not switch equalisation on";
  EXPECT_TRUE(Eventually([&] { return Dynamic() == preset; })) << "the dynamic range stays at " << Dynamic();
  auto* probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->RawChannels().Captures(), 2) << "the reference and the signal capture";
  EXPECT_TRUE(probe->RawChannels().Acquiring()) << "acquisition runs again";

  PostUiInput(IMG_FUNC_DYNAMIC, UI_INC_DEC, 2);
  ASSERT_TRUE(Eventually([&] { return Dynamic() != preset; }));
  const int32_t again = Dynamic();
  PostUiInput(IMG_FUNC_OPTIMIZE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return !TeqOn(); })) << "the key does not switch equalisation off";
  Pump();
  EXPECT_EQ(Dynamic(), again) << "switching off put a value back";
  EXPECT_EQ(probe->RawChannels().Captures(), 2) << "switching off calibrates nothing";

  // The THI key hands the front end the harmonic row's dynamic range (the
  // presets hold none: the unset one), and what the user chose in each
  // imaging comes back with it.
  const auto thiOn = [] { return Query(HBIP::kHarmonicObject, HBIP::kHarmonicMail) != 0; };
  const auto frontEndLevel = [](int32_t db) { return (db - 30) / 5; };
  ASSERT_FALSE(thiOn());
  PostUiInput(IMG_TOUCH_THI, UI_CLICK, 0);
  ASSERT_TRUE(Eventually(thiOn)) << "the THI key does not switch harmonics on";
  EXPECT_TRUE(Eventually([&] { return Dynamic() == preset; })) << "the dynamic range stays at " << Dynamic();
  EXPECT_EQ(GetFeParaInfo().Cur_DR_Level, frontEndLevel(preset));
  PostUiInput(IMG_FUNC_DYNAMIC, UI_INC_DEC, 2);
  ASSERT_TRUE(Eventually([&] { return Dynamic() != preset; }));
  const int32_t harmonicChoice = Dynamic();
  for (const bool on : {false, true}) {
    PostUiInput(IMG_TOUCH_THI, UI_CLICK, 0);
    ASSERT_TRUE(Eventually([&] { return thiOn() == on; })) << on;
    const int32_t chosen = on ? harmonicChoice : again;
    EXPECT_TRUE(Eventually([&] { return Dynamic() == chosen; })) << on << ": " << Dynamic();
    EXPECT_EQ(GetFeParaInfo().Cur_DR_Level, frontEndLevel(chosen)) << on;
  }
}

// With the ECG module plugged in and a trigger mode chosen, the Optimize
// key leaves the equalisation off and calibrates nothing; with the trigger
// off again it switches it on.
TEST_F(TeqLive, UnderAnEcgTriggerTheOptimizeKeyLeavesTheEqualisationOff) {
  Pump();
  ASSERT_EQ(Mode(), 0x1101) << "B imaging";
  ASSERT_FALSE(TeqOn());
  HObject asker;
  ASSERT_TRUE(HSimEcgPeer::Instance().IsRunning());
  asker.SendMail(HECGScanSwitch::kObjectId, HECGScanSwitch::kMailId, ParaOp::kSet, 1);
  HSimEcgPeer::Instance().Plug(true);
  ASSERT_TRUE(Eventually([] { return Query(HECGScanSwitch::kObjectId, HECGScanSwitch::kMailId) != 0; }))
      << "no ECG scanning with the module plugged in";
  asker.SendMail(ECG_PARAMS_ID, ECG_MAIL_TRIGGER, ParaOp::kSet, 1);
  ASSERT_EQ(Query(ECG_PARAMS_ID, ECG_MAIL_TRIGGER), 1) << "the trigger mode is not taken";
  auto* probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
  ASSERT_NE(probe, nullptr);
  const int32_t captures = probe->RawChannels().Captures();
  PostUiInput(IMG_FUNC_OPTIMIZE, UI_CLICK, 0);
  Pump();
  EXPECT_FALSE(TeqOn()) << "the key switched equalisation on under the trigger";
  EXPECT_EQ(probe->RawChannels().Captures(), captures) << "a calibration under the trigger";
  asker.SendMail(ECG_PARAMS_ID, ECG_MAIL_TRIGGER, ParaOp::kSet, 0);
  PostUiInput(IMG_FUNC_OPTIMIZE, UI_CLICK, 0);
  EXPECT_TRUE(Eventually(TeqOn)) << "the key does not switch equalisation on once the trigger is off";
  PostUiInput(IMG_FUNC_OPTIMIZE, UI_CLICK, 0);
  EXPECT_TRUE(Eventually([] { return !TeqOn(); }));
  HSimEcgPeer::Instance().Plug(false);
  asker.SendMail(HECGScanSwitch::kObjectId, HECGScanSwitch::kMailId, ParaOp::kSet, 0);
  HEcgCtrl::GetInstance().Device().SetPower(false);
}

// The panel's THI key (Ctrl+J) is the touch page's THI switch: each press
// hands the front end the dynamic range of the row it switches to, and
// what the user chose in each row comes back with it.
TEST_F(TeqLive, ThePanelsThiKeySwapsTheHarmonicRowIntoTheFrontEnd) {
  constexpr uint8_t kCtrl = 4;
  Pump();
  ASSERT_EQ(Mode(), 0x1101) << "B imaging";
  const auto thiOn = [] { return Query(HBIP::kHarmonicObject, HBIP::kHarmonicMail) != 0; };
  ASSERT_FALSE(thiOn());
  const int32_t fundamental = Dynamic();
  Key(SDLK_j, kCtrl);
  ASSERT_TRUE(Eventually(thiOn)) << "the THI key does not switch harmonics on";
  PostUiInput(IMG_FUNC_DYNAMIC, UI_INC_DEC, 2);
  ASSERT_TRUE(Eventually([&] { return Dynamic() != fundamental; }));
  const int32_t harmonic = Dynamic();
  for (const bool on : {false, true}) {
    Key(SDLK_j, kCtrl);
    ASSERT_TRUE(Eventually([&] { return thiOn() == on; })) << "the key leaves harmonics " << !on;
    const int32_t chosen = on ? harmonic : fundamental;
    EXPECT_TRUE(Eventually([&] { return Dynamic() == chosen; })) << on << ": " << Dynamic();
    EXPECT_EQ(GetFeParaInfo().Cur_DR_Level, (chosen - 30) / 5) << on;
  }
}

}  // namespace
