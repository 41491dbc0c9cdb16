/*
 * Keeps one program-wide 256-entry display table; a null table is refused and leaves the one
 * already held in place.
 */
#include "zivudid/component/ultrasys/src/algorithm/widesweep/HWideViewParam.h"

HWideViewParam& HWideViewParam::Instance() {
  static HWideViewParam instance;
  return instance;
}

bool HWideViewParam::SetGrayMap(const uint32_t* table256) {
  if (!table256) return false;
  m_grayMap.assign(table256, table256 + 256);
  return true;
}

void HWideViewParam::Reset() {
  m_grayMap.clear();
  m_refreshCount = 0;
}
