#pragma once
// The printed report's growth-curve charts: for an obstetric value whose age
// table has growth data, the table's lower, mean and upper curves over the
// gestation with the running exam's value and the earlier exams' values
// marked at their ages, drawn into a picture of its own.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class HPictureGlyph;
class HTrendData;

struct HGrowCurveEarlierValue {
  float value = 0;
  int32_t unit = 0;
  int32_t gaDays = 0;
};

struct HGrowCurveChartRequest {
  int32_t itemId = 0;
  std::string itemName;
  // The age table of the item, and the measured value in its unit.
  int32_t tableId = 0;
  float value = 0;
  int32_t unit = 0;
  // The value's age; the species' gestation length bounds the curve.
  int32_t gaDays = -1;
  int32_t gestationDays = 0;
  // The same item in the patient's earlier exams, oldest first.
  std::vector<HGrowCurveEarlierValue> earlier;
  // The exam's further fetuses (B, C, ...), each marked with its own sign.
  struct Fetus {
    float value = 0;
    int32_t unit = 0;
    int32_t gaDays = -1;
    std::vector<HGrowCurveEarlierValue> earlier;
  };
  std::vector<Fetus> otherFetuses;
};

// Four charts a page on the 1368 x 768 report page, two side by side.
constexpr int32_t kGrowCurveChartWidth = 669, kGrowCurveChartHeight = 324;

// The chart's record: the item's growth table (no rows when the table has
// no growth data) with each fetus's value and earlier values in its slot.
HTrendData GrowthCurveTrend(const HGrowCurveChartRequest& request);
// The name a growth table is offered under; empty for none.
std::string GrowthTableName(int32_t tableId);

// A new chart picture (24-bit, no parent), or null when the table has no
// growth data.
std::unique_ptr<HPictureGlyph> MakeGrowthCurvePicture(const HGrowCurveChartRequest& request, double widthPercent);
