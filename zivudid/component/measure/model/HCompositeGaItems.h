#pragma once
// The four fetal measurements a composite ultrasound age is computed from
// (BPD, HC, AC, FL): which take part, their ids in the definition pool, the
// names the formulas give them, and the age formula of every combination of
// them (sizes in centimetres, the age in weeks). Process-wide state of the
// application thread: the flags stay as last set, a resolved id for the run.
#include <cstdint>
#include <vector>

class HStringList;

constexpr int32_t kCompositeGaItemCount = 4;
// An item name the pool has no definition of.
constexpr int32_t kCompositeItemNotFound = -100;

void EnableAllCompositeItems();
void DisableAllCompositeItems();
// The first row of that name; a name no row has changes nothing.
void SetCompositeItemEnabled(const char* name, bool enabled);
// The enabled rows' names in table order.
void ListEnabledCompositeItems(HStringList& out);
// For every enabled row, each id whose pool definition carries the row's
// name (an id given twice gives the name twice).
void CollectObItemDefs(HStringList& out, const std::vector<int32_t>& ids);
// The row's id in the pool, looked up once; -1 for a name no row has.
int32_t GetCompositeItemId(const char* name);
// The name the formulas use; null for a name no row has.
const char* GetCompositeItemLabel(const char* name);
bool IsHadlockTable(const char* name, int32_t tableId);
// The formula of the names' combination; empty for none.
const char* GetCompositeGaFormula(const HStringList& names);
