#pragma once
// A shape drawer turns [Set], trackball, [Change], knob and back input into
// one caliper shape. It is a short chain of states; each state knows what
// the input means at its step and which prompt goes with it. The drawer
// draws its marks into patterns of its owner's mark pattern group and tells
// its owner each step through IShapeDrawerEventHandler.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/kernel/HResManager.h"
#include "zivudid/component/measure/calipers/HShapePersistObject.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/framework/commontool/HShape.h"
#include "zivudid/framework/simulator/HRegion.h"

class HBitPtnGroup;
class HCursorShapeSet;
class HCursorStrategy;
class HInGroupPtn;
class HShapeDrawer;
struct HCursorShapeRecord;

class IShapeDrawerEventHandler : public HShapeDrawerOwner {
 public:
  virtual ~IShapeDrawerEventHandler() = default;
  virtual void OnDrawerFinished() {}
  // beyond: the user backed out of the first state altogether.
  virtual void OnDrawerBackAtStart(bool beyond) { (void)beyond; }
  virtual void OnShapeChanged() {}
  virtual void ShowHelpText(const std::string& text) { (void)text; }
  virtual bool HandleRepeatedChange(HShapeDrawer* drawer) {
    (void)drawer;
    return false;
  }
  virtual std::string GetLabel() { return {}; }
  virtual void MoveCursorTo(int32_t x, int32_t y) {
    (void)x;
    (void)y;
  }
  virtual void SetNudgeCursor(bool nudge) { (void)nudge; }
  // Where the knob's turns go while a state of the drawer holds the knob;
  // none: the states take no knob.
  virtual HObject* GetKnobOwner() { return nullptr; }
};

class HShapeDrawerState {
 public:
  virtual ~HShapeDrawerState();
  virtual void Enter(HShapeDrawer& drawer);
  virtual void EnterWithUpdate(HShapeDrawer& drawer);
  virtual void OnSet(HShapeDrawer&, int32_t, int32_t) {}
  virtual void OnSetUp(HShapeDrawer&, int32_t, int32_t) {}
  virtual void OnBack(HShapeDrawer&, int32_t, int32_t) {}
  virtual void OnMove(HShapeDrawer&, int32_t, int32_t) {}
  virtual void OnChange(HShapeDrawer&) {}
  virtual void OnKnob(HShapeDrawer&, int32_t) {}
  virtual bool IsPassThrough() const { return false; }
  virtual void AdjustPoint(HShapeDrawer&, int32_t&, int32_t&) {}
  virtual void OnEnter(HShapeDrawer&) {}
  virtual void OnExit() {}
  // The knob for the drawer's owner while this state is current: a state
  // that turns something with it takes it on entry and lets it go on exit.
  virtual void AcquireEncoders(HShapeDrawer& drawer);
  virtual void ReleaseEncoders();
  bool HoldsEncoders() const;

  void SetHelpText(const std::string& text) { m_help = text; }
  // The installed drawer interface's text for the key when it has one.
  void SetHelpTextKey(const char* key, const std::string& fallback);
  const std::string& GetHelpText() const { return m_help; }
  HShapeDrawerState* Previous() const { return m_previous; }
  HShapeDrawerState* Next() const { return m_next; }

 private:
  friend class HShapeDrawer;
  HShapeDrawerState* m_previous = nullptr;
  HShapeDrawerState* m_next = nullptr;
  std::string m_help;
  std::unique_ptr<HMultiEncoderResApplicant> m_encoders;
};

// The finished state of a drawer that labels its shape: entering it draws
// the label; stepping back into it continues at the state before.
class HLabelledEndState : public HShapeDrawerState {
 public:
  void Enter(HShapeDrawer& drawer) override;
  void EnterWithUpdate(HShapeDrawer& drawer) override;
};

// The pixels of a label text whose line starts at (x, y), in the "Default"
// English font; none for an empty text or without a font.
std::vector<HPoint> LabelTextPoints(const std::string& text, int32_t x, int32_t y);

class HShapeDrawer {
 public:
  static constexpr int32_t kMaxStates = 8;
  // Farther than this (pixels, either axis) the moving point is "away".
  static constexpr int32_t kNearDistance = 15;

  HShapeDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks);
  virtual ~HShapeDrawer();
  HShapeDrawer(const HShapeDrawer&) = delete;
  HShapeDrawer& operator=(const HShapeDrawer&) = delete;

  virtual void OnDeactivate() {}
  virtual void OnActivate() {}
  virtual void DrawLabel(int32_t index) { (void)index; }
  virtual void ShowFinished(bool active) { RedrawMarks(!active); }
  virtual void OnSet(int32_t x, int32_t y);
  virtual void AdjustPoint(int32_t& x, int32_t& y);
  virtual bool IsInside(const HRect& rect) const;
  // The shape as an image file keeps it; null for drawers that keep none.
  virtual std::unique_ptr<HShapePersistObject> CreatePersistShape() const { return nullptr; }
  // Draws a kept shape again; a record of another kind is ignored.
  virtual void RestoreShape(const HShapePersistObject& shape) { (void)shape; }
  virtual void SetAnchor(int32_t, HPoint) {}
  virtual const HPoint* GetAnchor(int32_t) const { return nullptr; }
  virtual void DrawCursorMark(int32_t index, int32_t x, int32_t y, bool active);
  virtual int32_t GetCursorKind() const { return 1; }
  // A new strategy for the trackball cursor becomes the drawer's.
  virtual void ApplyCursorStrategy();
  // With a cursor shape set: the set's entry made larger by the distance
  // index, in the cursor colour; without one, the plain internal cursor.
  virtual HCursorStrategy* CreateCursorStrategy(int32_t kind);
  virtual void RedrawMarks(bool inactive) { (void)inactive; }
  // Whether the drawer's states turn its shape with the knob.
  virtual bool TakesKnob() const { return false; }
  // The automatic spectrum marks' setting: two words, the area and a flag.
  // No drawer of this tree takes it.
  virtual void SetMarkArea(int32_t first, int32_t second, const HRect& area, bool flag) {
    (void)first, (void)second, (void)area, (void)flag;
  }

  // The patterns, states and their chain; concrete constructors call this.
  void Build();
  void AddState(HShapeDrawerState* state);
  bool AllocShapePatterns(int32_t n) { return Alloc(m_shapes, n); }
  bool AllocTextPatterns(int32_t n) { return Alloc(m_texts, n); }
  bool AllocCursorPatterns(int32_t n) { return Alloc(m_cursors, n); }
  void ClearShapePattern(int32_t i);
  void ClearTextPattern(int32_t i) { Clear(m_texts, i); }
  void ClearCursorPattern(int32_t i) { Clear(m_cursors, i); }
  void DrawShape(HShape& shape, int32_t i, bool dashed);
  void DrawShapeDashed(HShape& shape, int32_t i) { DrawShape(shape, i, true); }
  // Adds the points to shape pattern i: only they are drawn, what the
  // pattern holds stays.
  void AppendShapePoints(int32_t i, const std::vector<HPoint>& points);
  // Takes the last n points of shape pattern i off the screen and the
  // pattern; nothing for n = 0.
  void EraseLast(int32_t i, int32_t n);
  // Whether DrawShape's dashed lines come out solid: no dash pattern and no
  // line style of the shapes' own.
  bool DrawsSolidLines() const { return !(m_dashOn >= 0 && m_dashOff > 0) && (m_lineStep <= 0 || m_lineStep > 4); }
  // Where a label next to (x, y) goes, relative to the mark pattern group.
  static HPoint LabelPosition(const HRect& group, int32_t x, int32_t y);
  void DrawLabelAt(int32_t i, int32_t x, int32_t y);

  void Start();
  void ResumeAtLastState();
  void GoToState(HShapeDrawerState* state);
  void GoBackToState(HShapeDrawerState* state);
  // The [Set] key: the current state alone takes it.
  void OnSetKey(int32_t x, int32_t y);
  void OnSetKeyUp(int32_t x, int32_t y);
  void OnBack(int32_t x, int32_t y);
  void OnKnob(int32_t delta);
  void OnChange();
  void OnMove(int32_t x, int32_t y);
  // A trackball move: afterwards the owner records where its cursor is.
  void OnMouseMove(int32_t x, int32_t y) {
    if (m_current) m_current->OnMove(*this, x, y);
  }
  void SetLastPosition(int32_t x, int32_t y) { m_last = HPoint(x, y); }
  HPoint GetLastPosition() const { return m_last; }
  void ExitAllStates();

  void SetLineStep(int32_t n) { m_lineStep = n; }
  void SetDashPattern(int32_t on, int32_t off, int32_t step) {
    m_dashOn = on;
    m_dashOff = off;
    m_dashStep = step;
  }
  void SetMarkStyle(int32_t n) { m_markStyle = n; }
  // Takes the set over (null: none), replacing the one held.
  void SetCursorShapes(HCursorShapeSet* set);
  const HCursorShapeSet* GetCursorShapes() const { return m_cursorShapes.get(); }
  void SetCursorShapeIndex(int32_t i);
  // Takes the strategy over; the trackball cursor is drawn from it.
  void SetCursorStrategy(HCursorStrategy* strategy);
  HCursorStrategy* GetCursorStrategy() const { return m_strategy.get(); }
  // The shape the trackball cursor takes now: the current strategy's, when
  // the drawer has a cursor shape set; null without one.
  virtual const HCursorShapeRecord* GetCursorMarkShape() const;
  void UpdateNearIndex(HPoint fixed, HPoint cursor, int32_t patternIndex);
  int32_t GetDistanceIndex() const { return m_distanceIndex; }
  void ResetDistanceIndex() { SetCursorShapeIndex(0); }

  void MoveCursorTo(int32_t x, int32_t y) { m_handler->MoveCursorTo(x, y); }
  void ShowHelpText(const std::string& t) { m_handler->ShowHelpText(t); }
  void NotifyShapeChanged() { m_handler->OnShapeChanged(); }
  void SetNudgeCursor(bool b) { m_handler->SetNudgeCursor(b); }
  bool HandleRepeatedChange() { return m_handler->HandleRepeatedChange(this); }
  IShapeDrawerEventHandler& Handler() const { return *m_handler; }

  bool IsCurrentState(const HShapeDrawerState* state) const { return state && state == m_current; }
  HShapeDrawerState* CurrentState() const { return m_current; }
  HShapeDrawerState* FirstState() const { return m_first; }
  HShapeDrawerState* LastState() const { return m_lastState; }
  HShapeDrawerState* State(int32_t i) const {
    return i >= 0 && i < static_cast<int32_t>(m_states.size()) ? m_states[static_cast<size_t>(i)].get() : nullptr;
  }
  int32_t StateCount() const { return static_cast<int32_t>(m_states.size()); }
  void SetImageRegion(const HRect& r) { m_region = r; }
  const HRect& GetImageRegion() const { return m_region; }

  // The points of shape, text or cursor pattern i as drawn (empty when none).
  std::vector<HPoint> ShapePoints(int32_t i) const { return Points(m_shapes, i); }
  std::vector<HPoint> CursorPoints(int32_t i) const { return Points(m_cursors, i); }
  int32_t ShapePatternCount() const { return static_cast<int32_t>(m_shapes.size()); }
  // Shape pattern i itself, for a part that draws into it; null when none.
  HInGroupPtn* ShapePattern(int32_t i) const {
    return i >= 0 && i < ShapePatternCount() ? m_shapes[static_cast<size_t>(i)] : nullptr;
  }

 protected:
  virtual void CreatePatterns() = 0;
  virtual void CreateStates() = 0;
  virtual void LinkStates();
  // With a cursor shape set: the crosshair over the mark pattern group's
  // area, in patterns beside the group, with the set's mark (dpdt: the
  // crosshair alone); without one, the plain internal cursor.
  HCursorStrategy* CreateCrosshairStrategy(bool dpdt);
  void PutPoints(int32_t kind, int32_t i, const std::vector<HPoint>& points);

 private:
  bool Alloc(std::vector<HInGroupPtn*>& list, int32_t n);
  static void Clear(std::vector<HInGroupPtn*>& list, int32_t i);
  static std::vector<HPoint> Points(const std::vector<HInGroupPtn*>& list, int32_t i);

  IShapeDrawerEventHandler* m_handler;
  HBitPtnGroup* m_marks;
  HShapeDrawerState* m_current = nullptr;
  HShapeDrawerState* m_first = nullptr;
  HShapeDrawerState* m_lastState = nullptr;
  std::vector<std::unique_ptr<HShapeDrawerState>> m_states;
  std::vector<HInGroupPtn*> m_shapes, m_texts, m_cursors;
  HRect m_region;
  HPoint m_last;
  int32_t m_distanceIndex = 0;
  std::unique_ptr<HCursorShapeSet> m_cursorShapes;
  // The ruler draws the trackball cursor itself, so the drawer keeps the
  // strategy it made rather than handing it to a graph group.
  std::unique_ptr<HCursorStrategy> m_strategy;
  int32_t m_lineStep = 6;
  int32_t m_dashOn = -1, m_dashOff = -1, m_dashStep = 1;
  int32_t m_markStyle = 1;
};

// The process-wide handler that does nothing, for drawers made without one.
IShapeDrawerEventHandler& NullShapeDrawerEventHandler();
