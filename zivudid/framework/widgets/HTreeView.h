#pragma once
// The node-based tree view: rows of equal height, one for each node whose
// ancestors are all expanded, optionally without a row for the root. Nothing
// is stored per row: positions are found by walking the visible order from
// the root or the top node; only the content width is cached.
#include <cstdint>
#include <functional>
#include <vector>

#include "zivudid/framework/widgets/HScrollView.h"
#include "zivudid/framework/widgets/HTreeViewMail.h"

class HMultiEncoderResApplicant;
class HTreeNode;
class HViewHeader;
class HWidget;


using HTreeNodeFn = std::function<void(HTreeNode*)>;

// Published to every tree: it sorts and lays out its nodes again.
constexpr int32_t MAIL_SORT_TREE = 42;

class HTreeView : public HScrollable {
 public:
  HTreeView(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  ~HTreeView() override;
  const char* GetClassName() const override { return "HTreeView"; }
  int32_t GetKind() const override { return 46; }
  void ProcessMail(HMessage& record) override;
  void OnBroadcast(HMessage& record) override;
  int32_t GetDrawState() override { return 0; }

  // --- input ---
  void TakeFocus(int32_t code) override;
  void LoseFocus() override;
  void OnKey(HMessage& key) override;
  void OnMouseMove(HMessage& mail) override;
  void OnMouseEnter(HMessage& mail) override;
  void OnMouseLeave() override;
  void OnLButtonDown(HMessage& mail) override;
  void OnLButtonExtra(HMessage& mail) override;
  // A touch press arms drag scrolling; a touch activation acts as a double click.
  void OnTouchDown(HMessage& mail) override;
  void OnPointerUp(HMessage& mail) override;
  void OnHeadTipArmed(HChildMessage& record) override;

  // --- the scrollable's questions ---
  int32_t GetHLineStep() override;
  int32_t GetVLineStep() override;
  int32_t GetViewportWidth() override;
  int32_t GetViewportHeight() override;
  int32_t GetContentWidth() override;
  int32_t GetContentHeight() override;
  int32_t GetVOffset() override;
  void ResetVOffset() override;
  void SetScrollOffsets(int32_t x, int32_t y) override;
  void OnColumnResized(int32_t senderId, int32_t column, int32_t width) override;
  bool IsEmpty() override { return !m_root || !m_top; }
  int32_t GetReservedHeight() override { return m_headerHeight; }
  bool HasHeader() override { return m_header != nullptr; }
  void ResetHOffset() override;
  // The widest row becomes the column's width (a double click on a grip).
  void FitColumnWidth(HChildMessage& record) override;

  // --- structure ---
  // The previous root is not deleted.
  void SetRootNode(HTreeNode* node);
  void AddNode(HTreeNode* parent, HTreeNode* node);
  void DeleteNode(HTreeNode* node);
  void DeleteSelectedNode();
  // Clears every reference the view keeps to the node.
  void ForgetNode(HTreeNode* node);
  void SetShowRoot(bool show);
  void MarkLayoutDirty() {
    m_layoutDirty = true;
    m_contentWidth = -1;
  }
  bool IsLayoutDirty() const { return m_layoutDirty; }

  // --- queries ---
  HTreeNode* GetRootNode() const { return m_root; }
  HTreeNode* GetTopNode() const { return m_top; }
  HTreeNode* GetHoveredNode() const { return m_hovered; }
  HTreeNode* GetSelectedNode() const;
  void SetSelectedNodeField(HTreeNode* node) { m_selected = node; }
  int32_t CountNodes() const;
  bool IsRootShown() const { return m_showRoot; }
  bool IsSelectable() const { return m_selectable; }
  int16_t GetIndentStep() const { return m_indentStep; }
  void SetIndentStep(int16_t step) { m_indentStep = step; }
  int32_t GetColumnWidth(size_t column) const { return column < m_columnWidths.size() ? m_columnWidths[column] : 0; }
  int32_t GetSortOrder() const { return m_sortOrder; }
  size_t GetColumnCount() const { return m_columnWidths.size(); }
  // With columns, column 0; without, the view's or the content's width.
  int32_t FirstColumnWidth();
  // The view port's height, as the scroll view answers it.
  int32_t ViewportHeight() { return static_cast<int32_t>(NotifyParent(SN_VIEWPORT_HEIGHT, 9, 0)); }
  // Right of the last column, when the columns end inside the view port.
  HRect GetEmptyAreaRight();
  HMultiEncoderResApplicant* GetKnobApplicant() const { return m_knob; }
  bool HasTreeLines() const { return m_treeLines; }
  void SetLinesVisible(bool on) { m_treeLines = on; }
  int32_t GetSortColumn() const { return m_sortColumn; }

  // Visible order: a node's first child when it is expanded, else the next
  // sibling of it or of its nearest ancestor that has one; after the last
  // row the order wraps back to the root.
  static HTreeNode* NextVisible(HTreeNode* node);
  static HTreeNode* PrevVisible(HTreeNode* node);
  HTreeNode* NextVisibleNode(HTreeNode* node);
  HTreeNode* PrevVisibleNode(HTreeNode* node);
  // Number of rows shown, the root's included when it is shown.
  int32_t CountVisibleRows() const;
  // The node dy pixels of content below the start's row (above for a
  // negative dy); none past either end.
  HTreeNode* NodeAtOffset(HTreeNode* start, int32_t dy);
  // Width the node's row needs: indent, mark, picture or check box, text.
  int32_t RowWidth(HTreeNode* node);
  void SetColumnWidths(const std::vector<int16_t>& widths) {
    m_columnWidths = widths;
    MarkLayoutDirty();
  }
  // A header of head buttons above the view port, in the scroll view; a
  // second call replaces the first header and gives its height back first.
  void SetColumns(int32_t count, const int16_t* widths, const char* const* texts);
  HViewHeader* GetHeader() const { return m_header; }
  void SetColumnIcon(int32_t column, const char* iconName, int16_t x, uint32_t transparent, int32_t index);
  // The widget moves onto the column's head button, at (x, y) within it.
  void PlaceOnColumn(HWidget* widget, int32_t column, int32_t x, int32_t y);
  void ShiftHeader(int32_t dx);

  // --- iteration, all in visible order but ForEachNode ---
  void ForEachVisible(const HTreeNodeFn& fn) { ForEachVisibleBetween(m_root, m_root, fn); }
  // From `from` up to, not including, `to`; both ends are revealed first.
  void ForEachVisibleBetween(HTreeNode* from, HTreeNode* to, const HTreeNodeFn& fn);
  // The top node and the rows below it that fit the view port.
  void ForEachRowOnScreen(const HTreeNodeFn& fn);
  // Every node, depth first, collapsed ones included.
  void ForEachNode(const HTreeNodeFn& fn);

  // --- selection and hover ---
  void SetNodeSelected(HTreeNode* node, bool select);
  void SetHoverNode(HTreeNode* node);
  // Up to |n| rows down (n > 0) or up, never past either end.
  void MoveSelection(int16_t n);
  void SelectNext() { MoveSelection(1); }
  void SelectPrevious() { MoveSelection(-1); }
  void SetNodeExpanded(HTreeNode* node, bool expand);
  void MoveHover(bool up, int32_t count);
  void ExpandSelected();
  void CollapseOrParent();

  // --- sorting ---
  // Sets the order and column as a head-button click does (the first click
  // ascends, each further click turns the order round), sorts the tree.
  int32_t SortByColumn(int32_t column, int32_t senderId, intptr_t data) override;
  void SetSortable(bool sortable);
  // Sorts the node's children and every level below, collapsed ones included.
  void Sort(HTreeNode* node);

  // --- scrolling and repainting ---
  // With none: lays out again, keeping the rows below the top filling the
  // view port as far as the tree allows, and repaints.
  void SetTopNode(HTreeNode* node);
  // Scrolls the node's row into view; true when anything moved.
  bool EnsureVisible(HTreeNode* node);
  void ScrollToLastNode();
  // Expands or collapses the node and every node below it, telling the
  // parent of each (child mail 67), and lays out again.
  void SetSubtreeExpanded(HTreeNode* node, bool expand);
  // The rows on screen from the top node, while they fit the view port.
  int32_t CountRowsOnScreen();
  void InvalidateNode(HTreeNode* node);
  void NotifyScrollView();
  void RepaintAll();

 private:
  HTreeNode* FirstShownRow() const;
  // Rows from the first shown row down to (not including) the node.
  int32_t RowsAbove(HTreeNode* node);
  // The selected node loses its flag and focus frame; the node (or none)
  // becomes selected with both.
  void MoveSelectionTo(HTreeNode* node);
  void PostNode(int32_t mail, HTreeNode* node, bool flag);
  // Content y of a pointer mail, and whether it lies inside the border.
  bool ContentPoint(const HMessage& mail, int32_t& cx, int32_t& cy);
  void ClickAt(const HMessage& mail);
  // The node's own hit test: mark, check box, then the cells of the columns.
  void ClickNode(HTreeNode* node, int32_t cx);
  bool ActivateAt(HMessage& mail);
  void SubscribeKnobMails(bool on);

  int32_t m_sortColumn = 0;
  HTreeNode* m_root = nullptr;  // owned
  HTreeNode* m_top = nullptr;
  int16_t m_indentStep = 10;
  bool m_layoutDirty = false;
  int32_t m_contentWidth = -1;
  bool m_showRoot = true;
  bool m_selectable = true;
  HTreeNode* m_selected = nullptr;
  HTreeNode* m_hovered = nullptr;
  bool m_sortable = true;
  std::vector<int16_t> m_columnWidths;
  int16_t m_headerHeight = 0;
  int32_t m_sortOrder = 0;
  HViewHeader* m_header = nullptr;  // a child of the scroll view
  HMultiEncoderResApplicant* m_knob = nullptr;  // owned
  bool m_treeLines = false;
  int32_t m_lastPointerX = -1, m_lastPointerY = -1;
};
