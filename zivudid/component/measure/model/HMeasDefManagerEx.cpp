/*
 * Holds packages, studies and report studies in maps keyed by id, plus rows telling which packages
 * an exam mode offers, and provides the cursors that walk them. The single instance owns what its
 * Add calls accept; packages only point at their studies, so studies are removed through the
 * manager. Built-in data arrives in two steps: LoadBuiltinDefinitions fills the pool from the
 * catalogue, then BuildStandardMeasDefinitions creates packages and studies whose sub-operations
 * are looked up in that pool. The combined lookups ask the manager first and the pool second.
 */
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HObAuthors.h"
#include "zivudid/framework/commontool/HTranslate.h"

HMeasDefManagerEx& HMeasDefManagerEx::Instance() {
  // Kept to the end of the process with the pool it falls back to.
  static HMeasDefManagerEx* manager = new HMeasDefManagerEx;
  return *manager;
}

namespace {
// The map takes ownership only when the answer is true. An object already held under its id also
// answers true and changes nothing; a different object with that id answers false and stays the
// caller's to delete, as BuildStandardMeasDefinitions does. Null answers false.
template <class Map, class T>
bool AddUnique(Map& map, T* def) {
  if (!def) return false;
  auto it = map.find(def->GetId());
  if (it != map.end()) return it->second.get() == def;
  map.emplace(def->GetId(), std::unique_ptr<T>(def));
  return true;
}
template <class Map>
auto FindIn(const Map& map, int32_t id) -> decltype(map.begin()->second.get()) {
  auto it = map.find(id);
  return it == map.end() ? nullptr : it->second.get();
}
// Null on either side counts as different, which matters because a pseudo study's GetIdText can be
// null.
bool SameText(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }
}  // namespace

bool HMeasDefManagerEx::AddPackDef(HMeasPackDefEx* def) { return AddUnique(m_packages, def); }
bool HMeasDefManagerEx::AddStudyDef(HMeasStudyDefEx* def) { return AddUnique(m_studies, def); }
bool HMeasDefManagerEx::AddRptStudyDef(HMeasRptStudyDefEx* def) { return AddUnique(m_rptStudies, def); }

// Rows name a package by id, so they go along with it; a row left behind would point its exam mode
// at an id that FindPackDef no longer resolves.
void HMeasDefManagerEx::RemovePackDef(int32_t id) {
  m_packages.erase(id);
  m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(), [&](const Row& r) { return r.packageId == id; }),
               m_rows.end());
}

void HMeasDefManagerEx::RemoveStudyDef(int32_t id) {
  auto it = m_studies.find(id);
  if (it == m_studies.end()) return;
  for (auto& [pid, package] : m_packages) package->ForgetStudy(it->second.get());
  m_studies.erase(it);
}

void HMeasDefManagerEx::RemoveRptStudyDef(int32_t id) { m_rptStudies.erase(id); }

void HMeasDefManagerEx::Clear() {
  m_studies.clear();
  m_packages.clear();
  m_rptStudies.clear();
  m_rows.clear();
}

HMeasPackDefEx* HMeasDefManagerEx::FindPackDef(int32_t id) const { return FindIn(m_packages, id); }
HMeasStudyDefEx* HMeasDefManagerEx::FindStudyDef(int32_t id) const { return FindIn(m_studies, id); }
HMeasRptStudyDefEx* HMeasDefManagerEx::FindRptStudyDef(int32_t id) const { return FindIn(m_rptStudies, id); }

// Studies flagged user or pseudo are passed over. A pseudo study answers with its source's text,
// so without the test it could be returned in the source's place. With equal texts the lowest id
// wins, since the map is walked in id order.
HMeasStudyDefEx* HMeasDefManagerEx::FindStudyDefByName(const char* text) const {
  for (const auto& [id, s] : m_studies)
    if (!(s->GetType() & (MEAS_KIND_USER | MEAS_KIND_PSEUDO)) && SameText(s->GetIdText(), text)) return s.get();
  return nullptr;
}

HMeasRptStudyDefEx* HMeasDefManagerEx::FindRptStudyDefByName(const char* text) const {
  for (const auto& [id, s] : m_rptStudies)
    if (SameText(s->GetIdText(), text)) return s.get();
  return nullptr;
}

HBaseMeasOpDef* HMeasDefManagerEx::FindDef(int32_t id) const {
  if (HMeasStudyDefEx* s = FindStudyDef(id)) return s;
  return HMeasPoolDefEx::GetInstance()->FindOpDef(id);
}

HBaseMeasOpDef* HMeasDefManagerEx::FindDefByName(const char* text) const {
  if (HMeasStudyDefEx* s = FindStudyDefByName(text)) return s;
  return HMeasPoolDefEx::GetInstance()->FindOpDefByName(text);
}

HBaseMeasItemDefEx* HMeasDefManagerEx::FindItemDef(int32_t id) const {
  if (HMeasRptStudyDefEx* r = FindRptStudyDef(id)) return r;
  return HMeasPoolDefEx::GetInstance()->FindItemDef(id);
}

// Keeps one row per pair of key and package, and at most one default per key. With {7, 1, true}
// stored, adding package 2 to key 7 as default leaves {7, 1, false} and {7, 2, true}. Adding a
// package again only updates its flag.
void HMeasDefManagerEx::AddRow(int32_t key, const HMeasPackDefEx* package, bool isDefault) {
  if (!package) return;
  const int32_t id = package->GetId();
  bool found = false;
  for (Row& r : m_rows) {
    if (r.key != key) continue;
    if (isDefault) r.isDefault = false;
    if (r.packageId == id) {
      found = true;
      r.isDefault = isDefault;
    }
  }
  if (!found) m_rows.push_back({key, id, isDefault});
}

void HMeasDefManagerEx::RemoveRow(int32_t key, const HMeasPackDefEx* package) {
  if (!package) return;
  auto it = std::find_if(m_rows.begin(), m_rows.end(),
                         [&](const Row& r) { return r.key == key && r.packageId == package->GetId(); });
  if (it != m_rows.end()) m_rows.erase(it);
}

void HMeasDefManagerEx::RemoveCustomPackRows(int32_t key) {
  std::erase_if(m_rows, [&](const Row& r) {
    const HMeasPackDefEx* package = r.key == key ? FindPackDef(r.packageId) : nullptr;
    return package && package->IsCustom();
  });
}

namespace {
// The rows to go are found in one walk, then erased from the last one back.
template <class Test>
void RemoveRowsWhere(std::vector<HMeasDefManagerEx::Row>& rows, Test test) {
  // The test sees the vector untouched, and erasing from the back keeps the smaller indexes valid:
  // with 1 and 3 to go, erasing 3 first leaves row 1 where it was.
  std::vector<size_t> going;
  for (size_t i = 0; i < rows.size(); ++i)
    if (test(rows[i])) going.push_back(i);
  for (size_t i = going.size(); i-- > 0;) rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(going[i]));
}
}  // namespace

void HMeasDefManagerEx::RemoveUserApplicationRows(int32_t key) {
  // IsApplicationPackage reads the package's mode studies and takes a package without them for an
  // application one, so the studies must still be attached when this or RemoveUserGeneralRows
  // runs.
  RemoveRowsWhere(m_rows, [&](const Row& r) {
    const HMeasPackDefEx* p = r.key == key ? FindPackDef(r.packageId) : nullptr;
    return p && p->IsCustom() && IsApplicationPackage(*p);
  });
}

void HMeasDefManagerEx::RemoveUserGeneralRows(int32_t key) {
  RemoveRowsWhere(m_rows, [&](const Row& r) {
    const HMeasPackDefEx* p = r.key == key ? FindPackDef(r.packageId) : nullptr;
    return p && p->IsCustom() && !IsApplicationPackage(*p);
  });
}

bool HMeasDefManagerEx::HasRowFor(int32_t packageId) const {
  return std::any_of(m_rows.begin(), m_rows.end(), [&](const Row& r) { return r.packageId == packageId; });
}

// ------------------------------------------------------------ cursors

HMeasPackIterator::HMeasPackIterator(int32_t key, int32_t filter, bool showAll)
    : m_at(HMeasDefManagerEx::Instance().Packages().begin()), m_filter(filter), m_byExamMode(true), m_key(key),
      m_showAll(showAll) {}
HMeasPackIterator::HMeasPackIterator(int32_t filter, bool showAll)
    : m_at(HMeasDefManagerEx::Instance().Packages().begin()), m_filter(filter), m_byExamMode(false), m_key(-1),
      m_showAll(showAll) {}

// Bits 1 and 4 take precedence over 2 and 8, so 3 means application only, not both. Filter 9 asks
// for user-defined application packages, 6 for built-in general ones, and 0 skips both tests.
bool HMeasPackIterator::Matches(const HMeasPackDefEx* p) const {
  if (!p) return false;
  if (m_filter & 1) {
    if (!IsApplicationPackage(*p)) return false;
  } else if ((m_filter & 2) && IsApplicationPackage(*p)) {
    return false;
  }
  if (m_filter & 4) {
    if (p->IsCustom()) return false;
  } else if ((m_filter & 8) && !p->IsCustom()) {
    return false;
  }
  return m_showAll || !IsPackageIncomplete(*p);
}

// Next must run before the first read: the cursor starts on entry 0 untested, and m_first keeps
// the first call from stepping past it. Rows are followed by index, packages by map iterator; both
// rest at the end, so further calls keep answering false.
bool HMeasPackIterator::Next() {
  const HMeasDefManagerEx& m = HMeasDefManagerEx::Instance();
  if (m_byExamMode) {
    if (m_first)
      m_first = false;
    else if (m_row < m.Rows().size())
      ++m_row;
    // A row whose package is gone yields null here, which Matches refuses.
    for (; m_row < m.Rows().size(); ++m_row)
      if (m.Rows()[m_row].key == m_key && Matches(GetPackDef())) return true;
    return false;
  }
  if (m_first)
    m_first = false;
  else if (m_at != m.Packages().end())
    ++m_at;
  for (; m_at != m.Packages().end(); ++m_at)
    if (Matches(m_at->second.get())) return true;
  return false;
}

HMeasPackDefEx* HMeasPackIterator::GetPackDef() const {
  const HMeasDefManagerEx& m = HMeasDefManagerEx::Instance();
  if (m_byExamMode) return m_row < m.Rows().size() ? m.FindPackDef(m.Rows()[m_row].packageId) : nullptr;
  return m_at != m.Packages().end() ? m_at->second.get() : nullptr;
}

bool HMeasPackIterator::IsDefault() const {
  const HMeasDefManagerEx& m = HMeasDefManagerEx::Instance();
  return m_byExamMode && m_row < m.Rows().size() && m.Rows()[m_row].isDefault;
}

namespace {
// The next entry of a manager map after the current one (the first call
// starts at the beginning) that passes the test.
template <class Map, class Test>
bool StepTo(const Map& map, typename Map::const_iterator& at, bool& first, Test test) {
  if (first)
    first = false;
  else if (at != map.end())
    ++at;
  for (; at != map.end(); ++at)
    if (test(*at->second)) return true;
  return false;
}
}  // namespace

HMeasStudyIterator::HMeasStudyIterator(int32_t packageId, int32_t filter)
    : m_at(HMeasDefManagerEx::Instance().Studies().begin()), m_filter(filter), m_packageId(packageId) {}

bool HMeasStudyIterator::Next() {
  const int32_t kinds = m_filter & 12;
  return StepTo(HMeasDefManagerEx::Instance().Studies(), m_at, m_first, [&](const HMeasStudyDefEx& s) {
    if (!s.IsInPackage(m_packageId)) return false;
    const bool user = (s.GetType() & MEAS_KIND_USER) != 0;
    return kinds == 4 ? !user : kinds == 8 ? user : true;
  });
}

HMeasStudyDefEx* HMeasStudyIterator::GetStudyDef() const {
  return m_at != HMeasDefManagerEx::Instance().Studies().end() ? m_at->second.get() : nullptr;
}

HMeasRptStudyIterator::HMeasRptStudyIterator(int32_t packageId)
    : m_at(HMeasDefManagerEx::Instance().RptStudies().begin()), m_packageId(packageId) {}

bool HMeasRptStudyIterator::Next() {
  return StepTo(HMeasDefManagerEx::Instance().RptStudies(), m_at, m_first,
                [&](const HMeasRptStudyDefEx& r) { return r.IsInPackage(m_packageId); });
}

HMeasRptStudyDefEx* HMeasRptStudyIterator::GetRptStudyDef() const {
  return m_at != HMeasDefManagerEx::Instance().RptStudies().end() ? m_at->second.get() : nullptr;
}

// True when the sub-operations delivered belong to package 1 or name no package, and the same
// holds inside nested studies. An empty list gives true. The parameter is not const because
// building the iterator drops unresolved ids from the study.
bool AreSubOpsGeneral(HMeasCompositeOpDef& def) {
  HMeasCompositeOpDef::SubOpIterator it(def, 15, 0);
  while (it.Next()) {
    HBaseMeasOpDef* sub = it.GetSubOpDef();
    if (sub->GetType() & MEAS_KIND_STUDY) {
      // A study that contains itself would recurse without end.
      if (sub == &def || !AreSubOpsGeneral(*static_cast<HMeasCompositeOpDef*>(sub))) return false;
    } else if (HasIntMapValue(sub->Properties(), MEAS_PROP_PACKAGE) && sub->GetProperty(MEAS_PROP_PACKAGE) != 1) {
      return false;
    }
  }
  return true;
}

// An application package is incomplete when a mode study has unavailable sub-operations and what
// is still available is all general. Three ids with two available, both of package 1, make it
// incomplete; if one of the two belongs to package 5, it counts as complete. A general package is
// never incomplete.
bool IsPackageIncomplete(const HMeasPackDefEx& package) {
  if (!IsApplicationPackage(package)) return false;
  const HMeasPoolDefEx* pool = HMeasPoolDefEx::GetInstance();
  const HMeasDefManagerEx& m = HMeasDefManagerEx::Instance();
  bool mismatch = false, noSubOps = true, allGeneral = true;
  for (int32_t kind : {0, 1, 2, 3}) {
    HMeasStudyDefEx* study = FindStudyDefInMap(package, kind);
    if (!study) continue;
    const auto& ids = study->SubOpIds();
    // Counted before the SubOpIterator below is built, because that drops unresolved ids from this
    // same list and ids.size() would shrink with it.
    const auto available = std::count_if(ids.begin(), ids.end(), [&](int32_t id) { return pool->IsOpDefAvailable(m.FindDef(id)); });
    if (static_cast<size_t>(available) != ids.size()) mismatch = true;
    HMeasCompositeOpDef::SubOpIterator it(*study, 15, 0);
    while (it.Next()) {
      noSubOps = false;
      HBaseMeasOpDef* sub = it.GetSubOpDef();
      const bool ok = (sub->GetType() & MEAS_KIND_STUDY)
                          ? sub != study && AreSubOpsGeneral(*static_cast<HMeasCompositeOpDef*>(sub))
                          : !HasIntMapValue(sub->Properties(), MEAS_PROP_PACKAGE) || sub->GetProperty(MEAS_PROP_PACKAGE) == 1;
      if (!ok) {
        allGeneral = false;
        break;
      }
    }
  }
  return mismatch && (noSubOps || allGeneral);
}

// Filter 3 gives every package, 2 only package 1, 1 all the others and 0 none. This differs from
// HMeasPackIterator, where 3 means application only.
bool PackageOrderIterator::Next() {
  const auto& rows = GetMeasCatalogue().packages;
  const auto count = static_cast<int32_t>(rows.size());
  for (++m_position; m_position < count; ++m_position) {
    const int32_t id = rows[static_cast<size_t>(m_position)].id;
    if ((m_filter & 3) == 3 || ((m_filter & 2) && id == 1) || ((m_filter & 1) && id != 1)) return true;
  }
  m_position = count;
  return false;
}

int32_t PackageOrderIterator::GetPackageId() const {
  const auto& rows = GetMeasCatalogue().packages;
  return m_position >= 0 && m_position < static_cast<int32_t>(rows.size()) ? rows[static_cast<size_t>(m_position)].id : -1;
}

const char* PackageOrderIterator::GetPackageName() const {
  const auto& rows = GetMeasCatalogue().packages;
  return m_position >= 0 && m_position < static_cast<int32_t>(rows.size())
             ? Translate(rows[static_cast<size_t>(m_position)].name.c_str())
             : "";
}

// ------------------------------------------------------------ the built-in state

void LoadBuiltinDefinitions() {
  // The definitions keep pointers into the catalogue, so its rows must stay in place while the
  // pool is in use. The package is set after construction and so overrides one from the row's own
  // properties; SetProperty also records it as a membership. What the pool refuses is deleted
  // here.
  const HMeasCatalogue& c = GetMeasCatalogue();
  HMeasPoolDefEx* pool = HMeasPoolDefEx::GetInstance();
  for (const HMeasCataloguePackage& p : c.packages) {
    for (size_t i : p.items) {
      auto* d = new HMeasItemDefEx(&c.items[i]);
      d->SetProperty(MEAS_PROP_PACKAGE, p.id);
      if (!pool->AddItemDef(d)) delete d;
    }
    for (size_t i : p.calcItems) {
      // The OB formula rows enter the pool only as an author's choice.
      if (IsObTableItemId(c.calcItems[i].id)) {
        RegisterObTableItemRecord(&c.calcItems[i]);
        continue;
      }
      auto* d = new HCalcItemDefStdEx(&c.calcItems[i]);
      d->SetProperty(MEAS_PROP_PACKAGE, p.id);
      if (!pool->AddItemDef(d)) delete d;
    }
    for (size_t i : p.ops) {
      auto* d = new HMeasStdOpDef(&c.ops[i]);
      d->SetProperty(MEAS_PROP_PACKAGE, p.id);
      if (!pool->AddOpDef(d)) delete d;
    }
    for (size_t i : p.calcOps) {
      if (IsObTableOpId(c.calcOps[i].id)) {
        RegisterObTableOpRecord(&c.calcOps[i]);
        continue;
      }
      auto* d = new HCalcOpDefStd(&c.calcOps[i]);
      d->SetProperty(MEAS_PROP_PACKAGE, p.id);
      if (!pool->AddOpDef(d)) delete d;
    }
  }
}

// Adds a package to a definition and to what it uses. Studies pass it down to their
// sub-operations. A measurement or calculation passes it to its items only when its own package is
// another one: an operation of package 1 used in a study of package 4 gets its items listed under
// 4 too.
void AssignOwnerPackage(HBaseMeasOpDef& def, int32_t packageId) {
  def.AddPackageId(packageId);
  HMeasPoolDefEx* pool = HMeasPoolDefEx::GetInstance();
  const int32_t type = def.GetType();
  if (type & MEAS_KIND_STUDY) {
    auto& study = static_cast<HMeasCompositeOpDef&>(def);
    const std::vector<int32_t> subs = study.SubOpIds();
    for (int32_t id : subs)
      if (HBaseMeasOpDef* sub = study.FindSubOpDef(id); sub && sub != &def) AssignOwnerPackage(*sub, packageId);
  } else if ((type & MEAS_KIND_MEASURE) && def.GetProperty(MEAS_PROP_PACKAGE) != packageId) {
    if (auto* op = dynamic_cast<HMeasOpDef*>(&def))
      for (int32_t i = 0; i < op->GetEntryCount(); ++i)
        if (HBaseMeasItemDefEx* item = pool->FindItemDef(op->GetEntry(i)->itemId)) item->AddPackageId(packageId);
  } else if ((type & MEAS_KIND_CALC) && def.GetProperty(MEAS_PROP_PACKAGE) != packageId) {
    // Disabled results are included. Next stops only on items the pool has, so GetItemDef needs no
    // null test.
    if (auto* calc = dynamic_cast<HCalcOpDef*>(&def))
      for (HCalcOpItemIterator it(pool, calc, false); it.Next();) it.GetItemDef()->AddPackageId(packageId);
  }
}

// The order matters. Packages come first so that SetModeStudy has a package to attach a study to.
// Owner packages are assigned in a second pass, because a study may nest one that stands later in
// the catalogue. LoadBuiltinDefinitions has to run before this, or studies with their own result
// lists find no operation to build on.
void BuildStandardMeasDefinitions(const std::vector<int32_t>& examModeIds) {
  const HMeasCatalogue& c = GetMeasCatalogue();
  HMeasDefManagerEx& m = HMeasDefManagerEx::Instance();
  m.Clear();
  HMeasPoolDefEx::GetInstance()->MarkPackagesStale();
  std::vector<HMeasPackDefEx*> built;
  for (size_t i = 0; i < c.packages.size(); ++i) {
    auto* p = new HMeasPackDefExStd(&c.packages[i]);
    if (!m.AddPackDef(p)) {
      delete p;
      continue;
    }
    built.push_back(p);
    for (int32_t mode : examModeIds) m.AddRow(mode, p, i == 0);
  }
  for (const HMeasCatalogueStudy& row : c.studies) {
    auto* s = new HMeasStudyDefExStd(&row);
    if (!m.AddStudyDef(s)) {
      delete s;
      continue;
    }
    auto owner = std::find_if(built.begin(), built.end(), [&](const HMeasPackDefEx* p) { return p->GetId() == row.package; });
    if (owner != built.end() && row.modeKind != MEAS_MODE_NONE) (*owner)->SetModeStudy(row.modeKind, s);
  }
  for (const HMeasCatalogueStudy& row : c.studies)
    if (HMeasStudyDefEx* s = m.FindStudyDef(row.id)) AssignOwnerPackage(*s, row.package);
  for (const HMeasCatalogueRptStudy& row : c.rptStudies) {
    auto* r = new HMeasRptStudyDefEx(&row);
    if (!m.AddRptStudyDef(r)) delete r;
  }
}

namespace {

bool UsesInputValuesOnce(const HBaseMeasItemDefEx* item, std::set<int32_t>& walked) {
  const auto* calc = dynamic_cast<const HCalcItemDefEx*>(item);
  // An item met before answers false at once. That ends loops between formulas and loses nothing,
  // since a true found anywhere goes straight up through the callers.
  if (!calc || !walked.insert(calc->GetId()).second) return false;
  for (const HFormulaRef& ref : calc->FormulaRefs()) {
    // Decided on the id alone, before any lookup, so no definition needs to exist for it. A
    // formula using a calculated item whose own formula refers to 1030 answers true one level
    // down.
    if (ref.itemId >= 1024 && ref.itemId <= 1054) return true;
    const HBaseMeasItemDefEx* input = HMeasDefManagerEx::Instance().FindItemDef(ref.itemId);
    if (IsRapItem(input)) return true;
    if (input && (input->GetType() & MEAS_KIND_CALC) && UsesInputValuesOnce(input, walked)) return true;
  }
  return false;
}

}  // namespace

bool UsesInputValues(const HBaseMeasItemDefEx* item) {
  std::set<int32_t> walked;
  return UsesInputValuesOnce(item, walked);
}
