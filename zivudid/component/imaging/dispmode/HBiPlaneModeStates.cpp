/*
 * Shows the two planes of a biplane scan, side by side or one at a time, from a single B partition
 * in which both planes' frames lie. In the two-plane state the right picture leads: it carries the
 * links, the player and the drawing for both windows, while a mail endpoint copies display
 * settings from the controlled plane to the other. The single-plane states reuse the single-B step
 * sequence and filter the frames down to their own plane. Entry gives images their plane roles and
 * masks some functions, and exit has to undo both, because other displays use the same images.
 */
#include "zivudid/component/imaging/dispmode/HBiPlaneModeStates.h"

#include <algorithm>
#include <iterator>

#include "src/kernel/HMail.h"
#include "zivudid/application/UltraSys/Para/HFeParaTransmitter.h"
#include "zivudid/component/imaging/cine/HCinePlayer.h"
#include "zivudid/component/imaging/cine/HReviewFileState.h"
#include "zivudid/component/imaging/dispmode/HDispModeContext.h"
#include "zivudid/component/imaging/dispmode/HDispModeIds.h"
#include "zivudid/component/imaging/dispmode/HDispModeRes.h"
#include "zivudid/component/imaging/dispmode/HImgParaBackup.h"
#include "zivudid/component/imaging/dispmode/HModeSteps.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

namespace {
using namespace DispModeIds;
constexpr int32_t kBLink = 3794, kEcgLink = 3810;
constexpr int32_t kMImageId = M_IMAGE_ID, kPwImageId = HPwImg::kObjectId, kCwImageId = HCwImg::kObjectId;
constexpr int32_t kBiplaneLayout = 17, kBiplaneSingleLayout = 18;
// A biplane scan runs beside neither of them.
constexpr const int32_t* kMaskedItems = kTwoPictureMaskedItems;
constexpr int32_t kMaskedCount = static_cast<int32_t>(std::size(kTwoPictureMaskedItems));

// The user's display settings of the two planes kept in step: the change
// the controlled picture announces, and the value mail that sets it on the
// other.
struct MirrorRow {
  int32_t changeMail;
  int32_t valueMail;
};
// The mail heard and the mail sent usually differ: a 2302 from the controlled picture becomes a
// 25028 for the other. 2337 is the exception and serves as both.
constexpr MirrorRow kMirrorRows[] = {{2302, 25028}, {2244, 24975}, {2251, 24980}, {2252, 24981}, {2253, 24982},
                                     {2259, 24986}, {2261, 24990}, {2262, 24991}, {2263, 24992}, {2337, 2337},
                                     {2281, 25004}, {2282, 25005}, {2041, 24537}, {2042, 24538}, {2043, 24539},
                                     {2283, 25017}, {2039, 24536}, {2040, 24540}};

// The front end's path opened again without sending the post-processing
// values anew: the planes take their records from the backup.
void OpenPathKeepingPost(HDispModeContext& c) { ModeSteps::OpenFrontEndPath(c, false); }

// Live, the biplane cine is one partition of each memory.
void ReduceToOnePartition(HDispModeContext& c, HDispModeRes& r) {
  // Links name partitions by index, so they are dropped for each memory whose SetPartitionCount
  // returns true. A frozen display skips this step, as its stored data must keep its split.
  if (r.GetBCCineMemory()->SetPartitionCount(1)) c.UnlinkBCines();
  if (r.GetAMCineMemory()->SetPartitionCount(1)) c.UnlinkAMCines();
  if (r.GetEcgCineMemory()->SetPartitionCount(1)) c.UnlinkEcgCines();
}
}  // namespace

// ------------------------------------------------------------- group state

void HBiPlaneMode::OnEnter(HNestedStateContext&) {
  if (!Context().IsFrozen()) ReduceToOnePartition(Context(), Res());
}

// ------------------------------------------------------ synchronised state

// The state's mail endpoint: hears the controlled picture's setting changes
// from the B transmitter and sets each on the other plane.
class HBiPlaneSyncMode::Mirror : public HObject {
 public:
  Mirror(HObject* parent, HDispModeContext& context, HDispModeRes& res)
      : HObject(parent, kObjectId), m_context(context), m_res(res) {}
  // Listens on the B link and not on one picture, so it hears whichever plane is the link's
  // partner. Calls come in pairs, on at entry and off at exit, over the same table.
  void Subscribe(bool on) {
    for (const MirrorRow& row : kMirrorRows) {
      if (on)
        SubscribeMail(row.changeMail, kBLink);
      else
        UnsubscribeMail(row.changeMail, kBLink);
    }
  }
  void OnMail(HMessage& record) override {
    // A change heard while another display's description stands (one on
    // its way in or out) is not this display's.
    if (m_context.ModeInfo().modeId != kId) return;
    const auto* row = std::find_if(std::begin(kMirrorRows), std::end(kMirrorRows),
                                   [&](const MirrorRow& r) { return r.changeMail == record.mailId; });
    if (row == std::end(kMirrorRows)) return;
    const int32_t left = m_res.GetBImg(1)->GetObjectId(), right = m_res.GetBImg(0)->GetObjectId();
    // The partner of the link is the plane that announced the change. MarkImages sets it to the
    // right one, so a change there goes to the left plane; if the left is the partner, it goes to
    // the right.
    const int32_t other = m_res.GetTransmitterPartner(kBLink) == left ? right : left;
    HImgParaQuery query{kSetOp, row->valueMail, record.data, record.result};
    // The query lives on this stack and is passed by address, so the receiver has to use it before
    // SendMail returns. The answer goes back to the sender of the change through the same record.
    record.result = SendMail(other, IMG_MAIL_QUERY, 0, reinterpret_cast<intptr_t>(&query));
  }

 private:
  HDispModeContext& m_context;
  HDispModeRes& m_res;
};

HBiPlaneSyncMode::HBiPlaneSyncMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res)
    : HDispModeState(parent, kId, context, res) {
  // OnEnter and OnExit cast the endpoint back to Mirror without a check, so no other kind of
  // object may be adopted here.
  AdoptEndpoint(new Mirror(&context, context, res));
}

// Image 1 stands on the left and image 0 on the right. Both read partition 0, so the image index
// says nothing about where the frames are stored.
HModeImage* HBiPlaneSyncMode::Left() const { return Res().GetBImg(1); }
HModeImage* HBiPlaneSyncMode::Right() const { return Res().GetBImg(0); }
HModeImage* HBiPlaneSyncMode::Ecg() const { return Res().GetEcgImg(0); }
HModeImage* HBiPlaneSyncMode::ZN() const { return Res().GetZoomNaviImg(); }

void HBiPlaneSyncMode::OnEnter(HNestedStateContext&) {
  HDispModeContext& c = Context();
  Right()->SetDualRole(kFirstPlane);
  Left()->SetDualRole(kSecondPlane);
  ZN()->SetDualRole(kFirstPlane);
  // Entered again from itself: the pictures go off while they are laid out.
  if (c.ModeInfo().modeId == kId)
    for (HModeImage* b : {Left(), Right()}) b->SetActive(false);
  const bool frozen = c.IsFrozen();
  // Cines are attached before the stored records are applied, and the player is chosen before the
  // review starts on it. The planes are active by then, so the forced redraw in StartReview
  // reaches visible pictures.
  if (frozen) {
    SetEcgTrigger(true);
    AttachCines();
    PlaceImages();
    DrawPlanes(true);
    RestoreFrozen();
    for (HModeImage* b : {Left(), Right()}) b->SetActive(true);
    Res().Trace()->Write("ShowLinkedCineFrame " + Left()->GetName());
    AnnounceLayout();
    MarkImages();
    ChoosePlayer();
    StartReview(true);
  } else {
    // AttachCines precedes ReturnToLive, which finds the links to remove through the attached
    // partitions. Routes are rebuilt before the values are restored, and the colour is switched
    // off after that. The planes are activated last, with their final settings.
    ModeSteps::SetScanMode(c, 0);
    AttachCines();
    PlaceImages();
    DrawPlanes(true);
    ResetOtherCines();
    MarkImages();
    ReturnToLive();
    RouteTransmitters();
    RestoreLive();
    // The left picture has not scanned on its own: its views show the
    // plane's depth and geometry, which are the right one's.
    Left()->TakeBParaRecOf(*Right());
    ColourOff();
    SetEcgTrigger(false);
    for (HModeImage* b : {Left(), Right()}) b->SetActive(true);
    AnnounceLayout();
  }
  // On a first entry the mode description does not yet carry kId, so OnMail drops changes heard
  // before FillModeInfo below. The mask shares this endpoint with the mirror.
  static_cast<Mirror*>(GetEndpoint())->Subscribe(true);
  m_functionMask.Register(c, GetEndpoint(), kMaskedItems, kMaskedCount);
  FillModeInfo();
  // The zoom navigation shows the left plane.
  ZN()->FollowImage(Left()->GetObjectId());
}

// Undoes the entry so the next display finds plain images: mask released, shared drawing off,
// roles back to 0, mails unsubscribed. The zoom navigation follows the B link again in place of
// the fixed left picture.
void HBiPlaneSyncMode::OnExit(HNestedStateContext&) {
  HDispModeContext& c = Context();
  m_functionMask.Release(c);
  DrawPlanes(false);
  for (HModeImage* image : {Left(), Right(), ZN()}) image->SetDualRole(0);
  static_cast<Mirror*>(GetEndpoint())->Subscribe(false);
  ZN()->FollowImage(kBLink);
}

// Three images share one B partition, because the frames of both planes are recorded in turn into
// it. The trace has its own memory but uses partition 0 there too.
void HBiPlaneSyncMode::AttachCines() {
  HDispModeRes& r = Res();
  Context().DetachAllCines();
  HModeCinePartition* b = r.GetBCCineMemory()->GetPartition(0);
  for (HModeImage* image : {Right(), Left(), ZN()}) image->SetCineObject(b);
  Ecg()->SetCineObject(r.GetEcgCineMemory()->GetPartition(0));
}

void HBiPlaneSyncMode::PlaceImages() {
  for (HModeImage* b : {Left(), Right()}) b->SetZoomScale(1.0f);
  ModeSteps::PlaceSized(Left(), "BBLWin", "BBWin");
  ModeSteps::PlaceSized(Right(), "BBRWin", "BBWin");
  ModeSteps::PlaceWindow(Ecg(), "BBDREcgWin");
  Ecg()->SetScale(1.0f, 1.0f);
}

void HBiPlaneSyncMode::DrawPlanes(bool on) {
  // The engine draws both planes from the right picture's area: each frame
  // says its plane, the first plane's go to the right window and the
  // second's to the left one (the area's second window, by the frame's
  // mark), and each window stands on its plane's last frame, live and in
  // review. The left picture's own area draws nothing; its views show the
  // plane over that window.
  Left()->SetOffScreen(on);
  auto* right = dynamic_cast<HBCImg*>(Right()->GetImage());
  // Without an HBCImg there is no second window to set up, and only the off-screen mark of the
  // left picture has been changed.
  if (!right) return;
  right->SetTwinByTrigger(on);
  const int32_t x = on ? ModeSteps::LayoutKey("BBLWinStartX") : 0, y = on ? ModeSteps::LayoutKey("BBLWinStartY") : 0;
  const int32_t w = on ? ModeSteps::LayoutKey("BBWinWidth") : 0, h = on ? ModeSteps::LayoutKey("BBWinHeight") : 0;
  // Window values are narrowed to 16 bits, so layout entries have to stay within -32768 to 32767.
  // Switching off passes an empty window of zeros.
  right->SetTwinWindow(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(w), static_cast<int16_t>(h));
}

// A review takes the channel stored with the trace partition, a live display the one set on the
// ECG image. Both planes and the zoom get the same value so that they agree.
void HBiPlaneSyncMode::SetEcgTrigger(bool frozen) {
  const int32_t channel = frozen ? ModeSteps::FrozenTriggerChannel(Res().GetEcgCineMemory()->GetPartition(0))
                                 : ModeSteps::LiveTriggerChannel(Ecg());
  for (HModeImage* image : {Left(), Right(), ZN()}) image->SetTriggerChannel(channel);
}

void HBiPlaneSyncMode::RestoreFrozen() {
  HDispModeRes& r = Res();
  HModeCinePartition* b = r.GetBCCineMemory()->GetPartition(0);
  // All three images take the same record, since one partition holds both planes; the back ends
  // are refreshed after that so they work from the stored values.
  for (HModeImage* image : {Left(), Right(), ZN()}) image->ApplyCineParaRec(b);
  r.Trace()->Write("CopyBCParams ZN<-" + Right()->GetName());
  for (HModeImage* image : {Left(), Right()}) image->RefreshBackEnd();
  const HModeCinePartition* ecg = r.GetEcgCineMemory()->GetPartition(0);
  // A single-frame file keeps its trace's record beside its pictures.
  if (Context().AreCinesLinked(Right(), Ecg()) || (ModeSteps::HoldsData(ecg) && GetReviewFileState().IsKind1()))
    Ecg()->ApplyCineParaRec(ecg);
  r.Trace()->Write("CopyBCParams " + Left()->GetName() + "<-" + Right()->GetName());
}

// Clearing comes first, or marks of the display before would remain. Naming the right picture as
// the B link's partner makes it the controlled plane, the one whose changes the mirror copies to
// the left.
void HBiPlaneSyncMode::MarkImages() {
  HDispModeContext& c = Context();
  c.ClearAllImageStates();
  for (HModeImage* image : {Left(), Right(), Ecg(), ZN()}) {
    image->SetInMode(true);
    image->SetControlled(true);
  }
  Res().SetTransmitterPartner(kBLink, Right()->GetObjectId());
  Res().SetTransmitterPartner(kEcgLink, Ecg()->GetObjectId());
}

void HBiPlaneSyncMode::ResetOtherCines() {
  HDispModeRes& r = Res();
  ModeSteps::ResetPartition(r, r.GetMCineMemory()->GetPartition(0));
  ModeSteps::ResetPartition(r, r.GetPwCinePartition());
  ModeSteps::ResetPartition(r, r.GetCwCinePartition());
}

// The right picture stands for the shared B partition here, so its links are removed once; the
// left and zoom images need only to unfreeze.
void HBiPlaneSyncMode::ReturnToLive() {
  HModeLinkTable* links = Res().GetCineLinkTable();
  for (HModeImage* image : {Right(), Ecg()})
    if (const HModeCinePartition* p = image->GetCineObject()) links->RemoveIndex(p->GetIndex());
  for (HModeImage* image : {Left(), Right(), Ecg(), ZN()}) image->Unfreeze();
}

void HBiPlaneSyncMode::RouteTransmitters() {
  HDispModeRes& r = Res();
  HFeParaTransmitterManager::Instance().ResetAll();
  // The B partition is handed over with the left picture only. The right and zoom images are
  // routed without it, so the shared partition is not registered three times for the same values.
  ModeSteps::Route(kFeChannelBC, Left(), r.GetBCCineMemory()->GetPartition(0));
  ModeSteps::RouteImage(kFeChannelBC, Right());
  ModeSteps::RouteImage(kFeChannelBC, ZN());
  r.Trace()->Write("Route B: " + Left()->GetName() + " " + Right()->GetName() + " " +
                   r.GetBCCineMemory()->GetPartition(0)->GetName() + " ZN");
  ModeSteps::Route(kFeChannelEcg, Ecg(), r.GetEcgCineMemory()->GetPartition(0));
  r.Trace()->Write("Route ECG: " + Ecg()->GetName() + " " + r.GetEcgCineMemory()->GetPartition(0)->GetName());
}

void HBiPlaneSyncMode::RestoreLive() {
  HDispModeContext& c = Context();
  OpenPathKeepingPost(c);
  const HImgParaBackup& backup = GetImgParaBackup();
  // After contrast each plane takes its own record of the two: the left
  // plane the tissue picture's, the right one the contrast picture's.
  if (backup.contrast[0].present && backup.contrast[1].present) {
    // Each plane first takes its general backup and then the display part, which therefore has the
    // last word: index 0 goes to the left plane, index 1 to the right. Both records must be
    // present; with just one of them the common B backup is used.
    for (int32_t i = 0; i < 2; ++i) {
      HModeImage* plane = i == 0 ? Left() : Right();
      plane->RestoreBackup();
      plane->RestoreDisplay(backup.contrastDisp[i]);
    }
  } else if (backup.b.present) {
    for (HModeImage* b : {Left(), Right()}) b->RestoreBackup();
  }
  // Runs even when no backup was present, so the back ends also match values that were kept as
  // they are.
  for (HModeImage* b : {Left(), Right()}) b->RefreshBackEnd();
  if (backup.ecg.present) Ecg()->RestoreBackup();
}

// Fills the whole record with 0, which clears colour flag and kind together, and then lets both
// planes read the mode again. It follows RestoreLive on entry and on unfreeze, so the order is the
// same on both ways.
void HBiPlaneSyncMode::ColourOff() {
  ModeSteps::FollowColourRecord(Context(), [](int32_t (&record)[4]) { std::fill(std::begin(record), std::end(record), 0); });
  for (HModeImage* b : {Left(), Right()}) b->SyncColorMode();
}

void HBiPlaneSyncMode::AnnounceLayout() {
  HDispModeContext& c = Context();
  // Starting from an empty record keeps slots of an earlier announcement from showing through. The
  // words go in by position, so their order is part of the layout and the left plane comes before
  // the right.
  m_layout = HDispFormatInfo{};
  const int32_t words[] = {kBiplaneLayout, Left()->GetObjectId(), Right()->GetObjectId(), Ecg()->GetObjectId(),
                           Res().GetEcgImg(1)->GetObjectId(), kMImageId, kPwImageId, kCwImageId};
  std::copy(std::begin(words), std::end(words), m_layout.slots);
  m_layout.activeParamsOnly = 1;
  c.AnnounceFormat(m_layout);
  c.LayoutClass() = 1;
}

// The right picture speaks for both planes because they share partition 0. A trace linked to it
// makes two players, and the linked player then drives them together; with fewer, the right
// picture's own player is used after its range is applied.
void HBiPlaneSyncMode::ChoosePlayer() {
  HDispModeRes& r = Res();
  HDispModeContext& c = Context();
  const HModeCinePartition* b = r.GetBCCineMemory()->GetPartition(0);
  std::vector<HModeCinePlayer*> players;
  if (b) players = c.CollectModeCinePlayers(b->GetIndex());
  HModeCinePlayer* player = nullptr;
  if (players.size() < 2) {
    c.ApplyCineRange(Right());
    player = &Right()->GetCinePlayer();
  } else {
    r.GetLinkedCinePlayer()->SetPlayers(players);
    player = r.GetLinkedCinePlayer();
  }
  r.GetCinePlayerCtrl()->SetPlayer(player);
}

void HBiPlaneSyncMode::StartReview(bool forgetShown) {
  HDispModeContext& c = Context();
  Right()->NotifyCinePlay(true);
  Left()->NotifyCinePlay(true);
  // A linked trace runs with the pictures. An unlinked one that still has data is shown at its
  // current frame here, because the pictures' player does not move it.
  if (c.AreCinesLinked(Right(), Ecg())) {
    Ecg()->NotifyCinePlay(true);
  } else if (!Ecg()->HasNoReviewData()) {
    Ecg()->NotifyCinePlay(true);
    Ecg()->GetCinePlayer().ShowCurrentFrame();
  }
  if (forgetShown) {
    // Entered frozen: both planes draw their frame anew.
    for (HModeImage* b : {Left(), Right()}) {
      Res().Trace()->Write(b->GetName() + ".player.ResetShownFrame");
      // A picture may have no bound player, in which case there is no frame to draw again.
      if (HCinePlayer* player = b->GetCinePlayer().GetBound()) player->ForceRedraw();
    }
  }
  // A single-frame file is shown still.
  if (GetReviewFileState().IsKind1())
    Res().GetCinePlayerCtrl()->EnterOff(forgetShown);
  else
    Res().GetCinePlayerCtrl()->EnterManual(forgetShown);
}

// Brings the ECG memory to the same split as the B memory. If B has one partition and ECG two, ECG
// goes to one, all four ECG images let go of their partitions and image 0 takes partition 0. Equal
// counts return early and keep the attachments.
void HBiPlaneSyncMode::PrepareEcg() {
  HDispModeRes& r = Res();
  const int32_t n = r.GetBCCineMemory()->GetPartitionCount();
  if (r.GetEcgCineMemory()->GetPartitionCount() == n) return;
  if (r.GetEcgCineMemory()->SetPartitionCount(n)) Context().UnlinkEcgCines();
  for (int32_t i = 0; i < 4; ++i) {
    r.GetEcgImg(i)->SetActive(false);
    r.GetEcgImg(i)->SetCineObject(nullptr);
  }
  Ecg()->SetCineObject(r.GetEcgCineMemory()->GetPartition(0));
}

void HBiPlaneSyncMode::FillModeInfo() {
  HDispModeInfo& info = ModeSteps::BeginModeInfo(Context(), kId);
  info.shown2DCount = info.active2DCount = 2;
  info.shown2D[0] = Left();
  info.shown2D[1] = Right();
  // The two lists differ on purpose of order: shown runs from left to right, active starts with
  // the controlled right plane.
  info.active2D[0] = Right();
  info.active2D[1] = Left();
  info.shownEcgCount = info.activeEcgCount = 1;
  info.shownEcg[0] = info.activeEcg[0] = Ecg();
}

// Routes are cut before the parameters are backed up, so the backup holds what was on screen. The
// trace is linked to the right picture before ChoosePlayer counts the linked players. The false
// given to StartReview leaves the shown frames without a forced redraw.
void HBiPlaneSyncMode::Freeze() {
  HDispModeContext& c = Context();
  HFeParaTransmitterManager::Instance().ResetAll();
  c.BackupImageParams();
  for (HModeImage* image : {Left(), Right(), Ecg(), ZN()}) image->Freeze();
  c.LinkImages({Ecg(), Right()});
  c.SyncCineRanges({Ecg(), Right()});
  ChoosePlayer();
  StartReview(false);
}

// Review is stopped completely before anything turns live. PrepareEcg comes ahead of ReturnToLive,
// which reads the trace's partition, and the front-end path held here is opened again inside
// RestoreLive. Views are told at the very end, when values and colour are settled.
void HBiPlaneSyncMode::Unfreeze() {
  HDispModeContext& c = Context();
  for (HModeImage* image : {Right(), Left(), Ecg()}) image->NotifyCinePlay(false);
  Res().GetCinePlayerCtrl()->EnterOff(false);
  Res().GetCinePlayerCtrl()->SetPlayer(nullptr);
  ModeSteps::HoldFrontEndPath(c, 0);
  PrepareEcg();
  ModeSteps::SetScanMode(c, 0);
  ReturnToLive();
  RouteTransmitters();
  RestoreLive();
  ColourOff();
  for (HModeImage* image : {Left(), ZN(), Right(), Ecg()}) image->BroadcastUpdate();
}

bool HBiPlaneSyncMode::HandleEvent(HDispModeContext& c, const HModeEvent& event) {
  switch (event.code) {
    // Both events lead to the first single plane. The colour flag is raised for the length of the
    // change whether frozen or not, but only a live entry reads it.
    case ModeEvent::kReevaluate:
    case ModeEvent::kBiplane:
      c.ColorOffOnEntry() = 1;
      c.ChangeMode(HBiPSingleBMode::kFirstId);
      c.ColorOffOnEntry() = 0;
      return true;
    // Reported as handled although nothing is done, so the running display stays as it is.
    case ModeEvent::kRestart:
      return true;
    case ModeEvent::kFrozen:
      Freeze();
      return true;
    case ModeEvent::kLive:
      Unfreeze();
      return true;
    default:
      return false;
  }
}

// ----------------------------------------------------- single-plane states

HBiPSingleBMode::HBiPSingleBMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res, int32_t k)
    : HSingleBState(parent, kFirstId + k, context, res, k, 0) {
  // Both planes are built on partition 0 and differ in image index alone. With this flag off,
  // ResumeLive skips setting the trigger channels again after an unfreeze.
  m_ecgFlagsOnResume = false;
}

void HBiPSingleBMode::ShowPlane(bool on) {
  // Both planes' frames come in turn: the picture shows its own plane's.
  if (auto* b = dynamic_cast<HBCImg*>(B()->GetImage())) b->ShowPlaneFrames(on ? m_k + 1 : 0);
}

// Role and plane filter are set before the base entry activates the picture, so it does not start
// by drawing the other plane's frames. The mask is registered once the display stands.
void HBiPSingleBMode::OnEnter(HNestedStateContext& context) {
  B()->SetDualRole(Role());
  ZN()->SetDualRole(Role());
  ShowPlane(true);
  HSingleBState::OnEnter(context);
  m_functionMask.Register(Context(), this, kMaskedItems, kMaskedCount);
}

// Both images go back to role 0 and the filter is lifted, since the ordinary B displays use the
// same images and would otherwise show one plane's frames.
void HBiPSingleBMode::OnExit(HNestedStateContext&) {
  m_functionMask.Release(Context());
  ShowPlane(false);
  B()->SetDualRole(0);
  ZN()->SetDualRole(0);
  ZN()->FollowImage(kBLink);
}

void HBiPSingleBMode::AnnounceLayout() {
  HDispModeContext& c = Context();
  // The whole record is replaced, including the slots the base constructor filled, because this
  // layout puts the trace in slot 2 and moves M, PW and CW one further on.
  m_layout = HDispFormatInfo{};
  const int32_t words[] = {kBiplaneSingleLayout, B()->GetObjectId(), Ecg()->GetObjectId(), kMImageId, kPwImageId,
                           kCwImageId};
  std::copy(std::begin(words), std::end(words), m_layout.slots);
  c.AnnounceFormat(m_layout);
  c.LayoutClass() = 0;
}

// Each backup is used only if present, so an image without one keeps its values. B's back end is
// refreshed in either case, after its record is back and before the trace and anatomical M take
// theirs.
void HBiPSingleBMode::RestoreLiveParams() {
  HDispModeContext& c = Context();
  OpenPathKeepingPost(c);
  const HImgParaBackup& backup = GetImgParaBackup();
  if (backup.b.present) B()->RestoreBackup();
  B()->RefreshBackEnd();
  if (backup.ecg.present) Ecg()->RestoreBackup();
  if (backup.am.present) AM()->RestoreBackup();
}

bool HBiPSingleBMode::HandleEvent(HDispModeContext& c, const HModeEvent& event) {
  const bool frozen = c.IsFrozen();
  // With two planes, 1 - m_k names the other one: plane 0 gives kFirstId + 1 and plane 1 gives
  // kFirstId.
  const int32_t other = kFirstId + (1 - m_k);
  switch (event.code) {
    case ModeEvent::kReevaluate:
      if (frozen) {
        c.ChangeMode(other);
      } else {
        c.ColorOffOnEntry() = 1;
        c.ChangeMode(other);
        c.ColorOffOnEntry() = 0;
      }
      return true;
    case ModeEvent::kFrozen:
      // A nonzero parameter freezes and connects the player without starting the review. When the
      // review does start, it stands still, because play is passed as false.
      FreezeModeImages(event.param == 0, false);
      return true;
    case ModeEvent::kLive:
      UnfreezeModeImages();
      return true;
    case ModeEvent::kBiplane:
      // The step back to both planes is taken from a frozen picture only; live, the key is used up
      // and the single plane stays.
      if (frozen) c.ChangeMode(HBiPlaneSyncMode::kId);
      return true;
    default:
      return false;
  }
}
