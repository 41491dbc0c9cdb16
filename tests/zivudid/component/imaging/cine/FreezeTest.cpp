// Freeze against the engine's own cine channels: the facade reads the
// frames' stamps, the shown partitions take their counts, a step shows the
// engine frame of the position.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "CineFixture.h"
#include "zivudid/component/imaging/cine/HCineMemory.h"
#include "zivudid/component/imaging/cine/HCinePlayer.h"
#include "zivudid/component/imaging/cine/HCineReview.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

using Freeze = EngineCine;

TEST_F(Freeze, EveryShownPartitionTakesItsFrozenCount) {
  // The layout's count first: a new count re-divides the channels, which
  // drops their frames.
  HBCCineMemory memory;
  memory.SetPartitionCount(3);
  Channel(0, 16, {10, 11, 12, 13, 14, 15, 16});
  Channel(1, 5, {20, 21, 22, 23, 24, 25, 26, 27});  // wrapped: the last five remain
  Channel(2, 8, {30, 31, 29, 32});                  // stamps going back: not reviewed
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

// Each B area's anatomical M trace keeps its lines in an engine channel of
// its own: a freeze reads every area's, each AM partition takes its own
// area's lines, and a step of one shows a line of that area's channel.
TEST_F(Freeze, EachAreasAnatomicalMTraceFreezesFromItsOwnChannel) {
  const std::vector<std::vector<uint32_t>> stamps = {{10, 11, 12}, {20, 21, 22, 23}, {}, {40, 41, 42, 43, 44}};
  for (uint8_t area = 0; area < 4; ++area) channels.Add(area, 8, stamps[area], CINE_KIND_AM);
  HAMCineMemory memory;
  memory.SetPartitionCount(4);
  ASSERT_TRUE(HCineInterface::GetInstance().OnFreeze());
  for (int32_t area = 0; area < 4; ++area) {
    SCOPED_TRACE(area);
    HCinePartition* p = memory.GetPartition(area);
    p->Freeze();
    const auto n = static_cast<int32_t>(stamps[static_cast<size_t>(area)].size());
    EXPECT_EQ(p->GetFrameCount(), n);
    EXPECT_EQ(p->IsLive(), n == 0);
    if (n == 0) continue;
    std::unique_ptr<HCineFrameTable> t = p->BuildFrameTable();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Entries()[0].stamp, static_cast<int32_t>(stamps[static_cast<size_t>(area)][0]));
  }
  FakeImage image;
  auto* player = new HCinePlayer(&image);
  player->Attach(memory.GetPartition(3), 0, 1);
  player->SetCurrent(2);
  ASSERT_FALSE(log.plays.empty());
  EXPECT_EQ(log.plays.back().first, HCineFamily::Am);
  EXPECT_EQ(log.plays.back().second.index, 3) << "the step shows another area's trace";
  EXPECT_EQ(log.plays.back().second.frame, HCineInterface::GetInstance().GetFrozenRange(HCineFamily::Am, 3).first + 1);
}

// A count re-divides the engine's B block (52,428,800 bytes) and colour
// block (10,485,760) into equal shares in area order; each channel holds
// what its share has room for at its frame size, and the areas beyond the
// count hold nothing.
TEST_F(Freeze, LayoutChangesPutThePartitionsInUseBackToLive) {
  constexpr int32_t kB = 32 + 128 * 512 * 2 + 64 * 512, kColour = 64 * 512;
  for (uint8_t i = 0; i < 4; ++i)
    for (const auto& [kind, size] : {std::pair{CINE_KIND_2D, kB}, std::pair{CINE_KIND_COLOUR, kColour}}) {
      channels.Add(i, 1, {}, kind);
      HCineMemoryAccess(kind, i)->SetFrameSize(size);
    }
  struct Share {
    int32_t kind, frameSize;
    int64_t block;
  };
  const Share shares[] = {{CINE_KIND_2D, kB, 52428800}, {CINE_KIND_COLOUR, kColour, 10485760}};
  auto expectShares = [&](int32_t n) {
    for (const Share& s : shares) {
      const uint8_t* start = HCineMemoryAccess(s.kind, 0)->GetStart();
      for (int32_t i = 0; i < 4; ++i) {
        HCineMemoryAccess c(s.kind, i);
        const int64_t share = i < n ? s.block / n : 0;
        EXPECT_EQ(c->GetTotalBytes(), share) << n << " images, kind " << s.kind << " area " << i;
        EXPECT_EQ(c->GetCapacity(), share / s.frameSize) << n << " images, kind " << s.kind << " area " << i;
        if (i < n) {
          EXPECT_EQ(c->GetStart(), start + share * i) << "kind " << s.kind << " area " << i;
        }
      }
    }
  };
  HBCCineMemory memory;
  EXPECT_TRUE(memory.AllLive());
  memory.SetPartitionCount(1);
  expectShares(1);
  const std::vector<uint8_t> frame(kB, 7);
  EXPECT_FALSE(HCineMemoryAccess(CINE_KIND_2D, 1)->WriteFrame(frame.data(), kB, -1)) << "no room beyond the count";
  EXPECT_TRUE(HCineMemoryAccess(CINE_KIND_2D, 0)->WriteFrame(frame.data(), kB, -1));
  memory.SetPartitionCount(4);
  expectShares(4);
  EXPECT_EQ(13107200, HCineMemoryAccess(CINE_KIND_2D, 3)->GetTotalBytes());
  EXPECT_EQ(2621440, HCineMemoryAccess(CINE_KIND_COLOUR, 3)->GetTotalBytes());
  EXPECT_EQ(HCineMemoryAccess(CINE_KIND_2D, 0)->GetFrameCount(), 0) << "a new division drops the frames";
  ASSERT_TRUE(HCineMemoryAccess(CINE_KIND_2D, 2)->WriteFrame(frame.data(), kB, -1));
  for (int32_t i = 0; i < 4; ++i) HCineInterface::GetInstance().SetFrozenRange(HCineFamily::Bc, i, MakeRange(3));
  memory.FreezeAll();
  EXPECT_FALSE(memory.SetPartitionCount(4)) << "the same count changes nothing";
  EXPECT_EQ(HCineMemoryAccess(CINE_KIND_2D, 2)->GetFrameCount(), 1) << "nor the engine's frames";
  EXPECT_TRUE(memory.GetPartition(3)->IsFrozen());
  // A cine frozen in an area still shown moves into its new share.
  {
    HCineMemoryAccess cine(CINE_KIND_2D, 1);
    for (uint32_t stamp : {51u, 52u, 53u}) {
      std::vector<uint8_t> f(kB, 0);
      PutLE32(f.data(), stamp);
      ASSERT_TRUE(cine->WriteFrame(f.data(), kB, -1));
    }
  }
  ASSERT_TRUE(HCineInterface::GetInstance().FreezeChannel(HCineFamily::Bc, 1));
  memory.SetPartitionCount(2);
  expectShares(2);
  EXPECT_EQ(HCineInterface::GetInstance().GetFrozenFrameCount(HCineFamily::Bc, 1), 3);
  for (int32_t position = 1; position <= 3; ++position) {
    std::vector<uint8_t> f;
    ASSERT_TRUE(HCineInterface::GetInstance().CopyFrame(1, position, f)) << position;
    EXPECT_EQ(GetLE32(f.data()), static_cast<uint32_t>(50 + position));
  }
  HCinePartition* kept = memory.GetPartition(1);
  EXPECT_EQ(memory.GetPartition(2), nullptr);
  EXPECT_TRUE(kept->IsLive());
  EXPECT_EQ(kept->GetFrameCount(), 0);
  memory.SetActiveCount(9);
  EXPECT_EQ(memory.GetActiveCount(), 4) << "never more than the slots";
  memory.ClearAll();
  EXPECT_EQ(memory.GetActiveCount(), 0);
}

// One image's picture frozen while the layout goes to four: its share is a
// quarter, so the frozen cine keeps its newest frames, as many as fit, and
// its range, stamps and frames, is of those frames alone.
TEST_F(Freeze, AFrozenCineMovedIntoASmallerShareKeepsItsNewestFrames) {
  constexpr int32_t kB = 32 + 128 * 512 * 2 + 64 * 512;
  channels.Add(0, 1, {});
  HCineMemoryAccess(CINE_KIND_2D, 0)->SetFrameSize(kB);
  HBCCineMemory memory;
  memory.SetPartitionCount(1);
  const int32_t quarter = 13107200 / kB;
  const int32_t written = quarter + 6;
  ASSERT_GE(HCineMemoryAccess(CINE_KIND_2D, 0)->GetCapacity(), written);
  {
    HCineMemoryAccess cine(CINE_KIND_2D, 0);
    std::vector<uint8_t> f(kB, 0);
    for (int32_t k = 0; k < written; ++k) {
      PutLE32(f.data(), static_cast<uint32_t>(1000 + k));
      ASSERT_TRUE(cine->WriteFrame(f.data(), kB, -1));
    }
  }
  HCineInterface& cines = HCineInterface::GetInstance();
  ASSERT_TRUE(cines.FreezeChannel(HCineFamily::Bc, 0));
  ASSERT_EQ(cines.GetFrozenFrameCount(HCineFamily::Bc, 0), written);
  memory.SetPartitionCount(4);
  ASSERT_EQ(cines.GetFrozenFrameCount(HCineFamily::Bc, 0), quarter);
  EXPECT_EQ(cines.GetStoredFrameCount(HCineFamily::Bc, 0), quarter);
  const uint32_t firstKept = 1000 + written - quarter;
  std::vector<HCineFrameEntry> table(static_cast<size_t>(quarter));
  cines.FillFrameTable(HCineFamily::Bc, 0, table.data(), quarter);
  for (const int32_t position : {1, quarter / 2, quarter}) {
    std::vector<uint8_t> f;
    ASSERT_TRUE(cines.CopyFrame(0, position, f)) << position;
    EXPECT_EQ(GetLE32(f.data()), firstKept + static_cast<uint32_t>(position - 1)) << position;
    EXPECT_EQ(table[static_cast<size_t>(position - 1)].stamp, static_cast<int32_t>(firstKept) + position - 1) << position;
  }
  std::vector<uint8_t> beyond;
  EXPECT_FALSE(cines.CopyFrame(0, quarter + 1, beyond));
}

}  // namespace

namespace {

using ReviewFreeze = EngineCine;

// What the display-mode context's announcement does: the shown partition
// freezes with its count, the frozen B channel is in the sync table, and
// back to live clears both.
TEST_F(ReviewFreeze, FollowsTheAnnouncedFreezeState) {
  HObject context;
  HBCCineMemory memory;
  auto review = std::make_unique<HCineReview>(nullptr, memory, 1);
  Channel(0, 16, {40, 41, 42, 43});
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

// A file opened for review freezes the live scan first, which stores its
// own ranges; the file's cines then replace the frozen ones. The review of
// the loaded frames ranges over all of each cine's frames (the file holds
// the saved range alone), not over what the live freeze stored.
TEST_F(ReviewFreeze, ALoadedCineReviewsAllItsFramesNotTheRangeTheOpenStored) {
  HObject context;
  HBCCineMemory memory;
  HECGCineMemory traces;
  traces.SetPartitionCount(1);
  auto review = std::make_unique<HCineReview>(nullptr, memory, 1);
  review->AddTimeLine(traces.GetSlot(0));
  Channel(0, 16, {40, 41, 42, 43});
  channels.Add(0, 16, {40, 40, 41, 41, 42, 42, 43, 43, 43}, CINE_KIND_ECG);
  context.PublishMail(HCineReview::kFreezeAnnounce, 0, 1);
  HCinePartition* trace = traces.GetSlot(0);
  trace->Freeze();
  ASSERT_EQ(trace->GetFrameCount(), 9);
  // What the live scan's freeze stored: its one frame and first records.
  review->SyncTable().SetStoredRange(HCineKind::kBc0, 1, 1);
  review->SyncTable().SetStoredRange(HCineKind::kEcg0, 1, 2);
  review->RebuildSyncForLoaded();
  const auto stored = [&](int32_t kind) {
    std::pair<int32_t, int32_t> r{};
    review->SyncTable().GetStoredRange(kind, r.first, r.second);
    return r;
  };
  EXPECT_EQ(stored(HCineKind::kBc0), std::pair(1, 4)) << "the pictures";
  EXPECT_EQ(stored(HCineKind::kEcg0), std::pair(1, 9)) << "the trace";
  EXPECT_TRUE(review->SyncTable().AreLinked(HCineKind::kBc0, HCineKind::kEcg0));
}

}  // namespace
