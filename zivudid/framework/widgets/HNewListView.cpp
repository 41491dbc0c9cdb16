#include "zivudid/framework/widgets/HNewListView.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "zivudid/framework/simulator/HIconLib.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/widgets/HAbstractModel.h"
#include "zivudid/framework/widgets/HItemScrollStrategy.h"
#include "zivudid/framework/widgets/HItemSelectionModel.h"

namespace {

// The right edge of the screen, where a tooltip turns to the item's right.
constexpr int32_t kTipRightLimit = 1367;

}  // namespace

HNewListView::HNewListView(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HAbstractItemView(parent, id, x, y, width, height) {
  m_selectionMode = 3;
}

HNewListView::~HNewListView() {
  delete m_strategy;
  m_strategy = nullptr;
}

// ------------------------------------------------------------------- rows

int32_t HNewListView::ModelRowCount() const { return m_model ? m_model->RowCount(m_rootIndex) : 0; }

HModelIndex HNewListView::IndexOfRow(int32_t row) const {
  return m_model ? m_model->Index(row, m_modelColumn, m_rootIndex) : HModelIndex();
}

bool HNewListView::IsRowHidden(int32_t row) const {
  return std::find(m_rowIndexList.begin(), m_rowIndexList.end(), row) != m_rowIndexList.end();
}

int32_t HNewListView::VisibleRowCount() {
  if (!m_model) return 0;
  return std::max(0, ModelRowCount() - static_cast<int32_t>(m_rowIndexList.size()));
}

int32_t HNewListView::RowOfItem(int32_t item) const {
  for (int32_t j = 0; j <= item; ++j)
    if (IsRowHidden(j)) ++item;
  return item;
}

int32_t HNewListView::PositionOf(int32_t row) const {
  int32_t position = 0;
  for (int32_t j = 0; j < row; ++j)
    if (!IsRowHidden(j)) ++position;
  return position;
}

int32_t HNewListView::GetColumnsPerRow() {
  if (m_viewMode == ListMode) return 1;
  return m_columnWidth > 0 ? std::max(1, GetWidth() / m_columnWidth) : 1;
}

int32_t HNewListView::TotalLines() { return CeilDiv(VisibleRowCount(), GetColumnsPerRow()); }

int32_t HNewListView::IconWidth(const HModelIndex& index) const {
  HVariant icon;
  index.Data(ROLE_ICON, icon);
  const char* name = icon.ToString();
  if (!*name) return 0;
  const HImage* image = HIconLib::Instance().GetIcon(name, true);
  return image ? image->GetWidth() : 0;
}

int32_t HNewListView::GetContentWidth() {
  if (m_viewMode == GridMode) return m_wrap ? 0 : VisibleRowCount() * m_columnWidth;
  int32_t widest = 0;
  const int32_t rows = ModelRowCount();
  for (int32_t row = 0; row < rows; ++row) {
    if (IsRowHidden(row)) continue;
    const HModelIndex index = IndexOfRow(row);
    if (!index.IsValid()) continue;
    HVariant text;
    index.Data(ROLE_DISPLAY, text);
    const int32_t icon = IconWidth(index);
    widest = std::max(widest, (icon > 0 ? icon + 2 : 0) + TextWidth(m_font, text.ToString()));
  }
  return widest;
}

int32_t HNewListView::GetContentHeight() { return TotalLines() * m_rowHeight; }

int32_t HNewListView::RowAt(int32_t x, int32_t y) {
  if (x < m_rect.left || x >= m_rect.right || y < m_rect.top || y >= m_rect.bottom) return -1;
  const int32_t rows = ModelRowCount();
  if (!m_model || rows == 0) return -1;
  const int32_t K = GetColumnsPerRow(), N = VisibleRowCount();
  const int32_t line = (m_vOffset + y - m_rect.top) / RowHeight();
  if (line < 0 || line * K > N) return -1;
  int32_t item = line;
  if (m_viewMode == GridMode) {
    const int32_t column = m_columnWidth > 0 ? (m_hOffset + x - m_rect.left) / m_columnWidth : 0;
    if (column >= K) return -1;
    item = column + line * K;
  }
  // Past the last shown item there is no row, hidden rows or not.
  if (item >= rows || item >= N) return -1;
  return RowOfItem(item);
}

HModelIndex HNewListView::IndexAt(int32_t x, int32_t y) {
  const int32_t row = RowAt(x, y);
  if (row < 0 || row >= ModelRowCount()) return HModelIndex();
  return IndexOfRow(row);
}

int32_t HNewListView::FirstVisibleItem(int32_t vOffset, int32_t& pixelOffset) {
  pixelOffset = vOffset % RowHeight();
  if (!m_model || ModelRowCount() == 0) return -1;
  return RowOfItem(GetColumnsPerRow() * (vOffset / RowHeight()));
}

int32_t HNewListView::RowTop(int32_t row) {
  if (row < 0 || row >= ModelRowCount() || IsRowHidden(row)) return 0;
  return PositionOf(row) * m_rowHeight - m_vOffset;
}

int32_t HNewListView::VisualRowOf(const HModelIndex& index) {
  if (!index.IsValid() || index.Column() != m_modelColumn || IsRowHidden(index.Row())) return -1;
  return PositionOf(index.Row());
}

void HNewListView::VisualRect(HRect& out, const HModelIndex& index) {
  out = HRect();
  if (!index.IsValid() || !m_model || index.Row() < 0 || index.Row() >= ModelRowCount() || IsRowHidden(index.Row()))
    return;
  const int32_t position = PositionOf(index.Row());
  if (m_viewMode == ListMode) {
    out.left = -m_hOffset;
    out.right = -m_hOffset + GetWidth();
    out.top = -m_vOffset + position * m_rowHeight;
  } else {
    const int32_t K = GetColumnsPerRow();
    out.left = -m_hOffset + m_columnWidth * (position % K);
    out.right = out.left + m_columnWidth;
    out.top = -m_vOffset + position / K * m_rowHeight;
  }
  out.bottom = out.top + m_rowHeight;
}

HRect& HNewListView::EditRect(HRect& out, const HModelIndex& index) {
  out = HRect();
  if (m_viewMode != ListMode || !m_model || !index.IsValid()) return out;
  VisualRect(out, index);
  const int32_t icon = IconWidth(index);
  if (icon > 0) out.left += icon + 2;
  return out;
}

HItemStyleOption HNewListView::ItemOption(int32_t row) {
  HItemStyleOption option;
  option.style = 2;
  option.font = m_font;
  option.listMode = m_viewMode == ListMode ? 1 : 0;
  if (IsRowSelected(row)) option.state |= HItemStyleOption::StateSelected;
  if (row == m_hoverRow) option.state |= HItemStyleOption::StateHover;
  if (row == m_currentRow && m_focused) option.state |= HItemStyleOption::StateCurrent;
  return option;
}

// -------------------------------------------------------------- selection

uint32_t HNewListView::SelectFlags() const { return m_selectionMode == 2 ? SelSelect : SelClear | SelSelect; }

bool HNewListView::IsRowSelected(int32_t row) {
  if (!m_model || !m_selection) return false;
  const HModelIndex index = m_model->Index(row, 0, m_rootIndex);
  return index.IsValid() && m_selection->IsSelected(index);
}

void HNewListView::SelectIndex(const HModelIndex& index, bool select, bool makeCurrent) {
  if (!m_model || !m_selection || !index.IsValid()) return;
  if (m_selectionEnabled) m_selection->Select(index, select ? SelectFlags() : SelDeselect);
  if (makeCurrent) SetCurrentRowTo(index.Row());
}

void HNewListView::SelectRow(int32_t row, bool select, bool makeCurrent) {
  if (!m_model) return;
  SelectIndex(m_model->Index(row, 0, m_rootIndex), select, makeCurrent);
}

void HNewListView::SelectRange(int32_t from, int32_t to, uint32_t flags) {
  if (!m_model || !m_selection || !m_selectionEnabled) return;
  const int32_t top = std::min(from, to), bottom = std::max(from, to);
  m_selection->Select(
      HItemSelectionRange(m_model->Index(top, 0, m_rootIndex), m_model->Index(bottom, 0, m_rootIndex)), flags);
}

void HNewListView::SelectAll(bool select) {
  if (!m_model || !m_selection || !m_selectionEnabled) return;
  const int32_t last = ModelRowCount() - 1;
  m_selection->Select(HItemSelectionRange(IndexOfRow(0), IndexOfRow(last)), select ? SelSelect : SelClear);
}

void HNewListView::ClickRow(int32_t row, int32_t modifier) {
  if (row >= 0 && row < ModelRowCount()) {
    SetCurrentRowTo(row);
    NotifyParentAsync(IV_CURRENT_ROW, 0, row);
    uint32_t flags = 0;
    int32_t from = row;
    switch (m_selectionMode) {
      case 0:
        m_anchorRow = row;
        flags = SelClear;
        break;
      case 1:
        m_anchorRow = row;
        flags = SelClear | SelSelect;
        break;
      case 2:
        if (modifier == 1) {
          from = std::max(m_anchorRow, 0);
          flags = SelClear | SelSelect;
        } else {
          m_anchorRow = row;
          flags = SelToggle;
        }
        break;
      default:
        if (modifier == 4) {
          flags = SelToggle;
        } else if (modifier == 1) {
          from = std::max(m_anchorRow, 0);
          flags = SelClear | SelSelect;
        } else {
          m_anchorRow = row;
          flags = SelClear | SelSelect;
        }
        break;
    }
    SelectRange(from, row, flags);
    EnsureRowVisible(m_currentRow);
  } else {
    if (m_selection && m_selectionEnabled) m_selection->Select(HModelIndex(), SelClear);
    NotifyParentAsync(IV_CLICK_ON_NOTHING, 0, 0);
  }
  if (m_model) {
    SetHoverRow(row);
    UpdateToolTip(row);
  }
}

// ------------------------------------------------------ current and hover

void HNewListView::RepaintRow(int32_t row) {
  if (row < 0 || !m_model || row >= ModelRowCount()) return;
  HRect r;
  VisualRect(r, IndexOfRow(row));
  InvalidateViewRect(r);
}

void HNewListView::SetCurrentRowTo(int32_t row) {
  if (row == m_currentRow || !m_model) return;
  RepaintRow(m_currentRow);
  m_currentRow = row >= 0 && row < ModelRowCount() ? row : -1;
  RepaintRow(m_currentRow);
}

void HNewListView::SetHoverRow(int32_t row) {
  if (m_model && row != m_hoverRow) {
    RepaintRow(m_hoverRow);
    m_hoverRow = row;
    RepaintRow(m_hoverRow);
  }
  UpdateToolTip(row);
}

void HNewListView::ClearToolTip() {
  m_tooltipRow = -1;
  HideToolTip();
  SetToolTipText(nullptr);
}

void HNewListView::UpdateToolTip(int32_t row) {
  m_tooltipRow = row;
  if (row < 0 || row >= VisibleRowCount()) {
    HideToolTip();
    SetToolTipText(nullptr);
    return;
  }
  HVariant tip;
  IndexOfRow(row).Data(ROLE_TOOLTIP, tip);
  const char* text = tip.IsEmpty() ? nullptr : tip.ToString();
  const char* current = GetToolTipText();
  const bool differs = (text == nullptr) != (current == nullptr) || (text && std::strcmp(text, current) != 0);
  if (!differs) return;
  HideToolTip();
  SetToolTipText(text);
}

int32_t HNewListView::PointerRow() {
  int16_t x = 0, y = 0;
  int32_t w = 0, h = 0;
  GetMouseInfo(x, y, w, h);
  return RowAt(x, y);
}

// ------------------------------------------------------------- scrolling

void HNewListView::SetScrollOffsets(int32_t x, int32_t y) {
  if (x == m_hOffset && y == m_vOffset) return;
  CommitEditor();
  if (m_strategy) {
    m_strategy->ScrollTo(y);
    ScrollBy(x - m_hOffset, 0);
  } else {
    ScrollBy(x - m_hOffset, y - m_vOffset);
    AfterScroll();
  }
  Invalidate();
  NotifyScrollPosition(y);
}

void HNewListView::NotifyScrollPosition(int32_t y) {
  const int32_t max = (TotalLines() - GetHeight() / RowHeight()) * m_rowHeight;
  if (y >= 0 && y <= 10) {
    NotifyParentAsync(IV_HOVER_MOVED, 2, 1);
  } else if (y >= max - 5 && y <= max + 5) {
    NotifyParentAsync(IV_HOVER_MOVED, 1, 1);
  } else {
    NotifyParentAsync(IV_HOVER_MOVED, 1, 2);
  }
}

void HNewListView::SetVOffsetField(int32_t y) {
  if (y == m_vOffset) return;
  HAbstractItemView::SetVOffsetField(y);
  NotifyVisibleItems();
}

bool HNewListView::ClampScrollOffset() {
  const int32_t visibleLines = GetHeight() / RowHeight(), totalLines = TotalLines();
  const int32_t max = totalLines <= visibleLines ? 0 : (totalLines - visibleLines) * m_rowHeight;
  int32_t target = m_vOffset;
  if (m_vOffset > max) target = max;
  if (m_vOffset < 0) target = 0;
  if (target == m_vOffset) return false;
  SetVScrollOffset(target, true);
  return true;
}

void HNewListView::EnsureRowVisible(int32_t row) {
  HRect r;
  VisualRect(r, IndexOfRow(row));
  if (r.IsEmpty()) return;
  const int32_t H = GetHeight();
  int32_t target = m_vOffset;
  if (r.bottom - r.top < H) {
    if (r.top < 0) {
      target = m_vOffset + r.top;
    } else if (r.bottom > H) {
      target = m_vOffset + r.bottom - H + 1;
    }
  } else if (r.top != 0) {
    target = m_vOffset + r.top;
  }
  target = std::max(target, 0);
  if (target == m_vOffset) return;
  if (m_strategy) {
    m_strategy->ScrollTo(target);
  } else {
    ScrollBy(0, target - m_vOffset);
    AfterScroll();
  }
  NotifyScrollRangeChanged();
}

void HNewListView::ScrollTo(const HModelIndex& index) {
  if (index.IsValid()) EnsureRowVisible(index.Row());
}

void HNewListView::AfterScroll() {
  HideToolTip();
  UpdateToolTip(PointerRow());
}

int32_t HNewListView::PageCapacity(bool wholeLinesOnly) {
  int32_t lines = GetHeight() / RowHeight();
  if (!wholeLinesOnly && GetHeight() % RowHeight() != 0) ++lines;
  return std::min(VisibleRowCount(), lines * GetColumnsPerRow());
}

bool HNewListView::PageDown() {
  const int32_t N = VisibleRowCount(), K = GetColumnsPerRow(), lines = GetHeight() / RowHeight();
  int32_t pixel = 0;
  const int32_t first = std::max(FirstVisibleItem(m_vOffset, pixel), 0);
  const int32_t last = first + lines * K - 1;
  if (last >= N - 1) return false;
  const int32_t newLast = std::min(last + lines * K, N - 1);
  SetScrollOffsets(m_hOffset, m_vOffset + CeilDiv(newLast - last, K) * m_rowHeight);
  ClampScrollOffset();
  return newLast < N - 1;
}

bool HNewListView::PageUp() {
  const int32_t K = GetColumnsPerRow(), lines = GetHeight() / RowHeight();
  int32_t pixel = 0;
  const int32_t d = FirstVisibleItem(m_vOffset, pixel) - lines * K;
  SetScrollOffsets(m_hOffset, d < 1 ? 0 : m_vOffset - lines * m_rowHeight);
  return d > 0;
}

bool HNewListView::CanPageDown() {
  const int32_t N = VisibleRowCount();
  if (N < 1) return false;
  int32_t pixel = 0;
  const int32_t offset = m_strategy ? m_strategy->TargetOffset() : m_vOffset;
  const int32_t first = FirstVisibleItem(offset, pixel);
  return first + GetHeight() / RowHeight() * GetColumnsPerRow() - 1 < N - 1;
}

bool HNewListView::CanPageUp() {
  if (VisibleRowCount() < 1) return false;
  int32_t pixel = 0;
  const int32_t offset = m_strategy ? m_strategy->TargetOffset() : m_vOffset;
  return FirstVisibleItem(offset, pixel) > 0;
}

void HNewListView::Relayout() {
  ResetVOffset();
  Invalidate();
  ContentChanged();
  NotifyScrollRangeChanged();
}

void HNewListView::NotifyVisibleItems() {
  if (!m_model) return;
  m_model->BeginVisibleRows();
  int32_t pixel = 0;
  int32_t row = FirstVisibleItem(m_vOffset, pixel);
  if (row >= 0) {
    const int32_t count = CeilDiv(GetHeight() + pixel, RowHeight()) * GetColumnsPerRow();
    for (int32_t i = 0; i < count; ++i, ++row) {
      while (IsRowHidden(row)) ++row;
      m_model->RowVisible(IndexOfRow(row));
    }
  }
  m_model->EndVisibleRows();
}

void HNewListView::SetScrollStrategy(HItemScrollStrategy* strategy) {
  if (strategy == m_strategy) return;
  delete m_strategy;
  m_strategy = strategy;
}

void HNewListView::SetModelColumn(int32_t column) {
  if (column == m_modelColumn) return;
  m_modelColumn = column;
  Invalidate();
}

void HNewListView::SetRowHidden(int32_t row, bool hidden) {
  if (hidden) {
    if (IsRowHidden(row)) return;
    m_rowIndexList.push_back(row);
    if (m_currentRow == row) m_currentRow = -1;
    if (m_anchorRow == row) m_anchorRow = -1;
    if (m_hoverRow == row) m_hoverRow = -1;
    if (m_tooltipRow == row) ClearToolTip();
  } else {
    auto it = std::find(m_rowIndexList.begin(), m_rowIndexList.end(), row);
    if (it == m_rowIndexList.end()) return;
    m_rowIndexList.erase(it);
  }
  InvalidateFrom(row);
  ContentChanged();
}

// ------------------------------------------------------------------- keys

bool HNewListView::AfterKeyMove() {
  EnsureRowVisible(m_currentRow);
  if (m_selection && m_selectionEnabled && m_model) m_selection->Select(m_model->Index(m_currentRow, 0, m_rootIndex), SelectFlags());
  SetHoverRow(m_currentRow);
  return true;
}

void HNewListView::StepCurrent(int32_t delta) {
  RepaintRow(m_currentRow);
  if (m_selection && m_selectionEnabled && m_model) {
    const HModelIndex old = m_model->Index(m_currentRow, 0, m_rootIndex);
    if (old.IsValid()) m_selection->Select(old, SelDeselect);
  }
  m_currentRow += delta;
  RepaintRow(m_currentRow);
  NotifyParentAsync(IV_CURRENT_ROW, 0, m_currentRow);
}

bool HNewListView::KeyDown(int32_t modifier) {
  const int32_t N = VisibleRowCount(), K = GetColumnsPerRow();
  if (modifier != 0 || N == 0) return false;
  const int32_t lastLine = (N - 1) / K;
  if (m_currentRow / K < lastLine && m_currentRow + K < N) StepCurrent(K);
  return AfterKeyMove();
}

bool HNewListView::KeyUp(int32_t modifier) {
  if (modifier != 0) return false;
  const int32_t K = GetColumnsPerRow();
  if (m_currentRow / K > 0 && m_currentRow < VisibleRowCount()) StepCurrent(-K);
  return AfterKeyMove();
}

bool HNewListView::KeyLeft(int32_t modifier) {
  if (modifier != 0) return false;
  if (m_viewMode == ListMode) return true;
  if (m_currentRow % GetColumnsPerRow() > 0) StepCurrent(-1);
  return AfterKeyMove();
}

bool HNewListView::KeyRight(int32_t modifier) {
  if (modifier != 0) return false;
  if (m_viewMode == ListMode) return true;
  const int32_t K = GetColumnsPerRow();
  if (m_currentRow % K < K - 1 && m_currentRow + 1 < VisibleRowCount()) StepCurrent(1);
  return AfterKeyMove();
}

// -------------------------------------------------------------- the knob

void HNewListView::MoveHover(bool up, int32_t count) {
  const int32_t rows = ModelRowCount();
  if (m_hoverRow < 0 || m_hoverRow >= VisibleRowCount() || count <= 0) return;
  int32_t row = m_hoverRow;
  for (int32_t step = 0; step < count; ++step) {
    int32_t next = row + (up ? -1 : 1);
    // A hidden row on the way is stepped over and costs a step.
    while (next >= 0 && next < rows && IsRowHidden(next) && step + 1 < count) {
      next += up ? -1 : 1;
      ++step;
    }
    if (next < 0 || next >= rows || IsRowHidden(next)) break;
    row = next;
  }
  if (row != m_hoverRow) SetHoverRow(row);
  EnsureRowVisible(row);
}

void HNewListView::SelectHover() {
  if (m_hoverRow < 0 || m_hoverRow >= VisibleRowCount() || !m_selection) return;
  const int32_t row = m_hoverRow;
  SetCurrentRowTo(row);
  NotifyParentAsync(IV_CURRENT_ROW, 0, row);
  m_anchorRow = row;
  uint32_t flags = SelToggle;
  if (m_selectionMode != 2) flags = IsRowSelected(row) ? SelClear : SelClear | SelSelect;
  if (m_selectionEnabled && m_model) m_selection->Select(m_model->Index(row, 0, m_rootIndex), flags);
}

void HNewListView::ActivateHover() { NotifyParentAsync(IV_ACTIVATED, 0, m_hoverRow); }

void HNewListView::Activated(const HModelIndex& index) { NotifyParentAsync(IV_ACTIVATED, 0, index.Row()); }

// -------------------------------------------------------- pointer, focus

void HNewListView::TakeFocus(int32_t code) {
  HAbstractItemView::TakeFocus(code);
  if (!m_model) return;
  if (m_currentRow < 0) {
    int32_t pixel = 0;
    m_currentRow = FirstVisibleItem(m_vOffset, pixel);
  }
  if (m_hoverRow == -1) m_hoverRow = m_currentRow;
  RepaintRow(m_currentRow);
}

void HNewListView::LoseFocus() {
  HAbstractItemView::LoseFocus();
  if (m_model) SetHoverRow(PointerRow());
  RepaintRow(m_currentRow);
}

void HNewListView::OnMouseMove(HMessage& mail) {
  HAbstractItemView::OnMouseMove(mail);
  if (PointerX(mail) == m_lastPointerX && PointerY(mail) == m_lastPointerY) return;
  m_lastPointerX = PointerX(mail);
  m_lastPointerY = PointerY(mail);
  const int32_t r = RowAt(m_lastPointerX, m_lastPointerY);
  if ((r >= 0 || VisibleRowCount() == 0) && m_model) SetHoverRow(r);
  if (r < 0) ClearToolTip();
}

void HNewListView::OnMouseEnter(HMessage& mail) {
  // Neither the knob nor the widget's tooltip timer: the list keeps its
  // tooltip with the hovered item itself.
  HideToolTip();
  if (!m_model) return;
  if (VisibleRowCount() > 0) {
    int32_t r = RowAt(PointerX(mail), PointerY(mail));
    if (r < 0) {
      int32_t pixel = 0;
      r = FirstVisibleItem(m_vOffset, pixel);
    }
    SetHoverRow(r);
  } else {
    SetHoverRow(-1);
    ClearToolTip();
  }
}

void HNewListView::OnMouseLeave() {
  if (m_model) SetHoverRow(-1);
  ClearToolTip();
}

void HNewListView::OnLButtonDown(HMessage& mail) {
  // A press never takes the keyboard focus to the list.
  const bool focused = m_focused;
  m_focused = true;
  HAbstractItemView::OnLButtonDown(mail);
  m_focused = focused;
}

void HNewListView::OnLButtonUp(HMessage& mail) {
  HAbstractItemView::OnLButtonUp(mail);
  ClickRow(RowAt(PointerX(mail), PointerY(mail)), mail.param);
  m_dragArmed = false;
}

void HNewListView::OnLButtonExtra(HMessage& mail) {
  NotifyParentAsync(IV_ACTIVATED, 0, RowAt(PointerX(mail), PointerY(mail)));
}

void HNewListView::OnTouchDown(HMessage& mail) {
  if (mail.mailId == GM_TOUCH_EXTRA) {
    NotifyParentAsync(IV_ACTIVATED, 0, RowAt(PointerX(mail), PointerY(mail)));
    return;
  }
  HAbstractItemView::OnTouchDown(mail);
}

void HNewListView::OnPointerUp(HMessage& mail) {
  if (!WasScrolledByDrag()) {
    RepaintRow(m_currentRow);
    ClickRow(RowAt(PointerX(mail), PointerY(mail)), mail.param);
  }
  HAbstractItemView::OnPointerUp(mail);
}

void HNewListView::GetToolTipPosition(int32_t& x, int32_t& y) {
  if (m_viewMode == GridMode && m_tip && m_tooltipRow >= 0) {
    HRect r;
    VisualRect(r, IndexOfRow(m_tooltipRow));
    if (!r.IsEmpty()) {
      x = m_x + r.left;
      y = m_y + r.top - GetToolTipHeight() - 2;
      if (x + GetToolTipWidth() >= kTipRightLimit) x = m_x + r.right - GetToolTipWidth();
      return;
    }
  }
  HAbstractItemView::GetToolTipPosition(x, y);
}

// ---------------------------------------------------------- model changes

void HNewListView::OnRowsInserted(const HModelStructureRecord& record) {
  if (record.parent != m_rootIndex || record.first < 0 || record.count <= 0) return;
  const auto shift = [&](int32_t& row) {
    if (row >= record.first) row += record.count;
  };
  shift(m_hoverRow);
  shift(m_currentRow);
  shift(m_anchorRow);
  for (int32_t& row : m_rowIndexList) shift(row);
  ContentChanged();
  // From the first inserted row on: a row appended at the end (a thumbnail
  // of the strip just saved) is drawn at once.
  InvalidateFrom(record.first);
}

void HNewListView::OnRowsRemoved(const HModelStructureRecord& record) {
  if (record.parent != m_rootIndex || record.first < 0 || record.count <= 0) return;
  const int32_t end = record.first + record.count;
  const auto follow = [&](int32_t& row) {
    if (row >= record.first && row < end) {
      row = -1;
    } else if (row >= end) {
      row -= record.count;
    }
  };
  follow(m_hoverRow);
  follow(m_currentRow);
  follow(m_anchorRow);
  if (m_tooltipRow >= record.first) ClearToolTip();
  std::erase_if(m_rowIndexList, [&](int32_t row) { return row >= record.first && row < end; });
  for (int32_t& row : m_rowIndexList)
    if (row >= end) row -= record.count;
  NotifyParentAsync(WN_CONTENT_SIZE, 0, 0);
  if (FitAfterRemoval()) {
    Invalidate();
  } else {
    InvalidateFrom(record.first);
    NotifyVisibleItems();
  }
}

void HNewListView::OnColumnsInserted(const HModelStructureRecord& record) {
  if (m_modelColumn >= record.first) m_modelColumn += record.count;
  Invalidate();
}

void HNewListView::OnColumnsRemoved(const HModelStructureRecord& record) {
  if (m_modelColumn >= record.first) m_modelColumn -= record.count;
  Invalidate();
}

void HNewListView::OnColumnChanged(int32_t column) {
  if (column == m_modelColumn) Invalidate();
}

void HNewListView::Reset() {
  HAbstractItemView::Reset();
  m_rowIndexList.clear();
  m_hoverRow = m_currentRow = m_anchorRow = -1;
  ClearToolTip();
  Invalidate();
}

void HNewListView::OnSelectionChanged(const std::vector<HModelIndex>& indexes) {
  for (const HModelIndex& index : indexes) {
    HRect r;
    if (m_viewMode == GridMode) {
      VisualRect(r, index);
    } else {
      const int32_t top = RowTop(index.Row());
      r = HRect(0, top, GetWidth(), top + m_rowHeight);
    }
    InvalidateViewRect(r);
  }
}

void HNewListView::OnEditorClosed() {
  if (!m_editingIndex.IsValid() || m_editingIndex.Row() == m_currentRow) return;
  RepaintRow(m_currentRow);
  SetCurrentRowTo(m_editingIndex.Row());
  if (m_selection && m_selectionEnabled && m_model)
    m_selection->Select(m_model->Index(m_currentRow, 0, m_rootIndex), SelectFlags());
}

void HNewListView::InvalidateFrom(int32_t a) {
  if (!m_model) return;
  const int32_t rows = ModelRowCount();
  if (rows == 0 || a <= 0) {
    Invalidate();
    return;
  }
  HRect item;
  VisualRect(item, IndexOfRow(std::min(a, rows) - 1));
  if (item.IsEmpty()) {
    Invalidate();
    return;
  }
  InvalidateViewRect(HRect(0, item.bottom, GetWidth(), GetHeight()));
  if (m_viewMode == GridMode) InvalidateViewRect(HRect(item.right, item.top, GetWidth(), item.bottom));
}

bool HNewListView::FitAfterRemoval() {
  const int32_t N = VisibleRowCount();
  if (!m_model || m_vOffset == 0 || N == 0) return false;
  const int32_t H = GetHeight(), content = TotalLines() * m_rowHeight;
  if (H >= content) {
    ResetVOffset();
    NotifyScrollRangeChanged();
    return true;
  }
  HRect last;
  VisualRect(last, IndexOfRow(RowOfItem(N - 1)));
  const int32_t gap = H - last.bottom;
  if (gap < m_rowHeight) return false;
  SetVOffsetField(gap % RowHeight() + content - H);
  NotifyScrollRangeChanged();
  return true;
}
