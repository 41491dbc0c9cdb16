
#include "zivudid/component/imaging/dispmode/HMBModeStates.h"

#include <initializer_list>

#include "zivudid/application/UltraSys/Para/HFeParaTransmitter.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/imaging/dispmode/HDispModeContext.h"
#include "zivudid/component/imaging/dispmode/HDispModeIds.h"
#include "zivudid/component/imaging/dispmode/HDispModeRes.h"
#include "zivudid/component/imaging/dispmode/HDualMBModeStates.h"
#include "zivudid/component/imaging/dispmode/HImgParaTransmitter.h"
#include "zivudid/component/imaging/dispmode/HModeSteps.h"
#include "zivudid/framework/arch/HUICenter.h"

namespace {
using namespace DispModeIds;
using ModeSteps::ForEach;
using ModeSteps::HoldsData;
constexpr int32_t kMBLayoutKind = 6, kMBLayoutClass = 5;

constexpr ModeSteps::HModeWindows kMBFormats[] = {{"MB_BWin", "MB_MWin", "MB_EcgWin"},
                                {"MBUp11Win", "MBDown11Win", "MBDown11EcgWin"},
                                {"MBUp12Win", "MBDown12Win", "MBDown12EcgWin"}};

// What a pair of the dual display shows when it carries on the sub-state's side.
int32_t DualKindOf(HMBStateBase::Side side) {
  if (side == HMBStateBase::Side::kM) return HDualMBModeBase::kM;
  if (side == HMBStateBase::Side::kB) return HDualMBModeBase::kB;
  return HDualMBModeBase::kMB;
}
}  // namespace

// ------------------------------------------------------------ shared steps

namespace {
constexpr int32_t kMTraceMaskedItems[] = {0xD04A, 0xD010, 0xD078, 0xD092, 0xD14B};
}  // namespace

void HModeFuncMask::Register(HDispModeContext& c, const void* owner, const int32_t* items, int32_t count) {
  Release(c);
  m_request = HMaskFuncReqParam{static_cast<const HObject*>(owner), items, count, 0};
  c.SendMail(UI_CENTER_ID, UI_MAIL_PUSH_MASK, 0, reinterpret_cast<intptr_t>(&m_request));
  m_on = true;
}

void HModeFuncMask::Release(HDispModeContext& c) {
  // The request is removed by its owner, which is what the UI centre takes.
  if (m_on) c.SendMail(UI_CENTER_ID, UI_MAIL_POP_MASK, 0, reinterpret_cast<intptr_t>(m_request.owner));
  m_on = false;
}

void HMTraceMask::Register(HDispModeContext& c, const void* owner) {
  HModeFuncMask::Register(c, owner, kMTraceMaskedItems, 5);
}

namespace {
// The colour keys change the flow maps of the image named.
void SelectColourTarget(int32_t target) {
  if (auto* colour = dynamic_cast<HColorMsgTransmitter*>(FindObjectById(HColorMsgTransmitter::kObjectId)))
    colour->SelectTarget(target);
}
}  // namespace

void FollowMTrace(HDispModeRes& r, const HModeImage* m) {
  r.Trace()->Write("ColourTarget M");
  SelectColourTarget(HColorMsgTransmitter::kM);
  HImgParaBackup& backup = GetImgParaBackup();
  backup.CarryLinesFromB(backup.m, m);
}

void LeaveMTrace(HDispModeRes& r) {
  r.Trace()->Write("ColourTarget B");
  SelectColourTarget(HColorMsgTransmitter::kB);
  HImgParaBackup& backup = GetImgParaBackup();
  backup.CarryLinesToB(backup.m);
}

HMBStateBase::HMBStateBase(HNestedState* parent, int32_t id, HDispModeContext& context, HDispModeRes& res,
                           int32_t index, Side side)
    : HDispModeState(parent, id, context, res), m_index(index), m_side(side) {}

HModeImage* HMBStateBase::B() const { return Res().GetBImg(m_index); }
HModeImage* HMBStateBase::M() const { return Res().GetMImg(m_index); }
HModeImage* HMBStateBase::Ecg() const { return Res().GetEcgImg(m_index); }
HModeImage* HMBStateBase::AM() const { return Res().GetAMImg(m_index); }
HModeImage* HMBStateBase::ZN() const { return Res().GetZoomNaviImg(); }
HModeCinePartition* HMBStateBase::BPart() const { return Res().GetBCCineMemory()->GetPartition(m_index); }
HModeCinePartition* HMBStateBase::MPart() const { return Res().GetMCineMemory()->GetPartition(m_index); }
HModeCinePartition* HMBStateBase::EcgPart() const { return Res().GetEcgCineMemory()->GetPartition(m_index); }
HModeCinePartition* HMBStateBase::AMPart() const { return Res().GetAMCineMemory()->GetPartition(m_index); }
HMBPairImages HMBStateBase::Pair() const {
  return HMBPairImages{B(), M(), Ecg(), AM(), BPart(), MPart(), EcgPart(), AMPart()};
}
bool HMBStateBase::Frozen() const { return Context().IsFrozen(); }

void HMBStateBase::PlaceModeImages() {
  HDispModeContext& c = Context();
  c.DeactivateAllImages();
  const int32_t format = c.GetMbDispFormat();
  const bool shown = format >= 0 && format <= 2;
  const bool bothLive = m_side == Side::kBoth || m_side == Side::kM;
  float bScale = 0.0f, mScale = 0.0f;
  if (format == 0) {
    bScale = mScale = 1.0f;
  } else if (format == 1) {
    bScale = bothLive ? 0.5f : ModeSteps::HeightRatio("MBUp11Win");
    mScale = bothLive ? 0.5f : ModeSteps::HeightRatio("MBDown11Win");
  } else if (format == 2) {
    bScale = ModeSteps::HeightRatio("MBUp12Win");
    mScale = 2.0f / 3.0f;
  }
  if (shown) ModeSteps::PlaceWindow(Ecg(), kMBFormats[format].ecg);
  B()->SetZoomScale(bScale);
  // The sub-states take the B image's own settings again at its new size.
  if (m_side != Side::kParent) Res().Trace()->Write(B()->GetName() + ".ApplyParaRec own");
  if (shown)
    ModeSteps::PlaceWindow(B(), kMBFormats[format].picture);
  else
    B()->SetWindow(0, 0, 0, 0);
  B()->SetActive(true);
  M()->SetHeightScale(mScale);
  if (shown)
    ModeSteps::PlaceWindow(M(), kMBFormats[format].strip);
  else
    M()->SetWindow(0, 0, 0, 0);
  M()->SetActive(true);
  Ecg()->SetScale(1.0f, mScale);
}

void HMBStateBase::AnnounceLayout() {
  HDispModeContext& c = Context();
  m_layout.slots[0] = kMBLayoutKind;
  m_layout.slots[1] = M()->GetObjectId();
  m_layout.slots[2] = B()->GetObjectId();
  m_layout.slots[3] = ModeSteps::kCwImage;
  m_layout.slots[4] = ModeSteps::kPwImage;
  m_layout.slots[5] = c.GetMbDispFormat();
  m_layout.slots[6] = 0;
  c.AnnounceFormat(m_layout);
  c.LayoutClass() = kMBLayoutClass;
}

void HMBStateBase::SetTriggerChannels(bool fromCine) {
  const HModeCinePartition* ecg = EcgPart();
  const int32_t channel = fromCine ? ModeSteps::FrozenTriggerChannel(ecg) : ModeSteps::LiveTriggerChannel(Ecg());
  B()->SetTriggerChannel(channel);
  ZN()->SetTriggerChannel(channel);
}

void HMBStateBase::ShowFrames(bool bOnlyWhenLinked) {
  B()->GetCinePlayer().ShowCurrentFrame();
  if (!bOnlyWhenLinked || !Context().AreCinesLinked(B(), M())) M()->GetCinePlayer().ShowCurrentFrame();
}

// ------------------------------------------------------------------ parent

void HMBMode::AttachModeCines() {
  Context().DetachAllCines();
  B()->SetCineObject(BPart());
  ZN()->SetCineObject(BPart());
  Ecg()->SetCineObject(EcgPart());
  M()->SetCineObject(MPart());
  AM()->SetCineObject(AMPart());
}

void HMBMode::ApplyCineParams() {
  HDispModeRes& r = Res();
  B()->ApplyCineParaRec(BPart());
  ZN()->ApplyCineParaRec(BPart());
  r.Trace()->Write("CopyBCParams ZN<-" + B()->GetName());
  M()->ApplyCineParaRec(MPart());
  if (EcgPart()) Ecg()->ApplyCineParaRec(EcgPart());
  B()->RefreshBackEnd();
}

void HMBMode::OnEnter(HNestedStateContext&) {
  HDispModeContext& c = Context();
  HDispModeRes& r = Res();
  if (Frozen()) {
    SetTriggerChannels(true);
    AttachModeCines();
    PlaceModeImages();
    ApplyCineParams();
    FollowMTrace(r, M());
    ShowFrames(true);
    AnnounceLayout();
  } else {
    if (r.GetBCCineMemory()->SetPartitionCount(1)) c.UnlinkBCines();
    if (r.GetMCineMemory()->SetPartitionCount(1)) c.UnlinkMCines();
    if (r.GetEcgCineMemory()->SetPartitionCount(1)) c.UnlinkEcgCines();
    AttachModeCines();
    PlaceModeImages();
    FollowMTrace(r, M());
  }
  c.SendMail(MB_FORMAT_PARA_ID, MB_FORMAT_MAIL, kSetOp, c.GetMbDispFormat());
  m_mask.Register(c, this);
}

void HMBMode::OnExit(HNestedStateContext&) {
  m_mask.Release(Context());
  LeaveMTrace(Res());
}

bool HMBMode::HandleEvent(HDispModeContext& c, const HModeEvent& event) {
  switch (event.code) {
    case ModeEvent::kReevaluate:
      c.ColorOffOnEntry() = 1;
      c.ChangeMode(0x1101 + m_index);
      c.ColorOffOnEntry() = 0;
      return true;
    case ModeEvent::kQuadKey:
      c.ChangeMode(0x1301);
      return true;
    case ModeEvent::kMKey:
      c.ChangeMode(0x3000 + m_index);
      return true;
    case ModeEvent::kPwKey:
      ModeSteps::PwKeyToPwB(c);
      return true;
    case ModeEvent::kCwKey:
      ModeSteps::CwKeyToCwB(c);
      return true;
    default:
      return false;
  }
}

// -------------------------------------------------------------- sub-states

void HMBSubState::OnEnter(HNestedStateContext&) {
  if (Frozen())
    EnterFrozen();
  else
    EnterLive();
  if (m_side != Side::kB) ModeSteps::QueueMarkRelease();
  FillModeInfo();
}

void HMBSubState::EnterFrozen() {
  MarkModeImages();
  ConnectCinePlayer();
  StartModeReview();
}

void HMBSubState::EnterLive() {
  HDispModeContext& c = Context();
  HDispModeRes& r = Res();
  if (m_side == Side::kB) return;
  ModeSteps::SetScanMode(c, m_side == Side::kBoth ? ModeSteps::kScanMB : ModeSteps::kScanM);
  ResetZivudidCines();
  MarkModeImages();
  if (m_side == Side::kBoth) {
    for (HModeImage* image : {B(), M(), Ecg(), AM()}) ModeSteps::UnlinkImage(r, image);
    ForEach({B(), M(), Ecg(), ZN(), AM()}, &HModeImage::Unfreeze);
  } else {
    for (HModeImage* image : {M(), Ecg()}) ModeSteps::UnlinkImage(r, image);
    ForEach({M(), Ecg()}, &HModeImage::Unfreeze);
  }
  RouteParaTransmitters();
  RestoreLiveParams();
  if (m_side == Side::kBoth)
    SetTriggerChannels(false);
  else
    B()->GetCinePlayer().ShowCurrentFrame();
  AnnounceOrRefresh();
}

void HMBSubState::ResetZivudidCines() {
  HDispModeRes& r = Res();
  ModeSteps::ResetPartition(r, r.GetPwCinePartition());
  ModeSteps::ResetPartition(r, r.GetCwCinePartition());
}

void HMBSubState::AnnounceOrRefresh() {
  if (Context().LayoutClass() != 5) {
    AnnounceLayout();
    return;
  }
  if (m_side == Side::kBoth)
    ForEach({B(), ZN(), M()}, &HModeImage::BroadcastUpdate);
  else
    M()->BroadcastUpdate();
}

void HMBSubState::MarkModeImages() {
  HDispModeContext& c = Context();
  HDispModeRes& r = Res();
  c.ClearAllImageStates();
  for (HModeImage* image : {B(), M(), Ecg(), ZN()}) image->SetInMode(true);
  if (m_side == Side::kB)
    for (HModeImage* image : {B(), ZN(), AM()}) image->SetControlled(true);
  else if (m_side == Side::kBoth)
    for (HModeImage* image : {B(), M(), Ecg(), ZN(), AM()}) image->SetControlled(true);
  else
    for (HModeImage* image : {M(), Ecg()}) image->SetControlled(true);
  c.ActiveAreaIndex() = m_index;
  r.SetTransmitterPartner(3794, B()->GetObjectId());
  r.SetTransmitterPartner(3795, M()->GetObjectId());
  if (m_side != Side::kB) r.SetTransmitterPartner(3810, Ecg()->GetObjectId());
}

void HMBSubState::ConnectCinePlayer() {
  // Both live: the trace and the picture only review together.
  if (m_side == Side::kB)
    ModeSteps::ConnectPlayer(Context(), B(), true);
  else
    ModeSteps::ConnectPlayer(Context(), M(), m_side == Side::kM);
}

void HMBSubState::StartModeReview() {
  HModeImage* const images[] = {B(), M()};
  ModeSteps::StartReview(Context(), images, 2, Ecg(), m_side != Side::kB);
}

void RouteMBPair(HDispModeRes& r, const HMBPairImages& p, bool withB) {
  HFeParaTransmitterManager::Instance().ResetAll();
  auto name = [](const HModeCinePartition* part) { return part ? part->GetName() : std::string("none"); };
  if (withB) ModeSteps::Route(kFeChannelBC, p.b, p.bPart);
  if (withB) ModeSteps::RouteImage(kFeChannelBC, r.GetZoomNaviImg());
  if (withB) ModeSteps::Route(kFeChannelAM, p.am, p.amPart);
  if (withB) r.Trace()->Write("Route B: " + p.b->GetName() + " " + name(p.bPart) + " ZN");
  ModeSteps::Route(kFeChannelEcg, p.ecg, p.ecgPart);
  r.Trace()->Write("Route ECG: " + p.ecg->GetName() + " " + name(p.ecgPart));
  ModeSteps::Route(kFeChannelM, p.m, p.mPart);
  r.Trace()->Write("Route M: " + p.m->GetName() + " " + name(p.mPart));
  if (withB) r.Trace()->Write("Route AM: " + p.am->GetName() + " " + name(p.amPart));
}

void RestoreMBPair(HDispModeContext& c, const HMBPairImages& p, HModeImage* zoom, bool withB) {
  ModeSteps::OpenFrontEndPath(c);
  const HImgParaBackup& backup = GetImgParaBackup();
  if (withB) {
    if (backup.b.present) p.b->RestoreBackup();
    p.b->RefreshBackEnd();
  }
  if (backup.m.present) p.m->RestoreBackup();
  if (backup.ecg.present) p.ecg->RestoreBackup();
  if (withB) {
    if (backup.am.present) p.am->RestoreBackup();
  } else {
    zoom->ApplyCineParaRec(p.bPart);
  }
}

void HMBSubState::RouteParaTransmitters() { RouteMBPair(Res(), Pair(), m_side == Side::kBoth); }

void HMBSubState::RestoreLiveParams() { RestoreMBPair(Context(), Pair(), ZN(), m_side == Side::kBoth); }

void HMBSubState::FillModeInfo() {
  HDispModeInfo& info = ModeSteps::BeginModeInfo(Context(), GetId());
  info.shown2DCount = 1;
  info.shown2D[0] = B();
  info.shownMCount = 1;
  info.shownM[0] = M();
  info.shownEcgCount = 1;
  info.shownEcg[0] = Ecg();
  if (m_side != Side::kM) {
    info.active2DCount = 1;
    info.active2D[0] = B();
  }
  if (m_side != Side::kB) {
    info.activeMCount = info.activeEcgCount = 1;
    info.activeM[0] = M();
    info.activeEcg[0] = Ecg();
  }
}

void HMBSubState::FreezeModeImages() {
  HDispModeContext& c = Context();
  HFeParaTransmitterManager::Instance().ResetAll();
  c.BackupImageParams();
  if (m_side == Side::kBoth) {
    ForEach({B(), M(), Ecg(), ZN(), AM()}, &HModeImage::Freeze);
    c.LinkImages({Ecg(), M(), AM(), B()});
    c.SyncCineRanges({Ecg(), M(), AM(), B()});
  } else {
    ForEach({M(), Ecg()}, &HModeImage::Freeze);
    for (HModeImage* image : {M(), Ecg()}) ModeSteps::UnlinkImage(Res(), image);
    c.LinkImages({Ecg(), M()});
    c.SyncCineRanges({Ecg(), M()});
  }
  ConnectCinePlayer();
  StartModeReview();
}

void FollowMColorRecord(int32_t (&v)[4]) {
  if (v[0] == 0) {
    if (v[1] == 1 || v[1] == 3)
      v[3] = 1;
    else if (v[1] == 2 || v[1] == 4)
      v[3] = 0;
  } else if (v[0] == 1) {
    if (v[1] == 0 || v[1] == 1 || v[1] == 3) {
      v[3] = 3;
    } else if (v[1] == 2 || v[1] == 4) {
      v[0] = 0;
      v[3] = 0;
    }
  }
  v[1] = v[2] = 0;
}

void HMBSubState::FollowMColour() {
  ModeSteps::FollowColourRecord(Context(), FollowMColorRecord);
  B()->SyncColorMode();
  M()->SyncColorMode();
}

void HMBSubState::ResetEcgCine() { ModeSteps::ResetEcgCine(Context(), Ecg(), m_index); }

void HMBSubState::UnfreezeModeImages() {
  HDispModeContext& c = Context();
  HDispModeRes& r = Res();
  HModeImage* const images[] = {B(), M()};
  ModeSteps::StopReview(c, images, 2);
  const bool onePartition = r.GetMCineMemory()->GetPartitionCount() == 1;
  if (m_side == Side::kB && onePartition) {
    c.ChangeMode(0x2001 + 4 * m_index);
    return;
  }
  if (!onePartition) {
    c.EnterNullMode();
    c.ChangeMode(0x2001);
    return;
  }
  ModeSteps::HoldFrontEndPath(c, 0);
  if (m_side == Side::kBoth) {
    ModeSteps::SetScanMode(c, ModeSteps::kScanMB);
    for (HModeImage* image : {B(), M(), Ecg(), AM()}) ModeSteps::UnlinkImage(r, image);
    ForEach({B(), M(), Ecg(), ZN(), AM()}, &HModeImage::Unfreeze);
    RouteParaTransmitters();
    RestoreLiveParams();
    SetTriggerChannels(false);
    ForEach({B(), ZN(), M(), Ecg()}, &HModeImage::BroadcastUpdate);
    return;
  }
  ResetEcgCine();
  ModeSteps::SetScanMode(c, ModeSteps::kScanM);
  for (HModeImage* image : {M(), Ecg()}) ModeSteps::UnlinkImage(r, image);
  ForEach({M(), Ecg()}, &HModeImage::Unfreeze);
  RouteParaTransmitters();
  RestoreLiveParams();
  FollowMColour();
  ForEach({M(), Ecg()}, &HModeImage::BroadcastUpdate);
}

void HMBSubState::FormatChange(int32_t format) {
  HDispModeContext& c = Context();
  if (format < 0 || format > 3) return;
  if (format == 3) {
    c.ChangeMode(0x3000 + (m_index != 0 ? 1 : 0));
    return;
  }
  c.PublishFormatChange(false);
  const bool frozen = Frozen();
  if (frozen) {
    PlaceModeImages();
    Ecg()->SetActive(Ecg()->GetEcgOn() != 0);
    B()->RefreshBackEnd();
    ShowFrames(m_side == Side::kBoth);
    AnnounceLayout();
    ConnectCinePlayer();
    StartModeReview();
  } else if (m_side != Side::kB) {
    RestartInPlace();
  }
  c.PublishFormatChange(true);
}

void HMBSubState::RestartInPlace() {
  HDispModeContext& c = Context();
  c.HoldImaging(true);
  PlaceModeImages();
  Ecg()->SetActive(Ecg()->GetEcgOn() != 0);
  B()->RefreshBackEnd();
  if (m_side == Side::kM) B()->GetCinePlayer().ShowCurrentFrame();
  AnnounceLayout();
  if (m_side == Side::kBoth && BPart()) BPart()->Restart();
  for (HModeCinePartition* p : {MPart(), EcgPart()})
    if (p) p->Restart();
  c.HoldImaging(false);
}

bool HMBSubState::HandleEvent(HDispModeContext& c, const HModeEvent& event) {
  switch (event.code) {
    case ModeEvent::kDualKey:
      // Live, the first pair goes on as it runs on the left of the dual M/B
      // display and the second pair waits on the right for the key again.
      if (!Frozen() && m_index == 0)
        c.ChangeMode(HDualMBModeBase::IdOf(0, DualKindOf(m_side), HDualMBModeBase::kMB));
      else
        c.ChangeMode(0x1211);
      return true;
    case ModeEvent::kRestart:
      if (m_side == Side::kB)
        c.ChangeMode(0x2002 + 4 * m_index);
      else if (m_side == Side::kBoth && !Frozen())
        c.ChangeMode(0x2002 + 4 * m_index);
      else if (m_side == Side::kM)
        c.ChangeMode((Frozen() ? 0x2003 : 0x2001) + 4 * m_index);
      return true;
    case ModeEvent::kFrozen:
      if (m_side == Side::kB) return false;
      FreezeModeImages();
      return true;
    case ModeEvent::kLive:
      UnfreezeModeImages();
      return true;
    case ModeEvent::kMBFormat:
      FormatChange(static_cast<int32_t>(event.data));
      return true;
    case ModeEvent::kContrastKey:
      if (!Frozen()) c.ChangeMode(0x9001);
      return true;
    case ModeEvent::kAMSwitch:
      if (HoldsData(AMPart())) c.ChangeMode(0xA000 + m_index);
      return true;
    default:
      return false;
  }
}
