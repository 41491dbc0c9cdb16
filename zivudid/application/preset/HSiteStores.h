#pragma once
// Stores of the preset tree whose owners come later: the administrator
// settings of the user accounts (object 894, "Admin.PSD"), which keep whether
// the site has set them, which whole-preset imports respect. The temporary
// application data store has a header of its own.
#include "zivudid/application/preset/HAppTempStore.h"
#include "zivudid/component/presetframework/HPlainDataServer.h"

constexpr int32_t ADMIN_PRESET_ID = 894;
constexpr int32_t MAIL_ADMIN_LOGIN_OPTION = 768;
constexpr int32_t MAIL_ADMIN_LAST_LOGIN = 22568;
constexpr uint16_t ADMIN_GET = 24, ADMIN_SET = 20;
constexpr int32_t kAdminNameBytes = 33;

// The login option (whether the scanner asks for an account), the name of
// the last account that logged in through the login dialog, and whether the
// option still has its default (never set here), which whole-preset imports
// respect.
class HAdminPresetServer : public HDataServerBase {
 public:
  HAdminPresetServer(HObject* parent, int32_t objectId, int32_t serverId);
  void OnMail(HMessage& record) override;
  bool ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) override;
  bool WriteOwnRecords(HIOBuffer& s) override;
  void OnBlockRead() override {}
  void SetDefaults() override;
  // 1 until the login option has been set on this machine.
  int32_t GetFactoryState() const { return m_optionDefault; }
  void SetFactoryState(int32_t state) { m_optionDefault = state; }
  int32_t GetLoginOption() const { return m_loginOption; }
  const char* GetLastLoginName() const { return m_lastLogin; }

 private:
  int32_t m_loginOption = 0;
  char m_lastLogin[kAdminNameBytes] = "Admin";
  int32_t m_optionDefault = 1;
};
