// The restore data set in the parameter tree on the simulated probe: an
// exam switch's restore brings back what the previous switch captured, a
// probe switch's restore takes the presets but keeps its snapshot, and
// nothing is answered before a snapshot was kept.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <memory>
#include <utility>
#include <vector>

#include "ParaTestSupport.h"
#include "zivudid/application/UltraSys/FeCalc/FeProbeFixture.h"
#include "zivudid/application/UltraSys/Para/HBDspPara.h"
#include "zivudid/application/UltraSys/Para/HBFocus.h"
#include "zivudid/application/UltraSys/Para/HBScanPara.h"
#include "zivudid/application/UltraSys/Para/HCDspPara.h"
#include "zivudid/application/UltraSys/Para/HDepth.h"
#include "zivudid/application/UltraSys/Para/HECGScanPara.h"
#include "zivudid/application/UltraSys/Para/HParaCtrl.h"
#include "zivudid/application/UltraSys/Para/HRestoreDataSet.h"
#include "zivudid/application/UltraSys/Para/HScanModePara.h"

namespace {

// Object 3563 as the image presets' proxy asks: the restore data set first
// while its phase is set, else the presets it knows.
class RestoringProxy : public FakePresetProxy {
 public:
  void OnMail(HMessage& record) override {
    if (ParaOpOf(record) != ParaOp::kDefaultQuery) return;
    if (SendMail(HRestoreDataSet::kObjectId, HRestoreDataSet::kPhaseMail, ParaOp::kDefaultQuery, 0) != 0) {
      record.result = SendMail(HRestoreDataSet::kObjectId, record.mailId, record.param, record.data);
      if (*reinterpret_cast<int32_t*>(record.data) != 0) return;
    }
    FakePresetProxy::OnMail(record);
  }
};

class RestoreDataSetTest : public FeProbeFixture {
 protected:
  void SetUp() override {
    FeProbeFixture::SetUp();
    ctrl = std::make_unique<HParaCtrl>(nullptr);
    proxy.values = {{HDepth::kMailId, 4}, {HBGain::kBandGainMail, 20}, {HBFocus::kPresetFirstZoneMail, 1},
                    {HBNewMBP::kMailId, 1}, {HBProbeFrq::kOrdinaryIndexMail, 2}};
    ctrl->RestorePresetValues();
  }
  void TearDown() override {
    ctrl.reset();
    FeProbeFixture::TearDown();
  }
  struct State {
    intptr_t depth, gain, focus, newMbp, sameWidth, frequency;
    bool operator==(const State&) const = default;
  };
  State Now() {
    return {sender.SendMail(HDepth::kObjectId, HDepth::kMailId, ParaOp::kQuery, 0),
            sender.SendMail(HBGain::kObjectId, HBGain::kMailId, ParaOp::kQuery, 0),
            sender.SendMail(HBFocus::kObjectId, HBFocus::kMailId, ParaOp::kQuery, 0),
            sender.SendMail(HBNewMBP::kObjectId, HBNewMBP::kMailId, ParaOp::kQuery, 0),
            sender.SendMail(HBCSameWidth::kObjectId, HBCSameWidth::kMailId, ParaOp::kQuery, 0),
            sender.SendMail(HBProbeFrq::kObjectId, HBProbeFrq::kMailId, ParaOp::kQuery, 0)};
  }
  void Set(const State& s) {
    sender.SendMail(HDepth::kObjectId, HDepth::kMailId, ParaOp::kSet, s.depth);
    sender.SendMail(HBGain::kObjectId, HBGain::kMailId, ParaOp::kSet, s.gain);
    sender.SendMail(HBFocus::kObjectId, HBFocus::kMailId, ParaOp::kSet, std::countr_zero(static_cast<uint32_t>(s.focus)));
    sender.SendMail(HBNewMBP::kObjectId, HBNewMBP::kMailId, ParaOp::kSet, s.newMbp);
    sender.SendMail(HBCSameWidth::kObjectId, HBCSameWidth::kMailId, ParaOp::kSet, s.sameWidth);
    sender.SendMail(HBProbeFrq::kObjectId, HBProbeFrq::kMailId, ParaOp::kSet, s.frequency);
  }
  // The mails around the probe slot manager's work: between them the
  // switch sets what the other probe or image brings.
  void Switch(int32_t mail, const State& between) {
    sender.SendMail(HParaCtrl::kObjectId, mail, 0, 0);
    Set(between);
    sender.SendMail(HParaCtrl::kObjectId, mail, 0, 1);
  }
  RestoringProxy proxy;
  std::unique_ptr<HParaCtrl> ctrl;
  HObject sender{nullptr, HObject::AutoId{}};
};

TEST_F(RestoreDataSetTest, TheSecondExamSwitchBringsBackWhatStoodBeforeTheFirst) {
  const State presets = Now();
  ASSERT_EQ(presets, (State{4, 20, 1 << 1, 1, 0, 2}));
  const State mine{6, 35, 1 << 2, 0, 1, 4}, other{9, 10, 1 << 3, 1, 0, 1};
  Set(mine);
  ASSERT_EQ(Now(), mine);
  // Nothing was kept before the first switch: its restore takes the presets.
  Switch(ParaCtrlMail::kExamSwitchRestore, other);
  EXPECT_EQ(Now(), presets);
  Switch(ParaCtrlMail::kExamSwitchRestore, other);
  EXPECT_EQ(Now(), mine);
  EXPECT_FALSE(ctrl->GetRestoreDataSet()->InPhase());
}

TEST_F(RestoreDataSetTest, AProbeSwitchTakesThePresetsAndKeepsItsSnapshotForTheNextExamSwitch) {
  const State presets = Now();
  const State mine{7, 30, 1 << 3, 0, 1, 5}, other{9, 10, 1 << 2, 1, 0, 0};
  Set(mine);
  Switch(ParaCtrlMail::kProbeSwitchRestore, other);
  EXPECT_EQ(Now(), presets);
  Switch(ParaCtrlMail::kExamSwitchRestore, other);
  EXPECT_EQ(Now(), mine);
}

// Object 3652 as the optimisation key receives the restore's tissue
// equalisation after a quick switch.
class KeptSwitchReceiver : public HObject {
 public:
  KeptSwitchReceiver() : HObject(nullptr, HRestoreDataSet::kOptimiseKeyId) {}
  void OnMail(HMessage& record) override {
    if (record.mailId == HRestoreDataSet::kEnhancementMail) received.push_back({static_cast<int32_t>(record.param), static_cast<int32_t>(record.data)});
  }
  std::vector<std::pair<int32_t, int32_t>> received;
};

TEST_F(RestoreDataSetTest, TheSecondExamSwitchBringsBackTheColourModeTheEcgTriggerAndTheTissueEqualisation) {
  const auto colourMode = [&] {
    std::array<int32_t, 4> block{};
    sender.SendMail(ColorModeMail::kObject, ColorModeMail::kBlock, ParaOp::kQuery, reinterpret_cast<intptr_t>(block.data()));
    return block;
  };
  const auto setColourMode = [&](std::array<int32_t, 4> block) {
    sender.SendMail(ColorModeMail::kObject, ColorModeMail::kBlock, ParaOp::kSet, reinterpret_cast<intptr_t>(block.data()));
  };
  const auto exam = [&](std::array<int32_t, 4> between) {
    sender.SendMail(HParaCtrl::kObjectId, ParaCtrlMail::kExamSwitchRestore, 0, 0);
    setColourMode(between);
    sender.SendMail(HBTeq::kObjectId, HBTeq::kMailId, ParaOp::kSet, 0);
    sender.SendMail(HEcgFeParamSet::kObjectId, ECG_MAIL_TRIGGER_ON, ParaOp::kSet, 0);
    sender.SendMail(HParaCtrl::kObjectId, ParaCtrlMail::kExamSwitchRestore, 0, 1);
  };
  KeptSwitchReceiver key;
  const std::array<int32_t, 4> colour{1, 2, 0, 1}, none{0, 0, 0, 0};
  setColourMode(colour);
  sender.SendMail(HBTeq::kObjectId, HBTeq::kMailId, ParaOp::kSet, 1);
  sender.SendMail(HEcgFeParamSet::kObjectId, ECG_MAIL_TRIGGER_ON, ParaOp::kSet, 1);
  const auto triggerOn = [&] { return sender.SendMail(HEcgFeParamSet::kObjectId, ECG_MAIL_TRIGGER_ON, ParaOp::kQuery, 0); };
  ASSERT_EQ(colourMode(), colour);
  ASSERT_EQ(triggerOn(), 1);
  ASSERT_EQ(sender.SendMail(HBTeq::kObjectId, HBTeq::kMailId, ParaOp::kQuery, 0), 1);
  exam(none);
  exam(none);
  EXPECT_EQ(colourMode(), colour);
  EXPECT_EQ(triggerOn(), 1) << "the ECG trigger";
  sender.SendMail(HRestoreDataSet::kObjectId, HRestoreDataSet::kEnhancementMail, 0, 0);
  EXPECT_EQ(key.received, (std::vector<std::pair<int32_t, int32_t>>{{ParaOp::kSet, 1}}));
}

TEST_F(RestoreDataSetTest, AProbeSwitchSendsNothingBack) {
  const std::array<int32_t, 4> colour{1, 2, 0, 1};
  sender.SendMail(ColorModeMail::kObject, ColorModeMail::kBlock, ParaOp::kSet, reinterpret_cast<intptr_t>(colour.data()));
  sender.SendMail(HParaCtrl::kObjectId, ParaCtrlMail::kProbeSwitchRestore, 0, 0);
  sender.SendMail(HParaCtrl::kObjectId, ParaCtrlMail::kProbeSwitchRestore, 0, 1);
  std::array<int32_t, 4> block{};
  sender.SendMail(ColorModeMail::kObject, ColorModeMail::kBlock, ParaOp::kQuery, reinterpret_cast<intptr_t>(block.data()));
  // The restore's presets switch colour off; the snapshot is not sent back.
  EXPECT_EQ(block, (std::array<int32_t, 4>{}));
}

TEST(RestoreDataSet, TheFocusMaskIsKeptAsItsFirstZone) {
  EXPECT_EQ(HRestoreDataSet::FocusCode(1 << 3), 3);
  EXPECT_EQ(HRestoreDataSet::FocusCode(0b101), 0);
  EXPECT_EQ(HRestoreDataSet::FocusCode(1 << 9), 9);
  EXPECT_EQ(HRestoreDataSet::FocusCode(0), 9);
}

}  // namespace
