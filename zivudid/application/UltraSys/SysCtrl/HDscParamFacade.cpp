#include "zivudid/application/UltraSys/SysCtrl/HDscParamFacade.h"

#include <cfloat>
#include <cmath>
#include <type_traits>

#include "zivudid/application/UltraSys/SysCtrl/HDscCoefParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"

namespace {

void MarkChanged(int32_t area) {
  HDscCoefParam::GetInstance()->SetChanged(area, true);
  HDscCoefParam::GetInstance()->SetDirty(area, true);
}

// Values that only a real change may move; a float that moved by no more
// than its own rounding keeps the tables.
template <typename T>
void Store(int32_t area, T DscAreaParam::*field, T value) {
  T& current = HDscCoefParam::GetInstance()->Area(area).*field;
  if constexpr (std::is_floating_point_v<T>) {
    if (std::fabs(static_cast<double>(current) - value) <= FLT_EPSILON) return;
  } else {
    if (current == value) return;
  }
  current = value;
  MarkChanged(area);
}

// Lengths that are compared bit for bit: a depth or spacing step is never
// below the float's own rounding.
void StoreExact(int32_t area, float DscAreaParam::*field, float value) {
  float& current = HDscCoefParam::GetInstance()->Area(area).*field;
  if (current == value) return;
  current = value;
  MarkChanged(area);
}

void StoreTriple(int32_t area, float (DscAreaParam::*field)[3], const float values[3]) {
  float* current = HDscCoefParam::GetInstance()->Area(area).*field;
  for (int32_t i = 0; i < 3; ++i) current[i] = values[i];
  MarkChanged(area);
}

}  // namespace

HDscParamFacade* HDscParamFacade::GetInstance() {
  static HDscParamFacade instance;
  return &instance;
}

void HDscParamFacade::SetBGeometry(int32_t area, int16_t kind) { Store(area, &DscAreaParam::m_BGeometry, int32_t{kind}); }
void HDscParamFacade::SetCGeometry(int32_t area, int16_t kind) { Store(area, &DscAreaParam::m_CGeometry, int32_t{kind}); }
void HDscParamFacade::SetRadius(int32_t area, float value) {
  Store(area, &DscAreaParam::m_BRadius, value);
  Store(area, &DscAreaParam::m_CRadius, value);
}
void HDscParamFacade::SetRadii(int32_t area, const float values[3]) { StoreTriple(area, &DscAreaParam::m_Radii, values); }
void HDscParamFacade::SetLinePitch(int32_t area, const float values[3]) {
  StoreTriple(area, &DscAreaParam::m_LinePitch, values);
}
void HDscParamFacade::SetBHalfSpan(int32_t area, float span) { Store(area, &DscAreaParam::m_BHalfSpan, span * 0.5f); }
void HDscParamFacade::SetCHalfSpan(int32_t area, float span) { Store(area, &DscAreaParam::m_CHalfSpan, span * 0.5f); }
void HDscParamFacade::SetBWidth(int32_t area, float value) { Store(area, &DscAreaParam::m_BWidth, value); }
void HDscParamFacade::SetCWidth(int32_t area, float value) { Store(area, &DscAreaParam::m_CWidth, value); }
void HDscParamFacade::SetBLineCount(int32_t area, int16_t count) { Store(area, &DscAreaParam::m_BLineCount, count); }
void HDscParamFacade::SetCLineCount(int32_t area, int16_t count) { Store(area, &DscAreaParam::m_CLineCount, count); }
void HDscParamFacade::SetCSampleCount(int32_t area, int16_t count) {
  Store(area, &DscAreaParam::m_CSampleCount, count);
}
void HDscParamFacade::SetBSampleSpacing(int32_t area, float value) {
  StoreExact(area, &DscAreaParam::m_BSampleSpacing, value);
}
void HDscParamFacade::SetCSampleSpacing(int32_t area, float value) {
  StoreExact(area, &DscAreaParam::m_CSampleSpacing, value);
}
void HDscParamFacade::SetBStartDepth(int32_t area, float value) { StoreExact(area, &DscAreaParam::m_BStartDepth, value); }
void HDscParamFacade::SetCStartDepth(int32_t area, float value) { StoreExact(area, &DscAreaParam::m_CStartDepth, value); }
void HDscParamFacade::SetFaceOffset(int32_t area, float value) { StoreExact(area, &DscAreaParam::m_FaceOffset, value); }
void HDscParamFacade::SetPixelSize(int32_t area, float value) { StoreExact(area, &DscAreaParam::m_PixelSize, value); }
void HDscParamFacade::SetScale(int32_t area, float value) {
  const float before = HDscCoefParam::GetInstance()->Area(area).m_Scale;
  if (std::fabs(static_cast<double>(before) - value) <= FLT_EPSILON) return;
  HDscCoefParam::GetInstance()->SetScale(area, value);
  MarkChanged(area);
}
void HDscParamFacade::SetStartCircleShift(int32_t area, float value) {
  StoreExact(area, &DscAreaParam::m_StartCircleShift, value);
}

void HDscParamFacade::SetBSampleCount(int32_t area, int32_t count) {
  HBeImgRecord* r = HBeImgParam::GetInstance()->GetRecord(area);
  if (!r || r->bSamplesPerLine == count) return;
  HBeImgParamLock lock(HBeImgParam::GetInstance());
  r->bSamplesPerLine = static_cast<uint16_t>(count);
  MarkChanged(area);
}
