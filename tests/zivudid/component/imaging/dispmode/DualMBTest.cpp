// The dual M/B display: two M/B pairs side by side, entered with the "2B"
// key from the live M/B display, the key handing the active pair over, and
// the freeze, review and return to live of the active pair (golden traces
// under golden/).
#include <string>
#include <utility>
#include <vector>

#include "tests/zivudid/component/imaging/dispmode/DispModeFixture.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/component/imaging/dispmode/HDualMBModeStates.h"
#include "zivudid/framework/arch/HUICenter.h"

namespace {

constexpr int32_t kDualKey = 25038, kMKey = 25040, kBKey = 25052, kRestartMail = 1314;

class DualMBTest : public DispModeTest {
 protected:
  DualMBTest() {
    HLayoutInfoFile& layout = HLayoutInfoFile::Instance();
    // Each pair: a B window over its trace over its ECG strip, left and right.
    const std::pair<const char*, int32_t> windows[] = {
        {"DualMBUp11Win", 60}, {"DualMBDown11Win", 330}, {"DualMBDown11EcgWin", 520}};
    for (const auto& [prefix, top] : windows)
      for (const auto& [side, left] : {std::pair<const char*, int32_t>{"_L", 20}, {"_R", 500}}) {
        const std::string p(prefix);
        layout.SetValue((p + "StartX" + side).c_str(), left);
        layout.SetValue((p + "StartY" + side).c_str(), top);
        layout.SetValue((p + "Width" + side).c_str(), 460);
        layout.SetValue((p + "Height" + side).c_str(), top == 520 ? 60 : 260);
      }
    sinks[3836] = std::make_unique<MailSink>(3836, trace);
  }
  // Live M/B with data recorded in the first pair, then the "2B" key.
  void EnterFromLiveMB() {
    StartLive();
    Mail(kMKey);
    ASSERT_EQ(Mode(), 0x2001);
    Record(res->GetBCCineMemory()->GetPartition(0), 30);
    Record(res->GetMCineMemory()->GetPartition(0), 300);
    trace.clear();
    Key("2B", kDualKey);
  }
  void Key(const std::string& name, int32_t mail) {
    trace.push_back("-- " + name);
    Mail(mail);
  }
  HModeCinePartition* Part(HModeCineMemory* memory, int32_t p) { return memory->GetPartition(p); }
};

TEST_F(DualMBTest, TheDualKeySplitsTheLiveMBDisplayAndHandsThePairsOver) {
  EnterFromLiveMB();
  ASSERT_EQ(Mode(), 0xC002) << "the running pair goes on, on the left";
  EXPECT_EQ(res->GetMCineMemory()->GetPartitionCount(), 2);
  EXPECT_EQ(res->GetBCCineMemory()->GetPartitionCount(), 2);
  EXPECT_EQ(context->GetMbDispFormat(), 1);
  EXPECT_TRUE(Contains(trace, "publish 2265 p0 layout 16 3741 3742 3737 3738 3814 3814 3813 3813 1 1 0"));
  for (int32_t p : {0, 1}) {
    EXPECT_TRUE(res->GetMImg(p)->IsActive()) << "both traces are shown, pair " << p;
    EXPECT_TRUE(res->GetBImg(p)->IsActive()) << "both pictures are shown, pair " << p;
  }
  EXPECT_TRUE(res->GetMImg(0)->IsControlled());
  EXPECT_FALSE(res->GetMImg(1)->IsControlled());
  EXPECT_EQ(res->GetTransmitterPartner(3795), 3741);

  Key("2B", kDualKey);
  ASSERT_EQ(Mode(), 0xC005) << "the right pair runs";
  EXPECT_TRUE(res->GetMImg(1)->IsControlled() && res->GetMImg(1)->IsLive());
  EXPECT_TRUE(res->GetBImg(1)->IsControlled());
  EXPECT_FALSE(res->GetMImg(0)->IsControlled());
  EXPECT_EQ(res->GetTransmitterPartner(3795), 3742);
  EXPECT_EQ(res->GetTransmitterPartner(3794), 3738);
  EXPECT_EQ(context->ModeInfo().activeShownIndex, 1);
  EXPECT_EQ(context->ModeInfo().shownMCount, 2);

  Key("2B", kDualKey);
  EXPECT_EQ(Mode(), 0xC002);
  EXPECT_EQ(res->GetTransmitterPartner(3795), 3741);
  ExpectGoldenTrace("dual_mb_live.txt");
}

TEST_F(DualMBTest, FreezeReviewsTheActivePairInStepAndUnfreezesInPlace) {
  EnterFromLiveMB();
  Key("2B", kDualKey);
  ASSERT_EQ(Mode(), 0xC005);
  Record(Part(res->GetBCCineMemory(), 1), 20);
  Record(Part(res->GetMCineMemory(), 1), 200);
  trace.clear();
  trace.push_back("-- freeze");
  Freeze();
  EXPECT_EQ(Mode(), 0xC005);
  EXPECT_FALSE(res->GetMImg(1)->IsLive());
  EXPECT_FALSE(res->GetBImg(1)->IsLive());
  EXPECT_TRUE(res->GetCineLinkTable()->AreLinked(HCineIndex::kM1, 1)) << "the right trace with the right picture";
  EXPECT_TRUE(res->GetCineLinkTable()->AreLinked(HCineIndex::kM0, 0)) << "the left pair stands as it was left";
  EXPECT_FALSE(res->GetCineLinkTable()->AreLinked(HCineIndex::kM0, HCineIndex::kM1));
  ASSERT_EQ(res->GetCinePlayerCtrl()->GetPlayer(), res->GetLinkedCinePlayer());
  trace.push_back("-- trackball");
  res->GetCinePlayerCtrl()->Step(-12);
  EXPECT_TRUE(Contains(trace, "M2.player.Step -12"));
  EXPECT_TRUE(Contains(trace, "B1.player.Step -12")) << "the picture steps with its trace";

  trace.push_back("-- unfreeze");
  Unfreeze();
  EXPECT_EQ(Mode(), 0xC005) << "the pair runs again in place";
  EXPECT_TRUE(res->GetMImg(1)->IsLive());
  EXPECT_FALSE(res->GetCineLinkTable()->IsLinked(HCineIndex::kM1));
  EXPECT_EQ(res->GetCinePlayerCtrl()->GetPlayer(), nullptr);
  ExpectGoldenTrace("dual_mb_review.txt");
}

TEST_F(DualMBTest, RestartAndReturnToLiveFollowTheirTables) {
  // Restart swaps what the active pair shows; frozen, the kinds of both
  // pairs decide; the return to live leaves the display when the memories
  // no longer hold two partitions.
  const std::vector<ModeStep> steps = {
      {0xC011, false, kRestartMail, 0xC00C}, {0xC00B, false, kRestartMail, 0xC006},
      {0xC002, true, kRestartMail, 0xC002},  {0xC003, true, kRestartMail, 0xC004},
      {0xC006, true, kRestartMail, 0xC007},  {0xC009, false, kRestartMail, 0xC008},
  };
  EnterFromLiveMB();
  ExpectSteps(steps);
  root.frozen = 1;
  context->ChangeMode(0xC010);
  res->GetBCCineMemory()->SetPartitionCount(1);
  Unfreeze();
  EXPECT_EQ(Mode(), 0x2001) << "one B partition: back to the single M/B display";
}

TEST_F(DualMBTest, TheDualKeyOnTheLeftStartsTheRightPairOnlyWhenItCan) {
  UltraImgSysChiefCtrl chief{nullptr};
  // The key, and whether the imaging root was told to go live once the
  // change was over.
  auto keyGoesLive = [&] {
    trace.clear();
    Mail(kDualKey);
    chief.BeginChange();
    chief.EndChange();
    return Contains(trace, "mail 3761 24972 d0");
  };
  EnterFromLiveMB();
  root.frozen = 1;
  context->ChangeMode(0xC002);
  // Exactly one right image with review data: nothing.
  HModeCinePartition* rightTrace = Part(res->GetMCineMemory(), 1);
  rightTrace->Restart();
  Record(rightTrace, 80);
  rightTrace->Freeze();
  ASSERT_FALSE(res->GetMImg(1)->HasNoReviewData());
  EXPECT_FALSE(keyGoesLive());
  EXPECT_EQ(Mode(), 0xC002);
  // Neither: the right pair starts anew and the imaging root goes live.
  rightTrace->ClearState();
  EXPECT_TRUE(keyGoesLive());
  EXPECT_EQ(Mode(), 0xC005);
  // Not split in two: nothing.
  context->ChangeMode(0xC002);
  res->GetMCineMemory()->SetPartitionCount(1);
  Mail(kDualKey);
  EXPECT_EQ(Mode(), 0xC002);
}

TEST_F(DualMBTest, ModeKeysOfTheSingleMBAreNotTakenHere) {
  EnterFromLiveMB();
  // "B&M" and the M/B format are the single M/B display's; here they reach
  // no state of the dual display.
  Mail(kMKey);
  EXPECT_EQ(Mode(), 0xC002);
  Mail(2326, 0, 3);
  EXPECT_EQ(Mode(), 0xC002);
}

TEST_F(DualMBTest, LeavingGivesBackEveryMaskedItem) {
  HUICenter ui(nullptr, nullptr);
  AddMaskableItems({0xD093, 0xD010, 0xD04B});
  const HFuncItemCatalog& items = GetFuncItemCatalog();
  EnterFromLiveMB();
  ASSERT_EQ(Mode(), 0xC002);
  EXPECT_TRUE(items.IsItemMasked(0xD093)) << "the dual display's own item";
  EXPECT_TRUE(items.IsItemMasked(0xD010));
  EXPECT_FALSE(items.IsItemMasked(0xD04B)) << "only the listed items";
  Mail(kDualKey);
  ASSERT_EQ(Mode(), 0xC005);
  EXPECT_TRUE(items.IsItemMasked(0xD093)) << "still masked after the hand-over";
  Mail(kBKey);
  ASSERT_EQ(Mode(), 0x1101);
  EXPECT_FALSE(items.IsItemMasked(0xD093)) << "given back when the display goes";
  EXPECT_FALSE(items.IsItemMasked(0xD010));
  GetFuncItemCatalog().Reset();
}

TEST(DualMBColourRecord, OnlyColourFlowAndTissueSetTheFourthValue) {
  const int32_t cases[][2][4] = {{{0, 3, 5, 0}, {0, 0, 0, 1}},
                                 {{1, 1, 2, 0}, {1, 0, 0, 3}},
                                 {{0, 2, 1, 7}, {0, 0, 0, 7}},
                                 {{1, 4, 1, 7}, {1, 0, 0, 7}}};
  for (const auto& c : cases) {
    int32_t v[4] = {c[0][0], c[0][1], c[0][2], c[0][3]};
    DualMBColorRecord(v);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(v[i], c[1][i]) << c[0][0] << "," << c[0][1] << " value " << i;
  }
}

}  // namespace
