#include "zivudid/component/imaging/image/HImgQueryProxy.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "zivudid/application/UltraSys/SysCtrl/HDscCoefParam.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HBeGeomTransPara.h"
#include "zivudid/component/imaging/image/HImgParaRecordDop.h"
#include "zivudid/component/imaging/image/HImgParaRecordWV.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"

bool HImgQueryProxy::IsCineEmpty() const { return m_image->IsCineEmpty(); }
bool HImgQueryProxy::IsLive() const { return m_image->IsLive(); }
bool HImgQueryProxy::IsCurrent() const { return m_image->IsCurrent(); }
bool HImgQueryProxy::ShowsParameters() const { return m_image->IsShown(); }
int32_t HImgQueryProxy::GetRectX() const { return m_image->GetRectX(); }
int32_t HImgQueryProxy::GetRectY() const { return m_image->GetRectY(); }
int32_t HImgQueryProxy::GetRectHeight() const { return m_image->GetRectHeight(); }
int32_t HImgQueryProxy::GetRectWidth() const { return m_image->GetRectWidth(); }
int32_t HImgQueryProxy::GetImgId() const { return m_image->GetObjectId(); }
int32_t HImgQueryProxy::GetImgType() const { return m_image->GetImgType(); }
int32_t HImgQueryProxy::GetImgIndex() const { return m_image->GetImgIndex(); }
void HImgQueryProxy::LoadCineBlock(int32_t index, void* out) const { m_image->LoadCineBlock(index, out); }

HBCImgQueryProxy::HBCImgQueryProxy(const HBCImg* image) : HImgQueryProxy(image), m_bcImage(image) {}

int32_t HBCImgQueryProxy::GetProbeId() const {
  return static_cast<int16_t>(m_bcImage->GetParaRec().probeId);
}

uint8_t HBCImgQueryProxy::GetProbeType() const {
  return m_bcImage->GetParaRec().probeType;
}

int32_t HBCImgQueryProxy::GetAcousticPower() const {
  return m_bcImage->GetParaRec().acousticPower;
}

namespace {
template <class Record>
bool QueryMiti(const Record& record, HMitiRecord& out) {
  intptr_t address = reinterpret_cast<intptr_t>(&out);
  return record.Query(HImgParaRecord::kMitiQueryId, address);
}
}  // namespace

const char* HBCImgQueryProxy::GetProbeName() const { return m_bcImage->GetParaRec().probeName; }
bool HBCImgQueryProxy::GetMiTi(HMitiRecord& out) const { return QueryMiti(m_bcImage->GetParaRec(), out); }

bool HBCImgQueryProxy::QueryPara(int32_t queryId, intptr_t& out) const {
  if (m_bcImage->GetParaRec().Query(queryId, out)) return true;
  return m_bcImage->GetDispParaRec().Query(queryId, out);
}

int32_t HBCImgQueryProxy::GetScanShape() const {
  const bool trapezia = IsTrapezoid();
  switch (GetProbeType()) {
    case 0: return trapezia ? 2 : 1;
    case 1: return 0;
    case 2: return trapezia ? 0 : 1;
    default: return -1;
  }
}

namespace {
const HBCImgParaRec& Rec(const HBCImg* image) { return image->GetParaRec(); }
}  // namespace

int32_t HBCImgQueryProxy::GetDepth() const { return Rec(m_bcImage).depthLevel; }
float HBCImgQueryProxy::GetDepthValue() const { return Rec(m_bcImage).depthValue; }
float HBCImgQueryProxy::GetDepthScale() const { return Rec(m_bcImage).depthScale; }
int32_t HBCImgQueryProxy::GetConversionArea() const { return m_bcImage->GetConversionArea(); }
float HBCImgQueryProxy::GetGeomOffset() const { return Rec(m_bcImage).geomOffset; }
float HBCImgQueryProxy::GetProbeRadius() const { return Rec(m_bcImage).curvature; }
float HBCImgQueryProxy::GetZoomScale() const { return Rec(m_bcImage).scanZoomValue; }
int32_t HBCImgQueryProxy::GetLineCount() const { return Rec(m_bcImage).lineCount; }
float HBCImgQueryProxy::GetLinePitch() const { return Rec(m_bcImage).linePitch; }
float HBCImgQueryProxy::GetDensityValue() const { return Rec(m_bcImage).density; }
int32_t HBCImgQueryProxy::GetScanLineValue() const { return Rec(m_bcImage).feLine; }
float HBCImgQueryProxy::GetFrameRate() const { return Rec(m_bcImage).frameRate; }
float HBCImgQueryProxy::GetLinearWidth() const {
  return static_cast<float>(GetLineCount() - 7) * GetLinePitch() * GetDepthScale();
}
float HBCImgQueryProxy::GetScanSpan() const { return static_cast<float>(GetLineCount() - 1) * GetLinePitch(); }
float HBCImgQueryProxy::GetArcDepth() const {
  return static_cast<float>(std::cos(GetLineCount() * GetLinePitch() * 0.5) * GetProbeRadius());
}
int32_t HBCImgQueryProxy::GetBGain() const { return Rec(m_bcImage).bGain; }
int32_t HBCImgQueryProxy::GetShownGain() const {
  // The contrast scan mode: its pictures take the contrast gain.
  constexpr int32_t kContrastScanMode = 16;
  const HBCImgParaRec& r = Rec(m_bcImage);
  return r.scanMode == kContrastScanMode ? r.hemoGain : r.bGain;
}
int32_t HBCImgQueryProxy::GetBDynamic() const { return Rec(m_bcImage).bDynamic; }
int32_t HBCImgQueryProxy::GetBSteer() const { return Rec(m_bcImage).bSteer; }
int32_t HBCImgQueryProxy::GetBSteerDegrees() const {
  const HBCImgParaRec& r = Rec(m_bcImage);
  return HBCImg::BSteerDegrees(r.bSteer, r.probeId);
}
int32_t HBCImgQueryProxy::GetBProbeFrq() const { return Rec(m_bcImage).bFreqIndex; }
const char* HBCImgQueryProxy::GetBProbeFrqText() const { return Rec(m_bcImage).bFreqText; }
int32_t HBCImgQueryProxy::GetBFocusMask() const { return Rec(m_bcImage).bFocusMask; }
float HBCImgQueryProxy::GetBFocusPosition(int32_t k) const {
  if (k < 0 || k >= 4) return 0.0f;
  float depth = 0.0f;
  std::memcpy(&depth, &Rec(m_bcImage).focusPositions[k], sizeof depth);
  return std::isfinite(depth) ? depth : 0.0f;
}
float HBCImgQueryProxy::GetCFocusPosition() const { return Rec(m_bcImage).cFocusPosition; }
void HBCImgQueryProxy::GetBRange(int32_t& a, int32_t& b) const {
  a = Rec(m_bcImage).pair2001[0];
  b = Rec(m_bcImage).pair2001[1];
}
bool HBCImgQueryProxy::IsTrapezoid() const { return Rec(m_bcImage).trapezia != 0; }
bool HBCImgQueryProxy::IsScanZoom() const { return Rec(m_bcImage).scanZoom != 0; }
void HBCImgQueryProxy::GetDispLineRange(float& first, float& last) const {
  first = Rec(m_bcImage).bLineRange[0];
  last = Rec(m_bcImage).bLineRange[1];
}
void HBCImgQueryProxy::GetDispPointRange(int32_t& first, int32_t& last) const {
  first = Rec(m_bcImage).bPointRange[0];
  last = Rec(m_bcImage).bPointRange[1];
}
int32_t HBCImgQueryProxy::GetColorMode() const { return Rec(m_bcImage).colorMode; }
int32_t HBCImgQueryProxy::GetCGain() const { return Rec(m_bcImage).cGain; }
int32_t HBCImgQueryProxy::GetCSteer() const { return Rec(m_bcImage).cSteer; }
int32_t HBCImgQueryProxy::GetCSteerDegrees() const {
  const HBCImgParaRec& r = Rec(m_bcImage);
  return HBCImg::ColourSteerDegrees(r.cSteer, r.probeId);
}
int32_t HBCImgQueryProxy::GetColorLineCount() const { return Rec(m_bcImage).cLineCount; }
float HBCImgQueryProxy::GetColorLinePitch() const { return Rec(m_bcImage).cLinePitch; }
float HBCImgQueryProxy::GetColorScanSpan() const {
  return static_cast<float>(GetColorLineCount() - 1) * GetColorLinePitch();
}
float HBCImgQueryProxy::GetColorLinearWidth() const { return GetColorScanSpan() * GetDepthScale(); }
void HBCImgQueryProxy::GetCRange(int32_t& a, int32_t& b) const {
  a = Rec(m_bcImage).pair2002[0];
  b = Rec(m_bcImage).pair2002[1];
}
void HBCImgQueryProxy::GetColorLineRange(float& first, float& last) const {
  first = Rec(m_bcImage).cLineRange[0];
  last = Rec(m_bcImage).cLineRange[1];
}
void HBCImgQueryProxy::GetColorPointRange(int32_t& first, int32_t& last) const {
  first = Rec(m_bcImage).cPointRange[0];
  last = Rec(m_bcImage).cPointRange[1];
}
const uint8_t* HBCImgQueryProxy::GetGrayMap() const { return m_bcImage->GetDispParaRec().grayCurve; }
// The record's text field need not end in a NUL when it is full.
std::string HBCImgQueryProxy::GetCProbeFrqText() const {
  const char* text = Rec(m_bcImage).cFreqText;
  return std::string(text, strnlen(text, sizeof Rec(m_bcImage).cFreqText));
}
int32_t HBCImgQueryProxy::GetCWallFilter() const { return Rec(m_bcImage).cWallFilter; }
int32_t HBCImgQueryProxy::GetCIP() const { return Rec(m_bcImage).cIP; }
void HBCImgQueryProxy::GetColorVelocityRange(float& high, float& low) const {
  // The pair is {lowest, highest}.
  const float* v = m_bcImage->GetDispParaRec().velocity;
  high = v[1];
  low = v[0];
}
bool HBCImgQueryProxy::IsTeqOn() const { return Rec(m_bcImage).bTeq != 0; }
float HBCImgQueryProxy::GetGeomZoomScale() const { return m_bcImage->GetDispParaRec().zoomScale; }
bool HBCImgQueryProxy::IsGeomZoomed() const { return std::fabs(GetGeomZoomScale() - 1.0f) > 0.0001f; }
float HBCImgQueryProxy::GetImageZoomX() const { return 1.0f; }
float HBCImgQueryProxy::GetImageZoomY() const { return 1.0f; }

float HBCImgQueryProxy::GetPixelScale() const {
  if (!(GetDepthScale() > 0.0f)) {
    const int32_t area = GetConversionArea();
    if (area < 0 || area >= HDscCoefParam::kAreas) return 0.0f;
    const DscAreaParam& a = HDscCoefParam::GetInstance()->Area(area);
    if (!(a.m_PixelSize > 0.0f)) return 0.0f;
    // The scan image's rows fill the window's height, and the display zoom
    // shows a part of them over the whole window.
    const int32_t height = GetConversionWindow().Height();
    const double rows = height > 0 ? height / static_cast<double>(DSC_HEIGHT) : 1.0;
    const double zoom = a.m_ZoomX > 0.0f ? a.m_ZoomX : 1.0;
    return static_cast<float>(a.m_PixelSize / (rows * zoom));
  }
  const float divisor = GetGeomZoomScale() * GetImageZoomX() * GetImageZoomY();
  return divisor == 0.0f ? 0.0f : GetDepthScale() / divisor;
}

HViewRect HBCImgQueryProxy::GetConversionWindow() const {
  const int32_t index = GetConversionArea();
  if (index != GetImgIndex()) return HViewRect{GetRectX(), GetRectY(), GetRectX() + GetRectWidth(), GetRectY() + GetRectHeight()};
  HViewRect placed;
  HBeImgParam* block = HBeImgParam::GetInstance();
  if (const HBeImgRecord* r = block->GetRecord(index)) {
    HBeImgParamLock lock(block);
    placed = r->imageRect;
  }
  return placed;
}

int32_t HBCImgQueryProxy::GetZoomedHeight() const {
  return static_cast<int32_t>(GetImageZoomX() * static_cast<float>(kFullHeight));
}

int32_t HBCImgQueryProxy::GetCineFrameCount() const {
  const HImgCinePartition* partition = m_bcImage->GetCineObject();
  return partition ? partition->GetFrameValue() + 1 : 0;
}

uint8_t HBCImgQueryProxy::IsActive() const { return m_bcImage->IsActive() ? 1 : 0; }
const HPunctureShelfSpec* HBCImgQueryProxy::GetBracket() const {
  const HPunctureShelfSpec& b = m_bcImage->GetParaRec().Bracket();
  return b.probe == HPunctureShelfSpec::kNoProbe ? nullptr : &b;
}
bool HBCImgQueryProxy::IsGuideShown() const { return m_bcImage->GetDispParaRec().guideShown != 0; }
int32_t HBCImgQueryProxy::GetGuideDotSize() const { return std::clamp(m_bcImage->GetDispParaRec().guideStyle, 0, 2); }
float HBCImgQueryProxy::GetDisplayScale() const { return m_bcImage->GetDisplayScale(); }
bool HBCImgQueryProxy::IsDisplayZoomed() const {
  // A zoom over a scanned box is the scan zoom's.
  const HBeGeomTransPara* t = m_bcImage->GetGeomTrans();
  return t && t->GetRecord().values[HBeGeomTransPara::kZoomActive] != 0 && !IsScanZoom();
}
int32_t HBCImgQueryProxy::GetScreenShift() const {
  const HBeGeomTransPara* t = m_bcImage->GetGeomTrans();
  return t ? t->GetShift() : 0;
}

// ---- the time-line images ----

HMImgQueryProxy::HMImgQueryProxy(const HMImg* image) : HImgQueryProxy(image), m_mImage(image) {}

namespace {
const HMImgParaRec& Rec(const HMImg* image) { return image->GetParaRec(); }
template <class Image>
const auto& Rec(const Image* image) {
  return image->GetParaRec();
}
template <class Image>
const HDopDispParaRec& Disp(const Image* image) {
  return image->GetDispParaRec();
}
// The normal set's value in tissue mode 0, the tissue set's in mode 1,
// the fallback in any other.
template <class Image, class T>
T BySet(const Image* image, T normal, T tissue, T other) {
  switch (Disp(image).tdiMode) {
    case 0: return normal;
    case 1: return tissue;
    default: return other;
  }
}
}  // namespace

int32_t HMImgQueryProxy::GetProbeId() const { return Rec(m_mImage).probeId; }
uint8_t HMImgQueryProxy::GetProbeType() const { return Rec(m_mImage).probeType; }
int32_t HMImgQueryProxy::GetAcousticPower() const { return Rec(m_mImage).acousticPower; }
const char* HMImgQueryProxy::GetProbeName() const { return Rec(m_mImage).probeName; }
bool HMImgQueryProxy::GetMiTi(HMitiRecord& out) const { return QueryMiti(Rec(m_mImage), out); }
int32_t HMImgQueryProxy::GetSweepSpeed() const { return Rec(m_mImage).sweepSpeed; }
float HMImgQueryProxy::GetSweepTime() const { return static_cast<float>(Rec(m_mImage).SweepTime()); }
float HMImgQueryProxy::GetDepthValue() const { return Rec(m_mImage).depthValue; }
float HMImgQueryProxy::GetZoomStartDepth() const {
  const int32_t first = Rec(m_mImage).mPointRange[0];
  // The first point shown, in millimetres of the unzoomed depth.
  const float depthMm = 10.0f * GetDepthValue();
  return first > 0 && depthMm > 0 ? depthMm * static_cast<float>(first) / static_cast<float>(kFullHeight) : 0.0f;
}
float HMImgQueryProxy::GetZoomScale() const { return Rec(m_mImage).scanZoomValue; }
float HMImgQueryProxy::GetZoomFactor() const { return m_mImage->GetZoomFactor(); }
float HMImgQueryProxy::GetDisplayScale() const { return m_mImage->GetDisplayScale(); }
int32_t HMImgQueryProxy::GetMGain() const { return Rec(m_mImage).mGain; }
int32_t HMImgQueryProxy::GetMDynamic() const { return Rec(m_mImage).mDynamic; }
const char* HMImgQueryProxy::GetBProbeFrqText() const { return Rec(m_mImage).bFreqText; }
int32_t HMImgQueryProxy::GetMColorMode() const { return m_mImage->GetDispParaRec().colorModeValue; }
int32_t HMImgQueryProxy::GetColorMode() const { return Rec(m_mImage).colorMode; }
int32_t HMImgQueryProxy::GetCGain() const { return Rec(m_mImage).cGain; }
std::string HMImgQueryProxy::GetCProbeFrqText() const {
  const char* text = Rec(m_mImage).cFreqText;
  return std::string(text, strnlen(text, sizeof Rec(m_mImage).cFreqText));
}
int32_t HMImgQueryProxy::GetCIP() const { return Rec(m_mImage).cIP; }
int32_t HMImgQueryProxy::GetColorPrf() const {
  const HMImgParaRec& r = Rec(m_mImage);
  if (r.value2015 == 0) return 0;
  // In 64 bits: the front end's words may be large.
  const int64_t prf = int64_t{r.value2014} * 2048 / r.value2015;
  return static_cast<int32_t>(std::clamp<int64_t>(prf, int64_t{INT32_MIN}, int64_t{INT32_MAX}));
}
int32_t HMImgQueryProxy::GetColorWallFilterHz() const {
  const HMImgParaRec& r = Rec(m_mImage);
  // Without a setting of its own the trace reads the front end's wall filter
  // as the B/colour values do.
  if (r.wallFilterValue == 0) return r.cWallFilter;
  if (r.value1927 == 0) return 0;
  const double hz = static_cast<double>(GetColorPrf()) * r.wallFilterValue / (static_cast<double>(r.value1927) * 128.0);
  if (!std::isfinite(hz)) return 0;
  return static_cast<int32_t>(std::clamp(std::trunc(hz), -2147483648.0, 2147483647.0));
}
bool HMImgQueryProxy::GetTimeMark() const { return m_mImage->GetDispParaRec().timeMark != 0; }
float HMImgQueryProxy::GetFocusPosition() const { return Rec(m_mImage).focusPosition; }
float HMImgQueryProxy::GetColorFocusPosition() const { return Rec(m_mImage).cFocusPosition; }

template <class Image>
HDopImgQueryProxy<Image>::HDopImgQueryProxy(const Image* image) : HImgQueryProxy(image), m_dopImage(image) {}

template <class Image>
int32_t HDopImgQueryProxy<Image>::GetProbeId() const { return Rec(m_dopImage).probeId; }
template <class Image>
uint8_t HDopImgQueryProxy<Image>::GetProbeType() const { return Rec(m_dopImage).probeType; }
template <class Image>
int32_t HDopImgQueryProxy<Image>::GetAcousticPower() const { return Rec(m_dopImage).acousticPower; }
template <class Image>
const char* HDopImgQueryProxy<Image>::GetProbeName() const { return Rec(m_dopImage).probeName; }
template <class Image>
bool HDopImgQueryProxy<Image>::GetMiTi(HMitiRecord& out) const {
  return QueryMiti(Rec(m_dopImage), out);
}
template <class Image>
int32_t HDopImgQueryProxy<Image>::GetPrf() const { return Rec(m_dopImage).prf; }
template <class Image>
float HDopImgQueryProxy<Image>::GetSweepTime() const { return static_cast<float>(Rec(m_dopImage).SweepTime()); }
template <class Image>
const char* HDopImgQueryProxy<Image>::GetProbeFrqText() const { return Rec(m_dopImage).freqText; }
template <class Image>
int32_t HDopImgQueryProxy<Image>::GetWallFilterHz() const {
  const double hz = static_cast<double>(GetPrf()) * Rec(m_dopImage).wallFilterRatio;
  return std::isfinite(hz) && std::fabs(hz) < 2e9 ? static_cast<int32_t>(hz) : 0;
}
template <class Image>
float HDopImgQueryProxy<Image>::GetGatePos() const { return Rec(m_dopImage).gatePosition; }
template <class Image>
int32_t HDopImgQueryProxy<Image>::GetTdiMode() const { return Disp(m_dopImage).tdiMode; }
template <class Image>
int32_t HDopImgQueryProxy<Image>::GetBaseLine() const {
  return BySet(m_dopImage, Disp(m_dopImage).baseline, Disp(m_dopImage).tdiBaseline, 0);
}
template <class Image>
int32_t HDopImgQueryProxy<Image>::GetGain() const {
  return BySet(m_dopImage, Disp(m_dopImage).gain, Disp(m_dopImage).tdiGain, 0);
}
template <class Image>
bool HDopImgQueryProxy<Image>::IsReversed() const {
  return BySet<Image, uint8_t>(m_dopImage, Disp(m_dopImage).reverse, Disp(m_dopImage).tdiReverse, 0) != 0;
}
template <class Image>
int32_t HDopImgQueryProxy<Image>::GetAngle() const { return Disp(m_dopImage).angle; }
template <class Image>
bool HDopImgQueryProxy<Image>::GetTimeMark() const { return Disp(m_dopImage).timeMark != 0; }
template <class Image>
float HDopImgQueryProxy<Image>::GetVelocityMin() const { return Disp(m_dopImage).velocity[0]; }
template <class Image>
float HDopImgQueryProxy<Image>::GetVelocityMax() const { return Disp(m_dopImage).velocity[1]; }
template <class Image>
int32_t HDopImgQueryProxy<Image>::GetVelocityScale() const {
  const double larger = std::max(std::fabs(GetVelocityMin()), std::fabs(GetVelocityMax())) * 1000.0;
  return larger < 2e9 ? static_cast<int32_t>(larger) : 0;
}

template <class Image>
bool HDopImgQueryProxy<Image>::GetAutoCalc() const {
  return BySet<Image, uint8_t>(m_dopImage, Disp(m_dopImage).spectrumAuto, Disp(m_dopImage).tdiSpectrumAuto, 0) != 0;
}

template class HDopImgQueryProxy<HPwImg>;
template class HDopImgQueryProxy<HCwImg>;

float HPwImgQueryProxy::GetGateSize() const { return Rec(m_dopImage).gateSize; }
int32_t HPwImgQueryProxy::GetSteer() const { return Rec(m_dopImage).steer; }

int32_t HECGImgQueryProxy::GetEcgValue1907() const { return m_para.value1907; }
uint8_t HECGImgQueryProxy::GetEcgFlag1908() const { return m_para.flag1908; }
uint8_t HECGImgQueryProxy::GetDispFlag() const { return m_disp.display; }
uint8_t HECGImgQueryProxy::IsPhysioLamp() const { return m_disp.physioLamp; }
int32_t HECGImgQueryProxy::GetWinPos() const { return m_disp.windowPosition; }

// ---- the wide view ----

int32_t HWVImgQueryProxy::GetProbeId() const { return static_cast<int16_t>(m_rec.probeId); }
uint8_t HWVImgQueryProxy::GetProbeType() const { return m_rec.probeType; }
int32_t HWVImgQueryProxy::GetAcousticPower() const { return m_rec.acousticPower; }
const char* HWVImgQueryProxy::GetProbeName() const { return m_rec.probeName; }
float HWVImgQueryProxy::GetPixelScale() const {
  const float divisor = m_rec.displayScale * m_rec.zoomFactor;
  return divisor == 0.0f ? 0.0f : m_rec.depthScale / divisor;
}
float HWVImgQueryProxy::GetFrameRate() const { return m_rec.frameRate; }
float HWVImgQueryProxy::GetDepthValue() const { return m_rec.depthValue; }
int32_t HWVImgQueryProxy::GetBGain() const { return m_rec.gain; }
int32_t HWVImgQueryProxy::GetBDynamic() const { return m_rec.dynamic; }
int32_t HWVImgQueryProxy::GetBIP() const { return m_rec.imageProcessing; }
const char* HWVImgQueryProxy::GetProbeFrqText() const { return m_rec.freqText; }
float HWVImgQueryProxy::GetZoomFactor() const { return m_rec.zoomFactor; }
uint8_t HWVImgQueryProxy::IsZoomOn() const { return m_rec.zoomOn; }
uint8_t HWVImgQueryProxy::IsAxisShown() const { return m_rec.scaleDisplay; }
int32_t HWVImgQueryProxy::GetTraceLength(int32_t n) const {
  return n >= 0 && n < HWVImgParaRec::kTraces ? m_rec.WorkingTrace(n).length : 0;
}
bool HWVImgQueryProxy::GetTrace(int32_t n, int32_t count, int16_t* x, int16_t* y, int32_t* distance) const {
  if (n < 0 || n >= HWVImgParaRec::kTraces || !x || !y || !distance) return false;
  const HWVTrace& t = m_rec.WorkingTrace(n);
  if (count != t.length || count <= 0 || static_cast<size_t>(count) > t.x.size()) return false;
  std::copy_n(t.x.begin(), count, x);
  std::copy_n(t.y.begin(), count, y);
  std::copy_n(t.distance.begin(), count, distance);
  return true;
}
