#include "zivudid/framework/commontool/HDateTime.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "zivudid/framework/commontool/HTranslate.h"

namespace {

std::atomic<int32_t> g_dateOrder{0};
std::atomic<int32_t> g_twelveHour{0};

int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

void CopyOut(const std::string& text, char* out, int32_t size) {
  if (!out || size <= 0) return;
  size_t n = std::min<size_t>(text.size(), static_cast<size_t>(size) - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

std::string TwoDigits(int32_t v, int32_t lo, int32_t hi) {
  if (v < lo || v > hi) return "??";
  char b[4];
  std::snprintf(b, sizeof b, "%02d", static_cast<int>(v));
  return b;
}

// The pattern of the display settings, e.g. "%Y/%m/%d".
std::string DatePattern(int32_t yearKind, int32_t separatorKind) {
  char sep = separatorKind == 1 ? '-' : separatorKind == 2 ? '.' : '/';
  char y = yearKind == 2 ? 'y' : 'Y';
  char a, b, c;
  switch (GetDateDisplayOrder()) {
    case 1: a = 'm'; b = 'd'; c = y; break;
    case 2: a = 'd'; b = 'm'; c = y; break;
    default: a = y; b = 'm'; c = 'd'; break;
  }
  char buf[16];
  std::snprintf(buf, sizeof buf, "%%%c%c%%%c%c%%%c", a, sep, b, sep, c);
  return buf;
}

std::string TimeSuffix(HTime t) { return t.GetHour() < 12 ? "AM" : "PM"; }

}  // namespace

// ------------------------------------------------------------------ HDate

bool HDate::IsLeapYear(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int32_t HDate::DaysInMonth(int32_t year, int32_t month) {
  static const int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

int32_t HDate::YMDToJulianDay(int32_t y, int32_t m, int32_t d) {
  int64_t yy = y, mm = m;
  if (m < 3) {
    yy = y - 1;
    mm = m + 9;
  } else {
    mm = m - 3;
  }
  int64_t c = yy / 100, a = yy % 100;
  return static_cast<int32_t>(1721119 + d + (146097 * c) / 4 + (1461 * a) / 4 + (153 * mm + 2) / 5);
}

void HDate::JulianDayToYMD(int32_t dayNumber, int32_t& year, int32_t& month, int32_t& day) {
  int64_t j = static_cast<int64_t>(dayNumber) - 1721119;
  int64_t y = FloorDiv(4 * j - 1, 146097);
  j = 4 * j - 1 - 146097 * y;
  int64_t x = FloorDiv(j, 4);
  j = FloorDiv(4 * x + 3, 1461);
  y = 100 * y + j;
  x = 4 * x + 3 - 1461 * j;
  x = FloorDiv(x + 4, 4);
  int64_t m = FloorDiv(5 * x - 3, 153);
  x = 5 * x - 3 - 153 * m;
  int64_t d = FloorDiv(x + 5, 5);
  if (m < 10) {
    m += 3;
  } else {
    m -= 9;
    y += 1;
  }
  year = static_cast<int32_t>(y);
  month = static_cast<int32_t>(m);
  day = static_cast<int32_t>(d);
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
  m_day = YMDToJulianDay(year, month, day);
  return true;
}

void HDate::GetYMD(int32_t& year, int32_t& month, int32_t& day) const {
  if (m_day == 0) {
    year = month = day = 0;
    return;
  }
  JulianDayToYMD(m_day, year, month, day);
}

int32_t HDate::GetYear() const {
  int32_t y, m, d;
  GetYMD(y, m, d);
  return y;
}

int32_t HDate::GetMonth() const {
  int32_t y, m, d;
  GetYMD(y, m, d);
  return m;
}

int32_t HDate::GetDay() const {
  int32_t y, m, d;
  GetYMD(y, m, d);
  return d;
}

bool HDate::IsValid() const {
  if (m_day <= kFirstDay - 1) return false;
  return GetYear() < 10000;
}

int32_t HDate::DayOfWeek() const {
  int32_t r = m_day % 7;
  if (r < 0) r += 7;
  return r + 1;
}

int32_t HDate::DaysInMonth() const {
  int32_t y, m, d;
  GetYMD(y, m, d);
  return DaysInMonth(y, m);
}

HDate HDate::AddMonths(int32_t n) const {
  int32_t y, m, d;
  GetYMD(y, m, d);
  int64_t total = static_cast<int64_t>(y) * 12 + (m - 1) + n;
  int64_t ny = FloorDiv(total, 12);
  auto nm = static_cast<int32_t>(total - ny * 12 + 1);
  if (ny < 1752 || ny > 10000) return HDate();
  int32_t last = DaysInMonth(static_cast<int32_t>(ny), nm);
  if (d > last) d = last;
  return HDateYMD(static_cast<int32_t>(ny), nm, d);
}

HDate HDate::AddYears(int32_t n) const {
  int32_t y, m, d;
  GetYMD(y, m, d);
  int64_t ny = static_cast<int64_t>(y) + n;
  if (ny < 1752 || ny > 10000) return HDate();
  int32_t last = DaysInMonth(static_cast<int32_t>(ny), m);
  if (d > last) d = last;
  return HDateYMD(static_cast<int32_t>(ny), m, d);
}

// ------------------------------------------------------------------ HTime

bool HTime::IsValidHMS(int32_t hour, int32_t minute, int32_t second, int32_t millisecond) {
  return static_cast<uint32_t>(hour) <= 23 && static_cast<uint32_t>(minute) <= 59 &&
         static_cast<uint32_t>(second) <= 59 && static_cast<uint32_t>(millisecond) <= 999;
}

HTime HTime::HTimeHMS(int32_t hour, int32_t minute, int32_t second, int32_t millisecond) {
  if (!IsValidHMS(hour, minute, second, millisecond)) return HTime(kInvalid);
  return HTime(hour * 3600000 + minute * 60000 + second * 1000 + millisecond);
}

bool HTime::Set(int32_t hour, int32_t minute, int32_t second, int32_t millisecond) {
  *this = HTimeHMS(hour, minute, second, millisecond);
  return IsValid();
}

void HTime::GetHMS(int32_t& hour, int32_t& minute, int32_t& second, int32_t& millisecond) const {
  hour = GetHour();
  minute = GetMinute();
  second = GetSecond();
  millisecond = GetMillisecond();
}

HTime HTime::AddMilliseconds(int64_t n) const {
  int64_t v = (static_cast<int64_t>(m_ms) + n % kInvalid) % kInvalid;
  if (v < 0) v += kInvalid;
  return HTime(static_cast<int32_t>(v));
}

// -------------------------------------------------------------- HDateTime

HDateTime HDateTime::AddSeconds(int64_t n) const {
  const int64_t s = n < 0 ? -n : n;
  const int64_t sign = n < 0 ? -1 : 1;
  int64_t days = 0, rest = s;
  if (s >= 86400) {
    days = s / 86400;
    rest = s % 86400;
  }
  int64_t t = time.Milliseconds() + sign * rest * 1000;
  int64_t day = date.DayNumber() + sign * days;
  if (t < 0) {
    day -= (86399999 - t) / 86400000;
    t = 86399999 - (86399999 - t) % 86400000;
  } else if (t > 86399999) {
    day += t / 86400000;
    t %= 86400000;
  }
  return HDateTime(HDate(static_cast<int32_t>(day)), HTime(static_cast<int32_t>(t)));
}

// --------------------------------------------------------------- settings

void SetDateDisplayOrder(int32_t order) { g_dateOrder.store(order); }
int32_t GetDateDisplayOrder() { return g_dateOrder.load(); }
void SetTwelveHourClock(int32_t on) { g_twelveHour.store(on); }
int32_t GetTwelveHourClock() { return g_twelveHour.load(); }

// ------------------------------------------------------------- formatting

std::string FormatDateTime(const HDateTime& dt, const char* pattern) {
  std::string out;
  if (!pattern) return out;
  int32_t y, mo, d;
  HDate::JulianDayToYMD(dt.date.DayNumber(), y, mo, d);
  const int32_t ms = dt.time.Milliseconds();
  const int32_t h = ms / 3600000, mi = (ms % 3600000) / 60000, s = (ms / 1000) % 60;
  char b[16];
  for (const char* p = pattern; *p; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    char code = *++p;
    if (!code) break;
    switch (code) {
      case 'H': out += TwoDigits(h, 0, 23); break;
      case 'I': out += TwoDigits(h % 12 == 0 ? 12 : h % 12, 1, 12); break;
      case 'M': out += TwoDigits(mi, 0, 59); break;
      case 'S': out += TwoDigits(s, 0, 59); break;
      case 'd': out += TwoDigits(d, 1, 31); break;
      case 'm': out += TwoDigits(mo, 1, 12); break;
      case 'Y':
        if (y < -9999 || y > 9999) {
          out += "????";
        } else {
          std::snprintf(b, sizeof b, "%s%04d", y < 0 ? "-" : "", y < 0 ? -y : y);
          out += b;
        }
        break;
      case 'y':
        if (y < -9999 || y > 9999) {
          out += "??";
        } else {
          std::snprintf(b, sizeof b, "%s%02d", y < 0 ? "-" : "", (y < 0 ? -y : y) % 100);
          out += b;
        }
        break;
      case 'p': out += (h >= 12 && h <= 24) ? "PM" : "AM"; break;
      case 'u':
        std::snprintf(b, sizeof b, "%.3d", ms % 1000);
        out += b;
        break;
      case 'w':
        // 1 Monday .. 7 Sunday, as the day of the week counts everywhere else.
        out += static_cast<char>('0' + dt.date.DayOfWeek());
        break;
      default: break;
    }
  }
  return out;
}

std::string FormatDateString(HDate date, int32_t yearKind, int32_t separatorKind) {
  if (!date.IsValid()) return std::string();
  return FormatDateTime(HDateTime(date, HTime()), DatePattern(yearKind, separatorKind).c_str());
}

std::string FormatTimeString(HTime time) {
  return FormatDateTime(HDateTime(HDate(), time), GetTwelveHourClock() ? " %I:%M:%S" : " %H:%M:%S");
}

std::string FormatDateTimeString(const HDateTime& dt, int32_t yearKind, int32_t separatorKind) {
  std::string s = FormatDateString(dt.date, yearKind, separatorKind) + FormatTimeString(dt.time);
  if (GetTwelveHourClock()) s += TimeSuffix(dt.time);
  return s;
}

void FormatDate(HDate date, char* out, int32_t size, int32_t yearKind, int32_t separatorKind) {
  CopyOut(FormatDateString(date, yearKind, separatorKind), out, size);
}

void FormatPackedDate(int32_t packed, char* out, int32_t size, int32_t yearKind, int32_t separatorKind) {
  int32_t y = static_cast<int32_t>(static_cast<uint32_t>(packed) >> 16), m = (packed >> 8) & 0xFF, d = packed & 0xFF;
  if (!HDate::IsValidYMD(y, m, d)) {
    CopyOut(std::string(), out, size);
    return;
  }
  FormatDate(HDate::HDateYMD(y, m, d), out, size, yearKind, separatorKind);
}

void FormatDateAndTimeText(const HDateTime& dt, char* out, int32_t size, int32_t yearKind, int32_t separatorKind) {
  CopyOut(FormatDateTimeString(dt, yearKind, separatorKind), out, size);
}

void FormatDateTimeText(const HDateTime& dt, char* out, int32_t size, int32_t yearKind, int32_t separatorKind) {
  CopyOut(dt.date.IsValid() ? FormatDateTimeString(dt, yearKind, separatorKind) : std::string(), out, size);
}

void FormatTimeText(HTime time, char* out, int32_t size) { CopyOut(FormatTimeString(time), out, size); }

void FormatYMDHMS(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second, char* out,
                  int32_t size) {
  char b[96];
  const bool twelve = GetTwelveHourClock() != 0;
  int32_t h = twelve ? hour % 12 : hour;
  switch (GetDateDisplayOrder()) {
    case 1:
      std::snprintf(b, sizeof b, "%.2d/%.2d/%.4d %.2d:%.2d:%.2d", month, day, year, h, minute, second);
      break;
    case 2:
      std::snprintf(b, sizeof b, "%.2d/%.2d/%.4d %.2d:%.2d:%.2d", day, month, year, h, minute, second);
      break;
    default:
      std::snprintf(b, sizeof b, "%.4d/%.2d/%.2d %.2d:%.2d:%.2d", year, month, day, h, minute, second);
      break;
  }
  std::string s = b;
  if (twelve) s += hour < 12 ? "AM" : "PM";
  CopyOut(s, out, size);
}

void FormatWeeksDays(int16_t days, char* out, int32_t size) {
  int32_t weeks = days / 7, rest = days % 7;
  if (weeks < 0 || weeks > 999) {
    CopyOut(std::string(), out, size);
    return;
  }
  char b[32];
  std::snprintf(b, sizeof b, "%dw%dd", static_cast<int>(weeks), static_cast<int>(rest));
  CopyOut(b, out, size);
}

std::string FormatDateTimeStamp(const HDateTime& dt) {
  if (!dt.IsValid()) return std::string();
  return FormatDateTime(dt, "%Y%m%d%H%M%S");
}

void FormatDateTimeStamp(const HDateTime& dt, char* out, int32_t size) { CopyOut(FormatDateTimeStamp(dt), out, size); }

void FormatDateStamp(HDate date, char* out, int32_t size) {
  if (!date.IsValid()) {
    CopyOut(std::string(), out, size);
    return;
  }
  CopyOut(FormatDateTime(HDateTime(date, HTime()), "%Y%m%d"), out, size);
}

int32_t GetDateOrderText(char* out, int32_t size) {
  int32_t order = GetDateDisplayOrder();
  // The hint shown beside a date field, in the order the date is written.
  const char* hint = order == 1 ? "mm/dd/yyyy" : order == 2 ? "dd/mm/yyyy" : "yyyy/mm/dd";
  const char* t = Translate(hint);
  if (out && size >= 13 && t && std::strlen(t) == 10) CopyOut(t, out, size);
  return order;
}
