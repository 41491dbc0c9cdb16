// The colour processing group: the blood-flow state's rows from the preset,
// the colour scale that takes its default from the state, the front end's
// limits on the scale, the scale a colour kind's row answers, and the colour
// gain that the screen shows as a percentage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "ParaTestSupport.h"
#include "zivudid/application/UltraSys/Para/HCDspPara.h"
#include "zivudid/application/UltraSys/Para/HCScanPara.h"
#include "zivudid/application/UltraSys/Para/HColorPowerSwitch.h"
#include "zivudid/application/UltraSys/Para/HParamValueList.h"
#include "zivudid/application/UltraSys/Para/HScanModePara.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"

namespace {

struct ColourGroup {
  ColourGroup() {
    group = new HCDspPara(&root);
    status = dynamic_cast<HCBloodStatus*>(group->FindChildById(HCBloodStatus::kObjectId));
    scale = status ? dynamic_cast<HCScale*>(status->FindChildById(HCScale::kObjectId)) : nullptr;
    gain = dynamic_cast<HCGain*>(group->FindChildById(HCGain::kObjectId));
    kinds = dynamic_cast<HColorPowerSwitch*>(group->FindChildById(HColorPowerSwitch::kObjectId));
  }
  void Reset() {
    gain->ResetToDefault();
    status->ResetToDefault();
    scale->ResetToDefault();
    kinds->ResetToDefault();
  }
  FakePresetProxy presets;
  ChangeWatch root;
  HCDspPara* group = nullptr;
  HCBloodStatus* status = nullptr;
  HCScale* scale = nullptr;
  HCGain* gain = nullptr;
  HColorPowerSwitch* kinds = nullptr;
};

TEST(ColourProcessingPara, TheScaleStartsAtTheBloodStatesRowAndWithoutAPresetAtZero) {
  // Scale and wall filter of states 1, 2 and 3.
  static const int16_t kRows[6] = {7, 1, 15, 3, 23, 5};
  struct Case {
    bool rows;
    intptr_t state;
    int32_t scale;
  };
  for (const Case& c : {Case{true, 2, 15}, Case{true, 3, 23}, Case{true, 1, 7}, Case{false, 2, 0}}) {
    SCOPED_TRACE(testing::Message() << "rows " << c.rows << " state " << c.state);
    ColourGroup g;
    ASSERT_NE(g.scale, nullptr);
    if (c.rows) g.presets.values[HCBloodStatus::kRowsMail] = reinterpret_cast<intptr_t>(kRows);
    g.presets.values[HCBloodStatus::kMailId] = c.state;
    g.status->ResetToDefault();
    g.scale->ResetToDefault();
    EXPECT_EQ(g.status->GetValue(), c.state);
    EXPECT_EQ(g.scale->GetValue(), c.scale);
    EXPECT_EQ(g.status->RowEntry(0, 2).wallFilter, c.rows ? 3 : 0);
  }
}

TEST(ColourProcessingPara, TheFrontEndsLimitsNarrowTheScaleAndCrossedOnesAreIgnored) {
  ColourGroup g;
  ASSERT_NE(g.scale, nullptr);
  HObject sender;
  sender.SendMail(HCScale::kObjectId, HCScale::kMailId, ParaOp::kSet, 25);
  EXPECT_EQ(g.scale->GetValue(), 25);
  const auto limits = [&](int32_t maximum, int32_t minimum) {
    sender.SendMail(HCScale::kObjectId, HCScale::kLimitsMail, 0,
                    static_cast<intptr_t>(static_cast<uint32_t>(maximum) << 16 | static_cast<uint32_t>(minimum)));
  };
  limits(20, 4);
  EXPECT_EQ(g.scale->GetValue(), 20) << "the value is limited at once";
  limits(3, 9);
  int32_t maximum = 0, minimum = 0;
  g.scale->GetRange(maximum, minimum);
  EXPECT_EQ(maximum, 20);
  EXPECT_EQ(minimum, 4);
  // A reset gives the whole range back.
  g.scale->ResetToDefault();
  g.scale->GetRange(maximum, minimum);
  EXPECT_EQ(maximum, HCScale::kTop);
  EXPECT_EQ(minimum, 0);
}

TEST(ColourProcessingPara, AKindsScaleIsTheLiveOneForTheCurrentRowAndTheSavedOneElse) {
  static const int16_t kRows[6] = {7, 1, 15, 3, 23, 5};
  ColourGroup g;
  ASSERT_NE(g.scale, nullptr);
  g.presets.values[HCBloodStatus::kRowsMail] = reinterpret_cast<intptr_t>(kRows);
  g.presets.values[HCBloodStatus::kMailId] = 2;
  g.status->ResetToDefault();
  g.scale->SetValue(12);
  HObject sender;
  EXPECT_EQ(sender.SendMail(HCBloodStatus::kObjectId, HCScale::kMailId, ParaOp::kQuery, 0), 12);
  // Another kind's row keeps the scale of the state it starts in.
  EXPECT_EQ(sender.SendMail(HCBloodStatus::kObjectId, HCScale::kMailId, ParaOp::kQuery, 1), 15);
  EXPECT_EQ(sender.SendMail(HCBloodStatus::kObjectId, HCScale::kMailId, ParaOp::kQuery, 4), 0) << "no such kind";
}

// The wall filter starts at its blood-flow state's entry of the kind's row
// (0 without rows), is announced, and each colour kind keeps what was left
// in it: a kind's row answers its own, the current one the live value.
TEST(ColourProcessingPara, TheWallFilterStartsAtItsStatesEntryAndEachColourKindKeepsItsOwn) {
  static const int16_t kRows[6] = {7, 1, 15, 3, 23, 5};
  struct Case {
    bool rows;
    intptr_t state;
    int32_t filter;
  };
  for (const Case& c : {Case{true, 2, 3}, Case{true, 3, 5}, Case{false, 2, 0}}) {
    SCOPED_TRACE(testing::Message() << "rows " << c.rows << " state " << c.state);
    ColourGroup g;
    auto* filter = dynamic_cast<HCWallFilter*>(g.status->FindChildById(HCWallFilter::kObjectId));
    ASSERT_NE(filter, nullptr);
    if (c.rows) g.presets.values[HCBloodStatus::kRowsMail] = reinterpret_cast<intptr_t>(kRows);
    g.presets.values[HCBloodStatus::kMailId] = c.state;
    g.Reset();
    filter->ResetToDefault();
    EXPECT_EQ(filter->GetValue(), c.filter);
    PublishTap shown(HCWallFilter::kTargetMailId);
    HObject sender;
    sender.SendMail(HCWallFilter::kObjectId, HCWallFilter::kMailId, ParaOp::kSet, 6);
    ASSERT_FALSE(shown.seen.empty());
    EXPECT_EQ(shown.seen.back().second, 6);
    const auto row = [&](intptr_t kind) {
      return sender.SendMail(HCBloodStatus::kObjectId, HCWallFilter::kMailId, ParaOp::kQuery, kind);
    };
    EXPECT_EQ(row(0), 6) << "the current kind: the live value";
    EXPECT_EQ(row(1), c.filter) << "another kind: its state's entry";
    g.kinds->SetValue(1);
    EXPECT_EQ(filter->GetValue(), c.filter) << "power starts at its own";
    EXPECT_EQ(row(0), 6) << "velocity's is kept";
    g.kinds->SetValue(0);
    EXPECT_EQ(filter->GetValue(), 6) << "and comes back";
  }
}

// The level goes to the front end; the screen gets its percentage of the
// top level (remainder dropped), published and answered by op 79 with no
// data, while op 9 answers the level itself.
TEST(ColourProcessingPara, TheColourGainPublishesItsPercentageAndAnswersTheLevel) {
  ColourGroup g;
  ASSERT_NE(g.gain, nullptr);
  PublishTap shown(HCGain::kTargetMailId);
  HObject sender;
  struct Case {
    intptr_t set;
    int32_t level, percent;
  };
  for (const Case& c : {Case{49, 49, 100}, Case{25, 25, 51}, Case{0, 0, 0}, Case{1, 1, 2}, Case{60, 49, 100},
                        Case{-3, 0, 0}}) {
    SCOPED_TRACE(c.set);
    shown.seen.clear();
    sender.SendMail(HCGain::kObjectId, HCGain::kMailId, ParaOp::kSet, c.set);
    EXPECT_EQ(g.gain->GetValue(), c.level);
    EXPECT_EQ(sender.SendMail(HCGain::kObjectId, HCGain::kMailId, ParaOp::kQuery, 0), c.level);
    EXPECT_EQ(sender.SendMail(HCGain::kObjectId, HCGain::kMailId, ParaOp::kQueryAlt, 0), c.percent);
    ASSERT_FALSE(shown.seen.empty()) << "every case changes the level";
    EXPECT_EQ(shown.seen.back(), std::make_pair(uint16_t{ParaOp::kPublish}, intptr_t{c.percent}));
  }
  shown.seen.clear();
  sender.SendMail(HCGain::kObjectId, HCGain::kMailId, ParaOp::kStepUp, 0);
  ASSERT_EQ(shown.seen.size(), 1u) << "a step publishes once";
  EXPECT_EQ(shown.seen[0].second, 2);
  EXPECT_EQ(sender.SendMail(HCGain::kObjectId, HCGain::kMailId, ParaOp::kQueryAlt, 5), 1) << "op 79 with data: the level";

  HParamValueList list;
  HMessage r = SendParaMail(*g.gain, HCGain::kMailId, ParaOp::kValueList, reinterpret_cast<intptr_t>(&list));
  ASSERT_EQ(r.result, reinterpret_cast<intptr_t>(&list));
  ASSERT_TRUE(list.entries && list.values);
  EXPECT_TRUE(list.apart);
  ASSERT_EQ(list.entries->size(), 50u);
  ASSERT_EQ(list.values->size(), 50u);
  EXPECT_EQ((*list.entries)[25], 25);
  EXPECT_EQ((*list.values)[25], 51.0f);
  EXPECT_EQ(list.values->back(), 100.0f);
}

TEST(ColourProcessingPara, TheColourGainStartsAtThePresetsLevelElseInTheMiddleOfItsRange) {
  for (const bool preset : {true, false}) {
    SCOPED_TRACE(preset);
    ColourGroup g;
    ASSERT_NE(g.gain, nullptr);
    if (preset) g.presets.values[HCGain::kMailId] = 12;
    g.gain->ResetToDefault();
    EXPECT_EQ(g.gain->GetValue(), preset ? 12 : kColourGainStartLevel);
  }
}

// A change of colour kind keeps the values of the kind left and brings
// back those of the kind entered: the kind's preset the first time (the
// value as it stands when the preset has none for the kind), what the user
// left there after. A kind's kept value is answered by the switch.
TEST(ColourProcessingPara, AColourKindChangeKeepsTheValuesLeftAndBringsBackTheKindsOwn) {
  static const int16_t kRows[6] = {7, 1, 15, 3, 23, 5};
  ColourGroup g;
  ASSERT_NE(g.kinds, nullptr);
  g.presets.kindValues[{HCGain::kMailId, 0}] = 20;
  g.presets.kindValues[{HCGain::kMailId, 1}] = 30;
  g.presets.values[HCBloodStatus::kRowsMail] = reinterpret_cast<intptr_t>(kRows);
  g.presets.values[HCBloodStatus::kMailId] = 2;
  g.Reset();
  ASSERT_EQ(g.gain->GetValue(), 20);
  ASSERT_EQ(g.scale->GetValue(), 15);
  HObject sender;
  const auto kept = [&](int32_t mail, int32_t kind) {
    return sender.SendMail(HColorPowerSwitch::kObjectId, mail, ParaOp::kQuery, kind);
  };
  EXPECT_EQ(kept(HCGain::kMailId, 2), 20) << "no preset for tissue velocity: the gain as it stood";

  sender.SendMail(HCGain::kObjectId, HCGain::kMailId, ParaOp::kSet, 25);
  g.scale->SetValue(22);
  g.kinds->SetValue(1);
  EXPECT_EQ(g.gain->GetValue(), 30) << "power starts at its preset's gain";
  EXPECT_EQ(g.scale->GetValue(), 15) << "and at its state's scale";
  EXPECT_EQ(kept(HCGain::kMailId, 0), 25) << "velocity's gain is kept";
  sender.SendMail(HCGain::kObjectId, HCGain::kMailId, ParaOp::kSet, 33);
  EXPECT_EQ(kept(HCGain::kMailId, 1), 33) << "the current kind answers the live value";
  EXPECT_EQ(kept(HCGain::kMailId, 4), 0) << "no such kind";

  g.kinds->SetValue(0);
  EXPECT_EQ(g.gain->GetValue(), 25) << "velocity's gain comes back";
  EXPECT_EQ(g.scale->GetValue(), 22) << "and its scale";
  EXPECT_EQ(g.kinds->GetPrevious(), 1);
  EXPECT_EQ(kept(HCGain::kMailId, 1), 33) << "power's is kept";
}

// The image-processing set gives the smoothing and frame correlation of its
// row; a hand-set smoothing is kept by its colour kind across a change of
// kind, and each kind's row answers its own; without rows all are 0.
TEST(ColourProcessingPara, TheIpSetGivesItsRowsValuesAndEachColourKindKeepsItsOwn) {
  // Smoothing and frame correlation of sets 1 to 8.
  static const int16_t kRows[16] = {0, 0, 1, 0, 1, 1, 2, 1, 2, 2, 3, 2, 3, 3, 4, 4};
  for (const bool rows : {true, false}) {
    SCOPED_TRACE(rows);
    ColourGroup g;
    auto* ip = dynamic_cast<HCIP*>(g.group->FindChildById(HCIP::kObjectId));
    ASSERT_NE(ip, nullptr);
    auto* smooth = dynamic_cast<HCSmooth*>(ip->FindChildById(HCSmooth::kObjectId));
    auto* frameCorr = dynamic_cast<HCFrameCorr*>(ip->FindChildById(HCFrameCorr::kObjectId));
    ASSERT_TRUE(smooth && frameCorr);
    if (rows) g.presets.values[HCIP::kRowsMail] = reinterpret_cast<intptr_t>(kRows);
    g.presets.kindValues[{HCIP::kMailId, 0}] = 4;
    g.presets.kindValues[{HCIP::kMailId, 1}] = 6;
    g.presets.values[HCIP::kMailId] = 4;
    ip->ResetToDefault();
    smooth->ResetToDefault();
    frameCorr->ResetToDefault();
    g.Reset();
    ASSERT_EQ(ip->GetValue(), 4);
    EXPECT_EQ(smooth->GetValue(), rows ? 2 : 0);
    EXPECT_EQ(frameCorr->GetValue(), rows ? 1 : 0);
    HObject sender;
    sender.SendMail(HCIP::kObjectId, HCIP::kMailId, ParaOp::kStepUp, 0);
    EXPECT_EQ(smooth->GetValue(), rows ? 2 : 0);
    EXPECT_EQ(frameCorr->GetValue(), rows ? 2 : 0);
    sender.SendMail(HCSmooth::kObjectId, HCSmooth::kMailId, ParaOp::kSet, 4);
    const auto rowValue = [&](int32_t mail, int32_t kind) {
      return sender.SendMail(HCIP::kObjectId, mail, ParaOp::kQuery, kind);
    };
    EXPECT_EQ(rowValue(HCIP::kSmoothMail, 0), 4) << "the current kind's row answers the live value";
    EXPECT_EQ(rowValue(HCIP::kSmoothMail, 1), rows ? 3 : 0) << "power's row, at its set 6";
    g.kinds->SetValue(1);
    EXPECT_EQ(ip->GetValue(), 6) << "power's own set";
    EXPECT_EQ(smooth->GetValue(), rows ? 3 : 0);
    EXPECT_EQ(frameCorr->GetValue(), rows ? 2 : 0);
    g.kinds->SetValue(0);
    EXPECT_EQ(ip->GetValue(), 5);
    EXPECT_EQ(smooth->GetValue(), 4) << "the hand-set smoothing comes back with its kind";
    EXPECT_EQ(frameCorr->GetValue(), rows ? 2 : 0);
  }
}

// The colour priority starts at the preset's (else in the upper part of its
// range, where flow shows over all but bright tissue), wraps in its steps,
// is announced for the images at every change and again when the exam mode
// they show changes, and each colour kind keeps its own.
TEST(ColourProcessingPara, ThePriorityIsAnnouncedAtEveryChangeAndKeptPerColourKind) {
  struct Case {
    bool preset;
    int32_t start;
  };
  for (const Case& c : {Case{true, 3}, Case{false, HCPriority::kStartValue}}) {
    SCOPED_TRACE(c.preset);
    ColourGroup g;
    auto* priority = dynamic_cast<HCPriority*>(g.group->FindChildById(HCPriority::kObjectId));
    ASSERT_NE(priority, nullptr);
    if (c.preset) g.presets.kindValues[{HCPriority::kMailId, 0}] = g.presets.values[HCPriority::kMailId] = 3;
    priority->ResetToDefault();
    g.Reset();
    EXPECT_EQ(priority->GetValue(), c.start);
    PublishTap shown(HCPriority::kTargetMailId);
    HObject sender;
    sender.SendMail(HCPriority::kObjectId, HCPriority::kMailId, ParaOp::kSet, HCPriority::kTop);
    EXPECT_EQ(sender.SendMail(HCPriority::kObjectId, HCPriority::kMailId, ParaOp::kStepUp, 0), 0) << "wraps";
    ASSERT_EQ(shown.seen.size(), 2u);
    EXPECT_EQ(shown.seen.back(), std::make_pair(uint16_t{ParaOp::kPublish}, intptr_t{0}));
    HDataParameter examMode(&g.root, BE_EXAM_MODE_ID);
    examMode.Configure(25054, 0, 49, 0, 1, false, 0);
    examMode.SetValue(4);
    ASSERT_EQ(shown.seen.size(), 3u) << "another exam mode shown: the priority again";
    EXPECT_EQ(shown.seen.back().second, 0);
    // Power starts at its own (the value as it stands without a preset);
    // velocity's comes back.
    sender.SendMail(HCPriority::kObjectId, HCPriority::kMailId, ParaOp::kSet, 6);
    g.kinds->SetValue(1);
    EXPECT_EQ(priority->GetValue(), c.start);
    g.kinds->SetValue(0);
    EXPECT_EQ(priority->GetValue(), 6);
  }
}

// The kind follows the front end's colour mode: the B image's kind, else
// the M image's; with neither on it stays.
TEST(ColourProcessingPara, TheColourKindFollowsTheFrontEndsColourMode) {
  ColourGroup g;
  ASSERT_NE(g.kinds, nullptr);
  auto* mode = new HFeColorMode(&g.root);
  g.Reset();
  mode->ResetToDefault();
  HObject sender;
  const auto setModes = [&](int32_t b, int32_t m) {
    int32_t record[4] = {-1, b, -1, m};
    sender.SendMail(HFeColorMode::kObjectId, ColorModeMail::kBlock, ParaOp::kSet, reinterpret_cast<intptr_t>(record));
  };
  struct Case {
    int32_t b, m, kind;
  };
  for (const Case& c : {Case{2, 0, 1}, Case{4, 0, 3}, Case{0, 0, 3}, Case{0, 3, 2}, Case{1, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << "B " << c.b << " M " << c.m);
    setModes(c.b, c.m);
    EXPECT_EQ(g.kinds->GetValue(), c.kind);
  }
}

// Power's dynamic range: the preset's within 10..70 (a preset without one,
// or holding 0, starts at the stored map's own spread), steps of 5 that
// wrap, each announced; velocity and power keep one value, the tissue
// kinds another.
TEST(ColourProcessingPara, ThePowerDynamicRangeStartsAtItsPresetStepsByFiveAndIsSharedByFlowsKinds) {
  struct Case {
    const char* name;
    bool preset;
    intptr_t value;
    int32_t start;
  };
  for (const Case& c : {Case{"preset 35", true, 35, 35}, Case{"no preset", false, 0, HCPowerDynamic::kStartValue},
                        Case{"preset 0", true, 0, HCPowerDynamic::kStartValue}}) {
    SCOPED_TRACE(c.name);
    ColourGroup g;
    auto* range = dynamic_cast<HCPowerDynamic*>(g.group->FindChildById(HCPowerDynamic::kObjectId));
    ASSERT_NE(range, nullptr);
    if (c.preset) g.presets.values[HCPowerDynamic::kMailId] = c.value;
    range->ResetToDefault();
    g.Reset();
    EXPECT_EQ(range->GetValue(), c.start);
    PublishTap shown(HCPowerDynamic::kTargetMailId);
    HObject sender;
    const auto step = [&](uint8_t op) {
      return sender.SendMail(HCPowerDynamic::kObjectId, HCPowerDynamic::kMailId, op, 0);
    };
    sender.SendMail(HCPowerDynamic::kObjectId, HCPowerDynamic::kMailId, ParaOp::kSet, 60);
    EXPECT_EQ(step(ParaOp::kStepUp), 65);
    EXPECT_EQ(step(ParaOp::kStepUp), 70);
    EXPECT_EQ(step(ParaOp::kStepUp), 10) << "wraps";
    EXPECT_EQ(step(ParaOp::kStepDown), 70);
    ASSERT_EQ(shown.seen.size(), 5u);
    EXPECT_EQ(shown.seen.back(), std::make_pair(uint16_t{ParaOp::kPublish}, intptr_t{70}));
    sender.SendMail(HCPowerDynamic::kObjectId, HCPowerDynamic::kMailId, ParaOp::kSet, 25);
    g.kinds->SetValue(1);
    EXPECT_EQ(range->GetValue(), 25) << "power keeps velocity's";
    g.kinds->SetValue(2);
    EXPECT_EQ(range->GetValue(), c.start) << "the tissue kinds' own";
    g.kinds->SetValue(0);
    EXPECT_EQ(range->GetValue(), 25);
  }
}

// "B/C Wide" holds only where B and the colour box share their lines: on
// (from the preset), it is in force in those scan modes alone and follows
// each change of the scan mode without being switched; off, in none. Only
// the switching is announced. The colour TEQ entry takes no op of its own
// mail and announces nothing.
TEST(ColourProcessingPara, SameWidthIsInForceOnlyWhereBAndTheBoxShareTheirLines) {
  ScanModeAnswer scanMode;
  scanMode.code = 8;
  ColourGroup g;
  auto* same = dynamic_cast<HBCSameWidth*>(g.group->FindChildById(HBCSameWidth::kObjectId));
  ASSERT_NE(same, nullptr);
  HObject sender;
  const auto send = [&](int32_t object, int32_t mail, uint8_t op) { return sender.SendMail(object, mail, op, 0); };
  const auto inForce = [&] { return send(HBCSameWidth::kObjectId, HBCSameWidth::kInForceMail, ParaOp::kQuery); };
  same->ResetToDefault();
  EXPECT_EQ(same->GetValue(), 0) << "off without a preset";
  g.presets.values[HBCSameWidth::kMailId] = 1;
  same->ResetToDefault();
  ASSERT_EQ(same->GetValue(), 1);
  PublishTap shown(HBCSameWidth::kTargetMailId);
  constexpr int32_t kShared[] = {2, 3, 8, 10, 13, 18};
  for (intptr_t code = 0; code <= 20; ++code) {
    scanMode.code = code;
    send(HBCSameWidth::kObjectId, HBCSameWidth::kMailId, ParaOp::kRecalculate);
    EXPECT_EQ(inForce(), std::ranges::count(kShared, code)) << "scan mode " << code;
  }
  EXPECT_TRUE(shown.seen.empty()) << "a scan mode announces no switch";
  scanMode.code = 10;
  send(HBCSameWidth::kObjectId, HBCSameWidth::kMailId, ParaOp::kRecalculate);
  ASSERT_EQ(inForce(), 1);
  send(HBCSameWidth::kObjectId, HBCSameWidth::kMailId, ParaOp::kOff);
  EXPECT_EQ(inForce(), 0);
  send(HBCSameWidth::kObjectId, HBCSameWidth::kMailId, ParaOp::kToggle);
  EXPECT_EQ(inForce(), 1);
  EXPECT_EQ(shown.seen, (std::vector<std::pair<uint16_t, intptr_t>>{{ParaOp::kPublish, 0}, {ParaOp::kPublish, 1}}));

  PublishTap teq(HCTeq::kTargetMailId);
  ASSERT_NE(g.group->FindChildById(HCTeq::kObjectId), nullptr);
  for (uint8_t op : {ParaOp::kStepUp, ParaOp::kSet, ParaOp::kOn, ParaOp::kToggle, ParaOp::kQuery, ParaOp::kReset,
                     ParaOp::kApply, ParaOp::kValueList})
    EXPECT_EQ(SendParaMail(*g.group->FindChildById(HCTeq::kObjectId), HCTeq::kMailId, op, 0).result, -777)
        << "op " << int{op};
  EXPECT_TRUE(teq.seen.empty());
}

}  // namespace
