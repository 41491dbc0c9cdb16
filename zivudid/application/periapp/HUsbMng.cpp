#include "zivudid/application/periapp/HUsbMng.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "pal/HLog.h"
#include "src/kernel/HInputQueues.h"
#include "src/kernel/HMail.h"
#include "zivudid/application/periapp/usbprobe/HUsbProbeMng.h"
#include "zivudid/application/periapp/HChooseDrvDialog.h"
#include "zivudid/application/periapp/HProbePatDialog.h"
#include "zivudid/application/UltraSys/HProbeSlotManager.h"
#include "zivudid/application/periapp/usbwatch/HDeviceChange.h"
#include "zivudid/application/periapp/usbwatch/HUsbEject.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/peripheral/file/HHostPath.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/periapp/media/HOpticalDiscUI.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/peripheral/OpticalDiscFunc/HDiscPresencePoller.h"
#include "zivudid/peripheral/OpticalDiscFunc/HDiscStatusMng.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"

namespace {

// The poller's thread reaches the application thread only through its queue.
void PostDriveChange(uint16_t arrived, intptr_t unitMask) { PostToAppThread(MAIL_DRIVE_CHANGE, arrived, unitMask); }

// The "USB" tool button's item: its mail opens "Remove USB Device" here.
HFuncItem UsbToolItem() {
  constexpr int32_t kFixedMailKind = 21;
  HFuncItem item;
  item.Set(USB_TOOL_FUNC, kFixedMailKind, 0, HUsbMng::kId, USB_MAIL_REMOVE_DIALOG, 0, 0, 0, "USB", 0, "", 0);
  return item;
}

}  // namespace

namespace {
bool Has(const std::string& name, const char* a, const char* b) {
  return name.find(a) != std::string::npos && name.find(b) != std::string::npos;
}
bool SameClass(const HGuid& a, const HGuid& b) { return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3; }
bool ProbeOpen() {
  HUsbProbeMng* probes = HUsbProbeMng::Existing();
  return probes && probes->GetProbeId(true) > 0;
}
void CloseUsbProbe() {
  if (HUsbProbeMng* probes = HUsbProbeMng::Existing()) probes->DropLostProbe();
}
void Console(const char* line) { HLogLine(HLogLevel::Debug, line); }
// The probe's first screen, as the start opens it for a USB probe.
void PostUsbFunction() { PostUiInput(USB_PROBE_FUNC, UI_CLICK, 0); }
}  // namespace

namespace {
// A CD/DVD drive's interface event waits for the drive's volume: pending
// after the interface came or went, arrived for a coming one.
int32_t g_cdromPending = 0;
int32_t g_cdromArrived = 0;
// A USB CD/DVD drive counts as USB storage for the status area's icon.
bool g_countCdrom = false;
}  // namespace

HUsbMng::HUsbMng(HObject* parent, bool countCdrom) : HObject(parent, kId) {
  g_countCdrom = countCdrom;
  SubscribeMail(MAIL_DRIVE_CHANGE, ANY_SENDER);
  SubscribeMail(DEVICE_MAIL_ARRIVAL, ANY_SENDER);
  SubscribeMail(DEVICE_MAIL_REMOVAL, ANY_SENDER);
  GetFuncItemCatalog().AddItems({UsbToolItem()});
  // The probe slots open the USB probe's patient dialog on this manager's
  // request; the dialog is the application's, above the slots.
  HProbeSlotManager::SetPatientDialogOpener(RunUsbProbePatDialog);
  HDeviceMonitor::Instance().Start();
  RefreshUsbPresence(false);
  DiscPresencePoller& poller = DiscPresencePoller::Instance();
  poller.SetPostHook(PostDriveChange);
  poller.Init();
  poller.Start();
}

HUsbMng::~HUsbMng() {
  DiscPresencePoller& poller = DiscPresencePoller::Instance();
  poller.Stop();
  poller.SetPostHook(nullptr);
  HDeviceMonitor::Instance().Stop();
  HProbeSlotManager::SetPatientDialogOpener(nullptr);
  GetFuncItemCatalog().RemoveItem(USB_TOOL_FUNC);
  UnsubscribeMail(MAIL_DRIVE_CHANGE, ANY_SENDER);
  UnsubscribeMail(DEVICE_MAIL_ARRIVAL, ANY_SENDER);
  UnsubscribeMail(DEVICE_MAIL_REMOVAL, ANY_SENDER);
}

void HUsbMng::OnMail(HMessage& record) {
  if ((record.mailId == DEVICE_MAIL_ARRIVAL || record.mailId == DEVICE_MAIL_REMOVAL) && record.data) {
    // The record is this handler's to free; the other listeners read only
    // the parameter.
    std::unique_ptr<HDeviceRecord> device(reinterpret_cast<HDeviceRecord*>(record.data));
    record.data = 0;
    if (record.mailId == DEVICE_MAIL_ARRIVAL)
      OnDeviceChange(*device);
    else
      OnDeviceRemoval(*device);
    return;
  }
  if (record.mailId == MAIL_DRIVE_CHANGE) {
    OnDriveChange(static_cast<uint32_t>(record.data), record.param == 1);
    return;
  }
  if (record.mailId == USB_MAIL_DRIVE_TABLE && record.data) {
    ScanUsbDrives(reinterpret_cast<UsbDriveEntry*>(record.data));
    return;
  }
  if (record.mailId == USB_MAIL_REMOVE && record.data) {
    record.result = RemoveDrive(*reinterpret_cast<const UsbRemoveChoice*>(record.data)) ? 1 : 0;
    return;
  }
  if (record.mailId == USB_MAIL_PROBE_PATIENT) {
    m_probeSwitch = true;
    SendMail(PROBE_SLOTS_ID, PROBE_MAIL_KEY_EVENT, 0, 255);
    m_probeSwitch = false;
    if (HProbeLink::GetInstance().GetLinkType() == 3) {
      const uint8_t wake = 128;
      SendMail(WIRELESS_PROBE_ID, MAIL_PROBE_PARAMETER, 3, reinterpret_cast<intptr_t>(&wake));
    }
    return;
  }
  if (record.mailId == USB_MAIL_REMOVE_DIALOG) {
    // With no USB drive there is nothing to remove and no dialog.
    UsbDriveEntry table[kUsbDriveEntries];
    ScanUsbDrives(table);
    if (table[0].type < 0) return;
    HChooseDrvDialog dialog(true);
    record.result = dialog.DoModal();
    return;
  }
  HObject::OnMail(record);
}

void HUsbMng::ScanUsbDrives(UsbDriveEntry table[kUsbDriveEntries]) {
  for (int32_t k = 0; k < kUsbDriveEntries; ++k) table[k] = UsbDriveEntry();
  int32_t k = 0;
  for (char letter = 'B'; letter <= 'Z' && k < kUsbDriveEntries; ++letter) {
    const bool usbDisk = HDrvSymbol::Instance().GetDriveKind(letter) == DRIVE_USB;
    const bool usbCdrom = !usbDisk && HHostOpticalDrives::IsOptical(letter);
    if (!usbDisk && !usbCdrom) continue;
    UsbDriveEntry& e = table[k++];
    e.letter = letter;
    if (usbCdrom) {
      e.type = 2;
      Console("USB CDROM Has Detected!\n");
      std::snprintf(e.name, sizeof e.name, "%s", Translate("USB CDROM"));
      continue;
    }
    e.type = 0;
    // Each drive folder is a volume of its own on this host.
    e.diskNumber = letter - 'A';
    std::snprintf(e.name, sizeof e.name, "%s", Translate("USB Disk"));
  }
}

void HUsbMng::RefreshUsbPresence(bool tellAbsence) {
  UsbDriveEntry table[kUsbDriveEntries];
  ScanUsbDrives(table);
  bool found = false;
  for (const UsbDriveEntry& e : table) found = found || e.type == 0 || e.type == 1 || (e.type == 2 && g_countCdrom);
  if (found || tellAbsence) TellUsbStorage(found);
}

bool HUsbMng::RemoveDrive(const UsbRemoveChoice& choice) {
  bool removed = false;
  std::vector<char> gone;
  DiscPresencePoller& poller = DiscPresencePoller::Instance();
  if (choice.kind == 0 && HDrvSymbol::Instance().GetDriveKind(choice.letter) == DRIVE_RECORDER) {
    // The disc side may keep its drive (a disc job holds it): then nothing
    // is said.
    poller.Pause();
    if (SendMail(HOpticalDiscUI::kId, DISC_MAIL_RELEASE_DRIVER, 0, choice.letter) == 0) {
      poller.Resume();
      return false;
    }
    // The drive leaves the table when the host tells that it went.
    const std::string node = HHostOpticalDrives::NodeOf(choice.letter);
    removed = !node.empty() && GetUsbEjectLayer().Eject(node);
  } else if (choice.kind == 0 && HDrvSymbol::Instance().GetDriveKind(choice.letter) == DRIVE_USB) {
    removed = GetUsbEjectLayer().Eject(HHostPath::DriveFolder(choice.letter));
    if (removed) gone.push_back(choice.letter);
  } else if (choice.kind == 1 && choice.value >= 0 && choice.value < 26) {
    UsbDriveEntry table[kUsbDriveEntries];
    ScanUsbDrives(table);
    removed = true;
    for (const UsbDriveEntry& e : table)
      if (e.type >= 0 && e.diskNumber == choice.value) {
        removed = GetUsbEjectLayer().Eject(HHostPath::DriveFolder(e.letter)) && removed;
        gone.push_back(e.letter);
      }
    removed = removed && !gone.empty();
  }
  char optical = 0;
  if (HDrvSymbol::Instance().FindFirstDriveOfKind(optical, DRIVE_RECORDER)) poller.Resume();
  if (!removed) {
    ShowMessageBoxUi(Translate("Failed to remove USB device"), Translate("Information"));
    return false;
  }
  // The drives leave the table and the lists that show them.
  std::vector<uint8_t> indexes;
  for (char letter : gone) {
    HHostPath::SetDriveFolder(letter, "");
    HDrvSymbol& drives = HDrvSymbol::Instance();
    drives.SetDriveKind(letter, DRIVE_NONE);
    drives.SetFsType(letter, Fs_Unknown);
    drives.SetMounted(letter, false);
    indexes.push_back(static_cast<uint8_t>(letter - 'A'));
  }
  if (indexes.empty()) return true;
  PublishMail(DEVICE_MAIL_DRIVES_CHANGED, static_cast<uint16_t>(indexes.size()), reinterpret_cast<intptr_t>(indexes.data()));
  RefreshUsbPresence(true);
  return true;
}

void HUsbMng::OnDriveChange(uint32_t mask, bool arrived) {
  char letter = 0;
  for (int bit = 25; bit >= 0 && !letter; --bit)
    if (mask & (1u << bit)) letter = static_cast<char>('A' + bit);
  if (!letter) return;
  HDrvSymbol& drives = HDrvSymbol::Instance();
  const int32_t kind = drives.GetDriveKind(letter);
  if (kind == DRIVE_NETWORK) return;
  // The host's CD/DVD drives: the USB drives lent a letter, and the
  // recorders of the drive table that did not come over USB (a USB drive
  // pulled out has lost its letter's drive type before its volume goes).
  const uint32_t letterBit = 1u << (letter - 'A');
  const bool cdrom = HHostOpticalDrives::IsOptical(letter) || (kind == DRIVE_RECORDER && !(m_usbOptical & letterBit));
  if (arrived && cdrom && g_cdromPending && g_cdromArrived) {
    // A USB CD/DVD drive just plugged in.
    g_cdromPending = 0;
    m_usbOptical |= letterBit;
    drives.SetDriveKind(letter, DRIVE_RECORDER);
    HDiscStatusMng::GetInstance().SetDriveAttached(letter, true);
    SendMail(HOpticalDiscUI::kId, DEVICE_MAIL_DRIVES_CHANGED, 1 << 8 | 1, reinterpret_cast<intptr_t>(&letter));
  } else if (cdrom) {
    // A disc came or went in a drive already known.
    HDiscStatusMng::GetInstance().SetDiscPresent(letter, arrived);
    SendMail(HOpticalDiscUI::kId, MAIL_DISC_MOUNTED, arrived ? 1 : 0, letter);
    return;
  } else if (arrived) {
    // Hard disks keep their letters; a USB volume whose drive folder is
    // there becomes a mounted USB drive.
    if (kind != DRIVE_NONE && kind != DRIVE_USB) return;
    struct stat st{};
    if (stat(HHostPath::DriveFolder(letter).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    drives.SetDriveKind(letter, DRIVE_USB);
    drives.SetMounted(letter, true);
  }
  if (arrived) {
    drives.SetFsType(letter, Fs_Win32);
    const uint8_t index = static_cast<uint8_t>(letter - 'A');
    PublishMail(DEVICE_MAIL_DRIVES_CHANGED, static_cast<uint16_t>(1 << 8 | 1), reinterpret_cast<intptr_t>(&index));
    RefreshUsbPresence(false);
    return;
  }
  std::vector<uint8_t> indexes;
  for (int bit = 0; bit < 26; ++bit) {
    char l = static_cast<char>('A' + bit);
    if (!(mask & (1u << bit))) continue;
    const int32_t k = drives.GetDriveKind(l);
    if (k == DRIVE_RECORDER) {
      // A USB CD/DVD drive pulled out.
      HDiscStatusMng::GetInstance().SetDriveAttached(l, false);
      m_usbOptical &= ~(1u << bit);
      SendMail(HOpticalDiscUI::kId, DEVICE_MAIL_DRIVES_CHANGED, 1, reinterpret_cast<intptr_t>(&l));
    } else if (k != DRIVE_USB) {
      continue;
    }
    drives.SetDriveKind(l, DRIVE_NONE);
    drives.SetFsType(l, Fs_Unknown);
    drives.SetMounted(l, false);
    indexes.push_back(static_cast<uint8_t>(bit));
  }
  if (indexes.empty()) return;
  PublishMail(DEVICE_MAIL_DRIVES_CHANGED, static_cast<uint16_t>(indexes.size()), reinterpret_cast<intptr_t>(indexes.data()));
  RefreshUsbPresence(true);
}

void HUsbMng::TellUsbStorage(bool present) {
  // The status area's USB icon shows while USB storage is there; the icon
  // shell hands the notice to the parameter layer.
  PublishMail(present ? DEVICE_MAIL_ARRIVAL : DEVICE_MAIL_REMOVAL, present ? 1 : 0, 0);
  PublishMail(present ? USB_MAIL_STORAGE_PRESENT : USB_MAIL_STORAGE_ABSENT, present ? 1 : 0, 0);
}

HUsbIconShell::HUsbIconShell(HObject* parent) : HObject(parent, kId) {
  SubscribeMail(USB_MAIL_STORAGE_PRESENT, ANY_SENDER);
  SubscribeMail(USB_MAIL_STORAGE_ABSENT, ANY_SENDER);
}

HUsbIconShell::~HUsbIconShell() {
  UnsubscribeMail(USB_MAIL_STORAGE_PRESENT, ANY_SENDER);
  UnsubscribeMail(USB_MAIL_STORAGE_ABSENT, ANY_SENDER);
}

void HUsbIconShell::OnMail(HMessage& record) {
  if (record.mailId == USB_MAIL_STORAGE_PRESENT) {
    SendMail(PARAM_LAYER_ID, DEVICE_MAIL_ARRIVAL, 1, 0);
    return;
  }
  if (record.mailId == USB_MAIL_STORAGE_ABSENT) {
    SendMail(PARAM_LAYER_ID, DEVICE_MAIL_REMOVAL, 0, 0);
    return;
  }
  HObject::OnMail(record);
}


// The line, when given, is printed while the imaging is frozen.
void HUsbMng::RestartImaging(const char* line) {
  FreezeImaging();
  if (line) Console(line);
  SendMail(IMAGING_SYSTEM_ID, IMAGING_MAIL_FREEZE, 0, 0);
}

void HUsbMng::FreezeImaging() {
  if (SendMail(IMAGING_SYSTEM_ID, MAIL_IMAGING_STOPPED, 0, 0) == 0) SendMail(IMAGING_SYSTEM_ID, IMAGING_MAIL_FREEZE, 1, 1);
}

void HUsbMng::OnDeviceChange(const HDeviceRecord& d) {
  if (d.type == DEVICE_RECORD_VOLUME) {
    OnDriveChange(d.unitMask, true);
    if (m_pendingStorage > 0) {
      HProbeLink::GetInstance().SetLinkType(0);
      RestartImaging();
      m_pendingStorage = 0;
      PostUsbFunction();
    }
    return;
  }
  if (d.type != DEVICE_RECORD_INTERFACE) return;
  if (d.interfaceClass == kCdromInterfaceClass) {
    g_cdromPending = 1;
    g_cdromArrived = 1;
    DiscPresencePoller::Instance().Resume();
  }
  if (ProbeOpen()) return;
  const std::string& name = d.name;
  if (Has(name, "0123456789AB", "VID_0BDA&PID_4043")) return;
  if (Has(name, "0802270905553", "STORAGE#Volume#")) {
    HProbeLink::GetInstance().SetLinkType(0);
    RestartImaging();
  } else if (Has(name, "0123456789AB&0", "Disk&Ven_RealTek&Prod_SD_Flash_Disk")) {
    ++m_pendingStorage;
  } else if (SameClass(d.interfaceClass, kProbeInterfaceClass)) {
    HProbeLink::GetInstance().SetLinkType(0);
    Console("Usb Probe Insert!\n");
    RestartImaging();
  } else if (SameClass(d.interfaceClass, kCypressInterfaceClass) && !m_probeSwitch) {
    HProbeLink::GetInstance().SetLinkType(0);
    RestartImaging("CY Usb Probe Insert!\n");
    PostUsbFunction();
  }
}

void HUsbMng::OnDeviceRemoval(const HDeviceRecord& d) {
  if (d.type == DEVICE_RECORD_VOLUME) {
    OnDriveChange(d.unitMask, false);
    return;
  }
  if (d.type != DEVICE_RECORD_INTERFACE) return;
  if (d.interfaceClass == kCdromInterfaceClass) {
    g_cdromPending = 1;
    g_cdromArrived = 0;
    char optical = 0;
    if (!HDrvSymbol::Instance().FindFirstDriveOfKind(optical, DRIVE_RECORDER)) DiscPresencePoller::Instance().Pause();
  }
  if (ProbeOpen()) return;
  const std::string& name = d.name;
  if (Has(name, "0802270905553", "STORAGE#Volume#") || Has(name, "0123456789AB&0", "Disk&Ven_RealTek&Prod_SD_Flash_Disk")) {
    Console("Wlan Usb Probe DisInsert!\n");
    HProbeLink::GetInstance().SetLinkType(0);
    CloseUsbProbe();
    FreezeImaging();
    m_pendingStorage = 0;
  } else if (SameClass(d.interfaceClass, kProbeInterfaceClass)) {
    Console("Usb Probe DisInsert!\n");
    HProbeLink::GetInstance().SetLinkType(0);
    // The probe's handle died with it: left open, the manager would count
    // the probe as still there, and plugged in again it would never be
    // opened anew.
    CloseUsbProbe();
  } else if (SameClass(d.interfaceClass, kCypressInterfaceClass)) {
    Console("CY Usb Probe DisInsert!\n");
    HProbeLink::GetInstance().SetLinkType(0);
    CloseUsbProbe();
    FreezeImaging();
  }
}
