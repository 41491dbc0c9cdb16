/*
 * Cuts a closed outline into parallel slices across an adjustable axis and measures them.
 * SetContour has to run first: it closes the point list, picks the axis and leaves the list and
 * apex index for the first state, whose moves walk that index. Setting the axis enters the second
 * state, which turns the points into the axis's own frame, finds a chord and a diameter per slice,
 * draws and notifies. A stored record brings back lines alone.
 */
#include "zivudid/component/measure/calipers/HDrawerSegment.h"

#include <cmath>

#include "zivudid/component/measure/calipers/HPersistShapes.h"

namespace {

HDrawerSegment& SegmentOf(HShapeDrawer& d) { return static_cast<HDrawerSegment&>(d); }

// The axis: the trackball slides its end along the outline.
class HDrawerSegmentState0 : public HShapeDrawerState {
 public:
  HDrawerSegmentState0() { SetHelpTextKey("HDrawerSegmentState0 cancel", "[Set] finished;[Back] cancel last operation"); }
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override {
    HDrawerSegment& s = SegmentOf(d);
    s.SlideApexAlongContour(HPoint(x, y));
    // The cursor stays on the outline.
    const HPoint apex = s.GetAxis().End();
    d.MoveCursorTo(apex.x, apex.y);
    s.DrawAxis();
  }
  void OnSet(HShapeDrawer& d, int32_t, int32_t) override { d.GoToState(Next()); }
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override {
    HDrawerSegment& s = SegmentOf(d);
    d.ClearShapePattern(s.GetDiscCount());
    d.ClearShapePattern(s.GetDiscCount() + 1);
    // Before the first state: the ruler goes back to the outline.
    d.GoBackToState(nullptr);
  }
  void EnterWithUpdate(HShapeDrawer& d) override {
    const HPoint apex = SegmentOf(d).GetAxis().End();
    d.MoveCursorTo(apex.x, apex.y);
  }
};

// The discs, computed from the axis as it was set.
class HDrawerSegmentState1 : public HShapeDrawerState {
 public:
  void Enter(HShapeDrawer& d) override {
    HDrawerSegment& s = SegmentOf(d);
    // The order matters: ComputeDiscs reads the rotated points and axis ends that RotateToAxis
    // leaves, DrawDiscs reads the chords, and the notification follows so that a listener finds
    // this axis's diameters.
    s.RotateToAxis();
    s.ComputeDiscs();
    s.DrawDiscs();
    d.NotifyShapeChanged();
    d.DrawLabel(0);
    HShapeDrawerState::Enter(d);
  }
  void EnterWithUpdate(HShapeDrawer& d) override {
    HShapeDrawerState::EnterWithUpdate(d);
    d.GoBackToState(Previous());
  }
};

}  // namespace

// A count outside 1 to 64 falls back to 20: 0 and 65 both give 20, while 64 is kept. The pattern
// numbers depend on it.
HDrawerSegment::HDrawerSegment(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks, int32_t discCount)
    : HShapeDrawer(handler, marks), m_discCount(discCount > 0 && discCount <= kMaxDiscs ? discCount : 20) {
  Build();
  SetLineStep(0);
}

void HDrawerSegment::CreatePatterns() {
  // Patterns 0 to m_discCount - 1 are the discs, then come the axis and the base line: with 20
  // discs, 0 to 19, 20 and 21.
  AllocShapePatterns(m_discCount + 2);
  AllocTextPatterns(1);
}

void HDrawerSegment::CreateStates() {
  AddState(new HDrawerSegmentState0);
  AddState(new HDrawerSegmentState1);
}

void HDrawerSegment::DrawLabel(int32_t index) { DrawLabelAt(index, m_axis.End().x, m_axis.End().y); }

void HDrawerSegment::RedrawMarks(bool inactive) {
  (void)inactive;
  DrawAxis();
}

void HDrawerSegment::DrawAxis() {
  ClearShapePattern(m_discCount);
  DrawShape(m_axis, m_discCount, false);
}

void HDrawerSegment::SetContour(const std::vector<HPoint>& points) {
  // A second outline (after stepping back) replaces everything of the first.
  m_contour.clear();
  rotatedContour.clear();
  discDiameters.clear();
  m_chords.clear();
  if (points.empty()) return;
  m_baseLine = HLine(points.back(), points.front());
  const int32_t base = m_discCount + 1;
  ClearShapePattern(base);
  DrawShape(m_baseLine, base, false);
  // The pixels are read back from the pattern, so the base line must be drawn before this.
  std::vector<HPoint> basePixels = ShapePoints(base);
  // The base line's pixels run from the outline's last point to its first.
  if (!basePixels.empty() && !(basePixels.front() == m_baseLine.Start()))
    basePixels.assign(basePixels.rbegin(), basePixels.rend());
  m_contour = points;
  m_contour.insert(m_contour.end(), basePixels.begin(), basePixels.end());
  const HPoint mid = m_baseLine.MidPoint();
  apexIndex = 0;
  float farthest = -1.0f;
  for (size_t i = 0; i < m_contour.size(); ++i) {
    const float d = HLine::PointDistance(mid, m_contour[i]);
    if (d > farthest) {
      farthest = d;
      apexIndex = static_cast<int32_t>(i);
    }
  }
  m_axis = HLine(mid, m_contour[static_cast<size_t>(apexIndex)]);
  MoveCursorTo(m_axis.End().x, m_axis.End().y);
  DrawAxis();
}

// Walks the apex by about as many list positions as the cursor is pixels away, tries both
// directions and takes the nearer landing point. If neither is nearer to the cursor than the apex,
// it stays.
void HDrawerSegment::SlideApexAlongContour(HPoint c) {
  const auto count = static_cast<int32_t>(m_contour.size());
  if (count == 0) return;
  const HPoint apex = m_contour[static_cast<size_t>(apexIndex)];
  if (c == apex) return;
  const auto s = static_cast<int32_t>(HLine::PointDistance(apex, c));
  // The outline is a ring, and C++ keeps the sign of a negative remainder, hence the added count:
  // with 100 points, apex 3 and s = 5, low is -2 and becomes 98, high is 8.
  auto wrap = [count](int32_t i) { return ((i % count) + count) % count; };
  const int32_t low = wrap(apexIndex - s), high = wrap(apexIndex + s);
  const HPoint pl = m_contour[static_cast<size_t>(low)], ph = m_contour[static_cast<size_t>(high)];
  // Both ways can meet, for instance 50 steps round 100 points. Distance cannot choose then, so
  // the last direction is kept.
  if (pl == ph) {
    apexIndex = lastDirection == 1 ? high : low;
  } else {
    const float dApex = HLine::PointDistance(apex, c);
    const float dLow = HLine::PointDistance(pl, c), dHigh = HLine::PointDistance(ph, c);
    if (dApex > dLow || dApex > dHigh) {
      if (dLow > dHigh) {
        apexIndex = high;
        lastDirection = 1;
      } else {
        apexIndex = low;
        lastDirection = 0;
      }
    }
  }
  m_axis.SetEnd(m_contour[static_cast<size_t>(apexIndex)]);
}

// Turns the frame so that the axis runs along y' and a disc is a line of constant y'. From start
// (100, 200) to end (130, 160) the tangent is 30 / 40, so c = 0.8 and s = 0.6: start becomes (200,
// 100) and end (200, 50).
void HDrawerSegment::RotateToAxis() {
  const HPoint start = m_axis.Start(), end = m_axis.End();
  float theta = 1.5707963f;
  if (end.y != start.y)
    theta = std::atan(static_cast<float>(end.x - start.x) / static_cast<float>(start.y - end.y));
  const float c = std::cos(theta), s = std::sin(theta);
  rotatedContour.assign(m_contour.size() * 2, 0.0f);
  for (size_t i = 0; i < m_contour.size(); ++i) {
    const float x = m_contour[i].x, y = m_contour[i].y;
    rotatedContour[2 * i] = x * c + y * s;
    rotatedContour[2 * i + 1] = y * c - x * s;
  }
  m_endX = end.x * c + end.y * s;
  m_endY = end.y * c - end.x * s;
  m_startX = start.x * c + start.y * s;
  m_startY = start.y * c - start.x * s;
}

void HDrawerSegment::ComputeDiscs() {
  discDiameters.assign(static_cast<size_t>(m_discCount), 0.0f);
  m_chords.clear();
  // With those ends and 20 discs the step is 50 / 20 = 2.5. Disc 0 lies at the apex, disc 19 at
  // 97.5, one step short of the base. An apex below the base on screen gives a negative step, and
  // the discs still run from apex to base.
  const float step = (m_startY - m_endY) / static_cast<float>(m_discCount);
  const auto n = static_cast<int32_t>(m_contour.size());
  const HPoint apex = m_axis.End();
  for (int32_t f = 0; f < m_discCount; ++f) {
    const float h = m_endY + static_cast<float>(f) * step;
    int32_t p = -1, q = -1;
    for (int32_t i = 0; i + 1 < n; ++i) {
      const float a = rotatedContour[2 * static_cast<size_t>(i) + 1] - h;
      const float b = rotatedContour[2 * static_cast<size_t>(i) + 3] - h;
      // Keeps the edges that cross or touch the height. The edge's first point stands for the
      // crossing, so chord ends are outline points, not interpolated ones.
      if ((a > 0 && b > 0) || (a < 0 && b < 0)) continue;
      const float x = rotatedContour[2 * static_cast<size_t>(i)];
      if (p < 0 || x > rotatedContour[2 * static_cast<size_t>(p)]) p = i;
      if (q < 0 || x < rotatedContour[2 * static_cast<size_t>(q)]) q = i;
    }
    if (p < 0) {
      // A height without a crossing still gets a chord, of no length, so that chord f and diameter
      // f stay the same disc.
      m_chords.emplace_back(apex, apex);
      continue;
    }
    m_chords.emplace_back(m_contour[static_cast<size_t>(p)], m_contour[static_cast<size_t>(q)]);
    discDiameters[static_cast<size_t>(f)] = rotatedContour[2 * static_cast<size_t>(p)] - rotatedContour[2 * static_cast<size_t>(q)];
  }
}

void HDrawerSegment::DrawDiscs() {
  for (int32_t i = 0; i < m_discCount && i < static_cast<int32_t>(m_chords.size()); ++i) {
    ClearShapePattern(i);
    DrawShape(m_chords[static_cast<size_t>(i)], i, false);
  }
}

std::unique_ptr<HShapePersistObject> HDrawerSegment::CreatePersistShape() const {
  auto record = std::make_unique<HPersistSegment>();
  record->base = HPersistLine(m_baseLine.Start(), m_baseLine.End());
  record->axis = HPersistLine(m_axis.Start(), m_axis.End());
  for (const HLine& chord : m_chords) record->lines.emplace_back(chord.Start(), chord.End());
  return record;
}

void HDrawerSegment::RestoreShape(const HShapePersistObject& shape) {
  const auto* record = dynamic_cast<const HPersistSegment*>(&shape);
  if (!record) return;
  m_axis = HLine(record->axis.points[0], record->axis.points[1]);
  m_baseLine = HLine(record->base.points[0], record->base.points[1]);
  // The patterns were made for the drawer's own count: no more chords.
  m_chords.clear();
  for (const HPersistLine& line : record->lines)
    if (static_cast<int32_t>(m_chords.size()) < m_discCount) m_chords.emplace_back(line.points[0], line.points[1]);
  // The record holds no diameters, and old ones must not be read beside the new chords.
  discDiameters.clear();
  DrawAxis();
  DrawDiscs();
  ClearShapePattern(m_discCount + 1);
  DrawShape(m_baseLine, m_discCount + 1, false);
  DrawLabel(0);
}
