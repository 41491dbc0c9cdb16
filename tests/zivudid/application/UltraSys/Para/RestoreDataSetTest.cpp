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
#include "zivudid/application/UltraSys/Para/HBDispLineRange.h"
#include "zivudid/application/UltraSys/Para/HBDspPara.h"
#include "zivudid/application/UltraSys/Para/HBFocus.h"
#include "zivudid/application/UltraSys/Para/HBScanPara.h"
#include "zivudid/application/UltraSys/Para/HCDspPara.h"
#include "zivudid/application/UltraSys/Para/HCScanPara.h"
#include "zivudid/application/UltraSys/Para/HDepth.h"
#include "zivudid/application/UltraSys/Para/HECGScanPara.h"
#include "zivudid/application/UltraSys/Para/HParaCtrl.h"
#include "zivudid/application/UltraSys/Para/HRestoreDataSet.h"
#include "zivudid/application/UltraSys/Para/HScanModePara.h"
#include "zivudid/application/UltraSys/Para/HScanZoom.h"
#include "zivudid/application/UltraSys/Para/HSteerPara.h"
#include "zivudid/application/UltraSys/Para/HTimeLineScanPara.h"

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
  // The frequency first: the gain set is the gain of its band.
  void Set(const State& s) {
    sender.SendMail(HBProbeFrq::kObjectId, HBProbeFrq::kMailId, ParaOp::kSet, s.frequency);
    sender.SendMail(HDepth::kObjectId, HDepth::kMailId, ParaOp::kSet, s.depth);
    sender.SendMail(HBGain::kObjectId, HBGain::kMailId, ParaOp::kSet, s.gain);
    sender.SendMail(HBFocus::kObjectId, HBFocus::kMailId, ParaOp::kSet, std::countr_zero(static_cast<uint32_t>(s.focus)));
    sender.SendMail(HBNewMBP::kObjectId, HBNewMBP::kMailId, ParaOp::kSet, s.newMbp);
    sender.SendMail(HBCSameWidth::kObjectId, HBCSameWidth::kMailId, ParaOp::kSet, s.sameWidth);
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

// Each band of transmit frequencies keeps a gain of its own: the
// fundamental band's and the harmonic band's both come back on the second
// exam switch, and the front end scans with the gain of the band in force.
TEST_F(RestoreDataSetTest, TheSecondExamSwitchBringsBackTheGainOfEachFrequencyBand) {
  const auto put = [&](int32_t object, int32_t mail, intptr_t v) { sender.SendMail(object, mail, ParaOp::kSet, v); };
  const auto frequency = [&](intptr_t v) { put(HBProbeFrq::kObjectId, HBProbeFrq::kMailId, v); };
  const auto gain = [&] { return sender.SendMail(HBGain::kObjectId, HBGain::kMailId, ParaOp::kQuery, 0); };
  frequency(1);
  put(HBGain::kObjectId, HBGain::kMailId, 30);
  frequency(4);
  // The preset names no harmonic gain: the band starts at the first one's.
  ASSERT_EQ(gain(), 20);
  put(HBGain::kObjectId, HBGain::kMailId, 40);
  frequency(1);
  ASSERT_EQ(gain(), 30);
  frequency(4);
  ASSERT_EQ(gain(), 40);
  const auto exam = [&] {
    sender.SendMail(HParaCtrl::kObjectId, ParaCtrlMail::kExamSwitchRestore, 0, 0);
    frequency(0);
    put(HBGain::kObjectId, HBGain::kMailId, 5);
    frequency(3);
    put(HBGain::kObjectId, HBGain::kMailId, 8);
    sender.SendMail(HParaCtrl::kObjectId, ParaCtrlMail::kExamSwitchRestore, 0, 1);
  };
  exam();
  exam();
  ASSERT_EQ(sender.SendMail(HBProbeFrq::kObjectId, HBProbeFrq::kMailId, ParaOp::kQuery, 0), 4);
  EXPECT_EQ(gain(), 40) << "the harmonic band's";
  EXPECT_EQ(info.B_GainIndex, 40);
  frequency(1);
  EXPECT_EQ(gain(), 30) << "the fundamental band's";
  EXPECT_EQ(info.B_GainIndex, 30);
}

// The B processing values of the imaging in force, ordinary or harmonic,
// come back with it on the second exam switch and the front end scans with
// them; the other imaging's start from the presets.
TEST_F(RestoreDataSetTest, TheSecondExamSwitchBringsBackTheBProcessingValuesOfTheImagingInForce) {
  const auto put = [&](int32_t object, int32_t mail, intptr_t v) { sender.SendMail(object, mail, ParaOp::kSet, v); };
  const auto get = [&](int32_t object, int32_t mail) { return sender.SendMail(object, mail, ParaOp::kQuery, 0); };
  struct Values {
    intptr_t dynamic, persistence, enhancement;
    bool operator==(const Values&) const = default;
  };
  const auto set = [&](const Values& v) {
    put(HBDynamic::kObjectId, HBDynamic::kMailId, v.dynamic);
    put(HBFrameCorre::kObjectId, HBFrameCorre::kMailId, v.persistence);
    put(HBImgEnhance::kObjectId, HBImgEnhance::kMailId, v.enhancement);
  };
  const auto now = [&] {
    return Values{get(HBDynamic::kObjectId, HBDynamic::kMailId), get(HBFrameCorre::kObjectId, HBFrameCorre::kMailId),
                  get(HBImgEnhance::kObjectId, HBImgEnhance::kMailId)};
  };
  const Values mine{90, 4, 2}, other{40, 1, 0};
  for (const bool harmonic : {false, true}) {
    SCOPED_TRACE(harmonic ? "harmonic imaging" : "ordinary imaging");
    put(HBIP::kHarmonicObject, HBIP::kHarmonicMail, harmonic);
    set(mine);
    ASSERT_EQ(now(), mine);
    const auto exam = [&] {
      sender.SendMail(HParaCtrl::kObjectId, ParaCtrlMail::kExamSwitchRestore, 0, 0);
      put(HBIP::kHarmonicObject, HBIP::kHarmonicMail, !harmonic);
      set(other);
      sender.SendMail(HParaCtrl::kObjectId, ParaCtrlMail::kExamSwitchRestore, 0, 1);
    };
    exam();
    exam();
    ASSERT_EQ(get(HBIP::kHarmonicObject, HBIP::kHarmonicMail), harmonic ? 1 : 0);
    EXPECT_EQ(now(), mine);
    EXPECT_EQ(info.Cur_DR_Level, (90 - 30) / 5) << "the dynamic range in 5 dB steps from 30";
    EXPECT_EQ(info.B_PersistLevel, 4);
    EXPECT_EQ(info.B_EnhanceLevel, 2);
    // The presets name no processing values: the other imaging starts
    // where they start without any.
    put(HBIP::kHarmonicObject, HBIP::kHarmonicMail, !harmonic);
    EXPECT_EQ(get(HBDynamic::kObjectId, HBDynamic::kMailId), HBDynamic::kUnsetDefault);
    EXPECT_EQ(get(HBFrameCorre::kObjectId, HBFrameCorre::kMailId), 0);
  }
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

// The colour values a user sets, each under its own parameter.
struct ColourValue {
  const char* name;
  int32_t object, mail;
};
// A flow state and an IP set give their values defaults: each is set
// before them.
constexpr ColourValue kColourValues[] = {
    {"flow state", HCBloodStatus::kObjectId, HCBloodStatus::kMailId},
    {"scale", HCScale::kObjectId, HCScale::kMailId},
    {"wall filter", HCWallFilter::kObjectId, HCWallFilter::kMailId},
    {"IP set", HCIP::kObjectId, HCIP::kMailId},
    {"smoothing", HCSmooth::kObjectId, HCSmooth::kMailId},
    {"gain", HCGain::kObjectId, HCGain::kMailId},
    {"steer", HCSteer::kObjectId, HCSteer::kMailId},
    {"priority", HCPriority::kObjectId, HCPriority::kMailId},
    {"packet size", HCPackSize::kObjectId, HCPackSize::kMailId},
};

class RestoreColourTest : public RestoreDataSetTest {
 protected:
  intptr_t Get(int32_t object, int32_t mail) { return sender.SendMail(object, mail, ParaOp::kQuery, 0); }
  void Put(int32_t object, int32_t mail, intptr_t v) { sender.SendMail(object, mail, ParaOp::kSet, v); }
  void SetColourMode(std::array<int32_t, 4> block) {
    sender.SendMail(ColorModeMail::kObject, ColorModeMail::kBlock, ParaOp::kSet, reinterpret_cast<intptr_t>(block.data()));
  }
  // An exam switch while the other image stands in B with its own colour
  // values.
  void ExamSwitch() {
    sender.SendMail(HParaCtrl::kObjectId, ParaCtrlMail::kExamSwitchRestore, 0, 0);
    SetColourMode({0, 0, 0, 0});
    for (const ColourValue& v : kColourValues) Put(v.object, v.mail, 0);
    sender.SendMail(HParaCtrl::kObjectId, ParaCtrlMail::kExamSwitchRestore, 0, 1);
  }
  std::vector<intptr_t> ColourValues() {
    std::vector<intptr_t> now;
    for (const ColourValue& v : kColourValues) now.push_back(Get(v.object, v.mail));
    return now;
  }
};

// Colour velocity and power: the values the user left in the kind shown
// come back with it on the second exam switch, and the front end scans
// with them.
TEST_F(RestoreColourTest, TheSecondExamSwitchBringsBackTheColourValuesOfTheKindShown) {
  struct Case {
    const char* kind;
    int32_t bColourMode;
  };
  for (const Case c : {Case{"velocity", 1}, Case{"power", 2}}) {
    SCOPED_TRACE(c.kind);
    SetColourMode({0, c.bColourMode, 0, 0});
    const std::vector<intptr_t> mine{3, 6, 3, 5, 2, 31, 2, 4, 2};
    for (size_t i = 0; i < mine.size(); ++i) Put(kColourValues[i].object, kColourValues[i].mail, mine[i]);
    ASSERT_EQ(ColourValues(), mine);
    ExamSwitch();
    ExamSwitch();
    std::array<int32_t, 4> block{};
    sender.SendMail(ColorModeMail::kObject, ColorModeMail::kBlock, ParaOp::kQuery, reinterpret_cast<intptr_t>(block.data()));
    EXPECT_EQ(block[1], c.bColourMode);
    const std::vector<intptr_t> now = ColourValues();
    for (size_t i = 0; i < mine.size(); ++i) EXPECT_EQ(now[i], mine[i]) << kColourValues[i].name;
    EXPECT_EQ(info.C_GainLevel, 31);
    EXPECT_EQ(info.C_Scale_Level, 6);
    EXPECT_EQ(info.V_TH_Level, 3) << "the wall filter";
    EXPECT_EQ(info.C_SteerLevel, 2);
    EXPECT_EQ(info.C_SmoothLevel, 2);
    SetColourMode({0, 0, 0, 0});
  }
}

// Which default queries the kept record answers while an exam switch
// restores: the harmonics and the colour kind it was kept under decide.
TEST_F(RestoreColourTest, TheKeptRecordAnswersOnlyForTheHarmonicsAndColourKindItWasKeptUnder) {
  // Tissue power with harmonics on.
  SetColourMode({1, 4, 0, 0});
  Put(HBIP::kHarmonicObject, HBIP::kHarmonicMail, 1);
  Put(HCGain::kObjectId, HCGain::kMailId, 17);
  Put(HCSteer::kObjectId, HCSteer::kMailId, 2);
  Put(HCPowerDynamic::kObjectId, HCPowerDynamic::kMailId, 35);
  ASSERT_EQ(Get(HBIP::kHarmonicObject, HBIP::kHarmonicMail), 1);
  const intptr_t frequency = Get(HCProbeFrq::kObjectId, HCProbeFrq::kMailId);
  ExamSwitch();
  // The next switch's restore phase: the record of the first answers.
  sender.SendMail(HParaCtrl::kObjectId, ParaCtrlMail::kExamSwitchRestore, 0, 0);
  ASSERT_TRUE(ctrl->GetRestoreDataSet()->InPhase());
  struct Case {
    int32_t mail;
    uint32_t highByte;
    bool answered;
    intptr_t value;  // -1: an address
  };
  const Case cases[] = {
      {HCGain::kMailId, 3, true, 17},                   // the kind kept (tissue power)
      {HCGain::kMailId, 0, false, 0},                   // velocity's is the preset's
      {HCPowerDynamic::kMailId, 3, true, 35},           // the tissue kinds' shared slot
      {HCPowerDynamic::kMailId, 1, false, 0},           // flow power's
      {HCProbeFrq::kMailId, 1, true, frequency},        // the tissue Doppler set
      {HCProbeFrq::kMailId, 0, false, 0},
      {HCSteer::kMailId, 0, true, 2},
      {HPwSteer::kMailId, 0, true, 2},                  // the spectrum starts at the box's steering
      {HBIP::kMailId, 0, false, 0},                     // harmonics were on
      {24331, 0, true, 0},                              // the harmonic IP level
      {HBIP::kSetsMail[HBIP::kHarmonic], 0, true, -1},  // the processing sets kept under harmonics
      {HBIP::kSetsMail[HBIP::kFundamental], 0, false, 0},
      {HCIP::kRowsMail, 3, true, -1},
      {HCIP::kRowsMail, 0, false, 0},
      {HCBloodStatus::kRowsMail, 3, true, -1},
      {HECGScanSwitch::kMailId, 0, true, 0},
      {HBDispLineRange::kScanRangeMail, 0, true, 3},    // the scan range (the one row this system has)
      {24999, 0, false, 0},                             // a mail it keeps nothing for
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mail " << c.mail << ", high byte " << c.highByte);
    int32_t found = 0;
    const intptr_t answer = sender.SendMailPackParam(HRestoreDataSet::kObjectId, c.mail, c.highByte,
                                                     ParaOp::kDefaultQuery, reinterpret_cast<intptr_t>(&found));
    EXPECT_EQ(found, c.answered ? HRestoreDataSet::kFoundKept : 0);
    if (!c.answered) continue;
    if (c.value >= 0) {
      EXPECT_EQ(answer, c.value);
    } else {
      EXPECT_NE(answer, 0);
    }
  }
  sender.SendMail(HParaCtrl::kObjectId, ParaCtrlMail::kExamSwitchRestore, 0, 1);
}

// Kept with colour off, the record answers no colour query: colour comes
// back from the presets.
TEST_F(RestoreColourTest, KeptWithColourOffItAnswersNoColourQuery) {
  Put(HCGain::kObjectId, HCGain::kMailId, 17);
  ExamSwitch();
  sender.SendMail(HParaCtrl::kObjectId, ParaCtrlMail::kExamSwitchRestore, 0, 0);
  for (uint32_t kind = 0; kind < 4; ++kind) {
    int32_t found = 0;
    sender.SendMailPackParam(HRestoreDataSet::kObjectId, HCGain::kMailId, kind, ParaOp::kDefaultQuery,
                             reinterpret_cast<intptr_t>(&found));
    EXPECT_EQ(found, 0) << "kind " << kind;
  }
  sender.SendMail(HParaCtrl::kObjectId, ParaCtrlMail::kExamSwitchRestore, 0, 1);
}

// Beside colour: the B lines' pan, the colour box, the sweep speed, the ECG
// trace gain and trigger delay, and a scan zoom in force.
TEST_F(RestoreColourTest, TheSecondExamSwitchBringsBackThePanTheColourBoxTheSweepSpeedTheEcgValuesAndTheScanZoom) {
  struct Value {
    const char* name;
    int32_t object, mail;
    intptr_t mine;
  };
  const Value values[] = {
      {"pan", HBDispLineRange::kObjectId, HBDispLineRange::kOffsetMail, 8},
      {"sweep speed", HMDESpeed::kObjectId, HMDESpeed::kMailId, 3},
      {"ECG gain", HEcgFeParamSet::kObjectId, 24393, 12},
      {"ECG delay", HEcgFeParamSet::kObjectId, 24362, 300},
  };
  HScanZoom::State zoom;
  zoom.value = 1;
  zoom.factor = 1.5f;
  zoom.startDepth = 2.0f;
  zoom.box = {90, 30, 300, 100};
  const auto zoomNow = [&] {
    HScanZoom::State now;
    sender.SendMail(HScanZoom::kObjectId, HScanZoom::kMailId, ParaOp::kValueList, reinterpret_cast<intptr_t>(&now));
    return now;
  };
  for (const Value& v : values) Put(v.object, v.mail, v.mine);
  // The colour box, as the box's owner (not built here) holds it. Its lines
  // answer their first line in the high half: they are compared as they
  // answer.
  HCDispLineRange boxLines(nullptr);
  HCDispPointRange boxPoints(nullptr);
  const auto box = [&] {
    return std::pair{Get(HCDispLineRange::kObjectId, HCDispLineRange::kMailId),
                     Get(HCDispPointRange::kObjectId, HCDispPointRange::kMailId)};
  };
  Put(HCDispLineRange::kObjectId, HCDispLineRange::kMailId, HCDispLineRange::Pack(10.0f, 40.0f));
  Put(HCDispPointRange::kObjectId, HCDispPointRange::kMailId, HCDispPointRange::Pack(100, 300));
  const auto placed = box();
  ASSERT_EQ(placed.first, static_cast<intptr_t>(10 * 16) << 16 | 40 * 16);
  // The front end's zoom view is the process's: it is left off.
  struct ZoomOffAtTheEnd {
    HObject& by;
    ~ZoomOffAtTheEnd() {
      HScanZoom::State off;
      by.SendMail(HScanZoom::kObjectId, HScanZoom::kStateMail, 0, reinterpret_cast<intptr_t>(&off));
    }
  } zoomOff{sender};
  sender.SendMail(HScanZoom::kObjectId, HScanZoom::kStateMail, 0, reinterpret_cast<intptr_t>(&zoom));
  for (const Value& v : values) ASSERT_EQ(Get(v.object, v.mail), v.mine) << v.name;
  // As the zoom fits its box to the lines shown.
  const HScanZoom::State before = zoomNow();
  ASSERT_EQ(before.value, 1);
  const auto exam = [&] {
    sender.SendMail(HParaCtrl::kObjectId, ParaCtrlMail::kExamSwitchRestore, 0, 0);
    for (const Value& v : values) Put(v.object, v.mail, 0);
    Put(HCDispLineRange::kObjectId, HCDispLineRange::kMailId, HCDispLineRange::Pack(20.0f, 30.0f));
    Put(HCDispPointRange::kObjectId, HCDispPointRange::kMailId, HCDispPointRange::Pack(200, 250));
    HScanZoom::State off;
    sender.SendMail(HScanZoom::kObjectId, HScanZoom::kStateMail, 0, reinterpret_cast<intptr_t>(&off));
    sender.SendMail(HParaCtrl::kObjectId, ParaCtrlMail::kExamSwitchRestore, 0, 1);
  };
  exam();
  exam();
  for (const Value& v : values) EXPECT_EQ(Get(v.object, v.mail), v.mine) << v.name;
  EXPECT_EQ(box(), placed) << "the colour box";
  const HScanZoom::State now = zoomNow();
  EXPECT_EQ(now.value, 1) << "the scan zoom";
  EXPECT_EQ(now.box, before.box);
  EXPECT_FLOAT_EQ(now.factor, before.factor);
}

TEST(RestoreDataSet, TheFocusMaskIsKeptAsItsFirstZone) {
  EXPECT_EQ(HRestoreDataSet::FocusCode(1 << 3), 3);
  EXPECT_EQ(HRestoreDataSet::FocusCode(0b101), 0);
  EXPECT_EQ(HRestoreDataSet::FocusCode(1 << 9), 9);
  EXPECT_EQ(HRestoreDataSet::FocusCode(0), 9);
}

}  // namespace
