/*
 * Draws a chain of connected segments point by point, stores and restores it, and reports the
 * length of each segment asked for. The first Set opens a segment without length; moves drag the
 * end of the last segment, and each further Set fixes that end and opens the next segment there
 * until the capacity is reached. A Set repeated without a move ends the line early. The drawer's
 * states share its line and its moved flag, and the number of states matches the line's capacity.
 */
#include "zivudid/component/measure/calipers/HFoldLineDrawer.h"

#include <algorithm>
#include <array>

#include "zivudid/component/measure/calipers/HParallelDrawer.h"
#include "zivudid/component/measure/calipers/HPersistShapes.h"
#include "zivudid/peripheral/file/HDataSet.h"

// --- the polyline ----------------------------------------------------------------

HFoldLine::HFoldLine(int32_t capacity) : m_capacity(std::clamp(capacity, 1, kMaxSegments)) {}

// The segments inherit this line's sink and filter just before generating, so their points all
// arrive where the whole line's points are wanted.
void HFoldLine::GeneratePoints() {
  for (HLine& s : m_segments) {
    s.SetSink(GetSink());
    s.SetFilter(GetFilter());
    s.GeneratePoints();
  }
}

// The capacity never shrinks, so a short line copied in leaves room for as many segments as
// before.
void HFoldLine::CopyFrom(const HFoldLine& other) {
  m_capacity = std::max(m_capacity, other.m_capacity);
  m_segments = other.m_segments;
}

void HFoldLine::AddSegment(const HLine& line) {
  if (GetCount() < m_capacity) m_segments.push_back(line);
}

void HFoldLine::RemoveLastSegment() {
  if (!m_segments.empty()) m_segments.pop_back();
}

const HLine* HFoldLine::GetSegment(int32_t i) const {
  return i >= 0 && i < GetCount() ? &m_segments[static_cast<size_t>(i)] : nullptr;
}

// In the group, tag 0 holds the segment count as two bytes, low byte first, and tags 1 to n hold
// the segments; three segments give the bytes 3 and 0.
bool HFoldLine::WriteTo(HElement* parent, int32_t tag) const {
  if (!parent) return false;
  // A group the data set refuses writes nothing and fails nothing.
  HGroupElement* group = AddPersistGroup(parent, tag);
  if (!group) return true;
  const auto n = static_cast<uint16_t>(GetCount());
  const uint8_t count[2] = {static_cast<uint8_t>(n & 0xFF), static_cast<uint8_t>(n >> 8)};
  bool ok = AddIntTagValue(count, 2, 0, group);
  for (int32_t i = 0; i < GetCount(); ++i) {
    const HLine& s = m_segments[static_cast<size_t>(i)];
    // WriteTo stands before ok so that the remaining segments are still written after one has
    // failed.
    ok = HPersistLine(s.Start(), s.End()).WriteTo(group, i + 1) && ok;
  }
  return ok;
}

// A missing group counts as success and leaves the line as it was. The count is read as signed, so
// the bytes FF FF mean -1 and are refused, as is a count above kMaxSegments.
bool HFoldLine::ReadFrom(HElement* parent, int32_t tag) {
  HGroupElement* group = FindIntTagGroup(parent, tag);
  if (!group) return true;
  uint8_t b[2];
  if (!ReadPersistValue(group, 0, b, 2)) return false;
  const auto n = static_cast<int16_t>(static_cast<uint16_t>(b[0] | b[1] << 8));
  if (n < 0 || n > kMaxSegments) return false;
  // Into a temporary first: the line is taken whole or not at all.
  std::vector<HLine> read;
  for (int32_t i = 0; i < n; ++i) {
    HPersistLine line;
    // A count larger than the number of stored segments fails here, before the line is touched.
    if (!FindIntTagGroup(group, i + 1) || !line.ReadFrom(group, i + 1)) return false;
    read.emplace_back(line.points[0], line.points[1]);
  }
  m_segments = std::move(read);
  m_capacity = std::max<int32_t>(m_capacity, n);
  return true;
}

// --- the drawer --------------------------------------------------------------------

namespace {

HFoldLineDrawer& FoldOf(HShapeDrawer& d) { return static_cast<HFoldLineDrawer&>(d); }

class HFoldLineDrawerState : public HShapeDrawerState {
 public:
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override { FoldOf(d).DrawSegments(x, y); }
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override {
    FoldOf(d).SetMoved(false);
    d.GoBackToState(Previous());
    d.NotifyShapeChanged();
  }
};

class HFoldLineDrawerState0 : public HFoldLineDrawerState {
 public:
  HFoldLineDrawerState0() { SetHelpText("[Set] First point"); }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    FoldOf(d).FoldLine().AddSegment(HLine(HPoint(x, y), HPoint(x, y)));
    d.DrawCursorMark(0, x, y, true);
    d.GoToState(Next());
    // Counts as moved, so a second Set on the same spot does not end the line in the next state,
    // which would remove its only segment.
    FoldOf(d).SetMoved(true);
  }
};

// The end of one segment; one such state a segment.
class HFoldLineDrawerState1 : public HFoldLineDrawerState {
 public:
  HFoldLineDrawerState1() { SetHelpText("[Set] Next point"); }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    HFoldLineDrawer& f = FoldOf(d);
    HFoldLine& line = f.FoldLine();
    const int32_t n = line.GetCount();
    d.DrawCursorMark(n, x, y, true);
    HLine* last = line.GetLastSegment();
    // The last segment is still the empty one opened by the previous Set, so this Set means the
    // line is done. After points A, B and C the line holds AB, BC and the empty CC; a further Set
    // at C drops CC and keeps two segments.
    if (last && last->Start() == last->End() && !f.Moved()) {
      line.RemoveLastSegment();
      d.ClearShapePattern(n - 1);
      d.GoToState(d.LastState());
      return;
    }
    if (last) last->SetEnd(HPoint(x, y));
    if (n < line.GetCapacity()) {
      line.AddSegment(HLine(HPoint(x, y), HPoint(x, y)));
      f.SetMoved(false);
      d.GoToState(Next());
    } else {
      d.GoToState(d.LastState());
    }
  }
  // Takes back the point set last, which is the start of the open segment and carries mark n - 1.
  // With A and B set, the empty segment at B goes and AB is open again. The cursor is moved first,
  // because last points into the storage that the removal gives up.
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override {
    HFoldLineDrawer& f = FoldOf(d);
    HFoldLine& line = f.FoldLine();
    const int32_t n = line.GetCount();
    d.ClearShapePattern(n - 1);
    d.ClearCursorPattern(n - 1);
    if (const HLine* last = line.GetLastSegment()) d.MoveCursorTo(last->Start().x, last->Start().y);
    line.RemoveLastSegment();
    f.SetMoved(false);
    d.GoBackToState(Previous());
    d.NotifyShapeChanged();
  }
};

class HFoldLineDrawerState3 : public HFoldLineDrawerState {
 public:
  HFoldLineDrawerState3() { SetHelpTextKey("HParallelDrawerState Switch", "[Set] Next point;[Change] Switch"); }
  void Enter(HShapeDrawer& d) override {
    HShapeDrawerState::Enter(d);
    d.DrawLabel(0);
    d.NotifyShapeChanged();
  }
  void EnterWithUpdate(HShapeDrawer& d) override { d.GoBackToState(Previous()); }
  // Overrides the dragging of the other states, so that the finished line no longer follows the
  // cursor.
  void OnMove(HShapeDrawer&, int32_t, int32_t) override {}
  void OnSet(HShapeDrawer& d, int32_t, int32_t) override { d.GoToState(nullptr); }
};

}  // namespace

// A line of p points has p - 1 segments, and fewer than two points are raised to two. Build comes
// in the body, once m_points is set, since the patterns and states are counted from it.
HFoldLineDrawer::HFoldLineDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks, int32_t points)
    : HShapeDrawer(handler, marks),
      m_line(std::clamp(points, 2, HFoldLine::kMaxSegments + 1) - 1),
      m_points(std::clamp(points, 2, HFoldLine::kMaxSegments + 1)) {
  Build();
}

void HFoldLineDrawer::CreatePatterns() {
  AllocShapePatterns(m_points + 2);
  AllocCursorPatterns(m_points);
  AllocTextPatterns(1);
}

void HFoldLineDrawer::CreateStates() {
  AddState(new HFoldLineDrawerState0);
  // One state for each segment the line can hold: four points give three of these, five states in
  // all.
  for (int32_t i = 0; i < m_points - 1; ++i) AddState(new HFoldLineDrawerState1);
  AddState(new HFoldLineDrawerState3);
}

// The flag is set before the checks, so even a move that changes nothing keeps the next Set from
// ending the line. Outside the image, whose right and bottom edges are excluded, the segment keeps
// its last end.
void HFoldLineDrawer::DrawSegments(int32_t x, int32_t y) {
  m_moved = true;
  HLine* last = m_line.GetLastSegment();
  if (!last || last->Start() == HPoint(x, y)) return;
  const HRect r = GetImageRegion();
  if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) return;
  MoveCursorTo(x, y);
  last->SetEnd(HPoint(x, y));
  for (int32_t i = 0; i < m_line.GetCount(); ++i) {
    ClearShapePattern(i);
    HLine segment(*m_line.GetSegment(i));
    DrawShape(segment, i, true);
  }
  NotifyShapeChanged();
}

void HFoldLineDrawer::DrawLabel(int32_t index) {
  if (const HLine* first = m_line.GetSegment(0)) DrawLabelAt(index, first->Start().x, first->Start().y);
}

// Testing the ends is enough, as a straight segment between two points of a rectangle stays within
// it. A line without segments counts as inside.
bool HFoldLineDrawer::IsInside(const HRect& r) const {
  const auto in = [&r](HPoint p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; };
  for (int32_t i = 0; i < m_line.GetCount(); ++i)
    if (!in(m_line.GetSegment(i)->Start()) || !in(m_line.GetSegment(i)->End())) return false;
  return true;
}

std::unique_ptr<HShapePersistObject> HFoldLineDrawer::CreatePersistShape() const {
  auto shape = std::make_unique<HFoldLine>(m_line.GetCapacity());
  shape->CopyFrom(m_line);
  return shape;
}

void HFoldLineDrawer::RestoreShape(const HShapePersistObject& shape) {
  const auto* kept = dynamic_cast<const HFoldLine*>(&shape);
  if (!kept) return;
  m_line.CopyFrom(*kept);
  const int32_t n = m_line.GetCount();
  // Only the shortfall is requested: a drawer for 3 points has 5 shape patterns, so a stored line
  // of 6 segments, needing 8, asks for 3 more.
  if (n + 2 > ShapePatternCount()) AllocShapePatterns(n + 2 - ShapePatternCount());
  for (int32_t i = 0; i < n; ++i) {
    HLine segment(*m_line.GetSegment(i));
    DrawShape(segment, i, true);
    DrawCursorMark(i, segment.Start().x, segment.Start().y, true);
  }
  // The loop marks the starts only; the end of the last segment needs its own mark, making n + 1
  // marks for n segments.
  if (n > 0) DrawCursorMark(n, m_line.GetSegment(n - 1)->End().x, m_line.GetSegment(n - 1)->End().y, true);
  DrawLabel(0);
  ExitAllStates();
}

// --- the ruler -----------------------------------------------------------------------

HRulerFoldLine::HRulerFoldLine(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
    : HSingleShapeDrawerRuler(parent, view, request) {
  auto* drawer = new HFoldLineDrawer(this, Marks(), PointCountAsked([this](int32_t m) { return Asks(m); }));
  SetRulerLineStep(*this, *drawer);
  SetNudgeDefault(false);
  Install(drawer);
}

void HRulerFoldLine::FillResults(std::vector<HRulerValue>& set) {
  const HFoldLineDrawer* d = Fold();
  if (!d) return;
  const HFoldLine& line = d->GetFoldLine();
  // A segment's index serves as its meaning. The segment still being drawn is included, with
  // length 0 right after it is opened.
  for (int32_t i = 0; i < line.GetCount(); ++i)
    if (Asks(i)) set.push_back({i, 3002, line.GetSegment(i)->Length() * GetMmPerPixel()});
}
