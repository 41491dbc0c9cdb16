#pragma once
// Calendar values: a date as a Julian day number (0 = no date), a time of day
// in milliseconds, and the two together, compared date first.
#include <compare>
#include <cstdint>

class HDate {
 public:
  HDate() = default;
  explicit HDate(int32_t dayNumber) : m_day(dayNumber) {}
  // The date of the fields, or the null date when they are not valid.
  static HDate HDateYMD(int32_t year, int32_t month, int32_t day);
  static bool IsValidYMD(int32_t year, int32_t month, int32_t day);
  static bool IsLeapYear(int32_t year);
  static int32_t DaysInMonth(int32_t year, int32_t month);

  bool SetYMD(int32_t year, int32_t month, int32_t day);
  void GetYMD(int32_t& year, int32_t& month, int32_t& day) const;
  bool IsValid() const;
  bool IsNull() const { return m_day == 0; }
  int32_t DayNumber() const { return m_day; }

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
  void GetHMS(int32_t& hour, int32_t& minute, int32_t& second, int32_t& millisecond) const;
  bool IsValid() const { return m_ms >= 0 && m_ms < kInvalid; }
  int32_t Milliseconds() const { return m_ms; }

  friend bool operator==(HTime a, HTime b) { return a.m_ms == b.m_ms; }
  friend auto operator<=>(HTime a, HTime b) { return a.m_ms <=> b.m_ms; }

 private:
  int32_t m_ms = 0;
};

struct HDateTime {
  HDate date;
  HTime time;
  bool IsValid() const { return date.IsValid() && time.IsValid(); }
  friend bool operator==(const HDateTime&, const HDateTime&) = default;
  friend auto operator<=>(const HDateTime&, const HDateTime&) = default;
};
