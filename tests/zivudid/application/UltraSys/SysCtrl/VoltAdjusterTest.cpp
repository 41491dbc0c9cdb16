// The power board's transmit rails: the voltages each scan mode takes from
// the probe's voltage pairs at a power level, never above the pair; the
// command the board gets (millivolts, its top limit, the flags); the help
// bar's service text; the console's direct values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/kernel/HObject.h"
#include "src/kernel/HResManager.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/UltraSys/SysCtrl/HVoltAdjuster.h"
#include "zivudid/application/periapp/BatMonitor/HKT30MonitorCtr.h"

namespace {

class HelpBar : public HObject {
 public:
  HelpBar() : HObject(nullptr, HELP_BAR_MANAGER_ID) {}
  void OnMail(HMessage& record) override {
    if (record.mailId == RES_MAIL_APPLY) shown.emplace_back(reinterpret_cast<const char*>(record.data));
    if (record.mailId == RES_MAIL_RELEASE) shown.emplace_back("(cleared)");
  }
  std::vector<std::string> shown;
};

// What the board takes: both groups within its bounds.
bool BoardTakes(const HPhvCommand& c) {
  uint32_t units[4];
  return HKT30MonitorCtr::PhvGroupInRange(c.volts, c.flags[0], units) &&
         HKT30MonitorCtr::PhvGroupInRange(c.limits, c.flags[0], units);
}

class VoltAdjuster : public testing::Test {
 protected:
  void SetUp() override {
    HVoltAdjuster::SetBoard([this](const HPhvCommand& c) {
      sent.push_back(c);
      return BoardTakes(c);
    });
  }
  void TearDown() override {
    HVoltAdjuster::SetBoard(nullptr);
    HVoltDisplay::GetInstance().displayOn = false;
    HVoltDisplay::GetInstance().sendOn = true;
  }
  HVoltAdjuster& adjuster = HVoltAdjuster::GetInstance();
  std::vector<HPhvCommand> sent;
  HelpBar bar;
};

// B byte 0 50, byte 1 60; colour 45, 70; Zivudid 55, 58.
const HVoltAdjuster::Pairs kPairs{{50, 60}, {45, 70}, {55, 58}};

TEST_F(VoltAdjuster, EachModeTakesItsPairsAndThePowerRampsFrom20VoltsToThePair) {
  const struct {
    int32_t mode, level;
    HVoltAdjuster::Pairs pairs;
    float v1, v2;
  } cases[] = {
      {0, 15, kPairs, 60, 50},
      {0, 0, kPairs, 20, 20},
      {0, 7, kPairs, 40.0f * 7 / 15 + 20, 30.0f * 7 / 15 + 20},
      {9, 15, kPairs, 60, 50},
      {5, 15, kPairs, 58, 55},
      {4, 15, kPairs, 58, 55},
      {7, 15, kPairs, 58, 50},    // the smaller of B and Zivudid for rail 1
      {8, 15, kPairs, 60, 45},    // the smaller of B and colour for rail 2
      {10, 15, kPairs, 58, 45},   // both
      {2, 15, kPairs, 0, 0},      // no pair: no voltage
      {2, 0, kPairs, 0, 0},       // not the ramp's 20 V either
      // A pair below 20 V: the ramp would drive the rail above it.
      {0, 0, {{12, 0}, {}, {}}, 0, 12},
      {0, 15, {{12, 0}, {}, {}}, 0, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", level " << c.level);
    adjuster.Compute(c.mode, c.level, c.pairs);
    const HVoltRecord& r = adjuster.Record();
    EXPECT_FLOAT_EQ(r.volts[0], c.v1);
    EXPECT_FLOAT_EQ(r.volts[1], c.v2);
    EXPECT_EQ(r.volts[2], 0.0f);
    EXPECT_EQ(r.volts[3], 0.0f);
    EXPECT_LE(r.volts[0], r.raw[0]);
    EXPECT_LE(r.volts[1], r.raw[1]);
  }
}

TEST_F(VoltAdjuster, TheBoardGetsMillivoltsUnderItsTopAndTheHelpBarFollowsTheDisplaySwitch) {
  adjuster.Compute(0, 7, kPairs);
  ASSERT_TRUE(adjuster.Apply());
  ASSERT_EQ(sent.size(), 1u);
  const HPhvCommand& c = sent[0];
  EXPECT_EQ(std::vector<int32_t>(c.volts, c.volts + 4), (std::vector<int32_t>{38666, 34000, 5000, 5000}));
  // The record's 90 V would be refused by a board that takes up to 80 V,
  // and so would a limit of 0 beside a set one.
  EXPECT_EQ(std::vector<int32_t>(c.limits, c.limits + 4), (std::vector<int32_t>{80000, 80000, 80000, 80000}));
  EXPECT_EQ(std::vector<uint8_t>(c.flags, c.flags + 4), (std::vector<uint8_t>{1, 1, 1, 0}));
  EXPECT_TRUE(bar.shown.empty()) << "the display is off and showed nothing: the bar is left to others";

  adjuster.SetDebugDisplay(true);
  adjuster.Compute(10, 15, kPairs);
  adjuster.Apply();
  adjuster.SetDebugDisplay(false);
  adjuster.Apply();
  EXPECT_EQ(bar.shown, (std::vector<std::string>{"v1=NULL38.6667,v2=NULL34,v3=NULL0,v4=NULL0,prf:B0,C0,D0",
                                                 "v1=NULL58,v2=NULL45,v3=NULL0,v4=NULL0,prf:B0,C0,D0",
                                                 "(cleared)"}));

  bar.shown.clear();
  sent.clear();
  adjuster.SetAutomatic(false);
  EXPECT_FALSE(adjuster.Apply());
  EXPECT_TRUE(sent.empty()) << "sending is off";
  EXPECT_TRUE(bar.shown.empty());
}

// A probe whose pairs drive rail 1 (byte 1 set) switches the board's set
// group on, and the board then takes it only with rails 3 and 4 at its
// least: sent as 0 they would have the whole command refused and the rails
// left where they were. With rail 1 off the command is as it always was.
TEST_F(VoltAdjuster, APairThatDrivesRail1GetsACommandTheBoardTakes) {
  const struct {
    int32_t mode, level;
    HVoltAdjuster::Pairs pairs;
    std::vector<int32_t> volts;
  } cases[] = {
      {0, 15, kPairs, {60000, 50000, 5000, 5000}},
      {0, 0, kPairs, {20000, 20000, 5000, 5000}},
      {10, 15, kPairs, {58000, 45000, 5000, 5000}},
      {5, 15, kPairs, {58000, 55000, 5000, 5000}},
      {0, 15, {{50, 0}, {}, {}}, {0, 50000, 0, 0}},  // rail 1 off
      {0, 0, {{12, 0}, {}, {}}, {0, 12000, 0, 0}},
      {2, 15, kPairs, {0, 0, 0, 0}},  // no pair in the mode
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", level " << c.level << ", byte 1 " << int(c.pairs.b[1]));
    sent.clear();
    adjuster.Compute(c.mode, c.level, c.pairs);
    EXPECT_TRUE(adjuster.Apply()) << "the board took the command";
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(std::vector<int32_t>(sent[0].volts, sent[0].volts + 4), c.volts);
    EXPECT_EQ(adjuster.Record().volts[2], 0.0f) << "the rails carry nothing of their own";
    EXPECT_EQ(adjuster.Record().volts[3], 0.0f);
  }
}

// The console's values go to the board at once, even with sending off; a
// value outside the mode's range keeps the computed voltage with the pair
// as its limit; the computed voltages stay as they were.
TEST_F(VoltAdjuster, TheConsolesValuesInTheirRangeGoToTheBoardAndTheOthersKeepTheComputedOnes) {
  adjuster.Compute(0, 15, kPairs);
  adjuster.SetAutomatic(false);
  const struct {
    bool cw;
    float in[4];
    float out[4];
    int32_t limits[4];
    uint8_t flag;
  } steps[] = {
      {false, {40, 40, 20, 20}, {40, 40, 20, 20}, {80000, 80000, 80000, 80000}, 1},
      {false, {12, 81, 4.5f, 30}, {60, 50, 0, 30}, {60000, 50000, 0, 80000}, 1},
      {false, {13, 80, 5, 80}, {13, 80, 5, 80}, {80000, 80000, 80000, 80000}, 1},
      {true, {3, 5, 2, 6}, {3, 5, 2, 0}, {5000, 5000, 5000, 0}, 0},
      {true, {1.5f, 40, 5, 2}, {60, 50, 5, 2}, {60000, 50000, 5000, 5000}, 0},
  };
  for (const auto& st : steps) {
    SCOPED_TRACE(testing::Message() << st.in[0] << " " << st.in[1] << " " << st.in[2] << " " << st.in[3]);
    sent.clear();
    float out[4];
    adjuster.SetVolts(st.in, st.cw, out);
    ASSERT_EQ(sent.size(), 1u);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(out[i], st.out[i]) << i;
      EXPECT_EQ(sent[0].volts[i], static_cast<int32_t>(st.out[i] * 1000)) << i;
      EXPECT_EQ(sent[0].limits[i], st.limits[i]) << i;
    }
    EXPECT_EQ(sent[0].flags[0], st.flag);
  }
  EXPECT_EQ(adjuster.Record().volts[0], 60.0f);
  EXPECT_EQ(adjuster.Record().volts[1], 50.0f);
}

}  // namespace
