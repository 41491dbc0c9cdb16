#include "zivudid/component/imaging/image/HWVImg.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "zivudid/application/UltraSys/SysCtrl/HDscParamFacade.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/imaging/image/HBPseudoColor.h"
#include "zivudid/component/imaging/image/HImgParaRecordBC.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgCmd.h"
#include "zivudid/component/ultrasys/src/algorithm/widesweep/HWidesweepPara.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {
constexpr uint16_t kWvOwnKind = 7, kWvAnyKind = 10;
constexpr uint16_t kWvShownAngleQuery = 9;

// The engine's curved-scale paths: as stitched, and as the view shows them
// (relative to the view's corner).
class HWVEngineTraces : public HWVTraceSource {
 public:
  int32_t PointCount(int32_t trace) override { return AuxImaging::HAuxImagePara::Instance().GetScaleCount(trace); }
  void CopyTrace(int32_t trace, int16_t* x, int16_t* y, int32_t* distance) override {
    AuxImaging::HAuxImagePara::Instance().GetScaleRaw(trace, x, y, distance);
  }
  void CopyShownTrace(int32_t trace, int16_t* x, int16_t* y, int32_t* distance) override {
    AuxImaging::HAuxImagePara& p = AuxImaging::HAuxImagePara::Instance();
    p.GetScalePoints(trace, p.GetScaleCount(trace), x, y, distance);
  }
};
HWVEngineTraces g_engineTraces;

// The angle the user is shown: the stored one turns the other way.
int32_t WvShownAngle(int32_t stored) {
  int32_t v = -stored;
  if (v < 0) v += 360;
  else if (v > 360) v -= 360;
  return v;
}

// Bounded by both arrays, always terminated.
template <size_t N, size_t M>
void WvCopyText(char (&to)[N], const char (&from)[M]) {
  static_assert(N > 0);
  const size_t n = std::min(strnlen(from, M), N - 1);
  std::memcpy(to, from, n);
  to[n] = '\0';
}
}  // namespace

HWVImg::HWVImg(HObject* parent) : HImg(parent, kObjectId) {
  // The base, without a cine partition, answers a block with no frame.
  for (int32_t i = 0; i < 2; ++i) HImg::LoadCineBlock(i, m_reviewBlocks[i]);
  m_queryProxy = std::make_unique<HWVImgQueryProxy>(this, m_paraRec);
  m_axisSwitch = new HPansweepAxisDispSwitch(this);
  // The grey maps' defaults (the straight map, no tint) into the record.
  m_pseudoColor = new HWVPseudoColor(this);
  m_pseudoColor->ResetToDefault();
  HWVImgParaRec::SetTraceSource(&g_engineTraces);
}

bool HPansweepAxisDispSwitch::GetDefaultValue() {
  return SendMail(SYSTEM_STORE_ID, kSystemAxisMail, ParaOp::kDefaultQuery, 0) != 0;
}

HWVImg::~HWVImg() {
  HWVImgParaRec::SetTraceSource(nullptr);
  m_queryProxy.reset();
}

void HWVImg::ResetImage() {
  HImg::ResetImage();
  ApplyAll();
}

void HWVImg::ApplyAll() {
  m_paraRec.zoomOn = 0;
  m_paraRec.zoomFactor = 1.0f;
  m_paraRec.rotation = 0;
  m_paraRec.pan[0] = m_paraRec.pan[1] = 0;
  m_paraRec.scaleDisplay = m_axisSwitch && m_axisSwitch->IsOn() ? 1 : 0;
}

void HWVImg::ApplyImageRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  AuxImaging::HAuxImagePara::Instance().PlaceViews(x, y, width, height);
  PlaceNaviArea();
}

void HWVImg::PlaceNaviArea() {
  const HLayoutInfoFile& layout = HLayoutInfoFile::Instance();
  AuxImaging::HAuxImagePara::Instance().SetNaviArea(
      true, layout.GetValue("Kavrin_ZOOM_NAVI_IMG_X"), layout.GetValue("Kavrin_ZOOM_NAVI_IMG_Y"),
      layout.GetValue("Kavrin_ZOOM_NAVI_IMG_WIDTH"), layout.GetValue("Kavrin_ZOOM_NAVI_IMG_HEIGHT"));
}

void HWVImg::StoreCineBlock(int32_t index, const void* block) {
  if ((index == 0 || index == 1) && block) std::memcpy(m_reviewBlocks[index], block, HImgIds::kCineBlockBytes);
}

void HWVImg::LoadCineBlock(int32_t index, void* out) const {
  if (!out) return;
  if (index == 0 || index == 1)
    std::memcpy(out, m_reviewBlocks[index], HImgIds::kCineBlockBytes);
  else
    HImg::LoadCineBlock(index, out);
}

void HWVImg::SetDispParaValue(HImgParaValue* value) {
  if (!value) return;
  m_paraRec.SetByParaId(value->paraId, value->value);
  PublishParaValue(value);
  switch (value->paraId) {
    case kWVPostProcMode.setTarget:
    case kWVPostProcMode.switchTarget:
    case kWVPostProcMode.indexTarget: ShowGrayMap(); break;
    default: break;
  }
}

void HWVImg::SetZoomOn(bool on) {
  m_paraRec.zoomOn = on ? 1 : 0;
  const HImgParaValue value{kZoomOnChange, 0, m_paraRec.zoomOn};
  PublishParaValue(&value);
}

void HWVImg::ShowGrayMap() {
  const HWVImgParaRec& r = m_paraRec;
  const std::array<uint32_t, 256> palette =
      m_pseudoColor->DisplayPalette(r.grayCurve, r.grayFirst, r.graySecond, r.pseudoColorOn != 0);
  HDscParamFacade::GetInstance()->SetWideViewGrayMap(palette);
}

void HWVImg::SetReferenceDisplay(const HBCDispParaRec& b) {
  HWVImgParaRec& r = m_paraRec;
  std::memcpy(r.grayCurve, b.grayCurve, sizeof r.grayCurve);
  r.grayFirst = b.grayFirst;
  r.graySecond = b.graySecond;
  r.graySelection = b.graySelection;
  // The tint's switch and map reach the record through the tint's report.
  m_pseudoColor->TakeStored({b.pseudoColorMap, b.pseudoColorOn != 0, b.graySelection, b.grayCurve, b.grayFirst,
                             b.graySecond});
  ShowGrayMap();
}

void HWVImg::ApplyGrayMap(const HWVImgParaRec& record) {
  HWVImgParaRec& r = m_paraRec;
  std::memcpy(r.grayCurve, record.grayCurve, sizeof r.grayCurve);
  r.grayFirst = record.grayFirst;
  r.graySecond = record.graySecond;
  r.graySelection = std::max(record.graySelection, 1);
  r.pseudoColorOn = record.pseudoColorOn;
  r.pseudoColorMap = record.pseudoColorMap;
  ShowGrayMap();
}

void HWVImg::StoreEngineState(const uint8_t* bytes, int32_t length) {
  m_paraRec.SetEngineState(bytes, length);
  m_paraRec.RefreshWorkingTraces();
  m_paraRec.CaptureStoredTraces();
}

void HWVImg::StoreEngineState() {
  const AuxImaging::HAuxImagePara& p = AuxImaging::HAuxImagePara::Instance();
  std::vector<uint8_t> blob(p.GetImageBlobSize());
  const size_t n = p.CopyImage(blob.data(), blob.size());
  StoreEngineState(n > 0 ? blob.data() : nullptr, static_cast<int32_t>(n));
}

void HWVImg::ApplyParaRec(const HWVImgParaRec* record) {
  if (!record) return;
  if (record != &m_paraRec) m_paraRec = *record;
  AuxImaging::HAuxImagePara& p = AuxImaging::HAuxImagePara::Instance();
  const HWVImgParaRec saved = m_paraRec;
  p.ClearPanorama();
  // Drawn in the image's place, wherever the engine's views stood.
  ApplyImageRect(GetRectX(), GetRectY(), GetRectWidth(), GetRectHeight());
  ApplyGrayMap(saved);
  m_axisSwitch->SetOn(saved.scaleDisplay != 0);
  const std::vector<uint8_t>& state = saved.EngineState();
  if (!state.empty()) p.SetImageBlob(state.data(), state.size());
  const float zoom = std::clamp(saved.zoomFactor, AuxImaging::HAuxImagePara::kMinZoom, AuxImaging::HAuxImagePara::kMaxZoom);
  p.SetZoom(zoom, 0);
  p.Rotate(saved.rotation % 360);
  // The offset is minus the pan.
  p.Pan(-saved.pan[0], -saved.pan[1]);
  for (int32_t i = 0; i < HWVImgParaRec::kTraces; ++i) {
    const HWVTrace& t = saved.StoredTrace(i);
    const bool whole = t.length > 0 && t.x.size() >= static_cast<size_t>(t.length) &&
                       t.y.size() >= static_cast<size_t>(t.length) && t.distance.size() >= static_cast<size_t>(t.length);
    if (whole)
      p.SetScale(i, t.length, t.x.data(), t.y.data(), t.distance.data());
    else
      p.SetScale(i, 0, nullptr, nullptr, nullptr);
  }
  HRealImgCmd::GetInstance().RedrawWideView();
  // The record keeps what the engine took; the views follow it.
  SetViewValue(kRotationMail, p.View(0).angle);
  PublishViewState();
  m_paraRec.RefreshWorkingTraces();
}

void HWVImg::StoreDispParaValue(HImgParaValue* value) {
  if (value) m_paraRec.SetByParaId(value->paraId, value->value);
}

void HWVImg::TakeOverBRecord(const HBCImgParaRec& b, float displayScale) {
  HWVImgParaRec& r = m_paraRec;
  WvCopyText(r.probeName, b.probeName);
  WvCopyText(r.freqText, b.bFreqText);
  r.probeId = b.probeId;
  r.probeType = b.probeType;
  r.acousticPower = b.acousticPower;
  std::memcpy(r.mitiValues, b.mitiValues, sizeof r.mitiValues);
  WvCopyText(r.mitiText, b.mitiText);
  r.frameRate = b.frameRate;
  r.depthValue = b.depthValue;
  r.gain = b.bGain;
  r.dynamic = b.bDynamic;
  r.imageProcessing = b.bIP;
  std::memcpy(r.pair2001, b.pair2001, sizeof r.pair2001);
  r.depthScale = b.depthScale;
  r.displayScale = displayScale;
  // A new panorama shows its curved scales as the system setting says now;
  // a stored one keeps its own (ApplyParaRec).
  if (m_axisSwitch) m_axisSwitch->ResetToDefault();
}

void HWVImg::SetViewValue(int32_t mailId, intptr_t data) {
  m_paraRec.SetByParaId(mailId, data);
  HImgParaValue value{mailId, 0, data};
  if (mailId == kRotationMail) value.value = WvShownAngle(static_cast<int32_t>(data));
  PublishParaValue(&value);
  const HImgParaValue changed{kViewChangedMail, 0, 0};
  PublishParaValue(&changed);
}

void HWVImg::SyncWithEngine() {
  const AuxImaging::HAuxViewPara& view = AuxImaging::HAuxImagePara::Instance().View(0);
  if (view.angle != m_paraRec.rotation) SetViewValue(kRotationMail, view.angle);
  if (view.panX != m_paraRec.pan[0] || view.panY != m_paraRec.pan[1]) {
    int32_t pan[2] = {view.panX, view.panY};
    SetViewValue(kPanMail, reinterpret_cast<intptr_t>(pan));
  }
  if (view.zoom != m_paraRec.zoomFactor) {
    float zoom = view.zoom;
    SetViewValue(kZoomMail, reinterpret_cast<intptr_t>(&zoom));
  }
}

void HWVImg::PublishViewState() {
  const AuxImaging::HAuxViewPara& view = AuxImaging::HAuxImagePara::Instance().View(0);
  if (view.angle != m_paraRec.rotation) SetViewValue(kRotationMail, view.angle);
  int32_t pan[2] = {view.panX, view.panY};
  SetViewValue(kPanMail, reinterpret_cast<intptr_t>(pan));
  float zoom = view.zoom;
  SetViewValue(kZoomMail, reinterpret_cast<intptr_t>(&zoom));
}

void HWVImg::ShowActualSize() {
  AuxImaging::HAuxImagePara::Instance().ActualSize();
  HRealImgCmd::GetInstance().RedrawWideView();
  PublishViewState();
  SendMail(kReconstructModeId, kActualSizeNotice, 1, 1);
}

void HWVImg::FitToWindow() {
  AuxImaging::HAuxImagePara::Instance().FitToView();
  HRealImgCmd::GetInstance().RedrawWideView();
  PublishViewState();
}

void HWVImg::RotateBy(int32_t degrees) {
  AuxImaging::HAuxImagePara& p = AuxImaging::HAuxImagePara::Instance();
  // The remainder keeps the sum's sign: 0 - 5 gives -5.
  const int32_t angle = (p.View(0).angle + degrees) % 360;
  if (p.Rotate(angle)) HRealImgCmd::GetInstance().RedrawWideView();
  SetViewValue(kRotationMail, p.View(0).angle);
}

void HWVImg::RotateByKey(HMessage& record) {
  switch (record.param & 0xFFFF) {
    case 0:
    case 2: RotateBy(-kRotateStep); return;
    case 1:
    case 3: RotateBy(kRotateStep); return;
    case kWvShownAngleQuery: record.result = WvShownAngle(m_paraRec.rotation); return;
    default: return;
  }
}

void HWVImg::OnMail(HMessage& record) {
  switch (record.mailId) {
    case kRotationMail:
    case kZoomMail:
    case kPanMail:
      SetViewValue(record.mailId, record.data);
      return;
    case kViewChangedMail: {
      const HImgParaValue changed{kViewChangedMail, 0, 0};
      PublishParaValue(&changed);
      return;
    }
    case IMG_MAIL_QUERY_PROXY:
      record.result = record.param == kWvOwnKind || record.param == kWvAnyKind
                          ? reinterpret_cast<intptr_t>(static_cast<HImgQueryProxy*>(m_queryProxy.get()))
                          : 0;
      return;
    case kRotateKeyMail: RotateByKey(record); return;
    case kActualSizeMail: ShowActualSize(); return;
    case kFitSizeMail: FitToWindow(); return;
    case kAxisSwitchMail: m_axisSwitch->OnMail(record); return;
    case kWVPostProcMode.numberMail:
    case kWVPostProcMode.indexMail:
    case kWVPostProcMode.switchMail: m_pseudoColor->OnMail(record); return;
    default:
      HImg::OnMail(record);
  }
}
