/*
 * Runs the setup page on which storage services are entered, checked, listed and handed to a store
 * by mail. The page object holds a working list that edits change and a saved list it is compared
 * with; its two panels reach both the page and the shared controls through the pointers Attach
 * gives them. Selecting a row loads that service into the form and records its index, which a
 * later update replaces. Rows and list entries are paired by service name, so adding and updating
 * refuse a name that is already taken. Apply sends the working list to the store and then reads
 * the saved list back.
 */
#include "zivudid/application/preset/keypresets/HNetworkStoragePage.h"

#include <atomic>
#include <cstring>

#include "src/kernel/HLoopMails.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/application/preset/keypresets/HNetShare.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/ui/HInfoHandlerBox.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/widgets/HAbstractItemView.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditCtrlVerifier.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"

namespace {

// Null until a browser is installed. Atomic, so setting it and reading it from different threads
// cannot tear the pointer.
std::atomic<HNetDiskBrowser> g_browser{nullptr};

constexpr int32_t kPageWidth = 824, kPageHeight = 738;
constexpr const char* kInvalidAddress = "Please input valid ip address of server or select one server";

// Only what an IPv4 address is written with can be typed.
class HServerAddressVerifier : public HEditCtrlVerifier {
 public:
  // Null text is refused. These checks look at characters, not at the address as a whole: "999..1"
  // is made of allowed characters, and ValidateIpAddress is what turns it down when a button is
  // pressed.
  bool Verify(const char* text) override { return text && AllValid(text); }
  bool IsTextValid(const char* text) override { return text && AllValid(text); }
  bool IsCharValid(char c) override { return (c >= '0' && c <= '9') || c == '.'; }
  HEditCtrlVerifier* Clone() const override { return new HServerAddressVerifier; }
};

// A null widget and a null text both come back as an empty string, so callers can test empty() and
// compare names without null checks. The cast is there because GetText is called on a non-const
// widget; the text is copied before returning.
std::string TextOf(const HWidget* widget) {
  const char* t = widget ? const_cast<HWidget*>(widget)->GetText() : nullptr;
  return t ? t : "";
}

HButton* MakeButton(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, const char* text) {
  HButton* b = GetDialogFactory(0)->CreateButton(parent, id, x, y, w, h);
  b->SetText(Translate(text));
  return b;
}

HLabel* MakeLabel(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t w, const char* text) {
  HLabel* l = GetDialogFactory(0)->CreateLabel(parent, id, x, y, w, 23);
  // A null text makes a label that starts blank, as the ping answer does, and keeps null away from
  // Translate.
  l->SetText(text ? Translate(text) : "");
  return l;
}

HEditText* MakeEdit(HGraphObject* parent, int32_t id, int32_t x, int32_t y) {
  return GetDialogFactory(0)->CreateEditText(parent, id, x, y, 150, 23);
}

void MakeGroup(HGraphObject* parent, int32_t id, int32_t w, int32_t h, const char* caption) {
  HGroupBox* box = GetDialogFactory(0)->CreateGroupBox(parent, id, 0, 0, w, h);
  box->SetText(Translate(caption));
  // The box's title label carries the caption; the box itself draws none.
  box->HWidget::SetText("");
}

// A shared directory the share layer can take: the share, then folders,
// each one plain name after a "\".
bool IsPlainSharePath(const std::string& path) {
  // The length is checked here as well as in ValidateForm, which tests it first so that a path
  // that is too long gets its own message.
  if (path.size() > HNetworkStoragePresetDialog::kMaxSharePath) return false;
  size_t start = 0;
  for (;;) {
    const size_t cut = path.find('\\', start);
    // Takes the piece up to the next "\" or to the end. For "exams\2024" the first pass finds cut
    // = 5 and the part "exams", then start = 6 gives "2024" and the loop ends with true.
    const std::string part = path.substr(start, cut == std::string::npos ? std::string::npos : cut - start);
    // An empty part covers an empty path, a leading or trailing "\" and a doubled one. Refusing
    // "." and ".." keeps the path from stepping out of the share, and ":" and "/" keep out drive
    // letters and the other separator.
    if (part.empty() || part == "." || part == ".." || part.find_first_of("/:*?\"<>|") != std::string::npos)
      return false;
    if (cut == std::string::npos) return true;
    start = cut + 1;
  }
}

// Gives the index of the first entry with exactly this name, upper and lower case being different,
// or -1. Indexes shift when an entry is erased, so a result must not be kept across a deletion.
int32_t FindByName(const std::vector<HNetworkStoragePresetData>& list, const std::string& name) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].name == name) return static_cast<int32_t>(i);
  return -1;
}

// Column 1 holds the service name, which is the key back into the working list. An empty result
// means no row is selected or the row has no text.
std::string CurrentRowName(HListView* list) {
  const int32_t row = list->GetFirstSelectedIndex();
  if (row < 0) return {};
  const char* t = list->GetItemText(1, row);
  return t ? t : "";
}

// Column 0 shows the row's position counted from 1, so it has to be rewritten after a row is
// removed: rows 1, 2, 3 without the second would otherwise read 1, 3.
void Renumber(HListView* list) {
  for (int32_t i = 0; i < list->GetItemCount(); ++i) list->SetItemText(0, i, std::to_string(i + 1).c_str());
}

}  // namespace

void SetNetDiskBrowser(HNetDiskBrowser browser) { g_browser.store(browser); }

bool ValidateIpAddress(const std::string& text) {
  int32_t fields[4];
  size_t at = 0;
  for (int32_t i = 0; i < 4; ++i) {
    size_t digits = 0;
    int32_t value = 0;
    // Reads up to four digits although three are the limit, so that "1234" is seen as too long by
    // the next test. Stopping at four also bounds value at 9999, so a long run of digits cannot
    // overflow it.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 4) {
      value = value * 10 + (text[at] - '0');
      ++at;
      ++digits;
    }
    // Leading zeros pass and are read as decimal: "010" counts as 10. "256" fails on its value,
    // and "1..2.3" fails on the field without digits.
    if (digits == 0 || digits > 3 || value > 255) return false;
    fields[i] = value;
    if (i < 3) {
      if (at >= text.size() || text[at] != '.') return false;
      ++at;
    }
  }
  return at == text.size() && fields[0] >= 1 && fields[0] <= 223 && fields[3] != 0 && fields[3] != 255;
}

// ---------------------------------------------------------------- the form

HConfigureServicePanel::HConfigureServicePanel(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                               int32_t height)
    : HPanelCtrl(parent, id, x, y, width, height) {
  CreateChildMailQueue(8);
}

void HConfigureServicePanel::OnChildMail(HChildMessage& record) {
  // m_form stays null until the page calls Attach at the end of building its controls; mail that
  // arrives earlier skips these handlers and goes to the base class.
  if (m_form && record.mailId == WN_CLICK) {
    switch (record.senderId) {
      case HNetworkStoragePresetDialog::kAdd: AddService(); return;
      case HNetworkStoragePresetDialog::kUpdate: UpdateService(); return;
      case HNetworkStoragePresetDialog::kClear: ClearForm(); return;
      case HNetworkStoragePresetDialog::kBrowse: BrowseShares(); return;
      case HNetworkStoragePresetDialog::kPing: PingServer(); return;
      default: break;
    }
  }
  // A ping answer belongs to the address it was asked for, so editing the address wipes it. The
  // mail still goes on to the base class afterwards.
  if (m_form && record.mailId == WN_TEXT_CHANGED && record.senderId == HNetworkStoragePresetDialog::kIpEdit)
    m_form->pingStatus->SetText("");
  HPanelCtrl::OnChildMail(record);
}

// Split from ValidateForm because ping and browse need a good address but not a name, device or
// shared directory. Each failure shows one message and ends the check.
bool HConfigureServicePanel::ValidateServerAddress() {
  const std::string ip = TextOf(m_form->ip);
  if (ip.empty()) {
    ShowErrorBoxUi(Translate("The IP address is empty"));
    return false;
  }
  if (ip.find_first_not_of(' ') == std::string::npos) {
    ShowErrorBoxUi(Translate("Please enter an ip address"));
    return false;
  }
  if (!ValidateIpAddress(ip)) {
    ShowErrorBoxUi(Translate(kInvalidAddress));
    return false;
  }
  return true;
}

// The checks run in a fixed order and stop at the first failure, so the user sees one message at a
// time. User name and password are not checked: left empty, they ask for the guest login.
bool HConfigureServicePanel::ValidateForm() {
  if (TextOf(m_form->name).empty()) {
    ShowErrorBoxUi(Translate("The service name is empty"));
    return false;
  }
  if (TextOf(m_form->device).empty()) {
    ShowErrorBoxUi(Translate("The destination device is empty"));
    return false;
  }
  if (!ValidateServerAddress()) return false;
  const std::string share = TextOf(m_form->share);
  if (share.empty()) {
    ShowErrorBoxUi(Translate("The shared directory is empty"));
    return false;
  }
  // A typed path becomes the share and folders the share layer maps: each
  // part one plain name, the whole within what a path may hold.
  if (share.size() > HNetworkStoragePresetDialog::kMaxSharePath) {
    ShowErrorBoxUi(Translate("Path string or file name too long."));
    return false;
  }
  if (!IsPlainSharePath(share)) {
    ShowErrorBoxUi(Translate("Invalid path or file name string."));
    return false;
  }
  return true;
}

// Copies the fields as typed, without checking them. The form has no control for isDefault, so the
// result keeps that member's initial value and UpdateService has to carry the old mark over.
HNetworkStoragePresetData HConfigureServicePanel::GatherForm() const {
  HNetworkStoragePresetData service;
  service.name = TextOf(m_form->name);
  service.device = TextOf(m_form->device);
  service.ipAddress = TextOf(m_form->ip);
  service.userName = TextOf(m_form->user);
  service.password = TextOf(m_form->password);
  service.sharedDirectory = TextOf(m_form->share);
  return service;
}

bool HConfigureServicePanel::AddService() {
  if (!ValidateForm()) return false;
  const HNetworkStoragePresetData service = GatherForm();
  // The name is the key that ties a row to its entry; a second "A" would make deleting or marking
  // the later row act on the first entry.
  if (FindByName(m_page->Working(), service.name) >= 0) {
    ShowErrorBoxUi(Translate("The added service name exists"));
    return false;
  }
  m_page->AddRow(service);
  m_form->list->Refresh(0);
  // The row and the entry are both added, keeping list and data in step. The store is not told
  // here, so the page counts as changed until Apply.
  m_page->Working().push_back(service);
  ClearForm();
  return true;
}

bool HConfigureServicePanel::UpdateService() {
  std::vector<HNetworkStoragePresetData>& working = m_page->Working();
  const int32_t index = m_page->EditIndex();
  // No service loaded (none chosen yet, or it was deleted): nothing to replace.
  if (index < 0 || static_cast<size_t>(index) >= working.size()) return false;
  if (!ValidateForm()) return false;
  HNetworkStoragePresetData service = GatherForm();
  // Keeping the loaded service's own name is allowed; a new name must not match another entry.
  // Without the first test, changing just the address of a service would be refused as a
  // duplicate.
  if (service.name != working[static_cast<size_t>(index)].name && FindByName(working, service.name) >= 0) {
    ShowErrorBoxUi(Translate("The added service name exists"));
    return false;
  }
  // The row of the loaded service, whichever row is current now.
  int32_t row = -1;
  // Searches by the old name, so this must run before the working entry is overwritten below.
  for (int32_t i = 0; i < m_form->list->GetItemCount(); ++i) {
    const char* t = m_form->list->GetItemText(1, i);
    if (t && working[static_cast<size_t>(index)].name == t) row = i;
  }
  if (row >= 0) {
    m_form->list->SetItemText(1, row, service.name.c_str());
    m_form->list->SetItemText(2, row, service.device.c_str());
    m_form->list->SetItemText(3, row, service.ipAddress.c_str());
    m_form->list->SetItemText(4, row, service.sharedDirectory.c_str());
  }
  m_form->list->SelectAllItems(false);
  m_form->list->Refresh(0);
  // Must come before the entry is replaced, since the old entry is the one place here that still
  // has the mark. The row's default column is left as it was for the same reason.
  service.isDefault = working[static_cast<size_t>(index)].isDefault;
  working[static_cast<size_t>(index)] = service;
  // The store saves at once; the page still counts as changed until Apply.
  if (SendMail(NETWORK_STORAGE_STORE_ID, MAIL_NETWORK_STORAGE_LIST, NETWORK_STORAGE_SET,
               reinterpret_cast<intptr_t>(&working)) == 1)
    ClearForm();
  m_page->UpdateButtons();
  return true;
}

void HConfigureServicePanel::ClearForm() {
  for (HEditText* e : {m_form->name, m_form->device, m_form->ip, m_form->user, m_form->password, m_form->share})
    e->SetText("");
  m_form->pingStatus->SetText("");
}

void HConfigureServicePanel::PingServer() {
  if (!ValidateServerAddress()) return;
  m_form->pingStatus->SetText(Translate("Please wait..."));
  // Asks the screen to repaint before the ping, so that "Please wait..." can appear while the call
  // below holds up this handler.
  SendMail(SCREEN_OBJECT_ID, SCREEN_MAIL_REPAINT_TICK, 0, 0);
  HNetShareClient* client = GetNetShareClient();
  // With no client installed the result is the same as for a server that does not answer.
  const bool answered = client && client->Ping(TextOf(m_form->ip));
  m_form->pingStatus->SetText(Translate(answered ? "Connect successfully" : "Request timed out"));
}

void HConfigureServicePanel::BrowseShares() {
  if (!ValidateServerAddress()) return;
  // Keeps the button from starting a second listing while this one runs. There is no return
  // between here and the last line, so the button is enabled again on success, failure and cancel
  // alike.
  m_form->browse->SetEnabled(false);
  HInfoHandlerBox& box = GetInfoHandlerBox();
  box.ShowWait(Translate("Connecting PC Server"), Translate("Please wait..."));
  const HNetworkStoragePresetData service = GatherForm();
  HNetDiskConnection connection(GetNetShareClient());
  connection.SetServer(service.device, service.ipAddress, service.userName, service.password);
  // The guest login is tried only if the first listing fails. If both fail, the error text shown
  // below comes from the second attempt. When the guest login succeeds, the connection drops the
  // typed user and password, but the form keeps them.
  const bool listed = connection.RefreshShares() || connection.ListSharesAs(service.ipAddress);
  box.CloseWait();
  if (!listed) {
    ShowErrorBoxUi(connection.GetErrorText().c_str());
  } else if (HNetDiskBrowser browse = g_browser.load()) {
    std::string chosen;
    if (browse(connection, chosen)) m_form->share->SetText(chosen.c_str());
  }
  m_form->browse->SetEnabled(true);
}

// ---------------------------------------------------------------- the list

HServiceListPanel::HServiceListPanel(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HPanelCtrl(parent, id, x, y, width, height) {
  CreateChildMailQueue(8);
}

void HServiceListPanel::OnChildMail(HChildMessage& record) {
  // Loads the service of the newly current row into the form, replacing whatever was typed there.
  // An empty name loads nothing, but the buttons are still brought up to date, and the mail goes
  // on to the base class.
  if (m_form && record.senderId == HNetworkStoragePresetDialog::kList && record.mailId == IV_CURRENT_ROW) {
    const std::string name = CurrentRowName(m_form->list);
    if (!name.empty()) m_page->LoadService(name);
    m_page->UpdateButtons();
  }
  if (m_form && record.mailId == WN_CLICK) {
    if (record.senderId == HNetworkStoragePresetDialog::kDefault) {
      ToggleDefault();
      return;
    }
    if (record.senderId == HNetworkStoragePresetDialog::kDelete) {
      DeleteService();
      return;
    }
  }
  HPanelCtrl::OnChildMail(record);
}

void HServiceListPanel::DeleteService() {
  HListView* list = m_form->list;
  const int32_t row = list->GetFirstSelectedIndex();
  if (row < 0) return;
  const std::string name = CurrentRowName(list);
  std::vector<HNetworkStoragePresetData>& working = m_page->Working();
  const int32_t index = FindByName(working, name);
  if (index >= 0) working.erase(working.begin() + index);
  // Erasing moves later entries down by one, so a remembered index could now point at a different
  // service. With -1, UpdateService does nothing until a row is chosen again.
  m_page->SetEditIndex(-1);
  // The form is emptied only when it shows the deleted service's name; a new service being typed
  // in is kept.
  if (TextOf(m_form->name) == name) m_page->ConfigurePanel()->ClearForm();
  list->RemoveItemAt(row);
  Renumber(list);
  list->Refresh(0);
  m_page->UpdateButtons();
}

// Flips the mark of the selected row alone; other rows keep theirs. The column text decides the
// direction: "Y" becomes "N", and anything else, including no text, becomes "Y".
void HServiceListPanel::ToggleDefault() {
  HListView* list = m_form->list;
  const int32_t row = list->GetFirstSelectedIndex();
  if (row < 0) return;
  const int32_t index = FindByName(m_page->Working(), CurrentRowName(list));
  const char* mark = list->GetItemText(5, row);
  const bool on = !(mark && std::strcmp(mark, "Y") == 0);
  list->SetItemText(5, row, on ? "Y" : "N");
  // Row and entry change together, so that the page's comparison with the saved list notices the
  // new mark.
  if (index >= 0) m_page->Working()[static_cast<size_t>(index)].isDefault = on;
  list->Refresh(0);
}

// ---------------------------------------------------------------- the page

HNetworkStoragePresetDialog::HNetworkStoragePresetDialog(HObject* parent, int32_t id, int32_t x, int32_t y,
                                                         int32_t width, int32_t height)
    : HPanelCtrl(parent, id, x, y, width, height) {
  // The page sets its own size, whatever width and height were passed in, because the controls
  // below are placed at fixed positions.
  SetWidth(kPageWidth);
  SetHeight(kPageHeight);
  AddSetupPageGround(this);
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  m_form.apply = MakeButton(this, kApply, 660, 650, 130, 45, "Apply");
  m_configure = new HConfigureServicePanel(this, kConfigurePanel, 20, 20, 781, 301);
  MakeGroup(m_configure, kConfigureGroup, 771, 301, "Configure Service");
  MakeLabel(m_configure, 0x8003, 30, 30, 141, "Service Name");
  MakeLabel(m_configure, 0x8004, 30, 83, 141, "Destination Device");
  m_form.name = MakeEdit(m_configure, kNameEdit, 170, 30);
  MakeLabel(m_configure, 0x8006, 30, 137, 131, "User Name");
  m_form.user = MakeEdit(m_configure, kUserEdit, 170, 137);
  MakeLabel(m_configure, 0x8008, 30, 190, 131, "Shared Dir");
  m_form.share = MakeEdit(m_configure, kShareEdit, 170, 190);
  m_form.add = MakeButton(m_configure, kAdd, 30, 240, 100, 38, "Add");
  m_form.update = MakeButton(m_configure, kUpdate, 290, 240, 100, 38, "Update#03");
  m_form.clear = MakeButton(m_configure, kClear, 160, 240, 100, 38, "Cancel");
  m_form.browse = MakeButton(m_configure, kBrowse, 350, 190, 75, 23, "Browse");
  MakeLabel(m_configure, 0x800E, 340, 83, 80, "IP Address");
  MakeLabel(m_configure, 0x800F, 340, 137, 80, "Password");
  m_form.ip = MakeEdit(m_configure, kIpEdit, 425, 83);
  m_form.password = MakeEdit(m_configure, kPasswordEdit, 425, 137);
  m_form.ping = MakeButton(m_configure, kPing, 585, 83, 75, 23, "Ping");
  // Under "Ping", inside the group, where its answer can be read.
  m_form.pingStatus = MakeLabel(m_configure, kPingStatus, 585, 110, 181, nullptr);
  m_form.device = MakeEdit(m_configure, kDeviceEdit, 170, 83);
  m_listPanel = new HServiceListPanel(this, kListPanel, 20, 330, 781, 300);
  MakeGroup(m_listPanel, kListGroup, 771, 300, "Service List");
  m_form.list = f->CreateListView(m_listPanel, kList, 25, 30, 731, 211);
  m_form.makeDefault = MakeButton(m_listPanel, kDefault, 172, 250, 140, 38, "Default#05");
  m_form.remove = MakeButton(m_listPanel, kDelete, 30, 250, 100, 38, "Delete");
  CreateChildMailQueue(32);

  // Two separate reads give two independent copies: edits go to the first, and the page counts as
  // changed while the two differ.
  Exchange(NETWORK_STORAGE_GET, m_working);
  Exchange(NETWORK_STORAGE_GET, m_saved);
  // From here on the panels handle their own mail. Both get the address of the page's m_form
  // member, so they share one set of controls and must not use it after the page is gone.
  m_configure->Attach(this, &m_form);
  m_listPanel->Attach(this, &m_form);

  m_form.ip->SetMaxLength(kIpLimit);
  m_form.ip->SetVerifier(new HServerAddressVerifier);
  m_form.share->SetMaxLength(kShareLimit);
  m_form.password->SetMaskChar('*');
  const int16_t widths[] = {50, 150, 150, 150, 150, 150};
  const std::string titles[] = {"", Translate("Service Name"), Translate("Destination Device"), Translate("IP Address"),
                                Translate("Shared Dir"), Translate("Default#05")};
  const char* heads[6];
  // These are pointers into the strings of titles, which therefore has to stay alive and unchanged
  // until SetHeaderTitles has been called.
  for (int32_t i = 0; i < 6; ++i) heads[i] = titles[i].c_str();
  m_form.list->SetHeaderTitles(6, widths, heads);
  m_form.list->SetSelectionMode(0);
  for (const HNetworkStoragePresetData& service : m_working) AddRow(service);
  m_form.list->Refresh(0);
  UpdateButtons();
  // The long idle mail gives the buttons a regular chance to catch up with the selection, besides
  // the row mail handled by the list panel.
  SubscribeMail(LOOP_MAIL_LONG_IDLE, ANY_SENDER);
}

bool HNetworkStoragePresetDialog::Exchange(uint16_t phase, std::vector<HNetworkStoragePresetData>& list) {
  // The mail carries the address of the caller's list: a get fills it, a set reads it. True means
  // the store answered 1.
  return SendMail(NETWORK_STORAGE_STORE_ID, MAIL_NETWORK_STORAGE_LIST, phase, reinterpret_cast<intptr_t>(&list)) == 1;
}

void HNetworkStoragePresetDialog::AddRow(const HNetworkStoragePresetData& service) {
  // Numbered from the rows already present: with two rows the new one reads "3". Call it before
  // the row is inserted, and use the same six columns as the headers, since other methods read the
  // name from column 1 and the mark from column 5.
  const std::string number = std::to_string(m_form.list->GetItemCount() + 1);
  const char* texts[] = {number.c_str(),
                         service.name.c_str(),
                         service.device.c_str(),
                         service.ipAddress.c_str(),
                         service.sharedDirectory.c_str(),
                         service.isDefault ? "Y" : "N"};
  auto* row = new HListItem(6, texts);
  row->SetOwner(m_form.list);
  m_form.list->InsertItem(row, -1);
}

void HNetworkStoragePresetDialog::UpdateButtons() {
  const bool picked = m_form.list->GetFirstSelectedIndex() != -1;
  for (HButton* b : {m_form.update, m_form.remove, m_form.makeDefault})
    if (b->IsDisabled() == picked) {
      b->SetEnabled(picked);
      b->Invalidate();
    }
}

void HNetworkStoragePresetDialog::OnMail(HMessage& record) {
  if (record.mailId == LOOP_MAIL_LONG_IDLE) {
    UpdateButtons();
    return;
  }
  HPanelCtrl::OnMail(record);
}

void HNetworkStoragePresetDialog::OnChildMail(HChildMessage& record) {
  // Apply is the one button placed directly on the page; the others sit on the two panels, which
  // handle their clicks themselves.
  if (record.mailId == WN_CLICK && record.senderId == kApply) {
    Apply();
    return;
  }
  HPanelCtrl::OnChildMail(record);
}

void HNetworkStoragePresetDialog::Apply() {
  Exchange(NETWORK_STORAGE_SET, m_working);
  // Reading back, rather than copying m_working, makes the saved list reflect what the store
  // holds. If the store returns something different, the page still counts as changed.
  Exchange(NETWORK_STORAGE_GET, m_saved);
}

void HNetworkStoragePresetDialog::LoadService(const std::string& name) {
  // An unknown name sets the index to -1 and leaves the form's texts alone, so a following update
  // changes nothing.
  m_editIndex = FindByName(m_working, name);
  if (m_editIndex < 0) return;
  const HNetworkStoragePresetData& s = m_working[static_cast<size_t>(m_editIndex)];
  m_form.name->SetText(s.name.c_str());
  m_form.device->SetText(s.device.c_str());
  m_form.ip->SetText(s.ipAddress.c_str());
  m_form.user->SetText(s.userName.c_str());
  m_form.password->SetText(s.password.c_str());
  m_form.share->SetText(s.sharedDirectory.c_str());
}

void RegisterNetworkStoragePage() {
  HFuncItem item;
  item.Set(HNetworkStoragePresetDialog::kFunctionId, 0, 0, NETWORK_STORAGE_STORE_ID, MAIL_NETWORK_STORAGE_PAGE, 0, 0, 0,
           "Network Storage", 1, "", 0);
  // Calling this more than once is harmless, because an item with this id is added only when the
  // catalog has none.
  if (!GetFuncItemCatalog().Exists(item.id)) GetFuncItemCatalog().AddItem(item);
}
