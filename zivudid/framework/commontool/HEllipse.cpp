/*
 * Turns ellipses, ovals with four separate half-lengths, circular arcs and ring sectors into pixel
 * points, and the ellipse kinds also into one horizontal span per row. The ellipse classes compute
 * their outline around the origin with MidpointQuadrant, then EmitRotated turns it by the sine and
 * cosine that SetAxes took from axis 1 and moves it to the centre. GetSpans reuses the same
 * GeneratePoints by swapping the sink for a collector. Arcs are cut at octant boundaries and read
 * from one table of circle offsets; a ring sector is built from two lines and two arcs.
 */
#include "zivudid/framework/commontool/HEllipse.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr float kPi = 3.1415925f;
constexpr float kTwoPi = 6.283185f;
constexpr float kQuarterPi = 0.7853981f;

// Round half away from zero.
int32_t R(double v) { return static_cast<int32_t>(std::round(v)); }

// Angles this far out are not angles of a drawing; they would only turn into
// meaningless octant numbers.
bool UsableAngle(float a) { return std::isfinite(a) && std::fabs(a) < 1000.0f; }

}  // namespace

// Writes one quadrant around the origin, at most capacity points, and answers their number;
// quadrant only chooses the signs. The start (0, ry) is not stored and the second loop stops at y
// 1, so callers add the axis points themselves. With rx and ry both 2 the result is (1, 2) and (2,
// 1), without (0, 2) and (2, 0).
int32_t MidpointQuadrant(int32_t rx, int32_t ry, int32_t quadrant, HPoint* output, int32_t capacity) {
  // 64-bit terms: the squares of semi-axes across the 16-bit plane exceed
  // 32 bits; for every smaller ellipse the values are the same.
  const int64_t rx2 = static_cast<int64_t>(rx) * rx, ry2 = static_cast<int64_t>(ry) * ry;
  int64_t x = 0, y = ry, px = 0, py = 2 * rx2 * ry;
  int32_t count = 0;
  auto store = [&](int64_t sx, int64_t sy) {
    if (quadrant == 1 || quadrant == 2) sx = -sx;
    if (quadrant == 2 || quadrant == 3) sy = -sy;
    output[count++] = HPoint(static_cast<int32_t>(sx), static_cast<int32_t>(sy));
  };
  int64_t p = std::llround(static_cast<double>(ry2) - static_cast<double>(rx2) * ry + static_cast<double>(rx2) / 4.0);
  // While the curve is flatter than 45 degrees, x advances at every step and p decides whether y
  // drops too. px and py are the running values of 2 * ry2 * x and 2 * rx2 * y, whose comparison
  // marks the change of slope.
  while (px < py && count < capacity) {
    x += 1;
    px += 2 * ry2;
    if (p < 0) {
      p += ry2 + px;
    } else {
      y -= 1;
      py -= 2 * rx2;
      p += ry2 + px - py;
    }
    store(x, y);
  }
  // The steep part steps in y, so the decision value is worked out afresh for the point half a
  // pixel right and one row down.
  p = std::llround(static_cast<double>(y - 1) * (y - 1) * rx2 + (x + 0.5) * (x + 0.5) * ry2 -
                   static_cast<double>(rx2) * ry2);
  while (y > 1 && count < capacity) {
    y -= 1;
    py -= 2 * rx2;
    if (p > 0) {
      p += rx2 - py;
    } else {
      x += 1;
      px += 2 * ry2;
      p += rx2 + px - py;
    }
    store(x, y);
  }
  return count;
}

// ---------------------------------------------------------- HBaseEllipse

void HBaseEllipse::SetAxes(HPoint p1, HPoint p2, HPoint q1, HPoint q2) {
  m_axis1 = HLine(p1, p2);
  m_axis2 = HLine(q1, q2);
  // A vertical axis has no finite slope and is given its rotation directly.
  if (p1.x == p2.x) {
    m_sin = 1.0f;
    m_cos = 0.0f;
    return;
  }
  auto dx = static_cast<int16_t>(p2.x - p1.x);
  float k = static_cast<float>(p2.y - p1.y) / static_cast<float>(p2.x - p1.x);
  m_cos = 1.0f / std::sqrt(k * k + 1.0f);
  // The root is positive, so the sign of dx has to restore the direction. From (0, 0) to (-3, 4)
  // the slope is -4/3, the cosine becomes -0.6 and the sine 0.8.
  if (dx < 0) m_cos = -m_cos;
  m_sin = m_cos * k;
}

void HBaseEllipse::SetFixedAxis(const HLine& line, float halfWidth) {
  m_axis1 = line;
  m_axis2 = HLine::PerpendicularThroughMid(m_axis1, std::max(halfWidth, 3.0f));
  // Axis 1 may have a new direction, so the sine and cosine must be taken again.
  SetAxes(m_axis1.Start(), m_axis1.End(), m_axis2.Start(), m_axis2.End());
}

// Adds delta to half the length of axis 2, with 3 as the floor. For length 21 the half is 10.5:
// delta -7 gives 3.5, while -7.2 lies below 3 - 10 and gives 3. Axis 1 stays, so the rotation
// needs no update.
void HBaseEllipse::ChangeSemiAxis(float delta) {
  float half = m_axis2.Length() / 2;
  float h = delta < 3.0f - std::trunc(half) ? 3.0f : delta + half;
  m_axis2 = HLine::PerpendicularThroughMid(m_axis1, h);
}

// The lengths are full axes, hence the quarter: 20 and 10 give 157.
uint32_t HBaseEllipse::Area() const {
  float a = m_axis1.Length() * kPi * m_axis2.Length() * 0.25f;
  return static_cast<uint32_t>(std::trunc(a));
}

void HBaseEllipse::EmitRotated(const std::vector<HPoint>& points, int32_t cx, int32_t cy) {
  for (HPoint p : points) {
    float x = p.x, y = p.y;
    Emit(R(m_cos * x - m_sin * y + static_cast<float>(cx)), R(m_sin * x + m_cos * y + static_cast<float>(cy)));
  }
}

// Fills m_spans with left x, right x and y for each row from the top down. count is the number of
// values, three per row, and spans points into m_spans, so it lasts only until that is refilled.
// Without points both outputs are left untouched, and the caller must set them beforehand.
void HBaseEllipse::GetSpans(const int16_t*& spans, int32_t& count) {
  // The points go into a growing array: the axis points and a wide pen of an
  // installed filter add to the perimeter's estimate of their number.
  UVectorExport collect;
  HPointExport* saved = m_sink;
  m_sink = &collect;
  collect.Begin();
  GeneratePoints();
  collect.End();
  m_sink = saved;
  std::vector<HPoint>& pts = collect.points;
  if (pts.empty()) return;
  // Sorting by y, then x, puts the leftmost and rightmost point of a row at the two ends of its
  // run.
  std::sort(pts.begin(), pts.end(), [](HPoint a, HPoint b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  int32_t minY = pts.front().y, maxY = pts.back().y;
  int32_t rows = maxY - minY + 1;
  m_spans.assign(static_cast<size_t>(rows) * 3, 0);
  for (size_t i = 0; i < pts.size();) {
    size_t j = i;
    while (j + 1 < pts.size() && pts[j + 1].y == pts[i].y) ++j;
    size_t row = static_cast<size_t>(pts[i].y - minY);
    m_spans[row * 3] = pts[i].x;
    m_spans[row * 3 + 1] = pts[j].x;
    m_spans[row * 3 + 2] = pts[i].y;
    i = j + 1;
  }
  // Rows narrower than 10 take over the ends of the row above: after 40..90, a row of 41..44
  // becomes 40..90. This also fills rows without points, which are still all zero and therefore
  // need their y written. The first row has nothing above it and is kept.
  for (int32_t i = 1; i < rows; ++i) {
    int16_t* s = &m_spans[static_cast<size_t>(i) * 3];
    if (std::abs(s[0] - s[1]) < 10) {
      s[0] = s[-3];
      s[1] = s[-2];
      s[2] = static_cast<int16_t>(minY + i);
    }
  }
  spans = m_spans.data();
  count = rows * 3;
}

// -------------------------------------------------------------- HEllipse

int32_t HEllipse::Perimeter() const {
  float a = m_axis1.Length(), b = m_axis2.Length();
  return static_cast<int32_t>(std::trunc(kPi * std::sqrt((a * a + b * b) / 2)));
}

// Computes one quadrant and mirrors it, first in y and then in x, so (3, 4) also yields (3, -4),
// (-3, 4) and (-3, -4). The four axis points are added afterwards. The centre is the middle of
// axis 1; axis 2 gives only its length.
void HEllipse::GeneratePoints() {
  float a = m_axis1.Length(), b = m_axis2.Length();
  int32_t n = Perimeter();
  int32_t cap = (n + 50) / 4;
  std::vector<HPoint> quad(static_cast<size_t>(cap));
  int32_t count = MidpointQuadrant(R(a / 2), R(b / 2), 0, quad.data(), cap);
  std::vector<HPoint> pts(quad.begin(), quad.begin() + count);
  for (int32_t i = 0; i < count; ++i) pts.emplace_back(quad[i].x, -quad[i].y);
  for (int32_t i = 0; i < 2 * count; ++i) pts.emplace_back(-pts[i].x, pts[i].y);
  pts.emplace_back(static_cast<int32_t>(std::trunc(a / 2)), 0);
  pts.emplace_back(0, static_cast<int32_t>(std::trunc(b / 2)));
  pts.emplace_back(static_cast<int32_t>(std::trunc(-a / 2)), 0);
  pts.emplace_back(0, static_cast<int32_t>(std::trunc(-b / 2)));
  HPoint c = m_axis1.MidPoint();
  EmitRotated(pts, c.x, c.y);
}

// --------------------------------------------------------- HCrossEllipse

bool HCrossEllipse::AxesNeedReversal(const HLine& axis1, const HLine& axis2) {
  // Sorts a direction into four quarters, numbered in turning order, with a few pixels of slack; 0
  // means too short to tell.
  auto classify = [](const HLine& l) {
    int32_t dx = l.End().x - l.Start().x, dy = l.End().y - l.Start().y;
    if (dx >= 3 && dy >= -2) return 1;
    if (dx <= 2 && dy >= 3) return 2;
    if (dx <= -3 && dy <= 2) return 3;
    if (dy <= -3 && dx >= -2) return 4;
    return 0;
  };
  int c1 = classify(axis1), c2 = classify(axis2);
  // Axis 2 must lie in the quarter following that of axis 1, with 4 followed by 1. For axis 1
  // going (100, 0), in quarter 1, an axis 2 of (0, 50) is in quarter 2 and stays, while (0, -50)
  // is in quarter 4 and is reversed.
  if (c1 != 0 && c2 != 0 && c2 == c1 % 4 + 1) return false;
  return true;
}

int32_t HCrossEllipse::Perimeter() const {
  HLine a1 = m_axis1, a2 = m_axis2;
  double a = a2.DistanceToPoint(a1.Start()), b = a1.DistanceToPoint(a2.Start());
  double c = a2.DistanceToPoint(a1.End()), d = a1.DistanceToPoint(a2.End());
  const double pi = 3.141592502593994;
  // Sums four quarter ellipses, each with its own pair of half-lengths. With all four at 50 this
  // gives 314.
  double v = 0.25 * pi *
             (std::sqrt(2 * (a * a + b * b)) + std::sqrt(2 * (b * b + c * c)) + std::sqrt(2 * (c * c + d * d)) +
              std::sqrt(2 * (d * d + a * a)));
  return std::isfinite(v) ? static_cast<int32_t>(std::trunc(v)) : 0;
}

void HCrossEllipse::GeneratePoints() {
  HLine a1 = m_axis1, a2 = m_axis2;
  if (AxesNeedReversal(m_axis1, m_axis2)) a2 = HLine(m_axis2.End(), m_axis2.Start());
  float e1 = a2.DistanceToPoint(a1.End()), s1 = a2.DistanceToPoint(a1.Start());
  float e2 = a1.DistanceToPoint(a2.End()), s2 = a1.DistanceToPoint(a2.Start());
  HPoint centre = HLine::PerpendicularFoot(m_axis1, m_axis2);
  int32_t total = Perimeter() + 50;
  std::vector<HPoint> work(static_cast<size_t>(total));
  // Ends of the axes lie on the positive side and starts on the negative, in the order of
  // MidpointQuadrant's signs. This is why axis 2 had to be turned the right way round first.
  const int32_t semi[4][2] = {{R(e1), R(e2)}, {R(s1), R(e2)}, {R(s1), R(s2)}, {R(e1), R(s2)}};
  int32_t sofar = 0;
  for (int32_t q = 0; q < 4; ++q)
    sofar += MidpointQuadrant(semi[q][0], semi[q][1], q, work.data() + sofar, total - sofar);
  work.resize(static_cast<size_t>(sofar));
  work.emplace_back(R(e1), 0);
  work.emplace_back(-R(s1), 0);
  work.emplace_back(0, R(e2));
  work.emplace_back(0, -R(s2));
  EmitRotated(work, centre.x, centre.y);
}

// ------------------------------------------------------------------ HArc

HArc::HArc(HPoint centre, int16_t radius, float start, float end) : m_centre(centre), m_radius(radius) {
  if (start < 0) start += kTwoPi;
  else if (start > kTwoPi) start -= kTwoPi;
  if (end < 0) end += kTwoPi;
  else if (end > kTwoPi) end -= kTwoPi;
  m_start = start;
  m_end = end;
}

void HArc::GeneratePoints() {
  if (!UsableAngle(m_start) || !UsableAngle(m_end)) return;
  // Angles more than a turn out (the constructor moves them by one turn
  // only) are brought into the first turn, so that an arc never walks more
  // than one circle.
  auto turn = [](float a) {
    if (a >= 0 && a <= kTwoPi) return a;
    a = std::fmod(a, kTwoPi);
    return a < 0 ? a + kTwoPi : a;
  };
  m_start = turn(m_start);
  m_end = turn(m_end);
  float span = m_end - m_start;
  if (std::fabs(span) < 0.01f) return;
  // An end below the start means the arc passes through angle 0: from 6.0 to 0.5 the span is about
  // 0.78.
  if (span < 0) span += kTwoPi;
  // The octant table by the midpoint circle rule, keyed 0, 1, 2, ... so it is
  // kept as an array.
  std::vector<int32_t> table;
  // table[x] becomes the y of the circle from x 0 up to the diagonal; radius 5 gives 5, 5, 5, 4,
  // 3. a and e carry the parts of the step that grow with x and with falling y.
  int32_t x = 0, y = m_radius, d = 1 - m_radius, a = 3, e = 2 - 2 * m_radius;
  for (;;) {
    table.push_back(y);
    if (x >= y) break;
    if (d < 0) {
      d += a;
    } else {
      d += a + e;
      e += 2;
      y -= 1;
    }
    x += 1;
    a += 2;
  }
  float b = m_start;
  // The first octant boundary after the start: 1.0 lies in octant 1, so c is 2 * kQuarterPi, about
  // 1.57. Each piece must stay inside one octant because DrawPiece applies a single mirroring to
  // it.
  float c = (1.0f - std::trunc(m_start / -kQuarterPi)) * kQuarterPi;
  while (span > c - m_start) {
    DrawPiece(b, c, table);
    b = c;
    c += kQuarterPi;
  }
  DrawPiece(b, m_end, table);
}

void HArc::DrawPiece(float b, float c, const std::vector<int32_t>& table) {
  if (std::fabs(b - c) < 0.01f) return;
  // After a wrap, b has run past the end angle, which is lifted by a turn to follow it.
  if (b > c) c += kTwoPi;
  // The middle of the piece chooses the octant, since its ends lie on boundaries where rounding
  // could pick the neighbour.
  int32_t octant = static_cast<int32_t>(std::trunc(((b + c) / 2) / kQuarterPi)) % 8;
  if (octant < 0) octant += 8;
  const float r = m_radius;
  auto xs = static_cast<int32_t>(std::trunc(r * static_cast<float>(std::cos(static_cast<double>(b)))));
  auto ys = static_cast<int32_t>(std::trunc(r * static_cast<float>(std::sin(static_cast<double>(b)))));
  auto xe = static_cast<int32_t>(std::trunc(r * static_cast<float>(std::cos(static_cast<double>(c)))));
  auto ye = static_cast<int32_t>(std::trunc(r * static_cast<float>(std::sin(static_cast<double>(c)))));
  const int32_t cx = m_centre.x, cy = m_centre.y;
  // A key outside the table (only for radii the table cannot describe, such
  // as negative ones) draws nothing.
  auto T = [&](int32_t k, int32_t& v) {
    if (k < 0 || k >= static_cast<int32_t>(table.size())) return false;
    v = table[static_cast<size_t>(k)];
    return true;
  };
  int32_t t;
  // Octants beside the x axis walk over y and look up x; the others walk over x and look up y. The
  // loop runs upward, so its bounds swap where the coordinate falls as the angle grows, and
  // negative offsets are negated to form the key. For radius 5 from 0 to kQuarterPi, y goes 0 to 3
  // and x reads 5, 5, 5, 4.
  switch (octant) {
    case 0:
      for (int32_t i = ys; i <= ye; ++i)
        if (T(i, t)) Emit(cx + t, cy - i);
      break;
    case 1:
      for (int32_t i = xe; i <= xs; ++i)
        if (T(i, t)) Emit(cx + i, cy - t);
      break;
    case 2:
      for (int32_t s = xe; s <= xs; ++s)
        if (T(-s, t)) Emit(cx + s, cy - t);
      break;
    case 3:
      for (int32_t i = ye; i <= ys; ++i)
        if (T(i, t)) Emit(cx - t, cy - i);
      break;
    case 4:
      for (int32_t s = ye; s <= ys; ++s)
        if (T(-s, t)) Emit(cx - t, cy - s);
      break;
    case 5:
      for (int32_t s = xs; s <= xe; ++s)
        if (T(-s, t)) Emit(cx + s, cy + t);
      break;
    case 6:
      for (int32_t i = xs; i <= xe; ++i)
        if (T(i, t)) Emit(cx + i, cy + t);
      break;
    default:
      for (int32_t i = ys; i <= ye; ++i)
        if (T(-i, t)) Emit(cx + t, cy - i);
      break;
  }
}

// -------------------------------------------------------- HAnnulusSector

void HAnnulusSector::GeneratePoints() {
  if (!UsableAngle(m_start) || !UsableAngle(m_end)) return;
  const float cx = m_centre.x, cy = m_centre.y, r1 = m_inner, r2 = m_outer;
  // The sine is subtracted, as in the arcs, so that the straight edges meet the arc ends.
  auto radial = [&](float a) {
    float c = static_cast<float>(std::cos(static_cast<double>(a)));
    float s = static_cast<float>(std::sin(static_cast<double>(a)));
    return HLine(static_cast<int32_t>(std::trunc(r1 * c + cx)), static_cast<int32_t>(std::trunc(cy - r1 * s)),
                 static_cast<int32_t>(std::trunc(r2 * c + cx)), static_cast<int32_t>(std::trunc(cy - r2 * s)));
  };
  HLine l0 = radial(m_start), l1 = radial(m_end);
  HArc inner(m_centre, m_inner, m_start, m_end), outer(m_centre, m_outer, m_start, m_end);
  HShape* parts[4] = {&l0, &l1, &inner, &outer};
  // The parts are temporary shapes with no output of their own, so each borrows this shape's sink
  // and filter. Begin and End enclose every part separately, which gives the sink four runs of
  // points.
  for (HShape* part : parts) {
    part->SetSink(m_sink);
    part->SetFilter(m_filter);
    if (m_sink) m_sink->Begin();
    part->GeneratePoints();
    if (m_sink) m_sink->End();
  }
}
