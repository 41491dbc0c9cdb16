/*
 * Lets the user choose, order, create and delete measurement packages for one exam mode, by moving
 * rows between an Available and a Selected list. Rows carry package ids, while m_working holds
 * pointers to the packages that exist as far as the dialog is concerned. Those pointers are either
 * the manager's or belong to m_made, which owns packages created here until OK hands them over. A
 * new package's studies are registered at once, so each way of leaving without keeping it has to
 * delete them. m_defaultIndex is a row number in Selected and must be adjusted whenever rows
 * shift.
 */
#include "zivudid/application/preset/application/meas/HPackageCustomDlg.h"

#include <algorithm>
#include <cstring>

#include "zivudid/application/preset/application/meas/HMeasBlankText.h"
#include "zivudid/application/preset/application/meas/HMeasPresetTree.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HAbstractItemView.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"

namespace {

HMeasDefManagerEx& Packages() { return HMeasDefManagerEx::Instance(); }

constexpr int32_t kPackageIdKind = 5;
// One row at a time: a click selects only the row clicked.
constexpr int32_t kSelectOneRow = 0;

struct ButtonRow {
  int32_t id;
  int32_t x, y, w, h;
  const char* text;
  int32_t focus;
};
// The focus numbers interleave with those the constructor gives the other controls: the combo box
// is 1, Available 2 and Selected 9, so together they run from 1 to 14 without a gap.
constexpr ButtonRow kDialogButtons[] = {
    {HPackageCustomDlg::kMoveUp, 884, 360, 113, 38, "Move Up", 11},
    {HPackageCustomDlg::kMoveDown, 884, 410, 113, 38, "Move Down", 12},
    {HPackageCustomDlg::kDefault, 884, 230, 113, 38, "Default#04", 10},
    {HPackageCustomDlg::kAdd, 382, 210, 113, 38, ">", 3},
    {HPackageCustomDlg::kAddAll, 382, 260, 113, 38, ">>", 4},
    {HPackageCustomDlg::kRemove, 382, 330, 113, 38, "<", 5},
    {HPackageCustomDlg::kRemoveAll, 382, 380, 113, 38, "<<", 6},
    {HPackageCustomDlg::kNew, 382, 460, 113, 38, "New#01", 7},
    {HPackageCustomDlg::kDelete, 382, 510, 113, 38, "Delete", 8},
    {HPackageCustomDlg::kOk, 628, 700, 130, 45, "OK", 13},
    {HPackageCustomDlg::kCancel, 780, 700, 130, 45, "Cancel", 14},
};

// Gives "" for a missing package or name, so the result can go straight to strcmp.
const char* NameOf(const HMeasPackDefEx* package) { return package && package->GetName() ? package->GetName() : ""; }

// The package name a row shows: the last cell's text.
std::string RowName(HListView* list, int32_t index) {
  // Available rows have one cell and Selected rows have the mark cell before the name, so the last
  // cell is the name in both. The text is returned as a copy, which callers rely on when they
  // remove the row afterwards.
  HListItem* row = list->GetItem(index);
  if (!row || row->GetCellCount() == 0) return {};
  const char* text = row->GetCell(row->GetCellCount() - 1)->GetText();
  return text ? text : "";
}

int32_t RowId(HListView* list, int32_t index) { return static_cast<int32_t>(list->GetItemData(index)); }

// An index outside the list, such as -1 for an empty one, just clears the selection.
void SelectRow(HListView* list, int32_t index) {
  list->SelectAllItems(false);
  if (list->IsValidIndex(index)) list->SetItemSelected(index, true);
}

}  // namespace

// ------------------------------------------------------------- name box

HPackNameInputDlg::HPackNameInputDlg(int32_t id, int32_t x, int32_t y, const std::vector<HMeasPackDefEx*>& packages)
    : HInputDlg(nullptr, id, x, y, false, nullptr), m_packages(packages) {}

bool HPackNameInputDlg::ValidateName() {
  const char* text = GetEdit()->GetText();
  if (IsBlankName(text)) {
    ShowWarningBoxUi(Translate("Please input measure package name!"));
    return false;
  }
  // The comparison is exact, including case. NewPackage passes the working packages, so a name
  // freed by a deletion in this dialog can be used again before OK.
  for (const HMeasPackDefEx* p : m_packages)
    if (std::strcmp(NameOf(p), text) == 0) {
      ShowWarningBoxUi(Translate("The Package Already Exist"));
      return false;
    }
  return true;
}

// The base OnOK runs only for an accepted name; otherwise the box stays open with the cursor back
// in the edit field.
void HPackNameInputDlg::OnOK() {
  if (ValidateName()) {
    HBaseDialog::OnOK();
    return;
  }
  GetEdit()->SetFocus();
}

// ---------------------------------------------------------------- dialog

HPackageCustomDlg::HPackageCustomDlg(const char* examModeName, int32_t examModeId, int32_t x, int32_t y,
                                     int32_t width, int32_t height, std::vector<int32_t>* ids, int32_t defaultIndex)
    : HBaseDialog(nullptr, 0, x, y, width, height, GetDialogFactory(0)), m_ids(ids), m_examModeId(examModeId),
      m_defaultIndex(defaultIndex) {
  CreateChildMailQueue(64);
  // One layout serves every screen: the size asked for does not count.
  SetWidth(1024);
  SetHeight(768);
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  const struct {
    int32_t id, x, w;
    int32_t y;
    const char* text;
  } labels[] = {{kExamLabel, 20, 100, 40, "Exam Mode"},
                {kAvailableLabel, 20, 271, 80, "Available Items#02"},
                {kSelectedLabel, 522, 132, 80, "Selected Items#02"}};
  for (const auto& l : labels) {
    HLabel* label = f->CreateLabel(this, l.id, l.x, l.y, l.w, 23);
    label->SetText(Translate(l.text));
    label->Show();
  }
  for (const ButtonRow& b : kDialogButtons) {
    HButton* button = f->CreateButton(this, b.id, b.x, b.y, b.w, b.h);
    button->SetText(Translate(b.text));
    button->SetFocusIndex(b.focus);
    button->Show();
    m_buttons.push_back(button);
  }
  m_available = f->CreateListView(this, kAvailable, 20, 110, 342, 562);
  m_available->SetFocusIndex(2);
  m_selected = f->CreateListView(this, kSelected, 522, 110, 342, 562);
  m_selected->SetFocusIndex(9);
  for (HListView* list : {m_available, m_selected}) {
    list->SetSortable(false);
    list->SetSelectionMode(kSelectOneRow);
    list->Show();
  }
  m_examCombo = f->CreateComboBox(this, kExamCombo, 120, 40, 165, 23);
  m_examCombo->SetFocusIndex(1);
  m_examCombo->Show();

  // All user packages are collected first, because the purge removes packages from the manager and
  // must not do so during the iteration. It also has to come before the rows are built, or
  // nameless packages would get rows.
  HMeasPackIterator it(kMeasUserPackageFilter, false);
  while (it.Next()) m_working.push_back(it.GetPackDef());
  PurgeNamelessPackages();
  // Without an id list everything goes to Available. Otherwise a package gets its row in Available
  // only if its id is not in the list.
  const std::vector<int32_t> offered = m_ids ? *m_ids : std::vector<int32_t>{};
  for (HMeasPackDefEx* p : m_working)
    if (std::find(offered.begin(), offered.end(), p->GetId()) == offered.end())
      InsertPackageRow(p->GetId(), m_available, -1, false, NameOf(p));
  m_available->Refresh(0);
  const int16_t selectedWidths[] = {35, 303}, availableWidths[] = {330};
  m_selected->SetColumnWidths(2, selectedWidths);
  m_available->SetColumnWidths(1, availableWidths);
  // Rows follow the order of the ids. An id the manager does not know still gets a row, with an
  // empty name.
  for (int32_t id : offered) InsertPackageRow(id, m_selected, -1, true, NameOf(Packages().FindPackDef(id)));
  m_examCombo->InsertItem(examModeName ? examModeName : "", -1, 0, nullptr, 0);
  m_examCombo->SetCurSel(0);
  m_examCombo->SetEnabled(false);
  ShowDefaultMark();
  UpdateButtons();
}

HPackageCustomDlg::~HPackageCustomDlg() {
  // Left neither by OK nor by Cancel: the packages made here take their
  // studies with them.
  for (const auto& made : m_made) DeletePackageStudies(*made);
}

HButton* HPackageCustomDlg::GetButton(int32_t id) const {
  for (HButton* b : m_buttons)
    if (b->GetObjectId() == id) return b;
  return nullptr;
}

// Null means that the package was deleted in this dialog or was never one of its user packages;
// OnOK depends on this to find the deletions.
HMeasPackDefEx* HPackageCustomDlg::Working(int32_t id) const {
  for (HMeasPackDefEx* p : m_working)
    if (p->GetId() == id) return p;
  return nullptr;
}

void HPackageCustomDlg::InsertPackageRow(int32_t id, HListView* list, int32_t index, bool marked, const char* name) {
  auto* row = new HListItem(name ? name : "");
  row->SetOwner(list);
  row->SetUserData(id);
  // Selected has two columns, so its rows need an empty first cell for the default mark. The cell
  // starts empty even when the row being copied was the default; ShowDefaultMark fills it in
  // later.
  if (marked) {
    auto* mark = new HListCell(row);
    mark->SetText("");
    row->AddCell(mark);
  }
  auto* cell = new HListCell(row);
  cell->SetText(name ? name : "");
  row->AddCell(cell);
  list->InsertItem(row, index);
}

void HPackageCustomDlg::PurgeNamelessPackages() {
  std::vector<size_t> purged;
  for (size_t i = 0; i < m_working.size(); ++i) {
    HMeasPackDefEx* p = m_working[i];
    if (!IsBlankName(p->GetName())) continue;
    // The studies go first, while the package they are found through is still registered.
    DeletePackageStudies(*p);
    Packages().RemovePackDef(p->GetId());
    purged.push_back(i);
  }
  // Erasing from the back keeps the remaining indices valid: with 1 and 3 collected, erasing 1
  // first would shift the package at 3 to 2.
  for (auto it = purged.rbegin(); it != purged.rend(); ++it)
    m_working.erase(m_working.begin() + static_cast<std::ptrdiff_t>(*it));
}

// Finds the old mark by its text and not by m_defaultIndex, since callers have often changed the
// index by then. The search stops at the first hit, which relies on there being one mark at most.
// An index outside the list leaves no row marked.
void HPackageCustomDlg::ShowDefaultMark() {
  for (int32_t i = 0; i < m_selected->GetItemCount(); ++i)
    if (HListCell* c = m_selected->GetCell(0, i); c && c->GetText() && std::strcmp(c->GetText(), kDefaultMark) == 0) {
      c->SetText("");
      break;
    }
  if (m_defaultIndex >= 0 && m_defaultIndex < m_selected->GetItemCount())
    if (HListCell* c = m_selected->GetCell(0, m_defaultIndex)) c->SetText(kDefaultMark);
  m_selected->Refresh(0);
}

// The test for exactly one chosen row also guards chosen[0] against an empty vector. With three
// rows and row 2 chosen, Move Up is on and Move Down is off, as 2 < 2 fails. New and Cancel are
// not in the table and keep their state.
void HPackageCustomDlg::UpdateButtons() {
  const std::vector<int16_t> chosen = m_selected->GetSelectedIndices();
  const int32_t rows = m_selected->GetItemCount();
  const bool one = chosen.size() == 1;
  const int32_t first = m_selected->GetFirstSelectedIndex();
  const struct {
    int32_t id;
    bool on;
  } states[] = {
      {kOk, true},
      {kMoveUp, one && chosen[0] > 0},
      {kMoveDown, one && chosen[0] < rows - 1},
      {kAdd, m_available->HasSelection()},
      {kAddAll, m_available->GetItemCount() > 0},
      {kRemove, first >= 0},
      {kRemoveAll, rows > 0},
      {kDelete, m_available->HasSelection()},
      {kDefault, first >= 0 && first != m_defaultIndex},
  };
  for (const auto& s : states)
    if (HButton* b = GetButton(s.id)) b->SetEnabled(s.on);
}

// Call it after the row at index has been removed, when the next row has taken its place. Removing
// row 2 of three leaves two rows, so row 1 is selected; removing a sole row gives -1 and selects
// nothing.
void HPackageCustomDlg::SelectNear(HListView* list, int32_t index) {
  SelectRow(list, index < list->GetItemCount() ? index : index - 1);
}

void HPackageCustomDlg::AddSelected() {
  const int32_t from = m_available->GetFirstSelectedIndex();
  if (from < 0) return;
  const int32_t below = m_selected->GetFirstSelectedIndex();
  // The new row goes below the selected one, or to the end if none is selected, so position 0 is
  // possible only in an empty list.
  const int32_t at = below >= 0 ? below + 1 : m_selected->GetItemCount();
  const int32_t id = RowId(m_available, from);
  ShowDefaultMark();
  const std::string name = RowName(m_available, from);
  InsertPackageRow(id, m_selected, at, true, name.c_str());
  SelectRow(m_selected, at);
  m_available->RemoveItemAt(from);
  // The default keeps its package as rows go in above it; a default of 0
  // stays, so the first package put into an empty list becomes the default.
  if (m_defaultIndex != 0 && at <= m_defaultIndex) ++m_defaultIndex;
  SelectNear(m_available, from);
  m_available->Refresh(0);
  ShowDefaultMark();
  UpdateButtons();
}

void HPackageCustomDlg::AddAll() {
  // Taking row 0 each time keeps the order and ends when Available is empty. Rows are appended, so
  // the default index needs no change.
  while (m_available->GetItemCount() > 0) {
    const std::string name = RowName(m_available, 0);
    InsertPackageRow(RowId(m_available, 0), m_selected, -1, true, name.c_str());
    m_available->RemoveItemAt(0);
  }
  ShowDefaultMark();
  m_selected->Refresh(0);
  SelectRow(m_selected, m_selected->GetItemCount() - 1);
  m_available->Refresh(0);
  ShowDefaultMark();
  UpdateButtons();
}

void HPackageCustomDlg::RemoveSelected() {
  const int32_t from = m_selected->GetFirstSelectedIndex();
  if (from < 0) return;
  const int32_t below = m_available->GetFirstSelectedIndex();
  const int32_t at = below >= 0 ? below + 1 : m_available->GetItemCount();
  const std::string name = RowName(m_selected, from);
  InsertPackageRow(RowId(m_selected, from), m_available, at, false, name.c_str());
  SelectRow(m_available, at);
  m_selected->RemoveItemAt(from);
  // With the default at 2, removing row 0 moves it to 1, removing row 3 leaves it, and removing
  // row 2 itself makes the first row the default.
  if (from < m_defaultIndex) {
    --m_defaultIndex;
  } else if (from == m_defaultIndex) {
    m_defaultIndex = 0;
  }
  SelectNear(m_selected, from);
  m_available->Refresh(0);
  ShowDefaultMark();
  UpdateButtons();
}

void HPackageCustomDlg::RemoveAll() {
  // The rising i puts the rows at the top of Available in their old order, ahead of those already
  // there.
  for (int32_t i = 0; m_selected->GetItemCount() > 0; ++i) {
    const std::string name = RowName(m_selected, 0);
    InsertPackageRow(RowId(m_selected, 0), m_available, i, false, name.c_str());
    m_selected->RemoveItemAt(0);
  }
  m_available->Refresh(0);
  ShowDefaultMark();
  // Back to 0, so that the next package added to the empty list becomes the default.
  m_defaultIndex = 0;
  UpdateButtons();
}

// Needs row to be at least 1. The default index is changed first so that it follows its package
// whichever of the two rows holds it. In A B C with row 2, a copy of C goes in at 1, giving A C B
// C, and the original, now at 3, is removed. Callers redraw the mark, because the copy has none.
void HPackageCustomDlg::SwapWithPrevious(int32_t row) {
  if (row == m_defaultIndex) {
    m_defaultIndex = row - 1;
  } else if (row - 1 == m_defaultIndex) {
    m_defaultIndex = row;
  }
  const std::string name = RowName(m_selected, row);
  InsertPackageRow(RowId(m_selected, row), m_selected, row - 1, true, name.c_str());
  m_selected->RemoveItemAt(row + 1);
}

void HPackageCustomDlg::MoveUp() {
  const int32_t first = m_selected->GetFirstSelectedIndex();
  if (m_selected->GetItemCount() < 2 || first < 0) return;
  if (first > 0) {
    SwapWithPrevious(first);
    SelectRow(m_selected, first - 1);
  }
  ShowDefaultMark();
  UpdateButtons();
}

void HPackageCustomDlg::MoveDown() {
  const int32_t first = m_selected->GetFirstSelectedIndex();
  if (m_selected->GetItemCount() < 2 || first < 0) return;
  if (first < m_selected->GetItemCount() - 1) {
    // Moving a row down is the same as moving the one below it up: for row 0 the call is made with
    // 1, and the chosen package ends at row 1, which is then selected.
    SwapWithPrevious(first + 1);
    SelectRow(m_selected, first + 1);
  }
  ShowDefaultMark();
  UpdateButtons();
}

void HPackageCustomDlg::SetDefault() {
  // With nothing selected this is -1, which means no default; UpdateButtons keeps the button off
  // in that case.
  m_defaultIndex = m_selected->GetFirstSelectedIndex();
  ShowDefaultMark();
  UpdateButtons();
}

void HPackageCustomDlg::NewPackage() {
  std::string name;
  {
    HPackNameInputDlg box(8, 375, 300, m_working);
    box.SetTitle(Translate("Add New Package"));
    box.SetPrompt(Translate("Please Input Package Name"));
    box.SetMaxLength(kMaxNameChars);
    if (box.DoModal() != DIALOG_OK) return;
    name = box.GetText();
  }
  AddNewPackage(name);
}

int32_t HPackageCustomDlg::AddNewPackage(const std::string& name) {
  const int32_t id = HMeasPoolDefEx::GetInstance()->Generator()->NextId(kPackageIdKind);
  auto package = std::make_unique<HMeasPackDefExCustom>(id, name.c_str());
  HMeasPackDefEx* p = package.get();
  // Moving the unique_ptr does not move the package, so p stays valid for m_working and the calls
  // below.
  m_made.push_back(std::move(package));
  m_working.push_back(p);
  InsertPackageRow(id, m_available, -1, false, NameOf(p));
  // Its studies are the manager's at once; the package only with OK.
  AddPackageStudies(*p);
  m_available->Refresh(0);
  UpdateButtons();
  return id;
}

// The studies are deleted while the package is alive; the erase then destroys it. The pointer is
// dead on return, so the caller must have taken it out of m_working or clear that list without
// using it again.
void HPackageCustomDlg::DropNewPackage(HMeasPackDefEx* package) {
  DeletePackageStudies(*package);
  m_made.erase(std::remove_if(m_made.begin(), m_made.end(), [&](const auto& p) { return p.get() == package; }),
               m_made.end());
}

void HPackageCustomDlg::DeletePackage() {
  if (!ShowConfirmBoxUi(Translate("Confirm To Delete Package?"), Translate("Confirm"), Translate("OK"),
                        Translate("Cancel")))
    return;
  const int32_t from = m_available->GetFirstSelectedIndex();
  if (from < 0) return;
  const int32_t id = RowId(m_available, from);
  if (HMeasPackDefEx* p = Working(id)) {
    // For a manager's package this erase is the only record of the deletion: OnOK notices that it
    // is gone from m_working, and Cancel simply leaves the manager as it is.
    m_working.erase(std::find(m_working.begin(), m_working.end(), p));
    // A package of the manager's leaves the system only with OK.
    if (!Packages().FindPackDef(id)) DropNewPackage(p);
  }
  m_available->RemoveItemAt(from);
  SelectNear(m_available, from);
  m_available->Refresh(0);
  UpdateButtons();
}

// Compares the manager's user packages with the working ones. If the manager has 1 and 2 and
// m_working has 1 and 9, then 1 is dropped from m_working as unchanged, 2 is noted as deleted, and
// 9 remains as new. Deletions wait until the iteration is over.
void HPackageCustomDlg::OnOK() {
  std::vector<int32_t> deleted;
  HMeasPackIterator it(kMeasUserPackageFilter, false);
  while (it.Next()) {
    const int32_t id = it.GetPackDef()->GetId();
    if (HMeasPackDefEx* p = Working(id)) {
      m_working.erase(std::find(m_working.begin(), m_working.end(), p));
    } else {
      deleted.push_back(id);
    }
  }
  for (int32_t id : deleted)
    if (HMeasPackDefEx* p = Packages().FindPackDef(id)) {
      DeletePackageStudies(*p);
      Packages().RemovePackDef(id);
    }
  for (HMeasPackDefEx* p : m_working) {
    auto owned = std::find_if(m_made.begin(), m_made.end(), [&](const auto& m) { return m.get() == p; });
    if (owned == m_made.end()) continue;
    // On success the manager owns the package, so release() stops m_made from freeing it too. A
    // refused package loses its studies here and is freed by the clear below.
    if (Packages().AddPackDef(p)) {
      owned->release();
    } else {
      DeletePackageStudies(*p);
    }
  }
  m_made.clear();
  m_working.clear();
  // The exam mode's user rows are rewritten from the Selected list.
  Packages().RemoveCustomPackRows(m_examModeId);
  if (m_ids) m_ids->clear();
  for (int32_t i = 0; i < m_selected->GetItemCount(); ++i) {
    const int32_t id = RowId(m_selected, i);
    if (m_ids) m_ids->push_back(id);
    Packages().AddRow(m_examModeId, Packages().FindPackDef(id), i == m_defaultIndex);
  }
  HBaseDialog::OnOK();
}

// Drops the packages made here with their studies. Deletions of the manager's packages are
// forgotten, but nameless ones purged when the dialog opened do not come back.
void HPackageCustomDlg::OnCancel() {
  for (HMeasPackDefEx* p : std::vector<HMeasPackDefEx*>(m_working))
    if (!Packages().FindPackDef(p->GetId())) DropNewPackage(p);
  m_working.clear();
  HBaseDialog::OnCancel();
}

void HPackageCustomDlg::OnChildMail(HChildMessage& r) {
  if (r.mailId == WN_CLICK) {
    switch (r.senderId) {
      case kMoveUp: MoveUp(); return;
      case kMoveDown: MoveDown(); return;
      case kDefault: SetDefault(); return;
      case kAdd: AddSelected(); return;
      case kAddAll: AddAll(); return;
      case kRemove: RemoveSelected(); return;
      case kRemoveAll: RemoveAll(); return;
      case kNew: NewPackage(); return;
      case kDelete: DeletePackage(); return;
      case kOk: OnOK(); return;
      case kCancel: OnCancel(); return;
      default: break;
    }
  }
  // No return here: the buttons are refreshed and the message still reaches the base class.
  if (r.mailId == IV_CURRENT_ROW || r.mailId == IV_CLICK_ON_NOTHING) UpdateButtons();
  if (r.mailId == IV_ACTIVATED && (r.senderId == kAvailable || r.senderId == kSelected)) {
    // A double click moves the row across, as its button would.
    const bool fromAvailable = r.senderId == kAvailable;
    HButton* button = GetButton(fromAvailable ? kAdd : kRemove);
    // The button's state decides, so a double click does nothing when the matching button is
    // disabled.
    if (button && !button->IsDisabled()) fromAvailable ? AddSelected() : RemoveSelected();
    return;
  }
  HBaseDialog::OnChildMail(r);
}
