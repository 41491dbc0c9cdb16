/*
 * Draws the trackball cursor with two patterns, a large one for the crosshair and a small one for
 * the mark. ShowAt fills both patterns with points, and Hide empties them so that the next ShowAt
 * can draw elsewhere. OnRemoved and OnInstalled switch only the visibility and leave the points
 * alone. DrawsMark decides whether the small pattern is shown.
 */
#include "zivudid/component/measure/calipers/HMeasCursorStrategy.h"

#include "zivudid/component/measure/calipers/HCursorShapeSet.h"
#include "zivudid/framework/simulator/HBitPattern.h"

HPwMeasCursorStrategy::HPwMeasCursorStrategy(HSinglePtn* small, HSinglePtn* full, const HCursorShapeRecord* shape)
    : m_small(small), m_full(full), m_shape(shape) {
  for (HSinglePtn* p : {m_small, m_full})
    if (p) p->SetColor(kColour);
}

HPwMeasCursorStrategy::~HPwMeasCursorStrategy() {
  delete m_small;
  delete m_full;
}

void HPwMeasCursorStrategy::ShowAt(HPoint point) {
  // A missing pattern leaves m_shown false, so Hide needs no null check of its own. A second call
  // without Hide in between is ignored, and m_at keeps the first point.
  if (m_shown || !m_small || !m_full) return;
  const HRect area = m_full->GetRect();
  HBitPatternExport out(m_full);
  HLine across(HPoint(area.left, point.y), HPoint(area.right - 1, point.y));
  HLine down(HPoint(point.x, area.top), HPoint(point.x, area.bottom - 1));
  across.Export(&out, kGridStep);
  down.Export(&out, kGridStep);
  // The small pattern is placed relative to the parent both share.
  int32_t fx = 0, fy = 0;
  m_full->GetRelativePosition(fx, fy);
  // Half of kMarkBox is 12: with fx 10, area.left 200 and point.x 300 the small pattern starts at
  // 98.
  m_small->SetPosition(fx + point.x - area.left - kMarkBox / 2, fy + point.y - area.top - kMarkBox / 2);
  for (HPoint p : CursorShapePoints(m_shape, point)) m_small->AppendPoint(p.x, p.y);
  m_full->SetColor(kColour);
  m_small->SetColor(kColour);
  m_full->Show();
  if (DrawsMark()) m_small->Show();
  m_at = point;
  m_shown = true;
}

void HPwMeasCursorStrategy::Hide() {
  if (!m_shown) return;
  m_small->ClearPoints();
  m_full->ClearPoints();
  m_shown = false;
}

void HPwMeasCursorStrategy::OnRemoved() {
  for (HSinglePtn* p : {m_small, m_full}) {
    // The destructor may delete a null pattern, but these calls may not be made on one.
    if (!p) continue;
    p->Hide();
    p->SetVisibleFlag(false);
  }
}

void HPwMeasCursorStrategy::OnInstalled() {
  if (!m_small || !m_full) return;
  m_full->SetVisibleFlag(true);
  m_full->Show();
  if (!DrawsMark()) return;
  m_small->SetVisibleFlag(true);
  m_small->Show();
}

namespace {
std::vector<HPoint> PatternPoints(const HSinglePtn* p) {
  std::vector<HPoint> points;
  for (int32_t i = 0; p && i < p->GetPointCount(); ++i) points.emplace_back(p->GetPoint(i).x, p->GetPoint(i).y);
  return points;
}
}  // namespace

std::vector<HPoint> HPwMeasCursorStrategy::MarkPoints() const { return DrawsMark() ? PatternPoints(m_small) : std::vector<HPoint>{}; }

std::vector<HPoint> HPwMeasCursorStrategy::CrosshairPoints() const { return PatternPoints(m_full); }
