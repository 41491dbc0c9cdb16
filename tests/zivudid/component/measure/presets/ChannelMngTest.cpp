// The measurement numbers handed out on screen and the value kind a result's
// parts fold into.
#include <gtest/gtest.h>

#include <vector>

#include "zivudid/component/measure/presets/HChannelMng.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"

namespace {

// Exercises three helpers on their own: the pool of on-screen numbers, the folding of value kinds,
// and the shared holder of the image interface. A number is found first and then taken in a second
// call, so FindAvailable reserves nothing and Acquire has the last word. The holder outlives a
// single test, which is why its test starts by emptying it.
TEST(ChannelMng, NumbersAreTakenGivenBackAndNeverHandedOutTwice) {
  HChannelMng channels(6, 1);
  EXPECT_EQ(channels.FindAvailable(), 1);
  EXPECT_TRUE(channels.Acquire(1));
  EXPECT_TRUE(channels.Acquire(2));
  EXPECT_FALSE(channels.Acquire(2)) << "already taken";
  EXPECT_EQ(channels.FindAvailable(), 3);
  EXPECT_TRUE(channels.Release(1));
  EXPECT_FALSE(channels.Release(1)) << "not taken";
  EXPECT_EQ(channels.FindAvailable(), 1);
  for (int16_t n : {0, 7}) {
    EXPECT_FALSE(channels.Acquire(n)) << n;
    EXPECT_FALSE(channels.Release(n)) << n;
  }
  EXPECT_TRUE(channels.Acquire(6));
  // Only 2 and 6 are taken here, so 1 is free and the wrap lands on it.
  EXPECT_EQ(channels.GetNext(), 1) << "after the last number the next wraps to the first";

  // Results are ignored because 2 and 6 are still taken and answer false.
  for (int16_t n = 1; n <= 6; ++n) channels.Acquire(n);
  // With none free the answer lies outside the range and takes nothing.
  const int32_t none = channels.FindAvailable();
  EXPECT_TRUE(none < 1 || none > 6) << none;
  EXPECT_FALSE(channels.Acquire(static_cast<int16_t>(none)));
  for (int16_t n = 1; n <= 6; ++n) EXPECT_TRUE(channels.IsTaken(n)) << n;

  EXPECT_EQ(channels.Reset(), 6);
  for (int16_t n = 1; n <= 6; ++n) EXPECT_FALSE(channels.IsTaken(n)) << n;
  EXPECT_EQ(channels.FindAvailable(), 1);

  HChannelMng empty(0, 1);
  EXPECT_EQ(empty.Reset(), 0);
  // With no numbers at all the answer is still 1, so it proves nothing until Acquire accepts it.
  EXPECT_EQ(empty.FindAvailable(), 1);
  EXPECT_FALSE(empty.Acquire(1));
}

// Strength is not numeric order: 4 beats 1, 1 beats 2, 2 beats 3 and 3 beats 0. Kind 5 folds with
// itself but not with 4, and an unknown 6 spoils the whole list.
TEST(ChannelMng, ValueKindsFoldIntoTheStrongestOrNone) {
  struct Case {
    std::vector<int32_t> codes;
    int32_t kind;
  };
  const Case cases[] = {
      {{0, 3, 2}, 2}, {{2, 1}, 1}, {{1, 2}, 1}, {{0, 4, 1}, 4}, {{4, 5}, -1}, {{5, 4}, -1},
      {{5, 5}, 5},    {{}, -1},    {{6}, -1},   {{0}, 0},       {{3, 0}, 3},  {{1, 6, 1}, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(CombineMeasValueKinds(c.codes), c.kind) << ::testing::PrintToString(c.codes);
}

}  // namespace

namespace {

// Counts the image interfaces alive, to see each deleted once.
struct CountedImages : HMeasImgInterface {
  static inline int32_t alive = 0;
  CountedImages() { ++alive; }
  ~CountedImages() override { --alive; }
};

TEST(MeasImgInterfaceHolder, AStartUpAfterAnotherLeavesOneInterfaceAndShutDownEmptiesTheHolder) {
  HInterfaceHolder<HMeasImgInterface>& holder = GetMeasImgInterfaceHolder();
  holder.Reset();
  EXPECT_FALSE(holder.IsSet());
  EXPECT_EQ(holder.Get(), nullptr);
  for (int32_t run = 0; run < 2; ++run) {
    // The second run deletes the first object before making its own, so the count goes 1, 0, 1.
    if (holder.IsSet()) holder.Reset();
    holder.Set(new CountedImages);
  }
  EXPECT_EQ(CountedImages::alive, 1);
  DestroyMeasImgInterfaceHolder();
  EXPECT_EQ(CountedImages::alive, 0);
  // The holder is fetched again, as the earlier reference may not outlive the destroy call.
  EXPECT_FALSE(GetMeasImgInterfaceHolder().IsSet());
  EXPECT_TRUE(AlwaysTrue(0) && AlwaysTrue(-7));
}

}  // namespace
