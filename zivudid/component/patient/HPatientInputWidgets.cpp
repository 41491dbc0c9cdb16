#include "zivudid/component/patient/HPatientInputWidgets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "src/kernel/HInterrupt.h"
#include "zivudid/component/patient/HPatientDataUtil.h"
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/HUnits.h"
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
  static_assert(kRowCount == kSexCodeCount, "one row per sex code");
  const char* rows[kRowCount];
  for (int32_t i = 0; i < kRowCount; ++i) rows[i] = SexCodeKey(i);
  FillRows(this, rows, std::size(rows));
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

// ---------------------------------------------------------------- body values

namespace {
constexpr int32_t kValueId = 0x7000, kUnitLabelId = 0x7001, kSecondEditId = 0x7002, kSecondLabelId = 0x7003;

HEditText* MakeEdit(HObject* parent, int32_t id, int32_t x, int32_t width, int32_t height, uint16_t longest,
                    HEditCtrlVerifier* check) {
  auto* edit = new HEditText(parent, id, x, 0, width, height, check);
  edit->SetMaxLength(longest);
  edit->Show();
  return edit;
}
HLabel* MakeLabel(HObject* parent, int32_t id, int32_t x, int32_t width, int32_t height, const char* text) {
  auto* label = new HLabel(parent, id, x, 0, width, height);
  label->SetText(text);
  label->Show();
  return label;
}
// A float edit's number; false for text its check refuses.
bool ReadNumber(HEditText* edit, float& value) {
  if (!edit->VerifyText()) return false;
  value = std::strtof(edit->GetText(), nullptr);
  return true;
}
void Highlight(HEditText* edit, bool on) {
  if (on) edit->SelectAll();
  else edit->SetSelectionActive(false);
}
bool ForwardsToParent(int32_t mailId) {
  return mailId == WN_FOCUS_LOST || mailId == WN_FOCUS_GAINED || mailId == WN_TEXT_CHANGED;
}
bool InBodyRange(float value) { return value >= 0 && value <= kBodyValueLimit; }
}  // namespace

HHeightControl::HHeightControl(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                               bool emptyIsValid)
    : HPanelCtrl(parent, id, x, y, width, height), m_emptyIsValid(emptyIsValid) {
  SetFocusable();
  CreateChildMailQueue(8);
}

bool HHeightControl::Validate() {
  const bool ok = IsValid();
  if (!ok) SetHighlight(true);
  return ok;
}

void HHeightControl::OnChildMail(HChildMessage& record) {
  if (ForwardsToParent(record.mailId)) {
    NotifyParentAsync(record.mailId, record.param, record.data);
    if (record.mailId == WN_FOCUS_LOST) SetHighlight(!IsValid());
    return;
  }
  HPanelCtrl::OnChildMail(record);
}

void HHeightControl::TakeFocus(int32_t code) {
  HPanelCtrl::TakeFocus(code);
  HEditText* edit = GetEdit();
  if (!edit->IsFocused() && (!dynamic_cast<HBritishHeightControl*>(this) ||
                             !static_cast<HBritishHeightControl*>(this)->GetInchEdit()->IsFocused()))
    edit->SetFocus();
}

HMetricHeightControl::HMetricHeightControl(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                           int32_t height, bool emptyIsValid)
    : HHeightControl(parent, id, x, y, width, height, emptyIsValid) {
  m_value = MakeEdit(this, kValueId, 0, width - 35, height, 5, new HFloatVerifier(0, kBodyValueLimit));
  MakeLabel(this, kUnitLabelId, width - 30, 32, height, GetUnitName(kUnitCm));
}

void HMetricHeightControl::SetHeight(float value, int32_t unit) {
  const float cm = ConvertUnit(unit, value, kUnitCm);
  m_value->SetText(value < 0 || cm > kBodyValueLimit ? "" : FormatFloatString(cm, 2).c_str());
}

bool HMetricHeightControl::GetHeight(float& value, int32_t& unit) {
  unit = kUnitCm;
  value = -1;
  if (*m_value->GetText() == '\0') return m_emptyIsValid;
  return ReadNumber(m_value, value);
}

void HMetricHeightControl::SetHighlight(bool on) { Highlight(m_value, on); }
bool HMetricHeightControl::IsValid() { return m_value->VerifyText(); }
void HMetricHeightControl::SetEnabled(bool enabled) {
  HHeightControl::SetEnabled(enabled);
  m_value->SetEnabled(enabled);
}

HBritishHeightControl::HBritishHeightControl(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                             int32_t height, bool emptyIsValid)
    : HHeightControl(parent, id, x, y, width, height, emptyIsValid) {
  const int32_t w = width / 2 - 31;
  m_feet = MakeEdit(this, kValueId, 0, w, height, 4, new HIntVerifier(0, INT32_MAX));
  MakeLabel(this, kUnitLabelId, w, 31, height, GetUnitName(kUnitFoot));
  m_inches = MakeEdit(this, kSecondEditId, width / 2, w, height, 2, new HIntVerifier(0, INT32_MAX));
  MakeLabel(this, kSecondLabelId, width / 2 + w, 31, height, GetUnitName(kUnitInch));
}

void HBritishHeightControl::SetHeight(float value, int32_t unit) {
  m_feet->SetText("");
  m_inches->SetText("");
  const float cm = ConvertUnit(unit, value, kUnitCm);
  if (value < 0 || cm > kBodyValueLimit) return;
  int32_t feet = 0;
  float inches = 0;
  SplitLengthUnits(kUnitCm, cm, kUnitFoot, feet, kUnitInch, inches);
  // 11.5 inches and more read as the next foot.
  if (inches > 11.499999f) inches = 0, ++feet;
  if (feet > 0) m_feet->SetText(std::to_string(feet).c_str());
  if (std::fabs(inches) > 1e-6f) m_inches->SetText(FormatFloatString(inches, 0).c_str());
}

bool HBritishHeightControl::GetHeight(float& value, int32_t& unit) {
  unit = kUnitCm;
  value = -1;
  const bool feetEmpty = *m_feet->GetText() == '\0', inchesEmpty = *m_inches->GetText() == '\0';
  if (feetEmpty && inchesEmpty) return m_emptyIsValid;
  auto read = [](HEditText* edit, bool empty) -> int32_t {
    if (empty) return 0;
    return edit->VerifyText() ? static_cast<int32_t>(std::strtol(edit->GetText(), nullptr, 10)) : -1;
  };
  const int32_t feet = read(m_feet, feetEmpty), inches = read(m_inches, inchesEmpty);
  if (feet < 0 || inches < 0 || inches > 11) return false;
  value = ConvertUnit(kUnitFoot, static_cast<float>(feet), kUnitCm) +
          ConvertUnit(kUnitInch, static_cast<float>(inches), kUnitCm);
  return InBodyRange(value);
}

void HBritishHeightControl::SetHighlight(bool on) {
  Highlight(m_feet, on);
  Highlight(m_inches, on);
}

bool HBritishHeightControl::IsValid() {
  float value = 0;
  int32_t unit = 0;
  return m_feet->VerifyText() && m_inches->VerifyText() && GetHeight(value, unit);
}

void HBritishHeightControl::SetEnabled(bool enabled) {
  HHeightControl::SetEnabled(enabled);
  m_feet->SetEnabled(enabled);
  m_inches->SetEnabled(enabled);
}

HWeightControl::HWeightControl(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                               bool emptyIsValid)
    : HPanelCtrl(parent, id, x, y, width, height), m_emptyIsValid(emptyIsValid) {
  m_value = MakeEdit(this, kValueId, 0, width - 35, height, 5, new HFloatVerifier(0, kBodyValueLimit));
  m_unitLabel = MakeLabel(this, kUnitLabelId, width - 30, 32, height, GetUnitName(m_unit));
  SetFocusable();
  CreateChildMailQueue(8);
}

void HWeightControl::SetUnit(int32_t unit) {
  if (unit == m_unit) return;
  const std::string shown = m_value->GetText();
  const int32_t old = m_unit;
  m_unit = unit;
  if (!shown.empty()) SetWeight(std::strtof(shown.c_str(), nullptr), old);
  m_unitLabel->SetText(GetUnitName(unit));
}

void HWeightControl::SetWeight(float value, int32_t unit) {
  if (!InBodyRange(value)) {
    m_value->SetText("");
    return;
  }
  m_value->SetText(FormatFloatString(ConvertUnit(unit, value, m_unit), GetUnitDecimals(m_unit)).c_str());
}

bool HWeightControl::GetWeight(float& value, int32_t& unit) {
  unit = m_unit;
  value = -1;
  if (*m_value->GetText() == '\0') return m_emptyIsValid;
  return ReadNumber(m_value, value);
}

bool HWeightControl::IsValid() { return *m_value->GetText() == '\0' ? m_emptyIsValid : m_value->VerifyText(); }
void HWeightControl::SetHighlight(bool on) { Highlight(m_value, on); }

void HWeightControl::OnChildMail(HChildMessage& record) {
  if (ForwardsToParent(record.mailId)) {
    NotifyParentAsync(record.mailId, record.param, record.data);
    if (record.mailId == WN_FOCUS_LOST) SetHighlight(!m_value->VerifyText());
    return;
  }
  HPanelCtrl::OnChildMail(record);
}

void HWeightControl::TakeFocus(int32_t code) {
  HPanelCtrl::TakeFocus(code);
  if (!m_value->IsFocused()) m_value->SetFocus();
}

void HWeightControl::SetEnabled(bool enabled) {
  HPanelCtrl::SetEnabled(enabled);
  m_value->SetEnabled(enabled);
}

HValueInputPanel::HValueInputPanel(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                                   bool emptyIsValid, int32_t editWidth, int32_t unit)
    : HPanelCtrl(parent, id, x, y, width, height), m_emptyIsValid(emptyIsValid) {
  const int32_t w = editWidth > 0 ? editWidth : width / 2;
  m_value = MakeEdit(this, kValueId, 0, w, height, 16, nullptr);
  m_unitLabel = MakeLabel(this, kUnitLabelId, w + 5, std::max(1, width - w - 3), height, "");
  SetFocusable();
  CreateChildMailQueue(8);
  SetUnit(unit);
}

bool HValueInputPanel::GetValue(float& value, int32_t& unit) {
  value = -1;
  unit = m_unit;
  if (*m_value->GetText() == '\0') return m_emptyIsValid;
  return ReadNumber(m_value, value);
}

void HValueInputPanel::SetIntValue(int32_t value, int32_t unit) {
  SetUnit(unit);
  m_value->SetText(std::to_string(value).c_str());
  if (!m_value->VerifyText()) m_value->SetText("");
}

void HValueInputPanel::SetFloatValue(float value, int32_t unit) {
  m_value->SetText(FormatFloatString(ConvertUnit(unit, value, m_unit), GetUnitDecimals(m_unit)).c_str());
  if (!m_value->VerifyText()) m_value->SetText("");
}

void HValueInputPanel::SetUnit(int32_t unit) {
  m_unit = unit;
  const char* name = unit == 0 ? "" : GetUnitName(unit);
  m_unitLabel->SetText(name);
  // The edit takes what the name leaves.
  const int32_t w = HWidget::TextWidth(m_unitLabel->GetFont(), name);
  if (GetWidth() > w + 20) {
    const int32_t edit = GetWidth() - (w + 10) - 5;
    m_value->SetWidth(edit);
    m_unitLabel->SetPosition(edit + 5, 0);
    m_unitLabel->SetWidth(std::max(1, GetWidth() - edit - 5));
  }
}

void HValueInputPanel::SetVerifier(HEditCtrlVerifier* check) { m_value->SetVerifier(check); }
void HValueInputPanel::SelectAll() {
  if (!m_value->IsDisabled()) m_value->SelectAll();
}

void HValueInputPanel::OnChildMail(HChildMessage& record) {
  if (record.senderId == kValueId && ForwardsToParent(record.mailId)) {
    NotifyParentAsync(record.mailId, record.param, record.data);
    return;
  }
  HPanelCtrl::OnChildMail(record);
}

void HValueInputPanel::TakeFocus(int32_t code) {
  HPanelCtrl::TakeFocus(code);
  if (!m_value->IsFocused()) m_value->SetFocus();
}

void HValueInputPanel::SetEnabled(bool enabled) {
  HPanelCtrl::SetEnabled(enabled);
  m_value->SetEnabled(enabled);
}

// ---------------------------------------------------------------- comment box

namespace {
// The length of a text once each line feed has its carriage return.
size_t WithReturns(const std::string& text) { return text.size() + std::count(text.begin(), text.end(), '\n'); }
}  // namespace

void HExtEditBox::SetText(const char* text) {
  // Cut to the limit, a line end whole or not at all.
  std::string shown;
  size_t stored = 0;
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == '\r') continue;
    stored += *p == '\n' ? 2 : 1;
    if (m_maxLength && stored > m_maxLength) break;
    shown += *p;
  }
  HEditBox::SetText(shown.c_str());
}

const char* HExtEditBox::GetText() {
  m_stored.clear();
  for (const char* p = HEditBox::GetText(); *p; ++p) {
    if (*p == '\n') m_stored += '\r';
    m_stored += *p;
  }
  return m_stored.c_str();
}

void HExtEditBox::InsertText(const char* text) {
  if (!text) return;
  const std::string typed = text;
  if (m_maxLength && WithReturns(HEditBox::GetText()) + WithReturns(typed) > m_maxLength) {
    NotifyParentData(WN_INPUT_TOO_LONG, 0);
    return;
  }
  HEditBox::InsertText(text);
}
