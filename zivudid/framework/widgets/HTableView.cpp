/*
 * Lays a grid over a model, using one HHeaderView store for column widths and one for row heights.
 * Cell rectangles, hit tests and scroll sizes are summed from these stores, and hidden sections
 * count as nothing. Clicks and keys first move the current cell and then change the selection,
 * while model notices adjust the stores and the stored cells. The visible headers sit outside the
 * view, next to its port, but work on the same stores, so a drag there has already changed the
 * grid's geometry when OnColumnResized arrives. Stored spans and per-cell delegates override the
 * plain grid for single cells.
 */
#include "zivudid/framework/widgets/HTableView.h"

#include <algorithm>

#include "graphics/src/Hfontdesc.h"
#include "zivudid/framework/widgets/HAbstractModel.h"
#include "zivudid/framework/widgets/HHeaderView.h"
#include "zivudid/framework/widgets/HItemDelegate.h"
#include "zivudid/framework/widgets/HItemSelectionModel.h"
#include "zivudid/framework/widgets/HTableHeader.h"

namespace {

constexpr int32_t kDefaultColumnWidth = 100;
constexpr int32_t kDefaultRowHeight = 30;

}  // namespace

// The entry owns its delegate, so one delegate must not be set for two cells.
HTableView::HTableItemDelegateInfo::~HTableItemDelegateInfo() { delete delegate; }

HTableView::HTableView(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HAbstractItemView(parent, id, x, y, width, height) {
  m_hHeader = new HHeaderView(this);
  m_vHeader = new HHeaderView(this);
  SetItemDelegate(new HItemDelegate);
  // Mode 3 is the one in which ClickAt looks at Ctrl and Shift.
  SetSelectionMode(3);
}

HTableView::~HTableView() {
  for (HTableItemDelegateInfo* info : m_cellDelegates) delete info;
  m_cellDelegates.clear();
  m_spans.clear();
}

// --------------------------------------------------------------- sizes

int32_t HTableView::ColumnCount() const { return m_model ? m_model->ColumnCount(m_rootIndex) : 0; }

int32_t HTableView::VisibleRowCount() { return m_model ? m_model->RowCount(m_rootIndex) : 0; }

bool HTableView::IsRowHidden(int32_t row) const { return m_vHeader && m_vHeader->IsSectionHidden(row); }

HModelIndex HTableView::IndexOf(int32_t row, int32_t column) const {
  return m_model ? m_model->Index(row, column, m_rootIndex) : HModelIndex();
}

// Gives the near edge of section number count, in content coordinates. With widths 100, 50
// (hidden) and 80, a count of 2 gives 100 and a count of 3 gives 180. A count past the store stops
// at its end, and a null store gives 0.
int32_t HTableView::Sum(const HHeaderView* view, int32_t count) const {
  int32_t sum = 0;
  for (int32_t i = 0; view && i < count && i < view->Count(); ++i)
    if (!view->IsSectionHidden(i)) sum += view->SectionSize(i);
  return sum;
}

int32_t HTableView::GetContentWidth() { return Sum(m_hHeader, m_hHeader ? m_hHeader->Count() : 0); }
int32_t HTableView::GetContentHeight() { return Sum(m_vHeader, m_vHeader ? m_vHeader->Count() : 0); }
int32_t HTableView::GetReservedWidth() { return m_left ? m_left->GetWidth() : 0; }
int32_t HTableView::GetReservedHeight() { return m_top ? m_top->GetHeight() : 0; }

int32_t HTableView::GetHLineStep() {
  // Unit 2 scrolls by whole columns, using the width of the leftmost visible one; with no such
  // cell the step falls back to 10 pixels.
  if (m_hUnit != 2) return 10;
  int32_t dx = 0, dy = 0;
  const HModelIndex index = TopLeftVisibleIndex(dx, dy);
  return index.IsValid() ? ColumnWidth(index.Column()) : 10;
}

int32_t HTableView::GetVLineStep() {
  if (m_hUnit != 1) return 10;
  int32_t dx = 0, dy = 0;
  const HModelIndex index = TopLeftVisibleIndex(dx, dy);
  return index.IsValid() ? RowHeight(index.Row()) : 10;
}

void HTableView::SetColumnWidth(int32_t column, int32_t width) {
  if (m_hHeader) m_hHeader->ResizeSection(column, static_cast<int16_t>(width));
}

void HTableView::SetRowHeight(int32_t row, int32_t height) {
  if (m_vHeader) m_vHeader->ResizeSection(row, static_cast<int16_t>(height));
}

int32_t HTableView::ColumnWidth(int32_t column) const { return m_hHeader ? m_hHeader->SectionSize(column) : 0; }
int32_t HTableView::RowHeight(int32_t row) const { return m_vHeader ? m_vHeader->SectionSize(row) : 0; }
int32_t HTableView::ColumnAlignment(int32_t column) const {
  return m_hHeader ? m_hHeader->SectionAlignment(column) : 0;
}

bool HTableView::SetColumnAlignment(int32_t column, int32_t alignment) {
  if (!m_hHeader || !m_hHeader->SetSectionAlignment(column, alignment)) return false;
  if (m_top && column >= 0 && column < static_cast<int32_t>(m_top->Buttons().size())) {
    HHeadBtn* button = m_top->Buttons()[static_cast<size_t>(column)];
    button->SetTextAlign(alignment, button->GetVAlign());
  }
  // Repaints from the column's left edge to the right end of the view; for a scrolled view the
  // offset is taken off first.
  InvalidateViewRect(HRect(-GetHOffset() + Sum(m_hHeader, column), 0, GetWidth(), GetHeight()));
  return true;
}

void HTableView::SetScrollUnit(int32_t orientation, int32_t unit) {
  if (orientation == 0) m_hUnit = unit;
  if (orientation == 1) m_vUnit = unit;
}

int32_t HTableView::GetScrollUnit(int32_t orientation) const {
  return orientation == 0 ? m_hUnit : orientation == 1 ? m_vUnit : 0;
}

// Throws away earlier section sizes and starts again with the defaults. A visible header reads the
// sections when it is built, so CreateHeader belongs after this call. Without a model only the
// index is remembered.
void HTableView::SetRootIndex(const HModelIndex& index) {
  m_rootIndex = index;
  if (!m_model) return;
  const int32_t columns = m_model->ColumnCount(index), rows = m_model->RowCount(index);
  m_hHeader->ResetSections(columns);
  for (int32_t c = 0; c < columns; ++c) m_hHeader->ResizeSection(c, kDefaultColumnWidth);
  m_vHeader->ResetSections(rows);
  for (int32_t r = 0; r < rows; ++r) m_vHeader->ResizeSection(r, kDefaultRowHeight);
}

// ----------------------------------------------------------------- spans

void HTableView::SetSpan(int32_t row, int32_t column, int32_t rowSpan, int32_t columnSpan) {
  if (row < 0 || column < 0 || rowSpan < 0 || columnSpan < 0) return;
  // The last row and column are inclusive: row 2, column 1 with spans 3 and 2 covers rows 2 to 4
  // and columns 1 to 2.
  const HSpan span{row, column, row + rowSpan - 1, column + columnSpan - 1};
  for (auto it = m_spans.begin(); it != m_spans.end(); ++it) {
    if (it->firstRow != row || it->firstColumn != column) continue;
    // Spans are found by their top left cell, and a size of 1 by 1 turns an existing one back into
    // a plain cell.
    if (rowSpan == 1 && columnSpan == 1) {
      m_spans.erase(it);
    } else {
      *it = span;
    }
    return;
  }
  m_spans.push_back(span);
}

void HTableView::SpanAt(HSpan& out, int32_t row, int32_t column) const {
  // The first stored span that contains the cell wins if several overlap. A cell outside the spans
  // gets a span of just itself, so callers need no special case.
  for (const HSpan& s : m_spans) {
    if (s.Contains(row, column)) {
      out = s;
      return;
    }
  }
  out = HSpan{row, column, row, column};
}

void HTableView::SetCellDelegate(int32_t row, int32_t column, HAbstractDelegate* delegate) {
  for (HTableItemDelegateInfo* info : m_cellDelegates) {
    if (info->row == row && info->column == column) {
      // Setting the same delegate again must not delete it, since the entry goes on using it.
      if (info->delegate != delegate) delete info->delegate;
      info->delegate = delegate;
      return;
    }
  }
  m_cellDelegates.push_back(new HTableItemDelegateInfo(row, column, delegate));
}

HAbstractDelegate* HTableView::DelegateForIndex(const HModelIndex& index) {
  // Cell delegates count only for cells directly under the root index. An entry with a null
  // delegate falls through to the base class's choice.
  if (index.IsValid() && index.Parent() == m_rootIndex)
    for (HTableItemDelegateInfo* info : m_cellDelegates)
      if (info->row == index.Row() && info->column == index.Column() && info->delegate) return info->delegate;
  return HAbstractItemView::DelegateForIndex(index);
}

// -------------------------------------------------------------- geometry

void HTableView::VisualRect(HRect& out, const HModelIndex& index) {
  // The rectangle stays empty for an invalid index and for a cell covered by another cell's span;
  // callers test for empty before they repaint.
  out = HRect();
  if (!index.IsValid()) return;
  HSpan span;
  SpanAt(span, index.Row(), index.Column());
  if (span.firstRow != index.Row() || span.firstColumn != index.Column()) return;
  // The result is in view coordinates, so it moves with scrolling. With columns of 100 and an
  // offset of 30, a span over columns 1 and 2 runs from 70 to 270.
  const int32_t left = -GetHOffset() + Sum(m_hHeader, span.firstColumn);
  const int32_t top = -GetVOffset() + Sum(m_vHeader, span.firstRow);
  const int32_t width = Sum(m_hHeader, span.lastColumn + 1) - Sum(m_hHeader, span.firstColumn);
  const int32_t height = Sum(m_vHeader, span.lastRow + 1) - Sum(m_vHeader, span.firstRow);
  out = HRect(left, top, left + width, top + height);
}

HModelIndex HTableView::IndexAt(int32_t x, int32_t y) {
  if (!m_model || VisibleRowCount() == 0) return HModelIndex();
  const auto find = [](const HHeaderView* view, int32_t count, int32_t at) {
    int32_t sum = 0;
    for (int32_t i = 0; i < count && i < view->Count(); ++i) {
      if (view->IsSectionHidden(i)) continue;
      sum += view->SectionSize(i);
      // The comparison is strict, so an edge belongs to the section that starts there: with widths
      // of 100, position 99 is section 0 and 100 is section 1. Sections of zero size are never
      // hit.
      if (sum > at) return i;
    }
    return -1;
  };
  // The point is made relative to the view and then shifted by the scroll offset into content
  // coordinates.
  const int32_t row = find(m_vHeader, VisibleRowCount(), GetVOffset() + y - m_y);
  const int32_t column = find(m_hHeader, ColumnCount(), GetHOffset() + x - m_x);
  if (row < 0 || column < 0) return HModelIndex();
  HSpan span;
  SpanAt(span, row, column);
  // A hit anywhere inside a span is reported as the span's top left cell, the one that has a
  // rectangle.
  return IndexOf(span.firstRow, span.firstColumn);
}

HModelIndex HTableView::TopLeftVisibleIndex(int32_t& dx, int32_t& dy) {
  dx = dy = 0;
  if (!m_model) return HModelIndex();
  const auto find = [](const HHeaderView* view, int32_t count, int32_t offset, int32_t& d) {
    int32_t sum = 0;
    for (int32_t i = 0; i < count && i < view->Count(); ++i) {
      if (view->IsSectionHidden(i)) continue;
      if (sum + view->SectionSize(i) > offset) {
        // The part of the section already scrolled out of view: with widths of 100 and an offset
        // of 130 the section is 1 and this is 30.
        d = offset - sum;
        return i;
      }
      sum += view->SectionSize(i);
    }
    return -1;
  };
  const int32_t row = find(m_vHeader, VisibleRowCount(), GetVOffset(), dy);
  const int32_t column = find(m_hHeader, ColumnCount(), GetHOffset(), dx);
  // Unlike IndexAt this does not resolve spans, so the cell returned may be a covered one.
  return row < 0 || column < 0 ? HModelIndex() : IndexOf(row, column);
}

void HTableView::ScrollTo(const HModelIndex& index) {
  if (!index.IsValid() || !m_model || index.Row() >= VisibleRowCount() || index.Column() >= ColumnCount()) return;
  HRect r;
  VisualRect(r, index);
  const int32_t w = GetWidth(), h = GetHeight();
  int32_t v = GetVOffset(), x = GetHOffset();
  // A cell at least as tall as the view is aligned to its top edge. Otherwise the view moves by
  // the least amount: in a view 200 high, a cell from 190 to 220 scrolls by 20. The same is done
  // for the width below.
  if (r.bottom - r.top >= h) {
    if (r.top != 0) v += r.top;
  } else if (r.top < 0) {
    v += r.top;
  } else if (r.bottom > h) {
    v += r.bottom - h;
  }
  if (r.right - r.left >= w) {
    if (r.left != 0) x += r.left;
  } else if (r.left < 0) {
    x += r.left;
  } else if (r.right > w) {
    x += r.right - w;
  }
  v = std::max(v, 0);
  x = std::max(x, 0);
  if (v == GetVOffset() && x == GetHOffset()) return;
  // ScrollBy takes distances, so the current offsets are taken off the targets again.
  ScrollBy(x - GetHOffset(), v - GetVOffset());
  NotifyScrollRangeChanged();
}

// Moves each header by its own axis only, which keeps its buttons over the columns or beside the
// rows.
void HTableView::OnScrolled(int32_t dx, int32_t dy) {
  if (m_top) m_top->ScrollSections(dx);
  if (m_left) m_left->ScrollSections(dy);
}

// ---------------------------------------------------- current, selection

void HTableView::SetCurrentIndex(const HModelIndex& index, bool ensureVisible) {
  // Scrolling comes before the equality test, so asking for the current cell again still brings it
  // into view. It also comes before the rectangles are taken, which depend on the scroll offsets.
  if (ensureVisible) ScrollTo(index);
  if (index == m_current) return;
  HRect before, after;
  // The old rectangle has to be taken while m_current still holds the old cell; both cells are
  // repainted.
  VisualRect(before, m_current);
  VisualRect(after, index);
  m_current = index;
  if (!before.IsEmpty()) InvalidateViewRect(before);
  if (!after.IsEmpty()) InvalidateViewRect(after);
}

void HTableView::SetCurrentAndSelect(const HModelIndex& index, uint32_t flags, bool ensureVisible) {
  SetCurrentIndex(index, ensureVisible);
  // An invalid index clears the current cell but leaves the selection as it was.
  if (m_selection && index.IsValid()) m_selection->Select(index, flags);
}

void HTableView::SelectAll(bool select) {
  if (!m_selectionEnabled || !m_selection || !m_model || VisibleRowCount() == 0 || ColumnCount() == 0) return;
  m_selection->Select(HItemSelectionRange(IndexOf(0, 0), IndexOf(VisibleRowCount() - 1, ColumnCount() - 1)),
                      select ? SelSelect : SelClear);
}

void HTableView::OnSelectionChanged(const std::vector<HModelIndex>& indexes) {
  for (const HModelIndex& index : indexes) {
    HRect r;
    VisualRect(r, index);
    if (!r.IsEmpty()) InvalidateViewRect(r);
  }
}

void HTableView::ClickAt(HMessage& mail) {
  if (!m_selectionEnabled || !m_selection) return;
  const HModelIndex index = IndexAt(PointerX(mail), PointerY(mail));
  // A click beyond the cells gives an invalid index: the current cell is cleared and the selection
  // stays.
  SetCurrentIndex(index, true);
  if (!m_current.IsValid()) return;
  HSpan span;
  SpanAt(span, m_current.Row(), m_current.Column());
  HModelIndex start = m_current;
  // The current cell is already the top left of its span, so adding the span's extent gives the
  // opposite corner and the whole span is selected.
  HModelIndex end = IndexOf(m_current.Row() + span.lastRow - span.firstRow,
                            m_current.Column() + span.lastColumn - span.firstColumn);
  uint32_t flags = SelClear | SelSelect;
  bool anchorMoves = true;
  // Mode 0 only clears, mode 2 toggles, mode 3 depends on the modifier, and other modes replace
  // the selection by the clicked cell.
  switch (m_selectionMode) {
    case 0: flags = SelClear; break;
    case 2: flags = SelToggle; break;
    case 3:
      if (mail.param == KEY_MOD_CTRL) {
        flags = SelToggle;
        anchorMoves = false;
      } else if (mail.param == KEY_MOD_SHIFT) {
        // Shift selects from the anchor to the clicked cell, or from the first cell if there is no
        // anchor. The anchor stays, so further Shift clicks stretch the range from the same place.
        start = m_anchor.IsValid() ? IndexOf(m_anchor.Row(), m_anchor.Column()) : IndexOf(0, 0);
        end = m_current;
        anchorMoves = false;
      }
      break;
    default: break;
  }
  if (anchorMoves) m_anchor = m_current;
  // The ends may come in any order. With the anchor at row 5, column 3 and a click at row 2,
  // column 4, the range is rows 2 to 5 and columns 3 to 4.
  const int32_t top = std::min(start.Row(), end.Row()), bottom = std::max(start.Row(), end.Row());
  const int32_t left = std::min(start.Column(), end.Column()), right = std::max(start.Column(), end.Column());
  m_selection->Select(HItemSelectionRange(IndexOf(top, left), IndexOf(bottom, right)), flags);
}

void HTableView::OnLButtonDown(HMessage& mail) {
  HAbstractItemView::OnLButtonDown(mail);
  ClickAt(mail);
}

void HTableView::OnTouchDown(HMessage& mail) {
  HAbstractItemView::OnTouchDown(mail);
  // The base class still gets the extra touch mail, but it must not move the current cell or the
  // selection.
  if (mail.mailId != GM_TOUCH_EXTRA) ClickAt(mail);
}

void HTableView::TakeFocus(int32_t code) {
  HAbstractItemView::TakeFocus(code);
  // A view that takes the focus without a current cell starts at the top left visible one; an
  // existing one is kept.
  if (!m_current.IsValid()) {
    int32_t dx = 0, dy = 0;
    SetCurrentIndex(TopLeftVisibleIndex(dx, dy), true);
  }
}

// ------------------------------------------------------------ sorting

int32_t HTableView::SortByColumn(int32_t section, int32_t headerId, intptr_t modifier) {
  // The return value travels back to the clicked header strip, where 1 or -1 draws the arrow and 0
  // removes it.
  if (!m_hHeader || !m_model || !m_sortingEnabled) return 0;
  // The edit is committed before the sort, while the editor's cell is still in its old row.
  CommitEditor();
  if (m_top && headerId == m_topId && m_top->IsSortable()) {
    // A column already sorted by 1 turns to -1; a column in any other state starts with 1.
    const int32_t order = m_top->SortOrderOf(section) == 1 ? -1 : 1;
    m_model->Sort(m_hHeader->LogicalIndex(section), order);
    return order;
  }
  // A click on the row header selects whole rows and sorts nothing. With Shift, clicking row 2
  // while the current row is 5 selects rows 2 to 5.
  if (m_left && headerId == m_leftId && m_selectionEnabled && m_selection && ColumnCount() > 0) {
    const int32_t row = m_vHeader->LogicalIndex(section);
    int32_t first = row, last = row;
    uint32_t flags = SelClear | SelSelect;
    if (modifier == KEY_MOD_SHIFT && m_current.IsValid()) {
      first = std::min(row, m_current.Row());
      last = std::max(row, m_current.Row());
    } else if (modifier == KEY_MOD_CTRL) {
      flags = SelToggle;
    }
    m_selection->Select(HItemSelectionRange(IndexOf(first, 0), IndexOf(last, ColumnCount() - 1)), flags);
  }
  return 0;
}

void HTableView::OnColumnResized(int32_t senderId, int32_t section, int32_t) {
  CommitEditor();
  if (m_top && senderId == m_topId) {
    // Only cells from the resized section onwards have moved, so the area before it is not
    // repainted.
    InvalidateViewRect(HRect(-GetHOffset() + Sum(m_hHeader, section), 0, GetWidth(), GetHeight()));
  } else if (m_left && senderId == m_leftId) {
    InvalidateViewRect(HRect(0, -GetVOffset() + Sum(m_vHeader, section), GetWidth(), GetHeight()));
  }
  ContentChanged();
}

// -------------------------------------------------------------- headers

void HTableView::CreateHeader(int32_t orientation, int32_t size) {
  // A header is made a child of the port's parent, so that it does not scroll with the view. If
  // the view is not nested that deep, no header is made.
  auto* port = dynamic_cast<HWidget*>(GetParent());
  HObject* frame = port ? port->GetParent() : nullptr;
  if (!frame || (orientation != 0 && orientation != 1)) return;
  // Removing an old header first gives its space back to the port; otherwise a second call would
  // shrink the port twice.
  RemoveHeader(orientation);
  if (orientation == 0) {
    const int32_t leftWidth = m_left ? m_left->GetWidth() : 0;
    // The smallest column is as wide as the letter M, or 8 pixels without a font.
    const auto minimum = static_cast<int16_t>(GetFont() ? GetFont()->GetTextExtent("M").width : 8);
    // SortByColumn and OnColumnResized compare sender ids with this one to tell the two headers
    // apart.
    m_topId = AllocateDynamicObjectId();
    m_top = new HHeader(frame, m_topId, GetWidth() - leftWidth, size, m_hHeader, 0, minimum);
    for (size_t i = 0; i < m_top->Buttons().size(); ++i)
      m_top->Buttons()[i]->SetTextAlign(m_hHeader->SectionAlignment(static_cast<int32_t>(i)),
                                        m_top->Buttons()[i]->GetVAlign());
    // The port gives up the strip's height at its top: with a size of 20, a port 300 high moves
    // down by 20 and becomes 280 high. A row header moves and shrinks with it to stay beside the
    // rows.
    port->MoveBy(0, size);
    port->SetHeight(port->GetHeight() - size);
    if (m_left) {
      m_left->MoveBy(0, size);
      m_left->SetHeight(m_left->GetHeight() - size);
      m_top->MoveBy(leftWidth, 0);
    }
    m_top->SetShownFlag(true);
    m_top->Show();
  } else {
    const int32_t topHeight = m_top ? m_top->GetHeight() : 0;
    const auto minimum = static_cast<int16_t>(GetFont() ? GetFont()->GetHeight() : 8);
    m_leftId = AllocateDynamicObjectId();
    m_left = new HHeader(frame, m_leftId, size, GetHeight() - topHeight, m_vHeader, 1, minimum);
    // Row buttons show no arrow, but their clicks are still reported and select rows.
    m_left->SetSortable(false);
    port->MoveBy(size, 0);
    port->SetWidth(port->GetWidth() - size);
    m_left->MoveBy(0, topHeight);
    if (m_top) {
      m_top->MoveBy(size, 0);
      m_top->SetWidth(m_top->GetWidth() - size);
    }
    m_left->SetShownFlag(true);
    m_left->Show();
  }
}

void HTableView::RemoveHeader(int32_t orientation) {
  auto* port = dynamic_cast<HWidget*>(GetParent());
  if (orientation == 0 && m_top) {
    // The size is read before the header is deleted, and the port and the other header get back
    // exactly the space CreateHeader took from them.
    const int32_t h = m_top->GetHeight();
    if (port) {
      port->MoveBy(0, -h);
      port->SetHeight(port->GetHeight() + h);
    }
    if (m_left) {
      m_left->MoveBy(0, -h);
      m_left->SetHeight(m_left->GetHeight() + h);
    }
    delete m_top;
    m_top = nullptr;
    m_topId = -1;
  } else if (orientation == 1 && m_left) {
    const int32_t w = m_left->GetWidth();
    if (port) {
      port->MoveBy(-w, 0);
      port->SetWidth(port->GetWidth() + w);
    }
    if (m_top) {
      m_top->MoveBy(-w, 0);
      m_top->SetWidth(m_top->GetWidth() + w);
    }
    delete m_left;
    m_left = nullptr;
    m_leftId = -1;
  }
}

// --------------------------------------------------------- model changes

void HTableView::OnRowsInserted(const HModelStructureRecord& record) {
  if (record.parent != m_rootIndex || record.first < 0 || record.count <= 0) return;
  // The current cell and the anchor stay on their data: with 2 rows inserted at 3, row 5 becomes 7
  // and row 2 stays.
  for (HModelIndex* cell : {&m_current, &m_anchor})
    if (cell->IsValid() && cell->Row() >= record.first) *cell = IndexOf(cell->Row() + record.count, cell->Column());
  m_vHeader->InsertSections(record.first, record.count);
  ContentChanged();
  InvalidateViewRect(HRect(0, -GetVOffset() + Sum(m_vHeader, record.first), GetWidth(), GetHeight()));
}

void HTableView::OnRowsRemoved(const HModelStructureRecord& record) {
  if (record.parent != m_rootIndex || record.first < 0 || record.count <= 0) return;
  // With 2 rows removed at 3, a stored cell in row 4 becomes invalid, one in row 6 moves to 4 and
  // one in row 2 stays.
  for (HModelIndex* cell : {&m_current, &m_anchor}) {
    if (!cell->IsValid() || cell->Row() < record.first) continue;
    *cell = cell->Row() < record.first + record.count ? HModelIndex()
                                                       : IndexOf(cell->Row() - record.count, cell->Column());
  }
  m_vHeader->RemoveSections(record.first, record.count);
  ContentChanged();
  // Everything from the first removed row downwards has moved up, so the repaint starts there.
  InvalidateViewRect(HRect(0, -GetVOffset() + Sum(m_vHeader, record.first), GetWidth(), GetHeight()));
}

void HTableView::OnColumnsInserted(const HModelStructureRecord& record) {
  if (record.parent == m_rootIndex && record.first >= 0 && record.count > 0) {
    m_hHeader->InsertSections(record.first, record.count);
  }
  ContentChanged();
  Invalidate();
}

void HTableView::OnColumnsRemoved(const HModelStructureRecord& record) {
  if (record.parent == m_rootIndex && record.first >= 0 && record.count > 0) {
    m_hHeader->RemoveSections(record.first, record.count);
  }
  ContentChanged();
  Invalidate();
}

bool HTableView::OnRowsReordered(const HModelReorderRecord& record) {
  if (!HAbstractItemView::OnRowsReordered(record)) return false;
  if (record.parent != m_rootIndex) return true;
  const auto n = static_cast<int32_t>(record.rowMap.size());
  // rowMap gives the new row for each old row; a row outside the map keeps its number.
  const auto moved = [&](int32_t row) { return row >= 0 && row < n ? record.rowMap[static_cast<size_t>(row)] : row; };
  for (HTableItemDelegateInfo* info : m_cellDelegates) info->row = moved(info->row);
  for (HModelIndex* cell : {&m_current, &m_anchor})
    if (cell->IsValid()) *cell = IndexOf(moved(cell->Row()), cell->Column());
  // The store takes, per new place, the section of the row that moved there.
  std::vector<int32_t> from(static_cast<size_t>(n), 0);
  // Turns the map around: a rowMap of {2, 0, 1} gives from = {1, 2, 0}. The range check guards the
  // write into from.
  for (int32_t old = 0; old < n; ++old) {
    const int32_t now = record.rowMap[static_cast<size_t>(old)];
    if (now < 0 || now >= n) return true;
    from[static_cast<size_t>(now)] = old;
  }
  m_vHeader->ReorderSections(from);
  Invalidate();
  return true;
}

// The column store is not touched, so column widths survive a reset while row heights return to
// the default.
void HTableView::Reset() {
  HAbstractItemView::Reset();
  m_current = HModelIndex();
  m_anchor = HModelIndex();
  // The rows went without a removal notice: the row store starts again.
  const int32_t rows = VisibleRowCount();
  m_vHeader->ResetSections(rows);
  for (int32_t r = 0; r < rows; ++r) m_vHeader->ResizeSection(r, kDefaultRowHeight);
}

// ------------------------------------------------------------------ keys

HModelIndex HTableView::Search(int32_t row, int32_t column, int32_t dr, int32_t dc, bool readingOrder,
                               bool skipSpanned) {
  // Steps before it tests, so the starting cell is not tested itself, and a start just outside the
  // grid is allowed. The step must not be zero, or a hidden starting cell would keep the loop
  // going for ever. In reading order only dc counts.
  const int32_t rows = VisibleRowCount(), columns = ColumnCount();
  for (;;) {
    if (readingOrder) {
      column += dc;
      // Reading order wraps at the row's end: with 4 columns, a step forward from row 1, column 3
      // goes to row 2, column 0, and a step back returns.
      if (column >= columns) {
        column = 0;
        ++row;
      } else if (column < 0) {
        column = columns - 1;
        --row;
      }
    } else {
      row += dr;
      column += dc;
    }
    if (row < 0 || row >= rows || column < 0 || column >= columns) return HModelIndex();
    // Hidden cells are passed over by taking another step in the same direction, until a cell fits
    // or the grid ends.
    if (IsRowHidden(row) || IsColumnHidden(column)) continue;
    if (skipSpanned) {
      HSpan span;
      SpanAt(span, row, column);
      // Covered cells are skipped, so a span is visited once, at its top left cell.
      if (span.firstRow != row || span.firstColumn != column) continue;
    }
    return IndexOf(row, column);
  }
}

// The current cell must also be selected, so after Ctrl has toggled it off the movement keys do
// nothing. The range checks cover a model that has become smaller.
bool HTableView::CurrentUsable() {
  return m_current.IsValid() && m_model && m_current.Row() < VisibleRowCount() && m_current.Column() < ColumnCount() &&
         IsSelected(m_current);
}

bool HTableView::MoveCurrentTo(const HModelIndex& index) {
  if (!index.IsValid()) return true;  // consumed, nothing moves
  SetCurrentIndex(index, true);
  if (m_selection) m_selection->Select(index, SelClear | SelSelect);
  return true;
}

// False means the key was not used. At the edge of the grid the search finds nothing, yet
// MoveCurrentTo still answers true.
bool HTableView::KeyMove(int32_t modifier, int32_t dr, int32_t dc) {
  if (modifier != 0 || !CurrentUsable()) return false;
  return MoveCurrentTo(Search(m_current.Row(), m_current.Column(), dr, dc, false, false));
}

bool HTableView::KeyUp(int32_t modifier) { return KeyMove(modifier, -1, 0); }
bool HTableView::KeyDown(int32_t modifier) { return KeyMove(modifier, 1, 0); }
bool HTableView::KeyLeft(int32_t modifier) { return KeyMove(modifier, 0, -1); }
bool HTableView::KeyRight(int32_t modifier) { return KeyMove(modifier, 0, 1); }
// Enter moves down whatever modifier is held, because 0 is passed on.
bool HTableView::KeyEnter(int32_t) { return KeyMove(0, 1, 0); }

bool HTableView::KeyHome(int32_t modifier) {
  if (modifier != 0 || !CurrentUsable()) return false;
  // Starts one place before the first column, so the first step lands on column 0 and hidden
  // columns are skipped. KeyEnd does the same from behind the last column.
  return MoveCurrentTo(Search(m_current.Row(), -1, 0, 1, false, false));
}

bool HTableView::KeyEnd(int32_t modifier) {
  if (modifier != 0 || !CurrentUsable()) return false;
  return MoveCurrentTo(Search(m_current.Row(), ColumnCount(), 0, -1, false, false));
}

bool HTableView::KeyTab(int32_t modifier) {
  if (!CurrentUsable()) return false;
  const bool backward = modifier == KEY_MOD_SHIFT;
  // Shift+Tab on the first cell is consumed without moving. Tab past the last cell finds nothing
  // and answers false instead.
  if (backward && m_current.Row() == 0 && m_current.Column() == 0) return true;
  const HModelIndex next = Search(m_current.Row(), m_current.Column(), 0, backward ? -1 : 1, true, false);
  if (!next.IsValid()) return false;
  return MoveCurrentTo(next);
}

// ------------------------------------------------------ editor navigation

bool HTableView::EditNext(bool forward) {
  if (!m_attached || !m_editingIndex.IsValid() || !m_model) return false;
  // Walks in reading order and skips covered cells. False at either end of the grid lets the
  // caller hand the focus on.
  return EditAt(Search(m_editingIndex.Row(), m_editingIndex.Column(), 0, forward ? 1 : -1, true, true));
}

bool HTableView::EditVertical(bool down) {
  if (!m_attached || !m_editingIndex.IsValid() || !m_model) return false;
  return EditAt(Search(m_editingIndex.Row(), m_editingIndex.Column(), down ? 1 : -1, 0, false, false));
}

bool HTableView::EditAt(const HModelIndex& index) {
  if (!index.IsValid()) return false;
  // Edit comes first because the selection below uses m_editingIndex, not the index passed in.
  Edit(index);
  SetCurrentIndex(index, false);
  if (m_selectionEnabled && m_selection) m_selection->Select(m_editingIndex, SelClear | SelSelect);
  return true;
}

void HTableView::FocusNext(HChildMessage& record) {
  // Focus leaves the table only when no editor is open or no further cell can be edited.
  if (!EditNext(true)) HAbstractItemView::FocusNext(record);
}

void HTableView::FocusPrevious(HChildMessage& record) {
  if (!EditNext(false)) HAbstractItemView::FocusPrevious(record);
}

void HTableView::OnChildNotify(HChildMessage& record) {
  // An editor's up and down move the edit to the cell above or below.
  if ((record.mailId == GN_FOCUS_DOWN || record.mailId == GN_FOCUS_UP) && m_attached && m_editingIndex.IsValid()) {
    // The result is not used: in the first or last row the edit stays where it is, and the mail
    // still counts as handled.
    EditVertical(record.mailId == GN_FOCUS_DOWN);
    return;
  }
  HAbstractItemView::OnChildNotify(record);
}
