/*
 * Computes a chart's size, its value ticks and the scales that turn ages and values into pixels.
 * The layout's constructor fixes both scales from the picture size and the ticks, and curves,
 * marks and week ticks all use them, so they line up.
 */
#include "zivudid/component/measure/HGrowCurveGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
constexpr int32_t kMinTicks = 3, kMaxTicks = 7;

int16_t Clamp16(double v) {
  if (!std::isfinite(v)) return -1;
  return static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
}
}  // namespace

HGrowCurveSize GrowCurveChartSize(int32_t chartsPerPage, int32_t pageWidth, int32_t pageHeight) {
  HGrowCurveSize s;
  // A page of 1000 x 800 gives 485 x 340 for four charts, 990 x 340 for two and 990 x 700 for one.
  s.width = chartsPerPage == 4 ? (pageWidth - 30) / 2 : pageWidth - 10;
  s.height = chartsPerPage == 2 || chartsPerPage == 4 ? (pageHeight - 120) / 2 : pageHeight - 100;
  return s;
}

HGrowCurveTicks GrowCurveTicksFor(float maximum) {
  HGrowCurveTicks t;
  if (!std::isfinite(maximum) || !(maximum > 0)) return t;
  const int32_t e = static_cast<int32_t>(std::floor(std::log10(static_cast<double>(maximum))));
  // Steps are tried from small to large and the first giving 3 to 7 ticks wins. For 350, steps 10
  // and 20 give 35 and 18 ticks, 50 gives 7 and is taken.
  for (int32_t i = e - 1; i <= e; ++i)
    for (int32_t multiplier : {1, 2, 5}) {
      const double step = multiplier * std::pow(10.0, i);
      const double count = std::ceil(static_cast<double>(maximum) / step);
      if (count >= kMinTicks && count <= kMaxTicks) {
        t.step = static_cast<float>(step);
        t.exponent = i;
        t.count = static_cast<int32_t>(count);
        return t;
      }
    }
  return t;
}

std::string GrowCurveTickLabel(float value, float step, int32_t exponent) {
  char text[48];
  if (step > 0.999999f)
    std::snprintf(text, sizeof text, "%.0f", std::floor(static_cast<double>(value) + 0.5));
  else
    std::snprintf(text, sizeof text, "%.*f", std::max(0, -exponent), static_cast<double>(value));
  return text;
}

HGrowCurveLayout::HGrowCurveLayout(int32_t width, int32_t height, float maximum)
    : m_width(width), m_height(height), m_maximum(maximum), m_ticks(GrowCurveTicksFor(maximum)) {
  const float plotWidth = static_cast<float>(width - kRightMargin - kLeft) * 0.9f;
  const float plotHeight = static_cast<float>(height - kBottomMargin - kTop) * 0.9f;
  m_perDay = plotWidth / (kWeeks * 7.0f);
  const float span = static_cast<float>(m_ticks.count) * m_ticks.step;
  // Without ticks the span is 0; a scale of 0 avoids the division and puts values on the base
  // line.
  m_perUnit = span > 0 ? plotHeight / span : 0;
}

HGrowCurvePoint HGrowCurveLayout::StandardPoint(float gaDays, float value) const {
  const double day = std::trunc(static_cast<double>(gaDays));
  HGrowCurvePoint p;
  p.x = Clamp16(std::trunc(day * m_perDay + kLeft + 0.5));
  p.y = Clamp16(std::trunc(m_height - kBottomMargin - static_cast<double>(value) * m_perUnit + 0.5));
  return p;
}

HGrowCurvePoint HGrowCurveLayout::MarkPoint(float gaDays, float value, int32_t gestationDays) const {
  // The negated comparisons also turn NaN away; the small allowance admits a value equal to the
  // maximum.
  if (!(value > 0) || !(gaDays > 0) || gaDays > static_cast<float>(gestationDays) ||
      !(static_cast<double>(value) < static_cast<double>(m_maximum) + 1e-6))
    return {};
  return StandardPoint(gaDays, value);
}

int32_t HGrowCurveLayout::WeekX(int32_t week) const {
  return static_cast<int32_t>(std::trunc(week * 7.0 * m_perDay + 0.5)) + kLeft;
}
