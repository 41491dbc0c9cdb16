/*
 * Turns ages, dates and date-times into cell text while keeping the raw values, so that IsLess
 * orders rows by value and leaves a cell of another type to the base comparison. The chooser cell
 * opens a drop-down over itself on a click and owns it until EndEdit takes the choice or the cell
 * is destroyed. The two-state button flips its state before it reports a click, so a listener that
 * reads the state gets the new one.
 */
#include "zivudid/framework/widgets/HTypedListCells.h"

#include <cmath>

#include "src/kernel/HInputMails.h"
#include "zivudid/framework/commontool/HStringUtil.h"
#include "zivudid/framework/commontool/HUnits.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HListView.h"

namespace {

const char* DatePattern(int32_t format) {
  switch (format) {
    case 0: return "%Y/%m/%d";
    case 1: return "%m/%d/%Y";
    case 2: return "%d/%m/%Y";
    default: return nullptr;
  }
}

const char* DateTimePattern(int32_t format) {
  switch (format) {
    case 0: return "%Y/%m/%d %H:%M:%S";
    case 1: return "%m/%d/%Y %H:%M:%S";
    case 2: return "%d/%m/%Y %H:%M:%S";
    default: return nullptr;
  }
}

// Truncates toward zero, so two ages in different units that differ by less than a day can compare
// as equal, with neither less than the other.
int32_t WholeDays(int32_t unit, int32_t value) {
  return static_cast<int32_t>(std::trunc(ConvertUnit(unit, static_cast<float>(value), AGE_UNIT_DAY)));
}

}  // namespace

// ------------------------------------------------------------------ age

void HAgeListCell::SetAge(int32_t value, int32_t unit) {
  m_age = value;
  m_unit = unit;
  // Converted years are cut, not rounded: 2.9 shows as 2, and anything below 1, a negative age
  // included, shows as 0. The stored value and unit stay exact for sorting.
  const float years = std::trunc(ConvertUnit(unit, static_cast<float>(value), AGE_UNIT_YEAR));
  char text[16];
  IntToDecimal(years < 1 ? 0 : static_cast<int32_t>(years), text);
  SetText(text);
}

bool HAgeListCell::IsLess(HListCell* other) {
  auto* o = dynamic_cast<HAgeListCell*>(other);
  if (!o) return HListCell::IsLess(other);
  // Equal units compare the raw numbers and so avoid the loss of the conversion to whole days.
  if (m_unit == o->m_unit) return m_age < o->m_age;
  return WholeDays(m_unit, m_age) < WholeDays(o->m_unit, o->m_age);
}

// ----------------------------------------------------------------- date

void HDateListCell::SetDate(int32_t year, int32_t month, int32_t day) {
  m_year = year;
  m_month = month;
  m_day = day;
  HDate date;
  if (!date.SetYMD(year, month, day)) {
    // Zeroed fields pack to 0, which sorts an emptied cell before every real date.
    m_year = m_month = m_day = 0;
    SetText("");
    return;
  }
  const char* pattern = DatePattern(m_format);
  SetText(pattern ? FormatDateTime(HDateTime(date, HTime()), pattern).c_str() : nullptr);
}

bool HDateListCell::IsLess(HListCell* other) {
  auto* o = dynamic_cast<HDateListCell*>(other);
  // The year sits above the month and the month above the day in the packed number, so one integer
  // comparison is a calendar comparison.
  return o ? GetPacked() < o->GetPacked() : HListCell::IsLess(other);
}

// ------------------------------------------------------------ date-time

void HTimeListCell::SetDateTime(const HDateTime& value) {
  m_value = value;
  // The value is stored before this return, so sorting follows the new value even when the text
  // stays.
  if (GetText()) return;
  if (!value.IsValid()) {
    m_value = HDateTime();
    SetText("");
    return;
  }
  const char* pattern = DateTimePattern(m_format);
  SetText(pattern ? FormatDateTime(value, pattern).c_str() : nullptr);
}

bool HTimeListCell::IsLess(HListCell* other) {
  auto* o = dynamic_cast<HTimeListCell*>(other);
  if (!o) return HListCell::IsLess(other);
  if (m_value.date != o->m_value.date) return m_value.date < o->m_value.date;
  return m_value.time < o->m_value.time;
}

// -------------------------------------------------------- chooser cell

HMeasComboBoxListCell::~HMeasComboBoxListCell() { delete m_editor; }

void HMeasComboBoxListCell::AddChoice(const char* text, int16_t position, int32_t data, const char* iconName,
                                      uint32_t iconKey) {
  m_choices.push_back({text ? text : "", position, data, iconName ? iconName : "", iconName != nullptr, iconKey});
}

void HMeasComboBoxListCell::OnClick(int32_t x, int32_t y, int32_t width, int32_t height, const HMessage*) {
  // A click while the drop-down is open must not create a second one, as the pointer to the first
  // would be lost.
  if (m_editor) return;
  // The list ends this edit (and takes the choice) when another starts or
  // it is told to; without this the choice was never taken.
  if (HListView* view = GetListView()) view->SetEditItem(GetOwner());
  m_editor = CreateCellChooser(GetListView(), x, y, width, height);
  if (!m_editor) return;
  m_editX = static_cast<int16_t>(x);
  m_editY = static_cast<int16_t>(y);
  const char* own = GetText();
  int32_t chosen = 0;
  for (size_t i = 0; i < m_choices.size(); ++i) {
    const Choice& c = m_choices[i];
    m_editor->InsertItem(c.text.c_str(), c.position, c.data, c.hasIcon ? c.icon.c_str() : nullptr, c.iconKey);
    // Both the data and the shown text must match, so choices that share a data value are told
    // apart by their text. Without a match the first choice is preselected.
    if (c.data == m_chosen && own && c.text == own) chosen = static_cast<int32_t>(i);
  }
  if (!m_choices.empty()) m_editor->SetCurSel(static_cast<int16_t>(chosen));
  m_editor->Show();
  m_editor->OpenDropDown(true);
}

void HMeasComboBoxListCell::EndEdit() {
  if (!m_editor || m_editor->GetCurSel() < 0) return;
  const int16_t chosen = m_editor->GetCurSel();
  m_chosen = m_editor->GetItemData(chosen);
  // The text is taken over while the editor still exists, since it comes from the editor's own
  // item. The member is cleared before the deletion, so the cell no longer points at an editor
  // being destroyed.
  SetText(m_editor->GetItemText(chosen));
  HComboBox* editor = m_editor;
  m_editor = nullptr;
  delete editor;
  RepaintRow();
}

// ------------------------------------------------------- two-state button

void HBoolButton::SetStateText(const char* text, bool state) {
  // The state serves as the index, false 0 and true 1. The flag beside the text keeps a null text
  // distinct from an empty one, and ShowStateText passes that null on.
  m_texts[state] = text ? text : "";
  m_hasText[state] = text != nullptr;
}

void HBoolButton::SetState(bool state) {
  m_state = state;
  ShowStateText();
}

void HBoolButton::ShowStateText() { SetText(m_hasText[m_state] ? m_texts[m_state].c_str() : nullptr); }

void HBoolButton::Flip() {
  m_state = !m_state;
  ShowStateText();
}

void HBoolButton::OnClick(HMessage& mail) {
  Flip();
  HButton::OnClick(mail);
}

void HBoolButton::OnKey(HMessage& key) {
  if (key.mailId != INPUT_MAIL_KEY) {
    HWidget::OnKey(key);
    return;
  }
  if (KeyCodeOf(key) != 13) {
    HButton::OnKey(key);
    return;
  }
  // This key bypasses HButton::OnKey, so the flip and the click mail are both done here.
  Flip();
  NotifyParentAsync(WN_CLICK, 0, 0);
}
