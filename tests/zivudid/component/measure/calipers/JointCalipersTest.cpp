// The hip joint's angles on the small headless screen: three joint cursors
// placed by the trackball and turned by the knob, the angles between their
// lines, and the cursors kept with the image.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "src/kernel/HInputMails.h"
#include "support/CaliperScreen.h"
#include "zivudid/component/measure/calipers/HRulerJoint.h"
#include "zivudid/component/measure/calipers/HRulerStore.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/peripheral/file/HDataSet.h"

namespace joint_calipers {

float Value(const std::vector<HRulerValue>& set, int32_t meaning) {
  for (const HRulerValue& v : set)
    if (v.meaning == meaning) return v.value;
  return NAN;
}

TEST(JointAngles, BetweenTheFirstLineAndTheOthers) {
  const struct {
    int32_t a1, a2, alpha, a3, beta;
  } cases[] = {{10, 65, 55, 130, 60}, {350, 20, 30, 340, 170}, {0, 180, 180, 0, 180}, {340, 285, 55, 220, 60}};
  for (const auto& c : cases) {
    EXPECT_EQ(HRulerJoint::AlphaAngle(c.a1, c.a2), c.alpha) << c.a1 << " " << c.a2;
    EXPECT_EQ(HRulerJoint::BetaAngle(c.a1, c.a3), c.beta) << c.a1 << " " << c.a3;
  }
}

class JointCalipers : public CaliperScreen {
 protected:
  JointCalipers() { new HMultiEncResManager(screen, KNOB_MANAGER_ID); }
  void Knob(int32_t steps) { panel.SendMail(KNOB_MANAGER_ID, INPUT_MAIL_KNOB_STEP, steps > 0 ? 2 : 3, std::abs(steps)); }
  std::unique_ptr<HRuler> Ruler() {
    HRulerRequest r;
    r.methodCode = 14;
    return std::unique_ptr<HRuler>(CreateCaliperRuler(screen, &view, r));
  }
  static std::vector<HRulerValue> Results(HRuler& ruler) {
    std::vector<HRulerValue> set;
    ruler.FillResults(set);
    return set;
  }
  HObject panel;
};

// The knob turns the first cursor 30 degrees back from 10 to 340; each
// later cursor starts where the one before was set, turned 55 and 120
// degrees back from the first line; the knob and the trackball set them.
TEST_F(JointCalipers, ThreeCursorsGiveTheAnglesAlphaAndBeta) {
  std::unique_ptr<HRuler> ruler = Ruler();
  ASSERT_STREQ(ruler->GetClassName(), "HRulerJoint");
  auto* joint = static_cast<HRulerJoint*>(ruler.get());
  ASSERT_TRUE(ruler->AcquireTrackball());
  EXPECT_EQ(ruler->GetHelpText(), "[TB] Position;[Knob] Direction");
  EXPECT_EQ(joint->Joint(0)->GetCursorPosition(), ruler->GetCursor()) << "at the cursor";
  Knob(10);
  Knob(-20);
  Knob(-10);
  EXPECT_EQ(joint->Joint(0)->GetDirection(), 340);
  ruler->MoveTo(100, 80);
  ruler->SetPoint(100, 80);
  EXPECT_FALSE(joint->Joint(0)->ShapePoints(HJointDrawer::kLinePattern).empty()) << "the first line stays";
  EXPECT_EQ(ruler->GetHelpText(), "[TB] Position1;[Knob] Direction1");
  ASSERT_EQ(ruler->GetDrawer(), joint->Joint(1));
  EXPECT_EQ(joint->Joint(1)->GetCursorPosition(), HPoint(100, 80));
  EXPECT_EQ(joint->Joint(1)->GetDirection(), 285);
  EXPECT_EQ(Value(Results(*ruler), 22), 55.0f);
  Knob(5);
  ruler->MoveTo(110, 90);
  ruler->SetPoint(110, 90);
  EXPECT_EQ(ruler->GetHelpText(), "[TB] Position2;[Knob] Direction2");
  EXPECT_EQ(joint->Joint(2)->GetCursorPosition(), HPoint(110, 90));
  EXPECT_EQ(joint->Joint(2)->GetDirection(), 220);
  ruler->SetPoint(110, 90);
  ASSERT_TRUE(ruler->IsFinished());
  EXPECT_EQ(ruler->KnobState(), 0);
  const std::vector<HRulerValue> set = Results(*ruler);
  EXPECT_EQ(Value(set, 22), 50.0f) << "340 against 290";
  EXPECT_EQ(Value(set, 23), 60.0f) << "340 against 220 turned over";

  HDataSet root(TAG_KIND_INT);
  ASSERT_TRUE(WriteRulers({ruler.get()}, &root));
  std::vector<std::unique_ptr<HRuler>> back = RestoreRulers(screen, &view, &root);
  ASSERT_EQ(back.size(), 1u);
  auto* kept = static_cast<HRulerJoint*>(back[0].get());
  for (int32_t i = 0; i < 3; ++i)
    EXPECT_EQ(kept->Joint(i)->ShapePoints(HJointDrawer::kLinePattern),
              joint->Joint(i)->ShapePoints(HJointDrawer::kLinePattern))
        << i;
  const std::vector<HRulerValue> again = Results(*back[0]);
  EXPECT_EQ(Value(again, 22), 50.0f);
  EXPECT_EQ(Value(again, 23), 60.0f);
}

// Back on the second cursor returns to the first, whose line the trackball
// moves again.
TEST_F(JointCalipers, BackReturnsToTheCursorBefore) {
  std::unique_ptr<HRuler> ruler = Ruler();
  auto* joint = static_cast<HRulerJoint*>(ruler.get());
  ruler->MoveTo(100, 80);
  ruler->SetPoint(100, 80);
  ASSERT_EQ(ruler->GetDrawer(), joint->Joint(1));
  ruler->Back();
  ASSERT_EQ(ruler->GetDrawer(), joint->Joint(0));
  EXPECT_TRUE(joint->Joint(0)->ShapePoints(HJointDrawer::kLinePattern).empty()) << "its line moves again";
  EXPECT_FALSE(joint->Joint(1)->IsActive());
  ruler->MoveTo(90, 70);
  EXPECT_EQ(joint->Joint(0)->GetCursorPosition(), HPoint(90, 70));
}

}  // namespace joint_calipers
