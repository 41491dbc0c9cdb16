// The date entry: its fields in each of the six formats, reading and
// writing dates, incomplete and impossible dates, and following the system
// date format.
#include <gtest/gtest.h>

#include <string>

#include "WidgetHarness.h"
#include "zivudid/framework/widgets/HCalendar.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HDateEditCtrl.h"
#include "zivudid/framework/widgets/HEditTextField.h"

namespace {

// Each test gets a shown panel to hold its date entries. The Settle calls let pending work finish
// before anything is read.
class DateEditTest : public WidgetHarness {
 protected:
  DateEditTest() {
    panel = new NoticeRecorder(Screen(), 100, 100, 800, 500);
    panel->Show();
    Settle();
  }
  HDateEditCtrl* Make(int32_t format) {
    auto* c = new HDateEditCtrl(panel, 0x5001, 10, 10, 240, 30, format);
    c->Show();
    Settle();
    return c;
  }
  // Joins the texts of all fields in order and adds nothing itself, so the slashes in the expected
  // strings come from fields of their own.
  static std::string Shown(HDateEditCtrl* c) {
    std::string s;
    HDateEditText* t = c->GetDateText();
    for (int32_t i = 0; i < t->GetFieldCount(); ++i) s += t->GetField(i)->GetText();
    return s;
  }
  NoticeRecorder* panel;
};

TEST_F(DateEditTest, EachFormatOrdersTheFieldsAndSizesTheYear) {
  // Formats 3 to 5 repeat the field orders of 0 to 2 with a short year. A short year field still
  // shows 2024 in full; only a year such as 24 is written with two digits.
  struct Case {
    int32_t format;
    const char* empty;
    const char* date;  // 5 March 2024
    const char* shortYear;  // year 24 written as two digits
  } const cases[] = {
      {0, "yyyy/mm/dd", "2024/03/05", "0024/03/05"}, {1, "mm/dd/yyyy", "03/05/2024", "03/05/0024"},
      {2, "dd/mm/yyyy", "05/03/2024", "05/03/0024"}, {3, "yy/mm/dd", "2024/03/05", "24/03/05"},
      {4, "mm/dd/yy", "03/05/2024", "03/05/24"},     {5, "dd/mm/yy", "05/03/2024", "05/03/24"},
  };
  for (const Case& c : cases) {
    HDateEditCtrl* d = Make(c.format);
    EXPECT_EQ(Shown(d), c.empty) << c.format;
    EXPECT_TRUE(d->IsEmpty());
    int32_t value = 0;
    // While the placeholders stand there is no value to read, and the call reports that by
    // returning false.
    EXPECT_FALSE(d->GetDateValue(value));
    // A date is packed as year, month and day in one number: the year from bit 16 up, the month in
    // bits 8 to 15, the day in the low 8 bits. 5 March 2024 is 132644864 + 768 + 5 = 132645637.
    d->SetDateValue(2024 << 16 | 3 << 8 | 5);
    EXPECT_EQ(Shown(d), c.date) << c.format;
    HDate date;
    ASSERT_TRUE(d->GetDate(date)) << c.format;
    EXPECT_EQ(date, HDate::HDateYMD(2024, 3, 5));
    // Goes straight to the text part, so the year 24 arrives as it is and shows how each format
    // writes and reads it.
    d->GetDateText()->SetYMD(24, 3, 5);
    EXPECT_EQ(Shown(d), c.shortYear) << c.format;
    ASSERT_TRUE(d->GetDateValue(value));
    // Two digits mean this century; four digits are the year itself.
    EXPECT_EQ(value >> 16, c.format >= 3 ? 2024 : 24) << c.format;
    delete d;
  }
}

TEST_F(DateEditTest, YearsArePaddedToTheirFieldAndImpossibleDatesAreCompleteButNotValid) {
  HDateEditCtrl* d = Make(0);
  HDateEditTextServer* server = d->GetDateText()->GetServer();
  // Years are filled with zeros on the left to four digits, so 5 becomes 0005 and 120 becomes
  // 0120. A year of -1 empties the field.
  const struct {
    int32_t year;
    const char* text;
  } years[] = {{99, "0099"}, {5, "0005"}, {120, "0120"}, {2024, "2024"}, {-1, ""}};
  for (const auto& y : years) {
    server->SetYear(y.year);
    EXPECT_EQ(server->GetYearField()->GetText(), y.text) << y.year;
  }
  // 31 February has every field filled, so the packed value reads back unchanged. GetDate and
  // IsValidDate also check the calendar and refuse it.
  d->SetDateValue(2023 << 16 | 2 << 8 | 31);
  int32_t value = 0;
  EXPECT_TRUE(d->GetDateValue(value));
  EXPECT_EQ(value, 2023 << 16 | 2 << 8 | 31);
  HDate date;
  EXPECT_FALSE(d->GetDate(date));
  EXPECT_FALSE(d->GetDateText()->IsValidDate());
  d->SetDateValue(2024 << 16 | 2 << 8 | 29);  // a leap day
  EXPECT_TRUE(d->GetDate(date));
  // A packed value of 0 is no date; it empties the entry.
  d->SetDateValue(0);
  EXPECT_TRUE(d->IsEmpty());
}

TEST_F(DateEditTest, ASystemFormatChangeKeepsAValidDateInTheNewOrder) {
  HDateEditCtrl* d = Make(0);
  d->SetDateValue(2024 << 16 | 3 << 8 | 5);
  // The cases run on one control, so each starts from the format the case before it left. The last
  // one, 9, is none of the six formats and gives the order of format 0.
  struct Case {
    intptr_t format;
    const char* shown;
  } const cases[] = {{1, "03/05/2024"}, {5, "05/03/2024"}, {4, "03/05/2024"}, {9, "2024/03/05"}};
  for (const Case& c : cases) {
    App()->PublishMail(MAIL_DATE_FORMAT, 0, c.format);
    Settle();
    EXPECT_EQ(Shown(d), c.shown) << c.format;
  }
  // An incomplete date is not carried over: the fields come back empty.
  d->GetDateText()->GetServer()->SetDay(-1);
  d->GetDateText()->GetServer()->GetDayField()->SetText("dd");
  App()->PublishMail(MAIL_DATE_FORMAT, 0, 2);
  Settle();
  EXPECT_EQ(Shown(d), "dd/mm/yyyy");
}

}  // namespace

namespace {

// Reuses the date entry's fixture and reaches the calendar through an entry, so the tests cover
// the way the date travels out and back as well.
class CalendarTest : public DateEditTest {
 protected:
  // The calendar of a date entry whose right edge is at x 500.
  HCalendar* Open(int32_t value) {
    entry = Make(0);
    entry->SetDateValue(value);
    entry->OpenCalendar();
    Settle();
    return entry->GetCalendar();
  }
  // Aims at the middle of the cell, away from the borders it shares with its neighbours.
  void ClickCell(HCalendar* c, int32_t row, int32_t column) {
    const HRect r = c->GetCellRect(row, column);
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  HDateEditCtrl* entry = nullptr;
};

TEST_F(CalendarTest, TheGridShowsTheMonthAfterTheDaysOfThePreviousOne) {
  struct Case {
    int32_t year, month;
    // Counted from 0 with Sunday as the first column. A month that starts on a Sunday gets 7, not
    // 0, so days of the previous month always come first. The first cell then holds that month's
    // length - first + 1: for September 2024, 31 - 7 + 1 = 25.
    int32_t first;  // cell of the 1st
    int32_t cell0;  // value of the first cell
    int32_t last;   // days in the month
  } const cases[] = {
      {2024, 9, 7, 25, 30},  // a Sunday: the whole first row is August
      {2024, 2, 4, 28, 29},  {2023, 2, 3, 29, 28}, {1900, 2, 4, 28, 28}, {2000, 2, 2, 30, 29},
  };
  HCalendar* c = Open(2024 << 16 | 1 << 8 | 31);
  ASSERT_NE(c, nullptr);
  for (const Case& k : cases) {
    c->SetDate(k.year, k.month, 1);
    EXPECT_EQ(c->GetGridValue(k.first / 7, k.first % 7), 1) << k.year << "-" << k.month;
    EXPECT_EQ(c->GetGridValue(0, 0), k.cell0) << k.year << "-" << k.month;
    // The cell of the last day: for September 2024, 7 + 30 - 1 = 36, which is row 5, column 1.
    const int32_t end = k.first + k.last - 1;
    EXPECT_EQ(c->GetGridValue(end / 7, end % 7), k.last) << k.year << "-" << k.month;
    // The month box counts from 0 while the calendar's months count from 1.
    EXPECT_EQ(c->GetMonthBox()->GetCurSel(), k.month - 1);
    EXPECT_STREQ(c->GetYearBox()->GetText(), std::to_string(k.year).c_str());
  }
}

TEST_F(CalendarTest, PickingADayOfTheNextMonthTurnsTheYearAndOkHandsTheDateBack) {
  HCalendar* c = Open(2024 << 16 | 12 << 8 | 10);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetDay(), 10);
  ExpectGolden("calendar.png", c->GetRect());
  // December 2024 starts on a Sunday; row 5 holds 1 to 4 January.
  ClickCell(c, 5, 3);
  // The clicked cell is 5 * 7 + 3 = 38. December's 31 days fill cells 7 to 37, so 38 is 1 January
  // and the year must turn as well.
  EXPECT_EQ(c->GetYear(), 2025);
  EXPECT_EQ(c->GetMonth(), 1);
  EXPECT_EQ(c->GetDay(), 1);
  EXPECT_STREQ(c->GetYearBox()->GetText(), "2025");
  // The header changes nothing.
  Click(c->GetX() + 30, c->GetY() + c->GetYearBox()->GetHeight() + 16);
  EXPECT_EQ(c->GetDay(), 1);
  HWidget* ok = static_cast<HWidget*>(c->FindChildById(HCalendar::kOkId));
  ASSERT_NE(ok, nullptr);
  Click(ok->GetX() + 10, ok->GetY() + 10);
  // OK also closes the calendar. The entry no longer holds it, so c and ok are not used from here
  // on.
  EXPECT_EQ(entry->GetCalendar(), nullptr);
  int32_t value = 0;
  ASSERT_TRUE(entry->GetDateValue(value));
  EXPECT_EQ(value, 2025 << 16 | 1 << 8 | 1);
}

TEST_F(CalendarTest, AMonthChangeKeepsTheDayInsideTheMonthAndAPressOutsideCloses) {
  HCalendar* c = Open(2024 << 16 | 1 << 8 | 31);
  ASSERT_NE(c, nullptr);
  // Index 1 is February. The day was 31, which February 2024 does not have, so it drops to 29, the
  // month's last day.
  c->GetMonthBox()->SetCurSel(1);
  EXPECT_EQ(c->GetMonth(), 2);
  EXPECT_EQ(c->GetDay(), 29);
  // This point lies outside the panel and the calendar. Closing this way hands nothing back, so
  // the entry keeps 31 January although the calendar already stood on 29 February.
  Click(1200, 700);
  EXPECT_EQ(entry->GetCalendar(), nullptr);
  int32_t value = 0;
  ASSERT_TRUE(entry->GetDateValue(value));
  EXPECT_EQ(value, 2024 << 16 | 1 << 8 | 31);  // unchanged
}

}  // namespace
