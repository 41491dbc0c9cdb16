#include "zivudid/framework/widgets/HNewTreeView.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "zivudid/framework/simulator/HIconLib.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "graphics/src/Hfontdesc.h"
#include "zivudid/framework/widgets/HAbstractModel.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HHeaderView.h"
#include "zivudid/framework/widgets/HItemSelectionModel.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HViewHeader.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {

int32_t HeadButtonHeight() { return HLayoutInfoFile::Instance().GetValue("MUF_Default_HeadButton_Height"); }

// The same row of the same model: rows are laid out at their first shown
// column, the model hands out indexes at any column.
bool SameRow(const HModelIndex& a, const HModelIndex& b) {
  return a.Row() == b.Row() && a.Item() == b.Item() && a.Model() == b.Model();
}

// The last row found, shared by every tree view: lookups cluster near it.
int32_t g_rowHint = 0;

}  // namespace

HNewTreeView::HNewTreeView(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HAbstractItemView(parent, id, x, y, width, height) {
  const int32_t h = HLayoutInfoFile::Instance().GetValue("MUF_DefaultListItemHeight");
  SetRowHeight(static_cast<int16_t>(h > 0 ? h : 20));
  m_hHeader = new HHeaderView(this);
}

HNewTreeView::~HNewTreeView() {
  delete m_hHeader;
  m_hHeader = nullptr;
  m_hidden.clear();
  m_rows.clear();
}

// ------------------------------------------------------------- the rows

HModelIndex HNewTreeView::IndexOfRow(int32_t row) const {
  return row >= 0 && row < RowCount() ? m_rows[static_cast<size_t>(row)].index : HModelIndex();
}

HTreeViewItem HNewTreeView::ItemAt(int32_t row) const {
  return row >= 0 && row < RowCount() ? m_rows[static_cast<size_t>(row)] : HTreeViewItem();
}

int32_t HNewTreeView::FirstShownColumn() const {
  const int32_t sections = m_hHeader ? m_hHeader->Count() : 0;
  int32_t c = 0;
  while (c < sections && m_hHeader->IsSectionHidden(c)) ++c;
  return c;
}

int32_t HNewTreeView::SubtreeEnd(int32_t row) const {
  if (row < 0) return RowCount();
  return std::min(RowCount(), row + 1 + m_rows[static_cast<size_t>(row)].descendants);
}

int32_t HNewTreeView::RowOfIndex(const HModelIndex& index) {
  if (!index.IsValid() || m_rows.empty()) return -1;
  const int32_t n = RowCount();
  // The parent is asked only of rows whose number already matches.
  const auto matches = [&](int32_t r) {
    const HModelIndex& at = m_rows[static_cast<size_t>(r)].index;
    if (at.Row() != index.Row()) return false;
    return at.Item() == index.Item() || (at.Model() == index.Model() && at.Parent() == index.Parent());
  };
  const auto found = [&](int32_t r) {
    g_rowHint = r;
    return r;
  };
  const int32_t low = g_rowHint <= 2 ? 0 : g_rowHint - 2;
  const int32_t high = g_rowHint >= n - 2 ? n : g_rowHint + 2;
  for (int32_t r = low; r < high; ++r)
    if (matches(r)) return found(r);
  const int32_t v = GetVOffset(), h = m_rowHeight > 0 ? m_rowHeight : 1;
  const int32_t start = (n * h < v || v / h <= 100) ? 0 : std::min(n, v / h - 100);
  for (int32_t r = start; r < n; ++r)
    if (matches(r)) return found(r);
  for (int32_t r = 0; r < start; ++r)
    if (matches(r)) return found(r);
  return -1;
}

void HNewTreeView::AddToAncestorCounts(int32_t row, int32_t delta) {
  if (row < 0 || row >= RowCount() || delta == 0 || !m_model) return;
  for (HModelIndex index = m_rows[static_cast<size_t>(row)].index; index.IsValid() && !SameRow(index, m_rootIndex);) {
    if (row < 0) return;
    m_rows[static_cast<size_t>(row)].descendants += delta;
    index = m_model->Parent(index);
    row = RowOfIndex(index);
  }
}

void HNewTreeView::EraseRows(int32_t at, int32_t count) {
  if (at < 0 || count <= 0 || at + count > RowCount()) return;
  for (int32_t* r : {&m_currentRow, &m_hoverRow, &m_anchorRow}) {
    if (*r >= at + count) {
      *r -= count;
    } else if (*r >= at) {
      *r = -1;
    }
  }
  m_rows.erase(m_rows.begin() + at, m_rows.begin() + at + count);
}

void HNewTreeView::InsertRecords(int32_t at, const std::vector<HTreeViewItem>& records) {
  const auto n = static_cast<int32_t>(records.size());
  m_rows.insert(m_rows.begin() + at, records.begin(), records.end());
  for (int32_t* r : {&m_currentRow, &m_hoverRow, &m_anchorRow})
    if (*r >= at) *r += n;
}

void HNewTreeView::LayoutChildren(int32_t row) {
  if (!m_model || row >= RowCount()) return;
  HModelIndex parent = row >= 0 ? m_rows[static_cast<size_t>(row)].index : m_rootIndex;
  if (parent.IsValid() && !SameRow(parent, m_rootIndex)) parent = m_model->Index(parent.Row(), 0, m_model->Parent(parent));
  if (row >= 0 && !parent.IsValid()) return;
  const int32_t n = m_model->HasChildren(parent) ? std::max(m_model->RowCount(parent), 0) : 0;
  int32_t first = 0, level = 0;
  if (row >= 0) {
    if (n != m_rows[static_cast<size_t>(row)].descendants)
      InsertRecords(row + 1, std::vector<HTreeViewItem>(static_cast<size_t>(n)));
    first = row + 1;
    level = m_rows[static_cast<size_t>(row)].level + 1;
  } else {
    // A new top level never keeps the expansion of the rows it replaces.
    m_rows.assign(static_cast<size_t>(n), HTreeViewItem());
    m_currentRow = m_hoverRow = m_anchorRow = -1;
  }
  const int32_t c = FirstShownColumn();
  int32_t hidden = 0;
  for (int32_t k = 0; k < n; ++k) {
    if (IsRowHidden(k, parent)) {
      ++hidden;
      continue;
    }
    HTreeViewItem& item = m_rows[static_cast<size_t>(first + k - hidden)];
    item = HTreeViewItem();
    item.index = m_model->Index(k, c, parent);
    item.level = level;
  }
  if (hidden > 0) EraseRows(first + n - hidden, hidden);
  AddToAncestorCounts(row, n - hidden);
}

void HNewTreeView::SetRootIndex(const HModelIndex& index) {
  m_rootIndex = index;
  LayoutChildren(-1);
  ContentChanged();
}

void HNewTreeView::Reset() {
  m_currentRow = m_hoverRow = m_anchorRow = -1;
  m_rows.clear();
  // The model emptied itself without removal notices: the hidden rows'
  // items are gone.
  m_hidden.clear();
  HAbstractItemView::Reset();
}

// ------------------------------------------------------------ expanding

bool HNewTreeView::Expand(int32_t row) {
  if (row < 0 || row >= RowCount()) return false;
  if (m_rows[static_cast<size_t>(row)].expanded) return true;
  m_rows[static_cast<size_t>(row)].expanded = 1;
  LayoutChildren(row);
  ContentChanged();
  InvalidateFrom(row);
  return true;
}

bool HNewTreeView::Collapse(int32_t row) {
  if (row < 0 || row >= RowCount()) return false;
  HTreeViewItem& item = m_rows[static_cast<size_t>(row)];
  if (!item.expanded) return true;
  item.expanded = 0;
  const int32_t d = item.descendants;
  AddToAncestorCounts(row, -d);
  EraseRows(row + 1, d);
  ContentChanged();
  if (!FitScrollToContent()) InvalidateFrom(row);
  return true;
}

int32_t HNewTreeView::ToggleExpanded(int32_t row) {
  if (row < 0 || row >= RowCount()) return 0;
  if (m_rows[static_cast<size_t>(row)].expanded) return Collapse(row) ? -1 : 0;
  return Expand(row) ? 1 : 0;
}

bool HNewTreeView::FitScrollToContent() {
  const int32_t content = GetContentHeight(), h = GetHeight();
  if (content > h && content - GetVOffset() < h) {
    SetVScrollOffset(content - h, true);
    return true;
  }
  return false;
}

// ----------------------------------------------------------- model rows

void HNewTreeView::OnRowsInserted(const HModelStructureRecord& record) {
  // The selection has followed already: every item view shifts it.
  InsertRowItems(record.parent, record.first, record.first + record.count - 1);
}

void HNewTreeView::InsertRowItems(const HModelIndex& parent, int32_t first, int32_t last) {
  const int32_t n = last - first + 1;
  if (!m_model || n <= 0) return;
  for (HModelIndex& h : m_hidden)
    if (h.Row() >= first && SameRow(h.Parent(), parent)) h.SetRow(h.Row() + n);
  const bool atTop = SameRow(parent, m_rootIndex);
  const int32_t p = atTop ? -1 : RowOfIndex(parent);
  if ((p >= 0 && !m_rows[static_cast<size_t>(p)].expanded) || p < 0) {
    if (p >= 0 && m_rows[static_cast<size_t>(p)].descendants == 0) RepaintRow(p);  // its mark appears
    if (!atTop) return;
  }
  const int32_t level = p >= 0 ? m_rows[static_cast<size_t>(p)].level + 1 : 0;
  const int32_t c = FirstShownColumn();
  std::vector<HTreeViewItem> records(static_cast<size_t>(n));
  for (int32_t k = 0; k < n; ++k) {
    records[static_cast<size_t>(k)].index = m_model->Index(first + k, c, parent);
    records[static_cast<size_t>(k)].level = level;
  }
  // Past the laid-out children before the first new one; those after it
  // take their new model rows.
  const int32_t end = SubtreeEnd(p);
  int32_t at = p + 1;
  // Rows added after every laid-out child, as a list being filled one row
  // at a time adds them, go at the end without walking the children before.
  int32_t tail = end - 1;
  while (tail > p && m_rows[static_cast<size_t>(tail)].level > level) --tail;
  if (tail > p && m_rows[static_cast<size_t>(tail)].level == level && m_rows[static_cast<size_t>(tail)].index.Row() < first)
    at = end;
  while (at < end && m_rows[static_cast<size_t>(at)].index.Row() < first)
    at += m_rows[static_cast<size_t>(at)].descendants + 1;
  for (int32_t q = at; q < end; q += m_rows[static_cast<size_t>(q)].descendants + 1) {
    HModelIndex& index = m_rows[static_cast<size_t>(q)].index;
    index = m_model->Index(index.Row() + n, index.Column(), parent);
  }
  InsertRecords(at, records);
  AddToAncestorCounts(p, n);
  ContentChanged();
  InvalidateFrom(at);
}

int32_t HNewTreeView::EraseChildren(int32_t p, int32_t first, int32_t last, int32_t& repaintFrom) {
  int32_t erased = 0, end = SubtreeEnd(p);
  for (int32_t q = p + 1; q < end;) {
    const int32_t row = m_rows[static_cast<size_t>(q)].index.Row(), span = m_rows[static_cast<size_t>(q)].descendants + 1;
    if (row < first || row > last) {
      q += span;
      continue;
    }
    if (erased == 0) repaintFrom = std::max(q - 1, 0);
    EraseRows(q, span);
    erased += span;
    end -= span;
  }
  AddToAncestorCounts(p, -erased);
  return erased;
}

void HNewTreeView::OnRangeRemoving(const HModelIndex& topLeft, const HModelIndex& bottomRight) {
  HAbstractItemView::OnRangeRemoving(topLeft, bottomRight);
  // The rows leave while their items can still be read: later lookups ask
  // the model about every laid-out row.
  if (!m_model || topLeft.Model() != m_model) return;
  const HModelIndex parent = topLeft.Parent();
  // Hidden rows that go, or lie below one that goes, are forgotten now:
  // their items are deleted next, and a new item at the same place must not
  // inherit the flag.
  const auto goes = [&](HModelIndex at) {
    for (; at.IsValid(); at = at.Parent())
      if (at.Row() >= topLeft.Row() && at.Row() <= bottomRight.Row() && SameRow(at.Parent(), parent)) return true;
    return false;
  };
  m_hidden.erase(std::remove_if(m_hidden.begin(), m_hidden.end(), goes), m_hidden.end());
  const int32_t p = SameRow(parent, m_rootIndex) ? -1 : RowOfIndex(parent);
  if (p < 0 && !SameRow(parent, m_rootIndex)) return;
  int32_t repaintFrom = 0;
  if (EraseChildren(p, topLeft.Row(), bottomRight.Row(), repaintFrom) > 0) {
    ContentChanged();
    if (!FitScrollToContent()) InvalidateFrom(repaintFrom);
  }
}

void HNewTreeView::OnRowsRemoved(const HModelStructureRecord& record) {
  RemoveRowItems(record.parent, record.first, record.first + record.count - 1);
}

void HNewTreeView::RemoveRowItems(const HModelIndex& parent, int32_t first, int32_t last) {
  const int32_t n = last - first + 1;
  if (!m_model || n <= 0) return;
  // Hidden rows that went were forgotten when the removal was announced;
  // without that notice they are dropped here.
  std::vector<HModelIndex> kept;
  for (HModelIndex h : m_hidden) {
    if (SameRow(h.Parent(), parent) && h.Row() >= first) {
      if (h.Row() <= last) continue;
      h.SetRow(h.Row() - n);
    }
    kept.push_back(h);
  }
  m_hidden.swap(kept);
  const bool atTop = SameRow(parent, m_rootIndex);
  const int32_t p = atTop ? -1 : RowOfIndex(parent);
  if (p < 0 && !atTop) return;
  int32_t repaintFrom = 0;
  const int32_t erased = EraseChildren(p, first, last, repaintFrom);
  for (int32_t q = p + 1, end = SubtreeEnd(p); q < end; q += m_rows[static_cast<size_t>(q)].descendants + 1) {
    HModelIndex& index = m_rows[static_cast<size_t>(q)].index;
    if (index.Row() > last) index = m_model->Index(index.Row() - n, index.Column(), parent);
  }
  (void)erased;
  ContentChanged();
  if (!FitScrollToContent()) InvalidateFrom(repaintFrom);
}

void HNewTreeView::OnColumnsInserted(const HModelStructureRecord&) {
  // Sections follow the model's columns at the same place.
  ContentChanged();
  Invalidate();
}

void HNewTreeView::OnColumnsRemoved(const HModelStructureRecord&) {
  ContentChanged();
  Invalidate();
}

void HNewTreeView::OnModelDestroyed() {
  m_hidden.clear();
  m_rows.clear();
  m_currentRow = m_hoverRow = m_anchorRow = -1;
  HAbstractItemView::OnModelDestroyed();
}

bool HNewTreeView::OnRowsReordered(const HModelReorderRecord& record) {
  if (!HAbstractItemView::OnRowsReordered(record)) return false;
  // Hidden rows stay hidden at their new places.
  const auto n = static_cast<int32_t>(record.rowMap.size());
  for (HModelIndex& h : m_hidden)
    if (h.Row() >= 0 && h.Row() < n && SameRow(h.Parent(), record.parent))
      h.SetRow(record.rowMap[static_cast<size_t>(h.Row())]);
  return true;
}

// --------------------------------------------------------------- hiding

bool HNewTreeView::IsRowHidden(int32_t row, const HModelIndex& parent) {
  if (m_hidden.empty() || !m_model) return false;
  const HModelIndex index = m_model->Index(row, 0, parent);
  return std::find(m_hidden.begin(), m_hidden.end(), index) != m_hidden.end();
}

void HNewTreeView::SetIndexHidden(const HModelIndex& index, bool hide, bool relayout) {
  if (m_model && index.IsValid()) SetRowHidden(index.Row(), index.Parent(), hide, relayout);
}

void HNewTreeView::SetRowHidden(int32_t row, const HModelIndex& parent, bool hide, bool relayout) {
  if (!m_model) return;
  const HModelIndex index = m_model->Index(row, 0, parent);
  if (!index.IsValid()) return;
  const auto h = std::find(m_hidden.begin(), m_hidden.end(), index);
  // A top-level row changes at once, as one under a laid-out parent does.
  const bool atTop = SameRow(parent, m_rootIndex);
  const int32_t p = atTop ? -1 : RowOfIndex(parent);
  const bool laidOut = atTop || p >= 0;
  if (!hide && h != m_hidden.end()) {
    m_hidden.erase(h);
    if (!laidOut || (p >= 0 && !m_rows[static_cast<size_t>(p)].expanded)) return;
    const int32_t end = SubtreeEnd(p);
    int32_t at = p + 1;
    while (at < end && m_rows[static_cast<size_t>(at)].index.Row() < row) at += m_rows[static_cast<size_t>(at)].descendants + 1;
    HTreeViewItem item;
    item.index = m_model->Index(row, FirstShownColumn(), parent);
    item.level = p >= 0 ? m_rows[static_cast<size_t>(p)].level + 1 : 0;
    InsertRecords(at, {item});
    AddToAncestorCounts(p, 1);
    if (relayout) {
      ContentChanged();
      InvalidateFrom(at);
    }
  } else if (hide && h == m_hidden.end()) {
    m_hidden.push_back(index);
    if (!laidOut) return;
    int32_t repaintFrom = 0;
    EraseChildren(p, row, row, repaintFrom);
    if (relayout) {
      ContentChanged();
      if (!FitScrollToContent()) InvalidateFrom(p + 1);
    }
  }
}

// -------------------------------------------------------------- columns

void HNewTreeView::SetModel(HAbstractModel* model) {
  HAbstractItemView::SetModel(model);
  if (!m_hHeader || !m_model) return;
  const int32_t n = m_model->ColumnCount(m_rootIndex);
  if (n <= 0) return;
  m_hHeader->ResetSections(n);
  for (int32_t i = 0; i < n; ++i) m_hHeader->ResizeSection(i, static_cast<int16_t>(GetWidth() / n));
}

void HNewTreeView::SetColumnHidden(int32_t column, bool hide) {
  if (!m_model || !m_hHeader || column < 0 || column >= m_hHeader->Count()) return;
  m_hHeader->SetSectionHidden(column, hide);
  if (m_header) m_header->SetColumnVisible(column, !hide);
  NotifyParentAsync(WN_CONTENT_SIZE, 0, 0);
  Invalidate();
}

void HNewTreeView::CreateHeader(int32_t count, const int16_t* widths) {
  if (count <= 0 || !m_model || !widths) return;
  auto* port = dynamic_cast<HWidget*>(GetParent());
  HObject* frame = port ? port->GetParent() : nullptr;
  if (!frame) return;
  m_hHeader->ResetSections(count);
  std::vector<std::string> captions(static_cast<size_t>(count));
  std::vector<const char*> texts(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const int32_t s = m_hHeader->LogicalIndex(i);
    if (s >= 0 && widths[i] >= 0) m_hHeader->ResizeSection(s, widths[i]);
    HVariant caption;
    m_model->HeaderData(caption, i, 0, ROLE_DISPLAY);
    captions[static_cast<size_t>(i)] = caption.IsEmpty() ? "" : caption.ToString();
    texts[static_cast<size_t>(i)] = captions[static_cast<size_t>(i)].c_str();
  }
  const int32_t h = HeadButtonHeight();
  if (m_header) {
    delete m_header;
    m_header = nullptr;
    port->MoveTo(0, 0);
    port->SetHeight(port->GetHeight() + h + 1);
  }
  m_header = new HViewHeader(frame, -1, 0, 0, GetWidth(), h, count, widths, texts.data(), false);
  for (int32_t i = 0; i < count; ++i) {
    HHeadButton* button = m_header->GetHeadButton(i);
    if (!button) continue;
    HVariant icon, tip;
    m_model->HeaderData(icon, i, 0, ROLE_ICON);
    m_model->HeaderData(tip, i, 0, ROLE_TOOLTIP);
    if (!icon.IsEmpty() && *icon.ToString()) button->SetIcon(icon.ToString(), 3, 0x010101, HButton::kStates);
    if (!tip.IsEmpty() && *tip.ToString()) button->SetToolTipText(tip.ToString());
  }
  m_header->MoveToFront();
  port->MoveTo(0, h + 1);
  port->SetHeight(port->GetHeight() - (h + 1));
  m_header->SquareOuterCorners(true, false, false, false);
  m_header->SetSortingEnabled(true);
  m_header->SetShownFlag(true);
  m_header->Show();
  // The header sits on the view's top edge.
  SetEdgeVisible(0, false);
  SetEdgeVisible(1, false);
}

void HNewTreeView::CreateHeader() {
  if (!m_hHeader) return;
  const int32_t n = m_hHeader->VisibleCount();
  std::vector<int16_t> widths(static_cast<size_t>(std::max(n, 0)));
  for (int32_t i = 0; i < n; ++i) widths[static_cast<size_t>(i)] = m_hHeader->SectionSize(i);
  CreateHeader(n, widths.data());
}

void HNewTreeView::SetRootDecorated(bool on) {
  if (on == m_rootDecorated) return;
  m_rootDecorated = on;
  Invalidate();
}

void HNewTreeView::SetColumnWidth(int32_t column, int32_t width) {
  if (!m_hHeader || column < 0 || column >= m_hHeader->Count() || width < 0) return;
  m_hHeader->ResizeSection(column, static_cast<int16_t>(width));
  Invalidate();
}

void HNewTreeView::SetHeadButtonWidth(int32_t column, int32_t width) {
  if (m_header) m_header->SetColumnWidth(column, width);
}

int32_t HNewTreeView::ColumnWidth(int32_t column) const { return m_hHeader ? m_hHeader->SectionSize(column) : 0; }

int32_t HNewTreeView::ColumnCount(bool visibleOnly) const {
  if (!m_hHeader) return 0;
  return visibleOnly ? m_hHeader->VisibleCount() : m_hHeader->Count();
}

void HNewTreeView::OnColumnResized(int32_t, int32_t column, int32_t width) {
  if (m_hHeader && column >= 0 && column < m_hHeader->Count() && width >= 0)
    m_hHeader->ResizeSection(column, static_cast<int16_t>(width));
  ContentChanged();
  Invalidate();
}

int32_t HNewTreeView::GetReservedHeight() { return m_header ? HeadButtonHeight() + 1 : 0; }

void HNewTreeView::OnScrolled(int32_t dx, int32_t) {
  if (m_header && dx != 0) m_header->ShiftColumns(dx);
}

// -------------------------------------------------------------- sorting

void HNewTreeView::OnChildNotify(HChildMessage& record) {
  if (record.mailId == WN_CLICK) {
    record.result = ToggleSort(record.param);
    return;
  }
  HAbstractItemView::OnChildNotify(record);
}

int32_t HNewTreeView::SortByColumn(int32_t column, int32_t, intptr_t) {
  CommitEditor();
  return ToggleSort(column);
}

int32_t HNewTreeView::ToggleSort(int32_t column) {
  if (!m_hHeader || !m_model || !m_sortingEnabled) return 0;
  const int32_t order = m_sortOrder == 1 ? -1 : 1;
  m_sortOrder = order;
  m_sortColumn = m_hHeader->LogicalIndex(column);
  m_model->Sort(m_sortColumn, order);
  return order;
}

void HNewTreeView::OnColumnChanged(int32_t) {
  // Expanded items that kept their row after the sort are expanded again.
  std::vector<HModelIndex> expanded;
  for (const HTreeViewItem& item : m_rows)
    if (item.expanded) expanded.push_back(item.index);
  m_rows.clear();
  LayoutChildren(-1);
  int32_t start = 0;
  for (const HModelIndex& index : expanded) {
    for (int32_t r = start; r < RowCount(); ++r) {
      const HTreeViewItem& item = m_rows[static_cast<size_t>(r)];
      if (!item.expanded && item.index == index) {
        Expand(r);
        start = r + 1;
        break;
      }
    }
  }
  ContentChanged();
  Invalidate();
}

// ------------------------------------------------------------- geometry

int32_t HNewTreeView::FirstVisibleRow(int32_t offset, int32_t& remainder) const {
  const int32_t h = m_rowHeight > 0 ? m_rowHeight : 1;
  if (m_rows.empty() || RowCount() * h < offset) return -1;
  remainder = offset % h;
  return offset / h;
}

int32_t HNewTreeView::RowAtY(int32_t y) {
  if (y < 0 || y >= GetHeight()) return -1;
  int32_t m = 0;
  const int32_t first = FirstVisibleRow(GetVOffset(), m);
  if (first < 0) return -1;
  const int32_t h = m_rowHeight > 0 ? m_rowHeight : 1;
  const int32_t b = y + m;
  int32_t r = first + b / h;
  // A y on the boundary between two rows belongs to the upper one.
  if (b >= h && b % h == 0) --r;
  return r < RowCount() ? r : -1;
}

int32_t HNewTreeView::RowIndent(int32_t row) const {
  if (row < 0 || row >= RowCount()) return 0;
  return ((m_rootDecorated ? 1 : 0) + m_rows[static_cast<size_t>(row)].level) * m_indentation;
}

int32_t HNewTreeView::ColumnX(int32_t column) {
  int32_t x = -GetHOffset();
  for (int32_t c = 0; c < column && m_hHeader && c < m_hHeader->Count(); ++c)
    if (!m_hHeader->IsSectionHidden(c)) x += m_hHeader->SectionSize(c);
  return x;
}

void HNewTreeView::RowRect(HRect& out, int32_t row) {
  out = HRect();
  if (row < 0 || row >= RowCount()) return;
  const int32_t top = row * m_rowHeight - GetVOffset();
  out = HRect(-GetHOffset(), top, GetWidth(), top + m_rowHeight);
}

void HNewTreeView::CellRect(HRect& out, const HModelIndex& index) {
  out = HRect();
  const int32_t row = RowOfIndex(index);
  if (row < 0) return;
  const int32_t left = ColumnX(index.Column()), top = row * m_rowHeight - GetVOffset();
  const int32_t width = m_hHeader ? m_hHeader->SectionSize(m_hHeader->LogicalIndex(index.Column())) : 0;
  out = HRect(left, top, left + width, top + m_rowHeight);
}

HRect& HNewTreeView::EditRect(HRect& out, const HModelIndex& index) {
  CellRect(out, index);
  if (out.IsEmpty()) return out;
  const int32_t row = RowOfIndex(index);
  if (row < 0) {
    out = HRect();
    return out;
  }
  if (index.Column() == 0 && (m_rows[static_cast<size_t>(row)].level > 0 || m_rootDecorated))
    out.left += RowIndent(row) + m_markWidth;
  return out;
}

int32_t HNewTreeView::MarkHit(int32_t x, int32_t y) {
  if (x < 0 || y < 0 || !m_hHeader || m_hHeader->VisibleCount() == 0 || x > m_hHeader->SectionSize(0)) return -1;
  const int32_t row = RowAtY(y);
  if (row < 0) return -1;
  const HTreeViewItem& item = m_rows[static_cast<size_t>(row)];
  if (!item.index.IsValid() || (item.level == 0 && !m_rootDecorated)) return -1;
  const int32_t indent = RowIndent(row), top = row * m_rowHeight - GetVOffset();
  const bool inside = x >= indent + 2 && x < indent + m_indentation && y >= top + 2 && y < top + m_rowHeight - 2;
  return inside ? row : -1;
}

HModelIndex HNewTreeView::IndexAt(int32_t x, int32_t y) {
  const int32_t r = RowAtY(y - m_y);
  if (r < 0 || !m_model || !m_hHeader) return HModelIndex();
  const int32_t at = GetHOffset() + x - m_x;
  int32_t right = 0;
  for (int32_t c = 0; c < m_hHeader->Count(); ++c) {
    if (m_hHeader->IsSectionHidden(c)) continue;
    right += m_hHeader->SectionSize(c);
    if (right > at) {
      const HModelIndex& index = m_rows[static_cast<size_t>(r)].index;
      return m_model->Index(index.Row(), c, m_model->Parent(index));
    }
  }
  return HModelIndex();
}

bool HNewTreeView::EnsureRowVisible(int32_t row) {
  if (row < 0 || row >= RowCount()) return false;
  int32_t m = 0;
  const int32_t f = FirstVisibleRow(GetVOffset(), m);
  if (f < row) {
    const int32_t bottom = (row - f + 1) * m_rowHeight - m;
    if (bottom > GetHeight()) {
      ScrollBy(0, bottom - GetHeight());
      NotifyScrollRangeChanged();
      return true;
    }
    return false;
  }
  const int32_t up = m + (f - row) * m_rowHeight;
  if (up == 0) return false;
  SetVScrollOffset(std::max(GetVOffset() - up, 0), true);
  return true;
}

int32_t HNewTreeView::GetContentWidth() {
  if (m_hHeader && (m_hHeader->Count() >= 2 || (m_hHeader->Count() == 1 && m_header))) {
    int32_t sum = 0;
    for (int32_t c = 0; c < m_hHeader->Count(); ++c)
      if (!m_hHeader->IsSectionHidden(c)) sum += m_hHeader->SectionSize(c);
    return sum;
  }
  if (m_rows.empty() || !m_model) return 0;
  int32_t m = 0, widest = 0;
  const int32_t first = FirstVisibleRow(GetVOffset(), m);
  for (int32_t r = std::max(first, 0); r < RowCount() && r * m_rowHeight - GetVOffset() < GetHeight(); ++r) {
    const HTreeViewItem& item = m_rows[static_cast<size_t>(r)];
    int32_t w = RowIndent(r) + (item.level > 0 || m_rootDecorated ? m_markWidth : 0);
    HVariant icon, text;
    m_model->Data(item.index, icon, ROLE_ICON);
    if (!icon.IsEmpty() && *icon.ToString())
      if (const HImage* image = HIconLib::Instance().GetIcon(icon.ToString(), true)) w += image->GetWidth();
    m_model->Data(item.index, text, ROLE_DISPLAY);
    if (!text.IsEmpty() && *text.ToString() && GetFont()) {
      w += GetFont()->GetTextExtent(text.ToString()).width;
    }
    widest = std::max(widest, w);
  }
  return widest;
}

// ------------------------------------------------------------ repainting

void HNewTreeView::RepaintRow(int32_t row) {
  HRect r;
  RowRect(r, row);
  if (!r.IsEmpty()) InvalidateViewRect(r);
}

void HNewTreeView::RepaintIndex(const HModelIndex& index) {
  if (index.IsValid()) RepaintRow(RowOfIndex(index));
}

void HNewTreeView::InvalidateFrom(int32_t row) {
  const int32_t top = m_rows.empty() ? 0 : std::max(row, 0) * m_rowHeight - GetVOffset();
  InvalidateViewRect(HRect(0, std::max(top, 0), GetWidth(), GetHeight()));
}

void HNewTreeView::InvalidateFromIndex(const HModelIndex& index) {
  if (index.IsValid()) InvalidateFrom(RowOfIndex(index));
}

void HNewTreeView::OnSelectionChanged(const std::vector<HModelIndex>& indexes) {
  if (!m_hHeader || m_hHeader->Count() == 0) return;
  const int32_t perPage = GetHeight() / (m_rowHeight > 0 ? m_rowHeight : 1);
  if (m_hHeader->Count() * perPage < 2 * static_cast<int32_t>(indexes.size())) {
    Invalidate();
    return;
  }
  std::set<int32_t> rows;
  for (const HModelIndex& index : indexes) rows.insert(RowOfIndex(index));
  for (int32_t row : rows) RepaintRow(row);
}

// ------------------------------------------------------------ selection

void HNewTreeView::SetCurrentRow(int32_t row, bool select, bool notify, bool ensureVisible) {
  if (row == m_currentRow) return;
  RepaintRow(m_currentRow);
  if (row < 0 || row >= RowCount()) {
    m_currentRow = -1;
    if (m_selectionEnabled && select && m_selection) m_selection->Select(HModelIndex(), SelClear);
  } else {
    m_currentRow = row;
    if (m_selectionEnabled && select && m_selection) {
      m_selection->Select(m_rows[static_cast<size_t>(row)].index,
                          m_selectionMode == 2 ? SelSelect | SelRows : SelClear | SelSelect | SelRows);
      if (notify) NotifyParentAsync(TV_ROW_SELECTED, 0, 0);
    }
    if (ensureVisible && EnsureRowVisible(row)) {
      Invalidate();
    } else {
      RepaintRow(row);
    }
  }
  m_anchorRow = m_currentRow;
  RepaintRow(m_currentRow);
}

void HNewTreeView::SetHoverRow(int32_t row) {
  if (row < 0 || row >= RowCount()) row = -1;
  if (row == m_hoverRow) return;
  RepaintRow(m_hoverRow);
  m_hoverRow = row;
  RepaintRow(row);
}

void HNewTreeView::SetRowSelected(int32_t row, bool select) {
  if (row < 0 || row >= RowCount() || !m_selectionEnabled || !m_selection) return;
  const HModelIndex& index = m_rows[static_cast<size_t>(row)].index;
  if (index.IsValid()) m_selection->Select(index, select ? SelClear | SelSelect | SelRows : SelDeselect | SelRows);
}

int32_t HNewTreeView::SelectedRowCount() {
  if (!m_selection || !m_selectionEnabled) return 0;
  std::set<std::tuple<int32_t, void*, HAbstractModel*>> rows;
  for (const HModelIndex& index : SelectedIndexes()) rows.emplace(index.Row(), index.Item(), index.Model());
  return static_cast<int32_t>(rows.size());
}

void HNewTreeView::SelectAll(bool select) {
  if (!m_selection || !m_model || !m_selectionEnabled || m_rows.empty()) return;
  if (!select) {
    m_selection->Select(HModelIndex(), SelClear);
    return;
  }
  // Every laid-out row, whatever its level: one range cannot span levels,
  // and hidden rows are not laid out.
  m_selection->Select(HModelIndex(), SelClear);
  for (const HTreeViewItem& item : m_rows) m_selection->Select(item.index, SelSelect | SelRows);
}

// ------------------------------------------------------------------ keys

bool HNewTreeView::KeyUp(int32_t modifier) {
  if (modifier != 0) return false;
  if (m_currentRow > 0) SetCurrentRow(m_currentRow - 1, true, true, true);
  return true;
}

bool HNewTreeView::KeyDown(int32_t modifier) {
  if (modifier != 0) return false;
  if (m_currentRow >= 0 && m_currentRow + 1 < RowCount()) SetCurrentRow(m_currentRow + 1, true, true, true);
  return true;
}

bool HNewTreeView::KeyLeft(int32_t modifier) {
  if (modifier != 0) return false;
  if (m_currentRow < 0 || m_currentRow >= RowCount() || !m_model) return true;
  const HTreeViewItem& item = m_rows[static_cast<size_t>(m_currentRow)];
  if (item.expanded) {
    Collapse(m_currentRow);
  } else {
    const HModelIndex parent = m_model->Parent(item.index);
    if (!SameRow(parent, m_rootIndex)) SetCurrentRow(RowOfIndex(parent), true, true, true);
  }
  return true;
}

bool HNewTreeView::KeyRight(int32_t modifier) {
  if (modifier != 0) return false;
  if (m_currentRow < 0 || m_currentRow >= RowCount() || !m_model) return true;
  const HTreeViewItem& item = m_rows[static_cast<size_t>(m_currentRow)];
  if (!m_model->HasChildren(item.index)) return true;
  if (item.expanded) {
    SetCurrentRow(m_currentRow + 1, true, true, true);
  } else {
    Expand(m_currentRow);
  }
  return true;
}

void HNewTreeView::OnEditorClosed() { SetCurrentRow(RowOfIndex(m_editingIndex), true, false, true); }

// ------------------------------------------------------- pointer, knob

void HNewTreeView::ClickAt(int32_t x, int32_t y, int32_t modifier) {
  int32_t r = MarkHit(x, y);
  if (r >= 0 && m_model && m_model->HasChildren(m_rows[static_cast<size_t>(r)].index)) {
    const int32_t t = ToggleExpanded(r);
    if (t != 0 && r < RowCount())
      NotifyParentAsync(TV_ROW_EXPANDED, t == 1 ? 1 : 0, reinterpret_cast<intptr_t>(&m_rows[static_cast<size_t>(r)]));
    SetCurrentRow(r, true, true, true);
    return;
  }
  if (!m_selection || !m_selectionEnabled) return;
  r = RowAtY(y);
  if (r < 0) {
    NotifyParentAsync(TV_CLICK_BELOW_ROWS, 0, 0);
    m_selection->ClearSelection(true);
    return;
  }
  const HModelIndex index = m_rows[static_cast<size_t>(r)].index;
  switch (m_selectionMode) {
    case 0: SetCurrentRow(r, false, false, true); return;
    case 1: SetCurrentRow(r, true, true, true); return;
    case 2:
      SetCurrentRow(r, false, false, true);
      m_selection->Select(index, SelToggle | SelRows);
      NotifyParentAsync(TV_ROW_SELECTED, 0, 0);
      return;
    case 3: {
      HItemSelectionRange range(index, index);
      uint32_t flags = SelClear | SelSelect;
      if (modifier == KEY_MOD_CTRL) {
        flags = SelToggle;
        SetCurrentRow(r, false, false, true);
      } else if (modifier == KEY_MOD_SHIFT) {
        if (m_anchorRow < 0) m_anchorRow = 0;
        if (r != m_currentRow) {
          RepaintRow(m_currentRow);
          m_currentRow = r;
          RepaintRow(r);
        }
        const HModelIndex anchor = IndexOfRow(m_anchorRow);
        // A range spans one parent's rows; across levels only the row clicked.
        if (anchor.IsValid() && SameRow(anchor.Parent(), index.Parent()))
          range = m_anchorRow < m_currentRow ? HItemSelectionRange(anchor, index) : HItemSelectionRange(index, anchor);
      } else {
        SetCurrentRow(r, false, false, true);
        m_anchorRow = r;
      }
      m_selection->Select(range, flags | SelRows);
      NotifyParentAsync(TV_ROW_SELECTED, 0, 0);
      return;
    }
    default: return;
  }
}

void HNewTreeView::OnLButtonDown(HMessage& mail) {
  // A click never moves the keyboard focus into the view.
  const bool focused = m_focused;
  m_focused = true;
  HAbstractItemView::OnLButtonDown(mail);
  m_focused = focused;
  ClickAt(PointerX(mail) - m_x, PointerY(mail) - m_y, mail.param);
}

void HNewTreeView::OnPointerUp(HMessage& mail) {
  if (WasScrolledByDrag()) return;
  const bool focused = m_focused;
  m_focused = true;
  HAbstractItemView::OnPointerUp(mail);
  m_focused = focused;
  ClickAt(PointerX(mail) - m_x, PointerY(mail) - m_y, mail.param);
}

int32_t HNewTreeView::PointerRow() {
  int16_t x = 0, y = 0;
  int32_t w = 0, h = 0;
  GetMouseInfo(x, y, w, h);
  if (x < m_x || x >= m_x + GetWidth()) return -1;
  return RowAtY(y - m_y);
}

void HNewTreeView::OnMouseMove(HMessage& mail) {
  HAbstractItemView::OnMouseMove(mail);
  const int32_t r = RowAtY(PointerY(mail) - m_y);
  if (r == -1 && !m_rows.empty()) return;
  SetHoverRow(r);
}

void HNewTreeView::OnMouseEnter(HMessage& mail) {
  HAbstractItemView::OnMouseEnter(mail);
  if (m_rows.empty()) {
    SetHoverRow(-1);
    return;
  }
  int32_t r = RowAtY(PointerY(mail) - m_y);
  if (r == -1) {
    int32_t m = 0;
    r = FirstVisibleRow(GetVOffset(), m);
  }
  SetHoverRow(r);
}

void HNewTreeView::OnMouseLeave() {
  HAbstractItemView::OnMouseLeave();
  SetHoverRow(-1);
}

void HNewTreeView::TakeFocus(int32_t code) {
  HAbstractItemView::TakeFocus(code);
  if (m_model && m_currentRow < 0) {
    int32_t m = 0;
    const int32_t f = FirstVisibleRow(GetVOffset(), m);
    RepaintRow(m_currentRow);
    m_currentRow = f >= 0 && f < RowCount() ? f : -1;
    m_anchorRow = m_currentRow;
    RepaintRow(m_currentRow);
  }
  if (m_hoverRow == -1 && m_hoverRow != m_currentRow) SetHoverRow(m_currentRow);
}

void HNewTreeView::LoseFocus() {
  HAbstractItemView::LoseFocus();
  SetHoverRow(PointerRow());
}

void HNewTreeView::MoveHover(bool up, int32_t count) {
  if (m_hoverRow < 0 || m_hoverRow >= RowCount() || count <= 0 || !m_model) return;
  int32_t row = m_hoverRow;
  for (int32_t step = 0; step < count; ++step) {
    const int32_t next = up ? row - 1 : row + 1;
    if (next < 0 || next >= RowCount()) break;
    row = next;
    // A hidden row is passed over; the step that reached it counts.
    const HModelIndex& index = m_rows[static_cast<size_t>(row)].index;
    if (IsRowHidden(index.Row(), m_model->Parent(index))) {
      const int32_t beyond = up ? row - 1 : row + 1;
      if (beyond < 0 || beyond >= RowCount()) break;
      row = beyond;
      ++step;
    }
  }
  if (row == m_hoverRow) return;
  SetHoverRow(row);
  EnsureRowVisible(row);
}

void HNewTreeView::SelectHover() {
  if (m_hoverRow >= 0 && m_hoverRow < RowCount()) SetCurrentRow(m_hoverRow, true, true, true);
}
