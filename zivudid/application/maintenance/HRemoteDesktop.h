#pragma once
// The remote desktop service (object 918): the maintenance menu's and the
// Setup tree's "Remote Desktop" start it after the password dialog, or,
// while it runs, ask whether to end it. The screen is shared by the
// program's own VNC server.
#include <cstdint>
#include <memory>
#include <string>

#include "src/kernel/HObject.h"
#include "zivudid/framework/widgets/HBaseDialog.h"

class HCheckBox;
class HEditText;
class HRemoteFrameServer;

class URemoteDesktopPasswordDlg : public HBaseDialog {
 public:
  enum ControlId : int32_t { kRun = 0x8000, kExit = 0x8001, kLabel = 0x8002, kPassword = 0x8003, kRemoteControl = 0x8004 };
  URemoteDesktopPasswordDlg();
  ~URemoteDesktopPasswordDlg() override;
  const char* GetClassName() const override { return "URemoteDesktopPasswordDlg"; }
  void OnChildMail(HChildMessage& record) override;
  // The error text for a password, or null when it is acceptable.
  static const char* CheckPassword(const std::string& password);
  const std::string& GetPassword() const { return m_password; }
  bool GetRemoteControl() const { return m_remoteControl; }
  HEditText* GetPasswordEdit() const { return m_edit; }

 private:
  HEditText* m_edit;
  HCheckBox* m_check;
  std::string m_password;
  bool m_remoteControl = false;
};

// The service's settings and its server: the password and whether the
// viewer may operate are kept in memory (never in a settings file) until
// the service starts; the server runs inside the program and serves the
// frame its presenter last showed.
class HVNCServiceConfig {
 public:
  static constexpr size_t kMaxPassword = 8;
  HVNCServiceConfig();
  ~HVNCServiceConfig();
  HVNCServiceConfig(const HVNCServiceConfig&) = delete;
  HVNCServiceConfig& operator=(const HVNCServiceConfig&) = delete;
  // False for an empty password or one longer than 8 characters.
  bool SetPassword(const std::string& password);
  bool SetInputsEnabled(bool allowed);
  // False when it runs already, no password is set, no presenter shows the
  // frame, or the server cannot listen.
  bool StartService();
  // False when nothing ran.
  bool StopService();
  // At the end of the run: the server lives in the program and ends with it.
  void Release();
  bool IsRunning() const;
  bool IsClientConnected() const;
  int32_t Port() const;

 private:
  std::unique_ptr<HRemoteFrameServer> m_server;
  std::string m_password;
  bool m_inputsEnabled = true;
};

class HRemoteDesktopManager : public HObject {
 public:
  static constexpr int32_t kId = 918;
  static constexpr int32_t kToggleMail = 22580;
  // A shared desktop hands the screen, and with remote control the keys, to
  // the network: only a session holding the service roles' "Enter Windows"
  // right (the service login) starts one.
  static constexpr int32_t kStartRight = 7;
  explicit HRemoteDesktopManager(HObject* parent);
  ~HRemoteDesktopManager() override;
  const char* GetClassName() const override { return "HRemoteDesktopManager"; }
  void OnMail(HMessage& record) override;
  bool IsRunning() const;
  int32_t Port() const;

 private:
  void ToggleService();
  void UpdateConnectionState();
  HVNCServiceConfig m_config;
  bool m_connected = false;
};
