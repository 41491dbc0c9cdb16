/*
 * Builds labels, buttons and list rows from tables, and runs the shared behaviour of a page that
 * picks items from one list into another. Mails from the child controls reach OnChildMail, which
 * turns a button's id into an action through the table filled by SetControls. The actions edit
 * m_selected and m_modified, then have the derived page redraw through FillSelected. Row numbers
 * of the selected list serve as indexes into m_selected, so the two must stay in step. SetControls
 * and the widgets have to be in place before mails are handled.
 */
#include "zivudid/application/preset/HPresetPageParts.h"

#include <algorithm>
#include <cstring>

#include "zivudid/application/preset/HExamModeConfigLib.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/presetframework/HDataServerBase.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/widgets/HAbstractItemView.h"
#include "zivudid/framework/widgets/HComboBox.h"

#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace HPresetPageParts {

// The labels share the object id 0, so unlike the buttons they cannot be told apart by id later.
void MakeLabels(HGraphObject* page, const std::vector<Label>& labels) {
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  for (const Label& l : labels) f->CreateLabel(page, 0, l.x, l.y, l.width, 23)->SetText(Translate(l.text));
}

// Adds to the map without clearing it, so several tables can feed one map; an id that occurs twice
// ends up pointing to the later button.
void MakeButtons(HGraphObject* page, const std::vector<ButtonSpec>& buttons, std::map<int32_t, HButton*>& out) {
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  for (const ButtonSpec& b : buttons) {
    HButton* button = f->CreateButton(page, b.id, b.x, b.y, b.width, b.height);
    button->SetText(Translate(b.text));
    out[b.id] = button;
  }
}

// An id missing from the map is passed over, so a caller may name a button that its page does not
// have.
void EnableButton(const std::map<int32_t, HButton*>& buttons, int32_t id, bool on) {
  if (auto it = buttons.find(id); it != buttons.end()) it->second->SetEnabled(on);
}

// Replaces all rows. A selectRow outside the new rows selects nothing: with three rows, 2 picks
// the last one, while 3 and the default -1 pick none.
void FillList(HListView* list, const std::vector<Row>& rows, int32_t selectRow) {
  list->DeleteAllItems();
  for (const Row& r : rows) {
    // These pointers borrow the strings held in r, so they must not be used after rows has gone.
    std::vector<const char*> texts;
    for (const std::string& t : r.texts) texts.push_back(t.c_str());
    auto* row = new HListItem(static_cast<int32_t>(texts.size()), texts.data());
    row->SetOwner(list);
    // The id travels with the row; PickedRows reads it back from here, so callers need not map row
    // numbers to items.
    row->SetUserData(r.id);
    list->InsertItem(row, -1);
  }
  if (selectRow >= 0 && selectRow < list->GetItemCount()) list->SetItemSelected(selectRow, true);
  list->Refresh(0);
}

// The ids come in row order, which is also the order in which AddItems appends them. With nothing
// picked and all false the result is empty.
std::vector<int32_t> PickedRows(HListView* list, bool all) {
  std::vector<int32_t> ids;
  for (int32_t i = 0; i < list->GetItemCount(); ++i)
    if (all || list->GetItem(i)->IsSelected()) ids.push_back(static_cast<int32_t>(list->GetItem(i)->GetUserData()));
  return ids;
}

}  // namespace HPresetPageParts

HListPresetPage::HListPresetPage(HObject* parent, int32_t objectId, int32_t x, int32_t y)
    : HPanelCtrl(parent, objectId, x, y, HPresetPageParts::kPageWidth, HPresetPageParts::kPageHeight) {
  CreateChildMailQueue(32);
}

// Gives -1 while no exam mode is open, which is the state before the first selection, or when the
// index lies beyond the list.
int32_t HListPresetPage::CurrentExamMode() const {
  return m_examIndex >= 0 && m_examIndex < static_cast<int32_t>(m_examModes.size()) ? m_examModes[m_examIndex] : -1;
}

HButton* HListPresetPage::Button(int32_t id) const {
  auto it = m_buttons.find(id);
  return it == m_buttons.end() ? nullptr : it->second;
}

// The combos and lists are left out of the action table because OnChildMail tests their ids before
// it looks for a button.
void HListPresetPage::SetControls(const Controls& c) {
  m_controls = c;
  m_actions = {{c.addOne, kAddOne},  {c.addAll, kAddAllItems}, {c.removeOne, kRemoveOne}, {c.removeAll, kRemoveAllItems},
               {c.moveUp, kUp},      {c.moveDown, kDown},       {c.apply, kApplyChanges}};
}

// Ids, names and combo rows are appended in step, so a combo index is also an index into
// m_examModes and m_examNames. Nothing is cleared first: a second call would append the modes
// again.
void HListPresetPage::LoadExamModes(int32_t examMode) {
  ExamModeConfigLib library;
  SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_COPY_LIBRARY, 0, reinterpret_cast<intptr_t>(&library));
  // While this is set, OnChildMail drops what the combo sends, so no exam mode is opened from a
  // half-filled list.
  m_filling = true;
  for (const ExamModeRecord* r : library.modes) {
    m_examModes.push_back(r->id);
    // The user's name wins over the short name. strnlen bounds the read, since a name that fills
    // the whole field may have no terminator.
    m_examNames.push_back(r->userName[0] ? std::string(r->userName, strnlen(r->userName, sizeof r->userName))
                                         : std::string(r->shortName ? r->shortName : ""));
    m_examCombo->InsertItem(m_examNames.back().c_str(), -1, r->id, nullptr, 0);
  }
  m_filling = false;
  auto at = std::find(m_examModes.begin(), m_examModes.end(), examMode);
  // With ids 5, 9 and 12, asking for 9 opens index 1 and asking for 7 opens index 0. An empty
  // library also passes 0, so SelectExamMode must cope with an index that has no mode.
  SelectExamMode(at == m_examModes.end() ? 0 : static_cast<int32_t>(at - m_examModes.begin()));
}

// Items already chosen are skipped by id, so m_selected gains no duplicates here and the page
// counts as changed only when something was really added.
void HListPresetPage::AddItems(bool all) {
  const int32_t firstPicked = m_availableList->GetFirstSelectedIndex();
  for (int32_t id : HPresetPageParts::PickedRows(m_availableList, all))
    if (std::find(m_selected.begin(), m_selected.end(), id) == m_selected.end()) {
      m_selected.push_back(id);
      m_modified = true;
    }
  // The pick moves on to the next row, to add one after the other.
  if (!all && firstPicked >= 0 && firstPicked + 1 < m_availableList->GetItemCount()) {
    m_availableList->SelectAllItems(false);
    m_availableList->SetItemSelected(firstPicked + 1, true);
  }
  FillSelected(-1);
}

bool HListPresetPage::RestoreFactory(int32_t proxyId, int32_t restoreMail, const char* question) {
  const auto exam = static_cast<uint16_t>(CurrentExamMode());
  if (!FindObjectById(proxyId) || !SendMail(proxyId, MAIL_PRESET_HAS_FACTORY, exam, 0)) {
    ShowMessageBoxUi(Translate("No Factory Data!"), Translate("Confirm"));
    return false;
  }
  if (!ShowConfirmBoxUi(Translate(question), Translate("Confirm"), Translate("OK"), Translate("Cancel"))) return false;
  if (!SendMail(EXAM_MODE_MANAGER_ID, restoreMail, exam, 0)) return false;
  // Remembered because opening the exam mode again may reset the library combo. Without a library
  // combo it stays -1, which also keeps the code below from using the null pointer.
  const int32_t pick = m_libraryCombo ? m_libraryCombo->GetCurSel() : -1;
  // Cleared before the reload so that the exam mode is opened anew without pending edits; it is
  // set again at the end.
  m_modified = false;
  SelectExamMode(m_examIndex);
  if (pick >= 0 && pick < m_libraryCombo->GetCount()) {
    m_libraryCombo->SetCurSel(static_cast<int16_t>(pick));
    FillAvailable();
  }
  // What came back still has to be applied.
  m_modified = true;
  return true;
}

// Moves one row even when several are selected: the topmost one going up, the bottommost one going
// down.
void HListPresetPage::MoveItem(int32_t step) {
  const std::vector<int32_t> rows = [&] {
    std::vector<int32_t> r;
    for (int32_t i = 0; i < m_selectedList->GetItemCount(); ++i)
      if (m_selectedList->GetItem(i)->IsSelected()) r.push_back(i);
    return r;
  }();
  if (rows.empty()) return;
  // With rows 2 and 4 selected, a step of -1 exchanges items 2 and 1, and a step of 1 exchanges
  // items 4 and 5. If the list holds just five items, 5 is out of range and nothing changes.
  const int32_t from = step < 0 ? rows.front() : rows.back(), to = from + step;
  if (to < 0 || to >= static_cast<int32_t>(m_selected.size())) return;
  std::swap(m_selected[static_cast<size_t>(from)], m_selected[static_cast<size_t>(to)]);
  m_modified = true;
  // The selection follows the moved item, so repeated clicks carry it further.
  FillSelected(to);
}

void HListPresetPage::OnChildMail(HChildMessage& record) {
  if (m_filling) return;
  const int32_t id = record.senderId;
  if (id == m_controls.examCombo || id == m_controls.libraryCombo) {
    // Other combo mails end here and are not passed to the base class.
    if (record.mailId != COMBO_MAIL_CHOSEN) return;
    if (id == m_controls.examCombo)
      SelectExamMode(m_examCombo->GetCurSel());
    else
      FillAvailable();
    return;
  }
  if (id == m_controls.availableList || id == m_controls.selectedList) {
    // A double click moves the row across.
    if (record.mailId == IV_ACTIVATED) {
      if (id == m_controls.availableList)
        AddItems(false);
      else
        RemoveItems(false);
    }
    // Runs for whatever the lists send, since a changed selection can change which buttons apply.
    UpdateButtons();
    return;
  }
  if (record.mailId != WN_CLICK || !Button(id)) {
    HPanelCtrl::OnChildMail(record);
    return;
  }
  auto action = m_actions.find(id);
  if (action == m_actions.end()) {
    OnOtherClick(id);
    return;
  }
  switch (action->second) {
    case kAddOne: AddItems(false); return;
    case kAddAllItems: AddItems(true); return;
    case kRemoveOne: RemoveItems(false); return;
    case kRemoveAllItems: RemoveItems(true); return;
    case kUp: MoveItem(-1); return;
    case kDown: MoveItem(1); return;
    case kApplyChanges: Save(); return;
  }
}
