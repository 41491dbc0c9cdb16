#pragma once
// The stills a whole-program test saved, and the strip's thumbnail that
// opens one again, as the user's press on it does.
#include <filesystem>
#include <string>
#include <vector>

#include "support/RunProgram.h"

#include "zivudid/application/patient/HImageListWindow.h"
#include "zivudid/framework/commontool/ui/HThumbCtrl.h"
#include "zivudid/framework/widgets/HAbstractItemView.h"

// The still images (".SFR") anywhere under the folder.
inline std::vector<std::filesystem::path> SavedStills(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> stills;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
    if (e.path().extension() == ".SFR") stills.push_back(e.path());
  return stills;
}

// What the Python reader of the program's own image files reads in one.
inline ProgramResult ReadOwnImageFile(const std::filesystem::path& file) {
  return RunProgram({"/usr/bin/python3",
                     std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/component/imaging/cine/own_file_reader.py",
                     file.string()});
}

// The strip of the exam's images, or null.
inline HImageListWindow* ImageStrip() {
  return dynamic_cast<HImageListWindow*>(FindObjectById(HImageListWindow::kObjectId));
}

// A thumbnail of the strip activated (row 0 the first): its file opens for
// review.
inline void ActivateStripThumbnail(HImageListWindow& strip, intptr_t row = 0) {
  HChildMessage activated{HImageListWindow::kListId, IV_ACTIVATED, 0, row, 0};
  strip.OnChildMail(activated);
}
