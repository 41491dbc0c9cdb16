// The automatic calculation of a spectrum's last cycle: which cycle it
// reads, when it calculates again, what it hands the runtime and the values
// of a cycle's envelope.
#include <gtest/gtest.h>

#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/component/measure/HPWAutoCalcEngine.h"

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
    s.envelopeKind = 1;
    return s;
  }
  bool ReadEnvelopeColumns(int32_t first, int32_t last, int32_t kind, std::vector<int16_t>& out) override {
    readKind = kind;
    out.clear();
    for (int32_t c = first; c <= last; ++c) out.push_back(rows[static_cast<size_t>(c - first) % rows.size()]);
    return true;
  }
  bool IsAutoCalcOn() override { return autoOn; }
  int32_t asked = 0;
  int32_t readKind = -1;
  bool autoOn = true;
  // The cycle named by its strip columns only, without screen points.
  bool columnsOnly = false;
  // Envelope levels, 0 at the region's bottom: rows 200, 150, 182 and 193
  // of a region 300 rows high.
  std::vector<int16_t> rows = {84, 127, 100, 90};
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
  EXPECT_FLOAT_EQ(g_published[0][0].value, 40.0f) << "PS: 80 px at 0.5 cm/s";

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
  // when turned over), a row beyond the zero line's one further out; none
  // stays none.
  struct LevelCase {
    bool inverted;
    std::vector<int16_t> levels, rows;
  } levels[] = {{false, {0, 84, 127, 255, -1}, {299, 200, 150, 1, -1}},
                {true, {0, 84, 127, 255, -1}, {0, 98, 148, 298, -1}}};
  for (LevelCase& c : levels) {
    HMeasAreaDesc turned = region;
    turned.d.inverted = c.inverted ? 1 : 0;
    HPWAutoCalcEngine::LevelsToRegionRows(c.levels, turned);
    EXPECT_EQ(c.levels, c.rows) << (c.inverted ? "turned over" : "upright");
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

}  // namespace
