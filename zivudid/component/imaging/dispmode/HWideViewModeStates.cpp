#include "zivudid/component/imaging/dispmode/HWideViewModeStates.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "src/kernel/HInputMails.h"
#include "src/kernel/HMail.h"
#include "src/kernel/HPowerIds.h"
#include "src/kernel/HResManager.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/component/imaging/cine/HReviewFileState.h"
#include "zivudid/component/imaging/dispmode/HDispModeIds.h"
#include "zivudid/component/imaging/dispmode/HModeSteps.h"
#include "zivudid/component/imaging/dispmode/HDispModeContext.h"
#include "zivudid/component/imaging/dispmode/HDispModeRes.h"
#include "zivudid/component/imaging/dispmode/HImgParaBackup.h"
#include "zivudid/component/imaging/dispmode/HScanGeometryFill.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Para/HBDispLineRange.h"
#include "zivudid/application/UltraSys/Para/HBDspPara.h"
#include "zivudid/application/UltraSys/Para/HBScanPara.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HBCImgBiopsyParams.h"
#include "zivudid/component/imaging/image/HBackendControllers.h"
#include "zivudid/component/imaging/image/HBeGeomTransPara.h"
#include "zivudid/component/imaging/image/HWVImg.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgCmd.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/widesweep/HWidesweepPara.h"
#include "zivudid/framework/arch/HChangeBatch.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HHelpBarResManager.h"
#include "zivudid/framework/widgets/HMenuResManager.h"
#include "zivudid/framework/widgets/HProgressBarResManager.h"

namespace {
// Above the B picture's cursors, below dialogs.
constexpr int32_t kReviewPriority = 2;
constexpr uint16_t kTag = 0;
constexpr uint16_t kTurnUp = 2, kTurnDown = 3;
// The panorama's layout: its view of the wide-view image.
constexpr int32_t kPanoramaLayout = 11, kPanoramaLayoutClass = 12;
// The B scan range parameter and its whole width.
constexpr int32_t kScanRangeId = HBDispLineRange::kScanRangeId, kScanRangeMail = HBDispLineRange::kScanRangeMail,
                  kFullScanRange = 3;

HWVImg* WideImage(HDispModeRes& r) { return dynamic_cast<HWVImg*>(r.GetWVImg()->GetImage()); }

// The wide-view stage draws (on) or the B stage does (off).
void ShowPanorama(bool on) {
  AuxImaging::HAuxImagePara::Instance().SetViewOn(on, 0);
  if (on) {
    HRealImgCmd::GetInstance().SelectWvPostProc();
    HRealImgCmd::GetInstance().RedrawWideView();
  } else {
    HRealImgCmd::GetInstance().SelectBcPostProc();
  }
}

void Listen(int32_t objectId, std::initializer_list<int32_t> mails, bool on) {
  UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance();
  if (!chief) return;
  for (const int32_t mail : mails) {
    if (on) chief->AddListener(objectId, mail);
    else chief->RemoveListener(objectId, mail);
  }
}

// B is not active under a sweep, so the freeze that ends one keeps no
// record of it: the backup takes B's display as the sweep is readied and
// started, for the B display that comes after the panorama.
void KeepBDisplay(const HModeImage* b) {
  if (const auto* image = dynamic_cast<const HBCImg*>(b->GetImage())) GetImgParaBackup().bDisp = image->GetDispParaRec();
}

// Frozen, back to B: the imaging root unfreezes and restarts the displays
// there.
void UnfreezeIntoB(HDispModeContext& c) { c.SendMail(IMAGING_SYSTEM_ID, kRestartInMode, 0, HDispModeContext::kB1); }
void Unfreeze() { ModeSteps::QueueMail(IMAGING_SYSTEM_ID, IMAGING_MAIL_FREEZE, 0, 0); }

// ECG-triggered scanning is left off while the panorama or its frames show,
// as under the sweep; the displays after them take it up again.
void HoldEcgScan(HDispModeContext& c, bool held) { c.SendMail(ECG_SWITCH_ID, ECG_MAIL_PRESENT, 0, held ? 0 : 1); }

// The item's off flag set darkens the key, cleared lights it.
void SetZoomKeyLamp(HObject& sender, bool on) {
  static const int32_t kItem = DispModeIds::kZoomKeyItem;
  sender.SendMail(UI_CENTER_ID, UI_MAIL_SET_OFF, on ? 0x001 : 0x101, reinterpret_cast<intptr_t>(&kItem));
}
}  // namespace

HWVZoomCtrl::HWVZoomCtrl(HObject* parent)
    : HObject(parent, kObjectId),
      m_trackball(std::make_unique<HMouseResApplicant>(this, MOUSE_MANAGER_ID)),
      m_knob(std::make_unique<HMultiEncoderResApplicant>(this)) {
  m_trackball->Apply(false, false, kTag, kReviewPriority, false, nullptr, true, nullptr, 0);
  m_knob->Apply(kTag, kReviewPriority, nullptr, nullptr);
  ShowHelpBarPrompt(this, Translate(kPrompt));
  if (UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance())
    chief->AddListener(kObjectId, HBeGeomTransPara::kZoomIndexMail);
  SetZoomKeyLamp(*this, true);
}

HWVZoomCtrl::~HWVZoomCtrl() {
  SetZoomKeyLamp(*this, false);
  if (UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance())
    chief->RemoveListener(kObjectId, HBeGeomTransPara::kZoomIndexMail);
  if (m_trackball->Query(kTag) != 0) m_trackball->Release(kTag);
  if (m_knob->Query(kTag) != 0) m_knob->Release(kTag);
  ClearHelpBarText(this);
}

float HWVZoomCtrl::KnobFactor(int32_t steps, bool up) {
  const double f = std::pow(up ? 1.1 : 0.9, std::abs(steps));
  return static_cast<float>(steps < 0 ? 1.0 / f : f);
}

void HWVZoomCtrl::OnBroadcast(HMessage& record) {
  const auto op = static_cast<uint16_t>(record.param & 0xFF);
  if (record.mailId != INPUT_MAIL_KNOB_STEP || (op != kTurnUp && op != kTurnDown) || m_knob->Query(kTag) != 2) return;
  const auto steps = static_cast<int32_t>(std::max<intptr_t>(1, record.data));
  ZoomBy(*this, KnobFactor(steps, op == kTurnUp));
}

void HWVZoomCtrl::OnMail(HMessage& record) {
  if (record.mailId != HBeGeomTransPara::kZoomIndexMail) {
    HObject::OnMail(record);
    return;
  }
  if (IsHandled(record)) return;
  MarkHandled(record);
  ZoomBy(*this, KnobFactor(1, (record.param & 0xFF) == kTurnUp));
}

void HWVZoomCtrl::ZoomBy(HObject& sender, float factor) {
  AuxImaging::HAuxImagePara& p = AuxImaging::HAuxImagePara::Instance();
  if (!p.ZoomStep(factor)) return;
  HRealImgCmd::GetInstance().RedrawWideView();
  float zoom = p.View(0).zoom;
  // One batch: the panorama's views follow the zoom.
  HChangeBatchScope batch;
  sender.SendMail(HWVImg::kObjectId, HWVImg::kZoomMail, 0, reinterpret_cast<intptr_t>(&zoom));
}

intptr_t HWVZoomCtrl::RouteMailA(HMessage& record) {
  if (record.mailId != INPUT_MAIL_MOVE) return 0;
  const auto dx = static_cast<int16_t>(record.data & 0xFFFF), dy = static_cast<int16_t>((record.data >> 16) & 0xFFFF);
  if (dx == 0 && dy == 0) return 2;
  AuxImaging::HAuxImagePara& p = AuxImaging::HAuxImagePara::Instance();
  // The offset is minus the stored pan: the hand moves the window.
  if (!p.Pan(-p.View(0).panX + dx, -p.View(0).panY + dy)) return 2;
  HRealImgCmd::GetInstance().RedrawWideView();
  int32_t pan[2] = {p.View(0).panX, p.View(0).panY};
  HChangeBatchScope batch;
  SendMail(HWVImg::kObjectId, HWVImg::kPanMail, 0, reinterpret_cast<intptr_t>(pan));
  return 2;
}

bool HWideViewCaptureMode::HandOverPanorama() {
  HWVImg* wide = WideImage(Res());
  const auto* b = dynamic_cast<const HBCImg*>(B()->GetImage());
  int32_t w = 0, h = 0;
  AuxImaging::HAuxImagePara& p = AuxImaging::HAuxImagePara::Instance();
  if (!wide || !b || !p.GetImage(w, h)) return false;
  wide->TakeOverBRecord(b->GetParaRec(), b->GetDisplayScale());
  // A B record that holds no scan geometry (the front end's scan values not
  // yet in it) has no depth scale: the panorama's pixels are then the B
  // picture's, at the millimetres its scan conversion gives a pixel.
  if (wide->GetParaRec().depthScale <= 0.0f) {
    HScanGeometry g;
    FillScanGeometry(b->GetQueryProxy(), &g);
    HCoordiConvert convert(&g);
    const double perPixel = convert.PixelsToDistance(1.0);
    if (std::isfinite(perPixel) && perPixel > 0) wide->SetDepthScale(static_cast<float>(perPixel) * b->GetDisplayScale());
  }
  const AuxImaging::HAuxViewPara& view = p.View(0);
  wide->SetImageRect(static_cast<int16_t>(view.x), static_cast<int16_t>(view.y), static_cast<int16_t>(view.width),
                     static_cast<int16_t>(view.height));
  wide->SyncWithEngine();
  // A new panorama shows whole, its zoom off, whatever the last one had.
  wide->SetZoomOn(false);
  // The record keeps the picture and its paths, so that a save holds them.
  wide->StoreEngineState();
  return true;
}

bool HWideViewCaptureMode::FindScanArea(const HBCImg& b, const HViewRect& picture,
                                        AuxImaging::HAuxImagePara::HScanArea& out) {
  HScanGeometry g;
  FillScanGeometry(b.GetQueryProxy(), &g);
  HCoordiConvert convert(&g);
  const double middle = (g.LineFirst + g.LineLast) / 2;
  const double corners[5][2] = {{g.LineFirst, static_cast<double>(g.SampleFirst)},
                                {g.LineFirst, static_cast<double>(g.SampleLast)},
                                {g.LineLast, static_cast<double>(g.SampleFirst)},
                                {g.LineLast, static_cast<double>(g.SampleLast)},
                                {middle, static_cast<double>(g.SampleLast)}};
  HPoint first;
  convert.ScanToScreenPoint(corners[0][0], corners[0][1], &first);
  int32_t left = first.x, right = first.x, top = first.y, bottom = first.y;
  for (const auto& c : corners) {
    HPoint pt;
    convert.ScanToScreenPoint(c[0], c[1], &pt);
    left = std::min<int32_t>(left, pt.x), right = std::max<int32_t>(right, pt.x);
    top = std::min<int32_t>(top, pt.y), bottom = std::max<int32_t>(bottom, pt.y);
  }
  out = {};
  out.left = left - picture.left, out.right = right - picture.left;
  out.top = top - picture.top, out.bottom = bottom - picture.top;
  out.firstLine = static_cast<int32_t>(std::lround(g.LineFirst));
  out.lastLine = static_cast<int32_t>(std::lround(g.LineLast));
  out.firstSample = g.SampleFirst, out.lastSample = g.SampleLast;
  out.lineLead = kLineLead;
  return right > left && bottom > top && out.lastLine > out.firstLine && out.lastSample > out.firstSample;
}

void HWideViewCaptureMode::PrepareCapture(int32_t lines, const HViewRect& picture,
                                          const AuxImaging::HAuxImagePara::HScanArea* scan) {
  AuxImaging::HAuxImagePara& p = AuxImaging::HAuxImagePara::Instance();
  p.ClearPanorama();
  // The panorama takes the B picture's place, its thumbnail the zoom's
  // navigation picture's.
  p.PlaceViews(picture.left, picture.top, picture.Width(), picture.Height());
  HWVImg::PlaceNaviArea();
  const int32_t vw = p.View(0).width, vh = p.View(0).height;
  p.SetLineRange(0, lines - 1, 512);
  // The region is the scan's box cut to the picture; a scan outside it, or
  // none, leaves the lines over the whole picture.
  const bool placed = scan && scan->lastLine < lines && p.SetScanArea(*scan) &&
                      std::max(scan->left, 0) < std::min(scan->right, vw - 1) &&
                      std::max(scan->top, 0) < std::min(scan->bottom, vh - 1);
  if (placed) {
    p.SetRoi(std::max(scan->top, 0), std::max(scan->left, 0), std::min(scan->bottom, vh - 1),
             std::min(scan->right, vw - 1));
    p.m_SweepStepPx = AuxImaging::HAuxImagePara::kSweepLinesPerFrame * (scan->right - scan->left) /
                      static_cast<double>(scan->lastLine - scan->firstLine);
  } else {
    p.ClearScanArea();
    p.SetRoi(6, 0, vh - 7, vw - 1);
    p.m_SweepStepPx =
        AuxImaging::HAuxImagePara::kSweepLinesPerFrame * vw / static_cast<double>(lines > 0 ? lines : 1);
  }
  p.SetViewOn(true, 0);
  // Until the grey-map editor hands the wide view its table, the levels
  // show as the B picture's gray ramp.
  if (p.BlackMap()[127] == 0) {
    uint32_t ramp[256];
    for (uint32_t i = 0; i < 256; ++i) ramp[i] = i * 0x010101U;
    p.SetBlackMap(ramp, 256);
  }
}

HWideViewCaptureMode::HWideViewCaptureMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res)
    : HSingleBState(parent, kId, context, res, 0),
      m_endpoint(new HModeMailEndpoint(&context, kObjectId, "HWideViewCaptureMode",
                                       [this](HMessage& record) { OnMail(record); })) {}

HWideViewCaptureMode::~HWideViewCaptureMode() { delete m_endpoint; }

void HWideViewCaptureMode::OnEnter(HNestedStateContext& context) {
  HSingleBState::OnEnter(context);
  m_updates = 0;
  m_captureStarts = 0;
  // A zoom or a pan of the B picture moves what the sweep sees: a running
  // capture starts over on it.
  m_endpoint->SubscribeMail(HBeGeomTransPara::kGeometryParaId, HBackendControllers::kFirstBImageId);
  // The exit request leaves the wide view; the power saving's question
  // leaves it too, unless a capture runs, which refuses it.
  Listen(kObjectId, {INPUT_MAIL_CLOSE, POWER_SAVE_MAIL_VETO}, true);
  // Entered frozen, the state waits for the system to go live.
  if (!Context().IsFrozen()) EnterReady();
  // No image is opened from the list under a sweep.
  Context().NotifyParentData(DispModeIds::kImageListLockNotice, 1);
}

void HWideViewCaptureMode::EnterReady() {
  HDispModeContext& c = Context();
  // What would change the picture under a sweep stops while the wide view
  // lasts: ECG-triggered scanning, frame compounding and persistence (held
  // at 0 and given back on leaving), colour and the biopsy guide.
  HoldEcgScan(c, true);
  c.SendMail(HBFrameComp::kObjectId, HBFrameComp::kHoldMail, ParaOp::kSet, 1);
  c.SendMail(HBFrameCorre::kObjectId, HBFrameCorre::kHoldMail, ParaOp::kSet, 1);
  int32_t colourOff[4] = {};
  ModeSteps::WriteColourRecord(c, colourOff);
  if (c.SendMail(B_TRANSMITTER_ID, HPuncturePilot::kShownMail, ParaOp::kQuery, 0) != 0)
    c.SendMail(GUIDE_CONTROLLER_ID, HPuncturePilot::kShownMail, ParaOp::kSet, 0);
  // The sweep stitches straight, unturned frames of the whole scan width.
  c.SendMail(kScanRangeId, kScanRangeMail, ParaOp::kSet, kFullScanRange);
  c.SendMail(B_TRANSMITTER_ID, HBeGeomTransPara::kRotationMail, ParaOp::kSet, 0);
  c.SendMail(HBTrapezia::kObjectId, HBTrapezia::kMailId, ParaOp::kSet, 0);
  c.SendMail(HBSteer::kObjectId, HBSteer::kMailId, ParaOp::kSet, 0);
  // The sweep's frames come at the probe's own rate, whatever rate a
  // capture before asked for.
  HFeParamFacade::SetAcquisitionRate(kStartRate);
  KeepBDisplay(B());
  ShowHelpBarPrompt(&Context(), Translate(kReadyPrompt));
  GreyItems(DispModeIds::ModeItemList::kWideViewReady);
}

// The imaging root's list for the phase greyed, the last phase's freed.
void HWideViewCaptureMode::GreyItems(int32_t list) {
  if (m_greyedList == list) return;
  if (m_greyedList != 0) ModeSteps::SetListedItemsGreyed(Context(), m_greyedList, false);
  m_greyedList = list;
  if (list != 0) ModeSteps::SetListedItemsGreyed(Context(), list, true);
}

// The panorama takes the B picture's place and grows from here; the read
// thread empties the B cine and keeps frames at the capture's rate,
// reporting how full the cine is.
void HWideViewCaptureMode::StartCapture() {
  // What the sweep is taken with is what the application records of B.
  Context().NotifyParentData(DispModeIds::kImageParamNotice, reinterpret_cast<intptr_t>(B()));
  HViewRect picture;
  {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    if (const HBeImgRecord* r = HBeImgParam::GetInstance()->GetRecord(0)) picture = r->imageRect;
  }
  const auto* b = dynamic_cast<const HBCImg*>(B()->GetImage());
  AuxImaging::HAuxImagePara::HScanArea scan;
  const bool found = b && FindScanArea(*b, picture, scan);
  PrepareCapture(HFeImgParam::GetInstance().m_Bc.BLineCount, picture, found ? &scan : nullptr);
  // The panorama grows from the B picture's levels and shows them as the
  // picture did.
  if (HWVImg* wide = WideImage(Res()); wide && b) wide->SetReferenceDisplay(b->GetDispParaRec());
  const bool again = m_capturing;
  // The sweep's start is told just before the stitching takes its first
  // frame: the simulated hand starts sliding there, so that the sweep starts
  // over the tissue the ready picture showed and its first frames already
  // move. A sweep started over goes on with the hand where it is.
  if (!again) m_endpoint->PublishMail(kSweepingMail, 0, 1);
  // The 2-D thread's wide-view stage already runs the sweep: it starts
  // over rather than being selected again, which would keep the old one.
  if (again) HRealImgCmd::GetInstance().RenewWvEngine();
  else HRealImgCmd::GetInstance().SelectWvPostProc();
  HRealImgCmd::GetInstance().StartVolumeRead(kCaptureRate);
  // The panorama is the picture the sweep shows and acts on; B stands aside
  // until the sweep is over.
  if (!again) KeepBDisplay(B());
  B()->SetActive(false);
  Res().GetWVImg()->SetActive(true);
  ++m_captureStarts;
  m_capturing = true;
  m_progress = 0;
  if (again) ReleaseProgressBar(m_endpoint);
  ApplyProgressBar(m_endpoint, kProgressSteps, 0);
  // The chief counts each registration: a sweep started over keeps one of
  // each (the progress one may already be gone with a full cine), so that a
  // report is taken once and none outlives the capture.
  if (again) Listen(kObjectId, {MAIL_DEVICE_PROGRESS, MAIL_SWEEP_SPEED}, false);
  Listen(kObjectId, {MAIL_DEVICE_PROGRESS, MAIL_SWEEP_SPEED}, true);
  // A sweep started over on a new geometry is the same hand's sweep: the
  // speed prompt showing stays, and so does the class it is compared with
  // (a capture's end brings that back to steady).
  if (!again) ShowHelpBarPrompt(&Context(), Translate(kCapturingPrompt));
  GreyItems(DispModeIds::ModeItemList::kWideViewCapture);
}

// The read thread back to the B/C frames and the B stage drawing again.
void HWideViewCaptureMode::StopCapture() {
  if (std::exchange(m_capturing, false)) {
    Listen(kObjectId, {MAIL_DEVICE_PROGRESS, MAIL_SWEEP_SPEED}, false);
    ReleaseProgressBar(m_endpoint);
    m_speedClass = 1;
    HRealImgCmd::GetInstance().StopVolumeRead();
    m_endpoint->PublishMail(kSweepingMail, 0, 0);
    // A sweep that gave no panorama leaves the B display standing.
    B()->SetActive(true);
    Res().GetWVImg()->SetActive(false);
  }
  m_updates = 0;
  GreyItems(0);
  HRealImgCmd::GetInstance().SelectBcPostProc();
  AuxImaging::HAuxImagePara::Instance().SetViewOn(false, 0);
}

void HWideViewCaptureMode::OnExit(HNestedStateContext&) {
  m_endpoint->UnsubscribeMail(HBeGeomTransPara::kGeometryParaId, HBackendControllers::kFirstBImageId);
  Listen(kObjectId, {INPUT_MAIL_CLOSE, POWER_SAVE_MAIL_VETO}, false);
  StopCapture();
  HDispModeContext& c = Context();
  // Left to B or to the panorama, no capture holds the image list.
  c.NotifyParentData(DispModeIds::kImageListLockNotice, 0);
  HFeParamFacade::SetAcquisitionRate(kStartRate);
  HoldEcgScan(c, false);
  c.SendMail(HBFrameComp::kObjectId, HBFrameComp::kHoldMail, ParaOp::kSet, 0);
  c.SendMail(HBFrameCorre::kObjectId, HBFrameCorre::kHoldMail, ParaOp::kSet, 0);
  ClearHelpBarText(&Context());
}

// The read thread's report of the frames kept (data) of those the cine
// holds (param) moves the progress bar, in thousandths of the cine; a full
// cine ends the capture as a freeze does.
void HWideViewCaptureMode::OnMail(HMessage& record) {
  if (Context().GetCurrentModeId() != kId) return;
  if (record.mailId == kCapturingMail) {
    record.result = m_updates == 1 ? 1 : 0;
    return;
  }
  if (record.mailId == HBeGeomTransPara::kGeometryParaId) {
    if (m_capturing && m_updates == 1) StartCapture();
    return;
  }
  if (record.mailId == INPUT_MAIL_CLOSE) {
    if (IsHandled(record)) return;
    MarkHandled(record);
    Context().ChangeMode(HDispModeContext::kB1);
    return;
  }
  if (record.mailId == POWER_SAVE_MAIL_VETO) {
    // A running capture would lose its sweep; otherwise the wide view ends
    // and leaves the answer to the others asked.
    if (m_capturing) record.result = 1;
    else Context().ChangeMode(HDispModeContext::kB1);
    return;
  }
  if (record.mailId == MAIL_SWEEP_SPEED) {
    if (m_capturing) PromptSpeed(AuxImaging::HAuxImagePara::Instance().GetStatus());
    return;
  }
  if (record.mailId != MAIL_DEVICE_PROGRESS || !m_capturing) return;
  const int32_t total = record.param, kept = static_cast<int32_t>(record.data);
  if (total <= 0 || kept <= 0) return;
  const auto progress = static_cast<int32_t>(static_cast<float>(std::min(kept, total)) / static_cast<float>(total) *
                                             static_cast<float>(kProgressSteps));
  if (progress > m_progress) StepProgressBar(m_endpoint, static_cast<int16_t>(progress - m_progress));
  m_progress = std::max(progress, m_progress);
  if (kept < total) return;
  Listen(kObjectId, {MAIL_DEVICE_PROGRESS}, false);
  ModeSteps::QueueMail(IMAGING_SYSTEM_ID, IMAGING_MAIL_FREEZE, 0, 1);
}

// The hand is told how to slide only when its speed class changes; a class
// the table does not know is kept without a prompt.
void HWideViewCaptureMode::PromptSpeed(int32_t speedClass) {
  if (speedClass == m_speedClass) return;
  m_speedClass = speedClass;
  static constexpr const char* kPrompts[] = {kTooSlowPrompt, kCapturingPrompt, kTooFastPrompt};
  if (speedClass >= 0 && speedClass < 3) ShowHelpBarPrompt(&Context(), Translate(kPrompts[speedClass]));
}

bool HWideViewCaptureMode::HandleEvent(HDispModeContext& c, const HModeEvent& event) {
  switch (event.code) {
    case ModeEvent::kReevaluate:
    case ModeEvent::kWideView:
      c.ChangeMode(HDispModeContext::kB1);
      return true;
    case ModeEvent::kRestart:
      if (c.IsFrozen()) break;
      // The first Update starts the capture, the second ends it with a
      // freeze; later presses only count.
      if (m_updates == 0) {
        StartCapture();
        // Under the sweep B's values on the picture take no touch, and the
        // image menu shows the capture's page, whichever page the user
        // opened while the display stood ready.
        c.SendMail(SINGLE_B_VIEW_ID, IMG_VIEW_MAIL_TOUCHABLE, 0, 0);
        ModeSteps::QueueMail(IMG_MENU_CTRL_ID, MAIL_IMG_MENU_KIND, 0, kCaptureMenuKind);
      } else if (m_updates == 1) ModeSteps::QueueMail(IMAGING_SYSTEM_ID, IMAGING_MAIL_FREEZE, 0, 1);
      ++m_updates;
      return true;
    case ModeEvent::kLive: {
      // Live again after a capture that gave nothing: ready for the next.
      const bool handled = HSingleBState::HandleEvent(c, event);
      if (c.GetCurrentModeId() == kId && !c.IsFrozen() && m_updates == 0) EnterReady();
      return handled;
    }
    case ModeEvent::kFrozen: {
      // Frozen before a capture or before a sweep gave a panorama, the
      // frozen B display stays.
      const bool panorama = m_updates > 0 && HandOverPanorama();
      // A capture that gave nothing to show is over: live again, the
      // display is ready for the next.
      if (!panorama) {
        StopCapture();
        ClearHelpBarText(&c);
      }
      const bool handled = HSingleBState::HandleEvent(c, event);
      if (panorama && c.GetCurrentModeId() == kId) c.ChangeMode(HWideViewReconstructMode::kId);
      return handled;
    }
    default:
      break;
  }
  return HSingleBState::HandleEvent(c, event);
}

// ------------------------------------------------------------- the result

HWideViewReconstructMode::HWideViewReconstructMode(HNestedState* parent, HDispModeContext& context,
                                                   HDispModeRes& res)
    : HDispModeState(parent, kId, context, res),
      m_endpoint(new HModeMailEndpoint(&context, kObjectId, "HWideViewReconstructMode",
                                       [this](HMessage& record) { OnMail(record); })) {
  m_layout.slots[0] = kPanoramaLayout;
  m_layout.slots[1] = HWVImg::kObjectId;
}

HWideViewReconstructMode::~HWideViewReconstructMode() {
  m_zoom.reset();
  delete m_endpoint;
}

void HWideViewReconstructMode::OnEnter(HNestedStateContext&) {
  HDispModeContext& c = Context();
  HDispModeRes& r = Res();
  // The result's menu rows (review the sweep, return to capture) show at
  // once, whether or not the menu stood open over the sweep.
  m_endpoint->SendMail(kMenuManagerId, MENU_RES_SHOW, kShowMenuParam, 1);
  // The sweep's B review gives the knob and the trackball to the panorama.
  r.GetCinePlayerCtrl()->EnterOff(false);
  r.GetCinePlayerCtrl()->SetPlayer(nullptr);
  r.GetBImg(0)->NotifyCinePlay(false);
  c.DeactivateAllImages();
  HModeImage* wide = r.GetWVImg();
  HoldEcgScan(c, true);
  // The panorama stands in the single B picture's place, also when it was
  // opened from a file before any sweep placed the engine's views.
  ModeSteps::PlaceWindow(wide, "SingleBWin");
  wide->SetActive(true);
  ShowPanorama(true);
  // A panorama left zoomed for the frames' browse, or kept zoomed in a
  // file, shows zoomed again, the knob and the trackball its.
  if (const HWVImg* image = WideImage(r); image && image->GetParaRec().zoomOn && !m_zoom) StartZoom();
  ShowHelpBarPrompt(&c, Translate(kPrompt));
  c.ClearAllImageStates();
  wide->SetInMode(true);
  wide->SetControlled(true);
  c.AnnounceFormat(m_layout);
  c.LayoutClass() = kPanoramaLayoutClass;
  HDispModeInfo& info = ModeSteps::BeginModeInfo(c, kId);
  info.wideViewReconShown = 1;
  info.wideViewReconImg = wide;
  Listen(kObjectId, {kZoomSwitchMail, INPUT_MAIL_CLOSE}, true);
  // The other imaging modes and layouts wait until the panorama is left.
  ModeSteps::SetListedItemsGreyed(c, DispModeIds::ModeItemList::kWideViewResult, true);
  // A loaded panorama has no capture to go back to (it is entered while the
  // file is being loaded, before the file's kind is known).
  const HReviewFileState& review = GetReviewFileState();
  m_captureMasked = review.IsReviewing() || review.GetLoading() != 0;
  if (m_captureMasked) c.SendMail(UI_CENTER_ID, UI_MAIL_SET_MASKED, 1, kReturnToCaptureItem);
}

void HWideViewReconstructMode::OnExit(HNestedStateContext&) {
  HDispModeContext& c = Context();
  m_zoom.reset();
  ClearHelpBarText(&c);
  Listen(kObjectId, {kZoomSwitchMail, INPUT_MAIL_CLOSE}, false);
  ModeSteps::SetListedItemsGreyed(c, DispModeIds::ModeItemList::kWideViewResult, false);
  // Leaving review ends the file's kind before the display changes: the
  // grey goes by what this entry did.
  if (std::exchange(m_captureMasked, false)) c.SendMail(UI_CENTER_ID, UI_MAIL_SET_MASKED, 0, kReturnToCaptureItem);
  HModeImage* wide = Res().GetWVImg();
  wide->SetControlled(false);
  wide->SetInMode(false);
  wide->SetActive(false);
  ShowPanorama(false);
  HoldEcgScan(c, false);
}

bool HWideViewReconstructMode::HandleEvent(HDispModeContext& c, const HModeEvent& event) {
  switch (event.code) {
    case ModeEvent::kReevaluate:
    case ModeEvent::kWideView: UnfreezeIntoB(c); return true;
    // Live again: the next capture.
    case ModeEvent::kRestart: Unfreeze(); return true;
    case ModeEvent::kLive: c.ChangeMode(HWideViewCaptureMode::kId); return true;
    default: return false;
  }
}

void HWideViewReconstructMode::OnMail(HMessage& record) {
  HDispModeContext& c = Context();
  if (c.GetCurrentModeId() != kId) return;
  switch (record.mailId) {
    case kReturnToCaptureMail: Unfreeze(); return;
    case kReviewCineMail: c.ChangeMode(HWideViewFrameBrowseMode::kId); return;
    case kAskedMail: record.result = 1; return;
    case kZoomSwitchMail: SwitchZoom(record); return;
    case INPUT_MAIL_CLOSE:
      if (IsHandled(record)) return;
      Unfreeze();
      MarkHandled(record);
      return;
    default: return;
  }
}

// The zoom key is pressed as every display's zoom key is, with no state
// of its own: the panorama's zoom decides what it means. On, the knob and
// the trackball zoom and pan the panorama; off, they are given back and the
// whole panorama shows again. The record keeps the switch, so that the
// panorama is shown zoomed again after the frames' browse.
void HWideViewReconstructMode::SwitchZoom(HMessage& record) {
  if (IsHandled(record)) return;
  MarkHandled(record);
  HWVImg* wide = WideImage(Res());
  if (!wide) return;
  const bool on = record.data != 0 || !wide->GetParaRec().zoomOn;
  wide->SetZoomOn(on);
  if (!on) {
    m_zoom.reset();
    wide->FitToWindow();
    return;
  }
  if (m_zoom) return;
  StartZoom();
  // The actual size's notice (parameter 1) comes with its own zoom.
  if ((record.param & 0xFFFF) == 0) HWVZoomCtrl::ZoomBy(*m_endpoint, kZoomOnFactor);
}

void HWideViewReconstructMode::StartZoom() {
  Context().ClaimRunMode();
  m_zoom = std::make_unique<HWVZoomCtrl>(&Context());
}

// ------------------------------------------------------------- the browse

HWideViewFrameBrowseMode::HWideViewFrameBrowseMode(HNestedState* parent, HDispModeContext& context,
                                                   HDispModeRes& res)
    : HSingleBState(parent, kId, context, res, 0),
      m_endpoint(new HModeMailEndpoint(&context, kObjectId, "HWideViewFrameBrowseMode",
                                       [this](HMessage& record) { OnMail(record); })) {}

HWideViewFrameBrowseMode::~HWideViewFrameBrowseMode() { delete m_endpoint; }

void HWideViewFrameBrowseMode::OnEnter(HNestedStateContext& context) {
  // The frozen single B display on the sweep's partition, its cine in
  // manual review.
  HSingleBState::OnEnter(context);
  HoldEcgScan(Context(), true);
  Listen(kObjectId, {INPUT_MAIL_CLOSE}, true);
  // The sweep's frames are browsed as they were captured: no other mode,
  // layout, zoom or guide over them.
  ModeSteps::SetListedItemsGreyed(Context(), DispModeIds::ModeItemList::kWideViewBrowse, true);
  const HReviewFileState& file = GetReviewFileState();
  if (!file.IsKind1()) ShowHelpBarPrompt(&Context(), Translate(file.IsKind2() ? kLoadedPrompt : kPrompt));
}

void HWideViewFrameBrowseMode::OnExit(HNestedStateContext&) {
  StopModeReview();
  Listen(kObjectId, {INPUT_MAIL_CLOSE}, false);
  ModeSteps::SetListedItemsGreyed(Context(), DispModeIds::ModeItemList::kWideViewBrowse, false);
  ClearHelpBarText(&Context());
  HoldEcgScan(Context(), false);
}

void HWideViewFrameBrowseMode::FillModeInfo() {
  HSingleBState::FillModeInfo();
  HDispModeInfo& info = Context().ModeInfo();
  info.singleBShown = 1;
  info.singleBImg = B();
}

bool HWideViewFrameBrowseMode::HandleEvent(HDispModeContext& c, const HModeEvent& event) {
  switch (event.code) {
    case ModeEvent::kReevaluate:
    case ModeEvent::kWideView: UnfreezeIntoB(c); return true;
    case ModeEvent::kRestart: c.ChangeMode(HWideViewReconstructMode::kId); return true;
    case ModeEvent::kLive: c.ChangeMode(HWideViewCaptureMode::kId); return true;
    default: return false;
  }
}

void HWideViewFrameBrowseMode::OnMail(HMessage& record) {
  HDispModeContext& c = Context();
  if (c.GetCurrentModeId() != kId) return;
  if (record.mailId == kReImagingMail) {
    c.ChangeMode(HWideViewReconstructMode::kId);
    return;
  }
  if (record.mailId != INPUT_MAIL_CLOSE || IsHandled(record)) return;
  c.ChangeMode(HWideViewReconstructMode::kId);
  MarkHandled(record);
}
