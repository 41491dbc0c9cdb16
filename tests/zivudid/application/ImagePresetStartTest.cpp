// The image preset panel in the running program: a depth chosen on its B
// page and applied is what the exam mode's depth starts at after the
// machine is switched off and on.
#include <gtest/gtest.h>

#include "AppFixture.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/imgpreset/HExamImgDlg.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/widgets/HComboBox.h"

namespace {

class ImagePresetStart : public AppFixture {
 protected:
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

}  // namespace
