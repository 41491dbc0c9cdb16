// The common image: its flags and their publications, freeze and unfreeze
// with a cine partition and player, review blocks, naming and the preset
// save that one user request sends to every image.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/FakeClock.h"
#include "tests/zivudid/component/imaging/image/ImageFixture.h"
#include "zivudid/component/imaging/image/HAMImg.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/ultrasys/src/algorithm/HAMSamplingParams.h"
#include "zivudid/framework/widgets/HCommonDlgManager.h"

namespace {

using Log = std::vector<std::string>;

class FakePartition : public HImgCinePartition {
 public:
  explicit FakePartition(Log& log) : m_log(log) {}
  bool IsLive() const override { return frames == 0; }
  void Freeze() override { m_log.push_back("partition Freeze"); }
  void BeginCapture() override {
    frames = 0;
    m_log.push_back("partition BeginCapture");
  }
  void Hold() override { m_log.push_back("partition Hold"); }
  int32_t GetMemoryNumber() const override { return 3; }
  int32_t GetFrameValue() const override { return frames - 1; }
  void StoreReviewBlock(int32_t index, const void*) override { m_log.push_back("store " + std::to_string(index)); }
  void LoadReviewBlock(int32_t index, void*) const override { m_log.push_back("load " + std::to_string(index)); }
  int32_t frames = 0;

 private:
  Log& m_log;
};

class FakePlayer : public HImgCinePlayer {
 public:
  explicit FakePlayer(Log& log) : m_log(log) {}
  void SetPartition(HImgCinePartition* p, int32_t index, bool active) override {
    m_log.push_back(std::string("player ") + (p ? "attach " : "detach ") + std::to_string(index) + "," +
                    std::to_string(active));
  }
  void Stop() override { m_log.push_back("player Stop"); }
  void SetActive(bool active) override { m_log.push_back("player active " + std::to_string(active)); }

 private:
  Log& m_log;
};

// A B image whose cine player the test supplies.
class PlayerImage : public HBCImg {
 public:
  PlayerImage(int32_t id, HImgCinePlayer* player) : HBCImg(nullptr, id) { SetCinePlayerLink(player); }
};

using ImageBase = ImageFixture;

TEST_F(ImageBase, AFreshImageIsInactiveFrozenAndHasNothingToReview) {
  HBCImg image(nullptr, 3737);
  EXPECT_FALSE(image.IsActive());
  EXPECT_FALSE(image.IsCurrent());
  EXPECT_FALSE(image.IsShown());
  EXPECT_FALSE(image.IsLive());
  EXPECT_TRUE(image.IsCineEmpty());
  HObject asker;
  EXPECT_EQ(asker.SendMail(3737, 25231, 0, 0), 0);  // no player
  EXPECT_EQ(asker.SendMail(3737, 25016, 0, 0), 0);  // kind B
  uint8_t block[HImgIds::kCineBlockBytes];
  std::memset(block, 0x55, sizeof block);
  asker.SendMail(3737, 24962, 1, reinterpret_cast<intptr_t>(block));
  int32_t frame = 0;
  std::memcpy(&frame, block, sizeof frame);
  EXPECT_EQ(frame, -1);
  for (size_t i = sizeof frame; i < sizeof block; ++i) EXPECT_EQ(block[i], 0) << i;
  // A mail the image does not know leaves the sender's result alone.
  HMessage unknown(&asker, 0, 25020, 0, 0);
  unknown.result = 77;
  image.OnMail(unknown);
  EXPECT_EQ(unknown.result, 77);
}

TEST_F(ImageBase, FlagSettersActOnlyOnAChange) {
  HBCImg image(nullptr, 3737);
  PublicationLog publications(log, {HImgIds::kLiveChanged});
  image.SetActive(true);
  image.SetActive(true);
  image.SetCurrent(true);
  image.SetCurrent(true);
  image.SetShown(true);
  image.SetLive(false);  // already frozen
  image.Freeze();        // frozen: nothing
  image.Unfreeze();
  image.Unfreeze();  // live: nothing
  EXPECT_EQ(TakeLog(), (Log{"SetBImageActive(0,1)", "NotifyFrozen(0)", "ClearImageArea(0)", "publish 2387(4,1)", "NotifyLive(0)",
                            "NotifyLive(0)"}));
  EXPECT_EQ(TakeChanges(), (Log{"3737:2315(0,1)", "3737:2316(0,1)", "3737:2387(4,1)"}));
}

TEST_F(ImageBase, FreezeHandsThePartitionToThePlayerAndUnfreezeStartsANewCapture) {
  FakePlayer player(log);
  FakePartition partition(log);
  PlayerImage image(3737, &player);
  image.SetActive(true);
  image.SetCinePartition(&partition);  // live capture has nothing to review: stays detached
  image.Unfreeze();
  partition.frames = 5;
  TakeLog();
  image.Freeze();
  EXPECT_EQ(TakeLog(), (Log{"partition Freeze", "player attach 0,1", "NotifyFrozen(0)"}));
  EXPECT_FALSE(image.IsCineEmpty());
  EXPECT_EQ(image.GetQueryProxy()->GetCineFrameCount(), 5);
  image.Unfreeze();
  EXPECT_EQ(TakeLog(), (Log{"ClearImageArea(0)", "partition BeginCapture", "player detach 0,1",
                            "SetLiveCineMemory(3)", "NotifyLive(0)"}));
  image.SetActive(false);
  EXPECT_EQ(TakeLog(), (Log{"SetBImageActive(0,0)", "player Stop", "player active 0"}));
}

// The review bar comes with a cine to review and goes at the review's end,
// even when the cine is live again by then.
TEST_F(ImageBase, TheCineBarComesWithACineToReviewAndAlwaysGoes) {
  FakePlayer player(log);
  FakePartition partition(log);
  PlayerImage image(3737, &player);
  image.SetCinePartition(&partition);
  auto barChanges = [&] {
    Log bar;
    for (const std::string& c : TakeChanges())
      if (c.rfind("3737:" + std::to_string(HImgIds::kCinePlayer) + "(", 0) == 0) bar.push_back(c.substr(0, c.find(',')));
    return bar;
  };
  TakeChanges();
  struct Case {
    int32_t frames;
    int32_t flag;
    Log bar;
  };
  const std::string shown = "3737:" + std::to_string(HImgIds::kCinePlayer) + "(1";
  const std::string gone = "3737:" + std::to_string(HImgIds::kCinePlayer) + "(0";
  for (const Case& c : {Case{0, 1, {}}, Case{5, 1, {shown}}, Case{5, 0, {gone}}, Case{0, 0, {gone}}}) {
    SCOPED_TRACE(std::to_string(c.frames) + " frames, flag " + std::to_string(c.flag));
    partition.frames = c.frames;
    image.NotifyCinePlayer(c.flag);
    EXPECT_EQ(barChanges(), c.bar);
  }
}

TEST_F(ImageBase, ResetReturnsToFrozenInactiveAndDetachedWithoutPublishing) {
  FakePlayer player(log);
  FakePartition partition(log);
  PlayerImage image(3737, &player);
  PublicationLog publications(log, {HImgIds::kLiveChanged});
  image.SetActive(true);
  image.SetCurrent(true);
  image.Unfreeze();
  image.SetCinePartition(&partition);
  TakeLog();
  image.ResetImage();
  EXPECT_FALSE(image.IsLive());
  EXPECT_FALSE(image.IsCurrent());
  EXPECT_FALSE(image.IsActive());
  EXPECT_EQ(image.GetCineObject(), nullptr);
  for (const std::string& line : TakeLog()) EXPECT_EQ(line.find("publish"), std::string::npos) << line;
}

TEST_F(ImageBase, NameStartsWithKindAndEngineIndex) {
  HBCImg first(nullptr, 3737);
  HBCImg second(nullptr, 3738);
  HObject asker;
  asker.SendMail(3738, 2468, 0, 0);
  const char* name = reinterpret_cast<const char*>(asker.SendMail(3738, 25272, 0, 0));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(std::string(name).rfind("0-1-", 0), 0u) << name;
  EXPECT_LE(std::strlen(name), 64u);
  // A file gives back the name it kept; one longer than the field is cut
  // to it, terminated.
  asker.SendMail(3738, 25273, 0, reinterpret_cast<intptr_t>("0-1-kept"));
  EXPECT_STREQ(reinterpret_cast<const char*>(asker.SendMail(3738, 25272, 0, 0)), "0-1-kept");
  const std::string longer(200, 'k');
  asker.SendMail(3738, 25273, 0, reinterpret_cast<intptr_t>(longer.c_str()));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(asker.SendMail(3738, 25272, 0, 0))), longer.substr(0, 127));
  EXPECT_STREQ(reinterpret_cast<const char*>(asker.SendMail(3737, 25272, 0, 0)), "") << "the other image's name";
}

// The dialog manager answers the confirmation; the preset manager hands out
// a record and counts what it is given back.
class PresetPeers : public HObject {
 public:
  PresetPeers() : HObject(nullptr, HObject::AutoId{}) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == COMMON_DLG_MAIL_CONFIRM) {
      ++questions;
      r.result = confirm ? DLG_RESULT_OK : 0;
    } else if (r.mailId == 24071) {
      r.result = static_cast<intptr_t>(static_cast<uint32_t>(kProbe) << 16 | kExamMode);
    } else if (r.mailId == 31139) {
      fetched.push_back({r.param, r.data});
      r.result = reinterpret_cast<intptr_t>(new uint8_t[64]());
    } else if (r.mailId == 31140) {
      ++stored;
    }
  }
  // The exam library's current choice: the exam mode below, the probe above.
  static constexpr uint16_t kExamMode = 12, kProbe = 37;
  bool confirm = true;
  int32_t questions = 0;
  int32_t stored = 0;
  std::vector<std::pair<intptr_t, intptr_t>> fetched;
};

class Peer : public HObject {
 public:
  Peer(int32_t id, PresetPeers& to) : HObject(nullptr, id), m_to(to) {}
  void OnMail(HMessage& r) override { m_to.OnMail(r); }

 private:
  PresetPeers& m_to;
};

TEST_F(ImageBase, OneSaveRequestAsksOnceAndItsAnswerHoldsForEveryImage) {
  FakeClock clock(10000);
  HOperationSystem::InstallMonotonicClock(&clock);
  PresetPeers peers;
  Peer dialogs(COMMON_DLG_MANAGER_ID, peers);
  Peer manager(258, peers);
  Peer library(273, peers);
  HBCImg a(nullptr, 3737);
  HBCImg b(nullptr, 3738);
  HObject user;

  struct Case {
    bool confirm;
    int32_t stored;
  };
  for (const Case c : {Case{true, 2}, Case{false, 0}}) {
    peers.confirm = c.confirm;
    peers.questions = peers.stored = 0;
    clock.Advance(2000);
    user.PublishMail(115, 0, 0);
    EXPECT_EQ(peers.questions, 1) << c.confirm;
    EXPECT_EQ(peers.stored, c.stored) << c.confirm;
  }
  // Each image asks for the record of the current exam mode and probe, not
  // one of a probe whose id is the exam mode's.
  ASSERT_EQ(peers.fetched.size(), 2u);
  for (const auto& [param, data] : peers.fetched) {
    EXPECT_EQ(param, PresetPeers::kExamMode);
    EXPECT_EQ(data, PresetPeers::kProbe);
  }
  HOperationSystem::InstallMonotonicClock(nullptr);
}

}  // namespace

namespace {

// The anatomical M strip samples the B frames only while it is shown: live
// and taken off the screen its cine is held (the display modes read that as
// data to switch to), put on again it captures; frozen, showing changes
// nothing.
TEST_F(ImageBase, TheAnatomicalMImageAcquiresOnlyWhileShown) {
  // The engine's line period as it starts, whatever an earlier test left.
  HAMSamplingParams::GetInstance().Reset();
  FakePartition partition(log);
  HAMImg image(nullptr);
  image.SetCinePartition(&partition);
  image.Unfreeze();
  EXPECT_EQ(TakeLog(), (Log{"partition BeginCapture", "partition Hold"})) << "live and not shown";
  image.SetActive(true);
  image.SetActive(false);
  // Shown, it gives the engine its own sweep speed first.
  EXPECT_EQ(TakeLog(), (Log{"SetAMRateCode(0,4)", "partition BeginCapture", "partition Hold"}));
  image.Freeze();
  TakeLog();
  image.SetActive(true);
  EXPECT_EQ(TakeLog(), Log{}) << "frozen";
}

}  // namespace
