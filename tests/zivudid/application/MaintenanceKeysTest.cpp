// The maintenance side in the running program: the hardware version the
// maintenance page shows is the simulated probe's register 18; while the
// maintenance page is open Shift+F8 shows the maintenance menu, and after
// it closes the key does nothing; the About page of the shipped drive lists
// the shipped data packages' versions and their digest.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/StandInProgram.h"
#include "support/BoxTexts.h"
#include "zivudid/application/preset/HSiteStores.h"
#include "AppFixture.h"
#include "DialogStepDriver.h"
#include "ManualPages.h"
#include "UsbStick.h"
#include "SetupRoad.h"
#include "support/HostFile.h"
#include "support/PilPixels.h"
#include "support/RunProgram.h"
#include "support/TiedChild.h"
#include "support/VersionCodeReference.h"
#include "zivudid/application/maintenance/HInMaintenancePanel.h"
#include "zivudid/application/maintenance/HMaintSysInfoDlg.h"
#include "zivudid/application/maintenance/HMaintenance.h"
#include "zivudid/application/periapp/HMonitorTest.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/widgets/HMenuResManager.h"
#include "support/GoldenFrame.h"
#include "zivudid/application/maintenance/HMemoryDebugger.h"
#include "zivudid/application/maintenance/HSelfTest.h"
#include "zivudid/application/periapp/driver/HSmbusDev.h"
#include "zivudid/application/maintenance/update/HFlasherUpdate.h"
#include "zivudid/application/periapp/driver/HMultiFunBoard.h"
#include "zivudid/application/setup/HUserAccounts.h"
#include "zivudid/framework/widgets/HEditBox.h"
#include "zivudid/application/maintenance/HOperationLogger.h"
#include "zivudid/component/Maintenance/HLogBase.h"
#include "zivudid/application/maintenance/HSetLawTypeDlg.h"
#include "zivudid/application/maintenance/HTxtLogDlg.h"
#include "FileDialogSteps.h"
#include "LoginSteps.h"
#include "zivudid/application/periapp/player/HFileDialog.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/application/preset/HLocalePresetServer.h"
#include "zivudid/application/preset/HPresetFramworkInterfaceImp.h"
#include "zivudid/application/preset/HPresetServerMng.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/application/preset/imgpreset/HExamModeTypeConfigDlgEx.h"
#include "zivudid/application/preset/HPresetTransfer.h"
#include "zivudid/application/preset/keypresets/HPresetPackage.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/application/HPowerSwitch.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/application/periapp/driver/HBackboneDev.h"
#include "zivudid/application/periapp/driver/HBoardDevices.h"
#include "zivudid/application/periapp/player/HDirSelDialog.h"
#include "src/kernel/HPowerIds.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/simulator/HInputCapture.h"
#include "zivudid/framework/widgets/HMenuSpecs.h"
#include "zivudid/framework/widgets/HTreeView.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/commontool/ui/HAbstractFullScreen.h"
#include "zivudid/application/setup/HHelpManualDlg.h"
#include "zivudid/peripheral/file/HHostPath.h"
#include "zivudid/component/UpdateFrame/HRestartJournal.h"
#include "zivudid/component/UpdateFrame/HUpdateFileChecker.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"

namespace {

class MaintenanceKeys : public AppFixture {
 protected:
  static HMaintenance* Maintenance() { return dynamic_cast<HMaintenance*>(FindObjectById(HMaintenance::kId)); }
  void ShiftF8() {
    WindowInputCapture().KeyDown(SDLK_F8, 1, false, false);
    Pump();
  }
  // The menu Shift+F8 made, shown by the Menu key (Ctrl+X) as the screen
  // shows it, once two frames in a row are the same.
  // The service login, made through its dialog as an engineer makes it:
  // the session holds every right the service rows ask for.
  void LogInAsEngineer() {
    ASSERT_TRUE(HUserCollection::Instance().AddUser(HUser("eng", "pw", "Engineer", "eng.conf", false)));
    ServiceLoginThroughTheDialog engineer(app, "eng", "pw");
    HObject sender;
    sender.PostMail(LOGIN_MANAGER_ID, SESSION_MAIL_SERVICE_LOGIN, 0, 0);
    ASSERT_TRUE(Eventually([&] { return engineer.done && HCurrentUser::Instance().Get(); }, 5));
  }
  struct LoggedOutAtTheEnd {
    ~LoggedOutAtTheEnd() { HCurrentUser::Instance().Logout(); }
  };
  void ExpectMenuGolden(const char* name) {
    auto* menus = dynamic_cast<HMenuResManager*>(FindObjectById(HMenuResManager::kId));
    ASSERT_NE(menus, nullptr);
    if (!menus->IsMenuShown()) Key(SDLK_x, kCtrl);
    ASSERT_TRUE(Eventually([&] { return menus->GetMenu() && menus->IsMenuShown(); }, 5));
    HFrameDevice* device = GetFrameDeviceRegistry().Get(0);
    ASSERT_NE(device, nullptr);
    const HRect r = menus->GetMenu()->GetRect();
    std::vector<uint32_t> last, now(size_t(r.Width()) * size_t(r.Height()));
    ASSERT_TRUE(Eventually([&] {
      device->ReadBlockEx(r.left, r.top, r.Width(), r.Height(), now.data(), r.Width());
      const bool same = now == last;
      last = now;
      return same;
    }));
    ExpectGoldenFrame(AppGoldenPath(name), now, r.Width(), r.Height());
  }
};

TEST_F(MaintenanceKeys, TheHardwareVersionIsTheProbesRegister18HalvesSwapped) {
  ASSERT_TRUE(HBackboneDev::Instance().WriteCtrlReg(0, 18, 0x12345678));
  EXPECT_EQ(HardwareVersionText(), "56781234");
}

// Shift+F8 builds the menu by the rights held: only Exit without a login (no
// network update, no remote desktop: those hand the scanner to the network;
// no logs, which name patients and users; no user test, which restarts the
// scanner),
// all eighteen in an engineer's session (logged in through the service
// login's dialog), each as its frame shows it.
TEST_F(MaintenanceKeys, ShiftF8ShowsTheMenuOnlyWhileTheMaintenancePageIsOpen) {
  HMaintenance* maintenance = Maintenance();
  ASSERT_NE(maintenance, nullptr);
  ShiftF8();
  EXPECT_EQ(maintenance->GetMenuSpec(), nullptr);
  HObject sender;
  sender.SendMail(HMaintenance::kId, HMaintenance::MAINT_MAIL_ENTER, 0, 0);
  ShiftF8();
  ASSERT_TRUE(Eventually([&] { return maintenance->GetMenuSpec() != nullptr; }, 5));
  // Nobody is logged in: Exit alone.
  EXPECT_EQ(maintenance->GetMenuSpec()->GetChildCount(), 1);
  std::map<int32_t, int32_t> path;
  EXPECT_GE(maintenance->GetMenuSpec()->FindFunctionPath(path, 0xC05C), 0) << "Exit";
  for (const int32_t service : {0xC073, 0xC0C8, 0xC0C7, 0xC0C9, 0xC054})
    EXPECT_LT(maintenance->GetMenuSpec()->FindFunctionPath(path, service), 0) << std::hex << service;
  EXPECT_LT(maintenance->GetMenuSpec()->FindFunctionPath(path, 0xC071), 0) << "Manufactory Test needs its right";
  EXPECT_LT(maintenance->GetMenuSpec()->FindFunctionPath(path, 0xC0CF), 0) << "Remote Desktop needs the service right";
  EXPECT_LT(maintenance->GetMenuSpec()->FindFunctionPath(path, 0xB057), 0) << "NetUpdate needs the update right";
  ExpectMenuGolden("maintenance_menu_no_login.png");
  sender.SendMail(HMaintenance::kId, HMaintenance::MAINT_MAIL_LEAVE, 0, 0);

  // An engineer's service session holds every right: all 18 rows.
  const LoggedOutAtTheEnd logOut;
  LogInAsEngineer();
  sender.SendMail(HMaintenance::kId, HMaintenance::MAINT_MAIL_ENTER, 0, 0);
  ShiftF8();
  ASSERT_TRUE(Eventually([&] { return maintenance->GetMenuSpec() && maintenance->GetMenuSpec()->GetChildCount() == 18; }, 5))
      << (maintenance->GetMenuSpec() ? maintenance->GetMenuSpec()->GetChildCount() : -1);
  EXPECT_GE(maintenance->GetMenuSpec()->FindFunctionPath(path, 0xC071), 0) << "Manufactory Test";
  EXPECT_GE(maintenance->GetMenuSpec()->FindFunctionPath(path, 0xC0CF), 0) << "Remote Desktop";
  ExpectMenuGolden("maintenance_menu_service.png");

  // Row 14 clicked opens the exam type dialog over the library's exam
  // modes; Cancel closes it and leaves the types as they were.
  auto* menus = dynamic_cast<HMenuResManager*>(FindObjectById(HMenuResManager::kId));
  ASSERT_TRUE(menus && menus->GetMenu());
  HMenuElement* examTypes = menus->GetMenu()->FindElementById(0xB059);
  ASSERT_NE(examTypes, nullptr);
  EXPECT_STREQ(examTypes->GetText(), "Exam Type Configuration");
  auto* library = dynamic_cast<HExamModeConfigLibServer*>(FindObjectById(EXAM_LIBRARY_ID));
  ASSERT_NE(library, nullptr);
  const auto types = [&] {
    std::vector<std::pair<int32_t, int32_t>> kinds;
    for (const ExamModeRecord* m : library->Library().modes) kinds.emplace_back(m->application, m->userDefined);
    return kinds;
  };
  const auto typesBefore = types();
  DialogStepDriver driver(app, {HExamModeTypeConfigDlgEx::kId});
  std::string title;
  int32_t rows = -1;
  driver.OnNextDialog([&] {
    auto* dialog = dynamic_cast<HExamModeTypeConfigDlgEx*>(FindObjectById(HExamModeTypeConfigDlgEx::kId));
    ASSERT_NE(dialog, nullptr);
    title = dialog->GetTitle() && dialog->GetTitle()->GetText() ? dialog->GetTitle()->GetText() : "";
    rows = dialog->GetList()->GetItemCount();
    auto* cancel = dynamic_cast<HGraphObject*>(dialog->FindChildById(HExamModeTypeConfigDlgEx::kCancel));
    ASSERT_NE(cancel, nullptr);
    SetupRoad::ClickCentre(cancel);
  });
  SetupRoad::ClickCentre(examTypes);
  ASSERT_TRUE(Eventually([&] { return driver.ran && !FindObjectById(HExamModeTypeConfigDlgEx::kId); }, 10));
  EXPECT_EQ(title, "Exam Type Configuration");
  EXPECT_EQ(rows, std::count_if(library->Library().modes.begin(), library->Library().modes.end(),
                                [](const ExamModeRecord* m) { return m->id < 50; }));
  EXPECT_GT(rows, 0);
  EXPECT_EQ(types(), typesBefore);
  sender.SendMail(HMaintenance::kId, HMaintenance::MAINT_MAIL_LEAVE, 0, 0);
}

// With login in force, an account that has no password yet (the built-in
// ones, the shipped configuration giving none) is never let in on the empty
// password: Login opens "Set Password" first, and only a password set there
// opens the session; turning it down leaves nobody logged in.
class FirstLoginSetsAPassword : public HObject {
 public:
  explicit FirstLoginSetsAPassword(HObject* parent) : HObject(parent, HObject::AutoId{}) {
    SubscribeMail(LOOP_MAIL_IDLE, ANY_SENDER);
  }
  ~FirstLoginSetsAPassword() override { UnsubscribeMail(LOOP_MAIL_IDLE, ANY_SENDER); }
  void OnMail(HMessage& r) override {
    if (r.mailId != LOOP_MAIL_IDLE) return;
    // The password dialog runs inside the press of Login.
    if (HResetPasswordDlg* set = HResetPasswordDlg::Open(); set && set->IsRunning()) {
      titles.push_back(set->GetTitle() && set->GetTitle()->GetText() ? set->GetTitle()->GetText() : "");
      loggedInWhileAsked = loggedInWhileAsked || HCurrentUser::Instance().Get() != nullptr;
      const bool cancel = titles.size() == 1;
      if (!cancel) {
        set->NewEdit()->SetText("vetpass1");
        set->ConfirmEdit()->SetText("vetpass1");
      }
      HChildMessage click{cancel ? RESET_CANCEL : RESET_OK, WN_CLICK, 0, 0, 0};
      set->OnChildMail(click);
      return;
    }
    auto* sessions = dynamic_cast<HSessionManager*>(FindObjectById(LOGIN_MANAGER_ID));
    auto* ui = sessions ? dynamic_cast<HKT30LoginUI*>(sessions->GetLoginUI()) : nullptr;
    HLoginUserDlg* dialog = ui ? ui->GetDialog() : nullptr;
    if (busy || !dialog || !dialog->IsRunning() || presses == 2) return;
    HComboBox* names = dialog->GetCombo();
    for (int16_t i = 0; i < names->GetCount(); ++i)
      if (const char* text = names->GetItemText(i); text && std::string(text) == "Admin") names->SetCurSel(i);
    dialog->GetPasswordEdit()->SetText("");
    ++presses;
    busy = true;
    dialog->PressLogin();
    busy = false;
    stillAskedAfter.push_back(dialog->IsRunning());
  }
  int presses = 0;
  bool busy = false, loggedInWhileAsked = false;
  std::vector<std::string> titles;
  std::vector<bool> stillAskedAfter;
};

TEST_F(MaintenanceKeys, TheFirstLoginOnTheEmptyPasswordSetsOneAndIsRefusedWithoutIt) {
  HObject asker;
  asker.SendMail(ADMIN_PRESET_ID, MAIL_ADMIN_LOGIN_OPTION, ADMIN_SET, 1);
  Restart();
  ASSERT_TRUE(HUserCollection::Instance().CheckPassword("Admin", ""));
  BoxTexts boxes(app);
  FirstLoginSetsAPassword login(app);
  ASSERT_TRUE(Eventually([&] { return login.stillAskedAfter.size() == 2 && HCurrentUser::Instance().Get(); }, 10));
  struct LogOut {
    ~LogOut() { HCurrentUser::Instance().Logout(); }
  } logOut;
  EXPECT_EQ(login.titles, (std::vector<std::string>{"Set Password", "Set Password"}));
  EXPECT_FALSE(login.loggedInWhileAsked);
  // Turned down: still asked; set: logged in.
  EXPECT_EQ(login.stillAskedAfter, (std::vector<bool>{true, false}));
  EXPECT_EQ(HCurrentUser::Instance().Get()->GetName(), "Admin");
  EXPECT_FALSE(HUserCollection::Instance().CheckPassword("Admin", ""));
  EXPECT_TRUE(HUserCollection::Instance().CheckPassword("Admin", "vetpass1"));
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"New password accepted"});
}

// The service row "Check Patient Database" runs the engine's whole check:
// a sound database is said to be sound; a page damaged under the running
// program is told, and on OK the next start sets the file aside and keeps
// what still reads, whole by sqlite3's own check.
TEST_F(MaintenanceKeys, TheDatabaseCheckRowTellsADamagedPageAndTheNextStartSetsItAside) {
  const LoggedOutAtTheEnd logOut;
  LogInAsEngineer();
  HObject sender;
  sender.SendMail(HMaintenance::kId, HMaintenance::MAINT_MAIL_ENTER, 0, 0);
  ShiftF8();
  ASSERT_TRUE(Eventually([&] { return Maintenance()->GetMenuSpec() != nullptr; }, 5));
  std::map<int32_t, int32_t> path;
  ASSERT_GE(Maintenance()->GetMenuSpec()->FindFunctionPath(path, 0xC0D3), 0);
  boxes.shown.clear();
  PostUiInput(0xC0D3, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return !boxes.shown.empty(); }));
  EXPECT_EQ(boxes.shown, std::vector<std::string>{"Information: The patient database passed its integrity check."});

  const std::string db = root.Host("D:\\T7\\PATIENTDATA\\PATIENTINFO.UDB");
  ASSERT_TRUE(std::filesystem::exists(db));
  {
    std::fstream file(db, std::ios::in | std::ios::out | std::ios::binary);
    // The change counter moves on, so that the engine reads its pages again.
    file.seekp(24);
    file.write("\x7f\x7f\x7f\x7f", 4);
    file.seekp(8192);
    std::string garbage(4096, '\0');
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 2654435761u) >> 13);
    file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    ASSERT_TRUE(file.good());
  }
  ASSERT_NE(RunProgram({"sqlite3", db, "PRAGMA integrity_check;"}).out, "ok\n");
  boxes.shown.clear();
  boxes.questions.clear();
  boxes.answer = true;
  PostUiInput(0xC0D3, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return !boxes.shown.empty() || !boxes.errors.empty(); }));
  ASSERT_EQ(boxes.questions.size(), 1u);
  EXPECT_EQ(boxes.questions[0].rfind("Confirm: The patient database is damaged: ", 0), 0u) << boxes.questions[0];
  EXPECT_EQ(boxes.shown,
            std::vector<std::string>{"Information: The patient database is repaired when the system starts again."});
  sender.SendMail(HMaintenance::kId, HMaintenance::MAINT_MAIL_LEAVE, 0, 0);
  Restart();
  EXPECT_TRUE(std::filesystem::exists(db + ".damaged"));
  EXPECT_EQ(RunProgram({"sqlite3", db, "PRAGMA integrity_check;"}).out, "ok\n");
}

// The maintenance menu's "Export Log" rows copy the logs to the folder
// picked on the USB stick: "Regular Log" the log tree less every entry that
// names the operation log, "Operation Log" that folder alone once the
// presets let it log. diff compares the trees.
TEST_F(MaintenanceKeys, ExportLogCopiesTheLogTreeToTheUsbStick) {
  const std::string log = "D:\\T7\\USERDATA\\Log\\";
  root.WriteFile(log + "Error\\2026-03-04.txt", std::string(300, 'e'));
  root.WriteFile(log + "Error\\Deep\\OperationNotes.txt", "not exported\r\n");
  root.WriteFile(log + "Operation\\2026-03-04.txt", std::string(200, 'o'));
  root.WriteFile(log + "Boot.txt", "short");
  const std::string stick = root.Path() + "/stick";
  UsbStick usb(stick);
  ASSERT_NE(usb.letter, 0);
  HObject sender;
  DialogStepDriver driver(app, {MODAL_CHOICE_DIALOG_ID});
  // The logs name patients and users: without the service login the row
  // is refused (a folder dialog it opened instead is cancelled).
  driver.OnNextDialog([] {
    if (auto* dialog = dynamic_cast<HDirSelDialog*>(FindObjectById(MODAL_CHOICE_DIALOG_ID))) dialog->OnCancel();
  });
  PostUiInput(0xC0C8, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return !boxes.errors.empty() || driver.ran; }));
  EXPECT_EQ(boxes.errors, std::vector<std::string>{"Permission denied!"});
  EXPECT_FALSE(driver.ran);
  boxes.errors.clear();
  const LoggedOutAtTheEnd logOut;
  LogInAsEngineer();

  sender.SendMail(HMaintenance::kId, HMaintenance::MAINT_MAIL_ENTER, 0, 0);
  ShiftF8();
  ASSERT_TRUE(Eventually([&] { return Maintenance()->GetMenuSpec() != nullptr; }, 5));

  std::string offered;
  auto pickTheStick = [&] {
    auto* dialog = dynamic_cast<HDirSelDialog*>(FindObjectById(MODAL_CHOICE_DIALOG_ID));
    ASSERT_NE(dialog, nullptr);
    offered = dialog->GetDrives();
    dialog->GetDriveBox()->SetCurSel(static_cast<int16_t>(offered.find(usb.letter)));
    HChildMessage m;
    m.senderId = HDirSelDialog::kDriveBox;
    m.mailId = 12;
    dialog->OnChildMail(m);
    dialog->OnOK();
  };
  auto exportBy = [&](int32_t row) {
    driver.ran = false;
    boxes.shown.clear();
    boxes.errors.clear();
    driver.OnNextDialog(pickTheStick);
    PostUiInput(row, UI_CLICK, 0);
    return Eventually([&] { return !boxes.shown.empty() || !boxes.errors.empty(); });
  };
  auto diff = [&](const std::vector<std::string>& options, const std::string& from, const std::string& to) {
    std::vector<std::string> args = {"diff", "-r"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(root.Host(from));
    args.push_back(stick + "/" + to);
    const ProgramResult r = RunProgram(args);
    return r.status == 0 ? std::string("same") : r.out;
  };

  ASSERT_TRUE(exportBy(0xC0C8)) << "Regular Log";
  // The board monitor's log goes on filling after the copy, on the power
  // board's clock: it is compared by its presence only.
  EXPECT_TRUE(std::filesystem::exists(stick + "/Log/Monitor") || !std::filesystem::exists(root.Host(log + "Monitor")));
  EXPECT_TRUE(driver.ran);
  EXPECT_EQ(offered, std::string(1, usb.letter)) << "only USB drives are offered";
  EXPECT_EQ(boxes.shown, std::vector<std::string>{"Information: Export succeed"});
  EXPECT_EQ(diff({"-x", "*Operation*", "-x", "Monitor"}, log, "Log"), "same");
  EXPECT_FALSE(std::filesystem::exists(stick + "/Log/Operation"));
  EXPECT_FALSE(std::filesystem::exists(stick + "/Log/Error/Deep/OperationNotes.txt"));

  // Again into the same folder: asked, then replaced.
  root.WriteFile(log + "Boot.txt", "longer than before");
  boxes.questions.clear();
  ASSERT_TRUE(exportBy(0xC0C8));
  EXPECT_EQ(boxes.questions.size(), 1u);
  EXPECT_EQ(boxes.shown, std::vector<std::string>{"Information: Export succeed"});
  EXPECT_EQ(diff({"-x", "*Operation*", "-x", "Monitor"}, log, "Log"), "same");

  // The operation log waits for the presets' leave.
  sender.SendMail(GENERAL_STORE_ID, HOperationLogger::PRESET_MAIL_OPERATION_LOG, 20, 0);
  PostUiInput(0xC0C7, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return !boxes.errors.empty(); }));
  EXPECT_EQ(boxes.errors, std::vector<std::string>{"Logging is not enabled in preset"});
  EXPECT_FALSE(std::filesystem::exists(stick + "/Operation"));
  sender.SendMail(GENERAL_STORE_ID, HOperationLogger::PRESET_MAIL_OPERATION_LOG, 20, 1);
  ASSERT_TRUE(exportBy(0xC0C7)) << "Operation Log";
  EXPECT_EQ(boxes.shown, std::vector<std::string>{"Information: Export succeed"});
  // Today's file goes on growing with the boxes of the export itself: what
  // was copied is its beginning.
  const std::string today = HLogBase::GetDateText() + ".txt";
  EXPECT_EQ(diff({"-x", today}, log + "Operation", "Operation"), "same");
  const std::string copied = ReadHostFile(stick + "/Operation/" + today);
  EXPECT_FALSE(copied.empty());
  EXPECT_EQ(root.ReadFile(log + "Operation\\" + today).substr(0, copied.size()), copied);
  sender.SendMail(HMaintenance::kId, HMaintenance::MAINT_MAIL_LEAVE, 0, 0);
}

// With the General preset's operation log on, what the user does becomes
// lines of the day's file under "Operation\\", after the About pages' lines:
// a run of typed characters is one line, a special key its own line. Before
// the user data goes the log closes.
TEST_F(MaintenanceKeys, PanelKeysBecomeLinesOfTheDaysOperationLog) {
  HObject sender;
  sender.SendMail(GENERAL_STORE_ID, HOperationLogger::PRESET_MAIL_OPERATION_LOG, 20, 1);
  for (uint32_t c : {uint32_t{'a'}, uint32_t{'b'}, uint32_t{'c'}, uint32_t{13}, uint32_t{'d'}}) WindowInputCapture().Character(c, 0, false);
  Pump();
  const std::string folder = root.Host("D:\\T7\\USERDATA\\Log\\Operation");
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path().string());
  ASSERT_EQ(files.size(), 1u);
  const std::string text = ReadHostFile(files[0]);
  const size_t head = text.rfind(std::string(53, '=') + "\r\n");
  ASSERT_NE(head, std::string::npos) << "the About lines head the file";
  EXPECT_NE(text.find("Product:M5\r\n"), std::string::npos);
  // The panel's lines without their date and time.
  std::vector<std::string> keys;
  for (size_t at = head + 55; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    const std::string line = text.substr(at, end - at);
    at = end + 2;
    // What the head did not fill of the room a start reserved for it.
    if (line.find_first_not_of(' ') == std::string::npos) continue;
    const size_t fields = line.find('\t', line.find('\t') + 1);
    ASSERT_NE(fields, std::string::npos) << line;
    const std::string entry = line.substr(fields + 1);
    if (entry[0] == '2' || entry[0] == '3' || entry[0] == '9' || entry.find("\"Comment\"") != std::string::npos)
      keys.push_back(entry);
  }
  // The first character starts a typed comment: the "Comment" key lights
  // up, a line of its own between that character and the rest of the run.
  EXPECT_EQ(keys, (std::vector<std::string>{"3   \tPanel Normal Keys Pressed\t",
                                             "8   \tPanel key Light Set      \t\"Comment\" Orange",
                                             "3   \tPanel Normal Keys Pressed\t", "2   \tPanel Special Key Pressed\tEnter",
                                             "3   \tPanel Normal Keys Pressed\t"}));
  HObject publisher;
  publisher.PublishMail(805, 0, 0);
  auto* logger = dynamic_cast<HOperationLogger*>(FindObjectById(HOperationLogger::kId));
  ASSERT_NE(logger, nullptr);
  EXPECT_FALSE(logger->IsLogOpen());
}

// "Delete User Data": refused, nothing goes. Confirmed with a link inside
// the user data, what the link points to stays and the deletion says it is
// incomplete, without powering off; the patient database's backup folder
// goes with the announcement before it, the patient data stay. Confirmed
// again without the link, the user-data folder goes and nothing beside it;
// then the scanner powers off.
TEST_F(MaintenanceKeys, DeleteUserDataRemovesOnlyTheUserDataFolder) {
  const std::string patientData = PatientDataSettings::Instance().patientDataFolder + "\\keep.txt";
  root.WriteFile(patientData, "patient");
  PatientDataSettings::Instance().backupFolder = "D:\\T7\\PATIENTBACKUP";
  struct Unset {
    ~Unset() { PatientDataSettings::Instance().backupFolder.clear(); }
  } unset;
  root.WriteFile("D:\\T7\\PATIENTBACKUP\\5\\PATIENTINFO_BAK.UDB", "copy");
  root.WriteFile("D:\\T7\\USERDATA\\Exams\\a.dat", "exam");
  root.WriteFile("D:\\T7\\Keep.txt", "beside");
  root.WriteFile("D:\\Elsewhere\\kept.txt", "outside");
  const std::string link = root.Host("D:\\T7\\USERDATA\\Link");
  std::filesystem::create_directory_symlink(root.Host("D:\\Elsewhere"), link);
  const auto tree = [&] {
    std::vector<std::string> names;
    for (auto it = std::filesystem::recursive_directory_iterator(root.Host("D:\\"));
         it != std::filesystem::recursive_directory_iterator(); ++it)
      names.push_back(std::filesystem::relative(it->path(), root.Host("D:\\")).string());
    std::sort(names.begin(), names.end());
    return names;
  };
  auto* power = dynamic_cast<HPowerSwitch*>(FindObjectById(351));
  ASSERT_NE(power, nullptr);
  const std::vector<std::string> before = tree();
  boxes.answer = false;
  PostUiInput(0xC0AF, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return !boxes.questions.empty(); }));
  EXPECT_EQ(boxes.questions, std::vector<std::string>{"Confirm: Are you sure to delete user data?"});
  EXPECT_EQ(tree(), before);

  boxes.answer = true;
  PostUiInput(0xC0AF, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return !boxes.shown.empty(); }));
  EXPECT_EQ(boxes.shown, std::vector<std::string>{"Information: Not to complete to delete user data,please check!"});
  EXPECT_EQ(root.ReadFile("D:\\Elsewhere\\kept.txt"), "outside");
  EXPECT_FALSE(std::filesystem::exists(root.Host("D:\\T7\\PATIENTBACKUP")));
  EXPECT_EQ(root.ReadFile(patientData), "patient");
  EXPECT_FALSE(power->IsPending());

  std::filesystem::remove(link);
  root.WriteFile("D:\\T7\\USERDATA\\Exams\\b.dat", "exam");
  boxes.shown.clear();
  PostUiInput(0xC0AF, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return !boxes.shown.empty(); }));
  EXPECT_EQ(boxes.shown, std::vector<std::string>{"Information: Completed to delete user data,please shut down!"});
  EXPECT_FALSE(std::filesystem::exists(root.Host("D:\\T7\\USERDATA")));
  EXPECT_EQ(root.ReadFile("D:\\T7\\Keep.txt"), "beside");
  EXPECT_EQ(root.ReadFile("D:\\Elsewhere\\kept.txt"), "outside");
  EXPECT_TRUE(Eventually([&] { return power->IsPending(); }, 5));
}

// The debug shell's function item (its key's). Outside a service session it
// opens nothing; an engineer's session gets the console, whose help lists
// the commands, whose batch file runs line by line, whose dumpfp1 saves the
// multi-function board's flash as it is (md5sum of both) and whose
// dscgather captures the scan converter's data into its file; Exit closes
// the console.
TEST_F(MaintenanceKeys, TheShellKeyOpensTheConsoleOnlyInAServiceSession) {
  // The capture holds the last frame the probe handed over: the scan must
  // have brought one before the console asks, however slowly the program
  // came up.
  ASSERT_TRUE(UntilLive());
  auto* shell = dynamic_cast<HMemoryDebugger*>(FindObjectById(HMemoryDebugger::kId));
  ASSERT_NE(shell, nullptr);
  const auto shellKey = [] { PostUiInput(HMemoryDebugger::kShellFunction, UI_CLICK, 0); };
  const auto type = [](const std::string& line) {
    for (char c : line) WindowInputCapture().Character(static_cast<uint8_t>(c), 0, false);
    WindowInputCapture().Character(13, 0, false);
  };
  const auto output = [&] {
    HVirtualConsole* console = shell->GetConsole();
    return console && console->GetOutput() ? std::string(console->GetOutput()->GetText()) : std::string("-");
  };
  shellKey();
  Pump();
  EXPECT_FALSE(shell->IsRunning());
  EXPECT_EQ(shell->GetConsole(), nullptr);

  ASSERT_TRUE(HUserCollection::Instance().AddUser(HUser("eng", "pw", "Engineer", "eng.conf", false)));
  HCurrentUser::Instance().LoginAs("eng");
  struct LogOut {
    ~LogOut() { HCurrentUser::Instance().Logout(); }
  } logOut;
  // A pattern in the board's flash, as an FPGA update leaves one.
  std::string pattern(4096, '\0');
  for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<char>((i * 7 + 3) & 0xFF);
  ASSERT_EQ(HMultiBoardFlash::EnableAccess(), 1);
  ASSERT_EQ(HMultiBoardFlash::EraseSector(0), 1);
  for (uint32_t at = 0; at < pattern.size(); at += 256)
    ASSERT_EQ(HMultiBoardFlash::ProgramPage(at, 256, reinterpret_cast<const uint8_t*>(pattern.data() + at)), 1);
  root.WriteFile("D:\\bat\\two.bat", "help iicr\r\nnothing\r\n");

  // The console reads its lines in its own loop: the engineer's steps run
  // on its idle turns, each once the answer before it is shown; one that
  // does not come by the deadline closes the console and fails.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  const auto shows = [&](const char* text) {
    if (output().find(text) != std::string::npos) return true;
    if (std::chrono::steady_clock::now() < deadline) return false;
    ADD_FAILURE() << "no \"" << text << "\" in " << output();
    return true;
  };
  std::string afterHelp, afterBatch;
  SetupRoad::SetupUser engineer({
      [&] {
        if (!shell->GetConsole()) return false;
        type("help");
        return true;
      },
      [&] {
        if (!shows("help <command>")) return false;
        afterHelp = output();
        type("readbat D:\\bat\\two.bat");
        return true;
      },
      [&] {
        if (!shows("Invalid command.")) return false;
        afterBatch = output();
        type("dumpfp1 0 4096 flash.bin");
        return true;
      },
      [&] {
        if (!shows("Read Data succed!")) return false;
        type("dscgather");
        return true;
      },
      [&] {
        if (!shows("ok!")) return false;
        // The console's Exit button.
        auto* exit = dynamic_cast<HWidget*>(shell->GetConsole()->FindChildById(-1));
        if (exit) SetupRoad::ClickCentre(exit);
        else ADD_FAILURE() << "no Exit button";
        return true;
      },
  });
  // Word 76 also carries the colour and PW delay quantisation in its upper
  // bits, which a colour mode run earlier in the process leaves there: the
  // capture must put back the word it found, not a word with bit 25 clear.
  const uint32_t word76 = GetFeRegImage().Ctrl(76);
  shellKey();
  ASSERT_TRUE(Eventually([&] { return engineer.done == 5 && !shell->IsRunning(); }, 90));
  EXPECT_EQ(shell->GetConsole(), nullptr);
  EXPECT_NE(afterHelp.find("help scan read write"), std::string::npos) << afterHelp;
  EXPECT_NE(afterHelp.find("More detailed command help see also\nhelp <command>"), std::string::npos) << afterHelp;
  EXPECT_NE(afterBatch.find("iicr <Hexadecimal Base Address> <Hexadecimal Address Offset>\nInvalid command."),
            std::string::npos)
      << afterBatch;
  root.WriteFile("D:\\flash.ref", pattern);
  const ProgramResult dumped = RunProgram({"md5sum", root.Host("D:\\T7\\Service\\flash.bin")});
  const ProgramResult reference = RunProgram({"md5sum", root.Host("D:\\flash.ref")});
  ASSERT_EQ(dumped.status, 0);
  EXPECT_EQ(dumped.out.substr(0, 32), reference.out.substr(0, 32));
  const std::vector<uint8_t> chip = HMultiFunDev::Instance().SimulatedBoard().FlashChip().Contents();
  EXPECT_EQ(std::string(chip.begin(), chip.begin() + 4096), pattern);
  // The scan converter's capture: the probe's data behind the header of
  // control word 59 and a zero word, in one dated file.
  std::vector<std::filesystem::path> captures;
  for (const auto& entry : std::filesystem::directory_iterator(root.Host("D:\\")))
    if (entry.path().filename().string().rfind("DSC_Data", 0) == 0) captures.push_back(entry.path());
  ASSERT_EQ(captures.size(), 1u);
  const std::string capture = ReadHostFile(captures[0].string());
  ASSERT_EQ(capture.size(), 8u + 0x80000);
  const uint32_t head = GetFeRegImage().Ctrl(59);
  std::string header(8, '\0');
  for (int32_t i = 0; i < 4; ++i) header[static_cast<size_t>(i)] = static_cast<char>(head >> (8 * i) & 0xFF);
  EXPECT_EQ(capture.substr(0, 8), header);
  EXPECT_NE(capture.find_first_not_of('\0', 8), std::string::npos) << "the probe's data";
  EXPECT_EQ(GetFeRegImage().Ctrl(76), word76) << "the capture bit is cleared again and the word is as it was";
}

// The System Test's User Test row: the user is asked about the restart
// first and Cancel does nothing; then the built-in test program checks the
// boards, and a main board at 95 degrees (over its 70) fails while the rest
// pass. The report joins the About lines, the host's hardware and the
// results, is shown line by line, and the system powers off.
TEST_F(MaintenanceKeys, TheUserTestFailsAnOverheatedBoardShowsTheReportAndPowersOff) {
  auto* power = dynamic_cast<HPowerSwitch*>(FindObjectById(POWER_SWITCH_ID));
  ASSERT_NE(power, nullptr);
  HSimSmbusBus& bus = HSmbusDev::Instance().SimulatedBus();
  // The main board's pair of registers: quarter degrees in the first's top
  // bits, degrees above -64 in the second.
  struct Cool {
    HSimSmbusBus& bus;
    uint8_t low = bus.Register(SMBUS_MONITOR_CHIP, 0x8c), high = bus.Register(SMBUS_MONITOR_CHIP, 0x8d);
    ~Cool() {
      bus.SetRegister(SMBUS_MONITOR_CHIP, 0x8c, low);
      bus.SetRegister(SMBUS_MONITOR_CHIP, 0x8d, high);
    }
  } cool{bus};
  bus.SetRegister(SMBUS_MONITOR_CHIP, 0x8c, 0);
  bus.SetRegister(SMBUS_MONITOR_CHIP, 0x8d, 64 + 95);
  // Without the service login the test is refused before it asks anything.
  boxes.answer = false;
  PostUiInput(0xC073, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return !boxes.errors.empty() || !boxes.questions.empty(); }));
  EXPECT_EQ(boxes.errors, std::vector<std::string>{"Permission denied!"});
  EXPECT_TRUE(boxes.questions.empty());
  boxes.errors.clear();
  const LoggedOutAtTheEnd logOut;
  LogInAsEngineer();
  boxes.answer = false;
  PostUiInput(0xC073, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return !boxes.questions.empty(); }));
  EXPECT_EQ(boxes.questions,
            std::vector<std::string>{"Confirm: System will be restart after selftest is over. To be continue?"});
  EXPECT_FALSE(std::filesystem::exists(root.Host(HSelfTest::ResultFolder() + "TestResult.txt")));

  boxes.answer = true;
  std::vector<std::string> shown;
  DialogStepDriver driver(app, {HTxtLogDlg::kId});
  driver.OnNextDialog([&] {
    auto* dialog = dynamic_cast<HTxtLogDlg*>(FindObjectById(HTxtLogDlg::kId));
    ASSERT_NE(dialog, nullptr);
    shown = dialog->Lines();
    dialog->OnCancel();
  });
  PostUiInput(0xC073, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return driver.ran && power->IsPending(); }, 60));
  EXPECT_TRUE(boxes.errors.empty()) << boxes.errors.front();
  const std::string results = root.ReadFile(HSelfTest::ResultFolder() + "TestResult.txt");
  EXPECT_NE(results.find("Main Board Temperature: 95.0 C FAIL\n"), std::string::npos) << results;
  EXPECT_NE(results.find("Power Board Temperature: "), std::string::npos) << results;
  EXPECT_EQ(results.find("Power Board Temperature: -"), std::string::npos) << results;
  EXPECT_NE(results.find("Supply Voltage 1: "), std::string::npos) << results;
  const size_t last = results.rfind("Result: ");
  ASSERT_NE(last, std::string::npos);
  EXPECT_EQ(results.substr(last), "Result: FAIL\n");
  size_t failures = 0;
  for (size_t at = results.find(" FAIL\n"); at != std::string::npos; at = results.find(" FAIL\n", at + 1)) ++failures;
  // The main board's line and the result's.
  EXPECT_EQ(failures, 2u) << results;
  const auto has = [&](const std::string& line) { return std::find(shown.begin(), shown.end(), line) != shown.end(); };
  EXPECT_TRUE(has("=====================================================")) << shown.size();
  EXPECT_TRUE(has("Main Board Temperature: 95.0 C FAIL"));
  EXPECT_TRUE(has("Result: FAIL"));
  EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const std::string& l) { return l.rfind("Regulation Type:", 0) == 0; }));
  EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const std::string& l) { return l.rfind("Operation System:", 0) == 0; }));
}

// Main Screen shows the colour test's pictures; without the title picture
// the configuration names, the user is told and nothing else happens.
TEST_F(MaintenanceKeys, MainScreenWithoutColourTestDataSaysSo) {
  PostUiInput(0xC05E, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return !boxes.errors.empty(); }));
  EXPECT_EQ(boxes.errors, std::vector<std::string>{"No Color Test Data!"});
}

void WithRegulationPackages(const TempRoot& root) {
  root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini", "[CONFIG]\nHardDisk_PRESET_Path=C:\\Regimes\\\n");
  HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
}

class RegulationType : public AppFixture {
 protected:
  RegulationType() : AppFixture(WithRegulationPackages) {}
  // A factory package of the presets the program works with.
  void WritePackage(const std::string& path) {
    auto* presets = dynamic_cast<HPresetServerMng*>(FindObjectById(PRESET_MANAGER_ID));
    ASSERT_NE(presets, nullptr);
    std::vector<std::string> files;
    presets->CollectAllFilePaths(files);
    root.WriteFile(path, "");
    HFile out;
    ASSERT_TRUE(out.Open(path.c_str(), HFile::MODE_CREATE_TRUNCATE));
    uint8_t header[kPsdHeaderSize];
    BuildPsdHeader(header, "1L");
    ASSERT_EQ(out.Write(header, kPsdHeaderSize), kPsdHeaderSize);
    ASSERT_TRUE(WriteKindElement(out, "1V"));
    ASSERT_TRUE(PackFilesToDataSet(files, out, "D:\\T7\\Preset\\Current\\", nullptr, 0));
  }
  static intptr_t Law() {
    HObject asker;
    return asker.SendMail(LAW_STORE_ID, MAIL_LAW_QUERY, 0, 0);
  }
  // The maintenance menu's "Set Regulation Type", then a click on the
  // dialog's button.
  void Choose(int32_t button) {
    HObject sender;
    sender.SendMail(HMaintenance::kId, HMaintenance::MAINT_MAIL_ENTER, 0, 0);
    WindowInputCapture().KeyDown(SDLK_F8, 1, false, false);
    DialogStepDriver driver(app, {HSetLawTypeDlg::kId});
    driver.OnNextDialog([&] {
      auto* dialog = dynamic_cast<HSetLawTypeDlg*>(FindObjectById(HSetLawTypeDlg::kId));
      ASSERT_NE(dialog, nullptr);
      auto* target = dynamic_cast<HWidget*>(dialog->FindChildById(button));
      ASSERT_NE(target, nullptr);
      const HRect r = target->GetRect();
      const int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
      WindowInputCapture().MouseMove(x, y);
      WindowInputCapture().ButtonDown(HInputCapture::BUTTON_LEFT, x, y, 0, false);
      WindowInputCapture().ButtonUp(HInputCapture::BUTTON_LEFT, x, y, 0);
    });
    PostUiInput(0xC0B9, UI_CLICK, 0);
    ASSERT_TRUE(Eventually([&] { return driver.ran && !FindObjectById(HSetLawTypeDlg::kId); }));
    sender.SendMail(HMaintenance::kId, HMaintenance::MAINT_MAIL_LEAVE, 0, 0);
  }
};

// The CE button makes the delivered CE package the factory package, which
// the preset manager unpacks; the law store reports CE, also after a
// restart. Choosing a regime without a package changes nothing of the
// factory presets and says so; Cancel changes no file.
TEST_F(RegulationType, TheChosenRegimesPackageBecomesTheFactoryPresetsAndStays) {
  WritePackage("C:\\Regimes\\M5_CE.PSD");
  WritePackage("C:\\Regimes\\FDA.PSD");
  ASSERT_NE(Law(), 2);
  Choose(HSetLawTypeDlg::kCe);
  EXPECT_EQ(boxes.shown, std::vector<std::string>{"Information: Set regulation type succeed."});
  EXPECT_TRUE(std::filesystem::exists(root.Host("C:\\Regimes\\CE.PSD")));
  EXPECT_FALSE(std::filesystem::exists(root.Host("C:\\Regimes\\M5_CE.PSD")));
  EXPECT_FALSE(std::filesystem::is_empty(root.Host("C:\\T7\\app\\Preset\\Factory")));
  EXPECT_FALSE(std::filesystem::exists(root.Host("C:\\T7\\app\\Preset\\Factory.old")));
  EXPECT_EQ(Law(), 2);
  Restart();
  EXPECT_EQ(Law(), 2) << "read back after the restart";

  const auto factoryFiles = [&] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root.Host("C:\\T7\\app\\Preset\\Factory")))
      names.push_back(e.path().string());
    return names;
  };
  const std::vector<std::string> before = factoryFiles();
  boxes.errors.clear();
  Choose(HSetLawTypeDlg::kSfda);
  EXPECT_EQ(boxes.errors, std::vector<std::string>{"Copy File Failure."});
  EXPECT_EQ(factoryFiles(), before);
  EXPECT_EQ(Law(), 2);
  boxes.errors.clear();
  boxes.shown.clear();
  Choose(HSetLawTypeDlg::kCancel);
  EXPECT_TRUE(boxes.errors.empty());
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(factoryFiles(), before);
}

std::vector<bool>& WindowRequests() {
  static std::vector<bool> requests;
  return requests;
}

// "Enter Windows": the window steps aside while the desktop's opener shows
// the drive tree (a stand-in xdg-open first in PATH notes its arguments),
// and comes back when it has ended, also when it failed.
TEST_F(MaintenanceKeys, EnterWindowsStepsAsideWhileTheDesktopShowsTheDriveTree) {
  const std::string noted = root.Path() + "/opened.txt";
  StandInPrograms programs(root.Path() + "/bin");
  const auto opener = [&](int status) {
    programs.Write("xdg-open", "printf '%s\\n' \"$@\" > '" + noted + "'\nexit " + std::to_string(status) + "\n");
  };
  struct Restore {
    ~Restore() { HMaintenance::SetMainWindowHook(nullptr); }
  } restore;
  HMaintenance::SetMainWindowHook([](bool visible) { WindowRequests().push_back(visible); });
  for (int status : {0, 3}) {
    SCOPED_TRACE(status);
    opener(status);
    std::filesystem::remove(noted);
    WindowRequests().clear();
    PostUiInput(0xC0AE, UI_CLICK, 0);
    ASSERT_TRUE(Eventually([&] { return WindowRequests().size() == 2; }, 10));
    EXPECT_EQ(WindowRequests(), (std::vector<bool>{false, true}));
    EXPECT_EQ(ReadHostFile(noted), HHostPath::Root() + "\n");
  }
  EXPECT_TRUE(HMaintenance::OpenComputerFolder(true)) << "the window was shown";
}

// The LOG row: the file dialog shows the text files of a log folder; the
// chosen one opens line by line under its folder's and its own name.
TEST_F(MaintenanceKeys, TheLogRowShowsTheChosenTextFileLineByLine) {
  root.WriteFile("D:\\T7\\USERDATA\\Log\\Error\\2020-01-01.txt", "first\r\nsecond\r\nthird\n");
  DialogStepDriver driver(app, {MODAL_CHOICE_DIALOG_ID});
  std::vector<std::string> shown;
  std::string title;
  driver.OnNextDialog([&] {
    auto* files = dynamic_cast<HFileDialog*>(FindObjectById(MODAL_CHOICE_DIALOG_ID));
    ASSERT_NE(files, nullptr);
    EnterFolders(files, 'D', {"T7", "USERDATA", "Log", "Error"});
    ASSERT_EQ(files->GetFileRows(), std::vector<std::string>{"2020-01-01.txt"});
    TellFileDialog(files, files->GetFileList()->GetObjectId(), IV_CURRENT_ROW, 0);
    driver.OnNextDialog([&] {
      auto* log = dynamic_cast<HTxtLogDlg*>(FindObjectById(HTxtLogDlg::kId));
      ASSERT_NE(log, nullptr);
      shown = log->Lines();
      title = log->GetTitle() && log->GetTitle()->GetText() ? log->GetTitle()->GetText() : "";
      log->OnOK();
    });
    files->OnOK();
  });
  PostUiInput(0xC060, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return !shown.empty(); }));
  EXPECT_EQ(shown, (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_EQ(title, "Error   2020-01-01.txt");
}

class ShippedAbout : public AppFixture {
 protected:
  ShippedAbout() : AppFixture(&WithShippedDriveC) {}
  // The display the shipped drive opened ends with the program: left open,
  // the next tests of this program drew onto it and ran out of surfaces.
  ~ShippedAbout() override {
    app->ReleaseUiSources();
    StopDisplay();
    ResourcePackInstance().Unload();
  }
};

TEST_F(ShippedAbout, TheAboutLinesNameTheProductAndTheShippedPackagesWithTheirDigest) {
  HSysAboutPage page;
  std::map<std::string, std::string> lines;
  std::vector<std::string> titles;
  for (const _SYS_VER_INFO_DATA& line : page.Lines()) {
    lines[line.title] = line.value;
    titles.push_back(line.title);
  }
  EXPECT_EQ(lines["Product"], "M5");
  EXPECT_EQ(lines["Product Logo"], "On");
  const std::vector<std::string> packages = {"Image Data Version", "Fpga Data Version", "Video Data Version",
                                             "Gui Data Version",   "App Data Version",  "Exe Data Version",
                                             "PreSet Data Version"};
  ASSERT_EQ(titles.size(), 7 + packages.size());
  EXPECT_EQ(std::vector<std::string>(titles.begin() + 7, titles.end()), packages);
  EXPECT_EQ(lines["Image Data Version"], "IMG-V2.3.30.1");
  // The digest an outside reader makes of the same texts: the software, the
  // packages but the preset's numbers only, then the FPGA sets of a board
  // without a set of its own.
  std::string source = "V2.3.30";
  for (const char* code : {"IMG", "FPGA", "VIDEO", "GUI", "APP", "EXE"}) source += std::string(code) + "-V2.3.30.1";
  source += "2.3.30.1";
  EXPECT_EQ(lines["System Version"], ReferenceVersionCode(source));

  // The maintenance menu's colour test ("Main Screen") on this machine:
  // the title picture the shipped configuration names, drawn by the
  // repository's tool, fills the screen as PIL reads it, under the buttons.
  EXPECT_EQ(RunProgram({"/usr/bin/python3",
                        std::string(HALCYRA_SOURCE_DIR) + "/tools/colour_test_pictures/make_colour_test_pictures.py",
                        root.Host("C:\\T7\\ColorTest")})
                .status,
            0);
  PostUiInput(0xC05E, UI_CLICK, 0);
  auto* colourTest = dynamic_cast<HMonitorTestCtrl*>(FindObjectById(HMonitorTestCtrl::kId));
  ASSERT_NE(colourTest, nullptr);
  ASSERT_TRUE(Eventually([&] { return colourTest->GetPicture() != nullptr; }));
  Pump();
  std::vector<uint32_t> frame(size_t(1368) * 768);
  HFrameDevice* device = GetFrameDeviceRegistry().Get(0);
  ASSERT_NE(device, nullptr);
  device->ReadBlockEx(0, 0, 1368, 768, frame.data(), 1368);
  const int32_t px = 684, py = 384;  // the pointer, shown at the title
  EXPECT_EQ(FrameDifferences(frame, PilRgbPixels(root.Host("C:\\T7\\ColorTest\\ColorTest.bmp")), 1368,
                             {{285, 68, 741, 254}, {px - 40, py - 40, px + 40, py + 40}}),
            0u);
}


// The shipped drive C with a trusted update key: the key's public half is
// the configured one, the private half stays beside the tree for signing.
void WithShippedDriveCAndUpdateKey(const TempRoot& root) {
  LinkShippedDriveC(root);
  const std::string config = root.Host("C:\\Corbanite\\app\\exe\\envconfig.ini");
  const std::string text = ReadHostFile(config);
  if (text.find("\nUpdatePublicKey=") == std::string::npos) {
    // The shipped file is a link to the build's: this tree gets its own.
    std::filesystem::remove(config);
    std::ofstream(config, std::ios::binary) << text << "\nUpdatePublicKey=C:\\T7\\UpdateKey.pem\n";
  }
  const std::string key = root.Path() + "/update.key";
  if (!std::filesystem::exists(key)) {
    EXPECT_EQ(RunProgram({"openssl", "genpkey", "-algorithm", "ed25519", "-out", key}).status, 0);
    EXPECT_EQ(RunProgram({"openssl", "pkey", "-in", key, "-pubout", "-out", root.Host("C:\\T7\\UpdateKey.pem")}).status, 0);
  }
  // Opened as the program opens it; no frames are looked at, so no display.
  std::filesystem::create_directories(root.Path() + "/D");
  LoadResourcePackFrom("C:\\Corbanite\\app\\exe\\");
  HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
}

class ShippedUpdate : public AppFixture {
 protected:
  explicit ShippedUpdate(void (*prepare)(const TempRoot&) = &WithShippedDriveCAndUpdateKey) : AppFixture(prepare) {}
  static HMaintenance* Maintenance() { return dynamic_cast<HMaintenance*>(FindObjectById(HMaintenance::kId)); }
  // A file of the medium and its signature (by the trusted key unless
  // another is named).
  void Signed(const std::string& host, const std::string& bytes, const std::string& key = "update.key") {
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    std::ofstream(host, std::ios::binary) << bytes;
    EXPECT_EQ(RunProgram({"openssl", "pkeyutl", "-sign", "-rawin", "-inkey", root.Path() + "/" + key, "-in", host,
                          "-out", host + ".sig"})
                  .status,
              0);
  }
  static std::string AboutLine(const std::string& title) {
    HSysAboutPage page;
    for (const _SYS_VER_INFO_DATA& line : page.Lines())
      if (line.title == title) return line.value;
    return {};
  }
};

// The maintenance menu's BatchUpdate row with a strategy on a USB stick,
// picked in the file dialog: the package replaces the image and GUI
// folders, which the running program holds. The run says to restart and
// nothing of them changes yet; after the restart each folder is the
// package's (`diff -r`) with its version, which the About page now lists.
TEST_F(ShippedUpdate, TheBatchUpdateRowsFolderPackagesTakeTheirPlaceAtTheNextStart) {
  const std::string stick = root.Path() + "/stick";
  UsbStick usb(stick);
  ASSERT_NE(usb.letter, 0);
  Signed(stick + "/upd/strategy.ini",
         "[UpdateStrategy]\r\nUpdatePolicynum=1\r\nUpdatePolicy=1_0_0--1_1_0\r\n"
         "[1_0_0--1_1_0]\r\nPackageLocalPath=\\p1\r\n");
  Signed(stick + "/upd/p1/update.txt", "IMD,image.IMD\r\nGUD,gui.GUD\r\n");
  // Version texts are header values, shorter than ten bytes.
  const struct {
    const char* kind;
    const char* file;
    const char* folder;
    const char* version;
    std::vector<HPackedFile> files;
  } packages[] = {
      {"IMD", "image.IMD", "C:\\Corbanite\\app\\data\\Image", "IMG-2.4.1",
       {{"probe\\L7.img", std::string(5000, '\x5a')}, {"notes.txt", "image notes"}}},
      {"GUD", "gui.GUD", "C:\\Corbanite\\app\\data\\Gui", "GUI-2.4.1", {{"skin\\", ""}, {"layout.ini", "[a]\r\n"}}},
  };
  const std::string expected = root.Path() + "/expected";
  for (const auto& p : packages) {
    Signed(stick + "/upd/p1/" + p.file, MakePackedUpdateFile(p.kind, p.version, p.files));
    const std::string folder = expected + "/" + p.kind;
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/Version.txt") << p.version;
    for (const HPackedFile& f : p.files) {
      std::string name = f.name;
      std::replace(name.begin(), name.end(), '\\', '/');
      std::filesystem::create_directories(std::filesystem::path(folder + "/" + name).parent_path());
      if (name.back() != '/') std::ofstream(folder + "/" + name, std::ios::binary) << f.content;
    }
  }
  const std::string imageBefore = AboutLine("Image Data Version");
  ASSERT_EQ(imageBefore, "IMG-V2.3.30.1");

  HObject sender;
  sender.SendMail(HMaintenance::kId, HMaintenance::MAINT_MAIL_ENTER, 0, 0);
  WindowInputCapture().KeyDown(SDLK_F8, 1, false, false);
  Pump();
  ASSERT_TRUE(Eventually([&] { return Maintenance()->GetMenuSpec() != nullptr; }, 5));
  {
    // The driver goes before the program does.
    DialogStepDriver driver(app, {MODAL_CHOICE_DIALOG_ID});
    driver.OnNextDialog([&] {
      auto* files = dynamic_cast<HFileDialog*>(FindObjectById(MODAL_CHOICE_DIALOG_ID));
      ASSERT_NE(files, nullptr);
      EnterFolders(files, usb.letter, {"upd"});
      ASSERT_EQ(files->GetFileRows(), std::vector<std::string>{"strategy.ini"});
      TellFileDialog(files, files->GetFileList()->GetObjectId(), IV_CURRENT_ROW, 0);
      files->OnOK();
    });
    PostUiInput(0xC033, UI_CLICK, 0);
    ASSERT_TRUE(Eventually([&] { return !boxes.shown.empty() || !boxes.errors.empty(); }));
    EXPECT_TRUE(driver.ran);
  }
  EXPECT_EQ(boxes.shown, std::vector<std::string>{"Information: Update succeed,please reboot."});
  EXPECT_TRUE(boxes.errors.empty()) << boxes.errors.front();
  sender.SendMail(HMaintenance::kId, HMaintenance::MAINT_MAIL_LEAVE, 0, 0);
  EXPECT_EQ(root.ReadFile("C:\\Corbanite\\app\\data\\Image\\Version.txt"), "IMG-V2.3.30.1");
  EXPECT_FALSE(std::filesystem::exists(root.Host("C:\\Corbanite\\app\\data\\Image\\notes.txt")));
  EXPECT_EQ(root.Mode(HRestartJournal::kDefaultPath) & 0777, 0600u);

  Restart();
  for (const auto& p : packages) {
    SCOPED_TRACE(p.kind);
    const ProgramResult diff = RunProgram({"diff", "-r", expected + "/" + p.kind, root.Host(p.folder)});
    EXPECT_EQ(diff.status, 0) << diff.out;
  }
  EXPECT_EQ(AboutLine("Image Data Version"), "IMG-2.4.1");
  EXPECT_EQ(AboutLine("Gui Data Version"), "GUI-2.4.1");
  EXPECT_FALSE(std::filesystem::exists(root.Host(HRestartJournal::kDefaultPath)));
  EXPECT_FALSE(std::filesystem::exists(root.Host("C:\\TMP_UPDATE_IMD")));
}

// Update#01's IMD row with a signed package on a USB stick, picked in the
// file dialog: the product list of a package made for other products is
// refused with the product's message and nothing happens; the right
// package says to restart, clears the board's register 57 and powers off.
// An unsigned copy of it is refused before anything reads it.
TEST_F(ShippedUpdate, AnImageRowsPackageNeedsTheProductAndItsSignatureThenPowersOff) {
  const std::string stick = root.Path() + "/stick";
  UsbStick usb(stick);
  ASSERT_NE(usb.letter, 0);
  const std::vector<HPackedFile> files{{"probe\\L7.img", std::string(3000, '\x21')}};
  // The product list (component 0xF058) follows the type and the version.
  const auto forProducts = [&](const std::string& products) {
    std::string bytes = MakePackedUpdateFile("IMD", "IMG-2.5", files);
    std::string element;
    for (uint32_t v : {0xF058u, static_cast<uint32_t>(products.size())})
      for (int shift = 24; shift >= 0; shift -= 8) element += static_cast<char>((v >> shift) & 0xFF);
    bytes.insert(8 + 3 + 8 + 7, element + products);
    return bytes;
  };
  Signed(stick + "/IMD/other.IMD", forProducts(std::string("T5\0T6", 5)));
  Signed(stick + "/IMD/image.IMD", forProducts(std::string("T6\0T7", 5)));
  std::ofstream(stick + "/IMD/unsigned.IMD", std::ios::binary) << forProducts("T7");
  HObject sender;
  // The Setup screen's opening fills the installed versions in.
  sender.SendMail(HMaintenance::kId, 528, 0, 0);
  sender.SendMail(HMaintenance::kId, HMaintenance::MAINT_MAIL_ENTER, 0, 0);
  ASSERT_TRUE(HMultiFunDev::Instance().WriteReg(57, 0x5A));
  auto* power = dynamic_cast<HPowerSwitch*>(FindObjectById(POWER_SWITCH_ID));
  ASSERT_NE(power, nullptr);
  const auto pick = [&](const std::string& name) {
    DialogStepDriver driver(app, {MODAL_CHOICE_DIALOG_ID});
    driver.OnNextDialog([&] {
      auto* dialog = dynamic_cast<HFileDialog*>(FindObjectById(MODAL_CHOICE_DIALOG_ID));
      ASSERT_NE(dialog, nullptr);
      EnterFolders(dialog, usb.letter, {"IMD"});
      const std::vector<std::string> rows = dialog->GetFileRows();
      const auto at = std::find(rows.begin(), rows.end(), name);
      ASSERT_NE(at, rows.end());
      TellFileDialog(dialog, dialog->GetFileList()->GetObjectId(), IV_CURRENT_ROW,
                     static_cast<int32_t>(at - rows.begin()));
      dialog->OnOK();
    });
    boxes.shown.clear();
    boxes.errors.clear();
    PostUiInput(0xC0B0, UI_CLICK, 0);
    ASSERT_TRUE(Eventually([&] { return !boxes.shown.empty() || !boxes.errors.empty(); }));
    EXPECT_TRUE(driver.ran);
  };
  uint8_t reg57 = 0;
  for (const char* refused : {"other.IMD", "unsigned.IMD"}) {
    SCOPED_TRACE(refused);
    pick(refused);
    ASSERT_EQ(boxes.errors.size(), 1u);
    EXPECT_EQ(boxes.errors[0], std::string(refused) + (refused[0] == 'o' ? " Product ID compatibility check failed!"
                                                                        : " is not signed by the trusted update key."));
    EXPECT_FALSE(Maintenance()->IsRebootPending());
    EXPECT_FALSE(power->IsPending());
    ASSERT_TRUE(HMultiFunDev::Instance().ReadReg(57, &reg57));
    EXPECT_EQ(reg57, 0x5A);
  }
  EXPECT_FALSE(std::filesystem::exists(root.Host(HRestartJournal::kDefaultPath)));

  pick("image.IMD");
  EXPECT_EQ(boxes.shown, std::vector<std::string>{"Information: Update succeed,please reboot."});
  EXPECT_TRUE(boxes.errors.empty()) << boxes.errors.front();
  EXPECT_TRUE(Maintenance()->IsRebootPending());
  ASSERT_TRUE(HMultiFunDev::Instance().ReadReg(57, &reg57));
  EXPECT_EQ(reg57, 0);
  EXPECT_TRUE(Eventually([&] { return power->IsPending(); }, 5));
  EXPECT_TRUE(std::filesystem::exists(root.Host(HRestartJournal::kDefaultPath)));
}

// A peer a case starts on the loopback address (the log server, the update
// server), ended by the case; it writes the port it listens on to a file.
struct ServerPeer {
  pid_t pid = -1;
  int port = 0;
};
ServerPeer& Peer() {
  static ServerPeer peer;
  return peer;
}
void StartPeer(const std::vector<std::string>& args, const std::string& portFile) {
  Peer().pid = SpawnTied(args, true);
  // The peer is up once its port file holds the port it listens on (a
  // file just made may still be empty).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  Peer().port = 0;
  while (Peer().port <= 0 && std::chrono::steady_clock::now() < deadline) {
    std::ifstream(portFile) >> Peer().port;
    if (Peer().port <= 0) std::this_thread::yield();
  }
  EXPECT_GT(Peer().port, 0) << args[1] << " did not start";
}
void EndPeer() {
  if (Peer().pid > 0) {
    kill(Peer().pid, SIGTERM);
    waitpid(Peer().pid, nullptr, 0);
  }
  Peer() = {};
}
// A certificate for 127.0.0.1 and its key, made by openssl.
int MakeCertificate(const std::string& key, const std::string& cert) {
  return RunProgram({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                     "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                     "subjectAltName=IP:127.0.0.1"})
      .status;
}
// The installation's configuration file, this tree's own (the shipped one
// is a link to the build's), with the lines added once.
void AddToConfig(const TempRoot& root, const std::string& key, const std::string& lines) {
  const std::string config = root.Host("C:\\Corbanite\\app\\exe\\envconfig.ini");
  const std::string text = ReadHostFile(config);
  if (text.find("\n" + key + "=") != std::string::npos) return;
  std::filesystem::remove(config);
  std::ofstream(config, std::ios::binary) << text << "\n" << lines;
}
const std::string kPeerScripts = std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/application/maintenance/";

// The service log server (FTP over TLS, pyftpdlib) the installation names,
// with its certificate's authority and the account's password file; one
// wired adapter names the scanner's folder there.
constexpr const char* kLogPassword = "Wq7-log-p4ss";

void WithShippedDriveCAndLogServer(const TempRoot& root) {
  LinkShippedDriveC(root);
  const std::string home = root.Path() + "/ftp";
  if (Peer().pid <= 0) {
    std::filesystem::create_directories(home);
    EXPECT_EQ(MakeCertificate(root.Path() + "/ftp.key", root.Host("C:\\T7\\logca.pem")), 0);
    StartPeer({"/usr/bin/python3", kPeerScripts + "log_ftp_server.py", home, root.Host("C:\\T7\\logca.pem"),
               root.Path() + "/ftp.key", "service", kLogPassword, root.Path() + "/ports"},
              root.Path() + "/ports");
  }
  AddToConfig(root, "LOG_FTP_ADDR",
              "LOG_FTP_ADDR=127.0.0.1:" + std::to_string(Peer().port) +
                  "\nLOG_FTP_USER_NAME=service\nLOG_FTP_PWD_FILE=C:\\T7\\ftp.pwd\nLOG_FTP_CA=C:\\T7\\logca.pem\n");
  const std::filesystem::path adapter = root.Path() + "/net/eth7";
  std::filesystem::create_directories(adapter);
  std::ofstream(adapter / "type") << "1\n";
  std::ofstream(adapter / "ifindex") << "3\n";
  std::ofstream(adapter / "address") << "02:00:5e:10:00:01\n";
  HOperationLogger::SetAdapterFolder(root.Path() + "/net");
  std::filesystem::create_directories(root.Path() + "/D");
  LoadResourcePackFrom("C:\\Corbanite\\app\\exe\\");
  HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
}

class LogUploadRoad : public AppFixture {
 protected:
  LogUploadRoad() : AppFixture(&WithShippedDriveCAndLogServer) {}
  ~LogUploadRoad() override {
    HOperationLogger::SetAdapterFolder("/sys/class/net");
    EndPeer();
  }
  static HMaintenance* Maintenance() { return dynamic_cast<HMaintenance*>(FindObjectById(HMaintenance::kId)); }
  void UploadRegularLogs() {
    boxes.shown.clear();
    boxes.errors.clear();
    PostUiInput(0xC0C9, UI_CLICK, 0);
    ASSERT_TRUE(Eventually([&] { return !boxes.shown.empty() || !boxes.errors.empty(); }));
  }
};

// The maintenance menu's "Upload Log" > "Regular Log" sends the log tree,
// less the operation logs, into the scanner's folder on the service server
// over TLS. A wrong password is refused by the server and says so; the
// password never reaches a log.
TEST_F(LogUploadRoad, RegularLogsReachTheServiceServerAndThePasswordNoLog) {
  const std::string log = "D:\\T7\\USERDATA\\Log\\";
  root.WriteFile(log + "Error\\2026-03-04.txt", std::string(70000, 'e'));
  root.WriteFile(log + "Operation\\2026-03-04.txt", "operation lines\r\n");
  root.WriteFile("C:\\T7\\ftp.pwd", "not the password\n");
  root.SetMode("C:\\T7\\ftp.pwd", 0600);
  HObject sender;
  sender.SendMail(HMaintenance::kId, HMaintenance::MAINT_MAIL_ENTER, 0, 0);
  WindowInputCapture().KeyDown(SDLK_F8, 1, false, false);
  Pump();
  ASSERT_TRUE(Eventually([&] { return Maintenance()->GetMenuSpec() != nullptr; }, 5));
  const std::string received = root.Path() + "/ftp/02-00-5E-10-00-01/Log/";

  // The logs name patients and users: the row is the service login's.
  UploadRegularLogs();
  if (HasFatalFailure()) return;
  EXPECT_EQ(boxes.errors, std::vector<std::string>{"Permission denied!"});
  EXPECT_FALSE(std::filesystem::exists(root.Path() + "/ftp/02-00-5E-10-00-01"));
  const struct LoggedOut {
    ~LoggedOut() { HCurrentUser::Instance().Logout(); }
  } logOut;
  LogInAsEngineer(app, [this](const std::function<bool()>& done) { return Eventually(done, 5); });
  if (HasFatalFailure()) return;

  UploadRegularLogs();
  if (HasFatalFailure()) return;
  EXPECT_EQ(boxes.errors, std::vector<std::string>{"Could not connect to server"});
  EXPECT_FALSE(std::filesystem::exists(received));

  root.WriteFile("C:\\T7\\ftp.pwd", std::string(kLogPassword) + "\n");
  UploadRegularLogs();
  if (HasFatalFailure()) return;
  EXPECT_TRUE(boxes.errors.empty()) << boxes.errors.front();
  EXPECT_EQ(boxes.shown, std::vector<std::string>{"Upload successful: Upload successful"});
  EXPECT_EQ(ReadHostFile(received + "Error/2026-03-04.txt"), std::string(70000, 'e'));
  EXPECT_FALSE(std::filesystem::exists(received + "Operation"));
  sender.SendMail(HMaintenance::kId, HMaintenance::MAINT_MAIL_LEAVE, 0, 0);

  // Nothing the program wrote holds the password, but its own file.
  for (auto it = std::filesystem::recursive_directory_iterator(root.Path());
       it != std::filesystem::recursive_directory_iterator(); ++it) {
    if (it->is_symlink() || !it->is_regular_file()) continue;
    if (it->path() == root.Host("C:\\T7\\ftp.pwd") || it->path().string().rfind(root.Path() + "/ftp/", 0) == 0)
      continue;
    EXPECT_EQ(ReadHostFile(it->path().string()).find(kLogPassword), std::string::npos) << it->path();
  }
}

// The update server the installation names (HTTPS, update_server.py) and
// the authority its certificate must chain to.
void WithShippedDriveCAndUpdateServer(const TempRoot& root) {
  WithShippedDriveCAndUpdateKey(root);
  if (Peer().pid <= 0) {
    std::filesystem::create_directories(root.Path() + "/www");
    EXPECT_EQ(MakeCertificate(root.Path() + "/www.key", root.Host("C:\\T7\\UpdateCA.pem")), 0);
    StartPeer({"/usr/bin/python3", kPeerScripts + "update_server.py", root.Path() + "/www",
               root.Host("C:\\T7\\UpdateCA.pem"), root.Path() + "/www.key", root.Path() + "/www.port",
               root.Path() + "/requests"},
              root.Path() + "/www.port");
  }
  AddToConfig(root, "UpdateServerAddr",
              "UpdateServerAddr=https://127.0.0.1:" + std::to_string(Peer().port) +
                  "\nUpdateServerCA=C:\\T7\\UpdateCA.pem\nUpdateTargetVersion=9.9.9\n");
}

class NetUpdateRoad : public ShippedUpdate {
 protected:
  NetUpdateRoad() : ShippedUpdate(&WithShippedDriveCAndUpdateServer) {}
  ~NetUpdateRoad() override { EndPeer(); }
  size_t Requests() const {
    std::ifstream in(root.Path() + "/requests");
    size_t n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
  }
};

// The maintenance menu's NetUpdate row asks the update server for its
// strategy over HTTPS. A strategy signed by another key, a server whose
// certificate the configured authority did not sign, and a connection cut
// in the middle of a download each end with their own message, and nothing
// is installed: no restart is asked for and the installed versions stay.
TEST_F(NetUpdateRoad, AnUnsignedStrategyAnUntrustedServerAndACutConnectionEachSaySo) {
  const std::string www = root.Path() + "/www/";
  ASSERT_EQ(RunProgram({"openssl", "genpkey", "-algorithm", "ed25519", "-out", root.Path() + "/other.key"}).status, 0);
  const std::string strategy =
      "[UpdateStrategy]\r\nUpdatePolicynum=1\r\nUpdatePolicy=1_0_0--1_1_0\r\n[1_0_0--1_1_0]\r\nTagURL=/cut\r\n"
      "TagSize=200\r\nTagCheckSum=0123456789abcdef0123456789abcdef\r\nPacketURL=/p.pac\r\nPacketSize=300\r\n"
      "PacketCheckSum=0123456789abcdef0123456789abcdef\r\n";
  const std::string trustedCa = root.ReadFile("C:\\T7\\UpdateCA.pem");
  HObject sender;
  sender.SendMail(HMaintenance::kId, HMaintenance::MAINT_MAIL_ENTER, 0, 0);
  WindowInputCapture().KeyDown(SDLK_F8, 1, false, false);
  Pump();
  ASSERT_TRUE(Eventually([&] { return Maintenance()->GetMenuSpec() != nullptr; }, 5));
  const std::string image = AboutLine("Image Data Version");
  const auto netUpdate = [&](const char* what, const std::string& expected) {
    SCOPED_TRACE(what);
    boxes.shown.clear();
    boxes.errors.clear();
    PostUiInput(0xB057, UI_CLICK, 0);
    ASSERT_TRUE(Eventually([&] { return !boxes.shown.empty() || !boxes.errors.empty(); }));
    EXPECT_EQ(boxes.errors, std::vector<std::string>{expected});
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_FALSE(Maintenance()->IsRebootPending());
    EXPECT_EQ(AboutLine("Image Data Version"), image);
  };

  Signed(www + "downloadStrategy.action", strategy, "other.key");
  netUpdate("signed by another key", "strategy is not signed by the trusted update key.");
  EXPECT_EQ(root.ReadFile("D:\\T7\\USERDATA\\UpdateStrategy.ini").find("UpdatePolicynum"), std::string::npos);

  const size_t asked = Requests();
  ASSERT_EQ(MakeCertificate(root.Path() + "/stranger.key", root.Host("C:\\T7\\UpdateCA.pem")), 0);
  netUpdate("another authority", "The update server's certificate could not be verified.");
  EXPECT_EQ(Requests(), asked) << "nothing is asked of a server that did not prove itself";
  root.WriteFile("C:\\T7\\UpdateCA.pem", trustedCa);

  Signed(www + "downloadStrategy.action", strategy);
  netUpdate("cut in the tag's download", "InternetConnect failed!");
  sender.SendMail(HMaintenance::kId, HMaintenance::MAINT_MAIL_LEAVE, 0, 0);
}

// The help tool button's item opens the manual's browser on pages drawn by
// PIL: page 1 first, the arrow keys and the chapter tree turn to the page
// files' pictures, Exit closes it; without the manual the user is told.
class HelpManual : public AppFixture {
 protected:
  static HHelpManualTreeDlg* Browser() {
    auto* d = dynamic_cast<HHelpManualTreeDlg*>(FindObjectById(HHelpManualTreeDlg::kId));
    return d && d->IsRunning() ? d : nullptr;
  }
  // The first pixel of the page shown, 0x00RRGGBB.
  static uint32_t Shown() {
    HAbstractFullScreen* view = Browser()->GetPageView();
    return view && view->GetInnerPicture()->GetPixels() ? view->GetInnerPicture()->GetPixels()[0] & 0xFFFFFF : 1;
  }
  static std::string Number() { return Browser()->GetPageLabel()->GetText(); }
};

TEST_F(HelpManual, TheHelpItemOpensTheManualOnPageOneAndItsPagesTurn) {
  const std::string manual = root.Host("C:\\Corbanite\\app\\exe\\MANUAL_EN");
  const std::vector<ManualPage> pages = {
      {"0_01_Start/1.bmp", 0x204080}, {"0_01_Start/2.bmp", 0x806020}, {"0_02_Probe/1.bmp", 0x30A050}};
  ASSERT_TRUE(DrawManualPages(manual, pages));
  std::vector<std::string> seen;
  const auto note = [&] {
    seen.push_back(Number() + (Browser()->GetPageUp()->IsDisabled() ? " up-off" : "") +
                   (Browser()->GetPageDown()->IsDisabled() ? " down-off" : ""));
  };
  std::vector<uint32_t> colours;
  SetupRoad::SetupUser user({
      [&] {
        if (!Browser() || !Browser()->GetPageView()) return false;
        note();
        colours.push_back(Shown());
        WindowInputCapture().KeyDown(SDLK_LEFT, 0, false, false);
        return true;
      },
      [&] {
        note();
        WindowInputCapture().KeyDown(SDLK_RIGHT, 0, false, false);
        return true;
      },
      [&] {
        note();
        colours.push_back(Shown());
        // The second chapter in the tree.
        auto* probe = dynamic_cast<HTreeNode*>(Browser()->GetTree()->GetRootNode()->GetFirstChild());
        Browser()->ShowNode(probe);
        return true;
      },
      [&] {
        note();
        colours.push_back(Shown());
        WindowInputCapture().KeyDown(SDLK_RIGHT, 0, false, false);
        return true;
      },
      [&] {
        note();
        SetupRoad::ClickCentre(Browser()->GetPageUp());
        return true;
      },
      [&] {
        note();
        SetupRoad::ClickCentre(dynamic_cast<HGraphObject*>(Browser()->FindChildById(HELP_EXIT)));
        return true;
      },
      [&] { return !Browser(); },
  });
  PostUiInput(0x9030, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return user.done == 7; }, 20)) << user.done;
  EXPECT_EQ(seen, (std::vector<std::string>{"1 up-off", "1 up-off", "2", "3 down-off", "3 down-off", "2"}));
  EXPECT_EQ(colours, (std::vector<uint32_t>{pages[0].colour, pages[1].colour, pages[2].colour}));

  std::filesystem::remove_all(manual);
  boxes.shown.clear();
  PostUiInput(0x9030, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return !boxes.shown.empty(); }, 10));
  EXPECT_EQ(boxes.shown, std::vector<std::string>{"Warning: Manual is not exist!"});
}

}  // namespace
