#include "zivudid/framework/widgets/HTreeView.h"

#include <algorithm>

#include "zivudid/framework/widgets/HTreeNode.h"

namespace {

constexpr int32_t MAIL_SORT_TREE = 42;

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
    for (HTreeNode* n = FirstShownRow(); n; n = NextVisibleNode(n)) width = std::max(width, n->GetRowWidth());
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
  Sort(m_root);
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
