/*
 * Small handle shapes rasterised into their own bit pattern once, at construction; moving one only
 * changes its position. The dots are placed by their centre and the corner by its angle point, and
 * each converts that point to and from the pattern's top-left corner, so the setter and getter
 * must keep matching arithmetic.
 */
#include "zivudid/component/imaging/views/HHandleDots.h"

#include <cmath>

namespace {

// Lines are drawn with the installed (no) filter: every raster point counts.
constexpr int32_t kPlainStyle = 6;

void DrawLine(HBitPattern& pattern, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  HBitPatternExport sink(&pattern);
  HLine(x1, y1, x2, y2).Export(&sink, kPlainStyle);
}

// The parent-relative position of a pattern's top-left corner.
HPoint RelativeTopLeft(const HGraphObject& object) {
  int32_t x = 0, y = 0;
  object.GetRelativePosition(x, y);
  return HPoint(x, y);
}

}  // namespace

HCentredDot::HCentredDot(HObject* parent, int32_t id, int32_t centreX, int32_t centreY, int32_t size)
    : HSinglePtn(parent, id, centreX - size / 2, centreY - size / 2, size, size) {}

void HCentredDot::MoveCentreTo(int32_t x, int32_t y) { SetPosition(x - GetWidth() / 2, y - GetHeight() / 2); }

HPoint HCentredDot::Centre() const {
  const HPoint p = RelativeTopLeft(*this);
  // Undoes the size / 2 offset for odd sizes too: centre 10 with size 5 puts the left edge at 8,
  // and (16 + 5) / 2 is 10 again.
  return HPoint((2 * p.x + GetWidth()) / 2, (2 * p.y + GetHeight()) / 2);
}

HCircleDot::HCircleDot(HObject* parent, int32_t id, int32_t centreX, int32_t centreY, int32_t size)
    : HCentredDot(parent, id, centreX, centreY, size) {
  ClearPoints();
  const HRect r = PatternRect();
  const int32_t cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2, radius = (r.right - r.left) / 2;
  DrawLine(*this, r.left, cy, r.right, cy);
  if (radius <= 1) return;
  for (int32_t i = 1; i < radius; ++i) {
    // Half the chord i rows from the middle, rounded: radius 5 and i 3 give 4. Stopping below the
    // radius keeps the root above zero.
    const auto h = static_cast<int32_t>(std::sqrt(static_cast<float>(radius * radius - i * i)) + 0.5F);
    DrawLine(*this, cx - h, cy - i, cx + h - 1, cy - i);
    DrawLine(*this, cx - h, cy + i, cx + h - 1, cy + i);
  }
}

HQuadrateDot::HQuadrateDot(HObject* parent, int32_t id, int32_t centreX, int32_t centreY, int32_t size)
    : HCentredDot(parent, id, centreX, centreY, size) {
  ClearPoints();
  const HRect r = PatternRect();
  for (int32_t y = r.top; y < r.bottom; ++y) DrawLine(*this, r.left, y, r.right, y);
}

HCorner::HCorner(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t size, bool right, bool down)
    : HSinglePtn(parent, id, right ? x : x - size, down ? y : y - size, size, size), m_right(right), m_down(down) {
  ClearPoints();
  const HRect r = GetRect();
  // The arms lie on the box edges that meet at the angle point. Bottom and right are exclusive,
  // hence the - 1.
  const int32_t ya = m_down ? r.top : r.bottom - 1, xa = m_right ? r.left : r.right - 1;
  DrawLine(*this, r.left, ya, r.right, ya);
  DrawLine(*this, xa, r.top, xa, r.bottom);
}

void HCorner::MoveCornerTo(int32_t x, int32_t y) {
  SetPosition(m_right ? x : x - GetWidth(), m_down ? y : y - GetHeight());
}

// Inverse of MoveCornerTo: size 8, right and not down, at (20, 30) has its top-left at (20, 22),
// and adding the height gives 30 back.
HPoint HCorner::CornerPoint() const {
  const HPoint p = RelativeTopLeft(*this);
  return HPoint(m_right ? p.x : p.x + GetWidth(), m_down ? p.y : p.y + GetHeight());
}
