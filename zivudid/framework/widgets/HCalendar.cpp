/*
 * Runs a pop-up month calendar around one selected date, m_date, from which the day grid and the
 * two boxes are brought up to date. Presses go through Pick and box changes through OnChildNotify;
 * both end in SetDate, which checks the date, rebuilds the grid and sets the boxes. The owner
 * hears of a choice or of a press outside by child mail that carries no date, so it has to read
 * the date from the calendar. Geometry for hit testing is in the parent's coordinates, while
 * painting is relative to the calendar's own corner.
 */
#include "zivudid/framework/widgets/HCalendar.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "graphics/src/HFontConfig.h"
#include "src/kernel/HInterrupt.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HDateEditCtrl.h"
#include "zivudid/framework/widgets/HScrollView.h"

namespace {

void UseCalendarFonts(HComboBox* box) {
  const HFontConfig& fonts = HFontConfig::Instance();
  box->SetFont(fonts.GetEnglishFont("Calendar"), fonts.GetChineseFont("Calendar"));
}

// Falls back to 0xFFFFFF when colour group 0 is not there, so the painting code needs no null
// test.
uint32_t CalendarRole(int32_t role) {
  const HColorGroup* g = HColorRoleLib::Instance().GetGroup(0);
  return g ? g->GetColor(role) : 0xFFFFFF;
}

}  // namespace

HCalendar::HCalendar(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t firstYear, int32_t lastYear)
    : HWidget(parent, id, x, y, kWidth, kHeight), m_factory(HCtrlAbstractFactory::GetFactory(0)) {
  // Today becomes the selected date here, but the grid keeps its zeroes until SetDate or
  // BuildMonthGrid runs.
  HDate today;
  GetCurrentDate(today);
  m_date = HDate::HDateYMD(today.GetYear(), today.GetMonth(), today.GetDay());
  CreateChildMailQueue(32);
  SetFocusable();
  SetBorder(3, 1);
  KeepTopmostLayerInFront();
  m_yearBox = m_factory->CreateComboBox(this, kYearBoxId, 152, 10, 146, 40);
  // The lower the calendar lies, the shorter the list: at m_y 300 it gets 716 - 300 = 416.
  m_yearBox->SetDropDownHeight(static_cast<int16_t>(716 - m_y));
  UseCalendarFonts(m_yearBox);
  m_monthBox = m_factory->CreateComboBox(this, kMonthBoxId, 2, 10, 146, 40);
  // Room for one row of default height per month.
  m_monthBox->SetDropDownHeight(
      static_cast<int16_t>(12 * HLayoutInfoFile::Instance().GetValue("MUF_DefaultListItemHeight")));
  m_monthBox->SetTextAlign(1, 1);
  UseCalendarFonts(m_monthBox);
  for (const char* m : {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"})
    m_monthBox->InsertItem(Translate(m), -1, 0, nullptr, 0);
  // Counts down with both ends included: 2020 to 2024 puts in five years, 2024 first. A year
  // outside the range is added later by SelectYear.
  for (int32_t year = lastYear; year >= firstYear; --year)
    m_yearBox->InsertItem(std::to_string(year).c_str(), -1, 0, nullptr, 0);
  HButton* ok = m_factory->CreateButton(this, kOkId, (kWidth - 70) / 2, kHeight - 50, 70, 40);
  ok->SetText(Translate("OK"));
}

HCalendar::~HCalendar() {
  // Owners are registered under dynamic ids: nothing is sent without one.
  HObject sender;
  // The pointer tells the owner which calendar is going. It should serve for comparison only,
  // since the object is already being destroyed.
  sender.SendMail(m_ownerId, MAIL_POPUP_GONE, 0, reinterpret_cast<intptr_t>(this));
}

int32_t HCalendar::FontHeight() const {
  const HFontDescriptor* f = const_cast<HCalendar*>(this)->GetFont();
  return f ? f->GetHeight() : 0;
}

// Six rows share what the year box and the header font leave of 290. With a box of 40 and a font
// of 20 that is 230 / 6 = 38; the remainder is dropped.
int32_t HCalendar::GetRowHeight() const { return (290 - m_yearBox->GetHeight() - FontHeight()) / 6; }

int32_t HCalendar::GetGridTop() const { return m_y + m_yearBox->GetHeight() + FontHeight() + 19; }

// Column 2 with m_x 0 has left 85 and right 126, just before the next column's left edge at 127.
HRect HCalendar::GetCellRect(int32_t row, int32_t column) const {
  const int32_t left = m_x + kColumnWidth * column + 1;
  const int32_t top = GetGridTop() + row * GetRowHeight();
  return HRect(left, top, left + kColumnWidth - 1, top + GetRowHeight() - 1);
}

bool HCalendar::IsOutsideMonth(int32_t row, int32_t column) const {
  const int32_t v = GetGridValue(row, column);
  // The numbers alone tell the months apart. The first row holds own days up to 6 and days of the
  // previous month from 22 up; the last two rows hold own days from 22 up and days of the next
  // month up to 13.
  return (row == 0 && v > 20) || (row >= 4 && v < 15);
}

void HCalendar::BuildMonthGrid() {
  const int32_t year = m_date.GetYear(), month = m_date.GetMonth();
  const HDate first = HDate::HDateYMD(year, month, 1);
  // Weekday 1 Monday .. 7 Sunday from the day number; a Sunday-first month
  // starts on the second row.
  const int32_t weekday = first.DayOfWeek();
  const int32_t start = weekday == 7 ? 7 : weekday;
  const int32_t days = HDateEditTextServer::DaysInMonth(year, month);
  const int32_t previous = month == 1 ? HDateEditTextServer::DaysInMonth(year - 1, 12)
                                      : HDateEditTextServer::DaysInMonth(year, month - 1);
  // A 31-day month starting on Wednesday after a 30-day month has start 3: cells 0 to 2 get 28,
  // 29, 30, cells 3 to 33 get 1 to 31, and cells 34 to 41 get 1 to 8. At most 7 + 31 = 38 cells
  // are used before the next month, so 42 suffice.
  for (int32_t k = 0; k < start; ++k) m_grid[k] = previous - (start - 1) + k;
  for (int32_t d = 1; d <= days; ++d) m_grid[start + d - 1] = d;
  for (int32_t k = start + days, next = 1; k < 42; ++k) m_grid[k] = next++;
}

void HCalendar::SetDate(int32_t year, int32_t month, int32_t day) {
  if (!HDate::IsValidYMD(year, month, day)) return;
  // The date must change before the boxes do: OnChildNotify takes from m_date the part the sending
  // box does not supply, and would otherwise mix old and new.
  m_date.SetYMD(year, month, day);
  BuildMonthGrid();
  // The boxes tell their selection back (notification 93), which lands here
  // again with the same date and stops once they show it.
  if (m_monthBox->GetCurSel() != month - 1) m_monthBox->SetCurSel(static_cast<int16_t>(month - 1));
  SelectYear(year);
  RepaintWidget();
}

void HCalendar::SelectYear(int32_t year) {
  const std::string text = std::to_string(year);
  int16_t index = m_yearBox->FindStringExact(text.c_str(), 0);
  if (index < 0) index = m_yearBox->InsertItem(text.c_str(), -1, 0, nullptr, 0);
  if (m_yearBox->GetCurSel() != index) m_yearBox->SetCurSel(index);
}

void HCalendar::SetYearListMaxRows(int16_t rows) { m_yearBox->SetDropDownMaxRows(rows); }

void HCalendar::NotifyOwner(int32_t mailId, uint16_t param, intptr_t data) {
  PostChildMailToOwner(m_ownerId, GetObjectId(), mailId, param, data);
}

void HCalendar::OnChildMail(HChildMessage& record) {
  if (record.mailId == WN_CLICK && record.senderId == kOkId) {
    NotifyOwner(CALENDAR_MAIL_CHOSEN, 0, 0);
    return;
  }
  // Child mails in this range end here, which includes 14 and 32, the codes the calendar itself
  // sends to its owner.
  if (record.mailId >= 4 && record.mailId <= 32) return;
  HObject::OnChildMail(record);
}

void HCalendar::OnChildNotify(HChildMessage& record) {
  if (record.mailId == COMBO_NOTIFY_SELECTION || record.mailId == WN_FOCUS_LOST) {
    int32_t year = GetYear(), month = GetMonth();
    if (record.senderId == kMonthBoxId) month = m_monthBox->GetCurSel() + 1;
    if (record.senderId == kYearBoxId) {
      // When focus leaves the year box its text counts, which may have been typed; on a selection
      // the list item counts. A null text keeps the current year.
      const char* text = record.mailId == WN_FOCUS_LOST ? m_yearBox->GetText()
                                                        : m_yearBox->GetItemText(m_yearBox->GetCurSel());
      year = text ? std::atoi(text) : year;
      if (record.mailId == WN_FOCUS_LOST) SelectYear(year);
    }
    // The day is cut to the length of the new month: from 31 January 2023, choosing February gives
    // the 28th. Without this SetDate would refuse the date.
    SetDate(year, month, std::min(GetDay(), HDateEditTextServer::DaysInMonth(year, month)));
    return;
  }
  HWidget::OnChildNotify(record);
}

void HCalendar::Pick(int32_t px, int32_t py) {
  if (px < m_x || px >= m_x + GetWidth() || py < m_y || py >= m_y + GetHeight()) {
    NotifyOwner(CALENDAR_MAIL_OUTSIDE, 0, 0);
    return;
  }
  // This limit is the line under the weekday letters, so presses on the boxes or letters pick no
  // day.
  if (py <= m_y + m_yearBox->GetHeight() + FontHeight() + 17) return;
  const int32_t h = GetRowHeight();
  if (h <= 0) return;
  const int32_t row = (py - GetGridTop()) / h, column = (px - GetGridLeft()) / kColumnWidth;
  // Seven columns take 294 pixels of the 300, so a press at the far right gives column 7 and is
  // dropped here.
  if (row < 0 || row > 5 || column < 0 || column > 6) return;
  int32_t year = GetYear(), month = GetMonth();
  // A greyed day also turns the page. In January 2024 the first cell is 31; row 0 steps to month
  // 0, which becomes December 2023.
  if (IsOutsideMonth(row, column)) {
    const int32_t step = row == 0 ? -1 : 1;
    month += step;
    if (month < 1) month = 12, --year;
    if (month > 12) month = 1, ++year;
  }
  SetDate(year, month, GetGridValue(row, column));
  // Uses the date SetDate accepted, not the local year, so the box matches m_date even if the date
  // was refused.
  m_yearBox->SetText(std::to_string(GetYear()).c_str());
}

void HCalendar::OnLButtonDown(HMessage& mail) {
  int16_t x = 0, y = 0;
  int32_t w = 0, h = 0;
  GetMouseInfo(x, y, w, h);
  Pick(x, y);
}

void HCalendar::OnLButtonExtra(HMessage& mail) { NotifyOwner(CALENDAR_MAIL_CHOSEN, 0, 0); }

void HCalendar::OnTouchDown(HMessage& mail) {
  if (mail.mailId == GM_TOUCH_EXTRA) {
    NotifyOwner(CALENDAR_MAIL_CHOSEN, 0, 0);
    return;
  }
  Pick(PointerX(mail), PointerY(mail));
}

void HCalendar::PaintWeekdayHeader(HPainter& painter, uint32_t colour) {
  const HFontDescriptor* f = GetFont();
  const int32_t w = f ? f->GetMaxCharWidth() : 0;
  const int32_t y = m_yearBox->GetHeight() + 15;
  painter.SetColor(colour);
  static const char kLetters[] = "SMTWTFS";
  for (int32_t i = 0; i < 7; ++i) {
    const char letter[2] = {kLetters[i], 0};
    painter.DrawChar(22 - w / 2 + kColumnWidth * i, y, letter);
  }
  // Lies at box height + font height + 17, the same limit Pick tests; the two must change
  // together.
  painter.DrawHLine(5, 295, y + FontHeight() + 2);
}

void HCalendar::PaintDays(HPainter& painter) {
  const HFontDescriptor* f = GetFont();
  const int32_t h = GetRowHeight();
  for (int32_t row = 0; row < 6; ++row) {
    for (int32_t column = 0; column < 7; ++column) {
      const int32_t v = GetGridValue(row, column);
      const int32_t left = kColumnWidth * column + 1;
      // GetGridTop includes m_y, which is taken off again because the painter draws relative to
      // the calendar.
      const int32_t top = GetGridTop() - m_y + row * h;
      const bool outside = IsOutsideMonth(row, column);
      uint32_t colour = CalendarRole(outside ? 167 : 166);
      // The outside test is needed because a number can stand in the grid twice, such as a 30 of
      // the previous month and the selected 30.
      if (!outside && v == GetDay()) {
        painter.SetColor(CalendarRole(164));
        painter.DrawRect(left, top, left + kColumnWidth - 2, top + h - 2);
        colour = CalendarRole(165);
      }
      const std::string text = std::to_string(v);
      int32_t x = 22 + kColumnWidth * column;
      if (text.size() > 1 && f) x -= f->GetCharExtent(text.c_str()).width;
      painter.SetColor(colour);
      painter.DrawTextEllipsis(x, top + (h - FontHeight()) / 2, GetTextAreaWidth(), text.c_str());
    }
  }
}
