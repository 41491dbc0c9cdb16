#pragma once
// A linear scan whose scan coordinates land on screen pixels one to one:
// line L, sample S at (left + L, top + S); one millimetre per pixel and per
// sample, so a depth of d cm is 10 d pixels below the top.
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "zivudid/component/imaging/dispmode/HCoordiConvert.h"
#include "zivudid/framework/simulator/HBitPattern.h"

// The moving-line colour the overlay tests put in the layout table.
constexpr uint32_t kMoveColour = 0xFFFF00;

struct OverlayGeometry {
  explicit OverlayGeometry(int32_t left, int32_t top) {
    g.ProbeType = 0;
    g.LineCount = 101;
    g.LinearWidth = 100;
    g.AreaLeft = left;
    g.AreaTop = top;
    g.AreaWidth = 101;
    g.AreaHeight = 300;
    g.Zoom = g.ImageScale = g.PixelsPerSample = g.WidthExpansion = 1;
    g.SampleSpacing = 1;
    g.LineFirst = 0;
    g.LineLast = 100;
    g.SampleFirst = 0;
    g.SampleLast = 299;
  }
  HScanGeometry g;
  HCoordiConvert convert{&g};
};

using PointSet = std::set<std::pair<int32_t, int32_t>>;

inline PointSet PointsOf(const HBitPattern* p) {
  PointSet points;
  for (int32_t i = 0; i < p->GetPointCount(); ++i) points.insert({p->GetPoint(i).x, p->GetPoint(i).y});
  return points;
}

// The points in the rectangle from (x0, y0), one text row per pixel row:
// '#' a point, '.' none.
inline std::vector<std::string> Picture(const PointSet& points, int32_t x0, int32_t y0, int32_t w, int32_t h) {
  std::vector<std::string> rows(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '.'));
  for (const auto& [x, y] : points)
    if (x >= x0 && x < x0 + w && y >= y0 && y < y0 + h)
      rows[static_cast<size_t>(y - y0)][static_cast<size_t>(x - x0)] = '#';
  return rows;
}
