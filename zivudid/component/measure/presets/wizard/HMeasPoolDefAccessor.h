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

#include "src/kernel/HUiObjectIds.h"
#include "zivudid/component/measure/presets/wizard/HMeasWizardData.h"

class HBaseMeasItemDefEx;
class HBaseMeasOpDef;
class HCalcItemDefCustomEx;
class HCalcItemDefEx;
class HCalcOpDef;
class HCalcOpDefCustom;
class HFormulaDefEx;
class HMeasOpDef;
class HReportItemDataDef;
class HReportTemplate;

// Told of each report item that leaves a template because its measurement
// item went: the item and the id of the group it was under.
class HReportItemRemovalListener {
 public:
  virtual ~HReportItemRemovalListener() = default;
  virtual void OnReportItemRemoved(const HReportItemDataDef& item, int32_t parentId) = 0;
};

// The measurement preset dialog's answers while it edits report templates:
// mail 26501 fills a pointer to the list it edits, 26459 answers its
// listener.
constexpr int32_t MEAS_MAIL_EDITED_TEMPLATES = 26501;
constexpr int32_t MEAS_MAIL_TEMPLATE_LISTENER = 26459;
// The operation id a study keeps in place of one that left it.
constexpr int32_t kMeasPlaceholderOpId = 1000;

class MeasPoolDefAccessor {
 public:
  // The items the package's dependency graph computes from the item (the
  // item itself not among them).
  void CollectRelatedItems(int32_t itemId, std::set<int32_t>& out);
  // The user calculated items of the item's package whose formulas read it,
  // directly or through one another.
  void CollectDependentCalcItems(int32_t itemId, std::set<int32_t>& out);
  // The user calculations from which the operation is reached through
  // sub-operations (the operation itself not among them).
  void CollectDependentCalcOps(int32_t operationId, std::set<int32_t>& out);
  // One step of that walk: the calculation goes on the path; reaching the
  // target puts the whole path into out. A calculation already on the path
  // is not entered again (a ring of sub-operations ends).
  bool CollectPathsToOp(const HCalcOpDefCustom& op, int32_t targetId, std::set<int32_t>& out,
                        std::vector<int32_t>& path);
  bool HasDependents(int32_t operationId);
  // The studies under the keys 0, 1 and 3 of every package holding the
  // operation directly, and the user studies nested in them that do.
  void FindStudiesContaining(int32_t operationId, std::vector<int32_t>& out);
  // Out of each of those studies; the place holder takes its menu position.
  void RemoveOpFromStudies(int32_t operationId);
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
  // The item goes with every user calculated item reading it: their
  // entries leave the package's measurements, the calculations left without
  // their item go, the graph and the pool forget them, and the report
  // templates the preset dialog edits lose them.
  void DeleteItem(int32_t itemId);
  // The user calculations built on the user operation (and the operation
  // itself when asked) leave the studies and the pool with their items.
  void DeleteOp(int32_t operationId, bool includeSelf);
  // The package's measurements lose the entries of the items; its user
  // calculations of those items, or of none, go.
  void RemoveDeletedItemsFromOps(const std::set<int32_t>& items, int32_t package);
  // A user calculation's own stand-ins leave the pool and its list empties.
  void RemoveOwnPseudoSubOps(int32_t operationId);
  // The report items of the items leave the templates, each told to the
  // listener first; nothing without templates.
  void RemoveItemsFromReportTemplates(const std::set<int32_t>& items, std::vector<HReportTemplate*>* templates,
                                      HReportItemRemovalListener* listener);
  // The edited calculation takes over the new one when they differ (true);
  // the new one leaves the pool either way.
  bool ApplyModifiedCalc(int32_t editedOpId, int32_t newOpId);
  // Formula, name and properties 1 to 16 (the shared-use count kept).
  void CopyCalcItem(HCalcItemDefCustomEx& dst, const HCalcItemDefCustomEx& src);
  // The wizard's edits of a calculated item taken over: its name, the
  // properties the edits hold and the formula; refused, nothing changed,
  // when the new formula would read the item.
  bool ApplyCalcItemEdits(HCalcItemDefCustomEx& edited, const HCalcItemDefCustomEx& edits);
  // Sub-operations (a stand-in by what it stands for), name and properties.
  void CopyCalcOp(HCalcOpDefCustom& dst, const HCalcOpDefCustom& src);
  // The item and the calculations reading it leave the pool; answers the
  // ids that went.
  std::set<int32_t> DeleteCustomItem(int32_t itemId, int32_t category) const;
};

MeasPoolDefAccessor* GetMeasPoolDefAccessor();
