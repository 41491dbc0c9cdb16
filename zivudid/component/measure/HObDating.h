#pragma once
// Obstetric dating by the gestation length of the current species, as the
// patient pages use it. Dates are packed (year * 65536 + month * 256 + day);
// ages are whole days. The calendar work itself is the measurement model's.
#include <cstdint>

#include "zivudid/component/measure/model/HGestation.h"

// The lowest 32-bit value: no date, and the answer of a function that has
// no value.
constexpr int32_t kMeasNoValue = kPackedNoDate;

// The day number of a packed date, or 0 when it is no valid date.
int32_t PackedDateToDay(int32_t packed);
int32_t DayToPackedDate(int32_t day);

// Ages at the reference date (today when it is 0); kMeasNoValue when a date
// is invalid or the age lies outside 1 .. gestation length.
int32_t CalcGAFromEdd(int32_t edd, int32_t reference);
int32_t CalcGAFromLmp(int32_t lmp, int32_t reference);
int32_t CalcGAFromIvf(int32_t ivf, int32_t reference);
int32_t CalcGAFromPreviousExam(int32_t previousDate, int32_t previousAge, int32_t reference);
int32_t CalcGAFromBbt(int32_t bbt, int32_t reference);
int32_t GetLmpFromEdd(int32_t edd);
int32_t GetConceptionFromEdd(int32_t edd);

#include "zivudid/component/measure/HMeasParamMng.h"
