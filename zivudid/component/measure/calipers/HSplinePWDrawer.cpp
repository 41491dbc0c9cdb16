/*
 * Traces an open curve from left to right through four states that hand the input on: first point,
 * second point, further points, finished. The states keep no points of their own; they cast the
 * drawer back and edit its one spline, while the drawer's moved flag tells a fresh cursor position
 * from a repeated [Set] on the same spot. Moves put the cursor into the spline just long enough to
 * draw and report it, whereas a [Set] keeps the point. Steps back run the other way, turning the
 * last kept point into the cursor again. A stored trace is rebuilt from its control points without
 * passing through the states.
 */
#include "zivudid/component/measure/calipers/HSplinePWDrawer.h"

#include <cstdlib>

#include "zivudid/component/measure/calipers/HPersistShapes.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {

// The cast is unchecked, so the states below may be added to an HSplinePWDrawer only.
HSplinePWDrawer& SplineOf(HShapeDrawer& d) { return static_cast<HSplinePWDrawer&>(d); }

// Entering a step afresh the cursor has not moved yet; stepping back into
// it, it has (the point taken back is where the cursor stands).
class HSplinePWDrawerState : public HShapeDrawerState {
 public:
  void Enter(HShapeDrawer& d) override {
    HShapeDrawerState::Enter(d);
    SplineOf(d).SetMoved(false);
  }
  void EnterWithUpdate(HShapeDrawer& d) override {
    HShapeDrawerState::EnterWithUpdate(d);
    SplineOf(d).SetMoved(true);
  }
};

class HSplinePWDrawerState0 : public HSplinePWDrawerState {
 public:
  HSplinePWDrawerState0() { SetHelpText(Translate("[TB] First control point")); }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    d.DrawCursorMark(0, x, y, true);
    SplineOf(d).AddPoint(HPoint(x, y));
    d.DrawLabel(0);
    d.GoToState(Next());
  }
};

// While this step is current the spline holds exactly the first point, which is the left limit for
// the second.
class HSplinePWDrawerState1 : public HSplinePWDrawerState {
 public:
  HSplinePWDrawerState1() { SetHelpText(Translate("[TB] Second control point")); }
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override {
    HSplinePWDrawer& s = SplineOf(d);
    // The envelope runs left to right from its first point.
    const HPoint first = s.Spline().GetControlPoint(0);
    // Only the cursor is pulled back to the first column; no curve is previewed until a second
    // point is set.
    if (x < first.x) d.MoveCursorTo(first.x, y);
    s.SetMoved(true);
  }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    HSplinePWDrawer& s = SplineOf(d);
    const HPoint first = s.Spline().GetControlPoint(0);
    // The second point must lie strictly right of the first: with the first at x = 40, a [Set] at
    // 40 is ignored and one at 41 is taken.
    if (!s.Moved() || HPoint(x, y) == first || x <= first.x) return;
    s.AddPointStep(x, y);
    // AddPointStep moves on by itself when the maximum is reached, as with a maximum of 2. Without
    // this test the drawer would then advance twice.
    if (d.IsCurrentState(this)) d.GoToState(Next());
  }
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override {
    HSplinePWDrawer& s = SplineOf(d);
    // With one control point left this returns at once; the first point itself is removed further
    // down, after its position has been read for the cursor.
    s.BackStep();
    const HPoint first = s.Spline().GetControlPoint(0);
    d.MoveCursorTo(first.x, first.y);
    d.ClearCursorPattern(-1);
    d.ClearTextPattern(0);
    s.RemoveLastControlPoint();
    d.GoBackToState(Previous());
  }
};

class HSplinePWDrawerState2 : public HSplinePWDrawerState {
 public:
  HSplinePWDrawerState2() { SetHelpText(Translate("[TB] Next control point")); }
  void Enter(HShapeDrawer& d) override {
    HSplinePWDrawerState::Enter(d);
    m_lastSeen = d.GetLastPosition();
  }
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override {
    HSplinePWDrawer& s = SplineOf(d);
    // A repeated report of the same position is dropped, but the first one after entering counts
    // even there, because the moved flag is still false.
    if (s.Moved() && HPoint(x, y) == m_lastSeen) return;
    m_lastSeen = HPoint(x, y);
    s.SetMoved(true);
    const HPoint last = s.Spline().GetControlPoint(s.GetControlCount() - 1);
    // Small slips to the left are tolerated. With the last point at x = 100, a cursor at 100 or
    // more previews the curve, 99 and 98 change nothing, and 97 takes the point back.
    if (x >= last.x)
      s.Preview(x, y);
    else if (last.x - x >= 3)
      s.BackStep();
  }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    HSplinePWDrawer& s = SplineOf(d);
    const int32_t n = s.GetControlCount();
    const HPoint last = s.Spline().GetControlPoint(n - 1);
    // Two points do not make a trace by a second [Set].
    if (n == 2 && !s.Moved() && HPoint(x, y) == last) return;
    // The envelope is a function of time: a point left of the last one or
    // in its column (but not on it) would fold the curve back.
    if (HPoint(x, y) != last && x <= last.x) return;
    // A [Set] on the last point without a move between ends the trace inside this call; another
    // accepted position extends it.
    s.AddPointStep(x, y);
  }
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override { SplineOf(d).BackStep(); }

 private:
  HPoint m_lastSeen;
};

class HSplinePWDrawerStateEnd : public HShapeDrawerState {
 public:
  void Enter(HShapeDrawer& d) override {
    HShapeDrawerState::Enter(d);
    HSplinePWDrawer& s = SplineOf(d);
    const int32_t n = s.GetControlCount();
    const HPoint last = s.Spline().GetControlPoint(n - 1);
    // The end mark has the highest cursor slot to itself, 51 for a maximum of 50, so it cannot
    // collide with the marks numbered by control point.
    d.DrawCursorMark(s.GetMaximum() + 1, last.x, last.y, true);
    d.DrawLabel(0);
    // Only the marks between the two ends go: with five points, slots 1, 2 and 3 are cleared.
    for (int32_t i = 1; i <= n - 2; ++i) d.ClearCursorPattern(i);
    d.SetNudgeCursor(true);
  }
  // A step back does not rest here but passes on to the previous state, where the trace can be
  // edited again.
  void EnterWithUpdate(HShapeDrawer& d) override {
    HShapeDrawerState::EnterWithUpdate(d);
    d.GoBackToState(Previous());
  }
};

}  // namespace

// A maximum outside 1 to 50 falls back to 50. m_maximum is declared before m_spline, so it is
// already set when the spline takes it. Build waits for this body because virtual calls from a
// base constructor would not reach this class's overrides.
HSplinePWDrawer::HSplinePWDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks, int32_t maximum)
    : HPWCurveDrawer(handler, marks),
      m_maximum(maximum > 0 && maximum <= kMaxControlPoints ? maximum : kMaxControlPoints),
      m_spline(false, marks, m_maximum) {
  Build();
}

// Right and bottom are exclusive. The drawn pixels are tested as well as the guides, because a
// spline can swing outside the rectangle even when its control points lie within it.
bool HSplinePWDrawer::IsInside(const HRect& rect) const {
  if (!HPWCurveDrawer::IsInside(rect)) return false;
  std::vector<int16_t> xs(static_cast<size_t>(GetTracePointCount())), ys(xs.size());
  GetTracePoints(xs.data(), ys.data());
  for (size_t i = 0; i < xs.size(); ++i)
    if (xs[i] < rect.left || xs[i] >= rect.right || ys[i] < rect.top || ys[i] >= rect.bottom) return false;
  return true;
}

void HSplinePWDrawer::CreatePatterns() {
  AllocShapePatterns(kGuidePatterns);
  AllocCursorPatterns(m_maximum + 2);
  AllocTextPatterns(1);
}

void HSplinePWDrawer::CreateStates() {
  AddState(new HSplinePWDrawerState0);
  AddState(new HSplinePWDrawerState1);
  AddState(new HSplinePWDrawerState2);
  AddState(new HSplinePWDrawerStateEnd);
}

void HSplinePWDrawer::DrawLabel(int32_t index) { DrawLabelAt(index, GetLastPosition().x, GetLastPosition().y); }

// Needs a move since the last point and at least two kept points, so a finished trace has three or
// more. The point goes in before the state changes, because the final state reads the last control
// point on entry.
void HSplinePWDrawer::OnSet(int32_t x, int32_t y) {
  if (!m_moved || GetControlCount() < 2 || !CurrentState() || CurrentState() == LastState()) return;
  m_moved = false;
  AddPoint(HPoint(x, y));
  GoToState(LastState());
}

int32_t HSplinePWDrawer::AddPoint(HPoint p) {
  const int16_t xy[2] = {p.x, p.y};
  return m_spline.AddControlPoint(xy);
}

int32_t HSplinePWDrawer::AddPointAndDraw(HPoint p) {
  const int16_t xy[2] = {p.x, p.y};
  return m_spline.AddPointAndDraw(xy);
}

void HSplinePWDrawer::Preview(int32_t x, int32_t y) {
  // On a refused point the method must leave here, or the removal below would take off a point the
  // user had set.
  if (AddPointAndDraw(HPoint(x, y)) < 0) return;
  // Listeners are told while the provisional point is still in the spline, so the values they read
  // include the cursor.
  NotifyShapeChanged();
  m_spline.RemoveLastControlPoint();
}

void HSplinePWDrawer::AddPointStep(int32_t x, int32_t y) {
  // The count before adding is also the index of the new point, and so the slot of its mark.
  const int32_t n = GetControlCount();
  if (!m_moved && n >= 1 && HPoint(x, y) == m_spline.GetControlPoint(n - 1)) {
    GoToState(CurrentState() ? CurrentState()->Next() : nullptr);
    return;
  }
  if (AddPointAndDraw(HPoint(x, y)) < 0) return;
  // Clearing the flag is what lets a second [Set] on this spot be recognised as the end of the
  // trace.
  m_moved = false;
  DrawCursorMark(n, x, y, false);
  NotifyShapeChanged();
  if (GetControlCount() >= m_maximum) GoToState(CurrentState() ? CurrentState()->Next() : nullptr);
}

// The last point becomes the cursor again: the curve runs to it as it did
// before that point was set.
void HSplinePWDrawer::BackStep() {
  const int32_t n = GetControlCount();
  if (n < 2) return;
  const HPoint p = m_spline.GetControlPoint(n - 1);
  ClearCursorPattern(n - 1);
  RemoveLastPoint();
  Preview(p.x, p.y);
  MoveCursorTo(p.x, p.y);
  SetLastPosition(p.x, p.y);
  if (n == 2 && CurrentState()) GoBackToState(CurrentState()->Previous());
}

int32_t HSplinePWDrawer::GetTracePointCount() const { return m_spline.CountPoints(); }

// Both arrays must have room for GetTracePointCount() entries. A packed pixel has x in the low 16
// bits and y in the high 16, so 0x00640032 gives x = 50 and y = 100.
void HSplinePWDrawer::GetTracePoints(int16_t* xs, int16_t* ys) const {
  std::vector<uint32_t> packed(static_cast<size_t>(m_spline.CountPoints()));
  packed.resize(static_cast<size_t>(m_spline.CollectPoints(packed.data(), static_cast<int32_t>(packed.size()))));
  for (size_t i = 0; i < packed.size(); ++i) {
    xs[i] = static_cast<int16_t>(packed[i] & 0xFFFF);
    ys[i] = static_cast<int16_t>(packed[i] >> 16);
  }
}

std::unique_ptr<HShapePersistObject> HSplinePWDrawer::CreatePersistShape() const {
  auto shape = std::make_unique<HPersistSpline>();
  shape->points = m_spline.ControlPoints();
  return shape;
}

// A shape of another type or without points leaves the drawer unchanged. The curve is built up
// again point by point, and only the two ends get marks, in slots 1 and n.
void HSplinePWDrawer::RestoreShape(const HShapePersistObject& shape) {
  const auto* kept = dynamic_cast<const HPersistSpline*>(&shape);
  if (!kept || kept->points.empty()) return;
  const auto rounded = [](const std::array<float, 2>& p) {
    return HPoint(RoundSplineCoordinate(p[0]), RoundSplineCoordinate(p[1]));
  };
  const HPoint first = rounded(kept->points.front()), last = rounded(kept->points.back());
  DrawLabelAt(0, first.x, first.y);
  DrawLabelAt(0, last.x, last.y);
  const auto n = static_cast<int32_t>(kept->points.size());
  for (int32_t i = 0; i < n; ++i) {
    const HPoint p = rounded(kept->points[static_cast<size_t>(i)]);
    AddPointAndDraw(p);
    if (i == 0 || i == n - 1) DrawCursorMark(i + 1, p.x, p.y, false);
  }
  ExitAllStates();
}
