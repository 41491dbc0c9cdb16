#include "zivudid/framework/commontool/HDateTime.h"

namespace {

// Gregorian calendar to Julian day number and back (Fliegel and Van Flandern).
int32_t ToDayNumber(int32_t y, int32_t m, int32_t d) {
  int64_t a = (14 - m) / 12;
  int64_t yy = static_cast<int64_t>(y) + 4800 - a;
  int64_t mm = m + 12 * a - 3;
  return static_cast<int32_t>(d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045);
}

void FromDayNumber(int32_t jdn, int32_t& y, int32_t& m, int32_t& d) {
  int64_t a = static_cast<int64_t>(jdn) + 32044;
  int64_t b = (4 * a + 3) / 146097;
  int64_t c = a - 146097 * b / 4;
  int64_t dd = (4 * c + 3) / 1461;
  int64_t e = c - 1461 * dd / 4;
  int64_t mm = (5 * e + 2) / 153;
  d = static_cast<int32_t>(e - (153 * mm + 2) / 5 + 1);
  m = static_cast<int32_t>(mm + 3 - 12 * (mm / 10));
  y = static_cast<int32_t>(100 * b + dd - 4800 + mm / 10);
}

}  // namespace

bool HDate::IsLeapYear(int32_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int32_t HDate::DaysInMonth(int32_t year, int32_t month) {
  static const int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool HDate::IsValidYMD(int32_t year, int32_t month, int32_t day) {
  if (year < 1752 || year > 10000 || month < 1 || month > 12) return false;
  if (year == 1752 && (month < 9 || (month == 9 && day < 14))) return false;
  return day >= 1 && day <= DaysInMonth(year, month);
}

HDate HDate::HDateYMD(int32_t year, int32_t month, int32_t day) {
  HDate d;
  d.SetYMD(year, month, day);
  return d;
}

bool HDate::SetYMD(int32_t year, int32_t month, int32_t day) {
  if (year == 0 && month == 0 && day == 0) {
    m_day = 0;
    return true;
  }
  if (!IsValidYMD(year, month, day)) return false;
  m_day = ToDayNumber(year, month, day);
  return true;
}

void HDate::GetYMD(int32_t& year, int32_t& month, int32_t& day) const {
  if (m_day == 0) {
    year = month = day = 0;
    return;
  }
  FromDayNumber(m_day, year, month, day);
}

bool HDate::IsValid() const {
  if (m_day <= 2361221) return false;
  int32_t y, m, d;
  FromDayNumber(m_day, y, m, d);
  return y < 10000;
}

bool HTime::IsValidHMS(int32_t hour, int32_t minute, int32_t second, int32_t millisecond) {
  return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 &&
         millisecond >= 0 && millisecond < 1000;
}

HTime HTime::HTimeHMS(int32_t hour, int32_t minute, int32_t second, int32_t millisecond) {
  if (!IsValidHMS(hour, minute, second, millisecond)) return HTime(kInvalid);
  return HTime(((hour * 60 + minute) * 60 + second) * 1000 + millisecond);
}

void HTime::GetHMS(int32_t& hour, int32_t& minute, int32_t& second, int32_t& millisecond) const {
  int32_t ms = m_ms;
  millisecond = ms % 1000;
  ms /= 1000;
  second = ms % 60;
  ms /= 60;
  minute = ms % 60;
  hour = ms / 60;
}
