// The time-line records and their accessors on HBeImgParam.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>

#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgCmd.h"

namespace {
bool Within(double v, double low, double high) { return std::isfinite(v) && v >= low && v <= high; }
}  // namespace

// A divisor of 0 or a coefficient past 1 would stop the noise reference
// from adapting or blow it up.
bool UsableTraceThresholds(const HRealDImgBePara& r) {
  bool ok = Within(r.ThSpec, 1e-9, 1e15) && Within(r.NoiseDecayCoef, 0, 0.999) && Within(r.NoiseThresh, 0, 1e6) &&
            Within(r.NoiseUpLimit, r.NoiseThresh, 1e6) && r.NoiseUpLimit > 0 && Within(r.NoiseGain, 1e-3, 1e3);
  for (int32_t i = 0; i < 3; ++i)
    ok = ok && Within(r.DownNoiseSNR[i], 0, 1e6) && Within(r.DownNoiseCoef[i], 1e-3, 1e3);
  return ok;
}

// A noise factor of 0 would pin the noise reference at 0.
bool UsableTraceFactors(const HRealDImgBePara& r) {
  return Within(r.Fn, 0.01, 1) && Within(r.PrevNoiseInit, 0, 1e15) && Within(r.PrevNoiseLimit, 1e-6, 1e12) &&
         Within(r.EdgeDispThreshold, 0, 1e3);
}

bool UsableTraceTaps(const float taps[3]) {
  const double sum = 2.0 * taps[0] + 2.0 * taps[1] + taps[2];
  return Within(taps[0], 0, 1) && Within(taps[1], 0, 1) && Within(taps[2], 0, 1) && sum > 0.9 && sum < 1.1;
}

namespace {
// The depth of a sample line as it comes: rows of a 480-row picture; a
// table entry that moves less than this is the same.
constexpr double kAmRows = 480.0;
constexpr float kAmTolerance = 0.0001f;

struct Records {
  HRealDImgBePara pw[kZivudidBeRecords];
  HRealDImgBePara cw[kZivudidBeRecords];
  HRealMImgBePara m[kMBeRecords];
  HRealCMImgBePara cm[kMBeRecords];
  HRealACMImgBePara acm;
  HRealAMImgBePara am;
  // Set once the start values are in: from then on a new PRF is passed on.
  std::atomic<bool> inited{false};
  Records() { Start(); }
  void Start();
};

Records& All() {
  static Records records;
  return records;
}

HRealDImgBePara* Pw(int32_t sn) { return sn >= 0 && sn < kZivudidBeRecords ? &All().pw[sn] : nullptr; }
HRealDImgBePara* Cw(int32_t sn) { return sn >= 0 && sn < kZivudidBeRecords ? &All().cw[sn] : nullptr; }
HRealMImgBePara* M(int32_t sn) { return sn >= 0 && sn < kMBeRecords ? &All().m[sn] : nullptr; }
HRealCMImgBePara* Cm(int32_t sn) { return sn >= 0 && sn < kMBeRecords ? &All().cm[sn] : nullptr; }
HRealACMImgBePara* Acm(int32_t sn) { return sn == 0 ? &All().acm : nullptr; }
HRealAMImgBePara* Am(int32_t sn) { return sn == 0 ? &All().am : nullptr; }

// The grey ramp: level i shown as grey (i, i, i).
void GreyRamp(uint32_t* map256) {
  for (uint32_t i = 0; i < 256; ++i) map256[i] = i | i << 8 | i << 16;
}

void ZivudidStart(HRealDImgBePara& r, double iqGain) {
  std::memset(&r, 0, sizeof r);
  GreyRamp(r.ColorMap);
  r.TraceRng = 3;
  r.BaseLine = 128;
  r.Fn = 0.072f;
  r.IQSpecGain = iqGain;
  r.ThSpec = 4.5;
  r.NoiseDecayCoef = 0.999;
  r.NoiseThresh = 8.0;
  r.NoiseUpLimit = 20.0;
  r.NoiseGain = 2.5;
  r.SmoothEdgeCoef[1] = 0.05f;
  r.SmoothEdgeCoef[2] = 0.9f;
}

void CopyFloats(float* to, int32_t capacity, const float* values, int32_t n) {
  if (values && n > 0) std::copy_n(values, std::min(n, capacity), to);
}

void SetPlayBack(HRealDImgBePara* r, int16_t kind, bool on) {
  if (!r) return;
  r->IsPlayBackSound = on;
  if (!on) HRealImgCmd::GetInstance().SetSound(kind, 0);
}

void SetProc(HRealDImgBePara* r, int16_t kind, bool on) {
  if (!r) return;
  r->ProcSound = on;
  if (!on && All().inited) HRealImgCmd::GetInstance().SetSound(kind, 0);
}

void SetPrfOf(HRealDImgBePara* r, int16_t kind, float prf) {
  if (!r) return;
  r->Prf = prf;
  if (All().inited) HRealImgCmd::GetInstance().SetPrf(kind, &r->Prf);
}

void Records::Start() {
  inited = false;
  for (HRealDImgBePara& r : pw) ZivudidStart(r, 0.3);
  for (HRealDImgBePara& r : cw) ZivudidStart(r, 0.0000112);
  for (HRealMImgBePara& r : m) {
    std::memset(&r, 0, sizeof r);
    // Until a grey map is chosen the trace shows its samples as they are.
    GreyRamp(r.ColorMap);
  }
  // Colour off; until a priority is set the flow shows over any echo.
  for (HRealCMImgBePara& r : cm) {
    std::memset(&r, 0, sizeof r);
    r.m_C_Priority_Th = 0xFF;
    r.CMDispEndDotNum = 479;
  }
  // Colour may show over the anatomical M strip until told otherwise.
  std::memset(&acm, 0, sizeof acm);
  acm.m_C_Priority_Th = 0xFF;
  acm.m_bColorOn = true;
  // The anatomical M strip: a zeroed line (taken under the imaging lock,
  // which the 2-D processing walks under), its grey as it is, 600 dots a
  // line (nothing told: not yet inited), a line every 8 ms over 50 frames a
  // second of picture 0, all its scan lines. The rest starts at zero.
  {
    HBaseImgParam* base = HBaseImgParam::GetInstance();
    base->Lock();
    std::fill_n(am.SampleDotCoord, HRealAMImgBePara::kDots, HAMSamplePoint{});
    base->Unlock();
  }
  GreyRamp(am.ColorMap);
  am.DisplayDotPerLine = 600;
  am.Interval = 8;
  am.BCineNum = 0;
  am.BFrameRate = 50.0f;
  am.BScanStartLineNo = 0;
  am.BScanEndLineNo = 255;
  am.m_PageRange = {0, 0};
  am.bReBuildCine = false;
  am.bFrmMode = false;
  std::fill_n(am.m_ColorSampleCoord, HRealAMImgBePara::kDots, HAMSamplePoint{});
  am.m_ColourStamp = 0;
  // The sound starts off for both kinds, and the time-line thread is told.
  SetPlayBack(&pw[0], kTimeLineKindPw, false);
  SetPlayBack(&cw[0], kTimeLineKindCw, false);
  inited = true;
}
}  // namespace

HRealDImgBePara* HBeImgParam::GetPwPara(int32_t sn) { return Pw(sn); }
HRealDImgBePara* HBeImgParam::GetCwPara(int32_t sn) { return Cw(sn); }
HRealMImgBePara* HBeImgParam::GetMPara(int32_t sn) { return M(sn); }
HRealCMImgBePara* HBeImgParam::GetCmPara(int32_t sn) { return Cm(sn); }

// The colour values a colour M record and the colour anatomical M record
// share, whichever of the two a caller names.
namespace {
int32_t RenderingModeOf(const HRealACMImgBePara* r) { return r ? r->ColorRenderingMode : 0; }
void SetRenderingModeOf(HRealACMImgBePara* r, int32_t mode) {
  if (r) r->ColorRenderingMode = mode;
}
int32_t DotsPerLineOf(const HRealACMImgBePara* r) { return r ? r->DisplayDotPerLine : 0; }
// Stored; once inited the time-line thread is told at once.
void SetDotsPerLineOf(HRealACMImgBePara* r, int32_t dots, int16_t kind, int16_t sn) {
  if (!r) return;
  r->DisplayDotPerLine = dots;
  if (All().inited) HRealImgCmd::GetInstance().SetDotsPerLine(kind, sn);
}
void SetDisplayDotsOf(HRealACMImgBePara* r, int32_t start, int32_t end) {
  if (!r) return;
  r->CMDispStartDotNum = start;
  r->CMDispEndDotNum = end;
}
void SetColorImgTypeOf(HRealACMImgBePara* r, int32_t type) {
  if (r) r->m_ColorImgType = type;
}
const uint8_t* ColorMap1DOf(const HRealACMImgBePara* r) { return r ? r->ColorMap : nullptr; }
void SetColorMap1DOf(HRealACMImgBePara* r, const void* source, int32_t bytes) {
  if (!r || !source || bytes <= 0) return;
  std::memcpy(r->ColorMap, source, static_cast<size_t>(std::min(bytes, HRealACMImgBePara::kColorMap1DBytes)));
}
const uint8_t* ColorMap2DOf(const HRealACMImgBePara* r) {
  return r ? r->ColorMap + HRealACMImgBePara::kColorMap1DBytes : nullptr;
}
void SetColorMap2DOf(HRealACMImgBePara* r, const void* source) {
  if (r && source)
    std::memcpy(r->ColorMap + HRealACMImgBePara::kColorMap1DBytes, source, HRealACMImgBePara::kColorMap2DBytes);
}
uint8_t PriorityThOf(const HRealACMImgBePara* r) { return r ? r->m_C_Priority_Th : 0; }
void SetPriorityThOf(HRealACMImgBePara* r, uint8_t threshold) {
  if (r) r->m_C_Priority_Th = threshold;
}
const uint8_t* PriorityOf(const HRealACMImgBePara* r) { return r ? r->m_bPriority : nullptr; }
void SetPriorityOf(HRealACMImgBePara* r, const uint8_t* bytes16) {
  if (r && bytes16) std::memcpy(r->m_bPriority, bytes16, sizeof r->m_bPriority);
}
bool MDisplayOf(const HRealACMImgBePara* r) { return r && r->m_bMDisplay; }
void SetMDisplayOf(HRealACMImgBePara* r, bool on) {
  if (r) r->m_bMDisplay = on;
}
}  // namespace

int32_t HBeImgParam::GetCmColorRenderingMode(int32_t sn) { return RenderingModeOf(Cm(sn)); }
void HBeImgParam::SetCmColorRenderingMode(int32_t sn, int32_t mode) { SetRenderingModeOf(Cm(sn), mode); }
int32_t HBeImgParam::GetCmDisplayDotPerLine(int32_t sn) { return DotsPerLineOf(Cm(sn)); }
void HBeImgParam::SetCmDisplayDotPerLine(int32_t sn, int32_t dots) {
  SetDotsPerLineOf(Cm(sn), dots, kTimeLineKindCm, static_cast<int16_t>(sn));
}
int32_t HBeImgParam::GetCmPostDotPerLine(int32_t sn) { return Cm(sn) ? Cm(sn)->m_nPostDotPerLine : 0; }
void HBeImgParam::SetCmPostDotPerLine(int32_t sn, int32_t dots) {
  if (Cm(sn)) Cm(sn)->m_nPostDotPerLine = dots;
}
void HBeImgParam::SetCmDisplayDots(int32_t sn, int32_t start, int32_t end) { SetDisplayDotsOf(Cm(sn), start, end); }
void HBeImgParam::GetCmDisplayDots(int32_t sn, int32_t* start, int32_t* end) {
  const HRealCMImgBePara* r = Cm(sn);
  const HImgRect rect = HBaseImgParam::GetMRect(sn);
  const int32_t h = rect.bottom - rect.top;
  if (start) *start = r ? r->CMDispStartDotNum * h / 480 : 0;
  if (end) *end = r ? r->CMDispEndDotNum * h / 480 : 0;
}
int32_t HBeImgParam::GetCmColorImgType(int32_t sn) { return Cm(sn) ? Cm(sn)->m_ColorImgType : 0; }
void HBeImgParam::SetCmColorImgType(int32_t sn, int32_t type) { SetColorImgTypeOf(Cm(sn), type); }
const uint8_t* HBeImgParam::GetCmColorMap1D(int32_t sn) { return ColorMap1DOf(Cm(sn)); }
void HBeImgParam::SetCmColorMap1D(int32_t sn, const void* source, int32_t bytes) {
  SetColorMap1DOf(Cm(sn), source, bytes);
}
const uint8_t* HBeImgParam::GetCmColorMap2D(int32_t sn) { return ColorMap2DOf(Cm(sn)); }
int32_t HBeImgParam::GetCmColorMap2DSize(int32_t) { return HRealACMImgBePara::kColorMap2DBytes; }
void HBeImgParam::SetCmColorMap2D(int32_t sn, const void* source) { SetColorMap2DOf(Cm(sn), source); }
uint8_t HBeImgParam::GetCmPriorityTh(int32_t sn) { return PriorityThOf(Cm(sn)); }
void HBeImgParam::SetCmPriorityTh(int32_t sn, uint8_t threshold) { SetPriorityThOf(Cm(sn), threshold); }
const uint8_t* HBeImgParam::GetCmPriority(int32_t sn) { return PriorityOf(Cm(sn)); }
void HBeImgParam::SetCmPriority(int32_t sn, const uint8_t* bytes16) { SetPriorityOf(Cm(sn), bytes16); }
bool HBeImgParam::GetCmMDisplay(int32_t sn) { return MDisplayOf(Cm(sn)); }
void HBeImgParam::SetCmMDisplay(int32_t sn, bool on) { SetMDisplayOf(Cm(sn), on); }
int32_t HBeImgParam::GetCmFSLevel(int32_t sn) { return Cm(sn) ? Cm(sn)->m_FSLevel : 0; }
void HBeImgParam::SetCmFSLevel(int32_t sn, int32_t level) {
  if (Cm(sn)) Cm(sn)->m_FSLevel = level;
}
void HBeImgParam::GetCmTdimMixer(int32_t sn, uint8_t* k, uint8_t* th1, uint8_t* th2) {
  const HRealCMImgBePara* r = Cm(sn);
  if (k) *k = r ? r->m_TDIM_Mixer_KValue : 0;
  if (th1) *th1 = r ? r->m_TDIM_Mixer_Th1 : 0;
  if (th2) *th2 = r ? r->m_TDIM_Mixer_Th2 : 0;
}
void HBeImgParam::SetCmTdimMixer(int32_t sn, uint8_t k, uint8_t th1, uint8_t th2) {
  if (HRealCMImgBePara* r = Cm(sn)) {
    r->m_TDIM_Mixer_KValue = k;
    r->m_TDIM_Mixer_Th1 = th1;
    r->m_TDIM_Mixer_Th2 = th2;
  }
}

HRealACMImgBePara* HBeImgParam::GetAcmPara(int32_t sn) { return Acm(sn); }
int32_t HBeImgParam::GetAcmColorRenderingMode(int32_t sn) { return RenderingModeOf(Acm(sn)); }
void HBeImgParam::SetAcmColorRenderingMode(int32_t sn, int32_t mode) { SetRenderingModeOf(Acm(sn), mode); }
int32_t HBeImgParam::GetAcmDisplayDotPerLine(int32_t sn) { return DotsPerLineOf(Acm(sn)); }
void HBeImgParam::SetAcmDisplayDotPerLine(int32_t sn, int32_t dots) {
  SetDotsPerLineOf(Acm(sn), dots, kTimeLineKindAm, 0);
}
void HBeImgParam::SetAcmDisplayDots(int32_t sn, int32_t start, int32_t end) { SetDisplayDotsOf(Acm(sn), start, end); }
void HBeImgParam::GetAcmDisplayDots(int32_t sn, int32_t* start, int32_t* end) {
  const HRealACMImgBePara* r = Acm(sn);
  if (start) *start = r ? r->CMDispStartDotNum : 0;
  if (end) *end = r ? r->CMDispEndDotNum : 0;
}
void HBeImgParam::SetAcmColorImgType(int32_t sn, int32_t type) { SetColorImgTypeOf(Acm(sn), type); }
const uint8_t* HBeImgParam::GetAcmColorMap1D(int32_t sn) { return ColorMap1DOf(Acm(sn)); }
void HBeImgParam::SetAcmColorMap1D(int32_t sn, const void* source, int32_t bytes) {
  SetColorMap1DOf(Acm(sn), source, bytes);
}
const uint8_t* HBeImgParam::GetAcmColorMap2D(int32_t sn) { return ColorMap2DOf(Acm(sn)); }
int32_t HBeImgParam::GetAcmColorMap2DSize(int32_t) { return HRealACMImgBePara::kColorMap2DBytes; }
void HBeImgParam::SetAcmColorMap2D(int32_t sn, const void* source) { SetColorMap2DOf(Acm(sn), source); }
uint8_t HBeImgParam::GetAcmPriorityTh(int32_t sn) { return PriorityThOf(Acm(sn)); }
void HBeImgParam::SetAcmPriorityTh(int32_t sn, uint8_t threshold) { SetPriorityThOf(Acm(sn), threshold); }
const uint8_t* HBeImgParam::GetAcmPriority(int32_t sn) { return PriorityOf(Acm(sn)); }
void HBeImgParam::SetAcmPriority(int32_t sn, const uint8_t* bytes16) { SetPriorityOf(Acm(sn), bytes16); }
bool HBeImgParam::GetAcmColorOn(int32_t sn) { return Acm(sn) && Acm(sn)->m_bColorOn; }
void HBeImgParam::SetAcmColorOn(int32_t sn, bool on) {
  if (Acm(sn)) Acm(sn)->m_bColorOn = on;
}
bool HBeImgParam::GetAcmMDisplay(int32_t sn) { return MDisplayOf(Acm(sn)); }
void HBeImgParam::SetAcmMDisplay(int32_t sn, bool on) { SetMDisplayOf(Acm(sn), on); }

HRealAMImgBePara* HBeImgParam::GetAmPara(int32_t sn) { return Am(sn); }
void HBeImgParam::LockAm(int32_t sn) {
  if (Am(sn)) Am(sn)->m_pLock->Lock();
}
void HBeImgParam::UnlockAm(int32_t sn) {
  if (Am(sn)) Am(sn)->m_pLock->Unlock();
}
void HBeImgParam::GetAmSampleDotCoord(int32_t sn, void* destination) {
  if (Am(sn) && destination) std::memcpy(destination, Am(sn)->SampleDotCoord, HRealAMImgBePara::kCoordBytes);
}
void HBeImgParam::SetAmSampleDotCoord(int32_t sn, const void* source) {
  if (Am(sn) && source) std::memmove(Am(sn)->SampleDotCoord, source, HRealAMImgBePara::kCoordBytes);
}
void HBeImgParam::GetAmColorSampleCoord(int32_t sn, void* destination) {
  if (Am(sn) && destination) std::memcpy(destination, Am(sn)->m_ColorSampleCoord, HRealAMImgBePara::kCoordBytes);
}
const HAMSamplePoint* HBeImgParam::GetAmColorSampleCoordPtr(int32_t sn) {
  return Am(sn) ? Am(sn)->m_ColorSampleCoord : nullptr;
}
void HBeImgParam::SetAmColorSampleCoord(int32_t sn, const void* source) {
  if (Am(sn) && source) std::memmove(Am(sn)->m_ColorSampleCoord, source, HRealAMImgBePara::kCoordBytes);
}
const uint32_t* HBeImgParam::GetAmColorMap(int32_t sn) { return Am(sn) ? Am(sn)->ColorMap : nullptr; }
void HBeImgParam::SetAmColorMap(int32_t sn, const uint32_t* map256) {
  if (Am(sn) && map256) std::copy_n(map256, 256, Am(sn)->ColorMap);
}
int32_t HBeImgParam::GetAmDisplayDotPerLine(int32_t sn) { return Am(sn) ? Am(sn)->DisplayDotPerLine : 0; }
void HBeImgParam::SetAmDisplayDotPerLine(int32_t sn, int32_t dots) {
  if (!Am(sn)) return;
  Am(sn)->DisplayDotPerLine = dots;
  if (All().inited) HRealImgCmd::GetInstance().SetDotsPerLine(kTimeLineKindAm, 0);
}
int32_t HBeImgParam::GetAmBCineNum(int32_t sn) { return Am(sn) ? Am(sn)->BCineNum : 0; }
void HBeImgParam::SetAmBCineNum(int32_t sn, int32_t image) {
  if (Am(sn)) Am(sn)->BCineNum = image;
}
float HBeImgParam::GetAmBFrameRate(int32_t sn) { return Am(sn) ? Am(sn)->BFrameRate : 0.0f; }
void HBeImgParam::SetAmBFrameRate(int32_t sn, float rate) {
  if (Am(sn)) Am(sn)->BFrameRate = rate;
}
int32_t HBeImgParam::GetAmInterval(int32_t sn) { return Am(sn) ? Am(sn)->Interval : 0; }
void HBeImgParam::SetAmInterval(int32_t sn, int32_t interval) {
  if (Am(sn)) Am(sn)->Interval = interval;
}
void HBeImgParam::GetAmScanLines(int32_t sn, uint16_t* start, uint16_t* end) {
  const HRealAMImgBePara* r = Am(sn);
  if (start) *start = r ? r->BScanStartLineNo : 0;
  if (end) *end = r ? r->BScanEndLineNo : 0;
}
void HBeImgParam::SetAmScanLines(int32_t sn, uint16_t start, uint16_t end) {
  if (HRealAMImgBePara* r = Am(sn)) {
    r->BScanStartLineNo = start;
    r->BScanEndLineNo = end;
  }
}
void HBeImgParam::ResetAMColorState() { ++All().am.m_ColourStamp; }
uint32_t HBeImgParam::GetAMColorStamp() { return All().am.m_ColourStamp; }

bool HBeImgParam::SetAmSampleLine(const HAMSamplePoint* points, int32_t n) {
  HRealAMImgBePara* r = Am(0);
  if (!r) return false;
  // The line's depth comes in rows of the 480-row picture; the table keeps
  // dots of the sampled picture's own lines.
  float dots = 512.0f;
  {
    HBeImgParam* block = GetInstance();
    HBeImgParamLock lock(block);
    if (const HBeImgRecord* b = block->GetRecord(r->BCineNum)) dots = b->bSamplesPerLine;
  }
  std::array<HAMSamplePoint, HRealAMImgBePara::kDots> table{};
  const int32_t count = points ? std::clamp(n, 0, HRealAMImgBePara::kDots) : 0;
  for (int32_t i = 0; i < count; ++i)
    table[static_cast<size_t>(i)] = {points[i].line,
                                     static_cast<float>(static_cast<double>(points[i].sample) * dots / kAmRows)};
  std::array<HAMSamplePoint, HRealAMImgBePara::kDots> held{};
  LockAm(0);
  GetAmSampleDotCoord(0, held.data());
  UnlockAm(0);
  bool same = true;
  for (size_t i = 0; i < table.size() && same; ++i)
    same = std::fabs(table[i].line - held[i].line) < kAmTolerance &&
           std::fabs(table[i].sample - held[i].sample) < kAmTolerance;
  if (same) return false;
  LockAm(0);
  SetAmSampleDotCoord(0, table.data());
  UnlockAm(0);
  HBaseImgParam::SetAmChanged(0, true);
  return true;
}

void HBeImgParam::ResetTimeLineRecords() { All().Start(); }

#define HAL_ZIVUDID_BE_DEFINE(F, T)                                     \
  T HBeImgParam::GetPw##F(int32_t sn) { return Pw(sn) ? Pw(sn)->F : T{}; } \
  void HBeImgParam::SetPw##F(int32_t sn, T value) {                       \
    if (Pw(sn)) Pw(sn)->F = value;                                        \
  }                                                                       \
  T HBeImgParam::GetCw##F(int32_t sn) { return Cw(sn) ? Cw(sn)->F : T{}; } \
  void HBeImgParam::SetCw##F(int32_t sn, T value) {                       \
    if (Cw(sn)) Cw(sn)->F = value;                                        \
  }
HAL_ZIVUDID_BE_FIELDS(HAL_ZIVUDID_BE_DEFINE)
#undef HAL_ZIVUDID_BE_DEFINE

#define HAL_ZIVUDID_BE_ARRAY(F, N)                                                          \
  const float* HBeImgParam::GetPw##F(int32_t sn) { return Pw(sn) ? Pw(sn)->F : nullptr; }  \
  void HBeImgParam::SetPw##F(int32_t sn, const float* values, int32_t n) {                 \
    if (Pw(sn)) CopyFloats(Pw(sn)->F, N, values, n);                                       \
  }                                                                                        \
  const float* HBeImgParam::GetCw##F(int32_t sn) { return Cw(sn) ? Cw(sn)->F : nullptr; }  \
  void HBeImgParam::SetCw##F(int32_t sn, const float* values, int32_t n) {                 \
    if (Cw(sn)) CopyFloats(Cw(sn)->F, N, values, n);                                       \
  }
HAL_ZIVUDID_BE_ARRAY(LogCoef, 6)
HAL_ZIVUDID_BE_ARRAY(DownNoiseSNR, 3)
HAL_ZIVUDID_BE_ARRAY(DownNoiseCoef, 3)
#undef HAL_ZIVUDID_BE_ARRAY

const float* HBeImgParam::GetPwSmoothEdgeCoef(int32_t sn) { return Pw(sn) ? Pw(sn)->SmoothEdgeCoef : nullptr; }
void HBeImgParam::SetPwSmoothEdgeCoef(int32_t sn, const float* values3) {
  if (Pw(sn)) CopyFloats(Pw(sn)->SmoothEdgeCoef, 3, values3, 3);
}
const float* HBeImgParam::GetCwSmoothEdgeCoef(int32_t sn) { return Cw(sn) ? Cw(sn)->SmoothEdgeCoef : nullptr; }
void HBeImgParam::SetCwSmoothEdgeCoef(int32_t sn, const float* values3) {
  if (Cw(sn)) CopyFloats(Cw(sn)->SmoothEdgeCoef, 3, values3, 3);
}

const uint32_t* HBeImgParam::GetPwColorMap(int32_t sn) { return Pw(sn) ? Pw(sn)->ColorMap : nullptr; }
void HBeImgParam::SetPwColorMap(int32_t sn, const uint32_t* map256) {
  if (Pw(sn) && map256) std::copy_n(map256, 256, Pw(sn)->ColorMap);
}
const uint32_t* HBeImgParam::GetCwColorMap(int32_t sn) { return Cw(sn) ? Cw(sn)->ColorMap : nullptr; }
void HBeImgParam::SetCwColorMap(int32_t sn, const uint32_t* map256) {
  if (Cw(sn) && map256) std::copy_n(map256, 256, Cw(sn)->ColorMap);
}

bool HBeImgParam::GetPwIsPlayBackSound(int32_t sn) { return Pw(sn) && Pw(sn)->IsPlayBackSound; }
void HBeImgParam::SetPwIsPlayBackSound(int32_t sn, bool on) { SetPlayBack(Pw(sn), kTimeLineKindPw, on); }
bool HBeImgParam::GetCwIsPlayBackSound(int32_t sn) { return Cw(sn) && Cw(sn)->IsPlayBackSound; }
void HBeImgParam::SetCwIsPlayBackSound(int32_t sn, bool on) { SetPlayBack(Cw(sn), kTimeLineKindCw, on); }
bool HBeImgParam::GetPwProcSound(int32_t sn) { return Pw(sn) && Pw(sn)->ProcSound; }
void HBeImgParam::SetPwProcSound(int32_t sn, bool on) { SetProc(Pw(sn), kTimeLineKindPw, on); }
bool HBeImgParam::GetCwProcSound(int32_t sn) { return Cw(sn) && Cw(sn)->ProcSound; }
void HBeImgParam::SetCwProcSound(int32_t sn, bool on) { SetProc(Cw(sn), kTimeLineKindCw, on); }
float HBeImgParam::GetPwPrf(int32_t sn) { return Pw(sn) ? Pw(sn)->Prf : 0.0f; }
void HBeImgParam::SetPwPrf(int32_t sn, float prf) { SetPrfOf(Pw(sn), kTimeLineKindPw, prf); }
float HBeImgParam::GetCwPrf(int32_t sn) { return Cw(sn) ? Cw(sn)->Prf : 0.0f; }
void HBeImgParam::SetCwPrf(int32_t sn, float prf) { SetPrfOf(Cw(sn), kTimeLineKindCw, prf); }

const uint32_t* HBeImgParam::GetMColorMap(int32_t sn) { return M(sn) ? M(sn)->ColorMap : nullptr; }
void HBeImgParam::SetMColorMap(int32_t sn, const uint32_t* map256) {
  if (M(sn) && map256) std::copy_n(map256, 256, M(sn)->ColorMap);
}
int32_t HBeImgParam::GetMDisplayDotPerLine(int32_t sn) { return M(sn) ? M(sn)->DisplayDotPerLine : 0; }
void HBeImgParam::SetMDisplayDotPerLine(int32_t sn, int32_t dots) {
  if (!M(sn)) return;
  M(sn)->DisplayDotPerLine = dots;
  if (All().inited) HRealImgCmd::GetInstance().SetDotsPerLine(kTimeLineKindM, sn);
}
void HBeImgParam::GetMDisplayDots(int32_t sn, int32_t* start, int32_t* end) {
  if (start) *start = M(sn) ? M(sn)->DisplayDotStart : 0;
  if (end) *end = M(sn) ? M(sn)->DisplayDotEnd : 0;
}
void HBeImgParam::SetMDisplayDots(int32_t sn, int32_t start, int32_t end) {
  if (!M(sn)) return;
  M(sn)->DisplayDotStart = start;
  M(sn)->DisplayDotEnd = end;
}
bool HBeImgParam::GetMImageEnhanceSwitch(int32_t sn) { return M(sn) && M(sn)->ImageEnhanceSwitch; }
void HBeImgParam::SetMImageEnhanceSwitch(int32_t sn, bool on) {
  if (M(sn)) M(sn)->ImageEnhanceSwitch = on;
}
const uint16_t* HBeImgParam::GetMImageEnhanceCoefTable(int32_t sn) {
  return M(sn) ? M(sn)->ImageEnhanceCoefTable : nullptr;
}
void HBeImgParam::SetMImageEnhanceCoefTable(int32_t sn, const void* source, int32_t bytes) {
  if (!M(sn) || !source || bytes <= 0) return;
  const auto n = std::min<size_t>(static_cast<size_t>(bytes), sizeof M(sn)->ImageEnhanceCoefTable);
  std::memcpy(M(sn)->ImageEnhanceCoefTable, source, n);
}
float HBeImgParam::GetMGain(int32_t sn) { return M(sn) ? M(sn)->Gain : 0.0f; }
void HBeImgParam::SetMGain(int32_t sn, float gain) {
  if (M(sn)) M(sn)->Gain = gain;
}
float HBeImgParam::GetMDynamicRange(int32_t sn) { return M(sn) ? M(sn)->DynamicRange : 0.0f; }
void HBeImgParam::SetMDynamicRange(int32_t sn, float range) {
  if (M(sn)) M(sn)->DynamicRange = range;
}
const uint16_t* HBeImgParam::GetMDynaRangeCoef(int32_t sn) { return M(sn) ? M(sn)->DynaRangeCoef : nullptr; }
void HBeImgParam::SetMDynaRangeCoef(int32_t sn, const uint16_t* values, int32_t n) {
  if (M(sn) && values && n > 0) std::copy_n(values, std::min(n, 256), M(sn)->DynaRangeCoef);
}
