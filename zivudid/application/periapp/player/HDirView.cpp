#include "zivudid/application/periapp/player/HDirView.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>

#include "src/kernel/HInputMails.h"
#include "src/kernel/HMail.h"
#include "zivudid/application/periapp/player/HFileDlgConfig.h"
#include "zivudid/framework/arch/HLogicalPanel.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HStockDialogs.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace dirview {

namespace {

constexpr uint8_t kFolderFlag = 0x10;

bool NameBefore(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; }

}  // namespace

bool IsPlainEntryName(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.size() > kMaxPath) return false;
  for (char c : name) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || std::strchr("\\/:*?\"<>|", c)) return false;
  }
  return name.back() != '.' && name.back() != ' ';
}

std::string UpperText(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string ExtensionAfterLastDot(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string OfferedDrives(const char* mask) {
  char mounted[27] = {};
  int32_t count = 0;
  HDrvSymbol::Instance().GetMountedDrives(mounted, count);
  std::string drives;
  for (int32_t i = 0; i < count; ++i)
    if (!mask || !*mask || !std::strchr(mask, mounted[i])) drives.push_back(mounted[i]);
  return drives;
}

void FillDriveBox(HComboBox* box, const std::string& drives) {
  box->DeleteAllItems();
  for (char letter : drives) {
    const char text[3] = {letter, ':', '\0'};
    box->InsertItem(text, -1, letter, nullptr, 0);
  }
}

bool ListFolder(const std::string& folder, const std::string& filter, std::vector<std::string>& folders,
                std::vector<std::string>& files) {
  HFsObj fs;
  // A drive's root is "X:" here and "X:\\" to the file layer.
  if (folder.size() < 2 || !fs.IsDirectory(folder.size() == 2 ? (folder + "\\").c_str() : folder.c_str())) return false;
  std::vector<std::string> dirs, plain;
  HFileFind find;
  HFindRecord r;
  if (find.FindFirst((folder + "\\*.*").c_str(), r)) {
    do {
      const std::string name = r.name;
      if (!IsPlainEntryName(name)) continue;
      if (r.attribute & kFolderFlag) {
        dirs.push_back(name);
      } else if (filter.empty() || UpperText(ExtensionAfterLastDot(name)) == filter) {
        plain.push_back(name);
      }
    } while (find.FindNext(r));
    find.Close();
  }
  std::sort(dirs.begin(), dirs.end(), NameBefore);
  std::sort(plain.begin(), plain.end(), NameBefore);
  if (folder.size() > 2) dirs.insert(dirs.begin(), "..");
  folders = std::move(dirs);
  files = std::move(plain);
  return true;
}

void FillNameRows(HListView* list, const std::vector<std::string>& names) {
  list->DeleteAllItems();
  for (const std::string& name : names) {
    auto* row = new HListItem(name.c_str());
    row->SetOwner(list);
    list->InsertItem(row, -1);
  }
  list->Refresh(0);
}

std::string EnterFolder(const std::string& folder, const std::string& name) {
  if (name == ".") return folder;
  if (name == "..") {
    const size_t slash = folder.rfind('\\');
    return slash == std::string::npos ? std::string() : folder.substr(0, slash);
  }
  return folder + "\\" + name;
}

std::string StartFolder(const char* startFolder, const std::string& drives) {
  std::string start = startFolder ? startFolder : "";
  while (start.size() > 2 && start.back() == '\\') start.pop_back();
  const char letter = start.size() >= 2 && start[1] == ':' ? static_cast<char>(std::toupper(start[0])) : '\0';
  if (letter == '\0' || drives.find(letter) == std::string::npos)
    return drives.empty() ? "" : std::string(1, drives[0]) + ":";
  start[0] = letter;
  return start;
}

bool UnlockDrives() {
  constexpr int32_t kPasswordDialogId = 267;
  constexpr uint16_t kMaxPasswordLength = 16;
  HInputDlg dialog(nullptr, kPasswordDialogId, 160, 160, true, nullptr);
  dialog.SetTitle(Translate("Input Password"));
  dialog.SetMaxLength(kMaxPasswordLength);
  if (dialog.DoModal() != DIALOG_OK) return false;
  const char* entered = dialog.GetText();
  if (HFileDlgConfig::Instance().CheckUnlock(entered ? entered : "")) return true;
  ShowErrorBoxUi(Translate("Password Error"));
  return false;
}

std::string ChosenRoot(HComboBox* box, const std::string& drives, const std::string& folder) {
  const int16_t index = box->GetCurSel();
  if (index < 0 || static_cast<size_t>(index) >= drives.size()) return {};
  const std::string root = std::string(1, drives[static_cast<size_t>(index)]) + ":";
  return root == folder ? std::string() : root;
}

namespace {
void SelectFolderDrive(HComboBox* box, const std::string& drives, const std::string& folder) {
  const size_t at = drives.find(folder.empty() ? '\0' : folder[0]);
  if (at != std::string::npos) box->SetCurSel(static_cast<int16_t>(at));
}
}  // namespace

void RefuseDrive(HComboBox* box, const std::string& drives, const std::string& folder) {
  ShowMessageBoxUi(Translate("Can't open the selected disk!"), Translate("Warning"));
  SelectFolderDrive(box, drives, folder);
}

void UnlockInto(HComboBox* box, std::string& drives, std::string& mask, const std::string& folder) {
  if (!UnlockDrives()) return;
  mask.clear();
  RefillDrives(box, drives, mask, folder);
}

bool RefillDrives(HComboBox* box, std::string& drives, const std::string& mask, const std::string& folder) {
  drives = OfferedDrives(mask.c_str());
  FillDriveBox(box, drives);
  SelectFolderDrive(box, drives, folder);
  return !folder.empty() && drives.find(folder[0]) != std::string::npos;
}

std::string RowTarget(const std::string& folder, const std::vector<std::string>& rows, int32_t row) {
  if (row < 0 || static_cast<size_t>(row) >= rows.size()) return {};
  const std::string& name = rows[static_cast<size_t>(row)];
  if (name != ".." && !IsPlainEntryName(name)) {
    ShowErrorBoxUi(Translate(kInvalidNameText));
    return {};
  }
  if (folder.size() + name.size() + 1 > kMaxPath) {
    ShowErrorBoxUi(Translate(kTooLongText));
    return {};
  }
  return EnterFolder(folder, name);
}

bool GoToRow(const std::string& folder, const std::vector<std::string>& rows, int32_t row, const FolderShow& show) {
  const std::string next = RowTarget(folder, rows, row);
  if (next.empty()) return false;
  if (show(next)) return true;
  ShowErrorBoxUi(Translate("File or directory access deny!"));
  return false;
}

bool GoToPickedDrive(HComboBox* box, const std::string& drives, const std::string& folder, const FolderShow& show) {
  const std::string root = ChosenRoot(box, drives, folder);
  if (root.empty()) return false;
  if (show(root)) return true;
  RefuseDrive(box, drives, folder);
  return false;
}

HFuncItem UnlockItem() {
  constexpr int32_t kFixedMailKind = 21;
  HFuncItem item;
  item.Set(FILE_DLG_UNLOCK_FUNC, kFixedMailKind, 0, static_cast<int32_t>(MAIL_PUBLISH), FILE_DLG_MAIL_UNLOCK, 0, 0, 0,
           "Shift + F7", 0, "", 0);
  return item;
}

namespace {
const HKeyPair kUnlockKey[] = {{FILE_DLG_UNLOCK_KEY, FILE_DLG_UNLOCK_FUNC}};
}  // namespace

void TakeUnlockKey(HBaseDialog& dialog) {
  dialog.SubscribeMail(FILE_DLG_MAIL_UNLOCK, ANY_SENDER);
  dialog.SubscribeMail(FILE_DLG_MAIL_DRIVES, ANY_SENDER);
  const int32_t keep[] = {FILE_DLG_UNLOCK_FUNC};
  dialog.SetModalMailFilter(keep, 1, true);
  dialog.SendMail(PANEL_OBJECT_ID, PANEL_MAIL_ADD_KEY_MAP, 1, reinterpret_cast<intptr_t>(kUnlockKey));
}

void DropUnlockKey(HBaseDialog& dialog) {
  dialog.SendMail(PANEL_OBJECT_ID, PANEL_MAIL_REMOVE_KEY_MAP, 1, reinterpret_cast<intptr_t>(kUnlockKey));
  dialog.UnsubscribeMail(FILE_DLG_MAIL_DRIVES, ANY_SENDER);
  dialog.UnsubscribeMail(FILE_DLG_MAIL_UNLOCK, ANY_SENDER);
}

}  // namespace dirview
