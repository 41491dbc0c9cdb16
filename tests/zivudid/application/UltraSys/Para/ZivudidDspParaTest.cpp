// The B, PW Zivudid and M processing parameters: the groups and their
// members, the limits as a user steps them, the TEQ switch that a reset
// always turns off, and the gains that publish and answer their table's
// entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "ParaTestSupport.h"
#include "zivudid/component/ultrasys/RecordingWindow.h"
#include "zivudid/application/UltraSys/FeCalc/HAutoZivudidScale.h"
#include "zivudid/application/UltraSys/Para/HBDspPara.h"
#include "zivudid/application/UltraSys/Para/HBScanPara.h"
#include "zivudid/application/UltraSys/Para/HScanModePara.h"
#include "zivudid/application/UltraSys/Para/HScanZoom.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/application/UltraSys/Para/HZivudidDspPara.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/component/ultrasys/src/algorithm/HSpecOptimise.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/framework/arch/HUICenter.h"

namespace {
// Object 1088: counts the touch panel's gain notices.
class TouchManagerTap : public HObject {
 public:
  TouchManagerTap() : HObject(nullptr, HMGain::kTouchManager) {}
  void OnMail(HMessage& record) override {
    if (record.mailId == HMGain::kTouchMail) notices.push_back(record.param);
  }
  std::vector<uint16_t> notices;
};

// Object 10 answers the slider block with its positions; object 1344 (the
// TGC panel) keeps the levels it is sent.
class SliderPanel : public HObject {
 public:
  SliderPanel() : HObject(nullptr, PANEL_OBJECT_ID) {}
  void OnMail(HMessage& record) override {
    if (record.mailId != PANEL_MAIL_SLIDER_BLOCK || !record.data) return;
    std::copy(positions.begin(), positions.end(), reinterpret_cast<uint8_t*>(record.data));
    record.result = 1;
  }
  std::vector<uint8_t> positions = std::vector<uint8_t>(8, 0);
};
class TgcPanelTap : public HObject {
 public:
  TgcPanelTap() : HObject(nullptr, HDigitalTGC::kTgcPanelId) {}
  void OnMail(HMessage& record) override {
    if (record.mailId == HDigitalTGC::kTgcPanelMail)
      shown.assign(reinterpret_cast<const int32_t*>(record.data), reinterpret_cast<const int32_t*>(record.data) + 8);
  }
  std::vector<int32_t> shown;
};

template <class T>
T* Child(HObject& group, int32_t id) {
  return dynamic_cast<T*>(group.FindChildById(id));
}

// A member of the B group, or of its processing rows' owner.
HObject& BMember(HObject& b, int32_t id) {
  HObject* own = b.FindChildById(id);
  return own ? *own : *b.FindChildById(HBIP::kObjectId)->FindChildById(id);
}
}  // namespace

TEST(ZivudidDspPara, TheGroupsHoldTheirMembers) {
  ChangeWatch root;
  auto* pw = new HDDspPara(&root);
  auto* m = new HMDspPara(&root);
  auto* b = new HBDspPara(&root);
  EXPECT_EQ(b->GetObjectId(), 3620);
  EXPECT_NE(Child<HBGain>(*b, 3569), nullptr);
  auto* ip = Child<HBIP>(*b, 3635);
  ASSERT_NE(ip, nullptr);
  for (const int32_t id : {3566, 3568, 3585}) EXPECT_NE(dynamic_cast<HDataParameter*>(ip->FindChildById(id)), nullptr) << id;
  EXPECT_NE(Child<HBFrameComp>(*b, 3691), nullptr);
  EXPECT_NE(Child<HBTeqAjust>(*b, 3699), nullptr);
  EXPECT_NE(Child<HBTeqBrightness>(*b, 3700), nullptr);
  EXPECT_EQ(pw->GetObjectId(), 3624);
  EXPECT_EQ(m->GetObjectId(), 3621);
  EXPECT_NE(Child<HPwFilter>(*pw, 3678), nullptr);
  EXPECT_NE(Child<HPwTeq>(*pw, 3701), nullptr);
  EXPECT_NE(Child<HPwHRS>(*pw, 3719), nullptr);
  EXPECT_NE(Child<HPwResolution>(*pw, 3717), nullptr);
  EXPECT_NE(pw->FindChildById(3720), nullptr) << "the tissue switch";
  EXPECT_NE(Child<HMGain>(*m, 3570), nullptr);
  EXPECT_NE(Child<HMDynamic>(*m, 3574), nullptr);
  EXPECT_NE(Child<HMLineCorr>(*m, 3601), nullptr);
}

TEST(ZivudidDspPara, StepsStopOrWrapAtTheLimits) {
  ChangeWatch root;
  new HDDspPara(&root);
  new HMDspPara(&root);
  new HBDspPara(&root);
  const struct {
    int32_t object, mail;
    intptr_t from;
    uint8_t op;
    intptr_t to;
  } cases[] = {
      {3678, 24447, 6, ParaOp::kStepUp, 0},     // the wall filter wraps
      {3717, 24503, 0, ParaOp::kStepDown, 3},   // so does the resolution
      {3570, 24349, 53, ParaOp::kStepUp, 53},   // the M gain stops
      {3570, 24349, 0, ParaOp::kStepDown, 0},
      {3574, 24359, 120, ParaOp::kStepUp, 30},  // the dynamic range wraps by 5s
      {3574, 24359, 30, ParaOp::kStepUp, 35},
      {3601, 24386, 4, ParaOp::kStepUp, 0},
      {3569, 24348, 53, ParaOp::kStepUp, 53},   // the B gain stops
      {3566, 24344, 120, ParaOp::kStepUp, 30},  // the B dynamic range wraps by 5s
      {3585, 24417, 3, ParaOp::kStepUp, 0},     // the B enhancement goes round to off
      {3585, 24417, 0, ParaOp::kStepDown, 3},
  };
  for (const auto& c : cases) {
    HObject* p = root.FindChildById(c.object);
    HObject* b = root.FindChildById(3620);
    for (HObject* group : {root.FindChildById(3624), root.FindChildById(3621), b, b ? b->FindChildById(3635) : nullptr})
      if (!p && group) p = group->FindChildById(c.object);
    ASSERT_NE(p, nullptr) << c.object;
    SendParaMail(*p, c.mail, ParaOp::kSet, c.from);
    SendParaMail(*p, c.mail, c.op, 0);
    EXPECT_EQ(SendParaMail(*p, c.mail, ParaOp::kQuery, 0).result, c.to) << c.object << " from " << c.from;
  }
}

TEST(ZivudidDspPara, TeqIsOffAfterEveryResetWhateverThePresetHolds) {
  FakePresetProxy preset;
  preset.values[HPwTeq::kMailId] = 1;
  preset.values[HPwHRS::kMailId] = 1;
  ChangeWatch root;
  HPwTeq teq(&root);
  HPwHRS hrs(&root);
  SendParaMail(teq, HPwTeq::kMailId, ParaOp::kOn, 0);
  ASSERT_EQ(teq.GetValue(), 1);
  teq.ResetToDefault();
  hrs.ResetToDefault();
  EXPECT_EQ(teq.GetValue(), 0);
  EXPECT_EQ(hrs.GetValue(), 1) << "the high-resolution switch follows its preset";
}

// B's tissue equalisation does not toggle while an ECG trigger mode is
// chosen: the mode is answered and the front end keeps what it had; other
// ops still set it.
TEST(ZivudidDspPara, BTeqDoesNotToggleUnderAnEcgTriggerMode) {
  ValueAnswer trigger(ECG_PARAMS_ID, ECG_MAIL_TRIGGER, 1);
  ChangeWatch root;
  HBTeq teq(&root);
  EXPECT_EQ(SendParaMail(teq, HBTeq::kMailId, ParaOp::kToggle, 0).result, 1) << "the trigger mode";
  EXPECT_EQ(teq.GetValue(), 0);
  trigger.value = 0;
  SendParaMail(teq, HBTeq::kMailId, ParaOp::kToggle, 0);
  EXPECT_EQ(teq.GetValue(), 1) << "no trigger mode";
  trigger.value = 4;
  SendParaMail(teq, HBTeq::kMailId, ParaOp::kToggle, 0);
  EXPECT_EQ(teq.GetValue(), 1) << "it does not toggle off either";
  SendParaMail(teq, HBTeq::kMailId, ParaOp::kOff, 0);
  EXPECT_EQ(teq.GetValue(), 0) << "a plain off";
}

// Applying the parameters (as every mode entry does) leaves the spectrum's
// measurement alone while the switch is off; switching it on starts one.
// The measurement's report ends the optimisation: the switch goes off (so
// the key's lamp goes dark) without starting another, and the next press
// measures again.
TEST(ZivudidDspPara, ThePwOptimisationStartsOnlyWhenItsSwitchIsOnAndEndsWithItsReport) {
  RecordingWindow timeLine(IMG_WINDOW_TIMELINE);
  auto starts = [&] {
    return std::count_if(timeLine.messages.begin(), timeLine.messages.end(),
                         [](const RecordingWindow::Message& m) { return m.id == 1062 && m.lparam == 1; });
  };
  ChangeWatch root;
  HPwTeq teq(&root);
  teq.ResetToDefault();
  SendParaMail(teq, HPwTeq::kMailId, ParaOp::kApply, 0);
  EXPECT_EQ(starts(), 0);
  SendParaMail(teq, HPwTeq::kMailId, ParaOp::kOn, 0);
  EXPECT_EQ(starts(), 1);

  PublishTap published(HPwTeq::kTargetMailId);
  HObject reporter(nullptr, HObject::AutoId{});
  reporter.PublishMail(MAIL_SPEC_OPTIMISED, 0, 0);
  EXPECT_EQ(teq.GetValue(), 0);
  EXPECT_EQ(starts(), 1);
  EXPECT_EQ(published.seen, (std::vector<std::pair<uint16_t, intptr_t>>{{ParaOp::kPublish, 0}})) << "announced off";
  SendParaMail(teq, HPwTeq::kMailId, ParaOp::kToggle, 0);
  EXPECT_EQ(teq.GetValue(), 1);
  EXPECT_EQ(starts(), 2);
}

// While the scale optimisation waits, the PW switch's report is its
// measurement (the switch goes off, its own proposal is not applied); a
// report after PW was left ends the optimisation without a mail.
TEST(ZivudidDspPara, TheSwitchsReportIsTheScaleOptimisationsMeasurementWhileItWaits) {
  ChangeWatch root;
  HPwTeq teq(&root);
  teq.ResetToDefault();
  std::vector<int32_t> mails;
  HAutoZivudidScale& scale = HAutoZivudidScale::GetInstance();
  HAutoZivudidScale::Targets targets;
  targets.scaleObject = 3587, targets.scaleMail = 24557, targets.baseLineObject = HPwTeq::kPwTransmitter;
  targets.baseLineMail[0] = HPwTeq::kBaseLineMail[0], targets.shiftMail[0] = HPwTeq::kGainMail[0];
  scale.Install([&](int32_t) { SendParaMail(teq, HPwTeq::kMailId, ParaOp::kOn, 0); },
                [&](int32_t, int32_t mail, uint16_t param, intptr_t) -> intptr_t {
                  mails.push_back(mail);
                  return param == ParaOp::kQuery ? 15 : 0;  // a shift inside its band
                },
                targets);
  FeParaInfo& fe = GetFeParaInfo();
  const int32_t mode = fe.CurScanMode;
  HObject reporter(nullptr, HObject::AutoId{});
  struct Case {
    const char* name;
    int32_t scanMode;
    bool succeeded;
    size_t mailsAfterReport;
  };
  for (const Case& c : {Case{"in PW", 5, true, 4}, Case{"PW left", 0, false, 0}}) {
    SCOPED_TRACE(c.name);
    fe.CurScanMode = 5;
    ASSERT_TRUE(scale.Start(HAutoZivudidScale::kPwMode));
    EXPECT_EQ(teq.GetValue(), 1) << "the measurement runs on the PW switch";
    const size_t started = mails.size();
    fe.CurScanMode = c.scanMode;
    HSpecOptimiseProposal p;
    p.scale = 800, p.baseLine = 96, p.gain = 9;
    HSpecOptimiseBox::GetInstance().Put(p);
    reporter.PublishMail(MAIL_SPEC_OPTIMISED, 0, 0);
    EXPECT_FALSE(scale.Waiting());
    EXPECT_EQ(scale.LastSucceeded(), c.succeeded);
    EXPECT_EQ(teq.GetValue(), 0);
    // Scale level, base line, refresh and the shift's query; nothing after PW was left.
    EXPECT_EQ(mails.size() - started, c.mailsAfterReport);
  }
  fe.CurScanMode = mode;
  scale.Install(nullptr, nullptr, {});
  scale.Clear();
}

TEST(ZivudidDspPara, TheMGainPublishesAndAnswersItsTableEntry) {
  ChangeWatch root;
  PublishTap published(HMGain::kTargetMailId);
  TouchManagerTap touch;
  HMGain gain(&root);
  gain.ResetToDefault();
  const struct {
    intptr_t index, entry;
  } cases[] = {{53, 100}, {0, 0}, {1, 1}, {27, 50}};
  for (const auto& c : cases) {
    published.seen.clear();
    SendParaMail(gain, HMGain::kMailId, ParaOp::kSet, c.index);
    ASSERT_FALSE(published.seen.empty()) << c.index;
    EXPECT_EQ(published.seen.back().second, c.entry) << c.index;
    EXPECT_EQ(SendParaMail(gain, HMGain::kMailId, ParaOp::kQueryAlt, 0).result, c.entry);
    EXPECT_EQ(SendParaMail(gain, HMGain::kMailId, ParaOp::kQuery, 0).result, c.index);
  }
  EXPECT_TRUE(touch.notices.empty());
  SendParaMail(gain, HMGain::kMailId, ParaOp::kStepDownBy, 2);
  SendParaMail(gain, HMGain::kMailId, ParaOp::kStepUpBy, 1);
  SendParaMail(gain, HMGain::kMailId, ParaOp::kSet, 4);
  EXPECT_EQ(touch.notices, (std::vector<uint16_t>{1, 1})) << "told after each step by n only";
}

// Each band of transmit frequencies (the fundamental entries, the harmonic
// ones, a third beyond) keeps its gain: moving into another band keeps the
// gain left and brings back the band's own, which the front end takes, and
// each band's gain is answered under its mail. While tissue equalisation is
// on, the gain left is not kept; a band the preset names no gain for
// starts at the first band's.
TEST(ZivudidDspPara, EachFrequencyBandKeepsItsOwnGain) {
  ValueAnswer frequency(HBProbeFrq::kObjectId, HBProbeFrq::kMailId, 1);
  FakePresetProxy preset;
  preset.values = {{24511, 20}, {24512, 35}};
  ChangeWatch root;
  HObject* b = new HBDspPara(&root);
  auto* gain = Child<HBGain>(*b, HBGain::kObjectId);
  ASSERT_NE(gain, nullptr);
  FeParaInfo& info = GetFeParaInfo();
  info.Reset();
  gain->ResetToDefault();
  const auto bands = [&] {
    std::vector<intptr_t> each;
    for (const int32_t mail : HBGain::kBandGainMails) each.push_back(SendParaMail(*gain, mail, ParaOp::kQuery, 0).result);
    return each;
  };
  EXPECT_EQ(info.B_GainIndex, 20);
  EXPECT_EQ(bands(), (std::vector<intptr_t>{20, 35, 20}));
  SendParaMail(*gain, HBGain::kMailId, ParaOp::kSet, 25);
  struct Step {
    intptr_t index;
    bool teq;
    intptr_t gainThere, chosen;
    std::vector<intptr_t> bands;  // once chosen
  };
  const Step steps[] = {
      {2, false, 25, 25, {25, 35, 20}},  // the same band
      {4, false, 35, 40, {25, 40, 20}},
      {0, false, 25, 25, {25, 40, 20}},
      {7, false, 20, 10, {25, 40, 10}},
      {5, true, 40, 45, {25, 45, 20}},   // equalisation on: the third band's 10 is not kept
      {1, true, 25, 25, {25, 40, 20}},   // nor the harmonic band's 45
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(testing::Message() << "index " << st.index << (st.teq ? ", equalisation on" : ""));
    SendParaMail(*b->FindChildById(HBTeq::kObjectId), HBTeq::kMailId, ParaOp::kSet, st.teq ? 1 : 0);
    frequency.value = st.index;
    gain->Recalculate();
    EXPECT_EQ(gain->GetValue(), st.gainThere);
    EXPECT_EQ(info.B_GainIndex, st.gainThere);
    SendParaMail(*gain, HBGain::kMailId, ParaOp::kSet, st.chosen);
    EXPECT_EQ(bands(), st.bands);
  }
  // A reset on a harmonic entry starts at that band's preset.
  SendParaMail(*b->FindChildById(HBTeq::kObjectId), HBTeq::kMailId, ParaOp::kSet, 0);
  frequency.value = 4;
  gain->ResetToDefault();
  EXPECT_EQ(gain->GetValue(), 35);
  EXPECT_EQ(info.B_GainIndex, 35);
  info.Reset();
}

// Without a preset the contrast gain starts where B's stands; its value
// reaches the front end's contrast gain, not B's.
TEST(ZivudidDspPara, TheContrastGainStartsAtBsAndReachesTheFrontEndsContrastGain) {
  ChangeWatch root;
  PublishTap published(HContrastHemoGain::kTargetMailId);
  HObject* b = new HBDspPara(&root);
  FeParaInfo& info = GetFeParaInfo();
  info.Reset();
  SendParaMail(*b->FindChildById(HBGain::kObjectId), HBGain::kMailId, ParaOp::kSet, 20);
  auto* gain = dynamic_cast<HContrastHemoGain*>(b->FindChildById(HContrastHemoGain::kObjectId));
  ASSERT_NE(gain, nullptr);
  gain->ResetToDefault();
  EXPECT_EQ(gain->GetValue(), 20);
  SendParaMail(*gain, HContrastHemoGain::kMailId, ParaOp::kSet, 53);
  EXPECT_EQ(info.Contrast_GainIndex, 53);
  EXPECT_EQ(info.B_GainIndex, 20);
  ASSERT_FALSE(published.seen.empty());
  EXPECT_EQ(published.seen.back().second, 100);
  EXPECT_EQ(SendParaMail(*gain, HContrastHemoGain::kMailId, ParaOp::kQueryAlt, 7).result, 100) << "any data";
}

// The contrast processing set: the preset's eight rows (the fourth value
// not taken), or the fallback row in all eight; choosing a row sets the four
// values, and each value reaches the front end's contrast field, not B's.
TEST(ZivudidDspPara, TheContrastProcessingSetChoosesItsRowAndEachValueReachesTheFrontEnd) {
  FakePresetProxy preset;
  int32_t rows[HContrastHemoIP::kRows * HContrastHemoIP::kColumns];
  for (int32_t r = 0; r < HContrastHemoIP::kRows; ++r) {
    const int32_t row[] = {40 + 5 * r, 1 + r % 4, 7, 9, r % 5, 3 - r % 4};
    std::copy(std::begin(row), std::end(row), rows + r * HContrastHemoIP::kColumns);
  }
  preset.values[HContrastHemoIP::kRowsMail] = reinterpret_cast<intptr_t>(rows);
  preset.values[HContrastHemoIP::kMailId] = 3;
  ChangeWatch root;
  HObject* b = new HBDspPara(&root);
  auto* ip = Child<HContrastHemoIP>(*b, HContrastHemoIP::kObjectId);
  ASSERT_NE(ip, nullptr);
  const auto value = [&](int32_t id, int32_t mail) {
    return SendParaMail(*ip->FindChildById(id), mail, ParaOp::kQuery, 0).result;
  };
  struct Shown {
    intptr_t dynamic, smooth, enhance, noise;
    bool operator==(const Shown&) const = default;
  };
  const auto shown = [&] {
    return Shown{value(HContrastHemoDynamic::kObjectId, HContrastHemoDynamic::kMailId),
                 value(HContrastHemoSmooth::kObjectId, HContrastHemoSmooth::kMailId),
                 value(HContrastHemoImgEnhance::kObjectId, HContrastHemoImgEnhance::kMailId),
                 value(HContrastHemoNoiseResist::kObjectId, HContrastHemoNoiseResist::kMailId)};
  };
  const auto rowOf = [&](int32_t ipValue) {
    const int32_t* r = rows + (ipValue - 1) * HContrastHemoIP::kColumns;
    return Shown{r[0], r[1], r[4], r[5]};
  };
  ip->ResetToDefault();
  EXPECT_EQ(ip->GetValue(), 3);
  EXPECT_TRUE(shown() == rowOf(3));
  // Each child's own reset asks the set's current row.
  auto* dynamic = Child<HContrastHemoDynamic>(*ip, HContrastHemoDynamic::kObjectId);
  ASSERT_NE(dynamic, nullptr);
  SendParaMail(*dynamic, HContrastHemoDynamic::kMailId, ParaOp::kSet, 100);
  dynamic->ResetToDefault();
  EXPECT_EQ(dynamic->GetValue(), rowOf(3).dynamic);
  const auto* table = reinterpret_cast<const int32_t*>(SendParaMail(*ip, HContrastHemoIP::kTableMail, 0, 0).result);
  ASSERT_NE(table, nullptr);
  for (int32_t r = 0; r < HContrastHemoIP::kRows; ++r) {
    EXPECT_EQ(table[HContrastHemoIP::kThirdColumn * HContrastHemoIP::kRows + r], 7);
    EXPECT_EQ(table[HContrastHemoIP::kFourthColumn * HContrastHemoIP::kRows + r], 0) << "the fourth is never loaded";
  }
  for (const int32_t to : {8, 9}) {
    SendParaMail(*ip, HContrastHemoIP::kMailId, ParaOp::kSet, to);
    EXPECT_TRUE(shown() == rowOf(to == 9 ? 1 : 8)) << to;
  }

  FeParaInfo& info = GetFeParaInfo();
  info.Reset();
  SendParaMail(*dynamic, HContrastHemoDynamic::kMailId, ParaOp::kSet, 45);
  SendParaMail(*ip->FindChildById(HContrastHemoNoiseResist::kObjectId), HContrastHemoNoiseResist::kMailId,
               ParaOp::kSet, 1);
  SendParaMail(*ip->FindChildById(HContrastHemoImgEnhance::kObjectId), HContrastHemoImgEnhance::kMailId,
               ParaOp::kSet, 4);
  EXPECT_EQ(info.Contrast_DR_Level, 3);
  EXPECT_EQ(info.Contrast_NoiseResist, 1);
  EXPECT_EQ(info.Contrast_EnhanceLevel, 4);
  EXPECT_EQ(info.Cur_DR_Level, 0);
  EXPECT_EQ(info.B_EnhanceLevel, 0);

  // No rows in the preset: every IP is the fallback row.
  preset.values.erase(HContrastHemoIP::kRowsMail);
  ip->ResetToDefault();
  for (const int32_t to : {1, 8}) {
    SendParaMail(*ip, HContrastHemoIP::kMailId, ParaOp::kSet, to);
    EXPECT_TRUE(shown() == (Shown{65, 1, 0, 2})) << to;
  }
}

// The enhancement library takes the level of the picture scanned: B's, and
// the contrast enhancement while the scan mode is contrast, crossing over
// when the scan mode changes.
TEST(ZivudidDspPara, TheEnhancementLibraryTakesTheContrastLevelWhileContrastScans) {
  ValueAnswer scan(HScanModePara::kObjectId, HScanModePara::kMailId);
  ChangeWatch root;
  HObject* b = new HBDspPara(&root);
  auto* bEnhance = dynamic_cast<HBImgEnhance*>(&BMember(*b, HBImgEnhance::kObjectId));
  auto* contrast = dynamic_cast<HContrastHemoImgEnhance*>(
      b->FindChildById(HContrastHemoIP::kObjectId)->FindChildById(HContrastHemoImgEnhance::kObjectId));
  ASSERT_NE(bEnhance, nullptr);
  ASSERT_NE(contrast, nullptr);
  const auto level = [] {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    const HBeImgRecord* r = HBeImgParam::GetInstance()->GetRecord(0);
    int32_t v = 0;
    std::memcpy(&v, r->enhanceBlock.data() + ENH_BLOCK_LEVEL, sizeof v);
    return r->enhanceBlock[ENH_BLOCK_ENABLED] ? v : -v - 1;
  };
  SendParaMail(*bEnhance, HBImgEnhance::kMailId, ParaOp::kSet, 1);
  SendParaMail(*contrast, HContrastHemoImgEnhance::kMailId, ParaOp::kSet, 2);
  EXPECT_EQ(level(), 1) << "outside contrast B's level";
  scan.value = 16;
  contrast->Recalculate();
  bEnhance->Recalculate();
  EXPECT_EQ(level(), 2) << "in contrast its own";
  SendParaMail(*bEnhance, HBImgEnhance::kMailId, ParaOp::kSet, 3);
  EXPECT_EQ(level(), 2) << "B's change leaves the contrast picture";
  SendParaMail(*contrast, HContrastHemoImgEnhance::kMailId, ParaOp::kSet, 4);
  EXPECT_EQ(level(), HBImgEnhance::kLevels) << "held to the library's top";
  SendParaMail(*contrast, HContrastHemoImgEnhance::kMailId, ParaOp::kSet, 0);
  EXPECT_EQ(level(), -1) << "0 is off";
  scan.value = 0;
  bEnhance->Recalculate();
  contrast->Recalculate();
  EXPECT_EQ(level(), 3) << "B's again";
}

TEST(ZivudidDspPara, TheBDynamicRangeCompoundingAndEqualisationReachTheFrontEnd) {
  ChangeWatch root;
  HObject* b = new HBDspPara(&root);
  FeParaInfo& info = GetFeParaInfo();
  info.Reset();
  // 45 dB is the fourth step of 5 dB from 30.
  SendParaMail(BMember(*b, 3566), 24344, ParaOp::kSet, 45);
  EXPECT_EQ(info.Cur_DR_Level, 3);
  SendParaMail(*b->FindChildById(3691), 24473, ParaOp::kSet, 1);
  EXPECT_EQ(info.Strovi_On, 1);
  // The one-key optimisation's toggle switches equalisation on and off.
  SendParaMail(*b->FindChildById(3697), 24476, ParaOp::kToggle, 0);
  EXPECT_EQ(info.TEQ_On, 1);
  SendParaMail(*b->FindChildById(3697), 24476, ParaOp::kToggle, 0);
  EXPECT_EQ(info.TEQ_On, 0);
  // The equalisation's adjustment (4 of 0..8) and brightness (2 of 0..4)
  // reach the front end and wrap at their ends.
  struct Level {
    int32_t id, mail, first, top;
    int32_t FeParaInfo::*field;
  };
  for (const Level& l : {Level{3699, 24327, 4, 8, &FeParaInfo::B_TeqAjust},
                         Level{3700, 24328, 2, 4, &FeParaInfo::B_TeqBrightness}}) {
    HObject& para = *b->FindChildById(l.id);
    EXPECT_EQ(SendParaMail(para, l.mail, ParaOp::kQuery, 0).result, l.first) << l.id;
    SendParaMail(para, l.mail, ParaOp::kSet, l.top);
    EXPECT_EQ(info.*l.field, l.top) << l.id;
    SendParaMail(para, l.mail, ParaOp::kStepUp, 0);
    EXPECT_EQ(info.*l.field, 0) << l.id << ": wraps";
    SendParaMail(para, l.mail, ParaOp::kSet, l.top + 1);
    EXPECT_EQ(SendParaMail(para, l.mail, ParaOp::kQuery, 0).result, 0) << l.id << ": beyond the top";
  }
  info.Reset();
}

// Ordinary and harmonic imaging each keep a dynamic range and a
// persistence: switching harmonics hands the front end the other row, and
// what the user chose in each comes back when that imaging returns; the
// enhancement stays as it is, and the UI centre marks the harmonic row.
TEST(ZivudidDspPara, TheHarmonicSwitchSwapsTheDynamicRangeAndPersistenceTheFrontEndTakes) {
  ValueAnswer harmonic(HBIP::kHarmonicObject, HBIP::kHarmonicMail);
  struct UiCentre : HObject {
    UiCentre() : HObject(nullptr, UI_CENTER_ID) {}
    void OnMail(HMessage& record) override {
      if (record.mailId == UI_MAIL_SET_OFF) marks.emplace_back(*reinterpret_cast<const int32_t*>(record.data), record.param);
    }
    std::vector<std::pair<int32_t, uint16_t>> marks;
  } ui;
  FakePresetProxy preset;
  preset.values = {{24344, 50}, {24347, 2}, {24417, 1}, {24585, 80}, {24586, 5}, {24587, 3}};
  ChangeWatch root;
  HObject* b = new HBDspPara(&root);
  auto* ip = Child<HBIP>(*b, HBIP::kObjectId);
  ASSERT_NE(ip, nullptr);
  FeParaInfo& info = GetFeParaInfo();
  info.Reset();
  const auto reset = [&] {
    ip->ResetToDefault();
    for (const int32_t id : {3566, 3568, 3585}) dynamic_cast<HParameter&>(BMember(*b, id)).ResetToDefault();
  };
  reset();
  EXPECT_EQ(ip->At(HBIP::kHarmonic, HBIP::kEnhanceColumn), 3);
  // Dynamic range in dB, as the front end's level of 5 dB steps from 30.
  const auto dynamicLevel = [](int32_t db) { return (db - 30) / 5; };
  EXPECT_EQ(info.Cur_DR_Level, dynamicLevel(50));
  EXPECT_EQ(info.B_PersistLevel, 2);
  EXPECT_EQ(info.B_EnhanceLevel, 1);
  struct Step {
    intptr_t harmonic;
    int32_t dynamic, persist;  // what the front end takes after the switch
    int32_t chosenDynamic, chosenPersist;  // what the user then chooses
  };
  const Step steps[] = {{0, 50, 2, 70, 3}, {1, 80, 5, 90, 6}, {0, 70, 3, 70, 3}, {1, 90, 6, 90, 6}, {0, 70, 3, 70, 3}};
  for (const Step& st : steps) {
    harmonic.value = st.harmonic;
    ui.marks.clear();
    ip->Recalculate();
    EXPECT_EQ(info.Cur_DR_Level, dynamicLevel(st.dynamic)) << st.harmonic;
    EXPECT_EQ(info.B_PersistLevel, st.persist) << st.harmonic;
    EXPECT_EQ(info.B_EnhanceLevel, 1) << "the enhancement stays";
    if (st.dynamic != 50)
      EXPECT_EQ(ui.marks, (std::vector<std::pair<int32_t, uint16_t>>{{HBIP::kHarmonicItem, st.harmonic ? 1 : 257}}));
    else
      EXPECT_TRUE(ui.marks.empty()) << "no switch, no mark";
    SendParaMail(BMember(*b, 3566), 24344, ParaOp::kSet, st.chosenDynamic);
    SendParaMail(BMember(*b, 3568), 24347, ParaOp::kSet, st.chosenPersist);
  }
  // A value's own reset takes the row of the imaging in force.
  harmonic.value = 1;
  ip->Recalculate();
  reset();
  EXPECT_EQ(info.Cur_DR_Level, dynamicLevel(80));
  EXPECT_EQ(info.B_PersistLevel, 5);
  EXPECT_EQ(info.B_EnhanceLevel, 3);
  info.Reset();
}

// A display holds compounding and persistence at 0 while it lasts: the
// front end follows the hold, a second hold keeps the first value aside,
// the release gives it back, and a release without a hold changes nothing.
TEST(ZivudidDspPara, CompoundingAndPersistenceAreHeldAtZeroAndGivenBack) {
  ChangeWatch root;
  HObject* b = new HBDspPara(&root);
  FeParaInfo& info = GetFeParaInfo();
  info.Reset();
  struct Case {
    int32_t id, mail, hold, value;
    int32_t FeParaInfo::*field;
  };
  const Case cases[] = {{HBFrameComp::kObjectId, HBFrameComp::kMailId, HBFrameComp::kHoldMail, 1, &FeParaInfo::Strovi_On},
                        {HBFrameCorre::kObjectId, HBFrameCorre::kMailId, HBFrameCorre::kHoldMail, 5,
                         &FeParaInfo::B_PersistLevel}};
  for (const Case& c : cases) {
    HObject& para = BMember(*b, c.id);
    SendParaMail(para, c.mail, ParaOp::kSet, c.value);
    SendParaMail(para, c.hold, ParaOp::kSet, 0);
    EXPECT_EQ(info.*c.field, c.value) << c.id << ": a release without a hold";
    EXPECT_EQ(SendParaMail(para, c.hold, ParaOp::kQuery, 0).result, 0) << c.id << ": held without a hold";
    SendParaMail(para, c.hold, ParaOp::kSet, 1);
    EXPECT_EQ(info.*c.field, 0) << c.id;
    EXPECT_EQ(SendParaMail(para, c.mail, ParaOp::kQuery, 0).result, 0) << c.id;
    // The hold answers its flag: the panel's rules grey the row by it.
    EXPECT_EQ(SendParaMail(para, c.hold, ParaOp::kQuery, 0).result, 1) << c.id << ": held";
    SendParaMail(para, c.hold, ParaOp::kSet, 1);
    SendParaMail(para, c.hold, ParaOp::kSet, 0);
    EXPECT_EQ(info.*c.field, c.value) << c.id << ": the value before the hold";
    EXPECT_EQ(SendParaMail(para, c.mail, ParaOp::kQuery, 0).result, c.value) << c.id;
    EXPECT_EQ(SendParaMail(para, c.hold, ParaOp::kQuery, 0).result, 0) << c.id << ": released";
  }
  info.Reset();
}

// Compounding is off at the front end while the B lines are steered or the
// scan zoom is on, and whatever the display's hold does meanwhile, the
// user's choice comes back once nothing sets it aside: in any order of
// steering, zooming, holding and releasing. A setting made meanwhile is kept
// for then; a step is refused.
TEST(ZivudidDspPara, CompoundingIsOffWhileSteeredOrZoomedAndTheUsersChoiceComesBack) {
  ValueAnswer steer(HBSteer::kObjectId, HBSteer::kMailId), zoom(HScanZoom::kObjectId, HScanZoom::kMailId);
  ChangeWatch root;
  HObject* b = new HBDspPara(&root);
  HObject& comp = BMember(*b, HBFrameComp::kObjectId);
  FeParaInfo& info = GetFeParaInfo();
  enum Event { kSteer, kUnsteer, kZoom, kUnzoom, kHold, kRelease, kOn, kOff, kStep };
  struct Step {
    Event event;
    int32_t frontEnd;  // compounding at the front end after it
  };
  struct Case {
    const char* name;
    int32_t chosen;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"steer, hold, unsteer, release", 1, {{kSteer, 0}, {kHold, 0}, {kUnsteer, 0}, {kRelease, 1}}},
      {"steer, hold, release, unsteer", 1, {{kSteer, 0}, {kHold, 0}, {kRelease, 0}, {kUnsteer, 1}}},
      {"hold, steer, release, unsteer", 1, {{kHold, 0}, {kSteer, 0}, {kRelease, 0}, {kUnsteer, 1}}},
      {"hold, steer, unsteer, release", 1, {{kHold, 0}, {kSteer, 0}, {kUnsteer, 0}, {kRelease, 1}}},
      {"zoom, steer, unzoom, unsteer", 1, {{kZoom, 0}, {kSteer, 0}, {kUnzoom, 0}, {kUnsteer, 1}}},
      {"zoom, hold twice, unzoom, release", 1, {{kZoom, 0}, {kHold, 0}, {kHold, 0}, {kUnzoom, 0}, {kRelease, 1}}},
      {"off stays off", 0, {{kSteer, 0}, {kHold, 0}, {kUnsteer, 0}, {kRelease, 0}}},
      {"turned off while steered", 1, {{kSteer, 0}, {kOff, 0}, {kUnsteer, 0}}},
      {"turned on while held", 0, {{kHold, 0}, {kOn, 0}, {kRelease, 1}}},
      {"a step while steered", 0, {{kSteer, 0}, {kStep, 0}, {kUnsteer, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SendParaMail(comp, HBFrameComp::kMailId, ParaOp::kSet, c.chosen);
    ASSERT_EQ(info.Strovi_On, c.chosen);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      switch (s.event) {
        case kSteer: case kUnsteer: steer.value = s.event == kSteer ? 1 : 0; break;
        case kZoom: case kUnzoom: zoom.value = s.event == kZoom ? 1 : 0; break;
        case kHold: case kRelease: SendParaMail(comp, HBFrameComp::kHoldMail, ParaOp::kSet, s.event == kHold); break;
        case kOn: case kOff: SendParaMail(comp, HBFrameComp::kMailId, ParaOp::kSet, s.event == kOn); break;
        case kStep: SendParaMail(comp, HBFrameComp::kMailId, ParaOp::kStepUp, 0); break;
      }
      if (s.event <= kUnzoom) SendParaMail(comp, HBFrameComp::kMailId, ParaOp::kRecalculate, 0);
      EXPECT_EQ(info.Strovi_On, s.frontEnd) << "after step " << i;
      EXPECT_EQ(SendParaMail(comp, HBFrameComp::kMailId, ParaOp::kQuery, 0).result, s.frontEnd) << "after step " << i;
    }
  }
  // The maximum mail narrows the range without touching the value; the
  // next check widens it again.
  SendParaMail(comp, HBFrameComp::kMailId, ParaOp::kSet, 1);
  SendParaMail(comp, HBFrameComp::kMaximumMail, ParaOp::kSet, 0);
  EXPECT_EQ(SendParaMail(comp, HBFrameComp::kMailId, ParaOp::kMaximum, 0).result, 0);
  EXPECT_EQ(info.Strovi_On, 1);
  SendParaMail(comp, HBFrameComp::kMailId, ParaOp::kRecalculate, 0);
  EXPECT_EQ(SendParaMail(comp, HBFrameComp::kMailId, ParaOp::kMaximum, 0).result, 1);
  // A reset while steered takes the preset's choice for later.
  FakePresetProxy preset;
  preset.values[HBFrameComp::kMailId] = 1;
  SendParaMail(comp, HBFrameComp::kMailId, ParaOp::kSet, 0);
  steer.value = 1;
  dynamic_cast<HBFrameComp&>(comp).ResetToDefault();
  EXPECT_EQ(info.Strovi_On, 0) << "steered";
  steer.value = 0;
  SendParaMail(comp, HBFrameComp::kMailId, ParaOp::kRecalculate, 0);
  EXPECT_EQ(info.Strovi_On, 1) << "the preset's choice";
  info.Reset();
}

// The depth-gain sliders: taken while imaging runs (the slider function
// masked), ignored while frozen, read again from the panel when scanning
// resumes; published as eight bytes of level x 2.55.
TEST(ZivudidDspPara, TheDigitalTgcFollowsTheSlidersOnlyWhileLive) {
  HFuncItem item;
  item.Set(HDigitalTGC::kSliderFunction, 20, 0, 0, 0, 0, 0, 0, "TGC", 0, "", 0);
  GetFuncItemCatalog().AddItem(item);
  const auto live = [](bool on) {
    GetFuncItemCatalog().SetItemFlags(HDigitalTGC::kSliderFunction, FUNC_FLAG_MASKED, on);
  };
  live(true);
  SliderPanel panel;
  TgcPanelTap tgcPanel;
  panel.positions = {50, 50, 50, 50, 50, 50, 50, 50};
  ChangeWatch root;
  auto* b = new HBDspPara(&root);
  auto* tgc = Child<HDigitalTGC>(*b, HDigitalTGC::kObjectId);
  ASSERT_NE(tgc, nullptr);
  PublishTap published(HDigitalTGC::kTargetMailId);
  HObject sender;
  const auto levels = [&] { return std::vector<int32_t>(tgc->GetLevels().begin(), tgc->GetLevels().end()); };
  const auto bytes = [&] { return std::vector<uint8_t>(tgc->GetOutput().begin(), tgc->GetOutput().end()); };

  tgc->ResetToDefault();
  EXPECT_EQ(levels(), std::vector<int32_t>(8, 50)) << "the reset reads the panel";

  uint8_t moved[8] = {0, 1, 2, 50, 99, 100, 255, 7};
  sender.SendMail(HDigitalTGC::kObjectId, HDigitalTGC::kSlidersMail, 4, reinterpret_cast<intptr_t>(moved));
  EXPECT_EQ(levels(), (std::vector<int32_t>{0, 1, 2, 50, 99, 100, 255, 7}));
  EXPECT_EQ(tgcPanel.shown, levels()) << "the TGC panel is told";
  // Truncated products; a level past 100 counts as 100.
  EXPECT_EQ(bytes(), (std::vector<uint8_t>{0, 2, 5, 127, 252, 255, 255, 17}));
  ASSERT_FALSE(published.seen.empty());
  EXPECT_EQ(published.seen.back().first, 0x0841);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(published.seen.back().second), tgc->GetOutput().data());

  // Frozen: the function is enabled and the sliders are ignored.
  live(false);
  sender.PublishMail(UI_MAIL_ITEM_STATES, 0, 0);
  uint8_t whileFrozen[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  sender.SendMail(HDigitalTGC::kObjectId, HDigitalTGC::kSlidersMail, 4, reinterpret_cast<intptr_t>(whileFrozen));
  EXPECT_EQ(levels()[0], 0);
  // Live again: the sliders as the panel has them now.
  panel.positions = {10, 20, 30, 40, 50, 60, 70, 80};
  const size_t before = published.seen.size();
  live(true);
  sender.PublishMail(UI_MAIL_ITEM_STATES, 0, 0);
  EXPECT_EQ(levels(), (std::vector<int32_t>{10, 20, 30, 40, 50, 60, 70, 80}));
  EXPECT_EQ(published.seen.size(), before + 1);
  // Another state change leaves them.
  sender.PublishMail(UI_MAIL_ITEM_STATES, 0, 0);
  EXPECT_EQ(published.seen.size(), before + 1);
  GetFuncItemCatalog().RemoveItem(HDigitalTGC::kSliderFunction);
}
