// A USB stick in the running program: its volume's arrival (as the host's
// device monitor posts it) makes its drive folder a mounted USB drive;
// "Remove USB Device" lists it, and the removal it asks for ejects it
// through the host's eject layer (a recording one here) and takes it out of
// the drive table, or tells the user when the host keeps it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "zivudid/application/periapp/HChooseDrvDialog.h"
#include "zivudid/application/periapp/HUsbMng.h"
#include "zivudid/application/periapp/usbwatch/HDeviceChange.h"
#include "zivudid/application/periapp/usbwatch/HUsbEject.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {

class RecordingEject : public HUsbEjectLayer {
 public:
  bool Eject(const std::string& hostFolder) override {
    folders.push_back(hostFolder);
    return answer;
  }
  std::vector<std::string> folders;
  bool answer = true;
};

class UsbRemoval : public AppFixture {
 protected:
  UsbRemoval() { SetUsbEjectLayer(&eject); }
  ~UsbRemoval() override { SetUsbEjectLayer(nullptr); }
  RecordingEject eject;
};

TEST_F(UsbRemoval, AnArrivedStickGetsItsLetterAndRemoveUsbDeviceEjectsIt) {
  ASSERT_NE(FindObjectById(HUsbMng::kId), nullptr);
  const char letter = 'F';
  ASSERT_EQ(HDrvSymbol::Instance().GetDriveKind(letter), DRIVE_NONE);
  std::filesystem::create_directories(HHostPath::DriveFolder(letter));
  HDeviceRecord volume;
  volume.type = DEVICE_RECORD_VOLUME;
  volume.unitMask = 1u << (letter - 'A');
  ASSERT_TRUE(PostDeviceChange(true, volume));
  ASSERT_TRUE(Eventually([&] { return HDrvSymbol::Instance().GetDriveKind(letter) == DRIVE_USB; }));
  EXPECT_TRUE(HDrvSymbol::Instance().IsMounted(letter));

  // "Remove USB Device" lists it; the host keeps it first (a file still
  // open on it), then lets it go.
  {
    HChooseDrvDialog dialog(true);
    ASSERT_EQ(dialog.GetCombo()->GetCount(), 1);
    EXPECT_STREQ(dialog.GetCombo()->GetItemText(0), "USB Disk(F:)");
    ASSERT_EQ(dialog.Choices().size(), 1u);
    EXPECT_EQ(dialog.Choices()[0].letter, letter);
    EXPECT_EQ(dialog.Choices()[0].kind, 0);
  }
  for (bool lets : {false, true}) {
    SCOPED_TRACE(lets ? "ejected" : "kept");
    eject.answer = lets;
    eject.folders.clear();
    boxes.shown.clear();
    UsbRemoveChoice choice;
    choice.letter = letter;
    choice.kind = 0;
    choice.value = 255;
    EXPECT_EQ(app->SendMail(HUsbMng::kId, USB_MAIL_REMOVE, 0, reinterpret_cast<intptr_t>(&choice)), lets ? 1 : 0);
    Pump();
    EXPECT_EQ(eject.folders, std::vector<std::string>{HHostPath::DriveFolder(letter)});
    EXPECT_EQ(HDrvSymbol::Instance().GetDriveKind(letter), lets ? DRIVE_NONE : DRIVE_USB);
    EXPECT_EQ(boxes.shown, lets ? std::vector<std::string>{}
                                : std::vector<std::string>{"Information: Failed to remove USB device"});
  }
  // Nothing chosen: told, nothing ejected.
  eject.folders.clear();
  boxes.shown.clear();
  UsbRemoveChoice none;
  EXPECT_EQ(app->SendMail(HUsbMng::kId, USB_MAIL_REMOVE, 0, reinterpret_cast<intptr_t>(&none)), 0);
  EXPECT_TRUE(eject.folders.empty());
  EXPECT_EQ(boxes.shown, std::vector<std::string>{"Information: Failed to remove USB device"});
}

}  // namespace
