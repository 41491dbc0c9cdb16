// The image preset panel in the running program: a depth chosen on its B
// page and applied is what the exam mode's depth starts at after the
// machine is switched off and on, and the colour states' scales set in its
// flow-state table are the scale the front end scans colour with.
#include <gtest/gtest.h>

#include "AppFixture.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include <SDL2/SDL_keycode.h>

#include "src/kernel/HProjectOption.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/preset/imgpreset/HExamImgDlg.h"
#include "zivudid/application/preset/imgpreset/HImgPresetPages.h"
#include "zivudid/application/preset/imgpreset/HPresetStateDlgs.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/widgets/HComboBox.h"

namespace {

class ImagePresetStart : public AppFixture {
 protected:
  // The probe's data gives colour its transmit frequencies.
  ImagePresetStart() : AppFixture(WithProbeData) {}
  static intptr_t Depth(uint8_t op) {
    HObject asker;
    return asker.SendMailPackParam(DEPTH_PARAMETER_ID, DEPTH_MAIL_LEVEL, 0, op, 0);
  }
};

TEST_F(ImagePresetStart, TheAppliedDepthIsTheExamModesStartingDepth) {
  Pump();
  const intptr_t before = Depth(ParaOp::kQuery);
  const intptr_t lowest = Depth(ParaOp::kMinimum);
  const intptr_t deepest = Depth(ParaOp::kMaximum);
  ASSERT_LT(lowest, deepest);
  const intptr_t wanted = before == deepest ? lowest : deepest;
  {
    HExamImgDlg panel(nullptr, kImgPresetDlgId, 200, 0, -1, -1);
    HPresetPageBase* page = panel.CurrentPage();
    ASSERT_NE(page, nullptr);
    ParamBoxInfo* box = page->Box(6);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->combo, nullptr);
    int16_t item = -1;
    for (size_t i = 0; i < box->itemValues.size(); ++i)
      if (box->itemValues[i] == wanted) item = static_cast<int16_t>(i);
    ASSERT_GE(item, 0);
    box->combo->SetCurSel(item);
    EXPECT_TRUE(panel.IsModified());
    panel.Apply();
    EXPECT_FALSE(panel.IsModified());
  }
  Restart();
  Pump();
  EXPECT_EQ(Depth(ParaOp::kQuery), wanted);
}

TEST_F(ImagePresetStart, TheAppliedFlowStateTableIsTheScaleColourScansWith) {
  Pump();
  HProjectOption& options = HProjectOption::GetInstance();
  const int32_t colourOption = options.GetValue(18);
  options.SetNumber(18, 1);
  // Low, medium and high flow: scale steps 3, 5 and 7 (the shipped medium is 19).
  const int32_t steps[3] = {3, 5, 7};
  {
    HExamImgDlg panel(nullptr, kImgPresetDlgId, 200, 0, -1, -1);
    panel.GetPageCtrl()->SetCurrentPageById(kColorPresetPageId);
    auto* page = dynamic_cast<HPageCPreset*>(panel.CurrentPage());
    ASSERT_NE(page, nullptr);
    ParamBoxInfo scales;
    page->BuildScaleList(0, scales);
    ASSERT_GT(scales.values.size(), 7u);
    HCBloodFlowPresetDlg flow(page, HCBloodFlowPresetDlg::kTviId, page->GetPreset(), scales, 0);
    for (int32_t k = 0; k < 3; ++k) {
      ParamBoxInfo& cell = flow.Cell(0, k);
      for (size_t i = 0; i < cell.itemValues.size(); ++i)
        if (cell.itemValues[i] == steps[k]) cell.combo->SetCurSel(static_cast<int16_t>(i));
    }
    flow.OnOK();
    page->LoadFromPreset(1);
    // Power's steps are the mean of both limits: with the base line at the
    // bottom, half of colour's.
    panel.GetPageCtrl()->SetCurrentPageById(kPowerPresetPageId);
    auto* power = dynamic_cast<HColourFamilyPage*>(panel.CurrentPage());
    ASSERT_NE(power, nullptr);
    ParamBoxInfo powerScales;
    power->BuildScaleList(1, powerScales);
    ASSERT_EQ(powerScales.floatValues.size(), scales.floatValues.size());
    EXPECT_NEAR(powerScales.floatValues[0], scales.floatValues[0] / 2, 0.01);
    panel.Apply();
  }
  options.SetNumber(18, colourOption);
  Restart();
  Pump();
  Key(SDLK_F3);
  ASSERT_TRUE(Eventually([] { return GetFeParaInfo().CurScanMode == 8; })) << "B with colour";
  // Colour starts in the medium-flow state.
  EXPECT_EQ(GetFeParaInfo().C_Scale_Level, steps[1]);
}

}  // namespace
