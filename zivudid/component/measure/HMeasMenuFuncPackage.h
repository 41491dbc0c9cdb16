#pragma once
// The measurement menus' function items: a pool of 512 items, 40961 to
// 41472, each addressed to the measurement manager. A study's menu fills the
// slots from the bottom each time it is built; buttons added beside a menu
// (and the touch pad's measurement page) take items from the top. Lookups
// go both ways: a function id to the package, study or item it selects, and
// back.
#include <cstdint>
#include <vector>

#include "zivudid/framework/arch/HUICenter.h"

class HMeasMenuFuncPackage : public HFuncPackage {
 public:
  static constexpr int32_t kFirstItem = 40961;
  static constexpr int32_t kSlots = 512;
  static constexpr int32_t kTopId = kFirstItem + kSlots - 1;
  // A menu may take every slot but the last two.
  static constexpr int32_t kMenuSlots = kSlots - 2;
  // The answer of the id lookups that find nothing.
  static constexpr int32_t kNoFunction = 45057;
  static constexpr int32_t kReceiver = 2141;

  // The program's one pool; another one is only made to look at it alone.
  static HMeasMenuFuncPackage& Instance();
  static HMeasMenuFuncPackage& GetInstance() { return Instance(); }
  HMeasMenuFuncPackage();
  ~HMeasMenuFuncPackage() override = default;

  // Overwrites the item at the index (0..511) with the record's values; its
  // id stays 40961 + index, its receiver the manager and its flag bit 0 is
  // set. The catalogue takes it (replacing its item of that id).
  void SetItem(const HFuncItem& record, int32_t index);
  // The next item from the top, set as SetItem does; its id, or -1 when the
  // top has handed out every item.
  int32_t AddItem(const HFuncItem& record);
  int32_t GetLastAddedId() const { return kFirstItem + kSlots - m_usedFromTop; }
  int32_t GetUsedFromTop() const { return m_usedFromTop; }
  void ResetUsedFromTop() { m_usedFromTop = 0; }
  static int32_t GetTopId() { return kTopId; }
  static int32_t GetIdAt(int32_t index) { return kFirstItem + index; }

  // The id of the first menu item selecting the data; kNoFunction for none.
  int32_t FindFuncItem(int32_t data) const;
  const HFuncItem* FindItemByData(int32_t data) const;
  const HFuncItem* FindFuncItemByKey(int32_t data, uint16_t param) const;
  // The first menu item with the data and the parameter; without one, the
  // last menu item with the data; kNoFunction when none has the data.
  int32_t FindFuncIdByKey(int32_t data, uint16_t param) const;
  // The first item opening the study (or package) of the data.
  int32_t FindFuncIdBySelectData(int32_t data) const;
  const HFuncItem* FindItemByMail(int32_t mail, int32_t data) const;
  // What the menu item of the function id selects; -1 for none.
  int32_t FindFuncItemByObject(int32_t funcId) const;
  void SetItemFlags(int32_t funcId, uint8_t flags);
  const HFuncItem* ItemOf(int32_t funcId) const;

  // Puts the item (its id is set here) into the next free slot from the
  // bottom and the catalogue, as given; -1 when the menu's slots are used up
  // or the next one was handed out from the top.
  int32_t AddSlot(HFuncItem& item);
  // Empties the bottom slots and takes their items out of the catalogue.
  void ResetSlots();
  int32_t UsedSlots() const { return m_used; }
  static bool IsSlotItem(int32_t id) { return id >= kFirstItem && id < kFirstItem + kSlots; }
  // Whether the item is one of the manager's select commands (package,
  // study, item or choice).
  static bool IsMenuItem(const HFuncItem& item);

 private:
  HFuncItem DefaultItem(int32_t index) const;
  int16_t m_usedFromTop = 0;
  int32_t m_used = 0;
};
