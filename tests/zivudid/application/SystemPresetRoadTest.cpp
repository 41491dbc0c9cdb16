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
#include "DialogStepDriver.h"
#include "PcKeyboard.h"
#include "ReportPrintout.h"
#include "LoginSteps.h"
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
#include "zivudid/application/preset/HSiteStores.h"
#include "zivudid/application/report/HCurPatientReportDlg.h"
#include "zivudid/peripheral/Print/localprint/HLocalPrintDC.h"
#include "zivudid/application/setup/HLoginDialogs.h"
#include "zivudid/application/setup/HSessionManager.h"
#include "zivudid/application/setup/HUserAccounts.h"
#include "zivudid/framework/widgets/HEditBox.h"
#include "zivudid/framework/widgets/HEditText.h"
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
    // The shipped drive's display ends with the program, for the next case.
    app->ReleaseUiSources();
    StopDisplay();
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


// The accounts' dialogs with the login option on: an operator changes his
// own password in the session dialog (a wrong current one is refused), the
// store then holds only its hash and no log names it; "Change User" lets an
// administrator in, and on the Admin page Alt+/ clears the default
// administrator's password.
TEST_F(SystemPresetRoad, TheSessionDialogsChangeOnesOwnPasswordAndAltSlashOnTheAdminPageClearsAdmins) {
  HUserCollection& users = HUserCollection::Instance();
  ASSERT_TRUE(users.AddUser(HUser("vet1", "secret77", "Operator", MakeProfilePath("vet1"), false)));
  ASSERT_TRUE(users.AddUser(HUser("boss", "secret88", "Administrator", MakeProfilePath("boss"), false)));
  ASSERT_TRUE(users.SetPassword("Admin", "adminpw1"));
  HObject sender;
  sender.SendMail(ADMIN_PRESET_ID, MAIL_ADMIN_LOGIN_OPTION, ADMIN_SET, 1);
  // The display goes with the program: the next start opens it again.
  app->ReleaseUiSources();
  StopDisplay();
  Restart();
  {
    LoginThroughTheDialog login(app, "vet1", "secret77");
    ASSERT_TRUE(Eventually([&] { return login.done; }));
  }
  const auto typeInto = [](HEditText* edit, const char* text) { edit->SetText(text); };
  const auto reset = [] { return HResetPasswordDlg::Open(); };
  const auto press = [](HBaseDialog* dialog, int32_t id) {
    ClickCentre(dynamic_cast<HGraphObject*>(dialog->FindChildById(id)));
  };
  std::string refusedCurrent = "unset";
  std::unique_ptr<LoginThroughTheDialog> relogin;
  SetupUser user({
      [] {
        PostUiInput(SESSION_FUNC_MANAGE, UI_CLICK, 0);
        return true;
      },
      [&] {
        HSessionMngDlg* d = HSessionMngDlg::Open();
        if (!d || !d->IsRunning()) return false;
        press(d, SESSION_CHANGE_PASSWORD);
        return true;
      },
      [&] {
        if (!reset() || !reset()->IsRunning()) return false;
        typeInto(reset()->CurrentEdit(), "wrong123");
        typeInto(reset()->NewEdit(), "newpass99");
        typeInto(reset()->ConfirmEdit(), "newpass99");
        press(reset(), RESET_OK);
        return true;
      },
      [&] {
        if (boxes.errors.empty()) return false;
        refusedCurrent = reset()->CurrentEdit()->GetText();
        typeInto(reset()->CurrentEdit(), "secret77");
        press(reset(), RESET_OK);
        return true;
      },
      [&] {
        if (reset()) return false;
        relogin = std::make_unique<LoginThroughTheDialog>(app, "boss", "secret88");
        press(HSessionMngDlg::Open(), SESSION_CHANGE_USER);
        return true;
      },
      [&] { return relogin->done && !HSessionMngDlg::Open(); },
  });
  Pump();
  ASSERT_TRUE(Eventually([&] { return user.done == 6; }));
  EXPECT_EQ(boxes.errors, std::vector<std::string>{"Original password is incorrect!"});
  EXPECT_EQ(refusedCurrent, "");
  EXPECT_EQ(boxes.shown, std::vector<std::string>{"Password changed: New password accepted"});
  EXPECT_EQ(HPatientSessionManager::CurrentUser(), "boss");
  HUserCollection& reread = HUserCollection::Instance();
  EXPECT_TRUE(reread.CheckPassword("vet1", "newpass99"));
  EXPECT_FALSE(reread.CheckPassword("vet1", "secret77"));
  // Neither password is in the clear in any file of the drive tree.
  const ProgramResult found =
      RunProgram({"grep", "-rlaF", "-e", "newpass99", "-e", "secret77", "-e", "wrong123", root.Path()});
  EXPECT_EQ(found.status, 1) << found.out;

  // The Admin page's key, in Setup.
  boxes.answer = true;
  boxes.shown.clear();
  SetupUser admin({
      [] {
        if (!Pane()) return false;
        ClickCentre(Pane()->GetUI().pageCtrl->GetEntry(4)->GetTab());
        return true;
      },
      [] {
        HPageCtrl* pages = Pane()->GetUI().pageCtrl;
        if (pages->GetCurrentPage() != pages->GetEntry(4)->GetPage()) return false;
        WindowInputCapture().KeyDown(SDLK_SLASH, 2, false, true);
        return true;
      },
      [&] { return !boxes.shown.empty() && ClickSetupEntry("Exit"); },
  });
  WindowInputCapture().KeyDown(SDLK_g, 4, false, false);
  Pump();
  EXPECT_EQ(admin.done, 3u);
  EXPECT_EQ(boxes.questions.back(), "Clear Password: Clear user admin's password?");
  EXPECT_EQ(boxes.shown, std::vector<std::string>{"Clear Password: Password cleared"});
  EXPECT_TRUE(HUserCollection::Instance().CheckPassword("Admin", ""));
  // Outside the page the key does nothing.
  boxes.questions.clear();
  WindowInputCapture().KeyDown(SDLK_SLASH, 2, false, true);
  Pump();
  EXPECT_TRUE(boxes.questions.empty());
}

// The factory's hospital information names no hospital: the report prints
// no hospital lines. The name typed on Setup's "Hospital Information" tab
// (Ctrl+G) and applied heads the next printed report, above its title.
TEST_F(SystemPresetRoad, TheHospitalsNameTypedInSetupHeadsThePrintedReport) {
  if (!ProgramAvailable("pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
  GetPageDeviceSettings().resolution = 50;
  Pump();
  const auto print = [&] { return PrintedReportText(app, root, [&] { Key(SDLK_r, 4); }); };
  const std::string factory = print();
  ASSERT_NE(factory.find("Report"), std::string::npos) << factory;
  EXPECT_EQ(factory.find("Telephone"), std::string::npos) << "hospital lines without a hospital\n" << factory;

  SetupUser user({
      [] {
        if (!Pane()) return false;
        ClickCentre(Pane()->GetUI().pageCtrl->GetEntry(0)->GetTab());
        return true;
      },
      [] {
        auto* name = dynamic_cast<HGraphObject*>(SetupFindDescendant(Pane(), HPageLocalePreset::kName));
        if (!name) return false;
        ClickCentre(name);
        return true;
      },
      [] {
        TypeOnPcKeyboard("Riverside Vet");
        return true;
      },
      [] {
        auto* name = dynamic_cast<HEditBox*>(SetupFindDescendant(Pane(), HPageLocalePreset::kName));
        if (!name || std::string(name->GetText() ? name->GetText() : "") != "Riverside Vet") return false;
        ClickCentre(Pane()->GetUI().applyButton);
        return true;
      },
      [] { return !Pane()->HasUnsavedChanges() && ClickSetupEntry("Exit"); },
  });
  WindowInputCapture().KeyDown(SDLK_g, 4, false, false);  // Ctrl+G: Setup, until the user leaves it
  Pump();
  EXPECT_EQ(user.done, 5u) << "the user did not get through Setup";
  ASSERT_EQ(FindObjectById(SETUP_TREE_DIALOG_ID), nullptr) << "Setup is still open";

  const std::string named = print();
  const size_t hospital = named.find("Riverside Vet"), title = named.find("Report");
  ASSERT_NE(hospital, std::string::npos) << named;
  EXPECT_LT(hospital, title) << named;
  EXPECT_NE(named.find("Telephone"), std::string::npos) << named;
  GetPageDeviceSettings() = HPageDeviceSettings{};
}

}  // namespace
