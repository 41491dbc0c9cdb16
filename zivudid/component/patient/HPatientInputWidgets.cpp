#include "zivudid/component/patient/HPatientInputWidgets.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "src/kernel/HInterrupt.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HEditCtrlVerifier.h"
#include "zivudid/framework/widgets/HEditText.h"

namespace {
constexpr int16_t kDropDownHeight = 60;

void FillRows(HComboBox* box, const char* const* rows, size_t count) {
  for (size_t i = 0; i < count; ++i) box->InsertItem(Translate(rows[i]), -1, static_cast<int32_t>(i), nullptr, 0);
  box->SetDropDownHeight(kDropDownHeight);
}

// The packed date as a day number; 0 when it is no calendar date.
int32_t DayOfPacked(int32_t packed) {
  if (packed <= 0) return 0;
  const int32_t year = packed >> 16, month = (packed >> 8) & 0xFF, day = packed & 0xFF;
  if (!HDate::IsValidYMD(year, month, day)) return 0;
  return HDate::HDateYMD(year, month, day).DayNumber();
}

int32_t DaysPerUnit(int32_t unit) {
  if (unit == kAgeUnitYears) return 365;
  if (unit == kAgeUnitMonths) return 30;
  return 1;
}

HDate Today() {
  HDate today;
  GetCurrentDate(today);
  return today;
}
}  // namespace

HGenderComboBox::HGenderComboBox(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HComboBox(parent, id, x, y, width, height) {
  static const char* const kRows[kRowCount] = {"Male_Vet", "Female_Vet", "Male_Vet_neutered", "Female_Vet_neutered",
                                               "Unknown"};
  FillRows(this, kRows, std::size(kRows));
  SetCurSel(2);
}

HVetSpeciesComboBox::HVetSpeciesComboBox(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                         int32_t height)
    : HComboBox(parent, id, x, y, width, height) {
  static const char* const kRows[kRowCount] = {"Dog", "Cat", "Equine", "Bovine", "Ovine", "Other"};
  FillRows(this, kRows, std::size(kRows));
}

bool AgeFromBirthDate(int32_t packedDate, HDate today, int32_t& value, int32_t& unit) {
  const int32_t birth = DayOfPacked(packedDate);
  if (birth == 0 || today.IsNull()) return false;
  const int32_t days = today.DayNumber() - birth;
  if (days < 0) return false;
  unit = days >= 365 ? kAgeUnitYears : days > 29 ? kAgeUnitMonths : kAgeUnitDays;
  value = days / DaysPerUnit(unit);
  return true;
}

HAgeInputPanel::HAgeInputPanel(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                               bool emptyIsValid)
    : HPanelCtrl(parent, id, x, y, width, height), m_emptyIsValid(emptyIsValid) {
  const int32_t half = width / 2 - 5;
  m_value = new HEditText(this, kValueId, 0, 0, half, height);
  m_value->SetMaxLength(3);
  m_value->Show();
  m_unit = new HComboBox(this, kUnitId, half, 0, width / 2 + 5, height);
  static const char* const kRows[] = {"Years", "Months", "Days"};
  FillRows(m_unit, kRows, std::size(kRows));
  m_unit->Show();
  SetFocusable();
  CreateChildMailQueue(8);
  Recompute(kAgeUnitYears);
}

HAgeInputPanel::~HAgeInputPanel() = default;

int32_t HAgeInputPanel::UnitOfEntry(int32_t entry) {
  return entry == 1 ? kAgeUnitMonths : entry == 2 ? kAgeUnitDays : kAgeUnitYears;
}
int32_t HAgeInputPanel::EntryOfUnit(int32_t unit) {
  return unit == kAgeUnitDays ? 2 : unit == kAgeUnitMonths ? 1 : 0;
}

void HAgeInputPanel::SetUnit(int32_t unit) {
  m_unit->SetCurSel(static_cast<int16_t>(EntryOfUnit(unit)));
  // Days below 150 years, months up to 1800, years up to 150.
  int32_t bound = 0;
  if (unit == kAgeUnitDays) bound = 54751;
  else if (unit == kAgeUnitMonths) bound = 1801;
  else if (unit == kAgeUnitYears) bound = 151;
  if (bound > 0) {
    auto* check = new HIntVerifier(0, bound - 1);
    m_value->SetVerifier(check);
  } else {
    m_value->SetVerifier(nullptr);
  }
}

void HAgeInputPanel::Recompute(int32_t unit) {
  m_value->SetText("");
  SetUnit(unit);
  if (m_birthDay == 0) return;
  const int32_t days = std::max(0, Today().DayNumber() - m_birthDay);
  const int32_t age = days / DaysPerUnit(unit);
  if (age > 999 || (unit == kAgeUnitYears && age >= 151)) return;
  m_value->SetText(std::to_string(age).c_str());
}

bool HAgeInputPanel::GetAge(int32_t& value, int32_t& unit) {
  value = -1;
  unit = kAgeUnitYears;
  const std::string text = m_value->GetText();
  if (text.empty()) return m_emptyIsValid;
  if (!m_value->VerifyText()) return false;
  value = static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
  unit = UnitOfEntry(m_unit->GetCurSel());
  return true;
}

bool HAgeInputPanel::IsValid() {
  const std::string text = m_value->GetText();
  return text.empty() ? m_emptyIsValid : m_value->VerifyText();
}

void HAgeInputPanel::SetAge(int32_t value, int32_t unit) {
  if (value < 1 || value > 999 || (unit == kAgeUnitYears && value > 150)) {
    m_value->SetText("");
    SetUnit(kAgeUnitYears);
    return;
  }
  SetUnit(unit);
  m_value->SetText(std::to_string(value).c_str());
}

void HAgeInputPanel::SetBirthDate(int32_t packedDate, bool use) {
  m_value->SetText("");
  SetUnit(kAgeUnitYears);
  m_birthDay = 0;
  if (packedDate <= 0 || !use) return;
  const int32_t birth = DayOfPacked(packedDate);
  if (birth == 0) return;
  m_birthDay = birth;
  int32_t value = 0, unit = kAgeUnitYears;
  if (!AgeFromBirthDate(packedDate, Today(), value, unit)) return;
  Recompute(unit);
}

void HAgeInputPanel::OnChildMail(HChildMessage& record) {
  if (record.senderId == kUnitId && record.mailId == COMBO_MAIL_CHOSEN) {
    Recompute(UnitOfEntry(static_cast<int32_t>(record.data)));
    return;
  }
  HPanelCtrl::OnChildMail(record);
}

void HAgeInputPanel::TakeFocus(int32_t code) {
  HPanelCtrl::TakeFocus(code);
  if (!m_value->IsFocused() && !m_unit->IsFocused()) m_value->SetFocus();
}

void HAgeInputPanel::SetEnabled(bool enabled) {
  HPanelCtrl::SetEnabled(enabled);
  m_value->SetEnabled(enabled);
  m_unit->SetEnabled(enabled);
}
