#include "zivudid/application/periapp/player/HFileDialog.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>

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

namespace {

constexpr int32_t kFileDialogWidth = 1024, kFileDialogHeight = 768;
constexpr size_t kMaxFilterEntries = 9, kMaxFilterLength = 8;
constexpr uint32_t kLoadNameLength = 255, kSaveNameLength = 20;
constexpr uint8_t kFolderFlag = 0x10;
constexpr char kAllTypes[] = "ALL";
constexpr char kInvalidNameText[] = "Invalid path or file name string.";
constexpr char kTooLongText[] = "Path string or file name too long.";

std::string UpperText(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

bool IsLetterOrDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A plain name of one file or folder: no separators, no wildcards, no
// control characters, not "." or "..".
bool IsPlainEntryName(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.size() > HFileDialog::kMaxPath) return false;
  for (char c : name) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || std::strchr("\\/:*?\"<>|", c)) return false;
  }
  return name.back() != '.' && name.back() != ' ';
}

// The text after the last '.', empty without one.
std::string ExtensionAfterLastDot(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

bool NameBefore(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; }

void FillNameRows(HListView* list, const std::vector<std::string>& names) {
  list->DeleteAllItems();
  for (const std::string& name : names) {
    auto* row = new HListItem(name.c_str());
    row->SetOwner(list);
    list->InsertItem(row, -1);
  }
  list->Refresh(0);
}

}  // namespace

std::vector<std::string> HFileDialog::ParseFilters(const char* filters, bool load) {
  std::vector<std::string> out;
  const std::string text = filters ? filters : kAllTypes;
  size_t start = 0;
  while (start <= text.size() && out.size() < kMaxFilterEntries) {
    const size_t bar = std::min(text.find('|', start), text.size());
    const std::string entry = UpperText(text.substr(start, bar - start));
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
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  const struct {
    int32_t id, x, y, w;
    const char* text;
  } labels[] = {{0x8000, 20, 90, 111, "Path:"},
                {32770, 460, 140, 71, "Type#01"},
                {32773, 20, 50, 111, "Drive:"},
                {32775, 20, 140, 111, "File:#01"}};
  for (const auto& l : labels) f->CreateLabel(this, l.id, l.x, l.y, l.w, 23)->SetText(Translate(l.text));
  m_folderLabel = f->CreateLabel(this, kFolderLabel, 135, 90, 861, 23);
  m_folderCount = f->CreateLabel(this, kFolderCount, 20, 180, 401, 23);
  m_fileCount = f->CreateLabel(this, kFileCount, 460, 180, 531, 23);
  m_driveBox = f->CreateComboBox(this, kDriveBox, 135, 40, 251, 40);
  m_filterBox = f->CreateComboBox(this, kFilterBox, 542, 130, 165, 40);
  m_nameBox = f->CreateEditBox(this, kNameBox, 135, 130, 296, 40);
  m_nameBox->SetMaxLength(load ? kLoadNameLength : kSaveNameLength);
  m_folderList = f->CreateListView(this, kFolderList, 20, 215, 411, 461);
  m_fileList = f->CreateListView(this, kFileList, 460, 215, 544, 461);
  m_folderList->SetSelectionMode(0);
  m_fileList->SetSelectionMode(0);
  const struct {
    int32_t id, x;
    const char* text;
  } buttons[] = {{DIALOG_OK_ID, 628, "OK"}, {DIALOG_CANCEL_ID, 780, "Cancel"}};
  for (const auto& b : buttons) f->CreateButton(this, b.id, b.x, 700, 130, 45)->SetText(Translate(b.text));

  // The drives offered: every mounted one the caller did not hide.
  char mounted[27] = {};
  int32_t count = 0;
  HDrvSymbol::Instance().GetMountedDrives(mounted, count);
  for (int32_t i = 0; i < count; ++i)
    if (!hiddenDrives || !std::strchr(hiddenDrives, mounted[i])) m_drives.push_back(mounted[i]);
  for (char letter : m_drives) {
    const char text[3] = {letter, ':', '\0'};
    m_driveBox->InsertItem(text, -1, letter, nullptr, 0);
  }
  m_filters = ParseFilters(filters, load);
  for (const std::string& entry : m_filters) m_filterBox->InsertItem(entry.c_str(), -1, 0, nullptr, 0);
  if (!m_filters.empty()) {
    m_filterBox->SetCurSel(0);
    if (m_filters.front() != kAllTypes) m_filter = m_filters.front();
  }

  // A start folder on a drive not offered starts at the first drive.
  std::string start = startFolder ? startFolder : "";
  while (start.size() > 2 && start.back() == '\\') start.pop_back();
  const char letter = start.size() >= 2 && start[1] == ':' ? static_cast<char>(std::toupper(start[0])) : '\0';
  const size_t drive = m_drives.find(letter);
  if (letter == '\0' || drive == std::string::npos) {
    start = m_drives.empty() ? "" : std::string(1, m_drives[0]) + ":";
  } else {
    start[0] = letter;
  }
  if (!start.empty()) {
    m_driveBox->SetCurSel(static_cast<int16_t>(m_drives.find(start[0])));
    // A start folder that cannot be listed gives way to its drive's root.
    if (!ShowFolder(start)) ShowFolder(start.substr(0, 2));
  }
  WriteStatus();
}

HFileDialog::~HFileDialog() = default;

bool HFileDialog::ShowFolder(const std::string& folder) {
  std::vector<std::string> folders, files;
  HFsObj fs;
  // A drive's root is "X:" here and "X:\\" to the file layer.
  if (folder.size() < 2 || !fs.IsDirectory(folder.size() == 2 ? (folder + "\\").c_str() : folder.c_str())) return false;
  HFileFind find;
  HFindRecord r;
  if (find.FindFirst((folder + "\\*.*").c_str(), r)) {
    do {
      const std::string name = r.name;
      if (!IsPlainEntryName(name)) continue;
      if (r.attribute & kFolderFlag) {
        folders.push_back(name);
      } else if (m_filter.empty() || UpperText(ExtensionAfterLastDot(name)) == m_filter) {
        files.push_back(name);
      }
    } while (find.FindNext(r));
    find.Close();
  }
  std::sort(folders.begin(), folders.end(), NameBefore);
  std::sort(files.begin(), files.end(), NameBefore);
  if (folder.size() > 2) folders.insert(folders.begin(), "..");
  m_folder = folder;
  m_valid = true;
  m_files = files;
  m_folders = folders;
  FillNameRows(m_folderList, folders);
  FillNameRows(m_fileList, files);
  return true;
}

void HFileDialog::WriteStatus() {
  m_folderLabel->SetText(m_folder.c_str());
  size_t folders = m_folders.size();
  if (folders > 0 && m_folders.front() == "..") --folders;
  m_folderCount->SetText((std::string(Translate("Directories:")) + std::to_string(folders)).c_str());
  m_fileCount->SetText((std::string(Translate("Files:")) + std::to_string(m_files.size())).c_str());
}

void HFileDialog::EnterRow(int32_t row) {
  if (!m_valid || row < 0 || static_cast<size_t>(row) >= m_folders.size()) return;
  const std::string name = m_folders[static_cast<size_t>(row)];
  std::string next;
  if (name == "..") {
    const size_t slash = m_folder.rfind('\\');
    if (slash == std::string::npos) return;
    next = m_folder.substr(0, slash);
  } else {
    if (!IsPlainEntryName(name)) {
      ShowErrorBoxUi(Translate(kInvalidNameText));
      return;
    }
    if (m_folder.size() + name.size() + 1 > kMaxPath) {
      ShowErrorBoxUi(Translate(kTooLongText));
      return;
    }
    next = m_folder + "\\" + name;
  }
  if (!ShowFolder(next)) {
    ShowErrorBoxUi(Translate("File or directory access deny!"));
    return;
  }
  WriteStatus();
}

void HFileDialog::TakeFileRow(int32_t row) {
  if (row < 0 || static_cast<size_t>(row) >= m_files.size()) return;
  m_name = m_files[static_cast<size_t>(row)];
  m_nameBox->SetText(m_name.c_str());
}

void HFileDialog::ChooseDrive() {
  const int16_t index = m_driveBox->GetCurSel();
  if (index < 0 || static_cast<size_t>(index) >= m_drives.size()) return;
  const std::string root = std::string(1, m_drives[static_cast<size_t>(index)]) + ":";
  if (root == m_folder) return;
  if (!ShowFolder(root)) {
    ShowMessageBoxUi(Translate("Can't open the selected disk!"), Translate("Warning"));
    const size_t back = m_drives.find(m_folder.empty() ? '\0' : m_folder[0]);
    if (back != std::string::npos) m_driveBox->SetCurSel(static_cast<int16_t>(back));
    return;
  }
  WriteStatus();
}

void HFileDialog::ChooseFilter() {
  const int16_t index = m_filterBox->GetCurSel();
  if (index < 0 || static_cast<size_t>(index) >= m_filters.size()) return;
  const std::string& entry = m_filters[static_cast<size_t>(index)];
  m_filter = entry == kAllTypes ? "" : entry;
  if (m_valid) ShowFolder(m_folder);
  WriteStatus();
}

bool HFileDialog::IsListedFile(const std::string& name) const {
  return std::find(m_files.begin(), m_files.end(), name) != m_files.end();
}

void HFileDialog::OnChildMail(HChildMessage& record) {
  switch (record.senderId) {
    case kFolderList:
      if (record.mailId == IV_ACTIVATED) EnterRow(static_cast<int32_t>(record.data));
      return;
    case kFileList:
      if (record.mailId == IV_CURRENT_ROW) TakeFileRow(static_cast<int32_t>(record.data));
      // A double click on the file just taken is its OK.
      if (record.mailId == IV_ACTIVATED && static_cast<size_t>(record.data) < m_files.size() &&
          m_files[static_cast<size_t>(record.data)] == m_name)
        OnOK();
      return;
    case kDriveBox:
      if (record.mailId == COMBO_MAIL_CHOSEN) ChooseDrive();
      return;
    case kFilterBox:
      if (record.mailId == COMBO_MAIL_CHOSEN) ChooseFilter();
      return;
    default:
      HBaseDialog::OnChildMail(record);
  }
}

void HFileDialog::OnOK() {
  if (!m_valid || m_folder.size() <= 1) {
    ShowErrorBoxUi(Translate(kInvalidNameText));
    return;
  }
  const char* typed = m_nameBox->GetText();
  std::string name = typed ? typed : "";
  if (!IsPlainEntryName(name)) {
    ShowErrorBoxUi(Translate(kInvalidNameText));
    return;
  }
  // A chosen type the name does not end in is appended.
  if (!m_filter.empty() && UpperText(ExtensionAfterLastDot(name)) != m_filter) name += "." + m_filter;
  if (name.size() + m_folder.size() + 1 > kMaxPath) {
    ShowErrorBoxUi(Translate(kTooLongText));
    return;
  }
  // Loading takes only what the folder holds.
  if (m_load && !IsListedFile(name)) {
    ShowErrorBoxUi(Translate(kInvalidNameText));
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
