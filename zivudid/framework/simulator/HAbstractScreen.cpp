#include "zivudid/framework/simulator/HAbstractScreen.h"

#include "src/kernel/HResManager.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/simulator/HPatternManager.h"

namespace {
HAbstractScreen* g_screen = nullptr;
}

HAbstractScreen* GetTheScreen() { return g_screen; }

HAbstractScreen::HAbstractScreen(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HRectView(parent, id, x, y, width, height),
      m_screenRect(x, y, x + width, y + height),
      m_screenRegion(m_screenRect),
      m_mouseRange(0, 0, width, height) {
  m_invalid = &m_invalidRegion;
  CreateChildMailQueue(32);
  m_focusable = true;
  m_focused = true;
  m_focusIndex = 0;
  m_mouseRequest = 2;
  if (!g_screen) g_screen = this;
}

HAbstractScreen::~HAbstractScreen() {
  Erase();
  // The tree goes while the screen is still whole: a child that ends a drag
  // or releases an input resource as it goes may still ask the screen (its
  // cursor, its hover object) through the arbiters.
  DeleteChildren();
  if (g_screen == this) g_screen = nullptr;
  if (m_device && m_device->GetCursor() == m_cursor.get()) m_device->SetCursor(nullptr);
  m_invalid = nullptr;
}

void HAbstractScreen::AttachDevice(HFrameDevice* device) {
  m_device = device;
  if (device) {
    if (m_cursor) {
      m_cursor->SetDevice(device);
      device->SetCursor(m_cursor.get());
    }
    m_patterns.reset(new HPatternManager(device, GetWidth(), GetHeight(), this));
  } else {
    m_patterns.reset();
  }
}

void HAbstractScreen::SetCursor(HCursor* cursor) {
  if (m_device && m_device->GetCursor() == m_cursor.get()) m_device->SetCursor(cursor);
  m_cursor.reset(cursor);
}

void HAbstractScreen::OnMail(HMessage& record) {
  switch (record.mailId) {
    case SCREEN_MAIL_REPAINT_TICK:
      Repaint();
      return;
    case INPUT_MAIL_POINTER_ACTIVITY:
      OnPointerActivity(record.data == 1);
      if (record.data != 0) {
        m_armed = true;
      } else if (m_armed) {
        m_armed = false;
        PostMail(m_mouseArbiterId, INPUT_MAIL_MOVE, 1, 0);
      }
      return;
    case RES_MAIL_CURSOR_POS:
      OnApplyPointer(static_cast<int16_t>(record.data & 0xFFFF), static_cast<int16_t>((record.data >> 16) & 0xFFFF));
      return;
    case INPUT_MAIL_ROUTE_POINTER:
      if (auto* routed = reinterpret_cast<HMessage*>(record.data)) record.result = RouteMailA(*routed);
      return;
    default:
      if (record.mailId >= INPUT_MAIL_TOUCH_FIRST && record.mailId <= INPUT_MAIL_TOUCH_LAST) {
        if (auto* routed = reinterpret_cast<HMessage*>(record.data)) record.result = RouteMailB(*routed);
        return;
      }
      HObject::OnMail(record);
  }
}

void HAbstractScreen::OnChildNotify(HChildMessage& record) {
  if (record.mailId == GN_WHICH_SCREEN) {
    record.result = reinterpret_cast<intptr_t>(static_cast<HGraphObject*>(this));
    return;
  }
  if (record.mailId == GN_POINTER_OVER) {
    record.result = reinterpret_cast<HGraphObject*>(record.data) == m_hoverObject ? 1 : 0;
    return;
  }
  HGraphObject::OnChildNotify(record);
}

bool HAbstractScreen::Repaint() {
  if (m_invalidRegion.IsEmpty()) return false;
  ++m_repaints;
  std::vector<HGraphObject*> order = GraphTreeOrder(this);
  if (m_patterns) m_patterns->RepaintRange(this, order.back());
  if (m_device) {
    // A pattern puts moved and new points straight onto the screen, so the
    // damage it was given before it moved may miss where it stands now:
    // wherever something beneath it paints again, it paints again on top.
    HRegion painted;
    for (HGraphObject* o : order) {
      if (!o->IsShown() || o->IsGroup()) continue;
      if (!painted.IsEmpty() && HPatternManager::IsPattern(o))
        o->DamageAbove(painted.Intersected(o->VisibleRegion()));
      if (o->DirtyRegion().IsEmpty()) continue;
      HRegion clip = o->DirtyRegion().Intersected(o->ShapeRegion());
      if (clip.IsEmpty()) continue;
      HPainter painter(m_device, FrameBackground(), &clip, o->GetX(), o->GetY(), &o->DirtyRegion());
      o->Paint(painter);
      painted.UnionWith(clip);
    }
  }
  for (auto it = order.rbegin(); it != order.rend(); ++it) (*it)->ClearDirty();
  m_invalidRegion.Clear();
  if (m_device) m_device->Flush();
  return true;
}

void HAbstractScreen::PaintAll() {
  if (m_patterns) m_patterns->RepaintAllLayers();
  if (!m_device) return;
  for (HGraphObject* o : GraphTreeOrder(this)) {
    if (!o->IsShown()) continue;
    HRegion alt = o->ShapeRegion().Intersected(HRegion(m_screenRect));
    if (alt.IsEmpty()) continue;
    HPainter painter(m_device, FrameBackground(), &o->ShapeRegion(), o->GetX(), o->GetY(), &alt);
    o->Paint(painter);
  }
  m_device->Flush();
}

void HAbstractScreen::Erase() {
  if (!m_shown) return;
  MarkHidden();
  if (m_device) {
    HPainter painter(m_device, m_patterns.get(), &m_screenRegion, 0, 0);
    Paint(painter);
  }
  SendMail(SCREEN_OBJECT_ID, INPUT_MAIL_POINTER_ACTIVITY, 0, 0);
}

void HAbstractScreen::Paint(HPainter& painter) {
  painter.SetBackColor(0);
  painter.FillRect(0, 0, GetWidth() - 1, GetHeight() - 1);
}

void HAbstractScreen::Redraw() {
  if (!m_shown) {
    Show();
  } else {
    Invalidate();
  }
  Repaint();
}

void HAbstractScreen::FocusNext(HChildMessage& record) {
  HGraphObject* n = NextFocusable();
  if (m_focusedChild) m_focusedChild->LoseFocus();
  m_focusedChild = n;
  if (n) n->TakeFocus(GN_FOCUS_REQUEST);
}

void HAbstractScreen::FocusPrevious(HChildMessage& record) {
  HGraphObject* n = PrevFocusable();
  if (m_focusedChild) m_focusedChild->LoseFocus();
  m_focusedChild = n;
  if (n) n->TakeFocus(GN_FOCUS_REQUEST);
}

void HAbstractScreen::FocusChildRequest(HChildMessage& record) {
  auto* c = reinterpret_cast<HGraphObject*>(record.data);
  if (m_focusedChild) m_focusedChild->LoseFocus();
  if (c && c->CanTakeFocus()) {
    m_focusedChild = c;
    c->TakeFocus(record.mailId);
  } else {
    m_focusedChild = nullptr;
  }
}

void HAbstractScreen::EndPointerInteraction(HObject* target) {
  if (target && target->IsGraphObject())
    if (HGraphObjectState* s = static_cast<HGraphObject*>(target)->GetState()) s->OnEndDrag(nullptr);
}
