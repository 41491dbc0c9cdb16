// The PW gate in the whole running program on the simulated probe: the
// trackball moves the gate over the B picture, the front end takes it, and
// the spectrum on the screen comes from where it is: the phantom's vessel
// (its lumen some 2 to 3 cm deep where it crosses the convex probe's centre
// line) gives a bright pulsatile spectrum, the still tissue below it only
// noise. The Optimize key measures the vessel's spectrum and sets the PW
// scale and base line from it, and the spectrum follows both.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <vector>

#include "AppFixture.h"
#include "zivudid/application/UltraSys/FeCalc/HAutoZivudidScale.h"
#include "src/kernel/HInputMails.h"
#include "support/ImageArea.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/component/imaging/marks/HCDDispRange.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"
#include "zivudid/framework/simulator/HDisplayStartup.h"
#include "zivudid/framework/simulator/HPresenter.h"

namespace {

class PwGate : public AppFixture {
 protected:
  // The spectrum goes to the screen's main layer, which needs a display.
  PwGate() : AppFixture(WithProbeData) { started = StartDisplay(&presenter); }
  ~PwGate() override {
    app->ReleaseUiSources();
    if (started) StopDisplay();
  }
  void SetUp() override { ASSERT_TRUE(started); }
  static const HCDDispRange* Range() {
    return dynamic_cast<const HCDDispRange*>(FindObjectById(HCDDispRange::kObjectId));
  }
  // A trackball step of dy pixels as the panel hands it to the pointer
  // manager, which moves the gate at once; one pass of the loop draws it.
  void Trackball(int16_t dy) {
    HObject sender;
    sender.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0,
                    static_cast<intptr_t>(static_cast<uint32_t>(static_cast<uint16_t>(dy)) << 16));
    app->RunPass();
  }
  // Trackball steps until the gate's centre is within half a millimetre of
  // depth (cm): steps of ten pixels (the pointer speeds larger ones up),
  // then single pixels.
  void MoveGateTo(float depth) {
    for (int16_t step : {10, 1})
      for (int32_t i = 0; i < 200 && std::fabs(Range()->GetGateDepth() - depth) > 0.05f; ++i) {
        const float before = Range()->GetGateDepth();
        const int16_t dy = depth > before ? step : static_cast<int16_t>(-step);
        Trackball(dy);
        // Past the depth by more than half a step: the finer steps go back.
        if ((Range()->GetGateDepth() - depth) * (before - depth) < 0 && step > 1) break;
      }
  }
  static int32_t PwLines() {
    HCineMemoryAccess cine(CINE_KIND_PW, 0);
    return cine && cine->GetFrameCount() > 0 ? cine->GetLastWritten() + 1 : 0;
  }
  // The share of the spectrum strip's pixels brighter than a dim grey,
  // once the strip has filled with lines taken at the gate where it is.
  float BrightShare() {
    const int32_t sn = HBaseImgParam::GetPwSn(0);
    const HImgRect r = HBaseImgParam::GetPwRect(sn);
    const int32_t lines = PwLines();
    EXPECT_TRUE(Eventually([&] { return PwLines() > lines + (r.right - r.left) + 20; })) << "no spectral lines come";
    const std::vector<uint32_t> layer = ScreenArea::Layer();
    const int32_t width = GetDisplayDevice(0)->GetWidth();
    int64_t bright = 0, all = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
      for (int32_t x = r.left; x < r.right; ++x, ++all) {
        const uint32_t p = layer[static_cast<size_t>(y) * width + x];
        const uint32_t grey = ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3;
        if (grey > 60) ++bright;
      }
    return all > 0 ? static_cast<float>(bright) / static_cast<float>(all) : 0.0f;
  }
  HHeadlessPresenter presenter;
  bool started = false;
};

TEST_F(PwGate, TheSpectrumComesFromWhereTheTrackballPutsTheGate) {
  Pump();
  // PW's B side: the trackball holds the gate.
  Key(SDLK_F5);
  ASSERT_EQ(Mode(), 0x4008);
  ASSERT_NE(Range(), nullptr);
  struct Case {
    const char* name;
    float depth;  // cm
  };
  float share[2] = {};
  const Case cases[] = {{"in the vessel", 2.4f}, {"in the tissue below", 3.9f}};
  for (size_t i = 0; i < 2; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    // First beside the live B picture, then while the spectrum runs.
    MoveGateTo(c.depth);
    ASSERT_NEAR(Range()->GetGateDepth(), c.depth, 0.05f);
    EXPECT_FLOAT_EQ(GetFeParaInfo().PW_GatePos, Range()->GetGateDepth()) << "the front end's gate";
    // Update: the spectrum runs.
    if (Mode() == 0x4008) Key(SDLK_F6);
    ASSERT_EQ(Mode(), 0x4004);
    share[i] = BrightShare();
    std::printf("bright share of the spectrum, gate %s: %.4f\n", c.name, share[i]);
  }
  EXPECT_GT(share[0], 0.02f) << "the vessel's flow shows";
  EXPECT_LT(share[1], share[0] / 4) << "the tissue gives noise, not the flow of the vessel above it";
}

// The gate in the vessel, then the Optimize key while the spectrum runs: the
// scale opens wide, the spectrum is measured on the time-line thread, and
// the scale level and base line the optimisation sets from it are the front
// end's PRF, the spectrum's velocity range and the engine's base line.
TEST_F(PwGate, TheOptimizeKeySetsTheScaleAndBaseLineFromTheVesselsSpectrum) {
  Pump();
  Key(SDLK_F5);
  ASSERT_EQ(Mode(), 0x4008);
  MoveGateTo(2.4f);
  Key(SDLK_F6);
  ASSERT_EQ(Mode(), 0x4004);
  ASSERT_GT(BrightShare(), 0.02f) << "no flow in the gate";
  const HAutoZivudidScale& scale = HAutoZivudidScale::GetInstance();
  PostUiInput(IMG_FUNC_OPTIMIZE, UI_CLICK, 0);
  Pump();
  ASSERT_TRUE(scale.Waiting()) << "the key started no optimisation";
  ASSERT_TRUE(Eventually([&] { return !scale.Waiting(); })) << "the measurements never came";
  ASSERT_TRUE(scale.LastSucceeded());
  const FeParaInfo& fe = GetFeParaInfo();
  EXPECT_EQ(fe.D_Scale_Level, scale.LastLevel());
  EXPECT_LT(scale.LastLevel(), HAutoZivudidScale::kLevels - 1) << "the scale stayed opened wide";
  const auto* pw = dynamic_cast<const HPwImg*>(FindObjectById(HPwImg::kObjectId));
  ASSERT_NE(pw, nullptr);
  EXPECT_EQ(pw->GetParaRec().prf, static_cast<int32_t>(fe.D_Prf * 1000.0f + 0.5f)) << "the spectrum's PRF";
  EXPECT_EQ(pw->GetDispParaRec().baseline, scale.LastBaseLine());
  EXPECT_EQ(HBeImgParam::GetPwBaseLine(0), scale.LastBaseLine() * 32) << "the engine draws at the new base line";
  const HVelocityPair range =
      PwVelocityRange(static_cast<float>(pw->GetParaRec().prf), pw->GetParaRec().txFreq, pw->GetDispParaRec().angle,
                      scale.LastBaseLine());
  EXPECT_FLOAT_EQ(pw->GetDispParaRec().velocity[0], range.bottom);
  EXPECT_FLOAT_EQ(pw->GetDispParaRec().velocity[1], range.top);
  EXPECT_GT(BrightShare(), 0.0f) << "the spectrum goes on under the new scale";
}

}  // namespace
