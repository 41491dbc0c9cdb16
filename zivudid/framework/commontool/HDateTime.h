#pragma once
// Calendar values: a date as a Julian day number (0 = no date), a time of day
// in milliseconds, and the two together, compared date first. The calendar is
// the Gregorian one from 14 September 1752 on; there are no time zones here.
#include <compare>
#include <cstdint>
#include <string>

class HDate {
 public:
  static constexpr int32_t kFirstDay = 2361222;  // 14 September 1752

  HDate() = default;
  explicit HDate(int32_t dayNumber) : m_day(dayNumber) {}
  // The date of the fields, or the null date when they are not valid.
  static HDate HDateYMD(int32_t year, int32_t month, int32_t day);
  static bool IsValidYMD(int32_t year, int32_t month, int32_t day);
  static bool IsLeapYear(int32_t year);
  static int32_t DaysInMonth(int32_t year, int32_t month);
  static int32_t YMDToJulianDay(int32_t year, int32_t month, int32_t day);
  static void JulianDayToYMD(int32_t dayNumber, int32_t& year, int32_t& month, int32_t& day);

  // (0, 0, 0) sets the null date; invalid fields leave the date unchanged.
  bool SetYMD(int32_t year, int32_t month, int32_t day);
  void GetYMD(int32_t& year, int32_t& month, int32_t& day) const;
  int32_t GetYear() const;
  int32_t GetMonth() const;
  int32_t GetDay() const;
  bool IsValid() const;
  bool IsNull() const { return m_day == 0; }
  int32_t DayNumber() const { return m_day; }
  int32_t GetDayNumber() const { return m_day; }
  void SetDayNumber(int32_t n) { m_day = n; }
  // 1 Monday .. 7 Sunday.
  int32_t DayOfWeek() const;
  int32_t DaysInMonth() const;
  int32_t DaysBetween(HDate other) const { return other.m_day - m_day; }
  HDate AddDays(int32_t n) const { return HDate(m_day + n); }
  // The day is lowered to the end of a shorter target month; an invalid
  // result is the null date.
  HDate AddMonths(int32_t n) const;
  HDate AddYears(int32_t n) const;

  friend bool operator==(HDate a, HDate b) { return a.m_day == b.m_day; }
  friend auto operator<=>(HDate a, HDate b) { return a.m_day <=> b.m_day; }

 private:
  int32_t m_day = 0;
};

class HTime {
 public:
  static constexpr int32_t kInvalid = 86400000;
  HTime() = default;
  explicit HTime(int32_t milliseconds) : m_ms(milliseconds) {}
  static HTime HTimeHMS(int32_t hour, int32_t minute, int32_t second, int32_t millisecond);
  static bool IsValidHMS(int32_t hour, int32_t minute, int32_t second, int32_t millisecond);
  bool Set(int32_t hour, int32_t minute, int32_t second, int32_t millisecond);
  void GetHMS(int32_t& hour, int32_t& minute, int32_t& second, int32_t& millisecond) const;
  bool IsValid() const { return m_ms >= 0 && m_ms < kInvalid; }
  int32_t Milliseconds() const { return m_ms; }
  int32_t GetHour() const { return m_ms / 3600000; }
  int32_t GetMinute() const { return (m_ms % 3600000) / 60000; }
  int32_t GetSecond() const { return (m_ms / 1000) % 60; }
  int32_t GetMillisecond() const { return m_ms % 1000; }
  // Wraps around midnight in both directions.
  HTime AddMilliseconds(int64_t n) const;
  int32_t SecondsSince(HTime other) const { return (other.m_ms - m_ms) / 1000; }

  friend bool operator==(HTime a, HTime b) { return a.m_ms == b.m_ms; }
  friend auto operator<=>(HTime a, HTime b) { return a.m_ms <=> b.m_ms; }

 private:
  int32_t m_ms = 0;
};

struct HDateTime {
  HDate date;
  HTime time;

  HDateTime() = default;
  HDateTime(HDate d, HTime t) : date(d), time(t) {}
  bool IsValid() const { return date.IsValid() && time.IsValid(); }
  HDate GetDate() const { return date; }
  HTime GetTime() const { return time; }
  int32_t GetYear() const { return date.GetYear(); }
  int32_t GetMonth() const { return date.GetMonth(); }
  int32_t GetDay() const { return date.GetDay(); }
  int32_t GetHour() const { return time.GetHour(); }
  int32_t GetMinute() const { return time.GetMinute(); }
  int32_t GetSecond() const { return time.GetSecond(); }
  int32_t GetMillisecond() const { return time.GetMillisecond(); }
  HDateTime AddSeconds(int64_t n) const;
  HDateTime AddDays(int32_t n) const { return HDateTime(date.AddDays(n), time); }
  HDateTime AddMonths(int32_t n) const { return HDateTime(date.AddMonths(n), time); }
  HDateTime AddYears(int32_t n) const { return HDateTime(date.AddYears(n), time); }

  friend bool operator==(const HDateTime&, const HDateTime&) = default;
  friend auto operator<=>(const HDateTime&, const HDateTime&) = default;
};

// Process-wide display settings, copied from the system preset by the patient
// manager: date order 0 year/month/day, 1 month/day/year, 2 day/month/year;
// 12-hour clock when nonzero.
void SetDateDisplayOrder(int32_t order);
int32_t GetDateDisplayOrder();
void SetTwelveHourClock(int32_t on);
int32_t GetTwelveHourClock();

// strftime-like: %H %I %M %S %d %m %Y %y %p %u %w; other codes write nothing.
// An empty text for a missing pattern.
std::string FormatDateTime(const HDateTime& dt, const char* pattern);

// The buffer family: each writes at most size - 1 characters and a NUL (and
// nothing for a missing output or a size of 0). yearKind 2 gives two-digit
// years; separatorKind 1 "-", 2 ".", otherwise "/".
void FormatDate(HDate date, char* out, int32_t size, int32_t yearKind = 0, int32_t separatorKind = 0);
void FormatPackedDate(int32_t packed, char* out, int32_t size, int32_t yearKind = 0, int32_t separatorKind = 0);
void FormatDateAndTimeText(const HDateTime& dt, char* out, int32_t size, int32_t yearKind = 0,
                           int32_t separatorKind = 0);
// The same, but nothing at all for an invalid date (a report's signing
// date never shows a time without its day).
void FormatDateTimeText(const HDateTime& dt, char* out, int32_t size, int32_t yearKind = 0, int32_t separatorKind = 0);
void FormatTimeText(HTime time, char* out, int32_t size);
void FormatYMDHMS(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second, char* out,
                  int32_t size);
void FormatWeeksDays(int16_t days, char* out, int32_t size);
void FormatDateTimeStamp(const HDateTime& dt, char* out, int32_t size);
std::string FormatDateTimeStamp(const HDateTime& dt);
void FormatDateStamp(HDate date, char* out, int32_t size);
// The date order; for orders 1 and 2 the translated hint of the order is
// copied when the output has room for 13 characters.
int32_t GetDateOrderText(char* out, int32_t size);

// The returning family: an empty text for an invalid date.
std::string FormatDateString(HDate date, int32_t yearKind = 0, int32_t separatorKind = 0);
std::string FormatDateTimeString(const HDateTime& dt, int32_t yearKind = 0, int32_t separatorKind = 0);
std::string FormatTimeString(HTime time);
