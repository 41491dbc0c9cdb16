#include "zivudid/application/UltraSys/Para/HParaCtrl.h"

#include "zivudid/application/UltraSys/Para/HStrEmitRangeLinkage.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "pal/HLog.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Para/HParaDisplay.h"
#include "zivudid/application/UltraSys/Para/HBDspPara.h"
#include "zivudid/application/UltraSys/Para/HBScanPara.h"
#include "zivudid/application/UltraSys/Para/HCScanPara.h"
#include "zivudid/application/UltraSys/Para/HContrastDestructer.h"
#include "zivudid/application/UltraSys/Para/HECGScanPara.h"
#include "zivudid/application/UltraSys/Para/HRestoreDataSet.h"
#include "zivudid/application/UltraSys/Para/HFeExamMode.h"
#include "zivudid/application/UltraSys/Para/HDataParameter.h"
#include "zivudid/application/UltraSys/Para/HFeHolderManager.h"
#include "zivudid/application/UltraSys/Para/HParaDepGraph.h"
#include "zivudid/application/UltraSys/Para/HScanModePara.h"
#include "zivudid/application/UltraSys/Para/HTimeLineScanPara.h"
#include "zivudid/application/UltraSys/Para/HVolumeCaptureFrontEnd.h"
#include "zivudid/component/VolumeImaging/IVolumeRenderInterface.h"
#include "pal/HMonotonicClock.h"
#include "zivudid/application/UltraSys/Para/HCDspPara.h"
#include "zivudid/application/UltraSys/Para/HZivudidDspPara.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"

namespace {

// Parameters whose every change is batched, sorted.
constexpr std::array<int32_t, 49> kAlwaysBatched = {
    3476, 3565, 3579, 3580, 3581, 3585, 3587, 3590, 3591, 3593, 3594, 3595, 3596, 3598, 3604, 3606, 3608,
    3609, 3610, 3611, 3626, 3627, 3628, 3630, 3633, 3634, 3636, 3637, 3639, 3649, 3655, 3657, 3664, 3667,
    3668, 3669, 3670, 3673, 3674, 3678, 3686, 3691, 3696, 3709, 3712, 3715, 3716, 3730, 3731};
// Colour scale, colour point range and colour display range: batched only
// while colour is scanned.
constexpr std::array<int32_t, 3> kColourBatched = {3625, 3645, 3646};
constexpr std::array<int32_t, 4> kColourModes = {2, 8, 10, 18};
// PW gate position, Zivudid focus and the M/D scan line: batched only while
// PW is scanned.
constexpr std::array<int32_t, 3> kPwBatched = {3588, 3597, 3684};
constexpr std::array<int32_t, 3> kPwModes = {5, 7, 10};

template <size_t N>
bool Holds(const std::array<int32_t, N>& ids, int32_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

constexpr int32_t kColourSteer = 3590;
constexpr int32_t kPwSteer = 3598;
constexpr int32_t kColourSteerLinkage = HCStrEmitRangeLinkage::kObjectId;
constexpr int32_t kPwSteerLinkage = HPwStrEmitRangeLinkage::kObjectId;

void LinkParameter(HObject* object, intptr_t node) {
  if (std::strcmp(object->GetClassName(), "HParameter") == 0)
    static_cast<HParameter*>(object)->AddDependency(static_cast<int32_t>(node));
  object->ForEachChild2(LinkParameter, node);
}

void Console(const char* text) { HLogLine(HLogLevel::Debug, text); }

}  // namespace

HParaCtrl::HParaCtrl(HObject* parent, int32_t id) : HObject(parent, id) {
  static_assert(std::is_sorted(kAlwaysBatched.begin(), kAlwaysBatched.end()));
  MakeParameters();
  LinkSubtree();
  // Outside the parameters' graph: they follow finished steering changes.
  m_colourSteerLinkage = new HCStrEmitRangeLinkage(this);
  m_pwSteerLinkage = new HPwStrEmitRangeLinkage(this);
  m_restore = new HRestoreDataSet(this);
  m_volumeRestore = std::make_unique<HVolumeScanRestore>();
  m_enabled = 1;
}

// The capture goes before its front end, both before the other children.
HParaCtrl::~HParaCtrl() {
  m_volumeCapture.reset();
  m_volumeFrontEnd.reset();
}

void HParaCtrl::MakeParameters() {
  // The scan-mode code (0..20) that the batching and the front end follow.
  m_scanMode = new HScanModePara(this);
  m_examMode = new HFeExamMode(this);
  new HBScanPara(this);
  new HBDspPara(this);
  new HCScanPara(this);
  new HCMScanPara(this);
  new HCDspPara(this);
  new HMScanPara(this);
  new HPWScanPara(this);
  new HCWScanPara(this);
  new HDDspPara(this, kZivudidDisplayGroupId);
  new HMDspPara(this);
  new HECGScanPara(this);
  new HContrastDestructer(this);
  new HParaDisplay(this);
  m_volumeFrontEnd = std::make_unique<HVolumeCaptureFrontEnd>(IVolumeRenderInterface::GetInstance());
  m_volumeCapture = std::make_unique<HVolumeCapture>(*m_volumeFrontEnd, IVolumeRenderInterface::GetInstance(),
                                                     HOperationSystem::GetMonotonicClock(), this);
}

void HParaCtrl::LinkSubtree() {
  ForEachChild2(LinkParameter, GetObjectId());
  HParaDepGraph& graph = HParaDepGraph::Instance();
  for (HObject* kept : {m_probe, m_examMode, static_cast<HObject*>(m_scanMode)})
    if (kept) graph.RemoveEdge(kept->GetObjectId(), GetObjectId());
}

bool HParaCtrl::IsBatched(int32_t id, int32_t scanMode) {
  if (std::binary_search(kAlwaysBatched.begin(), kAlwaysBatched.end(), id)) return true;
  if (Holds(kColourBatched, id)) return Holds(kColourModes, scanMode);
  if (Holds(kPwBatched, id)) return Holds(kPwModes, scanMode);
  return false;
}

int32_t HParaCtrl::ReadScanMode() { return static_cast<int32_t>(SendMail(kScanModeId, kScanModeMail, 9, 0)); }

void HParaCtrl::OnChildNotify(HChildMessage& record) {
  if (record.mailId == 4001) {
    const bool batched = m_enabled && IsBatched(record.senderId, ReadScanMode());
    m_openChanges.emplace_back(record.senderId, batched);
    if (batched) BeginParaBatch(record.senderId);
  } else if (record.mailId == 4002) {
    // The end closes what its own begin opened: a scan-mode change between
    // the two must not close a batch that the begin never joined. An end
    // without a begin closes nothing.
    bool opened = false;
    auto it = std::find_if(m_openChanges.rbegin(), m_openChanges.rend(),
                           [&](const std::pair<int32_t, bool>& c) { return c.first == record.senderId; });
    if (it != m_openChanges.rend()) {
      opened = it->second;
      m_openChanges.erase(std::next(it).base());
    }
    if (record.senderId == kColourSteer)
      SendMail(kColourSteerLinkage, ParaCtrlMail::kSteerLinkageUpdate, 0, kColourSteer);
    if (record.senderId == kPwSteer) SendMail(kPwSteerLinkage, ParaCtrlMail::kSteerLinkageUpdate, 0, kPwSteer);
    if (opened) EndParaBatch(record.senderId);
  }
  HObject::OnChildNotify(record);
}

void HParaCtrl::BeginParaBatch(int32_t id) {
  if (++m_batchDepth > 1) return;
  // A change that comes straight to a parameter (a panel knob, a soft key)
  // is in no imaging batch yet: what it changes must reach the views once,
  // at the end of this one.
  if (UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance()) chief->BeginChange();
  SendMail(HOLDER_MANAGER_ID, HolderMail::kBatchOpen, 0, 0);
  HFeParamFacade::BeginDeferredUpdates();
  HFeParamFacade::BeginParaChange();
  NotifyParaBatchBegin(*this);
}

void HParaCtrl::EndParaBatch(int32_t id) {
  if (m_batchDepth <= 0) return;  // never below 0: nothing is open to close
  if (--m_batchDepth > 0) return;
  HFeParamFacade::EndDeferredUpdates();
  SendMail(HOLDER_MANAGER_ID, HolderMail::kBatchClose, 0, 0);
  NotifyParaBatchEnd(*this);
  HFeParamFacade::EndParaChange();
  if (UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance()) chief->EndChange();
}

void HParaCtrl::RestoreAllPara() {
  Console("RestoreAllPara 0 \n");
  // The restore sets the steering afresh: nothing placed before it follows.
  for (HStrEmitRangeLinkage* linkage : {m_colourSteerLinkage, m_pwSteerLinkage})
    if (linkage) linkage->Disable();
  BeginParaBatch(0);
  std::vector<int32_t> list(1000);
  HParaDepGraph& graph = HParaDepGraph::Instance();
  graph.GetDependents(GetObjectId(), list.data(), static_cast<int32_t>(list.size()));
  graph.SetPropagation(false);
  Console("RestoreAllPara 1 \n");
  if (m_scanMode) m_scanMode->ResetToDefault();
  Console("RestoreAllPara 1 1\n");
  for (int32_t i = 1; i <= list[0]; ++i)
    if (HParaDepElem* element = HParaDepGraph::GetElement(list[static_cast<size_t>(i)])) element->ResetToDefault();
  Console("RestoreAllPara 2 \n");
  graph.SetPropagation(true);
  if (m_volumeCapture) m_volumeCapture->RestoreDefaults();
  Console("RestoreAllPara 3 \n");
  if (m_restore) m_restore->SendKeptValues();
  Console("RestoreAllPara 4 \n");
  EndParaBatch(0);
  for (HStrEmitRangeLinkage* linkage : {m_colourSteerLinkage, m_pwSteerLinkage})
    if (linkage) linkage->Init();
}

void HParaCtrl::RestorePresetValues() {
  SendMail(HOLDER_MANAGER_ID, HolderMail::kHoldOutput, 0, 0);
  SendMail(POST_TRANSMITTER_ID, ParaCtrlMail::kPostHoldOutput, 0, 0);
  RestoreAllPara();
  SendMail(HOLDER_MANAGER_ID, HolderMail::kHoldOutput, 0, 1);
  SendMail(POST_TRANSMITTER_ID, ParaCtrlMail::kPostHoldOutput, 0, 1);
}

void HParaCtrl::ClearModeSwitches() {
  struct Switch {
    int32_t object;
    int32_t mail;
  };
  static constexpr Switch kSwitches[] = {{3805, 24487}, {3805, 24488}, {3805, 24501},
                                         {3667, 24452}, {3696, 24365}, {3696, 24361}};
  for (const Switch& s : kSwitches) SendMail(s.object, s.mail, 4, 0);
}

void HParaCtrl::OnMail(HMessage& record) {
  switch (record.mailId) {
    case ParaCtrlMail::kProbeSwitchRestore:
    case ParaCtrlMail::kExamSwitchRestore:
      if (record.data == 0) {
        m_restore->HandleRestorePhase(true, record.mailId);
      } else {
        RestorePresetValues();
        m_restore->HandleRestorePhase(false, record.mailId);
      }
      break;
    case ParaCtrlMail::kVolumeScanKeep:
      if (record.data == 1)
        m_volumeRestore->Save(*this);
      else if (record.data == 0)
        m_volumeRestore->Restore(*this);
      break;
    default:
      HObject::OnMail(record);
      break;
  }
}
