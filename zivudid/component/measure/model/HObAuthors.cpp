/*
 * Keeps the calculation records of a fixed set of formula rows and puts the chosen author's
 * formula into the measurement pool under a switchable item's own identity. The register functions
 * file records by row; SelectAuthor reads them back, builds a merged copy and swaps the pool's
 * definitions. Preset and exam selections both end in SelectAuthor. The record store is shared by
 * the free functions and the author table, so the records must be registered before a selection
 * can reach the pool.
 */
#include "zivudid/component/measure/model/HObAuthors.h"

#include <cstring>

#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/component/measure/model/HItemListCache.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/model/HObMeasStudyDef.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {
// A row's index is also its slot in Records, so the lookups below can go from an id or author
// straight to the record.
struct FormulaRow {
  int32_t author, itemId, opId;
};
// Rows 0 and 1 are the switchable items; then each author's own definitions.
constexpr FormulaRow kFormulaRows[] = {
    {kNoObAuthor, 100034, 100035}, {kNoObAuthor, 112434, 112422}, {61, 100012, 100013}, {62, 100014, 100015},
    {63, 100016, 100017},          {64, 100018, 100019},          {65, 100020, 100021}, {66, 100022, 100023},
    {67, 100024, 100025},          {68, 100026, 100027},          {69, 100028, 100029}, {70, 100030, 100031},
    {71, 100032, 100033}};
constexpr size_t kRowCount = sizeof kFormulaRows / sizeof kFormulaRows[0];
// Loops over the switchable items stop at this count, so those items must stay at the front of
// kFormulaRows. GetSwitchableItemCount in the header repeats the number.
constexpr int32_t kSwitchableCount = 2;
// The package the switchable items' definitions are given.

struct Records {
  const HMeasCatalogueCalcItem* items[kRowCount] = {};
  const HMeasCatalogueCalcOp* ops[kRowCount] = {};
};
Records& TheRecords() {
  static Records records;
  return records;
}
}  // namespace

bool IsObTableItemId(int32_t id) {
  for (const FormulaRow& r : kFormulaRows)
    if (r.itemId == id) return true;
  return false;
}

bool IsObTableOpId(int32_t id) {
  for (const FormulaRow& r : kFormulaRows)
    if (r.opId == id) return true;
  return false;
}

bool IsSwitchableFormulaItem(int32_t id) {
  for (const FormulaRow& r : kFormulaRows)
    if (r.itemId == id && r.author == kNoObAuthor) return true;
  return false;
}

// 38040 goes through old id 38000 to 100034, and 38041 through 38032 to 112434.
int32_t MapSwitchablePseudoId(int32_t id) {
  if (id == 38040) return ConvertToNewMeasId(38000);
  if (id == 38041) return ConvertToNewMeasId(38032);
  return -1;
}

// The old ids become 112435, 112437, 112439 and 112441 before the comparison, so an old id passed
// in does not match.
bool IsObUnlistedItem(int32_t id) {
  for (int32_t old : {38033, 38034, 38035, 38036})
    if (ConvertToNewMeasId(old) == id) return true;
  return false;
}

bool IsDogHeadBodyItem(int32_t id) {
  const HBaseMeasItemDefEx* item = HMeasPoolDefEx::GetInstance()->FindItemDef(id);
  const char* text = item ? item->GetIdText() : nullptr;
  return text && std::strcmp(text, "DOG.OB.Dog.HD.BD") == 0;
}

// 0.154 for author 61 means 15.4 percent of the value. Authors 66 to 71, and the -1 of an item not
// yet selected, get the marker 1e16, which has to be tested for before any multiplication.
float GetAuthorDeviation(int32_t author) {
  switch (author) {
    case 61: return 0.154f;
    case 62: return 0.146f;
    case 63: return 0.148f;
    case 64: return 0.146f;
    case 65: return 0.202f;
    default: return kNoObDeviation;
  }
}

int32_t FindObSpeciesTable(const char* idText) { return SpeciesObTableOfItem(idText); }

// A null record ends the loop at once. Only the pointer is kept, so the record must stay alive
// until it is cleared or replaced by registering its id again.
void RegisterObTableItemRecord(const HMeasCatalogueCalcItem* record) {
  for (size_t i = 0; record && i < kRowCount; ++i)
    if (kFormulaRows[i].itemId == record->id) TheRecords().items[i] = record;
}

void RegisterObTableOpRecord(const HMeasCatalogueCalcOp* record) {
  for (size_t i = 0; record && i < kRowCount; ++i)
    if (kFormulaRows[i].opId == record->id) TheRecords().ops[i] = record;
}

// Null means either that no row has this id or that its record is not registered yet.
const HMeasCatalogueCalcItem* FindObTableItemRecord(int32_t id) {
  for (size_t i = 0; i < kRowCount; ++i)
    if (kFormulaRows[i].itemId == id) return TheRecords().items[i];
  return nullptr;
}

const HMeasCatalogueCalcOp* FindObTableOpRecord(int32_t id) {
  for (size_t i = 0; i < kRowCount; ++i)
    if (kFormulaRows[i].opId == id) return TheRecords().ops[i];
  return nullptr;
}

// Only the pointers are dropped; selections already made work on their own copies in Position. A
// later SelectAuthor notes the author but leaves the pool alone until records are registered
// again.
void ClearObTableRecords() { TheRecords() = Records(); }

// A switchable item's current records; the pool's definitions point at
// them, so a record is let go only once its definitions have left the pool.
struct HObAuthorTable::Position {
  int32_t selected = -1;
  std::unique_ptr<HMeasCatalogueCalcOp> op;
  std::unique_ptr<HMeasCatalogueCalcItem> item;
};

HObAuthorTable::HObAuthorTable() {
  for (int32_t a = 61; a <= 71; ++a) {
    // Indexed by author minus 61, so names and author range must change together: author 65 takes
    // index 4 and author 71 the last, index 10.
    static const char* const kNames[] = {"Hadlock1", "Hadlock2", "Hadlock3", "Hadlock4", "Shepard", "Merz1",
                                         "Merz2",    "Hansmann", "Tokyo",    "Osaka",    "Campbell"};
    m_authors.push_back({a, Translate(kNames[a - 61])});
  }
  for (int32_t i = 0; i < kSwitchableCount; ++i) {
    m_positions.push_back(std::make_unique<Position>());
    // SelectAuthor updates only keys it finds, so the items are entered here, switched on to begin
    // with.
    m_enabled[kFormulaRows[i].itemId] = true;
  }
}

// Defined here because Position is an incomplete type in the header, where its unique_ptr could
// not be destroyed.
HObAuthorTable::~HObAuthorTable() = default;

int32_t HObAuthorTable::PositionOf(int32_t item) const {
  if (item == -1) return 0;
  for (int32_t i = 0; i < kSwitchableCount; ++i)
    if (kFormulaRows[i].itemId == item) return i;
  return -1;
}

void HObAuthorTable::SelectAuthor(int32_t author, int32_t item, bool enabled) {
  const int32_t p = PositionOf(item);
  if (p < 0) return;
  Position& pos = *m_positions[static_cast<size_t>(p)];
  // Noted before the records are checked, so GetSelectedAuthor reports the choice even when the
  // pool is left unchanged. The enabled switch is not taken over in that case.
  pos.selected = author;
  const HMeasCatalogueCalcItem* ownItem = TheRecords().items[p];
  const HMeasCatalogueCalcOp* ownOp = TheRecords().ops[p];
  if (!ownItem || !ownOp) return;
  const HMeasCatalogueCalcItem* authorItem = nullptr;
  const HMeasCatalogueCalcOp* authorOp = nullptr;
  for (size_t i = 0; i < kRowCount; ++i)
    if (kFormulaRows[i].author == author) {
      authorItem = TheRecords().items[i];
      authorOp = TheRecords().ops[i];
      break;
    }
  // The author's parameters under the switchable item's own identity; no
  // author, no operands.
  auto op = std::make_unique<HMeasCatalogueCalcOp>(authorOp ? *authorOp : HMeasCatalogueCalcOp());
  // The copied calculation's first entry gets the switchable item's id; otherwise the copy would
  // keep the id from the author's record.
  if (!op->items.empty()) op->items[0].first = ownItem->id;
  op->id = ownOp->id;
  op->package = ownOp->package;
  op->key = ownOp->key;
  op->name = ownOp->name;
  // Without an author the item keeps its own unit and limits (grams, not a
  // unitless blank), and no formula.
  auto row = std::make_unique<HMeasCatalogueCalcItem>(authorItem ? *authorItem : *ownItem);
  if (!authorItem) {
    row->formula.clear();
    row->vars.clear();
  }
  row->id = ownItem->id;
  row->package = ownItem->package;
  row->key = ownItem->key;
  row->name = ownItem->name;
  // The definitions are built on the raw addresses of the new records, so op and row must outlive
  // them; moving the unique_ptrs into pos below leaves those addresses unchanged.
  auto* opDef = new HCalcOpDefStd(op.get());
  opDef->SetProperty(MEAS_PROP_PACKAGE, kObFormulaPackage);
  auto* itemDef = new HCalcItemDefStdEx(row.get());
  itemDef->SetProperty(MEAS_PROP_PACKAGE, kObFormulaPackage);
  if (auto it = m_enabled.find(itemDef->GetId()); it != m_enabled.end()) it->second = enabled;
  HMeasPoolDefEx* pool = HMeasPoolDefEx::GetInstance();
  // The old definition goes first because the new one has the same id. A refused definition is
  // still owned here and is deleted.
  pool->RemoveOpDef(opDef->GetId());
  if (!pool->AddOpDef(opDef)) delete opDef;
  pool->RemoveItemDef(itemDef->GetId());
  if (!pool->AddItemDef(itemDef)) delete itemDef;
  // The definitions on the old records are gone now.
  pos.op = std::move(op);
  pos.item = std::move(row);
  GetItemListCache().Find(kObFormulaPackage);
}

// Unlike PositionOf, this does not read -1 as the first item: asking with -1 answers -1.
int32_t HObAuthorTable::GetSelectedAuthor(int32_t item) const {
  for (int32_t i = 0; i < kSwitchableCount; ++i)
    if (kFormulaRows[i].itemId == item) return m_positions[static_cast<size_t>(i)]->selected;
  return -1;
}

float HObAuthorTable::GetSelectedDeviation(int32_t item) const {
  return IsSwitchableFormulaItem(item) ? GetAuthorDeviation(GetSelectedAuthor(item)) : kNoObDeviation;
}

void HObAuthorTable::ListSwitchableItems(std::vector<int32_t>& out) const {
  for (int32_t i = 0; i < kSwitchableCount; ++i) out.push_back(kFormulaRows[i].itemId);
}

bool HObAuthorTable::IsSwitchableItemEnabled(int32_t item) const {
  auto it = m_enabled.find(item);
  return it != m_enabled.end() && it->second;
}

void HObAuthorTable::ApplyPresetSelections() {
  const HObMeasStudyDef ob;
  for (int32_t i = 0; i < kSwitchableCount; ++i) {
    const int32_t item = kFormulaRows[i].itemId;
    SelectAuthor(ob.GetSecondFormula(item), item, IsItemEnabledInPreset(item));
  }
}

// An empty callback changes nothing, and an item without a stored author keeps its current
// selection.
void HObAuthorTable::RestoreSelectionsFromExam(const StoredAuthor& stored) {
  for (int32_t i = 0; i < kSwitchableCount; ++i) {
    const int32_t item = kFormulaRows[i].itemId;
    int32_t author = -1;
    if (stored && stored(item, author)) SelectAuthor(author, item, IsItemEnabledInPreset(item));
  }
}

HObAuthorTable& GetObAuthorTable() {
  // Never destroyed: the pool's switchable definitions point at its records.
  static HObAuthorTable* table = new HObAuthorTable;
  return *table;
}
