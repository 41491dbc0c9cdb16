// The scan-mode code and the tissue switch as they follow the front-end
// colour mode; the depth with its limits, the multi-button percentage, the
// encoder it holds and the scan-conversion state it shares; and the B
// members that are their limits and one front-end setter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ParaTestSupport.h"
#include "support/FakeClock.h"
#include "src/kernel/HResManager.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Para/HBDispLineRange.h"
#include "zivudid/application/UltraSys/Para/HBDspPara.h"
#include "zivudid/application/UltraSys/Para/HECGScanPara.h"
#include "zivudid/application/UltraSys/Para/HBScanPara.h"
#include "zivudid/application/UltraSys/Para/HCDspPara.h"
#include "zivudid/application/UltraSys/Para/HCScanPara.h"
#include "zivudid/application/UltraSys/Para/HDepth.h"
#include "zivudid/application/UltraSys/Para/HScanModePara.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscCoefTable.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/framework/arch/HLogicalPanel.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/arch/HParamToStr.h"
#include "src/kernel/HUiObjectIds.h"

namespace {

// Object 3668 as the scan mode and the tissue switch read it.
class FakeColourMode : public HObject {
 public:
  FakeColourMode() : HObject(nullptr, ColorModeMail::kObject) {}
  void OnMail(HMessage& record) override {
    if (record.mailId == ColorModeMail::kBlock && record.data != 0)
      std::memcpy(reinterpret_cast<int32_t*>(record.data), block.words.data(), sizeof block.words);
    if (record.mailId == ColorModeMail::kTvdState) record.result = tvdState;
  }
  HFeColorModeBlock block;
  intptr_t tvdState = 0;
};

// A PW setting that answers its value and takes a new one.
class PwSettingStub : public HObject {
 public:
  PwSettingStub(int32_t id, int32_t mail) : HObject(nullptr, id), m_mail(mail) {}
  void OnMail(HMessage& record) override {
    if (record.mailId != m_mail) return;
    if (ParaOpOf(record) == ParaOp::kSet) value = static_cast<int32_t>(record.data);
    record.result = value;
  }
  int32_t value = 0;

 private:
  int32_t m_mail;
};

TEST(ScanModePara, ColourAndTissueMoveTheCodeToItsPartner) {
  enum Action { kAsk, kFollow };
  struct Case {
    int32_t colour, tissue, start;
    Action action;
    int32_t asked, expected;
  };
  const Case cases[] = {
      {1, 0, 0, kFollow, 0, 8},    {0, 0, 8, kFollow, 0, 0},   {1, 0, 7, kFollow, 0, 10},
      {0, 0, 18, kFollow, 0, 17},  {0, 1, 1, kFollow, 0, 19},  {0, 0, 20, kFollow, 0, 9},
      {1, 1, 1, kFollow, 0, 19},   {1, 0, 5, kFollow, 0, 5},   {1, 0, 0, kAsk, 7, 10},
      {0, 1, 0, kAsk, 9, 20},      {1, 1, 0, kAsk, 9, 9},      {0, 0, 0, kAsk, 8, 8},
      {0, 0, 0, kAsk, 25, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.colour << c.tissue << " from " << c.start << " ask " << c.asked);
    FakeColourMode colour;
    ChangeWatch parent;
    HScanModePara mode(&parent);
    mode.Configure(HScanModePara::kMailId, HScanModePara::kTargetMailId, 20, 0, 1, false, c.start);
    colour.block.words = {0, c.colour, 0, c.tissue};
    if (c.action == kFollow)
      mode.Recalculate();
    else
      SendParaMail(mode, HScanModePara::kMailId, ParaOp::kSet, c.asked);
    EXPECT_EQ(mode.GetValue(), c.expected);
  }
}

TEST(ScanModePara, TheDefaultIsPlainBWhateverThePresetSays) {
  FakePresetProxy presets;
  presets.values = {{HScanModePara::kMailId, 5}};
  ChangeWatch parent;
  HScanModePara mode(&parent);
  mode.SetValue(3);
  mode.ResetToDefault();
  EXPECT_EQ(mode.GetValue(), 0);
}

TEST(PwTVDSwitch, EachTissueStateKeepsItsOwnPwSettings) {
  FakeColourMode colour;
  FakePresetProxy presets;
  // On: scale 4, filter 2, resolution 1, HPRF on; off: scale 6, filter 3,
  // resolution 0 (the preset does not know it), HPRF kept from on.
  presets.values = {{24369, 4}, {24447, 2}, {24503, 1}, {24420, 1}, {24507, 6}, {24508, 3}};
  std::vector<std::unique_ptr<PwSettingStub>> settings;
  for (const auto& s : HPwTVDSwitch::kSettings) settings.push_back(std::make_unique<PwSettingStub>(s.object, s.mail));
  ChangeWatch parent;
  HPwTVDSwitch tvd(&parent);
  auto values = [&] {
    std::vector<int32_t> v;
    for (const auto& s : settings) v.push_back(s->value);
    return v;
  };
  tvd.ResetToDefault();
  EXPECT_EQ(tvd.GetValue(), 1);
  EXPECT_EQ(values(), (std::vector<int32_t>{4, 2, 1, 1}));
  // The user moves the scale while the switch is on; the tissue mode ends.
  settings[0]->value = 9;
  colour.tvdState = 1;
  tvd.Recalculate();
  EXPECT_EQ(tvd.GetValue(), 0);
  EXPECT_EQ(values(), (std::vector<int32_t>{6, 3, 0, 0})) << "off: the second set, HPRF off";
  colour.tvdState = 0;
  tvd.Recalculate();
  EXPECT_EQ(values(), (std::vector<int32_t>{9, 2, 1, 1})) << "on again: the scale it had while on";
  // The preset mails of the two sets are answered from the kept values.
  EXPECT_EQ(SendParaMail(tvd, 24369, ParaOp::kQuery, 0).result, 9);
  EXPECT_EQ(SendParaMail(tvd, 24508, ParaOp::kQuery, 0).result, 3);
  EXPECT_EQ(SendParaMail(tvd, HPwTVDSwitch::kMailId, ParaOp::kQuery, 0).result, 1);

  // A preset that names no scale starts both sets at the factory level,
  // not at the lowest level of a few cm/s.
  presets.values.erase(24369);
  presets.values.erase(24507);
  colour.tvdState = 1;
  tvd.ResetToDefault();
  EXPECT_EQ(settings[0]->value, HPwScale::kFactoryLevel);
  colour.tvdState = 0;
  tvd.Recalculate();
  EXPECT_EQ(settings[0]->value, HPwScale::kFactoryLevel);
}

class DepthTest : public ::testing::Test {
 protected:
  DepthTest() {
    HDscCoefTable::SetBuildState(0);
    // The probe's depths: level k is (k + 2) units deep.
    for (int32_t k = 0; k < HDepth::kLevels; ++k) table[k] = static_cast<float>(k + 2) * 5.0f;
  }
  ~DepthTest() override { HDscCoefTable::SetBuildState(0); }
  void SetLimits(int32_t maximum, int32_t minimum, int32_t value) {
    depth.Configure(HDepth::kMailId, HDepth::kTargetMailId, maximum, minimum, 1, false, value);
  }

  ScopedFakeClock clock{1000};
  ChangeWatch parent;
  HDepth depth{&parent};
  float table[HDepth::kLevels] = {};
  HObject sender{nullptr, HObject::AutoId{}};
};

// What reaches the multi-button manager.
class PercentTap : public HObject {
 public:
  PercentTap() : HObject(nullptr, SOFTKEY_BAR_ID) {}
  void OnMail(HMessage& record) override {
    if (record.mailId == HDepth::kMailId) seen.push_back(record.data);
  }
  std::vector<intptr_t> seen;
};

TEST_F(DepthTest, StepsStopAtTheLimitsAndTellTheTableBuilder) {
  struct Case {
    int32_t maximum, minimum, start;
    uint8_t op;
    int32_t stateBefore, expected, changes, state;
  };
  const Case cases[] = {
      {29, 0, 29, ParaOp::kStepUp, 0, 29, 0, 1},    // at the top: no change, on a limit
      {29, 0, 28, ParaOp::kStepUp, 0, 29, 1, 1},    // reaches the top
      {29, 0, 5, ParaOp::kStepDown, 1, 4, 1, 0},    // inside again
      {29, 0, 1, ParaOp::kStepDown, 2, 0, 1, 2},    // the builder has run since: stays 2
      {29, 3, 3, ParaOp::kQuery, 0, 3, 0, 1},       // any mail of the parameter
      {10, 12, 11, ParaOp::kStepUp, 0, 10, 1, 1},  // an empty range gives its maximum
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " op " << int{c.op});
    SetLimits(c.maximum, c.minimum, c.start);
    HDscCoefTable::SetBuildState(c.stateBefore);
    parent.notices.clear();
    SendParaMail(depth, HDepth::kMailId, c.op, 0);
    EXPECT_EQ(depth.GetValue(), c.expected);
    EXPECT_EQ(parent.Count(kParaChangeBegin), c.changes);
    EXPECT_EQ(HDscCoefTable::GetBuildState(), c.state);
  }
}

TEST_F(DepthTest, ApplyShowsThePercentageAndSetsTheFrontEnd) {
  PercentTap bar;
  struct Case {
    int32_t maximum, minimum, value;
    intptr_t percent;
  };
  for (const Case& c : {Case{29, 0, 10, 34}, Case{29, 0, 29, 100}, Case{7, 7, 7, 0}, Case{20, 4, 12, 75}}) {
    bar.seen.clear();
    SetLimits(c.maximum, c.minimum, c.value);
    SendParaMail(depth, HDepth::kMailId, ParaOp::kApply, 0);
    EXPECT_EQ(bar.seen, std::vector<intptr_t>{c.percent}) << c.value;
  }
}

TEST_F(DepthTest, DepthsAnswerForTheCurrentLevelAndInTheValueList) {
  FakePresetProxy presets;
  presets.values = {{HDepth::kMailId, 40}};
  depth.ResetToDefault();  // no probe data: every level 0 deep, range 0..29
  EXPECT_EQ(depth.GetValue(), 29) << "the preset's level is clamped";
  EXPECT_EQ(parent.Count(kParaChangeBegin), 1);
  // The reset takes the probe's table; here one is given by hand.
  SetLimits(12, 10, 11);
  std::memcpy(const_cast<float*>(depth.Depths().data()), table, sizeof table);
  float out = 0.0f;
  const HMessage answer = SendParaMail(depth, HDepth::kMailId, ParaOp::kQueryAlt, reinterpret_cast<intptr_t>(&out));
  EXPECT_EQ(out, 65.0f);
  float returned = 0.0f;
  const auto bits = static_cast<int32_t>(answer.result);
  std::memcpy(&returned, &bits, sizeof returned);
  EXPECT_EQ(returned, 65.0f);
  EXPECT_EQ(SendParaMail(depth, DepthMail::kDepthTable, ParaOp::kQuery, 0).result,
            reinterpret_cast<intptr_t>(depth.Depths().data()));
  HParamValueList list;
  SendParaMail(depth, HDepth::kMailId, ParaOp::kValueList, reinterpret_cast<intptr_t>(&list));
  ASSERT_TRUE(list.HasLists());
  EXPECT_EQ(list.apart, 1);
  EXPECT_EQ(*list.entries, (std::vector<int32_t>{10, 11, 12}));
  EXPECT_EQ(*list.values, (std::vector<float>{60.0f, 65.0f, 70.0f}));
  EXPECT_EQ(depth.GetFirstDepth(), 10.0f);
}

TEST_F(DepthTest, WithoutAPresetTheDepthStaysWhereTheFrontEndSetItUp) {
  // Falling back to the shallowest level would open every exam without a
  // preset at a depth that shows almost nothing of a convex probe's field.
  const int32_t before = GetFeParaInfo().DisplayH_Level;
  GetFeParaInfo().DisplayH_Level = 7;
  depth.ResetToDefault();
  EXPECT_EQ(depth.GetValue(), 7);
  GetFeParaInfo().DisplayH_Level = before;
}

TEST_F(DepthTest, TheEncoderGoesBackOnASecondClaimOrFourSecondsAfterTheLastTurn) {
  HResManager encoders(nullptr, 11);
  auto tick = [&] { sender.PublishMail(LOOP_MAIL_IDLE_TICKS, 0, 0); };
  auto turn = [&] {
    HMessage knob(nullptr, 0, INPUT_MAIL_KNOB_STEP, 0, 0, 0, 0);
    depth.OnBroadcast(knob);
  };
  sender.SendMail(HDepth::kObjectId, RES_MAIL_APPLY, 0, 0);
  EXPECT_TRUE(depth.HoldsEncoder());
  sender.SendMail(HDepth::kObjectId, RES_MAIL_APPLY, 0, 0);
  EXPECT_FALSE(depth.HoldsEncoder()) << "a second claim gives it back at once";

  sender.SendMail(HDepth::kObjectId, RES_MAIL_APPLY, 0, 0);
  clock->Advance(3000);
  turn();
  clock->Advance(3000);
  tick();
  EXPECT_TRUE(depth.HoldsEncoder()) << "the turn renewed the 4 s";
  clock->Advance(1001);
  tick();
  EXPECT_FALSE(depth.HoldsEncoder());
  EXPECT_EQ(encoders.Query(ResUserInfo(nullptr, 0)), 0);
  clock->Advance(10000);
  tick();  // no longer subscribed: nothing happens
  EXPECT_FALSE(depth.HoldsEncoder());
}

// What the panel makes of the knob.
class PanelTap : public HObject {
 public:
  PanelTap() : HObject(nullptr, PANEL_OBJECT_ID) {}
  void OnMail(HMessage& record) override { seen.push_back({record.mailId, record.param, record.data}); }
  std::vector<std::vector<intptr_t>> seen;
};

TEST_F(DepthTest, KnobTurnsByAnAmountBecomeDepthKeysAtThePanel) {
  PanelTap panel;
  for (uint16_t param : {0x0102, 0x0003, 0x0000}) {
    HMessage knob(nullptr, 0, INPUT_MAIL_KNOB_STEP, param, 7, 0, 0);
    depth.OnBroadcast(knob);
  }
  EXPECT_EQ(panel.seen, (std::vector<std::vector<intptr_t>>{{PANEL_MAIL_DEPTH_UP, 0x0102, 7},
                                                              {PANEL_MAIL_DEPTH_DOWN, 3, 7}}));
}

TEST(BScanPara, MembersReachTheFrontEndWithTheirLimits) {
  ChangeWatch parent;
  HBScanPara block(&parent);
  HObject sender(nullptr, HObject::AutoId{});
  FeParaInfo& info = GetFeParaInfo();
  info.Reset();
  struct Case {
    int32_t id, mail;
    uint8_t op;
    intptr_t data, value;
  };
  const Case cases[] = {
      {3604, 24413, ParaOp::kStepUpBy, 9, 15},   // acoustic power: up to 15, no wrap
      {3581, 24356, ParaOp::kSet, 3, 3},         // TSI
      {3581, 24356, ParaOp::kStepUp, 0, 0},      // wraps to 0
      {3594, 24368, ParaOp::kSet, 3, 3},         // line density 0..3
      {3594, 24368, ParaOp::kStepUp, 0, 0},      // wraps
      {3657, 24431, ParaOp::kSet, (10 << 16) | 300, (10 << 16) | 300},  // any pair
      {3730, 24525, ParaOp::kStepUpBy, 9, 35},   // volume angle: 35 at most
      {3736, 24581, ParaOp::kStepUp, 0, 0},      // step 0: only a set moves it
      {3736, 24581, ParaOp::kSet, 90, 90},
      {3731, 24531, ParaOp::kOn, 0, 1},
      {3633, 24406, ParaOp::kSet, 2, 2},         // B frequency level
      {3637, 24396, ParaOp::kSet, -1, -1},       // B steering -1..1
  };
  for (const Case& c : cases) {
    sender.SendMail(c.id, c.mail, c.op, c.data);
    EXPECT_EQ(sender.SendMail(c.id, c.mail, ParaOp::kQuery, 0), c.value) << c.id << " op " << int{c.op};
  }
  EXPECT_EQ(info.ApowerLevel, 15);
  EXPECT_EQ(info.TSI_Level, 0);
  EXPECT_EQ(info.B_Density, 0);
  EXPECT_EQ(info.B_Freq, 2);
  EXPECT_EQ(info.B_SteerLevel, 0);
  // The tissue setting is the sound-speed level.
  sender.SendMail(3581, 24356, ParaOp::kSet, 1);
  EXPECT_EQ(info.TSI_Level, 1);
  EXPECT_EQ(HFeParamFacade::GetBPointFirst(), 300);
  EXPECT_EQ(HFeParamFacade::GetBPointLast(), 10);
  EXPECT_FALSE(HFeParamFacade::GetTHIHighFrameRateOff());
  // The tissue settings' names, and none outside them.
  for (const auto& [value, text] : {std::pair<intptr_t, std::string>{0, "General"}, {3, "Fluid"}, {4, ""}}) {
    std::unique_ptr<char[]> name(HTSI::UToStr().Convert(value));
    EXPECT_EQ(std::string(name.get()), text) << value;
  }
  // The point range's reset is the full line.
  sender.SendMail(3657, 24431, ParaOp::kReset, 0);
  EXPECT_EQ(HFeParamFacade::GetBPointLast(), 479);
  EXPECT_EQ(HFeParamFacade::GetBPointFirst(), 0);
  // The frame rate answers the address of its value.
  const auto* fps = reinterpret_cast<const float*>(sender.SendMail(3612, 24397, ParaOp::kQuery, 0));
  ASSERT_NE(fps, nullptr);
  EXPECT_EQ(*fps, 0.0f);
  info.Reset();
}

TEST(BScanPara, TheVolumeAngleGoesBackToTheMiddleBeforeItGoes) {
  ChangeWatch parent;
  PublishTap published(2031);
  {
    HBScanPara block(&parent);
    HObject sender(nullptr, HObject::AutoId{});
    sender.SendMail(3730, 24525, ParaOp::kSet, 10);
    published.seen.clear();
  }
  EXPECT_EQ(published.seen, (std::vector<std::pair<uint16_t, intptr_t>>{{ParaOp::kPublish, 0}}));
}

// Entering the contrast scan mode keeps the ordinary values and sets the
// contrast ones (harmonic on, equalisation off); leaving puts back what
// ordinary imaging had, and entering again what contrast imaging was left
// with. A preset that names no ordinary value moves nothing at its reset.
TEST(BContrastSwitch, EachScanModeSideGetsBackTheValuesItWasLeftWith) {
  FakePresetProxy presets;
  // Ordinary: harmonic off, power 10; contrast: power 3, density 0, zone 2,
  // persistence 4. The ordinary density and focus are not named.
  presets.values = {{24429, 0}, {24413, 10}, {24482, 3}, {24483, 0}, {24486, 2}, {24520, 4}};
  PwSettingStub scanMode(HScanModePara::kObjectId, HScanModePara::kMailId);
  struct Live {
    const char* name;
    int32_t id, mail, start;
  };
  const Live members[] = {{"density", 3594, 24368, 2}, {"power", 3604, 24413, 10}, {"focus", 3636, 24486, 1},
                          {"harmonic", 3634, 24429, 0}, {"persistence", 3568, 24347, 3}, {"teq", 3697, 24476, 1}};
  std::vector<std::unique_ptr<PwSettingStub>> live;
  for (const Live& m : members) {
    live.push_back(std::make_unique<PwSettingStub>(m.id, m.mail));
    live.back()->value = m.start;
  }
  auto values = [&] {
    std::vector<int32_t> v;
    for (const auto& s : live) v.push_back(s->value);
    return v;
  };
  ChangeWatch parent;
  HBContrastSwitch sw(&parent);
  sw.ResetToDefault();
  EXPECT_EQ(sw.GetValue(), 1);
  EXPECT_EQ(values(), (std::vector<int32_t>{2, 10, 1, 0, 3, 1})) << "the reset moved an ordinary value";

  // The user raises the power and the persistence, then contrast starts.
  live[1]->value = 12;
  live[4]->value = 5;
  scanMode.value = HBContrastSwitch::kContrastScanMode;
  sw.Recalculate();
  EXPECT_EQ(sw.GetValue(), 0);
  EXPECT_EQ(values(), (std::vector<int32_t>{0, 3, 2, 1, 4, 0})) << "contrast: its own set, harmonic on, TEQ off";
  // In contrast the power goes to 5; the sets' mails read the live values
  // of the current side and the kept ones of the other.
  live[1]->value = 5;
  EXPECT_EQ(SendParaMail(sw, 24482, ParaOp::kQuery, 0).result, 5);
  EXPECT_EQ(SendParaMail(sw, 24413, ParaOp::kQuery, 0).result, 12);
  EXPECT_EQ(SendParaMail(sw, 24564, ParaOp::kQuery, 0).result, 0);

  scanMode.value = 0;
  sw.Recalculate();
  EXPECT_EQ(sw.GetValue(), 1);
  EXPECT_EQ(values(), (std::vector<int32_t>{2, 12, 1, 0, 5, 0})) << "ordinary imaging did not get its values back";
  // A scan-mode change that stays on one side sets nothing.
  live[1]->value = 7;
  scanMode.value = 8;
  sw.Recalculate();
  EXPECT_EQ(live[1]->value, 7);
  scanMode.value = HBContrastSwitch::kContrastScanMode;
  sw.Recalculate();
  EXPECT_EQ(live[1]->value, 5) << "contrast did not get back the power it was left with";
  EXPECT_EQ(live[4]->value, 4);
}
}  // namespace

// A neighbour that answers fixed values by mail and op (its op 9 answer
// for any op not named).
class Answers : public HObject {
 public:
  using Table = std::map<std::pair<int32_t, int32_t>, intptr_t>;
  Answers(int32_t id, Table table) : HObject(nullptr, id), table(std::move(table)) {}
  void OnMail(HMessage& r) override {
    auto it = table.find({r.mailId, ParaOpOf(r)});
    if (it == table.end()) it = table.find({r.mailId, ParaOp::kQuery});
    if (it != table.end()) r.result = it->second;
  }
  Table table;
};

// While B and colour share their width, the B lines shown are the colour
// box's, taken over each time the box is applied (not while it is held
// for a drag); otherwise the box moves alone. The front end gets the
// lines, whole, and the images the packed sixteenths.
TEST(BDispLineRange, WhileTheWidthIsSharedTheShownLinesAreTheColourBoxs) {
  ChangeWatch parent;
  Answers density(3594, {{{24368, ParaOp::kQuery}, 1}}), colourDensity(3595, {{{24373, ParaOp::kQuery}, 1}});
  Answers scanRange(3580, {{{24350, ParaOp::kQuery}, 3}});
  Answers sameWidth(HBCSameWidth::kObjectId, {{{HBCSameWidth::kInForceMail, ParaOp::kQuery}, 0}});
  HBDispLineRange lines(&parent);
  HCDispLineRange box(&parent);
  box.SetBounds(0.0f, 127.0f);
  lines.ResetToDefault();
  const int32_t plain = lines.GetValue();
  PublishTap published(1913);
  const auto shared = [&](bool on) { sameWidth.table[{HBCSameWidth::kInForceMail, ParaOp::kQuery}] = on; };
  enum Want { kPlain, kTheBox, kAsBefore };
  struct Step {
    const char* what;
    std::function<void()> act;
    Want want;
  };
  const Step steps[] = {
      {"a box placed apart", [&] { box.SetValue(HCDispLineRange::Pack(30.5f, 90.25f)); }, kPlain},
      {"the width shared", [&] { shared(true), lines.Recalculate(); }, kTheBox},
      {"the box moved", [&] { box.MoveBy(4); }, kTheBox},
      {"the box held for a drag", [&] { box.SetHold(true), box.MoveBy(-9); }, kAsBefore},
      {"the drag let go", [&] { box.SetHold(false); }, kTheBox},
      {"the box's notice alone",
       [&] { SendParaMail(lines, HBDispLineRange::kTakeOverMail, ParaOp::kSet, 0); }, kTheBox},
      {"the width no longer shared", [&] { shared(false), lines.Recalculate(); }, kPlain},
      {"a box moved then", [&] { box.MoveBy(4); }, kPlain},
  };
  int32_t before = lines.GetValue();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    published.seen.clear();
    s.act();
    const int32_t want = s.want == kPlain ? plain : s.want == kTheBox ? box.GetValue() : before;
    EXPECT_EQ(lines.GetValue(), want) << "lines " << lines.FirstLine() << ".." << lines.LastLine();
    EXPECT_EQ(published.seen.size(), want != before ? 1u : 0u);
    EXPECT_EQ(HFeParamFacade::GetBLineFirst(), static_cast<int32_t>(std::floor(lines.FirstLine())));
    EXPECT_EQ(HFeParamFacade::GetBLineLast(), static_cast<int32_t>(std::ceil(lines.LastLine())));
    before = lines.GetValue();
  }
  EXPECT_NE(box.GetValue(), plain);
}

// A pan step moves the shown lines by the scan range's step times the line
// density (at density 2: 10 lines at range 0, 6 at 1, 2 at 2) and keeps
// them inside the widest lines; at the widest scan range nothing moves.
TEST(BDispLineRange, APanStepMovesTheLinesInsideTheWidest) {
  struct Case {
    const char* what;
    int32_t scanRange, first, last;
    uint8_t op;
    int32_t wantFirst, wantLast;
  };
  // The widest range ends at the probe's last line.
  uint32_t table[HFeParamFacade::kLineRanges] = {};
  HFeParamFacade::GetBLineRangeTable(table);
  const auto lastLine = static_cast<int32_t>(table[HFeParamFacade::kLineRanges - 1] >> 16);
  ASSERT_GT(lastLine, 80);
  const Case cases[] = {
      {"right at range 0", 0, 40, 70, ParaOp::kStepUp, 50, 80},
      {"left at range 1", 1, 40, 70, ParaOp::kStepDown, 34, 64},
      {"right at range 2", 2, 40, 70, ParaOp::kStepUp, 42, 72},
      {"against the last line", 0, lastLine - 15, lastLine - 5, ParaOp::kStepUp, lastLine - 10, lastLine},
      {"against the first line", 0, 4, 34, ParaOp::kStepDown, 0, 30},
      {"at the widest range", 3, 40, 70, ParaOp::kStepUp, 40, 70},
  };
  ChangeWatch parent;
  Answers density(3594, {{{24368, ParaOp::kQuery}, 2}});
  Answers scanRange(3580, {{{24350, ParaOp::kMaximum}, 3}});
  Answers sameWidth(HBCSameWidth::kObjectId, {{{HBCSameWidth::kInForceMail, ParaOp::kQuery}, 0}});
  HBDispLineRange lines(&parent);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scanRange.table[{24350, ParaOp::kQuery}] = c.scanRange;
    lines.ResetToDefault();
    SendParaMail(lines, HBDispLineRange::kMailId, ParaOp::kSet,
                 HBDispLineRange::Pack(static_cast<float>(c.first), static_cast<float>(c.last)));
    SendParaMail(lines, HBDispLineRange::kOffsetMail, c.op, 0);
    EXPECT_EQ(lines.FirstLine(), static_cast<float>(c.wantFirst));
    EXPECT_EQ(lines.LastLine(), static_cast<float>(c.wantLast));
    EXPECT_EQ(HFeParamFacade::GetBLineFirst(), c.wantFirst);
    EXPECT_EQ(HFeParamFacade::GetBLineLast(), c.wantLast);
  }
}

namespace {

// The UI centre as the frame interpolation's switch mail reaches it: the
// items greyed (param 1) or freed, in order.
class MaskTap : public HObject {
 public:
  MaskTap() : HObject(nullptr, UI_CENTER_ID) {}
  void OnMail(HMessage& record) override {
    if (record.mailId == UI_MAIL_SET_MASKED) seen.emplace_back(record.param, record.data);
  }
  std::vector<std::pair<uint16_t, intptr_t>> seen;  // grey, item
};

}  // namespace

// Frame interpolation is held at 0 while its scan cannot take it (B: any
// scan mode but plain B, or compounding; colour: an ECG trigger mode, or
// compounding) and the value chosen before comes back after; a reset while
// held keeps the preset's value for then.
TEST(FrameInterp, HeldAtNoneWhileTheScanCannotTakeItAndBackAfter) {
  struct Case {
    const char* what;
    bool colour;
    int32_t barredBy;  // 0 scan mode, 1 compounding, 2 ECG trigger
  };
  const Case cases[] = {{"B, scan mode", false, 0}, {"B, compounding", false, 1},
                        {"colour, ECG trigger", true, 2}, {"colour, compounding", true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChangeWatch parent;
    FakePresetProxy proxy;
    ScanModeAnswer scanMode;
    ValueAnswer compounding(HBFrameComp::kObjectId, HBFrameComp::kMailId);
    ValueAnswer ecg(HEcgFeParamSet::kObjectId, ECG_MAIL_TRIGGER);
    std::unique_ptr<HFrameInterpPara> p;
    if (c.colour) {
      p = std::make_unique<HCFrameInterp>(&parent);
    } else {
      p = std::make_unique<HBFrameInterp>(&parent);
    }
    const int32_t mail = c.colour ? HCFrameInterp::kMailId : HBFrameInterp::kMailId;
    PublishTap published(c.colour ? HCFrameInterp::kTargetMailId : HBFrameInterp::kTargetMailId);
    const auto bar = [&](intptr_t on) {
      if (c.barredBy == 0) {
        scanMode.code = on ? 2 : 0;
      } else if (c.barredBy == 1) {
        compounding.value = on;
      } else {
        ecg.value = on ? 1 : 0;
      }
    };
    p->SetValue(1);
    bar(1);
    p->Recalculate();
    EXPECT_EQ(p->GetValue(), 0);
    EXPECT_TRUE(p->Held());
    ASSERT_FALSE(published.seen.empty());
    EXPECT_EQ(published.seen.back().second, 0) << "the front end was not told";
    // Looking again while still barred changes nothing.
    const size_t told = published.seen.size();
    p->Recalculate();
    EXPECT_EQ(published.seen.size(), told);
    bar(0);
    p->Recalculate();
    EXPECT_EQ(p->GetValue(), 1) << "the value chosen before did not come back";
    EXPECT_FALSE(p->Held());
    EXPECT_EQ(published.seen.back().second, 1);

    // A reset while barred holds the preset's value for when it is free.
    proxy.values[mail] = 1;
    p->SetValue(0);
    bar(1);
    p->ResetToDefault();
    EXPECT_EQ(p->GetValue(), 0);
    bar(0);
    p->Recalculate();
    EXPECT_EQ(p->GetValue(), 1) << "not the preset's value";
  }
}

// The B rule does not look at the ECG trigger, nor the colour one at the
// scan mode.
TEST(FrameInterp, EachLooksOnlyAtItsOwnBars) {
  ChangeWatch parent;
  ScanModeAnswer scanMode;
  ValueAnswer ecg(HEcgFeParamSet::kObjectId, ECG_MAIL_TRIGGER, 1);
  HBFrameInterp b(&parent);
  HCFrameInterp colour(&parent);
  scanMode.code = 0;
  b.SetValue(1);
  b.Recalculate();
  EXPECT_EQ(b.GetValue(), 1);
  ecg.value = 0;
  scanMode.code = 2;
  colour.SetValue(1);
  colour.Recalculate();
  EXPECT_EQ(colour.GetValue(), 1);
}

// The colour interpolation's switch mail greys (any data but 1) or frees
// its key and looks at the bars again; asked, it says whether it is held.
TEST(CFrameInterp, ItsSwitchMailGreysTheKeyAndLooksAgain) {
  ChangeWatch parent;
  MaskTap ui;
  ValueAnswer compounding(HBFrameComp::kObjectId, HBFrameComp::kMailId);
  HCFrameInterp p(&parent);
  p.SetValue(1);
  EXPECT_EQ(SendParaMail(p, HCFrameInterp::kSwitchMail, ParaOp::kQuery, 0).result, 0);
  compounding.value = 1;
  SendParaMail(p, HCFrameInterp::kSwitchMail, ParaOp::kSet, 0);
  EXPECT_EQ(p.GetValue(), 0) << "the switch mail did not look again";
  EXPECT_EQ(SendParaMail(p, HCFrameInterp::kSwitchMail, ParaOp::kQuery, 0).result, 1);
  compounding.value = 0;
  SendParaMail(p, HCFrameInterp::kSwitchMail, ParaOp::kSet, 1);
  EXPECT_EQ(p.GetValue(), 1);
  EXPECT_EQ(SendParaMail(p, HCFrameInterp::kSwitchMail, ParaOp::kQuery, 0).result, 0);
  SendParaMail(p, HCFrameInterp::kSwitchMail, ParaOp::kSet, 7);
  EXPECT_EQ(ui.seen, (std::vector<std::pair<uint16_t, intptr_t>>{
                         {1, HCFrameInterp::kKeyItem}, {0, HCFrameInterp::kKeyItem}, {1, HCFrameInterp::kKeyItem}}));
  // Its own mail still moves the value.
  EXPECT_EQ(SendParaMail(p, HCFrameInterp::kMailId, ParaOp::kSet, 0).result, 0);
}
