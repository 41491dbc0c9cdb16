#pragma once
// The month and weekday names the date formatter shows, indexed from 1
// (month 1 January, weekday 1 Sunday); entry 0, "XXX", stands for a month or
// day that is not valid. The names are translated once, when the tables are
// first asked for (the program does so at start, before any language is
// loaded); a language loaded later does not change them.
#include <cstdint>

constexpr int32_t MONTH_NAME_COUNT = 13;
constexpr int32_t WEEKDAY_NAME_COUNT = 8;

const char* const* MonthNameTable();
const char* const* WeekdayNameTable();
