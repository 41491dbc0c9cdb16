#include "zivudid/application/preset/HPresetItemMover.h"

namespace {

// A straight run of cells on one page: a row part (horizontal) or a column
// part.
struct CellLine {
  bool horizontal;
  int32_t fixed, from, count, page;
  void Cell(int32_t i, int32_t& c, int32_t& r) const {
    c = horizontal ? from + i : fixed;
    r = horizontal ? fixed : from + i;
  }
};

// The neighbour met along a line: the last item that is not vacant and
// differs from the one kept before, with the number of such changes; with
// none, the vacant item covering the first cell.
HTouchPadBaseItem* ScanNeighbour(HTouchPresetWidget& w, const CellLine& line, int32_t& changes) {
  HTouchPadBaseItem* kept = nullptr;
  changes = 0;
  for (int32_t i = 0; i < line.count; ++i) {
    int32_t c = 0, r = 0;
    line.Cell(i, c, r);
    HTouchPadBaseItem* it = w.ItemCovering(c, r, line.page);
    if (it && !it->IsEmpty() && it != kept) {
      kept = it;
      ++changes;
    }
  }
  if (changes == 0 && line.count > 0) {
    int32_t c = 0, r = 0;
    line.Cell(0, c, r);
    kept = w.ItemCovering(c, r, line.page);
  }
  return kept;
}

// Every cell of the line is covered by one of the allowed items or by a
// vacant one.
bool LineFree(HTouchPresetWidget& w, const CellLine& line, const HTouchPadBaseItem* a, const HTouchPadBaseItem* b) {
  for (int32_t i = 0; i < line.count; ++i) {
    int32_t c = 0, r = 0;
    line.Cell(i, c, r);
    HTouchPadBaseItem* it = w.ItemCovering(c, r, line.page);
    if (!it || (it != a && it != b && !it->IsEmpty())) return false;
  }
  return true;
}

// Every cell of an area is covered by one of the allowed items or a vacant one.
bool AreaFree(HTouchPresetWidget& w, int32_t column, int32_t row, int32_t width, int32_t height, int32_t page,
              const HTouchPadBaseItem* a, const HTouchPadBaseItem* b) {
  for (int32_t r = row; r < row + height; ++r)
    if (!LineFree(w, {true, r, column, width, page}, a, b)) return false;
  return true;
}

}  // namespace

bool HTouchPadBaseItem::FindNeighbourSide(const HTouchPadBaseItem& other, int32_t& side) const {
  side = 0;
  if (other.page != page) return false;
  for (int32_t i = column; i < column + width; ++i) {
    if (!other.CoversColumn(i)) continue;
    if (other.CoversRow(row - 1)) side = 1;
    else if (other.CoversRow(row + height)) side = 2;
    if (side) return true;
  }
  for (int32_t j = row; j < row + height; ++j) {
    if (!other.CoversRow(j)) continue;
    if (other.CoversColumn(column - 1)) side = 3;
    else if (other.CoversColumn(column + width)) side = 4;
    if (side) return true;
  }
  return false;
}

bool HPresetItemMoverForDiffSize::AtEdge(const HTouchPadBaseItem& s, Direction d) const {
  switch (d) {
    case kUp: return s.row <= firstRow;
    case kDown: return s.row + s.height - 1 >= lastRow;
    case kLeft: return s.column <= firstColumn;
    case kRight: return s.column + s.width - 1 >= lastColumn;
  }
  return true;
}

bool HPresetItemMoverForDiffSize::Inside(int32_t column, int32_t row, int32_t width, int32_t height) const {
  return column >= firstColumn && column + width - 1 <= lastColumn && row >= firstRow &&
         row + height - 1 <= lastRow;
}

namespace {
// The cells next to the item on the side it moves to.
CellLine BesideLine(const HTouchPadBaseItem& s, int32_t direction) {
  switch (direction) {
    case 0: return {true, s.row - 1, s.column, s.width, s.page};
    case 1: return {true, s.row + s.height, s.column, s.width, s.page};
    case 2: return {false, s.column - 1, s.row, s.height, s.page};
    default: return {false, s.column + s.width, s.row, s.height, s.page};
  }
}
// The cells the neighbour moves into, which must hold only the mover or
// vacant cells.
CellLine LandingLine(const HTouchPadBaseItem& s, const HTouchPadBaseItem& n, int32_t direction) {
  switch (direction) {
    case 0: return {true, n.row + n.height, n.column, n.width, s.page};
    case 1: return {true, n.row - 1, n.column, n.width, s.page};
    case 2: return {false, s.column + s.width - n.width, n.row, n.height, s.page};
    default: return {false, s.column, n.row, n.height, s.page};
  }
}
}  // namespace

bool HPresetItemMoverForDiffSize::CanMove(HTouchPresetWidget& w, Direction d) {
  HTouchPadBaseItem* s = w.SelectedItem();
  if (!s || !s->CanMove()) return false;
  if (AtEdge(*s, d)) return false;
  const CellLine beside = BesideLine(*s, d);
  // A button that may not be displaced only moves into vacant cells.
  if (!s->CanBeDisplaced()) return LineFree(w, beside, nullptr, nullptr);
  int32_t changes = 0;
  HTouchPadBaseItem* n = ScanNeighbour(w, beside, changes);
  if (changes > 1 || !n || !n->CanMove()) return false;
  if (!s->IsEmpty() && !n->CanBeDisplaced()) return false;
  return LineFree(w, LandingLine(*s, *n, d), s, d == kLeft ? n : nullptr);
}

bool HPresetItemMoverForDiffSize::Move(HTouchPresetWidget& w, Direction d) {
  HTouchPadBaseItem* s = w.SelectedItem();
  if (!s) return false;
  int32_t changes = 0;
  HTouchPadBaseItem* n = ScanNeighbour(w, BesideLine(*s, d), changes);
  if (!n) return false;
  const bool vertical = d == kUp || d == kDown;
  if (vertical ? (n->column == s->column && n->height == s->height) : (n->row == s->row && n->width == s->width)) {
    const bool swapped = w.SwapItems(s, n);
    if (vertical && s->width != n->width) w.Show();
    return swapped;
  }
  // Two exchanges; the first item exchanged is read again afterwards.
  switch (d) {
    case kUp:
      w.SwapItems(n, w.ItemAt(n->column, s->row + s->height - n->height, n->page));
      return w.SwapItems(s, w.ItemAt(s->column, n->row, s->page));
    case kDown:
      w.SwapItems(s, w.ItemAt(s->column, n->row + n->height - s->height, s->page));
      return w.SwapItems(n, w.ItemAt(n->column, s->row, n->page));
    case kLeft:
      w.SwapItems(n, w.ItemAt(s->column + s->width - n->width, n->row, n->page));
      return w.SwapItems(s, w.ItemAt(n->column, s->row, s->page));
    case kRight:
      w.SwapItems(s, w.ItemAt(n->column + n->width - s->width, s->row, s->page));
      return w.SwapItems(n, w.ItemAt(s->column, n->row, n->page));
  }
  return false;
}

bool HPresetItemMoverForDiffSize::CanPlace(HTouchPresetWidget& w, int32_t c, int32_t r, int32_t p) {
  HTouchPadBaseItem* s = w.SelectedItem();
  if (!s) return false;
  HTouchPadBaseItem* t = w.ItemCovering(c, r, p);
  if (!t || !s->CanMove()) return false;
  if (!Inside(c, r, s->width, s->height)) return false;
  if (!s->CanBeDisplaced()) return AreaFree(w, c, r, s->width, s->height, p, s, nullptr);
  if (!AreaFree(w, c, r, s->width, s->height, p, s, t)) return false;
  if (!t->CanMove() || !(s->IsEmpty() || t->CanBeDisplaced())) return false;
  // The displaced item goes to the selected one's place, clear of the area
  // the selected one takes.
  if (!Inside(s->column, s->row, t->width, t->height)) return false;
  for (int32_t y = s->row; y < s->row + t->height; ++y)
    for (int32_t x = s->column; x < s->column + t->width; ++x) {
      HTouchPadBaseItem* it = w.ItemCovering(x, y, s->page);
      if (!it || (it != s && it != t && !it->IsEmpty())) return false;
      if (p == s->page && x >= c && x < c + s->width && y >= r && y < r + s->height) return false;
    }
  return true;
}

bool HPresetItemMoverForDiffSize::MoveTo(HTouchPresetWidget& w, int32_t c, int32_t r, int32_t p) {
  HTouchPadBaseItem* s = w.SelectedItem();
  HTouchPadBaseItem* q = w.ItemAt(c, r, p);
  if (!s || !q) return false;
  // A vacant cell under another button stands for that button: exchanging
  // with the cell itself would put the picked button on top of it.
  if (HTouchPadBaseItem* over = w.ItemCovering(c, r, p); q->IsEmpty() && over && over != q && over != s) q = over;
  int32_t side = 0;
  if (!s->FindNeighbourSide(*q, side)) return w.SwapItems(s, q);
  if (CanPlace(w, c, r, p) && w.SwapItems(s, q)) return true;
  switch (side) {
    case 1: return CanMoveUp(w) && MoveUp(w);
    case 2: return CanMoveDown(w) && MoveDown(w);
    case 3: return CanMoveLeft(w) && MoveLeft(w);
    case 4: return CanMoveRight(w) && MoveRight(w);
  }
  return false;
}

HTouchPresetWidget::~HTouchPresetWidget() { delete m_mover; }

void HTouchPresetWidget::SetMover(HPresetItemMover* mover) {
  if (mover == m_mover) return;
  delete m_mover;
  m_mover = mover;
}
