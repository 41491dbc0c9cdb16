// The scale knob of the PC keyboard (Ctrl+] up, Ctrl+[ down) in the whole
// running program on the simulated probe: in PW+B it steps the PW scale, in
// CW+B (phased probe) the CW scale, and the spectrum's velocity axis and the
// parameter column's scale row (PW's velocity, CW's pulse rate) follow; a
// step up widens the velocity range in both.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <cstdlib>
#include <string>

#include "AppFixture.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/component/imaging/views/HDispModeLayouting.h"
#include "zivudid/component/imaging/views/HTimeLineViews.h"
#include "zivudid/framework/simulator/HInputCapture.h"

namespace {

constexpr uint8_t kCtrl = 4;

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
  ~ScaleKeyLive() override { unsetenv("HALCYRA_SIM_PROBE"); }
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
  Pump();
  if (c.cw) {
    WindowInputCapture().Character(23, kCtrl, false);  // Ctrl+W: CW Mode
    Pump();
  } else {
    Key(SDLK_F5);
    Key(SDLK_F6);
  }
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

INSTANTIATE_TEST_SUITE_P(Spectra, ScaleKeyLive,
                         testing::Values(ScaleCase{"PwB", "33", "CV-33 Convex", false, 5, 3587, 24369, 1},
                                         // CW's steps run from the highest pulse rate down.
                                         ScaleCase{"CwB", "115", "PV-115 Array", true, 4, 3674, 24444, -1}),
                         [](const testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

}  // namespace
