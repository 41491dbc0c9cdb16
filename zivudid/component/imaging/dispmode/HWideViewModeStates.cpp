#include "zivudid/component/imaging/dispmode/HWideViewModeStates.h"

#include <algorithm>
#include <cmath>

#include "src/kernel/HInputMails.h"
#include "src/kernel/HResManager.h"
#include "zivudid/component/imaging/dispmode/HDispModeContext.h"
#include "zivudid/component/imaging/dispmode/HDispModeRes.h"
#include "zivudid/component/imaging/dispmode/HScanGeometryFill.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HWVImg.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgCmd.h"
#include "zivudid/component/ultrasys/src/algorithm/widesweep/HWidesweepPara.h"

namespace {
// Above the B picture's cursors, below dialogs.
constexpr int32_t kReviewPriority = 2;
constexpr uint16_t kTag = 0;
constexpr uint16_t kTurnUp = 2, kTurnDown = 3;
}  // namespace

HWVZoomCtrl::HWVZoomCtrl(HObject* parent)
    : HObject(parent, kObjectId),
      m_trackball(std::make_unique<HMouseResApplicant>(this, MOUSE_MANAGER_ID)),
      m_knob(std::make_unique<HMultiEncoderResApplicant>(this)) {
  m_trackball->Apply(false, false, kTag, kReviewPriority, false, nullptr, true, nullptr, 0);
  m_knob->Apply(kTag, kReviewPriority, nullptr, nullptr);
}

HWVZoomCtrl::~HWVZoomCtrl() {
  if (m_trackball->Query(kTag) != 0) m_trackball->Release(kTag);
  if (m_knob->Query(kTag) != 0) m_knob->Release(kTag);
}

float HWVZoomCtrl::KnobFactor(int32_t steps, bool up) {
  const double f = std::pow(up ? 1.1 : 0.9, std::abs(steps));
  return static_cast<float>(steps < 0 ? 1.0 / f : f);
}

void HWVZoomCtrl::OnBroadcast(HMessage& record) {
  const auto op = static_cast<uint16_t>(record.param & 0xFF);
  if (record.mailId != INPUT_MAIL_KNOB_STEP || (op != kTurnUp && op != kTurnDown) || m_knob->Query(kTag) != 2) return;
  const auto steps = static_cast<int32_t>(std::max<intptr_t>(1, record.data));
  AuxImaging::HAuxImagePara& p = AuxImaging::HAuxImagePara::Instance();
  if (!p.ZoomStep(KnobFactor(steps, op == kTurnUp))) return;
  HRealImgCmd::GetInstance().RedrawWideView();
  float zoom = p.View(0).zoom;
  SendMail(HWVImg::kObjectId, HWVImg::kZoomMail, 0, reinterpret_cast<intptr_t>(&zoom));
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
  SendMail(HWVImg::kObjectId, HWVImg::kPanMail, 0, reinterpret_cast<intptr_t>(pan));
  return 2;
}

void HWideViewCaptureMode::StartReview(HDispModeContext& c) {
  if (!m_review) m_review = std::make_unique<HWVZoomCtrl>(&c);
}

void HWideViewCaptureMode::HandOverPanorama() {
  auto* wide = dynamic_cast<HWVImg*>(Res().GetWVImg()->GetImage());
  const auto* b = dynamic_cast<const HBCImg*>(B()->GetImage());
  int32_t w = 0, h = 0;
  AuxImaging::HAuxImagePara& p = AuxImaging::HAuxImagePara::Instance();
  m_panorama = wide && b && p.GetImage(w, h);
  if (!m_panorama) return;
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
}

void HWideViewCaptureMode::FillModeInfo() {
  HSingleBState::FillModeInfo();
  if (!m_panorama || !Context().IsFrozen()) return;
  HDispModeInfo& info = Context().ModeInfo();
  info.wideViewReconShown = 1;
  info.wideViewReconImg = Res().GetWVImg();
}

void HWideViewCaptureMode::PrepareCapture(int32_t lines, const HViewRect& picture) {
  AuxImaging::HAuxImagePara& p = AuxImaging::HAuxImagePara::Instance();
  p.ClearPanorama();
  // The panorama takes the B picture's place, its thumbnail that place's
  // lower right corner.
  const int32_t w = picture.Width(), h = picture.Height();
  if (w > 224 && h > 168) {
    p.SetViewRect(picture.left, picture.top, w, h, 0);
    p.SetViewRect(picture.right - 224, picture.bottom - 168, 224, 168, 1);
  }
  const int32_t vw = p.View(0).width, vh = p.View(0).height;
  p.SetRoi(6, 0, vh - 7, vw - 1);
  p.SetLineRange(0, lines - 1, 512);
  p.m_SweepStepPx = AuxImaging::HAuxImagePara::kSweepLinesPerFrame * vw / (lines > 0 ? lines : 1);
  p.m_NavEnabled = true;
  p.SetViewOn(true, 0);
  // Until the grey-map editor hands the wide view its table, the levels
  // show as the B picture's gray ramp.
  if (p.BlackMap()[127] == 0) {
    uint32_t ramp[256];
    for (uint32_t i = 0; i < 256; ++i) ramp[i] = i * 0x010101U;
    p.SetBlackMap(ramp, 256);
  }
}

void HWideViewCaptureMode::OnEnter(HNestedStateContext& context) {
  HSingleBState::OnEnter(context);
  HViewRect picture;
  {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    if (const HBeImgRecord* r = HBeImgParam::GetInstance()->GetRecord(0)) picture = r->imageRect;
  }
  PrepareCapture(HFeImgParam::GetInstance().m_Bc.BLineCount, picture);
  HRealImgCmd::GetInstance().SelectWvPostProc();
}

void HWideViewCaptureMode::OnExit(HNestedStateContext&) {
  m_review.reset();
  m_panorama = false;
  HRealImgCmd::GetInstance().SelectBcPostProc();
  AuxImaging::HAuxImagePara::Instance().SetViewOn(false, 0);
}

bool HWideViewCaptureMode::HandleEvent(HDispModeContext& c, const HModeEvent& event) {
  switch (event.code) {
    case ModeEvent::kWideView:
      c.ChangeMode(HDispModeContext::kB1);
      return true;
    case ModeEvent::kFrozen: {
      // After the frozen B display took its inputs: the panorama's review
      // takes the trackball and the knob over from the cine.
      HandOverPanorama();
      const bool handled = HSingleBState::HandleEvent(c, event);
      // The frozen display shows the panorama, not the B picture.
      if (c.GetCurrentModeId() == kId) FillModeInfo();
      StartReview(c);
      return handled;
    }
    case ModeEvent::kLive: {
      m_review.reset();
      m_panorama = false;
      const bool handled = HSingleBState::HandleEvent(c, event);
      if (c.GetCurrentModeId() == kId) FillModeInfo();
      return handled;
    }
    default:
      break;
  }
  return HSingleBState::HandleEvent(c, event);
}
