
/*
 * Runs the displays that show an anatomical M strip with its ECG trace, either beside the B
 * picture it is sampled from or with that picture hidden (m_alone). Entry attaches the area's
 * cines to the images, places the windows, then takes either the frozen path, which starts a
 * review, or the live path, which routes parameters and opens the front end. Freeze and Unfreeze
 * make the same crossing without leaving the state, and HandleEvent turns keys into these calls or
 * into a change of mode. The review state and the strip-alone event handler at the end reuse these
 * helpers. Everything works on the active area, looked up again at each call.
 */
#include "zivudid/component/imaging/dispmode/HAMBModeStates.h"

#include <algorithm>
#include <iterator>

#include "zivudid/application/UltraSys/Para/HAMOnOff.h"
#include "zivudid/application/UltraSys/Para/HFeParaTransmitter.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/component/imaging/cine/HReviewFileState.h"
#include "zivudid/component/imaging/dispmode/HDispModeContext.h"
#include "zivudid/component/imaging/dispmode/HDispModeIds.h"
#include "zivudid/component/imaging/dispmode/HDispModeRes.h"
#include "zivudid/component/imaging/dispmode/HAMSampleTransmitter.h"
#include "zivudid/component/imaging/dispmode/HModeSteps.h"

namespace {
using namespace DispModeIds;
using ModeSteps::ForEach;
using ModeSteps::HoldsData;
constexpr int32_t kAmbAMFormatPara = 3899, kAmbAMFormatMail = 25145;
// OnEnter passes the length of this list as a literal 2, and the review state passes 7 for the
// next one, so a change to either list needs its count changed too.
constexpr int32_t kAmbAMBMaskedItems[] = {0xD03F, 0xD092};
// Review: no display, no picks of lines, no angle, no dual live.
constexpr int32_t kAmbFrmMaskedItems[] = {0xD03F, 0xD12F, 0xD12C, 0xD12D, 0xD12E, 0xD130, 0xD092};
// The kind goes out in slot 0 of the announced layout; the class is stored in the context's
// LayoutClass().
constexpr int32_t kAmbAMBLayoutKind = 14, kAmbAMBLayoutClass = 15;
// The strip alone: no angle, optimisation, biopsy or dual live without the
// picture; reviewed, no picks of lines either.
constexpr int32_t kSingleAMMaskedItems[] = {0xD03F, 0xD130, 0xD007, 0xD052, 0xD092};
constexpr int32_t kSingleAMFrmMaskedItems[] = {0xD03F, 0xD12F, 0xD12C, 0xD12D, 0xD12E, 0xD130, 0xD052, 0xD092};
constexpr int32_t kSingleAMLayoutKind = 15, kSingleAMLayoutClass = 16;
// The format number reported when the strip stands alone. Formats 0 to 2 are the pair's window
// arrangements, and FormatChange takes 3 as the request to change to the strip-alone mode.
constexpr int32_t kAmbStripAlone = 3;
// B and anatomical M together: the scan mode that samples the B frames.
constexpr int32_t kAmbScanBAM = 0x11;
constexpr int32_t kAmbSingleAM = 0xA004, kAmbContrast = 0x9001, kAmbMB = 0x2001, kAmbMAlone = 0x2002;

// The strip's colour-map changes (its colour kinds' maps and their second
// and third values) and the value each is set on the picture beside it by.
struct HAMBColourMapRow {
  int32_t changeMail;
  int32_t valueMail;
};
// OnMail takes the first row whose changeMail matches, so a change mail may stand here only once.
// For example, change 2286 on the strip is sent to the picture as a set of 25010.
constexpr HAMBColourMapRow kAmbColourMapRows[] = {
    {2286, 25010}, {2373, 25133}, {2287, 25011}, {2379, 25138}, {2270, 24995}, {2271, 24996},
    {2272, 24997}, {2273, 24998}, {2375, 25135}, {2374, 25134}, {2381, 25140}, {2380, 25139},
};
}  // namespace

// The state's mail endpoint: a colour map changed on the strip of the
// state's area reaches that area's picture as a set of the same value, and
// the picture's answer is the change's.
class HAMBMode::ColourForward : public HObject {
 public:
  ColourForward(HObject* parent, int32_t objectId, HAMBMode& state)
      : HObject(parent, objectId), m_state(state) {}
  // Drops any earlier subscriptions first, so that following a second strip does not leave the
  // first one still heard. The id must not be 0, since 0 in m_strip means that nothing is
  // followed.
  void Follow(int32_t stripId) {
    Stop();
    for (const HAMBColourMapRow& row : kAmbColourMapRows) SubscribeMail(row.changeMail, stripId);
    m_strip = stripId;
  }
  // Unsubscribes by the remembered id and not by the state's current strip, because the active
  // area may have changed since Follow. Calling it twice is harmless.
  void Stop() {
    if (m_strip == 0) return;
    for (const HAMBColourMapRow& row : kAmbColourMapRows) UnsubscribeMail(row.changeMail, m_strip);
    m_strip = 0;
  }
  void OnMail(HMessage& record) override {
    // Heard while another display's description stands (one on its way in
    // or out): not this display's.
    if (m_state.Context().ModeInfo().modeId != m_state.GetId()) return;
    const auto* row = std::find_if(std::begin(kAmbColourMapRows), std::end(kAmbColourMapRows),
                                   [&](const HAMBColourMapRow& r) { return r.changeMail == record.mailId; });
    if (row == std::end(kAmbColourMapRows)) return;
    // The query lives on this stack frame and its result is read right after SendMail, so the
    // picture has to answer within the call. Queueing this mail instead would leave a dangling
    // pointer and an unset result.
    HImgParaQuery query{static_cast<uint16_t>(kSetOp), row->valueMail, record.data, record.result};
    SendMail(m_state.B()->GetObjectId(), IMG_MAIL_QUERY, 0, reinterpret_cast<intptr_t>(&query));
    record.result = query.result;
  }

 private:
  HAMBMode& m_state;
  int32_t m_strip = 0;
};

// Gives the window names and scales of a pair format. Format 1, for instance, halves both the
// picture's zoom and the strip's height. An unknown format returns null names, which
// PlaceModeImages checks before it places anything.
HAMBWindows AMBWindowsOf(int32_t format) {
  switch (format) {
    case 0: return {"MB_BWin", "MB_MWin", "MB_EcgWin", 1.0f, 1.0f};
    case 1: return {"MBUp11Win", "MBDown11Win", "MBDown11EcgWin", 0.5f, 0.5f};
    case 2: return {"MBUp12Win", "MBDown12Win", "MBDown12EcgWin", ModeSteps::HeightRatio("MBUp12Win"), 2.0f / 3.0f};
    default: return {nullptr, nullptr, nullptr, 1.0f, 1.0f};
  }
}

HAMBMode::HAMBMode(HNestedState* parent, int32_t id, HDispModeContext& context, HDispModeRes& res, int32_t objectId,
                   bool alone)
    : HDispModeState(parent, id, context, res),
      m_alone(alone),
      m_sampler(std::make_unique<HAMSampleTransmitter>(context)) {
  // With object id 0 the state gets no mail endpoint, and FollowStripColourMaps then does nothing.
  if (objectId == 0) return;
  m_forward = new ColourForward(&context, objectId, *this);
  AdoptEndpoint(m_forward);
}

void HAMBMode::FollowStripColourMaps(bool on) {
  if (!m_forward) return;
  if (on)
    m_forward->Follow(AM()->GetObjectId());
  else
    m_forward->Stop();
}

HAMBMode::~HAMBMode() = default;

// An index outside 0 to 3 falls back to area 0, so -1 and 4 both give 0 and the lookups below stay
// within the four areas.
int32_t HAMBMode::Area() const {
  const int32_t a = Context().ActiveAreaIndex();
  return a >= 0 && a < 4 ? a : 0;
}
// These lookups hold nothing: each call goes by the area active at that moment. A caller that
// keeps a pointer across a change of area keeps the old area's image or cine.
HModeImage* HAMBMode::B() const { return Res().GetBImg(Area()); }
HModeImage* HAMBMode::AM() const { return Res().GetAMImg(Area()); }
HModeImage* HAMBMode::Ecg() const { return Res().GetEcgImg(Area()); }
HModeCinePartition* HAMBMode::BPart() const { return Res().GetBCCineMemory()->GetPartition(Area()); }
HModeCinePartition* HAMBMode::AMPart() const { return Res().GetAMCineMemory()->GetPartition(Area()); }
HModeCinePartition* HAMBMode::EcgPart() const { return Res().GetEcgCineMemory()->GetPartition(Area()); }

// All images are detached first, so no image of the previous display stays tied to a cine. The
// zoom navigator shares the B partition and shows the same frames as the picture.
void HAMBMode::AttachModeCines() {
  HModeImage* zoom = Res().GetZoomNaviImg();
  Context().DetachAllCines();
  B()->SetTriggerChannel(0);
  zoom->SetTriggerChannel(0);
  B()->SetCineObject(BPart());
  AM()->SetCineObject(AMPart());
  Ecg()->SetCineObject(EcgPart());
  zoom->SetCineObject(BPart());
}

void HAMBMode::ApplyCineParams(bool review) {
  HModeImage* zoom = Res().GetZoomNaviImg();
  B()->ApplyCineParaRec(BPart());
  zoom->ApplyCineParaRec(BPart());
  Res().Trace()->Write("CopyBCParams ZN<-" + B()->GetName());
  B()->RefreshBackEnd();
  AM()->ApplyCineParaRec(AMPart());
  // The trace's parameters are taken only if its cine belongs to what is shown. A reviewed file
  // needs trace data and file state kind 1; a frozen exam needs the strip and the trace linked.
  const bool trace = review ? HoldsData(EcgPart()) && GetReviewFileState().IsKind1()
                            : Context().AreCinesLinked(AM(), Ecg());
  if (trace) Ecg()->ApplyCineParaRec(EcgPart());
}

void HAMBMode::PlaceModeImages() {
  HAMBWindows w = AMBWindowsOf(Context().GetAmbDispFormat());
  // The hidden picture keeps the pair's window, where its lines were placed.
  if (m_alone) w = {w.picture, "SingleMWin", "SingleMEcgWin", w.bScale, 1.0f};
  // Without a window name the trace keeps the window it has, while the picture and the strip below
  // are given an empty one.
  if (w.ecg) ModeSteps::PlaceWindow(Ecg(), w.ecg);
  B()->SetZoomScale(w.bScale);
  if (w.picture)
    ModeSteps::PlaceWindow(B(), w.picture);
  else
    B()->SetWindow(0, 0, 0, 0);
  // The strip and the trace take the same vertical scale so that they match: 0.5 in format 1, two
  // thirds in format 2, and 1 when the strip stands alone.
  AM()->SetHeightScale(w.stripScale);
  if (w.strip)
    ModeSteps::PlaceWindow(AM(), w.strip);
  else
    AM()->SetWindow(0, 0, 0, 0);
  Ecg()->SetScale(1.0f, w.stripScale);
}

void HAMBMode::MarkModeImages() {
  HDispModeRes& r = Res();
  // The marks of the former display are cleared before this one's three images are marked, so only
  // these remain in the mode and controlled.
  Context().ClearAllImageStates();
  for (HModeImage* image : {B(), AM(), Ecg()}) {
    image->SetInMode(true);
    image->SetControlled(true);
  }
  r.SetTransmitterPartner(B_TRANSMITTER_ID, B()->GetObjectId());
  r.SetTransmitterPartner(kAMTransmitter, AM()->GetObjectId());
  r.SetTransmitterPartner(kEcgTransmitter, Ecg()->GetObjectId());
}

void HAMBMode::AnnounceLayout() {
  HDispModeContext& c = Context();
  if (m_alone) {
    // The record is kept between calls, so it is emptied first; otherwise the slots the pair uses
    // from 2 to 6 could go out with the strip-alone layout.
    m_layout = HDispFormatInfo{};
    m_layout.slots[0] = kSingleAMLayoutKind;
    m_layout.slots[1] = AM()->GetObjectId();
    c.AnnounceFormat(m_layout);
    c.LayoutClass() = kSingleAMLayoutClass;
    return;
  }
  m_layout.slots[0] = kAmbAMBLayoutKind;
  m_layout.slots[1] = AM()->GetObjectId();
  m_layout.slots[2] = B()->GetObjectId();
  m_layout.slots[3] = M_IMAGE_ID;
  m_layout.slots[4] = ModeSteps::kPwImage;
  m_layout.slots[5] = ModeSteps::kCwImage;
  m_layout.slots[6] = c.GetAmbDispFormat();
  c.AnnounceFormat(m_layout);
  c.LayoutClass() = kAmbAMBLayoutClass;
}

// The strips that ran before start again empty and unlinked.
void HAMBMode::ResetTimeLineCines() {
  HDispModeRes& r = Res();
  ModeSteps::ResetPartition(r, r.GetMCineMemory()->GetPartition(Area()));
  ModeSteps::ResetPartition(r, r.GetPwCinePartition());
  ModeSteps::ResetPartition(r, r.GetCwCinePartition());
}

void HAMBMode::ResumeLiveImages() {
  HDispModeRes& r = Res();
  // The links made at the last freeze are undone before the images run again. The zoom navigator
  // is unfrozen with them but is not among the images linked in Freeze.
  for (HModeImage* image : {B(), AM(), Ecg()}) ModeSteps::UnlinkImage(r, image);
  ForEach({B(), AM(), Ecg(), r.GetZoomNaviImg()}, &HModeImage::Unfreeze);
}

void HAMBMode::RouteParaTransmitters() {
  // Routes left by another mode are cleared before the new ones are set. The zoom navigator joins
  // the B channel as an image only, since the B partition is already routed with the picture.
  HFeParaTransmitterManager::Instance().ResetAll();
  ModeSteps::Route(kFeChannelBC, B(), BPart());
  ModeSteps::RouteImage(kFeChannelBC, Res().GetZoomNaviImg());
  ModeSteps::Route(kFeChannelAM, AM(), AMPart());
  ModeSteps::Route(kFeChannelEcg, Ecg(), EcgPart());
}

void HAMBMode::SwitchAMOn(bool on) {
  HDispModeContext& c = Context();
  c.SendMail(AM_ON_OFF_ID, HAMOnOff::kMail, kSetOp, on ? 1 : 0);
  c.SendMail(AM_MARK_CONTROL_ID, AM_MAIL_LINES, 0, on ? 1 : 0);
}

// Anatomical M samples gray B frames: the front end's colour goes off.
void HAMBMode::ColorOff() {
  HDispModeContext& c = Context();
  int32_t record[4] = {};
  ModeSteps::ReadColourRecord(c, record);
  int32_t off[4] = {};
  ModeSteps::WriteColourRecord(c, off);
  // Both images are synchronised after the zeroed record is written, so that they follow the new
  // colour state and not the one before it.
  B()->SyncColorMode();
  AM()->SyncColorMode();
}

// The hidden picture is made inactive and put off screen, but it keeps its cine, because the strip
// is sampled from its frames. The trace shows only if ECG is on and, when frozen, only if its cine
// is linked to the strip's.
void HAMBMode::ShowModeImages() {
  B()->SetActive(!m_alone);
  if (m_alone) B()->SetOffScreen(true);
  AM()->SetActive(true);
  const bool live = !Context().IsFrozen();
  Ecg()->SetActive(Ecg()->GetEcgOn() != 0 && (live || Context().AreCinesLinked(AM(), Ecg())));
}

// The picture is listed only when it is visible. The trace is listed as shown and active in either
// case, even if ShowModeImages left it inactive because ECG is off.
void HAMBMode::FillModeInfo() {
  HDispModeInfo& info = ModeSteps::BeginModeInfo(Context(), GetId());
  if (!m_alone) {
    info.shown2DCount = info.active2DCount = 1;
    info.shown2D[0] = info.active2D[0] = B();
  }
  info.amShown = info.amActive = 1;
  info.amImg = AM();
  info.shownEcgCount = info.activeEcgCount = 1;
  info.shownEcg[0] = info.activeEcg[0] = Ecg();
}

void HAMBMode::OnEnter(HNestedStateContext&) {
  HDispModeContext& c = Context();
  const bool frozen = c.IsFrozen();
  // The sampler stays suspended throughout the set-up, while windows, cines and lines change. The
  // lines are sent once at the end, and only then is the suspension lifted.
  m_sampler->SetSuspended(1);
  c.DeactivateAllImages();
  AttachModeCines();
  PlaceModeImages();
  // Frozen entry restores the parameters stored with the cines before showing anything, then
  // connects the player and starts the review. It leaves the front end and the other time-line
  // cines alone.
  if (frozen) {
    ApplyCineParams(false);
    MarkModeImages();
    SwitchAMOn(true);
    m_sampler->Enable();
    if (!m_alone) c.SendMail(AM_MARK_CONTROL_ID, AM_MAIL_ADJUST, 0, 0);
    ShowModeImages();
    AnnounceLayout();
    ModeSteps::ConnectPlayer(c, B(), true);
    HModeImage* const images[] = {B(), AM()};
    ModeSteps::StartReview(c, images, 2, Ecg(), true);
  } else {
    // Live entry sets the scan mode first and opens the front end path only after the images run
    // and the transmitters are routed, so that the path does not open onto the previous mode's
    // routes.
    ModeSteps::SetScanMode(c, kAmbScanBAM);
    ResetTimeLineCines();
    MarkModeImages();
    ResumeLiveImages();
    RouteParaTransmitters();
    ModeSteps::OpenFrontEndPath(c);
    ColorOff();
    SwitchAMOn(true);
    m_sampler->Enable();
    if (!m_alone) c.SendMail(AM_MARK_CONTROL_ID, AM_MAIL_ADJUST, 0, 0);
    ShowModeImages();
    AnnounceLayout();
  }
  c.SendMail(kAmbAMFormatPara, kAmbAMFormatMail, kSetOp, ShownFormat());
  if (m_alone)
    MaskFunctions(kSingleAMMaskedItems, static_cast<int32_t>(std::size(kSingleAMMaskedItems)));
  else
    MaskFunctions(kAmbAMBMaskedItems, 2);
  FillModeInfo();
  // The lines are in place: the back end samples along them.
  m_sampler->Send();
  m_sampler->SetSuspended(0);
  // Once the change is over the edited line takes the trackball (not
  // while its picture is hidden).
  if (!frozen && !m_alone)
    if (UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance())
      chief->QueueMail(AM_MARK_CONTROL_ID, AM_MAIL_REACTIVATE, 0, 0);
  // Subscribed last, so the changes made during entry are not forwarded to the picture. OnExit
  // stops the forwarding first for the same reason.
  FollowStripColourMaps(true);
}

void HAMBMode::OnExit(HNestedStateContext&) {
  HDispModeContext& c = Context();
  FollowStripColourMaps(false);
  c.SendMail(AM_MARK_CONTROL_ID, AM_MAIL_RELEASE, 0, 0);
  m_sampler->Disable();
  SwitchAMOn(false);
  UnmaskFunctions();
  ShowPictures();
}

// Whichever area the strip was of, every B picture may show again.
void HAMBMode::ShowPictures() {
  // Only the strip-alone display puts a picture off screen, so the pair has nothing to undo.
  if (!m_alone) return;
  for (int32_t i = 0; i < 4; ++i) Res().GetBImg(i)->SetOffScreen(false);
}

int32_t HAMBMode::ShownFormat() const { return m_alone ? kAmbStripAlone : Context().GetAmbDispFormat(); }

void HAMBMode::MaskFunctions(const int32_t* items, int32_t count) { m_mask.Register(Context(), this, items, count); }

void HAMBMode::UnmaskFunctions() { m_mask.Release(Context()); }

void HAMBMode::TakeStoredTrace() { ModeSteps::ShowStoredTrace(Context(), Ecg(), {AM(), B()}); }

// A stored cine brings its image's lines, which the line controller takes
// over (it edits a copy of its own), and a trace without samples: they are
// taken along those lines from the pictures loaded with it.
void HAMBMode::OnStoredFramesShown() {
  Context().SendMail(AM_MARK_CONTROL_ID, AM_MAIL_LINES, 0, 1);
  m_sampler->SampleStoredLines();
}

// Transmitters are reset first so that parameters no longer flow to the images being frozen. The
// links are made after the freeze and before the review starts; a later frozen entry checks the
// link between strip and trace to decide whether the trace is shown.
void HAMBMode::Freeze() {
  HDispModeContext& c = Context();
  HFeParaTransmitterManager::Instance().ResetAll();
  c.BackupImageParams();
  ForEach({B(), AM(), Ecg(), Res().GetZoomNaviImg()}, &HModeImage::Freeze);
  c.LinkImages({Ecg(), AM(), B()});
  c.SyncCineRanges({Ecg(), AM(), B()});
  ModeSteps::ConnectPlayer(c, B(), true);
  HModeImage* const images[] = {B(), AM()};
  ModeSteps::StartReview(c, images, 2, Ecg(), true);
}

// Repeats the live part of OnEnter after stopping the review. The front end path is held while
// scan mode, cines and routes change, then opened again. Windows and layout stay as they are, so
// the images only need an update broadcast at the end.
void HAMBMode::Unfreeze() {
  HDispModeContext& c = Context();
  HDispModeRes& r = Res();
  HModeImage* const images[] = {B(), AM()};
  ModeSteps::StopReview(c, images, 2);
  ModeSteps::HoldFrontEndPath(c, 0);
  ModeSteps::SetScanMode(c, kAmbScanBAM);
  ResetTimeLineCines();
  ResumeLiveImages();
  RouteParaTransmitters();
  ModeSteps::OpenFrontEndPath(c);
  ColorOff();
  ForEach({B(), r.GetZoomNaviImg(), AM(), Ecg()}, &HModeImage::BroadcastUpdate);
}

// The number is used only for the range check and for format 3. The windows come from the
// context's own format, which must therefore already hold the new value when this is called.
void HAMBMode::FormatChange(int32_t format) {
  HDispModeContext& c = Context();
  if (format < 0 || format > 3) return;
  if (format == 3) {
    c.ChangeMode(kAmbSingleAM);
    return;
  }
  // The two publish calls bracket the change and must stay paired, so the early returns stand
  // above the first one. Live imaging is likewise held until the new layout has been announced.
  c.PublishFormatChange(false);
  const bool live = !c.IsFrozen();
  if (live) {
    c.HoldImaging(true);
    // Frames taken in the old layout are not reviewed in the new one: the
    // picture, the strip and the trace record afresh.
    for (HModeCinePartition* p : {BPart(), AMPart(), EcgPart()})
      if (p) p->Restart();
  }
  c.DeactivateAllImages();
  PlaceModeImages();
  Res().GetBImg(0)->RefreshBackEnd();
  ShowModeImages();
  AnnounceLayout();
  if (live) c.HoldImaging(false);
  c.PublishFormatChange(true);
}

// Frozen, it returns to the B mode of the same area and ignores colorOff. Live, it does so only
// while the B cine has one partition: area 2 then gives kB1 + 2, but a split cine gives kB1.
void HAMBMode::BackToB(bool colorOff) {
  HDispModeContext& c = Context();
  const int32_t a = Area();
  if (c.IsFrozen()) {
    c.ChangeMode(HDispModeContext::kB1 + a);
    return;
  }
  // The flag is meant for the mode entered by the next call only. It is cleared straight
  // afterwards so that a later change of mode does not switch colour off as well.
  if (colorOff) c.ColorOffOnEntry() = 1;
  c.ChangeMode(Res().GetBCCineMemory()->GetPartitionCount() == 1 ? HDispModeContext::kB1 + a : HDispModeContext::kB1);
  c.ColorOffOnEntry() = 0;
}

bool HAMBMode::HandleEvent(HDispModeContext& c, const HModeEvent& event) {
  switch (event.code) {
    case ModeEvent::kReevaluate:
      BackToB(true);
      return true;
    case ModeEvent::kMKey:
      BackToB(false);
      return true;
    case ModeEvent::kFrozen:
      Freeze();
      return true;
    case ModeEvent::kLive:
      Unfreeze();
      return true;
    // While frozen the key does nothing but still counts as handled, so the caller does not see it
    // as refused.
    case ModeEvent::kContrastKey:
      if (!c.IsFrozen()) c.ChangeMode(kAmbContrast);
      return true;
    // Live, this changes to the kAmbMB mode. Frozen, the target depends on the M cine: with data
    // linked to this picture's cine it is kAmbMB, with unlinked data kAmbMAlone, and without data
    // the B mode of the area.
    case ModeEvent::kAMSwitch: {
      if (!c.IsFrozen()) {
        c.ChangeMode(kAmbMB);
        return true;
      }
      HDispModeRes& r = Res();
      const HModeCinePartition* m = r.GetMCineMemory()->GetPartition(0);
      if (HoldsData(m)) {
        const HModeCinePartition* b = BPart();
        const bool linked = b && r.GetCineLinkTable()->AreLinked(m->GetIndex(), b->GetIndex());
        c.ChangeMode(linked ? kAmbMB : kAmbMAlone);
      } else {
        c.ChangeMode(HDispModeContext::kB1 + Area());
      }
      return true;
    }
    case ModeEvent::kAMBFormat:
      FormatChange(static_cast<int32_t>(event.data));
      return true;
    default:
      return false;
  }
}

// The images are built only if the system is frozen; the masks and the mode description are set
// either way. Unlike the base class, it enables no sampler, follows no colour maps and does not
// activate the trace here.
void HAMBFrmMode::OnEnter(HNestedStateContext&) {
  HDispModeContext& c = Context();
  if (c.IsFrozen()) {
    c.DeactivateAllImages();
    AttachModeCines();
    PlaceModeImages();
    ApplyCineParams(true);
    MarkModeImages();
    SwitchAMOn(true);
    B()->SetActive(!m_alone);
    if (m_alone) B()->SetOffScreen(true);
    AM()->SetActive(true);
    AnnounceLayout();
    HModeImage* const images[] = {B(), AM()};
    for (HModeImage* image : images) image->NotifyCinePlay(true);
    // Images without review data are skipped, so no frame is asked of an empty player.
    for (HModeImage* image : {B(), AM(), Ecg()})
      if (!image->HasNoReviewData()) image->GetCinePlayer().ShowCurrentFrame();
  }
  c.SendMail(kAmbAMFormatPara, kAmbAMFormatMail, kSetOp, ShownFormat());
  if (m_alone)
    MaskFunctions(kSingleAMFrmMaskedItems, static_cast<int32_t>(std::size(kSingleAMFrmMaskedItems)));
  else
    MaskFunctions(kAmbFrmMaskedItems, 7);
  FillModeInfo();
}

// Undoes only what this OnEnter did; the sampler, the line release and the colour forwarding of
// the base exit have no counterpart here.
void HAMBFrmMode::OnExit(HNestedStateContext&) {
  SwitchAMOn(false);
  UnmaskFunctions();
  ShowPictures();
}

bool HSingleAMMode::HandleEvent(HDispModeContext& c, const HModeEvent& event) {
  switch (event.code) {
    case ModeEvent::kReevaluate:
      if (c.IsFrozen()) {
        c.ChangeMode(HDispModeContext::kB1 + Area());
        return true;
      }
      // The flag stays set across both the null mode and the B mode that follows, and is cleared
      // once the last change returns.
      c.ColorOffOnEntry() = 1;
      if (Res().GetBCCineMemory()->GetPartitionCount() == 1) {
        c.ChangeMode(HDispModeContext::kB1 + Area());
      } else {
        // A split B cine is left through the null mode, which joins it.
        c.EnterNullMode();
        c.ChangeMode(HDispModeContext::kB1);
      }
      c.ColorOffOnEntry() = 0;
      return true;
    // Both keys lead back to a mode chosen by area, kFirstId + 2 for area 2. The format carried by
    // the event is not read here.
    case ModeEvent::kMKey:
    case ModeEvent::kAMBFormat:
      c.ChangeMode(kFirstId + Area());
      return true;
    // These events are passed on by name, so one newly added to the base handler does not reach
    // this display until it is listed here.
    case ModeEvent::kFrozen:
    case ModeEvent::kLive:
    case ModeEvent::kContrastKey:
    case ModeEvent::kAMSwitch:
      return HAMBMode::HandleEvent(c, event);
    default:
      return false;
  }
}
