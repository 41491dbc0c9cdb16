/*
 * Fills one OB preset page's data, keeps the user's edits in memory and hands them back when
 * asked. Loading takes the item block from the configuration page, or from the preset store if
 * nobody has loaded it yet; tables staged on the page win over asking the GA calculator for them.
 * Edits then change the block or the lists, while flags remember what differs, and Commit sends
 * the parts whose flag is set. Tables are owned by one process-wide list and merely pointed to
 * here, whereas formulas belong to the object that lists them. The GA and growth variants share
 * their steps and differ by a traits record; the weight variant loads items only.
 */
#include "zivudid/component/measure/presets/obtable/HObEditorData.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "src/kernel/HObject.h"
#include "zivudid/component/measure/model/HGACalculator.h"
#include "zivudid/component/measure/model/HEfwAuthors.h"
#include "zivudid/component/measure/model/HObAuthors.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/measure/presets/HObFormulaHelpers.h"
#include "zivudid/component/measure/presets/obtable/HObFormulaNameCheckers.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {
constexpr int32_t kConfigPageId = kObFormulaConfigPageId;

// The buffer is zeroed first and at most size minus one bytes are copied, so the result is
// terminated even when the name is too long. A null name gives an empty one.
void CopyName(char (&out)[kObTableNameBytes], const char* name) {
  std::memset(out, 0, sizeof out);
  if (name) std::strncpy(out, name, sizeof out - 1);
}

// Replies come back through the address in data or as the return value, and callers read them as
// soon as this returns. That is why they can pass addresses of locals.
intptr_t SendTo(int32_t object, int32_t mail, uint16_t param, intptr_t data) {
  HObject sender;
  return sender.SendMail(object, mail, param, data);
}
}  // namespace

// --- the process-wide table list ---

CustomObTableList& CustomObTableList::Get() {
  static CustomObTableList list;
  return list;
}

// The vector holds owning pointers, so its growth moves those and not the tables: a returned
// pointer stays valid until DeleteAll.
HCustomObTable* CustomObTableList::Create(int32_t itemId, int32_t tableId, const char* name) {
  auto t = std::make_unique<HCustomObTable>();
  t->itemId = itemId;
  t->tableId = tableId;
  t->isNew = 1;
  CopyName(t->name, name);
  m_tables.push_back(std::move(t));
  return m_tables.back().get();
}

HCustomObTable* CustomObTableList::AddCopy(const HCustomObTable& table) {
  // Create only provides the slot; the assignment that follows overwrites every field, including
  // the isNew mark Create has just set.
  HCustomObTable* t = Create(table.itemId, table.tableId, table.name);
  *t = table;
  return t;
}

// --- the base ---

HOBPresetDataInterface::HOBPresetDataInterface(int32_t kindCode) : m_kindCode(kindCode) {
  // The page writes straight into m_block and m_tables through these addresses. The rest of the
  // loading sits in the virtual Load, which can't run from this constructor, so the owner calls it
  // afterwards.
  m_tables.clear();
  SendPage(OB_STAGE_MAIL_GET_BLOCK, static_cast<uint16_t>(m_kindCode), reinterpret_cast<intptr_t>(&m_block));
  SendPage(OB_STAGE_MAIL_GET_TABLES, static_cast<uint16_t>(m_kindCode), reinterpret_cast<intptr_t>(&m_tables));
  m_itemCount = 16;
}

HOBPresetDataInterface::~HOBPresetDataInterface() {
  // Only the pointers go, as the tables belong to the process-wide list; the formulas are deleted
  // for real.
  m_tables.clear();
  ClearFormulas();
}

intptr_t HOBPresetDataInterface::SendPage(int32_t mail, uint16_t param, intptr_t data) {
  return SendTo(kConfigPageId, mail, param, data);
}

void HOBPresetDataInterface::ClearFormulas() {
  for (HCustomObFormulaInfo* f : m_formulas) delete f;
  m_formulas.clear();
}

void HOBPresetDataInterface::Commit() {
  const auto kind = static_cast<uint16_t>(m_kindCode);
  // Each flag is cleared once its part is sent, so a second Commit without new edits sends neither
  // the block nor the lists again. The page receives addresses of members of this object, not
  // copies.
  if (m_defaultsChanged) {
    SendPage(OB_STAGE_MAIL_PUT_BLOCK, kind, reinterpret_cast<intptr_t>(&m_block));
    m_defaultsChanged = false;
  }
  if (m_modified) {
    // Data 1: the page marks itself changed (the mail's number is shared with
    // one the measurement layer takes).
    SendPage(26477, 0, 1);
    m_modified = false;
  }
  if (m_listsChanged) {
    SendPage(OB_STAGE_MAIL_PUT_TABLES, kind, reinterpret_cast<intptr_t>(&m_tables));
    SendPage(OB_STAGE_MAIL_PUT_FORMULAS, kind, reinterpret_cast<intptr_t>(&m_formulas));
    SetListsChanged(false);
  }
  // Deleted ids have no flag of their own: a non-empty list is enough to send them.
  if (!m_deletedIds.empty())
    SendPage(OB_STAGE_MAIL_DELETED_TABLES, kind, reinterpret_cast<intptr_t>(&m_deletedIds));
}

void HOBPresetDataInterface::AskAuthors(int32_t mail, int32_t itemId, HObTableList& list) {
  // A fresh list drops whatever the caller's one held. The count in the reply is clamped because
  // callers index the fixed entries array with it.
  list = HObTableList();
  list.itemId = itemId;
  SendTo(kGACalculatorId, mail, 0, reinterpret_cast<intptr_t>(&list));
  list.count = std::clamp(list.count, 0, HObTableList::kMaxEntries);
}

// Never returns null. Without a table from the calculator, the result is an empty table still
// marked new, and callers tell the two apart by its parts or by isNew. Either way it is entered in
// the process-wide list.
HCustomObTable* HOBPresetDataInterface::EditorCopy(int32_t itemId, int32_t tableId, const char* name,
                                                   int32_t partCode) {
  HCustomObTable* table = GetCustomObTableList().Create(itemId, tableId, name);
  HObTableQuery query;
  query.itemId = itemId;
  query.tableId = tableId;
  query.kind = partCode;
  SendTo(kGACalculatorId, GA_MAIL_COPY_TABLE, 0, reinterpret_cast<intptr_t>(&query));
  if (query.table) {
    // The id goes into the header before the copy, so the copied header carries the id the editor
    // asked for.
    query.table->header.tableId = tableId;
    table->isNew = 0;
    CopyObTableInto(*query.table, *table);
  }
  return table;
}

// The dynamic type picks the part to fill, and the other part keeps its contents. A table of
// neither type changes nothing.
void CopyObTableInto(const HObTable& table, HCustomObTable& out) {
  if (auto* ga = dynamic_cast<const HGATable*>(&table)) {
    out.gaHeader = ga->header;
    out.gaRows = ga->GetRows();
  } else if (auto* fg = dynamic_cast<const HFGTable*>(&table)) {
    out.fgHeader = fg->header;
    out.fgRows = fg->GetRows();
  }
}

void HOBPresetDataInterface::ForEachUserAuthor(int32_t mail,
                                               const std::function<void(int32_t, int32_t, const std::string&)>& visit) {
  // Depends on the item count, so CountItems has to run before a load that comes through here.
  for (int32_t i = 0; i < GetItemCount(); ++i) {
    const int32_t item = m_block.items[i].item;
    if (item <= 0) continue;
    HObTableList list;
    AskAuthors(mail, item, list);
    for (int32_t k = 0; k < list.count; ++k) {
      const auto& e = list.entries[k];
      // The name may fill its whole array without a terminator, hence the bounded length.
      if (IsCustomObTableId(e.tableId)) visit(item, e.tableId, std::string(e.name, strnlen(e.name, sizeof e.name)));
    }
  }
}

void HOBPresetDataInterface::LoadCustomTables(int32_t mail, int32_t partCode) {
  m_tables.clear();
  ForEachUserAuthor(mail, [&](int32_t item, int32_t id, const std::string& name) {
    // Checked before EditorCopy, since each call of that adds a table to the process-wide list.
    if (FindCustomTable(item, id)) return;
    // An author the calculator names without rows (the fetal weight's
    // "none") is no table: kept, Apply would store it as an empty one.
    HCustomObTable* copy = EditorCopy(item, id, name.c_str(), partCode);
    if (copy->HasGA() || copy->HasFG()) m_tables.push_back(copy);
  });
}

void HOBPresetDataInterface::LoadCalculatorFormulas(int32_t mail, int32_t kind) {
  ClearFormulas();
  ForEachUserAuthor(mail, [&](int32_t item, int32_t id, const std::string&) {
    // Held by a unique_ptr so that the early return below frees the record; release passes it to
    // m_formulas only once it is accepted.
    auto f = std::make_unique<HCustomObFormulaInfo>();
    f->kind = kind;
    f->itemId = item;
    f->formulaId = id;
    SendTo(kGACalculatorId, GA_MAIL_FILL_FORMULA, 0, reinterpret_cast<intptr_t>(f.get()));
    // A name still empty after the mail means the calculator supplied no formula. The duplicate
    // check uses the ids in the record as they stand after filling.
    if (strnlen(f->name, sizeof f->name) == 0 || FindCustomFormula(f->itemId, f->formulaId)) return;
    f->isNew = 0;
    m_formulas.push_back(f.release());
  });
}

void HOBPresetDataInterface::LoadFormulas(int32_t kind) {
  ClearFormulas();
  // Here the kind travels as the data and the reply is the address of the page's own vector. Null
  // means nothing is staged, which leaves the list empty.
  auto* staged = reinterpret_cast<const std::vector<HCustomObFormulaInfo>*>(
      SendPage(OB_STAGE_MAIL_GET_FORMULAS, 0, static_cast<intptr_t>(kind)));
  if (!staged) return;
  for (const HCustomObFormulaInfo& f : *staged) {
    // Copied because ClearFormulas deletes what m_formulas holds, and the staged records belong to
    // the page.
    auto* copy = new HCustomObFormulaInfo(f);
    copy->isNew = 0;
    m_formulas.push_back(copy);
  }
}

// The order matters: the block must be complete before the items are counted, and the count must
// be set before LoadCustomTables walks the items.
void HOBPresetDataInterface::LoadTablesAndFormulas(int32_t tableMail, int32_t partCode, int32_t kind) {
  m_tables.clear();
  SendPage(OB_STAGE_MAIL_GET_BLOCK, static_cast<uint16_t>(kind), reinterpret_cast<intptr_t>(&m_block));
  const bool staged =
      SendPage(OB_STAGE_MAIL_GET_TABLES, static_cast<uint16_t>(m_kindCode), reinterpret_cast<intptr_t>(&m_tables)) !=
      0;
  // The store is read only for a block not yet loaded; otherwise it would overwrite the defaults
  // staged on the page.
  if (!m_block.itemsLoaded && GetMeasPresetInfoAccessorHolder().Has()) {
    HMeasPresetInfoAccessor* a = GetMeasPresetInfoAccessorHolder().Get();
    if (kind == OB_KIND_GA)
      a->GetObGAFormulaList(m_block.items);
    else
      a->GetObFGFormulaList(m_block.items);
  }
  m_block.itemsLoaded = 1;
  CountItems();
  if (!staged) LoadCustomTables(tableMail, partCode);
  LoadFormulas(kind);
  RebuildAddMenu();
}

void HOBPresetDataInterface::CountItems() {
  // The store's list ends at its first empty entry.
  int32_t n = 0;
  while (n < kObItemEntries && m_block.items[n].item > 0) ++n;
  // Items 5, 7, 0, 9 give a count of 2, so FindItem and the loads never reach the 9.
  SetItemCount(n);
}

void HOBPresetDataInterface::SetDefaultAuthor(int32_t itemId, int32_t authorId) {
  HObItemAuthor* e = FindItem(itemId);
  if (!e) return;
  // Two flags are needed: m_defaultsChanged makes Commit send the block, m_modified makes it tell
  // the page that something changed.
  e->formula = static_cast<int16_t>(authorId);
  m_defaultsChanged = true;
  m_modified = true;
}

void HOBPresetDataInterface::AssignDefaultAuthor(int32_t itemId, int32_t authorId) {
  HObItemAuthor* e = FindItem(itemId);
  if (!e || e->formula != kNoObFormula) return;
  e->formula = static_cast<int16_t>(authorId);
  m_defaultsChanged = true;
  m_modified = true;
}

void HOBPresetDataInterface::RebuildAddMenu() {
  std::map<HADD_UI_DESC_ENUM, std::string> menu;
  // Built in a fresh map and swapped in, so keys of an earlier menu don't linger.
  FillAddMenu(menu);
  m_addMenu.swap(menu);
}

void HOBPresetDataInterface::GetColumnLayout(int32_t width, int32_t* widths, int32_t& count, std::string*) {
  // Two widths are written although the count is 1, so the caller's array needs room for both.
  count = 1;
  widths[0] = 0;
  widths[1] = width;
}

HCustomObTable* HOBPresetDataInterface::FindCustomTable(int32_t itemId, int32_t tableId) const {
  for (HCustomObTable* t : m_tables)
    if (t->itemId == itemId && t->tableId == tableId) return t;
  return nullptr;
}

HCustomObFormulaInfo* HOBPresetDataInterface::FindCustomFormula(int32_t itemId, int32_t formulaId) const {
  for (HCustomObFormulaInfo* f : m_formulas)
    if (f->itemId == itemId && f->formulaId == formulaId) return f;
  return nullptr;
}

void HOBPresetDataInterface::AddCustomTable(HCustomObTable* table) {
  // A table refused as a duplicate isn't freed here; the process-wide list still owns it.
  if (table && !FindCustomTable(table->itemId, table->tableId)) m_tables.push_back(table);
}

bool HOBPresetDataInterface::AddFormula(HCustomObFormulaInfo* formula) {
  if (!formula) return false;
  if (FindCustomFormula(formula->itemId, formula->formulaId)) {
    delete formula;
    return false;
  }
  m_formulas.push_back(formula);
  return true;
}

bool HOBPresetDataInterface::AddCustomFormula(HCustomObFormulaInfo* formula) {
  // Read before AddFormula, which deletes the formula when it refuses it.
  const bool unregistered = formula && formula->formulaId == kNoObAuthorId;
  if (!AddFormula(formula)) return false;
  // A formula without an author id yet is the one the OB page opens next;
  // the item's one already open keeps its place (the new one was dropped).
  if (unregistered) NotifyFormulaAdded(formula);
  return true;
}

void HOBPresetDataInterface::RemoveCustomTable(int32_t tableId) {
  // Recorded before the search, so Commit reports the id even if no table in the list carries it.
  m_deletedIds.push_back(tableId);
  for (auto it = m_tables.begin(); it != m_tables.end(); ++it) {
    if ((*it)->tableId == tableId) {
      m_tables.erase(it);
      --m_listCount;
      return;
    }
  }
}

void HOBPresetDataInterface::DetachCustomTable(const HCustomObTable* table) {
  m_tables.erase(std::remove(m_tables.begin(), m_tables.end(), table), m_tables.end());
}

void HOBPresetDataInterface::RemoveCustomFormula(int32_t formulaId) {
  for (auto it = m_formulas.begin(); it != m_formulas.end(); ++it) {
    if ((*it)->formulaId == formulaId) {
      delete *it;
      m_formulas.erase(it);
      return;
    }
  }
}

bool HOBPresetDataInterface::HasFormulaId(int32_t formulaId) const {
  for (const HCustomObFormulaInfo* f : m_formulas)
    if (f->formulaId == formulaId) return true;
  return false;
}

HObItemAuthor* HOBPresetDataInterface::FindItem(int32_t itemId) {
  for (int32_t i = 0; i < std::min(GetItemCount(), kObItemEntries); ++i)
    if (m_block.items[i].item == itemId) return &m_block.items[i];
  return nullptr;
}

HObItemAuthor* HOBPresetDataInterface::GetItemEntry(int32_t index) {
  // Bounded by the array and not by the item count, so an entry past the last item can be returned
  // empty.
  return index >= 0 && index < kObItemEntries ? &m_block.items[index] : nullptr;
}

bool HOBPresetDataInterface::IsDefaultAuthor(int32_t itemId, int32_t authorId) {
  HObItemAuthor* e = FindItem(itemId);
  return e && e->formula == authorId;
}

void HOBPresetDataInterface::ListCustomTables(std::vector<HObAuthorDesc>& list, int32_t itemId) {
  for (const HCustomObTable* t : m_tables) {
    if (t->itemId != itemId) continue;
    list.push_back({t->tableId, std::string(t->name, strnlen(t->name, sizeof t->name))});
    ++m_listCount;
  }
}

void HOBPresetDataInterface::ListCustomFormulas(std::vector<HObAuthorDesc>& list, int32_t itemId) {
  for (const HCustomObFormulaInfo* f : m_formulas) {
    if (f->itemId != itemId) continue;
    list.push_back({f->formulaId, std::string(f->name, strnlen(f->name, sizeof f->name))});
    ++m_listCount;
  }
}

void HOBPresetDataInterface::FillAuthorList(std::vector<HObAuthorDesc>& list, int32_t itemId) {
  const size_t before = list.size();
  ListBuiltInAuthors(list, itemId);
  ListCustomTables(list, itemId);
  ListCustomFormulas(list, itemId);
  // The listers each change m_listCount on their way; the difference replaces that with what was
  // appended here. A list that came with 2 names and ends with 9 gives 7.
  m_listCount = static_cast<int32_t>(list.size() - before);
}

bool HOBPresetDataInterface::IsBuiltInAuthor(int32_t itemId, int32_t authorId) {
  std::vector<HObAuthorDesc> scratch;
  // Listing also rewrites m_listCount, so after this call GetListCount tells the number of
  // built-in authors.
  ListBuiltInAuthors(scratch, itemId);
  for (const auto& a : scratch)
    if (a.id == authorId) return true;
  return false;
}

bool HOBPresetDataInterface::IsBuiltInTable(int32_t itemId, int32_t tableId) {
  // A user id is settled by the first test, which saves asking for the built-in list.
  return !IsCustomObTableId(tableId) && IsBuiltInAuthor(itemId, tableId);
}

void HOBPresetDataInterface::RepairDefaultAuthor(int32_t itemId, int32_t authorId) {
  HObItemAuthor* e = FindItem(itemId);
  if (!e) return;
  std::vector<HObAuthorDesc> all;
  FillAuthorList(all, itemId);
  for (const auto& a : all)
    if (a.id == authorId) return;
  // Built-in authors are listed first, so the fallback is a built-in one whenever the item has
  // any.
  if (!all.empty()) e->formula = static_cast<int16_t>(all.front().id);
}

const char* HOBPresetDataInterface::GetDialogText(HADD_UI_DESC_ENUM key) const {
  auto it = m_addMenu.find(key);
  // The text belongs to m_addMenu: the pointer is good only until the next RebuildAddMenu.
  return it == m_addMenu.end() ? nullptr : it->second.c_str();
}

void ListCalculatorTables(int32_t mail, int32_t itemId, int32_t kindCode, std::vector<HObAuthorDesc>& list,
                          int32_t& count) {
  HObTableList authors;
  authors.itemId = itemId;
  SendTo(kGACalculatorId, mail, 0, reinterpret_cast<intptr_t>(&authors));
  count = 0;
  const int32_t n = std::clamp(authors.count, 0, HObTableList::kMaxEntries);
  for (int32_t k = 0; k < n; ++k) {
    const auto& e = authors.entries[k];
    if (IsCustomObTableId(e.tableId)) continue;
    HObTableQuery query;
    query.itemId = itemId;
    query.tableId = e.tableId;
    query.kind = kindCode;
    // One query per author, just to learn whether it has rows. The entry is kept if it has a table
    // or at least a name.
    SendTo(kGACalculatorId, GA_MAIL_COPY_TABLE, 0, reinterpret_cast<intptr_t>(&query));
    // A built-in author without rows is a formula the calculator names.
    if (!query.table && e.name[0] == 0) continue;
    list.push_back({e.tableId, std::string(e.name, strnlen(e.name, sizeof e.name))});
    ++count;
  }
}

// --- GA and FG ---

const HObTableKindTraits kObGATableTraits = {OB_KIND_GA,
                                             GA_MAIL_LIST_GA_TABLES,
                                             1,
                                             OB_STAGE_MAIL_GA_TABLE_ADDED,
                                             OB_STAGE_MAIL_GA_FORMULA_ADDED,
                                             0,
                                             {"Add New OB GA Table", "Create an Empty OB GA Table",
                                              "Add an OB GA Formula", "Import an OB GA Table or Formula",
                                              "Copy an Existing OB GA Table or Formula", "OB GA Table"}};
// The values follow the field order of HObTableKindTraits, and the position of each text is its
// key in the add menu. Interfaces keep a reference to this record, so it has to outlive them.
const HObTableKindTraits kObFGTableTraits = {OB_KIND_FG,
                                             GA_MAIL_LIST_GROWTH_TABLES,
                                             0,
                                             OB_STAGE_MAIL_FG_TABLE_ADDED,
                                             OB_STAGE_MAIL_FG_FORMULA_ADDED,
                                             1,
                                             {"Add New OB FG Table", "Create an Empty OB FG Table",
                                              "Add an OB FG Formula", "Import an OB FG Table or Formula",
                                              "Copy an Existing OB FG Table or Formula", "OB FG Table"}};

// The additions are told posted: the configuration page forwards them to
// its own GA or growth page.
void HObTableMeasItemDataInterface::NotifyTableAdded(HCustomObTable* table) {
  HObject sender;
  sender.PostMail(kConfigPageId, m_traits.tableAddedMail, 0, reinterpret_cast<intptr_t>(table));
}
void HObTableMeasItemDataInterface::NotifyFormulaAdded(HCustomObFormulaInfo* formula) {
  HObject sender;
  // The mail is delivered later and carries the bare pointer, so the formula should stay in
  // m_formulas until the page has taken it.
  sender.PostMail(kConfigPageId, m_traits.formulaAddedMail, 0, reinterpret_cast<intptr_t>(formula));
}
void HObTableMeasItemDataInterface::Load() {
  LoadTablesAndFormulas(m_traits.tableListMail, m_traits.partCode, m_traits.kindCode);
}
HCustomObTable* HObTableMeasItemDataInterface::CopyBuiltInTable(int32_t itemId, int32_t tableId, const char* name) {
  // Null for a user's id, so callers must check the result.
  return IsCustomObTableId(tableId) ? nullptr : EditorCopy(itemId, tableId, name, m_traits.partCode);
}
void HObTableMeasItemDataInterface::ListBuiltInAuthors(std::vector<HObAuthorDesc>& list, int32_t itemId) {
  ListCalculatorTables(m_traits.tableListMail, itemId, m_kindCode, list, m_listCount);
}
void HObTableMeasItemDataInterface::FillAddMenu(std::map<HADD_UI_DESC_ENUM, std::string>& menu) {
  for (int32_t k = 0; k < 6; ++k) menu[k] = Translate(m_traits.addMenu[k]);
}

// --- FW ---

void HFWMeasItemDataInterface::Load() {
  // Drops the tables the base constructor fetched, as this kind has none to edit.
  m_tables.clear();
  SendPage(OB_STAGE_MAIL_GET_BLOCK, static_cast<uint16_t>(OB_KIND_FW), reinterpret_cast<intptr_t>(&m_block));
  if (!m_block.itemsLoaded && GetMeasPresetInfoAccessorHolder().Has())
    GetMeasPresetInfoAccessorHolder().Get()->GetObFWFormulaList(m_block.items);
  m_block.itemsLoaded = 1;
  CountItems();
}

// The item id is ignored: every weight item is offered the same authors.
void HFWMeasItemDataInterface::ListBuiltInAuthors(std::vector<HObAuthorDesc>& list, int32_t) {
  m_listCount = 0;
  // Each formula is shown with the measurements it takes.
  for (const HObAuthorTable::Author& a : GetObAuthorTable().Authors()) {
    list.push_back({a.author, a.name ? GetEfwAuthorDisplayName(a.name) : ""});
    ++m_listCount;
  }
}

void HFWMeasItemDataInterface::GetColumnLayout(int32_t width, int32_t* widths, int32_t& count, std::string* titles) {
  count = 2;
  widths[0] = 120;
  widths[1] = width - 55;
  if (titles) {
    titles[0] = Translate("Display");
    titles[1] = Translate("Item Name");
  }
}

void HFWMeasItemDataInterface::SetHiddenItems(std::vector<int32_t> itemIds) {
  for (int32_t i = 0; i < GetItemCount(); ++i) {
    HObItemAuthor& e = m_block.items[i];
    const uint8_t shown = std::find(itemIds.begin(), itemIds.end(), e.item) == itemIds.end() ? 1 : 0;
    // Compared before the assignment, so an unchanged choice doesn't make Commit send the block.
    // With items 3, 5, 7 and only 5 hidden, the entries become 1, 0, 1.
    if (e.enabled != shown) m_defaultsChanged = true;
    e.enabled = shown;
  }
}
