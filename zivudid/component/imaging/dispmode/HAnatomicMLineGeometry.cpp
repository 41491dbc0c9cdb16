/*
 * Finds where a straight line enters and leaves the scanned region of a B image. The constructor
 * converts the region's four corners to physical coordinates; ClipLine() then picks the fan,
 * trapezium or parallelogram method by the geometry. Each method intersects the endless line with
 * every boundary, keeps the hits that lie on the real edge or arc, and chooses two of them as the
 * chord. ChordAtAngle() builds its line from a point and an angle and also checks that the point
 * lies on the result.
 */
#include "zivudid/component/imaging/dispmode/HAnatomicMLineGeometry.h"

#include <algorithm>
#include <cmath>

namespace AMLineGeometry {
namespace {
constexpr double kPi = 3.141592502593994;
bool Near(double a, double b) { return std::fabs(a - b) < kTolerance; }
}  // namespace

// Both lines are taken as endless, so callers test the hit with IsWithinBox() to know whether it
// lies on an edge. Vertical lines go apart because they have no slope. The point is written only
// when 1 is returned.
int32_t IntersectLines(MarkPoint p1, MarkPoint p2, MarkPoint q1, MarkPoint q2, MarkPoint* at) {
  const bool pv = Near(p1.x, p2.x), qv = Near(q1.x, q2.x);
  if (pv && qv) return Near(p1.x, q1.x) ? 3 : 0;
  if (!pv && !qv) {
    const double s1 = (p2.y - p1.y) / (p2.x - p1.x), s2 = (q2.y - q1.y) / (q2.x - q1.x);
    const double b1 = p1.y - s1 * p1.x, b2 = q1.y - s2 * q1.x;
    if (Near(s1, s2)) return Near(b1, b2) ? 3 : 0;
    // For (0,0)-(2,2) and (0,4)-(4,0) the slopes are 1 and -1 and the offsets 0 and 4, so x = (0 -
    // 4) / (-1 - 1) = 2 and y = 2.
    at->x = (b1 - b2) / (s2 - s1);
    at->y = s1 * at->x + b1;
    return 1;
  }
  if (pv) {
    const double s2 = (q2.y - q1.y) / (q2.x - q1.x);
    at->x = p1.x;
    at->y = Near(s2, 0) ? q1.y : q1.y + s2 * (p1.x - q1.x);
    return 1;
  }
  const double s1 = (p2.y - p1.y) / (p2.x - p1.x);
  at->x = q1.x;
  at->y = Near(s1, 0) ? p1.y : s1 * q1.x + (p1.y - s1 * p1.x);
  return 1;
}

// The free coordinate is y, or x for a horizontal line. For the vertical x = 3 and radius 5 about
// the origin, b = 0 and c = 9 - 25 = -16, so the discriminant is 64 and the points are (3, 4) and
// (3, -4). Since a is positive, the first point has the larger free coordinate.
int32_t IntersectCircle(MarkPoint p1, MarkPoint p2, MarkPoint centre, double radius, MarkPoint at[2]) {
  const double cx = centre.x, cy = centre.y, r2 = radius * radius;
  // a u^2 + b u + c = 0 in the free coordinate u; the other follows.
  double a = 1, b = 0, c = 0;
  enum { kVertical, kHorizontal, kSlanted } kind;
  double g = 0, f = 0;
  if (Near(p1.x, p2.x)) {
    kind = kVertical;
    b = -2 * cy;
    c = cy * cy + (p1.x - cx) * (p1.x - cx) - r2;
  } else if (Near(p1.y, p2.y)) {
    kind = kHorizontal;
    b = -2 * cx;
    c = cx * cx + (p2.y - cy) * (p2.y - cy) - r2;
  } else {
    kind = kSlanted;
    g = (p2.x - p1.x) / (p2.y - p1.y);
    f = p1.x - g * p1.y;
    a = g * g + 1;
    b = 2 * g * (f - cx) - 2 * cy;
    c = (f - cx) * (f - cx) + cy * cy - r2;
  }
  const double disc = b * b - 4 * a * c;
  // A slightly negative value from rounding counts as a tangent, not a miss. On a miss the points
  // are left unwritten.
  if (disc < 0 && !Near(disc, 0)) return 0;
  const double root = Near(disc, 0) ? 0 : std::sqrt(disc);
  const double u[2] = {(-b + root) / (2 * a), (-b - root) / (2 * a)};
  for (int32_t i = 0; i < 2; ++i) {
    switch (kind) {
      case kVertical: at[i] = {p1.x, u[i]}; break;
      case kHorizontal: at[i] = {u[i], p2.y}; break;
      case kSlanted: at[i] = {g * u[i] + f, u[i]}; break;
    }
  }
  return Near(disc, 0) ? 1 : 2;
}

// Each product is positive when p lies between the corners, in whichever order they come: 3
// between 5 and 1 gives (3 - 5) x (1 - 3) = 4. Zero is accepted, so a level or upright edge, whose
// box has no height or width, still holds its own points.
bool IsWithinBox(MarkPoint p, MarkPoint c1, MarkPoint c2) {
  const double across = (p.x - c1.x) * (c2.x - p.x), down = (p.y - c1.y) * (c2.y - p.y);
  return (across > 0 || Near(across, 0)) && (down > 0 || Near(down, 0));
}

double PointDistance(MarkPoint a, MarkPoint b) { return std::hypot(b.x - a.x, b.y - a.y); }

double LineAngle(MarkPoint p1, MarkPoint p2) {
  const double d = PointDistance(p1, p2);
  if (!(d > 0)) return 0;
  // The cosine gives 0 to 90 degrees from the size of dx alone; the next line mirrors it when p1
  // is on the right, so (0,0) to (-1,1) gives 45 and then 135. The cap at 1 keeps rounding from
  // making acos return NaN.
  const double alpha = std::acos(std::min(1.0, std::fabs(p2.x - p1.x) / d)) * 180 / kPi;
  return p1.x > p2.x ? 180 - alpha : alpha;
}

MarkPoint PointAtAngle(MarkPoint p, double angle) {
  const double tol = kAngleTolerance;
  // The tangent has no usable value for an upright line, so the second point is set straight
  // below.
  if (std::fabs(angle - 90) < tol || std::fabs(angle - 270) < tol) return {p.x, p.y + 1};
  if (angle > 90 && angle <= 270)
    angle -= 180;
  else if (angle > 270 && angle <= 360 && std::fabs(angle - 360) >= tol)
    angle -= 360;
  // Only the line matters, not the side the point falls on: 135 was brought to -45, which gives (x
  // + 1, y - 1), on the same line as (x - 1, y + 1).
  return {p.x + 1, p.y + std::tan(angle * kPi / 180)};
}

}  // namespace AMLineGeometry

using namespace AMLineGeometry;

namespace {
bool SameEnds(MarkPoint a, MarkPoint b) {
  return std::fabs(a.x - b.x) < kTolerance && std::fabs(a.y - b.y) < kTolerance;
}
// With mayTouch, two ends that coincide count as one point; otherwise the answer is 2 whatever the
// ends are.
int32_t Chord(MarkPoint a, MarkPoint b, MarkPoint ends[2], bool mayTouch = false) {
  ends[0] = a;
  ends[1] = b;
  return mayTouch && SameEnds(a, b) ? 1 : 2;
}
}  // namespace

// The corners are worked out once, here, while the clip methods go on reading the geometry, so it
// must not change during the object's life.
HAnatomicMLineGeometry::HAnatomicMLineGeometry(HCoordiConvert& convert, const HScanGeometry& geometry)
    : m_convert(convert), m_geometry(geometry) {
  const auto first = static_cast<double>(geometry.SampleFirst), last = static_cast<double>(geometry.SampleLast);
  m_a = Corner(geometry.LineFirst, first);
  m_b = Corner(geometry.LineFirst, last);
  m_c = Corner(geometry.LineLast, first);
  m_d = Corner(geometry.LineLast, last);
}

MarkPoint HAnatomicMLineGeometry::Corner(double line, double sample) const {
  MarkPoint p;
  m_convert.ScanToPhysical(line, sample, &p.x, &p.y);
  return p;
}

int32_t HAnatomicMLineGeometry::ClipLine(MarkPoint r, MarkPoint p1, MarkPoint p2, MarkPoint ends[2]) const {
  // Only the fan needs r, because its near arc can cut the line into two pieces.
  if (m_geometry.ProbeType != 0) return ClipFan(r, p1, p2, ends);
  return m_geometry.Trapezium ? ClipTrapezium(p1, p2, ends) : ClipParallelogram(p1, p2, ends);
}

int32_t HAnatomicMLineGeometry::ChordAtAngle(MarkPoint p, double angle, MarkPoint ends[2]) const {
  const int32_t n = ClipLine(p, p, PointAtAngle(p, angle), ends);
  if (n == 0) return 0;
  // Cuts to hundredths before comparing, so 3.004 and 3.001 both become 300 and their difference
  // is 0. A negative product means p lies outside the two ends, in whichever order they come: ends
  // 1 and 5 with p at 6 give (500 - 600) x (600 - 100).
  auto t = [](double v) { return static_cast<int64_t>(v * 100); };
  if ((t(ends[1].x) - t(p.x)) * (t(p.x) - t(ends[0].x)) < 0 || (t(ends[1].y) - t(p.y)) * (t(p.y) - t(ends[0].y)) < 0)
    return 0;
  return n;
}

int32_t HAnatomicMLineGeometry::ClipFan(MarkPoint r, MarkPoint p1, MarkPoint p2, MarkPoint ends[2]) const {
  const MarkPoint &A = m_a, &B = m_b, &C = m_c, &D = m_d;
  MarkPoint o;
  // The side lines meet at the common centre of both arcs; parallel sides have none, so no chord
  // is given.
  if (IntersectLines(A, B, C, D, &o) != 1) return 0;
  // The circle is whole but the arc is not: a hit counts only between the arc's ends in x and not
  // above the higher end, which drops hits on the far side of the centre.
  auto onArc = [](MarkPoint h, MarkPoint e1, MarkPoint e2) {
    const double x = (h.x - e1.x) * (e2.x - h.x);
    return h.y > std::min(e1.y, e2.y) - kTolerance && (x > 0 || std::fabs(x) < kTolerance);
  };
  MarkPoint n[2], f[2];
  const int32_t nn = IntersectCircle(p1, p2, o, PointDistance(o, A), n);
  // A tangent returns the same point twice, so only the first may count.
  bool nValid[2] = {nn >= 1 && onArc(n[0], A, C), nn == 2 && onArc(n[1], A, C)};
  MarkPoint e1, e2;
  const int32_t first = IntersectLines(p1, p2, A, B, &e1);
  const bool hasE1 = first == 1 && IsWithinBox(e1, A, B);
  const int32_t lastHit = IntersectLines(p1, p2, C, D, &e2);
  // A line along a side has no single crossing point; the side itself is the chord.
  if (lastHit == 3) return Chord(C, D, ends);
  const bool hasE2 = lastHit == 1 && IsWithinBox(e2, C, D);
  if (first == 3) return Chord(A, B, ends);
  const int32_t fn = IntersectCircle(p1, p2, o, PointDistance(o, B), f);
  const bool fValid[2] = {fn >= 1 && onArc(f[0], B, D), fn == 2 && onArc(f[1], B, D)};
  const bool bothN = nValid[0] && nValid[1];
  MarkPoint nl = n[0], nr = n[1];
  // Ordered by x, because the pieces below pair the left point with the left part of the line and
  // the right point with the rest.
  if (bothN && n[1].x < n[0].x - kTolerance) std::swap(nl, nr);
  const int32_t farHits = (fValid[0] ? 1 : 0) + (fValid[1] ? 1 : 0);
  if (farHits == 2) return Chord(f[0], f[1], ends);
  if (farHits == 1) {
    const MarkPoint F = fValid[0] ? f[0] : f[1];
    if (hasE1) {
      // The line runs from side AB to the near arc, leaves the region there, comes back at nr and
      // ends on the far arc. r picks the first piece if it lies in it; otherwise the second is
      // taken.
      if (bothN) return IsWithinBox(r, e1, nl) ? Chord(e1, nl, ends) : Chord(nr, F, ends);
      return Chord(F, e1, ends, true);
    }
    if (hasE2) {
      // The mirror case: the far arc is met on the left, and side CD ends the right piece.
      if (bothN) return IsWithinBox(r, F, nl) ? Chord(F, nl, ends) : Chord(nr, e2, ends);
      return Chord(e2, F, ends, true);
    }
    // No side is crossed, so the line runs from the near arc to the far one, as a line through the
    // centre does.
    if (nValid[0] || nValid[1]) return Chord(nValid[1] ? n[1] : n[0], F, ends);
    return 0;
  }
  if (hasE1 && hasE2) {
    if (bothN) return IsWithinBox(r, e1, nl) ? Chord(e1, nl, ends) : Chord(nr, e2, ends);
    return Chord(e2, e1, ends);
  }
  if (hasE1 || hasE2) {
    const MarkPoint side = hasE1 ? e1 : e2;
    if (bothN) {
      if (hasE1 && IsWithinBox(r, e1, nl)) return Chord(nl, e1, ends);
      if (hasE2 && IsWithinBox(r, e2, nr)) return Chord(nr, e2, ends);
      return Chord(nr, side, ends);
    }
    if (nValid[0] || nValid[1]) return Chord(nValid[0] ? n[0] : n[1], side, ends);
  }
  return 0;
}

int32_t HAnatomicMLineGeometry::ClipParallelogram(MarkPoint p1, MarkPoint p2, MarkPoint ends[2]) const {
  const MarkPoint edges[4][2] = {{m_a, m_c}, {m_b, m_d}, {m_a, m_b}, {m_c, m_d}};
  MarkPoint hit[4];
  bool has[4] = {};
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t r = IntersectLines(p1, p2, edges[i][0], edges[i][1], &hit[i]);
    // A line along an edge returns at once, since IntersectLines() gives no point for it.
    if (r == 3) return Chord(edges[i][0], edges[i][1], ends);
    has[i] = r == 1 && IsWithinBox(hit[i], edges[i][0], edges[i][1]);
  }
  enum { T, Bf, L, Rl };
  // Opposite edges come first: the diagonal from m_a to m_d hits all four edges, and this pair
  // gives its whole length.
  if (has[T] && has[Bf]) return Chord(hit[T], hit[Bf], ends);
  if (has[T] && has[Rl]) return Chord(hit[T], hit[Rl], ends, true);
  if (has[T] && has[L]) return Chord(hit[T], hit[L], ends, true);
  if (has[Bf] && has[Rl]) return Chord(hit[Bf], hit[Rl], ends, true);
  if (has[Bf] && has[L]) return Chord(hit[Bf], hit[L], ends, true);
  if (has[L] && has[Rl]) return Chord(hit[Rl], hit[L], ends);
  return 0;
}

int32_t HAnatomicMLineGeometry::ClipTrapezium(MarkPoint p1, MarkPoint p2, MarkPoint ends[2]) const {
  const MarkPoint edges[3][2] = {{m_a, m_c}, {m_a, m_b}, {m_c, m_d}};
  MarkPoint hit[3];
  bool has[3] = {};
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t r = IntersectLines(p1, p2, edges[i][0], edges[i][1], &hit[i]);
    if (r == 3) return Chord(edges[i][0], edges[i][1], ends);
    has[i] = r == 1 && IsWithinBox(hit[i], edges[i][0], edges[i][1]);
  }
  const MarkPoint &t = hit[0], &l = hit[1], &rl = hit[2];
  const bool hasT = has[0], hasL = has[1], hasRl = has[2];
  // The far boundary: the ends of the lines, one segment between two.
  const auto n = static_cast<int32_t>(m_geometry.LineLast - m_geometry.LineFirst);
  const auto far = static_cast<double>(m_geometry.SampleLast);
  MarkPoint f1, f2;
  int32_t farHits = 0;
  MarkPoint from = Corner(m_geometry.LineFirst, far);
  for (int32_t i = 1; i <= n && farHits < 2; ++i) {
    const MarkPoint to = Corner(m_geometry.LineFirst + i, far);
    MarkPoint at;
    const int32_t r = IntersectLines(p1, p2, from, to, &at);
    if (r == 3) return Chord(from, to, ends);
    if (r == 1 && IsWithinBox(at, from, to)) {
      if (farHits == 0) {
        f1 = at;
        farHits = 1;
      } else if (!SameEnds(at, f1)) {
        f2 = at;
        farHits = 2;
      }
    }
    // The next segment starts where this one ends, so the boundary has no gaps and each line end
    // is converted once.
    from = to;
  }
  // Two far hits settle the chord before the top and the sides are looked at; with one, the other
  // end is sought on the sides first and then on the top.
  if (farHits == 2) return Chord(f1, f2, ends);
  if (farHits == 1 && hasL) return Chord(f1, l, ends);
  if (farHits == 1 && hasRl) return Chord(f1, rl, ends);
  if (farHits == 1 && hasT) return Chord(t, f1, ends);
  if (hasL && hasRl) return Chord(l, rl, ends);
  if (hasL && hasT) return Chord(l, t, ends);
  if (hasRl && hasT) return Chord(t, rl, ends);
  return 0;
}
