#pragma once
// A value written into the running exam's measurements as a measurement
// writes it: the next repetition of the item under its qualifier.
#include <cstdint>

#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"

inline bool WriteMeasValue(HDBMeasManage* meas, int32_t item, float value, int32_t unit, HMeasQualifier& qualifier) {
  if (!meas) return false;
  HDBInterface db(meas, -1);
  HDBFloatData data;
  data.state = 2;
  data.unit = unit;
  data.value = value;
  return db.SetFloatData(&data, item, MEAS_RESULT_NEXT, &qualifier);
}

inline bool WriteFetusValue(HDBMeasManage* meas, int32_t item, float value, int32_t unit, int32_t fetusNumber = 1) {
  HMeasQualifier fetus;
  fetus.SetFetus(fetusNumber);
  return WriteMeasValue(meas, item, value, unit, fetus);
}
