/*
 * Puts a clock on the system tool bar: AddSystemClock registers the function item and mails a
 * spec, from which the button is created. Clock mails then feed the date and time that the caption
 * and tool tip are formatted from, while a locale change rereads both formats and redoes width,
 * caption and tip. Releasing the pressed button opens the date and time dialog.
 */
#include "zivudid/application/Gui/HSysTimeFuncToolButton.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "src/kernel/HInterrupt.h"
#include "zivudid/application/Gui/HDateAndTimeModifyDialog.h"
#include "zivudid/application/Gui/HGuiObjectIds.h"
#include "zivudid/application/preset/HLocalePresetServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {
constexpr uint16_t kQuery = 9;
constexpr int32_t kNotifyRelayout = 106;

struct TimeStyle {
  const char* pattern;
  const char* sample;  // the widest caption of the style
};

// Formats 2 and 4 share one style, as do 1 and 3. Any other number gives null, on which
// ApplyTimeFormat keeps the pattern it had.
const TimeStyle* StyleOf(int32_t format) {
  static const TimeStyle k24 = {"%H:%M", " 00:00 "}, kMarkAfter = {"%I:%M %p", " 00:00 AM "},
                         kMarkFirst = {"%p %I:%M", " AM 00:00 "};
  switch (format) {
    case 0:
      return &k24;
    case 2:
    case 4:
      return &kMarkAfter;
    case 1:
    case 3:
      return &kMarkFirst;
    default:
      return nullptr;
  }
}
}  // namespace

void AddSystemClock(HObject* sender) {
  HFuncItem item;
  // Kind 9 posts no mail: a release of the button opens the dialog itself.
  item.Set(SYSTIME_FUNC_ID, 9, 0, SYSTIME_BUTTON_ID, 0, 0, 0, 0, "Date & Time", 0, nullptr, 0);
  GetFuncItemCatalog().AddItems({item});
  HSysTimeFuncToolButtonSpec spec(SYSTIME_FUNC_ID, nullptr, nullptr, nullptr, SYSTIME_BUTTON_ID);
  // The spec is a local passed by address, so the pointer is good only until SendMail returns.
  sender->SendMail(SYS_TOOL_BAR_ID, TOOLBAR_ADD_SPEC, 0, reinterpret_cast<intptr_t>(&spec));
}

HToolButton* HSysTimeFuncToolButtonSpec::CreateButton() const {
  auto* b = new HSysTimeFuncToolButton(nullptr, id, 0, 0, Layout("MUF_SYSRES_TOOLBUTTON_WIDTH"),
                                       Layout("MUF_SYSRES_TOOLBUTTON_HEIGHT"), funcId);
  Dress(b, 0);
  b->SetHeight(height);
  if (text) b->SetText(text);
  return b;
}

HSysTimeFuncToolButton::HSysTimeFuncToolButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                               int32_t height, int32_t funcId)
    : HFuncToolButton(parent, id, x, y, width, height, funcId) {
  SubscribeMail(CLOCK_MAIL_TIME, ANY_SENDER);
  // Unless the application answers 1, the formats keep their initial values; width and caption are
  // set either way.
  if (SendMail(APPLICATION_OBJECT_ID, APP_MAIL_IS_PRESENT, 0, 0) == 1) ReadFormats();
  ApplyTimeFormat();
}

void HSysTimeFuncToolButton::ReadFormats() {
  m_timeFormat = static_cast<int32_t>(SendMail(LOCALE_STORE_ID, MAIL_LOCALE_TIME_FORMAT, kQuery, 0));
  m_dateFormat = static_cast<int32_t>(SendMail(LOCALE_STORE_ID, MAIL_LOCALE_DATE_FORMAT, kQuery, 0));
}

void HSysTimeFuncToolButton::ApplyTimeFormat() {
  const TimeStyle* style = StyleOf(m_timeFormat);
  const int32_t base = Layout("MUF_SYSRES_TOOLBUTTON_WIDTH");
  const int32_t step = Layout("MUF_TOOLBUTTON_H_MARGIN") + base;
  int32_t sample = GetWidth();
  if (style) {
    std::strcpy(m_timePattern, style->pattern);
    sample = TextWidth(GetFont(), style->sample);
  }
  // The width grows in whole steps to stay in line with buttons of the base width: base 80 and
  // margin 4 make a step of 84, and a sample of 150 takes 80 to 164, two button widths and one
  // margin.
  int32_t w = base;
  // A layout without a step would never widen: one wide enough is taken then.
  if (step <= 0) w = std::max(w, sample);
  while (step > 0 && w < sample) w += step;
  SetWidth(w);
  NotifyParent(kNotifyRelayout, 0, 0);
  RefreshCaption();
}

void HSysTimeFuncToolButton::ApplyDateTip() {
  static const char* const kPatterns[] = {"%Y-%m-%d", "%m-%d-%Y", "%d-%m-%Y"};
  if (m_dateFormat < 0 || m_dateFormat > 2) {
    SetToolTipText(nullptr);
    return;
  }
  SetToolTipText(FormatDateTime(HDateTime(m_date, m_time), kPatterns[m_dateFormat]).c_str());
}

void HSysTimeFuncToolButton::RefreshCaption() { SetText(FormatDateTime(HDateTime(m_date, m_time), m_timePattern).c_str()); }

void HSysTimeFuncToolButton::OnClock(const HDateTime& now) {
  // Date and time are compared apart, so a new minute leaves the tool tip alone. A tick from
  // 10:15:58 to 10:15:59 changes nothing, and m_time keeps the older seconds.
  if (now.date != m_date) {
    m_date = now.date;
    ApplyDateTip();
  }
  // Seconds alone never repaint the caption.
  if (now.time.GetHour() != m_time.GetHour() || now.time.GetMinute() != m_time.GetMinute()) {
    m_time = now.time;
    RefreshCaption();
  }
}

void HSysTimeFuncToolButton::OnMail(HMessage& record) {
  switch (record.mailId) {
    case CLOCK_MAIL_TIME:
      // The mail's data is the address of the current time; a mail with 0 there is ignored.
      if (record.data) OnClock(*reinterpret_cast<const HDateTime*>(record.data));
      return;
    case SYSTIME_MAIL_LOCALE_CHANGED:
      ReadFormats();
      ApplyTimeFormat();
      ApplyDateTip();
      return;
    default:
      HFuncToolButton::OnMail(record);
  }
}

void HSysTimeFuncToolButton::OnBroadcast(HMessage& record) {
  // The broadcast takes the same path as a direct mail and still goes on to the base class.
  if (record.mailId == SYSTIME_MAIL_LOCALE_CHANGED) OnMail(record);
  HFuncToolButton::OnBroadcast(record);
}

void HSysTimeFuncToolButton::RunDialog() {
  auto dialog = std::make_unique<HDateAndTimeModifyDialog>();
  dialog->DoModal();
}

void HSysTimeFuncToolButton::OnLButtonUp(HMessage& mail) {
  // The pressed state is read before the base handler, which may clear it on release. The dialog
  // comes last, once that handling is done.
  const bool released = IsPressed() && !IsDisabled();
  HFuncToolButton::OnLButtonUp(mail);
  if (released) RunDialog();
}

void HSysTimeFuncToolButton::OnPointerUp(HMessage& mail) {
  const bool released = IsPressed() && !IsDisabled();
  HFuncToolButton::OnPointerUp(mail);
  if (released) RunDialog();
}
