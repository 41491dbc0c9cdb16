#pragma once
// The tree item view: the rows of a model shown as an indented tree, one
// line per row, with an expand mark in front of rows that have children,
// columns sized by its section store and an optional row of head buttons
// above it. It keeps the laid-out rows as one list in pre-order, each with
// the count of laid-out rows of its subtree, so that expanding, collapsing
// and model changes insert or erase one block and correct only the counts
// of the ancestors. Rows the model is about to remove leave the list while
// their items can still be read.
#include <cstdint>
#include <vector>

#include "zivudid/framework/widgets/HAbstractItemView.h"
#include "zivudid/framework/widgets/HTreeViewMail.h"

class HViewHeader;


struct HTreeViewItem {
  HModelIndex index;
  int32_t expanded = 0;
  int32_t descendants = 0;
  int32_t level = 0;
};

class HNewTreeView : public HAbstractItemView {
 public:
  HNewTreeView(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  ~HNewTreeView() override;
  const char* GetClassName() const override { return "HNewTreeView"; }
  int32_t GetKind() const override { return 47; }

  // --- replaced operations ---
  void OnChildNotify(HChildMessage& record) override;
  void OnColumnResized(int32_t senderId, int32_t column, int32_t width) override;
  int32_t GetHLineStep() override { return 10; }
  int32_t GetVLineStep() override { return m_rowHeight; }
  int32_t GetViewportWidth() override { return GetWidth(); }
  int32_t GetViewportHeight() override { return GetHeight(); }
  int32_t GetContentWidth() override;
  int32_t GetContentHeight() override { return RowCount() * m_rowHeight; }
  int32_t GetReservedHeight() override;
  bool IsEmpty() override { return !m_header && m_rows.empty(); }
  int32_t SortByColumn(int32_t column, int32_t senderId, intptr_t data) override;
  bool HasHeader() override { return m_header != nullptr; }
  void RepaintRow(int32_t row) override;
  void TakeFocus(int32_t code) override;
  void LoseFocus() override;
  void OnMouseMove(HMessage& mail) override;
  void OnMouseEnter(HMessage& mail) override;
  void OnMouseLeave() override;
  void OnLButtonDown(HMessage& mail) override;
  void OnPointerUp(HMessage& mail) override;

  void SetRootIndex(const HModelIndex& index) override;
  void SetModel(HAbstractModel* model) override;
  void SelectAll(bool select) override;
  bool IsRowHidden(int32_t row, const HModelIndex& parent) override;
  int32_t VisibleRowCount() override { return RowCount(); }
  HModelIndex IndexAt(int32_t x, int32_t y) override;
  void ScrollTo(const HModelIndex& index) override { EnsureRowVisible(RowOfIndex(index)); }
  void MoveHover(bool up, int32_t count) override;
  void SelectHover() override;
  void ActivateHover() override { NotifyParentAsync(TV_ACTIVATED, 0, 0); }
  void OnRowsInserted(const HModelStructureRecord& record) override;
  void OnRowsRemoved(const HModelStructureRecord& record) override;
  void OnColumnsInserted(const HModelStructureRecord& record) override;
  void OnColumnsRemoved(const HModelStructureRecord& record) override;
  void OnColumnChanged(int32_t column) override;
  void Reset() override;
  void OnSelectionChanged(const std::vector<HModelIndex>& indexes) override;
  void VisualRect(HRect& out, const HModelIndex& index) override { CellRect(out, index); }
  HRect& EditRect(HRect& out, const HModelIndex& index) override;
  void OnRangeRemoving(const HModelIndex& topLeft, const HModelIndex& bottomRight) override;
  void OnModelDestroyed() override;
  bool OnRowsReordered(const HModelReorderRecord& record) override;
  bool KeyUp(int32_t modifier) override;
  bool KeyDown(int32_t modifier) override;
  bool KeyLeft(int32_t modifier) override;
  bool KeyRight(int32_t modifier) override;
  void OnEditorClosed() override;
  void Activated(const HModelIndex&) override { NotifyParentAsync(TV_ACTIVATED, 0, 0); }
  void OnScrolled(int32_t dx, int32_t dy) override;

  // --- new operations ---
  virtual void SetIndexHidden(const HModelIndex& index, bool hide, bool relayout);
  virtual void SetRowHidden(int32_t row, const HModelIndex& parent, bool hide, bool relayout);
  virtual void SetColumnHidden(int32_t column, bool hide);
  virtual void InsertRowItems(const HModelIndex& parent, int32_t first, int32_t last);
  virtual void RemoveRowItems(const HModelIndex& parent, int32_t first, int32_t last);
  virtual bool Expand(int32_t row);
  virtual bool Collapse(int32_t row);
  virtual bool EnsureRowVisible(int32_t row);
  virtual void CellRect(HRect& out, const HModelIndex& index);
  virtual void LayoutChildren(int32_t row);
  virtual void RepaintIndex(const HModelIndex& index);
  virtual void InvalidateFrom(int32_t row);
  virtual void InvalidateFromIndex(const HModelIndex& index);
  virtual int32_t ToggleSort(int32_t column);
  virtual int32_t RowOfIndex(const HModelIndex& index);

  // --- plain operations ---
  void RowRect(HRect& out, int32_t row);
  HModelIndex IndexOfRow(int32_t row) const;
  HTreeViewItem ItemAt(int32_t row) const;
  HModelIndex CurrentIndex() const { return IndexOfRow(m_currentRow); }
  int32_t ToggleExpanded(int32_t row);
  bool FitScrollToContent();
  void SetCurrentRow(int32_t row, bool select, bool notify, bool ensureVisible);
  void SetHoverRow(int32_t row);
  bool IsHoverRow(int32_t row) const { return row == m_hoverRow; }
  void SetRowSelected(int32_t row, bool select);
  // The rows with a selected cell that are laid out (not hidden).
  int32_t SelectedRowCount();
  void CreateHeader(int32_t count, const int16_t* widths);
  void CreateHeader();
  void SetRootDecorated(bool on);
  void SetColumnWidth(int32_t column, int32_t width);
  void SetHeadButtonWidth(int32_t column, int32_t width);
  int32_t ColumnWidth(int32_t column) const;
  int32_t ColumnCount(bool visibleOnly) const;
  int32_t ColumnX(int32_t column);
  int32_t RowAtY(int32_t y);
  int32_t FirstVisibleRow(int32_t offset, int32_t& remainder) const;
  int32_t RowTop(int32_t row) { return row * m_rowHeight - GetVOffset(); }
  int32_t RowIndent(int32_t row) const;
  int32_t MarkHit(int32_t x, int32_t y);

  int32_t RowCount() const { return static_cast<int32_t>(m_rows.size()); }
  int32_t GetHoverRow() const { return m_hoverRow; }
  int32_t GetAnchorRow() const { return m_anchorRow; }
  int32_t GetMarkWidth() const { return m_markWidth; }
  int32_t GetIndentation() const { return m_indentation; }
  bool IsRootDecorated() const { return m_rootDecorated; }
  HViewHeader* GetHeaderWidget() const { return m_header; }
  int32_t GetSortColumn() const { return m_sortColumn; }
  int32_t GetSortOrder() const { return m_sortOrder; }
  const std::vector<HModelIndex>& HiddenRows() const { return m_hidden; }

 private:
  int32_t FirstShownColumn() const;
  // One past the last row of the subtree of the row (of every row for -1).
  int32_t SubtreeEnd(int32_t row) const;
  void AddToAncestorCounts(int32_t row, int32_t delta);
  void EraseRows(int32_t at, int32_t count);
  void InsertRecords(int32_t at, const std::vector<HTreeViewItem>& records);
  // Erases the laid-out children of the parent whose model rows lie in
  // [first, last], with their subtrees; how many rows went.
  int32_t EraseChildren(int32_t parentRow, int32_t first, int32_t last, int32_t& repaintFrom);
  void ClickAt(int32_t x, int32_t y, int32_t modifier);
  int32_t PointerRow();

  std::vector<HTreeViewItem> m_rows;
  int32_t m_hoverRow = -1;
  int32_t m_anchorRow = -1;
  std::vector<HModelIndex> m_hidden;
  bool m_rootDecorated = true;
  int32_t m_markWidth = 20;
  int32_t m_indentation = 20;
  HViewHeader* m_header = nullptr;  // a child of the scroll view
  int32_t m_sortColumn = 0;
  int32_t m_sortOrder = 0;
};
