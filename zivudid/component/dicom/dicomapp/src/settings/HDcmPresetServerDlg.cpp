/*
 * Keeps a working copy of the DICOM devices and lets the user edit, ping and store it. m_servers
 * is a flat list of pairs, a name at an even index and its address right after it, while
 * m_deviceTls holds the TLS settings under the device name. SetServerList fills both and the list
 * view; clicks then reach OnChildMail, which hands them to the add, delete, ping or store step.
 * Store puts the TLS settings into the preset cache and then mails m_servers to HDcmMng; it runs
 * on Apply and once more from the destructor.
 */
#include "zivudid/component/dicom/dicomapp/src/settings/HDcmPresetServerDlg.h"

#include <algorithm>
#include <vector>

#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/component/dicom/dicomapp/src/HDcmMng.h"
#include "zivudid/component/dicom/dicomapp/src/settings/DcmPingServer.h"
#include "zivudid/component/dicom/dicomapp/src/settings/HDcmPageParts.h"
#include "zivudid/component/dicom/dicomapp/src/settings/HDcmSettingsChecks.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/ui/HInfoHandlerBox.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"

using namespace HDcmPageParts;

namespace {

constexpr const char* kSelectOneServer = "Please input valid ip address of server or select one server";

// True for an empty name as well as for one made of spaces, since find_first_not_of gives npos for
// both. A name such as " a" passes, with its leading space kept.
bool BlankName(const std::string& name) { return name.find_first_not_of(' ') == std::string::npos; }

}  // namespace

uint32_t HPingResultUIDelegate::GetTextColor(HWidget* widget) {
  return RoleColour(widget->GetStyle(), kTextRole, HWidgetUIDelegate::GetTextColor(widget));
}

HDcmPresetServerDlg::HDcmPresetServerDlg(HObject* parent, int32_t objectId, int32_t x, int32_t y)
    : HPanelCtrl(parent, objectId, x, y, kPageWidth, kPageHeight) {
  CreateChildMailQueue(32);
  AddSetupPageGround(this);
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  // Group returns the origin that the controls inside it are placed from, so moving a group here
  // moves its content too. Apply belongs to no group and has page coordinates.
  const Origin device = Group(this, 0, "Device", 20, 40, 361, 570);
  // Groups first: what is made later lies on top of them.
  const Origin list = Group(this, 0, "Device List", 403, 40, 401, 570);
  Label(this, device, "Device#01", 20, 40, 120);
  m_name = Edit(this, device, kName, 160, 40, 180, 40, 16, nullptr);
  Label(this, device, "IP Address", 20, 130, 120);
  m_address = Edit(this, device, kAddress, 160, 120, 180, 40, 16, new HIPVerifier);
  // The loop below stores one button per row in m_buttons with no bound check. The header gives
  // that array four places, so a fifth row needs a larger array first.
  const struct {
    int32_t id, x, y, w, h;
    const char* text;
  } buttons[] = {{kPing, device.x + 160, device.y + 190, 110, 40, "Ping"},
                 {kAdd, device.x + 20, device.y + 190, 110, 40, "Add"},
                 {kDelete, list.x + 140, list.y + 520, 110, 40, "Delete"},
                 {kApply, 672, 664, 130, 45, "Apply"}};
  int32_t n = 0;
  for (const auto& b : buttons) {
    m_buttons[n] = f->CreateButton(this, b.id, b.x, b.y, b.w, b.h);
    m_buttons[n++]->SetText(Translate(b.text));
  }
  m_tls = f->CreateCheckBox(this, kTls, device.x + 20, device.y + 360, 150, 26);
  m_tls->SetText(Translate("TLS"));
  const struct {
    int32_t id, y;
    const char* text;
  } files[] = {{kCaFile, 400, "CA File"}, {kCertFile, 450, "Certificate"}, {kKeyFile, 500, "Private Key"}};
  // Index 0 is the CA file, 1 the certificate and 2 the private key. The array goes whole to
  // ReadTlsFields and ShowTlsFields, so keep this order in step with them.
  for (size_t i = 0; i < 3; ++i) {
    Label(this, device, files[i].text, 20, files[i].y + 10, 130);
    m_tlsFiles[i] = Edit(this, device, files[i].id, 160, files[i].y, 180, 40, 255, nullptr);
  }
  m_result = f->CreateMultiText(this, kResult, device.x + 40, device.y + 260, 250, 81);
  m_result->SetUIDelegate(new HPingResultUIDelegate);
  m_list = f->CreateListView(this, kList, list.x + 20, list.y + 40, 361, 471);
  const int32_t w = m_list->GetWidth();
  // Number, name and address columns. With a width of 361, (361 - 20) / 2 is 170, which gives 50,
  // 120 and 169: 339 together, so 22 of the width stay free whatever w is.
  const int16_t widths[] = {50, static_cast<int16_t>((w - 20) / 2 - 50), static_cast<int16_t>(w - (w - 20) / 2 - 22)};
  // The translated titles are held in named strings because the titles array takes bare pointers
  // into them, which have to last until SetHeaderTitles returns.
  const std::string device1 = Translate("Device#01"), address = Translate("IP Address");
  const char* titles[] = {"", device1.c_str(), address.c_str()};
  m_list->SetHeaderTitles(3, widths, titles);
  m_list->SetSelectionMode(kMultipleRows);
}

// Stores without message boxes, as the page is already closing. A refused TLS file path then
// leaves the device with the settings it had before.
HDcmPresetServerDlg::~HDcmPresetServerDlg() { Store(false); }

// Finds one of the three file fields by its control id; null for an id that belongs to none of
// them.
HEditText* HDcmPresetServerDlg::TlsFile(int32_t id) const {
  for (HEditText* e : m_tlsFiles)
    if (e && e->GetObjectId() == id) return e;
  return nullptr;
}

bool HDcmPresetServerDlg::ReadTls(DcmTlsSettings& tls, bool tell) const {
  return ReadTlsFields(m_tls->GetCheck(), m_tlsFiles, tls, tell);
}

void HDcmPresetServerDlg::ShowTls(const DcmTlsSettings& tls) {
  m_tls->SetCheck(tls.enabled);
  ShowTlsFields(tls, m_tlsFiles);
}

// Column 1 is the name, as AddRow lays out a row. A missing text also gives the empty string,
// which callers read as "no single device chosen".
std::string HDcmPresetServerDlg::ChosenServer() const {
  const std::vector<int16_t> picked = m_list->GetSelectedIndices();
  if (picked.size() != 1 || !m_list->IsValidIndex(picked[0])) return {};
  const char* name = m_list->GetItemText(1, picked[0]);
  return name ? name : "";
}

HButton* HDcmPresetServerDlg::Button(int32_t id) const {
  for (HButton* b : m_buttons)
    if (b && b->GetObjectId() == id) return b;
  return nullptr;
}

// Runs in three steps: take over the TLS fields for the chosen device, drop TLS entries without a
// device, then publish. When ReadTls refuses a path the first step is skipped and the rest still
// happens, so the server list is stored anyway.
void HDcmPresetServerDlg::Store(bool tell) {
  // The chosen device keeps the TLS its fields show, when they pass.
  const std::string chosen = ChosenServer();
  DcmTlsSettings tls;
  if (!chosen.empty() && ReadTls(tls, tell)) m_deviceTls[chosen] = tls;
  // DeleteServers leaves m_deviceTls alone, so entries of deleted devices are dropped here. With
  // entries for "one" and "two" and only "one" left in m_servers, kept ends up holding just "one".
  HDicomDeviceTls kept;
  for (size_t i = 0; i + 1 < m_servers.size(); i += 2)
    if (const auto t = m_deviceTls.find(m_servers[i]); t != m_deviceTls.end()) kept.insert(*t);
  m_deviceTls = kept;
  // The cache gets the TLS settings before the mail goes out, so whoever handles the mail finds
  // them matching the new list.
  HDicomPresetCache::GetInstance().SetDeviceTls(m_deviceTls);
  // The mail carries the address of the member, not a copy. The receiver has to read it during the
  // call, as on closing the page m_servers is gone soon after.
  SendMail(HDcmMng::kObjectId, DCM_MAIL_SERVERS_APPLY, 0, reinterpret_cast<intptr_t>(&m_servers));
}

// The column order number, name, address is a contract: ChosenServer and DeleteServers read column
// 1, PingServer column 2. The number is the row count before the insertion plus one, so the first
// row shows 1.
void HDcmPresetServerDlg::AddRow(const std::string& name, const std::string& address) {
  const std::string number = std::to_string(m_list->GetItemCount() + 1);
  const char* texts[] = {number.c_str(), name.c_str(), address.c_str()};
  auto* row = new HListItem(3, texts);
  row->SetOwner(m_list);
  m_list->InsertItem(row, -1);
}

// Replaces the whole working copy. The TLS settings are read afresh from the cache, so those
// edited here but not stored are lost.
void HDcmPresetServerDlg::SetServerList(const HDicomTextList& list) {
  m_servers = list;
  m_deviceTls = HDicomPresetCache::GetInstance().GetDeviceTls();
  m_list->DeleteAllItems();
  for (size_t i = 0; i + 1 < m_servers.size(); i += 2) AddRow(m_servers[i], m_servers[i + 1]);
  m_list->Refresh(0);
}

// Handled button clicks stop here. The list and address notices only update the page's state and
// then still go on to the base class.
void HDcmPresetServerDlg::OnChildMail(HChildMessage& record) {
  if (record.mailId == WN_CLICK) {
    switch (record.senderId) {
      case kApply: Store(true); return;
      case kDelete: DeleteServers(); return;
      case kAdd: AddServer(); return;
      case kPing: PingServer(); return;
      default: break;
    }
  }
  // Choosing a row makes the list the source for the next ping. With exactly one row chosen its
  // TLS settings are shown; a device without an entry shows default settings, so those of the
  // device chosen before do not linger and get stored under the wrong name. With several rows
  // chosen the fields stay as they are.
  if (record.senderId == kList && record.mailId == IV_CURRENT_ROW) {
    m_source = kFromList;
    if (const std::string chosen = ChosenServer(); !chosen.empty()) {
      const auto t = m_deviceTls.find(chosen);
      ShowTls(t == m_deviceTls.end() ? DcmTlsSettings() : t->second);
    }
  }
  // Entering or changing the address field makes it the ping source again: whichever of field and
  // list was touched last wins.
  if (record.senderId == kAddress && (record.mailId == WN_FOCUS_GAINED || record.mailId == WN_TEXT_CHANGED))
    m_source = kFromAddressField;
  HPanelCtrl::OnChildMail(record);
}

// Returns true once the device is in the working copy and in the list. Name and address are both
// checked before leaving, so a user with two mistakes hears of both at once.
bool HDcmPresetServerDlg::AddServer() {
  const std::string name = TextOf(m_name);
  std::string address = TextOf(m_address);
  const bool nameOk = !BlankName(name);
  if (!nameOk) ShowErrorBoxUi(Translate("Device name is empty."));
  HIPAddressChecker checker;
  std::vector<int32_t> octets;
  const bool addressOk = checker.CheckAddress(address.c_str(), octets, "Illegal IP address.", false);
  if (!nameOk || !addressOk) return false;
  DcmTlsSettings tls;
  if (!ReadTls(tls, true)) return false;
  // The compare is exact, so "Pacs" and "PACS" count as two devices. Names have to be unique
  // because the TLS settings and the services refer to a device by name.
  for (size_t i = 0; i < m_servers.size(); i += 2)
    if (m_servers[i] == name) {
      ShowErrorBoxUi(Translate("The server name exists!"));
      return false;
    }
  // Normalized after the check and before storing, so m_servers and the list row hold the same
  // form of the address.
  HIPAddressChecker::NormalizeAddress(address);
  // Name and address are pushed together; loops over m_servers step by two and rely on the pairs
  // staying whole.
  m_servers.push_back(name);
  m_servers.push_back(address);
  // The erase in the other branch matters when a device was deleted and its name is used again
  // before Store: the old entry is still in m_deviceTls and would otherwise pass to the new
  // device.
  if (tls.enabled || !tls.caFile.empty() || !tls.certFile.empty()) m_deviceTls[name] = tls;
  else m_deviceTls.erase(name);
  AddRow(name, address);
  m_list->SelectAllItems(false);
  m_list->Refresh(0);
  return true;
}

// Works from the selection, asks first, then changes m_servers, the services and the list in that
// order. The TLS entries of the deleted devices stay until Store filters them.
void HDcmPresetServerDlg::DeleteServers() {
  const std::vector<int16_t> picked = m_list->GetSelectedIndices();
  if (picked.empty()) return;
  if (!ShowConfirmBoxUi(Translate("The associated item in service preset will be deleted  as delete the selected "
                                  "server item.Are you sure to delete it?"),
                        Translate("Confirm"), Translate("OK"), Translate("Cancel")))
    return;
  // Row pointers are gathered first and removed after the loop. Removing a row at once would shift
  // the indices still waiting in picked.
  std::vector<HListItem*> rows;
  for (int16_t index : picked) {
    if (!m_list->IsValidIndex(index)) continue;
    const std::string name = m_list->GetItemText(1, index) ? m_list->GetItemText(1, index) : "";
    // After an erase i stays put, because the next pair has moved into its place; stepping on
    // would skip that pair.
    for (size_t i = 0; i + 1 < m_servers.size();) {
      if (m_servers[i] == name)
        m_servers.erase(m_servers.begin() + static_cast<std::ptrdiff_t>(i), m_servers.begin() + static_cast<std::ptrdiff_t>(i) + 2);
      else
        i += 2;
    }
    rows.push_back(m_list->GetItem(index));
  }
  // Called after the pairs are gone, so it gets the devices that remain. The question above has
  // told the user that the services of the deleted ones go too.
  HIPAddressChecker::PruneServices(m_servers);
  for (HListItem* row : rows) m_list->RemoveItem(row);
  // Closes the gaps in the number column: with row 2 of 1, 2, 3 removed, the rest read 1, 2.
  for (int32_t i = 0; i < m_list->GetItemCount(); ++i) m_list->SetItemText(0, i, std::to_string(i + 1).c_str());
  m_list->SelectAllItems(false);
  m_list->Refresh(0);
}

void HDcmPresetServerDlg::PingServer() {
  std::string address;
  HIPAddressChecker checker;
  std::vector<int32_t> octets;
  // The address field is used when it was touched last or when there is no row to choose. Before
  // either was touched the source is kAtStart, so with rows in the list a ping asks for a chosen
  // row.
  if (m_source == kFromAddressField || m_list->GetItemCount() == 0) {
    address = TextOf(m_address);
    if (!checker.CheckAddress(address.c_str(), octets, kSelectOneServer, false)) {
      m_result->SetText("");
      return;
    }
  } else {
    const std::vector<int16_t> picked = m_list->GetSelectedIndices();
    if (picked.size() != 1) {
      ShowErrorBoxUi(Translate(kSelectOneServer));
      m_result->SetText("");
      return;
    }
    address = m_list->GetItemText(2, picked[0]) ? m_list->GetItemText(2, picked[0]) : "";
    if (!checker.CheckAddress(address.c_str(), octets, kSelectOneServer, false)) return;
  }
  // DcmPingServer returns its answer directly, so the page waits here. The wait box has to be
  // closed again before the result is shown, whatever the answer was.
  HInfoHandlerBox& box = GetInfoHandlerBox();
  box.ShowWait(Translate("Please wait..."), Translate("Ping"));
  const bool answered = DcmPingServer(address);
  box.CloseWait();
  m_result->SetText((address + Translate(answered ? "connect successful" : "connect failed")).c_str());
}
