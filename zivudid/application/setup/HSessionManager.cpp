#include "zivudid/application/setup/HSessionManager.h"

#include <string>

#include "pal/HLog.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HInterrupt.h"
#include "zivudid/application/preset/HSiteStores.h"
#include "zivudid/application/setup/HLoginDialogs.h"
#include "zivudid/application/setup/HUserAccounts.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/ui/HShell.h"

namespace {
// Guards the mails that open dialogs while one of them runs.
int32_t g_busy = 0;
struct BusyScope {
  BusyScope() { ++g_busy; }
  ~BusyScope() { --g_busy; }
};

constexpr const char* kAdmin = "Admin";
constexpr int32_t kRightSwitchLogin = 1, kRightManageAccounts = 3;

std::string Setting(const char* key) {
  const char* v = HEnvironmentConfig::Instance().GetValue(key);
  return v ? v : "";
}
}  // namespace

HSessionManager::HSessionManager(HObject* parent, std::unique_ptr<HLoginUI> loginUI)
    : HObject(parent, kId), m_loginUI(std::move(loginUI)) {
  Initialize();
  const struct {
    int32_t function, kind, mail;
    const char* name;
  } items[] = {{SESSION_FUNC_MANAGE, 21, SESSION_MAIL_SESSION_DIALOG, "Session Manage"},
               {SESSION_FUNC_CLEAR_ADMIN_PASSWORD, 6, SESSION_MAIL_CLEAR_ADMIN_PASSWORD, ""},
               {SESSION_FUNC_SERVICE_LOGIN, 6, SESSION_MAIL_SERVICE_LOGIN, ""}};
  HFuncItemCatalog& catalog = GetFuncItemCatalog();
  for (const auto& i : items) {
    if (catalog.Exists(i.function)) continue;
    HFuncItem item;
    item.Set(i.function, i.kind, 0, kId, i.mail, 0, 0, 0, i.name, 0, "", 0);
    catalog.AddItem(item);
  }
  m_loginOption = SendMail(ADMIN_PRESET_ID, MAIL_ADMIN_LOGIN_OPTION, ADMIN_GET, 0) != 0;
}

HSessionManager::~HSessionManager() {
  // The store holds our encryptor and hook: it goes with them.
  if (m_initialized) HUserCollection::Reset();
}

void HSessionManager::Initialize() {
  const std::string path = Setting("USER_COLLECTION_PATH");
  if (m_initialized) return;
  if (!m_loginUI) m_loginUI = std::make_unique<HKT30LoginUI>();
  m_encryptor = std::make_unique<HPbkdf2Encryptor>();
  for (const HRoleRow& row : RoleTable()) HRoleCollection::Instance().AddRole(row.name, row.rights, row.reserved);
  HUserCollection::Install(path, m_encryptor.get(), m_loginUI.get());
  m_initialized = true;
  HUserCollection& users = HUserCollection::Instance();
  const struct {
    const char* name;
    const char* role;
    const char* setting;
  } builtIn[] = {{kAdmin, "Administrator", kAdminPasswordSetting},
                 {kEmergencyAccount, "Operator", kEmergencyPasswordSetting}};
  for (const auto& b : builtIn)
    if (!users.Exists(b.name)) users.AddUser(HUser(b.name, Setting(b.setting), b.role, MakeProfilePath(b.name), false));
  users.SetReserved(kEmergencyAccount, true);
}

bool HSessionManager::HasRight(int32_t right) const {
  if (m_sessionActive) return HCurrentUser::Instance().HasRight(right);
  if (m_loginOption) return false;
  return right == 0 || right == 2;
}

const void* HSessionManager::GetCurrentUser() const {
  if (m_loginOption) return m_sessionActive ? HCurrentUser::Instance().Get() : nullptr;
  return HUserCollection::Instance().FindUser(kEmergencyAccount);
}

void HSessionManager::RecordLogin() {
  m_sessionActive = true;
  GetCurrentDateTimeRaw(m_loginDate, m_loginTime);
  const HUser* u = HCurrentUser::Instance().Get();
  if (u) HLogFormat(HLogLevel::Info, "The account %s logged in.\n", u->GetName().c_str());
  if (m_loginOption && u) PublishMail(SESSION_MAIL_LOGGED_IN, 0, reinterpret_cast<intptr_t>(u->GetName().c_str()));
}

bool IsServiceSession() {
  const HUser* user = HCurrentUser::Instance().Get();
  // Rows 2 on of the role table are the service roles.
  return user && RoleRowOf(user->GetRole()) >= 2;
}

void HSessionManager::Logout() {
  m_sessionActive = false;
  HCurrentUser::Instance().Logout();
  SetServiceShellAllowed(false);
  m_loginDate = m_loginTime = 0;
  if (m_loginOption) PublishMail(SESSION_MAIL_LOGGED_OUT, 0, 0);
}

void HSessionManager::StartupLogin() {
  BusyScope busy;
  if (!m_loginOption || m_sessionActive) return;
  HCurrentUser::Instance().LoginInteractive();
  if (HCurrentUser::Instance().Get()) RecordLogin();
}

void HSessionManager::ServiceLogin() {
  if (m_loginUI && m_loginUI->IsOpen()) {
    m_loginUI->RefreshUsers(true);
    return;
  }
  if (g_busy || m_sessionActive) return;
  BusyScope busy;
  auto* dlg = new HHiddenLoginUserDlg();
  dlg->DoModal();
  const std::string name = dlg->GetResultName();
  delete dlg;
  HCurrentUser::Instance().LoginAs(name);
  if (!HCurrentUser::Instance().Get()) return;
  m_sessionActive = true;
  SetServiceShellAllowed(IsServiceSession());
  GetCurrentDateTimeRaw(m_loginDate, m_loginTime);
  HLogFormat(HLogLevel::Info, "The service account %s logged in.\n", name.c_str());
  if (m_loginOption) PublishMail(SESSION_MAIL_LOGGED_IN, 0, reinterpret_cast<intptr_t>(HCurrentUser::Instance().Get()->GetName().c_str()));
}

int32_t HSessionManager::SetLoginEnabled(bool on) {
  const char* denied = "Permission denied! Please login as an Administrator.";
  if (on == m_loginOption) {
    ShowErrorBoxUi(Translate("Preset Data Changed. This option will take effect after restart."));
    return 0;
  }
  if (!on) {
    if (!m_sessionActive || !HCurrentUser::Instance().HasRight(kRightSwitchLogin)) {
      ShowErrorBoxUi(Translate(denied));
      return 0;
    }
    Logout();
    m_loginOption = false;
    return 1;
  }
  if (m_sessionActive) {
    ShowErrorBoxUi(Translate("Permission denied! Please logout first."));
    return 0;
  }
  HCurrentUser::Instance().LoginInteractive();
  if (!HCurrentUser::Instance().Get()) return 0;
  RecordLogin();
  if (HCurrentUser::Instance().HasRight(kRightSwitchLogin)) {
    m_loginOption = true;
    return 1;
  }
  Logout();
  ShowErrorBoxUi(Translate(denied));
  return 0;
}

void HSessionManager::ClearAdminPassword() {
  // Only whoever may manage the login or the accounts, or a service
  // session, may take the administrator's password away.
  const bool service = m_sessionActive && HCurrentUser::Instance().Get() &&
                       HRoleCollection::Instance().IsReserved(HCurrentUser::Instance().Get()->GetRole());
  if (!(m_sessionActive && (HasRight(kRightSwitchLogin) || HasRight(kRightManageAccounts))) && !service) {
    HLogLine(HLogLevel::Warning, "Clearing the Admin password was refused: no session with the right to do it.\n");
    ShowErrorBoxUi(Translate("Permission denied!"));
    return;
  }
  if (!ShowConfirmBoxUi(Translate("Clear user admin's password?"), Translate("Clear Password"), Translate("OK"),
                        Translate("Cancel")))
    return;
  const bool saved = HUserCollection::Instance().SetPassword(kAdmin, "");
  HLogFormat(HLogLevel::Warning, "The Admin password was cleared by %s%s.\n",
             HCurrentUser::Instance().Get() ? HCurrentUser::Instance().Get()->GetName().c_str() : "?",
             saved ? "" : " (the user file could not be written)");
  ShowMessageBoxUi(Translate("Password cleared"), Translate("Clear Password"));
}

void HSessionManager::ShowSessionDialog() {
  const HUser* u = HCurrentUser::Instance().Get();
  if (!u) return;
  BusyScope busy;
  HDate date;
  HTime time;
  GetCurrentDate(date);
  GetCurrentTime(time);
  char when[64] = {};
  FormatDateAndTimeText(HDateTime(date, time), when, sizeof when);
  const std::string text =
      std::string(Translate("\nCurrent User:  ")) + u->GetName() + Translate(",  login at  ") + when;
  if (m_loginOption) {
    HSessionMngDlg dialog(text);
    if (dialog.DoModal() == SESSION_CHANGE_USER) {
      Logout();
      if (m_loginOption && !m_sessionActive) {
        HCurrentUser::Instance().LoginInteractive();
        if (HCurrentUser::Instance().Get()) RecordLogin();
      }
    }
    return;
  }
  HSessionMngDlgLogout dialog(text);
  if (dialog.DoModal() == SESSION_LOGOUT_BUTTON) Logout();
}

void HSessionManager::OnMail(HMessage& r) {
  switch (r.mailId) {
    case SESSION_MAIL_CLEAR_ADMIN_PASSWORD:
      ClearAdminPassword();
      return;
    case SESSION_MAIL_CURRENT_USER:
      r.result = reinterpret_cast<intptr_t>(GetCurrentUser());
      return;
    case SESSION_MAIL_STARTUP_LOGIN:
      if (g_busy) return;
      StartupLogin();
      r.result = 1;
      return;
    case SESSION_MAIL_HAS_RIGHT:
      r.result = HasRight(static_cast<int32_t>(r.data)) ? 1 : 0;
      return;
    case SESSION_MAIL_SESSION_DIALOG:
      if (!g_busy) ShowSessionDialog();
      return;
    case SESSION_MAIL_SET_LOGIN:
      r.result = SetLoginEnabled(r.data != 0);
      return;
    case SESSION_MAIL_SERVICE_LOGIN:
      ServiceLogin();
      return;
    default:
      return;
  }
}
