#pragma once
// What the custom-measurement wizard fills: the name rules its pages share,
// and for a user calculation the items that may be operands and the formula
// typed with item names in square brackets ("[Dist A]*2+[Dist B]"), turned
// into variables M1, M2, ... tied to operand ids.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class HMeasPoolDefEx;
class HBaseMeasItemDefEx;
class HCalcItemDefCustomEx;
class HCalcOpDefCustom;
class HFormulaDefCustomEx;
class HMeasKeyedDef;

// A candidate sub-operation of a user calculation, as the sequence page
// shows it.
struct HSubOpState {
  int32_t opId = -1;
  bool selected = false;
  int32_t calcChoice = 0;
};

// --- name rules ---
std::string TrimBlanks(const std::string& text);
// The first of '[', ']' and '*' (tested in that order) that the name holds.
bool FindInvalidNameChar(const std::string& name, char& found);
// False after a warning box naming the character.
bool CheckNameChars(const std::string& name);
// Whether an item (an operation) of the pool other than the excluded one is
// called the name, with or without the user marker; items only among those
// of the category when one is given.
bool ItemNameExists(const std::string& name, int32_t excludeItemId, int32_t category = -1);
bool OpNameExists(const std::string& name, int32_t excludeOpId);
// The first item of the pool called the name, with or without the user
// marker; -1 for none.
int32_t FindItemIdByName(const std::string& name);
// Whether a study directly under the study, other than the excluded one,
// is called the name, with or without the user marker.
bool StudyNameExistsIn(int32_t studyId, const std::string& name, int32_t excludedId);
std::string StripNameMarker(const std::string& text);

// --- what a change of a user calculation touches ---
// The user calculated items of the category (every category for -1) whose
// formulas read the item, directly or through one another.
std::set<int32_t> CollectDependentItems(int32_t itemId, int32_t category);
// The items the package's dependency graph lists as computed from the item,
// directly or through others (at most 100); the graph is rebuilt first, so
// that it holds what the pool holds now.
std::set<int32_t> CollectSubItems(int32_t itemId, int32_t category);
// The user calculations that run the operation as a sub-operation,
// directly or through other calculations.
std::set<int32_t> CollectDependentCalcOps(int32_t opId);
// Whether changing the user calculation would delete another: one that runs
// it, or one whose formula reads its calculated item.
bool HasDependentCalcs(int32_t opId);
// The edited user calculation takes the name, formula, properties and
// sub-operations of the new one when they differ (true); the new one and
// its calculated item leave the pool either way.
bool ApplyModifiedCalc(int32_t editedOpId, int32_t resultOpId);
// What depended on the calculation's old form goes: every calculation
// HasDependentCalcs counts, with its calculated item, out of each study
// and the pool. Answers the ids that went.
std::set<int32_t> DeleteDependentCalcs(int32_t opId);
// A user operation leaves the system with every calculation built on it
// and their items; each package study keeps a placeholder where one stood.
// Answers the ids that went (none for a factory operation).
std::set<int32_t> DeleteUserOperation(int32_t opId);


// The longest variable formula a calculation keeps.
constexpr size_t kMaxVariableFormula = 88;

class HMeasWizardDataInterface {
 public:
  HMeasWizardDataInterface();
  virtual ~HMeasWizardDataInterface() = default;
  virtual void Reset() {}
  // A study: a user study of the package under a new study id.
  virtual void Commit();
  // The wizard left by Cancel: whatever the run put in the pool goes.
  virtual void OnWizardCancel() {}
  // Complete asks this before anything is committed.
  virtual bool ConfirmComplete() { return true; }
  virtual int32_t GetKind() const { return m_kind; }
  // The header the wizard's first page fills, taken over when the page
  // replaces the object by one of another kind.
  void CopyHeaderFrom(const HMeasWizardDataInterface& other);
  // Whether a study directly under the parent study has the name.
  bool StudyNameExists(const std::string& name) const;

  int32_t resultOpId = -1, resultItemId = -1;
  int32_t appRegion = 1;
  int32_t appRegionIndex = 0;
  int32_t parentStudyId = -1;
  std::string name = "Custom1";
  // The wizard's first and last page (a last page 2 means the page shown
  // decides).
  int32_t firstStep = 3, lastStep = 2;

 protected:
  HMeasPoolDefEx* m_pool;
  int32_t m_kind = 1;
};

// A user measurement: one measuring operation with its tool type, method
// and result items (which the wizard's page already put in the pool).
class HMeasWizardMeasDataInterface : public HMeasWizardDataInterface {
 public:
  struct ResultItem {
    int32_t resultCode = 0;
    int32_t second = 0;
    std::string name;
    bool enabled = true;
    int32_t itemId = -1;
  };
  HMeasWizardMeasDataInterface() { m_kind = 2; }
  int32_t GetKind() const override { return 2; }
  // The operation in the pool, its results renamed, limited and qualified.
  void Commit() override;
  // The results' items leave the pool (a cancelled wizard).
  void Rollback();
  void OnWizardCancel() override { Rollback(); }

  int32_t toolTypeIndex = 0, methodIndex = 0;
  int32_t methodCode = 255, toolType = 255;
  std::vector<ResultItem> results;
  bool hasMultiFetus = false, hasLeftRight = false, hasProxMidDist = false;

 private:
  void SetQualifiers(HMeasKeyedDef& def) const;
};

class HMeasWizardCalcDataInterface : public HMeasWizardDataInterface {
 public:
  HMeasWizardCalcDataInterface();
  int32_t GetKind() const override { return 3; }
  void Reset() override;
  // A new calculation is named on the first page.
  virtual bool CanEditName() const { return false; }
  // A measurement item or an operation of the pool has the name.
  virtual bool NameExists(const std::string& text) const;
  // The operations that measure the formula's operands, each once, all
  // chosen: what the sequence page offers.
  void BuildSubOpStates();

  void BuildCandidateItems(const std::set<int32_t>* exclude);
  // Whether a typed formula would be taken, over the operands this run
  // offers, without changing what the object holds.
  bool ParseFormula(const std::string& text) const;
  static bool IsExcludedOperand(const HBaseMeasItemDefEx& item, int32_t packageId);
  // Translates, checks and resolves a typed formula; false leaves the map
  // and the variable formula as far as they got.
  // False too when an operand reads the item being edited: the item would
  // read itself.
  bool SetFormula(const std::string& text);
  // The calculated item a change is for; -1 for a new one.
  virtual int32_t GetEditedItemId() const { return -1; }
  static bool TranslateFormula(const std::string& text, std::string& variableFormula,
                               std::map<std::string, std::string>& variables);
  static bool CheckBrackets(const std::string& text, size_t& longestName);
  bool IsNameAssigned(const std::string& itemName) const;
  std::string FindVariableOfName(const std::string& itemName) const;
  bool IsCandidateName(const std::string& itemName) const;
  void ResolveOperands();
  std::string GetOperandVariable(int32_t itemId) const;
  // The unit a formula item is first shown in: the user's unit for its
  // base, else the unit itself.
  static int32_t PreferredUnitOfBase(int32_t unit);
  int32_t GetItemUnitChoice(int32_t itemId) const;
  // From a stored formula: its parameters as the operands with their units,
  // and its text with each variable written as "[item name]".
  void LoadOperands(const HFormulaDefCustomEx& formula);
  void BuildDisplayFormula(const HFormulaDefCustomEx& formula);
  // Name, package, unit, limits and formula of a stored calculated item;
  // false when the pool has no such calculated item.
  bool LoadFromItem(int32_t itemId);
  // The sub-operations a stored user calculation runs, each ticked (a
  // stand-in for a factory measurement as the measurement it refers to);
  // then, unticked, the operations measuring the operands it does not run.
  void LoadSubOpsOfOp(int32_t opId);
  void LoadOpChoices(int32_t opId);

  const std::vector<int32_t>& Candidates() const { return candidateItems; }
  const std::string& VariableFormula() const { return m_variableFormula; }
  const std::vector<int32_t>& Operands() const { return usedItems; }
  const std::map<std::string, std::string>& Variables() const { return m_variables; }
  std::map<int32_t, int32_t>& OperandUnits() { return itemUnits; }

  // Builds the calculated item (with its formula) and the calculation
  // operation in the pool; the formula must be one SetFormula accepted.
  void Commit() override;
  HCalcItemDefCustomEx* CreateItemDef(int32_t itemId);
  HFormulaDefCustomEx* CreateFormulaDef();
  HCalcOpDefCustom* CreateOpDef(int32_t opId, int32_t itemId);
  void InheritQualifierProperties(HMeasKeyedDef* item, HMeasKeyedDef* op);
  void ClearSubOpStates() { subOpStates.clear(); }
  void AppendSubOpState(int32_t opId, bool selected) { subOpStates.push_back({opId, selected, 0}); }
  const std::vector<HSubOpState>& SubOpStates() const { return subOpStates; }
  // The limit texts as numbers; a blank text gives the result unit's bound.
  float GetLowerLimit() const;
  float GetUpperLimit() const;

  std::string displayFormula;
  int32_t resultUnit = 13000;
  std::string minText = "0.00", maxText = "100000.00";

 protected:
  // The operands are the caller's, not the package's.
  void SetCandidates(std::vector<int32_t> candidates);
  bool m_fixedCandidates = false;

 private:
  std::string DisplayName(int32_t itemId) const;
  // Appends a state for each operation measuring an operand that no state
  // holds yet (by id or by name).
  void AppendOperandChoices(bool selected);
  std::vector<int32_t> candidateItems;
  std::string m_variableFormula;
  std::vector<int32_t> usedItems;
  std::map<std::string, std::string> m_variables;
  std::map<int32_t, int32_t> itemUnits;
  std::vector<HSubOpState> subOpStates;
};

// A calculated result a measurement's property panel adds to that
// measurement: only the formula page runs, its operands are the
// measurement's results, and Complete makes the item alone (no operation),
// whose id resultItemId then holds.
class HMeasWizardCalcDataInterfaceForAddItem : public HMeasWizardCalcDataInterface {
 public:
  HMeasWizardCalcDataInterfaceForAddItem(std::vector<int32_t> candidates, int32_t category);
  bool CanEditName() const override { return true; }
  void Commit() override;
};

// A user calculated result changed in the property panel: the formula page
// opens on what it holds, and Complete makes a new item with the edits
// (resultItemId), which the panel copies into the edited one and then drops.
class HMeasWizardCalcDataInterfaceForModifyItem final : public HMeasWizardCalcDataInterfaceForAddItem {
 public:
  HMeasWizardCalcDataInterfaceForModifyItem(std::vector<int32_t> candidates, int32_t editedItemId);
  // Its own name is not another's.
  bool NameExists(const std::string& text) const override;
  int32_t GetEditedItemId() const override { return m_edited; }

 private:
  int32_t m_edited;
};

// A stored user calculation changed through the wizard: its formula page
// opens on what it holds, its name editable, over the package's items but
// itself and what reads it; the sequence page on the operations it runs.
// Complete makes a new calculation with the edits (resultOpId, resultItemId),
// which ApplyModifiedCalc copies into the edited one.
class HMeasWizardCalcDataInterfaceForModifyOp final : public HMeasWizardCalcDataInterface {
 public:
  explicit HMeasWizardCalcDataInterfaceForModifyOp(int32_t editedOpId);
  bool CanEditName() const override { return true; }
  // Its own names are not another's.
  bool NameExists(const std::string& text) const override;
  // Asks before a change that deletes the calculations built on it.
  bool ConfirmComplete() override;
  // The candidates keep leaving out the edited item and its readers.
  void Reset() override;
  int32_t GetEditedOpId() const { return m_editedOp; }
  int32_t GetEditedItemId() const override { return m_editedItem; }

 private:
  std::set<int32_t> m_excluded;
  int32_t m_editedOp, m_editedItem = -1;
};
