#pragma once
// The measurement menu's function items. The pool holds 512 slots; slot n is
// the catalogue item 40961 + n, addressed to the measurement manager, and a
// study's menu fills them afresh each time it is built. Beside the pool, the
// touch panel's buttons bind their function ids to the definitions they start.
#include <cstdint>
#include <map>

class HFuncItem;

class HMeasMenuFuncPackage {
 public:
  static constexpr int32_t kFirstItem = 40961;
  static constexpr int32_t kSlots = 512;
  // A menu may take every slot but the last two.
  static constexpr int32_t kMenuSlots = kSlots - 2;

  static HMeasMenuFuncPackage& Instance();
  // The definition id bound to the function id; -1 for none.
  int32_t FindFuncItemByObject(int32_t funcId) const;
  void Bind(int32_t funcId, int32_t defId) { m_defs[funcId] = defId; }
  void Unbind(int32_t funcId) { m_defs.erase(funcId); }

  // Puts the item (its id is set here) into the next free slot and the
  // catalogue; -1 when the menu's slots are used up.
  int32_t AddSlot(HFuncItem& item);
  // Empties the slots and takes their items out of the catalogue.
  void ResetSlots();
  int32_t UsedSlots() const { return m_used; }
  static bool IsSlotItem(int32_t id) { return id >= kFirstItem && id < kFirstItem + kSlots; }

 private:
  std::map<int32_t, int32_t> m_defs;
  int32_t m_used = 0;
};
