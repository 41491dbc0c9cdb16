// Freeze against the engine's own cine channels: the facade reads the
// frames' stamps, the shown partitions take their counts, a step shows the
// engine frame of the position.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CineFixture.h"
#include "zivudid/component/imaging/cine/HCineMemory.h"
#include "zivudid/component/imaging/cine/HCinePlayer.h"
#include "zivudid/component/imaging/cine/HCineReview.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

using Freeze = EngineCine;

TEST_F(Freeze, EveryShownPartitionTakesItsFrozenCount) {
  Channel(0, 16, {10, 11, 12, 13, 14, 15, 16});
  Channel(1, 5, {20, 21, 22, 23, 24, 25, 26, 27});  // wrapped: the last five remain
  Channel(2, 8, {30, 31, 29, 32});                  // stamps going back: not reviewed
  HBCCineMemory memory;
  memory.SetPartitionCount(3);
  ASSERT_TRUE(HCineInterface::GetInstance().OnFreeze());
  memory.FreezeAll();
  struct Want {
    int32_t count;
    int32_t firstStamp;
  };
  const Want want[] = {{7, 10}, {5, 23}, {0, 0}};
  for (int32_t i = 0; i < 3; ++i) {
    const HCinePartition* p = memory.GetPartition(i);
    EXPECT_TRUE(p->IsFrozen());
    EXPECT_EQ(p->GetFrameCount(), want[i].count) << "partition " << i;
    EXPECT_EQ(p->GetPosition(), want[i].count);
    EXPECT_EQ(p->IsLive(), want[i].count == 0);
    if (want[i].count == 0) continue;
    std::unique_ptr<HCineFrameTable> t = p->BuildFrameTable();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Entries()[0].stamp, want[i].firstStamp);
    EXPECT_EQ(t->Entries()[0].value, want[i].firstStamp) << "the mark byte";
  }
  EXPECT_FALSE(memory.AllLive());
  EXPECT_EQ(memory.GetPartition(3), nullptr);

  // Position 1 of the wrapped channel is the oldest frame it still holds.
  FakeImage image;
  auto* player = new HBCCinePlayer(&image);
  player->Attach(memory.GetPartition(1), 0, 1);
  player->Step(1);
  ASSERT_EQ(log.plays.size(), 1u);
  EXPECT_EQ(log.plays[0].second.frame, HCineInterface::GetInstance().GetFrozenRange(HCineFamily::Bc, 1).first);
  std::vector<uint8_t> frame;
  ASSERT_TRUE(HCineInterface::GetInstance().CopyFrame(1, 1, frame));
  EXPECT_EQ(GetLE32(frame.data()), 23u);
}

TEST_F(Freeze, LayoutChangesPutThePartitionsInUseBackToLive) {
  HBCCineMemory memory;
  EXPECT_TRUE(memory.AllLive());
  memory.SetPartitionCount(4);
  for (int32_t i = 0; i < 4; ++i) HCineInterface::GetInstance().SetFrozenRange(HCineFamily::Bc, i, MakeRange(3));
  memory.FreezeAll();
  EXPECT_FALSE(memory.SetPartitionCount(4)) << "the same count changes nothing";
  EXPECT_TRUE(memory.GetPartition(3)->IsFrozen());
  memory.SetPartitionCount(2);
  HCinePartition* kept = memory.GetPartition(1);
  EXPECT_EQ(memory.GetPartition(2), nullptr);
  EXPECT_TRUE(kept->IsLive());
  EXPECT_EQ(kept->GetFrameCount(), 0);
  memory.SetActiveCount(9);
  EXPECT_EQ(memory.GetActiveCount(), 4) << "never more than the slots";
  memory.ClearAll();
  EXPECT_EQ(memory.GetActiveCount(), 0);
}

}  // namespace

namespace {

using ReviewFreeze = EngineCine;

// What the display-mode context's announcement does: the shown partition
// freezes with its count, the frozen B channel is in the sync table, and
// back to live clears both.
TEST_F(ReviewFreeze, FollowsTheAnnouncedFreezeState) {
  Channel(0, 16, {40, 41, 42, 43});
  HObject context;
  HBCCineMemory memory;
  auto review = std::make_unique<HCineReview>(nullptr, memory, 1);
  context.PublishMail(HCineReview::kFreezeAnnounce, 0, 1);
  HCinePartition* shown = review->BcMemory().GetPartition(0);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shown->IsFrozen());
  EXPECT_EQ(shown->GetFrameCount(), 4);
  EXPECT_EQ(shown->GetPosition(), 4);
  ASSERT_TRUE(review->SyncTable().FindGroup(0));
  EXPECT_EQ(review->SyncTable().GetEntry(0, 2)->stamp, 41);

  context.PublishMail(HCineReview::kFreezeAnnounce, 0, 0);
  EXPECT_TRUE(shown->IsLive());
  EXPECT_EQ(shown->GetFrameCount(), 0);
  EXPECT_EQ(review->SyncTable().GetGroupCount(), 0);
}

}  // namespace
