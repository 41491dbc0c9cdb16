#pragma once
// A cursor over the rows the exam database read for one item and qualifier:
// finds a row by repetition and value slot, resolves the last, smallest and
// largest repetition, turns the current row into a typed value record, and
// appends the rows derived on the fly (the GA a size gives, its deviation
// and the due date that follows).
#include <cstdint>
#include <vector>

#include "zivudid/component/measure/HMeasRowData.h"

struct HDBIntData;
struct HDBFloatData;
struct HDBStrData;
struct HDBDateData;
struct HDBFloatListData;

// One measured value in a common unit and the position of its row.
struct VALUE_AND_INDEX {
  float value = 0;
  int32_t index = -1;
};

// The table id whose items date nothing: their GA is 0.
constexpr int32_t kObTableNoAge = 10374;

class HMeasRowCursor {
 public:
  // The rows stay the caller's; derived rows are appended to them.
  explicit HMeasRowCursor(std::vector<HMeasRowData>* rows) : m_rows(rows) {}

  // Makes the first row with the repetition and slot current. With no such
  // row: -2 takes the newest repetition of the slot (not for a computed
  // item), -7 and -6 of slot 0 build the largest and smallest value's copy.
  bool FindRow(int32_t resultNo, int32_t dataItemId);
  bool FindRowOfKind(int32_t dataItemId);
  int32_t GetPos() const { return m_pos; }
  const HMeasRowData& Current() const { return (*m_rows)[static_cast<size_t>(m_pos)]; }
  HMeasRowData& Current() { return (*m_rows)[static_cast<size_t>(m_pos)]; }

  // The first row of the repetition and slot, -1 for none.
  int32_t IndexOf(int32_t resultNo, int32_t dataItemId) const;
  bool IsRowFlagged(int32_t resultNo) const;
  // The repetition of the last stored row; 0 when there is none.
  int32_t GetLastIndex() const;
  // The category of the first row of a value; 18 when there is none.
  int32_t GetFirstCategory() const;
  bool HasIndex(int32_t resultNo) const;
  bool HasValues() const;
  void CollectIndexes(HMeasValueSlots& slots, int32_t capacity) const;
  // Every measured value converted to the unit (the first row's when 0).
  void CollectValues(std::vector<VALUE_AND_INDEX>& values, int32_t& unit) const;
  int32_t GetScanMode(int32_t resultNo) const;
  // The unit of repetition 0's value; 13000 when there is none.
  int32_t GetFirstUnit();

  // Typed reads of the current row after the lookup each names; the state
  // is 0 and nothing else written when the row is not there.
  void GetValueData(HDBFloatData& out, int32_t resultNo);
  void GetIntValueData(HDBIntData& out, int32_t resultNo);
  void GetIntValueDataNoUnit(HDBIntData& out, int32_t resultNo);
  void GetKind5Data(HDBIntData& out, int32_t resultNo);
  // Slots 1, 6 and 7 (the chosen table, selection and author).
  void GetKindValueData(HDBIntData& out, int32_t dataItemId);
  void GetTextData(HDBStrData& out, int32_t resultNo);
  void GetFloatListData(HDBFloatListData& out, int32_t resultNo);
  // The obstetric slots, derived first from the measured row and the
  // reference date (packed) when the rows lack them.
  void GetGaData(HDBIntData& out, int32_t resultNo, int32_t referenceDate);
  void GetSdData(HDBFloatData& out, int32_t resultNo, int32_t referenceDate);
  void GetEddData(HDBDateData& out, int32_t resultNo, int32_t referenceDate);

  void DeriveGaRows(int32_t referenceDate, int32_t resultNo);
  void DeriveEddRow(int32_t referenceDate, int32_t resultNo);
  // The GA and SD rows of a measured row (copies of it), the EDD row of a
  // GA row; the appended row is returned.
  HMeasRowData& AppendGaRow(const HMeasRowData& source, int32_t resultNo, int32_t ga);
  HMeasRowData& AppendSdRow(const HMeasRowData& source, int32_t resultNo, float sd);
  HMeasRowData& AppendEddRow(const HMeasRowData& source, int32_t resultNo, int32_t packedEdd);

 private:
  bool FindExact(int32_t resultNo, int32_t dataItemId);
  bool BuildExtreme(int32_t resultNo);

  std::vector<HMeasRowData>* m_rows;
  int32_t m_pos = 0;
};
