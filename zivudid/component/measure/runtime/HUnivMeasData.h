#pragma once
// A controller's stored result: one record per result item, its main value
// first and the values derived from it (the OB age, due date and second
// table value, a heart rate's cycle count) after it.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/component/measure/HMeasRowData.h"

// What a value of a record stands for (HResultDataItem::dataItemId).
enum HMeasValueKind : int32_t {
  MEAS_VALUE_KIND_MAIN = 0,
  MEAS_VALUE_KIND_GA = 2,
  MEAS_VALUE_KIND_EDD = 3,
  MEAS_VALUE_KIND_OB_SECOND = 4,
  MEAS_VALUE_KIND_HR_SECOND = 5,
  MEAS_VALUE_KIND_NONE = 9,
};
// Range state of a measured value (HResultDataItem::valid).
enum HMeasValueState : int32_t { MEAS_STATE_NO_VALUE = 0, MEAS_STATE_OUTSIDE = 1, MEAS_STATE_VALID = 2 };

// One measured or computed result of a controller, as it is stored, shown,
// written and moved by an assignment.
struct HUnivMeasData {
  int32_t operationId = -1;
  int32_t itemId = -1;
  // Property 1 of the operation: its package; -1 when it has none.
  int32_t property1 = -1;
  std::string qualifier;
  // The repetition the exam keeps the value under (0, 1, 2), or the
  // assignment's mode while there is none.
  int32_t entry = MEAS_RESULT_NEXT;
  // 1: the record counts.
  uint8_t assigned = 0;
  // The kind of source the value came from: a ruler result's kind word, or
  // the kind of a calculation's variables.
  int32_t recordKind = -1;
  // Copied into the rows read from the record.
  int32_t extra = 0;
  // The first value is the one an assignment reads: kind (dataItemId),
  // unit, value type (dataType), range state (valid: 0 no value, 1 outside
  // the item's limits, 2 inside or not compared).
  std::vector<HResultDataItem> values;
  // Items of the result window's group that a new value of this record
  // takes off the window with its own row.
  std::vector<int32_t> hiddenItems;
};
