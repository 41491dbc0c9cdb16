#pragma once
// The two process-wide tables of the update machinery, keyed by component
// id (0xF000 up; result codes of the updaters stay below, so a result that
// is a component id names the component an update is incompatible with).
// The compatibility table holds what is installed of each component; the
// component table its three-letter code (the extension of its update files)
// and the message shown when an update for it is refused.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class HCompatibilityTable {
 public:
  static HCompatibilityTable& Instance();
  void SetValue(int32_t id, const std::string& text) { m_values[id] = text; }
  void SetProductText(const std::string& text) { m_product = text; }
  const std::string& GetProductText() const { return m_product; }
  // True when the id is set and its text equals one of the first count
  // texts of the list, whole and case-sensitive.
  bool Check(int32_t id, const std::vector<std::string>& list, int32_t count) const;
  bool Check(int32_t id, const std::vector<std::string>& list) const {
    return Check(id, list, static_cast<int32_t>(list.size()));
  }
  // Ascending ids, each with its installed text.
  const std::map<int32_t, std::string>& Values() const { return m_values; }
  void Clear() {
    m_values.clear();
    m_product.clear();
  }

 private:
  std::map<int32_t, std::string> m_values;
  std::string m_product;
};
using HUpdateConditionTable = HCompatibilityTable;

struct ComponentStrMsg {
  const char* code = nullptr;
  const char* message = nullptr;
};

class HComponentTable {
 public:
  static HComponentTable& Instance();
  // Empties the table; the texts are constants and stay.
  static void Destroy() { Instance().m_entries.clear(); }
  // The first entry of an id stays.
  void Add(int32_t id, const char* code, const char* message) { m_entries.emplace(id, ComponentStrMsg{code, message}); }
  bool FindById(int32_t id, std::string& code, std::string& message) const;
  // The first entry in ascending ids whose code begins with the given code:
  // the empty code names the first entry.
  bool FindByCode(const std::string& code, int32_t& id) const;
  void Clear() { m_entries.clear(); }

 private:
  std::map<int32_t, ComponentStrMsg> m_entries;
};
using HUpdateTypeTable = HComponentTable;

// The component ids this build knows by name.
enum HComponentId : int32_t {
  COMPONENT_UPG = 0xF000,
  COMPONENT_ECG = 0xF01E,
  COMPONENT_KUG = 0xF022,
  COMPONENT_F4D = 0xF054,
  COMPONENT_ARM = 0xF07F,
  COMPONENT_MON = 0xF084,
  COMPONENT_BTY = 0xF085,
  COMPONENT_FPD = 0xF089,
  COMPONENT_IMD = 0xF0F0,
  COMPONENT_GPD = 0xF0F1,
  COMPONENT_VDD = 0xF0F2,
  COMPONENT_GUD = 0xF0F3,
  COMPONENT_APD = 0xF0F4,
  COMPONENT_EXD = 0xF0F5,
  COMPONENT_PST = 0xF0F6,
  COMPONENT_DRD = 0xF0F7,
};

// Adds every component of the scanner, with its code and refusal message,
// to the component table.
void AddScannerComponents();
