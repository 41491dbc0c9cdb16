#include "zivudid/component/measure/calipers/HSplinePWDrawer.h"

#include <cstdlib>

#include "zivudid/component/measure/calipers/HPersistShapes.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {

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

class HSplinePWDrawerState1 : public HSplinePWDrawerState {
 public:
  HSplinePWDrawerState1() { SetHelpText(Translate("[TB] Second control point")); }
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override {
    HSplinePWDrawer& s = SplineOf(d);
    // The envelope runs left to right from its first point.
    const HPoint first = s.Spline().GetControlPoint(0);
    if (x < first.x) d.MoveCursorTo(first.x, y);
    s.SetMoved(true);
  }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    HSplinePWDrawer& s = SplineOf(d);
    const HPoint first = s.Spline().GetControlPoint(0);
    if (!s.Moved() || HPoint(x, y) == first || x <= first.x) return;
    s.AddPointStep(x, y);
    if (d.IsCurrentState(this)) d.GoToState(Next());
  }
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override {
    HSplinePWDrawer& s = SplineOf(d);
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
    if (s.Moved() && HPoint(x, y) == m_lastSeen) return;
    m_lastSeen = HPoint(x, y);
    s.SetMoved(true);
    const HPoint last = s.Spline().GetControlPoint(s.GetControlCount() - 1);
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
    d.DrawCursorMark(s.GetMaximum() + 1, last.x, last.y, true);
    d.DrawLabel(0);
    for (int32_t i = 1; i <= n - 2; ++i) d.ClearCursorPattern(i);
    d.SetNudgeCursor(true);
  }
  void EnterWithUpdate(HShapeDrawer& d) override {
    HShapeDrawerState::EnterWithUpdate(d);
    d.GoBackToState(Previous());
  }
};

}  // namespace

HSplinePWDrawer::HSplinePWDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks, int32_t maximum)
    : HPWCurveDrawer(handler, marks),
      m_maximum(maximum > 0 && maximum <= kMaxControlPoints ? maximum : kMaxControlPoints),
      m_spline(m_maximum, false) {
  Build();
}

void HSplinePWDrawer::CreatePatterns() {
  AllocShapePatterns(kFirstSegmentPattern + m_maximum);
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
  const int32_t index = AddPoint(p);
  if (index >= 0) RedrawAround(index);
  return index;
}

void HSplinePWDrawer::RedrawAround(int32_t index) {
  if (index <= 1) return;
  DrawSegment(index - 2);
  DrawSegment(index - 1);
}

// A segment as a connected polyline that ends exactly on its last point:
// points within a pixel of the one drawn before, or of the end, are passed.
void HSplinePWDrawer::DrawSegment(int32_t i) {
  if (i < 0 || i >= m_maximum) return;
  const std::vector<HPoint> kept = SegmentPolyline(m_spline, i);
  PutPoints(0, kFirstSegmentPattern + i, PolylinePixels(kept.data(), static_cast<int32_t>(kept.size())));
}

void HSplinePWDrawer::ClearSegment(int32_t i) {
  if (i == -1) {
    for (int32_t k = 0; k < m_maximum; ++k) ClearShapePattern(kFirstSegmentPattern + k);
  } else if (i >= 0 && i < m_maximum) {
    ClearShapePattern(kFirstSegmentPattern + i);
  }
}

int32_t HSplinePWDrawer::RemoveLastPoint() {
  const int32_t n = GetControlCount();
  if (n >= 3) {
    ClearSegment(n - 1);
    ClearSegment(n);
  } else {
    for (int32_t i = 0; i < 3; ++i) ClearSegment(i);
  }
  RedrawAround(n - 1);
  m_spline.RemoveLastControlPoint();
  return n - 1;
}

void HSplinePWDrawer::Preview(int32_t x, int32_t y) {
  if (AddPointAndDraw(HPoint(x, y)) < 0) return;
  NotifyShapeChanged();
  m_spline.RemoveLastControlPoint();
}

void HSplinePWDrawer::AddPointStep(int32_t x, int32_t y) {
  const int32_t n = GetControlCount();
  if (!m_moved && n >= 1 && HPoint(x, y) == m_spline.GetControlPoint(n - 1)) {
    GoToState(CurrentState() ? CurrentState()->Next() : nullptr);
    return;
  }
  if (AddPointAndDraw(HPoint(x, y)) < 0) return;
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

std::vector<HPoint> HSplinePWDrawer::SegmentPixels() const {
  std::vector<HPoint> all;
  for (int32_t i = 0; i < m_maximum; ++i) {
    const std::vector<HPoint> seg = ShapePoints(kFirstSegmentPattern + i);
    all.insert(all.end(), seg.begin(), seg.end());
  }
  return all;
}

int32_t HSplinePWDrawer::GetTracePointCount() const { return static_cast<int32_t>(SegmentPixels().size()); }

void HSplinePWDrawer::GetTracePoints(int16_t* xs, int16_t* ys) const {
  const std::vector<HPoint> all = SegmentPixels();
  for (size_t i = 0; i < all.size(); ++i) {
    xs[i] = all[i].x;
    ys[i] = all[i].y;
  }
}

std::unique_ptr<HShapePersistObject> HSplinePWDrawer::CreatePersistShape() const {
  auto shape = std::make_unique<HPersistSpline>();
  shape->points = m_spline.ControlPoints();
  return shape;
}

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
