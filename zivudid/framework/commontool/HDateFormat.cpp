#include "zivudid/framework/commontool/HDateFormat.h"

#include <cstring>

#include "zivudid/framework/commontool/HTranslate.h"

namespace {

struct FormatRow {
  int32_t language, region, timeFormat, dateOrder, separator;
  const char* pattern;
};

const FormatRow kRows[29] = {
    {0, 0, 0, 0, 0, "m d, y"},       {13, 4, 0, 0, 0, "ymd"},         {13, 7, 0, 2, 0, "t, d m, y"},
    {13, 12, 0, 2, 0, "t, d m, y"},  {13, 26, 2, 2, 0, "t, d m, y"},  {13, 28, 2, 0, 0, "ymd"},
    {1, 29, 0, 2, 0, "d m y"},       {1, 30, 2, 1, 0, "t, m d, y"},   {1, 1, 2, 2, 0, "t, d m, y"},
    {1, 3, 2, 2, 0, "m d, y"},       {1, 15, 2, 2, 0, "t, d m, y"},   {2, 5, 0, 2, 0, "t d m y"},
    {2, 3, 0, 0, 0, "d m y"},        {3, 6, 0, 2, 2, "t, d. m y"},    {5, 9, 0, 2, 0, "t d m y"},
    {8, 16, 0, 0, 0, "d m y"},       {6, 24, 0, 2, 0, "t, d m y"},    {6, 2, 0, 2, 0, "t, d m y"},
    {7, 25, 0, 2, 2, "d m y"},       {4, 27, 0, 2, 0, "t, d m y"},    {4, 13, 2, 2, 0, "t, d m y"},
    {9, 17, 0, 2, 2, "d.m y"},       {10, 18, 0, 2, 2, "d m y"},      {11, 19, 0, 2, 2, "d.m y"},
    {14, 20, 0, 2, 2, "d.m y"},      {15, 21, 0, 2, 2, "d.m y"},      {16, 22, 0, 0, 0, "d m y"},
    {12, 23, 0, 2, 0, "d.m y"},      {17, 31, 0, 0, 0, "m d, y"},
};
constexpr int32_t kEndRow = 28;

struct Zone {
  int32_t hours, minutes;
};

Zone ZoneOf(int32_t zone) {
  // Zone numbers 0-74 by their offset from UTC.
  static const struct {
    int32_t first, last, hours, minutes;
  } kZones[] = {{0, 0, -12, 0},  {1, 1, -11, 0},  {2, 2, -10, 0},  {3, 3, -9, 0},   {4, 4, -8, 0},
                {5, 7, -7, 0},   {8, 11, -6, 0},  {12, 14, -5, 0}, {15, 17, -4, 0}, {18, 18, -3, -30},
                {19, 21, -3, 0}, {22, 22, -2, 0}, {23, 24, -1, 0}, {25, 26, 0, 0},  {27, 31, 1, 0},
                {32, 37, 2, 0},  {38, 41, 3, 0},  {42, 42, 3, 30}, {43, 44, 4, 0},  {45, 45, 4, 30},
                {46, 47, 5, 0},  {48, 48, 5, 30}, {49, 49, 5, 45}, {50, 52, 6, 0},  {53, 53, 6, 30},
                {54, 55, 7, 0},  {56, 60, 8, 0},  {61, 63, 9, 0},  {64, 65, 9, 30}, {66, 70, 10, 0},
                {71, 71, 11, 0}, {72, 73, 12, 0}, {74, 74, 13, 0}};
  for (const auto& z : kZones)
    if (zone >= z.first && zone <= z.last) return {z.hours, z.minutes};
  return {13, 0};  // an unknown number counts as the last zone
}

std::string Two(int32_t v) {
  if (v < 0 || v > 59) return "??";
  char b[3] = {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10), 0};
  return b;
}

}  // namespace

HDateFormat::HDateFormat(int32_t language, int32_t region) { ChooseRow(language, region); }

void HDateFormat::ChooseRow(int32_t language, int32_t region) {
  int32_t row = 0;
  if (language != 0) {
    row = 1;
    while (row < kEndRow && kRows[row].language != language) ++row;
    int32_t first = row;
    while (row < kEndRow && kRows[row].language == kRows[first].language && kRows[row].region != region) ++row;
    if (kRows[row].region != region) row = first;
  }
  const FormatRow& r = kRows[row];
  m_language = r.language;
  m_region = r.region;
  m_timeFormat = r.timeFormat;
  m_dateOrder = r.dateOrder;
  m_separator = r.separator;
  SetPattern(r.pattern);
}

void HDateFormat::SetLanguage(int32_t language, int32_t region) {
  if (language == m_language && region == m_region) return;
  ChooseRow(language, region);
}

void HDateFormat::GetPattern(char* buffer) const {
  if (buffer) std::memcpy(buffer, m_pattern, std::strlen(m_pattern) + 1);
}

void HDateFormat::SetPattern(const char* text) {
  std::memset(m_pattern, 0, sizeof m_pattern);
  if (text) std::strncpy(m_pattern, text, sizeof m_pattern - 1);
}

std::string HDateFormat::FormatDate(HDate date) const {
  int32_t y = 0, m = 0, d = 0;
  HDate::JulianDayToYMD(date.DayNumber(), y, m, d);
  std::string year4 = FormatDateTime(HDateTime(date, HTime()), "%Y");
  std::string year2 = FormatDateTime(HDateTime(date, HTime()), "%y");
  std::string mm = (m >= 1 && m <= 12) ? Two(m) : "00";
  std::string dd = (d >= 1 && d <= 31) ? Two(d) : "00";
  // Separators other than the three known ones have no character; the parts
  // are then written without one rather than cut at a NUL.
  std::string s = m_separator == 0 ? "/" : m_separator == 1 ? "-" : m_separator == 2 ? "." : "";
  switch (m_dateOrder) {
    case 0: return year4 + s + mm + s + dd;
    case 1: return mm + s + dd + s + year4;
    case 2: return dd + s + mm + s + year4;
    case 3: return year2 + s + mm + s + dd;
    case 4: return mm + s + dd + s + year2;
    case 5: return dd + s + mm + s + year2;
    default: return std::string();
  }
}

std::string HDateFormat::FormatTime(HTime time) const {
  const int32_t h = time.GetHour(), h12 = h % 12 == 0 ? 12 : h % 12;
  const bool pm = h >= 12;
  const std::string clock12 = Two(h12) + ":" + Two(time.GetMinute()) + ":" + Two(time.GetSecond());
  switch (m_timeFormat) {
    case 0: return Two(h) + ":" + Two(time.GetMinute()) + ":" + Two(time.GetSecond());
    case 1: return std::string(pm ? "PM " : "AM ") + clock12;
    case 2: return clock12 + (pm ? " PM" : " AM");
    case 3: return std::string(Translate(pm ? "p.m." : "a.m.")) + " " + clock12;
    case 4: return clock12 + " " + Translate(pm ? "p.m." : "a.m.");
    default: return std::string();
  }
}

int32_t HDateFormat::ZoneOffset(int32_t zone) const {
  Zone a = ZoneOf(zone), b = ZoneOf(m_timeZone);
  return ((a.hours - b.hours) * 60 + (a.minutes - b.minutes)) * 60;
}
