/*
 * Fills the 320-row grid of one OB table from the table it was given and writes the checked rows
 * back into it, or into an exchange file. The constructor of each kind makes its unit lists and
 * transformers, then runs InitDialog, which settles the column units before it makes the cells,
 * then LoadExistingTable. From then on the cells hold the values, and choices in the unit boxes
 * only change the unit a column is shown in. OK and Export share one path: close the open edit,
 * build and run the checks, pack the complete rows into the kind's row array, and make a record of
 * them. That order matters, because building the checks also sets the row count that bounds the
 * packing.
 */
#include "zivudid/application/preset/application/meas/HAddOBTableDlg.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "zivudid/application/preset/HPresetDataManagerDlg.h"
#include "zivudid/application/preset/application/meas/HObFormulaFile.h"
#include "zivudid/component/measure/model/HGACalculator.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/model/HObMeasStudyDef.h"
#include "zivudid/component/measure/presets/obtable/HObEditorData.h"
#include "zivudid/component/measure/presets/obtable/HObFormulaNameCheckers.h"
#include "zivudid/component/measure/presets/obtable/HObTableCells.h"
#include "zivudid/component/measure/presets/obtable/HObTableCharFilters.h"
#include "zivudid/component/measure/presets/obtable/HObTableExport.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {
// The entries follow the order of Layout's fields. The form keeps a reference to its layout, so
// both must live as long as the program.
const HAddOBTableDlgForm::Layout kGaTableLayout = {
    "OB GA Table", 32768, 32769, 32770, 32771, 32772, 32773, 32774, 32775, 32776, 32777, 32778, 32779, 32780, 32781,
    32782,         32783, 32784, 32785, 71,    20,    101,   120,   530,   690};
// The ids are not the same as in the GA layout: 32781 is OK there but Export here, and 32772 is
// the GA label there but the value unit box here. Code that handles a control therefore takes its
// id from GetIds().
const HAddOBTableDlgForm::Layout kFgTableLayout = {
    "OB FG Table", 32768, 32769, 32770, 32771, 32773, 32772, 32774, 32776, 32777, 32775, 32778, 32779, 32780, 32782,
    32783,         32784, 32781, 32785, 73,    30,    91,    110,   550,   700};

// The columns are counted with the row number as column 0, so a GA table has its value in 1 and
// its age in 3, and a growth table the other way round. They must agree with the order in which
// CreateRows adds the cells.
const HAddOBTableDlg::Kind kGaKind = {OB_TABLE_GA, 1, 3, GA_MAIL_LIST_GA_TABLES, OB_PAGE_MAIL_GA_AUTHOR_NAMES};
const HAddOBTableDlg::Kind kFgKind = {OB_TABLE_GROWTH, 3, 1, GA_MAIL_LIST_GROWTH_TABLES, OB_PAGE_MAIL_FG_AUTHOR_NAMES};

// Falls back to millimetres when there is no pool, the pool does not know the item, or the item's
// unit is not one the registry knows.
UnitType ItemUnit(int32_t item) {
  HMeasPoolDefEx* pool = HMeasPoolDefEx::GetInstance();
  const HBaseMeasItemDefEx* def = pool ? pool->FindItemDef(ConvertToNewMeasId(item)) : nullptr;
  return def && HOBTableUnitRegistry().IsKnownUnit(def->GetUnit()) ? def->GetUnit() : OB_UNIT_MM;
}

// Clears the whole array first and copies at most its size less one, so the name ends with a zero
// however long the input is. A null name gives an empty one.
void CopyName(char (&out)[kObTableNameBytes], const char* name) {
  std::memset(out, 0, sizeof out);
  std::strncpy(out, name ? name : "", sizeof out - 1);
}

// A table the calculator lists among the item's own is only shown.
template <typename DataInterface>
bool IsBuiltIn(const HCustomObTable& table) {
  DataInterface data;
  return data.IsBuiltInTable(table.itemId, table.tableId);
}
}  // namespace

// ------------------------------------------------------------ form

HAddOBGATableDlgForm::HAddOBGATableDlgForm() : HAddOBTableDlgForm(kGaTableLayout) {}
HAddOBFGTableDlgForm::HAddOBFGTableDlgForm() : HAddOBTableDlgForm(kFgTableLayout) {}

// Makes every control, with those of both button sets shown; InitDialog hides the set that does
// not apply and fills in the texts and lists. The focus numbers run from the author name (1)
// through SD type, the unit boxes and the grid (7) to the buttons.
void HAddOBTableDlgForm::Build(HAddOBTableDlg& dialog, int32_t variant) {
  m_variant = std::clamp(variant, 0, kLayoutVariants - 1);
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  const Layout& id = m_layout;
  dialog.SetTitle(Translate(id.title));
  dialog.SetWidth(HAddOBTableDlg::kWidth);
  dialog.SetHeight(HAddOBTableDlg::kHeight);
  unitGroup = f->CreateGroupBox(&dialog, id.group, 20, 80, 816, id.groupHeight);
  unitGroup->SetText(Translate("Unit"));
  unitGroup->SetFocusIndex(3);
  unitGroup->Show();
  // Takes its text ready translated, unlike the button helper below, which translates what it is
  // given.
  auto label = [&](HGraphObject* parent, int32_t cid, int32_t x, int32_t y, int32_t w, const char* text) {
    HLabel* l = f->CreateLabel(parent, cid, x, y, w, 23);
    l->SetText(text);
    l->Show();
    return l;
  };
  auto combo = [&](HGraphObject* parent, int32_t cid, int32_t x, int32_t y, int32_t w, int32_t focus) {
    HComboBox* box = f->CreateComboBox(parent, cid, x, y, w, 23);
    box->SetFocusIndex(focus);
    box->Show();
    return box;
  };
  sdUnitBox = combo(unitGroup, id.sdUnit, 650, 30, 121, 6);
  label(unitGroup, id.sdLabel, 560, 30, 81, Translate("SD"));
  gaUnitBox = combo(unitGroup, id.gaUnit, 370, 30, 121, 5);
  label(unitGroup, id.gaLabel, 260, 30, 78, Translate("GA#03"));
  valueUnitBox = combo(unitGroup, id.valueUnit, 110, 30, 101, 4);
  label(unitGroup, id.valueLabel, 20, 30, 81, Translate("MeasValue"));
  authorEdit = f->CreateEditText(&dialog, id.author, 390, 40, 121, 23);
  authorEdit->SetFocusIndex(1);
  authorEdit->Show();
  label(&dialog, id.authorLabel, 280, 40, 91, Translate("Author Name"));
  sdTypeBox = combo(&dialog, id.sdType, 670, 40, 121, 2);
  label(&dialog, id.itemLabel, id.itemLabelX, 40, id.itemLabelWidth, Translate("Meas Item"));
  itemNameLabel = label(&dialog, id.itemName, id.itemNameX, 40, 131, "");
  label(&dialog, id.sdTypeLabel, 580, 40, 81, Translate("SD Type"));
  auto button = [&](int32_t cid, int32_t x, int32_t focus, const char* text) {
    HButton* b = f->CreateButton(&dialog, cid, x, 572, 130, 45);
    b->SetText(Translate(text));
    b->SetFocusIndex(focus);
    b->Show();
    return b;
  };
  okButton = button(id.ok, id.okX, 9, "OK");
  cancelButton = button(id.cancel, id.cancelX, 11, "Cancel");
  // Exit covers x 630 to 760. In a GA table OK covers 530 to 660 and Cancel 690 to 820, so Exit
  // overlaps both and must not be shown together with them.
  exitButton = button(id.exit, 630, 10, "Exit");
  exportButton = button(id.exportButton, 40, 8, "Export");
  grid = f->CreateListView(&dialog, id.grid, 20, 173, 816, 379);
  grid->SetFocusIndex(7);
  grid->SetSelectionMode(0);
  grid->Show();
}

// ------------------------------------------------------------ shared editor

HAddOBTableDlg::HAddOBTableDlg(int32_t x, int32_t y, HCustomObTable* table, const Kind& kind, UnitType firstSdUnit,
                               std::unique_ptr<HAddOBTableDlgForm> form)
    : HBaseDialog(nullptr, 0, x, y, 1368, 768, GetDialogFactory(0)),
      m_table(table),
      m_kind(kind),
      m_form(std::move(form)),
      m_itemUnit(ItemUnit(table->itemId)),
      m_sdUnit(firstSdUnit),
      m_valueVerifier(0.f, std::numeric_limits<float>::max()),
      m_sdVerifier(0.f, std::numeric_limits<float>::max()) {}

// The grid is null until Build has run. The checks were built on the grid, the author box and the
// table, so they are dropped here, while the controls still exist.
HAddOBTableDlg::~HAddOBTableDlg() {
  // An open cell edit commits through the transformers, which go before the
  // grid does: it is closed while they are there.
  if (GetGrid()) GetGrid()->EndEdit();
  ClearVerifiers();
}

// Call this before CreateRows: the value cells are given the bare pointer to this object, and a
// later call would free the one they were given.
void HAddOBTableDlg::SetDotLimit(int32_t decimals) { m_dotLimit.reset(HOBTableUnitRegistry::CreateDotLimitStrategy(decimals)); }

// Must be called from the kind's own constructor, not from the base's, because CreateRows and
// IsEditable are pure virtual here. The unit strategies and transformers have to exist by then.
void HAddOBTableDlg::InitDialog() {
  // The screen has one layout for every variant.
  m_form->Build(*this, 0);
  ShowButtons();
  HEditText* author = GetAuthorEdit();
  author->SetMaxLength(kAuthorChars);
  SetMeasItemName(m_form->itemNameLabel, m_table->itemId);
  // The length is bounded by the array, so a stored name that fills it without an ending zero is
  // not read past its end.
  author->SetText(std::string(m_table->name, strnlen(m_table->name, sizeof m_table->name)).c_str());
  InitSdTypeCombo(GetSdTypeBox(), m_kind.subTable);
  InitValueUnitCombo(GetValueUnitBox());
  // Reads m_valueUnit, so it comes after the value unit box has settled it.
  UpdateValueLimit();
  InitGAUnitCombo(GetGaUnitBox());
  InitSdUnitCombo(GetSdUnitBox());
  InitColumns();
  // The cells are made in the units the three boxes have just settled, so the boxes are filled
  // first. ApplyReadOnly follows because it can lock only cells that exist.
  CreateRows();
  ApplyReadOnly();
  SetInitialFocus(author);
}

void HAddOBTableDlg::ShowButtons() {
  // "Exit" lies over "Cancel": a table the user may change shows OK and
  // Cancel, a built-in one Exit.
  const bool editable = IsEditable();
  for (HButton* b : editable ? std::vector<HButton*>{m_form->exitButton}
                             : std::vector<HButton*>{m_form->okButton, m_form->cancelButton}) {
    b->SetVisibleFlag(false);
    b->Hide();
  }
}

// Writes into the cells, so InitDialog must have made them. A table without this kind's part
// leaves the grid as CreateRows made it.
void HAddOBTableDlg::LoadExistingTable() {
  if (StoredHeader()) LoadTableRows();
  // The grid holds the rows while the dialog is open; the row array only
  // what OK or Export collects.
}

// Points into the edited table itself, so do not keep the pointer across SaveTable, which rewrites
// the table. Null is how the callers learn that this kind has nothing stored yet.
const HObTableHeader* HAddOBTableDlg::StoredHeader() const {
  if (IsGrowth()) return m_table->HasFG() ? &m_table->fgHeader : nullptr;
  return m_table->HasGA() ? &m_table->gaHeader : nullptr;
}

void HAddOBTableDlg::SetMeasItemName(HLabel* label, int32_t itemId) {
  const char* name = HObMeasStudyDef().GetItemNameByOldId(itemId);
  label->SetText(name ? name : "");
}

void HAddOBTableDlg::InitSdTypeCombo(HComboBox* box, int32_t subTable) {
  HOBTableSdTypeList types;
  box->DeleteAllItems();
  for (int32_t i = 0; i < types.GetCount(); ++i) box->InsertItem(types.GetText(i).c_str(), -1, types.GetType(i), nullptr, 0);
  const bool stored = subTable == OB_TABLE_GROWTH ? m_table->HasFG() : m_table->HasGA();
  int32_t entry = 0;
  if (stored) {
    entry = types.EntryOfType((subTable == OB_TABLE_GROWTH ? m_table->fgHeader : m_table->gaHeader).sdType);
    // The type is read back from the entry instead of the header, so m_sdType is the type of the
    // entry the box shows.
    m_sdType = types.GetType(entry);
  }
  box->SetCurSel(static_cast<int16_t>(entry));
}

// The box gets its entries in the order of the strategy, so an index in one is an index in the
// other; OnComboSelChanged depends on this. If the wanted unit occurs twice, the first entry is
// taken.
void HAddOBTableDlg::FillUnitBox(HComboBox* box, HOBTableUnitTypeStrategy& units, UnitType wanted,
                                 int32_t fallbackIndex, UnitType& unit) {
  box->DeleteAllItems();
  int16_t chosen = -1;
  for (int32_t i = 0; i < units.GetCount(); ++i) {
    box->InsertItem(units.GetText(i).c_str(), -1, units.GetUnit(i), nullptr, 0);
    if (units.GetUnit(i) == wanted && chosen < 0) chosen = static_cast<int16_t>(i);
  }
  // The box shows the unit the column is in: one the list lacks gives way
  // to the list's own entry.
  if (chosen < 0) chosen = static_cast<int16_t>(std::clamp(fallbackIndex, 0, std::max(units.GetCount() - 1, 0)));
  box->SetCurSel(chosen);
  // An empty list leaves the unit as the caller set it, which is why the value and SD callers
  // assign one beforehand.
  if (units.GetCount() > 0) unit = units.GetUnit(chosen);
}

void HAddOBTableDlg::InitValueUnitCombo(HComboBox* box) {
  m_valueUnit = m_itemUnit;
  const HObTableHeader* stored = StoredHeader();
  FillUnitBox(box, *m_valueUnits, stored ? stored->valueUnit : m_itemUnit, 0, m_valueUnit);
}

void HAddOBTableDlg::InitGAUnitCombo(HComboBox* box) {
  // Without a stored part the ages show in weeks and days, the list's last.
  const HObTableHeader* stored = StoredHeader();
  // With an empty list the last index would be -1; FillUnitBox brings it up to 0.
  FillUnitBox(box, *m_gaUnits, stored ? stored->ageUnit : OB_UNIT_GA_WEEK_DAY, m_gaUnits->GetCount() - 1, m_gaUnit);
}

// The outer columns of a growth table are limits in the item's own kind of unit, while those of a
// GA table are deviations in days. Only the growth limits have a verifier with a largest value,
// taken from the unit the box settled on.
void HAddOBTableDlg::InitSdUnitCombo(HComboBox* box) {
  m_sdUnit = IsGrowth() ? m_itemUnit : OB_UNIT_GA_DAYS;
  const HObTableHeader* stored = StoredHeader();
  FillUnitBox(box, *m_sdUnits, stored ? stored->secondUnit : m_sdUnit, 0, m_sdUnit);
  if (IsGrowth()) m_sdVerifier = HFloatVerifier(0.f, HOBTableUnitStrategyFactory().GetMaxValue(m_sdUnit));
}

void HAddOBTableDlg::UpdateValueLimit() {
  m_valueLimit = HOBTableUnitStrategyFactory().GetMaxValue(m_valueUnit);
  // A unit without a largest value above 0 is left open upwards. The new range is assigned into
  // the same member, whose address the cells were given, so no cell has to be visited. The new
  // verifier has to be told again not to accept an empty text.
  m_valueVerifier = HFloatVerifier(0.f, m_valueLimit > 0 ? m_valueLimit : std::numeric_limits<float>::max());
  m_valueVerifier.SetAllowEmpty(false);
}

void HAddOBTableDlg::InitColumns() {
  HListView* grid = GetGrid();
  // The widths below add up to 16 parts (2+3+4+3+4). A grid 816 wide gives (816 - 10) / 16 = 50,
  // so columns of 100, 150, 200, 150 and 200.
  const auto b = static_cast<int16_t>((grid->GetWidth() - 10) / 16);
  const int16_t widths[] = {static_cast<int16_t>(2 * b), static_cast<int16_t>(3 * b), static_cast<int16_t>(4 * b),
                            static_cast<int16_t>(3 * b), static_cast<int16_t>(4 * b)};
  const char* gaTitles[] = {Translate("NO."), Translate("MeasValue"), Translate("SD(-)"), Translate("GA#03"),
                            Translate("SD(+)")};
  const char* fgTitles[] = {Translate("NO."), Translate("GA#03"), Translate("Min"), Translate("MeasValue"),
                            Translate("Max")};
  grid->SetHeaderTitles(5, widths, IsGrowth() ? fgTitles : gaTitles);
  SetGridEditable(grid, true);
  grid->SetSortable(false);
}

// The transformer and the filter stay the dialog's property and must outlive any edit in the cell.
// Cells are added from left to right, so the order of the calls decides the column.
void HAddOBTableDlg::AddGaCell(HListItem* row, UnitType unit, HOBTableUnitTransformer* transformer) {
  auto* cell = new HGAHEditTextCell(row, unit);
  cell->SetTransformer(transformer);
  cell->SetCharFilter(m_filter.get());
  row->AddCell(cell);
}

void HAddOBTableDlg::AddValueCell(HListItem* row, UnitType unit, HOBTableUnitTransformer* transformer,
                                  HFloatVerifier* verifier) {
  auto* cell = new HMeasValueListCell(row, unit);
  cell->SetTransformer(transformer);
  cell->SetDotLimit(m_dotLimit.get());
  cell->SetVerifierSource(verifier);
  row->AddCell(cell);
}

// Leaves out column 0, the row number, and reaches only rows that exist at the time of the call.
void HAddOBTableDlg::SetGridEditable(HListView* grid, bool editable) {
  for (int32_t r = 0; r < grid->GetItemCount(); ++r)
    for (int32_t c = 1; c <= 4; ++c)
      if (HOBTableListCell* cell = GetCell(c, r)) cell->SetReadOnly(!editable);
}

void HAddOBTableDlg::ApplyReadOnly() {
  if (IsEditable()) return;
  for (HWidget* w : {static_cast<HWidget*>(GetAuthorEdit()), static_cast<HWidget*>(GetSdTypeBox()),
                     static_cast<HWidget*>(GetValueUnitBox()), static_cast<HWidget*>(GetGaUnitBox()),
                     static_cast<HWidget*>(GetSdUnitBox())})
    w->SetEnabled(false);
  SetGridEditable(GetGrid(), false);
}

// Gives null before the grid is built and for a cell of another type. The code that reads and
// loads rows uses the result unchecked, so it relies on each row having the four cells that
// CreateRows adds.
HOBTableListCell* HAddOBTableDlg::GetCell(int32_t column, int32_t row) const {
  return GetGrid() ? dynamic_cast<HOBTableListCell*>(GetGrid()->GetCell(column, row)) : nullptr;
}

HButton* HAddOBTableDlg::GetButton(int32_t id) const {
  return dynamic_cast<HButton*>(const_cast<HAddOBTableDlg*>(this)->FindChildById(id));
}

void HAddOBTableDlg::ChangeColumnUnit(HListView* grid, int32_t column, UnitType unit) {
  // An open edit is closed while its cell still has the old unit. Otherwise a 25 typed as
  // millimetres could be taken as 25 of the newly chosen unit.
  grid->EndEdit();
  for (int32_t r = 0; r < grid->GetItemCount(); ++r)
    if (HOBTableListCell* cell = GetCell(column, r)) cell->SetUnit(unit);
  grid->Refresh(0);
}

void HAddOBTableDlg::ChangeValueUnit(HListView* grid, int32_t column) { ChangeColumnUnit(grid, column, m_valueUnit); }
void HAddOBTableDlg::ChangeGAUnit(HListView* grid, int32_t column) { ChangeColumnUnit(grid, column, m_gaUnit); }
// Both kinds keep their lower and upper columns at 2 and 4, so no column is needed from the kind.
void HAddOBTableDlg::ChangeSdUnit(HListView* grid) {
  ChangeColumnUnit(grid, 2, m_sdUnit);
  ChangeColumnUnit(grid, 4, m_sdUnit);
}

bool HAddOBTableDlg::OnButtonClicked(int32_t id) {
  const Ids& ids = GetIds();
  if (id == ids.ok) {
    OnOK();
  } else if (id == ids.cancel || id == ids.exit) {
    OnCancel();
  } else if (id == ids.exportButton) {
    ExportTable();
  } else {
    return false;
  }
  return true;
}

// The index is that of the unit strategy's list as well as the box's. No selection, or a box that
// is not the dialog's own, returns false, and OnChildMail passes the message on to the base
// dialog.
bool HAddOBTableDlg::OnComboSelChanged(int32_t id, int32_t index) {
  const Ids& ids = GetIds();
  if (index < 0) return false;
  if (id == ids.sdType) {
    m_sdType = HOBTableSdTypeList().GetType(index);
  } else if (id == ids.sdUnit) {
    m_sdUnit = m_sdUnits->GetUnit(index);
    ChangeSdUnit(GetGrid());
  } else if (id == ids.gaUnit) {
    m_gaUnit = m_gaUnits->GetUnit(index);
    ChangeGAUnit(GetGrid(), m_kind.gaColumn);
  } else if (id == ids.valueUnit) {
    m_valueUnit = m_valueUnits->GetUnit(index);
    ChangeValueUnit(GetGrid(), m_kind.valueColumn);
    // Comes after the column change, so that an edit closed by that change is still held to the
    // limit of the unit it was typed in.
    UpdateValueLimit();
  } else {
    return false;
  }
  return true;
}

void HAddOBTableDlg::OnChildMail(HChildMessage& r) {
  if (r.mailId == WN_CLICK && OnButtonClicked(r.senderId)) return;
  if (r.mailId == COMBO_MAIL_CHOSEN) {
    auto* box = dynamic_cast<HComboBox*>(FindChildById(r.senderId));
    if (box && OnComboSelChanged(r.senderId, box->GetCurSel())) return;
  }
  HBaseDialog::OnChildMail(r);
}

// Gives the number in the value unit, whatever unit the cell is shown in. A growth limit shown as
// 245 mm thus reads as 24.5 when the value unit is centimetres, and a stored row has all its
// measures in one unit.
double HAddOBTableDlg::ReadValue(int32_t column, int32_t row) const {
  return GetValueInUnit(*GetCell(column, row), m_valueUnit);
}

// Age cells hold days whichever unit they show, so 12 weeks and 3 days reads as 87. The cell must
// exist.
int16_t HAddOBTableDlg::ReadDays(int32_t column, int32_t row) const {
  return static_cast<int16_t>(GetCell(column, row)->GetValue());
}

// An age of 0 days counts; a negative one means the row has no age. A row missing either half is
// left out without a message from here.
int32_t HAddOBTableDlg::CountValidRows() {
  int32_t n = 0;
  for (int32_t r = 0; r < GetGrid()->GetItemCount(); ++r)
    if (GetCell(m_kind.valueColumn, r)->GetValue() > 0 && ReadDays(m_kind.gaColumn, r) >= 0) ++n;
  return n;
}

void HAddOBTableDlg::Widen(double value) {
  m_runMin = std::min(m_runMin, value);
  m_runMax = std::max(m_runMax, value);
}

// The smallest and largest values are those gathered by Widen, so CollectRows has to run before a
// record is made.
HObTableHeader HAddOBTableDlg::MakeHeader(int32_t tableId, int32_t rows) const {
  HObTableHeader h;
  h.minValue = static_cast<float>(m_runMin);
  h.maxValue = static_cast<float>(m_runMax);
  h.valueUnit = m_valueUnit;
  h.sdType = m_sdType;
  h.rowCount = rows;
  h.tableId = tableId;
  h.itemId = m_table->itemId;
  h.ageUnit = m_gaUnit;
  h.secondUnit = m_sdUnit;
  return h;
}

// The calculator fills the local list through the pointer sent, and the list is read as soon as
// the call returns. The count is clamped before it is used as an index. The search runs from the
// end, so of two tables with the same name the later one is found.
int32_t HAddOBTableDlg::FindTableIdByName(int32_t itemId, const char* name, int32_t listMail) {
  HObTableList list;
  list.itemId = itemId;
  HObject asker;
  asker.SendMail(kGACalculatorId, listMail, 0, reinterpret_cast<intptr_t>(&list));
  const int32_t count = std::clamp(list.count, 0, HObTableList::kMaxEntries);
  for (int32_t i = count - 1; i >= 0; --i) {
    const HObTableList::Entry& e = list.entries[i];
    if (std::string(e.name, strnlen(e.name, sizeof e.name)) == (name ? name : "")) return e.tableId;
  }
  return kObNewAuthorId;
}

int32_t HAddOBTableDlg::AllocTableId(int32_t itemId) { return AllocObAuthorId(itemId); }

int32_t HAddOBTableDlg::ResolveTableId(int32_t itemId, const char* name) {
  if (m_table->tableId != kObNewAuthorId) return m_table->tableId;
  // The name check has refused a name in use, so a new table normally
  // takes a new id; a name the calculator holds keeps that table's id.
  HNewAddedFormulaNameChecker names;
  if (names.IsRepeated(itemId, m_kind.listMail, m_kind.pageMail, kObNewAuthorId, name, nullptr)) {
    const int32_t found = FindTableIdByName(itemId, name, m_kind.listMail);
    // The repeat check is also given the page's list, but the id is looked up in the calculator's
    // list alone. A name that is found only on the page falls through to a new id.
    if (found != kObNewAuthorId) return found;
  }
  return AllocTableId(itemId);
}

// Expects rows that have passed the checks. The table is not written until an id is certain, so
// when none is free it stays as it was and the dialog stays open.
void HAddOBTableDlg::SaveTable() {
  const int32_t rows = CollectRows();
  const std::string name = GetAuthorEdit()->GetText();
  const int32_t id = ResolveTableId(m_table->itemId, name.c_str());
  // Without a free id the table is not taken: another id would stand for a
  // table that exists already.
  if (id < 0) {
    ShowWarningBox(Translate(kObNoAuthorIdLeft));
    return;
  }
  CopyName(m_table->name, name.c_str());
  m_table->tableId = id;
  CopyObTableInto(*MakeTableRecord(id, rows), *m_table);
  // Calls the base directly, since the dialog's own OnOK would start the checks and the saving
  // again.
  HBaseDialog::OnOK();
}

// The edit is closed first so that the text being typed is checked and saved too. The checks are
// rebuilt on each press because they are given the SD type, and for growth tables the value unit,
// chosen at that moment. A refusal leaves the dialog open.
void HAddOBTableDlg::OnOK() {
  if (!IsEditable()) return HBaseDialog::OnOK();
  GetGrid()->EndEdit();
  BuildVerifiers();
  if (!RunVerifiers()) return;
  SaveTable();
}

void HAddOBTableDlg::OnCancel() { HBaseDialog::OnCancel(); }

// Works byte by byte: "My Table 2" gives My_Table_2.OBI, and a letter stored in two bytes becomes
// two underscores. Different names can give the same file, as "A.B" and "A B" both become A_B. An
// empty or null name gives Table.OBI.
std::string HAddOBTableDlg::ExportPath(const char* name) {
  std::string file;
  for (const char* p = name ? name : ""; *p; ++p) {
    const char c = *p;
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    file += plain ? c : '_';
  }
  if (file.empty()) file = "Table";
  return std::string(kObExportFolder) + file + ".OBI";
}

// The rows must pass the same checks as for OK, and this holds for a built-in table as well.
// Nothing is packed until a path has been chosen.
bool HAddOBTableDlg::ExportTable() {
  GetGrid()->EndEdit();
  BuildVerifiers();
  if (!RunVerifiers()) return false;
  // The user chooses where the file goes (a USB stick, another folder);
  // no choice writes nothing.
  HPresetPathDialogs pickers;
  const std::string path = pickers.ChooseFileOfType(false, "Export Data", "OBI");
  if (path.empty()) return false;
  // The exported record has no id; the edited table stays as it is.
  const int32_t rows = CollectRows();
  return WriteCustomTableFile(*MakeTableRecord(-1, rows), GetAuthorEdit()->GetText(), path.c_str());
}

// ------------------------------------------------------------ the two kinds

namespace {
// The helpers of one kind's columns, made once per dialog.
struct KindUnits {
  UnitType sdUnits, sdTransformer;
};

// Must run before InitDialog, which reads the unit lists and gives the cells bare pointers to the
// transformers and the filter. Running it again later would free the objects those cells were
// given.
void MakeHelpers(HOBTableUnitStrategyFactory& factory, UnitType itemUnit, const KindUnits& kind,
                 std::unique_ptr<HOBTableUnitTypeStrategy>& valueUnits, std::unique_ptr<HOBTableUnitTypeStrategy>& sdUnits,
                 std::unique_ptr<HOBTableUnitTypeStrategy>& gaUnits,
                 std::unique_ptr<HOBTableUnitTransformer>& valueTransformer,
                 std::unique_ptr<HOBTableUnitTransformer>& sdTransformer,
                 std::unique_ptr<HOBTableUnitTransformer>& gaTransformer,
                 std::unique_ptr<HOBTableCharFilterStrategy>& filter) {
  valueUnits.reset(factory.CreateUnitTypeStrategy(itemUnit));
  sdUnits.reset(factory.CreateUnitTypeStrategy(kind.sdUnits));
  gaUnits.reset(factory.CreateUnitTypeStrategy(OB_UNIT_GA_WEEK_DAY));
  valueTransformer.reset(factory.CreateUnitTransformer(itemUnit));
  sdTransformer.reset(factory.CreateUnitTransformer(kind.sdTransformer));
  gaTransformer.reset(factory.CreateUnitTransformer(OB_UNIT_GA_WEEK_DAY));
  filter.reset(factory.CreateCharFilter(OB_UNIT_GA_WEEK_DAY));
}

// Index 0 is shown as 1. The number is the row's one text, so the first cell added afterwards
// lands in column 1.
HListItem* NumberedRow(HListView* grid, int32_t index) {
  const std::string number = std::to_string(index + 1);
  const char* texts[] = {number.c_str()};
  auto* row = new HListItem(1, texts);
  row->SetOwner(grid);
  return row;
}
}  // namespace

HAddOBGATableDlg::HAddOBGATableDlg(int32_t x, int32_t y, HCustomObTable* table)
    : HAddOBTableDlg(x, y, table, kGaKind, OB_UNIT_GA_DAYS, std::make_unique<HAddOBGATableDlgForm>()) {
  HOBTableUnitStrategyFactory factory;
  // The SD columns of a GA table are spans of time like the age, so their unit list and
  // transformer are those for days.
  MakeHelpers(factory, m_itemUnit, {OB_UNIT_GA_DAYS, OB_UNIT_GA_DAYS}, m_valueUnits, m_sdUnits, m_gaUnits,
              m_valueTransformer, m_sdTransformer, m_gaTransformer, m_filter);
  SetDotLimit(HOBTableUnitStrategyFactory::MeasValueDecimals(table->itemId));
  InitDialog();
  LoadExistingTable();
}

bool HAddOBGATableDlg::IsEditable() const { return !IsBuiltIn<HGAMeasItemDataInterface>(*m_table); }

// Adds value, lower SD, age and upper SD in this order; LoadTableRows and CollectRows address them
// as columns 1 to 4. The row count equals the size of m_rows, so a full grid fits when it is
// packed.
void HAddOBGATableDlg::CreateRows() {
  HListView* grid = GetGrid();
  grid->DeleteAllItems();
  for (int32_t i = 0; i < kRows; ++i) {
    HListItem* row = NumberedRow(grid, i);
    AddValueCell(row, m_valueUnit, m_valueTransformer.get(), &m_valueVerifier);
    AddGaCell(row, m_sdUnit, m_sdTransformer.get());
    AddGaCell(row, m_gaUnit, m_gaTransformer.get());
    AddGaCell(row, m_sdUnit, m_sdTransformer.get());
    grid->InsertItem(row, -1);
  }
  grid->NotifyContentChanged();
  grid->Refresh(0);
}

// Takes at most as many rows as the grid has. The value is given together with its unit, while the
// three ages go in as plain days.
void HAddOBGATableDlg::LoadTableRows() {
  for (size_t r = 0; r < m_table->gaRows.size() && r < size_t{kRows}; ++r) {
    const HGATableRow& row = m_table->gaRows[r];
    const auto i = static_cast<int32_t>(r);
    GetCell(1, i)->SetValueInUnit(m_valueUnit, row.value);
    GetCell(2, i)->SetValue(static_cast<int32_t>(row.lowDays));
    GetCell(3, i)->SetValue(static_cast<int32_t>(row.gaDays));
    GetCell(4, i)->SetValue(static_cast<int32_t>(row.highDays));
  }
  GetGrid()->Refresh(0);
}

// Packs the complete rows without gaps: with rows 1 and 3 filled and row 2 blank, they go to
// entries 0 and 1 and the result is 2. BuildVerifiers must have set m_validRows first; while it is
// 0, nothing is collected.
int32_t HAddOBGATableDlg::CollectRows() {
  int32_t n = 0;
  for (int32_t r = 0; r < GetGrid()->GetItemCount() && n < m_validRows; ++r) {
    const double value = ReadValue(1, r);
    // Written as a negation so that a value that is not a number is skipped as well.
    if (!(value > 0 && ReadDays(3, r) >= 0)) continue;
    m_rows[static_cast<size_t>(n++)] = {static_cast<float>(value), ReadDays(2, r), ReadDays(3, r), ReadDays(4, r)};
    Widen(value);
  }
  return n;
}

// Copies the first entries of m_rows, so the count must be the one CollectRows has just returned.
std::unique_ptr<HObTable> HAddOBGATableDlg::MakeTableRecord(int32_t tableId, int32_t rows) const {
  return std::make_unique<HGATable>(MakeHeader(tableId, rows),
                                    std::vector<HGATableRow>(m_rows.begin(), m_rows.begin() + rows));
}

void HAddOBGATableDlg::BuildVerifiers() {
  m_validRows = CountValidRows();
  ClearVerifiers();
  Verifiers() = BuildGATableChain(GetGrid(), GetAuthorEdit(), m_table, m_sdType);
}

HAddOBFGTableDlg::HAddOBFGTableDlg(int32_t x, int32_t y, HCustomObTable* table)
    : HAddOBTableDlg(x, y, table, kFgKind, OB_UNIT_MM, std::make_unique<HAddOBFGTableDlgForm>()) {
  HOBTableUnitStrategyFactory factory;
  // The limits of a growth table are measures of the same item, so they use the item's unit for
  // both list and transformer. The millimetres passed to the base above are a first setting that
  // InitSdUnitCombo replaces.
  MakeHelpers(factory, m_itemUnit, {m_itemUnit, m_itemUnit}, m_valueUnits, m_sdUnits, m_gaUnits, m_valueTransformer,
              m_sdTransformer, m_gaTransformer, m_filter);
  SetDotLimit(HOBTableUnitStrategyFactory::MeasValueDecimals(table->itemId));
  InitDialog();
  LoadExistingTable();
}

bool HAddOBFGTableDlg::IsEditable() const { return !IsBuiltIn<HFGMeasItemDataInterface>(*m_table); }

void HAddOBFGTableDlg::CreateRows() {
  HListView* grid = GetGrid();
  grid->DeleteAllItems();
  // InitSdUnitCombo has assigned a new verifier by now, so the ban on empty limits is set here,
  // before the cells are given its address.
  m_sdVerifier.SetAllowEmpty(false);
  for (int32_t i = 0; i < kRows; ++i) {
    HListItem* row = NumberedRow(grid, i);
    AddGaCell(row, m_gaUnit, m_gaTransformer.get());
    AddValueCell(row, m_sdUnit, m_sdTransformer.get(), &m_sdVerifier);
    AddValueCell(row, m_valueUnit, m_valueTransformer.get(), &m_valueVerifier);
    AddValueCell(row, m_sdUnit, m_sdTransformer.get(), &m_sdVerifier);
    grid->InsertItem(row, -1);
  }
  grid->NotifyContentChanged();
  grid->Refresh(0);
}

void HAddOBFGTableDlg::LoadTableRows() {
  for (size_t r = 0; r < m_table->fgRows.size() && r < size_t{kRows}; ++r) {
    const HFGTableRow& row = m_table->fgRows[r];
    const auto i = static_cast<int32_t>(r);
    // The limits are stored in the value unit; their cells show them in
    // the SD unit.
    GetCell(1, i)->SetValue(static_cast<int32_t>(row.gaDays));
    GetCell(2, i)->SetValueInUnit(m_valueUnit, row.low);
    GetCell(3, i)->SetValueInUnit(m_valueUnit, row.mean);
    GetCell(4, i)->SetValueInUnit(m_valueUnit, row.high);
  }
  GetGrid()->Refresh(0);
}

int32_t HAddOBFGTableDlg::CollectRows() {
  int32_t n = 0;
  // Limits are read in the value unit, and one below 0 is stored as 0.
  auto limit = [&](int32_t c, int32_t r) { return static_cast<float>(std::max(0.0, ReadValue(c, r))); };
  for (int32_t r = 0; r < GetGrid()->GetItemCount() && n < m_validRows; ++r) {
    const double value = ReadValue(3, r);
    if (!(value > 0 && ReadDays(1, r) >= 0)) continue;
    // The fields follow the growth grid's columns from left to right: age, lower limit, expected
    // value, upper limit.
    m_rows[static_cast<size_t>(n++)] = {ReadDays(1, r), limit(2, r), static_cast<float>(value), limit(4, r)};
    Widen(value);
  }
  return n;
}

std::unique_ptr<HObTable> HAddOBFGTableDlg::MakeTableRecord(int32_t tableId, int32_t rows) const {
  return std::make_unique<HFGTable>(MakeHeader(tableId, rows),
                                    std::vector<HFGTableRow>(m_rows.begin(), m_rows.begin() + rows));
}

void HAddOBFGTableDlg::BuildVerifiers() {
  m_validRows = CountValidRows();
  ClearVerifiers();
  Verifiers() = BuildFGTableChain(GetGrid(), GetAuthorEdit(), m_table, m_sdType, m_valueUnit);
}

bool HAddOBFGTableDlg::OnComboSelChanged(int32_t id, int32_t index) {
  // The base goes first: it takes over the new unit, which the next lines read, and closes an open
  // edit under the old limit.
  if (!HAddOBTableDlg::OnComboSelChanged(id, index)) return false;
  if (id == GetIds().sdUnit) {
    m_sdVerifier = HFloatVerifier(0.f, HOBTableUnitStrategyFactory().GetMaxValue(m_sdUnit));
    m_sdVerifier.SetAllowEmpty(false);
  }
  return true;
}
