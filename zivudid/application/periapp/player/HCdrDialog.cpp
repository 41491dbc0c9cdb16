/*
 * Fills a burn list from a drive's tree and weighs it against the room on the disc in the
 * recorder. Each row's size sits in m_sizes at the row's own index, and the used and free figures
 * are computed from those sizes rather than stored. Whatever changes the list or the disc must
 * then refresh the number boxes and the buttons, in that order. Mail about discs and drives
 * arrives through OnMail, the dialog's own controls through OnChildMail.
 */
#include "zivudid/application/periapp/player/HCdrDialog.h"

#include <algorithm>
#include <iterator>

#include "zivudid/application/periapp/media/HOpticalDiscUI.h"
#include "zivudid/application/periapp/player/HDirView.h"
#include "zivudid/application/periapp/player/HFileOperator.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/ui/HFileTreeView.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditBox.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HTreeView.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"
#include "zivudid/peripheral/OpticalDiscFunc/HDiscStatusMng.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFileError.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HFileUtil.h"
#include "zivudid/application/preset/HLocalePresetServer.h"

namespace {

constexpr int32_t kBurnDialogWidth = 1024, kBurnDialogHeight = 768;

void ShowNumber(HEditBox* box, int32_t value) { box->SetText(std::to_string(value).c_str()); }

// Every drive but the recorders: a disc is not backed up onto itself.
std::string SourceDrives() {
  // An empty argument is passed for the hidden drives, so the choice here rests on the drive kind
  // alone.
  std::string drives;
  for (char letter : dirview::OfferedDrives(""))
    if (HDrvSymbol::Instance().GetDriveKind(letter) != DRIVE_RECORDER) drives.push_back(letter);
  return drives;
}

// The first recorder of the system, 0 without one.
char FirstRecorder() {
  for (char letter : dirview::OfferedDrives(""))
    if (HDrvSymbol::Instance().GetDriveKind(letter) == DRIVE_RECORDER) return letter;
  return 0;
}

}  // namespace

HCdrDialog::HCdrDialog(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, const char* startFolder)
    : HBaseDialog(nullptr, id, x, y, width, height, GetDialogFactory(0)) {
  CreateChildMailQueue(64);
  SetWidth(kBurnDialogWidth);
  SetHeight(kBurnDialogHeight);
  SetTitle(Translate("Burn"));
  // The lambda creates the controls and sets the member pointers when the layout is built. Code
  // that uses m_burnList, m_tree, the boxes or the labels has to come after Build.
  m_layout = std::make_unique<DialogLayout>(GetDialogFactory(0), [this](HCtrlAbstractFactory& factory) {
    HCtrlAbstractFactory* f = &factory;
    const struct {
      int32_t id, x, y, w;
      const char* text;
    } labels[] = {{0x8000, 20, 40, 81, "Drive:"}, {32770, 610, 652, 51, "Used:"}, {32780, 165, 652, 41, "MB"},
                  {32781, 20, 652, 51, "Total:"}, {32783, 755, 652, 51, "MB"},  {32784, 210, 652, 55, "Free:#01"},
                  {32785, 355, 652, 41, "MB"}};
    for (const auto& l : labels) f->CreateLabel(this, l.id, l.x, l.y, l.w, 23)->SetText(Translate(l.text));
    HLabel* recorder = f->CreateLabel(this, 32769, 600, 40, 150, 23);
    // Without a recorder the label stays blank.
    if (const char letter = FirstRecorder()) recorder->SetText((std::string(Translate("Drive")) + letter + ":").c_str());
    m_kindLabel = f->CreateLabel(this, 32778, 210, 40, 101, 23);
    m_burnList = f->CreateListView(this, kBurnList, 600, 100, 404, 537);
    m_burnList->SetSelectionMode(1);
    m_tree = new HFileTreeView(this, kTree, 20, 100, 401, 537);
    m_driveBox = f->CreateComboBox(this, kDriveBox, 100, 40, 101, 23);
    const struct {
      int32_t id, x, y, w, h;
      HEditBox** box;
    } boxes[] = {{kTotalBox, 80, 652, 81, 23, &m_total}, {kUsedBox, 670, 652, 81, 23, &m_used},
                 {kFreeBox, 270, 652, 81, 23, &m_free}};
    // The three boxes show computed figures, so they are disabled for input.
    for (const auto& b : boxes) {
      *b.box = f->CreateEditBox(this, b.id, b.x, b.y, b.w, b.h);
      (*b.box)->SetEnabled(false);
    }
    const struct {
      int32_t id, x, y, w, h;
      const char* text;
    } buttons[] = {{kRemoveAllButton, 454, 340, 113, 38, "<<"}, {kRemoveButton, 454, 280, 113, 38, "<"},
                   {kAddButton, 454, 221, 113, 38, ">"},        {kEraseButton, 628, 700, 130, 45, "Erase"},
                   {DIALOG_CANCEL_ID, 780, 700, 130, 45, "Close"}, {kBackupButton, 476, 700, 130, 45, "Backup"}};
    for (const auto& b : buttons) {
      HButton* button = f->CreateButton(this, b.id, b.x, b.y, b.w, b.h);
      button->SetText(Translate(b.text));
      // Close is left out of m_buttons, so UpdateButtons does not touch it and the dialog can be
      // left in any state.
      if (b.id != DIALOG_CANCEL_ID) {
        button->SetFocusableFlag(false);
        m_buttons.push_back(button);
      }
    }
  });
  // The screen layout follows the user-interface language.
  m_layout->Build(*this, CurrentLanguageIndex());
  ShowNumber(m_used, 0);
  // The disc's room has to be known before UpdateButtons runs at the end, since Add and Backup
  // depend on it.
  ReadDiscSpace();
  m_drives = SourceDrives();
  dirview::FillDriveBox(m_driveBox, m_drives);
  const std::string start = dirview::StartFolder(startFolder, m_drives);
  // Only the drive is kept of the start folder: "D:\CLIPS" becomes "D:". An empty start leaves no
  // drive chosen and the tree unfilled.
  m_drive = start.substr(0, 2);
  if (!m_drive.empty()) {
    // The position of the letter in m_drives serves as the row in the drive box, so the box must
    // be filled from the same string.
    m_driveBox->SetCurSel(static_cast<int16_t>(m_drives.find(m_drive[0])));
    ShowTree(m_drive);
  }
  const char* kind = m_drive.empty() ? nullptr : GetDriveKindName(HDrvSymbol::Instance().GetDriveKind(m_drive[0]));
  m_kindLabel->SetText(kind ? kind : "");
  // Subscribed once the controls exist, because both mails lead to code that writes to them.
  SubscribeMail(MAIL_DISC_MOUNTED, ANY_SENDER);
  SubscribeMail(FILE_DLG_MAIL_DRIVES, ANY_SENDER);
  UpdateButtons();
}

HCdrDialog::~HCdrDialog() {
  UnsubscribeMail(FILE_DLG_MAIL_DRIVES, ANY_SENDER);
  UnsubscribeMail(MAIL_DISC_MOUNTED, ANY_SENDER);
}

void HCdrDialog::DrivesChanged() {
  m_drives = SourceDrives();
  dirview::FillDriveBox(m_driveBox, m_drives);
  if (!m_drive.empty() && m_drives.find(m_drive[0]) != std::string::npos) {
    // The tree may stay, but the row can have moved: with "CDE" and E shown, losing D makes the
    // list "CE" and E goes from row 2 to row 1.
    m_driveBox->SetCurSel(static_cast<int16_t>(m_drives.find(m_drive[0])));
    return;
  }
  // The shown drive went: the first one left, or nothing to show.
  m_drive = m_drives.empty() ? std::string() : std::string(1, m_drives[0]) + ":";
  if (m_drive.empty()) {
    // Dropping the view makes the next ShowTree build a new one.
    m_folderView.reset();
  } else {
    m_driveBox->SetCurSel(0);
    ShowTree(m_drive);
  }
  const char* kind = m_drive.empty() ? nullptr : GetDriveKindName(HDrvSymbol::Instance().GetDriveKind(m_drive[0]));
  m_kindLabel->SetText(kind ? kind : "");
  UpdateButtons();
}

// The first call creates the view on the tree control, and later calls point the same view at
// another drive. A view that turned out invalid is kept too, so the next call goes through
// SetPath.
bool HCdrDialog::ShowTree(const std::string& drive) {
  if (!m_folderView) {
    m_folderView = std::make_unique<HFolderTreeView>(drive, m_tree->GetTreeView(), 1);
    return m_folderView->IsValid();
  }
  return m_folderView->SetPath(drive, true);
}

void HCdrDialog::OnDiscChanged() {
  ReadDiscSpace();
  UpdateButtons();
}

void HCdrDialog::ReadDiscSpace() {
  // What a job may use: the burn manager keeps a reserve of the disc free.
  uint32_t totalKb = 0, freeKb = 0;
  // Without a recorder, or when the space cannot be read, both figures become 0, which also
  // disables Add and Backup.
  if (!FirstRecorder() || !HBurnMng::Instance()->GetDiscSpace(totalKb, freeKb)) totalKb = freeKb = 0;
  // KiB become whole MB, rounded down: 2047 KiB count as 1 MB.
  m_totalMb = static_cast<int32_t>(totalKb >> 10);
  m_usableMb = static_cast<int32_t>(freeKb >> 10);
  ShowNumber(m_total, m_totalMb);
  // The remaining room is derived from m_usableMb, so that must be set first.
  ShowNumber(m_free, GetRemainingMb());
}

// Summed in KiB as doubles, so the fractions of small folders add up before anything is rounded to
// MB.
double HCdrDialog::UsedKb() const {
  double kb = 0;
  for (double s : m_sizes) kb += s;
  return kb;
}

int32_t HCdrDialog::GetUsedMb() const { return static_cast<int32_t>(UsedKb() / 1024); }

int32_t HCdrDialog::GetRemainingMb() const {
  // With 700 MB usable and 10752.5 KiB listed, 10 MB are used and 690 remain. The list outlives a
  // change of disc, so a smaller disc could give a negative number; the floor of 0 prevents that.
  return std::max(0, m_usableMb - static_cast<int32_t>(static_cast<int64_t>(UsedKb()) / 1024));
}

void HCdrDialog::UpdateUsed() {
  ShowNumber(m_used, GetUsedMb());
  ShowNumber(m_free, GetRemainingMb());
}

// Add needs room left, the two remove buttons need a row, and Backup needs usable space on the
// disc. Erase is not changed here. An empty list does not disable Backup, so the refusal is left
// to the job.
void HCdrDialog::UpdateButtons() {
  for (HWidget* b : m_buttons) {
    const int32_t id = b->GetObjectId();
    if (id == kAddButton) b->SetEnabled(GetRemainingMb() > 0);
    if (id == kRemoveButton || id == kRemoveAllButton) b->SetEnabled(m_burnList->GetItemCount() > 0);
    if (id == kBackupButton) b->SetEnabled(m_usableMb > 0);
  }
}

std::vector<std::string> HCdrDialog::GetBurnRows() const {
  std::vector<std::string> rows;
  for (int32_t i = 0; i < m_burnList->GetItemCount(); ++i) rows.push_back(m_burnList->GetItemText(0, i));
  return rows;
}

// Checks run from cheap to costly: form of the path, name, duplicate, then size and depth. The
// list and m_sizes are changed only after the last one has passed.
bool HCdrDialog::AddPath(const std::string& path) {
  const size_t slash = path.rfind('\\');
  // A path needs a name after its last backslash, so a drive root such as "D:\" is turned down,
  // without a message.
  if (slash == std::string::npos || slash + 1 >= path.size()) return false;
  HFsObj fs;
  const bool folder = fs.IsDirectory(path.c_str());
  std::string name = path.substr(slash + 1);
  // CheckName gets a file's name without its extension: "SCAN.01.AVI" gives "SCAN.01". A folder
  // keeps its dots, as they belong to its name.
  if (!folder && name.rfind('.') != std::string::npos) name = name.substr(0, name.rfind('.'));
  if (!dirview::IsPlainEntryName(path.substr(slash + 1)) || !fs.CheckName(path.c_str(), name.c_str())) {
    ShowErrorBoxUi(Translate(dirview::kInvalidNameText));
    return false;
  }
  const std::vector<std::string> rows = GetBurnRows();
  // Rows are compared as exact text. A path already listed is turned down without a message,
  // before its size is measured.
  if (std::find(rows.begin(), rows.end(), path) != rows.end()) return false;
  double kb = 0;
  HFileUtil util;
  if (folder) {
    double bytes = 0;
    int32_t depth = 0;
    if (!util.GetTotalSize(path.c_str(), bytes, depth)) {
      ShowErrorBoxUi(Translate(HFileErrInfo::GetErrorText(util.GetError())));
      return false;
    }
    // A depth of 5, as GetTotalSize counts it, still passes; 6 is refused.
    if (depth >= kMaxDepth) {
      ShowErrorBoxUi(Translate("Operation failed. Directory level cannot exceed 6."));
      return false;
    }
    kb = bytes / 1024;
  } else {
    int32_t fileKb = 0;
    if (!HFileUtil::GetFileSizeKiB(path.c_str(), fileKb)) {
      ShowErrorBoxUi(Translate(HFileErrInfo::GetErrorText(FILE_ERR_NOT_FOUND)));
      return false;
    }
    kb = fileKb;
  }
  // The new entry counts with its fraction: with 690 of 700 MB used, 10 MB still fit, while 10.5
  // MB give 700.5 and are refused.
  if (kb / 1024 + GetUsedMb() > m_usableMb) {
    ShowErrorBoxUi(Translate("Operation failed. Data is out of the available capability of Disc."));
    return false;
  }
  auto* row = new HListItem(path.c_str());
  row->SetOwner(m_burnList);
  m_burnList->InsertItem(row, -1);
  // The row and its size are both added at the end, which keeps the two lists in step.
  m_sizes.push_back(kb);
  m_burnList->Refresh(0);
  UpdateUsed();
  UpdateButtons();
  return true;
}

void HCdrDialog::RemoveSelected(bool all) {
  // Runs from the last row to the first, because a removal moves the later rows up. With rows 1
  // and 2 selected, removing 2 first leaves 1 where it was; going forward would skip a row.
  for (int32_t i = m_burnList->GetItemCount() - 1; i >= 0; --i) {
    if (!all && !m_burnList->GetItem(i)->IsSelected()) continue;
    m_burnList->RemoveItemAt(i);
    // The size must go with its row, or the totals would count the wrong entries.
    m_sizes.erase(m_sizes.begin() + i);
  }
  m_burnList->Refresh(0);
  UpdateUsed();
  UpdateButtons();
}

bool HCdrDialog::Backup() { return HFileOperator::BurnList(GetBurnRows()); }

void HCdrDialog::EraseDisc() {
  // Nothing is started unless the user confirms.
  if (!ShowConfirmBoxUi(Translate("Warning!\nThis action will permanently delete all files on this Disc!"),
                        Translate("Confirm"), Translate("OK"), Translate("Cancel")))
    return;
  // The erase runs as a disc job (its progress on the disc button); the
  // drive's return (mail 76) brings the room of the blank disc.
  int32_t job = 0;
  const int32_t answer = HBurnMng::Instance()->StartDiscErase(&job);
  // Any other answer means the job was not accepted, and the answer itself is the error code to
  // show.
  if (answer != BURN_ACCEPTED) ShowErrorBoxUi(HFileErrInfo::GetErrorText(answer));
  ReadDiscSpace();
  UpdateButtons();
}

void HCdrDialog::ChooseDrive() {
  const std::string root = dirview::ChosenRoot(m_driveBox, m_drives, m_drive);
  // An empty root means there is no change to make.
  if (root.empty()) return;
  if (!ShowTree(root)) {
    // Back to the drive shown before.
    if (!m_drive.empty()) ShowTree(m_drive);
    dirview::RefuseDrive(m_driveBox, m_drives, m_drive);
    return;
  }
  // Set only after the tree could show the drive, so on a failure m_drive still names the one to
  // go back to.
  m_drive = root;
  const char* kind = GetDriveKindName(HDrvSymbol::Instance().GetDriveKind(m_drive[0]));
  m_kindLabel->SetText(kind ? kind : "");
  UpdateButtons();
}

void HCdrDialog::OnMail(HMessage& record) {
  if (record.mailId == MAIL_DISC_MOUNTED) {
    OnDiscChanged();
    UpdateUsed();
    return;
  }
  if (record.mailId == FILE_DLG_MAIL_DRIVES) {
    DrivesChanged();
    return;
  }
  HBaseDialog::OnMail(record);
}

void HCdrDialog::OnChildMail(HChildMessage& record) {
  // Tested before the click check, which passes every other kind of mail to the base class.
  if (record.senderId == kDriveBox && record.mailId == COMBO_MAIL_CHOSEN) {
    ChooseDrive();
    return;
  }
  if (record.mailId != WN_CLICK) {
    HBaseDialog::OnChildMail(record);
    return;
  }
  switch (record.senderId) {
    case kAddButton: {
      char path[kTreePathSize] = {};
      // The tree answers 0 for success. The buffer starts zeroed, and an empty path, as with
      // nothing selected, adds nothing.
      if (m_tree->GetSelectedPath(path) == 0 && path[0]) AddPath(path);
      return;
    }
    case kRemoveButton: RemoveSelected(false); return;
    case kRemoveAllButton: RemoveSelected(true); return;
    case kBackupButton: Backup(); return;
    case kEraseButton: EraseDisc(); return;
    // Close has no case of its own, so its click reaches the base dialog here.
    default: HBaseDialog::OnChildMail(record);
  }
}
