#pragma once
// Logging in through the program's own login dialog in a whole-program test.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "src/kernel/HLoopMails.h"
#include "src/kernel/HObject.h"
#include "zivudid/application/patient/HExamListColumns.h"
#include "zivudid/application/setup/HLoginDialogs.h"
#include "zivudid/application/setup/HSessionManager.h"
#include "zivudid/application/setup/HUserAccounts.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HEditText.h"

// Picks the account in a login dialog, types its password and presses
// Login; a test never stays in the dialog's loop, so an account not offered
// or refused ends it.
template <class Dialog>
void AnswerLogin(Dialog& dialog, const std::string& name, const std::string& password) {
  HComboBox* names = dialog.GetCombo();
  bool listed = false;
  for (int16_t i = 0; i < names->GetCount(); ++i)
    if (const char* text = names->GetItemText(i); text && name == text) {
      names->SetCurSel(i);
      listed = true;
    }
  if (!listed) {
    ADD_FAILURE() << name << " is not offered";
    dialog.EndDialog(DIALOG_CANCEL);
    return;
  }
  dialog.GetPasswordEdit()->SetText(password.c_str());
  dialog.PressLogin();
  if (dialog.IsRunning()) {
    ADD_FAILURE() << name << " was refused";
    dialog.EndDialog(DIALOG_CANCEL);
  }
}

// Logs in through the program's own login dialog the next time it runs;
// what the patient side knew while it was open is noted.
class LoginThroughTheDialog : public HObject {
 public:
  LoginThroughTheDialog(HObject* parent, std::string name, std::string password)
      : HObject(parent, HObject::AutoId{}), m_name(std::move(name)), m_password(std::move(password)) {
    SubscribeMail(LOOP_MAIL_IDLE, ANY_SENDER);
  }
  ~LoginThroughTheDialog() override { UnsubscribeMail(LOOP_MAIL_IDLE, ANY_SENDER); }
  void OnMail(HMessage& r) override {
    auto* sessions = dynamic_cast<HSessionManager*>(FindObjectById(LOGIN_MANAGER_ID));
    auto* ui = sessions ? dynamic_cast<HKT30LoginUI*>(sessions->GetLoginUI()) : nullptr;
    HLoginUserDlg* dialog = ui ? ui->GetDialog() : nullptr;
    if (r.mailId != LOOP_MAIL_IDLE || done || !dialog || !dialog->IsRunning()) return;
    userWhileAsked = HPatientSessionManager::CurrentUser();
    mayModifyWhileAsked = HPatientSessionManager::UserMayModify();
    done = true;
    // No name: the user turns the login down.
    if (m_name.empty()) {
      dialog->EndDialog(DIALOG_CANCEL);
      return;
    }
    AnswerLogin(*dialog, m_name, m_password);
  }
  bool done = false;
  std::string userWhileAsked = "unset";
  bool mayModifyWhileAsked = true;

 private:
  std::string m_name, m_password;
};

// Answers the service login's own dialog (the session manager's service
// login) with an account of a service role, once it shows.
class ServiceLoginThroughTheDialog : public HObject {
 public:
  ServiceLoginThroughTheDialog(HObject* parent, std::string name, std::string password)
      : HObject(parent, HObject::AutoId{}), m_name(std::move(name)), m_password(std::move(password)) {
    SubscribeMail(DLG_MAIL_SHOWN, ANY_SENDER);
    SubscribeMail(LOOP_MAIL_IDLE, ANY_SENDER);
  }
  ~ServiceLoginThroughTheDialog() override {
    UnsubscribeMail(DLG_MAIL_SHOWN, ANY_SENDER);
    UnsubscribeMail(LOOP_MAIL_IDLE, ANY_SENDER);
  }
  void OnMail(HMessage& r) override {
    if (r.mailId == DLG_MAIL_SHOWN) {
      if (auto* dialog = dynamic_cast<HHiddenLoginUserDlg*>(r.sender)) m_dialog = dialog;
      return;
    }
    if (r.mailId != LOOP_MAIL_IDLE || done || !m_dialog || !m_dialog->IsRunning()) return;
    done = true;
    AnswerLogin(*m_dialog, m_name, m_password);
  }
  bool done = false;

 private:
  std::string m_name, m_password;
  HHiddenLoginUserDlg* m_dialog = nullptr;
};

// An engineer's service session (the account "eng", added where there is
// none), through the service login's dialog; eventually pumps the program
// until its argument holds and says whether it came to.
inline void LogInAsEngineer(HObject* app, const std::function<bool(const std::function<bool()>&)>& eventually) {
  if (!HUserCollection::Instance().Exists("eng")) {
    ASSERT_TRUE(HUserCollection::Instance().AddUser(HUser("eng", "pw", "Engineer", "eng.conf", false)));
  }
  ServiceLoginThroughTheDialog engineer(app, "eng", "pw");
  HObject sender;
  sender.PostMail(LOGIN_MANAGER_ID, SESSION_MAIL_SERVICE_LOGIN, 0, 0);
  ASSERT_TRUE(eventually([&] { return engineer.done && HCurrentUser::Instance().Get(); }));
}
