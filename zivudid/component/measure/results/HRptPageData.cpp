/*
 * Holds the report page as a tree of groups and entries and answers whether any of it has
 * something to show. The page asks its groups, a group its entries, nested groups included, and
 * the first yes ends the search. Ownership moves by unique_ptr: AddGroup takes a group over,
 * DetachItem hands an entry back.
 */
#include "zivudid/component/measure/results/HRptPageData.h"

#include "zivudid/component/measure/HMeasConverters.h"
#include "zivudid/component/measure/results/HMeasItemQuery.h"
#include "zivudid/framework/commontool/HTranslate.h"

int32_t ClassifyValueType(int32_t valueType) {
  if (valueType == 1) return 0;
  if (valueType == 7 || (valueType >= 10 && valueType <= 15)) return 1;
  return 2;
}

bool HasGaFormulas(int32_t itemId) {
  std::vector<std::string> names;
  return HMeasItemQuery().GetFormulaNamesIfAny(itemId, names) > 0;
}

void HRptItem::SetValueKind(int32_t valueType) {
  // Value type 12 is class 1, so the formula query decides between kinds 3 and 5; for other
  // classes the query is not run and the kind stays as it was.
  if (ClassifyValueType(valueType) == 1) kind = HasGaFormulas(id) ? RPT_KIND_FETAL_GA : RPT_KIND_FETAL;
}

int32_t HRptItem::SetFindKind(int32_t valueType) {
  const int32_t c = ClassifyValueType(valueType);
  if (c == 1) kind = RPT_KIND_FETAL_GA;
  return c;
}


HFindRptItem::HFindRptItem(const HFindItem& item) : HRptItem(item.id), text(item.name), options(item.choices) {
  if (item.sided) SetQualifier(RPT_QUALIFIER_SIDE, item.side);
}

const char* HFindRptItem::GetDisplayText() {
  display = text ? text : "";
  if (HasQualifier(RPT_QUALIFIER_SIDE)) {
    const int32_t side = GetQualifier(RPT_QUALIFIER_SIDE);
    display += "(";
    display += ConvertedText(MeasConverters().side, side);
    display += ")";
  }
  return display.c_str();
}

bool HRptGroupData::HasContent() const {
  for (const auto& item : items)
    if (item->HasContent()) return true;
  return false;
}

std::unique_ptr<HRptItem> HRptGroupData::DetachItem(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= items.size()) return nullptr;
  // Moved out before the erase, which would otherwise destroy the entry; later entries then shift
  // down by one index.
  std::unique_ptr<HRptItem> item = std::move(items[static_cast<size_t>(index)]);
  items.erase(items.begin() + index);
  return item;
}

bool HRptGroupData::HasLeafItem() const {
  for (const auto& item : items) {
    if (item->GetKind() != RPT_KIND_GROUP) return true;
    if (static_cast<const HRptGroupData*>(item.get())->HasLeafItem()) return true;
  }
  return false;
}

void HRptPageData::AddGroup(std::unique_ptr<HRptGroupData> group) {
  // One slot always stays free, as the page has always kept it.
  if (count >= GetCapacity() - 1) groups.resize(groups.size() * 2);
  // With 50 slots, a call at count 49 has just grown the table to 100, even if this group is then
  // dropped.
  if (group && !group->items.empty() && count < GetCapacity()) groups[static_cast<size_t>(count++)] = std::move(group);
}

bool HasCount(const std::vector<HEmergencyCount>& counts) {
  for (const HEmergencyCount& c : counts)
    if (c.count >= 1) return true;
  return false;
}

bool HRptPageData::HasContent() const {
  if (hasText || HasCount(emergencyCounts)) return true;
  // Stops at count, because the slots beyond it hold null pointers.
  for (int32_t i = 0; i < count; ++i)
    if (groups[static_cast<size_t>(i)]->HasContent()) return true;
  return false;
}
