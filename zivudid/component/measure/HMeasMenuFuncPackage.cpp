/*
 * Keeps a fixed table of function items for the measurement menu and mirrors filled entries in the
 * shared item catalogue. A menu fills slots from the bottom and gives them up together, while
 * other items are added from the top and survive that reset. An item's id is its slot index plus
 * kFirstItem, so lookups by id index the table directly and the others scan it from the bottom.
 */
#include "zivudid/component/measure/HMeasMenuFuncPackage.h"

namespace {
// The manager's select mails: open a study or package, choose an entry,
// take a sub-item, select an item.
constexpr int32_t kSelectMails[] = {26373, 26375, 26399, 26435};
}  // namespace

HMeasMenuFuncPackage& HMeasMenuFuncPackage::Instance() {
  static HMeasMenuFuncPackage package;
  return package;
}

HMeasMenuFuncPackage::HMeasMenuFuncPackage() {
  items.reserve(kSlots);
  for (int32_t i = 0; i < kSlots; ++i) items.push_back(DefaultItem(i));
}

HFuncItem HMeasMenuFuncPackage::DefaultItem(int32_t index) const {
  HFuncItem item;
  item.id = kFirstItem + index;
  item.receiver = kReceiver;
  return item;
}

bool HMeasMenuFuncPackage::IsMenuItem(const HFuncItem& item) {
  for (int32_t m : kSelectMails)
    if (item.mail == m) return true;
  return false;
}

// Id and receiver come from the slot, not the record, and flag bit 0 is set whatever the record
// holds. An index outside the table is ignored.
void HMeasMenuFuncPackage::SetItem(const HFuncItem& record, int32_t index) {
  if (index < 0 || index >= kSlots) return;
  HFuncItem& item = items[static_cast<size_t>(index)];
  item.Set(kFirstItem + index, record.kind, record.spare, kReceiver, record.mail, record.stateMail, record.data,
           record.param, record.name.c_str(), static_cast<uint8_t>(record.flags | 1), record.help.c_str(),
           record.hasHelp);
  GetFuncItemCatalog().AddItem(item);
}

int32_t HMeasMenuFuncPackage::AddItem(const HFuncItem& record) {
  // The top never reaches into the slots a menu fills from the bottom.
  if (m_usedFromTop >= kSlots - m_used) return -1;
  // With 10 slots, the first call takes index 9 and the next 8; if the menu then holds 8 slots, a
  // third call gets -1.
  const int32_t index = kSlots - 1 - m_usedFromTop;
  SetItem(record, index);
  ++m_usedFromTop;
  return kFirstItem + index;
}

int32_t HMeasMenuFuncPackage::FindFuncItem(int32_t data) const {
  const HFuncItem* item = FindItemByData(data);
  return item ? item->id : kNoFunction;
}

const HFuncItem* HMeasMenuFuncPackage::FindItemByData(int32_t data) const {
  for (const HFuncItem& item : items)
    if (IsMenuItem(item) && item.data == data) return &item;
  return nullptr;
}

const HFuncItem* HMeasMenuFuncPackage::FindFuncItemByKey(int32_t data, uint16_t param) const {
  for (const HFuncItem& item : items)
    if (IsMenuItem(item) && item.data == data && item.param == param) return &item;
  return nullptr;
}

// An exact parameter match wins at once; otherwise the last item with the same data answers. With
// parameters 1 and 2 stored, asking for 3 gives the id of the item with 2.
int32_t HMeasMenuFuncPackage::FindFuncIdByKey(int32_t data, uint16_t param) const {
  int32_t last = kNoFunction;
  for (const HFuncItem& item : items) {
    if (!IsMenuItem(item) || item.data != data) continue;
    if (item.param == param) return item.id;
    last = item.id;
  }
  return last;
}

int32_t HMeasMenuFuncPackage::FindFuncIdBySelectData(int32_t data) const {
  for (const HFuncItem& item : items)
    if (item.mail == kSelectMails[0] && item.data == data) return item.id;
  return kNoFunction;
}

const HFuncItem* HMeasMenuFuncPackage::FindItemByMail(int32_t mail, int32_t data) const {
  for (const HFuncItem& item : items)
    if (item.mail == mail && item.data == data) return &item;
  return nullptr;
}

const HFuncItem* HMeasMenuFuncPackage::ItemOf(int32_t funcId) const {
  return IsSlotItem(funcId) ? &items[static_cast<size_t>(funcId - kFirstItem)] : nullptr;
}

int32_t HMeasMenuFuncPackage::FindFuncItemByObject(int32_t funcId) const {
  const HFuncItem* item = ItemOf(funcId);
  return item && IsMenuItem(*item) ? item->data : -1;
}

void HMeasMenuFuncPackage::SetItemFlags(int32_t funcId, uint8_t flags) {
  if (IsSlotItem(funcId)) items[static_cast<size_t>(funcId - kFirstItem)].flags = flags;
}

// Writes the new id into the caller's item too; when it returns -1 the item is untouched.
int32_t HMeasMenuFuncPackage::AddSlot(HFuncItem& item) {
  if (m_used >= kMenuSlots || m_used >= kSlots - m_usedFromTop) return -1;
  item.id = kFirstItem + m_used;
  items[static_cast<size_t>(m_used++)] = item;
  GetFuncItemCatalog().AddItem(item);
  return item.id;
}

void HMeasMenuFuncPackage::ResetSlots() {
  HFuncItemCatalog& catalogue = GetFuncItemCatalog();
  // Only the bottom slots are cleared, so ids handed out by AddItem stay valid. Pointers from
  // earlier lookups into these slots now see default items.
  for (int32_t i = 0; i < m_used; ++i) {
    catalogue.RemoveItem(kFirstItem + i);
    items[static_cast<size_t>(i)] = DefaultItem(i);
  }
  m_used = 0;
}
