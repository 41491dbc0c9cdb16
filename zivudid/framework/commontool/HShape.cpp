/*
 * Rasterises lines and rectangles and does the geometry on them. An export installs a sink and,
 * where asked, a dash filter, brackets the point generation with Begin and End, and then puts the
 * earlier filter back. Points pass through the filter when one is set and go straight to the sink
 * otherwise. The filter and sink pointers are shared state of the shape, so an export in progress
 * must not be mixed with another on the same shape. Line geometry treats its lines as infinite,
 * and rectangle edges are inclusive.
 */
#include "zivudid/framework/commontool/HShape.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {

struct StyleDef {
  int16_t n;
  int16_t lengths[4];
  int16_t pens[4];
};

// Lengths and pens run in parallel, and pen 0 marks a gap: style 4 is 8 drawn, 3 blank, 2 drawn, 3
// blank.
const StyleDef kStyles[5] = {
    {0, {}, {}},
    {2, {8, 7}, {1, 0}},
    {2, {2, 8}, {1, 0}},
    {2, {1, 7}, {1, 0}},
    {4, {8, 3, 2, 3}, {1, 0, 1, 0}},
};

}  // namespace

void HShape::SetLineStyle(int32_t style) {
  if (style < 0 || style > 4) return;
  const StyleDef& s = kStyles[style];
  if (s.n == 0) {
    m_filter = nullptr;
    return;
  }
  // The old pointer is overwritten without being freed, so Export saves it first and later deletes
  // the filter made here. If the allocation fails, the filter is null and the shape is drawn
  // solid.
  m_filter = new (std::nothrow) HPointFilter(s.n, s.lengths, s.pens, GetStepRatio());
}

void HShape::Export(HPointExport* sink, int32_t style) {
  HPointFilter* saved = m_filter;
  m_sink = sink;
  SetLineStyle(style);
  if (m_sink) m_sink->Begin();
  GeneratePoints();
  if (m_sink) m_sink->End();
  // Only styles 0 to 4 replaced the filter, so only they need undoing. The sink, in contrast,
  // stays installed after the call.
  if (style >= 0 && style <= 4) {
    if (m_filter != saved) delete m_filter;
    m_filter = saved;
  }
}

void HShape::ExportFiltered(HPointExport* sink, int16_t on, int16_t off, int16_t pen) {
  HPointFilter* saved = m_filter;
  m_sink = sink;
  const int16_t lengths[2] = {on, off};
  const int16_t pens[2] = {pen, 0};
  HPointFilter filter(2, lengths, pens, GetStepRatio());
  m_filter = &filter;
  if (m_sink) m_sink->Begin();
  GeneratePoints();
  if (m_sink) m_sink->End();
  // The filter lives on this function's stack, so the shape must let go of it before returning.
  m_filter = saved;
}

// ---------------------------------------------------------------- HLine

void HLine::GeneratePoints() {
  int32_t x1 = m_p1.x, y1 = m_p1.y, x2 = m_p2.x, y2 = m_p2.y;
  if (x1 == x2) {
    int32_t step = y1 < y2 ? 1 : -1;
    // Testing for the end after emitting includes both end points and gives a line of zero length
    // exactly one point. Vertical and horizontal lines run from start to end.
    for (int32_t y = y1;; y += step) {
      Emit(x1, y);
      if (y == y2) break;
    }
    return;
  }
  if (y1 == y2) {
    int32_t step = x1 < x2 ? 1 : -1;
    for (int32_t x = x1;; x += step) {
      Emit(x, y1);
      if (x == x2) break;
    }
    return;
  }
  // Bresenham, always from the end with the smaller major coordinate. The
  // decision is kept in 32 bits so that lines across the whole 16-bit plane
  // stay straight.
  int32_t dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  bool xMajor = dx > dy;
  if ((xMajor && x1 > x2) || (!xMajor && y1 > y2)) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  int32_t dMaj = xMajor ? dx : dy, dMin = xMajor ? dy : dx;
  int32_t minorStep = xMajor ? (y2 > y1 ? 1 : -1) : (x2 > x1 ? 1 : -1);
  // From (0,0) to (4,2), p starts at 0 and alternates between 0 and -4, which gives (0,0), (1,1),
  // (2,1), (3,2), (4,2).
  int32_t p = 2 * dMin - dMaj;
  int32_t x = x1, y = y1;
  Emit(x, y);
  for (int32_t i = 0; i < dMaj; ++i) {
    if (xMajor) ++x; else ++y;
    if (p < 0) {
      p += 2 * dMin;
    } else {
      if (xMajor) y += minorStep; else x += minorStep;
      p += 2 * dMin - 2 * dMaj;
    }
    Emit(x, y);
  }
}

float HLine::GetStepRatio() const {
  float dx = static_cast<float>(std::abs(m_p2.x - m_p1.x));
  float dy = static_cast<float>(std::abs(m_p2.y - m_p1.y));
  float len = std::sqrt(dx * dx + dy * dy);
  // A point has no direction: count it as a straight line.
  if (!(len > 0.0f)) return 1.0f;
  return std::max(dx, dy) / len;
}

float HLine::PointDistance(HPoint p, HPoint q) {
  float dx = static_cast<float>(q.x - p.x), dy = static_cast<float>(q.y - p.y);
  return std::sqrt(dx * dx + dy * dy);
}

const HPoint* HLine::GetPoints(int32_t& count) {
  // One point per step along the longer axis, plus the start; this must match what GeneratePoints
  // emits.
  int32_t n = std::max(std::abs(m_p2.x - m_p1.x), std::abs(m_p2.y - m_p1.y)) + 1;
  m_points.assign(static_cast<size_t>(n), HPoint());
  UPtArrayExport sink(m_points.data());
  HPointFilter* savedFilter = m_filter;
  HPointExport* savedSink = m_sink;
  // The array has room for the bare line only, and its sink checks no bounds, so a filter with a
  // wide pen would write past the end.
  m_filter = nullptr;
  m_sink = &sink;
  GeneratePoints();
  m_filter = savedFilter;
  m_sink = savedSink;
  count = n;
  // The pointer is good until the next GetPoints call, an assignment to the line or its
  // destruction.
  return m_points.data();
}

float HLine::DistanceToPoint(HPoint p) const {
  float l = Length(), d1 = PointDistance(m_p1, p), d2 = PointDistance(m_p2, p);
  if (l == 0.0f) return d1;
  float s = (d1 + d2 + l) / 2;
  // Heron's formula gives the squared area of the triangle, and twice the area over the base is
  // the height. For (0,0)-(3,0) and the point (0,4), the sides 4, 5 and 3 give s = 6, a product of
  // 36 and a distance of 4.
  float prod = s * (s - d1) * (s - d2) * (s - l);
  // A point on the line can round the product slightly below zero.
  if (!(prod > 0.0f)) return 0.0f;
  return 2 * std::sqrt(prod) / l;
}

float HLine::AngleTo(const HLine& other) const {
  if (IsEmpty() || other.IsEmpty()) return 0.0f;
  // Moves this line to the other's start, so that the law of cosines gives the angle between them.
  // The result is unsigned, from 0 to 180 degrees.
  HPoint p = other.m_p1 + (m_p2 - m_p1);
  float a = Length(), b = other.Length(), c = PointDistance(p, other.m_p2);
  float cosv = (a * a + b * b - c * c) / (2 * a * b);
  // Rounding can push the cosine just outside -1..1, where acos would give NaN.
  cosv = std::clamp(cosv, -1.0f, 1.0f);
  return std::acos(cosv) * 180.0f / 3.1415925f;
}

HPoint HLine::PointAtX(int32_t x, const HLine& line) {
  // A vertical line has no single y for an x, so a point midway between the two is returned
  // instead.
  if (line.m_p1.x == line.m_p2.x) return HPoint((line.m_p1.x + x) / 2, (line.m_p1.y + line.m_p2.y) / 2);
  double k = static_cast<double>(line.m_p1.y - line.m_p2.y) / (line.m_p1.x - line.m_p2.x);
  return HPoint(x, static_cast<int32_t>(std::trunc(k * (x - line.m_p1.x) + line.m_p1.y + 0.5)));
}

HPoint HLine::Intersection(const HLine& o) const {
  if (m_p1.x == m_p2.x) return PointAtX(m_p1.x, o);
  if (o.m_p1.x == o.m_p2.x) return PointAtX(o.m_p1.x, *this);
  double k = static_cast<double>(m_p1.y - m_p2.y) / (m_p1.x - m_p2.x);
  double m = static_cast<double>(o.m_p1.y - o.m_p2.y) / (o.m_p1.x - o.m_p2.x);
  // Nearly parallel lines get the middle between their midpoints, so the caller receives a point
  // even where there is no crossing and cannot tell the cases apart.
  if (std::fabs(k - m) < 0.001) {
    return HPoint(((m_p1.x + m_p2.x) / 2 + (o.m_p1.x + o.m_p2.x) / 2) / 2,
                  ((m_p1.y + m_p2.y) / 2 + (o.m_p1.y + o.m_p2.y) / 2) / 2);
  }
  // For (0,0)-(4,4) and (0,4)-(4,0), the slopes are 1 and -1, so x = 4 / 2 = 2.
  double x = (o.m_p1.y - m_p1.y + m_p1.x * k - o.m_p1.x * m) / (k - m);
  return HPoint(static_cast<int32_t>(std::trunc(x + 0.5)),
                static_cast<int32_t>(std::trunc((x - m_p1.x) * k + m_p1.y + 0.5)));
}

HPoint HLine::PerpendicularFoot(const HLine& l, const HLine& mline) {
  // Only the start of mline matters; its foot on l is returned. The vertical case must come before
  // the slope is computed.
  HPoint q = mline.m_p1;
  if (l.m_p1.x == l.m_p2.x) return HPoint(l.m_p1.x, q.y);
  if (l.m_p1.y == l.m_p2.y) return HPoint(q.x, l.m_p1.y);
  double k = static_cast<double>(l.m_p2.y - l.m_p1.y) / (l.m_p2.x - l.m_p1.x);
  double x = (l.m_p1.x * k * k + q.x - (l.m_p1.y - q.y) * k) / (k * k + 1);
  double y = (x - l.m_p1.x) * k + l.m_p1.y;
  return HPoint(static_cast<int32_t>(std::trunc(x)), static_cast<int32_t>(std::trunc(y)));
}

HLine HLine::PerpendicularThroughMid(const HLine& s, float h) {
  int32_t mx = (s.m_p1.x + s.m_p2.x) / 2, my = (s.m_p1.y + s.m_p2.y) / 2;
  // This branch also takes a segment of zero length, so len below is never zero.
  if (s.m_p1.y == s.m_p2.y) {
    return HLine(mx, static_cast<int32_t>(std::trunc(my + h)), mx, static_cast<int32_t>(std::trunc(my - h)));
  }
  float dy = static_cast<float>(s.m_p2.y - s.m_p1.y), dx = static_cast<float>(s.m_p2.x - s.m_p1.x);
  float len = std::sqrt(dy * dy + dx * dx);
  // For (0,0)-(6,8) and h = 5, a is 4 and b is 3, so the result runs from (-1,7) to (7,1) through
  // (3,4).
  auto a = static_cast<int32_t>(std::trunc(dy / len * h + 0.5f));
  auto b = static_cast<int32_t>(std::trunc(dx / len * h + 0.5f));
  return HLine(mx - a, my + b, mx + a, my - b);
}

// ----------------------------------------------------------- HRectangle

bool HRectangle::IsEmpty() const {
  // All zeros is the default state and stands for "no rectangle", although inclusive edges would
  // make it one pixel.
  if (m_x1 == 0 && m_y1 == 0 && m_x2 == 0 && m_y2 == 0) return true;
  return m_x2 < m_x1 || m_y2 < m_y1;
}

void HRectangle::GetSpans(const int16_t*& spans, int32_t& count) {
  m_spans.clear();
  for (int32_t y = m_y1; y <= m_y2; ++y) {
    m_spans.push_back(m_x1);
    m_spans.push_back(m_x2);
    m_spans.push_back(static_cast<int16_t>(y));
  }
  // The array belongs to the rectangle and changes with the next GetSpans or ReleaseSpans call.
  // Three rows give a count of 9.
  spans = m_spans.data();
  count = static_cast<int32_t>(m_spans.size());
}

void HRectangle::GeneratePoints() {
  for (int32_t y = m_y1; y <= m_y2; ++y) Emit(m_x1, y);
  for (int32_t y = m_y1; y <= m_y2; ++y) Emit(m_x2, y);
  // The columns above already emitted the corners, so the rows leave them out: a 3 x 3 rectangle
  // gives 3 + 3 + 1 + 1 = 8 points.
  for (int32_t x = m_x1 + 1; x <= m_x2 - 1; ++x) Emit(x, m_y1);
  for (int32_t x = m_x1 + 1; x <= m_x2 - 1; ++x) Emit(x, m_y2);
}

void HRectangle::MoveTo(int32_t x, int32_t y) {
  int32_t w = m_x2 - m_x1, h = m_y2 - m_y1;
  m_x1 = static_cast<int16_t>(x);
  m_y1 = static_cast<int16_t>(y);
  m_x2 = static_cast<int16_t>(x + w);
  m_y2 = static_cast<int16_t>(y + h);
}

bool HRectangle::Intersects(const HRectangle& r) const {
  // Edges are inclusive, so rectangles that share just one edge column or row intersect.
  return !(r.m_x2 < m_x1 || r.m_x1 > m_x2 || r.m_y2 < m_y1 || r.m_y1 > m_y2);
}

bool HRectangle::CrossesRow(int32_t xa, int32_t xb, int32_t y) const {
  if (y < m_y1 || y > m_y2) return false;
  // The ends may come in either order; the stretch misses only when both lie on the same side.
  if (xa < m_x1 && xb < m_x1) return false;
  if (xa > m_x2 && xb > m_x2) return false;
  return true;
}

bool HRectangle::CrossesColumn(int32_t x, int32_t ya, int32_t yb) const {
  if (x < m_x1 || x > m_x2) return false;
  if (ya < m_y1 && yb < m_y1) return false;
  if (ya > m_y2 && yb > m_y2) return false;
  return true;
}

void HRectangle::SetFromCoords(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  m_x1 = static_cast<int16_t>(std::min(x1, x2));
  m_x2 = static_cast<int16_t>(std::max(x1, x2));
  m_y1 = static_cast<int16_t>(std::min(y1, y2));
  m_y2 = static_cast<int16_t>(std::max(y1, y2));
}

void HRectangle::SetFromOriginSize(HPoint origin, int32_t width, int32_t height) {
  m_x1 = origin.x;
  m_y1 = origin.y;
  // Origin 10 and width 5 end at 14. A width of 0 ends at 9, which IsEmpty reports as empty.
  m_x2 = static_cast<int16_t>(origin.x + width - 1);
  m_y2 = static_cast<int16_t>(origin.y + height - 1);
}

void HRectangle::Normalize() {
  // Swapping makes a zero-width rectangle such as 10..9 into 9..10, which is no longer empty.
  if (m_x1 > m_x2) std::swap(m_x1, m_x2);
  if (m_y1 > m_y2) std::swap(m_y1, m_y2);
}

HRectangle HRectangle::operator&(const HRectangle& r) const {
  if (!Intersects(r)) return HRectangle();
  return HRectangle(std::max(m_x1, r.m_x1), std::max(m_y1, r.m_y1), std::min(m_x2, r.m_x2), std::min(m_y2, r.m_y2));
}

HRectangle HRectangle::operator|(const HRectangle& r) const {
  // An empty operand is skipped, since its zero coordinates would otherwise stretch the union to
  // the origin.
  if (IsEmpty()) return r;
  if (r.IsEmpty()) return *this;
  return HRectangle(std::min(m_x1, r.m_x1), std::min(m_y1, r.m_y1), std::max(m_x2, r.m_x2), std::max(m_y2, r.m_y2));
}
