/*
 * Stores and copies growth-curve records. Both ways of copying a record go through TakeSlot for
 * each fetus, with switches for which parts to take, and histories are rebuilt by pushing item by
 * item into the target's ring.
 */
#include "zivudid/component/measure/HTrendData.h"

#include <algorithm>

void HTrendHistoryRing::Push(const HTrendHistoryItem& item) {
  if (m_size == Capacity()) {
    std::vector<HTrendHistoryItem> grown(m_items.size() * 2);
    // At still reads with the old capacity and head, so the copy must precede the swap.
    for (int32_t i = 0; i < m_size; ++i) grown[static_cast<size_t>(i)] = At(i);
    m_items.swap(grown);
    m_head = 0;
    m_tail = m_size;
  }
  m_items[static_cast<size_t>(m_tail)] = item;
  // After the 50th push the tail is back at 0, equal to the head; only m_size tells full from
  // empty.
  if (++m_tail == Capacity()) m_tail = 0;
  ++m_size;
}

const HTrendHistoryItem& HTrendHistoryRing::At(int32_t i) const {
  int32_t at = m_head + i;
  // One subtraction is enough, as head and i are each below the capacity.
  if (at >= Capacity()) at -= Capacity();
  return m_items[static_cast<size_t>(at)];
}

namespace {
void CopyHistory(const HTrendHistoryRing& from, HTrendHistoryRing& to) {
  // Clearing the target would otherwise empty the source too.
  if (&from == &to) return;
  to.Clear();
  for (int32_t i = 0; i < from.Size(); ++i) to.Push(from.At(i));
}

// The flags always; the value with its unit, its age and the earlier values
// as asked.
void TakeSlot(const HTrendFetusSlot& from, HTrendFetusSlot& to, bool value, bool age, bool history) {
  to.hasValue = from.hasValue;
  to.hasHistory = from.hasHistory;
  if (value) {
    to.value = from.value;
    to.unit = from.unit;
  }
  if (age) to.gaDays = from.gaDays;
  if (history) CopyHistory(from.history, to.history);
}
}  // namespace

HTrendData& HTrendData::operator=(const HTrendData& other) {
  if (this == &other) return *this;
  itemId = other.itemId;
  unit = other.unit;
  tableId = other.tableId;
  enabled = other.enabled;
  m_rowCount = other.m_rowCount;
  // A count of 0 or -1 is copied as it is, with no rows.
  m_rows = other.m_rowCount > 0 ? other.m_rows : std::vector<Row>{};
  hasRange = other.hasRange;
  gaKnown = other.gaKnown;
  fetusCount = other.fetusCount;
  for (size_t n = 0; n < slots.size(); ++n) {
    const HTrendFetusSlot& from = other.slots[n];
    TakeSlot(from, slots[n], from.hasValue, from.hasValue, from.hasHistory);
  }
  return *this;
}

void HTrendData::UpdateValuesFrom(const HTrendData& other) {
  fetusCount = other.fetusCount;
  for (size_t n = 0; n < slots.size(); ++n) TakeSlot(other.slots[n], slots[n], true, false, true);
}

float HTrendData::GetMaxStandardValue() const {
  float upper = -1, normal = -1;
  for (const Row& r : m_rows) {
    upper = std::max(upper, r[3]);
    normal = std::max(normal, r[2]);
  }
  return hasRange ? upper : normal;
}

void HTrendData::SetRows(std::vector<Row> rows) {
  // Counted before the move empties the argument; an empty table gives 0, not -1.
  m_rowCount = static_cast<int32_t>(rows.size());
  m_rows = std::move(rows);
}
