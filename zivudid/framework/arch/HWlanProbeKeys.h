#pragma once
// The item ids that the wireless probe handles itself (its key table), and
// the record with which a key or a step reaches the probe terminal.
#include <cstdint>
#include <set>

// The probe terminal's parameter (of its set mail) that carries a key.
constexpr uint16_t WLAN_PROBE_KEY_CODE = 87;

// Handed to the probe terminal by address: a function item, its value and
// the input's action (a step: the action inc/dec and the direction).
struct HProbeKeyRecord {
  int32_t itemId;
  int32_t value;
  int16_t action;
};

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
