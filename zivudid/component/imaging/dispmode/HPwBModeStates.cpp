
/*
 * Drives the displays that put one B image next to a PW or CW spectrum, in one of three window
 * formats. HPwBMode attaches the cines and places the images, HPwBSideState scans or reviews with
 * either the spectrum or the B image active, and HPwBDualRealMode does both jobs for PW with the
 * two scanning together. A kind record supplies ids, mails, scan mode and channel, so PW and CW
 * run through the same code. Going live keeps one order: partitions and scan mode, unlinking and
 * unfreezing, transmitter routes, then the parameters that the last freeze backed up.
 */
#include "zivudid/component/imaging/dispmode/HPwBModeStates.h"

#include <functional>
#include <initializer_list>
#include <string>

#include "zivudid/application/UltraSys/Para/HFeParaTransmitter.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/imaging/dispmode/HDispModeContext.h"
#include "zivudid/component/imaging/dispmode/HDispModeIds.h"
#include "zivudid/component/imaging/dispmode/HDispModeRes.h"
#include "zivudid/component/imaging/dispmode/HModeSteps.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/simulator/HInputEventRing.h"

namespace {
using namespace DispModeIds;
using ModeSteps::ForEach;
using ModeSteps::HoldsData;
constexpr int32_t kEcgScanMail = ECG_MAIL_PRESENT;
// The both-scanning state has the id right after the side states: 0x4004 to 0x4007 have the
// spectrum active for areas 0 to 3, 0x4008 to 0x400B the B image.
constexpr int32_t kPwBDualReal = 0x400C;

// The row index is the format number and the columns are picture, strip and ECG window, so a new
// format needs a row here and a scale branch in PlaceModeImages.
constexpr ModeSteps::HModeWindows kPwBFormats[] = {{"DB_BWin", "DB_DWin", "DB_EcgWin"},
                                {"MBUp11Win", "DBDown11Win", "DBDown11EcgWin"},
                                {"MBUp12Win", "DBDown12Win", "DBDown12EcgWin"}};
}  // namespace

// The first id is the base of the side ids: SwapSide and the unfreeze add 4 for the spectrum side
// or 8 for the B side, plus the area. The id after it is the single display that format 3 leads
// to.
const HSpectrumBKind kPwBKind{true, 0x4000, 0x400D, 3834, 25057, ModeEvent::kPwBFormat, 0, 7, 7,
                              {M_IMAGE_ID, ModeSteps::kCwImage}, ModeSteps::kScanPw, kFeChannelPw, "PW"};
const HSpectrumBKind kCwBKind{false, 0x5000, 0x500C, 3835, 25058, ModeEvent::kCwBFormat, 1, 8, 9,
                              {ModeSteps::kPwImage, M_IMAGE_ID}, ModeSteps::kScanCw, kFeChannelCw, "CW"};

// ------------------------------------------------------------ shared steps

HModeImage* HPwBStateBase::B(int32_t area) const { return Res().GetBImg(area); }
// Under the CW kind this is the CW image, so every use of Pw() in the shared steps serves both
// spectra.
HModeImage* HPwBStateBase::Pw() const { return m_kind.pw ? Res().GetPwImg() : Res().GetCwImg(); }
HModeImage* HPwBStateBase::Ecg() const { return Res().GetEcgImg(0); }
HModeImage* HPwBStateBase::AM() const { return Res().GetAMImg(m_area); }
HModeImage* HPwBStateBase::ZN() const { return Res().GetZoomNaviImg(); }
HModeCinePartition* HPwBStateBase::BPart(int32_t area) const {
  return Res().GetBCCineMemory()->GetPartition(area);
}
HModeCinePartition* HPwBStateBase::PwPart() const {
  return m_kind.pw ? Res().GetPwCinePartition() : Res().GetCwCinePartition();
}
// The partition of the spectrum that is not on screen; a live entry with the spectrum active
// resets it.
HModeCinePartition* HPwBStateBase::OtherPart() const {
  return m_kind.pw ? Res().GetCwCinePartition() : Res().GetPwCinePartition();
}
int32_t HPwBStateBase::Format() const { return Context().Settings().words[m_kind.formatWord]; }
HModeCinePartition* HPwBStateBase::EcgPart() const { return Res().GetEcgCineMemory()->GetPartition(0); }
bool HPwBStateBase::Frozen() const { return Context().IsFrozen(); }

// Windows and scales come from the format word in the settings, not from an argument. The ECG
// strip gets its window and scale but is not activated here; ChangeFormat and
// HPwBDualRealMode::ShowImages do that from GetEcgOn().
void HPwBStateBase::PlaceModeImages(bool formatChange) {
  HDispModeContext& c = Context();
  // PW+B and its both-scanning form keep the images shown when one follows
  // the other: the screen does not change between them.
  const int32_t partner = GetId() == kPwBDualReal ? 0x4004 : kPwBDualReal;
  // Only the pair 0x4004 and 0x400C is spared the blanking. Entering 0x400C after 0x4004 keeps the
  // images up, while entering it after 0x4008, changing the format or showing CW deactivates them
  // first.
  if (formatChange || !m_kind.pw || c.GetPreviousModeId() != partner) c.DeactivateAllImages();
  int32_t format = Format();
  if (format < 0 || format > 2) format = 0;
  float bScale = 1.0f, ecgScale = 1.0f;
  if (format == 0) {
    // Beside the spectrum the window keeps only part of the single
    // display's width: the image is shown smaller by as much, so that the
    // whole scan stays in it rather than its middle only.
    const float width = ModeSteps::WidthRatio(kPwBFormats[0].picture);
    // A window half the single display's width gives a B scale of 0.5; a ratio of 0 or less, or of
    // 1 and more, leaves the scale at 1.
    if (width > 0.0f && width < 1.0f) bScale = width;
  } else if (format == 1) {
    bScale = ModeSteps::HeightRatio("MBUp11Win");
    ecgScale = ModeSteps::HeightRatio("MBDown11Win");
  } else if (format == 2) {
    bScale = ModeSteps::HeightRatio("MBUp12Win");
    ecgScale = 2.0f / 3.0f;
  }
  ModeSteps::PlaceWindow(Ecg(), kPwBFormats[format].ecg);
  B()->SetZoomScale(bScale);
  if (formatChange) Res().Trace()->Write(B()->GetName() + ".ApplyParaRec own");
  ModeSteps::PlaceWindow(B(), kPwBFormats[format].picture);
  B()->SetActive(true);
  ModeSteps::PlaceWindow(Pw(), kPwBFormats[format].strip);
  Pw()->SetActive(true);
  Ecg()->SetScale(1.0f, ecgScale);
}

// The caller chooses the B image to announce: live paths of the side states pass B(0), frozen
// paths the image of their own area. The layout class is written after the announcement, so
// AnnounceFormat still runs with the previous one.
void HPwBStateBase::AnnounceLayout(HModeImage* b) {
  HDispModeContext& c = Context();
  m_layout.slots[0] = m_kind.layoutKind;
  m_layout.slots[1] = b->GetObjectId();
  m_layout.slots[2] = Pw()->GetObjectId();
  m_layout.slots[3] = m_kind.layoutImages[0];
  m_layout.slots[4] = m_kind.layoutImages[1];
  m_layout.slots[5] = Format();
  c.AnnounceFormat(m_layout);
  c.LayoutClass() = m_kind.layoutClass;
}

// The argument only selects the path; PlaceModeImages and AnnounceLayout read the format from the
// settings, so the settings word must hold the new value before this runs. The restarted images
// are those being scanned, standing is the one that keeps its picture (null if none), and the
// review callback runs only when frozen.
void HPwBStateBase::ChangeFormat(int32_t format, std::initializer_list<HModeImage*> restarted, HModeImage* standing,
                                 const std::function<void()>& review) {
  HDispModeContext& c = Context();
  if (format < 0 || format > 3) return;
  // Format 3 leaves for the single display before the change is published, so the false and true
  // notices below stay paired.
  if (format == 3) {
    c.ChangeMode(m_kind.singleId);
    return;
  }
  c.PublishFormatChange(false);
  const bool frozen = Frozen();
  // Imaging is held from before the windows move until the partitions have restarted, so the
  // restarted cines begin with frames for the new layout.
  if (!frozen) c.HoldImaging(true);
  PlaceModeImages(true);
  // PlaceModeImages(true) has deactivated all images and turned on only the picture and the
  // spectrum, so the strip has to be switched on again here if its ECG is on.
  Ecg()->SetActive(Ecg()->GetEcgOn() != 0);
  B()->RefreshBackEnd();
  if (frozen) {
    // No new frames arrive while frozen, so both images must draw their current frame again in the
    // new windows.
    B()->GetCinePlayer().ShowCurrentFrame();
    Pw()->GetCinePlayer().ShowCurrentFrame();
    AnnounceLayout(B());
    review();
  } else {
    if (standing) standing->GetCinePlayer().ShowCurrentFrame();
    AnnounceLayout(B(0));
    // Callers may put null in the list, as the B side does for the ECG strip; such entries and
    // images without a cine are passed over.
    for (HModeImage* image : restarted)
      if (HModeCinePartition* p = image ? image->GetCineObject() : nullptr) p->Restart();
    c.HoldImaging(false);
  }
  c.PublishFormatChange(true);
}

// ------------------------------------------------------------------ parent

void HPwBMode::AttachModeCines() {
  HDispModeRes& r = Res();
  // Links of the previous display to its partitions are dropped before the new ones are made, so
  // an image not named below ends up with no cine.
  Context().DetachAllCines();
  B()->SetTriggerChannel(0);
  B()->SetCineObject(BPart(m_area));
  // The zoom image shares the partition of the B image and holds no frames of its own, which is
  // why freezing links the B image and leaves the zoom image out.
  ZN()->SetCineObject(BPart(m_area));
  Ecg()->SetCineObject(EcgPart());
  Pw()->SetCineObject(PwPart());
  AM()->SetCineObject(r.GetAMCineMemory()->GetPartition(m_area));
}

// Puts the records stored with the frozen partitions on the images, so they look as they did when
// recorded. The back end is refreshed last because it works with the record just applied to the B
// image.
void HPwBMode::ApplyCineParams() {
  B()->ApplyCineParaRec(BPart(m_area));
  ZN()->ApplyCineParaRec(BPart(m_area));
  Res().Trace()->Write("CopyBCParams ZN<-" + B()->GetName());
  Pw()->ApplyCineParaRec(PwPart());
  if (EcgPart()) Ecg()->ApplyCineParaRec(EcgPart());
  B()->RefreshBackEnd();
}

// The cines must be attached before the records and current frames are taken from them. Live, the
// layout is not announced here: HPwBSideState::EnterLive does it once scanning is set up.
void HPwBMode::OnEnter(HNestedStateContext&) {
  HDispModeContext& c = Context();
  AttachModeCines();
  PlaceModeImages(false);
  if (Frozen()) {
    ApplyCineParams();
    B()->GetCinePlayer().ShowCurrentFrame();
    // A spectrum linked to the B image follows the call above; only an unlinked one needs its own.
    if (!c.AreCinesLinked(Pw(), B())) Pw()->GetCinePlayer().ShowCurrentFrame();
    AnnounceLayout(B());
  }
  c.SendMail(m_kind.formatPara, m_kind.formatMail, kSetOp, Format());
  // "Dual Live" has no meaning while the spectrum shares the screen.
  c.SendMail(UI_CENTER_ID, UI_MAIL_SET_MASKED, 1, kDualLiveItem);
}

// Takes back the mask set on entry, so the item is usable again in the next display.
void HPwBMode::OnExit(HNestedStateContext&) { Context().SendMail(UI_CENTER_ID, UI_MAIL_SET_MASKED, 0, kDualLiveItem); }

// Answers the codes that HPwBSideState::HandleEvent leaves with false. The rule throughout is that
// a frozen display keeps its area, because the picture under review lives there, while a live one
// mostly starts at the first area.
bool HPwBMode::HandleEvent(HDispModeContext& c, const HModeEvent& event) {
  HDispModeRes& r = Res();
  const bool frozen = Frozen();
  const int32_t a = m_area;
  switch (event.code) {
    case ModeEvent::kReevaluate:
      if (frozen) {
        c.ChangeMode(0x1101 + a);
      } else {
        // The flag is raised only around this mode change, so the B display entered by it starts
        // with colour off and later entries are not affected.
        c.ColorOffOnEntry() = 1;
        c.ChangeMode(0x1101);
        c.ColorOffOnEntry() = 0;
      }
      return true;
    case ModeEvent::kDualKey: {
      // Indexed by area: 0 and 1 are the sides of the first pair, 2 and 3 those of the second, so
      // the ids jump from 0x1212 to 0x1223.
      static constexpr int32_t kDual[] = {0x1211, 0x1212, 0x1223, 0x1224};
      // Live, the area survives only if the B memory is still split in two and the area is in the
      // first pair. Area 1 with two partitions goes to 0x1212; with four partitions it goes to
      // 0x1211.
      const bool split = r.GetBCCineMemory()->GetPartitionCount() == 2 && a <= 1;
      c.ChangeMode(frozen || split ? kDual[a] : kDual[0]);
      return true;
    }
    case ModeEvent::kQuadKey:
      // Four existing partitions allow the quadrant to be kept even while live: area 2 then gives
      // 0x1303, otherwise the grid starts at 0x1301.
      c.ChangeMode(frozen || r.GetBCCineMemory()->GetPartitionCount() == 4 ? 0x1301 + a : 0x1301);
      return true;
    case ModeEvent::kMKey:
      ModeSteps::MKeyToMB(c);
      return true;
    // Frozen, the other spectrum is reachable only if its partition holds data; without data the
    // key is taken and nothing changes. Live, PW goes to 0x5004 plus the area, and CW goes to
    // 0x400C if the PW image is synced with B, else to 0x4004 plus the area.
    case ModeEvent::kPwKey:
    case ModeEvent::kCwKey:
      // The display's own key leaves it for B; the other spectrum's key goes
      // to that spectrum's side.
      if ((event.code == ModeEvent::kPwKey) == m_kind.pw)
        c.ChangeMode(frozen ? 0x1101 + a : 0x1101);
      else if (m_kind.pw && (!frozen || HoldsData(r.GetCwCinePartition())))
        c.ChangeMode(0x5004 + a);
      else if (!m_kind.pw && frozen && HoldsData(r.GetPwCinePartition()))
        c.ChangeMode(0x4004 + a);
      else if (!m_kind.pw && !frozen)
        c.ChangeMode(r.GetPwImg()->IsBSynced() ? kPwBDualReal : 0x4004 + a);
      return true;
    case ModeEvent::kPwBCSync:
      if (!m_kind.pw) return false;
      // A zero needs no change, because the side states already scan one image at a time, but it
      // still counts as handled.
      if (event.data) c.ChangeMode(kPwBDualReal);
      return true;
    default:
      return false;
  }
}

// ------------------------------------------------------------------- sides

void HPwBSideState::OnEnter(HNestedStateContext&) {
  // Frozen, the records, frames and layout are already in place from HPwBMode::OnEnter, so a side
  // only marks its images and takes over the player and the review.
  if (Frozen()) {
    MarkModeImages();
    ConnectCinePlayer();
    StartModeReview();
  } else {
    EnterLive();
  }
  FillModeInfo();
  ModeSteps::QueueMarkRelease();
  // The PW spectrum side hands the knobs to the spectrum's controls.
  if (m_pwActive && m_kind.pw) PostInputEvent(1, 0, 71, 0);
}

void HPwBSideState::OnExit(HNestedStateContext&) {
  // Counterpart of the 0 that the B side sends when it goes live. Without it the ECG scan would
  // stay off in the display that follows.
  if (!m_pwActive) Context().SendMail(ECG_SWITCH_ID, kEcgScanMail, 0, 1);
}

// Reduces the memory to what this side scans, then brings up only its own images; the other image
// is left showing its current frame.
void HPwBSideState::EnterLive() {
  HDispModeContext& c = Context();
  HDispModeRes& r = Res();
  (m_kind.pw ? c.PwAreaIndex() : c.CwAreaIndex()) = m_area;
  if (m_pwActive) {
    // A true answer is followed by dropping the cine links, which were made for the former
    // partitioning. The B side does the same with the B memory.
    if (r.GetEcgCineMemory()->SetPartitionCount(1)) c.UnlinkEcgCines();
    ModeSteps::SetScanMode(c, m_kind.scanMode);
    ModeSteps::ResetPartition(r, r.GetMCineMemory()->GetPartition(0));
    ModeSteps::ResetPartition(r, OtherPart());
    // The B picture stands beside the spectrum with the cursor over it.
    B()->StopAcquiring();
  } else {
    if (r.GetBCCineMemory()->SetPartitionCount(1)) c.UnlinkBCines();
    ModeSteps::SetScanMode(c, ModeSteps::kScanB);
    c.SendMail(ECG_SWITCH_ID, kEcgScanMail, 0, 0);
    // A spectrum that ran up to this change (the change froze it) stands
    // beside the live B picture with its scale; one that never ran leaves
    // its strip empty.
    HModeCinePartition* spectrum = PwPart();
    if (spectrum && spectrum->GetState() == HModeCinePartition::State::kFrozen) Pw()->StopAcquiring();
  }
  MarkModeImages();
  // The order matters: old links go first, then the routes are set, and only then does
  // RestoreLiveParams open the front-end path and bring the parameters back, so these meet the
  // routes of the new side.
  ResumeLiveImages();
  RouteParaTransmitters();
  RestoreLiveParams(true);
  SetColorFollowB();
  (m_pwActive ? B() : Pw())->GetCinePlayer().ShowCurrentFrame();
  AnnounceLayout(B(0));
}

// In mode means on this display, controlled means driven by the active side. PW marks the B image,
// spectrum, strip and zoom image on both sides; CW leaves out the zoom image with the spectrum
// active and the strip with the B image active. AM is controlled on the B side without being
// marked in mode.
void HPwBSideState::MarkModeImages() {
  HDispModeContext& c = Context();
  HDispModeRes& r = Res();
  c.ClearAllImageStates();
  // CW+B keeps the zoom image with the B side and the ECG strip with the
  // spectrum's.
  for (HModeImage* image : {B(), Pw(), m_kind.pw || m_pwActive ? Ecg() : nullptr,
                            m_kind.pw || !m_pwActive ? ZN() : nullptr})
    if (image) image->SetInMode(true);
  if (m_pwActive)
    for (HModeImage* image : {Pw(), Ecg()}) image->SetControlled(true);
  else
    for (HModeImage* image : {B(), ZN(), AM()}) image->SetControlled(true);
  r.SetTransmitterPartner(3794, B()->GetObjectId());
  r.SetTransmitterPartner(3810, Ecg()->GetObjectId());
}

// The player follows the active side, so it has to be connected again after a side change and
// after a freeze.
void HPwBSideState::ConnectCinePlayer() { ModeSteps::ConnectPlayer(Context(), m_pwActive ? Pw() : B(), true); }

void HPwBSideState::StartModeReview() {
  // Both images are reviewed whichever side is active; the side decides only which one the player
  // is connected to.
  HModeImage* const images[] = {B(), Pw()};
  ModeSteps::StartReview(Context(), images, 2, Ecg(), true);
}

void HPwBSideState::StopModeReview() {
  HModeImage* const images[] = {B(), Pw()};
  ModeSteps::StopReview(Context(), images, 2);
}

// Undoes FreezeModeImages: the images linked there are unlinked before they are unfrozen. The B
// side uses area 0 because live scanning happens only there.
void HPwBSideState::ResumeLiveImages() {
  HDispModeRes& r = Res();
  if (m_pwActive) {
    for (HModeImage* image : {Pw(), Ecg()}) ModeSteps::UnlinkImage(r, image);
    ForEach({Pw(), Ecg()}, &HModeImage::Unfreeze);
  } else {
    for (HModeImage* image : {B(0), r.GetAMImg(0)}) ModeSteps::UnlinkImage(r, image);
    ForEach({B(0), ZN(), r.GetAMImg(0)}, &HModeImage::Unfreeze);
  }
}

void HPwBSideState::RouteParaTransmitters() {
  // Clearing every route first removes those of the other side, so parameters reach only the
  // images now being scanned.
  HFeParaTransmitterManager::Instance().ResetAll();
  HDispModeRes& r = Res();
  auto name = [](const HModeCinePartition* p) { return p ? p->GetName() : std::string("none"); };
  if (m_pwActive) {
    ModeSteps::Route(m_kind.feChannel, Pw(), PwPart());
    r.Trace()->Write(std::string("Route ") + m_kind.routeName + ": " + Pw()->GetName() + " " + name(PwPart()));
    ModeSteps::Route(kFeChannelEcg, Ecg(), EcgPart());
    r.Trace()->Write("Route ECG: " + Ecg()->GetName() + " " + name(EcgPart()));
  } else {
    ModeSteps::Route(kFeChannelBC, B(0), BPart(0));
    ModeSteps::RouteImage(kFeChannelBC, ZN());
    r.Trace()->Write("Route B: " + B(0)->GetName() + " " + name(BPart(0)) + " ZN");
    ModeSteps::Route(kFeChannelAM, r.GetAMImg(0), r.GetAMCineMemory()->GetPartition(0));
    r.Trace()->Write("Route AM: " + r.GetAMImg(0)->GetName() + " " + name(r.GetAMCineMemory()->GetPartition(0)));
  }
}

// The scanned images get back the values saved at the freeze, each only if the backup has them,
// while the standing image takes the record of its partition. The entry flag is true from
// EnterLive and false from the unfreeze, where the standing B image needs no back-end refresh.
void HPwBSideState::RestoreLiveParams(bool entry) {
  HDispModeContext& c = Context();
  ModeSteps::OpenFrontEndPath(c);
  const HImgParaBackup& backup = GetImgParaBackup();
  if (!m_pwActive) {
    if (backup.b.present) B(0)->RestoreBackup();
    B(0)->RefreshBackEnd();
    if ((m_kind.pw ? backup.pw : backup.cw).present) Pw()->ApplyCineParaRec(PwPart());
    // The strip takes its recorded values only while it is linked to the spectrum, that is, while
    // both come from the same freeze.
    if (backup.ecg.present && c.AreCinesLinked(Pw(), Ecg())) Ecg()->ApplyCineParaRec(EcgPart());
    if (backup.am.present) Res().GetAMImg(m_area)->RestoreBackup();
    return;
  }
  Res().Trace()->Write(B()->GetName() + ".ApplyParaRec own");
  if (entry) B()->RefreshBackEnd();
  // The spectrum keeps the display values it shows now over the backed-up ones.
  if ((m_kind.pw ? backup.pw : backup.cw).present) Pw()->RestoreBackup();
  if (backup.ecg.present) Ecg()->RestoreBackup();
  ZN()->ApplyCineParaRec(BPart(m_area));
}

// Moves v[1] between the values 1, 2 and their counterparts 3, 4 according to v[0], and sets v[2]
// to match. {1, 2, 0, 5} becomes {1, 4, 1, 0} and {0, 3, 1, 2} becomes {0, 1, 0, 0}. Other values
// of v[1] stay, and a second pass changes nothing.
void FollowPwBColorRecord(int32_t (&v)[4]) {
  if (v[0] == 1) {
    if (v[1] == 1 || v[1] == 2) v[1] += 2;
    v[2] = 1;
  } else {
    if (v[1] == 3 || v[1] == 4) v[1] -= 2;
    v[2] = 0;
  }
  v[3] = 0;
}

// v[1] is kept, so the chosen mode is still in the record when colour returns: {1, 2, 1, 3}
// becomes {0, 2, 0, 0}.
void CwBColorOffRecord(int32_t (&v)[4]) { v[0] = v[2] = v[3] = 0; }

// With the CW spectrum active no image is synced; the record alone is switched off.
void HPwBSideState::SetColorFollowB() {
  ModeSteps::FollowColourRecord(Context(), m_kind.pw ? FollowPwBColorRecord : CwBColorOffRecord);
  // The spectrum's tissue mode follows on its side, the B colour on the other.
  if (m_kind.pw || !m_pwActive) (m_pwActive ? Pw() : B(0))->SyncColorMode();
}

// The B image and the strip count as shown on both sides; only the active entries change with the
// side, so exactly one of the two groups is filled.
void HPwBSideState::FillModeInfo() {
  HDispModeInfo& info = ModeSteps::BeginModeInfo(Context(), GetId());
  info.shown2DCount = 1;
  info.shown2D[0] = B();
  (m_kind.pw ? info.pwShown : info.cwShown) = 1;
  (m_kind.pw ? info.pwActive : info.cwActive) = m_pwActive ? 1 : 0;
  (m_kind.pw ? info.pwImg : info.cwImg) = Pw();
  info.shownEcgCount = 1;
  info.shownEcg[0] = Ecg();
  if (m_pwActive) {
    info.activeEcgCount = 1;
    info.activeEcg[0] = Ecg();
  } else {
    info.active2DCount = 1;
    info.active2D[0] = B();
  }
}

void HPwBSideState::FreezeModeImages() {
  HDispModeContext& c = Context();
  HFeParaTransmitterManager::Instance().ResetAll();
  // The backup is taken before the images freeze, and RestoreLiveParams reads it when scanning
  // resumes; without it the restore steps would find nothing present.
  c.BackupImageParams();
  if (m_pwActive) {
    ForEach({Pw(), Ecg()}, &HModeImage::Freeze);
    // Only images that were scanned together are linked and given a common range. The standing
    // image has frames from another time and stays out.
    c.LinkImages({Ecg(), Pw()});
    c.SyncCineRanges({Ecg(), Pw()});
  } else {
    HModeImage* am = Res().GetAMImg(0);
    ForEach({B(0), ZN(), am}, &HModeImage::Freeze);
    c.LinkImages({am, B(0)});
    c.SyncCineRanges({am, B(0)});
  }
  ConnectCinePlayer();
  StartModeReview();
}

void HPwBSideState::UnfreezeModeImages() {
  HDispModeContext& c = Context();
  HDispModeRes& r = Res();
  // A review of area 2 in 0x400A goes live in 0x4008. Passing through the null mode leaves the
  // whole display, so HPwBMode::OnEnter runs again and attaches the cines of area 0.
  if (!m_pwActive && m_area != 0) {
    // Live, the display works on the first B image: it starts afresh there.
    r.GetCinePlayerCtrl()->EnterOff(false);
    c.EnterNullMode();
    c.ChangeMode(m_kind.firstId + 8);
    return;
  }
  StopModeReview();
  if (!m_pwActive && r.GetBCCineMemory()->SetPartitionCount(1)) c.UnlinkBCines();
  // The front-end path stays held while scan mode, images and routes change; RestoreLiveParams
  // opens it again.
  ModeSteps::HoldFrontEndPath(c, 0);
  if (m_pwActive) {
    ModeSteps::ResetEcgCine(c, Ecg(), 0);
    ModeSteps::SetScanMode(c, m_kind.scanMode);
  } else {
    ModeSteps::SetScanMode(c, ModeSteps::kScanB);
    c.SendMail(ECG_SWITCH_ID, kEcgScanMail, 0, 0);
    // A spectrum that ran up to this change (the change froze it) stands
    // beside the live B picture with its scale; one that never ran leaves
    // its strip empty.
    HModeCinePartition* spectrum = PwPart();
    if (spectrum && spectrum->GetState() == HModeCinePartition::State::kFrozen) Pw()->StopAcquiring();
  }
  ResumeLiveImages();
  RouteParaTransmitters();
  RestoreLiveParams(false);
  SetColorFollowB();
  // Only the images that scan again announce their values; the standing one has not changed.
  if (m_pwActive)
    ForEach({Pw(), Ecg()}, &HModeImage::BroadcastUpdate);
  else
    ForEach({B(0), ZN()}, &HModeImage::BroadcastUpdate);
}

void HPwBSideState::FormatChange(int32_t format) {
  // The scanned images restart and the other one stands; the lambda reconnects the player and the
  // review if the display is frozen.
  ChangeFormat(format, {m_pwActive ? Pw() : B(), m_pwActive ? Ecg() : nullptr}, m_pwActive ? B() : Pw(), [this] {
    ConnectCinePlayer();
    StartModeReview();
  });
}

// Frozen, the area is kept: 0x4006 goes to 0x400A. Live, the target is the first area, 0x4004 or
// 0x4008, unless the PW image is synced with B, which leads to 0x400C instead.
void HPwBSideState::SwapSide() {
  HDispModeContext& c = Context();
  const int32_t other = m_kind.firstId + (m_pwActive ? 8 : 4);
  if (Frozen())
    c.ChangeMode(other + m_area);
  else
    c.ChangeMode(m_kind.pw && Pw()->IsBSynced() ? kPwBDualReal : other);
}

bool HPwBSideState::HandleEvent(HDispModeContext& c, const HModeEvent& event) {
  switch (event.code) {
    case ModeEvent::kRestart:
      SwapSide();
      return true;
    case ModeEvent::kFrozen:
      FreezeModeImages();
      return true;
    case ModeEvent::kLive:
      UnfreezeModeImages();
      return true;
    case ModeEvent::kPwBFormat:
    case ModeEvent::kCwBFormat:
      // A format event of the other spectrum is not for this display and is passed on unanswered.
      if (event.code != m_kind.formatEvent) return false;
      FormatChange(static_cast<int32_t>(event.data));
      return true;
    case ModeEvent::kContrastKey:
      // Frozen, the key is taken without effect, since the contrast display is entered only from
      // live scanning.
      if (!Frozen()) c.ChangeMode(0x9001);
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------- both scanning at once

void DualRealColorRecord(int32_t (&v)[4]) {
  // FollowPwBColorRecord clears v[3], so its value is saved first and, unless zero, wins over the
  // computed v[1]: {1, 2, 0, 3} ends as {1, 3, 1, 0}, while {1, 2, 0, 0} ends as {1, 4, 1, 0}.
  const int32_t kept = v[3];
  FollowPwBColorRecord(v);
  if (kept != 0) v[1] = kept;
}

void HPwBDualRealMode::AttachModeCines() {
  HDispModeRes& r = Res();
  Context().DetachAllCines();
  // This display works on the first area only, so the partitions are fixed at 0 rather than taken
  // from an area.
  B()->SetCineObject(BPart(0));
  ZN()->SetCineObject(BPart(0));
  Ecg()->SetCineObject(EcgPart());
  Pw()->SetCineObject(PwPart());
  AM()->SetCineObject(r.GetAMCineMemory()->GetPartition(0));
}

void HPwBDualRealMode::MarkModeImages() {
  HDispModeContext& c = Context();
  HDispModeRes& r = Res();
  c.ClearAllImageStates();
  for (HModeImage* image : {B(), Pw(), Ecg(), ZN()}) image->SetInMode(true);
  // Both halves scan, so all images are controlled together, where a side state controls only its
  // own group.
  for (HModeImage* image : {B(), Pw(), Ecg(), ZN(), AM()}) image->SetControlled(true);
  r.SetTransmitterPartner(3794, B()->GetObjectId());
  r.SetTransmitterPartner(3810, Ecg()->GetObjectId());
}

void HPwBDualRealMode::ShowImages() {
  B()->SetActive(true);
  Pw()->SetActive(true);
  Ecg()->SetActive(Ecg()->GetEcgOn() != 0);
}

void HPwBDualRealMode::ResumeLiveImages() {
  HDispModeRes& r = Res();
  // Covers the four images that FreezeModeImages links; the zoom image is unfrozen below but was
  // never linked there.
  for (HModeImage* image : {B(), Pw(), Ecg(), AM()}) ModeSteps::UnlinkImage(r, image);
  ForEach({B(), Pw(), Ecg(), ZN(), AM()}, &HModeImage::Unfreeze);
  // A picture or spectrum the one-sided display stood still (it scanned the
  // other alone) records again: its frames come with the other's now.
  for (HModeImage* image : {B(), Pw()})
    if (HModeCinePartition* p = image->GetCineObject(); p && !p->IsLive()) p->Restart();
}

void HPwBDualRealMode::RouteParaTransmitters() {
  HFeParaTransmitterManager::Instance().ResetAll();
  HDispModeRes& r = Res();
  auto name = [](const HModeCinePartition* p) { return p ? p->GetName() : std::string("none"); };
  // The B, PW, AM and ECG channels are routed at the same time, the union of what the two side
  // states route separately.
  ModeSteps::Route(kFeChannelBC, B(), BPart(0));
  ModeSteps::RouteImage(kFeChannelBC, ZN());
  ModeSteps::Route(kFeChannelPw, Pw(), PwPart());
  ModeSteps::Route(kFeChannelAM, AM(), r.GetAMCineMemory()->GetPartition(0));
  r.Trace()->Write("Route B: " + B()->GetName() + " " + name(BPart(0)) + " ZN");
  ModeSteps::Route(kFeChannelEcg, Ecg(), EcgPart());
  r.Trace()->Write("Route ECG: " + Ecg()->GetName() + " " + name(EcgPart()));
  r.Trace()->Write("Route PW: " + Pw()->GetName() + " " + name(PwPart()));
  r.Trace()->Write("Route AM: " + AM()->GetName() + " " + name(r.GetAMCineMemory()->GetPartition(0)));
}

void HPwBDualRealMode::RestoreLiveParams() {
  ModeSteps::RestoreBEcgAM(Context(), B(), Ecg(), AM());
  // The spectrum keeps the display values it shows now over the backed-up ones.
  if (GetImgParaBackup().pw.present) Pw()->RestoreBackup();
}

void HPwBDualRealMode::FollowColourMode() {
  ModeSteps::FollowColourRecord(Context(), DualRealColorRecord);
  B()->SyncColorMode();
  Pw()->SyncColorMode();
}

void HPwBDualRealMode::FillModeInfo() {
  HDispModeInfo& info = ModeSteps::BeginModeInfo(Context(), kId);
  info.shown2DCount = info.active2DCount = 1;
  info.shown2D[0] = info.active2D[0] = B();
  info.pwShown = info.pwActive = 1;
  info.pwImg = Pw();
  info.shownEcgCount = info.activeEcgCount = 1;
  info.shownEcg[0] = info.activeEcg[0] = Ecg();
}

void HPwBDualRealMode::ConnectAndReview() {
  ModeSteps::ConnectPlayer(Context(), Pw(), false);
  HModeImage* const images[] = {B(), Pw()};
  ModeSteps::StartReview(Context(), images, 2, Ecg(), true);
}

// Does in one entry what HPwBMode and HPwBSideState divide between them. Frozen, it applies the
// stored records before showing frames; live, it follows the same order as
// HPwBSideState::EnterLive.
void HPwBDualRealMode::OnEnter(HNestedStateContext&) {
  HDispModeContext& c = Context();
  HDispModeRes& r = Res();
  AttachModeCines();
  if (Frozen()) {
    // Attaching the cines took the picture's channel away.
    const int32_t channel = ModeSteps::FrozenTriggerChannel(EcgPart());
    B()->SetTriggerChannel(channel);
    ZN()->SetTriggerChannel(channel);
    PlaceModeImages(false);
    B()->ApplyCineParaRec(BPart(0));
    ZN()->ApplyCineParaRec(BPart(0));
    r.Trace()->Write("CopyBCParams ZN<-" + B()->GetName());
    Pw()->ApplyCineParaRec(PwPart());
    if (EcgPart()) Ecg()->ApplyCineParaRec(EcgPart());
    B()->RefreshBackEnd();
    MarkModeImages();
    ShowImages();
    B()->GetCinePlayer().ShowCurrentFrame();
    Pw()->GetCinePlayer().ShowCurrentFrame();
    AnnounceLayout(B());
    ConnectAndReview();
  } else {
    c.PwAreaIndex() = 0;
    PlaceModeImages(false);
    // Both memories go back to one partition, because picture and strip are recorded together; a
    // side state does this only for the memory it scans into.
    if (r.GetBCCineMemory()->SetPartitionCount(1)) c.UnlinkBCines();
    if (r.GetEcgCineMemory()->SetPartitionCount(1)) c.UnlinkEcgCines();
    ModeSteps::SetScanMode(c, kScanMode);
    ModeSteps::ResetPartition(r, r.GetMCineMemory()->GetPartition(0));
    ModeSteps::ResetPartition(r, r.GetCwCinePartition());
    MarkModeImages();
    ResumeLiveImages();
    RouteParaTransmitters();
    RestoreLiveParams();
    FollowColourMode();
    ShowImages();
    AnnounceLayout(B());
  }
  FillModeInfo();
  c.SendMail(UI_CENTER_ID, UI_MAIL_SET_MASKED, 1, kDualLiveItem);
  c.SendMail(m_kind.formatPara, m_kind.formatMail, kSetOp, Format());
  ModeSteps::QueueMarkRelease();
}

void HPwBDualRealMode::OnExit(HNestedStateContext&) {
  Context().SendMail(UI_CENTER_ID, UI_MAIL_SET_MASKED, 0, kDualLiveItem);
}

void HPwBDualRealMode::FreezeModeImages() {
  HDispModeContext& c = Context();
  HFeParaTransmitterManager::Instance().ResetAll();
  c.BackupImageParams();
  ForEach({Pw(), Ecg(), B(), ZN(), AM()}, &HModeImage::Freeze);
  // All four are linked and share one range, since their frames were recorded at the same time;
  // this is what lets the review move picture and spectrum together.
  c.LinkImages({Ecg(), Pw(), AM(), B()});
  c.SyncCineRanges({Ecg(), Pw(), AM(), B()});
  ConnectAndReview();
}

// Repeats the live half of OnEnter without attaching cines or placing windows, as neither changed
// while frozen. The path is held before the scan mode is set, as on the side states.
void HPwBDualRealMode::UnfreezeModeImages() {
  HDispModeContext& c = Context();
  HModeImage* const images[] = {B(), Pw()};
  ModeSteps::StopReview(c, images, 2);
  ModeSteps::HoldFrontEndPath(c, 0);
  ModeSteps::SetScanMode(c, kScanMode);
  ResumeLiveImages();
  RouteParaTransmitters();
  RestoreLiveParams();
  FollowColourMode();
  ForEach({B(), ZN(), Pw(), Ecg()}, &HModeImage::BroadcastUpdate);
}

void HPwBDualRealMode::FormatChange(int32_t format) {
  // Nothing stands still here, so all three cines restart and no standing image is given.
  ChangeFormat(format, {B(), Pw(), Ecg()}, nullptr, [this] { ConnectAndReview(); });
}

bool HPwBDualRealMode::HandleEvent(HDispModeContext& c, const HModeEvent& event) {
  const bool frozen = Frozen();
  switch (event.code) {
    case ModeEvent::kReevaluate:
      if (!frozen) c.ColorOffOnEntry() = 1;
      // The targets are first-area ids even when frozen, because this display has no other area to
      // keep.
      c.ChangeMode(0x1101);
      c.ColorOffOnEntry() = 0;
      return true;
    case ModeEvent::kDualKey:
      c.ChangeMode(0x1211);
      return true;
    case ModeEvent::kQuadKey:
      c.ChangeMode(0x1301);
      return true;
    case ModeEvent::kMKey:
      ModeSteps::MKeyToMB(c);
      return true;
    case ModeEvent::kRestart:
      // Live, the key falls back to the spectrum scanning alone; frozen, it is taken and ignored.
      if (!frozen) c.ChangeMode(0x4004);
      return true;
    case ModeEvent::kPwKey:
      c.ChangeMode(0x1101);
      return true;
    case ModeEvent::kCwKey:
      ModeSteps::CwKeyToCwB(c);
      return true;
    case ModeEvent::kFrozen:
      FreezeModeImages();
      return true;
    case ModeEvent::kLive:
      UnfreezeModeImages();
      return true;
    case ModeEvent::kPwBCSync:
      // Switching the sync off leaves for the one-sided PW display; switching it on asks for what
      // is already shown.
      if (event.data == 0) c.ChangeMode(0x4004);
      return true;
    case ModeEvent::kPwBFormat:
      FormatChange(static_cast<int32_t>(event.data));
      return true;
    case ModeEvent::kContrastKey:
      if (!frozen) c.ChangeMode(0x9001);
      return true;
    default:
      return false;
  }
}
