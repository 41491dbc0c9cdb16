#include "zivudid/component/measure/HMeasMenuFuncPackage.h"

#include "zivudid/framework/arch/HUICenter.h"

HMeasMenuFuncPackage& HMeasMenuFuncPackage::Instance() {
  static HMeasMenuFuncPackage package;
  return package;
}

int32_t HMeasMenuFuncPackage::FindFuncItemByObject(int32_t funcId) const {
  const auto it = m_defs.find(funcId);
  return it == m_defs.end() ? -1 : it->second;
}

int32_t HMeasMenuFuncPackage::AddSlot(HFuncItem& item) {
  if (m_used >= kMenuSlots) return -1;
  item.id = kFirstItem + m_used++;
  GetFuncItemCatalog().AddItem(item);
  return item.id;
}

void HMeasMenuFuncPackage::ResetSlots() {
  HFuncItemCatalog& catalogue = GetFuncItemCatalog();
  for (int32_t i = 0; i < m_used; ++i) catalogue.RemoveItem(kFirstItem + i);
  m_used = 0;
}
