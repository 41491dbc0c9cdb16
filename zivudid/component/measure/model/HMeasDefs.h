#pragma once
// The measurement definitions: items (values a measurement produces),
// operations (what the user measures, with the items its method fills),
// calculations, studies, report studies and packages. Built-in definitions
// point at their catalogue row; user-defined ones hold their own copies.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "zivudid/component/measure/model/HMeasCatalogue.h"

// Type bits every definition answers.
enum HMeasDefKind : int32_t {
  MEAS_KIND_USER = 1,
  MEAS_KIND_MEASURE = 2,
  MEAS_KIND_CALC = 4,
  MEAS_KIND_STUDY = 8,
  MEAS_KIND_PSEUDO = 16,
  MEAS_KIND_PLACEHOLDER = 32,
};

// Property keys.
enum HMeasPropKey : int32_t {
  MEAS_PROP_PACKAGE = 1,
  MEAS_PROP_LOC = 2,
  MEAS_PROP_DIST = 3,
  MEAS_PROP_FETUS = 4,
  MEAS_PROP_ORDER = 5,
  MEAS_PROP_SUBMENU = 6,
  MEAS_PROP_DEFAULT_SUBOP = 7,
  MEAS_PROP_SAME_MENU = 9,
  MEAS_PROP_SECOND_METHOD = 10,
  MEAS_PROP_LINKED = 12,
  MEAS_PROP_TRACE_SUB = 13,
  MEAS_PROP_WALL = 14,
  MEAS_PROP_ANGLE = 15,
  MEAS_PROP_MODE_VALUE = 16,
};
// The property the touch panel reads: the measurement starts through the UI.
constexpr int32_t MEAS_PROP_START_THROUGH_UI = 1;

constexpr float kMeasNoLimit = 1e15f;
// Entry code of a result that is calculated rather than measured.
constexpr int32_t kMeasCalculatedEntry = 255;

using HMeasPropMap = std::map<int32_t, int32_t>;
// -1 for an absent key.
int32_t GetIntMapValue(const HMeasPropMap& map, int32_t key);
// Present and not -1.
bool HasIntMapValue(const HMeasPropMap& map, int32_t key);
// Inserts or replaces the key's value.
void SetIntMapValue(HMeasPropMap& map, int32_t key, int32_t value);

struct HMeasLimit {
  float value = 0;
  int32_t unit = 0;
};

// Stores a user name by the rule every user-defined definition follows: an
// empty name is refused, and a stored name always ends with "*".
bool SetUserName(std::string& name, const char* text);

class HMeasRptStudyDefEx;
class HMeasPoolDefEx;

// What item and operation definitions keep alike: their numbered properties
// (the package property also files the definition under that package) and
// the packages they belong to.
class HMeasKeyedDef {
 public:
  virtual ~HMeasKeyedDef() = default;
  virtual bool IsInPackage(int32_t id) const { return m_packages.count(id) != 0; }
  virtual void AddPackageId(int32_t id) { m_packages.insert(id); }
  virtual void RemovePackageId(int32_t id) { m_packages.erase(id); }
  virtual void AddPackageIdsOf(const HMeasKeyedDef& other);
  virtual void GetPackageIds(std::set<int32_t>& out) const { out.insert(m_packages.begin(), m_packages.end()); }

  void SetProperty(int32_t key, int32_t value);
  void RemoveProperty(int32_t key);
  int32_t GetProperty(int32_t key) const { return GetIntMapValue(m_properties, key); }
  const HMeasPropMap& Properties() const { return m_properties; }

 protected:
  HMeasPropMap m_properties;
  std::set<int32_t> m_packages;
};

class HBaseMeasItemDefEx : public HMeasKeyedDef {
 public:
  virtual int32_t GetType() const = 0;
  virtual ~HBaseMeasItemDefEx() = default;
  virtual const HMeasRptStudyDefEx* GetRptStudyDef() const { return nullptr; }
  virtual int32_t GetId() const = 0;
  virtual const char* GetIdText() const;
  virtual const char* GetName() const = 0;
  virtual const char* GetShortName() const { return GetName(); }
  virtual const char* GetShortLabel() const { return GetLabel(); }
  virtual const char* GetLabel() const = 0;
  virtual int32_t GetUnit() const = 0;
  virtual HMeasLimit GetMaxValue() const = 0;
  virtual HMeasLimit GetMinValue() const = 0;
  virtual int32_t GetValueSelector() const { return -2; }
  virtual void SetValueSelector(int32_t) {}
  virtual bool HasAngleQualifier() const = 0;
  // The method the presets keep for an item: for a measured item its value
  // mode, which is its value selector (-1 "Avg", -2 "Last", -6 "Min", -7
  // "Max"), so that what the property dialog chooses is what the
  // measurement database reads; for a calculated one its calculation order.
  virtual int32_t GetMethod() const { return -2; }
  virtual void SetMethod(int32_t) {}

 protected:
  bool PropertyApplies(int32_t key) const {
    const int32_t v = GetIntMapValue(m_properties, key);
    return v != -1 && v != 0;
  }
  mutable std::string m_idTextCache;
};

class HBaseMeasOpDef;

// Whether a number is one of a measured item's value modes: -1 "Avg", -2
// "Last", -6 "Min", -7 "Max".
constexpr bool IsMeasValueMode(int32_t mode) { return mode == -1 || mode == -2 || mode == -6 || mode == -7; }

// Whether an item is the right atrial pressure ("RAP", by its name in the
// current language): the patient's data carry its value, no measurement.
bool IsRapItem(const HBaseMeasItemDefEx* item);
// The operation that types it in, by the same name.
bool IsRapOperation(const HBaseMeasOpDef* op);

// The name the screens show for a stored one: the pool keeps a trailing "*"
// on the names of a user's definitions, which no screen shows.
std::string ShownMeasName(const std::string& stored);
inline std::string ShownMeasName(const char* stored) { return stored ? ShownMeasName(std::string(stored)) : std::string(); }
// How the Property dialog shows a caption: a user's without its marker.
inline std::string ToDisplayName(const char* stored) { return ShownMeasName(stored); }

// Appends, in the order 2, 3, 4, 14, each qualifier key whose property is 1.
void GetEnabledQualifierKeys(const HBaseMeasItemDefEx& def, std::vector<int32_t>& out);

class HMeasItemDefEx final : public HBaseMeasItemDefEx {
 public:
  explicit HMeasItemDefEx(const HMeasCatalogueItem* row);
  int32_t GetType() const override { return MEAS_KIND_MEASURE; }
  int32_t GetId() const override { return m_row->id; }
  const char* GetIdText() const override;
  const char* GetName() const override;
  const char* GetShortName() const override;
  const char* GetShortLabel() const override;
  const char* GetLabel() const override;
  int32_t GetUnit() const override { return m_row->unit; }
  HMeasLimit GetMaxValue() const override { return {m_row->max, m_row->unit}; }
  HMeasLimit GetMinValue() const override { return {m_row->min, m_row->unit}; }
  int32_t GetValueSelector() const override { return m_selector; }
  void SetValueSelector(int32_t v) override { m_selector = v; }
  bool HasAngleQualifier() const override { return PropertyApplies(MEAS_PROP_ANGLE); }
  int32_t GetMethod() const override { return m_selector; }
  void SetMethod(int32_t m) override { m_selector = m; }

 private:
  const HMeasCatalogueItem* m_row;
  int32_t m_selector;
  mutable std::string m_nameCache;
  mutable std::string m_labelCache;
};

class HMeasItemDefCustomEx final : public HBaseMeasItemDefEx {
 public:
  HMeasItemDefCustomEx(int32_t id, const char* name, int32_t unit, int32_t selector);
  ~HMeasItemDefCustomEx() override;
  int32_t GetType() const override { return MEAS_KIND_MEASURE | MEAS_KIND_USER; }
  int32_t GetId() const override { return m_id; }
  const char* GetName() const override { return m_name.c_str(); }
  const char* GetLabel() const override { return GetName(); }
  int32_t GetUnit() const override { return m_unit; }
  HMeasLimit GetMaxValue() const override { return m_max; }
  HMeasLimit GetMinValue() const override { return m_min; }
  int32_t GetValueSelector() const override { return m_selector; }
  void SetValueSelector(int32_t v) override { m_selector = v; }
  bool HasAngleQualifier() const override { return PropertyApplies(MEAS_PROP_ANGLE); }
  int32_t GetMethod() const override { return m_selector; }
  void SetMethod(int32_t m) override { m_selector = m; }
  void SetMaxValue(HMeasLimit l) { m_max = l; }
  void SetMinValue(HMeasLimit l) { m_min = l; }
  bool SetName(const char* name) { return SetUserName(m_name, name); }
  // Replaces the stored name as it stands (a rename that keeps a suffix).
  void SetRawName(std::string name) { m_name = std::move(name); }

 private:
  int32_t m_id;
  HMeasLimit m_min, m_max;
  int32_t m_unit;
  int32_t m_selector;
  std::string m_name;
};

// One variable of a formula: the name its text uses, the item whose value it
// takes (ids below 100000 are patient values: 1047 BSA, 1027 age, ...), the
// unit that value is converted to, its valid range and whether it must carry
// the result's side (lr) or segment (fmn) qualifier.
struct HFormulaRef {
  int32_t itemId = -1;
  int32_t unit = 0;
  HMeasLimit low, high;
  std::string varName;  // at most 31 characters
  uint8_t lr = 0;
  uint8_t fmn = 0;
};

// A calculated item's formula: the expression text, the unit and limits of
// its result and the variables that bind the text's names. Built-in
// formulas read their catalogue row; user formulas hold their own copies.
class HFormulaDefEx {
 public:
  // A view of one variable, by position: it stays valid while variables
  // are added to a user formula, and answers defaults once its position has
  // gone.
  class Variable {
   public:
    Variable(HFormulaDefEx& formula, int32_t index) : m_formula(formula), m_index(index) {}
    int32_t GetItemId() const { return Ref() ? Ref()->itemId : -1; }
    int32_t GetUnit() const { return Ref() ? Ref()->unit : 0; }
    HMeasLimit GetMinValue() const { return Ref() ? Ref()->low : HMeasLimit{}; }
    HMeasLimit GetMaxValue() const { return Ref() ? Ref()->high : HMeasLimit{}; }
    const char* GetName() const { return Ref() ? Ref()->varName.c_str() : ""; }
    // Kind 2 (side) or 3 (segment): whether the input must carry the
    // result's qualifier of that kind; 0 for any other kind.
    int32_t FollowsQualifier(int32_t kind) const;
    // Nothing for other kinds, nor on a built-in formula, whose catalogue
    // rows are read-only.
    void SetFollowsQualifier(int32_t kind, uint8_t follow);
    const HFormulaRef* Ref() const { return m_formula.GetVariableRef(m_index); }

   private:
    HFormulaDefEx& m_formula;
    int32_t m_index;
  };

  HFormulaDefEx() = default;
  HFormulaDefEx(const HFormulaDefEx&) {}
  HFormulaDefEx& operator=(const HFormulaDefEx&) { return *this; }
  virtual ~HFormulaDefEx() = default;
  virtual int32_t GetUnit() const = 0;
  virtual HMeasLimit GetMaxValue() const = 0;
  virtual HMeasLimit GetMinValue() const = 0;
  virtual const char* GetText() const = 0;
  virtual int32_t GetVariableCount() const = 0;
  // A built-in formula answers another on its row with as many variable
  // views made; a user formula answers null (it is copied, not cloned).
  virtual std::unique_ptr<HFormulaDefEx> Clone() const = 0;
  // Null outside the variables.
  virtual const HFormulaRef* GetVariableRef(int32_t index) const = 0;
  virtual HFormulaRef* GetWritableVariableRef(int32_t) { return nullptr; }

  // The view of a variable, made on first asking (with the views before
  // it); null outside the variables.
  Variable* GetVariable(int32_t index);
  bool HasRefTo(int32_t itemId) const;
  // Copies of the variables, in order.
  std::vector<HFormulaRef> Refs() const;

 protected:
  int32_t MadeVariableCount() const { return static_cast<int32_t>(m_variables.size()); }
  void DropVariableViews() { m_variables.clear(); }

 private:
  std::vector<std::unique_ptr<Variable>> m_variables;
};

class HFormulaDefStdEx final : public HFormulaDefEx {
 public:
  explicit HFormulaDefStdEx(const HMeasCatalogueCalcItem* row);
  int32_t GetUnit() const override { return m_row->unit; }
  HMeasLimit GetMaxValue() const override { return {m_row->max, m_row->unit}; }
  HMeasLimit GetMinValue() const override { return {m_row->min, m_row->unit}; }
  const char* GetText() const override { return m_row->formula.c_str(); }
  int32_t GetVariableCount() const override { return static_cast<int32_t>(m_refs.size()); }
  std::unique_ptr<HFormulaDefEx> Clone() const override;
  const HFormulaRef* GetVariableRef(int32_t index) const override {
    return index >= 0 && index < GetVariableCount() ? &m_refs[static_cast<size_t>(index)] : nullptr;
  }

 private:
  const HMeasCatalogueCalcItem* m_row;
  // The row's variables in their full shape: the catalogue gives no input
  // limits and no qualifier following for built-in formulas.
  std::vector<HFormulaRef> m_refs;
};

class HFormulaDefCustomEx final : public HFormulaDefEx {
 public:
  static constexpr size_t kMaxTextChars = 87;
  // Unlimited in the unit until limits are set; a longer text is cut.
  HFormulaDefCustomEx(int32_t unit, const char* text);
  // The data only: views belong to the formula that made them.
  HFormulaDefCustomEx(const HFormulaDefCustomEx& other);
  HFormulaDefCustomEx& operator=(const HFormulaDefCustomEx&) = delete;
  int32_t GetUnit() const override { return m_unit; }
  HMeasLimit GetMaxValue() const override { return m_max; }
  HMeasLimit GetMinValue() const override { return m_min; }
  const char* GetText() const override { return m_text.c_str(); }
  int32_t GetVariableCount() const override { return static_cast<int32_t>(m_refs.size()); }
  std::unique_ptr<HFormulaDefEx> Clone() const override { return nullptr; }
  const HFormulaRef* GetVariableRef(int32_t index) const override {
    return index >= 0 && index < GetVariableCount() ? &m_refs[static_cast<size_t>(index)] : nullptr;
  }
  HFormulaRef* GetWritableVariableRef(int32_t index) override {
    return index >= 0 && index < GetVariableCount() ? &m_refs[static_cast<size_t>(index)] : nullptr;
  }
  void SetMaxValue(HMeasLimit l) { m_max = l; }
  void SetMinValue(HMeasLimit l) { m_min = l; }
  // Both limits move into the unit too.
  void SetUnit(int32_t unit);
  void AddVariable(const HFormulaRef& ref) { m_refs.push_back(ref); }
  void ClearVariables();
  // Byte-wise and case-sensitive; null for none.
  const HFormulaRef* FindVariable(const char* name) const;

 private:
  int32_t m_unit;
  HMeasLimit m_min, m_max;
  std::string m_text;
  std::vector<HFormulaRef> m_refs;
};

// Walks a formula's variables in order.
class HFormulaVariableIterator {
 public:
  explicit HFormulaVariableIterator(const HFormulaDefEx& formula)
      : m_formula(formula), m_count(formula.GetVariableCount()) {}
  bool Next() { return m_position + 1 < m_count ? (++m_position, true) : (m_position = m_count, false); }
  const HFormulaRef* Current() const { return m_formula.GetVariableRef(m_position); }

 private:
  const HFormulaDefEx& m_formula;
  int32_t m_count;
  int32_t m_position = -1;
};

class HCalcItemDefEx : public HBaseMeasItemDefEx {
 public:
  // Unit and limits are the formula's; an item without one (which no
  // creator hands the pool) answers an unlimited ratio.
  int32_t GetUnit() const override { return m_formula ? m_formula->GetUnit() : 13000; }
  HMeasLimit GetMaxValue() const override { return m_formula ? m_formula->GetMaxValue() : HMeasLimit{kMeasNoLimit, 13000}; }
  HMeasLimit GetMinValue() const override { return m_formula ? m_formula->GetMinValue() : HMeasLimit{-kMeasNoLimit, 13000}; }
  bool HasAngleQualifier() const override { return PropertyApplies(MEAS_PROP_ANGLE); }
  HFormulaDefEx* GetFormula() const { return m_formula.get(); }
  // The old formula goes.
  void SetFormula(std::unique_ptr<HFormulaDefEx> f) { m_formula = std::move(f); }
  // The formula's text; empty when it has none.
  const char* GetFormulaText() const { return m_formula ? m_formula->GetText() : ""; }
  // The formula's variables; empty when the formula reads the values its
  // own steps measure.
  std::vector<HFormulaRef> FormulaRefs() const { return m_formula ? m_formula->Refs() : std::vector<HFormulaRef>(); }
  // A 0/1 mark the report and result code read; built-in items take it from
  // their row (1 on the left ventricle's function items).
  virtual int32_t GetCalcFlag() const { return m_calcFlag; }
  virtual void SetCalcFlag(int32_t flag) { m_calcFlag = flag; }

 protected:
  int32_t m_calcFlag = 0;

 private:
  std::unique_ptr<HFormulaDefEx> m_formula;
};

class HCalcItemDefStdEx final : public HCalcItemDefEx {
 public:
  explicit HCalcItemDefStdEx(const HMeasCatalogueCalcItem* row);
  int32_t GetType() const override { return MEAS_KIND_CALC; }
  int32_t GetId() const override { return m_row->id; }
  const char* GetIdText() const override;
  const char* GetName() const override;
  const char* GetLabel() const override { return GetName(); }
  int32_t GetMethod() const override { return m_method; }
  void SetMethod(int32_t m) override { m_method = m; }

 private:
  const HMeasCatalogueCalcItem* m_row;
  int32_t m_method = 0;
};

class HCalcItemDefCustomEx final : public HCalcItemDefEx {
 public:
  HCalcItemDefCustomEx(int32_t id, const char* name);
  ~HCalcItemDefCustomEx() override;
  int32_t GetType() const override { return MEAS_KIND_CALC | MEAS_KIND_USER; }
  int32_t GetId() const override { return m_id; }
  const char* GetName() const override { return m_name.c_str(); }
  const char* GetLabel() const override { return GetName(); }
  int32_t GetMethod() const override { return m_method; }
  void SetMethod(int32_t m) override { m_method = m; }
  bool SetName(const char* name) { return SetUserName(m_name, name); }
  void SetRawName(std::string name) { m_name = std::move(name); }
  // Any value but 0 or 1 stores 0.
  void SetCalcFlag(int32_t flag) override { m_calcFlag = flag == 1 ? 1 : 0; }
  // The formula as the user's own, for the editors; null when it is none.
  HFormulaDefCustomEx* GetCustomFormula() const { return dynamic_cast<HFormulaDefCustomEx*>(GetFormula()); }

 private:
  int32_t m_id;
  std::string m_name;
  int32_t m_method = 0;
};

// ------------------------------------------------------------ operations

class HBaseMeasOpDef : public HMeasKeyedDef {
 public:
  virtual int32_t GetType() const = 0;
  virtual ~HBaseMeasOpDef() = default;
  virtual int32_t GetId() const = 0;
  // Null only for a pseudo operation whose operation is gone.
  virtual const char* GetIdText() const;
  virtual const char* GetName() const = 0;
  virtual const char* GetLabel() const { return GetName(); }
  virtual void SetOwnerStudyId(int32_t) {}
  virtual int32_t GetOwnerStudyId() const { return -1; }
  // Built-in definitions answer themselves, others a user-defined copy that
  // the pool or the manager holds.
  virtual HBaseMeasOpDef* Clone() = 0;

 protected:
  mutable std::string m_idText;
};

class HMeasOpDef : public HBaseMeasOpDef {
 public:
  virtual void SetSourceOpId(int32_t) = 0;
  virtual int32_t GetSourceOpId() const = 0;
  virtual void ClearEntries() {}
  virtual void AddEntry(const HMeasResultEntry&, int32_t) {}
  virtual void RemoveEntry(int32_t) {}
  virtual uint8_t GetOpFlag() const = 0;
  virtual void SetOpFlag(uint8_t) = 0;
  virtual int32_t GetMethod() const = 0;
  virtual void SetMethod(int32_t) = 0;
  virtual int32_t GetEntryCount() const = 0;
  virtual int32_t GetAuxIdCount() const { return 0; }
  virtual int32_t GetAuxId(int32_t) const { return -1; }
  virtual float GetRulerParam() const = 0;
  virtual void SetRulerParam(float) = 0;
  virtual const HMeasResultEntry* GetEntry(int32_t index) const = 0;
  // The select-method flag of user-defined operations.
  bool selectMethod = false;
};

class HMeasStdOpDef final : public HMeasOpDef {
 public:
  explicit HMeasStdOpDef(const HMeasCatalogueOp* row);
  int32_t GetType() const override { return MEAS_KIND_MEASURE; }
  int32_t GetId() const override { return m_row->id; }
  const char* GetIdText() const override { return m_row->key.c_str(); }
  const char* GetName() const override;
  const char* GetLabel() const override { return GetName(); }
  HBaseMeasOpDef* Clone() override { return this; }
  void SetSourceOpId(int32_t) override {}
  int32_t GetSourceOpId() const override { return GetId(); }
  uint8_t GetOpFlag() const override { return m_row->opFlag; }
  void SetOpFlag(uint8_t) override {}
  int32_t GetMethod() const override { return m_method; }
  void SetMethod(int32_t m) override { m_method = m; }
  int32_t GetEntryCount() const override { return static_cast<int32_t>(m_row->results.size()); }
  float GetRulerParam() const override { return 10.0f; }
  void SetRulerParam(float) override {}
  const HMeasResultEntry* GetEntry(int32_t index) const override;

 private:
  const HMeasCatalogueOp* m_row;
  int32_t m_method;
};

// Entries kept by user-defined and pseudo operations: an item occurs at most
// once, and adding it again moves it.
class HMeasEntryList {
 public:
  void Add(const HMeasResultEntry& e, int32_t position);
  void Remove(int32_t itemId);
  void Clear() { m_entries.clear(); }
  int32_t Count() const { return static_cast<int32_t>(m_entries.size()); }
  const HMeasResultEntry* At(int32_t i) const {
    return i >= 0 && i < Count() ? &m_entries[static_cast<size_t>(i)] : nullptr;
  }

 private:
  std::vector<HMeasResultEntry> m_entries;
};

class HMeasOpDefCustom final : public HMeasOpDef {
 public:
  HMeasOpDefCustom(int32_t id, const char* name, int32_t packageId, int32_t sourceOpId);
  ~HMeasOpDefCustom() override;
  int32_t GetType() const override { return MEAS_KIND_MEASURE | MEAS_KIND_USER; }
  int32_t GetId() const override { return m_id; }
  const char* GetName() const override;
  void SetOwnerStudyId(int32_t id) override { m_ownerStudy = id; }
  int32_t GetOwnerStudyId() const override { return m_ownerStudy; }
  HBaseMeasOpDef* Clone() override;
  void SetSourceOpId(int32_t id) override { m_sourceOp = id; }
  int32_t GetSourceOpId() const override { return m_sourceOp; }
  void ClearEntries() override { m_entries.Clear(); }
  void AddEntry(const HMeasResultEntry& e, int32_t position) override { m_entries.Add(e, position); }
  void RemoveEntry(int32_t itemId) override { m_entries.Remove(itemId); }
  uint8_t GetOpFlag() const override { return m_opFlag; }
  void SetOpFlag(uint8_t f) override { m_opFlag = f; }
  int32_t GetMethod() const override { return m_method; }
  void SetMethod(int32_t m) override { m_method = m; }
  int32_t GetEntryCount() const override { return m_entries.Count(); }
  float GetRulerParam() const override { return m_ruler; }
  void SetRulerParam(float r) override { m_ruler = r; }
  const HMeasResultEntry* GetEntry(int32_t index) const override { return m_entries.At(index); }
  bool SetName(const char* name) { return SetUserName(m_name, name); }
  // The stored name itself (never the source's).
  const std::string& GetOwnName() const { return m_name; }

 private:
  int32_t m_ownerStudy = -1;
  int32_t m_id;
  std::string m_name;
  int32_t m_sourceOp;
  uint8_t m_opFlag = 0;
  int32_t m_method = -1;
  HMeasEntryList m_entries;
  float m_ruler = 10.0f;
};

class HMeasPseudoOpDef : public HMeasOpDef {
 public:
  const char* GetIdText() const override;
  const char* GetName() const override;
  const char* GetLabel() const override;
  bool IsInPackage(int32_t id) const override;
  void GetPackageIds(std::set<int32_t>& out) const override;
  void SetSourceOpId(int32_t) override {}
  int32_t GetSourceOpId() const override { return m_refOp; }
  int32_t GetId() const override { return m_id; }
  void ClearEntries() override { m_entries.Clear(); }
  void AddEntry(const HMeasResultEntry& e, int32_t position) override { m_entries.Add(e, position); }
  void RemoveEntry(int32_t itemId) override { m_entries.Remove(itemId); }
  uint8_t GetOpFlag() const override { return m_opFlag; }
  void SetOpFlag(uint8_t f) override { m_opFlag = f; }
  int32_t GetMethod() const override { return m_method; }
  void SetMethod(int32_t m) override { m_method = m; }
  int32_t GetEntryCount() const override { return m_entries.Count(); }
  int32_t GetAuxIdCount() const override;
  int32_t GetAuxId(int32_t index) const override;
  float GetRulerParam() const override { return m_ruler; }
  void SetRulerParam(float r) override { m_ruler = r; }
  const HMeasResultEntry* GetEntry(int32_t index) const override { return m_entries.At(index); }
  virtual int32_t GetRefOpId() const { return m_refOp; }
  HBaseMeasOpDef* Clone() override;

 protected:
  HMeasPseudoOpDef(int32_t id, const HMeasOpDef* ref);
  const HMeasOpDef* Ref() const;
  HMeasEntryList m_entries;
  int32_t m_method = -1;
  int32_t m_refOp = -1;
  int32_t m_id;
  uint8_t m_opFlag = 0;
  float m_ruler = 10.0f;
};

class HMeasPseudoOpDefStd final : public HMeasPseudoOpDef {
 public:
  HMeasPseudoOpDefStd(int32_t id, const HMeasOpDef* ref);
  int32_t GetType() const override { return MEAS_KIND_MEASURE | MEAS_KIND_PSEUDO; }
};

class HMeasPseudoOpDefCustom final : public HMeasPseudoOpDef {
 public:
  HMeasPseudoOpDefCustom(int32_t id, const HMeasOpDef* ref);
  ~HMeasPseudoOpDefCustom() override;
  int32_t GetType() const override { return MEAS_KIND_MEASURE | MEAS_KIND_PSEUDO | MEAS_KIND_USER; }
};

// The menu place holder: an operation id without data.
class HPlaceHolderOpDef final : public HBaseMeasOpDef {
 public:
  explicit HPlaceHolderOpDef(int32_t id) : m_id(id) {}
  int32_t GetType() const override { return MEAS_KIND_PLACEHOLDER; }
  int32_t GetId() const override { return m_id; }
  const char* GetName() const override { return ""; }
  HBaseMeasOpDef* Clone() override { return this; }

 private:
  int32_t m_id;
};

// Walks an operation's result-item entries whose items the pool knows (the
// enabled ones only, when asked). A user-defined operation first loses the
// entries of items that are gone.
class HMeasOpItemIterator {
 public:
  HMeasOpItemIterator(HMeasPoolDefEx* pool, HMeasOpDef* op, bool enabledOnly);
  bool Next();
  HBaseMeasItemDefEx* GetItemDef() const;
  int32_t GetEntryValue() const { return Entry() ? Entry()->code : 0; }
  bool IsEnabled() const { return Entry() && Entry()->enabled != 0; }
  uint8_t GetSecondFlag() const { return Entry() ? Entry()->second : 0; }

 private:
  const HMeasResultEntry* Entry() const;
  HMeasPoolDefEx* m_pool;
  HMeasOpDef* m_op;
  bool m_enabledOnly;
  int32_t m_position = -1;
};

// Operations made of other operations: calculations and studies.
class HMeasCompositeOpDef : public HBaseMeasOpDef {
 public:
  virtual HBaseMeasOpDef* FindSubOpDef(int32_t id) const;
  virtual void ClearSubOps() {
    m_subOps.clear();
    RemoveProperty(MEAS_PROP_DEFAULT_SUBOP);
  }
  virtual HBaseMeasOpDef* GetSubOpDef(int32_t position) const;
  virtual int32_t GetSubOpIndexProperty() const = 0;

  void AddSubOp(int32_t id, int32_t position, bool byMenuPosition);
  void AddSubOpDef(const HBaseMeasOpDef* def, int32_t position, bool byMenuPosition) {
    if (def) AddSubOp(def->GetId(), position, byMenuPosition);
  }
  int32_t RemoveSubOp(int32_t id);
  // The sub-operation at a menu position; nothing for a position no
  // sub-operation has.
  void RemoveSubOpAt(int32_t position);
  bool ContainsSubOp(int32_t id) const;
  int32_t CountSubOps(bool existingOnly) const;
  int32_t GetRawSubOpIndex(int32_t position) const;
  const std::vector<int32_t>& SubOpIds() const { return m_subOps; }
  // The menu position of the sub-operation at a raw index (counting the
  // available ones before it); -1 when it is not available.
  int32_t GetSubOpPosition(int32_t raw);
  // The same counting only what a user can pick: available operations of
  // the pool that are no place holders.
  int32_t GetSelectablePosition(int32_t raw);
  int32_t GetRawIndexOfSelectable(int32_t position);
  void SetDefaultSubOp(const HBaseMeasOpDef* def);
  HBaseMeasOpDef* GetDefaultSubOpDef() const;
  // The id at the default's raw index; -1 for none.
  int32_t GetDefaultSubOpId() const;
  bool IsDefaultSubOpAvailable() const;
  void ClearDefaultSubOp() { RemoveProperty(MEAS_PROP_DEFAULT_SUBOP); }
  // Drops the ids that no definition answers any more.
  void PurgeMissingSubOps();

  class SubOpIterator {
   public:
    SubOpIterator(HMeasCompositeOpDef& composite, int32_t kindMask, int32_t mode);
    bool Next();
    int32_t GetSubOpId() const;
    HBaseMeasOpDef* GetSubOpDef() const;
    bool IsCurrentDefault() const;
    // The raw index walked to.
    int32_t Position() const { return m_position; }

   private:
    HMeasCompositeOpDef& m_composite;
    int32_t m_position = -1;
    int32_t m_mask;
    int32_t m_mode;
  };

 protected:
  std::vector<int32_t> m_subOps;
};

class HCalcOpDef : public HMeasCompositeOpDef {
 public:
  int32_t GetSubOpIndexProperty() const override { return 0; }
  virtual int32_t GetItemId() const = 0;
  // The pool's calculated item the calculation computes; null when gone.
  HBaseMeasItemDefEx* GetFormulaItemDef() const;
  // The definition whose name the calculation shows.
  virtual int32_t GetNameSourceId() const { return GetId(); }
  virtual void SetNameSourceId(int32_t) {}
  // The result items, each with its flag (its low byte: the result is shown).
  std::vector<std::pair<int32_t, uint8_t>> items;
  int32_t GetCalcResultCount() const { return static_cast<int32_t>(items.size()); }
  // Null outside the list.
  const std::pair<int32_t, uint8_t>* GetCalcResult(int32_t index) const {
    return index >= 0 && index < GetCalcResultCount() ? &items[static_cast<size_t>(index)] : nullptr;
  }
};

class HCalcOpDefStd final : public HCalcOpDef {
 public:
  explicit HCalcOpDefStd(const HMeasCatalogueCalcOp* row);
  int32_t GetType() const override { return MEAS_KIND_CALC; }
  int32_t GetId() const override { return m_row->id; }
  const char* GetIdText() const override { return m_row->key.c_str(); }
  const char* GetName() const override;
  HBaseMeasOpDef* Clone() override { return this; }
  int32_t GetItemId() const override { return m_row->itemId; }

 private:
  const HMeasCatalogueCalcOp* m_row;
};

class HCalcOpDefCustom final : public HCalcOpDef {
 public:
  HCalcOpDefCustom(int32_t id, int32_t itemId, const char* name, int32_t packageId, int32_t nameSourceId);
  ~HCalcOpDefCustom() override;
  int32_t GetType() const override { return MEAS_KIND_CALC | MEAS_KIND_USER; }
  int32_t GetId() const override { return m_id; }
  // The name of the operation, else the item, that the name source id
  // names (above 0); else the calculation's own.
  const char* GetName() const override;
  // The stored name itself (never the source's).
  const std::string& GetOwnName() const { return m_name; }
  // A copy with copies of its user and pseudo sub-operations (built-in ones
  // are shared), computing the same formula item; its results start empty.
  HBaseMeasOpDef* Clone() override;
  int32_t GetItemId() const override { return m_itemId; }
  int32_t GetNameSourceId() const override { return m_nameSource; }
  void SetNameSourceId(int32_t id) override { m_nameSource = id; }
  bool SetName(const char* name) { return SetUserName(m_name, name); }
  // A result item is listed once: adding one already listed moves it.
  // Appended for a position below 0 or past the end, else put before the
  // result at that position (counted once the item has left its place).
  void AddCalcResult(int32_t itemId, uint8_t enabled, int32_t position = -1);
  // The first result of the item goes.
  void RemoveCalcResult(int32_t itemId);
  void ClearCalcResults() { items.clear(); }
  void SetOwnerStudyId(int32_t id) override { m_ownerStudy = id; }
  int32_t GetOwnerStudyId() const override { return m_ownerStudy; }

 private:
  int32_t m_id;
  int32_t m_itemId;
  std::string m_name;
  int32_t m_nameSource;
  int32_t m_ownerStudy = -1;
};

// Walks a calculation's results whose items the pool knows (the shown ones
// only, when asked).
class HCalcOpItemIterator {
 public:
  HCalcOpItemIterator(HMeasPoolDefEx* pool, const HCalcOpDef* calc, bool enabledOnly)
      : m_pool(pool), m_calc(calc), m_enabledOnly(enabledOnly) {}
  bool Next();
  HBaseMeasItemDefEx* GetItemDef() const;
  bool IsEnabled() const;

 private:
  HMeasPoolDefEx* m_pool;
  const HCalcOpDef* m_calc;
  bool m_enabledOnly;
  int32_t m_position = -1;
};

// ------------------------------------------------------------ studies

class HMeasPackDefEx;

class HMeasStudyDefEx : public HMeasCompositeOpDef {
 public:
  HBaseMeasOpDef* FindSubOpDef(int32_t id) const override;
  int32_t GetSubOpIndexProperty() const override { return GetProperty(MEAS_PROP_DEFAULT_SUBOP); }
  virtual const HMeasPackDefEx* GetOwnerPackage() const { return nullptr; }
  virtual int32_t GetSourceStudyId() const { return GetId(); }
  bool IsModeValueOne() const { return GetProperty(MEAS_PROP_MODE_VALUE) == 1; }
  HBaseMeasOpDef* Clone() override;
};

class HMeasStudyDefExStd final : public HMeasStudyDefEx {
 public:
  explicit HMeasStudyDefExStd(const HMeasCatalogueStudy* row);
  int32_t GetType() const override { return MEAS_KIND_STUDY; }
  int32_t GetId() const override { return m_row->id; }
  const char* GetIdText() const override { return m_row->key.c_str(); }
  const char* GetName() const override;
  const HMeasCatalogueStudy* Row() const { return m_row; }

 private:
  const HMeasCatalogueStudy* m_row;
};

class HMeasStudyDefExCustom final : public HMeasStudyDefEx {
 public:
  HMeasStudyDefExCustom(int32_t id, int32_t packageId, const char* name, int32_t sourceStudyId);
  ~HMeasStudyDefExCustom() override;
  int32_t GetType() const override { return MEAS_KIND_STUDY | MEAS_KIND_USER; }
  int32_t GetId() const override { return m_id; }
  const char* GetIdText() const override { return nullptr; }
  const char* GetName() const override;
  const HMeasPackDefEx* GetOwnerPackage() const override;
  int32_t GetSourceStudyId() const override { return m_source; }
  void SetName(const char* name) { m_name = name ? name : ""; }
  void SetSourceStudyId(int32_t id) { m_source = id; }
  const std::string& GetOwnName() const { return m_name; }

 private:
  int32_t m_id;
  std::string m_name;
  int32_t m_source;
};

class HMeasStudyDefExPseudo final : public HMeasStudyDefEx {
 public:
  HMeasStudyDefExPseudo(int32_t id, int32_t packageId, const HMeasStudyDefEx* source);
  int32_t GetType() const override { return MEAS_KIND_STUDY | MEAS_KIND_PSEUDO | MEAS_KIND_USER; }
  int32_t GetId() const override { return m_id; }
  const char* GetIdText() const override;
  const char* GetName() const override;
  int32_t GetSourceStudyId() const override { return m_source; }

 private:
  int32_t m_id;
  int32_t m_source;
};

class HMeasRptStudyDefEx final : public HBaseMeasItemDefEx {
 public:
  explicit HMeasRptStudyDefEx(const HMeasCatalogueRptStudy* row);
  int32_t GetType() const override { return MEAS_KIND_STUDY; }
  const HMeasRptStudyDefEx* GetRptStudyDef() const override { return this; }
  int32_t GetId() const override { return m_row->id; }
  const char* GetIdText() const override { return m_row->key.c_str(); }
  const char* GetName() const override;
  const char* GetLabel() const override { return GetName(); }
  int32_t GetUnit() const override { return 13000; }
  HMeasLimit GetMaxValue() const override { return {}; }
  HMeasLimit GetMinValue() const override { return {}; }
  bool HasAngleQualifier() const override { return false; }
  const std::vector<int32_t>& ItemIds() const { return m_items; }

 private:
  const HMeasCatalogueRptStudy* m_row;
  std::vector<int32_t> m_items;
};

// ------------------------------------------------------------ packages

enum HMeasModeKind : int32_t { MEAS_MODE_B = 0, MEAS_MODE_M = 1, MEAS_MODE_COLOR = 2, MEAS_MODE_ZIVUDID = 3, MEAS_MODE_NONE = 6 };

class HMeasPackDefEx {
 public:
  virtual ~HMeasPackDefEx() = default;
  virtual bool IsCustom() const = 0;
  virtual int32_t GetId() const = 0;
  virtual const char* GetName() const = 0;
  virtual void SetName(const char*) {}
  void SetModeStudy(int32_t kind, HMeasStudyDefEx* study) { m_modeStudies[kind] = study; }
  // Files the study under the scan-mode key; the 2D key (0) also stands
  // for key 2.
  void SetStudy(int32_t key, HMeasStudyDefEx* study) {
    SetModeStudy(key, study);
    if (key == 0) SetModeStudy(2, study);
  }
  // Drops every mode-study pointer to the study (it is being removed).
  void ForgetStudy(const HMeasStudyDefEx* study);
  const std::map<int32_t, HMeasStudyDefEx*>& ModeStudies() const { return m_modeStudies; }
  bool isImt = false;

 private:
  std::map<int32_t, HMeasStudyDefEx*> m_modeStudies;
};
HMeasStudyDefEx* FindStudyDefInMap(const HMeasPackDefEx& package, int32_t kind);
bool IsApplicationPackage(const HMeasPackDefEx& package);

class HMeasPackDefExStd final : public HMeasPackDefEx {
 public:
  explicit HMeasPackDefExStd(const HMeasCataloguePackage* row) : m_row(row) {}
  bool IsCustom() const override { return false; }
  int32_t GetId() const override { return m_row->id; }
  const char* GetName() const override;

 private:
  const HMeasCataloguePackage* m_row;
};

class HMeasPackDefExCustom final : public HMeasPackDefEx {
 public:
  HMeasPackDefExCustom(int32_t id, const char* name);
  ~HMeasPackDefExCustom() override;
  bool IsCustom() const override { return true; }
  int32_t GetId() const override { return m_id; }
  const char* GetName() const override { return m_name.c_str(); }
  void SetName(const char* name) override { m_name = name ? name : ""; }

 private:
  int32_t m_id;
  std::string m_name;
};
