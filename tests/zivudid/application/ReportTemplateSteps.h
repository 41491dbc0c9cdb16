#pragma once
// The user's road to an exam mode's report template: Setup (Ctrl+G),
// "Measure Preset" (which opens on the exam mode the picture runs in), its
// report page, the template's row clicked, "Default", "Apply" and "Exit".
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "SetupRoad.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/application/preset/application/meas/HMeasLibPresetDlg.h"
#include "zivudid/framework/simulator/HInputCapture.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HPageCtrl.h"

// pump() pumps the program (Setup runs its own loop inside it); the
// template goes by its key.
inline void ChooseReportTemplateBySetup(const std::string& key, const std::function<void()>& pump) {
  using namespace SetupRoad;
  const auto dialog = [] { return dynamic_cast<HMeasLibPresetDlgEx*>(CurrentSetupPage); };
  constexpr int32_t kReportTab = 2;
  std::string listed;
  SetupUser user({
      [] { return ClickSetupEntry("Measure Preset"); },
      [&] {
        if (!dialog()) return false;
        const HRect r = dialog()->GetPages()->GetEntry(kReportTab)->GetTab()->GetRect();
        ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        return true;
      },
      [&] {
        HListView* list = dialog()->GetReportPage()->GetList();
        if (!list) return false;
        for (int32_t i = 0; i < list->GetItemCount(); ++i) {
          listed += std::string(list->GetItem(i)->GetName()) + "|";
          if (key != list->GetItem(i)->GetName()) continue;
          const HRect r = list->GetItemRect(i);
          ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
          return true;
        }
        ADD_FAILURE() << "no template " << key << " in " << listed;
        return ClickSetupEntry("Exit");
      },
      [&] {
        HButton* chosen = dialog()->GetReportPage()->GetButton(HReportPresetPage::kDefault);
        EXPECT_FALSE(chosen->IsDisabled()) << "the exam mode's template is the user's to choose";
        ClickCentre(chosen);
        return true;
      },
      [&] {
        ClickCentre(dialog()->GetApplyButton());
        return true;
      },
      [&] {
        EXPECT_FALSE(dialog()->IsModified());
        return ClickSetupEntry("Exit");
      },
  });
  WindowInputCapture().KeyDown(SDLK_g, 4, false, false);
  pump();
  EXPECT_EQ(user.done, 6u) << "the user did not get through Setup: " << listed;
  EXPECT_EQ(FindObjectById(SETUP_TREE_DIALOG_ID), nullptr) << "Setup is still open";
}
