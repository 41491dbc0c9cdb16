/*
 * Turns an edit field into a number box with two arrow buttons on its right side. A press on an
 * arrow starts a timer whose ticks call OnRepeat, and a click or the pointer leaving the arrow
 * stops it. Both clicks and ticks go through Step, which reads the number from the text, adds to
 * it, limits it and writes it back. The shown text is therefore the only store of the current
 * value, and whatever formatting drops is gone for the next step.
 */
#include "zivudid/framework/widgets/HSpinBox.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"

namespace {

struct ArrowPictures {
  int32_t state;
  const char* up;
  const char* down;
};
constexpr ArrowPictures kArrowPictures[] = {
    {0, "ClickNodeT_Up_Normal", "ClickNodeT_Down_Normal"},
    {1, "ClickNodeT_Up_Disable", "ClickNodeT_Down_Disable"},
    {2, "ClickNodeT_Up_Float", "ClickNodeT_Down_Float"},
    {3, "ClickNodeT_Up_Sink", "ClickNodeT_Down_Sink"},
    {7, "ClickNodeT_Up_Selected", "ClickNodeT_Down_Selected"},
};

// The decimals a step needs to show its own fraction (0 for a whole step,
// at most 6).
int32_t StepDecimals(float step) {
  // The sign is ignored, and the first power of ten that makes the step whole within the tolerance
  // wins. For 0.25 the trials are 0.25, 2.5 and 25, so the result is 2. The tolerance absorbs
  // float error, as in 0.1f, which is not exactly a tenth.
  const double s = std::fabs(static_cast<double>(step));
  for (int32_t d = 0; d < 6; ++d) {
    const double scaled = s * std::pow(10.0, d);
    if (std::fabs(scaled - std::round(scaled)) < 1e-4) return d;
  }
  return 6;
}

}  // namespace

void HPressingAlarmee::OnInterrupt() { m_box->OnRepeat(); }

HSpinBox::HSpinBox(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                   HCtrlAbstractFactory* factory)
    : HEditText(parent, id, x, y, width, height, nullptr), m_timer(new HPressingAlarmee(this)) {
  CreateChildMailQueue(4);
  HCtrlAbstractFactory* f = factory ? factory : HCtrlAbstractFactory::GetFactory(0);
  m_up = f->CreateClickNode(this, kSpinUpId, width - 30, -1, 30, height / 2 + 2);
  // The factory may return null for an arrow; the plain button then takes its place, so the code
  // below can use both pointers unchecked.
  if (!m_up) m_up = new HClickNodeT(this, kSpinUpId, width - 30, -1, 30, height / 2 + 2);
  // The arrows meet without overlapping: at a height of 40, the upper one spans -1 to 21 and this
  // one starts at 21.
  m_down = f->CreateClickNode(this, kSpinDownId, width - 30, height / 2 + 1, 30, height / 2 + 2);
  if (!m_down) m_down = new HClickNodeT(this, kSpinDownId, width - 30, height / 2 + 1, 30, height / 2 + 2);
  for (const ArrowPictures& p : kArrowPictures) {
    m_up->SetStateBitmapName(p.state, p.up);
    m_down->SetStateBitmapName(p.state, p.down);
  }
  m_up->SetBorder(0, 1);
  m_down->SetBorder(0, 1);
}

HSpinBox::~HSpinBox() { delete m_timer; }

void HSpinBox::SetEnabled(bool enabled) {
  HWidget::SetEnabled(enabled);
  // The arrows are widgets of their own, so the state is passed on to them explicitly.
  m_up->SetEnabled(enabled);
  m_down->SetEnabled(enabled);
}

void HSpinBox::SetArrowColour(int32_t state, uint32_t colour) {
  m_up->SetStateColor(state, colour);
  m_down->SetStateColor(state, colour);
}

void HSpinBox::StopRepeat() {
  m_timer->Stop();
  m_repeatCount = 0;
}

void HSpinBox::OnChildNotify(HChildMessage& record) {
  const bool fromArrow = record.senderId == kSpinUpId || record.senderId == kSpinDownId;
  if (fromArrow && record.mailId == WN_LEFT_PRESS) {
    // The press records the direction for OnRepeat but does not step; a short press changes the
    // value only when its click arrives.
    m_upHeld = record.senderId == kSpinUpId;
    m_downHeld = record.senderId == kSpinDownId;
    m_repeatCount = 0;
    // The box repeats on its own timer; the arrow's own repeat would step
    // a second time.
    (m_upHeld ? m_up : m_down)->SetRepeating(false);
    m_timer->Start(kRepeatPeriodMicroseconds, false);
    return;
  }
  if (fromArrow && record.mailId == WN_TOUCH_PRESS) return;  // a touch starts no repeat
  HEditText::OnChildNotify(record);
}

void HSpinBox::OnChildMail(HChildMessage& record) {
  const bool fromArrow = record.senderId == kSpinUpId || record.senderId == kSpinDownId;
  if (fromArrow && record.mailId == WN_CLICK) {
    // Stopping first also resets the count, so the next hold starts slowly again. The click that
    // ends a long hold still adds one ordinary step.
    StopRepeat();
    Step(record.senderId == kSpinUpId ? 1 : -1);
    return;
  }
  if (fromArrow && record.mailId == WN_POINTER_LEFT) {
    StopRepeat();
    return;
  }
  HObject::OnChildMail(record);
}

void HSpinBox::OnRepeat() {
  // The count is the number of steps taken per tick, so holding accelerates: from 10 with a step
  // of 0.5, three ticks show 10.5, 11.5 and 13.
  ++m_repeatCount;
  if (m_downHeld) {
    Step(-static_cast<int32_t>(m_repeatCount));
  } else if (m_upHeld) {
    Step(m_repeatCount);
  }
}

// Wrapping jumps to the opposite end and discards the overshoot: in a range of 0 to 59, 61 becomes
// 0, not 1. The bounds themselves are valid values.
float HSpinBox::Limit(float c) const {
  if (c > m_maximum) return m_wrap ? m_minimum : m_maximum;
  if (c < m_minimum) return m_wrap ? m_maximum : m_minimum;
  return c;
}

void HSpinBox::ShowValue(float value) {
  // A whole step shows whole numbers, cut toward zero; a fractional step
  // shows the decimals it moves by, so that each step is seen to move.
  const int32_t decimals = StepDecimals(m_step);
  char text[64];
  if (decimals == 0) {
    // Adding zero turns a truncated -0 into 0.
    std::snprintf(text, sizeof text, "%.0f", std::trunc(static_cast<double>(value)) + 0.0);
  } else {
    // Here the value is rounded, not cut: with a step of 0.5, 1.26 is shown as 1.3, and the next
    // step up starts from 1.3.
    std::snprintf(text, sizeof text, "%.*f", static_cast<int>(decimals), static_cast<double>(value));
  }
  SetText(text);
}

void HSpinBox::Step(int32_t n) {
  // Text that does not begin with a number reads as 0, so stepping then starts from zero.
  const auto current = static_cast<float>(std::atof(GetText()));
  ShowValue(Limit(static_cast<float>(static_cast<int16_t>(n)) * m_step + current));
  // The mail carries no value, so the receiver has to read it from the box. It is sent even when
  // the limit left the number unchanged.
  NotifyParentAsync(MAIL_SPIN_VALUE, 0, 0);
}

// Out-of-range values are limited or wrapped just as in a step, but the parent gets no
// MAIL_SPIN_VALUE from here.
void HSpinBox::SetValue(float value) { ShowValue(Limit(value)); }
