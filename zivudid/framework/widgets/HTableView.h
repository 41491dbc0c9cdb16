#pragma once
// The table item view: a model shown as a grid of cells, columns and rows
// sized by its two section stores, optional head-button strips above and to
// the left, merged cell areas (spans), a delegate per cell, sorting by a
// head-button click and cell-by-cell keyboard and editor navigation. Row
// sizes and hidden flags follow their rows through inserts, removals and
// sorts; the current and anchor cells follow inserts and removals.
#include <cstdint>
#include <vector>

#include "zivudid/framework/widgets/HAbstractItemView.h"

class HHeader;

struct HSpan {
  int32_t firstRow = 0, firstColumn = 0, lastRow = 0, lastColumn = 0;
  bool Contains(int32_t row, int32_t column) const {
    return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
  }
  bool operator==(const HSpan&) const = default;
};

class HTableView : public HAbstractItemView {
 public:
  struct HTableItemDelegateInfo {
    HTableItemDelegateInfo(int32_t r, int32_t c, HAbstractDelegate* d) : row(r), column(c), delegate(d) {}
    virtual ~HTableItemDelegateInfo();
    HTableItemDelegateInfo(const HTableItemDelegateInfo&) = delete;
    HTableItemDelegateInfo& operator=(const HTableItemDelegateInfo&) = delete;
    int32_t row, column;
    HAbstractDelegate* delegate;  // owned
  };

  HTableView(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  ~HTableView() override;
  const char* GetClassName() const override { return "HTableView"; }
  int32_t GetKind() const override { return 10; }

  // --- replaced operations ---
  void TakeFocus(int32_t code) override;
  void FocusNext(HChildMessage& record) override;
  void FocusPrevious(HChildMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  void OnLButtonDown(HMessage& mail) override;
  void OnTouchDown(HMessage& mail) override;
  void OnColumnResized(int32_t senderId, int32_t section, int32_t size) override;
  int32_t GetHLineStep() override;
  int32_t GetVLineStep() override;
  int32_t GetViewportWidth() override { return GetWidth(); }
  int32_t GetViewportHeight() override { return GetHeight(); }
  int32_t GetContentWidth() override;
  int32_t GetContentHeight() override;
  int32_t GetReservedWidth() override;
  int32_t GetReservedHeight() override;
  bool IsEmpty() override { return VisibleRowCount() == 0; }
  int32_t SortByColumn(int32_t section, int32_t headerId, intptr_t modifier) override;
  bool HasLeftHeader() override { return m_left != nullptr; }
  bool HasHeader() override { return m_top != nullptr; }
  void SetRootIndex(const HModelIndex& index) override;
  HAbstractDelegate* DelegateForIndex(const HModelIndex& index) override;
  void SelectAll(bool select) override;
  bool IsRowHidden(int32_t row, const HModelIndex&) override { return IsRowHidden(row); }
  int32_t VisibleRowCount() override;
  HModelIndex IndexAt(int32_t x, int32_t y) override;
  void ScrollTo(const HModelIndex& index) override;
  void OnRowsInserted(const HModelStructureRecord& record) override;
  void OnRowsRemoved(const HModelStructureRecord& record) override;
  void OnColumnsInserted(const HModelStructureRecord& record) override;
  void OnColumnsRemoved(const HModelStructureRecord& record) override;
  void OnColumnChanged(int32_t) override { Invalidate(); }
  bool OnRowsReordered(const HModelReorderRecord& record) override;
  void Reset() override;
  void OnSelectionChanged(const std::vector<HModelIndex>& indexes) override;
  void VisualRect(HRect& out, const HModelIndex& index) override;
  bool KeyUp(int32_t modifier) override;
  bool KeyDown(int32_t modifier) override;
  bool KeyLeft(int32_t modifier) override;
  bool KeyRight(int32_t modifier) override;
  bool KeyEnter(int32_t modifier) override;
  bool KeyTab(int32_t modifier) override;
  bool KeyHome(int32_t modifier) override;
  bool KeyEnd(int32_t modifier) override;
  void OnScrolled(int32_t dx, int32_t dy) override;

  // --- new operations ---
  virtual void SetSpan(int32_t row, int32_t column, int32_t rowSpan, int32_t columnSpan);
  virtual void SpanAt(HSpan& out, int32_t row, int32_t column) const;

  // --- plain operations ---
  void CreateHeader(int32_t orientation, int32_t size);
  void RemoveHeader(int32_t orientation);
  void SetCellDelegate(int32_t row, int32_t column, HAbstractDelegate* delegate);
  void SetColumnWidth(int32_t column, int32_t width);
  void SetRowHeight(int32_t row, int32_t height);
  int32_t ColumnWidth(int32_t column) const;
  int32_t RowHeight(int32_t row) const;
  int32_t ColumnAlignment(int32_t column) const;
  bool SetColumnAlignment(int32_t column, int32_t alignment);
  void SetScrollUnit(int32_t orientation, int32_t unit);
  int32_t GetScrollUnit(int32_t orientation) const;
  HModelIndex IndexOf(int32_t row, int32_t column) const;
  HModelIndex TopLeftVisibleIndex(int32_t& dx, int32_t& dy);
  void SetCurrentIndex(const HModelIndex& index, bool ensureVisible);
  void SetCurrentAndSelect(const HModelIndex& index, uint32_t flags, bool ensureVisible);
  // Moves the editor one cell on; the focus moves on as usual when there is
  // no cell to go to.
  bool EditNext(bool forward);
  bool EditVertical(bool down);

  bool IsRowHidden(int32_t row) const;
  int32_t ColumnCount() const;
  const HModelIndex& CurrentIndex() const { return m_current; }
  const HModelIndex& AnchorIndex() const { return m_anchor; }
  HHeader* GetTopHeader() const { return m_top; }
  HHeader* GetLeftHeader() const { return m_left; }
  const std::vector<HSpan>& Spans() const { return m_spans; }

 private:
  // The first shown cell from (row, column) on, stepping by (dr, dc) and
  // wrapping rows when readingOrder; the invalid index when none.
  HModelIndex Search(int32_t row, int32_t column, int32_t dr, int32_t dc, bool readingOrder, bool skipSpanned);
  bool KeyMove(int32_t modifier, int32_t dr, int32_t dc);
  bool CurrentUsable();
  bool MoveCurrentTo(const HModelIndex& index);
  bool EditAt(const HModelIndex& index);
  int32_t Sum(const HHeaderView* view, int32_t count) const;
  void ClickAt(HMessage& mail);

  HHeader* m_top = nullptr;   // a child of the scroll view
  HHeader* m_left = nullptr;  // a child of the scroll view
  int32_t m_topId = -1, m_leftId = -1;
  int32_t m_hUnit = 0, m_vUnit = 0;
  HModelIndex m_current;
  HModelIndex m_anchor;
  std::vector<HSpan> m_spans;
  std::vector<HTableItemDelegateInfo*> m_cellDelegates;  // owned
};
