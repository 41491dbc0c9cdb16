/*
 * Works as a cursor over a row vector that belongs to the caller: a lookup moves m_pos, and the
 * typed getters then fill a record from the current row. A lookup that fails leaves the position
 * where it was, so its answer has to be checked before Current is used. Largest and smallest
 * values, and a GA, deviation or due date the rows lack, are appended to the same vector, where
 * later lookups find them like stored rows. Appending can move the rows in memory, which is why
 * the code keeps positions and copies a source row before it appends.
 */
#include "zivudid/component/measure/HMeasRowCursor.h"

#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/model/HGACalculator.h"
#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/model/HMeasUnitDisplay.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/commontool/HUnits.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"

namespace {
constexpr int32_t kNoUnit = 13000;
// The mark in valid of the GA, deviation and due date rows appended here; as it is not 0, the
// getters take such a row as present.
constexpr int32_t kDerivedValid = 3;

// A packed date is year * 65536 + month * 256 + day; month 5 and day 20 fill the low 16 bits with
// 5 * 256 + 20 = 1300.
bool IsValidPackedDate(int32_t d) { return HDate::IsValidYMD(d / 65536, (d / 256) % 256, d % 256); }

int32_t Truncated(float v) {
  // The range is checked before the cast because casting a float outside it is undefined. The
  // upper bound is exclusive, as 2147483647 itself is no float value. NaN fails both comparisons
  // and gives 0.
  return v >= -2147483648.0f && v < 2147483648.0f ? static_cast<int32_t>(v) : 0;
}

// The exact integer of a row: integer kinds keep it beside the float.
int32_t IntegerOf(const HMeasRowData& row) {
  // The float is used only when the integer is 0 and the number is not: number 38.7 with integer 0
  // gives 38.
  return row.integer != 0 || row.number == 0 ? row.integer : Truncated(row.number);
}
}  // namespace

int32_t HMeasRowCursor::IndexOf(int32_t resultNo, int32_t dataItemId) const {
  for (size_t i = 0; i < m_rows->size(); ++i)
    if ((*m_rows)[i].resultNo == resultNo && (*m_rows)[i].dataItemId == dataItemId) return static_cast<int32_t>(i);
  return -1;
}

bool HMeasRowCursor::FindExact(int32_t resultNo, int32_t dataItemId) {
  const int32_t i = IndexOf(resultNo, dataItemId);
  if (i < 0) return false;
  m_pos = i;
  return true;
}

bool HMeasRowCursor::FindRow(int32_t resultNo, int32_t dataItemId) {
  // An exact row wins for the special codes as well, so a stored row of that code, or an extreme
  // built earlier, is taken before anything is resolved or built.
  if (FindExact(resultNo, dataItemId)) return true;
  if (resultNo == MEAS_RESULT_LAST) {
    if (m_rows->empty()) return false;
    // A computed item has no repetitions of its own to take the newest of.
    const HBaseMeasItemDefEx* def = HMeasPoolDefEx::GetInstance()->FindItemDef(m_rows->front().dataId);
    // The rows belong to one item, so the first row's id stands for all of them. An item without a
    // definition is not refused.
    if (def && (def->GetType() & MEAS_KIND_CALC)) return false;
    // The newest is the last matching row in the list, not the highest number: repetitions
    // standing in the order 1, 2, 0 give 0. Negative repetitions are special rows and are passed
    // over.
    for (size_t i = m_rows->size(); i-- > 0;)
      if ((*m_rows)[i].resultNo >= 0 && (*m_rows)[i].dataItemId == dataItemId) {
        m_pos = static_cast<int32_t>(i);
        return true;
      }
    return false;
  }
  // Extremes exist for the measured value in slot 0 only; for another slot the lookup fails.
  if ((resultNo == MEAS_RESULT_MAX || resultNo == MEAS_RESULT_MIN) && dataItemId == 0) return BuildExtreme(resultNo);
  return false;
}

// The repetition is ignored, so the first row of the slot wins.
bool HMeasRowCursor::FindRowOfKind(int32_t dataItemId) {
  for (size_t i = 0; i < m_rows->size(); ++i)
    if ((*m_rows)[i].dataItemId == dataItemId) {
      m_pos = static_cast<int32_t>(i);
      return true;
    }
  return false;
}

bool HMeasRowCursor::BuildExtreme(int32_t resultNo) {
  std::vector<VALUE_AND_INDEX> values;
  int32_t unit = 0;
  CollectValues(values, unit);
  if (values.empty()) return false;
  const bool largest = resultNo == MEAS_RESULT_MAX;
  float best = largest ? -99999.99f : 99999.9f;
  // Starting at the first value means a row is returned even when no value passes the range check
  // below.
  int32_t chosen = values.front().index;
  for (const VALUE_AND_INDEX& v : values) {
    // An implausible value (a unit mix-up, an empty caliper) is never the
    // answer unless nothing else is there.
    if (!IsValueInUnitRange(v.value, unit)) continue;
    if (largest ? v.value > best : v.value < best) {
      best = v.value;
      chosen = v.index;
    }
  }
  // Copied before push_back, which may move the vector's storage. The copy keeps its own unit and
  // number; the common unit served only the comparison. With plausible values 3.1, 3.4 and 3.2 at
  // repetitions 0 to 2, asking for the largest appends repetition 1's row under -7.
  HMeasRowData copy = (*m_rows)[static_cast<size_t>(chosen)];
  copy.resultNo = resultNo;
  m_rows->push_back(copy);
  m_pos = static_cast<int32_t>(m_rows->size() - 1);
  return true;
}

// Looks only at the slot 0 row and does not move the cursor; a missing row counts as not flagged.
bool HMeasRowCursor::IsRowFlagged(int32_t resultNo) const {
  const int32_t i = IndexOf(resultNo, 0);
  return i >= 0 && (*m_rows)[static_cast<size_t>(i)].edit != 0;
}

// 0 is also the answer when the last row is repetition 0; HasIndex tells the two cases apart.
int32_t HMeasRowCursor::GetLastIndex() const {
  for (size_t i = m_rows->size(); i-- > 0;)
    if ((*m_rows)[i].resultNo >= 0) return (*m_rows)[i].resultNo;
  return 0;
}

int32_t HMeasRowCursor::GetFirstCategory() const {
  for (const HMeasRowData& r : *m_rows)
    if (r.resultNo >= MEAS_RESULT_LAST) return r.category;
  return 18;
}

bool HMeasRowCursor::HasIndex(int32_t resultNo) const {
  for (const HMeasRowData& r : *m_rows)
    if (r.resultNo == resultNo) return true;
  return false;
}

bool HMeasRowCursor::HasValues() const {
  for (const HMeasRowData& r : *m_rows)
    if (r.resultNo >= MEAS_RESULT_LAST || r.resultNo == MEAS_RESULT_DEFAULT) return true;
  return false;
}

void HMeasRowCursor::CollectIndexes(HMeasValueSlots& slots, int32_t capacity) const {
  // The capacity comes first because UseSlot refuses numbers at or above it. The rows are then
  // used in list order, so the last one stands as the most recently used.
  slots.SetSlotCapacity(capacity);
  for (const HMeasRowData& r : *m_rows)
    if (r.dataItemId == 0 && r.resultNo >= 0) slots.UseSlot(r.resultNo);
}

void HMeasRowCursor::CollectValues(std::vector<VALUE_AND_INDEX>& values, int32_t& unit) const {
  for (size_t i = 0; i < m_rows->size(); ++i) {
    const HMeasRowData& r = (*m_rows)[i];
    if (r.dataItemId != 0 || r.resultNo < 0) continue;
    // A caller's 0 is replaced by the first measured row's unit and handed back, so the caller
    // knows what the values are in.
    if (unit == 0) unit = r.unit;
    // The index is the row's position in the vector, not its repetition; BuildExtreme uses it to
    // fetch the row.
    values.push_back({ConvertUnit(r.unit, r.number, unit), static_cast<int32_t>(i)});
  }
}

int32_t HMeasRowCursor::GetScanMode(int32_t resultNo) const {
  const int32_t i = IndexOf(resultNo, 0);
  return i < 0 ? -1 : (*m_rows)[static_cast<size_t>(i)].scanMode;
}

// Unlike the const readers this moves the cursor, to repetition 0's row when there is one.
int32_t HMeasRowCursor::GetFirstUnit() { return FindRow(0, 0) ? Current().unit : kNoUnit; }

void HMeasRowCursor::GetValueData(HDBFloatData& out, int32_t resultNo) {
  // Each ask for the largest or smallest builds a further copy: copies carry
  // a negative repetition and are never collected, so the answer is the same.
  const bool found = resultNo == MEAS_RESULT_MAX || resultNo == MEAS_RESULT_MIN ? BuildExtreme(resultNo)
                                                                                 : FindRow(resultNo, 0);
  if (!found) {
    out.state = 0;
    return;
  }
  out.state = Current().valid;
  out.unit = Current().unit;
  out.value = Current().number;
}

void HMeasRowCursor::GetIntValueData(HDBIntData& out, int32_t resultNo) {
  if (!FindRow(resultNo, 0)) {
    out.state = 0;
    return;
  }
  out.state = Current().valid;
  out.unit = Current().unit;
  out.value = IntegerOf(Current());
}

void HMeasRowCursor::GetIntValueDataNoUnit(HDBIntData& out, int32_t resultNo) {
  GetIntValueData(out, resultNo);
  // The unit is replaced only after a successful read, so a miss leaves the record's unit
  // untouched.
  if (out.state != 0) out.unit = kNoUnit;
}

void HMeasRowCursor::GetKind5Data(HDBIntData& out, int32_t resultNo) {
  if (!FindRow(resultNo, 5)) {
    out.state = 0;
    return;
  }
  out.state = Current().valid;
  out.unit = Current().unit;
  out.value = IntegerOf(Current());
}

void HMeasRowCursor::GetKindValueData(HDBIntData& out, int32_t dataItemId) {
  if (!FindRowOfKind(dataItemId)) {
    out.state = 0;
    return;
  }
  // A choice slot counts as valid whenever its row is there; the row's own valid is not consulted.
  out.state = 2;
  out.unit = kNoUnit;
  out.value = IntegerOf(Current());
}

void HMeasRowCursor::GetTextData(HDBStrData& out, int32_t resultNo) {
  if (!FindRow(resultNo, 0)) {
    out.state = 0;
    return;
  }
  out.state = Current().valid;
  out.unit = kNoUnit;
  out.value = Current().value;
}

void HMeasRowCursor::GetFloatListData(HDBFloatListData& out, int32_t resultNo) {
  if (!FindRow(resultNo, 0)) {
    out.state = 0;
    return;
  }
  out.state = Current().valid;
  out.unit = Current().unit;
  out.values.clear();
  ParseValueList(Current().value, out.values);
}

void HMeasRowCursor::GetGaData(HDBIntData& out, int32_t resultNo, int32_t referenceDate) {
  // DeriveGaRows reports nothing back, so the second lookup is what tells whether an age could be
  // derived.
  if (!FindRow(resultNo, MEAS_SLOT_GA)) DeriveGaRows(referenceDate, resultNo);
  if (!FindRow(resultNo, MEAS_SLOT_GA)) {
    out.state = 0;
    return;
  }
  out.unit = Current().unit;
  out.state = Current().valid;
  if (out.state == 0) return;
  out.value = IntegerOf(Current());
  // A row holding -1 means the age was looked up without a valid result: state 1 says the row is
  // there but has no age, state 2 that the age can be used.
  out.state = out.value == -1 ? 1 : 2;
}

void HMeasRowCursor::GetSdData(HDBFloatData& out, int32_t resultNo, int32_t referenceDate) {
  if (!FindRow(resultNo, MEAS_SLOT_GA_SD)) DeriveGaRows(referenceDate, resultNo);
  if (!FindRow(resultNo, MEAS_SLOT_GA_SD)) {
    out.state = 0;
    return;
  }
  out.state = Current().valid;
  out.unit = Current().unit;
  out.value = Current().number;
}

void HMeasRowCursor::GetEddData(HDBDateData& out, int32_t resultNo, int32_t referenceDate) {
  if (!FindRow(resultNo, MEAS_SLOT_EDD)) DeriveGaRows(referenceDate, resultNo);
  if (!FindRow(resultNo, MEAS_SLOT_EDD)) {
    out.state = 0;
    return;
  }
  out.unit = Current().unit;
  out.state = Current().valid;
  // A row marked 0 leaves the date fields of the record as they were.
  if (out.state == 0) return;
  // The packed date is taken from the exact integer, never the float.
  const int32_t v = IntegerOf(Current());
  out.packed = v;
  out.value = HDate::HDateYMD(v / 65536, (v / 256) % 256, v % 256);
  out.state = 2;
}

HMeasRowData& HMeasRowCursor::AppendGaRow(const HMeasRowData& source, int32_t resultNo, int32_t ga) {
  // The row is completed as a local copy before it is appended, so source may itself be a row of
  // this vector.
  HMeasRowData row = source;
  row.dataItemId = MEAS_SLOT_GA;
  row.resultNo = resultNo;
  row.unit = kMeasDaysUnit;
  row.category = 1;
  row.valid = kDerivedValid;
  row.dataType = MEAS_TYPE_INT;
  row.integer = ga;
  row.number = static_cast<float>(ga);
  row.value = std::to_string(ga);
  m_rows->push_back(std::move(row));
  // The reference holds only until the next append, which may move the rows.
  return m_rows->back();
}

HMeasRowData& HMeasRowCursor::AppendSdRow(const HMeasRowData& source, int32_t resultNo, float sd) {
  HMeasRowData row = source;
  row.dataItemId = MEAS_SLOT_GA_SD;
  row.resultNo = resultNo;
  row.unit = kMeasDaysUnit;
  row.category = 0;
  row.valid = kDerivedValid;
  row.dataType = MEAS_TYPE_FLOAT;
  row.integer = 0;
  row.number = sd;
  // Cleared so that the copy does not carry the measured size's text; the deviation is read from
  // number.
  row.value.clear();
  m_rows->push_back(std::move(row));
  return m_rows->back();
}

HMeasRowData& HMeasRowCursor::AppendEddRow(const HMeasRowData& source, int32_t resultNo, int32_t packedEdd) {
  HMeasRowData row = source;
  row.dataItemId = MEAS_SLOT_EDD;
  row.resultNo = resultNo;
  row.category = 1;
  row.valid = kDerivedValid;
  row.dataType = MEAS_TYPE_INT;
  row.integer = packedEdd;
  // The float is only an approximation: for the years 1024 to 2047 packed dates lie where floats
  // are 8 apart, which can change the day. Readers go by integer.
  row.number = static_cast<float>(packedEdd);
  row.value = std::to_string(packedEdd);
  m_rows->push_back(std::move(row));
  return m_rows->back();
}

// Needs the row that names the chosen table and the measured row of the repetition; without
// either, or with table -1, nothing is appended. The search for the table moves the cursor, so
// callers look their row up again afterwards.
void HMeasRowCursor::DeriveGaRows(int32_t referenceDate, int32_t resultNo) {
  if (!FindRowOfKind(MEAS_SLOT_GA_AUTHOR)) return;
  const int32_t table = IntegerOf(Current());
  if (table == -1) return;
  const int32_t measured = IndexOf(resultNo, 0);
  if (measured < 0) return;
  // A copy rather than a reference, because the three appends below may move the rows.
  const HMeasRowData source = (*m_rows)[static_cast<size_t>(measured)];
  int32_t ga = -1;
  float sd = 0;
  if (table == kObTableNoAge) {
    ga = 0;
  } else if (HGACalculator* calculator = GetGACalculator()) {
    HObGaRequest request;
    request.itemId = source.dataId;
    request.tableId = table;
    request.value = source.number;
    request.unit = source.unit;
    calculator->LookUpRowGa(request);
    // An age out of range becomes -1 and its row is still appended, so the next ask for this
    // repetition finds it and does not repeat the lookup.
    ga = IsValidGestationAge(request.gaDays) ? request.gaDays : -1;
    sd = request.sd;
  }
  AppendGaRow(source, resultNo, ga);
  AppendSdRow(source, resultNo, sd);
  // The due date needs both a valid age and a valid reference date; without them GetEddData finds
  // no row and answers state 0.
  if (!IsValidGestationAge(ga) || !IsValidPackedDate(referenceDate)) return;
  int32_t edd = 0;
  ClearPackedDate(edd);
  edd = GetGestationDateFromGA(ga, referenceDate);
  if (edd == kPackedNoDate) return;
  AppendEddRow(source, resultNo, edd);
}

// For rows that already hold a GA: the age comes from that row, and no table or calculator is
// involved.
void HMeasRowCursor::DeriveEddRow(int32_t referenceDate, int32_t resultNo) {
  const int32_t gaIndex = IndexOf(resultNo, MEAS_SLOT_GA);
  if (gaIndex < 0) return;
  const HMeasRowData gaRow = (*m_rows)[static_cast<size_t>(gaIndex)];
  const int32_t ga = IntegerOf(gaRow);
  if (!IsValidGestationAge(ga) || !IsValidPackedDate(referenceDate)) return;
  int32_t edd = 0;
  ClearPackedDate(edd);
  edd = GetGestationDateFromGA(ga, referenceDate);
  if (edd == kPackedNoDate) return;
  AppendEddRow(gaRow, resultNo, edd);
}
