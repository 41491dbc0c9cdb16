/*
 * Runs the editing of a table cell from opening the edit to writing its text back. BeginEdit opens
 * an edit over the cell, the edit's mails come in through OnChildMail to OnEditMail, each text
 * change is verified and repaired, and a lost focus or EndEdit leads to Commit, which stores the
 * text and closes the edit. A non-null m_edit is what marks a cell as being edited, and most steps
 * do nothing without it. A unit change takes the same road, with the converted text put into an
 * edit and committed.
 */
#include "zivudid/component/measure/presets/obtable/HObTableCells.h"

#include <algorithm>
#include <cmath>

#include "src/kernel/HInputQueues.h"
#include "src/kernel/HObject.h"
#include "src/kernel/HResManager.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditCtrlVerifier.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {
// The edits' control ids: one per column, so that a cell knows its own.
constexpr int32_t kCellEditIdBase = 0x7E10;
}  // namespace

HOBTableListCell::HOBTableListCell(HListItem* owner, UnitType unit) : HListCell(owner), m_unit(unit) {}

bool HOBTableListCell::OnChildMail(HChildMessage& record) {
  if (!m_edit || record.senderId != m_edit->GetObjectId()) return false;
  return OnEditMail(record.mailId);
}

// An edit still open is deleted without a commit, so text typed into it is dropped.
HOBTableListCell::~HOBTableListCell() { CloseEdit(); }

void HOBTableListCell::CloseEdit() {
  // The field is cleared before the delete, so a mail arriving while the edit is destroyed finds
  // no edit and is refused by OnChildMail.
  HEditText* edit = m_edit;
  m_edit = nullptr;
  delete edit;
}

void HOBTableListCell::OpenEdit(bool forTyping) {
  HListView* view = GetListView();
  // An edit that is already open is kept, along with its text.
  if (!view || m_edit) return;
  HCtrlAbstractFactory* factory = view->GetFactory() ? view->GetFactory() : HCtrlAbstractFactory::GetFactory(0);
  if (!factory) return;
  // The column gives the control id: column 2 gets 0x7E12. A cell without a row, or not found in
  // it, counts as column 0.
  const int32_t column = GetOwner() ? std::max(0, GetOwner()->GetCellIndex(this)) : 0;
  m_edit = factory->CreateEditText(view, kCellEditIdBase + column, m_editX, m_editY, std::max(0, m_editWidth - 16), m_editHeight);
  if (!m_edit) return;
  m_edit->SetMaxLength(forTyping ? static_cast<uint16_t>(HOBTableUnitRegistry().GetMaxChars(m_unit)) : 255);
  m_edit->SetText(GetText());
  // The edit owns the verifier it installs (and frees the one before).
  if (forTyping && m_verifierSource) m_edit->SetVerifier(m_verifierSource->Clone());
}

void HOBTableListCell::BeginEdit(int32_t x, int32_t y, int32_t width, int32_t height, const HMessage*) {
  if (m_readOnly) return;
  // OpenEdit reads the rectangle from these fields, so they must be set first; a later unit change
  // opens its edit at the same place.
  m_editX = x;
  m_editY = y;
  m_editWidth = width;
  m_editHeight = height;
  // One edit a row: another cell's open edit is committed first.
  if (HListItem* row = GetOwner())
    for (int32_t c = 0; c < row->GetCellCount(); ++c)
      if (row->GetCell(c) != this) row->GetCell(c)->EndEdit();
  OpenEdit(true);
  if (!m_edit) return;
  m_edit->Show();
  m_edit->SetFocus();
}

void HOBTableListCell::EndEdit() {
  // Both kinds of Commit delete the edit through CloseEdit after storing its text.
  if (m_edit) Commit();
  m_edit = nullptr;
}

void HOBTableListCell::SetUnit(UnitType unit) {
  if (unit == m_unit) return;
  // Typed text must be committed while m_unit is still the old unit, because the gestational-age
  // commit normalizes by m_unit. The second EndEdit below then commits the converted text under
  // the new unit.
  EndEdit();
  m_unit = unit;
  // The shown text passes from the old unit to the new one through the
  // transformer and the commit of the cell's kind.
  ConvertShownText(unit);
  EndEdit();
}

void HOBTableListCell::ConvertShownText(UnitType unit) {
  const char* text = GetText();
  // With no text or no transformer no edit is opened; the cell changes its unit and keeps its
  // text.
  if (!text || !*text || !m_transformer) return;
  std::string converted;
  m_transformer->ConvertText(converted, text, unit);
  OpenEdit(false);
  if (!m_edit) return;
  m_edit->SetText(converted.c_str());
  m_edit->Show();
}

void HOBTableListCell::SetCaret(int32_t position) {
  if (m_edit) m_edit->SetCaretPos(position);
}

void HOBTableListCell::Backspace() {
  if (!m_edit) return;
  // Removes the character before the caret: in "12x" with the caret at 3 the "x" goes and the
  // caret becomes 2. At position 0 there is nothing to remove.
  int32_t caret = m_edit->GetCaret();
  if (caret <= 0) return;
  std::string text = m_edit->GetText();
  if (caret > static_cast<int32_t>(text.size())) caret = static_cast<int32_t>(text.size());
  text.erase(static_cast<size_t>(caret - 1), 1);
  m_edit->SetText(text.c_str());
  m_edit->SetCaretPos(caret - 1);
}

void HOBTableListCell::Focus() {
  HListView* view = GetListView();
  HListItem* row = GetOwner();
  if (!view || !row) return;
  const int32_t column = row->GetCellIndex(this);
  if (column < 0) return;
  const int32_t index = view->GetItemIndex(row);
  const auto& widths = view->GetColumnWidths();
  const int32_t w = column < static_cast<int32_t>(widths.size()) ? widths[static_cast<size_t>(column)] : 0;
  // The middle of the column on screen, with the horizontal scrolling taken off: view at 20, cell
  // at 100, width 60 and offset 10 give 20 + 100 + 30 - 10 = 140.
  const int32_t x = view->GetX() + row->GetCellX(column) + w / 2 - view->GetHOffset();
  const int32_t y = view->GetY() + view->GetItemY(index) + view->GetRowHeight() / 2;
  if (view->GetRect().ContainsPoint(x, y)) {
    HObject sender;
    // The y coordinate is passed before x.
    sender.SendMailPackData(SCREEN_OBJECT_ID, RES_MAIL_CURSOR_POS, 0, y, x);
    PostKeyInput(4, 256, 0, 0);
  }
  if (m_edit) m_edit->SetCaretPos(m_edit->GetTextLength());
}

double GetValueInUnit(HOBTableListCell& cell, UnitType unit) {
  double v = cell.GetValue();
  // ConvertValue is told only the target unit. In the cell's own unit, or without a transformer,
  // the value is returned as it is.
  if (unit != cell.GetUnit() && cell.GetTransformer()) v = cell.GetTransformer()->ConvertValue(v, unit);
  return v;
}

// --- gestational age ---

void HGAHEditTextCell::SetDays(int32_t days) {
  if (days < 0) days = 0;
  std::string text;
  if (m_transformer) m_transformer->FormatValue(text, days, m_unit);
  SetText(text.c_str());
  m_storedText = text;
}

void HGAHEditTextCell::SetValue(double value) {
  double t = std::trunc(value);
  // Clamping comes before the cast because a double outside the int32 range has no defined
  // conversion. 87.9 gives 87 days, -5.2 is clamped to -1 and then becomes 0 in SetDays, and NaN
  // or infinity gives 0.
  SetDays(std::isfinite(t) ? static_cast<int32_t>(std::clamp(t, -1.0, 2147483647.0)) : 0);
}

double HGAHEditTextCell::GetValue() {
  const char* text = GetText();
  if (!text || !*text || !m_transformer) return -1;
  int16_t days = m_transformer->ParseDays(text, m_unit);
  // Every negative parse result becomes -1, the same answer as for an empty cell.
  return days < 0 ? -1 : days;
}

void HGAHEditTextCell::Commit() {
  if (!m_edit) return;
  std::string text = m_edit->GetText();
  // An emptied edit leaves the cell empty instead of passing through the normalizer.
  if (text.empty()) {
    SetText("");
  } else {
    std::string normal;
    if (m_transformer) m_transformer->NormalizeText(normal, text.c_str(), m_unit);
    SetText(normal.c_str());
  }
  CloseEdit();
}

bool HGAHEditTextCell::OnEditMail(int32_t mail) {
  if (mail == WN_FOCUS_LOST) {
    Commit();
    return true;
  }
  if (mail == WN_TEXT_CHANGED) {
    if (!m_edit) return false;
    RunInputPipeline();
    return true;
  }
  return false;
}

void HGAHEditTextCell::RunInputPipeline() {
  // Text the verifier refuses loses the character before the caret, and the filters do not run for
  // this change.
  if (!m_edit->VerifyText()) {
    Backspace();
    return;
  }
  m_caret = m_edit->GetCaret();
  std::string text = m_edit->GetText();
  if (!text.empty() && m_charFilter) {
    std::string copy = text;
    m_charFilter->Filter(copy, m_unit, m_caret);
    // When a text that held a letter comes out as a single character, the caret goes right behind
    // it.
    if (copy.size() == 1 && (text.find('w') != std::string::npos || text.find('d') != std::string::npos))
      m_caret = 1;
    if (copy != text) m_edit->SetText(copy.c_str());
  }
  text = m_edit->GetText();
  // Completion waits for two characters, since "1" may still become "12". In weeks and days, "12"
  // becomes "12w" and "12w3" becomes "12w3d".
  if (text.size() >= 2) {
    if (m_charFilter) {
      std::string copy = text;
      m_charFilter->Complete(copy, m_unit, m_caret);
      if (copy != text) m_edit->SetText(copy.c_str());
    }
  } else {
    m_storedText.clear();
  }
  const int32_t length = m_edit->GetTextLength();
  // Filters and completion move m_caret without checking it against the final text, so it is
  // brought into 0..length here.
  if (m_caret < 0) m_caret = 0;
  if (m_caret > length) m_caret = length;
  m_edit->SetCaretPos(m_caret);
}

// --- measured values ---

double HMeasValueListCell::GetValue() {
  const char* text = GetText();
  if (!text || !*text) return -1;
  return LeadingDouble(text);
}

void HMeasValueListCell::SetValue(double value) {
  // Without a limit strategy two decimals are used.
  const int32_t decimals = m_dotLimit ? m_dotLimit->GetDecimals() : 2;
  // As long as the value needs: the largest values take 11 bytes and more.
  std::string text = value >= 0 ? FormatFloatString(value, decimals) : std::string();
  // The cell's text changes only when a transformer is set and reports success; otherwise the old
  // text stays.
  if (m_transformer && m_transformer->FormatValue(text, value, m_unit)) {
    if (m_dotLimit) m_dotLimit->Apply(text);
    SetText(text.c_str());
  }
}

void HMeasValueListCell::SetValueInUnit(UnitType unit, double value) {
  // Converts into the cell's own unit, the opposite direction to the free GetValueInUnit.
  if (unit != m_unit && m_transformer) value = m_transformer->ConvertValue(value, m_unit);
  SetValue(value);
}

void HMeasValueListCell::Commit() {
  if (!m_edit) return;
  // The typed text is stored unchanged, and must be taken before CloseEdit deletes the edit that
  // holds it.
  SetText(m_edit->GetText());
  CloseEdit();
}

bool HMeasValueListCell::OnEditMail(int32_t mail) {
  if (mail == WN_FOCUS_LOST) {
    Commit();
    return true;
  }
  if (mail != WN_TEXT_CHANGED) return false;
  if (!m_edit) return false;
  if (m_edit->VerifyText()) {
    std::string text = m_edit->GetText();
    const int32_t decimals = m_dotLimit ? m_dotLimit->GetDecimals() : 0;
    // A text of n characters has at most n - 1 after its point, so with two decimals "1." needs no
    // look, while "1.234" goes to Apply. The edit is rewritten only when Apply returns true.
    if (m_dotLimit && static_cast<int32_t>(text.size()) > decimals && m_dotLimit->Apply(text))
      m_edit->SetText(text.c_str());
  } else {
    Backspace();
  }
  return true;
}
