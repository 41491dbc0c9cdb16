#include "zivudid/application/periapp/player/HFileOperator.h"

#include <strings.h>

#include "zivudid/application/periapp/player/HDirView.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HStockDialogs.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"
#include "zivudid/peripheral/file/HFileError.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HFileUtil.h"

void ShowFileError(int32_t code) { ShowErrorBoxUi(Translate(HFileErrInfo::GetErrorText(code))); }

int32_t HReplaceInquiry::AskReplace(const char* target) {
  const std::string text = std::string(target) + "\n" + Translate("File existed,replace it or not?");
  return ShowConfirmBoxUi(text.c_str(), Translate("Confirm"), Translate("OK"), Translate("Cancel")) ? 0 : 1;
}

namespace {

// Asks for a name; false when cancelled. The name comes back without its
// leading and trailing spaces; a name of spaces only is refused with its
// message (and false).
bool AskName(const char* title, const char* prompt, std::string& name) {
  HInputDlg dialog(nullptr, HFileOperator::kNameDialogId, 534, 306, false, nullptr);
  dialog.SetTitle(Translate(title));
  dialog.SetPrompt(Translate(prompt));
  dialog.SetMaxLength(HFileOperator::kMaxNameLength);
  if (dialog.DoModal() != DIALOG_OK) return false;
  const std::string typed = dialog.GetText() ? dialog.GetText() : "";
  const size_t first = typed.find_first_not_of(' ');
  if (first == std::string::npos) {
    ShowErrorBoxUi(Translate(dirview::kInvalidNameText));
    return false;
  }
  name = typed.substr(first, typed.find_last_not_of(' ') - first + 1);
  return true;
}

// A name the medium of the folder takes, and a single component.
bool NameFits(const std::string& folder, const std::string& name) {
  return dirview::IsPlainEntryName(name) && HFsObj().CheckName(folder.c_str(), name.c_str());
}


}  // namespace

int32_t FileDialogCommandIndex(int32_t buttonId) {
  using Op = HFileOperator;
  switch (buttonId) {
    case Op::kDeleteButton: return Op::kDelete;
    case Op::kRenameButton: return Op::kRename;
    case 0x401E: return 2;
    case 0x401F: return 3;
    case Op::kCopyButton: return Op::kCopy;
    case Op::kPasteButton: return Op::kPaste;
    case Op::kNewButton: return Op::kNewFolder;
    case Op::kBackupButton: return Op::kBackup;
    default: return Op::kNoOperation;
  }
}

bool HFileOperator::IsInsideCopy(const std::string& destination, const std::string& copied) {
  // A copied folder ends with a backslash, so "E:\A\" is not a prefix of "E:\AB\".
  if (copied.empty() || copied.back() != '\\') return false;
  return destination.size() >= copied.size() && strncasecmp(destination.c_str(), copied.c_str(), copied.size()) == 0;
}

bool HFileOperator::Execute(int32_t index, const std::string& folder, intptr_t& result) {
  result = index == kBackup ? kBackupResult : -1;
  switch (index) {
    case kDelete: return Delete(folder);
    case kRename: return Rename(folder);
    case kCopy: Copy(folder); return false;
    case kPaste: return Paste(folder);
    case kNewFolder: return NewFolder(folder);
    default: return false;
  }
}

HFileOperator::Target HFileOperator::Focused() const {
  if (m_files && m_files->IsFocused()) return Target::kFiles;
  if (m_folders && m_folders->IsFocused()) return Target::kFolders;
  return Target::kNone;
}

std::vector<std::string> HFileOperator::SelectedNames(Target target) const {
  std::vector<std::string> names;
  HListView* list = target == Target::kFiles ? m_files : target == Target::kFolders ? m_folders : nullptr;
  if (!list) return names;
  for (int32_t i = 0; i < list->GetItemCount(); ++i) {
    if (!list->GetItem(i)->IsSelected()) continue;
    // A file row's name is its full name, not the name cell without the
    // extension.
    const char* text = target == Target::kFiles ? list->GetItem(i)->GetData() : list->GetItemText(0, i);
    const std::string name = text ? text : "";
    if (name != "..") names.push_back(name);
  }
  return names;
}

bool HFileOperator::NewFolder(const std::string& folder) {
  std::string name;
  if (!AskName("New", "Directory name:", name)) return false;
  if (name.size() + folder.size() > dirview::kMaxPath) {
    ShowErrorBoxUi(Translate(dirview::kTooLongText));
    return false;
  }
  if (!NameFits(folder, name)) {
    ShowErrorBoxUi(Translate(dirview::kInvalidNameText));
    return false;
  }
  HFsObj fs;
  if (!fs.MakeDir((folder + name).c_str())) {
    ShowFileError(fs.GetError());
    return false;
  }
  return true;
}

bool HFileOperator::Delete(const std::string& folder) {
  const Target target = Focused();
  const std::vector<std::string> names = SelectedNames(target);
  if (names.empty()) return false;
  const char* question = target == Target::kFiles ? "Are you sure you want to delete the file?"
                                                  : "Are you sure you want to delete the directory?";
  if (!ShowConfirmBoxUi(Translate(question), Translate("Confirm"), Translate("OK"), Translate("Cancel"))) return false;
  std::vector<std::string> paths;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (folder.size() + it->size() > dirview::kMaxPath) {
      ShowErrorBoxUi(Translate(dirview::kTooLongText));
      return false;
    }
    if (!dirview::IsPlainEntryName(*it)) {
      ShowErrorBoxUi(Translate(dirview::kInvalidNameText));
      return false;
    }
    paths.push_back(folder + *it + (target == Target::kFolders ? "\\" : ""));
  }
  HFileUtil util;
  HReplaceInquiry inquiry;
  if (!util.DeleteFiles(paths, nullptr, &inquiry) && util.GetError() != FILE_ERR_CANCELLED)
    ShowFileError(util.GetError());
  return true;
}

bool HFileOperator::Rename(const std::string& folder) {
  const Target target = Focused();
  const std::vector<std::string> names = SelectedNames(target);
  if (names.size() != 1) return false;
  const std::string& old = names.front();
  if (!NameFits(folder, old)) {
    ShowErrorBoxUi(Translate(dirview::kInvalidNameText));
    return false;
  }
  // A file keeps its extension: the user edits only the name before it.
  const size_t dot = target == Target::kFiles ? old.rfind('.') : std::string::npos;
  const std::string extension = dot == std::string::npos ? "" : old.substr(dot);
  std::string name;
  if (!AskName("Rename", "New Name:", name)) return false;
  const std::string renamed = name + extension;
  if (!NameFits(folder, renamed)) {
    ShowErrorBoxUi(Translate(dirview::kInvalidNameText));
    return false;
  }
  if (folder.size() + renamed.size() > dirview::kMaxPath) {
    ShowErrorBoxUi(Translate(dirview::kTooLongText));
    return false;
  }
  HFsObj fs;
  if (!fs.Rename((folder + old).c_str(), (folder + renamed).c_str())) {
    ShowFileError(fs.GetError());
    return false;
  }
  return true;
}

void HFileOperator::Copy(const std::string& folder) {
  m_copies.clear();
  const Target target = Focused();
  HListView* list = target == Target::kFiles ? m_files : m_folders;
  const std::vector<std::string> names = SelectedNames(target);
  int32_t row = 0;
  for (const std::string& name : names) {
    if (!NameFits(folder, name)) {
      ShowErrorBoxUi(Translate(dirview::kInvalidNameText));
      m_copies.clear();
      return;
    }
    if (target == Target::kFolders) {
      m_copies.emplace_back(folder + name + "\\");
      continue;
    }
    // The row of this name: the next selected one (rows in order).
    while (row < list->GetItemCount() && !list->GetItem(row)->IsSelected()) ++row;
    const auto cell = [&](int32_t column) {
      const char* text = row < list->GetItemCount() ? list->GetItemText(column, row) : nullptr;
      return std::string(text ? text : "");
    };
    m_copies.emplace_back(folder + name, cell(0), dirview::ExtensionAfterLastDot(name), cell(2), cell(3));
    ++row;
  }
}

bool HFileOperator::Paste(const std::string& folder) {
  if (m_copies.empty()) return false;
  // One copy serves one paste, whatever it gives.
  const std::vector<HFileInfo> copies = std::move(m_copies);
  m_copies.clear();
  std::vector<std::string> sources;
  for (const HFileInfo& copied : copies) {
    const std::string& path = copied.GetFullPath();
    if (IsInsideCopy(folder, path)) {
      ShowErrorBoxUi(Translate("Operation failed. Cannot copy file or directory to subdirectory."));
      return false;
    }
    if (path.back() != '\\') {
      const size_t slash = path.rfind('\\');
      if (slash == std::string::npos) {
        ShowFileError(FILE_ERR_BAD_NAME);
        return false;
      }
      const std::string name = path.substr(slash + 1);
      if (folder.size() + name.size() > dirview::kMaxPath) {
        ShowErrorBoxUi(Translate(dirview::kTooLongText));
        return false;
      }
      if (strcasecmp((folder + name).c_str(), path.c_str()) == 0) {
        ShowFileError(FILE_ERR_COPY_ONTO_ITSELF);
        return false;
      }
    }
    sources.push_back(path);
  }
  HFileUtil util;
  HReplaceInquiry inquiry;
  if (!util.CopyFilesTo(folder.c_str(), sources, nullptr, &inquiry) && util.GetError() != FILE_ERR_CANCELLED)
    ShowFileError(util.GetError());
  return true;
}

bool HFileOperator::BurnList(const std::vector<std::string>& rows) {
  if (rows.empty()) {
    ShowErrorBoxUi(Translate("Failed"));
    return false;
  }
  // One node per file, landing under the row's own name on the disc.
  HBurnList list;
  HFileUtil util;
  for (const std::string& row : rows) {
    const std::string parent = row.substr(0, row.rfind('\\'));
    if (!HFsObj().IsDirectory(row.c_str())) {
      list.push_back({row, row.substr(parent.size() + 1)});
      continue;
    }
    std::vector<FilePath> files;
    uint64_t total = 0;
    if (!util.CollectTree(row.c_str(), files, total)) {
      ShowErrorBoxUi(Translate(HFileErrInfo::GetErrorText(util.GetError())));
      return false;
    }
    for (const FilePath& f : files)
      if (!f.folder) list.push_back({parent + "\\" + f.name, f.name});
  }
  // The rows are the user's own files: the job must leave them in place.
  int32_t job = 0;
  const int32_t answer = HBurnMng::Instance() ? HBurnMng::Instance()->StartDiscBurn(list, &job, 0) : BURN_NO_MANAGER;
  if (answer == BURN_ACCEPTED) return true;
  ShowErrorBoxUi(Translate(HFileErrInfo::GetErrorText(answer)));
  return false;
}
