#include "zivudid/application/preset/application/meas/HAddOBTableDlg.h"

#include <algorithm>
#include <cstring>

#include "zivudid/application/preset/application/meas/HObFormulaFile.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/model/HObMeasStudyDef.h"
#include "zivudid/component/measure/presets/obtable/HObEditorData.h"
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
const HAddOBTableDlg::Ids kGaIds = {32768, 32769, 32770, 32771, 32772, 32773, 32774, 32775, 32776,
                                    32777, 32778, 32779, 32780, 32781, 32782, 32783, 32784, 32785};
const HAddOBTableDlg::Ids kFgIds = {32768, 32769, 32770, 32771, 32773, 32772, 32774, 32776, 32777,
                                    32775, 32778, 32779, 32780, 32782, 32783, 32784, 32781, 32785};

// The GA items measured in finer steps keep three decimals.
bool HasFineDecimals(int32_t item) { return item == 38012 || item == 38013 || item == 38016 || item == 38017; }

UnitType ItemUnit(int32_t item) {
  HMeasPoolDefEx* pool = HMeasPoolDefEx::GetInstance();
  const HBaseMeasItemDefEx* def = pool ? pool->FindItemDef(ConvertToNewMeasId(item)) : nullptr;
  return def && HOBTableUnitRegistry().IsKnownUnit(def->GetUnit()) ? def->GetUnit() : OB_UNIT_MM;
}

void CopyName(char (&out)[kObTableNameBytes], const char* name) {
  std::memset(out, 0, sizeof out);
  std::strncpy(out, name ? name : "", sizeof out - 1);
}
}  // namespace

HAddOBTableDlg::HAddOBTableDlg(int32_t x, int32_t y, HCustomObTable* table, bool growth)
    : HBaseDialog(nullptr, 0, x, y, kWidth, kHeight, GetDialogFactory(0)),
      m_table(table),
      m_growth(growth),
      m_ids(growth ? &kFgIds : &kGaIds),
      m_itemUnit(ItemUnit(table ? table->itemId : -1)),
      m_sdUnit(growth ? OB_UNIT_MM : OB_UNIT_GA_DAYS) {
  HOBTableUnitRegistry registry;
  m_valueUnits.reset(registry.CreateUnitTypeStrategy(m_itemUnit));
  m_sdUnits.reset(registry.CreateUnitTypeStrategy(growth ? m_itemUnit : OB_UNIT_GA_DAYS));
  m_gaUnits.reset(registry.CreateUnitTypeStrategy(OB_UNIT_GA_WEEK_DAY));
  m_valueTransformer.reset(registry.CreateUnitTransformer(m_itemUnit));
  m_gaTransformer.reset(registry.CreateUnitTransformer(OB_UNIT_GA_WEEK_DAY));
  m_filter = std::make_unique<HWeekDayCharFilter>();
  m_dotLimit.reset(HOBTableUnitRegistry::CreateDotLimitStrategy(HasFineDecimals(table ? table->itemId : -1) ? 3 : 2));
  BuildControls();
}

HAddOBTableDlg::~HAddOBTableDlg() {
  // An open cell edit commits through the transformers, which go before the
  // grid does: it is closed while they are there.
  if (m_grid) m_grid->EndEdit();
}

void HAddOBTableDlg::BuildControls() {
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  SetTitle(Translate(m_growth ? "OB FG Table" : "OB GA Table"));
  const Ids& id = *m_ids;
  HGroupBox* group = f->CreateGroupBox(this, id.group, 20, 80, 816, m_growth ? 73 : 71);
  group->SetText(Translate("Unit"));
  group->SetFocusIndex(3);
  group->Show();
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
  m_sdUnitBox = combo(group, id.sdUnit, 650, 30, 121, 6);
  label(group, id.sdLabel, 560, 30, 81, Translate("SD"));
  m_gaUnitBox = combo(group, id.gaUnit, 370, 30, 121, 5);
  label(group, id.gaLabel, 260, 30, 78, Translate("GA#03"));
  m_valueUnitBox = combo(group, id.valueUnit, 110, 30, 101, 4);
  label(group, id.valueLabel, 20, 30, 81, Translate("MeasValue"));
  m_author = f->CreateEditText(this, id.author, 390, 40, 121, 23);
  m_author->SetMaxLength(kAuthorChars);
  m_author->SetFocusIndex(1);
  m_author->SetText(m_table ? std::string(m_table->name, strnlen(m_table->name, sizeof m_table->name)).c_str() : "");
  m_author->Show();
  label(this, id.authorLabel, 280, 40, 91, Translate("Author Name"));
  m_sdTypeBox = combo(this, id.sdType, 670, 40, 121, 2);
  label(this, id.itemLabel, m_growth ? 30 : 20, 40, m_growth ? 91 : 101, Translate("Meas Item"));
  const char* itemName = m_table ? HObMeasStudyDef().GetItemNameByOldId(m_table->itemId) : nullptr;
  label(this, id.itemName, m_growth ? 110 : 120, 40, 131, itemName ? itemName : "");
  label(this, id.sdTypeLabel, 580, 40, 81, Translate("SD Type"));
  struct ButtonRow {
    int32_t cid, x, focus;
    const char* text;
  };
  const ButtonRow buttons[] = {{id.ok, m_growth ? 550 : 530, 9, "OK"},
                               {id.cancel, m_growth ? 700 : 690, 11, "Cancel"},
                               {id.exit, 630, 10, "Exit"},
                               {id.exportButton, 40, 8, "Export"}};
  for (const ButtonRow& b : buttons) {
    HButton* button = f->CreateButton(this, b.cid, b.x, 572, 130, 45);
    button->SetText(Translate(b.text));
    button->SetFocusIndex(b.focus);
    button->Show();
  }
  // "Exit" lies over "Cancel": a table the user may change shows OK and
  // Cancel, a built-in one Exit.
  for (int32_t hidden : IsEditable() ? std::vector<int32_t>{id.exit} : std::vector<int32_t>{id.ok, id.cancel})
    if (HButton* b = GetButton(hidden)) {
      b->SetVisibleFlag(false);
      b->Hide();
    }
  m_grid = f->CreateListView(this, id.grid, 20, 173, 816, 379);
  m_grid->SetFocusIndex(7);
  m_grid->SetSelectionMode(0);
  m_grid->Show();

  // The units: a stored part's own, else the item's value unit, days for the
  // GA table's SD and weeks and days for the ages.
  const HObTableHeader* stored = nullptr;
  if (m_table && (m_growth ? m_table->HasFG() : m_table->HasGA())) stored = m_growth ? &m_table->fgHeader : &m_table->gaHeader;
  FillUnitBox(m_valueUnitBox, *m_valueUnits, stored ? stored->valueUnit : m_itemUnit, 0, m_valueUnit);
  FillUnitBox(m_gaUnitBox, *m_gaUnits, stored ? stored->ageUnit : OB_UNIT_GA_WEEK_DAY, m_gaUnits->GetCount() - 1,
              m_gaUnit);
  FillUnitBox(m_sdUnitBox, *m_sdUnits, stored ? stored->secondUnit : (m_growth ? m_itemUnit : OB_UNIT_GA_DAYS), 0,
              m_sdUnit);
  FillSdTypeBox();
  BuildGrid();
  LoadRows();
  ApplyReadOnly();
  SetInitialFocus(m_author);
}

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
  if (units.GetCount() > 0) unit = units.GetUnit(chosen);
}

void HAddOBTableDlg::FillSdTypeBox() {
  HSDTypeStringMapMng types;
  m_sdTypeBox->DeleteAllItems();
  for (int32_t i = 0; i < types.GetCount(); ++i)
    m_sdTypeBox->InsertItem(types.GetText(i).c_str(), -1, types.GetType(i), nullptr, 0);
  if (m_table && (m_growth ? m_table->HasFG() : m_table->HasGA()))
    m_sdType = (m_growth ? m_table->fgHeader : m_table->gaHeader).sdType;
  const int32_t index = types.IndexOfType(m_sdType);
  m_sdTypeBox->SetCurSel(static_cast<int16_t>(index < 0 ? 0 : index));
  if (index < 0) m_sdType = types.GetType(0);
}

void HAddOBTableDlg::BuildGrid() {
  m_grid->DeleteAllItems();
  auto gaCell = [&](HListItem* row, UnitType unit) {
    auto* g = new HGAHEditTextCell(row, unit);
    g->SetTransformer(m_gaTransformer.get());
    g->SetCharFilter(m_filter.get());
    row->AddCell(g);
  };
  auto valueCell = [&](HListItem* row, UnitType unit) {
    auto* v = new HMeasValueListCell(row, unit);
    v->SetTransformer(m_valueTransformer.get());
    v->SetDotLimit(m_dotLimit.get());
    row->AddCell(v);
  };
  for (int32_t i = 0; i < kObEditorRows; ++i) {
    const std::string number = std::to_string(i + 1);
    const char* texts[] = {number.c_str()};
    auto* row = new HListItem(1, texts);
    row->SetOwner(m_grid);
    if (m_growth) {
      gaCell(row, m_gaUnit);
      valueCell(row, m_sdUnit);
      valueCell(row, m_valueUnit);
      valueCell(row, m_sdUnit);
    } else {
      valueCell(row, m_valueUnit);
      gaCell(row, m_sdUnit);
      gaCell(row, m_gaUnit);
      gaCell(row, m_sdUnit);
    }
    m_grid->InsertItem(row, -1);
  }
  const auto b = static_cast<int16_t>((m_grid->GetWidth() - 10) / 16);
  const int16_t widths[] = {static_cast<int16_t>(2 * b), static_cast<int16_t>(3 * b), static_cast<int16_t>(4 * b),
                            static_cast<int16_t>(3 * b), static_cast<int16_t>(4 * b)};
  const char* gaTitles[] = {Translate("NO."), Translate("MeasValue"), Translate("SD(-)"), Translate("GA#03"),
                            Translate("SD(+)")};
  const char* fgTitles[] = {Translate("NO."), Translate("GA#03"), Translate("Min"), Translate("MeasValue"),
                            Translate("Max")};
  m_grid->SetHeaderTitles(5, widths, m_growth ? fgTitles : gaTitles);
  m_grid->SetSortable(false);
  m_grid->NotifyContentChanged();
  m_grid->Refresh(0);
}

HOBTableListCell* HAddOBTableDlg::GetCell(int32_t column, int32_t row) const {
  return m_grid ? dynamic_cast<HOBTableListCell*>(m_grid->GetCell(column, row)) : nullptr;
}

HButton* HAddOBTableDlg::GetButton(int32_t id) const {
  return dynamic_cast<HButton*>(const_cast<HAddOBTableDlg*>(this)->FindChildById(id));
}

void HAddOBTableDlg::LoadRows() {
  if (!m_table) return;
  if (m_growth) {
    for (size_t r = 0; r < m_table->fgRows.size() && r < size_t{kObEditorRows}; ++r) {
      const HFGTableRow& row = m_table->fgRows[r];
      const auto i = static_cast<int32_t>(r);
      // The limits are stored in the value unit; their cells show them in
      // the SD unit.
      GetCell(1, i)->SetValue(static_cast<int32_t>(row.gaDays));
      GetCell(2, i)->SetValueInUnit(m_valueUnit, row.low);
      GetCell(3, i)->SetValueInUnit(m_valueUnit, row.mean);
      GetCell(4, i)->SetValueInUnit(m_valueUnit, row.high);
    }
  } else {
    for (size_t r = 0; r < m_table->gaRows.size() && r < size_t{kObEditorRows}; ++r) {
      const HGATableRow& row = m_table->gaRows[r];
      const auto i = static_cast<int32_t>(r);
      GetCell(1, i)->SetValueInUnit(m_valueUnit, row.value);
      GetCell(2, i)->SetValue(static_cast<int32_t>(row.lowDays));
      GetCell(3, i)->SetValue(static_cast<int32_t>(row.gaDays));
      GetCell(4, i)->SetValue(static_cast<int32_t>(row.highDays));
    }
  }
  m_grid->Refresh(0);
}

bool HAddOBTableDlg::IsEditable() const {
  // A built-in table keeps its own id; a user's, and a new one, may change.
  return m_table && (IsCustomObTableId(m_table->tableId) || m_table->tableId == kObNewAuthorId);
}

void HAddOBTableDlg::ApplyReadOnly() {
  if (IsEditable()) return;
  for (HWidget* w : {static_cast<HWidget*>(m_author), static_cast<HWidget*>(m_sdTypeBox),
                     static_cast<HWidget*>(m_valueUnitBox), static_cast<HWidget*>(m_gaUnitBox),
                     static_cast<HWidget*>(m_sdUnitBox)})
    w->SetEnabled(false);
  for (int32_t r = 0; r < m_grid->GetItemCount(); ++r)
    for (int32_t c = 1; c <= 4; ++c)
      if (HOBTableListCell* cell = GetCell(c, r)) cell->SetReadOnly(true);
}

void HAddOBTableDlg::SetColumnUnit(int32_t column, UnitType unit) {
  m_grid->EndEdit();
  for (int32_t r = 0; r < m_grid->GetItemCount(); ++r)
    if (HOBTableListCell* cell = GetCell(column, r)) cell->SetUnit(unit);
  m_grid->Refresh(0);
}

void HAddOBTableDlg::OnUnitChosen(int32_t boxId, int32_t index) {
  const Ids& id = *m_ids;
  if (boxId == id.sdType) {
    HSDTypeStringMapMng types;
    m_sdType = types.GetType(index);
  } else if (boxId == id.sdUnit) {
    m_sdUnit = m_sdUnits->GetUnit(index);
    SetColumnUnit(2, m_sdUnit);
    SetColumnUnit(4, m_sdUnit);
  } else if (boxId == id.gaUnit) {
    m_gaUnit = m_gaUnits->GetUnit(index);
    SetColumnUnit(GaColumn(), m_gaUnit);
  } else if (boxId == id.valueUnit) {
    m_valueUnit = m_valueUnits->GetUnit(index);
    SetColumnUnit(ValueColumn(), m_valueUnit);
  }
}

void HAddOBTableDlg::OnChildMail(HChildMessage& r) {
  const Ids& id = *m_ids;
  if (r.mailId == WN_CLICK) {
    if (r.senderId == id.ok) return OnOK();
    if (r.senderId == id.cancel || r.senderId == id.exit) return OnCancel();
    if (r.senderId == id.exportButton) {
      ExportTable();
      return;
    }
  }
  if (r.mailId == COMBO_MAIL_CHOSEN &&
      (r.senderId == id.sdType || r.senderId == id.sdUnit || r.senderId == id.gaUnit || r.senderId == id.valueUnit)) {
    HComboBox* box = r.senderId == id.sdType     ? m_sdTypeBox
                     : r.senderId == id.sdUnit   ? m_sdUnitBox
                     : r.senderId == id.gaUnit   ? m_gaUnitBox
                                                 : m_valueUnitBox;
    if (box && box->GetCurSel() >= 0) OnUnitChosen(r.senderId, box->GetCurSel());
    return;
  }
  HBaseDialog::OnChildMail(r);
}

HOBTableVerifierChain HAddOBTableDlg::BuildVerifiers() {
  m_grid->EndEdit();
  return m_growth ? BuildFGTableChain(m_grid, m_author, m_table, m_sdType, m_valueUnit)
                  : BuildGATableChain(m_grid, m_author, m_table, m_sdType);
}

void HAddOBTableDlg::CollectRows(HCustomObTable& t, int32_t tableId) const {
  std::vector<HGATableRow> gaRows;
  std::vector<HFGTableRow> fgRows;
  auto days = [&](int32_t c, int32_t r) { return static_cast<int16_t>(std::max(0.0, GetCell(c, r)->GetValue())); };
  auto value = [&](int32_t c, int32_t r) {
    const double v = GetValueInUnit(*GetCell(c, r), m_valueUnit);
    return static_cast<float>(v < 0 ? 0.0 : v);
  };
  // Rows with a value and an age, packed in grid order.
  for (int32_t r = 0; r < m_grid->GetItemCount(); ++r) {
    if (!(GetCell(ValueColumn(), r)->GetValue() > 0 && GetCell(GaColumn(), r)->GetValue() >= 0)) continue;
    if (m_growth)
      fgRows.push_back({days(1, r), value(2, r), value(3, r), value(4, r)});
    else
      gaRows.push_back({value(1, r), days(2, r), days(3, r), days(4, r)});
  }
  HObTableHeader h;
  if (m_growth) {
    h.rowCount = static_cast<int32_t>(fgRows.size());
    h.minValue = fgRows.empty() ? 0.f : fgRows.front().gaDays;
    h.maxValue = fgRows.empty() ? 0.f : fgRows.back().gaDays;
  } else {
    h.rowCount = static_cast<int32_t>(gaRows.size());
    h.minValue = gaRows.empty() ? 0.f : gaRows.front().value;
    h.maxValue = gaRows.empty() ? 0.f : gaRows.back().value;
  }
  h.valueUnit = m_valueUnit;
  h.sdType = m_sdType;
  h.tableId = tableId;
  h.itemId = t.itemId;
  h.ageUnit = m_gaUnit;
  h.secondUnit = m_sdUnit;
  if (m_growth) {
    t.fgHeader = h;
    t.fgRows = std::move(fgRows);
  } else {
    t.gaHeader = h;
    t.gaRows = std::move(gaRows);
  }
}

int32_t HAddOBTableDlg::ResolveTableId() {
  if (m_table->tableId != kObNewAuthorId) return m_table->tableId;
  // The name check has refused a name in use: a new table takes a new id.
  return AllocObAuthorId(m_table->itemId);
}

void HAddOBTableDlg::OnOK() {
  if (!m_table) return OnCancel();
  if (!IsEditable()) return HBaseDialog::OnOK();
  if (!RunVerifierChain(BuildVerifiers())) return;
  const int32_t id = ResolveTableId();
  // Without a free id the table is not taken: another id would stand for a
  // table that exists already.
  if (id < 0) {
    ShowWarningBox(Translate(kObNoAuthorIdLeft));
    return;
  }
  m_table->tableId = id;
  CopyName(m_table->name, m_author->GetText());
  CollectRows(*m_table, id);
  HBaseDialog::OnOK();
}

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

bool HAddOBTableDlg::ExportTable() {
  if (!m_table || !RunVerifierChain(BuildVerifiers())) return false;
  // The exported record has no id; the edited table stays as it is.
  HCustomObTable out;
  out.itemId = m_table->itemId;
  CollectRows(out, -1);
  const char* name = m_author->GetText();
  const std::string path = ExportPath(name);
  if (m_growth) return ExportObTable(HFGTable(out.fgHeader, out.fgRows), name, path.c_str());
  return ExportObTable(HGATable(out.gaHeader, out.gaRows), name, path.c_str());
}
