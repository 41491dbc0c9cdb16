#pragma once
// What the touch panel needs of the measurement definitions and the
// measurement menu so far: a definition by its id with its property map,
// and the definition a measurement function item stands for.
#include <cstdint>
#include <map>
#include <memory>

// Property keys of a definition.
constexpr int32_t MEAS_PROP_START_THROUGH_UI = 1;

class HMeasDef {
 public:
  explicit HMeasDef(int32_t id) : m_id(id) {}
  int32_t GetId() const { return m_id; }
  // 0 for a key the definition does not have.
  int32_t GetProperty(int32_t key) const;
  void SetProperty(int32_t key, int32_t value) { m_properties[key] = value; }

 private:
  int32_t m_id;
  std::map<int32_t, int32_t> m_properties;
};

class HMeasDefManagerEx {
 public:
  static HMeasDefManagerEx& Instance();
  const HMeasDef* FindDef(int32_t id) const;
  HMeasDef& AddDef(int32_t id);
  void RemoveDef(int32_t id) { m_defs.erase(id); }

 private:
  std::map<int32_t, std::unique_ptr<HMeasDef>> m_defs;
};

// The measurement menu's function items: which definition each starts.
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
