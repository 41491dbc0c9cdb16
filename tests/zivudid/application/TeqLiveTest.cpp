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
