// Result items and groups: deep copies, the valid-only item copy, the
// comparisons; the value slot; the biophysical-profile texts.
#include <gtest/gtest.h>

#include "zivudid/component/measure/HMeasResultGroup.h"

namespace {

// Each call allocates its own key, label and value, so two items made here share no storage and a
// later equality can only come from their contents.
HMeasResultItem Item(const char* key, const char* label, float value) {
  HMeasResultItem i;
  if (key) i.key = std::make_unique<std::string>(key);
  if (label) i.label = std::make_unique<std::string>(label);
  i.value = std::make_unique<HFloatMeasValue>(value);
  i.shown = 1;
  i.unit = 3001;
  i.properties = {{2, 1}, {3, 2}};
  return i;
}

TEST(MeasResultItem, CopiesAreDeepAndCompareIgnoringCase) {
  const HMeasResultItem a = Item("5_100010", "Distance", 2.5f);
  HMeasResultItem b = a;
  ASSERT_NE(b.value, nullptr);
  // Different addresses but the same type show that the copy built a value of its own, so changing
  // or resetting b's value below cannot reach a.
  EXPECT_NE(b.value.get(), a.value.get());
  EXPECT_EQ(b.value->type, a.value->type);
  EXPECT_TRUE(b == a);
  *b.key = "5_100010";
  *b.label = "DISTANCE";
  EXPECT_TRUE(b == a);
  // Key and label still match apart from case, so the value alone makes the items differ: 2.6
  // against 2.5.
  b.value = std::make_unique<HFloatMeasValue>(2.6f);
  EXPECT_FALSE(b == a);
  // A value missing on one side only counts as a difference, so the comparison has to cope with a
  // null value.
  b.value.reset();
  EXPECT_FALSE(b == a);
  // No key is equal to no key either.
  HMeasResultItem none, none2;
  EXPECT_FALSE(none == none2);
  const HMeasResultItem bare;
  // Copying must pass null key, label and value through as null instead of dereferencing them.
  HMeasResultItem copy = bare;
  EXPECT_EQ(copy.key, nullptr);
  EXPECT_EQ(copy.label, nullptr);
  EXPECT_EQ(copy.value, nullptr);
  // Assignment empties the receiver first and keeps only what the source has.
  HMeasResultItem target = Item("k", "l", 1);
  target = bare;
  EXPECT_EQ(target.value, nullptr);
  EXPECT_EQ(target.key, nullptr);
  EXPECT_TRUE(target.properties.empty());
  EXPECT_EQ(target.order, -1);
}

TEST(MeasResultGroup, AssignmentCopiesItemsOnlyFromAValidGroup) {
  HMeasResultGroup g;
  EXPECT_EQ(g.word1, -1);
  EXPECT_EQ(g.count, 1);
  EXPECT_EQ(g.state, 2);
  g.id = 7;
  g.name = std::make_unique<std::string>("CRL");
  g.items.push_back(Item("1_2", "CRL", 2));
  g.operationIds = {100010};
  HMeasResultGroup target;
  target.items.push_back(Item("x", "y", 1));
  target = g;
  // The item x is gone and g's item was not taken, because g.valid is not yet set. The name and
  // operation ids did arrive, so IsEmpty does not count them.
  EXPECT_TRUE(target.IsEmpty());
  EXPECT_EQ(target.operationIds, g.operationIds);
  EXPECT_EQ(*target.name, "CRL");
  g.valid = 1;
  target = g;
  ASSERT_EQ(target.items.size(), 1u);
  EXPECT_TRUE(target == g);
  // Operation ids take no part in the comparison: the groups stay equal with one list emptied.
  target.operationIds.clear();
  EXPECT_TRUE(target == g);
  *target.name = "crl";
  EXPECT_TRUE(target == g);
  target.word1 = 3;
  EXPECT_FALSE(target == g);
  const HMeasResultGroup copied(g);
  EXPECT_TRUE(copied == g);
  HMeasResultGroup cleared = g;
  // Moved off its default of 2 so that the reset by Clear shows; id and valid survive Clear, while
  // the name and items go.
  cleared.state = 0;
  cleared.Clear();
  EXPECT_EQ(cleared.id, 7);
  EXPECT_EQ(cleared.valid, 1);
  EXPECT_EQ(cleared.state, 2);
  EXPECT_TRUE(cleared.IsEmpty());
  EXPECT_EQ(cleared.name, nullptr);
}

TEST(MeasValueSlot, AssignmentKeepsTheValueWhenTheSourceHasNone) {
  MeasValueSlot s;
  EXPECT_EQ(s.kind, 18);
  EXPECT_EQ(s.count, -1);
  s.value = std::make_unique<HIntMeasValue>(4);
  MeasValueSlot empty;
  empty.id = 9;
  s = empty;
  EXPECT_EQ(s.id, 9);
  // The id was taken from the source, yet its null value did not wipe out the 4 already held.
  ASSERT_NE(s.value, nullptr);
  const MeasValueSlot copy(s);
  ASSERT_NE(copy.value, nullptr);
  EXPECT_TRUE(copy.value->IsEqual(s.value.get()));
}

TEST(MeasBppTexts, ScoresAndFlags) {
  // The texts do not follow the order of the scores: 3 shares its text with 8, while 4 and 6 lie
  // between them with another, so one threshold cannot replace this table.
  const std::pair<int32_t, const char*> conclusions[] = {{8, "Normal,chronic asphyxia risk low"},
                                                         {6, "Chronic asphyxia risk suspicious"},
                                                         {4, "Chronic asphyxia risk suspicious"},
                                                         {3, "Normal,chronic asphyxia risk low"},
                                                         {2, "Chronic asphyxia risk high"}};
  char text[80];
  for (auto [score, want] : conclusions) {
    auto v = GetBPPText(8052, score);
    ASSERT_NE(v, nullptr);
    v->GetString(text, sizeof text);
    EXPECT_STREQ(text, want) << score;
  }
  GetBPPText(8047, 0)->GetString(text, sizeof text);
  // Each \a is a single control character, code 7, and not a letter; the text must keep both.
  EXPECT_STREQ(text, "\a2 times,or Reactive FHR \a15bpm");
  // Some pairs of id and score have no text, so a caller has to check for null before GetString.
  EXPECT_EQ(GetBPPText(8051, 1), nullptr);
  EXPECT_EQ(GetTextItemId(8), 19999);
  EXPECT_EQ(GetTextItemId(9), -1);
}

}  // namespace
