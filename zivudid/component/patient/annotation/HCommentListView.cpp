/*
 * Shows the rows of a comment data model as cells of a list view, several to a line, and writes
 * moves and insertions back. The model is one flat sequence, and the column count taken at
 * construction turns its indexes into cells and back. A move or a refreshed insertion changes the
 * model first, then rebuilds the whole list, and selects last, because rebuilding discards the old
 * items. Typed edits stay in the cell's own record, flagged as changed; nothing here copies them
 * into the model.
 */
#include "zivudid/component/patient/annotation/HCommentListView.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "zivudid/component/patient/annotation/HCommentData.h"
#include "zivudid/component/patient/annotation/HCommentLib.h"
#include "src/kernel/HMail.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HWidget.h"
#include "zivudid/framework/widgets/HViewHeader.h"

namespace {

// An empty text passes too, so an empty cell beside a number counts as 0 in the numeric
// comparison.
bool DigitsOnly(const char* text) {
  for (const char* p = text; *p; ++p)
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  return true;
}

}  // namespace

int32_t CompareCommentTexts(const char* a, const char* b, const HFontDescriptor* font) {
  return CompareItemText(a ? a : "", b ? b : "", font);
}

void HCommentListCell::SetDef(const HCommentDef* def) {
  if (!def) return;
  m_defId = def->GetId();
  SetText(def->GetText());
}

// Orders "9" before "10". For digit-only texts both values are non-negative, so the subtraction
// cannot overflow; numbers beyond 64 bits saturate and compare equal.
int64_t CompareAsNumbers(const char* a, const char* b) {
  return std::strtoll(a ? a : "", nullptr, 10) - std::strtoll(b ? b : "", nullptr, 10);
}

void HCommentEditRecord::SetText(const char* t) {
  std::memset(text, 0, sizeof text);
  // strncpy writes no terminator when t has kTextChars characters or more; the zeroed bytes behind
  // it end the text, so the array must be longer than kTextChars.
  if (t) std::strncpy(text, t, kTextChars);
}

void HCommentListCell::SetFromRecord(const HCommentEditRecord* record) {
  if (!record) return;
  m_defId = record->id;
  SetText(record->text);
}

bool HCommentListCell::IsLess(HListCell* other) {
  const char* mine = GetText();
  const char* theirs = other ? other->GetText() : nullptr;
  // Numeric order needs digits on both sides; a mixed pair, or a missing other cell, falls through
  // to text order.
  if (mine && theirs && DigitsOnly(mine) && DigitsOnly(theirs)) return CompareAsNumbers(mine, theirs) < 0;
  HListView* view = GetListView();
  return CompareCommentTexts(mine, theirs, view ? view->GetFont() : nullptr) < 0;
}

void HCommentEditTextListCell::SetDef(const HCommentDef* def) {
  if (!def) return;
  auto record = std::make_unique<HCommentEditRecord>();
  record->id = def->GetId();
  record->SetText(def->GetText());
  SetRecord(std::move(record));
}

void HCommentEditTextListCell::SetRecord(std::unique_ptr<HCommentEditRecord> record) {
  m_record = std::move(record);
  if (m_record) SetText(m_record->text);
}

void HCommentEditTextListCell::CommitEdit() {
  if (!GetEditor()) return;
  // Copied before the base class ends the edit, so nothing below depends on the editor still being
  // there.
  const std::string typed = GetEditor()->GetText() ? GetEditor()->GetText() : "";
  HEditTextListCell::EndEdit();
  // A cell that never had a definition starts from an empty record, so leaving it empty does not
  // mark it as changed.
  if (!m_record) m_record = std::make_unique<HCommentEditRecord>();
  if (typed != m_record->text) {
    m_record->SetText(typed.c_str());
    m_record->changed = 1;
  }
}

void HCommentEditTextListCell::EndEdit() {
  if (!GetEditor()) return;
  CommitEdit();
  HObject anyone;
  HObject& from = GetListView() ? static_cast<HObject&>(*GetListView()) : anyone;
  from.PostMail(MAIL_PUBLISH, COMMENT_MAIL_CELL_EDITED, 0, m_row);
}

// Losing the focus keeps the typed text but, unlike EndEdit, posts no mail.
bool HCommentEditTextListCell::OnChildMail(HChildMessage& record) {
  if (record.mailId != WN_FOCUS_LOST) return false;
  CommitEdit();
  return true;
}

HCommentListViewOper::HCommentListViewOper(HListView* list, int32_t spareRows, bool readOnly)
    : m_list(list), m_columns(list ? list->GetColumnCount() : 0), m_spareRows(spareRows), m_readOnly(readOnly) {
  // The count serves as divisor and as the loop step in Fill, so it must never be 0, not even
  // without a list.
  if (m_columns < 1) m_columns = 1;
}

// Completes a partly filled line and adds m_spareRows blank ones. With 3 columns and 2 spare rows,
// 7 entries get 3 * 3 - 1 = 8 blanks, making 15, and 6 entries get 6. Trimming first keeps
// repeated refills from growing the model.
void HCommentListViewOper::PadModel(HCommentDataModel& model) const {
  model.TrimTrailingEmptyRows();
  const int32_t n = model.GetRowCount();
  model.AppendBlankRows(n % m_columns != 0 ? m_columns * (m_spareRows + 1) - n % m_columns : m_columns * m_spareRows);
}

void HCommentListViewOper::Fill(HCommentDataModel& model) {
  PadModel(model);
  if (!m_list) return;
  const int32_t n = model.GetRowCount();
  for (int32_t first = 0; first < n; first += m_columns) {
    auto* item = new HListItem(0, nullptr);
    for (int32_t c = 0; c < m_columns; ++c) {
      if (!m_readOnly) {
        auto* edit = new HCommentEditTextListCell(item, first + c);
        edit->SetDef(model.GetRow(first + c));
        item->AddCell(edit);
        continue;
      }
      auto* cell = new HCommentListCell(item);
      cell->SetDef(model.GetRow(first + c));
      item->AddCell(cell);
    }
    item->SetOwner(m_list);
    // The user data holds the id of the line's first cell, not those of the other columns.
    item->SetUserData(model.GetRowId(first));
    m_list->InsertItem(item, -1);
  }
  m_list->Refresh(0);
}

void HCommentListViewOper::Refill(HCommentDataModel& model) {
  if (m_list) m_list->DeleteAllItems();
  Fill(model);
}

void HCommentListViewOper::MoveTo(int32_t index, int32_t other, HCommentDataModel& model) {
  model.SwapRows(index, other);
  Refill(model);
  SelectCell(other, true);
}

void HCommentListViewOper::MoveUp(int32_t index, HCommentDataModel& model) {
  if (index >= m_columns) MoveTo(index, index - m_columns, model);
}
void HCommentListViewOper::MoveDown(int32_t index, HCommentDataModel& model) {
  // The bound is the padded model, so an entry can move down into the spare rows.
  if (index >= 0 && index + m_columns <= model.GetRowCount() - 1) MoveTo(index, index + m_columns, model);
}
void HCommentListViewOper::MoveLeft(int32_t index, HCommentDataModel& model) {
  if (index - 1 >= 0 && index % m_columns != 0) MoveTo(index, index - 1, model);
}
void HCommentListViewOper::MoveRight(int32_t index, HCommentDataModel& model) {
  // The last test stops at the line's end: with 3 columns, index 2 stays, as (2 + 1) % 3 is 0.
  if (index >= 0 && index + 1 <= model.GetRowCount() - 1 && (index + 1) % m_columns != 0) MoveTo(index, index + 1, model);
}

void HCommentListViewOper::SelectCell(int32_t index, bool select) {
  if (!m_list) return;
  // The old selection goes in every case, so a negative index or select == false simply clears it.
  m_list->SelectAllItems(false);
  if (index < 0 || !select) return;
  int32_t column = 0, row = 0;
  IndexToCell(index, column, row);
  if (row < 0) return;
  m_list->SetCurSel(row, true);
  HListItem* item = m_list->GetItem(row);
  item->SetSelected(true);
  item->SetActiveCell(item->GetCell(column));
}

int32_t HCommentListViewOper::GetCurrentIndex() const {
  if (!m_list) return -1;
  const int32_t row = m_list->GetFirstSelectedIndex();
  if (row < 0) return -1;
  const HListItem* item = m_list->GetItem(row);
  const int32_t column = item->GetActiveCell() ? item->GetCellIndex(item->GetActiveCell()) : -1;
  return column < 0 ? -1 : CellToIndex(column, row);
}

const char* HCommentListViewOper::GetTextAt(int32_t index) const {
  int32_t column = 0, row = 0;
  IndexToCell(index, column, row);
  return row < 0 ? nullptr : m_list->GetItemText(column, row);
}

// Without a current cell the model picks the row; an empty current cell is filled in place;
// otherwise the text is inserted behind the current one. From occupied cell 4 it lands at 5, and a
// refresh then selects 6, ready for the next text.
void HCommentListViewOper::InsertText(HCommentDataModel& model, const char* text, bool refresh) {
  int32_t i = GetCurrentIndex();
  HCommentDef* def = HCommentDefPool::GetInstance().FindByText(text);
  if (i == -1) {
    i = model.GetInsertRow();
    model.SetRowDef(def, i);
  } else if (const char* there = model.GetRowText(i); !there || *there) {
    if (i < model.GetRowCount()) ++i;
    model.InsertTextAt(text, i);
  } else {
    model.SetRowDef(def, i);
  }
  if (!refresh) return;
  Refill(model);
  SelectCell(i + 1, true);
}

int32_t HCommentListViewOper::GetCellCount() const { return m_list ? m_list->GetItemCount() * m_columns : 0; }

int32_t HCommentListViewOper::CellToIndex(int32_t column, int32_t row) const {
  const int32_t index = column + row * m_columns;
  return index >= 0 && index < GetCellCount() ? index : -1;
}

// Reverses CellToIndex: with 3 columns, index 7 is column 1, row 2. Without a list the cell count
// is 0, so both results are -1 and callers testing row need no list check.
void HCommentListViewOper::IndexToCell(int32_t index, int32_t& column, int32_t& row) const {
  if (index < 0 || index >= GetCellCount()) {
    column = row = -1;
    return;
  }
  column = index % m_columns;
  row = index / m_columns;
}
