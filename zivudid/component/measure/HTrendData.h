#pragma once
// One growth-curve item's record: the author's standard table (GA day,
// lower bound, normal value, upper bound per row) and, per fetus, the value
// of the running exam and the values of earlier exams, each at the GA it was
// measured at.
#include <array>
#include <cstdint>
#include <vector>

struct HTrendHistoryItem {
  float value = -1.0f;
  int32_t gaDays = 0;
  int32_t unit = 0;
  bool operator==(const HTrendHistoryItem&) const = default;
};

// Earlier values in the order they were pushed. It never drops an item: a
// full ring doubles its capacity.
class HTrendHistoryRing {
 public:
  static constexpr int32_t kInitialCapacity = 50;

  HTrendHistoryRing() : m_items(kInitialCapacity) {}
  void Push(const HTrendHistoryItem& item);
  void Clear() { m_head = m_tail = m_size = 0; }
  int32_t Size() const { return m_size; }
  int32_t Capacity() const { return static_cast<int32_t>(m_items.size()); }
  // Item i in push order, 0 <= i < Size().
  const HTrendHistoryItem& At(int32_t i) const;

 private:
  std::vector<HTrendHistoryItem> m_items;
  int32_t m_head = 0, m_tail = 0, m_size = 0;
};

struct HTrendFetusSlot {
  bool hasValue = false;
  bool hasHistory = false;
  float value = -1.0f;
  int32_t gaDays = 0;
  int32_t unit = 0;
  HTrendHistoryRing history;
};

class HTrendData;
// The report side's name of the same record: a chart and a worksheet cell
// draw what it holds.
using HGrowCurveData = HTrendData;

class HTrendData {
 public:
  static constexpr int32_t kFetusSlots = 15;
  static constexpr int32_t kDefaultTable = 10374;
  static constexpr int32_t kNoUnit = 13000;
  // GA in days, lower bound, normal value, upper bound.
  using Row = std::array<float, 4>;

  HTrendData() = default;
  HTrendData(const HTrendData& other) { *this = other; }
  // Takes the other's table and flags; a slot's value, GA and unit only when
  // the other slot has a value, its history only when it has one.
  HTrendData& operator=(const HTrendData& other);
  // Takes the other's fetus count and every slot's flags, value, unit and
  // history, whatever the flags; each slot keeps its own GA.
  void UpdateValuesFrom(const HTrendData& other);

  // The greatest upper bound (with a range), else the greatest normal value;
  // -1 without rows.
  float GetMaxStandardValue() const;

  void SetRows(std::vector<Row> rows);
  const std::vector<Row>& Rows() const { return m_rows; }
  // -1 until rows are given.
  int32_t RowCount() const { return m_rowCount; }

  int32_t itemId = -1;
  int32_t tableId = kDefaultTable;
  bool enabled = true;
  int32_t unit = kNoUnit;
  bool hasRange = false;
  bool gaKnown = false;
  int32_t fetusCount = 1;
  std::array<HTrendFetusSlot, kFetusSlots> slots;

 private:
  std::vector<Row> m_rows;
  int32_t m_rowCount = -1;
};
