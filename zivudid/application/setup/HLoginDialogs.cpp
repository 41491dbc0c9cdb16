#include "zivudid/application/setup/HLoginDialogs.h"

#include <vector>

#include "pal/HLog.h"
#include "src/kernel/HInputMails.h"
#include "src/kernel/HLoopMails.h"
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
