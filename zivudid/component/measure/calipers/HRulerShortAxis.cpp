/*
 * Measures the short-axis cavity from a circle, through four drawer states: centre, circle size,
 * found outline, label. The circle's diameter seeds the border search; the contour found stays in
 * the drawer's image interface, and the outline that is drawn and measured is rebuilt from it
 * after a drag step. While the outline stands, each cursor move outside a drag asks a program-wide
 * registry whether the outline is near, and the next [Set] starts a drag or ends the measurement
 * by that answer. A drag is a strategy with three small states of its own, the last of which
 * deletes the strategy.
 */
#include "zivudid/component/measure/calipers/HRulerShortAxis.h"

#include <cmath>
#include <memory>
#include <vector>
#include <set>
#include <utility>

#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/simulator/HCursor.h"

namespace {

constexpr int32_t kAreaMeaning = 10, kCircumferenceMeaning = 9, kSaxDistanceMeaning = 15;
constexpr int32_t kSquareMillimetreUnit = 2003, kSaxMillimetreUnit = 3002;
constexpr double kPi = 3.14159265358979323846;

// The cast is unchecked; it holds because these states are added by
// HShorAxisAutoDetectDrawer::CreateStates.
HShorAxisAutoDetectDrawer& AxisOf(HShapeDrawer& d) { return static_cast<HShorAxisAutoDetectDrawer&>(d); }

// The common base of the circle's two states; it adds nothing of its own.
class HShorAxisAutoDetectDrawerState : public HShapeDrawerState {};

class HShorAxisAutoDetectDrawerState0 : public HShorAxisAutoDetectDrawerState {
 public:
  HShorAxisAutoDetectDrawerState0() { SetHelpText(Translate("[Set] The center of a circle")); }
  // Starts with a circle 20 pixels across. The registry outlives the drawers, so what an earlier
  // measurement left sensed or lit is forgotten here. The centre is stored before SetCircle, which
  // marks it.
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    const HPoint a(x - 10, y), b(x + 10, y);
    HShortAxisSensorRegistry::Instance().Reset();
    AxisOf(d).SetCentre(HPoint(x, y));
    AxisOf(d).SetCircle(a, b);
    d.MoveCursorTo(a.x, a.y);
    d.GoToState(Next());
  }
};

class HShorAxisAutoDetectDrawerState1 : public HShorAxisAutoDetectDrawerState {
 public:
  HShorAxisAutoDetectDrawerState1() { SetHelpText(Translate("[Set] Circle")); }
  // Back from the outline: the circle again, the cursor on its rim.
  void EnterWithUpdate(HShapeDrawer& d) override {
    // The edited or detected outline is dropped, but the diameter's two ends are kept in the
    // drawer, so the circle returns at the size it had.
    HShorAxisAutoDetectDrawerState::EnterWithUpdate(d);
    HShorAxisAutoDetectDrawer& s = AxisOf(d);
    ClearAll(d);
    s.GetOutline().Clear();
    s.SetCircle(s.AxisStart(), s.AxisEnd());
    d.MoveCursorTo(s.AxisStart().x, s.AxisStart().y);
  }
  // The circle passes through the cursor and keeps its centre.
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override {
    const HPoint c = AxisOf(d).Centre();
    // The far end of the diameter is the cursor mirrored through the centre: centre (100, 80) and
    // cursor (130, 80) give (70, 80) to (130, 80), a radius of 30.
    AxisOf(d).SetCircle(HPoint(static_cast<int16_t>(2 * c.x - x), static_cast<int16_t>(2 * c.y - y)), HPoint(x, y));
    d.NotifyShapeChanged();
  }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    HShorAxisAutoDetectDrawer& s = AxisOf(d);
    const HPoint p = s.AxisStart();
    // After a move AxisStart lies opposite the cursor, so this distance is the diameter, and a
    // circle under 3 pixels across starts no search. Straight after the first [Set] the cursor was
    // put on AxisStart itself, so pressing again without a move does nothing either.
    if (HPoint(x, y) == p || std::hypot(x - p.x, y - p.y) < 3.0) return;
    ClearAll(d);
    if (!s.Detect()) {
      // Nothing to measure: the circle stays to be sized again.
      s.SetCircle(s.AxisStart(), s.AxisEnd());
      d.ShowHelpText(Translate(HShorAxisAutoDetectDrawer::kNoBorder));
      return;
    }
    // The outline is filled before the change is announced, since the ruler's FillResults measures
    // that outline.
    s.BuildOutline();
    d.NotifyShapeChanged();
    d.GoToState(Next());
  }
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override {
    ClearAll(d);
    d.MoveCursorTo(AxisOf(d).AxisStart().x, AxisOf(d).AxisStart().y);
    d.GoBackToState(Previous());
  }
  static void ClearAll(HShapeDrawer& d) {
    for (int32_t i = 0; i < d.ShapePatternCount(); ++i) d.ClearShapePattern(i);
    d.ClearCursorPattern(-1);
    d.ClearTextPattern(-1);
  }
};

// The last state: entering it draws the label, and it takes no further input of its own.
class HShorAxisAutoDetectDrawerState3 : public HShapeDrawerState {
 public:
  void Enter(HShapeDrawer& d) override { d.DrawLabel(0); }
};

}  // namespace

// The outline stands: near it [Set] starts an edit whose moves pull the
// outline and whose second [Set] confirms it; away from it [Set] ends the
// measurement; [Back] sizes the circle again.
class HShorAxisAutoDetectDrawerState2 : public HShapeDrawerState {
 public:
  HShorAxisAutoDetectDrawerState2() { SetHelpText(Translate("[Set] End measurement.")); }
  // Defined below, where the strategy's type is complete; deleting it through the forward
  // declaration would not run its destructor.
  ~HShorAxisAutoDetectDrawerState2() override;
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override;
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override;
  // A drag still under way is dropped first, so that coming back to this state starts by sensing
  // again.
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override {
    DeleteStrategy();
    d.SetCursorStrategy(d.CreateCursorStrategy(1));
    d.GoBackToState(Previous());
  }
  void DeleteStrategy();
  void GoToNext(HShapeDrawer& d) { d.GoToState(Next()); }

 private:
  // Owned by this state; null while no [Set] has made a strategy, and null again once a drag is
  // confirmed.
  HShortAxisAutoDetectStrategy* m_strategy = nullptr;
};

class HShortAxisAutoDetectAdjustState;

class HShortAxisAutoDetectStrategy {
 public:
  HShortAxisAutoDetectStrategy(HShorAxisAutoDetectDrawerState2& owner, HShorAxisAutoDetectDrawer& drawer)
      : m_owner(owner), m_drawer(drawer) {}
  // Defined after HShortAxisAutoDetectAdjustState, because destroying the vector of unique_ptr
  // needs the complete type.
  virtual ~HShortAxisAutoDetectStrategy();
  virtual void OnSet();
  virtual void OnMove(int32_t x, int32_t y);
  HShorAxisAutoDetectDrawerState2& Owner() const { return m_owner; }
  HShorAxisAutoDetectDrawer& Drawer() const { return m_drawer; }
  // The pointer is borrowed: the states are owned by m_states and go with the strategy.
  void SetCurrent(HShortAxisAutoDetectAdjustState* state) { m_current = state; }

 protected:
  std::vector<std::unique_ptr<HShortAxisAutoDetectAdjustState>> m_states;
  HShortAxisAutoDetectAdjustState* m_current = nullptr;

 private:
  HShorAxisAutoDetectDrawerState2& m_owner;
  HShorAxisAutoDetectDrawer& m_drawer;
};

class HShortAxisAutoDetectAdjustState {
 public:
  HShortAxisAutoDetectAdjustState(HShortAxisAutoDetectStrategy& strategy, HShortAxisAutoDetectAdjustState* next)
      : m_strategy(strategy), m_next(next) {}
  virtual ~HShortAxisAutoDetectAdjustState() = default;
  virtual void OnSet() = 0;
  virtual void OnMove(int32_t x, int32_t y) = 0;
  virtual void OnEnter() = 0;

 protected:
  HShortAxisAutoDetectStrategy& Strategy() const { return m_strategy; }
  // The next state current and entered; nothing of this state is touched
  // afterwards, since entering the last deletes the strategy.
  void GoToNext(bool confirmPrompt) {
    if (!m_next) return;
    // Made current before it is entered: the last state's OnEnter destroys this strategy, and a
    // later write to it would touch freed memory.
    m_strategy.SetCurrent(m_next);
    if (confirmPrompt) m_strategy.Drawer().ShowHelpText(Translate("[Set] Confirm."));
    m_next->OnEnter();
  }

 private:
  HShortAxisAutoDetectStrategy& m_strategy;
  HShortAxisAutoDetectAdjustState* m_next;
};

// Passed at once: the [Set] that creates the drag is also sent to this state, so the next cursor
// move already pulls the outline.
class HAdjustShortAxisTraceTraceState0 : public HShortAxisAutoDetectAdjustState {
 public:
  using HShortAxisAutoDetectAdjustState::HShortAxisAutoDetectAdjustState;
  void OnSet() override { GoToNext(true); }
  void OnMove(int32_t, int32_t) override {}
  void OnEnter() override {}
};

// The outline pulled radially towards the cursor, through the rays swept
// since the previous cursor point.
class HAdjustShortAxisTraceTraceState1 : public HShortAxisAutoDetectAdjustState {
 public:
  using HShortAxisAutoDetectAdjustState::HShortAxisAutoDetectAdjustState;
  void OnSet() override { GoToNext(false); }
  void OnMove(int32_t x, int32_t y) override {
    DragContourAlong(Strategy().Drawer().Image(), HPoint(x, y), m_previous);
    m_previous = HPoint(x, y);
    // Redraws and announces the change on every move, so the measured values follow the drag.
    Strategy().Drawer().RefreshOutline();
  }
  void OnEnter() override {}

 private:
  // Starts at (0, 0) for each drag, because every drag builds its states anew.
  HPoint m_previous{0, 0};
};

class HAdjustShortAxisTraceTraceState2 : public HShortAxisAutoDetectAdjustState {
 public:
  using HShortAxisAutoDetectAdjustState::HShortAxisAutoDetectAdjustState;
  void OnSet() override {}
  void OnMove(int32_t, int32_t) override {}
  void OnEnter() override {
    // The drawer is fetched first, since DeleteStrategy destroys the strategy and this state with
    // it; only the local reference may be used afterwards. With the strategy gone, a move that
    // reaches the drawer state is sensed, not dragged. The cursor then goes 10 pixels in both x
    // and y, about 14 in all, against the 5 within which the outline counts as near.
    HShorAxisAutoDetectDrawer& drawer = Strategy().Drawer();
    Strategy().Owner().DeleteStrategy();
    drawer.MoveCursorOffOutline();
  }
};

class HAdjustShortAxisTraceStrategy : public HShortAxisAutoDetectStrategy {
 public:
  HAdjustShortAxisTraceStrategy(HShorAxisAutoDetectDrawerState2& owner, HShorAxisAutoDetectDrawer& drawer)
      : HShortAxisAutoDetectStrategy(owner, drawer) {
    // Built from last to first, because each state takes a pointer to its successor. Moving the
    // unique_ptrs into the vector leaves the objects where they are, so these pointers stay valid.
    auto s2 = std::make_unique<HAdjustShortAxisTraceTraceState2>(*this, nullptr);
    auto s1 = std::make_unique<HAdjustShortAxisTraceTraceState1>(*this, s2.get());
    auto s0 = std::make_unique<HAdjustShortAxisTraceTraceState0>(*this, s1.get());
    m_current = s0.get();
    m_states.push_back(std::move(s0));
    m_states.push_back(std::move(s1));
    m_states.push_back(std::move(s2));
  }
};

// Has no adjust states: its one [Set] takes the drawer on to the label.
class HFinishShortAxisTraceStrategy : public HShortAxisAutoDetectStrategy {
 public:
  using HShortAxisAutoDetectStrategy::HShortAxisAutoDetectStrategy;
  void OnSet() override { Owner().GoToNext(Drawer()); }
  void OnMove(int32_t, int32_t) override {}
};

HShortAxisAutoDetectStrategy::~HShortAxisAutoDetectStrategy() = default;

void HShortAxisAutoDetectStrategy::OnSet() {
  if (m_current) m_current->OnSet();
}

void HShortAxisAutoDetectStrategy::OnMove(int32_t x, int32_t y) {
  if (m_current) m_current->OnMove(x, y);
}

HShorAxisAutoDetectDrawerState2::~HShorAxisAutoDetectDrawerState2() { delete m_strategy; }

void HShorAxisAutoDetectDrawerState2::DeleteStrategy() {
  delete m_strategy;
  m_strategy = nullptr;
}

// Nothing is sensed during a drag, so the highlight and the cursor stay as the drag began, even
// when the cursor leaves the outline.
void HShorAxisAutoDetectDrawerState2::OnMove(HShapeDrawer& d, int32_t x, int32_t y) {
  if (m_strategy)
    m_strategy->OnMove(x, y);
  else
    HShortAxisSensorRegistry::Instance().Sense(AxisOf(d), x, y);
}

void HShorAxisAutoDetectDrawerState2::OnSet(HShapeDrawer& d, int32_t, int32_t) {
  if (m_strategy) {
    // The [Set] that confirms a drag deletes the strategy inside this call, so it must not be used
    // after it returns.
    m_strategy->OnSet();
    return;
  }
  // The choice rests on what the last move sensed, not on where the key was pressed. The same key
  // press then goes to the new strategy, so one [Set] both picks and begins the action.
  HShortAxisAutoDetectStrategy* made = HShortAxisSensorRegistry::Instance().CreateStrategy(*this, AxisOf(d));
  if (!made) {
    GoToNext(d);
    return;
  }
  m_strategy = made;
  m_strategy->OnSet();
}

int32_t HShortAxisContourSensor::Activate(HShorAxisAutoDetectDrawer& drawer) {
  drawer.ShowHelpText(Translate("[Set] Edit boundary"));
  drawer.HighlightOutline(0xFFFF00);
  drawer.SetCursorStrategy(new HCursorInternalStrategy(4));
  return Type();
}

// Built on the first call and shared by all drawers, hence the Reset when a new centre is set.
HShortAxisSensorRegistry& HShortAxisSensorRegistry::Instance() {
  static HShortAxisSensorRegistry registry;
  return registry;
}

// The outline is recoloured only when the answer changes. The first move near it lights it and
// sets m_highlight to 1, further moves near it change nothing, and the first move away restores it
// and sets m_highlight back to -1. Away from it, the cursor and the help text are set again on
// every move.
int32_t HShortAxisSensorRegistry::Sense(HShorAxisAutoDetectDrawer& drawer, int32_t x, int32_t y) {
  m_sensed = drawer.IsNearOutline(x, y) ? m_sensor.Type() : -1;
  if (m_sensed != -1 && m_highlight == -1) {
    m_sensor.Activate(drawer);
    m_highlight = 1;
  }
  if (m_sensed == -1 && m_highlight != -1) {
    drawer.RestoreOutline();
    drawer.SetCursorStrategy(drawer.CreateCursorStrategy(1));
    m_highlight = -1;
  }
  if (m_sensed == -1) {
    drawer.SetCursorStrategy(drawer.CreateCursorStrategy(1));
    drawer.ShowHelpText(Translate("[Set] End measurement."));
  }
  return m_sensed;
}

HShortAxisAutoDetectStrategy* HShortAxisSensorRegistry::CreateStrategy(HShapeDrawerState& owner,
                                                                       HShorAxisAutoDetectDrawer& drawer) {
  // Unchecked: the owner must be the state in which the outline stands, the one that calls this.
  auto& state = static_cast<HShorAxisAutoDetectDrawerState2&>(owner);
  if (m_sensed == 1) return new HAdjustShortAxisTraceStrategy(state, drawer);
  return new HFinishShortAxisTraceStrategy(state, drawer);
}

HShortAxisAutoDetectImgInterface::HShortAxisAutoDetectImgInterface(int32_t centre)
    : HEndocardiumImgInterface(centre) {
  // A virtual call made in a constructor reaches no class below the one being built, so the base
  // could not have run this class's InitContour.
  InitContour();
}

// The contour is allocated anew and its first three points carry the circle as a, b, a; for the
// diameter (70, 80) to (130, 80) they are (70, 80), (130, 80), (70, 80). Success needs both the
// imaging side's yes and a border that HoldsABorder accepts.
bool HShortAxisAutoDetectImgInterface::DetectFromCircle(HPoint a, HPoint b) {
  InitContour();
  if (m_contour.points.size() < 3) return false;
  m_contour.points[0] = {a.x, a.y, 0};
  m_contour.points[1] = {b.x, b.y, 0};
  m_contour.points[2] = {a.x, a.y, 0};
  HMeasImgInterface* image = GetMeasImgInterfaceHolder().Get();
  if (!image) return false;
  // Begun once however often the circle is searched again; m_holding also tells the destructor
  // that an end is due.
  if (!m_holding) image->BeginBorderDetection();
  m_holding = true;
  image->InitBorderDetection(m_contour);
  return image->DetectCardiacBorder(m_contour) && HoldsABorder();
}

HShortAxisAutoDetectImgInterface::~HShortAxisAutoDetectImgInterface() {
  if (!m_holding) return;
  if (HMeasImgInterface* image = GetMeasImgInterfaceHolder().Get()) image->EndBorderDetection();
}

HShorAxisAutoDetectDrawer::HShorAxisAutoDetectDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks)
    : HShapeDrawer(handler, marks), m_outline(2000, 500) {
  // Called here because a virtual call from the base's constructor would not reach this class's
  // CreatePatterns and CreateStates.
  Build();
}

void HShorAxisAutoDetectDrawer::CreatePatterns() {
  AllocShapePatterns(2);
  AllocCursorPatterns(1);
  AllocTextPatterns(1);
}

// Added in the order the measurement runs through them.
void HShorAxisAutoDetectDrawer::CreateStates() {
  AddState(new HShorAxisAutoDetectDrawerState0);
  AddState(new HShorAxisAutoDetectDrawerState1);
  AddState(new HShorAxisAutoDetectDrawerState2);
  AddState(new HShorAxisAutoDetectDrawerState3);
}

void HShorAxisAutoDetectDrawer::DrawLabel(int32_t index) {
  if (Handler().GetLabel() != Translate(""))
    DrawLabelAt(index, m_centre.x, m_centre.y);
  else
    DrawCursorMark(index, m_centre.x, m_centre.y, false);
}

// Redrawn on every move, so the old circle is cleared first. The 73 points lie 5 degrees apart and
// the last repeats the first, which closes the circle. The radius is drawn as at least 3 pixels,
// while m_a and m_b keep the true diameter for the search.
void HShorAxisAutoDetectDrawer::SetCircle(HPoint a, HPoint b) {
  m_a = a;
  m_b = b;
  ClearShapePattern(0);
  UpdateNearIndex(m_centre, b, 0);
  const double cx = (a.x + b.x) / 2.0, cy = (a.y + b.y) / 2.0;
  const double r = std::max(3.0, std::hypot(b.x - a.x, b.y - a.y) / 2.0);
  HErose circle(80, 8);
  for (int32_t k = 0; k <= 72; ++k) {
    const double t = 2.0 * kPi * k / 72;
    circle.AddPoint(nullptr, static_cast<int16_t>(std::lround(cx + r * std::cos(t))),
                    static_cast<int16_t>(std::lround(cy + r * std::sin(t))), false);
  }
  UVectorExport sink;
  circle.ExportFiltered(&sink, 8, 7, 1);
  PutPoints(0, 0, sink.points);
  DrawCursorMark(0, m_centre.x, m_centre.y, true);
}

bool HShorAxisAutoDetectDrawer::Detect() {
  m_detected = m_image.DetectFromCircle(m_a, m_b);
  return m_detected;
}

// Leaves the outline empty when no border was detected. A repeated point is dropped wherever it
// recurs, then the first is added again past the set to close the line: (5, 5), (6, 5), (5, 5),
// (6, 6) become (5, 5), (6, 5), (6, 6), (5, 5). It doesn't clear the shape pattern, so callers
// that redraw do that first.
void HShorAxisAutoDetectDrawer::BuildOutline() {
  m_outline.Clear();
  const HBorderContour& c = m_image.Contour();
  if (!m_detected || c.points.empty()) return;
  std::set<std::pair<int32_t, int32_t>> added;
  for (const HBorderPoint& p : c.points)
    if (added.insert({p.x, p.y}).second)
      m_outline.AddPoint(nullptr, static_cast<int16_t>(p.x), static_cast<int16_t>(p.y), false);
  m_outline.AddPoint(nullptr, static_cast<int16_t>(c.points[0].x), static_cast<int16_t>(c.points[0].y), false);
  UVectorExport sink;
  m_outline.Export(&sink, 6);
  PutPoints(0, 0, sink.points);
}

bool HShorAxisAutoDetectDrawer::IsNearOutline(int32_t x, int32_t y) const { return m_image.IsNearContour(x, y); }

HPoint HShorAxisAutoDetectDrawer::FindPointByAngle(HPoint q) const {
  HPoint found(0, 0);
  m_image.FindPointByAngle(q, found);
  return found;
}

HPoint HShorAxisAutoDetectDrawer::ProjectOntoRay(HPoint q, HPoint o) const { return m_image.ProjectOntoRay(q, o); }

void HShorAxisAutoDetectDrawer::ReplaceContourPoint(HPoint from, HPoint to) { m_image.ReplaceContourPoint(from, to); }

void HShorAxisAutoDetectDrawer::RefreshOutline() {
  ClearShapePattern(0);
  BuildOutline();
  NotifyShapeChanged();
}

// Outward from the contour's own centre: with the centre at (100, 80), a cursor at (130, 70) goes
// to (140, 60). A coordinate equal to the centre's moves in the positive direction.
void HShorAxisAutoDetectDrawer::MoveCursorOffOutline() {
  const HPoint p = GetLastPosition();
  const HBorderContour& c = m_image.Contour();
  MoveCursorTo(p.x + (p.x >= c.centreX ? 10 : -10), p.y + (p.y >= c.centreY ? 10 : -10));
}

void HShorAxisAutoDetectDrawer::HighlightOutline(uint32_t colour) {
  HInGroupPtn* p = ShapePattern(0);
  if (!p) return;
  // Saved only when not yet lit; a second call would otherwise keep the highlight as the outline's
  // own colour.
  if (!m_highlighted) m_ownColour = p->GetColor();
  m_highlighted = true;
  ClearShapePattern(0);
  p->ApplyColor(colour);
  BuildOutline();
}

void HShorAxisAutoDetectDrawer::RestoreOutline() {
  HInGroupPtn* p = ShapePattern(0);
  // Without a highlight no colour has been saved, so there is nothing to put back.
  if (!p || !m_highlighted) return;
  m_highlighted = false;
  ClearShapePattern(0);
  p->ApplyColor(m_ownColour);
  BuildOutline();
}

HRulerShortAxisAutoDetection::HRulerShortAxisAutoDetection(HObject* parent, HRulerView* view,
                                                           const HRulerStartInfo& request)
    : HSingleShapeDrawerRuler(parent, view, request) {
  SetNudgeDefault(false);
  Install(new HShorAxisAutoDetectDrawer(this, Marks()));
}

// Gives no values until the outline has at least 4 points. Area and perimeter are whole pixel
// numbers before scaling, and the area takes the scale twice: at 0.5 mm a pixel, 2800 square
// pixels make 700 square millimetres and a perimeter of 188 makes 94 mm. The distance meaning
// carries the same perimeter as the circumference.
void HRulerShortAxisAutoDetection::FillResults(std::vector<HRulerValue>& set) {
  auto* drawer = static_cast<HShorAxisAutoDetectDrawer*>(GetDrawer());
  if (!drawer || drawer->GetOutline().Count() < 4) return;
  const float s = GetMmPerPixel();
  const auto area = static_cast<float>(static_cast<uint32_t>(drawer->GetOutline().Area()));
  const auto perimeter = static_cast<float>(static_cast<uint16_t>(drawer->GetOutline().Perimeter()));
  if (Asks(kAreaMeaning)) set.push_back({kAreaMeaning, kSquareMillimetreUnit, area * s * s});
  if (Asks(kCircumferenceMeaning)) set.push_back({kCircumferenceMeaning, kSaxMillimetreUnit, perimeter * s});
  if (Asks(kSaxDistanceMeaning)) set.push_back({kSaxDistanceMeaning, kSaxMillimetreUnit, perimeter * s});
}
