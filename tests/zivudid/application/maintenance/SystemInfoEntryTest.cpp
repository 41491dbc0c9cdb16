// "About" in the Setup tree: the entry stands above "Exit" and opens the
// system information dialog over the Setup screen; OK returns to Setup.
#include <gtest/gtest.h>

#include "SetupFixture.h"
#include "src/kernel/HInputQueues.h"
#include "zivudid/application/Gui/HCheckInfoDlg.h"
#include "zivudid/application/maintenance/HSystemInfoEntry.h"
#include "zivudid/framework/widgets/HButton.h"

namespace {

class SystemInfoEntry : public SetupFixture {
 protected:
  SystemInfoEntry() { InstallSystemInfoEntry(); }
  ~SystemInfoEntry() override { RemoveSystemInfoEntry(); }
};

TEST_F(SystemInfoEntry, AboutInTheSetupTreeShowsTheSystemInformationUntilOk) {
  std::vector<std::string> entries;
  std::string resolution;
  bool setupUnder = false;
  WhenShown<HPresetTreeDlg>([&](HPresetTreeDlg* tree) {
    entries = Entries(tree);
    ClickEntry("About");
  });
  WhenShown<HCheckInfoDlg>([&](HCheckInfoDlg* info) {
    resolution = info->GetLabel(CHECKINFO_RESOLUTION)->GetText();
    setupUnder = SetupScreen() != nullptr && SetupScreen()->IsRunning();
    ClickCentre(info->GetOkButton());
  });
  Script({[&] {
    // Back in Setup, which is left by its own entry.
    EXPECT_EQ(ShownDialog<HCheckInfoDlg>(), nullptr);
    ClickEntry("Exit");
  }});
  PostUiInput(MENU_FUNC_SETUP, UI_CLICK, 0);
  Settle();
  EXPECT_TRUE(ScriptDone());
  ASSERT_GE(entries.size(), 2u);
  EXPECT_EQ(entries[entries.size() - 2], "About");
  EXPECT_EQ(entries.back(), "Exit");
  EXPECT_EQ(resolution, std::to_string(Screen()->GetWidth()) + "x" + std::to_string(Screen()->GetHeight()));
  EXPECT_TRUE(setupUnder);
  EXPECT_EQ(SetupScreen(), nullptr);
  EXPECT_EQ(HBaseDialog::GetModalCount(), 0);
}

}  // namespace
