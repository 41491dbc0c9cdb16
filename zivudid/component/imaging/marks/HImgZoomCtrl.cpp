#include "zivudid/component/imaging/marks/HImgZoomCtrl.h"

#include <algorithm>

#include "src/kernel/HInputMails.h"
#include "src/kernel/HMail.h"
#include "src/kernel/HProjectOption.h"
#include "src/kernel/HResManager.h"
#include "src/kernel/HStateMails.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HBeGeomTransPara.h"
#include "zivudid/component/imaging/image/HImgParaRecord.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/marks/HViewFinding.h"
#include "zivudid/component/imaging/views/HViewImgQuery.h"
#include "zivudid/application/UltraSys/Para/HDispFormatPara.h"
#include "zivudid/application/UltraSys/Para/HScanZoom.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/ultrasys/src/algorithm/HDispModeInfo.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/framework/arch/HChangeBatch.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"

namespace {
// Above the cursors of the B picture, below dialogs.
constexpr int32_t kZoomPriority = 2;
constexpr uint16_t kTag = 0;
constexpr int32_t kScanZoomMail = HScanZoom::kMailId;
bool TouchScreen() { return HProjectOption::GetInstance().GetValue(PROJECT_OPTION_TOUCH_SCREEN) != 0; }
}  // namespace

// ---------------------------------------------------------------- companion

HZoomCtrlRes::HZoomCtrlRes(HObject* owner)
    : HObject(owner, kObjectId),
      m_trackball(std::make_unique<HMouseResApplicantForUISC>(this, MOUSE_MANAGER_ID)),
      m_knob(std::make_unique<HMultiEncoderResApplicant>(this)) {
  if (UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance())
    chief->AddListener(kObjectId, HBeGeomTransPara::kZoomIndexMail);
}

HZoomCtrlRes::~HZoomCtrlRes() {
  if (UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance())
    chief->RemoveListener(kObjectId, HBeGeomTransPara::kZoomIndexMail);
  ReleaseAll();
}

void HZoomCtrlRes::OnMail(HMessage& record) {
  if (record.mailId != HBeGeomTransPara::kZoomIndexMail) {
    HObject::OnMail(record);
    return;
  }
  // One step, up for op 2: the first listener that zooms something takes it.
  constexpr uint16_t kTurnUp = 2, kTurnDown = 3;
  if (IsHandled(record)) return;
  if (NotifyParent(kZoomStepNote, (record.param & 0xFF) == kTurnUp ? kTurnUp : kTurnDown, 1) == 1) MarkHandled(record);
}

bool HZoomCtrlRes::IsTrackballHeld() { return m_trackball->Query(kTag) == 2; }

bool HZoomCtrlRes::AcquireAll() {
  if (m_trackball->Query(kTag) == 0)
    m_trackball->Apply(false, false, kTag, kZoomPriority, false, nullptr, true, nullptr, 0);
  if (!IsTrackballHeld()) return false;
  AcquireKnob();
  return true;
}

void HZoomCtrlRes::AcquireKnob() {
  if (m_knob->Query(kTag) == 0) m_knob->Apply(kTag, kZoomPriority, nullptr, nullptr);
}

void HZoomCtrlRes::ReleaseAll() {
  if (m_trackball->Query(kTag) != 0) m_trackball->Release(kTag);
  if (m_knob->Query(kTag) != 0) m_knob->Release(kTag);
}

intptr_t HZoomCtrlRes::PassTouchStep(const HMessage& record) {
  return NotifyParent(kZoomStepNote, static_cast<uint16_t>(record.param & 0xFF), record.data);
}

void HZoomCtrlRes::OnBroadcast(HMessage& record) {
  // Turns reach the zoom only while it holds the trackball too; on a touch
  // screen, where it holds the knob alone, always.
  if (record.mailId == INPUT_MAIL_KNOB_STEP && (IsTrackballHeld() || TouchScreen()))
    NotifyParent(kZoomStepNote, static_cast<uint16_t>(record.param & 0xFF), record.data);
}

intptr_t HZoomCtrlRes::RouteMailA(HMessage& record) {
  if (record.mailId == INPUT_MAIL_MOVE) {
    NotifyParent(kMoveNote, 0, record.data);
    return 2;
  }
  intptr_t result = 0;
  return m_keys.Handle(*this, record.mailId, result) ? result : 0;
}

// ---------------------------------------------------------------- controller

namespace {
// Displays the zoom leaves alone: the rendered volume (which has a zoom of
// its own), its sections and the wide view's review.
constexpr int32_t kVolumeRenderCode = 28672, kVolumeSectionsCode = 28675, kWideViewReviewCode = 32769;
// Entering the volume's preview ends any zoom of the B image.
constexpr int32_t kVolumePreviewCode = 28674;
// The imaging root's word after a probe switch: parameter 1, the restart
// flag in the data's low half.
constexpr uint16_t kProbeChanged = 1;

int32_t ModeCode(const HMessage& record) {
  const auto* info = reinterpret_cast<const HDispModeInfo*>(record.data);
  return info ? info->modeId : 0;
}
}  // namespace

HImgZoomCtrl::HImgZoomCtrl(HObject* parent) : HObject(parent, kObjectId), m_res(new HZoomCtrlRes(this)) {
  SubscribeMail(HBeGeomTransPara::kGeometryParaId, B_TRANSMITTER_ID);
  SubscribeMail(FE_COLOUR_KIND_SHOWN, B_TRANSMITTER_ID);
  for (int32_t mail : {FREEZE_MAIL_ANNOUNCE, DISP_MODE_CHANGED_MAIL, DISP_MODE_MAIL_CHANGING, DISP_MODE_FORMAT_CHANGED})
    SubscribeMail(mail, DISP_MODE_CONTEXT_ID);
  SubscribeMail(PROBE_EXAM_MAIL_APPLIED, IMAGING_SYSTEM_ID);
  if (UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance()) {
    chief->AddListener(kObjectId, kZoomKeyMail);
    chief->AddListener(kObjectId, INPUT_MAIL_CLOSE);
  }
}

HImgZoomCtrl::~HImgZoomCtrl() {
  if (UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance()) {
    chief->RemoveListener(kObjectId, kZoomKeyMail);
    chief->RemoveListener(kObjectId, INPUT_MAIL_CLOSE);
  }
  UnsubscribeMail(PROBE_EXAM_MAIL_APPLIED, IMAGING_SYSTEM_ID);
  for (int32_t mail : {FREEZE_MAIL_ANNOUNCE, DISP_MODE_CHANGED_MAIL, DISP_MODE_MAIL_CHANGING, DISP_MODE_FORMAT_CHANGED})
    UnsubscribeMail(mail, DISP_MODE_CONTEXT_ID);
  UnsubscribeMail(FE_COLOUR_KIND_SHOWN, B_TRANSMITTER_ID);
  UnsubscribeMail(HBeGeomTransPara::kGeometryParaId, B_TRANSMITTER_ID);
}

void HImgZoomCtrl::OnMail(HMessage& record) {
  switch (record.mailId) {
    case HBeGeomTransPara::kGeometryParaId: {
      // However the display zoom came or went (key, knob, touch buttons),
      // the zoomed B image takes the trackball and the whole picture stands
      // beside it; unzoomed gives the trackball back.
      // A zoom over the scan zoom's box leaves the trackball to the box.
      const auto* transform = reinterpret_cast<const HGeomTransValue*>(record.data);
      const bool zoomed = transform && transform->values[HBeGeomTransPara::kZoomActive] && !ScanZoomActive();
      if (zoomed)
        Claim();
      else if (!ScanZoomActive())
        Release();
      // A scan zoom has a navigation of its own.
      ShowNavigation(zoomed && !ScanZoomActive());
      return;
    }
    case IMG_MAIL_ZOOM_OFF:
      Release();
      return;
    case INPUT_MAIL_TOUCH_STEP:
      // The zoom's touch buttons: a finger's step is meant for the zoom
      // whoever holds the trackball.
      record.result = m_res->PassTouchStep(record);
      return;
    case IMG_MAIL_ZOOM_SOURCE: {
      // The zoom works on the current B image.
      const HViewImgQuery* b = QueryViewImage(B_TRANSMITTER_ID, IMG_PROXY_OWN);
      record.result = b ? b->GetImageNumber() : 0;
      return;
    }
    case kAnyZoomQuery:
      record.result = ScanZoomActive() || DisplayZoomActive() ? 1 : 0;
      return;
    case kDisplayZoomQuery:
      record.result = DisplayZoomActive() ? 1 : 0;
      return;
    case kScanZoomQuery:
      record.result = ScanZoomActive() ? 1 : 0;
      return;
    case kZoomKeyMail:
      OnZoomKey(record);
      return;
    case INPUT_MAIL_CLOSE:
      OnCancel(record);
      return;
    case FE_COLOUR_KIND_SHOWN:
      HideBox();
      return;
    case DISP_MODE_MAIL_CHANGING:
      HideBox();
      if (record.param == kVolumePreviewCode) CancelZoom();
      return;
    case DISP_MODE_CHANGED_MAIL: {
      const int32_t code = ModeCode(record);
      if (code == kVolumeRenderCode || code == kVolumeSectionsCode || code == kWideViewReviewCode) return;
      HideBox();
      ReevaluateClaim();
      SyncNavigation();
      return;
    }
    case DISP_MODE_FORMAT_CHANGED:
      HideBox();
      SyncNavigation();
      return;
    case FREEZE_MAIL_ANNOUNCE:
      if (SendMail(DISP_MODE_CONTEXT_ID, DISP_MODE_MAIL_CODE, 0, 0) == kVolumeRenderCode) return;
      if (record.data != 0) {
        // Frozen, the box's trackball reviews the cine.
        HideBox();
      } else {
        ReevaluateClaim();
        SyncNavigation();
      }
      return;
    case PROBE_EXAM_MAIL_APPLIED:
      if (record.param == kProbeChanged && (record.data & 0xFFFF) == 0) {
        ReevaluateClaim();
        SyncNavigation();
      }
      return;
    default:
      HObject::OnMail(record);
  }
}

void HImgZoomCtrl::Reset() {
  HideBox();
  Release();
  SetKeyLamp(false, true);
  // The navigation picture of a zoom goes with it.
  SendMail(HBCZoomNaviImg::kObjectId, HBCZoomNaviImg::kSetActiveMail, 0, 0);
  SendMail(ZOOM_BOX_FINDER_ID, FINDER_MAIL_DEACTIVATE, 0, 0);
}

bool HImgZoomCtrl::ScanZoomChosen() { return SendMail(SYSTEM_STORE_ID, kZoomModeMail, ParaOp::kQuery, 0) == 1; }

bool HImgZoomCtrl::ScanZoomActive() { return SendMail(SCAN_ZOOM_PARAMETER_ID, kScanZoomMail, ParaOp::kQuery, 0) != 0; }

bool HImgZoomCtrl::DisplayZoomActive() {
  const auto* b = dynamic_cast<const HBCImgQueryProxy*>(ImgQueryProxyOf(QueryViewImage(B_TRANSMITTER_ID, IMG_PROXY_OWN)));
  return b && b->IsDisplayZoomed();
}

bool HImgZoomCtrl::HoldsTrackball() {
  if (m_res->IsTrackballHeld()) return true;
  const auto* finder = dynamic_cast<const HViewFindingBase*>(FindObjectById(ZOOM_BOX_FINDER_ID));
  return finder && finder->CurrentStyle() != 0;
}

void HImgZoomCtrl::SetKeyLamp(bool on, bool force) {
  if (on == m_lampOn && !force) return;
  m_lampOn = on;
  // The item's off flag set darkens the key, cleared lights it.
  static const int32_t kItem = kZoomItem;
  SendMail(UI_CENTER_ID, UI_MAIL_SET_OFF, on ? 0x001 : 0x101, reinterpret_cast<intptr_t>(&kItem));
}

void HImgZoomCtrl::Claim() {
  SendMail(DISP_MODE_CONTEXT_ID, HParaMDBDispFormat::kRebindMail, 0, 0);
  SetKeyLamp(true);
  // A touch screen pans the zoom by the finger on its thumbnail: the
  // trackball stays with whoever has it, the knob still zooms.
  if (TouchScreen())
    m_res->AcquireKnob();
  else
    m_res->AcquireAll();
}

void HImgZoomCtrl::Release() {
  m_res->ReleaseAll();
  SetKeyLamp(false);
}

void HImgZoomCtrl::ReevaluateClaim() {
  if (DisplayZoomActive()) {
    Claim();
  } else {
    // A scan zoom's box keeps its finder; the lamp stays lit with it.
    m_res->ReleaseAll();
    SetKeyLamp(ScanZoomActive());
  }
}

void HImgZoomCtrl::SyncNavigation() { ShowNavigation(DisplayZoomActive() && !ScanZoomActive()); }

void HImgZoomCtrl::ShowNavigation(bool on) {
  const auto* navigation = dynamic_cast<const HBCZoomNaviImg*>(FindObjectById(HBCZoomNaviImg::kObjectId));
  if (!navigation || navigation->IsActive() == on) return;
  SendMail(HBCZoomNaviImg::kObjectId, HBCZoomNaviImg::kSetActiveMail, 0, on ? 1 : 0);
  // Its thumbnail drawn anew from the zoomed picture's frames.
  if (on) SendMail(HBCZoomNaviImg::kObjectId, HBCZoomNaviImg::kThumbnailMail, 0, 0);
}

void HImgZoomCtrl::ShowBox() {
  if (m_boxShown) return;
  m_boxShown = true;
  SendMail(B_TRANSMITTER_ID, HBCImg::kZoomBoxMail, 0, 1);
  SendMail(ZOOM_BOX_FINDER_ID, FINDER_MAIL_ACTIVATE, 0, 0);
}

void HImgZoomCtrl::HideBox() {
  if (!m_boxShown) return;
  m_boxShown = false;
  SendMail(B_TRANSMITTER_ID, HBCImg::kZoomBoxMail, 0, 0);
  SendMail(ZOOM_BOX_FINDER_ID, FINDER_MAIL_DEACTIVATE, 0, 0);
  // The picture shows without the outline at once, not at the next repaint.
  SendMail(SCREEN_OBJECT_ID, SCREEN_MAIL_REPAINT_TICK, 0, 0);
}

void HImgZoomCtrl::OnZoomKey(HMessage& record) {
  if (IsHandled(record)) return;
  // The rendered volume and its sections zoom by a key pad of their own,
  // the wide view's panorama by its review (the B image behind it is not
  // shown there).
  const auto code = static_cast<int32_t>(SendMail(DISP_MODE_CONTEXT_ID, DISP_MODE_MAIL_CODE, 0, 0));
  if (code == kVolumeRenderCode || code == kVolumeSectionsCode || code == kWideViewReviewCode) return;
  const HViewImgQuery* b = QueryViewImage(B_TRANSMITTER_ID, IMG_PROXY_OWN);
  if (!b) return;
  MarkHandled(record);
  const bool scanZoomOn = ScanZoomActive();
  if (ScanZoomChosen() && b->IsLive()) {
    HChiefChangeScope batch;
    if (scanZoomOn) {
      SendMail(SCAN_ZOOM_PARAMETER_ID, kScanZoomMail, ParaOp::kOff, 0);
      if (m_boxShown) HideBox();
      else SendMail(ZOOM_BOX_FINDER_ID, FINDER_MAIL_DEACTIVATE, 0, 0);
      Release();
    } else if (m_boxShown) {
      // The box the user placed is scanned; the trackball keeps moving it.
      m_boxShown = false;
      SendMail(B_TRANSMITTER_ID, HBCImg::kZoomBoxMail, 0, 0);
      PublishMail(SCAN_ZOOM_MAIL_KEEP_FIELD, 0, 0);
      SendMail(SCAN_ZOOM_PARAMETER_ID, kScanZoomMail, ParaOp::kOn, 0);
      SetKeyLamp(true);
    } else if (b->GetColorKind() != 0) {
      PublishMail(SCAN_ZOOM_MAIL_KEEP_FIELD, 0, 0);
      SendMail(SCAN_ZOOM_PARAMETER_ID, HScanZoom::kZoomRequestMail, 0, 1);
      SendMail(ZOOM_BOX_FINDER_ID, FINDER_MAIL_ACTIVATE, 0, 0);
      SetKeyLamp(true);
    } else {
      ShowBox();
    }
    return;
  }
  // A scan zoom while frozen stays as it is.
  if (scanZoomOn) return;
  OnDisplayZoomKey(record);
}

void HImgZoomCtrl::OnDisplayZoomKey(HMessage& record) {
  SendMail(B_TRANSMITTER_ID, HBeGeomTransPara::kToggleZoomMail, record.param, record.data);
  if (DisplayZoomActive()) {
    Claim();
    ShowNavigation(true);
  } else {
    ShowNavigation(false);
    Release();
  }
}

void HImgZoomCtrl::OnCancel(HMessage& record) {
  // Esc ends the zoom only while the zoom holds the trackball: a cine, a
  // measurement or a dialog that holds it takes the key itself.
  if (IsHandled(record) || !HoldsTrackball()) return;
  CancelZoom();
  MarkHandled(record);
}

void HImgZoomCtrl::CancelZoom() {
  HChiefChangeScope batch;
  const HViewImgQuery* b = QueryViewImage(B_TRANSMITTER_ID, IMG_PROXY_OWN);
  if (ScanZoomActive()) {
    if (b && b->IsLive()) {
      SendMail(SCAN_ZOOM_PARAMETER_ID, kScanZoomMail, ParaOp::kOff, 0);
      SendMail(ZOOM_BOX_FINDER_ID, FINDER_MAIL_DEACTIVATE, 0, 0);
      Release();
    }
    return;
  }
  HideBox();
  // The display zoom goes whatever zoom the settings chose: Esc leaves no
  // zoomed picture holding the trackball.
  if (DisplayZoomActive()) SendMail(B_TRANSMITTER_ID, HBeGeomTransPara::kToggleZoomMail, 0, 0);
  ShowNavigation(false);
  Release();
}

void HImgZoomCtrl::OnChildNotify(HChildMessage& record) {
  // One move or turn, one change set for the views.
  if (record.mailId == HZoomCtrlRes::kMoveNote) {
    HChiefChangeScope batch;
    SendMail(B_TRANSMITTER_ID, HBeGeomTransPara::kGestureMail, HBeGeomTransPara::kGesturePan, record.data);
  } else if (record.mailId == HZoomCtrlRes::kZoomStepNote) {
    // Op 2 turns up, 3 down, by the turn's steps; only a displayed zoom
    // steps (a scan zoom's box keeps its size).
    constexpr uint16_t kTurnUp = 2, kTurnDown = 3;
    if (record.param != kTurnUp && record.param != kTurnDown) return;
    if (!DisplayZoomActive()) return;
    record.result = 1;
    HBeGeomTransPara::HZoomWheelStep step{record.param == kTurnUp ? 2 : 1,
                                          std::max<int32_t>(1, static_cast<int32_t>(record.data))};
    HChiefChangeScope batch;
    SendMail(B_TRANSMITTER_ID, HBeGeomTransPara::kGestureMail, HBeGeomTransPara::kGestureWheel,
             reinterpret_cast<intptr_t>(&step));
  } else {
    HObject::OnChildNotify(record);
  }
}
