/*
 * Runs the OB setup pages: a page builds the data for its category, asks its layout function for a
 * panel, and fills that panel with the items and the selected item's authors. Clicks and row
 * changes reach the page first and mostly pass on to the panel, which changes the data and redraws
 * the authors. Formula and table editors open from mails the page receives, not straight from the
 * buttons. Edits gather in the data until a commit, run when the page hides, hands over the
 * display options and then the data. The edit flag is shared by the panels, and reading it clears
 * it.
 */
#include "zivudid/application/preset/application/meas/HOBInfoPresetPage.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "zivudid/application/preset/application/meas/HAddNewObFormulaDlg.h"
#include "zivudid/application/preset/application/meas/HAddOBTableDlg.h"
#include "zivudid/application/preset/application/meas/HEditObFormulaDlg.h"
#include "zivudid/application/preset/application/meas/HObFormulaFile.h"
#include "zivudid/component/measure/model/HGACalculator.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/model/HObMeasStudyDef.h"
#include "zivudid/component/measure/presets/HObFormulaHelpers.h"
#include "zivudid/component/measure/presets/obtable/HObFormulaNameCheckers.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HAbstractItemView.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"

namespace {
constexpr int32_t kConfigPage = kObFormulaConfigPageId;
// Where the creation and formula dialogs open, and the table editors.
constexpr int32_t kDialogX = 324, kDialogY = 114;
constexpr int32_t kTableX = 269, kTableY = 71;

// Shared by every panel: an edit since the last question.
bool g_modified = false;
// The items list's usable width, taken from the first panel that sets up
// its columns.
int32_t g_itemsWidth = -1;

// Serves both to read and to write an option: a getter mail passes 0 as data and uses the returned
// value, a setter mail passes the new value and ignores the answer. The temporary object is there
// because a free function has no sender of its own.
intptr_t AskPage(int32_t mail, uint16_t param, intptr_t data) {
  HObject sender;
  return sender.SendMail(kConfigPage, mail, param, data);
}

// Prefers the definition's label and falls back to its name. An empty string stands for a missing
// pool, a missing definition or a definition with neither text, and FillItems leaves such an item
// out.
std::string ItemLabel(int32_t item) {
  HMeasPoolDefEx* pool = HMeasPoolDefEx::GetInstance();
  const HBaseMeasItemDefEx* def = pool ? pool->FindItemDef(ConvertToNewMeasId(item)) : nullptr;
  if (!def) return {};
  const char* label = def->GetLabel() ? def->GetLabel() : def->GetName();
  return label ? ShownMeasName(Translate(label)) : std::string();
}
}  // namespace

// ------------------------------------------------------------------ panel

HOBPresetPanelPage::HOBPresetPanelPage(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                       int32_t height)
    : HPanelCtrl(parent, id, x, y, width, height) {
  BuildLayout();
}

// The controls are not made in focus order; the focus indices set it: items 1, authors 2, Default
// 3, Add 4, Edit 5, Delete 6, then the result group, its checks, the option box and Load Factory
// at 11. A new control needs an index that fits this run.
void HOBPresetPanelPage::BuildLayout() {
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  auto label = [&](HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t w, const char* text) {
    HLabel* l = f->CreateLabel(parent, id, x, y, w, 23);
    l->SetText(Translate(text));
    l->Show();
  };
  // The buttons stand in one column beside the authors, each as wide as
  // "Default#04".
  struct ButtonRow {
    int32_t id, y, focus;
    const char* text;
  };
  const ButtonRow buttons[] = {{kAdd, 30, 4, "Add"},
                               {kEdit, 80, 5, "Edit"},
                               {kDefault, 130, 3, "Default#04"},
                               {kDelete, 180, 6, "Delete"},
                               {kLoadFactory, 363, 11, "Load Factory"}};
  for (const ButtonRow& b : buttons) {
    HButton* button = f->CreateButton(this, b.id, 570, b.y, 113, 38);
    button->SetText(Translate(b.text));
    button->SetFocusIndex(b.focus);
    button->Show();
  }
  // The configuration page's own "Load Factory" serves every page.
  KeepHidden(GetButton(kLoadFactory));
  label(this, kAuthorLabel, 310, 0, 91, "Author");
  m_authors = f->CreateListView(this, kAuthors, 300, 30, 251, 371);
  m_authors->SetFocusIndex(2);
  m_authors->SetSelectionMode(0);
  m_authors->Show();
  m_items = f->CreateListView(this, kItems, 10, 30, 281, 371);
  m_items->SetFocusIndex(1);
  m_items->SetSelectionMode(0);
  m_items->Show();
  label(this, kItemsLabel, 10, 0, 231, "OB Items");
  // The two checks are children of this group, so their positions count from its corner.
  // LoadOptions sets them and CommitToFormulaPage reads them on the gestational age page, so they
  // must exist although the group is hidden.
  HGroupBox* group = f->CreateGroupBox(this, kResultGroup, 560, 310, 145, 91);
  group->SetText(Translate("Measure Result#01"));
  group->SetFocusIndex(7);
  m_sd = f->CreateCheckBox(group, kSdDisplay, 5, 60, 130, 16);
  m_sd->SetText(Translate("SD Display"));
  m_sd->SetFocusIndex(8);
  m_sd->Show();
  m_edd = f->CreateCheckBox(group, kEddDisplay, 5, 25, 130, 23);
  m_edd->SetText(Translate("EDD Display"));
  m_edd->SetFocusIndex(9);
  m_edd->Show();
  // The display checks are kept and handed on, not shown.
  KeepHidden(group);
  m_option = f->CreateComboBox(this, kOption, 570, 250, 113, 40);
  m_option->SetFocusIndex(10);
  m_option->Show();
  label(this, kOptionLabel, 570, 220, 140, "Fetal Weight Unit");
}

void HOBPresetPanelPage::KeepHidden(HGraphObject* control) {
  // Callers hand in the result of a lookup or a cast unchecked, so null has to be accepted here.
  if (!control) return;
  control->SetVisibleFlag(false);
  control->Hide();
}

HButton* HOBPresetPanelPage::GetButton(int32_t id) const {
  // Gives null when no child has the id or the child is not a button, which is why callers test
  // the result. The const_cast lets const callers use the non-const lookup.
  return dynamic_cast<HButton*>(const_cast<HOBPresetPanelPage*>(this)->FindChildById(id));
}

// Reading resets the flag: after one edit the first call answers true and a second answers false
// until MarkModified runs again. Code that only wants to peek must not call this.
bool HOBPresetPanelPage::IsModified() {
  const bool was = g_modified;
  g_modified = false;
  return was;
}
void HOBPresetPanelPage::ClearModified() { g_modified = false; }
void HOBPresetPanelPage::MarkModified() { g_modified = true; }

// The panel only borrows the data, which the page owns. This has to run before FillItems, because
// the column mode found here decides how the item rows are built.
void HOBPresetPanelPage::SetInterface(HOBPresetDataInterface* data) {
  m_data = data;
  SetupColumns();
}

void HOBPresetPanelPage::SetupColumns() {
  // Measured once and then kept for later panels, even if their list has another width. A list 281
  // wide gives 251.
  if (g_itemsWidth < 0) g_itemsWidth = m_items->GetWidth() - 30;
  int32_t widths[4] = {};
  std::string titles[4];
  int32_t count = 1;
  if (m_data) m_data->GetColumnLayout(g_itemsWidth, widths, count, titles);
  // Without data the count stays 1. A layout that reports 0 columns is treated as 1 and one that
  // reports 3 as 2, which keeps the index within the two-element arrays below.
  count = std::clamp(count, 1, 2);
  m_columnMode = static_cast<int16_t>(count);
  int16_t w16[2];
  const char* t[2];
  if (count == 1) {
    w16[0] = static_cast<int16_t>(g_itemsWidth);
    t[0] = "";
  } else {
    for (int32_t i = 0; i < 2; ++i) {
      w16[i] = static_cast<int16_t>(widths[i]);
      // These pointers borrow from the titles array, which has to outlive the SetHeaderTitles
      // call.
      t[i] = titles[i].c_str();
    }
  }
  m_items->SetHeaderTitles(count, w16, t);
  m_items->SetSortable(true);
  // The mark column takes 80 and the name column the rest less 15: a list 251 wide gives 80 and
  // 156. The column order must match the texts RefreshAuthors puts in a row.
  const int16_t authorWidths[] = {80, static_cast<int16_t>(m_authors->GetWidth() - 95)};
  const char* authorTitles[] = {Translate("Default#02"), Translate("Formula")};
  m_authors->SetHeaderTitles(2, authorWidths, authorTitles);
  m_authors->SetSortable(false);
}

// Rebuilds the list from the data's entries and skips null entries, ids of 0 or less, and ids with
// no new measurement id. Rows can therefore be fewer than GetItemCount reports, so a row number is
// not an entry index; use the row's user data.
void HOBPresetPanelPage::FillItems() {
  m_items->DeleteAllItems();
  if (!m_data) return;
  for (int32_t i = 0; i < m_data->GetItemCount(); ++i) {
    const HObItemAuthor* e = m_data->GetItemEntry(i);
    if (!e || e->item <= 0 || ConvertToNewMeasId(e->item) < 0) continue;
    // An item the catalogue does not define cannot be measured: no row.
    const std::string name = ItemLabel(e->item);
    if (name.empty()) continue;
    HListItem* row = nullptr;
    if (m_columnMode == 2) {
      // The row starts without cells so that the check box can be added first. CommitToFormulaPage
      // looks for it in column 0 and would find no hidden items if the text came before it.
      row = new HListItem(0, nullptr);
      row->SetOwner(m_items);
      row->AddCell(new HCheckBoxListCell(row, e->enabled != 0, ""));
      auto* text = new HListCell(row);
      text->SetText(name.c_str());
      row->AddCell(text);
    } else {
      const char* texts[] = {name.c_str()};
      row = new HListItem(1, texts);
      row->SetOwner(m_items);
    }
    // Keeps the entry's own id, not the converted one used for the checks above, since the data
    // interface is asked by this id.
    row->SetUserData(e->item);
    m_items->InsertItem(row, -1);
  }
  if (m_items->GetItemCount() > 0) m_items->SetCurSel(0, true);
  m_items->NotifyContentChanged();
  m_items->Refresh(0);
}

int32_t HOBPresetPanelPage::SelectedItem() const {
  if (!m_items || m_items->GetItemCount() == 0) return -1;
  // With no row selected the index is negative and max turns it into 0, so the first item counts
  // as selected. SelectedAuthor has no such fallback and answers -1.
  const int32_t row = std::max(m_items->GetFirstSelectedIndex(), 0);
  return static_cast<int32_t>(m_items->GetItemData(row));
}

int32_t HOBPresetPanelPage::SelectedAuthor() const {
  const int32_t row = m_authors ? m_authors->GetFirstSelectedIndex() : -1;
  return row >= 0 ? static_cast<int32_t>(m_authors->GetItemData(row)) : -1;
}

// Keeps the selection by row position, not by author id. A caller that wants a certain author
// selected has to call SelectAuthorById or SelectDefaultAuthor afterwards.
void HOBPresetPanelPage::RefreshAuthors() {
  // Has to be read before the rows are deleted, or the old position is lost.
  const int32_t before = m_authors->GetFirstSelectedIndex();
  m_authors->DeleteAllItems();
  const int32_t item = SelectedItem();
  std::vector<HObAuthorDesc> authors;
  if (m_data && item > 0) m_data->FillAuthorList(authors, item);
  for (const HObAuthorDesc& a : authors) {
    // A one-character string with its terminator: the mark for the item's default author, a blank
    // for the others.
    const char mark[2] = {m_data->IsDefaultAuthor(item, a.id) ? kDefaultMark : ' ', 0};
    const char* texts[] = {mark, a.name.c_str()};
    auto* row = new HListItem(2, texts);
    row->SetOwner(m_authors);
    row->SetUserData(a.id);
    m_authors->InsertItem(row, -1);
  }
  // The old position is capped to the last row: with row 3 of four selected and one author
  // deleted, min(3, 2) selects row 2. If nothing was selected before, nothing is selected now.
  if (before >= 0 && m_authors->GetItemCount() > 0)
    m_authors->SetCurSel(std::min(before, m_authors->GetItemCount() - 1), true);
  m_authors->NotifyContentChanged();
  m_authors->Refresh(0);
}

// An id that is not in the list leaves the selection as it was. The list must already hold the
// author, so after an addition RefreshAuthors comes first.
void HOBPresetPanelPage::SelectAuthorById(int32_t id) {
  for (int32_t r = 0; r < m_authors->GetItemCount(); ++r)
    if (m_authors->GetItemData(r) == id) {
      m_authors->SetCurSel(r, true);
      return;
    }
}

// When none of the listed authors is the default, the selection that RefreshAuthors restored
// stays.
void HOBPresetPanelPage::SelectDefaultAuthor() {
  const int32_t item = SelectedItem();
  for (int32_t r = 0; m_data && r < m_authors->GetItemCount(); ++r)
    if (m_data->IsDefaultAuthor(item, static_cast<int32_t>(m_authors->GetItemData(r)))) {
      m_authors->SetCurSel(r, true);
      return;
    }
}

// Asks the calculator for the author's table. The answer comes back in the query on this stack
// frame, so it is read as soon as SendMail returns; a null table means there are no rows to show.
bool HOBPresetPanelPage::HasBuiltInRows(int32_t item, int32_t author) const {
  HObTableQuery query;
  query.itemId = item;
  query.tableId = author;
  query.kind = m_data ? m_data->GetKindCode() : OB_KIND_GA;
  HObject asker;
  asker.SendMail(kGACalculatorId, GA_MAIL_COPY_TABLE, 0, reinterpret_cast<intptr_t>(&query));
  return query.table != nullptr;
}

// Applies to the gestational age kind only; the same ids under another kind are not restricted.
// UpdateButtons turns off Edit, Add and Default for these items but leaves Delete to the other
// rules.
bool HOBPresetPanelPage::IsRestrictedItem(int32_t item) const {
  return m_data && m_data->GetKindCode() == OB_KIND_GA &&
         (item == 38012 || item == 38013 || item == 38016 || item == 38017);
}

// Starts with the four buttons enabled, and each rule after that only disables. The rules can
// therefore overlap in any combination, but one that enabled a button again could undo an earlier
// one.
void HOBPresetPanelPage::UpdateButtons() {
  auto enable = [&](int32_t id, bool on) {
    if (HButton* b = GetButton(id)) b->SetEnabled(on);
  };
  for (int32_t id : {kDefault, kAdd, kEdit, kDelete}) enable(id, true);
  // The caption is reset each time because the built-in case below may have changed it to "Browse"
  // for the previous selection.
  if (HButton* edit = GetButton(kEdit)) edit->SetText(Translate("Edit"));
  const int32_t item = SelectedItem();
  const int32_t author = SelectedAuthor();
  std::vector<int16_t> selected = m_authors->GetSelectedIndices();
  // Choosing a default and editing need a single author. Delete may stay on, as DeleteSelected can
  // remove several tables. The rules below look at the first selected author only.
  if (selected.size() > 1) {
    enable(kDefault, false);
    enable(kEdit, false);
  }
  if (author >= 0 && m_data && m_data->IsBuiltInAuthor(item, author)) {
    if (HButton* edit = GetButton(kEdit)) edit->SetText(Translate("Browse"));
    enable(kDelete, false);
    // A built-in formula has no rows to browse.
    if (!HasBuiltInRows(item, author)) enable(kEdit, false);
  }
  if (author >= 0 && m_data && m_data->IsDefaultAuthor(item, author)) enable(kDefault, false);
  if (author < 0) {
    enable(kDefault, false);
    enable(kEdit, false);
    enable(kDelete, false);
  }
  if (item < 0 || IsRestrictedItem(item)) {
    enable(kEdit, false);
    enable(kAdd, false);
    enable(kDefault, false);
  }
  // Add goes off at 20 rows; with 19 one more author can still be added. The count includes
  // built-in authors, since it is taken from the list.
  if (m_authors->GetItemCount() >= kMaxAuthors) enable(kAdd, false);
}

void HOBPresetPanelPage::SetDefaultAuthor() {
  const int32_t item = SelectedItem();
  if (!m_data || item < 0) return;
  // With no author selected, -1 is stored as the default. RefreshAuthors then redraws the rows so
  // that the mark moves.
  m_data->SetDefaultAuthor(item, SelectedAuthor() >= 0 ? SelectedAuthor() : -1);
  m_data->SetDefaultsChanged(true);
  RefreshAuthors();
  MarkModified();
}

// Makes a sole author the item's default, so it has to run after RefreshAuthors has put a new
// author in the list. It does not set the edit flag; both editors that call it do so themselves.
void HOBPresetPanelPage::AutoDefaultAuthor() {
  const int32_t item = SelectedItem();
  if (!m_data || item < 0 || m_authors->GetItemCount() != 1) return;
  m_data->SetDefaultAuthor(item, static_cast<int32_t>(m_authors->GetItemData(0)));
  m_data->SetDefaultsChanged(true);
  RefreshAuthors();
}

void HOBPresetPanelPage::AddAuthor() {
  const int32_t item = SelectedItem();
  if (!m_data || item < 0) return;
  // Every way of the dialog ends in an editor, whose "OK" makes the edit:
  // a table or formula left there without it leaves no trace.
  HAddNewObFormulaDlg dialog(nullptr, -1, kDialogX, kDialogY, item, m_data);
  dialog.DoModal();
}

// Opens no editor itself. The record is announced through the data, and the page opens EditFormula
// or EditTable when the matching mail reaches it. The user's own formulas and tables are looked up
// before the built-in case.
void HOBPresetPanelPage::EditAuthor() {
  const int32_t item = SelectedItem();
  const int32_t author = SelectedAuthor();
  if (!m_data || item < 0) return;
  if (HCustomObFormulaInfo* f = m_data->FindCustomFormula(item, author)) {
    m_data->NotifyFormulaAdded(f);
    return;
  }
  if (HCustomObTable* t = m_data->FindCustomTable(item, author)) {
    m_data->NotifyTableAdded(t);
    return;
  }
  if (author >= 0 && m_data->IsBuiltInAuthor(item, author)) {
    // A built-in table is shown in a copy; a built-in formula has no rows
    // to show.
    std::vector<HObAuthorDesc> authors;
    // The copy needs the author's shown name, which is found by id in the author list; if the id
    // is not there the name stays empty.
    m_data->FillAuthorList(authors, item);
    std::string name;
    for (const HObAuthorDesc& a : authors)
      if (a.id == author) name = a.name;
    HCustomObTable* copy = m_data->CopyBuiltInTable(item, author, name.c_str());
    // A null copy, or one with neither kind of rows, is not announced and nothing opens.
    if (copy && (copy->HasGA() || copy->HasFG())) m_data->NotifyTableAdded(copy);
    return;
  }
  DeleteSelected();
}

void HOBPresetPanelPage::ConfirmDelete() {
  if (!ShowConfirmBoxUi(Translate("Are you sure you want to delete selected items?"), Translate("Confirm"),
                        Translate("OK"), Translate("Cancel")))
    return;
  DeleteSelected();
  MarkModified();
}

void HOBPresetPanelPage::DeleteSelected() {
  const int32_t item = SelectedItem();
  const int32_t first = SelectedAuthor();
  if (!m_data || item < 0) return;
  // Must be asked before the removal, while the author still exists. It looks at the first
  // selected author only.
  const bool wasDefault = first >= 0 && m_data->IsDefaultAuthor(item, first);
  if (first >= 0 && m_data->FindCustomFormula(item, first)) {
    m_data->RemoveCustomFormula(first);
    m_data->SetListsChanged(true);
    AskPage(OB_MAIL_PAGE_MODIFIED, 0, 0);
  } else {
    // The rows are taken from a copy of the selection, and the list itself is redrawn only at the
    // end of the method, so the row numbers stay right while tables are removed from the data.
    for (int16_t row : std::vector<int16_t>(m_authors->GetSelectedIndices())) {
      const auto id = static_cast<int32_t>(m_authors->GetItemData(row));
      // Built-in authors caught in a multiple selection are passed over by this test.
      if (IsCustomObTableId(id) && m_data->FindCustomTable(item, id)) m_data->RemoveCustomTable(id);
    }
    m_data->SetListsChanged(true);
  }
  // The item computes by its first remaining author when its default went.
  if (wasDefault) {
    // Filled after the removal, so the deleted author cannot be chosen again. With nobody left the
    // item gets kNoObAuthorId.
    std::vector<HObAuthorDesc> left;
    m_data->FillAuthorList(left, item);
    m_data->SetDefaultAuthor(item, left.empty() ? kNoObAuthorId : left.front().id);
  }
  m_data->SetDefaultsChanged(true);
  MarkModified();
  RefreshAuthors();
}

// Returns true only after OK. The record must be the very object the data finds under its item and
// formula ids; null, or a copy with the same ids, is refused without opening a dialog.
bool HOBPresetPanelPage::EditFormula(HCustomObFormulaInfo* record) {
  if (!record || !m_data || m_data->FindCustomFormula(record->itemId, record->formulaId) != record) return false;
  const bool growth = m_data->GetKindCode() == OB_KIND_FG;
  // An imported record keeps its contents as they came; the others have defaults filled in before
  // the editor shows them.
  if (!record->imported) FillObFormulaDefaults(*record, growth);
  // Held because the editor works on the record itself: a cancelled new formula is removed by the
  // id it had on opening, while the selection after OK uses the id it has then.
  const int32_t oldId = record->formulaId;
  std::unique_ptr<HObFormulaEditDlg> dialog;
  if (growth)
    dialog = std::make_unique<HEditObFGFormulaDlg>(nullptr, -1, kDialogX, kDialogY, 720, 540, record);
  else
    dialog = std::make_unique<HEditObFormulaDlg>(nullptr, -1, kDialogX, kDialogY, 630, 450, record);
  if (dialog->DoModal() != DIALOG_OK) {
    // A record the editor was opened on new goes; an edited one stays as it was.
    if (record->isNew) m_data->RemoveCustomFormula(oldId);
    RefreshAuthors();
    return false;
  }
  // Read before the flag is cleared. Once it is cleared, cancelling a later edit no longer removes
  // the formula.
  const bool wasNew = record->isNew != 0;
  record->isNew = 0;
  m_data->SetListsChanged(true);
  m_data->SetModified(true);
  if (wasNew) {
    // The order matters: the list must hold the new author before it can be selected, and
    // AutoDefaultAuthor counts the refreshed rows.
    RefreshAuthors();
    SelectAuthorById(record->formulaId);
    AutoDefaultAuthor();
  }
  MarkModified();
  UpdateButtons();
  return true;
}

// Serves editing and browsing alike. Returns true on OK, even when the dialog was not editable and
// nothing was stored.
bool HOBPresetPanelPage::EditTable(HCustomObTable* table) {
  if (!table || !m_data) return false;
  std::unique_ptr<HAddOBTableDlg> dialog;
  if (m_data->GetKindCode() == OB_KIND_FG)
    dialog = std::make_unique<HAddOBFGTableDlg>(kTableX, kTableY, table);
  else
    dialog = std::make_unique<HAddOBGATableDlg>(kTableX, kTableY, table);
  // The placeholder id is the only sign of a new table, so it is tested before the dialog and
  // AddCustomTable run. The selection further down reads the id again afterwards.
  const bool wasNew = table->tableId == kObNewAuthorId;
  // Has to be asked while the dialog exists, as it is destroyed before the result is handled.
  const bool editable = dialog->IsEditable();
  const bool ok = dialog->DoModal() == DIALOG_OK;
  dialog.reset();
  if (!ok) {
    // A table made for the editor is not kept without its "OK".
    if (wasNew) m_data->DetachCustomTable(table);
    RefreshAuthors();
    UpdateButtons();
    return false;
  }
  // OK in a dialog that only shows a table changes neither the data nor the edit flag.
  if (editable) {
    m_data->AddCustomTable(table);
    m_data->SetListsChanged(true);
    m_data->SetModified(true);
    MarkModified();
  }
  if (wasNew) {
    RefreshAuthors();
    SelectAuthorById(table->tableId);
    AutoDefaultAuthor();
  }
  UpdateButtons();
  return true;
}

// Fills the caller's list in place, tables first and then formulas. Entries beyond kMaxEntries are
// dropped, so formulas are the first to be left out. With no data the list is not touched, its
// count included.
void HOBPresetPanelPage::ListItemTables(HObTableList* list) {
  if (!list || !m_data) return;
  int32_t n = 0;
  // One not registered yet is the one being named: no author to repeat.
  auto put = [&](int32_t id, const char* name, size_t room) {
    if (n >= HObTableList::kMaxEntries || id == kNoObAuthorId) return;
    HObTableList::Entry& e = list->entries[n++];
    e.tableId = id;
    std::memset(e.name, 0, sizeof e.name);
    // The source is read no further than its own array, even if it has no terminator, and at most
    // one byte less than the entry's name is copied. The zeroing above supplies the terminator.
    std::memcpy(e.name, name, std::min(strnlen(name, room), sizeof e.name - 1));
  };
  for (const HCustomObTable* t : m_data->Tables())
    if (t->itemId == list->itemId) put(t->tableId, t->name, sizeof t->name);
  for (const HCustomObFormulaInfo* f : m_data->Formulas())
    if (f->itemId == list->itemId) put(f->formulaId, f->name, sizeof f->name);
  list->count = n;
}

void HOBPresetPanelPage::OnButton(int32_t id) {
  switch (id) {
    case kLoadFactory: NotifyParent(26566, 0, 0); return;
    case kDefault: SetDefaultAuthor(); return;
    case kAdd: AddAuthor(); return;
    case kEdit: EditAuthor(); return;
    case kDelete: ConfirmDelete(); return;
    default: return;
  }
}

void HOBPresetPanelPage::OnChildMail(HChildMessage& r) {
  switch (r.mailId) {
    case WN_CLICK:
      OnButton(r.senderId);
      // Runs after the action, because a click may have changed the authors, the default or the
      // selection.
      UpdateButtons();
      return;
    case IV_CURRENT_ROW:
      // A new item needs its authors listed before the default among them can be selected. When
      // the author list sends this mail, only the buttons change; refreshing there would rebuild
      // the list the user is choosing from.
      if (r.senderId == kItems) {
        RefreshAuthors();
        SelectDefaultAuthor();
      }
      UpdateButtons();
      return;
    case IV_CLICK_ON_NOTHING:
      if (r.senderId == kItems) m_authors->DeleteAllItems();
      UpdateButtons();
      return;
    case WN_CHECK_TOGGLED:
      MarkModified();
      return;
    case COMBO_MAIL_CHOSEN:
      // While the page has data it handles the option box itself and returns, so that choice does
      // not get this far.
      if (r.senderId == kSdDisplay || r.senderId == kEddDisplay || r.senderId == kOption) MarkModified();
      return;
    default:
      return;
  }
}

// ------------------------------------------------------------------- page

HOBInfoPresetPage::HOBInfoPresetPage(int32_t pageId, PanelLayout layout) : HAbstractPage(pageId), m_layout(layout) {}

HOBInfoPresetPage::~HOBInfoPresetPage() = default;

// The category follows from the id given to the constructor; an id other than the growth and
// weight pages' counts as gestational age.
int32_t HOBInfoPresetPage::GetCategory() const {
  switch (GetObjectId()) {
    case OB_PAGE_FG: return OB_KIND_FG;
    case OB_PAGE_FW: return OB_KIND_FW;
    default: return OB_KIND_GA;
  }
}

// The order is fixed by what each step needs: loaded data, then a panel, then the columns for the
// item rows, the rows for the authors, the authors for the default, and the final selection for
// the buttons.
void HOBInfoPresetPage::OnPageShow() {
  const int32_t category = GetCategory();
  if (category == OB_KIND_FG)
    m_data = std::make_unique<HFGMeasItemDataInterface>();
  else if (category == OB_KIND_FW)
    m_data = std::make_unique<HFWMeasItemDataInterface>();
  else
    m_data = std::make_unique<HGAMeasItemDataInterface>();
  m_data->Load();
  m_panel = m_layout ? m_layout(this) : nullptr;
  // The data stays loaded without a panel, but the page then sends no commit, and its mails go to
  // the base class.
  if (!m_panel) return;
  m_panel->Show();
  LoadOptions();
  m_panel->SetInterface(m_data.get());
  m_panel->FillItems();
  m_panel->RefreshAuthors();
  m_panel->SelectDefaultAuthor();
  m_panel->UpdateButtons();
}

void HOBInfoPresetPage::LoadOptions() {
  HComboBox* box = m_panel->GetOptionBox();
  auto* optionLabel = dynamic_cast<HLabel*>(m_panel->FindChildById(HOBPresetPanelPage::kOptionLabel));
  switch (GetCategory()) {
    case OB_KIND_GA:
      m_panel->KeepHidden(optionLabel);
      m_panel->KeepHidden(box);
      m_panel->GetEddBox()->SetCheck(AskPage(OB_MAIL_EDD_DISPLAY, 0, 0) != 0);
      m_panel->GetSdBox()->SetCheck(AskPage(OB_MAIL_SD_DISPLAY, 0, 0) != 0);
      return;
    case OB_KIND_FG: {
      if (optionLabel) optionLabel->SetText(Translate("OB Graph layout"));
      const char* layouts[] = {"1 * 1", "2 * 1", "2 * 2"};
      for (int32_t i = 0; i < 3; ++i) box->InsertItem(layouts[i], -1, i, nullptr, 0);
      // An answer outside the three entries is brought into range: -1 selects the first and 5 the
      // last. Each entry's data equals its position, so the commit sends back the same numbering.
      box->SetCurSel(static_cast<int16_t>(std::clamp<intptr_t>(AskPage(OB_MAIL_GRAPH_LAYOUT, 0, 0), 0, 2)));
      return;
    }
    default: {
      // These buttons stay out of sight on the weight page, since UpdateButtons changes only their
      // enabled state and never shows them.
      for (int32_t id : {HOBPresetPanelPage::kAdd, HOBPresetPanelPage::kEdit, HOBPresetPanelPage::kDelete})
        m_panel->KeepHidden(m_panel->GetButton(id));
      const char* units[] = {"Metric", "English_Unit", "English & Metric"};
      for (int32_t i = 0; i < 3; ++i) box->InsertItem(Translate(units[i]), -1, i, nullptr, 0);
      box->SetCurSel(static_cast<int16_t>(std::clamp<intptr_t>(AskPage(OB_FORMULA_MAIL_GET_FW_UNIT, 0, 0), 0, 2)));
      return;
    }
  }
}

// Needs both panel and data, and does not ask whether anything was edited. The options are read
// from the controls at this moment, so they need not be stored on each change.
void HOBInfoPresetPage::CommitToFormulaPage() {
  if (!m_panel || !m_data) return;
  HComboBox* box = m_panel->GetOptionBox();
  // A missing box or an empty selection counts as option 0.
  const intptr_t option = box && box->GetCurSel() >= 0 ? box->GetItemData(box->GetCurSel()) : 0;
  switch (GetCategory()) {
    case OB_KIND_GA:
      AskPage(OB_MAIL_SET_EDD_DISPLAY, 0, m_panel->GetEddBox()->GetCheck() ? 1 : 0);
      AskPage(OB_MAIL_SET_SD_DISPLAY, 0, m_panel->GetSdBox()->GetCheck() ? 1 : 0);
      break;
    case OB_KIND_FG:
      // The growth page's edits are handed on as the other pages' are.
      AskPage(OB_MAIL_SET_GRAPH_LAYOUT, 0, option);
      break;
    default:
      AskPage(OB_FORMULA_MAIL_SET_FW_UNIT, 0, option);
      break;
  }
  // Only two-column rows carry check boxes. In one-column mode SetHiddenItems is not called at
  // all, which differs from passing an empty list, the result when every item is checked.
  if (m_panel->GetColumnMode() == 2) {
    std::vector<int32_t> hidden;
    HListView* items = m_panel->GetItemList();
    for (int32_t r = 0; r < items->GetItemCount(); ++r)
      if (auto* check = dynamic_cast<HCheckBoxListCell*>(items->GetCell(0, r)); check && !check->IsChecked())
        hidden.push_back(static_cast<int32_t>(items->GetItemData(r)));
    m_data->SetHiddenItems(hidden);
  }
  m_data->Commit();
  HOBPresetPanelPage::ClearModified();
}

// The commit comes first because it reads both the controls and the data. With the panel pointer
// cleared, later mails fall through to the base class.
void HOBInfoPresetPage::OnPageHide() {
  CommitToFormulaPage();
  m_data.reset();
  m_panel = nullptr;
}

// Without a panel the answer is false and the shared flag is not read, so it is not cleared
// either.
bool HOBInfoPresetPage::IsModified() { return m_panel && m_panel->IsModified(); }

// The growth and gestational age mails share their cases because the panel picks the editor by the
// data's kind. The mail's data is a pointer to the record, the table or the list to fill.
void HOBInfoPresetPage::OnMail(HMessage& r) {
  if (!m_panel) return HAbstractPage::OnMail(r);
  switch (r.mailId) {
    case OB_STAGE_MAIL_GA_FORMULA_ADDED:
    case OB_STAGE_MAIL_FG_FORMULA_ADDED:
      m_panel->EditFormula(reinterpret_cast<HCustomObFormulaInfo*>(r.data));
      // After OK on an existing formula, EditFormula does not redraw the authors itself, so a
      // changed name shows through this call.
      m_panel->RefreshAuthors();
      return;
    case OB_STAGE_MAIL_GA_TABLE_ADDED:
    case OB_STAGE_MAIL_FG_TABLE_ADDED:
      m_panel->EditTable(reinterpret_cast<HCustomObTable*>(r.data));
      m_panel->RefreshAuthors();
      return;
    case OB_MAIL_REFRESH_AUTHORS:
      m_panel->RefreshAuthors();
      return;
    case OB_PAGE_MAIL_GA_AUTHOR_NAMES:
    case OB_PAGE_MAIL_FG_AUTHOR_NAMES:
      m_panel->ListItemTables(reinterpret_cast<HObTableList*>(r.data));
      return;
    default:
      HAbstractPage::OnMail(r);
  }
}

void HOBInfoPresetPage::OnChildMail(HChildMessage& r) {
  if (r.mailId == COMBO_MAIL_CHOSEN && r.senderId == HOBPresetPanelPage::kOption && m_data) {
    // The weight unit and the layout are handed on with the page's commit.
    m_data->SetDefaultsChanged(true);
    // Both change flags are set although no author changed, and the mail stops here instead of
    // going on to the panel.
    m_data->SetListsChanged(true);
    HOBPresetPanelPage::MarkModified();
    return;
  }
  if (m_panel) return m_panel->OnChildMail(r);
  HAbstractPage::OnChildMail(r);
}

// Only notes that something changed; the check states are read at the commit. The notice still
// goes on to the base class.
void HOBInfoPresetPage::OnChildNotify(HChildMessage& r) {
  if (r.mailId == WN_CHECK_TOGGLED && m_data) {
    m_data->SetDefaultsChanged(true);
    m_data->SetListsChanged(true);
    HOBPresetPanelPage::MarkModified();
  }
  HAbstractPage::OnChildNotify(r);
}
