/*
 * Converts between packed dates and day numbers, and hands age and date questions to the gestation
 * model, adding a check only for a previous exam's age.
 */
#include "zivudid/component/measure/HObDating.h"

#include "zivudid/framework/commontool/HDateTime.h"

int32_t PackedDateToDay(int32_t packed) {
  // Stops the negative kMeasNoValue before it is split; 132645637 splits into 2024, 3 and 5.
  if (packed <= 0) return 0;
  HDate d = HDate::HDateYMD(packed >> 16, (packed >> 8) & 0xFF, packed & 0xFF);
  return d.IsValid() ? d.DayNumber() : 0;
}

int32_t DayToPackedDate(int32_t day) {
  HDate d(day);
  // Failure is kMeasNoValue here, not the 0 of PackedDateToDay.
  if (!d.IsValid()) return kMeasNoValue;
  return PackDate(d.GetYear(), d.GetMonth(), d.GetDay());
}

int32_t CalcGAFromEdd(int32_t edd, int32_t reference) { return GetGAFromEDD(edd, reference); }
int32_t CalcGAFromLmp(int32_t lmp, int32_t reference) { return GetGAFromLMP(lmp, reference); }
int32_t CalcGAFromIvf(int32_t ivf, int32_t reference) { return GetGAFromOvulationDate(ivf, reference); }
int32_t CalcGAFromPreviousExam(int32_t previousDate, int32_t previousAge, int32_t reference) {
  if (!IsValidGestationAge(previousAge)) return kMeasNoValue;
  return GetGAFromPrevExam(previousDate, previousAge, reference);
}
// Dated as an ovulation day, just like CalcGAFromIvf.
int32_t CalcGAFromBbt(int32_t bbt, int32_t reference) { return GetGAFromOvulationDate(bbt, reference); }
int32_t GetLmpFromEdd(int32_t edd) { return GetLMPFromEDD(edd); }
int32_t GetConceptionFromEdd(int32_t edd) { return GetOvulationDateFromEDD(edd); }

