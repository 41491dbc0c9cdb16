
/*
 * Runs the displays that show one B picture, alone or beside a B/colour twin, as nested states.
 * Entry follows one of two step sequences: frozen, the images are fed from stored cine partitions
 * and a player is connected; live, old links are dropped, the front-end routes rebuilt and the
 * parameters restored. The twin state reuses both sequences by overriding single steps, so a
 * change in their order reaches it too. An unfreeze stays in the state if the cine is undivided
 * and otherwise leaves it. The shared cine link table decides whether the trace and the time lines
 * follow the picture.
 */
#include "zivudid/component/imaging/dispmode/HBModeStates.h"

#include <memory>
#include <string>
#include <vector>

#include "src/kernel/HMail.h"
#include "zivudid/application/UltraSys/Para/HCScanPara.h"
#include "zivudid/application/UltraSys/Para/HFeParaTransmitter.h"
#include "zivudid/application/UltraSys/Para/HParaBCSync.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeObserver.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/imaging/dispmode/HDispModeContext.h"
#include "zivudid/component/imaging/dispmode/HDispModeIds.h"
#include "zivudid/component/imaging/dispmode/HDispModeRes.h"
#include "zivudid/component/imaging/dispmode/HModeSteps.h"
#include "zivudid/component/imaging/image/HBCImg.h"

namespace {
using namespace DispModeIds;
constexpr int32_t kEcgApply = ECG_MAIL_TRIGGER_ON;
constexpr int32_t kPwImage = 3813, kCwImage = 3814;
using ModeSteps::HoldsData;
using ModeSteps::LayoutKey;

std::string PartName(const HModeCinePartition* p) { return p ? p->GetName() : std::string("none"); }

// The B image's frame compounding (0: off), read from its own record.
int32_t FrameCompounding(const HModeImage* image) {
  // GetImage may hold something other than an HBCImg; the cast then gives null and the wrapper's
  // own compounding value is used.
  const auto* b = dynamic_cast<const HBCImg*>(image->GetImage());
  return b ? b->GetParaRec().bFrameComp : image->GetFrameCompounding();
}

// The trigger value is sent before the apply mail, so the hint is in place when it is applied. A
// hint of -1 means none was given: the scan mode still goes to 0, but the ECG parameters are left
// alone.
void ApplyScanModeHintTo(HDispModeContext& c) {
  ModeSteps::SetScanMode(c, 0);
  if (c.GetModeChangeHint() != -1) {
    c.SendMail(ECG_PARAMS_ID, ECG_MAIL_TRIGGER, kSetOp, c.GetModeChangeHint());
    c.SendMail(ECG_PARAMS_ID, kEcgApply, kSetOp, 0);
  }
}
}  // namespace

// ------------------------------------------------------------ B family base

void HBModeBase::OnEnter(HNestedStateContext&) {
  HDispModeContext& c = Context();
  // A frozen entry leaves scan mode and trigger untouched; HSingleBState sends them again through
  // ApplyScanModeHint when an unfreeze stays in the display.
  if (!c.IsFrozen()) ApplyScanModeHintTo(c);
}

// Several B images can be controlled at once, and the lowest index wins. Returning 0 when none is
// controlled gives the mode keys an area to work with in that case too.
int32_t HBModeBase::ControlledArea() const {
  for (int32_t i = 0; i < 4; ++i)
    if (Res().GetBImg(i)->IsControlled()) return i;
  return 0;
}

bool HBModeBase::AMHoldsData(int32_t a, bool needCompoundingOff) const {
  HDispModeRes& r = Res();
  const HModeImage* b = r.GetBImg(a);
  // Compounding is a reason to refuse only when the caller asks for it: HandleEvent asks on a
  // frozen display, so a live switch to anatomical M passes with compounding on.
  if (needCompoundingOff && FrameCompounding(b) != 0) return false;
  return HoldsData(r.GetAMCineMemory()->GetPartition(a)) && b->GetColorMode() == 0;
}

// Target ids are a base plus an area, so with area 2 controlled a live CW key asks for 0x5004 + 2
// = 0x5006. The keys handled here return true even when no target fits: a key that finds no data
// is used up and the display stays.
bool HBModeBase::HandleEvent(HDispModeContext& c, const HModeEvent& event) {
  HDispModeRes& r = Res();
  const bool frozen = c.IsFrozen();
  const int32_t a = ControlledArea();
  switch (event.code) {
    case ModeEvent::kMKey: {
      if (!frozen) {
        c.ChangeMode(0x2001);
        return true;
      }
      const HModeCinePartition* m = r.GetMCineMemory()->GetPartition(0);
      const HModeCinePartition* b = r.GetBCCineMemory()->GetPartition(0);
      // Stored M data comes first: linked to the first B partition it opens 0x2001, alone or
      // without a B partition 0x2002. Failing that, anatomical M of the controlled area is tried,
      // so area 1 gives 0xA001.
      if (HoldsData(m))
        c.ChangeMode(b && r.GetCineLinkTable()->AreLinked(m->GetIndex(), b->GetIndex()) ? 0x2001 : 0x2002);
      else if (AMHoldsData(a, true))
        c.ChangeMode(0xA000 + a);
      return true;
    }
    case ModeEvent::kPwKey: {
      const HModeCinePartition* pw = r.GetPwCinePartition();
      if (!frozen) {
        c.ChangeMode(r.GetPwImg()->IsBSynced() ? 0x400C : 0x4008 + a);
      } else if (HoldsData(pw)) {
        const HModeCinePartition* b = r.GetBCCineMemory()->GetPartition(0);
        const bool linked = b && r.GetCineLinkTable()->AreLinked(pw->GetIndex(), b->GetIndex());
        // A frozen PW strip belongs to the area it was recorded with, so the id is built from
        // PwAreaIndex and not from the controlled image: index 3 gives 0x4007. Linked to the B
        // partition, it opens the same mode as a synchronised live PW.
        c.ChangeMode(linked ? 0x400C : 0x4004 + c.PwAreaIndex());
      }
      return true;
    }
    case ModeEvent::kCwKey:
      // Live, the controlled area picks the line's picture; frozen, the area kept with the stored
      // CW data does, whichever image is controlled now.
      if (!frozen)
        c.ChangeMode(0x5004 + a);
      else if (HoldsData(r.GetCwCinePartition()))
        c.ChangeMode(0x5004 + c.CwAreaIndex());
      return true;
    case ModeEvent::kAMSwitch:
      if (AMHoldsData(a, frozen)) c.ChangeMode(0xA000 + a);
      return true;
    case ModeEvent::kCineCompare:
      if (frozen) {
        // Stored before the change, because the mode entered by ChangeMode can need it during its
        // entry.
        c.CompareAreaIndex() = a;
        c.ChangeMode(0xB000);
      }
      return true;
    default:
      return false;
  }
}

// -------------------------------------------------------------- group states

void HBGroupState::OnEnter(HNestedStateContext&) {
  HDispModeContext& c = Context();
  // Frozen data stays where it is; only a live display is split anew.
  if (c.IsFrozen()) return;
  HDispModeRes& r = Res();
  // Links refer to partitions by index, so a memory whose SetPartitionCount returns true has its
  // links dropped at once. With m_bCount 2 the B, AM and ECG memories are asked for two
  // partitions, while M is asked for one in either group.
  if (r.GetBCCineMemory()->SetPartitionCount(m_bCount)) c.UnlinkBCines();
  if (r.GetAMCineMemory()->SetPartitionCount(m_bCount)) c.UnlinkAMCines();
  if (r.GetEcgCineMemory()->SetPartitionCount(m_bCount)) c.UnlinkEcgCines();
  if (r.GetMCineMemory()->SetPartitionCount(1)) c.UnlinkMCines();
}

// ------------------------------------------------------------ single-B state

HSingleBState::HSingleBState(HNestedState* parent, int32_t id, HDispModeContext& context, HDispModeRes& res,
                             int32_t k, int32_t part)
    : HDispModeState(parent, id, context, res), m_k(k), m_part(part < 0 ? k : part) {
  // These three slots stay as set here. AnnounceLayout fills slots 0, 1 and 5 on each entry, and
  // an override that replaces the whole record must supply these again.
  m_layout.slots[2] = M_IMAGE_ID;
  m_layout.slots[3] = kPwImage;
  m_layout.slots[4] = kCwImage;
}

// Images are picked by m_k but partitions by m_part. The two differ for a biplane single plane,
// where image 1 shows partition 0, so they must not be swapped.
HModeImage* HSingleBState::B() const { return Res().GetBImg(m_k); }
HModeImage* HSingleBState::Ecg() const { return Res().GetEcgImg(m_k); }
HModeImage* HSingleBState::AM() const { return Res().GetAMImg(m_k); }
HModeImage* HSingleBState::ZN() const { return Res().GetZoomNaviImg(); }

void HSingleBState::OnEnter(HNestedStateContext&) {
  if (Context().IsFrozen())
    EnterFrozen();
  else
    EnterLive();
}

// The order matters in several places. AttachModeCines detaches all cines, so the linked M and PW
// strips can be attached only after it. The player has to be connected before StartModeReview puts
// the player control into manual. MarkModeImages clears the image states, so marks set before it
// would be lost.
void HSingleBState::EnterFrozen() {
  // A frozen display of one picture is entered over fewer partitions than
  // its area only to show a file of that area's picture.
  ModeSteps::HoldPartitionsFor(Context(), m_part);
  Context().DeactivateAllImages();
  SetReviewEcgFlags();
  AttachModeCines();
  PlaceModeImages();
  ApplyCineParams();
  MarkModeImages();
  ActivateModeImages();
  AnnounceLayout();
  AttachLinkedTimeLines();
  ConnectCinePlayer();
  StartModeReview(true);
  FillModeInfo();
}

void HSingleBState::TakeStoredTrace() { ModeSteps::ShowStoredTrace(Context(), Ecg(), {B()}); }

// Cines are attached before ResumeLiveImages, which finds the links to remove through the
// partition each image holds. Routes are in place before the parameters are restored, and the
// colour record is adjusted after that restore. The pictures are activated near the end, once
// their values and trigger channel are set.
void HSingleBState::EnterLive() {
  Context().DeactivateAllImages();
  AttachModeCines();
  PlaceModeImages();
  ResetTimeLineCines();
  Reset4DCine();
  MarkModeImages();
  ResumeLiveImages();
  RouteParaTransmitters();
  RestoreLiveParams();
  SetColorFollowB();
  SetLiveEcgFlags();
  ActivateModeImages();
  AnnounceLayout();
  FillModeInfo();
}

bool HSingleBState::PartitionHoldsData(int32_t area) const {
  return HoldsData(Res().GetBCCineMemory()->GetPartition(area));
}

bool HSingleBState::HandleReevaluate() {
  HDispModeContext& c = Context();
  const bool frozen = c.IsFrozen();
  if (!frozen) {
    // Live, only B2 leaves (for B1, with the colour switched off on entry).
    if (m_k == 1) {
      // The flag is up only while ChangeMode runs: the entered state reads it in SetColorFollowB.
      // Left at 1, it would switch the colour off on later live entries as well.
      c.ColorOffOnEntry() = 1;
      c.ChangeMode(HDispModeContext::kB1);
      c.ColorOffOnEntry() = 0;
    }
    return true;
  }
  // Frozen: on to the next image that holds frozen data, else back to B1.
  const int32_t next = m_k + 1;
  // Just the area after this one is tested, and the partition count is checked before the
  // partition is looked up. With two partitions, B1 goes to B2 if partition 1 holds data; from B2,
  // next is 2, which is not below the count, so it returns to B1.
  if (next < 4 && Res().GetBCCineMemory()->GetPartitionCount() > next && PartitionHoldsData(next))
    c.ChangeMode(HDispModeContext::kB1 + next);
  else if (m_k > 0)
    c.ChangeMode(HDispModeContext::kB1);
  return true;
}

bool HSingleBState::HandleEvent(HDispModeContext& c, const HModeEvent& event) {
  switch (event.code) {
    case ModeEvent::kReevaluate:
      return HandleReevaluate();
    case ModeEvent::kDualKey: {
      // Indexed by m_k, so a frozen B3 opens 0x1223 with its own area kept. Live, B1 and B2 both
      // start at 0x1211, while B3 and B4 take the key without a change.
      static constexpr int32_t kFrozenDual[] = {0x1211, 0x1212, 0x1223, 0x1224};
      if (c.IsFrozen())
        c.ChangeMode(kFrozenDual[m_k]);
      else if (m_k <= 1)
        c.ChangeMode(0x1211);
      return true;
    }
    case ModeEvent::kQuadKey:
      // Frozen, the quad display opens on the area shown now, so B4 gives 0x1304; live it starts
      // at 0x1301 whichever area was shown.
      c.ChangeMode(c.IsFrozen() ? 0x1301 + m_k : 0x1301);
      return true;
    case ModeEvent::kFrozen:
      FreezeModeImages();
      return true;
    case ModeEvent::kLive:
      UnfreezeModeImages();
      return true;
    case ModeEvent::kBCSync:
      c.ChangeMode(0x1401 + m_k);
      return true;
    case ModeEvent::kContrastKey:
      if (!c.IsFrozen()) c.ChangeMode(0x9001);
      return true;
    case ModeEvent::kBiplane:
      c.ChangeMode(0xD001);
      return true;
    default:
      return false;
  }
}

// ------------------------------------------------------------------- steps

void HSingleBState::SetReviewEcgFlags() {
  const int32_t value = ModeSteps::FrozenTriggerChannel(Res().GetEcgCineMemory()->GetPartition(m_part));
  B()->SetTriggerChannel(value);
  ZN()->SetTriggerChannel(value);
}

// Detaching first makes sure no image of the display before keeps a partition. The picture and the
// zoom navigation share one B partition, so removing its links once serves both.
void HSingleBState::AttachModeCines() {
  HDispModeRes& r = Res();
  Context().DetachAllCines();
  B()->SetCineObject(r.GetBCCineMemory()->GetPartition(m_part));
  Ecg()->SetCineObject(r.GetEcgCineMemory()->GetPartition(m_part));
  ZN()->SetCineObject(r.GetBCCineMemory()->GetPartition(m_part));
  AM()->SetCineObject(r.GetAMCineMemory()->GetPartition(m_part));
}

void HSingleBState::PlaceModeImages() {
  B()->SetZoomScale(1.0f);
  ModeSteps::PlaceWindow(B(), "SingleBWin");
  ModeSteps::PlaceWindow(Ecg(), "SingleBEcgWin");
  Ecg()->SetScale(1.0f, 1.0f);
}

void HSingleBState::ApplyCineParams() {
  HDispModeRes& r = Res();
  if (HModeCinePartition* part = r.GetBCCineMemory()->GetPartition(m_part)) {
    B()->ApplyCineParaRec(part);
    ZN()->ApplyCineParaRec(part);
    r.Trace()->Write("CopyBCParams ZN<-" + B()->GetName());
  }
  // An unlinked trace was not recorded with this picture, so its record is not applied and the ECG
  // image keeps its own values.
  if (Context().AreCinesLinked(B(), Ecg())) Ecg()->ApplyCineParaRec(r.GetEcgCineMemory()->GetPartition(m_part));
  B()->RefreshBackEnd();
}

void HSingleBState::MarkModeImages() {
  HDispModeContext& c = Context();
  c.ClearAllImageStates();
  for (HModeImage* image : {B(), Ecg(), ZN()}) image->SetInMode(true);
  // Anatomical M is controlled but not in the mode: it takes control changes although its strip is
  // not displayed.
  for (HModeImage* image : {B(), Ecg(), ZN(), AM()}) image->SetControlled(true);
  c.ActiveAreaIndex() = m_k;
  Res().SetTransmitterPartner(3794, B()->GetObjectId());
  Res().SetTransmitterPartner(3810, Ecg()->GetObjectId());
}

// Live, the ECG switch alone decides whether the trace shows. Frozen, the trace must also be
// linked to the picture, so an ECG switched on but unlinked stays hidden.
void HSingleBState::ActivateModeImages() {
  B()->SetActive(true);
  bool ecg = Ecg()->GetEcgOn() != 0;
  if (ecg && Context().IsFrozen()) ecg = Context().AreCinesLinked(B(), Ecg());
  Ecg()->SetActive(ecg);
}

void HSingleBState::AnnounceLayout() {
  HDispModeContext& c = Context();
  m_layout.slots[0] = 0;
  m_layout.slots[1] = B()->GetObjectId();
  m_layout.slots[5] = Ecg()->GetObjectId();
  c.AnnounceFormat(m_layout);
  c.LayoutClass() = 0;
}

// A missing B or M partition is looked up in the link table as index -1. The strips get their
// partitions here without being activated. PW has one partition for the whole display, so its link
// alone tells whether it belongs to this picture.
void HSingleBState::AttachLinkedTimeLines() {
  HDispModeRes& r = Res();
  HModeLinkTable* links = r.GetCineLinkTable();
  const HModeCinePartition* bPart = r.GetBCCineMemory()->GetPartition(m_k);
  HModeCinePartition* mPart = r.GetMCineMemory()->GetPartition(m_k);
  const int32_t l = bPart ? bPart->GetIndex() : -1;
  const int32_t lm = mPart ? mPart->GetIndex() : -1;
  if (HModeImage* m = r.GetMImg(m_k); m && links->AreLinked(l, lm)) m->SetCineObject(mPart);
  if (links->AreLinked(l, r.GetPwCinePartition()->GetIndex())) r.GetPwImg()->SetCineObject(r.GetPwCinePartition());
}

// Picks what the player control drives. With fewer than two linked players the picture's own
// player is used and its range applied first; with two, say picture and trace, the linked player
// runs them together. The links must already be made, which is why FreezeModeImages calls this
// after LinkImages.
void HSingleBState::ConnectCinePlayer() {
  HDispModeRes& r = Res();
  HDispModeContext& c = Context();
  const HModeCinePartition* bPart = r.GetBCCineMemory()->GetPartition(m_part);
  std::vector<HModeCinePlayer*> players;
  if (bPart) players = c.CollectModeCinePlayers(bPart->GetIndex());
  HModeCinePlayer* player = nullptr;
  if (players.size() < 2) {
    c.ApplyCineRange(B());
    player = &B()->GetCinePlayer();
  } else {
    r.GetLinkedCinePlayer()->SetPlayers(players);
    player = r.GetLinkedCinePlayer();
  }
  r.GetCinePlayerCtrl()->SetPlayer(player);
}

void HSingleBState::StartModeReview(bool play) {
  B()->NotifyCinePlay(true);
  if (Context().AreCinesLinked(B(), Ecg())) Ecg()->NotifyCinePlay(true);
  Res().GetCinePlayerCtrl()->EnterManual(play);
}

// The trace is told to stop without asking for a link, since links may have changed since the
// review began. The control is switched off before its player is taken away, so it does not run
// without one.
void HSingleBState::StopModeReview() {
  B()->NotifyCinePlay(false);
  Ecg()->NotifyCinePlay(false);
  Res().GetCinePlayerCtrl()->EnterOff(false);
  Res().GetCinePlayerCtrl()->SetPlayer(nullptr);
}

void HSingleBState::FillModeInfo() {
  HDispModeInfo& info = ModeSteps::BeginModeInfo(Context(), GetId());
  info.activeShownIndex = 0;
  info.shown2DCount = info.active2DCount = 1;
  info.shown2D[0] = info.active2D[0] = B();
  info.shownEcgCount = info.activeEcgCount = 1;
  info.shownEcg[0] = info.activeEcg[0] = Ecg();
}

void HSingleBState::ResetPartition(HModeCinePartition* part) { ModeSteps::ResetPartition(Res(), part); }

void HSingleBState::ResetTimeLineCines() {
  HDispModeRes& r = Res();
  ResetPartition(r.GetMCineMemory()->GetPartition(m_k));
  ResetPartition(r.GetPwCinePartition());
  ResetPartition(r.GetCwCinePartition());
}

void HSingleBState::Reset4DCine() { ResetPartition(Res().Get4DCinePartition()); }

void HSingleBState::ResumeLiveImages() {
  // Links are dropped while the images still hold their partitions and before they unfreeze, so
  // new frames are not tied to older strips. The zoom image is left out because it shares B's
  // partition.
  HModeLinkTable* links = Res().GetCineLinkTable();
  for (HModeImage* image : {B(), Ecg(), AM()})
    if (const HModeCinePartition* p = image->GetCineObject()) links->RemoveIndex(p->GetIndex());
  for (HModeImage* image : {B(), Ecg(), ZN(), AM()}) image->Unfreeze();
}

// RouteBPictureAlone has to come first: it resets all transmitters and would wipe routes made
// before it. Overrides that add a route call this step first for the same reason.
void HSingleBState::RouteParaTransmitters() {
  // The B image takes the front-end values; the trace shows what the mode
  // hands each channel.
  RouteBPictureAlone(" ZN");
  HDispModeRes& r = Res();
  // The zoom's small picture shows the same scan.
  ModeSteps::RouteImage(kFeChannelBC, ZN());
  // The anatomical M image beside it learns every change of the scan under
  // its lines, though its strip is not shown.
  ModeSteps::Route(kFeChannelAM, AM(), r.GetAMCineMemory()->GetPartition(m_part));
  ModeSteps::Route(kFeChannelEcg, Ecg(), r.GetEcgCineMemory()->GetPartition(m_part));
  r.Trace()->Write("Route ECG: " + Ecg()->GetName() + " " + PartName(r.GetEcgCineMemory()->GetPartition(m_part)));
  r.Trace()->Write("Route AM: " + AM()->GetName() + " " + PartName(r.GetAMCineMemory()->GetPartition(m_part)));
}

void HSingleBState::RouteBPictureAlone(const char* traceTail) {
  HFeParaTransmitterManager::Instance().ResetAll();
  HDispModeRes& r = Res();
  const HModeCinePartition* part = r.GetBCCineMemory()->GetPartition(m_part);
  ModeSteps::Route(kFeChannelBC, B(), part);
  r.Trace()->Write("Route B: " + B()->GetName() + " " + PartName(part) + traceTail);
}

void HSingleBState::HoldFrontEndPath(intptr_t open) { ModeSteps::HoldFrontEndPath(Context(), open); }

void HSingleBState::RestoreLiveParams() { ModeSteps::RestoreBEcgAM(Context(), B(), Ecg(), AM()); }

// Works on {colour flag, colour kind, -, requested kind} and clears the last two. With no request
// the kind follows the flag: {1, 2, 0, 0} becomes {1, 4, 0, 0} and {0, 3, 0, 0} becomes {0, 1, 0,
// 0}. With colorOff set, flag and kind go to 0 whatever was requested.
void FollowBColorRecord(int32_t (&v)[4], bool colorOff) {
  if (colorOff) {
    v[0] = v[1] = 0;
  } else if (v[3] == 0) {
    if (v[0] == 1 && (v[1] == 0 || v[1] == 1))
      v[1] = 3;
    else if (v[0] == 1 && v[1] == 2)
      v[1] = 4;
    else if (v[0] == 0 && v[1] == 3)
      v[1] = 1;
    else if (v[0] == 0 && v[1] == 4)
      v[1] = 2;
  } else if (v[3] == 1 || v[3] == 3) {
    // A requested kind of 1 or 3 replaces the current one without looking at the flag: {0, 4, 0,
    // 1} becomes {0, 1, 0, 0}. Another nonzero request leaves the kind as it was and is then
    // cleared.
    v[1] = v[3];
  }
  v[2] = v[3] = 0;
}

void HSingleBState::SetColorFollowB() {
  HDispModeContext& c = Context();
  const bool colourOff = c.ColorOffOnEntry() != 0;
  ModeSteps::FollowColourRecord(c, [colourOff](int32_t (&record)[4]) { FollowBColorRecord(record, colourOff); });
  // B reads the colour mode after the record is rewritten; the other way round it would show the
  // mode from before the entry.
  B()->SyncColorMode();
}

void HSingleBState::SetLiveEcgFlags() {
  const int32_t value = ModeSteps::LiveTriggerChannel(Ecg());
  B()->SetTriggerChannel(value);
  ZN()->SetTriggerChannel(value);
}

void HSingleBState::ResetEcgCine() { ModeSteps::ResetEcgCine(Context(), Ecg(), m_part); }

void HSingleBState::ApplyScanModeHint() { ApplyScanModeHintTo(Context()); }

// Routes are cut first so that the front end no longer changes the images, and their parameters
// are backed up before they freeze. Linking and range matching come before ConnectCinePlayer,
// which counts linked players. Without startReview the player is connected but the review is not
// begun.
void HSingleBState::FreezeModeImages(bool startReview, bool play) {
  HDispModeContext& c = Context();
  HFeParaTransmitterManager::Instance().ResetAll();
  c.BackupImageParams();
  for (HModeImage* image : {B(), Ecg(), ZN(), AM()}) image->Freeze();
  c.LinkImages({Ecg(), AM(), B()});
  c.SyncCineRanges({Ecg(), AM(), B()});
  ConnectCinePlayer();
  if (startReview) StartModeReview(play);
}

int32_t HSingleBState::FallbackMode() const { return HDispModeContext::kB1; }

void HSingleBState::UnfreezeModeImages() {
  HDispModeContext& c = Context();
  StopModeReview();
  // A split cine cannot simply resume, because setting the partition count is the work of the
  // group state's live entry. Passing through the null mode leaves this state completely, so the
  // fallback is entered afresh.
  if (Res().GetBCCineMemory()->GetPartitionCount() != 1) {
    c.EnterNullMode();
    c.ChangeMode(FallbackMode());
    return;
  }
  ResumeLive();
}

// Repeats the live half of EnterLive without laying out, marking or activating images, since these
// are still in place. The front-end path is held first, so the cines are reset before new values
// come through.
void HSingleBState::ResumeLive() {
  HoldFrontEndPath(0);
  ResetEcgCine();
  ResetTimeLineCines();
  Reset4DCine();
  ApplyScanModeHint();
  ResumeLiveImages();
  RouteParaTransmitters();
  RestoreLiveParams();
  SetColorFollowB();
  if (m_ecgFlagsOnResume) SetLiveEcgFlags();
  // Sent last, so that views refresh once from the final values and not from a half-restored set.
  for (HModeImage* image : {B(), ZN(), Ecg()}) image->BroadcastUpdate();
}

// ------------------------------------------------------- B/colour twin

namespace {
constexpr int32_t kBCSyncSwitch = BC_SYNC_PARA_ID, kBCSyncMail = HParaBCSync::kMail;
constexpr int32_t kColourModeQuery = HFeColorMode::kBColourMail;
// B's display changes its twin takes: {value mail, change mail}.
const std::vector<HTwinMirrorRow> kBCSyncMirror = {
    {25028, 2302}, {24975, 2244}, {24980, 2251}, {24981, 2252}, {24982, 2253}, {24980, 2259, true}, {2337, 2337},
    {25004, 2281}, {25005, 2282}, {24537, 2041}, {24538, 2042}, {24539, 2043}, {25017, 2283}, {24536, 2039},
    {24540, 2040}};
}  // namespace

// Moves the kind by two to match the flag: {1, 2} becomes {1, 4} and {0, 3} becomes {0, 1}. Unlike
// FollowBColorRecord it ignores a requested kind, and with the flag at 1 a kind of 0 stays 0.
void FollowBCSyncColorRecord(int32_t (&v)[4]) {
  if (v[0] == 0 && (v[1] == 3 || v[1] == 4))
    v[1] -= 2;
  else if (v[0] == 1 && (v[1] == 1 || v[1] == 2))
    v[1] += 2;
  v[2] = v[3] = 0;
}

HBCSyncMode::HBCSyncMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res, int32_t k,
                         int32_t objectId)
    : HSingleBState(parent, 0x1401 + k, context, res, k) {
  MakeEndpoint(&context, objectId);
}

// Defined here because the header only forward-declares HModeTwinImage, and destroying the
// unique_ptr needs the full type.
HBCSyncMode::~HBCSyncMode() = default;

HModeImage* HBCSyncMode::GetSlave() const { return m_slave.get(); }

void HBCSyncMode::OnEnter(HNestedStateContext& context) {
  // The twin must exist before the base entry, whose overridden steps place, route and activate
  // it. It is built from B, so B has to be the image of this state's area.
  if (!m_slave) {
    m_slave = std::make_unique<HModeTwinImage>(Res().Trace(), "S", HBCSyncSlaverImg::kObjectId, *B());
    m_slave->DrawThroughOwnMaps(true);
  }
  m_slave->SetInMode(true);
  m_slave->SetLive(!Context().IsFrozen());
  HSingleBState::OnEnter(context);
  if (HObject* self = GetEndpoint()) self->SendMail(kBCSyncSwitch, kBCSyncMail, kSetOp, 1);
  HDispModeContext& c = Context();
  // The mirror applies only while the mode description carries this state's id, which keeps out
  // changes made as another display comes or goes. The id is captured by value and the context by
  // reference.
  m_slave->Mirror(kBCSyncMirror, [&c, id = GetId()] { return c.ModeInfo().modeId == id; });
}

void HBCSyncMode::RouteParaTransmitters() {
  HSingleBState::RouteParaTransmitters();
  ModeSteps::RouteImage(kFeChannelBC, m_slave.get());
}

void HBCSyncMode::OnExit(HNestedStateContext&) {
  HDispModeContext& c = Context();
  if (HObject* self = GetEndpoint()) self->SendMail(kBCSyncSwitch, kBCSyncMail, kSetOp, 0);
  ModeSteps::DropTwin(c, m_slave);
}

void HBCSyncMode::PlaceModeImages() {
  B()->SetZoomScale(1.0f);
  ModeSteps::PlaceSized(B(), "BBRWin", "BBWin");
  ModeSteps::PlaceSized(m_slave.get(), "BBLWin", "BBWin");
  ModeSteps::PlaceWindow(Ecg(), "BBDREcgWin");
  Ecg()->SetScale(1.0f, 1.0f);
}

void HBCSyncMode::ActivateModeImages() {
  HSingleBState::ActivateModeImages();
  // Before its views are made: they read its values as they start.
  m_slave->TakeMasterRecords();
  m_slave->SetActive(true);
}

void HBCSyncMode::AnnounceLayout() {
  HDispModeContext& c = Context();
  ModeSteps::FillTwoBLayout(m_layout, m_slave.get(), B(), Ecg(), nullptr);
  c.AnnounceFormat(m_layout);
  c.LayoutClass() = 3;
}

void HBCSyncMode::FillModeInfo() {
  HDispModeInfo& info = ModeSteps::BeginModeInfo(Context(), GetId());
  info.shown2DCount = info.active2DCount = 2;
  info.shown2D[0] = info.active2D[0] = B();
  info.shown2D[1] = info.active2D[1] = m_slave.get();
  info.shownEcgCount = info.activeEcgCount = 1;
  info.shownEcg[0] = info.activeEcg[0] = Ecg();
}

// ColorOffOnEntry is not consulted here: this display exists to show colour, so the record simply
// follows the flag.
void HBCSyncMode::SetColorFollowB() {
  ModeSteps::FollowColourRecord(Context(), FollowBCSyncColorRecord);
  B()->SyncColorMode();
}

bool HBCSyncMode::HandleEvent(HDispModeContext& c, const HModeEvent& event) {
  HDispModeRes& r = Res();
  const bool frozen = c.IsFrozen();
  const int32_t own = HDispModeContext::kB1 + m_k;
  switch (event.code) {
    case ModeEvent::kReevaluate:
      // Frozen, the same area's single picture takes over with its data; live, the display returns
      // to B1 with the colour switched off during the entry.
      if (frozen) {
        c.ChangeMode(own);
      } else {
        c.ColorOffOnEntry() = 1;
        c.ChangeMode(HDispModeContext::kB1);
        c.ColorOffOnEntry() = 0;
      }
      return true;
    case ModeEvent::kDualKey: {
      static constexpr int32_t kDual[] = {0x1211, 0x1212, 0x1223, 0x1224};
      const bool split = m_k == 1 && r.GetBCCineMemory()->GetPartitionCount() == 2;
      // Area 1 keeps its place, 0x1212, when frozen or when the cine is already split in two; live
      // and undivided it starts at 0x1211. Areas 2 and 3 keep their place only when frozen.
      c.ChangeMode(m_k == 0 || frozen || split ? kDual[m_k] : kDual[0]);
      return true;
    }
    case ModeEvent::kQuadKey:
      // An area is kept when the cine has four partitions even if live, so area 2 gives 0x1303;
      // otherwise a live display starts at 0x1301.
      c.ChangeMode(m_k == 0 || frozen || r.GetBCCineMemory()->GetPartitionCount() == 4 ? 0x1301 + m_k : 0x1301);
      return true;
    case ModeEvent::kFrozen:
      m_slave->Freeze();
      FreezeModeImages();
      return true;
    case ModeEvent::kLive: {
      StopModeReview();
      // Only colour has a twin to show; a display split for review starts
      // afresh in B.
      HObject* self = GetEndpoint();
      // Without an endpoint the colour mode cannot be queried and counts as 0, which sends the
      // display back to B1.
      const intptr_t colour = self ? self->SendMail(COLOUR_MODE_PARAMETER_ID, kColourModeQuery, kQueryOp, 0) : 0;
      if (colour == 0 || r.GetBCCineMemory()->GetPartitionCount() != 1) {
        c.ChangeMode(HDispModeContext::kB1);
        return true;
      }
      m_slave->Unfreeze();
      ResumeLive();
      // The twin copies its records after ResumeLive has restored B's, and broadcasts after the
      // copy; earlier it would pick up B's frozen values.
      m_slave->TakeMasterRecords();
      m_slave->BroadcastUpdate();
      return true;
    }
    case ModeEvent::kBCSync:
      // A request to switch on, with data other than 0, needs no action because the state already
      // stands for it.
      if (event.data == 0) c.ChangeMode(frozen ? own : HDispModeContext::kB1);
      return true;
    case ModeEvent::kContrastKey:
      if (!frozen) c.ChangeMode(0x9001);
      return true;
    default:
      return false;
  }
}
