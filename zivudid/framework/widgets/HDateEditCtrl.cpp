#include "zivudid/framework/widgets/HDateEditCtrl.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <utility>

#include "src/kernel/HInterrupt.h"
#include "zivudid/framework/simulator/HIconLib.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HScreen.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCalendar.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditTextField.h"

namespace {

int32_t g_systemDateFormat = 0;

// Years fill their field from the right with zeros; a four-digit year in a
// two-digit field is kept whole.
std::string PaddedYear(int32_t year, int32_t width) {
  const std::string digits = std::to_string(year);
  if (width == 4) return std::string(digits.size() < 4 ? 4 - digits.size() : 0, '0') + digits;
  if (digits.size() == 1 || digits.size() == 3) return "0" + digits;
  return digits;
}

std::string TwoDigits(int32_t n) {
  char text[16];
  std::snprintf(text, sizeof text, "%2d", static_cast<int>(n));
  std::string s = text;
  if (n >= 0 && n < 10) s[0] = '0';
  return s;
}

// The two-digit value of a month or day field; -1 while it shows its
// placeholder or does not start with two digits.
int32_t TwoDigitValue(const HEditTextField* f) {
  if (!f) return -1;
  const std::string t = f->GetText();
  if (t == f->GetPlaceholder() || t.size() < 2 || !std::isdigit(static_cast<unsigned char>(t[0])) ||
      !std::isdigit(static_cast<unsigned char>(t[1])))
    return -1;
  return (t[0] - '0') * 10 + (t[1] - '0');
}

}  // namespace

int32_t GetSystemDateFormat() { return g_systemDateFormat; }
void SetSystemDateFormat(int32_t format) { g_systemDateFormat = format >= 0 && format <= 5 ? format : 0; }

// ---------------------------------------------------------------- server

HDateEditTextServer::HDateEditTextServer(HFormatEditText* edit, int32_t minYear, int32_t maxYear, int32_t format)
    : m_minYear(minYear), m_maxYear(maxYear), m_format(format), m_edit(edit) {
  BuildFields(format);
}

void HDateEditTextServer::BuildFields(int32_t format) {
  const int32_t f = format > 5 ? GetSystemDateFormat() : format;
  m_month = new HEditTextField(2, "mm", false);
  m_month->SetValidator(new HIntValidator(1, 12));
  m_day = new HEditTextField(2, "dd", false);
  m_day->SetValidator(new HIntValidator(1, 31));
  m_separator1 = new HEditTextField(1, "/", true);
  m_separator2 = new HEditTextField(1, "/", true);
  const bool shortYear = f >= 3 && f <= 5;
  m_year = new HEditTextField(shortYear ? 2 : 4, shortYear ? "yy" : "yyyy", false);
  m_year->SetValidator(new HIntValidator(m_minYear, m_maxYear));
  HEditTextField* order[3];
  switch (f % 3) {
    case 1: order[0] = m_month, order[1] = m_day, order[2] = m_year; break;
    case 2: order[0] = m_day, order[1] = m_month, order[2] = m_year; break;
    default: order[0] = m_year, order[1] = m_month, order[2] = m_day; break;
  }
  HEditTextField* fields[] = {order[0], m_separator1, order[1], m_separator2, order[2]};
  for (int32_t i = 0; i < 5; ++i) m_edit->InsertField(fields[i], i);
}

void HDateEditTextServer::SetFormat(int32_t format) {
  if (format < 0 || format > 5) return;
  m_edit->RemoveAllFields();
  m_format = format;
  BuildFields(format);
}

int32_t HDateEditTextServer::GetYear() const {
  if (!m_year) return -1;
  const std::string t = m_year->GetText();
  if (t.empty() || t == m_year->GetPlaceholder()) return -1;
  for (char c : t)
    if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
  if (t.size() == 2) return 2000 + std::stoi(t);
  if (t.size() == 4) return std::stoi(t);
  return -1;
}

int32_t HDateEditTextServer::GetMonth() const { return TwoDigitValue(m_month); }
int32_t HDateEditTextServer::GetDay() const { return TwoDigitValue(m_day); }

int32_t HDateEditTextServer::DaysInMonth(int32_t year, int32_t month) {
  static const int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

bool HDateEditTextServer::IsValidDate() const {
  if (!IsComplete()) return false;
  const int32_t day = GetDay();
  return day >= 1 && day <= DaysInMonth(GetYear(), GetMonth());
}

bool HDateEditTextServer::IsEmpty() const {
  for (const HEditTextField* f : {m_year, m_month, m_day})
    if (f && f->GetText() != f->GetPlaceholder()) return false;
  return true;
}

void HDateEditTextServer::ClearDate() {
  for (HEditTextField* f : {m_year, m_month, m_day})
    if (f) f->SetText(f->GetPlaceholder().c_str());
}

void HDateEditTextServer::SetYearRange(int32_t minYear, int32_t maxYear) {
  if (minYear > maxYear) std::swap(minYear, maxYear);
  m_minYear = minYear;
  m_maxYear = maxYear;
  if (m_year) m_year->SetValidator(new HIntValidator(minYear, maxYear));
}

void HDateEditTextServer::SetYear(int32_t year) {
  if (!m_year) return;
  m_year->SetText(year < 0 ? "" : PaddedYear(year, m_year->GetLength()).c_str());
}

void HDateEditTextServer::SetMonth(int32_t month) {
  if (m_month) m_month->SetText(TwoDigits(month).c_str());
}

void HDateEditTextServer::SetDay(int32_t day) {
  if (m_day) m_day->SetText(TwoDigits(day).c_str());
}

// ------------------------------------------------------------- date text

HDateEditText::HDateEditText(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                             int32_t format)
    : HFormatEditText(parent, id, x, y, width, height), m_server(new HDateEditTextServer(this, 0, 9999, format)) {}

HDateEditText::~HDateEditText() { delete m_server; }

void HDateEditText::LoseFocus() {
  HWidget::LoseFocus();
  // A half-typed or impossible date stays selected for the user to see.
  SelectAllFields(!IsEmpty() && !IsValidDate());
  NotifyParentAsync(WN_FOCUS_LOST, 0, 0);
}

void HDateEditText::SetYMD(int32_t year, int32_t month, int32_t day) {
  m_server->SetYear(year);
  m_server->SetMonth(month);
  m_server->SetDay(day);
  RepaintWidget();
}

void HDateEditText::GetYMD(int32_t& year, int32_t& month, int32_t& day) const {
  year = m_server->GetYear();
  month = m_server->GetMonth();
  day = m_server->GetDay();
}

void HDateEditText::ClearDate() {
  m_server->ClearDate();
  RepaintWidget();
}

void HDateEditText::SetFormat(int32_t format) {
  if (format < 0 || format > 5) return;
  m_server->SetFormat(format);
  RepaintWidget();
}

void HDateEditText::SetYearRange(int32_t minYear, int32_t maxYear) {
  if (minYear == m_minYear && maxYear == m_maxYear) return;
  m_minYear = minYear;
  m_maxYear = maxYear;
  m_server->SetYearRange(minYear, maxYear);
}

// -------------------------------------------------------------- control

HDateEditCtrl::HDateEditCtrl(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                             int32_t format)
    : HPanelCtrl(parent, id, x, y, width, height), m_ownerId(AllocateDynamicObjectId()) {
  RegisterDynamicObject(m_ownerId, this);
  int32_t year = 0, month = 0, day = 0;
  GetCurrentYMD(year, month, day);
  m_firstYear = year - 9;
  m_lastYear = year + 90;
  CreateChildMailQueue(8);
  SetFocusable();
  const int32_t gap = HLayoutInfoFile::Instance().GetValue("DateEditText_CalendarBtn_Interval");
  m_text = new HDateEditText(this, kPartId, 0, 0, width - height - gap, height, format);
  m_text->SetTextAlign(0, 1);
  m_text->SetBorder(3, 1);
  HButton* button = HCtrlAbstractFactory::GetFactory(0)->CreateButton(this, kPartId, width - height, 0, height, height);
  if (const HImage* icon = HIconLib::Instance().GetIcon("IconCalendar_Normal", true)) {
    // Shrunk to the picture, staying in the bottom-right corner of its square.
    const int32_t w = std::min(height, icon->GetWidth()), h = std::min(height, icon->GetHeight());
    button->MoveBy(height - w, height - h);
    button->SetWidth(w);
    button->SetHeight(h);
    button->SetStateBitmapName(12, "RectGenerator_Pic");
    const char* const icons[] = {"IconCalendar_Normal", "IconCalendar_Disable", "IconCalendar_Float",
                                 "IconCalendar_Sink"};
    for (int32_t i = 0; i < 4; ++i)
      button->SetIcon(icons[i], static_cast<int16_t>((w - icon->GetWidth()) / 2), 0, i);
  }
  button->SetBorder(0, 1);
  button->SetFocusableFlag(false);
  for (int32_t corner = 0; corner < 4; ++corner) {
    button->SetEdgeVisible(corner, false);
    m_text->SetEdgeVisible(corner, false);
    SetEdgeVisible(corner, false);
  }
  SubscribeMail(MAIL_DATE_FORMAT, ANY_SENDER);
}

HDateEditCtrl::~HDateEditCtrl() {
  CloseCalendar();
  UnsubscribeMail(MAIL_DATE_FORMAT, ANY_SENDER);
  ReleaseDynamicObjectId(m_ownerId, this);
}

void HDateEditCtrl::OnMail(HMessage& record) {
  if (record.mailId == MAIL_POPUP_GONE) {
    if (record.data == reinterpret_cast<intptr_t>(m_calendar)) m_calendar = nullptr;
    return;
  }
  if (record.mailId != MAIL_DATE_FORMAT) {
    HWidget::OnMail(record);
    return;
  }
  // Every one of the six formats is honoured; anything else is the first.
  const int32_t format = record.data >= 0 && record.data <= 5 ? static_cast<int32_t>(record.data) : 0;
  int32_t year = 0, month = 0, day = 0;
  const bool keep = m_text->IsValidDate();
  m_text->GetYMD(year, month, day);
  m_text->SetFormat(format);
  if (keep) m_text->SetYMD(year, month, day);
}

void HDateEditCtrl::OnChildMail(HChildMessage& record) {
  switch (record.mailId) {
    case WN_TEXT_CHANGED:
    case WN_FOCUS_LOST:
    case WN_FOCUS_GAINED:
      NotifyParentAsync(record.mailId, 0, 0);
      return;
    case WN_CLICK:
      if (record.senderId == kPartId) OpenCalendar();
      return;
    case CALENDAR_MAIL_OUTSIDE:
      CloseCalendar();
      return;
    case CALENDAR_MAIL_CHOSEN:
      if (m_calendar) {
        SetDateValue(m_calendar->GetYear() << 16 | m_calendar->GetMonth() << 8 | m_calendar->GetDay());
        m_text->SetFocus();
        m_text->SelectAllFields(false);
        CloseCalendar();
        NotifyParentAsync(WN_TEXT_CHANGED, 0, 0);
      }
      return;
    default:
      if (record.mailId >= 4 && record.mailId <= 32) return;
      HObject::OnChildMail(record);
  }
}

void HDateEditCtrl::OnChildNotify(HChildMessage& record) {
  if ((record.mailId == 7 || record.mailId == 115) && record.senderId == kPartId) {
    m_text->SetFocus();
    m_text->SelectAllFields(true);
    return;
  }
  HWidget::OnChildNotify(record);
}

void HDateEditCtrl::OpenCalendar() {
  int32_t x = m_x + GetWidth() - 20, y = m_y + GetHeight();
  if (x + HCalendar::kWidth > 1368) x = 1368 - HCalendar::kWidth - 2;
  if (y + HCalendar::kHeight > 768) y = 768 - HCalendar::kHeight - 2;
  CloseCalendar();
  HGraphObject* layer = GetTopmostGraphObject();
  if (!layer) return;
  m_calendar = new HCalendar(layer, -1, x - layer->GetX(), y - layer->GetY(), m_firstYear, m_lastYear);
  if (m_yearRows != 0) m_calendar->SetYearListMaxRows(static_cast<int16_t>(m_yearRows));
  m_calendar->SetEdgeVisible(4, true);
  m_calendar->SetCornerRadiusX(10);
  m_calendar->SetCornerRadiusY(10);
  m_calendar->SetOwnerId(m_ownerId);
  int32_t year = 0, month = 0, day = 0;
  m_text->GetYMD(year, month, day);
  if (year != -1 && month != -1 && day != -1 && HDate::IsValidYMD(year, month, day)) {
    m_calendar->SetDate(year, month, day);
  } else {
    HDate today;
    GetCurrentDate(today);
    m_calendar->SetDate(today.GetYear(), today.GetMonth(), today.GetDay());
  }
  m_calendar->Show();
}

void HDateEditCtrl::CloseCalendar() {
  HCalendar* calendar = m_calendar;
  m_calendar = nullptr;
  delete calendar;
}

bool HDateEditCtrl::GetDateValue(int32_t& value) const {
  int32_t year = 0, month = 0, day = 0;
  m_text->GetYMD(year, month, day);
  if (year == -1 || month == -1 || day == -1) return false;
  value = year << 16 | month << 8 | day;
  return true;
}

bool HDateEditCtrl::GetDate(HDate& date) const {
  int32_t value = 0;
  if (!GetDateValue(value)) return false;
  return date.SetYMD(value >> 16, (value >> 8) & 0xff, value & 0xff);
}

void HDateEditCtrl::SetDateValue(int32_t value) {
  if (value <= 0) {
    ClearDate();
    return;
  }
  m_text->SetYMD(value >> 16, (value >> 8) & 0xff, value & 0xff);
}

void HDateEditCtrl::SetDate(const HDate& date) { m_text->SetYMD(date.GetYear(), date.GetMonth(), date.GetDay()); }

void HDateEditCtrl::SetToday() {
  HDate today;
  GetCurrentDate(today);
  SetDate(today);
}

void HDateEditCtrl::ClearDate() { m_text->ClearDate(); }

void HDateEditCtrl::SelectAll() { m_text->SelectAllFields(true); }

void HDateEditCtrl::SetFormat(int32_t format) { m_text->SetFormat(format >= 0 && format <= 5 ? format : 0); }

void HDateEditCtrl::SetYearRange(int32_t first, int32_t last) {
  m_firstYear = first;
  m_lastYear = last;
  if (first != m_text->GetMinYear() || last != m_text->GetMaxYear()) m_text->SetYearRange(first, last);
}

void HDateEditCtrl::SetCalendarYears(int32_t first, int32_t last) {
  m_firstYear = first;
  m_lastYear = last;
}
