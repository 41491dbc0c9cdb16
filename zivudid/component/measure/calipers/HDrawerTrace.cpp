/*
 * Builds a freehand outline point by point and keeps its pixels in step with its points. The first
 * state sets the start, the second adds points on moves and takes them back or replays them on the
 * knob, and the third labels the finished outline. The states share the outline, the start point,
 * the closed flag and the redo stack through the drawer. Points go through AddTracePoint and
 * RemoveLastTracePoint, which alter outline and pattern together.
 */
#include "zivudid/component/measure/calipers/HDrawerTrace.h"

#include "zivudid/component/measure/calipers/HPersistShapes.h"

namespace {

HDrawerTrace& TraceOf(HShapeDrawer& d) { return static_cast<HDrawerTrace&>(d); }

class HTraceDrawerState0 : public HTraceDrawerState {
 public:
  HTraceDrawerState0() { SetHelpText("[Set] Start point"); }
  // Before its first point the outline is no shape yet.
  const HErose* GetShape(const HDrawerTrace&) const override { return nullptr; }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    HDrawerTrace& t = TraceOf(d);
    t.AddTracePoint(HPoint(x, y));
    t.SetStartPoint(HPoint(x, y));
    d.DrawCursorMark(0, x, y, true);
    if (!t.IsClosed()) d.NotifyShapeChanged();
    d.GoToState(Next());
  }
};

class HTraceDrawerState1 : public HTraceDrawerState {
 public:
  HTraceDrawerState1() { SetHelpText("[Set] Finish;[Knob] Cancel or redraw"); }
  // The knob takes the outline back or draws it again only while it is drawn.
  void OnEnter(HShapeDrawer& d) override { AcquireEncoders(d); }
  void OnExit() override { ReleaseEncoders(); }
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override {
    HDrawerTrace& t = TraceOf(d);
    const HPoint p(x, y);
    // A move to the point already last must not reach the clearing below, or a knob turn that puts
    // the cursor there could lose its redo points.
    if (t.Trace().Count() > 0 && p == t.Trace().GetLastPoint()) return;
    // A new stroke discards what the knob could draw again.
    t.RedoStack().clear();
    // The length is taken before p is added. At length 10 a point 2 pixels from the start is
    // simply added; at length 300 one 4 pixels away closes the outline, and so does one at exactly
    // 6. From 2000 on the distance no longer matters.
    const float d0 = HLine::PointDistance(t.StartPoint(), p);
    const int32_t length = t.Trace().Perimeter();
    if ((length < HDrawerTrace::kShortestClosing || d0 > HDrawerTrace::kCloseDistance) &&
        length < HDrawerTrace::kLongestTrace) {
      t.AddTracePoint(p);
      if (!t.IsClosed()) d.NotifyShapeChanged();
      return;
    }
    // Back near its start, or long enough: the outline closes and finishes.
    t.SetClosed(true);
    OnSet(d, x, y);
  }
  void OnSet(HShapeDrawer& d, int32_t, int32_t) override {
    HDrawerTrace& t = TraceOf(d);
    if (t.Trace().Count() < 2) return;
    // The flag must be set before this runs. A closed outline gets its start point as last point
    // and no end mark; an open one is marked where it stops.
    if (t.IsClosed()) {
      t.AddTracePoint(t.StartPoint());
      d.NotifyShapeChanged();
    } else {
      const HPoint last = t.Trace().GetLastPoint();
      d.DrawCursorMark(1, last.x, last.y, true);
    }
    d.GoToState(Next());
  }
  // Negative turns take points back, positive ones replay them. With five points, -3 leaves two
  // and stays in this state; -4 has a step left over at two points, so the outline is dropped and
  // drawing starts again.
  void OnKnob(HShapeDrawer& d, int32_t n) override {
    HDrawerTrace& t = TraceOf(d);
    if (n < 0) {
      int32_t steps = -n;
      while (steps > 0 && t.Trace().Count() > 2) {
        t.RedoStack().push_back(t.Trace().GetLastPoint());
        t.RemoveLastTracePoint();
        --steps;
      }
      const HPoint last = t.Trace().GetLastPoint();
      // The cursor follows the shortened outline, so that the next stroke goes on from its new
      // last point.
      d.MoveCursorTo(last.x, last.y);
      if (steps > 0) {
        // Down to its first two points: the whole outline goes.
        d.MoveCursorTo(t.StartPoint().x, t.StartPoint().y);
        t.RedoStack().clear();
        t.Trace().Clear();
        d.ClearCursorPattern(-1);
        d.ClearShapePattern(-1);
        d.GoBackToState(d.FirstState());
        return;
      }
    } else {
      // The point taken back last comes first, which restores the drawing order; turning further
      // than the stack reaches does nothing more.
      for (int32_t k = 0; k < n && !t.RedoStack().empty(); ++k) {
        const HPoint p = t.RedoStack().back();
        t.RedoStack().pop_back();
        t.AddTracePoint(p);
        d.MoveCursorTo(p.x, p.y);
      }
    }
    if (!t.IsClosed()) d.NotifyShapeChanged();
  }
};

class HTraceDrawerState2 : public HTraceDrawerState {
 public:
  void Enter(HShapeDrawer& d) override {
    d.DrawLabel(0);
    d.SetNudgeCursor(true);
    HShapeDrawerState::Enter(d);
  }
  // Resuming a finished outline reopens it for drawing: the cursor goes to its last point and the
  // end mark is cleared before the step back.
  void EnterWithUpdate(HShapeDrawer& d) override {
    const HPoint last = TraceOf(d).Trace().GetLastPoint();
    d.MoveCursorTo(last.x, last.y);
    d.ClearCursorPattern(1);
    HShapeDrawerState::EnterWithUpdate(d);
    d.GoBackToState(Previous());
  }
};

}  // namespace

HDrawerTrace::HDrawerTrace(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks)
    : HShapeDrawer(handler, marks), m_trace(kTraceRoom, kTraceGrowth) {
  Build();
}

void HDrawerTrace::CreatePatterns() {
  AllocShapePatterns(1);
  AllocCursorPatterns(2);
  AllocTextPatterns(1);
}

void HDrawerTrace::CreateStates() {
  AddState(new HTraceDrawerState0);
  AddState(new HTraceDrawerState1);
  AddState(new HTraceDrawerState2);
}

const HErose* HTraceDrawerState::GetShape(const HDrawerTrace& drawer) const { return &drawer.Trace(); }

const HErose* HDrawerTrace::GetCurrentShape() const {
  const auto* state = dynamic_cast<const HTraceDrawerState*>(CurrentState());
  return state ? state->GetShape(*this) : nullptr;
}

void HDrawerTrace::AddTracePoint(HPoint p) {
  if (!DrawsSolidLines()) {
    m_trace.AddPoint(nullptr, static_cast<int16_t>(p.x), static_cast<int16_t>(p.y), false);
    DrawTrace(true);
    return;
  }
  const int32_t before = m_trace.Count();
  UVectorExport segment;
  m_trace.AddPoint(&segment, static_cast<int16_t>(p.x), static_cast<int16_t>(p.y), false);
  // The outline may decline a point. The pattern must then stay as it is, or its last pixel would
  // be erased for nothing.
  if (m_trace.Count() == before) return;
  // The segment starts on the end pixel the outline had and stops short of
  // its own end, which is drawn after it.
  EraseLast(0, 1);
  // Say the pattern has 10 pixels and the new segment draws 4, the old end among them: one is
  // erased, 4 and the new end are appended, which makes 14.
  segment.points.push_back(m_trace.GetLastPoint());
  AppendShapePoints(0, segment.points);
}

void HDrawerTrace::RemoveLastTracePoint() {
  const int32_t before = m_trace.Count();
  // The outline answers how many pixels its last segment drew.
  const int32_t pixels = m_trace.RemoveLast(1);
  if (!DrawsSolidLines()) {
    DrawTrace(true);
    return;
  }
  if (m_trace.Count() == before) return;
  // The reverse of adding: with 14 pixels and a last segment of 4, five go, the end pixel
  // included, and the point that is now last is drawn again, which makes 10.
  EraseLast(0, pixels + 1);
  AppendShapePoints(0, {m_trace.GetLastPoint()});
}

void HDrawerTrace::DrawTrace(bool dashed) {
  ClearShapePattern(0);
  if (!DrawsSolidLines()) {
    DrawShape(m_trace, 0, dashed);
    return;
  }
  UVectorExport all;
  for (int32_t i = 1; i < m_trace.Count(); ++i) HErose::DrawSegment(&all, m_trace.Points()[i - 1], m_trace.Points()[i]);
  // A segment stops short of its end, where the next one starts; the whole
  // outline ends on its last point.
  if (m_trace.Count() > 0) all.points.push_back(m_trace.GetLastPoint());
  AppendShapePoints(0, all.points);
}

void HDrawerTrace::DrawLabel(int32_t index) { DrawLabelAt(index, startPoint.x, startPoint.y); }

void HDrawerTrace::RedrawMarks(bool inactive) {
  const HPoint last = m_trace.GetLastPoint();
  DrawCursorMark(0, startPoint.x, startPoint.y, !inactive);
  DrawCursorMark(1, last.x, last.y, !inactive);
}

bool HDrawerTrace::IsInside(const HRect& r) const {
  const HErose* shape = GetCurrentShape();
  if (!shape || shape->Count() < 2) return false;
  for (int32_t i = 0; i + 1 < shape->Count(); ++i) {
    const HPoint p = shape->Points()[i];
    if (p.x < r.left || p.x >= r.right || p.y < r.top || p.y >= r.bottom) return false;
  }
  return true;
}

std::unique_ptr<HShapePersistObject> HDrawerTrace::CreatePersistShape() const {
  auto record = std::make_unique<HPersistErose>();
  record->points.assign(m_trace.Points(), m_trace.Points() + m_trace.Count());
  // A closed record must end on its start, but finishing may have added that point already, so it
  // is not stored twice.
  if (m_closed && (record->points.empty() || record->points.back() != startPoint)) record->points.push_back(startPoint);
  return record;
}

void HDrawerTrace::RestoreShape(const HShapePersistObject& shape) {
  const auto* record = dynamic_cast<const HPersistErose*>(&shape);
  if (!record) return;
  m_trace.Clear();
  // Points are added without drawing; marks, outline and label follow once the list and the start
  // point they read are complete.
  for (const HPoint& p : record->points)
    m_trace.AddPoint(nullptr, static_cast<int16_t>(p.x), static_cast<int16_t>(p.y), false);
  if (!record->points.empty()) startPoint = record->points.front();
  RedrawMarks(true);
  DrawTrace(false);
  DrawLabel(0);
  ExitAllStates();
}
