/*
 * Runs a chain of input states and keeps the point patterns they draw into. Build makes the
 * patterns and states and links them; Start then enters the first state, and each input goes to
 * the current state, which moves the chain on with GoToState or back with GoBackToState. These two
 * also tell the handler when the end or the start is reached. The trackball cursor comes from a
 * strategy that is remade when the distance index changes, and entering a state through the base
 * methods sets that index back to 0. The patterns belong to the mark group, while states, cursor
 * shapes and strategy belong to the drawer.
 */
#include "zivudid/component/measure/calipers/HShapeDrawer.h"

#include <algorithm>
#include <cstdlib>

#include "graphics/src/HFontConfig.h"
#include "graphics/src/HFontManager.h"
#include "graphics/src/Hfontdesc.h"
#include "zivudid/component/measure/calipers/HCursorShapeSet.h"
#include "zivudid/component/measure/calipers/HMeasCursorStrategy.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "src/kernel/HInputMails.h"
#include "src/kernel/HResManager.h"
#include "zivudid/framework/commontool/HPointExport.h"
#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/simulator/HCursor.h"
#include "zivudid/framework/widgets/HWidget.h"

// One shared instance stands in for a missing handler, so m_handler is not null and its calls need
// no check.
IShapeDrawerEventHandler& NullShapeDrawerEventHandler() {
  static IShapeDrawerEventHandler none;
  return none;
}

// A state destroyed while it holds the knob gives it back first.
HShapeDrawerState::~HShapeDrawerState() { ReleaseEncoders(); }

void HShapeDrawerState::AcquireEncoders(HShapeDrawer& drawer) {
  // Whatever was held is given back first, so a second call does not leave two applications open.
  // Without a knob owner the state then simply holds none.
  ReleaseEncoders();
  HObject* owner = drawer.Handler().GetKnobOwner();
  if (!owner) return;
  // The knob resource the installed drawer customisation names.
  HShapeDrawerInterface* custom = GetShapeDrawerInterfaceHolder().Get();
  m_encoders = std::make_unique<HMultiEncoderResApplicant>(owner, custom ? custom->GetEncoderResourceId() : KNOB_MANAGER_ID);
  m_encoders->Apply(0, 2, nullptr, nullptr);
}

void HShapeDrawerState::ReleaseEncoders() {
  // Release is called just when the applicant reports something; the applicant is dropped either
  // way, so a repeated call does nothing.
  if (m_encoders && m_encoders->Query(RES_TAG_ANY) != 0) m_encoders->Release(RES_TAG_ANY);
  m_encoders.reset();
}

// Any answer other than 2 counts as not holding the knob, even a nonzero one that ReleaseEncoders
// would still release.
bool HShapeDrawerState::HoldsEncoders() const { return m_encoders && m_encoders->Query(RES_TAG_ANY) == 2; }

void HShapeDrawerState::Enter(HShapeDrawer& drawer) {
  // OnEnter runs before the prompt is shown, so a text it sets with SetHelpText appears on this
  // same entry.
  OnEnter(drawer);
  drawer.ShowHelpText(m_help);
  drawer.ResetDistanceIndex();
}

// The entry used for stepping back and for resuming. Unlike Enter it also reports a changed shape.
void HShapeDrawerState::EnterWithUpdate(HShapeDrawer& drawer) {
  OnEnter(drawer);
  drawer.NotifyShapeChanged();
  drawer.ShowHelpText(m_help);
  drawer.ResetDistanceIndex();
}

// Stores the text without showing it; it appears when the state is next entered. The fallback
// serves both when no interface is installed and when it has no text for the key.
void HShapeDrawerState::SetHelpTextKey(const char* key, const std::string& fallback) {
  HShapeDrawerInterface* custom = GetShapeDrawerInterfaceHolder().Get();
  const char* text = custom ? custom->GetDrawerPrompt(key) : nullptr;
  m_help = text ? std::string(text) : fallback;
}

void HLabelledEndState::Enter(HShapeDrawer& drawer) {
  drawer.DrawLabel(0);
  HShapeDrawerState::Enter(drawer);
}

void HLabelledEndState::EnterWithUpdate(HShapeDrawer& drawer) {
  HShapeDrawerState::EnterWithUpdate(drawer);
  // Passes straight on to the state before, so ResumeAtLastState also ends there. If this is the
  // only state, Previous() is null and the handler is told that the user backed out altogether.
  drawer.GoBackToState(Previous());
}

// The mark group may be null: no patterns can then be allocated, and drawing calls find no valid
// index and return.
HShapeDrawer::HShapeDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks)
    : m_handler(handler ? handler : &NullShapeDrawerEventHandler()), m_marks(marks) {}

HShapeDrawer::~HShapeDrawer() {
  // The patterns are children of the mark pattern group, which deletes them.
  m_states.clear();
}

namespace {
constexpr uint32_t kCursorColour = 0xff00;
}  // namespace

// Returns a new strategy that the caller has to own; ApplyCursorStrategy hands it to
// SetCursorStrategy.
HCursorStrategy* HShapeDrawer::CreateCursorStrategy(int32_t) {
  if (!m_cursorShapes) return new HCursorInternalStrategy(1);
  auto* strategy = new HCursorInternalStrategy(nullptr);
  strategy->SelectRecord(m_cursorShapes->GetShape(m_distanceIndex), kCursorColour);
  return strategy;
}

HCursorStrategy* HShapeDrawer::CreateCrosshairStrategy(bool dpdt) {
  if (!m_cursorShapes || !m_marks) return new HCursorInternalStrategy(1);
  int32_t gx = 0, gy = 0;
  m_marks->GetRelativePosition(gx, gy);
  const HRect area = m_marks->GetRect();
  constexpr int32_t box = HPwMeasCursorStrategy::kMarkBox;
  // Sizes are raised to at least 1, so an empty mark area still gives a valid pattern.
  auto* full = new HSinglePtn(m_marks->GetParent(), -1, gx, gy, std::max(area.Width(), 1), std::max(area.Height(), 1));
  // The small pattern is centred on the last cursor position, turned from m_last's coordinates
  // into the parent's. With gx 10, area.left 100 and m_last.x 150, the centre lies at 10 + 150 -
  // 100 = 60, and half the box is taken off.
  auto* small = new HSinglePtn(m_marks->GetParent(), -1, gx + m_last.x - area.left - box / 2,
                               gy + m_last.y - area.top - box / 2, box, box);
  const HCursorShapeRecord* shape = m_cursorShapes->GetShape(m_distanceIndex);
  if (dpdt) return new HMRDpDtMeasCursorStrategy(small, full, shape);
  return new HPwMeasCursorStrategy(small, full, shape);
}

void HShapeDrawer::ApplyCursorStrategy() { SetCursorStrategy(CreateCursorStrategy(0)); }

void HShapeDrawer::SetCursorStrategy(HCursorStrategy* strategy) {
  // The old strategy is destroyed before the new one is activated.
  m_strategy.reset(strategy);
  if (m_strategy) m_strategy->OnActivate();
}

void HShapeDrawer::SetCursorShapes(HCursorShapeSet* set) { m_cursorShapes.reset(set); }

void HShapeDrawer::SetCursorShapeIndex(int32_t i) {
  // State entries ask for index 0 each time; returning early spares them a new strategy when
  // nothing changes.
  if (i == m_distanceIndex) return;
  m_distanceIndex = i;
  ApplyCursorStrategy();
}

// The answer depends on the kind of strategy held. One that is neither of the two kinds tested
// gives null, even with a cursor shape set.
const HCursorShapeRecord* HShapeDrawer::GetCursorMarkShape() const {
  if (!m_cursorShapes) return nullptr;
  if (const auto* crosshair = dynamic_cast<const HPwMeasCursorStrategy*>(m_strategy.get()))
    return crosshair->GetMarkShape();
  const auto* internal = dynamic_cast<const HCursorInternalStrategy*>(m_strategy.get());
  return internal ? internal->GetRecord() : nullptr;
}

// The order matters: linking works on the states already added. A state added later stays out of
// the chain until LinkStates runs again.
void HShapeDrawer::Build() {
  CreatePatterns();
  CreateStates();
  LinkStates();
}

// Takes ownership in each case: a state beyond the eighth is deleted at once, so the caller must
// not use its pointer afterwards.
void HShapeDrawer::AddState(HShapeDrawerState* state) {
  if (!state) return;
  if (static_cast<int32_t>(m_states.size()) >= kMaxStates) {
    delete state;
    return;
  }
  m_states.emplace_back(state);
}

// The ends keep null neighbours on purpose. Going to the Next() of the last state finishes the
// drawer, and going back to the Previous() of the first backs out of it.
void HShapeDrawer::LinkStates() {
  const size_t n = m_states.size();
  for (size_t i = 0; i < n; ++i) {
    m_states[i]->m_previous = i > 0 ? m_states[i - 1].get() : nullptr;
    m_states[i]->m_next = i + 1 < n ? m_states[i + 1].get() : nullptr;
  }
  m_first = n ? m_states.front().get() : nullptr;
  m_lastState = n ? m_states.back().get() : nullptr;
}

// Appends to the list, so calls add up. On failure the members made so far stay in the list, and
// indices past them are ignored by the drawing calls.
bool HShapeDrawer::Alloc(std::vector<HInGroupPtn*>& list, int32_t n) {
  if (!m_marks || n < 0) return false;
  for (int32_t i = 0; i < n; ++i) {
    HInGroupPtn* p = m_marks->CreateMember(-1, 0, 0);
    if (!p) return false;
    p->Show();
    list.push_back(p);
  }
  return true;
}

void HShapeDrawer::Clear(std::vector<HInGroupPtn*>& list, int32_t i) {
  // -1 stands for the whole list; any other index outside it is ignored.
  if (i == -1) {
    for (HInGroupPtn* p : list) p->ClearPoints();
  } else if (i >= 0 && i < static_cast<int32_t>(list.size())) {
    list[static_cast<size_t>(i)]->ClearPoints();
  }
}

void HShapeDrawer::ClearShapePattern(int32_t i) {
  Clear(m_shapes, i);
  // Clearing all shapes takes marks and labels with them, while clearing one shape leaves both in
  // place.
  if (i == -1) {
    Clear(m_cursors, -1);
    Clear(m_texts, -1);
  }
}

std::vector<HPoint> HShapeDrawer::Points(const std::vector<HInGroupPtn*>& list, int32_t i) {
  std::vector<HPoint> out;
  if (i < 0 || i >= static_cast<int32_t>(list.size())) return out;
  const HInGroupPtn* p = list[static_cast<size_t>(i)];
  for (int32_t k = 0; k < p->GetPointCount(); ++k) out.emplace_back(p->GetPoint(k).x, p->GetPoint(k).y);
  return out;
}

void HShapeDrawer::PutPoints(int32_t kind, int32_t i, const std::vector<HPoint>& points) {
  // Kind 0 is a shape, 1 a text, and any other value a cursor mark.
  std::vector<HInGroupPtn*>& list = kind == 0 ? m_shapes : kind == 1 ? m_texts : m_cursors;
  if (i < 0 || i >= static_cast<int32_t>(list.size())) return;
  HInGroupPtn* p = list[static_cast<size_t>(i)];
  p->ClearPoints();
  for (HPoint q : points) p->AppendPoint(q.x, q.y);
}

void HShapeDrawer::AppendShapePoints(int32_t i, const std::vector<HPoint>& points) {
  if (i < 0 || i >= ShapePatternCount()) return;
  HInGroupPtn* p = m_shapes[static_cast<size_t>(i)];
  for (HPoint q : points) p->AppendPoint(q.x, q.y);
}

void HShapeDrawer::EraseLast(int32_t i, int32_t n) {
  if (i < 0 || i >= ShapePatternCount() || n <= 0) return;
  HInGroupPtn* p = m_shapes[static_cast<size_t>(i)];
  // Asking for more than is there empties the pattern: with 4 points and n = 10, 4 are removed.
  p->RemoveLast(std::min(n, p->GetPointCount()));
}

void HShapeDrawer::DrawShape(HShape& shape, int32_t i, bool dashed) {
  if (i < 0 || i >= ShapePatternCount()) return;
  UVectorExport sink;
  // A set dash pattern goes before the line step. A dashed shape without one is exported with
  // m_lineStep, whose default 6 is the same step plain shapes use.
  if (dashed && m_dashOn >= 0 && m_dashOff > 0)
    shape.ExportFiltered(&sink, static_cast<int16_t>(m_dashOn), static_cast<int16_t>(m_dashOff),
                         static_cast<int16_t>(m_dashStep));
  else
    shape.Export(&sink, dashed ? m_lineStep : 6);
  PutPoints(0, i, sink.points);
}

// The label goes left of the point, or right of it where that would leave the group. With left
// 100, x = 200 gives 80, but x = 110 would give -10 and so becomes 24. With top 50 and height 200,
// y = 52 is raised to 2 and y = 300 is held at 188. In a group lower than 14 pixels the bottom
// limit wins.
HPoint HShapeDrawer::LabelPosition(const HRect& group, int32_t x, int32_t y) {
  const int32_t lx = x - group.left - 20 < 0 ? x + 14 - group.left : x - 20 - group.left;
  const int32_t ly = std::min(std::max(y - 6 - group.top, 2), group.Height() - 12);
  return HPoint(lx, ly);
}

namespace {
// A mark's pattern is one colour: a smoothed glyph's pixel counts when it is
// at least half covered.
class HLabelPointSink : public HPointExport {
 public:
  void PutPoint(int32_t x, int32_t y, bool) override { points.emplace_back(x, y); }
  void PutCoveragePoint(int32_t x, int32_t y, uint8_t coverage, bool) override {
    if (coverage >= 128) points.emplace_back(x, y);
  }
  std::vector<HPoint> points;
};
}  // namespace

std::vector<HPoint> LabelTextPoints(const std::string& text, int32_t x, int32_t y) {
  HLabelPointSink sink;
  if (text.empty()) return sink.points;
  // The font configuration's "Default" English face, else the widgets'
  // default font; loaded for the call, since the manager may go first.
  HFontDescriptor own;
  HFontManager* manager = GetFontManager();
  const bool loaded = manager && manager->LoadFont(HFontConfig::Instance().GetEnglishFont("Default"), &own) &&
                      own.IsBound();
  const HFontDescriptor* font = loaded ? &own : HWidget::GetDefaultFont();
  // Without a bound font nothing is drawn and the result is empty, which callers cannot tell from
  // an empty text.
  if (font && font->IsBound()) font->DrawText(&sink, x, y, text.c_str());
  if (loaded) manager->ReleaseFont(&own);
  return sink.points;
}

void HShapeDrawer::DrawLabelAt(int32_t i, int32_t x, int32_t y) {
  const std::string label = m_handler->GetLabel();
  // An empty label returns before PutPoints, so text already in the pattern stays there.
  if (label.empty() || i < 0 || i >= static_cast<int32_t>(m_texts.size()) || !m_marks) return;
  const HRect r(m_marks->GetX(), m_marks->GetY(), m_marks->GetX() + m_marks->GetWidth(),
                m_marks->GetY() + m_marks->GetHeight());
  const HPoint at = LabelPosition(r, x, y);
  // LabelPosition answers relative to the group; the group's corner is added back because the
  // patterns' points are not relative.
  PutPoints(1, i, LabelTextPoints(label, r.left + at.x, r.top + at.y));
}

void HShapeDrawer::DrawCursorMark(int32_t index, int32_t x, int32_t y, bool active) {
  if (index < 0 || index >= static_cast<int32_t>(m_cursors.size())) return;
  // With a cursor shape set the mark's size comes from the distance index, and both active and the
  // mark style are ignored.
  if (m_cursorShapes) {
    PutPoints(2, index, CursorShapePoints(m_cursorShapes->GetShape(m_distanceIndex), HPoint(x, y)));
    return;
  }
  const int32_t m = active ? m_markStyle : 1;
  // The mark is a diagonal cross of 4 * half + 1 points, the centre counted once. An unknown style
  // keeps half at -1: no points are made and PutPoints empties the pattern.
  int32_t half = -1;
  if (m == 0) half = 4;        // 9 by 9, 17 points
  else if (m == 1) half = 3;   // 7 by 7, 13 points
  else if (m == 2 && active) half = 1;  // 3 by 3, 5 points
  std::vector<HPoint> points;
  for (int32_t k = -half; half >= 0 && k <= half; ++k) {
    points.emplace_back(x + k, y + k);
    if (k != 0) points.emplace_back(x + k, y - k);
  }
  PutPoints(2, index, points);
}

// Right and bottom edges count as outside. Labels and cursor marks are not looked at, and a drawer
// with nothing drawn counts as inside.
bool HShapeDrawer::IsInside(const HRect& rect) const {
  for (int32_t i = 0; i < ShapePatternCount(); ++i)
    for (HPoint p : ShapePoints(i))
      if (p.x < rect.left || p.x >= rect.right || p.y < rect.top || p.y >= rect.bottom) return false;
  return true;
}

void HShapeDrawer::OnSet(int32_t x, int32_t y) {
  if (!m_current) return;
  m_current->OnSet(*this, x, y);
  // A pass-through state takes the same point at once; the chain is finite.
  for (int32_t guard = 0; m_current && m_current->IsPassThrough() && guard < kMaxStates; ++guard)
    m_current->OnSet(*this, x, y);
}

void HShapeDrawer::AdjustPoint(int32_t& x, int32_t& y) {
  if (m_current) m_current->AdjustPoint(*this, x, y);
}

void HShapeDrawer::Start() {
  if (m_current) m_current->OnExit();
  m_current = m_first;
  // The default strategy is set before the state is entered, so a state that sets its own on entry
  // is not overridden.
  ApplyCursorStrategy();
  if (m_current) m_current->Enter(*this);
}

// Reopens a finished shape: it enters with EnterWithUpdate and does not report OnDrawerFinished
// again.
void HShapeDrawer::ResumeAtLastState() {
  if (m_current) m_current->OnExit();
  m_current = m_lastState;
  ApplyCursorStrategy();
  if (m_current) m_current->EnterWithUpdate(*this);
}

void HShapeDrawer::GoToState(HShapeDrawerState* state) {
  if (m_current) m_current->OnExit();
  // The new state is current before its Enter runs, so what Enter calls already sees it.
  m_current = state;
  if (state) state->Enter(*this);
  // Reported after entry, so the last state has drawn its shape by then. It comes on reaching the
  // last state and once more when that state goes on to null.
  if (!state || state == m_lastState) m_handler->OnDrawerFinished();
}

void HShapeDrawer::GoBackToState(HShapeDrawerState* state) {
  if (m_current) m_current->OnExit();
  m_current = state;
  if (!state) {
    // True means there was no state left to go back to, and the drawer now ignores input; the call
    // further down passes false for arriving at the first state.
    m_handler->OnDrawerBackAtStart(true);
    return;
  }
  state->EnterWithUpdate(*this);
  if (state == m_first) m_handler->OnDrawerBackAtStart(false);
}

// Unlike OnSet, this does not hand the point on through pass-through states.
void HShapeDrawer::OnSetKey(int32_t x, int32_t y) {
  if (m_current) m_current->OnSet(*this, x, y);
}

void HShapeDrawer::OnSetKeyUp(int32_t x, int32_t y) {
  if (m_current) m_current->OnSetUp(*this, x, y);
}
void HShapeDrawer::OnBack(int32_t x, int32_t y) {
  if (m_current) m_current->OnBack(*this, x, y);
}
void HShapeDrawer::OnKnob(int32_t delta) {
  if (m_current) m_current->OnKnob(*this, delta);
}
void HShapeDrawer::OnChange() {
  if (m_current) m_current->OnChange(*this);
}
void HShapeDrawer::OnMove(int32_t x, int32_t y) {
  if (m_current) m_current->OnMove(*this, x, y);
  // Stored after the state has run, so during its OnMove GetLastPosition still gives the previous
  // point.
  m_last = HPoint(x, y);
}

// Every state gets OnExit, not just the current one, and the current state stays current.
void HShapeDrawer::ExitAllStates() {
  for (auto& s : m_states) s->OnExit();
}

void HShapeDrawer::UpdateNearIndex(HPoint fixed, HPoint cursor, int32_t patternIndex) {
  // The larger of the two axis distances counts. From (100, 100), a cursor at (115, 103) is 15
  // away and still near; at (116, 103) it is 16 and away.
  const int32_t d = std::max(std::abs(cursor.x - fixed.x), std::abs(cursor.y - fixed.y));
  const int32_t n = d > kNearDistance ? 1 : 0;
  if (n == m_distanceIndex) return;
  // Away from the fixed point the cursor is made two sizes larger.
  m_distanceIndex = n == 1 ? 2 : 0;
  ApplyCursorStrategy();
  m_distanceIndex = n;
  DrawCursorMark(patternIndex, fixed.x, fixed.y, true);
}
