/*
 * Holds the shared behaviour of drawers defined by two points, and the concrete line, vertical
 * caliper and rectangle built on it. Each of these three runs through a start state, a state in
 * which the second point follows the cursor, and a finished state. The states keep the geometry in
 * the drawer's single line, so drawing, hit tests, labels and storage read the same two points.
 * The line therefore has to be updated before anything is drawn or listeners are notified.
 * Restoring writes that line directly and then draws from it, without replaying the input.
 */
#include "zivudid/component/measure/calipers/HTwoAnchorDrawer.h"

#include "zivudid/component/measure/calipers/HPersistShapes.h"

void HTwoAnchorDrawer::DrawLabel(int32_t index) { DrawLabelAt(index, m_line.Start().x, m_line.Start().y); }

// The drawer's own line is the default; a state whose shape lies elsewhere can override this, and
// IsInside will follow it.
const HLine* HTwoAnchorDrawerState::GetLine(const HShapeDrawer& drawer) const {
  return &static_cast<const HTwoAnchorDrawer&>(drawer).Line();
}

bool HTwoAnchorDrawer::IsInside(const HRect& rect) const {
  if (!CurrentState()) return false;
  // States shared with other families keep to the drawer's own line.
  const auto* state = dynamic_cast<const HTwoAnchorDrawerState*>(CurrentState());
  const HLine* line = state ? state->GetLine(*this) : &m_line;
  if (!line) return false;
  // Left and top are included, right and bottom are not: with right = 100, x = 99 is inside and
  // 100 is outside. Testing the two ends is enough, since a straight line between two points of a
  // rectangle stays within it.
  auto in = [&rect](HPoint p) { return p.x >= rect.left && p.x < rect.right && p.y >= rect.top && p.y < rect.bottom; };
  return in(line->Start()) && in(line->End());
}

// Changes the geometry only; the caller has to redraw. An index other than 0 or 1 is ignored.
void HTwoAnchorDrawer::SetAnchor(int32_t index, HPoint p) {
  if (index == 0) m_line.SetStart(p);
  if (index == 1) m_line.SetEnd(p);
}

// The pointer leads to a copy held in the drawer, not to the line itself. It stays valid as long
// as the drawer does, but shows later changes of the line only after another call with the same
// index.
const HPoint* HTwoAnchorDrawer::GetAnchor(int32_t index) const {
  if (index < 0 || index > 1) return nullptr;
  auto* self = const_cast<HTwoAnchorDrawer*>(this);
  self->m_anchors[index] = index == 0 ? m_line.Start() : m_line.End();
  return &m_anchors[index];
}

void HTwoAnchorDrawer::RedrawMarks(bool inactive) {
  DrawCursorMark(0, m_line.Start().x, m_line.Start().y, !inactive);
  DrawCursorMark(1, m_line.End().x, m_line.End().y, !inactive);
}

// The line is stored first because the marks and the label take their positions from it. The
// connecting line is drawn only if it is to be kept and a shape pattern exists for it; marks and
// label are drawn either way.
void HTwoAnchorDrawer::RestoreLine(HPoint start, HPoint end) {
  m_line.SetStart(start);
  m_line.SetEnd(end);
  if (m_keepLine && ShapePatternCount() > 0) DrawShape(m_line, 0, true);
  RedrawMarks(false);
  DrawLabel(0);
}

// Only the two points are stored, so a derived drawer such as the rectangle can use the same form
// and interpret them as corners.
std::unique_ptr<HShapePersistObject> HTwoAnchorDrawer::CreatePersistShape() const {
  return std::make_unique<HPersistLine>(m_line.Start(), m_line.End());
}

// A stored shape of another type is ignored and the present line stays.
void HTwoAnchorDrawer::RestoreShape(const HShapePersistObject& shape) {
  if (const auto* line = dynamic_cast<const HPersistLine*>(&shape)) RestoreLine(line->points[0], line->points[1]);
}

void DrawRegionGuide(HShapeDrawer& d, int32_t x, int32_t i) {
  const HRect& r = d.GetImageRegion();
  HLine guide(HPoint(x, r.top), HPoint(x, r.bottom));
  // The slot is emptied first so that a guide at its former column does not remain beside the new
  // one.
  d.ClearShapePattern(i);
  d.DrawShape(guide, i, true);
}

HCursorStrategy* HCrossCursorDrawer::CreateCursorStrategy(int32_t) { return CreateCrosshairStrategy(false); }

HCursorStrategy* HPwCursorDrawer::CreateCursorStrategy(int32_t) { return CreateCrosshairStrategy(false); }

// Uses shape and text patterns 0 and 1, so a drawer that inherits this version must allocate at
// least two of both. The vertical caliper has a single text pattern and goes back to the plain
// line version instead.
void HCrossCursorDrawer::RestoreShape(const HShapePersistObject& shape) {
  const auto* line = dynamic_cast<const HPersistLine*>(&shape);
  if (!line) return;
  Line().SetStart(line->points[0]);
  Line().SetEnd(line->points[1]);
  DrawGuide(line->points[0].x, 0);
  DrawGuide(line->points[1].x, 1);
  DrawLabelAt(0, line->points[0].x, GetImageRegion().top);
  DrawLabelAt(1, line->points[1].x, GetImageRegion().top);
  RedrawMarks(false);
  ExitAllStates();
}

void HTwoAnchorDrawerState0::OnBack(HShapeDrawer& drawer, int32_t, int32_t) {
  HShapeDrawerState* previous = Previous();
  drawer.GoBackToState(previous);
}

// DrawLabel is virtual, so the label lands where the concrete drawer wants it. When the line is
// not kept, only its pattern is erased; the two points remain for hit tests, measuring and
// storage.
void HTwoAnchorDrawerState2::Enter(HShapeDrawer& drawer) {
  auto& d = static_cast<HTwoAnchorDrawer&>(drawer);
  d.DrawLabel(0);
  if (!d.KeepsLine()) d.ClearShapePattern(0);
  HShapeDrawerState::Enter(drawer);
}

// The finished state is entered and left at once, which hands the back step to the state that
// moves the second point.
void HTwoAnchorDrawerState2::EnterWithUpdate(HShapeDrawer& drawer) {
  HShapeDrawerState::EnterWithUpdate(drawer);
  drawer.GoBackToState(Previous());
}

namespace {

HLine& LineOf(HShapeDrawer& d) { return static_cast<HTwoAnchorDrawer&>(d).Line(); }

class HBLineDrawerState0 : public HTwoAnchorDrawerState0 {
 public:
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    LineOf(d).SetStart(HPoint(x, y));
    // Both ends start on the same point, so no end from an earlier trace is left in the line
    // before the first move.
    LineOf(d).SetEnd(HPoint(x, y));
    d.DrawCursorMark(0, x, y, true);
    d.GoToState(Next());
  }
};

class HBLineDrawerState1 : public HTwoAnchorDrawerState1 {
 public:
  // The end becomes movable again: its mark goes and the cursor is put on it, so the next move
  // continues from there instead of jumping.
  void EnterWithUpdate(HShapeDrawer& d) override {
    d.ClearCursorPattern(1);
    d.ClearTextPattern(-1);
    d.MoveCursorTo(LineOf(d).End().x, LineOf(d).End().y);
    HTwoAnchorDrawerState1::EnterWithUpdate(d);
  }
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override {
    d.UpdateNearIndex(LineOf(d).Start(), HPoint(x, y), 0);
    // The end is stored before drawing and notifying, since both work from the line.
    LineOf(d).SetEnd(HPoint(x, y));
    d.DrawShape(LineOf(d), 0, true);
    d.NotifyShapeChanged();
  }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    LineOf(d).SetEnd(HPoint(x, y));
    d.ResetDistanceIndex();
    d.DrawCursorMark(0, LineOf(d).Start().x, LineOf(d).Start().y, true);
    d.DrawCursorMark(1, x, y, true);
    d.GoToState(d.LastState());
  }
  // The first [Change] swaps the ends: from start (10,10) and end (50,40), the start becomes
  // (50,40) and the cursor goes to (10,10) to move that end. On the next one HandleRepeatedChange
  // may take over, and then the ends stay as they are. If it declines, the code falls through and
  // swaps again.
  void OnChange(HShapeDrawer& d) override {
    if (m_switches > 0) {
      m_switches = 0;
      if (d.HandleRepeatedChange()) {
        d.DrawCursorMark(1, LineOf(d).End().x, LineOf(d).End().y, true);
        d.DrawLabel(0);
        return;
      }
    }
    const HPoint start = LineOf(d).Start(), end = LineOf(d).End();
    LineOf(d).SetStart(end);
    LineOf(d).SetEnd(start);
    d.DrawCursorMark(0, end.x, end.y, true);
    d.MoveCursorTo(start.x, start.y);
    ++m_switches;
  }
  // The cursor returns to the start point, so the user corrects it from where it was set.
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override {
    d.ClearShapePattern(-1);
    d.MoveCursorTo(LineOf(d).Start().x, LineOf(d).Start().y);
    d.GoBackToState(Previous());
  }

 private:
  int32_t m_switches = 0;
};

HDistanceDrawer& DistanceOf(HShapeDrawer& d) { return static_cast<HDistanceDrawer&>(d); }

class HDistanceDrawerState0 : public HTwoAnchorDrawerState0 {
 public:
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    // The column is kept apart from the line and is used for the end point whatever x the cursor
    // later reports.
    DistanceOf(d).SetFixedColumn(x);
    LineOf(d).SetStart(HPoint(x, y));
    LineOf(d).SetEnd(HPoint(x, y));
    d.DrawCursorMark(0, x, y, true);
    d.GoToState(Next());
  }
};

class HDistanceDrawerState1 : public HTwoAnchorDrawerState1 {
 public:
  // The end starts just below the start (above it at the strip's bottom),
  // where the ruler's nudge would not put it.
  void Enter(HShapeDrawer& d) override {
    d.SetNudgeCursor(false);
    const HPoint start = LineOf(d).Start();
    // With the region's bottom at 200, a start at y = 194 puts the end at 199, while a start at
    // 195 would reach 200, which is outside, so the end goes up to 190.
    const int32_t y = start.y + 5 < d.GetImageRegion().bottom ? start.y + 5 : start.y - 5;
    d.MoveCursorTo(start.x, y);
    // The last position is set along with the cursor, so code that asks for it finds the shifted
    // point and not the start.
    d.SetLastPosition(start.x, y);
    HTwoAnchorDrawerState1::Enter(d);
  }
  // Holds the point in the start's column and leaves y free.
  void AdjustPoint(HShapeDrawer& d, int32_t& x, int32_t&) override { x = LineOf(d).Start().x; }
  // A cursor that strays sideways is brought back, and the end takes the fixed column regardless,
  // so the line stays vertical even for that one report.
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override {
    const int32_t column = DistanceOf(d).FixedColumn();
    if (x != LineOf(d).Start().x) d.MoveCursorTo(LineOf(d).Start().x, y);
    LineOf(d).SetEnd(HPoint(column, y));
    d.DrawShape(LineOf(d), 0, true);
    d.NotifyShapeChanged();
  }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    LineOf(d).SetEnd(HPoint(DistanceOf(d).FixedColumn(), y));
    d.DrawCursorMark(0, x, y, true);
    d.GoToState(Next());
  }
  // Swaps which end moves. With the start at y = 50 and the end at 120, the start becomes 120 and
  // the cursor returns to 50. Both share one column, so the fixed column still holds. Equal points
  // leave nothing to swap.
  void OnChange(HShapeDrawer& d) override {
    const HPoint start = LineOf(d).Start(), end = LineOf(d).End();
    if (start == end) return;
    LineOf(d).SetStart(end);
    LineOf(d).SetEnd(start);
    d.MoveCursorTo(start.x, start.y);
    d.ClearCursorPattern(0);
    d.DrawCursorMark(0, end.x, end.y, true);
  }
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override {
    for (int32_t i = 0; i < d.ShapePatternCount(); ++i) d.ClearShapePattern(i);
    d.ClearCursorPattern(-1);
    d.MoveCursorTo(LineOf(d).Start().x, LineOf(d).Start().y);
    d.GoBackToState(Previous());
  }
};

// The finished vertical caliper: its line stays as the line option says.
class HDistanceDrawerState2 : public HTwoAnchorDrawerState2 {};

}  // namespace

// Build is called in the constructor of the concrete class, because during the base constructor
// its CreatePatterns and CreateStates could not yet be reached.
HDistanceDrawer::HDistanceDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks)
    : HCrossCursorDrawer(handler, marks) {
  Build();
}

void HDistanceDrawer::CreatePatterns() {
  AllocShapePatterns(3);
  AllocTextPatterns(1);
  AllocCursorPatterns(2);
}

// The order of adding is the order of the steps: start, moving end, finished.
void HDistanceDrawer::CreateStates() {
  AddState(new HDistanceDrawerState0);
  AddState(new HDistanceDrawerState1);
  AddState(new HDistanceDrawerState2);
}

HBLineDrawer::HBLineDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks) : HTwoAnchorDrawer(handler, marks) {
  Build();
}

void HBLineDrawer::CreatePatterns() {
  AllocShapePatterns(1);
  AllocCursorPatterns(2);
  AllocTextPatterns(1);
}

// The finished step needs nothing special for a line, so the shared state is used as it is.
void HBLineDrawer::CreateStates() {
  AddState(new HBLineDrawerState0);
  AddState(new HBLineDrawerState1);
  AddState(new HTwoAnchorDrawerState2);
}

namespace {

HRectangleDrawer& RectOf(HShapeDrawer& d) { return static_cast<HRectangleDrawer&>(d); }

// No mark is drawn at the corner: the rectangle drawer allocates no cursor patterns.
class HRectDrawerState0 : public HTwoAnchorDrawerState0 {
 public:
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    RectOf(d).Line().SetStart(HPoint(x, y));
    RectOf(d).Line().SetEnd(HPoint(x, y));
    d.GoToState(Next());
  }
};

class HRectDrawerState1 : public HTwoAnchorDrawerState1 {
 public:
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override {
    RectOf(d).Line().SetEnd(HPoint(x, y));
    RectOf(d).DrawRectangle();
    d.NotifyShapeChanged();
  }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    // The second corner must differ from the first, but sharing only a row or a column with it is
    // accepted.
    if (HPoint(x, y) == RectOf(d).Line().Start()) return;
    RectOf(d).Line().SetEnd(HPoint(x, y));
    d.GoToState(Next());
  }
  // Nothing is redrawn after the swap, since the same two corners span the same rectangle; only
  // the cursor jumps to the corner that now moves.
  void OnChange(HShapeDrawer& d) override {
    HLine& line = RectOf(d).Line();
    const HPoint start = line.Start(), end = line.End();
    if (start == end) return;
    line.SetStart(end);
    line.SetEnd(start);
    d.MoveCursorTo(start.x, start.y);
  }
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override {
    d.ClearShapePattern(-1);
    d.MoveCursorTo(RectOf(d).Line().Start().x, RectOf(d).Line().Start().y);
    d.GoBackToState(Previous());
  }
};

}  // namespace

HRectangleDrawer::HRectangleDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks)
    : HTwoAnchorDrawer(handler, marks) {
  Build();
}

void HRectangleDrawer::CreatePatterns() {
  AllocShapePatterns(1);
  AllocTextPatterns(1);
}

void HRectangleDrawer::CreateStates() {
  AddState(new HRectDrawerState0);
  AddState(new HRectDrawerState1);
  AddState(new HTwoAnchorDrawerState2);
}

void HRectangleDrawer::DrawLabel(int32_t index) {
  const HRectangle r = Rectangle();
  DrawLabelAt(index, r.X1(), r.Y1());
}

// The rectangle is built afresh from the line, so both corners must be stored before the call. The
// former outline is cleared first, as it would otherwise stay visible while dragging.
void HRectangleDrawer::DrawRectangle() {
  ClearShapePattern(0);
  HRectangle r = Rectangle();
  DrawShape(r, 0, true);
}

// RestoreLine is not used here because it would draw the diagonal and two cursor marks, for which
// this drawer has no patterns. The outline is drawn whatever the keep-line setting says.
void HRectangleDrawer::RestoreShape(const HShapePersistObject& shape) {
  const auto* line = dynamic_cast<const HPersistLine*>(&shape);
  if (!line) return;
  Line().SetStart(line->points[0]);
  Line().SetEnd(line->points[1]);
  DrawRectangle();
  DrawLabel(0);
}
