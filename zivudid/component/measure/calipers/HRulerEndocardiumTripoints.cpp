/*
 * Measures an outline from two annulus points and an apex. The drawer's states 0 to 2 take the
 * three points, and setting the apex runs the border detection, whose result state 3 holds open
 * for edits until state 4 labels it. In state 3 a move goes to the sensor registry, which notes
 * the zone under the cursor; a [Set] turns that zone into a strategy with small states of its own,
 * and later moves and sets go there until the edit ends. The registry is one shared instance, so
 * states 0 and 3 reset it on entry.
 */
#include "zivudid/component/measure/calipers/HRulerEndocardiumTripoints.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "zivudid/component/measure/calipers/HPersistShapes.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/simulator/HCursor.h"

namespace {

HEndocardiumTraceDrawer& TraceOf(HShapeDrawer& d) { return static_cast<HEndocardiumTraceDrawer&>(d); }

void ClearAll(HShapeDrawer& d) {
  for (int32_t i = 0; i < d.ShapePatternCount(); ++i) d.ClearShapePattern(i);
  d.ClearCursorPattern(-1);
  d.ClearTextPattern(-1);
}

// The annulus as it was set, with both its marks.
void DrawAnnulus(HEndocardiumTraceDrawer& d) {
  d.DrawLineInto(0, d.FirstAnnulusPoint(), d.SecondAnnulusPoint());
  d.DrawCursorMark(0, d.FirstAnnulusPoint().x, d.FirstAnnulusPoint().y, false);
  d.DrawCursorMark(1, d.SecondAnnulusPoint().x, d.SecondAnnulusPoint().y, false);
}

class HEndocardiumTraceState0 : public HShapeDrawerState {
 public:
  HEndocardiumTraceState0() { SetHelpText(Translate("[Set] First point of mitral valve annulus")); }
  // A new measurement starts with nothing sensed.
  void Enter(HShapeDrawer& d) override {
    HEndocardiumSensorRegistry::GetInstance().Reset();
    HShapeDrawerState::Enter(d);
  }
  void EnterWithUpdate(HShapeDrawer& d) override {
    ClearAll(d);
    d.MoveCursorTo(TraceOf(d).FirstAnnulusPoint().x, TraceOf(d).FirstAnnulusPoint().y);
    HShapeDrawerState::EnterWithUpdate(d);
  }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    TraceOf(d).SetFirstAnnulusPoint(HPoint(x, y));
    d.DrawCursorMark(0, x, y, false);
    d.NotifyShapeChanged();
    d.GoToState(Next());
  }
};

class HEndocardiumTraceState1 : public HShapeDrawerState {
 public:
  HEndocardiumTraceState1() { SetHelpText(Translate("[Set] Second point of mitral valve annulus")); }
  void EnterWithUpdate(HShapeDrawer& d) override {
    ClearAll(d);
    DrawAnnulus(TraceOf(d));
    d.MoveCursorTo(TraceOf(d).SecondAnnulusPoint().x, TraceOf(d).SecondAnnulusPoint().y);
    HShapeDrawerState::EnterWithUpdate(d);
  }
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override {
    TraceOf(d).DrawLineInto(0, TraceOf(d).FirstAnnulusPoint(), HPoint(x, y));
  }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    HEndocardiumTraceDrawer& t = TraceOf(d);
    // An annulus of no width has no apex side.
    if (HPoint(x, y) == t.FirstAnnulusPoint()) return;
    t.SetSecondAnnulusPoint(HPoint(x, y));
    DrawAnnulus(t);
    d.NotifyShapeChanged();
    d.GoToState(Next());
  }
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override {
    d.ClearShapePattern(0);
    d.GoBackToState(Previous());
  }
};

class HEndocardiumTraceState2 : public HShapeDrawerState {
 public:
  HEndocardiumTraceState2() { SetHelpText(Translate("[Set] The tip of the heart")); }
  void Enter(HShapeDrawer& d) override {
    OfferApex(TraceOf(d));
    HShapeDrawerState::Enter(d);
  }
  // Back from the outline: the annulus and the offered apex again.
  void EnterWithUpdate(HShapeDrawer& d) override {
    ClearAll(d);
    DrawAnnulus(TraceOf(d));
    OfferApex(TraceOf(d));
    HShapeDrawerState::EnterWithUpdate(d);
  }
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override {
    TraceOf(d).DrawLineInto(1, TraceOf(d).AnnulusMidpoint(), HPoint(x, y));
  }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    // On failure Detect has cleared nothing, so the annulus and the axis line stay on screen and
    // the user can set another apex in this same state.
    if (!TraceOf(d).Detect(HPoint(x, y))) {
      d.ShowHelpText(Translate(HEndocardiumTraceDrawer::kNoBorder));
      return;
    }
    d.NotifyShapeChanged();
    d.GoToState(Next());
  }
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override {
    d.ClearShapePattern(1);
    d.GoBackToState(Previous());
  }

 private:
  static void OfferApex(HEndocardiumTraceDrawer& t) {
    const HPoint apex = t.SearchApex();
    t.DrawLineInto(1, t.AnnulusMidpoint(), apex);
    t.MoveCursorTo(apex.x, apex.y);
  }
};

class HEndocardiumTraceState4 : public HShapeDrawerState {
 public:
  void Enter(HShapeDrawer& d) override { d.DrawLabel(0); }
};

// A bestDistance of -1 stands for none yet, and the strict comparison keeps the first of equals:
// distances 4, 2, 2 give entry 1. An empty contour also gives 0, so the caller must test for
// points before using the index.
int32_t NearestEntry(const HBorderContour& c, HPoint q) {
  int32_t best = 0;
  double bestDistance = -1;
  for (size_t k = 0; k < c.points.size(); ++k) {
    const double dist = std::hypot(c.points[k].x - q.x, c.points[k].y - q.y);
    if (bestDistance < 0 || dist < bestDistance) bestDistance = dist, best = static_cast<int32_t>(k);
  }
  return best;
}

}  // namespace

// The border stands: sensing while no edit runs, an edit's moves while one
// does; [Set] starts what the cursor's zone names, or ends.
class HEndocardiumTraceState3 : public HShapeDrawerState {
 public:
  HEndocardiumTraceState3() { SetHelpText(Translate("[Set] End measurement.")); }
  // Defined further down, where the strategy is a complete type; deleting it through a merely
  // declared type would not reliably run its destructor.
  ~HEndocardiumTraceState3() override;
  void Enter(HShapeDrawer& d) override {
    HEndocardiumSensorRegistry::GetInstance().Reset();
    HShapeDrawerState::Enter(d);
  }
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override;
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override;
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override {
    ClearStrategy();
    d.SetCursorStrategy(d.CreateCursorStrategy(1));
    d.GoBackToState(Previous());
  }
  void ClearStrategy();
  void GoToNext(HShapeDrawer& d) { d.GoToState(Next()); }
  bool HasStrategy() const { return m_strategy != nullptr; }

 private:
  HEndocardiumAdjustStrategy* m_strategy = nullptr;
};

class HEndocardiumAdjustState;

// One edit from its first [Set] to its last. It passes sets and moves to the current one of its
// states and is owned by the HEndocardiumTraceState3 that asked for it.
class HEndocardiumAdjustStrategy {
 public:
  HEndocardiumAdjustStrategy(HEndocardiumTraceState3& owner, HEndocardiumTraceDrawer& drawer)
      : m_owner(owner), m_drawer(drawer) {}
  virtual ~HEndocardiumAdjustStrategy();
  virtual void OnSet();
  virtual void OnMove(int32_t x, int32_t y);
  HEndocardiumTraceState3& Owner() const { return m_owner; }
  HEndocardiumTraceDrawer& Drawer() const { return m_drawer; }
  void SetCurrent(HEndocardiumAdjustState* state) { m_current = state; }

 protected:
  // States 0, 1 and 2 in turn; state 0 current.
  template <class S0, class S1, class S2>
  void MakeStates();

 private:
  HEndocardiumTraceState3& m_owner;
  HEndocardiumTraceDrawer& m_drawer;
  HEndocardiumAdjustState* m_current = nullptr;
  // Owns the states; m_current and the states' m_next are plain pointers to objects held here.
  std::vector<std::unique_ptr<HEndocardiumAdjustState>> m_states;
};

class HEndocardiumAdjustState {
 public:
  HEndocardiumAdjustState(HEndocardiumAdjustStrategy& strategy, HEndocardiumAdjustState* next)
      : m_strategy(strategy), m_next(next) {}
  virtual ~HEndocardiumAdjustState() = default;
  virtual void OnSet() {}
  virtual void OnMove(int32_t, int32_t) {}
  virtual void OnEnter() {}

 protected:
  HEndocardiumTraceDrawer& Drawer() const { return m_strategy.Drawer(); }
  // The adjusting cursor, "[Set] Confirm." and the next state.
  void BeginAdjusting(bool onApex) {
    if (!m_next) return;
    Drawer().SetCursorStrategy(new HCursorInternalStrategy(3));
    m_strategy.SetCurrent(m_next);
    Drawer().ShowHelpText(Translate("[Set] Confirm."));
    if (onApex) Drawer().ReportApex();
    m_next->OnEnter();
  }
  // The next state must be made current before its OnEnter runs, and nothing may follow that call.
  // When next is the last state, its OnEnter calls EndAdjustment, which deletes the strategy and
  // all its states while this method is still running.
  void Confirm() {
    if (!m_next) return;
    m_strategy.SetCurrent(m_next);
    m_next->OnEnter();
  }
  // The strategy and this state are gone after ClearStrategy: only the
  // drawer is touched from here on.
  void EndAdjustment() {
    HEndocardiumTraceDrawer& drawer = Drawer();
    m_strategy.Owner().ClearStrategy();
    // The move this sends finds no strategy left, so the zone is sensed afresh; away from the
    // border and the axis, that removes the highlight and restores the cursor and the help text.
    drawer.NudgeCursor();
  }

 private:
  HEndocardiumAdjustStrategy& m_strategy;
  HEndocardiumAdjustState* m_next;
};

template <class S0, class S1, class S2>
void HEndocardiumAdjustStrategy::MakeStates() {
  // Built from last to first, since each state takes a pointer to its successor. Moving the owners
  // into the vector leaves the objects where they are, so those pointers and m_current stay valid.
  auto s2 = std::make_unique<S2>(*this, nullptr);
  auto s1 = std::make_unique<S1>(*this, s2.get());
  auto s0 = std::make_unique<S0>(*this, s1.get());
  m_current = s0.get();
  m_states.push_back(std::move(s0));
  m_states.push_back(std::move(s1));
  m_states.push_back(std::move(s2));
}

HEndocardiumAdjustStrategy::~HEndocardiumAdjustStrategy() = default;

void HEndocardiumAdjustStrategy::OnSet() {
  if (m_current) m_current->OnSet();
}

void HEndocardiumAdjustStrategy::OnMove(int32_t x, int32_t y) {
  if (m_current) m_current->OnMove(x, y);
}

// Passed through at once: HEndocardiumTraceState3::OnSet hands the [Set] that made the strategy
// straight to it, so a single press both picks the border and starts the drag.
class HAdjustEndocardiumTraceState0 : public HEndocardiumAdjustState {
 public:
  using HEndocardiumAdjustState::HEndocardiumAdjustState;
  void OnSet() override { BeginAdjusting(false); }
};

// The border dragged: every found point near in angle to the cursor's way
// follows it along its ray.
class HAdjustEndocardiumTraceState1 : public HEndocardiumAdjustState {
 public:
  using HEndocardiumAdjustState::HEndocardiumAdjustState;
  void OnSet() override { Confirm(); }
  void OnMove(int32_t x, int32_t y) override {
    DragContourAlong(Drawer().Image(), HPoint(x, y), m_last);
    m_last = HPoint(x, y);
    Drawer().RefreshAfterEdit();
  }

 private:
  HPoint m_last{0, 0};
};

class HAdjustEndocardiumTraceState2 : public HEndocardiumAdjustState {
 public:
  using HEndocardiumAdjustState::HEndocardiumAdjustState;
  void OnEnter() override { EndAdjustment(); }
};

class HAdjustLongAxisState0 : public HEndocardiumAdjustState {
 public:
  using HEndocardiumAdjustState::HEndocardiumAdjustState;
  void OnSet() override { BeginAdjusting(true); }
};

class HAdjustLongAxisState1 : public HEndocardiumAdjustState {
 public:
  using HEndocardiumAdjustState::HEndocardiumAdjustState;
  void OnSet() override { Confirm(); }
  void OnMove(int32_t x, int32_t y) override { Drawer().MoveApex(x, y); }
};

class HAdjustLongAxisState2 : public HEndocardiumAdjustState {
 public:
  using HEndocardiumAdjustState::HEndocardiumAdjustState;
  void OnEnter() override { EndAdjustment(); }
};

class HAdjustEndocardiumTraceStrategy : public HEndocardiumAdjustStrategy {
 public:
  HAdjustEndocardiumTraceStrategy(HEndocardiumTraceState3& owner, HEndocardiumTraceDrawer& drawer)
      : HEndocardiumAdjustStrategy(owner, drawer) {
    MakeStates<HAdjustEndocardiumTraceState0, HAdjustEndocardiumTraceState1, HAdjustEndocardiumTraceState2>();
  }
};

class HAdjustLongAxisStrategy : public HEndocardiumAdjustStrategy {
 public:
  HAdjustLongAxisStrategy(HEndocardiumTraceState3& owner, HEndocardiumTraceDrawer& drawer)
      : HEndocardiumAdjustStrategy(owner, drawer) {
    MakeStates<HAdjustLongAxisState0, HAdjustLongAxisState1, HAdjustLongAxisState2>();
  }
};

class HFinishEndocardiumTraceStrategy : public HEndocardiumAdjustStrategy {
 public:
  using HEndocardiumAdjustStrategy::HEndocardiumAdjustStrategy;
  void OnSet() override { Owner().GoToNext(Drawer()); }
  void OnMove(int32_t, int32_t) override {}
};

HEndocardiumTraceState3::~HEndocardiumTraceState3() { delete m_strategy; }

void HEndocardiumTraceState3::ClearStrategy() {
  delete m_strategy;
  m_strategy = nullptr;
}

// Nothing is sensed during an edit, so the registry keeps the zone in which the edit began.
void HEndocardiumTraceState3::OnMove(HShapeDrawer& d, int32_t x, int32_t y) {
  if (m_strategy)
    m_strategy->OnMove(x, y);
  else
    HEndocardiumSensorRegistry::GetInstance().Sense(TraceOf(d), x, y);
}

void HEndocardiumTraceState3::OnSet(HShapeDrawer& d, int32_t, int32_t) {
  if (m_strategy) {
    // This call may end the edit and delete the strategy, so m_strategy is not used after it.
    m_strategy->OnSet();
    return;
  }
  m_strategy = HEndocardiumSensorRegistry::GetInstance().CreateAdjustStrategy(*this, TraceOf(d));
  if (!m_strategy) {
    GoToNext(d);
    return;
  }
  m_strategy->OnSet();
}

int32_t HEndocardiumTraceSensor::ActivateSensor(HEndocardiumTraceDrawer& drawer) {
  drawer.ShowHelpText(Translate("[Set] Edit boundary"));
  drawer.HighlightBoundary(HEndocardiumTraceDrawer::kHighlight);
  drawer.SetCursorStrategy(new HCursorInternalStrategy(4));
  return Type();
}

void HEndocardiumTraceSensor::DeactivateSensor(HEndocardiumTraceDrawer& drawer) {
  drawer.UnhighlightBoundary();
  drawer.SetCursorStrategy(drawer.CreateCursorStrategy(1));
}

int32_t HEndocardiumLongAxisSensor::ActivateSensor(HEndocardiumTraceDrawer& drawer) {
  drawer.ShowHelpText(Translate("[Set] Edit the tip of the heart"));
  drawer.HighlightLongAxis(HEndocardiumTraceDrawer::kHighlight);
  drawer.SetCursorStrategy(new HCursorInternalStrategy(4));
  return Type();
}

void HEndocardiumLongAxisSensor::DeactivateSensor(HEndocardiumTraceDrawer& drawer) {
  drawer.UnhighlightLongAxis();
  drawer.SetCursorStrategy(drawer.CreateCursorStrategy(1));
}

// The test needs the same row and less than 5 pixels sideways: a line pixel at x = 100 is hit from
// 96 through 104. The reach is horizontal only, so a level axis is hit on its own row alone.
bool HEndocardiumLongAxisSensor::HitTest(HEndocardiumTraceDrawer& drawer, int32_t x, int32_t y) {
  std::vector<HPoint> pixels;
  drawer.GetLongAxisPixels(pixels);
  for (HPoint p : pixels)
    if (p.y == y && std::fabs(static_cast<float>(p.x - x)) < 5.0f) return true;
  return false;
}

HEndocardiumSensorRegistry::HEndocardiumSensorRegistry() {
  // The order is the priority: Sense stops at the first hit, so where both zones match, the border
  // wins.
  m_sensors.push_back(std::make_unique<HEndocardiumTraceSensor>());
  m_sensors.push_back(std::make_unique<HEndocardiumLongAxisSensor>());
}

HEndocardiumSensorRegistry& HEndocardiumSensorRegistry::GetInstance() {
  static HEndocardiumSensorRegistry registry;
  return registry;
}

HEndocardiumSensor* HEndocardiumSensorRegistry::FindSensor(int32_t type) const {
  for (const auto& s : m_sensors)
    if (s->Type() == type) return s.get();
  return nullptr;
}

void HEndocardiumSensorRegistry::Sense(HEndocardiumTraceDrawer& drawer, int32_t x, int32_t y) {
  m_current = -1;
  HEndocardiumSensor* fired = nullptr;
  for (const auto& s : m_sensors)
    if (s->HitTest(drawer, x, y)) {
      m_current = s->Type();
      fired = s.get();
      break;
    }
  // Sensors are switched only when the zone changes. The old one goes first for two reasons: it
  // sets the drawer's own cursor, which would replace the new sensor's, and it takes the normal
  // colour from the other shape, which must not be highlighted yet. Going from border to axis in
  // the other order would leave the border in the highlight colour.
  if (m_previous != m_current) {
    if (m_previous != -1)
      if (HEndocardiumSensor* was = FindSensor(m_previous)) was->DeactivateSensor(drawer);
    if (fired) fired->ActivateSensor(drawer);
  }
  if (m_current == -1) {
    drawer.SetCursorStrategy(drawer.CreateCursorStrategy(1));
    drawer.ShowHelpText(Translate("[Set] End measurement."));
  }
  m_previous = m_current;
}

HEndocardiumAdjustStrategy* HEndocardiumSensorRegistry::CreateAdjustStrategy(HShapeDrawerState& owner,
                                                                             HEndocardiumTraceDrawer& drawer) {
  auto& state = static_cast<HEndocardiumTraceState3&>(owner);
  switch (m_current) {
    case 1: return new HAdjustEndocardiumTraceStrategy(state, drawer);
    case 2: return new HAdjustLongAxisStrategy(state, drawer);
    default: return new HFinishEndocardiumTraceStrategy(state, drawer);
  }
}

// Treats the contour as a ring and takes the arc between the annulus points that passes the apex.
// The result starts with first and ends with second exactly, and an empty contour gives just those
// two points, or one if they are equal.
std::vector<HPoint> AnnulusToAnnulusOutline(const HBorderContour& c, HPoint first, HPoint second, HPoint apex) {
  std::vector<HPoint> out{first};
  const auto n = static_cast<int32_t>(c.points.size());
  const auto append = [&out](HPoint p) {
    if (!(out.back() == p)) out.push_back(p);
  };
  if (n > 0) {
    const int32_t from = NearestEntry(c, first), to = NearestEntry(c, second), tip = NearestEntry(c, apex);
    // Forward round the contour unless that way misses the apex.
    int32_t step = -1;
    // A trial walk forward from first to second. With 10 entries, from at 2 and to at 6, a tip at
    // 4 is met, giving 2, 3, 4, 5, 6; a tip at 8 is not, so step stays -1 and the outline runs 2,
    // 1, 0, 9, 8, 7, 6.
    for (int32_t k = from, i = 0; i < n; k = (k + 1) % n, ++i) {
      if (k == tip) step = 1;
      if (k == to) break;
    }
    // Adding n before the remainder keeps the index from going negative: stepping back from 0 of
    // 10 gives 9. The count i ends the walk after one full round at the latest.
    for (int32_t k = from, i = 0; i < n; k = (k + step + n) % n, ++i) {
      append(HPoint(c.points[static_cast<size_t>(k)].x, c.points[static_cast<size_t>(k)].y));
      if (k == to) break;
    }
  }
  append(second);
  return out;
}

HEndocardiumTraceDrawer::HEndocardiumTraceDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks,
                                                 int32_t phase)
    : HShapeDrawer(handler, marks), m_image(std::make_unique<HEndocardiumTraceImgInterface>(phase)),
      m_outline(1024, 100) {
  Build();
}

void HEndocardiumTraceDrawer::CreatePatterns() {
  // Shape slot 0 holds the annulus line until the border is found and the outline after that; slot
  // 1 holds the line from the annulus midpoint to the apex. Cursor marks 0 and 1 are set on the
  // annulus ends.
  AllocShapePatterns(2);
  AllocCursorPatterns(3);
  AllocTextPatterns(1);
}

void HEndocardiumTraceDrawer::CreateStates() {
  AddState(new HEndocardiumTraceState0);
  AddState(new HEndocardiumTraceState1);
  AddState(new HEndocardiumTraceState2);
  AddState(new HEndocardiumTraceState3);
  AddState(new HEndocardiumTraceState4);
}

void HEndocardiumTraceDrawer::DrawLabel(int32_t index) {
  const HPoint base = AnnulusMidpoint();
  if (Handler().GetLabel() != Translate(""))
    DrawLabelAt(index, base.x, base.y);
  else
    DrawCursorMark(index, base.x, base.y, false);
}

// The annulus points need no fields of their own: the outline begins and ends with them, and
// RestoreShape reads them back from its front and back. The apex must be the axis's second point,
// since it is read from points[1].
std::unique_ptr<HShapePersistObject> HEndocardiumTraceDrawer::CreatePersistShape() const {
  auto record = std::make_unique<HPersistEndocardiumTrace>();
  record->outline.points.assign(m_outline.Points(), m_outline.Points() + m_outline.Count());
  record->axis = HPersistLine(AnnulusMidpoint(), m_apex);
  return record;
}

void HEndocardiumTraceDrawer::RestoreShape(const HShapePersistObject& shape) {
  const auto* record = dynamic_cast<const HPersistEndocardiumTrace*>(&shape);
  if (!record || record->outline.points.empty()) return;
  for (const HPoint& p : record->outline.points) m_outline.AddPoint(nullptr, p.x, p.y, false);
  m_first = record->outline.points.front();
  m_second = record->outline.points.back();
  m_apex = record->axis.points[1];
  UVectorExport sink;
  m_outline.Export(&sink, 0);
  PutPoints(0, 0, sink.points);
  DrawLineInto(1, record->axis.points[0], m_apex);
  DrawLabel(0);
  ExitAllStates();
}

HPoint HEndocardiumTraceDrawer::SearchApex() {
  HPoint apex = AnnulusMidpoint();
  m_image->SearchApex(m_first, m_second, apex);
  m_apexIndex = m_image->NearestPointIndex(apex);
  return apex;
}

void HEndocardiumTraceDrawer::DrawLineInto(int32_t i, HPoint a, HPoint b) {
  ClearShapePattern(i);
  HLine line(a, b);
  DrawShape(line, i, true);
}

bool HEndocardiumTraceDrawer::Detect(HPoint apex) {
  m_apexIndex = m_image->NearestPointIndex(apex);
  if (!m_image->DetectBorder(m_first, m_second, apex)) return false;
  // Cleared only now that a border is found. This also removes the annulus marks, which are
  // therefore drawn again at the end.
  ClearAll(*this);
  m_apex = apex;
  // Looked up again because the detection has brought a new contour; DrawBoundary picks its arc by
  // this index.
  m_apexIndex = m_image->NearestPointIndex(apex);
  DrawBoundary();
  ShowDetectedLongAxis();
  DrawCursorMark(0, m_first.x, m_first.y, false);
  DrawCursorMark(1, m_second.x, m_second.y, false);
  return true;
}

// Rebuilds the outline from the image's contour. Slot 0 is not cleared here, so the callers clear
// it first.
void HEndocardiumTraceDrawer::DrawBoundary() {
  m_outline.Clear();
  for (HPoint p : AnnulusToAnnulusOutline(m_image->Contour(), m_first, m_second, m_image->GetContourPoint(m_apexIndex)))
    m_outline.AddPoint(nullptr, p.x, p.y, false);
  UVectorExport sink;
  m_outline.Export(&sink, 0);
  PutPoints(0, 0, sink.points);
}

// Two indexes are kept for the apex: m_apexIndex counts contour entries, m_apexPixel counts pixels
// of the drawn outline. This goes from the first to the second by the nearest pixel, so the
// outline must be drawn already. With no pixel closer than 1000, m_apex and m_apexPixel keep their
// values.
void HEndocardiumTraceDrawer::SnapApexToBoundary() {
  const HPoint target = m_image->GetContourPoint(m_apexIndex);
  const std::vector<HPoint> pixels = ShapePoints(0);
  double nearest = 1000.0;
  for (size_t k = 0; k < pixels.size(); ++k)
    if (const double d = std::hypot(pixels[k].x - target.x, pixels[k].y - target.y); d < nearest) {
      nearest = d;
      m_apex = pixels[k];
      m_apexPixel = static_cast<int32_t>(k);
    }
}

void HEndocardiumTraceDrawer::ShowDetectedLongAxis() {
  SnapApexToBoundary();
  DrawLongAxis();
}

void HEndocardiumTraceDrawer::RefreshAfterEdit() {
  // m_apexIndex is kept through the edit, so the apex moves along with its contour entry and the
  // axis is redrawn to the new place.
  m_image->InterpolateContour();
  ClearShapePattern(0);
  DrawBoundary();
  ClearShapePattern(1);
  ShowDetectedLongAxis();
  NotifyShapeChanged();
}

void HEndocardiumTraceDrawer::MoveApex(int32_t x, int32_t y) {
  if (HPoint(x, y) == m_apex) return;
  ClearShapePattern(1);
  SlideApex(x, y);
  DrawLongAxis();
}

// Moves the apex along the drawn outline towards the cursor in one step. The distance s from apex
// to cursor, cut to whole pixels, is also the number of pixels to go, and the places s back and s
// forward are compared. With 200 pixels, the apex at 10 and the cursor 15.6 away, s is 15 and the
// candidates are 195 and 25. The outline counts as a ring, so its two ends are neighbours.
void HEndocardiumTraceDrawer::SlideApex(int32_t x, int32_t y) {
  const std::vector<HPoint> pixels = ShapePoints(0);
  const auto n = static_cast<int32_t>(pixels.size());
  if (n == 0) return;
  const auto at = [&pixels, n](int32_t k) { return pixels[static_cast<size_t>(((k % n) + n) % n)]; };
  const auto distance = [x, y](HPoint p) { return std::hypot(p.x - x, p.y - y); };
  int32_t i = std::clamp(m_apexPixel, 0, n - 1);
  const auto s = static_cast<int32_t>(distance(pixels[static_cast<size_t>(i)]));
  const int32_t b = (((i - s) % n) + n) % n, f = (i + s) % n;
  // Both candidates meet when s is 0 or half the ring: from 10, a step of 100 in 200 leads to 110
  // either way. Distance cannot decide then, so the last direction is kept.
  if (at(b) == at(f)) {
    i = m_slideForward ? f : b;
  } else {
    const double d = distance(at(i)), db = distance(at(b)), df = distance(at(f));
    // The apex stays put unless a candidate is nearer to the cursor than it is now; on a tie
    // between the two it goes back.
    if (d > db || d > df) {
      if (db > df)
        i = f, m_slideForward = 1;
      else
        i = b, m_slideForward = 0;
    }
  }
  m_apexPixel = i;
  m_apex = at(i);
  // Keeps the contour index in step, so a later redraw of the outline still runs by way of this
  // apex.
  m_apexIndex = m_image->NearestPointIndex(m_apex);
  MoveCursorTo(m_apex.x, m_apex.y);
}

void HEndocardiumTraceDrawer::NudgeCursor() {
  const HPoint p = GetLastPosition();
  const HPoint q = m_image->OffsetFromCentre(p.x, p.y);
  const HRect& r = GetImageRegion();
  if (q.x < r.left || q.x >= r.right || q.y < r.top || q.y >= r.bottom) return;
  MoveCursorTo(q.x, q.y);
  SetLastPosition(q.x, q.y);
  OnMove(q.x, q.y);
}

void HEndocardiumTraceDrawer::Recolour(int32_t pattern, uint32_t colour) {
  if (HInGroupPtn* p = ShapePattern(pattern)) p->ApplyColor(colour);
}

void HEndocardiumTraceDrawer::HighlightBoundary(uint32_t colour) {
  ClearShapePattern(0);
  Recolour(0, colour);
  DrawBoundary();
}

// The normal colour is not stored but taken from the axis, so this works only while the axis is
// not highlighted itself.
void HEndocardiumTraceDrawer::UnhighlightBoundary() {
  ClearShapePattern(0);
  if (const HInGroupPtn* axis = ShapePattern(1)) Recolour(0, axis->GetColor());
  DrawBoundary();
}

void HEndocardiumTraceDrawer::HighlightLongAxis(uint32_t colour) {
  ClearShapePattern(1);
  Recolour(1, colour);
  DrawLongAxis();
}

void HEndocardiumTraceDrawer::UnhighlightLongAxis() {
  ClearShapePattern(1);
  if (const HInGroupPtn* outline = ShapePattern(0)) Recolour(1, outline->GetColor());
  DrawLongAxis();
}

void HEndocardiumTraceDrawer::GetLongAxisLine(HLine& line) const { line = HLine(AnnulusMidpoint(), m_apex); }

// Pixels are appended to out, not put in place of what it holds. They come from a line built anew,
// so the hit test does not depend on what slot 1 shows.
void HEndocardiumTraceDrawer::GetLongAxisPixels(std::vector<HPoint>& out) const {
  HLine line(AnnulusMidpoint(), m_apex);
  UVectorExport sink;
  line.Export(&sink, 0);
  out.insert(out.end(), sink.points.begin(), sink.points.end());
}

HRulerEndocardiumTrace_tripoints::HRulerEndocardiumTrace_tripoints(HObject* parent, HRulerView* view,
                                                                   const HRulerStartInfo& request, int32_t phase)
    : HEndocardiumTraceRuler(parent, view, request), m_trace(new HEndocardiumTraceDrawer(this, Marks(), phase)) {
  m_trace->SetDashPattern(8, 7, 1);
  SetNudgeDefault(false);
  SetDrawers(m_trace, m_segment, nullptr, nullptr);
}

// The outline behind these points starts at the first annulus point and ends at the second, in the
// order AnnulusToAnnulusOutline gave it.
std::vector<HPoint> HRulerEndocardiumTrace_tripoints::GetContourPoints() const {
  // Every pixel of the outline as it was found, without the gaps of a dash.
  HErose copy(m_trace->GetOutline());
  UVectorExport sink;
  copy.Export(&sink, 0);
  return sink.points;
}
