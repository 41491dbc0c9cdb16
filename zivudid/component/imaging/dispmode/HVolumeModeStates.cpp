#include "zivudid/component/imaging/dispmode/HVolumeModeStates.h"

#include "zivudid/component/imaging/dispmode/HDispModeContext.h"
#include "zivudid/component/imaging/dispmode/HDispModeIds.h"
#include "zivudid/component/VolumeImaging/HVolumeDataClip.h"
#include "zivudid/component/VolumeImaging/HVolumeCapture.h"
#include "zivudid/component/VolumeImaging/HVolumeDataBuffer.h"
#include "zivudid/component/VolumeImaging/HVolumeParameter.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "zivudid/component/imaging/dispmode/HDispModeRes.h"
#include "zivudid/component/imaging/dispmode/HModeSteps.h"
#include "zivudid/component/imaging/cine/HCinePartition.h"
#include "zivudid/component/imaging/cine/HCinePlayer.h"
#include "zivudid/component/imaging/cine/HReviewFileState.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/imaging/dispmode/HModeObjects.h"
#include "zivudid/component/imaging/image/HBCImgBiopsyParams.h"
#include "zivudid/component/imaging/image/HBImgMergeCtrl.h"
#include "zivudid/component/imaging/image/H2PQuickSwitchCtrl.h"
#include "zivudid/component/imaging/image/HBPseudoColor.h"
#include "zivudid/component/imaging/image/HBeGeomTransPara.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"
#include "zivudid/application/UltraSys/SysCtrl/HCineInterface.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/application/UltraSys/Para/HAMOnOff.h"
#include "zivudid/application/UltraSys/Para/HBScanPara.h"
#include "zivudid/application/UltraSys/Para/HFeParaTransmitter.h"
#include "zivudid/application/UltraSys/Para/HParaCtrl.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "src/kernel/HInputMails.h"
#include "src/kernel/HMail.h"
#include "src/kernel/HPowerIds.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/widgets/HProgressBarResManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HHelpBarResManager.h"
#include "zivudid/component/VolumeImaging/IVolumeRenderInterface.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace {
using namespace VolumeRenderMail;
namespace ModeItemList = DispModeIds::ModeItemList;
constexpr int32_t kRenderZoomMail = 24891;
constexpr uint16_t kPreviewSetOp = 4, kQueryRoiOp = 9;
// B's grey map as its display record answers it.
constexpr int32_t kBGrayCurve = 24980, kBGraySecond = 24981, kBGrayFirst = 24982;
constexpr int32_t kFourD = 1, kStillVolume = 0;
// A still volume's capture looks for its probe every 10 ms.
constexpr uint32_t kProbeWatchPeriodUs = 10000;
// The preview's own back key beside [Update].
constexpr int32_t kBackToPreviewEvent = 31;
// What brings the user back to frame the next volume.
constexpr const char* kReturnHelp = "Volume Update To Return";
// Before a sweep.
constexpr const char* kReadyHelp = "3D Capture Ready: [Update] to start, [Update] to imaging";
// While the hand sweeps.
constexpr const char* kFreehandCapturingHelp = "3D Capturing: [Update] or [Freeze] to imaging";
// The rendered image's cine change: its cine plays (1) or stops (0).
constexpr int32_t kCineChange = 2247;
// The cine key's event, which takes the 4D freeze function in 4D.
constexpr int32_t kStartCineEvent = 25, kStopCineEvent = 26;

// The capture's line density key (a freehand sweep's only) and its stop
// key, which nothing is there to stop before a sweep.
constexpr int32_t kCaptureDensityItem = 53711, kCaptureStopItem = 53680;
// A sweep is neither ended nor started again before the B cine holds this
// many frames: the freeze and [Update] that would end it, and the start
// and stop keys, wait for them.
constexpr int32_t kFreezeItem = 53256, kUpdateItem = 53251, kCaptureStartItem = 53588;
constexpr int32_t kFramesBeforeTheKeys = 30;
// The image list window locked while a volume is being framed.
using DispModeIds::kImageListLockNotice;

void SetFunctionAvailable(HObject& sender, int32_t function, bool available) {
  sender.SendMail(UI_CENTER_ID, UI_MAIL_SET_MASKED, available ? 0 : 1, function);
}
}  // namespace

HVolumeRenderDisplayMode::HVolumeRenderDisplayMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res)
    : HDispModeState(parent, kId, context, res),
      m_endpoint(new HModeMailEndpoint(&context, kObjectId, "HVolumeRenderDisplayMode",
                                         [this](HMessage& record) { OnMail(record); })) {}

HVolumeRenderDisplayMode::~HVolumeRenderDisplayMode() {
  ClosePanel();
  m_fakePlayer.reset();
  delete m_endpoint;
}

bool HVolumeRenderDisplayMode::IsCurrent() { return Context().GetCurrentModeId() == kId; }

void HVolumeRenderDisplayMode::OnMail(HMessage& record) {
  if (!IsCurrent()) return;
  HDispModeContext& c = Context();
  switch (record.mailId) {
    case INPUT_MAIL_CLOSE:
      if (IsHandled(record)) return;
      if (CutsMayGo(c)) BackToPreview(c);
      MarkHandled(record);
      return;
    case AutoRotationMail::kFakeCineMail:
      if ((record.param & 0xFFFF) == 1) {
        if (const auto* r = reinterpret_cast<const AutoRotationMail::HFakeCineRecord*>(record.data)) {
          m_fakePlayer = std::make_unique<H3DFakeCinePlayer>(m_endpoint, r->frames, r->rate);
          m_fakeModePlayer = std::make_unique<HModeCinePlayer>(nullptr, "FakeCine", false);
          m_fakeModePlayer->BindPlayer(m_fakePlayer.get());
          // The cinema stands on the cine's first frame, whichever frame
          // the playback showed: a save starts from the picture shown.
          m_fakePlayer->ShowCurrent();
        }
        Res().GetCinePlayerCtrl()->SetPlayer(m_fakePlayer ? m_fakeModePlayer.get() : nullptr);
      } else {
        Res().GetCinePlayerCtrl()->SetPlayer(nullptr);
        m_fakeModePlayer.reset();
        m_fakePlayer.reset();
        HookUpCinePlayer();
      }
      StopCine();
      return;
    default: return;
  }
}

void HVolumeRenderDisplayMode::RecordCineChange(int32_t param) {
  HChangeCollector::Record(HIdentifiableVariant(Res().GetVolumeRenderImg()->GetObjectId(), kCineChange,
                                                static_cast<uint16_t>(param), 0));
}

void HVolumeRenderDisplayMode::StartCine(bool play) {
  RecordCineChange(CaptureMode(Context()) == kFourD ? 1 : 0);
  Res().GetCinePlayerCtrl()->EnterManual(play);
}

void HVolumeRenderDisplayMode::StopCine() {
  RecordCineChange(0);
  Res().GetCinePlayerCtrl()->EnterOff(false);
}

void HVolumeRenderDisplayMode::ReviewFourDCine(bool frozen) {
  HModeImage* volume = Res().GetVolumeRenderImg();
  HModeCinePartition* part = volume->GetCineObject();
  HCinePartition* cine = part ? part->GetBound() : nullptr;
  if (!cine) return;
  if (frozen)
    cine->Freeze();
  else
    cine->ResetToLive();
  volume->GetCinePlayer().TakePartition(frozen ? part : nullptr);
  if (HImg* image = volume->GetImage())
    if (HImgCinePlayer* player = image->GetCinePlayer()) player->SetPartition(frozen ? cine : nullptr, 0, true);
}

void HVolumeRenderDisplayMode::ConnectStoredCine() {
  HModeCinePartition* part = Res().Get4DCinePartition();
  HCinePartition* cine = part ? part->GetBound() : nullptr;
  if (!cine || cine->IsLive() || cine->GetFrameCount() < 1) return;
  HModeImage* volume = Res().GetVolumeRenderImg();
  volume->SetCineObject(part);
  volume->GetCinePlayer().TakePartition(part);
  if (HImg* image = volume->GetImage())
    if (HImgCinePlayer* player = image->GetCinePlayer()) player->SetPartition(cine, 0, true);
  Res().GetCinePlayerCtrl()->SetPlayer(&volume->GetCinePlayer());
}

void HVolumeRenderDisplayMode::HookUpCinePlayer() {
  HModeImage* volume = Res().GetVolumeRenderImg();
  if (CaptureMode(Context()) == kFourD) {
    Res().GetCinePlayerCtrl()->SetPlayer(&volume->GetCinePlayer());
    if (!GetReviewFileState().IsReviewing()) StartCine(true);
  } else {
    Res().GetCinePlayerCtrl()->SetPlayer(nullptr);
    StopCine();
  }
}

bool HVolumeRenderDisplayMode::HandleEvent(HDispModeContext& c, const HModeEvent& event) {
  if (event.code == ModeEvent::kVolumeOnOff && event.data == 0) {
    c.ChangeMode(HDispModeContext::kB1);
    return true;
  }
  switch (event.code) {
    case ModeEvent::kFrozen:
      StopProbeWatch();
      // Frozen, no front-end value reaches the images: the volume stands
      // with the values it was swept with, and the re-acquisition hands
      // them what the front end holds by then.
      HFeParaTransmitterManager::Instance().ResetAll();
      // A frozen 4D sweep stops, and its cine may be reviewed and saved. A
      // still volume's capture goes on (the capture restarts nothing while
      // the system is frozen, so the volume shown stays).
      if (CaptureMode(c) == kFourD) {
        c.SendMail(HVolumeCapture::kObjectId, VolumeCaptureMail::kStop, 0, 0);
        ReviewFourDCine(true);
      }
      HookUpCinePlayer();
      SetFunctionAvailable(c, kSaveCineFunction, true);
      return true;
    // The volume swept or framed anew is not the one the cuts were made on:
    // they go first, or the display stays on it (the system runs on).
    case ModeEvent::kLive:
      if (CutsMayGo(c)) Reacquire(c);
      return true;
    // The Dual and Quad keys switch the arrangement to theirs, or back to
    // the 3D view alone when it is theirs already.
    // [Update] goes back to frame the volume again, once the cuts may go
    // (a refusal still counts as handled).
    case ModeEvent::kRestart:
    case kBackToPreviewEvent:
      if (CutsMayGo(c)) BackToPreview(c);
      return true;
    // The B key and the volume key leave for B once the cuts may go; B
    // comes without the colour mode the scan had before the volume work.
    case ModeEvent::kReevaluate:
    case ModeEvent::kVolumeSwitch:
      if (!CutsMayGo(c)) return true;
      c.ColorOffOnEntry() = 1;
      if (c.IsFrozen())
        c.SendMail(IMAGING_SYSTEM_ID, kRestartInMode, 0, HDispModeContext::kB1);
      else
        c.ChangeMode(HDispModeContext::kB1);
      c.ColorOffOnEntry() = 0;
      return true;
    // "ReSet ROI": the box is set again on the frozen B picture the volume
    // was taken over; a live scan has no such picture.
    case ModeEvent::kResetRoi:
      if (!CutsMayGo(c)) return true;
      if (c.IsFrozen() && c.IsModeBuilt(HVolumeResetROIMode::kId)) {
        CopySettingsBack(c);
        m_toRoiReset = true;
        c.ColorOffOnEntry() = 1;
        c.ChangeMode(HVolumeResetROIMode::kId);
        c.ColorOffOnEntry() = 0;
      }
      return true;
    case ModeEvent::kDualKey: ToggleLayout(c, 1); return true;
    case ModeEvent::kQuadKey: ToggleLayout(c, 2); return true;
    case kStartCineEvent: StartCine(false); return true;
    case kStopCineEvent: StopCine(); return true;
    // The cine key on a 4D volume takes the 4D freeze function.
    case ModeEvent::kCineKey:
      if (c.SendMail(kFunctionSelectionId, kFunctionSelectMail, kQueryRoiOp, 0) != 3 && CaptureMode(c) == kFourD)
        c.SendMail(kFunctionSelectionId, kFunctionSelectMail, kPreviewSetOp, 3);
      return true;
    default:
      // A second on while rendering changes nothing.
      return event.code == ModeEvent::kVolumeOnOff;
  }
}

bool HVolumeRenderDisplayMode::CutsMayGo(HDispModeContext& c) {
  return c.SendMail(kRenderTransmitterId, VolumeCutMail::kConfirmClear, 0, 0) != 0;
}

int32_t HVolumeRenderDisplayMode::CaptureMode(HDispModeContext& c) {
  return static_cast<int32_t>(c.SendMail(kCaptureModeId, kCaptureModeMail, kQueryRoiOp, 0));
}

void HVolumeRenderDisplayMode::BackToPreview(HDispModeContext& c) {
  if (!c.IsFrozen()) {
    ReframeOnPreview(c);
    return;
  }
  // A frozen 4D sweep: the imaging system unfreezes and restarts in the
  // preview. A still volume is unfrozen once the mail that asks is over; the
  // live scan that follows takes it back to the preview (re-acquisition).
  if (CaptureMode(c) == kFourD) {
    c.VolumeRestartPending() = 1;
    c.SendMail(IMAGING_SYSTEM_ID, kRestartInMode, 0, HVolumePreviewMode::kId);
    c.VolumeRestartPending() = 0;
  } else {
    ModeSteps::QueueMail(IMAGING_SYSTEM_ID, IMAGING_MAIL_FREEZE, 0, 0);
  }
}

void HVolumeRenderDisplayMode::ReframeOnPreview(HDispModeContext& c) {
  c.VolumeRestartPending() = 1;
  c.ChangeMode(HVolumePreviewMode::kId);
  c.VolumeRestartPending() = 0;
}

void HVolumeRenderDisplayMode::ToggleLayout(HDispModeContext& c, int32_t layout) {
  const auto now = c.SendMail(kRenderTransmitterId, kLayoutSelectMail, kQueryRoiOp, 0);
  c.SendMail(kRenderTransmitterId, kLayoutSelectMail, kPreviewSetOp, now == layout ? 0 : layout);
}

void HVolumeRenderDisplayMode::Reacquire(HDispModeContext& c) {
  // A still volume is framed again on the preview.
  if (CaptureMode(c) != kFourD) {
    ReframeOnPreview(c);
    return;
  }
  // 4D sweeps on: the change under way is finished and the volume data
  // waited for (the wait gives up after 15 s, so a probe that sends nothing
  // cannot hold the program), then the capture starts again and the volume
  // is rendered anew.
  c.SendMail(HVolumeCapture::kObjectId, VolumeCaptureMail::kFinishOperation, 0, 0);
  m_dataReady = HVolumeDataWait::WaitForCurrentVolume(HOperationSystem::GetMonotonicClock());
  // The review of the frozen sweep's cine ends: the cinema holds the
  // volume's player, stopped, for the sweep that goes on.
  StopCine();
  Res().GetCinePlayerCtrl()->SetPlayer(&Res().GetVolumeRenderImg()->GetCinePlayer());
  ModeSteps::HoldFrontEndPath(c, 0);
  ReviewFourDCine(false);
  RouteParaTransmitters();
  c.SendMail(HVolumeCapture::kObjectId, VolumeCaptureMail::kStart, 0, 0);
  c.SendMail(kRenderTransmitterId, kStartRendering, 0, 0);
  // Its view shows the values and the active area anew.
  Res().GetVolumeRenderImg()->BroadcastUpdate();
  SetFunctionAvailable(c, kSaveCineFunction, false);
}

// ------------------------------------------------------------ group

namespace {
constexpr int32_t kBFocus = B_FOCUS_PARAMETER_ID, kFocusKeepMail = B_FOCUS_MAIL_REGION;
constexpr uint16_t kFocusKeepAside = 10, kFocusTakeBack = 11;
constexpr int32_t kEcgSwitch = ECG_SWITCH_ID, kEcgPresentMail = ECG_MAIL_PRESENT;
constexpr int32_t kFuncEnableCtrl = IMG_FUNC_ENABLE_CTRL_ID, kVolumeLeftMail = IMG_FUNC_MAIL_VOLUME_LEFT;
}  // namespace

void HVolumeMode::OnEnter(HNestedStateContext&) {
  HDispModeContext& c = Context();
  // A frozen loop or a file under review keeps what the live scan had.
  if (!c.IsFrozen() && !GetReviewFileState().IsReviewing()) {
    c.SavedBCineCount() = Res().GetBCCineMemory()->GetPartitionCount();
    c.SendMail(kBFocus, kFocusKeepMail, kFocusKeepAside, 0);
  }
  ModeSteps::SetListedItemsGreyed(c, ModeItemList::kVolumeModes, true);
}

void HVolumeMode::SetVolumeScanKind(HDispModeContext& c, int32_t kind) {
  if (!c.VolumeParaPending()) {
    c.SendMail(HParaCtrl::kObjectId, ParaCtrlMail::kVolumeScanKeep, 0, 1);
    c.VolumeParaPending() = true;
  }
  if (c.VolumeFeSwitched() == 0) HFeParamFacade::SetVolumeScanKind(kind);
  c.VolumeFeSwitched() = kind;
}

void HVolumeMode::ResetVolumeScanState(HDispModeContext& c) {
  if (c.VolumeFeSwitched() != 0) {
    HFeParamFacade::SetVolumeScanKind(0);
    c.VolumeFeSwitched() = 0;
  }
  if (c.VolumeParaPending()) {
    c.SendMail(HParaCtrl::kObjectId, ParaCtrlMail::kVolumeScanKeep, 0, 0);
    c.VolumeParaPending() = false;
  }
}

void HVolumeMode::OnExit(HNestedStateContext&) {
  HDispModeContext& c = Context();
  // A file under review scanned nothing: the flags go, nothing is given back.
  if (GetReviewFileState().IsReviewing()) {
    c.VolumeFeSwitched() = 0;
    c.VolumeParaPending() = false;
  }
  if (!GetReviewFileState().IsReviewing()) {
    HModeCineMemory* b = Res().GetBCCineMemory();
    const int32_t saved = c.SavedBCineCount().value_or(0);
    if (saved != 0 && saved != b->GetPartitionCount()) {
      b->SetPartitionCount(saved);
      for (int32_t i = 0; i < saved; ++i) HCineInterface::GetInstance().ClearCine(HCineFamily::Bc, i);
    }
    c.SavedBCineCount().reset();
    c.SendMail(kBFocus, kFocusKeepMail, kFocusTakeBack, 0);
    ResetVolumeScanState(c);
    c.SendMail(kEcgSwitch, kEcgPresentMail, 0, 1);
    c.SendMail(kFuncEnableCtrl, kVolumeLeftMail, 0, 0);
  }
  ModeSteps::SetListedItemsGreyed(c, ModeItemList::kVolumeModes, false);
}

// ----------------------------------------------------------- render display

void HVolumeRenderDisplayMode::OnEnter(HNestedStateContext&) {
  HDispModeContext& c = Context();
  SetFunctionAvailable(c, kRenderFunction, true);
  m_enteredLive = !c.IsFrozen();
  c.DeactivateAllImages();
  // The scan's images leave the screen with their parameter areas and
  // axes; the rendered volume is the one image shown.
  c.ClearAllImageStates();
  HModeImage* volume = Res().GetVolumeRenderImg();
  volume->SetInMode(true);
  // The volume is drawn where the B picture was: no B picture may be drawn
  // there again while it shows. Entered frozen, the new layout redraws the
  // frozen pictures, and a busy machine lets that land after the volume's
  // only render, which then never shows.
  ShowBPictures(false);
  ModeSteps::PlaceWindow(volume, "SingleBWin");
  // The volume's cine is the only one attached: the B picture scans on
  // under the sweep, but nothing reviews or records it as the B picture's
  // while the volume shows. The 4D cine holds the volume (a still volume's
  // too, one volume); a hand's sweep has none of its own: it was made of
  // the B cine's frames.
  m_heldCines = c.HeldCines();
  std::erase_if(m_heldCines, [volume](const auto& held) { return held.first == volume; });
  c.DetachAllCines();
  volume->SetCineObject(CaptureMode(c) == kFreehandCapture ? nullptr : Res().Get4DCinePartition());
  volume->SetActive(true);
  KeepOrShowCapturedSet(c);
  if (!c.IsFrozen()) RouteParaTransmitters();
  // The image lays its views out in the arrangement in force.
  c.SendMail(kRenderTransmitterId, kFitOnStart, 0, 1);
  c.SendMail(kRenderTransmitterId, kStartRendering, 0, 0);
  // Back from setting the ROI again: the same volume (nothing has been
  // scanned since the freeze), from the frames it was gathered from, or
  // from the engine's copy of them once the sweep that went on live before
  // the freeze has overwritten them in the volume cine.
  if (m_keptVolume && c.IsFrozen()) IVolumeRenderInterface::GetInstance().SetFrameStatus(*m_keptVolume);
  // A hand's frozen sweep: the volume is made of the B frames the cine
  // holds (at most 600). A file keeps the volume itself (its frames before
  // scan conversion are none of the file's): the live scan's frames are
  // not gathered in its place.
  else if (c.IsFrozen() && CaptureMode(c) == kFreehandCapture && !GetReviewFileState().IsReviewing())
    LoadFrozenSweep();
  m_keptVolume.reset();
  // The record says the rendered volume is shown: the image menu offers
  // the render display's function titles by it.
  HDispModeInfo& info = ModeSteps::BeginModeInfo(c, kId);
  info.volumeRenderShown = 1;
  info.volumeRenderImg = volume;
  m_format.slots[0] = 9;
  m_format.slots[1] = volume->GetObjectId();
  c.AnnounceFormat(m_format);
  HookUpCinePlayer();
  // The retrospective cine save has frames to save only frozen.
  SetFunctionAvailable(c, kSaveCineFunction, c.IsFrozen());
  // The way back into the preview's menus with the scan's own depth and
  // view (reviewing, also the keys back to a live scan) is put away (the
  // group holds what no volume takes); it is freed on leaving.
  // The imaging system's item switch keeps the rendered volume's items
  // while frozen, and refreshes the scan's special items now and on leaving.
  c.SendMail(IMAGING_SYSTEM_ID, IMAGING_MAIL_VOLUME_RENDER_SHOWN, 0, 1);
  m_lockedList = GetReviewFileState().IsReviewing() ? ModeItemList::kRenderReview : ModeItemList::kRender;
  ModeSteps::SetListedItemsGreyed(*m_endpoint, m_lockedList, true);
  if (!GetReviewFileState().IsReviewing()) ShowHelpBarPrompt(&c, Translate(kReturnHelp));
  if (UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance()) chief->AddListener(kObjectId, INPUT_MAIL_CLOSE);
  OpenPanel();
  StartProbeWatch(c);
}

void HVolumeRenderDisplayMode::StartProbeWatch(HDispModeContext& c) {
  m_lossFreezeAsked = false;
  if (c.IsFrozen() || GetReviewFileState().IsReviewing() || CaptureMode(c) != kStillVolume) return;
  m_probeWatch.Start(kProbeWatchPeriodUs, false);
}

void HVolumeRenderDisplayMode::StopProbeWatch() { m_probeWatch.Stop(); }

void HVolumeRenderDisplayMode::WatchProbe() {
  HDispModeContext& c = Context();
  if (m_lossFreezeAsked || !IsCurrent() || c.IsFrozen()) return;
  // The probe the front end scans with, and whether a slot still holds it
  // (the slots are read again from the link); without the slots nothing
  // tells.
  if (!FindObjectById(PROBE_SLOTS_ID)) return;
  int32_t probe[4] = {};
  HFeParamFacade::QueryConnectedProbe(probe);
  if (probe[0] > 0 && c.SendMail(PROBE_SLOTS_ID, H2PQuickSwitchCtrl::kProbeInSlotMail, 0, probe[0]) != 0) return;
  ModeSteps::QueueMail(IMAGING_SYSTEM_ID, IMAGING_MAIL_FREEZE, 0, 1);
  m_lossFreezeAsked = true;
}

void HVolumeRenderDisplayMode::KeepOrShowCapturedSet(HDispModeContext& c) {
  HModeCinePartition* part = Res().Get4DCinePartition();
  auto* cine = part ? dynamic_cast<H4DCinePartition*>(part->GetBound()) : nullptr;
  HImg* image = Res().GetVolumeRenderImg()->GetImage();
  if (!cine || !image) return;
  // Live, the image has just taken the capture's values: the cine keeps
  // them beside the volume it records.
  if (!c.IsFrozen()) {
    std::shared_ptr<HImgKeptRecord> set;
    HImgParaValue asked{HImgIds::kWholeRecord, 0, reinterpret_cast<intptr_t>(&set)};
    image->GetParaValue(&asked);
    cine->KeepImageSet(std::move(set));
    return;
  }
  // Frozen, a swept volume is shown as it was captured, though the capture
  // parameters may frame the next one by now; a hand's sweep is captured
  // frozen and has no kept set of its own, nor has a file under review.
  if (CaptureMode(c) == kFreehandCapture || GetReviewFileState().IsReviewing() || !cine->GetImageSet()) return;
  HImgParaValue kept{HImgIds::kWholeRecord, 0, reinterpret_cast<intptr_t>(cine->GetImageSet())};
  image->SetParaValue(&kept);
}

void HVolumeRenderDisplayMode::RouteParaTransmitters() {
  HFeParaTransmitterManager::Instance().ResetAll();
  // The 4D cine records what the sweep is captured with.
  ModeSteps::Route(kFeChannelVolume, Res().GetVolumeRenderImg(), Res().Get4DCinePartition());
  ModeSteps::RouteImage(kFeChannelBC, Res().GetBImg(0));
  // The images, and the 4D cine's set, take the front end's values as they
  // stand, and every change from then on: a sweep value set on entering or
  // while frozen frames this sweep.
  ModeSteps::OpenFrontEndPath(Context());
}

void HVolumeRenderDisplayMode::ShowBPictures(bool shown) {
  for (int32_t i = 0; i < 4; ++i) Res().GetBImg(i)->SetOffScreen(!shown);
}

void HVolumeRenderDisplayMode::OpenPanel() { m_panel.Open(VolumeRenderPanel::kAssemblierId, VolumeRenderPanel::kAssemblyId); }

void HVolumeRenderDisplayMode::ClosePanel() { m_panel.Close(); }

void HVolumeRenderDisplayMode::LoadFrozenSweep() {
  ICineFrameSource& cine = CineFrameSource();
  cine.Lock();
  const int32_t frames = std::min(cine.FrameCount(), HVolumeCapture::kMaxFreehandFrames);
  cine.Unlock();
  IVolumeRenderInterface& volume = IVolumeRenderInterface::GetInstance();
  volume.CurrentData().Change([](HVolumeDescription& d) { d.captureMode = kFreehandCapture; });
  HVolumeFrameStatus status;
  status.index = 0;
  status.count = frames;
  // The frames the sweep's record names (its frames pair, as the image
  // handed it on), while the cine still offers them all; else every frame
  // it offers.
  int32_t first = 0, last = -1;
  if (volume.GetHandSweepRange(IVolumeRenderInterface::kHandFrames, first, last) && first >= 0 && last > first &&
      last < frames) {
    status.index = first;
    status.count = last - first + 1;
  }
  volume.SetFrameStatus(status);
}

void HVolumeRenderDisplayMode::CopySettingsBack(HDispModeContext& c) {
  if (!FindObjectById(kPreviewTransmitterId)) return;
  const auto toPreview = [&c](int32_t mail, intptr_t value) {
    c.SendMail(kPreviewTransmitterId, mail, kPreviewSetOp, value);
  };
  // The box the volume was captured in frames the preview again.
  if (FindObjectById(HRoi::kObjectId) && FindObjectById(kCaptureBoxId))
    if (const intptr_t roi = c.SendMail(HRoi::kObjectId, kCaptureBoxRoiMail, kQueryRoiOp, 0))
      c.SendMail(kCaptureBoxId, kCaptureBoxRoiMail, kPreviewSetOp, roi);
  // The volume as captured: its mode, splay angle and scan quality, which
  // the capture parameters may have moved on from for the next sweep, and
  // the hand's sweep it was made with.
  const auto* shown = reinterpret_cast<const IVolumeRenderQuery*>(
      c.SendMail(kRenderTransmitterId, IMG_MAIL_QUERY_PROXY, IVolumeRenderQuery::kProxyKind, 0));
  const auto captured = [shown](int32_t mail, int32_t& out) { return shown && shown->QueryValue(mail, &out); };
  const struct {
    int32_t render, preview;
  } asCaptured[] = {{kCaptureModeMail, VolumePreviewMail::kCaptureMode},
                    {VolumeCaptureMail::kSplayMail, VolumePreviewMail::kSplayAngle},
                    {VolumeCaptureMail::kQualityMail, VolumePreviewMail::kScanQuality}};
  for (const auto& v : asCaptured)
    if (int32_t value = 0; captured(v.render, value)) toPreview(v.preview, value);
  // The look the user gave the rendered volume.
  for (int32_t mail : {VolumeControls::kViewDirection.paraMail, VolumeControls::kViewRotation.paraMail})
    toPreview(mail, c.SendMail(kRenderTransmitterId, mail, kQueryRoiOp, 0));
  if (const intptr_t texture = c.SendMail(kRenderTransmitterId, kTextureRecord, kQueryRoiOp, 0))
    toPreview(kTextureRecord, texture);
  toPreview(VolumeControls::kFreehandQuality.paraMail,
            c.SendMail(kRenderTransmitterId, VolumeControls::kFreehandQuality.paraMail, kQueryRoiOp, 0));
  for (int32_t mail : {VolumePreviewMail::kSwingType, VolumePreviewMail::kSwingAngle, VolumePreviewMail::kSwingRange})
    if (int32_t value = 0; captured(mail, value)) toPreview(mail, value);
}

void HVolumeRenderDisplayMode::OnExit(HNestedStateContext&) {
  HDispModeContext& c = Context();
  StopProbeWatch();
  ClosePanel();
  if (UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance())
    chief->RemoveListener(kObjectId, INPUT_MAIL_CLOSE);
  // A file under review frames nothing the next capture takes.
  if (!GetReviewFileState().IsReviewing()) CopySettingsBack(c);
  SetFunctionAvailable(c, kRenderFunction, false);
  // A 4D sweep this display started live ends with it, and its cine keeps
  // the volumes it closed, as the B cine keeps the picture the sweep was
  // framed on: frozen, nothing records into either any more (a frozen
  // sweep was stopped and frozen at the freeze already; a partition
  // frozen before stays as it is). Entered frozen, the display leaves the
  // sweep it re-acquired as it is.
  if (m_enteredLive && CaptureMode(c) == kFourD && !GetReviewFileState().IsReviewing()) {
    c.SendMail(HVolumeCapture::kObjectId, VolumeCaptureMail::kStop, 0, 0);
    for (HModeCinePartition* part : {Res().GetBCCineMemory()->GetPartition(0), Res().Get4DCinePartition()})
      if (HCinePartition* cine = part ? part->GetBound() : nullptr) cine->Freeze();
  }
  // The cuts belong to this look at the volume.
  c.SendMail(kRenderTransmitterId, VolumeCutMail::kClearAll, 0, 0);
  if (m_toRoiReset) m_keptVolume = IVolumeRenderInterface::GetInstance().CurrentData().CopyData().frameStatus;
  m_toRoiReset = false;
  c.SendMail(kRenderTransmitterId, kStopRendering, 0, 0);
  Res().GetVolumeRenderImg()->SetActive(false);
  HDispModeContext::AttachCines(m_heldCines);
  m_heldCines.clear();
  ShowBPictures(true);
  if (!GetReviewFileState().IsReviewing()) ClearHelpBarText(&c);
  // The cinema lets go of what it reviewed here.
  Res().GetCinePlayerCtrl()->SetPlayer(nullptr);
  m_fakeModePlayer.reset();
  m_fakePlayer.reset();
  c.SendMail(IMAGING_SYSTEM_ID, IMAGING_MAIL_VOLUME_RENDER_SHOWN, 0, 0);
  SetFunctionAvailable(c, kSaveCineFunction, true);
  ModeSteps::SetListedItemsGreyed(*m_endpoint, m_lockedList, false);
}

HVolumePreviewMode::HVolumePreviewMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res)
    : HSingleBState(parent, kId, context, res, 0),
      m_endpoint(new HModeMailEndpoint(&context, kObjectId, "HVolumePreviewMode",
                                         [this](HMessage& record) { OnMail(record); })) {}

HVolumePreviewMode::~HVolumePreviewMode() { delete m_endpoint; }

void HVolumePreviewMode::OnMail(HMessage& record) {
  if (Context().GetCurrentModeId() != kId) return;
  if (record.mailId == POWER_SAVE_MAIL_VETO) {
    // A hand's sweep under way would lose its frames: the standby waits.
    // Otherwise the preview is left for B, as its Exit leaves it, and the
    // answer stays the others'.
    if (m_capturing)
      record.result = 1;
    else
      Exit(Context());
    return;
  }
  if (record.mailId != INPUT_MAIL_CLOSE || IsHandled(record)) return;
  Exit(Context());
  MarkHandled(record);
}

// A sweep given up is framed again from the start; leaving, the 3D/4D
// switch goes off as its key would turn it, so that the key enters 3D/4D
// again at the next press.
void HVolumePreviewMode::Exit(HDispModeContext& c) {
  if (m_capturing) {
    AbortSweep(c);
    return;
  }
  c.SendMail(UltraImgSysChiefCtrl::kObjectId, VolumeCaptureMail::kVolumeOnOffMail, kPreviewSetOp, 0);
  if (c.GetCurrentModeId() == kId) c.ChangeMode(HDispModeContext::kB1);
}

bool HVolumePreviewMode::HandleEvent(HDispModeContext& c, const HModeEvent& event) {
  switch (event.code) {
    case ModeEvent::kReevaluate:
    case ModeEvent::kVolumeSwitch:
      c.ChangeMode(HDispModeContext::kB1);
      return true;
    case ModeEvent::kVolumeOnOff:
      if (event.data == 0) c.ChangeMode(HDispModeContext::kB1);
      return true;
    case ModeEvent::kRestart:
      // [Update] again ends a hand's sweep: the system freezes, and the
      // frozen B frames make the volume. "Start" and "Stop" are each one
      // half of it.
      if (m_capturing) {
        if (event.data == kStartSweepOnly) return true;
        ModeSteps::QueueMail(IMAGING_SYSTEM_ID, IMAGING_MAIL_FREEZE, 0, 1);
        m_freezeAsked = true;
      } else if (event.data != kEndSweepOnly)
        StartCapture(c);
      return true;
    case ModeEvent::kExit:
      Exit(c);
      return true;
    case ModeEvent::kFrozen:
      HSingleBState::HandleEvent(c, event);
      if (m_capturing) {
        EndSweep(c);
        ClearHelpBarText(&c);
        c.ChangeMode(HVolumeRenderDisplayMode::kId);
      }
      return true;
    case ModeEvent::kLive:
      return HSingleBState::HandleEvent(c, event);
    default:
      return false;
  }
}

void HVolumePreviewMode::OnEnter(HNestedStateContext& context) {
  HSingleBState::OnEnter(context);
  // The preview image stands beside the B picture with its values; active,
  // it takes the capture type's render package.
  HModeImage* preview = Res().GetVolumePreviewImg();
  preview->SetInMode(true);
  preview->SetActive(true);
  HDispModeContext& c = Context();
  // The record names the preview beside the B picture.
  c.ModeInfo().volumePreviewShown = 1;
  c.ModeInfo().volumePreviewImg = preview;
  // Its view find takes the trackball onto the box as it is assembled.
  m_panel.Open(VolumePreviewPanel::kAssemblierId, VolumePreviewPanel::kAssemblyId);
  // What framing a volume does not take (the group holds the rest).
  ModeSteps::SetListedItemsGreyed(c, ModeItemList::kPreview, true);
  if (UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance()) {
    chief->AddListener(kObjectId, INPUT_MAIL_CLOSE);
    chief->AddListener(kObjectId, POWER_SAVE_MAIL_VETO);
  }
  if (!c.IsFrozen()) {
    EnterReadyState(c);
    // A volume framed afresh starts from its capture mode's default
    // package; one framed again keeps what the render display handed back.
    if (!GetReviewFileState().IsReviewing() && !c.VolumeRestartPending())
      c.SendMail(kPreviewImageId, VolumePreviewMail::kTakeOwnCaptureModeMail, 0, 0);
  }
}

namespace {
// A value through an object that may not be there (0 then).
intptr_t AskIfThere(HDispModeContext& c, int32_t object, int32_t mail) {
  return FindObjectById(object) ? c.SendMail(object, mail, kQueryRoiOp, 0) : 0;
}
}  // namespace

void HVolumePreviewMode::RouteParaTransmitters() {
  RouteBPictureAlone();
  ModeSteps::RouteImage(kFeChannelVolume, Res().GetVolumePreviewImg());
}

void HVolumePreviewMode::EnterReadyState(HDispModeContext& c) {
  m_capturing = false;
  c.SendMail(kEcgSwitch, kEcgPresentMail, 0, 0);
  c.SendMail(PHYSIO_CONTROLLER_ID, PHYSIO_MAIL_DISPLAY_OFF, 0, 0);
  c.SendMail(B_TRANSMITTER_ID, IMG_MAIL_SET_CINE_INDEX, 0, 0);
  c.SendMail(HBTrapezia::kObjectId, HBTrapezia::kMailId, kPreviewSetOp, 0);
  c.SendMail(HBSteer::kObjectId, HBSteer::kMailId, kPreviewSetOp, 0);
  c.SendMail(HAMOnOff::kObjectId, HAMOnOff::kMail, kPreviewSetOp, 0);
  // Merge off, as the other switches: turned over instead, every entry
  // would give the dual B pictures the merge the user had not chosen.
  c.SendMail(HBImgMergeCtrl::kObjectId, HBImgMergeCtrl::kKeyMail, kPreviewSetOp, 0);
  // A sweep takes no biopsy guide over the B picture.
  if (c.SendMail(B_TRANSMITTER_ID, HPuncturePilot::kShownMail, kQueryRoiOp, 0) != 0)
    c.SendMail(GUIDE_CONTROLLER_ID, HPuncturePilot::kShownMail, kPreviewSetOp, 0);
  // The mode the preview offers for the next sweep: the capture's own
  // value is only set once a capture starts.
  SetFunctionAvailable(c, kCaptureDensityItem,
                       AskIfThere(c, kPreviewTransmitterId, VolumePreviewMail::kCaptureMode) == kFreehandCapture);
  c.NotifyParentData(kImageListLockNotice, 1);
  SetFunctionAvailable(c, kCaptureStopItem, false);
  ShowHelpBarPrompt(&c, Translate(kReadyHelp));
}

void HVolumePreviewMode::OnExit(HNestedStateContext& context) {
  // The ready or the capturing prompt goes with the preview.
  ClearHelpBarText(&Context());
  EndSweep(Context());
  SetFunctionAvailable(Context(), kCaptureDensityItem, true);
  Context().NotifyParentData(kImageListLockNotice, 0);
  ModeSteps::SetListedItemsGreyed(Context(), ModeItemList::kPreview, false);
  if (UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance()) {
    chief->RemoveListener(kObjectId, INPUT_MAIL_CLOSE);
    chief->RemoveListener(kObjectId, POWER_SAVE_MAIL_VETO);
  }
  m_panel.Close();
  HModeImage* preview = Res().GetVolumePreviewImg();
  preview->SetActive(false);
  preview->SetInMode(false);
  HSingleBState::OnExit(context);
}

void HVolumePreviewMode::StartCapture(HDispModeContext& c) {
  // A frozen preview has nothing live to sweep.
  if (c.IsFrozen()) return;
  c.SendMail(kRenderTransmitterId, kRenderZoomMail, kPreviewSetOp, 100);
  // The sections show where the others cut them when all three are shown.
  const intptr_t layout = c.SendMail(kRenderTransmitterId, kLayoutSelectMail, kQueryRoiOp, 0);
  c.SendMail(kRenderTransmitterId, kShowSliceMarkMail, kPreviewSetOp, layout == 2 ? 1 : 0);
  SendCaptureSettings(c);
  // The front end sweeps for the capture's kind: a still volume 2, 4D 1, a
  // hand's sweep 3.
  const intptr_t mode = c.SendMail(kCaptureModeId, kCaptureModeMail, kQueryRoiOp, 0);
  if (mode >= 0 && mode <= 2) HVolumeMode::SetVolumeScanKind(c, mode == 0 ? 2 : mode == 1 ? 1 : 3);
  c.SendMail(HVolumeCapture::kObjectId, VolumeCaptureMail::kStart, 0, 0);
  // The clip is composed from the scan's ranges, which the started capture
  // has only now: the box goes to the rendered volume's ROI again.
  SendRoiToRender(c);
  // Freehand: the hand sweeps over the live B scan; the volume is made once
  // the sweep is frozen.
  if (c.SendMail(kCaptureModeId, kCaptureModeMail, kQueryRoiOp, 0) == kFreehandCapture) {
    // The volume shown before is given up: the sweep's frames make the next.
    IVolumeRenderInterface::GetInstance().CurrentData().ResetFrameStatus();
    BeginSweep(c);
    ShowHelpBarPrompt(&c, Translate(kFreehandCapturingHelp));
    return;
  }
  c.ChangeMode(HVolumeRenderDisplayMode::kId);
}

namespace {
constexpr uint32_t kMonitorPeriodUs = 10000;
constexpr int32_t kProgressSteps = 10000;

uint64_t StopwatchMicroseconds(const HStopwatch& stopwatch) {
  uint32_t seconds = 0, microseconds = 0;
  stopwatch.Elapsed(seconds, microseconds);
  return uint64_t{seconds} * 1000000 + microseconds;
}
}  // namespace

void HVolumePreviewMode::BeginSweep(HDispModeContext& c) {
  m_capturing = true;
  m_freezeAsked = false;
  // A fan sweeps 10 degrees a second, a straight one 20 mm: the bar is
  // full when the swing the preview was given should be done.
  const intptr_t type = AskIfThere(c, kPreviewTransmitterId, VolumePreviewMail::kSwingType);
  const float seconds =
      type == 1 ? static_cast<float>(AskIfThere(c, kPreviewTransmitterId, VolumePreviewMail::kSwingAngle)) / 10.0f
                : static_cast<float>(AskIfThere(c, kPreviewTransmitterId, VolumePreviewMail::kSwingRange)) / 20.0f;
  m_expectedUs = seconds > 0 ? static_cast<uint32_t>(seconds * 1000000.0f) : 0;
  if (m_expectedUs) ApplyProgressBar(&c, kProgressSteps, 0);
  m_stopwatch.Start();
  m_startUs = StopwatchMicroseconds(m_stopwatch);
  m_shownSteps = 0;
  LockCaptureItems(c);
  m_monitor.Start(kMonitorPeriodUs, false);
}

void HVolumePreviewMode::EndSweep(HDispModeContext& c) {
  if (!std::exchange(m_capturing, false)) return;
  m_monitor.Stop();
  m_stopwatch.Stop();
  UnlockCaptureItems(c);
  SetFunctionAvailable(c, kCaptureStartItem, true);
  SetFunctionAvailable(c, kCaptureStopItem, false);
  if (std::exchange(m_expectedUs, 0)) ReleaseProgressBar(&c);
}

void HVolumePreviewMode::AbortSweep(HDispModeContext& c) {
  EndSweep(c);
  c.SendMail(kRenderTransmitterId, kStopRendering, 0, 0);
  // The front end scans B as it does before a sweep, and the B cine
  // records afresh: the frames swept so far make no volume.
  HVolumeMode::ResetVolumeScanState(c);
  if (HModeCinePartition* cine = Res().GetBCCineMemory()->GetPartition(0)) cine->Restart();
  EnterReadyState(c);
}

void HVolumePreviewMode::LockCaptureItems(HDispModeContext& c) {
  if (std::exchange(m_itemsLocked, true)) return;
  for (int32_t item : {kFreezeItem, kUpdateItem, kCaptureStartItem, kCaptureStopItem})
    SetFunctionAvailable(c, item, false);
}

void HVolumePreviewMode::UnlockCaptureItems(HDispModeContext& c) {
  if (!std::exchange(m_itemsLocked, false)) return;
  SetFunctionAvailable(c, kFreezeItem, true);
  SetFunctionAvailable(c, kUpdateItem, true);
  SetFunctionAvailable(c, kCaptureStartItem, false);
  SetFunctionAvailable(c, kCaptureStopItem, true);
}

void HVolumePreviewMode::MonitorTick() {
  if (!m_capturing) return;
  // The bar stands where the time since the start puts it: steps rounded
  // tick by tick would run ahead (17 for every 16.7 due at a 60 degree fan).
  if (m_expectedUs) {
    const uint64_t due =
        std::min<uint64_t>(kProgressSteps, (StopwatchMicroseconds(m_stopwatch) - m_startUs) * kProgressSteps / m_expectedUs);
    if (due > static_cast<uint64_t>(m_shownSteps)) {
      StepProgressBar(&Context(), static_cast<int16_t>(due - m_shownSteps));
      m_shownSteps = static_cast<int32_t>(due);
    }
  }
  if (m_freezeAsked) return;
  ICineFrameSource& cine = CineFrameSource();
  cine.Lock();
  const int32_t count = cine.FrameCount();
  const int32_t target = std::min(cine.FrameCapacity(), HVolumeCapture::kMaxFreehandFrames);
  cine.Unlock();
  // The sweep's end is judged only once its keys are back.
  if (m_itemsLocked) {
    if (count >= kFramesBeforeTheKeys) UnlockCaptureItems(Context());
    return;
  }
  if (target > 0 && count >= target) {
    ModeSteps::QueueMail(IMAGING_SYSTEM_ID, IMAGING_MAIL_FREEZE, 0, 1);
    m_freezeAsked = true;
  }
}

void HVolumePreviewMode::SendCaptureSettings(HDispModeContext& c) {
  const auto captureMode = AskIfThere(c, kPreviewTransmitterId, VolumePreviewMail::kCaptureMode);
  // The box's window goes to the capture only once the box knows the scan
  // it lies on; until then the sweep takes the whole scan. A hand's sweep
  // has no window: it takes the B frames as they are.
  const auto* roi = FindObjectById(kCaptureBoxId)
                        ? reinterpret_cast<const HVolumeRoi*>(c.SendMail(kCaptureBoxId, kCaptureBoxRoiMail, kQueryRoiOp, 0))
                        : nullptr;
  if (captureMode != kFreehandCapture && roi && roi->scan.right > roi->scan.left && roi->scan.bottom > roi->scan.top) {
    // The box takes the same share of the sweep's slice as of the B scan.
    HVolumeRoi slice = *roi;
    slice.scan = {0.0F, 0.0F, static_cast<float>(HVolumeSweepSlice::kLines), static_cast<float>(HVolumeSweepSlice::kSamples)};
    float window[4];
    CaptureWindow(slice, 0, 0.0F, window);
    c.SendMail(HVolumeCapture::kObjectId, VolumeCaptureMail::kScanRegion, kPreviewSetOp, reinterpret_cast<intptr_t>(window));
  }
  // The capture sweeps in the mode, splay angle and scan quality chosen on
  // the preview.
  if (FindObjectById(kPreviewTransmitterId)) {
    const struct {
      int32_t object, mail, preview;
    } values[] = {{kCaptureModeId, kCaptureModeMail, VolumePreviewMail::kCaptureMode},
                  {VolumeCaptureMail::kSplayId, VolumeCaptureMail::kSplayMail, VolumePreviewMail::kSplayAngle},
                  {VolumeCaptureMail::kQualityId, VolumeCaptureMail::kQualityMail, VolumePreviewMail::kScanQuality}};
    for (const auto& v : values)
      if (FindObjectById(v.object))
        c.SendMail(v.object, v.mail, kPreviewSetOp, c.SendMail(kPreviewTransmitterId, v.preview, kQueryRoiOp, 0));
  }
  HandOverViewSettings(c, false);
}

void HVolumePreviewMode::SendRoiSettings(HDispModeContext& c) { HandOverViewSettings(c, true); }

void HVolumePreviewMode::HandOverViewSettings(HDispModeContext& c, bool withLook) {
  const auto toRender = [&c](int32_t mail, intptr_t value) {
    c.SendMail(kRenderTransmitterId, mail, kPreviewSetOp, value);
  };
  const auto fromPreview = [&c](int32_t mail) { return AskIfThere(c, kPreviewTransmitterId, mail); };
  // The look the rendered volume had (the render display handed it to the
  // preview on leaving) comes back with a box set again. A new sweep keeps
  // the rendered volume's own look: the package's look on the preview
  // (texture, direction, rotation) is not the one the render display has
  // shown so far. The texture stays the rendered volume's either way.
  if (withLook) {
    toRender(VolumeControls::kViewDirection.paraMail, fromPreview(VolumeControls::kViewDirection.paraMail));
  }
  // B's display values; one B cannot give (it answers -1) goes on as 0.
  const auto fromB = [&c](int32_t mail) { return std::max<intptr_t>(AskIfThere(c, B_TRANSMITTER_ID, mail), 0); };
  // A B picture mirrored left-right shows its volume turned half round.
  const bool mirrored = fromB(HBeGeomTransPara::kFlipHMail) != 0;
  toRender(VolumeControls::kInitialRotation.paraMail, mirrored ? 180 : 0);
  if (withLook) toRender(VolumeControls::kViewRotation.paraMail, fromPreview(VolumeControls::kViewRotation.paraMail));
  // B's tint colours the sections; a grey B leaves them their own colour
  // (the sections of a grey B are tinted by default, as the user knows
  // them). B's grey map (the number, the curve by its address, the two
  // selections) is carried along as it stands.
  if (fromB(kBPostProcMode.switchMail) != 0) {
    toRender(kSectionMap, fromB(kBPostProcMode.indexMail));
    toRender(kSectionColourOn, 1);
  }
  for (int32_t mail : {kBPostProcMode.numberMail, kBGrayCurve, kBGraySecond, kBGrayFirst}) toRender(mail, fromB(mail));
  SendRoiToRender(c);
  if (withLook)
    toRender(VolumeControls::kFreehandQuality.paraMail, fromPreview(VolumeControls::kFreehandQuality.paraMail));
  // The hand's sweep as the preview sets it, for the volume it makes.
  const struct {
    int32_t object, mail;
  } swings[] = {{VolumePreviewMail::kSwingTypeId, VolumePreviewMail::kSwingType},
                {VolumePreviewMail::kSwingAngleId, VolumePreviewMail::kSwingAngle},
                {VolumePreviewMail::kSwingRangeId, VolumePreviewMail::kSwingRange}};
  for (const auto& v : swings)
    if (FindObjectById(v.object)) c.SendMail(v.object, v.mail, kPreviewSetOp, fromPreview(v.mail));
  // The rendered VOI starts straight, however the box's curve was bent.
  const float straight[3] = {};
  toRender(kCaptureBoxCurveMail, reinterpret_cast<intptr_t>(straight));
}

void HVolumePreviewMode::SendRoiToRender(HDispModeContext& c) {
  // The rendered volume keeps the box it was captured in: its clip follows.
  if (!FindObjectById(kCaptureBoxId) || !FindObjectById(HRoi::kObjectId)) return;
  if (const intptr_t roi = c.SendMail(kCaptureBoxId, kCaptureBoxRoiMail, kQueryRoiOp, 0))
    c.SendMail(HRoi::kObjectId, kCaptureBoxRoiMail, kPreviewSetOp, roi);
}

void HVolumePreviewMode::CaptureWindow(const HVolumeRoi& roi, int32_t lineCount, float lineSpacing, float (&out)[4]) {
  const HVolumeRectF& s = roi.scan;
  const HVolumeRectF& f = roi.box;
  const float half = static_cast<float>(lineCount - 1) * lineSpacing * 0.5F;
  out[0] = s.left + (s.right - s.left) * f.left - half;
  out[1] = s.top + (s.bottom - s.top) * f.top;
  out[2] = s.left + (s.right - s.left) * f.right - half;
  out[3] = s.top + (s.bottom - s.top) * f.bottom;
}

HVolumeResetROIMode::HVolumeResetROIMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res)
    : HSingleBState(parent, kId, context, res, 0),
      m_endpoint(new HModeMailEndpoint(&context, kObjectId, "HVolumeResetROIMode",
                                         [this](HMessage& record) { OnMail(record); })) {}

HVolumeResetROIMode::~HVolumeResetROIMode() { delete m_endpoint; }

void HVolumeResetROIMode::OnMail(HMessage& record) {
  // Mails for another mode's time are dropped.
  if (Context().GetCurrentModeId() != kId) return;
  if (record.mailId == kReImagingMail) {
    ApplyRoiAndRender();
    return;
  }
  if (record.mailId != INPUT_MAIL_CLOSE || IsHandled(record)) return;
  ApplyRoiAndRender();
  MarkHandled(record);
}

bool HVolumeResetROIMode::HandleEvent(HDispModeContext& c, const HModeEvent& event) {
  switch (event.code) {
    case ModeEvent::kReevaluate:
    case ModeEvent::kVolumeSwitch:
      c.SendMail(IMAGING_SYSTEM_ID, kRestartInMode, 0, HDispModeContext::kB1);
      return true;
    case ModeEvent::kVolumeOnOff:
      if (event.data == 0) c.SendMail(IMAGING_SYSTEM_ID, kRestartInMode, 0, HDispModeContext::kB1);
      return true;
    case ModeEvent::kRestart: ApplyRoiAndRender(); return true;
    // Live again: the next volume is framed on the preview, with what the
    // render display handed back before the ROI was set again (not the
    // capture type's package, as a volume framed afresh from B).
    case ModeEvent::kLive:
      c.VolumeRestartPending() = 1;
      c.ChangeMode(HVolumePreviewMode::kId);
      c.VolumeRestartPending() = 0;
      return true;
    case kBackToPreviewEvent: ModeSteps::QueueMail(IMAGING_SYSTEM_ID, IMAGING_MAIL_FREEZE, 0, 0); return true;
    default: return false;
  }
}

void HVolumeResetROIMode::OnEnter(HNestedStateContext& context) {
  HDispModeContext& c = Context();
  // The frozen B picture alone, with the preview's values and box.
  HSingleBState::OnEnter(context);
  HDispModeInfo& info = c.ModeInfo();
  info.active2DCount = 0;
  info.active2D[0] = nullptr;
  info.singleBShown = 1;
  info.singleBImg = Res().GetBImg(0);
  HModeImage* preview = Res().GetVolumePreviewImg();
  preview->SetInMode(true);
  preview->SetActive(true);
  m_capturedBox.reset();
  if (FindObjectById(kCaptureBoxId))
    if (const auto* roi = reinterpret_cast<const HVolumeRoi*>(c.SendMail(kCaptureBoxId, kCaptureBoxRoiMail, kQueryRoiOp, 0)))
      m_capturedBox = roi->box;
  m_panel.Open(VolumeResetRoiPanel::kAssemblierId, VolumeResetRoiPanel::kAssemblyId);
  ModeSteps::SetListedItemsGreyed(*m_endpoint, ModeItemList::kResetRoi, true);
  if (UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance()) chief->AddListener(kObjectId, INPUT_MAIL_CLOSE);
}

void HVolumeResetROIMode::OnExit(HNestedStateContext& context) {
  HDispModeContext& c = Context();
  Res().GetCinePlayerCtrl()->EnterOff(false);
  ModeSteps::SetListedItemsGreyed(*m_endpoint, ModeItemList::kResetRoi, false);
  if (UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance()) {
    chief->RemoveListener(kObjectId, INPUT_MAIL_CLOSE);
    chief->RemoveListener(kObjectId, POWER_SAVE_MAIL_VETO);
  }
  m_panel.Close();
  HModeImage* preview = Res().GetVolumePreviewImg();
  preview->SetActive(false);
  preview->SetInMode(false);
  ClearHelpBarText(&c);
  HSingleBState::OnExit(context);
}

void HVolumeResetROIMode::ApplyRoiAndRender() {
  HDispModeContext& c = Context();
  c.SendMail(kRenderTransmitterId, kFitOnStart, 0, 0);
  // The rendered volume takes the box it was captured in and the box as
  // now set, for its VOI; then the preview's look (what the render display
  // handed it) and the box itself.
  const auto* roi = FindObjectById(kCaptureBoxId)
                        ? reinterpret_cast<const HVolumeRoi*>(c.SendMail(kCaptureBoxId, kCaptureBoxRoiMail, kQueryRoiOp, 0))
                        : nullptr;
  if (roi && m_capturedBox) {
    const HVolumeBoxSetAgain boxes{*m_capturedBox, roi->box};
    c.SendMail(kRenderTransmitterId, kCaptureBoxRoiMail, kPreviewSetOp, reinterpret_cast<intptr_t>(&boxes));
  }
  HVolumePreviewMode::SendRoiSettings(c);
  c.SendMail(kRenderTransmitterId, kStartRendering, 0, 0);
  c.ChangeMode(HVolumeRenderDisplayMode::kId);
}
