/*
 * Turns a polyline into a chain of neighbouring pixels, lays dash lengths over that chain and
 * sends the visible parts to a point sink as short lines. The chain's split index is the hinge:
 * dash positions are counted outward from it on both sides, so it must be set before the segments
 * are built. Segments may reach past either end of the chain, and the drawing loop cuts them
 * there.
 */
#include "zivudid/component/imaging/views/HGradualDashedCurve.h"

#include <algorithm>
#include <cstdlib>

namespace {
constexpr int32_t kShortest = 1, kLongest = 8;

void Line(HPointExport* sink, HPoint a, HPoint b) {
  HLine line(a, b);
  line.Export(sink, 6);
}

// Half away from zero.
int32_t RoundAway(double v) { return static_cast<int32_t>(v > 0.0 ? v + 0.5 : v - 0.5); }
}  // namespace

// Linear blend from minimum at position 0 towards maximum at count. With count 10 and lengths 1 to
// 8, position 6 gives (48 + 4) / 10 = 5. The products are 64-bit so that long chains cannot
// overflow them.
int32_t HGradualDashedCurve::DashLength(int32_t position, int32_t count, int32_t minimum, int32_t maximum) {
  if (count <= 0) return minimum;
  const int64_t l = (static_cast<int64_t>(position) * maximum + static_cast<int64_t>(count - position) * minimum) / count;
  return static_cast<int32_t>(std::clamp<int64_t>(l, minimum, maximum));
}

std::vector<HDashedSegment> HGradualDashedCurve::BuildPattern(int32_t count, int32_t minimum, int32_t maximum) {
  std::vector<HDashedSegment> out;
  // A length below one would never move on.
  minimum = std::max(minimum, 1);
  for (int32_t a = 0; a < count;) {
    const int32_t l = DashLength(a, count, minimum, std::max(maximum, minimum));
    out.push_back({a, l, l, true});
    // The gap is as long as its dash. Count 10 with lengths 1 to 8 gives starts 0, 2 and 6 with
    // lengths 1, 2 and 5; the last pair runs past the count.
    a += 2 * l;
  }
  return out;
}

HGradualDashedCurve::HGradualDashedCurve(const HPixelChain& chain, int32_t minimum, int32_t maximum) {
  const auto n = static_cast<int32_t>(chain.points.size());
  const int32_t s = chain.split;
  // Mirrored before the split, so the dashes are shortest there and grow
  // toward the first point; as they are after it.
  if (s < n)
    for (const HDashedSegment& g : BuildPattern(s + 1, minimum, maximum))
      m_segments.push_back({s - g.start - g.length - g.gap, g.length, g.gap, !g.visible});
  if (s >= 1)
    for (const HDashedSegment& g : BuildPattern(n - s, minimum, maximum))
      m_segments.push_back({g.start + s, g.length, g.gap, g.visible});
}

HPixelChain BuildPixelChain(const HPoint* points, int32_t count, int32_t x, int32_t y) {
  HPixelChain chain;
  if (!points || count <= 0) return chain;
  int32_t nearest = 0;
  int64_t best = -1;
  for (int32_t i = 0; i < count; ++i) {
    const int64_t dx = points[i].x - x, dy = points[i].y - y, d = dx * dx + dy * dy;
    // The strict comparison keeps the first of equally near points, so a repeated neighbour, which
    // the walk below skips, is never the nearest.
    if (best < 0 || d < best) {
      best = d;
      nearest = i;
    }
  }
  chain.points.push_back(points[0]);
  for (int32_t i = 1; i < count; ++i) {
    const HPoint from = chain.points.back(), to = points[i];
    if (to == from) continue;
    const int32_t dx = to.x - from.x, dy = to.y - from.y;
    const int32_t steps = std::max(std::abs(dx), std::abs(dy));
    // The longer axis steps by one pixel, the other follows its share.
    for (int32_t k = 1; k < steps; ++k) {
      const double f = static_cast<double>(k) / steps;
      chain.points.emplace_back(from.x + RoundAway(dx * f), from.y + RoundAway(dy * f));
    }
    chain.points.push_back(to);
    if (i == nearest) chain.split = static_cast<int32_t>(chain.points.size()) - 1;
  }
  return chain;
}

void DrawCurve(HPointExport* sink, const HPoint* points, int32_t count) {
  for (int32_t i = 1; sink && points && i < count; ++i) Line(sink, points[i - 1], points[i]);
}

void DrawGradualDashedCurve(HPointExport* sink, const HPoint* points, int32_t count, int32_t x, int32_t y) {
  if (!sink) return;
  const HPixelChain chain = BuildPixelChain(points, count, x, y);
  const HGradualDashedCurve curve(chain, kShortest, kLongest);
  const auto n = static_cast<int32_t>(chain.points.size());
  for (const HDashedSegment& g : curve.Segments()) {
    // A false visible flag means the gap comes first, not that the dash is hidden. With split 9,
    // the mirrored first segment starts at 7 and draws position 8.
    const int32_t first = g.visible ? g.start : g.start + g.gap;
    for (int32_t p = first; p < first + g.length; ++p) {
      if (p < 0 || p >= n) continue;
      const HPoint a = chain.points[static_cast<size_t>(p)];
      // A dash's last position and the chain's last point are one pixel.
      if (p + 1 == first + g.length || p == n - 1)
        Line(sink, a, HPoint(a.x + 1, a.y));
      else
        Line(sink, a, chain.points[static_cast<size_t>(p + 1)]);
    }
  }
}
