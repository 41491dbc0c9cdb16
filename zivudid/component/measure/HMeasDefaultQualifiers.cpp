/*
 * Keeps a table of default qualifier values for two vascular items and uses it to complete or
 * match qualifiers that lack a slot. RefreshDefaultQualifiers rebuilds the table from the preset
 * options, and its entries serve the lookups from then on. An item's properties say which slots it
 * carries; those the qualifier lacks are looked up by item key and slot type. The table is shared
 * by all callers, and a pointer from FindDefaultQualifier holds only until the next refresh.
 */
#include "zivudid/component/measure/HMeasDefaultQualifiers.h"

#include <algorithm>
#include <cstring>

#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"

namespace {
constexpr const char* kIcaPs = "VAS.ICA.PS";
constexpr const char* kCcaPs = "VAS.CCA.PS";
constexpr const char* kIcaCcaPs = "VAS.ICA.CCAPS";
constexpr int32_t kIcaDistOption = 17, kCcaDistOption = 18;

// The item property that says a slot is carried, in slot order.
constexpr int32_t kSlotProperty[] = {MEAS_PROP_FETUS, MEAS_PROP_LOC, MEAS_PROP_DIST, MEAS_PROP_WALL, MEAS_PROP_ANGLE};

// Option 2 gives 2, option 3 gives 1, and everything else gives 3, including the 0 used when there
// are no presets.
int32_t DistOf(int32_t option) { return option == 2 ? 2 : option == 3 ? 1 : 3; }

HMeasDefaultQualifier Entry(const char* name, int32_t type, int32_t value) {
  HMeasDefaultQualifier q;
  std::strncpy(q.itemName, name, sizeof q.itemName - 1);
  q.slotType = type;
  q.slotValue = value;
  return q;
}

HBaseMeasItemDefEx* Item(int32_t id) { return HMeasPoolDefEx::GetInstance()->FindItemDef(id); }
// The table names items by their catalogue key ("VAS.ICA.PS").
const char* KeyOf(const HBaseMeasItemDefEx& item) {
  const char* key = item.GetIdText();
  // The key goes straight into strcmp, which must not be given null.
  return key ? key : "";
}
}  // namespace

std::vector<HMeasDefaultQualifier>& GetDefaultQualifiers() {
  static std::vector<HMeasDefaultQualifier> table;
  return table;
}

void RefreshDefaultQualifiers() {
  std::vector<HMeasDefaultQualifier>& table = GetDefaultQualifiers();
  table.clear();
  HMeasPresetInfoAccessor* presets = GetMeasPresetInfoAccessorHolder().Get();
  const int32_t ica = presets ? presets->GetMeasOption(kIcaDistOption) : 0;
  const int32_t cca = presets ? presets->GetMeasOption(kCcaDistOption) : 0;
  table.push_back(Entry(kIcaPs, QUALIFIER_DIST, DistOf(ica)));
  table.push_back(Entry(kCcaPs, QUALIFIER_DIST, DistOf(cca)));
}

void UpdateVascularPSItems() {
  // The ids are gathered first so that a single notice goes out after both items have changed; an
  // item the pool lacks is left out of it.
  std::vector<int32_t> changed;
  for (const char* name : {kIcaPs, kCcaPs})
    if (HBaseMeasItemDefEx* item = HMeasPoolDefEx::GetInstance()->FindItemDefByName(name)) {
      changed.push_back(item->GetId());
      // With both properties at 1, CollectQualifierSlots reports Loc and Dist for the item from
      // now on.
      item->SetProperty(MEAS_PROP_LOC, 1);
      item->SetProperty(MEAS_PROP_DIST, 1);
    }
  // The exam's stored values of these items now carry Loc and Dist.
  if (HMeasPatientInfoAccessor* patient = GetMeasDataSourceHolder().Get()) patient->NotifyItemsChanged(changed);
}

const HMeasDefaultQualifier* FindDefaultQualifier(const char* itemName, int32_t slotType) {
  if (!itemName) return nullptr;
  for (const HMeasDefaultQualifier& q : GetDefaultQualifiers())
    if (q.slotType == slotType && std::strcmp(q.itemName, itemName) == 0) return &q;
  return nullptr;
}

void CollectQualifierSlots(const HBaseMeasItemDefEx& item, std::vector<int32_t>& out) {
  // The slot type itself indexes kSlotProperty, so the QUALIFIER values and that array must keep
  // the same order. Slots are appended; the list is not cleared.
  for (int32_t type = QUALIFIER_FETUS; type <= QUALIFIER_ANGLE; ++type)
    if (item.GetProperty(kSlotProperty[type]) == 1) out.push_back(type);
}

void CollectQualifierSlots(int32_t itemId, std::vector<int32_t>& out) {
  if (const HBaseMeasItemDefEx* item = Item(itemId)) CollectQualifierSlots(*item, out);
}

std::string CompleteQualifierText(int32_t itemId, const char* text) {
  const std::string given = text ? text : "";
  const HBaseMeasItemDefEx* item = Item(itemId);
  if (!item) return given;
  HMeasQualifier q;
  q.SetText(given);
  std::vector<int32_t> slots, missing;
  CollectQualifierSlots(*item, slots);
  q.GetMissingSlots(slots, missing);
  bool added = false;
  for (int32_t type : missing)
    if (const HMeasDefaultQualifier* d = FindDefaultQualifier(KeyOf(*item), type)) {
      // Only slots missing from the text are set, so a given value always wins. If VAS.ICA.PS
      // carries Dist and its option is 3, a text without Dist gets Dist 1.
      q.SetSlot(type, d->slotValue);
      added = true;
    }
  // A text the defaults leave as it is stays byte for byte what it was.
  return added ? q.GetText() : given;
}

// The two ids play different parts: itemId decides which slots are required, defaultsItemId only
// whose defaults stand in for them. A qualifier that has every required slot matches at once,
// whatever defaultsItemId is.
bool MatchesWithDefaults(int32_t defaultsItemId, const HMeasQualifier& qualifier, int32_t itemId) {
  const HBaseMeasItemDefEx* item = Item(itemId);
  if (!item) return false;
  std::vector<int32_t> slots, missing;
  CollectQualifierSlots(*item, slots);
  qualifier.GetMissingSlots(slots, missing);
  if (missing.empty()) return true;
  const HBaseMeasItemDefEx* defaults = Item(defaultsItemId);
  // Holds nothing but defaults; a missing slot without one stays as a new qualifier has it, and
  // the comparison covers the missing slots alone.
  HMeasQualifier built;
  for (int32_t type : missing)
    if (const HMeasDefaultQualifier* d = defaults ? FindDefaultQualifier(KeyOf(*defaults), type) : nullptr)
      built.SetSlot(type, d->slotValue);
  return built.MatchSlots(qualifier, missing);
}

void FillQualifierSlotsForItem(int32_t itemId, const HMeasQualifier& source, HMeasQualifier& target) {
  std::vector<int32_t> slots;
  CollectQualifierSlots(itemId, slots);
  source.FillQualifierSlots(target, slots);
}

// Compares without changing anything: true when itemId carries every slot of otherItemId. Loc and
// Dist cover Loc but not the other way round, and an other item without slots, or unknown, gives
// true.
bool UpdateItemForExam(int32_t itemId, int32_t otherItemId) {
  std::vector<int32_t> mine, other;
  CollectQualifierSlots(itemId, mine);
  CollectQualifierSlots(otherItemId, other);
  return std::all_of(other.begin(), other.end(),
                     [&](int32_t t) { return std::find(mine.begin(), mine.end(), t) != mine.end(); });
}

void ListConversionQualifiers(int32_t itemId, std::vector<HMeasQualifier>& out) {
  out.clear();
  const HBaseMeasItemDefEx* item = Item(itemId);
  if (!item) return;
  auto add = [&](int32_t loc, const HMeasDefaultQualifier* d) {
    HMeasQualifier q;
    q.SetLoc(loc);
    if (d) q.SetSlot(d->slotType, d->slotValue);
    q.GetText();
    out.push_back(q);
  };
  // This item gets Loc 1 and Loc 2 without any default, and the table is not consulted for it.
  if (std::strcmp(KeyOf(*item), kIcaCcaPs) == 0) {
    add(1, nullptr);
    add(2, nullptr);
    return;
  }
  // Each table entry of the item yields two qualifiers, Loc 1 and Loc 2 with the same default, so
  // one entry gives two; an item not in the table leaves the list empty.
  for (const HMeasDefaultQualifier& d : GetDefaultQualifiers())
    if (std::strcmp(d.itemName, KeyOf(*item)) == 0) {
      add(1, &d);
      add(2, &d);
    }
}
