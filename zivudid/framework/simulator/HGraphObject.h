#pragma once
// Graph objects: the drawable nodes of the object tree. Each has an absolute
// position and rectangle, a shape region (from its shape generator), an
// extent, a visible region (the extent less what lies above) and a dirty
// region (what the next repaint paints). Showing, erasing, moving and
// invalidating only update regions and the screen's invalid region; the
// screen paints on its repaint tick. Child order is z-order: the first child
// is painted first and lies at the bottom. Application thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "src/kernel/HObject.h"
#include "src/kernel/HResManager.h"
#include "zivudid/framework/simulator/HRegion.h"
#include "zivudid/framework/simulator/HShapeGenerator.h"

class HCursor;
class HCursorStrategy;
struct HCursorShapeRecord;
class HFrameDevice;
class HGraphObject;
class HMouseResApplicant;
class HPainter;
class HPatternManager;
class HSinglePtn;
class HTouchScreenResApplicant;

enum HGraphNotify : int32_t {
  GN_PARENT_SHOWN = 0,
  GN_PARENT_DISABLED = 3,
  GN_FOCUS_NEXT = 23,
  GN_FOCUS_PREV = 24,
  GN_FOCUS_REQUEST = 25,
  GN_FOCUS_LEFT = 26,
  GN_FOCUS_RIGHT = 27,
  GN_FOCUS_UP = 28,
  GN_FOCUS_DOWN = 29,
  GN_FOCUS_IGNORED = 30,
  GN_FOCUS_RELEASE = 31,
  GN_WHICH_SCREEN = 92,
  GN_POINTER_OVER = 98,
};

enum HPointerMail : int32_t {
  GM_LBUTTON_UP = 0x4032,
  GM_LBUTTON_EXTRA = 0x4034,
  GM_RBUTTON_UP = 0x4036,
  GM_RBUTTON_EXTRA = 0x4038,
  GM_TOUCH_MOVE = 0x4039,
  GM_TOUCH_DOWN = 0x403a,
  GM_TOUCH_UP = 0x403b,
  GM_TOUCH_EXTRA = 0x403c,
};

// x in the low and y in the high 16 bits of a pointer mail's data.
inline int16_t PointerX(const HMessage& m) { return static_cast<int16_t>(m.data & 0xFFFF); }
inline int16_t PointerY(const HMessage& m) { return static_cast<int16_t>((m.data >> 16) & 0xFFFF); }

// ------------------------------------------------------------ input states

class HGraphObjectState {
 public:
  explicit HGraphObjectState(HGraphObject* owner) : m_owner(owner) {}
  virtual ~HGraphObjectState() = default;
  virtual intptr_t RouteMouseMail(HMessage& mail) { return 0; }
  virtual void OnMove(HMessage& mail);
  virtual void OnEnter(HMessage& mail);
  virtual void OnLeave();
  virtual void OnLButtonDown(HMessage& mail) {}
  virtual void OnEndDrag(HMessage* mail) {}
  virtual void OnTouchUp(HMessage& mail) {}
  virtual void OnLButtonUp(HMessage& mail) {}
  virtual void OnLButtonExtra(HMessage& mail);
  virtual void OnRButtonDown(HMessage& mail) {}
  virtual void OnRButtonUp(HMessage& mail) {}
  virtual void OnRButtonExtra(HMessage& mail);
  virtual void OnObjectNotify(intptr_t object, intptr_t a, intptr_t b) {}
  virtual void OnSecondHook(intptr_t a, intptr_t b, intptr_t c) {}
  virtual intptr_t RouteTouchMail(HMessage& mail) { return 0; }
  virtual void OnTouchLeave();
  virtual void OnTouchMove(HMessage& mail) {}
  HGraphObject* Owner() const { return m_owner; }

 protected:
  HGraphObject* m_owner;
};

class HGraphObjectNormalState : public HGraphObjectState {
 public:
  using HGraphObjectState::HGraphObjectState;
  intptr_t RouteMouseMail(HMessage& mail) override;
  void OnEnter(HMessage& mail) override;
  void OnObjectNotify(intptr_t object, intptr_t a, intptr_t b) override;
  intptr_t RouteTouchMail(HMessage& mail) override;
};

// Drags the owner inside a limit rectangle; every pointer mail goes to the
// owner without a hit test. A left press, touch release or end-drag ends it.
// While it lasts the owner holds the pointer (trackball drag) or the touch
// screen (touch drag) through the state's applicant; ending the state gives
// the resource back.
class HGraphObjectMovingState : public HGraphObjectState {
 public:
  // The claim's tag with the pointer arbiter: trackball steps count only
  // while the arbiter names this claim as the holder.
  static constexpr uint16_t kMoveTag = 10;

  HGraphObjectMovingState(HGraphObject* owner, const HRect& limit, bool touch);
  ~HGraphObjectMovingState() override;
  HGraphObjectMovingState(const HGraphObjectMovingState&) = delete;
  HGraphObjectMovingState& operator=(const HGraphObjectMovingState&) = delete;
  intptr_t RouteMouseMail(HMessage& mail) override;
  void OnMove(HMessage& mail) override;
  void OnLButtonDown(HMessage& mail) override;
  void OnEndDrag(HMessage* mail) override;
  void OnTouchUp(HMessage& mail) override;
  void OnObjectNotify(intptr_t object, intptr_t a, intptr_t b) override;
  intptr_t RouteTouchMail(HMessage& mail) override;
  void OnTouchMove(HMessage& mail) override;
  virtual HRect GetBounds() = 0;
  virtual void MoveObjectBy(int32_t dx, int32_t dy, bool fromTouch) {}
  // The clamped step for a movement of the bounds by (dx, dy).
  static void ClampStep(const HRect& bounds, const HRect& limit, int32_t dx, int32_t dy, int32_t& mx, int32_t& my);
  HMouseResApplicant* GetMouseApplicant() const { return m_mouseApplicant; }
  HTouchScreenResApplicant* GetTouchApplicant() const { return m_touchApplicant; }
  const HRect& GetLimit() const { return m_limit; }

 protected:
  HMouseResApplicant* m_mouseApplicant = nullptr;        // owned; trackball drag
  HTouchScreenResApplicant* m_touchApplicant = nullptr;  // owned; touch drag
  HRect m_limit;
};

class HGraphObjectRealTimeMovingState : public HGraphObjectMovingState {
 public:
  using HGraphObjectMovingState::HGraphObjectMovingState;
  HRect GetBounds() override;
  void MoveObjectBy(int32_t dx, int32_t dy, bool fromTouch) override;
};

// Drags a grey outline of the owner instead of the owner itself, which is
// cheap for large objects; the owner jumps once, when the state ends, to
// where the outline was dropped.
class HGraphObjectEmulationMovingState : public HGraphObjectMovingState {
 public:
  static constexpr uint32_t kOutlineColour = 13158600;  // 200, 200, 200

  HGraphObjectEmulationMovingState(HGraphObject* owner, const HRect& limit, bool touch);
  ~HGraphObjectEmulationMovingState() override;
  HRect GetBounds() override;
  void MoveObjectBy(int32_t dx, int32_t dy, bool fromTouch) override;
  HSinglePtn* GetOutline() const { return m_outline; }
  int16_t GetTotalDx() const { return m_totalDx; }
  int16_t GetTotalDy() const { return m_totalDy; }

 private:
  HSinglePtn* m_outline = nullptr;  // owned
  int16_t m_totalDx = 0;
  int16_t m_totalDy = 0;
};

// ------------------------------------------------------- focus strategies

class HFocusExchangeStrategy {
 public:
  virtual ~HFocusExchangeStrategy() = default;
  virtual HGraphObject* Next(HGraphObject* object) = 0;
  virtual HGraphObject* Previous(HGraphObject* object) = 0;
  virtual HGraphObject* First(HGraphObject* object) = 0;
  virtual HGraphObject* Last(HGraphObject* object) = 0;
};

class HFocusExchangeByZOrder : public HFocusExchangeStrategy {
 public:
  HGraphObject* Next(HGraphObject* o) override;
  HGraphObject* Previous(HGraphObject* o) override;
  HGraphObject* First(HGraphObject* o) override;
  HGraphObject* Last(HGraphObject* o) override;
};

class HFocusExchangeByIndex : public HFocusExchangeStrategy {
 public:
  HGraphObject* Next(HGraphObject* o) override;
  HGraphObject* Previous(HGraphObject* o) override;
  HGraphObject* First(HGraphObject* o) override;
  HGraphObject* Last(HGraphObject* o) override;
};

HFocusExchangeStrategy* GetByZOrderStrategy();
HFocusExchangeStrategy* GetByIndexStrategy();

// ------------------------------------------------------------ graph object

class HGraphObject : public HObject {
 public:
  HGraphObject(HObject* parent, int32_t id, int32_t x, int32_t y);
  ~HGraphObject() override;

  // --- HObject ---
  const char* GetClassName() const override { return "HGraphObject"; }
  int32_t GetObjectKind() const override { return 1; }
  bool IsGraphObject() const override { return true; }
  void MoveToBack() override;
  void MoveToFront() override;
  void OnChildNotify(HChildMessage& record) override;
  // No state while the object is being destroyed: nothing is routed then.
  void DelegateCallA(intptr_t a, intptr_t b, intptr_t c) override {
    if (m_state) m_state->OnObjectNotify(a, b, c);
  }
  void DelegateCallB(intptr_t a, intptr_t b, intptr_t c) override {
    if (m_state) m_state->OnSecondHook(a, b, c);
  }
  intptr_t RouteMailA(HMessage& record) override { return m_state ? m_state->RouteMouseMail(record) : 0; }
  intptr_t RouteMailB(HMessage& record) override { return m_state ? m_state->RouteTouchMail(record) : 0; }
  intptr_t HandleMailA(HMessage& record, uint8_t phase) override;
  intptr_t HandleMailB(HMessage& record, uint8_t phase) override;
  void SetParent(HObject* parent) override;

  // --- queries ---
  // What the pattern manager last recorded for this object in its layer.
  virtual void GetPatternRegion(HRegion& out) const { out.Assign(m_patternRegion); }
  virtual int32_t GetKind() const { return 0; }
  virtual bool IsGroup() const { return false; }
  // Paints only some of its pixels (text on nothing): what lies beneath
  // shows through the rest and is repainted under it whenever it redraws.
  virtual bool IsSeeThrough() const { return false; }
  virtual bool IsDisabled();
  virtual HGraphObject* GetFocusLeaf();
  virtual bool IsScreen() const { return false; }
  // Through the screen (none without one).
  virtual bool Repaint();
  // The screen paints its invalid region now instead of at the next tick.
  bool RepaintNow() { return Repaint(); }
  // The caret of an edit, relative to the object; (0, 0) for others.
  virtual void GetCaretOffset(int32_t& x, int32_t& y) {
    x = 0;
    y = 0;
  }
  // The pointer position and the cursor picture's size, from the screen.
  void GetMouseInfo(int16_t& x, int16_t& y, int32_t& cursorWidth, int32_t& cursorHeight);
  virtual void PaintAll();
  virtual HFrameDevice* GetDevice();
  virtual const HRegion* GetScreenRegion();
  virtual HGraphObject* GetHoverObject();
  virtual void SetHoverObject(HGraphObject* object);
  virtual HCursor* GetCursor() const;
  virtual HPatternManager* GetPatternManager();
  virtual HObject* GetPointerTarget() const;
  virtual void SetPointerTarget(HObject* object);

  // --- geometry and showing ---
  virtual void SetPosition(int32_t x, int32_t y);
  // Relative to the parent, like SetPosition; shown objects are erased and
  // drawn again at the new place.
  virtual void MoveTo(int32_t x, int32_t y) { SetPosition(x, y); }
  virtual void MoveBy(int32_t dx, int32_t dy);
  virtual bool HasVisibleArea();
  virtual bool CanShow();
  int32_t GetWidth() const { return m_rect.Width(); }
  int32_t GetHeight() const { return m_rect.Height(); }
  virtual void SetWidth(int32_t w);
  virtual void SetHeight(int32_t h);
  virtual void Draw();
  virtual void Show() { Draw(); }
  virtual void Erase() = 0;
  virtual void Hide() { Erase(); }
  virtual void Refresh();
  virtual void Paint(HPainter& painter) {}
  virtual void PaintSubtree(HPainter& painter);
  virtual void SetVisibleRegion(const HRegion& region) { m_visible.Assign(region); }
  virtual void ChildExtentChanged(HGraphObject* child) {}
  virtual void Occlude(HRegion& r) {}
  virtual void ClipTo(const HRegion& r) {}
  virtual void Cover(const HRegion& r) {}
  virtual void CoverUpward(const HRegion& r) {}
  virtual void ClipToParent(HGraphObject* parent) {}
  virtual void CollectVisibleRegion(HRegion& region);
  virtual void MarkHidden();
  virtual void Expose(HRegion& r);
  virtual void DamageAbove(const HRegion& r) {}
  virtual void DamageBelow(HRegion& r) {}
  virtual void ComputeShape() = 0;
  virtual void ComputeExtent() {}
  virtual void AttachToParent() = 0;
  virtual void RemoveOccluded() = 0;
  virtual void CoverBelow() = 0;
  virtual void ShowChildren();
  virtual void ClipVisibleToParent() = 0;
  virtual void CoverParent() = 0;

  // --- focus ---
  virtual bool IsFocusable() const { return m_focusable; }
  virtual int32_t GetFocusIndex() const { return m_focusIndex; }
  virtual void SetFocusIndex(int32_t index);
  virtual void TakeFocus(int32_t code);
  virtual bool CanTakeFocus();
  virtual void LoseFocus();
  // A key mail (3: key code in the low byte of the param, modifier bits in
  // the high byte) or a text mail; the base hands it to the focused child.
  virtual void OnKey(HMessage& key);
  virtual void FocusNext(HChildMessage& record);
  virtual void FocusPrevious(HChildMessage& record);
  virtual void FocusChildRequest(HChildMessage& record);
  virtual void FocusChildRemoved(HChildMessage& record);
  HGraphObject* NextFocusable() { return m_focusStrategy->Next(this); }
  HGraphObject* PrevFocusable() { return m_focusStrategy->Previous(this); }
  HGraphObject* FirstFocusable() { return m_focusStrategy->First(this); }
  HGraphObject* LastFocusable() { return m_focusStrategy->Last(this); }
  void PassFocusForward();
  void PassFocusBackward();
  void ReleaseFocus();
  HGraphObject* FindSiblingByFocusIndex(int32_t index);
  void SetFocus();
  int32_t GetFocusState() const;
  void SetFocusable();
  void SetFocusableFlag(bool flag) { m_focusable = flag; }
  void SetFocusStrategy(HFocusExchangeStrategy* s) { m_focusStrategy = s; }
  bool IsFocused() const { return m_focused; }
  HGraphObject* GetFocusedChild() const { return m_focusedChild; }
  void SetEnabled(bool enabled) { m_enabled = enabled; }

  // --- input ---
  virtual void SetState(HGraphObjectState* state);
  virtual void AfterStateMove(HMessage& mail, int32_t flag) {}
  virtual void ResetState() { SetState(new HGraphObjectNormalState(this)); }
  virtual intptr_t OnMouseOver(HMessage& mail);
  bool IsMouseOver() const { return m_shown && m_hover; }
  virtual bool HitTest(const HMessage& mail);
  virtual intptr_t OnMouseButton(HMessage& mail);
  virtual void OnMouseMove(HMessage& mail) { m_state->OnMove(mail); }
  virtual void OnMouseEnter(HMessage& mail) {}
  virtual void OnMouseLeave() {}
  virtual void ApplyCursor();
  virtual void OnLButtonDown(HMessage& mail) { m_state->OnLButtonDown(mail); }
  virtual void OnLButtonUp(HMessage& mail) { m_state->OnLButtonUp(mail); }
  virtual void OnLButtonExtra(HMessage& mail) { m_state->OnLButtonExtra(mail); }
  virtual void OnRButtonDown(HMessage& mail) { m_state->OnRButtonDown(mail); }
  virtual void OnRButtonUp(HMessage& mail) { m_state->OnRButtonUp(mail); }
  virtual void OnRButtonExtra(HMessage& mail) { m_state->OnRButtonExtra(mail); }
  virtual void OnTouchMove(HMessage& mail) { m_state->OnTouchMove(mail); }
  virtual void OnTouchEnter(HMessage& mail);
  virtual void OnTouchLeave() { m_state->OnTouchLeave(); }
  virtual void TouchEnterHook() {}
  virtual void TouchLeaveHook() {}
  virtual void OnTouchDown(HMessage& mail) { m_touchPressed = true; }
  virtual void OnPointerUp(HMessage& mail) { m_state->OnTouchUp(mail); }
  void EnterStep(HMessage& mail);
  HGraphObjectState* GetState() const { return m_state; }

  // --- non-virtual ---
  HGraphObject* GetScreen();
  int16_t GetX() const { return m_x; }
  int16_t GetY() const { return m_y; }
  void GetRelativePosition(int32_t& x, int32_t& y) const;
  void Invalidate(const HRegion* region = nullptr);
  void InvalidateRect(const HRect& rect) {
    HRegion r(rect);
    Invalidate(&r);
  }
  void SetFocusPolicy(int16_t value) { m_mouseRequest = value; }
  int16_t GetFocusPolicy() const { return m_mouseRequest; }
  void SetMouseTransparent(bool flag);
  bool IsMouseTransparent() const { return m_mouseTransparent; }
  void SetCursorShape(int32_t shape);
  // A shape record of the caller's (not owned), shown over this object.
  void SetCustomCursor(const HCursorShapeRecord* record);
  // A strategy drawn over this object; the object owns it and destroys the
  // one it replaces.
  void SetCursorStrategy(HCursorStrategy* strategy);
  int32_t GetCursorShape() const { return m_cursorShape; }
  int32_t GetCursorMode() const { return m_cursorMode; }
  void SetVisibleFlag(bool flag) { m_visibleFlag = flag; }
  bool GetVisibleFlag() const { return m_visibleFlag; }
  void SetShownFlag(bool flag) { m_shown = flag; }
  bool IsShown() const { return m_shown; }
  // A control that works the screen (a file strip, a cine bar) and is no
  // part of the image: saved pictures leave it, and all it holds, out.
  void SetOutsideImage(bool flag) { m_outsideImage = flag; }
  bool IsOutsideImage() const { return m_outsideImage; }
  bool IsHover() const { return m_hover; }
  void SetHoverFlag(bool flag) { m_hover = flag; }
  bool IsTouchPressed() const { return m_touchPressed; }
  void SetTouchPressed(bool flag) { m_touchPressed = flag; }
  void SetShapeGenerator(HShapeGenerator* generator);
  void InheritInvalidRegion();
  const HRect& GetRect() const { return m_rect; }
  const HRect& GetBoundingRect() const { return m_bounding; }
  const HRegion& ShapeRegion() const { return m_shape; }
  const HRegion& ExtentRegion() const { return m_extent; }
  const HRegion& VisibleRegion() const { return m_visible; }
  const HRegion& DirtyRegion() const { return m_dirty; }
  HRegion& PatternRegion() { return m_patternRegion; }
  HRegion* InvalidRegion() const { return m_invalid; }
  void ClearDirty() { m_dirty.Clear(); }

  // Children that are graph objects, first to last.
  std::vector<HGraphObject*> GraphChildren() const;

 protected:
  // The redraw of a freshly shown subtree (step 3 of Draw) and the exposure
  // of an area left by this object.
  void RedrawSubtree();
  void ExposeArea(HRegion area);
  // The show steps of an object that is not shown yet.
  void MarkShown();
  void ShowAsChild();
  void DamageObjectsAbove(const HRegion& area, bool includeDescendants);
  void DamageObjectsBelow(HRegion area);
  void SendHoverCheck();
  void OwnCover(const HRegion& r);
  void RemoveOccludedWalk();

  bool m_keepsFocus = true;
  bool m_shown = false;
  bool m_outsideImage = false;
  HRegion m_patternRegion;
  int16_t m_x = 0, m_y = 0;
  HRegion m_dirty;
  HRegion m_visible;
  HRegion* m_invalid = nullptr;
  bool m_visibleFlag = true;
  bool m_focusable = false;
  bool m_focused = false;
  HGraphObject* m_focusedChild = nullptr;
  int32_t m_focusIndex = -1;
  bool m_enabled = true;
  HFocusExchangeStrategy* m_focusStrategy;
  int16_t m_mouseRequest = 2;
  bool m_hover = false;
  bool m_touchPressed = false;
  bool m_mouseTransparent = false;
  int32_t m_cursorShape = 0;
  int32_t m_cursorMode = 0;
  const HCursorShapeRecord* m_bitmapCursor = nullptr;
  HCursorStrategy* m_cursorStrategy = nullptr;
  HRect m_rect{0, 0, 1368, 768};
  HRect m_bounding;
  HRegion m_shape;
  HRegion m_extent;
  HGraphObjectState* m_state = nullptr;
  HShapeGenerator* m_generator = nullptr;
};

// Gathers children and paints nothing itself.
class HGraphGroup : public HGraphObject {
 public:
  HGraphGroup(HObject* parent, int32_t id, int32_t x, int32_t y);
  HGraphGroup(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  ~HGraphGroup() override;
  const char* GetClassName() const override { return "HGraphGroup"; }
  // A group has nothing of its own in a pattern layer.
  void GetPatternRegion(HRegion& out) const override { out.Clear(); }
  bool IsGroup() const override { return true; }
  void Erase() override;
  void ChildExtentChanged(HGraphObject* child) override;
  void Occlude(HRegion& r) override;
  void ClipTo(const HRegion& r) override;
  void Cover(const HRegion& r) override;
  void CoverUpward(const HRegion& r) override;
  void ClipToParent(HGraphObject* parent) override;
  void Expose(HRegion& r) override;
  void ComputeShape() override;
  void ComputeExtent() override;
  void AttachToParent() override;
  void RemoveOccluded() override;
  void CoverBelow() override {}
  void ClipVisibleToParent() override;
  void CoverParent() override {}
};

// Objects in paint (pre-)order from `root`, graph objects only.
std::vector<HGraphObject*> GraphTreeOrder(HObject* root);

// The object as a graph object; null for none or another kind of object.
inline HGraphObject* AsGraphObject(HObject* o) {
  return o && o->IsGraphObject() ? static_cast<HGraphObject*>(o) : nullptr;
}
