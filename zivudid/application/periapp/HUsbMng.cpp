#include "zivudid/application/periapp/HUsbMng.h"

#include <cstdio>
#include <memory>

#include "src/kernel/HMail.h"
#include "zivudid/application/periapp/usbprobe/HUsbProbeMng.h"
#include "zivudid/application/periapp/usbwatch/HDeviceChange.h"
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

}  // namespace

HUsbMng::HUsbMng(HObject* parent) : HObject(parent, kId) {
  SubscribeMail(MAIL_DRIVE_CHANGE, ANY_SENDER);
  SubscribeMail(DEVICE_MAIL_ARRIVAL, ANY_SENDER);
  SubscribeMail(DEVICE_MAIL_REMOVAL, ANY_SENDER);
  HDeviceMonitor::Instance().Start();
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
  HObject::OnMail(record);
}

void HUsbMng::OnDriveChange(uint32_t mask, bool arrived) {
  char letter = 0;
  for (int bit = 25; bit >= 0 && !letter; --bit)
    if (mask & (1u << bit)) letter = static_cast<char>('A' + bit);
  if (!letter) return;
  // Only the optical drive reports changes so far: its disc came or went.
  if (HDrvSymbol::Instance().GetDriveKind(letter) != DRIVE_RECORDER) return;
  HDiscStatusMng::GetInstance().SetDiscPresent(letter, arrived);
  SendMail(HOpticalDiscUI::kId, MAIL_DISC_MOUNTED, arrived ? 1 : 0, letter);
}

namespace {
bool Has(const std::string& name, const char* a, const char* b) {
  return name.find(a) != std::string::npos && name.find(b) != std::string::npos;
}
bool SameClass(const HGuid& a, const HGuid& b) { return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3; }
bool ProbeOpen() {
  HUsbProbeMng* probes = HUsbProbeMng::Existing();
  return probes && probes->GetProbeId(true) > 0;
}
}  // namespace

void HUsbMng::RestartImaging() {
  if (SendMail(IMAGING_SYSTEM_ID, MAIL_IMAGING_STOPPED, 0, 0) == 0) SendMail(IMAGING_SYSTEM_ID, IMAGING_MAIL_FREEZE, 1, 1);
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
    }
    return;
  }
  if (d.type != DEVICE_RECORD_INTERFACE || ProbeOpen()) return;
  const std::string& name = d.name;
  if (Has(name, "0123456789AB", "VID_0BDA&PID_4043")) return;
  if (Has(name, "0802270905553", "STORAGE#Volume#")) {
    HProbeLink::GetInstance().SetLinkType(0);
    RestartImaging();
  } else if (Has(name, "0123456789AB&0", "Disk&Ven_RealTek&Prod_SD_Flash_Disk")) {
    ++m_pendingStorage;
  } else if (SameClass(d.interfaceClass, kProbeInterfaceClass)) {
    HProbeLink::GetInstance().SetLinkType(0);
    RestartImaging();
  }
}

void HUsbMng::OnDeviceRemoval(const HDeviceRecord& d) {
  if (d.type == DEVICE_RECORD_VOLUME) {
    OnDriveChange(d.unitMask, false);
    return;
  }
  if (d.type != DEVICE_RECORD_INTERFACE || ProbeOpen()) return;
  const std::string& name = d.name;
  if (Has(name, "0802270905553", "STORAGE#Volume#") || Has(name, "0123456789AB&0", "Disk&Ven_RealTek&Prod_SD_Flash_Disk")) {
    HProbeLink::GetInstance().SetLinkType(0);
    if (HUsbProbeMng* probes = HUsbProbeMng::Existing()) probes->DropLostProbe();
    FreezeImaging();
    m_pendingStorage = 0;
  } else if (SameClass(d.interfaceClass, kProbeInterfaceClass)) {
    HProbeLink::GetInstance().SetLinkType(0);
  }
}
