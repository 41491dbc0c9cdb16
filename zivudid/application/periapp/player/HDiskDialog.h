#pragma once
// The disk manager ("File Manager"): browses every drive offered, manages
// files and folders (New, Delete, Rename, Copy, Paste), opens a file when
// start-up lets it, and leads to the disc backup ("Backup" ends it with
// 0xFFFF). It walks and lists as the file dialog does.
#include "zivudid/application/periapp/player/HFileDialog.h"

class HDiskDialog : public HFileDialog {
 public:
  enum ControlId : int32_t {
    kDiskFolderList = 32774,
    kDiskFileList = 32775,
    kDiskDriveBox = 32777,
  };
  HDiskDialog(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, const char* startFolder,
              const char* hiddenDrives);
  const char* GetClassName() const override { return "HDiskDialog"; }
  void OnOK() override;

 protected:
  void SetOpButtonsEnabled(bool enabled) override;
};
