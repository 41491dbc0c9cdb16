/*
 * Keeps a small table of fetal measurements and picks the age formula that fits a set of them.
 * Names lead to table rows, and a row's position gives its bit in the mask that indexes the
 * formulas. The enabled flags steer only the two listing functions; the id, label and formula
 * lookups ignore them. The table is shared, changeable state without a lock.
 */
#include "zivudid/component/measure/model/HCompositeGaItems.h"

#include <cstring>

#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/framework/commontool/HStringList.h"

namespace {

// The label has to match the variable name used in the formula texts, while itemName is what
// callers pass and what the pool knows.
struct CompositeGaItem {
  const char* itemName;
  bool enabled;
  int32_t itemId;  // -1 until looked up
  const char* label;
  int32_t hadlockTableId;
};

// The row order is the bit order of the formula masks: moving a row would silently select formulas
// for other measurements.
CompositeGaItem g_items[kCompositeGaItemCount] = {
    {"OB.BPD", true, -1, "BPD", 16},
    {"OB.HC", true, -1, "HC", 24},
    {"OB.AC", true, -1, "AC", 28},
    {"OB.FL", true, -1, "FL", 33},
};

// By the mask of the items taken (BPD 1, HC 2, AC 4, FL 8), spaces as given.
const char* const kFormulas[16] = {
    "",
    "9.54+1.482*BPD+0.1676*POW(BPD,2)",
    "8.96+0.540*HC+0.0003*POW(HC,3)",
    "10.32+0.009*POW(HC,2)+1.3200*BPD+0.00012*POW(HC,3)",
    "8.14+0.753*AC+0.0036*POW(AC,2)",
    "9.57+0.524*AC+0.1220*POW(BPD,2)",
    "10.31+0.012*POW(HC,2)+0.3850*AC",
    "10.58+0.005*POW(HC,2) +0.3635*AC+ 0.02864*BPD*AC",
    "10.35+2.460*FL+0.170*POW(FL,2)",
    "10.50+0.197*BPD*FL+0.9500*FL+0.7300*BPD",
    "11.19+0.070*HC*FL+0.2630*HC",
    "11.38+0.070*HC*FL+0.9800*BPD",
    "10.47+0.442*AC+0.3140*POW(FL,2)-0.0121*POW(FL,3)",
    "10.61+0.175*BPD*FL+0.2970*AC+0.7100*FL",
    "10.33+0.031*HC*FL+0.3610*HC+0.0298*AC*FL",
    "10.85+0.060*HC*FL+0.6700*BPD+0.1680*AC",
};

// The match is exact and case-sensitive; a null name finds no row.
CompositeGaItem* Find(const char* name) {
  if (!name) return nullptr;
  for (CompositeGaItem& r : g_items)
    if (std::strcmp(r.itemName, name) == 0) return &r;
  return nullptr;
}

int32_t IndexOf(const char* name) {
  const CompositeGaItem* r = Find(name);
  return r ? static_cast<int32_t>(r - g_items) : -1;
}

}  // namespace

void EnableAllCompositeItems() {
  for (CompositeGaItem& r : g_items) r.enabled = true;
}

void DisableAllCompositeItems() {
  for (CompositeGaItem& r : g_items) r.enabled = false;
}

void SetCompositeItemEnabled(const char* name, bool enabled) {
  if (CompositeGaItem* r = Find(name)) r->enabled = enabled;
}

void ListEnabledCompositeItems(HStringList& out) {
  out.Clear();
  for (const CompositeGaItem& r : g_items)
    if (r.enabled) out.Add(r.itemName);
}

// The names come out in table order, whatever the order of the ids; ids without a definition or
// without an id text are passed over.
void CollectObItemDefs(HStringList& out, const std::vector<int32_t>& ids) {
  out.Clear();
  const HMeasPoolDefEx* pool = HMeasPoolDefEx::GetInstance();
  for (const CompositeGaItem& r : g_items) {
    if (!r.enabled) continue;
    for (int32_t id : ids) {
      // The rows' names are the definitions' id texts.
      const HBaseMeasItemDefEx* def = pool->FindItemDef(id);
      const char* name = def ? def->GetIdText() : nullptr;
      if (name && std::strcmp(name, r.itemName) == 0) out.Add(r.itemName);
    }
  }
}

// A failed lookup is stored as well: the row then holds -100 instead of -1 and the pool is not
// asked again. A first call made before the pool holds the definition therefore fixes "not found"
// for the run.
int32_t GetCompositeItemId(const char* name) {
  CompositeGaItem* r = Find(name);
  if (!r) return -1;
  if (r->itemId == -1) {
    const HBaseMeasItemDefEx* def = HMeasPoolDefEx::GetInstance()->FindItemDefByName(r->itemName);
    r->itemId = def ? def->GetId() : kCompositeItemNotFound;
  }
  return r->itemId;
}

const char* GetCompositeItemLabel(const char* name) {
  const CompositeGaItem* r = Find(name);
  return r ? r->label : nullptr;
}

bool IsHadlockTable(const char* name, int32_t tableId) {
  const CompositeGaItem* r = Find(name);
  return r && r->hadlockTableId == tableId;
}

// The order of the names does not matter: BPD and FL set bits 1 and 8, and entry 9 is the formula
// of those two. Unknown names are skipped, so a list of nothing else gives the empty text.
const char* GetCompositeGaFormula(const HStringList& names) {
  int32_t mask = 0;
  for (int32_t i = 0; i < names.GetCount(); ++i) {
    const int32_t index = IndexOf(names.GetAt(i));
    if (index < 0) continue;
    // Callers list each item once; a name given twice would add up to
    // another combination's formula, so it gives none.
    if (mask & (1 << index)) return "";
    mask |= 1 << index;
  }
  // Four rows give a mask of at most 15, so the index stays inside the table; a fifth row would
  // need 32 formulas.
  return kFormulas[mask];
}
