/*
 * Answers gestational ages from measured sizes, and expected sizes at an age, out of the user's OB
 * tables and the built-in formulas. Mails arrive in HGACalculator::OnMail, which casts the data
 * field to the record its mail id calls for and hands it to HObTableStore; the store's lookups
 * write their answers back into that record. GA and growth tables sit in separate lists, and a
 * third array notes which user table ids are taken. An age lookup tries the user's GA table first
 * and evaluates a formula only when no such table belongs to the item.
 */
#include "zivudid/component/measure/model/HGACalculator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "src/kernel/HFormulaCalculator.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/model/HObFormulaMails.h"
#include "zivudid/component/measure/model/HObAuthors.h"
#include "zivudid/component/measure/model/HObMeasStudyDef.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/HUnits.h"

namespace {
HMeasPatientQuestion g_question = nullptr;
// The table whose value is the combined item's own number, taken as it is.
constexpr int32_t kUnconvertedTable = 10077;
}  // namespace

HGACalculatorHolder& GetGACalculatorHolder() {
  // Built on the first call, so the holder exists even for a caller that runs during static
  // initialisation.
  static HGACalculatorHolder holder;
  return holder;
}
HGACalculator* GetGACalculator() { return GetGACalculatorHolder().GetCalculator(); }
void SetGACalculator(HGACalculator* calculator) { GetGACalculatorHolder().SetCalculator(calculator); }
void SetMeasPatientQuestion(HMeasPatientQuestion question) { g_question = question; }

void HObTableStore::LoadBuiltinFormulas() {
  const auto& rows = BuiltinGAFormulas();
  // The insert may move the rows already held, so a pointer from FindFormula must not be kept
  // across a load.
  m_formulas.insert(m_formulas.end(), rows.begin(), rows.end());
  m_loaded = true;
}

const HGAFormulaRow* HObTableStore::FindFormula(int32_t tableId) const {
  for (const HGAFormulaRow& r : m_formulas)
    if (r.tableId == tableId) return &r;
  return nullptr;
}

HObTableStore::IdRecord* HObTableStore::Record(int32_t tableId) {
  // Ids map to slots by offset: 72 is slot 0 and 10071 is slot 9999. Built-in ids such as 10073
  // fall outside and get null, so MarkId and Remove touch no slot for them.
  const int32_t n = tableId - kFirstUserObTableId;
  return n >= 0 && n < kUserObTableIds ? &m_ids[static_cast<size_t>(n)] : nullptr;
}

bool HObTableStore::IsIdUsed(int32_t tableId) const {
  const int32_t n = tableId - kFirstUserObTableId;
  return n >= 0 && n < kUserObTableIds && m_ids[static_cast<size_t>(n)].used;
}

void HObTableStore::MarkId(int32_t tableId, int32_t itemId) {
  // The first mark wins: an id already in use keeps its item until Remove or ClearTables resets
  // the slot.
  if (IdRecord* r = Record(tableId); r && !r->used) *r = {true, itemId};
}

// Reports an id without reserving it: two calls in a row give the same answer until Register or
// MarkId takes the id. With 72 and 73 in use the answer is 74.
int32_t HObTableStore::FirstUnusedId() const {
  for (int32_t n = 0; n < kUserObTableIds; ++n)
    if (!m_ids[static_cast<size_t>(n)].used) return n + kFirstUserObTableId;
  return -1;
}

void HObTableStore::Register(const HCustomObTable& table) {
  HObTableEntry entry(table);
  if (entry.HasGaTable()) {
    entry.RemoveTable(OB_TABLE_GROWTH);
    m_gaEntries.push_back(std::move(entry));
  } else if (entry.HasGrowthTable()) {
    m_growthEntries.push_back(std::move(entry));
  } else {
    // A table with neither part is not stored and its id must stay free, so this return comes
    // before MarkId.
    return;
  }
  MarkId(table.tableId, table.itemId);
}

void HObTableStore::Remove(const HObTablePartRemoval& removal) {
  std::vector<HObTableEntry>* list = removal.part == OB_TABLE_GA       ? &m_gaEntries
                                     : removal.part == OB_TABLE_GROWTH ? &m_growthEntries
                                                                       : nullptr;
  // A part other than GA or growth changes nothing, not even the mark of the id.
  if (!list) return;
  std::erase_if(*list, [&](const HObTableEntry& e) { return e.tableId == removal.tableId; });
  if (IdRecord* r = Record(removal.tableId)) *r = {};
}

bool HObTableStore::Change(const HCustomObTable& table) {
  // The new content decides which list is searched; an entry filed in the other list is neither
  // found nor moved.
  std::vector<HObTableEntry>& list = table.HasGA() ? m_gaEntries : m_growthEntries;
  for (HObTableEntry& e : list) {
    if (e.tableId != table.tableId) continue;
    // The first entry with the id settles the matter: a table of another item is not overwritten,
    // and the search does not go on.
    if (e.itemId != table.itemId) return false;
    e = HObTableEntry(table);
    return true;
  }
  return false;
}

void HObTableStore::ClearTables() {
  m_gaEntries.clear();
  m_growthEntries.clear();
  // This also frees ids that GA_MAIL_MARK_TABLE_ID marked without an entry. Built-in and user
  // formulas stay.
  std::fill(m_ids.begin(), m_ids.end(), IdRecord{});
}

const HObTableEntry* HObTableStore::FindGaEntry(int32_t tableId) const {
  for (const HObTableEntry& e : m_gaEntries)
    if (e.tableId == tableId) return &e;
  return nullptr;
}

const HObTableEntry* HObTableStore::FindGrowthEntry(int32_t tableId) const {
  for (const HObTableEntry& e : m_growthEntries)
    if (e.tableId == tableId) return &e;
  return nullptr;
}

bool HObTableStore::HasTable(int32_t tableId, int32_t kind) const {
  // The mail's kind counts 0 for GA tables and 1 for growth tables.
  const int32_t tableKind = kind == 0 ? OB_TABLE_GA : kind == 1 ? OB_TABLE_GROWTH : OB_TABLE_NONE;
  for (const auto* list : {&m_gaEntries, &m_growthEntries})
    for (const HObTableEntry& e : *list)
      if (e.tableId == tableId && e.GetTable(tableKind)) return true;
  // A built-in formula id counts as present whatever kind was asked for.
  return FindFormula(tableId) != nullptr;
}

bool HObTableStore::SizeAtGa(HObSizeAtGaRequest& r) const {
  // The answers for an unknown size are written first, because the early returns below leave them
  // in place.
  r.value = -1;
  r.unit = 13000;
  if (r.tableId == kNoObTable) return false;
  const HObTableEntry* entry = FindGrowthEntry(r.tableId);
  if (!entry) return false;
  if (const HObTable* t = entry->GetTable(OB_TABLE_GROWTH)) {
    r.unit = t->header.valueUnit;
    // Both end rows count as inside the table, and nothing is extrapolated. With rows from day 30
    // to day 60, a request for day 70 still returns true and the table's unit, but the value stays
    // -1, so callers must test the value as well.
    if (r.gaDays >= t->GetGa(0) && r.gaDays <= t->GetGa(t->RowCount() - 1))
      r.value = t->FindValueAtGa(r.gaDays, 0, t->RowCount() - 1);
  }
  return true;
}

bool HObTableStore::FillCurve(HObCurveData& curve) const {
  const HObTableEntry* entry = FindGrowthEntry(curve.tableId);
  if (!entry) return false;
  if (const HObTable* t = entry->GetTable(OB_TABLE_GROWTH)) t->FillCurve(curve);
  // True means that the entry exists, as in SizeAtGa; without a growth table in it the curve is
  // left as it came.
  return true;
}

void HObTableStore::CopyTable(HObTableQuery& q) const {
  // Drops the previous copy first, so a query that finds nothing ends with a null table instead of
  // an old one.
  q.table.reset();
  if (q.kind == OB_TABLE_GA) {
    if (const HObTableEntry* e = FindGaEntry(q.tableId); e && e->HasGaTable() && e->GetTable(OB_TABLE_GA))
      q.table = e->GetTable(OB_TABLE_GA)->Copy();
  } else if (q.kind == OB_TABLE_GROWTH) {
    if (const HObTableEntry* e = FindGrowthEntry(q.tableId); e && e->GetTable(OB_TABLE_GROWTH))
      q.table = e->GetTable(OB_TABLE_GROWTH)->Copy();
  }
}

namespace {
void AppendEntries(const std::vector<HObTableEntry>& entries, HObTableList& list) {
  for (const HObTableEntry& e : entries) {
    // The list holds a fixed array of 20 entries; matching tables beyond that are left out.
    if (list.count >= HObTableList::kMaxEntries) return;
    if (e.itemId != list.itemId) continue;
    HObTableList::Entry& out = list.entries[list.count++];
    out.tableId = e.tableId;
    std::snprintf(out.name, sizeof out.name, "%s", e.GetName());
  }
}
}  // namespace

void HObTableStore::ListGaTables(HObTableList& list) const {
  list.count = 0;
  // The pool is searched by the current item number, while list.itemId and the entries use the old
  // one, so the number is converted for this call alone.
  if (const HBaseMeasItemDefEx* def = HMeasPoolDefEx::GetInstance()->FindItemDef(ConvertToNewMeasId(list.itemId))) {
    // Slot 0 goes to the built-in table whenever the pool knows the item. If the item has none,
    // the slot holds kNoObTable and an empty name, and 19 slots remain for user tables either way.
    list.entries[0].tableId = FindObSpeciesTable(def->GetIdText());
    // The species' own formula, named for the OB page's author list.
    std::snprintf(list.entries[0].name, sizeof list.entries[0].name, "%s",
                  list.entries[0].tableId == kNoObTable ? "" : Translate("Built-in"));
    list.count = 1;
  }
  AppendEntries(m_gaEntries, list);
}

void HObTableStore::ListGrowthTables(HObTableList& list) const {
  list.count = 0;
  AppendEntries(m_growthEntries, list);
}

HGACalculator::HGACalculator(HObject* parent, int32_t id) : HObject(parent, id) {
  // Takes the global place only when it is empty, so a second calculator does not displace the
  // first.
  if (!GetGACalculator()) SetGACalculator(this);
}
HGACalculator::~HGACalculator() {
  // The comparison keeps the end of a second calculator from uninstalling the first.
  if (GetGACalculator() == this) SetGACalculator(nullptr);
}

bool LookUpGaInStore(const HObTableStore& store, HObGaRequest& r, bool useGaTables) {
  r.patientFlag = useGaTables ? 1 : 0;
  r.gaDays = -1;
  r.sd = 0;
  if (r.tableId == kNoObTable || (!store.GaEntryCount() && !store.HasFormulaItems())) return false;
  // A user GA table of the item answers alone, even when the part asked
  // for is missing (no age then).
  if (const HObTableEntry* e = store.FindGaEntry(r.tableId); e && ConvertToNewMeasId(e->itemId) == r.itemId) {
    if (const HObTable* t = e->GetTable(useGaTables ? OB_TABLE_GA : OB_TABLE_GROWTH)) {
      bool hasSd = false;
      t->LookUpGa(r.value, r.unit, r.gaDays, r.sd, hasSd);
      r.hasSd = hasSd ? 1 : 0;
    }
    return true;
  }
  if (!store.HasFormulaItems()) return false;
  const HGAFormulaRow* row = store.FindFormula(r.tableId);
  if (!row) {
    // An unknown table id ends with 0 days where the other failures leave -1, so callers should go
    // by the returned false.
    r.gaDays = 0;
    return false;
  }
  // Formulas expect M in the unit of their row. Table 10077 takes the number unconverted: 12 with
  // M+30 gives 42 days.
  const float m = r.tableId == kUnconvertedTable ? r.value : ConvertUnit(r.unit, r.value, row->unit);
  HVarTable vars;
  vars.SetValue("M", m);
  HCalculator calc;
  // Rounds to the nearest day, halves upward: M = 2.5 in table 10073 gives 3*2.5+27 = 34.5, and
  // adding 0.5 before the floor makes it 35.
  const double ga = std::floor(static_cast<double>(calc.Evaluate(row->formula, vars)) + 0.5);
  // The calculator's no-value marker, a failed logarithm or an age beyond
  // what the 16-bit field holds is no age.
  if (!std::isfinite(ga) || ga < -32768.0 || ga > 32767.0) return false;
  // The cast is defined only because the range was tested on the double beforehand; keep that
  // order.
  r.gaDays = static_cast<int16_t>(ga);
  return true;
}

void HObTableStore::ListFormulas(int32_t kind, HObTableList& list, bool append) const {
  if (!append) list.count = 0;
  // When appending, the count comes from the caller and serves as an index below, so it is forced
  // into 0 to 20 first.
  list.count = std::clamp<int32_t>(list.count, 0, HObTableList::kMaxEntries);
  for (const HCustomObFormulaInfo& f : m_userFormulas) {
    if (list.count >= HObTableList::kMaxEntries) break;
    if (f.kind != kind || f.itemId != list.itemId) continue;
    HObTableList::Entry& e = list.entries[list.count++];
    e.tableId = f.formulaId;
    std::memset(e.name, 0, sizeof e.name);
    // strnlen bounds the read in case a stored name fills its array without a null. The cleared
    // buffer and the limit of 23 bytes keep the copy terminated.
    std::memcpy(e.name, f.name, std::min(strnlen(f.name, sizeof f.name), sizeof e.name - 1));
  }
}

bool HObTableStore::FillFormula(HCustomObFormulaInfo& query) const {
  for (const HCustomObFormulaInfo& f : m_userFormulas)
    if (f.kind == query.kind && f.itemId == query.itemId && f.formulaId == query.formulaId) {
      query = f;
      return true;
    }
  return false;
}

const HObTableStore& BuiltinObTableStore() {
  // Being const, it keeps just the built-in formulas its constructor loads and takes in no user
  // tables.
  static const HObTableStore store;
  return store;
}

// The question is put at each lookup, so a changed answer takes effect with the next request.
bool HGACalculator::LookUpRowGa(HObGaRequest& r) { return LookUpGaInStore(m_store, r, g_question ? g_question() : true); }

// Branches that read a record from data skip a null one and leave the result as it came.
// GA_MAIL_HAS_TABLE and GA_MAIL_MARK_TABLE_ID carry a plain number there, so zero is not filtered
// out.
void HGACalculator::OnMail(HMessage& record) {
  switch (record.mailId) {
    case GA_MAIL_REGISTER_TABLE:
      if (auto* t = reinterpret_cast<const HCustomObTable*>(record.data)) m_store.Register(*t);
      break;
    case GA_MAIL_REMOVE_TABLE:
      if (auto* r = reinterpret_cast<const HObTablePartRemoval*>(record.data)) m_store.Remove(*r);
      break;
    case GA_MAIL_CHANGE_TABLE:
      if (auto* t = reinterpret_cast<const HCustomObTable*>(record.data)) record.result = m_store.Change(*t) ? 1 : 0;
      break;
    case GA_MAIL_DROP_TABLES: m_store.ClearTables(); break;
    case GA_MAIL_LOAD_FORMULAS:
      if (record.data) break;
      m_store.LoadBuiltinFormulas();
      // The user formulas come from the OB table store, which announces a
      // change of them with this mail.
      if (auto* stored = reinterpret_cast<const std::vector<HCustomObFormulaInfo>*>(
              SendMail(OB_TABLE_STORE_ID, OB_MAIL_GET_FORMULAS, 0, 0)))
        m_store.SetUserFormulas(*stored);
      break;
    case GA_MAIL_DROP_FORMULAS: m_store.ClearUserFormulas(); break;
    // Hands out the address of the store's own vector, not a copy. Loading or dropping formulas
    // changes what the receiver sees, and the pointer is valid only as long as the calculator
    // lives.
    case GA_MAIL_USER_FORMULAS: record.result = reinterpret_cast<intptr_t>(&m_store.UserFormulas()); break;
    case GA_MAIL_FILL_FORMULA:
      if (auto* f = reinterpret_cast<HCustomObFormulaInfo*>(record.data)) record.result = m_store.FillFormula(*f) ? 1 : 0;
      break;
    case OB_FORMULA_MAIL_GA_ALLOWED_MORE:
    case OB_FORMULA_MAIL_FG_ALLOWED_MORE:
      if (auto* l = reinterpret_cast<HObTableList*>(record.data))
        m_store.ListFormulas(record.mailId == OB_FORMULA_MAIL_GA_ALLOWED_MORE ? 1 : 0, *l, record.param != 0);
      break;
    case GA_MAIL_FILL_CURVE:
      if (auto* c = reinterpret_cast<HObCurveData*>(record.data)) record.result = m_store.FillCurve(*c) ? 1 : 0;
      break;
    case GA_MAIL_HAS_TABLE:
      record.result = m_store.HasTable(static_cast<int32_t>(record.data), record.param) ? 1 : 0;
      break;
    case GA_MAIL_FREE_TABLE_ID: record.result = m_store.FirstUnusedId(); break;
    case GA_MAIL_COPY_TABLE:
      if (auto* q = reinterpret_cast<HObTableQuery*>(record.data)) m_store.CopyTable(*q);
      break;
    case GA_MAIL_LIST_GA_TABLES:
      if (auto* l = reinterpret_cast<HObTableList*>(record.data)) m_store.ListGaTables(*l);
      break;
    case GA_MAIL_LIST_GROWTH_TABLES:
      if (auto* l = reinterpret_cast<HObTableList*>(record.data)) m_store.ListGrowthTables(*l);
      break;
    case GA_MAIL_SIZE_AT_GA:
      if (auto* r = reinterpret_cast<HObSizeAtGaRequest*>(record.data)) record.result = m_store.SizeAtGa(*r) ? 1 : 0;
      break;
    case GA_MAIL_MARK_TABLE_ID:
      // Here the parameter is the table id and data the item, the reverse of GA_MAIL_HAS_TABLE,
      // where data is the table id.
      m_store.MarkId(static_cast<int32_t>(record.param), static_cast<int32_t>(record.data));
      break;
    case GA_MAIL_GA_FROM_SIZE:
      if (auto* r = reinterpret_cast<HObGaRequest*>(record.data)) record.result = LookUpRowGa(*r) ? 1 : 0;
      break;
    default: HObject::OnMail(record); break;
  }
}
