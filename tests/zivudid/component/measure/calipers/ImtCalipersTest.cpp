// The intima-media thickness measured by hand on the small headless screen:
// the gauge's first point, the second one held on its cross line, three
// thicknesses and their mean, and where each later gauge starts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "src/kernel/HInputMails.h"
#include "support/CaliperScreen.h"
#include "zivudid/component/measure/calipers/HRulerIMT.h"
#include "zivudid/component/measure/calipers/HBasicControllerInterface.h"
#include "zivudid/component/measure/calipers/HRulerStore.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/peripheral/file/HDataSet.h"

namespace imt_calipers {

class Values : public HBasicControllerInterface {
 public:
  std::vector<std::vector<float>> values;
  int complete = 0;
  void OnRulerValues(const std::vector<float>& v) override { values.push_back(v); }
  void OnRulerFinished() override { ++complete; }
};

class ImtCalipers : public CaliperScreen {
 protected:
  std::unique_ptr<HRuler> Ruler() {
    HRulerRequest r;
    r.methodCode = 17;
    r.listener = &listener;
    std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &view, r));
    return ruler;
  }
  Values listener;
};

// At direction 0 the cross line is vertical: the second point starts nine
// pixels above the first (or ten below when that is off the image), and a
// move far from the line still leaves it on the line.
TEST_F(ImtCalipers, TheSecondPointStaysOnTheGaugesCrossLine) {
  std::unique_ptr<HRuler> ruler = Ruler();
  ASSERT_NE(ruler, nullptr);
  ASSERT_STREQ(ruler->GetClassName(), "HRulerIMT");
  auto* imt = static_cast<HRulerIMT*>(ruler.get());
  EXPECT_EQ(ruler->GetHelpText(), "[TB] Position;[Knob] Direction");
  EXPECT_FALSE(imt->Gauge(0)->ShapePoints(HDrawerIMT::kGaugePattern).empty()) << "the gauge is shown";
  ruler->MoveTo(100, 80);
  ruler->SetPoint(100, 80);
  EXPECT_EQ(imt->Gauge(0)->FirstPoint(), HPoint(100, 80));
  EXPECT_EQ(imt->Gauge(0)->SecondPoint(), HPoint(100, 71)) << "int(0.5 - 10) pixels down";
  EXPECT_EQ(ruler->GetCursor(), HPoint(100, 71));
  EXPECT_TRUE(imt->Gauge(0)->ShapePoints(HDrawerIMT::kGaugePattern).empty()) << "the gauge hides";
  EXPECT_EQ(ruler->GetHelpText(), "[Set] End point");
  ruler->MoveTo(150, 100);
  EXPECT_EQ(imt->Gauge(0)->SecondPoint(), HPoint(100, 100));
  EXPECT_EQ(ruler->GetCursor(), HPoint(100, 100)) << "the cursor stays on the cross line";
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_FALSE(imt->Gauge(0)->ShapePoints(i).empty()) << "tick or side line " << i;
  }

  std::unique_ptr<HRuler> top = Ruler();
  top->MoveTo(60, 4);
  top->SetPoint(60, 4);
  EXPECT_EQ(static_cast<HRulerIMT*>(top.get())->Gauge(0)->SecondPoint(), HPoint(60, 14)) << "above is off the image";
}

// The knob turns the gauge while the ruler holds it: 30 steps (a degree each)
// turn the cross line, which the second point then follows; back round,
// and a finished ruler lets the knob go. A distance takes no knob.
TEST_F(ImtCalipers, TheKnobTurnsTheGaugeUntilTheRulerLetsItGo) {
  new HMultiEncResManager(screen, KNOB_MANAGER_ID);
  HObject panel;
  const auto knob = [&](int32_t steps) {
    panel.SendMail(KNOB_MANAGER_ID, INPUT_MAIL_KNOB_STEP, steps > 0 ? 2 : 3, std::abs(steps));
  };
  std::unique_ptr<HRuler> ruler = Ruler();
  auto* imt = static_cast<HRulerIMT*>(ruler.get());
  ASSERT_TRUE(ruler->AcquireTrackball());
  EXPECT_TRUE(imt->Gauge(0)->CurrentState()->HoldsEncoders()) << "the gauge's first step holds the knob";
  knob(20);
  knob(10);
  EXPECT_EQ(imt->Gauge(0)->GetCursorAngle(), 30);
  knob(-20);
  knob(-20);
  EXPECT_EQ(imt->Gauge(0)->GetCursorAngle(), 350) << "back round through 0";
  knob(10);
  ruler->MoveTo(100, 80);
  ruler->SetPoint(100, 80);
  ruler->MoveTo(100, 110);
  const HPoint second = imt->Gauge(0)->SecondPoint();
  EXPECT_EQ(second, HPoint(100, 110)) << "at direction 0 the cross line stands upright again";
  EXPECT_FALSE(imt->Gauge(0)->CurrentState()->HoldsEncoders()) << "the second point's step leaves the knob";
  knob(20);
  EXPECT_EQ(imt->Gauge(0)->GetCursorAngle(), 0) << "the knob turns nothing once the first point is set";
  for (HPoint p : {HPoint(100, 110), HPoint(90, 60), HPoint(90, 70), HPoint(80, 60), HPoint(80, 70)}) {
    ruler->MoveTo(p.x, p.y);
    ruler->SetPoint(p.x, p.y);
  }
  ASSERT_TRUE(ruler->IsFinished());
  EXPECT_EQ(ruler->KnobState(), 0) << "finished, the ruler lets the knob go";
  for (int32_t i = 0; i < 3; ++i) {
    const HShapeDrawerState* state = imt->Gauge(i) ? imt->Gauge(i)->CurrentState() : nullptr;
    EXPECT_FALSE(state && state->HoldsEncoders()) << "gauge " << i;
  }

  std::unique_ptr<HRuler> turned = Ruler();
  ASSERT_TRUE(turned->AcquireTrackball());
  knob(20);
  knob(10);
  turned->MoveTo(100, 80);
  turned->SetPoint(100, 80);
  turned->MoveTo(100, 120);
  const HPoint slid = static_cast<HRulerIMT*>(turned.get())->Gauge(0)->SecondPoint();
  EXPECT_NE(slid.x, 100) << "on the turned cross line, not the upright one";
  const double degrees = std::atan2(std::fabs(slid.x - 100.0), std::fabs(slid.y - 80.0)) * 180.0 / 3.14159265;
  EXPECT_NEAR(degrees, 30.0, 3.0) << slid.x << "," << slid.y;

  HRulerRequest line;
  line.methodCode = 1;
  std::unique_ptr<HRuler> distance(CreateCaliperRuler(screen, &view, line));
  distance->AcquireTrackball();
  EXPECT_EQ(distance->KnobState(), 0);

  // An installed drawer customisation names another knob resource: the
  // gauge claims that one, which no manager here answers.
  class OtherKnob : public HShapeDrawerInterface {
   public:
    int32_t GetDrawerEncoderId() override { return KNOB_MANAGER_ID + 100; }
  };
  GetShapeDrawerInterfaceHolder().Set(new OtherKnob);
  std::unique_ptr<HRuler> elsewhere = Ruler();
  elsewhere->AcquireTrackball();
  GetShapeDrawerInterfaceHolder().DeleteHeld();
  EXPECT_FALSE(static_cast<HRulerIMT*>(elsewhere.get())->Gauge(0)->CurrentState()->HoldsEncoders())
      << "not the panel's knob";
}

// Thicknesses of 5, 6 and 7 pixels at 0.1 mm: 0.5, 0.6 and 0.7 mm and their
// mean 0.6 mm; each later gauge starts five pixels below and right of the
// first one's point.
TEST_F(ImtCalipers, ThreeThicknessesAndTheirMean) {
  std::unique_ptr<HRuler> ruler = Ruler();
  auto* imt = static_cast<HRulerIMT*>(ruler.get());
  const HPoint starts[3] = {HPoint(80, 60), HPoint(85, 65), HPoint(90, 70)};
  for (int32_t i = 0; i < 3; ++i) {
    ASSERT_EQ(ruler->GetDrawer(), imt->Gauge(i)) << i;
    if (i > 0) {
      EXPECT_EQ(ruler->GetCursor(), HPoint(85, 65)) << "next to the first gauge's point";
    }
    ruler->MoveTo(starts[i].x, starts[i].y);
    ruler->SetPoint(starts[i].x, starts[i].y);
    ruler->MoveTo(starts[i].x + 30, starts[i].y + 5 + i);
    ruler->SetPoint(ruler->GetCursor().x, ruler->GetCursor().y);
  }
  ASSERT_TRUE(ruler->IsFinished());
  EXPECT_EQ(listener.complete, 1);
  const std::vector<float>& last = listener.values.back();
  ASSERT_EQ(last.size(), 4u);
  EXPECT_FLOAT_EQ(last[0], 0.5f);
  EXPECT_FLOAT_EQ(last[1], 0.6f);
  EXPECT_FLOAT_EQ(last[2], 0.7f);
  EXPECT_FLOAT_EQ(last[3], 0.6f);

  // Kept with the image and read back: the same three thicknesses.
  HDataSet set(TAG_KIND_INT);
  ASSERT_TRUE(WriteRulers({ruler.get()}, &set));
  std::vector<std::unique_ptr<HRuler>> back = RestoreRulers(screen, &view, &set);
  ASSERT_EQ(back.size(), 1u);
  auto* again = dynamic_cast<HRulerIMT*>(back[0].get());
  ASSERT_NE(again, nullptr);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(again->Gauge(i)->Line(), imt->Gauge(i)->Line()) << i;
  }
}

TEST(ImtGauge, ALaterGaugeStartsOnTheImageNextToTheFirst) {
  const HRect r(0, 0, 200, 150);
  const struct {
    HPoint p, want;
  } cases[] = {
      {{100, 80}, {105, 85}},   // below and right
      {{197, 80}, {192, 85}},   // at the right edge: below and left
      {{197, 147}, {192, 142}},  // in the corner: above and left
      {{2, 147}, {7, 142}},     // bottom left: above and right
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HRulerIMT::NextGaugePoint(c.p, r), c.want) << c.p.x << "," << c.p.y;
  }
}

}  // namespace imt_calipers
