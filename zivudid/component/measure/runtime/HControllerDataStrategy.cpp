/*
 * Answers row queries from the values a step controller holds in memory, measured ones before
 * calculated ones. ReadRows takes its key from the first row of the caller's vector and fills that
 * same vector with the matches; HasRows wraps a key in such a vector. Two sources are the same
 * when they point to the same controller.
 */
#include "zivudid/component/measure/runtime/HControllerDataStrategy.h"

#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/runtime/HStepController.h"

namespace {
bool Matches(const HMeasControllerResult& r, int32_t item, int32_t resultNo) {
  if (!r.has || r.itemId != item) return false;
  return resultNo == MEAS_RESULT_LAST || resultNo == MEAS_RESULT_NONE || resultNo == r.entry;
}
}  // namespace

bool HControllerDataStrategy::ReadRows(std::vector<HMeasRowData>& rows) {
  if (rows.empty()) return false;
  // Copied before the clear, as the key lives in the vector that takes the answer.
  const HMeasRowData key = rows.front();
  rows.clear();
  if (!m_controller) return false;
  for (const auto* list : {&m_controller->MeasuredResults(), &m_controller->CalcResults()})
    for (const HMeasControllerResult& r : *list) {
      if (!Matches(r, key.dataId, key.resultNo)) continue;
      HMeasRowData row;
      row.category = key.category;
      row.qualifier = key.qualifier;
      row.dataId = r.itemId;
      row.dataItemId = 0;
      // Controllers keep their values in the item's unit.
      const HBaseMeasItemDefEx* def = HMeasPoolDefEx::GetInstance()->FindItemDef(r.itemId);
      row.unit = def ? def->GetUnit() : 0;
      row.dataType = MEAS_TYPE_FLOAT;
      row.valid = 2;
      row.resultNo = r.entry >= 0 ? r.entry : 0;
      row.number = r.value;
      // The integer drops the fraction: a value of 12.7 gives 12 here beside 12.7 in number.
      row.integer = static_cast<int32_t>(r.value);
      rows.push_back(row);
    }
  return !rows.empty();
}

bool HControllerDataStrategy::HasRows(const HMeasDBRowKey& key) {
  std::vector<HMeasRowData> rows(1);
  rows[0].dataId = key.dataId;
  rows[0].qualifier = key.qualifier;
  rows[0].resultNo = key.resultNo;
  return ReadRows(rows);
}


bool HControllerDataStrategy::IsSame(const HDataStrategy& other) const {
  return other.GetKind() == KIND_CONTROLLER &&
         static_cast<const HControllerDataStrategy&>(other).m_controller == m_controller;
}
