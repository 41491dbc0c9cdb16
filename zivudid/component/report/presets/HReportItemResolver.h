#pragma once
// Report items made from the measurement definitions: an item of a
// definition, its side and position words, the side and position variants of
// a definition, and the resolver that expands a measurement reference into
// the report items it stands for, one tree per measurement package.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "zivudid/component/report/presets/HReportItems.h"

class HBaseMeasItemDefEx;
class HBaseMeasOpDef;
class HMeasKeyedDef;
class HReportTemplate;

// A side and position variant: the property values (key 2 side, key 3
// position) a variant item carries.
using HReportVariantMap = std::map<int32_t, int32_t>;

// A new item of a definition: a fresh id, the definition's id as its
// measurement, its name (with its group in front when qualified) and id
// text, the given type. Caller-owned.
HReportItemDataDef* MakeReportItemDef(const HBaseMeasItemDefEx& def, int32_t type, bool qualified = true);
// The same named with the definition's abbreviation.
HReportItemDataDef* CreateItemFromItemDefAbbr(const HBaseMeasItemDefEx& def, int32_t type, bool qualified = true);
// One item standing for a whole operation, named with its abbreviation.
HReportItemDataDef* CreateItemFromOpDef(const HBaseMeasOpDef& op, int32_t type);
// A copy of the item's own fields and properties, without children; a new
// root for none.
HReportItemDataDef* CloneReportItemDef(const HReportItemDataDef* source);
// The item's position word ("Far", "Mid", "Prox" by its position 1..3) or
// side word ("Left" 1, "Right" 2), translated, put before the name with a
// blank; any other value leaves the name.
void PrefixPosition(std::string& name, const HReportItemDataDef& item);
void PrefixSide(std::string& name, const HReportItemDataDef& item);
// The item's name with its position word and then its side word in front
// (translated, one blank each); an item with neither keeps its name.
void PrefixSideNames(HReportItemDataDef* item);
// The variants of a definition whose side (key 2) or position (key 3) is 1:
// Right before Left, Prox before Mid before Far; none for neither.
void GetSideDistanceCombinations(const HMeasKeyedDef& def, std::vector<HReportVariantMap>& out);
// The same for an operation of the definition pool; none for an unknown id.
void GetSideDistanceCombinations(int32_t operationId, std::vector<HReportVariantMap>& out);
// The definition's further property (key 4) onto the item, unless 0.
void CopyFurtherProperty(HReportItemDataDef* item, const HMeasKeyedDef& def);
// The map's properties onto the item in ascending key order.
void CopyQualifiers(HReportItemDataDef* item, const HReportVariantMap& properties);
// One item for a definition without variants, else one per variant, named
// with its side and position, added under the manager's root.
void AddItemWithVariants(HReportItemManager& manager, const HBaseMeasItemDefEx& def, int32_t type);

// The current name of an id text: an item definition's (abbreviated and
// qualified as asked), a report study's, else an operation's abbreviation.
// False, and the text as it was, when nothing knows the id text.
bool GetNameByIdText(const char* idText, bool qualified, std::string& out, bool abbreviated);
// An item definition's qualified abbreviation, else an operation's.
bool GetNameByMeasId(int32_t measId, std::string& out);
// The item named again from the definitions, by its id text, else (leaves
// only) by its measurement; an item nothing knows keeps its name.
void RefreshItemName(HReportItemDataDef* item, bool qualified, bool sideAndPosition, bool abbreviated);
// Every item below the parent named again: under a group standing for a
// measurement plain names, elsewhere qualified names with side and position
// words; the children of a user-defined measurement keep theirs.
void RefreshItemNames(HReportItemDataDef* parent, bool abbreviated);
void RefreshTemplateItemNames(HReportTemplate& t, bool abbreviated);

// The direct children of an item, of a manager's root or of a template's
// root, as there were when the walk began.
class ReportItemIterator {
 public:
  explicit ReportItemIterator(const HReportItemDataDef* item);
  explicit ReportItemIterator(const HReportItemManager& manager);
  explicit ReportItemIterator(const HReportTemplate& t);
  bool Next() { return ++m_position < m_count; }
  HReportItemDataDef* Current() const { return m_item->GetChild(m_position); }

 private:
  const HReportItemDataDef* m_item;
  int32_t m_position = -1;
  int32_t m_count;
};

// One report item tree per built-in package, in the packages' fixed order;
// the map owns the trees.
class HPackReportItemManagerMap {
 public:
  HPackReportItemManagerMap() { Fill(); }
  ~HPackReportItemManagerMap() { Clear(); }
  HPackReportItemManagerMap(const HPackReportItemManagerMap&) = delete;
  HPackReportItemManagerMap& operator=(const HPackReportItemManagerMap&) = delete;
  // Starts again from an empty tree per package.
  void Fill();
  void Clear();
  // Null for a package outside the fixed order that was never added.
  HReportItemManager* Find(int32_t packageId) const;
  // A user package's tree, made on the first call.
  HReportItemManager& FindOrAdd(int32_t packageId);

 private:
  std::map<int32_t, HReportItemManager*> m_managers;
};

// The definitions the item tree of a category (a measurement package)
// generates for an id of a kind (14: of every kind), in the tree's order,
// as copies the caller owns; none where the tree generates nothing for it
// (the general package, items that are not reported on their own).
std::vector<std::unique_ptr<HReportItemDataDef>> ExpandReportItemTree(int32_t category, int32_t id, int32_t kind);

// A handle on a tree the report template dialog fills from another: the
// selected items copied under its root, and whether a name is taken there.
class HReportItemManagerRef {
 public:
  void SetManager(HCompatibleItemManager* manager) { m_manager = manager; }
  HCompatibleItemManager* GetManager() const { return m_manager; }
  // An item (kind 1 or 8) directly under the root called exactly the name.
  bool HasItemNamed(const char* name) const;
  // Copies of the source's items of the ids, in ascending order, under the
  // root; whether the last id was found and added (false for none).
  bool AddItems(const HReportItemManager& source, const std::set<int32_t>& ids);
  bool AddItemClone(const HReportItemDataDef* item);

 private:
  HCompatibleItemManager* m_manager = nullptr;
};

class HReportItemResolveManager {
 public:
  HReportItemResolveManager() = default;
  HReportItemResolveManager(const HReportItemResolveManager&) = delete;
  HReportItemResolveManager& operator=(const HReportItemResolveManager&) = delete;

  // Every reportable item of a kind of a package, once: 2 measured, 4
  // calculated, 8 the package's report studies, 14 all three.
  void Resolve(int32_t package, int32_t kind);
  // A measured (2) or calculated (4) item of a package with its variants, or
  // a report study's trees (8), once; package 1 is never resolved item by
  // item.
  void ResolveItem(int32_t package, int32_t id, int32_t kind);
  bool IsResolved(int32_t package, int32_t value) const;
  void MarkResolved(int32_t package, int32_t value) { m_resolved[package].insert(value); }
  // The package's tree; null for a package nothing was resolved in.
  HReportItemManager* GetManager(int32_t package) const;

  // The resolved items of a package of one kind (14: every kind).
  class ResolvedItemIterator {
   public:
    ResolvedItemIterator(const HReportItemResolveManager& resolver, int32_t package, int32_t kind);
    bool Next();
    HReportItemDataDef* Current() const { return m_current; }

   private:
    HReportItemDataDef* m_root = nullptr;
    int32_t m_kind;
    int32_t m_position = -1;
    HReportItemDataDef* m_current = nullptr;
  };

 private:
  HReportItemManager& ManagerOf(int32_t package);
  void ResolveKind(int32_t package, int32_t kind);
  void ResolveStudies(int32_t package);
  void AddAll(int32_t package, const std::vector<HReportItemDataDef*>& items);
  std::map<int32_t, std::set<int32_t>> m_resolved;
  HPackReportItemManagerMap m_managers;
};
// The template dialog's word for it: the catalogue of the items a report
// may take, package by package and kind by kind.
using HReportItemCatalogue = HReportItemResolveManager;

// Whether a definition's values are reported: a measurement that is no disk
// result; a calculation that is neither an age-table item nor a composite age.
bool IsReportableMeasure(const HBaseMeasItemDefEx& def);
bool IsReportableCalc(const HBaseMeasItemDefEx& def);
