#pragma once
// The file operations of the file and disk-manager dialogs on the dialog's
// current folder: a new folder, delete, rename, copy into a copy list and
// paste that list elsewhere. The list with the keyboard focus decides what
// an operation works on; rows are single names of the folder. The file layer
// does the recursive copy and delete (it never follows links out of the
// tree); this object decides what is selected, asked, tested and shown.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "zivudid/peripheral/file/HFileUtil.h"

class HListView;

// The copy's and delete's inquiry on the file-manager screens: a file that
// is there is replaced only when the user agrees.
class HReplaceInquiry : public HFileUtilInquire {
 public:
  HReplaceInquiry() : HFileUtilInquire(false, false) {}
  int32_t AskReplace(const char* target) override;
};
// The file layer's error text for the code, in an error box.
void ShowFileError(int32_t code);

// One entry of the copy list: a folder (its path ends with a backslash) or
// a file with the name, type, time and size its row showed.
class HFileInfo {
 public:
  explicit HFileInfo(std::string fullPath, std::string name = {}, std::string extension = {}, std::string date = {},
                     std::string size = {})
      : m_fullPath(std::move(fullPath)),
        m_name(std::move(name)),
        m_extension(std::move(extension)),
        m_date(std::move(date)),
        m_size(std::move(size)) {}
  virtual ~HFileInfo() = default;
  const std::string& GetFullPath() const { return m_fullPath; }
  const std::string& GetName() const { return m_name; }
  const std::string& GetExtension() const { return m_extension; }
  const std::string& GetDate() const { return m_date; }
  const std::string& GetSize() const { return m_size; }
  bool IsFolder() const { return !m_fullPath.empty() && m_fullPath.back() == '\\'; }

 private:
  std::string m_fullPath, m_name, m_extension, m_date, m_size;
};

class HFileOperator {
 public:
  enum Index : int32_t {
    kDelete = 0,
    kRename = 1,
    kCopy = 5,
    kPaste = 6,
    kNewFolder = 7,
    kBackup = 8,
    kNoOperation = 9,
  };
  enum ButtonId : int32_t {
    kNewButton = 0x4013,
    kDeleteButton = 0x4014,
    kRenameButton = 0x4018,
    kCopyButton = 0x4019,
    kPasteButton = 0x401A,
    kBackupButton = 0x401B,
  };
  static constexpr intptr_t kBackupResult = 0xFFFF;
  static constexpr uint32_t kMaxNameLength = 20;
  // The name box of New and Rename; not the id of the dialog that asks, which
  // stays reachable by its own.
  static constexpr int32_t kNameDialogId = 2718;

  // Hands the burn list's paths (files and folders) to the burn manager as
  // one backup job; false with its message when the list is empty or the
  // job is refused.
  static bool BurnList(const std::vector<std::string>& rows);

  HFileOperator(HListView* folders, HListView* files) : m_folders(folders), m_files(files) {}

  // Runs the operation on the folder (ending with a backslash); true when
  // the folder's contents changed. result: 0xFFFF for "Backup", else -1.
  bool Execute(int32_t index, const std::string& folder, intptr_t& result);
  // What Copy took, in row order.
  const std::vector<HFileInfo>& GetCopyList() const { return m_copies; }
  void ClearCopyList() { m_copies.clear(); }

  // True when the destination is the copied folder or lies inside it,
  // compared without regard to case as the drives name files.
  static bool IsInsideCopy(const std::string& destination, const std::string& copied);

 private:
  enum class Target { kNone, kFiles, kFolders };
  Target Focused() const;
  // The selected rows' names of the list, ".." left out.
  std::vector<std::string> SelectedNames(Target target) const;
  bool NewFolder(const std::string& folder);
  bool Delete(const std::string& folder);
  bool Rename(const std::string& folder);
  void Copy(const std::string& folder);
  bool Paste(const std::string& folder);

  HListView* m_folders;
  HListView* m_files;
  std::vector<HFileInfo> m_copies;
};

// The operation a command button of the file dialogs runs (9: none).
int32_t FileDialogCommandIndex(int32_t buttonId);
