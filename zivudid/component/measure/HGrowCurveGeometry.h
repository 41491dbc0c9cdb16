#pragma once
// Where a growth-curve chart puts things: the chart's size on a report page,
// the plot rectangle, the value axis's ticks, and the pixel of a value at a
// gestational age. A chart's gestational-age axis runs from week 0 to week
// 45; pixels are those of the chart's own picture, y downwards.
#include <cstdint>
#include <string>
#include <vector>

struct HGrowCurveSize {
  int32_t width = 0, height = 0;
};
// 4 a page: two by two; 2: one above the other; else one.
HGrowCurveSize GrowCurveChartSize(int32_t chartsPerPage, int32_t pageWidth, int32_t pageHeight);

// The value axis: count ticks of step (10^exponent times 1, 2 or 5).
struct HGrowCurveTicks {
  float step = 0;
  int32_t exponent = 0;
  int32_t count = 0;
};
// The first step of 1, 2 or 5 times 10^(e-1), then 10^e (e the exponent of
// the maximum) that needs 3 to 7 ticks; none (all 0) for a maximum that is
// not a finite number above 0.
HGrowCurveTicks GrowCurveTicksFor(float maximum);
// A tick's label: whole for a step of 1 or more, else with the step
// exponent's decimals (a half step shows its half).
std::string GrowCurveTickLabel(float value, float step, int32_t exponent);

struct HGrowCurvePoint {
  int16_t x = -1, y = -1;  // (-1, -1): not drawn
  bool operator==(const HGrowCurvePoint&) const = default;
};

class HGrowCurveLayout {
 public:
  static constexpr int32_t kLeft = 60, kTop = 10, kRightMargin = 15, kBottomMargin = 20;
  static constexpr int32_t kWeeks = 45;

  // maximum: the greatest standard value the chart must hold.
  HGrowCurveLayout(int32_t width, int32_t height, float maximum);
  const HGrowCurveTicks& Ticks() const { return m_ticks; }
  float PixelsPerDay() const { return m_perDay; }
  float PixelsPerUnit() const { return m_perUnit; }
  // A standard curve's point of a table row: the day truncated; clamped to
  // 16 bits.
  HGrowCurvePoint StandardPoint(float gaDays, float value) const;
  // A measured value's mark: only for a value above 0 and not above the
  // maximum, at an age above 0 and within the gestation.
  HGrowCurvePoint MarkPoint(float gaDays, float value, int32_t gestationDays) const;
  // The x of a week's tick on the age axis.
  int32_t WeekX(int32_t week) const;

 private:
  int32_t m_width, m_height;
  float m_maximum;
  HGrowCurveTicks m_ticks;
  float m_perDay = 0, m_perUnit = 0;
};
