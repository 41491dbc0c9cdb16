/*
 * Builds the measurement preset dialog with its four pages and turns the user's edits into
 * packages, report templates and spectrum records. Controls report upwards by child mail, and
 * panels and pages ask their parents by notifies: a panel asks its page for the kept rows and
 * choices, a page asks the dialog for the exam mode. SelectExamMode hands one exam mode to the
 * four pages after the work for the former one is committed in memory. SaveData commits the
 * measure package first, then the caliper choice, and writes the stores after that. Closing with
 * unapplied changes reloads the presets instead.
 */
#include "zivudid/application/preset/application/meas/HMeasLibPresetDlg.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>

#include "zivudid/application/preset/HExamModeConfigLib.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/application/preset/HPresetDataManagerDlg.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/application/preset/application/meas/HMeasPropertyControllers.h"
#include "zivudid/application/preset/application/meas/HMeasWizardDlg.h"
#include "zivudid/application/preset/application/meas/HPackageCustomDlg.h"
#include "zivudid/application/preset/application/meas/HReportTemplateConfigDlg.h"
#include "zivudid/component/report/presets/HReportCustomStudyList.h"
#include "zivudid/component/report/presets/HReportCustomStudies.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/runtime/HMeasMenus.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/model/HMeasPresetMails.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/measure/presets/HMeasPresetStores.h"
#include "zivudid/component/measure/presets/HReportTemplateDefaultServices.h"
#include "zivudid/component/measure/presets/wizard/HMeasWizardData.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HAbstractItemView.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HStockDialogs.h"
#include "zivudid/framework/widgets/HTreeNode.h"
#include "zivudid/framework/widgets/HTreeView.h"
#include "zivudid/framework/widgets/HTreeViewMail.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"
#include "zivudid/peripheral/file/HFileUtil.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {
// The file a preset exchange loads or saves, chosen in the file dialog
// ("Load File" or "Save As"); empty when the user cancels.
std::string ChoosePresetFile(bool load) {
  return HPresetPathDialogs().ChooseFile(load, Translate(load ? "Load File" : "Save As"));
}


// Falls back to the dialog factory, so a page that has no factory of its own can still create its
// controls.
HCtrlAbstractFactory* FactoryOf(HAbstractPage* page) {
  return page->GetFactory() ? page->GetFactory() : GetDialogFactory(0);
}

// The package filter bits of the package walk: application or general,
// user-defined only.
constexpr int32_t kApplicationPackages = 1, kGeneralPackages = 2, kUserPackages = 8;

// The exam mode's first package of the kind, a user-defined one before a
// built-in one.
HMeasPackDefEx* ExamModePackage(int32_t examMode, int32_t kind) {
  // Two passes: for kind 1 the filters are 9 (1 | 8) and then 1. The first pass that yields a
  // package ends the search, so the wider filter is tried when the exam mode has no user-defined
  // package of the kind.
  for (int32_t filter : {kind | kUserPackages, kind}) {
    HMeasPackIterator it(examMode, filter, true);
    if (it.Next()) return it.GetPackDef();
  }
  // Null when both passes come up empty. HGeneralPresetTopPage::Reload tests for it, and
  // HAppPresetTopPage::SelectPackage accepts it as "no package".
  return nullptr;
}

// The dialog's OnChildNotify answers this with the exam mode it shows, so a page needs no pointer
// to the dialog.
int32_t AskExamMode(HObject* page) {
  return static_cast<int32_t>(page->NotifyParentData(MEAS_PRESET_NOTIFY_EXAM_MODE, 0));
}

// One tab of a scan page control: the ids of the page and its panel, the scan mode key whose study
// is edited, the panel's height and focus order, and the tab's text before translation.
struct ScanPageSpec {
  int32_t pageId, panelId, key, panelHeight, focus;
  const char* tab;
};
// Tabs of the "Measure" page. The three keys are the same as for the caliper tabs below, but ids,
// heights and focus numbers differ, so the two sets of pages can exist in one dialog without
// sharing an id.
constexpr ScanPageSpec kMeasureScanPages[] = {{32780, 32781, MEAS_KEY_2D, 424, 8, "2D"},
                                              {32782, 32783, MEAS_KEY_M, 400, 12, "M"},
                                              {32784, 32785, MEAS_KEY_PW, 400, 13, "Zivudid"}};
constexpr ScanPageSpec kCaliperScanPages[] = {{32788, 32789, MEAS_KEY_2D, 451, 15, "2D"},
                                              {32790, 32791, MEAS_KEY_M, 451, 16, "M"},
                                              {32792, 32793, MEAS_KEY_PW, 451, 17, "Zivudid"}};

// Page is HAppPresetPage or HGeneralPresetPage, and N is deduced from the table passed. The
// control is returned without being shown: the caliper page shows it itself, while the measure
// page leaves that to ApplyMenuMode.
template <class Page, size_t N>
HPageCtrl* BuildScanPages(HAbstractPage* owner, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, int32_t focus,
                          const ScanPageSpec (&specs)[N], HMeasPackDefEx* package) {
  HPageCtrl* pages = FactoryOf(owner)->CreatePageCtrl(owner, id, x, y, w, h);
  pages->SetFocusIndex(focus);
  for (const ScanPageSpec& s : specs) {
    auto* page = new Page(s.pageId, s.panelId, s.key, s.panelHeight, s.focus);
    // The package goes in before the page joins the control, so that OnPageShow finds it whenever
    // it runs and can hand it to the panel it creates.
    page->SetPackage(package);
    pages->AddPage(Translate(s.tab), page);
  }
  return pages;
}

// A null control visits nothing, so callers can run this while their page is hidden and its
// controls are gone. A page of another type is passed over.
template <class Visit>
void ForEachScanPage(HPageCtrl* pages, Visit visit) {
  for (int32_t i = 0; pages && i < pages->GetPageCount(); ++i)
    if (auto* p = dynamic_cast<HScanModeStudyPage*>(pages->GetEntry(i)->GetPage())) visit(p);
}

// The check boxes of the "Parameter" page in the grid's order (row by row),
// each with the record byte it shows.
struct ResultBox {
  int32_t id;
  int32_t x, y, w;
  const char* text;
  // A member pointer, so that one loop can read or write the byte of whichever result a row stands
  // for, as record.*flag.
  uint8_t HPWParameterValues::*flag;
};
// ShowRecord and ToggleValue pair check box i with entry i, so the boxes have to be created in
// exactly this order. The ids do not follow it: 32810 (MD) stands before 32809 (TAMAX).
constexpr ResultBox kResultBoxes[] = {
    {32807, 20, 40, 121, "PS", &HPWParameterValues::PS},
    {32808, 180, 40, 91, "ED", &HPWParameterValues::ED},
    {32810, 330, 40, 111, "MD", &HPWParameterValues::MD},
    {32809, 20, 100, 101, "TAMAX", &HPWParameterValues::TAMAX},
    {32811, 180, 100, 101, "PPG", &HPWParameterValues::PPG},
    {32814, 330, 100, 111, "MPG", &HPWParameterValues::MPG},
    {32816, 20, 160, 121, "VTI", &HPWParameterValues::VTI},
    {32812, 180, 160, 101, "PI", &HPWParameterValues::PI},
    {32821, 330, 160, 111, "RI", &HPWParameterValues::RI},
    {32815, 20, 220, 111, "S/D", &HPWParameterValues::SD},
    {32813, 180, 220, 101, "D/S", &HPWParameterValues::DS},
    {32820, 330, 220, 101, "AT", &HPWParameterValues::AT},
    {32817, 20, 280, 91, "DT", &HPWParameterValues::DT},
    {32818, 180, 280, 101, "HR", &HPWParameterValues::HR},
    {32819, 330, 280, 121, "PV#04", &HPWParameterValues::PV},
};
// Focus numbers run on from here in table order: 28 for "PS" up to 42 for the fifteenth box. The
// group box around them takes 27.
constexpr int32_t kFirstResultFocus = 28;

// The item lists hold one text per row in one column across the list (the
// skinned look draws a row's cells by the list's columns only).
HListView* CreateItemList(HCtrlAbstractFactory* f, HGraphObject* parent, int32_t id, int32_t x, int32_t y,
                          int32_t width, int32_t height) {
  HListView* list = f->CreateListView(parent, id, x, y, width, height);
  // The scroll bar's width is taken off, so a cell's text ends before the bar instead of running
  // under it.
  const int16_t column[] = {static_cast<int16_t>(width - Layout("MUF_VSCROLLBAR_WIDTH"))};
  list->SetColumnWidths(1, column);
  return list;
}

// Appends one row whose text is both the row's own and that of its single cell. The picture
// depends on the id's kind; a kind without a picture leaves the text alone in the cell.
void AddListRow(HListView* list, const char* text, int32_t id) {
  auto* row = new HListItem(text);
  row->SetOwner(list);
  auto* cell = new HListCell(row);
  cell->SetText(text);
  if (const HMeasKindIcon icon = KindIconOf(id); icon.name) cell->SetIcon(icon.name, icon.placement);
  row->AddCell(cell);
  // The id travels with the row: AddSelected, AddAll and DeleteItem read it back with GetItemData,
  // so two items with the same shown name are still told apart.
  row->SetUserData(id);
  list->InsertItem(row, -1);
}

}  // namespace

// Empty when no accessor is set. The dialog's constructor then keeps the exam mode it was given,
// as it has no list to check it against.
std::vector<int32_t> MeasPresetExamModeIds() {
  std::vector<int32_t> ids;
  if (HMeasPresetInfoAccessor* a = GetMeasPresetInfoAccessorHolder().Get()) a->GetExamModeIds(ids);
  return ids;
}

// ------------------------------------------------------------- item panels

namespace {

// The input box the user names a new study in.
bool AskStudyName(std::string& name) {
  // The name is written on OK alone. On cancel the caller's string stays as it was and the false
  // result tells NewStudy that no name was given.
  HInputDlg box(nullptr, 0, 534, 309, false, nullptr);
  box.SetTitle(Translate("Edit Item"));
  box.SetPrompt(Translate("Study Name"));
  box.SetMaxLength(kMeasStudyNameChars);
  if (box.DoModal() != DIALOG_OK) return false;
  name = box.GetText();
  return true;
}

// Id, place, size, focus order and untranslated text of one child control. Labels carry -1 as
// focus, which the constructor does not apply.
struct PanelControl {
  int32_t id, x, y, w, h, focus;
  const char* text;
};
// The buttons, at their places, with their focus order.
constexpr PanelControl kPanelButtons[] = {
    {HMeasPresetAppPanel::kRemoveAll, 240, 230, 101, 38, 7, "<<"},
    {HMeasPresetAppPanel::kRemove, 240, 180, 101, 38, 6, "<"},
    {HMeasPresetAppPanel::kAddAll, 240, 130, 101, 38, 5, ">>"},
    {HMeasPresetAppPanel::kAdd, 240, 80, 101, 38, 4, ">"},
    {HMeasPresetAppPanel::kNew, 240, 290, 101, 38, 8, "New"},
    {HMeasPresetAppPanel::kProperty, 570, 80, 101, 38, 12, "Property"},
    {HMeasPresetAppPanel::kDown, 570, 340, 101, 38, 15, "Move Down"},
    {HMeasPresetAppPanel::kUp, 570, 290, 101, 38, 14, "Move Up"},
    {HMeasPresetAppPanel::kDefault, 570, 130, 101, 38, 13, "Default#04"},
    {HMeasPresetAppPanel::kDelete, 240, 340, 101, 38, 9, "Delete"},
    {HMeasPresetAppPanel::kNewStudy, 570, 230, 101, 38, 16, "New Study"},
};
constexpr PanelControl kAppPanelLabels[] = {
    {HMeasPresetAppPanel::kAvailableLabel, 0, 0, 140, 23, -1, "Available Items#01"},
    {HMeasPresetAppPanel::kSelectedLabel, 340, 30, 140, 23, -1, "Selected Items#01"},
    {HMeasPresetAppPanel::kSequenceLabel, 340, 0, 141, 23, -1, "Measure Sequence"},
};
// The measure sequence rows and the value each stores in the study.
struct SequenceRow {
  const char* text;
  int32_t value;
};
// Rows count from 0 but the stored values from 1: a stored 3 selects row 2, "Next#02". The value
// is kept as item data, so what gets stored does not depend on the row's place.
constexpr SequenceRow kAppSequenceRows[] = {{"None", 1}, {"Repeat", 2}, {"Next#02", 3}};
constexpr int32_t kAppPanelWidth = 680, kAppPanelHeight = 400;
// A filter row at or beyond this count has no filter behind it, and the callers of
// FillAvailableList skip the filling for it.
constexpr int32_t kAppFilterRows = static_cast<int32_t>(std::size(kMeasItemFilters));

// Refills the box and selects the row that holds the value. A value none of the rows holds, such
// as 0, leaves row 0, "None", selected.
void FillSequenceCombo(HComboBox* combo, int32_t value) {
  combo->DeleteAllItems();
  int16_t chosen = 0;
  for (const SequenceRow& row : kAppSequenceRows) {
    const int16_t at = combo->InsertItem(Translate(row.text), -1, row.value, nullptr, 0);
    if (row.value == value) chosen = at;
  }
  combo->SetCurSel(chosen);
}

// The factory package the exam mode's application stands for (the OB one
// of the exam's species in an obstetric exam mode), else its first
// built-in application package (a user package is never the source of
// another's items).
int32_t DefaultPackageOfExamMode(int32_t examMode) {
  // The own package wins wherever the walk meets it; the first built-in one is remembered for the
  // case that it does not turn up. With built-in packages 12 and 7 and own being 7, first becomes
  // 12, yet 7 is returned. Without a built-in package the result is -1.
  const int32_t own = OwnPackageOfExamMode(examMode);
  int32_t first = -1;
  HMeasPackIterator it(examMode, kApplicationPackages, true);
  while (it.Next())
    if (const HMeasPackDefEx* p = it.GetPackDef(); p && !p->IsCustom()) {
      if (p->GetId() == own) return own;
      if (first < 0) first = p->GetId();
    }
  return first;
}

}  // namespace

// The size passed in is ignored for the fixed one: a page that asks for 700 by 424 still gets a
// panel of 680 by 400, which the control places in the tables above are made for.
HMeasPresetAppPanel::HMeasPresetAppPanel(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t, int32_t)
    : HMeasPresetItemPanel(parent, id, x, y, kAppPanelWidth, kAppPanelHeight) {
  CreateChildMailQueue(32);
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  for (const PanelControl& c : kAppPanelLabels) {
    HLabel* label = f->CreateLabel(this, c.id, c.x, c.y, c.w, c.h);
    label->SetText(Translate(c.text));
    label->Show();
  }
  m_available = CreateItemList(f, this, kAvailable, 0, 64, 221, 336);
  const int16_t column[] = {175};
  // Replaces the column width that CreateItemList worked out from the list's width.
  m_available->SetColumnWidths(1, column);
  m_available->SetSortable(true);
  m_available->SetFocusIndex(3);
  m_available->Show();
  for (const PanelControl& c : kPanelButtons) {
    HButton* button = f->CreateButton(this, c.id, c.x, c.y, c.w, c.h);
    button->SetText(Translate(c.text));
    button->SetFocusIndex(c.focus);
    button->Show();
    // Kept so that GetButton can find a button by its id, which UpdateButtons does for its whole
    // table of states.
    m_buttons.push_back(button);
  }
  m_tree = f->CreateTreeView(this, kTree, 360, 50, 201, 336);
  // Ten less than the tree's own indent, held at 0 so that a small step cannot turn negative: 18
  // becomes 8, and 6 becomes 0.
  m_tree->SetIndentStep(static_cast<int16_t>(std::max(0, m_tree->GetIndentStep() - 10)));
  m_tree->SetFocusIndex(11);
  m_tree->Show();
  m_source = f->CreateComboBox(this, kSource, 0, 31, 101, 23);
  m_source->SetFocusIndex(1);
  m_source->Show();
  m_filter = f->CreateComboBox(this, kFilter, 120, 30, 91, 23);
  m_filter->SetFocusIndex(2);
  m_filter->Show();
  m_sequence = f->CreateComboBox(this, kSequence, 490, 0, 101, 23);
  m_sequence->SetFocusIndex(10);
  m_sequence->Show();
  // Last, because the binding works on the tree created above. It also takes over the data
  // interface, through which the panel later reads the lookup key.
  m_binding = std::make_unique<HMeasPresetTreeBinding>(m_tree, std::make_unique<HAppPanelDataInterface>());
}

HMeasPresetAppPanel::~HMeasPresetAppPanel() = default;

// Null when no button has the id, which the callers in this class test before they use the result.
HButton* HMeasPresetAppPanel::GetButton(int32_t which) const {
  for (HButton* b : m_buttons)
    if (b->GetObjectId() == which) return b;
  return nullptr;
}

// No package and a factory package both count as not editable. HandleChildMail asks this before it
// passes on a button click or a new measure sequence.
bool HMeasPresetAppPanel::Editable() const { return m_package && m_package->IsCustom(); }

// The panel and its binding hold the same key. Setting it here keeps them together, since the
// study shown and the lookup key of the page's notifies come from the binding.
void HMeasPresetAppPanel::SetModeKey(int32_t key) {
  m_key = key;
  m_binding->SetScanModeKey(key);
}

// Points the panel at a package and scan mode. The first call also fills the source and filter
// boxes; later ones go through Reload, which leaves the entries of those boxes alone and refreshes
// what depends on the package.
void HMeasPresetAppPanel::ShowStudy(HMeasPackDefEx* package, int32_t key) {
  m_package = package;
  SetModeKey(key);
  // Drops the former study first: with a null package no SelectPackage follows, and the binding
  // must not go on showing the old one.
  m_binding->SetStudyId(-1);
  if (package) m_binding->SelectPackage(package->GetId());
  m_binding->RebuildTree();
  if (!m_filled) {
    // The first filling: the package list once, the rows the page kept.
    m_filled = true;
    std::vector<std::pair<std::string, int32_t>> packages;
    HMeasPresetTreeBinding::CollectSourcePackages(packages);
    for (const auto& [name, id] : packages) m_source->InsertItem(Translate(name.c_str()), -1, id, nullptr, 0);
    // The source row has to be chosen before SetFilter runs, because FillAvailableList takes the
    // package from this box.
    m_source->SetCurSel(static_cast<int16_t>(ChooseSourceRow()));
    for (const HMeasItemFilter& row : kMeasItemFilters) m_filter->InsertItem(Translate(row.label), -1, 0, nullptr, 0);
    // No row kept (another exam mode was shown): the first filter.
    const auto kept = static_cast<int32_t>(NotifyParent(kGetFilterRow, static_cast<uint16_t>(m_binding->Data().GetLookupKey()), 0));
    SetFilter(kept >= 0 ? kept : 0);
    // SetFilter refuses a kept row beyond the filter table and leaves the box without a choice, so
    // the first row is shown then.
    if (m_filter->GetCurSel() < 0) m_filter->SetCurSel(0);
    FillSequence();
    UpdateButtons();
    return;
  }
  Reload();
}

// Changes the text of the tree's root and nothing stored: RenamePackage has already renamed the
// package and its studies when it calls this.
void HMeasPresetAppPanel::ShowName(const char* text) {
  m_binding->SetRootText(text);
  m_tree->RepaintAll();
}

// Prefers the row the page kept for this scan mode, then the row of the exam mode's default
// package, then row 0.
int32_t HMeasPresetAppPanel::ChooseSourceRow() {
  const int32_t count = m_source->GetCount();
  auto row = static_cast<int32_t>(NotifyParent(kGetSourceRow, static_cast<uint16_t>(m_binding->Data().GetLookupKey()), 0));
  if (row < 0) {
    const int32_t wanted = DefaultPackageOfExamMode(static_cast<int32_t>(NotifyParentData(MEAS_PRESET_NOTIFY_EXAM_MODE, 0)));
    // The count serves as "not found". With five rows, row starts at 5, becomes for example 2 when
    // row 2 holds the wanted package, and otherwise stays out of range.
    row = count;
    for (int16_t i = 0; i < count; ++i)
      if (m_source->GetItemData(i) == wanted) row = i;
  }
  // Catches the "not found" value as well as a kept row that no longer fits the list; both become
  // row 0.
  return row < 0 || row >= count ? 0 : row;
}

// Without a chosen row the result is -1, which NewItem turns into kWizardFirstPackage.
int32_t HMeasPresetAppPanel::SourcePackageId() const {
  return m_source->GetCurSel() >= 0 ? m_source->GetItemData(m_source->GetCurSel()) : -1;
}

int32_t HMeasPresetAppPanel::GetPackageRow() const { return m_source->GetCurSel(); }
int32_t HMeasPresetAppPanel::GetFilterRow() const { return m_filter->GetCurSel(); }

// Rebuilds the left list from the chosen source package and filter. The old rows go and their
// selection with them, so callers follow up with UpdateButtons.
void HMeasPresetAppPanel::FillAvailableList(int32_t filterRow) {
  m_available->DeleteAllItems();
  // Carried from one scan mode key to the next, so an item offered under two keys is listed at its
  // first place and not a second time.
  std::set<int32_t> seen;
  std::vector<int32_t> ids;
  const int32_t package = SourcePackageId();
  // One menu for every scan mode offers what any of them offers, once.
  if (NotifyParentData(kAskSameMenu, 0) != 0)
    for (int32_t key : kMeasPackageKeys) HMeasPresetTreeBinding::CollectAvailableItems(package, key, filterRow, seen, ids);
  else
    HMeasPresetTreeBinding::CollectAvailableItems(package, m_binding->Data().GetLookupKey(), filterRow, seen, ids);
  for (int32_t id : ids) {
    // A definition without a display name still gets its row, with an empty text, because the id
    // behind the row is what the buttons work on.
    const char* name = GetDefDisplayName(id);
    AddListRow(m_available, name ? name : "", id);
  }
  m_available->Refresh(0);
}

void HMeasPresetAppPanel::FillSequence() {
  // The starting value is 1, so the box shows "None" if the binding leaves the value untouched.
  int32_t value = 1;
  m_binding->GetRootSequenceSetting(value);
  FillSequenceCombo(m_sequence, value);
}

// Loads the study again and then refreshes what hangs on it, in this order: the lookup key decides
// the source row, the source row decides the available list, and UpdateButtons looks at the
// finished lists and tree.
void HMeasPresetAppPanel::Reload() {
  if (m_package) m_binding->LoadPackageStudy(m_package->GetId());
  m_source->SetCurSel(static_cast<int16_t>(ChooseSourceRow()));
  // GetCurSel gives -1 for a box without a choice; the maximum turns that into the first filter.
  const int32_t filter = std::max<int32_t>(0, m_filter->GetCurSel());
  m_filter->SetCurSel(static_cast<int16_t>(filter));
  if (filter < kAppFilterRows) FillAvailableList(filter);
  FillSequence();
  UpdateButtons();
}

// Like Reload, but the study and the sequence box are left alone. NewItem and ModifyCalculation
// have just updated the tree and its selection themselves, and need the lists brought up to date
// with it.
void HMeasPresetAppPanel::RefreshLists() {
  m_source->SetCurSel(static_cast<int16_t>(ChooseSourceRow()));
  const int32_t filter = std::max<int32_t>(0, m_filter->GetCurSel());
  m_filter->SetCurSel(static_cast<int16_t>(filter));
  if (filter < kAppFilterRows) FillAvailableList(filter);
  UpdateButtons();
}

// Takes both rows from the caller instead of asking the page for them. The source row is set
// before the list is filled, since the filling reads its package from that box.
void HMeasPresetAppPanel::SetPackageAndFilter(int32_t packageRow, int32_t filterRow) {
  m_binding->RebuildTree();
  m_source->SetCurSel(static_cast<int16_t>(packageRow));
  m_filter->SetCurSel(static_cast<int16_t>(filterRow));
  if (filterRow < kAppFilterRows) FillAvailableList(filterRow);
  FillSequence();
  UpdateButtons();
}

void HMeasPresetAppPanel::SetFilter(int32_t filterRow) {
  // A row outside the filter table changes neither the box nor the list, so what is shown stays
  // consistent.
  if (filterRow < 0 || filterRow >= kAppFilterRows) return;
  m_filter->SetCurSel(static_cast<int16_t>(filterRow));
  FillAvailableList(filterRow);
}

// Called when the page is hidden. The row goes to the page together with the lookup key, and
// ShowStudy asks for it with the same key when a new panel is made.
void HMeasPresetAppPanel::SaveFilterSelection() {
  // Without a study, or with a filter box that was not filled yet, there is no real choice, and
  // the row kept earlier must not be overwritten.
  if (!m_binding->HasCurrentStudy() || m_filter->GetCount() == 0) return;
  NotifyParent(kSetFilterRow, static_cast<uint16_t>(m_binding->Data().GetLookupKey()), m_filter->GetCurSel());
}

bool HMeasPresetAppPanel::CanEditProperty(int32_t id) { return HMeasPresetTreeBinding::IsEditableItem(id); }

// Works out the state of the eleven buttons afresh from the lists and the tree, so the handlers
// call this after a change instead of switching single buttons.
void HMeasPresetAppPanel::UpdateButtons() {
  const int32_t rows = m_available->GetItemCount();
  const int32_t listed = m_available->GetFirstSelectedIndex();
  // A count of 1 is taken as a tree that holds its root alone. "<" and "<<" therefore need more
  // than one node.
  const int32_t nodes = m_binding->CountNodes();
  const bool selected = m_binding->HasSelection();
  // The root stands for the study itself. Property, Default and the two moves are about an entry
  // in it, so they need a selected node other than the root.
  const bool item = selected && !m_binding->IsRootSelected();
  // "Delete" is about the item chosen in the left list, not about the tree, and it is enabled when
  // that operation's type carries the user bit. No choice or an unknown id gives null here and so
  // disables it.
  const HBaseMeasOpDef* listedOp =
      listed >= 0 && listed < rows ? HMeasPoolDefEx::GetInstance()->FindOpDef(static_cast<int32_t>(m_available->GetItemData(listed)))
                                   : nullptr;
  const std::pair<int32_t, bool> states[] = {
      {kAdd, listed >= 0},
      {kAddAll, rows > 0},
      {kRemove, nodes > 1 && selected},
      {kRemoveAll, nodes > 1},
      {kNew, SourcePackageId() != kGeneralPackage},
      {kProperty, item && CanEditProperty(m_binding->GetSelectedId())},
      {kDefault, item},
      {kUp, item && m_binding->CanMoveUp()},
      {kDown, item && m_binding->CanMoveDown()},
      {kDelete, listedOp && (listedOp->GetType() & MEAS_KIND_USER)},
      {kNewStudy, true},
  };
  // The same rules whichever package is shown; a factory package's studies
  // are still never changed (HandleChildMail takes no edit for one).
  for (const auto& [id, on] : states)
    if (HButton* b = GetButton(id)) b->SetEnabled(on);
  m_sequence->SetEnabled(true);
}

// Marks the panel and tells the page, whose OnChildNotify sets its own flag in turn. The dialog
// looks at that page flag when it decides whether there is something to apply.
void HMeasPresetAppPanel::Changed() {
  m_modified = 1;
  NotifyParentData(HAppPresetPackageState::kSetModified, 1);
}

// Moves on by one row and wraps at the end: of five rows, row 1 leads to row 2 and row 4 back to
// row 0. The old selection is cleared first so that the new row alone is selected.
void HMeasPresetAppPanel::AdvanceListSelection(int32_t row) {
  const int32_t next = row + 1 < m_available->GetItemCount() ? row + 1 : 0;
  m_available->SelectAllItems(false);
  m_available->SetCurSel(next, true);
}

// The item stays in the left list when it is added. Since the selection moves on, pressing ">"
// again and again adds the rows one after the other.
void HMeasPresetAppPanel::AddSelected() {
  const int32_t row = m_available->GetFirstSelectedIndex();
  // Covers an empty list and a list without a selection, for which the index is -1.
  if (row < 0 || row >= m_available->GetItemCount()) return;
  // A refused item (the histogram and profile rule) still counts as a
  // change and moves the list on.
  m_binding->AddItemAtSelection(static_cast<int32_t>(m_available->GetItemData(row)));
  AdvanceListSelection(row);
  Changed();
  UpdateButtons();
  m_tree->RepaintAll();
}

void HMeasPresetAppPanel::AddAll() {
  // The place for the next item. It moves on to the node just made, so the items end up in list
  // order: with A selected and the rows 1 and 2, the tree reads A, 1, 2. A refused item gives null
  // and leaves the place as it is.
  HTreeNode* after = m_binding->GetSelectedNode();
  for (int32_t row = 0; row < m_available->GetItemCount(); ++row) {
    if (HTreeNode* made = m_binding->AddItem(static_cast<int32_t>(m_available->GetItemData(row)), after)) after = made;
    AdvanceListSelection(row);
    Changed();
  }
  // The tree is refreshed once after the loop instead of after each item.
  m_binding->RefreshTree();
  Changed();
  UpdateButtons();
  m_tree->RepaintAll();
}

void HMeasPresetAppPanel::RemoveSelected() {
  if (!m_binding->HasSelection()) return;
  m_binding->RemoveSelectedNode();
  Changed();
  UpdateButtons();
  m_tree->RepaintAll();
}

void HMeasPresetAppPanel::RemoveAll() {
  m_binding->RemoveAllNodes();
  Changed();
  UpdateButtons();
  m_tree->RepaintAll();
}

void HMeasPresetAppPanel::Move(bool up) {
  // A new order is no change the page is told of.
  if (up ? !m_binding->CanMoveUp() : !m_binding->CanMoveDown()) return;
  if (up)
    m_binding->MoveSelectedUp();
  else
    m_binding->MoveSelectedDown();
  UpdateButtons();
  m_tree->RepaintAll();
}

void HMeasPresetAppPanel::ToggleDefault() {
  // The root is refused, because it is the study and not an item that could be its default.
  if (!m_binding->HasSelection() || m_binding->IsRootSelected()) return;
  m_binding->ToggleDefaultItem();
  Changed();
  m_tree->RepaintAll();
}

// Stores the value behind the row, not the row number: "Repeat" in row 1 stores 2. It goes
// straight to the root study's definition through its id.
void HMeasPresetAppPanel::SetSequence() {
  const int16_t row = m_sequence->GetCurSel();
  // A root id below 0 means that there is no study to write to.
  if (row < 0 || m_binding->GetRootId() < 0) return;
  SetDefinitionProperty(m_binding->GetRootId(), MEAS_PROP_ORDER, m_sequence->GetItemData(row));
  UpdateButtons();
  Changed();
}

// When the name box is cancelled AddStudy is still called, with a null name. Its answer alone
// decides whether the study counts as added; a refusal leaves the panel unmarked.
void HMeasPresetAppPanel::NewStudy() {
  std::string name;
  const bool given = AskStudyName(name);
  if (m_binding->AddStudy(0, given ? name.c_str() : nullptr) != HMeasPresetTreeBinding::StudyRefusal::None) return;
  Changed();
  UpdateButtons();
  m_tree->RepaintAll();
}

// Removes the user operation chosen in the left list from the pool, and not just an entry of the
// tree. Other definitions can therefore be affected, which the question put to the user depends
// on.
void HMeasPresetAppPanel::DeleteItem() {
  const int32_t row = m_available->GetFirstSelectedIndex();
  if (row < 0 || row >= m_available->GetItemCount()) return;
  const auto id = static_cast<int32_t>(m_available->GetItemData(row));
  const char* question = HasDependentCalcs(id) ? "This operation may delete related items, Do you want to continue?"
                                               : "Are you sure to delete it?";
  if (!ShowConfirmBoxUi(Translate(question), Translate("Confirm"), Translate("OK"), Translate("Cancel"))) return;
  // The item's own id is added to the ids handed back, so that the report below covers it in
  // either case.
  std::set<int32_t> gone = DeleteUserOperation(id);
  gone.insert(id);
  ReportDeletedMeasIds(*this, gone);
  Reload();
  // The row that moved into the gap is selected, or row 0 when the last one went. With four rows
  // left, a deleted row 2 selects row 2 and a deleted row 4 selects row 0.
  if (const int32_t count = m_available->GetItemCount(); count > 0) {
    m_available->SetCurSel(row < count ? row : 0, true);
    UpdateButtons();
  }
  Changed();
  m_tree->RepaintAll();
}

// True when the wizard ended with OK and produced an operation. OnButton takes that as the sign to
// mark the package changed.
bool HMeasPresetAppPanel::NewItem() {
  auto* data = new HMeasWizardDataInterface;
  const int32_t source = SourcePackageId();
  // Without a source row the wizard starts from its first package instead of from -1.
  data->appRegion = source >= 0 ? source : kWizardFirstPackage;
  data->parentStudyId = m_binding->GetTargetStudyId();
  int32_t made = -1;
  {
    // Placed on a screen of 1368 by 768: centred across by the wizard's width, and down by a
    // height of 600, so y is (768 - 600) / 2 = 84. The block ends the wizard before the tree is
    // touched.
    HMeasWizardMainDlg wizard(nullptr, 0, (1368 - HMeasWizardMainDlg::kWidth) / 2, (768 - 600) / 2, 1368,
                              768 - Layout("MUF_FOOTER_HEIGHT"), data);
    if (wizard.DoModal() == DIALOG_OK && wizard.GetData()) made = wizard.GetData()->resultOpId;
  }
  // The pointer goes back to the button it left for the wizard.
  if (HButton* b = GetButton(kNew))
    SendMail(SCREEN_OBJECT_ID, RES_MAIL_CURSOR_POS, 0,
             (static_cast<intptr_t>(b->GetY() + b->GetHeight() / 2) << 16) | (b->GetX() + b->GetWidth() / 2));
  // Tested after the pointer has been moved back, so the pointer returns to the button on cancel
  // too.
  if (made < 0) return false;
  // The new operation goes into the tree at the selected node as well as into the pool; the lists
  // are then read again so that the left one can offer it.
  m_binding->AddItemAtSelection(made);
  RefreshLists();
  return true;
}

// Lets the user change a calculation in the wizard. The calculation keeps its id: the wizard's
// result has an id of its own and is merely applied to the old one, so what refers to the old id
// stays right.
bool HMeasPresetAppPanel::ModifyCalculation(int32_t id) {
  int32_t made = -1;
  {
    HMeasWizardMainDlg wizard(nullptr, 0, (1368 - HMeasWizardMainDlg::kWidth) / 2, (768 - 600) / 2, 1368,
                              768 - Layout("MUF_FOOTER_HEIGHT"), new HMeasWizardCalcDataInterfaceForModifyOp(id));
    if (wizard.DoModal() == DIALOG_OK && wizard.GetData()) made = wizard.GetData()->resultOpId;
  }
  // The wizard's calculation only carried the edits; an unchanged one
  // changes nothing.
  if (made < 0 || !ApplyModifiedCalc(id, made)) return false;
  // The changed calculation's results and those of every calculation that
  // was built on its old form are stale.
  std::set<int32_t> changed = DeleteDependentCalcs(id);
  changed.insert(id);
  // A user calculation has an item id besides its operation id, and both are reported as changed.
  if (const HCalcOpDefCustom* calc = dynamic_cast<const HCalcOpDefCustom*>(HMeasPoolDefEx::GetInstance()->FindOpDef(id)))
    changed.insert(calc->GetItemId());
  ReportChangedMeasIds(*this, changed);
  m_binding->RebuildTree();
  // The selection is made again by id after the rebuild, so that the next button press acts on the
  // calculation just edited.
  m_binding->SelectNodeById(id);
  RefreshLists();
  return true;
}

// The parent node's id says which study the entry belongs to, and goes along to the dialog. A node
// without a parent in the tree passes -1.
bool HMeasPresetAppPanel::EditProperty() {
  HTreeNode* node = m_binding->GetSelectedNode();
  if (!node || !CanEditProperty(node->GetData())) return false;
  HTreeNode* parent = AsTreeNode(node->GetParent());
  return OpenPropertyDialog(node->GetData(), parent ? parent->GetData() : -1);
}

// Opens the dialog that fits the definition and writes the result back to the tree. True means
// that something was changed; the callers mark the package on it.
bool HMeasPresetAppPanel::OpenPropertyDialog(int32_t id, int32_t parentId) {
  HTreeNode* node = m_binding->GetSelectedNode();
  // The id has to be that of the selected node, because the new text or the new id is written into
  // that very node at the end.
  if (id == 0 || !node || node->GetData() != id) return false;
  // A user calculation is changed in the wizard it was made in.
  if (const HBaseMeasOpDef* op = HMeasPoolDefEx::GetInstance()->FindOpDef(id); op && dynamic_cast<const HCalcOpDefCustom*>(op))
    return ModifyCalculation(id);
  std::unique_ptr<HMeasPropertyBaseController> controller(HMeasPropertyControllerFactory::GetInstance().CreateController(id));
  // A definition for which the factory has no controller has no properties to edit here.
  if (!controller) return false;
  // Null for an item. The test steers three later steps: the parent id, the kind of dialog, and
  // whether the node takes a new text or a new id.
  auto* study = dynamic_cast<HMeasStudyPropertyController*>(controller.get());
  if (study) study->SetParentId(parentId);
  {
    std::unique_ptr<HMeasPanelDlg> dialog;
    if (study)
      dialog = std::make_unique<HMeasStudyPropertyDlg>(*controller);
    else
      dialog = std::make_unique<HMeasItemPropertyDlg>(*controller);
    // Cancel leaves before Apply, so the edits held in the controller vanish with it.
    if (dialog->DoModal() != DIALOG_OK) return false;
  }
  HMeasPropertyBaseController::ApplyContext context;
  context.studyId = parentId;
  controller->Apply(context);
  // Apply puts the definition it changed or made into the context. Without one nothing is reported
  // and the tree stays as it is.
  if (!context.result) return false;
  const std::vector<int32_t>& changed = controller->GetChangedItemIds();
  ReportChangedMeasIds(*this, std::set<int32_t>(changed.begin(), changed.end()));
  // An item's controller can also have deleted items, which are reported separately from the
  // changed ones.
  if (auto* item = dynamic_cast<HMeasItemPropertyController*>(controller.get()))
    ReportDeletedMeasIds(*this, item->GetDeletedItems());
  UpdateExamResultsOf(*this, changed);
  if (study)
    node->SetText(study->GetEditedName().c_str());
  else
    // A factory item is now a user operation in its place.
    m_binding->RenameSelectedNode(context.result->GetId());
  m_binding->RefreshTree();
  return true;
}

void HMeasPresetAppPanel::OnButton(int32_t id) {
  switch (id) {
    case kRemoveAll: RemoveAll(); break;
    case kRemove: RemoveSelected(); break;
    case kAddAll: AddAll(); break;
    case kAdd: AddSelected(); break;
    case kUp: Move(true); break;
    case kDown: Move(false); break;
    case kDefault: ToggleDefault(); break;
    case kDelete: DeleteItem(); break;
    case kNewStudy: NewStudy(); break;
    case kNew:
    case kProperty:
      // New and Property open dialogs the user can cancel, so the change is marked here on a true
      // result alone. The buttons are updated in both cases, since the selection may have moved.
      if (id == kNew ? NewItem() : EditProperty()) {
        Changed();
        m_tree->RepaintAll();
      }
      UpdateButtons();
      break;
    default: break;
  }
}

// True means that the mail was dealt with; OnChildMail passes the rest on to the base class.
bool HMeasPresetAppPanel::HandleChildMail(HChildMessage& r) {
  switch (r.mailId) {
    case WN_CLICK:
      // Deleting a user operation changes the pool, not the package shown.
      if (Editable() || r.senderId == kDelete) OnButton(r.senderId);
      return true;
    case COMBO_MAIL_CHOSEN:
      if (r.senderId == kSource) {
        // The page is told the row first, so that ChooseSourceRow gets it back at the next reload.
        // The filter then starts over at its first row for the new source.
        NotifyParent(kSetSourceRow, static_cast<uint16_t>(m_binding->Data().GetLookupKey()), m_source->GetCurSel());
        m_filter->SetCurSel(0);
        FillAvailableList(0);
        UpdateButtons();
      } else if (r.senderId == kFilter) {
        FillAvailableList(static_cast<int32_t>(r.data));
        UpdateButtons();
      } else if (r.senderId == kSequence) {
        // A factory package keeps its sequence: the box shows it again.
        if (Editable())
          SetSequence();
        else
          FillSequence();
      }
      return true;
    case IV_CURRENT_ROW:
    case IV_CLICK_ON_NOTHING:
    case LV_MAIL_SELECTION:
    case COMBO_MAIL_CLOSED:
    case TV_NODE_SELECTED: UpdateButtons(); return true;
    case TV_ACTIVATED:
      // Activating a tree entry stands for the "Property" button and is ignored while that button
      // is disabled.
      if (HButton* b = GetButton(kProperty); b && !b->IsDisabled() && EditProperty()) Changed();
      UpdateButtons();
      return true;
    case IV_ACTIVATED:
      if (HButton* b = GetButton(kAdd); r.senderId == kAvailable && b && !b->IsDisabled()) AddSelected();
      return true;
    case TV_NODE_EXPANDED: m_binding->RefreshSelectedStudyIcon(); return true;
    default: return false;
  }
}

void HMeasPresetAppPanel::OnChildMail(HChildMessage& r) {
  if (!HandleChildMail(r)) HMeasPresetItemPanel::OnChildMail(r);
}

namespace {

struct GenPanelControl {
  int32_t id, x, y, w, h, focus;
  const char* text;
};
constexpr GenPanelControl kGenPanelButtons[] = {
    {HMeasPresetGenPanel::kProperty, 550, 140, 101, 38, 8, "Property"},
    {HMeasPresetGenPanel::kDefault, 550, 190, 101, 38, 9, "Default#04"},
    {HMeasPresetGenPanel::kUp, 550, 280, 101, 38, 10, "Move Up"},
    {HMeasPresetGenPanel::kDown, 550, 330, 101, 38, 11, "Move Down"},
    {HMeasPresetGenPanel::kAdd, 170, 140, 101, 38, 2, ">"},
    {HMeasPresetGenPanel::kAddAll, 170, 190, 101, 38, 3, ">>"},
    {HMeasPresetGenPanel::kRemove, 170, 280, 101, 38, 4, "<"},
    {HMeasPresetGenPanel::kRemoveAll, 170, 330, 101, 38, 5, "<<"},
};
constexpr GenPanelControl kGenPanelLabels[] = {
    {HMeasPresetGenPanel::kSequenceLabel, 290, 4, 131, 26, -1, "Measure Sequence"},
    {HMeasPresetGenPanel::kSelectedLabel, 290, 37, 125, 26, -1, "Selected Items#01"},
    {HMeasPresetGenPanel::kAvailableLabel, 0, 33, 175, 26, -1, "Available Items#01"},
};
constexpr int32_t kGenPanelWidth = 680, kGenPanelHeight = 450;
// The general study of the panels: the first built-in general package's.
constexpr int32_t kBuiltInGeneralPackages = 6;
// The default row's mark in the first column of the chosen items.
constexpr char kGenDefaultMark[] = "\x19";

// Null for an id the pool does not know; the functions below test for that.
const HBaseMeasOpDef* PoolOp(int32_t id) { return HMeasPoolDefEx::GetInstance()->FindOpDef(id); }

// Empty text for an unknown id or a definition without a name, so a list cell gets a valid string
// either way.
const char* PoolOpName(int32_t id) {
  const HBaseMeasOpDef* op = PoolOp(id);
  return op && op->GetName() ? op->GetName() : "";
}

// A measurement of the area-ratio or volume methods behaves as a
// calculation on these screens.
bool IsCalcLike(const HBaseMeasOpDef* op) {
  if (!op) return false;
  // On these screens the difference decides about "Property": a chosen row that behaves as a
  // calculation does not enable the button and does not open when it is activated.
  if (op->GetType() & MEAS_KIND_CALC) return true;
  const auto* measure = dynamic_cast<const HMeasOpDef*>(op);
  return measure && (measure->GetMethod() == 45 || measure->GetMethod() == 50);
}

// The row alone selected and current (choosing the current row again
// leaves the list's choice as it was, so the row is selected outright).
void ChooseOnlyRow(HListView* list, int32_t row) {
  list->SetCurSel(row, true);
  list->SetItemSelected(row, true);
}

// A row of texts, the last (the name) with the kind's picture.
HListItem* MakeRow(HListView* list, int32_t id, std::initializer_list<const char*> texts) {
  // The row's own text is the name: the second text when there are several, else the first. {"",
  // "Depth"} gives a row "Depth" with an empty cell in front, where the default mark goes.
  auto* row = new HListItem(texts.size() > 1 ? *(texts.begin() + 1) : *texts.begin());
  row->SetOwner(list);
  size_t column = 0;
  for (const char* text : texts) {
    auto* cell = new HListCell(row);
    cell->SetText(text);
    if (++column == texts.size())
      if (const HMeasKindIcon icon = KindIconOf(id); icon.name) cell->SetIcon(icon.name, icon.placement);
    row->AddCell(cell);
  }
  row->SetUserData(id);
  return row;
}

}  // namespace

// Creates the controls alone. Columns and rows wait for ShowStudy, because the scan mode key is
// not known before it. As in the other panel the size passed in gives way to a fixed one, here 680
// by 450.
HMeasPresetGenPanel::HMeasPresetGenPanel(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t, int32_t)
    : HMeasPresetItemPanel(parent, id, x, y, kGenPanelWidth, kGenPanelHeight) {
  CreateChildMailQueue(32);
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  for (const GenPanelControl& c : kGenPanelButtons) {
    HButton* button = f->CreateButton(this, c.id, c.x, c.y, c.w, c.h);
    button->SetText(Translate(c.text));
    button->SetFocusIndex(c.focus);
    button->Show();
    m_buttons.push_back(button);
  }
  for (const GenPanelControl& c : kGenPanelLabels) {
    HLabel* label = f->CreateLabel(this, c.id, c.x, c.y, c.w, c.h);
    label->SetText(Translate(c.text));
    label->Show();
  }
  m_sequence = f->CreateComboBox(this, kSequence, 430, 4, 101, 23);
  m_sequence->SetFocusIndex(6);
  m_sequence->Show();
  m_available = f->CreateListView(this, kAvailable, 0, 65, 161, 380);
  m_available->SetFocusIndex(1);
  m_available->Show();
  m_selected = f->CreateListView(this, kSelected, 280, 70, 251, 380);
  m_selected->SetFocusIndex(7);
  m_selected->Show();
}

HMeasPresetGenPanel::~HMeasPresetGenPanel() = default;

HButton* HMeasPresetGenPanel::GetButton(int32_t which) const {
  for (HButton* b : m_buttons)
    if (b->GetObjectId() == which) return b;
  return nullptr;
}

// The package passed in is not used: the panel offers the items of a built-in general package and
// asks its page for the user's choice. Key and exam mode are set first, since the lookups in
// Initialize depend on them.
void HMeasPresetGenPanel::ShowStudy(HMeasPackDefEx*, int32_t key) {
  SetModeKey(key);
  SetExamMode(static_cast<int32_t>(NotifyParentData(MEAS_PRESET_NOTIFY_EXAM_MODE, 0)));
  Initialize();
}

void HMeasPresetGenPanel::SetModeKey(int32_t key) { m_data.SetScanModeKey(key); }

void HMeasPresetGenPanel::SelectStudy() {
  HMeasPackIterator it(kBuiltInGeneralPackages, true);
  if (it.Next()) m_data.SelectPackage(it.GetPackDef()->GetId());
  // Asked after the package is selected, because the lookup key that names the page's choice comes
  // from the study data.
  m_defaultRow = static_cast<int32_t>(NotifyParent(kGetDefaultRow, static_cast<uint16_t>(m_data.GetLookupKey()), 0));
}

// Sets up the columns and fills the lists for the first time. Reload repeats the filling without
// the column setup.
void HMeasPresetGenPanel::Initialize() {
  SelectStudy();
  m_available->SetSortable(true);
  m_selected->SetSortable(true);
  // The widths come to 80 for the mark and 680 / 2 - 197 = 143 for the name, together 223 in a
  // list 251 wide. The left list's column below gets (680 - 385) / 2 = 147 of 161.
  const int16_t widths[] = {80, static_cast<int16_t>(kGenPanelWidth / 2 - 197)};
  const char* const titles[] = {Translate("Default#02"), Translate("Item Name")};
  m_selected->SetHeaderTitles(2, widths, titles);
  const int16_t available[] = {static_cast<int16_t>((kGenPanelWidth - 385) / 2)};
  m_available->SetColumnWidths(1, available);
  FillLists();
  ShowDefaultMark();
  m_available->Refresh(0);
  m_selected->Refresh(0);
  UpdateButtons();
}

void HMeasPresetGenPanel::Reload() {
  SelectStudy();
  FillLists();
  ShowDefaultMark();
  m_available->Refresh(0);
  m_selected->Refresh(0);
  UpdateButtons();
}

// Puts the item at the given row, or at the end for -1. The first text stays empty here;
// ShowDefaultMark fills that column.
void HMeasPresetGenPanel::InsertSelectedRow(int32_t id, int32_t at) {
  m_selected->InsertItem(MakeRow(m_selected, id, {"", PoolOpName(id)}), at);
}

void HMeasPresetGenPanel::InsertAvailableRow(int32_t id, int32_t at) {
  m_available->InsertItem(MakeRow(m_available, id, {PoolOpName(id)}), at);
}

void HMeasPresetGenPanel::FillLists() {
  // Without a study the lists keep what they show.
  if (!m_data.HasStudy()) return;
  m_available->DeleteAllItems();
  m_ids.clear();
  if (m_selected->GetItemCount() > 0) m_selected->DeleteAllItems();
  const auto key = static_cast<uint16_t>(m_data.GetLookupKey());
  // The page adds its ids to the end of this vector, so it has to be empty by now. The call passes
  // the vector's address as the notify's data.
  NotifyParent(kGetChoice, key, reinterpret_cast<intptr_t>(&m_ids));
  for (int32_t id : m_ids) InsertSelectedRow(id, -1);
  std::vector<int32_t> available;
  // The chosen ids go along, so that the left list can offer what has not been chosen yet.
  m_data.CollectSubOpItemIds(available, m_ids);
  for (int32_t id : available) {
    const HBaseMeasOpDef* op = PoolOp(id);
    if (!op) continue;
    const auto* pseudo = dynamic_cast<const HMeasPseudoOpDef*>(op);
    InsertAvailableRow(pseudo ? pseudo->GetRefOpId() : id, -1);
  }
  FillSequenceCombo(m_sequence, static_cast<int32_t>(NotifyParent(kGetSequence, key, 0)));
}

// Empties the mark column and then marks the default row, if there is one in range; -1 means none.
// It has to run after a row was inserted, moved or removed, since the mark is plain text that
// would travel with its row.
void HMeasPresetGenPanel::ShowDefaultMark() {
  for (int32_t row = 0; row < m_selected->GetItemCount(); ++row) m_selected->SetItemText(0, row, "");
  if (m_defaultRow >= 0 && m_defaultRow < m_selected->GetItemCount())
    m_selected->SetItemText(0, m_defaultRow, kGenDefaultMark);
}

void HMeasPresetGenPanel::MarkModified() {
  if (!m_modified) NotifyParentData(kChanged, 1);
  m_modified = 1;
}

void HMeasPresetGenPanel::UpdateButtons() {
  const int32_t chosen = m_selected->GetFirstSelectedIndex();
  const int32_t rows = m_selected->GetItemCount();
  // "Property" starts out disabled in the table and is enabled below when the chosen row is a
  // known operation that does not behave as a calculation.
  const std::pair<int32_t, bool> states[] = {
      {kAdd, m_available->HasSelection()},
      {kAddAll, m_available->GetItemCount() > 0},
      {kRemove, chosen >= 0},
      {kRemoveAll, rows > 0},
      {kUp, chosen > 0},
      {kDown, chosen >= 0 && chosen < rows - 1},
      {kDefault, chosen >= 0},
      {kProperty, false},
  };
  for (const auto& [id, on] : states)
    if (HButton* b = GetButton(id)) b->SetEnabled(on);
  if (chosen >= 0)
    if (const HBaseMeasOpDef* op = PoolOp(static_cast<int32_t>(m_selected->GetItemData(chosen))); op && !IsCalcLike(op))
      GetButton(kProperty)->SetEnabled(true);
}

// Moves an item from the left list to the right one, below the chosen row there or at the end when
// none is chosen.
void HMeasPresetGenPanel::AddSelected() {
  const int32_t from = m_available->GetFirstSelectedIndex();
  if (from < 0) return;
  const int32_t chosen = m_selected->GetFirstSelectedIndex();
  const int32_t at = chosen >= 0 ? chosen + 1 : m_selected->GetItemCount();
  MarkModified();
  // Read before the row is removed, as the id lives in the row.
  const auto id = static_cast<int32_t>(m_available->GetItemData(from));
  m_available->RemoveItemAt(from);
  InsertSelectedRow(id, at);
  // The default is kept by row number and has to follow its item: with the default in row 2,
  // inserting at 1 moves it to 3, while inserting at 3 leaves it at 2.
  if (m_defaultRow >= at) ++m_defaultRow;
  ShowDefaultMark();
  ChooseOnlyRow(m_selected, at);
  // Selects the row that moved up into the gap, or the new last row: taking row 3 out of four
  // leaves three, and row 2 is chosen.
  if (const int32_t left = m_available->GetItemCount(); left > 0) ChooseOnlyRow(m_available, from < left ? from : from - 1);
  UpdateButtons();
}

void HMeasPresetGenPanel::AddAll() {
  // Taking row 0 until nothing is left keeps the items in their order. They are appended on the
  // right, so the default row's number stays valid.
  while (m_available->GetItemCount() > 0) {
    InsertSelectedRow(static_cast<int32_t>(m_available->GetItemData(0)), -1);
    m_available->RemoveItemAt(0);
  }
  MarkModified();
  ShowDefaultMark();
  m_available->Refresh(0);
  m_selected->Refresh(0);
  // Clears the earlier choice, so that the last row added is left as the single selected one.
  m_selected->SelectAllItems(false);
  if (m_selected->GetItemCount() > 0) ChooseOnlyRow(m_selected, m_selected->GetItemCount() - 1);
  UpdateButtons();
}

// The reverse of AddSelected: the item goes below the chosen row of the left list, or to its end.
void HMeasPresetGenPanel::RemoveSelected() {
  const int32_t from = m_selected->GetFirstSelectedIndex();
  if (from < 0) return;
  const int32_t listed = m_available->GetFirstSelectedIndex();
  const int32_t at = listed >= 0 ? listed + 1 : m_available->GetItemCount();
  MarkModified();
  const auto id = static_cast<int32_t>(m_selected->GetItemData(from));
  m_selected->RemoveItemAt(from);
  // Removing the default item leaves the choice without one. Removing a row above it shifts it up:
  // with the default in row 3, taking out row 1 makes it 2.
  if (m_defaultRow == from)
    m_defaultRow = -1;
  else if (m_defaultRow > from)
    --m_defaultRow;
  ShowDefaultMark();
  InsertAvailableRow(id, at);
  ChooseOnlyRow(m_available, at);
  if (const int32_t left = m_selected->GetItemCount(); left > 0) ChooseOnlyRow(m_selected, from < left ? from : from - 1);
  UpdateButtons();
}

void HMeasPresetGenPanel::RemoveAll() {
  // Copies the rows to the top of the left list in their order, row 0 to row 0 and row 1 to row 1,
  // ahead of what is listed there. They are deleted afterwards, since the ids are read from them.
  for (int32_t row = 0; row < m_selected->GetItemCount(); ++row)
    InsertAvailableRow(static_cast<int32_t>(m_selected->GetItemData(row)), row);
  m_selected->DeleteAllItems();
  m_defaultRow = -1;
  MarkModified();
  ShowDefaultMark();
  m_available->Refresh(0);
  m_selected->Refresh(0);
  UpdateButtons();
}

// Shifts the one selected row by a single place. Several selected rows, a list of fewer than two
// rows, or a move past either end changes nothing.
void HMeasPresetGenPanel::Move(bool up) {
  const int32_t rows = m_selected->GetItemCount();
  const std::vector<int16_t>& picked = m_selected->GetSelectedIndices();
  if (rows < 2 || picked.size() != 1) return;
  // Copied out before the move, because picked may refer to the list's live selection, which
  // MoveItem can alter.
  const int32_t row = picked[0];
  const int32_t to = up ? row - 1 : row + 1;
  if (to < 0 || to >= rows) return;
  m_selected->MoveItem(row, to);
  // The mark follows the moved item; the item it passed takes its old row.
  if (m_defaultRow == row)
    m_defaultRow = to;
  else if (m_defaultRow == to)
    m_defaultRow = row;
  MarkModified();
  ShowDefaultMark();
  ChooseOnlyRow(m_selected, to);
  UpdateButtons();
}

void HMeasPresetGenPanel::MoveUp() { Move(true); }
void HMeasPresetGenPanel::MoveDown() { Move(false); }

void HMeasPresetGenPanel::ToggleDefault() {
  const int32_t row = m_selected->GetFirstSelectedIndex();
  if (row < 0) return;
  // Pressing the button on the row that is already the default takes the mark away, leaving -1. On
  // another row it moves the mark there, so there is one default at most.
  m_defaultRow = m_defaultRow == row ? -1 : row;
  ShowDefaultMark();
  MarkModified();
  UpdateButtons();
}

void HMeasPresetGenPanel::EditProperty() {
  const int32_t row = m_selected->GetFirstSelectedIndex();
  const HBaseMeasOpDef* op = row >= 0 ? PoolOp(static_cast<int32_t>(m_selected->GetItemData(row))) : nullptr;
  // A row that is not a measurement has nothing to edit here, nor has an id the pool does not
  // know.
  if (!op || !(op->GetType() & MEAS_KIND_MEASURE)) return;
  std::unique_ptr<HMeasPropertyBaseController> controller(
      HMeasPropertyControllerFactory::GetInstance().CreateController(op->GetId()));
  if (!controller) return;
  // The answer is carried out of the block, so the dialog is gone before the controller's edits
  // are applied.
  bool ok = false;
  {
    HMeasItemPropertyDlg dialog(*controller);
    ok = dialog.DoModal() == DIALOG_OK;
  }
  if (ok) {
    HMeasPropertyBaseController::ApplyContext context;
    context.studyId = m_data.GetStudyId();
    controller->Apply(context);
    if (context.result) {
      // Applying can yield a definition with another id. The row takes over that id and its name
      // but keeps its place, so the default row stays right.
      m_selected->SetItemValue(row, context.result->GetId());
      m_selected->SetItemText(1, row, PoolOpName(context.result->GetId()));
    }
    MarkModified();
  }
  UpdateButtons();
}

void HMeasPresetGenPanel::AvailableRowActivated() {
  if (HButton* b = GetButton(kAdd); b && !b->IsDisabled()) AddSelected();
}

void HMeasPresetGenPanel::SelectedRowActivated() {
  const int32_t row = m_selected->GetFirstSelectedIndex();
  const HBaseMeasOpDef* op = row >= 0 ? PoolOp(static_cast<int32_t>(m_selected->GetItemData(row))) : nullptr;
  if (op && (op->GetType() & MEAS_KIND_MEASURE) && !IsCalcLike(op)) EditProperty();
}

// Hands the list, the sequence and the default row to the page, which holds them for each scan
// mode. The page calls this on hide, and CommitGeneral calls it for the page in view.
void HMeasPresetGenPanel::Save() {
  m_ids.clear();
  for (int32_t row = 0; row < m_selected->GetItemCount(); ++row) {
    const auto id = static_cast<int32_t>(m_selected->GetItemData(row));
    // An id the pool no longer knows ends the saving before the first notify, so the page keeps
    // its earlier choice whole.
    if (!PoolOp(id)) return;
    m_ids.push_back(id);
  }
  const auto key = static_cast<uint16_t>(m_data.GetLookupKey());
  const int16_t sequence = m_sequence->GetCurSel();
  // The three notifies carry the same key and so reach the same choice of the page. The page
  // copies the ids out of the vector during the call.
  NotifyParent(kStoreChoice, key, reinterpret_cast<intptr_t>(&m_ids));
  // Without a chosen row the sequence is stored as 1, "None".
  NotifyParent(kStoreSequence, key, sequence >= 0 ? m_sequence->GetItemData(sequence) : 1);
  NotifyParent(kStoreDefaultRow, key, m_defaultRow);
}

void HMeasPresetGenPanel::OnButton(int32_t id) {
  switch (id) {
    case kProperty: EditProperty(); break;
    case kDefault: ToggleDefault(); break;
    case kUp: MoveUp(); break;
    case kDown: MoveDown(); break;
    case kAdd: AddSelected(); break;
    case kAddAll: AddAll(); break;
    case kRemove: RemoveSelected(); break;
    case kRemoveAll: RemoveAll(); break;
    default: break;
  }
}

bool HMeasPresetGenPanel::HandleChildMail(HChildMessage& r) {
  switch (r.mailId) {
    case WN_CLICK: OnButton(r.senderId); return true;
    case IV_CURRENT_ROW:
    case IV_CLICK_ON_NOTHING:
    case LV_MAIL_SELECTION:
    case COMBO_MAIL_CLOSED: UpdateButtons(); return true;
    case COMBO_MAIL_CHOSEN:
      // A new sequence is just noted as a change here; Save reads the value from the box.
      if (r.senderId == kSequence) MarkModified();
      return true;
    case IV_ACTIVATED:
      if (r.senderId == kAvailable)
        AvailableRowActivated();
      else if (r.senderId == kSelected)
        SelectedRowActivated();
      return true;
    default: return false;
  }
}

void HMeasPresetGenPanel::OnChildMail(HChildMessage& r) {
  if (!HandleChildMail(r)) HMeasPresetItemPanel::OnChildMail(r);
}

// Takes the panel's data without creating it; that happens in OnPageShow.
HScanModeStudyPage::HScanModeStudyPage(int32_t id, int32_t panelId, int32_t key, int32_t panelHeight, int32_t focus)
    : HAbstractPage(id), m_panelId(panelId), m_key(key), m_panelHeight(panelHeight), m_focus(focus) {}

// OnPageShow calls this hook, so the two kinds of page share their show and hide code and differ
// in the panel they make.
HMeasPresetItemPanel* HAppPresetPage::CreatePanel(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height) {
  return new HMeasPresetAppPanel(this, id, x, y, width, height);
}

HMeasPresetItemPanel* HGeneralPresetPage::CreatePanel(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height) {
  return new HMeasPresetGenPanel(this, id, x, y, width, height);
}

// Makes a new panel at each showing. It is filled for the page's package and scan mode before it
// appears, and asks upwards for the rows or the choice that the previous panel left.
void HScanModeStudyPage::OnPageShow() {
  constexpr int32_t kX = 20, kY = 20, kW = 700;
  m_panel = CreatePanel(m_panelId, kX, kY, kW, m_panelHeight);
  m_panel->SetFocusIndex(m_focus);
  m_panel->ShowStudy(m_package, m_key);
  m_panel->Show();
}

// Saves what lives in the panel's controls alone, and then forgets the panel. The pointer has to
// be cleared, because SetPackage would otherwise refresh a panel that is no longer in view.
void HScanModeStudyPage::OnPageHide() {
  if (auto* app = dynamic_cast<HMeasPresetAppPanel*>(m_panel)) app->SaveFilterSelection();
  // A caliper panel hands its choice back to the page that holds it.
  if (auto* general = dynamic_cast<HMeasPresetGenPanel*>(m_panel)) general->Save();
  m_panel = nullptr;
}

// A hidden page merely remembers the package until OnPageShow; a page in view passes it to its
// panel at once.
void HScanModeStudyPage::SetPackage(HMeasPackDefEx* package) {
  m_package = package;
  if (m_panel) m_panel->ShowStudy(m_package, m_key);
}

// ------------------------------------------------------------ measure page

void HAppPresetTopPage::SetExamMode(int32_t examMode) {
  m_examMode = examMode;
  m_state.SetExamMode(static_cast<uint32_t>(examMode));
  // The kept source and filter rows belong to the exam mode being left and must go before the
  // panels ask for them again.
  m_state.ResetRows();
  RefreshForExamMode();
}

void HAppPresetTopPage::RefreshForExamMode() {
  // The exam mode's own user package is what the page edits; one is made
  // when it has only factory ones (never edited in place).
  m_state.LoadPackage();
  HMeasPackDefEx* own = HMeasDefManagerEx::Instance().FindPackDef(m_state.GetPackageId());
  // When the state names no package that can be found, the exam mode's first application package
  // is shown instead.
  SelectPackage(own ? own : ExamModePackage(m_examMode, kApplicationPackages));
}

void HAppPresetTopPage::DropUntouchedPackage() {
  // The pointer is cleared when the state really dropped the package, as it would otherwise refer
  // to a deleted one.
  if (m_state.DropUntouchedPackage()) m_package = nullptr;
}

// Makes a package the one on view and passes it to the name box, the top panel and the scan pages.
// Null is allowed and shows an empty name.
void HAppPresetTopPage::SelectPackage(HMeasPackDefEx* package) {
  m_package = package;
  // The state gets an id for a user package alone. A factory package and no package both give -1,
  // which tells it that there is nothing to edit or commit. The same-menu question below comes
  // after this, so that it is answered for the new package.
  m_state.SetPackageId(m_package && m_package->IsCustom() ? m_package->GetId() : -1);
  m_sameMenu = m_state.UsesSameMenu();
  RefreshName();
  ForEachScanPage(m_scanPages, [&](HScanModeStudyPage* p) { p->SetPackage(m_package); });
  ApplyMenuMode();
}

// The name box and the top panel exist while the page is shown, so both are tested for null:
// SetExamMode can reach this code on a hidden page.
void HAppPresetTopPage::RefreshName() {
  if (m_name) {
    m_name->SetText(m_package ? m_package->GetName() : "");
    // Only a user package takes another name.
    m_name->SetEnabled(m_package && m_package->IsCustom());
  }
  // In the top panel the 2D study stands for the one common menu, hence the fixed key.
  if (m_top) m_top->ShowStudy(m_package, MEAS_KEY_2D);
}

// Puts the edited package into its final form in memory. False means it was refused: the focus
// goes to the name box, and the callers stop so that the user stays on the package. With no user
// package there is nothing to refuse and the result is true.
bool HAppPresetTopPage::CommitPackage() {
  if (!m_package || !m_package->IsCustom()) return true;
  // Noted beforehand, because the commit may remove the package.
  const int32_t id = m_package->GetId();
  // The package made on show and left as it was changes nothing by going.
  const bool untouched = !m_modified;
  if (!m_state.CommitPackage(id)) {
    if (m_name) m_name->SetFocus();
    return false;
  }
  if (m_state.GetPackageId() < 0) {
    // An empty package without a name is gone; the caller shows the next.
    if (!untouched) m_modified = true;
    // Clears the pointers to the removed package here and in the scan pages.
    SelectPackage(nullptr);
    return true;
  }
  // The 2D study is the one menu the top panel edits.
  m_state.CommitSameMenu(m_sameMenu, MEAS_KEY_2D);
  // Selecting the package again makes the panels read the studies as the commit left them.
  if (m_sameMenu) SelectPackage(m_package);
  return true;
}

// Checks the package without committing it, for an Apply when nothing was changed. A package made
// on show that the user has not touched is let through, so Apply does not complain about it.
bool HAppPresetTopPage::ValidatePackage() {
  if (!m_package || !m_package->IsCustom() || m_state.IsUntouchedPackage()) return true;
  if (m_state.ValidatePackage(m_package->GetId())) return true;
  if (m_name) m_name->SetFocus();
  return false;
}

// Makes a new package for the exam mode and selects it. The state keeps it by id, so the pointer
// is looked up from there. It counts as a change at once, unlike the package that is made when an
// exam mode is shown.
void HAppPresetTopPage::CreateDefaultPackageAndShow() {
  m_state.CreateDefaultPackage(static_cast<uint32_t>(m_examMode));
  SelectPackage(HMeasDefManagerEx::Instance().FindPackDef(m_state.GetPackageId()));
  m_modified = true;
}

void HAppPresetTopPage::NewPackage() {
  if (!CommitPackage()) return;
  CreateDefaultPackageAndShow();
}

std::string HAppPresetTopPage::ExamModeName() {
  std::vector<HExamModeDesc> modes;
  SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_LIST, 0, reinterpret_cast<intptr_t>(&modes));
  // A name may fill its array without a closing zero, so strnlen keeps the copy within the array.
  for (const HExamModeDesc& d : modes)
    if (d.id == m_examMode) return std::string(d.name, strnlen(d.name, sizeof d.name));
  return {};
}

// Opens the list of the exam mode's packages. The current package is committed first, because the
// dialog works on the committed ones; a refused name keeps the user on the page.
void HAppPresetTopPage::Advanced() {
  if (!CommitPackage()) return;
  std::vector<int32_t> ids;
  int32_t row = -1;
  m_state.CollectPackages(ids, row);
  const std::string name = ExamModeName();
  // Noted before the dialog runs: if the package is deleted in it, m_package can no longer be
  // asked for its id.
  const int32_t shown = m_package ? m_package->GetId() : -1;
  HPackageCustomDlg dialog(name.c_str(), m_examMode, 0, 0, 1365, 768 - Layout("MUF_FOOTER_HEIGHT"), &ids, row);
  const bool ok = dialog.DoModal() == DIALOG_OK;
  HMeasDefManagerEx& manager = HMeasDefManagerEx::Instance();
  // The package shown may have been deleted in the dialog.
  if (!manager.FindPackDef(shown)) m_package = nullptr;
  if (ok) {
    m_modified = true;
    // OK with an empty list means that the exam mode has lost its last package, so it gets a new
    // one to edit.
    if (ids.empty()) {
      CreateDefaultPackageAndShow();
      return;
    }
    // The index is kept within the list: of three ids, index 5 selects the last one (2) and index
    // -1 the first (0).
    const auto chosen = static_cast<size_t>(std::max(dialog.GetDefaultIndex(), 0));
    SelectPackage(manager.FindPackDef(ids[std::min(chosen, ids.size() - 1)]));
  } else if (!manager.FindPackDef(m_state.GetPackageId())) {
    // The dialog was cancelled, yet the edited package can no longer be found. The page needs one
    // to work on.
    CreateDefaultPackageAndShow();
  }
}

void HAppPresetTopPage::OnPageShow() {
  // Below 0 means that no exam mode has been set yet, so the dialog is asked for it.
  if (m_examMode < 0) SetExamMode(AskExamMode(this));
  HCtrlAbstractFactory* f = FactoryOf(this);
  HLabel* label = f->CreateLabel(this, kPackLabel, 20, 20, 110, 23);
  label->SetText(Translate("Meas Pack"));
  label->Show();
  m_name = f->CreateEditText(this, kNameEdit, 140, 20, 150, 23);
  m_name->SetMaxLength(kMaxNameChars);
  m_name->SetFocusIndex(3);
  m_name->Show();
  m_sameMenuBox = f->CreateCheckBox(this, kSameMenu, 300, 20, 250, 23);
  m_sameMenuBox->SetText(Translate("Use same menu for all scan modes"));
  m_sameMenuBox->SetFocusIndex(4);
  m_sameMenuBox->SetCheck(m_sameMenu);
  m_sameMenuBox->Show();
  HButton* create = f->CreateButton(this, kNewPackage, 555, 10, 80, 38);
  create->SetText(Translate("New"));
  create->SetFocusIndex(5);
  create->Show();
  HButton* advanced = f->CreateButton(this, 32775, 640, 10, 113, 38);
  advanced->SetText(Translate("Advanced"));
  advanced->SetFocusIndex(5);
  // OnChildMail compares the sender with kAdvanced, so this is the id that counts and not the one
  // given at creation.
  advanced->SetObjectId(kAdvanced);
  advanced->Show();
  // The line is 944 long, or 20 less than the page when the page is narrower: a width of 764 gives
  // 744.
  HSplitHLine* line = f->CreateSplitHLine(this, kSplitLine, 20, 57, 944 > GetWidth() ? GetWidth() - 20 : 944, 1);
  line->Show();
  m_top = new HMeasPresetAppPanel(this, kTopPanel, 20, 69, 700, 241);
  m_top->SetFocusIndex(7);
  // Fills the name box and loads the study into the top panel, so both have to exist by now.
  RefreshName();
  m_scanPages = BuildScanPages<HAppPresetPage>(this, kScanPages, 10, 70, 743, 480, 6, kMeasureScanPages, m_package);
  // Needs the top panel and the scan pages, and shows one of the two. That is why neither was
  // shown above.
  ApplyMenuMode();
  // The dialog shows its "Import Custom" and "Export Custom" buttons for this page; OnPageHide has
  // them hidden again.
  NotifyParentData(MEAS_PRESET_NOTIFY_CUSTOM_BUTTONS, 1);
}

// The pointers are cleared because SetExamMode and SelectPackage can still be called while the
// page is hidden; they test for null and then just keep the data.
void HAppPresetTopPage::OnPageHide() {
  NotifyParentData(MEAS_PRESET_NOTIFY_CUSTOM_BUTTONS, 0);
  m_name = nullptr;
  m_sameMenuBox = nullptr;
  m_top = nullptr;
  m_scanPages = nullptr;
}

// Swaps between the single top panel and the tabs for the scan modes. It does nothing before both
// exist, so SelectPackage can call it on a hidden page.
void HAppPresetTopPage::ApplyMenuMode() {
  if (!m_top || !m_scanPages) return;
  if (m_sameMenu) {
    m_scanPages->Hide();
    m_scanPages->SetVisibleFlag(false);
    m_top->SetVisibleFlag(true);
    // Both branches load the study again before showing it, since it may have been changed in the
    // other view meanwhile.
    RefreshName();
    m_top->Show();
  } else {
    m_top->Hide();
    m_top->SetVisibleFlag(false);
    m_scanPages->SetVisibleFlag(true);
    ForEachScanPage(m_scanPages, [&](HScanModeStudyPage* p) { p->SetPackage(m_package); });
    m_scanPages->Show();
  }
  // The box follows the flag here because a newly selected package can change it as well as the
  // user.
  if (m_sameMenuBox) m_sameMenuBox->SetCheck(m_sameMenu);
}

void HAppPresetTopPage::RenamePackage() {
  if (!m_name || !m_package || !m_package->IsCustom()) return;
  const char* text = m_name->GetText();
  // A text equal to the name, as after RefreshName has filled the box, is no change and must not
  // mark the page.
  if (std::strcmp(text, m_package->GetName()) == 0) return;
  m_package->SetName(text);
  // The package's studies carry its name; the trees' roots show it.
  for (int32_t key : kMeasPackageKeys)
    if (auto* study = dynamic_cast<HMeasStudyDefExCustom*>(FindStudyDefInMap(*m_package, key))) study->SetName(text);
  if (m_top) m_top->ShowName(text);
  ForEachScanPage(m_scanPages, [&](HScanModeStudyPage* p) {
    if (auto* panel = dynamic_cast<HMeasPresetAppPanel*>(p->GetPanel())) panel->ShowName(text);
  });
  m_modified = true;
}

void HAppPresetTopPage::ToggleSameMenu() {
  m_sameMenu = m_sameMenuBox && m_sameMenuBox->GetCheck();
  // With a factory package the box changes the view alone and nothing is stored.
  if (m_package && m_package->IsCustom()) {
    // The scan mode shown is the menu every scan mode takes.
    auto* shown = m_scanPages ? dynamic_cast<HScanModeStudyPage*>(m_scanPages->GetCurrentPage()) : nullptr;
    // The key tells which study becomes the common one. When no scan page is current the 2D study
    // is taken.
    m_state.CommitSameMenu(m_sameMenu, shown ? shown->GetKey() : MEAS_KEY_2D);
    m_modified = true;
  }
  ApplyMenuMode();
}

void HAppPresetTopPage::OnChildMail(HChildMessage& r) {
  if (r.mailId == WN_CHECK_TOGGLED && r.senderId == kSameMenu) {
    ToggleSameMenu();
    return;
  }
  if (r.mailId == WN_TEXT_CHANGED && r.senderId == kNameEdit) {
    RenamePackage();
    return;
  }
  if (r.mailId == WN_CLICK && r.senderId == kNewPackage) {
    NewPackage();
    return;
  }
  if (r.mailId == WN_CLICK && r.senderId == kAdvanced) {
    Advanced();
    return;
  }
  HAbstractPage::OnChildMail(r);
}

void HAppPresetTopPage::OnChildNotify(HChildMessage& r) {
  // FillAvailableList asks this to decide whether it lists the items of one scan mode or gathers
  // those of the whole set.
  if (r.mailId == HMeasPresetAppPanel::kAskSameMenu) {
    r.result = m_sameMenu ? 1 : 0;
    return;
  }
  // The state answers the panels' notifies, such as those for the kept rows, and what it handles
  // goes no further up. The page adds its own part for two of them.
  if (m_state.HandleNotify(r)) {
    if (r.mailId == HAppPresetPackageState::kSetModified) m_modified = true;
    // The exam mode the dialog edits is the one the page holds.
    if (r.mailId == HAppPresetPackageState::kGetExamMode) r.result = m_examMode;
    return;
  }
  HAbstractPage::OnChildNotify(r);
}

// ------------------------------------------------------------ caliper page

void HGeneralPresetTopPage::SetExamMode(int32_t examMode) {
  m_examMode = examMode;
  // The choices are loaded before the pages are told, because a panel asks for its choice as soon
  // as it is given the package.
  Reload();
  ForEachScanPage(m_scanPages, [&](HScanModeStudyPage* p) { p->SetPackage(m_package); });
}

void HGeneralPresetTopPage::Reload() {
  // What was chosen for the former exam mode goes first, so an exam mode without a general package
  // starts from empty choices.
  for (Choice& c : m_choices) c = Choice{};
  // The exam mode's own general package, else the built-in one it offers
  // until it has its own: the choice starts as what measuring offers.
  m_package = ExamModePackage(m_examMode, kGeneralPackages);
  if (!m_package) return;
  // Every listed operation, offered now or not, so that a commit keeps them.
  for (int32_t key : kMeasPackageKeys) {
    HMeasStudyDefEx* study = FindStudyDefInMap(*m_package, key);
    if (!study) continue;
    Choice& c = m_choices[Slot(key)];
    for (HMeasCompositeOpDef::SubOpIterator it(*study, MEAS_KIND_MEASURE | MEAS_KIND_CALC | MEAS_KIND_STUDY | MEAS_KIND_USER, 1);
         it.Next();)
      c.ids.push_back(it.GetSubOpId());
    const int32_t sequence = study->GetProperty(MEAS_PROP_ORDER);
    // A study without an order, or with one of 0 or less, is read as 2, "Repeat": a stored 0
    // becomes 2 and a stored 3 stays 3.
    c.sequence = sequence > 0 ? sequence : 2;
    c.defaultRow = study->GetProperty(MEAS_PROP_DEFAULT_SUBOP);
  }
}

// Keeps the choices for the panels, which come and go with their pages. The notify's parameter is
// the lookup key that selects the scan mode's choice.
void HGeneralPresetTopPage::OnChildNotify(HChildMessage& r) {
  Choice& c = m_choices[Slot(r.param)];
  // The data is a vector's address for the two choice notifies. For the others it is a plain
  // number, and this pointer is not touched then.
  auto* ids = reinterpret_cast<std::vector<int32_t>*>(r.data);
  switch (r.mailId) {
    case HMeasPresetGenPanel::kStoreChoice:
      if (ids) c.ids = *ids;
      return;
    case HMeasPresetGenPanel::kGetChoice:
      if (ids) ids->insert(ids->end(), c.ids.begin(), c.ids.end());
      return;
    case HMeasPresetGenPanel::kGetSequence: r.result = c.sequence; return;
    case HMeasPresetGenPanel::kStoreSequence: c.sequence = static_cast<int32_t>(r.data); return;
    case HMeasPresetGenPanel::kGetDefaultRow: r.result = c.defaultRow; return;
    case HMeasPresetGenPanel::kStoreDefaultRow: c.defaultRow = static_cast<int32_t>(r.data); return;
    case HMeasPresetGenPanel::kChanged: m_modified = 1; return;
    case MEAS_PRESET_NOTIFY_EXAM_MODE: r.result = m_examMode; return;
    default: HAbstractPage::OnChildNotify(r); return;
  }
}

// Empties the study and fills it from the page's choice, so the order of the ids becomes the order
// in the study. Ids the pool no longer knows are left out.
void HGeneralPresetTopPage::WriteStudy(HMeasStudyDefEx& study, int32_t key) {
  const Choice& c = m_choices[Slot(key)];
  study.ClearSubOps();
  for (int32_t id : c.ids)
    if (const HBaseMeasOpDef* op = HMeasPoolDefEx::GetInstance()->FindOpDef(id))
      study.AddSubOpDef(op, -1, false);
  study.SetProperty(MEAS_PROP_ORDER, c.sequence);
  study.SetProperty(MEAS_PROP_DEFAULT_SUBOP, c.defaultRow);
}

// Makes a study for a new general package. It may lack a template to take its name from and is
// then nameless. Null tells the caller to go on without a study for this key.
HMeasStudyDefEx* HGeneralPresetTopPage::CreateStudy(int32_t key) {
  HMeasPackDefEx* source = HMeasDefManagerEx::Instance().FindPackDef(kTemplatePackage);
  HMeasStudyDefEx* model = source ? FindStudyDefInMap(*source, key) : nullptr;
  // A general study (kind 1) of the user's, named as the template's.
  auto* study = new HMeasStudyDefExCustom(HMeasPoolDefEx::GetInstance()->Generator()->NextId(4), -1,
                                          model && model->GetName() ? model->GetName() : "", -1);
  study->SetProperty(MEAS_PROP_PACKAGE, 1);
  // The study becomes the manager's when it is accepted. A refused one still belongs here and has
  // to be deleted.
  if (!HMeasDefManagerEx::Instance().AddStudyDef(study)) {
    delete study;
    return nullptr;
  }
  WriteStudy(*study, key);
  return study;
}

// Puts the page's choices into definitions in memory; writing the file is left to the dialog's
// SaveData.
void HGeneralPresetTopPage::CommitGeneral() {
  // The rows of the page in view are still in its lists alone, so they are fetched first. A page
  // that was hidden has handed its rows over already.
  if (m_scanPages)
    if (auto* page = dynamic_cast<HScanModeStudyPage*>(m_scanPages->GetCurrentPage()))
      if (auto* panel = dynamic_cast<HMeasPresetGenPanel*>(page->GetPanel())) panel->Save();
  // A general package of the user's own is updated in place, study by study.
  if (m_package && m_package->IsCustom()) {
    for (int32_t key : kMeasPackageKeys)
      if (HMeasStudyDefEx* study = FindStudyDefInMap(*m_package, key)) WriteStudy(*study, key);
  } else {
    // The built-in package serves every exam mode: the exam mode's choice
    // goes into a general package of its own.
    auto* package = new HMeasPackDefExCustom(HMeasPoolDefEx::GetInstance()->Generator()->NextId(5), Translate(""));
    // When the package is refused it is deleted and the page stays marked, so the choice remains
    // uncommitted.
    if (!HMeasDefManagerEx::Instance().AddPackDef(package)) {
      delete package;
      return;
    }
    for (int32_t key : kMeasPackageKeys)
      if (HMeasStudyDefEx* study = CreateStudy(key)) AttachPackageStudy(*package, key, study);
    // Measuring takes the exam mode's first general row: its own package's
    // row goes before the built-in one's.
    HMeasDefManagerEx& manager = HMeasDefManagerEx::Instance();
    const HMeasPackDefEx* builtIn = m_package;
    if (builtIn) manager.RemoveRow(m_examMode, builtIn);
    manager.AddRow(m_examMode, package, false);
    if (builtIn) manager.AddRow(m_examMode, builtIn, false);
    // From here on the exam mode has its own package, so the next commit takes the first branch
    // and makes no second one.
    m_package = package;
  }
  m_modified = 0;
  // The choice is no longer waiting to be committed, but the changed definitions still have to be
  // written, which this second flag records.
  m_committed = true;
}

void HGeneralPresetTopPage::OnPageShow() {
  if (m_examMode < 0) SetExamMode(AskExamMode(this));
  m_scanPages = BuildScanPages<HGeneralPresetPage>(this, kScanPages, 20, 20, 729, 530, 14, kCaliperScanPages, m_package);
  m_scanPages->Show();
}

// ------------------------------------------------------------- report page

namespace {

// Exam modes whose report template is their emergency one, fixed here.
bool IsEmergencyExamMode(int32_t examMode) { return EmergencyTemplateOfExamMode(examMode) != nullptr; }

// Templates the user neither edits, deletes nor exports.
bool IsBuiltinTemplate(const HReportTemplate& t) { return t.IsImtTemplate() || t.IsEmergencyTemplate(); }

struct ReportButton {
  int32_t id, y, focus;
  const char* text;
};
constexpr ReportButton kReportButtons[] = {
    {HReportPresetPage::kDefault, 40, 19, "Default#04"}, {HReportPresetPage::kMoveUp, 95, 20, "Move Up"},
    {HReportPresetPage::kMoveDown, 150, 21, "Move Down"}, {HReportPresetPage::kNew, 200, 22, "New"},
    {HReportPresetPage::kEdit, 255, 23, "Edit"},          {HReportPresetPage::kDelete, 310, 24, "Delete"},
    {HReportPresetPage::kExport, 365, 25, "Export"},      {HReportPresetPage::kImport, 420, 26, "Import"},
};

}  // namespace

// Loads the templates and makes sure that the mark each one carries agrees with the exam modes'
// stored keys. Without an accessor the page starts with an empty list.
HReportPresetPage::HReportPresetPage(int32_t id) : HAbstractPage(id) {
  CreateChildMailQueue(32);
  // The user's own studies: the page edits a copy of the store's.
  SendMail(REPORT_CUSTOM_STUDY_STORE_ID, RPT_CUSTOM_STUDY_MAIL_GET, 0, reinterpret_cast<intptr_t>(&m_customStudies));
  HMeasPresetInfoAccessor* a = GetMeasPresetInfoAccessorHolder().Get();
  if (!a) return;
  a->GetReportTemplates(m_templates);
  std::vector<int32_t> modes;
  a->GetExamModeIds(modes);
  for (int32_t mode : modes) {
    std::string key;
    a->GetExamReportTemplateId(mode, key);
    const bool marked = std::any_of(m_templates.begin(), m_templates.end(),
                                    [&](const HReportTemplate* t) { return t->HasExamMode(mode); });
    // A stored key is applied when no template carries the exam mode yet; a mark that exists wins
    // over the key. An emergency exam mode takes its key in either case.
    if ((!key.empty() && !marked) || IsEmergencyExamMode(mode)) MarkDefault(key, mode);
  }
}

// The page owns the templates in this list, including those made or imported on it.
HReportPresetPage::~HReportPresetPage() { DeleteReportTemplates(m_templates); }

// Moves an exam mode's default mark: the other templates lose the exam mode and the chosen one
// gains it, so one template per exam mode is left. Templates that share the chosen key are spared.
// An unknown key changes nothing.
void HReportPresetPage::MarkDefault(const std::string& key, int32_t examMode) {
  HReportTemplate* chosen = FindTemplate(key);
  if (!chosen) return;
  for (HReportTemplate* t : m_templates)
    if (t != chosen && t->id != key) t->RemoveExamMode(examMode);
  chosen->AddExamMode(examMode);
}

// The dialog hands this page out as the listener for removed items. A template changed that way
// has to be written by the next Apply, hence the mark.
void HReportPresetPage::OnReportItemRemoved(const HReportItemDataDef&, int32_t) { m_modified = true; }

HReportTemplate* HReportPresetPage::FindTemplate(const std::string& key) const {
  for (HReportTemplate* t : m_templates)
    if (t->id == key) return t;
  return nullptr;
}

HButton* HReportPresetPage::GetButton(int32_t id) const {
  for (HButton* b : m_buttons)
    if (b->GetObjectId() == id) return b;
  return nullptr;
}

// The list exists while the page is shown. A hidden page just remembers the exam mode and reads
// its rows in OnPageShow.
void HReportPresetPage::SetExamMode(int32_t examMode) {
  m_examMode = examMode;
  if (m_list) LoadTemplates(-1);
}

void HReportPresetPage::OnPageShow() {
  if (m_examMode < 0) m_examMode = AskExamMode(this);
  HCtrlAbstractFactory* f = FactoryOf(this);
  HLabel* label = f->CreateLabel(this, kListLabel, 20, 10, 131, 23);
  label->SetText(Translate("Report Model List"));
  label->Show();
  m_buttons.clear();
  for (const ReportButton& b : kReportButtons) {
    HButton* button = f->CreateButton(this, b.id, 630, b.y, 113, 38);
    button->SetText(Translate(b.text));
    button->SetFocusIndex(b.focus);
    button->Show();
    m_buttons.push_back(button);
  }
  m_list = f->CreateListView(this, kTemplateList, 20, 40, 589, 508);
  m_list->SetFocusIndex(18);
  m_list->SetSortable(false);
  // Several rows at once: clicks with the modifier add to the selection.
  m_list->SetSelectionMode(2);
  m_list->Show();
  const int16_t widths[] = {160, static_cast<int16_t>(m_list->GetPortWidth() - 165)};
  const char* titles[] = {Translate("Default#02"), Translate("Template Name")};
  m_list->SetHeaderTitles(2, widths, titles);
  LoadTemplates(-1);
}

void HReportPresetPage::OnPageHide() {
  m_list = nullptr;
  m_buttons.clear();
}

// The first column shows whether the template is the default of the exam mode now being edited, so
// the rows have to be made again when the exam mode changes.
void HReportPresetPage::InsertRow(const HReportTemplate& t, int32_t index) {
  auto* row = new HListItem(t.id.c_str());
  row->SetOwner(m_list);
  auto* mark = new HListCell(row);
  mark->SetText(t.HasExamMode(m_examMode) ? kDefaultMark : "");
  row->AddCell(mark);
  auto* name = new HListCell(row);
  name->SetText(GetReportTemplateDisplayName(t).c_str());
  row->AddCell(name);
  m_list->InsertItem(row, index);
}

// Rebuilds the list from m_templates, in the same order. Row i is thus template i, which the other
// methods rely on when they index the vector with a selected row. A row below 0 asks for the exam
// mode's default template.
void HReportPresetPage::LoadTemplates(int32_t row) {
  if (!m_list) return;
  m_list->DeleteAllItems();
  const auto own = [&](const HReportTemplate* t) { return t->HasExamMode(m_examMode); };
  // When no template carries the exam mode the first one takes it, so there is a default as long
  // as the list is not empty.
  if (!m_templates.empty() && std::none_of(m_templates.begin(), m_templates.end(), own))
    m_templates.front()->AddExamMode(m_examMode);
  if (row < 0)
    row = static_cast<int32_t>(std::find_if(m_templates.begin(), m_templates.end(), own) - m_templates.begin());
  for (const HReportTemplate* t : m_templates) InsertRow(*t, -1);
  m_list->SelectAllItems(false);
  // With no templates the search above ends at row 0, which the empty list does not have; the
  // index test catches that.
  if (m_list->IsValidIndex(row)) m_list->SetItemSelected(row, true);
  m_list->Refresh(0);
  UpdateButtons();
}

int32_t HReportPresetPage::SelectedRow() const { return m_list ? m_list->GetFirstSelectedIndex() : -1; }

// Begins with the eight buttons enabled and takes away what the selection, the exam mode and the
// template limit rule out.
void HReportPresetPage::UpdateButtons() {
  if (!m_list) return;
  const int32_t n = m_list->GetItemCount(), s = SelectedRow();
  const std::vector<int16_t> chosen = m_list->GetSelectedIndices();
  std::set<int32_t> on = {kDefault, kMoveUp, kMoveDown, kNew, kEdit, kDelete, kExport, kImport};
  const bool room = n < kMaxTemplates;
  // Without a selected template there is nothing to act on, so New and Import are left, and those
  // just while there is room.
  if (n < 1 || s < 0) {
    on = room ? std::set<int32_t>{kNew, kImport} : std::set<int32_t>{};
  } else if (chosen.size() > 1) {
    // Editing, moving and marking work on one template, so several selected rows leave the other
    // four. A built-in template among them also takes away Delete and Export.
    on = {kNew, kDelete, kImport, kExport};
    for (int16_t r : chosen)
      if (IsBuiltinTemplate(*m_templates[static_cast<size_t>(r)])) {
        on.erase(kDelete);
        on.erase(kExport);
      }
  } else {
    if (s == 0) on.erase(kMoveUp);
    if (s == n - 1) on.erase(kMoveDown);
    // The template is already this exam mode's default, so there is nothing to set.
    if (m_templates[static_cast<size_t>(s)]->HasExamMode(m_examMode)) on.erase(kDefault);
    if (IsBuiltinTemplate(*m_templates[static_cast<size_t>(s)]))
      for (int32_t id : {kEdit, kDelete, kExport}) on.erase(id);
    if (IsEmergencyExamMode(m_examMode)) on.erase(kDefault);
  }
  // Comes after the branches, because the two for selected rows put New and Import in without
  // looking at the limit.
  if (!room) {
    on.erase(kNew);
    on.erase(kImport);
  }
  for (HButton* b : m_buttons) b->SetEnabled(on.count(b->GetObjectId()) != 0);
}

void HReportPresetPage::SetDefaultTemplate() {
  const int32_t s = SelectedRow();
  if (s < 0) return;
  // The exam mode's own default template is asked for and generated first;
  // neither acts on this machine, so the chosen template is marked.
  bool defaultExists = false;
  HDefaultTemplateIsExsitingService check(&defaultExists);
  HReportTemplateAutoGenerateService generate(m_examMode);
  // If either service fails the call ends here, before the mark moves.
  if (!RunPresetService(check) || !RunPresetService(generate)) return;
  MarkDefault(m_templates[static_cast<size_t>(s)]->id, m_examMode);
  m_modified = true;
  LoadTemplates(s);
}

void HReportPresetPage::MoveTemplateUp() {
  const int32_t s = SelectedRow();
  if (!m_list || m_list->GetItemCount() < 2 || s <= 0) return;
  // The order is changed in the vector and the list is then rebuilt from it, which keeps rows and
  // templates in step.
  std::swap(m_templates[static_cast<size_t>(s)], m_templates[static_cast<size_t>(s - 1)]);
  m_modified = true;
  // Selects the template at its new row, so that pressing the button again carries it further.
  LoadTemplates(s - 1);
}

void HReportPresetPage::MoveTemplateDown() {
  const int32_t s = SelectedRow();
  if (!m_list || s < 0 || s >= m_list->GetItemCount() - 1) return;
  std::swap(m_templates[static_cast<size_t>(s)], m_templates[static_cast<size_t>(s + 1)]);
  m_modified = true;
  LoadTemplates(s + 1);
}

// Runs the editor on the given template and tells whether the user ended with OK. The studies are
// passed as a pointer to the page's copy, which SaveTemplates stores later.
bool HReportPresetPage::RunEditor(HReportTemplate& report) {
  HReportNameCompareList names;
  // The edited template may be in this list itself. The id next to the name lets it be told apart
  // from another template with the same name.
  for (const HReportTemplate* t : m_templates) names.push_back({t->name, t->id});
  HReportCustomStudyList studies(&m_customStudies);
  HReportTemplateConfigDlg editor(this, 0, 0, 0, &report, &names, &studies, m_examMode);
  return editor.DoModal() == DIALOG_OK;
}

void HReportPresetPage::NewTemplate() {
  if (!m_list || m_list->GetItemCount() >= kMaxTemplates) return;
  // Held here while the editor runs, so a cancelled template is freed. After OK the release passes
  // it on to the page's list.
  std::unique_ptr<HReportTemplate> report(NewReportTemplate());
  if (!RunEditor(*report)) return;
  m_templates.push_back(report.release());
  m_modified = true;
  LoadTemplates(static_cast<int32_t>(m_templates.size()) - 1);
}

void HReportPresetPage::EditTemplate() {
  const int32_t s = SelectedRow();
  if (s < 0) return;
  HReportTemplate* original = m_templates[static_cast<size_t>(s)];
  // The editor works on a copy, so cancelling leaves the original as it was. After OK the contents
  // are assigned back and the original object stays, along with its place in the list.
  std::unique_ptr<HReportTemplate> copy(NewEmptyReportTemplate());
  copy->Assign(*original);
  if (!RunEditor(*copy)) return;
  original->Assign(*copy);
  m_modified = true;
  LoadTemplates(s);
}

void HReportPresetPage::DeleteTemplates() {
  if (!m_list) return;
  if (!ShowConfirmBoxUi(Translate("Are you sure you want to delete selected items?"), Translate("Confirm"),
                        Translate("OK"), Translate("Cancel")))
    return;
  const int32_t first = SelectedRow();
  // Keys are gathered before the first deletion, because erasing shifts the rows behind it. With
  // rows 1 and 2 selected, the old row 2 sits at 1 once the first is gone.
  std::vector<std::string> keys;
  for (int16_t r : m_list->GetSelectedIndices()) keys.push_back(m_templates[static_cast<size_t>(r)]->id);
  for (const std::string& key : keys) {
    // A template without a key could not be told from another one without a key, so it is left
    // alone.
    if (key.empty()) continue;
    auto it = std::find_if(m_templates.begin(), m_templates.end(), [&](const HReportTemplate* t) { return t->id == key; });
    if (it == m_templates.end()) continue;
    delete *it;
    m_templates.erase(it);
  }
  // Chooses the row above the first one deleted: 3 gives 2. The list still has its old rows here,
  // so a deleted row 0 gives 0 when there were others, and otherwise -1, which lets LoadTemplates
  // look for the default.
  const int32_t row = first == 0 && m_list->GetItemCount() > 1 ? 0 : first - 1;
  m_modified = true;
  LoadTemplates(row);
}

void HReportPresetPage::ExportTemplates() {
  if (!m_list) return;
  const std::string path = ChoosePresetFile(false);
  if (path.empty()) return;
  // Borrows the pointers from the page's list for the service. They stay the page's and are not
  // freed here.
  HReportTemplateList chosen;
  for (int16_t r : m_list->GetSelectedIndices()) chosen.push_back(m_templates[static_cast<size_t>(r)]);
  HReportTemplateExportService service(chosen, path);
  if (RunPresetService(service)) LoadTemplates(SelectedRow());
}

namespace {

// An item the definitions know: a group, or one whose definition is there.
bool IsKnownReportItem(const HReportItemDataDef& item) {
  const HMeasDefManagerEx& defs = HMeasDefManagerEx::Instance();
  return item.IsGroup() || defs.FindDef(item.GetMeasId()) || defs.FindItemDef(item.GetMeasId());
}

// Every item of the tree judged against the definitions: the invalid ones
// go into the set.
void MarkReportItemsValid(const HReportItemDataDef& group, std::set<const HReportItemDataDef*>& invalid) {
  for (int32_t i = 0; i < group.GetChildCount(); ++i) {
    const HReportItemDataDef* child = group.GetChild(i);
    if (!child) continue;
    // A group passes as known by itself, so the set holds single items; the items inside a group
    // are judged by the call below.
    if (!IsKnownReportItem(*child)) invalid.insert(child);
    if (child->IsGroup()) MarkReportItemsValid(*child, invalid);
  }
}

// Every study, depth first, loses the items marked invalid.
void RemoveInvalidReportItems(HReportTemplate& t, HReportItemDataDef& group,
                              const std::set<const HReportItemDataDef*>& invalid) {
  // Runs from the end, because removing a child moves up the ones behind it. Of children 0, 1 and
  // 2, removing 1 shifts 2, which has been dealt with already, and leaves 0 in its place.
  for (int32_t i = group.GetChildCount() - 1; i >= 0; --i) {
    HReportItemDataDef* child = group.GetChild(i);
    if (!child) continue;
    if (child->IsGroup())
      RemoveInvalidReportItems(t, *child, invalid);
    else if (invalid.count(child))
      t.GetItemManager()->RemoveItem(child, group.GetId());
  }
}

}  // namespace

void HReportPresetPage::ImportTemplates() {
  if (!m_list) return;
  const std::string path = ChoosePresetFile(true);
  if (path.empty()) return;
  HReportTemplateList imported;
  HReportTemplateImportService service(imported, path);
  if (!RunPresetService(service)) {
    // The service may have read some templates before it failed. They have not reached the page's
    // list, so they are freed here.
    DeleteReportTemplates(imported);
    ShowErrorBoxUi(Translate("Import failed!"));
    return;
  }
  if (imported.empty()) {
    ShowWarningBoxUi(Translate("Unvalid report template data!"));
    return;
  }
  // From here on a template either goes into the page's list or is deleted, so nothing is left
  // over in the imported list to free.
  for (HReportTemplate* t : imported) {
    // Items whose definitions are missing on this machine are taken out before the template joins
    // the list.
    if (HReportItemDataDef* root = t->GetReportItemRoot()) {
      std::set<const HReportItemDataDef*> invalid;
      MarkReportItemsValid(*root, invalid);
      RemoveInvalidReportItems(*t, *root, invalid);
    }
    const std::string shown = GetReportTemplateDisplayName(*t);
    // Compares the display name of the imported template with the stored names, so a clash shows
    // in the wording the user sees.
    auto same = std::find_if(m_templates.begin(), m_templates.end(),
                             [&](const HReportTemplate* e) { return e->name == shown; });
    if (same != m_templates.end()) {
      if (!ShowConfirmBoxUi(Translate("Repeated Name! Cover it?"), Translate("Confirm"), Translate("OK"),
                            Translate("Cancel"))) {
        delete t;
        continue;
      }
      // A fresh key replaces the one from the file, which a template here may already have.
      // MarkDefault and DeleteTemplates find templates by key and need it to be distinct.
      t->id = MakeTemplateKey();
      delete *same;
      *same = t;
      continue;
    }
    // The store holds no more than its limit.
    if (static_cast<int32_t>(m_templates.size()) >= kMaxTemplates) {
      delete t;
      continue;
    }
    t->id = MakeTemplateKey();
    m_templates.push_back(t);
  }
  m_modified = true;
  LoadTemplates(SelectedRow());
}

// Tells the user about a full list after New or Import; below the limit, or with no list in view,
// it does nothing.
void HReportPresetPage::CheckTemplateLimit() {
  if (!m_list || m_list->GetItemCount() < kMaxTemplates) return;
  ShowWarningBoxUi(Translate("Maximum templates system can provide!"));
  for (HButton* b : m_buttons)
    if (b->GetObjectId() == kNew || b->GetObjectId() == kImport) b->SetEnabled(false);
}

// Stores the studies and templates and then tells the exam mode manager which template belongs to
// each exam mode given. Without an accessor it ends before writing, and the page stays marked.
void HReportPresetPage::SaveTemplates(const std::vector<int32_t>& examModes) {
  HMeasPresetInfoAccessor* a = GetMeasPresetInfoAccessorHolder().Get();
  if (!a) return;
  // Done before the templates are written, so that the marks in the file name a template for these
  // exam modes as well.
  for (int32_t mode : examModes)
    if (!m_templates.empty() && std::none_of(m_templates.begin(), m_templates.end(),
                                             [&](const HReportTemplate* t) { return t->HasExamMode(mode); }))
      m_templates.front()->AddExamMode(mode);
  // The studies first: the templates' store writes the file they share.
  SendMail(REPORT_CUSTOM_STUDY_STORE_ID, RPT_CUSTOM_STUDY_MAIL_SET, 0, reinterpret_cast<intptr_t>(&m_customStudies));
  a->SaveReportTemplates(m_templates);
  for (int32_t mode : examModes) {
    std::string key;
    // The first template that carries the exam mode gives the key. With no templates at all the
    // key sent is empty.
    for (const HReportTemplate* t : m_templates)
      if (t->HasExamMode(mode)) {
        key = t->id;
        break;
      }
    SendMail(EXAM_MODE_MANAGER_ID, MEAS_MAIL_SET_REPORT_TEMPLATE, static_cast<uint16_t>(mode),
             reinterpret_cast<intptr_t>(&key));
  }
  m_modified = false;
}

void HReportPresetPage::OnChildMail(HChildMessage& r) {
  if (r.mailId == WN_CLICK) {
    switch (r.senderId) {
      case kDefault: SetDefaultTemplate(); break;
      case kNew: NewTemplate(); break;
      case kEdit: EditTemplate(); break;
      case kMoveUp: MoveTemplateUp(); break;
      case kMoveDown: MoveTemplateDown(); break;
      case kDelete: DeleteTemplates(); break;
      case kExport: ExportTemplates(); break;
      case kImport: ImportTemplates(); break;
      default: break;
    }
    // Runs after whichever button was pressed, as the list, its selection or a default mark may
    // have changed, and cancelled dialogs do no harm here.
    UpdateButtons();
    // A template more may have reached the limit.
    if (r.senderId == kNew || r.senderId == kImport) CheckTemplateLimit();
  }
  if (r.mailId == IV_CURRENT_ROW || r.mailId == IV_CLICK_ON_NOTHING) UpdateButtons();
  HAbstractPage::OnChildMail(r);
}

// ----------------------------------------------------------- parameter page

HParameterPresetPage::HParameterPresetPage(int32_t id, const HMeasLibPresetLayout& layout)
    : HAbstractPage(id), m_layout(layout) {
  constexpr size_t kCachedExamModes = 40;
  // Makes room for 40 records at the start. More exam modes still fit; the vector then grows.
  m_cache.reserve(kCachedExamModes);
}

// One of the layout's parameter builders. BuildParameterPage sets parameterPage before it calls
// this, and that page becomes the parent of the group box.
void BuildParameterPresetPage(HMeasLibPresetLayout& l) {
  HParameterPresetPage* page = l.parameterPage;
  HGroupBox* group = l.factory->CreateGroupBox(page, HParameterPresetPage::kGroup, 12, 20, 736, 528);
  group->SetText(Translate("Auto Spectrum Calculation Result"));
  group->SetFocusIndex(27);
  group->Show();
  l.parameterGroup = group;
  // Emptied before filling, so that box i matches entry i of the table when the page is shown a
  // second time.
  l.parameterBoxes.clear();
  int32_t focus = kFirstResultFocus;
  for (const ResultBox& b : kResultBoxes) {
    HCheckBox* box = l.factory->CreateCheckBox(group, b.id, b.x, b.y, b.w, 23);
    box->SetText(Translate(b.text));
    box->SetFocusIndex(focus++);
    box->Show();
    l.parameterBoxes.push_back(box);
  }
}

void HParameterPresetPage::OnPageShow() {
  // The boxes have to exist before the record is shown, as ShowRecord does nothing until the whole
  // set is there.
  m_layout.BuildParameterPage(this);
  ShowExamMode(AskExamMode(this));
}

// Forgets the controls but keeps the records, so edits for the exam modes visited survive until
// SaveValues.
void HParameterPresetPage::OnPageHide() {
  m_layout.parameterGroup = nullptr;
  m_layout.parameterBoxes.clear();
}

HCheckBox* HParameterPresetPage::GetBox(int32_t id) const {
  for (HCheckBox* b : m_layout.parameterBoxes)
    if (b->GetObjectId() == id) return b;
  return nullptr;
}

// The pointer leads into the cache and holds until the next record is added. Null means that the
// exam mode has not been shown yet.
HPWParameterValues* HParameterPresetPage::Find(int32_t examMode) {
  auto it = std::find_if(m_cache.begin(), m_cache.end(),
                         [&](const HPWParameterValues& r) { return r.examMode == examMode; });
  return it == m_cache.end() ? nullptr : &*it;
}

// An exam mode is read from the store once and then comes from the cache, so switching away and
// back brings up the user's unsaved boxes and not the stored ones.
void HParameterPresetPage::ShowExamMode(int32_t examMode) {
  m_examMode = examMode;
  if (const HPWParameterValues* cached = Find(examMode)) {
    ShowRecord(*cached);
    return;
  }
  HPWParameterValues record;
  HGetPWParameterPresetService read(examMode, &record);
  RunPresetService(read);
  m_cache.push_back(record);
  ShowRecord(m_cache.back());
}

void HParameterPresetPage::ShowRecord(const HPWParameterValues& record) {
  // On a hidden page there are no boxes, and the count does not match. This also keeps the index
  // below within the table.
  if (m_layout.parameterBoxes.size() != std::size(kResultBoxes)) return;
  for (size_t i = 0; i < m_layout.parameterBoxes.size(); ++i) m_layout.parameterBoxes[i]->SetCheck(record.*kResultBoxes[i].flag != 0);
}

// "PV#04" excludes the rest: checking it clears the other fourteen boxes, and toggling one of
// those clears it in turn.
void HParameterPresetPage::ToggleValue(int32_t boxId) {
  if (m_layout.parameterBoxes.size() != std::size(kResultBoxes)) return;
  HCheckBox* pv = GetBox(kPVBox);
  if (boxId == kPVBox) {
    if (pv->GetCheck())
      for (HCheckBox* b : m_layout.parameterBoxes)
        if (b != pv) b->SetCheck(false);
  } else {
    pv->SetCheck(false);
  }
  // The whole record is read back from the boxes, since the exclusion above may have changed more
  // than the one that was clicked.
  HPWParameterValues record;
  record.examMode = AskExamMode(this);
  for (size_t i = 0; i < m_layout.parameterBoxes.size(); ++i) record.*kResultBoxes[i].flag = m_layout.parameterBoxes[i]->GetCheck() ? 1 : 0;
  if (HPWParameterValues* cached = Find(record.examMode))
    *cached = record;
  else
    m_cache.push_back(record);
  m_modified = true;
}

void HParameterPresetPage::SaveValues() {
  // Writes the cached records without asking which were changed, so exam modes that were merely
  // looked at are written back too.
  for (HPWParameterValues& r : m_cache) {
    HSetPWParameterPresetService write(r.examMode, &r);
    RunPresetService(write);
  }
  m_modified = false;
}

void HParameterPresetPage::OnChildMail(HChildMessage& r) {
  if (r.mailId == WN_CHECK_TOGGLED && GetBox(r.senderId)) {
    ToggleValue(r.senderId);
    return;
  }
  HAbstractPage::OnChildMail(r);
}

// ------------------------------------------------------------------ dialog

HMeasLibPresetDlgEx::HMeasLibPresetDlgEx(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                         int32_t height, int32_t examMode)
    : HPanelCtrl(parent, id, x, y, width, height) {
  CreateChildMailQueue(32);
  const std::vector<int32_t> ids = MeasPresetExamModeIds();
  m_examMode = examMode;
  // An exam mode the presets do not list gives way to the first one they do. With an empty list
  // the given one is kept.
  if (!ids.empty() && std::find(ids.begin(), ids.end(), examMode) == ids.end()) m_examMode = ids.front();
}

HMeasLibPresetDlgEx::~HMeasLibPresetDlgEx() {
  // The pages and the panel factory are made by Build, so a dialog that was not shown has nothing
  // to undo.
  if (m_built) HMeasPropertyPanelFactoryHolder::DestroyInstance();
  // What was not applied is thrown away: the stores read their files again.
  if (m_built && IsModified()) {
    if (HMeasPresetInfoAccessor* presets = GetMeasPresetInfoAccessorHolder().Get()) presets->ReloadMeasPresets();
    m_edits.Discard(MeasExamDatabase());
  } else if (m_built) {
    // Nothing to throw away but the package the page made to edit.
    m_measure->DropUntouchedPackage();
  }
}

// The controls are built at the first showing and kept for later ones.
void HMeasLibPresetDlgEx::Show() {
  if (!m_built) Build();
  HPanelCtrl::Show();
}

// Gives out a reference, so a caller can set the variant that the next Entry call reads.
int32_t& LayoutVariant() {
  static int32_t variant = 1;
  return variant;
}

HMeasLibPresetLayout::HMeasLibPresetLayout() : factory(GetDialogFactory(0)) {
  // The variants' slots all start with the same builder, so the variant makes no difference until
  // a slot is given another one.
  for (Builder& b : dialogBuilders) b = BuildMeasLibPresetDlg;
  for (Builder& b : parameterBuilders) b = BuildParameterPresetPage;
}

// Picks the builder slot. A variant outside 0 to kVariants - 1 uses slot 1, while the member keeps
// the number as it was set.
int32_t HMeasLibPresetLayout::Entry() {
  variant = LayoutVariant();
  return variant >= 0 && variant < kVariants ? variant : 1;
}

void HMeasLibPresetLayout::BuildDialog(HMeasLibPresetDlgEx* owner) {
  // Set before the builder runs, because the builder takes its parent from here.
  dialog = owner;
  dialogBuilders[Entry()](*this);
}

void HMeasLibPresetLayout::BuildParameterPage(HParameterPresetPage* owner) {
  parameterPage = owner;
  parameterBuilders[Entry()](*this);
}

// Creates the dialog's controls and leaves their pointers in the layout, from where Build copies
// them. The page objects have to be in the layout already.
void BuildMeasLibPresetDlg(HMeasLibPresetLayout& l) {
  using D = HMeasLibPresetDlgEx;
  D* d = l.dialog;
  HCtrlAbstractFactory* f = l.factory;
  d->SetWidth(D::kBuiltWidth);
  d->SetHeight(D::kBuiltHeight);
  AddSetupPageGround(d);
  l.examCombo = f->CreateComboBox(d, D::kExamCombo, 124, 36, 140, 23);
  l.examCombo->SetFocusIndex(1);
  l.examCombo->Show();
  l.examLabel = f->CreateLabel(d, D::kExamLabel, 20, 36, 100, 23);
  l.examLabel->SetText(Translate("Exam Mode"));
  l.examLabel->Show();
  // The last member points at the layout field that receives the button, so one loop can create
  // the three and store them in their places.
  const struct {
    int32_t id;
    const char* text;
    int32_t x, y, w, h, focus;
    HButton** keep;
  } kButtons[] = {{D::kApply, "Apply", 656, 672, 130, 45, 11, &l.apply},
                  {D::kImportCustom, "Import Custom", 20, 672, 130, 45, 9, &l.importCustom},
                  {D::kExportCustom, "Export Custom", 329, 672, 130, 45, 10, &l.exportCustom}};
  for (const auto& b : kButtons) {
    HButton* button = f->CreateButton(d, b.id, b.x, b.y, b.w, b.h);
    button->SetText(Translate(b.text));
    button->SetFocusIndex(b.focus);
    *b.keep = button;
  }
  l.pages = f->CreatePageCtrl(d, D::kPages, 20, 70, 764, 595);
  l.pages->SetFocusIndex(2);
  const char* const titles[4] = {"Measure#01", "Caliper", "Report", "Parameter"};
  // Title i belongs to page object i: measure, caliper, report, parameter. The order in which
  // Build fills the array has to match the titles.
  for (int32_t i = 0; i < 4; ++i) l.pages->AddPage(Translate(titles[i]), l.pageObjects[i]);
  l.pages->Show();
  for (HButton* b : {l.apply, l.importCustom, l.exportCustom}) b->Show();
}

void HMeasLibPresetDlgEx::Build() {
  m_built = true;
  // The trees' "Property" dialogs take their panels from here.
  HMeasPropertyPanelFactoryHolder* holder = HMeasPropertyPanelFactoryHolder::GetInstance();
  // The destructor's DestroyInstance call is the counterpart of this.
  holder->SetFactory(new HMeasPropertyPanelFactoryImp());
  m_layout = std::make_unique<HMeasLibPresetLayout>();
  // The pages may ask the dialog for the exam mode while they are built.
  m_measure = new HAppPresetTopPage(kMeasurePage);
  m_caliper = new HGeneralPresetTopPage(kCaliperPage);
  m_report = new HReportPresetPage(kReportPage);
  // The page copies the layout as it is now: the factory and the builders are set, but there are
  // no controls yet. It needs no more, as it builds its own.
  m_parameter = new HParameterPresetPage(kParameterPage, *m_layout);
  m_layout->pageObjects[0] = m_measure;
  m_layout->pageObjects[1] = m_caliper;
  m_layout->pageObjects[2] = m_report;
  m_layout->pageObjects[3] = m_parameter;
  m_layout->BuildDialog(this);
  m_examCombo = m_layout->examCombo;
  m_apply = m_layout->apply;
  m_import = m_layout->importCustom;
  m_export = m_layout->exportCustom;
  m_pages = m_layout->pages;
  FillExamCombo();
  // Not by the user: FillExamCombo has already set this row, and as a user's choice it would be
  // taken for the row in view and skipped. The pages would then be given no exam mode.
  SelectExamMode(m_selectedRow, false);
}

// Fills the box from the exam library and looks for the row of the dialog's exam mode on the way.
void HMeasLibPresetDlgEx::FillExamCombo() {
  std::vector<HExamModeDesc> modes;
  SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_LIST, 0, reinterpret_cast<intptr_t>(&modes));
  m_examCombo->DeleteAllItems();
  int16_t row = 0;
  for (const HExamModeDesc& d : modes) {
    const char* name = d.name;
    // A name of spaces counts as blank, and so does an empty one, for which the test over no
    // characters is true. Such an entry still takes a row, with no text and the id 0, so that rows
    // and exam modes stay in step.
    const bool blank = std::all_of(name, name + strnlen(name, sizeof d.name), [](char c) { return c == ' '; });
    m_examCombo->InsertItem(blank ? "" : name, -1, blank ? 0 : d.id, nullptr, 0);
    if (d.id == m_examMode) m_selectedRow = row;
    ++row;
  }
  // The dialog's exam mode is not in the library's list, so the first row is shown instead.
  if (m_selectedRow < 0 && !modes.empty()) m_selectedRow = 0;
}

// Changes the exam mode for the whole dialog. A change by the user first commits the work on the
// former exam mode; the first call from Build has nothing to commit.
void HMeasLibPresetDlgEx::SelectExamMode(int16_t row, bool byUser) {
  if (!m_examCombo || row < 0) return;
  // Choosing the row in view again must not commit the package or load the pages anew.
  if (byUser && row == m_selectedRow) return;
  // A package breaking the name rules keeps the exam mode it belongs to.
  if (byUser && !m_measure->CommitPackage()) {
    ShowRefusedPackageName();
    // The box already shows the new row when the mail comes, so it is set back to the one that
    // stays in force.
    m_examCombo->SetCurSel(m_selectedRow);
    return;
  }
  // The caliper choice made for the exam mode left goes into its package
  // first (in memory, written by Apply).
  if (byUser && m_caliper->HasUncommittedChoice()) m_caliper->CommitGeneral();
  m_selectedRow = row;
  m_examCombo->SetCurSel(row);
  m_examMode = m_examCombo->GetItemData(row);
  ShowExamMode();
}

void HMeasLibPresetDlgEx::ShowRefusedPackageName() {
  // The page is brought to the front first, because its name box exists just while it is shown.
  if (m_pages) m_pages->SetCurrentPage(m_measure);
  if (HEditText* name = m_measure->GetNameEdit()) name->SetFocus();
}

// Tells the four pages, in view or not. A hidden page keeps the exam mode or its data and shows
// them when its turn comes.
void HMeasLibPresetDlgEx::ShowExamMode() {
  m_measure->SetExamMode(m_examMode);
  m_caliper->SetExamMode(m_examMode);
  m_report->SetExamMode(m_examMode);
  m_parameter->ShowExamMode(m_examMode);
}

namespace {

constexpr int32_t kCustomMeasureStoreId = 2155;
constexpr char kExportFailed[] = "Export Custom Measure Failed!";

// Onto a disc: the copy is staged as "temp.dat" (an old one goes first) and
// burnt under the name chosen.
bool BurnCopy(const char* source, const std::string& target) {
  const std::string folder = PresetStagingFolder();
  if (folder.empty()) return false;
  const std::string staging = folder + "temp.dat";
  HFsObj fs;
  // A leftover that cannot be deleted stops the burn, since old data must not end up on the disc
  // under the new name.
  if (fs.IsFileExist(staging.c_str()) && !fs.DeleteFile(staging.c_str())) return false;
  HFileUtilProgressNotify progress;
  HFileUtilInquire overwrite(true);
  if (!HFileUtil().CopyFile(staging.c_str(), source, &progress, &overwrite)) return false;
  int32_t job = 0;
  // True says that the burn was accepted, not that it is finished. One pair of staged file and
  // target name is passed, hence the count of 1.
  return HBurnMng::Instance() && HBurnMng::Instance()->StartDiscBurn({{staging, target}}, &job, 1) == BURN_ACCEPTED;
}

}  // namespace

void HMeasLibPresetDlgEx::ExportCustomMeasure() {
  const std::string target = ChoosePresetFile(false);
  if (target.empty()) return;
  // The store saves first, so that the file copied below holds its present contents.
  SendMail(kCustomMeasureStoreId, MEAS_MAIL_SAVE, 0, 0);
  // The store writes the path of its file into this buffer; a zero answer means there is no file
  // to copy.
  char source[kPresetPathBuffer] = {};
  if (!SendMail(kCustomMeasureStoreId, MEAS_MAIL_CUSTOM_FILE_PATH, 0, reinterpret_cast<intptr_t>(source))) {
    ShowErrorBoxUi(Translate(kExportFailed));
    return;
  }
  // A disc cannot be written by a plain copy, so such a target goes through the staged burn. Other
  // targets are copied directly below.
  if (IsPresetDiscPath(target)) {
    // A started burn says the rest itself.
    if (!BurnCopy(source, target)) ShowErrorBoxUi(Translate(kExportFailed));
    return;
  }
  HFileUtilProgressNotify progress;
  HFileUtilInquire overwrite(true);
  if (HFileUtil().CopyFile(target.c_str(), source, &progress, &overwrite))
    ShowWarningBoxUi(Translate("Export Custom Measure Succeed!"));
  else
    ShowErrorBoxUi(Translate(kExportFailed));
}

void HMeasLibPresetDlgEx::ImportCustomMeasure() {
  const std::string path = ChoosePresetFile(true);
  if (path.empty()) return;
  if (!SendMail(kCustomMeasureStoreId, MEAS_MAIL_IMPORT_CUSTOM_FILE, 0, reinterpret_cast<intptr_t>(path.c_str()))) {
    ShowErrorBoxUi(Translate("Import Custom Measure Failed!"));
    return;
  }
  // The import can change the packages the page was showing, so it loads its package afresh. It is
  // marked as modified afterwards, so that Apply writes the imported data and closing without it
  // reloads the stores.
  m_measure->RefreshForExamMode();
  m_measure->SetModified();
  ShowWarningBoxUi(Translate("Import Custom Measure Succeed!"));
}

bool HMeasLibPresetDlgEx::IsModified() {
  // The pages exist after Build alone, so m_built is tested before they are asked.
  return m_built && (m_measure->IsModified() || m_caliper->IsModified() || m_parameter->IsModified() ||
                     m_report->IsModified());
}

void HMeasLibPresetDlgEx::SaveData() {
  if (!m_built) return;
  if (!IsModified()) {
    // Nothing to apply: only the package's name is looked at.
    if (!m_measure->ValidatePackage()) ShowRefusedPackageName();
    return;
  }
  // A package that breaks the name rules keeps the dialog on it, unsaved.
  if (!m_measure->CommitPackage()) {
    ShowRefusedPackageName();
    return;
  }
  // Packages and choices have to reach the definitions in memory before SaveMeasPresets below
  // writes them.
  if (m_caliper->HasUncommittedChoice()) m_caliper->CommitGeneral();
  m_parameter->SaveValues();
  // Templates are written when that page was changed, whereas the parameter records above are
  // written in any case.
  if (m_report->IsModified()) m_report->SaveTemplates(MeasPresetExamModeIds());
  m_edits.Apply(MeasExamDatabase());
  if (HMeasPresetInfoAccessor* presets = GetMeasPresetInfoAccessorHolder().Get()) presets->SaveMeasPresets();
  // An empty nameless package went at the commit: the exam mode gets its
  // fresh one only now, so no empty package is saved.
  if (m_measure->GetState().GetPackageId() < 0) m_measure->RefreshForExamMode();
  // The parameter and report pages clear their flags while saving, so these two are left to do
  // here.
  m_measure->ClearModified();
  m_caliper->ClearModified();
}

void HMeasLibPresetDlgEx::ShowCustomButtons(bool on) {
  for (HButton* b : {m_import, m_export}) {
    // The measure page can ask for the buttons while the dialog is still being built, before Build
    // has copied their pointers.
    if (!b) continue;
    b->SetVisibleFlag(on);
    if (on)
      b->Show();
    else
      b->Hide();
  }
}

void HMeasLibPresetDlgEx::OnMail(HMessage& r) {
  if (r.mailId == MAIL_CURRENT_EXAM_MODE) {
    r.result = static_cast<int16_t>(m_examMode);
    return;
  }
  // A definition deleted while the dialog is open takes its items out of
  // the templates the "Report" page edits, not only out of the store's.
  if (r.mailId == MEAS_MAIL_EDITED_TEMPLATES) {
    // The sender gets the page's own list and not a copy, so what it removes is gone from the
    // templates being edited.
    if (r.data && m_report) *reinterpret_cast<HReportTemplateList**>(r.data) = &m_report->EditedTemplates();
    return;
  }
  if (r.mailId == MEAS_MAIL_TEMPLATE_LISTENER) {
    // The cast to the listener type comes first, as the base part may lie at another address than
    // the page. The receiver turns the number back into that same type.
    r.result = m_report ? reinterpret_cast<intptr_t>(static_cast<HReportItemRemovalListener*>(m_report)) : 0;
    return;
  }
  // Mails about edits that wait for Apply are taken by m_edits; SaveData applies them to the exam
  // database and the destructor discards them.
  if (m_edits.HandleMail(r.mailId, r.data)) return;
  HPanelCtrl::OnMail(r);
}

void HMeasLibPresetDlgEx::OnChildNotify(HChildMessage& r) {
  switch (r.mailId) {
    case MEAS_PRESET_NOTIFY_EXAM_MODE: r.result = m_examMode; return;
    case MEAS_PRESET_NOTIFY_CUSTOM_BUTTONS: ShowCustomButtons(r.data != 0); return;
    default: HPanelCtrl::OnChildNotify(r); return;
  }
}

void HMeasLibPresetDlgEx::OnChildMail(HChildMessage& r) {
  if (r.mailId == WN_CLICK && r.senderId == kApply) {
    SaveData();
    return;
  }
  if (r.mailId == WN_CLICK && r.senderId == kExportCustom) {
    ExportCustomMeasure();
    return;
  }
  if (r.mailId == WN_CLICK && r.senderId == kImportCustom) {
    ImportCustomMeasure();
    return;
  }
  if (r.mailId == COMBO_MAIL_CHOSEN && r.senderId == kExamCombo) {
    // Passed on as the user's choice, so the present exam mode's work is committed, and a refused
    // package name can still undo the change.
    SelectExamMode(m_examCombo->GetCurSel(), true);
    return;
  }
  HPanelCtrl::OnChildMail(r);
}
