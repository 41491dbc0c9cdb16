#include "zivudid/component/measure/HObDating.h"

#include "src/kernel/HInterrupt.h"
#include "zivudid/framework/commontool/HDateTime.h"

namespace {
int32_t g_gestationDays = 63;

// Ovulation (and so conception) lies 14 days after the LMP the gestation
// length counts from.
constexpr int32_t kOvulationDay = 14;

int32_t Reference(int32_t reference) { return reference == 0 ? TodayPacked() : reference; }
}  // namespace

void ClearPackedDate(int32_t& date) { date = kMeasNoValue; }

int32_t PackDate(int32_t year, int32_t month, int32_t day) { return year * 65536 + month * 256 + day; }

int32_t PackedDateToDay(int32_t packed) {
  if (packed <= 0) return 0;
  HDate d = HDate::HDateYMD(packed >> 16, (packed >> 8) & 0xFF, packed & 0xFF);
  return d.IsValid() ? d.DayNumber() : 0;
}

int32_t DayToPackedDate(int32_t day) {
  HDate d(day);
  if (!d.IsValid()) return kMeasNoValue;
  return PackDate(d.GetYear(), d.GetMonth(), d.GetDay());
}

int32_t TodayPacked() {
  const HDate today = CurrentDateTime().date;
  return today.IsValid() ? PackDate(today.GetYear(), today.GetMonth(), today.GetDay()) : kMeasNoValue;
}

void SetGestationDays(int32_t days) {
  if (days > 0) g_gestationDays = days;
}
int32_t GetGestationDays() { return g_gestationDays; }
bool IsValidGestationAge(int32_t days) { return days > 0 && days <= g_gestationDays; }

int32_t CalcGAFromEdd(int32_t edd, int32_t reference) {
  const int32_t e = PackedDateToDay(edd);
  const int32_t r = PackedDateToDay(Reference(reference));
  if (!e || !r) return kMeasNoValue;
  const int32_t age = g_gestationDays - (e - r);
  return IsValidGestationAge(age) ? age : kMeasNoValue;
}

namespace {
// The due date that a date lies a number of days before.
int32_t EddFrom(int32_t packed, int32_t daysToDue) {
  const int32_t d = PackedDateToDay(packed);
  return d ? DayToPackedDate(d + daysToDue) : kMeasNoValue;
}
}  // namespace

int32_t CalcGAFromLmp(int32_t lmp, int32_t reference) { return CalcGAFromEdd(EddFrom(lmp, g_gestationDays), reference); }
int32_t CalcGAFromIvf(int32_t ivf, int32_t reference) {
  return CalcGAFromEdd(EddFrom(ivf, g_gestationDays - kOvulationDay), reference);
}
int32_t CalcGAFromPreviousExam(int32_t previousDate, int32_t previousAge, int32_t reference) {
  if (!IsValidGestationAge(previousAge)) return kMeasNoValue;
  return CalcGAFromEdd(EddFrom(previousDate, g_gestationDays - previousAge), reference);
}
int32_t CalcGAFromBbt(int32_t bbt, int32_t reference) {
  return CalcGAFromEdd(EddFrom(bbt, g_gestationDays - kOvulationDay), reference);
}

int32_t GetGestationDateFromGA(int32_t age, int32_t reference) {
  if (!IsValidGestationAge(age)) return kMeasNoValue;
  return EddFrom(Reference(reference), g_gestationDays - age);
}

int32_t GetLmpFromEdd(int32_t edd) { return EddFrom(edd, -g_gestationDays); }
int32_t GetConceptionFromEdd(int32_t edd) { return EddFrom(edd, kOvulationDay - g_gestationDays); }

HMeasParamMng* HMeasParamMng::GetInstance() {
  static HMeasParamMng instance;
  return &instance;
}

int32_t HMeasParamMng::GetGestationDays() const {
  // Dog, cat, equine, bovine, ovine; other species count as dogs.
  static const int32_t kDays[] = {63, 65, 340, 283, 150, 63};
  return m_species >= 0 && m_species < 6 ? kDays[m_species] : kDays[0];
}
