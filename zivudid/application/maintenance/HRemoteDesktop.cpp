#include "zivudid/application/maintenance/HRemoteDesktop.h"

#include <openssl/crypto.h>

#include <cctype>

#include "src/kernel/HLoopMails.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/maintenance/HRemoteFrameServer.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {
constexpr int32_t kIdleMail = LOOP_MAIL_IDLE;
constexpr size_t kMaxPassword = HVNCServiceConfig::kMaxPassword;
}  // namespace

URemoteDesktopPasswordDlg::URemoteDesktopPasswordDlg()
    : HBaseDialog(nullptr, 0, 100, 100, 532, 290, GetDialogFactory(0)) {
  CreateChildMailQueue(32);
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  SetTitle(Translate("Remote Service"));
  HButton* run = f->CreateButton(this, kRun, 70, 220, 121, 41);
  run->SetText(Translate("Run Service"));
  run->Show();
  HButton* exit = f->CreateButton(this, kExit, 330, 220, 121, 41);
  exit->SetText(Translate("Exit"));
  exit->Show();
  HLabel* label = f->CreateLabel(this, kLabel, 30, 40, 211, 31);
  label->SetText(Translate("Password( 1~8 characters )"));
  label->Show();
  m_edit = f->CreateEditText(this, kPassword, 30, 90, 351, 31);
  m_edit->SetMaxLength(kMaxPassword);
  m_edit->SetMaskChar('*');
  m_edit->Show();
  m_check = f->CreateCheckBox(this, kRemoteControl, 30, 160, 291, 31);
  m_check->SetText(Translate("Enable Remote Control"));
  // Watching only until the user chooses to let the viewer operate.
  m_check->SetCheck(false);
  m_check->Show();
}

URemoteDesktopPasswordDlg::~URemoteDesktopPasswordDlg() { OPENSSL_cleanse(m_password.data(), m_password.size()); }

const char* URemoteDesktopPasswordDlg::CheckPassword(const std::string& password) {
  if (password.empty()) return "The minimal length of password is 1.";
  if (password.size() > kMaxPassword) return "The maximal length of password is 8.";
  for (unsigned char c : password)
    if (!std::isalnum(c)) return "Password can only consists of letters of the alphabet and decimal digits.";
  return nullptr;
}

void URemoteDesktopPasswordDlg::OnChildMail(HChildMessage& r) {
  if (r.mailId == WN_CLICK && r.senderId == kExit) {
    OnCancel();
    return;
  }
  if (r.mailId == WN_CLICK && r.senderId == kRun) {
    const std::string text = m_edit->GetText() ? m_edit->GetText() : "";
    if (const char* error = CheckPassword(text)) {
      ShowErrorBoxUi(Translate(error));
      return;
    }
    m_password = text;
    m_remoteControl = m_check->GetCheck();
    OnOK();
    return;
  }
  HBaseDialog::OnChildMail(r);
}

HVNCServiceConfig::HVNCServiceConfig() = default;

HVNCServiceConfig::~HVNCServiceConfig() {
  Release();
  OPENSSL_cleanse(m_password.data(), m_password.size());
}

bool HVNCServiceConfig::SetPassword(const std::string& password) {
  if (password.empty() || password.size() > kMaxPassword) return false;
  OPENSSL_cleanse(m_password.data(), m_password.size());
  m_password = password;
  return true;
}

bool HVNCServiceConfig::SetInputsEnabled(bool allowed) {
  m_inputsEnabled = allowed;
  return true;
}

bool HVNCServiceConfig::StartService() {
  if (IsRunning() || m_password.empty()) return false;
  HFrameDevice* frame = GetFrameDeviceRegistry().Get(0);
  HPresenter* presenter = frame && frame->GetDisplayDevice() ? frame->GetDisplayDevice()->GetPresenter() : nullptr;
  if (!presenter) return false;
  m_server = std::make_unique<HRemoteFrameServer>(*presenter);
  if (m_server->Start(m_password, m_inputsEnabled)) return true;
  m_server.reset();
  return false;
}

bool HVNCServiceConfig::StopService() {
  if (!IsRunning()) return false;
  m_server.reset();
  return true;
}

void HVNCServiceConfig::Release() { m_server.reset(); }

bool HVNCServiceConfig::IsRunning() const { return m_server && m_server->IsRunning(); }
bool HVNCServiceConfig::IsClientConnected() const { return m_server && m_server->IsClientConnected(); }
int32_t HVNCServiceConfig::Port() const { return m_server ? m_server->Port() : 0; }

HRemoteDesktopManager::HRemoteDesktopManager(HObject* parent) : HObject(parent, kId) {
  SubscribeMail(kIdleMail, ANY_SENDER);
}

HRemoteDesktopManager::~HRemoteDesktopManager() {
  // The sharing ends with the program: its server lives inside it.
  m_config.Release();
  UnsubscribeMail(kIdleMail, ANY_SENDER);
}

bool HRemoteDesktopManager::IsRunning() const { return m_config.IsRunning(); }
int32_t HRemoteDesktopManager::Port() const { return m_config.Port(); }

void HRemoteDesktopManager::UpdateConnectionState() {
  if (m_config.IsRunning()) m_connected = m_config.IsClientConnected();
}

void HRemoteDesktopManager::ToggleService() {
  if (m_config.IsRunning()) {
    const char* text = m_connected
                           ? "Remote Desktop Service is running, one client has connected, do you want to end the service?"
                           : "Remote Desktop Service is running, no client has connected, do you want to end the service?";
    if (ShowConfirmBoxUi(Translate(text), Translate("Confirm"), Translate("OK"), Translate("Cancel"))) {
      m_config.StopService();
      m_connected = false;
    }
    return;
  }
  // Ending a running service is always allowed; starting one needs the right.
  if (SendMail(LOGIN_MANAGER_ID, SESSION_MAIL_HAS_RIGHT, 0, kStartRight) == 0) {
    ShowErrorBoxUi(Translate("Permission denied!"));
    return;
  }
  URemoteDesktopPasswordDlg dialog;
  if (dialog.DoModal() != DIALOG_OK) return;
  if (!m_config.SetPassword(dialog.GetPassword()) || !m_config.SetInputsEnabled(dialog.GetRemoteControl()) ||
      !m_config.StartService())
    ShowErrorBoxUi(Translate("Initialize Remote Desktop Service Failed."));
}

void HRemoteDesktopManager::OnMail(HMessage& r) {
  switch (r.mailId) {
    case kIdleMail:
      UpdateConnectionState();
      return;
    case kToggleMail:
      ToggleService();
      return;
    default:
      HObject::OnMail(r);
  }
}
