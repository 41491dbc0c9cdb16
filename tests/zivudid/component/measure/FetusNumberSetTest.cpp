// The set of fetuses a page is about: insertion order, refusals, removal
// that leaves the last used slot as it was, the two fills.
#include <gtest/gtest.h>

#include <vector>

#include "zivudid/component/measure/HFetusNumberSet.h"

namespace {

// Reads slots by position without regard to the count, so values left beyond the last member can
// be seen as well.
std::vector<int32_t> Slots(const FetusNumberSet& s, int32_t n) {
  std::vector<int32_t> out;
  for (int32_t i = 0; i < n; ++i) out.push_back(s.At(i));
  return out;
}

TEST(FetusNumberSet, MembersKeepTheirOrderAndRemovalClosesTheGap) {
  FetusNumberSet s;
  EXPECT_TRUE(s.IsEmpty());
  for (int32_t v : {1, 2, 3}) EXPECT_TRUE(s.Add(v));
  EXPECT_FALSE(s.Add(3)) << "a member already";
  EXPECT_EQ(s.Count(), 3);
  s.Remove(1);
  EXPECT_EQ(s.Count(), 2);
  // Removing 1 moves 2 and 3 down one place. Slot 2 is not cleared and still holds 3; slot 3 was
  // never used and reads -100.
  EXPECT_EQ(Slots(s, 4), (std::vector<int32_t>{2, 3, 3, -100})) << "the last used slot keeps its value";
  s.Remove(3);
  EXPECT_FALSE(s.Contains(3)) << "slot 1 still holds 3, beyond the count";
  // Removing a number that is not a member changes nothing.
  s.Remove(9);
  EXPECT_EQ(s.Count(), 1);
  FetusNumberSet copy;
  copy.CopyFrom(s);
  // The copy takes over the leftover slots too, not just the one member.
  EXPECT_EQ(Slots(copy, 3), Slots(s, 3));
  EXPECT_EQ(copy.Count(), 1);
}

TEST(FetusNumberSet, FullSetsAndTheTwoFills) {
  FetusNumberSet s;
  for (int32_t v = 1; v <= 15; ++v) ASSERT_TRUE(s.Add(v));
  EXPECT_FALSE(s.Add(16)) << "a sixteenth is refused";
  EXPECT_EQ(s.Count(), 15);
  EXPECT_EQ(s.At(14), 15);
  s.ClearToMinusOne();
  EXPECT_EQ(s.Count(), 0);
  // IsEmpty does not go by the count, which is 0 after both fills; only Clear makes it true.
  EXPECT_FALSE(s.IsEmpty()) << "filled with -1, not empty by the test";
  EXPECT_EQ(s.Data()[0], -1);
  s.Clear();
  EXPECT_TRUE(s.IsEmpty());
}

}  // namespace
