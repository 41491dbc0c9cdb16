#include "zivudid/framework/widgets/HTreeView.h"

#include <algorithm>
#include <cstdlib>

#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HTreeNode.h"
#include "zivudid/framework/widgets/HViewHeader.h"

namespace {

constexpr int32_t MAIL_SORT_TREE = 42;
constexpr int32_t MAIL_NODE_EXPANDED = 67;

HTreeNode* FirstChildNode(HObject* node) { return AsTreeNode(node->GetFirstChild()); }

// Depth first, collapsed subtrees included.
template <typename Fn>
void ForEachInTree(HTreeNode* node, Fn&& fn) {
  if (!node) return;
  fn(node);
  for (HObject* c = node->GetFirstChild(); c; c = c->IsLastChild() ? nullptr : c->NextSibling())
    ForEachInTree(AsTreeNode(c), fn);
}

}  // namespace

HTreeView::HTreeView(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HScrollable(parent, id, x, y, width, height) {
  SetFocusable();
  CreateChildMailQueue(32);
  SubscribeMail(MAIL_SORT_TREE, ANY_SENDER);
}

HTreeView::~HTreeView() {
  HTreeNode* root = m_root;
  m_root = nullptr;
  delete root;
  UnsubscribeMail(MAIL_SORT_TREE, ANY_SENDER);
}

void HTreeView::ProcessMail(HMessage& record) {
  if (record.mailId != MAIL_SORT_TREE) {
    HScrollable::ProcessMail(record);
    return;
  }
  // Every view hears the sort mail: only the view that shows the node sorts,
  // and the node is looked for before anything is read through it.
  auto* wanted = reinterpret_cast<const HObject*>(record.data);
  HTreeNode* found = nullptr;
  ForEachInTree(m_root, [&](HTreeNode* n) {
    if (n == wanted) found = n;
  });
  if (!found) return;
  Sort(found);
  RepaintAll();
}

// ---------------------------------------------------------------- structure

void HTreeView::SetRootNode(HTreeNode* node) {
  m_root = node;
  m_top = nullptr;
  if (node) {
    node->SetParent(nullptr);
    node->SetView(this);
    m_top = m_showRoot ? node : (FirstChildNode(node) ? NextVisible(node) : nullptr);
  }
  MarkLayoutDirty();
}

void HTreeView::AddNode(HTreeNode* parent, HTreeNode* node) {
  if (!parent || !node) return;
  if (node->GetParent() != parent || !node->IsLastChild()) node->SetParent(parent);
  node->SetView(this);
  if (!m_top) m_top = node;
  node->NotifyParentData(TREE_NOTIFY_ADDED, node->GetCheckState());
  MarkLayoutDirty();
}

void HTreeView::DeleteNode(HTreeNode* node) {
  delete node;
  MarkLayoutDirty();
}

void HTreeView::DeleteSelectedNode() {
  HTreeNode* node = GetSelectedNode();
  if (node) DeleteNode(node);
  m_selected = nullptr;
}

void HTreeView::ForgetNode(HTreeNode* node) {
  if (m_root == node) m_root = nullptr;
  if (m_top == node) m_top = nullptr;
  if (m_selected == node) m_selected = nullptr;
  if (m_hovered == node) m_hovered = nullptr;
}

void HTreeView::SetShowRoot(bool show) {
  if (show == m_showRoot) return;
  m_showRoot = show;
  if (m_root) {
    if (!show) {
      m_root->SetExpanded(true);
      if (m_top) m_top = NextVisible(m_top);
      if (m_top == m_root) m_top = nullptr;
    } else if (m_top) {
      m_top = PrevVisible(m_top);
    } else {
      m_top = m_root;
    }
  }
  MarkLayoutDirty();
  RepaintAll();
}

// ------------------------------------------------------------------ queries

HTreeNode* HTreeView::GetSelectedNode() const {
  HTreeNode* found = nullptr;
  ForEachInTree(m_root, [&](HTreeNode* n) {
    if (!found && n->IsSelected()) found = n;
  });
  return found;
}

void HTreeView::SetNodeSelected(HTreeNode* node, bool selected) {
  if (!node) return;
  if (selected) {
    ForEachInTree(m_root, [&](HTreeNode* n) {
      if (n != node && n->IsSelected()) {
        n->SetSelectedFlag(false);
        InvalidateNode(n);
      }
    });
  }
  node->SetSelectedFlag(selected);
  m_selected = selected ? node : (m_selected == node ? nullptr : m_selected);
  InvalidateNode(node);
}

int32_t HTreeView::CountNodes() const {
  int32_t count = 0;
  ForEachInTree(m_root, [&](HTreeNode*) { ++count; });
  return count;
}

HTreeNode* HTreeView::NextVisible(HTreeNode* node) {
  if (!node) return nullptr;
  if (node->IsExpanded())
    if (HTreeNode* child = FirstChildNode(node)) return child;
  HObject* n = node;
  while (n->GetParent() && n->IsLastChild()) n = n->GetParent();
  if (!n->GetParent()) return AsTreeNode(n);  // wrapped round to the root
  return AsTreeNode(n->NextSibling());
}

HTreeNode* HTreeView::PrevVisible(HTreeNode* node) {
  if (!node || !node->GetParent()) return nullptr;
  if (node->IsFirstChild()) return AsTreeNode(node->GetParent());
  HTreeNode* n = AsTreeNode(node->PrevSibling());
  while (n && n->IsExpanded() && n->GetFirstChild()) n = AsTreeNode(n->GetLastChild());
  return n;
}

HTreeNode* HTreeView::FirstShownRow() const {
  if (!m_root) return nullptr;
  if (m_showRoot) return m_root;
  HTreeNode* first = NextVisible(m_root);
  return first == m_root ? nullptr : first;
}

HTreeNode* HTreeView::NextVisibleNode(HTreeNode* node) {
  if (!node || IsEmpty()) return nullptr;
  HTreeNode* next = NextVisible(node);
  return next == m_root ? nullptr : next;
}

HTreeNode* HTreeView::PrevVisibleNode(HTreeNode* node) {
  if (!node || IsEmpty() || node == FirstShownRow()) return nullptr;
  return PrevVisible(node);
}

int32_t HTreeView::CountVisibleRows() const {
  if (!m_root) return 0;
  m_root->Reveal();
  const int32_t below = m_root->IsExpanded() ? m_root->CountVisibleDescendants() : 0;
  return below + (m_showRoot ? 1 : 0);
}

// --------------------------------------------------------------- scrollable

int32_t HTreeView::GetHLineStep() { return m_root || !m_columnWidths.empty() ? 10 : 0; }

int32_t HTreeView::GetVLineStep() { return m_root ? GetRowHeight() : 0; }

int32_t HTreeView::GetViewportWidth() {
  if (!m_root) return m_columnWidths.empty() ? 0 : 5;
  return static_cast<int32_t>(NotifyParent(SN_VIEWPORT_WIDTH, 9, 0));
}

int32_t HTreeView::GetViewportHeight() {
  if (!m_root || GetRowHeight() <= 0) return 0;
  const int32_t h = static_cast<int32_t>(NotifyParent(SN_VIEWPORT_HEIGHT, 9, 0)) - 2 * GetBorderWidth();
  return GetRowHeight() * std::max(h / GetRowHeight(), 0);
}

int32_t HTreeView::GetContentWidth() {
  if (m_contentWidth >= 0) return m_contentWidth;
  int32_t width = 0;
  if (!m_columnWidths.empty()) {
    for (int16_t w : m_columnWidths) width += w;
  } else {
    for (HTreeNode* n = FirstShownRow(); n; n = NextVisibleNode(n)) width = std::max(width, RowWidth(n));
  }
  m_contentWidth = width;
  return width;
}

int32_t HTreeView::GetContentHeight() { return CountVisibleRows() * GetRowHeight(); }

// ------------------------------------------------------------------ sorting

int32_t HTreeView::SortByColumn(int32_t column, int32_t, intptr_t) {
  if (IsEmpty() || !m_sortable) return 0;
  m_sortOrder = m_sortOrder == 1 ? -1 : 1;
  m_sortColumn = column;
  const int32_t v = GetVOffset();
  Sort(m_root);
  SetScrollOffsets(GetHOffset(), v);
  RepaintAll();
  return m_sortOrder;
}

void HTreeView::Sort(HTreeNode* node) {
  if (!node || IsEmpty() || m_sortOrder == 0 || !m_sortable) return;
  std::vector<HTreeNode*> children;
  for (HObject* c = node->GetFirstChild(); c; c = c->IsLastChild() ? nullptr : c->NextSibling())
    if (HTreeNode* n = AsTreeNode(c)) children.push_back(n);
  if (children.empty()) return;
  for (HTreeNode* n : children) {
    n->SetSortColumn(m_sortColumn);
    n->DetachFromParent();
  }
  // Equal rows keep their order, so that sorting twice by the same column
  // gives the same rows.
  if (m_sortOrder > 0)
    std::stable_sort(children.begin(), children.end(),
                     [](HTreeNode* a, HTreeNode* b) { return b->CompareForSort(a) && !a->CompareForSort(b); });
  else
    std::stable_sort(children.begin(), children.end(),
                     [](HTreeNode* a, HTreeNode* b) { return a->CompareForSort(b) && !b->CompareForSort(a); });
  for (HTreeNode* n : children) node->AddChild(n);
  for (HTreeNode* n : children) Sort(n);
}

// --------------------------------------------------------------- repainting

HTreeNode* HTreeView::NodeAtOffset(HTreeNode* start, int32_t dy) {
  const int32_t rowHeight = GetRowHeight();
  if (!m_root || !start || rowHeight <= 0) return nullptr;
  const int32_t n = (std::abs(dy) + rowHeight - 1) / rowHeight;
  HTreeNode* node = start;
  if (dy >= 0) {
    for (int32_t i = 1; i < n; ++i) {
      node = NextVisible(node);
      if (node == m_root) return nullptr;
    }
    return node;
  }
  if (start == m_root) return n == 0 ? m_root : nullptr;
  for (int32_t i = 1; i < n && node; ++i) node = PrevVisible(node);
  return node;
}

int32_t HTreeView::RowsAbove(HTreeNode* node) {
  int32_t rows = 0;
  for (HTreeNode* n = FirstShownRow(); n && n != node; n = NextVisibleNode(n)) ++rows;
  return rows;
}

int32_t HTreeView::CountRowsOnScreen() {
  if (!m_root || !m_top) return 0;
  const int32_t rowHeight = GetRowHeight(), h = ViewportHeight();
  int32_t rows = 0;
  for (HTreeNode* n = m_top; n; n = NextVisibleNode(n)) {
    ++rows;
    if (GetBorderWidth() + rows * rowHeight > h) break;
  }
  return rows;
}

int32_t HTreeView::RowWidth(HTreeNode* node) {
  int32_t width = node->HasCheckBox() ? node->GetCheckBoxX() + TREE_MARK_SIZE
                                      : node->GetIndent() + TREE_MARK_SIZE + 2 +
                                            (node->GetPictureName() ? GetRowHeight() : 0);
  const char* text = node->GetText();
  if (text && *text) width += 2 + TextWidth(GetFont(), text);
  return width;
}

int32_t HTreeView::GetVOffset() { return m_top && m_top != m_root ? RowsAbove(m_top) * GetRowHeight() : 0; }

void HTreeView::SetTopNode(HTreeNode* node) {
  if (!m_root) return;
  if (node) {
    m_top = node;
    if (!m_showRoot && node == m_root) {
      m_root->SetExpanded(true);
      m_top = NextVisible(m_root);
      if (m_top == m_root) m_top = nullptr;
    }
  }
  if (!m_top) m_top = FirstShownRow();
  if (m_top && m_top != m_root) {
    // Rows left empty below the last one are filled by moving the top up,
    // never above the first shown row.
    const int32_t rowHeight = GetRowHeight(), h = ViewportHeight();
    int32_t y = GetBorderWidth();
    for (HTreeNode* n = m_top; n; n = NextVisibleNode(n)) y += rowHeight;
    if (y < h && rowHeight > 0) {
      const int32_t empty = (h - y) / rowHeight;
      const int32_t above = RowsAbove(m_top);
      HTreeNode* top = FirstShownRow();
      for (int32_t i = 0; i < above - empty && top; ++i) top = NextVisibleNode(top);
      m_top = top;
    }
  }
  NotifyScrollView();
  Invalidate();
}

bool HTreeView::EnsureVisible(HTreeNode* node) {
  if (!node || !m_top || node == m_top) return false;
  node->Reveal();
  const int32_t t = RowsAbove(m_top), a = RowsAbove(node);
  if (a == t) return false;
  if (a < t) {
    m_top = node;
  } else {
    const int32_t rows = GetRowHeight() > 0 ? GetHeight() / GetRowHeight() : 0;
    if (a - t < rows) return true;
    for (int32_t i = 0; i < a - t - rows + 1 && m_top; ++i) m_top = NextVisibleNode(m_top);
  }
  SetTopNode(nullptr);
  return true;
}

void HTreeView::ScrollToLastNode() {
  if (!m_root) return;
  HTreeNode* n = m_root;
  while (HTreeNode* last = AsTreeNode(n->GetLastChild())) n = last;
  EnsureVisible(n);
}

void HTreeView::ResetVOffset() {
  if (!m_root) return;
  HTreeNode* first = FirstShownRow();
  if (m_top != first) {
    m_top = first;
    return;  // the scroll view's relayout that called this redraws
  }
  NotifyScrollView();
  Invalidate();
}

void HTreeView::SetScrollOffsets(int32_t x, int32_t y) {
  x = std::max(x, 0);
  if (m_header) m_header->ShiftColumns(x - GetHOffset());
  SetHOffsetField(x);
  if (!m_root) return;
  const int32_t rowHeight = GetRowHeight();
  HTreeNode* node = NodeAtOffset(m_root, y + (m_showRoot ? 1 : 2) * rowHeight - 1);
  if (!node) return;
  m_top = node;
  RepaintAll();
}

void HTreeView::OnColumnResized(int32_t, int32_t column, int32_t width) {
  if (column < 0 || static_cast<size_t>(column) >= m_columnWidths.size()) return;
  m_columnWidths[static_cast<size_t>(column)] = static_cast<int16_t>(width);
  MarkLayoutDirty();
  SetTopNode(nullptr);
}

void HTreeView::NotifyScrollView() {
  if (m_layoutDirty) {
    NotifyParentAsync(WN_CONTENT_SIZE, 0, 0);
    m_layoutDirty = false;
  }
  NotifyParentAsync(WN_SCROLL_STATE, 0, 0);
}

void HTreeView::InvalidateNode(HTreeNode* node) {
  if (!node || !m_top) return;
  const int32_t rowHeight = GetRowHeight();
  int32_t y = GetBorderWidth();
  for (HTreeNode* n = m_top; n && y < GetHeight(); n = NextVisibleNode(n), y += rowHeight) {
    if (n != node) continue;
    InvalidateRect(HRect{m_rect.left, m_rect.top + y, m_rect.left + GetWidth(), m_rect.top + y + rowHeight});
    return;
  }
}

void HTreeView::RepaintAll() {
  if (m_layoutDirty) {
    NotifyParentAsync(WN_CONTENT_SIZE, 0, 0);
    m_layoutDirty = false;
  }
  Invalidate();
}

// ------------------------------------------------------------------ columns

void HTreeView::SetSortable(bool sortable) {
  m_sortable = sortable;
  if (m_header) m_header->SetSortingEnabled(sortable);
}

void HTreeView::SetColumns(int32_t count, const int16_t* widths, const char* const* texts) {
  auto* port = dynamic_cast<HWidget*>(GetParent());
  HObject* frame = port ? port->GetParent() : nullptr;
  if (count <= 0 || !widths || !frame) return;
  if (m_header) {
    delete m_header;
    m_header = nullptr;
    port->MoveTo(0, 0);
    port->SetHeight(port->GetHeight() + m_headerHeight);
  }
  const int32_t h = HLayoutInfoFile::Instance().GetValue("MUF_Default_HeadButton_Height");
  m_columnWidths.assign(widths, widths + count);
  m_header = new HViewHeader(frame, -1, 0, 0, GetWidth(), h, count, widths, texts, false);
  m_headerHeight = static_cast<int16_t>(h + 1);
  m_header->MoveToFront();
  port->MoveTo(0, h + 1);
  port->SetHeight(port->GetHeight() - (h + 1));
  m_header->SetSortingEnabled(m_sortable);
  m_header->SetShownFlag(true);
  m_header->Show();
  MarkLayoutDirty();
}

void HTreeView::SetSubtreeExpanded(HTreeNode* node, bool expand) {
  if (!node) return;
  const int32_t level = node->GetLevel();
  const auto set = [&](HTreeNode* n) {
    n->SetExpanded(expand);
    NotifyParentAsync(MAIL_NODE_EXPANDED, expand ? 1 : 0, reinterpret_cast<intptr_t>(n));
  };
  set(node);
  // Depth first below the node, never beyond its own subtree.
  HObject* n = node->GetFirstChild();
  while (n) {
    if (HTreeNode* t = AsTreeNode(n)) set(t);
    if (n->GetFirstChild()) {
      n = n->GetFirstChild();
      continue;
    }
    while (n != node && n->IsLastChild()) n = n->GetParent();
    if (n == node) break;
    n = n->NextSibling();
    if (HTreeNode* t = AsTreeNode(n); t && t->GetLevel() <= level) break;
  }
  SetTopNode(nullptr);
}
