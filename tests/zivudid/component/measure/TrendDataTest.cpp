// A growth-curve item's record: its history rings keep every value in push
// order, and copying and updating take exactly the parts they should.
#include <gtest/gtest.h>

#include "zivudid/component/measure/HTrendData.h"

TEST(TrendData, ADefaultRecordHasNoRowsAndNoMaximum) {
  const HTrendData record;
  // No rows is reported as -1 and not as 0, while Rows() is simply empty; code that loops up to
  // RowCount has to allow for that.
  EXPECT_EQ(record.RowCount(), -1);
  EXPECT_TRUE(record.Rows().empty());
  EXPECT_EQ(record.GetMaxStandardValue(), -1);
  EXPECT_EQ(record.tableId, 10374);
  EXPECT_EQ(record.unit, 13000);
  EXPECT_EQ(record.slots[14].history.Capacity(), 50);
}

TEST(TrendData, TheMaximumIsTheUpperBoundOnlyWithARange) {
  HTrendData record;
  // The greatest third column is 7, in the last row, and the greatest fourth column is 9, in the
  // middle row. Looking at one row only would miss one of the two.
  record.SetRows({{10, 1, 2, 3}, {20, 4, 6, 9}, {30, 5, 7, 8}});
  EXPECT_EQ(record.GetMaxStandardValue(), 7) << "the greatest normal value";
  record.hasRange = true;
  EXPECT_EQ(record.GetMaxStandardValue(), 9);
}

TEST(TrendData, AFullRingDoublesAndKeepsEveryItemInPushOrder) {
  HTrendHistoryRing ring;
  // One more than the initial capacity of 50, so the last push makes the ring grow once, to 100,
  // with the oldest item still at index 0.
  for (int32_t i = 0; i < 51; ++i) ring.Push({static_cast<float>(i), i + 100, 3001});
  EXPECT_EQ(ring.Capacity(), 100);
  ASSERT_EQ(ring.Size(), 51);
  for (int32_t i = 0; i < 51; ++i) EXPECT_EQ(ring.At(i), (HTrendHistoryItem{static_cast<float>(i), i + 100, 3001}));
}

TEST(TrendData, CopyingTakesASlotsValueOnlyWhenTheOtherHasOne) {
  HTrendData from, to;
  from.itemId = 110514;
  from.hasRange = true;
  from.fetusCount = 2;
  from.SetRows({{70, 1, 2, 3}});
  from.slots[0] = {true, true, 2.5f, 90, 3001, {}};
  from.slots[0].history.Push({1.5f, 60, 3001});
  from.slots[1].value = 7;  // no value: not taken
  // Gives the receiver a value of its own, so that keeping it can be told from never having had
  // one.
  to.slots[1] = {true, false, 4.0f, 80, 3002, {}};
  to = from;
  EXPECT_EQ(to.itemId, 110514);
  EXPECT_EQ(to.RowCount(), 1);
  EXPECT_EQ(to.GetMaxStandardValue(), 3);
  EXPECT_EQ(to.fetusCount, 2);
  EXPECT_EQ(to.slots[0].value, 2.5f);
  EXPECT_EQ(to.slots[0].gaDays, 90);
  ASSERT_EQ(to.slots[0].history.Size(), 1);
  EXPECT_FALSE(to.slots[1].hasValue) << "the flag is copied";
  // Value, age and unit stay together as a stale set behind a cleared flag, so hasValue must be
  // checked before they are read.
  EXPECT_EQ(to.slots[1].value, 4.0f) << "the old value is kept";
  EXPECT_EQ(to.slots[1].gaDays, 80);
  EXPECT_EQ(to.slots[1].unit, 3002);
  const HTrendData copy(from);
  EXPECT_EQ(copy.slots[0].history.At(0), (HTrendHistoryItem{1.5f, 60, 3001}));
}

TEST(TrendData, UpdatingTakesValuesUnitsAndHistoryButKeepsEachSlotsAge) {
  HTrendData from, to;
  from.fetusCount = 3;
  from.slots[2] = {true, true, 5.0f, 120, 3001, {}};
  from.slots[2].history.Push({3.0f, 70, 3001});
  from.slots[2].history.Push({4.0f, 95, 3001});
  to.slots[2].gaDays = 33;
  // This entry must vanish: the update replaces the history, leaving 2 items and not 3.
  to.slots[2].history.Push({9.0f, 9, 9});
  to.UpdateValuesFrom(from);
  EXPECT_EQ(to.fetusCount, 3);
  EXPECT_TRUE(to.slots[2].hasValue);
  EXPECT_EQ(to.slots[2].value, 5.0f);
  EXPECT_EQ(to.slots[2].unit, 3001);
  // The source's age of 120 is not taken over, unlike its value and unit.
  EXPECT_EQ(to.slots[2].gaDays, 33);
  ASSERT_EQ(to.slots[2].history.Size(), 2);
  EXPECT_EQ(to.slots[2].history.At(1), (HTrendHistoryItem{4.0f, 95, 3001}));
}
