/*
 * Shows and edits the station's name and location and the address settings of a network adapter.
 * m_working is the record being edited and m_saved the one it is compared with. FillControls
 * carries m_working into the widgets, ReadControls brings it back, and Apply checks the fields
 * before it mails the record to the DICOM manager. A wireless state mail starts a timer whose own
 * mail reloads everything from the adapter manager.
 */
#include "zivudid/component/dicom/dicomapp/src/settings/HLocalTcpIpPresetDlg.h"

#include <cstdio>

#include "src/kernel/HInterrupt.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/component/dicom/dicomapp/src/HDcmMng.h"
#include "zivudid/component/dicom/dicomapp/src/settings/HDcmPageParts.h"
#include "zivudid/component/dicom/dicomapp/src/settings/HDcmSettingsChecks.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditText.h"

using namespace HDcmPageParts;

namespace {

constexpr int32_t kRefreshMail = 0x7a30;
constexpr uint32_t kRefreshDelayUs = 4000000;
// Lives outside the page, so it outlasts one page object and a state already seen starts no
// refresh in the next. The value -1 matches neither state that OnMail reacts to.
int32_t g_lastWirelessState = -1;

HNetAdapterMng& Adapters() { return HNetAdapterMng::GetInstance(); }

}  // namespace

void HLocalTcpIpPresetDlg::ForgetWirelessState() { g_lastWirelessState = -1; }

HLocalTcpIpPresetDlg::HLocalTcpIpPresetDlg(HObject* parent, int32_t objectId, int32_t x, int32_t y)
    : HPanelCtrl(parent, objectId, x, y, kPageWidth, kPageHeight) {
  CreateChildMailQueue(32);
  AddSetupPageGround(this);
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  const Origin general = Group(this, 0, "General", 20, 40, 778, 521);
  // Hidden but still in use: ReadControls takes the adapter from this box's selection.
  m_adapters = f->CreateComboBox(this, kAdapter, general.x + 720, general.y + 50, 31, 16);
  HDcmPageParts::KeepHidden(m_adapters);
  m_station = Edit(this, general, kStationName, 720, 10, 31, 16, 15, new HDcmNameVerifier);
  // Disabled for typing, yet Apply still reads and checks its text.
  m_station->SetEnabled(false);
  HDcmPageParts::KeepHidden(m_station);
  m_location = Edit(this, general, kLocation, 720, 30, 31, 16, 64, new HDcmNameVerifier);
  HDcmPageParts::KeepHidden(m_location);
  Label(this, general, "MAC Address", 70, 60, 160);
  m_mac = Edit(this, general, kMac, 240, 50, 200, 40, 17, nullptr);
  m_mac->SetEnabled(false);
  const Origin network = Group(this, 0, "Network Property", general.x + 42, general.y + 120, 691, 361);
  m_mode = f->CreateGroupBox(this, kMode, network.x + 10, network.y + 40, 511, 71);
  const struct {
    int32_t id, x, w, tab;
    const char* text;
  } radios[] = {{kDhcp, 20, 231, 4, "DHCP"}, {kStatic, 270, 211, 5, "Static"}};
  // The checked index is compared with kModeDhcp and kModeStatic, so the order of the buttons has
  // to agree with those constants.
  for (const auto& r : radios) {
    HWidget* radio = f->CreateRadioButton(m_mode, r.id, r.x, 20, r.w, 40);
    radio->SetText(Translate(r.text));
    radio->SetFocusIndex(r.tab);
  }
  const struct {
    HEditText** edit;
    int32_t id, y;
    const char* text;
  } fields[] = {{&m_ip, kIp, 150, "IP Address"}, {&m_mask, kMask, 220, "Subnet Mask"}, {&m_gateway, kGateway, 280, "Gateway"}};
  // Each row holds the address of a member pointer, so the loop sets m_ip, m_mask and m_gateway
  // itself.
  for (const auto& field : fields) {
    Label(this, network, field.text, 30, field.y, 160);
    *field.edit = Edit(this, network, field.id, 200, field.y - 10, 200, 40, 16, new HIPVerifier);
    Label(this, network, "XXX.XXX.XXX.XXX", 460, field.y, 180);
  }
  m_apply = f->CreateButton(this, kApply, 650, 670, 130, 45);
  m_apply->SetText(Translate("Apply"));
  Adapters().RefreshAdapters();
  for (const NetAdapterInfo& a : Adapters().GetAdapters())
    m_adapters->InsertItem(a.connectionName.c_str(), -1, 0, nullptr, 0);
  // Neither m_saved nor the widgets' texts are set here. SetAdapterInfo does both and has to
  // follow before the page shows a record.
  m_working = Adapters().GetCurrentSettings();
  m_refresh = std::make_unique<HInterruptDispatcher>(GetObjectId(), kRefreshMail, 0, 0);
  SubscribeMail(kWirelessStateMail, ANY_SENDER);
}

HLocalTcpIpPresetDlg::~HLocalTcpIpPresetDlg() {
  // Stopped first, so that the timer sends no more refresh mails to an object that is going away.
  m_refresh->Stop();
  UnsubscribeMail(kWirelessStateMail, ANY_SENDER);
}

HEditText* HLocalTcpIpPresetDlg::Field(int32_t id) const {
  switch (id) {
    case kIp: return m_ip;
    case kMask: return m_mask;
    case kGateway: return m_gateway;
    case kStationName: return m_station;
    case kMac: return m_mac;
    // Ids without a case, kLocation among them, give null, so callers have to check the result.
    default: return nullptr;
  }
}

void HLocalTcpIpPresetDlg::SetAdapterInfo(const NetAdapterInfo& record) {
  m_working = record;
  m_saved = record;
  // Comes after both copies are set, because it may move m_working to another adapter. m_saved
  // then still holds the record passed in, and the two differ.
  FillControls();
}

// Whatever is not the static button counts as DHCP, including no button checked.
int32_t HLocalTcpIpPresetDlg::GetMode() { return m_mode->GetCheckedIndex() == kModeStatic ? kModeStatic : kModeDhcp; }

void HLocalTcpIpPresetDlg::SetMode(int32_t mode) {
  m_mode->SetCheckedIndex(mode);
  ShowAddressFields();
}

void HLocalTcpIpPresetDlg::FillControls() {
  m_location->SetText(Adapters().StationLocation().c_str());
  // A machine whose name was never stored goes by its host name.
  std::string station = Adapters().StationName();
  if (station.empty()) station = Adapters().Backend().GetHostName().substr(0, MAX_STATIONNAME_SIZE - 1);
  m_station->SetText(station.c_str());
  uint8_t mac[6];
  // Six pairs of digits, five dashes and the terminator make 18 characters. The text stays empty
  // if the address cannot be read.
  char text[18] = "";
  if (HDcmMng::ReadMacAddress(mac))
    std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
  m_mac->SetText(text);
  m_adapterIndex = -1;
  const std::vector<NetAdapterInfo> adapters = Adapters().GetAdapters();
  for (size_t i = 0; i < adapters.size() && m_adapterIndex < 0; ++i)
    if (adapters[i].adapterName == m_working.adapterName) m_adapterIndex = static_cast<int32_t>(i);
  // A record whose adapter is not listed gives way to the first adapter, settings included. With
  // no adapters at all the index stays -1 and the record is kept.
  if (m_adapterIndex < 0 && !adapters.empty()) {
    m_adapterIndex = 0;
    m_working = adapters[0];
  }
  if (m_adapterIndex >= 0) m_adapters->SetCurSel(static_cast<int16_t>(m_adapterIndex));
  m_mode->SetCheckedIndex(m_working.dhcp ? kModeDhcp : kModeStatic);
  ShowAddressFields();
}

void HLocalTcpIpPresetDlg::ShowAddressFields() {
  const bool dhcp = GetMode() == kModeDhcp;
  // Fields stay shut while an earlier setting is still being applied.
  const bool open = !dhcp && Adapters().GetRunningProcess() == 0;
  const NetAdapterInfo& r = m_working;
  // Static mode shows the record's addresses, and so does DHCP if the record itself uses DHCP.
  // Choosing DHCP over a static record blanks the fields, since those addresses would no longer
  // apply.
  const bool show = !dhcp || r.dhcp;
  // The texts come from m_working and not from the widgets, so switching the mode replaces what
  // was typed but not yet read.
  m_ip->SetText(show ? r.ipAddress.c_str() : "");
  m_mask->SetText(show ? r.subnetMask.c_str() : "");
  m_gateway->SetText(show ? r.gateway.c_str() : "");
  for (HEditText* e : {m_ip, m_mask, m_gateway}) e->SetEnabled(open);
}

void HLocalTcpIpPresetDlg::OnChildMail(HChildMessage& record) {
  if (record.senderId == kApply && record.mailId == WN_CLICK) {
    Apply();
    return;
  }
  if (record.senderId == kStationName && record.mailId == WN_TEXT_CHANGED) {
    std::string text = TextOf(m_station);
    HIPAddressChecker::RemoveSpecialChars(text);
    // Written back only if a character was removed, so a change mail caused by this very call
    // would find nothing more to do.
    if (text != TextOf(m_station)) m_station->SetText(text.c_str());
    return;
  }
  if (record.senderId == kMode && record.mailId == WN_GROUP_CHANGED) {
    ShowAddressFields();
    return;
  }
  if (record.senderId == kAdapter && record.mailId == COMBO_MAIL_CHOSEN) {
    const std::vector<NetAdapterInfo> adapters = Adapters().GetAdapters();
    const int32_t pick = m_adapters->GetCurSel();
    // The selection may be none, and the list is fetched anew, so the index is checked against its
    // present size. Box and list must have the same order, which holds because the box is filled
    // from that list.
    if (pick >= 0 && pick < static_cast<int32_t>(adapters.size())) {
      m_working = adapters[static_cast<size_t>(pick)];
      FillControls();
    }
    return;
  }
  HPanelCtrl::OnChildMail(record);
}

void HLocalTcpIpPresetDlg::OnMail(HMessage& record) {
  if (record.mailId == kWirelessStateMail) {
    const int32_t state = static_cast<int32_t>(record.data);
    // Only a change between these two states counts. The sequence 9, 9, 10 starts the timer twice,
    // and 9, 3, 9 just once, because the 3 is not remembered.
    if ((state == 9 || state == 10) && state != g_lastWirelessState) {
      g_lastWirelessState = state;
      // The adapter takes its new address meanwhile; the page is not held up.
      m_refresh->Start(kRefreshDelayUs, true);
    }
    return;
  }
  if (record.mailId == kRefreshMail) {
    RefreshFromAdapters();
    return;
  }
  HPanelCtrl::OnMail(record);
}

void HLocalTcpIpPresetDlg::RefreshFromAdapters() {
  // The manager has to read the adapters again before its current settings are fetched, or the old
  // address would come back. Edits not yet applied are lost, as m_working is replaced.
  Adapters().RefreshAdapters();
  m_working = Adapters().GetCurrentSettings();
  // Emptied first, or each refresh would add the adapters a second time.
  m_adapters->DeleteAllItems();
  for (const NetAdapterInfo& a : Adapters().GetAdapters())
    m_adapters->InsertItem(a.connectionName.c_str(), -1, 0, nullptr, 0);
  FillControls();
}

void HLocalTcpIpPresetDlg::ReadControls() {
  // Location and name go straight to the adapter manager and are no part of m_working.
  Adapters().SetStationLocation(TextOf(m_location));
  Adapters().SetStationName(TextOf(m_station));
  if (GetMode() == kModeDhcp) {
    // The address texts of the record are left alone under DHCP.
    m_working.dhcp = true;
  } else {
    m_working.dhcp = false;
    // Cut to one character less than MAX_IP_LENGTH, which leaves room for a terminator.
    m_working.gateway = std::string(TextOf(m_gateway)).substr(0, MAX_IP_LENGTH - 1);
    m_working.ipAddress = std::string(TextOf(m_ip)).substr(0, MAX_IP_LENGTH - 1);
    m_working.subnetMask = std::string(TextOf(m_mask)).substr(0, MAX_IP_LENGTH - 1);
  }
  const std::vector<NetAdapterInfo> adapters = Adapters().GetAdapters();
  const int32_t pick = m_adapters->GetCurSel();
  if (pick >= 0 && pick < static_cast<int32_t>(adapters.size())) {
    m_working.connectionName = adapters[static_cast<size_t>(pick)].connectionName;
    // Finds the adapter's own name through the connection name. If two adapters shared a
    // connection name, the first would be taken.
    for (const NetAdapterInfo& a : adapters)
      if (a.connectionName == m_working.connectionName) {
        m_working.adapterName = a.adapterName;
        break;
      }
  }
}

bool HLocalTcpIpPresetDlg::HasUnsavedChanges() {
  // The question has a side effect: it updates m_working and hands the station name and location
  // to the manager. Neither of these two is compared below, so a change in them alone does not
  // count.
  ReadControls();
  const NetAdapterInfo& a = m_working;
  const NetAdapterInfo& b = m_saved;
  return a.adapterName != b.adapterName || a.ipAddress != b.ipAddress || a.subnetMask != b.subnetMask ||
         a.gateway != b.gateway || a.dhcp != b.dhcp || a.connectionName != b.connectionName;
}

bool HLocalTcpIpPresetDlg::Apply() {
  // Asked before anything else, as the network must not change under running DICOM jobs. An answer
  // of 0 means that some are not finished.
  if (SendMail(HDcmMng::kObjectId, DCM_MAIL_ALL_JOBS_FINISHED, 0, 0) == 0) {
    ShowErrorBoxUi(Translate("Can not config IP address, in DICOM service task running state!"));
    return false;
  }
  const std::string station = TextOf(m_station);
  if (station.empty()) {
    ShowErrorBoxUi(Translate("Empty station name Can not be Set!"));
    return false;
  }
  // Refuses "123" and also "-5", while "PC1" passes.
  if (IsIntegerText(station.c_str())) {
    ShowErrorBoxUi(Translate("Station name that are all numbers Can not be Set!"));
    return false;
  }
  HIPAddressChecker checker;
  bool applied = false;
  // DHCP skips the address checks, since its fields hold nothing the user entered.
  if (GetMode() != kModeStatic || checker.CheckNetSettings(TextOf(m_ip), TextOf(m_gateway), TextOf(m_mask))) {
    // Must come before ReadControls, which stores the new name in the manager and would make the
    // two equal.
    if (station != Adapters().StationName())
      ShowMessageBoxUi(Translate("you must restart computer for the changes to take effect."), Translate("Information"));
    // The mail below carries a pointer to m_working, so the record has to be up to date by then.
    ReadControls();
    // The manager applies it and loads this page again.
    applied = SendMail(HDcmMng::kObjectId, DCM_MAIL_TCPIP_APPLY, 0, reinterpret_cast<intptr_t>(&m_working)) != 0;
  }
  m_saved = m_working;
  return applied;
}
