/*
 * Pins down date and time arithmetic, their text forms and the stopwatch by comparing results with
 * literal values, or with Python's for the calendar. Dates are built from fields or straight from
 * a day number, then shifted and formatted. The display order and the twelve-hour setting reach
 * the display texts through process-wide state, so those checks run inside scoped guards. The
 * stopwatch check likewise installs a process-wide timer, moves it by hand, and must take it out
 * again before it ends.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/RunProgram.h"
#include "zivudid/framework/commontool/HDateFormat.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/commontool/HStopwatch.h"

namespace {

// Display settings are process-wide: each test leaves them at their defaults.
struct DisplaySettings {
  // Order 0 shows year/month/day, 1 month/day/year and 2 day/month/year. A non-zero second value
  // selects the twelve-hour clock.
  DisplaySettings(int order, int twelve) {
    SetDateDisplayOrder(order);
    SetTwelveHourClock(twelve);
  }
  // Runs at the end of the enclosing block, also when an assertion leaves the test early. It sets
  // fixed defaults instead of the values found before, so guards are used one after another, not
  // nested.
  ~DisplaySettings() {
    SetDateDisplayOrder(0);
    SetTwelveHourClock(0);
  }
};

HDateTime DT(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
  return HDateTime(HDate::HDateYMD(y, mo, d), HTime::HTimeHMS(h, mi, s, ms));
}

// Adding 1721425 turns Python's day ordinal into the Julian day number: 1 January 2000 is ordinal
// 730120, hence 2451545. A step of 37 days moves the weekday on by two, so all seven weekdays come
// round.
TEST(Date, AgreesWithPythonOverTheWholeCalendar) {
  // Every 37th day from 14 September 1752 to the end of 9999, the day
  // numbers, fields and weekdays as Python's datetime computes them.
  const char* script =
      "import datetime\n"
      "out = []\n"
      "for o in range(datetime.date(1752, 9, 14).toordinal(), datetime.date(9999, 12, 31).toordinal() + 1, 37):\n"
      "    d = datetime.date.fromordinal(o)\n"
      "    out.append('%d %d %d %d %d' % (o + 1721425, d.year, d.month, d.day, d.isoweekday()))\n"
      "print('\\n'.join(out))\n";
  ProgramResult run = RunProgram({Python3(), "-c", script});
  ASSERT_EQ(run.status, 0) << "python3 did not run";
  std::istringstream in(run.out);
  int jdn, y, m, d, wd, n = 0;
  while (in >> jdn >> y >> m >> d >> wd) {
    ++n;
    ASSERT_EQ(HDate::YMDToJulianDay(y, m, d), jdn) << y << "-" << m << "-" << d;
    HDate date(jdn);
    int yy, mm, dd;
    date.GetYMD(yy, mm, dd);
    // Packing the fields into one number lets a single assertion compare all three: 5 March 2024
    // becomes 20240305.
    ASSERT_EQ(yy * 10000 + mm * 100 + dd, y * 10000 + m * 100 + d) << jdn;
    ASSERT_EQ(date.DayOfWeek(), wd) << jdn;
    ASSERT_TRUE(date.IsValid()) << jdn;
  }
  // The loop also ends quietly on short or malformed output, so the count proves that the range
  // was really covered. The full run gives 81413 samples.
  EXPECT_GT(n, 75000);
}

TEST(Date, ValidityAndFirstDay) {
  EXPECT_EQ(HDate::HDateYMD(1752, 9, 14).DayNumber(), 2361222);
  EXPECT_TRUE(HDate::HDateYMD(1752, 9, 13).IsNull());
  EXPECT_TRUE(HDate::HDateYMD(1752, 8, 31).IsNull());
  EXPECT_TRUE(HDate::HDateYMD(1900, 2, 29).IsNull());
  EXPECT_FALSE(HDate::HDateYMD(2000, 2, 29).IsNull());
  // Null and invalid are separate states: the day after the end of 9999 still has a day number,
  // yet lies outside the valid range.
  HDate y10000 = HDate::HDateYMD(10000, 1, 1);
  EXPECT_FALSE(y10000.IsNull());
  EXPECT_FALSE(y10000.IsValid());
  HDate d = HDate::HDateYMD(2024, 5, 6);
  // A refused SetYMD must leave the earlier date in place, whereas three zeros are accepted as a
  // request to clear it.
  EXPECT_FALSE(d.SetYMD(2024, 13, 1));
  EXPECT_EQ(d, HDate::HDateYMD(2024, 5, 6));
  EXPECT_TRUE(d.SetYMD(0, 0, 0));
  EXPECT_TRUE(d.IsNull());
  HDate j2000(2451545);
  EXPECT_EQ(j2000.GetYear(), 2000);
  // Weekdays count from Monday as 1, so this Saturday is 6 and the next day, a Sunday, is 7.
  EXPECT_EQ(j2000.DayOfWeek(), 6);
  EXPECT_EQ(HDate(2451546).DayOfWeek(), 7);
  EXPECT_EQ(HDate::HDateYMD(2024, 2, 10).DaysInMonth(), 29);
  EXPECT_EQ(j2000.DaysBetween(HDate(2451600)), 55);
}

TEST(Date, AddingMonthsAndYearsClampsTheDay) {
  EXPECT_EQ(HDate::HDateYMD(2021, 1, 31).AddMonths(1), HDate::HDateYMD(2021, 2, 28));
  EXPECT_EQ(HDate::HDateYMD(2024, 1, 31).AddMonths(1), HDate::HDateYMD(2024, 2, 29));
  EXPECT_EQ(HDate::HDateYMD(2023, 3, 31).AddMonths(-1), HDate::HDateYMD(2023, 2, 28));
  EXPECT_EQ(HDate::HDateYMD(2023, 12, 15).AddMonths(1), HDate::HDateYMD(2024, 1, 15));
  // Thirteen months back from January 2023 crosses two year boundaries and ends in December 2021.
  EXPECT_EQ(HDate::HDateYMD(2023, 1, 15).AddMonths(-13), HDate::HDateYMD(2021, 12, 15));
  EXPECT_EQ(HDate::HDateYMD(2024, 2, 29).AddYears(1), HDate::HDateYMD(2025, 2, 28));
  // 20 August 1752 lies before the first day of the calendar, so the result is null.
  EXPECT_TRUE(HDate::HDateYMD(1752, 9, 20).AddMonths(-1).IsNull());
  // The sum 2000 + 2147483000 exceeds the largest 32-bit int. The result must be null, not a date
  // in a wrapped year.
  EXPECT_TRUE(HDate::HDateYMD(2000, 1, 1).AddYears(2147483000).IsNull());
}

TEST(Time, FieldsAndWrapping) {
  EXPECT_EQ(HTime::HTimeHMS(24, 0, 0, 0).Milliseconds(), HTime::kInvalid);
  EXPECT_EQ(HTime::HTimeHMS(12, 60, 0, 0).Milliseconds(), HTime::kInvalid);
  EXPECT_EQ(HTime::HTimeHMS(-1, 0, 0, 0).Milliseconds(), HTime::kInvalid);
  EXPECT_EQ(HTime::HTimeHMS(23, 59, 59, 999).Milliseconds(), 86399999);
  HTime t = HTime::HTimeHMS(23, 59, 59, 0).AddMilliseconds(2000);
  EXPECT_EQ(t, HTime::HTimeHMS(0, 0, 1, 0));
  EXPECT_EQ(HTime::HTimeHMS(0, 0, 1, 0).AddMilliseconds(-2000), HTime::HTimeHMS(23, 59, 59, 0));
  // Whole days drop out and 5 - 10 = -5 wraps to 86400000 - 5 = 86399995.
  EXPECT_EQ(HTime(5).AddMilliseconds(-86400000LL * 3 - 10), HTime(86399995));
  // The receiver is the earlier time, and the difference of 61.5 seconds loses its fraction.
  EXPECT_EQ(HTime::HTimeHMS(1, 0, 0, 0).SecondsSince(HTime::HTimeHMS(1, 1, 1, 500)), 61);
  HTime s;
  EXPECT_FALSE(s.Set(1, 2, 60, 0));
  EXPECT_FALSE(s.IsValid());
}

TEST(DateTime, AddingSecondsAcrossMidnight) {
  EXPECT_EQ(DT(2023, 12, 31, 23, 59, 30).AddSeconds(45), DT(2024, 1, 1, 0, 0, 15));
  EXPECT_EQ(DT(2024, 1, 1, 0, 0, 10).AddSeconds(-20), DT(2023, 12, 31, 23, 59, 50));
  EXPECT_EQ(DT(2024, 1, 1, 0, 0, 10).AddSeconds(172800), DT(2024, 1, 3, 0, 0, 10));
  // Two days back from 1 March passes 29 February, and the extra second then moves noon to
  // 11:59:59.
  EXPECT_EQ(DT(2024, 3, 1, 12, 0, 0).AddSeconds(-86400 * 2 - 1), DT(2024, 2, 28, 11, 59, 59));
  EXPECT_TRUE(DT(2024, 1, 1, 0, 0, 0) < DT(2024, 1, 1, 0, 0, 1));
  EXPECT_TRUE(DT(2023, 1, 1, 23, 0, 0) < DT(2024, 1, 1, 0, 0, 0));
}

TEST(DateTime, FormatCodes) {
  HDateTime dt = DT(2024, 3, 5, 14, 7, 9, 42);
  EXPECT_EQ(FormatDateTime(dt, "%Y%m%d%H%M%S"), "20240305140709");
  EXPECT_EQ(FormatDateTime(dt, "%y-%I%p.%u w%w"), "24-02PM.042 w2");
  EXPECT_EQ(FormatDateTime(DT(2024, 3, 5, 0, 30, 0), "%I %p"), "12 AM");
  EXPECT_EQ(FormatDateTime(DT(2024, 3, 5, 12, 30, 0), "%I %p"), "12 PM");
  // There is no escape for a percent sign: a doubled one yields nothing, as do an unknown code and
  // a lone sign at the end.
  EXPECT_EQ(FormatDateTime(dt, "%%"), "");
  EXPECT_EQ(FormatDateTime(dt, "a%qb%"), "ab");
  // The year 999 is before the first date that HDateYMD accepts, so the date is made from its day
  // number to test the zero padding.
  EXPECT_EQ(FormatDateTime(HDateTime(HDate(HDate::YMDToJulianDay(999, 5, 1)), HTime()), "%Y"), "0999");
  EXPECT_EQ(FormatDateTime(HDateTime(HDate(2451545), HTime(HTime::kInvalid)), "%H"), "??");
  EXPECT_EQ(FormatDateTime(DT(2024, 3, 10, 0, 0, 0), "%w"), "7");
  EXPECT_EQ(FormatDateTime(dt, nullptr), "");
}

TEST(DateTime, DisplayTexts) {
  HDateTime dt = DT(2024, 1, 5, 15, 4, 5);
  char b[64];
  {
    DisplaySettings s(0, 1);
    FormatDateAndTimeText(dt, b, sizeof b);
    EXPECT_STREQ(b, "2024/01/05 03:04:05PM");
    FormatTimeText(dt.time, b, sizeof b);
    EXPECT_STREQ(b, " 03:04:05");
    FormatYMDHMS(2024, 1, 5, 12, 5, 0, b, sizeof b);
    EXPECT_STREQ(b, "2024/01/05 00:05:00PM");
  }
  {
    DisplaySettings s(2, 0);
    // The last argument picks the separator (0 slash, 1 hyphen, 2 dot), and the one before it the
    // year: 2 gives two digits, 0 and 4 give four.
    FormatDate(dt.date, b, sizeof b, 2, 2);
    EXPECT_STREQ(b, "05.01.24");
    // A packed date holds the year above the low 16 bits, the month in the next byte and the day
    // in the lowest byte.
    FormatPackedDate(2024 * 65536 + 12 * 256 + 31, b, sizeof b, 0, 1);
    EXPECT_STREQ(b, "31-12-2024");
    FormatPackedDate(2024 * 65536 + 13 * 256 + 1, b, sizeof b);
    EXPECT_STREQ(b, "");
    FormatYMDHMS(2024, 1, 5, 15, 4, 5, b, sizeof b);
    EXPECT_STREQ(b, "05/01/2024 15:04:05");
    // Without a date this function still writes the time with its leading blank, while
    // FormatDateTimeText writes nothing at all.
    FormatDateAndTimeText(HDateTime(HDate(), dt.time), b, sizeof b);
    EXPECT_STREQ(b, " 15:04:05");
    FormatDateTimeText(HDateTime(HDate(), dt.time), b, sizeof b);
    EXPECT_STREQ(b, "");
    FormatDateTimeText(dt, b, sizeof b, 4, 0);
    EXPECT_STREQ(b, "05/01/2024 15:04:05");
  }
  {
    DisplaySettings s(1, 0);
    FormatDate(dt.date, b, 6);  // cut to size - 1
    EXPECT_STREQ(b, "01/05");
    EXPECT_EQ(GetDateOrderText(b, 13), 1);
    EXPECT_STREQ(b, "mm/dd/yyyy");
  }
  // 87 = 12 * 7 + 3. A count of 1000 weeks or a negative one gives an empty text.
  FormatWeeksDays(87, b, sizeof b);
  EXPECT_STREQ(b, "12w3d");
  FormatWeeksDays(0, b, sizeof b);
  EXPECT_STREQ(b, "0w0d");
  FormatWeeksDays(7000, b, sizeof b);
  EXPECT_STREQ(b, "");
  FormatWeeksDays(-7, b, sizeof b);
  EXPECT_STREQ(b, "");
  EXPECT_EQ(FormatDateTimeStamp(dt), "20240105150405");
  EXPECT_EQ(FormatDateTimeStamp(HDateTime()), "");
  FormatDateStamp(dt.date, b, sizeof b);
  EXPECT_STREQ(b, "20240105");
}

TEST(DateFormat, RowsByLanguageAndRegion) {
  HDateTime dt = DT(2024, 3, 5, 14, 7, 9);
  HDateFormat us(1, 30);
  EXPECT_EQ(us.GetTimeFormat(), 2);
  EXPECT_EQ(us.GetDateOrder(), 1);
  EXPECT_EQ(us.FormatDate(dt.date), "03/05/2024");
  EXPECT_EQ(us.FormatTime(dt.time), "02:07:09 PM");
  EXPECT_EQ(us.FormatTime(HTime::HTimeHMS(0, 0, 0, 0)), "12:00:00 AM");
  EXPECT_EQ(us.FormatTime(HTime::HTimeHMS(12, 0, 0, 0)), "12:00:00 PM");
  HDateFormat de(3, 6);
  EXPECT_EQ(de.FormatDate(dt.date), "05.03.2024");
  EXPECT_EQ(de.FormatTime(dt.time), "14:07:09");
  HDateFormat def(0, 0), unknown(99, 0);
  char pattern[20];
  def.GetPattern(pattern);
  EXPECT_STREQ(pattern, "m d, y");
  unknown.GetPattern(pattern);
  EXPECT_STREQ(pattern, "m d, y");
  EXPECT_EQ(unknown.GetLanguage(), 17);
  EXPECT_EQ(unknown.GetRegion(), 31);
  HDateFormat english(1, 99);  // a region the language lacks: its first row
  EXPECT_EQ(english.GetRegion(), 29);
  HDateFormat f(1, 30);
  f.SetDateOrder(3);
  EXPECT_EQ(f.FormatDate(dt.date).substr(0, 2), "24");
  f.SetDateOrder(5);
  EXPECT_EQ(f.FormatDate(dt.date), "05/03/24");
  f.SetDateOrder(9);
  EXPECT_EQ(f.FormatDate(dt.date), "");
  f.SetTimeFormat(1);
  EXPECT_EQ(f.FormatTime(dt.time), "PM 02:07:09");
  f.SetTimeFormat(3);
  EXPECT_EQ(f.FormatTime(dt.time), "p.m. 02:07:09");
  f.SetTimeFormat(4);
  EXPECT_EQ(f.FormatTime(HTime::HTimeHMS(9, 0, 0, 0)), "09:00:00 a.m.");
  // The 25 characters are cut to 19, which with the terminator just fill the caller's 20 bytes.
  // GetPattern takes no size, so a smaller buffer would be overrun.
  f.SetPattern("0123456789012345678901234");
  f.GetPattern(pattern);
  EXPECT_EQ(std::string(pattern).size(), 19u);
}

TEST(DateFormat, ZoneOffsets) {
  HDateFormat f;
  EXPECT_EQ(f.GetTimeZone(), 56);
  EXPECT_EQ(f.ZoneOffset(25), -28800);
  EXPECT_EQ(f.ZoneOffset(99), 5 * 3600);
  // Offsets are in seconds and may include part of an hour: -(11 * 60 + 30) minutes is -41400
  // seconds.
  EXPECT_EQ(f.ZoneOffset(18), (-11 * 60 - 30) * 60);
  f.SetTimeZone(49);
  EXPECT_EQ(f.ZoneOffset(48), -15 * 60);
}

TEST(Stopwatch, DrivenByTheManualTimer) {
  HManualCommonTimerImp timer;
  InstallCommonTimer(&timer);
  timer.Advance(5'700'000);
  HStopwatch w;
  // Starting from 9 shows that Elapsed really writes both values. It splits 5,700,000 microseconds
  // into 5 seconds and 700,000 microseconds.
  uint32_t s = 9, us = 9;
  w.Elapsed(s, us);  // never started: time since the timer's origin
  EXPECT_EQ(s, 5u);
  EXPECT_EQ(us, 700000u);
  w.Start();
  timer.Advance(1'400'000);
  w.Elapsed(s, us);
  EXPECT_EQ(s, 1u);
  EXPECT_EQ(us, 400000u);
  // The wait starts a measurement of its own: the 1.4 seconds from before are gone and only its
  // 250 microseconds remain, with the watch stopped.
  w.WaitMicroseconds(250);
  EXPECT_FALSE(w.IsRunning());
  w.Elapsed(s, us);
  EXPECT_EQ(s, 0u);
  EXPECT_EQ(us, 250u);
  EXPECT_EQ(CommonTimerWait(10), 10u);
  // The timer is a local object, so it has to be detached before the test returns. Without a timer
  // Elapsed reports zeros.
  SetCommonTimer(nullptr);
  w.Elapsed(s, us);
  EXPECT_EQ(s, 0u);
  EXPECT_EQ(us, 0u);
}

}  // namespace
