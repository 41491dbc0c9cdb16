
/*
 * Walks, scrolls, sorts and selects the rows of a node tree and turns mouse, touch, key and knob
 * input into mails for the parent. Rows are addressed by pointer, not by number: m_top is the row
 * at the top of the view, RowsAbove counts the rows before a node, and NodeAtOffset turns a
 * distance back into a node. Structure changes mark the layout dirty, and the next
 * NotifyScrollView or RepaintAll passes them on as one WN_CONTENT_SIZE. Click handling converts
 * the pointer with ContentPoint, updates the selection, posts the mails and ends in
 * SetTopNode(nullptr), which corrects the top row and redraws. m_root, m_top, m_selected and
 * m_hovered are plain pointers into the tree, which ForgetNode clears for a given node.
 */
#include "zivudid/framework/widgets/HTreeView.h"

#include <algorithm>
#include <cstdlib>

#include "graphics/src/Hfontdesc.h"
#include "src/kernel/HResManager.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HTreeNode.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/framework/widgets/HViewHeader.h"

namespace {


// None when there is no child or when the first child is not a tree node.
HTreeNode* FirstChildNode(HObject* node) { return AsTreeNode(node->GetFirstChild()); }

// Depth first, collapsed subtrees included.
template <typename Fn>
void ForEachInTree(HTreeNode* node, Fn&& fn) {
  // A child that is not a tree node arrives here as null, so it is skipped together with
  // everything below it.
  if (!node) return;
  fn(node);
  // The end of the children is found through IsLastChild, not through a null sibling. The links
  // are read after fn has run on the child, so fn must not delete or detach the nodes it is given.
  for (HObject* c = node->GetFirstChild(); c; c = c->IsLastChild() ? nullptr : c->NextSibling())
    ForEachInTree(AsTreeNode(c), fn);
}

}  // namespace

HTreeView::HTreeView(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HScrollable(parent, id, x, y, width, height) {
  SetFocusable();
  SetFocusStrategy(GetByIndexStrategy());
  m_knob = new HMultiEncoderResApplicant(this, KNOB_MANAGER_ID);
  CreateChildMailQueue(32);
  // The sort mail is heard for the whole life of the view; the knob mails are subscribed
  // separately, while the view has the focus.
  SubscribeMail(MAIL_SORT_TREE, ANY_SENDER);
}

HTreeView::~HTreeView() {
  delete m_knob;
  m_knob = nullptr;
  // The view owns its root. m_root is cleared before the delete, so that anything reaching the
  // view while the nodes go down finds an empty tree instead of a half-destroyed one.
  HTreeNode* root = m_root;
  m_root = nullptr;
  delete root;
  UnsubscribeMail(MAIL_SORT_TREE, ANY_SENDER);
}

void HTreeView::ProcessMail(HMessage& record) {
  if (record.mailId == INPUT_MAIL_SELECT) {
    if (m_root && m_selectable) {
      // The knob selects the hovered row. With no row hovered this clears the selection, and the
      // parent hears TV_CLICK_ON_NOTHING instead.
      MoveSelectionTo(m_hovered);
      if (m_hovered)
        PostNode(TV_NODE_SELECTED, m_hovered, m_hovered->IsExpanded());
      else
        NotifyParentAsync(TV_CLICK_ON_NOTHING, 0, 0);
      SetTopNode(nullptr);
    }
    MarkHandled(record);
    return;
  }
  if (record.mailId == MAIL_KNOB_ACTIVATE) {
    // Activation needs the hovered row to be the selected one already, so the knob has to select a
    // row before it can activate it.
    if (m_root && m_selectable && m_hovered && m_hovered == m_selected) NotifyParentAsync(TV_ACTIVATED, 0, 0);
    MarkHandled(record);
    return;
  }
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
  // The pointer from the mail has only been compared so far. A node of another tree, or one that
  // no longer exists, matches nothing and ends here.
  if (!found) return;
  Sort(found);
  RepaintAll();
}

// ---------------------------------------------------------------- structure

void HTreeView::SetRootNode(HTreeNode* node) {
  m_root = node;
  m_top = nullptr;
  if (node) {
    // The root must have no parent: NextVisible and PrevVisible recognise the top of the tree by
    // that. With a hidden root the first row is its first child, which NextVisible reaches only if
    // the root is expanded.
    node->SetParent(nullptr);
    node->SetView(this);
    m_top = m_showRoot ? node : (FirstChildNode(node) ? NextVisible(node) : nullptr);
  }
  MarkLayoutDirty();
}

void HTreeView::AddNode(HTreeNode* parent, HTreeNode* node) {
  if (!parent || !node) return;
  // The parent link is left alone if the node already hangs there as the last child. A node that
  // sits elsewhere among the children is attached again.
  if (node->GetParent() != parent || !node->IsLastChild()) node->SetParent(parent);
  node->SetView(this);
  if (!m_top) m_top = node;
  // Sent once the node has its parent and its view, since the notice travels up through the parent
  // link.
  node->NotifyParentData(TREE_NOTIFY_ADDED, node->GetCheckState());
  MarkLayoutDirty();
}

void HTreeView::DeleteNode(HTreeNode* node) {
  delete node;
  MarkLayoutDirty();
}

void HTreeView::DeleteSelectedNode() {
  // The node is looked up by its selected flag, not through m_selected. A row that m_selected
  // holds just for the focus frame is therefore not deleted, though m_selected is cleared either
  // way.
  HTreeNode* node = GetSelectedNode();
  if (node) DeleteNode(node);
  m_selected = nullptr;
}

// Drops the view's pointers to a node without choosing replacements. A lost top row is replaced by
// the first shown row at the next SetTopNode(nullptr).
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
    // The top moves by one row so that the number of rows above it stays the same. With rows R, A,
    // B, C and B on top, R and A are above; hiding R makes C the top, with A and B above. Showing
    // the root again steps back to B.
    if (!show) {
      m_root->SetExpanded(true);
      if (m_top) m_top = NextVisible(m_top);
      // NextVisible wraps round to the root after the last row, which here means that no row is
      // left to be the top.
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

// Counts the root even when it is hidden, and the nodes in collapsed subtrees.
int32_t HTreeView::CountNodes() const {
  int32_t count = 0;
  ForEachInTree(m_root, [&](HTreeNode*) { ++count; });
  return count;
}

// The next row in display order: the first child of an expanded node, else the next sibling of the
// nearest ancestor that has one. In R(A(A1, A2), B), all expanded, A2 is followed by B, and B by
// R. Callers must compare the result with the root, or they go round for ever.
HTreeNode* HTreeView::NextVisible(HTreeNode* node) {
  if (!node) return nullptr;
  if (node->IsExpanded())
    if (HTreeNode* child = FirstChildNode(node)) return child;
  HObject* n = node;
  while (n->GetParent() && n->IsLastChild()) n = n->GetParent();
  if (!n->GetParent()) return AsTreeNode(n);  // wrapped round to the root
  return AsTreeNode(n->NextSibling());
}

// The reverse of NextVisible without the wrap: the root gives none. Otherwise it is the parent for
// a first child, else the lowest open descendant of the previous sibling.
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
  // A hidden root that is collapsed or childless makes NextVisible return the root itself, which
  // means there is no row to show.
  HTreeNode* first = NextVisible(m_root);
  return first == m_root ? nullptr : first;
}

// NextVisible with the wrap turned into null, so that row loops can end on it.
HTreeNode* HTreeView::NextVisibleNode(HTreeNode* node) {
  if (!node || IsEmpty()) return nullptr;
  HTreeNode* next = NextVisible(node);
  return next == m_root ? nullptr : next;
}

HTreeNode* HTreeView::PrevVisibleNode(HTreeNode* node) {
  // Stopping at the first shown row keeps a hidden root from being returned as the row above its
  // first child.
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
  // One character's room is kept free, so the last text never touches the bar.
  const int32_t wide = GetFont() ? GetFont()->GetMaxCharWidth() : 0;
  return static_cast<int32_t>(NotifyParent(SN_VIEWPORT_WIDTH, 9, 0)) - wide;
}

int32_t HTreeView::GetViewportHeight() {
  if (!m_root || GetRowHeight() <= 0) return 0;
  const int32_t h = static_cast<int32_t>(NotifyParent(SN_VIEWPORT_HEIGHT, 9, 0)) - 2 * GetBorderWidth();
  // Rounded down to whole rows: with 105 pixels inside the border and rows of 20 the result is
  // 100. A height smaller than the borders gives 0.
  return GetRowHeight() * std::max(h / GetRowHeight(), 0);
}

int32_t HTreeView::GetContentWidth() {
  // A negative m_contentWidth means the width has to be measured. The result is kept because,
  // without columns, measuring walks all visible rows and their texts.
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
  // The first sort goes from 0 to 1, and later calls switch between -1 and 1. The new order is the
  // answer to the caller; 0 means that nothing was sorted.
  m_sortOrder = m_sortOrder == 1 ? -1 : 1;
  m_sortColumn = column;
  // Sorting moves the top node to another place, so the offset is saved as a distance first and
  // turned back into whatever row stands there afterwards.
  const int32_t v = GetVOffset();
  Sort(m_root);
  SetScrollOffsets(GetHOffset(), v);
  RepaintAll();
  return m_sortOrder;
}

// Sorts the children of the node, then each child's own children, so rows never leave their
// parent. CompareForSort can hold both ways for equal rows; the comparators ask in both
// directions, because stable_sort needs neither of two equal rows to come before the other.
void HTreeView::Sort(HTreeNode* node) {
  if (!node || IsEmpty() || m_sortOrder == 0 || !m_sortable) return;
  // The children are gathered before any is detached, since detaching changes the sibling links
  // this loop follows. Children that are not tree nodes stay attached.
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
  // Adding them back one after another in sorted order is what gives the sibling list its new
  // order.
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

// Walks from the first shown row, so the cost grows with the distance. A node inside a collapsed
// subtree is not met, and the result is then the count of all rows; reveal the node first.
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
    // The row that crosses the bottom edge is still counted: with no border, rows of 20 and a
    // height of 110 the result is 6.
    if (GetBorderWidth() + rows * rowHeight > h) break;
  }
  return rows;
}

int32_t HTreeView::RowWidth(HTreeNode* node) {
  // With a check box the width starts from the box's stored x, so that position has to be up to
  // date when widths are measured. Without one, a picture is given a slot as wide as the row is
  // high.
  int32_t width = node->HasCheckBox() ? node->GetCheckBoxX() + TREE_MARK_SIZE
                                      : node->GetIndent() + TREE_MARK_SIZE + 2 +
                                            (node->GetPictureName() ? GetRowHeight() : 0);
  const char* text = node->GetText();
  if (text && *text) width += 2 + TextWidth(GetFont(), text);
  return width;
}

int32_t HTreeView::GetVOffset() { return m_top && m_top != m_root ? RowsAbove(m_top) * GetRowHeight() : 0; }

// Makes the node the top row. Null keeps the present top and just corrects it, which is how other
// methods refresh the view after rows have come or gone.
void HTreeView::SetTopNode(HTreeNode* node) {
  if (!m_root) return;
  if (node) {
    m_top = node;
    // A hidden root cannot be the top row, so its first child takes its place, and the root is
    // expanded to make that child visible.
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
      // With a height of 200, rows of 20, no border and 30 rows in all, a top with 25 rows above
      // it leaves 5 rows to show and 5 empty. The new top is 25 - 5 = 20 rows from the start. If
      // more rows are empty than lie above, the first row becomes the top.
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
  // Expanding ancestors changes the row counts, so this has to come before both RowsAbove calls.
  node->Reveal();
  const int32_t t = RowsAbove(m_top), a = RowsAbove(node);
  if (a == t) return false;
  if (a < t) {
    m_top = node;
  } else {
    const int32_t rows = GetRowHeight() > 0 ? GetHeight() / GetRowHeight() : 0;
    if (a - t < rows) return true;
    // Moves the top just far enough to make the node the last whole row. With 10 rows on screen, 5
    // rows above the top and 18 above the node, it takes 13 - 10 + 1 = 4 steps, to 9; the node is
    // then the tenth row.
    for (int32_t i = 0; i < a - t - rows + 1 && m_top; ++i) m_top = NextVisibleNode(m_top);
  }
  SetTopNode(nullptr);
  return true;
}

// The last node of the whole tree, also inside collapsed subtrees; EnsureVisible expands its
// ancestors.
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
  // The header moves by the difference from the old offset, so this must run before the new offset
  // is stored.
  if (m_header) m_header->ShiftColumns(x - GetHOffset());
  SetHOffsetField(x);
  if (!m_root) return;
  const int32_t rowHeight = GetRowHeight();
  // The walk starts at the root even when it is hidden, hence the extra row in that case. With
  // rows of 20 and y = 40, a shown root gives 59 and so the third row; a hidden one gives 79, the
  // fourth node counting the root. Both have two shown rows above them. Beyond the last row the
  // top stays as it is.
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
  // However many changes marked the layout dirty, the content size is announced once, and before
  // the scroll state.
  if (m_layoutDirty) {
    NotifyParentAsync(WN_CONTENT_SIZE, 0, 0);
    m_layoutDirty = false;
  }
  NotifyParentAsync(WN_SCROLL_STATE, 0, 0);
}

// The position is found by walking down from the top row; a row outside the screen is not met and
// nothing is repainted.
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
  // The header is placed in the parent of the port this view lives in, above the port. Without
  // those two levels there is no place for it and the call does nothing.
  auto* port = dynamic_cast<HWidget*>(GetParent());
  HObject* frame = port ? port->GetParent() : nullptr;
  if (count <= 0 || !widths || !frame) return;
  if (m_header) {
    delete m_header;
    m_header = nullptr;
    port->MoveTo(0, 0);
    // Gives the port back the height the old header took. Otherwise each new set of columns would
    // make the port smaller.
    port->SetHeight(port->GetHeight() + m_headerHeight);
  }
  const int32_t h = HLayoutInfoFile::Instance().GetValue("MUF_Default_HeadButton_Height");
  m_columnWidths.assign(widths, widths + count);
  m_header = new HViewHeader(frame, -1, 0, 0, GetWidth(), h, count, widths, texts, false);
  // Must match what is taken from the port below: a header of 20 moves the port to 21 and shortens
  // it by 21, and the next call returns those 21.
  m_headerHeight = static_cast<int16_t>(h + 1);
  m_header->MoveToFront();
  port->MoveTo(0, h + 1);
  port->SetHeight(port->GetHeight() - (h + 1));
  m_header->SetSortingEnabled(m_sortable);
  m_header->SetShownFlag(true);
  m_header->Show();
  MarkLayoutDirty();
}

// Walks the subtree through its child, sibling and parent links instead of recursing. Every tree
// node met goes through SetNodeExpanded, so the parent gets a TV_NODE_EXPANDED for each, also
// where the state was already right.
void HTreeView::SetSubtreeExpanded(HTreeNode* node, bool expand) {
  if (!node) return;
  const int32_t level = node->GetLevel();
  const auto set = [&](HTreeNode* n) { SetNodeExpanded(n, expand); };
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
    // Climbing back to the starting node means its subtree is finished; going on to a sibling from
    // here would leave it.
    if (n == node) break;
    n = n->NextSibling();
    if (HTreeNode* t = AsTreeNode(n); t && t->GetLevel() <= level) break;
  }
  SetTopNode(nullptr);
}

void HTreeView::SetColumnIcon(int32_t column, const char* iconName, int16_t x, uint32_t transparent, int32_t index) {
  if (!m_header || column < 0 || static_cast<size_t>(column) >= m_columnWidths.size()) return;
  if (HHeadButton* button = m_header->GetHeadButton(column)) {
    button->SetIcon(iconName, x, transparent, index);
    button->Invalidate();
  }
}

void HTreeView::PlaceOnColumn(HWidget* widget, int32_t column, int32_t x, int32_t y) {
  if (!widget || !m_header || column < 0 || static_cast<size_t>(column) >= m_columnWidths.size()) return;
  HHeadButton* button = m_header->GetHeadButton(column);
  if (!button) return;
  widget->SetParent(button);
  widget->MoveTo(x, y);
  button->Invalidate();
}

void HTreeView::ShiftHeader(int32_t dx) {
  if (m_header) m_header->ShiftColumns(dx);
}

void HTreeView::ResetHOffset() {
  // Uses the old offset to bring the header back, so it has to come before the offset is cleared.
  if (m_header) m_header->ShiftColumns(-GetHOffset());
  SetHOffsetField(0);
}

void HTreeView::OnHeadTipArmed(HChildMessage& record) {
  auto* button = reinterpret_cast<HWidget*>(record.data);
  if (!m_header || m_sortOrder == 0 || !button) return;
  button->SetToolTipText(Translate(m_sortOrder == 1 ? "SortAscend" : "SortDescend"));
}

// The sender reads the measured width from record.result. A column out of range, a negative one
// included, changes no stored width, but the width is still measured and returned.
void HTreeView::FitColumnWidth(HChildMessage& record) {
  int32_t widest = 0;
  ForEachVisible([&](HTreeNode* n) { widest = std::max(widest, RowWidth(n)); });
  const auto column = static_cast<size_t>(record.data);
  if (column < m_columnWidths.size()) m_columnWidths[column] = static_cast<int16_t>(widest);
  record.result = widest;
  MarkLayoutDirty();
  SetTopNode(nullptr);
}

// Without columns the whole width counts as the first column, so that ClickNode does not look for
// cells in an ordinary click.
int32_t HTreeView::FirstColumnWidth() {
  if (!m_columnWidths.empty()) return m_columnWidths[0];
  return std::max(GetWidth(), GetContentWidth() + (HasBorder() ? GetBorderWidth() : 0));
}

HRect HTreeView::GetEmptyAreaRight() {
  if (m_columnWidths.empty() || !m_header) return HRect{};
  int32_t total = 0;
  for (int16_t w : m_columnWidths) total += w;
  // With columns of 300 in total, scrolled by 50, in a viewport of 400, the free area runs from
  // 250 to 400. An empty rectangle means the columns reach the right edge.
  const int32_t x = total - GetHOffset();
  const int32_t width = static_cast<int32_t>(NotifyParent(SN_VIEWPORT_WIDTH, 9, 0));
  if (x >= width) return HRect{};
  return HRect{x, GetBorderWidth(), width, ViewportHeight()};
}

// ---------------------------------------------------------------- iteration

void HTreeView::ForEachVisibleBetween(HTreeNode* from, HTreeNode* to, const HTreeNodeFn& fn) {
  if (!m_root || !from) return;
  // Both ends must be visible for the walk to meet them: a start inside a collapsed subtree would
  // not come round again, and the loop would not end.
  from->Reveal();
  if (to) to->Reveal();
  HTreeNode* n = from;
  do {
    fn(n);
    n = NextVisible(n);
  } while (n && n != to && n != from);
}

void HTreeView::ForEachRowOnScreen(const HTreeNodeFn& fn) {
  if (!m_root || !m_top) return;
  const int32_t rowHeight = GetRowHeight(), h = ViewportHeight();
  int32_t y = GetBorderWidth();
  for (HTreeNode* n = m_top; n && y < h; n = NextVisibleNode(n), y += rowHeight) fn(n);
}

// Includes a hidden root and the nodes in collapsed subtrees. The callback must not delete or
// detach nodes.
void HTreeView::ForEachNode(const HTreeNodeFn& fn) { ForEachInTree(m_root, fn); }

// ---------------------------------------------------------------- selection

void HTreeView::SetNodeSelected(HTreeNode* node, bool select) {
  if (!node || node->IsSelected() == select) return;
  node->SetSelectedFlag(select);
  // Deselecting drops only the flag; m_selected and the focus frame stay on the row, so the arrow
  // keys go on from there.
  if (!select) return;
  if (m_selected && m_selected != node) {
    m_selected->SetSelectedFlag(false);
    m_selected->ClearFocused();
  }
  m_selected = node;
  node->SetFocused();
}

// Takes the flag and the focus frame from the old row and gives them to the new one; null leaves
// no row selected. No mail is posted here, that is left to the callers.
void HTreeView::MoveSelectionTo(HTreeNode* node) {
  if (m_selected) {
    m_selected->SetSelectedFlag(false);
    m_selected->ClearFocused();
  }
  m_selected = node;
  if (node) {
    node->SetSelectedFlag(true);
    node->SetFocused();
  }
}

// The node travels as a plain pointer in the last argument, and the flag as 1 or 0 before it.
void HTreeView::PostNode(int32_t mail, HTreeNode* node, bool flag) {
  NotifyParentAsync(mail, flag ? 1 : 0, reinterpret_cast<intptr_t>(node));
}

void HTreeView::SetHoverNode(HTreeNode* node) {
  if (node == m_hovered) return;
  if (m_hovered) m_hovered->SetHovered(false);
  m_hovered = node;
  if (node) node->SetHovered(true);
}

void HTreeView::SetNodeExpanded(HTreeNode* node, bool expand) {
  if (!node) return;
  node->SetExpanded(expand);
  PostNode(TV_NODE_EXPANDED, node, expand);
}

void HTreeView::MoveSelection(int16_t n) {
  if (!m_selected || !m_root || n == 0) return;
  HTreeNode* node = m_selected;
  // Goes as far as it can: -5 with two rows above moves up by two. The selected mail is posted
  // even when the row could not change.
  for (int32_t i = 0; i < std::abs(n); ++i) {
    HTreeNode* next = n > 0 ? NextVisibleNode(node) : PrevVisibleNode(node);
    if (!next) break;
    node = next;
  }
  MoveSelectionTo(node);
  EnsureVisible(node);
  PostNode(TV_NODE_SELECTED, node, node->IsExpanded());
  RepaintAll();
}

void HTreeView::ExpandSelected() {
  if (!m_selected || m_selected->IsLeaf() || m_selected->IsExpanded()) return;
  m_selected->SetExpanded(true);
  PostNode(TV_NODE_EXPANDED, m_selected, true);
  PostNode(TV_NODE_SELECTED, m_selected, true);
  RepaintAll();
}

void HTreeView::CollapseOrParent() {
  HTreeNode* s = m_selected;
  if (!s) return;
  // An expanded node is closed first and stays selected. The next call finds it collapsed and
  // moves to its parent.
  if (s->IsExpanded()) {
    s->SetExpanded(false);
    PostNode(TV_NODE_EXPANDED, s, false);
    SetTopNode(nullptr);
    return;
  }
  HTreeNode* parent = AsTreeNode(s->GetParent());
  // A hidden root must not be selected, so its children have no parent to go to.
  if (s == m_root || !parent || (parent == m_root && !m_showRoot)) return;
  MoveSelectionTo(parent);
  EnsureVisible(parent);
  PostNode(TV_NODE_SELECTED, parent, parent->IsExpanded());
  RepaintAll();
}

void HTreeView::MoveHover(bool up, int32_t count) {
  if (IsEmpty() || count <= 0) return;
  if (!m_hovered) {
    // The first step is spent on placing the hover on the top row: a count of 3 ends two rows from
    // it.
    SetHoverNode(m_top);
    --count;
  }
  for (; count > 0; --count) {
    HTreeNode* next = up ? PrevVisibleNode(m_hovered) : NextVisibleNode(m_hovered);
    if (!next) break;
    SetHoverNode(next);
    EnsureVisible(next);
  }
}

// -------------------------------------------------------------------- input

void HTreeView::SubscribeKnobMails(bool on) {
  for (int32_t mail : {INPUT_MAIL_SELECT, MAIL_KNOB_ACTIVATE}) {
    if (on)
      SubscribeMail(mail, ANY_SENDER);
    else
      UnsubscribeMail(mail, ANY_SENDER);
  }
}

void HTreeView::TakeFocus(int32_t code) {
  m_knob->Apply(0, 2, nullptr, nullptr);
  SubscribeKnobMails(true);
  HScrollable::TakeFocus(code);
  // If a child widget took the focus, no row gets the frame.
  if (!m_focused || m_focusedChild) return;
  // The frame marks where the keys will act; the row is not selected by it.
  if (!m_selected) m_selected = m_top;
  if (m_selected) m_selected->SetFocused();
}

void HTreeView::LoseFocus() {
  m_knob->Release(RES_TAG_ANY);
  SubscribeKnobMails(false);
  HScrollable::LoseFocus();
  // The selection outlives the loss of focus; just the frame is removed.
  if (m_selected) m_selected->ClearFocused();
}

void HTreeView::OnBroadcast(HMessage& record) {
  if (record.mailId == INPUT_MAIL_KNOB_STEP) {
    // A param of 3 moves the hover up and other values move it down; data is the number of rows.
    MoveHover(record.param == 3, static_cast<int32_t>(record.data));
    return;
  }
  HScrollable::OnBroadcast(record);
}

void HTreeView::OnKey(HMessage& key) {
  if (!m_focused) return;
  if (m_focusedChild) {
    m_focusedChild->OnKey(key);
    return;
  }
  if (key.mailId != INPUT_MAIL_KEY) return;
  const int32_t code = KeyCodeOf(key), modifier = KeyModifiersOf(key);
  // With a modifier held, Shift+Tab hands the focus back and other combinations stop here, without
  // reaching the base class.
  if (modifier != 0) {
    if (modifier == KEY_MOD_SHIFT && code == KEY_TAB) NotifyParent(GN_FOCUS_PREV, 0, 0);
    return;
  }
  switch (code) {
    case KEY_SPACE:
      // Space selects the row that carries the frame, starting with the top row if there is none.
      // It posts no TV_NODE_SELECTED.
      if (!m_selected) m_selected = m_top;
      if (m_selected) {
        m_selected->SetFocused();
        m_selected->SetSelectedFlag(true);
      }
      return;
    case KEY_UP: MoveSelection(-1); return;
    case KEY_DOWN: MoveSelection(1); return;
    case KEY_RIGHT: ExpandSelected(); return;
    case KEY_LEFT: CollapseOrParent(); return;
    default: HScrollable::OnKey(key); return;
  }
}

// cx counts from the left of the content, with the horizontal scroll added, while cy counts from
// the top row on screen, which is why callers pass m_top to NodeAtOffset. With y = 57, the view at
// 10 and a border of 2, cy is 45. On or outside the top or left border the result is false and cx
// and cy stay unchanged.
bool HTreeView::ContentPoint(const HMessage& mail, int32_t& cx, int32_t& cy) {
  const int32_t x = PointerX(mail), y = PointerY(mail), b = GetBorderWidth();
  if (y <= GetY() + b || x <= GetX() + b) return false;
  cx = GetHOffset() + x - GetX();
  cy = y - GetY() - b;
  return true;
}

void HTreeView::OnMouseMove(HMessage& mail) {
  const int32_t x = PointerX(mail), y = PointerY(mail);
  const bool moved = x != m_lastPointerX || y != m_lastPointerY;
  m_lastPointerX = x;
  m_lastPointerY = y;
  HScrollable::OnMouseMove(mail);
  int32_t cx = 0, cy = 0;
  // A repeated mail from the same spot is ignored, so a resting pointer does not take back a hover
  // the knob has moved.
  if (!moved || !m_root || !m_top || !ContentPoint(mail, cx, cy)) return;
  if (HTreeNode* n = NodeAtOffset(m_top, cy)) SetHoverNode(n);
}

void HTreeView::OnMouseEnter(HMessage& mail) {
  HScrollable::OnMouseEnter(mail);
  int32_t cx = 0, cy = 0;
  if (!m_root || !m_top || !ContentPoint(mail, cx, cy)) return;
  if (HTreeNode* n = NodeAtOffset(m_top, cy)) SetHoverNode(n);
}

void HTreeView::OnMouseLeave() {
  HScrollable::OnMouseLeave();
  if (m_hovered) m_hovered->SetHovered(false);
  m_hovered = nullptr;
}

void HTreeView::ClickNode(HTreeNode* node, int32_t cx) {
  const int32_t m = TREE_MARK_SIZE;
  // The mark is tested first, so a click on it toggles the node and never reaches the check box or
  // a cell.
  if (node->GetMarkX() <= cx && cx <= node->GetMarkX() + m) {
    node->ToggleExpanded();
    return;
  }
  if (cx < node->GetCheckBoxX()) return;
  // The text belongs to the check box too: a click at the box or to the right of it toggles the
  // state.
  if (node->HasCheckBox()) node->ToggleChecked();
  if (cx <= node->GetCheckBoxX() + m || cx <= FirstColumnWidth()) return;
  int32_t right = FirstColumnWidth();
  for (size_t c = 1; c < m_columnWidths.size(); ++c) {
    right += m_columnWidths[c];
    if (cx > right) continue;
    // Column 0 is the node's own text, so column c shows cell c - 1. With widths 100, 50 and 60, a
    // cx of 130 lies in column 1 and clicks cell 0, and 160 lies in column 2 and clicks cell 1.
    if (HTreeCell* cell = node->GetCell(c - 1)) cell->OnClick();
    return;
  }
}

void HTreeView::ClickAt(const HMessage& mail) {
  int32_t cx = 0, cy = 0;
  // Cleared before the row is looked up, so a click below the last row leaves nothing selected.
  MoveSelectionTo(nullptr);
  ContentPoint(mail, cx, cy);
  HTreeNode* node = NodeAtOffset(m_top, cy);
  if (!node) {
    NotifyParentAsync(TV_CLICK_ON_NOTHING, 0, 0);
    return;
  }
  // ClickNode may toggle the node. Comparing before and after posts the expanded mail only for a
  // real change, and ahead of the selected mail.
  const bool expanded = node->IsExpanded();
  ClickNode(node, cx);
  if (node->IsExpanded() != expanded) PostNode(TV_NODE_EXPANDED, node, node->IsExpanded());
  MoveSelectionTo(node);
  PostNode(TV_NODE_SELECTED, node, node->IsExpanded());
}

void HTreeView::OnLButtonDown(HMessage& mail) {
  int32_t cx = 0, cy = 0;
  if (!ContentPoint(mail, cx, cy) || !m_root || !m_selectable || cy > GetContentHeight()) return;
  ClickAt(mail);
  HScrollable::OnLButtonDown(mail);
  // The click may have collapsed rows, so the top row is corrected along with the redraw.
  SetTopNode(nullptr);
}

void HTreeView::OnPointerUp(HMessage& mail) {
  // Read before the base class handles the release, so that its handling cannot change the answer.
  // A release that ends a drag scrolls and must not click a row.
  const bool dragged = WasScrolledByDrag();
  HScrollable::OnPointerUp(mail);
  int32_t cx = 0, cy = 0;
  if (dragged || !ContentPoint(mail, cx, cy) || !m_root || !m_selectable || cy > GetContentHeight()) return;
  ClickAt(mail);
  HWidget::OnTouchDown(mail);
  SetTopNode(nullptr);
}

// True means the mail is dealt with and the base class is not to see it, which includes points
// outside the rows. False is returned for a point that hits no row or one that is not selected. A
// selected node with children is toggled as well as activated.
bool HTreeView::ActivateAt(HMessage& mail) {
  int32_t cx = 0, cy = 0;
  if (!ContentPoint(mail, cx, cy)) return true;
  if (!m_root || cy > GetContentHeight()) return true;
  HTreeNode* n = NodeAtOffset(m_top, cy);
  if (!n || n != m_selected) return false;
  if (!n->IsLeaf()) {
    SetNodeExpanded(n, !n->IsExpanded());
    SetTopNode(nullptr);
  }
  NotifyParentAsync(TV_ACTIVATED, 0, 0);
  return true;
}

void HTreeView::OnLButtonExtra(HMessage& mail) {
  if (!ActivateAt(mail)) HScrollable::OnLButtonExtra(mail);
}

void HTreeView::OnTouchDown(HMessage& mail) {
  if (mail.mailId == GM_TOUCH_EXTRA && ActivateAt(mail)) return;
  HScrollable::OnTouchDown(mail);
}
