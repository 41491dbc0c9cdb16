#pragma once
// How dates and times appear by language and region: order of the parts,
// separator, 12- or 24-hour clock with its marker, and the time zone.
#include <cstdint>
#include <string>

#include "zivudid/framework/commontool/HDateTime.h"

class HDateFormat {
 public:
  HDateFormat(int32_t language = 0, int32_t region = 0);

  void SetLanguage(int32_t language, int32_t region);
  int32_t GetLanguage() const { return m_language; }
  int32_t GetRegion() const { return m_region; }
  int32_t GetTimeFormat() const { return m_timeFormat; }
  int32_t GetDateOrder() const { return m_dateOrder; }
  int32_t GetSeparator() const { return m_separator; }
  int32_t GetTimeZone() const { return m_timeZone; }
  // Copies the pattern and its NUL (at most 20 bytes).
  void GetPattern(char* buffer) const;
  HDate GetDate() const { return m_date; }
  HTime GetTime() const { return m_time; }

  void SetTimeFormat(int32_t n) { m_timeFormat = n; }
  void SetDateOrder(int32_t n) { m_dateOrder = n; }
  void SetSeparator(int32_t n) { m_separator = n; }
  void SetTimeZone(int32_t n) { m_timeZone = n; }
  void SetPattern(const char* text);
  void SetDate(HDate date) { m_date = date; }
  void SetDate(int32_t year, int32_t month, int32_t day) { m_date = HDate::HDateYMD(year, month, day); }
  void SetTime(HTime time) { m_time = time; }
  void SetTime(int32_t hour, int32_t minute, int32_t second) { m_time = HTime::HTimeHMS(hour, minute, second, 0); }
  void SetDateTime(HDate date, HTime time) {
    m_date = date;
    m_time = time;
  }

  std::string FormatDate(HDate date) const;
  std::string FormatTime(HTime time) const;
  // Seconds from this record's zone to the given zone.
  int32_t ZoneOffset(int32_t zone) const;

 private:
  void ChooseRow(int32_t language, int32_t region);

  int32_t m_language = 0;
  int32_t m_region = 0;
  int32_t m_timeFormat = 0;
  int32_t m_dateOrder = 0;
  int32_t m_separator = 0;
  char m_pattern[20] = {};
  int32_t m_timeZone = 56;
  HDate m_date;
  HTime m_time;
};
