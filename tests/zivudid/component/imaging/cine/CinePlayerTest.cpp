/*
 * Drives the cine player directly, without the control: a partition is frozen over a made-up
 * range, the player attaches to it, and each test compares its position and range with what
 * reached the play log and the image's notices. Steps wrap over the whole cine, while playback
 * wraps inside the marked range. Later tests cover the physio player, which drops its trace mode
 * when freeze ends, and the trace window, whose result can depend on the update before it.
 */
#include <gtest/gtest.h>

#include "CineFixture.h"
#include "zivudid/component/imaging/cine/HCinePartition.h"
#include "zivudid/component/imaging/cine/HCinePlayer.h"

namespace {

class CinePlayer : public ::testing::Test {
 protected:
  // A frozen B partition of n frames, attached to a player of the image.
  void Freeze(int32_t n) {
    // Index 1 has to match the partition's second constructor argument, and the range must be set
    // before Freeze.
    HCineInterface::GetInstance().SetFrozenRange(HCineFamily::Bc, 1, MakeRange(n));
    partition.GetParaRec().frameRate = 20.0f;
    partition.ResetToLive();
    partition.Freeze();
    player->Attach(&partition, 0, 1);
  }
  PlayLog log;
  FakeImage image;
  HBCCinePartition partition{3747, 1};
  HBCCinePlayer* player = new HBCCinePlayer(&image);
};

TEST_F(CinePlayer, AttachTakesTheCineSilently) {
  Freeze(40);
  EXPECT_EQ(player->GetKindCode(), 1);
  EXPECT_EQ(player->GetFirst(), 1);
  EXPECT_EQ(player->GetLast(), 40);
  EXPECT_EQ(player->GetRangeStart(), 1);
  EXPECT_EQ(player->GetRangeEnd(), 40);
  EXPECT_EQ(player->GetCurrent(), 40);
  EXPECT_EQ(player->GetSpeedIndex(), 0);
  EXPECT_EQ(player->GetMarkSide(), 1);
  EXPECT_TRUE(image.notices.empty());
  EXPECT_TRUE(log.plays.empty());
  player->Attach(nullptr, 0, 0);
  EXPECT_EQ(player->GetKindCode(), -1);
  // The count is last minus first plus one, so the empty 0..0 still counts as 1.
  EXPECT_EQ(player->GetFrameCount(), 1 - 0) << "0..0 when detached";
  EXPECT_FLOAT_EQ(player->GetTotalTime(), 0.0f);
}

TEST_F(CinePlayer, StepsWrapOnceAndShowTheEngineFrame) {
  Freeze(10);
  struct Case {
    int32_t from;
    int32_t by;
    int32_t to;
  };
  // Overshoot is not carried round: 3 + 20 lands on frame 1 and 3 - 20 on frame 10, whatever the
  // excess.
  const Case cases[] = {{10, 1, 1}, {1, -1, 10}, {3, 20, 1}, {3, -20, 10}, {4, 2, 6}};
  for (const Case& c : cases) {
    player->SetCurrent(c.from);
    // Cleared after SetCurrent, so the single play and notice checked below come from Step alone.
    log.plays.clear();
    image.notices.clear();
    player->Step(c.by);
    EXPECT_EQ(player->GetCurrent(), c.to) << c.from << " by " << c.by;
    ASSERT_EQ(log.plays.size(), 1u);
    // Position p of the range that starts at engine frame 100.
    EXPECT_EQ(log.plays[0].second.frame, 99 + c.to);
    EXPECT_EQ(log.plays[0].second.target, 7);
    EXPECT_EQ(log.plays[0].second.index, 1);
    EXPECT_EQ(image.notices, std::vector<int32_t>{0});
    EXPECT_EQ(partition.GetPosition(), c.to);
  }
  player->StepBack(1);
  EXPECT_EQ(player->GetCurrent(), 5);
}

TEST_F(CinePlayer, ShowsNothingOnALiveOrDetachedCine) {
  Freeze(10);
  // The player stays attached; only the cine under it goes live.
  partition.ResetToLive();
  player->Step(1);
  player->ForceRedraw();
  player->ShowCurrent();
  EXPECT_TRUE(log.plays.empty());
  EXPECT_TRUE(image.notices.empty());
}

TEST_F(CinePlayer, AdvanceStaysInsideThePlayRange) {
  Freeze(20);
  player->SetRange(5, 10);
  player->SetCurrent(9);
  // 9 + 3 passes the range end 10, so playback restarts at 5. As with Step, the excess is dropped.
  player->Advance(3);
  EXPECT_EQ(player->GetCurrent(), 5);
  player->Advance(2);
  EXPECT_EQ(player->GetCurrent(), 7);
}

TEST_F(CinePlayer, MarksSetTheRangeEndsAndSwapPastThem) {
  Freeze(30);
  player->SetRange(10, 20);
  player->SetCurrent(25);
  image.notices.clear();
  // Side 1 means the start mark is next. Frame 25 lies past the end 20, so the old end becomes the
  // start, 25 becomes the end, and the side flips to 0.
  player->SetMarkAtCurrent();
  EXPECT_EQ(player->GetRangeStart(), 20);
  EXPECT_EQ(player->GetRangeEnd(), 25);
  EXPECT_EQ(player->GetMarkSide(), 0);
  EXPECT_EQ(image.notices, (std::vector<int32_t>{1, 2, 4}));

  image.notices.clear();
  player->SetRangeEnd(4);  // before the start: refused
  player->SetCurrent(3);
  player->SetEndMarkAtCurrent();  // before the start: refused
  EXPECT_EQ(player->GetRangeEnd(), 25);
  player->SetStartMarkAtCurrent();
  EXPECT_EQ(player->GetRangeStart(), 3);
  EXPECT_EQ(player->GetMarkSide(), 1);
}

TEST_F(CinePlayer, EmptyCineKeepsAnEmptyRangeSilently) {
  partition.ResetToLive();
  player->Attach(&partition, 0, 1);
  // The cine has no frames, so the requested 3..9 is not stored and no notice goes out.
  player->SetRange(3, 9);
  EXPECT_EQ(player->GetRangeStart(), 0);
  EXPECT_EQ(player->GetRangeEnd(), 0);
  EXPECT_TRUE(image.notices.empty());
}

TEST_F(CinePlayer, PlayPeriodFollowsTheSpeed) {
  Freeze(10);
  // At 20 frames per second a frame lasts 50 ms, and the slowest speed stretches it to 200. Six
  // steps up stop at index 4, where 50 / 3 gives 16.67 ms; a negative index is raised to 0.
  EXPECT_FLOAT_EQ(player->GetPlayPeriod(), 200.0f);
  for (int32_t i = 0; i < 6; ++i) player->SpeedUp();
  EXPECT_EQ(player->GetSpeedIndex(), 4);
  EXPECT_NEAR(player->GetPlayPeriod(), 16.67f, 0.01f);
  player->SetSpeedIndex(-3);
  EXPECT_EQ(player->GetSpeedIndex(), 0);
}

TEST(PhysioPlayer, LeavingFreezeWhileReviewingResetsTheTrace) {
  FakeImage image;
  image.imageFlag = 1;
  auto* player = new HPhysioPlayer(&image, 1);
  player->SetTraceMode(1);
  EXPECT_EQ(player->GetTraceWindow().mode, 1);
  HObject sender;
  sender.PublishMail(HPhysioPlayer::kFreezeChanged, 0, 1);
  EXPECT_EQ(player->GetTraceMode(), 1) << "still frozen";
  // Data 0 reports the end of freeze; the same mail with 1 changed nothing.
  sender.PublishMail(HPhysioPlayer::kFreezeChanged, 0, 0);
  EXPECT_EQ(player->GetTraceMode(), -1);
  EXPECT_EQ(player->GetTraceWindow().mode, -1);
  EXPECT_TRUE(player->IsRedrawPending());
}

// The trace window under review: built anew to end at the current record
// (or to hold the range's start, or all of a short range, the marker then
// counted from the right edge); beside B pictures alone it stays while the
// record is inside it, scrolls when it leaves and takes a new width at the
// side the marker is not on.
TEST(PhysioTraceWindow, TheWindowFollowsTheCurrentRecord) {
  // The fields are count, first and last record. Positions count from 1, so position 950 of the
  // long range is record 100 + 949 = 1049. In the short range position 150 is record 149; its 200
  // records fill only part of a width of 300, so the marker moves right by the 100 left over, to
  // 249.
  const HFrozenRange longRange{1000, 100, 1099, {}}, shortRange{200, 0, 199, {}};
  struct Step {
    int32_t mode, position, width;
    const HFrozenRange* range;
    int32_t start, end, marker;
    uint8_t wrapped;
  };
  const std::vector<std::vector<Step>> runs = {
      {{0, 1000, 300, &longRange, 800, 1099, 299, 0}, {0, 950, 300, &longRange, 750, 1049, 299, 0}},
      {{0, 100, 300, &longRange, 100, 399, 99, 0}},
      {{0, 150, 300, &shortRange, 0, 199, 249, 1}, {1, 150, 300, &shortRange, 0, 199, 249, 1}},
      {{1, 1000, 300, &longRange, 800, 1099, 299, 0},
       {1, 950, 300, &longRange, 800, 1099, 249, 0},
       {1, 600, 300, &longRange, 699, 998, 0, 0},
       {1, 600, 200, &longRange, 699, 898, 0, 0},
       {1, 600, 300, &longRange, 599, 898, 100, 0},
       {1, 150, 300, &shortRange, 0, 199, 249, 1}},
  };
  for (size_t r = 0; r < runs.size(); ++r) {
    // A new window for each run but not for each step, because mode 1 builds on the previous
    // window. Record 1049 lies inside 800..1099, so only the marker moves; record 699 lies before
    // it, so the window scrolls to start there. Narrowing to 200 then pulls the end in to 898, and
    // widening to 300 moves the start back to 599, which puts the marker at 100.
    HPhysioTraceWindow window;
    for (size_t i = 0; i < runs[r].size(); ++i) {
      const Step& s = runs[r][i];
      SCOPED_TRACE(testing::Message() << "run " << r << " step " << i);
      window.Update(s.mode, s.position, s.width, *s.range);
      EXPECT_EQ(window.start, s.start);
      EXPECT_EQ(window.end, s.end);
      EXPECT_EQ(window.marker, s.marker);
      EXPECT_EQ(window.wrapped, s.wrapped);
    }
  }
}

}  // namespace
