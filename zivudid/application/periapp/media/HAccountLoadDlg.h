#pragma once
// The account a print server asks for: the user types a user name and a
// password, and may have them remembered ("Auto connected") in the account
// file the configuration names ("NetPwd"). The file is the owner's alone;
// its passwords are kept only in the machine's protected form, and one
// found in the clear is replaced by that form when the account is next
// saved.
#include <cstdint>
#include <string>

#include "zivudid/framework/widgets/HBaseDialog.h"

class HCheckBox;
class HEditText;

class HConnectionUserDlg : public HBaseDialog {
 public:
  static constexpr int32_t kId = 16645;
  enum ControlId : int32_t {
    kUserEdit = 0x8002,
    kPasswordEdit = 0x8004,
    kAutoCheck = 0x8005,
    kOkButton = 0x8006,
    kCancelButton = 0x8007,
  };
  HConnectionUserDlg();
  ~HConnectionUserDlg() override;
  const char* GetClassName() const override { return "HConnectionUserDlg"; }
  void OnChildMail(HChildMessage& record) override;
  // The account dialog while one lives (its id is of the dynamic range).
  static HConnectionUserDlg* Current() { return s_current; }

  virtual bool Connect(const char* remoteName) = 0;
  virtual bool AutoConnect(const char* remoteName) = 0;
  virtual void SaveAccount(const char* remoteName) = 0;
  bool IsAutoConnectChecked() const;
  HEditText* GetUserEdit() const { return m_userEdit; }
  HEditText* GetPasswordEdit() const { return m_passwordEdit; }
  HCheckBox* GetAutoCheck() const { return m_auto; }

 protected:
  // The texts taken at OK; the password is wiped when replaced and at the end.
  void TakeAccount(const std::string& user, const std::string& password);
  std::string m_password;
  std::string m_user;
  bool m_taken = false;

 private:
  static HConnectionUserDlg* s_current;
  HEditText* m_userEdit = nullptr;
  HEditText* m_passwordEdit = nullptr;
  HCheckBox* m_auto = nullptr;
};

class HAccountLoadDlg : public HConnectionUserDlg {
 public:
  HAccountLoadDlg();
  const char* GetClassName() const override { return "HAccountLoadDlg"; }
  bool Connect(const char* remoteName) override;
  bool AutoConnect(const char* remoteName) override;
  void SaveAccount(const char* remoteName) override;

 private:
  std::string m_provider;
};
