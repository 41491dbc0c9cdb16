#pragma once
// The small dialogs in which the user types a measurement's value instead of
// placing calipers: heart rate, height and weight, a date (the last
// menstrual period, the expected ovulation), serum PSA and right atrial
// pressure. Each refuses what lies outside its limits with "Please input
// the legal data" and stays open; OK ends it only with a value it accepts.
#include <cstdint>

#include "zivudid/framework/widgets/HBaseDialog.h"

class HDateEditCtrl;
class HEditText;
class HLabel;

// The plain base of the other measurement input dialogs.
class HMeasMenuInputDlg : public HBaseDialog {
 public:
  using HBaseDialog::HBaseDialog;
  const char* GetClassName() const override { return "HMeasMenuInputDlg"; }
  virtual int32_t GetInputKind() const { return -1; }
};

// Where the layout puts the value dialogs, and their sizes, with the
// machine's own values where the layout has none.
struct HMeasInputDlgPlace {
  int32_t x, y, width, height;
  // kind: 0 heart rate, 1 height and weight, 2 dates, 3 RAP.
  static HMeasInputDlgPlace ForKind(int32_t kind);
};

class HHRInputDlg : public HMeasMenuInputDlg {
 public:
  static constexpr int32_t kMin = 30, kMax = 180;
  HHRInputDlg(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HHRInputDlg"; }
  void OnChildMail(HChildMessage& record) override;
  void OnOK() override;
  // The edit's text as an integer; -1 when it holds none.
  int32_t GetInt();
  HEditText* GetEdit() const { return m_edit; }

 private:
  HEditText* m_edit;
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
// ng/ml) and RAP (0.01 to 50 mmHg, "10.0" typed already).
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

class HRAPInputDlg : public HDecimalInputDlg {
 public:
  HRAPInputDlg(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HRAPInputDlg"; }
};
