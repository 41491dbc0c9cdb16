/*
 * Implements the definitions that the pool and the manager hold: items, formulas, operations,
 * composites, studies and packages. Catalogue-backed classes read their texts through a pointer to
 * their row, while custom items, operations, studies and packages report their id to the generator
 * and leave the id-name map when destroyed. Operations and studies refer to others by id and look
 * them up at each use, so a removed target shows as null. A composite keeps its sub-operations as
 * an id list, addressed by raw index or by position among the available ones.
 */
#include "zivudid/component/measure/model/HMeasDefs.h"

#include <algorithm>
#include <cstring>

#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {
HMeasPoolDefEx& Pool() { return *HMeasPoolDefEx::GetInstance(); }
HMeasIdGenerator& Ids() { return *HMeasGlobalIdGenerator::GetInstance(); }
}  // namespace

// -1 stands for absent, so a property stored as -1 cannot be told from a missing one;
// HasIntMapValue and CopyProperties rely on that.
int32_t GetIntMapValue(const HMeasPropMap& map, int32_t key) {
  auto it = map.find(key);
  return it == map.end() ? -1 : it->second;
}
bool HasIntMapValue(const HMeasPropMap& map, int32_t key) { return GetIntMapValue(map, key) != -1; }
void SetIntMapValue(HMeasPropMap& map, int32_t key, int32_t value) { map[key] = value; }

// A star is added only when missing: "Ab" is stored as "Ab*", and "Ab*" stays as it is, so Clone
// can pass a stored name in again. Null or empty text is refused and the old name stays.
bool SetUserName(std::string& name, const char* text) {
  if (!text || !*text) return false;
  name = text;
  if (name.back() != '*') name += '*';
  return true;
}

// ------------------------------------------------------------ items

const char* HBaseMeasItemDefEx::GetIdText() const {
  if (m_idTextCache.empty()) m_idTextCache = std::to_string(GetId());
  return m_idTextCache.c_str();
}

// The ids are gathered in a separate set first, so the additions cannot disturb the walk even when
// other is this object.
void HMeasKeyedDef::AddPackageIdsOf(const HMeasKeyedDef& other) {
  std::set<int32_t> ids;
  other.GetPackageIds(ids);
  for (int32_t id : ids) AddPackageId(id);
}

// Setting the package property also makes the definition a member of that package. A negative
// value, the mark for absent, adds no membership. RemoveProperty withdraws the membership again.
void HMeasKeyedDef::SetProperty(int32_t key, int32_t value) {
  SetIntMapValue(m_properties, key, value);
  if (key == MEAS_PROP_PACKAGE && value >= 0) AddPackageId(value);
}

void HMeasKeyedDef::RemoveProperty(int32_t key) {
  const int32_t old = GetIntMapValue(m_properties, key);
  m_properties.erase(key);
  if (key == MEAS_PROP_PACKAGE && old >= 0) RemovePackageId(old);
}

// Takes off one trailing star: "Ab*" is shown as "Ab". A name that is just "*" is kept, as it
// would otherwise be shown empty.
std::string ShownMeasName(const std::string& stored) {
  if (stored.size() > 1 && stored.back() == '*') return stored.substr(0, stored.size() - 1);
  return stored;
}

// Only the value 1 switches a qualifier on; an absent one reads -1 and is left out. The keys are
// appended to out, which is not cleared.
void GetEnabledQualifierKeys(const HBaseMeasItemDefEx& def, std::vector<int32_t>& out) {
  for (int32_t key : {MEAS_PROP_LOC, MEAS_PROP_DIST, MEAS_PROP_FETUS, MEAS_PROP_WALL})
    if (def.GetProperty(key) == 1) out.push_back(key);
}

// The row is not copied, so the catalogue entry must outlive the item. The properties go through
// SetProperty one by one, which also records the membership when the row names a package.
HMeasItemDefEx::HMeasItemDefEx(const HMeasCatalogueItem* row) : m_row(row), m_selector(row->selector) {
  for (const auto& [k, v] : row->props) SetProperty(k, v);
}

const char* HMeasItemDefEx::GetIdText() const {
  return m_row->key.empty() ? HBaseMeasItemDefEx::GetIdText() : m_row->key.c_str();
}

// With group G and name N the result is "G N". It is put together anew at each call, so treat the
// pointer as good only until the next GetName on the same item.
const char* HMeasItemDefEx::GetName() const {
  if (m_row->group.empty()) return Translate(m_row->name.c_str());
  m_nameCache = std::string(Translate(m_row->group.c_str())) + " " + Translate(m_row->name.c_str());
  return m_nameCache.c_str();
}
const char* HMeasItemDefEx::GetShortName() const { return Translate(m_row->name.c_str()); }
const char* HMeasItemDefEx::GetShortLabel() const { return Translate(m_row->label.c_str()); }
const char* HMeasItemDefEx::GetLabel() const {
  if (m_row->group.empty()) return Translate(m_row->label.c_str());
  m_labelCache = std::string(Translate(m_row->group.c_str())) + " " + Translate(m_row->label.c_str());
  return m_labelCache.c_str();
}

// The limits start wide open, in the item's own unit. The id is chosen by the caller, so the
// generator has to be told of it. A null or empty name leaves m_name empty.
HMeasItemDefCustomEx::HMeasItemDefCustomEx(int32_t id, const char* name, int32_t unit, int32_t selector)
    : m_id(id), m_min{-kMeasNoLimit, unit}, m_max{kMeasNoLimit, unit}, m_unit(unit), m_selector(selector) {
  Ids().NoteUsedId(9, id);
  Ids().AssignUid(id);
  SetUserName(m_name, name);
}
HMeasItemDefCustomEx::~HMeasItemDefCustomEx() { GetMeasIdNameMap().Remove(m_id); }

int32_t HFormulaDefEx::Variable::FollowsQualifier(int32_t kind) const {
  const HFormulaRef* r = Ref();
  if (!r) return 0;
  return kind == MEAS_PROP_LOC ? r->lr : kind == MEAS_PROP_DIST ? r->fmn : 0;
}

void HFormulaDefEx::Variable::SetFollowsQualifier(int32_t kind, uint8_t follow) {
  HFormulaRef* r = m_formula.GetWritableVariableRef(m_index);
  if (!r) return;
  if (kind == MEAS_PROP_LOC) r->lr = follow;
  if (kind == MEAS_PROP_DIST) r->fmn = follow;
}

// Variable objects are made on demand and in index order, so asking for index 2 first makes 0, 1
// and 2. Holding them by unique_ptr keeps earlier pointers valid as the list grows.
HFormulaDefEx::Variable* HFormulaDefEx::GetVariable(int32_t index) {
  if (index < 0 || index >= GetVariableCount()) return nullptr;
  while (MadeVariableCount() <= index) m_variables.push_back(std::make_unique<Variable>(*this, MadeVariableCount()));
  return m_variables[static_cast<size_t>(index)].get();
}

bool HFormulaDefEx::HasRefTo(int32_t itemId) const {
  for (HFormulaVariableIterator it(*this); it.Next();)
    if (it.Current()->itemId == itemId) return true;
  return false;
}

std::vector<HFormulaRef> HFormulaDefEx::Refs() const {
  std::vector<HFormulaRef> out;
  for (HFormulaVariableIterator it(*this); it.Next();) out.push_back(*it.Current());
  return out;
}

HFormulaDefStdEx::HFormulaDefStdEx(const HMeasCatalogueCalcItem* row) : m_row(row) {
  for (const HMeasCatalogueFormulaVar& v : row->vars) {
    HFormulaRef r;
    r.itemId = v.itemId;
    r.unit = v.unit;
    r.low = {-kMeasNoLimit, v.unit};
    r.high = {kMeasNoLimit, v.unit};
    r.varName = v.name;
    m_refs.push_back(std::move(r));
  }
}

// Rebuilt from the row. Asking for the last index makes as many variable objects as this formula
// has, new ones bound to the copy.
std::unique_ptr<HFormulaDefEx> HFormulaDefStdEx::Clone() const {
  auto copy = std::make_unique<HFormulaDefStdEx>(m_row);
  if (MadeVariableCount() > 0) copy->GetVariable(MadeVariableCount() - 1);
  return copy;
}

HFormulaDefCustomEx::HFormulaDefCustomEx(int32_t unit, const char* text)
    : m_unit(unit), m_min{-kMeasNoLimit, unit}, m_max{kMeasNoLimit, unit}, m_text(text ? text : "") {
  if (m_text.size() > kMaxTextChars) m_text.resize(kMaxTextChars);
}

HFormulaDefCustomEx::HFormulaDefCustomEx(const HFormulaDefCustomEx& other)
    : HFormulaDefEx(other), m_unit(other.m_unit), m_min(other.m_min), m_max(other.m_max), m_text(other.m_text),
      m_refs(other.m_refs) {}

// Only the unit is replaced; the limit values are not converted, so a limit of 10 in the old unit
// reads as 10 in the new one.
void HFormulaDefCustomEx::SetUnit(int32_t unit) {
  m_unit = unit;
  m_min.unit = unit;
  m_max.unit = unit;
}

void HFormulaDefCustomEx::ClearVariables() {
  // The variable objects reach their reference by index, so they go first; one left over would
  // index into an emptied list.
  DropVariableViews();
  m_refs.clear();
}

const HFormulaRef* HFormulaDefCustomEx::FindVariable(const char* name) const {
  if (!name) return nullptr;
  for (const HFormulaRef& r : m_refs)
    if (r.varName == name) return &r;
  return nullptr;
}

HCalcItemDefStdEx::HCalcItemDefStdEx(const HMeasCatalogueCalcItem* row) : m_row(row) {
  for (const auto& [k, v] : row->props) SetProperty(k, v);
  SetFormula(std::make_unique<HFormulaDefStdEx>(row));
  m_calcFlag = row->calcFlag;
}
const char* HCalcItemDefStdEx::GetIdText() const {
  return m_row->key.empty() ? HBaseMeasItemDefEx::GetIdText() : m_row->key.c_str();
}
const char* HCalcItemDefStdEx::GetName() const { return Translate(m_row->name.c_str()); }

HCalcItemDefCustomEx::HCalcItemDefCustomEx(int32_t id, const char* name) : m_id(id) {
  Ids().NoteUsedId(10, id);
  Ids().AssignUid(id);
  SetUserName(m_name, name);
}
HCalcItemDefCustomEx::~HCalcItemDefCustomEx() { GetMeasIdNameMap().Remove(m_id); }

// ------------------------------------------------------------ operations

const char* HBaseMeasOpDef::GetIdText() const {
  // The first answer is kept, so a uid assigned after the first call is not picked up. A uid is
  // cut to kMeasUidChars; without one the decimal id serves.
  if (m_idText.empty()) {
    const char* uid = GetMeasIdNameMap().FindUid(GetId());
    m_idText = uid ? std::string(uid).substr(0, kMeasUidChars) : std::to_string(GetId());
  }
  return m_idText.c_str();
}


HMeasStdOpDef::HMeasStdOpDef(const HMeasCatalogueOp* row) : m_row(row), m_method(row->method) {
  for (const auto& [k, v] : row->props) SetProperty(k, v);
  SetProperty(MEAS_PROP_SECOND_METHOD, row->secondMethod);
}
const char* HMeasStdOpDef::GetName() const { return Translate(m_row->name.c_str()); }
const HMeasResultEntry* HMeasStdOpDef::GetEntry(int32_t index) const {
  return index >= 0 && index < GetEntryCount() ? &m_row->results[static_cast<size_t>(index)] : nullptr;
}

// Keeps one entry per item: an old one goes first, and position counts in the list without it.
// From A, B, C, adding A at 2 leaves B, C; 2 is then past the end, giving B, C, A. A negative
// position appends too.
void HMeasEntryList::Add(const HMeasResultEntry& e, int32_t position) {
  Remove(e.itemId);
  if (position < 0 || position >= Count())
    m_entries.push_back(e);
  else
    m_entries.insert(m_entries.begin() + position, e);
}

void HMeasEntryList::Remove(int32_t itemId) {
  auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const HMeasResultEntry& x) { return x.itemId == itemId; });
  if (it != m_entries.end()) m_entries.erase(it);
}

HMeasOpDefCustom::HMeasOpDefCustom(int32_t id, const char* name, int32_t packageId, int32_t sourceOpId)
    : m_id(id), m_sourceOp(sourceOpId) {
  Ids().NoteUsedId(11, id);
  Ids().AssignUid(id);
  SetUserName(m_name, name);
  SetProperty(MEAS_PROP_PACKAGE, packageId);
}
HMeasOpDefCustom::~HMeasOpDefCustom() { GetMeasIdNameMap().Remove(m_id); }

const char* HMeasOpDefCustom::GetName() const {
  // A source read from a file may name the operation itself or lead back to
  // it through other user operations: past a few steps the own name serves.
  static thread_local int32_t depth = 0;
  constexpr int32_t kMostSourceSteps = 16;
  // The nested GetName runs on another object, so the step count belongs to the function and not
  // to a member. An operation that names itself falls through to the item lookup, then to its own
  // name.
  if (m_sourceOp >= 0 && depth < kMostSourceSteps) {
    ++depth;
    const char* name = nullptr;
    if (const HBaseMeasOpDef* op = Pool().FindOpDef(m_sourceOp); op && op != this) name = op->GetName();
    else if (const HBaseMeasItemDefEx* item = Pool().FindItemDef(m_sourceOp)) name = item->GetName();
    --depth;
    if (name) return name;
  }
  return m_name.c_str();
}

namespace {
// Copies properties 1 to 16, an absent one as -1.
template <class From, class To>
void CopyProperties(const From& from, To& to) {
  // The -1 written for an absent key still reads as absent, and it overwrites a default that the
  // copy's constructor set.
  for (int32_t key = 1; key <= 16; ++key) to.SetProperty(key, from.GetProperty(key));
}

void CopyKnownEntries(const HMeasOpDef& from, HMeasOpDef& to) {
  for (int32_t i = 0; i < from.GetEntryCount(); ++i) {
    const HMeasResultEntry* e = from.GetEntry(i);
    if (e && Pool().FindItemDef(e->itemId)) to.AddEntry(*e, -1);
  }
}
}  // namespace

// The pool owns the returned copy; null means the pool refused it and the copy is deleted. Entries
// whose item the pool lacks are left out, so the copy may list fewer results than the original.
HBaseMeasOpDef* HMeasOpDefCustom::Clone() {
  const int32_t newId = Ids().NextId(Ids().ClassifyId(m_id));
  auto* copy = new HMeasOpDefCustom(newId, m_name.c_str(), GetProperty(MEAS_PROP_PACKAGE), m_sourceOp);
  CopyProperties(*this, *copy);
  CopyKnownEntries(*this, *copy);
  copy->SetMethod(m_method);
  Pool().CloneLinks(m_id, newId);
  if (!Pool().AddOpDef(copy)) {
    delete copy;
    return nullptr;
  }
  copy->AddPackageIdsOf(*this);
  return copy;
}

// Takes a snapshot of the referenced operation's package, qualifiers, method and ruler. Name,
// label, id text and package tests are answered live through Ref instead. The result entries are
// not taken over; the creator adds the wanted ones, as HMeasStudyDefExStd does.
HMeasPseudoOpDef::HMeasPseudoOpDef(int32_t id, const HMeasOpDef* ref) : m_id(id) {
  if (!ref) return;
  m_refOp = ref->GetId();
  if (HasIntMapValue(ref->Properties(), MEAS_PROP_PACKAGE)) SetProperty(MEAS_PROP_PACKAGE, ref->GetProperty(MEAS_PROP_PACKAGE));
  std::set<int32_t> ids;
  ref->GetPackageIds(ids);
  m_packages.insert(ids.begin(), ids.end());
  for (int32_t key : {MEAS_PROP_LOC, MEAS_PROP_DIST, MEAS_PROP_FETUS, MEAS_PROP_SECOND_METHOD})
    if (HasIntMapValue(ref->Properties(), key)) SetProperty(key, ref->GetProperty(key));
  m_opFlag = ref->GetOpFlag();
  m_method = ref->GetMethod();
  m_ruler = ref->GetRulerParam();
}

// Looked up by id at each use, so an operation removed from the pool gives null rather than a
// stale pointer. An id of something that is not an HMeasOpDef gives null too, and the getters
// below then fall back to null, empty text, false or 0.
const HMeasOpDef* HMeasPseudoOpDef::Ref() const { return dynamic_cast<const HMeasOpDef*>(Pool().FindOpDef(m_refOp)); }
const char* HMeasPseudoOpDef::GetIdText() const {
  const HMeasOpDef* r = Ref();
  return r ? r->GetIdText() : nullptr;
}
const char* HMeasPseudoOpDef::GetName() const {
  const HMeasOpDef* r = Ref();
  return r ? r->GetName() : "";
}
const char* HMeasPseudoOpDef::GetLabel() const {
  const HMeasOpDef* r = Ref();
  return r ? r->GetLabel() : "";
}
bool HMeasPseudoOpDef::IsInPackage(int32_t id) const {
  const HMeasOpDef* r = Ref();
  return r && r->IsInPackage(id);
}
void HMeasPseudoOpDef::GetPackageIds(std::set<int32_t>& out) const {
  if (const HMeasOpDef* r = Ref()) r->GetPackageIds(out);
}
int32_t HMeasPseudoOpDef::GetAuxIdCount() const {
  const HMeasOpDef* r = Ref();
  return r ? r->GetAuxIdCount() : 0;
}
int32_t HMeasPseudoOpDef::GetAuxId(int32_t index) const {
  const HMeasOpDef* r = Ref();
  return r ? r->GetAuxId(index) : 0;
}

// The copy is of the custom kind, whichever kind is cloned. It receives the links of this object
// and those of the referenced operation.
HBaseMeasOpDef* HMeasPseudoOpDef::Clone() {
  const int32_t newId = Ids().NextId(2);
  auto* copy = new HMeasPseudoOpDefCustom(newId, dynamic_cast<const HMeasOpDef*>(Pool().FindOpDef(m_refOp)));
  CopyProperties(*this, *copy);
  CopyKnownEntries(*this, *copy);
  copy->SetMethod(m_method);
  Pool().CloneLinks(m_id, newId);
  Pool().CloneLinks(m_refOp, newId);
  if (!Pool().AddOpDef(copy)) {
    delete copy;
    return nullptr;
  }
  return copy;
}

HMeasPseudoOpDefStd::HMeasPseudoOpDefStd(int32_t id, const HMeasOpDef* ref) : HMeasPseudoOpDef(id, ref) {
  Ids().NoteUsedId(6, id);
}
HMeasPseudoOpDefCustom::HMeasPseudoOpDefCustom(int32_t id, const HMeasOpDef* ref) : HMeasPseudoOpDef(id, ref) {
  Ids().NoteUsedId(2, id);
  Ids().AssignUid(id);
}
HMeasPseudoOpDefCustom::~HMeasPseudoOpDefCustom() { GetMeasIdNameMap().Remove(m_id); }

// ------------------------------------------------------------ composites

HBaseMeasOpDef* HMeasCompositeOpDef::FindSubOpDef(int32_t id) const { return Pool().FindOpDef(id); }

// position counts available sub-operations only. Negative ones must be turned away here, because
// GetRawSubOpIndex answers them with a count, which would be taken for an index.
HBaseMeasOpDef* HMeasCompositeOpDef::GetSubOpDef(int32_t position) const {
  if (position < 0 || position >= static_cast<int32_t>(m_subOps.size())) return nullptr;
  const int32_t raw = GetRawSubOpIndex(position);
  return raw < 0 ? nullptr : FindSubOpDef(m_subOps[static_cast<size_t>(raw)]);
}

// position is a raw index or, with byMenuPosition, a place among the available ones. With A, X, B
// stored and X unavailable, adding N at 1 gives A, X, N, B by menu position and A, N, X, B by raw
// index. A position past the end appends.
void HMeasCompositeOpDef::AddSubOp(int32_t id, int32_t position, bool byMenuPosition) {
  const int32_t count = static_cast<int32_t>(m_subOps.size());
  if (byMenuPosition) {
    const int32_t raw = position >= count ? -1 : GetRawSubOpIndex(position);
    if (raw < 0)
      m_subOps.push_back(id);
    else
      m_subOps.insert(m_subOps.begin() + raw, id);
  } else if (position >= 0 && position < count) {
    m_subOps.insert(m_subOps.begin() + position, id);
  } else {
    m_subOps.push_back(id);
  }
}

int32_t HMeasCompositeOpDef::RemoveSubOp(int32_t id) {
  auto it = std::find(m_subOps.begin(), m_subOps.end(), id);
  if (it == m_subOps.end()) return -1;
  const auto raw = static_cast<int32_t>(it - m_subOps.begin());
  m_subOps.erase(it);
  return raw;
}

void HMeasCompositeOpDef::RemoveSubOpAt(int32_t position) {
  if (position < 0) return;
  const int32_t raw = GetRawSubOpIndex(position);
  if (raw >= 0) m_subOps.erase(m_subOps.begin() + raw);
}

bool HMeasCompositeOpDef::ContainsSubOp(int32_t id) const {
  return std::find(m_subOps.begin(), m_subOps.end(), id) != m_subOps.end();
}

int32_t HMeasCompositeOpDef::CountSubOps(bool existingOnly) const {
  if (!existingOnly) return static_cast<int32_t>(m_subOps.size());
  int32_t n = 0;
  // Resolved through the manager, so nested studies are counted as well as pool operations.
  for (int32_t id : m_subOps)
    if (Pool().IsOpDefAvailable(HMeasDefManagerEx::Instance().FindDef(id))) ++n;
  return n;
}

// Turns a position among the available sub-operations into a raw index; a negative position asks
// for their number instead. With A, X, B and X unavailable, 0 gives 0, 1 gives 2, 2 gives -1 and
// -1 gives 2. An id that does not resolve ends the walk.
int32_t HMeasCompositeOpDef::GetRawSubOpIndex(int32_t position) const {
  int32_t menu = 0;
  for (size_t raw = 0; raw < m_subOps.size(); ++raw) {
    const HBaseMeasOpDef* def = FindSubOpDef(m_subOps[raw]);
    if (!def) break;
    if (!Pool().IsOpDefAvailable(def)) continue;
    if (position >= 0 && menu == position) return static_cast<int32_t>(raw);
    ++menu;
  }
  return position < 0 ? menu : -1;
}

// The way back from GetRawSubOpIndex: in the same list raw 2 gives 1, and raw 1, being
// unavailable, gives -1. Mask 47 with mode 1 visits the stored ids without filtering, which makes
// Position comparable with raw.
int32_t HMeasCompositeOpDef::GetSubOpPosition(int32_t raw) {
  if (raw < 0 || raw >= static_cast<int32_t>(m_subOps.size())) return -1;
  SubOpIterator it(*this, 47, 1);
  int32_t available = 0;
  while (it.Next()) {
    const bool usable = Pool().IsOpDefAvailable(it.GetSubOpDef());
    if (it.Position() == raw) return usable ? available : -1;
    if (usable) ++available;
  }
  return -1;
}

namespace {
// Asks the pool alone, so an id known only to the manager is not selectable. A placeholder takes
// up a raw index but no selectable position.
bool IsSelectable(int32_t id) {
  const HBaseMeasOpDef* def = Pool().FindOpDef(id);
  return def && !(def->GetType() & MEAS_KIND_PLACEHOLDER) && Pool().IsOpDefAvailable(def);
}
}  // namespace

// Counts the selectable entries ahead of raw: with A, P, B and P a placeholder, raw 2 gives 1 and
// raw 1 gives -1. The purge comes first, so raw is read as an index into the cleaned list.
int32_t HMeasCompositeOpDef::GetSelectablePosition(int32_t raw) {
  PurgeMissingSubOps();
  if (raw < 0 || raw >= static_cast<int32_t>(m_subOps.size()) || !IsSelectable(m_subOps[static_cast<size_t>(raw)]))
    return -1;
  return static_cast<int32_t>(std::count_if(m_subOps.begin(), m_subOps.begin() + raw, IsSelectable));
}

int32_t HMeasCompositeOpDef::GetRawIndexOfSelectable(int32_t position) {
  PurgeMissingSubOps();
  int32_t n = 0;
  // n moves on only for selectable entries, as && skips n++ for the rest; in A, P, B position 1
  // gives raw 2.
  for (size_t raw = 0; position >= 0 && raw < m_subOps.size(); ++raw)
    if (IsSelectable(m_subOps[raw]) && n++ == position) return static_cast<int32_t>(raw);
  return -1;
}

int32_t HMeasCompositeOpDef::GetDefaultSubOpId() const {
  const auto n = static_cast<int16_t>(GetSubOpIndexProperty());
  return n >= 0 && n < static_cast<int32_t>(m_subOps.size()) ? m_subOps[static_cast<size_t>(n)] : -1;
}

bool HMeasCompositeOpDef::IsDefaultSubOpAvailable() const {
  const int32_t id = GetDefaultSubOpId();
  return id != -1 && Pool().IsOpDefAvailable(HMeasDefManagerEx::Instance().FindDef(id));
}

// Stores the raw index, not the id: a stored 2 names whatever is third in the list when it is
// read. A definition outside the list leaves the default as it was.
void HMeasCompositeOpDef::SetDefaultSubOp(const HBaseMeasOpDef* def) {
  if (!def) return;
  auto it = std::find(m_subOps.begin(), m_subOps.end(), def->GetId());
  if (it != m_subOps.end()) SetProperty(MEAS_PROP_DEFAULT_SUBOP, static_cast<int32_t>(it - m_subOps.begin()));
}

// An id ahead of the default that does not resolve ends the search with null. An unavailable
// default gives null too, not the next one in line.
HBaseMeasOpDef* HMeasCompositeOpDef::GetDefaultSubOpDef() const {
  const int32_t n = GetSubOpIndexProperty();
  if (n < 0) return nullptr;
  int32_t walked = 0;
  for (int32_t id : m_subOps) {
    HBaseMeasOpDef* def = FindSubOpDef(id);
    if (!def) break;
    if (walked++ == n) return Pool().IsOpDefAvailable(def) ? def : nullptr;
  }
  return nullptr;
}

// Drops ids that neither the manager nor the pool knows; sub-operations that exist but are
// unavailable stay. Raw indexes behind a dropped id move down.
void HMeasCompositeOpDef::PurgeMissingSubOps() {
  const HMeasDefManagerEx& manager = HMeasDefManagerEx::Instance();
  m_subOps.erase(std::remove_if(m_subOps.begin(), m_subOps.end(), [&](int32_t id) { return !manager.FindDef(id); }),
                 m_subOps.end());
}

HMeasCompositeOpDef::SubOpIterator::SubOpIterator(HMeasCompositeOpDef& composite, int32_t kindMask, int32_t mode)
    : m_composite(composite), m_mask(kindMask), m_mode(mode) {
  m_composite.PurgeMissingSubOps();
}

// Mode 0 delivers available sub-operations only, mode 1 unavailable ones too, and the mask selects
// kinds. The pair 47 and 1 skips the filter and answers false at an id that does not resolve. At
// the end the position rests on the count, where GetSubOpId gives -1.
bool HMeasCompositeOpDef::SubOpIterator::Next() {
  const auto count = static_cast<int32_t>(m_composite.m_subOps.size());
  if (++m_position >= count) {
    m_position = count;
    return false;
  }
  if (m_mask == 47 && m_mode == 1) return GetSubOpDef() != nullptr;
  for (; m_position < count; ++m_position) {
    const HBaseMeasOpDef* def = GetSubOpDef();
    if (!def) continue;
    const int32_t shared = def->GetType() & m_mask & (MEAS_KIND_MEASURE | MEAS_KIND_CALC | MEAS_KIND_STUDY | MEAS_KIND_PLACEHOLDER);
    if (shared && (m_mode == 1 || Pool().IsOpDefAvailable(def))) return true;
  }
  return false;
}

int32_t HMeasCompositeOpDef::SubOpIterator::GetSubOpId() const {
  const auto& ids = m_composite.m_subOps;
  return m_position >= 0 && m_position < static_cast<int32_t>(ids.size()) ? ids[static_cast<size_t>(m_position)] : -1;
}
HBaseMeasOpDef* HMeasCompositeOpDef::SubOpIterator::GetSubOpDef() const {
  const int32_t id = GetSubOpId();
  return id == -1 ? nullptr : m_composite.FindSubOpDef(id);
}
bool HMeasCompositeOpDef::SubOpIterator::IsCurrentDefault() const {
  const HBaseMeasOpDef* def = m_composite.GetDefaultSubOpDef();
  return def && def->GetId() == GetSubOpId();
}

// For a user operation, entries whose item has left the pool are deleted when the walk is set up.
// Their ids are gathered first, because removing during the count would shift the entries still to
// be looked at. Other operations keep such entries and Next skips them.
HMeasOpItemIterator::HMeasOpItemIterator(HMeasPoolDefEx* pool, HMeasOpDef* op, bool enabledOnly)
    : m_pool(pool), m_op(op), m_enabledOnly(enabledOnly) {
  if (!m_op || !m_pool || !(m_op->GetType() & MEAS_KIND_USER)) return;
  std::vector<int32_t> gone;
  for (int32_t i = 0; i < m_op->GetEntryCount(); ++i)
    if (const HMeasResultEntry* e = m_op->GetEntry(i); e && !m_pool->FindItemDef(e->itemId)) gone.push_back(e->itemId);
  for (int32_t id : gone) m_op->RemoveEntry(id);
}

const HMeasResultEntry* HMeasOpItemIterator::Entry() const {
  return m_op && m_position >= 0 && m_position < m_op->GetEntryCount() ? m_op->GetEntry(m_position) : nullptr;
}

bool HMeasOpItemIterator::Next() {
  if (!m_op || !m_pool) return false;
  while (++m_position < m_op->GetEntryCount()) {
    const HMeasResultEntry* e = Entry();
    if (e && (!m_enabledOnly || e->enabled) && m_pool->FindItemDef(e->itemId)) return true;
  }
  m_position = m_op->GetEntryCount();
  return false;
}

HBaseMeasItemDefEx* HMeasOpItemIterator::GetItemDef() const {
  const HMeasResultEntry* e = Entry();
  return e && m_pool ? m_pool->FindItemDef(e->itemId) : nullptr;
}

HCalcOpDefStd::HCalcOpDefStd(const HMeasCatalogueCalcOp* row) : m_row(row) {
  m_subOps = row->subOps;
  items = row->items;
}
const char* HCalcOpDefStd::GetName() const { return Translate(m_row->name.c_str()); }

HBaseMeasItemDefEx* HCalcOpDef::GetFormulaItemDef() const { return Pool().FindCalcDef(GetItemId()); }

bool HCalcOpItemIterator::Next() {
  if (!m_pool || !m_calc) return false;
  while (++m_position < m_calc->GetCalcResultCount()) {
    const auto* r = m_calc->GetCalcResult(m_position);
    if ((!m_enabledOnly || r->second) && m_pool->FindItemDef(r->first)) return true;
  }
  m_position = m_calc->GetCalcResultCount();
  return false;
}

HBaseMeasItemDefEx* HCalcOpItemIterator::GetItemDef() const {
  const auto* r = m_calc ? m_calc->GetCalcResult(m_position) : nullptr;
  return r && m_pool ? m_pool->FindItemDef(r->first) : nullptr;
}

bool HCalcOpItemIterator::IsEnabled() const {
  const auto* r = m_calc ? m_calc->GetCalcResult(m_position) : nullptr;
  return r && r->second != 0;
}

HCalcOpDefCustom::HCalcOpDefCustom(int32_t id, int32_t itemId, const char* name, int32_t packageId,
                                   int32_t nameSourceId)
    : m_id(id), m_itemId(itemId), m_nameSource(nameSourceId) {
  Ids().NoteUsedId(12, id);
  Ids().AssignUid(id);
  SetUserName(m_name, name);
  SetProperty(MEAS_PROP_PACKAGE, packageId);
}
void HCalcOpDefCustom::AddCalcResult(int32_t itemId, uint8_t enabled, int32_t position) {
  // Removed before the place is worked out, since an erase shifts the later results and
  // invalidates iterators to them.
  RemoveCalcResult(itemId);
  const auto at = position < 0 || position >= GetCalcResultCount() ? items.end() : items.begin() + position;
  items.insert(at, {itemId, enabled});
}

void HCalcOpDefCustom::RemoveCalcResult(int32_t itemId) {
  const auto it = std::find_if(items.begin(), items.end(), [&](const auto& r) { return r.first == itemId; });
  if (it != items.end()) items.erase(it);
}

HCalcOpDefCustom::~HCalcOpDefCustom() { GetMeasIdNameMap().Remove(m_id); }

// A source above 0 lends its current name, an operation being tried before an item. The own name
// serves when there is no source or neither lookup finds another definition.
const char* HCalcOpDefCustom::GetName() const {
  if (m_nameSource > 0) {
    if (const HBaseMeasOpDef* op = Pool().FindOpDef(m_nameSource); op && op != this) return op->GetName();
    if (const HBaseMeasItemDefEx* item = Pool().FindItemDef(m_nameSource)) return item->GetName();
  }
  return m_name.c_str();
}

HBaseMeasOpDef* HCalcOpDefCustom::Clone() {
  const int32_t newId = Ids().NextId(Ids().ClassifyId(m_id));
  // The copy keeps computing the same stored formula item.
  auto* copy = new HCalcOpDefCustom(newId, m_itemId, m_name.c_str(), GetProperty(MEAS_PROP_PACKAGE), m_nameSource);
  CopyProperties(*this, *copy);
  // A user step shared by two calculations would go with the first one
  // removed, so the copy measures its own.
  SubOpIterator it(*this, 47, 1);
  while (it.Next())
    if (HBaseMeasOpDef* sub = it.GetSubOpDef())
      if (HBaseMeasOpDef* own = sub->Clone()) copy->AddSubOp(own->GetId(), -1, true);
  // The copy shows what the original shows: without its results a copied
  // calculation would compute its formula item and list nothing else.
  copy->items = items;
  if (!Pool().AddOpDef(copy)) {
    delete copy;
    return nullptr;
  }
  // Links are copied only once the pool has taken the copy, so a refused one leaves none under its
  // id.
  Pool().CloneLinks(m_id, newId);
  copy->AddPackageIdsOf(*this);
  return copy;
}

// ------------------------------------------------------------ studies

HBaseMeasOpDef* HMeasStudyDefEx::FindSubOpDef(int32_t id) const {
  // The fallback to the manager lets a study hold other studies; the plain composite searches the
  // pool alone.
  if (HBaseMeasOpDef* op = Pool().FindOpDef(id)) return op;
  return HMeasDefManagerEx::Instance().FindStudyDef(id);
}

// A pseudo study whose source still exists yields another pseudo study of that source; anything
// else yields a custom one. Copying the properties replaces the defaults set by the constructor.
// The manager owns the returned study, and null means it was refused and deleted.
HBaseMeasOpDef* HMeasStudyDefEx::Clone() {
  HMeasDefManagerEx& manager = HMeasDefManagerEx::Instance();
  const int32_t newId = Ids().NextId(4);
  const int32_t type = GetType();
  const bool pseudo = (type & MEAS_KIND_PSEUDO) != 0;
  HMeasStudyDefEx* copy = nullptr;
  HMeasStudyDefEx* source = pseudo ? manager.FindStudyDef(GetSourceStudyId()) : nullptr;
  if (pseudo && source)
    copy = new HMeasStudyDefExPseudo(newId, GetProperty(MEAS_PROP_PACKAGE), source);
  else
    // A pseudo study whose source is gone has nothing to stand for: it is
    // copied as a study of its own.
    copy = new HMeasStudyDefExCustom(newId, GetProperty(MEAS_PROP_PACKAGE), GetName(), pseudo ? 0 : GetSourceStudyId());
  CopyProperties(*this, *copy);
  const bool custom = (type & MEAS_KIND_USER) && !pseudo;
  SubOpIterator it(*this, custom ? 47 : 15, custom ? 1 : 0);
  while (it.Next()) {
    HBaseMeasOpDef* sub = it.GetSubOpDef();
    if (!sub) continue;
    const int32_t t = sub->GetType();
    HBaseMeasOpDef* add = sub;
    // One case shares instead of cloning: a user-made sub-operation, neither pseudo nor study,
    // inside a user study. The copy then lists the same id, so a change to that operation shows in
    // both studies.
    if (!custom || !(t & MEAS_KIND_USER) || (t & MEAS_KIND_PSEUDO) || (t & MEAS_KIND_STUDY)) add = sub->Clone();
    if (add) copy->AddSubOp(add->GetId(), -1, true);
  }
  if (!manager.AddStudyDef(copy)) {
    delete copy;
    return nullptr;
  }
  copy->AddPackageIdsOf(*this);
  return copy;
}

HMeasStudyDefExStd::HMeasStudyDefExStd(const HMeasCatalogueStudy* row) : m_row(row) {
  // A sub-operation without a result list is referred to directly. One with a list gets a pseudo
  // operation carrying just those results, owned by the pool while the study keeps its id. The
  // operation must be in the pool already; if it is missing or not a measurement, the entry is
  // skipped.
  for (const HMeasCatalogueStudySubOp& sub : row->subOps) {
    if (sub.results.empty()) {
      m_subOps.push_back(sub.opId);
      continue;
    }
    const int32_t id = Ids().NextId(6);
    auto* op = dynamic_cast<HMeasOpDef*>(Pool().FindOpDef(sub.opId));
    if (!op || !(op->GetType() & MEAS_KIND_MEASURE)) continue;
    auto* pseudo = new HMeasPseudoOpDefStd(id, op);
    for (const HMeasResultEntry& e : sub.results) pseudo->AddEntry(e, -1);
    if (Pool().AddOpDef(pseudo))
      m_subOps.push_back(id);
    else
      delete pseudo;
  }
  for (const auto& [k, v] : row->props) SetProperty(k, v);
  // The row's columns are written after its property pairs, so they win where both name the same
  // key.
  SetProperty(MEAS_PROP_PACKAGE, row->package);
  SetProperty(MEAS_PROP_ORDER, row->prop5);
  SetProperty(MEAS_PROP_SUBMENU, row->prop6);
  SetProperty(MEAS_PROP_DEFAULT_SUBOP, row->prop7);
  SetProperty(MEAS_PROP_MODE_VALUE, row->prop16);
}
const char* HMeasStudyDefExStd::GetName() const { return Translate(m_row->name.c_str()); }

// The name is stored as given, without the star that SetUserName adds to items and operations. A
// default sub-operation of -1 means none.
HMeasStudyDefExCustom::HMeasStudyDefExCustom(int32_t id, int32_t packageId, const char* name, int32_t sourceStudyId)
    : m_id(id), m_name(name ? name : ""), m_source(sourceStudyId) {
  Ids().NoteUsedId(4, id);
  Ids().AssignUid(id);
  SetProperty(MEAS_PROP_PACKAGE, packageId);
  SetProperty(MEAS_PROP_DEFAULT_SUBOP, -1);
  SetProperty(MEAS_PROP_SUBMENU, 1);
  SetProperty(MEAS_PROP_MODE_VALUE, 2);
}
HMeasStudyDefExCustom::~HMeasStudyDefExCustom() { GetMeasIdNameMap().Remove(m_id); }

const char* HMeasStudyDefExCustom::GetName() const {
  if (m_source > 0)
    if (const HMeasStudyDefEx* s = HMeasDefManagerEx::Instance().FindStudyDef(m_source))
      if (s != this) return s->GetName();
  return m_name.c_str();
}

const HMeasPackDefEx* HMeasStudyDefExCustom::GetOwnerPackage() const {
  // Filter 9 selects user-defined application packages, and the first whose mode studies include
  // this one is the owner; incomplete packages are passed over. Otherwise filter 6 gives the first
  // built-in general package, or null when there is none.
  HMeasPackIterator it(9, false);
  while (it.Next())
    for (int32_t kind : {MEAS_MODE_B, MEAS_MODE_COLOR, MEAS_MODE_M, MEAS_MODE_ZIVUDID})
      if (FindStudyDefInMap(*it.GetPackDef(), kind) == this) return it.GetPackDef();
  HMeasPackIterator general(6, false);
  return general.Next() ? general.GetPackDef() : nullptr;
}

// Takes over which qualifiers the source has, not their values: one that is present is set to 1.
// No uid is assigned here; id text and name come from the source.
HMeasStudyDefExPseudo::HMeasStudyDefExPseudo(int32_t id, int32_t packageId, const HMeasStudyDefEx* source)
    : m_id(id), m_source(source ? source->GetId() : -1) {
  SetProperty(MEAS_PROP_PACKAGE, packageId);
  SetProperty(MEAS_PROP_SUBMENU, 1);
  SetProperty(MEAS_PROP_DEFAULT_SUBOP, -1);
  if (source)
    for (int32_t key : {MEAS_PROP_LOC, MEAS_PROP_DIST, MEAS_PROP_FETUS})
      if (HasIntMapValue(source->Properties(), key)) SetProperty(key, 1);
  Ids().NoteUsedId(4, id);
}
const char* HMeasStudyDefExPseudo::GetIdText() const {
  const HMeasStudyDefEx* s = HMeasDefManagerEx::Instance().FindStudyDef(m_source);
  // The self test keeps a study that names itself as source from calling itself without end.
  // Callers have to allow for a null text, as SameText does.
  return s && s != this ? s->GetIdText() : nullptr;
}
const char* HMeasStudyDefExPseudo::GetName() const {
  const HMeasStudyDefEx* s = HMeasDefManagerEx::Instance().FindStudyDef(m_source);
  return s && s != this ? s->GetName() : "";
}

HMeasRptStudyDefEx::HMeasRptStudyDefEx(const HMeasCatalogueRptStudy* row) : m_row(row), m_items(row->itemIds) {
  SetProperty(MEAS_PROP_PACKAGE, row->package);
}
const char* HMeasRptStudyDefEx::GetName() const { return Translate(m_row->name.c_str()); }

// ------------------------------------------------------------ packages

void HMeasPackDefEx::ForgetStudy(const HMeasStudyDefEx* study) {
  for (auto it = m_modeStudies.begin(); it != m_modeStudies.end();)
    it = it->second == study ? m_modeStudies.erase(it) : std::next(it);
}

HMeasStudyDefEx* FindStudyDefInMap(const HMeasPackDefEx& package, int32_t kind) {
  auto it = package.ModeStudies().find(kind);
  return it == package.ModeStudies().end() ? nullptr : it->second;
}

// Judged by the first mode study alone: a package property of 0 or 1 makes it general, while 4, or
// the -1 of a missing property, makes it an application. Studies are read through stored pointers,
// so ForgetStudy must run before one is destroyed.
bool IsApplicationPackage(const HMeasPackDefEx& package) {
  if (package.ModeStudies().empty()) return true;
  const int32_t p = package.ModeStudies().begin()->second->GetProperty(MEAS_PROP_PACKAGE);
  return p != 0 && p != 1;
}

const char* HMeasPackDefExStd::GetName() const { return Translate(m_row->name.c_str()); }

HMeasPackDefExCustom::HMeasPackDefExCustom(int32_t id, const char* name) : m_id(id), m_name(name ? name : "") {
  Ids().NoteUsedId(5, id);
  Ids().AssignUid(id);
}
HMeasPackDefExCustom::~HMeasPackDefExCustom() { GetMeasIdNameMap().Remove(m_id); }

namespace {
// Recognised by the translated name, not by id. A catalogue item with a group is named with the
// group in front, so it does not match on its own name alone.
bool IsRapName(const char* name) { return name && std::strcmp(name, Translate("RAP")) == 0; }
}  // namespace

bool IsRapItem(const HBaseMeasItemDefEx* item) { return item && IsRapName(item->GetName()); }
bool IsRapOperation(const HBaseMeasOpDef* op) { return op && IsRapName(op->GetName()); }
