/*
 * Turns the cells of a touch page into specs, and each spec into the widget its cell type calls
 * for. BuildTouchPadPage filters the cells and gives every kept one its column, row, page and
 * library index; CreateButton later works out the rectangle from these and binds the new widget to
 * its touch function. The function item is looked up again on each Item call, so a spec whose
 * library index was not set searches with index 0.
 */
#include "zivudid/component/imaging/views/HImgParamTouchPadSpec.h"

#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HTouchPadButton.h"
#include "zivudid/framework/widgets/HTouchPadGroups.h"

namespace {

constexpr int32_t kPageColumns = 5, kPageRows = 5;
constexpr int32_t kCellPitchX = 157, kCellPitchY = 100, kCellLeft = 6, kCellTop = 10;
constexpr int32_t kBottomPitchX = 158, kBottomLeft = 10, kBottomWidth = 140, kBottomHeight = 90;

// Classes 0 to 2 pick a width, so class 2 gives 206; a class outside the table gives a size of 0
// by 0 instead of an out-of-range read.
void SizeOfClass(int32_t sizeClass, int32_t& width, int32_t& height) {
  static constexpr int32_t kWidths[] = {146, 156, 206};
  const bool known = sizeClass >= 0 && sizeClass <= 2;
  width = known ? kWidths[sizeClass] : 0;
  height = known ? TOUCHPAD_BUTTON_HEIGHT : 0;
}

// A button of a stepping kind, not yet bound; none for other kinds.
HParamTouchPadButton* MakeSteppingButton(int32_t type, HObject* parent, int32_t x, int32_t y, int32_t w, int32_t h) {
  switch (type) {
    case TOUCH_CELL_CYCLE: return new HCycleTouchPadButton(parent, 0, x, y, w, h);
    case TOUCH_CELL_BOTH_SIDES: return new HBothsideTouchPadButton(parent, 0, x, y, w, h);
    case TOUCH_CELL_ON_OFF: return new HBoolTouchPadButton(parent, 0, x, y, w, h);
    default: return nullptr;
  }
}

void BindTo(HParamTouchPadButton* button, int32_t funcId, const HTouchFuncItem* item) {
  // Without an item the button keeps the given function id, takes the item's own target and has no
  // converter. RefreshItem must stay last, because the button reads its item by means of the three
  // values set before it.
  button->SetFuncId(item ? item->funcId : funcId);
  button->SetTargetId(item ? item->senderFilter : TOUCHPAD_TARGET_OF_ITEM);
  button->SetConverter(item ? item->converter : nullptr);
  button->RefreshItem();
}

}  // namespace

const HTouchFuncItem* HImgParamTouchPadSpec::Item() const {
  return HMultiFuncLib::Instance().FindTouchItem(m_cell.funcId, m_libraryIndex);
}

void HImgParamTouchPadSpec::Bind(HParamTouchPadButton* button) const {
  if (button) BindTo(button, m_cell.funcId, Item());
}

HWidget* HImgParamTouchPadSpec::CreateButton(HObject* parent) {
  const HTouchFuncItem* item = Item();
  int32_t w = 0, h = 0;
  SizeOfClass(m_cell.sizeClass, w, h);
  // Column 2, row 1 gives x = 2 * 157 + 6 = 320 and y = 1 * 100 + 10 = 110.
  int32_t x = m_column * kCellPitchX + kCellLeft, y = m_row * kCellPitchY + kCellTop;
  if (m_cell.IsBottomRowType()) {
    const auto* area = dynamic_cast<HWidget*>(parent);
    x = m_column * kBottomPitchX + kBottomLeft;
    // Bottom-row cells hang from the parent's lower edge whatever their row: a parent 600 high
    // gives y = 510. A parent that is no widget counts as height 0.
    y = (area ? area->GetHeight() : 0) - kBottomHeight;
    w = kBottomWidth;
    h = kBottomHeight;
  }
  switch (m_cell.type) {
    case TOUCH_CELL_COMMAND: {
      auto* b = new HCmdTouchPadButton(parent, 0, x, y, w, h);
      b->SetFuncId(m_cell.funcId);
      b->RefreshItem();
      return b;
    }
    case TOUCH_CELL_CYCLE:
    case TOUCH_CELL_BOTH_SIDES:
    case TOUCH_CELL_ON_OFF: {
      HParamTouchPadButton* b = MakeSteppingButton(m_cell.type, parent, x, y, w, h);
      Bind(b);
      return b;
    }
    case TOUCH_CELL_ON_OFF_UP_DOWN: {
      auto* b = new HBoolUDTouchPadButton(parent, 0, x, y, w, h);
      Bind(b);
      b->SetUpDown(m_cell.funcId != IMG_TOUCH_PLAIN_UP_DOWN);
      return b;
    }
    case TOUCH_CELL_CHOOSE_ONE: {
      auto* b = new HNChoose1Button(parent, 0, x, y, w, h);
      // Bind is not used here because it refreshes at once, before any option could be added; the
      // fallbacks for a missing item are the same as in BindTo.
      b->SetFuncId(m_cell.funcId);
      b->SetTargetId(item ? item->senderFilter : TOUCHPAD_TARGET_OF_ITEM);
      b->SetConverter(item ? item->converter : nullptr);
      // Options first, so that the value shown is the one read next.
      for (intptr_t v : QueryTouchPadValues(m_cell.funcId)) b->AddOption(v);
      b->RefreshItem();
      b->SetPositionCalculator(new HNChoose1GroupPosiCal_XY);
      return b;
    }
    case TOUCH_CELL_SELECTABLE: {
      // The group itself starts with no size; w and h go to the buttons made inside it.
      auto* group = new HSelectableButtonGroup(parent, 0, x - 1, y - 1, 0, 0);
      BuildSelectableGroup(group, w, h);
      return group;
    }
    case TOUCH_CELL_GROUP: {
      auto* group = new HGroupTouchPadButton(parent, 0, x, y, w, h, 5);
      BuildGroup(group);
      return group;
    }
    case TOUCH_CELL_PROGRESS:
    case TOUCH_CELL_SCALE: {
      HProgressTouchPadButton* b = m_cell.type == TOUCH_CELL_PROGRESS
                                       ? new HProgressTouchPadButton(parent, 0, x, y, w, h)
                                       : new HScaleTouchPadButton(parent, 0, x, y, w, h);
      // Only the progress kind takes its range flag from the item, and it gets it before Bind
      // refreshes the button.
      if (m_cell.type == TOUCH_CELL_PROGRESS && item) b->SetHasRange(item->showPosition);
      Bind(b);
      return b;
    }
    case TOUCH_CELL_EMPTY_BOTTOM:
      return new HNullBottomButton(parent, 0, x, y, w, h);
    case TOUCH_CELL_PAGING: {
      // The id chosen here and the setup call below depend on the same page test, so change them
      // together.
      auto* b = new HNextTouchPadButton(parent, m_page == 0 ? TOUCHPAD_NEXT_ID : TOUCHPAD_PREV_ID, x, y, w, h);
      if (m_page == 0)
        SetupNextButton(b);
      else
        SetupPrevButton(b);
      return b;
    }
    default:
      return nullptr;
  }
}

void HImgParamTouchPadSpec::BuildSelectableGroup(HSelectableButtonGroup* group, int32_t width, int32_t height) const {
  const HTouchFuncItem* item = Item();
  group->SetGrid(m_cell.spanY, m_cell.spanX);
  std::vector<HSelectableTouchPadButton*> buttons;
  const std::vector<intptr_t> values = QueryTouchPadValues(m_cell.funcId);
  for (size_t i = 0; i < values.size(); ++i) {
    // Ids start one above the base, so the third value gets base + 3. The buttons sit at 0, 0
    // until LayoutChildren is given the whole list.
    auto* b = new HSelectableTouchPadButton(group, TOUCHPAD_CHILD_ID_BASE + static_cast<int32_t>(i) + 1, 0, 0, width,
                                            height);
    // All buttons of the group share one function; the value set next is what tells them apart.
    BindTo(b, m_cell.funcId, item);
    b->SetValue(values[i]);
    buttons.push_back(b);
  }
  group->LayoutChildren(buttons);
}

void HImgParamTouchPadSpec::BuildGroup(HGroupTouchPadButton* group) const {
  // This comes before the item check, so a cell whose item is not a group still gets its
  // direction, but no text and no children.
  group->ChooseDirection(m_column, m_row, kPageColumns, kPageRows, m_cell.sizeClass == 2);
  const auto* groupItem = dynamic_cast<const HTouchGroupFuncItem*>(Item());
  if (!groupItem) return;
  group->SetText(Translate(groupItem->name.c_str()));
  for (int32_t i = 0; i < groupItem->GetChildCount(); ++i) {
    const HTouchFuncItem* child = groupItem->GetChild(i);
    if (child->type == TOUCH_CELL_COMMAND) {
      // Children are made without a parent or a place and are then handed to the group.
      group->AddChild(new HCmdTouchPadButton(child->funcId, nullptr, 0, 0));
      continue;
    }
    HParamTouchPadButton* b =
        MakeSteppingButton(child->type, nullptr, 0, 0, TOUCHPAD_BUTTON_WIDTH, TOUCHPAD_BUTTON_HEIGHT);
    if (!b) continue;  // other kinds have no place in a group
    BindTo(b, child->funcId, child);
    group->AddChild(b);
  }
}

std::vector<HImgParamTouchPadSpec> BuildTouchPadPage(const std::vector<HTouchPresetInfo>& cells, int32_t page,
                                                     int32_t libraryIndex) {
  std::vector<HImgParamTouchPadSpec> specs;
  const HMultiFuncLib& lib = HMultiFuncLib::Instance();
  // Cells after the 25th are ignored.
  for (size_t i = 0; i < cells.size() && i < static_cast<size_t>(kPageColumns * kPageRows); ++i) {
    const HTouchPresetInfo& cell = cells[i];
    const bool needsNoFunction = cell.type == TOUCH_CELL_EMPTY_BOTTOM || cell.type == TOUCH_CELL_PAGING;
    // A dropped cell leaves a gap, because the place comes from the cell's index and not from the
    // number of specs kept: index 7 is column 2, row 1 even if earlier cells were dropped.
    if (!needsNoFunction && !lib.FindTouchItem(cell.funcId, libraryIndex)) continue;
    HImgParamTouchPadSpec spec(cell);
    spec.Init(static_cast<int32_t>(i) % kPageColumns, static_cast<int32_t>(i) / kPageColumns, page);
    spec.SetLibraryIndex(libraryIndex);
    specs.push_back(spec);
  }
  return specs;
}
