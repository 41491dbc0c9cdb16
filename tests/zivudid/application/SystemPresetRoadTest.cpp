// The System Preset pane in the running program: Ctrl+G opens Setup on it,
// its tabs are clicked through and each is compared with its committed
// frame; choices clicked on the general tab reach the stores' files through
// "Apply", and a new date set there reaches the host's clock (a held one
// here) while the running-time statistics' start moves with it.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "SetupRoad.h"
#include "pal/HPALFactory.h"
#include "pel/HPosixPALFactory.h"
#include "support/GoldenFrame.h"
#include "support/HeldHostClock.h"
#include "support/RunProgram.h"
#include "support/StillFrame.h"
#include "src/kernel/HPowerIds.h"
#include "zivudid/application/periapp/player/HFileDialog.h"
#include "zivudid/application/periapp/player/HFileManager.h"
#include "zivudid/application/preset/HPresetDataManagerDlg.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/component/presetframework/HDataServerBase.h"
#include "zivudid/application/setup/HSystemPresetPages.h"
#include "zivudid/component/Maintenance/HLogSysStat.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/simulator/HOutputDevice.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HDateEditCtrl.h"

namespace {

using namespace SetupRoad;

HeldHostClock& Held() {
  static HeldHostClock clock;
  return clock;
}

// The road stores its choices: on a drive C of its own, so that neither a
// later run nor another case starts from them.
void WithHeldClock(const TempRoot& root) {
  Held() = HeldHostClock{};
  static_cast<HOperationSystem::HPosixPALFactory&>(HOperationSystem::HostPALFactory()).SetHostClock(&Held());
  WithShippedDriveC(root);
}

class SystemPresetRoad : public AppFixture {
 protected:
  SystemPresetRoad() : AppFixture(&WithHeldClock) {}
  ~SystemPresetRoad() override {
    static_cast<HOperationSystem::HPosixPALFactory&>(HOperationSystem::HostPALFactory()).SetHostClock(nullptr);
  }
  static HSystemPresetDlg* Pane() { return dynamic_cast<HSystemPresetDlg*>(CurrentSetupPage); }
  // What the screen shows where the widget lies.
  static std::vector<uint32_t> FrameOf(HGraphObject* g) {
    std::vector<uint32_t> frame(size_t(g->GetWidth()) * size_t(g->GetHeight()));
    if (HFrameDevice* device = GetFrameDeviceRegistry().Get(0))
      device->ReadBlockEx(g->GetX(), g->GetY(), g->GetWidth(), g->GetHeight(), frame.data(), g->GetWidth());
    return frame;
  }
  std::string Stored(int32_t store, uint32_t tag) const {
    char file[kPresetPathBuffer] = "";
    auto* server = dynamic_cast<HDataServerBase*>(FindObjectById(store));
    const std::string path = server && server->GetDataFilePath(file, sizeof file) ? root.Host(file) : "";
    const ProgramResult r =
        RunProgram({"/usr/bin/python3", HALCYRA_SOURCE_DIR "/tests/tools/psd_records.py", path}, "", {}, true);
    char name[12];
    std::snprintf(name, sizeof name, "/%08X ", tag);
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
      if (auto at = line.find(name); at != std::string::npos) return line.substr(at + 10);
    return "missing in " + path + ": " + r.out;
  }
};

TEST_F(SystemPresetRoad, ItsTabsShowTheirPagesAndTheGeneralChoicesReachTheStoresAndTheClock) {
  Pump();
  const HDateTime runStart = HLogSysStat::GetStartTime();
  const auto tab = [](int32_t index) {
    return [index] {
      if (!Pane()) return false;
      ClickCentre(Pane()->GetUI().pageCtrl->GetEntry(index)->GetTab());
      return true;
    };
  };
  // The frame of what shown() answers once the screen's repaint ticks (on
  // the wall clock) have drawn it: it has stood still for 300 ms, several
  // of the display's ticks (two looks a tick apart agreed once before a
  // list's frame was drawn).
  const auto stillFrame = [](const char* name, std::function<HGraphObject*()> shown) {
    return [name, shown, still = StillFrame()]() mutable {
      HGraphObject* g = shown();
      if (!g || !still.Stands(FrameOf(g))) return false;
      ExpectGoldenFrame(AppGoldenPath(name), still.Frame(), g->GetWidth(), g->GetHeight());
      return true;
    };
  };
  const auto golden = [&](int32_t index, const char* name) {
    return stillFrame(name, [index]() -> HGraphObject* {
      HPageCtrl* pages = Pane() ? Pane()->GetUI().pageCtrl : nullptr;
      if (!pages || pages->GetCurrentPage() != pages->GetEntry(index)->GetPage()) return nullptr;
      return Pane();
    });
  };
  const auto fileDialog = [] {
    auto* d = dynamic_cast<HFileDialog*>(FindObjectById(HFileManager::kDialogId));
    return d && d->IsRunning() ? d : nullptr;
  };
  const auto click = [](int32_t id) {
    return [id] {
      ClickCentre(dynamic_cast<HGraphObject*>(SetupFindDescendant(Pane(), id)));
      return true;
    };
  };
  SetupUser user({
      tab(0), golden(0, "system_preset_hospital.png"),
      tab(3), golden(3, "system_preset_biopsy.png"),
      tab(4), golden(4, "system_preset_admin.png"),
      tab(1), golden(1, "system_preset_general.png"),
      click(32796),  // "English_Unit"
      click(32843),  // "Comment"
      [] {
        auto* page = dynamic_cast<HPageGeneralPreset*>(Pane()->GetUI().generalPage);
        HDate today;
        GetCurrentDate(today);
        page->DateEdit()->SetDate(today.AddDays(1));
        ClickCentre(Pane()->GetUI().applyButton);
        return true;
      },
      // The network page, with its radio buttons' marks.
      [] {
        PostUiInput(SETUP_FUNC_LOCAL_TCPIP, UI_CLICK, 0);
        return true;
      },
      stillFrame("setup_tcpip.png", [] { return dynamic_cast<HGraphObject*>(FindObjectById(947)); }),
      // The file dialog over Setup, with its drive chooser's drop button and
      // its lists' frames.
      [] {
        PostUiInput(SETUP_FUNC_MANAGE_SETTINGS, UI_CLICK, 0);
        return true;
      },
      [] {
        if (CurrentSetupPageId != PRESET_DATA_MANAGER_PAGE_ID) return false;
        ClickCentre(dynamic_cast<HGraphObject*>(SetupFindDescendant(CurrentSetupPage, PDM_EXPORT_ALL)));
        return true;
      },
      stillFrame("setup_file_dialog.png", [&] { return static_cast<HGraphObject*>(fileDialog()); }),
      [&] {
        fileDialog()->OnCancel();
        return true;
      },
      [&] { return !fileDialog() && ClickSetupEntry("Exit"); },
  });
  WindowInputCapture().KeyDown(SDLK_g, 4, false, false);  // Ctrl+G: Setup, until the user leaves it
  Pump();
  EXPECT_EQ(user.done, 18u) << "the user did not get through Setup";
  EXPECT_EQ(FindObjectById(SETUP_TREE_DIALOG_ID), nullptr) << "Setup is still open";
  EXPECT_EQ(Stored(GENERAL_STORE_ID, 0x804038), "01000000");
  EXPECT_EQ(Stored(SYSTEM_STORE_ID, 0x80401E), "03000000");
  EXPECT_EQ(Held().now.day, 15);
  EXPECT_EQ(Held().now.hour, 9);
  EXPECT_EQ(runStart.date.DaysBetween(HLogSysStat::GetStartTime().date), 1);
}

}  // namespace
