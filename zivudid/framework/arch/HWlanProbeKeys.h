#pragma once
// The item ids that the wireless probe handles itself (its key table).
#include <cstdint>
#include <set>

class HWlanProbeKeys {
 public:
  static HWlanProbeKeys& Instance() {
    static HWlanProbeKeys keys;
    return keys;
  }
  bool Contains(int32_t itemId) const { return m_items.count(itemId) != 0; }
  void SetItems(std::set<int32_t> items) { m_items = std::move(items); }

 private:
  std::set<int32_t> m_items;
};

inline bool IsProbeKeyItem(int32_t itemId) { return HWlanProbeKeys::Instance().Contains(itemId); }
