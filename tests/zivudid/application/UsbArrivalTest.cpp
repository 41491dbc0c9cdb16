// A probe plugged in or pulled out, as the host's device monitor reports it,
// reaching the USB manager: each arrival that is a probe's restarts the
// imaging exactly once (a freeze when it was live, then the unfreeze), a
// card reader waits for its volume, other devices leave the imaging alone,
// and a storage probe's or a controller probe's removal freezes without a
// restart. A controller probe and a card reader's volume also post the USB
// function for the probe's first screen; the probe button's own switch of
// a controller probe is no arrival. Each probe change leaves its console
// line.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RecordingEject.h"
#include "src/kernel/HDeviceMails.h"
#include "src/kernel/HInputQueues.h"
#include "src/kernel/HObject.h"
#include "support/AppMailQueue.h"
#include "support/LogCapture.h"
#include "support/TempRoot.h"
#include "zivudid/application/periapp/HUsbMng.h"
#include "zivudid/application/periapp/usbwatch/HDeviceChange.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/application/periapp/media/HOpticalDiscUI.h"
#include "zivudid/application/periapp/usbwatch/HUsbEject.h"
#include "zivudid/peripheral/OpticalDiscFunc/Dvdrw/HScsiCmd.h"
#include "zivudid/peripheral/OpticalDiscFunc/Dvdrw/HSimMmcDrive.h"
#include "zivudid/peripheral/OpticalDiscFunc/HDiscPresencePoller.h"
#include "zivudid/peripheral/OpticalDiscFunc/HDiscStatusMng.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {

// The imaging core as the USB manager sees it: frozen or scanning; a
// freeze stops the scanning, an unfreeze of a frozen core starts it again.
class ArrivalImagingCore : public HObject {
 public:
  explicit ArrivalImagingCore(HObject* parent) : HObject(parent, IMAGING_SYSTEM_ID) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == IMAGING_MAIL_FROZEN_QUERY) {
      r.result = frozen ? 1 : 0;
      return;
    }
    if (r.mailId != IMAGING_MAIL_FREEZE) return;
    const bool freeze = r.param != 0;
    if (freeze && !frozen) ++stops;
    if (!freeze && frozen) ++starts;
    frozen = freeze;
  }
  bool frozen = false;
  int32_t stops = 0, starts = 0;
};

HDeviceRecord InterfaceRecord(const std::string& name, const HGuid& kind = HGuid{}) {
  HDeviceRecord r;
  r.type = DEVICE_RECORD_INTERFACE;
  r.name = name;
  r.interfaceClass = kind;
  return r;
}

HDeviceRecord VolumeRecord(char letter) {
  HDeviceRecord r;
  r.type = DEVICE_RECORD_VOLUME;
  r.unitMask = 1u << (letter - 'A');
  return r;
}

HDeviceRecord HostUsbRecord(const char* vendor, const char* product, const char* serial) {
  HDeviceRecord r;
  EXPECT_TRUE(RecordFromHostEvent("usb", "usb_device", vendor, product, serial, r)) << vendor << ":" << product;
  return r;
}

// The probe slots, which may see a controller probe come while they handle
// the probe button.
class ProbeSlotsStandIn : public HObject {
 public:
  explicit ProbeSlotsStandIn(HObject* parent) : HObject(parent, PROBE_SLOTS_ID) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == PROBE_MAIL_KEY_EVENT && onKey) onKey();
  }
  std::function<void()> onKey;
};

std::vector<int32_t> PostedUiItems() {
  std::vector<int32_t> items;
  HStandardUi ui;
  while (PopUiInput(ui)) items.push_back(ui.itemId);
  return items;
}

class UsbArrival : public ::testing::Test {
 protected:
  static constexpr char kStickLetter = 'G';
  // Posts the change as the monitor does and hands the USB manager what the
  // application thread would publish to it.
  void Change(bool arrived, const HDeviceRecord& record) {
    ASSERT_TRUE(PostDeviceChange(arrived, record));
    Deliver();
  }
  void Deliver() {
    for (const HMessage& m : queue.Drain()) {
      if (m.mailId == DEVICE_MAIL_ARRIVAL || m.mailId == DEVICE_MAIL_REMOVAL || m.mailId == MAIL_DRIVE_CHANGE) {
        root.SendMail(HUsbMng::kId, m.mailId, m.param, m.data);
      } else if (m.mailId == DEVICE_MAIL_PORT_ARRIVAL || m.mailId == DEVICE_MAIL_PORT_REMOVAL) {
        delete reinterpret_cast<HDeviceRecord*>(m.data);
      }
    }
  }
  // The ids are this case's before its objects take theirs.
  struct FreshIds {
    FreshIds() { ResetObjectIds(); }
    // The drive table outlives the case: the stick's letter is free again
    // for the cases after it, whatever this one left.
    ~FreshIds() {
      HDrvSymbol::Instance().SetDriveKind(kStickLetter, DRIVE_NONE);
      HDrvSymbol::Instance().SetMounted(kStickLetter, false);
      ResetObjectIds();
    }
  } ids;
  TempRoot tempRoot;
  AppMailQueue queue;
  HObject root;
  ArrivalImagingCore core{&root};
  ProbeSlotsStandIn slots{&root};
  HUsbMng usb{&root, true};
};

TEST_F(UsbArrival, AProbesArrivalRestartsTheImagingOnceAndOtherDevicesLeaveItAlone) {
  const char stickLetter = kStickLetter;
  std::filesystem::create_directories(HHostPath::DriveFolder(stickLetter));
  const std::string volumeName = "\\\\?\\STORAGE#Volume#{0802270905553}#Probe";
  const std::string readerName = "\\\\?\\USBSTOR#Disk&Ven_RealTek&Prod_SD_Flash_Disk#0123456789AB&0#";
  struct Step {
    bool arrived;
    HDeviceRecord record;
  };
  const std::vector<int32_t> usbFunction = {USB_PROBE_FUNC};
  const std::vector<int32_t> nothing;
  const struct {
    const char* what;
    bool frozenBefore;
    std::vector<Step> steps;
    int32_t stops, starts;
    bool frozenAfter;
    bool linkReset;
    const char* console;
    const std::vector<int32_t>& posted;
    bool duringProbeButton;
  } cases[] = {
      {"the probe's device while live", false, {{true, HostUsbRecord("04b4", "8613", "p1")}}, 1, 1, false, true,
       "Usb Probe Insert!\n", nothing, false},
      {"the probe's device while frozen", true, {{true, HostUsbRecord("04b4", "8613", "p1")}}, 0, 1, false, true,
       "Usb Probe Insert!\n", nothing, false},
      {"a storage probe's volume", false, {{true, InterfaceRecord(volumeName)}}, 1, 1, false, true, "", nothing, false},
      {"a card reader waits for its volume, and only its first",
       false,
       {{true, InterfaceRecord(readerName)}, {true, VolumeRecord(stickLetter)}, {true, VolumeRecord(stickLetter)}},
       1,
       1,
       false,
       true,
       "",
       usbFunction,
       false},
      {"a controller probe while live", false, {{true, HostUsbRecord("04b4", "1004", "c1")}}, 1, 1, false, true,
       "CY Usb Probe Insert!\n", usbFunction, false},
      {"a controller probe while frozen", true, {{true, HostUsbRecord("04b4", "1004", "c1")}}, 0, 1, false, true,
       "CY Usb Probe Insert!\n", usbFunction, false},
      {"a controller probe during the probe button", false, {{true, HostUsbRecord("04b4", "1004", "c1")}}, 0, 0, false,
       false, "", nothing, true},
      {"the probe's own card reader device is no probe", false, {{true, HostUsbRecord("0bda", "4043", "0123456789AB")}},
       0, 0, false, false, "", nothing, false},
      {"another USB device", false, {{true, HostUsbRecord("046d", "c077", "m1")}}, 0, 0, false, false, "", nothing, false},
      {"a stick's volume", false, {{true, VolumeRecord(stickLetter)}}, 0, 0, false, false, "", nothing, false},
      {"and its volume gone", false, {{false, VolumeRecord(stickLetter)}}, 0, 0, false, false, "", nothing, false},
      {"the probe's device pulled out", false, {{false, HostUsbRecord("04b4", "8613", "p1")}}, 0, 0, false, true,
       "Usb Probe DisInsert!\n", nothing, false},
      {"a storage probe pulled out freezes for good", false, {{false, InterfaceRecord(volumeName)}}, 1, 0, true, true,
       "Wlan Usb Probe DisInsert!\n", nothing, false},
      {"a controller probe pulled out freezes for good", false, {{false, HostUsbRecord("04b4", "1004", "c1")}}, 1, 0,
       true, true, "CY Usb Probe DisInsert!\n", nothing, false},
  };
  PostedUiItems();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    core.frozen = c.frozenBefore;
    core.stops = core.starts = 0;
    HProbeLink::GetInstance().SetLinkType(3);
    LogCapture console;
    const auto run = [&] {
      for (const Step& s : c.steps) Change(s.arrived, s.record);
    };
    if (c.duringProbeButton) {
      slots.onKey = run;
      root.SendMail(HUsbMng::kId, USB_MAIL_PROBE_PATIENT, 3, 0);
      slots.onKey = nullptr;
    } else {
      run();
    }
    EXPECT_EQ(core.stops, c.stops);
    EXPECT_EQ(core.starts, c.starts);
    EXPECT_EQ(core.frozen, c.frozenAfter);
    EXPECT_EQ(HProbeLink::GetInstance().GetLinkType(), c.linkReset ? 0 : 3) << "the link the probe is looked for on";
    EXPECT_EQ(console.Take(), c.console);
    EXPECT_EQ(PostedUiItems(), c.posted);
  }
  EXPECT_EQ(HDrvSymbol::Instance().GetDriveKind(stickLetter), DRIVE_NONE);
  HProbeLink::GetInstance().SetLinkType(0);
}

// The disc side of the status area as the USB manager sees it: what it is
// told, and its answer to a drive's removal.
class DiscSideStandIn : public HObject {
 public:
  explicit DiscSideStandIn(HObject* parent) : HObject(parent, HOpticalDiscUI::kId) {}
  void OnMail(HMessage& r) override {
    // Mail 46 carries a pointer to the drive's letter, the others the letter.
    const intptr_t letter = r.mailId == DEVICE_MAIL_DRIVES_CHANGED ? *reinterpret_cast<const char*>(r.data) : r.data;
    told.push_back({r.mailId, r.param, letter});
    if (r.mailId == DISC_MAIL_RELEASE_DRIVER) r.result = releases ? 1 : 0;
  }
  struct Told {
    int32_t mail;
    uint16_t param;
    intptr_t letter;
    bool operator==(const Told&) const = default;
  };
  std::vector<Told> Take() { return std::exchange(told, {}); }
  std::vector<Told> told;
  bool releases = false;
};

// What is published for the lists of drives and the USB icon.
class DriveListener : public HObject {
 public:
  explicit DriveListener(HObject* parent) : HObject(parent, HObject::AutoId{}) {
    for (int32_t m : kMails) SubscribeMail(m, ANY_SENDER);
  }
  ~DriveListener() override {
    for (int32_t m : kMails) UnsubscribeMail(m, ANY_SENDER);
  }
  void OnMail(HMessage& r) override {
    if (r.mailId == DEVICE_MAIL_DRIVES_CHANGED)
      heard.push_back("46 " + std::to_string(r.param) + " " + std::to_string(*reinterpret_cast<const uint8_t*>(r.data)));
    else
      heard.push_back(std::to_string(r.mailId));
  }
  std::vector<std::string> Take() { return std::exchange(heard, {}); }
  static constexpr int32_t kMails[] = {DEVICE_MAIL_DRIVES_CHANGED, USB_MAIL_STORAGE_PRESENT, USB_MAIL_STORAGE_ABSENT};
  std::vector<std::string> heard;
};

// A USB CD/DVD drive plugged in, as the host's monitor reports its block
// device: the drive gets the first free letter, joins the drive table as an
// optical drive, the disc side hears of it and the disc presence poller
// watches it; its disc coming and going reaches the disc side; "Remove USB
// Device" asks the disc side first and leaves the drive alone when it
// refuses; pulled out, the drive leaves the table and the poller rests.
TEST_F(UsbArrival, AUsbDiscDriveComesWithItsDiscAndGoes) {
  DiscSideStandIn discSide(&root);
  DriveListener lists(&root);
  RecordingEject eject;
  SetUsbEjectLayer(&eject);
  HSimMmcDrive& drive = HSimMmcDrive::Instance();
  ASSERT_TRUE(drive.Load(tempRoot.Path() + "/usbcd.img", PROFILE_CD_R));
  HSimMmcDrive::InstallTransport();
  DiscPresencePoller& poller = DiscPresencePoller::Instance();
  ASSERT_EQ(poller.GetState(), DiscPresencePoller::PAUSED) << "no optical drive yet";
  char letter = 'E';
  while (HDrvSymbol::Instance().GetDriveKind(letter) != DRIVE_NONE) ++letter;
  const intptr_t index = letter - 'A';

  // A class that differs from the CD/DVD drive's in its last bytes only is
  // another (the disks' differs in its first word).
  HGuid lastBytes = kCdromInterfaceClass, disks = kCdromInterfaceClass;
  lastBytes.data4[7] ^= 1;
  disks.data1 = 0x53F56307;
  for (const HGuid& other : {lastBytes, disks}) Change(true, InterfaceRecord("/dev/sr1", other));
  EXPECT_EQ(poller.GetState(), DiscPresencePoller::PAUSED);

  LogCapture console;
  ASSERT_TRUE(PostOpticalDriveChange(true, "/dev/sr1"));
  Deliver();
  EXPECT_EQ(HDrvSymbol::Instance().GetDriveKind(letter), DRIVE_RECORDER);
  EXPECT_TRUE(HDrvSymbol::Instance().IsMounted(letter));
  EXPECT_EQ(discSide.Take(), (std::vector<DiscSideStandIn::Told>{{DEVICE_MAIL_DRIVES_CHANGED, 257, letter}}));
  EXPECT_EQ(lists.Take(), (std::vector<std::string>{"46 257 " + std::to_string(index), "4505"}))
      << "a USB CD/DVD drive counts as USB storage";
  EXPECT_EQ(console.Take(), "USB CDROM Has Detected!\n");
  EXPECT_EQ(poller.GetState(), DiscPresencePoller::POLLING);

  // The disc in the drive, out, and in again, as the poller finds it.
  for (bool in : {true, false, true}) {
    SCOPED_TRACE(in ? "disc in" : "disc out");
    drive.SetRemoved(!in);
    poller.Check();
    Deliver();
    EXPECT_EQ(discSide.Take(), (std::vector<DiscSideStandIn::Told>{{MAIL_DISC_MOUNTED, in ? uint16_t{1} : uint16_t{0}, letter}}));
    EXPECT_EQ(HDiscStatusMng::GetInstance().IsDiscPresent(), in);
  }

  // "Remove USB Device": the disc side keeps the drive, then lets it go;
  // the drive goes off the bus by its device node.
  UsbDriveEntry table[kUsbDriveEntries];
  HUsbMng::ScanUsbDrives(table);
  EXPECT_EQ(table[0].type, 2);
  EXPECT_EQ(table[0].letter, letter);
  for (bool releases : {false, true}) {
    SCOPED_TRACE(releases ? "released" : "kept");
    discSide.releases = releases;
    UsbRemoveChoice choice;
    choice.letter = letter;
    choice.kind = 0;
    choice.value = 255;
    EXPECT_EQ(root.SendMail(HUsbMng::kId, USB_MAIL_REMOVE, 0, reinterpret_cast<intptr_t>(&choice)), releases ? 1 : 0);
    EXPECT_EQ(discSide.Take(), (std::vector<DiscSideStandIn::Told>{{DISC_MAIL_RELEASE_DRIVER, 0, letter}}));
    EXPECT_EQ(eject.folders, releases ? std::vector<std::string>{"/dev/sr1"} : std::vector<std::string>{});
    EXPECT_EQ(poller.GetState(), DiscPresencePoller::POLLING) << "the poller watches on while the drive is listed";
    EXPECT_EQ(HDrvSymbol::Instance().GetDriveKind(letter), DRIVE_RECORDER) << "the drive leaves when the host says";
  }

  ASSERT_TRUE(PostOpticalDriveChange(false, "/dev/sr1"));
  Deliver();
  EXPECT_EQ(HDrvSymbol::Instance().GetDriveKind(letter), DRIVE_NONE);
  EXPECT_EQ(discSide.Take(), (std::vector<DiscSideStandIn::Told>{{DEVICE_MAIL_DRIVES_CHANGED, 1, letter}}));
  EXPECT_EQ(lists.Take(), (std::vector<std::string>{"46 1 " + std::to_string(index), "4506"}));
  EXPECT_EQ(poller.GetState(), DiscPresencePoller::PAUSED);
  EXPECT_FALSE(PostOpticalDriveChange(false, "/dev/sr1")) << "a drive gone once";

  SetUsbEjectLayer(nullptr);
  drive.Unload();
  resetScsiTransport();
}

}  // namespace
