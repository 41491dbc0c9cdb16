#pragma once
// The USB device manager (object 4322). A probe plugged in restarts the
// imaging (a freeze, then an unfreeze, so that scanning starts anew with the
// probe); one pulled out leaves it frozen. A controller probe's arrival and
// a card-reader probe's volume also post the USB function, which opens the
// probe's first screen. Device changes come as mails 44 and 45 from the
// host's device monitor. It also serves disc changes: it
// owns the disc presence poller, whose changes reach it as mail 94 (data
// the drive's unit mask, parameter 1 a disc came, 0 it went); it mounts or
// unmounts the disc through the disc status service and tells the disc
// side of the status area (mail 76 to object 4320). A USB CD/DVD drive
// plugged in joins the drive table as an optical drive and wakes the
// poller; the disc side hears of it coming and going (mail 46), and is
// asked before its removal (mail 4509). A USB volume's arrival
// makes its drive folder a mounted USB drive; "Remove USB Device" (mail
// 4510 opens it) asks for a removal (mail 4503): the drive is synced,
// unmounted and taken off the bus, and leaves the drive table.
#include <cstdint>

#include "src/kernel/HDeviceMails.h"
#include "src/kernel/HObject.h"
#include "src/kernel/HUiObjectIds.h"

struct HDeviceRecord;

constexpr int32_t MAIL_DRIVE_CHANGE = 94;
constexpr int32_t USB_MAIL_REMOVE = 4503;
constexpr int32_t USB_MAIL_DRIVE_TABLE = 4504;
// Opens the removal dialog.
constexpr int32_t USB_MAIL_REMOVE_DIALOG = 4510;
// Published: USB storage is there (parameter 1), or the last of it went.
constexpr int32_t USB_MAIL_STORAGE_PRESENT = 4505;
constexpr int32_t USB_MAIL_STORAGE_ABSENT = 4506;

// A drive the removal dialog can offer.
struct UsbDriveEntry {
  // -1 nothing, 0 removable volume, 1 fixed volume on the USB bus, 2 CD-ROM.
  int32_t type = -1;
  char name[64] = {};
  char letter = 0;
  int32_t diskNumber = -1;
  int32_t shared = 0;
};
constexpr int32_t kUsbDriveEntries = 26;

// The removal the dialog asks for.
struct UsbRemoveChoice {
  char letter = ' ';
  // -1 nothing chosen, 0 one volume by its letter, 1 a whole disk by its number.
  int32_t kind = -1;
  int32_t value = -1;
};

class HUsbMng : public HObject {
 public:
  static constexpr int32_t kId = USB_MANAGER_ID;
  // countCdrom: a USB CD/DVD drive counts as USB storage for the icon.
  HUsbMng(HObject* parent, bool countCdrom);
  ~HUsbMng() override;
  const char* GetClassName() const override { return "UsbMng"; }
  void OnMail(HMessage& record) override;
  // A volume change of the drives in the mask; the highest letter counts.
  void OnDriveChange(uint32_t mask, bool arrived);
  void OnDeviceChange(const HDeviceRecord& record);
  void OnDeviceRemoval(const HDeviceRecord& record);
  int32_t PendingProbeStorage() const { return m_pendingStorage; }
  // The USB drives of the drive table, entry k for the k-th.
  static void ScanUsbDrives(UsbDriveEntry table[kUsbDriveEntries]);
  // True when the drive went; otherwise the failure box was shown.
  bool RemoveDrive(const UsbRemoveChoice& choice);

 private:
  void RestartImaging(const char* line = nullptr);
  void FreezeImaging();
  void TellUsbStorage(bool present);
  // Tells the status area that USB storage is there, and also that none is
  // when asked to.
  void RefreshUsbPresence(bool tellAbsence);
  int32_t m_pendingStorage = 0;
  // Set while the probe slots handle the probe button (mail 4502): their
  // own switch of a controller probe is no arrival to restart for.
  bool m_probeSwitch = false;
  // The letters of the USB CD/DVD drives in the drive table (bit 0 = A).
  uint32_t m_usbOptical = 0;
};

// The status area's USB icon shell (object 358): the USB manager's storage
// notices become the parameter layer's USB button (mail 44 with parameter
// 1 adds it, mail 45 with parameter 0 removes it).
class HUsbIconShell : public HObject {
 public:
  static constexpr int32_t kId = 358;
  explicit HUsbIconShell(HObject* parent);
  ~HUsbIconShell() override;
  const char* GetClassName() const override { return "HUsbIconShell"; }
  void OnMail(HMessage& record) override;
};
