#pragma once
// What report and result code asks about a measurement item before it
// formats a value: whether it is measured, which gestational-age formulas
// date it, whether a value lies inside the item's limits, and whether the
// item takes a combination of qualifier slots. The queries that need the
// definition pool are members; the pool is borrowed, never owned.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class HBaseMeasItemDefEx;
class HMeasPoolDefEx;

class HMeasItemQuery {
 public:
  // The process-wide pool when none is given.
  explicit HMeasItemQuery(HMeasPoolDefEx* pool = nullptr);

  const HBaseMeasItemDefEx* FindItemDef(int32_t itemId) const;
  // A definition exists and carries the measured flag.
  bool IsMeasuredItem(int32_t itemId) const;
  // For a measured or calculated item outside the ids 1024 to 1054, or any
  // item that dates by an OB table: fills `names` as GetFormulaNames does
  // and answers the number of the item's formulas. Any other item: 0, and
  // `names` stays as it was.
  int32_t GetFormulaNamesIfAny(int32_t itemId, std::vector<std::string>& names) const;
  // 2 inside the limits (converted into the value's unit), 1 outside; false
  // and `state` untouched for an item without a definition.
  bool GetNormalRangeState(int32_t itemId, float value, int32_t unit, int32_t& state) const;

 private:
  HMeasPoolDefEx* m_pool;
};

// The item's gestational-age formulas in their list's order: the ids of
// those enabled (all of them for an OB table item), after emptying `ids`.
void GetFormulaIds(int32_t itemId, std::vector<int32_t>& ids);
// The same filter, appending names; answers how many formulas the item's
// list holds, enabled or not.
int32_t GetFormulaNames(int32_t itemId, std::vector<std::string>& names);
// The item's name is the current language's "ASP" or "BSP".
bool IsAspBspItem(const HBaseMeasItemDefEx& def);
// Every slot type the map names is one the definition takes (its property
// is 1); the map's own values do not matter. An empty map applies to any
// item, a non-empty one to no missing definition.
bool AppliesToCombination(const HBaseMeasItemDefEx* def, const std::map<int32_t, int32_t>& slotTypes);
