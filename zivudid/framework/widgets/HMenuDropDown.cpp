/*
 * Finds the part of a menu row that opens its value list, and builds, places and ends that list.
 * PointerInDropDownArea tests the pointer against the width from DropDownAreaWidth. Open creates a
 * popup frame holding a list view, and m_frame alone then tells whether the list is open. It ends
 * through Close, which deletes the frame, or through Forget, when the frame has already gone.
 */
#include "zivudid/framework/widgets/HMenuDropDown.h"

#include <algorithm>

#include "src/kernel/HObject.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HScreen.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HMenu.h"
#include "zivudid/framework/widgets/HScrollView.h"

// The chosen text is cut to the room left beside the caption; the arrow and its gap are added
// uncut. With 90 pixels of text and 60 of room the answer is 60 + 2 + 16 = 78. Negative room
// counts as 0, so the result is at least 18.
int32_t DropDownAreaWidth(HMenuElement& row, const char* choice) {
  const int32_t indent = Layout("MUF_Menu_Caption_Indent");
  const int32_t chosen = Layout("MUF_Menu_TitleComboBox_Interval") + HWidget::TextWidth(row.GetFont(), choice);
  // The caption keeps room for itself and an ellipsis.
  const int32_t room = row.GetWidth() - 2 * row.GetBorderWidth() - (kDropArrowSpace + kDropArrowSide) - indent -
                       (row.HasSignColumn() ? Layout("MUF_MENU_SIGN_WIDTH") : 0) -
                       (HWidget::TextWidth(row.GetFont(), "...") + (row.GetText() ? HWidget::TextWidth(row.GetFont(), row.GetText()) : 0));
  return std::max(0, std::min(chosen, room)) + kDropArrowSpace + kDropArrowSide;
}

bool PointerInDropDownArea(HMenuElement& row, const char* choice) {
  int16_t x = 0, y = 0;
  int32_t cursorWidth = 0, cursorHeight = 0;
  row.GetMouseInfo(x, y, cursorWidth, cursorHeight);
  const int32_t b = row.GetBorderWidth();
  const int32_t right = row.GetX() + row.GetWidth() - b;
  return x >= right - DropDownAreaWidth(row, choice) && x < right && y >= row.GetY() + b &&
         y < row.GetY() + row.GetHeight() - b;
}

HMenuDropDown::HMenuDropDown(HObject* owner) : m_owner(owner), m_ownerId(AllocateDynamicObjectId()) {
  RegisterDynamicObject(m_ownerId, owner);
}

// The owner is going: its id goes first so that the list's end reaches
// nobody half destroyed.
HMenuDropDown::~HMenuDropDown() {
  ReleaseDynamicObjectId(m_ownerId, m_owner);
  Close();
}

void HMenuDropDown::Open(const HGraphObject& row, const std::vector<std::string>& rows, int32_t selection,
                         int32_t minWidth, int32_t extra) {
  // The old list goes first, so a call with no rows or no topmost layer leaves the drop-down
  // closed.
  Close();
  HGraphObject* layer = GetTopmostGraphObject();
  if (rows.empty() || !layer) return;
  const int32_t height = static_cast<int32_t>(rows.size()) * Layout("MUF_DefaultListItemHeight") + 2;
  m_frame = new HPopupScrollView(layer, -1, 0, 0, 1, height);
  m_list = new HPopupListview(m_frame->GetViewPort(), -2, 0, 0, 1, height, nullptr);
  m_frame->SetOwnerId(m_ownerId);
  m_frame->GetViewPort()->SetView(m_list);
  m_frame->SetHScrollBarMode(0);
  m_frame->SetVScrollBarMode(2);
  m_list->EnableToolTip(false);
  m_list->SetHotHighlight(true);
  for (const std::string& text : rows) m_list->InsertItem(new HListItem(text.c_str()), -1);
  // The width can be settled only once the rows are in, because frame and list start one pixel
  // wide.
  const int32_t width =
      std::min(std::max(m_list->GetContentWidth() + 2 * m_list->GetListBorder() + extra, minWidth), kScreenWidth);
  m_frame->SetWidth(width);
  m_frame->GetViewPort()->SetWidth(width);
  const int16_t column[] = {static_cast<int16_t>(width)};
  m_list->SetColumnWidths(1, column);
  // It ends where the row ends, and opens above the row where below would
  // pass the screen's bottom.
  const int32_t x = std::max(0, std::min(row.GetX() + row.GetWidth(), kScreenWidth) - width);
  int32_t y = row.GetY() + row.GetHeight();
  if (y + height > kScreenHeight - 1) y = std::max(0, row.GetY() - height - 1);
  m_frame->MoveBy(x - m_frame->GetX(), y - m_frame->GetY());
  if (selection >= 0 && selection < static_cast<int32_t>(rows.size())) {
    m_list->SetItemSelected(selection, true);
    m_list->SetCurSel(selection, false);
  }
  m_list->Refresh(-1);
  m_frame->Show();
}

void HMenuDropDown::Close() {
  // Both members are cleared before the delete, so a mail sent while the frame is being destroyed
  // finds the list closed and Forget answers false.
  HPopupScrollView* frame = m_frame;
  m_frame = nullptr;
  m_list = nullptr;
  delete frame;
}

bool HMenuDropDown::Forget(intptr_t frame) {
  // The mail's value is only compared as an address and never followed, since that frame may
  // already be destroyed. Nothing is deleted here for the same reason.
  if (!m_frame || reinterpret_cast<HPopupScrollView*>(frame) != m_frame) return false;
  m_frame = nullptr;
  m_list = nullptr;
  return true;
}

void HMenuDropDown::AddToRegion(HRegion& region) const {
  if (m_frame) region.UnionWith(m_frame->GetRect());
}
