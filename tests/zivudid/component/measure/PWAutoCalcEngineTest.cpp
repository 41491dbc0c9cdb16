// The automatic calculation of a spectrum's last cycle: which cycle it
// reads, when it calculates again, what it hands the runtime and the values
// of a cycle's envelope.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "src/kernel/HInterrupt.h"
#include "src/kernel/HObject.h"
#include "support/CaliperScreen.h"
#include "zivudid/component/measure/HPWAutoCalcEngine.h"
#include "zivudid/component/measure/calipers/HRulerFactory.h"
#include "zivudid/component/measure/calipers/HShapeDrawer.h"
#include "zivudid/framework/commontool/HStopwatch.h"

namespace {

// The image side: a cycle from column 10 to 13 at screen x 100 to 103 with
// a fixed envelope, the automatic switch, and how often the cycle was asked.
struct CycleImage : HMeasImgInterface {
  HPWAutoTraceSegment GetAutoTraceSegment() override {
    ++asked;
    HPWAutoTraceSegment s;
    s.valid = 1;
    s.start = {columnsOnly ? 0 : 100, columnsOnly ? 0 : 50, 10};
    s.end = {columnsOnly ? 0 : 103, columnsOnly ? 0 : 50, 13};
    s.sampleCount = 4;
    s.envelopeKind = envelopeKind;
    s.drawCurve = drawCurve ? 1 : 0;
    return s;
  }
  bool ReadEnvelopeColumns(int32_t first, int32_t last, int32_t kind, std::vector<int16_t>& out) override {
    readKind = kind;
    out.clear();
    const std::vector<int16_t>& from = kind >= 0 && kind < 3 && !byKind[kind].empty() ? byKind[kind] : rows;
    for (int32_t c = first; c <= last; ++c) out.push_back(from[static_cast<size_t>(c - first) % from.size()]);
    return true;
  }
  bool IsAutoCalcOn() override { return autoOn; }
  void RedrawSpectrum() override { ++redrawn; }
  int32_t redrawn = 0;
  // Whether the image side asks for the cycle's curve.
  bool drawCurve = false;
  // The peak-velocity cycle is the same one here.
  HPWAutoTraceSegment GetPeakVelocitySegment() override { return GetAutoTraceSegment(); }
  int32_t GetExamModeId() override { return examMode; }
  int32_t examMode = -1;
  int32_t asked = 0;
  int32_t readKind = -1;
  bool autoOn = true;
  // The cycle named by its strip columns only, without screen points.
  bool columnsOnly = false;
  // Envelope levels, 0 at the region's bottom: rows 201, 151, 182 and 194
  // of a region 300 rows high.
  std::vector<int16_t> rows = {84, 127, 100, 90};
  // The cycle's envelope kind, and the upper, lower and dominant envelopes
  // where they differ from rows.
  int32_t envelopeKind = 1;
  std::vector<int16_t> byKind[3];
};

std::vector<std::vector<HDAutoCalcDef>> g_published;
int32_t g_clears = 0;
void Capture(HObject&, const std::vector<HDAutoCalcDef>* defs) {
  if (defs)
    g_published.push_back(*defs);
  else
    ++g_clears;
}

HMeasAreaDesc Spectrum(bool live) {
  HMeasAreaDesc area;
  area.type = HMeasAreaDesc::kSpectrum;
  area.areaId = 5;
  area.x = 90;
  area.y = 0;
  area.width = 20;
  area.height = 300;
  area.live = live;
  area.d.velocityScale = 0.5f;
  area.d.timeScale = 4.0f;
  area.d.baselineRow = 230;
  area.d.valueF = 7;
  return area;
}

class AutoCalcEngine : public ::testing::Test {
 protected:
  AutoCalcEngine() {
    image = new CycleImage;
    GetMeasImgInterfaceHolder().Set(image);
    SetAutoResultsPublisher(&Capture);
    g_published.clear();
    g_clears = 0;
  }
  ~AutoCalcEngine() override {
    SetAutoResultsPublisher(nullptr);
    GetMeasImgInterfaceHolder().DeleteHeld();
  }
  CycleImage* image;
};

TEST_F(AutoCalcEngine, ALiveSpectrumIsCalculatedEveryFiftyTicksAndOnceWhenItFreezes) {
  HPWAutoCalcEngine engine;
  HMeasAreaList list;
  list.count = 2;
  list.entries[0].type = HMeasAreaDesc::kB;
  list.entries[1] = Spectrum(true);
  engine.SetRegionFromList(list);
  EXPECT_EQ(image->asked, 0) << "auto is off";
  engine.SetAutoOn(true);
  ASSERT_EQ(image->asked, 1);
  EXPECT_EQ(image->readKind, 0) << "envelope kind 1 is the image side's first";
  ASSERT_EQ(g_published.size(), 1u);
  ASSERT_EQ(g_published[0].size(), 16u);
  EXPECT_EQ(g_published[0][15].itemId, 100145);
  EXPECT_EQ(g_published[0][15].value, 7.0f) << "the region's extra value";
  int32_t rect[4];
  ASSERT_TRUE(engine.GetRegionRect(rect));
  EXPECT_EQ(rect[2], 110);
  EXPECT_EQ(rect[3], 300);

  engine.OnTick(49);
  EXPECT_EQ(image->asked, 1);
  engine.OnTick(1);
  EXPECT_EQ(image->asked, 2) << "the 50th tick";
  engine.OnTick(49);
  EXPECT_EQ(image->asked, 2) << "the count starts again";

  const int32_t other = 4, own = 5;
  engine.OnFrozen(&other, 1);
  EXPECT_TRUE(engine.IsLive());
  engine.OnFrozen(&own, 1);
  EXPECT_FALSE(engine.IsLive());
  EXPECT_EQ(image->asked, 3);
  engine.OnTick(100);
  EXPECT_EQ(image->asked, 3) << "a frozen region waits for no tick";

  // Without screen points the columns stand for them, one a pixel: three
  // columns of 4 ms give the rate.
  image->columnsOnly = true;
  g_published.clear();
  engine.OnParametersChanged();
  ASSERT_EQ(g_published.size(), 1u);
  EXPECT_FLOAT_EQ(g_published[0][13].value, 60000.0f / 12.0f + 0.5f) << "HR";
  EXPECT_FLOAT_EQ(g_published[0][0].value, 39.5f) << "PS: 79 px at 0.5 cm/s";

  const int32_t clears = g_clears;
  engine.SetAutoOn(false);
  EXPECT_EQ(g_clears, clears + 1) << "off clears the results";
  engine.OnImageReloaded(0);
  EXPECT_TRUE(engine.IsAutoOn()) << "the image side's switch";
  engine.SetRegionFromList(HMeasAreaList());
  EXPECT_EQ(g_clears, clears + 2) << "no spectrum: cleared";
}

TEST_F(AutoCalcEngine, AFlatEnvelopeOrACycleWithoutColumnsIsClearedNotCalculated) {
  HPWAutoCalcEngine engine;
  engine.UpdateRegion(Spectrum(false), false);
  image->rows = {120};
  engine.SetAutoOn(true);
  EXPECT_TRUE(g_published.empty());
  EXPECT_EQ(g_clears, 1);
}

// A dominant cycle is read on the side its flow holds over the cycle. The
// dominant envelope takes in each column the side that reaches further:
// in a quiet column before the next rise that may be the other side's
// noise, here further out than the systole, which read as it is would give
// a peak of the wrong sign and an end diastole across the zero line.
TEST_F(AutoCalcEngine, ADominantCycleIsReadOnTheSideItsFlowHolds) {
  // Levels of the region's envelopes; its zero line stands at level 59.
  constexpr int16_t kZero = 59;
  struct Case {
    const char* name;
    std::vector<int16_t> upper, lower;
    int32_t flowKind;
  } cases[] = {{"flow towards the probe", {kZero, 160, 100, 70}, {kZero, kZero, kZero, 0}, 1},
               {"flow away", {kZero, kZero, kZero, 120}, {kZero, 0, 20, 50}, 2}};
  const auto published = [&](int32_t kind) {
    image->envelopeKind = kind;
    g_published.clear();
    HPWAutoCalcEngine engine;
    engine.UpdateRegion(Spectrum(false), false);
    engine.SetAutoOn(true);
    std::vector<float> values;
    if (!g_published.empty())
      for (const HDAutoCalcDef& d : g_published.back()) values.push_back(d.value);
    return values;
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int16_t> dominant(c.upper.size());
    for (size_t i = 0; i < dominant.size(); ++i)
      dominant[i] = c.upper[i] - kZero >= kZero - c.lower[i] ? c.upper[i] : c.lower[i];
    image->byKind[0] = c.upper;
    image->byKind[1] = c.lower;
    image->byKind[2] = dominant;
    const std::vector<float> own = published(c.flowKind), read = published(3);
    ASSERT_EQ(read.size(), 16u);
    EXPECT_EQ(read, own) << "the dominant cycle's values are its flow side's";
    const float ps = read[HPWAutoResult::PS], ed = read[HPWAutoResult::ED];
    EXPECT_GT(c.flowKind == 1 ? ps : -ps, 0.0f) << "the peak has the flow's sign";
    EXPECT_GE(c.flowKind == 1 ? ed : -ed, 0.0f) << "the end diastole lies on the flow's side";
  }
}

// The strip's envelope reads the fastest flow in an analysis window a few
// lines wide, so it stands a column wider than the flow on each flank. A
// flow of 40 px over columns 2 to 5, drawn from column 1 to 6: the peak and
// the end are the envelope's, the mean, the integral and the mean gradient
// the flow's own, on either side of the zero line.
TEST(AutoCalcCycle, TheMeanTakesBackTheColumnTheEnvelopeWidensEachFlankBy) {
  const std::vector<int16_t> xs = {100, 101, 102, 103, 104, 105, 106, 107};
  for (const bool inverted : {false, true}) {
    SCOPED_TRACE(inverted ? "turned over" : "upright");
    HMeasAreaDesc region = Spectrum(false);
    region.d.inverted = inverted ? 1 : 0;
    const int16_t flow = inverted ? 270 : 190;
    const HPWAutoResult r = HPWAutoCalcEngine::Calculate(xs, {230, flow, flow, flow, flow, flow, flow, 230}, region);
    ASSERT_EQ(r.state, 0);
    // The flow's trapezoids: 20 + 3 * 40 + 20 px columns over 7 columns.
    const float mean = 160.0f / 7.0f * 0.5f;
    EXPECT_FLOAT_EQ(r.values[HPWAutoResult::PS], 20.0f);
    EXPECT_FLOAT_EQ(r.values[HPWAutoResult::ED], 0.0f);
    EXPECT_FLOAT_EQ(r.values[HPWAutoResult::TAMAX], mean) << "the envelope's own mean is " << 240.0f / 7.0f * 0.5f;
    EXPECT_FLOAT_EQ(r.values[HPWAutoResult::PI], 20.0f / mean);
    EXPECT_FLOAT_EQ(r.values[HPWAutoResult::VTI], 0.5f * 160.0f * 4.0f / 1000.0f);
    EXPECT_FLOAT_EQ(r.values[HPWAutoResult::MPG], 4.0f * 4 * 40 * 40 * 0.25f / 8 / 10000);
    EXPECT_FLOAT_EQ(r.values[HPWAutoResult::AT], 4.0f) << "the envelope's first peak column";
  }
}

TEST(AutoCalcCycle, AWrappedCycleGoesOnAtTheLeftEdgeAndTheRatiosNeedTheirDivisors) {
  const HMeasAreaDesc region = Spectrum(false);
  EXPECT_EQ(HPWAutoCalcEngine::CycleColumns(107, 91, region), (std::vector<int16_t>{107, 108, 109, 90, 91}));
  EXPECT_EQ(HPWAutoCalcEngine::CycleColumns(95, 97, region), (std::vector<int16_t>{95, 96, 97}));

  // Peak 80 px above the zero line at the second column, back to it at the
  // end: ED is 0, so S/D has no value while D/S and RI do.
  const std::vector<int16_t> xs = {100, 101, 102, 103};
  const HPWAutoResult r = HPWAutoCalcEngine::Calculate(xs, {200, 150, 190, 230}, region);
  ASSERT_EQ(r.state, 0);
  EXPECT_FLOAT_EQ(r.values[HPWAutoResult::PS], 40.0f) << "80 px at 0.5 cm/s";
  EXPECT_FLOAT_EQ(r.values[HPWAutoResult::PV], 40.0f);
  EXPECT_FLOAT_EQ(r.values[HPWAutoResult::ED], 0.0f);
  EXPECT_FLOAT_EQ(r.values[HPWAutoResult::PPG], 4.0f * 40 * 40 / 10000);
  EXPECT_EQ(r.values[HPWAutoResult::SD], 1e16f);
  EXPECT_FLOAT_EQ(r.values[HPWAutoResult::DS], 0.0f);
  EXPECT_FLOAT_EQ(r.values[HPWAutoResult::RI], 1.0f);
  EXPECT_FLOAT_EQ(r.values[HPWAutoResult::HR], 60000.0f / 12.0f + 0.5f) << "three columns of 4 ms";
  EXPECT_EQ(HPWAutoCalcEngine::Calculate(xs, {-1, -1, -1, -1}, region).state, -1) << "no envelope";

  // Levels become the region's rows: counted from the bottom (from the top
  // when turned over), the nearest row of the region's scale; none stays
  // none.
  struct LevelCase {
    bool inverted;
    std::vector<int16_t> levels, rows;
  } levels[] = {{false, {0, 84, 127, 255, -1}, {299, 201, 151, 1, -1}},
                {true, {0, 84, 127, 255, -1}, {0, 98, 148, 298, -1}}};
  for (LevelCase& c : levels) {
    HMeasAreaDesc turned = region;
    turned.d.inverted = c.inverted ? 1 : 0;
    HPWAutoCalcEngine::LevelsToRegionRows(c.levels, turned);
    EXPECT_EQ(c.levels, c.rows) << (c.inverted ? "turned over" : "upright");
  }
  // A level reads the strip's own velocity, within half a row, on either
  // side of the zero line: the region's scale runs from 115 cm/s on its top
  // row to -34.5 on its last, 256 levels from the bottom.
  for (const int16_t level : {int16_t{20}, int16_t{59}, int16_t{60}, int16_t{140}, int16_t{250}}) {
    std::vector<int16_t> rows = {level, level};
    HPWAutoCalcEngine::LevelsToRegionRows(rows, region);
    const HPWAutoResult at = HPWAutoCalcEngine::Calculate({100, 101}, rows, region);
    EXPECT_NEAR(at.values[HPWAutoResult::PS], -34.5f + level * 149.5f / 256, 0.25f) << "level " << level;
  }

  HPWParameterValues shown;
  shown.PS = 1;
  shown.HR = 1;
  const std::vector<HDAutoCalcDef> none = HPWAutoCalcEngine::BuildDefinitions(HPWAutoResult(), shown, 3);
  ASSERT_EQ(none.size(), 16u);
  EXPECT_EQ(none[0].itemId, 100136);
  EXPECT_EQ(none[0].shown, 1);
  EXPECT_EQ(none[1].shown, 0);
  EXPECT_EQ(none[13].itemId, 100144);
  EXPECT_EQ(none[13].shown, 1);
  EXPECT_EQ(none[0].state, 3) << "no calculation: no value";
  EXPECT_EQ(none[15].state, 0) << "the extra value is always valid";
  EXPECT_EQ(HPWAutoCalcEngine::BuildDefinitions(r, shown, 3)[0].state, 0);
}

// A cycle whose envelope (levels, one per column from column 10) runs
// from a systolic peak down a slow diastole to its end, the last level
// given being the column after the end (none when that is -2: the image
// side cannot read it). The region's zero line stands at level 59.
struct EndingCycle : CycleImage {
  HPWAutoTraceSegment GetAutoTraceSegment() override {
    HPWAutoTraceSegment s = CycleImage::GetAutoTraceSegment();
    s.end.column = 10 + static_cast<int32_t>(levels.size()) - 2;
    s.end.x = s.start.x + s.end.column - 10;
    s.sampleCount = static_cast<int32_t>(levels.size()) - 1;
    return s;
  }
  bool ReadEnvelopeColumns(int32_t first, int32_t last, int32_t, std::vector<int16_t>& out) override {
    out.clear();
    for (int32_t c = first; c <= last; ++c) {
      const int32_t i = c - 10;
      if (i < 0 || i >= static_cast<int32_t>(levels.size()) || levels[static_cast<size_t>(i)] == -2) return false;
      out.push_back(levels[static_cast<size_t>(i)]);
    }
    return true;
  }
  std::vector<int16_t> levels;
};

// The gate's blood fades for a line or a few as its echoes cancel, and the
// cycle's end, the lowest line before the next rise, falls on such a fade
// where there is one: the end diastole is the flow around it, not the
// noise. Flow that ends slow, a fade the column after the end cannot
// show, and the noise of a vessel without diastolic flow keep their last
// line.
TEST(AutoCalcCycle, AFadeAtTheCyclesEndLeavesTheEndDiastoleOnTheFlow) {
  constexpr int16_t kZero = 59;
  const auto at = [](int32_t flow) { return static_cast<int16_t>(kZero + flow); };
  const std::vector<int16_t> systole = {at(20), at(150), at(110), at(60), at(40), at(30), at(26), at(24)};
  const struct Case {
    const char* name;
    std::vector<int16_t> end;  // the cycle's last lines and the column after it
    int32_t endFlow;           // the end diastole's flow, in levels
  } cases[] = {
      {"a line's fade", {at(22), at(21), at(2), at(26)}, 21},
      {"three lines' fade", {at(22), at(21), at(3), at(1), at(0), at(26)}, 21},
      {"a fade that ends the flow before a slower start", {at(22), at(21), at(3), at(1), at(18)}, 18},
      {"slow flow that ends lower", {at(22), at(20), at(18), at(16), at(26)}, 16},
      {"flow that ends stopped", {at(22), at(21), at(3), at(1), at(2)}, 1},
      {"four lines' low flow", {at(22), at(21), at(3), at(2), at(1), at(0), at(26)}, 0},
      {"no column after the end", {at(22), at(21), at(3), at(1), -2}, 1},
      {"the noise of no diastolic flow", {at(3), at(2), at(3), at(0), at(3)}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* image = new EndingCycle;
    image->levels = systole;
    image->levels.insert(image->levels.end(), c.end.begin(), c.end.end());
    GetMeasImgInterfaceHolder().Set(image);
    SetAutoResultsPublisher(&Capture);
    g_published.clear();
    {
      HPWAutoCalcEngine engine;
      engine.UpdateRegion(Spectrum(false), false);
      engine.SetAutoOn(true);
    }
    SetAutoResultsPublisher(nullptr);
    GetMeasImgInterfaceHolder().DeleteHeld();
    ASSERT_FALSE(g_published.empty());
    const std::vector<HDAutoCalcDef>& defs = g_published.back();
    ASSERT_EQ(defs[1].itemId, 100137);
    // A level's velocity on the region's scale: 0.5 cm/s a row.
    std::vector<int16_t> rows = {at(c.endFlow), at(150)};
    HPWAutoCalcEngine::LevelsToRegionRows(rows, Spectrum(false));
    EXPECT_FLOAT_EQ(defs[1].value, 0.5f * static_cast<float>(230 - rows[0]));
    EXPECT_FLOAT_EQ(defs[0].value, 0.5f * static_cast<float>(230 - rows[1])) << "the peak stays";
  }
}

// An X mark's stroke lies along its diagonal through the centre, 3 pixels
// each way (the pen two pixels wide either way); rising: y falls as x grows.
bool IsStroke(const std::vector<HPoint>& points, HPoint centre, bool rising) {
  if (points.size() < 4) return false;
  for (HPoint p : points) {
    const int32_t dx = p.x - centre.x, dy = rising ? centre.y - p.y : p.y - centre.y;
    if (std::abs(dx) > 4 || std::abs(dy) > 4 || std::abs(dx - dy) > 2) return false;
  }
  return true;
}

// The engine drawing on a screen: a spectrum at x 90 to 110 over the
// screen's 150 rows with its zero line on row 115.
class AutoCalcDrawing : public CaliperScreen {
 protected:
  AutoCalcDrawing() {
    image = new CycleImage;
    image->examMode = 3;
    GetMeasImgInterfaceHolder().Set(image);
    GetShapeDrawerInterfaceHolder().Set(new HShapeDrawerInterface);
    SetAutoResultsPublisher(&Capture);
    region = Spectrum(false);
    region.height = 150;
    region.d.baselineRow = 115;
  }
  ~AutoCalcDrawing() override {
    ClearCurrentPWParameterRecords();
    SetAutoResultsPublisher(nullptr);
    GetShapeDrawerInterfaceHolder().DeleteHeld();
    GetMeasImgInterfaceHolder().DeleteHeld();
  }
  void Show(void (*choose)(HPWParameterValues&)) {
    HPWParameterValues shown;
    shown.examMode = 3;
    choose(shown);
    HSetPWParameterService(3, &shown, false).Execute();
  }
  CycleImage* image;
  HMeasAreaDesc region;
};

// Levels 84, 127, 90, 100 at x 100 to 103 are rows 100, 75, 96 and 90
// (worked by hand: 150 - int(level x 149 / 256) - 1, one row further up
// above the zero line): the peak at x 101, the lowest turn after it at x
// 102, the end at x 103. The two columns, the curve and the three marks
// stand there; the peak-velocity view draws its mark alone; a flat
// envelope, a cycle without screen points and auto off leave nothing; a
// layer deleted first takes the drawers with it.
TEST_F(AutoCalcDrawing, TheCyclesColumnsEnvelopeAndMarksStandOverTheSpectrum) {
  image->rows = {84, 127, 90, 100};
  Show([](HPWParameterValues& v) { v.PS = v.MD = v.ED = 1; });
  HPWAutoCalcEngine engine;
  engine.SetLayer(screen);
  engine.UpdateRegion(region, false);
  engine.SetAutoOn(true);
  const HAutoCalcDrawer* trace = engine.TraceDrawer();
  const HAutoPWLabelMarker* marks = engine.MarkDrawer();
  ASSERT_NE(trace, nullptr);
  ASSERT_NE(marks, nullptr);
  for (const auto& [pattern, x] : {std::pair{1, 100}, std::pair{2, 103}}) {
    const std::vector<HPoint> line = trace->ShapePoints(pattern);
    ASSERT_FALSE(line.empty()) << pattern;
    EXPECT_TRUE(std::all_of(line.begin(), line.end(), [x = x](HPoint p) { return p.x == x; })) << pattern;
    EXPECT_LE(std::min_element(line.begin(), line.end(), [](HPoint a, HPoint b) { return a.y < b.y; })->y, 10);
  }
  const std::vector<HPoint> curve = trace->ShapePoints(0);
  ASSERT_FALSE(curve.empty()) << "four samples make a curve";
  EXPECT_EQ(std::min_element(curve.begin(), curve.end(), [](HPoint a, HPoint b) { return a.y < b.y; })->y, 75)
      << "up to the peak's row";
  EXPECT_TRUE(std::all_of(curve.begin(), curve.end(), [](HPoint p) { return p.x >= 100 && p.x <= 104; }));
  EXPECT_TRUE(trace->CursorPoints(0).empty()) << "no end marks";
  EXPECT_EQ(trace->Point1(), HPoint(100, 50));
  EXPECT_EQ(trace->Point2(), HPoint(103, 50));
  const struct {
    int32_t pattern;
    HPoint centre;
  } xmarks[] = {{3, {101, 75}}, {5, {102, 96}}, {7, {103, 90}}};
  for (const auto& m : xmarks) {
    EXPECT_TRUE(IsStroke(marks->ShapePoints(m.pattern), m.centre, false)) << m.pattern;
    EXPECT_TRUE(IsStroke(marks->ShapePoints(m.pattern + 1), m.centre, true)) << m.pattern;
  }
  EXPECT_EQ(marks->GetCursorKind(), 1);

  Show([](HPWParameterValues& v) { v.PV = 1; });
  engine.OnParametersChanged();
  EXPECT_TRUE(trace->ShapePoints(0).empty()) << "no curve in peak-velocity mode";
  EXPECT_TRUE(trace->ShapePoints(1).empty());
  EXPECT_TRUE(IsStroke(marks->ShapePoints(3), {101, 75}, false));
  EXPECT_TRUE(marks->ShapePoints(5).empty()) << "MD not shown";

  image->rows = {120};
  engine.OnParametersChanged();
  EXPECT_TRUE(marks->ShapePoints(3).empty()) << "a flat envelope clears the marks";
  image->rows = {84, 127, 90, 100};
  engine.OnParametersChanged();
  ASSERT_FALSE(marks->ShapePoints(3).empty());
  image->columnsOnly = true;
  engine.OnParametersChanged();
  EXPECT_TRUE(marks->ShapePoints(3).empty()) << "a cycle named by strip columns has no screen places";
  image->columnsOnly = false;
  engine.OnParametersChanged();
  ASSERT_FALSE(marks->ShapePoints(3).empty());
  engine.SetAutoOn(false);
  EXPECT_TRUE(marks->ShapePoints(3).empty()) << "off clears the marks";

  auto* layer = new HBitPtnGroup(screen, -1, 0, 0, 200, 150);
  engine.SetLayer(layer);
  engine.SetAutoOn(true);
  ASSERT_NE(engine.TraceDrawer(), nullptr);
  delete layer;
  EXPECT_EQ(engine.TraceDrawer(), nullptr);
  EXPECT_EQ(engine.MarkDrawer(), nullptr);
}

// Hears the settled region as the image-to-layer processor does and has
// the engine draw it there.
class SettledRegionRelay : public HObject {
 public:
  explicit SettledRegionRelay(HPWAutoCalcEngine& engine) : m_engine(engine) {
    SubscribeMail(MEAS_MAIL_REGION_SETTLED, ANY_SENDER);
  }
  ~SettledRegionRelay() override { UnsubscribeAllMails(); }
  void OnMail(HMessage& record) override {
    if (record.mailId != MEAS_MAIL_REGION_SETTLED) return;
    params.push_back(record.param);
    const auto& region = *reinterpret_cast<const HMeasAreaDesc*>(record.data);
    xs.push_back(region.x);
    m_engine.UpdateRegion(region, false);
  }
  std::vector<int32_t> params, xs;

 private:
  HPWAutoCalcEngine& m_engine;
};

// A region that keeps changing is drawn once, a second after its last
// change, where it came to rest: till then the cycle is still calculated
// (a live one every 50 ticks) but nothing is drawn or erased.
TEST_F(AutoCalcDrawing, AMovingRegionIsDrawnOnceASecondAfterItsLastChange) {
  HManualCommonTimerImp clock;
  InstallCommonTimer(&clock);
  InitTimers();
  image->drawCurve = true;
  image->rows = {84, 127, 90, 100};
  Show([](HPWParameterValues& v) { v.PS = v.MD = v.ED = 1; });
  {
    HPWAutoCalcEngine engine;
    SettledRegionRelay relay(engine);
    engine.SetLayer(screen);
    engine.UpdateRegion(region, false);
    engine.SetAutoOn(true);
    ASSERT_FALSE(engine.TraceDrawer()->ShapePoints(0).empty());
    const auto pass = [&](uint64_t ms) {
      clock.Advance(ms * 1000);
      ServiceTimers();
    };
    const auto drawn = [&] { return !engine.TraceDrawer()->ShapePoints(0).empty(); };
    g_published.clear();
    HMeasAreaDesc moved = region;
    moved.live = true;
    moved.x = 92;
    engine.UpdateRegion(moved, true);
    EXPECT_FALSE(drawn()) << "the old place's curve goes at once";
    EXPECT_TRUE(g_published.empty()) << "calculated when it settles";
    pass(500);
    moved.x = 94;
    engine.UpdateRegion(moved, true);
    engine.OnTick(HPWAutoCalcEngine::kTicksPerRefresh);
    EXPECT_EQ(g_published.size(), 1u) << "the live cycle is still calculated";
    EXPECT_FALSE(drawn()) << "but not drawn while the region may move on";
    pass(999);
    EXPECT_TRUE(relay.params.empty()) << "a second counts from the last change";
    EXPECT_EQ(image->redrawn, 0);
    pass(1);
    EXPECT_EQ(relay.params, std::vector<int32_t>{MEAS_REGION_SETTLED_BY_TIMER});
    EXPECT_EQ(relay.xs, std::vector<int32_t>{94});
    EXPECT_EQ(image->redrawn, 1) << "the spectrum's display is drawn again";
    EXPECT_TRUE(drawn());
    EXPECT_EQ(g_published.size(), 2u);
    EXPECT_TRUE(engine.DrawTimer().IsIdle());
    pass(5000);
    EXPECT_EQ(relay.params.size(), 1u) << "once";
    // A change announced while a second runs, then the engine gone: the
    // timer goes with it and never fires.
    engine.UpdateRegion(moved, true);
  }
  clock.Advance(2000000);
  EXPECT_FALSE(ServiceTimers());
  StopAllTimers();
  InstallCommonTimer(nullptr);
}

// One frozen spectrum on the small screen, its zero line on row 100: a
// cycle from column 20 to 80 rising to level 230 at column 40 and falling.
// The image side hands the envelope to the automatic calculation (by strip
// columns, one a screen column here) and to the automatic trace ruler (by
// screen columns) alike. (A column without envelope would differ: the
// ruler puts it on the zero line's level, which comes back a row below the
// zero line, the calculation at velocity 0.)
struct OneSpectrum : HMeasImgInterface {
  static int16_t Level(int32_t column) {
    if (column < 20 || column > 80) return -1;
    return static_cast<int16_t>(column <= 40 ? 140 + (column - 20) * 9 / 2 : 230 - (column - 40));
  }
  HPWAutoTraceSegment GetAutoTraceSegment() override {
    HPWAutoTraceSegment s;
    s.valid = 1;
    s.start = {20, 50, 20};
    s.end = {80, 50, 80};
    s.sampleCount = 61;
    s.envelopeKind = 1;
    return s;
  }
  HPWAutoTraceSegment GetPeakVelocitySegment() override { return GetAutoTraceSegment(); }
  bool ReadEnvelopeColumns(int32_t first, int32_t last, int32_t, std::vector<int16_t>& out) override {
    out.clear();
    for (int32_t c = first; c <= last; ++c) out.push_back(Level(c));
    return true;
  }
  void TraceZivudidEnvelope(int32_t, int32_t source, int32_t count, int16_t* output, int32_t, bool) override {
    for (int32_t i = 0; i < count; ++i) output[i] = Level(source + i);
  }
  bool IsAutoCalcOn() override { return true; }
};

struct OneSpectrumView : CaliperScreenView {
  float GetVelocityPerPixel() override { return 1.0f; }
  int32_t GetBaselineRow() override { return 100; }
  float GetMsPerPixel() override { return 4.0f; }
};

class FrozenCycle : public CaliperScreen {
 protected:
  FrozenCycle() {
    GetMeasImgInterfaceHolder().Set(new OneSpectrum);
    GetShapeDrawerInterfaceHolder().Set(new HShapeDrawerInterface);
    SetAutoResultsPublisher(&Capture);
    g_published.clear();
  }
  ~FrozenCycle() override {
    SetAutoResultsPublisher(nullptr);
    GetShapeDrawerInterfaceHolder().DeleteHeld();
    GetMeasImgInterfaceHolder().DeleteHeld();
  }
  OneSpectrumView spectrum;
};

// The frozen cycle's automatic values are those the automatic trace ruler
// measures, within a fraction of a row, when its two columns are set on the
// same cycle: the velocities, the mean, the gradients, the integral, the
// times, the ratios and the rate (kept as the whole number the calculation
// stores it as).
TEST_F(FrozenCycle, TheAutomaticValuesAreTheAutomaticTracesOfTheSameCycle) {
  HMeasAreaDesc area;
  area.type = HMeasAreaDesc::kSpectrum;
  area.areaId = 5;
  area.width = 200;
  area.height = 150;
  area.d.velocityScale = 1.0f;
  area.d.timeScale = 4.0f;
  area.d.baselineRow = 100;
  HPWAutoCalcEngine engine;
  engine.UpdateRegion(area, false);
  engine.SetAutoOn(true);
  ASSERT_FALSE(g_published.empty());
  const std::vector<HDAutoCalcDef>& automatic = g_published.back();

  HRulerRequest request;
  request.methodCode = 34;
  std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &spectrum, request));
  ASSERT_NE(ruler, nullptr);
  for (HPoint p : {HPoint(20, 70), HPoint(80, 40)}) {
    ruler->MoveTo(p.x, p.y);
    ruler->SetPoint(p.x, p.y);
  }
  ASSERT_TRUE(ruler->IsFinished());
  std::vector<HRulerValue> traced;
  ruler->FillResults(traced);
  const auto tracedValue = [&](int32_t meaning) {
    for (const HRulerValue& v : traced)
      if (v.meaning == meaning) return v.value;
    return 1e16f;
  };
  const auto automaticValue = [&](int32_t item) {
    for (const HDAutoCalcDef& d : automatic)
      if (d.itemId == item && d.state == 0) return d.value;
    return 1e16f;
  };
  // The automatic items by the trace ruler's meanings.
  const struct {
    int32_t item, meaning;
    const char* name;
  } pairs[] = {{100136, 41, "PS"},    {100137, 42, "ED"},  {100138, 43, "MD"},  {100139, 44, "TAMAX"},
               {100180, 45, "PPG"},   {100140, 46, "MPG"}, {100141, 47, "VTI"}, {100142, 48, "AT"},
               {100143, 49, "DT"},    {100183, 50, "S/D"}, {100184, 51, "D/S"}, {100181, 52, "PI"},
               {100182, 53, "RI"},    {100144, 21, "HR"}};
  for (const auto& p : pairs) {
    const float a = automaticValue(p.item), t = tracedValue(p.meaning);
    ASSERT_NE(t, 1e16f) << p.name << ": the trace ruler measured it";
    // The ruler stands on the screen's rows, where the zero line takes a
    // row of its own; the calculation reads the nearest row of the region's
    // scale: single rows agree here, the averages part by less than half a
    // row's share.
    const bool averaged = p.meaning == 44 || p.meaning == 46 || p.meaning == 47 || p.meaning == 52;
    if (p.meaning == 21)
      EXPECT_EQ(static_cast<float>(static_cast<int32_t>(a)), t) << p.name;
    else if (averaged)
      EXPECT_NEAR(a, t, std::fabs(t) * 0.02f) << p.name;
    else
      EXPECT_FLOAT_EQ(a, t) << p.name;
  }
}

}  // namespace
