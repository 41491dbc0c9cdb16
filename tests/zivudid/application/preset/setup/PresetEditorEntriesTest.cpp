// The preset editors' Setup entries: "Touch Preset" opens the touch-panel
// layout page in the page area, "EOD" runs the map editor over the Setup
// screen.
#include <gtest/gtest.h>

#include "SetupFixture.h"
#include "zivudid/application/preset/HExamPodMapDlgEx.h"
#include "zivudid/application/preset/HPresetEditorPages.h"
#include "zivudid/application/preset/keypresets/HImgTouchPresetWidget.h"

namespace {

using PresetEditorEntries = SetupFixture;

TEST_F(PresetEditorEntries, SetupOpensTheTouchLayoutPageAndTheMapEditor) {
  RegisterPresetEditorPages();
  bool editorRan = false;
  Script({
      [&] { ClickEntry("Touch Preset"); },
      [&] {
        EXPECT_EQ(CurrentSetupPageId, TOUCH_PRESET_PAGE_ID);
        ASSERT_NE(dynamic_cast<HTouchPresetPage*>(CurrentSetupPage), nullptr);
        EXPECT_EQ(CurrentSetupPage->GetParent(), SetupScreen());
        ClickEntry("EOD");
      },
      [&] {
        auto* editor = dynamic_cast<HExamPodMapDlgEx*>(FindObjectById(POD_DLG_ID));
        ASSERT_NE(editor, nullptr);
        editorRan = true;
        editor->OnCancel();
      },
      [&] { ClickEntry("Exit"); },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
  EXPECT_TRUE(editorRan);
  EXPECT_EQ(FindObjectById(POD_DLG_ID), nullptr);
  EXPECT_EQ(Mail(PRESET_MANAGER_ID, MAIL_SETUP_ACTIVE, 0, 0), 0);
}

}  // namespace
