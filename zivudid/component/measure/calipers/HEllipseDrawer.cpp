/*
 * Builds an ellipse in steps that all work on the drawer's one ellipse. The first state stores the
 * start point as a fixed axis of no length, the second drags that axis's end, the third turns
 * trackball travel into width, and the fourth is the finished, labelled shape. Stepping back from
 * the width keeps it for the next dragging of the end point. Restoring sets both axes directly and
 * draws without passing through the states.
 */
#include "zivudid/component/measure/calipers/HEllipseDrawer.h"

#include <cmath>
#include <cstdlib>

#include "zivudid/component/measure/calipers/HPersistShapes.h"

namespace {

HEllipseDrawer& Of(HShapeDrawer& d) { return static_cast<HEllipseDrawer&>(d); }

class HEllipseDrawerState0 : public HEllipseDrawerState {
 public:
  HEllipseDrawerState0() { SetHelpText("[Set] Start point of fixed axis"); }
  // Before its first point there is no ellipse.
  const HEllipse* GetShape(const HEllipseDrawer&) const override { return nullptr; }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    // The start point is kept as an axis with both ends on it; the next state reads it back from
    // Axis1().Start().
    Of(d).Ellipse().SetFixedAxis(HLine(HPoint(x, y), HPoint(x, y)), 1.0f);
    d.DrawCursorMark(0, x, y, true);
    d.GoToState(Next());
  }
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override { d.GoBackToState(Previous()); }
};

class HEllipseDrawerState1 : public HEllipseDrawerState {
 public:
  HEllipseDrawerState1() { SetHelpTextKey("HEllipseDrawerState1 Switch", "[Set] End point of fixed axis;[Change] Switch"); }
  // The fixed axis from start to end; the width kept from before, else a
  // circle.
  void RebuildFromFixedAxis(HEllipseDrawer& d, HPoint start, HPoint end) const {
    const HLine axis(start, end);
    // SetFixedAxis takes half the width. An axis 80 long gives 40, a circle; with a kept width of
    // 50 it is 25 however long the axis becomes.
    const float half = hasKeptAxis ? keptAxisLength / 2.0f : axis.Length() / 2.0f;
    d.Ellipse().SetFixedAxis(axis, half);
    d.DrawOutline();
    if (d.ShowsAxes()) d.DrawAxis(d.Ellipse().Axis1(), 1);
  }
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override {
    const HPoint start = Of(d).Ellipse().Axis1().Start();
    d.UpdateNearIndex(start, HPoint(x, y), 0);
    RebuildFromFixedAxis(Of(d), start, HPoint(x, y));
    d.NotifyShapeChanged();
  }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    const HPoint start = Of(d).Ellipse().Axis1().Start();
    // Too short a fixed axis gives no ellipse to widen.
    if (HLine::PointDistance(start, HPoint(x, y)) < 3.0f) return;
    RebuildFromFixedAxis(Of(d), start, HPoint(x, y));
    d.NotifyShapeChanged();
    d.DrawCursorMark(1, x, y, true);
    d.SetNudgeCursor(false);
    d.GoToState(Next());
  }
  // Swaps the ends of the fixed axis and puts the cursor on the new end, so that the next move
  // drags the end that stood still before. An axis without length has nothing to swap.
  void OnChange(HShapeDrawer& d) override {
    const HLine axis = Of(d).Ellipse().Axis1();
    if (axis.Start() == axis.End()) return;
    const HLine swapped(axis.End(), axis.Start());
    Of(d).Ellipse().SetFixedAxis(swapped, swapped.Length() / 2.0f);
    d.DrawCursorMark(0, swapped.Start().x, swapped.Start().y, true);
    d.MoveCursorTo(swapped.End().x, swapped.End().y);
  }
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override {
    d.ClearShapePattern(-1);
    const HPoint start = Of(d).Ellipse().Axis1().Start();
    d.MoveCursorTo(start.x, start.y);
    // Going back to the start point gives up the kept width, so the next ellipse begins as a
    // circle.
    hasKeptAxis = false;
    d.GoBackToState(Previous());
  }
  // Coming back from the width state removes the second axis and the end mark, then puts the
  // cursor on the end point to drag it again.
  void EnterWithUpdate(HShapeDrawer& d) override {
    HShapeDrawerState::EnterWithUpdate(d);
    d.ClearShapePattern(2);
    d.ClearCursorPattern(1);
    const HLine axis = Of(d).Ellipse().Axis1();
    d.UpdateNearIndex(axis.Start(), axis.End(), 0);
    d.MoveCursorTo(axis.End().x, axis.End().y);
    // The width chosen stays while the end point moves again.
    hasKeptAxis = true;
    keptAxisLength = Of(d).Ellipse().Axis2().Length();
  }

 private:
  // The full length of the second axis, not half of it; it counts only while hasKeptAxis is true.
  float keptAxisLength = 0;
  bool hasKeptAxis = false;
};

class HEllipseDrawerState2 : public HEllipseDrawerState {
 public:
  HEllipseDrawerState2() { SetHelpTextKey("HEllipseDrawerState2 Switch", "[Set] Confirm;[Change] Switch"); }
  bool IsPassThrough() const override { return true; }
  void Enter(HShapeDrawer& d) override {
    if (Of(d).ShowsAxes()) Of(d).DrawAxis(Of(d).Ellipse().Axis2(), 2);
    d.NotifyShapeChanged();
    HShapeDrawerState::Enter(d);
  }
  // The trackball widens or narrows the ellipse; the cursor stays parked
  // on the end of the fixed axis.
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override {
    HEllipseDrawer& e = Of(d);
    const HPoint parked = e.Ellipse().Axis1().End();
    d.MoveCursorTo(parked.x, parked.y);
    const auto dx = static_cast<int16_t>(x - d.GetLastPosition().x);
    const auto dy = static_cast<int16_t>(y - d.GetLastPosition().y);
    // Equal dx and dy cancel out in dx - dy and name neither wider nor narrower, so such a move is
    // ignored.
    if ((dx == 0 && dy == 0) || dx == dy) return;
    // The change is tried on a separate ellipse first, so that one refused for its size leaves the
    // real ellipse untouched.
    HEllipse trial(e.Ellipse().Axis1(), e.Ellipse().Axis2());
    trial.ChangeSemiAxis(static_cast<float>(dx - dy));
    const HRect& r = d.GetImageRegion();
    if (static_cast<int32_t>(trial.Axis2().Length()) > r.Width() + r.Height()) return;
    const int32_t size = std::abs(dx) + std::abs(dy);
    // Right and up widen, left and down narrow, and when the two disagree the larger travel
    // decides. (3, -2) and (4, 1) both widen by 5, (1, 4) narrows by 5, since the amount is the
    // sum of both travels.
    const bool wider = (dx >= 0 && dy <= 0) || (dx != 0 && dy != 0 && (dx > 0) == (dy > 0) && dx > dy);
    e.Ellipse().ChangeSemiAxis(static_cast<float>(wider ? size : -size));
    e.DrawOutline();
    if (e.ShowsAxes()) e.DrawAxis(e.Ellipse().Axis2(), 2);
    d.NotifyShapeChanged();
  }
  void OnSet(HShapeDrawer& d, int32_t, int32_t) override {
    d.SetCursorShapeIndex(0);
    const HEllipse& e = Of(d).Ellipse();
    d.DrawCursorMark(0, e.Axis1().Start().x, e.Axis1().Start().y, true);
    // Mark 1 moves here from the end of the fixed axis, where the second state drew it, to the
    // start of the second axis.
    d.DrawCursorMark(1, e.Axis2().Start().x, e.Axis2().Start().y, true);
    d.GoToState(Next());
  }
  // Switching here means returning to the end point, with the width kept by that state's
  // EnterWithUpdate.
  void OnChange(HShapeDrawer& d) override { OnBack(d, 0, 0); }
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override {
    const HPoint end = Of(d).Ellipse().Axis1().End();
    d.MoveCursorTo(end.x, end.y);
    d.GoBackToState(Previous());
  }
};

// The finished ellipse: labelled; resumed, it goes back to its width.
class HEllipseDrawerState3 : public HLabelledEndState {};

}  // namespace

const HEllipse* HEllipseDrawerState::GetShape(const HEllipseDrawer& drawer) const { return &drawer.Ellipse(); }

HEllipseDrawer::HEllipseDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks) : HShapeDrawer(handler, marks) {
  Build();
}

void HEllipseDrawer::CreatePatterns() {
  // Pattern 0 is the outline, 1 the fixed axis and 2 the second axis; the states clear and draw by
  // these numbers.
  AllocShapePatterns(3);
  AllocCursorPatterns(2);
  AllocTextPatterns(1);
}

void HEllipseDrawer::CreateStates() {
  AddState(new HEllipseDrawerState0);
  AddState(new HEllipseDrawerState1);
  AddState(new HEllipseDrawerState2);
  AddState(new HEllipseDrawerState3);
}

const HEllipse* HEllipseDrawer::GetCurrentShape() const {
  if (!CurrentState()) return nullptr;
  // The finished state is the drawers' common labelled end: the ellipse.
  const auto* state = dynamic_cast<const HEllipseDrawerState*>(CurrentState());
  // The first state answers null itself; a state of another class, as the finished one is, falls
  // through to the ellipse.
  return state ? state->GetShape(*this) : &m_ellipse;
}

void HEllipseDrawer::DrawLabel(int32_t index) {
  DrawLabelAt(index, m_ellipse.Axis1().Start().x, m_ellipse.Axis1().Start().y);
}

void HEllipseDrawer::RedrawMarks(bool inactive) {
  DrawCursorMark(0, m_ellipse.Axis1().Start().x, m_ellipse.Axis1().Start().y, !inactive);
  DrawCursorMark(1, m_ellipse.Axis1().End().x, m_ellipse.Axis1().End().y, !inactive);
}

void HEllipseDrawer::DrawOutline() {
  ClearShapePattern(0);
  DrawShape(m_ellipse, 0, true);
}

void HEllipseDrawer::DrawAxis(const HLine& axis, int32_t pattern) {
  // Line step 3: one point in eight, a dotted axis.
  SetLineStep(3);
  ClearShapePattern(pattern);
  HLine line(axis);
  DrawShape(line, pattern, true);
  // The step belongs to the drawer, not to the line, so it is put back; otherwise the next outline
  // would be dotted too.
  SetLineStep(0);
}

void HEllipseDrawer::RestoreAxes(HPoint p1, HPoint p2, HPoint q1, HPoint q2) {
  // The axes go in first, because marks, outline, dotted axes and label are all taken from the
  // ellipse.
  m_ellipse.SetAxes(p1, p2, q1, q2);
  RedrawMarks(true);
  ClearShapePattern(0);
  DrawShape(m_ellipse, 0, false);
  if (showAxes) {
    DrawAxis(m_ellipse.Axis1(), 1);
    DrawAxis(m_ellipse.Axis2(), 2);
  }
  DrawLabel(0);
}

std::unique_ptr<HShapePersistObject> HEllipseDrawer::CreatePersistShape() const {
  // RestoreShape reads the points in this order: fixed axis start and end, then second axis start
  // and end.
  return std::make_unique<HPersistEllipse>(m_ellipse.Axis1().Start(), m_ellipse.Axis1().End(),
                                           m_ellipse.Axis2().Start(), m_ellipse.Axis2().End());
}

void HEllipseDrawer::RestoreShape(const HShapePersistObject& shape) {
  if (const auto* e = dynamic_cast<const HPersistEllipse*>(&shape))
    RestoreAxes(e->points[0], e->points[1], e->points[2], e->points[3]);
}
