#pragma once
// Moving the buttons of a touch-panel layout on its grid of cells. A button
// may span several columns and rows and the layout is several pages deep; a
// move exchanges the selected button with whatever stands in its way, so the
// rules below decide which exchanges keep every cell covered exactly once.
// The mover only computes places and asks its grid widget to exchange items.
#include <cstdint>

#include "zivudid/framework/widgets/HWidget.h"

class HTouchPresetWidget;

// The position part of a placeable button.
class HTouchPadBaseItem {
 public:
  virtual ~HTouchPadBaseItem() = default;
  // A vacant cell that other items may cover.
  virtual bool IsEmpty() const = 0;
  virtual bool CanMove() const = 0;
  virtual bool CanBeDisplaced() const { return true; }

  void SetPosition(int32_t c, int32_t r, int32_t p) {
    column = c;
    row = r;
    page = p;
  }
  void SetSize(int32_t w, int32_t h) {
    width = w;
    height = h;
  }
  bool CoversColumn(int32_t c) const { return c >= column && c < column + width; }
  bool CoversRow(int32_t r) const { return r >= row && r < row + height; }
  bool Contains(int32_t c, int32_t r, int32_t p) const { return p == page && CoversColumn(c) && CoversRow(r); }
  // Which side of this item the other touches: 1 above, 2 below, 3 left,
  // 4 right; above and below are looked for first. False (side 0) when the
  // two do not touch.
  bool FindNeighbourSide(const HTouchPadBaseItem& other, int32_t& side) const;

  int32_t column = 0;
  int32_t row = 0;
  int32_t height = 1;
  int32_t width = 1;
  int32_t page = 0;
};

class HPresetItemMover {
 public:
  HPresetItemMover(int32_t firstCol, int32_t lastCol, int32_t firstR, int32_t lastR)
      : firstColumn(firstCol), lastColumn(lastCol), firstRow(firstR), lastRow(lastR) {}
  virtual ~HPresetItemMover() = default;
  virtual bool MoveUp(HTouchPresetWidget& w) = 0;
  virtual bool MoveDown(HTouchPresetWidget& w) = 0;
  virtual bool MoveLeft(HTouchPresetWidget& w) = 0;
  virtual bool MoveRight(HTouchPresetWidget& w) = 0;
  virtual bool MoveTo(HTouchPresetWidget& w, int32_t column, int32_t row, int32_t page) = 0;
  virtual bool CanMoveUp(HTouchPresetWidget& w) = 0;
  virtual bool CanMoveDown(HTouchPresetWidget& w) = 0;
  virtual bool CanMoveLeft(HTouchPresetWidget& w) = 0;
  virtual bool CanMoveRight(HTouchPresetWidget& w) = 0;
  virtual bool CanPlace(HTouchPresetWidget& w, int32_t column, int32_t row, int32_t page) = 0;

  int32_t firstColumn, lastColumn, firstRow, lastRow;
};

// For buttons of different sizes.
class HPresetItemMoverForDiffSize : public HPresetItemMover {
 public:
  using HPresetItemMover::HPresetItemMover;
  bool MoveUp(HTouchPresetWidget& w) override { return Move(w, kUp); }
  bool MoveDown(HTouchPresetWidget& w) override { return Move(w, kDown); }
  bool MoveLeft(HTouchPresetWidget& w) override { return Move(w, kLeft); }
  bool MoveRight(HTouchPresetWidget& w) override { return Move(w, kRight); }
  bool MoveTo(HTouchPresetWidget& w, int32_t column, int32_t row, int32_t page) override;
  bool CanMoveUp(HTouchPresetWidget& w) override { return CanMove(w, kUp); }
  bool CanMoveDown(HTouchPresetWidget& w) override { return CanMove(w, kDown); }
  bool CanMoveLeft(HTouchPresetWidget& w) override { return CanMove(w, kLeft); }
  bool CanMoveRight(HTouchPresetWidget& w) override { return CanMove(w, kRight); }
  bool CanPlace(HTouchPresetWidget& w, int32_t column, int32_t row, int32_t page) override;

 private:
  enum Direction { kUp, kDown, kLeft, kRight };
  bool CanMove(HTouchPresetWidget& w, Direction d);
  bool Move(HTouchPresetWidget& w, Direction d);
  bool AtEdge(const HTouchPadBaseItem& s, Direction d) const;
  bool Inside(int32_t column, int32_t row, int32_t width, int32_t height) const;
};

// The grid widget a mover works on; the concrete widget answers the four
// grid questions and owns the buttons.
class HTouchPresetWidget : public HWidget {
 public:
  using HWidget::HWidget;
  ~HTouchPresetWidget() override;
  const char* GetClassName() const override { return "HTouchPresetWidget"; }

  virtual HTouchPadBaseItem* ItemCovering(int32_t column, int32_t row, int32_t page) = 0;
  // The item whose top-left cell is the cell; none outside the grid.
  virtual HTouchPadBaseItem* ItemAt(int32_t column, int32_t row, int32_t page) = 0;
  virtual HTouchPadBaseItem* SelectedItem() = 0;
  virtual bool SwapItems(HTouchPadBaseItem* a, HTouchPadBaseItem* b) = 0;

  // Takes ownership; the previous mover goes.
  void SetMover(HPresetItemMover* mover);
  HPresetItemMover* GetMover() const { return m_mover; }

  bool MoveUp() { return m_mover->MoveUp(*this); }
  bool MoveDown() { return m_mover->MoveDown(*this); }
  bool MoveLeft() { return m_mover->MoveLeft(*this); }
  bool MoveRight() { return m_mover->MoveRight(*this); }
  // Named apart from the graph object's own MoveTo (a position on screen).
  bool MoveItemTo(int32_t column, int32_t row, int32_t page) { return m_mover->MoveTo(*this, column, row, page); }
  bool CanMoveUp() { return m_mover->CanMoveUp(*this); }
  bool CanMoveDown() { return m_mover->CanMoveDown(*this); }
  bool CanMoveLeft() { return m_mover->CanMoveLeft(*this); }
  bool CanMoveRight() { return m_mover->CanMoveRight(*this); }
  bool CanPlace(int32_t column, int32_t row, int32_t page) { return m_mover->CanPlace(*this, column, row, page); }

 private:
  HPresetItemMover* m_mover = nullptr;
};
