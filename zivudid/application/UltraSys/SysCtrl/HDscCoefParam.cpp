#include "zivudid/application/UltraSys/SysCtrl/HDscCoefParam.h"

HDscCoefParam* HDscCoefParam::GetInstance() {
  static HDscCoefParam instance;
  return &instance;
}

void HDscCoefParam::Reset() {
  m_areas.fill(DscAreaParam{});
  m_reportedScale = 1.0f;
}

DscAreaParam& HDscCoefParam::Area(int32_t area) {
  if (area < 0 || area >= kAreas) {
    m_scratch = DscAreaParam{};
    return m_scratch;
  }
  return m_areas[static_cast<size_t>(area)];
}

void HDscCoefParam::SetScale(int32_t area, float scale) {
  Area(area).m_Scale = scale;
  if (area == 0) m_reportedScale = scale;
}
