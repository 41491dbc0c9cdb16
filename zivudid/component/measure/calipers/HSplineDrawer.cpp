/*
 * Lets a user trace a spline point by point and gives its area, length and grey-level histogram to
 * the rulers. The states take the Set, Back and move events and mostly pass them to the drawer's
 * AddPointStep, BackStep and Preview, which change the control points. The moved flag ties them
 * together: a Set on the last point with no move in between ends the trace. During a move the
 * cursor is a control point just long enough for one notification, then it is removed while its
 * drawing stays. A finished shape is kept as control points alone and drawn again from them.
 */
#include "zivudid/component/measure/calipers/HSplineDrawer.h"

#include <cstdlib>

#include "zivudid/component/measure/calipers/HPersistShapes.h"
#include "zivudid/component/measure/calipers/HRulerGreyLevels.h"
#include "zivudid/component/measure/calipers/HZivudidDrawers.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {

constexpr int32_t kSplineAreaMeaning = 10, kSplineCircMeaning = 9, kSplineLengthMeaning = 15, kSplineHistogramMeaning = 12;

// The cast is unchecked: it holds because these states are local to this file and HSplineDrawer
// alone creates them.
HSplineDrawer& ImageSplineOf(HShapeDrawer& d) { return static_cast<HSplineDrawer&>(d); }

// Entering a step afresh the cursor has not moved yet; stepping back into
// it, it has. Every move shows the curve through the cursor.
class HSplineDrawerState : public HShapeDrawerState {
 public:
  void Enter(HShapeDrawer& d) override {
    HShapeDrawerState::Enter(d);
    ImageSplineOf(d).SetMoved(false);
  }
  void EnterWithUpdate(HShapeDrawer& d) override {
    HShapeDrawerState::EnterWithUpdate(d);
    ImageSplineOf(d).SetMoved(true);
  }
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override {
    ImageSplineOf(d).SetMoved(true);
    // The cursor must make at least a third point, since RedrawAround draws nothing for an index
    // below 2.
    if (ImageSplineOf(d).GetControlCount() >= 2) ImageSplineOf(d).Preview(x, y);
  }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override { ImageSplineOf(d).AddPointStep(x, y); }
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override { ImageSplineOf(d).BackStep(); }
};

class HSplineDrawerState0 : public HSplineDrawerState {
 public:
  HSplineDrawerState0() { SetHelpText(Translate("[TB] First control point")); }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    ImageSplineOf(d).AddPointStep(x, y);
    // AddPointStep may already have gone to the last state, when the maximum is reached; going to
    // Next() then would undo that.
    if (d.IsCurrentState(this)) d.GoToState(Next());
  }
  // Without a point there is nothing to take back: the drawer is left.
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override {
    if (ImageSplineOf(d).GetControlCount() == 0) d.GoBackToState(Previous());
  }
};

class HSplineDrawerState1 : public HSplineDrawerState {
 public:
  HSplineDrawerState1() { SetHelpText(Translate("[TB] Second control point")); }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    HSplineDrawer& s = ImageSplineOf(d);
    // A Set without a move, or on the first point again, is ignored, so the first two control
    // points always differ here.
    if (!s.Moved() || HPoint(x, y) == s.Spline().GetControlPoint(0)) return;
    s.AddPointStep(x, y);
    if (d.IsCurrentState(this)) d.GoToState(Next());
  }
  // BackStep does nothing with fewer than two points, so the only point is taken away here. Its
  // position is read first, because an empty spline has none to give.
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override {
    HSplineDrawer& s = ImageSplineOf(d);
    const HPoint first = s.Spline().GetControlPoint(0);
    d.MoveCursorTo(first.x, first.y);
    d.ClearCursorPattern(-1);
    s.RemoveLast();
    d.ClearTextPattern(0);
    d.GoBackToState(Previous());
  }
};

class HSplineDrawerState2 : public HSplineDrawerState {
 public:
  HSplineDrawerState2() { SetHelpText(Translate("[TB] Next control point")); }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    HSplineDrawer& s = ImageSplineOf(d);
    // Two points do not make a trace by a second [Set].
    if (s.GetControlCount() == 2 && !s.Moved() && HPoint(x, y) == s.Spline().GetControlPoint(1)) return;
    // This state stays current for the third and later points; AddPointStep itself leaves it when
    // the trace ends.
    s.AddPointStep(x, y);
  }
};

class HSplineDrawerStateEnd : public HSplineDrawerState {
 public:
  void Enter(HShapeDrawer& d) override {
    HShapeDrawerState::Enter(d);
    d.DrawLabel(0);
    d.SetNudgeCursor(true);
  }
  // Stepping back into the end does not rest here: the last point becomes the moving end of the
  // curve again and the state before takes over.
  void EnterWithUpdate(HShapeDrawer& d) override {
    ImageSplineOf(d).BackStep();
    HShapeDrawerState::EnterWithUpdate(d);
    d.GoBackToState(Previous());
  }
  void OnSet(HShapeDrawer&, int32_t, int32_t) override {}
};

}  // namespace

// A maximum outside 1 to kMaxPoints falls back to the default. The spline is built from m_maximum,
// so that member must be initialised first. Build() comes last, when both are in place.
HSplineDrawer::HSplineDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks, bool closed, int32_t maximum)
    : HShapeDrawer(handler, marks),
      m_maximum(maximum > 0 && maximum <= HPersistSpline::kMaxPoints ? maximum : kMaxControlPoints),
      m_spline(closed, marks, m_maximum) {
  Build();
}

// The spans are drawn in the spline's own patterns.
void HSplineDrawer::CreatePatterns() {
  // One mark per control point, under the same index as the point; the single text pattern is the
  // label's.
  AllocCursorPatterns(m_maximum);
  AllocTextPatterns(1);
}

void HSplineDrawer::CreateStates() {
  AddState(new HSplineDrawerState0);
  AddState(new HSplineDrawerState1);
  AddState(new HSplineDrawerState2);
  AddState(new HSplineDrawerStateEnd);
}

void HSplineDrawer::DrawLabel(int32_t index) {
  if (GetControlCount() == 0) return;
  const HPoint p = m_spline.GetControlPoint(0);
  DrawLabelAt(index, p.x, p.y);
}

void HSplineDrawer::AppendAndDraw(HPoint p) {
  const int16_t xy[2] = {p.x, p.y};
  m_spline.AddPointAndDraw(xy);
}

void HSplineDrawer::RemoveLast() { m_spline.RemoveLastPoint(); }

void HSplineDrawer::Preview(int32_t x, int32_t y) {
  const int16_t xy[2] = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
  if (m_spline.AddPointAndDraw(xy) < 0) return;
  // Notified while the cursor's point is still in, so what the handler reads during the call
  // includes it. RemoveLastPoint would not do for the removal below, as it also clears patterns.
  NotifyShapeChanged();
  // The drawing stays until the next move draws the curve again.
  m_spline.RemoveLastControlPoint();
}

void HSplineDrawer::AddPointStep(int32_t x, int32_t y) {
  const int32_t n = GetControlCount();
  // With the last point at (10, 10) and no move since, a Set at (10, 10) adds nothing: the cursor
  // goes to (15, 15) and the next state follows.
  if (n >= 1 && !m_moved && HPoint(x, y) == m_spline.GetControlPoint(n - 1)) {
    MoveCursorTo(x + 5, y + 5);
    GoToState(CurrentState() ? CurrentState()->Next() : nullptr);
    return;
  }
  // Cleared on each added point, so that a second Set on the same spot takes the branch above.
  m_moved = false;
  AppendAndDraw(HPoint(x, y));
  DrawCursorMark(n, x, y, true);
  NotifyShapeChanged();
  if (GetControlCount() >= m_maximum) {
    MoveCursorTo(x + 5, y + 5);
    GoToState(LastState());
  }
}

void HSplineDrawer::BackStep() {
  const int32_t n = GetControlCount();
  if (n < 2) return;
  const HPoint p = m_spline.GetControlPoint(n - 1);
  ClearCursorPattern(n - 1);
  m_spline.RemoveLastPoint();
  // The removed point comes straight back as a preview, so the curve looks the same but its end
  // now follows the cursor. With two points before the step, one is left and the preview draws
  // nothing; the state then goes back as well.
  Preview(p.x, p.y);
  MoveCursorTo(p.x, p.y);
  SetLastPosition(p.x, p.y);
  if (n == 2 && CurrentState()) GoBackToState(CurrentState()->Previous());
}

// After a move, with two points or more, one Set both adds the point and finishes. From two points
// the count becomes 3, so state 2's two-point check does not apply, and AddPointStep finds the
// cursor unmoved on the last point and goes on. Other cases take the base class's way.
void HSplineDrawer::OnSet(int32_t x, int32_t y) {
  if (!m_moved || GetControlCount() < 2 || !CurrentState() || CurrentState() == LastState()) {
    HShapeDrawer::OnSet(x, y);
    return;
  }
  m_moved = false;
  AppendAndDraw(HPoint(x, y));
  // The state sees the same point again and ends the trace.
  CurrentState()->OnSet(*this, x, y);
}

void HSplineDrawer::ShowFinished(bool active) {
  const int32_t n = GetControlCount();
  if (active) {
    for (int32_t i = 0; i < n; ++i) {
      const HPoint p = m_spline.GetControlPoint(i);
      DrawCursorMark(i, p.x, p.y, true);
    }
    return;
  }
  // Without a label the mark of point 0 is left standing, which on a closed curve is then the one
  // sign of where it starts. An open curve gets both end marks drawn again in either case.
  const bool unlabelled = Handler().GetLabel().empty();
  for (int32_t i = unlabelled ? 1 : 0; i < n; ++i) ClearCursorPattern(i);
  if (!m_spline.IsClosed() && n > 0) {
    const HPoint first = m_spline.GetControlPoint(0), last = m_spline.GetControlPoint(n - 1);
    DrawCursorMark(0, first.x, first.y, false);
    DrawCursorMark(n - 1, last.x, last.y, false);
  }
}

std::vector<HPoint> HSplineDrawer::CurvePixels() const {
  std::vector<uint32_t> packed(static_cast<size_t>(m_spline.CountPoints()));
  packed.resize(static_cast<size_t>(m_spline.CollectPoints(packed.data(), static_cast<int32_t>(packed.size()))));
  std::vector<HPoint> all;
  all.reserve(packed.size());
  // Casting each half back to 16 signed bits restores negative coordinates: 0x0002FFFF becomes
  // (-1, 2).
  for (uint32_t v : packed) all.emplace_back(static_cast<int16_t>(v & 0xFFFF), static_cast<int16_t>(v >> 16));
  return all;
}

// Right and bottom are exclusive: with right = 100, a pixel at x = 100 is outside. With no pixels
// drawn the answer is true.
bool HSplineDrawer::IsInside(const HRect& r) const {
  for (HPoint p : CurvePixels())
    if (p.x < r.left || p.x >= r.right || p.y < r.top || p.y >= r.bottom) return false;
  return true;
}

std::unique_ptr<HShapePersistObject> HSplineDrawer::CreatePersistShape() const {
  auto shape = std::make_unique<HPersistSpline>();
  shape->points = m_spline.ControlPoints();
  return shape;
}

void HSplineDrawer::RestoreShape(const HShapePersistObject& shape) {
  const auto* kept = dynamic_cast<const HPersistSpline*>(&shape);
  if (!kept || kept->points.empty()) return;
  // Adding the points one at a time is what draws the segments. They are appended to any already
  // present, so the drawer should be empty. The list is not empty, so n is at least 1 below.
  for (const auto& p : kept->points) {
    const int16_t xy[2] = {RoundSplineCoordinate(p[0]), RoundSplineCoordinate(p[1])};
    m_spline.AddPointAndDraw(xy);
  }
  const int32_t n = GetControlCount();
  const HPoint first = m_spline.GetControlPoint(0), last = m_spline.GetControlPoint(n - 1);
  DrawCursorMark(0, first.x, first.y, false);
  if (!m_spline.IsClosed()) DrawCursorMark(n - 1, last.x, last.y, false);
  DrawLabel(0);
  ExitAllStates();
}

void HSplineFill::GetSpans(const int16_t*& spans, int32_t& count) {
  m_spline.GetFillSpans(spans, count);
}

// Emits the evaluated points, at most 21 a span, not the joined pixels a drawer shows, so
// neighbours may lie more than a pixel apart.
void HSplineFill::GeneratePoints() {
  const std::vector<HPoint>& c = m_spline.Curve();
  for (HPoint p : c) Emit(p.x, p.y);
}

// --- the rulers ------------------------------------------------------------------

HRulerSpline::HRulerSpline(HObject* parent, HRulerView* view, const HRulerStartInfo& request, bool closed)
    : HSingleShapeDrawerRuler(parent, view, request) {
  auto* drawer = new HSplineDrawer(this, Marks(), closed);
  drawer->SetLineStep(0);
  SetNudgeDefault(false);
  Install(drawer);
}

// Refuses a point in one case only: a histogram is asked for and the view's image is not frozen.
bool HRulerSpline::AcceptsSet() { return !Asks(kSplineHistogramMeaning) || !View() || View()->IsImageFrozen(); }

bool HRulerSpline::IsInProgress() const { return SplineDrawer() && SplineDrawer()->GetControlCount() > 1; }

// Area scales with the square of the pixel size and length with the size itself: at 0.1 mm a
// pixel, 500 pixels of area give 5 and a length of 200 gives 20. Two points give an area of 0.
void HRulerSpline::FillResults(std::vector<HRulerValue>& set) {
  const HSplineDrawer* d = SplineDrawer();
  if (!d || d->GetControlCount() <= 1) return;
  const float s = GetMmPerPixel();
  if (Asks(kSplineAreaMeaning)) set.push_back({kSplineAreaMeaning, 2003, static_cast<float>(d->Spline().GetArea()) * s * s});
  if (Asks(kSplineCircMeaning)) set.push_back({kSplineCircMeaning, 3002, static_cast<float>(d->Spline().GetLength()) * s});
}

void HRulerSpline::SendHistogram() {
  const HSplineDrawer* d = SplineDrawer();
  if (!d || d->GetControlCount() < 2 || !Asks(kSplineHistogramMeaning)) return;
  HSplineFill fill(d->Spline());
  SendGreyHistogram(Controller(), fill);
}

// The histogram goes out with the final results, not from FillResults.
void HRulerSpline::FillFinalResults(std::vector<HRulerValue>& set) {
  FillResults(set);
  SendHistogram();
}

void HRulerHistSpline::FillFinalResults(std::vector<HRulerValue>& set) {
  (void)set;
  SendHistogram();
}

HRulerSplineL::HRulerSplineL(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
    : HRulerSpline(parent, view, request, false) {}

// Reports the length alone; the area and circumference meanings are not looked at for this open
// curve.
void HRulerSplineL::FillResults(std::vector<HRulerValue>& set) {
  const HSplineDrawer* d = SplineDrawer();
  if (!d || d->GetControlCount() <= 1 || !Asks(kSplineLengthMeaning)) return;
  set.push_back({kSplineLengthMeaning, 3002, static_cast<float>(d->Spline().GetLength()) * GetMmPerPixel()});
}
