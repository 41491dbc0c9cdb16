#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CineFixture.h"
#include "zivudid/component/imaging/cine/HCinePartition.h"
#include "zivudid/component/imaging/cine/HCineSyncTable.h"
#include "zivudid/component/imaging/cine/HLinkedCinePlayer.h"

namespace {

using namespace HCineFrameLookup;

// Players with given periods and tags, each under an image of its own.
class Layout : public ::testing::Test {
 protected:
  HCinePlayer* B(float fps, int32_t tag = 0, int32_t index = 0) {
    auto p = std::make_unique<HBCCinePartition>(3746 + index, index);
    p->GetParaRec().frameRate = fps;
    return Add(std::move(p), new HBCCinePlayer(Image()), tag);
  }
  HCinePlayer* M(int32_t sweepSpeed, int32_t tag = 0) {
    auto p = std::make_unique<HMCinePartition>(3750, 0);
    p->GetParaRec().sweepSpeed = sweepSpeed;
    return Add(std::move(p), new H1DCinePlayer(Image()), tag);
  }
  // A time-line player whose frames come at a B image's rate.
  HCinePlayer* T(float fps) {
    auto p = std::make_unique<HBCCinePartition>(3749, 3);
    p->GetParaRec().frameRate = fps;
    return Add(std::move(p), new H1DCinePlayer(Image()), 0);
  }
  // The ECG trace's player, a record every 4 ms.
  HCinePlayer* Trace() {
    auto part = std::make_unique<HECGCinePartition>(3754, 0);
    part->GetParaRec().sweepSpeed = 1;
    return Add(std::move(part), new HPhysioPlayer(Image(), 1), 0);
  }
  // One sync group of the partitions added from the given one on.
  void LinkFrom(size_t first) {
    auto group = std::make_unique<HCineSyncGroup>();
    for (size_t k = first; k < partitions.size(); ++k) group->AddTable(partitions[k]->BuildFrameTable());
    group->SetReference();
    table.Clear();
    table.AddGroup(std::move(group));
  }
  FakeImage* Image() {
    images.push_back(std::make_unique<FakeImage>());
    return images.back().get();
  }
  HCinePlayer* Add(std::unique_ptr<HCinePartition> p, HCinePlayer* player, int32_t tag) {
    p->ResetToLive();
    p->Freeze();
    player->Attach(p.get(), tag, 1);
    partitions.push_back(std::move(p));
    return player;
  }
  void TearDown() override { HCineInterface::GetInstance().Reset(); }

  PlayLog log;
  std::vector<std::unique_ptr<HCinePartition>> partitions;
  std::vector<std::unique_ptr<FakeImage>> images;
  HCineSyncTable table;
  HLinkedCinePlayer linked{nullptr, &table};
};

TEST_F(Layout, TheFasterImageSetsThePaceWithTheBImagesExceptions) {
  struct Case {
    const char* what;
    std::vector<HCinePlayer*> players;
    int32_t master;  // index into players
  };
  // Periods: M sweep 1 = 4 ms; B at 25 fps = 40 ms.
  HCinePlayer* b25 = B(25.0f);
  HCinePlayer* m4 = M(1);
  HCinePlayer* b20 = B(20.0f, 0, 1);
  HCinePlayer* b205 = B(20.5f, 0, 2);
  HCinePlayer* b30 = B(30.0f, 0, 3);
  HCinePlayer* t25 = T(25.0f);
  HCinePlayer* tagged = B(100.0f, 2, 1);
  const Case cases[] = {
      {"M at 4 ms after B at 40 ms", {b25, m4}, 1},
      {"two B, slower first", {b20, b205}, 0},
      {"two B, faster first", {b205, b20}, 0},
      {"B at 30 per second after a time-line master at 40 ms", {t25, b30}, 1},
      {"B after a faster time-line master", {m4, b30}, 0},
      {"a tagged image never leads", {b25, tagged}, 0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(linked.SetPlayers(c.players));
    EXPECT_EQ(linked.GetMaster(), c.players[static_cast<size_t>(c.master)]) << c.what;
    EXPECT_EQ(linked.GetFollowerCount(), static_cast<int32_t>(c.players.size()) - 1) << c.what;
  }
}

TEST_F(Layout, BImageKeepsThePaceAgainstATimeLineOfNearlyItsRate) {
  // A B image at 62.5 fps (16 ms) against M at 16 ms, then against 15.9 ms.
  HCinePlayer* b = B(62.5f);
  HCinePlayer* m = M(3);
  ASSERT_TRUE(linked.SetPlayers({b, m}));
  EXPECT_EQ(linked.GetMaster(), m) << "not faster: an M image leads a B image it is not slower than";
  ASSERT_TRUE(linked.SetPlayers({m, b}));
  EXPECT_EQ(linked.GetMaster(), b) << "rates within 1 per second: B leads";
}

TEST(FrameLookup, FindsByStampInBothModes) {
  const HCineFrameEntry t[] = {{10, 1, 0, 0}, {20, 2, 0, 0}, {20, 2, 1, 0}, {30, 1, 0, 0}, {40, 1, 0, 0}};
  struct Case {
    int32_t key;
    int32_t mode;
    int32_t found;  // 1-based, -1 none
  };
  const Case cases[] = {{5, kAtOrBefore, -1}, {5, kAtOrAfter, -1}, {10, kAtOrAfter, 1}, {25, kAtOrBefore, 3},
                        {25, kAtOrAfter, 4},  {25, 3, -1},          {45, kAtOrBefore, 5}, {45, kAtOrAfter, 5},
                        {40, kAtOrBefore, 5}};
  for (const Case& c : cases) EXPECT_EQ(MapStamp(t, 5, c.key, 0, c.mode), c.found) << c.key << " mode " << c.mode;
  const int32_t at = MapStamp(t, 5, 20, 0, kAtOrBefore);
  EXPECT_TRUE(at == 2 || at == 3);
  EXPECT_EQ(MapStamp(t, 0, 20, 0, kAtOrBefore), -1);
}

TEST(FrameLookup, TaggedSearchAnswersFramesOfTheWholeTable) {
  // Two B images interleaved: values 1 and 2 tell them apart.
  const HCineFrameEntry t[] = {{10, 1, 0, 1}, {15, 1, 0, 2}, {20, 1, 0, 1}, {25, 1, 0, 2}, {30, 1, 0, 1}};
  EXPECT_EQ(MapStamp(t, 5, 22, 2, kAtOrAfter), 4);
  EXPECT_EQ(MapStamp(t, 5, 22, 2, kAtOrBefore), 2);
  EXPECT_EQ(MapStamp(t, 5, 22, 1, kAtOrBefore), 3);
  EXPECT_EQ(MapStamp(t, 5, 22, 3, kAtOrBefore), -1);
  int32_t first = 0;
  int32_t last = 0;
  FindFrameRange(t, 5, 5, 26, first, last);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 4);
}

// A B channel at 40 ms and an M channel at 4 ms acquired together: the M
// table has ten lines per B frame.
class Linked : public Layout {
 protected:
  void SetUp() override {
    HCineInterface& cine = HCineInterface::GetInstance();
    cine.SetFrozenRange(HCineFamily::Bc, 0, MakeRange(10, 100, 1000, 40));
    cine.SetFrozenRange(HCineFamily::M, 0, MakeRange(100, 500, 1000, 4));
    b = B(25.0f);
    m = M(1);
    auto group = std::make_unique<HCineSyncGroup>();
    group->AddTable(partitions[0]->BuildFrameTable());
    group->AddTable(partitions[1]->BuildFrameTable());
    group->SetReference();
    table.AddGroup(std::move(group));
    ASSERT_TRUE(linked.SetPlayers({b, m}));
    // No range was stored for the kinds yet: the whole cines.
    b->SetRange(1, 10);
    m->SetRange(1, 100);
  }
  HCinePlayer* b = nullptr;
  HCinePlayer* m = nullptr;
};

TEST_F(Linked, TheFollowerShowsTheFrameOfTheMastersStamp) {
  ASSERT_EQ(linked.GetMaster(), m);
  linked.SetCurrent(55);  // stamp 1216
  EXPECT_EQ(b->GetCurrent(), 6) << "B frame at or before stamp 1216 (1200)";
  linked.Step(1);
  EXPECT_EQ(m->GetCurrent(), 56);
  EXPECT_EQ(b->GetCurrent(), 6);
  linked.SetCurrent(100);
  linked.Step(1);
  EXPECT_EQ(m->GetCurrent(), 1) << "wraps once";
  EXPECT_EQ(b->GetCurrent(), 1);
  EXPECT_EQ(linked.GetFrameCount(), 100);
}

TEST_F(Linked, TheSeenImageDrivesWhenTheMasterIsNotShown) {
  m->SetImageFlag(0);
  linked.SetCurrent(1);
  linked.Step(1);  // B from frame 1 to 2: stamp 1040, M line at or after
  EXPECT_EQ(m->GetCurrent(), 11);
  EXPECT_EQ(b->GetCurrent(), 2);
  linked.GoTo(9);
  EXPECT_EQ(m->GetCurrent(), 81);
  linked.GoTo(12);  // no such B frame: nothing moves
  EXPECT_EQ(m->GetCurrent(), 81);
}

// The trace sets the pace beside a B loop by its rate, yet its image
// attaches it as shown: a step still moves the picture one frame, the
// trace to that frame's stamp. Triggered B frames lie beats apart, so
// stepping records would take a hundred steps to reach the next one.
TEST_F(Layout, TheTraceLeadsByItsRateButAStepMovesThePicture) {
  HCineInterface& cine = HCineInterface::GetInstance();
  cine.SetFrozenRange(HCineFamily::Bc, 0, MakeRange(10, 100, 1000, 400));
  cine.SetFrozenRange(HCineFamily::Ecg, 0, MakeRange(1000, 500, 1000, 4));
  HCinePlayer* b = B(2.5f);
  HCinePlayer* ecg = Trace();
  LinkFrom(0);
  ASSERT_TRUE(linked.SetPlayers({b, ecg}));
  ASSERT_EQ(linked.GetMaster(), ecg);
  b->SetRange(1, 10);
  ecg->SetRange(1, 1000);
  linked.SetCurrent(901);  // stamp 4600: B frame 10 (4600)
  ASSERT_EQ(b->GetCurrent(), 10);
  for (int32_t want : {9, 8, 7}) {
    linked.Step(-1);
    EXPECT_EQ(b->GetCurrent(), want);
    EXPECT_EQ(ecg->GetCurrent(), (want - 1) * 100 + 1) << "the trace at the picture's stamp";
    EXPECT_EQ(linked.GetDisplayCurrent(), want) << "the review counts the trace's records";
  }
  linked.Step(2);
  EXPECT_EQ(b->GetCurrent(), 9);
  // What the review answers as its frame takes it back there (as an export
  // does after walking the cine).
  const int32_t saved = linked.GetDisplayCurrent();
  linked.Step(-4);
  ASSERT_NE(b->GetCurrent(), saved);
  linked.GoTo(saved);
  EXPECT_EQ(b->GetCurrent(), saved);
  EXPECT_EQ(linked.GetDisplayFrameCount(), 10);
}

// A loaded loop replaces the pictures under a trace that stands on a record
// of its own: shown again, the picture stays on the frame it was loaded on
// (not the trace's, which maps to frame 1 or before the loop), the trace
// goes to that frame's stamp where it has one, and a step moves both from
// there.
TEST_F(Layout, ShownAgainThePictureKeepsItsFrameAndTheTraceFollows) {
  struct Case {
    const char* what;
    int32_t traceFirstStamp;
    int32_t traceAt;  // the trace's record once shown again
    bool stepsFollow;   // the trace holds the loop's moments
  };
  const Case cases[] = {
      {"the trace covers the loop", 1000, 601, true},  // B frame 7: stamp 3400
      {"the trace is of another moment", 90000, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HCineInterface& cine = HCineInterface::GetInstance();
    cine.SetFrozenRange(HCineFamily::Bc, 0, MakeRange(10, 100, 1000, 400));
    cine.SetFrozenRange(HCineFamily::Ecg, 0, MakeRange(1000, 500, c.traceFirstStamp, 4));
    const size_t first = partitions.size();
    HCinePlayer* b = B(2.5f);
    HCinePlayer* ecg = Trace();
    LinkFrom(first);
    ASSERT_TRUE(linked.SetPlayers({b, ecg}));
    ASSERT_EQ(linked.GetMaster(), ecg);
    b->SetRange(1, 10);
    ecg->SetRange(1, 1000);
    ecg->SetCurrent(1);
    b->SetCurrent(7);  // the loop's saved frame, as the file's loader sets it
    linked.ShowPictureCurrent();
    EXPECT_EQ(b->GetCurrent(), 7);
    EXPECT_EQ(ecg->GetCurrent(), c.traceAt);
    if (!c.stepsFollow) {
      // The trace answers one record for every frame: the picture steps alone.
      linked.Step(-1);
      EXPECT_EQ(b->GetCurrent(), 6);
      EXPECT_EQ(ecg->GetCurrent(), c.traceAt);
      continue;
    }
    linked.Step(-1);
    EXPECT_EQ(b->GetCurrent(), 6);
    linked.Step(1);
    EXPECT_EQ(b->GetCurrent(), 7);
  }
}

TEST_F(Linked, MarksStoreTheRangeForEveryLinkedKind) {
  linked.SetCurrent(21);
  linked.SetStartMarkAtCurrent();
  linked.SetCurrent(60);
  linked.SetEndMarkAtCurrent();
  int32_t first = 0;
  int32_t last = 0;
  table.GetStoredRange(8, first, last);
  EXPECT_EQ(first, 21);
  EXPECT_EQ(last, 60);
  table.GetStoredRange(0, first, last);
  EXPECT_EQ(first, 3);
  EXPECT_EQ(last, 6);
}

TEST_F(Layout, ThreeTaggedBFollowersShareTheirEndMark) {
  HCineInterface::GetInstance().SetFrozenRange(HCineFamily::M, 0, MakeRange(30));
  for (int32_t i = 1; i < 4; ++i) HCineInterface::GetInstance().SetFrozenRange(HCineFamily::Bc, i, MakeRange(30));
  HCinePlayer* master = M(1);
  HCinePlayer* f0 = B(25.0f, 1, 1);
  HCinePlayer* f1 = B(25.0f, 2, 2);
  HCinePlayer* f2 = B(25.0f, 1, 3);
  ASSERT_TRUE(linked.SetPlayers({master, f0, f1, f2}));
  for (HCinePlayer* p : {master, f0, f1, f2}) p->SetRange(1, 30);
  f0->SetCurrent(12);
  f1->SetCurrent(8);
  f2->SetCurrent(12);
  linked.SetEndMarkAtCurrent();
  EXPECT_EQ(f0->GetRangeEnd(), 12);
  EXPECT_EQ(f2->GetRangeEnd(), 12);
  EXPECT_EQ(f1->GetRangeEnd(), 12) << "the second's end set to the first's frame";
  EXPECT_EQ(f1->GetMarkSide(), 1) << "set, not marked";
}

TEST_F(Layout, TraceModeFollowsWhatElseIsShown) {
  HCinePlayer* b = B(25.0f);
  FakeImage* ecgImage = Image();
  auto* ecg = new HPhysioPlayer(ecgImage, 1);
  HCinePlayer* m = M(1);
  images.front()->imageFlag = 1;
  ASSERT_TRUE(linked.SetPlayers({b, ecg}));
  EXPECT_EQ(ecg->GetTraceMode(), 1);
  EXPECT_TRUE(ecg->IsRedrawPending());
  images.back()->imageFlag = 1;  // the M image is shown
  ASSERT_TRUE(linked.SetPlayers({b, ecg, m}));
  EXPECT_EQ(ecg->GetTraceMode(), 0);
}

}  // namespace

namespace {

TEST_F(Linked, FirstAndLastMoveEveryPlayerToItsOwnEnd) {
  linked.GoToFirst();
  EXPECT_EQ(m->GetCurrent(), 1);
  EXPECT_EQ(b->GetCurrent(), 1);
  linked.GoToLast();
  EXPECT_EQ(m->GetCurrent(), 100);
  EXPECT_EQ(b->GetCurrent(), 10);
  EXPECT_TRUE(linked.HasKind(0));
  EXPECT_FALSE(linked.HasKind(4));
}

}  // namespace

namespace {

// The M trace began 40 ms before the first B picture: its lines 1 to 10
// have no picture. A step of the shown trace keeps to the lines that have
// one: past an end it stops there, then goes round; the picture is never
// left on no frame.
TEST_F(Layout, AStepOfATraceBegunBeforeThePictureGoesRoundOnThePicturesFrames) {
  HCineInterface& cine = HCineInterface::GetInstance();
  cine.SetFrozenRange(HCineFamily::Bc, 0, MakeRange(10, 100, 1000, 40));
  cine.SetFrozenRange(HCineFamily::M, 0, MakeRange(100, 500, 960, 4));
  HCinePlayer* b = B(25.0f);
  HCinePlayer* m = M(1);
  LinkFrom(0);
  ASSERT_TRUE(linked.SetPlayers({b, m}));
  ASSERT_EQ(linked.GetMaster(), m);
  b->SetRange(1, 10);
  m->SetRange(1, 100);
  struct Case {
    const char* what;
    int32_t from;  // the trace's line
    int32_t n;
    int32_t line;
    int32_t frame;
  };
  const Case cases[] = {
      {"past the end: the end first", 95, 10, 100, 9},
      {"on from the end: round to the first picture's line", 100, 10, 11, 1},
      {"back past the first picture: the first picture first", 15, -10, 11, 1},
      {"back from the first picture: round to the end", 11, -10, 100, 9},
      {"on from a line before the pictures: the first picture", 5, 1, 11, 1},
      {"back from a line before the pictures: the end", 5, -1, 100, 9},
      {"on inside the pictures", 20, 25, 45, 4},
  };
  for (const Case& c : cases) {
    m->SetCurrent(c.from);
    linked.Step(c.n);
    EXPECT_EQ(m->GetCurrent(), c.line) << c.what;
    EXPECT_EQ(b->GetCurrent(), c.frame) << c.what;
  }
  // Play goes round the same way, from its last line to the first picture's.
  m->SetCurrent(100);
  linked.Advance(1);
  EXPECT_EQ(m->GetCurrent(), 11);
  EXPECT_EQ(b->GetCurrent(), 1);
}

}  // namespace
