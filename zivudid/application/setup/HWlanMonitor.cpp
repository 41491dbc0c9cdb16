#include <string>

#include "src/kernel/HDeviceMails.h"
#include "src/kernel/HLoopMails.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/periapp/HProbePatDialog.h"
#include "zivudid/application/setup/HSetupObjects.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/HPatientManager.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HToolBar.h"

namespace {
constexpr int32_t kHostButtonMail = 25283;
constexpr int32_t kRefreshEveryTicks = 100;
constexpr uint8_t kWakeProbe = 1;
}  // namespace

HWlanMonitor::HWlanMonitor(HObject* parent)
    : HFixedIdObject(parent),
      m_manager(std::make_unique<HWlanManager>()),
      m_networkLabel(Translate("Wirless network:")),
      m_statusLabel(Translate("Connection status:")),
      m_speedLabel(Translate("Link speed:")) {
  // The dialog stands on the system layer, as every modal dialog does.
  m_manager->SetWaitScreen([](HWlanManager&) {
    HWlanConnectionDlg dialog;
    return dialog.DoModal();
  });
  for (int32_t mail : {int32_t{LOOP_MAIL_IDLE_TICKS}, WLAN_STATUS_MAIL, POWER_MAIL_OFF}) SubscribeMail(mail, ANY_SENDER);
  EnableMonitoring();
}

HWlanMonitor::~HWlanMonitor() {
  // The manager's threads end with it, before the mails are given up.
  m_manager.reset();
  UnsubscribeAllMails();
  GetFuncItemCatalog().RemoveItem(kWlanFunction);
}

void HWlanMonitor::Shutdown() {
  (void)m_manager->Disconnect(0);
  if (m_iconShown) UpdateIcon(2, WLAN_ICON_NONE, {});
  m_enabled = false;
}

void HWlanMonitor::OnMail(HMessage& record) {
  switch (record.mailId) {
    case LOOP_MAIL_IDLE_TICKS:
      OnTick();
      return;
    case WLAN_STATUS_MAIL:
      OnWlanNotification(record);
      return;
    case POWER_MAIL_OFF:
      // Only a probe's network is left; the power-off is never held up.
      if (m_iconState == WLAN_ICON_CONNECTED) (void)m_manager->Disconnect(0);
      return;
    case kPressMail: {
      if (HProbeLink::GetInstance().IsDialogOpen()) return;
      // The probe is told its dialog is up, then the user confirms the
      // animal, the probe and the exam mode.
      if (HProbeLink::GetInstance().GetLinkType() != 4) {
        int32_t value = kWakeProbe;
        SendMail(WIRELESS_PROBE_ID, MAIL_PROBE_PARAMETER, 2, reinterpret_cast<intptr_t>(&value));
      }
      if (!CheckOperatorSession()) return;
      HPatientRecord record;
      HPatientManager::Instance()->GetCurrentRecord(record);
      HPatientInfoEx info;
      OpenProbePatientDialog(record, info, true);
      return;
    }
    default:
      HObject::OnMail(record);
  }
}

intptr_t HWlanMonitor::OpenProbePatientDialog(HPatientRecord& record, HPatientInfoEx& info, bool editable) {
  const std::string folder = CurrentArchivesFolder();
  // Top-level, as every dialog: the monitor is no window to lie inside.
  HWlanProbePatDialog dialog(nullptr, 0, m_manager.get(), &record, folder.empty() ? nullptr : folder.c_str());
  dialog.SetButtonsFlag(editable);
  HProbeLink& link = HProbeLink::GetInstance();
  link.SetDialogOpen(1);
  const intptr_t result = dialog.DoModal();
  record = dialog.GetRecord();
  if (const HPatientInfoEx* taken = dialog.GetExtendedInfo()) info = *taken;
  link.SetDialogOpen(0);
  FinishProbePatDialog(this, dialog, result, true);
  return result;
}

void HWlanMonitor::OnTick() {
  const int32_t c = m_ticks++;
  if (c % kRefreshEveryTicks != 0) return;
  if (HProbeLink::GetInstance().IsDialogOpen())
    m_ticks = 1;
  else
    RefreshStatus();
}

void HWlanMonitor::OnWlanNotification(HMessage& record) {
  switch (record.data) {
    case WLAN_STATUS_DISCONNECTED:
    case WLAN_STATUS_CONNECTED:
    case 2:
    case WLAN_STATUS_FAILED:
    case WLAN_STATUS_LINK_LOCAL:
    case WLAN_STATUS_ADAPTER:
    case WLAN_STATUS_ADAPTER_GONE:
    case WLAN_STATUS_JOINED:
    case WLAN_STATUS_REDISPLAY:
      RefreshStatus();
      return;
    default:
      return;  // a finished scan among them: the list shows it
  }
}

void HWlanMonitor::NotOnAProbesNetwork(int32_t action) {
  m_tooltip = m_statusLabel + " " + Translate("Disconnect");
  UpdateIcon(action, WLAN_ICON_DISCONNECTED, m_tooltip);
  HObject sender;
  sender.SendMail(SOFTKEY_BAR_ID, kHostButtonMail, 0, 0);
}

void HWlanMonitor::RefreshStatus() {
  if (!m_enabled || m_manager->InterfaceCount() == 0) {
    if (m_iconShown) UpdateIcon(2, WLAN_ICON_NONE, {});
    return;
  }
  const int32_t action = m_iconShown ? 1 : 0;
  HProbeLink& link = HProbeLink::GetInstance();
  HWlanAvailableNetworkData entry;
  if (!GetConnectedNetwork(&entry)) {
    // A USB probe keeps its link.
    if (!HProbeLink::IsUsbLink(link.GetLinkType())) link.SetLinkType(0);
    NotOnAProbesNetwork(action);
    return;
  }
  if (entry.state == WLAN_STATE_FETCHING_ADDRESS) {
    m_tooltip = m_statusLabel + " " + Translate("Fetching IP address");
    UpdateIcon(action, WLAN_ICON_CONNECTING, m_tooltip);
    return;
  }
  if (entry.state == WLAN_STATE_ADDRESS_RESTRICTED) {
    m_tooltip = m_statusLabel + " " + Translate("IP restricted");
    UpdateIcon(action, WLAN_ICON_RESTRICTED, m_tooltip);
    return;
  }
  const std::string speed = std::to_string(entry.linkSpeed / 1000000u) + "M";
  m_tooltip = m_networkLabel + entry.ssid + "\n" + m_statusLabel + Translate("Connected") + "\n" + m_speedLabel + speed;
  const int32_t kind = ClassifyProbeSsid(entry.ssid);
  if (kind == 0) {
    // Another network: shown as none, but the probe link stays as it is.
    NotOnAProbesNetwork(action);
    return;
  }
  UpdateIcon(action, WLAN_ICON_CONNECTED, m_tooltip);
  const int32_t type = kind == 5 ? 5 : 2;
  if (link.GetLinkType() != type) link.SetLinkType(type);
}

bool HWlanMonitor::GetIconName(std::string& name, int32_t state) {
  static const char* const kNames[] = {"IconWirelessConnected", "IconWirelessDisconnect", "IconWirelessConnecting",
                                       "IconWirelessRestricted"};
  if (state < 1 || state > 4) return false;
  name = kNames[state - 1];
  return true;
}

bool HWlanMonitor::UpdateIcon(int32_t action, int32_t state, const std::string& tooltip) {
  if (action == 2 || state == WLAN_ICON_NONE) {
    if (m_iconState != WLAN_ICON_NONE) SendMail(SYS_TOOL_BAR_ID, TOOLBAR_REMOVE_KEY, 0, kWlanFunction);
    m_iconState = WLAN_ICON_NONE;
    m_iconShown = false;
    return true;
  }
  if (action == 0 && !m_iconShown && GetIconName(m_picture, state)) {
    // The icon's item, before its button is made (the monitor may stand
    // before the user interface, which starts the catalogue afresh): a press
    // mails the monitor, and the button follows mail 657.
    if (!GetFuncItemCatalog().Exists(kWlanFunction)) {
      constexpr int32_t kFixedMailKind = 21;
      HFuncItem item;
      item.Set(kWlanFunction, kFixedMailKind, 0, kId, kPressMail, kIconMail, 0, 0, "WLAN", 0, "", 0);
      GetFuncItemCatalog().AddItem(item);
    }
    HFuncToolButtonSpec spec(kWlanFunction, m_picture.c_str(), nullptr, tooltip.c_str(), -1);
    SendMail(SYS_TOOL_BAR_ID, TOOLBAR_ADD_SPEC, 0, reinterpret_cast<intptr_t>(&spec));
    m_iconShown = true;
    m_iconState = state;
  } else if (action == 1 && state != m_iconState && GetIconName(m_picture, state)) {
    HToolButtonValue value{m_picture.c_str(), tooltip.c_str()};
    PublishMail(kIconMail, 4, reinterpret_cast<intptr_t>(&value));
    m_iconState = state;
  }
  return true;
}
