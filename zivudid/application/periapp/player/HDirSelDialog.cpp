/*
 * Lets the user pick a folder by drive and by walking through a list of folders. ShowFolder does
 * the listing: the constructor and DrivesChanged call it directly, while row and drive picks hand
 * it to the dirview helpers as a callback. m_folder is the folder on show, m_folders the names of
 * its rows, and m_chosen the answer that GetSelectedPath gives. After a successful move m_chosen
 * is set to m_folder, and OnOK may then extend it by the selected row.
 */
#include "zivudid/application/periapp/player/HDirSelDialog.h"

#include "zivudid/application/periapp/player/HDirView.h"
#include "zivudid/application/periapp/player/HDrvComboBox.h"
#include "zivudid/application/periapp/player/HFileDlgConfig.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HAbstractItemView.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/application/preset/HLocalePresetServer.h"

namespace {

constexpr int32_t kDialogWidth = 1024, kDialogHeight = 768;
constexpr int16_t kDirDropHeight = 62;

}  // namespace

HDirSelDialog::HDirSelDialog(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, const char* startFolder,
                             const char* hiddenDrives)
    : HBaseDialog(nullptr, id, x, y, width, height, GetDialogFactory(0)) {
  CreateChildMailQueue(64);
  SetWidth(kDialogWidth);
  SetHeight(kDialogHeight);
  SetTitle(Translate("Browse"));
  // Only null falls back to the configured mask; an empty string counts as given.
  m_mask = hiddenDrives ? hiddenDrives : HFileDlgConfig::Instance().GetMask();
  m_layout = std::make_unique<DialogLayout>(GetDialogFactory(0), [this](HCtrlAbstractFactory& factory) {
    HCtrlAbstractFactory* f = &factory;
    const struct {
      int32_t id, x, y, w;
      const char* text;
    } labels[] = {{32770, 20, 40, 60, "Drive:"}, {32771, 20, 78, 55, "Path:"}};
    for (const auto& l : labels) f->CreateLabel(this, l.id, l.x, l.y, l.w, 23)->SetText(Translate(l.text));
    m_kindLabel = f->CreateLabel(this, kKindLabel, 200, 40, 281, 23);
    m_folderLabel = f->CreateLabel(this, kFolderLabel, 80, 78, 911, 23);
    m_driveBox = new HDrvComboBox(this, kDriveBox, 80, 40, 111, 24, kDirDropHeight, 0, m_mask.c_str(), f);
    m_folderList = f->CreateListView(this, kFolderList, 20, 116, 984, 559);
    m_folderList->SetSelectionMode(0);
    const struct {
      int32_t id, x;
      const char* text;
    } buttons[] = {{DIALOG_OK_ID, 628, "OK"}, {DIALOG_CANCEL_ID, 780, "Cancel"}};
    for (const auto& b : buttons) f->CreateButton(this, b.id, b.x, 700, 130, 45)->SetText(Translate(b.text));
  });
  // The screen layout follows the user-interface language.
  m_layout->Build(*this, CurrentLanguageIndex());
  // Reads the drive box, so it has to come after the layout has created the controls.
  m_drives = dirview::ChooserDrives(m_driveBox);
  m_folderView = std::make_unique<HFolderListView>(std::string(), m_folderList, 1);
  const std::string start = dirview::StartFolder(startFolder, m_drives);
  if (!start.empty()) {
    // A letter's place in m_drives is its row in the box: with "CDE", a start folder on 'E'
    // selects row 2.
    m_driveBox->SetCurSel(static_cast<int16_t>(m_drives.find(start[0])));
    // A start folder that cannot be listed gives way to its drive's root.
    if (!ShowFolder(start)) ShowFolder(start.substr(0, 2));
  }
  m_chosen = m_folder;
  SetInitialFocus(m_folderList);
  dirview::TakeUnlockKey(*this);
  WriteStatus();
}

// Gives back what the constructor took with TakeUnlockKey.
HDirSelDialog::~HDirSelDialog() { dirview::DropUnlockKey(*this); }

bool HDirSelDialog::ShowFolder(const std::string& folder) {
  // A folder that cannot be listed returns here with m_folder, m_folders and m_valid untouched, so
  // callers can try another one.
  if (!m_folderView->SetPath(folder, true)) return false;
  m_folder = folder;
  m_valid = true;
  // The names are read back from the list control, so this has to follow SetPath, which fills it.
  m_folders = HFolderListView::FolderNames(m_folderList);
  return true;
}

void HDirSelDialog::WriteStatus() {
  m_folderLabel->SetText(m_folder.c_str());
  // The empty folder is tested first because m_folder[0] is taken as the drive letter.
  const char* kind = m_folder.empty() ? nullptr : GetDriveKindName(HDrvSymbol::Instance().GetDriveKind(m_folder[0]));
  m_kindLabel->SetText(kind ? kind : "");
}

void HDirSelDialog::EnterRow(int32_t row) {
  // m_valid is false after a lost drive until a folder is listed again, and activated rows are
  // ignored until then.
  if (m_valid && dirview::GoToRow(m_folder, m_folders, row, [this](const std::string& f) { return ShowFolder(f); })) {
    m_chosen = m_folder;
    WriteStatus();
  }
}

void HDirSelDialog::ChooseDrive() {
  if (dirview::GoToPickedDrive(m_driveBox, m_drives, m_folder, [this](const std::string& f) { return ShowFolder(f); })) {
    m_chosen = m_folder;
    WriteStatus();
  }
}

void HDirSelDialog::OnMail(HMessage& record) {
  if (record.mailId == FILE_DLG_MAIL_UNLOCK) {
    dirview::UnlockInto(m_driveBox, m_drives, m_mask, m_folder);
    return;
  }
  HBaseDialog::OnMail(record);
}

void HDirSelDialog::DrivesChanged() {
  if (dirview::FollowChooser(m_driveBox, m_drives, m_folder)) return;
  // The folder's drive went: the drive the chooser picked, or nothing.
  m_valid = false;
  // The old folder and its rows are cleared first: if no drive is left or its listing fails, the
  // dialog stays empty, m_valid stays false and OnOK refuses.
  m_folder.clear();
  m_folders.clear();
  m_folderList->DeleteAllItems();
  if (const char letter = m_driveBox->GetSelectedLetter()) ShowFolder(std::string{letter, ':'});
  m_chosen = m_folder;
  WriteStatus();
}

void HDirSelDialog::OnChildMail(HChildMessage& record) {
  switch (record.senderId) {
    case kFolderList:
      if (record.mailId == IV_ACTIVATED) EnterRow(static_cast<int32_t>(record.data));
      return;
    case kDriveBox:
      if (record.mailId == COMBO_MAIL_CHOSEN) ChooseDrive();
      if (record.mailId == HDrvComboBox::kDrivesChangedNotify) DrivesChanged();
      return;
    default:
      HBaseDialog::OnChildMail(record);
  }
}

void HDirSelDialog::OnOK() {
  // The shortest folder accepted is a bare drive such as "E:", two characters long.
  if (!m_valid || m_folder.size() <= 1) {
    ShowErrorBoxUi(Translate(dirview::kInvalidNameText));
    return;
  }
  const int32_t row = m_folderList->GetFirstSelectedIndex();
  // With no row selected, or an index beyond the known names, the folder on show is itself the
  // answer.
  if (row < 0 || static_cast<size_t>(row) >= m_folders.size()) {
    m_chosen = m_folder;
  } else {
    const std::string& name = m_folders[static_cast<size_t>(row)];
    if (!dirview::IsPlainEntryName(name)) {
      // ".." among them: the folder last entered stays the choice.
      ShowErrorBoxUi(Translate(dirview::kInvalidNameText));
    } else if (m_folder.size() + name.size() + 1 > dirview::kMaxPath) {
      // The extra 1 in the sum is the joining backslash: "E:\a" and "clip" make 4 + 4 + 1 = 9
      // characters. The dialog stays open, so a shorter path can be picked.
      ShowErrorBoxUi(Translate(dirview::kTooLongText));
      return;
    } else {
      m_chosen = m_folder + "\\" + name;
    }
  }
  EndDialog(DIALOG_OK);
}

// Empty when no folder could be listed, so callers have to expect an empty path.
std::string HDirSelDialog::GetSelectedPath() const { return m_valid ? m_chosen : std::string(); }
