
/*
 * Runs a display of two M/B pairs side by side, of which one is active. HDualMBModeRoot prepares
 * what the pairs share: it splits the cine memories when live, attaches their partitions to the
 * images and places the windows; when frozen it also applies the stored records. HDualMBModeBase
 * then runs or reviews the active pair. Its id encodes the active pair and what both pairs show,
 * so moving to another combination is a ChangeMode to another id. HandleEvent passes restart, dual
 * key and return to live to handlers that find their target in tables keyed by those kinds.
 */
#include "zivudid/component/imaging/dispmode/HDualMBModeStates.h"

#include <cstddef>
#include <initializer_list>
#include <string>

#include "zivudid/application/UltraSys/Para/HFeParaTransmitter.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/imaging/cine/HReviewFileState.h"
#include "zivudid/component/imaging/dispmode/HDispModeContext.h"
#include "zivudid/component/imaging/dispmode/HDispModeIds.h"
#include "zivudid/component/imaging/dispmode/HDispModeRes.h"
#include "zivudid/component/imaging/dispmode/HModeSteps.h"

namespace {
using namespace DispModeIds;
using ModeSteps::ForEach;
using ModeSteps::HoldsData;
// Both pairs are laid out one over the other, as the M/B format 1 does.
constexpr int32_t kDualFormat = 1;
constexpr int32_t kDualLayoutKind = 16, kDualLayoutClass = 17;
constexpr int32_t kDualMaskedItems[] = {0xD04A, 0xD010, 0xD078, 0xD092, 0xD14B, 0xD093};
// The imaging root's return to live after a switch to a pair without data.
constexpr int32_t kReturnToLive = 24972;
constexpr int32_t kSingleMB = 0x2001, kSingleMOnly = 0x2002;
constexpr float kPairScale = 0.5f;

// The layout keys of a pair's windows end in "_L" (left) or "_R" (right).
constexpr ModeSteps::HModeWindows kPairWindows{"DualMBUp11Win", "DualMBDown11Win", "DualMBDown11EcgWin"};
constexpr const char* kPairSuffix[] = {"_L", "_R"};

// Builds layout keys from prefix, field and side: "DualMBUp11Win" with pair 0 gives
// "DualMBUp11WinStartX_L" and its three companions. The pair number indexes the suffix table, so
// it has to be 0 or 1. The temporary strings live until SetWindow returns.
void PlacePairWindow(HModeImage* image, const char* prefix, int32_t pair) {
  const std::string p(prefix);
  const std::string s(kPairSuffix[pair]);
  image->SetWindow(ModeSteps::LayoutKey((p + "StartX" + s).c_str()), ModeSteps::LayoutKey((p + "StartY" + s).c_str()),
                   ModeSteps::LayoutKey((p + "Width" + s).c_str()), ModeSteps::LayoutKey((p + "Height" + s).c_str()));
}

// Every image of both pairs takes its half of the screen.
void PlaceBothPairs(HDispModeContext& c, const HMBPairImages (&pairs)[2]) {
  // Deactivating first drops whatever the previous mode left active; the loop then activates the
  // picture and the trace of both pairs, whatever kind the state gives them.
  c.DeactivateAllImages();
  for (int32_t p = 0; p < 2; ++p) {
    const HMBPairImages& pair = pairs[p];
    PlacePairWindow(pair.ecg, kPairWindows.ecg, p);
    pair.b->SetZoomScale(kPairScale);
    PlacePairWindow(pair.b, kPairWindows.picture, p);
    pair.b->SetActive(true);
    pair.m->SetHeightScale(kPairScale);
    PlacePairWindow(pair.m, kPairWindows.strip, p);
    pair.m->SetActive(true);
    pair.ecg->SetScale(1.0f, kPairScale);
  }
}

// The layout record of both pairs; the screen's views follow it.
void AnnounceBothPairs(HDispModeContext& c, const HMBPairImages (&pairs)[2], HDispFormatInfo& layout) {
  const int32_t format = c.GetMbDispFormat();
  // Images of one sort take two neighbouring slots, left pair first, traces before pictures. The
  // kinds of the pairs play no part, so the eighteen sub-states yield the same record as long as
  // the format stays the same.
  const int32_t words[] = {kDualLayoutKind,
                           pairs[0].m->GetObjectId(),
                           pairs[1].m->GetObjectId(),
                           pairs[0].b->GetObjectId(),
                           pairs[1].b->GetObjectId(),
                           ModeSteps::kCwImage,
                           ModeSteps::kCwImage,
                           ModeSteps::kPwImage,
                           ModeSteps::kPwImage,
                           format,
                           format,
                           0};
  // Adding or dropping a word without changing the record's size stops the build here, so the copy
  // loop cannot run past either array.
  static_assert(sizeof words / sizeof words[0] == HDispFormatInfo::kSlots);
  for (int32_t k = 0; k < HDispFormatInfo::kSlots; ++k) layout.slots[k] = words[k];
  c.AnnounceFormat(layout);
  c.LayoutClass() = kDualLayoutClass;
}
}  // namespace

// ------------------------------------------------------------------ pairs

HMBPairImages HDualMBPairs::Pair(int32_t p) const {
  // The initializer is positional and has to follow the member order of HMBPairImages. The struct
  // is gathered anew on each call, so its partition pointers are those of the moment; call Pair
  // again after the partition count changes.
  HDispModeRes& r = m_pairsRes;
  return HMBPairImages{r.GetBImg(p),
                       r.GetMImg(p),
                       r.GetEcgImg(p),
                       r.GetAMImg(p),
                       r.GetBCCineMemory()->GetPartition(p),
                       r.GetMCineMemory()->GetPartition(p),
                       r.GetEcgCineMemory()->GetPartition(p),
                       r.GetAMCineMemory()->GetPartition(p)};
}

// There is one such image for both pairs, which is why the code below keeps pointing it at the
// active pair's partition and trigger channel.
HModeImage* HDualMBPairs::ZN() const { return m_pairsRes.GetZoomNaviImg(); }

bool HDualMBPairs::TwoPartitions() const {
  return m_pairsRes.GetBCCineMemory()->GetPartitionCount() == 2 &&
         m_pairsRes.GetMCineMemory()->GetPartitionCount() == 2;
}

// v[0] and v[1] choose v[3]; a combination not listed keeps the old v[3]. {0, 3, 2, 0} becomes {0,
// 0, 0, 1}, {1, 0, 2, 0} becomes {1, 0, 0, 3}, and {0, 0, 2, 5} becomes {0, 0, 0, 5}.
void DualMBColorRecord(int32_t (&v)[4]) {
  if (v[0] == 0 && (v[1] == 1 || v[1] == 3))
    v[3] = 1;
  else if (v[0] == 1 && (v[1] == 0 || v[1] == 1 || v[1] == 3))
    v[3] = 3;
  // Cleared last, because the choice of v[3] above still reads v[1].
  v[1] = v[2] = 0;
}

// ------------------------------------------------------------------- parent

void HDualMBModeRoot::AttachModeCines() {
  // Detaching comes first so that no image outside the two pairs keeps a cine object from the mode
  // before.
  Context().DetachAllCines();
  for (int32_t p = 0; p < 2; ++p) {
    const HMBPairImages pair = Pair(p);
    pair.b->SetCineObject(pair.bPart);
    pair.ecg->SetCineObject(pair.ecgPart);
    pair.m->SetCineObject(pair.mPart);
    pair.am->SetCineObject(pair.amPart);
  }
  ZN()->SetCineObject(Pair(Active()).bPart);
}

void HDualMBModeRoot::SetFrozenTriggerChannels() {
  for (int32_t p = 0; p < 2; ++p) {
    const HMBPairImages pair = Pair(p);
    // The channel comes from the pair's stored ECG partition, so the two pictures may get
    // different ones. The live counterpart in HDualMBModeBase asks the ECG image instead and sets
    // the active pair only.
    const int32_t channel = ModeSteps::FrozenTriggerChannel(pair.ecgPart);
    pair.b->SetTriggerChannel(channel);
    if (p == Active()) ZN()->SetTriggerChannel(channel);
  }
}

void HDualMBModeRoot::ApplyFrozenRecords() {
  for (int32_t p = 0; p < 2; ++p) {
    const HMBPairImages pair = Pair(p);
    // An empty partition has no record to apply, so its image keeps the parameters it has. The
    // back end is refreshed after the record is in, as it would otherwise work from the former
    // values.
    if (HoldsData(pair.bPart)) {
      pair.b->ApplyCineParaRec(pair.bPart);
      pair.b->RefreshBackEnd();
    }
    if (HoldsData(pair.mPart)) pair.m->ApplyCineParaRec(pair.mPart);
    if (HoldsData(pair.ecgPart)) pair.ecg->ApplyCineParaRec(pair.ecgPart);
  }
  const std::string b = Pair(Active()).b->GetName();
  Res().Trace()->Write("ZN.ApplyParaRec of " + b);
  Res().Trace()->Write("CopyBCParams ZN<-" + b);
}

void HDualMBModeRoot::OnEnter(HNestedStateContext&) {
  HDispModeContext& c = Context();
  HDispModeRes& r = Res();
  c.Settings().words[2] = kDualFormat;
  // Taken before the live branch splits the memories, so only the image pointers of this copy are
  // used below. AttachModeCines fetches the pairs again and thereby gets the partitions as they
  // stand after the split.
  const HMBPairImages pairs[2] = {Pair(0), Pair(1)};
  // A frozen entry leaves the partition counts alone, as the stored loops are what is to be shown.
  // Records are applied before the frames are drawn, so that the frames appear with their own
  // parameters. The layout is announced here only when frozen; live, the sub-state does it in
  // AnnounceLayout.
  if (c.IsFrozen()) {
    SetFrozenTriggerChannels();
    AttachModeCines();
    PlaceBothPairs(c, pairs);
    ApplyFrozenRecords();
    FollowMTrace(r, pairs[Active()].m);
    if (c.IsZoomNaviPending()) c.ApplyZoomNavi(pairs[Active()].b);
    for (const HMBPairImages& pair : pairs) {
      pair.b->GetCinePlayer().ShowCurrentFrame();
      // A trace linked with its picture's cine is not asked for its frame separately.
      if (!c.AreCinesLinked(pair.b, pair.m)) pair.m->GetCinePlayer().ShowCurrentFrame();
    }
    AnnounceBothPairs(c, pairs, m_layout);
  } else {
    // The cines of a memory are unlinked only where SetPartitionCount returns true. This has to
    // precede AttachModeCines, which asks for partition 1 as well as partition 0.
    if (r.GetMCineMemory()->SetPartitionCount(2)) c.UnlinkMCines();
    if (r.GetBCCineMemory()->SetPartitionCount(2)) c.UnlinkBCines();
    if (r.GetAMCineMemory()->SetPartitionCount(2)) c.UnlinkAMCines();
    if (r.GetEcgCineMemory()->SetPartitionCount(2)) c.UnlinkEcgCines();
    AttachModeCines();
    PlaceBothPairs(c, pairs);
    FollowMTrace(r, pairs[Active()].m);
  }
  c.SendMail(MB_FORMAT_PARA_ID, MB_FORMAT_MAIL, kSetOp, c.GetMbDispFormat());
  // The count has to match the length of kDualMaskedItems. OnExit releases this registration and
  // also ends the FollowMTrace begun above, so a new entry step with a lasting effect needs its
  // counterpart there.
  m_mask.Register(c, this, kDualMaskedItems, 6);
}

void HDualMBModeRoot::OnExit(HNestedStateContext&) {
  m_mask.Release(Context());
  LeaveMTrace(Res());
}

// --------------------------------------------------------------- sub-states

HDualMBModeBase::HDualMBModeBase(HNestedState* parent, int32_t id, HDispModeContext& context, HDispModeRes& res)
    : HDispModeState(parent, id, context, res), HDualMBPairs(res, ((id - kFirstId) / 3) % 2) {
  // Reverses IdOf: n is the active kind plus 3 for the right pair plus 6 times the other kind. For
  // 0xC00D, n is 11: 11 / 3 = 3 is odd, so the right pair is active; 11 % 3 = 2 is kB for it, and
  // 11 / 6 = 1 is kM for the left pair. Ids outside kFirstId to kLastId do not decode to valid
  // kinds.
  const int32_t n = id - kFirstId;
  m_kinds[Active()] = n % 3;
  m_kinds[Other()] = n / 6;
}

// A known code counts as handled even when nothing happens, such as the contrast key while frozen
// or the AM switch with an empty partition. Only unknown codes return false.
bool HDualMBModeBase::HandleEvent(HDispModeContext& c, const HModeEvent& event) {
  switch (event.code) {
    case ModeEvent::kReevaluate:
      if (c.IsFrozen()) {
        // Frozen, the target follows the active pair, 0x1101 for the left and 0x1102 for the
        // right. Live, it is 0x1101 for both, and the colour flag is raised just for the duration
        // of the ChangeMode call.
        c.ChangeMode(0x1101 + Active());
      } else {
        c.ColorOffOnEntry() = 1;
        c.ChangeMode(0x1101);
        c.ColorOffOnEntry() = 0;
      }
      return true;
    case ModeEvent::kDualKey: OnDualKey(); return true;
    case ModeEvent::kRestart: OnRestart(); return true;
    case ModeEvent::kFrozen: OnFreeze(); return true;
    case ModeEvent::kLive: OnLive(); return true;
    case ModeEvent::kContrastKey:
      if (!c.IsFrozen()) c.ChangeMode(0x9001);
      return true;
    case ModeEvent::kAMSwitch:
      if (HoldsData(Pair(Active()).amPart)) c.ChangeMode(0xA000 + Active());
      return true;
    default:
      return false;
  }
}

// The live order matters. Images are marked and running before parameters are routed to them, the
// other pair's records are applied before its frames are shown, and the layout is announced last.
// The frozen path leaves scan mode, transmitters and records alone, and only marks the images and
// starts the review.
void HDualMBModeBase::OnEnter(HNestedStateContext&) {
  if (Context().IsFrozen()) {
    MarkModeImages();
    ConnectCinePlayer();
    StartModeReview(true);
  } else {
    SetScanMode();
    ResetTimeLineCines();
    MarkModeImages();
    ResumeLiveImages();
    RouteParaTransmitters();
    ApplyCineParams();
    RestoreLiveParams();
    AdjustColorMode();
    SetTriggerChannels();
    if (Context().IsZoomNaviPending()) Context().ApplyZoomNavi(Pair(Active()).b);
    ShowOtherPairFrames();
    AnnounceLayout();
  }
  FillModeInfo();
  ModeSteps::QueueMarkRelease();
}

void HDualMBModeBase::SetScanMode() {
  // With kB active no scan mode is set, since neither image of the pair is started in that kind.
  if (ActiveKind() == kM) ModeSteps::SetScanMode(Context(), ModeSteps::kScanM);
  if (ActiveKind() == kMB) ModeSteps::SetScanMode(Context(), ModeSteps::kScanMB);
}

void HDualMBModeBase::ResetTimeLineCines() {
  ModeSteps::ResetPartition(Res(), Res().GetPwCinePartition());
  ModeSteps::ResetPartition(Res(), Res().GetCwCinePartition());
}

void HDualMBModeBase::MarkModeImages() {
  HDispModeContext& c = Context();
  HDispModeRes& r = Res();
  const HMBPairImages p = Pair(Active());
  // Clearing first takes the other pair out of the mode, as only images of the active pair and the
  // shared zoom image are marked again. Being in the mode does not depend on the kind; being
  // controlled does: with kM the picture is in the mode but the controls pass it by.
  c.ClearAllImageStates();
  for (HModeImage* image : {p.b, p.m, p.ecg, p.am, ZN()}) image->SetInMode(true);
  if (ActiveKind() == kMB)
    for (HModeImage* image : {p.b, p.m, p.ecg, ZN(), p.am}) image->SetControlled(true);
  else if (ActiveKind() == kM)
    for (HModeImage* image : {p.m, p.ecg}) image->SetControlled(true);
  else
    for (HModeImage* image : {p.b, p.am}) image->SetControlled(true);
  c.ActiveAreaIndex() = Active();
  // The first arguments are the same for both pairs, so these entries have to be rewritten
  // whenever the active pair changes.
  r.SetTransmitterPartner(3794, p.b->GetObjectId());
  r.SetTransmitterPartner(3810, p.ecg->GetObjectId());
  r.SetTransmitterPartner(3795, p.m->GetObjectId());
}

// Images are unlinked before they are unfrozen, undoing the links OnFreeze made. With kM the
// picture stays frozen beside the running trace, and with kB nothing is started. Both the live
// entry and the resume in OnLive come through here.
void HDualMBModeBase::ResumeLiveImages() {
  HDispModeRes& r = Res();
  const HMBPairImages p = Pair(Active());
  if (ActiveKind() == kMB) {
    for (HModeImage* image : {p.b, p.m, p.ecg, p.am}) ModeSteps::UnlinkImage(r, image);
    ForEach({p.b, p.m, p.ecg, p.am, ZN()}, &HModeImage::Unfreeze);
  } else if (ActiveKind() == kM) {
    for (HModeImage* image : {p.m, p.ecg}) ModeSteps::UnlinkImage(r, image);
    ForEach({p.m, p.ecg}, &HModeImage::Unfreeze);
  }
}

void HDualMBModeBase::RouteParaTransmitters() {
  if (ActiveKind() == kB)
    HFeParaTransmitterManager::Instance().ResetAll();
  else
    RouteMBPair(Res(), Pair(Active()), ActiveKind() == kMB);
}

void HDualMBModeBase::ApplyCineParams() {
  const HMBPairImages o = Pair(Other());
  if (HoldsData(o.bPart)) {
    o.b->ApplyCineParaRec(o.bPart);
    o.b->RefreshBackEnd();
  }
  // A pair that has not recorded a trace yet has no record of its own, so its trace borrows the
  // parameters of the active one.
  if (HoldsData(o.mPart))
    o.m->ApplyCineParaRec(o.mPart);
  else
    o.m->TakeMParaRecOf(*Pair(Active()).m);
  if (HoldsData(o.ecgPart)) o.ecg->ApplyCineParaRec(o.ecgPart);
  // Only with kM does the active pair have a standing picture beside a running trace; that picture
  // then needs the parameters of its own stored loop, just like the other pair.
  if (ActiveKind() != kM) return;
  const HMBPairImages p = Pair(Active());
  if (HoldsData(p.bPart)) {
    p.b->ApplyCineParaRec(p.bPart);
    p.b->RefreshBackEnd();
  }
  Res().Trace()->Write("ZN.ApplyParaRec of " + p.b->GetName());
  Res().Trace()->Write("CopyBCParams ZN<-" + p.b->GetName());
}

void HDualMBModeBase::RestoreLiveParams() {
  if (ActiveKind() == kB)
    ModeSteps::OpenFrontEndPath(Context());
  else
    RestoreMBPair(Context(), Pair(Active()), ZN(), ActiveKind() == kMB);
}

void HDualMBModeBase::AdjustColorMode() {
  // Only a pair running both images adapts the colour record. The record is changed first, through
  // DualMBColorRecord, and the picture and trace synchronise with it afterwards.
  if (ActiveKind() != kMB) return;
  ModeSteps::FollowColourRecord(Context(), DualMBColorRecord);
  const HMBPairImages p = Pair(Active());
  p.b->SyncColorMode();
  p.m->SyncColorMode();
}

void HDualMBModeBase::SetTriggerChannels() {
  const HMBPairImages p = Pair(Active());
  const int32_t channel = ModeSteps::LiveTriggerChannel(p.ecg);
  p.b->SetTriggerChannel(channel);
  ZN()->SetTriggerChannel(channel);
}

void HDualMBModeBase::ShowOtherPairFrames() {
  const HMBPairImages o = Pair(Other());
  // With kM the active pair's own picture stands still too, so it is redrawn here along with the
  // other pair. With kB nothing is drawn.
  if (ActiveKind() == kM) Pair(Active()).b->GetCinePlayer().ShowCurrentFrame();
  if (ActiveKind() == kB) return;
  o.b->GetCinePlayer().ShowCurrentFrame();
  o.m->GetCinePlayer().ShowCurrentFrame();
}

void HDualMBModeBase::AnnounceLayout() {
  const HMBPairImages pairs[2] = {Pair(0), Pair(1)};
  AnnounceBothPairs(Context(), pairs, m_layout);
}

void HDualMBModeBase::ConnectCinePlayer() {
  // The player is tied to the picture for kB and to the trace otherwise. The last argument is
  // false for kMB alone.
  const HMBPairImages p = Pair(Active());
  // Both running: the trace and the picture only review together.
  if (ActiveKind() == kB)
    ModeSteps::ConnectPlayer(Context(), p.b, true);
  else
    ModeSteps::ConnectPlayer(Context(), p.m, ActiveKind() == kM);
}

void HDualMBModeBase::StartModeReview(bool autoPlay) {
  HModeCinePlayerCtrl* ctrl = Res().GetCinePlayerCtrl();
  // Both pairs are told that a review runs and show their ECG if it holds data, but only the
  // active pair's turn switches the player control, so that happens once.
  for (int32_t q = 0; q < 2; ++q) {
    const HMBPairImages p = Pair(q);
    p.b->NotifyCinePlay(true);
    p.m->NotifyCinePlay(true);
    // A single-frame file has nothing to play.
    if (q == Active() && GetReviewFileState().IsKind1())
      ctrl->EnterOff(autoPlay);
    else if (q == Active())
      ctrl->EnterManual(autoPlay);
    if (!p.ecg->HasNoReviewData()) p.ecg->GetCinePlayer().ShowCurrentFrame();
  }
}

void HDualMBModeBase::StopModeReview() {
  const HMBPairImages p0 = Pair(0), p1 = Pair(1);
  HModeImage* const images[] = {p0.b, p0.m, p1.b, p1.m};
  ModeSteps::StopReview(Context(), images, 4);
}

// Transmitters are reset and parameters backed up while the images still run; freezing, linking
// and range matching follow in that order. LinkImages and SyncCineRanges get the same images, ECG
// first, and the lists have to stay alike. With kB there is nothing to freeze and only the review
// starts.
void HDualMBModeBase::OnFreeze() {
  HDispModeContext& c = Context();
  HFeParaTransmitterManager::Instance().ResetAll();
  c.BackupImageParams();
  const HMBPairImages p = Pair(Active());
  if (ActiveKind() == kMB) {
    ForEach({p.b, p.m, p.ecg, ZN(), p.am}, &HModeImage::Freeze);
    c.LinkImages({p.ecg, p.m, p.am, p.b});
    c.SyncCineRanges({p.ecg, p.m, p.am, p.b});
  } else if (ActiveKind() == kM) {
    ForEach({p.m, p.ecg}, &HModeImage::Freeze);
    c.LinkImages({p.ecg, p.m});
    c.SyncCineRanges({p.ecg, p.m});
  }
  ConnectCinePlayer();
  StartModeReview(true);
}

// Both pairs count as shown in all kinds; the kind only decides whether the active picture is
// listed as active. With kM it is left out, although it is still on the screen.
void HDualMBModeBase::FillModeInfo() {
  HDispModeInfo& info = ModeSteps::BeginModeInfo(Context(), GetId());
  const HMBPairImages p0 = Pair(0), p1 = Pair(1), p = Pair(Active());
  info.activeShownIndex = Active();
  info.shown2DCount = 2;
  info.shown2D[0] = p0.b;
  info.shown2D[1] = p1.b;
  if (ActiveKind() != kM) {
    info.active2DCount = 1;
    info.active2D[0] = p.b;
  }
  info.shownMCount = 2;
  info.shownM[0] = p0.m;
  info.shownM[1] = p1.m;
  info.activeMCount = 1;
  info.activeM[0] = p.m;
  info.shownEcgCount = 2;
  info.shownEcg[0] = p0.ecg;
  info.shownEcg[1] = p1.ecg;
  info.activeEcgCount = 1;
  info.activeEcg[0] = p.ecg;
}

// ---------------------------------------------------------- the transitions

namespace {
using K = HDualMBModeBase::Kind;
// The entries of a table are found by the kinds of pair 0 and pair 1 and the
// active pair.
struct ClassKey {
  int32_t k0, k1, active;
};

// Restart: where the state goes, frozen and live (0: handled, no change).
struct RestartRule {
  ClassKey key;
  int32_t frozen, live;
};
// The eighteen rows cover each pair of kinds with either side active. With kB on both sides and
// the left active the target is 0xC00F: left kM, right kB. With kM on both sides and the right
// active, frozen leads to 0xC00D, where the right is kB, and live to 0xC00B, where it is kMB.
constexpr RestartRule kDualRestartRules[] = {
    {{K::kB, K::kB, 0}, 0xC00F, 0xC00F},   {{K::kB, K::kB, 1}, 0xC012, 0xC012},
    {{K::kB, K::kMB, 0}, 0xC003, 0xC003},  {{K::kB, K::kMB, 1}, 0, 0xC00C},
    {{K::kB, K::kM, 0}, 0xC009, 0xC009},   {{K::kB, K::kM, 1}, 0xC013, 0xC011},
    {{K::kMB, K::kB, 0}, 0, 0xC00F},       {{K::kMB, K::kB, 1}, 0xC006, 0xC006},
    {{K::kMB, K::kMB, 0}, 0, 0xC003},      {{K::kMB, K::kMB, 1}, 0, 0xC006},
    {{K::kMB, K::kM, 0}, 0, 0xC009},       {{K::kMB, K::kM, 1}, 0xC007, 0xC005},
    {{K::kM, K::kB, 0}, 0xC010, 0xC00E},   {{K::kM, K::kB, 1}, 0xC00C, 0xC00C},
    {{K::kM, K::kMB, 0}, 0xC004, 0xC002},  {{K::kM, K::kMB, 1}, 0, 0xC006},
    {{K::kM, K::kM, 0}, 0xC00A, 0xC008},   {{K::kM, K::kM, 1}, 0xC00D, 0xC00B}};

// "2B" with the right pair active: back to the left pair (live, the right
// pair's picture may be handed over first).
struct DualKeyRightRule {
  int32_t k0, k1;
  int32_t frozen, live;
  bool liveHandOver;
};
// The targets all have the left pair active. For kB and kM the frozen target 0xC00A keeps both
// kinds, while the live target 0xC009 turns the left pair to kM. The hand-over is marked in the
// three rows whose right pair is kM.
constexpr DualKeyRightRule kDualKeyRight[] = {
    {K::kB, K::kB, 0xC010, 0xC010, false},  {K::kB, K::kMB, 0xC004, 0xC002, false},
    {K::kB, K::kM, 0xC00A, 0xC009, true},   {K::kMB, K::kB, 0xC00E, 0xC00E, false},
    {K::kMB, K::kMB, 0xC002, 0xC002, false}, {K::kMB, K::kM, 0xC008, 0xC009, true},
    {K::kM, K::kB, 0xC00F, 0xC00F, false},  {K::kM, K::kMB, 0xC003, 0xC002, false},
    {K::kM, K::kM, 0xC009, 0xC009, true}};

// "2B" with the left pair active. live: the live target (0: the frozen rules
// hold live too); with data in both right images: the pair's review; with
// data in one of them only: nothing, where marked; else the right pair
// starts anew (with the left picture handed over, where marked).
struct DualKeyLeftRule {
  int32_t k0, k1;
  int32_t live;
  bool liveHandOver;
  int32_t bothHoldData;
  bool oneHoldsDataStops;
  int32_t start;
  bool startHandOver;
};
// The bothHoldData target keeps both kinds and only moves the activity to the right pair. The
// start target depends on the left kind alone: 0xC012 for kB, 0xC005 for kMB, 0xC00C for kM. The
// three rows without a live target are those with kB on the left.
constexpr DualKeyLeftRule kDualKeyLeft[] = {
    {K::kB, K::kB, 0, false, 0xC013, false, 0xC012, true},
    {K::kB, K::kMB, 0, false, 0xC011, false, 0xC012, true},
    {K::kB, K::kM, 0, false, 0xC012, false, 0xC012, true},
    {K::kMB, K::kB, 0xC005, false, 0xC007, false, 0xC005, false},
    {K::kMB, K::kMB, 0xC005, false, 0xC005, true, 0xC005, false},
    {K::kMB, K::kM, 0xC005, false, 0xC006, true, 0xC005, false},
    {K::kM, K::kB, 0xC00C, true, 0xC00D, false, 0xC00C, true},
    {K::kM, K::kMB, 0xC00C, true, 0xC00B, true, 0xC00C, true},
    {K::kM, K::kM, 0xC00C, true, 0xC00C, false, 0xC00C, true}};

// Return to live. The guard, when it fails, leads to `otherwise`; past it
// the state goes to `target`, or (0) resumes in place: the active pair runs
// again, sets its trigger channel where marked and refreshes the images
// listed.
enum class Guard { kNone, kTwoPartitions, kTwoMPartitions };
// Single bits, so that a rule can combine them: kUpdM | kUpdEcg is 12 and kUpdAll is 15.
constexpr uint8_t kUpdB = 1, kUpdZN = 2, kUpdM = 4, kUpdEcg = 8;
struct LiveRule {
  ClassKey key;
  Guard guard;
  int32_t otherwise;
  int32_t target;
  bool trigger;
  uint8_t updates;
};
constexpr uint8_t kUpdAll = kUpdB | kUpdZN | kUpdM | kUpdEcg;
// The six rows with kB active have a target, since that kind has no running image to resume: they
// go to the state where the active pair is kMB and the other keeps its kind. The other twelve
// resume in place. Those with kMB active set the trigger channel and update all four images; those
// with kM active update trace and ECG, plus the zoom image when the other pair is kMB.
constexpr LiveRule kDualLiveRules[] = {
    {{K::kB, K::kB, 0}, Guard::kTwoPartitions, kSingleMB, 0xC00E, false, 0},
    {{K::kB, K::kB, 1}, Guard::kNone, 0, 0xC011, false, 0},
    {{K::kB, K::kMB, 0}, Guard::kNone, 0, 0xC002, false, 0},
    {{K::kB, K::kMB, 1}, Guard::kNone, 0, 0, true, kUpdAll},
    {{K::kB, K::kM, 0}, Guard::kTwoPartitions, kSingleMB, 0xC008, false, 0},
    {{K::kB, K::kM, 1}, Guard::kNone, 0, 0, false, kUpdM | kUpdEcg},
    {{K::kMB, K::kB, 0}, Guard::kNone, 0, 0, true, kUpdAll},
    {{K::kMB, K::kB, 1}, Guard::kNone, 0, 0xC005, false, 0},
    {{K::kMB, K::kMB, 0}, Guard::kTwoMPartitions, kSingleMB, 0, true, kUpdAll},
    {{K::kMB, K::kMB, 1}, Guard::kTwoMPartitions, kSingleMB, 0, true, kUpdAll},
    {{K::kMB, K::kM, 0}, Guard::kNone, 0, 0, true, kUpdAll},
    {{K::kMB, K::kM, 1}, Guard::kNone, 0, 0, false, kUpdZN | kUpdM | kUpdEcg},
    {{K::kM, K::kB, 0}, Guard::kNone, 0, 0, false, kUpdM | kUpdEcg},
    {{K::kM, K::kB, 1}, Guard::kNone, 0, 0xC00B, false, 0},
    {{K::kM, K::kMB, 0}, Guard::kNone, 0, 0, false, kUpdZN | kUpdM | kUpdEcg},
    {{K::kM, K::kMB, 1}, Guard::kNone, 0, 0, true, kUpdAll},
    {{K::kM, K::kM, 0}, Guard::kTwoPartitions, kSingleMOnly, 0, false, kUpdM | kUpdEcg},
    {{K::kM, K::kM, 1}, Guard::kTwoPartitions, kSingleMOnly, 0, false, kUpdM | kUpdEcg}};

template <class Rule, size_t N>
const Rule& FindPairRule(const Rule (&table)[N], int32_t k0, int32_t k1, int32_t active) {
  for (const Rule& rule : table)
    if (rule.key.k0 == k0 && rule.key.k1 == k1 && rule.key.active == active) return rule;
  // Not reached for a valid state id, because the tables searched here hold a row for each
  // combination. A row removed from them would silently select the first one.
  return table[0];
}
template <class Rule, size_t N>
const Rule& FindClassRule(const Rule (&table)[N], int32_t k0, int32_t k1) {
  for (const Rule& rule : table)
    if (rule.k0 == k0 && rule.k1 == k1) return rule;
  // As above, a fallback that the nine-row tables do not need for valid kinds.
  return table[0];
}
}  // namespace

void HDualMBModeBase::OnRestart() {
  const RestartRule& rule = FindPairRule(kDualRestartRules, m_kinds[0], m_kinds[1], Active());
  const int32_t target = Context().IsFrozen() ? rule.frozen : rule.live;
  if (target != 0) Context().ChangeMode(target);
}

void HDualMBModeBase::StartPairOne(int32_t target, bool handOver) {
  HDispModeContext& c = Context();
  // A loaded file under review is not split anew: the second pair would
  // have to scan, which ends the file's review.
  if (!TwoPartitions() || GetReviewFileState().IsReviewing()) return;
  // The hand-over has to be prepared before the change, because the entry of the new state checks
  // whether one is pending and applies it there.
  if (handOver) c.PrepareZoomNavi(Pair(0).b);
  c.ChangeMode(target);
  // Queued rather than sent, and only after the change, so that the state with the right pair
  // active is the one to receive it.
  ModeSteps::QueueMail(IMAGING_SYSTEM_ID, kReturnToLive, 0, 0);
}

void HDualMBModeBase::OnDualKey() {
  HDispModeContext& c = Context();
  const bool frozen = c.IsFrozen();
  if (Active() == 1) {
    const DualKeyRightRule& rule = FindClassRule(kDualKeyRight, m_kinds[0], m_kinds[1]);
    if (!frozen && rule.liveHandOver) c.PrepareZoomNavi(Pair(1).b);
    c.ChangeMode(frozen ? rule.frozen : rule.live);
    return;
  }
  const DualKeyLeftRule& rule = FindClassRule(kDualKeyLeft, m_kinds[0], m_kinds[1]);
  // Rows without a live target fall through, so with kB on the left the live key also looks at the
  // data in the right pair.
  if (!frozen && rule.live != 0) {
    if (rule.liveHandOver) c.PrepareZoomNavi(Pair(0).b);
    c.ChangeMode(rule.live);
    return;
  }
  const HMBPairImages right = Pair(1);
  // Counts the right pair's picture and trace, giving 0 to 2. With kMB on both sides, frozen and
  // only the picture holding data, the count is 1 and the key does nothing; with kB on both sides
  // the same count starts the right pair through 0xC012.
  const int32_t withData = (right.b->HasNoReviewData() ? 0 : 1) + (right.m->HasNoReviewData() ? 0 : 1);
  if (withData == 2)
    c.ChangeMode(rule.bothHoldData);
  else if (withData == 1 && rule.oneHoldsDataStops)
    return;
  else
    StartPairOne(rule.start, rule.startHandOver);
}

void HDualMBModeBase::OnLive() {
  HDispModeContext& c = Context();
  // The review ends before the rule is looked up, so it is stopped even when the outcome is a
  // change to another state.
  StopModeReview();
  const LiveRule& rule = FindPairRule(kDualLiveRules, m_kinds[0], m_kinds[1], Active());
  // The guards check that the memories are still split, as resuming a pair needs its partition.
  // When they fail, the state gives way to a single M/B display, 0x2001 or 0x2002.
  const bool guardHolds = rule.guard == Guard::kNone ||
                          (rule.guard == Guard::kTwoPartitions && TwoPartitions()) ||
                          (rule.guard == Guard::kTwoMPartitions && Res().GetMCineMemory()->GetPartitionCount() == 2);
  if (!guardHolds) {
    c.ChangeMode(rule.otherwise);
    return;
  }
  if (rule.target != 0) {
    c.ChangeMode(rule.target);
    return;
  }
  // Resuming in place repeats only part of the live entry: the images are already marked and the
  // layout announced, so neither is done again. Scan mode, images, routing and parameters keep the
  // order of OnEnter.
  ModeSteps::HoldFrontEndPath(c, 0);
  SetScanMode();
  ResumeLiveImages();
  RouteParaTransmitters();
  RestoreLiveParams();
  if (rule.trigger) SetTriggerChannels();
  const HMBPairImages p = Pair(Active());
  // The updates go out last, once parameters and trigger channel are set, so that receivers find
  // the new values.
  if (rule.updates & kUpdB) p.b->BroadcastUpdate();
  if (rule.updates & kUpdZN) ZN()->BroadcastUpdate();
  if (rule.updates & kUpdM) p.m->BroadcastUpdate();
  if (rule.updates & kUpdEcg) p.ecg->BroadcastUpdate();
}
