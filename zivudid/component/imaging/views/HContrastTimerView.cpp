/*
 * Turns times that arrive by mail into the text of two child labels and ties the view's visibility
 * to the last running mail. OnMail handles three mails and leaves the rest to the base class. A
 * stop hides the view but clears neither text.
 */
#include "zivudid/component/imaging/views/HContrastTimerView.h"

#include <algorithm>
#include <cstdio>

#include "zivudid/component/imaging/image/HContrastTimerCtrl.h"

// The width spans both labels: x 100 and currentX 250 give 150 + 80 = 230. A currentX left of x
// counts as 0, which puts the labels on top of each other.
HContrastTimerView::HContrastTimerView(HObject* parent, int32_t x, int32_t y, int32_t currentX)
    : HColorChangableWidget(parent, kObjectId, x, y, std::max(currentX - x, 0) + kLabelWidth, kLabelHeight) {
  m_start = new HColorChangableWidget(this, -1, 0, 0, kLabelWidth, kLabelHeight);
  m_elapsed = new HColorChangableWidget(this, -1, std::max(currentX - x, 0), 0, kLabelWidth, kLabelHeight);
  for (HColorChangableWidget* label : {m_start, m_elapsed}) label->SetTextAlign(0, 1);
  char text[16];
  FormatElapsed(0, text);
  m_elapsed->SetText(text);
  Hide();
}

void HContrastTimerView::FormatElapsed(int32_t milliseconds, char (&text)[16]) {
  // 3725000 ms is 3725 s and prints as 62:05.
  const int32_t seconds = std::max(milliseconds, 0) / 1000;
  std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(seconds / 60), static_cast<int>(seconds % 60));
}

void HContrastTimerView::FormatClock(int32_t milliseconds, char (&text)[16]) {
  // The clamp keeps the hour at 23 or below: 86400000 prints as 23:59:59.
  const int32_t seconds = std::clamp(milliseconds, 0, 86399999) / 1000;
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
}

bool HContrastTimerView::CanShow() { return m_running != 0 && HColorChangableWidget::CanShow(); }

void HContrastTimerView::OnMail(HMessage& record) {
  char text[16];
  switch (record.mailId) {
    case HContrastTimerCtrl::kViewTimeMail:
      // With param 0 data is the address of a start record, and a null one keeps the old text;
      // with param 2 data is the millisecond count itself.
      if ((record.param & 0xFFFF) == 0 && record.data != 0) {
        FormatClock(reinterpret_cast<const HContrastTimerStart*>(record.data)->milliseconds, text);
        m_start->SetText(text);
      } else if ((record.param & 0xFFFF) == 2) {
        FormatElapsed(static_cast<int32_t>(record.data), text);
        m_elapsed->SetText(text);
      }
      return;
    case HContrastTimerCtrl::kViewRunningMail:
      // CanShow reads this flag, so it is set before Show or Hide.
      m_running = record.data != 0 ? 1 : 0;
      if (m_running)
        Show();
      else
        Hide();
      return;
    case HContrastTimerCtrl::kViewResetMail:
      // Back to live the time counts from nothing until it starts again.
      if ((record.param & 0xFFFF) == 1) {
        FormatElapsed(0, text);
        m_elapsed->SetText(text);
      }
      return;
    default:
      HColorChangableWidget::OnMail(record);
  }
}
