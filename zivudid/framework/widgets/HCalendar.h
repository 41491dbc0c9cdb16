#pragma once
// The month calendar the date entry pops up: a month box and a year box on
// top, the weekday letters (the week starts on Sunday), a 6 x 7 grid of day
// numbers and an "OK" button. Picking a day moves the selected date; "OK"
// or a double click hands the date to the owner (child mail 32); a press
// outside asks the owner to close it (child mail 14).
#include <cstdint>

#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/widgets/HWidget.h"

class HComboBox;
class HCtrlAbstractFactory;
class HPainter;

enum HCalendarMail : int32_t {
  CALENDAR_MAIL_OUTSIDE = 14,
  CALENDAR_MAIL_CHOSEN = 32,
};

class HCalendar : public HWidget {
 public:
  static constexpr int32_t kWidth = 300, kHeight = 350, kColumnWidth = 42;
  static constexpr int32_t kMonthBoxId = 0x4000, kYearBoxId = 0x4001, kOkId = 0x8000;
  HCalendar(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t firstYear, int32_t lastYear);
  // Tells the owner that it is gone (mail 88 with the calendar), which may
  // happen with the layer it lies in.
  ~HCalendar() override;
  const char* GetClassName() const override { return "HCalendar"; }
  int32_t GetKind() const override { return 20; }
  void OnChildMail(HChildMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  // A shown calendar takes every press on the screen: presses outside it
  // are how it learns that the user left it.
  bool HitTest(const HMessage& mail) override { return IsShown(); }
  void OnLButtonDown(HMessage& mail) override;
  void OnLButtonExtra(HMessage& mail) override;
  void OnTouchDown(HMessage& mail) override;
  int32_t GetDrawState() override { return 0; }

  // An impossible date is ignored.
  void SetDate(int32_t year, int32_t month, int32_t day);
  void SelectYear(int32_t year);
  int32_t GetYear() const { return m_date.GetYear(); }
  int32_t GetMonth() const { return m_date.GetMonth(); }
  int32_t GetDay() const { return m_date.GetDay(); }
  void SetYearListMaxRows(int16_t rows);
  void SetOwnerId(int32_t id) { m_ownerId = id; }
  HComboBox* GetMonthBox() const { return m_monthBox; }
  HComboBox* GetYearBox() const { return m_yearBox; }
  int32_t GetGridValue(int32_t row, int32_t column) const { return m_grid[row * 7 + column]; }
  bool IsOutsideMonth(int32_t row, int32_t column) const;
  int32_t GetGridLeft() const { return m_x + 1; }
  int32_t GetGridTop() const;
  int32_t GetRowHeight() const;
  HRect GetCellRect(int32_t row, int32_t column) const;
  void BuildMonthGrid();
  void PaintWeekdayHeader(HPainter& painter, uint32_t colour);
  void PaintDays(HPainter& painter);

 private:
  void Pick(int32_t x, int32_t y);
  void NotifyOwner(int32_t mailId, uint16_t param, intptr_t data);
  int32_t FontHeight() const;

  int32_t m_ownerId = 0;
  HDate m_date;
  int32_t m_grid[42] = {};
  HCtrlAbstractFactory* m_factory;
  HComboBox* m_yearBox;
  HComboBox* m_monthBox;
};
