// The time-line records and their accessors on HBeImgParam.
#include <algorithm>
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
struct Records {
  HRealDImgBePara pw[kZivudidBeRecords];
  HRealDImgBePara cw[kZivudidBeRecords];
  HRealMImgBePara m[kMBeRecords];
  HRealCMImgBePara cm[kMBeRecords];
  HRealAMImgDisplay am;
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

void ZivudidStart(HRealDImgBePara& r, double iqGain) {
  std::memset(&r, 0, sizeof r);
  for (uint32_t i = 0; i < 256; ++i) r.ColorMap[i] = i | i << 8 | i << 16;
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
    for (uint32_t i = 0; i < 256; ++i) r.ColorMap[i] = i | i << 8 | i << 16;
  }
  // Colour off; until a priority is set the flow shows over any echo.
  for (HRealCMImgBePara& r : cm) {
    std::memset(&r, 0, sizeof r);
    r.m_C_Priority_Th = 0xFF;
    r.CMDispEndDotNum = 479;
  }
  // The strip's grey shows as it is and colour may show until told otherwise.
  std::memset(&am, 0, sizeof am);
  for (uint32_t i = 0; i < 256; ++i) am.ColorMap[i] = i | i << 8 | i << 16;
  am.m_bColorOn = true;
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

int32_t HBeImgParam::GetCmColorRenderingMode(int32_t sn) { return Cm(sn) ? Cm(sn)->ColorRenderingMode : 0; }
void HBeImgParam::SetCmColorRenderingMode(int32_t sn, int32_t mode) {
  if (Cm(sn)) Cm(sn)->ColorRenderingMode = mode;
}
int32_t HBeImgParam::GetCmDisplayDotPerLine(int32_t sn) { return Cm(sn) ? Cm(sn)->DisplayDotPerLine : 0; }
void HBeImgParam::SetCmDisplayDotPerLine(int32_t sn, int32_t dots) {
  if (!Cm(sn)) return;
  Cm(sn)->DisplayDotPerLine = dots;
  if (All().inited) HRealImgCmd::GetInstance().SetDotsPerLine(10, static_cast<int16_t>(sn));
}
int32_t HBeImgParam::GetCmPostDotPerLine(int32_t sn) { return Cm(sn) ? Cm(sn)->m_nPostDotPerLine : 0; }
void HBeImgParam::SetCmPostDotPerLine(int32_t sn, int32_t dots) {
  if (Cm(sn)) Cm(sn)->m_nPostDotPerLine = dots;
}
void HBeImgParam::SetCmDisplayDots(int32_t sn, int32_t start, int32_t end) {
  if (!Cm(sn)) return;
  Cm(sn)->CMDispStartDotNum = start;
  Cm(sn)->CMDispEndDotNum = end;
}
void HBeImgParam::GetCmDisplayDots(int32_t sn, int32_t* start, int32_t* end) {
  const HRealCMImgBePara* r = Cm(sn);
  const HImgRect rect = HBaseImgParam::GetMRect(sn);
  const int32_t h = rect.bottom - rect.top;
  if (start) *start = r ? r->CMDispStartDotNum * h / 480 : 0;
  if (end) *end = r ? r->CMDispEndDotNum * h / 480 : 0;
}
const uint8_t* HBeImgParam::GetCmColorMap1D(int32_t sn) { return Cm(sn) ? Cm(sn)->ColorMap : nullptr; }
void HBeImgParam::SetCmColorMap1D(int32_t sn, const void* source, int32_t bytes) {
  if (!Cm(sn) || !source || bytes <= 0) return;
  std::memcpy(Cm(sn)->ColorMap, source, static_cast<size_t>(std::min(bytes, HRealCMImgBePara::kColorMap1DBytes)));
}
const uint8_t* HBeImgParam::GetCmColorMap2D(int32_t sn) {
  return Cm(sn) ? Cm(sn)->ColorMap + HRealCMImgBePara::kColorMap1DBytes : nullptr;
}
int32_t HBeImgParam::GetCmColorMap2DSize(int32_t) { return HRealCMImgBePara::kColorMap2DBytes; }
void HBeImgParam::SetCmColorMap2D(int32_t sn, const void* source) {
  if (Cm(sn) && source)
    std::memcpy(Cm(sn)->ColorMap + HRealCMImgBePara::kColorMap1DBytes, source, HRealCMImgBePara::kColorMap2DBytes);
}
uint8_t HBeImgParam::GetCmPriorityTh(int32_t sn) { return Cm(sn) ? Cm(sn)->m_C_Priority_Th : 0; }
void HBeImgParam::SetCmPriorityTh(int32_t sn, uint8_t threshold) {
  if (Cm(sn)) Cm(sn)->m_C_Priority_Th = threshold;
}
bool HBeImgParam::GetCmMDisplay(int32_t sn) { return Cm(sn) && Cm(sn)->m_bMDisplay; }
void HBeImgParam::SetCmMDisplay(int32_t sn, bool on) {
  if (Cm(sn)) Cm(sn)->m_bMDisplay = on;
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

const uint32_t* HBeImgParam::GetAmColorMap(int32_t sn) { return sn == 0 ? All().am.ColorMap : nullptr; }
void HBeImgParam::SetAmColorMap(int32_t sn, const uint32_t* map256) {
  if (sn == 0 && map256) std::copy_n(map256, 256, All().am.ColorMap);
}
bool HBeImgParam::GetAMColorAvailable() { return All().am.m_bColorOn; }
void HBeImgParam::SetAMColorAvailable(bool on) { All().am.m_bColorOn = on; }
void HBeImgParam::ResetAMColorState() { ++All().am.m_ColourStamp; }
uint32_t HBeImgParam::GetAMColorStamp() { return All().am.m_ColourStamp; }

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
