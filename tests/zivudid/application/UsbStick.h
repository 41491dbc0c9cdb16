#pragma once
// A USB stick for a whole-program test: a host folder mounted as a USB
// drive, as the program mounts the configured USB folder, and gone again
// with the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "zivudid/application/patient/HSendToDialog.h"
#include "zivudid/os/WinEnv/HDriveScan.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HHostPath.h"

class UsbStick {
 public:
  explicit UsbStick(const std::string& hostFolder) {
    std::filesystem::create_directories(hostFolder);
    letter = MountHostFolderAsUsb(hostFolder.c_str());
    EXPECT_NE(letter, 0);
    PublishDriveChange(letter, true);
  }
  ~UsbStick() {
    if (!letter) return;
    HHostPath::SetDriveFolder(letter, "");
    HDrvSymbol::Instance().SetDriveKind(letter, DRIVE_NONE);
    HDrvSymbol::Instance().SetMounted(letter, false);
  }
  UsbStick(const UsbStick&) = delete;
  UsbStick& operator=(const UsbStick&) = delete;
  char letter = 0;
};
