/*
 * Lets the user set up to five points along a measuring axis, draws a tick through each and
 * reports the gaps between them. The state classes turn pointer, knob and button events into steps
 * of the drawer, which holds the geometry. The first point has to come first, since it fixes the
 * axis that later points slide along; finishing sorts the points and redraws them. During a move
 * the candidate point sits in the list just long enough for the handler to be notified, and the
 * ruler computes from that same list. The starting direction is one program-wide variable shared
 * by the drawers.
 */
#include "zivudid/component/measure/calipers/HParallelDrawer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "zivudid/component/measure/calipers/HPersistShapes.h"
#include "zivudid/peripheral/file/HDataSet.h"

namespace {

constexpr int32_t kGapUnit = 3002;

// The direction the next drawing starts with: one for the whole program, as
// the knob left it.
int16_t g_lastDirection = 0;

int32_t Round(double v) { return static_cast<int32_t>(std::lround(v)); }

float Distance(HPoint a, HPoint b) {
  return std::hypot(static_cast<float>(a.x - b.x), static_cast<float>(a.y - b.y));
}

// The right and bottom edges are outside, which is why Finish limits the cross centre to right - 1
// and bottom - 1.
bool Inside(const HRect& r, HPoint p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// The cast is unchecked: these states may be added only to an HParallelDrawer, as CreateStates
// does.
HParallelDrawer& ParallelOf(HShapeDrawer& d) { return static_cast<HParallelDrawer&>(d); }

// Direction and first point.
class HParallelDrawerState0 : public HShapeDrawerState {
 public:
  HParallelDrawerState0() { SetHelpText("[Set] First point"); }
  void EnterWithUpdate(HShapeDrawer& d) override {
    ParallelOf(d).ShowCross(true);
    HShapeDrawerState::EnterWithUpdate(d);
  }
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override { ParallelOf(d).MoveCross(x, y); }
  void OnKnob(HShapeDrawer& d, int32_t delta) override {
    if (delta != 0) ParallelOf(d).Turn(delta);
  }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    ParallelOf(d).SetFirstPoint(x, y);
    d.GoToState(Next());
  }
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override { d.GoBackToState(Previous()); }
};

// Every later point: it slides along the axis with the pointer.
class HParallelDrawerState : public HShapeDrawerState {
 public:
  explicit HParallelDrawerState(const char* key) { SetHelpTextKey(key, "[Set] Next point;[Change] Switch"); }
  bool IsPassThrough() const override { return true; }
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override { ParallelOf(d).MoveOnAxis(x, y); }
  // The drawing ends at the maximum, or earlier on a second press at the same spot without a move,
  // which AddPoint reports as false.
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    HParallelDrawer& p = ParallelOf(d);
    if (!p.AddPoint(x, y, true) || p.GetPointCount() >= p.GetMaximum()) d.GoToState(Next());
  }
  void OnChange(HShapeDrawer& d) override { ParallelOf(d).SwitchPoint(); }
  // Leaves this state once no more than the first point remains: from three points, one press
  // leaves two and stays here, the next leaves one and goes back. The handler is told last, so it
  // sees the shortened list.
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override {
    HParallelDrawer& p = ParallelOf(d);
    if (!p.TakeBackPoint() || p.GetPointCount() <= 1) d.GoBackToState(Previous());
    d.NotifyShapeChanged();
  }
};

// The second point: always taken, even on the first (a gap of nothing).
class HParallelDrawerState1 : public HParallelDrawerState {
 public:
  HParallelDrawerState1() : HParallelDrawerState("HParallelDrawerState1 Switch") {}
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    HParallelDrawer& p = ParallelOf(d);
    p.AddPoint(x, y, false);
    d.GoToState(p.GetPointCount() >= p.GetMaximum() ? d.LastState() : Next());
  }
  void OnChange(HShapeDrawer&) override {}
  // With just the first point set, the base step empties the list and goes back. Clearing comes
  // before it because TakeBackPoint draws the cross line again through MoveCross.
  void OnBack(HShapeDrawer& d, int32_t x, int32_t y) override {
    ParallelOf(d).ClearAll();
    HParallelDrawerState::OnBack(d, x, y);
  }
};

class HParallelDrawerState3 : public HParallelDrawerState {
 public:
  HParallelDrawerState3() : HParallelDrawerState("HParallelDrawerState Switch") {}
  bool IsPassThrough() const override { return false; }
  void Enter(HShapeDrawer& d) override {
    // Runs before the base Enter, so the points are sorted and m_finish is set by the time the
    // base class acts.
    ParallelOf(d).Finish();
    HShapeDrawerState::Enter(d);
  }
  void EnterWithUpdate(HShapeDrawer& d) override { d.GoBackToState(Previous()); }
  void OnSet(HShapeDrawer&, int32_t, int32_t) override {}
};

}  // namespace

// --- the record --------------------------------------------------------------

namespace {

bool AddPoint(HGroupElement* group, int32_t tag, HPoint p) {
  const std::array<uint8_t, 4> b = EncodePersistPoint(p);
  return AddIntTagValue(b.data(), 4, tag, group);
}

bool ReadFour(HGroupElement* group, int32_t tag, uint8_t* b) { return ReadPersistValue(group, tag, b, 4); }

}  // namespace

// The group is attached to the parent before its values are written, so a failed write returns
// false but leaves a partly filled group there. Three points take tags 3, 4 and 5.
bool HPersistParallel::WriteTo(HElement* parent, int32_t tag) const {
  HGroupElement* group = AddPersistGroup(parent, tag);
  if (!group) return false;
  bool ok = AddPoint(group, 0, first);
  // The call stands before && ok, so the remaining values are still tried after one has failed.
  ok = AddPoint(group, 1, finish) && ok;
  const auto n = static_cast<uint32_t>(points.size());
  const uint8_t count[4] = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
                            static_cast<uint8_t>(n >> 24)};
  ok = AddIntTagValue(count, 4, 2, group) && ok;
  for (size_t i = 0; i < points.size(); ++i) ok = AddPoint(group, static_cast<int32_t>(i) + 3, points[i]) && ok;
  return ok;
}

// A missing group counts as success and leaves the members as they were.
bool HPersistParallel::ReadFrom(HElement* parent, int32_t tag) {
  HGroupElement* group = FindIntTagGroup(parent, tag);
  if (!group) return true;
  uint8_t b[4];
  if (!ReadFour(group, 0, b)) return false;
  const HPoint readFirst = DecodePersistPoint(b);
  if (!ReadFour(group, 1, b)) return false;
  const HPoint readFinish = DecodePersistPoint(b);
  int32_t count = 0;
  // The count may be absent, which means no points, but if present it must be a four-byte value.
  if (group->FindChild(HIntIDTag(2))) {
    if (!ReadFour(group, 2, b)) return false;
    // The bytes are widened to unsigned first, since b[3] << 24 in int could run into the sign
    // bit. FF FF FF FF becomes -1 and fails the range check.
    count = static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                 static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
  }
  if (count < 0 || count > kMaxPoints) return false;
  // Into a temporary first: the lines are taken whole or not at all.
  std::vector<HPoint> read;
  for (int32_t i = 0; i < count; ++i) {
    if (!ReadFour(group, i + 3, b)) return false;
    read.push_back(DecodePersistPoint(b));
  }
  first = readFirst;
  finish = readFinish;
  points = std::move(read);
  return true;
}

// --- geometry ------------------------------------------------------------------

HLine ParallelGeometry::PerpendicularTick(const HLine& reference, HPoint p, int32_t l) {
  const int32_t dx = reference.End().x - reference.Start().x, dy = reference.End().y - reference.Start().y;
  const double half = l / 2.0;
  // An upright reference gives a level tick: p = (100, 50) with l = 16 gives (92, 50) to (108,
  // 50). A reference of no length also ends here, so the division below has no zero dx.
  if (dx == 0) return HLine(HPoint(Round(p.x - half), p.y), HPoint(Round(p.x + half), p.y));
  if (dy == 0) return HLine(HPoint(p.x, Round(p.y - half)), HPoint(p.x, Round(p.y + half)));
  const double k = static_cast<double>(dy) / dx;
  // Cosine and sine of the line's angle, s taking the sign of k, so (-s, c) is the unit vector
  // across the line.
  const double c = 1.0 / std::sqrt(k * k + 1.0), s = c * k;
  HPoint start, end;
  // Both branches begin at the left end. For slope 1, p = (100, 100) and l = 16, c = s = 0.707 and
  // the tick runs from (94, 106) to (105, 95).
  if (k > 0) {
    start = HPoint(Round(p.x - s * half), Round(p.y + c * half));
    end = HPoint(Round(start.x + s * l), Round(start.y - c * l));
  } else {
    start = HPoint(Round(p.x + s * half), Round(p.y - c * half));
    end = HPoint(Round(start.x - s * l), Round(start.y + c * l));
  }
  return HLine(start, end);
}

HPoint ParallelGeometry::PointAlongAxis(const HLine& line, HPoint from, float d) {
  const HPoint s = line.Start(), e = line.End();
  if (s.x == e.x) return HPoint(from.x, s.y < e.y ? Round(from.y - d) : Round(from.y + d));
  if (s.y == e.y) return HPoint(s.x < e.x ? Round(from.x - d) : Round(from.x + d), from.y);
  const double k = static_cast<double>(e.y - s.y) / (e.x - s.x);
  const double r = 1.0 / std::sqrt(k * k + 1.0);
  const double sigma = s.x < e.x ? -1.0 : 1.0;
  // The coordinate that changes more is rounded first and the other derived from it, so the slope
  // does not magnify the rounding. On the line (0, 0) to (100, 50), going d = 10 from its end: x =
  // 91.06 becomes 91, then y = 45.5 becomes 46.
  if (std::fabs(k) <= 1.0) {
    const int32_t x = Round(from.x + sigma * r * d);
    return HPoint(x, Round((x - from.x) * k + from.y));
  }
  const int32_t y = Round(from.y + sigma * r * k * d);
  return HPoint(Round((y - from.y) / k + from.x), y);
}

// Only one coordinate is compared: with start (0, 0) and end (100, 50), p = (80, 200) gives (-100)
// * (-20) > 0, so it counts. A point level with the end, or a line of no length, gives zero and so
// false.
bool ParallelGeometry::IsOnAxisSide(const HLine& line, HPoint p) {
  const HPoint s = line.Start(), e = line.End();
  const bool byY = s.x == e.x || (s.y != e.y && std::abs(s.y - e.y) > std::abs(s.x - e.x));
  return byY ? (s.y - e.y) * (p.y - e.y) > 0 : (s.x - e.x) * (p.x - e.x) > 0;
}

// The first point has distance zero and stays in front: x values 100, 130, 110 become 100, 110,
// 130. The distance has no sign, so points on opposite sides of the first one are ordered
// together.
void ParallelGeometry::SortAlongAxis(std::vector<HPoint>& points) {
  if (points.size() < 2) return;
  const HPoint p0 = points[0];
  const bool byX = std::abs(points[1].x - p0.x) > std::abs(points[1].y - p0.y);
  std::stable_sort(points.begin(), points.end(), [p0, byX](HPoint a, HPoint b) {
    return byX ? std::abs(a.x - p0.x) < std::abs(b.x - p0.x) : std::abs(a.y - p0.y) < std::abs(b.y - p0.y);
  });
}

// --- the drawer ----------------------------------------------------------------

int16_t HParallelDrawer::LastDirection() { return g_lastDirection; }
void HParallelDrawer::SetLastDirection(int16_t degrees) { g_lastDirection = degrees; }

// The maximum is held to 2 to 5 before Build, because CreatePatterns works out the number of shape
// patterns from m_max.
HParallelDrawer::HParallelDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks, int32_t maximum)
    : HShapeDrawer(handler, marks), m_cross(HRect()), m_max(std::clamp(maximum, 2, HPersistParallel::kMaxPoints)) {
  SetDashPattern(8, 7, 1);
  m_cross.SetAngle(g_lastDirection);
  Build();
}

void HParallelDrawer::CreatePatterns() {
  AllocShapePatterns(m_max + 2);
  AllocCursorPatterns(2);
  AllocTextPatterns(1);
}

// The third state serves the third point and all later ones; with a maximum of 2 the second state
// jumps past it through LastState.
void HParallelDrawer::CreateStates() {
  AddState(new HParallelDrawerState0);
  AddState(new HParallelDrawerState1);
  AddState(new HParallelDrawerState("HParallelDrawerState Switch"));
  AddState(new HParallelDrawerState3);
}

// Passes the region on only when it has changed. MoveCross, Turn and DrawCrossLine call it before
// they touch the cross, so that they work with the present image area.
void HParallelDrawer::FitCrossToRegion() {
  if (m_crossRegion == GetImageRegion()) return;
  m_crossRegion = GetImageRegion();
  m_cross.SetRegion(m_crossRegion);
}

void HParallelDrawer::DrawCrossLine() {
  FitCrossToRegion();
  // Only the line along the direction: the points are set across it.
  m_cross.SetPattern(ShapePattern(kLinePattern));
  m_cross.SetLineFlags(true, false);
  m_cross.Show();
}

void HParallelDrawer::ShowCross(bool shown) {
  if (shown) {
    DrawCrossLine();
  } else {
    m_cross.SetPattern(ShapePattern(kLinePattern));
    m_cross.ClearPattern();
  }
}

void HParallelDrawer::MoveCross(int32_t x, int32_t y) {
  FitCrossToRegion();
  m_cross.SetCentre(x, y);
  DrawCrossLine();
}

// The sum goes into the shared variable, so the turn also applies to drawers built before Finish
// or ResetDirection sets it to 0. It is not wrapped here: 350 turned by 20 hands 370 to SetAngle.
void HParallelDrawer::Turn(int32_t delta) {
  g_lastDirection = static_cast<int16_t>(g_lastDirection + delta);
  FitCrossToRegion();
  m_cross.SetAngle(g_lastDirection);
  DrawCrossLine();
}

void HParallelDrawer::ResetDirection() {
  g_lastDirection = 0;
  m_cross.SetAngle(0);
}

void HParallelDrawer::DrawTick(int32_t index) {
  const int32_t pattern = kFirstTickPattern + index;
  // Cleared before the index is tested, so an index at or past the count just erases its tick.
  ClearShapePattern(pattern);
  if (index < 0 || index >= GetPointCount()) return;
  HLine tick = ParallelGeometry::PerpendicularTick(m_axis, m_points[static_cast<size_t>(index)], kTickLength);
  DrawShape(tick, pattern, false);
}

void HParallelDrawer::DrawAxis() {
  ClearShapePattern(kAxisPattern);
  HLine axis(m_axis);
  DrawShape(axis, kAxisPattern, true);
}

void HParallelDrawer::SetFirstPoint(int32_t x, int32_t y) {
  // The axis below starts from the cross's second line, so the cross must already be centred on
  // the new point.
  MoveCross(x, y);
  m_points.assign(1, HPoint(x, y));
  m_axis = HLine(m_cross.GetSecondLine().Start(), HPoint(x, y));
  DrawTick(0);
  DrawAxis();
  DrawCrossLine();
  DrawCursorMark(0, x, y, false);
  m_first = HPoint(x, y);
  m_moved = true;
}

void HParallelDrawer::MoveOnAxis(int32_t x, int32_t y) {
  // Set even if the move is then ignored, so that the next [Set] is not taken for a repeat.
  m_moved = true;
  if (m_points.empty()) return;
  const HPoint p0 = m_points[0];
  const HPoint at(x, y);
  MoveCursorTo(p0.x, p0.y);
  if (!ParallelGeometry::IsOnAxisSide(m_axis, GetLastPosition()) && !ParallelGeometry::IsOnAxisSide(m_axis, at))
    return;
  const float d0 = Distance(p0, at), d1 = Distance(m_axis.Start(), at);
  if (d0 == 0.0f) return;
  // Used when the pointer is not on the axis side or the result falls outside the image: the
  // nearer end of the axis, its start on a tie.
  const HPoint fallback = d0 >= d1 ? m_axis.Start() : p0;
  // The pointer's distance is laid along the axis, not projected onto it: with the axis (0, 100)
  // to (100, 100) and the pointer at (70, 140), d0 = 50 and the point lands on (50, 100).
  HPoint candidate = ParallelGeometry::IsOnAxisSide(m_axis, at) ? ParallelGeometry::PointAlongAxis(m_axis, p0, d0)
                                                                 : fallback;
  if (!Inside(GetImageRegion(), candidate)) candidate = fallback;
  MoveCursorTo(candidate.x, candidate.y);
  MoveCross(candidate.x, candidate.y);
  // The value under the cursor shows while it moves.
  m_points.push_back(candidate);
  // The candidate is in the list only during this call, so a handler has to read it now.
  NotifyShapeChanged();
  m_points.pop_back();
}

bool HParallelDrawer::AddPoint(int32_t x, int32_t y, bool checkRepeat) {
  // A new point starts the switching over, so the next SwitchPoint begins with the newest point.
  m_switch = 0;
  if (checkRepeat && !m_points.empty() && m_points.back() == HPoint(x, y) && !m_moved) return false;
  m_points.emplace_back(x, y);
  DrawTick(GetPointCount() - 1);
  m_moved = false;
  return true;
}

bool HParallelDrawer::TakeBackPoint() {
  if (m_points.empty()) return false;
  const int32_t n = GetPointCount();
  ClearShapePattern(kFirstTickPattern + n - 1);
  const HPoint p = m_points.back();
  // The search from the back meets the last element at once, so an equal earlier point stays.
  m_points.erase(std::find(m_points.rbegin(), m_points.rend(), p).base() - 1);
  MoveCursorTo(p.x, p.y);
  MoveCross(p.x, p.y);
  m_moved = false;
  return true;
}

// Each call swaps the cursor with a set point, newest first, and a last call restores the order;
// m_points[0] takes no part. Points A, B, C with the cursor at X become A, B, X with the cursor at
// C, then A, C, X at B, then A, B, C at X again, if the pointer does not move between.
void HParallelDrawer::SwitchPoint() {
  const int32_t n = GetPointCount();
  if (n < 2) return;
  m_switch = (m_switch + 1) % n;
  if (m_switch == 0) m_switch = n;
  const HPoint c = m_cross.GetCentre();
  HPoint to;
  if (m_switch < n) {
    const auto k = static_cast<size_t>(n - m_switch);
    to = m_points[k];
    m_points[k] = c;
    DrawTick(static_cast<int32_t>(k));
  } else {
    to = m_points[static_cast<size_t>(n - 1)];
    for (int32_t i = n - 1; i > 1; --i) m_points[static_cast<size_t>(i)] = m_points[static_cast<size_t>(i - 1)];
    m_points[1] = c;
    for (int32_t i = 1; i < n; ++i) DrawTick(i);
  }
  MoveCursorTo(to.x, to.y);
  MoveCross(to.x, to.y);
}

void HParallelDrawer::ClearAll() {
  ClearShapePattern(-1);
}

void HParallelDrawer::Finish() {
  // Sorting comes first, because the new axis runs from the farthest point, now the last, to the
  // first.
  ParallelGeometry::SortAlongAxis(m_points);
  if (!m_points.empty()) m_axis = HLine(m_points.back(), m_axis.End());
  const HPoint q = GetLastPosition();
  m_finish = q;
  DrawCursorMark(1, q.x, q.y, true);
  DrawAxis();
  // Sorting can give a point another index and the axis is new, so the ticks are all drawn again.
  for (int32_t i = 0; i < GetPointCount(); ++i) DrawTick(i);
  ClearShapePattern(kLinePattern);
  DrawLabel(0);
  NotifyShapeChanged();
  const HRect r = GetImageRegion();
  m_cross.SetCentre(std::min<int32_t>(r.right - 1, q.x + 5), std::min<int32_t>(r.bottom - 1, q.y + 5));
  g_lastDirection = 0;
}

void HParallelDrawer::DrawLabel(int32_t index) { DrawLabelAt(index, m_first.x, m_first.y); }

void HParallelDrawer::RedrawMarks(bool inactive) {
  if (m_points.empty()) return;
  DrawCursorMark(0, m_first.x, m_first.y, !inactive);
  DrawCursorMark(1, m_finish.x, m_finish.y, !inactive);
}

// With no points the answer is true. The ends of the ticks and m_finish are not looked at.
bool HParallelDrawer::IsInside(const HRect& rect) const {
  return std::all_of(m_points.begin(), m_points.end(), [&rect](HPoint p) { return Inside(rect, p); });
}

std::unique_ptr<HShapePersistObject> HParallelDrawer::CreatePersistShape() const {
  auto shape = std::make_unique<HPersistParallel>();
  shape->first = m_first;
  shape->finish = m_finish;
  shape->points = m_points;
  return shape;
}

void HParallelDrawer::RestoreShape(const HShapePersistObject& shape) {
  const auto* kept = dynamic_cast<const HPersistParallel*>(&shape);
  if (!kept) return;
  m_first = kept->first;
  m_finish = kept->finish;
  const auto n = static_cast<int32_t>(kept->points.size());
  // The record may hold more points than this drawer was made for: made for 2 and given 4, it asks
  // for two more patterns before a tick is drawn.
  if (n > m_max) {
    AllocShapePatterns(n - m_max);
    m_max = n;
  }
  // The points stay in the order the finished drawing put them, and the
  // axis runs as it ran then: sorted again by another rule, points touched
  // off the axis would change places and their ticks with them, and the
  // still saved again would not be the one opened.
  m_points = kept->points;
  if (m_points.empty()) return;
  m_axis = HLine(m_points.back(), m_first);
  DrawCursorMark(0, m_first.x, m_first.y, true);
  DrawCursorMark(1, m_finish.x, m_finish.y, true);
  DrawAxis();
  for (int32_t i = 0; i < GetPointCount(); ++i) DrawTick(i);
  ClearShapePattern(kLinePattern);
  DrawLabel(0);
  ExitAllStates();
}

// --- the ruler -----------------------------------------------------------------

int32_t PointCountAsked(const std::function<bool(int32_t)>& asks) {
  // Searched from the top, so gaps do not matter: meanings 0 and 2 give 4 points, and FillResults
  // leaves out meaning 1.
  for (int32_t meaning = 3; meaning >= 0; --meaning)
    if (asks(meaning)) return meaning + 2;
  return 2;
}

HRulerParallel::HRulerParallel(HObject* parent, HRulerView* view, const HRulerStartInfo& request, bool knob)
    : HSingleShapeDrawerRuler(parent, view, request) {
  // A request without a list asks what the method gives.
  auto* drawer = new HParallelDrawer(this, Marks(), PointCountAsked([this](int32_t m) { return Asks(m); }));
  drawer->SetLineStep(0);
  drawer->SetKnobEnabled(knob);
  // The drawer took the shared direction when it was built, so without the knob it has to be put
  // back to 0.
  if (!knob) drawer->ResetDirection();
  // The cursor stays on the axis where the point was set.
  SetNudgeDefault(false);
  Install(drawer);
  drawer->MoveCross(GetCursor().x, GetCursor().y);
}

void HRulerParallel::FillResults(std::vector<HRulerValue>& set) {
  const HParallelDrawer* d = Parallel();
  if (!d || d->GetPointCount() < 2) return;
  // Sorted in a copy, because SwitchPoint and the tick patterns rely on the order of the drawer's
  // own list.
  std::vector<HPoint> p = d->GetPoints();
  ParallelGeometry::SortAlongAxis(p);
  for (size_t i = 1; i < p.size(); ++i) {
    const auto meaning = static_cast<int32_t>(i) - 1;
    if (!Asks(meaning)) continue;
    // Both distances start at the first point: points at 0, 30 and 50 pixels give gaps of 30 and
    // 20, or 3.0 and 2.0 mm at 0.1 mm per pixel. The sort goes by one coordinate, so for points
    // off the axis the difference can be negative, hence fabs.
    const float gap = std::fabs(Distance(p[i], p[0]) - Distance(p[i - 1], p[0]));
    set.push_back({meaning, kGapUnit, gap * GetMmPerPixel()});
  }
}
