// A USB stick in the running program: its volume's arrival (as the host's
// device monitor posts it) makes its drive folder a mounted USB drive;
// "Remove USB Device" lists it, and the removal it asks for ejects it
// through the host's eject layer (a recording one here) and takes it out of
// the drive table, or tells the user when the host keeps it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "DialogStepDriver.h"
#include "ProbePatientRoad.h"
#include "RecordingEject.h"
#include "SetupRoad.h"
#include "support/LoopStick.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HToolBar.h"
#include "zivudid/application/periapp/HChooseDrvDialog.h"
#include "zivudid/application/periapp/HProbePatDialog.h"
#include "zivudid/application/periapp/HUsbMng.h"
#include "zivudid/application/periapp/BatMonitor/HBatMonitor.h"
#include "zivudid/application/periapp/media/HOpticalDiscUI.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"
#include "zivudid/peripheral/usb/libusb/HUsbTransport.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/application/periapp/usbprobe/HUsbProbeMng.h"
#include "zivudid/application/UltraSys/Image/HImagingStarter.h"
#include "zivudid/component/patient/HPatientManager.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"
#include "zivudid/framework/widgets/HDateEditCtrl.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/application/periapp/usbwatch/HDeviceChange.h"
#include "zivudid/application/periapp/usbwatch/HUsbEject.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/peripheral/OpticalDiscFunc/Dvdrw/HScsiCmd.h"
#include "zivudid/peripheral/OpticalDiscFunc/Dvdrw/HSimMmcDrive.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {

// A probe of one class pulled out and plugged in again, as the host's
// device monitor reports it (the records of each).
struct ProbeClassRecords {
  const char* name;
  std::vector<HDeviceRecord> pulled, plugged;
  // The pull closes the probe (the driver's own device only loses its link).
  bool closed;
};

class UsbRemoval : public AppFixture {
 protected:
  explicit UsbRemoval(void (*prepare)(const TempRoot& root) = nullptr) : AppFixture(prepare) { SetUsbEjectLayer(&eject); }
  ~UsbRemoval() override { SetUsbEjectLayer(nullptr); }
  RecordingEject eject;
  void ExpectScansAgainAfterPullAndPlug(const ProbeClassRecords& c);
  // The stick's folder arrives as the host's device monitor reports a volume.
  void ArriveAt(char letter) {
    std::filesystem::create_directories(HHostPath::DriveFolder(letter));
    HDeviceRecord volume;
    volume.type = DEVICE_RECORD_VOLUME;
    volume.unitMask = 1u << (letter - 'A');
    ASSERT_TRUE(PostDeviceChange(true, volume));
    ASSERT_TRUE(Eventually([&] { return HDrvSymbol::Instance().GetDriveKind(letter) == DRIVE_USB; }));
  }
  // Clicks the "USB" icon, where the status bar shows it, and OK in "Remove
  // USB Device"; what it listed.
  std::vector<std::string> RemoveTheFirstListed();
};

// The program as it ships, whose writer holds a disc: the status bar is full.
class UsbRemovalShipped : public UsbRemoval {
 protected:
  UsbRemovalShipped() : UsbRemoval(&WithShippedDriveC) {}
  ~UsbRemovalShipped() override {
    app->ReleaseUiSources();
    StopDisplay();
    ResourcePackInstance().Unload();
  }
  static constexpr char kLetter = 'F';
  // The stick arrives once the disc's and the battery's icons are there.
  void ArriveInTheFullBar() {
    ASSERT_TRUE(Eventually([] {
      return SysToolBarButton(DISC_BUTTON_FUNC) != nullptr && SysToolBarButton(BATTERY_ICON_ITEM) != nullptr;
    }));
    ArriveAt(kLetter);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Eventually([] { return SysToolBarButton(USB_TOOL_FUNC) != nullptr; }));
  }
  // Its icon's road lists it, OK ejects it and the icon goes.
  void ExpectTheIconsRoadEjects() {
    EXPECT_EQ(RemoveTheFirstListed(), std::vector<std::string>{"USB Disk(F:)"});
    EXPECT_EQ(eject.folders, std::vector<std::string>{HHostPath::DriveFolder(kLetter)});
    EXPECT_EQ(HDrvSymbol::Instance().GetDriveKind(kLetter), DRIVE_NONE);
    EXPECT_TRUE(Eventually([] { return SysToolBarButton(USB_TOOL_FUNC) == nullptr; }));
  }
};

// The status area's "USB" button, while the system tool bar shows it.
HToolButton* UsbButton() {
  auto* bar = dynamic_cast<HToolBar*>(FindObjectById(SYS_TOOL_BAR_ID));
  if (!bar) return nullptr;
  for (HToolButton* b : bar->Buttons())
    if (b->GetKey() == USB_TOOL_FUNC && b->IsShown()) return b;
  return nullptr;
}

TEST_F(UsbRemoval, AnArrivedStickGetsItsLetterAndRemoveUsbDeviceEjectsIt) {
  ASSERT_NE(FindObjectById(HUsbMng::kId), nullptr);
  const char letter = 'F';
  ASSERT_EQ(HDrvSymbol::Instance().GetDriveKind(letter), DRIVE_NONE);
  ArriveAt(letter);
  if (HasFatalFailure()) return;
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

  // The imaging parameters' request for the USB probe's patient dialog
  // reaches the probe slots through the USB manager: they halt the imaging
  // and open it over the current exam. OK with a birth date on the exam's
  // day is refused; with a good one it starts the exam with the animal and
  // the imaging with the probe's exam mode.
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));
  DialogStepDriver user(app, {HSUsbProbePatDialog::kObjectId});
  bool frozenWhileOpen = false;
  ProbePatientRoad road("PROBEDOG", 1);
  user.OnNextDialog([&] {
    auto* dialog = dynamic_cast<HSUsbProbePatDialog*>(FindObjectById(HSUsbProbePatDialog::kObjectId));
    ASSERT_NE(dialog, nullptr);
    frozenWhileOpen = Frozen();
    road.Walk(app, dialog, boxes);
  });
  app->SendMail(HUsbMng::kId, USB_MAIL_PROBE_PATIENT, 0, 0);
  ASSERT_TRUE(Eventually([&] { return user.ran && !FindObjectById(HSUsbProbePatDialog::kObjectId); }));
  EXPECT_TRUE(frozenWhileOpen);
  ASSERT_EQ(road.rows.size(), 1u) << "the simulated probe, open";
  EXPECT_EQ(road.rows[0].substr(road.rows[0].find(' ')), " Connected");
  EXPECT_EQ(road.status, "Connect successfully");
  road.ExpectExamStarted(boxes);
  EXPECT_TRUE(Eventually([] { return !Frozen(); })) << "the chosen probe and exam mode image again";
}

std::vector<std::string> UsbRemoval::RemoveTheFirstListed() {
  DialogStepDriver user(app, {HChooseDrvDialog::kId});
  std::vector<std::string> listed;
  user.OnNextDialog([&] {
    auto* dialog = dynamic_cast<HChooseDrvDialog*>(FindObjectById(HChooseDrvDialog::kId));
    ASSERT_NE(dialog, nullptr);
    for (int32_t i = 0; i < dialog->GetCombo()->GetCount(); ++i) listed.push_back(dialog->GetCombo()->GetItemText(i));
    auto* ok = dynamic_cast<HGraphObject*>(dialog->FindChildById(HChooseDrvDialog::kOkId));
    ASSERT_NE(ok, nullptr);
    SetupRoad::ClickCentre(ok);
  });
  // Behind the full bar's arrow the user opens the popup first.
  ReachStatusIcon(USB_TOOL_FUNC);
  if (HasFatalFailure()) return listed;
  SetupRoad::ClickCentre(SysToolBarButton(USB_TOOL_FUNC));
  EXPECT_TRUE(Eventually([&] { return user.ran && !FindObjectById(HChooseDrvDialog::kId); }));
  return listed;
}

// The user's road: the stick's arrival brings the "USB" button; a click on
// it opens "Remove USB Device" with the stick listed, and OK there ejects
// it, so that it leaves the drive table and the button goes. A USB CD/DVD
// drive plugged in (beside the recorder E:) brings the button back; OK for
// it, once the disc side let its disc go, takes the drive off the bus by
// its device node, and the host's word that it went takes the button away.
TEST_F(UsbRemoval, TheUsbButtonOpensRemoveUsbDeviceAndItsOkEjectsTheStick) {
  const char letter = 'F';
  ArriveAt(letter);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(Eventually([] { return UsbButton() != nullptr; }));
  EXPECT_EQ(RemoveTheFirstListed(), std::vector<std::string>{"USB Disk(F:)"});
  EXPECT_EQ(eject.folders, std::vector<std::string>{HHostPath::DriveFolder(letter)});
  EXPECT_EQ(HDrvSymbol::Instance().GetDriveKind(letter), DRIVE_NONE);
  EXPECT_TRUE(Eventually([] { return UsbButton() == nullptr; })) << "no USB storage left: the button goes";

  HSimMmcDrive& drive = HSimMmcDrive::Instance();
  ASSERT_TRUE(drive.Load(root.Path() + "/usbcd.img", PROFILE_CD_R));
  HSimMmcDrive::InstallTransport();
  char cd = 'E';
  while (HDrvSymbol::Instance().GetDriveKind(cd) != DRIVE_NONE) ++cd;
  ASSERT_TRUE(PostOpticalDriveChange(true, "/dev/sr1"));
  EXPECT_TRUE(Eventually([&] { return UsbButton() != nullptr && HDrvSymbol::Instance().GetDriveKind(cd) == DRIVE_RECORDER; }))
      << "a USB CD/DVD drive is USB storage";
  eject.folders.clear();
  EXPECT_EQ(RemoveTheFirstListed(), std::vector<std::string>{std::string("USB CDROM(") + cd + ":)"});
  EXPECT_EQ(eject.folders, std::vector<std::string>{"/dev/sr1"});
  EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front();
  ASSERT_TRUE(PostOpticalDriveChange(false, "/dev/sr1"));
  EXPECT_TRUE(Eventually([&] { return UsbButton() == nullptr && HDrvSymbol::Instance().GetDriveKind(cd) == DRIVE_NONE; }));
  drive.Unload();
  resetScsiTransport();
}

// On the shipped program the writer's resting disc fills the status bar: a
// stick plugged in puts its "USB" icon in the bar's row beside the battery,
// the disc waits behind the arrow, and the icon's click still reaches
// "Remove USB Device", whose OK ejects the stick.
TEST_F(UsbRemovalShipped, TheUsbIconStaysInTheFullBarsRowBesideTheBattery) {
  ArriveInTheFullBar();
  if (HasFatalFailure()) return;
  EXPECT_TRUE(InSysBarRow(USB_TOOL_FUNC));
  EXPECT_TRUE(InSysBarRow(BATTERY_ICON_ITEM));
  EXPECT_FALSE(InSysBarRow(DISC_BUTTON_FUNC));
  ExpectTheIconsRoadEjects();
}

// The icon behind the full bar's arrow: the arrow's popup lists it, its
// click there opens "Remove USB Device" and OK ejects the stick, whose
// icon then goes. (The shipped bar keeps the icon in its row; behind the
// arrow it stands where more icons must be seen than the row holds, which
// the case makes by letting it go among the ordinary ones.)
TEST_F(UsbRemovalShipped, BehindTheArrowTheUsbIconsPopupRoadEjectsTheStick) {
  ArriveInTheFullBar();
  if (HasFatalFailure()) return;
  auto* bar = dynamic_cast<HSysToolBar*>(FindObjectById(SYS_TOOL_BAR_ID));
  ASSERT_NE(bar, nullptr);
  SysToolBarButton(USB_TOOL_FUNC)->SetPlace(HSysIconPlace::kOrdinary);
  bar->Relayout();
  ASSERT_FALSE(InSysBarRow(USB_TOOL_FUNC));
  ExpectTheIconsRoadEjects();
  EXPECT_EQ(bar->GetPopup(), nullptr) << "the popup closed with the click";
}

// The same road with the host's own removal on a stick's real file system
// (a loop-mounted image in the drive folder): OK there syncs and unmounts
// it, and what was on it is on the image.
TEST_F(UsbRemoval, RemoveUsbDeviceUnmountsAMountedStick) {
  const char letter = 'F';
  LoopStick stick(root.Path() + "/stick.img", HHostPath::DriveFolder(letter));
  if (!stick.Ready()) GTEST_SKIP() << stick.Problem();
  SetUsbEjectLayer(nullptr);
  std::ofstream(stick.Folder() + "/IMG0001.txt") << "saved on the stick";
  ArriveAt(letter);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(Eventually([] { return UsbButton() != nullptr; }));
  DialogStepDriver user(app, {HChooseDrvDialog::kId});
  user.OnNextDialog([&] {
    auto* dialog = dynamic_cast<HChooseDrvDialog*>(FindObjectById(HChooseDrvDialog::kId));
    ASSERT_NE(dialog, nullptr);
    auto* ok = dynamic_cast<HGraphObject*>(dialog->FindChildById(HChooseDrvDialog::kOkId));
    ASSERT_NE(ok, nullptr);
    SetupRoad::ClickCentre(ok);
  });
  SetupRoad::ClickCentre(UsbButton());
  ASSERT_TRUE(Eventually([&] { return user.ran && !FindObjectById(HChooseDrvDialog::kId); }));
  EXPECT_FALSE(stick.Mounted());
  EXPECT_EQ(HDrvSymbol::Instance().GetDriveKind(letter), DRIVE_NONE);
  EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front();
  ASSERT_TRUE(stick.Mount());
  std::ifstream back(stick.Folder() + "/IMG0001.txt");
  std::string text;
  std::getline(back, text);
  EXPECT_EQ(text, "saved on the stick");
}


// The pull loses the link and freezes the picture; plugged back (powered
// down, its run word clear, a new device to the host), the imaging
// restarts, the probe is found, opened and selected again, hears the
// program's run word and scans into the live picture.
void UsbRemoval::ExpectScansAgainAfterPullAndPlug(const ProbeClassRecords& c) {
  SCOPED_TRACE(c.name);
  auto* probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
  ASSERT_NE(probe, nullptr);
  HUsbProbeMng* usb = HUsbProbeMng::Existing();
  ASSERT_NE(usb, nullptr);
  const int32_t probeId = usb->GetProbeId(true);
  ASSERT_GT(probeId, 0);
  probe->SetPlugged(false);
  for (const HDeviceRecord& r : c.pulled) ASSERT_TRUE(PostDeviceChange(false, r));
  ASSERT_TRUE(Eventually(Frozen)) << "the pulled probe's picture stays live";
  if (c.closed) {
    EXPECT_TRUE(Eventually([usb] { return usb->IsOpened() == 0; })) << "the pulled probe stays open";
  }
  EXPECT_EQ(HProbeLink::GetInstance().GetLinkType(), 0);

  probe->TakeWriteLog();
  const uint32_t read = probe->FramesRead();
  probe->SetPlugged(true);
  for (const HDeviceRecord& r : c.plugged) ASSERT_TRUE(PostDeviceChange(true, r));
  EXPECT_TRUE(Eventually([&] {
    return !Frozen() && HProbeLink::GetInstance().GetLinkType() == 4 && usb->IsOpened() == 1 &&
           usb->GetProbeId(false) == probeId;
  })) << "frozen " << Frozen() << ", link " << HProbeLink::GetInstance().GetLinkType() << ", opened "
      << usb->IsOpened() << ", probe " << usb->GetProbeId(false);
  EXPECT_TRUE(Eventually([&] { return probe->FramesRead() > read + 3; })) << "the probe is not read again";
  int32_t runWords = 0;
  for (const HSimProbe::RegisterWrite& w : probe->TakeWriteLog())
    if (w.address == HSimProbe::kRegisterBase + 4 * 15 && (w.value & 1) != 0) ++runWords;
  EXPECT_GE(runWords, 1) << "the plugged probe never heard the run word";
  EXPECT_TRUE(Eventually([] { return HImagingStarter::Instance().FramesStored2d() > 0; }));
  const int32_t stored = HImagingStarter::Instance().FramesStored2d();
  EXPECT_TRUE(Eventually([stored] { return HImagingStarter::Instance().FramesStored2d() > stored + 2; }))
      << "the live picture stands still";
}

// The controller probe pulled out and plugged in again.
TEST_F(UsbRemoval, AControllerProbePulledOutAndPluggedBackScansAgain) {
  ASSERT_TRUE(UntilLive());
  HDeviceRecord device;
  ASSERT_TRUE(RecordFromHostEvent("usb", "usb_device", "04b4", "1004", "c1", device));
  ExpectScansAgainAfterPullAndPlug({"the controller probe", {device}, {device}, true});
}

// The other probe classes pulled out and plugged in again in the running
// program, one after the other: the probe driver's own device, a wireless
// probe's storage volume, and a card-reader probe (its disk, then its
// volume). Each scans again; then its first screen, the probe and patient
// dialog, lists it as connected.
TEST_F(UsbRemoval, EveryProbeClassPulledOutAndPluggedBackScansAgain) {
  ASSERT_TRUE(UntilLive());
  const auto interface = [](const std::string& name) {
    HDeviceRecord r;
    r.type = DEVICE_RECORD_INTERFACE;
    r.name = name;
    return r;
  };
  constexpr char kCardLetter = 'K';
  std::filesystem::create_directories(HHostPath::DriveFolder(kCardLetter));
  HDeviceRecord volume;
  volume.type = DEVICE_RECORD_VOLUME;
  volume.unitMask = 1u << (kCardLetter - 'A');
  HDeviceRecord driver;
  ASSERT_TRUE(RecordFromHostEvent("usb", "usb_device", "04b4", "8613", "c2", driver));
  const HDeviceRecord storage = interface("\\\\?\\STORAGE#Volume#{0802270905553}#Probe");
  const HDeviceRecord card = interface("\\\\?\\USBSTOR#Disk&Ven_RealTek&Prod_SD_Flash_Disk#0123456789AB&0#");
  const ProbeClassRecords classes[] = {
      {"the probe driver's device", {driver}, {driver}, false},
      {"a wireless probe's storage volume", {storage}, {storage}, true},
      {"a card-reader probe", {volume, card}, {card, volume}, true},
  };
  for (const ProbeClassRecords& c : classes) ExpectScansAgainAfterPullAndPlug(c);

  // The probe's first screen once it is back: the probe key opens the probe
  // and patient dialog with the probe listed as connected, and its OK
  // images with it again.
  DialogStepDriver user(app, {HSUsbProbePatDialog::kObjectId});
  ProbePatientRoad road("BACKDOG", 1);
  user.OnNextDialog([&] {
    auto* dialog = dynamic_cast<HSUsbProbePatDialog*>(FindObjectById(HSUsbProbePatDialog::kObjectId));
    ASSERT_NE(dialog, nullptr);
    road.Walk(app, dialog, boxes);
  });
  app->SendMail(HUsbMng::kId, USB_MAIL_PROBE_PATIENT, 0, 0);
  ASSERT_TRUE(Eventually([&] { return user.ran && !FindObjectById(HSUsbProbePatDialog::kObjectId); }));
  ASSERT_EQ(road.rows.size(), 1u) << "the plugged-back probe, open";
  EXPECT_EQ(road.rows[0].substr(road.rows[0].find(' ')), " Connected");
  EXPECT_TRUE(Eventually([] { return !Frozen(); })) << "the chosen probe and exam mode image again";
}

}  // namespace
