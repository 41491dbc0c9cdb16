#include "zivudid/application/report/HReportGrowthCurve.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "zivudid/component/measure/HGrowCurveGeometry.h"
#include "zivudid/component/measure/model/HGACalculator.h"
#include "zivudid/component/report/print/HPictureGlyph.h"

namespace {

struct Canvas {
  int32_t width, height;
  std::vector<uint8_t> bits;
  Canvas(int32_t w, int32_t h) : width(w), height(h), bits(static_cast<size_t>(w) * h * 3, 0xFF) {}
  void Dot(int32_t x, int32_t y, uint32_t rgb) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &bits[(static_cast<size_t>(y) * width + x) * 3];
    // Blue, green, red, as the report's pictures keep their pixels.
    p[0] = rgb & 0xFF;
    p[1] = (rgb >> 8) & 0xFF;
    p[2] = (rgb >> 16) & 0xFF;
  }
  void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t rgb) {
    const int32_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    for (int32_t err = dx + dy;;) {
      Dot(x0, y0, rgb);
      if (x0 == x1 && y0 == y1) return;
      const int32_t e2 = 2 * err;
      if (e2 >= dy) err += dy, x0 += sx;
      if (e2 <= dx) err += dx, y0 += sy;
    }
  }
};

constexpr uint32_t kAxis = 0x000000, kCurve = 0x2050C0, kMark = 0xC00000;
constexpr int32_t kSamples = 200;

// The table's age of a value; -1 for none.
int32_t AgeOf(const HGrowCurveChartRequest& request, float value) {
  HObGaRequest ga;
  ga.itemId = request.itemId;
  ga.tableId = request.tableId;
  ga.value = value;
  ga.unit = request.unit;
  const bool ok = GetGACalculator() ? GetGACalculator()->LookUpRowGa(ga)
                                    : LookUpGaInStore(BuiltinObTableStore(), ga, true);
  return ok ? ga.gaDays : -1;
}

}  // namespace

std::unique_ptr<HPictureGlyph> MakeGrowthCurvePicture(const HGrowCurveChartRequest& request, double widthPercent) {
  if (!(request.value > 0) || request.gestationDays <= 0) return nullptr;
  const float maximum = request.value * 3;
  // The standard curve: the table's age of each value within the gestation.
  std::vector<std::pair<int32_t, float>> curve;
  for (int32_t i = 1; i <= kSamples; ++i) {
    const float value = maximum * static_cast<float>(i) / kSamples;
    const int32_t age = AgeOf(request, value);
    if (age > 0 && age <= request.gestationDays) curve.emplace_back(age, value);
  }
  if (curve.empty()) return nullptr;
  Canvas canvas(kGrowCurveChartWidth, kGrowCurveChartHeight);
  const HGrowCurveLayout layout(canvas.width, canvas.height, maximum);
  const int32_t left = HGrowCurveLayout::kLeft, top = HGrowCurveLayout::kTop;
  const int32_t bottom = canvas.height - HGrowCurveLayout::kBottomMargin;
  const int32_t right = canvas.width - HGrowCurveLayout::kRightMargin;
  canvas.Line(left, top, left, bottom, kAxis);
  canvas.Line(left, bottom, right, bottom, kAxis);
  for (int32_t week = 0; week <= HGrowCurveLayout::kWeeks; week += 5)
    canvas.Line(layout.WeekX(week), bottom, layout.WeekX(week), bottom + 4, kAxis);
  const HGrowCurveTicks& ticks = layout.Ticks();
  for (int32_t t = 0; t <= ticks.count; ++t) {
    const HGrowCurvePoint p = layout.StandardPoint(0, ticks.step * static_cast<float>(t));
    canvas.Line(left - 4, p.y, left, p.y, kAxis);
  }
  for (size_t i = 1; i < curve.size(); ++i) {
    const HGrowCurvePoint a = layout.StandardPoint(static_cast<float>(curve[i - 1].first), curve[i - 1].second);
    const HGrowCurvePoint b = layout.StandardPoint(static_cast<float>(curve[i].first), curve[i].second);
    canvas.Line(a.x, a.y, b.x, b.y, kCurve);
  }
  const HGrowCurvePoint mark =
      layout.MarkPoint(static_cast<float>(request.gaDays), request.value, request.gestationDays);
  if (mark.x >= 0) {
    // A filled square, so that the value stands out from the curve.
    for (int32_t d = -4; d <= 4; ++d) canvas.Line(mark.x - 4, mark.y + d, mark.x + 4, mark.y + d, kMark);
  }
  const HDIB dib(canvas.height, canvas.width, 24, canvas.bits.data());
  return std::make_unique<HPictureGlyph>(nullptr, &dib, widthPercent, 1.0, 1.0);
}
