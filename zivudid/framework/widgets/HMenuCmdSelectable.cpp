/*
 * Runs one function out of a list and remembers which one. SelectIndex is where a choice takes
 * effect: it stores the index, re-reads the enabled state and fetches the name shown at the right.
 * A release on that name or the arrow toggles the drop-down list, and a release elsewhere goes on
 * to the base command row. A row picked in the list comes back as child mail, which closes the
 * list, selects and executes, in that order.
 */
#include "zivudid/framework/widgets/HMenuCmdSelectable.h"

#include "src/kernel/HInputQueues.h"
#include "src/kernel/HObject.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HAbstractItemView.h"
#include "zivudid/framework/widgets/HBaseDialog.h"
#include "zivudid/framework/widgets/HDateTimeCtrl.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HMenuResManager.h"

// A names list whose length differs from functionIds is dropped whole: three functions with two
// names leave m_names empty, and OpenList then shows the catalogue names.
HMenuCmdSelectableItem::HMenuCmdSelectableItem(HObject* parent, int32_t id, const std::vector<int32_t>& functionIds,
                                               int32_t groupId, const std::vector<std::string>& names,
                                               int32_t listStyle)
    : HMenuCmdItem(parent, id, groupId),
      m_ids(functionIds),
      m_names(names.size() == functionIds.size() ? names : std::vector<std::string>()),
      m_groupId(groupId),
      m_arrow(new HMenuMark(this, HMenuMark::DOWN_ARROW, 0, 0, kDropArrowSide, kDropArrowSide)),
      m_listStyle(listStyle) {
  CreateChildMailQueue(32);
  // While the base constructor runs, virtual calls don't reach this class, so width and enabled
  // state are applied again now that the arrow exists to be placed and coloured.
  SetWidth(GetWidth());
  SetEnabled(!IsDisabled());
  // The first function is the choice until another is made.
  SelectIndex(0);
}

int32_t HMenuCmdSelectableItem::GetPreferredWidth() {
  return HMenuCmdItem::GetPreferredWidth() + DropDownAreaWidth(*this, m_selectionText.c_str());
}

void HMenuCmdSelectableItem::SetWidth(int32_t w) {
  HMenuCmdItem::SetWidth(w);
  if (m_arrow) m_arrow->MoveTo(w - GetBorderWidth() - kDropArrowSide, (GetHeight() - kDropArrowSide) / 2);
}

// The base goes first because the arrow's colour is taken from the draw state that results.
void HMenuCmdSelectableItem::SetEnabled(bool on) {
  HMenuCmdItem::SetEnabled(on);
  if (m_arrow) m_arrow->SetColour(MenuMarkColour(GetDrawState(), GetStyle()));
}

void HMenuCmdSelectableItem::SelectIndex(int32_t index) {
  // An unchanged or out-of-range index leaves everything as it was, so m_selection is either -1 or
  // a valid index into m_ids.
  if (index == m_selection || index < 0 || index >= static_cast<int32_t>(m_ids.size())) return;
  m_selection = index;
  SetEnabled(!GetFuncItemCatalog().IsItemMasked(GetFunctionId()));
  HFuncItem function;
  GetFuncItemCatalog().Find(function, m_ids[static_cast<size_t>(index)]);
  m_selectionText = Translate(function.name.c_str());
  Invalidate();
}

void HMenuCmdSelectableItem::Execute(int32_t arg) {
  if (m_selection >= 0) PostUiInput(m_ids[static_cast<size_t>(m_selection)], 2, 0);
  // The menu resources keep the choice for the next time the row is built.
  PublishMail(MENU_RES_SELECTION_CHOSEN, static_cast<uint16_t>(m_selection), m_groupId);
  // Skips HMenuCmdItem's Execute, which would run the row's own group function besides the chosen
  // one.
  HMenuItemElem::Execute(arg);
}

void HMenuCmdSelectableItem::OpenList() {
  m_list.Close();
  std::vector<std::string> rows = m_names;
  if (rows.empty()) {
    for (int32_t id : m_ids) {
      HFuncItem function;
      GetFuncItemCatalog().Find(function, id);
      rows.push_back(function.name);
    }
  }
  m_list.Open(*this, rows, m_selection, 0, 2);
  // Subscribed only while a list is open; CloseList and the gone mail each undo it.
  if (m_list.IsOpen()) SubscribeMail(DLG_MAIL_SHOWN, ANY_SENDER);
}

void HMenuCmdSelectableItem::CloseList() {
  if (!m_list.IsOpen()) return;
  m_list.Close();
  UnsubscribeMail(DLG_MAIL_SHOWN, ANY_SENDER);
}

void HMenuCmdSelectableItem::GetOccupiedRegion(HRegion& region) {
  HMenuCmdItem::GetOccupiedRegion(region);
  m_list.AddToRegion(region);
}

void HMenuCmdSelectableItem::OnMail(HMessage& record) {
  switch (record.mailId) {
    case DLG_MAIL_SHOWN: CloseList(); return;
    case MENU_MAIL_SUBMENU_GONE:
      // The list went away by itself, so CloseList would find nothing open and the subscription
      // has to end here.
      if (m_list.Forget(record.data)) {
        UnsubscribeMail(DLG_MAIL_SHOWN, ANY_SENDER);
        return;
      }
      break;
    default: break;
  }
  HMenuCmdItem::OnMail(record);
}

void HMenuCmdSelectableItem::OnChildMail(HChildMessage& record) {
  switch (record.mailId) {
    case IV_CURRENT_ROW: {
      const auto row = static_cast<int32_t>(record.data);
      // With three functions, rows 0 to 2 are taken; row 3 is ignored and the list stays open.
      if (row < 0 || row >= static_cast<int32_t>(m_ids.size())) return;
      CloseList();
      SelectIndex(row);
      // Runs even when the picked row was already the choice and SelectIndex changed nothing.
      Execute(0);
      return;
    }
    case IV_CLICK_ON_NOTHING: CloseList(); return;
    case CLOCK_MAIL_IMAGING_TIME: m_listIndex = static_cast<int32_t>(record.data); return;
    default: HMenuCmdItem::OnChildMail(record);
  }
}

bool HMenuCmdSelectableItem::ReleasedOnArrow() {
  if (!PointerInDropDownArea(*this, m_selectionText.c_str())) return false;
  // A press that began here toggles the list. One that began elsewhere was
  // the open list's outside press, which closed it already: it runs nothing.
  if (!IsPressed()) return true;
  if (m_list.IsOpen()) {
    CloseList();
  } else {
    OpenList();
  }
  return true;
}

void HMenuCmdSelectableItem::OnLButtonUp(HMessage& mail) {
  // Asked before the base handler, because the answer depends on IsPressed and the release ends
  // the press.
  if (ReleasedOnArrow()) {
    // Only the press look ends: the arrow runs no function.
    HMenuItemElem::OnLButtonUp(mail);
    return;
  }
  HMenuCmdItem::OnLButtonUp(mail);
}

void HMenuCmdSelectableItem::OnPointerUp(HMessage& mail) {
  if (ReleasedOnArrow()) {
    HMenuItemElem::OnPointerUp(mail);
    return;
  }
  HMenuCmdItem::OnPointerUp(mail);
}
