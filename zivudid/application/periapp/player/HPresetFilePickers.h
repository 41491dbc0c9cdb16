#pragma once
// The preset pages' files and folders picked with the system's own dialogs:
// a preset file in the file dialog (type "PSD"), a folder for several
// categories in the folder dialog; both hide the drives start-up hides.
#include "zivudid/application/preset/HPresetDataManagerDlg.h"

class HPresetFilePickers : public HPresetPathDialogs {
 public:
  std::string ChooseFile(bool load, const char* title) override;
  std::string ChooseFileOfType(bool load, const char* title, const char* type) override;
  std::string ChooseFolder(const char* title) override;
};
