#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "CineFixture.h"
#include "zivudid/application/UltraSys/Para/HFeHolderManager.h"
#include "zivudid/component/imaging/cine/HCinePartition.h"
#include "zivudid/component/imaging/cine/HCineSyncTable.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"

namespace {

// The body-mark keeper: answers 25055 with its two blocks, ids 11 and 12.
class FakeBodyMarkKeeper : public HObject {
 public:
  FakeBodyMarkKeeper() : HObject(nullptr, HCinePartition::kBodyMarkKeeper) {}
  void OnMail(HMessage& record) override {
    if (record.mailId != 25055) return;
    ++asked;
    auto* blocks = reinterpret_cast<uint8_t*>(record.data);
    for (int32_t i = 0; i < 2; ++i) {
      int32_t id = -1;
      std::memcpy(&id, blocks + i * HCinePartition::kBodyMarkBytes, 4);
      EXPECT_EQ(id, -1) << "asked with blocks in reset form";
      const int32_t answer = 11 + i;
      std::memcpy(blocks + i * HCinePartition::kBodyMarkBytes, &answer, 4);
    }
  }
  int32_t asked = 0;
};

int32_t BlockId(const HCinePartition& p, int32_t i) {
  uint8_t block[HCinePartition::kBodyMarkBytes];
  EXPECT_TRUE(p.GetBodyMarkBlock(i, block));
  int32_t id = 0;
  std::memcpy(&id, block, 4);
  return id;
}

class CinePartition : public ::testing::Test {
 protected:
  void TearDown() override { HCineInterface::GetInstance().Reset(); }
  PlayLog log;
};

TEST_F(CinePartition, AnImageSeesItsReviewBlocksAsTheHeadsOfTheBodyMarkBlocksAndANewCaptureResetsThem) {
  HBCCinePartition p(3747, 1);
  HImgCinePartition& asImage = p;
  EXPECT_EQ(asImage.GetMemoryNumber(), 1);
  EXPECT_EQ(asImage.GetFrameValue(), -1) << "no frame without a review";
  uint8_t block[HImgIds::kCineBlockBytes] = {};
  const int32_t frame = 7;
  std::memcpy(block, &frame, 4);
  block[HImgIds::kReviewBlockBytes - 1] = 'x';
  asImage.StoreReviewBlock(1, block);
  EXPECT_EQ(BlockId(p, 1), 7);
  EXPECT_EQ(BlockId(p, 0), -1);
  uint8_t back[HImgIds::kCineBlockBytes] = {};
  asImage.LoadReviewBlock(1, back);
  EXPECT_EQ(std::memcmp(back, block, sizeof block), 0);
  asImage.StoreReviewBlock(2, block);  // only two blocks: nothing written anywhere
  asImage.BeginCapture();
  EXPECT_EQ(p.GetState(), HCinePartition::kLive);
  EXPECT_EQ(BlockId(p, 1), -1);
  EXPECT_TRUE(asImage.IsLive());
}

TEST_F(CinePartition, KindClassesReportTheirCodes) {
  struct Case {
    std::unique_ptr<HCinePartition> p;
    int32_t kind;
  };
  Case cases[] = {{std::make_unique<HBCCinePartition>(3747, 1), 1},  {std::make_unique<HECGCinePartition>(3754, 2), 6},
                  {std::make_unique<HMCinePartition>(3750, 0), 8},   {std::make_unique<HMCinePartition>(3751, 1), 20},
                  {std::make_unique<HPwCinePartition>(3815, 0), 9},  {std::make_unique<HCwCinePartition>(3816, 0), 10},
                  {std::make_unique<HAMCinePartition>(3888, 3), 18}, {std::make_unique<H4DCinePartition>(3544, 0), 19}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.p->GetKindCode(), c.kind) << c.p->GetClassName();
    EXPECT_EQ(c.p->GetState(), HCinePartition::kClear);
    EXPECT_EQ(BlockId(*c.p, 0), -1);
  }
}

TEST_F(CinePartition, FreezeTakesTheFrozenCountOnceAndShowsTheLastFrame) {
  HCineInterface::GetInstance().SetFrozenRange(HCineFamily::Bc, 2, MakeRange(40));
  HBCCinePartition p(3748, 2);
  p.ResetToLive();
  EXPECT_TRUE(p.IsLive());
  p.Freeze();
  EXPECT_TRUE(p.IsFrozen());
  EXPECT_FALSE(p.IsLive());
  EXPECT_EQ(p.GetFrameCount(), 40);
  EXPECT_EQ(p.GetPosition(), 40);
  // A second freeze keeps the cine even when the engine holds more now.
  HCineInterface::GetInstance().SetFrozenRange(HCineFamily::Bc, 2, MakeRange(60));
  p.Freeze();
  EXPECT_EQ(p.GetFrameCount(), 40);
}

TEST_F(CinePartition, FreezeWithoutFramesStaysLive) {
  HBCCinePartition p(3746, 0);
  p.ResetToLive();
  p.Freeze();
  EXPECT_TRUE(p.IsFrozen());
  EXPECT_TRUE(p.IsLive());
  EXPECT_EQ(p.BuildFrameTable(), nullptr);
}

TEST_F(CinePartition, HoldDiscardsTheCineOnceAndFetchesTheBodyMarks) {
  FakeBodyMarkKeeper keeper;
  HCineInterface::GetInstance().SetFrozenRange(HCineFamily::Bc, 0, MakeRange(5));
  HBCCinePartition p(3746, 0);
  p.ResetToLive();
  p.Freeze();
  p.Hold();
  EXPECT_FALSE(p.IsLive());
  EXPECT_EQ(p.GetFrameCount(), 0);
  EXPECT_EQ(HCineInterface::GetInstance().GetFrozenFrameCount(HCineFamily::Bc, 0), 0) << "the cine was emptied";
  EXPECT_EQ(BlockId(p, 0), 11);
  EXPECT_EQ(BlockId(p, 1), 12);
  p.Hold();
  EXPECT_EQ(keeper.asked, 1);
  p.ResetToLive();
  EXPECT_EQ(BlockId(p, 0), -1);
}

// A held B image goes on showing its newest picture, so the engine keeps
// that one frame of its channel (a time-line cine saves it beside itself),
// also through a change of the set-up it no longer scans in; a held trace's
// channel is emptied.
TEST_F(CinePartition, HoldLeavesTheEngineOnlyTheNewestBPicture) {
  FakeBodyMarkKeeper keeper;
  EngineCineChannels channels;
  channels.Add(0, 4, {21, 22, 23, 24, 25, 26});
  channels.Add(0, 4, {31, 32, 33}, CINE_KIND_M);
  struct Case {
    std::unique_ptr<HCinePartition> p;
    int32_t engineKind;
    std::vector<uint32_t> kept;  // stamps the engine channel holds afterwards
  };
  Case cases[] = {{std::make_unique<HBCCinePartition>(3746, 0), CINE_KIND_2D, {26}},
                  {std::make_unique<HMCinePartition>(3750, 0), CINE_KIND_M, {}}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.p->GetClassName());
    c.p->ResetToLive();
    c.p->Hold();
    auto stamps = [&c] {
      HCineMemoryAccess cine(c.engineKind, 0);
      std::vector<uint32_t> kept;
      std::vector<uint8_t> frame(EngineCineChannels::kFrameBytes);
      if (!cine) return kept;
      for (int32_t f = cine->GetFirstIndex(); cine->GetFrameCount() > 0 && f <= cine->GetLastIndex(); ++f) {
        if (!cine->ReadFrame(frame.data(), EngineCineChannels::kFrameBytes, f)) break;
        kept.push_back(GetLE32(frame.data()));
      }
      return kept;
    };
    EXPECT_EQ(stamps(), c.kept);
    // A change that refreshes the held picture's body marks leaves it as it
    // stands (a B gain change on the spectrum side, say).
    const HCineParaChange gain{2001, 0, 0};
    c.p->ApplyParameterChange(gain);
    EXPECT_EQ(stamps(), c.kept) << "after a refreshing change";
  }
}

// A picture frozen while the system scans (a mode change freezing one image)
// takes what its channel holds then and stands on it: a system freeze and
// the return to live leave its range, and the engine its frames, until it
// scans again. One frozen by a system freeze stands on nothing.
TEST_F(CinePartition, AFreezeWhileTheSystemScansStandsOnItsChannelUntilItScansAgain) {
  FakeBodyMarkKeeper keeper;
  EngineCineChannels channels;
  channels.Add(0, 8, {7, 8, 9});
  channels.Add(1, 8, {41, 42}, CINE_KIND_M);
  HCineInterface& cines = HCineInterface::GetInstance();
  struct Case {
    std::unique_ptr<HCinePartition> p;
    HCineFamily family;
    int32_t engineKind;
    int32_t channel;
    int32_t frames;
  };
  Case cases[] = {{std::make_unique<HBCCinePartition>(3746, 0), HCineFamily::Bc, CINE_KIND_2D, 0, 3},
                  {std::make_unique<HMCinePartition>(3750, 1), HCineFamily::M, CINE_KIND_M, 1, 2}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.p->GetClassName());
    auto standing = [&c] {
      HCineMemoryAccess cine(c.engineKind, c.channel);
      return cine && cine->IsStanding();
    };
    c.p->ResetToLive();
    c.p->Freeze();
    EXPECT_EQ(c.p->GetFrameCount(), c.frames);
    EXPECT_TRUE(c.p->Stands());
    EXPECT_TRUE(standing()) << "the engine leaves the channel alone";
    {
      // A frame the engine still hands the channel is not part of the picture.
      HCineMemoryAccess cine(c.engineKind, c.channel);
      std::vector<uint8_t> frame(EngineCineChannels::kFrameBytes, 0);
      PutLE32(frame.data(), 99);
      ASSERT_TRUE(cine->WriteFrame(frame.data(), EngineCineChannels::kFrameBytes, -1));
    }
    cines.OnFreeze();
    cines.OnUnfreeze();
    EXPECT_EQ(cines.GetFrozenFrameCount(c.family, c.channel), c.frames) << "range kept over freeze and live";
    c.p->ResetToLive();
    EXPECT_FALSE(c.p->Stands());
    EXPECT_FALSE(standing());
    // Frozen with the system: the range goes when the system scans again.
    cines.OnFreeze();
    c.p->Freeze();
    EXPECT_EQ(c.p->GetFrameCount(), c.frames + 1);
    EXPECT_FALSE(c.p->Stands());
    cines.OnUnfreeze();
    EXPECT_EQ(cines.GetFrozenFrameCount(c.family, c.channel), 0);
    c.p->ResetToLive();
  }
}

TEST_F(CinePartition, ParameterChangesRefreshByKind) {
  FakeBodyMarkKeeper keeper;
  HBCCinePartition b(3746, 0);
  HMCinePartition m(3750, 0);
  H4DCinePartition v(3544, 0);
  HCineParaChange listed[] = {{2001, 0, 0}, {2059, 0, 0}, {7, 0, 0}};
  HCinePartition::ChangeList list{listed, 3};
  const HCineParaChange asList{HCinePartition::kChangeList, 0, reinterpret_cast<intptr_t>(&list)};
  struct Case {
    HCinePartition* p;
    HCineParaChange change;
    int32_t refreshes;
  };
  const Case cases[] = {
      {&b, asList, 2},          // B/colour: every listed 2001 and 2059
      {&b, {2011, 0, 0}, 1},    // and a single one
      {&b, {5, 0, 0}, 0},
      {&m, asList, 0},          // time-line kinds: never from a list
      {&m, {2059, 0, 0}, 1},
      {&m, {2001, 0, 0}, 0},
      {&v, asList, 0},          // 4D resets its cine, without body marks
  };
  for (const Case& c : cases) {
    keeper.asked = 0;
    c.p->ApplyParameterChange(c.change);
    EXPECT_EQ(keeper.asked, c.refreshes) << c.p->GetClassName() << " id " << c.change.paraId;
  }
}

TEST_F(CinePartition, VolumeCineResetsOnceForAList) {
  HCineInterface::GetInstance().SetFrozenRange(HCineFamily::Volume, 0, MakeRange(3));
  H4DCinePartition v(3544, 0);
  HCineParaChange listed[] = {{2001, 0, 0}, {1, 0, 0}};
  HCinePartition::ChangeList list{listed, 2};
  v.ApplyParameterChange({HCinePartition::kChangeList, 0, reinterpret_cast<intptr_t>(&list)});
  EXPECT_EQ(HCineInterface::GetInstance().GetFrozenFrameCount(HCineFamily::Volume, 0), 0);
}

// The volume channel's values reach the 4D cine: its kept set takes each
// one, and one that frames the volume otherwise empties the cine once.
TEST_F(CinePartition, TheVolumeChannelsValuesChangeTheKeptSetAndAFramingOneEmptiesTheCine) {
  struct Kept : HImgKeptRecord {
    std::vector<std::pair<int32_t, intptr_t>> taken;
    void Take(int32_t id, intptr_t value) override { taken.emplace_back(id, value); }
    const void* Get() const override { return this; }
  };
  struct Case {
    HFeParaRecord record;
    std::vector<std::pair<int32_t, intptr_t>> taken;
    bool emptied;
  };
  HFePendingList framing{{2164, 0, 30}, {2197, 0, 50}}, other{{2164, 0, 25}, {7, 0, 1}};
  const Case cases[] = {
      {{2197, 0, 40}, {{2197, 40}}, true},
      {{2164, 0, 20}, {{2164, 20}}, false},
      {{HolderMail::kPendingBlock, 0, reinterpret_cast<intptr_t>(&framing)}, {{2164, 30}, {2197, 50}}, true},
      {{HolderMail::kPendingBlock, 0, reinterpret_cast<intptr_t>(&other)}, {{2164, 25}, {7, 1}}, false},
  };
  for (const Case& c : cases) {
    HCineInterface::GetInstance().SetFrozenRange(HCineFamily::Volume, 0, MakeRange(3));
    H4DCinePartition v(3544, 0);
    auto kept = std::make_shared<Kept>();
    v.KeepImageSet(kept);
    HFeParaTransmitter channel;
    channel.AddCinePartition(&v);
    EXPECT_TRUE(channel.Transmit(c.record.mailId, c.record.data));
    EXPECT_EQ(kept->taken, c.taken) << c.record.mailId;
    EXPECT_EQ(HCineInterface::GetInstance().GetFrozenFrameCount(HCineFamily::Volume, 0), c.emptied ? 0 : 3)
        << c.record.mailId;
  }
}

TEST_F(CinePartition, TimesFollowTheRecordRates) {
  HCineInterface::GetInstance().SetFrozenRange(HCineFamily::Bc, 0, MakeRange(50));
  HBCCinePartition b(3746, 0);
  b.GetParaRec().frameRate = 25.0f;
  b.ResetToLive();
  b.Freeze();
  EXPECT_FLOAT_EQ(b.GetTotalTime(), 2000.0f);
  HMCinePartition m(3750, 0);
  for (auto [speed, period] : {std::pair{1, 4.0f}, {2, 8.0f}, {3, 16.0f}, {0, 4.0f}, {9, 4.0f}}) {
    m.GetParaRec().sweepSpeed = speed;
    EXPECT_FLOAT_EQ(m.GetFramePeriod(), period) << "speed " << speed;
  }
  // The 4D cine's volumes come at the capture rate of the set it keeps
  // (without a known rate they have no period, and nothing plays them).
  struct Kept : HImgKeptRecord {
    float rate = 0.0F;
    void Take(int32_t, intptr_t) override {}
    const void* Get() const override { return this; }
    float FrameRate() const override { return rate; }
  };
  H4DCinePartition v(3544, 0);
  EXPECT_FLOAT_EQ(v.GetFramePeriod(), 0.0f) << "no set";
  auto kept = std::make_shared<Kept>();
  v.KeepImageSet(kept);
  for (auto [rate, period] : {std::pair{12.5f, 80.0f}, {4.0f, 250.0f}, {0.0f, 0.0f}}) {
    kept->rate = rate;
    EXPECT_FLOAT_EQ(v.GetFramePeriod(), period) << "rate " << rate;
  }
}

TEST_F(CinePartition, FrameTableGroupsEqualStampsIntoRuns) {
  HFrozenRange r = MakeRange(5);
  r.frames = {{10, 1}, {20, 2}, {20, 3}, {20, 4}, {30, 5}};
  HCineInterface::GetInstance().SetFrozenRange(HCineFamily::Bc, 0, r);
  HBCCinePartition p(3746, 0);
  p.ResetToLive();
  p.Freeze();
  std::unique_ptr<HCineFrameTable> t = p.BuildFrameTable();
  ASSERT_TRUE(t);
  EXPECT_EQ(t->GetKind(), 0);
  const int32_t runs[][4] = {{10, 1, 0, 1}, {20, 3, 0, 2}, {20, 3, 1, 3}, {20, 3, 2, 4}, {30, 1, 0, 5}};
  ASSERT_EQ(t->GetCount(), 5);
  for (int32_t i = 0; i < 5; ++i) {
    const HCineFrameEntry& e = t->Entries()[i];
    EXPECT_EQ((std::vector<int32_t>{e.stamp, e.runLength, e.place, e.value}),
              (std::vector<int32_t>(std::begin(runs[i]), std::end(runs[i]))))
        << "entry " << i;
  }
}

TEST_F(CinePartition, AMarkStoredThroughItsImageKeepsItsNameAndLibraryBehindTheHead) {
  // The body-mark layer hands the image the whole 88-byte block; a custom
  // mark is known again in the saved image only by the name and library
  // stored behind the 21-byte review head.
  HBCCinePartition p(3747, 1);
  HImgCinePartition& asImage = p;
  uint8_t block[HCinePartition::kBodyMarkBytes] = {};
  const int32_t id = 10002, library = 7;
  std::memcpy(block, &id, 4);
  std::memcpy(block + 16, &library, 4);
  const char name[] = "Left paw, drawn";
  std::memcpy(block + 20, name, sizeof name);
  block[HCinePartition::kBodyMarkBytes - 1] = 0x5A;
  asImage.StoreReviewBlock(0, block);
  uint8_t kept[HCinePartition::kBodyMarkBytes] = {};
  ASSERT_TRUE(p.GetBodyMarkBlock(0, kept));
  EXPECT_EQ(std::memcmp(kept, block, sizeof block), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(kept + 20), name);
  uint8_t back[HCinePartition::kBodyMarkBytes] = {};
  asImage.LoadReviewBlock(0, back);
  EXPECT_EQ(std::memcmp(back, block, sizeof block), 0);
}

TEST_F(CinePartition, BodyMarkMailsIgnoreBlocksOtherThanTwo) {
  HBCCinePartition p(3746, 0);
  HObject sender;
  uint8_t in[HCinePartition::kBodyMarkBytes] = {};
  const int32_t id = 42;
  std::memcpy(in, &id, 4);
  sender.SendMail(3746, 24961, 1, reinterpret_cast<intptr_t>(in));
  sender.SendMail(3746, 24961, 2, reinterpret_cast<intptr_t>(in));
  EXPECT_EQ(BlockId(p, 1), 42);
  EXPECT_EQ(BlockId(p, 0), -1);
  uint8_t both[2 * HCinePartition::kBodyMarkBytes] = {};
  sender.SendMail(3746, 25056, 0, reinterpret_cast<intptr_t>(both));
  int32_t second = 0;
  std::memcpy(&second, both + HCinePartition::kBodyMarkBytes, 4);
  EXPECT_EQ(second, 42);
}

}  // namespace

namespace {

// A time-line image shows a window as wide as its strip that ends at the
// position, or the first full window, or the whole cine when that is shorter.
TEST(CineTimeLine, ShowsTheWindowEndingAtThePosition) {
  PlayLog log;
  HCineInterface::GetInstance().SetTimeLineWidth(40);
  struct Case {
    int32_t frames;
    int32_t position;
    int32_t left, frame, right;
  };
  const Case cases[] = {{100, 70, 530, 569, 569}, {100, 10, 500, 509, 539}, {20, 5, 500, 504, 519}};
  HMCinePartition m(3750, 0);
  // The engine's strip of the channel, when it has one, is the target.
  for (bool strip : {false, true}) {
    int32_t sn = -1;
    if (strip) {
      sn = HBaseImgParam::AddMParam();
      ASSERT_EQ(sn, 0);
      HBaseImgParam::SetMRect(sn, 100, 10, 140, 90);
      HCineInterface::GetInstance().SetTimeLineWidth(800);
    }
    for (const Case& c : cases) {
      HCineInterface::GetInstance().SetFrozenRange(HCineFamily::M, 0, MakeRange(c.frames, 500));
      log.plays.clear();
      EXPECT_TRUE(m.ShowFrame(3, c.position));
      ASSERT_EQ(log.plays.size(), 1u);
      const HCinePlayEntry& e = log.plays[0].second;
      EXPECT_EQ(log.plays[0].first, HCineFamily::M);
      EXPECT_EQ((std::vector<int32_t>{e.left, e.frame, e.right, e.target}),
                (std::vector<int32_t>{c.left, c.frame, c.right, 3}))
          << c.frames << " frames, position " << c.position << (strip ? ", engine strip" : "");
    }
    if (strip) HBaseImgParam::DelMParam(sn);
  }

  log.plays.clear();
  m.ShowFrame(3, 21);
  EXPECT_TRUE(log.plays.empty()) << "a position past the cine shows nothing";
}

}  // namespace
