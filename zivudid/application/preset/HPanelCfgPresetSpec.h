#pragma once
// Which functions are assigned to each assignable control-panel key and
// foot-switch pedal: an ordered list of (key, function ids) entries. Lookups
// by key use the first entry with that key.
#include <cstdint>
#include <vector>

constexpr int32_t NoPanelFunction = -10;

class HPanelCfgPresetSpec {
 public:
  class HPanelCfgSpec {
   public:
    HPanelCfgSpec() = default;
    HPanelCfgSpec(int32_t k, int32_t value) : key(k), values{value} {}
    bool operator==(const HPanelCfgSpec& o) const { return key == o.key && values == o.values; }
    bool operator!=(const HPanelCfgSpec& o) const { return !(*this == o); }
    void AddValue(int32_t value);
    bool HasValue(int32_t value) const;
    void RemoveValue(int32_t value);
    // False when old equals new or new is already held; else old (when held)
    // becomes new in its place and the answer is true.
    bool ReplaceValue(int32_t oldValue, int32_t newValue);

    int32_t key = 0;
    std::vector<int32_t> values;
  };

  bool operator==(const HPanelCfgPresetSpec& o) const { return m_entries == o.m_entries; }
  bool operator!=(const HPanelCfgPresetSpec& o) const { return !(*this == o); }
  int32_t Count() const { return static_cast<int32_t>(m_entries.size()); }
  void AddEntry(int32_t key, int32_t value) { m_entries.emplace_back(key, value); }
  void AddValue(int32_t key, int32_t value);
  HPanelCfgSpec* FindEntry(int32_t key);
  const HPanelCfgSpec* FindEntry(int32_t key) const;
  HPanelCfgSpec GetEntryAt(int32_t index) const;
  std::vector<int32_t> GetValues(int32_t key) const;
  int32_t GetValueCount(int32_t key) const;
  // Never lists keys for NoPanelFunction.
  std::vector<int32_t> GetKeysWithValue(int32_t value) const;
  int32_t TotalValueCount() const;
  void RemoveValue(int32_t key, int32_t value);
  // Without an entry for the key, one is appended with the new value (true).
  bool ReplaceValue(int32_t key, int32_t oldValue, int32_t newValue);
  void Clear() { m_entries.clear(); }
  const std::vector<HPanelCfgSpec>& Entries() const { return m_entries; }

 private:
  std::vector<HPanelCfgSpec> m_entries;
};
