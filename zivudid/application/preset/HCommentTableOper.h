#pragma once
// The comment page's table of selected comments, two to a row. The page
// keeps the comments as a flat list of cells (cell = row x columns +
// column; an empty cell holds the blank comment); the operator turns cell
// indexes into the table's rows and columns, moves comments between cells
// and keeps the table in step with the list.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/framework/widgets/HAbstractItemView.h"
#include "zivudid/framework/widgets/HTableView.h"

class HGraphObject;
class HTreeModel;

// The table itself: a press on a cell makes it the current one and tells
// the page, which enables its buttons for it. A double click types into the
// cell; the text typed is the page's to check once the editor closes
// (child notice 111 with the cell).
class HCommentCellTable : public HTableView {
 public:
  static constexpr int32_t kNotifyCellEdited = IV_EDITOR_FOCUS_LOST;
  using HTableView::HTableView;
  const char* GetClassName() const override { return "HCommentCellTable"; }
  void OnLButtonDown(HMessage& mail) override;
  void CommitEditor() override;
  void OnChildNotify(HChildMessage& record) override;
};

class HCommentTableViewOper {
 public:
  static constexpr int32_t kScrollViewId = 0x8000;
  // The table in a scroll view of its own at (x, y) of the parent.
  HCommentTableViewOper(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                        int32_t columns = 2);
  ~HCommentTableViewOper();
  HCommentTableViewOper(const HCommentTableViewOper&) = delete;
  HCommentTableViewOper& operator=(const HCommentTableViewOper&) = delete;

  // One row up or down, one column left or right, within the table; false
  // (and nothing changed) at its edge.
  bool MoveUp(int32_t cell, std::vector<int32_t>& cells);
  bool MoveDown(int32_t cell, std::vector<int32_t>& cells);
  bool MoveLeft(int32_t cell, std::vector<int32_t>& cells);
  bool MoveRight(int32_t cell, std::vector<int32_t>& cells);
  // Drops the blank cells at the list's end and shows the list with at
  // least one empty row after it; the current cell stays current.
  void Refresh(std::vector<int32_t>& cells);
  void SelectCell(int32_t cell);
  int32_t GetSelectedCell() const;
  std::string GetCellText(int32_t cell) const;
  // The comment into the current cell when it is blank, after it when it
  // holds one, after the last comment when no cell is current; nothing
  // when the list holds it already. Answers the cell it went to, or -1.
  int32_t AddText(std::vector<int32_t>& cells, int32_t commentId, bool refresh);
  // The view's text of one cell set (an empty one: blanked) without
  // touching the list.
  void SetCellText(int32_t cell, const char* text);
  // When the current cell is in the last row, the list and the table get
  // another empty row.
  void EnsureSpareRow(std::vector<int32_t>& cells);
  int32_t GetCellCount() const;
  int32_t GetRowCount() const;
  int32_t GetColumnCount() const { return m_columns; }
  // Column and row of a cell.
  void GetCellPosition(int32_t cell, int32_t& column, int32_t& row) const {
    column = cell % m_columns;
    row = cell / m_columns;
  }
  HCommentCellTable* View() const { return m_view; }

 private:
  bool Swap(int32_t cell, int32_t other, std::vector<int32_t>& cells);
  HCommentCellTable* m_view;  // the parent's descendant
  HTreeModel* m_model;        // owned
  int32_t m_columnWidth;
  int32_t m_columns;
};
