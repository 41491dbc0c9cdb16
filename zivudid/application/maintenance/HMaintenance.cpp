#include "zivudid/application/maintenance/HMaintenance.h"

#include <algorithm>

#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HInterrupt.h"
#include "src/kernel/HPowerIds.h"
#include "zivudid/application/HPowerSwitch.h"
#include "zivudid/application/patient/HPatientApp.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HFileUtil.h"
#include "pal/HLog.h"
#include "src/kernel/HInputMails.h"
#include "src/kernel/HResManager.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/HShellObjects.h"
#include "zivudid/application/maintenance/HBatchUpdate.h"
#include "zivudid/application/maintenance/HRemoteBatchUpdate.h"
#include "zivudid/application/maintenance/HOperationLogger.h"
#include "zivudid/application/maintenance/HInMaintenancePanel.h"
#include "zivudid/application/maintenance/HLogExport.h"
#include "zivudid/application/maintenance/HMaintConfigServer.h"
#include "zivudid/application/maintenance/HSelfTest.h"
#include "zivudid/application/maintenance/HSetLawTypeDlg.h"
#include "zivudid/application/maintenance/HTxtLogDlg.h"
#include "zivudid/application/maintenance/HRemoteDesktop.h"
#include "zivudid/application/periapp/HMonitorTest.h"
#include "zivudid/application/periapp/driver/HBoardDevices.h"
#include "zivudid/application/periapp/player/HFileDialog.h"
#include "zivudid/application/periapp/player/HFileDlgConfig.h"
#include "zivudid/component/Maintenance/HVersionItems.h"
#include "zivudid/component/UpdateFrame/HUpdaters.h"
#include "zivudid/application/maintenance/HMaintSysInfoDlg.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/arch/HLogicalPanel.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HMenuSpecs.h"
#include "zivudid/application/maintenance/HProcessWindows.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {
constexpr int32_t kScreenSaverOff = POWER_SAVE_MAIL_DISABLE_SAVER, kScreenSaverOn = POWER_SAVE_MAIL_ENABLE_SAVER;
constexpr int32_t kSessionManageItem = 0xC0A5;
constexpr int32_t kSelfTest = HSelfTest::kId, kSelfTestMail = HSelfTest::kRunMail;
constexpr int32_t kOperationLogger = 42, kRemoteDesktop = HRemoteDesktopManager::kId;
// The colour test's pictures: full screen, then the title picture's path.
constexpr int32_t kMonitorTest = HMonitorTestCtrl::kId, kMonitorTestFullScreen = MONITOR_MAIL_FULL_SCREEN;
constexpr int32_t kMonitorTestPictures = MONITOR_MAIL_START;
constexpr int32_t kRefreshCompatibilityMail = MAINTENANCE_MAIL_REFRESH_COMPATIBILITY, kColourTestMail = 567, kKeyboardProgramMail = 630;
// Published before the user data goes: open files close.
constexpr int32_t kUserDataGoesMail = HPatientApp::kAppExitMail;
constexpr int32_t kEnterWindowsMail = 20798;
// The configuration server applies a product configuration file.
constexpr int32_t kApplyProductConfigMail = HMaintConfigServer::MAIL_APPLY_CONFIG;
// The patient database's integrity check (our own row and mail).
// Its repair moves the database aside: a service row, under the service
// login's right.
constexpr int32_t kCheckDatabaseFunction = 0xC0D3, kCheckDatabaseMail = 22592, kCheckDatabaseRight = 7;
constexpr int32_t kExportLogMail = 22576, kRegulationTypeMail = 20816, kDeleteUserDataMail = 22579, kViewLogMail = 566;
// Shift+F8 while the maintenance page is open: the menu's function item.
constexpr int32_t kMenuFunction = 0x900C, kShiftF8Key = 0x1F8;
const HKeyPair kMenuKey[] = {{kShiftF8Key, kMenuFunction}};

// Logs name patients and users: exporting or uploading them is the service
// rows' work, under the right of the menu's own "LOG" row.
constexpr int32_t kLogRight = HOperationLogger::kLogRight;

bool UserHolds(int32_t right) {
  HObject asker;
  return asker.SendMail(LOGIN_MANAGER_ID, SESSION_MAIL_HAS_RIGHT, 0, right) != 0;
}

struct MenuItem {
  int32_t function;
  const char* name;
  int32_t receiver, mail, data;
  uint16_t param = 0;
};
// The function items of the menu's own rows; the file manager's, the EOD's
// and the exam types' rows are their owners' items.
constexpr MenuItem kItems[] = {
    {0xC0AE, "Enter Windows", HMaintenance::kId, kEnterWindowsMail, 0},
    {0xC033, "BatchUpdate", HMaintenance::kId, HMaintenance::MAINT_MAIL_UPDATE, HMaintenance::kLocalBatchUpdate},
    {0xB057, "NetUpdate", HMaintenance::kId, HMaintenance::MAINT_MAIL_UPDATE, HMaintenance::kRemoteBatchUpdate},
    {0xC0CF, "Remote Desktop", kRemoteDesktop, HRemoteDesktopManager::kToggleMail, 0},
    {0xC05A, "Config", HMaintenance::kId, HMaintenance::MAINT_MAIL_PRODUCT_CONFIG, 0},
    {0xC060, "LOG", HMaintenance::kId, kViewLogMail, 0},
    {0xC05E, "Main Screen", HMaintenance::kId, kColourTestMail, 0},
    {0xC071, "Manufactory Test", kSelfTest, kSelfTestMail, 0},
    {0xC072, "Maintenance Test", kSelfTest, kSelfTestMail, 1},
    {0xC073, "User Test", kSelfTest, kSelfTestMail, 2},
    {0xC02A, "KUG", HMaintenance::kId, HMaintenance::MAINT_MAIL_UPDATE, 0xF022},
    {0xC032, "ECG", HMaintenance::kId, HMaintenance::MAINT_MAIL_UPDATE, 0xF01E},
    {0xC0B0, "IMD", HMaintenance::kId, HMaintenance::MAINT_MAIL_UPDATE, 0xF0F0},
    {0xC0B1, "GPD", HMaintenance::kId, HMaintenance::MAINT_MAIL_UPDATE, 0xF0F1},
    {0xC0B2, "VDD", HMaintenance::kId, HMaintenance::MAINT_MAIL_UPDATE, 0xF0F2},
    {0xC0B3, "GUD", HMaintenance::kId, HMaintenance::MAINT_MAIL_UPDATE, 0xF0F3},
    {0xC0B4, "APD", HMaintenance::kId, HMaintenance::MAINT_MAIL_UPDATE, 0xF0F4},
    {0xC0B5, "EXD", HMaintenance::kId, HMaintenance::MAINT_MAIL_UPDATE, 0xF0F5},
    {0xC0B7, "DRD", HMaintenance::kId, HMaintenance::MAINT_MAIL_UPDATE, 0xF0F7},
    {0xC0B6, "PST", HMaintenance::kId, HMaintenance::MAINT_MAIL_UPDATE, 0xF0F6},
    {0xC0C4, "ARM", HMaintenance::kId, HMaintenance::MAINT_MAIL_UPDATE, 0xF07F},
    {0xC0C5, "Battery", HMaintenance::kId, HMaintenance::MAINT_MAIL_UPDATE, 0xF085},
    {0xC0C6, "FPGA Flash", HMaintenance::kId, HMaintenance::MAINT_MAIL_UPDATE, 0xF089},
    {0xC0C8, "Regular Log", HMaintenance::kId, kExportLogMail, 82},
    {0xC0C7, "Operation Log", HMaintenance::kId, kExportLogMail, 79},
    {0xC0C9, "Regular Log", kOperationLogger, 22574, 0},
    {0xC054, "Operation Log", kOperationLogger, OPLOG_MAIL_UPLOAD, 0, 1},
    {0xC0AF, "Delete User Data", HMaintenance::kId, kDeleteUserDataMail, 0},
    {0xC0B9, "Set Regulation Type", HMaintenance::kId, kRegulationTypeMail, 0},
    {kCheckDatabaseFunction, "Check Patient Database", HMaintenance::kId, kCheckDatabaseMail, 0},
    {0xC05C, "Exit", HMaintenance::kId, HMaintenance::MAINT_MAIL_LEAVE, 0},
    {kMenuFunction, "Shift + F8", HMaintenance::kId, HMaintenance::MAINT_MAIL_MENU, 0},
};

// A row of the menu, or a sub-menu of rows, shown for a right (-1: always).
struct MenuRow {
  int32_t right;
  int32_t function;  // 0: a sub-menu
  const char* title;
  std::vector<std::pair<int32_t, int32_t>> children;  // right, function
};

void AddRows(HMenuElemPackageSpec& menu, const std::vector<std::pair<int32_t, int32_t>>& rows) {
  for (const auto& [right, function] : rows)
    if (right < 0 || UserHolds(right)) menu.AddElement(new HMenuCmdItemSpec(function));
}

HWidget* MakeMaintenancePage(HObject* dialog, int32_t pageId, int32_t x, int32_t y) {
  auto* page = new HInMaintenancePanel(dialog, pageId, x, y, 800, 600);
  HObject sender;
  sender.SendMail(HMaintenance::kId, HMaintenance::MAINT_MAIL_ENTER, 0, 0);
  return page;
}
}  // namespace

HMaintenance::HMaintenance(HObject* parent) : HObject(parent, kId), m_menu(std::make_unique<HMenuResApplicant>(this)) {}

HMaintenance::~HMaintenance() {
  if (m_menu->Query(0xFFFF) != 0) m_menu->Release(0xFFFF);
}

std::unique_ptr<HCascadingMenuSpec> HMaintenance::BuildMaintenanceMenu() {
  auto spec = std::make_unique<HCascadingMenuSpec>(Translate("maintenance"), Layout("MUF_VisibleMenu_MaxNum"));
  spec->SetSubMenu(new HMenuTitleSpec(Translate("maintenance")));
  const std::vector<std::pair<int32_t, int32_t>> updates =
      UserHolds(24) ? std::vector<std::pair<int32_t, int32_t>>{{-1, 0xC032}}
                    : std::vector<std::pair<int32_t, int32_t>>{{-1, 0xC02A}, {-1, 0xC032}, {-1, 0xC0B0}, {-1, 0xC0B1},
                                                               {-1, 0xC0B2}, {-1, 0xC0B3}, {-1, 0xC0B4}, {-1, 0xC0B5},
                                                               {-1, 0xC0B7}, {-1, 0xC0B6}, {-1, 0xC0C4}, {-1, 0xC0C5},
                                                               {-1, 0xC0C6}};
  const MenuRow rows[] = {
      {6, 0xB015, nullptr, {}},
      {7, 0xC0AE, nullptr, {}},
      {13, 0xC033, nullptr, {}},
      // A network update replaces the software as a batch update does.
      {13, 0xB057, nullptr, {}},
      {HRemoteDesktopManager::kStartRight, 0xC0CF, nullptr, {}},
      {8, 0xC05A, nullptr, {}},
      {17, 0xC060, nullptr, {}},
      {15, 0xC05E, nullptr, {}},
      {-1,
       0,
       "System Test",
       {{HSelfTest::kKindRights[HSelfTest::KIND_MANUFACTORY], 0xC071},
        {HSelfTest::kKindRights[HSelfTest::KIND_MAINTENANCE], 0xC072},
        {HSelfTest::kKindRights[HSelfTest::KIND_USER], 0xC073}}},
      {14, 0, "Update#01", updates},
      {kLogRight, 0, "Export Log", {{-1, 0xC0C8}, {-1, 0xC0C7}}},
      {kLogRight, 0, "Upload Log", {{-1, 0xC0C9}, {-1, 0xC054}}},
      {21, 0xC0AD, nullptr, {}},
      {25, 0xB059, nullptr, {}},
      {22, 0xC0AF, nullptr, {}},
      {23, 0xC0B9, nullptr, {}},
      {kCheckDatabaseRight, kCheckDatabaseFunction, nullptr, {}},
      {-1, 0xC05C, nullptr, {}},
  };
  for (const MenuRow& row : rows) {
    if (row.right >= 0 && !UserHolds(row.right)) continue;
    if (row.function) {
      spec->AddElement(new HMenuCmdItemSpec(row.function));
      continue;
    }
    // A sub-menu none of whose rows the user may see is left out.
    if (std::none_of(row.children.begin(), row.children.end(),
                     [](const std::pair<int32_t, int32_t>& c) { return c.first < 0 || UserHolds(c.first); }))
      continue;
    auto* sub = new HMenuPopupItemSpec(Translate(row.title));
    AddRows(*sub, row.children);
    spec->AddElement(sub);
  }
  return spec;
}

void HMaintenance::ShowMenu() {
  m_spec = BuildMaintenanceMenu();
  if (m_menu->Query(0xFFFF) == 2)
    m_menu->ShowMenu(m_spec.get(), 0);
  else
    m_menu->ApplyAt(Layout("MUF_MENU_ITEM_WIDTH"), m_spec.get(), 0, 2);
}

void HMaintenance::EnterMaintenance() {
  SendMail(POWER_SAVE_CONTROLLER_ID, kScreenSaverOff, 0, 0);
  SendMail(UI_CENTER_ID, UI_MAIL_SET_MASKED, 1, kSessionManageItem);
  SendMail(PANEL_OBJECT_ID, PANEL_MAIL_ADD_KEY_MAP, 1, reinterpret_cast<intptr_t>(kMenuKey));
  // A second entry without a leave keeps the (empty) folder of the first.
  m_savedDialogPath.reset();
  HFileDlgConfig& dialogs = HFileDlgConfig::Instance();
  if (!dialogs.GetCurrentFolder().empty()) {
    m_savedDialogPath = dialogs.GetCurrentFolder();
    dialogs.SetCurrentFolder("");
  }
}

void HMaintenance::LeaveMaintenance(HMessage& r) {
  if (!IsHandled(r)) {
    SendMail(PANEL_OBJECT_ID, PANEL_MAIL_REMOVE_KEY_MAP, 1, reinterpret_cast<intptr_t>(kMenuKey));
    SendMail(POWER_SAVE_CONTROLLER_ID, kScreenSaverOn, 0, 0);
    MarkHandled(r);
    if (m_savedDialogPath) {
      HFileDlgConfig::Instance().SetCurrentFolder(m_savedDialogPath->c_str());
      m_savedDialogPath.reset();
    }
  }
  SendMail(UI_CENTER_ID, UI_MAIL_SET_MASKED, 0, kSessionManageItem);
}

namespace {
HMaintenance::HWindowHook g_windowHook = nullptr;
bool g_windowShown = true;

void ShowMainWindow(bool visible) {
  g_windowShown = visible;
  if (g_windowHook) g_windowHook(visible);
}
}  // namespace

void HMaintenance::SetMainWindowHook(HWindowHook hook) { g_windowHook = hook; }

namespace {
// How long the opener is first given, and then each further wait while the
// drive tree's window stays open.
constexpr int32_t kFirstWaitMs = 3000, kNextWaitMs = 2000;

// Waits while the opener (and the file manager it started) runs and shows
// the drive tree: until the group ends by itself, or its windows are gone
// (the user closed the folder), which ends a file manager that stays. On no
// desktop nothing can be counted and the opener's own end is waited for.
// True when this program ended it.
bool WaitWhileTheFolderIsOpen(HProcessGroup& opener) {
  // A new group shows no window before it starts: any window of it is the
  // folder's.
  constexpr int kBaseline = 0;
  for (int32_t wait = kFirstWaitMs; !opener.WaitEnded(wait); wait = kNextWaitMs) {
    const int shown = CountProcessWindows(opener.Group());
    HLogFormat(HLogLevel::Debug, "The drive tree's opener runs with %d window(s) on the desktop.\n", shown);
    if (shown < 0 || shown > kBaseline) continue;
    opener.End();
    return true;
  }
  return false;
}
}  // namespace

bool HMaintenance::OpenComputerFolder(bool showOnly) {
  if (showOnly) {
    const bool wasShown = g_windowShown;
    ShowMainWindow(true);
    return wasShown;
  }
  // A hidden window holds no pointer: the desktop has it meanwhile.
  ShowMainWindow(false);
  // The drive tree stands for the computer's drives; the opener is run with
  // its arguments, never through a shell.
  HProcessGroup opener;
  const bool started = opener.Start({"xdg-open", HHostPath::Root()});
  const bool endedHere = started && WaitWhileTheFolderIsOpen(opener);
  // An opener that ended by itself otherwise than with 0 did not show the
  // folder; one this program ended had shown it.
  const bool shown = endedHere || (started && opener.ExitStatus() == 0);
  HLogFormat(shown ? HLogLevel::Info : HLogLevel::Warning, "The drive tree was %s (xdg-open %d).\n",
             shown ? "shown on the desktop" : "not shown", opener.ExitStatus());
  ShowMainWindow(true);
  return shown;
}

void PowerOffAfterUpdate() {
  if (!HMultiFunDev::Instance().WriteReg(57, 0))
    HLogFormat(HLogLevel::Warning, "The board's register 57 could not be cleared before the power-off.\n");
  RaiseInterrupt(POWER_INTERRUPT_LINE);
}

void HMaintenance::RunUpdateCommand(int32_t command) {
  switch (command) {
    case 0xF085:
      RunBatteryUpdate();
      break;
    case kRemoteBatchUpdate:
      RunRemoteBatchUpdate();
      break;
    case kLocalBatchUpdate:
      RunLocalBatchUpdate();
      break;
    default:
      UpdateOneComponent(command);
  }
  if (m_rebootPending) PowerOffAfterUpdate();
}

void HMaintenance::RunBatteryUpdate() {
  // The battery packs' upgrade program runs outside the program; their
  // packages never go through the update registry.
  HBatteryUpdate battery;
  (void)battery.Start();
}

void HMaintenance::RunLocalBatchUpdate() {
  HLocalBatchUpdate update(CurrentSoftwareVersion(), "T7");
  const int32_t result = update.Run(true);
  HLogFormat(HLogLevel::Info, "The local update ended with %d.\n", result);
  if (result == BATCH_REBOOT) m_rebootPending = true;
}

void HMaintenance::RunRemoteBatchUpdate() {
  HRemoteBatchUpdate update(CurrentSoftwareVersion(), "T7");
  const int32_t result = update.Run(true);
  HLogFormat(HLogLevel::Info, "The remote update ended with %d.\n", result);
  if (result == BATCH_REBOOT) m_rebootPending = true;
}

namespace {
// The checker's unpacked folder of a kind goes when its update does not run.
void DropUnpackedFolder(const std::string& code) {
  const std::string work = "C:\\TMP_UPDATE_" + code;
  if (!HFsObj().IsDirectory(work.c_str())) return;
  HFileUtilInquire inquiry(false, true);
  HFileUtil::DeleteFolder(work.c_str(), nullptr, &inquiry);
}

// An update file staged from its signed original; null with the result
// code when it is unsigned, missing or nobody updates its kind.
std::unique_ptr<HUpdate> SignedUpdate(int32_t id, const std::string& path, const std::string& work, int32_t& result) {
  const std::string staged = StageSignedUpdateFile(work, path, "single", result);
  if (staged.empty()) return nullptr;
  std::unique_ptr<HUpdate> update(FindUpdateSettingData(id, staged));
  if (!update) HLogFormat(HLogLevel::Warning, "No updater for the component 0x%X.\n", static_cast<unsigned>(id));
  return update;
}

void DropWorkFolder(const std::string& work) {
  if (work.empty()) return;
  HFileUtilInquire inquiry(false, true);
  HFileUtil::DeleteFolder((work + "single").c_str(), nullptr, &inquiry);
}
}  // namespace

void HMaintenance::UpdateOneComponent(int32_t id) {
  std::string code, message;
  if (!HComponentTable::Instance().FindById(id, code, message)) return;
  auto* dlg = new HFileDialog(MODAL_CHOICE_DIALOG_ID, 0, 0, true, code.c_str(), nullptr, nullptr);
  const intptr_t answer = dlg->DoModal();
  const std::string path = answer == DIALOG_OK ? dlg->GetFilePathName() : std::string();
  delete dlg;
  if (path.empty()) return;
  const std::string work = UpdateWorkFolder();
  int32_t result = 0;
  std::unique_ptr<HUpdate> update = SignedUpdate(id, path, work, result);
  if (!update && result == 0) {
    DropWorkFolder(work);
    return;
  }
  std::string subject = path.substr(path.rfind('\\') + 1);
  if (update) {
    subject = update->GetFileName();
    result = update->Check();
    if (result == 0) result = update->Run();
    if (result == 0) {
      result = BATCH_DONE;
      if (update->NeedsReboot()) {
        result = BATCH_REBOOT;
        m_rebootPending = true;
      }
    } else {
      DropUnpackedFolder(code);
    }
  }
  HLogFormat(HLogLevel::Info, "The %s update of %s ended with %d.\n", code.c_str(), subject.c_str(), result);
  ShowUpdateResult(result, subject);
  update.reset();
  DropWorkFolder(work);
}

void HMaintenance::InstallKeyboardProgram() {
  constexpr int32_t kKug = 0xF022;
  std::string code, message;
  if (!HComponentTable::Instance().FindById(kKug, code, message)) return;
  const std::string work = UpdateWorkFolder();
  int32_t check = 0;
  std::unique_ptr<HUpdate> update = SignedUpdate(kKug, kKeyboardProgramFile, work, check);
  if (update) check = update->Check();
  if (update && check == 0) {
    if (update->Run() == 0)
      ShowWarningBoxUi(Translate(update->NeedsReboot() ? "Install Success,Please reboot" : "File update succeed"));
  } else if (check == BATCH_NO_FILE) {
    ShowErrorBoxUi((std::string(kKeyboardProgramFile) + " " + Translate("Not Existed")).c_str());
  } else if (HComponentTable::Instance().FindById(check, code, message)) {
    ShowErrorBoxUi(Translate(message.c_str()));
  } else if (check == BATCH_UNSIGNED) {
    ShowUpdateResult(check, kKeyboardProgramFile);
  } else if (update || check != 0) {
    ShowWarningBoxUi(Translate("FileCheckAbnormalError"));
  }
  update.reset();
  DropWorkFolder(work);
}

void HMaintenance::RefreshCompatibilityTable() {
  HCompatibilityTable& table = HCompatibilityTable::Instance();
  table.SetValue(0xF058, "T7");
  static constexpr int32_t kInstalled[] = {
      0xF000, 0xF054, 0xF059, 0xF0F0, 0xF0F1, 0xF0F2, 0xF0F3, 0xF0F4, 0xF0F5, 0xF0F6, 0xF0F8,
      0xF074, 0xF076, 0xF077, 0xF079, 0xF07B, 0xF07C, 0xF07D, 0xF088, 0xF081, 0xF022, 0xF023,
      0xF01D, 0xF01F, 0xF087, 0xF086, 0xF084, 0xF08A, 0xF08B, 0xF01E, 0xF048, 0xF000};
  for (int32_t id : kInstalled) table.SetValue(id, HVersionItemManager::Instance().GetVersion(id));
}

void HMaintenance::ShowColourTestPictures() {
  const char* setting = HEnvironmentConfig::Instance().GetValue("COLOR_TEST_DATA_PATH");
  const std::string title = setting ? setting : "";
  if (title.empty() || !HFsObj().IsFileExist(title.c_str())) {
    ShowErrorBoxUi(Translate("No Color Test Data!"));
    return;
  }
  HObject sender;
  sender.SendMail(kMonitorTest, kMonitorTestFullScreen, 0, 1);
  sender.SendMail(kMonitorTest, kMonitorTestPictures, 0, reinterpret_cast<intptr_t>(title.c_str()));
}

bool HMaintenance::HandOverProductConfig(const std::string& path) {
  if (path.size() > 3 && HFsObj().IsFileExist(path.c_str())) {
    HObject sender;
    sender.SendMail(MAINTENANCE_SERVER_ID, kApplyProductConfigMail, 0, reinterpret_cast<intptr_t>(path.c_str()));
    return true;
  }
  ShowErrorBoxUi((path + " " + Translate("isn't existed.")).c_str());
  return false;
}

void HMaintenance::ChooseProductConfig() {
  auto* dlg = new HFileDialog(MODAL_CHOICE_DIALOG_ID, 0, 0, true, "PCF", nullptr, nullptr);
  const bool confirmed = dlg->DoModal() == DIALOG_OK;
  const std::string path = confirmed ? dlg->GetFilePathName() : std::string();
  delete dlg;
  if (confirmed) HandOverProductConfig(path);
}

void HMaintenance::ShowRegulationTypeDialog() {
  HSetLawTypeDlg dialog;
  dialog.DoModal();
}

void HMaintenance::ShowSystemInfoPage() { OpenSystemInfoPanel(); }

static bool IsUserDataFolder(const std::string& folder) {
  // "X:\\name...": never a drive's root, nothing that climbs out.
  if (folder.size() < 4 || folder[1] != ':' || folder[2] != '\\') return false;
  for (size_t at = 3; at <= folder.size();) {
    const size_t end = std::min(folder.find('\\', at), folder.size());
    const std::string part = folder.substr(at, end - at);
    if (part.empty() || part == "." || part == "..") return false;
    at = end + 1;
  }
  return true;
}

void HMaintenance::DeleteUserData() {
  if (!ShowConfirmBoxUi(Translate("Are you sure to delete user data?"), Translate("Confirm"), Translate("OK"),
                        Translate("Cancel")))
    return;
  PublishMail(kUserDataGoesMail, 0, 0);
  const char* setting = HEnvironmentConfig::Instance().GetValue("UserDataDir");
  std::string folder = setting && *setting ? setting : "D:\\T7\\USERDATA";
  while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  // Only the named folder goes: the file layer's walk does not leave it
  // through links, and a root or a climbing name is refused.
  HFsObj fs;
  bool ok = IsUserDataFolder(folder);
  if (ok) {
    // A link inside is not followed; the file layer refuses the folder
    // that held it, which leaves the deletion incomplete and says so.
    ok = HFileUtil::DeleteFolder(folder.c_str(), nullptr, nullptr) && !fs.IsDirectory(folder.c_str());
  }
  HLogFormat(ok ? HLogLevel::Info : HLogLevel::Warning, "The user data in %s %s.\n", folder.c_str(),
             ok ? "was deleted" : "could not be deleted");
  if (!ok) {
    ShowWarningBoxUi(Translate("Not to complete to delete user data,please check!"));
    return;
  }
  ShowMessageBoxUi(Translate("Completed to delete user data,please shut down!"), Translate("Information"));
  RaiseInterrupt(POWER_INTERRUPT_LINE);
}

void HMaintenance::OnMail(HMessage& r) {
  switch (r.mailId) {
    case MAINT_MAIL_UPDATE:
      RunUpdateCommand(static_cast<int32_t>(r.data));
      r.result = 0;
      return;
    case kRefreshCompatibilityMail:
      RefreshCompatibilityTable();
      return;
    case kColourTestMail:
      ShowColourTestPictures();
      return;
    case kKeyboardProgramMail:
      InstallKeyboardProgram();
      return;
    case MAINT_MAIL_ENTER:
      EnterMaintenance();
      return;
    case MAINT_MAIL_LEAVE:
      LeaveMaintenance(r);
      return;
    case MAINT_MAIL_SYSTEM_INFO:
      ShowSystemInfoPage();
      return;
    case MAINT_MAIL_MENU:
      ShowMenu();
      return;
    case kExportLogMail:
      if (!UserHolds(kLogRight)) {
        ShowErrorBoxUi(Translate("Permission denied!"));
        return;
      }
      ExportLogs(static_cast<int32_t>(r.data));
      return;
    case kCheckDatabaseMail:
      if (UserHolds(kCheckDatabaseRight)) CheckPatientDatabase();
      return;
    case kViewLogMail:
      ViewTextLog();
      return;
    case kDeleteUserDataMail:
      DeleteUserData();
      return;
    case kEnterWindowsMail:
      OpenComputerFolder(false);
      return;
    case kRegulationTypeMail:
      ShowRegulationTypeDialog();
      return;
    case MAINT_MAIL_PRODUCT_CONFIG:
      ChooseProductConfig();
      return;
    default:
      HObject::OnMail(r);
  }
}

// The engine's whole check on the default patient database. A damaged one
// is set aside and what still reads kept at the next start, the road the
// start-up check takes: others may hold the archive now.
void HMaintenance::CheckPatientDatabase() {
  HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
  HPatientArchives* archives = manager->GetDefaultArchives(nullptr);
  if (!archives) {
    ShowErrorBoxUi(Translate("The patient database cannot be opened."));
    return;
  }
  std::string fault;
  if (archives->CheckIntegrity(fault)) {
    ShowMessageBoxUi(Translate("The patient database passed its integrity check."), Translate("Information"));
  } else {
    const std::string question = std::string(Translate("The patient database is damaged:")) + " " + fault + "\n" +
                                 Translate("Set it aside and keep what still reads from it at the next start?");
    if (ShowConfirmBoxUi(question.c_str(), Translate("Confirm"), Translate("OK"), Translate("Cancel"))) {
      if (archives->MarkForRepair())
        ShowMessageBoxUi(Translate("The patient database is repaired when the system starts again."),
                         Translate("Information"));
      else
        ShowErrorBoxUi(Translate("The repair could not be prepared: the patient data folder cannot be written."));
    }
  }
  manager->ReleaseArchives(archives);
}

void RegisterMaintenanceFunctionItems() {
  HFuncItemCatalog& catalog = GetFuncItemCatalog();
  // Items other parts own (the file manager's among them) stay theirs.
  for (const MenuItem& m : kItems) {
    if (catalog.Exists(m.function)) continue;
    HFuncItem item;
    // Command items: the mail carries the row's own data and param.
    item.Set(m.function, 6, 0, m.receiver, m.mail, 0, m.data, m.param, m.name, 1, "", 0);
    catalog.AddItem(item);
  }
}

void RegisterMaintenancePage() { RegisterSetupPage({SETUP_FUNC_BATCH_UPDATE, HInMaintenancePanel::kId, "", &MakeMaintenancePage}); }
