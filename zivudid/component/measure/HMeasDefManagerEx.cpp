/*
 * Backs two process-wide registries, definitions by id and menu bindings by function id, whose
 * lookups report a miss as null, 0 or -1 and never insert.
 */
#include "zivudid/component/measure/HMeasDefManagerEx.h"

int32_t HMeasDef::GetProperty(int32_t key) const {
  const auto it = m_properties.find(key);
  return it == m_properties.end() ? 0 : it->second;
}

HMeasDefManagerEx& HMeasDefManagerEx::Instance() {
  static HMeasDefManagerEx manager;
  return manager;
}

const HMeasDef* HMeasDefManagerEx::FindDef(int32_t id) const {
  const auto it = m_defs.find(id);
  return it == m_defs.end() ? nullptr : it->second.get();
}

HMeasDef& HMeasDefManagerEx::AddDef(int32_t id) {
  auto& slot = m_defs[id];
  // Adding an id twice returns the same definition with its properties kept; only a new, empty
  // slot is filled.
  if (!slot) slot = std::make_unique<HMeasDef>(id);
  return *slot;
}

HMeasMenuFuncPackage& HMeasMenuFuncPackage::Instance() {
  static HMeasMenuFuncPackage package;
  return package;
}

int32_t HMeasMenuFuncPackage::FindFuncItemByObject(int32_t funcId) const {
  const auto it = m_defs.find(funcId);
  return it == m_defs.end() ? -1 : it->second;
}
