/*
 * Runs a modal dialog for each request and returns the chosen path, or an empty string when the
 * dialog ends with anything but OK.
 */
#include "zivudid/application/periapp/player/HPresetFilePickers.h"

#include "zivudid/application/periapp/player/HDirSelDialog.h"
#include "zivudid/application/periapp/player/HFileDialog.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/commontool/HTranslate.h"

std::string HPresetFilePickers::ChooseFile(bool load, const char* title) { return ChooseFileOfType(load, title, "PSD"); }

std::string HPresetFilePickers::ChooseFileOfType(bool load, const char* title, const char* type) {
  HFileDialog dialog(MODAL_CHOICE_DIALOG_ID, 0, 0, load, type, nullptr, nullptr);
  dialog.SetTitle(Translate(title));
  if (dialog.DoModal() != DIALOG_OK) return {};
  // A path longer than kMaxPath comes back cut to that many characters, not refused.
  return dialog.GetFilePathName().substr(0, HFileDialog::kMaxPath);
}

std::string HPresetFilePickers::ChooseFolder(const char* title) {
  HDirSelDialog dialog(MODAL_CHOICE_DIALOG_ID, 0, 0, 640, 455, nullptr, nullptr);
  dialog.SetTitle(Translate(title));
  if (dialog.DoModal() != DIALOG_OK) return {};
  return dialog.GetSelectedPath();
}
