#include "zivudid/component/imaging/marks/HImgZoomCtrl.h"

#include <algorithm>

#include "src/kernel/HInputMails.h"
#include "src/kernel/HResManager.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HBeGeomTransPara.h"
#include "zivudid/component/imaging/image/HImgParaRecord.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/views/HViewImgQuery.h"
#include "zivudid/application/UltraSys/Para/HScanZoom.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/framework/arch/HChangeBatch.h"

namespace {
// Above the cursors of the B picture, below dialogs.
constexpr int32_t kZoomPriority = 2;
constexpr uint16_t kTag = 0;
constexpr int32_t kScanZoomMail = HScanZoom::kMailId;
}  // namespace

// ---------------------------------------------------------------- companion

HZoomCtrlRes::HZoomCtrlRes(HObject* owner)
    : HObject(owner, kObjectId),
      m_trackball(std::make_unique<HMouseResApplicantForUISC>(this, MOUSE_MANAGER_ID)),
      m_knob(std::make_unique<HMultiEncoderResApplicant>(this)) {}

HZoomCtrlRes::~HZoomCtrlRes() { ReleaseAll(); }

bool HZoomCtrlRes::IsTrackballHeld() { return m_trackball->Query(kTag) == 2; }

bool HZoomCtrlRes::AcquireAll() {
  if (m_trackball->Query(kTag) == 0)
    m_trackball->Apply(false, false, kTag, kZoomPriority, false, nullptr, true, nullptr, 0);
  if (!IsTrackballHeld()) return false;
  if (m_knob->Query(kTag) == 0) m_knob->Apply(kTag, kZoomPriority, nullptr, nullptr);
  return true;
}

void HZoomCtrlRes::ReleaseAll() {
  if (m_trackball->Query(kTag) != 0) m_trackball->Release(kTag);
  if (m_knob->Query(kTag) != 0) m_knob->Release(kTag);
}

void HZoomCtrlRes::OnBroadcast(HMessage& record) {
  // Turns reach the zoom only while it holds the trackball too.
  if (record.mailId == INPUT_MAIL_KNOB_STEP && IsTrackballHeld())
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

HImgZoomCtrl::HImgZoomCtrl(HObject* parent) : HObject(parent, kObjectId), m_res(new HZoomCtrlRes(this)) {
  SubscribeMail(HBeGeomTransPara::kGeometryParaId, B_TRANSMITTER_ID);
}

HImgZoomCtrl::~HImgZoomCtrl() { UnsubscribeMail(HBeGeomTransPara::kGeometryParaId, B_TRANSMITTER_ID); }

void HImgZoomCtrl::OnMail(HMessage& record) {
  switch (record.mailId) {
    case HBeGeomTransPara::kGeometryParaId: {
      // The current B image zoomed takes the trackball; unzoomed gives it back.
      const auto* transform = reinterpret_cast<const HGeomTransValue*>(record.data);
      const bool zoomed = transform && transform->values[HBeGeomTransPara::kZoomActive];
      if (zoomed)
        m_res->AcquireAll();
      else
        m_res->ReleaseAll();
      // However the display zoom came or went (key, knob, touch buttons),
      // the whole picture stands beside it; a scan zoom has a navigation
      // of its own.
      const auto* b = dynamic_cast<const HBCImgQueryProxy*>(ImgQueryProxyOf(QueryViewImage(B_TRANSMITTER_ID, IMG_PROXY_OWN)));
      ShowNavigation(zoomed && !(b && b->IsScanZoom()));
      return;
    }
    case IMG_MAIL_ZOOM_OFF:
      m_res->ReleaseAll();
      return;
    case IMG_MAIL_ZOOM_SOURCE: {
      // The zoom works on the current B image.
      const HViewImgQuery* b = QueryViewImage(B_TRANSMITTER_ID, IMG_PROXY_OWN);
      record.result = b ? b->GetImageNumber() : 0;
      return;
    }
    case kZoomKeyMail:
      OnZoomKey(record);
      return;
    default:
      HObject::OnMail(record);
  }
}

void HImgZoomCtrl::Reset() {
  HideBox();
  m_res->ReleaseAll();
  // The navigation picture of a zoom goes with it.
  SendMail(HBCZoomNaviImg::kObjectId, HBCZoomNaviImg::kSetActiveMail, 0, 0);
}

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
}

void HImgZoomCtrl::OnZoomKey(HMessage& record) {
  const HViewImgQuery* b = QueryViewImage(B_TRANSMITTER_ID, IMG_PROXY_OWN);
  const bool scanZoomChosen = SendMail(SYSTEM_STORE_ID, kZoomModeMail, ParaOp::kQuery, 0) == 1;
  const bool scanZoomOn = SendMail(SCAN_ZOOM_PARAMETER_ID, kScanZoomMail, ParaOp::kQuery, 0) != 0;
  if (scanZoomChosen && b && b->IsLive()) {
    HChiefChangeScope batch;
    if (scanZoomOn) {
      SendMail(SCAN_ZOOM_PARAMETER_ID, kScanZoomMail, ParaOp::kOff, 0);
      if (m_boxShown) HideBox();
      else SendMail(ZOOM_BOX_FINDER_ID, FINDER_MAIL_DEACTIVATE, 0, 0);
    } else if (m_boxShown) {
      // The box the user placed is scanned; the trackball keeps moving it.
      m_boxShown = false;
      SendMail(B_TRANSMITTER_ID, HBCImg::kZoomBoxMail, 0, 0);
      PublishMail(SCAN_ZOOM_MAIL_KEEP_FIELD, 0, 0);
      SendMail(SCAN_ZOOM_PARAMETER_ID, kScanZoomMail, ParaOp::kOn, 0);
    } else if (b->GetColorKind() != 0) {
      PublishMail(SCAN_ZOOM_MAIL_KEEP_FIELD, 0, 0);
      SendMail(SCAN_ZOOM_PARAMETER_ID, HScanZoom::kZoomRequestMail, 0, 1);
      SendMail(ZOOM_BOX_FINDER_ID, FINDER_MAIL_ACTIVATE, 0, 0);
    } else {
      ShowBox();
    }
    return;
  }
  // A scan zoom while frozen stays as it is.
  if (scanZoomOn) return;
  SendMail(B_TRANSMITTER_ID, HBeGeomTransPara::kToggleZoomMail, record.param, record.data);
}

void HImgZoomCtrl::OnChildNotify(HChildMessage& record) {
  // One move or turn, one change set for the views.
  if (record.mailId == HZoomCtrlRes::kMoveNote) {
    HChiefChangeScope batch;
    SendMail(B_TRANSMITTER_ID, HBeGeomTransPara::kGestureMail, HBeGeomTransPara::kGesturePan, record.data);
  } else if (record.mailId == HZoomCtrlRes::kZoomStepNote) {
    // Op 2 turns up, 3 down, by the turn's steps.
    constexpr uint16_t kTurnUp = 2, kTurnDown = 3;
    if (record.param != kTurnUp && record.param != kTurnDown) return;
    HBeGeomTransPara::HZoomWheelStep step{record.param == kTurnUp ? 2 : 1,
                                          std::max<int32_t>(1, static_cast<int32_t>(record.data))};
    HChiefChangeScope batch;
    SendMail(B_TRANSMITTER_ID, HBeGeomTransPara::kGestureMail, HBeGeomTransPara::kGestureWheel,
             reinterpret_cast<intptr_t>(&step));
  } else {
    HObject::OnChildNotify(record);
  }
}
