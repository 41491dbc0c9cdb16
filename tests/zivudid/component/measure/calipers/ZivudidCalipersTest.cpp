// The spectral calipers: the envelope computation on a known cycle and
// against numpy, and the velocity, acceleration and hand-trace rulers on a
// spectrum whose zero line, velocity and time scales are known.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "src/kernel/HInputMails.h"
#include "support/CaliperScreen.h"
#include "support/RunProgram.h"
#include "zivudid/component/measure/calipers/HCursorShapeSet.h"
#include "zivudid/component/measure/calipers/HMeasCursorStrategy.h"
#include "zivudid/component/measure/calipers/HPWAutoTrace.h"
#include "zivudid/component/measure/calipers/HPersistShapes.h"
#include "zivudid/component/measure/calipers/HBasicControllerInterface.h"
#include "zivudid/component/measure/calipers/HSpline.h"
#include "zivudid/component/measure/calipers/HSplinePWDrawer.h"
#include "zivudid/component/measure/calipers/HZivudidRulers.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasMethods.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/calipers/HRulerGreyLevels.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HHelpBarResManager.h"
#include "zivudid/peripheral/file/HDataSet.h"

namespace {

float Value(const std::vector<HRulerValue>& set, int32_t meaning) {
  for (const HRulerValue& v : set)
    if (v.meaning == meaning) return v.value;
  return std::numeric_limits<float>::quiet_NaN();
}
bool Has(const std::vector<HRulerValue>& set, int32_t meaning) { return !std::isnan(Value(set, meaning)); }
bool AskAll(int32_t) { return true; }

// The cycle worked through by hand: rows at x = 0 to 6 over a zero line at
// row 300, 1 cm/s a pixel and 10 ms a column.
TEST(ZivudidTrace, TheSevenPointCycleGivesItsValues) {
  const int16_t xs[7] = {0, 1, 2, 3, 4, 5, 6};
  int16_t ys[7] = {300, 290, 260, 270, 280, 275, 285};
  HPWTraceValues r;
  ComputePWTraceResults(xs, ys, 7, r, 300, 1.0f, 10.0f, false);
  EXPECT_EQ(std::vector<int16_t>(ys, ys + 7), (std::vector<int16_t>{0, 10, 40, 30, 20, 25, 15}));
  EXPECT_EQ(r.peakIndex, 2);
  EXPECT_EQ(r.minIndex, 6) << "of the turning points 4, 5 and the end, the end lies farthest from the peak";
  EXPECT_EQ(r.peakVelocity, 40.0f);
  EXPECT_EQ(r.minVelocity, 15.0f);
  EXPECT_EQ(r.endVelocity, 15.0f);
  EXPECT_EQ(r.area, 132.5f);
  EXPECT_FLOAT_EQ(r.meanVelocity, 132.5f / 6.0f);
  EXPECT_EQ(r.accelerationTime, 20.0f);
  EXPECT_EQ(r.decelerationTime, 40.0f);

  const int16_t rows[7] = {300, 290, 260, 270, 280, 275, 285};
  HZivudidScales s;
  s.baseline = 300;
  s.velocityPerPixel = 1.0f;
  s.msPerPixel = 10.0f;
  std::vector<HRulerValue> set;
  FillPWTraceResults(xs, rows, 7, s, AskAll, set);
  EXPECT_EQ(Value(set, 41), 40.0f);
  EXPECT_EQ(Value(set, 42), 15.0f);
  EXPECT_EQ(Value(set, 43), 15.0f);
  EXPECT_NEAR(Value(set, 44), 22.08f, 0.005f);
  EXPECT_NEAR(Value(set, 50), 2.667f, 0.0005f) << "S/D";
  EXPECT_NEAR(Value(set, 53), 0.625f, 1e-6f) << "RI";
  EXPECT_NEAR(Value(set, 52), 1.132f, 0.0005f) << "PI";
  EXPECT_NEAR(Value(set, 47), 1.325f, 1e-6f) << "VTI, cm";
  EXPECT_EQ(Value(set, 21), 1000.0f) << "one cycle in 60 ms";
  EXPECT_EQ(Value(set, 48), 20.0f);
  EXPECT_EQ(Value(set, 49), 40.0f);
  EXPECT_EQ(Value(set, 45), 4.0f * 40 * 40 / 10000) << "the peak's gradient";
}

// What the edges of an envelope do to the values.
TEST(ZivudidTrace, EdgesOfTheEnvelope) {
  struct Case {
    const char* name;
    std::vector<int16_t> xs, ys;
    bool inverted;
    // Expected: PS, ED, TAMAX (NaN: not reported), whether PI and S/D are.
    float ps, ed, mean;
    bool pi, sd;
  };
  const float none = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      // Columns without envelope count as 0 but the mean's span starts at
      // the first column with one: area 5 + 15 + 15 over columns 2 to 4.
      {"leading columns without envelope", {0, 1, 2, 3, 4}, {-1, -1, 90, 80, 90}, false, 20, 10, 35.0f / 2, true, true},
      // Flow away from the probe: the peak by its size, the ratios by theirs.
      {"flow away", {0, 1, 2}, {110, 140, 120}, false, -40, -20, -27.5f, true, true},
      {"turned over", {0, 1, 2}, {90, 60, 80}, true, -40, -20, -27.5f, true, true},
      // Nothing to measure: every column below the envelope data.
      {"no envelope", {0, 1, 2}, {-1, -1, -1}, false, none, none, none, false, false},
      // The first column with envelope is the last: a cleared record.
      {"no span", {0, 1, 1}, {-1, -1, 80}, false, 0, 0, 0, false, false},
  };
  HZivudidScales s;
  s.baseline = 100;
  s.velocityPerPixel = 1.0f;
  s.msPerPixel = 4.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s.inverted = c.inverted;
    std::vector<HRulerValue> set;
    FillPWTraceResults(c.xs.data(), c.ys.data(), static_cast<int32_t>(c.xs.size()), s, AskAll, set);
    if (std::isnan(c.ps)) {
      EXPECT_TRUE(set.empty());
      continue;
    }
    EXPECT_EQ(Value(set, 41), c.ps);
    EXPECT_EQ(Value(set, 42), c.ed);
    EXPECT_FLOAT_EQ(Value(set, 44), c.mean);
    EXPECT_EQ(Has(set, 52), c.pi);
    EXPECT_EQ(Has(set, 50), c.sd);
    if (c.sd) {
      EXPECT_FLOAT_EQ(Value(set, 50), std::fabs(c.ps / c.ed));
    }
  }
}

// One point: its velocity and gradient, RI 0, no mean to divide by and no
// heart rate.
TEST(ZivudidTrace, OnePointIsItsVelocity) {
  HZivudidScales s;
  s.baseline = 100;
  s.velocityPerPixel = 0.5f;
  s.msPerPixel = 4.0f;
  std::vector<HRulerValue> set;
  FillPWSinglePointResults(HPoint(30, 60), s, AskAll, set);
  EXPECT_EQ(Value(set, 41), 20.0f);
  EXPECT_EQ(Value(set, 42), 20.0f);
  EXPECT_EQ(Value(set, 45), 4.0f * 20 * 20 / 10000);
  EXPECT_EQ(Value(set, 46), 4.0f * 20 * 20 / 10000) << "not divided by the count";
  EXPECT_EQ(Value(set, 53), 0.0f);
  EXPECT_EQ(Value(set, 44), HRuler::kNoValue);
  EXPECT_FALSE(Has(set, 52));
  EXPECT_FALSE(Has(set, 21));
}

// A long envelope, as a hand or the imaging side gives it: the values are
// what numpy gives on the same velocities (np.trapz for the integral).
TEST(ZivudidTrace, AnEnvelopeGivesWhatNumpyGives) {
  std::vector<int16_t> xs, ys;
  for (int i = 0; i < 240; ++i) {
    xs.push_back(static_cast<int16_t>(40 + i + i / 7));
    const double t = i / 240.0;
    const double v = 70 * std::exp(-std::pow((t - 0.18) / 0.07, 2)) + 14 * (1 - t) + 3 * std::sin(i * 0.9);
    ys.push_back(static_cast<int16_t>(200 - std::lround(v)));
  }
  HZivudidScales s;
  s.baseline = 200;
  s.velocityPerPixel = 0.75f;
  s.msPerPixel = 4.0f;
  std::vector<HRulerValue> set;
  FillPWTraceResults(xs.data(), ys.data(), static_cast<int32_t>(xs.size()), s, AskAll, set);
  std::string x = "[", y = "[";
  for (size_t i = 0; i < xs.size(); ++i) {
    x += std::to_string(xs[i]) + ",";
    y += std::to_string(ys[i]) + ",";
  }
  const std::string program =
      "import numpy as np\nx=np.array(" + x + "],float)\nv=200-np.array(" + y +
      "],float)\nvs,ts=0.75,4.0\nk=int(np.argmax(np.abs(v)))\nps=v[k]*vs;ed=v[-1]*vs\n"
      "area=np.trapz(v,x)\nmean=vs*area/(x[-1]-x[0])\n"
      "print(repr(ps),repr(ed),repr(mean),repr(vs*area*ts/1000),repr((ps-ed)/mean),repr((ps-ed)/ps),repr(ps/ed),"
      "int(60000/((x[-1]-x[0])*ts)+0.5),repr(4*np.sum(v*v)*vs*vs/len(v)/10000))";
  const ProgramResult python = RunProgram({"/usr/bin/python3", "-c", program});
  ASSERT_EQ(python.status, 0) << python.out;
  double ps, ed, mean, vti, pi, ri, sd, mpg;
  int hr;
  ASSERT_EQ(std::sscanf(python.out.c_str(), "%lf %lf %lf %lf %lf %lf %lf %d %lf", &ps, &ed, &mean, &vti, &pi, &ri,
                        &sd, &hr, &mpg),
            9)
      << python.out;
  EXPECT_FLOAT_EQ(Value(set, 41), static_cast<float>(ps));
  EXPECT_FLOAT_EQ(Value(set, 42), static_cast<float>(ed));
  EXPECT_NEAR(Value(set, 44), mean, 1e-5 * std::fabs(mean)) << "TAMAX";
  EXPECT_NEAR(Value(set, 47), vti, 1e-5 * vti) << "VTI";
  EXPECT_NEAR(Value(set, 52), pi, 1e-5 * pi) << "PI";
  EXPECT_NEAR(Value(set, 53), ri, 1e-6) << "RI";
  EXPECT_NEAR(Value(set, 50), sd, 1e-5 * sd) << "S/D";
  EXPECT_EQ(Value(set, 21), static_cast<float>(hr)) << "HR";
  EXPECT_NEAR(Value(set, 46), mpg, 1e-5 * mpg) << "mean gradient";
}

// A spectrum on the caliper screen: zero velocity on row 100, 1 cm/s a
// pixel, 4 ms a column.
class SpectrumView : public CaliperScreenView {
 public:
  bool inverted = false;
  float velocity = 1.0f;
  int32_t baseline = 100;
  float GetVelocityPerPixel() override { return velocity; }
  int32_t GetBaselineRow() override { return baseline; }
  bool IsDisplayInverted() override { return inverted; }
  float GetMsPerPixel() override { return 4.0f; }
  int32_t GetZivudidAngle() override { return 30; }
  // Columns left of this one are beside the spectrum.
  int32_t spectralFrom = 0;
  bool IsInSpectralRegion(int32_t x) override { return x >= spectralFrom && HRulerView::IsInSpectralRegion(x); }
  int32_t subKind = 0;
  int32_t GetZivudidSubKind() override { return subKind; }
  // What the rulers told of their cursor's side of the region's edge.
  std::vector<bool> regionStates;
  void OnSpectralRegionState(bool inside) override { regionStates.push_back(inside); }
  // The scales of an upright view, as a ruler reads them.
  static HZivudidScales Scales() {
    HZivudidScales s;
    s.velocityPerPixel = 1.0f;
    s.baseline = 100;
    s.msPerPixel = 4.0f;
    s.angle = 30;
    return s;
  }
};

class SpectrumListener : public HBasicControllerInterface {
 public:
  int calls = 0;
  void OnRulerValues(const std::vector<float>&) override { ++calls; }
  void OnRulerValuesByMeaning(const std::vector<HRulerValue>&) override { ++calls; }
  void OnRulerFinished() override {}
};

class ZivudidCalipers : public CaliperScreen {
 protected:
  ZivudidCalipers() { measuredOn = &spectrum; }
  std::unique_ptr<HRuler> Started(int32_t method, std::vector<int32_t> meanings = {}) {
    HRulerRequest r;
    r.methodCode = method;
    r.meanings = std::move(meanings);
    r.listener = &listener;
    return std::unique_ptr<HRuler>(CreateCaliperRuler(screen, &spectrum, r));
  }
  static std::vector<HRulerValue> Results(HRuler& ruler) {
    std::vector<HRulerValue> set;
    ruler.FillResults(set);
    return set;
  }
  SpectrumView spectrum;
  SpectrumListener listener;
};

// The velocity follows the cursor before the [Set] that fixes it; turning
// the display over turns its sign.
TEST_F(ZivudidCalipers, TheVelocityIsTheRowsDistanceFromTheZeroLine) {
  for (bool inverted : {false, true}) {
    SCOPED_TRACE(inverted ? "turned over" : "upright");
    spectrum.inverted = inverted;
    std::unique_ptr<HRuler> ruler = Started(18);
    ASSERT_STREQ(ruler->GetClassName(), "HRulerVelo");
    EXPECT_EQ(ruler->GetHelpText(), "[Set] Measure position");
    ruler->MoveTo(50, 60);
    EXPECT_GT(listener.calls, 0) << "values before the [Set]";
    ruler->MoveTo(52, 20);
    ruler->SetPoint(52, 20);
    ASSERT_TRUE(ruler->IsFinished()) << "one [Set] measures";
    const std::vector<HRulerValue> set = Results(*ruler);
    const float v = inverted ? -80.0f : 80.0f;
    EXPECT_EQ(Value(set, 32), v);
    EXPECT_EQ(Value(set, 35), 4.0f * 80 * 80 / 10000);
  }
}

// 20 cm/s, then 80 cm/s 25 columns (100 ms) later: 60 cm/s more, 600 cm/s².
TEST_F(ZivudidCalipers, TheAccelerationIsTheVelocityGainedOverTheTimeBetween) {
  std::unique_ptr<HRuler> ruler = Started(19);
  ASSERT_STREQ(ruler->GetClassName(), "HRulerAcceleration");
  auto* drawer = static_cast<HDrawerAcceleration*>(ruler->GetDrawer());
  ruler->MoveTo(40, 80);
  ruler->SetPoint(40, 80);
  EXPECT_EQ(ruler->GetHelpText(), "[Set] Second measure position");
  ASSERT_FALSE(drawer->ShapePoints(0).empty());
  EXPECT_EQ(drawer->ShapePoints(0).front(), HPoint(40, 0)) << "the first guide from the spectrum's top";
  ruler->MoveTo(65, 20);
  ruler->SetPoint(65, 20);
  ASSERT_TRUE(ruler->IsFinished());
  ASSERT_FALSE(drawer->ShapePoints(3).empty());
  EXPECT_EQ(drawer->ShapePoints(3).front().x, 65) << "the second guide";
  const std::vector<HRulerValue> set = Results(*ruler);
  EXPECT_EQ(Value(set, 36), 20.0f);
  EXPECT_EQ(Value(set, 37), 80.0f);
  EXPECT_EQ(Value(set, 39), 100.0f);
  EXPECT_FLOAT_EQ(Value(set, 40), 600.0f);
}

// The hand trace: [Set] its start, the trackball runs it to the right (never
// left of its start), left takes the last point back, in one column it runs
// on in the direction it took there; the second [Set] ends it and the values
// are those of the pixels drawn. Its record draws it again with them.
TEST_F(ZivudidCalipers, TheHandTraceRunsRightwardsAndLeftTakesItBack) {
  std::unique_ptr<HRuler> ruler = Started(32);
  ASSERT_STREQ(ruler->GetClassName(), "HRulerPWTrace");
  auto* drawer = static_cast<HDrawerPWTrace*>(ruler->GetDrawer());
  EXPECT_EQ(ruler->GetHelpText(), "[Set] Start measure position");
  ruler->MoveTo(30, 90);
  ruler->SetPoint(30, 90);
  EXPECT_EQ(ruler->GetHelpText(), "[Set] Finish tracing");
  EXPECT_EQ(ruler->GetCursor(), HPoint(30, 90)) << "the trace goes on from its start";
  ruler->MoveTo(25, 95);
  EXPECT_EQ(ruler->GetCursor(), HPoint(30, 95)) << "not left of the start";
  for (HPoint p : {HPoint(31, 85), HPoint(40, 70), HPoint(50, 80)}) ruler->MoveTo(p.x, p.y);
  ASSERT_EQ(drawer->Trace().Count(), 5);
  ruler->MoveTo(45, 80);
  EXPECT_EQ(drawer->Trace().Count(), 4) << "left takes the last point back";
  EXPECT_EQ(ruler->GetCursor(), HPoint(40, 70)) << "the cursor stays at the trace's end";
  ruler->MoveTo(40, 75);
  ruler->MoveTo(40, 78);
  EXPECT_EQ(drawer->Trace().GetLastPoint(), HPoint(40, 78)) << "down the column it started down";
  ruler->MoveTo(40, 72);
  EXPECT_EQ(drawer->Trace().GetLastPoint(), HPoint(40, 75)) << "back up erases";
  for (int i = 0; i < 4; ++i) ruler->MoveTo(20, 90);
  EXPECT_EQ(drawer->Trace().Count(), 1) << "the start stays";
  for (HPoint p : {HPoint(31, 85), HPoint(40, 70), HPoint(52, 82), HPoint(60, 85)}) ruler->MoveTo(p.x, p.y);
  ruler->SetPoint(60, 85);
  ASSERT_TRUE(ruler->IsFinished());

  const int32_t n = drawer->GetTracePointCount();
  ASSERT_GT(n, drawer->Trace().Count()) << "the pixels of the lines between the points";
  std::vector<int16_t> xs(static_cast<size_t>(n)), ys(static_cast<size_t>(n));
  drawer->GetTracePoints(xs.data(), ys.data());
  EXPECT_EQ(HPoint(xs.front(), ys.front()), HPoint(30, 90)) << "from the start";
  EXPECT_EQ(HPoint(xs.back(), ys.back()), HPoint(60, 85)) << "to the end";
  EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end())) << "in column order";
  std::vector<HRulerValue> want;
  const HZivudidScales scales = SpectrumView::Scales();
  FillPWTraceResults(xs.data(), ys.data(), n, scales, AskAll, want);
  const std::vector<HRulerValue> got = Results(*ruler);
  ASSERT_EQ(got.size(), want.size());
  EXPECT_EQ(Value(got, 41), 30.0f) << "the peak at row 70";
  EXPECT_EQ(Value(got, 69), 30.0f) << "the angle the spectrum was taken at";
  EXPECT_EQ(Value(got, 21), static_cast<float>(static_cast<int32_t>(60000.0f / 120.0f + 0.5f)));
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].meaning, want[i].meaning);
    EXPECT_EQ(got[i].value, want[i].value) << got[i].meaning;
  }

  auto shapes = ruler->CreatePersistShapes();
  ASSERT_EQ(shapes.size(), 1u);
  std::unique_ptr<HRuler> again = Started(32);
  again->RestoreShapes({shapes.front().get()});
  EXPECT_TRUE(again->IsFinished());
  const std::vector<HRulerValue> restored = Results(*again);
  ASSERT_EQ(restored.size(), got.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(restored[i].value, got[i].value) << got[i].meaning;
}

// Back while tracing drops the trace: the ruler waits for a new start.
TEST_F(ZivudidCalipers, BackWhileTracingDropsTheTrace) {
  std::unique_ptr<HRuler> ruler = Started(32);
  auto* drawer = static_cast<HDrawerPWTrace*>(ruler->GetDrawer());
  ruler->SetPoint(30, 90);
  ruler->MoveTo(40, 80);
  ruler->MoveTo(50, 70);
  ruler->Back();
  EXPECT_EQ(drawer->Trace().Count(), 0);
  EXPECT_TRUE(drawer->ShapePoints(0).empty());
  EXPECT_FALSE(ruler->IsStarted());
  EXPECT_EQ(ruler->GetCursor(), HPoint(30, 90)) << "back at the start";
  EXPECT_EQ(ruler->GetHelpText(), "[Set] Start measure position");
  ruler->SetPoint(35, 95);
  EXPECT_EQ(drawer->Trace().Points()[0], HPoint(35, 95)) << "a new start";
}

// The regurgitation time: the points stay on the -1 and -3 m/s levels
// whatever the trackball's vertical moves, the time is their columns'
// distance; a scale that cannot show both levels starts no ruler.
TEST_F(ZivudidCalipers, TheRegurgitationTimeRunsBetweenItsTwoLevels) {
  spectrum.baseline = 10;
  spectrum.velocity = 2.0f;
  EXPECT_EQ(Started(35), nullptr) << "-3 m/s would lie below the spectrum";
  EXPECT_FALSE(CanMeasureMRIntegral(&spectrum));
  spectrum.velocity = 3.0f;
  ASSERT_TRUE(CanMeasureMRIntegral(&spectrum));
  std::unique_ptr<HRuler> ruler = Started(35, {19, 62});
  ASSERT_NE(ruler, nullptr);
  ASSERT_STREQ(ruler->GetClassName(), "HRulerMRIntegral");
  auto* drawer = static_cast<HMRIntegralDrawer*>(ruler->GetDrawer());
  EXPECT_EQ(drawer->LevelRow(100), 10 + 33);
  EXPECT_EQ(drawer->LevelRow(300), 10 + 100);
  EXPECT_EQ(ruler->GetHelpText(), "Select the first point on the -1 (m/s) level");
  ruler->MoveTo(40, 120);
  EXPECT_EQ(ruler->GetCursor(), HPoint(40, 43)) << "held on the -1 m/s level";
  ruler->SetPoint(40, 43);
  EXPECT_EQ(ruler->GetHelpText(), "Select the second point on the -3 (m/s) level");
  ruler->MoveTo(70, 5);
  EXPECT_EQ(drawer->Point2(), HPoint(70, 110)) << "the other level, whatever the row";
  ruler->SetPoint(70, 110);
  ASSERT_TRUE(ruler->IsFinished());
  const std::vector<HRulerValue> set = Results(*ruler);
  EXPECT_EQ(Value(set, 19), 30 * 4.0f);
  EXPECT_EQ(Value(set, 62), 30 * 4.0f);

  spectrum.inverted = true;
  spectrum.baseline = 140;
  std::unique_ptr<HRuler> turned = Started(35);
  ASSERT_NE(turned, nullptr);
  EXPECT_EQ(static_cast<HMRIntegralDrawer*>(turned->GetDrawer())->LevelRow(300), 140 - 100) << "turned over: above";
}

// The deceleration: 80 cm/s lost over 200 ms is 0.4 cm/s each ms; its end
// may not cross the zero line unless it starts on it.
TEST_F(ZivudidCalipers, TheDecelerationSlopeStaysOnItsSideOfTheZeroLine) {
  std::unique_ptr<HRuler> ruler = Started(36, {19, 40});
  ASSERT_STREQ(ruler->GetClassName(), "HRulerMVDct");
  auto* drawer = static_cast<HMVDctDrawer*>(ruler->GetDrawer());
  ruler->MoveTo(20, 10);
  ruler->SetPoint(20, 10);
  ruler->MoveTo(60, 120);
  EXPECT_EQ(drawer->GetMeasureLine().End(), HPoint(24, 14)) << "below the zero line: the end stays";
  ruler->MoveTo(70, 90);
  ruler->SetPoint(70, 90);
  ASSERT_TRUE(ruler->IsFinished());
  const std::vector<HRulerValue> set = Results(*ruler);
  EXPECT_EQ(Value(set, 19), 200.0f);
  EXPECT_FLOAT_EQ(Value(set, 40), 0.4f);

  std::unique_ptr<HRuler> onLine = Started(36);
  auto* free = static_cast<HMVDctDrawer*>(onLine->GetDrawer());
  onLine->MoveTo(20, 100);
  onLine->SetPoint(20, 100);
  onLine->MoveTo(60, 130);
  EXPECT_EQ(free->GetMeasureLine().End(), HPoint(60, 130)) << "from the zero line every end goes";
}

// The pressure half-time: a peak 100 rows above the zero line puts the
// half row 70.7 rows above it, the extended line meets the zero line 3.414
// times as far from the peak's column as the cursor.
TEST_F(ZivudidCalipers, ThePressureHalfTimeHoldsTheCursorOnTheHalfRow) {
  spectrum.baseline = 140;
  std::unique_ptr<HRuler> ruler = Started(37, {19, 32, 40});
  ASSERT_STREQ(ruler->GetClassName(), "HRulerMVPht");
  auto* drawer = static_cast<HMVPhtDrawer*>(ruler->GetDrawer());
  ruler->MoveTo(30, 40);
  ruler->SetPoint(30, 40);
  EXPECT_EQ(drawer->HalfRow(), 140 - 71);
  EXPECT_EQ(ruler->GetCursor(), HPoint(35, 69)) << "five columns on, on the half row";
  ruler->MoveTo(50, 120);
  EXPECT_EQ(ruler->GetCursor(), HPoint(50, 69));
  EXPECT_EQ(drawer->ExtendedLine().End(), HPoint(RoundHalfUp(20 * 3.414214 + 30), 140));
  ruler->SetPoint(50, 69);
  ASSERT_TRUE(ruler->IsFinished());
  const std::vector<HRulerValue> set = Results(*ruler);
  EXPECT_EQ(Value(set, 19), 80.0f);
  EXPECT_EQ(Value(set, 32), 100.0f);
  EXPECT_FLOAT_EQ(Value(set, 40), 29.0f / 80.0f) << "the 29 rows to the half row over 80 ms";

  spectrum.baseline = 140;
  std::unique_ptr<HRuler> edge = Started(37);
  edge->MoveTo(197, 40);
  edge->SetPoint(197, 40);
  EXPECT_EQ(edge->GetCursor().x, 192) << "no room to the right: five columns back";
}

// The time: one cycle over 800 ms is 75 beats a minute, no time no rate; a
// view without a time scale starts no time ruler.
TEST_F(ZivudidCalipers, TheTimeBetweenTwoInstantsGivesTheHeartRate) {
  EXPECT_EQ(HRulerTime::HeartRate(1, 800.0f), 75.0f);
  EXPECT_EQ(HRulerTime::HeartRate(1, 0.0f), HRulerTime::kNoRate);
  EXPECT_EQ(HRulerTime::kNoRate, HRuler::kNoValue) << "no time, no rate: not the smallest 32-bit integer";
  std::unique_ptr<HRuler> ruler = Started(11);
  ASSERT_STREQ(ruler->GetClassName(), "HRulerTime");
  ruler->MoveTo(30, 80);
  ruler->SetPoint(30, 80);
  EXPECT_EQ(ruler->GetCursor(), HPoint(35, 80)) << "five columns on, on the first point's row";
  ruler->MoveTo(60, 20);
  EXPECT_EQ(ruler->GetCursor(), HPoint(60, 80)) << "the row stays";
  ruler->MoveTo(199, 20);
  ruler->SetPoint(ruler->GetCursor().x, ruler->GetCursor().y);
  ASSERT_TRUE(ruler->IsFinished());
  const std::vector<HRulerValue> set = Results(*ruler);
  EXPECT_EQ(Value(set, 19), 169 * 4.0f) << "to the spectrum's last column";
  EXPECT_EQ(Value(set, 21), std::trunc(60000.0f / (169 * 4.0f)));
  EXPECT_EQ(CreateCaliperRuler(screen, &view, HRulerRequest{}), nullptr);
  HRulerRequest onB;
  onB.methodCode = 9;
  EXPECT_EQ(CreateCaliperRuler(screen, &view, onB), nullptr) << "no time scale";
}

// PS and ED: with 100 and 25 cm/s RI 0.75, S/D 4, D/S 0.25 and the peak's
// gradient 4 mmHg; an end-diastolic point on the zero line gives RI but no
// S/D, and D/S and the gradient have no value.
TEST_F(ZivudidCalipers, TheResistanceIndexOfPeakAndEndDiastole) {
  const struct {
    int32_t endRow;
    float ri, sd, ds, pg;
  } cases[] = {{75, 0.75f, 4.0f, 0.25f, 4.0f}, {100, 1.0f, NAN, HRuler::kNoValue, HRuler::kNoValue}};
  spectrum.baseline = 120;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.endRow);
    std::unique_ptr<HRuler> ruler = Started(24, {29, 30, 33, 34, 45, 51});
    ASSERT_STREQ(ruler->GetClassName(), "HRulerRI");
    ruler->MoveTo(40, 20);
    ruler->SetPoint(40, 20);
    ruler->MoveTo(70, c.endRow + 20);
    ruler->SetPoint(70, c.endRow + 20);
    ASSERT_TRUE(ruler->IsFinished());
    const std::vector<HRulerValue> set = Results(*ruler);
    EXPECT_EQ(Value(set, 33), 100.0f);
    EXPECT_EQ(Value(set, 29), c.ri);
    if (std::isnan(c.sd)) {
      EXPECT_FALSE(Has(set, 30));
    } else {
      EXPECT_EQ(Value(set, 30), c.sd);
    }
    EXPECT_EQ(Value(set, 51), c.ds);
    EXPECT_EQ(Value(set, 45), c.pg);
  }
}

// [Change] on the second point: the time's instants swap and the cursor
// takes the first; the RI's moving point becomes the other one.
TEST_F(ZivudidCalipers, ChangeSwapsTheMovingPointOfTheTimeAndTheResistanceIndex) {
  std::unique_ptr<HRuler> time = Started(9);
  auto* instants = static_cast<HTimeDrawer*>(time->GetDrawer());
  time->MoveTo(40, 60);
  time->SetPoint(40, 60);
  time->MoveTo(80, 60);
  time->Change();
  EXPECT_EQ(instants->Line().Start(), HPoint(80, 60));
  EXPECT_EQ(time->GetCursor(), HPoint(40, 60)) << "the cursor takes the first instant";
  time->MoveTo(20, 60);
  time->SetPoint(20, 60);
  EXPECT_EQ(Value(Results(*time), 19), 60 * 4.0f);

  std::unique_ptr<HRuler> ri = Started(24, {33, 34});
  auto* points = static_cast<HRIDrawer*>(ri->GetDrawer());
  ri->MoveTo(40, 20);
  ri->SetPoint(40, 20);
  ri->MoveTo(70, 80);
  ri->Change();
  EXPECT_EQ(ri->GetCursor(), HPoint(40, 20)) << "the peak moves now";
  ri->MoveTo(45, 10);
  EXPECT_EQ(points->RiPoint(0), HPoint(45, 10));
  EXPECT_EQ(points->RiPoint(1), HPoint(70, 80)) << "the end-diastolic point stays";
  const std::vector<HRulerValue> set = Results(*ri);
  EXPECT_EQ(Value(set, 33), 90.0f);
  EXPECT_EQ(Value(set, 34), 20.0f);
}

// On the time-line images the trackball cursor is a dotted crosshair over
// the whole image through the cursor point with the caliper's mark there
// (the regurgitation time's: the crosshair alone, its levels mark the rows).
// It follows the trackball, is on the screen, and leaves with the caliper.
TEST_F(ZivudidCalipers, TheTimeLineCursorIsACrosshairOverTheImageThatFollowsTheTrackball) {
  const struct {
    int32_t method;
    const char* ruler;
    bool mark;
  } cases[] = {{18, "HRulerVelo", true},      {9, "HRulerTime", true},
               {24, "HRulerRI", true},        {8, "HRulerDistance", true},
               {19, "HRulerAcceleration", true}, {35, "HRulerMRIntegral", false}};
  const HRect region = spectrum.GetImageRegion();
  auto pixel = [&](HPoint p) { return frame->GetPixel(p.x, p.y) & 0xFFFFFF; };
  // Both regurgitation levels on the spectrum.
  spectrum.baseline = 10;
  spectrum.velocity = 3.0f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ruler);
    std::unique_ptr<HRuler> ruler = Started(c.method);
    ASSERT_NE(ruler, nullptr);
    ASSERT_STREQ(ruler->GetClassName(), c.ruler);
    HPoint before(-1, -1);
    std::vector<int32_t> beforeRows;
    for (HPoint to : {HPoint(60, 30), HPoint(130, 95)}) {
      ruler->MoveTo(to.x, to.y);
      const HPoint at = ruler->GetCursor();
      const auto* crosshair = dynamic_cast<const HPwMeasCursorStrategy*>(ruler->GetDrawer()->GetCursorStrategy());
      ASSERT_NE(crosshair, nullptr);
      std::vector<int32_t> columns, rows;
      for (HPoint q : crosshair->CrosshairPoints()) {
        if (q.y == at.y) columns.push_back(q.x);
        else if (q.x == at.x) rows.push_back(q.y);
        else ADD_FAILURE() << q.x << "," << q.y << " is on neither line through " << at.x << "," << at.y;
      }
      for (auto* line : {&columns, &rows}) {
        const int32_t extent = line == &columns ? region.Width() : region.Height();
        const int32_t first = line == &columns ? region.left : region.top;
        ASSERT_FALSE(line->empty());
        std::sort(line->begin(), line->end());
        EXPECT_LE(line->front(), first + 1) << "from border";
        EXPECT_GE(line->back(), first + extent - 2) << "to border";
        // Two pixels on, eight off.
        int32_t run = 1, longest = 1;
        for (size_t i = 1; i < line->size(); ++i) longest = std::max(longest, run = (*line)[i] == (*line)[i - 1] + 1 ? run + 1 : 1);
        EXPECT_EQ(longest, 2) << "dotted";
        EXPECT_NEAR(static_cast<double>(line->size()), extent / 5.0, 2.0);
      }
      const HPoint far(columns.front() == at.x ? columns.back() : columns.front(), at.y);
      EXPECT_EQ(pixel(far), HPwMeasCursorStrategy::kColour) << "on the screen, away from the mark";
      if (before.x >= 0) {
        // The old vertical line is off the screen; at most the level lines
        // of the regurgitation time cross its column.
        int32_t lit = 0;
        for (int32_t y : beforeRows) lit += y != at.y && pixel(HPoint(before.x, y)) == HPwMeasCursorStrategy::kColour;
        EXPECT_LE(lit, 2) << "the old crosshair is gone";
      }
      beforeRows = rows;
      before = at;
      const std::vector<HPoint> mark = c.mark ? CursorShapePoints(crosshair->GetMarkShape(), at) : std::vector<HPoint>{};
      EXPECT_EQ(crosshair->MarkPoints(), mark);
      EXPECT_EQ(ruler->GetDrawer()->GetCursorMarkShape(), crosshair->GetMarkShape());
    }
    const HPoint at = ruler->GetCursor();
    ruler.reset();
    EXPECT_EQ(pixel(HPoint(region.right - 1, at.y)), 0u) << "gone with the caliper";
  }
  // One [Set] finishes the velocity: its crosshair leaves, its mark stays.
  std::unique_ptr<HRuler> velocity = Started(18);
  velocity->MoveTo(70, 30);
  velocity->SetPoint(70, 30);
  ASSERT_TRUE(velocity->IsFinished());
  const auto* crosshair = dynamic_cast<const HPwMeasCursorStrategy*>(velocity->GetDrawer()->GetCursorStrategy());
  ASSERT_NE(crosshair, nullptr);
  EXPECT_TRUE(crosshair->CrosshairPoints().empty());
  EXPECT_EQ(pixel(HPoint(region.right - 1, 30)), 0u);
  // The B image's line keeps the mark alone.
  HRulerRequest line;
  line.methodCode = 1;
  std::unique_ptr<HRuler> onB(CreateCaliperRuler(screen, &view, line));
  ASSERT_NE(onB, nullptr);
  onB->MoveTo(60, 40);
  EXPECT_EQ(dynamic_cast<const HPwMeasCursorStrategy*>(onB->GetDrawer()->GetCursorStrategy()), nullptr);
}

// The colour velocity's angles: the acute angle between two directions,
// and a line's signed deviation from the vertical.
TEST(ColourVelocity, AnglesFoldIntoAQuarterAndLinesDeviateFromTheVertical) {
  const struct {
    int32_t angle, folded;
  } folds[] = {{0, 0}, {45, 45}, {100, 80}, {200, 20}, {300, 60}, {-90, 90}, {725, 5}, {359, 1}};
  for (const auto& f : folds) EXPECT_EQ(FoldAngleTo90(f.angle), f.folded) << f.angle;
  const struct {
    HLine line;
    int32_t angle;
  } lines[] = {{HLine(HPoint(0, 50), HPoint(80, 50)), 90},  {HLine(HPoint(10, 90), HPoint(10, 10)), 0},
               {HLine(HPoint(10, 10), HPoint(10, 90)), 0},  {HLine(HPoint(50, 50), HPoint(20, 20)), -45},
               {HLine(HPoint(20, 80), HPoint(60, 40)), 45}, {HLine(HPoint(60, 40), HPoint(20, 80)), 45}};
  for (const auto& l : lines) EXPECT_EQ(AngleOfLine(l.line), l.angle) << l.line.End().x << "," << l.line.End().y;
  EXPECT_EQ(AngleToLine(134, HLine(HPoint(0, 100), HPoint(50, 13))), 76);
}

// The colour velocity on a frozen colour image: the box follows the
// trackball; [Set] takes the beam through the point (here one 30 degrees
// off the vertical) and lines the direction up with it; the knob turns the
// direction while the trackball is held, jumping past the band within ten
// degrees of perpendicular; the value is the colour code's velocity over
// |cos| of the angle to the beam. A live image takes no [Set]; the shape
// comes back from its record.
TEST_F(ZivudidCalipers, TheColourVelocityIsCorrectedByTheAngleTheKnobTurnsAgainstTheBeam) {
  class ColourView : public CaliperScreenView {
   public:
    bool frozen = true;
    bool IsImageFrozen() override { return frozen; }
    bool GetColorScaleLimits(float& va, float& vb) override {
      va = 64.0f;
      vb = -64.0f;
      return true;
    }
    bool GetBeamLine(HPoint p, HLine& line) override {
      line = HLine(p, HPoint(p.x + 50, p.y - 87));
      return true;
    }
  } colour;
  // Every pixel's colour code 200: (200 - 128) half steps of the scale.
  class Codes : public HMeasImgInterface {
   public:
    bool GetWorkingImage(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) override {
      width = 200;
      height = 150;
      pixels.assign(200 * 150, 200u << 8);
      return true;
    }
  };
  GetMeasImgInterfaceHolder().Set(new Codes);
  new HMultiEncResManager(screen, KNOB_MANAGER_ID);
  HObject panel;
  const auto knob = [&](int32_t steps) {
    panel.SendMail(KNOB_MANAGER_ID, INPUT_MAIL_KNOB_STEP, steps > 0 ? 2 : 3, std::abs(steps));
  };
  HRulerRequest r;
  r.methodCode = 20;
  r.meanings = {4, 28};
  r.listener = &listener;
  colour.frozen = false;
  std::unique_ptr<HRuler> live(CreateCaliperRuler(screen, &colour, r));
  ASSERT_NE(live, nullptr);
  live->MoveTo(100, 75);
  live->SetPoint(100, 75);
  EXPECT_FALSE(live->IsStarted()) << "a live image takes no [Set]";
  live.reset();
  colour.frozen = true;
  std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &colour, r));
  ASSERT_STREQ(ruler->GetClassName(), "HRulerVeloC");
  auto* d = static_cast<HDrawerVeloC*>(ruler->GetDrawer());
  EXPECT_EQ(ruler->GetHelpText(), "[Set] Measure position");
  ruler->MoveTo(100, 75);
  EXPECT_EQ(d->MeasureBox(), HRect(97, 72, 104, 79));
  ruler->SetPoint(100, 75);
  EXPECT_EQ(ruler->GetHelpText(), "[Knob] Direction");
  EXPECT_TRUE(d->CurrentState()->HoldsEncoders());
  EXPECT_EQ(d->GetCursorAngle(), 30) << "along the beam";
  const struct {
    int32_t steps, angle, theta;
  } turns[] = {{20, 50, 20}, {20, 70, 40}, {20, 90, 60}, {20, 110, 80}, {5, 134, 76}};  // the last jumps 19 on
  for (const auto& t : turns) {
    knob(t.steps);
    EXPECT_EQ(d->GetCursorAngle(), t.angle) << t.steps;
    const std::vector<HRulerValue> set = Results(*ruler);
    EXPECT_EQ(Value(set, 4), static_cast<float>(t.theta));
    EXPECT_NEAR(Value(set, 28), 36.0f / std::fabs(std::cos(t.theta * 3.1415926f / 180.0f)), 1e-3f);
  }
  const std::vector<HPoint> line = d->ShapePoints(4);
  ASSERT_FALSE(line.empty());
  for (HPoint p : line) EXPECT_FALSE(d->MeasureBox().ContainsPoint(p.x, p.y)) << p.x << "," << p.y;
  ruler->MoveTo(130, 100);
  EXPECT_EQ(ruler->GetCursor(), HPoint(100, 75)) << "the point holds while the knob turns";
  ruler->SetPoint(100, 75);
  ASSERT_TRUE(ruler->IsFinished());
  EXPECT_FALSE(d->CurrentState() && d->CurrentState()->HoldsEncoders());

  const auto kept = d->CreatePersistShape();
  HDataSet set(TAG_KIND_INT);
  ASSERT_TRUE(kept->WriteTo(&set, 10));
  std::unique_ptr<HRuler> back(CreateCaliperRuler(screen, &colour, r));
  auto shapes = back->CreatePersistShapes();
  ASSERT_EQ(shapes.size(), 1u);
  ASSERT_TRUE(shapes[0]->ReadFrom(&set, 10));
  back->RestoreShapes({shapes[0].get()});
  auto* again = static_cast<HDrawerVeloC*>(back->GetDrawer());
  EXPECT_EQ(again->GetMeasurePoint(), HPoint(100, 75));
  EXPECT_EQ(again->GetCursorAngle(), 134);
  EXPECT_EQ(again->ShapePoints(4), line) << "the direction line as drawn";
  EXPECT_FALSE(again->ShapePoints(0).empty()) << "the box";
  GetMeasImgInterfaceHolder().DeleteHeld();
}

// The found envelope's levels into rows: the worked example, the zero
// line's level of upright and turned-over displays, and a level on the
// zero line's side held clear of its row.
TEST(ZivudidAutoTraceReader, LevelsBecomeRowsAndTheZeroLineALevel) {
  const HPWAutoDataReader upright(nullptr, false, 0, 300);
  EXPECT_EQ(upright.LevelToRow(128, false, 0, 100, 200, 356), 227);
  EXPECT_EQ(upright.LevelToRow(0, false, 0, 100, 200, 356), 355) << "level 0 on the bottom row";
  const HPWAutoDataReader turned(nullptr, true, 0, 150);
  EXPECT_EQ(turned.LevelToRow(128, true, 0, 100, 200, 356), 228) << "below the zero line: one row further out";
  EXPECT_EQ(turned.LevelToRow(10, true, 0, 100, 200, 356), 109);
  const struct {
    bool inverted;
    int32_t top, bottom, baseline, level;
  } cases[] = {{false, 100, 356, 300, 55}, {true, 100, 356, 300, 200}, {false, 0, 150, 0, 254},
               {false, 0, 150, -1, 255},   {true, 0, 150, 0, 0},         {false, 0, 150, 149, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(HPWAutoDataReader::ComputeBaselineLevel(c.inverted, c.top, c.bottom, c.baseline), c.level)
        << c.inverted << " " << c.baseline;
}

// A frozen spectrum with the measurement settings' trace choice.
class FoundEnvelopeView : public SpectrumView {
 public:
  bool frozen = true;
  bool IsImageFrozen() override { return frozen; }
  int32_t traceSetting = 0;
  int32_t GetTraceSetting() override { return traceSetting; }
  static int16_t Level(int32_t x) {
    if (x < 20 || x >= 120 || (x >= 60 && x < 65)) return -1;
    return static_cast<int16_t>(x <= 40 ? 140 + (x - 20) * 9 / 2 : 230 - (x - 40));
  }
};

// The imaging side that found an envelope in the strip's columns 20 to 119:
// a rise to level 230 at column 40 and a fall; none in columns 60 to 64. It
// keeps what it was asked.
class FoundEnvelope : public HMeasImgInterface {
 public:
  struct Asked {
    int32_t mode, source, count;
    bool flag;
  };
  std::vector<Asked> asked;
  void TraceZivudidEnvelope(int32_t mode, int32_t source, int32_t count, int16_t* output, int32_t, bool flag) override {
    asked.push_back({mode, source, count, flag});
    for (int32_t i = 0; i < count; ++i) output[i] = FoundEnvelopeView::Level(source + i);
  }
};

class ZivudidAutoTrace : public ZivudidCalipers {
 protected:
  ZivudidAutoTrace() {
    measuredOn = &found;
    GetShapeDrawerInterfaceHolder().Set(new HShapeDrawerInterface);
    GetMeasImgInterfaceHolder().Set(envelope);
  }
  ~ZivudidAutoTrace() override {
    GetMeasImgInterfaceHolder().DeleteHeld();
    GetShapeDrawerInterfaceHolder().DeleteHeld();
  }
  FoundEnvelopeView found;
  FoundEnvelope* envelope = new FoundEnvelope;
};

// Two columns 4 apart make the smallest cycle, 3 apart are refused; the
// values are those of the found envelope's rows between them (a column
// without envelope on the zero line) as the strip's envelope is measured,
// its mean below that of a hand's trace over the same rows, whichever
// column was set first; the
// kept shape draws the same curve with the second column's guide in its own
// pattern; on a running image the first [Set] is refused.
TEST_F(ZivudidAutoTrace, TheCycleBetweenTwoColumnsMeasuresTheFoundEnvelope) {
  std::unique_ptr<HRuler> small(Measured(34, {{10, 50}, {13, 50}}));
  ASSERT_STREQ(small->GetClassName(), "HRulerAutoPWMark");
  EXPECT_FALSE(small->IsFinished()) << "3 columns apart";
  EXPECT_EQ(small->GetHelpText(), "[TB] Second control point");
  small->SetPoint(14, 50);
  ASSERT_TRUE(small->IsFinished());
  EXPECT_EQ(static_cast<const HPWCurveDrawer*>(small->GetDrawer())->GetTracePointCount(), 5);

  std::unique_ptr<HRuler> ruler(Measured(34, {{30, 70}, {90, 40}}));
  std::unique_ptr<HRuler> reversed(Measured(34, {{90, 40}, {30, 70}}));
  ASSERT_TRUE(ruler->IsFinished());
  const auto* drawer = static_cast<const HPWAutoTraceDrawer*>(ruler->GetDrawer());
  ASSERT_EQ(drawer->GetTracePointCount(), 61);
  std::vector<int16_t> xs(61), rows(61);
  for (int32_t i = 0; i < 61; ++i) {
    xs[static_cast<size_t>(i)] = static_cast<int16_t>(30 + i);
    const int16_t level = FoundEnvelopeView::Level(30 + i);
    rows[static_cast<size_t>(i)] = static_cast<int16_t>(
        drawer->Reader().LevelToRow(level < 0 ? drawer->Reader().GetLevel() : level, false, 0, 0, 200, 150));
  }
  EXPECT_EQ(drawer->Reader().GetLevel(), 84) << "the zero line's level: 49 rows of 150 below it";
  std::vector<HRulerValue> want;
  const HZivudidScales scales = SpectrumView::Scales();
  FillPWTraceResults(xs.data(), rows.data(), 61, scales, AskAll, want, true);
  std::vector<HRulerValue> traced;
  FillPWTraceResults(xs.data(), rows.data(), 61, scales, AskAll, traced);
  const std::vector<HRulerValue> got = Results(*ruler), back = Results(*reversed);
  EXPECT_LT(Value(got, 44), Value(traced, 44)) << "the mean of the envelope's widened flanks";
  ASSERT_EQ(got.size(), want.size());
  ASSERT_EQ(back.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].meaning, want[i].meaning);
    EXPECT_EQ(got[i].value, want[i].value) << want[i].meaning;
    EXPECT_EQ(back[i].value, want[i].value) << "set right to left: " << want[i].meaning;
  }
  EXPECT_EQ(Value(got, 41), static_cast<float>(100 - drawer->Reader().LevelToRow(230, false, 0, 0, 200, 150)))
      << "PS at the level-230 column";
  EXPECT_EQ(Value(got, 21), static_cast<float>(static_cast<int32_t>(60000.0f / 240.0f + 0.5f)));
  const std::vector<HPoint> curve = drawer->ShapePoints(0);
  ASSERT_FALSE(curve.empty()) << "the envelope drawn";
  EXPECT_FALSE(drawer->CursorPoints(1).empty()) << "its end marked";
  EXPECT_FALSE(drawer->ShapePoints(3).empty()) << "the second column's guide";

  auto shapes = ruler->CreatePersistShapes();
  ASSERT_EQ(shapes.size(), 1u);
  HRulerRequest request;
  request.methodCode = 34;
  std::unique_ptr<HRuler> again(CreateCaliperRuler(screen, &found, request));
  again->RestoreShapes({shapes.front().get()});
  EXPECT_TRUE(again->IsFinished());
  EXPECT_EQ(again->GetDrawer()->ShapePoints(0), curve);
  EXPECT_FALSE(again->GetDrawer()->ShapePoints(2).empty()) << "a restored second guide in pattern 2";
  EXPECT_TRUE(again->GetDrawer()->ShapePoints(3).empty());
  const std::vector<HRulerValue> restored = Results(*again);
  ASSERT_EQ(restored.size(), got.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(restored[i].value, got[i].value) << got[i].meaning;

  found.frozen = false;
  std::unique_ptr<HRuler> live(Measured(34, {{30, 70}}));
  EXPECT_EQ(live->GetHelpText(), "[TB] First control point") << "no [Set] on a running image";
}

// Back after the first column takes it away; a view that keeps no envelope
// gives a flat cycle on the zero line.
TEST_F(ZivudidAutoTrace, BackDropsTheFirstColumnAndNoEnvelopeLiesOnTheZeroLine) {
  std::unique_ptr<HRuler> ruler(Measured(34, {{30, 70}}));
  auto* drawer = static_cast<HPWAutoTraceDrawer*>(ruler->GetDrawer());
  ASSERT_FALSE(drawer->ShapePoints(1).empty());
  drawer->OnBack(30, 70);
  EXPECT_TRUE(drawer->ShapePoints(1).empty());
  EXPECT_EQ(ruler->GetHelpText(), "[TB] First control point");

  GetMeasImgInterfaceHolder().DeleteHeld();
  std::unique_ptr<HRuler> flat(Measured(34, {{30, 70}, {60, 70}}));
  ASSERT_TRUE(flat->IsFinished());
  const std::vector<HRulerValue> set = Results(*flat);
  EXPECT_LE(std::fabs(Value(set, 41)), 1.0f) << "PS within a row of the zero line";
  EXPECT_EQ(Value(set, 53), 0.0f) << "a flat cycle resists nothing";
}

// The envelope asked for follows the trace setting and the display's turn:
// setting 0 the side shown above the zero line, 1 the other, 2 the side with
// more flow whatever the turn; the cycle's columns are asked from its first.
TEST_F(ZivudidAutoTrace, TheTraceSettingAndTheDisplaysTurnPickTheEnvelopeAsked) {
  const struct {
    int32_t setting;
    bool inverted;
    int32_t mode;
  } rows[] = {{0, false, 0}, {0, true, 1}, {1, false, 1}, {1, true, 0}, {2, false, 2}, {2, true, 2}, {7, true, 0}};
  for (const auto& r : rows) {
    envelope->asked.clear();
    found.traceSetting = r.setting;
    found.inverted = r.inverted;
    std::unique_ptr<HRuler> ruler(Measured(34, {{90, 40}, {30, 70}}));
    ASSERT_TRUE(ruler->IsFinished()) << r.setting << r.inverted;
    ASSERT_FALSE(envelope->asked.empty()) << r.setting << r.inverted;
    const FoundEnvelope::Asked& a = envelope->asked.front();
    EXPECT_EQ(a.mode, r.mode) << r.setting << " " << r.inverted;
    EXPECT_EQ(a.flag, r.inverted) << r.setting;
    EXPECT_EQ(a.source, 30) << "from the cycle's left column";
    EXPECT_EQ(a.count, 61);
    EXPECT_EQ(AutoTraceMode(r.setting, r.inverted), r.mode);
    EXPECT_EQ(static_cast<const HPWAutoTraceDrawer*>(ruler->GetDrawer())->Reader().IsDefaultTraceMode(),
              r.setting == 0);
  }
}

// The M trace's slope: 9.6 mm of depth (96 rows of 0.1 mm) over 48 ms (12
// columns of 4 ms) is 0.2 m/s; two points on one spot measure nothing, and a
// view without a time scale makes no slope ruler.
TEST_F(ZivudidCalipers, TheSlopeIsTheDepthMovedOverTheTimeBetween) {
  std::unique_ptr<HRuler> ruler = Started(10);
  ASSERT_NE(ruler, nullptr);
  ASSERT_STREQ(ruler->GetClassName(), "HRulerSlope");
  ruler->MoveTo(40, 20);
  ruler->SetPoint(40, 20);
  ruler->MoveTo(40, 20);
  EXPECT_TRUE(Results(*ruler).empty()) << "both points on one spot";
  ruler->MoveTo(52, 116);
  ruler->SetPoint(52, 116);
  ASSERT_TRUE(ruler->IsFinished());
  const std::vector<HRulerValue> set = Results(*ruler);
  EXPECT_FLOAT_EQ(Value(set, 15), 9.6f);
  EXPECT_FLOAT_EQ(Value(set, 19), 48.0f);
  EXPECT_FLOAT_EQ(Value(set, 20), 0.2f);
  CaliperScreenView untimed;
  HRulerRequest r;
  r.methodCode = 10;
  EXPECT_EQ(CreateCaliperRuler(screen, &untimed, r), nullptr);
}

// The M strip's distance is vertical: the end stays in the start's column
// wherever the trackball goes, and 37 rows of 0.1 mm are 3.7 mm.
TEST_F(ZivudidCalipers, TheMDistanceKeepsItsEndInTheStartsColumn) {
  std::unique_ptr<HRuler> ruler = Started(8);
  ASSERT_STREQ(ruler->GetClassName(), "HRulerDistance");
  ruler->MoveTo(60, 40);
  ruler->SetPoint(60, 40);
  EXPECT_EQ(ruler->GetCursor(), HPoint(60, 45)) << "just below the start";
  ruler->MoveTo(90, 77);
  EXPECT_EQ(ruler->GetCursor(), HPoint(60, 77)) << "held in the start's column";
  ruler->SetPoint(60, 77);
  ASSERT_TRUE(ruler->IsFinished());
  EXPECT_FLOAT_EQ(Value(Results(*ruler), 15), 3.7f);
}

// The Cardinal curve of twenty steps a span: through its control points,
// the Catmull-Rom weights between them, an open curve's ends held.
TEST(CardinalSpline, TheCurvePassesItsPointsWithCatmullRomWeightsBetween) {
  HSpline open(12, false);
  const int16_t a[2] = {0, 0}, b[2] = {20, 0};
  EXPECT_EQ(open.AddControlPoint(a), 0);
  EXPECT_EQ(open.AddControlPoint(b), 1);
  // Held ends ease the steps near them: rounded, some points fall together.
  ASSERT_GE(open.Curve().size(), 15u);
  EXPECT_LE(open.Curve().size(), 21u);
  EXPECT_EQ(open.Curve().front(), HPoint(0, 0));
  EXPECT_EQ(open.Curve().back(), HPoint(20, 0));
  for (size_t i = 1; i < open.Curve().size(); ++i) {
    EXPECT_EQ(open.Curve()[i].y, 0) << "on the straight segment";
    EXPECT_GT(open.Curve()[i].x, open.Curve()[i - 1].x) << "no point twice";
  }
  EXPECT_TRUE(open.IsEmpty());
  EXPECT_EQ(open.GetLength(), 20) << "steps of one pixel counted two at a time";
  const int16_t c[2] = {20, 10};
  // Span 1 runs (10,0) to (20,10) between (0,0) and (30,10); half-way the
  // weights are -1/16, 9/16, 9/16, -1/16.
  HSpline s(12, false);
  for (HPoint p : {HPoint(0, 0), HPoint(10, 0), HPoint(20, 10), HPoint(30, 10)}) {
    const int16_t xy[2] = {p.x, p.y};
    s.AddControlPoint(xy);
  }
  const std::vector<HPoint> span = s.SegmentPoints(1);
  ASSERT_FALSE(span.empty());
  EXPECT_EQ(span.front(), HPoint(10, 0));
  EXPECT_NE(std::find(span.begin(), span.end(), HPoint(15, 5)), span.end()) << "half-way";
  EXPECT_EQ(std::find(span.begin(), span.end(), HPoint(15, 4)), span.end());
  EXPECT_EQ(span.back(), HPoint(20, 10));
  for (HPoint p : {HPoint(0, 0), HPoint(10, 0), HPoint(20, 10), HPoint(30, 10)})
    EXPECT_NE(std::find(s.Curve().begin(), s.Curve().end(), p), s.Curve().end()) << p.x << "," << p.y;
  EXPECT_EQ(s.GetControlPoint(-1), HPoint(0, 0));
  EXPECT_EQ(s.RemoveLastControlPoint(), 2);
  EXPECT_EQ(s.RemoveLastControlPoint(), 1);
  EXPECT_TRUE(s.Curve().empty()) << "two points left: no curve";
  EXPECT_EQ(s.GetLength(), 0);
  EXPECT_EQ(RoundSplineCoordinate(2.5f), 3);
  EXPECT_EQ(RoundSplineCoordinate(-2.5f), -3);
  EXPECT_EQ(RoundSplineCoordinate(2.49f), 2);

  HSpline closed(12, true);
  for (HPoint p : {HPoint(0, 0), HPoint(40, 0), HPoint(20, 30)}) {
    const int16_t xy[2] = {p.x, p.y};
    closed.AddControlPoint(xy);
  }
  ASSERT_FALSE(closed.Curve().empty());
  EXPECT_EQ(closed.Curve().back(), HPoint(0, 0)) << "three spans, the last back on the first point";
  HSpline full(2, false);
  EXPECT_EQ(full.AddControlPoint(a), 0);
  EXPECT_EQ(full.AddControlPoint(b), 1);
  EXPECT_EQ(full.AddControlPoint(c), -1) << "no room beyond the maximum";
}

// The spline trace: [Set] its first point; a [Set] without a move is no
// second point; the cursor keeps right of the first point; from the second
// point on the curve runs to the cursor and the values follow it; a move
// three pixels left of the last point takes it back (fewer do nothing); a
// second [Set] on the last point ends the trace, and the values are those of
// the pixels drawn. Its record draws it again with them.
TEST_F(ZivudidCalipers, TheSplineTraceRunsRightwardsThroughThePointsSet) {
  std::unique_ptr<HRuler> ruler = Started(33);
  ASSERT_STREQ(ruler->GetClassName(), "HRulerSplinePW");
  auto* drawer = static_cast<HSplinePWDrawer*>(ruler->GetDrawer());
  auto* spline = static_cast<HRulerSplinePW*>(ruler.get());
  EXPECT_EQ(ruler->GetHelpText(), "[TB] First control point");
  ruler->MoveTo(30, 90);
  ruler->SetPoint(30, 90);
  EXPECT_EQ(ruler->GetHelpText(), "[TB] Second control point");
  ruler->SetPoint(30, 90);
  EXPECT_EQ(drawer->GetControlCount(), 1) << "no move, no second point";
  ruler->MoveTo(25, 95);
  EXPECT_EQ(ruler->GetCursor(), HPoint(30, 95)) << "not left of the first point";
  ruler->MoveTo(40, 70);
  ruler->SetPoint(40, 70);
  EXPECT_EQ(ruler->GetHelpText(), "[TB] Next control point");
  EXPECT_TRUE(spline->IsInProgress());
  EXPECT_EQ(drawer->GetTracePointCount(), 0) << "two points draw no curve yet";
  ruler->SetPoint(40, 70);
  EXPECT_FALSE(ruler->IsFinished()) << "two points make no trace";
  const int before = listener.calls;
  ruler->MoveTo(55, 85);
  EXPECT_GT(drawer->GetTracePointCount(), 0) << "the curve runs to the cursor";
  EXPECT_GT(listener.calls, before) << "and the values with it";
  EXPECT_EQ(drawer->GetControlCount(), 2) << "the cursor is no point yet";
  ruler->MoveTo(38, 85);
  EXPECT_EQ(drawer->GetControlCount(), 2) << "two pixels left of the last point";
  ruler->MoveTo(37, 85);
  EXPECT_EQ(drawer->GetControlCount(), 1) << "three pixels left take it back";
  EXPECT_EQ(ruler->GetHelpText(), "[TB] Second control point");
  EXPECT_EQ(ruler->GetCursor(), HPoint(40, 70)) << "the point taken back is the cursor";
  for (HPoint p : {HPoint(41, 70), HPoint(50, 80), HPoint(60, 85)}) {
    ruler->MoveTo(p.x, p.y);
    ruler->SetPoint(p.x, p.y);
  }
  ASSERT_EQ(drawer->GetControlCount(), 4);
  ruler->MoveTo(58, 85);
  ruler->SetPoint(58, 85);
  EXPECT_EQ(drawer->GetControlCount(), 4) << "no point left of the last";
  ruler->MoveTo(60, 85);
  ruler->SetPoint(60, 85);
  EXPECT_EQ(drawer->GetControlCount(), 5) << "after a move the same spot is a point";
  ruler->SetPoint(60, 85);
  ASSERT_TRUE(ruler->IsFinished()) << "a second [Set] on the last point";

  const int32_t n = drawer->GetTracePointCount();
  std::vector<int16_t> xs(static_cast<size_t>(n)), ys(static_cast<size_t>(n));
  drawer->GetTracePoints(xs.data(), ys.data());
  ASSERT_GT(n, 30);
  EXPECT_EQ(HPoint(xs.front(), ys.front()), HPoint(30, 90)) << "from the first point";
  EXPECT_EQ(HPoint(xs.back(), ys.back()), HPoint(60, 85)) << "to the last";
  EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end())) << "in column order";
  for (HPoint p : {HPoint(41, 70), HPoint(50, 80)}) {
    bool through = false;
    for (int32_t i = 0; i < n; ++i) through = through || HPoint(xs[static_cast<size_t>(i)], ys[static_cast<size_t>(i)]) == p;
    EXPECT_TRUE(through) << p.x << "," << p.y;
  }
  std::vector<HRulerValue> want;
  FillPWTraceResults(xs.data(), ys.data(), n, SpectrumView::Scales(), AskAll, want);
  const std::vector<HRulerValue> got = Results(*ruler);
  ASSERT_EQ(got.size(), want.size());
  EXPECT_EQ(Value(got, 41), 30.0f) << "the peak at row 70";
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].value, want[i].value) << got[i].meaning;

  auto shapes = ruler->CreatePersistShapes();
  ASSERT_EQ(shapes.size(), 1u);
  std::unique_ptr<HRuler> again = Started(33);
  again->RestoreShapes({shapes.front().get()});
  const std::vector<HRulerValue> restored = Results(*again);
  ASSERT_EQ(restored.size(), got.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(restored[i].value, got[i].value) << got[i].meaning;
}

// The fiftieth point ends the trace at once; back walks the points off one
// by one and, from the second, returns to the first step.
TEST_F(ZivudidCalipers, TheFiftiethSplinePointEndsTheTraceAndBackWalksThePointsOff) {
  std::unique_ptr<HRuler> ruler = Started(33);
  auto* drawer = static_cast<HSplinePWDrawer*>(ruler->GetDrawer());
  for (int32_t i = 0; i < 3; ++i) {
    ruler->MoveTo(20 + 2 * i, 80 - i);
    ruler->SetPoint(20 + 2 * i, 80 - i);
  }
  ASSERT_EQ(drawer->GetControlCount(), 3);
  ruler->Back();
  EXPECT_EQ(drawer->GetControlCount(), 2);
  EXPECT_EQ(ruler->GetCursor(), HPoint(24, 78));
  ruler->Back();
  EXPECT_EQ(drawer->GetControlCount(), 1);
  EXPECT_EQ(ruler->GetHelpText(), "[TB] Second control point");
  ruler->Back();
  EXPECT_EQ(drawer->GetControlCount(), 0);
  EXPECT_EQ(ruler->GetHelpText(), "[TB] First control point");
  for (int32_t i = 0; i < HSplinePWDrawer::kMaxControlPoints; ++i) {
    ASSERT_FALSE(ruler->IsFinished()) << i << " points";
    ruler->MoveTo(10 + 3 * i, 60 + i % 5);
    ruler->SetPoint(10 + 3 * i, 60 + i % 5);
  }
  EXPECT_TRUE(ruler->IsFinished());
  EXPECT_EQ(drawer->GetControlCount(), HSplinePWDrawer::kMaxControlPoints);
}

// The catalogue's spectral items measure with these rulers, and every value
// an item takes is one its ruler's method reports.
TEST(ZivudidCatalogue, TheSpectralItemsMeasureWithTheirRulers) {
  HMeasPoolDefEx::GetInstance()->Clear();
  LoadBuiltinDefinitions();
  BuildStandardMeasDefinitions({1, 2, 3});
  const struct {
    const char* key;
    const char* ruler;
  } cases[] = {
      {"D.MOPID.GEN.D.Vel", "HRulerVelo"},         {"D.MOPID.GEN.D.Trace", "HRulerPWTrace"},
      {"D.MOPID.GEN.Acceleration", "HRulerAcceleration"},
      {"MOPID.DOG.OB.Dog.UmbA", "HRulerPWTrace"},  {"MOPID.DOG.OB.Dog.UmbV", "HRulerVelo"},
      {"MOPID.CAT.OB.Cat.UmbA", "HRulerPWTrace"},  {"MOPID.CAT.OB.Cat.UmbV", "HRulerVelo"},
      {"MOPID.CAR.MV.PHT", "HRulerMVPht"},         {"MOPID.CAR.MV.DecT", "HRulerMVDct"},
      {"MOPID.CAR.MR.dP.dt", "HRulerMRIntegral"},  {"D.MOPID.GEN.PS.ED", "HRulerRI"},
      {"D.MOPID.GEN.Time", "HRulerTime"},          {"D.MOPID.GEN.Heart.Rate", "HRulerTime"},
      {"MOPID.VAS.Spline.Trace", "HRulerSplinePW"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const auto* op = dynamic_cast<const HMeasOpDef*>(HMeasDefManagerEx::Instance().FindDefByName(c.key));
    ASSERT_NE(op, nullptr);
    const int32_t method = GetEffectiveMethod(op->GetMethod(), op->GetProperty(MEAS_PROP_SECOND_METHOD));
    EXPECT_STREQ(RulerClassForCode(method), c.ruler);
    const MeasMethodRow* row = FindMeasMethod(method);
    ASSERT_NE(row, nullptr);
    for (int32_t i = 0; i < op->GetEntryCount(); ++i) {
      bool offered = false;
      for (int32_t k = 0; k < row->resultCount; ++k) offered = offered || row->results[k].meaning == op->GetEntry(i)->code;
      EXPECT_TRUE(offered) << "value " << op->GetEntry(i)->code;
    }
  }
  // Every operation that traces the envelope (the abdomen's, the vessels',
  // the small parts' and the species' vessels) keeps in each item it offers a
  // value its trace reports: one of its method's or the Doppler angle.
  size_t traced = 0;
  std::vector<std::string> unmeasured;
  for (const auto& [id, def] : HMeasPoolDefEx::GetInstance()->Ops()) {
    const auto* op = dynamic_cast<const HMeasOpDef*>(def.get());
    if (!op) continue;
    const int32_t method = GetEffectiveMethod(op->GetMethod(), op->GetProperty(MEAS_PROP_SECOND_METHOD));
    if (method < 32 || method > 34) continue;
    ++traced;
    const MeasMethodRow* row = FindMeasMethod(method);
    ASSERT_NE(row, nullptr);
    for (int32_t i = 0; i < op->GetEntryCount(); ++i) {
      const HMeasResultEntry* e = op->GetEntry(i);
      if (!e || !e->enabled) continue;
      bool offered = e->code == HRulerPWMark::kAngleMeaning;
      for (int32_t k = 0; k < row->resultCount; ++k) offered = offered || row->results[k].meaning == e->code;
      if (!offered) unmeasured.push_back(std::string(op->GetIdText() ? op->GetIdText() : "") + ":" + std::to_string(e->code));
    }
  }
  EXPECT_GT(traced, 80u);
  EXPECT_TRUE(unmeasured.empty()) << unmeasured.size() << ": " << ::testing::PrintToString(unmeasured);
}

}  // namespace

// Before the first [Set] the cursor stands for its velocity, gradient and
// angle; a trace's peaks and gradient, the resistance index's end-diastole
// and anything else asked are no values yet; beside the spectrum nothing.
TEST_F(ZivudidCalipers, BeforeTheFirstSetTheCursorStandsForItsVelocityButForNoPeak) {
  const struct {
    const char* name;
    int32_t method;
    int32_t x;
    std::vector<int32_t> shown, blank;
  } cases[] = {
      {"trace", 32, 60, {32, 33, 36, 70, 35, 72, 69}, {41, 42, 43, 45, 47}},
      {"resistance index", 24, 60, {41, 43, 32, 35, 45}, {42, 29, 47}},
      {"beside the spectrum", 24, 10, {}, {41, 42, 32, 35}},
  };
  spectrum.spectralFrom = 30;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<HRuler> ruler = Started(c.method, {29, 41, 42, 47});
    ruler->MoveTo(c.x, 20);  // 80 rows above the zero line: 80 cm/s
    const HMeasResultSet& set = ruler->GetResultSet();
    EXPECT_EQ(set.hasResults, c.shown.empty() ? 0 : 1);
    for (int32_t m : c.shown) {
      const HMeasResult* r = set.FindResult(m);
      ASSERT_NE(r, nullptr) << m;
      float v = 0;
      r->GetFloat(v);
      const float want = m == 69 ? 30.0f : (m == 35 || m == 45 || m == 72) ? 4.0f * 80 * 80 / 10000 : 80.0f;
      EXPECT_FLOAT_EQ(v, want) << m;
      EXPECT_EQ(r->unit, m == 69 ? 12000 : want == 80.0f ? 5002 : 4002) << m;
    }
    for (int32_t m : c.blank) EXPECT_EQ(set.FindResult(m), nullptr) << m;
  }
}

namespace {
// An M strip with a time scale, whose first 30 columns a spectrum's region
// test would leave out.
class TimeStripView : public CaliperScreenView {
 public:
  float GetMsPerPixel() override { return 4.0f; }
  int32_t GetViewKind() override { return 1; }
  bool IsInSpectralRegion(int32_t x) override { return x >= 30; }
  std::vector<bool> regionStates;
  void OnSpectralRegionState(bool inside) override { regionStates.push_back(inside); }
};
}  // namespace

// Beside the spectrum the help bar asks for it and the kept help text comes
// back inside; the view hears which side the cursor stands on, and the
// values carry the spectrum's kind. A time ruler on an M strip knows no
// spectral region.
TEST_F(ZivudidCalipers, BesideTheSpectrumTheHelpBarAsksForItAndTheViewHearsTheSide) {
  auto* help = new HHelpBarResManager(screen);
  const auto bar = [&] {
    const char* text = help->GetHelpBar()->GetText();
    return std::string(text ? text : "");
  };
  spectrum.spectralFrom = 30;
  spectrum.subKind = 4;
  std::unique_ptr<HRuler> ruler = Started(24, {41});
  const std::string kept = ruler->GetHelpText();
  ASSERT_FALSE(kept.empty());
  const struct {
    int32_t x;
    bool inside;
  } moves[] = {{60, true}, {10, false}, {12, false}, {70, true}};
  std::vector<bool> told;
  for (const auto& m : moves) {
    SCOPED_TRACE(m.x);
    ruler->MoveTo(m.x, 20);
    told.push_back(m.inside);
    EXPECT_EQ(spectrum.regionStates, told);
    EXPECT_EQ(ruler->IsCursorInRegion(), m.inside);
    EXPECT_EQ(bar(), m.inside ? kept : std::string(HRuler::kRegionPrompt));
    EXPECT_EQ(ruler->GetHelpText(), kept) << "the kept text stays";
    if (m.inside) {
      EXPECT_EQ(ruler->GetResultSet().imageMode, 4) << "the spectrum's kind";
    }
    // The cursor the view would start the ruler with: none beside the
    // spectrum, and the drawer keeps the one it had.
    const HCursorStrategy* had = ruler->GetDrawer()->GetCursorStrategy();
    const HCursorStrategy* made = ruler->CreateCursorStrategy();
    EXPECT_EQ(made != nullptr, m.inside);
    EXPECT_EQ(ruler->GetDrawer()->GetCursorStrategy(), m.inside ? made : had);
  }
  ruler.reset();
  // The mitral deceleration's slope starts from either side.
  std::unique_ptr<HRuler> slope = Started(36);
  ASSERT_STREQ(slope->GetClassName(), "HRulerMVDct");
  slope->MoveTo(10, 20);
  EXPECT_NE(slope->CreateCursorStrategy(), nullptr);
  slope.reset();

  TimeStripView strip;
  HRulerRequest r;
  r.methodCode = 11;
  r.meanings = {19, 21};
  r.listener = &listener;
  std::unique_ptr<HRuler> time(CreateCaliperRuler(screen, &strip, r));
  ASSERT_STREQ(time->GetClassName(), "HRulerTime");
  time->MoveTo(10, 40);
  EXPECT_TRUE(strip.regionStates.empty());
  EXPECT_TRUE(time->IsCursorInRegion());
  EXPECT_EQ(bar(), time->GetHelpText());
  EXPECT_NE(time->CreateCursorStrategy(), nullptr) << "no region to stand beside";
  time->SetPoint(10, 40);
  EXPECT_TRUE(static_cast<HRulerTime*>(time.get())->IsInProgress()) << "started on the strip's first columns";
  EXPECT_EQ(time->GetResultSet().imageMode, 1) << "an M strip's";
}

// Before its first [Set] a time ruler asked for a heart rate stands for no
// rate; the rate counts the heart cycles the measurement options set.
TEST_F(ZivudidCalipers, TheHeartRateCountsTheCyclesTheOptionsSet) {
  class Cycles : public HMeasPresetInfoAccessor {
   public:
    explicit Cycles(int32_t n) : m_n(n) {}
    void GetExamReportTemplateId(int32_t, std::string&) override {}
    HReportTemplate* GetReportTemplate(const std::string&) override { return nullptr; }
    void GetReportTemplates(HReportTemplateList&) override {}
    bool SaveReportTemplates(const HReportTemplateList&) override { return false; }
    int32_t GetMeasOption(int32_t code) override { return code == 1 ? m_n : -1; }

   private:
    int32_t m_n;
  };
  const struct {
    int32_t option;  // -1: no options
    int32_t cycles;
  } cases[] = {{-1, 1}, {1, 1}, {2, 2}, {3, 3}, {0, 1}, {9, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    if (c.option >= 0) GetMeasPresetInfoAccessorHolder().Set(new Cycles(c.option));
    EXPECT_EQ(HRulerTime::HeartCycles(), c.cycles);
    std::unique_ptr<HRuler> ruler = Started(11, {19, 21});
    std::vector<HRulerValue> before;
    ruler->AddStandardResults(before);
    ASSERT_EQ(std::count_if(before.begin(), before.end(), [](const HRulerValue& v) { return v.meaning == 21; }), 1);
    const auto rate = std::find_if(before.begin(), before.end(), [](const HRulerValue& v) { return v.meaning == 21; });
    EXPECT_EQ(rate->unit, 11000);
    EXPECT_EQ(rate->value, HRulerTime::kNoRate);
    ruler->MoveTo(50, 80);
    ruler->SetPoint(50, 80);
    ruler->MoveTo(150, 80);
    ruler->SetPoint(150, 80);
    ASSERT_TRUE(ruler->IsFinished());
    EXPECT_EQ(Value(Results(*ruler), 21), std::trunc(c.cycles * 60000.0f / (100 * 4.0f)));
    GetMeasPresetInfoAccessorHolder().DeleteHeld();
  }
}
