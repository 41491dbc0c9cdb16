#include "zivudid/application/periapp/player/HDiskDialog.h"

#include <algorithm>

#include "zivudid/application/periapp/player/HDirView.h"
#include "zivudid/application/periapp/player/HFileDlgConfig.h"
#include "zivudid/application/periapp/player/HFileOperator.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"

namespace {

bool HasRecorder() {
  char mounted[27] = {};
  int32_t count = 0;
  HDrvSymbol::Instance().GetMountedDrives(mounted, count);
  for (int32_t i = 0; i < count; ++i)
    if (HDrvSymbol::Instance().GetDriveKind(mounted[i]) == DRIVE_RECORDER) return true;
  return false;
}

}  // namespace

HDiskDialog::HDiskDialog(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, const char* startFolder,
                         const char* hiddenDrives)
    : HFileDialog(Layout::kDisk, id, x, y, width, height, startFolder, hiddenDrives, nullptr) {
  // The buttons were set while the base was built; now this dialog's rules apply.
  SetOpButtonsEnabled(IsFolderValid() && !GetCurrentFolder().empty() &&
                      HDrvSymbol::Instance().GetDriveKind(GetCurrentFolder()[0]) != DRIVE_RECORDER);
}

void HDiskDialog::SetOpButtonsEnabled(bool enabled) {
  HFileDialog::SetOpButtonsEnabled(enabled);
  const std::string& folder = GetCurrentFolder();
  const bool onDisc = IsFolderValid() && !folder.empty() && HDrvSymbol::Instance().GetDriveKind(folder[0]) == DRIVE_RECORDER;
  // Copying from a disc is allowed; a backup needs a recorder.
  if (onDisc)
    if (HButton* copy = GetCommandButton(HFileOperator::kCopyButton)) copy->SetEnabled(true);
  if (!HasRecorder())
    if (HButton* backup = GetCommandButton(HFileOperator::kBackupButton)) backup->SetEnabled(false);
}

void HDiskDialog::OnOK() {
  if (!IsFolderValid()) {
    ShowErrorBoxUi(Translate("Invalid path or file name string."));
    return;
  }
  if (HFileDlgConfig::Instance().GetDiskDlgOpenFile() == 0) {
    EndDialog(DIALOG_CANCEL);
    return;
  }
  const std::string& name = GetTakenName();
  const auto& files = GetFileRows();
  if (name.empty() || std::find(files.begin(), files.end(), name) == files.end()) return;
  if (!dirview::IsPlainEntryName(name)) {
    ShowErrorBoxUi(Translate("Invalid path or file name string."));
    return;
  }
  if (name.size() + GetCurrentFolder().size() + 1 > dirview::kMaxPath) {
    ShowErrorBoxUi(Translate("Path string or file name too long."));
    return;
  }
  EndDialog(DIALOG_OK);
}
