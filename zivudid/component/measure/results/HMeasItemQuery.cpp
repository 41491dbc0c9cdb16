#include "zivudid/component/measure/results/HMeasItemQuery.h"

#include <cstring>

#include "zivudid/component/measure/model/HGACalculator.h"
#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/model/HObAuthors.h"
#include "zivudid/component/measure/model/HObMeasStudyDef.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/HUnits.h"

namespace {

// Items of the old numbering's first block keep no formula choice of their
// own unless an OB table dates them.
constexpr int32_t kFirstPlainItem = 1024;
constexpr int32_t kLastPlainItem = 1054;
// Limits are compared with a little room for the unit conversion.
constexpr double kLimitSlack = 1e-6;

const HObTableStore& FormulaStore() { return GetGACalculator() ? GetGACalculator()->Store() : BuiltinObTableStore(); }

// The item's GA formulas as the calculator lists them (the built-in author
// first, then the user's tables); the list's "none" entry is no formula.
std::vector<HObTableList::Entry> FormulaList(int32_t itemId) {
  HObTableList list;
  list.itemId = ConvertToOldMeasId(itemId);
  FormulaStore().ListGaTables(list);
  std::vector<HObTableList::Entry> out;
  for (int32_t i = 0; i < list.count && i < HObTableList::kMaxEntries; ++i)
    if (list.entries[i].tableId != kNoObTable) out.push_back(list.entries[i]);
  return out;
}

// What the calculator answers to its "has table" mail for a GA formula.
bool IsFormulaEnabled(int32_t formulaId) { return FormulaStore().HasTable(formulaId, 0); }

// Walks the item's formulas that pass the filter; answers the list's length.
template <typename Take>
int32_t ForEachShownFormula(int32_t itemId, Take take) {
  const std::vector<HObTableList::Entry> formulas = FormulaList(itemId);
  const bool obTable = IsObTableItemId(itemId);
  for (const HObTableList::Entry& f : formulas)
    if (obTable || IsFormulaEnabled(f.tableId)) take(f);
  return static_cast<int32_t>(formulas.size());
}

}  // namespace

HMeasItemQuery::HMeasItemQuery(HMeasPoolDefEx* pool) : m_pool(pool ? pool : HMeasPoolDefEx::GetInstance()) {}

const HBaseMeasItemDefEx* HMeasItemQuery::FindItemDef(int32_t itemId) const {
  return m_pool ? m_pool->FindItemDef(itemId) : nullptr;
}

bool HMeasItemQuery::IsMeasuredItem(int32_t itemId) const {
  const HBaseMeasItemDefEx* def = FindItemDef(itemId);
  return def && (def->GetType() & MEAS_KIND_MEASURE) != 0;
}

int32_t HMeasItemQuery::GetFormulaNamesIfAny(int32_t itemId, std::vector<std::string>& names) const {
  const HBaseMeasItemDefEx* def = FindItemDef(itemId);
  const bool plainBlock = itemId >= kFirstPlainItem && itemId <= kLastPlainItem;
  const bool offersChoice = !plainBlock && def && (def->GetType() & (MEAS_KIND_MEASURE | MEAS_KIND_CALC)) != 0;
  if (!offersChoice && !IsObTableItemId(itemId)) return 0;
  return GetFormulaNames(itemId, names);
}

bool HMeasItemQuery::GetNormalRangeState(int32_t itemId, float value, int32_t unit, int32_t& state) const {
  const HBaseMeasItemDefEx* def = FindItemDef(itemId);
  if (!def) return false;
  const HMeasLimit high = def->GetMaxValue(), low = def->GetMinValue();
  const double highInUnit = ConvertUnit(high.unit, high.value, unit);
  const double lowInUnit = ConvertUnit(low.unit, low.value, unit);
  state = lowInUnit - kLimitSlack < value && value < highInUnit + kLimitSlack ? 2 : 1;
  return true;
}

void GetFormulaIds(int32_t itemId, std::vector<int32_t>& ids) {
  ids.clear();
  ForEachShownFormula(itemId, [&](const HObTableList::Entry& f) { ids.push_back(f.tableId); });
}

int32_t GetFormulaNames(int32_t itemId, std::vector<std::string>& names) {
  return ForEachShownFormula(itemId, [&](const HObTableList::Entry& f) {
    names.emplace_back(f.name, strnlen(f.name, sizeof f.name));
  });
}

bool IsAspBspItem(const HBaseMeasItemDefEx& def) {
  const char* name = def.GetName();
  if (!name) return false;
  return std::strcmp(name, Translate("ASP")) == 0 || std::strcmp(name, Translate("BSP")) == 0;
}

bool AppliesToCombination(const HBaseMeasItemDefEx* def, const std::map<int32_t, int32_t>& slotTypes) {
  for (const auto& entry : slotTypes)
    if (!def || def->GetProperty(entry.first) != 1) return false;
  return true;
}
