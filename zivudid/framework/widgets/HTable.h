#pragma once
// A simple grid of edit boxes the table makes itself, kept in a fixed grid
// and scrolled by moving the cell widgets. It keeps the cell that takes the
// focus in view and tells its parent when editing of a cell starts and when
// a cell's text was changed. A column header above and a row header to the
// left can be attached.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/framework/widgets/HScrollView.h"

class HCtrlAbstractFactory;
class HEditText;
class HViewHeader;

// Child mails of the table to its parent.
constexpr int32_t TABLE_EDIT_STARTED = 17;
constexpr int32_t TABLE_CELL_CHANGED = 104;
constexpr int32_t TABLE_PRESSED = 100;
constexpr int32_t TABLE_CURRENT_MOVED = 84;

class HTable : public HScrollable {
 public:
  HTable(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  ~HTable() override;
  const char* GetClassName() const override { return "HTable"; }
  int32_t GetKind() const override { return 9; }
  void OnChildMail(HChildMessage& record) override;
  void FocusNext(HChildMessage& record) override;
  void FocusPrevious(HChildMessage& record) override;
  void OnLButtonDown(HMessage&) override { Pressed(); }
  void OnTouchDown(HMessage&) override { Pressed(); }

  void OnColumnResized(int32_t senderId, int32_t column, int32_t width) override;
  void OnHeaderShifted(int32_t dx) override;
  int32_t GetHLineStep() override { return m_cells.empty() ? 0 : 10; }
  int32_t GetVLineStep() override { return m_cells.empty() ? 0 : m_rowHeight; }
  int32_t GetViewportWidth() override;
  int32_t GetViewportHeight() override;
  int32_t GetContentWidth() override;
  int32_t GetContentHeight() override { return m_rowHeight * m_rowCount; }
  int32_t GetReservedWidth() override { return m_rowHeaderWidth; }
  int32_t GetReservedHeight() override { return m_columnHeaderHeight; }
  int32_t GetHOffset() override { return m_hOffset; }
  int32_t GetVOffset() override { return m_vOffset; }
  void SetScrollOffsets(int32_t x, int32_t y) override;

  // Replaces the cell at (row, column), which must exist, by the widget.
  virtual void SetCell(int32_t row, int32_t column, HWidget* widget);
  virtual void SortRowsAscending(int32_t column);
  virtual void SortRowsDescending(int32_t column);
  virtual void SwapRows(int32_t a, int32_t b);

  void SetTable(int32_t rows, int32_t columns, const int32_t* widths, int32_t rowHeight);
  void Rebuild();
  HWidget* CellAt(int32_t row, int32_t column) const { return m_cells[static_cast<size_t>(row * m_columnCount + column)]; }
  void CellPosition(int32_t index, int32_t& column, int32_t& row) const;
  int32_t FindFocusedCell() const;
  void SetCurrentCell(int32_t index);
  void FocusCell(int32_t index);
  // The cell under a screen point; -1 beyond the cells.
  int32_t CellUnderPoint(int32_t x, int32_t y) const;
  void SetCellPicture(int32_t state, const char* name);
  void SetColumnHeader(const char* const* texts);
  void SetRowHeader(const char* const* texts, int32_t width);

  int32_t GetCellCount() const { return static_cast<int32_t>(m_cells.size()); }
  int32_t GetEditCell() const { return m_editCell; }
  int32_t GetVisibleRight() const { return m_visibleRight; }
  int32_t GetVisibleBottom() const { return m_visibleBottom; }
  void SetOrigin(int32_t x, int32_t y);
  HViewHeader* GetColumnHeader() const { return m_columnHeader; }
  HWidget* GetRowHeader() const { return m_rowHeader; }
  void SetFactory(HCtrlAbstractFactory* factory) { m_factory = factory; }

 private:
  bool ValidIndex(int32_t index) const { return index >= 0 && static_cast<size_t>(index) < m_cells.size(); }
  // The cell's rectangle in content coordinates.
  HRect CellRect(int32_t index) const;
  void ScrollContentBy(int32_t dx, int32_t dy);
  // Scrolls and tells the scroll view, when there is anything to scroll.
  void ScrollAndTell(int32_t dx, int32_t dy);
  // A press on the table outside its cells ends the editing.
  void Pressed();
  void UpdateVisibleEnd();
  void SortRows(int32_t column, bool ascending);
  HGraphObject* ScrollFrame() const;

  std::vector<HWidget*> m_cells;  // children
  int32_t m_editCell = -1;
  std::vector<HWidget*> m_rowHeaderCells;
  std::vector<int32_t> m_columnWidths;
  int16_t m_rowCount = 0, m_columnCount = 0;
  int16_t m_rowHeight = 0;
  uint8_t m_hasColumnHeader = 0, m_hasRowHeader = 0;
  int32_t m_columnHeaderHeight = 0;
  int32_t m_rowHeaderWidth = 0;
  HViewHeader* m_columnHeader = nullptr;  // a child of the scroll view
  HWidget* m_rowHeader = nullptr;         // a child of the scroll view
  HCtrlAbstractFactory* m_factory;
  int16_t m_hOffset = 0, m_vOffset = 0;
  int16_t m_visibleRight, m_visibleBottom;
  int16_t m_viewWidth, m_viewHeight;
  std::string m_editStartText;
  int32_t m_startedCell = -1;  // the cell m_editStartText was taken from
  std::string m_cellPictures[12];
};
