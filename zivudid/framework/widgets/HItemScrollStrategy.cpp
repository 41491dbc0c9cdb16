#include "zivudid/framework/widgets/HItemScrollStrategy.h"

#include <algorithm>

#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/widgets/HAbstractItemView.h"

HItemScrollStrategy::HItemScrollStrategy(HAbstractItemView* view, int32_t orientation, int32_t step,
                                         int32_t tickDivisor)
    : HObject(view, AutoId{}), m_view(view), m_orientation(orientation), m_step(step), m_tickDivisor(tickDivisor) {}

HItemScrollStrategy::~HItemScrollStrategy() { m_view = nullptr; }

int32_t HItemScrollStrategy::CurrentOffset() const {
  if (!m_view) return 0;
  return m_orientation == 1 ? m_view->GetVOffset() : m_view->GetHOffset();
}

void HItemScrollStrategy::MoveBy(int32_t n) {
  if (!m_view || n == 0) return;
  if (m_orientation == 0) m_view->ScrollBy(n, 0);
  if (m_orientation == 1) m_view->ScrollBy(0, n);
}

void HItemScrollStrategy::ScrollTo(int32_t offset) {
  const int32_t c = CurrentOffset();
  if (m_gliding && m_target != c) MoveBy(m_target - c);
  m_target = offset;
  m_ticks = 0;
  if (!m_gliding) {
    SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
    m_gliding = true;
  }
}

void HItemScrollStrategy::OnMail(HMessage& record) {
  if (record.mailId != LOOP_MAIL_IDLE_TICKS) {
    HObject::OnMail(record);
    return;
  }
  if (++m_ticks < m_tickDivisor) return;
  const int32_t c = CurrentOffset();
  const int32_t s = m_tickDivisor > 0 ? m_ticks / m_tickDivisor * m_step : m_step;
  if (c < m_target) {
    MoveBy(std::min(m_target - c, s));
  } else if (c > m_target) {
    MoveBy(-std::min(c - m_target, s));
  } else {
    if (m_view) m_view->AfterScroll();
    m_ticks = 0;
    if (m_gliding) {
      UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
      m_gliding = false;
    }
  }
}
