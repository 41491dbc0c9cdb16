#pragma once
// Logging in through the program's own login dialog in a whole-program test.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "src/kernel/HLoopMails.h"
#include "src/kernel/HObject.h"
#include "zivudid/application/patient/HExamListColumns.h"
#include "zivudid/application/setup/HLoginDialogs.h"
#include "zivudid/application/setup/HSessionManager.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HEditText.h"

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
    HComboBox* names = dialog->GetCombo();
    bool listed = false;
    for (int16_t i = 0; i < names->GetCount(); ++i)
      if (const char* text = names->GetItemText(i); text && m_name == text) {
        names->SetCurSel(i);
        listed = true;
      }
    // A test never stays in the dialog's loop.
    if (!listed) {
      ADD_FAILURE() << m_name << " is not offered";
      dialog->EndDialog(DIALOG_CANCEL);
      return;
    }
    dialog->GetPasswordEdit()->SetText(m_password.c_str());
    dialog->PressLogin();
    if (dialog->IsRunning()) {
      ADD_FAILURE() << m_name << " was refused";
      dialog->EndDialog(DIALOG_CANCEL);
    }
  }
  bool done = false;
  std::string userWhileAsked = "unset";
  bool mayModifyWhileAsked = true;

 private:
  std::string m_name, m_password;
};
