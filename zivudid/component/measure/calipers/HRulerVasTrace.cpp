/*
 * Measures between two rows of points by running a three-step drawer and then reading its band.
 * While the first state is current the whole band follows the cursor; the second bends single
 * points of it; the third shows the finished band with its label. The states keep no data: the
 * band and the dragging flag live in the drawer, and each step changes the band first and then
 * redraws it from its points. FillResults reads those same points, first half against second half,
 * so the order of the points in the band must be kept.
 */
#include "zivudid/component/measure/calipers/HRulerVasTrace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <utility>

#include "zivudid/framework/commontool/HErose.h"

namespace {

// The first three codes name a result and are also what Asks is given; the last is the unit code
// stored with each of them.
constexpr int32_t kVasMinMeaning = 0, kVasMaxMeaning = 1, kVasMeanMeaning = 15, kVasMillimetreUnit = 3002;

// The cast is unchecked. It holds because these states are added in HVasTraceDrawer::CreateStates
// and so run on that drawer.
HVasTraceDrawer& VasOf(HShapeDrawer& d) { return static_cast<HVasTraceDrawer&>(d); }

void ClearVasMarks(HShapeDrawer& d) {
  d.ClearShapePattern(-1);
  d.ClearTextPattern(-1);
  d.ClearCursorPattern(-1);
}

class HVasTraceState0 : public HShapeDrawerState {
 public:
  // Reset comes before MoveTo, so a restart drops earlier edits and the straight band appears at
  // the last cursor position.
  void Enter(HShapeDrawer& d) override {
    VasOf(d).Band().Reset();
    d.NotifyShapeChanged();
    const HPoint at = d.GetLastPosition();
    VasOf(d).Band().MoveTo(at.x, at.y);
    VasOf(d).DrawContour();
    HShapeDrawerState::Enter(d);
  }
  // Reached by stepping back from the second state: the old outline and label go, and points
  // dragged there are lost with the Reset.
  void EnterWithUpdate(HShapeDrawer& d) override {
    ClearVasMarks(d);
    VasOf(d).Band().Reset();
    const HPoint at = d.GetLastPosition();
    VasOf(d).Band().MoveTo(at.x, at.y);
    VasOf(d).DrawContour();
    d.NotifyShapeChanged();
    HShapeDrawerState::EnterWithUpdate(d);
  }
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override {
    ClearVasMarks(d);
    VasOf(d).Band().MoveTo(x, y);
    VasOf(d).DrawContour();
    d.NotifyShapeChanged();
  }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    // This wipes the outline too; the next state's Enter draws it again.
    ClearVasMarks(d);
    VasOf(d).Band().OnContourEdited();
    d.DrawCursorMark(0, x, y, false);
    d.NotifyShapeChanged();
    d.GoToState(Next());
  }
};

// The band stands where it was put down: entering draws it.
class HVasBandShownState : public HShapeDrawerState {
 public:
  void Enter(HShapeDrawer& d) override {
    // Text patterns are left alone here, because the label drawn just before the last state is
    // entered has to survive.
    d.ClearCursorPattern(-1);
    VasOf(d).DrawContour();
    d.NotifyShapeChanged();
    HShapeDrawerState::Enter(d);
  }
};

class HVasTraceState1 : public HVasBandShownState {
 public:
  // Coming back from the end, the outline is still in its pattern, so the label alone is removed.
  // Dragging is switched off so that a move does not pull points until the next [Set].
  void EnterWithUpdate(HShapeDrawer& d) override {
    d.ClearTextPattern(-1);
    d.NotifyShapeChanged();
    VasOf(d).SetDragging(false);
    HShapeDrawerState::EnterWithUpdate(d);
  }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    HVasTraceDrawer& v = VasOf(d);
    HPoint p;
    // The same press either grabs or finishes: with a band point in reach it starts a drag,
    // otherwise it labels the band at its centre and goes on.
    if (v.FindNearContourPoint(HPoint(x, y), p)) {
      v.SetDragging(true);
      Pull(v, p, x, y);
      return;
    }
    const HBorderContour& c = v.Band().Contour();
    d.DrawLabelAt(0, c.centreX, c.centreY);
    d.NotifyShapeChanged();
    d.GoToState(Next());
  }
  void OnSetUp(HShapeDrawer& d, int32_t, int32_t) override { VasOf(d).SetDragging(false); }
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override {
    HVasTraceDrawer& v = VasOf(d);
    HPoint p;
    // The point is looked up afresh on each move, so a sweep pulls one point after another. With a
    // drag at (440, 470) and the cursor going to (443, 468), the untouched point (443, 480) wins
    // with dx 0 and is put at (443, 468). If no point is in reach the band is just redrawn and the
    // drag stays on.
    if (v.IsDragging() && v.FindNearContourPoint(HPoint(x, y), p)) {
      Pull(v, p, x, y);
      return;
    }
    ClearVasMarks(d);
    v.DrawContour();
  }
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override { d.GoBackToState(Previous()); }

 private:
  static void Pull(HVasTraceDrawer& v, HPoint p, int32_t x, int32_t y) {
    v.ReplaceContourPoint(p, HPoint(x, y));
    ClearVasMarks(v);
    v.DrawContour();
    v.NotifyShapeChanged();
  }
};

class HVasTraceState2 : public HVasBandShownState {
 public:
  // This is the last state, so Next() is null: the drawer is left without a current state and
  // reports that it is finished.
  void OnSet(HShapeDrawer& d, int32_t, int32_t) override { d.GoToState(Next()); }
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override {
    d.ClearTextPattern(-1);
    d.NotifyShapeChanged();
    d.GoBackToState(Previous());
  }
};

}  // namespace

// With 280 points and height 40 the upper row runs from (430, 480) to (569, 480) and the lower
// from (569, 520) back to (430, 520). Running the second row backwards makes the list a closed
// outline without crossing lines.
void HVasBandContour::Reset() {
  const int32_t n = kPoints, h = kBandHeight;
  m_contour.points.assign(static_cast<size_t>(n), HBorderPoint{});
  m_contour.centreX = m_contour.centreY = 500;
  for (int32_t k = 0; k < n / 2; ++k) m_contour.points[static_cast<size_t>(k)] = {500 + k - n / 4, 500 - h / 2, 1};
  for (int32_t m = 0; m < n - n / 2; ++m)
    m_contour.points[static_cast<size_t>(n / 2 + m)] = {500 + n / 4 - 1 - m, 500 + h / 2, 1};
}

// Moves by the difference from the stored centre, so dragged points keep their offsets and
// repeated calls do not add up.
void HVasBandContour::MoveTo(int32_t x, int32_t y) {
  const int32_t dx = x - m_contour.centreX, dy = y - m_contour.centreY;
  for (HBorderPoint& p : m_contour.points) p.x += dx, p.y += dy;
  m_contour.centreX = x;
  m_contour.centreY = y;
}

HVasTraceDrawer::HVasTraceDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks, int32_t phase)
    : HShapeDrawer(handler, marks), m_band(phase) {
  // Build calls virtual methods that are pure in the base, so it has to run here and not in the
  // base constructor.
  Build();
}

void HVasTraceDrawer::CreatePatterns() {
  AllocShapePatterns(1);
  AllocTextPatterns(1);
  AllocCursorPatterns(30);
}

void HVasTraceDrawer::CreateStates() {
  AddState(new HVasTraceState0);
  AddState(new HVasTraceState1);
  AddState(new HVasTraceState2);
}

void HVasTraceDrawer::DrawContour() {
  const std::vector<HBorderPoint>& entries = m_band.Contour().points;
  if (entries.empty()) return;
  HErose outline(1024, 256);
  // Points dragged onto the same pixel are added once. The first point is in the set already, so
  // closing the outline needs the separate call after the loop.
  std::set<std::pair<int32_t, int32_t>> added;
  for (const HBorderPoint& p : entries)
    if (added.insert({p.x, p.y}).second) outline.AddPoint(nullptr, static_cast<int16_t>(p.x), static_cast<int16_t>(p.y), false);
  outline.AddPoint(nullptr, static_cast<int16_t>(entries[0].x), static_cast<int16_t>(entries[0].y), false);
  UVectorExport sink;
  outline.Export(&sink, 6);
  PutPoints(0, 0, sink.points);
}

bool HVasTraceDrawer::FindNearContourPoint(HPoint cursor, HPoint& out) const {
  const HBorderPoint* best = nullptr;
  for (const HBorderPoint& p : m_band.Contour().points) {
    if (!p.valid) continue;
    const int32_t dx = std::abs(p.x - cursor.x), dy = std::abs(p.y - cursor.y);
    // The distance across decides and the distance along breaks ties. For a new band centred at
    // (500, 500) and a cursor at (500, 510), (500, 480) and (500, 520) both have dx 0, and the
    // lower one wins with 10 against 30.
    if (!best || dx < std::abs(best->x - cursor.x) ||
        (dx == std::abs(best->x - cursor.x) && dy < std::abs(best->y - cursor.y)))
      best = &p;
  }
  // The reach is tested on the winner alone; no other point is tried when it fails.
  if (!best || std::abs(best->x - cursor.x) >= 10 || std::abs(best->y - cursor.y) >= 45) return false;
  out = HPoint(best->x, best->y);
  return true;
}

// Needs the exact coordinates FindNearContourPoint gave. Where several points share them, the
// first in the list moves and the rest stay.
void HVasTraceDrawer::ReplaceContourPoint(HPoint from, HPoint to) {
  for (HBorderPoint& p : m_band.Contour().points)
    if (p.valid && p.x == from.x && p.y == from.y) {
      p.x = to.x;
      p.y = to.y;
      m_band.OnContourEdited();
      return;
    }
}

float HVasTraceDrawer::NearestWallDistance(HPoint p) const {
  const std::vector<HBorderPoint>& e = m_band.Contour().points;
  float best = 10000.0f;
  // The second wall is the second half of the list. Distances go to its points, not to the lines
  // between them.
  for (size_t i = e.size() / 2; i < e.size(); ++i)
    best = std::min(best, static_cast<float>(std::hypot(e[i].x - p.x, e[i].y - p.y)));
  return best;
}

HRulerVasTrace::HRulerVasTrace(HObject* parent, HRulerView* view, const HRulerStartInfo& request, int32_t phase)
    : HSingleShapeDrawerRuler(parent, view, request) {
  SetNudgeDefault(false);
  auto* drawer = new HVasTraceDrawer(this, Marks(), phase);
  drawer->SetDashPattern(8, 7, 1);
  Install(drawer);
}

void HRulerVasTrace::FillResults(std::vector<HRulerValue>& set) {
  const auto* drawer = static_cast<const HVasTraceDrawer*>(GetDrawer());
  if (!drawer) return;
  const std::vector<HBorderPoint>& e = drawer->Band().Contour().points;
  const size_t half = e.size() / 2;
  // Fewer than two entries: no first wall, nothing to measure.
  if (half == 0) return;
  const float s = GetMmPerPixel();
  float dmin = 0, dmax = 0, sum = 0;
  // A new band gives 40 pixels for each of the 140 upper points. Pulling one from (500, 480) to
  // (500, 470) makes the largest 50, leaves the smallest at 40 and gives a mean of (139 * 40 + 50)
  // / 140, about 40.07. The first point seeds both extremes.
  for (size_t i = 0; i < half; ++i) {
    const float d = drawer->NearestWallDistance(HPoint(e[i].x, e[i].y));
    dmin = i == 0 ? d : std::min(dmin, d);
    dmax = i == 0 ? d : std::max(dmax, d);
    sum += d;
  }
  // The distances stay in pixels up to here and are scaled once, as each requested value is
  // stored.
  if (Asks(kVasMinMeaning)) set.push_back({kVasMinMeaning, kVasMillimetreUnit, dmin * s});
  if (Asks(kVasMaxMeaning)) set.push_back({kVasMaxMeaning, kVasMillimetreUnit, dmax * s});
  if (Asks(kVasMeanMeaning)) set.push_back({kVasMeanMeaning, kVasMillimetreUnit, sum / static_cast<float>(half) * s});
}
