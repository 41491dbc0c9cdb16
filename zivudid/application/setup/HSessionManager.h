#pragma once
// The one object through which the system deals with accounts: it sets up
// the account store and the built-in accounts, holds the login option, runs
// the logins and answers right checks (object 874).
#include <cstdint>
#include <memory>
#include <string>

#include "src/kernel/HObject.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/setup/HLoginUI.h"

class HEncryptor;

constexpr int32_t SESSION_MAIL_LOGGED_IN = 785;
constexpr int32_t SESSION_MAIL_LOGGED_OUT = 786;

// Settings naming the first passwords of the built-in accounts (empty
// without them).
constexpr const char* kAdminPasswordSetting = "ADMIN_INITIAL_PASSWORD";
constexpr const char* kEmergencyPasswordSetting = "EMERGENCY_INITIAL_PASSWORD";

// The session manager's function items: the session dialog, the clearing
// of the default administrator's password, the service login.
enum HSessionFunction : int32_t {
  SESSION_FUNC_MANAGE = 0xC0A5,
  SESSION_FUNC_CLEAR_ADMIN_PASSWORD = 0xC0A6,
  SESSION_FUNC_SERVICE_LOGIN = 0xC0A7,
};

// A session of one of the service roles (a service login): the debug
// shell and the service console answer only then.
bool IsServiceSession();

class HSessionManager : public HObject {
 public:
  static constexpr int32_t kId = LOGIN_MANAGER_ID;
  // The login hook may be replaced (tests); null takes the login dialog.
  explicit HSessionManager(HObject* parent, std::unique_ptr<HLoginUI> loginUI = nullptr);
  ~HSessionManager() override;
  void OnMail(HMessage& record) override;

  bool IsLoginRequired() const { return m_loginOption; }
  bool IsSessionActive() const { return m_sessionActive; }
  bool HasRight(int32_t right) const;
  // 1 accepted, 0 refused.
  int32_t SetLoginEnabled(bool on);
  void StartupLogin();
  void ServiceLogin();
  void ClearAdminPassword();
  void ShowSessionDialog();
  const void* GetCurrentUser() const;
  int32_t GetLoginDate() const { return m_loginDate; }
  int32_t GetLoginTime() const { return m_loginTime; }
  // The hook that asks a person for an account (the login dialog).
  HLoginUI* GetLoginUI() const { return m_loginUI.get(); }

 private:
  void Initialize();
  void RecordLogin();
  void Logout();

  bool m_loginOption = false;
  bool m_sessionActive = false;
  bool m_initialized = false;
  std::unique_ptr<HEncryptor> m_encryptor;
  std::unique_ptr<HLoginUI> m_loginUI;
  int32_t m_loginDate = 0, m_loginTime = 0;
};
