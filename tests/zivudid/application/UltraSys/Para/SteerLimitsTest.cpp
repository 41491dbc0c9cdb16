// The colour box's and the spectrum's steering on the simulated linear
// probe: values off the step's grid go to their side, and the scan zoom
// over a colour box narrows the box's steering to B's three positions,
// taking a steer the new limits leave out to the nearest end on its side
// through the steering control, which the box's changes then reach for the
// B steering too.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ParaTestSupport.h"
#include "zivudid/application/UltraSys/FeCalc/FeProbeFixture.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Para/HBScanPara.h"
#include "zivudid/application/UltraSys/Para/HScanZoom.h"
#include "zivudid/application/UltraSys/Para/HSteerPara.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/preset/HPresetIds.h"

namespace {

// The steering control: logs what reaches it and sets the colour and PW
// steers as the real one does.
class SteerCtrl : public HObject {
 public:
  SteerCtrl() : HObject(nullptr, SteerHandOver::kSteerCtrl) {}
  void OnMail(HMessage& r) override {
    sent.emplace_back(r.mailId, static_cast<int32_t>(r.data));
    if (r.mailId == HCSteer::kMailId) r.result = SendMail(HCSteer::kObjectId, r.mailId, r.param, r.data);
    if (r.mailId == HPwSteer::kMailId) r.result = SendMail(HPwSteer::kObjectId, r.mailId, r.param, r.data);
  }
  std::vector<std::pair<int32_t, int32_t>> sent;
};

class SteerLimits : public FeProbeFixture {
 protected:
  void SetUp() override {
    FeProbeFixture::SetUp();
    ASSERT_EQ(HFeParamFacade::GetProbeType(), 0);
    colour.ResetToDefault();
    pw.ResetToDefault();
    ctrl.sent.clear();
  }
  intptr_t Colour(uint8_t op = ParaOp::kQuery, intptr_t data = 0) {
    return SendParaMail(colour, HCSteer::kMailId, op, data).result;
  }
  intptr_t Pw(uint8_t op = ParaOp::kQuery, intptr_t data = 0) { return SendParaMail(pw, HPwSteer::kMailId, op, data).result; }
  ChangeWatch parent;
  HCSteer& colour = *new HCSteer(&parent);
  HPwSteer& pw = *new HPwSteer(&parent);
  ValueAnswer zoom{HScanZoom::kObjectId, HScanZoom::kMailId};
  ScanModeAnswer scanMode;
  ValueAnswer independent{SYSTEM_STORE_ID, SteerHandOver::kIndependentSetting};
  SteerCtrl ctrl;
  FakePresetProxy preset;

  struct Narrowing {
    const char* what;
    bool zoomOn;
    int32_t scanMode;
    bool independent;
    int32_t before;
    int32_t maximum, after;
    // Whether the new value reaches the steering control under the
    // steer's own mail, or is taken at once.
    bool viaCtrl;
  };
  // Steers from before with the zoom off, then takes the row's zoom, scan
  // mode and setting; the front end fires to the new value's side.
  void CheckNarrowing(HSteerPara& steer, int32_t mail, const int32_t& level, const Narrowing& c) {
    const auto ask = [&](uint8_t op, intptr_t data = 0) { return SendParaMail(steer, mail, op, data).result; };
    zoom.value = 0;
    scanMode.code = 0;
    independent.value = 0;
    steer.Recalculate();
    ask(ParaOp::kSet, c.before);
    ASSERT_EQ(ask(ParaOp::kQuery), c.before);
    ctrl.sent.clear();
    zoom.value = c.zoomOn;
    scanMode.code = c.scanMode;
    independent.value = c.independent;
    steer.Recalculate();
    EXPECT_EQ(ask(ParaOp::kMaximum), c.maximum);
    EXPECT_EQ(ask(ParaOp::kMinimum), -c.maximum);
    EXPECT_EQ(ask(ParaOp::kQuery), c.after);
    const bool sentToCtrl = !ctrl.sent.empty() && ctrl.sent.front() == std::make_pair(mail, c.after);
    EXPECT_EQ(sentToCtrl, c.viaCtrl);
    EXPECT_EQ(level, c.after < 0 ? 0 : c.after > 0 ? 2 : 1);
  }
};

TEST_F(SteerLimits, AValueOffTheGridGoesToItsSideAndPastAnEndWrapsRound) {
  struct Case {
    int32_t set, stored;
  };
  const Case cases[] = {
      {1, 2}, {-1, -2}, {0, 0}, {2, 2}, {-2, -2},
      {3, -2},  // past the right end, round to the left
      {-3, 2},
  };
  for (const Case& c : cases) {
    Colour(ParaOp::kSet, 0);
    Pw(ParaOp::kSet, 0);
    Colour(ParaOp::kSet, c.set);
    Pw(ParaOp::kSet, c.set);
    EXPECT_EQ(Colour(), c.stored) << "colour set to " << c.set;
    EXPECT_EQ(Pw(), c.stored) << "PW set to " << c.set;
  }
  EXPECT_EQ(HSteerPara::OnGrid(3, -2, 2, 2, false), 2) << "without the wrap, the end on its side";
  EXPECT_EQ(HSteerPara::OnGrid(-1, -1, 1, 2, false), -1) << "on the narrowed grid";
}

TEST_F(SteerLimits, TheZoomOverAColourBoxNarrowsTheBoxsSteeringToBsThreePositions) {
  const Narrowing cases[] = {
      {"zoom off", false, 8, false, 2, 2, 2, false},
      {"zoom on in B alone", true, 0, false, 2, 2, 2, false},
      {"zoom on in PW alone", true, 5, false, -2, 2, -2, false},
      {"B with colour", true, 8, false, 2, 1, 1, true},
      {"B with power", true, 2, false, -2, 1, -1, true},
      {"PW with colour", true, 10, false, 2, 1, 1, true},
      {"the mode with colour's second set", true, 18, false, -2, 1, -1, true},
      {"straight stays straight", true, 8, false, 0, 1, 0, false},
      {"the steers kept apart: taken at once", true, 8, true, 2, 1, 1, false},
  };
  for (const Narrowing& c : cases) {
    SCOPED_TRACE(c.what);
    CheckNarrowing(colour, HCSteer::kMailId, info.C_SteerLevel, c);
    // The spectrum narrows with the box unless the setting keeps the two
    // apart.
    pw.Recalculate();
    EXPECT_EQ(Pw(ParaOp::kMaximum), c.independent ? 2 : c.maximum);
  }
}

TEST_F(SteerLimits, ZoomedOverTheBoxItsStepsGoRoundBsPositionsAndTheBSteeringFollows) {
  zoom.value = 1;
  scanMode.code = 8;
  colour.Recalculate();
  ctrl.sent.clear();
  Colour(ParaOp::kStepUp);
  // 0 + 2 passes the right end of -1..1: round to the left.
  EXPECT_EQ(Colour(), -1);
  EXPECT_EQ(info.C_SteerLevel, 0);
  EXPECT_EQ(Colour(ParaOp::kQueryAlt), HFeParamFacade::GetCSteerAngle(-2)) << "the left angle";
  Colour(ParaOp::kStepUp);
  EXPECT_EQ(Colour(), 1);
  EXPECT_EQ(info.C_SteerLevel, 2);
  EXPECT_EQ(Colour(ParaOp::kQueryAlt), HFeParamFacade::GetCSteerAngle(2)) << "the right angle";
  const std::vector<std::pair<int32_t, int32_t>> toB = {{HBSteer::kMailId, -1}, {HBSteer::kMailId, 1}};
  EXPECT_EQ(ctrl.sent, toB) << "the B steering follows each change";

  // Out of the zoom the box steers on its own again, on its own grid: 1
  // lies off -2, 0, 2 and goes to its side.
  zoom.value = 0;
  ctrl.sent.clear();
  colour.Recalculate();
  EXPECT_EQ(Colour(), 2);
  const std::vector<std::pair<int32_t, int32_t>> alone = {{HCSteer::kMailId, 2}};
  EXPECT_EQ(ctrl.sent, alone) << "through the control, and the B steering no longer follows";
}

TEST_F(SteerLimits, UnderTheZoomOverAColourBoxTheSpectrumSteersWithinBsThreePositions) {
  const Narrowing cases[] = {
      {"zoom off", false, 10, false, 2, 2, 2, false},
      {"zoom on in PW alone", true, 5, false, 2, 2, 2, false},
      {"PW with colour", true, 10, false, 2, 1, 1, true},
      {"PW with colour, steered left", true, 10, false, -2, 1, -1, true},
      {"the box's other mode", true, 8, false, -2, 1, -1, true},
      {"straight stays straight", true, 10, false, 0, 1, 0, false},
      {"the steers kept apart: its own three positions", true, 10, true, 2, 2, 2, false},
  };
  for (const Narrowing& c : cases) {
    SCOPED_TRACE(c.what);
    CheckNarrowing(pw, HPwSteer::kMailId, info.PW_SteerLevel, c);
  }

  // Zoomed, the steps go round -1 and 1 and fire to the ends' sides.
  zoom.value = 1;
  scanMode.code = 10;
  independent.value = 0;
  pw.Recalculate();
  Pw(ParaOp::kSet, 0);
  Pw(ParaOp::kStepUp);
  EXPECT_EQ(Pw(), -1);
  EXPECT_EQ(info.PW_SteerLevel, 0);
  EXPECT_EQ(Pw(ParaOp::kQueryAlt), HFeParamFacade::GetPwSteerAngle(-2)) << "the left angle";
  Pw(ParaOp::kStepUp);
  EXPECT_EQ(Pw(), 1);
  EXPECT_EQ(info.PW_SteerLevel, 2);
  EXPECT_EQ(Pw(ParaOp::kQueryAlt), HFeParamFacade::GetPwSteerAngle(2)) << "the right angle";
  // Out of the zoom, 1 lies off -2, 0, 2 and goes to its side.
  zoom.value = 0;
  pw.Recalculate();
  EXPECT_EQ(Pw(), 2);
}

TEST_F(SteerLimits, TheBoxStartsWhereTheSpectrumsPresetSteersUnlessTheSettingKeepsThemApart) {
  constexpr int32_t kNone = 99;
  struct Case {
    const char* what;
    int32_t presetBox, presetPw;
    bool independent;
    int32_t box, spectrum;
  };
  const Case cases[] = {
      {"together: the spectrum's", -2, 2, false, 2, 2},
      {"apart: the box's own", -2, 2, true, -2, 2},
      {"no spectrum's: the box's own", -2, kNone, false, -2, 0},
      {"neither: straight", kNone, kNone, false, 0, 0},
      {"off the grid goes to its side", 0, 1, false, 2, 2},
      {"past the end stops there", 0, -3, false, -2, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    preset.values.clear();
    if (c.presetBox != kNone) preset.values[HCSteer::kMailId] = c.presetBox;
    if (c.presetPw != kNone) preset.values[HPwSteer::kMailId] = c.presetPw;
    independent.value = c.independent;
    colour.ResetToDefault();
    pw.ResetToDefault();
    EXPECT_EQ(Colour(), c.box);
    EXPECT_EQ(Pw(), c.spectrum);
    EXPECT_EQ(Colour(ParaOp::kMaximum), 2);
    EXPECT_EQ(info.C_SteerLevel, c.box < 0 ? 0 : c.box > 0 ? 2 : 1) << "the front end steers the box there";
  }
}

}  // namespace
