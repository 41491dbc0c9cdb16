// The B steering and the trapezoid view in the parameter tree on the
// simulated linear probe: the view holds the lines straight and gives the
// steering back, a steering step leaves the view, both reach the front end,
// and a phased array has neither.
#include <gtest/gtest.h>

#include <memory>

#include "ParaTestSupport.h"
#include "zivudid/application/UltraSys/FeCalc/FeProbeFixture.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Para/HBScanPara.h"
#include "zivudid/application/UltraSys/Para/HParaCtrl.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/probedata/HPodFileSys.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"

namespace {

class SteerTrapezium : public FeProbeFixture {
 protected:
  void SetUp() override {
    FeProbeFixture::SetUp();
    ctrl = std::make_unique<HParaCtrl>(nullptr);
    Reset();
  }
  void TearDown() override {
    ctrl.reset();
    FeProbeFixture::TearDown();
  }
  // As a new probe or preset makes them: the steering first, as the block
  // holds them.
  void Reset() {
    sender.SendMail(HBSteer::kObjectId, HBSteer::kMailId, ParaOp::kReset, 0);
    sender.SendMail(HBTrapezia::kObjectId, HBTrapezia::kMailId, ParaOp::kReset, 0);
  }
  intptr_t Steer(uint8_t op = ParaOp::kQuery, intptr_t data = 0) {
    return sender.SendMail(HBSteer::kObjectId, HBSteer::kMailId, op, data);
  }
  intptr_t Trapezium(uint8_t op = ParaOp::kQuery, intptr_t data = 0) {
    return sender.SendMail(HBTrapezia::kObjectId, HBTrapezia::kMailId, op, data);
  }
  std::unique_ptr<HParaCtrl> ctrl;
  HObject sender{nullptr, HObject::AutoId{}};
};

TEST_F(SteerTrapezium, TheViewHoldsTheLinesStraightAndGivesTheSteeringBack) {
  PublishTap steers(1940), views(1901);
  ASSERT_EQ(Trapezium(), 0);
  // Without a preset the lines start straight.
  ASSERT_EQ(Steer(), 0);
  const float straightApex = image.Setup().apexOffset;
  Steer(ParaOp::kSet, -1);
  EXPECT_EQ(info.B_SteerLevel, 0);
  // The probe's table steers the linear array's lines by 0.2618 rad.
  EXPECT_EQ(Steer(ParaOp::kQueryAlt), -15);
  ASSERT_FALSE(steers.seen.empty());
  EXPECT_EQ(steers.seen.back().second, -1);

  Trapezium(ParaOp::kStepUp);
  EXPECT_EQ(Trapezium(), 1);
  EXPECT_EQ(Steer(), 0);
  EXPECT_EQ(info.B_SteerLevel, 1);
  EXPECT_EQ(steers.seen.back().second, 0);
  EXPECT_EQ(info.Expand_Mode, 1);
  // The lines fan out from an apex behind the array.
  EXPECT_GT(image.Setup().apexOffset, straightApex);
  ASSERT_FALSE(views.seen.empty());
  EXPECT_EQ(views.seen.back().second, 1);

  Trapezium(ParaOp::kStepDown);
  EXPECT_EQ(Trapezium(), 0);
  EXPECT_EQ(Steer(), -1);
  EXPECT_EQ(info.B_SteerLevel, 0);
  EXPECT_EQ(steers.seen.back().second, -1);
  EXPECT_EQ(info.Expand_Mode, 0);
  EXPECT_EQ(image.Setup().apexOffset, straightApex);
}

TEST_F(SteerTrapezium, ASteeringStepLeavesTheViewAndStepsFromStraight) {
  Steer(ParaOp::kSet, -1);
  Trapezium(ParaOp::kStepUp);
  ASSERT_EQ(Steer(), 0);
  Steer(ParaOp::kStepUp);
  EXPECT_EQ(Trapezium(), 0);
  EXPECT_EQ(info.Expand_Mode, 0);
  // From the straight lines, not from the value the view kept.
  EXPECT_EQ(Steer(), 1);
  EXPECT_EQ(Steer(ParaOp::kQueryAlt), 15);
}

TEST_F(SteerTrapezium, TheViewStepsOnceWhateverCountItIsGiven) {
  struct Case {
    uint8_t op;
    intptr_t count;
    intptr_t before, after;
  };
  const Case cases[] = {
      {ParaOp::kStepUpBy, 2, 0, 1},    // two steps would wrap back to 0
      {ParaOp::kStepDownBy, 2, 1, 0},
      {ParaOp::kStepUp, 0, 1, 0},      // the view wraps
      {ParaOp::kStepDown, 0, 0, 1},
  };
  for (const Case& c : cases) {
    Trapezium(ParaOp::kSet, c.before);
    EXPECT_EQ(Trapezium(c.op, c.count), c.after) << int{c.op} << " from " << c.before;
    EXPECT_EQ(Trapezium(), c.after);
  }
}

TEST_F(SteerTrapezium, AResetWithTheViewOnKeepsThePresetsSteeringForLater) {
  FakePresetProxy presets;
  presets.values[HBSteer::kMailId] = 1;
  presets.values[HBTrapezia::kMailId] = 1;
  Reset();
  EXPECT_EQ(Trapezium(), 1);
  EXPECT_EQ(Steer(), 0);
  EXPECT_EQ(info.Expand_Mode, 1);
  Trapezium(ParaOp::kSet, 0);
  EXPECT_EQ(Steer(), 1);
}

TEST_F(SteerTrapezium, APhasedArrayNeitherSteersNorExpands) {
  WriteProbe("PV-115", ShippedProbes()[2], true);
  // The store lists its probes when it is first asked: again, with the new one.
  ReleasePodStore();
  ASSERT_FALSE(SelectProbePodSet(115, 0, 0).empty());
  ASSERT_EQ(HFeParamFacade::GetProbeType(), 2);
  Steer(ParaOp::kSet, 1);
  Trapezium(ParaOp::kSet, 1);
  Reset();
  EXPECT_EQ(Steer(), 0);
  EXPECT_EQ(Trapezium(), 0);
  for (uint8_t op : {ParaOp::kStepUp, ParaOp::kStepDown}) {
    Steer(op);
    Trapezium(op);
    EXPECT_EQ(Steer(), 0) << int{op};
    EXPECT_EQ(Trapezium(), 0) << int{op};
  }
  EXPECT_EQ(info.Expand_Mode, 0);
}

}  // namespace
