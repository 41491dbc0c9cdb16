#pragma once
// One measured value as a result record for the exam database: stored (the
// store flag set) under its repetition, valid, in slot 0.
#include <cstdint>
#include <string>

#include "zivudid/component/measure/HMeasRowData.h"

inline HMeasResultRecord OneValueResult(int32_t category, int32_t item, int32_t resultNo, float value, int32_t unit,
                                        const std::string& qualifier = "", int32_t type = MEAS_TYPE_FLOAT) {
  HMeasResultRecord r;
  r.category = category;
  r.dataId = item;
  r.qualifier = qualifier;
  r.resultNo = resultNo;
  r.store = true;
  HResultDataItem e;
  e.dataItemId = 0;
  e.unit = unit;
  e.dataType = type;
  e.valid = 2;
  e.number = value;
  e.integer = static_cast<int32_t>(value);
  r.items.push_back(e);
  return r;
}

#include "zivudid/component/measure/HDBInterface.h"

// A valid float value written through the measurement interface.
inline bool StoreValidFloat(HDBInterface& db, int32_t item, float value, int32_t unit, int32_t resultNo,
                            HMeasQualifier* qualifier) {
  HDBFloatData v;
  v.state = 2;
  v.unit = unit;
  v.value = value;
  return db.SetFloatData(&v, item, resultNo, qualifier);
}
