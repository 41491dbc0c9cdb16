// The steering linkages on the simulated linear probe: a colour steering
// turn moves the colour box sideways so that its middle stays over the same
// tissue, a PW steering turn moves the Zivudid line and puts the gate where
// the newly steered line reaches the old depth; neither moves while a full
// restore has them off, nor when what they carry is tied elsewhere.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "ParaTestSupport.h"
#include "zivudid/application/UltraSys/FeCalc/FeProbeFixture.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Para/HCScanPara.h"
#include "zivudid/application/UltraSys/Para/HParaCtrl.h"
#include "zivudid/application/UltraSys/Para/HSteerPara.h"
#include "zivudid/application/UltraSys/Para/HStrEmitRangeLinkage.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"

namespace {

TEST(SteerLinkageGeometry, TheShiftKeepsAPointAtItsDepthOverTheSameTissue) {
  struct Case {
    int32_t from, to;
    double depthMm, lineMm, lines;
  };
  const double t10 = std::tan(10.0 * M_PI / 180.0);
  const Case cases[] = {
      {0, 10, 30, 0.3, -t10 * 100},          // turning right moves the start left
      {10, 0, 30, 0.3, t10 * 100},           // and back
      {-10, 10, 30, 0.3, -2 * t10 * 100},    // through straight: twice
      {10, 10, 30, 0.3, 0},                  // no turn
      {0, 10, 60, 0.6, -t10 * 100},          // deeper on wider lines: the same lines
      {0, 10, 30, 0, 0},                     // no line distance known yet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to << " at " << c.depthMm << " mm");
    EXPECT_NEAR(SteerLinkage::ShiftLines(c.from, c.to, c.depthMm, c.lineMm), c.lines, 1e-9);
  }
  // Along the new line to the same depth.
  EXPECT_NEAR(SteerLinkage::AlongNewLine(4.0f, 0, 20), 4.0 / std::cos(20.0 * M_PI / 180.0), 1e-5);
  EXPECT_NEAR(SteerLinkage::DepthMm(SteerLinkage::AlongNewLine(3.0f, 12, -20), -20), 30.0 * std::cos(12 * M_PI / 180),
              1e-4);
}

// The colour box's owner as far as the PW linkage asks it: the link kind,
// the Zivudid line (sixteenths) and the gate centre (cm), which it sets.
class FakeBoxOwner : public HObject {
 public:
  FakeBoxOwner() : HObject(nullptr, HPwStrEmitRangeLinkage::kBoxOwnerId) {}
  void OnMail(HMessage& r) override {
    const uint8_t op = r.param & 0xFF;
    if (r.mailId == HPwStrEmitRangeLinkage::kLinkKindMail) r.result = kind;
    if (r.mailId == HPwStrEmitRangeLinkage::kDLineMail) {
      if (op == ParaOp::kSet) line = static_cast<int32_t>(r.data);
      r.result = line;
    }
    if (r.mailId == HPwStrEmitRangeLinkage::kGateMail) {
      if (op == ParaOp::kSet) gate = *reinterpret_cast<const float*>(r.data);
      r.result = reinterpret_cast<intptr_t>(&gate);
    }
  }
  int32_t kind = 0, line = 64 * 16;
  float gate = 3.0f;
};

class SteerLinkage_ : public FeProbeFixture {
 protected:
  void SetUp() override {
    FeProbeFixture::SetUp();
    ctrl = std::make_unique<HParaCtrl>(nullptr);
    info.B_LineDistanceCode = 1024;  // a line on every element
    ASSERT_GT(HFeParamFacade::GetBLineSpacing(), 0.0f);
    lines = new HCDispLineRange(&owner);
    lines->SetBounds(0, 127);
    points = new HCDispPointRange(&owner);
    points->SetBounds(0, 479, 0.2f, 0);
    lines->SetValue(HCDispLineRange::Pack(40, 60));
    points->SetValue(HCDispPointRange::Pack(100, 200));  // its middle at 30 mm
    colour = dynamic_cast<HStrEmitRangeLinkage*>(FindObjectById(HCStrEmitRangeLinkage::kObjectId));
    pw = dynamic_cast<HStrEmitRangeLinkage*>(FindObjectById(HPwStrEmitRangeLinkage::kObjectId));
    ASSERT_TRUE(colour && pw) << "the controller makes both";
    for (HStrEmitRangeLinkage* l : {colour, pw}) l->Init();
  }
  void TearDown() override {
    ctrl.reset();
    FeProbeFixture::TearDown();
  }
  void SetSteer(int32_t object, int32_t mail, int32_t code) { sender.SendMail(object, mail, ParaOp::kSet, code); }
  // The box's first line after a colour turn from straight to 2.
  static float ColourShift(double depthMm) {
    const double lines = SteerLinkage::ShiftLines(HFeParamFacade::GetCSteerAngle(0), HFeParamFacade::GetCSteerAngle(2),
                                                  depthMm, HFeParamFacade::GetBLineSpacing());
    return static_cast<float>(std::trunc(lines * 16) / 16);
  }

  std::unique_ptr<HParaCtrl> ctrl;
  HObject owner{nullptr, HObject::AutoId{}};
  HObject sender{nullptr, HObject::AutoId{}};
  HCDispLineRange* lines = nullptr;
  HCDispPointRange* points = nullptr;
  HStrEmitRangeLinkage* colour = nullptr;
  HStrEmitRangeLinkage* pw = nullptr;
  FakeBoxOwner box;
};

TEST_F(SteerLinkage_, AColourTurnMovesTheBoxOverTheSameTissueAndBack) {
  ASSERT_NE(HFeParamFacade::GetCSteerAngle(2), 0) << "the linear probe steers its colour lines";
  const float shift = ColourShift(30);
  ASSERT_GT(std::fabs(shift), 1.0f);
  SetSteer(HCSteer::kObjectId, HCSteer::kMailId, 2);
  EXPECT_FLOAT_EQ(lines->First(), 40 + shift);
  EXPECT_FLOAT_EQ(lines->Last(), 60 + shift) << "the box keeps its width";
  EXPECT_EQ(points->First(), 100) << "and its depth";
  EXPECT_EQ(colour->GetPreviousAngle(), HFeParamFacade::GetCSteerAngle(2));
  SetSteer(HCSteer::kObjectId, HCSteer::kMailId, 0);
  EXPECT_NEAR(lines->First(), 40, 1.0 / 16 + 1e-4) << "straight again, the box comes back";
}

TEST_F(SteerLinkage_, NothingFollowsWhileOffOrWhatTheSteeringCarriesIsTiedElsewhere) {
  struct Case {
    const char* name;
    bool disabled, sameWidth;
    int32_t kind;
  };
  const Case cases[] = {{"a restore under way", true, false, 0},
                        {"the box as wide as B", false, true, 0},
                        {"the line tied to the box alone", false, false, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetSteer(HCSteer::kObjectId, HCSteer::kMailId, 0);
    SetSteer(HPwSteer::kObjectId, HPwSteer::kMailId, 0);
    for (HStrEmitRangeLinkage* l : {colour, pw}) l->Init();
    lines->SetValue(HCDispLineRange::Pack(40, 60));
    box.line = 64 * 16;
    box.gate = 3.0f;
    if (c.disabled)
      for (HStrEmitRangeLinkage* l : {colour, pw}) l->Disable();
    sender.SendMail(HCStrEmitRangeLinkage::kSameWidthId, HCStrEmitRangeLinkage::kSameWidthMail, ParaOp::kSet,
                    c.sameWidth ? 1 : 0);
    box.kind = c.kind;
    SetSteer(HCSteer::kObjectId, HCSteer::kMailId, 2);
    SetSteer(HPwSteer::kObjectId, HPwSteer::kMailId, 2);
    const bool colourStays = c.disabled || c.sameWidth, pwStays = c.disabled || c.kind == 2;
    EXPECT_EQ(lines->First() == 40, colourStays) << "the colour box";
    EXPECT_EQ(box.line == 64 * 16 && box.gate == 3.0f, pwStays) << "the line and the gate";
  }
}

TEST_F(SteerLinkage_, APwTurnMovesTheLineAndPutsTheGateAtTheSameDepth) {
  const int32_t from = HFeParamFacade::GetPwSteerAngle(0), to = HFeParamFacade::GetPwSteerAngle(-2);
  ASSERT_NE(to, from) << "the linear probe steers its spectrum";
  SetSteer(HPwSteer::kObjectId, HPwSteer::kMailId, -2);
  EXPECT_NEAR(box.gate, 3.0 / std::cos(to * M_PI / 180.0), 1e-5);
  const double shift = SteerLinkage::ShiftLines(from, to, 30.0, HFeParamFacade::GetBLineSpacing());
  EXPECT_EQ(box.line, static_cast<int32_t>((64 + shift) * 16));
  EXPECT_NE(box.line, 64 * 16);
  // A line near the first cannot go before it.
  box.line = 16;
  SetSteer(HPwSteer::kObjectId, HPwSteer::kMailId, 2);
  EXPECT_EQ(box.line, 0);
}

}  // namespace
