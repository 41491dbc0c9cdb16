#pragma once
// The printed report's growth-curve charts: for an obstetric value with an
// age table, the table's standard curve over the gestation and the value
// marked at the age it gives, drawn into a picture of its own.
#include <cstdint>
#include <memory>

class HPictureGlyph;

struct HGrowCurveChartRequest {
  int32_t itemId = 0;
  // The age table of the item, and the measured value in its unit.
  int32_t tableId = 0;
  float value = 0;
  int32_t unit = 0;
  // The value's age; the species' gestation length bounds the curve.
  int32_t gaDays = -1;
  int32_t gestationDays = 0;
};

constexpr int32_t kGrowCurveChartWidth = 400, kGrowCurveChartHeight = 300;

// A new chart picture (24-bit, no parent), or null when the table gives no
// age for any value up to three times the measured one.
std::unique_ptr<HPictureGlyph> MakeGrowthCurvePicture(const HGrowCurveChartRequest& request, double widthPercent);
