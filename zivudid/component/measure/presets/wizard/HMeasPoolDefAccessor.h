#pragma once
// The one place that answers what depends on a definition of the pool:
// which calculated items read an item, which calculations run an
// operation, which measured items a formula finally rests on, and which
// measurements a calculation can take for an operand. Every answer is
// worked out from the pool when asked. Formulas read from files may read
// one another in a ring: every walk visits a calculated item once, and a
// formula that would read its own item is refused.
#include <cstdint>
#include <set>
#include <vector>

#include "zivudid/component/measure/presets/wizard/HMeasWizardData.h"

class HBaseMeasItemDefEx;
class HBaseMeasOpDef;
class HCalcItemDefEx;
class HCalcOpDef;
class HFormulaDefEx;
class HMeasOpDef;

class MeasPoolDefAccessor {
 public:
  // The items the package's dependency graph computes from the item (the
  // item itself not among them).
  void CollectRelatedItems(int32_t itemId, std::set<int32_t>& out);
  // The user calculated items of the item's package whose formulas read it,
  // directly or through one another.
  void CollectDependentCalcItems(int32_t itemId, std::set<int32_t>& out);
  void CollectDependentCalcOps(int32_t operationId, std::set<int32_t>& out);
  bool HasDependents(int32_t operationId);
  // The measured items under the formula, in parameter order, each
  // calculated item walked once.
  void CollectMeasuredOperands(const HCalcItemDefEx& calcItem, std::vector<int32_t>& out);
  bool IsFormulaOperand(int32_t itemId, const HCalcItemDefEx& calcItem);
  // Whether the formula, given to the calculated item, would read the item
  // itself, directly or through other calculated items.
  bool IsCyclicFormula(int32_t calcItemId, const HFormulaDefEx& formula);

  bool MeasOpHasItem(int32_t itemId, const HMeasOpDef& op);
  bool CalcOpHasItem(int32_t itemId, const HCalcOpDef& op);
  bool OpHasItem(int32_t itemId, const HBaseMeasOpDef& op);
  // The operation's results that are measured items.
  int32_t CountMeasuredResults(const HMeasOpDef& op);
  // The measurements yielding the item, in id order (no stand-ins, no
  // trace parts); answers the one with the fewest measured results (the
  // lowest id among equals), -1 for none.
  int32_t FindProducingMeasurements(int32_t itemId, std::vector<int32_t>& out);
  void AddMeasurementChoices(int32_t itemId, std::vector<HSubOpState>& choices);
  // The choices for one operand: its measurements, the calculation that
  // yields it, or the measurements of what it is computed from.
  bool CollectSubOpChoices(int32_t itemId, std::vector<HSubOpState>& choices);
  // Every operand's choices, each operation once (ticked when any of its
  // entries was).
  void MergeSubOpChoices(const std::vector<int32_t>& operandIds, std::vector<HSubOpState>& choices);
  void GetSubOpStates(int32_t itemId, std::set<int32_t>& out);

  // What the Property dialog and the wizard's measurement page change: what
  // a user result takes along when it goes.
  // The user calculations of the category reading the item, directly or
  // through one another.
  std::set<int32_t> CollectDependentItems(int32_t itemId, int32_t category) const {
    return ::CollectDependentItems(itemId, category);
  }
  std::set<int32_t> CollectDependentCalcItems(int32_t itemId, int32_t category) const {
    return CollectDependentItems(itemId, category);
  }
  std::set<int32_t> CollectSubItems(int32_t itemId, int32_t category) const { return ::CollectSubItems(itemId, category); }
  // The calculation operations of the pool yielding the item.
  std::vector<HSubOpState> GetSubOpStates(int32_t itemId) const;
  // Whether dropping the user result takes others along: a calculation
  // reads it, or a calculation operation yields it.
  bool HasRelatedItems(int32_t itemId, int32_t category) const;
  // The item's definition leaves the pool (false when there was none).
  bool DeleteItem(int32_t itemId) const;
  // The item and the calculations reading it leave the pool; answers the
  // ids that went.
  std::set<int32_t> DeleteCustomItem(int32_t itemId, int32_t category) const;
};

MeasPoolDefAccessor* GetMeasPoolDefAccessor();
