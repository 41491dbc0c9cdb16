#pragma once
// The item view that shows one model column as a list of lines or as a grid
// of equal cells (the thumbnail grid). It keeps a current, a hover, a tooltip
// and an anchor row, pages through its rows, selects by click, key and knob,
// tells the model which rows it shows so that lazy models load them, and
// reports to its parent by child mails.
#include <cstdint>

#include "zivudid/framework/widgets/HAbstractItemView.h"
#include "zivudid/framework/widgets/HItemDelegate.h"

class HItemScrollStrategy;

class HNewListView : public HAbstractItemView {
 public:
  enum ViewMode : int32_t { ListMode = 0, GridMode = 1 };

  HNewListView(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  ~HNewListView() override;
  const char* GetClassName() const override { return "HNewListView"; }
  int32_t GetKind() const override { return 48; }

  // --- replaced operations ---
  void TakeFocus(int32_t code) override;
  void LoseFocus() override;
  void OnMouseMove(HMessage& mail) override;
  void OnMouseEnter(HMessage& mail) override;
  void OnMouseLeave() override;
  void OnLButtonDown(HMessage& mail) override;
  void OnLButtonUp(HMessage& mail) override;
  void OnLButtonExtra(HMessage& mail) override;
  void OnTouchDown(HMessage& mail) override;
  void OnPointerUp(HMessage& mail) override;
  void GetToolTipPosition(int32_t& x, int32_t& y) override;
  int32_t GetHLineStep() override { return m_columnWidth > 0 ? m_columnWidth : 10; }
  int32_t GetVLineStep() override { return m_rowHeight; }
  int32_t GetViewportWidth() override { return GetWidth(); }
  int32_t GetViewportHeight() override { return GetHeight(); }
  int32_t GetContentWidth() override;
  int32_t GetContentHeight() override;
  bool IsEmpty() override { return VisibleRowCount() == 0; }
  void SetScrollOffsets(int32_t x, int32_t y) override;
  int32_t GetColumnsPerRow() override;
  void RepaintRow(int32_t row) override;
  void ClickRow(int32_t row, int32_t modifier) override;
  int32_t RowAt(int32_t x, int32_t y) override;
  bool ClampScrollOffset() override;
  void SetVOffsetField(int32_t y) override;
  void SelectAll(bool select) override;
  bool IsRowHidden(int32_t row, const HModelIndex& parent) override { return IsRowHidden(row); }
  int32_t VisibleRowCount() override;
  HModelIndex IndexAt(int32_t x, int32_t y) override;
  void AfterScroll() override;
  void ScrollTo(const HModelIndex& index) override;
  void MoveHover(bool up, int32_t count) override;
  void SelectHover() override;
  void ActivateHover() override;
  void OnRowsInserted(const HModelStructureRecord& record) override;
  void OnRowsRemoved(const HModelStructureRecord& record) override;
  void OnColumnsInserted(const HModelStructureRecord& record) override;
  void OnColumnsRemoved(const HModelStructureRecord& record) override;
  void OnColumnChanged(int32_t column) override;
  void Reset() override;
  void OnSelectionChanged(const std::vector<HModelIndex>& indexes) override;
  void VisualRect(HRect& out, const HModelIndex& index) override;
  HRect& EditRect(HRect& out, const HModelIndex& index) override;
  bool KeyUp(int32_t modifier) override;
  bool KeyDown(int32_t modifier) override;
  bool KeyLeft(int32_t modifier) override;
  bool KeyRight(int32_t modifier) override;
  void OnEditorClosed() override;
  void Activated(const HModelIndex& index) override;
  void NotifyVisibleItems() override;

  // --- own operations ---
  void SetModelColumn(int32_t column);
  int32_t GetModelColumn() const { return m_modelColumn; }
  void SetScrollStrategy(HItemScrollStrategy* strategy);
  HItemScrollStrategy* GetScrollStrategy() const { return m_strategy; }
  bool IsRowSelected(int32_t row);
  void SelectRow(int32_t row, bool select, bool makeCurrent);
  void SelectIndex(const HModelIndex& index, bool select, bool makeCurrent);
  void SetRowHidden(int32_t row, bool hidden);
  bool IsRowHidden(int32_t row) const;
  bool PageDown();
  bool PageUp();
  bool CanPageDown();
  bool CanPageUp();
  int32_t PageCapacity(bool wholeLinesOnly);
  int32_t FirstVisibleItem(int32_t vOffset, int32_t& pixelOffset);
  int32_t RowTop(int32_t row);
  int32_t VisualRowOf(const HModelIndex& index);
  HItemStyleOption ItemOption(int32_t row);
  void Relayout();
  void SetCurrentRowTo(int32_t row);
  void SetHoverRow(int32_t row);
  void EnsureRowVisible(int32_t row);

  void SetViewMode(int32_t mode) { m_viewMode = mode; }
  int32_t GetViewMode() const { return m_viewMode; }
  void SetWrap(bool wrap) { m_wrap = wrap; }
  // The space kept free around a grid cell's picture, left and right, top
  // and bottom.
  void SetCellMargins(int16_t horizontal, int16_t vertical) {
    m_hMargin = horizontal;
    m_vMargin = vertical;
  }
  int16_t GetHMargin() const { return m_hMargin; }
  int16_t GetVMargin() const { return m_vMargin; }
  bool GetWrap() const { return m_wrap; }
  int32_t GetHoverRow() const { return m_hoverRow; }
  int32_t GetTooltipRow() const { return m_tooltipRow; }
  int32_t GetAnchorRow() const { return m_anchorRow; }
  // The model index of a row in the shown column.
  HModelIndex IndexOfRow(int32_t row) const;
  int32_t ModelRowCount() const;

 private:
  int32_t RowHeight() const { return m_rowHeight > 0 ? m_rowHeight : 1; }
  // The model row of the n-th shown item.
  int32_t RowOfItem(int32_t item) const;
  int32_t PositionOf(int32_t row) const;
  int32_t TotalLines();
  int32_t IconWidth(const HModelIndex& index) const;
  void UpdateToolTip(int32_t row);
  void ClearToolTip();
  void NotifyScrollPosition(int32_t y);
  void InvalidateFrom(int32_t row);
  bool FitAfterRemoval();
  void SelectRange(int32_t from, int32_t to, uint32_t flags);
  uint32_t SelectFlags() const;
  bool AfterKeyMove();
  void StepCurrent(int32_t delta);
  int32_t PointerRow();

  int32_t m_viewMode = ListMode;
  bool m_wrap = true;
  int32_t m_modelColumn = -1;
  int32_t m_hoverRow = -1;
  int32_t m_tooltipRow = -1;
  int32_t m_anchorRow = -1;
  HItemScrollStrategy* m_strategy = nullptr;  // owned
  int16_t m_lastPointerX = -1, m_lastPointerY = -1;
  int16_t m_hMargin = 0, m_vMargin = 0;
};
