/*
 * Answers questions about the pool's definitions by walking the pool anew on each call; the
 * accessor object keeps no results. Formula walks go down from a calculated item to measured
 * items, and the choices for sub-operations are built on them: MergeSubOpChoices calls
 * CollectSubOpChoices for each operand, which can end in AddMeasurementChoices and
 * FindProducingMeasurements. The collecting methods add to the caller's container without emptying
 * it, so a caller that wants a fresh answer passes an empty one.
 */
#include "zivudid/component/measure/presets/wizard/HMeasPoolDefAccessor.h"

#include <algorithm>

#include "zivudid/component/measure/model/HMeasDefCursors.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"

namespace {
HMeasPoolDefEx* DefinitionPool() { return HMeasPoolDefEx::GetInstance(); }

const HCalcItemDefEx* FindCalcItemOfPool(int32_t id) { return dynamic_cast<const HCalcItemDefEx*>(DefinitionPool()->FindItemDef(id)); }

// An id the pool does not hold gives false here and null from FindCalcItemOfPool, so a formula's
// reference to a missing item is passed over by the walk below.
bool IsMeasuredItemOfPool(int32_t id) {
  const HBaseMeasItemDefEx* item = DefinitionPool()->FindItemDef(id);
  return item && !dynamic_cast<const HCalcItemDefEx*>(item);
}

// The formula's parameters in order; a calculated item already walked is
// not walked again, so that a ring of formulas ends.
void WalkOperands(const HFormulaDefEx* formula, std::vector<int32_t>& measured, std::set<int32_t>& walked) {
  if (!formula) return;
  for (const HFormulaRef& ref : formula->Refs()) {
    if (IsMeasuredItemOfPool(ref.itemId)) {
      // Repeats are kept: with X = A + C and C = A * B, the walk of X lists A, A, B.
      measured.push_back(ref.itemId);
    } else if (const HCalcItemDefEx* calc = FindCalcItemOfPool(ref.itemId); calc && walked.insert(ref.itemId).second) {
      WalkOperands(calc->GetFormula(), measured, walked);
    }
  }
}

}  // namespace

MeasPoolDefAccessor* GetMeasPoolDefAccessor() {
  static MeasPoolDefAccessor accessor;
  return &accessor;
}

void MeasPoolDefAccessor::CollectRelatedItems(int32_t itemId, std::set<int32_t>& out) {
  const HBaseMeasItemDefEx* item = DefinitionPool()->FindItemDef(itemId);
  if (!item) return;
  const std::set<int32_t> found = CollectSubItems(itemId, item->GetProperty(MEAS_PROP_PACKAGE));
  out.insert(found.begin(), found.end());
}

void MeasPoolDefAccessor::CollectDependentCalcItems(int32_t itemId, std::set<int32_t>& out) {
  const HBaseMeasItemDefEx* item = DefinitionPool()->FindItemDef(itemId);
  if (!item) return;
  // The item's own package is the filter, so readers in other packages stay out; a package
  // property of -1 lifts the filter.
  const std::set<int32_t> found = CollectDependentItems(itemId, item->GetProperty(MEAS_PROP_PACKAGE));
  out.insert(found.begin(), found.end());
}

bool MeasPoolDefAccessor::HasDependents(int32_t operationId) { return HasDependentCalcs(operationId); }

void MeasPoolDefAccessor::CollectMeasuredOperands(const HCalcItemDefEx& calcItem, std::vector<int32_t>& out) {
  // Seeding the walk with the item's own id keeps a ring that leads back to it from walking its
  // formula twice.
  std::set<int32_t> walked{calcItem.GetId()};
  WalkOperands(calcItem.GetFormula(), out, walked);
}

bool MeasPoolDefAccessor::IsFormulaOperand(int32_t itemId, const HCalcItemDefEx& calcItem) {
  // The direct test also catches a calculated operand, which the walk below does not list; a
  // calculated item reached solely through another formula gives false.
  if (calcItem.GetFormula() && calcItem.GetFormula()->HasRefTo(itemId)) return true;
  std::vector<int32_t> measured;
  CollectMeasuredOperands(calcItem, measured);
  return std::find(measured.begin(), measured.end(), itemId) != measured.end();
}

bool MeasPoolDefAccessor::IsCyclicFormula(int32_t calcItemId, const HFormulaDefEx& formula) {
  return FormulaReadsItem(formula, calcItemId);
}

bool MeasPoolDefAccessor::MeasOpHasItem(int32_t itemId, const HMeasOpDef& op) {
  for (int32_t i = 0; i < op.GetEntryCount(); ++i)
    if (const HMeasResultEntry* e = op.GetEntry(i); e && e->itemId == itemId) return true;
  return false;
}

bool MeasPoolDefAccessor::CalcOpHasItem(int32_t itemId, const HCalcOpDef& op) { return op.GetItemId() == itemId; }

bool MeasPoolDefAccessor::OpHasItem(int32_t itemId, const HBaseMeasOpDef& op) {
  if (const auto* m = dynamic_cast<const HMeasOpDef*>(&op)) return MeasOpHasItem(itemId, *m);
  if (const auto* c = dynamic_cast<const HCalcOpDef*>(&op)) return CalcOpHasItem(itemId, *c);
  return false;
}

int32_t MeasPoolDefAccessor::CountMeasuredResults(const HMeasOpDef& op) {
  int32_t n = 0;
  for (int32_t i = 0; i < op.GetEntryCount(); ++i)
    if (const HMeasResultEntry* e = op.GetEntry(i); e && IsMeasuredItemOfPool(e->itemId)) ++n;
  return n;
}

int32_t MeasPoolDefAccessor::FindProducingMeasurements(int32_t itemId, std::vector<int32_t>& out) {
  int32_t preferred = -1, fewest = 100000;
  for (const auto& [id, def] : DefinitionPool()->Ops()) {
    const auto* op = dynamic_cast<const HMeasOpDef*>(def.get());
    if (!op || !(op->GetType() & MEAS_KIND_MEASURE) || (op->GetType() & MEAS_KIND_PSEUDO)) continue;
    if (HasIntMapValue(op->Properties(), MEAS_PROP_TRACE_SUB) || !MeasOpHasItem(itemId, *op)) continue;
    out.push_back(id);
    // The strict comparison keeps the earliest of equals: with result counts 3, 2, 2 for ids 10,
    // 20, 30 the answer is 20.
    if (const int32_t n = CountMeasuredResults(*op); n < fewest) {
      fewest = n;
      preferred = id;
    }
  }
  return preferred;
}

void MeasPoolDefAccessor::AddMeasurementChoices(int32_t itemId, std::vector<HSubOpState>& choices) {
  std::vector<int32_t> ops;
  const int32_t preferred = FindProducingMeasurements(itemId, ops);
  for (int32_t id : ops) choices.push_back({id, id == preferred, 0});
}

bool MeasPoolDefAccessor::CollectSubOpChoices(int32_t itemId, std::vector<HSubOpState>& choices) {
  if (IsMeasuredItemOfPool(itemId)) {
    AddMeasurementChoices(itemId, choices);
    return true;
  }
  const HCalcItemDefEx* calc = FindCalcItemOfPool(itemId);
  if (!calc) return false;
  // A calculation that yields the item wins over its operands' measurements: the first in the pool
  // ends the search, and the formula is walked just when there is none.
  for (const auto& [id, def] : DefinitionPool()->Ops())
    if (const auto* op = dynamic_cast<const HCalcOpDef*>(def.get());
        op && (op->GetType() & MEAS_KIND_CALC) && CalcOpHasItem(itemId, *op)) {
      choices.push_back({id, true, 1});
      return true;
    }
  std::vector<int32_t> measured;
  CollectMeasuredOperands(*calc, measured);
  for (int32_t m : measured) AddMeasurementChoices(m, choices);
  // True means measured operands were found, even if no measurement yields them and choices stayed
  // as it was.
  return !measured.empty();
}

void MeasPoolDefAccessor::MergeSubOpChoices(const std::vector<int32_t>& operandIds, std::vector<HSubOpState>& choices) {
  std::vector<HSubOpState> all;
  for (int32_t operand : operandIds) CollectSubOpChoices(operand, all);
  for (const HSubOpState& s : all) {
    // The search covers entries added in this loop too, so repeats within all collapse: operation
    // 5 unticked for one operand and ticked for another ends as one ticked entry.
    auto known = std::find_if(choices.begin(), choices.end(), [&](const HSubOpState& c) { return c.opId == s.opId; });
    if (known == choices.end())
      choices.push_back(s);
    else if (s.selected)
      known->selected = true;
  }
}

void MeasPoolDefAccessor::GetSubOpStates(int32_t itemId, std::set<int32_t>& out) {
  std::vector<HSubOpState> choices;
  CollectSubOpChoices(itemId, choices);
  for (const HSubOpState& s : choices) out.insert(s.opId);
}
