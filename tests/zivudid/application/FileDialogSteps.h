#pragma once
// A file dialog's controls as the user works them in a whole-program test:
// a control's mail, and a drive chosen with its folders entered one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "zivudid/application/periapp/player/HFileDialog.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HListView.h"

inline void TellFileDialog(HFileDialog* files, int32_t control, int32_t mail, intptr_t row) {
  HChildMessage m;
  m.senderId = control;
  m.mailId = mail;
  m.data = row;
  files->OnChildMail(m);
}

inline void EnterFolders(HFileDialog* files, char drive, std::initializer_list<const char*> path) {
  files->GetDriveBox()->SetCurSel(static_cast<int16_t>(files->GetDrives().find(drive)));
  TellFileDialog(files, files->GetDriveBox()->GetObjectId(), 12, 0);
  for (const char* name : path) {
    const auto& folders = files->GetFolderRows();
    const auto at = std::find(folders.begin(), folders.end(), name);
    ASSERT_NE(at, folders.end()) << name << " in " << files->GetCurrentFolder();
    TellFileDialog(files, files->GetFolderList()->GetObjectId(), IV_ACTIVATED, at - folders.begin());
  }
}
