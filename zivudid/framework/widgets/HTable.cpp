/*
 * Shows a grid of edit boxes that scrolls inside a port, with optional column and row headers
 * beside it. The cells lie row by row in one list, so an index stands for row times column count
 * plus column, and sorting or swapping rows reorders that list and moves the widgets to match.
 * Scrolling moves the cells themselves and keeps the offsets and the visible end in step with
 * them. Focus mails from the cells drive the edit state, and the parent hears of edits, moves and
 * size changes through asynchronous notices. The table has to be filled before a row header is
 * set, since the header takes its rows and heights from it.
 */
#include "zivudid/framework/widgets/HTable.h"

#include <algorithm>

#include "zivudid/framework/commontool/HStringUtil.h"
#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HViewHeader.h"

namespace {

// The first row label's id; row i gets this number plus i.
constexpr int32_t kRowHeaderLabelId = 0x8010;

// Gives an empty string for a missing widget or text, so callers can compare or read the first
// character without a null test.
const char* TextOf(HWidget* w) { return w && w->GetText() ? w->GetText() : ""; }

}  // namespace

HTable::HTable(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HScrollable(parent, id, x, y, width, height),
      m_factory(HCtrlAbstractFactory::GetFactory(0)),
      m_visibleRight(static_cast<int16_t>(width)),
      m_visibleBottom(static_cast<int16_t>(height)),
      m_viewWidth(static_cast<int16_t>(width)),
      m_viewHeight(static_cast<int16_t>(height)) {
  // The cells are children, and their focus mails reach OnChildMail through this queue.
  CreateChildMailQueue(32);
  SetFocusable();
  SetEdgeVisible(4, false);
}

HTable::~HTable() {
  // The cells are children and go with the table; the lists only forget them.
  m_cells.clear();
  m_rowHeaderCells.clear();
}

// ---------------------------------------------------------------- geometry

int32_t HTable::GetViewportWidth() { return GetWidth() - TextWidth(GetFont(), "M"); }

int32_t HTable::GetViewportHeight() {
  if (m_cells.empty() || m_rowHeight <= 0) return 0;
  // Rounded down to whole rows: a height of 100 with rows of 24 gives 96.
  return GetHeight() / m_rowHeight * m_rowHeight;
}

int32_t HTable::GetContentWidth() {
  int32_t width = 0;
  // The first entries of the list are the top row, so their widths add up to the whole width; the
  // size test covers a table without cells.
  for (size_t i = 0; i < m_cells.size() && i < static_cast<size_t>(m_columnCount); ++i) width += m_cells[i]->GetWidth();
  return width;
}

void HTable::CellPosition(int32_t index, int32_t& column, int32_t& row) const {
  // Index 7 in a table of 3 columns is column 1, row 2. Without columns both results are 0, which
  // avoids a division by zero.
  column = m_columnCount ? index % m_columnCount : 0;
  row = m_columnCount ? index / m_columnCount : 0;
}

// The rectangle is in content coordinates, whatever the scroll position, so it can be compared
// with the offsets and the visible end. With widths 50, 70, 30 and rows of 20, index 4 is column
// 1, row 1: left 50, top 20, right 120, bottom 40.
HRect HTable::CellRect(int32_t index) const {
  int32_t column = 0, row = 0;
  CellPosition(index, column, row);
  int32_t left = 0;
  for (int32_t c = 0; c < column && static_cast<size_t>(c) < m_columnWidths.size(); ++c) left += m_columnWidths[static_cast<size_t>(c)] & 0xFFFF;
  const int32_t top = row * m_rowHeight;
  const int32_t width = static_cast<size_t>(column) < m_columnWidths.size() ? m_columnWidths[static_cast<size_t>(column)] & 0xFFFF : 0;
  return HRect{left, top, left + width, top + m_rowHeight};
}

void HTable::UpdateVisibleEnd() {
  // These are the last pixels shown, hence the -1: offset 40 and a view of 200 end at 239. Offsets
  // and ends are kept in 16 bits, so the content has to stay within 32767 pixels each way.
  m_visibleRight = static_cast<int16_t>(m_hOffset + m_viewWidth - 1);
  m_visibleBottom = static_cast<int16_t>(m_vOffset + m_viewHeight - 1);
}

// Records the offsets without moving any cell; a caller moves the cells by the same distance
// itself.
void HTable::SetOrigin(int32_t x, int32_t y) {
  m_hOffset = static_cast<int16_t>(x);
  m_vOffset = static_cast<int16_t>(y);
  UpdateVisibleEnd();
}

// ------------------------------------------------------------------- cells

void HTable::SetTable(int32_t rows, int32_t columns, const int32_t* widths, int32_t rowHeight) {
  // Negative counts become 0 before the widths are copied, as the count is also the length of that
  // copy. The widths array must hold one entry per column.
  m_rowCount = static_cast<int16_t>(std::max(rows, 0));
  m_columnCount = static_cast<int16_t>(std::max(columns, 0));
  m_rowHeight = static_cast<int16_t>(rowHeight);
  m_columnWidths.assign(widths, widths + m_columnCount);
  Rebuild();
}

void HTable::Rebuild() {
  // Asked before the cells are deleted. Without a focused cell the table returns to its start;
  // otherwise the offsets stay and the new cells are placed shifted by them.
  if (FindFocusedCell() < 0) {
    m_hOffset = m_vOffset = 0;
    m_visibleRight = static_cast<int16_t>(m_viewWidth - 1);
    m_visibleBottom = static_cast<int16_t>(m_viewHeight - 1);
  }
  for (HWidget* cell : m_cells) delete cell;
  m_cells.clear();
  // Both indices referred to the old cells. Any cell pointer a caller kept from before is dead now
  // too.
  m_editCell = m_startedCell = -1;
  for (int32_t row = 0; row < m_rowCount; ++row) {
    // With no row header and an offset of 10, the first column starts at -10, just where scrolling
    // would have left it.
    int32_t x = m_rowHeaderWidth - m_hOffset;
    for (int32_t col = 0; col < m_columnCount; ++col) {
      const int32_t width = m_columnWidths[static_cast<size_t>(col)] & 0xFFFF;
      HEditText* cell = m_factory->CreateEditText(this, -1, x, m_columnHeaderHeight - m_vOffset + row * m_rowHeight,
                                                  width, m_rowHeight);
      x += width;
      if (!cell) continue;
      cell->SetEdgeVisible(4, false);
      if (IsShown()) cell->Show();  // a table filled after it is shown
      m_cells.push_back(cell);
    }
  }
}

void HTable::SetCellPicture(int32_t state, const char* name) {
  // The edit boxes draw by the look of their kind; the names are kept for
  // looks that pick pictures per state.
  if (state == 12) {
    // State 12 fills all the slots at once, 0 to 11 choose one, and any other number is ignored.
    for (std::string& p : m_cellPictures) p = name ? name : "";
  } else if (state >= 0 && state < 12) {
    m_cellPictures[state] = name ? name : "";
  }
}

int32_t HTable::FindFocusedCell() const {
  for (size_t i = 0; i < m_cells.size(); ++i)
    if (m_cells[i]->IsFocused()) return static_cast<int32_t>(i);
  return -1;
}

void HTable::FocusCell(int32_t index) {
  if (!ValidIndex(index)) return;
  // Noted at once, while the mail about the gained focus may come later. m_startedCell is left
  // alone, so the cell edited before can still be checked for a change.
  m_editCell = index;
  m_cells[static_cast<size_t>(index)]->SetFocus();
}

int32_t HTable::CellUnderPoint(int32_t x, int32_t y) const {
  if (m_columnCount <= 0 || m_rowHeight <= 0) return -1;
  // Starts from the table's own left edge, as the point is in the same coordinates as GetX and
  // GetY.
  int32_t column = 0, right = GetX();
  for (int32_t c = 0; c < m_columnCount; ++c) {
    right += m_columnWidths[static_cast<size_t>(c)] & 0xFFFF;
    if (x < right) {
      column = c;
      break;
    }
  }
  const int32_t row = (y - GetY()) / m_rowHeight;
  const int32_t index = row * m_columnCount + column;
  // The test on y is needed because division rounds towards zero: a point 5 above the table with
  // rows of 20 would give row 0.
  return y >= GetY() && ValidIndex(index) ? index : -1;
}

void HTable::ScrollContentBy(int32_t dx, int32_t dy) {
  // Cells move against the scroll direction: a dx of 30 shows content 30 further right by moving
  // each cell 30 left.
  for (HWidget* cell : m_cells) cell->MoveBy(-dx, -dy);
  m_hOffset = static_cast<int16_t>(m_hOffset + dx);
  m_vOffset = static_cast<int16_t>(m_vOffset + dy);
  UpdateVisibleEnd();
}

void HTable::SetCurrentCell(int32_t index) {
  if (!ValidIndex(index)) return;
  HWidget* cell = m_cells[static_cast<size_t>(index)];
  // The notice goes out just when the focus really moves; a call for the cell that already has it
  // can still scroll it into view.
  if (!cell->IsFocused()) {
    cell->SetFocus();
    NotifyParentAsync(TABLE_CURRENT_MOVED, 1, index);
  }
  const HRect r = CellRect(index);
  int32_t dx = 0, dy = 0;
  // Scrolls no further than needed. With a left offset of 100, a cell starting at 60 gives dx -40;
  // with a visible right end of 299, a cell ending at 340 gives dx 41. The left and top tests come
  // first, so a cell wider than the view is lined up by its left edge.
  if (r.left < m_hOffset && r.top < m_vOffset) {
    dx = r.left - m_hOffset;
    dy = r.top - m_vOffset;
  } else if (r.left < m_hOffset) {
    dx = r.left - m_hOffset;
  } else if (r.top < m_vOffset) {
    dy = r.top - m_vOffset;
  } else if (r.right > m_visibleRight && r.bottom > m_visibleBottom) {
    dx = r.right - m_visibleRight;
    dy = r.bottom - m_visibleBottom;
  } else if (r.right > m_visibleRight) {
    dx = r.right - m_visibleRight;
  } else if (r.bottom > m_visibleBottom) {
    dy = r.bottom - m_visibleBottom;
  } else {
    // Fully shown: no empty space below the last row.
    const int32_t last = GetContentHeight();
    // Content shorter than the view goes back to the origin. Otherwise the gap is closed: a view
    // ending at 299 over content of height 280 scrolls by -19.
    if (last < m_viewHeight) {
      dx = -m_hOffset;
      dy = -m_vOffset;
    } else if (last < m_visibleBottom) {
      dy = last - m_visibleBottom;
    }
  }
  ScrollAndTell(dx, dy);
}

void HTable::ScrollAndTell(int32_t dx, int32_t dy) {
  // Without a move no notice is sent, so callers may pass zeros freely.
  if (dx == 0 && dy == 0) return;
  ScrollContentBy(dx, dy);
  NotifyParentAsync(WN_SCROLL_STATE, 0, 0);
}

void HTable::FocusNext(HChildMessage& record) {
  const int32_t next = FindFocusedCell() + 1;
  // The focus test matters: with no focused cell, next would be 0, a valid index, and the table
  // would scroll for nothing.
  if (FindFocusedCell() >= 0 && ValidIndex(next)) {
    const HRect r = CellRect(next);
    int32_t dx = 0, dy = 0;
    // The step from the end of a row to the start of the next goes left and down at once, so both
    // directions are corrected together. The scroll comes before the base class moves the focus.
    if (r.left < m_hOffset && r.bottom > m_visibleBottom) {
      dx = r.left - m_hOffset;
      dy = r.bottom - m_visibleBottom;
    } else if (r.right > m_visibleRight) {
      dx = r.right - m_visibleRight;
    } else if (r.bottom > m_visibleBottom) {
      dy = r.bottom - m_visibleBottom;
    }
    ScrollAndTell(dx, dy);
  }
  HScrollable::FocusNext(record);
}

void HTable::FocusPrevious(HChildMessage& record) {
  const int32_t previous = FindFocusedCell() - 1;
  if (FindFocusedCell() >= 0 && ValidIndex(previous)) {
    const HRect r = CellRect(previous);
    int32_t dx = 0, dy = 0;
    // The mirror case: from the start of a row back to the end of the row above, to the right and
    // up at once.
    if (r.right > m_visibleRight && r.top < m_vOffset) {
      dx = r.right - m_visibleRight;
      dy = r.top - m_vOffset;
    } else if (r.left < m_hOffset) {
      dx = r.left - m_hOffset;
    } else if (r.top < m_vOffset) {
      dy = r.top - m_vOffset;
    }
    ScrollAndTell(dx, dy);
  }
  HScrollable::FocusPrevious(record);
}

void HTable::SetScrollOffsets(int32_t x, int32_t y) {
  // The column header follows sideways scrolling and the row header follows vertical scrolling.
  // Both moves are the old offset less the new one, so they must come before SetOrigin overwrites
  // the old values.
  if (m_columnHeader && x != m_hOffset)
    for (HObject* c = m_columnHeader->GetFirstChild(); c; c = c->IsLastChild() ? nullptr : c->NextSibling())
      if (HGraphObject* g = AsGraphObject(c)) g->MoveBy(m_hOffset - x, 0);
  if (m_rowHeader && y != m_vOffset)
    for (HWidget* label : m_rowHeaderCells) label->MoveBy(0, m_vOffset - y);
  if (x == m_hOffset && y == m_vOffset) return;
  for (HWidget* cell : m_cells) cell->MoveBy(m_hOffset - x, m_vOffset - y);
  SetOrigin(x, y);
}

void HTable::OnColumnResized(int32_t, int32_t column, int32_t width) {
  if (m_cells.empty() || column < 0 || static_cast<size_t>(column) >= m_columnWidths.size() || column >= m_columnCount)
    return;
  m_columnWidths[static_cast<size_t>(column)] = width;
  // The top cell of the column still has its old width here, so the difference has to be taken
  // before the loop. Going from 70 to 90 gives 20: that column is widened and the cells in columns
  // after it move 20 right.
  const int32_t dx = width - m_cells[static_cast<size_t>(column)]->GetWidth();
  for (size_t i = 0; i < m_cells.size(); ++i) {
    const int32_t c = static_cast<int32_t>(i) % m_columnCount;
    if (c == column) m_cells[i]->SetWidth(width);
    if (c > column) m_cells[i]->MoveBy(dx, 0);
  }
  NotifyParentAsync(WN_CONTENT_SIZE, 0, 0);
}

void HTable::OnHeaderShifted(int32_t dx) {
  if (dx == 0 || !m_rowHeader) return;
  m_rowHeaderWidth += dx;
  m_rowHeader->SetWidth(m_rowHeaderWidth);
  for (HWidget* label : m_rowHeaderCells) label->SetWidth(m_rowHeaderWidth);
  if (auto* port = AsGraphObject(GetParent())) {
    // The port gives up at its left what the row header gains, and its right edge stays. With dx
    // 10, a port at 40 of width 300 ends up at 50 with width 290.
    port->MoveBy(dx, 0);
    port->SetWidth(port->GetWidth() - dx);
  }
  NotifyParentAsync(WN_CONTENT_SIZE, 0, 0);
}

// ------------------------------------------------------- mails and presses

void HTable::OnChildMail(HChildMessage& record) {
  switch (record.mailId) {
    case WN_FOCUS_GAINED: {
      // The cells that Rebuild makes share the id -1, so the sender does not tell which one it
      // was; the focus itself is looked up. If it has already gone again, the mail is dropped.
      const int32_t index = FindFocusedCell();
      if (index < 0) return;
      m_editCell = m_startedCell = index;
      // A copy of the text at the start, compared when the focus is lost, so that leaving a cell
      // without a change sends no TABLE_CELL_CHANGED.
      m_editStartText = TextOf(m_cells[static_cast<size_t>(index)]);
      NotifyParentAsync(TABLE_EDIT_STARTED, 0, index);
      return;
    }
    case WN_FOCUS_LOST:
      // The start text belongs to the cell whose editing began, which is not
      // the edit cell any more when FocusCell moved on before this mail came.
      if (ValidIndex(m_startedCell) && m_editStartText != TextOf(m_cells[static_cast<size_t>(m_startedCell)]))
        NotifyParentAsync(TABLE_CELL_CHANGED, 0, m_startedCell);
      // Cleared so that another lost mail without a new start reports nothing. The edit cell is
      // kept if a cell already has the focus, as after FocusCell.
      m_startedCell = -1;
      if (FindFocusedCell() < 0) m_editCell = -1;
      return;
    default: HScrollable::OnChildMail(record); return;
  }
}

void HTable::Pressed() {
  ReleaseFocus();
  // The index is -1 when no cell is being edited.
  NotifyParentAsync(TABLE_PRESSED, 0, m_editCell);
}

// ------------------------------------------------------------------- rows

void HTable::SetCell(int32_t row, int32_t column, HWidget* widget) {
  // The column is not checked by itself, so the caller must keep it below the column count: with 3
  // columns, row 0, column 4 would mean index 4, which is row 1, column 1.
  const int32_t index = row * m_columnCount + column;
  if (!widget || index < 0) return;
  if (ValidIndex(index)) {
    HWidget* old = m_cells[static_cast<size_t>(index)];
    // The old cell's place relative to the table, as MoveTo expects. The new widget takes over
    // that place but keeps its own size.
    const int32_t x = old->GetX() - GetX(), y = old->GetY() - GetY();
    if (widget->GetParent() != this) widget->SetParent(this);
    widget->MoveTo(x, y);
    m_cells[static_cast<size_t>(index)] = widget;
    // The table owns its cells, so the replaced one is deleted here and the new one goes with the
    // table. Setting the same widget again must not delete it.
    if (old != widget) delete old;
    return;
  }
  // Beyond the grid the caller broke the contract; the widget is left alone.
}

void HTable::SwapRows(int32_t a, int32_t b) {
  if (a == b || a < 0 || b < 0 || a >= m_rowCount || b >= m_rowCount) return;
  for (int32_t k = 0; k < m_columnCount; ++k) {
    const auto ia = static_cast<size_t>(a * m_columnCount + k), ib = static_cast<size_t>(b * m_columnCount + k);
    if (ia >= m_cells.size() || ib >= m_cells.size()) return;
    std::swap(m_cells[ia], m_cells[ib]);
    // After the swap this entry holds the widget from row b. For rows 1 and 3 with a height of 20
    // it moves by -40 and its partner by 40; the signs also come out right when a is greater than
    // b.
    m_cells[ia]->MoveBy(0, -(b - a) * m_rowHeight);
    m_cells[ib]->MoveBy(0, (b - a) * m_rowHeight);
  }
}

void HTable::SortRows(int32_t column, bool ascending) {
  if (column < 0 || column >= m_columnCount) return;
  // An exchange sort over whole rows; rows with an empty cell go last.
  const auto before = [&](int32_t r, int32_t s) {
    const char* a = TextOf(m_cells[static_cast<size_t>(r * m_columnCount + column)]);
    const char* b = TextOf(m_cells[static_cast<size_t>(s * m_columnCount + column)]);
    // A row comes first here just when it has text and the other has none, whichever the
    // direction, and two empty ones stay as they are.
    if (!*a || !*b) return *a && !*b;
    const int32_t c = CompareNoCase(a, b);
    return ascending ? c < 0 : c > 0;
  };
  // Each pass carries the next row in order up to i by swapping neighbours. B, empty, A ascending
  // becomes B, A, empty and then A, B, empty within the first pass. Equal rows are not swapped, so
  // they keep their order.
  for (int32_t i = 0; i < m_rowCount; ++i)
    for (int32_t j = m_rowCount - 1; j > i; --j)
      if (before(j, j - 1)) SwapRows(j - 1, j);
}

void HTable::SortRowsAscending(int32_t column) { SortRows(column, true); }

void HTable::SortRowsDescending(int32_t column) { SortRows(column, false); }

// ---------------------------------------------------------------- headers

HGraphObject* HTable::ScrollFrame() const {
  // The table's parent is the port and the port's parent is the frame. The headers are children of
  // the frame, so they do not move with the port. Without that nesting the result is null and
  // setting a header does nothing.
  HObject* port = GetParent();
  return port ? AsGraphObject(port->GetParent()) : nullptr;
}

void HTable::SetColumnHeader(const char* const* texts) {
  HGraphObject* frame = ScrollFrame();
  auto* port = AsGraphObject(GetParent());
  if (!frame || !port) return;
  delete m_columnHeader;
  m_columnHeader = nullptr;
  std::vector<int16_t> widths;
  int32_t total = 0;
  for (int32_t w : m_columnWidths) {
    // The header takes 16-bit widths, while the total adds up the same low 16 bits that the cells
    // use.
    widths.push_back(static_cast<int16_t>(w));
    total += w & 0xFFFF;
  }
  const int32_t h = Layout("MUF_Default_HeadButton_Height");
  m_columnHeader = new HViewHeader(frame, -2, m_rowHeaderWidth, 0, total, h, static_cast<int32_t>(widths.size()),
                                   widths.data(), texts, true);
  m_hasColumnHeader = 1;
  m_columnHeaderHeight = std::max(h, 0);
  m_columnHeader->Show();
  SetBorder(0, 1);
  m_columnHeader->SquareOuterCorners(true, true, false, false);
  if (m_rowHeader)
    m_rowHeader->MoveTo(0, m_columnHeaderHeight);
  else
    m_columnHeader->SetGripVisible(0, true);
  // The port makes room at the top and its bottom edge stays: with a header height of 24, a port
  // at 0 of height 200 goes to 24 with height 176.
  port->MoveBy(0, m_columnHeaderHeight);
  port->SetHeight(port->GetHeight() - m_columnHeaderHeight);
}

void HTable::SetRowHeader(const char* const* texts, int32_t width) {
  HGraphObject* frame = ScrollFrame();
  auto* port = AsGraphObject(GetParent());
  if (!frame || !port) return;
  delete m_rowHeader;  // with its labels
  m_rowHeader = nullptr;
  // The labels were deleted with the old header as its children, so their pointers have to be
  // forgotten as well.
  m_rowHeaderCells.clear();
  m_rowHeaderWidth = width;
  // The height and the number of labels come from the current rows; a later change of the table
  // does not adjust them.
  m_rowHeader = new HWidget(frame, -1, 0, m_columnHeaderHeight, width, m_rowHeight * m_rowCount);
  m_hasRowHeader = 1;
  const HColorRoleLib& colours = HColorRoleLib::Instance();
  for (int32_t i = 0; i < m_rowCount; ++i) {
    auto* label = new HColorChangableWidget(m_rowHeader, kRowHeaderLabelId + i, 0, i * m_rowHeight, width, m_rowHeight);
    // Without texts the labels are made with no text; otherwise the array must hold one entry per
    // row.
    const char* text = texts ? texts[i] : nullptr;
    label->SetText(text);
    label->SetToolTipText(text);
    label->SetBorder(3, 1);
    label->SetTextColor(colours.GetColor(8, 0));
    label->SetBackColor(colours.GetColor(118, 0));
    m_rowHeaderCells.push_back(label);
  }
  m_rowHeader->Show();
  // A column header set earlier moves right past the new row header, and its grip 0, which
  // SetColumnHeader shows when there is no row header, is hidden.
  if (m_columnHeader) {
    m_columnHeader->MoveBy(width, 0);
    m_columnHeader->SetGripVisible(0, false);
  }
  // Keeps the port's right edge in place: a header width of 40 turns a port width of 300 into 260.
  port->MoveBy(width, 0);
  port->SetWidth(port->GetWidth() - width);
}
