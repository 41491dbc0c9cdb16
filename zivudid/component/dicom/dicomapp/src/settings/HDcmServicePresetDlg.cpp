/*
 * Builds the tabbed page on which DICOM services are set up. HDcmServicePresetGeneralTabPage does
 * the layout, the list, the checks and the buttons for every tab; the subclasses add the controls
 * of their kind through hooks that create, reset, show, check and read them. The tabs share one
 * HDcmServicePresetDataCtrl and each lists the records of its own service type. A list row is tied
 * to its record by the service name in column 2. Apply and the dialog's destructor mail the dialog
 * to HDcmMng, and verification results come back through OnChildNotify to the tab in front.
 */
#include "zivudid/component/dicom/dicomapp/src/settings/HDcmServicePresetDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/component/dicom/dicomapp/src/HDcmMng.h"
#include "zivudid/component/dicom/dicomapp/src/settings/HDcmPageParts.h"
#include "zivudid/component/dicom/dicomapp/src/settings/HDcmServicePresetDataCtrl.h"
#include "zivudid/component/dicom/dicomapp/src/settings/HDcmSettingsChecks.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HAbstractItemView.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"

using HDcmPageParts::kDefaultPort;
using HDcmPageParts::kMultipleRows;
using HDcmPageParts::kSingleRow;
using HDcmPageParts::TextOf;
using HDcmPageParts::WholeNumberOf;

namespace {

// These values are written into service.serviceType by ReadFields and used to pick a tab's
// records. A changed value would leave records already stored out of their tab.
enum ServiceKind : int32_t {
  KIND_STORAGE = 3, KIND_COMMITMENT = 5, KIND_MPPS = 7, KIND_WORKLIST = 9, KIND_PRINT = 11, KIND_QUERY_RETRIEVE = 17
};
// A field's number as the record takes it (0 for a text that is none).
int32_t FieldNumber(const char* text) { return static_cast<int32_t>(std::strtol(text ? text : "", nullptr, 10)); }

// Copies a text into a fixed field, cut to fit, the rest of it zero.
template <size_t N>
void CopyField(char (&field)[N], const char* text) {
  // Zeroing first leaves the closing zero in place, as at most N - 1 bytes are copied after it.
  // "ABCDE" in a field of 4 becomes "ABC". The text must not be null.
  std::memset(field, 0, N);
  std::memcpy(field, text, std::min(std::strlen(text), N - 1));
}

// Refills the box and selects an entry by index. An index outside the list selects nothing, so an
// empty list with chosen 0 is fine.
void FillCombo(HComboBox* combo, const std::vector<std::string>& entries, int32_t chosen) {
  combo->DeleteAllItems();
  for (size_t i = 0; i < entries.size(); ++i) combo->InsertItem(entries[i].c_str(), -1, static_cast<int32_t>(i), nullptr, 0);
  if (chosen >= 0 && chosen < combo->GetCount()) combo->SetCurSel(static_cast<int16_t>(chosen));
}

// A row of numbers as texts: Steps(15, 15, 20) gives "15", "30" and so on up to "300".
std::vector<std::string> Steps(int32_t first, int32_t step, int32_t count) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < count; ++i) out.push_back(std::to_string(first + i * step));
  return out;
}

// Chooses the entry equal to a text, or shows the text where no entry has it.
void ShowText(HComboBox* combo, const std::string& text) {
  // A negative index means no entry matches. The text is then shown as it is, so a stored value
  // outside the choices, such as the name of a deleted device, stays visible.
  const int16_t at = combo->FindStringExact(text.c_str(), -1);
  if (at >= 0)
    combo->SetCurSel(at);
  else
    combo->SetShownText(text.c_str());
}

// A third row of the group holds the transfer compression.
const HDcmServicePageLayout kStorageLayout{{5, 20, 771, 199},  {5, 284, 771, 249},  {25, 314, 736, 199},
                                           {470, 547, 285, 30}, {30, 90},            {100, 430},
                                           {161, 181},          61,                  232,
                                           {110, 320, 530},     120,                 40,
                                           541,                 {20, 171, 322},      141,
                                           40};
// The configure group ends at 10 + 121 = 131 and the list group begins at 372. Between them lies
// the Print Properties group that the print tab creates at 135 with a height of 184, down to 319,
// followed by the upper buttons at 330.
const HDcmServicePageLayout kPrintLayout{{5, 10, 764, 121},   {5, 372, 762, 161},  {25, 401, 722, 121},
                                         {470, 547, 285, 30}, {26, 75},            {110, 480},
                                         {181, 171},          71,                  330,
                                         {70, 310, 530},      120,                 40,
                                         541,                 {20, 171, 322},      141,
                                         40};
// The configure group is 181 high to make room for a third row: the scheduled station field starts
// 130 below its top and is 40 high, so it ends at 170.
const HDcmServicePageLayout kWorklistLayout{{5, 10, 764, 181},   {5, 250, 764, 281},  {15, 280, 743, 241},
                                            {470, 547, 285, 30}, {26, 75},            {110, 480},
                                            {181, 171},          71,                  202,
                                            {80, 320, 570},      120,                 40,
                                            541,                 {20, 171, 322},      141,
                                            40};
// Two rows of fields and nothing of its own kind: the second row starts at 62 and is 40 high, so
// it ends at 102 inside a group of 111.
const HDcmServicePageLayout kMppsLayout{{5, 20, 757, 111},   {5, 189, 757, 344},  {15, 222, 729, 288},
                                        {400, 554, 300, 23}, {15, 62},            {110, 480},
                                        {181, 171},          71,                  141,
                                        {20, 140, 260},      100,                 38,
                                        546,                 {20, 140, 260},      100,
                                        38};

// Higher than the MPPS group, 149 instead of 111, because the associated storage box sits 106
// below the top and ends at 129.
const HDcmServicePageLayout kCommitmentLayout{{10, 20, 760, 149},  {10, 227, 757, 306}, {20, 257, 736, 264},
                                              {400, 554, 300, 23}, {15, 62},            {110, 480},
                                              {181, 171},          71,                  179,
                                              {20, 140, 260},      100,                 38,
                                              546,                 {20, 140, 260},      100,
                                              38};
const HDcmServicePageLayout kQueryRetrieveLayout{{10, 20, 757, 111},  {10, 189, 757, 344}, {20, 222, 736, 288},
                                                 {400, 554, 300, 23}, {15, 62},            {110, 480},
                                                 {181, 171},          71,                  141,
                                                 {20, 140, 260},      100,                 38,
                                                 546,                 {20, 140, 260},      100,
                                                 38};

}  // namespace

// ---------------------------------------------------------------- common tab

HDcmServicePresetGeneralTabPage::HDcmServicePresetGeneralTabPage(int32_t id, const char* name, int32_t kind,
                                                                 const HDcmServicePageLayout& layout,
                                                                 HDcmServicePresetDataCtrl* data)
    : HAbstractPage(id), m_name(name), m_kind(kind), m_layout(layout), m_data(data) {}

// Null for an unknown id, and for each id before CreateContent or after ReleaseContent, when
// m_buttons is empty. Callers test for it.
HButton* HDcmServicePresetGeneralTabPage::Button(int32_t id) const {
  for (HButton* b : m_buttons)
    if (b->GetObjectId() == id) return b;
  return nullptr;
}

// Places the label to the left of the box, level with its middle: for a box 40 high it starts (40
// - 23) / 2 = 8 lower. Its width stops 4 short of the box. Pass a null label for a box that will
// be hidden.
HComboBox* HDcmServicePresetGeneralTabPage::MakeCombo(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h,
                                                     const char* label, int32_t labelX) {
  if (label) HDcmPageParts::Label(this, {}, label, labelX, y + (h - 23) / 2, x - labelX - 4);
  return GetDialogFactory(0)->CreateComboBox(this, id, x, y, w, h);
}

// Creates the controls from m_layout and ends with ResetPage. That call writes into the list, the
// fields, the status line and the kind's own controls, so it has to stay last, after
// CreateKindControls.
void HDcmServicePresetGeneralTabPage::CreateContent() {
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  const HDcmServicePageLayout& l = m_layout;
  const auto& g = l.configureGroup;
  HDcmPageParts::Group(this, 0, "Configure the New Service", g.x, g.y, g.w, g.h);
  const int32_t x0 = g.x + l.editColumnX[0], x1 = g.x + l.editColumnX[1];
  const int32_t y0 = g.y + l.editRowY[0], y1 = g.y + l.editRowY[1];
  m_device = MakeCombo(kDevice, x0, y0, l.editWidth[0], 40, "Device#01", g.x + 10);
  HDcmPageParts::Label(this, {}, "Service name", x1 - 130, y0 + 8, 126);
  m_serviceName = f->CreateEditText(this, kServiceName, x1, y0, l.editWidth[1], 40);
  HDcmPageParts::Label(this, {}, "AE Title", g.x + 10, y1 + 8, x0 - g.x - 14);
  m_ae = f->CreateEditText(this, kAeTitle, x0, y1, l.editWidth[0], 40);
  HDcmPageParts::Label(this, {}, "Port", x1 - 130, y1 + 8, 126);
  m_port = f->CreateEditText(this, kPort, x1, y1, l.portWidth, 40);
  // Retries and timings travel with every record; the page does not offer them.
  m_retries = MakeCombo(kRetries, 0, 0, 60, 23, nullptr, 0);
  m_interval = MakeCombo(kInterval, 0, 0, 60, 23, nullptr, 0);
  m_timeout = MakeCombo(kTimeout, 0, 0, 60, 23, nullptr, 0);
  // The hook runs before the list is made and before ResetPage, which calls ResetKindFields on the
  // controls created here.
  CreateKindControls();
  const auto& lg = l.listGroup;
  HDcmPageParts::Group(this, 0, "Service list", lg.x, lg.y, lg.w, lg.h);
  m_list = f->CreateListView(this, kList, l.list.x, l.list.y, l.list.w, l.list.h);
  const struct {
    int32_t id, x, y, w, h;
    const char* text;
  } buttons[] = {
      {kAdd, l.buttonX[0], l.buttonY, l.buttonWidth, l.buttonHeight, "Add"},
      {kCancel, l.buttonX[1], l.buttonY, l.buttonWidth, l.buttonHeight, "Cancel"},
      {kUpdate, l.buttonX[2], l.buttonY, l.buttonWidth, l.buttonHeight, "Update#03"},
      {kDelete, l.lowerX[0], l.lowerY, l.lowerWidth, l.lowerHeight, "Delete"},
      {kDefault, l.lowerX[1], l.lowerY, l.lowerWidth, l.lowerHeight, "Default#05"},
      {kVerify, l.lowerX[2], l.lowerY, l.lowerWidth, l.lowerHeight, "Verify#01"},
  };
  // The content can be built again after ReleaseContent, so the list of buttons starts empty each
  // time; Button would otherwise search stale pointers.
  m_buttons.clear();
  for (const auto& b : buttons) {
    m_buttons.push_back(f->CreateButton(this, b.id, b.x, b.y, b.w, b.h));
    m_buttons.back()->SetText(Translate(b.text));
  }
  m_status = f->CreateLabel(this, kStatus, l.status.x, l.status.y, l.status.w, l.status.h);
  for (HWidget* w : {static_cast<HWidget*>(m_retries), static_cast<HWidget*>(m_interval), static_cast<HWidget*>(m_timeout)})
    HDcmPageParts::KeepHidden(w);
  ResetPage();
}

// Forgets the control pointers and deletes nothing itself. The null m_list then makes OnChildMail
// ignore late mail, and the null m_status does the same for verification texts.
void HDcmServicePresetGeneralTabPage::ReleaseContent() {
  m_device = m_retries = m_interval = m_timeout = nullptr;
  m_serviceName = m_ae = m_port = nullptr;
  m_list = nullptr;
  m_status = nullptr;
  m_buttons.clear();
  ForgetKindControls();
}

// Button clicks, list notices and the device choice end here. Other notices go through the kind's
// hook and then to the base page.
void HDcmServicePresetGeneralTabPage::OnChildMail(HChildMessage& record) {
  if (!m_list) return;
  const int32_t id = record.senderId;
  if (record.mailId == WN_CLICK) {
    switch (id) {
      case kAdd: AddService(); return;
      // The page is reset even when the user answers Cancel, which clears the fields and turns
      // Update off again.
      case kDelete: DeleteServices(); ResetPage(); return;
      case kCancel: ResetPage(); return;
      case kVerify: VerifyService(); return;
      case kUpdate: UpdateService(); return;
      case kDefault: SetDefault(); return;
      default: break;
    }
  }
  if (id == kList && record.mailId == IV_CURRENT_ROW) {
    OnServiceClicked();
    return;
  }
  if (id == kList && record.mailId == IV_CLICK_ON_NOTHING) {
    ResetPage();
    return;
  }
  if (id == kDevice && record.mailId == COMBO_MAIL_CHOSEN) {
    DeviceChosen();
    return;
  }
  // The base page gets the notice whether or not the hook made use of it, so a hook need not pass
  // it on.
  OnKindChildMail(record);
  HAbstractPage::OnChildMail(record);
}

// Brings the page back to its starting state: header, list from the working copy, then empty
// fields. Text typed but not added is lost.
void HDcmServicePresetGeneralTabPage::ResetPage() {
  // Until the page has a width, 778 is used, the width of the page control. Then (778 - 120) / 5
  // is 131, and the columns are 50, four of 131 and 132: 706 together, 72 less than the page.
  const int32_t w = GetWidth() > 0 ? GetWidth() : 778;
  const int16_t b = static_cast<int16_t>((w - 120) / 5);
  const int16_t widths[] = {50, b, b, b, b, static_cast<int16_t>(w - 4 * b - 122)};
  const std::string t[] = {"", Translate("Device#01"), Translate("Service name"), Translate("AE Title"),
                           Translate("Port"), Translate("Default#05")};
  // The array points into t, which therefore has to outlive the SetHeaderTitles call.
  const char* titles[] = {t[0].c_str(), t[1].c_str(), t[2].c_str(), t[3].c_str(), t[4].c_str(), t[5].c_str()};
  m_list->SetHeaderTitles(6, widths, titles);
  RefreshServiceList(false);
  ResetEditArea();
}

// Prepares the fields for a new service. FillChoices comes first because SuggestServiceName builds
// the name from the device selected there.
void HDcmServicePresetGeneralTabPage::ResetEditArea() {
  FillChoices();
  m_serviceName->SetMaxLength(64);
  m_ae->SetMaxLength(16);
  m_port->SetMaxLength(8);
  m_port->SetVerifier(new HDcmIntVerifier(1, 65535));
  m_ae->SetVerifier(new HDcmNameVerifier);
  // Update works on a chosen row, so it stays off until OnServiceClicked finds exactly one.
  if (HButton* update = Button(kUpdate)) update->SetEnabled(false);
  m_port->SetText(kDefaultPort);
  m_ae->SetText("");
  SuggestServiceName();
  m_status->SetText(Translate("Verify Undo!"));
  m_list->SetSelectionMode(MultipleRows() ? kMultipleRows : kSingleRow);
  ResetKindFields();
}

// Devices are the even entries of the server list, the first one selected. Retries run from 0 to
// 9, the interval from 15 to 300 in steps of 15, the timeout from 5 to 60 in steps of 5. Index 2
// of the last is 15.
void HDcmServicePresetGeneralTabPage::FillChoices() {
  if (!m_data) return;
  std::vector<std::string> devices;
  const HDicomTextList& servers = m_data->GetServers();
  for (size_t i = 0; i < servers.size(); i += 2) devices.push_back(servers[i]);
  FillCombo(m_device, devices, 0);
  FillCombo(m_retries, Steps(0, 1, 10), NewRecordRetries());
  FillCombo(m_interval, Steps(15, 15, 20), 0);
  FillCombo(m_timeout, Steps(5, 5, 12), 2);
}

// Device "Pacs" on the storage tab gives "Pacs-Storage". With no device the name field keeps its
// text.
void HDcmServicePresetGeneralTabPage::SuggestServiceName() {
  const std::string device = TextOf(m_device);
  if (!device.empty()) m_serviceName->SetText((device + "-" + m_name).c_str());
}

// A new device sets port, AE title, timeout and the kind's fields back to their defaults and
// suggests a new name; retries and interval stay. This also happens while a row is chosen, so
// moving a service to another device means filling these in again before Update.
void HDcmServicePresetGeneralTabPage::DeviceChosen() {
  m_timeout->SetCurSel(2);
  m_port->SetText(kDefaultPort);
  m_ae->SetText("");
  ResetKindFields();
  SuggestServiceName();
}

// Rebuilds the rows from the working copy, so call it after each change there. Column 2 must stay
// the service name, as SelectedNames reads it back from the row.
void HDcmServicePresetGeneralTabPage::RefreshServiceList(bool scrollToFirst) {
  m_list->DeleteAllItems();
  HDicomServiceList records;
  HDicomTextList defaults;
  m_data->GetServicesOfType(m_kind, records);
  m_data->GetDefaultNamesOfType(m_kind, defaults);
  for (const AppDcmRemoteConfig& r : records) {
    const bool isDefault = std::find(defaults.begin(), defaults.end(), r.service.serviceName) != defaults.end();
    // Named strings, because texts holds bare pointers into them until the row has been built.
    const std::string number = std::to_string(m_list->GetItemCount() + 1), port = std::to_string(r.associate.port);
    const char* texts[] = {number.c_str(), r.associate.deviceName, r.service.serviceName, r.associate.aeTitle,
                           port.c_str(), isDefault ? "Y" : "N"};
    auto* row = new HListItem(6, texts);
    row->SetOwner(m_list);
    m_list->InsertItem(row, -1);
  }
  if (scrollToFirst && m_list->GetItemCount() > 0) m_list->SetTopIndex(0);
  m_list->Refresh(0);
}

// Names link a row to its record. A row index would not do, since the list shows one service type
// while the working copy holds them all in one sequence.
std::vector<std::string> HDcmServicePresetGeneralTabPage::SelectedNames() {
  std::vector<std::string> names;
  for (int16_t i : m_list->GetSelectedIndices()) names.push_back(m_list->GetItemText(2, i));
  return names;
}

// With no row or several rows chosen there is no single record to show, so the fields go back to
// those of a new service and Update goes off.
void HDcmServicePresetGeneralTabPage::OnServiceClicked() {
  if (m_list->GetSelectedIndices().size() != 1) {
    ResetEditArea();
    return;
  }
  if (HButton* update = Button(kUpdate)) update->SetEnabled(true);
  ShowSelectedService();
  ShowVerifyState(0);
}

// Fills the fields from the chosen record. ShowText is used for the boxes because a stored number
// may lie between the steps: an interval of 20 is not in the list and is shown as text.
void HDcmServicePresetGeneralTabPage::ShowSelectedService() {
  const std::vector<std::string> names = SelectedNames();
  if (names.size() != 1) return;
  const AppDcmRemoteConfig* r = m_data->FindService(names[0].c_str());
  if (!r) return;
  ShowText(m_device, r->associate.deviceName);
  ShowText(m_interval, std::to_string(r->service.intervalSeconds));
  ShowText(m_retries, std::to_string(r->service.maxRetries));
  ShowText(m_timeout, std::to_string(r->service.timeoutSeconds));
  m_ae->SetText(r->associate.aeTitle);
  m_port->SetText(std::to_string(r->associate.port).c_str());
  m_serviceName->SetText(r->service.serviceName);
  ShowKindFields(*r);
}

// Writes the fields into the record and leaves its host alone; AddService in the data controller
// and UpdateService here look that up by device name. Texts longer than their field are cut.
void HDcmServicePresetGeneralTabPage::ReadFields(AppDcmRemoteConfig& record) {
  record.service.serviceType = m_kind;
  record.service.intervalSeconds = FieldNumber(TextOf(m_interval));
  record.service.maxRetries = FieldNumber(TextOf(m_retries));
  record.service.timeoutSeconds = FieldNumber(TextOf(m_timeout));
  CopyField(record.service.serviceName, TextOf(m_serviceName));
  CopyField(record.associate.aeTitle, TextOf(m_ae));
  CopyField(record.associate.deviceName, TextOf(m_device));
  // The cast keeps 16 bits, so 65536 would become 0. Callers therefore run CheckPort before
  // ReadFields.
  record.associate.port = static_cast<uint16_t>(FieldNumber(TextOf(m_port)));
  ReadKindFields(record);
}

bool HDcmServicePresetGeneralTabPage::IsNumber(const char* text) { return IsIntegerText(text); }

// Accepts 1 to 65535. After a refusal the field shows the default port, so pressing the button
// again would go on with that one.
bool HDcmServicePresetGeneralTabPage::CheckPort() {
  const int64_t port = WholeNumberOf(TextOf(m_port));
  if (port >= 1 && port <= 65535) return true;
  ShowErrorBoxUi(Translate("Illegal port."));
  m_port->SetText(kDefaultPort);
  return false;
}

bool HDcmServicePresetGeneralTabPage::CheckAeTitle() {
  // A peer refuses an association to a blank called title, so a service
  // without one could never be reached.
  const std::string title = TextOf(m_ae);
  if (title.find_first_not_of(' ') != std::string::npos) return true;
  ShowErrorBoxUi(Translate("The AE title should not be empty."));
  return false;
}

// Used by Update alone. Keeping the old name is allowed, while another name must not belong to a
// service of any type, as FindService searches the whole working copy. Without exactly one chosen
// row it fails without a message.
bool HDcmServicePresetGeneralTabPage::CheckServiceName() {
  const std::vector<std::string> names = SelectedNames();
  if (names.size() != 1) return false;
  const std::string name = TextOf(m_serviceName);
  if (name.empty()) {
    ShowErrorBoxUi(Translate("The added service name should not be empty."));
    return false;
  }
  if (name != names[0] && m_data->FindService(name.c_str())) {
    ShowErrorBoxUi(Translate("The added service name exists."));
    return false;
  }
  return true;
}

// The port is checked once the title has passed, so these two show one message at a time; the
// kind's fields are checked regardless. With no device to choose from, nothing is added and no
// message appears.
void HDcmServicePresetGeneralTabPage::AddService() {
  if (!m_data) return;
  const bool titleOk = CheckAeTitle();
  const bool portOk = titleOk && CheckPort();
  const bool hasDevices = m_device->GetCount() > 0;
  const bool kindOk = CheckKindFields();
  if (!titleOk || !portOk || !hasDevices || !kindOk) return;
  AppDcmRemoteConfig record;
  ReadFields(record);
  // Refuses an empty or existing name and an unknown device with a box of its own, and fills in
  // the host. The list is rebuilt either way.
  m_data->AddService(record);
  RefreshServiceList(true);
}

// Changes the chosen record in place, after all four checks have passed. CheckServiceName
// guarantees exactly one chosen row, which is why element 0 can be taken below.
void HDcmServicePresetGeneralTabPage::UpdateService() {
  const bool kindOk = CheckKindFields();
  const bool titleOk = CheckAeTitle();
  const bool portOk = titleOk && CheckPort();
  const bool nameOk = CheckServiceName();
  if (!kindOk || !titleOk || !portOk || !nameOk) return;
  const std::string old = SelectedNames()[0];
  const std::string name = TextOf(m_serviceName);
  // Carries the default mark over to the new name; without it the service would stop being a
  // default and the old name would stay behind in the list.
  if (name != old) m_data->RenameDefaultName(name, old);
  // Looked up by the old name, which the record carries until ReadFields overwrites it.
  if (AppDcmRemoteConfig* r = m_data->FindService(old.c_str())) {
    ReadFields(*r);
    const HDicomTextList& servers = m_data->GetServers();
    // The device may have changed, so the host is taken again from the pair of that name. If the
    // device is no longer listed, the record keeps the host it had.
    for (size_t i = 0; i + 1 < servers.size(); i += 2)
      if (servers[i] == r->associate.deviceName) {
        CopyField(r->associate.host, servers[i + 1].substr(0, 16).c_str());
        break;
      }
  }
  ResetPage();
}

// The names are collected before the question and the removal, as the rows they come from are
// rebuilt afterwards. RemoveService takes each one out of the defaults too.
void HDcmServicePresetGeneralTabPage::DeleteServices() {
  const std::vector<std::string> names = SelectedNames();
  if (!m_data || names.empty()) return;
  if (!ShowConfirmBoxUi(Translate("Are you sure to delete it?"), Translate("Confirm"), Translate("OK"),
                        Translate("Cancel")))
    return;
  for (const std::string& n : names) m_data->RemoveService(n);
  RefreshServiceList(true);
}

// Keeps one default per service type, using the first chosen row. If "A" is the default and "B" is
// chosen, both are toggled: A goes off and B comes on. Choosing "A" itself toggles it alone and
// leaves the type without a default.
void HDcmServicePresetGeneralTabPage::SetSingleDefault() {
  const std::vector<std::string> names = SelectedNames();
  if (!m_data || names.empty()) return;
  const std::string& chosen = names[0];
  HDicomTextList defaults, toggle;
  m_data->GetDefaultNamesOfType(m_kind, defaults);
  if (std::find(defaults.begin(), defaults.end(), chosen) != defaults.end()) {
    toggle = {chosen};
  } else {
    toggle = defaults;
    toggle.push_back(chosen);
  }
  m_data->ToggleDefaultServices(toggle);
  RefreshServiceList(true);
}

void HDcmServicePresetGeneralTabPage::SetDefault() { SetSingleDefault(); }

// Starts the check of the one chosen service and shows that it runs. The result arrives later
// through the dialog's OnChildNotify. If the start is refused, the status line stays as it was.
void HDcmServicePresetGeneralTabPage::VerifyService() {
  if (!m_data) return;
  const std::vector<std::string> names = SelectedNames();
  if (names.size() == 1) {
    if (m_data->VerifyService(names[0].c_str())) ShowVerifyState(0);
  } else {
    ShowVerifyState(names.empty() ? 2 : 1);
  }
}

// Reason 0 asks the data controller, so clicking another row during a verification still shows it
// as running. Reasons 1 and 2 stand for several rows and for none chosen.
void HDcmServicePresetGeneralTabPage::ShowVerifyState(int32_t reason) {
  if (!m_status) return;
  switch (reason) {
    case 0:
      m_status->SetText(Translate(m_data && m_data->IsVerifying() ? "The Verification Service is running!" : "Verify Undo!"));
      return;
    case 1: m_status->SetText(Translate("Some Services are chosen. Only one service can be verified  once.")); return;
    case 2: m_status->SetText(Translate("There is no service that is selected.")); return;
    default: return;
  }
}

// The text names the service, because by the time the result comes the user may have chosen
// another row or tab. A value other than 1, 0 and -1 leaves the line as it is.
void HDcmServicePresetGeneralTabPage::ShowVerifyResult(int32_t result, const char* serviceName) {
  if (!m_status) return;
  const std::string name = serviceName ? serviceName : "";
  if (result == -1)
    m_status->SetText(Translate("Verify Undo!"));
  else if (result == 1)
    m_status->SetText((name + " " + Translate("Verify Succeed!")).c_str());
  else if (result == 0)
    m_status->SetText((name + " " + Translate("Verify Failed!")).c_str());
}

// ---------------------------------------------------------------- storage

namespace {

// The same words as in kCompression below, which is searched by text. An entry changed here alone
// would no longer be found there.
const char* const kModes[] = {"Uncompressed", "RLE", "JPEG", "JPEG2000"};
const char* const kRatios[] = {"Lossless", "Low#02", "Medium", "High"};
struct CompressionRow {
  const char *mode, *ratio;
  int32_t code;
};
// Read in both directions: texts to code when a record is filled, code to texts when it is shown.
// The codes are what the record stores, so do not renumber them, and keep each one unique.
const CompressionRow kCompression[] = {
    {"Uncompressed", "Lossless", 0}, {"RLE", "Lossless", 1},   {"JPEG2000", "Lossless", 2}, {"JPEG2000", "Low#02", 3},
    {"JPEG2000", "Medium", 4},       {"JPEG2000", "High", 5},  {"JPEG", "Lossless", 6},     {"JPEG", "Low#02", 100},
    {"JPEG", "Medium", 90},          {"JPEG", "High", 80},
};

}  // namespace

HDcmServicePresetStoreTabPage::HDcmServicePresetStoreTabPage(HDcmServicePresetDataCtrl* data)
    : HDcmServicePresetGeneralTabPage(0x8a01, "Storage", KIND_STORAGE, kStorageLayout, data) {}

// Compares in the shown language. "JPEG" with "Medium" gives 90; "RLE" gives 1 whatever the ratio
// says, as its code is not above 1. A pair missing from the table gives -1.
int32_t HDcmServicePresetStoreTabPage::CompressionCode(const std::string& mode, const std::string& ratio) {
  // The lossless modes have no ratio to choose.
  for (const CompressionRow& r : kCompression)
    if (mode == Translate(r.mode) && (ratio == Translate(r.ratio) || r.code <= 1)) return r.code;
  return -1;
}

// The reverse of CompressionCode. An unknown code clears both texts and returns false.
bool HDcmServicePresetStoreTabPage::CompressionTexts(int32_t code, std::string& mode, std::string& ratio) {
  for (const CompressionRow& r : kCompression)
    if (r.code == code) {
      mode = Translate(r.mode);
      ratio = Translate(r.ratio);
      return true;
    }
  mode.clear();
  ratio.clear();
  return false;
}

void HDcmServicePresetStoreTabPage::CreateKindControls() {
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  m_multiframe = f->CreateCheckBox(this, kMultiframe, 0, 0, 211, 26);
  m_multiframe->SetText(Translate("Allow Multiframe"));
  m_sr = f->CreateCheckBox(this, kStructuredReport, 0, 0, 211, 26);
  m_sr->SetText(Translate("Enable Structured Reporting"));
  // The compression on the group's third row: a cine sent uncompressed
  // can be a hundred megabytes, so the user chooses per service.
  const auto& g = kStorageLayout.configureGroup;
  // The third row starts at 20 + 138 = 158; its boxes are 40 high and end at 198, inside the group
  // that reaches down to 219.
  const int32_t row = g.y + 138;
  HDcmPageParts::Label(this, {}, "Compression Mode", g.x + 10, row + 8, 150);
  m_mode = HDcmPageParts::Combo(this, {}, kCompressionMode, g.x + 165, row, 140, 40, kModes, 4);
  HDcmPageParts::Label(this, {}, "Compression Ratio", g.x + 325, row + 8, 150);
  m_ratio = HDcmPageParts::Combo(this, {}, kCompressionRatio, g.x + 480, row, 140, 40, kRatios, 4);
  // Multi-frame and structured reports are kept with every record, not offered.
  for (HWidget* w : {static_cast<HWidget*>(m_multiframe), static_cast<HWidget*>(m_sr)}) HDcmPageParts::KeepHidden(w);
}

void HDcmServicePresetStoreTabPage::ForgetKindControls() {
  m_multiframe = m_sr = nullptr;
  m_mode = m_ratio = nullptr;
}

void HDcmServicePresetStoreTabPage::OnKindChildMail(HChildMessage& record) {
  if (record.senderId == kCompressionMode && record.mailId == COMBO_MAIL_CHOSEN) OnCompressionModeChanged();
}

// Values for a new service: uncompressed, multi-frame allowed, no structured reports. The last
// call brings the ratio box in line with the mode. Does nothing while the controls do not exist.
void HDcmServicePresetStoreTabPage::ResetKindFields() {
  if (!m_mode) return;
  m_mode->SetCurSel(0);
  m_ratio->SetCurSel(0);
  m_multiframe->SetCheck(true);
  m_sr->SetCheck(false);
  OnCompressionModeChanged();
}

// Uncompressed and RLE allow one ratio, so it is set to lossless and locked. The JPEG modes unlock
// it and keep the ratio shown. A mode text outside these four, such as the empty one of an unknown
// code, changes nothing.
void HDcmServicePresetStoreTabPage::OnCompressionModeChanged() {
  const std::string mode = TextOf(m_mode);
  if (mode == Translate("Uncompressed") || mode == Translate("RLE")) {
    ShowText(m_ratio, Translate("Lossless"));
    m_ratio->SetEnabled(false);
  } else if (mode == Translate("JPEG") || mode == Translate("JPEG2000")) {
    m_ratio->SetEnabled(true);
  }
}

// The texts are shown first and then selected where the list has them, so an unknown code leaves
// both boxes blank. The mode handler runs last, since it locks or unlocks the ratio by the mode
// now shown.
void HDcmServicePresetStoreTabPage::ShowKindFields(const AppDcmRemoteConfig& record) {
  m_multiframe->SetCheck(record.service.allowMultiFrame);
  m_sr->SetCheck(record.service.srEnabled);
  std::string mode, ratio;
  CompressionTexts(record.service.compression, mode, ratio);
  m_mode->SetShownText(mode.c_str());
  m_ratio->SetShownText(ratio.c_str());
  if (const int16_t at = m_mode->FindStringExact(mode.c_str(), -1); at >= 0) m_mode->SetCurSel(at);
  if (const int16_t at = m_ratio->FindStringExact(ratio.c_str(), -1); at >= 0) m_ratio->SetCurSel(at);
  OnCompressionModeChanged();
}

void HDcmServicePresetStoreTabPage::ReadKindFields(AppDcmRemoteConfig& record) {
  // A pair that is not in the table gives -1, which is stored as 0, uncompressed.
  record.service.compression = std::max(0, CompressionCode(TextOf(m_mode), TextOf(m_ratio)));
  record.service.allowMultiFrame = m_multiframe->GetCheck();
  record.service.srEnabled = m_sr->GetCheck();
}

// Replaces the single default of the other tabs. Each chosen row is flipped by itself: with "A" a
// default and "B" not, choosing both leaves "B" alone marked.
void HDcmServicePresetStoreTabPage::SetDefault() {
  if (!m_data) return;
  // Several storage services may be defaults at once.
  m_data->ToggleDefaultServices(SelectedNames());
  RefreshServiceList(true);
  ResetPage();
}

// ---------------------------------------------------------------- print

namespace {

// One combo box of the print group. x and y count from the group's corner, chosen is the index of
// the entry for a new service, and boxes with shown false are created but kept hidden.
struct PrintChoice {
  int32_t id;
  const char* label;
  int32_t x, y, w;
  std::vector<std::string> entries;
  int32_t chosen;
  bool shown;
};

// Columns and rows of the film, as DICOM writes them after STANDARD. On a portrait film "2,3"
// means two columns and three rows.
const std::vector<std::string> kPortraitPairs = {"1,1", "1,2", "1,3", "2,1", "2,2", "2,3", "2,4", "3,3",
                                                  "3,4", "3,5", "3,6", "4,4", "4,5", "4,6", "4,7", "4,8",
                                                  "5,5", "5,6", "5,7", "5,8", "6,6", "6,7", "6,8", "6,9",
                                                  "6,10", "7,7", "7,8", "7,9", "7,10", "8,8", "8,9", "8,10"};
// The portrait list with the two numbers of each pair swapped, in the same order: "2,3" becomes
// "3,2". Change both lists together.
const std::vector<std::string> kLandscapePairs = {"1,1", "2,1", "3,1", "1,2", "2,2", "3,2", "4,2", "3,3",
                                                   "4,3", "5,3", "6,3", "4,4", "5,4", "6,4", "7,4", "8,4",
                                                   "5,5", "6,5", "7,5", "8,5", "6,6", "7,6", "8,6", "9,6",
                                                   "10,6", "7,7", "8,7", "9,7", "10,7", "8,8", "9,8", "10,8"};

// The print choices: DICOM defined terms, shown and stored untranslated.
std::vector<PrintChoice> PrintChoices() {
  using P = HDcmServicePresetPrintTabPage;
  // The display format has no entries here because they depend on the orientation;
  // FillDisplayFormats supplies them. The hidden boxes are filled like the others, so a new record
  // gets their first entry.
  return {
      {P::kCopies, "Copies", 100, 30, 120, {"1", "2", "3", "4", "5"}, 0, true},
      {P::kFilmSize, "Film Size", 100, 84, 120,
       {"8INX10IN", "8_5INX11IN", "10INX12IN", "10INX14IN", "11INX14IN", "11INX17IN", "14INX14IN", "14INX17IN",
        "24CMX24CM", "24CMX30CM", "A4", "A3"}, 0, true},
      {P::kDestination, "Destination", 100, 137, 140, {"MAGAZINE", "PROCESSOR"}, 0, true},
      {P::kSettings, "Settings", 350, 30, 140, {"MONOCHROME2", "RGB"}, 1, true},
      {P::kDisplayFormat, "Display Format", 350, 84, 140, {}, 0, true},
      {P::kOrientation, "Film Orientation", 630, 30, 125, {"PORTRAIT", "LANDSCAPE"}, 0, true},
      {P::kMedium, "Medium Type", 630, 84, 125, {"PAPER", "CLEAR FILM", "BLUE FILM"}, 0, true},
      {P::kPriority, "Priority#01", 0, 0, 100, {"HIGH", "MED", "LOW"}, 0, false},
      {P::kMagnification, "Magnification Type", 0, 0, 100, {"NONE", "BILINEAR", "CUBIC", "REPLICATE"}, 0, false},
      {P::kTrim, "Trim", 0, 0, 100, {"NO", "YES"}, 0, false},
  };
}

constexpr int32_t kPropertiesX = 5, kPropertiesY = 135;

// The fixed text equal to a combo box's text, or the previous value.
void TakeChoice(std::string& field, HComboBox* combo, const std::vector<std::string>& allowed) {
  // A text outside the list leaves the field untouched. A film size stored earlier that the list
  // does not offer is still shown by ShowText and survives an Update this way.
  const std::string text = TextOf(combo);
  if (std::find(allowed.begin(), allowed.end(), text) != allowed.end()) field = text;
}

}  // namespace

HDcmServicePresetPrintTabPage::HDcmServicePresetPrintTabPage(HDcmServicePresetDataCtrl* data)
    : HDcmServicePresetGeneralTabPage(0x8a02, "Print", KIND_PRINT, kPrintLayout, data) {}

// Puts the prefix before each pair, so "1,2" becomes "STANDARD\1,2". Orientation 1 is landscape;
// other values give the portrait list.
std::vector<std::string> HDcmServicePresetPrintTabPage::DisplayFormats(int32_t orientation) {
  std::vector<std::string> out;
  for (const std::string& p : orientation == 1 ? kLandscapePairs : kPortraitPairs) out.push_back("STANDARD\\" + p);
  return out;
}

// Null when the boxes have not been created. Most callers use the result directly, so they must
// run between CreateKindControls and ForgetKindControls.
HComboBox* HDcmServicePresetPrintTabPage::Combo(int32_t id) const {
  for (HComboBox* c : m_combos)
    if (c->GetObjectId() == id) return c;
  return nullptr;
}

// Creates one box per entry of PrintChoices, the label starting 95 to its left. Boxes are found
// again by id, so their order in m_combos does not matter. The density and configuration fields
// are made but hidden, as their values still go into the record.
void HDcmServicePresetPrintTabPage::CreateKindControls() {
  HDcmPageParts::Group(this, 0, "Print Properties", kPropertiesX, kPropertiesY, 764, 184);
  m_combos.clear();
  for (const PrintChoice& c : PrintChoices()) {
    const int32_t x = kPropertiesX + c.x, y = kPropertiesY + c.y;
    HComboBox* combo = MakeCombo(c.id, x, y, c.w, 40, c.shown ? c.label : nullptr, x - 95);
    if (!c.shown) HDcmPageParts::KeepHidden(combo);
    m_combos.push_back(combo);
  }
  m_min = GetDialogFactory(0)->CreateEditText(this, kMinDensity, 0, 0, 60, 23);
  m_max = GetDialogFactory(0)->CreateEditText(this, kMaxDensity, 0, 0, 60, 23);
  m_config = GetDialogFactory(0)->CreateEditText(this, kConfigInfo, 0, 0, 60, 23);
  for (HWidget* w : {static_cast<HWidget*>(m_min), static_cast<HWidget*>(m_max), static_cast<HWidget*>(m_config)})
    HDcmPageParts::KeepHidden(w);
}

void HDcmServicePresetPrintTabPage::ForgetKindControls() {
  m_combos.clear();
  m_min = m_max = m_config = nullptr;
}

// The base version runs first: it calls ResetKindFields, which fills the boxes. The limits for
// typing are set after that. Copies can be typed up to 100, although the list offers 1 to 5.
void HDcmServicePresetPrintTabPage::ResetEditArea() {
  HDcmServicePresetGeneralTabPage::ResetEditArea();
  m_min->SetVerifier(new HDcmIntVerifier(0, 65535));
  m_max->SetVerifier(new HDcmIntVerifier(0, 65535));
  Combo(kCopies)->SetEditable(true);
  Combo(kCopies)->SetVerifier(new HDcmIntVerifier(1, 100));
  m_config->SetMaxLength(1024);
}

// Does nothing before the boxes exist. The display format is left out of the loop and filled for
// orientation 0, matching PORTRAIT, the entry just selected for the orientation.
void HDcmServicePresetPrintTabPage::ResetKindFields() {
  if (m_combos.empty()) return;
  for (const PrintChoice& c : PrintChoices())
    if (c.id != kDisplayFormat) FillCombo(Combo(c.id), c.entries, c.chosen);
  FillDisplayFormats(0);
  m_max->SetText("300");
  m_min->SetText("0");
  m_config->SetText("");
}

void HDcmServicePresetPrintTabPage::FillDisplayFormats(int32_t orientation) {
  FillCombo(Combo(kDisplayFormat), DisplayFormats(orientation), 0);
}

// A new orientation swaps the list of formats and goes back to its first entry. The texts compared
// are the DICOM terms, which are not translated.
void HDcmServicePresetPrintTabPage::OnKindChildMail(HChildMessage& record) {
  if (record.senderId != kOrientation || record.mailId != COMBO_MAIL_CHOSEN) return;
  const std::string orientation = TextOf(Combo(kOrientation));
  if (orientation == "PORTRAIT") FillDisplayFormats(0);
  if (orientation == "LANDSCAPE") FillDisplayFormats(1);
}

// The box can be edited, so the typed text is checked again here, with the same limits of 1 and
// 100 as its verifier.
bool HDcmServicePresetPrintTabPage::CheckCopies() {
  const int64_t copies = WholeNumberOf(TextOf(Combo(kCopies)));
  if (copies >= 1 && copies <= 100) return true;
  ShowErrorBoxUi(Translate("The copies is wrong."));
  return false;
}

// Each value has to lie in 0 to 65535, which is what the 16-bit fields of the record can hold. The
// two are compared only if both pass; equal values are accepted, while a minimum of 301 with a
// maximum of 300 is refused.
bool HDcmServicePresetPrintTabPage::CheckDensities() {
  const auto read = [](HEditText* edit, int64_t& value) {
    value = WholeNumberOf(TextOf(edit));
    return value >= 0 && value <= 65535;
  };
  int64_t minimum = 0, maximum = 0;
  const bool minOk = read(m_min, minimum);
  if (!minOk) ShowErrorBoxUi(Translate("The min density is wrong."));
  const bool maxOk = read(m_max, maximum);
  if (!maxOk) ShowErrorBoxUi(Translate("The max density is wrong."));
  if (minOk && maxOk && maximum < minimum) {
    ShowErrorBoxUi(Translate("The min density should not bigger than the max density."));
    return false;
  }
  return minOk && maxOk;
}

// Both checks run before the result is formed, so a wrong copy count does not hide a wrong
// density.
bool HDcmServicePresetPrintTabPage::CheckKindFields() {
  const bool copies = CheckCopies();
  const bool densities = CheckDensities();
  return copies && densities;
}

void HDcmServicePresetPrintTabPage::ShowKindFields(const AppDcmRemoteConfig& record) {
  const DcmFrmDataStruct::DcmPrintServiceParam& p = record.service.print;
  ShowText(Combo(kCopies), std::to_string(p.m_numberOfCopies));
  ShowText(Combo(kDestination), p.m_filmDestination);
  ShowText(Combo(kFilmSize), p.m_filmSizeID);
  ShowText(Combo(kMedium), p.m_mediumType);
  ShowText(Combo(kSettings), p.m_ConfigParam.photometricInterpretion);
  ShowText(Combo(kPriority), p.m_printPriority);
  ShowText(Combo(kMagnification), p.m_magnificationType);
  // A record without a trim value is shown as "NO".
  ShowText(Combo(kTrim), p.m_trim.empty() ? std::string("NO") : p.m_trim);
  m_max->SetText(std::to_string(p.m_maxDensity).c_str());
  m_min->SetText(std::to_string(p.m_minDensity).c_str());
  ShowText(Combo(kOrientation), p.m_filmOrientation);
  // The list of formats has to match the orientation before the stored format is shown below,
  // because refilling the box selects its first entry and would overwrite it.
  if (p.m_filmOrientation == "PORTRAIT") FillDisplayFormats(0);
  if (p.m_filmOrientation == "LANDSCAPE") FillDisplayFormats(1);
  ShowText(Combo(kDisplayFormat), p.m_imageDisplayFormat);
  m_config->SetText(p.m_configurationInformation.c_str());
}

// Copies and densities are cut to 16 bits, which is why CheckKindFields runs before it. The fields
// taken through TakeChoice keep their old value if the box shows a text that is not offered.
void HDcmServicePresetPrintTabPage::ReadKindFields(AppDcmRemoteConfig& record) {
  DcmFrmDataStruct::DcmPrintServiceParam& p = record.service.print;
  // The same limit of 1024 that ResetEditArea sets on the field.
  p.m_configurationInformation = std::string(TextOf(m_config)).substr(0, 1024);
  p.m_numberOfCopies = static_cast<uint16_t>(FieldNumber(TextOf(Combo(kCopies))));
  const std::vector<PrintChoice> choices = PrintChoices();
  // The entries offered for a box. An unknown id gives an empty list, with which TakeChoice would
  // leave the field alone.
  const auto entries = [&](int32_t id) {
    for (const PrintChoice& c : choices)
      if (c.id == id) return c.entries;
    return std::vector<std::string>{};
  };
  TakeChoice(p.m_filmSizeID, Combo(kFilmSize), entries(kFilmSize));
  TakeChoice(p.m_filmDestination, Combo(kDestination), entries(kDestination));
  TakeChoice(p.m_ConfigParam.photometricInterpretion, Combo(kSettings), entries(kSettings));
  TakeChoice(p.m_filmOrientation, Combo(kOrientation), entries(kOrientation));
  TakeChoice(p.m_mediumType, Combo(kMedium), entries(kMedium));
  TakeChoice(p.m_printPriority, Combo(kPriority), entries(kPriority));
  TakeChoice(p.m_magnificationType, Combo(kMagnification), entries(kMagnification));
  TakeChoice(p.m_trim, Combo(kTrim), entries(kTrim));
  // The formats of both orientations are accepted together, so the stored one is recognised
  // whichever list the box shows.
  std::vector<std::string> formats = DisplayFormats(0);
  const std::vector<std::string> landscape = DisplayFormats(1);
  formats.insert(formats.end(), landscape.begin(), landscape.end());
  TakeChoice(p.m_imageDisplayFormat, Combo(kDisplayFormat), formats);
  p.m_maxDensity = static_cast<uint16_t>(FieldNumber(TextOf(m_max)));
  p.m_minDensity = static_cast<uint16_t>(FieldNumber(TextOf(m_min)));
}

// ---------------------------------------------------------------- worklist, MPPS

HDcmServicePresetWorklistTabPage::HDcmServicePresetWorklistTabPage(HDcmServicePresetDataCtrl* data)
    : HDcmServicePresetGeneralTabPage(0x8a03, "Worklist", KIND_WORKLIST, kWorklistLayout, data) {}

// The extra field sits on the third row, 130 below the top of the configure group, with its label
// 8 lower to line up with the text.
void HDcmServicePresetWorklistTabPage::CreateKindControls() {
  const auto& g = m_layout.configureGroup;
  HDcmPageParts::Label(this, {}, "Scheduled Station AE Title", g.x + 10, g.y + 138, 205);
  m_scheduled = HDcmPageParts::Edit(this, {g.x, g.y}, kScheduledAe, 220, 130, 180, 40, 16, nullptr);
}

// The field is empty for a new service. The test covers a call before the control exists.
void HDcmServicePresetWorklistTabPage::ResetKindFields() {
  if (!m_scheduled) return;
  m_scheduled->SetVerifier(new HDcmNameVerifier);
  m_scheduled->SetText("");
}

void HDcmServicePresetWorklistTabPage::ShowKindFields(const AppDcmRemoteConfig& record) {
  m_scheduled->SetText(record.service.scheduledStationAE);
}

// An empty field stores an all-zero text, so a station title set earlier can be removed by an
// Update.
void HDcmServicePresetWorklistTabPage::ReadKindFields(AppDcmRemoteConfig& record) {
  CopyField(record.service.scheduledStationAE, TextOf(m_scheduled));
}

HDcmServicePresetMPPSTabPage::HDcmServicePresetMPPSTabPage(HDcmServicePresetDataCtrl* data)
    : HDcmServicePresetGeneralTabPage(0x8a04, "MPPS", KIND_MPPS, kMppsLayout, data) {}

// ---------------------------------------------------------------- storage commitment, query/retrieve

HDcmServicePresetSCTabPage::HDcmServicePresetSCTabPage(HDcmServicePresetDataCtrl* data)
    : HDcmServicePresetGeneralTabPage(0x8a05, "SC", KIND_COMMITMENT, kCommitmentLayout, data) {}

// The box is 23 high, so MakeCombo puts its label on the same line, 106 below the top of the
// group.
void HDcmServicePresetSCTabPage::CreateKindControls() {
  const auto& g = m_layout.configureGroup;
  m_storage = MakeCombo(kAssociatedStorage, g.x + 260, g.y + 106, 180, 23, "Associated Storage Service", g.x + 10);
}

// The names are read again on each reset, so a storage service added on the storage tab appears
// here once this tab has been reset. "None" comes first and is the choice for a new service.
void HDcmServicePresetSCTabPage::ResetKindFields() {
  if (!m_storage) return;
  // The storage services of the working copy, as they stand now.
  std::vector<std::string> names{Translate("None")};
  HDicomServiceList stores;
  if (m_data) m_data->GetServicesOfType(KIND_STORAGE, stores);
  for (const AppDcmRemoteConfig& s : stores) names.push_back(s.service.serviceName);
  FillCombo(m_storage, names, 0);
}

// An empty name in the record is shown as "None". A storage service that has since been deleted is
// still shown by its name, as ShowText does not need it in the list.
void HDcmServicePresetSCTabPage::ShowKindFields(const AppDcmRemoteConfig& record) {
  const char* storage = record.service.associatedStorageService;
  ShowText(m_storage, storage[0] ? storage : Translate("None"));
}

void HDcmServicePresetSCTabPage::ReadKindFields(AppDcmRemoteConfig& record) {
  CopyField(record.service.associatedStorageService, TextOf(m_storage));
}

HDcmServicePresetQRTabPage::HDcmServicePresetQRTabPage(HDcmServicePresetDataCtrl* data)
    : HDcmServicePresetGeneralTabPage(0x8a06, "QueryRetrieve", KIND_QUERY_RETRIEVE, kQueryRetrieveLayout, data) {}

// ---------------------------------------------------------------- dialog

HDcmServicePresetDlg::HDcmServicePresetDlg(const HDicomTextList& devices, const HDicomServiceList& services,
                                           const HDicomTextList& defaults,
                                           const DcmFrmDataStruct::DcmLocalConfig& local, HObject* parent,
                                           int32_t objectId, int32_t x, int32_t y)
    : HPanelCtrl(parent, objectId, x, y, HDcmPageParts::kPageWidth, HDcmPageParts::kPageHeight) {
  // Created before the tabs, which are handed this pointer. The dialog is its parent, which is how
  // verification results reach OnChildNotify.
  m_data = new HDcmServicePresetDataCtrl(devices, services, defaults, local, this);
  CreateChildMailQueue(32);
  AddSetupPageGround(this);
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  m_apply = f->CreateButton(this, kApply, 665, 672, 130, 45);
  m_apply->SetText(Translate("Apply"));
  m_pages = f->CreatePageCtrl(this, kPages, 14, 24, 778, 635);
  m_pages->AddPage(Translate("Storage"), new HDcmServicePresetStoreTabPage(m_data));
  m_pages->AddPage(Translate("Print#02"), new HDcmServicePresetPrintTabPage(m_data));
  m_pages->AddPage(Translate("Worklist"), new HDcmServicePresetWorklistTabPage(m_data));
  m_pages->AddPage(Translate("MPPS"), new HDcmServicePresetMPPSTabPage(m_data));
  // Both kept on the page: without them no commitment or query/retrieve
  // server could be set up in the running program.
  m_pages->AddPage(Translate("StorageCommitment"), new HDcmServicePresetSCTabPage(m_data));
  m_pages->AddPage(Translate("Query/Retrieve"), new HDcmServicePresetQRTabPage(m_data));
}

// The body runs before the panel part of the object is torn down, so the receiver can still read
// the lists through the pointer it gets. It must not keep that pointer after the call.
HDcmServicePresetDlg::~HDcmServicePresetDlg() {
  // Leaving the page keeps what it holds.
  SendMail(HDcmMng::kObjectId, DCM_MAIL_SERVICES_APPLY, 0, reinterpret_cast<intptr_t>(this));
}

const HDicomServiceList& HDcmServicePresetDlg::GetServices() const { return m_data->GetServices(); }

const HDicomTextList& HDcmServicePresetDlg::GetDefaults() const { return m_data->GetDefaultNames(); }

// The tab in front, or null when there is no page control or the page is not one of the service
// tabs.
HDcmServicePresetGeneralTabPage* HDcmServicePresetDlg::CurrentPage() const {
  return m_pages ? dynamic_cast<HDcmServicePresetGeneralTabPage*>(m_pages->GetCurrentPage()) : nullptr;
}

void HDcmServicePresetDlg::OnChildMail(HChildMessage& record) {
  // Apply sends the same mail as the destructor and leaves the page open, so the lists are sent
  // again when it closes.
  if (record.mailId == WN_CLICK && record.senderId == kApply) {
    SendMail(HDcmMng::kObjectId, DCM_MAIL_SERVICES_APPLY, 0, reinterpret_cast<intptr_t>(this));
    return;
  }
  // Every other notice goes on: the panel's own handling carries the keys
  // to the focused edit, without which nothing could be typed on the tabs.
  HPanelCtrl::OnChildMail(record);
}

// The result goes to the tab in front, which need not be the one that started the verification.
// The service name travels as data and is turned into a string within this call.
void HDcmServicePresetDlg::OnChildNotify(HChildMessage& record) {
  if (record.mailId == HDcmServicePresetDataCtrl::kVerifyMail) {
    if (HDcmServicePresetGeneralTabPage* page = CurrentPage())
      page->ShowVerifyResult(record.param, reinterpret_cast<const char*>(record.data));
    return;
  }
  HPanelCtrl::OnChildNotify(record);
}
