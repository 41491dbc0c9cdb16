/*
 * Copies media files from a source drive's tree into the demo folder and deletes them from there.
 * The constructor builds the controls, makes sure the demo folder exists and shows the first
 * drive; after that OnChildMail routes drive, selection and click mails to the handlers. ShowTree
 * switches the source drive, Collect turns the selected tree path into m_sources, and RefreshList
 * reads the folder from disk again after a copy or a deletion. Row i of the list stands for
 * m_demoNames[i], and Delete depends on that pairing.
 */
#include "zivudid/application/periapp/player/HDemoBrowseDlg.h"

#include <strings.h>

#include <algorithm>

#include "zivudid/application/periapp/player/HDirView.h"
#include "zivudid/application/periapp/player/HDrvComboBox.h"
#include "zivudid/application/periapp/player/HFileOperator.h"
#include "zivudid/application/periapp/player/HMediaPlayList.h"
#include "zivudid/application/periapp/player/HShowcastPlayDlg.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/tasks/HFileUtilDialogs.h"
#include "zivudid/framework/commontool/ui/HFileTreeView.h"
#include "zivudid/framework/widgets/HAbstractItemView.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HTreeView.h"
#include "zivudid/framework/widgets/HTreeViewMail.h"
#include "zivudid/peripheral/file/HFileError.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HFileUtil.h"

namespace {

constexpr int16_t kDriveDropHeight = 62;
constexpr int32_t kListWidth = 410;

// "E:\clips" gives "E:", the form without a backslash that ShowTree gets; a path shorter than two
// characters gives an empty string.
std::string DriveRoot(const std::string& path) { return path.size() >= 2 ? path.substr(0, 2) : std::string(); }

}  // namespace

HDemoBrowseDlg::HDemoBrowseDlg(int32_t x, int32_t y, int32_t width, int32_t height, const char* sourcePath,
                               const char* excluded)
    : HBaseDialog(nullptr, kId, x, y, width, height, GetDialogFactory(0)) {
  CreateChildMailQueue(64);
  // The size is fixed at 1024 x 768, whatever width and height the caller passed.
  SetWidth(1024);
  SetHeight(768);
  SetTitle(Translate("Demo Browse"));
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  f->CreateLabel(this, kSourceLabel, 20, 40, 71, 23)->SetText(Translate("Source:"));
  f->CreateLabel(this, kContentsLabel, 594, 40, 131, 23)->SetText(Translate("Demo Contents:"));
  m_driveBox = new HDrvComboBox(this, kDriveBox, 100, 40, 150, 23, kDriveDropHeight, 0, excluded ? excluded : "", f);
  // Buttons that are enabled and disabled later are kept in members. OK is not among them, so its
  // slot is null and GetButton returns nullptr for it.
  const struct {
    int32_t id, x, y, w, h;
    const char* text;
    HButton** button;
  } buttons[] = {{kAddButton, 456, 260, 113, 38, ">", &m_add},
                 {kDeleteSelectedButton, 456, 340, 113, 38, "<", &m_deleteSelected},
                 {kDeleteAllButton, 456, 420, 113, 38, "<<", &m_deleteAll},
                 {kOkButton, 780, 700, 130, 45, "OK", nullptr}};
  for (const auto& b : buttons) {
    HButton* button = f->CreateButton(this, b.id, b.x, b.y, b.w, b.h);
    button->SetText(Translate(b.text));
    if (b.button) *b.button = button;
  }
  m_tree = new HFileTreeView(this, kTree, 20, 78, 410, 597);
  m_list = f->CreateListView(this, kDemoList, 594, 78, kListWidth, 597);
  m_list->SetSelectionMode(1);
  static const int16_t widths[] = {kListWidth - 20};
  const char* titles[] = {""};
  m_list->SetHeaderTitles(1, widths, titles);
  // The type list has to be split before RefreshList below, which filters the demo folder by it.
  SplitTypeList(kMediaTypeList, m_types);

  m_demoFolder = DemoFolderPath();
  HFsObj fs;
  if (!fs.IsDirectory(m_demoFolder.c_str())) HFileUtil().MakeDirs(m_demoFolder.c_str());
  m_sourcePath = sourcePath ? sourcePath : "";
  // The first character of the source path is taken as its drive letter, 'E' for "E:\"; an empty
  // path gives -1 and falls to the drive the box shows.
  const int16_t index = m_sourcePath.empty() ? -1 : m_driveBox->OfferDrive(m_sourcePath[0]);
  if (index >= 0) {
    m_driveBox->SetCurSel(index);
  } else if (const char letter = m_driveBox->GetSelectedLetter()) {
    // A drive the chooser does not offer: the tree starts on the one it shows.
    m_sourcePath = std::string{letter, ':', '\\'};
  } else {
    // No drive at all: no tree is built, and m_treeView stays null until a drive is chosen or
    // appears.
    m_sourcePath.clear();
  }
  m_lastIndex = m_driveBox->GetCurSel();
  // Only the drive part is used, so a source path of "E:\clips" still starts the tree at "E:".
  if (!m_sourcePath.empty()) ShowTree(DriveRoot(m_sourcePath));
  RefreshList();
  m_add->SetEnabled(false);
  m_deleteSelected->SetEnabled(false);
  m_deleteAll->SetEnabled(m_list->GetItemCount() > 0);
}

HDemoBrowseDlg::~HDemoBrowseDlg() = default;

HButton* HDemoBrowseDlg::GetButton(int32_t id) const {
  switch (id) {
    case kAddButton: return m_add;
    case kDeleteSelectedButton: return m_deleteSelected;
    case kDeleteAllButton: return m_deleteAll;
    default: return nullptr;
  }
}

bool HDemoBrowseDlg::ShowTree(const std::string& drive) {
  // Dropped before the tree is refilled, so that it does not point to a node of the former drive.
  m_selected = nullptr;
  if (!m_treeView) {
    // The folder view is built on the first call; later drives go through SetPath on the same
    // object, even if the first one turned out invalid.
    m_treeView = std::make_unique<HFolderTreeView>(drive, m_tree->GetTreeView(), 1);
  } else if (!m_treeView->SetPath(drive, true)) {
    return false;
  }
  if (!m_treeView->IsValid()) return false;
  // Set only on success: after a failure m_drive still names the drive last shown, which
  // ChooseDrive returns to.
  m_drive = drive;
  return true;
}

void HDemoBrowseDlg::RefreshList() {
  std::vector<std::string> paths;
  m_demoNames.clear();
  ScanMediaFolder(m_demoFolder, paths, m_types, true);
  // Files of sub-folders keep their sub-folder: a row names the file that
  // "<" deletes.
  const std::string prefix = m_demoFolder + "\\";
  // With the demo folder "D:\Demo", the path "D:\Demo\a\b.avi" is listed as "a\b.avi". The prefix
  // is compared without regard to case, and a path that does not start with it gets no row.
  for (const std::string& p : paths)
    if (p.size() > prefix.size() && strncasecmp(p.c_str(), prefix.c_str(), prefix.size()) == 0)
      m_demoNames.push_back(p.substr(prefix.size()));
  m_list->DeleteAllItems();
  for (const std::string& name : m_demoNames) {
    const char* texts[] = {name.c_str()};
    auto* row = new HListItem(1, texts);
    row->SetOwner(m_list);
    m_list->InsertItem(row, -1);
  }
  m_list->NotifyContentChanged();
  m_list->Refresh(0);
  UpdateButtons();
}

void HDemoBrowseDlg::UpdateButtons() {
  const bool rows = m_list->GetItemCount() > 0;
  m_deleteAll->SetEnabled(rows);
  // This only switches "<" off; switching it on is left to the row selection in OnChildMail, since
  // rows alone do not mean that one is selected.
  if (!rows) m_deleteSelected->SetEnabled(false);
}

void HDemoBrowseDlg::RefreshDemoNode() {
  if (m_treeView && m_treeView->GetRootNode()) RefreshFolderNode(m_treeView->GetRootNode(), m_demoFolder.c_str());
}

// Fills m_sources for OnAdd. The folder flag is set before any check can fail, because OnAdd picks
// its error text by it.
bool HDemoBrowseDlg::Collect(const std::string& path, bool& folder) {
  m_sources.clear();
  folder = IsFolderPath(path);
  if (folder) return ScanMediaFolder(path, m_sources, m_types, true) && !m_sources.empty();
  const size_t slash = path.rfind('\\');
  const size_t dot = path.rfind('.');
  // A dot before the last backslash belongs to a folder name: in "E:\v1.2\clip" the dot is at 5
  // and the backslash at 7, so the file has no extension and is refused.
  if (slash == std::string::npos || dot == std::string::npos || dot < slash) return false;
  if (!IsTypeListed(m_types, GetExtension(path.c_str()))) return false;
  // The name without its extension: for "E:\a\clip.avi" the backslash is at 4 and the dot at 9, so
  // 9 - 4 - 1 = 4 characters from 5 give "clip".
  const std::string name = path.substr(slash + 1, dot - slash - 1);
  if (!dirview::IsPlainEntryName(path.substr(slash + 1)) || !HFsObj().CheckName(path.c_str(), name.c_str()))
    return false;
  m_sources.push_back(path);
  return true;
}

void HDemoBrowseDlg::OnAdd() {
  char path[kTreePathSize] = {};
  if (!m_tree->GetSelectedNode() || m_tree->GetSelectedPath(path) != 0 || !path[0]) return;
  bool folder = false;
  if (!Collect(path, folder)) {
    ShowErrorBoxUi(Translate(folder ? "There aren't files with right format to be added!"
                                    : "The file format is not supported."));
  } else {
    HFileUtil util;
    HFileUtilProgressShow progress;
    HReplaceInquiry inquiry;
    // A copy the user cancelled returns false as well, but it is no error and shows no message.
    if (!util.CopyFilesTo(m_demoFolder.c_str(), m_sources, &progress, &inquiry) &&
        util.GetError() != FILE_ERR_CANCELLED)
      ShowFileError(util.GetError());
    // Listed again even after a failed or cancelled copy, since some files may have arrived before
    // it stopped.
    RefreshList();
  }
  UpdateButtons();
  RefreshDemoNode();
}

void HDemoBrowseDlg::Delete(bool all) {
  if (m_list->GetItemCount() == 0 || (!all && !m_list->HasSelection())) return;
  if (!ShowConfirmBoxUi(Translate("Are you sure you want to delete the file?"), Translate("Confirm"), Translate("OK"),
                        Translate("Cancel")))
    return;
  std::vector<std::string> paths;
  // The smaller of the two counts keeps the index valid in both the list and m_demoNames.
  const int32_t rows = std::min(m_list->GetItemCount(), static_cast<int32_t>(m_demoNames.size()));
  // Going from the last row to the first keeps row i paired with m_demoNames[i]: removing row 2
  // moves only the rows after it, while m_demoNames is not shortened here.
  for (int32_t i = rows - 1; i >= 0; --i) {
    if (!all && !m_list->GetItem(i)->IsSelected()) continue;
    const std::string path = m_demoFolder + "\\" + m_demoNames[static_cast<size_t>(i)];
    if (path.size() > dirview::kMaxPath) {
      ShowErrorBoxUi(Translate(dirview::kTooLongText));
      continue;
    }
    // The row goes before the file does; RefreshList below reads the disk again, so a file that
    // could not be deleted gets its row back.
    m_list->RemoveItemAt(i);
    paths.push_back(path);
  }
  HFileUtil util;
  HFileUtilProgressShow progress;
  HReplaceInquiry inquiry;
  if (!paths.empty() && !util.DeleteFiles(paths, &progress, &inquiry) && util.GetError() != FILE_ERR_CANCELLED)
    ShowFileError(util.GetError());
  RefreshList();
  if (!all) RefreshDemoNode();
}

void HDemoBrowseDlg::OnDeleteSelected() { Delete(false); }
void HDemoBrowseDlg::OnDeleteAll() { Delete(true); }

void HDemoBrowseDlg::ChooseDrive() {
  // The new tree has no selected node yet, so ">" waits for NodeSelected.
  m_add->SetEnabled(false);
  m_deleteSelected->SetEnabled(false);
  const char letter = m_driveBox->GetSelectedLetter();
  if (!letter) return;
  const std::string before = m_drive;
  if (ShowTree(std::string{letter, ':'})) {
    m_lastIndex = m_driveBox->GetCurSel();
    return;
  }
  ShowMessageBoxUi(Translate("Can't open the selected disk!"), Translate("Warning"));
  // The box goes back to the last drive that opened, and the tree is then filled for that drive
  // again.
  if (m_lastIndex >= 0) m_driveBox->SetCurSel(static_cast<int16_t>(m_lastIndex));
  if (!before.empty()) ShowTree(before);
}

void HDemoBrowseDlg::DrivesChanged() {
  const char now = m_driveBox->GetSelectedLetter();
  // While the box still shows the tree's drive, the tree is left as it is and its selection is
  // kept.
  if (!now || (!m_drive.empty() && now == m_drive[0])) return;
  if (ShowTree(std::string{now, ':'})) m_lastIndex = m_driveBox->GetCurSel();
}

void HDemoBrowseDlg::NodeSelected() {
  m_selected = m_tree->GetSelectedNode();
  if (!m_selected) return;
  // The tree and the demo list take turns: selecting a node enables ">" and disables "<", and a
  // current row in the list does the reverse.
  m_add->SetEnabled(true);
  m_deleteSelected->SetEnabled(false);
}

void HDemoBrowseDlg::OnChildMail(HChildMessage& record) {
  if (record.senderId == kDriveBox) {
    if (record.mailId == COMBO_MAIL_CHOSEN) ChooseDrive();
    if (record.mailId == HDrvComboBox::kDrivesChangedNotify) DrivesChanged();
    return;
  }
  if (record.mailId == TV_NODE_SELECTED) {
    NodeSelected();
    return;
  }
  if (record.senderId == kDemoList && record.mailId == IV_CURRENT_ROW) {
    m_add->SetEnabled(false);
    m_deleteSelected->SetEnabled(m_list->HasSelection());
    return;
  }
  if (record.mailId == WN_CLICK) {
    switch (record.senderId) {
      case kAddButton: OnAdd(); return;
      case kDeleteSelectedButton: OnDeleteSelected(); return;
      case kDeleteAllButton: OnDeleteAll(); return;
      case kOkButton: EndDialog(DIALOG_OK); return;
      default: break;
    }
  }
  HBaseDialog::OnChildMail(record);
}
