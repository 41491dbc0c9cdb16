// The scale knob of the PC keyboard (Ctrl+] up, Ctrl+[ down) and of the mouse
// wheel in the whole running program on the simulated probe: in PW+B it
// steps the PW scale, in CW+B (phased probe) the CW scale, and the
// spectrum's velocity axis and the parameter column's scale row (PW's
// velocity, CW's pulse rate) follow; a step up widens the velocity range in
// both.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

#include "AppFixture.h"
#include "SavedCineRecords.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/component/imaging/views/HDispModeLayouting.h"
#include "zivudid/component/imaging/views/HTimeLineViews.h"
#include "zivudid/framework/simulator/HInputCapture.h"

namespace {


struct ScaleCase {
  const char* name;
  const char* probe;  // the simulated probe's id and model
  const char* model;
  bool cw;
  int32_t scanMode;
  int32_t scale, scaleMail;
  // How the scale's step moves when the knob turns up.
  int32_t upStep;
};

class ScaleKeyLive : public AppFixture, public testing::WithParamInterface<ScaleCase> {
 protected:
  ScaleKeyLive() : AppFixture(Prepare) {}
  ~ScaleKeyLive() override {
    unsetenv("HALCYRA_SIM_PROBE");
    // The window's wheel function outlives the program under test.
    ChooseWheelFunction(0);
  }
  static void Prepare(const TempRoot& root) {
    WithProbeData(root);
    setenv("HALCYRA_SIM_PROBE", GetParam().probe, 1);
    HProbeDataEntry probe;
    probe.id = static_cast<uint8_t>(std::atoi(GetParam().probe));
    probe.model = GetParam().model;
    HPodProbeDirectory::GetInstance().SetProbeData({probe});
  }
  void Knob(int32_t sdlKey) {
    WindowInputCapture().KeyDown(sdlKey, kCtrl, false, false);
    Pump();
  }
  // The B picture beside the spectrum is the one B has when the spectrum
  // starts: B (duplex for PW) scans a frame first.
  void EnterSpectrum() {
    ASSERT_TRUE(UntilLive()) << "no B picture";
    if (GetParam().cw) {
      CwKeysToCwB();
    } else {
      PwKeysToPwB();
      ASSERT_TRUE(UntilLive()) << "no B picture in duplex";
      Key(SDLK_F6);
    }
  }
  // Ctrl+Page Down until the mouse wheel has the function.
  static void ChooseWheelFunction(int32_t function) {
    for (int32_t i = 0; i < HInputCapture::kWheelFunctions && WindowInputCapture().WheelFunction() != function; ++i)
      WindowInputCapture().KeyDown(SDLK_PAGEDOWN, kCtrl, false, false);
  }
  void Wheel(int32_t delta) {
    WindowInputCapture().Wheel(delta);
    Pump();
  }
  int32_t Level() {
    HObject asker;
    return static_cast<int32_t>(asker.SendMail(GetParam().scale, GetParam().scaleMail, 9, 0));
  }
  static const HTimeLineAxis* Axis() {
    HObject* view = FindObjectById(VIEW_ID_TRACE);
    if (auto* pw = dynamic_cast<HPwImageView*>(view)) return pw->GetAxis();
    if (auto* cw = dynamic_cast<HCwImageView*>(view)) return cw->GetAxis();
    return nullptr;
  }
  // The velocity at the top of the spectrum's axis.
  static float Top() {
    const HTimeLineAxis* axis = Axis();
    return axis && axis->GetValueAxis() ? axis->GetValueAxis()->GetScale().startValue : 0.0f;
  }
  static std::string ScaleRow() {
    HObject* view = FindObjectById(VIEW_ID_TRACE);
    const HValueItem* row = nullptr;
    if (auto* pw = dynamic_cast<HPwImageView*>(view); pw && pw->GetParaArea())
      row = pw->GetParaArea()->GetVelocityItem();
    if (auto* cw = dynamic_cast<HCwImageView*>(view); cw && cw->GetParaArea()) row = cw->GetParaArea()->GetPrfItem();
    return row ? row->GetValueText() : std::string();
  }
};

TEST_P(ScaleKeyLive, TheKnobStepsTheScaleAndTheAxisFollows) {
  const ScaleCase& c = GetParam();
  EnterSpectrum();
  ASSERT_EQ(GetFeParaInfo().CurScanMode, c.scanMode);
  ASSERT_NE(Axis(), nullptr) << "no velocity axis beside the spectrum";
  const int32_t level = Level();
  const float top = Top();
  const std::string row = ScaleRow();
  ASSERT_GT(top, 0.0f);
  ASSERT_FALSE(row.empty()) << "the column shows no scale row";

  Knob(SDLK_LEFTBRACKET);
  EXPECT_EQ(Level(), level - c.upStep);
  EXPECT_LT(Top(), top) << "the axis did not narrow";
  EXPECT_NE(ScaleRow(), row) << "the column's scale row stands still";

  Knob(SDLK_RIGHTBRACKET);
  Knob(SDLK_RIGHTBRACKET);
  EXPECT_EQ(Level(), level + c.upStep);
  EXPECT_GT(Top(), top) << "the axis did not widen";

  // B has no scale: the knob changes nothing there.
  Key(SDLK_F1);
  const int32_t before = Level();
  Knob(SDLK_RIGHTBRACKET);
  EXPECT_EQ(Level(), before);
}

// The scale knob is the mouse wheel's ninth function: turned towards the
// user it steps as the knob does up, away from the user down.
TEST_P(ScaleKeyLive, TheWheelTurnsTheScaleKnobBothWays) {
  const ScaleCase& c = GetParam();
  EnterSpectrum();
  ASSERT_EQ(GetFeParaInfo().CurScanMode, c.scanMode);
  ChooseWheelFunction(8);
  ASSERT_EQ(WindowInputCapture().WheelFunction(), 8);
  const int32_t level = Level();
  const float top = Top();

  Wheel(120);
  EXPECT_EQ(Level(), level - c.upStep) << "away from the user steps down";
  EXPECT_LT(Top(), top);
  Wheel(-120);
  Wheel(-120);
  EXPECT_EQ(Level(), level + c.upStep) << "towards the user steps up";
  EXPECT_GT(Top(), top);
}

// The column's frequency row names the frequency the spectrum is sent at
// (the CW one on the left half of its first line, beside "G"), and a frozen
// cine saved then carries it in its spectrum's record.
TEST_P(ScaleKeyLive, TheColumnNamesTheSpectrumsFrequency) {
  EnterSpectrum();
  HObject* view = FindObjectById(VIEW_ID_TRACE);
  const HValueItem* row = nullptr;
  if (auto* pw = dynamic_cast<HPwImageView*>(view); pw && pw->GetParaArea()) row = pw->GetParaArea()->GetFrequencyItem();
  if (auto* cw = dynamic_cast<HCwImageView*>(view); cw && cw->GetParaArea()) row = cw->GetParaArea()->GetFrequencyItem();
  ASSERT_NE(row, nullptr);
  const std::string text = row->GetValueText();
  float mhz = 0.0f;
  char unit[8] = {};
  ASSERT_EQ(std::sscanf(text.c_str(), "%f%7s", &mhz, unit), 2) << "'" << text << "'";
  EXPECT_STREQ(unit, "MHz");
  EXPECT_GT(mhz, 1.0f);
  EXPECT_LT(mhz, 15.0f);

  // A frozen spectrum is saved with the B picture beside it.
  const int32_t kind = GetParam().cw ? CINE_KIND_CW : CINE_KIND_PW;
  ASSERT_TRUE(Eventually([&] { return StoredFrames(CINE_KIND_2D) > 0 && StoredFrames(kind) > 0; }));
  PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually(Frozen));
  const std::string file = SaveFrozenCine(root, [this](const std::function<bool()>& done) { return Eventually(done); });
  ASSERT_FALSE(file.empty()) << "no cine saved";
  if (!ProgramAvailable(Python3())) GTEST_SKIP() << "no python3";
  const std::map<std::string, std::string> record = SavedTimeLineRecord(file, GetParam().cw ? "CW" : "PW");
  EXPECT_EQ(record.count("unused") ? record.at("unused") : "", "zero");
  ExpectShownAs(text, RecordTextNumber(record, "freq"));
}

INSTANTIATE_TEST_SUITE_P(Spectra, ScaleKeyLive,
                         testing::Values(ScaleCase{"PwB", "33", "CV-33 Convex", false, 5, 3587, 24369, 1},
                                         // CW's steps run from the highest pulse rate down.
                                         ScaleCase{"CwB", "115", "PV-115 Array", true, 4, 3674, 24444, -1}),
                         [](const testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

}  // namespace
