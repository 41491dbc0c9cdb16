/*
 * Turns measurement, calculation and study definitions into report items, and names those items in
 * the current language. A resolver keeps one item tree per package and fills it on demand, by
 * whole kind or by single id, and remembers what it has done so that a repeated request adds no
 * duplicates. Definitions with a side or a position yield one item per combination, with the words
 * put before the name. New items are raw pointers that pass to the manager they are added to,
 * while results that must outlive a resolver are cloned.
 */
#include "zivudid/component/report/presets/HReportItemResolver.h"

#include <cstring>
#include <string>

#include "zivudid/component/measure/model/HMeasDefCursors.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasIds.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HObAuthors.h"
#include "zivudid/component/report/presets/HReportStudyItems.h"
#include "zivudid/component/report/presets/HReportTemplate.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {
// The id kind of report items the measurement id generator numbers.
constexpr int32_t kReportItemIdKind = 5;
// The disk (Simpson) results a report shows as their volume only.
constexpr int32_t kDiskResultKind = 9;

// Puts the word in front, so of several calls the last one's word comes first.
void PrefixWord(std::string& name, const char* word) { name = std::string(Translate(word)) + " " + name; }
}  // namespace

// Both -1 and 0 count as having no such property, and the item then gets none.
void CopyFurtherProperty(HReportItemDataDef* item, const HMeasKeyedDef& def) {
  const int32_t further = def.GetProperty(REPORT_PROP_FURTHER);
  if (further != -1 && further != 0) item->AddProperty(REPORT_PROP_FURTHER, further);
}

// Gives 0 when there is no id generator.
int32_t NewReportItemId() {
  HMeasGlobalIdGenerator* ids = HMeasGlobalIdGenerator::GetInstance();
  return ids ? ids->NextId(kReportItemIdKind) : 0;
}

// The item has two ids: a new one of its own, and the definition's as its measurement id. The
// caller owns it until a manager takes it.
HReportItemDataDef* MakeReportItemDef(const HBaseMeasItemDefEx& def, int32_t type, bool qualified) {
  return CreateReportItem(NewReportItemId(), qualified ? def.GetName() : def.GetShortName(), def.GetIdText(), type,
                          def.GetId());
}

// Same as MakeReportItemDef, but with the definition's label in place of its name.
HReportItemDataDef* CreateItemFromItemDefAbbr(const HBaseMeasItemDefEx& def, int32_t type, bool qualified) {
  return CreateReportItem(NewReportItemId(), qualified ? def.GetLabel() : def.GetShortLabel(), def.GetIdText(), type,
                          def.GetId());
}

HReportItemDataDef* CreateItemFromOpDef(const HBaseMeasOpDef& op, int32_t type) {
  return CreateReportItem(NewReportItemId(), op.GetLabel(), op.GetIdText(), type, op.GetId());
}

// Copies this one node, its id included, and not its children. A null source gives an empty root
// group with id 0.
HReportItemDataDef* CloneReportItemDef(const HReportItemDataDef* source) {
  if (!source) return CreateReportItem(0, "", "root", REPORT_ITEM_GROUP, 0);
  HReportItemDataDef* copy =
      CreateReportItem(source->GetId(), source->GetName(), source->GetAlias(), source->GetType(), source->GetMeasId());
  copy->CopyProperties(source);
  return copy;
}

void CopyQualifiers(HReportItemDataDef* item, const HReportVariantMap& properties) {
  for (const auto& [key, value] : properties) item->AddProperty(key, value);
}

// The text is looked up among items first, then report studies, then operations, and the first hit
// wins. The two flags affect items only. When nothing matches, out is left unchanged.
bool GetNameByIdText(const char* idText, bool qualified, std::string& out, bool abbreviated) {
  if (!idText || !*idText) return false;
  if (const HBaseMeasItemDefEx* def = HMeasPoolDefEx::GetInstance()->FindItemDefByName(idText)) {
    if (abbreviated)
      out = qualified ? def->GetLabel() : def->GetShortLabel();
    else
      out = qualified ? def->GetName() : def->GetShortName();
    return true;
  }
  if (const HMeasRptStudyDefEx* study = HMeasDefManagerEx::Instance().FindRptStudyDefByName(idText)) {
    out = study->GetName();
    return true;
  }
  if (const HBaseMeasOpDef* op = HMeasPoolDefEx::GetInstance()->FindOpDefByName(idText)) {
    out = op->GetLabel();
    return true;
  }
  return false;
}

bool GetNameByMeasId(int32_t measId, std::string& out) {
  if (const HBaseMeasItemDefEx* def = HMeasPoolDefEx::GetInstance()->FindItemDef(measId)) {
    out = def->GetLabel();
    return true;
  }
  if (const HBaseMeasOpDef* op = HMeasPoolDefEx::GetInstance()->FindOpDef(measId)) {
    out = op->GetLabel();
    return true;
  }
  return false;
}

// The alias is tried first, and the measurement id only for items that are not groups. An item
// found by neither keeps its name.
void RefreshItemName(HReportItemDataDef* item, bool qualified, bool sideAndPosition, bool abbreviated) {
  std::string name;
  const bool found = GetNameByIdText(item->GetAlias(), qualified, name, abbreviated) ||
                     (!item->IsGroup() && GetNameByMeasId(item->GetMeasId(), name));
  if (!found) return;
  item->SetName(name.c_str());
  // Must follow SetName: the prefixes go onto the fresh name, whereas on an old one they would
  // pile up, as in "Left Left".
  if (sideAndPosition) PrefixSideNames(item);
}

// Goes down into groups only, so a parent that is not a group occurs just when a caller starts
// from one.
void RefreshItemNames(HReportItemDataDef* parent, bool abbreviated) {
  for (ReportItemIterator it(parent); it.Next();) {
    HReportItemDataDef* child = it.Current();
    if (!parent->IsGroup()) {
      // A user-defined measurement's results are named by the user.
      const HBaseMeasItemDefEx* def = HMeasPoolDefEx::GetInstance()->FindItemDef(child->GetMeasId());
      if (def && (def->GetType() & MEAS_KIND_USER)) continue;
    }
    // Below a group with a measurement id, children get their short name without side or position.
    // Elsewhere they get the full name with both.
    if (parent->IsGroup() && parent->GetMeasId() >= 1)
      RefreshItemName(child, false, false, abbreviated);
    else
      RefreshItemName(child, true, true, abbreviated);
    if (child->IsGroup()) RefreshItemNames(child, abbreviated);
  }
}

void RefreshTemplateItemNames(HReportTemplate& t, bool abbreviated) {
  if (HReportItemDataDef* root = t.GetReportItemRoot()) RefreshItemNames(root, abbreviated);
}

// The count is taken here once, so children added during the walk do not extend it. A null item
// gives an empty walk.
ReportItemIterator::ReportItemIterator(const HReportItemDataDef* item)
    : m_item(item), m_count(item ? item->GetChildCount() : 0) {}
ReportItemIterator::ReportItemIterator(const HReportItemManager& manager) : ReportItemIterator(manager.GetRoot()) {}
ReportItemIterator::ReportItemIterator(const HReportTemplate& t) : ReportItemIterator(t.GetReportItemRoot()) {}

// Values 1, 2 and 3 stand for Far, Mid and Prox. A missing property counts as 0, and values
// outside the range add no word.
void PrefixPosition(std::string& name, const HReportItemDataDef& item) {
  static const char* const kWords[] = {"Far", "Mid", "Prox"};
  const int32_t position = item.HasProperty(REPORT_PROP_POSITION) ? item.GetProperty(REPORT_PROP_POSITION) : 0;
  if (position >= 1 && position <= 3) PrefixWord(name, kWords[position - 1]);
}

void PrefixSide(std::string& name, const HReportItemDataDef& item) {
  const int32_t side = item.HasProperty(REPORT_PROP_SIDE) ? item.GetProperty(REPORT_PROP_SIDE) : 0;
  if (side == 1 || side == 2) PrefixWord(name, side == 1 ? "Left" : "Right");
}

// Position goes first so that side ends up in front: side 1 and position 3 turn "X" into "Prox X"
// and then "Left Prox X", with the words translated.
void PrefixSideNames(HReportItemDataDef* item) {
  std::string name = item->GetName();
  PrefixPosition(name, *item);
  PrefixSide(name, *item);
  item->SetName(name.c_str());
}

// Appends to out without clearing it. Both properties give six maps, from side 2 with position 3
// down to side 1 with position 1. Side alone gives two, position alone three, and neither gives
// none. A property counts only when its value is 1.
void GetSideDistanceCombinations(const HMeasKeyedDef& def, std::vector<HReportVariantMap>& out) {
  const bool side = def.GetProperty(REPORT_PROP_SIDE) == 1, position = def.GetProperty(REPORT_PROP_POSITION) == 1;
  for (int32_t s : {2, 1}) {
    if (side && position)
      for (int32_t p : {3, 2, 1}) out.push_back({{REPORT_PROP_SIDE, s}, {REPORT_PROP_POSITION, p}});
    else if (side)
      out.push_back({{REPORT_PROP_SIDE, s}});
  }
  // Kept outside the loop over the sides, which would enter each position twice.
  if (position && !side)
    for (int32_t p : {3, 2, 1}) out.push_back({{REPORT_PROP_POSITION, p}});
}

// An unknown operation adds nothing to out.
void GetSideDistanceCombinations(int32_t operationId, std::vector<HReportVariantMap>& out) {
  if (const HBaseMeasOpDef* op = HMeasPoolDefEx::GetInstance()->FindOpDef(operationId))
    GetSideDistanceCombinations(*op, out);
}

// Adds one item per combination, or a single plain one when the definition has neither side nor
// position.
void AddItemWithVariants(HReportItemManager& manager, const HBaseMeasItemDefEx& def, int32_t type) {
  std::vector<HReportVariantMap> variants;
  GetSideDistanceCombinations(def, variants);
  auto add = [&](const HReportVariantMap* variant) {
    HReportItemDataDef* item = MakeReportItemDef(def, type);
    if (variant) {
      CopyQualifiers(item, *variant);
      PrefixSideNames(item);
    }
    // The definition's further property goes with every item made of it.
    CopyFurtherProperty(item, def);
    // Parent id 0 puts the item directly under the root.
    manager.AddItem(item, 0);
  };
  if (variants.empty()) add(nullptr);
  for (const HReportVariantMap& v : variants) add(&v);
}

// The type is a set of bits, so it is masked and not compared.
bool IsReportableMeasure(const HBaseMeasItemDefEx& def) {
  return (def.GetType() & MEAS_KIND_MEASURE) != 0 && GetOpResultKindBySuffix(def) != kDiskResultKind;
}

bool IsReportableCalc(const HBaseMeasItemDefEx& def) {
  // Age-table items report through their own rows, the composite ages
  // through the age summary.
  if (IsObTableItemId(def.GetId()) && !IsSwitchableFormulaItem(def.GetId())) return false;
  if (IsObUnlistedItem(def.GetId())) return false;
  return (def.GetType() & MEAS_KIND_CALC) != 0;
}

// Clears first, which deletes the old managers, so pointers from an earlier Find must not be kept
// across a call.
void HPackReportItemManagerMap::Fill() {
  Clear();
  for (PackageOrderIterator it(3); it.Next();) m_managers[it.GetPackageId()] = new HCompatibleItemManager();
}

// The map owns its managers, and with them the items in their trees.
void HPackReportItemManagerMap::Clear() {
  for (auto& [id, manager] : m_managers) delete manager;
  m_managers.clear();
}

HReportItemManager* HPackReportItemManagerMap::Find(int32_t packageId) const {
  auto it = m_managers.find(packageId);
  return it == m_managers.end() ? nullptr : it->second;
}

HReportItemManager& HPackReportItemManagerMap::FindOrAdd(int32_t packageId) {
  // The reference is to the map's own slot, which is null for a new package, so the assignment
  // below also stores the new manager.
  HReportItemManager*& manager = m_managers[packageId];
  if (!manager) manager = new HCompatibleItemManager();
  return *manager;
}

// Looks at the root's direct children of type 1 or 8 only, and compares names byte for byte.
bool HReportItemManagerRef::HasItemNamed(const char* name) const {
  if (!m_manager || !name) return false;
  for (ReportItemIterator it(*m_manager); it.Next();) {
    const HReportItemDataDef* item = it.Current();
    if (item && (item->GetType() == 1 || item->GetType() == 8) && item->GetName() &&
        std::strcmp(item->GetName(), name) == 0)
      return true;
  }
  return false;
}

// The result is that of the greatest id alone, since the set is walked in rising order: for 3 and
// 8 it tells whether 8 was added. An empty set gives false.
bool HReportItemManagerRef::AddItems(const HReportItemManager& source, const std::set<int32_t>& ids) {
  bool last = false;
  for (int32_t id : ids) {
    const HReportItemDataDef* item = source.FindItem(id);
    last = item && AddItemClone(item);
  }
  return last;
}

bool HReportItemManagerRef::AddItemClone(const HReportItemDataDef* item) {
  HReportItemDataDef* clone = m_manager && item ? CloneItem(item) : nullptr;
  if (!clone) return false;
  if (m_manager->AddItem(clone, 0)) return true;
  // The manager refused the clone, so it is still owned here.
  delete clone;
  return false;
}

HReportItemManager& HReportItemResolveManager::ManagerOf(int32_t package) { return m_managers.FindOrAdd(package); }

HReportItemManager* HReportItemResolveManager::GetManager(int32_t package) const {
  // Every built-in package has a tree; one nothing was resolved in is none.
  return m_resolved.count(package) ? m_managers.Find(package) : nullptr;
}

// The value is a kind after a pass over a whole package and a measurement id after ResolveItem.
bool HReportItemResolveManager::IsResolved(int32_t package, int32_t value) const {
  auto it = m_resolved.find(package);
  return it != m_resolved.end() && it->second.count(value) != 0;
}

// The manager takes over the items, so the caller must not delete them.
void HReportItemResolveManager::AddAll(int32_t package, const std::vector<HReportItemDataDef*>& items) {
  HReportItemManager& manager = ManagerOf(package);
  for (HReportItemDataDef* item : items) manager.AddItem(item, 0);
}

namespace {
// The one operation whose results hold the item; none when several do.
const HBaseMeasOpDef* SoleOperationOf(const HBaseMeasItemDefEx& def) {
  const HBaseMeasOpDef* sole = nullptr;
  for (const auto& [id, op] : HMeasPoolDefEx::GetInstance()->Ops()) {
    // Operations of another class have no result entries to search and are passed over.
    const auto* measured = dynamic_cast<const HMeasOpDef*>(op.get());
    if (!measured) continue;
    for (int32_t i = 0; i < measured->GetEntryCount(); ++i) {
      const HMeasResultEntry* entry = measured->GetEntry(i);
      if (!entry || entry->itemId != def.GetId()) continue;
      // The same operation may list the item twice; only a second, different operation makes the
      // answer null.
      if (sole && sole != op.get()) return nullptr;
      sole = op.get();
    }
  }
  return sole;
}
}  // namespace

// Runs once per package and kind, as a second pass would add the same items again.
void HReportItemResolveManager::ResolveKind(int32_t package, int32_t kind) {
  if (IsResolved(package, kind)) return;
  HReportItemManager& manager = ManagerOf(package);
  std::set<int32_t> operations;
  for (HMeasItemDefIterator it(HMeasPoolDefEx::GetInstance(), package, kind, 0); it.Next();) {
    const HBaseMeasItemDefEx& def = *it.Current();
    if (!(kind == REPORT_ITEM_MEASURE ? IsReportableMeasure(def) : IsReportableCalc(def))) continue;
    // A name equal to the short name needs no measurement around it to be understood, so the item
    // stands for itself. Calculations whose two names differ are left out.
    if (std::string(def.GetName()) == def.GetShortName()) {
      HReportItemDataDef* item = CreateItemFromItemDefAbbr(def, kind);
      CopyFurtherProperty(item, def);
      manager.AddItem(item, 0);
    } else if (kind == REPORT_ITEM_MEASURE) {
      // A result named within its measurement: one item stands for the
      // whole operation.
      const HBaseMeasOpDef* op = SoleOperationOf(def);
      // The set lets an operation in once: of three results in one operation, the first adds the
      // item and the other two are skipped.
      if (!op || !operations.insert(op->GetId()).second) continue;
      HReportItemDataDef* item = CreateItemFromOpDef(*op, REPORT_ITEM_MEASURE);
      CopyFurtherProperty(item, *op);
      manager.AddItem(item, 0);
    }
  }
  MarkResolved(package, kind);
}

void HReportItemResolveManager::ResolveStudies(int32_t package) {
  if (IsResolved(package, REPORT_ITEM_MEAS_GROUP)) return;
  std::vector<HReportItemDataDef*> studies;
  AppendReportStudyItems(package, 0, studies);
  AddAll(package, studies);
  MarkResolved(package, REPORT_ITEM_MEAS_GROUP);
}

// Kind 14 means all three: it passes both inner tests, so measurements and then calculations are
// resolved, and the studies follow. A single kind passes only its own test.
void HReportItemResolveManager::Resolve(int32_t package, int32_t kind) {
  if (kind == REPORT_ITEM_MEASURE || kind == REPORT_ITEM_CALC || kind == 14) {
    if (kind != REPORT_ITEM_CALC) ResolveKind(package, REPORT_ITEM_MEASURE);
    if (kind != REPORT_ITEM_MEASURE) ResolveKind(package, REPORT_ITEM_CALC);
  }
  if (kind == REPORT_ITEM_MEAS_GROUP || kind == 14) ResolveStudies(package);
}

void HReportItemResolveManager::ResolveItem(int32_t package, int32_t id, int32_t kind) {
  // Package 1, the general one, is not resolved here.
  if (package == 1 || IsResolved(package, id)) return;
  if (kind == REPORT_ITEM_MEAS_GROUP) {
    std::vector<HReportItemDataDef*> trees;
    AppendReportStudyItemVariants(-1, id, 0, trees);
    AddAll(package, trees);
  } else if (kind == REPORT_ITEM_MEASURE || kind == REPORT_ITEM_CALC) {
    if (const HBaseMeasItemDefEx* def = HMeasPoolDefEx::GetInstance()->FindItemDef(id))
      if (kind == REPORT_ITEM_MEASURE ? IsReportableMeasure(*def) : IsReportableCalc(*def))
        AddItemWithVariants(ManagerOf(package), *def, kind);
  } else {
    // Leaves before the mark below, so an id asked for with an unsupported kind stays unresolved.
    return;
  }
  // An id that gave nothing is not looked up again either.
  MarkResolved(package, id);
}

HReportItemResolveManager::ResolvedItemIterator::ResolvedItemIterator(const HReportItemResolveManager& resolver,
                                                                      int32_t package, int32_t kind)
    : m_kind(kind) {
  // Without a resolved tree the root stays null, and the first Next returns false.
  if (HReportItemManager* manager = resolver.GetManager(package)) m_root = manager->GetRoot();
}

// Steps forward before it looks, so a call goes on after the child returned last. Kind 14 accepts
// any type. At the end the current item is null again.
bool HReportItemResolveManager::ResolvedItemIterator::Next() {
  while (m_root && ++m_position < m_root->GetChildCount()) {
    m_current = m_root->GetChild(m_position);
    if (m_kind == 14 || m_current->GetType() == m_kind) return true;
  }
  m_current = nullptr;
  return false;
}

std::vector<std::unique_ptr<HReportItemDataDef>> ExpandReportItemTree(int32_t category, int32_t id, int32_t kind) {
  HReportItemResolveManager resolver;
  if (kind == 14) {
    for (int32_t k : {REPORT_ITEM_MEASURE, REPORT_ITEM_CALC, REPORT_ITEM_MEAS_GROUP}) resolver.ResolveItem(category, id, k);
  } else {
    resolver.ResolveItem(category, id, kind);
  }
  std::vector<std::unique_ptr<HReportItemDataDef>> out;
  HReportItemResolveManager::ResolvedItemIterator it(resolver, category, kind);
  while (it.Next()) out.emplace_back(CloneItem(it.Current()));
  return out;
}
