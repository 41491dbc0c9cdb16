#pragma once
// The small composite inputs of the patient screens: the animal's sex and
// species lists, and the age as a number with its unit (years, months or
// days), which can also be computed from a birth date. An empty input
// answers "no value" (-1).
#include <cstdint>
#include <string>

#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HEditBox.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

class HEditText;
class HEditCtrlVerifier;

// Age units of the unit table.
constexpr int32_t kAgeUnitDays = 21000, kAgeUnitMonths = 21002, kAgeUnitYears = 21003;

// The rows are the sex codes 0 to 4 of the patient record.
class HGenderComboBox : public HComboBox {
 public:
  static constexpr int32_t kRowCount = 5;
  HGenderComboBox(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HGenderComboBox"; }
};

// The rows are the species codes 0 to 5 of the patient record.
class HVetSpeciesComboBox : public HComboBox {
 public:
  static constexpr int32_t kRowCount = 6;
  HVetSpeciesComboBox(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HVetSpeciesComboBox"; }
};

class HAgeInputPanel : public HPanelCtrl {
 public:
  static constexpr int32_t kValueId = 0x7000, kUnitId = 0x7001;
  // emptyIsValid: what GetAge answers for an empty value.
  HAgeInputPanel(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, bool emptyIsValid);
  ~HAgeInputPanel() override;
  const char* GetClassName() const override { return "HAgeInputPanel"; }
  void OnChildMail(HChildMessage& record) override;
  void TakeFocus(int32_t code) override;
  void SetEnabled(bool enabled) override;

  // Value -1 and years first; an empty value answers the empty flag, a
  // value its unit's check refuses false.
  bool GetAge(int32_t& value, int32_t& unit);
  // A value outside 1..999, or above 150 years, clears the input.
  void SetAge(int32_t value, int32_t unit);
  // The age computed from a packed birth date (year << 16 | month << 8 |
  // day) in the unit that suits it; nothing shown when use is false or the
  // date is not a calendar date.
  void SetBirthDate(int32_t packedDate, bool use);
  bool IsValid();
  HEditText* GetValueEdit() const { return m_value; }
  HComboBox* GetUnitList() const { return m_unit; }

  static int32_t UnitOfEntry(int32_t entry);
  static int32_t EntryOfUnit(int32_t unit);

 private:
  void SetUnit(int32_t unit);
  void Recompute(int32_t unit);

  HEditText* m_value;
  HComboBox* m_unit;
  int32_t m_birthDay = 0;  // day number of the birth date; 0 none
  bool m_emptyIsValid;
};

// The age at today of a packed birth date in the unit that suits it; false
// for no date or one after today.
bool AgeFromBirthDate(int32_t packedDate, HDate today, int32_t& value, int32_t& unit);

class HLabel;

// Length and weight units of the unit table.
constexpr int32_t kUnitCm = 3001, kUnitInch = 3003, kUnitFoot = 3004, kUnitKg = 8000, kUnitLbs = 8003;
// The largest height or weight the inputs take, in their unit.
constexpr float kBodyValueLimit = 999.901f;

// A height entered in one system of units; answers centimetres. Child mails
// 16 to 18 of the edits go on to the parent under the control's own id.
class HHeightControl : public HPanelCtrl {
 public:
  HHeightControl(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, bool emptyIsValid);
  using HPanelCtrl::SetHeight;
  virtual void SetHeight(float value, int32_t unit) = 0;
  // Value -1 for an empty input, which answers the empty flag.
  virtual bool GetHeight(float& value, int32_t& unit) = 0;
  void SetHighlight(bool on) override = 0;
  virtual bool IsValid() = 0;
  bool Validate();
  virtual HEditText* GetEdit() = 0;
  void OnChildMail(HChildMessage& record) override;
  void TakeFocus(int32_t code) override;

 protected:
  bool m_emptyIsValid;
};

class HMetricHeightControl : public HHeightControl {
 public:
  HMetricHeightControl(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                       bool emptyIsValid);
  const char* GetClassName() const override { return "HMetricHeightControl"; }
  void SetHeight(float value, int32_t unit) override;
  bool GetHeight(float& value, int32_t& unit) override;
  void SetHighlight(bool on) override;
  bool IsValid() override;
  HEditText* GetEdit() override { return m_value; }
  void SetEnabled(bool enabled) override;

 private:
  HEditText* m_value;
};

class HBritishHeightControl : public HHeightControl {
 public:
  HBritishHeightControl(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                        bool emptyIsValid);
  const char* GetClassName() const override { return "HBritishHeightControl"; }
  void SetHeight(float value, int32_t unit) override;
  bool GetHeight(float& value, int32_t& unit) override;
  void SetHighlight(bool on) override;
  bool IsValid() override;
  HEditText* GetEdit() override { return m_feet; }
  HEditText* GetInchEdit() const { return m_inches; }
  void SetEnabled(bool enabled) override;

 private:
  HEditText* m_feet;
  HEditText* m_inches;
};

// A weight in the control's unit (kg at first); a change of unit converts
// what is shown.
class HWeightControl : public HPanelCtrl {
 public:
  HWeightControl(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, bool emptyIsValid);
  const char* GetClassName() const override { return "HWeightControl"; }
  virtual void SetUnit(int32_t unit);
  virtual void SetWeight(float value, int32_t unit);
  virtual bool GetWeight(float& value, int32_t& unit);
  void SetHighlight(bool on) override;
  virtual HEditText* GetEdit() { return m_value; }
  bool IsValid();
  int32_t GetUnit() const { return m_unit; }
  void OnChildMail(HChildMessage& record) override;
  void TakeFocus(int32_t code) override;
  void SetEnabled(bool enabled) override;

 private:
  HEditText* m_value;
  int32_t m_unit = kUnitKg;
  bool m_emptyIsValid;
  HLabel* m_unitLabel;
};

// A number with its unit's name after it (unit 0: no name).
class HValueInputPanel : public HPanelCtrl {
 public:
  // editWidth 0: half the panel.
  HValueInputPanel(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                   bool emptyIsValid, int32_t editWidth, int32_t unit);
  const char* GetClassName() const override { return "HValueInputPanel"; }
  bool GetValue(float& value, int32_t& unit);
  void SetIntValue(int32_t value, int32_t unit);
  void SetFloatValue(float value, int32_t unit);
  void SetUnit(int32_t unit);
  int32_t GetUnit() const { return m_unit; }
  void SetVerifier(HEditCtrlVerifier* check);
  void SelectAll();
  HEditText* GetEdit() const { return m_value; }
  HLabel* GetUnitLabel() const { return m_unitLabel; }
  void OnChildMail(HChildMessage& record) override;
  void TakeFocus(int32_t code) override;
  void SetEnabled(bool enabled) override;

 private:
  bool m_emptyIsValid;
  int32_t m_unit = 0;
  HEditText* m_value;
  HLabel* m_unitLabel;
};

// A multi-line comment whose text leaves it with CR LF line ends, as the
// archive and the DICOM side keep it; what is shown has none. A line end
// takes two characters of the limit.
class HExtEditBox : public HEditBox {
 public:
  HExtEditBox(HObject* parent, int32_t id) : HEditBox(parent, id) {}
  const char* GetClassName() const override { return "HExtEditBox"; }
  void SetText(const char* text) override;
  const char* GetText() override;
  // Refused once the text, line ends counted twice, would pass the limit.
  void InsertText(const char* text) override;

 private:
  std::string m_stored;
};
