/*
 * Edits a paged grid of touch buttons: a click picks a button up, and a second click or an arrow
 * button moves it. The widget keeps one cell object per grid position for its whole life, and
 * SwapItems exchanges what two cells hold rather than the cells. Both ways of moving run inside
 * Guarded, which puts the earlier layout back if the move fails or the result does not survive
 * HImgKPMSubServer::Sanitized whole. The page loads the layout from the store when constructed,
 * writes it back only in Save, and compares against its own copy to detect edits.
 */
#include "zivudid/application/preset/keypresets/HImgTouchPresetWidget.h"

#include <cstring>

#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HWidget.h"
#include "zivudid/framework/widgets/HWidgetUIDelegate.h"

namespace {
// Function 11 has both flags off, so it can neither be picked up nor displaced; function 14 has
// just one of the two off.
constexpr HTouchPresetFunction kFunctions[] = {
    {1, "B Mode", true, true},      {2, "Color", true, true},    {3, "PW", true, true},
    {4, "M Mode", true, true},      {5, "Zoom", true, true},     {6, "Dual", true, true},
    {7, "Biopsy", true, true},      {8, "Body Mark", true, true}, {9, "Comment", true, true},
    {10, "Report", true, true},     {11, "Next Page", false, false}, {12, "Patient", true, true},
    {13, "Review", true, true},     {14, "Freeze", true, false},
};
constexpr uint32_t kGridBack = 0x202428, kVacantEdge = 0x3C4450, kButtonFace = 0x34506E;
constexpr uint32_t kFixedFace = 0x4A4A4A, kPickedFace = 0xC08A20, kButtonText = 0xFFFFFF;
constexpr int32_t kGridX = 40, kGridY = 40, kGridWidth = 600, kGridHeight = 400;

// Cells run by column, then row, then page. The constructor's loops must push cells in this same
// order, or Cell would return the wrong position.
size_t CellIndex(int32_t column, int32_t row, int32_t page) {
  return static_cast<size_t>((page * kTouchPresetRows + row) * kTouchPresetColumns + column);
}
bool InGrid(int32_t column, int32_t row, int32_t page) {
  return column >= 0 && column < kTouchPresetColumns && row >= 0 && row < kTouchPresetRows && page >= 0 &&
         page < kTouchPresetPages;
}
}  // namespace

// The result points into the static table, so callers never free it. Null means an unknown number,
// which includes 0, the value SetLayout gives a vacated cell.
const HTouchPresetFunction* FindTouchPresetFunction(int32_t function) {
  for (const HTouchPresetFunction& f : kFunctions)
    if (f.function == function) return &f;
  return nullptr;
}

// A function without a table entry counts as movable, so the table can only restrict; ClickCell
// tests for an empty cell separately.
bool HTouchPresetCell::CanMove() const {
  const HTouchPresetFunction* f = FindTouchPresetFunction(function);
  return !f || f->movable;
}

bool HTouchPresetCell::CanBeDisplaced() const {
  const HTouchPresetFunction* f = FindTouchPresetFunction(function);
  return !f || f->displaceable;
}

HImgTouchPresetWidget::HImgTouchPresetWidget(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                             int32_t height)
    : HTouchPresetWidget(parent, id, x, y, width, height) {
  for (int32_t p = 0; p < kTouchPresetPages; ++p)
    for (int32_t r = 0; r < kTouchPresetRows; ++r)
      for (int32_t c = 0; c < kTouchPresetColumns; ++c) {
        auto cell = std::make_unique<HTouchPresetCell>();
        cell->SetPosition(c, r, p);
        m_cells.push_back(std::move(cell));
      }
  // The mover's limits are the last valid column and row, not the counts.
  SetMover(new HPresetItemMoverForDiffSize(0, kTouchPresetColumns - 1, 0, kTouchPresetRows - 1));
}

HTouchPresetCell* HImgTouchPresetWidget::Cell(int32_t column, int32_t row, int32_t page) {
  return InGrid(column, row, page) ? m_cells[CellIndex(column, row, page)].get() : nullptr;
}

HTouchPadBaseItem* HImgTouchPresetWidget::ItemAt(int32_t column, int32_t row, int32_t page) {
  return Cell(column, row, page);
}

// Finds the button drawn over a position, which may be anchored in another cell. A button extends
// right and down from its anchor, so only cells up to this row and column can reach it. If none
// does, the position's own cell is returned; null means outside the grid.
HTouchPadBaseItem* HImgTouchPresetWidget::ItemCovering(int32_t column, int32_t row, int32_t page) {
  if (!InGrid(column, row, page)) return nullptr;
  for (int32_t r = 0; r <= row; ++r)
    for (int32_t c = 0; c <= column; ++c) {
      HTouchPresetCell* it = Cell(c, r, page);
      if (!it->IsEmpty() && it->Contains(column, row, page)) return it;
    }
  return Cell(column, row, page);
}

// Anchors stay where they are while function and size change places. Each size must fit at the
// other anchor: a button two columns wide is refused at the last column, since column + 2 exceeds
// the column count. Overlap with third buttons is not tested here; Guarded checks the whole layout
// afterwards.
bool HImgTouchPresetWidget::SwapItems(HTouchPadBaseItem* a, HTouchPadBaseItem* b) {
  auto* x = dynamic_cast<HTouchPresetCell*>(a);
  auto* y = dynamic_cast<HTouchPresetCell*>(b);
  if (!x || !y) return false;
  auto fits = [](const HTouchPadBaseItem& what, const HTouchPadBaseItem& at) {
    return at.column + what.width <= kTouchPresetColumns && at.row + what.height <= kTouchPresetRows;
  };
  if (!fits(*x, *y) || !fits(*y, *x)) return false;
  std::swap(x->function, y->function);
  std::swap(x->width, y->width);
  std::swap(x->height, y->height);
  // The pick follows its button.
  if (m_selected == x) m_selected = y;
  else if (m_selected == y) m_selected = x;
  return true;
}

void HImgTouchPresetWidget::SetLayout(const HTouchPresetLayout& layout) {
  for (auto& c : m_cells) {
    c->function = 0;
    c->SetSize(1, 1);
  }
  // Every cell has just been emptied, so an old pick would point at nothing meaningful. Guarded
  // has to put its pick back after calling this.
  m_selected = nullptr;
  for (const HTouchPresetEntry& e : HImgKPMSubServer::Sanitized(layout)) {
    // Cell gives null outside the grid, so this relies on Sanitized returning only positions
    // inside it.
    HTouchPresetCell* c = Cell(e.column, e.row, e.page);
    c->function = e.function;
    c->SetSize(e.width, e.height);
  }
}

// Entries come out in cell order, whatever order SetLayout received them in, so two results can be
// compared directly.
HTouchPresetLayout HImgTouchPresetWidget::GetLayout() const {
  HTouchPresetLayout out;
  for (const auto& c : m_cells)
    if (!c->IsEmpty()) out.push_back({c->function, c->page, c->column, c->row, c->width, c->height});
  return out;
}

void HImgTouchPresetWidget::Select(HTouchPresetCell* cell) {
  m_selected = cell;
  Show();
}

// The pick survives a page change, which lets a button picked on one page be placed on another by
// the next click.
void HImgTouchPresetWidget::ShowPage(int32_t page) {
  if (page < 0 || page >= kTouchPresetPages) return;
  m_page = page;
  Show();
}

// Returns false only for a refused move. A click outside the grid does nothing, and a click
// anywhere on the picked button drops the pick, even on a cell it merely covers. With nothing
// picked, an empty cell or a fixed button leaves the pick empty.
bool HImgTouchPresetWidget::ClickCell(int32_t column, int32_t row) {
  auto* under = static_cast<HTouchPresetCell*>(ItemCovering(column, row, m_page));
  if (!under) return true;
  if (!m_selected || m_selected == under) {
    Select(!m_selected && !under->IsEmpty() && under->CanMove() ? under : nullptr);
    return true;
  }
  return Guarded([&] { return MoveItemTo(column, row, m_page); });
}

// Runs a move as all or nothing; without a pick the move is not called at all.
bool HImgTouchPresetWidget::Guarded(const std::function<bool()>& move) {
  const HTouchPresetLayout before = GetLayout();
  HTouchPresetCell* picked = m_selected;
  bool moved = m_selected && move();
  const HTouchPresetLayout after = GetLayout();
  // Sanitized returning fewer entries than it was given means the move produced a layout it will
  // not keep whole, so the move is undone even though it reported success.
  if (!moved || HImgKPMSubServer::Sanitized(after).size() != after.size()) {
    SetLayout(before);
    // Cells are never reallocated, so the pointer taken before the move is still valid, and the
    // restored layout has the button back in that cell.
    m_selected = picked;
    moved = false;
  }
  Show();
  return moved;
}

void HImgTouchPresetWidget::OnLButtonDown(HMessage& mail) {
  HTouchPresetWidget::OnLButtonDown(mail);
  // Dividing the offset from the grid's corner by the cell size gives the cell under the pointer.
  const int32_t column = (PointerX(mail) - GetX()) / CellWidth(), row = (PointerY(mail) - GetY()) / CellHeight();
  // Going through the page lets it show or clear the refusal message; the grid handles the click
  // itself under any other parent.
  if (auto* page = dynamic_cast<HTouchPresetPage*>(GetParent())) page->ClickCell(column, row);
  else ClickCell(column, row);
}

void HImgTouchPresetWidget::Paint(HPainter& painter) {
  const int32_t cw = CellWidth(), ch = CellHeight();
  HDelegateFontScope font(painter, this);
  painter.SetBackColor(kGridBack);
  painter.FillRect(0, 0, GetWidth() - 1, GetHeight() - 1);
  for (int32_t r = 0; r < kTouchPresetRows; ++r)
    for (int32_t c = 0; c < kTouchPresetColumns; ++c) {
      HTouchPresetCell* it = Cell(c, r, m_page);
      if (ItemCovering(c, r, m_page) != it) continue;  // under a wider button
      // The insets leave a gap between neighbours: with cells 100 wide, the first spans 3 to 96
      // and the next starts at 103.
      const int32_t x1 = c * cw + 3, y1 = r * ch + 3;
      const int32_t x2 = (c + it->width) * cw - 4, y2 = (r + it->height) * ch - 4;
      if (it->IsEmpty()) {
        painter.SetColor(kVacantEdge);
        painter.DrawRect(x1, y1, x2, y2);
        continue;
      }
      painter.SetBackColor(it == m_selected ? kPickedFace : it->CanMove() ? kButtonFace : kFixedFace);
      painter.FillRect(x1, y1, x2, y2);
      painter.SetColor(kButtonText);
      painter.DrawRect(x1, y1, x2, y2);
      const HTouchPresetFunction* f = FindTouchPresetFunction(it->function);
      painter.DrawTextEllipsis(x1 + 6, (y1 + y2) / 2 - 7, x2 - x1 - 12, Translate(f ? f->text : "?"));
    }
}

// ------------------------------------------------------------------ page

namespace {
// Null when no object has this id or it is of another type; the constructor then starts from an
// empty layout and Save fails.
HImgKPMSubServer* LayoutStore() { return dynamic_cast<HImgKPMSubServer*>(FindObjectById(IMG_KPM_STORE_ID)); }
}  // namespace

HTouchPresetPage::HTouchPresetPage(HObject* parent, int32_t x, int32_t y)
    : HPanelCtrl(parent, TOUCH_PRESET_PAGE_ID, x, y, 1168, 700) {
  CreateChildMailQueue(32);
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  m_grid = new HImgTouchPresetWidget(this, TOUCH_PRESET_GRID, kGridX, kGridY, kGridWidth, kGridHeight);
  if (HImgKPMSubServer* store = LayoutStore()) m_saved = store->TouchLayout();
  m_grid->SetLayout(m_saved);
  // Read back from the grid so that entries dropped or reordered on loading do not count as
  // unsaved changes.
  m_saved = m_grid->GetLayout();
  const struct {
    int32_t id, x, y;
    const char* text;
  } buttons[] = {{TOUCH_PRESET_UP, 760, 120, "Up"},       {TOUCH_PRESET_LEFT, 690, 180, "Left"},
                 {TOUCH_PRESET_RIGHT, 830, 180, "Right"}, {TOUCH_PRESET_DOWN, 760, 240, "Down"},
                 {TOUCH_PRESET_PAGE, 760, 340, "Page 2"}};
  for (const auto& b : buttons) {
    HButton* button = f->CreateButton(this, b.id, b.x, b.y, 110, 40);
    button->SetText(Translate(b.text));
    if (b.id == TOUCH_PRESET_PAGE) m_pageButton = button;
  }
  m_message = f->CreateLabel(this, TOUCH_PRESET_MESSAGE, kGridX, kGridY + kGridHeight + 20, kGridWidth, 30);
  m_message->SetText("");
}

bool HTouchPresetPage::HasUnsavedChanges() { return m_grid->GetLayout() != m_saved; }

bool HTouchPresetPage::Save() {
  HImgKPMSubServer* store = LayoutStore();
  const HTouchPresetLayout layout = m_grid->GetLayout();
  if (!store || !store->SetTouchLayout(layout)) {
    m_message->SetText(Translate("Save failed!"));
    return false;
  }
  // Updated only after the store accepts the layout, so a failed save still reports unsaved
  // changes.
  m_saved = layout;
  return true;
}

// A null label text becomes an empty string, because std::string must not be built from a null
// pointer.
std::string HTouchPresetPage::Message() const { return m_message->GetText() ? m_message->GetText() : ""; }

// The argument is the outcome of the move: true clears the message, false shows the refusal.
void HTouchPresetPage::Refused(bool ok) {
  m_message->SetText(ok ? "" : Translate("Can't move or swap."));
}

bool HTouchPresetPage::ClickCell(int32_t column, int32_t row) {
  const bool ok = m_grid->ClickCell(column, row);
  Refused(ok);
  return ok;
}

// Each direction asks whether the move is possible before making it, and an unknown direction
// counts as refused.
bool HTouchPresetPage::Step(int32_t direction) {
  HImgTouchPresetWidget* g = m_grid;
  const bool ok = g->Guarded([g, direction] {
    switch (direction) {
      case TOUCH_PRESET_UP: return g->CanMoveUp() && g->MoveUp();
      case TOUCH_PRESET_DOWN: return g->CanMoveDown() && g->MoveDown();
      case TOUCH_PRESET_LEFT: return g->CanMoveLeft() && g->MoveLeft();
      case TOUCH_PRESET_RIGHT: return g->CanMoveRight() && g->MoveRight();
      default: return false;
    }
  });
  Refused(ok);
  return ok;
}

void HTouchPresetPage::OnChildMail(HChildMessage& record) {
  if (record.mailId != WN_CLICK) {
    HPanelCtrl::OnChildMail(record);
    return;
  }
  if (record.senderId == TOUCH_PRESET_PAGE) {
    const int32_t next = (m_grid->GetPage() + 1) % kTouchPresetPages;
    m_grid->ShowPage(next);
    // The caption names the page the next press leads to, so showing page index 0 gives "Page 2".
    m_pageButton->SetText(Translate(next == 0 ? "Page 2" : "Page 1"));
    return;
  }
  // The arrows are recognised by id range, so the four ids must lie between TOUCH_PRESET_UP and
  // TOUCH_PRESET_RIGHT; another id inside that range would reach Step and show the refusal
  // message.
  if (record.senderId >= TOUCH_PRESET_UP && record.senderId <= TOUCH_PRESET_RIGHT) Step(record.senderId);
}
