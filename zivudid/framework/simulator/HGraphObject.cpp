
/*
 * Implements the tree of drawable objects: which part of each is visible, what must be repainted,
 * and how pointer, touch and focus reach it. Tree order is also stacking order, with later
 * siblings and descendants on top. Showing an object computes its shape, takes away what lies
 * above it and covers what lies below; hiding or moving it gives the area back to the objects
 * beneath. Changes gather in the objects' dirty regions and in one invalid region shared down the
 * tree. Input goes to the topmost object that accepts it and is carried out by the object's
 * replaceable state, while focus requests climb from child to parent.
 */
#include "zivudid/framework/simulator/HGraphObject.h"

#include <algorithm>
#include <climits>

#include "src/kernel/HResManager.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/framework/commontool/HShape.h"
#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/simulator/HCursor.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/simulator/HScreen.h"

// ------------------------------------------------------------------ walks

namespace {
// Adds an object before its children, so the list runs from bottom to top of the stack. Objects
// that are not graph objects are left out, but their children are still walked. Siblings form a
// ring, hence the stop on returning to the first.
void CollectTree(HObject* o, std::vector<HGraphObject*>& out) {
  if (o->IsGraphObject()) out.push_back(static_cast<HGraphObject*>(o));
  HObject* first = o->GetFirstChild();
  if (!first) return;
  HObject* c = first;
  do {
    CollectTree(c, out);
    c = c->NextSibling();
  } while (c && c != first);
}

// Without a screen, the highest ancestor reachable through graph objects alone stands in for it,
// so a detached tree can still be walked.
HObject* TopOf(HGraphObject* o) {
  if (HGraphObject* s = o->GetScreen()) return s;
  HObject* r = o;
  while (r->GetParent() && r->GetParent()->IsGraphObject()) r = r->GetParent();
  return r;
}
}  // namespace

std::vector<HGraphObject*> GraphTreeOrder(HObject* root) {
  std::vector<HGraphObject*> out;
  if (root) CollectTree(root, out);
  return out;
}

// Direct children only, in sibling order, so the last entry is the topmost. The list is a copy of
// the pointers and does not follow later changes to the tree.
std::vector<HGraphObject*> HGraphObject::GraphChildren() const {
  std::vector<HGraphObject*> out;
  HObject* first = GetFirstChild();
  if (!first) return out;
  HObject* c = first;
  do {
    if (c->IsGraphObject()) out.push_back(static_cast<HGraphObject*>(c));
    c = c->NextSibling();
  } while (c && c != first);
  return out;
}

// ------------------------------------------------------- focus strategies

namespace {
std::vector<HGraphObject*> Kids(HGraphObject* o) { return o->GraphChildren(); }
}  // namespace

// The search starts at the focused child and does not wrap round. Null means this level is
// exhausted, and the caller then passes the focus on to its own parent.
HGraphObject* HFocusExchangeByZOrder::Next(HGraphObject* o) {
  auto k = Kids(o);
  auto it = std::find(k.begin(), k.end(), o->GetFocusedChild());
  if (it == k.end()) return nullptr;
  for (++it; it != k.end(); ++it)
    if ((*it)->CanTakeFocus() && (*it)->HasVisibleArea()) return *it;
  return nullptr;
}

HGraphObject* HFocusExchangeByZOrder::Previous(HGraphObject* o) {
  auto k = Kids(o);
  auto it = std::find(k.begin(), k.end(), o->GetFocusedChild());
  if (it == k.end()) return nullptr;
  while (it != k.begin()) {
    --it;
    if ((*it)->CanTakeFocus() && (*it)->HasVisibleArea()) return *it;
  }
  return nullptr;
}

// Entering a level asks only that the child can take focus; Next and Previous also want some
// visible area.
HGraphObject* HFocusExchangeByZOrder::First(HGraphObject* o) {
  for (HGraphObject* c : Kids(o))
    if (c->CanTakeFocus()) return c;
  return nullptr;
}

HGraphObject* HFocusExchangeByZOrder::Last(HGraphObject* o) {
  auto k = Kids(o);
  for (auto it = k.rbegin(); it != k.rend(); ++it)
    if ((*it)->CanTakeFocus()) return *it;
  return nullptr;
}

namespace {
// Other children walked from F's previous sibling backwards around the ring.
std::vector<HGraphObject*> RingBackFrom(HGraphObject* parent, HGraphObject* f) {
  auto k = Kids(parent);
  std::vector<HGraphObject*> out;
  auto it = std::find(k.begin(), k.end(), f);
  if (it == k.end()) return k;
  size_t i = static_cast<size_t>(it - k.begin());
  // Adding the size first keeps the unsigned subtraction from going below zero. With 4 children
  // and f at 1, n = 1, 2, 3 gives positions 0, 3, 2.
  for (size_t n = 1; n < k.size(); ++n) out.push_back(k[(i + k.size() - n) % k.size()]);
  return out;
}
}  // namespace

// Picks the smallest index above the focused one: with 0, 2 and 5 and the focus on 2, that is 5.
// The strict comparisons mean that a sibling sharing the focused index is passed over, and that
// among equal candidates the first met in the ring wins.
HGraphObject* HFocusExchangeByIndex::Next(HGraphObject* o) {
  HGraphObject* f = o->GetFocusedChild();
  if (!f) return nullptr;
  int32_t a = f->GetFocusIndex();
  HGraphObject* best = nullptr;
  for (HGraphObject* c : RingBackFrom(o, f)) {
    int32_t ci = c->GetFocusIndex();
    if (ci > a && c->CanTakeFocus() && c->HasVisibleArea() && (!best || ci < best->GetFocusIndex())) best = c;
  }
  return best;
}

// Mirror of Next, taking the largest index below the focused one. Children with a negative index
// are not candidates, so from a focused child without an index nothing is found.
HGraphObject* HFocusExchangeByIndex::Previous(HGraphObject* o) {
  HGraphObject* f = o->GetFocusedChild();
  if (!f) return nullptr;
  int32_t a = f->GetFocusIndex();
  HGraphObject* best = nullptr;
  for (HGraphObject* c : RingBackFrom(o, f)) {
    int32_t ci = c->GetFocusIndex();
    if (ci >= 0 && ci < a && c->CanTakeFocus() && c->HasVisibleArea() && (!best || ci > best->GetFocusIndex()))
      best = c;
  }
  return best;
}

HGraphObject* HFocusExchangeByIndex::First(HGraphObject* o) {
  auto k = Kids(o);
  HGraphObject* best = nullptr;
  for (auto it = k.rbegin(); it != k.rend(); ++it) {
    int32_t ci = (*it)->GetFocusIndex();
    if (ci >= 0 && (*it)->CanTakeFocus() && (!best || ci < best->GetFocusIndex())) best = *it;
  }
  return best;
}

// Falls back on a child without an index when no indexed one can take focus, which First does not
// do. With indexes -1, 3 and 1 the backward walk takes 1, replaces it with 3 and keeps 3 against
// -1. Equal indexes keep the later sibling.
HGraphObject* HFocusExchangeByIndex::Last(HGraphObject* o) {
  auto k = Kids(o);
  HGraphObject* best = nullptr;
  for (auto it = k.rbegin(); it != k.rend(); ++it) {
    if (!(*it)->CanTakeFocus()) continue;
    int32_t ci = (*it)->GetFocusIndex();
    if (!best) {
      best = *it;
      continue;
    }
    int32_t bi = best->GetFocusIndex();
    if ((ci >= 0 && bi < 0) || (ci > bi && !(ci < 0 && bi >= 0))) best = *it;
  }
  return best;
}

// One stateless instance serves all objects, so they point to it without owning it and must not
// delete it.
HFocusExchangeStrategy* GetByZOrderStrategy() {
  static HFocusExchangeByZOrder s;
  return &s;
}
HFocusExchangeStrategy* GetByIndexStrategy() {
  static HFocusExchangeByIndex s;
  return &s;
}

// ----------------------------------------------------------------- states

void HGraphObjectState::OnMove(HMessage& mail) {
  if (HGraphObject* s = m_owner->GetScreen())
    m_owner->SendMail(s->GetObjectId(), RES_MAIL_CURSOR_POS, 0, PackData(PointerY(mail), PointerX(mail)));
}

void HGraphObjectState::OnEnter(HMessage& mail) {
  m_owner->SetHoverFlag(true);
  OnMove(mail);
  m_owner->OnMouseEnter(mail);
}

void HGraphObjectState::OnLeave() {
  m_owner->SendMail(SCREEN_OBJECT_ID, INPUT_MAIL_POINTER_ACTIVITY, 0, 0);
  m_owner->SetHoverFlag(false);
  // During a change of hover the new object is already registered when the old one is told to
  // leave. Clearing without this test would wipe out the new object.
  if (m_owner->GetHoverObject() == m_owner) m_owner->SetHoverObject(nullptr);
  m_owner->OnMouseLeave();
}

void HGraphObjectState::OnLButtonExtra(HMessage& mail) { m_owner->OnLButtonDown(mail); }
void HGraphObjectState::OnRButtonExtra(HMessage& mail) { m_owner->OnRButtonDown(mail); }

void HGraphObjectState::OnTouchLeave() {
  // The same caution as for hover: another object may have become the pointer target meanwhile.
  if (m_owner->GetPointerTarget() == m_owner) m_owner->SetPointerTarget(nullptr);
  m_owner->SetTouchPressed(false);
  m_owner->TouchLeaveHook();
}

namespace {
intptr_t RouteTwoPhase(HGraphObject* owner, HMessage& mail, bool touch) {
  // Hit phase: every descendant, topmost first, stopping before the owner.
  std::vector<HGraphObject*> order = GraphTreeOrder(owner);
  // The owner is entry 0, so the loop ends at entry 1. Results 1, 2, 3 and 5 mean the mail was
  // taken. Result 4 means the pointer just left that object, so the walk goes on to find the one
  // it entered beneath.
  for (size_t i = order.size(); i-- > 1;) {
    HGraphObject* o = order[i];
    intptr_t r = touch ? o->HandleMailB(mail, 0) : o->HandleMailA(mail, 0);
    if (r == 1 || r == 2 || r == 3 || r == 5) return r;
    if (r == 4 && !touch) owner->SetHoverObject(nullptr);
  }
  // No descendant took the mail, so the owner gets it in phase 1, where no hit test is made.
  return touch ? owner->HandleMailB(mail, 1) : owner->HandleMailA(mail, 1);
}
}  // namespace

intptr_t HGraphObjectNormalState::RouteMouseMail(HMessage& mail) { return RouteTwoPhase(m_owner, mail, false); }
intptr_t HGraphObjectNormalState::RouteTouchMail(HMessage& mail) { return RouteTwoPhase(m_owner, mail, true); }

void HGraphObjectNormalState::OnEnter(HMessage& mail) {
  m_owner->SetHoverFlag(true);
  m_owner->ApplyCursor();
  OnMove(mail);
  m_owner->OnMouseEnter(mail);
}

// A notification naming another object ends this one's hover; one naming the owner itself changes
// nothing.
void HGraphObjectNormalState::OnObjectNotify(intptr_t object, intptr_t a, intptr_t b) {
  if (m_owner->IsHover() && reinterpret_cast<HGraphObject*>(object) != m_owner) OnLeave();
}

namespace {
}  // namespace

HGraphObjectMovingState::HGraphObjectMovingState(HGraphObject* owner, const HRect& limit, bool touch)
    : HGraphObjectState(owner), m_limit(limit) {
  if (!touch) {
    // Relative, delivered to the owner directly, no cursor of its own; the
    // owner's request value is the claim's priority.
    m_mouseApplicant = new HMouseResApplicant(owner, MOUSE_MANAGER_ID);
    m_mouseApplicant->Apply(false, false, kMoveTag, owner->GetFocusPolicy(), false, nullptr, true, nullptr, 0);
  } else {
    m_touchApplicant = new HTouchScreenResApplicant(owner, TOUCH_MANAGER_ID);
    m_touchApplicant->Apply(true, false, 0, 4, true, nullptr, true, nullptr, 0);
  }
}

HGraphObjectMovingState::~HGraphObjectMovingState() {
  // An applicant still holding its resource gives it back as it goes.
  delete m_mouseApplicant;
  m_mouseApplicant = nullptr;
  delete m_touchApplicant;
  m_touchApplicant = nullptr;
}

// The descendants are not searched while dragging. Phase 1 reaches the owner without a hit test,
// so the drag goes on even when the pointer runs ahead of the object.
intptr_t HGraphObjectMovingState::RouteMouseMail(HMessage& mail) {
  if (mail.mailId == INPUT_MAIL_MOVE && m_mouseApplicant && m_mouseApplicant->Query(RES_TAG_ANY) != 0)
    m_mouseApplicant->ApplySimple(PointerX(mail), PointerY(mail), 0);
  return m_owner->HandleMailA(mail, 1);
}
intptr_t HGraphObjectMovingState::RouteTouchMail(HMessage& mail) { return m_owner->HandleMailB(mail, 1); }

// Turns a wanted step into the one that keeps the object inside the limit. With edges 90 to 110, a
// limit of 0 to 120 and dx 30, the trial edges 120 to 140 are pulled back by 20, leaving mx = 10.
// An axis on which the object is not smaller than the limit does not move at all.
void HGraphObjectMovingState::ClampStep(const HRect& b, const HRect& limit, int32_t dx, int32_t dy, int32_t& mx,
                                        int32_t& my) {
  HRect r = b;
  r.Offset(dx, dy);
  mx = my = 0;
  if (b.Width() < limit.Width()) {
    if (r.left < limit.left) {
      r.Offset(limit.left - r.left, 0);
    } else if (r.right > limit.right) {
      r.Offset(limit.right - r.right, 0);
    }
    mx = r.left - b.left;
  }
  if (b.Height() < limit.Height()) {
    if (r.top < limit.top) {
      r.Offset(0, limit.top - r.top);
    } else if (r.bottom > limit.bottom) {
      r.Offset(0, limit.bottom - r.bottom);
    }
    my = r.top - b.top;
  }
}

// The mail carries a relative step here, not a position. AfterStateMove is called even when the
// claim is not held or the clamped step is zero.
void HGraphObjectMovingState::OnMove(HMessage& mail) {
  if (mail.data != 0 && m_owner->GetParent() && m_owner->GetParent()->IsGraphObject() && m_mouseApplicant &&
      m_mouseApplicant->Query(kMoveTag) == 2) {
    HRect b = GetBounds();
    int32_t dx = PointerX(mail), dy = PointerY(mail);
    if (dx || dy) {
      int32_t mx, my;
      ClampStep(b, m_limit, dx, dy, mx, my);
      if (mx || my) MoveObjectBy(mx, my, false);
    }
  }
  m_owner->AfterStateMove(mail, 0);
}

void HGraphObjectMovingState::OnTouchMove(HMessage& mail) {
  if (mail.data != 0 && m_owner->GetParent() && m_owner->GetParent()->IsGraphObject()) {
    HRect b = GetBounds();
    // Touch mails carry a position, so the step is the one that centres the object on it. With
    // left 100, width 40 and touch x 150, dx is 150 - 20 - 100 = 30, which puts the centre at 150.
    int32_t dx = PointerX(mail) - b.Width() / 2 - b.left, dy = PointerY(mail) - b.Height() / 2 - b.top;
    int32_t mx, my;
    ClampStep(b, m_limit, dx, dy, mx, my);
    if (mx || my) MoveObjectBy(mx, my, true);
  }
  m_owner->AfterStateMove(mail, 0);
}

void HGraphObjectMovingState::OnLButtonDown(HMessage&) { m_owner->ResetState(); }
void HGraphObjectMovingState::OnEndDrag(HMessage*) { m_owner->ResetState(); }
void HGraphObjectMovingState::OnTouchUp(HMessage&) { m_owner->ResetState(); }
void HGraphObjectMovingState::OnObjectNotify(intptr_t, intptr_t, intptr_t) { m_owner->ResetState(); }

HRect HGraphObjectRealTimeMovingState::GetBounds() { return m_owner->GetRect(); }

// The cursor takes the same clamped step as the object, so it stays on the spot where the object
// was grabbed even at the limit. A touch drag has no cursor to carry along.
void HGraphObjectRealTimeMovingState::MoveObjectBy(int32_t dx, int32_t dy, bool fromTouch) {
  m_owner->MoveBy(dx, dy);
  if (!fromTouch)
    if (HCursor* c = m_owner->GetCursor())
      c->MoveTo(static_cast<int16_t>(c->GetX() + dx), static_cast<int16_t>(c->GetY() + dy));
}

namespace {
// The drag outline lives in the tree (the topmost layer or the screen) but
// belongs to its state; when the tree goes first, the state is told.
class HDragOutline : public HSinglePtn {
 public:
  HDragOutline(HObject* parent, int32_t x, int32_t y, int32_t w, int32_t h, HSinglePtn** holder)
      : HSinglePtn(parent, 0, x, y, w, h), m_holder(holder) {}
  ~HDragOutline() override {
    if (*m_holder == this) *m_holder = nullptr;
  }

 private:
  HSinglePtn** m_holder;
};
}  // namespace

HGraphObjectEmulationMovingState::HGraphObjectEmulationMovingState(HGraphObject* owner, const HRect& limit,
                                                                   bool touch)
    : HGraphObjectMovingState(owner, limit, touch) {
  HGraphObject* screen = owner->GetScreen();
  HGraphObject* parent = screen;
  // On the main screen the outline goes into the topmost object, when there is one, to lie above
  // the rest. Any other screen holds its own outline.
  if (screen && screen->GetObjectId() == SCREEN_OBJECT_ID)
    if (HGraphObject* topmost = GetTopmostGraphObject()) parent = topmost;
  const HRect r = owner->GetRect();
  int32_t x = r.left, y = r.top;
  // The owner's rectangle is absolute, while a constructor takes positions relative to the parent.
  if (parent) {
    x -= parent->GetX();
    y -= parent->GetY();
  }
  m_outline = new HDragOutline(parent, x, y, r.Width(), r.Height(), &m_outline);
  m_outline->SetColor(kOutlineColour);
  // Right and bottom lie one past the last pixel, so the frame is drawn one less: a rectangle from
  // 10 to 50 gets its lines at 10 and 49.
  HRectangle frame(r.left, r.top, r.right - 1, r.bottom - 1);
  HBitPatternExport sink(m_outline);
  frame.Export(&sink, 0);
  m_outline->Show();
}

HGraphObjectEmulationMovingState::~HGraphObjectEmulationMovingState() {
  delete m_outline;
  m_outline = nullptr;
  // An owner being destroyed has no state any more and does not move.
  if (m_owner->GetState()) m_owner->MoveBy(m_totalDx, m_totalDy);
}

HRect HGraphObjectEmulationMovingState::GetBounds() { return m_outline ? m_outline->GetRect() : m_owner->GetRect(); }

// The owner stays where it is during the drag. The steps add up here and the destructor applies
// the sum in one move. Once the outline has gone with its tree, further steps are dropped from the
// sum as well.
void HGraphObjectEmulationMovingState::MoveObjectBy(int32_t dx, int32_t dy, bool fromTouch) {
  if (!m_outline) return;
  m_totalDx = static_cast<int16_t>(m_totalDx + dx);
  m_totalDy = static_cast<int16_t>(m_totalDy + dy);
  m_outline->MoveBy(dx, dy);
  if (!fromTouch)
    if (HCursor* c = m_owner->GetCursor()) c->MoveBy(dx, dy);
}

// ----------------------------------------------------------- graph object

HGraphObject::HGraphObject(HObject* parent, int32_t id, int32_t x, int32_t y)
    : HObject(parent, id), m_focusStrategy(GetByZOrderStrategy()) {
  // Position is relative to the parent, which the base constructor must have set by now.
  SetPosition(x, y);
  m_state = new HGraphObjectNormalState(this);
  m_generator = new HRectGenerator;
}

HGraphObject::~HGraphObject() {
  if (m_hover && m_state) m_state->OnLeave();
  if (m_touchPressed && m_state) m_state->OnTouchLeave();
  // The parent is first asked to hand the focus to an earlier candidate. If none takes it, the
  // parent still points here, and the next step clears that pointer.
  if (m_focused) NotifyParent(GN_FOCUS_PREV, 0, reinterpret_cast<intptr_t>(this));
  if (HGraphObject* p = AsGraphObject(GetParent()))
    if (p->m_focusedChild == this) p->m_focusedChild = nullptr;
  if (HGraphObject* s = GetScreen()) {
    if (s != this && s->GetHoverObject() == this) s->SetHoverObject(nullptr);
    // A dialog that goes while the pointer is over one of its controls
    // leaves no pointer target behind for the next drag's end to touch.
    if (s != this && s->GetPointerTarget() == this) s->SetPointerTarget(nullptr);
  }
  // Detached first: a state that gives back an input resource as it goes
  // must not find itself installed in an object that is going away.
  HGraphObjectState* state = m_state;
  m_state = nullptr;
  delete state;
  if (m_cursorStrategy) {
    // Also when the pointer has left: the cursor must never be left holding
    // a destroyed strategy.
    HCursor* c = GetCursor();
    if (c && (NotifyParent(GN_POINTER_OVER, 0, reinterpret_cast<intptr_t>(this)) == 1 ||
              c->GetStrategy() == m_cursorStrategy))
      c->SetShape(0, 0);
    delete m_cursorStrategy;
    m_cursorStrategy = nullptr;
  }
  delete m_generator;
  m_generator = nullptr;
}

HGraphObject* HGraphObject::GetScreen() {
  if (IsScreen()) return this;
  return reinterpret_cast<HGraphObject*>(NotifyParent(GN_WHICH_SCREEN, 0, 0));
}

// Stored coordinates are absolute. Under a parent that is not a graph object there is nothing to
// subtract, and the absolute position is returned.
void HGraphObject::GetRelativePosition(int32_t& x, int32_t& y) const {
  x = m_x;
  y = m_y;
  if (HGraphObject* p = AsGraphObject(GetParent())) {
    x -= p->m_x;
    y -= p->m_y;
  }
}

// Answers what children ask through NotifyParent. Right and down count as next, left and up as
// previous, so arrow keys and tabbing share one path. The shown question is answered from this
// object's flag alone, while the disabled one climbs on through IsDisabled.
void HGraphObject::OnChildNotify(HChildMessage& record) {
  switch (record.mailId) {
    case GN_PARENT_SHOWN:
      record.result = m_shown ? 1 : 0;
      return;
    case GN_PARENT_DISABLED:
      record.result = IsDisabled() ? 1 : 0;
      return;
    case GN_FOCUS_NEXT:
    case GN_FOCUS_RIGHT:
    case GN_FOCUS_DOWN:
      FocusNext(record);
      return;
    case GN_FOCUS_PREV:
    case GN_FOCUS_LEFT:
    case GN_FOCUS_UP:
      FocusPrevious(record);
      return;
    case GN_FOCUS_REQUEST:
      FocusChildRequest(record);
      return;
    case GN_FOCUS_IGNORED:
      return;
    case GN_FOCUS_RELEASE:
      FocusChildRemoved(record);
      return;
    default:
      HObject::OnChildNotify(record);
  }
}

bool HGraphObject::IsDisabled() {
  if (!m_enabled) return true;
  return NotifyParent(GN_PARENT_DISABLED, 0, 0) != 0;
}

HGraphObject* HGraphObject::GetFocusLeaf() { return m_focusedChild ? m_focusedChild->GetFocusLeaf() : this; }

// For a screen, GetScreen returns the object itself. The test against this, here and in the
// forwarders below, keeps a screen without its own override from calling itself for ever.
bool HGraphObject::Repaint() {
  HGraphObject* s = GetScreen();
  return s && s != this ? s->Repaint() : false;
}
void HGraphObject::PaintAll() {
  if (HGraphObject* s = GetScreen(); s && s != this) s->PaintAll();
}
HFrameDevice* HGraphObject::GetDevice() {
  HGraphObject* s = GetScreen();
  return s && s != this ? s->GetDevice() : nullptr;
}
const HRegion* HGraphObject::GetScreenRegion() {
  HGraphObject* s = GetScreen();
  return s && s != this ? s->GetScreenRegion() : nullptr;
}
HGraphObject* HGraphObject::GetHoverObject() {
  HGraphObject* s = GetScreen();
  return s && s != this ? s->GetHoverObject() : nullptr;
}
void HGraphObject::SetHoverObject(HGraphObject* object) {
  HGraphObject* s = GetScreen();
  if (!s || s == this) return;
  // The cursor is reset only when the object giving up the hover is the one that holds it;
  // otherwise another object's cursor would be lost.
  if (!object && s->GetHoverObject() == this)
    if (HCursor* c = s->GetCursor()) c->SetShape(kCursorShapeNone, 0);
  s->SetHoverObject(object);
}
HCursor* HGraphObject::GetCursor() const {
  HGraphObject* s = const_cast<HGraphObject*>(this)->GetScreen();
  return s && s != this ? s->GetCursor() : nullptr;
}
HPatternManager* HGraphObject::GetPatternManager() {
  HGraphObject* s = GetScreen();
  return s && s != this ? s->GetPatternManager() : nullptr;
}
HObject* HGraphObject::GetPointerTarget() const {
  HGraphObject* s = const_cast<HGraphObject*>(this)->GetScreen();
  return s && s != this ? s->GetPointerTarget() : nullptr;
}
void HGraphObject::SetPointerTarget(HObject* object) {
  if (HGraphObject* s = GetScreen(); s && s != this) s->SetPointerTarget(object);
}

void HGraphObject::SendHoverCheck() { SendMail(SCREEN_OBJECT_ID, INPUT_MAIL_POINTER_ACTIVITY, 0, 0); }

// --- geometry ---

void HGraphObject::SetPosition(int32_t x, int32_t y) {
  // Callers pass coordinates relative to the parent. They are made absolute here, and the
  // difference goes through MoveBy so that children and overrides follow.
  int32_t tx = x, ty = y;
  if (HGraphObject* p = AsGraphObject(GetParent())) {
    tx += p->m_x;
    ty += p->m_y;
  }
  if (tx == m_x && ty == m_y) return;
  MoveBy(tx - m_x, ty - m_y);
}

// The old place is erased before any coordinate changes, since erasing works on the old regions.
// The flag is read beforehand because erasing clears it. Children hold absolute positions and so
// need the same step.
void HGraphObject::MoveBy(int32_t dx, int32_t dy) {
  if (dx == 0 && dy == 0) return;
  const bool wasShown = m_shown;
  if (wasShown) Erase();
  m_x = static_cast<int16_t>(m_x + dx);
  m_y = static_cast<int16_t>(m_y + dy);
  m_rect.Offset(dx, dy);
  for (HGraphObject* c : GraphChildren()) c->MoveBy(dx, dy);
  if (wasShown) Draw();
}

// A completely covered object still counts when one of its descendants shows through, as a child
// can reach outside its parent.
bool HGraphObject::HasVisibleArea() {
  if (!m_shown) return false;
  if (!m_visible.IsEmpty()) return true;
  for (HGraphObject* c : GraphChildren())
    if (c->HasVisibleArea()) return true;
  return false;
}

// A child asked to draw before its parent is shown does nothing; the parent picks it up later in
// ShowChildren.
bool HGraphObject::CanShow() { return m_visibleFlag && NotifyParent(GN_PARENT_SHOWN, 0, 0) != 0; }

// The left edge stays and the right one moves. The value is cut to 16 bits before the comparison,
// so an unchanged size costs no redraw.
void HGraphObject::SetWidth(int32_t w) {
  w = static_cast<int16_t>(w);
  if (w == GetWidth()) return;
  const bool wasShown = m_shown;
  if (wasShown) Erase();
  m_rect.right = m_rect.left + w;
  if (wasShown) Draw();
}

void HGraphObject::SetHeight(int32_t h) {
  h = static_cast<int16_t>(h);
  if (h == GetHeight()) return;
  const bool wasShown = m_shown;
  if (wasShown) Erase();
  m_rect.bottom = m_rect.top + h;
  if (wasShown) Draw();
}

void HGraphObject::InheritInvalidRegion() {
  if (IsScreen()) return;
  // Copies the pointer, not the region: the whole tree adds its damage to one shared region.
  if (HGraphObject* p = AsGraphObject(GetParent())) m_invalid = p->m_invalid;
}

// The order matters. The shown flag must be set before the parent gathers extents and before
// children ask whether their parent is shown. The visible region must have lost what lies above
// before it covers what lies below, and the children then share what is left.
void HGraphObject::MarkShown() {
  InheritInvalidRegion();
  m_shown = true;
  ComputeShape();
  AttachToParent();
  RemoveOccluded();
  CoverBelow();
  ShowChildren();
}

void HGraphObject::ShowAsChild() {
  if (!CanShow()) return;
  InheritInvalidRegion();
  m_shown = true;
  ComputeShape();
  AttachToParent();
  HGraphObject* p = AsGraphObject(GetParent());
  // A child wholly inside its parent can start from the parent's visible region, which has already
  // lost everything above the parent and any sibling shown before this one. Only a child that
  // sticks out needs the full walk over the objects above.
  if (p && m_shape.Subtracted(p->m_shape).IsEmpty()) {
    ClipVisibleToParent();
    CoverParent();
  } else {
    RemoveOccluded();
    CoverBelow();
  }
  ShowChildren();
}

void HGraphObject::ShowChildren() {
  // Topmost child first: each takes what is left of the parent's visible
  // region and covers it for the children beneath.
  auto kids = GraphChildren();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) (*it)->ShowAsChild();
}

void HGraphObject::DamageObjectsAbove(const HRegion& area, bool includeDescendants) {
  if (area.IsEmpty()) return;
  std::vector<HGraphObject*> order = GraphTreeOrder(TopOf(this));
  auto it = std::find(order.begin(), order.end(), this);
  if (it == order.end()) return;
  size_t start = static_cast<size_t>(it - order.begin()) + 1;
  // Descendants follow directly in tree order, so they are skipped by count. An object at position
  // 4 with 3 descendants starts at 5 with them and at 8 without.
  if (!includeDescendants) start += GraphTreeOrder(this).size() - 1;
  for (size_t i = start; i < order.size(); ++i) {
    HGraphObject* o = order[i];
    if (!o->m_shown || !o->m_visible.GetExtents().Overlaps(area.GetExtents())) continue;
    o->DamageAbove(o->m_visible.Intersected(area));
  }
}

// Walks down the stack from the object just beneath, ancestors included, and stops once nothing of
// the area is left.
void HGraphObject::DamageObjectsBelow(HRegion b) {
  std::vector<HGraphObject*> order = GraphTreeOrder(TopOf(this));
  auto it = std::find(order.begin(), order.end(), this);
  if (it == order.end()) return;
  for (size_t i = static_cast<size_t>(it - order.begin()); i-- > 0 && !b.IsEmpty();) {
    HGraphObject* o = order[i];
    if (!o->m_shown || !o->m_visible.GetExtents().Overlaps(b.GetExtents())) continue;
    o->DamageBelow(b);
  }
}

void HGraphObject::RedrawSubtree() {
  HRegion a, seeThrough;
  for (HGraphObject* o : GraphTreeOrder(this)) {
    if (!o->m_shown) continue;
    o->m_dirty.Assign(o->m_visible);
    a.UnionWith(o->m_visible);
    if (o->IsSeeThrough()) seeThrough.UnionWith(o->m_visible);
  }
  // Descendants are left out because the loop above has already marked them.
  DamageObjectsAbove(a, false);
  // What a see-through object drew before is still in the frame: whatever
  // lies beneath it paints first and wipes it.
  HRegion below = IsSeeThrough() ? a : a.Subtracted(m_shape);
  below.UnionWith(seeThrough);
  DamageObjectsBelow(below);
  if (m_invalid) m_invalid->UnionWith(a);
}

// The first drawing works out the regions, later ones only mark them dirty. The hover check
// follows because a resting pointer may now be over a different object.
void HGraphObject::Draw() {
  if (!CanShow()) return;
  if (!m_shown) {
    if (!CanShow()) return;
    MarkShown();
  }
  RedrawSubtree();
  SendHoverCheck();
}

// The dirty region is replaced here, not added to: it becomes the visible part of the shared
// invalid region. When that region is empty, the dirty one stays as it was.
void HGraphObject::Refresh() {
  if (m_shown) {
    ComputeShape();
    AttachToParent();
    RemoveOccluded();
    CoverBelow();
  }
  if (m_invalid && !m_invalid->IsEmpty()) m_dirty = m_visible.Intersected(*m_invalid);
}

// Bottom to top, so children paint over their parents. The origin is set for each object since
// each paints in its own coordinates.
void HGraphObject::PaintSubtree(HPainter& painter) {
  for (HGraphObject* o : GraphTreeOrder(this)) {
    painter.SetOrigin(o->m_x, o->m_y);
    o->Paint(painter);
  }
}

void HGraphObject::CollectVisibleRegion(HRegion& region) {
  for (HGraphObject* o : GraphTreeOrder(this)) region.UnionWith(o->m_visible);
}

// Drops the regions of the whole subtree without exposing what lies beneath; ExposeArea does that
// part. A hovered object is told of the leave here, since a hidden one no longer answers pointer
// moves.
void HGraphObject::MarkHidden() {
  if (!m_shown) return;
  m_shown = false;
  m_visible.Clear();
  m_dirty.Clear();
  m_extent.Clear();
  m_bounding.Clear();
  for (HGraphObject* c : GraphChildren()) c->MarkHidden();
  if (m_hover && m_state) m_state->OnLeave();
}

// Takes over the part of a freed area that lies in this object's extent: it becomes visible and is
// due for painting. The passed region is left as it is here.
void HGraphObject::Expose(HRegion& r) {
  HRegion p = m_extent.Intersected(r);
  if (p.IsEmpty()) return;
  m_dirty.UnionWith(p);
  SetVisibleRegion(m_visible.United(p));
}

namespace {
// Offers a freed area to the topmost child first, and to each child's descendants before the child
// itself. A group is not ruled out by its shape, because its children may lie outside it.
void OfferSubtree(HGraphObject* o, HRegion& a) {
  auto kids = o->GraphChildren();
  for (auto it = kids.rbegin(); it != kids.rend() && !a.IsEmpty(); ++it) {
    HGraphObject* c = *it;
    if (!c->IsShown()) continue;
    if (!c->IsGroup() && !c->ShapeRegion().GetExtents().Overlaps(a.GetExtents())) continue;
    OfferSubtree(c, a);
    if (!a.IsEmpty()) c->Expose(a);
  }
}

void ExposeOne(HGraphObject* o, HRegion& a) {
  if (!o->IsShown()) return;
  if (!o->IsGroup() && !o->ShapeRegion().GetExtents().Overlaps(a.GetExtents())) return;
  o->Expose(a);
}
}  // namespace

// Climbs from this object to the top. At each level the siblings beneath are offered the area,
// nearest first and with their subtrees, and then the parent itself. The copy keeps the full area
// for the damage reported at the end, whatever the walk leaves of it.
void HGraphObject::ExposeArea(HRegion area) {
  const HRegion original = area;
  HObject* top = TopOf(this);
  HObject* x = this;
  while (x && !area.IsEmpty()) {
    HObject* parent = x->GetParent();
    if (parent && x != top) {
      // Previous siblings, nearest first, each with its subtree.
      HObject* first = parent->GetFirstChild();
      // Steps back before looking, so the object itself is not offered its own area; for a first
      // child the loop does not run.
      for (HObject* s = x; s != first && !area.IsEmpty();) {
        s = s->PrevSibling();
        if (HGraphObject* g = AsGraphObject(s); g && g->IsShown()) {
          OfferSubtree(g, area);
          if (!area.IsEmpty()) ExposeOne(g, area);
        }
      }
      if (area.IsEmpty()) break;
      if (HGraphObject* pg = AsGraphObject(parent)) ExposeOne(pg, area);
    }
    if (x == top || !parent) break;
    x = parent;
  }
  if (!IsScreen()) {
    DamageObjectsAbove(original, false);
    // The screen's region is preferred, and this object's own pointer serves only where there is
    // no screen region to add to.
    if (HGraphObject* s = GetScreen(); s && s->m_invalid) s->m_invalid->UnionWith(original);
    else if (m_invalid) m_invalid->UnionWith(original);
  }
}

// Without a region the whole visible part is marked. Unlike RedrawSubtree this marks only the
// object itself, so its descendants must be damaged along with the others above it.
void HGraphObject::Invalidate(const HRegion* region) {
  if (!m_shown) return;
  if (region) {
    m_dirty.UnionWith(region->Intersected(m_visible));
  } else {
    m_dirty.UnionWith(m_visible);
  }
  if (m_dirty.IsEmpty()) return;
  DamageObjectsAbove(m_dirty, true);
  DamageObjectsBelow(IsSeeThrough() ? m_dirty : m_dirty.Subtracted(m_shape));
  if (m_invalid) m_invalid->UnionWith(m_dirty);
}

void HGraphObject::OwnCover(const HRegion& r) {
  if (!m_visible.GetExtents().Overlaps(r.GetExtents())) return;
  SetVisibleRegion(m_visible.Subtracted(r));
  // The covered part no longer needs painting by this object, because what covers it will paint
  // there.
  if (!m_dirty.IsEmpty()) m_dirty.SubtractRegion(r);
}

// --- raise and lower ---

void HGraphObject::MoveToBack() {
  // Erased before and drawn after the change, since visible regions depend on sibling order. An
  // object already last among its siblings has nothing to do.
  if (!GetParent() || IsLastChild()) return;
  const bool wasShown = m_shown;
  if (wasShown) Erase();
  HObject::MoveToBack();
  if (wasShown) Draw();
  SendHoverCheck();
}

void HGraphObject::MoveToFront() {
  if (!GetParent() || IsFirstChild()) return;
  const bool wasShown = m_shown;
  if (wasShown) Erase();
  HObject::MoveToFront();
  if (wasShown) Draw();
  SendHoverCheck();
}

// The new index is the number of focusable children under the new parent; SetFocusIndex then
// settles any clash with a sibling.
void HGraphObject::SetParent(HObject* parent) {
  HObject::SetParent(parent);
  if (HGraphObject* p = AsGraphObject(parent); p && m_focusable && !IsDisabled()) {
    int32_t n = 0;
    for (HGraphObject* c : p->GraphChildren())
      if (c->IsFocusable()) ++n;
    SetFocusIndex(n);
  }
}

// Takes ownership of the generator. Null is refused so that the object is not left without one,
// and passing the present one must not delete it.
void HGraphObject::SetShapeGenerator(HShapeGenerator* generator) {
  if (!generator || generator == m_generator) return;
  delete m_generator;
  m_generator = generator;
}

void HGraphObject::SetMouseTransparent(bool flag) {
  m_mouseTransparent = flag;
  SendHoverCheck();
}

void HGraphObject::SetCursorShape(int32_t shape) {
  m_cursorShape = shape;
  m_cursorMode = shape;
  if (m_hover) ApplyCursor();
}

void HGraphObject::ApplyCursor() {
  HCursor* c = GetCursor();
  if (!c) return;
  if (IsDisabled()) {
    c->SetShape(0, 0);
    return;
  }
  // Modes 21 and 22 without their record or strategy (SetCursorShape(21)
  // or (22)) show the arrow, as those shape numbers do in any other mode.
  switch (m_cursorMode) {
    case 21:
      if (m_bitmapCursor)
        c->SetBitmapShape(m_bitmapCursor, 0);
      else
        c->SetShape(0, 0);
      return;
    case 22:
      if (m_cursorStrategy)
        c->SetStrategy(m_cursorStrategy);
      else
        c->SetShape(0, 0);
      return;
    default:
      c->SetShape((m_cursorShape == 21 || m_cursorShape == 22) ? 0 : m_cursorShape, 0);
  }
}

void HGraphObject::SetCustomCursor(const HCursorShapeRecord* record) {
  m_cursorShape = kCursorShapeDirect;
  m_cursorMode = 21;
  // The record is borrowed: this class does not delete it, so it must outlive its use as the
  // cursor.
  m_bitmapCursor = record;
  if (m_hover) ApplyCursor();
}

// Takes ownership of the strategy. With null, mode 22 stays set and ApplyCursor falls back on
// shape 0.
void HGraphObject::SetCursorStrategy(HCursorStrategy* strategy) {
  HCursorStrategy* previous = m_cursorStrategy;
  m_cursorStrategy = strategy;
  m_cursorShape = strategy ? strategy->GetShape() : 0;
  m_cursorMode = 22;
  if (m_hover) ApplyCursor();
  if (previous && previous != strategy) {
    // The cursor must not keep drawing with a strategy about to go.
    HCursor* c = GetCursor();
    if (c && c->GetStrategy() == previous) c->SetShape(kCursorShapeNone, 0);
    delete previous;
  }
}

// --- mouse and touch dispatch ---

bool HGraphObject::HitTest(const HMessage& mail) { return m_shape.ContainsPoint(PointerX(mail), PointerY(mail)); }

void HGraphObject::EnterStep(HMessage& mail) {
  m_state->OnEnter(mail);
  HGraphObject* previous = GetHoverObject();
  // The flag is read again because the enter handlers may have ended the hover already. The
  // previous object is told last, when the new owner of the hover is settled.
  SetHoverObject(m_hover ? this : nullptr);
  SetPointerTarget(this);
  if (previous && previous != this && previous->m_state) previous->m_state->OnLeave();
}

// Returns 0 when the move does not concern this object, 2 for a move within it, 3 on entering and
// 4 on leaving. RouteTwoPhase decides from these whether to look further down.
intptr_t HGraphObject::OnMouseOver(HMessage& mail) {
  if (!m_shown) return 0;
  if (HitTest(mail)) {
    if (m_hover) {
      OnMouseMove(mail);
      return 2;
    }
    EnterStep(mail);
    return 3;
  }
  if (m_hover) {
    m_state->OnLeave();
    return 4;
  }
  return 0;
}

namespace {
void DispatchButton(HGraphObject* o, HMessage& mail) {
  switch (mail.mailId) {
    case INPUT_MAIL_LEFT_BUTTON: o->OnLButtonDown(mail); break;
    case GM_LBUTTON_UP: o->OnLButtonUp(mail); break;
    case GM_LBUTTON_EXTRA: o->OnLButtonExtra(mail); break;
    case INPUT_MAIL_RIGHT_BUTTON: o->OnRButtonDown(mail); break;
    case GM_RBUTTON_UP: o->OnRButtonUp(mail); break;
    case GM_RBUTTON_EXTRA: o->OnRButtonExtra(mail); break;
    default: break;
  }
}
bool IsButtonMail(int32_t id) {
  return id == INPUT_MAIL_LEFT_BUTTON || id == GM_LBUTTON_UP || id == GM_LBUTTON_EXTRA || id == INPUT_MAIL_RIGHT_BUTTON ||
         id == GM_RBUTTON_UP || id == GM_RBUTTON_EXTRA;
}
}  // namespace

// Relies on the hover state left by the last move and makes no hit test of its own.
intptr_t HGraphObject::OnMouseButton(HMessage& mail) {
  if (!IsMouseOver()) return 0;
  DispatchButton(this, mail);
  return 1;
}

// In phase 0 the object may decline, so that those beneath get their turn. In phase 1 it takes the
// mail wherever the pointer is and answers 5. A mouse-transparent object declines in both.
intptr_t HGraphObject::HandleMailA(HMessage& mail, uint8_t phase) {
  if (m_mouseTransparent) return 0;
  if (phase == 0) {
    if (mail.mailId == INPUT_MAIL_MOVE) return OnMouseOver(mail);
    if (IsButtonMail(mail.mailId)) return OnMouseButton(mail);
    return 0;
  }
  if (mail.mailId == INPUT_MAIL_MOVE) {
    if (m_hover) {
      OnMouseMove(mail);
    } else {
      EnterStep(mail);
    }
  } else {
    DispatchButton(this, mail);
  }
  return 5;
}

void HGraphObject::OnTouchEnter(HMessage& mail) {
  TouchEnterHook();
  SetPointerTarget(m_touchPressed ? this : nullptr);
}

intptr_t HGraphObject::HandleMailB(HMessage& mail, uint8_t phase) {
  if (m_mouseTransparent) return 0;
  const int32_t id = mail.mailId;
  if (phase == 0) {
    if (id < GM_TOUCH_MOVE || id > 0x403e || !m_shown) return 0;
    const bool hit = HitTest(mail);
    if (id == GM_TOUCH_MOVE) {
      if (hit) {
        if (m_touchPressed) {
          OnTouchMove(mail);
          return 2;
        }
        OnTouchEnter(mail);
        return 3;
      }
      if (m_touchPressed) {
        OnTouchLeave();
        return 4;
      }
      return 0;
    }
    if (!hit) return 0;
    if (id == GM_TOUCH_DOWN) {
      // Set before OnTouchEnter, which makes this object the pointer target only when it is
      // pressed. A finger sliding in without a press therefore clears the target.
      m_touchPressed = true;
      OnTouchEnter(mail);
      OnTouchDown(mail);
    } else if (id == GM_TOUCH_UP) {
      // The release is handled before the leave, which clears the pressed flag and the pointer
      // target.
      OnPointerUp(mail);
      OnTouchLeave();
    } else if (id == GM_TOUCH_EXTRA) {
      OnTouchDown(mail);
    }
    return 1;
  }
  if (id == GM_TOUCH_MOVE) {
    OnTouchMove(mail);
  } else if (id == GM_TOUCH_DOWN) {
    OnTouchDown(mail);
  } else if (id == GM_TOUCH_UP) {
    OnPointerUp(mail);
  }
  return 5;
}

// Takes ownership. The new state is installed before the old one is deleted, because the old
// destructor may look at the owner's state: the outline drag applies its move only when it finds
// one.
void HGraphObject::SetState(HGraphObjectState* state) {
  if (!state || state == m_state) return;
  HGraphObjectState* old = m_state;
  m_state = state;
  delete old;
}

// --- focus ---

bool HGraphObject::CanTakeFocus() { return m_shown && m_focusable && !IsDisabled(); }

// Only asks. The focus is set when the request reaches an ancestor that has it and comes back down
// through TakeFocus.
void HGraphObject::SetFocus() {
  if (!IsDisabled() && !m_focused) NotifyParent(GN_FOCUS_REQUEST, 0, reinterpret_cast<intptr_t>(this));
}

// 0 means no focus, 1 that a child holds it, and 2 that the object itself is the end of the focus
// path.
int32_t HGraphObject::GetFocusState() const {
  if (!m_focused) return 0;
  return m_focusedChild ? 1 : 2;
}

void HGraphObject::SetFocusable() {
  m_focusable = true;
  HGraphObject* p = AsGraphObject(GetParent());
  if (p && m_focusIndex < 0) {
    // Appends to the focus order: siblings with indexes 0, 2 and -1 give 3, and a parent with no
    // indexed child gives 0. An index set earlier is kept.
    int32_t largest = -1;
    for (HGraphObject* c : p->GraphChildren()) largest = std::max(largest, c->m_focusIndex);
    m_focusIndex = largest + 1;
  }
}

// Goes backwards round the sibling ring and stops on returning here, so the object does not find
// itself.
HGraphObject* HGraphObject::FindSiblingByFocusIndex(int32_t index) {
  HObject* s = this;
  for (;;) {
    s = s->PrevSibling();
    if (!s || s == this) return nullptr;
    if (HGraphObject* g = AsGraphObject(s); g && g->m_focusIndex == index) return g;
  }
}

void HGraphObject::SetFocusIndex(int32_t index) {
  if (!m_focusable || index < 0) return;
  m_focusIndex = index;
  // Pushes a sibling holding the same index one up, which may cascade; a
  // walk bounded by the number of siblings keeps a ring of equal indexes
  // from going round for ever.
  HGraphObject* cur = this;
  size_t guard = 1;
  if (HGraphObject* p = AsGraphObject(GetParent())) guard += p->GraphChildren().size();
  // With A 0, B 1 and C 2, giving C index 0 pushes A to 1, which pushes B to 2; no one else holds
  // 2, so the walk ends.
  while (guard-- > 0) {
    HGraphObject* other = cur->FindSiblingByFocusIndex(cur->m_focusIndex);
    if (!other || !other->m_focusable) return;
    other->m_focusIndex = cur->m_focusIndex + 1;
    cur = other;
  }
}

// Focus moving forward enters at the first child and moving backward at the last. Any other code,
// such as a request, keeps the child remembered from before.
void HGraphObject::TakeFocus(int32_t code) {
  m_focused = true;
  switch (code) {
    case GN_FOCUS_NEXT: case GN_FOCUS_RIGHT: case GN_FOCUS_DOWN:
      m_focusedChild = FirstFocusable();
      break;
    case GN_FOCUS_PREV: case GN_FOCUS_LEFT: case GN_FOCUS_UP:
      m_focusedChild = LastFocusable();
      break;
    default:
      break;
  }
  if (m_focusedChild && m_focusedChild->CanTakeFocus()) {
    m_focusedChild->TakeFocus(code);
    return;
  }
  m_focusedChild = nullptr;
  // An object that does not hold focus for itself passes it on in the same direction, so a
  // container with no willing child is stepped over.
  if (m_keepsFocus) return;
  if (code == GN_FOCUS_NEXT || code == GN_FOCUS_RIGHT || code == GN_FOCUS_DOWN) {
    NotifyParent(GN_FOCUS_NEXT, 0, reinterpret_cast<intptr_t>(this));
  } else if (code == GN_FOCUS_PREV || code == GN_FOCUS_LEFT || code == GN_FOCUS_UP) {
    NotifyParent(GN_FOCUS_PREV, 0, reinterpret_cast<intptr_t>(this));
  }
}

// The focused child stays remembered, so a later request that names no direction can return to it.
// A screen does not lose focus.
void HGraphObject::LoseFocus() {
  if (IsScreen()) return;
  if (m_focusedChild) m_focusedChild->LoseFocus();
  m_focused = false;
}

// Keys travel down the focus path to its end; this base version does nothing more with them.
void HGraphObject::OnKey(HMessage& key) {
  if (m_focused && m_focusedChild) m_focusedChild->OnKey(key);
}

void HGraphObject::GetMouseInfo(int16_t& x, int16_t& y, int32_t& cursorWidth, int32_t& cursorHeight) {
  x = y = 0;
  cursorWidth = cursorHeight = 0;
  if (HCursor* c = GetCursor()) {
    x = c->GetX();
    y = c->GetY();
    const HRect r = c->GetRect();
    cursorWidth = r.Width();
    cursorHeight = r.Height();
  }
}

void HGraphObject::FocusNext(HChildMessage& record) {
  HGraphObject* n = NextFocusable();
  if (!n) {
    // Nothing further at this level: the same code goes up so that the parent moves on to its next
    // child. A screen has no level above, and the focus stays put.
    if (!IsScreen()) record.result = NotifyParent(record.mailId, record.param, record.data);
    return;
  }
  if (m_focusedChild) m_focusedChild->LoseFocus();
  // Stored before TakeFocus, because the child may pass the focus straight back to this object,
  // and the next search must then start from that child and not from the old one.
  m_focusedChild = n;
  n->TakeFocus(record.mailId);
}

void HGraphObject::FocusPrevious(HChildMessage& record) {
  HGraphObject* n = PrevFocusable();
  if (!n) {
    if (!IsScreen()) record.result = NotifyParent(record.mailId, record.param, record.data);
    return;
  }
  if (m_focusedChild) m_focusedChild->LoseFocus();
  m_focusedChild = n;
  n->TakeFocus(record.mailId);
}

// An object without focus remembers the child and asks its own parent for itself. Once an ancestor
// that has focus is reached, TakeFocus comes down again through the remembered children to the one
// that asked. An object that is not focusable ends the request.
void HGraphObject::FocusChildRequest(HChildMessage& record) {
  auto* c = reinterpret_cast<HGraphObject*>(record.data);
  if (!m_focusable) return;
  if (m_focused) {
    if (m_focusedChild) m_focusedChild->LoseFocus();
    if (c && c->CanTakeFocus()) {
      m_focusedChild = c;
      c->TakeFocus(record.mailId);
    } else {
      m_focusedChild = nullptr;
    }
    return;
  }
  m_focusedChild = c && c->CanTakeFocus() ? c : nullptr;
  NotifyParent(record.mailId, record.param, reinterpret_cast<intptr_t>(this));
}

void HGraphObject::FocusChildRemoved(HChildMessage& record) {
  auto* c = reinterpret_cast<HGraphObject*>(record.data);
  // A release from a child that is not on the focus path must not disturb the one that is.
  if (m_focusedChild != c) return;
  if (m_focused && c) c->LoseFocus();
  m_focusedChild = nullptr;
}

void HGraphObject::PassFocusForward() {
  if (m_focused) NotifyParent(GN_FOCUS_NEXT, 0, reinterpret_cast<intptr_t>(this));
}
void HGraphObject::PassFocusBackward() {
  if (m_focused) NotifyParent(GN_FOCUS_PREV, 0, reinterpret_cast<intptr_t>(this));
}
void HGraphObject::ReleaseFocus() {
  if (m_focused) NotifyParent(GN_FOCUS_RELEASE, 0, reinterpret_cast<intptr_t>(this));
}

// ------------------------------------------------------------- graph group

HGraphGroup::HGraphGroup(HObject* parent, int32_t id, int32_t x, int32_t y) : HGraphObject(parent, id, x, y) {
  // A group without a size takes no pointer mail itself; its children are still reached, as
  // routing walks the whole tree.
  m_mouseTransparent = true;
}

HGraphGroup::HGraphGroup(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HGraphObject(parent, id, x, y) {
  // Uses the stored absolute position, not the constructor's relative arguments.
  m_rect = HRect(m_x, m_y, m_x + width, m_y + height);
}

// Must happen here: once the base destructor runs, the group's own Erase can no longer be reached
// by a virtual call.
HGraphGroup::~HGraphGroup() { Erase(); }

// Hides the children before clearing the group's own regions. A second call returns at once, so
// the destructor may follow an earlier hide.
void HGraphGroup::Erase() {
  if (!m_shown) return;
  for (HGraphObject* c : GraphChildren()) c->Hide();
  m_shown = false;
  m_visible.Clear();
  m_dirty.Clear();
  m_extent.Clear();
  m_bounding.Clear();
  if (m_hover && m_state) m_state->OnLeave();
}

// The extent covers the group's shape and the bounding rectangle of its children, so a child may
// stick out. The group is clipped to its parent first, so that the child is clipped against a
// reach already cut down; the change then travels up.
void HGraphGroup::ChildExtentChanged(HGraphObject* child) {
  m_bounding.UnionWith(child->GetBoundingRect());
  m_extent = m_shape.United(HRegion(m_bounding));
  if (HGraphObject* p = AsGraphObject(GetParent())) ClipToParent(p);
  child->ClipToParent(this);
  if (HGraphObject* p = AsGraphObject(GetParent())) p->ChildExtentChanged(this);
}

// A group hides nothing by itself: only its shown children take their parts out of the region.
void HGraphGroup::Occlude(HRegion& r) {
  if (!m_extent.GetExtents().Overlaps(r.GetExtents())) return;
  for (HGraphObject* c : GraphChildren())
    if (c->IsShown()) c->Occlude(r);
}

void HGraphGroup::ClipTo(const HRegion& r) {
  m_shape.IntersectWith(r);
  m_extent.IntersectWith(r);
}

// The children are tested against the extent and not the visible region, since they may be hit
// where the group itself is not.
void HGraphGroup::Cover(const HRegion& r) {
  OwnCover(r);
  if (m_extent.GetExtents().Overlaps(r.GetExtents()))
    for (HGraphObject* c : GraphChildren())
      if (c->IsShown()) c->Cover(r);
}

// Takes an area away from everything beneath: this group, the siblings before it with their
// children, and then the same for each ancestor in turn.
void HGraphGroup::CoverUpward(const HRegion& r) {
  OwnCover(r);
  HObject* first = GetParent() ? GetParent()->GetFirstChild() : nullptr;
  for (HObject* s = this; first && s != first;) {
    s = s->PrevSibling();
    if (HGraphObject* g = AsGraphObject(s); g && g->IsShown()) g->Cover(r);
  }
  if (HGraphObject* p = AsGraphObject(GetParent())) p->CoverUpward(r);
}

void HGraphGroup::ClipToParent(HGraphObject* p) {
  m_shape.IntersectWith(p->ShapeRegion());
  m_extent.IntersectWith(p->ExtentRegion());
}

// Works from the shape, not the extent: what lies beyond the shape belongs to the children, which
// are offered the area themselves.
void HGraphGroup::Expose(HRegion& r) {
  HRegion p = m_shape.Intersected(r);
  if (p.IsEmpty()) return;
  m_dirty.UnionWith(p);
  SetVisibleRegion(m_visible.United(p));
}

// Bounding and extent start empty and grow again as children attach; a rectangle without area
// leaves the shape empty.
void HGraphGroup::ComputeShape() {
  m_shape.Clear();
  m_shape.SetRectIfNotEmpty(m_rect);
  m_bounding.Clear();
  m_extent.Clear();
}

void HGraphGroup::ComputeExtent() {
  for (HGraphObject* c : GraphChildren()) {
    if (!c->IsShown()) continue;
    m_bounding.UnionWith(c->GetBoundingRect());
    m_extent.UnionWith(c->ExtentRegion());
  }
}

void HGraphGroup::AttachToParent() {
  // The parent comes first because a parent group clips this shape to its own, and the clipped
  // shape is what the visible region is then set from.
  if (HGraphObject* p = AsGraphObject(GetParent())) p->ChildExtentChanged(this);
  SetVisibleRegion(m_extent);
  SetVisibleRegion(m_shape);
}

void HGraphGroup::RemoveOccluded() { RemoveOccludedWalk(); }

void HGraphObject::RemoveOccludedWalk() {
  // The objects above: later siblings, then the later siblings of each
  // ancestor in turn, up to the screen.
  HObject* x = this;
  while (x && !m_visible.IsEmpty()) {
    HObject* parent = x->GetParent();
    if (!parent) break;
    HObject* last = parent->GetLastChild();
    // Steps on before looking, so an object that is already last among its siblings meets no one
    // at this level. Both loops end early once nothing is left to hide.
    for (HObject* s = x; s != last && !m_visible.IsEmpty();) {
      s = s->NextSibling();
      if (HGraphObject* g = AsGraphObject(s); g && g->IsShown()) g->Occlude(m_visible);
    }
    HGraphObject* pg = AsGraphObject(parent);
    if (!pg || pg->IsScreen()) break;
    x = parent;
  }
}

void HGraphGroup::ClipVisibleToParent() {
  if (HGraphObject* p = AsGraphObject(GetParent())) SetVisibleRegion(m_visible.Intersected(p->VisibleRegion()));
}
