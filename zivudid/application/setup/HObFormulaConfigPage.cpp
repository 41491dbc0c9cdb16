#include "zivudid/application/setup/HObFormulaConfigPage.h"

#include <algorithm>
#include <cstring>

#include "zivudid/component/measure/model/HGACalculator.h"
#include "zivudid/component/measure/presets/HMeasPresetStores.h"
#include "zivudid/component/measure/presets/obtable/HObFormulaNameCheckers.h"
#include "zivudid/component/measure/presets/obtable/HObTableCells.h"
#include "zivudid/component/measure/presets/obtable/HObTableExport.h"
#include "zivudid/component/measure/presets/obtable/HObTableVerifiers.h"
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

HObTableHeader Header(const HCustomObTable& t) { return t.gaHeader; }
}  // namespace

HObFormulaConfigPage::HObFormulaConfigPage() : HSystemPresetPage(32852, "Meas#02") {}

HObFormulaConfigPage::~HObFormulaConfigPage() {
  // The list's cells point at the transformers: the list goes first.
  delete m_list;
  m_list = nullptr;
  m_data.reset();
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
  const char* addText = m_data->AddMenuText(5);
  label(0, 20, 60, 300, addText ? addText : "OB GA Table");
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
  const UnitType value = ValueUnit(), ga = GaUnit();
  for (int32_t i = 0; i < kObEditorRows; ++i) {
    const std::string number = std::to_string(i + 1);
    const char* texts[] = {number.c_str()};
    auto* row = new HListItem(1, texts);
    row->SetOwner(m_list);
    auto* v = new HMeasValueListCell(row, value);
    v->SetTransformer(m_valueTransformer.get());
    v->SetDotLimit(m_dotLimit.get());
    row->AddCell(v);
    for (int32_t c = 2; c <= 4; ++c) {
      auto* g = new HGAHEditTextCell(row, ga);
      g->SetTransformer(m_gaTransformer.get());
      g->SetCharFilter(m_filter.get());
      row->AddCell(g);
    }
    m_list->InsertItem(row, -1);
  }
  const int16_t widths[] = {80, 160, 160, 160, 160};
  const char* titles[] = {"No.", Translate("Value"), Translate("SD(-)"), Translate("GA"), Translate("SD(+)")};
  m_list->SetHeaderTitles(5, widths, titles);
  m_list->Show();

  m_ok = f->CreateButton(this, OB_PAGE_OK_ID, 480, 555, 130, 45);
  m_ok->SetText(Translate("OK"));
  m_ok->Show();
  m_export = f->CreateButton(this, OB_PAGE_EXPORT_ID, 630, 555, 130, 45);
  m_export->SetText(Translate("Export"));
  m_export->Show();
}

void HObFormulaConfigPage::ReleaseContent() {
  if (m_list) m_list->EndEdit();
  m_list = nullptr;
  m_name = nullptr;
  m_valueUnit = m_gaUnit = m_sdType = nullptr;
  m_ok = m_export = nullptr;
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
  if (r.mailId == COMBO_MAIL_CHOSEN && r.senderId == OB_PAGE_VALUE_UNIT_ID) {
    SetColumnUnit(1, ValueUnit());
    return;
  }
  if (r.mailId == COMBO_MAIL_CHOSEN && r.senderId == OB_PAGE_GA_UNIT_ID) {
    for (int32_t c = 2; c <= 4; ++c) SetColumnUnit(c, GaUnit());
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
  HSystemPresetPage::OnChildMail(r);
}

void HObFormulaConfigPage::BuildTable(HCustomObTable& t) {
  t.gaRows.clear();
  t.fgRows.clear();
  const UnitType gaUnit = GaUnit();
  for (int32_t r = 0; m_list && r < m_list->GetItemCount(); ++r) {
    auto cell = [&](int32_t c) { return dynamic_cast<HOBTableListCell*>(m_list->GetCell(c, r)); };
    const double value = cell(1)->GetValue();
    const double ga = cell(3)->GetValue();
    if (!(value > 0 && ga >= 0)) continue;
    HGATableRow row;
    row.value = static_cast<float>(value);
    row.gaDays = static_cast<int16_t>(ga);
    row.lowDays = static_cast<int16_t>(std::max(0.0, cell(2)->GetValue()));
    row.highDays = static_cast<int16_t>(std::max(0.0, cell(4)->GetValue()));
    t.gaRows.push_back(row);
  }
  HObTableHeader& h = t.gaHeader;
  h.rowCount = static_cast<int32_t>(t.gaRows.size());
  h.minValue = t.gaRows.empty() ? 0.f : t.gaRows.front().value;
  h.maxValue = t.gaRows.empty() ? 0.f : t.gaRows.back().value;
  h.valueUnit = ValueUnit();
  h.sdType = SdType();
  h.itemId = t.itemId;
  h.tableId = t.tableId;
  h.ageUnit = gaUnit;
  h.secondUnit = gaUnit;
  const char* name = m_name ? m_name->GetText() : "";
  std::memset(t.name, 0, sizeof t.name);
  std::strncpy(t.name, name, sizeof t.name - 1);
}

bool HObFormulaConfigPage::AcceptTable() {
  if (!m_list || !m_data) return false;
  m_list->EndEdit();
  const ObFormulaSlot* first = m_data->GetItemEntry(0);
  const int32_t item = first && first->item > 0 ? first->item : kFirstObItem;
  if (!m_editing) m_editing = GetCustomObTableList().Create(item, kNoObAuthorId, "");
  auto chain = BuildGATableChain(m_list, m_name, m_editing, SdType());
  if (!RunVerifierChain(chain)) return false;
  if (m_editing->tableId == kNoObAuthorId) {
    // The calculator's first free user id; the first of all without one.
    HObject sender;
    const intptr_t id = sender.SendMail(kGACalculatorId, GA_MAIL_FREE_TABLE_ID, 0, item);
    m_editing->tableId = id >= kFirstUserObTableId && id < kFirstUserObTableId + kUserObTableIds
                             ? static_cast<int32_t>(id)
                             : kFirstUserObTableId;
  }
  BuildTable(*m_editing);
  m_data->AddCustomTable(m_editing);
  m_data->NotifyTableAdded(m_editing);
  m_data->SetListsChanged(true);
  m_data->SetModified(true);
  m_data->Commit();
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
  auto chain = BuildGATableChain(m_list, m_name, &table, SdType());
  if (!RunVerifierChain(chain)) return false;
  BuildTable(table);
  HGATable part(Header(table), table.gaRows);
  return ExportObTable(part, m_name ? m_name->GetText() : "", ExportPath(m_name ? m_name->GetText() : "").c_str());
}

bool HObFormulaConfigPage::ApplyPage() {
  if (!m_modified) return true;
  HObject sender;
  for (const int32_t kind : {OB_KIND_GA, OB_KIND_FG}) {
    Stage& s = m_stages[kind];
    for (const int32_t id : s.deletedIds) {
      HObTablePartRemoval removal;
      removal.tableId = static_cast<int16_t>(id);
      removal.part = kind == OB_KIND_GA ? 1 : 0;
      sender.SendMail(kObTableStoreId, OB_MAIL_EDIT_TABLE, OB_EDIT_REMOVE_PART, reinterpret_cast<intptr_t>(&removal));
    }
    s.deletedIds.clear();
    // The store adds a table it does not hold and changes one it does.
    for (HCustomObTable* t : s.tables) {
      sender.SendMail(kObTableStoreId, OB_MAIL_EDIT_TABLE, OB_EDIT_ADD, reinterpret_cast<intptr_t>(t));
      t->isNew = 0;
    }
  }
  m_modified = false;
  return true;
}
