#pragma once
// The small modal dialog in which the user sets the system date and time.
// OK hands the entered date and time to the system clock (an unreadable entry
// keeps today's value of that part) and moves the running-time statistics'
// start by the change, so that setting the clock is not counted as running.
#include <cstdint>

#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/widgets/HBaseDialog.h"

class HButton;
class HDateEditCtrl;
class HGroupBox;
class HLabel;
class HTimeEditCtrl;

// Sets the system clock to the wanted date and time (sent by the sender) and
// moves the running-time statistics' start by the same change.
void SetClockKeepingRunTime(HObject& sender, const HDateTime& wanted);

enum HDateAndTimeIds : int32_t {
  DATETIME_DATE_LABEL = 0x8002,
  DATETIME_DATE_HINT = 0x8003,
  DATETIME_TIME_LABEL = 0x8004,
  DATETIME_TIME_HINT = 0x8005,
  DATETIME_DATE_BOX = 0x8006,
  DATETIME_TIME_BOX = 0x8007,
};

class HDateAndTimeModifyDialog : public HBaseDialog {
 public:
  static constexpr int32_t kWidth = 451, kHeight = 198;
  static constexpr int32_t kFirstYear = 2010, kLastYear = 2060;

  // The controls the form built; the dialog owns them as its children.
  struct Form {
    HButton* ok = nullptr;
    HButton* cancel = nullptr;
    HLabel* dateLabel = nullptr;
    HLabel* dateHint = nullptr;
    HLabel* timeLabel = nullptr;
    HLabel* timeHint = nullptr;
    HGroupBox* dateBox = nullptr;
    HGroupBox* timeBox = nullptr;
  };

  HDateAndTimeModifyDialog();
  ~HDateAndTimeModifyDialog() override;
  const char* GetClassName() const override { return "HDateAndTimeModifyDialog"; }
  void OnOK() override;

  // The hint of a date format code; empty for an unknown code.
  static const char* DateHint(int32_t format);

  const Form& GetForm() const { return m_form; }
  HDateEditCtrl* GetDateEdit() const { return m_dateEdit; }
  HTimeEditCtrl* GetTimeEdit() const { return m_timeEdit; }

 private:
  void BuildForm();
  void FillControls();

  Form m_form;
  HDateEditCtrl* m_dateEdit = nullptr;
  HTimeEditCtrl* m_timeEdit = nullptr;
};
