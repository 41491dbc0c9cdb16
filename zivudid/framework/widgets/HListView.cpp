
/*
 * Holds the rows of a list and manages selection, scrolling, sorting, columns and the header,
 * while a strategy chosen by the view mode supplies geometry and row painting. Rows are owned from
 * InsertItem until they are removed or the list goes away, and m_top is the index of the first row
 * shown. Changes that affect size are marked first, and NotifyContentChanged then tells the
 * parent. Scrolling, column changes and sorting end a running cell edit. A pop-up variant that
 * acts on release and a helper that builds a list inside a scroll view complete the file.
 */
#include "zivudid/framework/widgets/HListView.h"

#include <algorithm>

#include "src/kernel/HResManager.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HAbstractItemView.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HScrollView.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"

// Starts with the details strategy; SetViewMode switches it. The child mail queue serves controls
// such as cell editors, which are created as children of the list.
HListView::HListView(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                     HCtrlAbstractFactory* factory)
    : HScrollable(parent, id, x, y, width, height),
      m_searchTimer(new HListviewAlarmee(this)),
      m_factory(factory),
      m_strategy(HListViewDetailsStrategy::Instance()) {
  SetCornerRadius(0, 0);
  SetRoundedFlag(false);
  SetFocusable();
  SetFocusStrategy(GetByIndexStrategy());
  CreateChildMailQueue(32);
}

HListView::~HListView() {
  delete m_knob;
  m_knob = nullptr;
  // The timer holds a pointer to this list, so it is stopped before either of them goes.
  m_searchTimer->Stop();
  delete m_searchTimer;
  HideToolTip();
  std::vector<HListItem*> rows;
  // The rows are moved to a local vector and the row pointers cleared before deletion. A row's
  // destructor ends its edits and may ask for a repaint, which then finds an empty list and does
  // nothing.
  rows.swap(m_items);
  m_current = m_anchor = m_tooltipRow = m_hot = m_focusRow = m_editRow = nullptr;
  for (HListItem* row : rows) delete row;
}

// Called from the row's destructor. Only the tooltip row is cleared here; RemoveItem and
// DeleteAllItems clear the other row pointers themselves.
void HListView::ForgetRow(const HListItem* row) {
  if (m_tooltipRow == row) m_tooltipRow = nullptr;
}

// ------------------------------------------------------------- mails

void HListView::OnBroadcast(HMessage& record) {
  if (record.mailId == INPUT_MAIL_KNOB_STEP) {
    StepHot(record.param, static_cast<int32_t>(record.data));
    return;
  }
  HScrollable::OnBroadcast(record);
}

void HListView::OnMail(HMessage& record) {
  if (record.mailId == INPUT_MAIL_SELECT) {
    SelectHotItem();
    MarkHandled(record);
    return;
  }
  if (record.mailId == MAIL_KNOB_ACTIVATE) {
    // Activation needs the hot row to be the current one as well, so a row must be selected before
    // it can be activated. The mail counts as handled either way and does not reach the base
    // class.
    if (m_hot && m_selectable && m_hot == m_current) NotifyParentAsync(IV_ACTIVATED, 0, GetItemIndex(m_hot));
    MarkHandled(record);
    return;
  }
  HScrollable::OnMail(record);
}

void HListView::OnChildMail(HChildMessage& record) {
  // The active cell of the current row gets the mail first. This is how an edit cell learns that
  // its editor lost the focus and closes it.
  if (m_current && m_current->GetActiveCell() && m_current->GetActiveCell()->OnChildMail(record)) return;
  HScrollable::OnChildMail(record);
}

void HListView::OnChildNotify(HChildMessage& record) {
  if (record.mailId == SN_VIEWPORT_WIDTH) {
    // A child's question about the port width is passed up to the list's own parent, and the
    // answer goes back in record.result.
    record.result = NotifyParent(SN_VIEWPORT_WIDTH, 9, 0);
    return;
  }
  HScrollable::OnChildNotify(record);
}

int32_t HListView::GetPortWidth() { return static_cast<int32_t>(NotifyParent(SN_VIEWPORT_WIDTH, 9, 0)); }
int32_t HListView::GetPortHeight() {
  return static_cast<int32_t>(NotifyParent(LV_NOTIFY_VIEWPORT_HEIGHT, 9, 0));
}

void HListView::DropEditorFocus() {
  if (m_focusedChild) {
    m_focusedChild->LoseFocus();
    m_focusedChild = nullptr;
  }
}

bool HListView::HitTest(const HMessage& mail) {
  // The point must also lie in the visible part, so a portion of the list that is scrolled out of
  // the port takes no pointer input.
  return HScrollable::HitTest(mail) && m_visible.ContainsPoint(PointerX(mail), PointerY(mail));
}

void HListView::GetToolTipPosition(int32_t& x, int32_t& y) {
  if (m_viewMode == LV_MODE_THUMBNAILS && m_tooltipRow) {
    const int32_t index = GetItemIndex(m_tooltipRow);
    x = m_x + GetItemX(index);
    // Puts the tip above the thumbnail with a gap of 2: list at y 10, item at 50 and a tip 18 high
    // give 40.
    y = m_y + GetItemY(index) - m_tipHeight - 2;
    return;
  }
  HScrollable::GetToolTipPosition(x, y);
}

// ------------------------------------------------------- scroll content

int32_t HListView::GetHLineStep() { return m_items.empty() ? 5 : m_strategy->GetHLineStep(this); }
int32_t HListView::GetVLineStep() { return m_items.empty() ? 0 : m_strategy->GetVLineStep(this); }
int32_t HListView::GetViewportWidth() { return m_items.empty() ? 10 : m_strategy->GetHPageStep(this); }
int32_t HListView::GetViewportHeight() { return m_items.empty() ? 0 : m_strategy->GetVPageStep(this); }

int32_t HListView::GetContentWidth() {
  // An empty list with a header still has a width, so the columns can be scrolled.
  if (m_items.empty() && !m_header) return 0;
  // -1 means not yet measured. The result is kept after that, so a change that affects the width
  // has to set m_contentWidth back to -1.
  if (m_contentWidth == -1) m_contentWidth = static_cast<int16_t>(m_strategy->GetContentWidth(this));
  return m_contentWidth;
}

int32_t HListView::GetContentHeight() { return m_items.empty() ? 0 : m_strategy->GetContentHeight(this); }
int32_t HListView::GetReservedWidth() { return m_header ? GetListBorder() : 0; }
int32_t HListView::GetVOffset() { return m_items.empty() ? 0 : m_strategy->GetVScrollPos(this); }

void HListView::ResetHOffset() {
  if (m_header) m_header->ShiftColumns(-m_hOffset);
  m_hOffset = 0;
}

void HListView::ResetVOffset() {
  m_top = 0;
  if (m_header) m_header->RepaintWidget();
  NotifyContentChanged();
  RepaintAll();
}

void HListView::SetScrollOffsets(int32_t x, int32_t y) {
  // The header takes a distance, not a position: going from 30 to 50 shifts by 20. It must
  // therefore run before m_hOffset is overwritten.
  if (m_header) m_header->ShiftColumns(x - m_hOffset);
  m_hOffset = x;
  m_vOffset = y;
  if (!m_items.empty()) {
    // An open editor was placed at the cell's old rectangle and would not follow the rows.
    EndEdit();
    m_strategy->SetTop(this, m_strategy->GetTopForOffset(this, x, y));
  }
  RepaintAll();
}

// Called for a sort from the header: direction 1 turns into -1, and anything else into 1. The
// result is the direction to mark. Without a header or rows the present direction is returned and
// nothing is sorted.
int32_t HListView::SortByColumn(int32_t column, int32_t, intptr_t) {
  if (!m_header || m_items.empty()) return m_sortDirection;
  const int32_t direction = m_sortDirection == 1 ? -1 : 1;
  // Without a sort the header shows no mark.
  return SortByColumn(column, direction) ? direction : 0;
}

// The column arrives in record.data and the fitted width goes back in record.result. An invalid
// column leaves the result untouched.
void HListView::FitColumnWidth(HChildMessage& record) {
  const int32_t column = static_cast<int32_t>(record.data);
  if (column < 0 || column >= GetColumnCount()) return;
  const int32_t width = AutoFitColumnWidth(column);
  m_columnWidths[static_cast<size_t>(column)] = static_cast<int16_t>(width);
  record.result = width;
  MarkContentChanged();
  // The header sizes its own button from the answer.
  if (m_header) m_header->RepaintWidget();
  NotifyContentChanged();
  RepaintAll();
}

void HListView::OnColumnResized(int32_t, int32_t column, int32_t width) {
  if (column < 0 || column >= GetColumnCount()) return;
  // The editor was created with the old cell width, so it is closed before the width changes.
  EndEdit();
  m_columnWidths[static_cast<size_t>(column)] = static_cast<int16_t>(width);
  MarkContentChanged();
  if (m_header) m_header->RepaintWidget();
  NotifyContentChanged();
  RepaintAll();
}

// An invalid index leaves all three outputs as they were, so callers set them beforehand.
void HListView::GetItemColors(int32_t index, int32_t& back, int32_t& text, int32_t& frame) {
  if (IsValidIndex(index)) m_strategy->GetItemColors(this, index, back, text, frame);
}

void HListView::SetTooltipItem(HListItem* row) {
  if (row == m_tooltipRow) return;
  if (HListItem* old = m_tooltipRow) {
    // The hovered cell of the old row is told first, so a check box or radio button drops its
    // hover icon, and only then is the pointer to it cleared.
    if (HListCell* cell = old->GetHoveredCell()) cell->OnMouseLeave();
    old->SetHoveredCell(nullptr);
    m_strategy->RepaintHover(this, old);
  }
  m_tooltipRow = row;
  if (row) m_strategy->RepaintHover(this, row);
}

// ------------------------------------------------------------------ rows

HListItem* HListView::GetItem(int32_t index) const {
  return IsValidIndex(index) ? m_items[static_cast<size_t>(index)] : nullptr;
}

// A linear search by pointer, giving -1 for null or a row not in the list. Calling it for each row
// of a long list costs quadratic time.
int32_t HListView::GetItemIndex(const HListItem* row) const {
  if (!row) return -1;
  auto it = std::find(m_items.begin(), m_items.end(), row);
  return it == m_items.end() ? -1 : static_cast<int32_t>(it - m_items.begin());
}

void HListView::InsertItem(HListItem* row, int32_t index) {
  if (!row) return;
  // The index is cut to 16 bits. A negative one, or one at or past the end, appends: with 3 rows,
  // -1 and 3 both append, while 1 inserts before the second row. Nothing is repainted here;
  // Refresh does that after the rows are in.
  const int16_t at = static_cast<int16_t>(index);
  if (at < 0 || at >= GetItemCount()) {
    m_items.push_back(row);
  } else {
    m_items.insert(m_items.begin() + at, row);
  }
  row->SetOwner(this);
  MarkContentChanged();
}

void HListView::RemoveItem(HListItem* row) {
  const int32_t index = GetItemIndex(row);
  if (index < 0) return;
  // Each pointer to the row is dropped before the row is deleted, or later input would use freed
  // memory.
  for (HListItem** ref : {&m_current, &m_anchor, &m_tooltipRow, &m_focusRow, &m_editRow, &m_hot})
    if (*ref == row) *ref = nullptr;
  // The rectangle is asked for while the row is still in the list and has an index.
  InvalidateRect(m_strategy->GetItemRect(this, row));
  // Erased before it is deleted, so a repaint requested by the row's destructor finds index -1 and
  // stops.
  m_items.erase(m_items.begin() + index);
  delete row;
  ClampTopIndex();
  MarkContentChanged();
}

void HListView::DeleteAllItems() {
  if (m_items.empty()) return;
  // Deselecting closes the editor of each selected row's active cell while the list is still
  // complete.
  SelectAllItems(false);
  m_current = m_anchor = m_tooltipRow = m_focusRow = m_editRow = m_hot = nullptr;
  m_top = 0;
  std::vector<HListItem*> rows;
  rows.swap(m_items);
  for (HListItem* row : rows) delete row;
  MarkContentChanged();
  if (m_header) m_header->RepaintWidget();
  NotifyContentChanged();
  RepaintAll();
}

void HListView::SwapItems(int32_t a, int32_t b) {
  if (!IsValidIndex(a) || !IsValidIndex(b)) return;
  std::swap(m_items[static_cast<size_t>(a)], m_items[static_cast<size_t>(b)]);
}

// The target is the final index, clamped to the list: moving 0 to 2 in A B C D gives B C A D. The
// last index is still valid after the erase, as it then means the end. Nothing is repainted here.
void HListView::MoveItem(int32_t from, int32_t to) {
  if (!IsValidIndex(from)) return;
  to = std::clamp(to, 0, GetItemCount() - 1);
  HListItem* row = m_items[static_cast<size_t>(from)];
  m_items.erase(m_items.begin() + from);
  m_items.insert(m_items.begin() + to, row);
}

HListCell* HListView::GetCell(int32_t column, int32_t index) const {
  // The first row's cell count limits the columns for the whole list; the row's own count is
  // checked afterwards, as rows may have fewer cells.
  if (m_items.empty() || !IsValidIndex(index) || column < 0 || column >= m_items.front()->GetCellCount())
    return nullptr;
  HListItem* row = m_items[static_cast<size_t>(index)];
  return row->IsValidColumn(column) ? row->GetCell(column) : nullptr;
}

const char* HListView::GetItemText(int32_t column, int32_t index) const {
  HListItem* row = GetItem(index);
  if (!row) return nullptr;
  // A list without columns shows row names, so the column argument is ignored. SetItemText follows
  // the same rule.
  if (m_columnWidths.empty()) return row->GetName();
  return row->IsValidColumn(column) ? row->GetCell(column)->GetText() : nullptr;
}

void HListView::SetItemText(int32_t column, int32_t index, const char* text) {
  HListItem* row = GetItem(index);
  if (!row) return;
  if (m_columnWidths.empty()) {
    row->SetName(text);
  } else if (row->IsValidColumn(column)) {
    row->GetCell(column)->SetText(text);
  }
}

// ------------------------------------------------------------- selection

void HListView::SetCurSel(int32_t index, bool select) {
  if (static_cast<int16_t>(index) < 0 || index >= GetItemCount()) return;
  HListItem* row = m_items[static_cast<size_t>(index)];
  if (select) {
    if (m_current != row) {
      SelectAllItems(false);
      row->SetSelected(true);
      // The mail is posted, not sent, so m_current is already the new row when the parent handles
      // it.
      NotifyParentAsync(LV_MAIL_SELECTION, 1, index);
      m_current = row;
    }
    SetFocusItem(m_current);
  }
  if (!m_strategy->EnsureVisible(this, index)) RepaintAll();
}

void HListView::SetItemSelected(int32_t index, bool select) {
  // In mode 0 at most one row is selected, so the rest are cleared first, even when the index is
  // invalid. m_current is not changed and the parent is not told, unlike in SetCurSel.
  if (m_selectionMode == 0) SelectAllItems(false);
  if (HListItem* row = GetItem(index)) row->SetSelected(select);
}

void HListView::SelectAllItems(bool select) {
  for (HListItem* row : m_items)
    if (row->IsSelected() != select) row->SetSelected(select);
}

int32_t HListView::GetFirstSelectedIndex() const {
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i]->IsSelected()) return static_cast<int32_t>(i);
  return -1;
}

// Returns a reference to one shared buffer that the next call overwrites. Copy it to keep it, for
// example while changing the selection in a loop that asks again.
const std::vector<int16_t>& HListView::GetSelectedIndices() {
  m_selectedScratch.clear();
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i]->IsSelected()) m_selectedScratch.push_back(static_cast<int16_t>(i));
  return m_selectedScratch;
}

void HListView::SetFocusItem(HListItem* row) {
  // No focus row is set while the list itself lacks the focus.
  if (!row || row == m_focusRow || !m_focused) return;
  HListItem* old = m_focusRow;
  // The new row is recorded before either repaint, so the old row is no longer the focus row when
  // it is drawn.
  m_focusRow = row;
  if (old) RepaintItem(old);
  RepaintItem(row);
}

void HListView::SetEditItem(HListItem* row) {
  // Beginning an edit in another row ends the earlier one; a further cell of the same row does
  // not.
  if (m_editRow && m_editRow != row) m_editRow->EndEdit();
  m_editRow = row;
}

void HListView::EndEdit() {
  HListItem* row = m_editRow;
  // Cleared before the row is called, so a nested EndEdit has nothing left to do.
  m_editRow = nullptr;
  if (row) row->EndEdit();
}

// ------------------------------------------------------ paint and scroll

void HListView::RepaintItem(HListItem* row) {
  const int32_t index = GetItemIndex(row);
  if (index < 0) return;
  // One extra line of items is added, so a partly visible last line is included: top 10, one item
  // per line and 8 visible repaint rows 10 to 18. Rows outside that range are skipped.
  const int32_t end = m_top + m_strategy->GetItemsPerRow(this) + m_strategy->GetVisibleItemsPerPage(this);
  if (index >= m_top && index < end) m_strategy->RepaintItem(this, row);
}

void HListView::Refresh(int32_t index) {
  if (m_header) m_header->RepaintWidget();
  // A negative index keeps the present top row and only refreshes.
  if (static_cast<int16_t>(index) >= 0) m_strategy->SetTop(this, index);
  NotifyContentChanged();
  RepaintAll();
}

void HListView::NotifyContentChanged() {
  // The size mail is sent only if the content changed since the last call, and the flag is cleared
  // first. The scroll state is sent each time.
  if (m_contentChanged) {
    m_contentChanged = false;
    NotifyParentAsync(WN_CONTENT_SIZE, 0, 0);
  }
  NotifyParentAsync(WN_SCROLL_STATE, 0, 0);
}

void HListView::SetTopIndex(int32_t index) {
  m_top = static_cast<int16_t>(m_items.empty() ? 0 : std::clamp(index, 0, GetItemCount() - 1));
  EndEdit();
}

// Pulls the top back when too few rows are left below it, as after a removal. With 8 visible, 20
// rows and top 15, only 5 are left, so the strategy's largest top is used. With 5 rows in all the
// top becomes 0.
void HListView::ClampTopIndex() {
  const int32_t visible = m_strategy->GetVisibleItemsPerPage(this);
  const int32_t count = GetItemCount();
  if (count - m_top >= visible) return;
  if (count > visible) {
    m_top = static_cast<int16_t>(m_strategy->GetMaxTopIndex(this));
  } else if (m_top != 0) {
    m_top = 0;
    EndEdit();
  }
}

void HListView::PageDown() {
  const int32_t target = m_top + GetFullRowCount();
  // A step that would pass the last row is dropped: 20 rows with 8 full ones per page aim at 8,
  // then 16, and stay there.
  if (target < GetItemCount()) m_top = static_cast<int16_t>(target);
  Refresh(m_top);
}

void HListView::PageUp() {
  if (m_top <= 0) return;
  m_top = static_cast<int16_t>(std::max(0, m_top - GetFullRowCount()));
  Refresh(m_top);
}

void HListView::ScrollRows(int32_t rows) {
  const int32_t target = m_top + rows;
  // A step that leaves the list is refused, not shortened: from top 2, -3 does nothing.
  if (m_items.empty() || rows == 0 || target < 0 || target >= GetItemCount()) return;
  m_top = static_cast<int16_t>(target);
  ClampTopIndex();
  Refresh(m_top);
}

void HListView::ScrollToEnd() {
  const int32_t last = GetItemCount() - 1;
  if (m_items.empty() || (last >= m_top && last < m_top + GetFullRowCount())) return;
  m_strategy->SetTop(this, last);
  if (m_header) m_header->RepaintWidget();
  NotifyContentChanged();
  RepaintAll();
}

// Counts rows on the page from the top on, limited by the rows that are left. GetFullRowCount does
// the same with the strategy's count of full rows, which suits paging.
int32_t HListView::GetVisibleRowCount() {
  return std::min(m_strategy->GetVisibleItemsPerPage(this), GetItemCount() - m_top);
}

int32_t HListView::GetFullRowCount() {
  return std::min(m_strategy->GetFullItemsPerPage(this), GetItemCount() - m_top);
}

HRect HListView::GetItemRect(int32_t index) {
  HListItem* row = GetItem(index);
  return row ? m_strategy->GetItemRect(this, row) : HRect{0, 0, 0, 0};
}

HRect HListView::GetEmptyRectBelow() {
  const int32_t b = GetListBorder();
  if (m_viewMode == LV_MODE_THUMBNAILS) return HRect{m_rect.left + b, m_rect.top + b, m_rect.right - b, m_rect.bottom - b};
  // In details mode the free space starts below the last visible row: border 1 and 5 rows of 20
  // from top 0 give 101. A filled page returns a zero rectangle, while the thumbnail mode returns
  // the whole inner area.
  const int32_t rowsEnd = m_rect.top + b + GetVisibleRowCount() * GetRowHeight();
  if (rowsEnd >= m_rect.bottom - b) return HRect{0, 0, 0, 0};
  return HRect{m_rect.left + b, rowsEnd, m_rect.left + b + GetItemWidth(), m_rect.bottom - b};
}

HRect HListView::GetEmptyRectRight() {
  const int32_t b = GetListBorder();
  // The scroll offset moves the columns left: left 0, border 1, offset 10 and widths 50 and 70 put
  // their end at 111.
  int32_t end = m_rect.left + b - m_hOffset;
  for (int16_t w : m_columnWidths) end += w;
  if (m_columnWidths.empty() || end >= m_rect.right - b) return HRect{0, 0, 0, 0};
  return HRect{end, m_rect.top + b, m_rect.right - b, m_rect.bottom - b};
}

// --------------------------------------------------------------- sorting

bool HListView::SortByColumn(int32_t column, int32_t direction) {
  if (!m_sortable || static_cast<int16_t>(column) < 0 || column >= GetColumnCount() || m_items.empty())
    return false;
  // Closing the editor first stores its text, so the sort compares what the user typed.
  EndEdit();
  m_sortDirection = direction;
  // Set before sorting, because the rows read the sort column from the view in each comparison.
  m_sortColumn = static_cast<int16_t>(column);
  if (direction == 1) {
    std::sort(m_items.begin(), m_items.end(), [](HListItem* a, HListItem* b) { return a->IsLessBySortColumn(b); });
  } else if (direction == -1) {
    // Descending order swaps the operands. Negating the result would make equal rows less than
    // each other, which std::sort does not allow. Equal rows may change places in both directions.
    // A direction other than 1 or -1 leaves the order alone but still counts as success.
    std::sort(m_items.begin(), m_items.end(), [](HListItem* a, HListItem* b) { return b->IsLessBySortColumn(a); });
  }
  RepaintAll();
  return true;
}

void HListView::SetSortable(bool on) {
  m_sortable = on;
  if (m_header) m_header->SetSortingEnabled(on);
}

// ------------------------------------------------------ columns, header

void HListView::DropHeader() {
  if (!m_header) return;
  delete m_header;
  m_header = nullptr;
  if (auto* port = dynamic_cast<HGraphObject*>(GetParent())) {
    port->MoveTo(0, 0);
    // Gives the port back the height that SetHeaderTitles took, so this must run before
    // m_headerHeight is cleared.
    port->SetHeight(port->GetHeight() + m_headerHeight);
  }
  MarkContentChanged();
  m_headerHeight = 0;
}

// Thumbnail modes drop the header, and going back to details does not rebuild it: SetHeaderTitles
// has to be called again. Other mode values keep the strategy in use. Strategies are shared
// instances, which is why the list passes itself in each call.
void HListView::SetViewMode(int32_t mode) {
  m_viewMode = mode;
  if (mode == LV_MODE_THUMBNAILS || mode == LV_MODE_THUMBNAILS2) {
    DropHeader();
    m_strategy = HListViewThumbStrategy::Instance();
  } else if (mode == LV_MODE_DETAILS) {
    m_strategy = HListViewDetailsStrategy::Instance();
  }
}

// Replaces the columns and resets their alignment to 0, so alignments are set afterwards. A null
// widths leaves the list without columns. Returns the sum of the widths.
int32_t HListView::SetColumnWidths(int32_t count, const int16_t* widths) {
  m_columnWidths.clear();
  m_columnAligns.clear();
  int32_t sum = 0;
  for (int32_t i = 0; i < count && widths; ++i) {
    m_columnWidths.push_back(widths[i]);
    m_columnAligns.push_back(0);
    sum += widths[i];
  }
  MarkContentChanged();
  return sum;
}

void HListView::SetColumnAlign(int32_t column, int32_t align) {
  if (column < 0 || column >= GetColumnCount()) return;
  m_columnAligns[static_cast<size_t>(column)] = align;
  if (m_header) m_header->SetColumnTextAlign(column, align);
}

int32_t HListView::GetColumnAlign(int32_t column) const {
  return column >= 0 && column < GetColumnCount() ? m_columnAligns[static_cast<size_t>(column)] : 0;
}

void HListView::SetColumnWidthsAndHeader(int32_t count, const int16_t* widths) {
  SetColumnWidths(count, widths);
  if (!m_header) return;
  for (int32_t i = 0; i < count && i < m_header->GetColumnCount(); ++i) m_header->SetColumnWidth(i, widths[i]);
}

// Returns -1 once the header is in place, 0 outside details mode or without the two parents it
// needs, and the configured height itself if that is below 1. In that last case an existing header
// has already been removed.
int32_t HListView::SetHeaderTitles(int32_t count, const int16_t* widths, const char* const* titles) {
  if (m_viewMode != LV_MODE_DETAILS) return 0;
  // The header sits in the scroll view above the view port that holds the list.
  auto* port = dynamic_cast<HGraphObject*>(GetParent());
  HObject* frame = port ? port->GetParent() : nullptr;
  if (!port || !frame) return 0;
  const int32_t h = HLayoutInfoFile::Instance().GetValue("MUF_Default_HeadButton_Height");
  // The old header goes first, so the port has its full height again before the new one takes its
  // share.
  DropHeader();
  if (h < 1) return h;
  SetColumnWidths(count, widths);
  m_header = new HViewHeader(frame, -2, 0, 0, GetWidth(), h, count, widths, titles, false);
  for (int32_t i = 0; i < count; ++i) m_header->SetColumnTextAlign(i, GetColumnAlign(i));
  // One pixel more than the header itself: a height of 24 moves the port down by 25 and shortens
  // it by 25. DropHeader adds back exactly this amount.
  m_headerHeight = static_cast<int16_t>(h + 1);
  port->MoveTo(0, h + 1);
  port->SetHeight(port->GetHeight() - (h + 1));
  m_header->SquareOuterCorners(true, true, false, false);
  m_header->SetSortingEnabled(m_sortable);
  m_header->Show();
  SetEdgeVisible(0, false);
  SetEdgeVisible(1, false);
  MarkContentChanged();
  return -1;
}

// The widest cell decides, as text plus icon plus 4: 60 and 16 give 80. Header titles are not
// measured, so an empty list gives 0. An invalid column gives -1.
int32_t HListView::AutoFitColumnWidth(int32_t column) {
  if (column < 0 || column >= GetColumnCount()) return -1;
  int32_t widest = 0;
  for (HListItem* row : m_items) {
    if (!row->IsValidColumn(column)) continue;
    HListCell* cell = row->GetCell(column);
    const HImage* icon = cell->GetIcon();
    widest = std::max(widest, TextWidth(m_font, cell->GetText()) + (icon ? icon->GetWidth() : 0) + 4);
  }
  return widest;
}

void HListView::SetHeaderButtonIcon(int32_t column, const char* bitmap, int16_t x, uint32_t transparent) {
  if (!m_header) return;
  HHeadButton* button = m_header->GetHeadButton(column);
  if (!button) return;
  // The same icon is set for all four button states, so it does not change as the button does.
  for (int32_t state = 0; state < 4; ++state) button->SetIcon(bitmap, x, transparent, state);
  button->RepaintWidget();
}

// ------------------------------------------------------------ the rest

void HListView::SetListFont(HFontDescriptor* font) {
  SetFontDescriptor(font);
  // Text widths depend on the font, so the content has to count as changed.
  MarkContentChanged();
}

void HListView::SetFrameAllThumbnails(bool on) {
  if (m_frameAll == on) return;
  m_frameAll = on;
  RepaintAll();
}

void HListView::MoveCursorToItem(int32_t index) {
  if (!IsValidIndex(index)) return;
  int16_t px = 0, py = 0;
  int32_t cw = 0, ch = 0;
  GetMouseInfo(px, py, cw, ch);
  // Aims at the middle of the row. In list modes x stays where the pointer is; for thumbnails it
  // goes to the middle of the picture. No mail is sent if the pointer is already there.
  const int32_t y = m_y + GetItemY(index) + GetRowHeight() / 2;
  const int32_t x = m_viewMode != LV_MODE_THUMBNAILS ? px : m_x + GetItemX(index) + m_thumbWidth / 2;
  // PackData takes y first, then x.
  if (x != px || y != py) SendMail(SCREEN_OBJECT_ID, RES_MAIL_CURSOR_POS, 0, PackData(y, x));
}

// When the timer fires, the search in the list is no longer active.
void HListviewAlarmee::OnInterrupt() { m_view->ClearSearchActive(); }

// ------------------------------------------------------------- pop-up list

void HPopupListview::OnMouseLeave() {
  HListView::OnMouseLeave();
  // Leaving the pop-up cancels the press, so coming back and releasing there picks nothing.
  m_pressedInside = false;
  NotifyParentData(WN_POINTER_LEFT, 0);
}

void HPopupListview::OnLButtonDown(HMessage& mail) {
  // Calls HWidget directly and skips the list's own button handling: the pop-up only notes the
  // press, and the item is clicked on release.
  HWidget::OnLButtonDown(mail);
  m_pressedInside = true;
}

void HPopupListview::OnLButtonUp(HMessage& mail) {
  HWidget::OnLButtonUp(mail);
  if (m_pressedInside) OnItemClick(mail);
  m_pressedInside = false;
}

void HPopupListview::OnTouchDown(HMessage& mail) {
  HScrollable::OnTouchDown(mail);
  m_pressedInside = true;
}

void HPopupListview::OnPointerUp(HMessage& mail) {
  // A drag that scrolled the list is not a click. This is tested before the base class handles the
  // release.
  if (m_pressedInside && !WasScrolledByDrag()) OnItemClick(mail);
  m_pressedInside = false;
  HScrollable::OnPointerUp(mail);
}

// In details mode a hot row looks the same as a selected one, and frame is left as the caller set
// it.
void HPopupListview::GetItemColors(int32_t index, int32_t& back, int32_t& text, int32_t& frame) {
  if (m_viewMode != LV_MODE_DETAILS) {
    HListView::GetItemColors(index, back, text, frame);
    return;
  }
  HListItem* row = GetItem(index);
  if (!row) return;
  const bool lit = row->IsSelected() || row == m_hot;
  back = lit ? 100 : 93;
  text = lit ? 97 : 96;
}

// The frame gets id 0 and the caller's id goes to the list, so mails name the list. The list's
// parent is the view port and the port's parent the frame, the nesting SetHeaderTitles relies on.
// The list is returned, not the frame around it.
HListView* CreateListViewInScrollView(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                      int32_t height, HCtrlAbstractFactory* factory) {
  auto* frame = new HScrollView(parent, 0, x, y, width, height, factory);
  auto* list = new HListView(frame->GetViewPort(), id, 0, 0, width, height, factory);
  list->SetBorder(3, 1);
  frame->GetViewPort()->SetView(list);
  frame->SetHScrollBarMode(2);
  frame->SetVScrollBarMode(2);
  return list;
}
