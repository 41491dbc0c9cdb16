/*
 * Shows one page of the touch panel's exam modes as a grid of buttons and turns clicks on them
 * into changes of the arrangement, which an HExamModeTouchLayout keeps. The buttons only tell
 * their parent what was clicked; HExamModeTouchPresetWidget::OnChildNotify() decides, writes the
 * change to the layout and then brings the buttons into line with it. The two sides meet in the
 * cell index, so the order in which BuildCells() makes the cells must agree with IndexOf(). A
 * click on a filled cell selects it or swaps it with the selected one; a click on an empty cell
 * moves the selection there or places the waiting exam mode. Until SetLayout() has supplied a
 * layout, clicks change no arrangement.
 */
#include "zivudid/application/preset/imgpreset/HExamModeTouchPreset.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {
constexpr size_t kNameBuffer = 64;
// The gap is measured from the editor's bottom edge to the top of the command row: 535 - 75 puts
// the row at y 460. The layer starts at 85 and is 535 - 65 - 105 = 365 high, so it ends at 450,
// just above the commands.
constexpr int32_t kCommandHeight = 65, kCommandGap = 75;
}  // namespace

// ------------------------------------------------------------ page buttons

HTouchPresetPageButton::HTouchPresetPageButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h,
                                               bool previous)
    : HTouchCustomButton(parent, id, x, y, w, h), m_previous(previous) {}

void HTouchPresetPageButton::OnLButtonDown(HMessage& mail) {
  // The data is the direction, 0 for back and 1 for forward; the editor hands it to TurnPage() as
  // "next".
  NotifyParentData(MAIL_TOUCH_PAGE_TURN, m_previous ? 0 : 1);
  HButton::OnLButtonDown(mail);
  Invalidate();
}

// ---------------------------------------------------------------- cells

void HExamModeTouchButton::SetExamMode(int32_t id) {
  // An unchanged id leaves the caption as it is, so a changed name for the same exam mode needs a
  // call of UpdateText().
  if (id == m_examMode) return;
  m_examMode = id;
  UpdateText();
}

void HExamModeTouchButton::UpdateText() {
  if (m_examMode == kPrevMark || m_examMode == kNextMark) {
    SetText(Translate(m_examMode == kPrevMark ? "Prev Page" : "Next"));
  } else if (m_examMode == kEmpty) {
    SetText(" ");
  } else {
    // The cell does not know its exam mode's name: it sends the id and this buffer to its parent
    // and takes whatever text is in it afterwards. The notice carries no size, so the one who
    // fills the buffer must keep to 64 bytes. If nobody answers, the zeroed buffer gives an empty
    // caption.
    char name[kNameBuffer] = {};
    NotifyParent(MAIL_TOUCH_CELL_TEXT, static_cast<uint16_t>(m_examMode), reinterpret_cast<intptr_t>(name));
    name[kNameBuffer - 1] = '\0';
    SetText(name);
  }
}

void HExamModeTouchButton::Clear() {
  m_examMode = kEmpty;
  SetText("");
  SetSelected(false);
  m_marked = false;
  // Row and column stay, since they are the cell's fixed place in the grid; only the page goes
  // back to 0.
  HTouchPadBaseItem::SetPosition(column, row, 0);
}

void HExamModeTouchButton::OnLButtonDown(HMessage& mail) {
  if (!IsEmpty()) {
    // A click toggles the cell. The notice carries the cell when it has become selected and 0 when
    // the click took the selection away, which is how the editor tells a swap or first choice from
    // a cancel.
    SetSelected(!IsSelected());
    NotifyParentData(MAIL_TOUCH_CELL_SELECTED, IsSelected() ? reinterpret_cast<intptr_t>(this) : 0);
  } else {
    NotifyParentData(MAIL_TOUCH_CELL_EMPTY_CLICKED, reinterpret_cast<intptr_t>(this));
  }
  HButton::OnLButtonDown(mail);
  Invalidate();
}

void HExamModeTouchButton::OnRButtonDown(HMessage&) {
  if (!IsEmpty()) NotifyParentData(MAIL_TOUCH_CELL_REMOVE, reinterpret_cast<intptr_t>(this));
}

// ---------------------------------------------------------------- layer

HExamModeTouchLayer::HExamModeTouchLayer(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h)
    : HWidget(parent, id, x, y, w, h) {}

// The inverse of IndexOf(). The first row holds indexes 0 to 2, and each later row five: index 9
// gives row (9 - 3) / 5 + 1 = 2 and column 6 % 5 = 1, and IndexOf(2, 1) = 2 * 5 - 2 + 1 = 9 again.
void HExamModeTouchLayer::PlaceOf(int32_t index, int32_t& row, int32_t& column) {
  if (index < 3) {
    row = 0;
    column = index;
    return;
  }
  row = (index - 3) / kColumns + 1;
  column = (index - 3) % kColumns;
}

void HExamModeTouchLayer::BuildCells(int32_t page) {
  m_cells.reserve(kCellsPerPage);
  const int32_t base = GetObjectId();
  for (int32_t row = 0; row < kRows; ++row)
    for (int32_t column = 0; column < kColumns; ++column) {
      // The last two places of the first row belong to the page buttons and are not put into
      // m_cells, so the cells' indexes run on without a gap: row 0 column 2 is index 2, row 1
      // column 0 is index 3.
      if (row == 0 && column >= 3) {
        HTouchPresetPageButton* b = CreatePageButton(base + column, column == 3);
        b->HTouchPadBaseItem::SetPosition(column, row, page);
        (column == 3 ? m_prev : m_next) = b;
        continue;
      }
      // Object ids count grid places, not cell indexes. Row 1 column 0 has the id base + 5 but
      // index 3, so an id less the base must not be used as an index.
      HExamModeTouchButton* cell = CreateCell(base + row * kColumns + column, row, column);
      cell->HTouchPadBaseItem::SetPosition(column, row, page);
      m_cells.push_back(cell);
    }
}

HExamModeTouchButton* HExamModeTouchLayer::CreateCell(int32_t id, int32_t row, int32_t column) {
  auto* cell = new HExamModeTouchButton(this, id, CellX(column), CellY(row), kCellWidth, kCellHeight);
  cell->SetBorder(3, 1);
  cell->SetTextAlign(1, 1);
  cell->SetFontGroup("System");
  return cell;
}

HTouchPresetPageButton* HExamModeTouchLayer::CreatePageButton(int32_t id, bool previous) {
  // The page buttons take the first row's last two places.
  auto* b = new HTouchPresetPageButton(this, id, CellX(previous ? 3 : 4), CellY(0), kCellWidth, kCellHeight, previous);
  b->SetText("");
  return b;
}

HExamModeTouchButton* HExamModeTouchLayer::Cell(int32_t index) const {
  return index >= 0 && index < static_cast<int32_t>(m_cells.size()) ? m_cells[static_cast<size_t>(index)] : nullptr;
}

// Empties the buttons only; the layout keeps its exam modes, and Redraw() brings them back. The
// two pointers are dropped because no cell is current or marked any more.
void HExamModeTouchLayer::ClearGrid() {
  for (HExamModeTouchButton* c : m_cells) c->Clear();
  m_current = nullptr;
  m_marked = nullptr;
  for (HTouchPresetPageButton* b : {m_prev, m_next})
    if (b) {
      b->SetText("");
      b->Hide();
    }
}

void HExamModeTouchLayer::WriteBack(HExamModeTouchLayout& layout) {
  // A grid without cells, or one whose first cell has a negative page, has nothing to write.
  if (m_cells.empty() || m_cells[0]->page < 0) return;
  for (size_t i = 0; i < m_cells.size(); ++i) layout.SetExamMode(static_cast<int32_t>(i), -1, m_cells[i]->ExamMode());
}

// At most one cell is current: the old one loses its highlight before the new one gets it. A
// negative index, or one past the last cell, leaves none current.
void HExamModeTouchLayer::SetCurrentCell(int32_t index) {
  if (m_current) m_current->SetSelected(false);
  m_current = index < 0 ? nullptr : Cell(index);
  if (m_current) m_current->SetSelected(true);
}

void HExamModeTouchLayer::MarkExamMode(int32_t examMode) {
  // A cell can get another exam mode while it is marked, so the marked cell's present id is
  // compared rather than the pointer trusted. A negative id keeps the mark as it is; an id that is
  // on no cell of this page clears it.
  if (examMode < 0 || (m_marked && m_marked->ExamMode() == examMode)) return;
  if (m_marked) m_marked->SetMarked(false);
  m_marked = nullptr;
  for (HExamModeTouchButton* c : m_cells)
    if (c->ExamMode() == examMode) {
      m_marked = c;
      c->SetMarked(true);
      return;
    }
}

// Exchanges what two buttons show and leaves the layout alone. If either index has no cell,
// nothing changes.
void HExamModeTouchLayer::SwapCells(int32_t a, int32_t b) {
  HExamModeTouchButton* x = Cell(a);
  HExamModeTouchButton* y = Cell(b);
  if (!x || !y) return;
  const int32_t kept = x->ExamMode();
  x->SetExamMode(y->ExamMode());
  y->SetExamMode(kept);
}

// --------------------------------------------------------------- editor

HExamModeTouchPresetWidget::HExamModeTouchPresetWidget(HObject* parent, int32_t id, int32_t x, int32_t y)
    : HWidget(parent, id, x, y, kWidth, kHeight) {
  SetBorder(3, 1);
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  m_instruction = f->CreateLabel(this, kInstruction, 20, 10, 480, 40);
  m_instruction->SetFontGroup("TouchPadTitle");
  m_instruction->SetText(" ");
  m_pageLabel = f->CreateLabel(this, kPageLabel, 560, 10, 140, 40);
  m_pageLabel->SetFontGroup("TouchPadTitle");
  m_pageLabel->SetText(" ");
  m_layer = new HExamModeTouchLayer(this, kLayer, 0, 85, kWidth, kHeight - kCommandHeight - 105);
  m_layer->BuildCells(0);
  const char* const commands[] = {"Save", "Save As#01", "Exam Preset", " ", "Exit"};
  for (int32_t i = 0; i < 5; ++i) {
    // The step of 150 and the offset of 5 are those of CellX(), so each command stands under a
    // grid column: command 2 and column 2 both start at x 305.
    auto* b = new HExModeNullTouchPadBtn(this, kFirstCommand + i, i * 150 + 5, kHeight - kCommandGap, 130, kCommandHeight);
    b->SetFontGroup("System");
    b->SetText(Translate(commands[i]));
    b->SetEnabled(false);
  }
}

void HExamModeTouchPresetWidget::SetLayout(HExamModeTouchLayout* layout) {
  if (!layout) return;
  // The layout stays its owner's and must outlive its use here. A null is ignored, so a layout
  // once set cannot be taken away through this call.
  m_layout = layout;
  Redraw();
}

void HExamModeTouchPresetWidget::RefreshSelection() {
  if (!m_layout) return;
  m_layer->SetCurrentCell(0);
  HExamModeTouchButton* marked = m_layer->MarkedCell();
  if (!marked || marked->ExamMode() != 0) m_layer->MarkExamMode(0);
}

// Brings the whole grid, the page buttons and the page label into line with the layout's current
// page. It is needed after a page turn and after exam modes were added, when single cells cannot
// simply be patched.
void HExamModeTouchPresetWidget::Redraw() {
  if (!m_layout) return;
  const int32_t page = m_layout->CurrentPage(), pages = m_layout->PageCount();
  const std::vector<HExamModeTouchButton*>& cells = m_layer->Cells();
  for (size_t i = 0; i < cells.size(); ++i) {
    HExamModeTouchButton* c = cells[i];
    c->HTouchPadBaseItem::SetPosition(c->column, c->row, 0);
    // The layout keeps the cells of the page it is on.
    c->SetExamMode(m_layout->GetExamMode(static_cast<int32_t>(i), page));
  }
  RefreshSelection();
  for (bool previous : {true, false}) {
    HTouchPresetPageButton* b = m_layer->PageButton(previous);
    // Pages count from 0. On page 0 of 3 only "Next" is shown and the label reads "Page(1/3)"; on
    // page 2 only "Prev Page" is shown. With a single page both are hidden.
    const bool shown = previous ? page > 0 : page < pages - 1;
    b->SetText(shown ? Translate(b->Caption()) : "");
    b->SetVisibleFlag(shown);
    if (shown && IsShown()) b->Show();
    if (!shown) b->Hide();
  }
  char text[64];
  std::snprintf(text, sizeof text, "%s(%d/%d)", Translate("Page"), page + 1, pages);
  m_pageLabel->SetText(text);
}

void HExamModeTouchPresetWidget::ShowInstruction(HLabel* label) {
  if (!label) return;
  const bool moving = m_layout && m_layout->HasSelection() && m_layer->CurrentCell();
  label->SetText(Translate(moving ? "Click an empty slot to move the selected button, or Click a button to swap."
                                  : "Click the button you want to adjust."));
}

// The first click only records the selection; the second exchanges the two places. An empty place
// takes part like any other, as the value -1, so moving to an empty cell is the same exchange as a
// swap.
void HExamModeTouchPresetWidget::MoveOrSwap(HExamModeTouchButton* cell) {
  const int32_t index = HExamModeTouchLayer::IndexOf(cell->row, cell->column);
  const int32_t page = m_layout->CurrentPage();
  if (!m_layout->HasSelection()) {
    m_layout->SetSelection(index, page);
    RefreshSelection();
    return;
  }
  int32_t selIndex = 0, selPage = 0;
  m_layout->GetSelection(selIndex, selPage);
  // Both places are read before either is written. With exam mode 7 selected at index 2 and an
  // empty cell clicked at index 5, index 5 gets 7 and index 2 gets -1.
  const int32_t clicked = m_layout->GetExamMode(index, page), selected = m_layout->GetExamMode(selIndex, selPage);
  m_layout->SetExamMode(index, page, selected);
  m_layout->SetExamMode(selIndex, selPage, clicked);
  cell->SetExamMode(selected);
  // The selection may have been made on another page. Its old place is then not on the screen, and
  // a cell of the same index here must not be changed.
  if (selPage == page)
    if (HExamModeTouchButton* other = m_layer->Cell(selIndex)) other->SetExamMode(clicked);
  m_layout->SetSelection(index, page);
  RefreshSelection();
  m_layout->ClearSelection();
  RefreshSelection();
}

void HExamModeTouchPresetWidget::Place(HExamModeTouchButton* cell) {
  // A selected exam mode goes before the waiting one, which stays waiting. The parent is told
  // which of the two happened: 1 for a move, 2 for a placement.
  if (m_layout->HasSelection()) {
    MoveOrSwap(cell);
    NotifyParentAsync2(MAIL_TOUCH_CELL_EMPTY_CLICKED, 1);
    return;
  }
  // An exam mode can stand in the arrangement once. A waiting one that is already held is not
  // placed a second time.
  if (m_waiting < 0 || m_layout->Holds(m_waiting)) return;
  const int32_t index = HExamModeTouchLayer::IndexOf(cell->row, cell->column), page = m_layout->CurrentPage();
  m_layout->SetExamMode(index, page, m_waiting);
  cell->SetExamMode(m_waiting);
  m_layout->SetSelection(index, page);
  RefreshSelection();
  m_layout->ClearSelection();
  RefreshSelection();
  // The waiting exam mode is used up, so the next click on an empty cell does not place it again.
  m_waiting = -1;
  NotifyParentAsync2(MAIL_TOUCH_CELL_EMPTY_CLICKED, 2);
}

void HExamModeTouchPresetWidget::Remove(HExamModeTouchButton* cell) {
  const int32_t index = HExamModeTouchLayer::IndexOf(cell->row, cell->column), page = m_layout->CurrentPage();
  // The layout decides what may go; a refusal leaves both the layout and the button untouched.
  if (!m_layout->CanRemove(index, page)) return;
  m_layout->Remove(index, page);
  cell->SetExamMode(HExamModeTouchButton::kEmpty);
  RefreshSelection();
  NotifyParentAsync2(MAIL_TOUCH_CELL_REMOVE, cell->ExamMode());
}

void HExamModeTouchPresetWidget::AddExamModes(const std::vector<int32_t>& ids) {
  if (!m_layout) return;
  bool added = false;
  for (int32_t id : ids) {
    // Checking against the layout inside the loop also passes over an id that is listed twice,
    // once its first copy is placed.
    if (m_layout->Holds(id)) continue;
    bool redraw = false;
    m_layout->PlaceAtFirstFree(id, redraw);
    added = true;
  }
  // One redraw at the end serves all the added exam modes, which is why the flag from each
  // placement is not looked at.
  if (added) Redraw();
}

void HExamModeTouchPresetWidget::PlaceWaiting() {
  if (!m_layout || m_waiting < 0) return;
  bool redraw = false;
  const int32_t index = m_layout->PlaceAtFirstFree(m_waiting, redraw);
  // When the exam mode went to another page, the index belongs to that page, so the grid is drawn
  // anew; otherwise one button is enough.
  if (redraw) {
    Redraw();
  } else if (HExamModeTouchButton* cell = m_layer->Cell(index)) {
    cell->SetExamMode(m_waiting);
    RefreshSelection();
  }
  m_waiting = -1;
}

// Looks at the cells on the screen, so it speaks for the current page and not for the whole
// arrangement.
bool HExamModeTouchPresetWidget::AllEmpty() const {
  const auto& cells = m_layer->Cells();
  return std::all_of(cells.begin(), cells.end(), [](const HExamModeTouchButton* c) { return c->IsEmpty(); });
}

bool HExamModeTouchPresetWidget::AllFilled() const {
  const auto& cells = m_layer->Cells();
  return std::none_of(cells.begin(), cells.end(), [](const HExamModeTouchButton* c) { return c->IsEmpty(); });
}

void HExamModeTouchPresetWidget::OnChildNotify(HChildMessage& m) {
  // The data is a cell only in the three cell notices. For a page turn it is the direction, 0 or
  // 1, so the pointer must not be used outside the cell cases.
  auto* cell = reinterpret_cast<HExamModeTouchButton*>(m.data);
  switch (m.mailId) {
    case MAIL_TOUCH_CELL_SELECTED:
      if (!m_layout) return;
      if (cell) {
        MoveOrSwap(cell);
        NotifyParentAsync2(MAIL_TOUCH_CELL_SELECTED, 1);
      } else {
        m_layout->ClearSelection();
        m_layer->SetCurrentCell(0);
        NotifyParentAsync2(MAIL_TOUCH_CELL_SELECTED, 0);
      }
      return;
    case MAIL_TOUCH_CELL_EMPTY_CLICKED:
      if (m_layout && cell) Place(cell);
      return;
    case MAIL_TOUCH_CELL_REMOVE:
      if (m_layout && cell) Remove(cell);
      return;
    case MAIL_TOUCH_PAGE_TURN:
      // The grid is redrawn, and the parent told, only if the layout really turned; at the first
      // or last page TurnPage() returns false.
      if (m_layout && m_layout->TurnPage(m.data != 0)) {
        Redraw();
        NotifyParentAsync2(MAIL_TOUCH_PAGE_TURNED, m.data);
      }
      return;
    default: HWidget::OnChildNotify(m); return;
  }
}
