/*
 * Keeps a two-way match between a flat list of comment ids and a table of cells, where cell = row
 * x columns + column. A press or a finished edit in the table becomes a notice to its parent,
 * which then calls the operator with its own list. Moves and additions change that list first and
 * then go through Refresh, which rebuilds the model from it, so the list is the source and the
 * table only its picture. The list may be shorter than the table, because blank cells at its end
 * are dropped. The operator owns the model but not the view.
 */
#include "zivudid/application/preset/HCommentTableOper.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "zivudid/component/patient/annotation/HCommentLib.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HItemData.h"
#include "zivudid/framework/widgets/HItemDelegate.h"
#include "zivudid/framework/widgets/HItemSelectionModel.h"
#include "zivudid/framework/widgets/HScrollView.h"
#include "zivudid/framework/widgets/HTreeModel.h"

namespace {

constexpr int32_t kBlank = HCommentDefPool::kBlankId;

// An id the pool no longer knows counts as blank too, as does a comment with null or empty text,
// so a list may keep such ids without showing anything for them.
bool IsBlank(int32_t id) {
  if (id == kBlank) return true;
  const HCommentDef* def = HCommentDefPool::GetInstance().FindById(id);
  return !def || !def->GetText() || !*def->GetText();
}

}  // namespace

void HCommentCellTable::OnLButtonDown(HMessage& mail) {
  // The base class goes first, so that the current index read next is already the pressed cell.
  // With no valid index the parent gets column 0xFFFF and row -1.
  HTableView::OnLButtonDown(mail);
  const HModelIndex& current = CurrentIndex();
  NotifyParentAsync(IV_CURRENT_ROW, static_cast<uint16_t>(current.IsValid() ? current.Column() : 0xFFFF),
                    current.IsValid() ? current.Row() : -1);
}

void HCommentCellTable::CommitEditor() {
  // The cell is read before the base class commits, because the editing index may be gone once the
  // editor is closed.
  const HModelIndex edited = GetEditingIndex();
  const bool open = edited.IsValid() && GetEditor() != nullptr;
  HTableView::CommitEditor();
  // No notice goes out when nothing was being edited or when the editor is still open after the
  // commit, so the parent hears of finished edits only.
  if (!open || GetEditor() != nullptr) return;
  // The parent gets the flat cell number: row 2, column 1 of a two-column table is 2 x 2 + 1 = 5.
  NotifyParent(kNotifyCellEdited, 0, edited.Row() * ColumnCount() + edited.Column());
}

void HCommentCellTable::OnChildNotify(HChildMessage& record) {
  // The cell's editor gave the focus away: what it holds is the cell's.
  if (record.mailId == WN_FOCUS_LOST && GetEditor() && record.senderId == GetEditor()->GetObjectId()) {
    CommitEditor();
    return;
  }
  HTableView::OnChildNotify(record);
}

HCommentTableViewOper::HCommentTableViewOper(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                             int32_t height, int32_t columns)
    : m_model(new HTreeModel(nullptr)), m_columnWidth(width / columns - 5), m_columns(columns) {
  auto* frame = new HScrollView(parent, kScrollViewId, x, y, width, height, HCtrlAbstractFactory::GetFactory(0));
  m_view = new HCommentCellTable(frame->GetViewPort(), id, 0, 0, width, height);
  frame->GetViewPort()->SetView(m_view);
  frame->SetHScrollBarMode(2);
  frame->SetVScrollBarMode(2);
  m_model->InsertColumns(0, columns, HModelIndex());
  for (int32_t c = 0; c < columns; ++c) {
    char title[32];
    std::snprintf(title, sizeof title, Translate("Column %d "), c + 1);
    m_model->SetHeaderData(c, 0, HVariant(title), ROLE_DISPLAY);
  }
  m_view->SetModel(m_model);
  m_view->SetRootIndex(HModelIndex());
  // One cell at a time is the current and selected one.
  m_view->SetSelectionMode(1);
  // A double click types into a cell, 64 characters at most.
  auto* typing = new HItemDelegate;
  typing->SetMaxTextLength(64);
  m_view->SetItemDelegate(typing);
}

void HCommentTableViewOper::SetCellText(int32_t cell, const char* text) {
  if (cell < 0 || cell >= GetCellCount()) return;
  m_model->SetData(m_model->Index(cell / m_columns, cell % m_columns, HModelIndex()), HVariant(text ? text : ""),
                   ROLE_DISPLAY, true);
}

// Works on the last row only: with two columns and 8 cells, a current cell of 5 changes nothing,
// while 6 or 7 goes on. If the list then ends at 6 cells, a whole row is still free and none is
// added; at 7 cells a row is appended. The table alone grows, the list is at most shortened.
void HCommentTableViewOper::EnsureSpareRow(std::vector<int32_t>& cells) {
  const int32_t cell = GetSelectedCell(), count = GetCellCount();
  if (cell < count - m_columns) return;
  // Blank cells after the last comment: the list ends where its last
  // comment is.
  while (!cells.empty() && IsBlank(cells.back())) cells.pop_back();
  if (count - static_cast<int32_t>(cells.size()) >= m_columns) return;
  m_model->InsertRows(GetRowCount(), 1, HModelIndex());
}

HCommentTableViewOper::~HCommentTableViewOper() {
  // The view goes with its page; it lets go of the model first.
  if (m_view) m_view->SetModel(nullptr);
  delete m_model;
}

int32_t HCommentTableViewOper::GetRowCount() const { return m_model->RowCount(HModelIndex()); }

int32_t HCommentTableViewOper::GetCellCount() const { return GetRowCount() * m_columns; }

int32_t HCommentTableViewOper::GetSelectedCell() const {
  const HModelIndex& current = m_view->CurrentIndex();
  return current.IsValid() ? current.Row() * m_columns + current.Column() : -1;
}

// A cell outside the table is ignored, which lets Refresh pass on -1 or a cell that its rebuilt
// table no longer has.
void HCommentTableViewOper::SelectCell(int32_t cell) {
  if (cell < 0 || cell >= GetCellCount()) return;
  m_view->SetCurrentAndSelect(m_model->Index(cell / m_columns, cell % m_columns, HModelIndex()), SelClear | SelSelect,
                              true);
}

std::string HCommentTableViewOper::GetCellText(int32_t cell) const {
  if (cell < 0 || cell >= GetCellCount()) return {};
  HVariant v;
  m_model->Data(m_model->Index(cell / m_columns, cell % m_columns, HModelIndex()), v, ROLE_DISPLAY);
  if (v.IsEmpty()) return {};
  const char* text = v.ToString();
  return text ? text : "";
}

// The callers have checked both cells against the table, but the list may end earlier, so it is
// first filled up with blanks. Moving cell 2 of a three-entry list down to cell 4 makes the list 5
// long and leaves cell 2 blank.
bool HCommentTableViewOper::Swap(int32_t cell, int32_t other, std::vector<int32_t>& cells) {
  const auto last = static_cast<size_t>(std::max(cell, other));
  if (cells.size() <= last) cells.resize(last + 1, kBlank);
  std::swap(cells[static_cast<size_t>(cell)], cells[static_cast<size_t>(other)]);
  Refresh(cells);
  // Has to follow Refresh, which selects the old cell again; this makes the selection travel with
  // the comment.
  SelectCell(other);
  return true;
}

bool HCommentTableViewOper::MoveUp(int32_t cell, std::vector<int32_t>& cells) {
  // The first test covers the top row as well as -1 for no current cell.
  if (cell < m_columns || cell >= GetCellCount()) return false;
  return Swap(cell, cell - m_columns, cells);
}

bool HCommentTableViewOper::MoveDown(int32_t cell, std::vector<int32_t>& cells) {
  if (cell < 0 || cell + m_columns > GetCellCount() - 1) return false;
  return Swap(cell, cell + m_columns, cells);
}

bool HCommentTableViewOper::MoveLeft(int32_t cell, std::vector<int32_t>& cells) {
  // The remainder test stops a cell in the first column from wrapping to the end of the row above;
  // MoveRight has the matching test for the last column.
  if (cell - 1 < 0 || cell % m_columns == 0 || cell >= GetCellCount()) return false;
  return Swap(cell, cell - 1, cells);
}

bool HCommentTableViewOper::MoveRight(int32_t cell, std::vector<int32_t>& cells) {
  if (cell < 0 || cell + 1 > GetCellCount() - 1 || (cell + 1) % m_columns == 0) return false;
  return Swap(cell, cell + 1, cells);
}

void HCommentTableViewOper::Refresh(std::vector<int32_t>& cells) {
  // Read before the model is cleared, since the selection is looked up through the view's current
  // index.
  const int32_t selected = GetSelectedCell();
  while (!cells.empty() && IsBlank(cells.back())) cells.pop_back();
  // Always at least one empty row after the last comment.
  const auto n = static_cast<int32_t>(cells.size());
  // Four comments in two columns give 4 / 2 + 1 = 3 rows, the last one empty; three give 2 rows,
  // with one free cell in the last.
  const int32_t rows = n / m_columns + 1;
  m_model->Clear();
  m_model->InsertRows(0, rows, HModelIndex());
  HCommentDefPool& defs = HCommentDefPool::GetInstance();
  for (int32_t i = 0; i < n; ++i) {
    const HCommentDef* def = defs.FindById(cells[static_cast<size_t>(i)]);
    // A blank inside the list is skipped but keeps its place, because the position comes from i
    // and not from a count of the texts shown.
    if (!def || IsBlank(def->GetId())) continue;
    m_model->SetData(m_model->Index(i / m_columns, i % m_columns, HModelIndex()), HVariant(Translate(def->GetText())),
                     ROLE_DISPLAY, false);
  }
  m_view->SetModel(m_model);
  m_view->SetRootIndex(HModelIndex());
  for (int32_t c = 0; c < m_columns; ++c) m_view->SetColumnWidth(c, m_columnWidth);
  m_view->Invalidate();
  SelectCell(selected);
}

// An id unknown to the pool or already in the list is refused with -1 before anything changes, so
// a comment added here never appears twice.
int32_t HCommentTableViewOper::AddText(std::vector<int32_t>& cells, int32_t commentId, bool refresh) {
  if (!HCommentDefPool::GetInstance().FindById(commentId)) return -1;
  if (std::find(cells.begin(), cells.end(), commentId) != cells.end()) return -1;
  const int32_t selected = GetSelectedCell();
  const auto size = static_cast<int32_t>(cells.size());
  int32_t at = selected;
  bool insert = false;
  if (selected < 0) {
    // After the last comment.
    at = size;
    while (at > 0 && IsBlank(cells[static_cast<size_t>(at - 1)])) --at;
  } else if (selected < size && !IsBlank(cells[static_cast<size_t>(selected)])) {
    // Right after the current comment; the ones after it move on a cell.
    at = selected + 1;
    insert = true;
  }
  if (insert) {
    cells.insert(cells.begin() + at, commentId);
  } else {
    // A current cell beyond the list's end is reached by filling up with blanks: cell 6 with a
    // three-entry list makes the list 7 long, with 3 to 5 blank.
    if (at >= static_cast<int32_t>(cells.size())) cells.resize(static_cast<size_t>(at) + 1, kBlank);
    cells[static_cast<size_t>(at)] = commentId;
  }
  // Without a refresh the current cell stays as it was, so a second call inserts right after that
  // same cell, ahead of the comment just added.
  if (refresh) {
    Refresh(cells);
    SelectCell(at);
  }
  return at;
}
