#include "zivudid/framework/widgets/HScrollView.h"

#include <cstdlib>
#include <cstring>

#include "graphics/src/HCharsetCodec.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/framework/simulator/HScreen.h"
#include "zivudid/framework/widgets/HButton.h"

void HScrollable::OnChildNotify(HChildMessage& record) {
  if (record.mailId == 36) {
    record.result = m_hOffset;
    return;
  }
  if (record.mailId == 107) {
    record.result = m_vOffset;
    return;
  }
  HWidget::OnChildNotify(record);
}

void HScrollable::OnTouchDown(HMessage& mail) {
  m_touchX = PointerX(mail);
  m_touchY = PointerY(mail);
  m_touchDown = true;
  m_dragged = false;
  HWidget::OnTouchDown(mail);
}

void HScrollable::OnTouchMove(HMessage& mail) {
  HWidget::OnTouchMove(mail);
  if (!m_touchDown) return;
  const int32_t dx = PointerX(mail) - m_touchX, dy = PointerY(mail) - m_touchY;
  // Only the dominant axis scrolls, faster the further the finger went.
  if (std::abs(dy) >= std::abs(dx) && std::abs(dy) > 8) {
    ScrollTo(GetHScrollPos(), GetVScrollPos() - std::abs(dy) * dy / 2);
    m_dragged = true;
  } else if (std::abs(dx) > 8) {
    ScrollTo(GetHScrollPos() - std::abs(dx) * dx / 2, GetVScrollPos());
    m_dragged = true;
  } else {
    return;
  }
  m_touchX = PointerX(mail);
  m_touchY = PointerY(mail);
}

void HScrollable::OnPointerUp(HMessage& mail) {
  m_touchDown = false;
  m_dragged = false;
  HWidget::OnPointerUp(mail);
}

HScrollView::HScrollView(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                         HCtrlAbstractFactory*)
    : HWidget(parent, id, x, y, width, height), m_port(new HViewPort(this, -2, 0, 0, width, height)) {
  CreateChildMailQueue(8);
  SetFocusable();
  m_keepsFocus = false;
}

HScrollable* HScrollView::Content() const { return dynamic_cast<HScrollable*>(m_port->GetView()); }

void HScrollView::OnChildMail(HChildMessage& record) {
  if (record.mailId == WN_CONTENT_SIZE || record.mailId == WN_SCROLL_STATE) {
    if (HScrollable* c = Content()) {
      m_contentHeight = c->GetContentHeight();
      m_vPos = c->GetVScrollPos();
    }
    return;
  }
  HWidget::OnChildMail(record);
}

void HScrollView::OnChildNotify(HChildMessage& record) {
  HScrollable* content = Content();
  if (content && record.mailId == 5) {
    record.result = content->OnHeaderClick(static_cast<int16_t>(record.param));
    return;
  }
  if (content && record.mailId == 74) {
    content->OnColumnResized(FindChildById(record.senderId), static_cast<int16_t>(record.param),
                             static_cast<int32_t>(record.data));
    return;
  }
  if (content && record.mailId == 108) {
    content->OnHeaderAutoFit(record);
    return;
  }
  if (record.mailId == 62) {
    record.result = m_port->GetWidth();
    return;
  }
  if (record.mailId == 63) {
    record.result = m_port->GetHeight();
    return;
  }
  HWidget::OnChildNotify(record);
}

void HViewPort::SetWidth(int32_t w) {
  HWidget::SetWidth(w);
  if (m_view) m_view->SetWidth(w);
}

void HViewPort::SetHeight(int32_t h) {
  HWidget::SetHeight(h);
  if (m_view) m_view->SetHeight(h);
}

// ------------------------------------------------------------ header

HViewHeader::HViewHeader(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                         int32_t count, const int16_t* widths, const char* const* titles, int32_t)
    : HWidget(parent, id, x, y, width, height) {
  // The head buttons' clicks are turned into column notifications here, not
  // passed on to the scroll view as clicks of unknown children.
  CreateChildMailQueue(8);
  int32_t left = 0;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t w = widths ? widths[i] : 0;
    auto* button = new HHeadButton(this, kFirstButtonId + i, left, 0, w, height);
    button->SetText(titles ? titles[i] : nullptr);
    button->SetTextAlign(0, 1);
    m_buttons.push_back(button);
    left += w;
  }
}

void HViewHeader::OnChildMail(HChildMessage& record) {
  const int32_t column = record.senderId - kFirstButtonId;
  if (record.mailId == WN_CLICK && column >= 0 && column < GetColumnCount()) {
    NotifyParent(5, static_cast<uint16_t>(column), 0);
    return;
  }
  HWidget::OnChildMail(record);
}

void HViewHeader::SetColumnAlign(int32_t column, int32_t align) {
  if (HHeadButton* b = GetHeadButton(column)) b->SetTextAlign(align, 1);
}

void HViewHeader::SetColumnWidth(int32_t column, int32_t width) {
  HHeadButton* b = GetHeadButton(column);
  if (!b) return;
  const int32_t dx = width - b->GetWidth();
  b->SetWidth(width);
  for (int32_t i = column + 1; i < GetColumnCount(); ++i) m_buttons[static_cast<size_t>(i)]->MoveBy(dx, 0);
}

HHeadButton* HViewHeader::GetHeadButton(int32_t column) const {
  return column >= 0 && column < GetColumnCount() ? m_buttons[static_cast<size_t>(column)] : nullptr;
}

void HViewHeader::SetHScrollOffset(int32_t dx) {
  const int32_t step = dx - m_offset;
  m_offset = dx;
  if (step == 0) return;
  for (HHeadButton* b : m_buttons) b->MoveBy(-step, 0);
  RepaintWidget();
}

void HViewHeader::SetEdges(bool topLeft, bool topRight, bool bottomLeft, bool bottomRight) {
  if (m_buttons.empty()) return;
  HHeadButton* first = m_buttons.front();
  HHeadButton* last = m_buttons.back();
  if (topLeft) first->SetEdgeVisible(0, false);
  if (bottomLeft) first->SetEdgeVisible(2, false);
  if (topRight) last->SetEdgeVisible(1, false);
  if (bottomRight) last->SetEdgeVisible(3, false);
}

// ------------------------------------------------------------ pop-up frame

void KeepTopmostLayerInFront() {
  // Screens created after the layers would lie above the topmost layer: it
  // is re-linked as the screen's last, frontmost child.
  HObject* layer = GetTopmostGraphObject();
  HObject* screen = layer ? layer->GetParent() : nullptr;
  if (screen && screen->GetLastChild() != layer) layer->HObject::SetParent(screen);
}

HPopupScrollView::HPopupScrollView(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                   int32_t height, HCtrlAbstractFactory* factory)
    : HScrollView(parent, id, x, y, width, height, factory) {
  KeepTopmostLayerInFront();
  // Presses elsewhere on the screen are seen as the pointer manager hands
  // them out.
  SubscribeMail(INPUT_MAIL_POINTER_DELIVERED, MOUSE_MANAGER_ID);
}

HPopupScrollView::~HPopupScrollView() {
  // Owners are registered under dynamic ids, which the fixed-id table does
  // not know: the mail goes wherever the id is found.
  HObject sender;
  sender.SendMail(m_ownerId, 88, 0, reinterpret_cast<intptr_t>(this));
}

void PostChildMailToOwner(int32_t ownerId, int32_t senderId, int32_t mailId, uint16_t param, intptr_t data) {
  HObject* owner = FindObjectById(ownerId);
  if (!owner) return;
  HChildMessage r{senderId, mailId, param, data, 0};
  owner->PostChildMail(r);
}

void HPopupScrollView::PostToOwner(int32_t mailId, uint16_t param, intptr_t data) {
  PostChildMailToOwner(m_ownerId, GetObjectId(), mailId, param, data);
}

void HPopupScrollView::OnMail(HMessage& record) {
  if (record.mailId == INPUT_MAIL_POINTER_DELIVERED && record.data) {
    const HMessage& pointer = *reinterpret_cast<const HMessage*>(record.data);
    if (pointer.mailId == GM_LBUTTON_DOWN && m_shown) {
      const int32_t x = PointerX(pointer), y = PointerY(pointer);
      if (x < m_rect.left || x >= m_rect.right || y < m_rect.top || y >= m_rect.bottom)
        PostToOwner(20, 0, 0);  // a press outside the open list
    }
    return;
  }
  HScrollView::OnMail(record);
}

void HPopupScrollView::OnChildMail(HChildMessage& record) {
  switch (record.mailId) {
    case 10:
    case 69:
      PostToOwner(record.mailId, record.param, record.data);
      return;
    case WN_CONTENT_SIZE:
      if (m_shown) {
        Hide();
        Show();
      }
      HScrollView::OnChildMail(record);
      return;
    default:
      HScrollView::OnChildMail(record);
  }
}

void HPopupScrollView::OnChildNotify(HChildMessage& record) {
  if (record.mailId == WN_POINTER_LEFT) {
    if (HObject* owner = FindObjectById(m_ownerId)) {
      HChildMessage r{GetObjectId(), WN_POINTER_LEFT, 0, 0, 0};
      owner->OnChildNotify(r);
    }
    return;
  }
  HScrollView::OnChildNotify(record);
}

void HPopupScrollView::OnMouseLeave() {
  HScrollView::OnMouseLeave();
  if (HObject* owner = FindObjectById(m_ownerId)) {
    HChildMessage r{GetObjectId(), WN_POINTER_LEFT, 0, 0, 0};
    owner->OnChildNotify(r);
  }
}

// ------------------------------------------------------------ collation

int32_t CollateTexts(const char* a, const char* b, const HFontDescriptor* font) {
  if (!a) a = "";
  if (!b) b = "";
  const HCharsetCodec* codec = font ? font->GetCodec() : nullptr;
  while (*a && *b) {
    // A lead byte at the very end counts alone: the walk never passes the zero.
    const int32_t la = codec && a[1] ? codec->CharLength(a) : 1;
    const int32_t lb = codec && b[1] ? codec->CharLength(b) : 1;
    if (la == 1 && lb == 1) {
      int32_t ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
      if (ca >= 'a' && ca <= 'z') ca -= 32;
      if (cb >= 'a' && cb <= 'z') cb -= 32;
      if (ca != cb) return ca - cb;
    } else {
      // A double-byte character sorts by its bytes, after every single byte.
      if (la != lb) return la - lb;
      const int32_t d = std::memcmp(a, b, static_cast<size_t>(la));
      if (d != 0) return d;
    }
    a += la;
    b += lb;
  }
  return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}
