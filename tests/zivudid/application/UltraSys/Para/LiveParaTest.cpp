// The parameters against the front end on the simulated probe: a depth step
// is one batch at the front-end holders and one rewrite of the probe; scan
// modes asked for through the scan-mode parameter bring M lines and PW
// records at the rates the front end set, on the probe's fake clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/application/UltraSys/FeCalc/FeProbeFixture.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Para/HCScanPara.h"
#include "zivudid/application/UltraSys/Para/HDepth.h"
#include "zivudid/application/UltraSys/Para/HFeHolderManager.h"
#include "zivudid/application/UltraSys/Para/HFeParaTransmitter.h"
#include "zivudid/application/UltraSys/Para/HParaCtrl.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/Para/HScanZoom.h"
#include "zivudid/application/UltraSys/Para/HTimeLineScanPara.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/SysCtrl/HScanSequence.h"
#include "zivudid/application/UltraSys/probedata/HPodAccess.h"
#include "zivudid/application/UltraSys/probedata/PodFixture.h"
#include "zivudid/application/periapp/usbprobe/HUsbProbeMng.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgGlobals.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"

namespace {

class LiveParaTest : public FeProbeFixture {
 protected:
  // The last value the probe was sent at each register address while the
  // parameter took the value through its mail.
  std::map<uint32_t, uint32_t> Written(int32_t object, int32_t mail, int32_t value) {
    sim.TakeWriteLog();
    sender.SendMail(object, mail, ParaOp::kSet, value);
    std::map<uint32_t, uint32_t> last;
    for (const HSimProbe::RegisterWrite& w : sim.TakeWriteLog()) last[w.address] = w.value;
    return last;
  }
  void SetUp() override {
    FeProbeFixture::SetUp();
    ctrl = std::make_unique<HParaCtrl>(nullptr);
  }
  void TearDown() override {
    ctrl.reset();
    ClearAllModes();
    FeProbeFixture::TearDown();
  }
  // The display mode's flag, the code through the parameter, then the scan
  // start that the cine table gives after a reconfiguration.
  void ScanIn(int32_t mode, void (*displayMode)()) {
    displayMode();
    sender.SendMail(HParaCtrl::kScanModeId, HParaCtrl::kScanModeMail, ParaOp::kSet, mode);
    calc->StartScanning();
    clock->WaitForSleepers(1);
  }
  // Moves the fake clock one status poll (2 ms) at a time and reads what the
  // probe made; answers the time-line blocks read.
  int32_t RunFor(int32_t ms, int32_t kind, int32_t bytes) {
    std::vector<uint8_t> buffer(512 * 1024);
    int32_t blocks = 0;
    int32_t made = sim.TimeLineBlocksMade();
    // The host holds the B frames its poll fetched less those taken here. A
    // frame the probe made while the host still held one waits in the probe
    // for a later poll: reading for it now would wait in vain.
    uint32_t taken = sim.FramesRead();
    for (int32_t t = 0; t < ms; t += 2) {
      const int64_t begun = clock->SleepsBegun();
      clock->Advance(2);
      clock->WaitForSleepsBegun(begun + 1);
      clock->WaitForSleepers(1);
      // Only what the host fetched is read, so no read waits.
      while (sim.FramesRead() > taken || sim.TimeLineBlocksMade() > made) {
        int32_t length = 0;
        const int32_t r = mng->ReadImage(buffer.data(), static_cast<int32_t>(buffer.size()), &length);
        if (r == kind) {
          EXPECT_GE(length, bytes) << "a block and its preamble";
          ++blocks;
          ++made;
        } else if (r == READ_IMAGE_B) {
          ++taken;
        } else {
          ADD_FAILURE() << "read " << r;
          return blocks;
        }
      }
    }
    return blocks;
  }

  std::unique_ptr<HParaCtrl> ctrl;
  HObject sender{nullptr, HObject::AutoId{}};
};

// The holder manager with a log of the batch mails it gets.
class LoggedHolderManager : public HFeHolderManager {
 public:
  LoggedHolderManager() : HFeHolderManager(nullptr) {}
  void OnMail(HMessage& record) override {
    for (int32_t m : {HolderMail::kBatchOpen, HolderMail::kBatchOpened, HolderMail::kBatchClose, HolderMail::kBatchClosed})
      if (record.mailId == m) batchMails.push_back(m);
    HFeHolderManager::OnMail(record);
  }
  std::vector<int32_t> batchMails;
};

class BcImage : public HFeParaReceiver {
 public:
  void ReceiveFeParameter(const HFeParaRecord& record) override {
    mails.push_back(record.mailId);
    if (record.mailId == HolderMail::kPendingBlock) pending = *reinterpret_cast<const HFePendingList*>(record.data);
  }
  int64_t Count(int32_t mail) const { return std::count(mails.begin(), mails.end(), mail); }
  std::vector<int32_t> mails;
  HFePendingList pending;
};

TEST_F(LiveParaTest, ADepthStepIsOneBatchAtTheHoldersAndOneRewriteOfTheProbe) {
  LoggedHolderManager holders;
  BcImage image;
  HFeParaTransmitterManager::Instance().Channel(kFeChannelBC).AddImage(&image);
  sim.TakeWriteLog();
  sender.SendMail(3565, 24343, ParaOp::kStepUpBy, 2);
  EXPECT_EQ(info.DisplayH_Level, 2);
  EXPECT_EQ(holders.batchMails, (std::vector<int32_t>{HolderMail::kBatchOpen, HolderMail::kBatchOpened,
                                                      HolderMail::kBatchClose, HolderMail::kBatchClosed}));
  int32_t imageWrites = 0;
  for (const HSimProbe::RegisterWrite& w : sim.TakeWriteLog()) imageWrites += w.address == 0x00000 ? 1 : 0;
  EXPECT_EQ(imageWrites, 1) << "the register image goes out once";
  EXPECT_EQ(image.Count(HolderMail::kPendingBlock), 1);
  EXPECT_EQ(image.Count(HolderMail::kBatchOpened), 1);
  EXPECT_EQ(image.Count(HolderMail::kBatchClosed), 1);
  EXPECT_LE(image.Count(2061), 1) << "post-processing blocks at most once a batch";
  // The depth's value, once; the scan zoom's box, rescaled to the new
  // depth, tells of its change too.
  auto depth = std::find_if(image.pending.begin(), image.pending.end(),
                            [](const HFeChangeEntry& e) { return e.mailId == 1900; });
  ASSERT_NE(depth, image.pending.end());
  EXPECT_EQ(depth->data, 2);
  EXPECT_EQ(std::count_if(image.pending.begin(), image.pending.end(),
                          [](const HFeChangeEntry& e) { return e.mailId == 1900; }),
            1);
  HFeParaTransmitterManager::DeleteInstance();
}

TEST_F(LiveParaTest, MLinesComeAtTheLinePeriodOfTheFrontEndsSequence) {
  ScanIn(1, SetModeM);
  EXPECT_EQ(sim.Register(1), 1u);
  EXPECT_EQ(GetFeParaInfo().CurScanMode, 1);
  const int32_t periodUs = static_cast<int32_t>(std::lround(calc->ScanSequence().PeriodA() / 40.0));
  ASSERT_GT(periodUs, 0);
  EXPECT_EQ(sim.MLinePeriodUs(), periodUs) << "the probe scans M lines at the front end's period";
  const int32_t ms = 200;
  const int32_t blocks = RunFor(ms, READ_IMAGE_M, HSimProbe::kMBlockBytes);
  EXPECT_NEAR(blocks, ms * 1000 / (16 * periodUs), 1);
}

TEST_F(LiveParaTest, PwRecordsComeAtThePulseRateWithBFramesBeside) {
  // What a preset gives before PW is entered: a scale and the PW transmit
  // frequency, so that the mode change has a PRF to build the B with PW
  // sequence from. The scale's PRF leaves room for B lines between single
  // Zivudid lines.
  info.D_Scale_Level = 10;
  calc->SetPwFreq(info.PW_Freq);
  ScanIn(7, SetModePw);
  EXPECT_EQ(sim.Register(1), 7u);
  EXPECT_EQ(GetFeParaInfo().CurScanMode, 7);
  ASSERT_GT(info.D_Prf, 0.0f);
  ASSERT_EQ(calc->ScanSequence().Burst(), 0);
  const double pulseUs = 1000.0 / info.D_Prf;
  const HSimProbe::SequenceTiming played = sim.Timing();
  EXPECT_EQ(played.bFrames, 2) << "the probe plays the front end's B with PW sequence";
  EXPECT_NEAR(played.PulsePeriodUs(), pulseUs, pulseUs * 0.01) << "one Zivudid pulse a PRF period";
  const int32_t ms = 640;
  const uint32_t framesBefore = sim.FramesMade();
  const int32_t blocks = RunFor(ms, READ_IMAGE_PW, HSimProbe::kPwBlockBytes);
  EXPECT_NEAR(blocks, ms * 1000.0 / (256 * pulseUs), 1);
  EXPECT_NEAR(sim.FramesMade() - framesBefore, ms * 1000.0 / played.FramePeriodUs(), 1) << "B goes on beside PW";
}

}  // namespace

namespace {

// What each front-end parameter changes on the probe: the B gain index the
// depth gain curve (0xE400), the PW frequency entry the PW transmit
// frequency, the M sweep speed the M lines sent together.
TEST_F(LiveParaTest, TheGainPwFrequencyAndSweepSpeedParametersReachTheFrontEnd) {
  constexpr uint32_t kDepthGain = 0xE400;
  sim.TakeWriteLog();
  sender.SendMail(3569, 24348, ParaOp::kSet, 30);
  EXPECT_EQ(info.B_GainIndex, 30);
  int32_t gainWrites = 0;
  for (const HSimProbe::RegisterWrite& w : sim.TakeWriteLog()) gainWrites += w.address == kDepthGain ? 1 : 0;
  EXPECT_EQ(gainWrites, 1) << "the depth gain curve goes out once";

  info.CurScanMode = 5;
  sender.SendMail(3628, 24403, ParaOp::kSet, 1);
  EXPECT_EQ(info.PW_Freq, 1);
  EXPECT_EQ(GetFeRegImage().Setup().pwTxFreqHz, 6e6f);

  sender.SendMail(3673, 24443, ParaOp::kSet, 3);
  EXPECT_EQ(info.M_LineCount, 16);
  sender.SendMail(3673, 24443, ParaOp::kSet, 1);
  EXPECT_EQ(info.M_LineCount, 4);
}

// The colour frequency, the colour ensemble, the B enhancement and the B
// persistence moved through their parameters: each reaches the front end,
// and the words it governs reach the probe with other values (the
// persistence becomes the frame weight the picture is averaged with, the
// ensemble the colour pulses the probe's sequence fires).
TEST_F(LiveParaTest, TheColourAndBProcessingParametersMoveWhatTheProbeReceives) {
  constexpr uint32_t kApoStep51 = 0xA800 + 4 * 51;
  constexpr uint32_t kSuppression = HSimProbe::kCtrlBase + 4 * 62;
  sender.SendMail(HParaCtrl::kScanModeId, HParaCtrl::kScanModeMail, ParaOp::kSet, 8);
  const struct {
    const char* name;
    int32_t object, mail, from, to;
    int32_t FeParaInfo::*field;
    uint32_t word;  // 0: what the probe plays, or the picture's weight
  } cases[] = {
      {"colour frequency", 3626, 24401, 1, 0, &FeParaInfo::C_Freq, kApoStep51},
      {"colour ensemble", 3591, 24379, 2, 0, &FeParaInfo::PacketSize_Level, 0},
      {"B enhancement", 3585, 24417, 3, 0, &FeParaInfo::B_EnhanceLevel, kSuppression},
      {"B persistence", 3568, 24347, 5, 0, &FeParaInfo::B_PersistLevel, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::map<uint32_t, uint32_t> first = Written(c.object, c.mail, c.from);
    EXPECT_EQ(info.*c.field, c.from);
    const int32_t weight = info.B_FrameCorre;
    const HSimProbe::SequenceTiming before = sim.Timing();
    const std::map<uint32_t, uint32_t> second = Written(c.object, c.mail, c.to);
    EXPECT_EQ(info.*c.field, c.to);
    if (c.field == &FeParaInfo::PacketSize_Level) {
      EXPECT_LT(sim.Timing().ticks, before.ticks) << "a smaller ensemble fires fewer colour pulses";
      continue;
    }
    if (c.word == 0) {
      EXPECT_GT(weight, 0) << "a persistence weighs the frames before";
      EXPECT_EQ(info.B_FrameCorre, 0) << "none after";
      continue;
    }
    ASSERT_EQ(first.count(c.word), 1u);
    ASSERT_EQ(second.count(c.word), 1u);
    EXPECT_NE(first.at(c.word), second.at(c.word));
  }
}

// The colour focus follows where in the colour box its position puts it:
// at the box's top and at its bottom the front end takes two entries of
// the probe's colour focus row, and the colour transmit words the probe is
// sent differ; the colour M scale reaches the front end as it is set.
TEST_F(LiveParaTest, TheColourFocusPositionMovesTheFocusThePulsesAreSentWith) {
  sender.SendMail(HParaCtrl::kScanModeId, HParaCtrl::kScanModeMail, ParaOp::kSet, 8);
  constexpr int32_t kPosition = 3639, kPositionMail = 24408, kFocus = 3593, kFocusMail = 24377;
  const std::map<uint32_t, uint32_t> top = Written(kPosition, kPositionMail, 0);
  EXPECT_FLOAT_EQ(info.C_FocusPosition_Rate, 0.0f);
  const int32_t topEntry = info.CFocusNo;
  EXPECT_EQ(sender.SendMail(kFocus, kFocusMail, ParaOp::kQuery, 0), topEntry) << "the parameter is what was sent";
  const auto* depths = reinterpret_cast<const float*>(sender.SendMail(kFocus, HCFocus::kTableMail, 0, 0));
  ASSERT_NE(depths, nullptr);
  EXPECT_EQ(topEntry, HCFocus::NearestEntry(depths, 0.0f)) << "the entry nearest the box's top";
  const std::map<uint32_t, uint32_t> bottom = Written(kPosition, kPositionMail, 10);
  EXPECT_FLOAT_EQ(info.C_FocusPosition_Rate, 1.0f);
  EXPECT_GT(info.CFocusNo, topEntry) << "a deeper focus entry for the box's bottom";
  int32_t moved = 0;
  for (const auto& [address, value] : bottom)
    if (top.count(address) && top.at(address) != value) ++moved;
  EXPECT_GT(moved, 0) << "no colour transmit word follows the focus";

  Written(kPosition, kPositionMail, 7);
  EXPECT_FLOAT_EQ(info.C_FocusPosition_Rate, 0.7f);
  EXPECT_FLOAT_EQ(*reinterpret_cast<const float*>(sender.SendMail(kPosition, kPositionMail, ParaOp::kQueryAlt, 0)), 0.7f);
  char* text = HCFocusPosScale::UToStr(7);
  EXPECT_STREQ(text, "70%");
  delete[] text;

  sender.SendMail(3712, 24489, ParaOp::kSet, 12);
  EXPECT_EQ(info.CM_Scale_Level, 12);
  // New limits below the value hold it at the new maximum.
  sender.SendMail(3712, 24465, 0, (8 << 16) | 2);
  EXPECT_EQ(info.CM_Scale_Level, 8);
  sender.SendMail(3712, 24465, 0, (1 << 16) | 2);
  EXPECT_EQ(sender.SendMail(3712, 24489, ParaOp::kQuery, 0), 8) << "limits upside down are refused";
}

// The colour scale follows the colour-M scale, so that colour fires at the
// PRF of the scale last set: with B the colour lines come sooner after a
// higher colour-M scale. Colour M, alone and beside B, fires its flow at
// that PRF while its M lines keep their pace: the flow the probe sees
// aliases at the velocity the colour bar's end shows (c PRF / 4 f, with the
// colour pulse's frequency).
TEST_F(LiveParaTest, TheColourScaleFollowsTheColourMScaleAndItsPrfReachesTheProbe) {
  sender.SendMail(HParaCtrl::kScanModeId, HParaCtrl::kScanModeMail, ParaOp::kSet, 8);
  int64_t ticks[2] = {};
  const int32_t levels[2] = {2, 6};
  for (int32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(testing::Message() << "colour-M scale " << levels[i]);
    Written(3712, 24489, levels[i]);
    EXPECT_EQ(info.CM_Scale_Level, levels[i]);
    EXPECT_EQ(info.C_Scale_Level, levels[i]);
    EXPECT_EQ(sender.SendMail(3625, 24400, ParaOp::kQuery, 0), levels[i]) << "the colour scale shows it";
    ticks[i] = sim.Timing().ticks;
    ASSERT_GT(ticks[i], 0);
  }
  EXPECT_LT(ticks[1], ticks[0]) << "a higher scale's colour lines take less time";
  for (int32_t mode : {19, 20}) {
    sender.SendMail(HParaCtrl::kScanModeId, HParaCtrl::kScanModeMail, ParaOp::kSet, mode);
    ASSERT_EQ(info.CurScanMode, mode);
    double nyquist[2] = {};
    int32_t linePeriodUs[2] = {};
    for (int32_t i = 0; i < 2; ++i) {
      SCOPED_TRACE(testing::Message() << "scan mode " << mode << ", colour-M scale " << levels[i]);
      Written(3712, 24489, levels[i]);
      const double prfHz = HFeParamFacade::GetColourPrfHz();
      ASSERT_GT(prfHz, 0.0);
      EXPECT_NEAR(calc->ScanSequence().PeriodL(), 4e7 / prfHz, 1.0) << "the flow's period at the colour PRF";
      linePeriodUs[i] = sim.MLinePeriodUs();
      nyquist[i] = sim.ColourNyquistMs();
      const double barEnd = 1540.0 * prfHz / (4.0 * HFeParamFacade::GetColourTxFreqHz());
      // The pulse is played in whole 160-MHz ticks: its frequency lies a
      // few per cent off the nominal one the bar is reckoned with.
      EXPECT_NEAR(nyquist[i], barEnd, 0.03 * barEnd);
    }
    EXPECT_GT(nyquist[1], nyquist[0]) << "a higher scale aliases at a higher velocity";
    EXPECT_EQ(linePeriodUs[1], linePeriodUs[0]) << "the sweep's pace follows no scale";
  }
}

// The high-PRF switch reaches the front end in PW with B: on, the front end
// computes the high-PRF gate and the probe is sent other Doppler words; a
// step by a count of three is still one step.
TEST_F(LiveParaTest, TheHighPrfSwitchChangesWhatThePwScanIsSent) {
  constexpr int32_t kSwitch = 3649, kSwitchMail = 24420;
  sender.SendMail(HParaCtrl::kScanModeId, HParaCtrl::kScanModeMail, ParaOp::kSet, 7);
  const std::map<uint32_t, uint32_t> off = Written(kSwitch, kSwitchMail, 0);
  EXPECT_EQ(info.HighPrf, 0);
  const std::map<uint32_t, uint32_t> on = Written(kSwitch, kSwitchMail, 1);
  EXPECT_EQ(info.HighPrf, 1);
  EXPECT_FALSE(on.empty()) << "nothing sent for the switch";
  sender.SendMail(kSwitch, kSwitchMail, ParaOp::kStepUpBy, 3);
  EXPECT_EQ(info.HighPrf, 0) << "one step, wrapping to off";
  EXPECT_EQ(sender.SendMail(kSwitch, kSwitchMail, ParaOp::kQuery, 0), 0);
}

// The M line correlation's levels give the M lines' smoothing weight the
// probe's persistence byte of each level, which the M package processor
// weighs each line against the one before with.
TEST_F(LiveParaTest, TheMLineCorrelationIsTheProbesPersistenceByteOfItsLevel) {
  sender.SendMail(HParaCtrl::kScanModeId, HParaCtrl::kScanModeMail, ParaOp::kSet, 9);
  std::vector<int32_t> weights;
  for (int32_t level : {4, 0, 1, 2, 3}) {
    sender.SendMail(3601, 24386, ParaOp::kSet, level);
    weights.push_back(HFeImgParam::GetInstance().m_M.LineCoefft);
    EXPECT_EQ(weights.back(), PodGetBAvgByte(level)) << "level " << level;
  }
  EXPECT_NE(*std::min_element(weights.begin(), weights.end()), *std::max_element(weights.begin(), weights.end()))
      << "every level smooths alike";
}


// The cursor parameters aim the probe: the gate's centre and length are
// where the probe's Zivudid words put its gate, a held change reaches it
// only at the release, the M line is the line its M words fire, and the
// high-PRF gates reach the front end's gate table.
TEST_F(LiveParaTest, TheCursorParametersAimTheProbesGateAndLine) {
  sender.SendMail(HParaCtrl::kScanModeId, HParaCtrl::kScanModeMail, ParaOp::kSet, 7);
  HObject owner(nullptr, HObject::AutoId{});
  auto* size = new HPwSampleGateSize(&owner);
  auto* pos = new HPwSampleGatePos(&owner);
  size->SetImageSpan(6.0f);
  size->SetValue(0.5f);
  pos->SetImageRange(0.0f, 6.0f, 0.2f, 0.5f);
  for (const float cm : {1.5f, 3.0f, 4.5f}) {
    pos->SetValue(cm);
    EXPECT_NEAR(sim.ZivudidBeam().gateMm, cm * 10, 0.5) << cm;
  }
  EXPECT_NEAR(sim.ZivudidBeam().gateLengthMm, 5.0, 0.5);
  size->SetValue(1.0f);
  EXPECT_NEAR(sim.ZivudidBeam().gateLengthMm, 10.0, 0.5);

  pos->SetHold(true);
  pos->SetValue(2.0f);
  EXPECT_NEAR(sim.ZivudidBeam().gateMm, 45.0, 0.5) << "held";
  EXPECT_FLOAT_EQ(info.PW_GatePos, 4.5f);
  pos->SetHold(false);
  EXPECT_NEAR(sim.ZivudidBeam().gateMm, 20.0, 0.5) << "released";

  Batch([] { HFeParamFacade::SetScanMode(9); });
  const int32_t picture = HFeImgParam::GetInstance().m_Bc.BLineCount;
  ASSERT_GT(picture, 2);
  auto* line = new HMDScanLine(&owner);
  line->SetScanMode(9);
  line->SetLines(0, static_cast<float>(picture - 1));
  const double scale = (HSimPhantom::kLines - 1.0) / (picture - 1.0);
  for (const int32_t at : {picture / 4, picture - 1, 0}) {
    line->SetValue(at * 16);
    EXPECT_NEAR(sim.MLine(), at * scale, 2.0 * scale + 0.5) << at;
  }

  HPwHprfSampGate::SetInputSource([](HPwHprfSampGate&) { return HPwHprfSampGate::Inputs{true, 5, 4.0f, 30800.0f}; });
  HFeParamFacade::SetHprf(true);
  auto* hprf = new HPwHprfSampGate(&owner);
  hprf->ResetToDefault();
  HPwHprfSampGate::SetInputSource(nullptr);
  ASSERT_EQ(hprf->GetRecord().count, 2);
  EXPECT_EQ(info.PW_HprfGateCount, 2);
  EXPECT_FLOAT_EQ(info.PW_HprfGates[0], 1.5f);
  EXPECT_FLOAT_EQ(info.PW_HprfGates[1], 4.0f);
}


// The Zivudid focus follows the gate through its parameter and is always
// the focus the front end picked for that gate: the probe's Zivudid
// aperture byte is that focus's, a deeper gate takes a deeper focus, and
// the parameter applying its value sends the probe nothing more. A focus
// set through its mail reaches the probe; the gate's next move picks again.
TEST_F(LiveParaTest, TheZivudidFocusIsTheOneTheFrontEndPicksForTheGate) {
  sender.SendMail(HParaCtrl::kScanModeId, HParaCtrl::kScanModeMail, ParaOp::kSet, 5);
  HObject owner(nullptr, HObject::AutoId{});
  auto* pos = new HPwSampleGatePos(&owner);
  pos->SetImageRange(0.0f, 20.0f, 0.2f, 0.5f);
  float depths[16];
  HFeParamFacade::FillZivudidFocusTable(depths);
  ASSERT_GT(depths[1], depths[0]);
  ASSERT_GT(depths[0], 0.3f) << "the table in centimetres";
  ASSERT_LT(depths[15], 20.0f);
  const auto focus = [&] { return static_cast<int32_t>(sender.SendMail(HDopFocus::kObjectId, HDopFocus::kMailId, ParaOp::kQuery, 0)); };
  const auto aperture = [&] { return sim.CtrlWord(19) >> 24; };
  const auto aperOf = [&](int32_t index) { return PodGetCDEmitAper(info.PW_Freq + 2, index) & 0xFFu; };
  struct Case {
    float gateCm;
    int32_t expected;
  };
  const Case cases[] = {{0.3f, 0},
                        {depths[0] + 0.05f, 1},
                        {depths[3] - 0.02f, 3},
                        {depths[6] + 0.02f, 7},
                        {depths[15] + 0.5f, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gateCm);
    pos->SetValue(c.gateCm);
    EXPECT_EQ(info.PW_FocusNo, c.expected) << "the front end's pick";
    EXPECT_EQ(focus(), info.PW_FocusNo) << "the parameter agrees";
    EXPECT_EQ(aperture(), aperOf(c.expected));
    sim.TakeWriteLog();
    sender.SendMail(HDopFocus::kObjectId, HDopFocus::kMailId, ParaOp::kSet, c.expected);
    EXPECT_TRUE(sim.TakeWriteLog().empty()) << "the focus in force sent again";
  }
  pos->SetValue(depths[3] - 0.02f);
  ASSERT_NE(aperOf(3), aperOf(12));
  sender.SendMail(HDopFocus::kObjectId, HDopFocus::kMailId, ParaOp::kSet, 12);
  EXPECT_EQ(info.PW_FocusNo, 12);
  EXPECT_EQ(aperture(), aperOf(12)) << "a focus set through the mail";
  pos->SetValue(depths[3] - 0.03f);
  EXPECT_EQ(info.PW_FocusNo, 3);
  EXPECT_EQ(focus(), 3) << "the gate picks again";
  // A gate held while it is dragged keeps the focus of the gate in force
  // until it is let go.
  pos->SetHold(true);
  pos->SetValue(depths[9] - 0.02f);
  EXPECT_EQ(info.PW_FocusNo, 3) << "held";
  EXPECT_EQ(focus(), 3) << "held";
  pos->SetHold(false);
  EXPECT_EQ(info.PW_FocusNo, 9) << "released";
  EXPECT_EQ(focus(), 9) << "released";
}

// In PW the high-PRF gates follow the switch and the gate through the
// parameters' dependencies: switched on, the front end samples the gate
// and the depths a pulse interval above it; a deeper gate moves them all;
// switched off, no gates.
TEST_F(LiveParaTest, TheHighPrfGatesFollowTheSwitchAndTheGate) {
  sender.SendMail(HParaCtrl::kScanModeId, HParaCtrl::kScanModeMail, ParaOp::kSet, 5);
  HObject owner(nullptr, HObject::AutoId{});
  auto* pos = new HPwSampleGatePos(&owner);
  pos->SetImageRange(0.0f, 12.0f, 0.2f, 0.5f);
  pos->SetValue(4.0f);
  sender.SendMail(HPwHprfSwitch::kObjectId, HPwHprfSwitch::kMailId, ParaOp::kSet, 1);
  const int32_t count = info.PW_HprfGateCount;
  ASSERT_GE(count, 1);
  EXPECT_FLOAT_EQ(info.PW_HprfGates[count - 1], 4.0f) << "the sampled gate is the last";
  const float prf = HFeParamFacade::GetPwScaleVelocity();
  ASSERT_GT(prf, 0.0f);
  const HPwHprfSampGate::Record expected = HPwHprfSampGate::ComputeGates(6.0f, prf);
  pos->SetValue(6.0f);
  ASSERT_EQ(info.PW_HprfGateCount, expected.count);
  for (int32_t i = 0; i < expected.count; ++i) EXPECT_FLOAT_EQ(info.PW_HprfGates[i], expected.depths[i]) << i;
  sender.SendMail(HPwHprfSwitch::kObjectId, HPwHprfSwitch::kMailId, ParaOp::kSet, 0);
  EXPECT_EQ(info.PW_HprfGateCount, 0);
}

}  // namespace

// The colour box's lines through its parameter: the front end colours
// inside the box's frame lines; a move keeps the width and stays in the
// span; a held box reaches the probe only at the release. Over this USB
// probe's link the box spans half the lines at most (and so never more
// than the one set of colour line groups the probe fires for any narrower
// box: every box here fires as many).
TEST_F(LiveParaTest, TheColourBoxsLinesAreTheColourLinesTheProbeFires) {
  sender.SendMail(HParaCtrl::kScanModeId, HParaCtrl::kScanModeMail, ParaOp::kSet, 8);
  const int32_t n = calc->CalcBLineCount();
  ASSERT_GT(n, 64);
  HObject owner(nullptr, HObject::AutoId{});
  auto* box = new HCDispLineRange(&owner);
  box->SetBounds(0, static_cast<float>(n - 1));
  const auto place = [&](int32_t first, int32_t last) {
    sender.SendMail(HCDispLineRange::kObjectId, HCDispLineRange::kMailId, ParaOp::kSet,
                    HCDispLineRange::Pack(static_cast<float>(first), static_cast<float>(last)));
    EXPECT_EQ(info.C_DispLineStart, first + 1);
    EXPECT_EQ(info.C_DispLineEnd, last - 1);
  };
  ASSERT_EQ(HProbeLink::GetInstance().GetLinkType(), 4);
  place(n / 4, n / 4 + (n - 1) / 2);
  place(n / 2 - 8, n / 2 + 8);
  // A box that moves by parts of a line keeps the colour lines it fires:
  // its ends are not rounded each on its own.
  for (const float shift : {0.0f, 0.3125f, 0.5f, 0.6875f}) {
    SCOPED_TRACE(shift);
    const float first = static_cast<float>(n / 2 - 8) + 0.375f + shift;
    sender.SendMail(HCDispLineRange::kObjectId, HCDispLineRange::kMailId, ParaOp::kSet,
                    HCDispLineRange::Pack(first, first + 15.75f));
    EXPECT_EQ(info.C_DispLineEnd - info.C_DispLineStart, 16 - 2);
  }

  const float width = box->Last() - box->First();
  box->MoveBy(1000);
  EXPECT_FLOAT_EQ(box->Last(), static_cast<float>(n - 1)) << "moved to the span's edge";
  EXPECT_FLOAT_EQ(box->Last() - box->First(), width);
  EXPECT_EQ(info.C_DispLineEnd, n - 2);

  box->SetHold(true);
  box->ResizeBy(1000);
  EXPECT_EQ(info.C_DispLineEnd, n - 2) << "held";
  EXPECT_EQ(info.C_DispLineStart, static_cast<int32_t>(std::lround(box->Last() - width)) + 1) << "held";
  box->SetHold(false);
  EXPECT_NEAR(box->Last() - box->First(), (n - 1) / 2.0f, 0.1f) << "released: the widest box, half the span";
  EXPECT_EQ(info.C_DispLineStart, static_cast<int32_t>(std::lround(box->First())) + 1) << "released";
  box->ResizeBy(-1000);
  EXPECT_NEAR(box->Last() - box->First(), n / 10.0f, 0.1f) << "shrunk to the narrowest box";
  EXPECT_EQ(info.C_DispLineStart, static_cast<int32_t>(std::lround(box->First())) + 1) << "shrunk";
}

// The colour box's points through their parameter: the front end's colour
// sample window (the words the probe reads at 0x8110) follows a move down
// and a shrink, and a held box waits for the release.
TEST_F(LiveParaTest, TheColourBoxsPointsAreTheSamplesTheProbeColours) {
  sender.SendMail(HParaCtrl::kScanModeId, HParaCtrl::kScanModeMail, ParaOp::kSet, 8);
  HObject owner(nullptr, HObject::AutoId{});
  auto* box = new HCDispPointRange(&owner);
  box->SetBounds(0, 479, 0.15f, 0);
  const auto window = [&] {
    const uint32_t w = GetFeRegImage().Ctrl((0x8110 - HFeRegImage::kControlBase) / 4);
    return std::pair<int32_t, int32_t>(static_cast<int32_t>(w & 0xFFFF), static_cast<int32_t>(w >> 16));
  };
  sender.SendMail(HCDispPointRange::kObjectId, HCDispPointRange::kMailId, ParaOp::kSet, HCDispPointRange::Pack(100, 300));
  EXPECT_EQ(info.C_DispPointStart, 100);
  EXPECT_EQ(info.C_DispPointEnd, 300);
  const auto placed = window();
  ASSERT_GT(placed.second, placed.first);
  box->MoveBy(100);
  EXPECT_EQ(info.C_DispPointStart, 200);
  const auto moved = window();
  EXPECT_GT(moved.first, placed.first) << "the window starts deeper";
  EXPECT_NEAR(moved.second - moved.first, placed.second - placed.first, 1) << "and keeps its length";
  box->SetHold(true);
  box->ResizeBy(-1000);
  EXPECT_EQ(window(), moved) << "held";
  box->SetHold(false);
  EXPECT_EQ(box->Last() - box->First() + 1, 49);
  EXPECT_LT(window().second - window().first, moved.second - moved.first) << "released: the shortest box";
}

// B zoomed, then B with colour: the colour box is fitted to the zoom box
// and the front end colours it in the zoomed picture's points. A box wider
// or taller than the zoom box becomes 83 % of it both ways, centred; a smaller one
// outside it keeps its size and is centred; one inside stays where it is.
// Colour entered unzoomed, or a change between two colour scan modes,
// leaves the box as it is. Over this USB probe's link no box spans more
// than half the lines and half the points: a box placed larger was cut to
// that first (here the zoom box's width), and the zoomed picture's points
// hold no more than half of theirs.
TEST_F(LiveParaTest, EnteringColourWhileZoomedFitsTheColourBoxToTheZoomBox) {
  HObject owner(nullptr, HObject::AutoId{});
  auto* lines = new HCDispLineRange(&owner);
  auto* points = new HCDispPointRange(&owner);
  // The box may span the B lines shown unzoomed (all of them).
  const float shownFirst = 0, shownLast = static_cast<float>(HFeParamFacade::GetBLineCount() - 1);
  ASSERT_GT(shownLast, 64);
  lines->SetBounds(shownFirst, shownLast);
  points->SetBounds(0, 479, 0.15f, 0);
  const auto scanMode = [&](int32_t mode) {
    sender.SendMail(HParaCtrl::kScanModeId, HParaCtrl::kScanModeMail, ParaOp::kSet, mode);
  };
  const auto zoomOn = [&](bool on) {
    sender.SendMail(HScanZoom::kObjectId, HScanZoom::kMailId, on ? ParaOp::kOn : ParaOp::kOff, 0);
  };
  const auto place = [&](float first, float last, int32_t top, int32_t bottom) {
    sender.SendMail(HCDispLineRange::kObjectId, HCDispLineRange::kMailId, ParaOp::kSet,
                    HCDispLineRange::Pack(first, last));
    sender.SendMail(HCDispPointRange::kObjectId, HCDispPointRange::kMailId, ParaOp::kSet,
                    HCDispPointRange::Pack(top, bottom));
  };
  const auto* zoom = dynamic_cast<const HScanZoom*>(FindObjectById(HScanZoom::kObjectId));
  ASSERT_NE(zoom, nullptr);
  // Deep enough that the zoom box is shown larger.
  sender.SendMail(HDepth::kObjectId, HDepth::kMailId, ParaOp::kSet, 10);
  sender.SendMail(HScanZoom::kObjectId, HScanZoom::kMailId, ParaOp::kReset, 0);
  // The front end's colour lines lie one line inside the box's ends.
  const auto frontLines = [&] { return std::pair<float, float>(info.C_DispLineStart - 1, info.C_DispLineEnd + 1); };
  const auto frontPoints = [&] { return std::pair<int32_t, int32_t>(info.C_DispPointStart, info.C_DispPointEnd); };
  struct Case {
    const char* name;
    float first, last;  // lines, as fractions of the zoom box's width from its first line
    float top, bottom;  // points, as fractions of its height from its first point
    float width, height;  // what the front end colours, as fractions of the box
    float centreLine, centrePoint;
  };
  const Case cases[] = {
      // Cut to half the lines first (as wide as the zoom box), it is no
      // wider than the box: it keeps its width, centred; its points are 83 %
      // of the box's, at most half the zoomed picture's.
      {"wider and taller than the box", -0.2f, 1.2f, -0.1f, 1.1f, 1.0f, 0.83f, 0.5f, 0.5f},
      {"taller than the box, not wider", 0.3f, 0.7f, -0.1f, 1.1f, 0.4f, 0.83f, 0.5f, 0.5f},
      {"smaller, left of and above the box", -0.45f, -0.05f, -0.3f, -0.1f, 0.4f, 0.2f, 0.5f, 0.5f},
      {"inside the box", 0.1f, 0.5f, 0.6f, 0.9f, 0.4f, 0.3f, 0.3f, 0.75f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scanMode(0);
    zoomOn(true);
    const HScanZoom::Box box = zoom->GetBox();
    const float factor = zoom->GetFactor();
    ASSERT_GT(factor, 1.0f);
    const float boxFirst = box.firstLine / 16.0f, boxWidth = (box.lastLine - box.firstLine) / 16.0f;
    const float boxHeight = static_cast<float>(box.lastPoint - box.firstPoint);
    const auto point = [&](float fraction) { return box.firstPoint + static_cast<int32_t>(fraction * boxHeight); };
    place(boxFirst + c.first * boxWidth, boxFirst + c.last * boxWidth, std::max(0, point(c.top)),
          std::min(479, point(c.bottom)));
    scanMode(8);
    const auto [l0, l1] = frontLines();
    EXPECT_NEAR(l1 - l0, c.width * boxWidth, 1.5f) << "lines " << l0 << ".." << l1;
    EXPECT_NEAR((l0 + l1) / 2, boxFirst + c.centreLine * boxWidth, 1.0f) << "lines " << l0 << ".." << l1;
    const auto [p0, p1] = frontPoints();
    EXPECT_NEAR(p1 - p0, std::min(c.height * boxHeight * factor, 240.0f), 2.0f * factor) << "points " << p0 << ".." << p1;
    EXPECT_NEAR((p0 + p1) / 2.0f, c.centrePoint * boxHeight * factor, 2.0f * factor) << "points " << p0 << ".." << p1;
    // Between two colour scan modes the box stays.
    place(boxFirst, boxFirst + boxWidth * 0.3f, 10, 100);
    const auto kept = std::make_pair(frontLines(), frontPoints());
    scanMode(10);
    EXPECT_EQ(std::make_pair(frontLines(), frontPoints()), kept) << "from one colour scan mode to another";
    zoomOn(false);
  }
  // Unzoomed, colour takes the box as it is, the widest this link carries:
  // half the lines and half the points, about the box's centre.
  scanMode(0);
  place(shownFirst + 2, shownLast - 2, 20, 460);
  scanMode(8);
  EXPECT_EQ(frontPoints(), (std::pair<int32_t, int32_t>(120, 359)));
  const auto [first, last] = frontLines();
  EXPECT_NEAR(last - first, (shownLast - shownFirst) / 2, 1.0f);
  EXPECT_NEAR((first + last) / 2, (shownFirst + shownLast) / 2, 1.0f);
}

// The ECG trigger settings in the probe's ECG register with its channel on:
// the trigger it scans by (bits 4-5), the marker (bit 2) only while a
// trigger mode is chosen, delay A in 10 ms and the constant 10 (bits
// 24-31); with neither a trigger nor its marker, the channel bit alone.
TEST_F(LiveParaTest, TheEcgTriggerItsMarkerAndItsConstantReachTheProbesEcgRegister) {
  info.AuxChannel = 1;
  // Whatever an earlier case left, the first change goes out.
  HFeImgParam::GetInstance().m_ecgTrigger = ~0u;
  const auto set = [this](int32_t mail, int32_t value) { sender.SendMail(ECG_PARAMS_ID, mail, ParaOp::kSet, value); };
  set(24362, 200);
  ASSERT_EQ(sender.SendMail(ECG_PARAMS_ID, 24362, ParaOp::kQuery, 0), 200);
  const uint32_t delayA = 20u << HSimProbe::kDelayAShift, constant = 10u << HSimProbe::kConstantShift;
  struct Case {
    const char* name;
    int32_t mode, on, marker;
    uint32_t trigger;
    bool marked;
  };
  const Case cases[] = {
      {"a single trigger switched off", 1, 0, 0, 0, false},
      {"its marker", 1, 0, 1, 0, true},
      {"switched on", 1, 1, 1, 1, true},
      {"the marker off again", 1, 1, 0, 1, false},
      {"two triggers a beat", 2, 0, 0, 2, false},
      {"no trigger mode: nothing to mark", 0, 0, 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set(24526, c.marker);
    set(ECG_MAIL_TRIGGER, c.mode);
    set(ECG_MAIL_TRIGGER_ON, c.on);
    const uint32_t r = sim.Register(HSimProbe::kEcgChannelRegister);
    EXPECT_EQ(r >> HSimProbe::kTriggerShift & 3, c.trigger);
    EXPECT_EQ((r & HSimProbe::kMarkerBit) != 0, c.marked);
    if (c.trigger == 0 && !c.marked) {
      EXPECT_EQ(r, 1u);
      continue;
    }
    EXPECT_EQ(r & (0xFFu << HSimProbe::kDelayAShift), delayA);
    EXPECT_EQ(r & (0xFFu << HSimProbe::kConstantShift), constant);
  }
}
