// The parameter controller: the batches it makes of front-end changes
// (against the front-end calculator on the simulated probe), the reactions
// to steering changes, the restore of all parameters and the volume scan's
// kept values.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ParaTestSupport.h"
#include "support/LogCapture.h"
#include "support/SimUsbProbeSession.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/Para/HDataParameter.h"
#include "zivudid/application/UltraSys/Para/HECGScanPara.h"
#include "zivudid/application/UltraSys/Para/HFeHolderManager.h"
#include "zivudid/application/UltraSys/Para/HParaCtrl.h"
#include "zivudid/application/UltraSys/Para/HScanModePara.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

namespace {

// An object that logs the mails it receives as "object:mail" (with the data
// where it matters) and answers a fixed value.
class CtrlMailTap : public HObject {
 public:
  CtrlMailTap(int32_t id, std::vector<std::string>* log, intptr_t answer = 0)
      : HObject(nullptr, id), m_log(log), m_answer(answer) {}
  void OnMail(HMessage& r) override {
    std::string line = std::to_string(GetObjectId()) + ":" + std::to_string(r.mailId);
    if (r.mailId == HolderMail::kHoldOutput || r.mailId == ParaCtrlMail::kPostHoldOutput ||
        r.mailId == ParaCtrlMail::kSteerLinkageUpdate)
      line += ":" + std::to_string(r.data);
    if (r.param != 0) line += " op " + std::to_string(r.param);
    m_log->push_back(line);
    r.result = m_answer;
  }

 private:
  std::vector<std::string>* m_log;
  intptr_t m_answer;
};

// A parameter of the test, below the controller, with hooks.
class HookedParameter : public HDataParameter {
 public:
  HookedParameter(HObject* parent, int32_t id) : HDataParameter(parent, id) {
    Configure(30000 + id, 0, 100, 0, 1, false, 0);
  }
  void Apply() override {
    if (onApply) onApply();
  }
  void Recalculate() override {
    ++recalculations;
    if (onRecalculate) onRecalculate();
  }
  void ResetToDefault() override {
    if (onReset) onReset();
    HDataParameter::ResetToDefault();
  }
  std::function<void()> onApply, onRecalculate, onReset;
  int32_t recalculations = 0;
};

const std::vector<std::string> kOneBatch = {"3783:24453", "3734:24568", "3783:2058",
                                            "3734:24569", "3783:24454", "3783:2059"};
// Restoring every parameter is one batch too; inside it the restored tissue
// setting sends the back end, twice, the colour sample gap (its two forms,
// each in its own count), and the compounding switch, restored after the
// steer and the scan zoom it follows, the compounding set-up.
const std::vector<std::string> kRestoreBatch = {
    "3783:24453", "3734:24568", "3783:2058",  "3734:24568", "3734:24570 op 9", "3734:24569", "3734:24568",
    "3734:24570 op 1", "3734:24569", "3734:24568", "3734:24570 op 9", "3734:24569", "3734:24568", "3734:24570 op 1",
    "3734:24569", "3734:24570 op 3", "3734:24569", "3783:24454", "3783:2059"};

class ParaCtrlTest : public ::testing::Test, public SimUsbProbeSession {
 protected:
  ParaCtrlTest() : SimUsbProbeSession(HSimProbeConfig{}) {
    EXPECT_TRUE(opened);
    // The front end's values outlive a case: an earlier case's colour scan
    // mode made this one's depth step send the colour back end its set-ups.
    GetFeParaInfo().Reset();
    GetFeRegImage().Clear();
    calc = HFeParamCalc::GetInstance();
    calc->EndParaChange();  // the first set-up is done
    log.clear();
  }
  ~ParaCtrlTest() override {
    HFeParamCalc::DeleteInstance();
    GetFeParaInfo().Reset();
    GetFeRegImage().Clear();
  }

  HookedParameter& Make(int32_t id) { return *new HookedParameter(&ctrl, id); }
  void Send(int32_t id, int32_t mailId, uint8_t op, intptr_t data) { sender.SendMail(id, mailId, op, data); }
  void SetScanMode(int32_t mode) {
    Send(HParaCtrl::kScanModeId, HParaCtrl::kScanModeMail, ParaOp::kSet, mode);
    log.clear();
  }

  std::vector<std::string> log;
  CtrlMailTap holders{HOLDER_MANAGER_ID, &log};
  CtrlMailTap transmitter{POST_TRANSMITTER_ID, &log};
  HFeParamCalc* calc = nullptr;
  HObject sender{nullptr, HObject::AutoId{}};
  HParaCtrl ctrl{nullptr};
};

TEST_F(ParaCtrlTest, ADepthStepIsOneBatchThatRewritesTheFrontEndOnce) {
  Send(3565, 24343, ParaOp::kStepUp, 0);
  EXPECT_EQ(sender.SendMail(3565, 24343, ParaOp::kQuery, 0), 1);
  EXPECT_EQ(log, kOneBatch);
  EXPECT_EQ(ctrl.GetBatchDepth(), 0);
  EXPECT_EQ(calc->Updates().Level(), 0);
  EXPECT_EQ(calc->ScanStopLevel(), 0);
}

TEST_F(ParaCtrlTest, ChangesOfDependentsNestInsideTheOneBatch) {
  HookedParameter& lines = Make(3609);
  lines.AddDependency(3565);
  int32_t depthInside = 0;
  lines.onRecalculate = [&] { lines.StepUp(); };
  lines.onApply = [&] { depthInside = ctrl.GetBatchDepth(); };
  Send(3565, 24343, ParaOp::kStepUp, 0);
  EXPECT_EQ(lines.GetValue(), 1);
  EXPECT_EQ(depthInside, 2);
  EXPECT_EQ(log, kOneBatch);
}

TEST(ParaCtrlBatching, WhichChangesAreBatchedUnderWhichScanMode) {
  struct Case {
    int32_t id, scanMode;
    bool batched;
  };
  const Case cases[] = {{3565, 0, true},  {3630, 7, true},  {3731, 1, true},  {3625, 1, false},
                        {3625, 2, true},  {3646, 18, true}, {3645, 5, false}, {3588, 7, true},
                        {3597, 10, true}, {3684, 2, false}, {3635, 2, false}, {3638, 5, false}};
  for (const Case& c : cases)
    EXPECT_EQ(HParaCtrl::IsBatched(c.id, c.scanMode), c.batched) << c.id << " in scan mode " << c.scanMode;
}

TEST_F(ParaCtrlTest, AColourScaleChangeIsBatchedOnlyWhileColourIsScanned) {
  HookedParameter& scale = Make(3625);
  SetScanMode(1);
  scale.StepUp();
  EXPECT_TRUE(log.empty());
  SetScanMode(2);
  scale.StepUp();
  EXPECT_EQ(log, kOneBatch);
}

TEST_F(ParaCtrlTest, EachEndClosesWhatItsOwnBeginOpened) {
  HookedParameter& scale = Make(3625);
  // Begun under colour, ended after the scan mode left it: still closed.
  SetScanMode(2);
  scale.onApply = [&] { ctrl.GetScanModePara()->SetValue(1); };
  scale.StepUp();
  EXPECT_EQ(ctrl.GetBatchDepth(), 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "3783:24454"), 1);
  // Begun outside colour, ended inside it: closes nothing of an outer batch.
  scale.onApply = [&] { ctrl.GetScanModePara()->SetValue(2); };
  ctrl.BeginParaBatch(0);
  scale.StepUp();
  EXPECT_EQ(ctrl.GetBatchDepth(), 1);
  // An end without a begin closes nothing either.
  HChildMessage stray{3565, kParaChangeEnd, 0, 0, 0};
  ctrl.OnChildNotify(stray);
  EXPECT_EQ(ctrl.GetBatchDepth(), 1);
  ctrl.EndParaBatch(0);
  ctrl.EndParaBatch(0);
  EXPECT_EQ(ctrl.GetBatchDepth(), 0) << "never below 0";
  EXPECT_EQ(calc->Updates().Level(), 0);
}

TEST_F(ParaCtrlTest, ASteeringChangeTellsItsLinkageBeforeTheBatchCloses) {
  // The controller's own linkages step aside for the taps.
  for (int32_t id : {3658, 3702}) {
    HObject* linkage = FindObjectById(id);
    ASSERT_NE(linkage, nullptr);
    linkage->SetObjectId(0);
  }
  CtrlMailTap colour(3658, &log);
  CtrlMailTap pw(3702, &log);
  for (int32_t id : {3590, 3598}) {
    SCOPED_TRACE(id);
    log.clear();
    Make(id).StepUp();
    std::vector<std::string> expected = kOneBatch;
    const std::string linkage = (id == 3590 ? "3658" : "3702") + std::string(":24432:") + std::to_string(id);
    expected.insert(expected.begin() + 3, linkage);
    EXPECT_EQ(log, expected);
  }
}

TEST_F(ParaCtrlTest, RestoringAllParametersResetsEachAfterItsPrerequisitesInOneBatch) {
  FakePresetProxy presets;
  presets.values = {{24343, 7}};
  std::vector<int32_t> resets;
  // Made before what it depends on, so the tree order alone would be wrong.
  HookedParameter& follower = Make(3608);
  HookedParameter& leader = Make(3632);
  follower.AddDependency(3632);
  ctrl.LinkSubtree();
  int32_t depthSeen = -1;
  follower.onReset = [&] {
    resets.push_back(3608);
    depthSeen = static_cast<int32_t>(sender.SendMail(3565, 24343, ParaOp::kQuery, 0));
  };
  leader.onReset = [&] { resets.push_back(3632); };
  LogCapture console;
  ctrl.RestoreAllPara();
  EXPECT_EQ(console.Take(),
            "RestoreAllPara 0 \nRestoreAllPara 1 \nRestoreAllPara 1 1\nRestoreAllPara 2 \nRestoreAllPara 3 \n"
            "RestoreAllPara 4 \n");
  EXPECT_EQ(resets, (std::vector<int32_t>{3632, 3608}));
  EXPECT_EQ(depthSeen, 7);
  EXPECT_EQ(follower.recalculations, 0);
  EXPECT_EQ(log, kRestoreBatch);
  EXPECT_TRUE(HParaDepGraph::Instance().IsPropagating());
}

TEST_F(ParaCtrlTest, AProbeOrExamSwitchRestoresWithTheOutputHeld) {
  testing::internal::CaptureStdout();
  Send(HParaCtrl::kObjectId, ParaCtrlMail::kExamSwitchRestore, 0, 0);
  EXPECT_TRUE(log.empty()) << "before the switch nothing is restored";
  Send(HParaCtrl::kObjectId, ParaCtrlMail::kProbeSwitchRestore, 0, 1);
  testing::internal::GetCapturedStdout();
  std::vector<std::string> expected = {"3783:25255:0", "3734:24572:0"};
  expected.insert(expected.end(), kRestoreBatch.begin(), kRestoreBatch.end());
  expected.insert(expected.end(), {"3783:25255:1", "3734:24572:1"});
  EXPECT_EQ(log, expected);
}

TEST_F(ParaCtrlTest, AVolumeScanKeepsSixLineValuesAndSetsThemBack) {
  // The B line values and the colour line density are the controller's
  // own parameters; the colour box's lines and points are taps here.
  std::vector<std::string> kept;
  std::vector<std::unique_ptr<CtrlMailTap>> taps;
  for (int32_t id : {3611, 3645}) taps.push_back(std::make_unique<CtrlMailTap>(id, &kept, id % 100));
  struct Own {
    int32_t id, mail;
    intptr_t value;
  };
  const Own own[] = {{3594, 24368, 2}, {3610, 24367, 10}, {3657, 24431, (300 << 16) | 20}, {3595, 24373, 2}};
  auto setOwn = [&](bool kept) {
    for (const Own& o : own) Send(o.id, o.mail, ParaOp::kSet, kept ? o.value : 0);
  };
  auto ownValues = [&] {
    std::vector<intptr_t> v;
    for (const Own& o : own) v.push_back(sender.SendMail(o.id, o.mail, ParaOp::kQuery, 0));
    return v;
  };
  const std::vector<intptr_t> keptValues = {own[0].value, own[1].value, own[2].value, own[3].value};
  setOwn(true);
  // What the settings' own dependents asked of the taps is not the keep's.
  kept.clear();
  Send(HParaCtrl::kObjectId, ParaCtrlMail::kVolumeScanKeep, 0, 0);
  EXPECT_TRUE(kept.empty()) << "nothing saved, nothing set back";
  Send(HParaCtrl::kObjectId, ParaCtrlMail::kVolumeScanKeep, 0, 1);
  EXPECT_EQ(kept, (std::vector<std::string>{"3611:24375 op 9", "3645:24410 op 9"}));
  kept.clear();
  setOwn(false);
  kept.clear();
  Send(HParaCtrl::kObjectId, ParaCtrlMail::kVolumeScanKeep, 0, 5);
  EXPECT_TRUE(kept.empty());
  EXPECT_NE(ownValues(), keptValues);
  Send(HParaCtrl::kObjectId, ParaCtrlMail::kVolumeScanKeep, 0, 0);
  // The colour focus reads the box's points again as the values come back.
  std::erase(kept, std::string("3645:24410 op 9"));
  EXPECT_EQ(kept, (std::vector<std::string>{"3611:24375 op 4", "3645:24410 op 4"}));
  EXPECT_EQ(ownValues(), keptValues);
}

TEST_F(ParaCtrlTest, ClearingTheModeSwitchesSetsEachOff) {
  std::vector<std::string> cleared;
  CtrlMailTap colourModes(3805, &cleared);
  Send(3667, 24452, ParaOp::kOn, 0);
  // An ECG trigger in mode 1, switched on.
  Send(HEcgFeParamSet::kObjectId, ECG_MAIL_TRIGGER, ParaOp::kSet, 1);
  Send(HEcgFeParamSet::kObjectId, ECG_MAIL_TRIGGER_ON, ParaOp::kSet, 1);
  ASSERT_EQ(sender.SendMail(HEcgFeParamSet::kObjectId, ECG_MAIL_TRIGGER_ON, ParaOp::kQuery, 0), 1);
  ctrl.ClearModeSwitches();
  EXPECT_EQ(cleared, (std::vector<std::string>{"3805:24487 op 4", "3805:24488 op 4", "3805:24501 op 4"}));
  EXPECT_EQ(sender.SendMail(3667, 24452, ParaOp::kQuery, 0), 0) << "the scan zoom is off";
  EXPECT_EQ(sender.SendMail(HEcgFeParamSet::kObjectId, ECG_MAIL_TRIGGER, ParaOp::kQuery, 0), 0) << "the trigger mode";
  EXPECT_EQ(sender.SendMail(HEcgFeParamSet::kObjectId, ECG_MAIL_TRIGGER_ON, ParaOp::kQuery, 0), 0) << "the trigger";
}

TEST_F(ParaCtrlTest, EveryParameterBelowButTheScanModeDependsOnTheController) {
  std::vector<int32_t> out(1000);
  HParaDepGraph::Instance().GetDependents(HParaCtrl::kObjectId, out.data(), 1000);
  std::vector<int32_t> ids(out.begin() + 1, out.begin() + 1 + out[0]);
  std::vector<int32_t> sorted = ids;
  std::sort(sorted.begin(), sorted.end());
  // The B, colour, Zivudid and M processing groups' members (3566, 3568,
  // 3569, 3570, the B processing rows 3635, the equalisation's adjustment
  // and brightness 3699 and 3700, the contrast gain 3708, 3572, 3574, 3585, 3599, 3601, 3625, 3678, 3686, 3691, 3697,
  // 3701, 3717, 3719), the colour priority (3600), the colour image
  // processing set with its smoothing and frame correlation (3641 to 3643), the colour frequency and ensemble (3626, 3591), the
  // colour focus, multi-beam, focus position, priority code, frame
  // interpolation and colour M scale (3593, 3596, 3639, 3655, 3716, 3712),
  // the high-PRF switch and gates (3649, 3648), the M strip's samples (3683), the ECG switch and trigger settings (3669, 3696) and the
  // contrast destructer with its duration and power (3704 to 3706), the
  // colour and PW steers (3590, 3598), the Zivudid focus (3597) and CW's
  // wall filter and resolution (3677, 3718), the colour wall filter
  // (3627), the power map's dynamic range (3640), the colour line density
  // (3595), "B Display" (3607) and the contrast processing set with its
  // four values (3721 to 3725), the new multi-beam switch (3726), "B/C
  // Wide" (3606) and the colour TEQ entry (3698) hang below
  // the controller like the scan groups'; the colour kind switch (3650)
  // and same width follow the colour mode and the scan mode. The scan mode
  // (3630) comes in only through the colour mode (3668) it follows.
  EXPECT_EQ(sorted, (std::vector<int32_t>{3565, 3566, 3568, 3569, 3570, 3572, 3574, 3579, 3580, 3581, 3585, 3587,
                                          3590, 3591, 3593, 3594, 3595, 3596, 3597, 3598, 3599, 3600, 3601, 3604, 3606, 3607, 3610, 3612, 3625, 3626, 3627, 3628, 3630, 3633, 3634, 3635, 3636, 3637, 3639, 3640, 3641, 3642, 3643, 3647, 3648, 3649,
                                          3650, 3655, 3657, 3667, 3668, 3669, 3673, 3674, 3677, 3678, 3683, 3685, 3686, 3691, 3696, 3697,
                                          3698, 3699, 3700, 3701, 3704, 3705, 3706, 3707, 3708, 3709, 3712, 3715, 3716, 3717, 3718, 3719, 3720, 3721, 3722,
                                          3723, 3724, 3725, 3726, 3730, 3731, 3736}));
  auto at = [&](int32_t id) { return std::find(ids.begin(), ids.end(), id); };
  EXPECT_LT(at(3668), at(3630)) << "the scan mode follows the colour mode";
  EXPECT_LT(at(3634), at(3635)) << "the B processing rows follow the harmonics";
  EXPECT_LT(at(3635), at(3566)) << "the dynamic range takes its row's";
  EXPECT_LT(at(3639), at(3593)) << "the colour focus follows its position in the box";
  EXPECT_LT(at(3628), at(3597)) << "the Zivudid focus follows the PW frequency whose depths it picks from";
  EXPECT_LT(at(3630), at(3650)) << "the colour kind follows the scan mode";
  EXPECT_LT(at(3630), at(3606)) << "same width follows the scan mode";
  EXPECT_LT(at(3634), at(3633)) << "the frequency follows the harmonic switch it depends on";
  EXPECT_LT(at(3565), at(3636)) << "the focus follows the depth";
  EXPECT_LT(at(3594), at(3610)) << "the displayed lines follow the density";
  EXPECT_LT(at(3686), at(3625)) << "the colour scale's default follows the blood-flow state's rows";
  EXPECT_LT(at(3630), at(3590)) << "the colour steer's range follows the scan mode";
  EXPECT_LT(at(3667), at(3598)) << "the PW steer's range follows the scan zoom";
}

}  // namespace
