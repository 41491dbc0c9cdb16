
#include "zivudid/framework/widgets/HDateTimeCtrl.h"

#include <algorithm>
#include <string>

#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/simulator/HIconLib.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"

namespace {
}  // namespace

// ------------------------------------------------------------- clock label

HClockLabel::HClockLabel(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                         const HDateFormat& format, bool imagingTimer)
    : HColorChangableWidget(parent, id, x, y, width, height),
      m_system(format),
      m_source(imagingTimer ? static_cast<int32_t>(CLOCK_MAIL_IMAGING_TIME) : static_cast<int32_t>(CLOCK_MAIL_TIME)) {}

HClockLabel::~HClockLabel() {
  UnsubscribeMail(m_source, ANY_SENDER);
  UnsubscribeMail(CLOCK_MAIL_FORMAT, ANY_SENDER);
}

void HClockLabel::Start(bool imagingTimer) {
  HDateTime now;
  if (imagingTimer) {
    if (auto* record = reinterpret_cast<const HDateTime*>(SendMail(IMAGE_CLOCK_ID, CLOCK_MAIL_ASK_IMAGING, 9, 0)))
      now = *record;
  } else {
    now.date.SetDayNumber(static_cast<int32_t>(SendMail(SYSTEM_TIMER_ID, CLOCK_MAIL_GET_DATE, 0, 0)));
    now.time = HTime(static_cast<int32_t>(SendMail(SYSTEM_TIMER_ID, CLOCK_MAIL_GET_TIME, 0, 0)));
  }
  Take(now);
  SubscribeMail(m_source, ANY_SENDER);
  SubscribeMail(CLOCK_MAIL_FORMAT, ANY_SENDER);
  RefreshText();
}

void HClockLabel::OnMail(HMessage& record) {
  if (record.mailId == m_source && record.data) {
    if (Take(*reinterpret_cast<const HDateTime*>(record.data))) RefreshText();
  } else if (record.mailId == CLOCK_MAIL_FORMAT && record.data) {
    SetSystemFormat(*reinterpret_cast<const HDateFormat*>(record.data));
    return;
  }
  HColorChangableWidget::OnMail(record);
}

void HClockLabel::SetSystemFormat(const HDateFormat& format) {
  m_system = format;
  RefreshText();
}

void HClockLabel::SetOwnFormat(const HDateFormat& format) {
  m_own = format;
  m_useOwn = true;
  RefreshText();
}

void HClockLabel::UseSystemFormat() {
  m_useOwn = false;
  RefreshText();
}

HDateCtrl::HDateCtrl(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                     const HDateFormat& format, bool imagingTimer)
    : HClockLabel(parent, id, x, y, width, height, format, imagingTimer) {
  Start(imagingTimer);
}

bool HDateCtrl::Take(const HDateTime& now) {
  if (now.date.GetDayNumber() == m_date.GetDayNumber()) return false;
  m_date = now.date;
  return true;
}

void HDateCtrl::SetDate(HDate date) {
  if (date.GetDayNumber() == m_date.GetDayNumber()) return;
  m_date = date;
  RefreshText();
}

void HDateCtrl::RefreshText() { SetText(Format().FormatDate(m_date).c_str()); }

HTimeCtrl::HTimeCtrl(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                     const HDateFormat& format, bool imagingTimer)
    : HClockLabel(parent, id, x, y, width, height, format, imagingTimer) {
  Start(imagingTimer);
}

bool HTimeCtrl::Take(const HDateTime& now) {
  if (now.time == m_time) return false;
  m_time = now.time;
  return true;
}

void HTimeCtrl::SetTime(HTime time) {
  if (time == m_time) return;
  m_time = time;
  RefreshText();
}

void HTimeCtrl::RefreshText() { SetText(Format().FormatTime(m_time).c_str()); }

// ------------------------------------------------------- progress with icon

HProgressWithIcon::HProgressWithIcon(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t barWidth,
                                     int32_t barHeight, const char* iconName, bool showPercent)
    : HWidget(parent, id, x, y, 0, 0) {
  HCtrlAbstractFactory* f = HCtrlAbstractFactory::GetFactory(1);
  const HImage* icon = iconName ? HIconLib::Instance().GetIcon(iconName, true) : nullptr;
  const int32_t iw = icon ? icon->GetWidth() : 0, ih = icon ? icon->GetHeight() : 0;
  int32_t height = std::max(barHeight, ih);
  if (showPercent) height = std::max(height, LineHeight());
  SetHeight(height);
  const auto darkMain = static_cast<uint32_t>(HLayoutInfoFile::Instance().GetValue("Main_Color_Dark"));
  m_icon = f->CreatePicture(this, -2, 0, (height - ih) / 2, iw, ih);
  if (m_icon) {
    m_icon->SetBitmapName(iconName);
    m_icon->SetTransparentColor(darkMain, true);
  }
  m_bar = f->CreateProgressCtrl(this, -2, iw, (height - barHeight) / 2, barWidth, barHeight);
  int32_t width = iw + barWidth;
  if (showPercent) {
    const int32_t pw = m_font && m_font->IsBound() ? TextWidth(m_font, "100%") + 2 : 60;
    m_percent = dynamic_cast<HColorChangableWidget*>(
        f->CreateByKind(this, -2, iw + barWidth, 0, pw, height, KIND_COLOR_CHANGABLE));
    if (m_percent) {
      m_percent->SetTextMarginX(1);
      m_percent->SetBorder(0, 0);
      m_percent->SetTextAlign(0, 1);
      m_percent->SetBackColor(darkMain);
    }
    width += pw;
  }
  SetWidth(width);
  SetStyle(1);
}

void HProgressWithIcon::SetRange(int32_t maximum) {
  if (m_bar) m_bar->SetRange(maximum);
}

void HProgressWithIcon::StepBy(int32_t delta) {
  if (m_bar) m_bar->StepBy(delta);
  UpdatePercentText();
}

void HProgressWithIcon::Reset() {
  if (m_bar) m_bar->Reset(100);
  UpdatePercentText();
}

void HProgressWithIcon::UpdatePercentText() {
  if (m_percent && m_bar) m_percent->SetText((std::to_string(m_bar->GetPercent()) + "%").c_str());
}

int32_t HProgressWithIcon::GetPos() const { return m_bar ? m_bar->GetPos() : 0; }

void HProgressWithIcon::GetBarRect(HRect& out) {
  if (m_bar) m_bar->GetBarRect(out);
}

void HProgressWithIcon::SetIconTransparentColor(uint32_t colour) {
  if (!m_icon) return;
  m_icon->SetTransparentColor(colour, true);
  m_icon->RepaintWidget();
}
