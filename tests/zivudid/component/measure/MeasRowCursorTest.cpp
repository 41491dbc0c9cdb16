// The cursor over one item's rows: which repetition a new value takes, the
// newest, largest and smallest repetition, typed reads, and the GA, SD and
// due-date rows derived from a measured size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HMeasRowCursor.h"
#include "zivudid/component/measure/model/HGACalculator.h"
#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/framework/commontool/HUnits.h"

namespace {

// Builds the rows of one item by hand and points a cursor at the vector that holds them. Reads
// through the cursor can append to that vector, such as copies of an extreme or derived GA, SD and
// due-date rows, so some tests check its size as well as the values. The slot tests need no rows,
// as HMeasValueSlots deals with repetition numbers in their order of use. The obstetric tests
// depend on a global calculator and gestation length, which their fixture sets up and takes down.
constexpr int32_t kCm = 3001, kMm = 3002;

HMeasRowData Row(int32_t resultNo, int32_t slot, float number, int32_t unit = kCm, int32_t valid = 2) {
  HMeasRowData r;
  r.dataId = 108947;
  r.resultNo = resultNo;
  r.dataItemId = slot;
  r.number = number;
  r.integer = static_cast<int32_t>(number);
  r.unit = unit;
  r.valid = valid;
  r.dataType = MEAS_TYPE_FLOAT;
  return r;
}

// ------------------------------------------------------------ value slots

TEST(MeasValueSlots, NewRepetitionsTakeTheLowestVacantNumberElseTheOldest) {
  struct Case {
    int32_t capacity;
    std::vector<int32_t> used;
    int32_t next, firstUnused, last;
  };
  // The used numbers are in order of use. After 2, 0, 1 a capacity of 3 is spent, so the next
  // number is 2, used longest ago, and the last is 1. After 1, 1 there is one entry, so 0 is
  // vacant and comes next.
  const Case cases[] = {
      {3, {0, 1, 2}, 0, -1, 2},  // full: the oldest is written again
      {3, {2, 0, 1}, 2, -1, 1},  // oldest by write order, not by number
      {3, {0, 2}, 1, 1, 2},      // a gap is filled first
      {3, {}, 0, 0, -1},
      {1, {0}, 0, -1, 0},
      {3, {1, 1}, 0, 0, 1},      // used again: one entry, the newest
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.used));
    HMeasValueSlots s;
    s.InitSlots(c.capacity);
    for (int32_t n : c.used) EXPECT_TRUE(s.UseSlot(n));
    bool full = false;
    EXPECT_EQ(s.NextSlot(&full), c.next);
    // NextSlot gives a number in either case; the flag tells the caller that taking it overwrites
    // a repetition.
    EXPECT_EQ(full, c.firstUnused < 0);
    EXPECT_EQ(s.FirstUnusedSlot(), c.firstUnused);
    EXPECT_EQ(s.LastSlot(), c.last);
  }
}

TEST(MeasValueSlots, ALowerCapacityKeepsTheNewestAndOutOfRangeNumbersAreRefused) {
  HMeasValueSlots s(3);
  for (int32_t n : {2, 0, 1}) s.UseSlot(n);
  // Order of use decides what survives, not the number: 1 stays as the newest of 2, 0, 1, although
  // UseSlot refuses a 1 under the new capacity.
  s.SetSlotCapacity(1);
  EXPECT_EQ(s.Used(), std::vector<int32_t>{1});
  EXPECT_FALSE(s.UseSlot(1)) << "1 is not below the capacity 1";
  EXPECT_FALSE(s.UseSlot(-1));
  s.SetSlotCapacity(3);
  s.UseSlot(2);
  s.ReleaseSlot(1);
  EXPECT_EQ(s.Used(), std::vector<int32_t>{2});
  EXPECT_EQ(s.FirstUnusedSlot(), 0);
}

// ----------------------------------------------------------------- cursor

TEST(MeasRowCursor, TheLargestIsCopiedOnceForFindRowAndAgainForEachValueRead) {
  // The cursor works on this vector through a pointer and appends to it, which can move the rows
  // in memory; a reference to a row taken before a read may not hold after it.
  std::vector<HMeasRowData> rows = {Row(0, 0, 4.1f), Row(1, 0, 4.3f), Row(2, 0, 4.2f)};
  HMeasRowCursor cursor(&rows);
  ASSERT_TRUE(cursor.FindRow(MEAS_RESULT_MAX, 0));
  EXPECT_FLOAT_EQ(cursor.Current().number, 4.3f);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows.back().resultNo, MEAS_RESULT_MAX);
  ASSERT_TRUE(cursor.FindRow(MEAS_RESULT_MAX, 0));
  EXPECT_EQ(rows.size(), 4u) << "the copy is found, not built again";
  for (size_t expected : {5u, 6u}) {
    HDBFloatData v;
    cursor.GetValueData(v, MEAS_RESULT_MAX);
    EXPECT_FLOAT_EQ(v.value, 4.3f);
    EXPECT_EQ(v.state, 2);
    EXPECT_EQ(rows.size(), expected) << "each read builds a copy; copies are never collected";
  }
  HDBFloatData smallest;
  cursor.GetValueData(smallest, MEAS_RESULT_MIN);
  EXPECT_FLOAT_EQ(smallest.value, 4.1f);
}

TEST(MeasRowCursor, ExtremesCompareInTheFirstRowsUnitAndPassOverImplausibleValues) {
  struct Case {
    std::vector<HMeasRowData> rows;
    int32_t code;
    float want;  // in the first row's unit
  };
  const Case cases[] = {
      {{Row(0, 0, 2.0f), Row(1, 0, 25.0f, kMm), Row(2, 0, 1.9f)}, MEAS_RESULT_MAX, 2.5f},
      {{Row(0, 0, 2.0f), Row(1, 0, 25.0f, kMm), Row(2, 0, 1.9f)}, MEAS_RESULT_MIN, 1.9f},
      // A value far outside a length's range is never the largest ...
      {{Row(0, 0, 3.0f), Row(1, 0, 1.0e7f)}, MEAS_RESULT_MAX, 3.0f},
      // ... unless it comes first and nothing else passes.
      {{Row(0, 0, 1.0e7f), Row(1, 0, 2.0e7f)}, MEAS_RESULT_MAX, 1.0e7f},
  };
  for (const Case& c : cases) {
    std::vector<HMeasRowData> rows = c.rows;
    HMeasRowCursor cursor(&rows);
    HDBFloatData v;
    cursor.GetValueData(v, c.code);
    // The extreme may come back in the unit of its own row, so it is converted before comparing:
    // 25 mm counts as 2.5 cm.
    EXPECT_FLOAT_EQ(ConvertUnit(v.unit, v.value, c.rows.front().unit), c.want);
  }
}

TEST(MeasRowCursor, LookupsAndTypedReadsOfTheRows) {
  std::vector<HMeasRowData> rows = {Row(MEAS_RESULT_SETTING, 1, 10075.0f, 13000), Row(0, 0, 1.0f), Row(2, 0, 2.0f),
                                    Row(1, 5, 7.0f)};
  rows[0].category = 40;
  rows[1].category = 10;
  rows[2].edit = 1;
  rows[2].scanMode = 6;
  HMeasRowCursor cursor(&rows);
  EXPECT_TRUE(cursor.FindRow(MEAS_RESULT_LAST, 0));
  EXPECT_EQ(cursor.Current().resultNo, 2) << "the newest repetition";
  EXPECT_TRUE(cursor.IsRowFlagged(2));
  EXPECT_FALSE(cursor.IsRowFlagged(0));
  EXPECT_EQ(cursor.GetLastIndex(), 1);
  EXPECT_EQ(cursor.GetFirstCategory(), 10) << "settings rows are not values";
  EXPECT_TRUE(cursor.HasIndex(2));
  EXPECT_FALSE(cursor.HasIndex(3));
  EXPECT_TRUE(cursor.HasValues());
  EXPECT_EQ(cursor.GetScanMode(2), 6);
  EXPECT_EQ(cursor.GetScanMode(3), -1);
  EXPECT_EQ(cursor.GetFirstUnit(), kCm);
  HMeasValueSlots slots(0);
  // The capacity comes with the call, as slots starts at 0. Repetition 1 is not collected because
  // its row is in slot 5 and not in slot 0.
  cursor.CollectIndexes(slots, 3);
  EXPECT_EQ(slots.Used(), (std::vector<int32_t>{0, 2}));

  HDBIntData table, kind5, missing, noUnit;
  cursor.GetKindValueData(table, 1);
  EXPECT_EQ(table.state, 2);
  EXPECT_EQ(table.value, 10075);
  cursor.GetKind5Data(kind5, 1);
  EXPECT_EQ(kind5.value, 7);
  missing.value = 99;
  cursor.GetIntValueData(missing, 3);
  EXPECT_EQ(missing.state, 0);
  EXPECT_EQ(missing.value, 99) << "nothing but the state is written";
  cursor.GetIntValueDataNoUnit(noUnit, 2);
  EXPECT_EQ(noUnit.unit, 13000);
  EXPECT_EQ(noUnit.value, 2);

  // The cursor sees this change since it reads the vector itself. The 3 before the colon matches
  // the number of values and is not one of them, and the comma after -4 adds no fourth value.
  rows[1].value = "3:1.5,2.25,-4,";
  HDBFloatListData list;
  cursor.GetFloatListData(list, 0);
  EXPECT_EQ(list.values, (std::vector<float>{1.5f, 2.25f, -4.0f}));
  HDBStrData text;
  cursor.GetTextData(text, 0);
  EXPECT_EQ(text.value, "3:1.5,2.25,-4,");
  EXPECT_EQ(text.unit, 13000);

  // With a settings row alone the readers fall back to fixed answers. GetLastIndex gives 0, which
  // could also be a first repetition, so HasValues is needed to tell the two apart.
  std::vector<HMeasRowData> none = {Row(MEAS_RESULT_SETTING, 6, -7.0f)};
  HMeasRowCursor empty(&none);
  EXPECT_EQ(empty.GetFirstCategory(), 18);
  EXPECT_FALSE(empty.HasValues());
  EXPECT_EQ(empty.GetLastIndex(), 0);
  EXPECT_EQ(empty.GetFirstUnit(), 13000);
}

class MeasRowCursorOb : public ::testing::Test {
 protected:
  void SetUp() override {
    m_days = GetGestationDays();
    SetGestationDays(64);
    SetGACalculator(&m_calculator);
  }
  void TearDown() override {
    // The global pointer refers to a member of this fixture, so it is cleared before that member
    // is destroyed.
    SetGACalculator(nullptr);
    SetGestationDays(m_days);
  }
  HGACalculator m_calculator{nullptr, 0};
  int32_t m_days = 0;
};

TEST_F(MeasRowCursorOb, AHeadDiameterGivesItsAgeAndADueDateKeptBitForBit) {
  // 2.0 cm by the dog head table: 50 days on 20 March 2026, due 14 days on.
  std::vector<HMeasRowData> rows = {Row(MEAS_RESULT_SETTING, 1, 10075.0f, 13000), Row(0, 0, 2.0f)};
  HMeasRowCursor cursor(&rows);
  HDBIntData ga;
  cursor.GetGaData(ga, 0, PackDate(2026, 3, 20));
  EXPECT_EQ(ga.state, 2);
  EXPECT_EQ(ga.value, 50);
  EXPECT_EQ(ga.unit, kMeasDaysUnit);
  HDBDateData edd;
  cursor.GetEddData(edd, 0, PackDate(2026, 3, 20));
  ASSERT_EQ(edd.state, 2);
  EXPECT_EQ(edd.packed, PackDate(2026, 4, 3)) << "a packed date needs more bits than a float holds";
  // A float keeps 24 significant bits, so the packed date changes on the way through one; it has
  // to travel as an integer.
  EXPECT_NE(static_cast<int32_t>(static_cast<float>(edd.packed)), edd.packed);
  EXPECT_EQ(edd.value.GetDay(), 3);
  // Python's calendar checks the 14 days, 64 less 50, independently. Its print ends with a
  // newline, hence the one added to the text below.
  const ProgramResult py = RunProgram(
      {"/usr/bin/python3", "-c", "import datetime;print(datetime.date(2026,3,20)+datetime.timedelta(days=64-50))"});
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", edd.value.GetYear(), edd.value.GetMonth(), edd.value.GetDay());
  EXPECT_EQ(std::string(text) + "\n", py.out);
  // The derived rows: GA and EDD in category 1, the SD in 0, all valid 3.
  ASSERT_EQ(rows.size(), 5u);
  for (const auto& [slot, category] : {std::pair{2, 1}, std::pair{4, 0}, std::pair{3, 1}}) {
    HMeasRowCursor c(&rows);
    ASSERT_TRUE(c.FindRow(0, slot)) << slot;
    EXPECT_EQ(c.Current().category, category) << slot;
    EXPECT_EQ(c.Current().valid, 3) << slot;
  }
}

TEST_F(MeasRowCursorOb, NoAgeNoTableOrNoDateDerivesWhatItCan) {
  struct Case {
    const char* name;
    float table;
    float size;
    int32_t reference;
    int32_t gaState, gaValue;
    bool edd;
  };
  // The reference matters just for the due date: 30 February still gives 50 days but no date. A
  // size of 10 cm gives state 1 with -1, and the table without ages gives state 2 with 0, so a
  // state other than 0 is not enough to derive a due date.
  const Case cases[] = {
      {"valid", 10075.0f, 2.0f, PackDate(2026, 3, 20), 2, 50, true},
      {"no calendar date", 10075.0f, 2.0f, PackDate(2026, 2, 30), 2, 50, false},
      {"beyond the gestation", 10075.0f, 10.0f, PackDate(2026, 3, 20), 1, -1, false},
      {"table that dates nothing", static_cast<float>(kObTableNoAge), 2.0f, PackDate(2026, 3, 20), 2, 0, false},
      {"no table chosen", -1.0f, 2.0f, PackDate(2026, 3, 20), 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<HMeasRowData> rows = {Row(MEAS_RESULT_SETTING, 1, c.table, 13000), Row(0, 0, c.size)};
    HMeasRowCursor cursor(&rows);
    HDBIntData ga;
    cursor.GetGaData(ga, 0, c.reference);
    EXPECT_EQ(ga.state, c.gaState);
    if (c.gaState) {
      EXPECT_EQ(ga.value, c.gaValue);
    }
    HDBDateData edd;
    cursor.GetEddData(edd, 0, c.reference);
    EXPECT_EQ(edd.state != 0, c.edd);
  }
  // An EDD follows a GA row already there.
  std::vector<HMeasRowData> rows = {Row(1, MEAS_SLOT_GA, 50.0f, kMeasDaysUnit, 3)};
  HMeasRowCursor cursor(&rows);
  // Takes the date first and the repetition second, the reverse of GetEddData. Neither a size nor
  // a table is present: 64 less the 50 days in the GA row gives the 14 days to 3 April.
  cursor.DeriveEddRow(PackDate(2026, 3, 20), 1);
  ASSERT_TRUE(cursor.FindRow(1, MEAS_SLOT_EDD));
  EXPECT_EQ(cursor.Current().integer, PackDate(2026, 4, 3));
  EXPECT_EQ(cursor.Current().unit, kMeasDaysUnit) << "a copy of the GA row";
}

}  // namespace
