#pragma once
// The two login dialogs: the ordinary one, shown at start-up when a login is
// required and whenever the session manager needs a login, and the service
// login, which offers the accounts of the service roles.
#include <cstdint>
#include <string>

#include "zivudid/application/setup/HLoginUI.h"
#include "zivudid/framework/widgets/HBaseDialog.h"

class HComboBox;
class HEditText;

enum HLoginDlgIds : int32_t {
  LOGIN_PASSWORD_LABEL = 0x8000,
  LOGIN_NAME_LABEL = 0x8001,
  LOGIN_EMERGENCY = 0x8002,
  LOGIN_NAME_COMBO = 0x8003,
  LOGIN_PASSWORD_EDIT = 0x8004,
  LOGIN_OK = 0x8005,
};

enum HServiceLoginDlgIds : int32_t {
  SVC_LOGIN_CANCEL = 0x8000,
  SVC_LOGIN_OK = 0x8001,
  SVC_LOGIN_NAME_LABEL = 0x8002,
  SVC_LOGIN_NAME_COMBO = 0x8003,
  SVC_LOGIN_PASSWORD_LABEL = 0x8004,
  SVC_LOGIN_PASSWORD_EDIT = 0x8005,
};

constexpr int32_t kLoginPasswordMax = 21;
constexpr const char* kEmergencyAccount = "Emergency";

class HLoginUserDlg : public HBaseDialog {
 public:
  static constexpr int32_t kWidth = 360, kHeight = 195;
  HLoginUserDlg();
  const char* GetClassName() const override { return "HLoginUserDlg"; }
  // The login dialogs ask the modal layer for the login kind.
  void NotifyModalLayer() override { AskModalLayer(0); }
  void OnMail(HMessage& record) override;
  void OnBroadcast(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  void ReloadUsers(bool includeServiceRoles);
  const std::string& GetResultName() const { return m_result; }
  HComboBox* GetCombo() const { return m_combo; }
  HEditText* GetPasswordEdit() const { return m_password; }
  // The "Login" and "Emergency" buttons.
  void PressLogin();
  void PressEmergency();

 private:
  void Remember(const std::string& name);
  HComboBox* m_combo = nullptr;
  HEditText* m_password = nullptr;
  std::string m_result;
  std::string m_lastLogin;
};

class HHiddenLoginUserDlg : public HBaseDialog {
 public:
  static constexpr int32_t kWidth = 364, kHeight = 180;
  HHiddenLoginUserDlg();
  const char* GetClassName() const override { return "HHiddenLoginUserDlg"; }
  void OnChildMail(HChildMessage& record) override;
  void OnCancel() override;
  const std::string& GetResultName() const { return m_result; }
  HComboBox* GetCombo() const { return m_combo; }
  HEditText* GetPasswordEdit() const { return m_password; }
  void PressLogin();

 private:
  HComboBox* m_combo = nullptr;
  HEditText* m_password = nullptr;
  std::string m_result;
};

// Runs the ordinary dialog for the account store.
class HKT30LoginUI : public HLoginUI {
 public:
  std::string Login() override;
  void RefreshUsers(bool includeServiceRoles) override;
  bool IsOpen() override { return m_dialog != nullptr; }
  HLoginUserDlg* GetDialog() const { return m_dialog; }

 private:
  HLoginUserDlg* m_dialog = nullptr;
};

// ------------------------------------------------------------ accounts

// A length a text must have (in bytes); a refusal is shown in an error box
// as the label followed by what is wrong.
struct HTextLengthRule {
  int32_t minimum, maximum;
  bool Check(const std::string& text, const char* label) const;
};
constexpr HTextLengthRule kAccountNameRule{1, 32}, kPasswordRule{6, 16};

enum HAddUserDlgIds : int32_t {
  ADD_USER_PASSWORD = 0x8005,
  ADD_USER_CONFIRM = 0x8006,
  ADD_USER_ROLE = 0x8007,
  ADD_USER_OK = 0x8008,
  ADD_USER_CANCEL = 0x8009,
  ADD_USER_NAME = 0x800A,
};

// A new account: its name, its password twice and its role. "OK" stores it
// (the password only as its hash) once every check has passed.
class HAddUserDlg : public HBaseDialog {
 public:
  static constexpr int32_t kWidth = 500, kHeight = 365;
  HAddUserDlg();
  const char* GetClassName() const override { return "HAddUserDlg"; }
  void OnChildMail(HChildMessage& record) override;
  virtual void AcceptEntries();
  virtual bool Validate();
  const std::string& GetAddedName() const { return m_added; }
  HEditText* NameEdit() const { return m_name; }
  HEditText* PasswordEdit() const { return m_password; }
  HEditText* ConfirmEdit() const { return m_confirm; }

 private:
  HEditText* m_name = nullptr;
  HEditText* m_password = nullptr;
  HEditText* m_confirm = nullptr;
  HComboBox* m_role = nullptr;
  std::string m_added;
};

enum HResetPasswordForceIds : int32_t {
  RESET_FORCE_NEW = 0x8000,
  RESET_FORCE_CONFIRM = 0x8001,
  RESET_FORCE_CANCEL = 0x8005,
  RESET_FORCE_OK = 0x8006,
};

// A new password for an account from the account list, without its old one.
class HResetPasswordForceDlg : public HBaseDialog {
 public:
  static constexpr int32_t kWidth = 443, kHeight = 360;
  explicit HResetPasswordForceDlg(std::string name);
  const char* GetClassName() const override { return "HResetPasswordForceDlg"; }
  void OnChildMail(HChildMessage& record) override;
  HEditText* NewEdit() const { return m_new; }
  HEditText* ConfirmEdit() const { return m_confirm; }

 private:
  std::string m_account;
  HEditText* m_new = nullptr;
  HEditText* m_confirm = nullptr;
};

enum HResetPasswordIds : int32_t {
  RESET_CURRENT = 0x8000,
  RESET_NEW = 0x8001,
  RESET_CONFIRM = 0x8002,
  RESET_CANCEL = 0x8003,
  RESET_OK = 0x8005,
};

// One's own new password: the current one first. The typed texts leave
// the edits once they were used, and reach the store only as its hash.
class HResetPasswordDlg : public HBaseDialog {
 public:
  static constexpr int32_t kWidth = 400, kHeight = 310;
  // title: "Reset Password", or "Set Password" for an account's first.
  explicit HResetPasswordDlg(std::string name, const char* title = "Reset Password");
  const char* GetClassName() const override { return "HResetPasswordDlg"; }
  ~HResetPasswordDlg() override;
  // The one in its modal run, if any (a test steps through it).
  static HResetPasswordDlg* Open() { return s_open; }
  void OnChildMail(HChildMessage& record) override;
  HEditText* CurrentEdit() const { return m_current; }
  HEditText* NewEdit() const { return m_new; }
  HEditText* ConfirmEdit() const { return m_confirm; }

 private:
  void AcceptEntries();
  static inline HResetPasswordDlg* s_open = nullptr;
  std::string m_account;
  HEditText* m_current = nullptr;
  HEditText* m_new = nullptr;
  HEditText* m_confirm = nullptr;
};

enum HSessionDlgIds : int32_t {
  SESSION_TEXT = 0x8000,
  SESSION_CHANGE_USER = 0x8001,
  SESSION_CANCEL = 0x8002,
  SESSION_CHANGE_PASSWORD = 0x8003,
  SESSION_LOGOUT_BUTTON = 0x8000,
  SESSION_LOGOUT_CANCEL = 0x8001,
  SESSION_LOGOUT_TEXT = 0x8002,
};

// The session dialog while a login is required: another user, one's own
// password, or nothing. It ends with the button's id.
class HSessionMngDlg : public HBaseDialog {
 public:
  static constexpr int32_t kWidth = 490, kHeight = 213;
  explicit HSessionMngDlg(const std::string& text);
  const char* GetClassName() const override { return "HSessionMngDlg"; }
  void NotifyModalLayer() override { AskModalLayer(0); }
  ~HSessionMngDlg() override;
  // The one in its modal run, if any (a test steps through it).
  static HSessionMngDlg* Open() { return s_open; }
  void OnChildMail(HChildMessage& record) override;
  void ChangePassword();

 private:
  static inline HSessionMngDlg* s_open = nullptr;
};

// The session dialog while no login is required: the session ends after a
// question, or stays.
class HSessionMngDlgLogout : public HBaseDialog {
 public:
  static constexpr int32_t kWidth = 410, kHeight = 206;
  explicit HSessionMngDlgLogout(const std::string& text);
  const char* GetClassName() const override { return "HSessionMngDlgLogout"; }
  void NotifyModalLayer() override { AskModalLayer(0); }
  ~HSessionMngDlgLogout() override;
  // The one in its modal run, if any (a test steps through it).
  static HSessionMngDlgLogout* Open() { return s_open; }
  void OnChildMail(HChildMessage& record) override;

 private:
  static inline HSessionMngDlgLogout* s_open = nullptr;
};
