/*
 * Runs the displays that show two or four B pictures with their ECG strips, where one picture is
 * active and the others stand still. Parent states attach cine partitions, place windows and
 * restore frozen pictures; the states for one active picture then either start a review or put
 * their picture on the front end. Both kinds share the steps of HMultiBState, which take the
 * picture index as argument, and index i means the same position in the B, ECG and AM images and
 * partitions. Freezing backs up the parameters, links the cines and starts review; unfreezing
 * stops review, resets what is stale and restores that backup. Keys and reevaluation end in
 * ChangeMode calls whose target depends on the active picture, on being frozen and on which
 * partitions hold data.
 */
#include "zivudid/component/imaging/dispmode/HMultiBModeStates.h"

#include <string>

#include "zivudid/application/UltraSys/Para/HFeParaTransmitter.h"
#include "zivudid/component/imaging/cine/HReviewFileState.h"
#include "zivudid/component/imaging/dispmode/HBModeStates.h"
#include "zivudid/component/imaging/dispmode/HDispModeContext.h"
#include "zivudid/component/imaging/dispmode/HDispModeIds.h"
#include "zivudid/component/imaging/dispmode/HDispModeRes.h"
#include "zivudid/component/imaging/dispmode/HModeSteps.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

namespace {
using namespace DispModeIds;
using ModeSteps::HoldsData;
// The context tells its parent which image the unfreeze is for.
constexpr int32_t kScanPartnerNotice = 4119;
// The pictures whose review is stopped when a quad display unfreezes.
constexpr int32_t kQuad[] = {0, 1, 2, 3};

}  // namespace

// ------------------------------------------------------------ shared steps

HModeImage* HMultiBState::B(int32_t i) const { return Res().GetBImg(i); }
HModeImage* HMultiBState::Ecg(int32_t i) const { return Res().GetEcgImg(i); }
HModeImage* HMultiBState::AM(int32_t i) const { return Res().GetAMImg(i); }
HModeImage* HMultiBState::ZN() const { return Res().GetZoomNaviImg(); }
HModeCinePartition* HMultiBState::BPart(int32_t i) const { return Res().GetBCCineMemory()->GetPartition(i); }
HModeCinePartition* HMultiBState::EcgPart(int32_t i) const { return Res().GetEcgCineMemory()->GetPartition(i); }
HModeCinePartition* HMultiBState::AMPart(int32_t i) const { return Res().GetAMCineMemory()->GetPartition(i); }
int32_t HMultiBState::BPartitions() const { return Res().GetBCCineMemory()->GetPartitionCount(); }
bool HMultiBState::Frozen() const { return Context().IsFrozen(); }
bool HMultiBState::ReviewingStill() { return GetReviewFileState().IsKind1(); }

int32_t HMultiBState::ReviewEcgValue(int32_t i) const {
  return ModeSteps::FrozenTriggerChannel(EcgPart(i));
}

// The zoom navigator has no cine of its own and shares the B partition of the active picture.
void HMultiBState::PointZoomNavi(int32_t x) {
  HDispModeRes& r = Res();
  ZN()->SetCineObject(BPart(x));
  // While live, attaching is enough. Frozen, the navigator also needs the parameters recorded with
  // the frames, or it would show them with those of another picture.
  if (!Frozen()) return;
  if (HModeCinePartition* part = BPart(x)) ZN()->ApplyCineParaRec(part);
  r.Trace()->Write("CopyBCParams ZN<-" + B(x)->GetName());
}

void HMultiBState::MarkActive(int32_t x) {
  HDispModeContext& c = Context();
  // Everything is cleared first, so the picture that was active before loses its flags. A caller
  // that wants further images marked, as the dual states do with AM, must mark them after this
  // call.
  c.ClearAllImageStates();
  for (HModeImage* image : {B(x), Ecg(x), ZN()}) image->SetInMode(true);
  for (HModeImage* image : {B(x), Ecg(x), ZN()}) image->SetControlled(true);
  c.ActiveAreaIndex() = x;
  Res().SetTransmitterPartner(3794, B(x)->GetObjectId());
  Res().SetTransmitterPartner(3810, Ecg(x)->GetObjectId());
}

// There is one M partition per index but a single PW and a single CW partition, so the index
// selects just the M one.
void HMultiBState::ResetTimeLineCines(int32_t mIndex) {
  HDispModeRes& r = Res();
  ModeSteps::ResetPartition(r, r.GetMCineMemory()->GetPartition(mIndex));
  ModeSteps::ResetPartition(r, r.GetPwCinePartition());
  ModeSteps::ResetPartition(r, r.GetCwCinePartition());
}

void HMultiBState::ResumeLiveImages(int32_t x) {
  // The partitions leave the link table before their images run again, because new recording would
  // no longer match the linked partners. The navigator is absent from this list since its
  // partition is the B picture's.
  for (HModeImage* image : {B(x), Ecg(x), AM(x)}) ModeSteps::UnlinkImage(Res(), image);
  for (HModeImage* image : {B(x), Ecg(x), ZN(), AM(x)}) image->Unfreeze();
}

void HMultiBState::RouteParaTransmitters(int32_t x) {
  // Channels are emptied first; otherwise the previously active picture would go on receiving
  // values beside the new one.
  HFeParaTransmitterManager::Instance().ResetAll();
  ModeSteps::Route(kFeChannelBC, B(x), BPart(x));
  // The navigator is added as an image alone: the B partition recording these frames is already on
  // the channel through the line before.
  ModeSteps::RouteImage(kFeChannelBC, ZN());
  ModeSteps::Route(kFeChannelAM, AM(x), AMPart(x));
  auto name = [](const HModeCinePartition* p) { return p ? p->GetName() : std::string("none"); };
  Res().Trace()->Write("Route B: " + B(x)->GetName() + " " + name(BPart(x)) + " ZN");
  ModeSteps::Route(kFeChannelEcg, Ecg(x), EcgPart(x));
  Res().Trace()->Write("Route ECG: " + Ecg(x)->GetName() + " " + name(EcgPart(x)));
  Res().Trace()->Write("Route AM: " + AM(x)->GetName() + " " + name(AMPart(x)));
}

// Opening the path ends the hold that RunLiveSteps begins, so it has to come before the restores.
// Pictures must be routed by now as well, since the resend reaches whatever hangs on the channels.
void HMultiBState::RestoreLiveParams(int32_t x) {
  ModeSteps::OpenFrontEndPath(Context());
  const HImgParaBackup& backup = GetImgParaBackup();
  if (backup.b.present) B(x)->RestoreBackup();
  B(x)->RefreshBackEnd();
  if (backup.ecg.present) Ecg(x)->RestoreBackup();
  if (backup.am.present) AM(x)->RestoreBackup();
}

void HMultiBState::SetColorFollowB(int32_t x) {
  // The several-B displays follow B without switching colour off on entry.
  ModeSteps::FollowColourRecord(Context(), [](int32_t (&record)[4]) { FollowBColorRecord(record, false); });
  // Done after the record has been written back, so the picture synchronises with the changed
  // colour mode and not the former one.
  B(x)->SyncColorMode();
}

// Picture and navigator get the same trigger channel because they show the same frames.
void HMultiBState::SetLiveEcgFlags(int32_t x) {
  const int32_t value = ModeSteps::LiveTriggerChannel(Ecg(x));
  B(x)->SetTriggerChannel(value);
  ZN()->SetTriggerChannel(value);
}

void HMultiBState::AttachLinkedTimeLines(int32_t x) {
  HDispModeRes& r = Res();
  HModeLinkTable* links = r.GetCineLinkTable();
  const HModeCinePartition* bPart = BPart(x);
  HModeCinePartition* mPart = r.GetMCineMemory()->GetPartition(x);
  // A missing partition enters the link check as -1. The M and PW strips get their cines back just
  // when they are linked to this picture's B partition; unlinked ones stay detached.
  const int32_t l = bPart ? bPart->GetIndex() : -1;
  const int32_t lm = mPart ? mPart->GetIndex() : -1;
  if (HModeImage* m = r.GetMImg(x); m && links->AreLinked(l, lm)) m->SetCineObject(mPart);
  if (links->AreLinked(l, r.GetPwCinePartition()->GetIndex())) r.GetPwImg()->SetCineObject(r.GetPwCinePartition());
}

void HMultiBState::ConnectCinePlayer(int32_t x) {
  HDispModeContext& c = Context();
  std::vector<HModeCinePlayer*> players;
  if (const HModeCinePartition* part = BPart(x)) players = c.CollectModeCinePlayers(part->GetIndex());
  HModeCinePlayer* player = nullptr;
  // A lone picture is played by its own player within its applied cine range. From two players on,
  // the linked player moves them together. Unlike ModeSteps::ConnectPlayer, this leaves the
  // control with a player in both cases.
  if (players.size() < 2) {
    c.ApplyCineRange(B(x));
    player = &B(x)->GetCinePlayer();
  } else {
    Res().GetLinkedCinePlayer()->SetPlayers(players);
    player = Res().GetLinkedCinePlayer();
  }
  Res().GetCinePlayerCtrl()->SetPlayer(player);
}

void HMultiBState::StartModeReview(const int32_t* images, int32_t count, bool play) {
  HDispModeContext& c = Context();
  // For a review file of this kind a strip takes part as soon as it holds data, linked or not, and
  // is brought to its current frame. In other reviews an unlinked strip is left out, as its trace
  // does not belong to the picture's frames.
  const bool still = ReviewingStill();
  for (int32_t n = 0; n < count; ++n) {
    const int32_t i = images[n];
    B(i)->NotifyCinePlay(true);
    if (c.AreCinesLinked(B(i), Ecg(i))) {
      Ecg(i)->NotifyCinePlay(true);
    } else if (still && HoldsData(EcgPart(i))) {
      Ecg(i)->NotifyCinePlay(true);
      Ecg(i)->GetCinePlayer().ShowCurrentFrame();
    }
  }
  // The same file kind keeps the play control off instead of in manual mode.
  if (still)
    Res().GetCinePlayerCtrl()->EnterOff(play);
  else
    Res().GetCinePlayerCtrl()->EnterManual(play);
}

void HMultiBState::StopModeReview(const int32_t* images, int32_t count) {
  for (int32_t n = 0; n < count; ++n) {
    B(images[n])->NotifyCinePlay(false);
    Ecg(images[n])->NotifyCinePlay(false);
  }
  Res().GetCinePlayerCtrl()->EnterOff(false);
  Res().GetCinePlayerCtrl()->SetPlayer(nullptr);
}

// The order matters. Channels are emptied so no more values arrive, and parameters are backed up
// while the images still have their live ones; RestoreLiveParams reads that backup on unfreezing.
// Linking comes before the player is connected, because the number of linked players decides which
// player is used.
void HMultiBState::FreezeModeImages(int32_t x, const int32_t* reviewed, int32_t count) {
  HDispModeContext& c = Context();
  HFeParaTransmitterManager::Instance().ResetAll();
  c.BackupImageParams();
  for (HModeImage* image : {B(x), Ecg(x), ZN(), AM(x)}) image->Freeze();
  c.LinkImages({Ecg(x), AM(x), B(x)});
  c.SyncCineRanges({Ecg(x), AM(x), B(x)});
  ConnectCinePlayer(x);
  StartModeReview(reviewed, count, true);
}

void HMultiBState::ResetEcgCines(int32_t n) {
  HDispModeContext& c = Context();
  HModeCineMemory* memory = Res().GetEcgCineMemory();
  if (memory->GetPartitionCount() == n) return;
  if (memory->SetPartitionCount(n)) c.UnlinkEcgCines();
  // All four strips are hidden and detached, not just the first n, so none points at a partition
  // of the old split. With n = 2, strips 2 and 3 end without a cine.
  for (int32_t i = 0; i < 4; ++i) {
    Ecg(i)->SetActive(false);
    Ecg(i)->SetCineObject(nullptr);
  }
  for (int32_t i = 0; i < n; ++i) Ecg(i)->SetCineObject(memory->GetPartition(i));
}

bool HMultiBState::StaysLive(const int32_t* images, int32_t count, int32_t n) {
  StopModeReview(images, count);
  // The pictures can resume in place when the B memory still has the split this display scans
  // with. A dual review over a memory of four partitions has 4 where 2 is expected: the display
  // changes to the single B picture and the caller must do nothing more.
  if (BPartitions() == n) return true;
  Context().EnterNullMode();
  Context().ChangeMode(HDispModeContext::kB1);
  return false;
}

// Resumes scanning without entering the state again. Front-end values are held while cines, scan
// mode and routes change, and RestoreLiveParams releases them once the receivers are in place.
void HMultiBState::RunLiveSteps(int32_t x, int32_t n) {
  HDispModeContext& c = Context();
  ModeSteps::HoldFrontEndPath(c, 0);
  ResetEcgCines(n);
  // The quad display uses M partition 0 whichever picture is active, as HFourBState::EnterLive
  // does; the dual display uses the one with the picture's index.
  ResetTimeLineCines(n == 4 ? 0 : x);
  ModeSteps::SetScanMode(c, 0);
  ResumeLiveImages(x);
  RouteParaTransmitters(x);
  RestoreLiveParams(x);
  SetColorFollowB(x);
  SetLiveEcgFlags(x);
  for (HModeImage* image : {B(x), ZN(), Ecg(x)}) image->BroadcastUpdate();
}

void HMultiBState::ApplyFrozenRecords(int32_t i) {
  HModeCinePartition* part = BPart(i);
  // An empty partition has no recorded parameters, so the picture keeps the ones it has.
  if (!HoldsData(part)) return;
  B(i)->ApplyCineParaRec(part);
  // The strip takes its own record when it is linked to the picture, or when a still review file
  // brought it data without a link.
  if (Context().AreCinesLinked(B(i), Ecg(i)) || (HoldsData(EcgPart(i)) && ReviewingStill()))
    Ecg(i)->ApplyCineParaRec(EcgPart(i));
  B(i)->RefreshBackEnd();
}

void HMultiBState::AnnounceUnlessShown(HDispFormatInfo& layout, int32_t layoutClass, int32_t x) {
  HDispModeContext& c = Context();
  // When this format is already on screen, as after switching the active picture inside a dual or
  // quad display, announcing it again is spared and the active images just broadcast an update.
  if (c.LayoutClass() == layoutClass) {
    for (HModeImage* image : {B(x), ZN(), Ecg(x)}) image->BroadcastUpdate();
    return;
  }
  c.AnnounceFormat(layout);
  c.LayoutClass() = layoutClass;
}

// activeShown is a position among the shown pictures, while first and x are image indexes. For
// picture 3 in the pair 2 and 3, first is 2 and activeShown 1: B 2 and B 3 are listed as shown, B
// 3 as active.
void HMultiBState::FillModeInfo(int32_t activeShown, int32_t first, int32_t count, int32_t x) {
  HDispModeInfo& info = ModeSteps::BeginModeInfo(Context(), GetId());
  info.activeShownIndex = activeShown;
  info.shown2DCount = info.shownEcgCount = count;
  for (int32_t i = 0; i < count; ++i) {
    info.shown2D[i] = B(first + i);
    info.shownEcg[i] = Ecg(first + i);
  }
  info.active2DCount = info.activeEcgCount = 1;
  info.active2D[0] = B(x);
  info.activeEcg[0] = Ecg(x);
}

// ------------------------------------------------------------ active image

void HActiveBState::OnEnter(HNestedStateContext&) {
  if (Frozen())
    EnterFrozen();
  else
    EnterLive();
}

void HActiveBState::TakeStoredTrace() { ModeSteps::ShowStoredTrace(Context(), Ecg(m_x), {AM(m_x), B(m_x)}); }

// Handles the events that dual and quad states treat alike, and returns false for the rest. The
// contrast key counts as handled even when frozen, where it changes nothing.
bool HActiveBState::HandleShared(HDispModeContext& c, const HModeEvent& event) {
  switch (event.code) {
    case ModeEvent::kFrozen: FreezeModeImages(m_x, m_reviewed, m_reviewedCount); return true;
    case ModeEvent::kLive: UnfreezeModeImages(); return true;
    case ModeEvent::kBCSync: c.ChangeMode(0x1401 + m_x); return true;
    case ModeEvent::kContrastKey:
      if (!Frozen()) c.ChangeMode(0x9001);
      return true;
    default:
      return false;
  }
}

// The order given is the order in which review is started. The array has room for four indexes;
// further ones are ignored.
void HActiveBState::SetReviewed(std::initializer_list<int32_t> images) {
  m_reviewedCount = 0;
  for (const int32_t i : images)
    if (m_reviewedCount < 4) m_reviewed[m_reviewedCount++] = i;
}

void HActiveBState::EnterReview(int32_t activeShown, int32_t first) {
  // Time-line strips are attached before the players are collected, so that linked strips already
  // have their cines when the player is chosen.
  AttachLinkedTimeLines(m_x);
  ConnectCinePlayer(m_x);
  StartModeReview(m_reviewed, m_reviewedCount, true);
  FillModeInfo(activeShown, first, m_reviewedCount, m_x);
}

// ------------------------------------------------------------ dual-B pair


HTwoBPairState::HTwoBPairState(HNestedState* parent, int32_t id, HDispModeContext& context, HDispModeRes& res,
                               int32_t left, int32_t right)
    : HMultiBState(parent, id, context, res), m_left(left), m_right(right) {}

void HTwoBPairState::OnEnter(HNestedStateContext&) {
  HDispModeContext& c = Context();
  const bool frozen = Frozen();
  // Live, these channels are left to HTwoBState, which sets the active picture's from the running
  // trace.
  if (frozen) {
    B(m_left)->SetTriggerChannel(ReviewEcgValue(m_left));
    B(m_right)->SetTriggerChannel(ReviewEcgValue(m_right));
  }
  c.DetachAllCines();
  for (const int32_t i : {m_left, m_right}) {
    // DetachAllCines has just left the images without partitions, so both sides are attached
    // again; any other image stays detached.
    B(i)->SetCineObject(BPart(i));
    Ecg(i)->SetCineObject(EcgPart(i));
    AM(i)->SetCineObject(AMPart(i));
  }
  c.DeactivateAllImages();
  for (const int32_t i : {m_left, m_right}) {
    // The quad display leaves a zoom scale of 0.5 and strips at half height; both are put back to
    // full size here.
    B(i)->SetZoomScale(1.0f);
    ModeSteps::PlaceSized(B(i), i == m_left ? "BBLWin" : "BBRWin", "BBWin");
    B(i)->SetActive(true);
  }
  for (const int32_t i : {m_left, m_right}) {
    ModeSteps::PlaceSized(Ecg(i), i == m_left ? "BBLEcgWin" : "BBREcgWin", "BBEcgWin");
    Ecg(i)->SetScale(1.0f, 1.0f);
  }
  // On a live entry the records, frames and layout are handled by HTwoBState::EnterLive, which
  // knows the side that scans.
  if (!frozen) return;
  for (const int32_t i : {m_left, m_right}) ApplyFrozenRecords(i);
  B(m_left)->GetCinePlayer().ShowCurrentFrame();
  B(m_right)->GetCinePlayer().ShowCurrentFrame();
  ModeSteps::FillTwoBLayout(m_layout, B(m_left), B(m_right), Ecg(m_left), Ecg(m_right));
  c.AnnounceFormat(m_layout);
  c.LayoutClass() = 1;
}

// ------------------------------------------------------------ dual-B states

HTwoBState::HTwoBState(HNestedState* parent, int32_t id, HDispModeContext& context, HDispModeRes& res, int32_t a,
                       int32_t b)
    : HActiveBState(parent, id, context, res, a), m_a(a), m_b(b) {
  // The active picture comes first, then its partner; both take part in review.
  SetReviewed({a, b});
}

void HTwoBState::EnterFrozen() {
  ZN()->SetTriggerChannel(ReviewEcgValue(m_a));
  PointZoomNavi(m_a);
  MarkActive(m_a);
  // Marked after MarkActive, which would otherwise clear these flags again.
  AM(m_a)->SetInMode(true);
  AM(m_a)->SetControlled(true);
  EnterReview(m_a == Left() ? 0 : 1, Left());
}

// Gives the standing partner the parameters its frames were recorded with, so it is not drawn with
// those of the scanning side. The back end is refreshed even if the partition is empty.
void HTwoBState::ApplyPartnerCineParams() {
  HModeCinePartition* part = BPart(m_b);
  if (HoldsData(part)) B(m_b)->ApplyCineParaRec(part);
  if (Context().AreCinesLinked(B(m_b), Ecg(m_b))) Ecg(m_b)->ApplyCineParaRec(EcgPart(m_b));
  B(m_b)->RefreshBackEnd();
}

void HTwoBState::EnterLive() {
  PointZoomNavi(m_a);
  ZN()->SetTriggerChannel(ReviewEcgValue(m_b));
  B(m_b)->SetCineObject(nullptr);
  B(m_b)->SetCineObject(BPart(m_b));
  ResetTimeLineCines(m_a);
  // The partner gets its parameters and frame before the active side is connected to the front
  // end, and appears as a still picture beside the running one.
  ApplyPartnerCineParams();
  B(m_b)->GetCinePlayer().ShowCurrentFrame();
  MarkActive(m_a);
  AM(m_a)->SetInMode(true);
  AM(m_a)->SetControlled(true);
  ResumeLiveImages(m_a);
  RouteParaTransmitters(m_a);
  RestoreLiveParams(m_a);
  SetColorFollowB(m_a);
  SetLiveEcgFlags(m_a);
  // Flipping the lowest bit turns the left index into the right one: 0 gives 1 and 2 gives 3.
  ModeSteps::FillTwoBLayout(m_layout, B(Left()), B(Left() ^ 1), Ecg(Left()), Ecg(Left() ^ 1));
  AnnounceUnlessShown(m_layout, 1, m_a);
  FillModeInfo(m_a == Left() ? 0 : 1, Left(), 2, m_a);
}

void HTwoBState::OnReevaluate() {
  HDispModeContext& c = Context();
  if (!Frozen()) {
    // The flag is raised just for this one change and taken back afterwards, so later entries to
    // the single display keep their colour.
    c.ColorOffOnEntry() = 1;
    c.ChangeMode(HDispModeContext::kB1);
    c.ColorOffOnEntry() = 0;
    return;
  }
  // Frozen: the single display of the active image; the right image of the
  // first pair only while it holds something to review.
  int32_t target = m_a;
  // Picture 1 without review data falls back to picture 0, giving kB1 + 0. An active picture 3
  // gives kB1 + 3 without such a check.
  if (m_a == 1 && B(1)->HasNoReviewData()) target = 0;
  c.ChangeMode(HDispModeContext::kB1 + target);
}

// Moves the active side within the current pair. From picture 0 or 1 it works live and frozen; the
// pair 2 and 3 responds just when frozen.
void HTwoBState::OnDualKey() {
  HDispModeContext& c = Context();
  const bool frozen = Frozen();
  switch (m_a) {
    case 0: {
      if (!frozen) {
        c.ChangeMode(0x1212);
        return;
      }
      // Three outcomes when frozen on the left: a right side with data becomes active; an empty
      // one in a memory of two is opened for scanning, unless a file is under review; in other
      // cases the key does nothing.
      const int32_t n = BPartitions();
      if (n >= 2 && HoldsData(BPart(1))) {
        c.ChangeMode(0x1212);
      } else if (n == 2 && !HoldsData(BPart(1)) && !GetReviewFileState().IsReviewing()) {
        // Nothing frozen on the right yet: the right image is scanned live.
        c.ChangeMode(0x1212);
        // Queued, not sent, so the freeze mail arrives after the mode change is over and finds the
        // right picture already active.
        ModeSteps::QueueMail(IMAGING_SYSTEM_ID, IMAGING_MAIL_FREEZE, 0, 0);
        c.NotifyParentData(kScanPartnerNotice, B(1)->GetObjectId());
      }
      return;
    }
    case 1:
      c.ChangeMode(0x1211);
      return;
    case 2:
      // Picture 3 can be reached if its partition exists and holds data.
      if (frozen && BPartitions() > 3 && HoldsData(BPart(3))) c.ChangeMode(0x1224);
      return;
    default:
      if (frozen) c.ChangeMode(0x1223);
      return;
  }
}

void HTwoBState::OnQuadKey() {
  HDispModeContext& c = Context();
  const bool frozen = Frozen();
  if (m_a == 0) {
    c.ChangeMode(0x1301);
  } else if (m_a == 1) {
    // A frozen right picture stays active in the quad display if it has data; otherwise the quad
    // starts at picture 0.
    c.ChangeMode(frozen && !B(1)->HasNoReviewData() ? 0x1302 : 0x1301);
  } else {
    // Frozen, the picture keeps its index: 2 leads to 0x1303 and 3 to 0x1304. Live, the quad
    // starts at picture 0.
    c.ChangeMode(frozen ? 0x1301 + m_a : 0x1301);
  }
}

void HTwoBState::UnfreezeModeImages() {
  const int32_t both[] = {m_a, m_b};
  // When StaysLive returns false the display has already been left, so no live step may follow.
  if (StaysLive(both, 2, 2)) RunLiveSteps(m_a, 2);
}

// Dual and quad keys have meanings special to this display and are taken first; the rest goes to
// the shared handler.
bool HTwoBState::HandleEvent(HDispModeContext& c, const HModeEvent& event) {
  switch (event.code) {
    case ModeEvent::kReevaluate: OnReevaluate(); return true;
    case ModeEvent::kDualKey: OnDualKey(); return true;
    case ModeEvent::kQuadKey: OnQuadKey(); return true;
    default:
      return HandleShared(c, event);
  }
}

// ------------------------------------------------------------ quad-B parent

namespace {
// The quad record: the four B images, the marks' images, the four strips.
void FillFourBLayout(HDispFormatInfo& layout, const HDispModeRes& r) {
  // Slot 0 is the format, 2 for four pictures. Pictures fill slots 1 to 4, marks 5 to 7 and strips
  // 8 to 11, a different arrangement from the dual record.
  layout.slots[0] = 2;
  for (int32_t i = 0; i < 4; ++i) {
    layout.slots[1 + i] = r.GetBImg(i)->GetObjectId();
    layout.slots[8 + i] = r.GetEcgImg(i)->GetObjectId();
  }
  layout.slots[5] = M_IMAGE_ID;
  layout.slots[6] = ModeSteps::kCwImage;
  layout.slots[7] = ModeSteps::kPwImage;
}
}  // namespace

void HFourBMode::AttachModeCines() {
  HDispModeRes& r = Res();
  Context().DetachAllCines();
  // Loops stop at the number of partitions present, which a frozen memory may have below four.
  // With two partitions, pictures 2 and 3 remain without a cine and show as empty quadrants.
  for (int32_t i = 0; i < BPartitions(); ++i) B(i)->SetCineObject(BPart(i));
  for (int32_t i = 0; i < r.GetEcgCineMemory()->GetPartitionCount(); ++i) Ecg(i)->SetCineObject(EcgPart(i));
  for (int32_t i = 0; i < r.GetAMCineMemory()->GetPartitionCount(); ++i) AM(i)->SetCineObject(AMPart(i));
}

void HFourBMode::PlaceModeImages() {
  Context().DeactivateAllImages();
  for (int32_t i = 0; i < 4; ++i) {
    const std::string quadrant = "FourB_B" + std::to_string(i + 1);
    // Half zoom and half-height strips fit a quadrant; HTwoBPairState::OnEnter sets both back to
    // 1.
    B(i)->SetZoomScale(0.5f);
    ModeSteps::PlaceSized(B(i), quadrant + "_Win", "FourB_Win");
    ModeSteps::PlaceSized(Ecg(i), quadrant + "Ecg_Win", "FourB_Ecg_Win");
    Ecg(i)->SetScale(1.0f, 0.5f);
  }
}

void HFourBMode::ShowModeImages() {
  HDispModeContext& c = Context();
  const bool frozen = Frozen();
  for (int32_t i = 0; i < 4; ++i) {
    B(i)->SetActive(true);
    // An empty quadrant still shows its picture window but no strip, since all images were
    // deactivated during placing.
    if (!HoldsData(B(i)->GetCineObject())) continue;
    bool ecg = Ecg(i)->GetEcgOn() != 0;
    // Live, ECG being on is enough. Frozen, the strip must also have review data of its own for a
    // still file, or be linked to its picture for other reviews.
    if (ecg && frozen) ecg = ReviewingStill() ? !Ecg(i)->HasNoReviewData() : c.AreCinesLinked(B(i), Ecg(i));
    Ecg(i)->SetActive(ecg);
  }
}

void HFourBMode::OnEnter(HNestedStateContext&) {
  HDispModeContext& c = Context();
  HDispModeRes& r = Res();
  const bool frozen = Frozen();
  // A live entry divides all three memories into four, dropping the links of each one that reports
  // a new split. Frozen, the memories are left as they are, because splitting would lose the
  // frames under review.
  if (!frozen) {
    if (r.GetBCCineMemory()->SetPartitionCount(4)) c.UnlinkBCines();
    if (r.GetAMCineMemory()->SetPartitionCount(4)) c.UnlinkAMCines();
    if (r.GetEcgCineMemory()->SetPartitionCount(4)) c.UnlinkEcgCines();
  }
  for (int32_t i = 0; i < 4; ++i) {
    // Live, a quadrant shows its trigger only over a picture it holds.
    const bool own = frozen || HoldsData(B(i)->GetCineObject());
    B(i)->SetTriggerChannel(own ? ModeSteps::FrozenTriggerChannel(EcgPart(i)) : 0);
  }
  AttachModeCines();
  PlaceModeImages();
  if (frozen)
    for (int32_t i = 0; i < 4; ++i) ApplyFrozenRecords(i);
  // Comes after attaching, because the visibility of a strip depends on the cine its picture now
  // has.
  ShowModeImages();
  for (int32_t i = 0; i < 4; ++i) B(i)->GetCinePlayer().ShowCurrentFrame();
  // A live entry announces its layout later, in HFourBState::EnterLive, once the active picture is
  // running.
  if (!frozen) return;
  FillFourBLayout(m_layout, Res());
  c.AnnounceFormat(m_layout);
  c.LayoutClass() = 2;
}

// ------------------------------------------------------------ quad-B states

HFourBState::HFourBState(HNestedState* parent, int32_t id, HDispModeContext& context, HDispModeRes& res, int32_t k)
    : HActiveBState(parent, id, context, res, k), m_k(k) {
  SetReviewed({0, 1, 2, 3});
}

void HFourBState::EnterFrozen() {
  ZN()->SetTriggerChannel(ReviewEcgValue(m_k));
  PointZoomNavi(m_k);
  MarkActive(m_k);
  // The shown list starts at picture 0, so image index and position in the list are the same
  // number.
  EnterReview(m_k, 0);
}

void HFourBState::EnterLive() {
  PointZoomNavi(m_k);
  ResetTimeLineCines(0);
  MarkActive(m_k);
  ResumeLiveImages(m_k);
  RouteParaTransmitters(m_k);
  RestoreLiveParams(m_k);
  SetColorFollowB(m_k);
  SetLiveEcgFlags(m_k);
  // The three pictures that do not scan have to be drawn too, from the frames their partitions
  // hold.
  for (int32_t i = 0; i < 4; ++i) B(i)->GetCinePlayer().ShowCurrentFrame();
  FillFourBLayout(m_layout, Res());
  AnnounceUnlessShown(m_layout, 2, m_k);
  FillModeInfo(m_k, 0, 4, m_k);
}

// Steps through the quadrants and wraps from 3 to 0. Frozen, an empty or missing next partition
// ends the round: from picture 1 with nothing in 2 it returns to 0x1301, while from picture 0 it
// stays put.
void HFourBState::OnQuadKey() {
  HDispModeContext& c = Context();
  if (m_k == 3) {
    c.ChangeMode(0x1301);
    return;
  }
  const int32_t next = m_k + 1;
  if (!Frozen())
    c.ChangeMode(0x1301 + next);
  else if (BPartitions() > next && HoldsData(BPart(next)))
    c.ChangeMode(0x1301 + next);
  else if (m_k > 0)
    c.ChangeMode(0x1301);
}

void HFourBState::UnfreezeModeImages() {
  // Four partitions are required to resume here; with fewer, StaysLive has already changed to the
  // single display.
  if (StaysLive(kQuad, 4, 4)) RunLiveSteps(m_k, 4);
}

bool HFourBState::HandleEvent(HDispModeContext& c, const HModeEvent& event) {
  // Indexed by the active picture, so a frozen quad opens the pair holding that picture: 2 gives
  // 0x1223. Live, the dual display starts from its first picture.
  static constexpr int32_t kDual[] = {0x1211, 0x1212, 0x1223, 0x1224};
  switch (event.code) {
    case ModeEvent::kReevaluate:
      // Frozen, the single display keeps the picture being looked at. Live, it starts over with
      // picture 0, the colour flag being raised for that change alone.
      if (Frozen()) {
        c.ChangeMode(HDispModeContext::kB1 + m_k);
      } else {
        c.ColorOffOnEntry() = 1;
        c.ChangeMode(HDispModeContext::kB1);
        c.ColorOffOnEntry() = 0;
      }
      return true;
    case ModeEvent::kDualKey: c.ChangeMode(Frozen() ? kDual[m_k] : 0x1211); return true;
    case ModeEvent::kQuadKey: OnQuadKey(); return true;
    default:
      return HandleShared(c, event);
  }
}
