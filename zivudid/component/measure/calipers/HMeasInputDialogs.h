#pragma once
// The small dialogs in which the user types a measurement's value instead of
// placing calipers: heart rate, height and weight, a date (the last
// menstrual period, the expected ovulation), serum PSA and right atrial
// pressure. Each refuses what lies outside its limits and stays open; OK
// ends it only with a value it accepts.
#include <cstdint>

#include "zivudid/framework/widgets/HBaseDialog.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HEditText.h"

class HDateEditCtrl;
class HGroupBox;
class HLabel;

// The plain base of the other measurement input dialogs.
class HMeasMenuInputDlg : public HBaseDialog {
 public:
  using HBaseDialog::HBaseDialog;
  const char* GetClassName() const override { return "HMeasMenuInputDlg"; }
  // The value entered, once the dialog has ended with OK; -1 for none.
  virtual int32_t GetValue() { return -1; }
};

// Where the layout puts the value dialogs, and their sizes, with the
// machine's own values where the layout has none.
struct HMeasInputDlgPlace {
  int32_t x, y, width, height;
  // kind: 0 heart rate, 1 height and weight, 2 dates, 3 RAP.
  static HMeasInputDlgPlace ForKind(int32_t kind);
  // The heart-rate and RAP dialogs: a little left of and above the middle
  // of the screen, in the size given.
  static HMeasInputDlgPlace Centred(int32_t width, int32_t height);
};

class HHRMenuInputDlg : public HMeasMenuInputDlg {
 public:
  static constexpr int32_t kMin = 30, kMax = 180;
  static constexpr int32_t kWidth = 323, kHeight = 183;
  HHRMenuInputDlg(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HHRMenuInputDlg"; }
  void OnChildMail(HChildMessage& record) override;
  void OnOK() override;
  // The rate confirmed by OK; 0 until then.
  int32_t GetValue() override { return m_value; }
  HEditText* GetEdit() const { return m_edit; }
  // Where the pointer goes: the middle of OK.
  void GetOkCentre(int32_t& x, int32_t& y) const;

 private:
  HEditText* m_edit;
  int32_t m_value = 0;
};

// The heart rate a ruler asks for, 30 to 180 bpm, at the layout's place.
class HHRInputDlg : public HMeasMenuInputDlg {
 public:
  static constexpr int32_t kMin = 30, kMax = 180;
  HHRInputDlg(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HHRInputDlg"; }
  void OnChildMail(HChildMessage& record) override;
  void OnOK() override;
  // The rate confirmed by OK; 0 until then.
  int32_t GetValue() override { return m_value; }
  HEditText* GetEdit() const { return m_edit; }

 private:
  HEditText* m_edit;
  int32_t m_value = 0;
};

class HHeightWeightDlg : public HMeasMenuInputDlg {
 public:
  static constexpr int32_t kWeightUpDownId = 0x4002;
  HHeightWeightDlg(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HHeightWeightDlg"; }
  void OnChildMail(HChildMessage& record) override;
  void OnOK() override;
  // Height in cm and weight in kg; false when either is no number.
  bool GetHeightWeight(float& height, float& weight);
  HEditText* GetHeightEdit() const { return m_height; }
  HEditText* GetWeightEdit() const { return m_weight; }

 private:
  HEditText* m_height;
  HEditText* m_weight;
};

// A date typed in the measurement presets' date format; year, month and
// day stay -1 until a date is confirmed.
class HInputDateDlg : public HMeasMenuInputDlg {
 public:
  HInputDateDlg(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, const char* title);
  const char* GetClassName() const override { return "HInputDateDlg"; }
  void OnOK() override;
  void GetDate(int32_t& year, int32_t& month, int32_t& day) const {
    year = m_year;
    month = m_month;
    day = m_day;
  }
  HDateEditCtrl* GetDateEdit() const { return m_date; }

 protected:
  // Whether the pregnancy the packed date gives is one to accept.
  virtual bool IsAcceptedDate(int32_t packed) const = 0;

 private:
  HDateEditCtrl* m_date;
  int32_t m_year = -1, m_month = -1, m_day = -1;
};

// The last menstrual period: a gestational age above 0 and within the
// current species' gestation.
class HLmpInputDlg : public HInputDateDlg {
 public:
  HLmpInputDlg(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HLmpInputDlg"; }

 protected:
  bool IsAcceptedDate(int32_t packed) const override;
};

// The expected ovulation: as the LMP's rule, and more than 14 days of
// pregnancy.
class HBbtInputDlg : public HInputDateDlg {
 public:
  HBbtInputDlg(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HBbtInputDlg"; }

 protected:
  bool IsAcceptedDate(int32_t packed) const override;
};

// One decimal value with its unit after the edit: serum PSA (0.01 to 100
// ng/ml).
class HDecimalInputDlg : public HMeasMenuInputDlg {
 public:
  const char* GetClassName() const override { return "HDecimalInputDlg"; }
  void OnOK() override;
  // The edit's text as a float; -1 when it holds none.
  float GetFloat();
  HEditText* GetEdit() const { return m_edit; }

 protected:
  struct Layout {
    const char* title;
    const char* unit;
    float min, max;  // the maximum exclusive
    int32_t editGap, editRoom, unitRight, titleX;
  };
  HDecimalInputDlg(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                   const Layout& layout);
  HEditText* m_edit;
};

class HPSAInputDlg : public HDecimalInputDlg {
 public:
  HPSAInputDlg(HObject* parent, int32_t id);
  const char* GetClassName() const override { return "HPSAInputDlg"; }
};

// The right atrial pressure a ruler asks for: 0.01 to 50 mmHg, starting
// from 10.0 with the caret after it.
class HRAPInputDlg : public HDecimalInputDlg {
 public:
  HRAPInputDlg(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HRAPInputDlg"; }
};

// The custom pressure's edit: Enter confirms the dialog it lies in.
class HRAPEditText : public HEditText {
 public:
  // The notification Enter sends up to the dialog.
  static constexpr int32_t kEnterNotice = 61;
  using HEditText::HEditText;
  const char* GetClassName() const override { return "HRAPEditText"; }
  void OnKey(HMessage& key) override;
};

// The fifth choice: a radio button that carries the edit of a typed
// pressure and its unit; keys typed while it has the focus go to the edit.
class HRAPRadioButton : public HRadioButton {
 public:
  static constexpr int32_t kMin = 0, kMax = 50;
  HRAPRadioButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HRAPRadioButton"; }
  HRAPEditText* GetEdit() const { return m_edit; }

 private:
  HRAPEditText* m_edit;
};

// The right atrial pressure: 0, 5, 10 or 15 mmHg, or a typed 0 to 50.
class HRAPMenuInputDlg : public HMeasMenuInputDlg {
 public:
  static constexpr int32_t kWidth = 323, kHeight = 341;
  // What the caller asks for; the layout sets the size above.
  static constexpr int32_t kAskedWidth = 350, kAskedHeight = 300;
  static constexpr int32_t kGroupId = 32770, kCustomId = 32775;
  static constexpr int32_t kChoices = 5;

  HRAPMenuInputDlg(HObject* parent, int32_t x, int32_t y, int32_t width, int32_t height, int32_t initial);
  const char* GetClassName() const override { return "HRAPMenuInputDlg"; }
  void OnBroadcast(HMessage& record) override;
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  void OnOK() override;
  void OnCancel() override;
  // The pressure in mmHg; -1 for none or after Cancel.
  int32_t GetValue() override { return m_value; }

  // The checked position, 1 to 5; 0 when none is.
  int32_t GetChecked() const;
  // The position a step of n from position c lands on (forward or back).
  static int32_t StepPosition(int32_t c, int32_t n, bool forward);
  HGroupBox* GetGroup() const { return m_group; }
  HRadioButton* GetChoice(int32_t position) const { return m_choices[position - 1]; }
  HRAPRadioButton* GetCustom() const { return m_custom; }

 private:
  void Choose(int32_t position);
  void Check(int32_t position);

  HGroupBox* m_group;
  HRadioButton* m_choices[kChoices];
  HRAPRadioButton* m_custom;
  int32_t m_value;
};

// The measurement's value dialogs where they open: a little left of and
// above the middle of the screen. The RAP dialog opens on the pressure given
// (-1 for none).
HHRMenuInputDlg* CreateHRInputDialog(HObject* parent);
HRAPMenuInputDlg* CreateRAPInputDialog(HObject* parent, int32_t initial);
