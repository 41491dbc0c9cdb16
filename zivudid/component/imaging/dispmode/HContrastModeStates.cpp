#include "zivudid/component/imaging/dispmode/HContrastModeStates.h"

#include <iterator>
#include <vector>

#include "zivudid/application/UltraSys/Para/HBScanPara.h"
#include "zivudid/application/UltraSys/Para/HFeParaTransmitter.h"
#include "zivudid/component/imaging/cine/HCinePlayer.h"
#include "zivudid/component/imaging/dispmode/HDispModeContext.h"
#include "zivudid/component/imaging/dispmode/HDispModeIds.h"
#include "zivudid/component/imaging/dispmode/HDispModeRes.h"
#include "zivudid/component/imaging/dispmode/HImgParaBackup.h"
#include "zivudid/component/imaging/dispmode/HModeObjects.h"
#include "zivudid/component/imaging/dispmode/HModeSteps.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/dispmode/HContrastPostProc.h"
#include "zivudid/component/imaging/image/HContrastSwitches.h"
#include "zivudid/component/imaging/image/HContrastTimerCtrl.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

namespace {
constexpr int32_t kDualLiveChanged = 18, kSideChanged = 23, kExchangeTarget = 24, kTicKey = 33;
constexpr int32_t kDualLiveChange = CONTRAST_DUAL_LIVE_CHANGED, kSideChange = CONTRAST_SIDE_CHANGED;
constexpr uint16_t kPublishOp = 79;
// The stopwatch's "Timer" item: offered only over live contrast pictures.
constexpr int32_t kTimerItem = 53518;
void OfferTimer(HDispModeContext& c, bool offered) { c.SendMail(UI_CENTER_ID, UI_MAIL_SET_MASKED, offered ? 0 : 1, kTimerItem); }
// "HImgPos" puts the tissue picture on the other side: offered only while
// both pictures are shown.
void OfferSide(HDispModeContext& c, bool offered) {
  c.SendMail(UI_CENTER_ID, UI_MAIL_SET_MASKED, offered ? 0 : 1, HContrastBImgOnLeft::kItem);
}
void TellRelay(HDispModeContext& c) {
  c.SendMail(HContrastPostProcMsgManager::kObjectId, HContrastPostProcMsgManager::kModeChanged, 0, 0);
}
void StopTimer(HDispModeContext& c) {
  c.SendMail(HContrastTimerCtrl::kObjectId, HContrastTimerCtrl::kSwitchMail, ParaOp::kSet, 0);
}
// What the user sets on the contrast picture the tissue picture beside it
// takes too: its orientation, its display transform and the biopsy guide
// ({value mail, change mail}). The maps stay each picture's own.
const std::vector<HTwinMirrorRow> kContrastMirror = {{24990, 2261}, {24991, 2262}, {24992, 2263}, {2337, 2337},
                                                     {25004, 2281}, {25005, 2282}, {24537, 2041}, {24538, 2042},
                                                     {24539, 2043}, {25017, 2283}, {24536, 2039}, {24540, 2040}};
}  // namespace

HContrastMode::HContrastMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res, int32_t id)
    : HSingleBState(parent, id, context, res, 0) {
  MakeEndpoint(&context, kObjectId);
}

HContrastMode::~HContrastMode() = default;

HModeImage* HContrastMode::GetTissue() const { return m_tissue.get(); }

void HContrastMode::OnEnter(HNestedStateContext& context) {
  HDispModeContext& c = Context();
  HDispModeRes& r = Res();
  if (!m_tissue)
    m_tissue = std::make_unique<HModeTwinImage>(r.Trace(), "Tissue", HBCSyncSlaverImg::kObjectId, *B());
  m_dual = c.Settings().flags[0] != 0;
  m_left = c.Settings().flags[1] != 0;
  m_tissue->SetInMode(true);
  m_tissue->SetLive(!c.IsFrozen());
  if (!c.IsFrozen()) {
    ApplyScanModeHint();
    // One contrast loop: the memories hold a single partition.
    if (r.GetBCCineMemory()->SetPartitionCount(1)) c.UnlinkBCines();
    if (r.GetEcgCineMemory()->SetPartitionCount(1)) c.UnlinkEcgCines();
  }
  HSingleBState::OnEnter(context);
  m_tissue->Mirror(kContrastMirror, [&c, id = GetId()] { return c.ModeInfo().modeId == id; });
  if (!c.IsFrozen()) RestoreKeptTissue();
  // The agent's time is counted in seconds: the stopwatch ticks slowly.
  c.SendMail(HContrastTimerCtrl::kObjectId, HContrastTimerCtrl::kSlowTickMail, 0, 0);
  OfferTimer(c, !c.IsFrozen());
  m_mask.Register(c, GetEndpoint(), kTwoPictureMaskedItems, static_cast<int32_t>(std::size(kTwoPictureMaskedItems)));
  OfferSide(c, Dual());
  // The switches say what is shown.
  c.SendMail(HContrastDualLive::kObjectId, HContrastDualLive::kMail, ParaOp::kSet, Dual() ? 1 : 0);
  c.SendMail(HContrastBImgOnLeft::kObjectId, HContrastBImgOnLeft::kMail, ParaOp::kSet, m_left ? 1 : 0);
  TellRelay(c);
}

void HContrastMode::OnExit(HNestedStateContext&) {
  HDispModeContext& c = Context();
  c.SendMail(HContrastTimerCtrl::kObjectId, HContrastTimerCtrl::kStopMail, 0, 0);
  StopTimer(c);
  OfferTimer(c, false);
  m_mask.Release(c);
  TellRelay(c);
  ModeSteps::DropTwin(c, m_tissue);
}

void HContrastMode::PlaceDual(bool tissueLeft) {
  B()->SetZoomScale(1.0f);
  ModeSteps::PlaceSized(B(), tissueLeft ? "BBRWin" : "BBLWin", "BBWin");
  ModeSteps::PlaceSized(m_tissue.get(), tissueLeft ? "BBLWin" : "BBRWin", "BBWin");
  ModeSteps::PlaceWindow(Ecg(), "BBDREcgWin");
  Ecg()->SetScale(1.0f, 1.0f);
}

void HContrastMode::PlaceModeImages() {
  if (Dual()) {
    PlaceDual(m_left);
    return;
  }
  // Laid out in the single window too, but not shown.
  HSingleBState::PlaceModeImages();
  ModeSteps::PlaceWindow(m_tissue.get(), "SingleBWin");
}

void HContrastMode::ActivateModeImages() {
  HSingleBState::ActivateModeImages();
  // Before its views are made: they read its values as they start.
  m_tissue->TakeMasterRecords();
  m_tissue->SetActive(Dual());
}

void HContrastMode::ApplyScanModeHint() { ModeSteps::SetScanMode(Context(), HBContrastSwitch::kContrastScanMode); }

void HContrastMode::RouteParaTransmitters() {
  HSingleBState::RouteParaTransmitters();
  ModeSteps::RouteImage(kFeChannelBC, m_tissue.get());
}

void HContrastMode::RestoreLiveParams() {
  const HImgParaBackup& backup = GetImgParaBackup();
  if (!backup.contrast[1].present) {
    // First shown in this exam: the B picture's records, then the maps the
    // exam's preset gives the contrast picture.
    HSingleBState::RestoreLiveParams();
    Context().ContrastProps(1).ShowOnPicture();
    return;
  }
  ModeSteps::OpenFrontEndPath(Context());
  B()->RestoreDisplay(backup.contrastDisp[1]);
  B()->RefreshBackEnd();
  if (backup.ecg.present) Ecg()->RestoreBackup();
  if (backup.am.present) AM()->RestoreBackup();
}

void HContrastMode::RestoreKeptTissue() {
  // After the tissue picture took the contrast picture's records: its own
  // kept ones, or, first shown in this exam, the preset's maps for it.
  if (const HImgParaBackup& backup = GetImgParaBackup(); backup.contrast[0].present)
    m_tissue->RestoreDisplay(backup.contrastDisp[0]);
  else
    Context().ContrastProps(0).ShowOnPicture();
}

void HContrastMode::AnnounceLayout() {
  HDispFormatInfo& r = m_layout;
  r = HDispFormatInfo{};
  if (!Dual()) {
    // The contrast picture alone, with the marks' and the ECG strip's
    // images as a single-B record gives them.
    r.slots[0] = kSingleCode;
    r.slots[1] = B()->GetObjectId();
    r.slots[2] = M_IMAGE_ID;
    r.slots[3] = ModeSteps::kPwImage;
    r.slots[4] = ModeSteps::kCwImage;
    r.slots[5] = Ecg()->GetObjectId();
    Context().AnnounceFormat(r);
    Context().LayoutClass() = 14;
    return;
  }
  r.slots[0] = PairCode();
  r.slots[1] = m_tissue->GetObjectId();
  r.slots[2] = B()->GetObjectId();
  r.slots[3] = M_IMAGE_ID;
  r.slots[4] = ModeSteps::kPwImage;
  r.slots[5] = ModeSteps::kCwImage;
  r.slots[6] = Ecg()->GetObjectId();
  r.slots[7] = m_left ? 1 : 0;
  Context().AnnounceFormat(r);
  Context().LayoutClass() = 13;
}

void HContrastMode::FillModeInfo() {
  HDispModeInfo& info = ModeSteps::BeginModeInfo(Context(), GetId());
  info.shown2DCount = info.active2DCount = Dual() ? 2 : 1;
  info.shown2D[0] = info.active2D[0] = B();
  info.shown2D[1] = info.active2D[1] = Dual() ? m_tissue.get() : nullptr;
  info.shownEcgCount = info.activeEcgCount = 1;
  info.shownEcg[0] = info.activeEcg[0] = Ecg();
  info.contrastShown = 1;
  info.contrastImg[0] = m_tissue.get();
  info.contrastImg[1] = B();
}

void HContrastMode::SetColorFollowB() {
  // Contrast pictures are grey: the colour record is cleared.
  ModeSteps::FollowColourRecord(Context(), [](int32_t (&record)[4]) {
    for (int32_t& v : record) v = 0;
  });
  B()->SyncColorMode();
}

void HContrastMode::Relayout() {
  HDispModeContext& c = Context();
  // A layout in place: the screen follows the windows once it is done.
  c.PublishFormatChange(false);
  const bool live = !c.IsFrozen();
  if (live) c.HoldImaging(true);
  B()->SetActive(false);
  m_tissue->SetActive(false);
  // The tissue picture takes the contrast picture's records again as it is
  // shown; its own maps stay.
  const HBCImg* own = m_tissue->GetOwnImage();
  const HBCDispParaRec kept = own ? own->GetDispParaRec() : HBCDispParaRec{};
  PlaceModeImages();
  ActivateModeImages();
  if (own) m_tissue->RestoreDisplay(kept);
  AnnounceLayout();
  FillModeInfo();
  if (live) c.HoldImaging(false);
  c.PublishFormatChange(true);
  if (live) return;
  // The reviewed frame again, in the new windows.
  if (HCinePlayer* player = B()->GetCinePlayer().GetBound()) {
    player->ForceRedraw();
    player->ShowCurrent();
  }
}

void HContrastMode::OnDualLiveChanged(bool on) {
  if (on == m_dual) return;
  m_dual = on;
  Context().Settings().flags[0] = on ? 1 : 0;
  Relayout();
  OfferSide(Context(), on);
  Context().PublishMail(kDualLiveChange, kPublishOp, on ? 1 : 0);
}

void HContrastMode::OnSideChanged(bool left) {
  if (left == m_left) return;
  m_left = left;
  Context().Settings().flags[1] = left ? 1 : 0;
  Relayout();
  Context().PublishMail(kSideChange, kPublishOp, left ? 1 : 0);
}

void HContrastMode::ExchangeTarget(const HModeEvent& event) {
  // The B transmitter serves the picture asked for; the one it served is
  // written back for the asker to restore.
  HDispModeRes& r = Res();
  if (event.data) *reinterpret_cast<intptr_t*>(event.data) = r.GetTransmitterPartner(3794);
  r.SetTransmitterPartner(3794, static_cast<int32_t>(event.param));
}

void HContrastMode::UnfreezeToLive() {
  StopModeReview();
  m_tissue->Unfreeze();
  ResumeLive();
  m_tissue->TakeMasterRecords();
  RestoreKeptTissue();
  m_tissue->BroadcastUpdate();
}

bool HContrastMode::HandleEvent(HDispModeContext& c, const HModeEvent& event) {
  const bool frozen = c.IsFrozen();
  switch (event.code) {
    case ModeEvent::kReevaluate:
    case ModeEvent::kContrastKey:
      if (!frozen) {
        c.ColorOffOnEntry() = 1;
        c.ChangeMode(HDispModeContext::kB1);
        c.ColorOffOnEntry() = 0;
      }
      return true;
    case ModeEvent::kFrozen:
      StopTimer(c);
      m_tissue->Freeze();
      FreezeModeImages();
      OfferTimer(c, false);
      return true;
    case ModeEvent::kLive:
      UnfreezeToLive();
      c.SendMail(HContrastTimerCtrl::kObjectId, HContrastTimerCtrl::kLiveMail, 0, 0);
      OfferTimer(c, true);
      return true;
    case kDualLiveChanged:
      OnDualLiveChanged(event.data != 0);
      return true;
    case kSideChanged:
      OnSideChanged(event.data != 0);
      return true;
    case kExchangeTarget:
      ExchangeTarget(event);
      return true;
    case kTicKey:
      if (frozen) c.ChangeMode(HContrastTICMode::kId);
      return true;
    default:
      return false;
  }
}

// ------------------------------------------------ time-intensity review

void HContrastTICMode::OnEnter(HNestedStateContext& context) {
  // The review shows both pictures whatever the live display did (its
  // Dual() is always true); the live display's choice stays for its return.
  HContrastMode::OnEnter(context);
}

void HContrastTICMode::PlaceDual(bool tissueLeft) {
  B()->SetZoomScale(0.5f);
  ModeSteps::PlaceSized(B(), tissueLeft ? "FourB_B2_Win" : "FourB_B1_Win", "FourB_Win");
  ModeSteps::PlaceSized(m_tissue.get(), tissueLeft ? "FourB_B1_Win" : "FourB_B2_Win", "FourB_Win");
  ModeSteps::PlaceSized(Ecg(), "BBDREcgWin", "FourB_Ecg_Win");
  Ecg()->SetScale(1.0f, 0.5f);
}

bool HContrastTICMode::HandleEvent(HDispModeContext& c, const HModeEvent& event) {
  switch (event.code) {
    case ModeEvent::kLive:
      // Back to the contrast display, which enters live.
      StopModeReview();
      c.ChangeMode(HContrastMode::kId);
      return true;
    case kSideChanged:
      OnSideChanged(event.data != 0);
      return true;
    case kExchangeTarget:
      ExchangeTarget(event);
      return true;
    case kTicKey:
      c.ChangeMode(HContrastMode::kId);
      return true;
    default:
      return false;
  }
}
