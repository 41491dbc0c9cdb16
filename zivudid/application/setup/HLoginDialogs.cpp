#include "zivudid/application/setup/HLoginDialogs.h"

#include <vector>

#include "pal/HLog.h"
#include "src/kernel/HInputMails.h"
#include "src/kernel/HLoopMails.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/preset/HSiteStores.h"
#include "zivudid/application/setup/HUserAccounts.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {
constexpr int32_t kScreenW = 1368, kScreenH = 768;

HEditText* MakePasswordEdit(HBaseDialog* dlg, HCtrlAbstractFactory* f, int32_t id, int32_t x, int32_t y, int32_t w,
                            int32_t h) {
  HEditText* e = f->CreateEditText(dlg, id, x, y, w, h);
  e->SetMaxLength(kLoginPasswordMax);
  e->SetMaskChar('*');
  e->SetText("");
  e->Show();
  return e;
}

void MakeLabel(HBaseDialog* dlg, HCtrlAbstractFactory* f, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h,
               const char* text) {
  HLabel* l = f->CreateLabel(dlg, id, x, y, w, h);
  l->SetText(Translate(text));
  l->Show();
}

void MakeButton(HBaseDialog* dlg, HCtrlAbstractFactory* f, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h,
                const char* text) {
  HButton* b = f->CreateButton(dlg, id, x, y, w, h);
  b->SetText(Translate(text));
  b->Show();
}

// The focus order of a dialog's controls, by id.
void SetFocusOrder(HBaseDialog* dialog, std::initializer_list<std::pair<int32_t, int32_t>> order) {
  for (const auto& [id, index] : order)
    if (auto* w = dynamic_cast<HGraphObject*>(dialog->FindChildById(id))) w->SetFocusIndex(index);
}

std::string SelectedName(HComboBox* combo) {
  const int16_t i = combo->GetCurSel();
  if (i < 0 || i >= combo->GetCount()) return {};
  const char* t = combo->GetItemText(i);
  return t ? t : "";
}

void FillNames(HComboBox* combo, const std::vector<HUser>& users) {
  combo->DeleteAllItems();
  int16_t n = 0;
  for (const HUser& u : users) {
    combo->InsertItem(u.GetName().c_str(), n, n, nullptr, 0);
    ++n;
  }
}

void WrongPassword(HEditText* edit, const std::string& name) {
  ShowErrorBoxUi(Translate("Password Error."));
  (void)name;
  edit->SetText("");
  edit->TakeFocus(0);
}
}  // namespace

// ------------------------------------------------------------- ordinary

HLoginUserDlg::HLoginUserDlg() : HBaseDialog(nullptr, 0, 0, 0, kWidth, kHeight, GetDialogFactory(0)) {
  CreateChildMailQueue(32);
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  SetTitle(Translate("Login"));
  MakeLabel(this, f, LOGIN_PASSWORD_LABEL, 20, 87, 90, 43, "Password:");
  MakeLabel(this, f, LOGIN_NAME_LABEL, 20, 40, 90, 43, "User Name:");
  MakeButton(this, f, LOGIN_EMERGENCY, 200, 140, 120, 43, "Emergency");
  m_combo = f->CreateComboBox(this, LOGIN_NAME_COMBO, 120, 40, 181, 43);
  m_combo->Show();
  m_password = MakePasswordEdit(this, f, LOGIN_PASSWORD_EDIT, 120, 87, 181, 43);
  MakeButton(this, f, LOGIN_OK, 40, 140, 113, 38, "Login");
  const struct {
    int32_t id, order;
  } focus[] = {{LOGIN_NAME_COMBO, 1}, {LOGIN_PASSWORD_EDIT, 2}, {LOGIN_OK, 3}, {LOGIN_EMERGENCY, 4}};
  for (const auto& o : focus)
    if (HGraphObject* w = dynamic_cast<HGraphObject*>(FindChildById(o.id))) w->SetFocusIndex(o.order);
  SetInitialFocus(m_password);
  MoveTo((kScreenW - GetWidth()) / 2, (kScreenH - GetHeight()) / 2);
  const intptr_t last = SendMail(ADMIN_PRESET_ID, MAIL_ADMIN_LAST_LOGIN, ADMIN_GET, 0);
  m_lastLogin = last ? reinterpret_cast<const char*>(last) : "Admin";
  ReloadUsers(false);
}

void HLoginUserDlg::ReloadUsers(bool includeServiceRoles) {
  std::vector<HUser> users;
  HUserCollection::Instance().CopyUsers(users, includeServiceRoles);
  FillNames(m_combo, users);
  int16_t pick = -1;
  for (size_t i = 0; i < users.size(); ++i)
    if (users[i].GetName() == m_lastLogin) pick = static_cast<int16_t>(i);
  // On a refill the first entry is taken when the last name is not listed.
  if (pick < 0 && includeServiceRoles && !users.empty()) pick = 0;
  if (pick >= 0) m_combo->SetCurSel(pick);
}

void HLoginUserDlg::Remember(const std::string& name) {
  if (name != m_lastLogin) SendMail(ADMIN_PRESET_ID, MAIL_ADMIN_LAST_LOGIN, ADMIN_SET, reinterpret_cast<intptr_t>(name.c_str()));
}

void HLoginUserDlg::PressEmergency() {
  m_result = kEmergencyAccount;
  HLogLine(HLogLevel::Warning, "The Emergency account was used to log in.\n");
  Remember(m_result);
  EndDialog(DIALOG_OK);
}

void HLoginUserDlg::PressLogin() {
  const std::string name = SelectedName(m_combo);
  if (name.empty()) return;
  HUserCollection& users = HUserCollection::Instance();
  const bool accepted = name == kEmergencyAccount || users.CheckPassword(name, m_password->GetText());
  if (!accepted) {
    WrongPassword(m_password, name);
    return;
  }
  // An account without a password yet (the built-in ones start so unless
  // the configuration gives theirs) is let in only once it has one: the
  // empty password is never taken for a login.
  if (name != kEmergencyAccount && users.CheckPassword(name, "")) {
    HResetPasswordDlg first(name, "Set Password");
    if (first.DoModal() != RESET_OK) {
      m_password->SetText("");
      return;
    }
  }
  if (name == kEmergencyAccount) HLogLine(HLogLevel::Warning, "The Emergency account was used to log in.\n");
  m_result = name;
  HUser u;
  if (users.GetUser(name, u) && !HRoleCollection::Instance().IsReserved(u.GetRole())) Remember(name);
  EndDialog(DIALOG_OK);
}

void HLoginUserDlg::OnMail(HMessage& r) {
  switch (r.mailId) {
    // A login cannot be closed, confirmed or selected away.
    case INPUT_MAIL_CLOSE:
    case INPUT_MAIL_SELECT:
    case DLG_MAIL_OK:
      MarkHandled(r);
      return;
    case POWER_MAIL_OFF:
      m_result.clear();
      EndDialog(DIALOG_CANCEL);
      r.result = 1;
      return;
    default:
      HWidget::OnMail(r);
  }
}

void HLoginUserDlg::OnBroadcast(HMessage& r) {
  if (r.mailId == INPUT_MAIL_CLOSE) return;
  HBaseDialog::OnBroadcast(r);
}

void HLoginUserDlg::OnChildMail(HChildMessage& r) {
  if (r.mailId == WN_CLICK && r.senderId == LOGIN_OK) {
    PressLogin();
    return;
  }
  if (r.mailId == WN_CLICK && r.senderId == LOGIN_EMERGENCY) {
    PressEmergency();
    return;
  }
  // The dialog's own OK and cancel paths do not end a login.
  if (r.mailId == WN_CLICK && (r.senderId == DIALOG_OK_ID || r.senderId == DIALOG_CANCEL_ID)) return;
  HBaseDialog::OnChildMail(r);
}

// -------------------------------------------------------------- service

HHiddenLoginUserDlg::HHiddenLoginUserDlg() : HBaseDialog(nullptr, 0, 0, 0, kWidth, kHeight, GetDialogFactory(0)) {
  CreateChildMailQueue(32);
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  SetTitle(Translate("Login"));
  MakeButton(this, f, SVC_LOGIN_CANCEL, 210, 126, 113, 38, "Cancel");
  MakeButton(this, f, SVC_LOGIN_OK, 36, 126, 113, 38, "Login");
  MakeLabel(this, f, SVC_LOGIN_NAME_LABEL, 20, 40, 111, 23, "User Name:");
  m_combo = f->CreateComboBox(this, SVC_LOGIN_NAME_COMBO, 160, 40, 180, 23);
  m_combo->Show();
  MakeLabel(this, f, SVC_LOGIN_PASSWORD_LABEL, 20, 83, 111, 23, "Password:");
  m_password = MakePasswordEdit(this, f, SVC_LOGIN_PASSWORD_EDIT, 160, 83, 180, 23);
  SetInitialFocus(m_password);
  MoveTo((kScreenW - GetWidth()) / 2, (kScreenH - GetHeight()) / 2);
  std::vector<HUser> all, service;
  HUserCollection::Instance().CopyUsers(all, true);
  for (const HUser& u : all)
    if (HRoleCollection::Instance().IsReserved(u.GetRole())) service.push_back(u);
  FillNames(m_combo, service);
  if (!service.empty()) m_combo->SetCurSel(0);
}

void HHiddenLoginUserDlg::PressLogin() {
  const std::string name = SelectedName(m_combo);
  if (name.empty()) return;
  if (!HUserCollection::Instance().CheckPassword(name, m_password->GetText())) {
    WrongPassword(m_password, name);
    return;
  }
  m_result = name;
  EndDialog(DIALOG_OK);
}

void HHiddenLoginUserDlg::OnCancel() {
  m_result.clear();
  EndDialog(SVC_LOGIN_CANCEL);
}

void HHiddenLoginUserDlg::OnChildMail(HChildMessage& r) {
  if (r.mailId == WN_CLICK && r.senderId == SVC_LOGIN_OK) {
    PressLogin();
    return;
  }
  if (r.mailId == WN_CLICK && r.senderId == SVC_LOGIN_CANCEL) {
    OnCancel();
    return;
  }
  HBaseDialog::OnChildMail(r);
}

// ------------------------------------------------------------------ hook

std::string HKT30LoginUI::Login() {
  auto* dlg = new HLoginUserDlg();
  m_dialog = dlg;
  dlg->DoModal();
  std::string name = dlg->GetResultName();
  m_dialog = nullptr;
  delete dlg;
  return name;
}

void HKT30LoginUI::RefreshUsers(bool includeServiceRoles) {
  if (m_dialog) m_dialog->ReloadUsers(includeServiceRoles);
}

// ------------------------------------------------------------ accounts

bool HTextLengthRule::Check(const std::string& text, const char* label) const {
  const auto n = static_cast<int64_t>(text.size());
  const char* wrong = n == 0 ? " should not be empty" : n < minimum ? " is too short" : n > maximum ? " is too long" : nullptr;
  if (!wrong) return true;
  ShowErrorBoxUi((std::string(label) + Translate(wrong)).c_str());
  return false;
}

namespace {
std::string TextOf(HEditText* edit) { return edit && edit->GetText() ? edit->GetText() : ""; }

void ClearEdits(std::initializer_list<HEditText*> edits) {
  for (HEditText* e : edits) e->SetText("");
}

// The new password and its confirmation, checked; the edits are emptied on
// a mismatch.
bool NewPasswordAccepted(HEditText* password, HEditText* confirm) {
  if (TextOf(password) != TextOf(confirm)) {
    ShowErrorBoxUi(Translate("Two passwords are inconsistent!"));
    ClearEdits({password, confirm});
    return false;
  }
  return true;
}
}  // namespace

HAddUserDlg::HAddUserDlg() : HBaseDialog(nullptr, 0, 0, 0, kWidth, kHeight, GetDialogFactory(0)) {
  CreateChildMailQueue(32);
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  SetTitle(Translate("Adding New User"));
  MakeLabel(this, f, 0x8000, 30, 200, 140, 43, "User Role");
  MakeLabel(this, f, 0x8001, 30, 146, 140, 43, "Confirm Password");
  MakeLabel(this, f, 0x8002, 30, 93, 140, 43, "Password");
  MakeLabel(this, f, 0x8003, 30, 40, 140, 43, "User Name");
  MakeLabel(this, f, 0x8004, 30, 250, 400, 43, "Note: The password must consist of 6-16 characters");
  m_password = MakePasswordEdit(this, f, ADD_USER_PASSWORD, 180, 93, 221, 43);
  m_confirm = MakePasswordEdit(this, f, ADD_USER_CONFIRM, 180, 146, 221, 43);
  m_role = f->CreateComboBox(this, ADD_USER_ROLE, 180, 200, 221, 43);
  for (const HRoleRow& r : RoleTable())
    if (!r.reserved) m_role->InsertItem(Translate(r.name), -1, 0, nullptr, 0);
  m_role->SetCurSel(0);
  m_role->Show();
  MakeButton(this, f, ADD_USER_OK, 60, 300, 113, 43, "OK");
  MakeButton(this, f, ADD_USER_CANCEL, 250, 300, 113, 43, "Cancel");
  m_name = f->CreateEditText(this, ADD_USER_NAME, 180, 40, 221, 43);
  m_name->SetMaxLength(kAccountNameRule.maximum + 1);
  m_name->Show();
  SetFocusOrder(this, {{ADD_USER_NAME, 1}, {ADD_USER_PASSWORD, 2}, {ADD_USER_CONFIRM, 3},
                       {ADD_USER_ROLE, 4}, {ADD_USER_OK, 5}, {ADD_USER_CANCEL, 6}});
  SetInitialFocus(m_name);
  MoveTo((kScreenW - GetWidth()) / 2, (kScreenH - GetHeight()) / 2);
}

bool HAddUserDlg::Validate() {
  const std::string name = TextOf(m_name);
  if (HUserCollection::Instance().Exists(name)) {
    ShowErrorBoxUi(Translate("User name has existed !"));
    return false;
  }
  if (!kAccountNameRule.Check(name, Translate("User name"))) {
    ClearEdits({m_name});
    return false;
  }
  if (!kPasswordRule.Check(TextOf(m_password), Translate("Password"))) {
    ClearEdits({m_password, m_confirm});
    return false;
  }
  if (!NewPasswordAccepted(m_password, m_confirm)) return false;
  if (m_role->GetCurSel() < 0) {
    ShowErrorBoxUi(Translate("Please choose a user type !"));
    return false;
  }
  return true;
}

void HAddUserDlg::AcceptEntries() {
  if (!Validate()) return;
  const char* chosen = m_role->GetItemText(m_role->GetCurSel());
  std::string role;
  for (const HRoleRow& r : RoleTable())
    if (role.empty() && chosen && std::string(Translate(r.name)) == chosen) role = r.name;
  const std::string name = TextOf(m_name);
  // The store keeps only the password's hash; the typed text goes with the edits.
  const HUser record(name, TextOf(m_password), role, MakeProfilePath(name), false);
  ClearEdits({m_password, m_confirm});
  if (!HUserCollection::Instance().AddUser(record)) {
    ShowErrorBoxUi(Translate("Saving Failed"));
    return;
  }
  m_added = name;
  EndDialog(ADD_USER_OK);
}

void HAddUserDlg::OnChildMail(HChildMessage& r) {
  if (r.mailId != WN_CLICK) return;
  if (r.senderId == ADD_USER_OK) AcceptEntries();
  else if (r.senderId == ADD_USER_CANCEL) EndDialog(ADD_USER_CANCEL);
}

HResetPasswordForceDlg::HResetPasswordForceDlg(std::string name)
    : HBaseDialog(nullptr, 0, 0, 0, kWidth, kHeight, GetDialogFactory(0)), m_account(std::move(name)) {
  CreateChildMailQueue(32);
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  SetTitle(Translate("Reset Password"));
  m_new = MakePasswordEdit(this, f, RESET_FORCE_NEW, 200, 40, 221, 43);
  m_confirm = MakePasswordEdit(this, f, RESET_FORCE_CONFIRM, 200, 103, 221, 43);
  MakeLabel(this, f, 0x8002, 20, 40, 160, 43, "New Password");
  MakeLabel(this, f, 0x8003, 20, 103, 160, 43, "Confirm New Password");
  MakeLabel(this, f, 0x8004, 20, 163, 400, 43, "Note: The password must consist of 6-16 characters");
  MakeButton(this, f, RESET_FORCE_CANCEL, 260, 229, 113, 43, "Cancel");
  MakeButton(this, f, RESET_FORCE_OK, 70, 229, 113, 43, "OK");
  SetFocusOrder(this, {{RESET_FORCE_NEW, 1}, {RESET_FORCE_CONFIRM, 2}, {RESET_FORCE_OK, 3}, {RESET_FORCE_CANCEL, 4}});
  SetInitialFocus(m_new);
  MoveTo((kScreenW - GetWidth()) / 2, (kScreenH - GetHeight()) / 2);
}

void HResetPasswordForceDlg::OnChildMail(HChildMessage& r) {
  if (r.mailId != WN_CLICK) return;
  if (r.senderId == RESET_FORCE_CANCEL) {
    EndDialog(RESET_FORCE_CANCEL);
    return;
  }
  if (r.senderId != RESET_FORCE_OK) return;
  if (!kPasswordRule.Check(TextOf(m_new), Translate("Password"))) return;
  if (!NewPasswordAccepted(m_new, m_confirm)) return;
  const std::string password = TextOf(m_new);
  ClearEdits({m_new, m_confirm});
  if (!HUserCollection::Instance().SetPassword(m_account, password)) {
    ShowErrorBoxUi(Translate("Saving Failed"));
    return;
  }
  ShowMessageBoxUi(Translate("New password accepted"), Translate("Password changed"));
  EndDialog(RESET_FORCE_OK);
}

namespace {
void MakeText(HBaseDialog* dlg, HCtrlAbstractFactory* f, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h,
              const std::string& text) {
  HMultiText* t = f->CreateMultiText(dlg, id, x, y, w, h);
  t->SetText(text.c_str());
  t->Show();
}
}  // namespace

HResetPasswordDlg::HResetPasswordDlg(std::string name, const char* title)
    : HBaseDialog(nullptr, 0, 0, 0, kWidth, kHeight, GetDialogFactory(0)), m_account(std::move(name)) {
  CreateChildMailQueue(32);
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  SetTitle(Translate(title));
  m_current = MakePasswordEdit(this, f, RESET_CURRENT, 190, 80, 181, 23);
  m_new = MakePasswordEdit(this, f, RESET_NEW, 190, 120, 181, 23);
  m_confirm = MakePasswordEdit(this, f, RESET_CONFIRM, 190, 160, 181, 23);
  MakeButton(this, f, RESET_CANCEL, 237, 250, 113, 38, "Cancel");
  MakeLabel(this, f, 0x8004, 30, 200, 350, 23, "Note: The password must consist of 6-16 characters");
  MakeButton(this, f, RESET_OK, 50, 250, 113, 38, "OK");
  MakeLabel(this, f, 0x8006, 30, 160, 150, 23, "Confirm New Password");
  MakeLabel(this, f, 0x8007, 30, 120, 150, 23, "New Password");
  HLabel* who = f->CreateLabel(this, 0x8008, 30, 40, 341, 23);
  who->SetText((std::string(Translate("User name:")) + " " + m_account).substr(0, 63).c_str());
  who->Show();
  MakeLabel(this, f, 0x8009, 30, 80, 150, 23, "Current Password");
  SetFocusOrder(this, {{RESET_CURRENT, 1}, {RESET_NEW, 2}, {RESET_CONFIRM, 3}, {RESET_OK, 4}, {RESET_CANCEL, 5}});
  SetInitialFocus(m_current);
  s_open = this;
  MoveTo((kScreenW - GetWidth()) / 2, (kScreenH - GetHeight()) / 2);
}

void HResetPasswordDlg::AcceptEntries() {
  HUserCollection& users = HUserCollection::Instance();
  if (!users.CheckPassword(m_account, TextOf(m_current))) {
    HLogFormat(HLogLevel::Warning, "A password change of %s was refused: the current password did not match.\n",
               m_account.c_str());
    ShowErrorBoxUi(Translate("Original password is incorrect!"));
    ClearEdits({m_current});
    return;
  }
  if (!kPasswordRule.Check(TextOf(m_new), Translate("Password"))) {
    ClearEdits({m_new, m_confirm});
    return;
  }
  if (!NewPasswordAccepted(m_new, m_confirm)) return;
  const std::string password = TextOf(m_new);
  ClearEdits({m_current, m_new, m_confirm});
  if (!users.SetPassword(m_account, password)) {
    ShowErrorBoxUi(Translate("Saving Failed"));
    return;
  }
  HLogFormat(HLogLevel::Info, "The account %s changed its password.\n", m_account.c_str());
  ShowMessageBoxUi(Translate("New password accepted"), Translate("Password changed"));
  EndDialog(RESET_OK);
}

void HResetPasswordDlg::OnChildMail(HChildMessage& r) {
  if (r.mailId != WN_CLICK) return;
  if (r.senderId == RESET_OK) AcceptEntries();
  else if (r.senderId == RESET_CANCEL) EndDialog(RESET_CANCEL);
}

HSessionMngDlg::HSessionMngDlg(const std::string& text)
    : HBaseDialog(nullptr, 0, 0, 0, kWidth, kHeight, GetDialogFactory(0)) {
  CreateChildMailQueue(32);
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  SetTitle(Translate("Session Manage"));
  MakeText(this, f, SESSION_TEXT, 20, 30, 450, 101, text);
  MakeButton(this, f, SESSION_CHANGE_USER, 20, 153, 130, 38, "Change User");
  MakeButton(this, f, SESSION_CHANGE_PASSWORD, 180, 153, 130, 38, "Change Password");
  MakeButton(this, f, SESSION_CANCEL, 340, 153, 130, 38, "Cancel");
  SetFocusOrder(this, {{SESSION_CHANGE_USER, 1}, {SESSION_CHANGE_PASSWORD, 2}, {SESSION_CANCEL, 3}});
  s_open = this;
  MoveTo((kScreenW - GetWidth()) / 2, (kScreenH - GetHeight()) / 2);
}

void HSessionMngDlg::ChangePassword() {
  const auto* user = reinterpret_cast<const HUser*>(SendMail(LOGIN_MANAGER_ID, SESSION_MAIL_CURRENT_USER, 0, 0));
  if (!user) return;
  if (user->GetName() == kEmergencyAccount) {
    ShowErrorBoxUi(Translate("Emergency user should not be edited"));
    return;
  }
  HResetPasswordDlg dialog(user->GetName());
  dialog.DoModal();
}

void HSessionMngDlg::OnChildMail(HChildMessage& r) {
  if (r.mailId != WN_CLICK) return;
  if (r.senderId == SESSION_CHANGE_PASSWORD) ChangePassword();
  else if (r.senderId == SESSION_CHANGE_USER || r.senderId == SESSION_CANCEL) EndDialog(r.senderId);
}

HSessionMngDlgLogout::HSessionMngDlgLogout(const std::string& text)
    : HBaseDialog(nullptr, 0, 0, 0, kWidth, kHeight, GetDialogFactory(0)) {
  CreateChildMailQueue(32);
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  SetTitle(Translate("Session Manage"));
  MakeButton(this, f, SESSION_LOGOUT_BUTTON, 60, 150, 113, 38, "Logout");
  MakeButton(this, f, SESSION_LOGOUT_CANCEL, 237, 150, 113, 38, "Cancel");
  MakeText(this, f, SESSION_LOGOUT_TEXT, 20, 30, 371, 101, text);
  s_open = this;
  MoveTo((kScreenW - GetWidth()) / 2, (kScreenH - GetHeight()) / 2);
}

void HSessionMngDlgLogout::OnChildMail(HChildMessage& r) {
  if (r.mailId != WN_CLICK) return;
  if (r.senderId == SESSION_LOGOUT_CANCEL) {
    EndDialog(SESSION_LOGOUT_CANCEL);
  } else if (r.senderId == SESSION_LOGOUT_BUTTON &&
             ShowConfirmBoxUi(Translate("Logout?"), Translate("End Session"), Translate("OK"), Translate("Cancel"))) {
    EndDialog(SESSION_LOGOUT_BUTTON);
  }
}

HResetPasswordDlg::~HResetPasswordDlg() {
  if (s_open == this) s_open = nullptr;
}

HSessionMngDlg::~HSessionMngDlg() {
  if (s_open == this) s_open = nullptr;
}

HSessionMngDlgLogout::~HSessionMngDlgLogout() {
  if (s_open == this) s_open = nullptr;
}
