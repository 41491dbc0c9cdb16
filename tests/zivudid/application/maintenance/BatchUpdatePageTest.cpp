// Setup's "BatchUpdate" page draws on the ground the System Preset pane's
// pages show, not on the bare dialog behind a panel.
#include <gtest/gtest.h>

#include "SetupFixture.h"
#include "zivudid/application/maintenance/HBatchUpdate.h"
#include "zivudid/application/setup/HSystemPresetDlg.h"

namespace {

class BatchUpdatePage : public SetupFixture {
 protected:
  BatchUpdatePage() {
    RegisterSystemPresetPage();
    RegisterBatchUpdatePage();
  }
  // A pixel of the page's empty lower part, away from its title and button.
  uint32_t GroundPixel() {
    const HRect r = CurrentSetupPage->GetRect();
    const std::vector<uint32_t> pixel = Capture(HRect(r.left + 400, r.top + 500, r.left + 401, r.top + 501));
    return pixel.empty() ? 0 : pixel[0];
  }
};

TEST_F(BatchUpdatePage, DrawsOnTheGroundOfTheSystemPresetPages) {
  uint32_t presetGround = 0, shellGround = 0, batchGround = 0;
  Script({
      [&] {
        ASSERT_EQ(CurrentSetupPageId, SYSTEM_PRESET_PAGE_ID);
        presetGround = GroundPixel();
        ClickEntry("Exam Preset");
      },
      [&] {
        ASSERT_EQ(CurrentSetupPageId, 845);
        shellGround = GroundPixel();
        ClickEntry("BatchUpdate");
      },
      [&] {
        ASSERT_EQ(CurrentSetupPageId, 952);
        batchGround = GroundPixel();
        ExpectGolden("setup_batch_update_page.png", CurrentSetupPage->GetRect());
        ClickEntry("Exit");
      },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
  EXPECT_EQ(batchGround, presetGround);
  EXPECT_NE(batchGround, shellGround) << "a bare panel shows the dialog behind it";
}

}  // namespace
