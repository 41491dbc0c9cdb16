/*
 * Runs caliper tools for Doppler measurements, from the first set point to the stored shape. A
 * drawer allocates numbered patterns and a sequence of states; the active state turns move, set,
 * change, back or knob input into edits of points held by the drawer, redraws patterns, and hands
 * control on with GoToState or GoBackToState. Pattern numbers are shared between the states of one
 * drawer, so a step may clear what an earlier one drew. States reach their drawer by static_cast
 * and so belong to that drawer type alone. Where a drawer restores a record, it rebuilds points
 * and patterns without going through the steps.
 */
#include "zivudid/component/measure/calipers/HZivudidDrawers.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "zivudid/component/measure/calipers/HPersistShapes.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/simulator/HCursor.h"

namespace {

// Half-open on both axes: with left 0 and right 640, column 639 is inside and column 640 is not.
// Boxes tested here therefore need right and bottom one past their last pixel.
bool InRect(const HRect& r, HPoint p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }


// The finished state: nothing more to take.
class HZivudidLastState : public HShapeDrawerState {};

// ---------------------------------------------------------------- velocity

class HDrawerVeloState0 : public HShapeDrawerState {
 public:
  HDrawerVeloState0() { SetHelpText(Translate("[Set] Measure position")); }
  // Values follow the point; a move that leaves it where it is changes
  // nothing (the pointer's steady pace sends such moves).
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override {
    auto& velo = static_cast<HDrawerVelo&>(d);
    if (velo.MeasurePoint() == HPoint(x, y)) return;
    velo.SetMeasurePoint(HPoint(x, y));
    d.NotifyShapeChanged();
  }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    auto& velo = static_cast<HDrawerVelo&>(d);
    d.DrawCursorMark(0, x, y, true);
    // The label goes where the last move put the point.
    d.DrawLabel(0);
    // Stored again although moves already store it, since a set may come at a place no move
    // reported.
    velo.SetMeasurePoint(HPoint(x, y));
    d.NotifyShapeChanged();
    d.GoToState(Next());
  }
};

// ---------------------------------------------------------------- PW trace

HDrawerPWTrace& PwTraceOf(HShapeDrawer& d) { return static_cast<HDrawerPWTrace&>(d); }

class HDrawerPWTraceState0 : public HShapeDrawerState {
 public:
  HDrawerPWTraceState0() { SetHelpText(Translate("[Set] Start measure position")); }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    d.DrawCursorMark(0, x, y, true);
    // The first point has to be in the trace before the next step begins, because that step's
    // OnMove does nothing on an empty trace.
    PwTraceOf(d).AddTracePoint(HPoint(x, y));
    d.DrawLabelAt(0, x - 2, y);
    d.NotifyShapeChanged();
    d.GoToState(Next());
  }
};

class HDrawerPWTraceState1 : public HShapeDrawerState {
 public:
  HDrawerPWTraceState1() { SetHelpText(Translate("[Set] Finish tracing")); }
  // The trace starts where it was set: the cursor cannot go left of it.
  void AdjustPoint(HShapeDrawer& d, int32_t& x, int32_t&) override {
    const HErose& trace = PwTraceOf(d).Trace();
    // Applies while the trace is a single point. Once it has more, a move to the left is let
    // through, because OnMove reads it as a wish to take points back.
    if (trace.Count() == 1) x = std::max<int32_t>(x, trace.Points()[0].x);
  }
  // Grows or shortens the trace by one point per move, by comparing the cursor with the trace's
  // end. A move to a greater column adds a point, one to a smaller column drops the last. With
  // points in columns 10 and 20, a move to 18 drops the second, and the cursor is then put back on
  // column 10.
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override {
    HDrawerPWTrace& t = PwTraceOf(d);
    if (t.Trace().Count() == 0) return;
    const HPoint last = t.Trace().GetLastPoint();
    if (x > last.x) {
      t.AddTracePoint(HPoint(x, y));
    } else if (x < last.x) {
      t.RemoveLastPoint();
    } else {
      // In one column the trace may run on in the direction it took there.
      const HPoint first = t.FirstPointInColumn(x);
      // The first and last points in the column give the direction taken. Entered at row 100 and
      // now at 120, the trace runs on at 130 but loses its last point at 110. While both are the
      // same row no direction is set yet, and either way counts as onwards.
      const bool onwards = first.y == last.y || (first.y >= last.y && y <= last.y) || (first.y < last.y && y >= last.y);
      if (onwards) {
        t.AddTracePoint(HPoint(x, y));
      } else {
        t.RemoveLastPoint();
      }
    }
    // Read again after the edit: the end is now the added point or, after a removal, the one
    // before it. Putting the cursor there keeps the next comparison relative to the real end of
    // the trace.
    const HPoint end = t.Trace().GetLastPoint();
    d.MoveCursorTo(end.x, end.y);
    d.NotifyShapeChanged();
  }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    const HPoint last = PwTraceOf(d).Trace().GetLastPoint();
    // The end mark goes on the trace's own last point, so mark and stored curve agree even if the
    // set came from elsewhere.
    d.DrawCursorMark(1, last.x, last.y, true);
    d.NotifyShapeChanged();
    d.DrawLabelAt(1, x + 4, y);
    d.GoToState(Next());
  }
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override {
    HDrawerPWTrace& t = PwTraceOf(d);
    d.ClearTextPattern(0);
    d.ClearTextPattern(1);
    d.ClearCursorPattern(-1);
    for (int32_t i = 0; i < d.ShapePatternCount(); ++i) d.ClearShapePattern(i);
    // The start is read before Clear empties the trace; with the two lines exchanged there would
    // be no point left to return the cursor to.
    if (t.Trace().Count() > 0) d.MoveCursorTo(t.Trace().Points()[0].x, t.Trace().Points()[0].y);
    t.Trace().Clear();
    d.GoBackToState(d.FirstState());
  }
};

class HDrawerPWTraceState2 : public HShapeDrawerState {
 public:
  void Enter(HShapeDrawer& d) override {
    d.SetNudgeCursor(true);
    HShapeDrawerState::Enter(d);
  }
};

// ------------------------------------------------------------- acceleration

HDrawerAcceleration& AccelerationOf(HShapeDrawer& d) { return static_cast<HDrawerAcceleration&>(d); }

// Until the first set both anchors move together, so the measurement is a line of no length rather
// than one reaching to an old second anchor.
class HDrawerAccelerationState0 : public HTwoAnchorDrawerState {
 public:
  HDrawerAccelerationState0() { SetHelpText(Translate("[Set] First measure position")); }
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override {
    // Both anchors are compared, so a second anchor left elsewhere by an earlier attempt is still
    // drawn in to the cursor even when the first already stands there.
    if (*d.GetAnchor(0) == HPoint(x, y) && *d.GetAnchor(1) == HPoint(x, y)) return;
    d.SetAnchor(0, HPoint(x, y));
    d.SetAnchor(1, HPoint(x, y));
    d.NotifyShapeChanged();
  }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    d.SetAnchor(0, HPoint(x, y));
    d.SetAnchor(1, HPoint(x, y));
    AccelerationOf(d).DrawGuide(x, 0);
    d.DrawCursorMark(0, x, y, true);
    d.DrawLabel(0);
    d.NotifyShapeChanged();
    d.GoToState(Next());
  }
};

// One anchor is fixed and the other follows the cursor; OnChange exchanges the roles without
// exchanging the anchors themselves. Line() thus keeps its ends in the order they were first set,
// whichever end is moved last.
class HDrawerAccelerationState1 : public HTwoAnchorDrawerState {
 public:
  HDrawerAccelerationState1() { SetHelpText(Translate("[Set] Second measure position")); }
  void Enter(HShapeDrawer& d) override {
    HShapeDrawerState::Enter(d);
    activeAnchor = 1;
  }
  // Both ways of entering reset activeAnchor, as the state object outlives a single pass and could
  // still hold 0 from an earlier exchange.
  void EnterWithUpdate(HShapeDrawer& d) override {
    HShapeDrawerState::EnterWithUpdate(d);
    activeAnchor = 1;
  }
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override {
    d.SetAnchor(activeAnchor, HPoint(x, y));
    AccelerationOf(d).DrawJoin();
    d.NotifyShapeChanged();
  }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    d.SetAnchor(activeAnchor, HPoint(x, y));
    // Pattern 3 holds the second guide. Pattern 0 keeps the guide of the fixed anchor and pattern
    // 2 the joining line, so all three can stand together.
    AccelerationOf(d).DrawGuide(x, 3);
    d.DrawCursorMark(0, x, y, true);
    d.DrawLabel(0);
    d.DrawLabel(1);
    d.NotifyShapeChanged();
    d.GoToState(Next());
  }
  // Hands the cursor to the other anchor and moves the guide and mark to the one now fixed. With
  // anchors at columns 100 and 150 and the second moving, a change makes the first active: the
  // guide goes to 150 and the cursor to 100.
  void OnChange(HShapeDrawer& d) override {
    activeAnchor = 1 - activeAnchor;
    const HPoint moving = *d.GetAnchor(activeAnchor), fixed = *d.GetAnchor(1 - activeAnchor);
    // With both anchors on one point there is nothing to redraw, but the roles have already
    // changed above, so the next move shifts the other anchor.
    if (moving == fixed) return;
    d.ClearTextPattern(0);
    // DrawLabel takes its column from GetLastPosition, so it has to run before SetLastPosition
    // below. At this moment that position is still the place of the anchor being fixed; later the
    // label would land at the moving one.
    d.DrawLabel(0);
    d.ClearCursorPattern(0);
    d.MoveCursorTo(moving.x, moving.y);
    d.SetLastPosition(moving.x, moving.y);
    AccelerationOf(d).DrawGuide(fixed.x, 0);
    d.DrawCursorMark(0, fixed.x, fixed.y, true);
    d.NotifyShapeChanged();
  }
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override {
    for (int32_t i = 0; i < d.ShapePatternCount(); ++i) d.ClearShapePattern(i);
    d.ClearCursorPattern(0);
    // The fixed anchor is the one the user goes back to, which after a change may be anchor 1.
    const HPoint fixed = *d.GetAnchor(1 - activeAnchor);
    d.MoveCursorTo(fixed.x, fixed.y);
    d.NotifyShapeChanged();
    d.GoBackToState(Previous());
  }

 private:
  // The anchor the trackball moves.
  int32_t activeAnchor = 1;
};

// Finished state. The joining line in pattern 2 serves as a help while the second point moves and
// stays afterwards only if the drawer's KeepsLine says so.
class HDrawerAccelerationState2 : public HTwoAnchorDrawerState {
 public:
  void Enter(HShapeDrawer& d) override {
    d.DrawLabel(0);
    if (!AccelerationOf(d).KeepsLine()) d.ClearShapePattern(2);
    HShapeDrawerState::Enter(d);
  }
};

}  // namespace

// ---------------------------------------------------------------- velocity

HDrawerVelo::HDrawerVelo(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks) : HPwCursorDrawer(handler, marks) {
  // Build is called from this constructor and not left to the base: a virtual call made while a
  // base constructor runs does not reach this class's CreatePatterns and CreateStates. The other
  // drawers follow the same rule.
  Build();
}

void HDrawerVelo::CreatePatterns() {
  AllocShapePatterns(2);
  AllocTextPatterns(1);
  AllocCursorPatterns(1);
}

void HDrawerVelo::CreateStates() {
  AddState(new HDrawerVeloState0);
  AddState(new HZivudidLastState);
}

void HDrawerVelo::DrawLabel(int32_t index) { DrawLabelAt(index, measurePoint.x, measurePoint.y); }

void HDrawerVelo::RedrawMarks(bool inactive) { DrawCursorMark(0, measurePoint.x, measurePoint.y, !inactive); }

bool HDrawerVelo::IsInside(const HRect& rect) const { return InRect(rect, measurePoint); }

bool HDrawerVelo::GetPointInRegion(HPoint& out) const {
  // On false, out is left untouched, so the caller must look at the result before using the point.
  if (!InRect(GetImageRegion(), measurePoint)) return false;
  out = measurePoint;
  return true;
}

std::unique_ptr<HShapePersistObject> HDrawerVelo::CreatePersistShape() const {
  // A single point is stored as a line whose two ends coincide; RestoreShape reads the first end
  // back.
  return std::make_unique<HPersistLine>(measurePoint, measurePoint);
}

void HDrawerVelo::RestoreShape(const HShapePersistObject& shape) {
  const auto* line = dynamic_cast<const HPersistLine*>(&shape);
  // The pointer form of dynamic_cast gives null for a record of another kind, and the drawer then
  // keeps its present point and drawing.
  if (!line) return;
  measurePoint = line->points[0];
  DrawCursorMark(0, measurePoint.x, measurePoint.y, true);
  DrawLabel(0);
  ExitAllStates();
}

// ---------------------------------------------------------------- PW trace

HDrawerPWTrace::HDrawerPWTrace(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks)
    : HPWCurveDrawer(handler, marks), m_trace(kTraceRoom, kTraceGrowth) {
  Build();
}

void HDrawerPWTrace::CreatePatterns() {
  AllocShapePatterns(5);
  AllocTextPatterns(2);
  AllocCursorPatterns(2);
}

void HDrawerPWTrace::CreateStates() {
  AddState(new HDrawerPWTraceState0);
  AddState(new HDrawerPWTraceState1);
  AddState(new HDrawerPWTraceState2);
}

void HDrawerPWTrace::DrawLabel(int32_t index) { DrawLabelAt(index, GetLastPosition().x, GetImageRegion().top); }

void HDrawerPWTrace::RedrawMarks(bool inactive) {
  // Before the first set there is no point to mark, and Points()[0] must not be read on an empty
  // trace.
  if (m_trace.Count() == 0) return;
  const HPoint first = m_trace.Points()[0], last = m_trace.GetLastPoint();
  DrawCursorMark(0, first.x, first.y, !inactive);
  DrawCursorMark(1, last.x, last.y, !inactive);
}

// An empty trace counts as outside rather than as trivially inside. Testing the trace's points is
// enough for the whole curve: the rectangle is convex, so a straight piece between two inside
// points stays inside.
bool HDrawerPWTrace::IsInside(const HRect& rect) const {
  if (m_trace.Count() == 0) return false;
  for (int32_t i = 0; i < m_trace.Count(); ++i)
    if (!InRect(rect, m_trace.Points()[i])) return false;
  return true;
}

HPoint HDrawerPWTrace::FirstPointInColumn(int32_t x) const {
  for (int32_t i = 0; i < m_trace.Count(); ++i)
    if (m_trace.Points()[i].x == x) return m_trace.Points()[i];
  // The fallback cannot be told from a real point at (0, 0), so callers should ask for a column
  // they know the trace has.
  return HPoint(0, 0);
}

// The trace's pixels in the order it was drawn, left to right: each line
// from its start to its end (the rasteriser may run it backwards), a pixel
// where two lines meet once.
std::vector<HPoint> PolylinePixels(const HPoint* p, int32_t n) {
  std::vector<HPoint> pixels;
  // One point makes no segment, so the loop would give nothing; the pixel is added by hand to keep
  // a fresh trace visible. With n at 0 the result is empty.
  if (n == 1) pixels.push_back(p[0]);
  for (int32_t i = 1; i < n; ++i) {
    HLine segment(p[i - 1], p[i]);
    UVectorExport sink;
    segment.Export(&sink, 6);
    // Compares the first exported pixel with the segment's start and turns the run round if they
    // differ. Without it, a piece rasterised from its far end would put its pixels in the wrong
    // order for GetTracePoints, and the shared pixel would not meet its neighbour.
    if (!sink.points.empty() && sink.points.front() != p[i - 1]) std::reverse(sink.points.begin(), sink.points.end());
    for (HPoint q : sink.points)
      if (pixels.empty() || pixels.back() != q) pixels.push_back(q);
  }
  return pixels;
}

// Works out the pixels of the whole trace anew at each edit. Pattern 0 is therefore also the
// source for GetTracePointCount and GetTracePoints, and an edit of m_trace that skips this call
// leaves those two behind.
void HDrawerPWTrace::DrawTrace() { PutPoints(0, 0, PolylinePixels(m_trace.Points(), m_trace.Count())); }

void HDrawerPWTrace::AddTracePoint(HPoint p) {
  // The trace keeps 16-bit coordinates, so points have to lie within -32768 to 32767.
  m_trace.AddPoint(nullptr, static_cast<int16_t>(p.x), static_cast<int16_t>(p.y), false);
  DrawTrace();
}

void HDrawerPWTrace::RemoveLastPoint() {
  // The start point is never taken away: a trace once begun keeps at least one point, which OnMove
  // relies on when it reads the last point after a removal.
  if (m_trace.Count() <= 1 || ShapePoints(0).size() <= 1) return;
  m_trace.RemoveLast(1);
  DrawTrace();
}

// Counts the drawn pixels, not the points added: two points ten columns apart on one row give 11
// pixels but are 2 trace points.
int32_t HDrawerPWTrace::GetTracePointCount() const { return static_cast<int32_t>(ShapePoints(0).size()); }

// Writes one entry per drawn pixel, so both arrays need room for at least GetTracePointCount()
// values, asked for with no edit of the trace in between.
void HDrawerPWTrace::GetTracePoints(int16_t* xs, int16_t* ys) const {
  const std::vector<HPoint> points = ShapePoints(0);
  for (size_t i = 0; i < points.size(); ++i) {
    xs[i] = static_cast<int16_t>(points[i].x);
    ys[i] = static_cast<int16_t>(points[i].y);
  }
}

std::unique_ptr<HShapePersistObject> HDrawerPWTrace::CreatePersistShape() const {
  auto record = std::make_unique<HPersistErose>();
  // Stores the trace's points and not its pixels; RestoreShape gets the pixels back by drawing the
  // same polyline.
  record->points.assign(m_trace.Points(), m_trace.Points() + m_trace.Count());
  return record;
}

void HDrawerPWTrace::RestoreShape(const HShapePersistObject& shape) {
  const auto* record = dynamic_cast<const HPersistErose*>(&shape);
  if (!record) return;
  m_trace.Clear();
  for (const HPoint& p : record->points)
    m_trace.AddPoint(nullptr, static_cast<int16_t>(p.x), static_cast<int16_t>(p.y), false);
  // front() and back() are undefined on an empty vector, so an empty record uses (0, 0) for marks
  // and labels.
  const HPoint first = record->points.empty() ? HPoint(0, 0) : record->points.front();
  const HPoint last = record->points.empty() ? HPoint(0, 0) : record->points.back();
  DrawCursorMark(0, first.x, first.y, false);
  DrawCursorMark(1, last.x, last.y, false);
  DrawTrace();
  DrawLabelAt(0, first.x - 2, first.y);
  DrawLabelAt(1, last.x - 2, last.y);
  ExitAllStates();
}

// ------------------------------------------------------------- acceleration

HDrawerAcceleration::HDrawerAcceleration(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks)
    : HCrossCursorDrawer(handler, marks) {
  Build();
}

void HDrawerAcceleration::CreatePatterns() {
  AllocShapePatterns(5);
  AllocTextPatterns(2);
  AllocCursorPatterns(2);
}

void HDrawerAcceleration::CreateStates() {
  AddState(new HDrawerAccelerationState0);
  AddState(new HDrawerAccelerationState1);
  AddState(new HDrawerAccelerationState2);
}

void HDrawerAcceleration::DrawLabel(int32_t index) {
  DrawLabelAt(index, GetLastPosition().x, GetImageRegion().top);
}

// Clears pattern 2 before drawing, so that the line at the previous cursor place does not remain
// beside the new one.
void HDrawerAcceleration::DrawJoin() {
  ClearShapePattern(2);
  DrawShape(Line(), 2, true);
}

void HDrawerAcceleration::RestoreShape(const HShapePersistObject& shape) {
  // The record's kind is tested here as well as handing it to the base, so that DrawJoin does not
  // run on the present anchors after a record of another kind.
  if (!dynamic_cast<const HPersistLine*>(&shape)) return;
  HCrossCursorDrawer::RestoreShape(shape);
  // The join is drawn after the base has restored the shape, because Line() has to give the
  // restored ends.
  if (KeepsLine()) DrawJoin();
}

// Adds a half and lets the cast cut the fraction: 2.4 becomes 2, 2.5 becomes 3. Meant for values
// from zero up, such as rows and columns, since the cast cuts towards zero.
int32_t RoundHalfUp(double v) { return static_cast<int32_t>(v + 0.5); }

// ------------------------------------------------ mitral regurgitation time

namespace {

// Magnitudes of the two levels in cm/s, to match 1 and 3 m/s in the help texts. The sign is not
// carried here; LevelRow chooses the side of the baseline. Velocity per pixel must be in the same
// unit.
constexpr float kLevel1 = 100.0f, kLevel3 = 300.0f;
const char* const kFirstOnLevel1 = "Select the first point on the -1 (m/s) level";
const char* const kSecondOnLevel3 = "Select the second point on the -3 (m/s) level";
const char* const kSecondOnLevel1 = "Select the second point on the -1 (m/s) level";

HMRIntegralDrawer& MrOf(HShapeDrawer& d) { return static_cast<HMRIntegralDrawer&>(d); }

class HMRIntegralDrawerState0 : public HShapeDrawerState {
 public:
  HMRIntegralDrawerState0() { SetHelpText(Translate(kFirstOnLevel1)); }
  void Enter(HShapeDrawer& d) override {
    HShapeDrawerState::Enter(d);
    // Point1 at (0, 0) stands for no point taken yet. On the way back from the next step the point
    // is set, and the level line need not be drawn again because OnBack leaves pattern 4 alone.
    if (MrOf(d).Point1() == HPoint(0, 0)) MrOf(d).DrawLevel1Line();
  }
  void OnMove(HShapeDrawer& d, int32_t x, int32_t) override { d.MoveCursorTo(x, MrOf(d).LevelRow(kLevel1)); }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    HMRIntegralDrawer& mr = MrOf(d);
    mr.DrawVertical(x, 0);
    // Point1 has to be stored before GoToState, as the next state's Enter starts its line and
    // cursor from it.
    mr.Point1() = HPoint(x, y);
    mr.Point2() = HPoint(x + 5, mr.LevelRow(kLevel3));
    d.ClearShapePattern(7);
    d.GoToState(Next());
    mr.DrawLevelLine(kLevel3, 5);
    d.DrawLabelAt(0, x, d.GetImageRegion().top);
  }
};

// Takes the second point, held to the level opposite the first. Enter calls HShapeDrawerState
// directly and so passes by the base state's Enter, which belongs to the first point's step.
class HMRIntegralDrawerState1 : public HMRIntegralDrawerState0 {
 public:
  HMRIntegralDrawerState1() { SetHelpText(Translate(kSecondOnLevel3)); }
  void Enter(HShapeDrawer& d) override {
    HShapeDrawerState::Enter(d);
    HMRIntegralDrawer& mr = MrOf(d);
    const int32_t c = mr.Point1().x;
    // Starts five columns to the right of the first point, or to the left where that would reach
    // the region's end. With right at 640, column 100 gives 105, while 636 gives 631.
    const int32_t x = c + 5 >= d.GetImageRegion().right ? c - 5 : c + 5;
    const HPoint to(x, mr.LevelRow(kLevel3));
    d.MoveCursorTo(to.x, to.y);
    d.SetLastPosition(to.x, to.y);
    HLine line(mr.Point1(), to);
    d.ClearShapePattern(6);
    d.DrawShape(line, 6, true);
  }
  void EnterWithUpdate(HShapeDrawer& d) override {
    HShapeDrawerState::EnterWithUpdate(d);
  }
  // The second point takes the level the first does not stand on, and the
  // cursor stands with it.
  void OnMove(HShapeDrawer& d, int32_t x, int32_t) override {
    HMRIntegralDrawer& mr = MrOf(d);
    // Compares rows computed by LevelRow in both places, so an exact match works as long as the
    // scales do not change between the two points. After OnChange the fixed point may stand on
    // level 3, and the moving one is then held to level 1.
    const bool firstOnLevel3 = mr.Point1().y == mr.LevelRow(kLevel3);
    mr.Point2() = HPoint(x, mr.LevelRow(firstOnLevel3 ? kLevel1 : kLevel3));
    d.MoveCursorTo(mr.Point2().x, mr.Point2().y);
    HLine line(mr.Point1(), mr.Point2());
    d.ClearShapePattern(6);
    d.DrawShape(line, 6, true);
    d.NotifyShapeChanged();
  }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    HMRIntegralDrawer& mr = MrOf(d);
    mr.DrawVertical(x, 2);
    mr.Point2() = HPoint(x, y);
    d.ClearShapePattern(7);
    // A column of zero or less is not used for the label; it goes to the first point's column
    // instead.
    d.DrawLabelAt(0, x <= 0 ? mr.Point1().x : x, d.GetImageRegion().top);
    d.MoveCursorTo(x + 5, y + 5);
    d.GoToState(Next());
  }
  // Exchanges the fixed and the moving point. The help text doubles as the memory of which level
  // comes next: from the level 3 text it goes to the second level 1 text, and from there back to
  // level 3. The texts are compared after translation, so the three must stay distinct in every
  // language.
  void OnChange(HShapeDrawer& d) override {
    const std::string now = GetHelpText();
    const char* next = now == Translate(kFirstOnLevel1)    ? kSecondOnLevel3
                       : now == Translate(kSecondOnLevel3) ? kSecondOnLevel1
                       : now == Translate(kSecondOnLevel1) ? kSecondOnLevel3
                                                           : kFirstOnLevel1;
    SetHelpText(Translate(next));
    d.ShowHelpText(GetHelpText());
    HMRIntegralDrawer& mr = MrOf(d);
    if (mr.Point1() != mr.Point2()) {
      d.ClearShapePattern(0);
      d.ClearTextPattern(0);
      d.DrawLabelAt(0, mr.Point2().x <= 0 ? mr.Point1().x : mr.Point2().x, d.GetImageRegion().top);
      // Drawn from Point2 before the swap, because this is the point about to become fixed. Once
      // swapped, the same point is Point1, and Point2 is where the cursor has just been sent.
      mr.DrawVertical(mr.Point2().x, 0);
      d.MoveCursorTo(mr.Point1().x, mr.Point1().y);
      d.SetLastPosition(mr.Point1().x, mr.Point1().y);
      std::swap(mr.Point1(), mr.Point2());
    }
    d.NotifyShapeChanged();
  }
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override {
    HMRIntegralDrawer& mr = MrOf(d);
    // Removes the guide, the level 3 line and the join. Pattern 4, the level 1 line, stays for the
    // step being returned to.
    for (int32_t i : {0, 5, 6}) d.ClearShapePattern(i);
    d.ClearTextPattern(0);
    d.MoveCursorTo(mr.Point1().x, mr.Point1().y);
    mr.Point2() = mr.Point1();
    d.NotifyShapeChanged();
    d.GoBackToState(Previous());
  }
};

class HMRIntegralDrawerState2 : public HShapeDrawerState {
 public:
  void Enter(HShapeDrawer& d) override {
    HShapeDrawerState::Enter(d);
    d.DrawLabelAt(0, MrOf(d).Point1().x, d.GetImageRegion().top);
  }
  // Entering the finished state with an update does not rest there but returns to the second
  // point's step, so that point can be placed again.
  void EnterWithUpdate(HShapeDrawer& d) override {
    HShapeDrawerState::EnterWithUpdate(d);
    d.GoBackToState(Previous());
  }
};

}  // namespace

HMRIntegralDrawer::HMRIntegralDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks)
    : HPwCursorDrawer(handler, marks) {
  Build();
}

void HMRIntegralDrawer::CreatePatterns() {
  // The states draw and clear up to pattern 7, so eight is the least that serves; a new pattern
  // number needs this count raised.
  AllocShapePatterns(8);
  AllocTextPatterns(1);
}

void HMRIntegralDrawer::CreateStates() {
  AddState(new HMRIntegralDrawerState0);
  AddState(new HMRIntegralDrawerState1);
  AddState(new HMRIntegralDrawerState2);
}

void HMRIntegralDrawer::SetScales(float velocityPerPixel, float msPerPixel, int32_t baseline, bool inverted) {
  m_velocityPerPixel = velocityPerPixel;
  m_msPerPixel = msPerPixel;
  m_baseline = baseline;
  m_inverted = inverted;
}

// Turns a velocity into an image row. With 2 per pixel and the baseline at row 200, level 100 is
// 50 rows away: row 250, or 150 when inverted. Partial rows are cut off.
int32_t HMRIntegralDrawer::LevelRow(float v) const {
  // Written as a negated test so that a NaN scale is caught along with zero and negative ones.
  // With no usable scale, both levels fall on the baseline instead of dividing by zero.
  if (!(m_velocityPerPixel > 0)) return m_baseline;
  const auto rows = static_cast<int32_t>(v / m_velocityPerPixel);
  return m_inverted ? m_baseline - rows : m_baseline + rows;
}

void HMRIntegralDrawer::DrawLevelLine(float v, int32_t i) {
  const HRect& r = GetImageRegion();
  const int32_t row = LevelRow(v);
  HLine level(HPoint(r.left, row), HPoint(r.right, row));
  ClearShapePattern(i);
  DrawShape(level, i, true);
}

void HMRIntegralDrawer::DrawLevel1Line() { DrawLevelLine(kLevel1, 4); }

void HMRIntegralDrawer::DrawVertical(int32_t x, int32_t i) { DrawRegionGuide(*this, x, i); }

std::unique_ptr<HShapePersistObject> HMRIntegralDrawer::CreatePersistShape() const {
  return std::make_unique<HPersistMRIntegral>(m_p1, m_p2);
}

// Uses its own pattern numbers, different from those of the live steps. The join takes only the
// columns from the record and recomputes both rows, so SetScales has to have been called with the
// right scale before.
void HMRIntegralDrawer::RestoreShape(const HShapePersistObject& shape) {
  const auto* record = dynamic_cast<const HPersistMRIntegral*>(&shape);
  if (!record) return;
  m_p1 = record->points[0];
  m_p2 = record->points[1];
  DrawLevelLine(kLevel1, 1);
  DrawLevelLine(kLevel3, 2);
  DrawVertical(m_p1.x, 3);
  DrawVertical(m_p2.x, 4);
  HLine join(HPoint(m_p1.x, LevelRow(kLevel1)), HPoint(m_p2.x, LevelRow(kLevel3)));
  DrawShape(join, 5, true);
  DrawLabelAt(0, m_p1.x, GetImageRegion().top);
  ExitAllStates();
}

// ------------------------------------------------------ mitral deceleration

namespace {

HMVDctDrawer& DctOf(HShapeDrawer& d) { return static_cast<HMVDctDrawer&>(d); }

// The slope set: the drawer is finished.
class HMVDctDrawerState2 : public HZivudidLastState {};

class HMVDctDrawerState0 : public HShapeDrawerState {
 public:
  HMVDctDrawerState0() { SetHelpText(Translate("[Set] Start point")); }
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override {
    d.MoveCursorTo(x, y);
    const HLine& line = DctOf(d).GetMeasureLine();
    // Reports a change only if one of the ends really moves; the cursor itself has been placed
    // already.
    if (line.Start() == HPoint(x, y) && line.End() == HPoint(x, y)) return;
    DctOf(d).GetMeasureLine().SetStart(HPoint(x, y));
    DctOf(d).GetMeasureLine().SetEnd(HPoint(x, y));
    d.NotifyShapeChanged();
  }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    DctOf(d).GetMeasureLine().SetEnd(HPoint(x, y));
    d.DrawLabelAt(0, x, y);
    d.DrawCursorMark(0, x, y, true);
    d.GoToState(Next());
  }
};

class HMVDctDrawerState1 : public HShapeDrawerState {
 public:
  HMVDctDrawerState1() { SetHelpTextKey("HMVDctDrawerState1 Switch", "[Set] End point;[Change] Switch"); }
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override {
    HMVDctDrawer& dct = DctOf(d);
    HLine& line = dct.GetMeasureLine();
    const int32_t b = dct.GetBaseline();
    // Beyond the zero line the slope would be another wave's: the cursor
    // goes back where it was.
    if (static_cast<int64_t>(line.Start().y - b) * (y - b) < 0) {
      const HPoint last = d.GetLastPosition();
      d.MoveCursorTo(last.x, last.y);
      return;
    }
    line.SetEnd(HPoint(x, y));
    d.ClearShapePattern(2);
    d.DrawShape(line, 2, true);
    d.NotifyShapeChanged();
  }
  void OnSet(HShapeDrawer& d, int32_t, int32_t) override {
    // The slope ends where the last accepted move put it, not at the given position, which may lie
    // beyond the baseline.
    const HPoint end = DctOf(d).GetMeasureLine().End();
    d.ClearShapePattern(0);
    d.DrawCursorMark(1, end.x, end.y, true);
    d.GoToState(Next());
  }
  // The cursor's place becomes the new start and the cursor returns to the former one. The former
  // start must be copied before SetStart overwrites it.
  void OnChange(HShapeDrawer& d) override {
    HLine& line = DctOf(d).GetMeasureLine();
    const HPoint c = d.GetLastPosition();
    if (c != line.Start()) {
      const HPoint former = line.Start();
      d.ClearShapePattern(0);
      d.ClearShapePattern(1);
      d.ClearCursorPattern(-1);
      d.ClearTextPattern(0);
      d.DrawCursorMark(0, c.x, c.y, true);
      d.DrawLabelAt(0, c.x, c.y);
      line.SetStart(c);
      d.MoveCursorTo(former.x, former.y);
      d.SetLastPosition(former.x, former.y);
    }
    // Draws the line together on its start, so no end from before the change remains; the next
    // accepted move opens the slope again from there.
    line.SetEnd(line.Start());
  }
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override {
    for (int32_t i = 0; i < d.ShapePatternCount(); ++i) d.ClearShapePattern(i);
    d.ClearCursorPattern(-1);
    d.ClearTextPattern(-1);
    const HPoint start = DctOf(d).GetMeasureLine().Start();
    d.MoveCursorTo(start.x, start.y);
    d.GoBackToState(Previous());
  }
};

}  // namespace

HMVDctDrawer::HMVDctDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks) : HPwCursorDrawer(handler, marks) {
  Build();
}

void HMVDctDrawer::CreatePatterns() {
  AllocShapePatterns(5);
  AllocTextPatterns(1);
  AllocCursorPatterns(2);
}

void HMVDctDrawer::CreateStates() {
  AddState(new HMVDctDrawerState0);
  AddState(new HMVDctDrawerState1);
  AddState(new HMVDctDrawerState2);
}

void HMVDctDrawer::DrawLabel(int32_t index) { DrawLabelAt(index, m_line.Start().x, m_line.Start().y); }

std::unique_ptr<HShapePersistObject> HMVDctDrawer::CreatePersistShape() const {
  return std::make_unique<HPersistLine>(m_line.Start(), m_line.End());
}

void HMVDctDrawer::RestoreShape(const HShapePersistObject& shape) {
  const auto* line = dynamic_cast<const HPersistLine*>(&shape);
  if (!line) return;
  m_line.SetStart(line->points[0]);
  m_line.SetEnd(line->points[1]);
  DrawCursorMark(0, m_line.Start().x, m_line.Start().y, true);
  DrawCursorMark(1, m_line.End().x, m_line.End().y, true);
  DrawShape(m_line, 0, true);
  DrawLabel(0);
  ExitAllStates();
}

// ------------------------------------------------- mitral pressure half-time

namespace {

HMVPhtDrawer& PhtOf(HShapeDrawer& d) { return static_cast<HMVPhtDrawer&>(d); }

class HMVPhtDrawerState0 : public HShapeDrawerState {
 public:
  HMVPhtDrawerState0() { SetHelpText(Translate("[Set] Start point")); }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    HMVPhtDrawer& pht = PhtOf(d);
    const int32_t b = pht.GetBaseline();
    // Finds the row at the peak's velocity divided by the square root of two. Pressure goes with
    // velocity squared, so this is where it has halved. With the baseline at 200 and the peak at
    // row 100, -100 / 1.414214 + 200 is 129.29, hence row 129. The signed difference lets the same
    // formula serve peaks on either side.
    const int32_t h = RoundHalfUp(static_cast<double>(y - b) / 1.414214 + b);
    pht.SetHalfRow(h);
    // The first end point is offered five columns to the right, or to the left if that would pass
    // the last column. With the last column at 639, a peak at 634 gives 639 and one at 635 gives
    // 630.
    const int32_t f = x + 5 > pht.LastColumn() ? x - 5 : x + 5;
    const HPoint peak(x, y);
    pht.GetMeasureLine().SetStart(peak);
    pht.GetMeasureLine().SetEnd(HPoint(f, h));
    pht.ExtendedLine().SetStart(peak);
    // ExtendedEnd measures from the start of the measure line, so SetStart above must come first;
    // otherwise the extension would be reckoned from the previous peak.
    pht.ExtendedLine().SetEnd(pht.ExtendedEnd(f));
    d.DrawCursorMark(0, x, y, true);
    d.ClearShapePattern(0);
    d.DrawShape(pht.ExtendedLine(), 0, true);
    const HRect& r = d.GetImageRegion();
    HLine half(HPoint(r.left, h), HPoint(pht.LastColumn(), h));
    d.ClearShapePattern(1);
    d.DrawShape(half, 1, true);
    d.MoveCursorTo(f, h);
    d.SetLastPosition(f, h);
    d.DrawLabelAt(0, x, y);
    d.NotifyShapeChanged();
    d.GoToState(Next());
  }
};

class HMVPhtDrawerState1 : public HShapeDrawerState {
 public:
  HMVPhtDrawerState1() { SetHelpText(Translate("[Set] End Point")); }
  // Lets the end slide along the half row and ignores the cursor's row. The measured line is not
  // drawn itself; the extended one, running on to the baseline, is shown in its place.
  void OnMove(HShapeDrawer& d, int32_t x, int32_t) override {
    HMVPhtDrawer& pht = PhtOf(d);
    const int32_t h = pht.HalfRow();
    pht.GetMeasureLine().SetEnd(HPoint(x, h));
    pht.ExtendedLine().SetEnd(pht.ExtendedEnd(x));
    d.ClearShapePattern(0);
    d.DrawShape(pht.ExtendedLine(), 0, true);
    d.MoveCursorTo(x, h);
    d.NotifyShapeChanged();
  }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t) override {
    HMVPhtDrawer& pht = PhtOf(d);
    const int32_t h = pht.HalfRow();
    const HPoint peak = pht.GetMeasureLine().Start();
    d.DrawCursorMark(0, peak.x, peak.y, false);
    d.DrawCursorMark(1, x, h, false);
    // The half row's line guided the cursor and goes once the end is set; the extended line in
    // pattern 0 stays.
    d.ClearShapePattern(1);
    d.MoveCursorTo(x + 5, h + 5);
    d.GoToState(Next());
  }
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override {
    for (int32_t i = 0; i < d.ShapePatternCount(); ++i) d.ClearShapePattern(i);
    d.ClearCursorPattern(-1);
    const HPoint peak = PhtOf(d).GetMeasureLine().Start();
    d.MoveCursorTo(peak.x, peak.y);
    d.GoBackToState(Previous());
    d.ClearTextPattern(-1);
  }
};

}  // namespace

HMVPhtDrawer::HMVPhtDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks) : HPwCursorDrawer(handler, marks) {
  Build();
}

void HMVPhtDrawer::CreatePatterns() {
  AllocShapePatterns(2);
  AllocTextPatterns(1);
  AllocCursorPatterns(2);
}

void HMVPhtDrawer::CreateStates() {
  AddState(new HMVPhtDrawerState0);
  AddState(new HMVPhtDrawerState1);
  AddState(new HZivudidLastState);
}

// The region's right edge is exclusive, so the last usable column is one less.
int32_t HMVPhtDrawer::LastColumn() const { return GetImageRegion().right - 1; }

// Stretches the horizontal distance from the peak by kExtension and puts the result on the
// baseline. From a peak at column 100, x at 110 gives column 100 + 10 * kExtension. An x left of
// the peak extends to the left in the same way.
HPoint HMVPhtDrawer::ExtendedEnd(int32_t x) const {
  const int32_t peak = m_line.Start().x;
  return HPoint(RoundHalfUp(static_cast<double>(x - peak) * kExtension + peak), m_baseline);
}

std::unique_ptr<HShapePersistObject> HMVPhtDrawer::CreatePersistShape() const {
  // The extended line's start serves as the first point too, because both lines begin at the peak.
  return std::make_unique<HPersistMVPHT>(m_extended.Start(), m_line.End(), m_extended.Start(), m_extended.End());
}

void HMVPhtDrawer::RestoreShape(const HShapePersistObject& shape) {
  const auto* record = dynamic_cast<const HPersistMVPHT*>(&shape);
  if (!record) return;
  m_line.SetStart(record->points[0]);
  m_line.SetEnd(record->points[1]);
  // The half row is not stored separately; the measured end lies on it, so its row gives the value
  // back.
  m_halfRow = record->points[1].y;
  m_extended.SetStart(record->points[2]);
  m_extended.SetEnd(record->points[3]);
  DrawCursorMark(0, record->points[0].x, record->points[0].y, false);
  DrawCursorMark(1, record->points[1].x, record->points[1].y, false);
  DrawShape(m_extended, 0, true);
  ExitAllStates();
}

// ------------------------------------------------------------------- time

namespace {

class HTimeDrawerState0 : public HTwoAnchorDrawerState0 {
 public:
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    d.SetAnchor(0, HPoint(x, y));
    // The second anchor begins on the first, so no old second instant takes part before the cursor
    // moves. The next state's Enter reads anchor 0, so both are set before GoToState.
    d.SetAnchor(1, HPoint(x, y));
    d.DrawCursorMark(0, x, y, true);
    DrawRegionGuide(d, x, 0);
    d.DrawLabelAt(0, x, d.GetImageRegion().top);
    d.GoToState(Next());
  }
};

class HTimeDrawerState1 : public HTwoAnchorDrawerState1 {
 public:
  void Enter(HShapeDrawer& d) override {
    d.SetNudgeCursor(false);
    const HPoint a0 = *d.GetAnchor(0);
    const int32_t x = d.GetImageRegion().right < a0.x + 5 ? a0.x - 5 : a0.x + 5;
    d.MoveCursorTo(x, a0.y);
    d.SetLastPosition(x, a0.y);
    HTwoAnchorDrawerState1::Enter(d);
  }
  // The second instant stays on the first one's row.
  void AdjustPoint(HShapeDrawer& d, int32_t&, int32_t& y) override { y = d.GetAnchor(0)->y; }
  // Takes its row from anchor 0 even though AdjustPoint does the same, so the interval stays
  // horizontal for any y that arrives here.
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override {
    const int32_t row = d.GetAnchor(0)->y;
    if (y != row) d.MoveCursorTo(x, row);
    d.SetAnchor(1, HPoint(x, row));
    d.NotifyShapeChanged();
  }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    d.SetAnchor(1, HPoint(x, y));
    DrawRegionGuide(d, x, 1);
    DrawRegionGuide(d, x, 2);
    d.DrawCursorMark(1, x, y, true);
    d.DrawLabelAt(1, x, d.GetImageRegion().top);
    d.GoToState(Next());
  }
  // Exchanges the anchors themselves, unlike the acceleration drawer, which switches the active
  // index. Anchor 0 is thus the fixed instant throughout, and OnMove, OnSet and OnBack need not
  // know that a change took place.
  void OnChange(HShapeDrawer& d) override {
    const HPoint a0 = *d.GetAnchor(0), a1 = *d.GetAnchor(1);
    if (a0 == a1) return;
    d.SetAnchor(0, a1);
    d.SetAnchor(1, a0);
    d.MoveCursorTo(a0.x, a0.y);
    d.SetLastPosition(a0.x, a0.y);
    d.ClearShapePattern(0);
    d.ClearTextPattern(0);
    d.ClearCursorPattern(-1);
    DrawRegionGuide(d, a1.x, 0);
    d.DrawCursorMark(0, a1.x, a1.y, true);
    d.DrawLabelAt(0, a1.x, d.GetImageRegion().top);
  }
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override {
    d.ClearShapePattern(-1);
    const HPoint a0 = *d.GetAnchor(0);
    d.MoveCursorTo(a0.x, a0.y);
    d.GoBackToState(Previous());
  }
};

}  // namespace

// ------------------------------------------------------- colour velocity

std::vector<HPoint> UDrawerDirectLineFilter::Filter(const std::vector<HPoint>& points) const {
  std::vector<HPoint> kept;
  // Leaves out the pixels inside the box, so the direction line breaks off at the box's edge and
  // does not cover the measured spot.
  for (HPoint p : points)
    if (!InRect(m_box, p)) kept.push_back(p);
  return kept;
}

// Gives the line's lean from the vertical in whole degrees, negative when the upper end lies to
// the left. Which end is the start makes no difference, as the line is first turned to run
// upwards.
int32_t AngleOfLine(const HLine& line) {
  HPoint a = line.Start(), b = line.End();
  // A level line has no upper end to turn to, so it is answered at once with 90. A line of no
  // length comes out here too.
  if (a.y == b.y) return 90;
  if (a.y < b.y) std::swap(a, b);  // upwards: the start below the end
  const HPoint origin(200, 200);
  // Moves the line to a common origin to compare it with a vertical one pointing up. A line from
  // (50,100) to (80,70) becomes (200,200) to (230,170).
  const HLine moved(origin, HPoint(origin.x + b.x - a.x, origin.y + b.y - a.y));
  const auto degrees = static_cast<int32_t>(std::floor(HLine(origin, HPoint(200, 100)).AngleTo(moved) + 0.5f));
  return b.x < a.x ? -degrees : degrees;
}

// Gives the smallest angle between two undirected lines, from 0 to 90: 100 gives 80, 200 gives 20
// and 300 gives 60. Adding 360 before the second remainder handles negatives, since % keeps their
// sign: -30 becomes 330 and folds to 30.
int32_t FoldAngleTo90(int32_t angle) {
  const int32_t a = ((angle % 360) + 360) % 360;
  if (a >= 270) return 360 - a;
  if (a >= 180) return a - 180;
  if (a >= 90) return 180 - a;
  return a;
}

int32_t AngleToLine(int32_t angle, const HLine& line) {
  int32_t a = angle;
  // The cast turns negative angles into large values, so they take this branch as well. Shifting
  // by 180 or 360 does not alter the result, as a line turned half round is the same line and the
  // fold below treats it so: 120 becomes -60, and both fold to 60.
  if (static_cast<uint16_t>(a) > 90) a -= a >= 271 && a <= 359 ? 360 : 180;
  return FoldAngleTo90(a - AngleOfLine(line));
}

HDrawerVeloC::HDrawerVeloC(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks)
    : HShapeDrawer(handler, marks), directionCursor(marks ? marks->GetRect() : HRect(), 0, kDirectionLength) {
  const HPoint at = GetLastPosition();
  // The box is centred on the cursor and one past the edge on right and bottom, so it is 2 *
  // kBoxHalf + 1 pixels wide. It is set before Build so that it holds a value whatever the
  // building reads.
  measureBox = HRect(at.x - kBoxHalf, at.y - kBoxHalf, at.x + kBoxHalf + 1, at.y + kBoxHalf + 1);
  Build();
}

HCursorStrategy* HDrawerVeloC::CreateCursorStrategy(int32_t) { return new HCursorInternalStrategy(13); }

void HDrawerVeloC::CreatePatterns() {
  AllocShapePatterns(5);
  AllocTextPatterns(1);
}

void HDrawerVeloC::DrawLabel(int32_t index) { DrawLabelAt(index, GetMeasurePoint().x, GetMeasurePoint().y); }

// Keeps the direction line from coming within ten degrees of perpendicular to the reference line
// by lengthening the step. At 80 degrees from it, a step of 1 would reach 81, so 20 is returned
// and the line lands on 100, which folds back to 80. A step of -1 becomes -20 in the same case.
// The result is a step to add, not an angle.
int32_t HDrawerVeloC::StepAvoidingPerpendicular(int32_t step) const {
  int32_t b = directionCursor.GetAngle() + step;
  if (static_cast<uint16_t>(b) > 90) b -= b >= 271 && b <= 359 ? 360 : 180;
  const int32_t c = FoldAngleTo90(b - AngleOfLine(referenceLine));
  if (FoldAngleTo90(c) > 80) return step < 1 ? step - 19 : step + 19;
  return step;
}

// Sets measureBox as well as drawing it. DrawDirectionLine cuts the line by this box, so after a
// change of the point this must run first.
void HDrawerVeloC::DrawMeasureBox(HPoint p) {
  measureBox = HRect(p.x - kBoxHalf, p.y - kBoxHalf, p.x + kBoxHalf + 1, p.y + kBoxHalf + 1);
  // The sides as the box's corners give them (right and bottom inclusive).
  const int32_t l = measureBox.left, t = measureBox.top, r = measureBox.right - 1, b = measureBox.bottom - 1;
  HLine sides[4] = {HLine(HPoint(l, t), HPoint(l, b)), HLine(HPoint(l, b), HPoint(r, b)),
                    HLine(HPoint(r, t), HPoint(r, b)), HLine(HPoint(l, t), HPoint(r, t))};
  for (int32_t i = 0; i < 4; ++i) {
    ClearShapePattern(i);
    DrawShape(sides[i], i, true);
  }
}

void HDrawerVeloC::DrawDirectionLine() {
  HLine line = directionCursor.GetSecondLine();
  UVectorExport sink;
  line.Export(&sink, 6);
  ClearShapePattern(4);
  // Patterns 0 to 3 are the box's sides and 4 is this line, so a turn of the knob redraws the line
  // without touching the box.
  PutPoints(0, 4, UDrawerDirectLineFilter(measureBox).Filter(sink.points));
}

std::unique_ptr<HShapePersistObject> HDrawerVeloC::CreatePersistShape() const {
  return std::make_unique<HPersistVeloC>(GetMeasurePoint(), referenceLine, directionCursor.GetAngle());
}

void HDrawerVeloC::RestoreShape(const HShapePersistObject& shape) {
  const auto* record = dynamic_cast<const HPersistVeloC*>(&shape);
  if (!record) return;
  directionCursor.SetCentre(record->point.x, record->point.y);
  referenceLine = record->line;
  directionCursor.SetAngle(record->angle);
  DrawMeasureBox(record->point);
  DrawDirectionLine();
  DrawLabel(0);
  ExitAllStates();
}

namespace {

HDrawerVeloC& VeloCOf(HShapeDrawer& d) { return static_cast<HDrawerVeloC&>(d); }

class HDrawerVeloCState0 : public HShapeDrawerState {
 public:
  HDrawerVeloCState0() { SetHelpText(Translate("[Set] Measure position")); }
  void Enter(HShapeDrawer& d) override {
    const HPoint at = d.GetLastPosition();
    // A cursor outside the image leaves the centre and box as they were, so no box is drawn
    // outside the region.
    if (InRect(d.GetImageRegion(), at)) {
      VeloCOf(d).Cursor().SetCentre(at.x, at.y);
      VeloCOf(d).DrawMeasureBox(at);
    }
    HShapeDrawerState::Enter(d);
  }
  void EnterWithUpdate(HShapeDrawer& d) override {
    Enter(d);
    HShapeDrawerState::EnterWithUpdate(d);
  }
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override {
    VeloCOf(d).Cursor().SetCentre(x, y);
    VeloCOf(d).DrawMeasureBox(HPoint(x, y));
  }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    HDrawerVeloC& v = VeloCOf(d);
    v.Cursor().SetCentre(x, y);
    // Aligned with the beam when it was at 0.
    v.Cursor().SetAngle(v.StepAvoidingPerpendicular(AngleOfLine(v.GetReferenceLine())));
    v.DrawDirectionLine();
    d.NotifyShapeChanged();
    d.GoToState(Next());
  }
};

// The knob turns the direction line; the point stays.
class HDrawerVeloCState1 : public HShapeDrawerState {
 public:
  HDrawerVeloCState1() { SetHelpText(Translate("[Knob] Direction")); }
  // OnExit gives the encoders back, so the knobs belong to this step just while it is active; the
  // two calls must stay paired.
  void OnEnter(HShapeDrawer& d) override { AcquireEncoders(d); }
  void OnExit() override { ReleaseEncoders(); }
  void OnMove(HShapeDrawer& d, int32_t, int32_t) override {
    const HPoint p = VeloCOf(d).GetMeasurePoint();
    d.MoveCursorTo(p.x, p.y);
  }
  void OnKnob(HShapeDrawer& d, int32_t n) override {
    HDrawerVeloC& v = VeloCOf(d);
    // Rotate gets the lengthened step, so the knob jumps over the perpendicular zone instead of
    // stopping at its edge.
    v.Cursor().Rotate(v.StepAvoidingPerpendicular(n));
    v.DrawDirectionLine();
    d.NotifyShapeChanged();
  }
  void OnSet(HShapeDrawer& d, int32_t, int32_t) override {
    d.DrawLabel(0);
    d.NotifyShapeChanged();
    d.GoToState(Next());
  }
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override {
    for (int32_t i = 0; i < d.ShapePatternCount(); ++i) d.ClearShapePattern(i);
    d.ClearTextPattern(-1);
    const HPoint p = VeloCOf(d).GetMeasurePoint();
    d.MoveCursorTo(p.x + 1, p.y);
    d.GoBackToState(Previous());
  }
};

}  // namespace

void HDrawerVeloC::CreateStates() {
  AddState(new HDrawerVeloCState0);
  AddState(new HDrawerVeloCState1);
  AddState(new HZivudidLastState);
}

namespace {

// ------------------------------------------------------ resistance index

HRIDrawer& RiOf(HShapeDrawer& d) { return static_cast<HRIDrawer&>(d); }

// The steps of a drawer of two instants on a slope of the spectrum; the
// resistance index's steps are theirs.
class HSlopeDrawerState0 : public HTwoAnchorDrawerState0 {};
class HSlopeDrawerState1 : public HTwoAnchorDrawerState1 {};

class HRIDrawerState0 : public HSlopeDrawerState0 {
 public:
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override {
    if (RiOf(d).RiPoint(0) == HPoint(x, y)) return;
    // Moves store the point in the drawer's own pair and leave the anchors alone; the anchors
    // follow when the point is set.
    RiOf(d).RiPoint(0) = HPoint(x, y);
    d.NotifyShapeChanged();
  }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    d.SetAnchor(0, HPoint(x, y));
    RiOf(d).RiPoint(0) = HPoint(x, y);
    DrawRegionGuide(d, x, 0);
    d.DrawCursorMark(0, x, y, true);
    d.DrawLabelAt(0, x, d.GetImageRegion().top);
    d.GoToState(Next());
  }
};

// Keeps two records. The drawer's pair keeps its indices, with m_moving telling which one follows
// the cursor, while anchor 0 holds the fixed point and anchor 1 the one set last. After A and B
// and one change, m_moving is 0: a set at C then gives the pair C, B but the anchors B, C.
class HRIDrawerState1 : public HSlopeDrawerState1 {
 public:
  void Enter(HShapeDrawer& d) override {
    HTwoAnchorDrawerState1::Enter(d);
    m_moving = 1;
  }
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override {
    RiOf(d).RiPoint(m_moving) = HPoint(x, y);
    d.NotifyShapeChanged();
  }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    d.SetAnchor(1, HPoint(x, y));
    RiOf(d).RiPoint(m_moving) = HPoint(x, y);
    DrawRegionGuide(d, x, 2);
    d.DrawCursorMark(1, x, y, true);
    d.DrawLabelAt(1, x, d.GetImageRegion().top);
    d.GoToState(Next());
  }
  void OnChange(HShapeDrawer& d) override {
    m_moving = (m_moving + 1) % 2;
    const HPoint c = RiOf(d).RiPoint(m_moving), fixed = RiOf(d).RiPoint(m_moving + 1);
    // With both points in one place the drawing is already right, and anchor 0 has the same value
    // either way; just the role changes.
    if (c != fixed) {
      d.ClearShapePattern(0);
      d.ClearTextPattern(0);
      DrawRegionGuide(d, fixed.x, 0);
      d.DrawCursorMark(0, fixed.x, fixed.y, true);
      d.DrawLabelAt(0, fixed.x, d.GetImageRegion().top);
      d.MoveCursorTo(c.x, c.y);
      d.SetLastPosition(c.x, c.y);
      d.SetAnchor(0, fixed);
    }
    d.NotifyShapeChanged();
  }
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override {
    d.ClearShapePattern(-1);
    const HPoint fixed = RiOf(d).RiPoint(m_moving + 1);
    d.MoveCursorTo(fixed.x, fixed.y);
    d.GoBackToState(Previous());
  }

 private:
  int32_t m_moving = 1;
};

}  // namespace

HTimeDrawer::HTimeDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks) : HCrossCursorDrawer(handler, marks) {
  Build();
}

void HTimeDrawer::CreatePatterns() {
  AllocShapePatterns(3);
  AllocTextPatterns(2);
  AllocCursorPatterns(2);
}

void HTimeDrawer::CreateStates() {
  AddState(new HTimeDrawerState0);
  AddState(new HTimeDrawerState1);
  AddState(new HZivudidLastState);
}


HRIDrawer::HRIDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks) : HCrossCursorDrawer(handler, marks) {
  Build();
}

void HRIDrawer::CreatePatterns() {
  AllocShapePatterns(4);
  AllocTextPatterns(2);
  AllocCursorPatterns(2);
}

void HRIDrawer::CreateStates() {
  AddState(new HRIDrawerState0);
  AddState(new HRIDrawerState1);
  AddState(new HZivudidLastState);
}

void HRIDrawer::RestoreShape(const HShapePersistObject& shape) {
  // The base has to restore the shape first, since both points are then copied from the ends of
  // Line(). Without the copy the drawer's pair would keep the values from before.
  HCrossCursorDrawer::RestoreShape(shape);
  m_ri[0] = Line().Start();
  m_ri[1] = Line().End();
}
