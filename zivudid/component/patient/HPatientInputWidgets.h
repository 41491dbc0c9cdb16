#pragma once
// The small composite inputs of the patient screens: the animal's sex and
// species lists, and the age as a number with its unit (years, months or
// days), which can also be computed from a birth date. An empty input
// answers "no value" (-1).
#include <cstdint>

#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

class HEditText;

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
