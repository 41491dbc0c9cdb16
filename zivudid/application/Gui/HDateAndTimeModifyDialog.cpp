#include "zivudid/application/Gui/HDateAndTimeModifyDialog.h"

#include "src/kernel/HInterrupt.h"
#include "zivudid/application/Gui/HGuiObjectIds.h"
#include "zivudid/application/preset/HLocalePresetServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/Maintenance/HLogSysStat.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HDateEditCtrl.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HTimeEdit.h"

namespace {
constexpr uint16_t kFormatQuery = 24, kSetParam = 20;
constexpr int32_t kFormOkId = 0x8000, kFormCancelId = 0x8001;
}  // namespace

const char* HDateAndTimeModifyDialog::DateHint(int32_t format) {
  static const char* const kHints[] = {"( yyyy/mm/dd )", "( mm/dd/yyyy )", "( dd/mm/yyyy )",
                                       "( yy/mm/dd )",   "( mm/dd/yy )",   "( dd/mm/yy )"};
  return format >= 0 && format < 6 ? kHints[format] : "";
}

HDateAndTimeModifyDialog::HDateAndTimeModifyDialog()
    : HBaseDialog(-1, (GuiIds::kScreenWidth - kWidth) / 2, (GuiIds::kScreenHeight - kHeight) / 2, kWidth, kHeight,
                  GetDialogFactory(0)) {
  SetTitle(Translate("Date & Time"));
  BuildForm();
  // The dialog base takes presses of these ids as OK and Cancel.
  m_form.ok->SetObjectId(DIALOG_OK_ID);
  m_form.cancel->SetObjectId(DIALOG_CANCEL_ID);
  FillControls();
}

HDateAndTimeModifyDialog::~HDateAndTimeModifyDialog() {
  delete m_dateEdit;
  delete m_timeEdit;
}

void HDateAndTimeModifyDialog::BuildForm() {
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  // The toolkit has no focus order of its own: the focusable controls are
  // made in the order the focus walks them.
  m_form.dateBox = f->CreateGroupBox(this, DATETIME_DATE_BOX, 231, 40, 200, 23);
  m_form.timeBox = f->CreateGroupBox(this, DATETIME_TIME_BOX, 231, 90, 171, 23);
  m_form.ok = f->CreateButton(this, kFormOkId, 61, 140, 113, 38);
  m_form.ok->SetText(Translate("OK"));
  m_form.cancel = f->CreateButton(this, kFormCancelId, 278, 140, 113, 38);
  m_form.cancel->SetText(Translate("Cancel"));
  const struct {
    HLabel** label;
    int32_t id, x, y, width;
    const char* text;
  } labels[] = {
      {&m_form.dateLabel, DATETIME_DATE_LABEL, 20, 40, 91, Translate("System Date")},
      {&m_form.dateHint, DATETIME_DATE_HINT, 113, 40, 100, ""},
      {&m_form.timeLabel, DATETIME_TIME_LABEL, 20, 90, 91, Translate("System Time")},
      {&m_form.timeHint, DATETIME_TIME_HINT, 113, 90, 100, ""},
  };
  for (const auto& l : labels) {
    *l.label = f->CreateLabel(this, l.id, l.x, l.y, l.width, 23);
    (*l.label)->SetText(l.text);
  }
  for (HWidget* w : {static_cast<HWidget*>(m_form.dateBox), static_cast<HWidget*>(m_form.timeBox),
                     static_cast<HWidget*>(m_form.ok), static_cast<HWidget*>(m_form.cancel),
                     static_cast<HWidget*>(m_form.dateLabel), static_cast<HWidget*>(m_form.dateHint),
                     static_cast<HWidget*>(m_form.timeLabel), static_cast<HWidget*>(m_form.timeHint)})
    w->Show();
}

void HDateAndTimeModifyDialog::FillControls() {
  const auto dateFormat = static_cast<int32_t>(SendMail(LOCALE_STORE_ID, MAIL_LOCALE_DATE_FORMAT, kFormatQuery, 0));
  const auto timeFormat = static_cast<int32_t>(SendMail(LOCALE_STORE_ID, MAIL_LOCALE_TIME_FORMAT, kFormatQuery, 0));
  m_form.dateHint->SetText(DateHint(dateFormat));
  m_form.timeHint->SetText("( hh:mm:ss )");
  HDate today;
  GetCurrentDate(today);
  HTime now;
  GetCurrentTime(now);
  m_dateEdit = new HDateEditCtrl(m_form.dateBox, -1, 0, 0, m_form.dateBox->GetWidth(), m_form.dateBox->GetHeight(),
                                 dateFormat);
  m_dateEdit->SetYearRange(kFirstYear, kLastYear);
  m_dateEdit->SetDate(today);
  SetInitialFocus(m_dateEdit);
  m_dateEdit->Show();
  m_timeEdit = new HTimeEditCtrl(m_form.timeBox, -1, 0, 0, m_form.timeBox->GetWidth(), m_form.timeBox->GetHeight(),
                                 timeFormat);
  m_timeEdit->SetTime(now);
  m_timeEdit->Show();
}

void HDateAndTimeModifyDialog::OnOK() {
  HDateTime before = CurrentDateTime();
  HDateTime wanted = before;
  HDate date;
  if (m_dateEdit->GetDate(date) && date.IsValid()) wanted.date = date;
  int32_t ms = 0;
  if (m_timeEdit->GetTimeMs(ms) && HTime(ms).IsValid()) wanted.time = HTime(ms);
  SetClockKeepingRunTime(*this, wanted);
  HBaseDialog::OnOK();
}

void SetClockKeepingRunTime(HObject& sender, const HDateTime& wanted) {
  const HDateTime before = CurrentDateTime();
  HDateTime set = wanted;
  sender.SendMail(SYSTEM_TIMER_ID, CLOCK_MAIL_SET_DATE_TIME, kSetParam, reinterpret_cast<intptr_t>(&set));
  if (wanted != before)
    HLogSysStat::ShiftStartTime(before.date.DaysBetween(wanted.date),
                                (wanted.time.Milliseconds() - before.time.Milliseconds()) / 1000);
}
