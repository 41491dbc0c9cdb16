// From the main screen to the system information: the patient side's
// "Preset" button on the system tool bar enters Setup, whose "About" entry
// stands above "Exit" and opens the system information dialog over the
// Setup screen; OK returns to Setup.
#include <gtest/gtest.h>

#include "SetupFixture.h"
#include "src/kernel/HInputQueues.h"
#include "zivudid/application/Gui/HCheckInfoDlg.h"
#include "zivudid/application/maintenance/HSystemInfoEntry.h"
#include "zivudid/application/patient/HPatientApp.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HSysToolBar.h"
#include "zivudid/framework/widgets/HWidgetToolkit.h"

namespace {

class SystemInfoEntry : public SetupFixture {
 protected:
  SystemInfoEntry() : bar(CreateSystemToolBar(Screen()->GetTopmostLayer())), patients(new HPatientApp(App())) {
    bar->Show();
    InstallSystemInfoEntry();
  }
  ~SystemInfoEntry() override {
    RemoveSystemInfoEntry();
    delete patients;
    delete bar;
  }
  HToolButton* ToolButton(int32_t function) const {
    for (HToolButton* b : bar->Buttons())
      if (b->GetKey() == function) return b;
    return nullptr;
  }

  HSysToolBar* bar;
  HPatientApp* patients;
};

TEST_F(SystemInfoEntry, ThePatientSidePutsItsThreeButtonsOnTheSystemToolBarAndTakesThemAway) {
  for (int32_t function : {45131, 36881, 36912}) EXPECT_NE(ToolButton(function), nullptr) << function;
  delete patients;
  patients = nullptr;
  EXPECT_TRUE(bar->Buttons().empty());
}

TEST_F(SystemInfoEntry, AboutInTheSetupTreeShowsTheSystemInformationUntilOk) {
  std::vector<std::string> entries;
  std::string resolution;
  bool setupUnder = false;
  // Each step waits for the dialog the one before opens.
  WhenShown<HPresetTreeDlg>([&](HPresetTreeDlg* tree) {
    entries = Entries(tree);
    WhenShown<HCheckInfoDlg>([&](HCheckInfoDlg* info) {
      resolution = info->GetLabel(CHECKINFO_RESOLUTION)->GetText();
      setupUnder = SetupScreen() != nullptr && SetupScreen()->IsRunning();
      ClickCentre(info->GetOkButton());
      Script({[&] {
        // Back in Setup, which is left by its own entry.
        EXPECT_EQ(ShownDialog<HCheckInfoDlg>(), nullptr);
        ClickEntry("Exit");
      }});
    });
    ClickEntry("About");
  });
  HToolButton* preset = ToolButton(SETUP_FUNC_ENTER);
  ASSERT_NE(preset, nullptr);
  ClickCentre(preset);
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
