// Values made ready for display: the unit each family is shown in, the range
// check with its tolerance, the value and unit texts with their "0", "?" and
// empty forms, and the unit chosen by limits.
#include <gtest/gtest.h>

#include <string>

#include "zivudid/component/measure/model/HMeasUnitDisplay.h"

namespace {

TEST(UnitDisplay, EachFamilyIsShownInItsUnitAndCheckedAgainstItsRange) {
  const std::pair<int32_t, int32_t> families[] = {{3000, 3001},  {2000, 2000},   {6000, 6001}, {10000, 10002},
                                                  {5000, 5002},  {17000, 17002}, {15000, 15001}, {8000, 0}};
  for (auto [family, unit] : families) EXPECT_EQ(GetPreferredUnitOfBase(family), unit) << family;
  EXPECT_EQ(GetPreferredUnit(3002), 3001);
  EXPECT_EQ(GetPreferredUnit(8001), 8001) << "a family without a shown unit keeps its own";
  struct Range {
    float value;
    int32_t unit;
    bool inside;
  };
  const Range ranges[] = {
      {1.0f, 3000, true},         // 100 cm against the centimetres' 0 .. 999.9
      {10.0f, 3000, false},       // 1000 cm
      {9999.0f, 3002, true},      // 999.9 cm, on the edge
      {9999.01f, 3002, false},
      {-0.0000001f, 3001, true},  // inside the tolerance
      {-0.01f, 3001, false},
      {50.0f, 17002, true},       // a non-negative velocity is no 0 in its shown unit
      {1.0f, 0, false},           // no unit, no range
  };
  for (const Range& r : ranges) EXPECT_EQ(IsValueInUnitRange(r.value, r.unit), r.inside) << r.value << " " << r.unit;
}

TEST(UnitDisplay, ValueAndUnitTexts) {
  struct Case {
    float value;
    int32_t unit;
    int32_t decimals;  // for the checked form; -2: the plain form
    const char* unitText;
    const char* valueText;
    float answer;
  };
  const Case cases[] = {
      {25.0f, 3002, -2, "cm", "2.50", 2.5f},
      {0.0f, 3002, -2, "cm", "0", 0},
      {0.0000001f, 3001, -2, "cm", "0", 0},
      {2e15f, 3001, -2, "cm", "", 0},
      {20000.0f, 3002, -2, "cm", "2000.00", 2000.0f},  // no range check
      {20000.0f, 3002, -1, "cm", "?", 20000.0f},       // the value given back
      {123.0f, 3002, 0, "cm", "12", 12.0f},
      {123.0f, 3002, -1, "cm", "12.30", 12.3f},
      {0.25f, 10000, -1, "ms", "250", 250.0f},
      {2e16f, 3002, -1, "cm", "", 0},  // 2e15 cm
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " " + std::to_string(c.unit) + " " + std::to_string(c.decimals));
    std::string unitText = "x", valueText = "x";
    const float answer = c.decimals == -2 ? FormatPreferredValue(c.value, c.unit, unitText, valueText)
                                          : FormatPreferredValueChecked(c.value, c.unit, unitText, valueText, c.decimals);
    EXPECT_EQ(unitText, c.unitText);
    EXPECT_EQ(valueText, c.valueText);
    EXPECT_FLOAT_EQ(answer, c.answer);
  }
  struct InUnit {
    float value;
    int32_t unit, target;
    bool valid;
    const char* unitText;
    const char* valueText;
  };
  const InUnit inUnit[] = {
      {1.5f, 3001, 3002, true, "mm", "15.0"},
      {1.5f, 3001, 3002, false, "mm", "?"},
      {9999.0f, 3002, 3002, true, "mm", "9999.0"},  // the edge belongs to the range
      {10000.0f, 3002, 3002, true, "mm", "?"},
      {0.0f, 3001, 3000, true, "m", "0"},
      {2e18f, 3001, 3000, true, "m", ""},
  };
  for (const InUnit& c : inUnit) {
    SCOPED_TRACE(std::to_string(c.value) + " " + std::to_string(c.target));
    std::string unitText, valueText = "x";
    FormatValueInUnit(c.value, c.unit, c.target, unitText, valueText, c.valid);
    EXPECT_EQ(unitText, c.unitText);
    EXPECT_EQ(valueText, c.valueText);
  }
}

TEST(UnitDisplay, RecordsTakeTheShownUnitOrTheFirstUnitWhoseLimitLiesAbove) {
  HUnitValue time;
  time.unit = 10000;
  time.value = 0.25f;
  ConvertToPreferredUnit(time);
  EXPECT_EQ(time.displayUnit, 10002);
  EXPECT_FLOAT_EQ(time.displayValue, 250.0f);
  EXPECT_STREQ(time.unitName, "ms");
  EXPECT_EQ(time.decimals, 0);

  const int32_t units[] = {3002, 3001, 3000};
  const int32_t limits[] = {10, 100, 1000};
  const std::pair<float, int32_t> cases[] = {{0.005f, 3002}, {0.5f, 3001}, {5.0f, 3000}, {5000.0f, 3000}};
  for (auto [metres, unit] : cases) {
    HUnitValue v;
    v.unit = 3000;
    v.value = metres;
    const int32_t decimals = SelectUnitByLimits(v, units, limits, 3);
    EXPECT_EQ(v.displayUnit, unit) << metres;
    EXPECT_EQ(decimals, v.decimals);
    EXPECT_EQ(decimals, unit == 3002 ? 1 : unit == 3001 ? 2 : 3);
  }
  HUnitValue none;
  EXPECT_EQ(SelectUnitByLimits(none, units, limits, 0), 0);
  EXPECT_EQ(none.displayUnit, 0) << "no units, nothing chosen";
  EXPECT_EQ(GetBodySurfaceAreaUnit(), 2000);
}

}  // namespace
