// The value cells of lists (age, date, date-time) with their texts and their
// order, the chooser cell, and the two-state button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HTypedListCells.h"

namespace {

// A null text is spelled out as "(none)", which keeps it distinct from an empty string: the date
// table expects "" for an impossible date and "(none)" for format 7.
const char* Text(HListCell& c) { return c.GetText() ? c.GetText() : "(none)"; }

TEST(TypedListCellsTest, AgesShowWholeYearsAndSortByDaysAcrossUnits) {
  HListItem row("r");
  struct Case {
    int32_t value, unit;
    const char* text;
  } const cases[] = {{400, AGE_UNIT_DAY, "1"}, {0, AGE_UNIT_YEAR, "0"}, {11, AGE_UNIT_MONTH, "0"}, {7, AGE_UNIT_YEAR, "7"}};
  // The text is the age in completed years, rounded down: 400 days gives 1 and 11 months gives 0.
  for (const Case& c : cases) {
    HAgeListCell cell(&row);
    cell.SetAge(c.value, c.unit);
    EXPECT_STREQ(Text(cell), c.text) << c.value << " in " << c.unit;
  }
  HAgeListCell twoYears(&row), days(&row), moreDays(&row);
  twoYears.SetAge(2, AGE_UNIT_YEAR);
  days.SetAge(700, AGE_UNIT_DAY);
  moreDays.SetAge(701, AGE_UNIT_DAY);
  // As bare numbers 700 is above 2, so the order has to bring both units to days first. 700 and
  // 701 days both fall short of two years, so that pair can only be ordered by the days and not by
  // the whole years shown.
  EXPECT_TRUE(days.IsLess(&twoYears));
  EXPECT_FALSE(twoYears.IsLess(&days));
  EXPECT_TRUE(days.IsLess(&moreDays));
}

TEST(TypedListCellsTest, DatesShowInTheirFormatAndImpossibleDatesEmptyTheCell) {
  HListItem row("r");
  struct Case {
    int32_t format, year, month, day;
    const char* text;
    // The year sits above bit 16, the month in the second byte and the day in the lowest, so 29
    // February 2024 packs to 132645405. An impossible date packs to 0.
    int32_t packed;
  } const cases[] = {
      {0, 2024, 2, 29, "2024/02/29", 2024 << 16 | 2 << 8 | 29},
      {1, 2024, 2, 29, "02/29/2024", 2024 << 16 | 2 << 8 | 29},
      {2, 2024, 2, 29, "29/02/2024", 2024 << 16 | 2 << 8 | 29},
      {2, 2024, 2, 30, "", 0},
      {2, 2023, 2, 29, "", 0},
      {7, 2024, 1, 1, "(none)", 2024 << 16 | 1 << 8 | 1},
  };
  for (const Case& c : cases) {
    HDateListCell cell(&row, c.format);
    cell.SetDate(c.year, c.month, c.day);
    EXPECT_STREQ(Text(cell), c.text) << c.format << " " << c.year << "-" << c.month << "-" << c.day;
    EXPECT_EQ(cell.GetPacked(), c.packed);
  }
  HDateListCell early(&row, 0), late(&row, 0);
  early.SetDate(2023, 12, 31);
  late.SetDate(2024, 1, 1);
  // The earlier date has the larger month and day, so this holds only if the year is compared
  // first.
  EXPECT_TRUE(early.IsLess(&late));
  EXPECT_FALSE(late.IsLess(&early));
}

TEST(TypedListCellsTest, ADateTimeCellKeepsItsTextButSortsByItsNewValue) {
  HListItem row("r");
  HDate d1, d2;
  ASSERT_TRUE(d1.SetYMD(2024, 3, 1));
  ASSERT_TRUE(d2.SetYMD(2024, 3, 2));
  HTimeListCell a(&row, 1), b(&row, 0);
  a.SetDateTime(HDateTime(d2, HTime::HTimeHMS(8, 5, 9, 0)));
  EXPECT_STREQ(Text(a), "03/02/2024 08:05:09");
  b.SetDateTime(HDateTime(d2, HTime::HTimeHMS(9, 0, 0, 0)));
  EXPECT_TRUE(a.IsLess(&b));
  a.SetDateTime(HDateTime(d1, HTime::HTimeHMS(23, 0, 0, 0)));  // an earlier day, a later hour
  // The second SetDateTime changes the value but not the text made by the first one.
  EXPECT_STREQ(Text(a), "03/02/2024 08:05:09");
  // 23:00 on 1 March comes before 09:00 on 2 March: the day weighs before the hour.
  EXPECT_TRUE(a.IsLess(&b));
  HTimeListCell bad(&row, 0);
  bad.SetDateTime(HDateTime(d1, HTime(HTime::kInvalid)));
  EXPECT_STREQ(Text(bad), "");
  EXPECT_EQ(bad.GetDateTime(), HDateTime());
}

class TypedCellWidgetTest : public WidgetHarness {
 protected:
  TypedCellWidgetTest() {
    panel = new NoticeRecorder(Screen(), 100, 100, 800, 500);
    panel->Show();
    Settle();
  }
  NoticeRecorder* panel;
};

TEST_F(TypedCellWidgetTest, TheChooserCellOpensOnItsValueAndTakesTheChoiceWhenTheEditEnds) {
  HListView* list = HCtrlAbstractFactory::GetFactory(0)->CreateListView(panel, 0x5001, 10, 10, 400, 200);
  auto* row = new HListItem("r");
  row->SetOwner(list);
  auto* cell = new HMeasComboBoxListCell(row);
  row->AddCell(cell);
  list->InsertItem(row, -1);
  cell->AddChoice("A", -1, 1, nullptr, 0);
  cell->AddChoice("B", -1, 2, nullptr, 0);
  struct Case {
    int32_t value;
    const char* text;
    // An entry is preselected only if both its value and its text match the cell. Value 2 with "X"
    // and value 1 with "B" each match just one half, so the list opens on entry 0.
    int16_t opensOn;
  } const cases[] = {{2, "B", 1}, {2, "X", 0}, {1, "B", 0}};
  for (const Case& c : cases) {
    cell->SetValue(c.value);
    cell->SetText(c.text);
    cell->OnClick(0, 0, 100, 24, nullptr);
    ASSERT_NE(cell->GetEditor(), nullptr);
    EXPECT_TRUE(cell->GetEditor()->IsDropDownOpen());
    EXPECT_EQ(cell->GetEditor()->GetCurSel(), c.opensOn) << c.value << " " << c.text;
    // Picking "B" in each case makes the expected result the same, 2 and "B", wherever the list
    // opened.
    cell->GetEditor()->SetCurSel(1);
    cell->EndEdit();
    EXPECT_EQ(cell->GetEditor(), nullptr);
    EXPECT_EQ(cell->GetChosenValue(), 2);
    EXPECT_STREQ(cell->GetText(), "B");
  }
  // Nothing chosen: the drop-down stays and the cell is unchanged.
  cell->OnClick(0, 0, 100, 24, nullptr);
  // With its items gone the drop-down has no selection for EndEdit to take.
  cell->GetEditor()->DeleteAllItems();
  cell->EndEdit();
  EXPECT_NE(cell->GetEditor(), nullptr);
  EXPECT_STREQ(cell->GetText(), "B");
}

TEST_F(TypedCellWidgetTest, TheTwoStateButtonFlipsOnEnterAndOnAClick) {
  auto* button = new HBoolButton(panel, 0x5002, 10, 10, 120, 30);
  button->SetStateText("On", true);
  button->SetStateText("Off", false);
  button->ShowStateText();
  button->Show();
  button->SetFocus();
  Settle();
  // The button starts in the true state, before any input.
  EXPECT_STREQ(button->GetText(), "On");
  Key(13);
  Settle();
  EXPECT_FALSE(button->GetState());
  EXPECT_STREQ(button->GetText(), "Off");
  Click(button->GetX() + 10, button->GetY() + 10);
  EXPECT_TRUE(button->GetState());
  EXPECT_STREQ(button->GetText(), "On");
  int32_t clicks = 0;
  // Enter and the mouse click must each post one click notice; a matching notice adds 1 to the sum
  // and any other adds 0.
  for (const Notice& n : panel->notices) clicks += n.posted && n.code == WN_CLICK;
  EXPECT_EQ(clicks, 2);
}

}  // namespace
