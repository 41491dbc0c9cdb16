/*
 * Works out the two lines of a rotatable cross from its centre, angle and region, and draws them
 * dashed into a pattern. The setters store a changed angle or centre and call the virtual
 * ComputeLines, so HJointCursor gets lines of fixed length by overriding that one method. Show
 * draws the lines last worked out, so it is called after the setters. ImtGraduation stands apart
 * and turns an image scale into tick positions.
 */
#include "zivudid/component/measure/calipers/HCrossCursor.h"

#include <cmath>
#include <utility>

#include "zivudid/framework/simulator/HBitPattern.h"

namespace {
constexpr float kDegree = 3.14159265358979f / 180.0f;
}

void HCrossCursor::SetAngle(int32_t angle) {
  // The remainder of a negative angle is negative in C++, so 360 is added before the second one:
  // -30 becomes 330.
  const auto a = static_cast<int16_t>((angle % 360 + 360) % 360);
  if (a == m_angle) return;
  m_angle = a;
  ComputeLines();
}

void HCrossCursor::SetCentre(int32_t x, int32_t y) {
  if (HPoint(x, y) == m_centre) return;
  m_centre = HPoint(x, y);
  ComputeLines();
}

void HCrossCursor::SetAngleAndCentre(int32_t angle, int32_t x, int32_t y) {
  const auto a = static_cast<int16_t>((angle % 360 + 360) % 360);
  if (a == m_angle && HPoint(x, y) == m_centre) return;
  m_angle = a;
  m_centre = HPoint(x, y);
  ComputeLines();
}

// Any ray off the axes is tried on the left or right border first, then on the top or bottom.
// Region 0..100 both ways, centre (50, 50): 30 degrees meets column 99 at row 78.29, giving (99,
// 79); 60 degrees would meet it at row 135, outside, so row 99 is taken at column 78. The centre
// has to lie in the region.
HPoint HCrossCursor::BorderPoint(HPoint c, int32_t angle, const HRect& r) {
  const int32_t d = (angle % 360 + 360) % 360;
  if (d == 0) return HPoint(r.right - 1, c.y);
  if (d == 90) return HPoint(c.x, r.bottom - 1);
  if (d == 180) return HPoint(r.left, c.y);
  if (d == 270) return HPoint(c.x, r.top);
  const int32_t x0 = d <= 90 || d >= 270 ? r.right - 1 : r.left;
  int32_t y = static_cast<int32_t>(std::tan(static_cast<float>(d) * kDegree) * static_cast<float>(x0 - c.x) +
                                   static_cast<float>(c.y));
  if (d < 90) ++y;
  if (x0 >= r.left && x0 < r.right && y >= r.top && y < r.bottom) return HPoint(x0, y);
  const int32_t y0 = d < 180 ? r.bottom - 1 : r.top;
  int32_t x = static_cast<int32_t>(std::tan(static_cast<float>(90 - d) * kDegree) * static_cast<float>(y0 - c.y) +
                                   static_cast<float>(c.x));
  if (d > 180) ++x;
  return HPoint(x, y0);
}

void HCrossCursor::ClearPattern() {
  if (m_pattern) m_pattern->ClearPoints();
}

void HCrossCursor::Show() {
  if (!m_pattern) return;
  ClearPattern();
  UVectorExport sink;
  for (const auto& [shown, line] : {std::pair{m_firstShown, m_first}, std::pair{m_secondShown, m_second}}) {
    if (!shown) continue;
    HLine copy(line);
    copy.ExportFiltered(&sink, 8, 7, 1);
  }
  for (HPoint q : sink.points) m_pattern->AppendPoint(q.x, q.y);
}

void HCrossCursor::ComputeLines() {
  m_first = HLine(BorderPoint(m_centre, m_angle, m_region), BorderPoint(m_centre, m_angle + 180, m_region));
  m_second = HLine(BorderPoint(m_centre, m_angle + 90, m_region), BorderPoint(m_centre, m_angle + 270, m_region));
}

// Lengths 200 and 10, angle 0, centre (300, 200): the first line runs (400, 200) to (200, 200),
// the second (300, 205) to (300, 195), if the region holds them.
void HJointCursor::ComputeLines() {
  const float a = static_cast<float>(m_angle) * kDegree;
  const float s = std::sin(a), c = std::cos(a);
  const float h1 = static_cast<float>(m_firstLength) / 2.0f, h2 = static_cast<float>(m_secondLength) / 2.0f;
  const auto cx = static_cast<float>(m_centre.x), cy = static_cast<float>(m_centre.y);
  auto end = [this](float x, float y, int32_t angle) {
    const HPoint p(static_cast<int32_t>(x), static_cast<int32_t>(y));
    const bool inside = p.x >= m_region.left && p.x < m_region.right && p.y >= m_region.top && p.y < m_region.bottom;
    return inside ? p : BorderPoint(m_centre, angle, m_region);
  };
  m_first = HLine(end(cx + h1 * c, cy + h1 * s, m_angle), end(cx - h1 * c, cy - h1 * s, m_angle + 180));
  m_second = HLine(end(cx - h2 * s, cy + h2 * c, m_angle + 90), end(cx + h2 * s, cy - h2 * c, m_angle + 270));
}

HImtGraduation ImtGraduation(float mmPerPixel) {
  HImtGraduation g;
  if (!(mmPerPixel > 0) || !std::isfinite(mmPerPixel)) return g;
  const float a = 10.0f / mmPerPixel;
  // Ticks closer than a pixel mark nothing, and their count would run away.
  if (!std::isfinite(a) || a < 1.0f) return g;
  // Here a is the pixels in a centimetre. At 0.5 mm a pixel it is 20: long ticks at 20, 40, 60 and
  // 80, short ones at 10, 30, 50, 70 and 90. Neither kind passes 90 pixels.
  const auto n = static_cast<int32_t>(90.0f / a);
  for (int32_t k = 1; k <= n; ++k) g.longTicks.push_back(static_cast<float>(k) * a);
  const float m = (180.0f - a) * 0.5f / a + 1.0f;
  const int32_t count = m > 0 ? static_cast<int32_t>(m) : 0;
  for (int32_t i = 0; i < count; ++i) g.shortTicks.push_back(static_cast<float>(i) * a + a / 2.0f);
  return g;
}
