/*
 * Turns a list of report templates into preset tables and rebuilds the list from them, with one
 * row per template in the first table and one item table for each template after it. Writing walks
 * each item tree parent first; reading relies on that order, since a cursor remembers the last
 * item placed and hangs the next row below it when the ids match. The proxy works on a list it
 * does not own, so a list must be set before anything is read or written, and the template table
 * must be loaded before the item tables that fill its templates. Rows that cannot be placed are
 * deleted on the spot. The older layout reuses the same loading path but finds an item's template
 * by key instead of by table position.
 */
#include "zivudid/component/report/presets/HReportTemplateTables.h"

#include "zivudid/component/measure/model/HMeasIds.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/presetframework/HMetaRowCells.h"

using namespace MetaCells;

namespace {

enum TemplateColumn : int32_t {
  BI_SS = 1,
  BI_IX = 2,
  BI_FT = 3,
  BI_OA = 4,
  BI_NT = 5,
  BI_UW = 6,
  BI_UD = 7,
  BI_NA = 8,
  BI_RD = 9,
  BI_UP = 10,
  BI_PF = 11,
  BI_UG = 12,
};
enum ItemColumn : int32_t {
  SI_ID = 0,
  SI_TP = 1,
  SI_PD = 2,
  SI_OD = 3,
  SI_ON = 4,
  SI_UE = 5,
  SI_DPV = 6,
  SI_LPV = 7,
  SI_FPV = 8,
  SI_RGUID = 9,
};

// The ids here are the ones the row writers and readers use, so a column added to the enum needs
// an entry here and a higher count in the table descriptor below.
const MetaColumnDescriptor kTemplateColumns[] = {
    {BI_SS, "ss", META_INT, 0, 0, 0},  {BI_IX, "ix", META_INT, 0, 0, 0},  {BI_FT, "ft", META_INT, 0, 0, 0},
    {BI_OA, "oa", META_INT, 0, 0, 0},  {BI_NT, "nt", META_INT, 0, 0, 0},  {BI_UW, "uw", META_INT, 0, 0, 0},
    {BI_UD, "ud", META_INT, 0, 0, 0},  {BI_NA, "na", META_TEXT, 0, 0, 0}, {BI_RD, "rd", META_TEXT, 0, 0, 0},
    {BI_UP, "up", META_TEXT, 0, 0, 0}, {BI_PF, "pf", META_INT, 0, 0, 0},  {BI_UG, "ug", META_INT, 0, 0, 0},
};
const MetaColumnDescriptor kItemColumns[] = {
    {SI_ID, "id", META_INT, 0, 0, 0},   {SI_TP, "tp", META_INT, 0, 0, 0},    {SI_PD, "pd", META_INT, 0, 0, 0},
    {SI_OD, "od", META_INT, 0, 0, 0},   {SI_ON, "on", META_TEXT, 0, 0, 0},   {SI_UE, "ue", META_TEXT, 0, 0, 0},
    {SI_DPV, "dpv", META_INT, 0, 0, 0}, {SI_LPV, "lpv", META_INT, 0, 0, 0},  {SI_FPV, "fpv", META_INT, 0, 0, 0},
    {SI_RGUID, "rguid", META_TEXT, 0, 0, 0},
};
// The older item table's columns.
enum OpiColumn : int32_t {
  // These ids serve reading alone: no descriptor is built from them, because tables of this form
  // are not written here.
  OPI_UNE = 0,
  OPI_OPD = 15,
  OPI_OPI = 16,
  OPI_TP = 17,
  OPI_PID = 18,
  OPI_OID = 19,
  OPI_OPN = 21,
  OPI_LRPS = 22,
  OPI_FMNPS = 23,
  OPI_FEPS = 24,
};

const MetaTableDescriptor kTemplateTable = {kTemplateTableType, "BI", kTemplateColumns, 12};
const MetaTableDescriptor kItemTable = {kItemTableType, "SI", kItemColumns, 10};
// Sharing the item columns lets the item row writers and readers work on this table unchanged.
const MetaTableDescriptor kCustomStudyTable = {kCustomStudyTableType, "CS", kItemColumns, 10};

// Builds an empty table from a descriptor, with its type shifted by the offset so that each
// template's item table can be told apart.
std::unique_ptr<MetaTable> CreateMetaTable(const MetaTableDescriptor& d, int32_t typeOffset) {
  MetaTableSet one;
  BuildMetaTables(one, &d, 1);
  // BuildMetaTables keeps the list's ownership: the one table is copied out
  // column by column with the offset type.
  const MetaTable* built = one.At(0);
  // The type wraps in one byte: item table 0 gets 2, table 253 gets 255 and table 254 gets 0.
  // Table 255 would get 1, the template table's type, which is why a set stops at 255 item tables.
  auto table = std::make_unique<MetaTable>(static_cast<uint8_t>((d.type + typeOffset) & 0xFF), d.name);
  // Default values are cloned because the originals belong to the local set, which is destroyed on
  // return.
  for (const auto& c : built->Columns())
    table->AddColumn(c->id, c->name.c_str(), c->type, c->defaultValue ? c->defaultValue->Clone() : nullptr);
  return table;
}

int32_t Flag(bool on) { return on ? 1 : 0; }

}  // namespace

std::unique_ptr<MetaTable> CreateTemplateTable() { return CreateMetaTable(kTemplateTable, 0); }
std::unique_ptr<MetaTable> CreateItemTable(int32_t templateIndex) { return CreateMetaTable(kItemTable, templateIndex); }
std::unique_ptr<MetaTable> CreateCustomStudyTable() { return CreateMetaTable(kCustomStudyTable, 0); }

namespace {
// Writes the item's row before those of its children, calling back into WriteItemRows for a group.
// The reader depends on this parent-first order.
void WriteItemRow(MetaTable& table, const HReportItemDataDef* item, int32_t parentId) {
  auto row = table.CreateRow();
  PutInt(*row, SI_ID, item->GetId());
  PutInt(*row, SI_TP, item->GetType());
  PutInt(*row, SI_PD, parentId);
  PutInt(*row, SI_OD, item->GetMeasId());
  PutText(*row, SI_ON, item->GetName());
  PutText(*row, SI_UE, item->GetAlias());
  PutInt(*row, SI_DPV, item->GetProperty(REPORT_PROP_SIDE));
  PutInt(*row, SI_LPV, item->GetProperty(REPORT_PROP_POSITION));
  PutInt(*row, SI_FPV, item->GetProperty(REPORT_PROP_FURTHER));
  // The text id is stored beside the number and wins on reading, so a measurement is still found
  // if its number has changed. A measurement without one gets an empty text, and the reader then
  // falls back to the number.
  const char* uid = GetMeasIdNameMap().FindUid(item->GetMeasId());
  PutText(*row, SI_RGUID, uid ? uid : "");
  table.AddRow(std::move(row));
  if (item->IsGroup()) WriteItemRows(table, item);
}
}  // namespace

void WriteItemRows(MetaTable& table, const HReportItemDataDef* parent) {
  if (!parent) return;
  for (int32_t i = 0; i < parent->GetChildCount(); ++i) WriteItemRow(table, parent->GetChild(i), parent->GetId());
}

void WriteItemTree(MetaTable& table, const HCompatibleItemManager& items) {
  WriteItemRows(table, items.GetRoot());
  // Orphans follow the tree with parent id -1, and an orphaned group brings its own children along
  // below it.
  for (const HReportItemDataDef* orphan : items.Orphans()) WriteItemRow(table, orphan, -1);
}

// On true the manager has the item and the caller must not delete it. For rows 10, 11 (parent 10)
// and 12 (parent 10), 11 attaches directly to the last item, 10; for 12 the last item is 11, so
// its parent is looked up by id.
bool HItemRowCursor::Place(HCompatibleItemManager& items, HReportItemDataDef* item, int32_t parentId) {
  if (m_last && m_last->GetId() == parentId) {
    m_last = items.AttachChild(m_last, item);
    return true;
  }
  HReportItemDataDef* placed = items.AddItem(item, parentId);
  // The cursor stays on the last item that was placed, so a refused row does not disturb the rows
  // after it.
  if (!placed) return false;
  m_last = placed;
  return true;
}

void LoadItemRows(const MetaTable& table, HCompatibleItemManager& items) {
  HItemRowCursor cursor;
  for (const auto& row : table.Rows()) {
    // Reset for each row, because the reader leaves it alone when the row has no parent column;
    // otherwise the previous row's parent would carry over.
    int32_t parentId = 0;
    HReportItemDataDef* item = ReadItemRow(*row, parentId);
    if (!item) continue;
    // An id the tree holds already would be indexed twice.
    if (item->GetId() == 0 || items.FindItem(item->GetId()) || !cursor.Place(items, item, parentId)) delete item;
  }
}

HReportItemDataDef* ReadItemRow(const MetaRow& row, int32_t& parentId) {
  const int32_t itemId = IntOr(row, SI_ID, 0);
  const int32_t type = IntOr(row, SI_TP, REPORT_ITEM_MEASURE);
  int32_t measId = IntOr(row, SI_OD, 0);
  const char* uid = TextOf(row, SI_RGUID);
  if (uid && *uid) {
    measId = GetMeasIdNameMap().FindId(uid);
    // Returning before the item is created means there is nothing to free, and the parent id is
    // still the caller's.
    if (measId == -1) return nullptr;
  }
  int32_t parent;
  if (IntOf(row, SI_PD, parent)) parentId = parent;
  const char* name = TextOf(row, SI_ON);
  const char* alias = TextOf(row, SI_UE);
  HReportItemDataDef* item = CreateReportItem(itemId, name ? name : "", alias ? alias : "", type, measId);
  item->AddProperty(REPORT_PROP_SIDE, IntOr(row, SI_DPV, 0));
  item->AddProperty(REPORT_PROP_POSITION, IntOr(row, SI_LPV, 0));
  item->AddProperty(REPORT_PROP_FURTHER, IntOr(row, SI_FPV, 0));
  return item;
}

namespace {
// The older layout's property codes: 2 and 3 were "none", 4 to 7 repeat 0
// and 1; larger codes are kept.
int32_t OpiPropertyValue(int32_t code) {
  static const int32_t kValues[] = {0, 1, -1, -1, 0, 1, 0, 1};
  // Code 5 becomes 1 and code 3 becomes -1; codes outside the table, negative ones included, pass
  // through as they are.
  return code >= 0 && code <= 7 ? kValues[code] : code;
}
}  // namespace

// Takes the measurement by number, as this layout has no text id to check. The note carries the
// template key that LoadItemRow later matches, so it must be set before the item is handed on.
HReportItemDataDef* ReadItemRowOpi(const MetaRow& row, int32_t& parentId) {
  const int32_t itemId = IntOr(row, OPI_OPD, 0);
  if (itemId == 0) return nullptr;
  int32_t type = IntOr(row, OPI_TP, REPORT_ITEM_MEASURE);
  const int32_t measId = IntOr(row, OPI_OID, 0);
  int32_t parent;
  if (IntOf(row, OPI_PID, parent)) parentId = parent;
  // A study that names no measured item was a folder.
  if (type == REPORT_ITEM_MEAS_GROUP && !HMeasPoolDefEx::GetInstance()->FindItemDef(itemId)) type = REPORT_ITEM_GROUP;
  const char* name = TextOf(row, OPI_OPN);
  const char* alias = TextOf(row, OPI_UNE);
  HReportItemDataDef* item = CreateReportItem(itemId, name ? name : "", alias ? alias : "", type, measId);
  const char* note = TextOf(row, OPI_OPI);
  item->SetNote(note ? note : "");
  item->AddProperty(REPORT_PROP_SIDE, OpiPropertyValue(IntOr(row, OPI_LRPS, 0)));
  item->AddProperty(REPORT_PROP_POSITION, OpiPropertyValue(IntOr(row, OPI_FMNPS, 0)));
  item->AddProperty(REPORT_PROP_FURTHER, OpiPropertyValue(IntOr(row, OPI_FEPS, 0)));
  return item;
}

// ------------------------------------------------------------------ proxy

void HReportTemplatePresetDataPersistenceProxy::NormalizeTemplates() {
  if (!m_list) return;
  for (HReportTemplate* t : *m_list) {
    if (t->source < 1 || t->source > 2) t->source = 1;
    // 18 stands for the current exam mode's package and is kept.
    if (t->application < 0 || t->application > 18) t->application = 2;
    if (t->imagesPerRow < 1 || t->imagesPerRow > 4) t->imagesPerRow = 2;
  }
}

void HReportTemplatePresetDataPersistenceProxy::FillTemplateTable(MetaTable& table) const {
  if (!m_list) return;
  for (const HReportTemplate* t : *m_list) {
    auto row = table.CreateRow();
    PutInt(*row, BI_SS, Flag(t->ssFlag));
    PutInt(*row, BI_IX, t->source);
    // Only the mask is written for the filter; the separate filter flag is derived again on
    // loading from whether the mask is nonzero.
    PutInt(*row, BI_FT, t->ftMask);
    PutInt(*row, BI_OA, Flag(t->oaFlag));
    PutInt(*row, BI_NT, Flag(t->ntFlag));
    PutInt(*row, BI_UW, Flag(t->uwFlag));
    PutInt(*row, BI_UD, Flag(t->udFlag));
    PutText(*row, BI_NA, t->name.c_str());
    PutText(*row, BI_RD, t->id.c_str());
    PutText(*row, BI_UP, t->userPath.c_str());
    PutInt(*row, BI_PF, t->application);
    PutInt(*row, BI_UG, t->imagesPerRow);
    table.AddRow(std::move(row));
  }
}

std::unique_ptr<MetaTableSet> HReportTemplatePresetDataPersistenceProxy::BuildTemplateTableSet() {
  auto set = std::make_unique<MetaTableSet>();
  auto table = CreateTemplateTable();
  FillTemplateTable(*table);
  set->Add(std::move(table));
  return set;
}

std::unique_ptr<MetaTable> HReportTemplatePresetDataPersistenceProxy::BuildItemTable(int32_t templateIndex) const {
  auto table = CreateItemTable(templateIndex);
  // An index outside the list still yields a table with its columns and type, just without rows.
  if (!m_list || templateIndex < 0 || static_cast<size_t>(templateIndex) >= m_list->size()) return table;
  WriteItemTree(*table, *(*m_list)[static_cast<size_t>(templateIndex)]->GetItemManager());
  return table;
}

std::unique_ptr<MetaTableSet> HReportTemplatePresetDataPersistenceProxy::BuildItemTableSet(int32_t templateIndex) {
  auto set = std::make_unique<MetaTableSet>();
  set->Add(BuildItemTable(templateIndex));
  return set;
}

std::unique_ptr<MetaTableSet> HReportTemplatePresetDataPersistenceProxy::BuildTableSet() {
  auto set = BuildTemplateTableSet();
  const size_t count = std::min(static_cast<size_t>(GetTemplateCount()), kMaxItemTables);
  // Item table k lands at position k + 1, behind the template table; LoadTable and LoadTableSet
  // count on that shift.
  for (size_t k = 0; k < count; ++k) set->Add(BuildItemTable(static_cast<int32_t>(k)));
  return set;
}

// Appends one template, which the list then owns. A column missing from the row leaves the new
// template's default in place.
void HReportTemplatePresetDataPersistenceProxy::LoadTemplateRow(const MetaRow& row) {
  if (!m_list) return;
  auto* t = new HImpReportTemplate;
  int32_t v;
  if (IntOf(row, BI_SS, v)) t->ssFlag = v != 0;
  if (IntOf(row, BI_IX, v)) t->source = v;
  if (IntOf(row, BI_FT, v)) {
    // A layout that keeps no mask still records that filtering is on: a value of 6 gives mask 0
    // with the flag set.
    t->ftMask = KeepsFilterMask() ? v : 0;
    t->ftFlag = v != 0;
  }
  if (IntOf(row, BI_OA, v)) t->oaFlag = v != 0;
  if (IntOf(row, BI_NT, v)) t->ntFlag = v != 0;
  if (IntOf(row, BI_UW, v)) t->uwFlag = v != 0;
  if (IntOf(row, BI_UD, v)) t->udFlag = v != 0;
  if (const char* s = TextOf(row, BI_NA)) t->name = s;
  if (const char* s = TextOf(row, BI_RD)) t->id = s;
  if (const char* s = TextOf(row, BI_UP)) t->userPath = s;
  if (IntOf(row, BI_PF, v)) t->application = v;
  if (IntOf(row, BI_UG, v)) t->imagesPerRow = v;
  m_list->push_back(t);
}

bool HReportTemplatePresetDataPersistenceProxy::Insert(HReportItemDataDef* item, int32_t parentId,
                                                       HReportTemplate* target) {
  // LoadItemRow can be called for a single row outside a table load, so the cursor is made on
  // demand.
  if (!m_cursor) m_cursor = std::make_unique<Cursor>();
  // The remembered item belongs to one template's tree. Without the restart, a matching id could
  // attach a row to the previous template's item.
  if (m_cursor->target != target) {
    m_cursor->target = target;
    m_cursor->rows.Restart();
  }
  return m_cursor->rows.Place(*target->GetItemManager(), item, parentId);
}

void HReportTemplatePresetDataPersistenceProxy::LoadItemRow(const MetaRow& row, size_t templateIndex) {
  if (!m_list || templateIndex >= m_list->size()) return;
  int32_t parentId = 0;
  HReportItemDataDef* item = ReadItemRow(row, parentId);
  if (!item) return;
  HReportTemplate* target = (*m_list)[templateIndex];
  // An id the tree holds already would be indexed twice.
  if (item->GetId() == 0 || target->FindItem(item->GetId()) || !Insert(item, parentId, target)) delete item;
}

void HReportTemplatePresetDataPersistenceProxy::LoadTable(const MetaTableSet& set, size_t index) {
  // A fresh cursor for each load, dropped at the end, keeps no pointer to an item that may be
  // deleted between calls.
  m_cursor = std::make_unique<Cursor>();
  const MetaTable* table = set.At(index);
  if (table) {
    if (index == 0) {
      for (const auto& row : table->Rows()) LoadTemplateRow(*row);
    } else if (m_list && index - 1 < m_list->size()) {
      for (const auto& row : table->Rows()) LoadItemRow(*row, index - 1);
    }
  }
  m_cursor.reset();
}

void HReportTemplatePresetDataPersistenceProxy::LoadTableSet(const MetaTableSet& set) {
  if (!m_list) return;
  m_cursor = std::make_unique<Cursor>();
  // New templates go behind those already in the list. With 2 there before, item table 1 fills
  // template 2 and the existing ones are left untouched.
  const size_t before = m_list->size();
  if (const MetaTable* templates = set.At(0))
    for (const auto& row : templates->Rows()) LoadTemplateRow(*row);
  for (size_t i = 0; before + i < m_list->size(); ++i) {
    const MetaTable* items = set.At(i + 1);
    // A missing item table ends the reading; the remaining templates stay in the list without
    // items.
    if (!items) break;
    for (const auto& row : items->Rows()) LoadItemRow(*row, before + i);
  }
  m_cursor.reset();
}

// ------------------------------------------------------------ older layout

std::unique_ptr<MetaTableSet> HKT30ReportTemplatePresetDataPersistenceProxy::BuildItemTableSet(int32_t templateIndex) {
  // The table has columns but no rows, whatever the list holds.
  auto set = std::make_unique<MetaTableSet>();
  set->Add(CreateItemTable(templateIndex));
  return set;
}

std::unique_ptr<MetaTableSet> HKT30ReportTemplatePresetDataPersistenceProxy::BuildTableSet() {
  return BuildItemTableSet(0);
}

std::unique_ptr<MetaTableSet> HKT30ReportTemplatePresetDataPersistenceProxy::BuildTemplateTableSet() {
  auto set = std::make_unique<MetaTableSet>();
  set->Add(CreateTemplateTable());
  return set;
}

void HKT30ReportTemplatePresetDataPersistenceProxy::LoadTable(const MetaTableSet& set, size_t index) {
  // One item table serves all templates here, so later positions are ignored. The base class calls
  // back into the LoadItemRow below for each row.
  if (index <= 1) HReportTemplatePresetDataPersistenceProxy::LoadTable(set, index);
}

void HKT30ReportTemplatePresetDataPersistenceProxy::LoadItemRow(const MetaRow& row, size_t) {
  HReportTemplateList* list = List();
  if (!list) return;
  int32_t parentId = 0;
  HReportItemDataDef* item = ReadItemRowOpi(row, parentId);
  if (!item) return;
  HReportTemplate* target = nullptr;
  // The first template with the key wins if two share it. Templates must be loaded already, or no
  // item finds its target.
  for (HReportTemplate* t : *list)
    if (t->id == item->GetNote()) {
      target = t;
      break;
    }
  // An item of no template is dropped, as is one its parent refuses or
  // whose id the template's tree already holds.
  const HReportItemDataDef* parent = target && parentId != 0 ? target->FindItem(parentId) : nullptr;
  // The order matters: the target is tested before it is used, and Insert comes last because
  // success hands the item over. The parent is asked beforehand since the cursor's direct
  // attachment reports success without a check of its own.
  if (!target || (parent && !parent->CanAddChild(item)) || target->FindItem(item->GetId()) ||
      !Insert(item, parentId, target))
    delete item;
}
