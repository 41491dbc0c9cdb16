#include "zivudid/application/UltraSys/HProbeIntManager.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "pal/HMonotonicClock.h"
#include "src/kernel/HInterrupt.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/UltraSys/UltraSysIds.h"
#include "zivudid/application/UltraSys/SysCtrl/HFeNotifier.h"
#include "zivudid/application/UltraSys/probedata/HPodAccess.h"
#include "zivudid/application/UltraSys/probedata/HProbeData.h"
#include "zivudid/application/periapp/driver/HBackboneDev.h"
#include "zivudid/application/periapp/usbprobe/HUsbProbeDevice.h"
#include "zivudid/application/periapp/usbprobe/HUsbProbeMng.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "src/kernel/HDeviceMails.h"
#include "src/kernel/HUiObjectIds.h"

namespace {
using namespace UltraSysIds;
constexpr int32_t kWirelessTerminal = WIRELESS_PROBE_ID;
constexpr int32_t kWirelessIdRequest = 659;
constexpr int32_t kWirelessIdRead = 661;
constexpr uint8_t kReopenRequest = 0x80;
// Event bits: 3 the probe key, 2 nothing to do, the rest socket changes.
constexpr uint32_t kEventBits = 0x1FFED;
constexpr uint32_t kProbeKey = 1u << 3;
constexpr uint32_t kQuietEvent = 1u << 2;
constexpr int32_t kSocketZeroOnly = 4;
constexpr int32_t kVolumeKind = 5;
constexpr int32_t kFreezeByKeyKind = 2;

HProbeSocketSelector* g_installed = nullptr;

intptr_t SendFromProbeInt(int32_t receiver, int32_t mail, uint16_t param, intptr_t data) {
  HObject sender;
  return sender.SendMail(receiver, mail, param, data);
}

// Asks the wireless terminal for its probe's id, three times a second apart
// at most; the service setting stands in for an id the terminal lacks.
int32_t WirelessProbeId() {
  for (int32_t attempt = 0; attempt < 3; ++attempt) {
    int32_t id = 0;
    SendFromProbeInt(kWirelessTerminal, kWirelessIdRequest, 0, 0);
    SendFromProbeInt(kWirelessTerminal, kWirelessIdRead, 1, reinterpret_cast<intptr_t>(&id));
    if (const int32_t option = HProbeLink::GetInstance().GetProbeIdOption(); option != 0) id = option;
    if (id != 0) return id;
    if (attempt < 2) HOperationSystem::GetMonotonicClock().SleepMs(1000);
  }
  return 0;
}
}  // namespace

// --------------------------------------------------------------- selector

bool HProbeSocketSelector::Settle() {
  HOperationSystem::GetMonotonicClock().SleepMs(1);
  HOperationSystem::GetMonotonicClock().SleepMs(1);
  return false;
}

HProbeSocketSelector& HProbeSocketSelector::Get() {
  static HProbeSocketSelector fixed;
  return g_installed ? *g_installed : fixed;
}

void HProbeSocketSelector::Install(HProbeSocketSelector* selector) { g_installed = selector; }

int32_t ProbeKindOf(int32_t probeId) { return probeId != 0 ? PodGetProbeTypeHighOf(probeId) : 0; }

bool IsSupportedProbe(int32_t probeId) {
  std::vector<int32_t> known;
  GetPodProbeList(known);
  return probeId != 0 && std::find(known.begin(), known.end(), probeId) != known.end();
}

// --------------------------------------------------------------- link

namespace {
class HImagingProbeLinkHost : public HProbeLinkHost {
 public:
  void LinkLost() override;
  void SelectSocket(int32_t socket) override { HProbeSocketSelector::Get().SelectSocket(socket); }
  void ScanProbes(HProbeLink& link, std::array<int32_t, 3>& ids, uint8_t& multiSocket) override;
  void CloseUsbProbes() override {
    HUsbProbeMng* usb = HUsbProbeMng::Existing();
    if (usb && usb->Device()) usb->Device()->CloseAll();
    HProbeLink& link = HProbeLink::GetInstance();
    if (HProbeLink::IsUsbLink(link.GetLinkType())) link.SetLinkType(0);
  }
  void ReopenUsbProbe(HProbeLink& link) override;
  // The selector's probe of the current socket; without the board (and so
  // without a selector) the one socket holds the probe on the link.
  int32_t CurrentSocketProbeId(HProbeLink& link) override {
    if (HBackboneDev::Instance().IsOpen())
      return HProbeSocketSelector::Get().GetSocketProbeId(link.Sockets().current, 0);
    const int32_t type = link.GetLinkType();
    if (type == 3 || type == 4) {
      HUsbProbeMng* usb = HUsbProbeMng::Existing();
      return usb ? usb->GetProbeId(true) : 0;
    }
    return type != 1 ? WirelessProbeId() : 0;
  }
};

std::atomic<bool> g_imagingStartingUp{false};

void HImagingProbeLinkHost::ReopenUsbProbe(HProbeLink& link) {
  HUsbProbeMng* usb = HUsbProbeMng::Existing();
  if (!usb || usb->IsOpened() == 1 || !usb->Device()) return;
  // A probe pulled out was dropped from the manager's probes; plugged in
  // again it is found again before it is selected, or it never scans.
  usb->BuildProbeList();
  usb->SelectProbe(0, "", 1);
  // A mass-storage probe's terminal hears that its probe is back, unless
  // the imaging is still starting.
  if (link.GetLinkType() == 3 && !HImagingStartUp::Running()) {
    uint8_t request = kReopenRequest;
    SendFromProbeInt(kWirelessTerminal, MAIL_PROBE_PARAMETER, 3, reinterpret_cast<intptr_t>(&request));
  }
}

// Only the application thread tells the probe slots and freezes; a probe
// thread's loss shows there through the link's state.
void HImagingProbeLinkHost::LinkLost() {
  if (!IsApplicationThread()) return;
  SendFromProbeInt(PROBE_SLOTS_ID, PROBE_SLOTS_MAIL_LINK_LOST, 0, 0);
  SendFromProbeInt(IMAGING_SYSTEM_ID, IMAGING_MAIL_FREEZE, 1, 1);
}

void HImagingProbeLinkHost::ScanProbes(HProbeLink& link, std::array<int32_t, 3>& ids, uint8_t& multiSocket) {
  HProbeSockets& sockets = link.Sockets();
  std::vector<int32_t> known;
  GetPodProbeList(known);
  ids = {};
  link.SetState(0);
  HProbeSocketSelector& selector = HProbeSocketSelector::Get();
  int32_t localMode = 0;
  if (HBackboneDev::Instance().IsOpen()) {
    selector.ReadSockets(sockets.ids, sockets.multiSocket, 0);
    sockets.mode = sockets.multiSocket ? selector.GetMode() : 0;
    localMode = sockets.multiSocket ? 2 : 0;
  } else {
    sockets.multiSocket = 1;
    sockets.mode = 2;
    localMode = 2;
    sockets.ids = {};
    const int32_t type = link.GetLinkType();
    if (type == 3 || type == 4) {
      HUsbProbeMng* usb = HUsbProbeMng::Existing();
      sockets.ids[0] = usb ? usb->GetProbeId(true) : 0;
    } else if (type != 1) {
      sockets.ids[0] = WirelessProbeId();
    }
  }
  multiSocket = sockets.multiSocket;
  bool ok = true, volume = false;
  for (size_t i = 0; i < ids.size(); ++i) {
    const int32_t id = sockets.ids[i];
    if (id == 0 || std::find(known.begin(), known.end(), id) == known.end()) continue;
    ids[i] = id;
    const int32_t kind = ProbeKindOf(id);
    if (localMode == 2 && kind == kSocketZeroOnly && i != 0) {
      ok = false;
      ids[i] = 0;
    } else if (kind == kVolumeKind) {
      volume = true;
    }
    if (ids[i] != 0) link.SetState(1);
  }
  HFeNotifier::GetInstance().SendProbeSlotFlag(ok);
  sockets.count = volume ? 4 : 3;
}
}  // namespace

HProbeLinkHost& GetImagingProbeLinkHost() {
  static HImagingProbeLinkHost host;
  return host;
}

// --------------------------------------------------------------- manager

HProbeIntManager::HProbeIntManager() : HObject(nullptr, kObjectId) {
  InstallInterrupt(kInterruptLine, 0, kObjectId, kSelectorInterrupt, 0, 0);
}

HProbeIntManager::~HProbeIntManager() { RemoveInterrupt(kInterruptLine); }

void HProbeIntManager::OnMail(HMessage& record) {
  if (record.mailId == kSelectorInterrupt) {
    HandleSelectorInterrupt();
    return;
  }
  HObject::OnMail(record);
}

void HProbeIntManager::HandleSelectorInterrupt() {
  HProbeSocketSelector& selector = HProbeSocketSelector::Get();
  const uint32_t status = selector.ReadStatus();
  if ((status & kEventBits) == 0) {
    selector.Acknowledge(1);
    return;
  }
  m_frozenAtInterrupt = SendFromProbeInt(IMAGING_SYSTEM_ID, MAIL_IMAGING_STOPPED, 0, 0) != 0;
  if (status & kProbeKey) {
    // The probe's own key toggles freeze on the probes that have one.
    const HProbeSockets& sockets = HProbeLink::GetInstance().Sockets();
    const int32_t id = sockets.ids[static_cast<size_t>(std::clamp(sockets.current, 0, 2))];
    if (ProbeKindOf(id) == kFreezeByKeyKind) SendFromProbeInt(IMAGING_SYSTEM_ID, IMAGING_MAIL_FREEZE, 0, m_frozenAtInterrupt ? 0 : 1);
    return;
  }
  if (status & kQuietEvent) return;
  OnSocketChange();
}

void HProbeIntManager::RefreshSockets() {
  HProbeSockets& sockets = HProbeLink::GetInstance().Sockets();
  HProbeSocketSelector& selector = HProbeSocketSelector::Get();
  m_prevMulti = sockets.multiSocket;
  m_prevIds = sockets.ids;
  sockets.multiSocket = selector.HasSelector();
  if (!m_prevMulti && sockets.multiSocket) {
    selector.Settle();
    selector.SelectSocket(sockets.current);
  }
  if (m_frozenAtInterrupt) {
    selector.ReadSockets(sockets.ids, sockets.multiSocket, 1);
    for (int32_t& id : sockets.ids)
      if (!IsSupportedProbe(id)) id = 0;
  } else {
    const int32_t index = sockets.multiSocket ? std::clamp(sockets.current, 0, 2) : 0;
    const int32_t id = selector.GetSocketProbeId(index, 1);
    sockets.ids[static_cast<size_t>(index)] = IsSupportedProbe(id) ? id : 0;
  }
}

bool HProbeIntManager::CheckSocketChanges() {
  const HProbeSockets& sockets = HProbeLink::GetInstance().Sockets();
  if (!sockets.multiSocket) return false;
  const int32_t mode = HProbeSocketSelector::Get().GetMode();
  bool result = false;
  const int32_t current = std::clamp(sockets.current, 0, 2);
  const int32_t first = m_frozenAtInterrupt ? 0 : current, last = m_frozenAtInterrupt ? 2 : current;
  for (int32_t i = first; i <= last; ++i) {
    result = false;
    const int32_t id = sockets.ids[static_cast<size_t>(i)];
    if (id == 0) continue;
    const int32_t kind = ProbeKindOf(id);
    const bool selectorMode = (mode & 0xE) == 2;
    if ((selectorMode && i != 0 && kind == kSocketZeroOnly) || (!selectorMode && kind != 0)) {
      result = true;
      if (id != m_prevIds[static_cast<size_t>(i)]) {
        HFeNotifier::GetInstance().SendProbeSlotNotice();
        return true;
      }
    }
  }
  return result;
}

void HProbeIntManager::OnSocketChange() {
  RefreshSockets();
  HProbeSocketSelector::Get().Acknowledge(1);
  const bool changed = CheckSocketChanges();
  HProbeLink& link = HProbeLink::GetInstance();
  HProbeSockets& sockets = link.Sockets();
  const int32_t id = sockets.ids[static_cast<size_t>(sockets.multiSocket ? std::clamp(sockets.current, 0, 2) : 0)];
  int32_t outcome = id == 0 ? 0 : (id == sockets.inUse ? 2 : 1);
  if (!sockets.multiSocket && sockets.current != 0) link.SelectSocket(0);
  if (m_frozenAtInterrupt) return;
  if (changed) outcome = 0;
  HFeNotifier& notifier = HFeNotifier::GetInstance();
  if (outcome == 1)
    notifier.SendProbeSlotRequest(static_cast<uint16_t>(sockets.current), id);
  else
    notifier.SendProbeSlotMode(outcome == 0 ? 1 : 0);
}

HImagingStartUp::HImagingStartUp() { g_imagingStartingUp.store(true); }
HImagingStartUp::~HImagingStartUp() { g_imagingStartingUp.store(false); }
bool HImagingStartUp::Running() { return g_imagingStartingUp.load(); }
