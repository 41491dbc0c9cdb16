#include "zivudid/application/setup/HObFormulaConfigPage.h"

#include <algorithm>
#include <cstring>

#include "zivudid/application/preset/application/meas/HAddNewObFormulaDlg.h"
#include "zivudid/application/preset/application/meas/HEditObFormulaDlg.h"
#include "zivudid/application/preset/application/meas/HObFormulaFile.h"
#include "zivudid/component/measure/model/HGACalculator.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/measure/presets/HMeasPresetStores.h"
#include "zivudid/component/measure/presets/obtable/HObFormulaNameCheckers.h"
#include "zivudid/component/measure/presets/obtable/HObTableCells.h"
#include "zivudid/component/measure/presets/obtable/HObTableExport.h"
#include "zivudid/component/measure/presets/obtable/HObTableVerifiers.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListView.h"

namespace {
constexpr int32_t kObTableStoreId = OB_TABLE_STORE_ID;
// The GA item a table is made for when the OB items are not known.
constexpr int32_t kFirstObItem = 30000;
constexpr int32_t kLabelBase = 0x8280;
// The name checks ask for an item's user tables and formulas, GA and growth.
constexpr int32_t kObMailGaItemTables = 26524, kObMailFgItemTables = 26525;
// Where the creation and formula dialogs open.
constexpr int32_t kObDialogX = 324, kObDialogY = 114;

}  // namespace

namespace {
constexpr int32_t kOptionsLoadFactoryId = 32851;

void ReadOptions(HObject& asker, HMeasOptionRecord& into) {
  asker.SendMail(MEAS_OPTION_STORE_ID, MEAS_OPTION_MAIL_RECORD, MEAS_OPTION_RECORD_OUT, reinterpret_cast<intptr_t>(&into));
}

// Equal but for the field the store does not take.
bool OptionsEqual(const HMeasOptionRecord& a, const HMeasOptionRecord& b) {
  HMeasOptionRecord left = a;
  left.sd = b.sd;
  return left == b;
}
}  // namespace

HObFormulaConfigPage::HObFormulaConfigPage() : HSystemPresetPage(32852, "Meas#02") {
  ReadOptions(*this, m_savedOptions);
  m_options = m_savedOptions;
}

bool HObFormulaConfigPage::IsPageModified() { return m_modified || !OptionsEqual(m_options, m_savedOptions); }

void HObFormulaConfigPage::LoadFactory() {
  if (!ConfirmFactoryRestore(*this, MEAS_OPTION_STORE_ID)) return;
  if (!SendMail(MEAS_OPTION_STORE_ID, MAIL_PRESET_RESTORE_BLOCK, 0, 0)) return;
  ReadOptions(*this, m_options);
}

HObFormulaConfigPage::~HObFormulaConfigPage() {
  // The list's cells point at the transformers: the list goes first.
  delete m_list;
  m_list = nullptr;
  m_data.reset();
  m_fgData.reset();
  GetCustomObTableList().DeleteAll();
}

HObFormulaConfigPage::Stage* HObFormulaConfigPage::StageOf(int32_t kind) {
  return kind >= 0 && kind < 3 ? &m_stages[kind] : nullptr;
}

void HObFormulaConfigPage::OnMail(HMessage& r) {
  Stage* s = StageOf(static_cast<int16_t>(r.param));
  switch (r.mailId) {
    case OB_STAGE_MAIL_GET_BLOCK:
      if (s && s->hasBlock && r.data) {
        auto* b = reinterpret_cast<HObExchangeBlock*>(r.data);
        b->itemsLoaded = s->block.itemsLoaded;
        std::copy(std::begin(s->block.items), std::end(s->block.items), std::begin(b->items));
      }
      return;
    case OB_STAGE_MAIL_PUT_BLOCK:
      if (s && r.data && reinterpret_cast<HObExchangeBlock*>(r.data)->itemsLoaded) {
        s->block = *reinterpret_cast<HObExchangeBlock*>(r.data);
        s->hasBlock = true;
        m_modified = true;
      }
      return;
    case OB_STAGE_MAIL_GET_TABLES:
      if (s && r.data) {
        auto* list = reinterpret_cast<std::vector<HCustomObTable*>*>(r.data);
        list->clear();
        for (HCustomObTable* t : s->tables) list->push_back(GetCustomObTableList().AddCopy(*t));
        r.result = s->hasTables ? 1 : 0;
      }
      return;
    case OB_STAGE_MAIL_PUT_TABLES:
      if (s && r.data) {
        s->tables.clear();
        for (HCustomObTable* t : *reinterpret_cast<std::vector<HCustomObTable*>*>(r.data))
          s->tables.push_back(GetCustomObTableList().AddCopy(*t));
        s->hasTables = true;
      }
      return;
    case OB_STAGE_MAIL_PUT_FORMULAS:
      if (s && r.data) {
        s->formulas.clear();
        for (HCustomObFormulaInfo* f : *reinterpret_cast<std::vector<HCustomObFormulaInfo*>*>(r.data))
          s->formulas.push_back(*f);
      }
      return;
    case OB_STAGE_MAIL_GET_FORMULAS:
      if (Stage* k = StageOf(static_cast<int32_t>(r.data))) r.result = reinterpret_cast<intptr_t>(&k->formulas);
      return;
    case OB_STAGE_MAIL_DELETED_TABLES:
      if (s && r.data) s->deletedIds = *reinterpret_cast<std::vector<int32_t>*>(r.data);
      return;
    case 26477:  // data: the modified flag
      m_modified = r.data != 0;
      return;
    case OB_STAGE_MAIL_GA_FORMULA_ADDED:
    case OB_STAGE_MAIL_FG_FORMULA_ADDED:
      EditFormula(reinterpret_cast<HCustomObFormulaInfo*>(r.data), r.mailId == OB_STAGE_MAIL_FG_FORMULA_ADDED);
      return;
    case OB_STAGE_MAIL_GA_TABLE_ADDED:
    case OB_STAGE_MAIL_FG_TABLE_ADDED:
      EditTable(reinterpret_cast<HCustomObTable*>(r.data), r.mailId == OB_STAGE_MAIL_FG_TABLE_ADDED);
      return;
    case kObMailGaItemTables:
    case kObMailFgItemTables:
      ListItemTables(r.mailId == kObMailGaItemTables ? static_cast<HOBPresetDataInterface*>(m_data.get())
                                                     : m_fgData.get(),
                     reinterpret_cast<HObTableList*>(r.data));
      return;
    default:
      HSystemPresetPage::OnMail(r);
  }
}

void HObFormulaConfigPage::CreateContent() {
  HSystemPresetPage::CreateContent();
  HCtrlAbstractFactory* f = GetFactory() ? GetFactory() : GetDialogFactory(0);
  if (!m_data) {
    m_data = std::make_unique<HGAMeasItemDataInterface>();
    m_data->Load();
    m_fgData = std::make_unique<HFGMeasItemDataInterface>();
    m_fgData->Load();
  }
  HOBTableUnitRegistry registry;
  m_gaTransformer = std::make_unique<HGAUnitTransformer>();
  m_valueTransformer.reset(static_cast<HMeasValueUnitTransformer*>(registry.CreateUnitTransformer(OB_UNIT_MM)));
  m_filter = std::make_unique<HWeekDayCharFilter>();
  m_dotLimit.reset(HOBTableUnitRegistry::CreateDotLimitStrategy(2));

  auto label = [&](int32_t id, int32_t x, int32_t y, int32_t w, const char* text) {
    HLabel* l = f->CreateLabel(this, kLabelBase + id, x, y, w, 30);
    l->SetText(Translate(text));
    l->Show();
  };
  m_kindBox = f->CreateComboBox(this, OB_PAGE_KIND_ID, 20, 60, 340, 32);
  for (HOBPresetDataInterface* d : {static_cast<HOBPresetDataInterface*>(m_data.get()),
                                    static_cast<HOBPresetDataInterface*>(m_fgData.get())}) {
    const char* text = d->AddMenuText(5);
    m_kindBox->InsertItem(text ? text : "", -1, d->GetKindCode(), nullptr, 0);
  }
  m_kindBox->SetCurSel(0);
  m_kindBox->Show();
  label(1, 20, 100, 120, "Author");
  m_name = f->CreateEditText(this, OB_PAGE_NAME_ID, 140, 100, 220, 32);
  m_name->SetMaxLength(30);
  m_name->Show();

  auto chooser = [&](int32_t id, int32_t x, int32_t y, HOBTableUnitTypeStrategy* units) {
    HComboBox* box = f->CreateComboBox(this, id, x, y, 150, 32);
    std::unique_ptr<HOBTableUnitTypeStrategy> own(units);
    for (int32_t i = 0; own && i < own->GetCount(); ++i)
      box->InsertItem(own->GetText(i).c_str(), -1, own->GetUnit(i), nullptr, 0);
    box->SetCurSel(0);
    box->Show();
    return box;
  };
  label(2, 380, 100, 100, "Value");
  m_valueUnit = chooser(OB_PAGE_VALUE_UNIT_ID, 480, 100, registry.CreateUnitTypeStrategy(OB_UNIT_MM));
  label(3, 380, 140, 100, "GA");
  m_gaUnit = chooser(OB_PAGE_GA_UNIT_ID, 480, 140, registry.CreateUnitTypeStrategy(OB_UNIT_GA_WEEK_DAY));
  m_gaUnit->SetCurSel(1);
  label(4, 20, 140, 120, "SD Type");
  m_sdType = f->CreateComboBox(this, OB_PAGE_SD_TYPE_ID, 140, 140, 220, 32);
  HSDTypeStringMapMng sd;
  for (int32_t i = 0; i < sd.GetCount(); ++i) m_sdType->InsertItem(sd.GetText(i).c_str(), -1, sd.GetType(i), nullptr, 0);
  m_sdType->SetCurSel(static_cast<int16_t>(sd.IndexOfType(0)));
  m_sdType->Show();

  m_list = f->CreateListView(this, OB_PAGE_LIST_ID, 20, 185, 740, 360);
  m_list->SetSelectionMode(0);
  FillList(m_list, true);
  m_list->Show();

  m_ok = f->CreateButton(this, OB_PAGE_OK_ID, 480, 555, 130, 45);
  m_ok->SetText(Translate("OK"));
  m_ok->Show();
  m_export = f->CreateButton(this, OB_PAGE_EXPORT_ID, 630, 555, 130, 45);
  m_export->SetText(Translate("Export"));
  m_export->Show();
  m_add = f->CreateButton(this, OB_PAGE_ADD_ID, 330, 555, 130, 45);
  m_add->SetText(Translate("Add"));
  m_add->Show();
  // The pane's "Load Factory" (object 320) over the measurement options, in
  // the page's row of buttons (the pane is too narrow for it at the right).
  HButton* factory = f->CreateButton(this, kOptionsLoadFactoryId, 180, 555, 130, 45);
  factory->SetText(Translate("Load Factory"));
  factory->SetObjectId(kLoadFactoryButtonId);
  factory->Show();
}

int32_t HObFormulaConfigPage::GetEditorKind() const {
  return m_kindBox && m_kindBox->GetCurSel() >= 0 ? m_kindBox->GetItemData(m_kindBox->GetCurSel()) : OB_KIND_GA;
}

HOBPresetDataInterface* HObFormulaConfigPage::Data() {
  return IsGa() ? static_cast<HOBPresetDataInterface*>(m_data.get()) : m_fgData.get();
}

void HObFormulaConfigPage::FillList(HListView* list, bool ga) {
  // The list stays; its rows are made again for the kind.
  list->EndEdit();
  list->DeleteAllItems();
  const UnitType value = ValueUnit(), age = GaUnit();
  auto gaCell = [&](HListItem* row) {
    auto* g = new HGAHEditTextCell(row, age);
    g->SetTransformer(m_gaTransformer.get());
    g->SetCharFilter(m_filter.get());
    row->AddCell(g);
  };
  auto valueCell = [&](HListItem* row) {
    auto* v = new HMeasValueListCell(row, value);
    v->SetTransformer(m_valueTransformer.get());
    v->SetDotLimit(m_dotLimit.get());
    row->AddCell(v);
  };
  for (int32_t i = 0; i < kObEditorRows; ++i) {
    const std::string number = std::to_string(i + 1);
    const char* texts[] = {number.c_str()};
    auto* row = new HListItem(1, texts);
    row->SetOwner(list);
    // GA: value, then SD(-), GA, SD(+) in days; growth: GA, then the bounds
    // and the mean as values.
    if (ga) {
      valueCell(row);
      for (int32_t c = 2; c <= 4; ++c) gaCell(row);
    } else {
      gaCell(row);
      for (int32_t c = 2; c <= 4; ++c) valueCell(row);
    }
    list->InsertItem(row, -1);
  }
  const int16_t widths[] = {80, 160, 160, 160, 160};
  const char* gaTitles[] = {"No.", Translate("Value"), Translate("SD(-)"), Translate("GA"), Translate("SD(+)")};
  const char* fgTitles[] = {"No.", Translate("GA"), Translate("SD(-)"), Translate("Value"), Translate("SD(+)")};
  list->SetHeaderTitles(5, widths, ga ? gaTitles : fgTitles);
  list->NotifyContentChanged();
  list->Refresh(0);
}

void HObFormulaConfigPage::ShowEditorOfKind() {
  m_editing = nullptr;
  if (m_list) FillList(m_list, IsGa());
}

void HObFormulaConfigPage::ReleaseContent() {
  if (m_list) m_list->EndEdit();
  m_list = nullptr;
  m_name = nullptr;
  m_valueUnit = m_gaUnit = m_sdType = m_kindBox = nullptr;
  m_ok = m_export = m_add = nullptr;
}

UnitType HObFormulaConfigPage::ValueUnit() const {
  return m_valueUnit && m_valueUnit->GetCurSel() >= 0 ? m_valueUnit->GetItemData(m_valueUnit->GetCurSel())
                                                      : OB_UNIT_MM;
}
UnitType HObFormulaConfigPage::GaUnit() const {
  return m_gaUnit && m_gaUnit->GetCurSel() >= 0 ? m_gaUnit->GetItemData(m_gaUnit->GetCurSel())
                                                : OB_UNIT_GA_WEEK_DAY;
}
int32_t HObFormulaConfigPage::SdType() const {
  return m_sdType && m_sdType->GetCurSel() >= 0 ? m_sdType->GetItemData(m_sdType->GetCurSel()) : 0;
}

void HObFormulaConfigPage::SetColumnUnit(int32_t column, UnitType unit) {
  if (!m_list) return;
  m_list->EndEdit();
  for (int32_t r = 0; r < m_list->GetItemCount(); ++r)
    if (auto* cell = dynamic_cast<HOBTableListCell*>(m_list->GetCell(column, r))) cell->SetUnit(unit);
  m_list->Refresh(0);
}

void HObFormulaConfigPage::OnChildMail(HChildMessage& r) {
  // The value column is 1 of a GA table and 2 to 4 of a growth table; the
  // GA columns the others.
  if (r.mailId == COMBO_MAIL_CHOSEN && r.senderId == OB_PAGE_VALUE_UNIT_ID) {
    for (int32_t c = IsGa() ? 1 : 2; c <= (IsGa() ? 1 : 4); ++c) SetColumnUnit(c, ValueUnit());
    return;
  }
  if (r.mailId == COMBO_MAIL_CHOSEN && r.senderId == OB_PAGE_GA_UNIT_ID) {
    for (int32_t c = IsGa() ? 2 : 1; c <= (IsGa() ? 4 : 1); ++c) SetColumnUnit(c, GaUnit());
    return;
  }
  if (r.mailId == COMBO_MAIL_CHOSEN && r.senderId == OB_PAGE_KIND_ID) {
    ShowEditorOfKind();
    return;
  }
  if (r.mailId == WN_CLICK && r.senderId == OB_PAGE_OK_ID) {
    AcceptTable();
    return;
  }
  if (r.mailId == WN_CLICK && r.senderId == OB_PAGE_EXPORT_ID) {
    ExportTable();
    return;
  }
  if (r.mailId == WN_CLICK && r.senderId == OB_PAGE_ADD_ID) {
    AddAuthor();
    return;
  }
  HSystemPresetPage::OnChildMail(r);
}

void HObFormulaConfigPage::BuildTable(HCustomObTable& t) {
  t.gaRows.clear();
  t.fgRows.clear();
  const UnitType gaUnit = GaUnit(), valueUnit = ValueUnit();
  const bool ga = IsGa();
  for (int32_t r = 0; m_list && r < m_list->GetItemCount(); ++r) {
    auto cell = [&](int32_t c) { return dynamic_cast<HOBTableListCell*>(m_list->GetCell(c, r)); };
    auto days = [&](int32_t c) { return static_cast<int16_t>(std::max(0.0, cell(c)->GetValue())); };
    auto value = [&](int32_t c) {
      const double v = GetValueInUnit(*cell(c), valueUnit);
      return static_cast<float>(v < 0 ? 0.0 : v);
    };
    if (ga) {
      if (!(cell(1)->GetValue() > 0 && cell(3)->GetValue() >= 0)) continue;
      t.gaRows.push_back({value(1), days(2), days(3), days(4)});
    } else {
      if (!(cell(3)->GetValue() > 0 && cell(1)->GetValue() >= 0)) continue;
      t.fgRows.push_back({days(1), value(2), value(3), value(4)});
    }
  }
  HObTableHeader& h = ga ? t.gaHeader : t.fgHeader;
  if (ga) {
    h.rowCount = static_cast<int32_t>(t.gaRows.size());
    h.minValue = t.gaRows.empty() ? 0.f : t.gaRows.front().value;
    h.maxValue = t.gaRows.empty() ? 0.f : t.gaRows.back().value;
    h.secondUnit = gaUnit;
  } else {
    h.rowCount = static_cast<int32_t>(t.fgRows.size());
    h.minValue = t.fgRows.empty() ? 0.f : t.fgRows.front().gaDays;
    h.maxValue = t.fgRows.empty() ? 0.f : t.fgRows.back().gaDays;
    h.secondUnit = valueUnit;
  }
  h.valueUnit = valueUnit;
  h.sdType = SdType();
  h.itemId = t.itemId;
  h.tableId = t.tableId;
  h.ageUnit = gaUnit;
  const char* name = m_name ? m_name->GetText() : "";
  std::memset(t.name, 0, sizeof t.name);
  std::strncpy(t.name, name, sizeof t.name - 1);
}

HOBTableVerifierChain HObFormulaConfigPage::Chain(const HCustomObTable* table) {
  return IsGa() ? BuildGATableChain(m_list, m_name, table, SdType())
                : BuildFGTableChain(m_list, m_name, table, SdType(), ValueUnit());
}

bool HObFormulaConfigPage::AcceptTable() {
  HOBPresetDataInterface* data = Data();
  if (!m_list || !data) return false;
  m_list->EndEdit();
  const int32_t item = EditedItem();
  if (!m_editing) m_editing = GetCustomObTableList().Create(item, kNoObAuthorId, "");
  if (!RunVerifierChain(Chain(m_editing))) return false;
  if (m_editing->tableId == kNoObAuthorId) {
    // Without a free id the table is not taken: another id would stand for
    // a table that exists already.
    const int32_t id = AllocObAuthorId(item);
    if (id < 0) {
      ShowWarningBox(Translate(kObNoAuthorIdLeft));
      return false;
    }
    m_editing->tableId = id;
  }
  BuildTable(*m_editing);
  data->AddCustomTable(m_editing);
  data->SetListsChanged(true);
  data->SetModified(true);
  data->Commit();
  m_editing = nullptr;
  return true;
}

std::string HObFormulaConfigPage::ExportPath(const char* name) {
  std::string file;
  for (const char* p = name ? name : ""; *p; ++p) {
    const char c = *p;
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    file += plain ? c : '_';
  }
  if (file.empty()) file = "Table";
  return std::string(kObExportFolder) + file + ".OBI";
}

bool HObFormulaConfigPage::ExportTable() {
  if (!m_list) return false;
  m_list->EndEdit();
  HCustomObTable table;
  table.itemId = kFirstObItem;
  table.tableId = kNoObAuthorId;
  table.isNew = 1;
  if (!RunVerifierChain(Chain(&table))) return false;
  BuildTable(table);
  const char* name = m_name ? m_name->GetText() : "";
  if (IsGa()) return ExportObTable(HGATable(table.gaHeader, table.gaRows), name, ExportPath(name).c_str());
  return ExportObTable(HFGTable(table.fgHeader, table.fgRows), name, ExportPath(name).c_str());
}

int32_t HObFormulaConfigPage::EditedItem() {
  HOBPresetDataInterface* data = Data();
  const ObFormulaSlot* first = data ? data->GetItemEntry(0) : nullptr;
  return first && first->item > 0 ? first->item : kFirstObItem;
}

void HObFormulaConfigPage::AddAuthor() {
  HOBPresetDataInterface* data = Data();
  if (!data) return;
  HAddNewObFormulaDlg dialog(nullptr, -1, kObDialogX, kObDialogY, EditedItem(), data);
  if (dialog.DoModal() == DIALOG_OK) data->SetListsChanged(true);
}

bool HObFormulaConfigPage::EditFormula(HCustomObFormulaInfo* record, bool growth) {
  HOBPresetDataInterface* data = growth ? static_cast<HOBPresetDataInterface*>(m_fgData.get()) : m_data.get();
  if (!record || !data || data->FindCustomFormula(record->itemId, record->formulaId) != record) return false;
  if (!record->imported) FillObFormulaDefaults(*record, growth);
  const int32_t oldId = record->formulaId;
  std::unique_ptr<HObFormulaEditDlg> dialog;
  if (growth)
    dialog = std::make_unique<HEditObFGFormulaDlg>(nullptr, -1, kObDialogX, kObDialogY, 720, 540, record);
  else
    dialog = std::make_unique<HEditObFormulaDlg>(nullptr, -1, kObDialogX, kObDialogY, 630, 450, record);
  if (dialog->DoModal() != DIALOG_OK) {
    // A record the editor was opened on new goes; an edited one stays as it was.
    if (record->isNew) data->RemoveCustomFormula(oldId);
    return false;
  }
  record->isNew = 0;
  data->SetListsChanged(true);
  data->SetModified(true);
  data->Commit();
  m_formulasChanged = true;
  m_modified = true;
  return true;
}

void HObFormulaConfigPage::EditTable(HCustomObTable* table, bool growth) {
  if (!table) return;
  HOBPresetDataInterface* data = growth ? static_cast<HOBPresetDataInterface*>(m_fgData.get()) : m_data.get();
  // Made by the creation dialog; the editor's "OK" hands it back (without
  // an editor it is not taken at all).
  if (data) data->DetachCustomTable(table);
  if (!m_list || !m_kindBox) return;
  for (int16_t i = 0; i < m_kindBox->GetCount(); ++i)
    if (m_kindBox->GetItemData(i) == (growth ? OB_KIND_FG : OB_KIND_GA)) m_kindBox->SetCurSel(i);
  // The units and spread type of the table before its rows are made.
  const HObTableHeader& h = growth ? table->fgHeader : table->gaHeader;
  if (m_valueUnit && h.valueUnit)
    for (int16_t i = 0; i < m_valueUnit->GetCount(); ++i)
      if (m_valueUnit->GetItemData(i) == h.valueUnit) m_valueUnit->SetCurSel(i);
  if (m_sdType && h.sdType)
    for (int16_t i = 0; i < m_sdType->GetCount(); ++i)
      if (m_sdType->GetItemData(i) == h.sdType) m_sdType->SetCurSel(i);
  ShowEditorOfKind();
  m_editing = table;
  m_editing->tableId = kNoObAuthorId;
  if (m_name) m_name->SetText(std::string(table->name, strnlen(table->name, sizeof table->name)).c_str());
  const UnitType unit = ValueUnit();
  auto cell = [&](int32_t c, int32_t r) { return dynamic_cast<HOBTableListCell*>(m_list->GetCell(c, r)); };
  const auto rows = static_cast<int32_t>(growth ? table->fgRows.size() : table->gaRows.size());
  for (int32_t r = 0; r < rows && r < m_list->GetItemCount(); ++r) {
    if (growth) {
      const HFGTableRow& row = table->fgRows[static_cast<size_t>(r)];
      cell(1, r)->SetValue(static_cast<int32_t>(row.gaDays));
      cell(2, r)->SetValueInUnit(unit, row.low);
      cell(3, r)->SetValueInUnit(unit, row.mean);
      cell(4, r)->SetValueInUnit(unit, row.high);
    } else {
      const HGATableRow& row = table->gaRows[static_cast<size_t>(r)];
      cell(1, r)->SetValueInUnit(unit, row.value);
      cell(2, r)->SetValue(static_cast<int32_t>(row.lowDays));
      cell(3, r)->SetValue(static_cast<int32_t>(row.gaDays));
      cell(4, r)->SetValue(static_cast<int32_t>(row.highDays));
    }
  }
  m_list->Refresh(0);
}

void HObFormulaConfigPage::ListItemTables(HOBPresetDataInterface* data, HObTableList* list) {
  if (!data || !list) return;
  int32_t n = 0;
  // One not registered yet is the one being named: no author to repeat.
  auto put = [&](int32_t id, const char* name, size_t room) {
    if (n >= HObTableList::kMaxEntries || id == kNoObAuthorId) return;
    HObTableList::Entry& e = list->entries[n++];
    e.tableId = id;
    std::memset(e.name, 0, sizeof e.name);
    std::memcpy(e.name, name, std::min(strnlen(name, room), sizeof e.name - 1));
  };
  for (const HCustomObTable* t : data->Tables())
    if (t->itemId == list->itemId) put(t->tableId, t->name, sizeof t->name);
  for (const HCustomObFormulaInfo* f : data->Formulas())
    if (f->itemId == list->itemId) put(f->formulaId, f->name, sizeof f->name);
  list->count = n;
}

void HObFormulaConfigPage::SaveFormulas() {
  if (!m_formulasChanged) return;
  HMeasPresetInfoAccessor* presets = GetMeasPresetInfoAccessorHolder().Get();
  if (!presets) return;
  const std::vector<HCustomObFormulaInfo>* stored = presets->GetObTableRecords();
  // The store keeps the formulas of the kinds this page does not edit.
  std::vector<HCustomObFormulaInfo> all;
  if (stored)
    for (const HCustomObFormulaInfo& f : *stored)
      if (f.kind != OB_KIND_GA && f.kind != OB_KIND_FG) all.push_back(f);
  for (HOBPresetDataInterface* data : {static_cast<HOBPresetDataInterface*>(m_fgData.get()),
                                       static_cast<HOBPresetDataInterface*>(m_data.get())}) {
    if (!data) continue;
    for (const HCustomObFormulaInfo* f : data->Formulas())
      if (f->formulaId != kNoObAuthorId) all.push_back(*f);
  }
  presets->SetObTableRecords(&all);
  HObject sender;
  sender.SendMail(kObTableStoreId, MAIL_PRESET_SAVE, 0, 0);
  m_formulasChanged = false;
}

bool HObFormulaConfigPage::ApplyPage() {
  if (!OptionsEqual(m_options, m_savedOptions)) {
    SendMail(MEAS_OPTION_STORE_ID, MEAS_PRESET_MAIL_PUT_DATA, 0, reinterpret_cast<intptr_t>(&m_options));
    ReadOptions(*this, m_savedOptions);
  }
  if (!m_modified) return true;
  SaveFormulas();
  HMeasPresetInfoAccessor* presets = GetMeasPresetInfoAccessorHolder().Get();
  for (const int32_t kind : {OB_KIND_GA, OB_KIND_FG}) {
    Stage& s = m_stages[kind];
    for (const int32_t id : s.deletedIds) {
      HObTablePartRemoval removal;
      removal.tableId = static_cast<int16_t>(id);
      removal.part = kind == OB_KIND_GA ? 1 : 0;
      if (presets) presets->DeleteCustomObTable(&removal);
    }
    s.deletedIds.clear();
    // The store adds a table it does not hold and changes one it does.
    for (HCustomObTable* t : s.tables) {
      if (presets) presets->AddCustomObTable(t);
      t->isNew = 0;
    }
  }
  m_modified = false;
  return true;
}
