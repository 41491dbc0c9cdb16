// A growth-curve chart drawn into its picture: the curves through their
// rows, each fetus's mark of its own shape where the layout puts the value,
// earlier values smaller, and nothing for values it cannot place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "graphics/src/HPainterFontAdapter.h"
#include "support/GoldenFrame.h"
#include "zivudid/component/measure/HGrowCurveChart.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/simulator/HPainter.h"

namespace {
constexpr int32_t kW = 669, kH = 324;  // four a page on the report page
constexpr uint32_t kInk = 0x000000, kPaper = 0xFFFFFF;

// A band of 10 % around a mean that grows by 0.1 cm a day from day 20 to 60.
HTrendData Record() {
  HTrendData r;
  r.itemId = 108947;
  r.tableId = 10075;
  r.unit = 3001;
  r.hasRange = true;
  r.gaKnown = true;
  std::vector<HTrendData::Row> rows;
  for (int32_t day = 20; day <= 60; day += 5) {
    const float mean = 0.1f * static_cast<float>(day - 15);
    rows.push_back({static_cast<float>(day), mean * 0.9f, mean, mean * 1.1f});
  }
  r.SetRows(rows);
  return r;
}

uint32_t At(const HImage& image, int32_t x, int32_t y) { return image.GetPixels()[x + y * image.GetWidth()]; }
}  // namespace

TEST(GrowCurveChart, TheCurvesRunThroughTheirRowsAndEachFetusHasItsMark) {
  HTrendData record = Record();
  record.fetusCount = 2;
  record.slots[0] = {true, true, 2.0f, 35, 3001, {}};
  record.slots[0].history.Push({1.0f, 25, 3001});
  record.slots[0].history.Push({9.0f, 40, 3001});  // above the table: not placed
  record.slots[1] = {true, false, 30.0f, 45, 3002, {}};  // 30 mm
  HGrowCurveChart chart(record, kW, kH, true, true, 63);
  ASSERT_EQ(chart.Normal().size(), 9u);
  ASSERT_EQ(chart.Upper().size(), 9u);
  EXPECT_EQ(chart.Normal()[0], chart.Layout().StandardPoint(20, 0.5f));
  EXPECT_EQ(chart.Mark(0), chart.Layout().StandardPoint(35, 2.0f));
  EXPECT_EQ(chart.Mark(1), chart.Layout().StandardPoint(45, 3.0f)) << "millimetres in the table's centimetres";
  ASSERT_EQ(chart.History(0).size(), 2u);
  EXPECT_EQ(chart.History(0)[0], chart.Layout().StandardPoint(25, 1.0f));
  EXPECT_EQ(chart.History(0)[1], HGrowCurvePoint{});

  HImage image(kW, kH, nullptr);
  chart.Draw(image, false, nullptr);
  EXPECT_TRUE(chart.DrewAnyValue());
  const HGrowCurvePoint a = chart.Mark(0), b = chart.Mark(1), h = chart.History(0)[0];
  // A plus for fetus A (7 pixels each way), a cross for B; the earlier value's
  // plus reaches 4.
  EXPECT_EQ(At(image, a.x + 7, a.y), kInk);
  EXPECT_EQ(At(image, a.x, a.y - 7), kInk);
  EXPECT_EQ(At(image, a.x + 5, a.y + 5), kPaper);
  EXPECT_EQ(At(image, b.x + 7, b.y + 7), kInk);
  EXPECT_EQ(At(image, b.x + 7, b.y), kPaper);
  EXPECT_EQ(At(image, h.x + 4, h.y), kInk);
  EXPECT_EQ(At(image, h.x + 6, h.y), kPaper);
  // The curves' first points, the axes and the legend's marks.
  for (const auto* curve : {&chart.Lower(), &chart.Normal(), &chart.Upper()})
    EXPECT_EQ(At(image, (*curve)[0].x, (*curve)[0].y), kInk);
  EXPECT_EQ(At(image, 60, kH - 20), kInk);
  EXPECT_EQ(At(image, kW - 45 + 7, 50), kInk) << "A's legend plus";
  EXPECT_EQ(At(image, kW - 45 + 7, 80 + 7), kInk) << "B's legend cross";
  EXPECT_EQ(At(image, kW - 1, 5), kPaper) << "beyond week 45";
}

TEST(GrowCurveChart, ValuesItCannotPlaceAreNotDrawn) {
  const struct {
    const char* name;
    bool usable, gaKnown;
    int32_t slot;
    float value;
    int32_t gaDays;
    bool drawn;
  } cases[] = {
      {"placed", true, true, 0, 2.0f, 35, true},
      {"above the table's maximum", true, true, 0, 5.0f, 35, false},
      {"zero", true, true, 0, 0.0f, 35, false},
      {"beyond the gestation", true, true, 0, 2.0f, 70, false},
      {"no age known", true, false, 0, 2.0f, 35, false},
      {"curve information unusable", false, true, 0, 2.0f, 35, false},
      // A fourth fetus has no mark, yet its value counts as drawn.
      {"fetus D", true, true, 3, 2.0f, 35, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HTrendData record = Record();
    record.gaKnown = c.gaKnown;
    record.slots[static_cast<size_t>(c.slot)] = {true, false, c.value, c.gaDays, 3001, {}};
    HGrowCurveChart chart(record, kW, kH, c.usable, false, 63);
    HImage image(kW, kH, nullptr);
    chart.Draw(image, false, nullptr);
    EXPECT_EQ(chart.DrewAnyValue(), c.drawn);
    if (c.slot == 3) {
      const HGrowCurvePoint d = chart.Mark(3);
      EXPECT_EQ(At(image, d.x + 7, d.y), kPaper);
      EXPECT_EQ(At(image, d.x + 7, d.y + 7), kPaper);
    }
  }
}

TEST(GrowCurveChart, TheGreyBackgroundAndARecordWithoutRows) {
  HTrendData empty;
  HGrowCurveChart chart(empty, kW, kH, true, true, 63);
  HImage image(kW, kH, nullptr);
  chart.Draw(image, true, nullptr);
  EXPECT_FALSE(chart.DrewAnyValue());
  EXPECT_EQ(At(image, 0, 0), 0x8F8F8Fu);
  EXPECT_EQ(At(image, 60, kH - 20), 0x8F8F8Fu) << "no axes without rows";
  // Without a range only the normal curve, and the scale follows the
  // greatest normal value: 5 ticks of 1 for 5.0, where the upper 5.5 would
  // need 6.
  HTrendData one;
  one.SetRows({{50, 4.5f, 5.0f, 5.5f}});
  HGrowCurveChart normal(one, kW, kH, true, true, 63);
  EXPECT_TRUE(normal.Upper().empty());
  EXPECT_EQ(normal.Normal().size(), 1u);
  EXPECT_EQ(normal.Layout().Ticks().count, 5);
  one.hasRange = true;
  EXPECT_EQ(HGrowCurveChart(one, kW, kH, true, true, 63).Layout().Ticks().count, 6);
}

// Twins on the grey background with the shipped font: the names, the unit,
// the axes' labels, both fetuses' marks now and before, and the legend.
class GrowCurveChartPicture : public WidgetHarness {
 protected:
  HPainterFontAdapter painterFont{Font()};
};

TEST_F(GrowCurveChartPicture, TwinsOnTheGreyBackgroundMatchTheGolden) {
  HTrendData record = Record();
  record.fetusCount = 2;
  record.slots[0] = {true, true, 2.0f, 35, 3001, {}};
  record.slots[0].history.Push({1.0f, 25, 3001});
  record.slots[1] = {true, true, 3.3f, 48, 3001, {}};
  record.slots[1].history.Push({2.2f, 38, 3001});
  HGrowCurveChart chart(record, kW, kH, true, true, 63);
  chart.SetItemName("OB Dog HD");
  chart.SetTableName("Dog HD");
  HImage image(kW, kH, nullptr);
  chart.Draw(image, true, &painterFont);
  EXPECT_TRUE(chart.DrewAnyValue());
  const std::vector<uint32_t> pixels(image.GetPixels(), image.GetPixels() + kW * kH);
  ExpectGoldenFrame(std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/component/measure/golden/growth_chart_twins.png",
                    pixels, kW, kH);
}
