#pragma once
// The date entry of the patient, report, archive and settings screens: a
// formatted date text with year, month and day fields in the order of one of
// six date formats, and a square calendar button at its right end. The date
// is read and written as year << 16 | month << 8 | day or as an HDate; the
// control follows the system date format when it changes (mail 90).
#include <cstdint>

#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/widgets/HFormatEditText.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

class HCalendar;
class HEditTextField;

constexpr int32_t MAIL_DATE_FORMAT = 90;

// Formats 0 y/m/d, 1 m/d/y, 2 d/m/y with four-digit years; 3, 4 and 5 the
// same orders with two-digit years; above 5 the system date format.
int32_t GetSystemDateFormat();
void SetSystemDateFormat(int32_t format);

class HDateEditTextServer {
 public:
  HDateEditTextServer(HFormatEditText* edit, int32_t minYear, int32_t maxYear, int32_t format);
  virtual ~HDateEditTextServer() = default;
  HDateEditTextServer(const HDateEditTextServer&) = delete;
  HDateEditTextServer& operator=(const HDateEditTextServer&) = delete;

  void BuildFields(int32_t format);
  void SetFormat(int32_t format);
  int32_t GetFormat() const { return m_format; }
  // -1 while a field shows its placeholder or holds no number.
  int32_t GetYear() const;
  int32_t GetMonth() const;
  int32_t GetDay() const;
  bool IsComplete() const { return GetYear() != -1 && GetMonth() != -1 && GetDay() != -1; }
  bool IsValidDate() const;
  bool IsEmpty() const;
  void ClearDate();
  void SetYearRange(int32_t minYear, int32_t maxYear);
  void SetYear(int32_t year);
  void SetMonth(int32_t month);
  void SetDay(int32_t day);
  HEditTextField* GetYearField() const { return m_year; }
  HEditTextField* GetMonthField() const { return m_month; }
  HEditTextField* GetDayField() const { return m_day; }
  static int32_t DaysInMonth(int32_t year, int32_t month);

 private:
  int32_t m_minYear, m_maxYear, m_format;
  HFormatEditText* m_edit;
  HEditTextField* m_year = nullptr;  // owned by the edit once inserted
  HEditTextField* m_month = nullptr;
  HEditTextField* m_day = nullptr;
  HEditTextField* m_separator1 = nullptr;
  HEditTextField* m_separator2 = nullptr;
};

class HDateEditText : public HFormatEditText {
 public:
  HDateEditText(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, int32_t format);
  ~HDateEditText() override;
  const char* GetClassName() const override { return "HDateEditText"; }
  void LoseFocus() override;
  void SetYMD(int32_t year, int32_t month, int32_t day);
  void GetYMD(int32_t& year, int32_t& month, int32_t& day) const;
  bool IsValidDate() const { return m_server->IsValidDate(); }
  bool IsEmpty() const { return m_server->IsEmpty(); }
  void ClearDate();
  // Formats 0 to 5; the fields come back showing their placeholders.
  void SetFormat(int32_t format);
  int32_t GetFormat() const { return m_server->GetFormat(); }
  void SetYearRange(int32_t minYear, int32_t maxYear);
  int32_t GetMinYear() const { return m_minYear; }
  int32_t GetMaxYear() const { return m_maxYear; }
  int32_t GetYearFieldIndex() const { return GetFieldIndex(m_server->GetYearField()); }
  int32_t GetMonthFieldIndex() const { return GetFieldIndex(m_server->GetMonthField()); }
  int32_t GetDayFieldIndex() const { return GetFieldIndex(m_server->GetDayField()); }
  HDateEditTextServer* GetServer() const { return m_server; }

 private:
  HDateEditTextServer* m_server;
  int32_t m_minYear = 0;
  int32_t m_maxYear = 9999;
};

class HDateEditCtrl : public HPanelCtrl {
 public:
  static constexpr int32_t kPartId = 0x8000;
  HDateEditCtrl(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, int32_t format);
  ~HDateEditCtrl() override;
  const char* GetClassName() const override { return "HDateEditCtrl"; }
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;

  bool GetDateValue(int32_t& value) const;
  bool GetDate(HDate& date) const;
  void SetDateValue(int32_t value);
  void SetDate(const HDate& date);
  void SetToday();
  void ClearDate();
  bool IsEmpty() const { return m_text->IsEmpty(); }
  void SelectAll();
  void SetFormat(int32_t format);
  void SetYearRange(int32_t first, int32_t last);
  void SetCalendarYears(int32_t first, int32_t last);
  void SetYearListRows(int32_t rows) { m_yearRows = rows; }
  int32_t GetFirstYear() const { return m_firstYear; }
  int32_t GetLastYear() const { return m_lastYear; }
  HDateEditText* GetDateText() const { return m_text; }
  int32_t GetOwnerId() const { return m_ownerId; }
  void OpenCalendar();
  HCalendar* GetCalendar() const { return m_calendar; }

 private:
  void CloseCalendar();
  HDateEditText* m_text;
  HCalendar* m_calendar = nullptr;
  int32_t m_ownerId;
  int32_t m_firstYear;
  int32_t m_lastYear;
  int32_t m_yearRows = 0;
};
