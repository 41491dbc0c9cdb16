#include "zivudid/framework/simulator/HShapeGenerator.h"

std::vector<HPoint16> QuarterEllipsePoints(int32_t rx, int32_t ry) {
  std::vector<HPoint16> pts;
  if (rx <= 0 && ry <= 0) return pts;
  auto push = [&](int64_t x, int64_t y) { pts.push_back(HPoint16{static_cast<int16_t>(x), static_cast<int16_t>(y)}); };
  if (rx <= 0 || ry <= 0) {
    for (int32_t y = ry; y >= 0; --y) push(0, y);
    for (int32_t x = 1; x <= rx; ++x) push(x, 0);
    return pts;
  }
  // Midpoint ellipse, region 1 (slope above -1) then region 2.
  const int64_t rx2 = int64_t{rx} * rx, ry2 = int64_t{ry} * ry;
  int64_t x = 0, y = ry;
  int64_t dx = 0, dy = 2 * rx2 * y;
  double d1 = double(ry2) - double(rx2) * ry + 0.25 * double(rx2);
  push(x, y);
  while (dx < dy) {
    ++x;
    dx += 2 * ry2;
    if (d1 < 0) {
      d1 += double(dx + ry2);
    } else {
      --y;
      dy -= 2 * rx2;
      d1 += double(dx - dy + ry2);
    }
    push(x, y);
  }
  double d2 = double(ry2) * (double(x) + 0.5) * (double(x) + 0.5) + double(rx2) * double(y - 1) * double(y - 1) -
              double(rx2) * double(ry2);
  while (y > 0) {
    --y;
    dy -= 2 * rx2;
    if (d2 > 0) {
      d2 += double(rx2 - dy);
    } else {
      ++x;
      dx += 2 * ry2;
      d2 += double(dx - dy + rx2);
    }
    push(x, y);
  }
  while (x < rx) push(++x, 0);
  return pts;
}

bool HRectGenerator::Generate(const HRect& rect, HRegion& out) {
  out.Clear();
  out.SetRectIfNotEmpty(rect);
  return true;
}

int32_t HRoundRectGenerator::CornerPoints(int32_t w, int32_t h, std::vector<HPoint16>& points, int32_t corner) const {
  points.clear();
  for (const HPoint16& p : QuarterEllipsePoints(m_rx, m_ry)) {
    int32_t x = 0, y = 0;
    switch (corner) {
      case 0: x = m_rx - p.x; y = m_ry - p.y; break;
      case 1: x = w - m_rx + p.x; y = m_ry - p.y; break;
      case 2: x = m_rx - p.x; y = h - m_ry + p.y - 1; break;
      default: x = w - m_rx + p.x; y = h - m_ry + p.y - 1; break;
    }
    points.push_back(HPoint16{static_cast<int16_t>(x), static_cast<int16_t>(y)});
  }
  return static_cast<int32_t>(points.size());
}

bool HRoundRectGenerator::Generate(const HRect& rect, HRegion& out) {
  out.Clear();
  out.SetRectIfNotEmpty(rect);
  if (m_rx < 1 || m_ry < 1) return false;
  std::vector<HPoint16> pts;
  for (int32_t c = 0; c < 4; ++c) {
    if (!m_corners[c]) continue;
    CornerPoints(rect.Width(), rect.Height(), pts, c);
    HRegion cut;
    for (const HPoint16& p : pts) {
      HRect r = (c == 0 || c == 2) ? HRect(0, p.y, p.x, p.y + 1) : HRect(p.x, p.y, rect.Width(), p.y + 1);
      if (r.left < r.right) cut.UnionWith(r);
    }
    cut.Offset(rect.left, rect.top);
    out.SubtractRegion(cut);
  }
  return true;
}
