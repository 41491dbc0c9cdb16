#pragma once
// The measurement menu's function items: which definition each starts.
#include <cstdint>
#include <map>

class HMeasMenuFuncPackage {
 public:
  static HMeasMenuFuncPackage& Instance();
  // The definition id bound to the function id; -1 for none.
  int32_t FindFuncItemByObject(int32_t funcId) const;
  void Bind(int32_t funcId, int32_t defId) { m_defs[funcId] = defId; }
  void Unbind(int32_t funcId) { m_defs.erase(funcId); }

 private:
  std::map<int32_t, int32_t> m_defs;
};
