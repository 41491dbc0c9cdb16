/*
 * Runs the printer setup screens: a page listing the spooler's queues with their states, and modal
 * dialogs for a queue's attributes, driver installs and updates, the add wizard and the network
 * search. The page opens a dialog, waits for it to end and rebuilds its list from the spooler, so
 * the dialogs hand back little beyond a result code or a new name. Driver work runs through an
 * install tool whose static callbacks reach the live install dialog by a static pointer. The
 * wizard offers three ways to add a printer: from a driver folder, by searching the network, or by
 * a typed address.
 */
#include "zivudid/application/periapp/media/HPrintDriver.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <chrono>
#include <thread>
#include <utility>

#include "src/kernel/HLoopMails.h"
#include "src/kernel/KernelGlue.h"
#include "zivudid/application/periapp/media/HNetPrinter.h"
#include "zivudid/application/periapp/media/HPeriPresetDlg.h"
#include "zivudid/application/periapp/media/HPrinterInstallTool.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HAbstractItemView.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/application/preset/keypresets/HNetShare.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/peripheral/Print/localprint/HLocalPrintDC.h"

namespace {

constexpr char kNull[] = "NULL";
constexpr char kDeleteFailedText[] = "Delete Printer Failed!";
constexpr char kRenameFailedText[] = "Rename Printer Failed!";

// The attribute dialog that Current() hands out. The first one built takes the slot, and its
// destructor empties it again; a second one built meanwhile leaves it alone.
HLocalPrinterAttributeDlg* g_attributes = nullptr;
// Shared by the attribute dialog's driver upgrade and the wizard's local install. With no chooser
// set, both act as if the user had picked no folder.
HDriverFolderChooser g_folderChooser = nullptr;

}  // namespace

// Gives the plain English text, which callers pass through Translate. Every code but "none" and
// "offline" reads as "Fail to open".
const char* PrinterStateText(HPrintSpooler& spooler, const std::string& name) {
  switch (spooler.CheckPrinter(name)) {
    case PRINT_ERR_NONE: return "Ready";
    case PRINT_ERR_OFFLINE: return "Offline";
    default: return "Fail to open";
  }
}

HPrinterStateTimer::HPrinterStateTimer(std::function<void()> tick)
    : HObject(nullptr, HObject::AutoId{}), m_tick(std::move(tick)) {}

// A second call while running changes nothing, so there is one subscription at a time. The running
// flag takes the result of the subscription: if that fails, a later Start tries again.
void HPrinterStateTimer::Start() {
  if (m_running) return;
  m_running = SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  m_last = GetTickCount10ms();
}

void HPrinterStateTimer::Stop() {
  if (m_running) UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  m_running = false;
}

// The idle mail may come far more often than the tick is wanted, so calls are dropped until kTicks
// have passed since m_last.
void HPrinterStateTimer::OnMail(HMessage& record) {
  if (record.mailId != LOOP_MAIL_IDLE_TICKS) {
    HObject::OnMail(record);
    return;
  }
  if (GetTickCount10ms() - m_last < kTicks) return;
  // The time is taken before the callback runs, so the callback's own duration counts towards the
  // next interval.
  m_last = GetTickCount10ms();
  if (m_tick) m_tick();
}

// ---------------------------------------------------------------- the page

HPrintDriver::HPrintDriver(HTextPrinterPresetPage* owner) : HAbstractPage(kPageId), m_owner(owner) {}

// Gives null for an unknown id, and for any id once ReleaseContent has emptied the vector, so code
// that can run then must check the result.
HButton* HPrintDriver::GetButton(int32_t id) const {
  for (HButton* b : m_buttons)
    if (b->GetObjectId() == id) return b;
  return nullptr;
}

void HPrintDriver::CreateContent() {
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  m_list = f->CreateListView(this, kList, 20, 20, 520, 481);
  m_list->SetSelectionMode(0);
  const int16_t w = static_cast<int16_t>(m_list->GetWidth());
  // Two thirds for the name and one third for the state, in whole pixels: a width of 520 gives 346
  // and 173.
  const int16_t widths[] = {int16_t(w * 2 / 3), int16_t(w / 3)};
  const char* titles[] = {Translate("Printer Name"), Translate("Status")};
  m_list->SetHeaderTitles(2, widths, titles);
  m_list->Show();
  // Content can be built again after a release, and pointers left from an earlier round would be
  // found first by GetButton.
  m_buttons.clear();
  const struct {
    int32_t id, y;
    const char* text;
  } buttons[] = {{kAddButton, 20, "Add Printer"}, {kDeleteButton, 72, "Delete Printer"},
                 {kAttributeButton, 123, "Printer Attribute"}};
  for (const auto& b : buttons) {
    HButton* button = f->CreateButton(this, b.id, 560, b.y, 120, 38);
    button->SetText(Translate(b.text));
    button->Show();
    m_buttons.push_back(button);
  }
  // Queues are removed from their attributes ("Driver Uninstall") only.
  GetButton(kDeleteButton)->SetEnabled(false);
  // The button is hidden but still exists: EnableRowButtons goes on switching it, and its click is
  // still handled in OnChildMail.
  GetButton(kDeleteButton)->Hide();
  GetButton(kAttributeButton)->SetEnabled(false);
  RefreshPrinterList();
}

// Drops the page's pointers without deleting the widgets. The null list is what the other methods
// test to learn that there is nothing on screen to update.
void HPrintDriver::ReleaseContent() {
  m_list = nullptr;
  m_buttons.clear();
}

void HPrintDriver::EnableRowButtons(bool on) {
  for (int32_t id : {kDeleteButton, kAttributeButton})
    if (HButton* b = GetButton(id)) b->SetEnabled(on);
}

// Rebuilds names, states and rows together. The three run in parallel: row i shows m_names[i] and
// m_states[i], which SelectedName and UpdateStates rely on. As the file printer is left out, a row
// number is not an index into the owner's Printers().
void HPrintDriver::RefreshPrinterList() {
  m_owner->RefreshPrinters();
  m_names.clear();
  m_states.clear();
  HPrintSpooler& spooler = GetPrintSpooler();
  for (const _TEXT_PRINTER_INFO& p : m_owner->Printers()) {
    // The page device's own file printer is no queue of the spooler.
    if (kFilePrinterName == std::string(p.name)) continue;
    m_names.emplace_back(p.name);
    m_states.emplace_back(Translate(PrinterStateText(spooler, p.name)));
  }
  // Without a list the names and states are still brought up to date; just the drawing is skipped.
  if (!m_list) return;
  m_list->DeleteAllItems();
  for (size_t i = 0; i < m_names.size(); ++i) {
    const char* cells[] = {m_names[i].c_str(), m_states[i].c_str()};
    auto* row = new HListItem(2, cells);
    row->SetOwner(m_list);
    m_list->InsertItem(row, -1);
  }
  // The earlier selection is not kept: after a rebuild the first row is chosen, if there is one.
  // The row buttons are set last, since they depend on that choice.
  if (!m_names.empty()) m_list->SetCurSel(0, true);
  m_list->NotifyContentChanged();
  m_list->Refresh(0);
  EnableRowButtons(m_list->HasSelection());
}

// Asks the spooler again for the state of the known queues and rewrites the second column in
// place, so rows and selection stay as they are. Queues added or removed since then show up after
// RefreshPrinterList.
void HPrintDriver::UpdateStates() {
  HPrintSpooler& spooler = GetPrintSpooler();
  for (size_t i = 0; i < m_names.size(); ++i) {
    m_states[i] = Translate(PrinterStateText(spooler, m_names[i]));
    // The list may hold fewer rows than there are names, so the row number is checked before its
    // text is set.
    if (m_list && static_cast<int32_t>(i) < m_list->GetItemCount())
      m_list->SetItemText(1, static_cast<int32_t>(i), m_states[i].c_str());
  }
  if (m_list) m_list->Refresh(0);
}

// An empty string stands for no list, no selection or a row beyond the names; callers take it as
// nothing to do.
std::string HPrintDriver::SelectedName() const {
  const int32_t row = m_list ? m_list->GetFirstSelectedIndex() : -1;
  return row >= 0 && static_cast<size_t>(row) < m_names.size() ? m_names[static_cast<size_t>(row)] : std::string();
}

// The inner block destroys the wizard before the list is rebuilt. The rebuild runs however the
// wizard ended, because a queue may have been added in any of its ways.
void HPrintDriver::AddPrinter() {
  {
    HAddPrinterDlg wizard;
    wizard.DoModal();
  }
  RefreshPrinterList();
}

void HPrintDriver::DeleteSelected() {
  const std::string name = SelectedName();
  if (name.empty()) return;
  // Zero means success here. On failure the list is left as it was, with its selection.
  if (RemovePrinterAndDriver(name.c_str()) != 0) {
    ShowErrorBoxUi(Translate(kDeleteFailedText));
    return;
  }
  RefreshPrinterList();
}

void HPrintDriver::ShowAttributes() {
  // A copy of the name, since the refresh at the end clears m_names while the old name is still
  // needed to report a rename.
  const std::string name = SelectedName();
  if (name.empty()) return;
  std::string renamed;
  {
    HLocalPrinterAttributeDlg dialog(name);
    dialog.DoModal();
    // Read while the dialog still exists. It stays empty unless Save renamed the queue, so closing
    // with Exit or saving an unchanged name reports no rename.
    renamed = dialog.GetNewName();
  }
  // The owner's editor learns of the new name before the refresh makes the owner reload its
  // printers.
  if (!renamed.empty()) m_owner->Editor().PrinterRenamed(name, renamed);
  RefreshPrinterList();
}

void HPrintDriver::OnChildMail(HChildMessage& record) {
  if (record.senderId == kList) {
    if (record.mailId == IV_CURRENT_ROW) EnableRowButtons(m_list && m_list->HasSelection());
    if (record.mailId == IV_CLICK_ON_NOTHING) EnableRowButtons(false);
    // Mails from the list stop here, even those not acted on, and do not reach the base page.
    return;
  }
  if (record.mailId == WN_CLICK) {
    switch (record.senderId) {
      case kAddButton: AddPrinter(); return;
      case kDeleteButton: DeleteSelected(); return;
      case kAttributeButton: ShowAttributes(); return;
      default: break;
    }
  }
  HAbstractPage::OnChildMail(record);
}

// ---------------------------------------------------------------- attributes

HLocalPrinterAttributeDlg::HLocalPrinterAttributeDlg(const std::string& printer)
    : HBaseDialog(nullptr, kId, (1368 - 1024) / 2, 0, 1024, 768, GetDialogFactory(0)), m_printer(printer) {
  CreateChildMailQueue(16);
  SetTitle(Translate("Local Printer Attribute"));
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  const struct {
    int32_t id;
    const char* label;
  } fields[] = {{kNameEdit, "Printer Name"},
                {kTypeField, "Printer Type Name"},
                {kMakerField, "Printer Manufacturer"},
                {kDateField, "Printer Driver Date"},
                {kVersionField, "Printer Driver Version"}};
  for (size_t i = 0; i < std::size(fields); ++i) {
    // Fields stand 50 apart, at 40, 90, 140, 190 and 240, which leaves 290 free for the driver
    // buttons below. A sixth field would land on them.
    const int32_t y = 40 + 50 * static_cast<int32_t>(i);
    HLabel* label = f->CreateLabel(this, -2, 20, y, 240, 23);
    label->SetText(Translate(fields[i].label));
    label->Show();
    HEditText* field = f->CreateEditText(this, fields[i].id, 280, y, 350, 23);
    field->SetReadOnly(fields[i].id != kNameEdit);
    field->Show();
    // GetControl searches this vector, so whatever is looked up by id later must be added to it.
    // The captions, all created with id -2, are left out.
    m_controls.push_back(field);
    if (fields[i].id == kNameEdit) m_name = field;
  }
  const struct {
    int32_t id, x, y, w, h;
    const char* text;
  } buttons[] = {{kSaveButton, 670, 32, 113, 38, "Save"},
                 {kUninstallButton, 20, 290, 150, 38, "Driver Uninstall"},
                 {kUpgradeButton, 200, 290, 150, 38, "Driver Upgrade"},
                 {kExitButton, 780, 700, 130, 45, "Exit"}};
  for (const auto& b : buttons) {
    HButton* button = f->CreateButton(this, b.id, b.x, b.y, b.w, b.h);
    button->SetText(Translate(b.text));
    if (b.id != kUninstallButton) button->Show();
    m_controls.push_back(button);
  }
  HLabel* installing = f->CreateLabel(this, kInstallingLabel, 380, 298, 200, 23);
  installing->SetText(Translate("Driver Installing "));
  m_controls.push_back(installing);

  HPrinterDriverInfo info;
  // Ids without a control are passed over silently. It works once the fields above are in
  // m_controls, so the filling has to come after their creation.
  auto set = [&](int32_t id, const std::string& text) {
    if (HWidget* w = GetControl(id)) w->SetText(text.c_str());
  };
  set(kNameEdit, m_printer);
  if (GetPrintSpooler().GetPrinterDriver(m_printer, info)) {
    set(kTypeField, info.model);
    set(kMakerField, info.manufacturer.empty() ? kNull : info.manufacturer);
    // The spooler keeps no driver date or version.
    set(kDateField, kNull);
    set(kVersionField, kNull);
    // The device behind the queue, for a driver update.
    std::vector<HSpoolDevice> devices;
    // The queue's address is matched against the devices found now. If listing fails or nothing
    // matches, the hardware id stays empty and Upgrade refuses to start; if several match, the
    // last one counts.
    if (GetPrintSpooler().ListDevices(devices))
      for (const HSpoolDevice& d : devices)
        if (d.uri == info.deviceUri) m_hardwareId = d.deviceId;
  } else {
    // With no driver information the dialog still opens, showing the name alone, but uninstall and
    // upgrade are switched off.
    GetControl(kUninstallButton)->SetEnabled(false);
    GetControl(kUpgradeButton)->SetEnabled(false);
    ShowErrorBoxUi(Translate("Get Printer Attribute Failure"));
  }
  // The queue of a network printer can be looked at here, but neither renamed nor given another
  // driver.
  if (IsNetworkPrinterName(m_printer.c_str()))
    for (int32_t id : {kNameEdit, kSaveButton, kUpgradeButton}) GetControl(id)->SetEnabled(false);
  if (!g_attributes) g_attributes = this;
}

HLocalPrinterAttributeDlg::~HLocalPrinterAttributeDlg() {
  if (g_attributes == this) g_attributes = nullptr;
}

HLocalPrinterAttributeDlg* HLocalPrinterAttributeDlg::Current() { return g_attributes; }

HWidget* HLocalPrinterAttributeDlg::GetControl(int32_t id) const {
  for (HWidget* w : m_controls)
    if (w->GetObjectId() == id) return w;
  return nullptr;
}

// A missing control and a null text both give an empty string, so callers need no check of their
// own.
std::string HLocalPrinterAttributeDlg::FieldText(int32_t id) const {
  HWidget* w = GetControl(id);
  const char* text = w ? w->GetText() : nullptr;
  return text ? text : "";
}

// Closes the dialog when the name is unchanged or the rename worked; any refusal shows a message
// and leaves it open for another try.
void HLocalPrinterAttributeDlg::Save() {
  const std::string name = FieldText(kNameEdit);
  // Compared without regard to case, so "pdfcreator" is refused as well. The test comes before the
  // one for an unchanged name, so a queue already called that cannot be saved either.
  if (strcasecmp(name.c_str(), "PDFCreator") == 0) {
    ShowErrorBoxUi(Translate("PDFCreator name, system reserved!"));
    return;
  }
  // Ends without setting m_newName, so the page does not report a rename that did not happen.
  if (name == m_printer) {
    EndDialog(DIALOG_OK);
    return;
  }
  // The name is checked first, and the spooler is not asked to rename when the check fails.
  if (!HCupsSpooler::IsValidPrinterName(name) || !GetPrintSpooler().RenamePrinter(m_printer, name)) {
    ShowErrorBoxUi(Translate(kRenameFailedText));
    return;
  }
  m_newName = name;
  EndDialog(DIALOG_OK);
}

void HLocalPrinterAttributeDlg::Uninstall() {
  if (!ShowConfirmBoxUi(Translate("The printer will be unworkable if delete, are you sure to continue?"),
                        Translate("Confirm"), Translate("OK"), Translate("Cancel")))
    return;
  // Reached after the user has confirmed. If the spooler refuses, the dialog stays open on the
  // same queue.
  if (!GetPrintSpooler().DeletePrinter(m_printer)) {
    ShowErrorBoxUi(Translate(kDeleteFailedText));
    return;
  }
  EndDialog(DIALOG_OK);
}

void HLocalPrinterAttributeDlg::Upgrade() {
  // A driver update needs the hardware id of a device the scheduler finds
  // now behind the queue's address.
  if (m_hardwareId.empty()) {
    ShowErrorBoxUi(Translate("Install Failed"));
    return;
  }
  const std::string folder = g_folderChooser ? g_folderChooser() : std::string();
  if (folder.empty()) return;
  HPrintInstallDlg update;
  // The update runs to its end inside this call. The modal loop after it keeps the outcome on
  // screen until the user leaves.
  update.UpdateDriver(folder, m_hardwareId);
  update.DoModal();
}

void HLocalPrinterAttributeDlg::OnChildMail(HChildMessage& record) {
  if (record.mailId == WN_CLICK) {
    switch (record.senderId) {
      case kSaveButton: Save(); return;
      case kUninstallButton: Uninstall(); return;
      case kUpgradeButton: Upgrade(); return;
      case kExitButton: EndDialog(DIALOG_CANCEL); return;
      default: break;
    }
  }
  HBaseDialog::OnChildMail(record);
}

// ---------------------------------------------------------- local install

HPrintInstallDlg* HPrintInstallDlg::s_current = nullptr;

// The tool's callbacks are plain static functions, so the constructor publishes the dialog in
// s_current for them; the newest dialog takes over from any other. Exit starts disabled and is
// enabled by Finish, or as "Abort" during a wait for media.
HPrintInstallDlg::HPrintInstallDlg() : HBaseDialog(nullptr, kId, 210, 120, 600, 400, GetDialogFactory(0)) {
  CreateChildMailQueue(16);
  SetTitle(Translate("Local Printer Install"));
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  m_status = f->CreateMultiText(this, 0x8001, 15, 50, 600 - 30, 80);
  m_status->Show();
  m_detail = f->CreateMultiText(this, 0x8002, 15, 135, 600 - 30, 400 - 240);
  m_detail->Show();
  HButton* exit = f->CreateButton(this, kExitButton, 600 / 2 + 200, 400 - 60, 80, 30);
  exit->SetText(Translate("Exit"));
  exit->SetEnabled(false);
  exit->Show();
  m_exit = exit;
  s_current = this;
}

HPrintInstallDlg::~HPrintInstallDlg() {
  if (s_current == this) s_current = nullptr;
}

void HPrintInstallDlg::SetStatus(const std::string& text) { m_status->SetText(text.c_str()); }
void HPrintInstallDlg::SetDetail(const std::string& text) { m_detail->SetText(text.c_str()); }
std::string HPrintInstallDlg::GetStatusText() const { return m_status->GetText() ? m_status->GetText() : ""; }
std::string HPrintInstallDlg::GetDetailText() const { return m_detail->GetText() ? m_detail->GetText() : ""; }

// Shows the folder being searched, if a dialog is alive, and returns true in either case.
bool HPrintInstallDlg::OnSearchFolder(const char* folder) {
  if (s_current) s_current->SetDetail(std::string(Translate("seaching ")) + folder);
  return true;
}

// Turns a tool event into status text and an answer: go on, skip this file, or abort. Answers that
// abort also set m_failed, which the install methods check after InstallDevice, so a failure is
// noticed whatever the tool returns.
int32_t HPrintInstallDlg::OnInstallEvent(int32_t event, const void* first, const void* second, const void* third) {
  if (!s_current) return HPrinterInstallTool::kGoOn;
  const auto text = [](const void* p) { return std::string(p ? static_cast<const char*>(p) : ""); };
  // The file name: what follows the target path's last backslash.
  const auto fileOf = [&text](const void* p) {
    const std::string path = text(p);
    const size_t cut = path.rfind('\\');
    // For "drv\a.ppd" the backslash is at 3, and the part from 4 on is "a.ppd". A path without a
    // backslash is shown whole.
    return cut == std::string::npos ? path : path.substr(cut + 1);
  };
  // Longer messages are cut to fit. The translated texts serve as format strings, so a translation
  // must keep the same number of %s as the English one.
  char line[1024];
  HPrintInstallDlg& d = *s_current;
  switch (event) {
    case HPrinterInstallTool::kQueueCounts:
      d.SetStatus(Translate("Waiting, file is copying,deleting or renaming."));
      return HPrinterInstallTool::kGoOn;
    case HPrinterInstallTool::kCopyError:
      d.SetStatus(Translate("Install failed."));
      std::snprintf(line, sizeof line, Translate("%s copy failed."), fileOf(second).c_str());
      d.SetDetail(line);
      d.m_failed = true;
      return HPrinterInstallTool::kAbort;
    case HPrinterInstallTool::kCopied:
      std::snprintf(line, sizeof line, Translate("%s copying."), fileOf(second).c_str());
      d.SetDetail(line);
      return HPrinterInstallTool::kGoOn;
    // A file that cannot be deleted is skipped and does not count as a failed install, unlike a
    // copy or rename error.
    case HPrinterInstallTool::kDeleteError: return HPrinterInstallTool::kSkip;
    case HPrinterInstallTool::kRenameError:
      d.SetStatus(Translate("Install failed."));
      d.SetDetail(Translate("Rename failed."));
      d.m_failed = true;
      return HPrinterInstallTool::kAbort;
    case HPrinterInstallTool::kDelayed:
      d.SetStatus(Translate("Install failed."));
      std::snprintf(line, sizeof line, Translate("%s is using."), fileOf(second).c_str());
      d.SetDetail(line);
      d.m_failed = true;
      return HPrinterInstallTool::kAbort;
    case HPrinterInstallTool::kTargetNewer:
    case HPrinterInstallTool::kTargetExists: return HPrinterInstallTool::kSkip;
    case HPrinterInstallTool::kNeedMedia:
      std::snprintf(line, sizeof line, Translate("%s %s need media"), text(second).c_str(), text(third).c_str());
      d.SetDetail(line);
      // This opens a modal loop inside the callback, so the tool is held up until the user
      // answers.
      return d.WaitForMedia();
    default: return HPrinterInstallTool::kGoOn;
  }
}

// Borrows the Exit button as "Abort" for the length of the wait. However the wait ends, the
// install is marked as failed and aborted; the button is then disabled again until Finish.
int32_t HPrintInstallDlg::WaitForMedia() {
  m_exit->SetText(Translate("Abort"));
  m_exit->SetEnabled(true);
  DoModal();
  m_failed = true;
  m_exit->SetText(Translate("Exit"));
  m_exit->SetEnabled(false);
  return HPrinterInstallTool::kAbort;
}

bool HPrintInstallDlg::WaitNoPendingInstalls() {
  m_pendingWaits = 0;
  while (HPrinterInstallTool::IsInstallPending()) {
    // The 32nd check that still finds an install pending gives up, after 31 sleeps of one second.
    // The calling thread is blocked for that time.
    if (++m_pendingWaits >= 32) return false;
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  return true;
}

// Every way out of the two install methods goes through here, because the user could not leave the
// dialog while Exit is disabled.
bool HPrintInstallDlg::Finish(bool result) {
  m_exit->SetEnabled(true);
  return result;
}

// Tries the devices in order and stops at the first that installs. A device with no usable driver
// in the folder, or whose install fails, is passed over; the result is false when none is left.
bool HPrintInstallDlg::InstallLocalPrinter(const std::string& folder) {
  m_failed = false;
  HPrinterInstallTool tool(GetPrintSpooler());
  SetStatus(Translate("Enuming device."));
  if (!WaitNoPendingInstalls()) {
    SetStatus(Translate("Install failed."));
    SetDetail(Translate("Please wait,the other device is installing."));
    return Finish(false);
  }
  const int32_t devices = tool.InitDeviceClass();
  if (devices <= 0) {
    SetStatus(Translate("No device is needed to install."));
    return Finish(false);
  }
  // Every device the spooler lists is a printer: one pass, each device in
  // turn until one is installed.
  for (int32_t i = 0; i < devices; ++i) {
    // The text shown in the status is read from offset 512. The buffer starts zeroed, so it reads
    // as empty if nothing is written there.
    char info[768] = {};
    tool.SelectDevice(i);
    tool.GetDeviceInfo(info);
    SetStatus(std::string(info + 512) + Translate("  is installing, please waiting."));
    HPrinterInstallTool::SetSearchCallback(&OnSearchFolder);
    const int32_t drivers = tool.SearchDrivers(folder.c_str());
    SetDetail("");
    bool chosen = false;
    // Takes the first driver that can be selected. With no drivers found the loop does not run and
    // the device is skipped.
    for (int32_t j = 0; j < drivers && !chosen; ++j) chosen = tool.SelectDriver(j);
    if (!chosen) continue;
    HPrinterInstallTool::SetProgressCallback(&OnInstallEvent);
    // Cleared for each device, as a callback may have set it for the one before, and that would
    // make a good install look failed.
    m_failed = false;
    const int32_t outcome = tool.InstallDevice(true);
    if (m_failed || outcome == 0) continue;
    SetStatus(Translate("Install succeeded."));
    SetDetail("");
    return Finish(true);
  }
  SetStatus(Translate("Install failed."));
  return Finish(false);
}

// Updates the driver of one known device, where InstallLocalPrinter tries all of them. The result
// and its text are ready before the caller opens the dialog modally.
bool HPrintInstallDlg::UpdateDriver(const std::string& folder, const std::string& hardwareId) {
  m_failed = false;
  SetTitle(Translate("Update dialog"));
  HPrinterInstallTool tool(GetPrintSpooler());
  SetStatus(Translate("Enuming device."));
  if (!WaitNoPendingInstalls()) {
    SetStatus(Translate("Install failed."));
    SetDetail(Translate("Conflict,waiting."));
    return Finish(false);
  }
  // No SelectDevice call follows, so the info, search and install steps below work on the device
  // found by this lookup. Any count but one ends the update.
  if (tool.FindDeviceByHardwareId(hardwareId.c_str()) != 1) {
    SetStatus(Translate("Printer don't been connected."));
    return Finish(false);
  }
  char info[768] = {};
  tool.GetDeviceInfo(info);
  char text[1024];
  std::snprintf(text, sizeof text, Translate("%s is updating, please waiting."), info + 512);
  SetStatus(text);
  HPrinterInstallTool::SetSearchCallback(&OnSearchFolder);
  const int32_t drivers = tool.SearchDrivers(folder.c_str());
  SetDetail(" ");
  bool chosen = false;
  for (int32_t j = 0; j < drivers && !chosen; ++j) chosen = tool.SelectDriver(j);
  if (!chosen) {
    SetStatus(Translate("Driver is not in the folder."));
    return Finish(false);
  }
  HPrinterInstallTool::SetProgressCallback(&OnInstallEvent);
  const int32_t outcome = tool.InstallDevice(true);
  // Returns before the texts are touched, so the message written by the callback, such as which
  // file could not be copied, stays on screen.
  if (m_failed) return Finish(false);
  SetDetail(" ");
  if (outcome != 1) {
    SetStatus(Translate("Install failed."));
    return Finish(false);
  }
  SetStatus(Translate("Install succeeded."));
  SetDetail("");
  return Finish(true);
}

void HPrintInstallDlg::OnChildMail(HChildMessage& record) {
  // The button, or the dialog's title, ends the current wait.
  if (record.mailId == WN_CLICK && (record.senderId == kExitButton || record.senderId == 0x4003)) {
    m_answer = record.senderId == kExitButton ? 1 : 2;
    EndDialog(DIALOG_OK);
    return;
  }
  HBaseDialog::OnChildMail(record);
}

// ---------------------------------------------------------------- add printer

HAddPrinterDlg* HAddPrinterDlg::s_current = nullptr;

HAddPrinterDlg::~HAddPrinterDlg() {
  if (s_current == this) s_current = nullptr;
}

// Centred on a screen of 1368 by 768: 433 by 497 gives a corner at 467, 135.
HAddPrinterDlg::HAddPrinterDlg() : HBaseDialog(nullptr, kId, (1368 - 433) / 2, (768 - 497) / 2, 433, 497, GetDialogFactory(0)) {
  s_current = this;
  GetNetProviderName(m_provider);
  CreateChildMailQueue(16);
  SetTitle(Translate("Add Printer Wizard"));
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  HGroupBox* group = f->CreateGroupBox(this, kGroup, 20, 40, 391, 232);
  m_group = group;
  group->ShowTitle(false);
  group->Show();
  const struct {
    int32_t id, x, y, w;
    const char* text;
    bool radio, enabled;
  } rows[] = {{0x8001, 20, 30, 151, "Add Local Printer", false, true},
              {kLocalRadio, 60, 68, 191, "Add Local Printer", true, true},
              {0x8003, 20, 111, 191, "Add Network Printer", false, true},
              {kSearchRadio, 60, 149, 261, "Seach Network Printer", true, GetNetShareClient() != nullptr},
              {kConnectRadio, 60, 189, 241, "Connect to this Printer:", true, true}};
  for (const auto& r : rows) {
    HWidget* w = r.radio ? static_cast<HWidget*>(f->CreateRadioButton(group, r.id, r.x, r.y, r.w, 23))
                         : static_cast<HWidget*>(f->CreateLabel(group, r.id, r.x, r.y, r.w, 23));
    w->SetText(Translate(r.text));
    // The search row is open when a network share client exists at this moment; the others are
    // enabled in any case.
    w->SetEnabled(r.enabled);
    w->Show();
  }
  // Comes after the radio buttons are created, as the checked position set next refers to them.
  group->RebuildList();
  // Positions mean what Next makes of them: 1 installs from a folder, 2 searches the network,
  // anything else connects to the typed address. Reordering the radio rows means changing Next
  // too.
  group->SetCheckedIndex(1);
  m_address = f->CreateEditText(this, kAddressEdit, 20, 292, 291, 23);
  m_address->SetMaxLength(255);
  m_address->Show();
  HLabel* example = f->CreateLabel(this, 0x8007, 20, 335, 281, 23);
  example->SetText(Translate("Example : \\\\server   "));
  example->Show();
  m_status = f->CreateLabel(this, kStatus, 20, 378, 381, 23);
  m_status->Show();
  const struct {
    int32_t id, x, y;
    const char* text;
  } buttons[] = {{kNextButton, 40, 421, "Next#01"}, {kCancelButton, 240, 420, "Cancel"}};
  for (const auto& b : buttons) {
    HButton* button = f->CreateButton(this, b.id, b.x, b.y, 113, 38);
    button->SetText(Translate(b.text));
    button->Show();
  }
  SetInitialFocus(m_address);
}

void HAddPrinterDlg::SetStatus(const char* text) {
  m_statusText = text ? text : "";
  m_status->SetText(m_statusText.c_str());
}

// Derives a queue name from an address, or gives an empty string if there is no scheme or the
// result is not valid. After the scheme, "host:631/printers/Lab 2/" loses its last slash, is cut
// to "Lab 2" and becomes "Lab_2".
std::string HAddPrinterDlg::QueueNameFor(const std::string& address) {
  const size_t scheme = address.find("://");
  if (scheme == std::string::npos) return std::string();
  std::string rest = address.substr(scheme + 3);
  while (!rest.empty() && rest.back() == '/') rest.pop_back();
  const size_t slash = rest.rfind('/');
  std::string name = slash == std::string::npos ? rest : rest.substr(slash + 1);
  // A port is cut off just when there is no path: "host:9100" becomes "host". A colon in the last
  // part of a path is no port and turns into an underscore below.
  if (const size_t colon = name.find(':'); slash == std::string::npos && colon != std::string::npos) name.resize(colon);
  // The cast matters: std::isalnum is undefined for negative values, which a plain char can hold
  // for bytes above 127.
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') c = '_';
  return HCupsSpooler::IsValidPrinterName(name) ? name : std::string();
}

void SetDriverFolderChooser(HDriverFolderChooser chooser) { g_folderChooser = chooser; }

void HAddPrinterDlg::SelectWay(int32_t radioPosition) { m_group->SetCheckedIndex(radioPosition); }

bool HAddPrinterDlg::Next() {
  switch (m_group->GetCheckedIndex()) {
    case 1: {
      const std::string folder = g_folderChooser ? g_folderChooser() : std::string();
      // No folder counts as a cancel: nothing is installed and the wizard stays open.
      return !folder.empty() && InstallFromFolder(folder);
    }
    case 2: {
      intptr_t result = DIALOG_CANCEL;
      {
        HSearchPrinterDlg search(this);
        result = search.DoModal();
      }
      // True says that the search was closed with OK, not that a printer was connected: OnOk ends
      // that way even after errors, and closes the wizard itself.
      return result == DIALOG_OK;
    }
    default: return ConnectTyped();
  }
}

bool HAddPrinterDlg::InstallFromFolder(const std::string& folder, bool waitForExit) {
  bool installed = false;
  {
    HPrintInstallDlg install;
    installed = install.InstallLocalPrinter(folder);
    // The text is copied out because the install dialog is gone after this block. The install has
    // already finished here; the modal loop merely keeps its outcome visible.
    m_installStatus = install.GetStatusText();
    if (waitForExit) install.DoModal();
  }
  if (installed) EndDialog(DIALOG_OK);
  return installed;
}

bool HAddPrinterDlg::ConnectTyped() {
  const char* typed = m_address->GetText();
  const std::string text = typed ? typed : "";
  // Names of the network (\\server, \\server\printer, or none at all) go
  // the network's way; an address straight to the spooler.
  if (text.find("://") == std::string::npos) return ConnectToName(text) == 0;
  std::string name;
  const int32_t code = ConnectPrinter(text.c_str(), &name);
  switch (code) {
    case 0:
      m_added = name;
      EndDialog(DIALOG_OK);
      return true;
    case PRINTER_ERR_BAD_UNC:
    case PRINTER_ERR_INVALID_NAME: SetStatus(Translate("Invalid printer address!")); break;
    case PRINTER_ERR_ALREADY_EXISTS: SetStatus(Translate("The printer already exists!")); break;
    default:
      // Codes without a wording of their own get a general status line and the error box. The
      // dialog stays open in all failing cases, so the address can be corrected.
      SetStatus(Translate("Add Printer Failed!"));
      ShowPrinterError(code);
  }
  return false;
}

int32_t HAddPrinterDlg::ConnectToName(const std::string& name) {
  // Text that is neither a printer's nor a server's network name passes both tests below and keeps
  // this code, which is then reported as an invalid address.
  int32_t code = PRINTER_ERR_BAD_UNC;
  if (IsPrinterUncName(name.c_str())) {
    std::string queue;
    code = ConnectPrinter(name.c_str(), &queue);
    if (code == 0) m_added = queue;
    // A refused connection is tried a second time with an account; other errors are reported as
    // they are.
    if (code == ERROR_ACCESS_DENIED) code = ConnectWithAccount(name, false);
  } else if (IsServerName(name.c_str())) {
    code = ConnectWithAccount(name, true);
  }
  if (code == PRINTER_ERR_ALREADY_EXISTS) {
    SetStatus(Translate("The printer already exists!"));
    return code;
  }
  if (code == PRINTER_ERR_BAD_UNC) SetStatus(Translate("Invalid printer address!"));
  if (code != 0) {
    ShowPrinterError(code);
    return code;
  }
  EndDialog(DIALOG_OK);
  return 0;
}

// With server set, connects all printers the server lists, asking for an account if the plain
// listing is denied. Otherwise it connects the one printer named.
int32_t HAddPrinterDlg::ConnectWithAccount(const std::string& name, bool server) {
  SetStatus(Translate("Connecting..."));
  HNetResource resource;
  resource.scope = RESOURCE_GLOBALNET;
  resource.type = RESOURCETYPE_PRINT;
  resource.displayType = NET_DISPLAY_SERVER;
  resource.usage = RESOURCEUSAGE_CONTAINER;
  resource.provider = m_provider;
  std::vector<std::string> names;
  int32_t code = 0;
  if (server) {
    resource.remoteName = name;
    code = ListServerPrinters(resource, names);
    if (code == ERROR_ACCESS_DENIED) code = ListServerPrintersWithAccount(resource, names);
    if (code == 0) code = ConnectPrinters(names);
  } else {
    GetServerPart(name.c_str(), resource.remoteName);
    // The names listed are not used here. The call has to succeed with an account on the printer's
    // server before the connection is tried again.
    code = ListServerPrintersWithAccount(resource, names);
    if (code == 0) code = ConnectPrinters({name});
  }
  // Removes "Connecting..." before returning, so a message that ConnectToName sets from the code
  // is not wiped.
  SetStatus("");
  return code;
}

void HAddPrinterDlg::OnChildMail(HChildMessage& record) {
  if (record.mailId == WN_CLICK && record.senderId == kNextButton) {
    Next();
    return;
  }
  if (record.mailId == WN_CLICK && record.senderId == kCancelButton) {
    EndDialog(DIALOG_CANCEL);
    return;
  }
  HBaseDialog::OnChildMail(record);
}

// ------------------------------------------------------------ network search

HSearchPrinterDlg* HSearchPrinterDlg::s_current = nullptr;

HSearchPrinterDlg::HSearchPrinterDlg(HAddPrinterDlg* wizard)
    : HBaseDialog(nullptr, kId, (1368 - 561) / 2, (768 - 478) / 2, 561, 478, GetDialogFactory(0)), m_wizard(wizard) {
  s_current = this;
  CreateChildMailQueue(16);
  SetTitle(Translate("Search Network Printer Wizard"));
  GetNetProviderName(m_provider);
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  HGroupBox* scope = f->CreateGroupBox(this, kScope, 20, 40, 511, 115);
  scope->SetText(Translate("Scope"));
  scope->Show();
  const struct {
    int32_t id, y, w;
    const char* text;
  } labels[] = {{0x8001, 30, 101, "Domain List"}, {0x8002, 68, 121, "Server List"}};
  for (const auto& l : labels) {
    HLabel* label = f->CreateLabel(scope, l.id, 20, l.y, l.w, 23);
    label->SetText(Translate(l.text));
    label->Show();
  }
  // The lists sit on the scope's frame but are the dialog's own, so that
  // their choices come to it.
  m_servers = f->CreateComboBox(this, kServerCombo, 20 + 180, 40 + 68, 311, 23);
  m_servers->Show();
  m_domains = f->CreateComboBox(this, kDomainCombo, 20 + 180, 40 + 30, 311, 23);
  m_domains->Show();
  m_printers = f->CreateListView(this, kPrinterList, 20, 175, 511, 221);
  // The column is the list's width: a wider one would only scroll.
  const int16_t widths[] = {511};
  const char* titles[] = {Translate("Printer Name")};
  m_printers->SetHeaderTitles(1, widths, titles);
  m_printers->Show();
  const struct {
    int32_t id, x;
    const char* text;
  } buttons[] = {{kCancelButton, 330, "Cancel"}, {kOkButton, 99, "OK"}};
  for (const auto& b : buttons) {
    HButton* button = f->CreateButton(this, b.id, b.x, 416, 113, 38);
    button->SetText(Translate(b.text));
    button->Show();
  }
  // Runs last, as it needs the domain list to exist.
  FillDomains();
}

HSearchPrinterDlg::~HSearchPrinterDlg() {
  if (s_current == this) s_current = nullptr;
}

namespace {
void FillCombo(HComboBox* combo, const std::vector<std::string>& names) {
  combo->DeleteAllItems();
  for (const std::string& n : names) combo->InsertItem(n.c_str(), -1, 0, nullptr, 0);
}
}  // namespace

// Uses m_names as a scratch list and empties it at the end, because OnServerChosen gathers printer
// names there and domains must not show up among them.
void HSearchPrinterDlg::FillDomains() {
  m_names.clear();
  if (EnumPrintResources(nullptr, NET_DISPLAY_DOMAIN, m_names) == 0) FillCombo(m_domains, m_names);
  m_names.clear();
}

void HSearchPrinterDlg::OnDomainChosen(int16_t index) {
  const char* domain = m_domains->GetItemText(index);
  if (!domain) return;
  HNetResource resource;
  resource.scope = RESOURCE_GLOBALNET;
  resource.displayType = NET_DISPLAY_DOMAIN;
  resource.usage = RESOURCEUSAGE_CONTAINER;
  resource.remoteName = domain;
  resource.provider = m_provider;
  std::vector<std::string> servers;
  // Replaces the servers of the domain chosen before; on an error the old ones stay. Printers
  // already listed are not touched.
  if (EnumPrintResources(&resource, NET_DISPLAY_SERVER, servers) == 0) FillCombo(m_servers, servers);
}

void HSearchPrinterDlg::OnServerChosen(int16_t index) {
  const char* chosen = m_servers->GetItemText(index);
  if (!chosen) return;
  const std::string server = chosen;
  // A server already listed is not asked again, which keeps its printers from appearing twice.
  if (std::find(m_listed.begin(), m_listed.end(), server) != m_listed.end()) return;
  HNetResource resource;
  resource.displayType = NET_DISPLAY_SERVER;
  resource.remoteName = server;
  resource.provider = m_provider;
  int32_t code = ListServerPrinters(resource, m_names);
  if (code == ERROR_ACCESS_DENIED) code = ListServerPrintersWithAccount(resource, m_names);
  if (code != 0) {
    ShowPrinterError(code);
    return;
  }
  // The printers of every server listed so far stay in the list.
  m_printers->DeleteAllItems();
  // All rows are rebuilt from the gathered names: two printers from one server and three from the
  // next make five rows.
  for (const std::string& n : m_names) {
    const char* cells[] = {n.c_str()};
    auto* row = new HListItem(1, cells);
    row->SetOwner(m_printers);
    m_printers->InsertItem(row, -1);
  }
  m_printers->NotifyContentChanged();
  m_printers->Refresh(0);
  // Noted after success, so a server that failed can be chosen again for another try.
  m_listed.push_back(server);
}

// Connects every selected row and goes on after an error, showing one message per failure.
// Whatever the outcome, it closes this dialog and then the wizard beneath it.
void HSearchPrinterDlg::OnOk() {
  bool any = false;
  for (int32_t i = 0; i < m_printers->GetItemCount(); ++i) {
    HListItem* row = m_printers->GetItem(i);
    if (!row || !row->IsSelected()) continue;
    any = true;
    const char* name = m_printers->GetItemText(0, i);
    const int32_t code = ConnectPrinter(name ? name : "");
    if (code != 0) ShowPrinterError(code);
  }
  // The hint to select something is given when there are rows to choose from; with an empty list,
  // OK just closes.
  if (!any && m_printers->GetItemCount() > 0) ShowPrinterError(PRINTER_ERR_NONE_SELECTED);
  EndDialog(DIALOG_OK);
  if (m_wizard) m_wizard->EndDialog(DIALOG_OK);
}

void HSearchPrinterDlg::OnChildMail(HChildMessage& record) {
  if (record.mailId == COMBO_MAIL_CHOSEN && record.senderId == kDomainCombo) {
    // The mail carries the position of the chosen entry, which the handler turns back into text
    // through the combo box.
    OnDomainChosen(static_cast<int16_t>(record.data));
    return;
  }
  if (record.mailId == COMBO_MAIL_CHOSEN && record.senderId == kServerCombo) {
    OnServerChosen(static_cast<int16_t>(record.data));
    return;
  }
  if (record.mailId == WN_CLICK && record.senderId == kCancelButton) {
    // The button's id serves as the result. Next compares the result with DIALOG_OK alone, and the
    // wizard is not ended from here.
    EndDialog(kCancelButton);
    return;
  }
  if (record.mailId == WN_CLICK && record.senderId == kOkButton) {
    OnOk();
    return;
  }
  HBaseDialog::OnChildMail(record);
}
