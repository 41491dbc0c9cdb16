#include "zivudid/application/periapp/player/HFileDialog.h"

#include <algorithm>
#include <iterator>
#include <cctype>
#include <cstring>
#include <strings.h>

#include "zivudid/application/periapp/player/HDirView.h"
#include "zivudid/application/periapp/player/HDrvComboBox.h"
#include "zivudid/application/periapp/player/HFileDlgConfig.h"
#include "zivudid/application/periapp/player/HFileOperator.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HAbstractItemView.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditBox.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/application/preset/HLocalePresetServer.h"

namespace {

constexpr int32_t kFileDialogWidth = 1024, kFileDialogHeight = 768;
constexpr int16_t kDriveDropHeight = 62;
constexpr size_t kMaxFilterEntries = 9, kMaxFilterLength = 8;
constexpr uint32_t kLoadNameLength = 255, kSaveNameLength = 20;
constexpr char kAllTypes[] = "ALL";

bool IsLetterOrDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

struct FileDlgLabel {
  int32_t id, x, y, w;
  const char* text;
};

}  // namespace

std::vector<std::string> HFileDialog::ParseFilters(const char* filters, bool load) {
  std::vector<std::string> out;
  const std::string text = filters ? filters : kAllTypes;
  size_t start = 0;
  while (start <= text.size() && out.size() < kMaxFilterEntries) {
    const size_t bar = std::min(text.find('|', start), text.size());
    const std::string entry = dirview::UpperText(text.substr(start, bar - start));
    if (entry.empty() || entry.size() > kMaxFilterLength || !std::all_of(entry.begin(), entry.end(), IsLetterOrDigit)) break;
    if (load || entry != kAllTypes) out.push_back(entry);
    start = bar + 1;
  }
  return out;
}

HFileDialog::HFileDialog(int32_t id, int32_t x, int32_t y, bool load, const char* filters, const char* startFolder,
                         const char* hiddenDrives)
    : HBaseDialog(nullptr, id, x, y, 640 - x, 455 - y, GetDialogFactory(0)), m_load(load) {
  CreateChildMailQueue(64);
  SetWidth(kFileDialogWidth);
  SetHeight(kFileDialogHeight);
  SetTitle(Translate(load ? "Load File" : "Save As"));
  const std::string hidden = hiddenDrives ? hiddenDrives : HFileDlgConfig::Instance().GetMask();
  m_layout = std::make_unique<DialogLayout>(GetDialogFactory(0), [this, load, hidden](HCtrlAbstractFactory& factory) {
    HCtrlAbstractFactory* f = &factory;
    const FileDlgLabel labels[] = {{0x8000, 20, 90, 111, "Path:"},
                                   {32770, 460, 140, 71, "Type#01"},
                                   {32773, 20, 50, 111, "Drive:"},
                                   {32775, 20, 140, 111, "File:#01"}};
    for (const auto& l : labels) f->CreateLabel(this, l.id, l.x, l.y, l.w, 23)->SetText(Translate(l.text));
    m_kindLabel = f->CreateLabel(this, 32774, 400, 40, 321, 23);
    m_folderLabel = f->CreateLabel(this, kFolderLabel, 135, 90, 861, 23);
    m_folderCount = f->CreateLabel(this, kFolderCount, 20, 180, 401, 23);
    m_fileCount = f->CreateLabel(this, kFileCount, 460, 180, 531, 23);
    m_mask = hidden;
    m_driveBox = new HDrvComboBox(this, kDriveBox, 135, 40, 251, 40, kDriveDropHeight, 0, m_mask.c_str(), f);
    m_filterBox = f->CreateComboBox(this, kFilterBox, 542, 130, 165, 40);
    m_nameBox = f->CreateEditBox(this, kNameBox, 135, 130, 296, 40);
    m_nameBox->SetMaxLength(load ? kLoadNameLength : kSaveNameLength);
    m_folderList = f->CreateListView(this, kFolderList, 20, 215, 411, 461);
    m_fileList = f->CreateListView(this, kFileList, 460, 215, 544, 461);
    m_folderList->SetSelectionMode(0);
    m_fileList->SetSelectionMode(0);
    m_fileList->SetSortable(true);
    const ButtonRow buttons[] = {{HFileOperator::kNewButton, 20, 700, 130, 45, "New"},
                                 {HFileOperator::kDeleteButton, 172, 700, 130, 45, "Delete"},
                                 {HFileOperator::kRenameButton, 324, 700, 130, 45, "Rename"},
                                 {DIALOG_OK_ID, 628, 700, 130, 45, "OK"},
                                 {DIALOG_CANCEL_ID, 780, 700, 130, 45, "Cancel"}};
    CreateButtons(buttons, std::size(buttons));
  });
  // The screen layout follows the user-interface language.
  m_layout->Build(*this, CurrentLanguageIndex());
  Start(filters, startFolder, hiddenDrives);
}

namespace {

struct FileDlgBox {
  int32_t id, x, y, w, h;
};
// Where the controls of the disk manager and the browse dialog stand.
struct FileDlgLayout {
  const char* title;
  FileDlgBox kind, folder, folderCount, fileCount, folderList, fileList, driveBox, filterBox;
  FileDlgLabel labels[3];
};
constexpr FileDlgLayout kDiskLayout = {"File Manager",
                                    {32769, 220, 40, 81, 23},
                                    {32770, 383, 40, 611, 23},
                                    {32772, 20, 143, 251, 23},
                                    {32773, 370, 143, 481, 23},
                                    {32774, 20, 180, 321, 495},
                                    {32775, 370, 180, 634, 495},
                                    {32777, 80, 40, 131, 24},
                                    {0, 0, 0, 0, 0},
                                    {{32771, 310, 40, 71, "Path:"}, {32776, 20, 40, 60, "Drive:"}, {0, 0, 0, 0, nullptr}}};
constexpr FileDlgLayout kBrowseLayout = {
    "File Manager",
    {32772, 270, 40, 81, 23},
    {32776, 430, 40, 574, 23},
    {0x8000, 20, 116, 160, 23},
    {32774, 370, 116, 634, 23},
    {32771, 20, 144, 331, 531},
    {32773, 370, 144, 634, 531},
    {32778, 120, 40, 140, 23},
    {32779, 120, 78, 140, 23},
    {{32769, 20, 40, 91, "Drive:"}, {32770, 20, 78, 97, "STR_Filter_Type"}, {32777, 370, 40, 60, "Path:"}}};

}  // namespace

HFileDialog::HFileDialog(Layout layout, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                         const char* startFolder, const char* hiddenDrives, const char* filters)
    : HBaseDialog(nullptr, id, x, y, width, height, GetDialogFactory(0)), m_load(true) {
  CreateChildMailQueue(64);
  SetWidth(kFileDialogWidth);
  SetHeight(kFileDialogHeight);
  const FileDlgLayout& t = layout == Layout::kDisk ? kDiskLayout : kBrowseLayout;
  SetTitle(Translate(t.title));
  const std::string hidden = hiddenDrives ? hiddenDrives : HFileDlgConfig::Instance().GetMask();
  m_layout = std::make_unique<DialogLayout>(GetDialogFactory(0), [this, &t, layout, hidden](HCtrlAbstractFactory& factory) {
    HCtrlAbstractFactory* f = &factory;
    for (const auto& l : t.labels)
      if (l.text) f->CreateLabel(this, l.id, l.x, l.y, l.w, 23)->SetText(Translate(l.text));
    auto label = [&](const FileDlgBox& b) { return f->CreateLabel(this, b.id, b.x, b.y, b.w, b.h); };
    m_kindLabel = label(t.kind);
    m_folderLabel = label(t.folder);
    m_folderCount = label(t.folderCount);
    m_fileCount = label(t.fileCount);
    m_folderList = f->CreateListView(this, t.folderList.id, t.folderList.x, t.folderList.y, t.folderList.w, t.folderList.h);
    m_fileList = f->CreateListView(this, t.fileList.id, t.fileList.x, t.fileList.y, t.fileList.w, t.fileList.h);
    m_mask = hidden;
    m_driveBox = new HDrvComboBox(this, t.driveBox.id, t.driveBox.x, t.driveBox.y, t.driveBox.w, t.driveBox.h,
                                  kDriveDropHeight, 0, m_mask.c_str(), f);
    if (t.filterBox.id)
      m_filterBox = f->CreateComboBox(this, t.filterBox.id, t.filterBox.x, t.filterBox.y, t.filterBox.w, t.filterBox.h);
    // The disk manager selects several rows of both lists; the browse dialog
    // one folder and several files.
    m_folderList->SetSelectionMode(layout == Layout::kDisk ? 1 : 0);
    m_fileList->SetSelectionMode(1);
    m_fileList->SetSortable(true);
    if (layout == Layout::kDisk) {
      const ButtonRow buttons[] = {{HFileOperator::kNewButton, 20, 90, 113, 38, "New"},
                                   {HFileOperator::kDeleteButton, 160, 90, 113, 38, "Delete"},
                                   {HFileOperator::kRenameButton, 300, 90, 113, 38, "Rename"},
                                   {HFileOperator::kCopyButton, 440, 90, 113, 38, "Copy"},
                                   {HFileOperator::kPasteButton, 580, 90, 113, 38, "Paste"},
                                   {HFileOperator::kBackupButton, 720, 90, 113, 38, "Backup"},
                                   {DIALOG_OK_ID, 628, 700, 130, 45, "Open"},
                                   {DIALOG_CANCEL_ID, 780, 700, 130, 45, "Close"}};
      CreateButtons(buttons, std::size(buttons));
    } else {
      const ButtonRow buttons[] = {{DIALOG_OK_ID, 628, 700, 130, 45, "Open"}, {DIALOG_CANCEL_ID, 780, 700, 130, 45, "Close"}};
      CreateButtons(buttons, std::size(buttons));
    }
  });
  m_layout->Build(*this, CurrentLanguageIndex());
  Start(filters, startFolder, hiddenDrives);
}

void HFileDialog::CreateButtons(const ButtonRow* rows, size_t count) {
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  for (size_t i = 0; i < count; ++i) {
    const ButtonRow& b = rows[i];
    HButton* button = f->CreateButton(this, b.id, b.x, b.y, b.w, b.h);
    button->SetText(Translate(b.text));
    // The file operations leave the keyboard focus on the list they act on.
    if (b.id != DIALOG_OK_ID && b.id != DIALOG_CANCEL_ID) {
      button->SetFocusableFlag(false);
      m_commands.push_back(button);
    }
  }
}

void HFileDialog::Start(const char* filters, const char* startFolder, const char* hiddenDrives) {
  m_operator = std::make_unique<HFileOperator>(m_folderList, m_fileList);
  // The views take their folder when the dialog shows one.
  m_folderView = std::make_unique<HFolderListView>(std::string(), m_folderList, 1);
  m_fileView = std::make_unique<HFilesListView>(std::string(), m_fileList, std::string());
  dirview::TakeUnlockKey(*this);
  // The drives offered: every mounted one not hidden.
  m_drives = dirview::ChooserDrives(m_driveBox);
  if (m_filterBox) {
    m_filters = ParseFilters(filters, m_load);
    for (const std::string& entry : m_filters) m_filterBox->InsertItem(entry.c_str(), -1, 0, nullptr, 0);
    if (!m_filters.empty()) {
      m_filterBox->SetCurSel(0);
      if (m_filters.front() != kAllTypes) m_filter = m_filters.front();
    }
  }
  m_fileView->SetFilter(m_filter);
  // A start folder on a drive not offered starts at the first drive.
  const std::string start = dirview::StartFolder(startFolder, m_drives);
  if (!start.empty()) {
    m_driveBox->SetCurSel(static_cast<int16_t>(m_drives.find(start[0])));
    // A start folder that cannot be listed gives way to its drive's root.
    if (!ShowFolder(start)) ShowFolder(start.substr(0, 2));
  }
  WriteStatus();
}

HFileDialog::~HFileDialog() { dirview::DropUnlockKey(*this); }

bool HFileDialog::ShowFolder(const std::string& folder) {
  // Both views list the folder, or both stay on the one shown.
  if (!m_folderView->SetPath(folder, true)) return false;
  if (!m_fileView->SetPath(folder, true)) {
    if (m_valid) m_folderView->SetPath(m_folder, true);
    return false;
  }
  m_folder = folder;
  m_valid = true;
  TakeRows();
  return true;
}

void HFileDialog::TakeRows() {
  m_folders = HFolderListView::FolderNames(m_folderList);
  m_files = HFilesListView::FileNames(m_fileList);
}

void HFileDialog::WriteStatus() {
  m_folderLabel->SetText(m_folder.c_str());
  size_t folders = m_folders.size();
  if (folders > 0 && m_folders.front() == "..") --folders;
  m_folderCount->SetText((std::string(Translate("Directories:")) + std::to_string(folders)).c_str());
  m_fileCount->SetText((std::string(Translate("Files:")) + std::to_string(m_files.size())).c_str());
  const char* kind = m_folder.empty() ? nullptr : GetDriveKindName(HDrvSymbol::Instance().GetDriveKind(m_folder[0]));
  m_kindLabel->SetText(kind ? kind : "");
  UpdateCommands();
}

void HFileDialog::UpdateCommands() {
  // Discs are read here, not written.
  const bool writable = m_valid && !m_folder.empty() && HDrvSymbol::Instance().GetDriveKind(m_folder[0]) != DRIVE_RECORDER;
  SetOpButtonsEnabled(writable);
}

void HFileDialog::SetOpButtonsEnabled(bool enabled) {
  for (HButton* b : m_commands) b->SetEnabled(enabled);
}

HButton* HFileDialog::GetCommandButton(int32_t id) const {
  for (HButton* b : m_commands)
    if (b->GetObjectId() == id) return b;
  return nullptr;
}

void HFileDialog::RunCommand(int32_t buttonId) {
  const int32_t index = FileDialogCommandIndex(buttonId);
  if (!m_valid) return;
  if (m_folder.size() > dirview::kMaxPath - 1) {
    ShowErrorBoxUi(Translate(dirview::kTooLongText));
    return;
  }
  intptr_t result = -1;
  if (m_operator->Execute(index, m_folder + "\\", result)) {
    ShowFolder(m_folder);
    WriteStatus();
  }
  if (result >= 1) EndDialog(result);
}

void HFileDialog::EnterRow(int32_t row) {
  if (m_valid && dirview::GoToRow(m_folder, m_folders, row, [this](const std::string& f) { return ShowFolder(f); }))
    WriteStatus();
}

void HFileDialog::TakeFileRow(int32_t row) {
  // The row's own name: the list may have been sorted by a column since.
  const std::string name = HFilesListView::FileNameAt(m_fileList, row);
  if (name.empty()) return;
  m_name = name;
  if (m_nameBox) m_nameBox->SetText(m_name.c_str());
}

void HFileDialog::ChooseDrive() {
  if (dirview::GoToPickedDrive(m_driveBox, m_drives, m_folder, [this](const std::string& f) { return ShowFolder(f); }))
    WriteStatus();
}

void HFileDialog::ChooseFilter() {
  const int16_t index = m_filterBox->GetCurSel();
  if (index < 0 || static_cast<size_t>(index) >= m_filters.size()) return;
  const std::string& entry = m_filters[static_cast<size_t>(index)];
  m_filter = entry == kAllTypes ? "" : entry;
  m_fileView->SetFilter(m_filter);
  if (m_valid) {
    m_fileView->UpdateWidget();
    m_files = HFilesListView::FileNames(m_fileList);
  }
  WriteStatus();
}

bool HFileDialog::IsListedFile(const std::string& name) const {
  return std::find(m_files.begin(), m_files.end(), name) != m_files.end();
}

void HFileDialog::OnMail(HMessage& record) {
  if (record.mailId == FILE_DLG_MAIL_UNLOCK) {
    dirview::UnlockInto(m_driveBox, m_drives, m_mask, m_folder);
    return;
  }
  HBaseDialog::OnMail(record);
}

void HFileDialog::DrivesChanged() {
  if (dirview::FollowChooser(m_driveBox, m_drives, m_folder)) return;
  // The folder's drive went: the drive the chooser picked, or nothing.
  m_valid = false;
  m_folder.clear();
  m_folders.clear();
  m_files.clear();
  m_folderList->DeleteAllItems();
  m_fileList->DeleteAllItems();
  if (const char letter = m_driveBox->GetSelectedLetter()) ShowFolder(std::string{letter, ':'});
  WriteStatus();
}

void HFileDialog::OnChildMail(HChildMessage& record) {
  const int32_t sender = record.senderId;
  if (sender == m_folderList->GetObjectId()) {
    if (record.mailId == IV_ACTIVATED) EnterRow(static_cast<int32_t>(record.data));
  } else if (sender == m_fileList->GetObjectId()) {
    if (record.mailId == IV_CURRENT_ROW) TakeFileRow(static_cast<int32_t>(record.data));
    // A double click on the file just taken is its OK.
    if (record.mailId == IV_ACTIVATED && !m_name.empty() &&
        HFilesListView::FileNameAt(m_fileList, static_cast<int32_t>(record.data)) == m_name)
      OnOK();
  } else if (sender == m_driveBox->GetObjectId()) {
    if (record.mailId == COMBO_MAIL_CHOSEN) ChooseDrive();
    if (record.mailId == HDrvComboBox::kDrivesChangedNotify) DrivesChanged();
  } else if (m_filterBox && sender == m_filterBox->GetObjectId()) {
    if (record.mailId == COMBO_MAIL_CHOSEN) ChooseFilter();
  } else if (record.mailId == WN_CLICK && GetCommandButton(sender)) {
    RunCommand(sender);
  } else {
    HBaseDialog::OnChildMail(record);
  }
}

void HFileDialog::OnOK() {
  if (!m_valid || m_folder.size() <= 1) {
    ShowErrorBoxUi(Translate(dirview::kInvalidNameText));
    return;
  }
  const char* typed = m_nameBox->GetText();
  std::string name = typed ? typed : "";
  if (!dirview::IsPlainEntryName(name)) {
    ShowErrorBoxUi(Translate(dirview::kInvalidNameText));
    return;
  }
  // A chosen type the name does not end in is appended.
  if (!m_filter.empty() && dirview::UpperText(dirview::ExtensionAfterLastDot(name)) != m_filter) name += "." + m_filter;
  if (name.size() + m_folder.size() + 1 > kMaxPath) {
    ShowErrorBoxUi(Translate(dirview::kTooLongText));
    return;
  }
  // Loading takes only what the folder holds.
  if (m_load && !IsListedFile(name)) {
    ShowErrorBoxUi(Translate(dirview::kInvalidNameText));
    return;
  }
  m_name = name;
  if (!m_load) {
    HFsObj fs;
    if (fs.IsFileExist((m_folder + "\\" + name).c_str()) &&
        !ShowConfirmBoxUi(Translate("File existed,replace it or not?"), Translate("Confirm"), Translate("OK"),
                          Translate("Cancel")))
      return;
  }
  EndDialog(DIALOG_OK);
}

std::string HFileDialog::GetFilePathName() const {
  if (!m_valid || m_name.empty()) return "";
  return m_folder + "\\" + m_name;
}
