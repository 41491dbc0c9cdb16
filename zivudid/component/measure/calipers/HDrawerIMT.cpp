/*
 * Runs a two-point wall measurement in which a rotatable gauge sets the direction and the second
 * point is held to the gauge's cross line. In the first state the trackball and knob move the
 * gauge; FixFirstPoint then freezes its cross line as axisLine, hides the gauge and draws ticks
 * and side lines instead. In the second state SlideSecondPoint projects each cursor position onto
 * axisLine and rebuilds what depends on the second point. The gauge's centre and angle must
 * therefore be current before FixFirstPoint derives anything from them.
 */
#include "zivudid/component/measure/calipers/HDrawerIMT.h"

#include <cmath>

namespace {

constexpr float kImtDegree = 3.1415926f / 180.0f;

HDrawerIMT& ImtOf(HShapeDrawer& d) { return static_cast<HDrawerIMT&>(d); }

// Right and bottom are exclusive, so a point on those edges counts as outside.
bool Inside(HPoint p, const HRect& r) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// The gauge follows the trackball and the knob until the first point: this
// step alone holds the knob, the later ones leave it to others.
class HDrawerIMTState0 : public HTwoAnchorDrawerState {
 public:
  HDrawerIMTState0() { SetHelpText("[TB] Position;[Knob] Direction"); }
  void OnEnter(HShapeDrawer& d) override { AcquireEncoders(d); }
  void OnExit() override { ReleaseEncoders(); }
  void Enter(HShapeDrawer& d) override {
    HDrawerIMT& m = ImtOf(d);
    m.SetCursorPlaced(true);
    m.FitCursorToImage();
    // FitCursorToImage may have replaced the gauge by one with the constructor's lengths, 180 and
    // 750, so the lengths must be set after it.
    m.Cursor().SetLengths(180, 1500);
    m.ShowCursor(true);
    HShapeDrawerState::Enter(d);
  }
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override {
    HDrawerIMT& m = ImtOf(d);
    m.Cursor().SetCentre(x, y);
    m.ShowCursor(true);
  }
  void OnKnob(HShapeDrawer& d, int32_t n) override {
    HDrawerIMT& m = ImtOf(d);
    m.Cursor().Rotate(n);
    m.ShowCursor(true);
  }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    ImtOf(d).FixFirstPoint(x, y);
    d.NotifyShapeChanged();
    d.GoToState(Next());
  }
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override {
    HDrawerIMT& m = ImtOf(d);
    m.ShowCursor(false);
    m.SetCursorPlaced(false);
    d.GoBackToState(nullptr);
  }
  void EnterWithUpdate(HShapeDrawer& d) override {
    HDrawerIMT& m = ImtOf(d);
    // OnExit released the knob when the step was left, so it is acquired again here.
    OnEnter(d);
    d.MoveCursorTo(m.FirstPoint().x, m.FirstPoint().y);
    // With the flag cleared, RedrawMarks leaves out the ticks and side lines while the gauge is
    // moved again.
    m.SetCursorPlaced(false);
    m.ShowCursor(true);
    d.NotifyShapeChanged();
  }
};

// The second point slides along the cross line.
class HDrawerIMTState1 : public HTwoAnchorDrawerState {
 public:
  HDrawerIMTState1() { SetHelpText("[Set] End point"); }
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override {
    HDrawerIMT& m = ImtOf(d);
    m.SlideSecondPoint(x, y);
    m.DrawShapes();
    // The cursor is put back on the cross line, so the next motion starts from the measured point
    // and sideways drift does not build up.
    d.MoveCursorTo(m.SecondPoint().x, m.SecondPoint().y);
    d.NotifyShapeChanged();
  }
  // The pressed position is not used: the second point stays where the last slide or FixFirstPoint
  // put it.
  void OnSet(HShapeDrawer& d, int32_t, int32_t) override {
    d.NotifyShapeChanged();
    d.GoToState(Next());
  }
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override {
    for (int32_t i = 0; i < 4; ++i) d.ClearShapePattern(i);
    d.ClearTextPattern(0);
    ImtOf(d).ShowCursor(false);
    d.GoBackToState(Previous());
  }
  void EnterWithUpdate(HShapeDrawer& d) override {
    const HPoint second = ImtOf(d).SecondPoint();
    d.MoveCursorTo(second.x, second.y);
  }
};

}  // namespace

HLine HIMTCursor::GetPerpendicularLine() const {
  return HLine(BorderPoint(m_centre, m_angle + 90, m_region), BorderPoint(m_centre, m_angle + 270, m_region));
}

std::vector<HPoint> HIMTCursor::Points() const {
  UVectorExport sink;
  HLine first(m_first), second(m_second);
  first.ExportFiltered(&sink, 8, 7, 1);
  second.ExportFiltered(&sink, 8, 7, 1);
  const float length = m_first.Length();
  // A line without length has no direction; returning here avoids a division by zero.
  if (length <= 0) return sink.points;
  // Ticks across the long line, 16 pixels, every centimetre and between.
  const float ux = static_cast<float>(m_first.End().x - m_first.Start().x) / length;
  const float uy = static_cast<float>(m_first.End().y - m_first.Start().y) / length;
  const HImtGraduation g = ImtGraduation(m_scale);
  auto tick = [&](float d) {
    const float px = m_centre.x + ux * d, py = m_centre.y + uy * d;
    const int32_t ox = static_cast<int32_t>(std::lround(std::fabs(uy) * 8.0f));
    const int32_t oy = static_cast<int32_t>(std::lround(std::fabs(ux) * 8.0f));
    const auto x = static_cast<int32_t>(std::lround(px)), y = static_cast<int32_t>(std::lround(py));
    HLine t(x - ox, y - oy, x + ox, y + oy);
    t.Export(&sink, 0);
  };
  // Each listed distance, in pixels, is drawn on both sides of the centre.
  for (const std::vector<float>* list : {&g.longTicks, &g.shortTicks})
    for (float d : *list) {
      tick(d);
      tick(-d);
    }
  return sink.points;
}

// The gauge starts with an empty region; FitCursorToImage gives it the real one later.
HDrawerIMT::HDrawerIMT(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks, int32_t kind, float mmPerPixel)
    : HTwoAnchorDrawer(handler, marks), m_kind(kind), m_scale(mmPerPixel), imtCursor(HRect(), mmPerPixel) {
  (void)m_kind;
  Build();
  SetLineStep(0);
}

void HDrawerIMT::CreatePatterns() {
  AllocShapePatterns(5);
  AllocTextPatterns(1);
}

void HDrawerIMT::CreateStates() {
  AddState(new HDrawerIMTState0);
  AddState(new HDrawerIMTState1);
  AddState(new HTwoAnchorDrawerState2);
}

void HDrawerIMT::ShowCursor(bool shown) {
  // The state is remembered so that PlaceCursor redraws a visible gauge but does not bring up a
  // hidden one.
  m_shown = shown;
  ClearShapePattern(kGaugePattern);
  if (shown) PutPoints(0, kGaugePattern, imtCursor.Points());
}

void HDrawerIMT::FitCursorToImage() {
  if (m_cursorRegion == GetImageRegion()) return;
  m_cursorRegion = GetImageRegion();
  // Centre and angle are saved because the assignment below replaces the whole gauge; its lines
  // are then worked out for the new border.
  const HPoint centre = imtCursor.GetCentre();
  const int32_t angle = imtCursor.GetAngle();
  imtCursor = HIMTCursor(m_cursorRegion, m_scale);
  imtCursor.SetAngleAndCentre(angle, centre.x, centre.y);
  imtCursor.ComputeLines();
}

void HDrawerIMT::PlaceCursor(int32_t angle, HPoint p) {
  FitCursorToImage();
  imtCursor.SetAngleAndCentre(angle, p.x, p.y);
  MoveCursorTo(p.x, p.y);
  if (m_shown) ShowCursor(true);
}

// Steps d pixels from the first point along the cross line, so m_firstPoint and the gauge's angle
// must be set before. Upright and level directions are handled without reading the line: gauge
// angle 90 gives k = 0, and d = 10 moves x by 10. Angle 0 gives k = 90, and a positive d goes up
// the screen. Slanted directions use the second line's unit vector.
HPoint HDrawerIMT::PointAlongAxis(float d) const {
  const int32_t a = imtCursor.GetAngle();
  const int32_t k = ((360 - a) % 360 + 90) % 360;
  const HPoint o = m_firstPoint;
  if (k == 90) return HPoint(o.x, o.y + static_cast<int32_t>(0.5f - d));
  if (k == 0) return HPoint(o.x + static_cast<int32_t>(d + 0.5f), o.y);
  if (k == 180) return HPoint(o.x + static_cast<int32_t>(0.5f - d), o.y);
  if (k == 270) return HPoint(o.x, o.y + static_cast<int32_t>(d + 0.5f));
  const HLine& second = imtCursor.GetSecondLine();
  const float length = second.Length();
  if (length <= 0) return o;
  const float ux = static_cast<float>(second.End().x - second.Start().x) / length;
  const float uy = static_cast<float>(second.End().y - second.Start().y) / length;
  return HPoint(o.x + static_cast<int32_t>(ux * d + 0.5f), o.y - static_cast<int32_t>(-uy * d + 0.5f));
}

// A tick reaches 10 pixels to either side of p, parallel to the gauge's long line. Gauge angle 90
// arrives as b = 0 and gives an upright tick; angle 0 arrives as -90, matches no fixed case and
// takes the direction from the first line.
HLine HDrawerIMT::MakeTick(HPoint p, int32_t b) const {
  if (b == 0 || b == 180 || b == 360) return HLine(p.x, p.y + 10, p.x, p.y - 10);
  if (b == 90 || b == 270) return HLine(p.x + 10, p.y, p.x - 10, p.y);
  const HLine& first = imtCursor.GetFirstLine();
  const float length = first.Length();
  if (length <= 0) return HLine(p, p);
  const float ux = static_cast<float>(first.End().x - first.Start().x) / length;
  const float uy = static_cast<float>(first.End().y - first.Start().y) / length;
  return HLine(static_cast<int32_t>(p.x + 10 * ux + 0.5f), static_cast<int32_t>(p.y + 10 * uy + 0.5f),
               static_cast<int32_t>(p.x - 10 * ux + 0.5f), static_cast<int32_t>(p.y - 10 * uy + 0.5f));
}

// Shifts the line without turning or stretching it: (0, 10) to (0, -10) moved to (50, 60) becomes
// (50, 70) to (50, 50).
HLine HDrawerIMT::MoveLineTo(const HLine& line, HPoint p) {
  const HPoint mid = line.MidPoint();
  return line + (p - mid);
}

// Each side line runs from its point outwards to the axis end on its own side, leaving the gap
// between the points free. On an upright axis from y 0 to 400 with points at 100 and 150, they run
// 100 to 0 and 150 to 400. If the second point slides to 80, the ends swap: 100 to 400 and 80 to
// 0.
void HDrawerIMT::BuildSideLines() {
  const HPoint a = axisLine.Start(), b = axisLine.End();
  HPoint nearEnd, farEnd;
  bool firstBefore;
  if (a.y == b.y) {
    nearEnd = a.x < b.x ? a : b;
    farEnd = a.x < b.x ? b : a;
    firstBefore = m_firstPoint.x < m_secondPoint.x;
  } else {
    nearEnd = a.y < b.y ? a : b;
    farEnd = a.y < b.y ? b : a;
    firstBefore = m_firstPoint.y < m_secondPoint.y;
  }
  m_firstSide = HLine(m_firstPoint, firstBefore ? nearEnd : farEnd);
  m_secondSide = HLine(m_secondPoint, firstBefore ? farEnd : nearEnd);
}

void HDrawerIMT::SlideSecondPoint(int32_t x, int32_t y) {
  // A copy of the first tick is laid through the cursor, and its crossing with the axis is the new
  // point. With an upright axis at x = 200, a cursor at (230, 150) gives (200, 150).
  const HLine moved = MoveLineTo(m_firstTick, HPoint(x, y));
  m_secondPoint = moved.Intersection(axisLine);
  SetAnchor(1, m_secondPoint);
  m_secondTick = MoveLineTo(m_secondTick, m_secondPoint);
  BuildSideLines();
}

void HDrawerIMT::FixFirstPoint(int32_t x, int32_t y) {
  imtCursor.SetCentre(x, y);
  ShowCursor(false);
  cursorPlaced = true;
  m_firstPoint = HPoint(x, y);
  SetAnchor(0, m_firstPoint);
  axisLine = imtCursor.GetPerpendicularLine();
  const HRect& r = GetImageRegion();
  // The second point starts 10 pixels along the axis, or on the other side if that leaves the
  // image. If both are outside it falls on the first point, and RedrawMarks then draws nothing
  // until the two differ.
  m_secondPoint = PointAlongAxis(10.0f);
  if (!Inside(m_secondPoint, r)) m_secondPoint = PointAlongAxis(-10.0f);
  if (!Inside(m_secondPoint, r)) m_secondPoint = PointAlongAxis(0.0f);
  SetAnchor(1, m_secondPoint);
  MoveCursorTo(m_secondPoint.x, m_secondPoint.y);
  const HLine tick = MakeTick(m_firstPoint, imtCursor.GetAngle() - 90);
  // One tick serves both points, which keeps the two parallel; SlideSecondPoint relies on the
  // first one's direction.
  m_firstTick = MoveLineTo(tick, m_firstPoint);
  m_secondTick = MoveLineTo(tick, m_secondPoint);
  BuildSideLines();
  DrawShapes();
}

void HDrawerIMT::DrawShapes() {
  HLine* shapes[4] = {&m_firstTick, &m_firstSide, &m_secondTick, &m_secondSide};
  for (int32_t i = 0; i < 4; ++i) {
    // Each pattern is cleared before drawing so that the shape's previous position does not
    // remain.
    ClearShapePattern(i);
    DrawShape(*shapes[i], i, true);
  }
}

void HDrawerIMT::RedrawMarks(bool inactive) {
  (void)inactive;
  if (cursorPlaced && !(m_firstPoint == m_secondPoint)) DrawShapes();
}
