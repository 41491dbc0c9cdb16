// B with colour flow in the whole running program on the simulated convex
// probe: colour starts at the medium-flow state's scale, so that its frames
// come at a usable rate; the colour bar's end labels are the velocities of
// the pulse rate and transmit frequency the front end scans colour with (as
// Python computes them from those two), and follow the scale knob.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "AppFixture.h"
#include "support/FindBArea.h"
#include "support/ImageArea.h"
#include "support/RunProgram.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/component/imaging/views/HComboColorBar.h"
#include "zivudid/component/imaging/views/HParamViewItems.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/peripheral/usb/libusb/HUsbTransport.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"

namespace {

class ColourScaleLive : public AppFixture {
 protected:
  static constexpr uint8_t kCtrl = 4;
  // B with colour flow, as the colour key enters it from B.
  static constexpr int32_t kColourScanMode = 8;
  // The frames are counted as the screen shows them, which needs a display.
  ColourScaleLive() : AppFixture(WithProbeData) { started = StartDisplay(&presenter); }
  ~ColourScaleLive() override {
    app->ReleaseUiSources();
    if (started) StopDisplay();
  }
  void SetUp() override { ASSERT_TRUE(started); }
  static int64_t Rendered() { return HImgDisplayRenderer::GetInstance()->RenderedCount(); }
  HHeadlessPresenter presenter;
  bool started = false;
  void EnterColour() {
    Pump();
    Key(SDLK_F3);
    ASSERT_TRUE(Eventually([] { return GetFeParaInfo().CurScanMode == kColourScanMode; })) << "B with colour";
  }
  static HComboColorBar* Bar() { return FindFirstOf<HComboColorBar>(HMsgManager::Instance()); }
  static std::string Label(const HValueItem* label) { return label ? label->GetValueText() : std::string(); }
  // The ends Python gives for the front end's colour pulse rate and transmit
  // frequency (velocity map, base line in the middle): "top bottom".
  static std::pair<double, double> PythonEnds() {
    const ProgramResult r = RunProgram(
        {"python3", "-c",
         "import sys\nprf, f = float(sys.argv[1]), float(sys.argv[2])\nspan = prf * 154000.0 / (round(f) * 2)\n"
         "print(span * 8 / 16, -span * 8 / 16)",
         std::to_string(HFeParamFacade::GetColourPrfHz()), std::to_string(HFeParamFacade::GetColourTxFreqHz())});
    double top = 0, bottom = 0;
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(std::sscanf(r.out.c_str(), "%lf %lf", &top, &bottom), 2) << r.out;
    return {top, bottom};
  }
  // The labels' values against Python's, to the labels' own rounding.
  static void ExpectLabelsArePythons(const char* when) {
    SCOPED_TRACE(when);
    HComboColorBar* bar = Bar();
    ASSERT_NE(bar, nullptr) << "no colour bar";
    const auto [top, bottom] = PythonEnds();
    ASSERT_GT(top, 1.0);
    const std::string t = Label(bar->GetTopLabel()), b = Label(bar->GetBottomLabel());
    EXPECT_NEAR(std::atof(t.c_str()), top, 1.0) << "top label '" << t << "'";
    EXPECT_NEAR(std::atof(b.c_str()), bottom, 1.0) << "bottom label '" << b << "'";
  }
};

TEST_F(ColourScaleLive, TheBarsEndsAreTheVelocitiesOfThePulseRateAndFollowTheScaleKnob) {
  EnterColour();
  ASSERT_TRUE(Eventually([] { return Bar() && std::atof(Label(Bar()->GetTopLabel()).c_str()) > 1.0; }))
      << "the colour bar shows no scale";
  ExpectLabelsArePythons("on entering colour");
  const std::string top = Label(Bar()->GetTopLabel());
  const int32_t level = GetFeParaInfo().C_Scale_Level;
  Key(SDLK_RIGHTBRACKET, kCtrl);
  ASSERT_TRUE(Eventually([&] { return GetFeParaInfo().C_Scale_Level != level; })) << "the knob steps the scale";
  ASSERT_TRUE(Eventually([&] { return Label(Bar()->GetTopLabel()) != top; })) << "the labels stand still";
  ExpectLabelsArePythons("after a scale step");
}

TEST_F(ColourScaleLive, ColourStartsAtTheFlowStatesScaleAndComesAtAUsableRate) {
  EnterColour();
  EXPECT_GT(GetFeParaInfo().C_Scale_Level, 0) << "the scale of the blood-flow state, not the slowest";
  // The rate the front end scans colour at, from the sequence it was given
  // (a loaded machine shows fewer pictures than that, so the pictures shown
  // only have to keep coming).
  auto* probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
  ASSERT_NE(probe, nullptr);
  RunFor(1000);
  const HSimProbe::SequenceTiming timing = probe->Timing();
  ASSERT_GT(timing.FramePeriodUs(), 0.0) << "the sequence completes no frame";
  EXPECT_GE(1e6 / timing.FramePeriodUs(), 8.0) << timing.FramePeriodUs() << " us a frame";
  const int64_t before = Rendered();
  const auto start = std::chrono::steady_clock::now();
  RunFor(5000);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const int64_t frames = Rendered() - before;
  EXPECT_GE(frames, 5) << frames << " pictures in " << seconds << " s";
}

}  // namespace
