/*
 * Walks from a server's share list into one share and down its folders, then hands back the chosen
 * path. The left list serves both stages: m_depth is 0 while it shows shares, 1 at a share's root
 * and one more per folder below. Two paths move in step: m_local on the mapped drive, used for
 * listing and file operations, and m_path, which begins with the share name and is the result.
 * Entering a share connects the drive; going back above its root or destroying the dialog
 * disconnects it. m_valid tells whether the last listing inside a share worked.
 */
#include "zivudid/application/periapp/player/HNetDiskBrowseDlg.h"

#include "zivudid/application/periapp/player/HDirView.h"
#include "zivudid/application/periapp/player/HFileOpHelper.h"
#include "zivudid/application/preset/keypresets/HNetShare.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HAbstractItemView.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {

constexpr int32_t kBrowseDialogWidth = 1024, kBrowseDialogHeight = 768;
constexpr char kBrowseAccessDenied[] = "File or directory access deny!";

// The first letter that names no drive: neither mounted nor a folder of the
// drive tree.
char FreeDriveLetter() {
  HDrvSymbol& drives = HDrvSymbol::Instance();
  HFsObj fs;
  for (char c = 'A'; c <= 'Z'; ++c) {
    const char root[4] = {c, ':', '\\', '\0'};
    if (!drives.IsMounted(c) && !fs.IsDirectory(root)) return c;
  }
  // With no letter free, OpenEntry skips the connect and the dialog stays at the share list, where
  // OK can still return a share name.
  return 0;
}

}  // namespace

// The connection is held by reference and used again in the destructor, so it must outlive the
// dialog.
HNetDiskBrowseDlg::HNetDiskBrowseDlg(int32_t id, int32_t x, int32_t y, HNetDiskConnection& connection)
    : HBaseDialog(nullptr, id, x, y, 640 - x, 455 - y, GetDialogFactory(0)), m_connection(connection) {
  CreateChildMailQueue(64);
  SetTitle(Translate("Net Disk Browse"));
  // Share names become folders of a drive: only plain names are offered.
  if (const std::vector<std::string>* shares = connection.GetShares())
    for (const std::string& share : *shares)
      if (dirview::IsPlainEntryName(share)) m_shares.push_back(share);
  // Picked once: each share opened here is mapped to this same letter, one at a time.
  m_drive = FreeDriveLetter();
  SetWidth(kBrowseDialogWidth);
  SetHeight(kBrowseDialogHeight);
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  f->CreateLabel(this, 0x8001, 20, 40, 151, 23)->SetText(Translate("Destination Device:"));
  m_destination = f->CreateLabel(this, kDestinationValue, 210, 40, 801, 23);
  f->CreateLabel(this, kPathLabel, 20, 78, 151, 23)->SetText(Translate("Path:"));
  m_pathValue = f->CreateLabel(this, kPathValue, 210, 78, 801, 23);
  f->CreateLabel(this, 0x800C, 20, 110, 984, 1);
  m_dirsLabel = f->CreateLabel(this, kDirectoriesLabel, 20, 130, 411, 23);
  m_filesLabel = f->CreateLabel(this, kFilesLabel, 460, 130, 531, 23);
  m_dirs = f->CreateListView(this, kDirectories, 20, 165, 411, 511);
  m_files = f->CreateListView(this, kFiles, 460, 165, 544, 511);
  const struct {
    int32_t id, x;
    const char* text;
  } buttons[] = {{kNew, 20, "New"},          {kDelete, 172, "Delete"},         {kRename, 324, "Rename"},
                 {DIALOG_OK_ID, 628, "OK"}, {DIALOG_CANCEL_ID, 780, "Cancel"}};
  for (const auto& b : buttons) f->CreateButton(this, b.id, b.x, 700, 130, 45)->SetText(Translate(b.text));
  const int16_t folderWidth[] = {160};
  m_dirs->SetColumnWidths(1, folderWidth);
  m_dirs->SetSelectionMode(0);
  m_files->SetSelectionMode(0);
  m_operations = std::make_unique<HFileOpHelper>(m_dirs, m_files);
  ShowShares();
  SetInitialFocus(m_dirs);
  // The centre of the OK button: 628 + 130 / 2 across and 700 + 45 / 2 down, rounded to 22.
  SetPointerHome(628 + 65, 700 + 22);
  RefreshLabels();
}

HNetDiskBrowseDlg::~HNetDiskBrowseDlg() {
  // No drive stays mapped once the dialog is gone.
  if (m_depth != 0) m_connection.Disconnect(std::string(1, m_drive) + ":");
}

bool HNetDiskBrowseDlg::Browse(HNetDiskConnection& connection, std::string& chosenPath) {
  HNetDiskBrowseDlg dialog(8, 0, 0, connection);
  if (dialog.DoModal() != DIALOG_OK) return false;
  return dialog.GetChosenPath(chosenPath);
}

void HNetDiskBrowseDlg::ShowShares() {
  m_fileRows.clear();
  dirview::FillNameRows(m_files, m_fileRows);
  dirview::FillNameRows(m_dirs, m_shares);
}

void HNetDiskBrowseDlg::RefreshLabels() {
  m_destination->SetText(m_connection.Device().c_str());
  m_pathValue->SetText(m_path.c_str());
  for (int32_t id : {kNew, kDelete, kRename})
    if (auto* b = dynamic_cast<HButton*>(FindChildById(id))) b->SetEnabled(m_depth != 0);
  m_filesLabel->SetText((Translate("Files:") + std::to_string(m_files->GetItemCount())).c_str());
  int32_t dirs = m_dirs->GetItemCount();
  // The ".." row is not counted, so "..", "a" and "b" show as 2. The depth test is needed because
  // ShowShares leaves m_folderRows as the last share filled it.
  if (m_depth != 0 && !m_folderRows.empty() && m_folderRows.front() == "..") --dirs;
  m_dirsLabel->SetText((Translate("Directories:") + std::to_string(dirs)).c_str());
  Invalidate();
}

bool HNetDiskBrowseDlg::ListLocal(const std::string& folder) {
  std::vector<std::string> folders, files;
  // The rows and both lists change only after the listing worked. m_depth must already be that of
  // the folder being listed, since the ".." row is added by it.
  if (!dirview::ListFolder(folder, "", folders, files)) return false;
  // The share's root leads back to the share list.
  if (m_depth == 1 && (folders.empty() || folders.front() != "..")) folders.insert(folders.begin(), "..");
  m_folderRows = std::move(folders);
  m_fileRows = std::move(files);
  dirview::FillNameRows(m_dirs, m_folderRows);
  dirview::FillNameRows(m_files, m_fileRows);
  return true;
}

// Meaningful only at depth 0, where the rows of m_dirs are those of m_shares.
std::string HNetDiskBrowseDlg::SelectedShare() const {
  const std::vector<int16_t>& picked = m_dirs->GetSelectedIndices();
  if (picked.size() != 1 || picked[0] < 0 || static_cast<size_t>(picked[0]) >= m_shares.size()) return {};
  return m_shares[static_cast<size_t>(picked[0])];
}

void HNetDiskBrowseDlg::LeaveShare() {
  // Depth 0 also tells the destructor that there is nothing left to disconnect.
  m_depth = 0;
  m_valid = false;
  m_connection.Disconnect(std::string(1, m_drive) + ":");
  m_path.clear();
  m_local.clear();
  ShowShares();
}

void HNetDiskBrowseDlg::OpenEntry() {
  if (m_depth == 0) {
    const std::string share = SelectedShare();
    if (!share.empty()) {
      m_path = share;
      if (m_drive) {
        m_local = std::string(1, m_drive) + ":";
        // The drive has to be mapped before it can be listed. Share "data" on letter F gives
        // m_path "data" and m_local "F:".
        if (!m_connection.Connect(share, m_local)) {
          m_path.clear();
          m_local.clear();
          ShowErrorBoxUi(m_connection.GetErrorText().c_str());
        } else {
          m_depth = 1;
          m_valid = ListLocal(m_local);
          if (!m_valid) {
            ShowErrorBoxUi(Translate(kBrowseAccessDenied));
            LeaveShare();
          }
        }
      }
    }
    RefreshLabels();
    return;
  }
  std::string name;
  if (!GetSelectedFolderName(m_dirs, m_local, name)) {
    RefreshLabels();
    return;
  }
  if (m_depth == 1 && name == "..") {
    LeaveShare();
    RefreshLabels();
    return;
  }
  // The 1 is the separator: a path of 250 characters takes a name of 4 (255) but not of 5 (256).
  // Both paths are tested because their beginnings differ in length; ".." skips the test.
  if (name != ".." && (m_local.size() + 1 + name.size() > kMaxPath || m_path.size() + 1 + name.size() > kMaxPath)) {
    ShowErrorBoxUi(Translate(dirview::kTooLongText));
    RefreshLabels();
    return;
  }
  const std::string before = m_local;
  std::string target = m_local;
  AppendPathComponent(target, name);
  const int32_t step = name == ".." ? -1 : 1;
  // Changed before the listing, which asks whether the new folder is the share's root: ".." from
  // depth 2 lists with depth 1.
  m_depth += step;
  if (ListLocal(target)) {
    m_local = target;
    m_valid = true;
    AppendPathComponent(m_path, name);
  } else {
    // m_local and m_path have not moved yet, so restoring the depth brings all three back in line.
    // If the old folder cannot be listed either, m_valid turns false and OnOK refuses.
    m_depth -= step;
    ShowErrorBoxUi(Translate(kBrowseAccessDenied));
    m_valid = ListLocal(before);
  }
  RefreshLabels();
}

void HNetDiskBrowseDlg::RunFileOperation(int32_t buttonId) {
  if (m_depth == 0) return;
  // Leaves room for the "\" added below: 254 characters plus one is the limit of 255.
  if (m_local.size() > kMaxPath - 1) {
    ShowErrorBoxUi(Translate(dirview::kTooLongText));
    return;
  }
  intptr_t result = -1;
  bool changed = false;
  m_operations->Run(FileDialogCommandIndex(buttonId), m_local + "\\", changed, result);
  if (changed) {
    m_valid = ListLocal(m_local);
    RefreshLabels();
  }
}

void HNetDiskBrowseDlg::OnChildMail(HChildMessage& record) {
  if (record.mailId == WN_CLICK && (record.senderId == kNew || record.senderId == kDelete || record.senderId == kRename)) {
    RunFileOperation(record.senderId);
    return;
  }
  if (record.senderId == kDirectories && record.mailId == IV_ACTIVATED) {
    OpenEntry();
    return;
  }
  HBaseDialog::OnChildMail(record);
}

void HNetDiskBrowseDlg::OnOK() {
  if (m_depth == 0) {
    const std::string share = SelectedShare();
    // Without a selected share m_path is returned as it stands, which may be empty.
    if (!share.empty()) m_path = share;
    EndDialog(DIALOG_OK);
    return;
  }
  if (!m_valid) {
    ShowErrorBoxUi(Translate(dirview::kInvalidNameText));
    return;
  }
  std::string name;
  // With no folder selected the open folder is the result; otherwise the selected one is added, so
  // "june" selected in "data\scans" gives "data\scans\june".
  if (!GetSelectedFolderName(m_dirs, m_local, name)) {
    EndDialog(DIALOG_OK);
    return;
  }
  if (name == "..") {
    ShowErrorBoxUi(Translate(dirview::kInvalidNameText));
    return;
  }
  if (m_path.size() + 1 + name.size() > kMaxPath) {
    ShowErrorBoxUi(Translate(dirview::kTooLongText));
    return;
  }
  AppendPathComponent(m_path, name);
  EndDialog(DIALOG_OK);
}

bool HNetDiskBrowseDlg::GetChosenPath(std::string& path) const {
  // m_valid is also false at the share list, so it counts only inside a share.
  if (m_depth != 0 && !m_valid) return false;
  path = m_path;
  return true;
}
