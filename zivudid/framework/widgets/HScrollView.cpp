#include "zivudid/framework/widgets/HScrollView.h"

#include <cstdlib>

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
