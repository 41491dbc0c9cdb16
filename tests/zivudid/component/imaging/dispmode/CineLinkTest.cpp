// Links and review ranges: which player leads a linked review, and the
// ranges every member then gets.
#include "tests/zivudid/component/imaging/dispmode/DispModeFixture.h"

#include <memory>
#include <set>
#include <vector>

#include "src/kernel/HPowerIds.h"
#include "zivudid/application/preset/HSettingsPresetServers.h"
#include "zivudid/component/imaging/cine/HCinePartition.h"
#include "zivudid/component/imaging/cine/HCineSyncTable.h"
#include "zivudid/component/imaging/dispmode/HDispModeIds.h"
#include "zivudid/component/imaging/cine/HLinkedCinePlayer.h"

namespace {
// A frozen image with frames recorded at the given interval.
void FreezeWith(HModeImage* image, HModeCinePartition* part, int32_t frames, double intervalMs) {
  // The same images and partitions are frozen again by later rows of a case table, so Restart
  // comes before RecordFrames to drop the previous row's frames. SetLive(true) then gives Freeze a
  // live image to stop, whatever state the last row left.
  image->SetCineObject(part);
  part->Restart();
  RecordFrames(part, frames);
  image->SetLive(true);
  image->Freeze();
  image->GetCinePlayer().SetFrameIntervalMs(intervalMs);
}

// A frame-time table of the kind, one frame per stamp.
std::unique_ptr<HCineFrameTable> Times(int32_t kind, const std::vector<int32_t>& stamps) {
  auto table = std::make_unique<HCineFrameTable>(kind, static_cast<int32_t>(stamps.size()));
  // Entries count from 0 while the frame numbers used by the link table count from 1, so the stamp
  // at index i belongs to frame i + 1.
  for (size_t i = 0; i < stamps.size(); ++i) table->Entries()[i] = HCineFrameEntry{stamps[i], 1, 0, 0};
  return table;
}
}  // namespace

// Frames are matched through their stamps: a frame's time is looked up in the other table, and the
// last frame at or before that time is taken.
TEST(CineLinkTable, MapsFramesAndKeepsRangesInTheCineSyncTable) {
  // B frames every 10 ms, M frames every 20 ms from 30 ms: the M trace is
  // the group's common span.
  HCineSyncTable sync;
  auto group = std::make_unique<HCineSyncGroup>();
  group->AddTable(Times(HCineIndex::kB0, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
  group->AddTable(Times(HCineIndex::kM0, {30, 50, 70, 90}));
  group->SetReference();
  ASSERT_EQ(sync.AddGroup(std::move(group)), 0);
  HModeLinkTable links;
  links.SetRange(HCineIndex::kPw, 1, 7);
  links.BindSyncTable(&sync);
  int32_t first = 0, last = 0;
  ASSERT_TRUE(sync.GetStoredRange(HCineIndex::kPw, first, last));
  EXPECT_EQ(std::make_pair(first, last), std::make_pair(1, 7)) << "a range chosen before binding is kept";

  struct Case {
    int32_t from, to, frame, mapped;
  };
  // Frame numbers start at 1. B frame 6 is at 60 ms, between the M stamps 50 and 70, so it maps to
  // M frame 2; M frame 4 is at 90 ms, which is B frame 9.
  const Case cases[] = {
      {HCineIndex::kB0, HCineIndex::kM0, 5, 2},   // 50 ms
      {HCineIndex::kB0, HCineIndex::kM0, 6, 2},   // 60 ms: the M frame before it
      {HCineIndex::kM0, HCineIndex::kB0, 4, 9},   // 90 ms
      {HCineIndex::kB0, HCineIndex::kEcg0, 7, 7},  // no ECG times: as it stands
  };
  for (const Case& c : cases)
    EXPECT_EQ(links.MapFrame(c.from, c.to, c.frame), c.mapped) << c.from << "->" << c.to << " " << c.frame;
  // The M trace runs from 30 to 90 ms, and those times are B frames 3 and 9. The ECG has no table
  // in the group, so its span is the pair of -1.
  EXPECT_EQ(links.GroupSpan(HCineIndex::kB0), std::make_pair(3, 9));
  EXPECT_EQ(links.GroupSpan(HCineIndex::kEcg0), std::make_pair(-1, -1));

  links.AddGroup({HCineIndex::kB0, HCineIndex::kM0});
  // Both ends are mapped to the other group member: B frame 5 at 50 ms gives M frame 2, and B
  // frame 10 at 100 ms lies past the last M stamp, so it gives M frame 4. AddGroup has to come
  // first, since it names the members that receive the mapped range.
  links.SetRangeAndMap(HCineIndex::kB0, 5, 10);
  EXPECT_EQ(links.GetRange(HCineIndex::kM0), std::make_pair(2, 4));
  ASSERT_TRUE(sync.GetStoredRange(HCineIndex::kM0, first, last));
  EXPECT_EQ(std::make_pair(first, last), std::make_pair(2, 4)) << "a save cuts what review chose";
  links.Clear();
  // The two variables still hold 2 and 4 from the check above, so the zeros show that Clear also
  // reached the ranges stored in the bound sync table.
  sync.GetStoredRange(HCineIndex::kB0, first, last);
  EXPECT_EQ(std::make_pair(first, last), std::make_pair(0, 0));
}

TEST_F(DispModeTest, ReferenceOfALinkedReview) {
  // The reference decides the range of all: its last frame and 8 s of its
  // frames (B images hold 300 frames, the M image 1000).
  enum Which { kB0, kB1, kM };
  struct Case {
    const char* name;
    Which first, second;
    double firstMs, secondMs;
    std::pair<int32_t, int32_t> range;
  };
  // The start is the last frame minus 8000 ms divided by the leader's interval, and not below 1.
  // At 33.3 ms that is 240 frames, so 300 - 240 = 60; the second image's 33.6 ms would have given
  // 62. At 4 ms it is 2000 frames, more than the 1000 held, so the range starts at 1.
  const Case cases[] = {
      {"two B: the first stays", kB0, kB1, 33.3, 33.6, {60, 300}},
      {"B then M, B slower within 1 fps: B stays", kB0, kM, 40.0, 39.5, {100, 300}},
      {"B then M, rates apart: M leads", kB0, kM, 40.0, 4.0, {1, 1000}},
      {"M then B, B slower and apart: M stays", kM, kB0, 4.0, 40.0, {1, 1000}},
      {"M then B, B faster within 1 fps: B leads", kM, kB0, 40.2, 40.0, {100, 300}},
      {"M then B, B faster and apart: B leads", kM, kB0, 80.0, 40.0, {100, 300}},
  };
  for (const Case& c : cases) {
    auto image = [&](Which w) { return w == kM ? res->GetMImg(0) : res->GetBImg(w == kB0 ? 0 : 1); };
    auto part = [&](Which w) {
      return w == kM ? res->GetMCineMemory()->GetPartition(0) : res->GetBCCineMemory()->GetPartition(w == kB0 ? 0 : 1);
    };
    HModeImage* first = image(c.first);
    HModeImage* second = image(c.second);
    // The differing frame counts make the leader visible in the result: a range ending at 300 came
    // from a B image, one ending at 1000 from the M image.
    FreezeWith(first, part(c.first), c.first == kM ? 1000 : 300, c.firstMs);
    FreezeWith(second, part(c.second), c.second == kM ? 1000 : 300, c.secondMs);
    // Linking comes before the ranges are set, because the members share one range only as a
    // group.
    context->LinkImages({first, second});
    context->SyncCineRanges({first, second});
    EXPECT_EQ(first->GetCinePlayer().GetRange(), c.range) << c.name;
    EXPECT_EQ(second->GetCinePlayer().GetRange(), c.range) << c.name;
  }
}

namespace {
// The general store's number of heart cycles to review.
class CyclesStore : public HObject {
 public:
  explicit CyclesStore(int32_t cycles) : HObject(nullptr, GENERAL_STORE_ID), m_cycles(cycles) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == MAIL_GENERAL_CINE_CYCLES && r.param == DispModeIds::kDefaultQueryOp) r.result = m_cycles;
  }

 private:
  int32_t m_cycles;
};
}  // namespace

// The range ends at the newest R wave and starts the asked number of R waves earlier. With waves
// at 10, 30, 50, 70 and 90, two cycles give 50 to 90; six cycles reach back past the first wave,
// so the range starts at frame 1.
TEST_F(DispModeTest, AReviewBesideAnEcgTraceCoversTheAskedHeartCyclesUpToTheNewestRWave) {
  // 100 ECG records and 100 B frames of the same moments; R waves every 20
  // records from record 10 unless the case says otherwise.
  struct Case {
    const char* name;
    int32_t cycles;
    std::vector<int32_t> beats;
    std::pair<int32_t, int32_t> range;
  };
  const std::vector<int32_t> everyBeat{10, 30, 50, 70, 90};
  const Case cases[] = {
      {"two cycles", 2, everyBeat, {50, 90}},
      {"four cycles", 4, everyBeat, {10, 90}},
      {"more cycles than recorded: from the first frame", 6, everyBeat, {1, 90}},
      {"an R wave on the newest record", 1, {40, 100}, {40, 100}},
      {"no R wave: the time rule", 2, {}, {1, 100}},
      {"an R wave on the first record only: the time rule", 2, {1}, {1, 100}},
      {"no cycles asked: the time rule", 0, everyBeat, {1, 100}},
  };
  HECGCinePartition trace(3752, 0);
  res->GetEcgCineMemory()->GetPartition(0)->BindPartition(&trace);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CyclesStore store(c.cycles);
    HModeImage* ecg = res->GetEcgImg(0);
    HModeImage* b = res->GetBImg(0);
    // These intervals tell which image leads under the time rule. At 10 ms, 8 s is 800 records,
    // more than the 100 held, so the range is 1 to 100; led by the B image at 200 ms it would
    // start at 60.
    FreezeWith(ecg, res->GetEcgCineMemory()->GetPartition(0), 100, 10.0);
    FreezeWith(b, res->GetBCCineMemory()->GetPartition(0), 100, 200.0);
    HFrozenRange records{100, 1, 100, std::vector<HFrozenFrame>(100)};
    // Beats are given as record numbers from 1, the vector counts from 0.
    for (int32_t beat : c.beats) records.frames[static_cast<size_t>(beat - 1)].beat = 1;
    HCineInterface::GetInstance().SetFrozenRange(HCineFamily::Ecg, 0, records);
    context->LinkImages({ecg, b});
    context->SyncCineRanges({ecg, b});
    EXPECT_EQ(b->GetCinePlayer().GetRange(), c.range);
    EXPECT_EQ(ecg->GetCinePlayer().GetRange(), c.range);
  }
  // The bound partition is a local of this test while the cine memory belongs to the fixture, so
  // it is unbound before it goes out of scope.
  res->GetEcgCineMemory()->GetPartition(0)->BindPartition(nullptr);
}

TEST(CineLinkedPlayer, DrivesTheImagesOwnPlayersOnlyWhenEveryOneHasOne) {
  HCineSyncTable sync;
  HLinkedCinePlayer cine(nullptr, &sync);
  // The images' own players are declared before the players they are bound to, so they are
  // destroyed after them.
  HBCCinePlayer bOwn(nullptr);
  H1DCinePlayer mOwn(nullptr);
  HModeCinePlayer b(nullptr, "B", true);
  HModeCinePlayer m(nullptr, "M", false);
  HModeLinkedPlayer linked(nullptr);
  b.BindPlayer(&bOwn);
  linked.SetPlayers({&b, &m});
  linked.BindLinked(&cine);
  EXPECT_EQ(cine.GetMaster(), nullptr) << "a player without an image player of its own: no linked review";
  m.BindPlayer(&mOwn);
  // The list is handed over again once both bindings exist, so that the group is judged with a
  // player behind each member.
  linked.SetPlayers({&b, &m});
  ASSERT_EQ(cine.GetFollowerCount(), 1);
  // Which one sets the pace is the linked player's own rule.
  const std::set<HCinePlayer*> driven{cine.GetMaster(), cine.GetFollower(0)};
  EXPECT_EQ(driven, (std::set<HCinePlayer*>{&bOwn, &mOwn}));
  // Resetting the range also takes the driven players off the linked review, which leaves it
  // without a master.
  linked.ResetRange();
  EXPECT_EQ(cine.GetMaster(), nullptr);
}

TEST_F(DispModeTest, UnlinkedImagesKeepTheirOwnRange) {
  HModeImage* b = res->GetBImg(0);
  HModeImage* ecg = res->GetEcgImg(0);
  FreezeWith(b, res->GetBCCineMemory()->GetPartition(0), 150, 40.0);
  // An ECG image without frames does not join a group.
  FreezeWith(ecg, res->GetEcgCineMemory()->GetPartition(0), 0, 40.0);
  context->LinkImages({ecg, b});
  EXPECT_EQ(res->GetCineLinkTable()->GroupCount(), 0);
  // 8 s at 40 ms is 200 frames, but only 150 are held; 150 - 200 would be negative, so the start
  // is held at 1.
  context->SyncCineRanges({ecg, b});
  // Never before the first frame.
  EXPECT_EQ(b->GetCinePlayer().GetRange(), std::make_pair(1, 150));
  EXPECT_EQ(res->GetCineLinkTable()->GetRange(0), std::make_pair(1, 150));
  EXPECT_EQ(ecg->GetCinePlayer().GetRange(), std::make_pair(0, 0));  // no frames, no range
  EXPECT_FALSE(context->AreCinesLinked(b, ecg));
}

TEST_F(DispModeTest, ClearAllCineLeavesNothingToReview) {
  HModeImage* b = res->GetBImg(0);
  HModeImage* am = res->GetAMImg(0);
  FreezeWith(b, res->GetBCCineMemory()->GetPartition(0), 20, 40.0);
  FreezeWith(am, res->GetAMCineMemory()->GetPartition(0), 20, 40.0);
  context->LinkImages({b, am});
  EXPECT_TRUE(context->IsLinkedToAMCine(b));
  res->ClearAllCine();
  EXPECT_FALSE(context->IsLinkedToAMCine(b));
  EXPECT_TRUE(res->GetBCCineMemory()->GetPartition(0)->IsLive());
  EXPECT_TRUE(res->GetPwCinePartition()->IsLive());
  EXPECT_EQ(res->GetCineLinkTable()->GroupCount(), 0);
}

// The engine's frames of a handover, kept in memory.
class FrameStore : public HZoomNaviFrames {
 public:
  bool ReadFrame(int32_t area, int32_t frame, std::vector<uint8_t>& out) override {
    // Area and frame are packed into the byte value, so a written frame tells where it was read
    // from. This stays unambiguous while frame numbers are below 16.
    out.assign(4, static_cast<uint8_t>(area * 16 + frame));
    return true;
  }
  void WriteFrame(int32_t area, const std::vector<uint8_t>& frame) override { written.emplace_back(area, frame); }
  std::vector<std::pair<int32_t, std::vector<uint8_t>>> written;
};

TEST_F(DispModeTest, ZoomNaviHandoverMovesOnlyBPictures) {
  FrameStore frames;
  context->SetZoomNaviFrames(&frames);
  HModeImage* m = res->GetMImg(0);
  FreezeWith(m, res->GetMCineMemory()->GetPartition(0), 10, 4.0);
  context->PrepareZoomNavi(m);
  EXPECT_EQ(context->GetZoomNaviKind(), HModeImage::kM);
  EXPECT_FALSE(context->IsZoomNaviPending());

  HModeImage* b = res->GetBImg(1);
  FreezeWith(b, res->GetBCCineMemory()->GetPartition(1), 10, 40.0);
  // The range ends at 3 although 10 frames are recorded, so the check on the written bytes can
  // tell the reviewed frame from the newest one.
  b->GetCinePlayer().SetRange(1, 3);
  context->PrepareZoomNavi(b);
  EXPECT_TRUE(context->IsZoomNaviPending());
  // An image of another kind only drops what was prepared.
  context->ApplyZoomNavi(m);
  EXPECT_FALSE(context->IsZoomNaviPending());
  EXPECT_TRUE(frames.written.empty());

  // Applying to the M image used up the first preparation, so the B image has to be prepared again
  // before it can be applied.
  context->PrepareZoomNavi(b);
  context->ApplyZoomNavi(b);
  ASSERT_EQ(frames.written.size(), 1u);
  EXPECT_EQ(frames.written[0].first, 1);
  // Area 1 and frame 3 give 1 * 16 + 3 = 19 in each of the four bytes.
  EXPECT_EQ(frames.written[0].second, std::vector<uint8_t>(4, 16 + 3));
  EXPECT_FALSE(b->IsLive()) << "frozen again over the handed-over frame";
  EXPECT_EQ(res->GetZoomNaviImg()->GetCineObject(), b->GetCineObject());
  EXPECT_FALSE(context->IsZoomNaviPending());
}
