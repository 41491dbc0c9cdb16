#include "zivudid/component/measure/HMeasMenuFuncPackage.h"

HMeasMenuFuncPackage& HMeasMenuFuncPackage::Instance() {
  static HMeasMenuFuncPackage package;
  return package;
}

int32_t HMeasMenuFuncPackage::FindFuncItemByObject(int32_t funcId) const {
  const auto it = m_defs.find(funcId);
  return it == m_defs.end() ? -1 : it->second;
}
