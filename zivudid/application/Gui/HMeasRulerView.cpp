#include "zivudid/application/Gui/HMeasRulerView.h"

#include <cmath>

#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/component/imaging/dispmode/HCoordiConvert.h"
#include "zivudid/component/measure/HMeasLayer.h"
#include "zivudid/component/measure/runtime/HMeasRuntimeMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"
#include "zivudid/component/imaging/image/HBeGeomTransPara.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/views/HBImageArea.h"
#include "zivudid/component/imaging/views/HDispModeLayouting.h"
#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/component/imaging/views/HTimeLineScales.h"
#include "zivudid/component/imaging/views/HTimeLineViews.h"

namespace {

// The B picture the calipers measure on: the single one, or on a dual
// layout the first half shown (both halves of a picture measured as one
// share their scale).
HBImageView* BView() {
  auto* single = dynamic_cast<HBImageView*>(FindObjectById(VIEW_ID_SINGLE_B));
  if (single && single->IsShown()) return single;
  for (const int32_t id : {VIEW_ID_DUAL_B_LEFT, VIEW_ID_DUAL_B_RIGHT})
    if (auto* half = dynamic_cast<HBImageView*>(FindObjectById(id)); half && half->IsShown()) return half;
  return single;
}

bool Usable(double s) { return std::isfinite(s) && s > 0; }

// The spectrum on the screen: its strip and the proxy of its image.
struct Spectrum {
  HStripRect strip;
  float upper = 0, lower = 0, msPerColumn = 0;
  bool inverted = false;
  int32_t angle = 0;
  // The strip kind the imaging side keeps its trace under.
  int16_t kind = 0;
  bool valid = false;
};

template <class Proxy>
Spectrum SpectrumOf(const HViewImgQuery* face, const Proxy* proxy) {
  Spectrum s;
  if (!face || !proxy) return s;
  s.strip = {face->GetRectX(), face->GetRectY(), face->GetRectWidth(), face->GetRectHeight()};
  s.upper = proxy->GetVelocityMax();
  s.lower = proxy->GetVelocityMin();
  s.inverted = proxy->IsReversed();
  s.msPerColumn = proxy->GetSweepTime();
  s.angle = proxy->GetAngle();
  s.valid = s.strip.width > 0 && s.strip.height > 1;
  return s;
}

Spectrum FindSpectrum() {
  for (int32_t id : {VIEW_ID_TRACE, VIEW_ID_SINGLE_PW, VIEW_ID_SINGLE_CW}) {
    HObject* view = FindObjectById(id);
    if (auto* pw = dynamic_cast<HPwImageView*>(view)) {
      Spectrum s = SpectrumOf(pw->GetProxy(), pw->GetPwProxy());
      s.kind = 4;
      return s;
    }
    if (auto* cw = dynamic_cast<HCwImageView*>(view)) {
      Spectrum s = SpectrumOf(cw->GetProxy(), cw->GetCwProxy());
      s.kind = 5;
      return s;
    }
  }
  return {};
}

}  // namespace

HRect HSpectrumRulerView::GetImageRegion() {
  const Spectrum s = FindSpectrum();
  if (!s.valid) return HRect();
  return HRect(s.strip.x, s.strip.y, s.strip.x + s.strip.width, s.strip.y + s.strip.height);
}

// The axis runs the range over the strip's rows, top to bottom.
float HSpectrumRulerView::GetVelocityPerPixel() {
  const Spectrum s = FindSpectrum();
  if (!s.valid || !(s.upper > s.lower)) return 0.0f;
  return (s.upper - s.lower) / static_cast<float>(s.strip.height - 1);
}

int32_t HSpectrumRulerView::GetBaselineRow() {
  const Spectrum s = FindSpectrum();
  if (!s.valid) return 0;
  const HVelocityRun run = VelocityRun(s.strip, s.upper, s.lower, s.inverted);
  if (!run.valid) return 0;
  const int32_t shown = VelocityBaselineY(s.strip, run, s.upper, s.lower);
  if (shown >= 0) return shown;
  // A range without zero: the row zero would stand on, beyond the strip.
  const double share = static_cast<double>(s.upper) / (static_cast<double>(s.upper) - s.lower);
  return NearestPixel(run.start + share * (run.end - run.start));
}

bool HSpectrumRulerView::IsDisplayInverted() { return FindSpectrum().inverted; }

float HSpectrumRulerView::GetMsPerPixel() {
  const Spectrum s = FindSpectrum();
  return s.valid && Usable(s.msPerColumn) ? s.msPerColumn : 0.0f;
}

int32_t HSpectrumRulerView::GetZivudidAngle() { return FindSpectrum().angle; }

bool HSpectrumRulerView::IsImageFrozen() { return HFeParamFacade::IsFrozen(); }

namespace {

// The M strip on the screen and the proxy of its image.
struct MStrip {
  HStripRect strip;
  const HMImgQueryProxy* proxy = nullptr;
  bool valid = false;
};

MStrip FindMStrip() {
  MStrip m;
  for (int32_t id : {VIEW_ID_MB_M, VIEW_ID_SINGLE_M}) {
    auto* view = dynamic_cast<HMImageView*>(FindObjectById(id));
    const HViewImgQuery* face = view ? view->GetProxy() : nullptr;
    if (!face || !view->GetMProxy()) continue;
    m.strip = {face->GetRectX(), face->GetRectY(), face->GetRectWidth(), face->GetRectHeight()};
    m.proxy = view->GetMProxy();
    m.valid = m.strip.width > 0 && m.strip.height > 1;
    return m;
  }
  return m;
}

}  // namespace

HRect HMStripRulerView::GetImageRegion() {
  const MStrip m = FindMStrip();
  if (!m.valid) return HRect();
  return HRect(m.strip.x, m.strip.y, m.strip.x + m.strip.width, m.strip.y + m.strip.height);
}

// As the depth axis beside the strip counts it.
float HMStripRulerView::GetMmPerPixel() {
  const MStrip m = FindMStrip();
  if (!m.valid) return 0.0f;
  const float perCm = MDepthPixelsPerCm(10.0f * m.proxy->GetDepthValue(), m.proxy->GetZoomFactor(), m.strip.height,
                                        m.proxy->GetDisplayScale());
  return Usable(perCm) ? 10.0f / perCm : 0.0f;
}

float HMStripRulerView::GetMsPerPixel() {
  const MStrip m = FindMStrip();
  const float ms = m.valid ? m.proxy->GetSweepTime() : 0.0f;
  return Usable(ms) ? ms : 0.0f;
}

bool HMStripRulerView::IsImageFrozen() { return HFeParamFacade::IsFrozen(); }

HRect HBImageRulerView::GetImageRegion() {
  HBImageView* view = BView();
  HImageArea* area = view ? view->GetImageArea() : nullptr;
  return area ? area->GetRect() : HRect();
}

float HBImageRulerView::GetDepthFigure() {
  HBImageView* view = BView();
  const HBCImgQueryProxy* proxy = view ? view->GetBProxy() : nullptr;
  return proxy ? proxy->GetDepthValue() : 0.0f;
}

float HBImageRulerView::GetMmPerPixel() {
  HBImageView* view = BView();
  if (!view) return 0.0f;
  // The image's own record gives its scale on the screen.
  const HBCImgQueryProxy* proxy = view->GetBProxy();
  const float recorded = proxy ? proxy->GetPixelScale() : 0.0f;
  if (Usable(recorded)) return recorded;
  // Else the scan geometry the view fills from the image when asked.
  HChildMessage ask;
  ask.mailId = VIEW_NOTIFY_B_CONVERT;
  view->OnChildNotify(ask);
  auto* converter = reinterpret_cast<HCoordiConvert*>(ask.result);
  const double s = converter ? converter->PixelsToDistance(1.0) : 0.0;
  return Usable(s) ? static_cast<float>(s) : 0.0f;
}

// The scan geometry of the image on the view: it says which screen points
// were scanned and where on the skin line each one's depth counts from.
int32_t HBImageRulerView::GetDisplayModeCode() {
  HBImageView* view = BView();
  return view ? static_cast<int32_t>(view->SendMail(DISP_MODE_CONTEXT_ID, DISP_MODE_MAIL_CODE, 0, 0)) : 0;
}

bool HBImageRulerView::GetReferencePoint(HPoint& point) {
  HBImageView* view = BView();
  if (!view || !view->GetSpallAxis()) return false;
  int16_t at[2] = {static_cast<int16_t>(point.x), static_cast<int16_t>(point.y)};
  view->SendMail(VIEW_ID_SINGLE_B, HBImageView::kSpallFirstTickMail, 0, reinterpret_cast<intptr_t>(at));
  point = HPoint(at[0], at[1]);
  return true;
}

int32_t HBImageRulerView::GetScanShape() {
  HBImageView* view = BView();
  const HBCImgQueryProxy* proxy = view ? view->GetBProxy() : nullptr;
  return proxy ? proxy->GetScanShape() : -1;
}

namespace {
// A value of the B image's display transform; 0 without an image.
intptr_t BTransformValue(int32_t queryId) {
  HBImageView* view = BView();
  const HBCImgQueryProxy* proxy = view ? view->GetBProxy() : nullptr;
  intptr_t value = 0;
  return proxy && proxy->QueryPara(queryId, value) ? value : 0;
}
}  // namespace

bool HBImageRulerView::IsImageFlipped() { return BTransformValue(HBeGeomTransPara::kFlipVMail) != 0; }

bool HBImageRulerView::IsImageRotated() { return BTransformValue(HBeGeomTransPara::kRotationMail) % 360 != 0; }

int32_t HBImageRulerView::QueryPointOnImage(HPoint* point) {
  HBImageView* view = BView();
  if (!view || !point) return -1;
  HChildMessage ask;
  ask.mailId = VIEW_NOTIFY_B_CONVERT;
  view->OnChildNotify(ask);
  auto* converter = reinterpret_cast<HCoordiConvert*>(ask.result);
  if (!converter) return -1;
  const bool inside = converter->IsInsideScan(*point);
  *point = converter->GetLineStartPoint(*point);
  return inside ? 1 : 0;
}

bool HBImageRulerView::GetBeamLine(HPoint p, HLine& line) {
  HPoint start = p;
  // Without a scan the base's vertical stands in.
  if (QueryPointOnImage(&start) < 0 || start == p) return HRulerView::GetBeamLine(p, line);
  line = HLine(start, p);
  return true;
}

// The colour scale the image was frozen with, as the colour bar shows it.
bool HBImageRulerView::GetColorScaleLimits(float& va, float& vb) {
  va = vb = 0.0f;
  HBImageView* view = BView();
  const HViewImgQuery* face = view ? view->GetProxy() : nullptr;
  // Power and tissue maps have no velocity limits to alias at.
  if (!face || face->GetColorKind() != 1) return false;
  const float high = face->GetColorScaleUpper(), low = face->GetColorScaleLower();
  if (!std::isfinite(high) || !std::isfinite(low) || (high == 0 && low == 0)) return false;
  va = high;
  vb = low;
  return true;
}

HMeasLiveWatcher::HMeasLiveWatcher(HMeasLayer* layer) : HObject(layer, HObject::AutoId{}), m_layer(layer) {
  SubscribeMail(FREEZE_MAIL_ANNOUNCE, ANY_SENDER);
}

HMeasLiveWatcher::~HMeasLiveWatcher() { UnsubscribeAllMails(); }

void HMeasLiveWatcher::OnMail(HMessage& record) {
  if (record.mailId == FREEZE_MAIL_ANNOUNCE && record.data == 0 && m_layer) {
    m_layer->ClearRulers();
    // The charts of what the image showed go with its calipers.
    SendMail(MEAS_RESULT_VIEW_ID, MEAS_MAIL_GRAPH_LEAVE, 0, 0);
    return;
  }
  HObject::OnMail(record);
}
