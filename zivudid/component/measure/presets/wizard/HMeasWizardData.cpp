/*
 * Holds the data behind the measurement and calculation wizards and turns it into study, item and
 * operation definitions. A typed formula passes through TranslateFormula and SetFormula into
 * variables and operands, from which Commit builds the definitions; LoadFromItem goes the other
 * way for editing. The rest finds what depends on an item or operation, deletes it with its
 * consequences, and takes over an edited calculation. All of it works on the one shared pool, so
 * pointers into the pool do not outlive a deletion. SetFormula has to succeed before a
 * calculation's Commit, which does not check the formula again.
 */
#include "zivudid/component/measure/presets/wizard/HMeasWizardData.h"

#include "zivudid/component/measure/presets/wizard/HMeasPoolDefAccessor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

#include "src/kernel/HFormulaCalculator.h"
#include "src/kernel/HObject.h"
#include "zivudid/component/report/presets/HReportTemplate.h"
#include "zivudid/framework/commontool/HDepGraph.h"
#include "zivudid/component/measure/model/HItemListCache.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasIds.h"
#include "zivudid/component/measure/model/HMeasUnitDisplay.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HStringList.h"
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/HUnits.h"

namespace {
bool IsBlankChar(char c) { return c == ' ' || (c >= 9 && c <= 13); }

// A stored name may end in a "*" marker that the typed name lacks: "Depth" matches both "Depth"
// and "Depth*". A definition without a name matches nothing.
bool NameMatches(const char* stored, const std::string& name) {
  if (!stored) return false;
  return name == stored || name + "*" == stored;
}

bool IsOneOf(const char* text, std::initializer_list<const char*> names) {
  if (!text) return false;
  for (const char* n : names)
    if (std::strcmp(text, n) == 0) return true;
  return false;
}
}  // namespace

std::string TrimBlanks(const std::string& text) {
  size_t from = 0, to = text.size();
  while (from < to && IsBlankChar(text[from])) ++from;
  while (to > from && IsBlankChar(text[to - 1])) --to;
  return text.substr(from, to - from);
}

// Brackets delimit item names in a typed formula and "*" ends a marked name, so none of them may
// occur in a name. The characters are tried in the order listed, not in the order of the text:
// "a*b[" reports "[".
bool FindInvalidNameChar(const std::string& name, char& found) {
  for (char c : {'[', ']', '*'}) {
    if (name.find(c) != std::string::npos) {
      found = c;
      return true;
    }
  }
  return false;
}

bool CheckNameChars(const std::string& name) {
  char c = 0;
  if (!FindInvalidNameChar(name, c)) return true;
  const std::string text = std::string(Translate("Name contains invalid char:\n")) + c;
  ShowWarningBox(text.c_str());
  return false;
}

int32_t FindItemIdByName(const std::string& name) {
  for (const auto& [id, item] : HMeasPoolDefEx::GetInstance()->Items())
    if (item && NameMatches(item->GetName(), name)) return id;
  return -1;
}

// Passing the id of the item being edited lets it keep its own name, and -1 as category searches
// all packages.
bool ItemNameExists(const std::string& name, int32_t excludeItemId, int32_t category) {
  for (const auto& [id, item] : HMeasPoolDefEx::GetInstance()->Items())
    if (id != excludeItemId && item && (category == -1 || item->GetProperty(1) == category) &&
        NameMatches(item->GetName(), name))
      return true;
  return false;
}

bool OpNameExists(const std::string& name, int32_t excludeOpId) {
  for (const auto& [id, op] : HMeasPoolDefEx::GetInstance()->Ops())
    if (id != excludeOpId && op && NameMatches(op->GetName(), name)) return true;
  return false;
}

std::string StripNameMarker(const std::string& text) { return ShownMeasName(text); }

// --- the common part ---

HMeasWizardDataInterface::HMeasWizardDataInterface() : m_pool(HMeasPoolDefEx::GetInstance()) {}

void HMeasWizardDataInterface::CopyHeaderFrom(const HMeasWizardDataInterface& other) {
  appRegion = other.appRegion;
  appRegionIndex = other.appRegionIndex;
  parentStudyId = other.parentStudyId;
  name = other.name;
}

bool StudyNameExistsIn(int32_t studyId, const std::string& name, int32_t excludedId) {
  const HMeasStudyDefEx* parent = HMeasDefManagerEx::Instance().FindStudyDef(studyId);
  if (!parent) return false;
  for (int32_t id : parent->SubOpIds())
    if (const HMeasStudyDefEx* s = HMeasDefManagerEx::Instance().FindStudyDef(id);
        s && id != excludedId && NameMatches(s->GetName(), name))
      return true;
  return false;
}

bool HMeasWizardDataInterface::StudyNameExists(const std::string& text) const {
  return StudyNameExistsIn(parentStudyId, text, -1);
}

void HMeasWizardDataInterface::Commit() {
  resultOpId = HMeasGlobalIdGenerator::GetInstance()->NextId(4);
  auto* study = new HMeasStudyDefExCustom(resultOpId, appRegion, name.c_str(), -1);
  study->SetProperty(1, appRegion);
  if (!HMeasDefManagerEx::Instance().AddStudyDef(study)) delete study;
}

// --- measurements ---

void HMeasWizardMeasDataInterface::SetQualifiers(HMeasKeyedDef& def) const {
  if (hasMultiFetus) def.SetProperty(4, 1);
  if (hasLeftRight) def.SetProperty(2, 1);
  if (hasProxMidDist) def.SetProperty(3, 1);
}

void HMeasWizardMeasDataInterface::Commit() {
  const int32_t id = HMeasGlobalIdGenerator::GetInstance()->NextId(11);
  auto* op = new HMeasOpDefCustom(id, name.c_str(), appRegion, -1);
  SetQualifiers(*op);
  op->SetMethod(methodCode);
  op->SetProperty(10, toolType);
  // The operation has to be accepted before anything else changes: on refusal resultOpId and the
  // result items stay as they were.
  if (!m_pool->AddOpDef(op)) {
    delete op;
    return;
  }
  resultOpId = id;
  op->ClearEntries();
  for (const ResultItem& r : results) {
    HBaseMeasItemDefEx* item = m_pool->FindItemDef(r.itemId);
    if (!item) continue;
    if (auto* measured = dynamic_cast<HMeasItemDefCustomEx*>(item)) {
      measured->SetName(r.name.c_str());
      // A measured item gets the full range of its unit as limits; a calculated one is just
      // renamed, since its limits belong to its formula.
      const int32_t u = measured->GetUnit();
      measured->SetMinValue({GetUnitMinimum(u), u});
      measured->SetMaxValue({GetUnitMaximum(u), u});
    } else if (auto* calculated = dynamic_cast<HCalcItemDefCustomEx*>(item)) {
      calculated->SetName(r.name.c_str());
    }
    item->SetProperty(1, appRegion);
    SetQualifiers(*item);
    HMeasResultEntry entry;
    entry.itemId = r.itemId;
    entry.code = r.resultCode;
    entry.enabled = entry.second = r.enabled ? 1 : 0;
    op->AddEntry(entry, -1);
  }
}

// The result items stand in the pool before Commit, which looks them up there, so giving up has to
// take them out. After a Commit this would leave the operation with entries of missing items.
void HMeasWizardMeasDataInterface::Rollback() {
  for (const ResultItem& r : results) m_pool->RemoveItemDef(r.itemId);
}

// --- calculations ---

HMeasWizardCalcDataInterface::HMeasWizardCalcDataInterface() {
  m_kind = 3;
  // The list is built for the region held at this moment; after a change of region Reset has to
  // run to build it anew.
  BuildCandidateItems(nullptr);
}

void HMeasWizardCalcDataInterface::Reset() {
  displayFormula.clear();
  if (!m_fixedCandidates) BuildCandidateItems(nullptr);
}

void HMeasWizardCalcDataInterface::SetCandidates(std::vector<int32_t> candidates) {
  candidateItems = std::move(candidates);
  m_fixedCandidates = true;
}

// The trial runs on a probe with the same header and candidates, because SetFormula overwrites
// variables and operands even when it refuses the text.
bool HMeasWizardCalcDataInterface::ParseFormula(const std::string& text) const {
  HMeasWizardCalcDataInterface probe;
  probe.CopyHeaderFrom(*this);
  probe.SetCandidates(candidateItems);
  return probe.SetFormula(text);
}

// Commit makes both an item and an operation under the name, so it has to be free among both.
bool HMeasWizardCalcDataInterface::NameExists(const std::string& text) const {
  return ItemNameExists(text, -1) || OpNameExists(text, -1);
}

void HMeasWizardCalcDataInterface::BuildSubOpStates() {
  subOpStates.clear();
  AppendOperandChoices(true);
}

// The list keeps the pool's order. A null set excludes nothing; the wizard for a stored
// calculation passes the edited item and its readers.
void HMeasWizardCalcDataInterface::BuildCandidateItems(const std::set<int32_t>* exclude) {
  candidateItems.clear();
  for (const auto& [id, item] : m_pool->Items()) {
    if (!item || !item->IsInPackage(appRegion)) continue;
    if (IsExcludedOperand(*item, appRegion) || (exclude && exclude->count(id))) continue;
    candidateItems.push_back(id);
  }
}

// Property 15 counts for measured items alone: a value of 2 bars a measured item but not a
// calculated one, while 0 and -1 bar neither. A null id text matches none of the lists.
bool HMeasWizardCalcDataInterface::IsExcludedOperand(const HBaseMeasItemDefEx& item, int32_t packageId) {
  const char* key = item.GetIdText();
  const bool measured = (item.GetType() & MEAS_KIND_MEASURE) != 0;
  const int32_t flag = item.GetProperty(15);
  if ((measured && flag != -1 && flag != 0) || GetUnitBase(item.GetUnit()) == 12000) return true;
  if (packageId == 4 && IsOneOf(key, {"PED.HIP.Type"})) return true;
  if (IsOneOf(key, {"OB.EFW", "OB.EFW1", "OB.EFW.CLINIC.PERCENT", "OB.EFW.US.PERSENT", "OB.EFW1.CLINIC.PERCENT1",
                    "OB.EFW1.US.PERSENT1"}))
    return true;
  if (!(item.GetType() & MEAS_KIND_USER) && IsOneOf(item.GetShortName(), {"MMPG", "TAMEAN"})) return true;
  if (IsOneOf(key, {"CAR.Simpson.BP.rd2i", "CAR.Simpson.BP.rs2i", "CAR.Simpson.BP.rd4i", "CAR.Simpson.BP.rs4i",
                    "CAR.RAP", "VAS.ASP", "VAS.BSP", "VAS.ABI"}))
    return true;
  if (packageId == 8 && key && (std::strstr(key, "Upper") || std::strstr(key, "Lower"))) return true;
  return false;
}

// Brackets may not nest, be empty or stay open: "[A]+[BSA]" passes with longestName 3, while "[]",
// "[A[B]]", "A]" and "[A" fail. Text without brackets passes with 0; SetFormula turns it down
// later for having no operand.
bool HMeasWizardCalcDataInterface::CheckBrackets(const std::string& text, size_t& longestName) {
  longestName = 0;
  if (TrimBlanks(text).empty()) return false;
  bool open = false;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '[') {
      if (open) return false;
      open = true;
      start = i + 1;
    } else if (text[i] == ']') {
      if (!open || i == start) return false;
      open = false;
      longestName = std::max(longestName, i - start);
    }
  }
  return !open;
}

bool HMeasWizardCalcDataInterface::TranslateFormula(const std::string& text, std::string& variableFormula,
                                                    std::map<std::string, std::string>& variables) {
  size_t longest = 0;
  if (!CheckBrackets(text, longest)) return false;
  std::string out;
  // The numbering starts at 1 on each call, so the map has to come in empty or M1 would be
  // overwritten. "[A]/[B]+[A]" becomes "M1/M2+M1" with M1 = A and M2 = B.
  int32_t made = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '[') {
      out += text[i];
      continue;
    }
    // CheckBrackets has passed, so a closing bracket is there and npos cannot occur.
    const size_t close = text.find(']', i + 1);
    const std::string itemName = text.substr(i + 1, close - i - 1);
    std::string variable;
    // A name met before keeps its variable; a second one for it would read as another operand.
    for (const auto& [v, n] : variables)
      if (n == itemName) variable = v;
    if (variable.empty()) {
      variable = "M" + std::to_string(++made);
      variables[variable] = itemName;
    }
    out += variable;
    i = close;
  }
  variableFormula = out;
  return true;
}

// A refusal does not bring back the former state, so a mere test belongs in ParseFormula. The size
// limit applies to the translated text, where a name of 20 characters has shrunk to something like
// "M1", not to what was typed.
bool HMeasWizardCalcDataInterface::SetFormula(const std::string& text) {
  m_variables.clear();
  if (!TranslateFormula(text, m_variableFormula, m_variables) || m_variableFormula.size() > kMaxVariableFormula)
    return false;
  // The calculator's parser checks the syntax while it lists the variables.
  HExpressionParser parser;
  HStringList names;
  parser.GetVariableNames(m_variableFormula.c_str(), names);
  if (!parser.IsValid()) return false;
  // Both counts must agree: "[A]+x" gives the parser M1 and x against one known variable and is
  // refused, and "1+2" is refused for reading nothing.
  if (names.GetCount() < 1 || names.GetCount() != static_cast<int32_t>(m_variables.size())) return false;
  for (int32_t i = 0; i < names.GetCount(); ++i) {
    auto it = m_variables.find(names.GetAt(i));
    if (it == m_variables.end() || !IsCandidateName(it->second)) return false;
  }
  // The ring test below builds its probe from usedItems, so the operands have to be resolved
  // first.
  ResolveOperands();
  // Other formulas can read an item only once it is stored, so without an edited item (a negative
  // id) no ring test is needed.
  if (const int32_t edited = GetEditedItemId(); edited >= 0) {
    HFormulaDefCustomEx probe(resultUnit, m_variableFormula.c_str());
    for (int32_t operand : usedItems) {
      HFormulaRef ref;
      ref.itemId = operand;
      probe.AddVariable(ref);
    }
    if (GetMeasPoolDefAccessor()->IsCyclicFormula(edited, probe)) {
      usedItems.clear();
      return false;
    }
  }
  return true;
}

std::string HMeasWizardCalcDataInterface::DisplayName(int32_t itemId) const {
  const HBaseMeasItemDefEx* item = m_pool->FindItemDef(itemId);
  return item && item->GetName() ? StripNameMarker(item->GetName()) : std::string();
}

bool HMeasWizardCalcDataInterface::IsNameAssigned(const std::string& itemName) const {
  return !FindVariableOfName(itemName).empty();
}

std::string HMeasWizardCalcDataInterface::FindVariableOfName(const std::string& itemName) const {
  for (const auto& [v, n] : m_variables)
    if (n == itemName) return v;
  return {};
}

bool HMeasWizardCalcDataInterface::IsCandidateName(const std::string& itemName) const {
  for (int32_t id : candidateItems)
    if (DisplayName(id) == itemName) return true;
  return false;
}

// The operands follow the map's text order, not their place in the formula: with ten variables the
// order is M1, M10, M2. The references carry the variable's name, so they do not depend on
// position.
void HMeasWizardCalcDataInterface::ResolveOperands() {
  usedItems.clear();
  for (const auto& [v, n] : m_variables)
    for (int32_t id : candidateItems)
      if (DisplayName(id) == n) usedItems.push_back(id);
}

std::string HMeasWizardCalcDataInterface::GetOperandVariable(int32_t itemId) const {
  return FindVariableOfName(DisplayName(itemId));
}

int32_t HMeasWizardCalcDataInterface::GetItemUnitChoice(int32_t itemId) const {
  auto it = itemUnits.find(itemId);
  return it == itemUnits.end() ? 13000 : it->second;
}

// --- commit ---

namespace {
// The item properties a calculation takes over from its operands.
constexpr int32_t kQualifierProperties[] = {2, 3, 4, 14, 15};

// Blank text means the user set no limit, and the unit's extreme is used. strtod reads as far as
// it can: "3.5 x" gives 3.5, and text without a leading number gives 0.
float LimitOf(const std::string& text, float blank) {
  return TrimBlanks(text).empty() ? blank : static_cast<float>(std::strtod(text.c_str(), nullptr));
}
}  // namespace

int32_t HMeasWizardCalcDataInterface::PreferredUnitOfBase(int32_t unit) { return GetPreferredUnit(unit); }

float HMeasWizardCalcDataInterface::GetLowerLimit() const { return LimitOf(minText, GetUnitMinimum(resultUnit)); }
float HMeasWizardCalcDataInterface::GetUpperLimit() const { return LimitOf(maxText, GetUnitMaximum(resultUnit)); }

// Either target may be null. Operands are taken in order and a later one overwrites an earlier:
// property 4 at 1 on the first and 2 on the second ends at 2. An unset property (-1) overwrites
// nothing.
void HMeasWizardCalcDataInterface::InheritQualifierProperties(HMeasKeyedDef* item, HMeasKeyedDef* op) {
  for (int32_t operand : usedItems) {
    const HBaseMeasItemDefEx* def = m_pool->FindItemDef(operand);
    if (!def) continue;
    for (int32_t key : kQualifierProperties) {
      const int32_t v = def->GetProperty(key);
      if (v == -1) continue;
      if (item) item->SetProperty(key, v);
      if (op) op->SetProperty(key, v);
    }
  }
}

HFormulaDefCustomEx* HMeasWizardCalcDataInterface::CreateFormulaDef() {
  auto* f = new HFormulaDefCustomEx(resultUnit, m_variableFormula.c_str());
  for (int32_t operand : usedItems) {
    const int32_t u = GetItemUnitChoice(operand);
    HFormulaRef ref;
    ref.itemId = operand;
    ref.unit = u;
    ref.low = {GetUnitMinimum(u), u};
    ref.high = {GetUnitMaximum(u), u};
    ref.varName = GetOperandVariable(operand);
    // A later property overwrites an earlier one: 3 and 4 give flag B, 2,
    // 14 and 15 flag A.
    if (const HBaseMeasItemDefEx* def = m_pool->FindItemDef(operand)) {
      // With property 3 at 1 and property 4 at 2, fmn ends at 2; with property 4 unset it stays 1.
      const std::pair<int32_t, uint8_t HFormulaRef::*> order[] = {
          {3, &HFormulaRef::fmn}, {2, &HFormulaRef::lr}, {4, &HFormulaRef::fmn}, {14, &HFormulaRef::lr},
          {15, &HFormulaRef::lr}};
      for (const auto& [key, flag] : order) {
        const int32_t v = def->GetProperty(key);
        if (v != -1) ref.*flag = static_cast<uint8_t>(v);
      }
    }
    f->AddVariable(ref);
  }
  f->SetMinValue({GetLowerLimit(), resultUnit});
  f->SetMaxValue({GetUpperLimit(), resultUnit});
  return f;
}

// The item is the caller's until the pool accepts it. The inherited properties do not include 1,
// so the region set before them stands.
HCalcItemDefCustomEx* HMeasWizardCalcDataInterface::CreateItemDef(int32_t itemId) {
  auto* item = new HCalcItemDefCustomEx(itemId, "");
  item->SetName(name.c_str());
  item->SetProperty(1, appRegion);
  item->SetFormula(std::unique_ptr<HFormulaDefCustomEx>(CreateFormulaDef()));
  InheritQualifierProperties(item, nullptr);
  return item;
}

HCalcOpDefCustom* HMeasWizardCalcDataInterface::CreateOpDef(int32_t opId, int32_t itemId) {
  auto* op = new HCalcOpDefCustom(opId, itemId, name.c_str(), appRegion, -1);
  op->SetProperty(1, appRegion);
  InheritQualifierProperties(nullptr, op);
  for (const HSubOpState& s : subOpStates)
    if (s.selected && m_pool->FindOpDef(s.opId)) op->AddSubOp(s.opId, -1, false);
  op->AddCalcResult(itemId, 1);
  return op;
}

// The item goes in ahead of the operation, which refers to it by id. The operation takes its
// sub-operations from subOpStates, so those have to be settled by now.
void HMeasWizardCalcDataInterface::Commit() {
  HMeasGlobalIdGenerator* ids = HMeasGlobalIdGenerator::GetInstance();
  resultItemId = ids->NextId(10);
  resultOpId = ids->NextId(12);
  m_pool->AddItemDef(CreateItemDef(resultItemId));
  m_pool->AddOpDef(CreateOpDef(resultOpId, resultItemId));
}

// --- back from a stored formula ---

void HMeasWizardCalcDataInterface::LoadOperands(const HFormulaDefCustomEx& formula) {
  usedItems.clear();
  itemUnits.clear();
  for (HFormulaVariableIterator it(formula); it.Next();) {
    usedItems.push_back(it.Current()->itemId);
    itemUnits[it.Current()->itemId] = it.Current()->unit;
  }
}

// Turns variables back into bracketed names: "M1/M2+3" with M1 = A and M2 = B becomes "[A]/[B]+3".
// The parser's tokens are used because a plain text replacement of M1 would also hit the start of
// M10.
void HMeasWizardCalcDataInterface::BuildDisplayFormula(const HFormulaDefCustomEx& formula) {
  std::map<std::string, std::string> names;
  for (HFormulaVariableIterator it(formula); it.Next();) names[it.Current()->varName] = DisplayName(it.Current()->itemId);
  HExpressionParser parser;
  HStringList variables;
  parser.GetVariableNames(formula.GetText(), variables);
  const std::string text = formula.GetText();
  std::string out;
  size_t copied = 0;
  for (int32_t i = 0; i < parser.TokenCount(); ++i) {
    const HExprToken& t = parser.Token(i);
    if (t.start < 0) break;
    if (t.kind != HExprToken::kVariable) continue;
    const size_t start = static_cast<size_t>(t.start), end = static_cast<size_t>(t.end) + 1;
    if (start < copied || end > text.size()) continue;
    const std::string token = text.substr(start, end - start);
    auto it = names.find(token);
    if (token == "PI" || it == names.end()) continue;
    out += text.substr(copied, start - copied) + "[" + it->second + "]";
    copied = end;
  }
  out += text.substr(std::min(copied, text.size()));
  displayFormula = out;
}

// Fails before touching anything unless the item is a user calculation with a formula of its own.
// It fills displayFormula but not the variables, so the constructors call SetFormula on that text
// afterwards.
bool HMeasWizardCalcDataInterface::LoadFromItem(int32_t itemId) {
  auto* item = dynamic_cast<HCalcItemDefCustomEx*>(m_pool->FindItemDef(itemId));
  const HFormulaDefCustomEx* formula = item ? item->GetCustomFormula() : nullptr;
  if (!formula) return false;
  name = StripNameMarker(item->GetName());
  appRegion = item->GetProperty(1);
  resultUnit = item->GetUnit();
  minText = FormatFloatString(formula->GetMinValue().value, 2);
  maxText = FormatFloatString(formula->GetMaxValue().value, 2);
  LoadOperands(*formula);
  BuildDisplayFormula(*formula);
  return true;
}

// --- a measurement's own calculated results ---

HMeasWizardCalcDataInterfaceForAddItem::HMeasWizardCalcDataInterfaceForAddItem(std::vector<int32_t> candidates,
                                                                               int32_t category) {
  appRegion = category;
  firstStep = lastStep = 6;  // the formula page alone
  SetCandidates(std::move(candidates));
}

// Makes an item alone, without a calculation operation. When the pool refuses it, the item is
// deleted and -1 tells the caller that nothing was made.
void HMeasWizardCalcDataInterfaceForAddItem::Commit() {
  resultItemId = HMeasGlobalIdGenerator::GetInstance()->NextId(10);
  HCalcItemDefCustomEx* item = CreateItemDef(resultItemId);
  if (!m_pool->AddItemDef(item)) {
    delete item;
    resultItemId = -1;
  }
}

HMeasWizardCalcDataInterfaceForModifyItem::HMeasWizardCalcDataInterfaceForModifyItem(std::vector<int32_t> candidates,
                                                                                     int32_t editedItemId)
    : HMeasWizardCalcDataInterfaceForAddItem(std::move(candidates), 1), m_edited(editedItemId) {
  LoadFromItem(editedItemId);
  // The page shows the formula over the operands it offers.
  SetFormula(displayFormula);
}

bool HMeasWizardCalcDataInterfaceForModifyItem::NameExists(const std::string& text) const {
  return ItemNameExists(text, m_edited) || OpNameExists(text, -1);
}

// --- what a change of a user calculation touches ---

namespace {
// The property counting the studies that share a user definition.
constexpr int32_t kSharedUseCount = 8;

// The type bits and the class are both tested, because callers use static_cast on the strength of
// this answer. Null gives false.
bool IsUserCalcOp(const HBaseMeasOpDef* op) {
  return op && (op->GetType() & MEAS_KIND_USER) && (op->GetType() & MEAS_KIND_CALC) &&
         dynamic_cast<const HCalcOpDefCustom*>(op);
}

HCalcOpDefCustom* FindUserCalcOp(int32_t id) {
  HBaseMeasOpDef* op = HMeasPoolDefEx::GetInstance()->FindOpDef(id);
  return IsUserCalcOp(op) ? static_cast<HCalcOpDefCustom*>(op) : nullptr;
}

HCalcItemDefCustomEx* CalcItemOf(const HCalcOpDefCustom* op) {
  return op ? dynamic_cast<HCalcItemDefCustomEx*>(HMeasPoolDefEx::GetInstance()->FindItemDef(op->GetItemId())) : nullptr;
}

// The operation a sub-operation stands for: a stand-in's measurement.
int32_t StoodForOp(int32_t id) {
  const auto* pseudo = dynamic_cast<const HMeasPseudoOpDef*>(HMeasPoolDefEx::GetInstance()->FindOpDef(id));
  return pseudo ? pseudo->GetRefOpId() : id;
}

// Units must agree exactly, values to within 1e-6. Above 16 neighbouring floats lie further apart
// than that, so there the test amounts to equality.
bool LimitsDiffer(const HMeasLimit& a, const HMeasLimit& b) {
  return std::fabs(a.value - b.value) >= 1e-6f || a.unit != b.unit;
}

// A missing formula on either side counts as a difference. The order of variables matters, since
// references are compared index by index.
bool CalcItemsDiffer(const HCalcItemDefCustomEx& a, const HCalcItemDefCustomEx& b) {
  const HFormulaDefCustomEx* fa = a.GetCustomFormula();
  const HFormulaDefCustomEx* fb = b.GetCustomFormula();
  if (std::strcmp(a.GetName(), b.GetName()) != 0 || a.GetUnit() != b.GetUnit() || !fa || !fb) return true;
  if (LimitsDiffer(fa->GetMaxValue(), fb->GetMaxValue()) || LimitsDiffer(fa->GetMinValue(), fb->GetMinValue()) ||
      fa->GetVariableCount() != fb->GetVariableCount() || std::strcmp(fa->GetText(), fb->GetText()) != 0)
    return true;
  for (int32_t i = 0; i < fa->GetVariableCount(); ++i) {
    const HFormulaRef &ra = *fa->GetVariableRef(i), &rb = *fb->GetVariableRef(i);
    if (ra.itemId != rb.itemId || ra.unit != rb.unit || LimitsDiffer(ra.high, rb.high) || LimitsDiffer(ra.low, rb.low))
      return true;
  }
  return false;
}

bool CalcOpsDiffer(const HCalcOpDefCustom& a, const HCalcOpDefCustom& b) {
  if (std::strcmp(a.GetName(), b.GetName()) != 0 || a.SubOpIds().size() != b.SubOpIds().size()) return true;
  for (size_t i = 0; i < a.SubOpIds().size(); ++i)
    if (StoodForOp(a.SubOpIds()[i]) != StoodForOp(b.SubOpIds()[i])) return true;
  return false;
}

// Properties 1 to 16 as the source holds them, but the count of studies
// sharing the definition, which the wizard never knows.
void CopyOwnProperties(HMeasKeyedDef& dst, const HMeasKeyedDef& src) {
  // Removal first lets a property that src lacks end up unset in dst instead of keeping its old
  // value.
  for (int32_t key = 1; key <= 16; ++key) {
    if (key == kSharedUseCount) continue;
    dst.RemoveProperty(key);
    if (HasIntMapValue(src.Properties(), key)) dst.SetProperty(key, src.GetProperty(key));
  }
}

// A calculation's own stand-ins leave the pool, then its list empties.
void RemoveOwnPseudoSubOps(HCalcOpDefCustom& calc) {
  HMeasPoolDefEx* pool = HMeasPoolDefEx::GetInstance();
  for (int32_t sub : calc.SubOpIds())
    if (const HBaseMeasOpDef* op = pool->FindOpDef(sub); op && (op->GetType() & MEAS_KIND_PSEUDO) && (op->GetType() & MEAS_KIND_USER))
      pool->RemoveOpDef(sub);
  calc.ClearSubOps();
}
}  // namespace

// Works through a list of items whose readers are still to be found: if 20 reads 10 and 30 reads
// 20, asking for 10 gives 20 and 30. Each id enters found once and the asked item not at all, so a
// ring of formulas ends.
std::set<int32_t> CollectDependentItems(int32_t itemId, int32_t category) {
  std::set<int32_t> found;
  std::vector<int32_t> pending{itemId};
  while (!pending.empty()) {
    const int32_t read = pending.back();
    pending.pop_back();
    for (const auto& [id, def] : HMeasPoolDefEx::GetInstance()->Items()) {
      const auto* calc = dynamic_cast<const HCalcItemDefCustomEx*>(def.get());
      if (!calc || id == itemId || found.count(id) || !calc->GetFormula() || !calc->GetFormula()->HasRefTo(read)) continue;
      // An item of another category is not followed either, so readers reached solely through it
      // stay out.
      if (category != -1 && calc->GetProperty(MEAS_PROP_PACKAGE) != category) continue;
      found.insert(id);
      pending.push_back(id);
    }
  }
  return found;
}

std::set<int32_t> CollectSubItems(int32_t itemId, int32_t category) {
  constexpr int32_t kMostSubItems = 100;
  std::set<int32_t> found;
  HItemListCache& cache = GetItemListCache();
  cache.Add(category);
  cache.Find(category);
  HDepGraph* graph = cache.GetGraph(category);
  if (!graph) return found;
  int32_t ids[kMostSubItems];
  // The set is given a local array of 100 places, which bounds the answer; the ids are copied to
  // found before the array goes.
  HIntSet listed(ids, kMostSubItems);
  graph->CollectDependents(itemId, listed);
  for (int32_t i = 0; i < listed.Count(); ++i)
    if (listed.At(i) != itemId) found.insert(listed.At(i));
  return found;
}

std::vector<HSubOpState> MeasPoolDefAccessor::GetSubOpStates(int32_t itemId) const {
  std::vector<HSubOpState> states;
  for (const auto& [id, def] : HMeasPoolDefEx::GetInstance()->Ops())
    if (const auto* calc = dynamic_cast<const HCalcOpDef*>(def.get()); calc && calc->GetItemId() == itemId)
      states.push_back({id, true, 0});
  return states;
}

bool MeasPoolDefAccessor::HasRelatedItems(int32_t itemId, int32_t category) const {
  HMeasPoolDefEx& pool = *HMeasPoolDefEx::GetInstance();
  const HBaseMeasItemDefEx* item = pool.FindItemDef(itemId);
  if (!item) return false;
  if (!CollectDependentCalcItems(itemId, category).empty()) return true;
  if (!(item->GetType() & MEAS_KIND_CALC)) return false;
  for (const HSubOpState& s : GetSubOpStates(itemId))
    if (const HBaseMeasOpDef* op = pool.FindOpDef(s.opId); op && (op->GetType() & MEAS_KIND_CALC)) return true;
  return false;
}

std::set<int32_t> MeasPoolDefAccessor::DeleteCustomItem(int32_t itemId, int32_t category) const {
  HMeasPoolDefEx& pool = *HMeasPoolDefEx::GetInstance();
  std::set<int32_t> gone;
  // The readers are found before anything is removed, as the walk needs the formulas of items
  // about to go. Unlike DeleteItem, this leaves operations, graph and report templates alone.
  std::set<int32_t> marked = CollectDependentItems(itemId, category);
  marked.insert(itemId);
  for (int32_t id : marked)
    if (pool.FindItemDef(id)) {
      pool.RemoveItemDef(id);
      gone.insert(id);
    }
  return gone;
}

std::set<int32_t> CollectDependentCalcOps(int32_t opId) {
  std::set<int32_t> found;
  GetMeasPoolDefAccessor()->CollectDependentCalcOps(opId, found);
  return found;
}

void MeasPoolDefAccessor::CollectDependentCalcOps(int32_t operationId, std::set<int32_t>& out) {
  for (const auto& [id, def] : HMeasPoolDefEx::GetInstance()->Ops()) {
    // Ids already in out are taken as settled. If 20 runs 30 and 30 runs 5, asking for 5 puts 20
    // and 30 in at once, and 30 is not walked again.
    if (id == operationId || !IsUserCalcOp(def.get()) || out.count(id)) continue;
    std::vector<int32_t> path;
    CollectPathsToOp(*static_cast<const HCalcOpDefCustom*>(def.get()), operationId, out, path);
  }
}

bool MeasPoolDefAccessor::CollectPathsToOp(const HCalcOpDefCustom& op, int32_t targetId, std::set<int32_t>& out,
                                           std::vector<int32_t>& path) {
  path.push_back(op.GetId());
  bool found = false;
  for (int32_t sub : op.SubOpIds()) {
    if (sub == targetId) {
      // Every calculation on the path leads to the target, so all go in; the loop goes on, as
      // other sub-operations may reach it by another way.
      out.insert(path.begin(), path.end());
      found = true;
      continue;
    }
    const HCalcOpDefCustom* inner = FindUserCalcOp(sub);
    if (!inner || std::find(path.begin(), path.end(), sub) != path.end()) continue;
    // The call stands left of ||: after a first hit the remaining branches still have to be
    // walked, and the other order would skip them.
    found = CollectPathsToOp(*inner, targetId, out, path) || found;
  }
  path.pop_back();
  return found;
}

namespace {
// The studies of a package the accessor searches: those of the keys 0, 1, 3.
constexpr int32_t kSearchedStudyKeys[] = {0, 1, 3};

void SearchStudy(HMeasStudyDefEx& study, int32_t operationId, std::vector<int32_t>& out, std::set<int32_t>& walked) {
  // The set is shared by the whole search, which ends nesting rings and keeps a study seen from
  // two packages from being searched twice.
  if (!walked.insert(study.GetId()).second) return;
  HMeasCompositeOpDef::SubOpIterator it(study, 15, 0);
  while (it.Next()) {
    HBaseMeasOpDef* sub = it.GetSubOpDef();
    // Sub-definitions that are not the user's are skipped, nested studies among them, so the
    // search does not go down into built-in ones.
    if (!sub || !(sub->GetType() & MEAS_KIND_USER)) continue;
    if (auto* inner = dynamic_cast<HMeasStudyDefEx*>(sub)) {
      SearchStudy(*inner, operationId, out, walked);
    } else if ((sub->GetType() & (MEAS_KIND_MEASURE | MEAS_KIND_CALC)) && sub->GetId() == operationId) {
      if (std::find(out.begin(), out.end(), study.GetId()) == out.end()) out.push_back(study.GetId());
    }
  }
}

// The study's menu position of the operation (place holders counted); -1
// when it holds none there.
int32_t MenuPositionOf(HMeasStudyDefEx& study, int32_t operationId) {
  HMeasCompositeOpDef::SubOpIterator it(study, 47, 0);
  int32_t position = 0;
  while (it.Next()) {
    if (it.GetSubOpId() == operationId) return position < study.CountSubOps(true) ? position : -1;
    ++position;
  }
  return -1;
}
}  // namespace

void MeasPoolDefAccessor::FindStudiesContaining(int32_t operationId, std::vector<int32_t>& out) {
  std::set<int32_t> walked;
  for (const auto& [packageId, package] : HMeasDefManagerEx::Instance().Packages()) {
    if (!package) continue;
    for (int32_t key : kSearchedStudyKeys)
      if (HMeasStudyDefEx* study = FindStudyDefInMap(*package, key)) SearchStudy(*study, operationId, out, walked);
  }
}

void MeasPoolDefAccessor::RemoveOpFromStudies(int32_t operationId) {
  HMeasPoolDefEx& pool = *HMeasPoolDefEx::GetInstance();
  std::vector<int32_t> studies;
  FindStudiesContaining(operationId, studies);
  for (int32_t id : studies) {
    HMeasStudyDefEx* study = HMeasDefManagerEx::Instance().FindStudyDef(id);
    if (!study) continue;
    // Has to be read before the removal, after which the operation has no position.
    const int32_t position = MenuPositionOf(*study, operationId);
    study->RemoveSubOp(operationId);
    if (position < 0) continue;
    if (!pool.FindOpDef(kMeasPlaceholderOpId)) pool.AddOpDef(new HPlaceHolderOpDef(kMeasPlaceholderOpId));
    study->AddSubOp(kMeasPlaceholderOpId, position, true);
  }
}

void MeasPoolDefAccessor::RemoveOwnPseudoSubOps(int32_t operationId) {
  // The "::" picks the function taking a definition; without it the name would find this member.
  // An id that is not a user calculation is ignored.
  if (HCalcOpDefCustom* calc = FindUserCalcOp(operationId)) ::RemoveOwnPseudoSubOps(*calc);
}

// Dependents are collected while their formulas are still in the pool, then the operations lose
// the items, then graph, pool and templates. The calls nest: a calculation left without its item
// goes through DeleteOp, which comes back here for the same item. That ends because the operation
// has left the pool by then.
void MeasPoolDefAccessor::DeleteItem(int32_t itemId) {
  HMeasPoolDefEx& pool = *HMeasPoolDefEx::GetInstance();
  const HBaseMeasItemDefEx* item = pool.FindItemDef(itemId);
  if (!item) return;
  // Read up front, because item may be deleted by the nested calls below.
  const int32_t package = item->GetProperty(MEAS_PROP_PACKAGE);
  std::set<int32_t> gone{itemId};
  CollectDependentCalcItems(itemId, gone);
  RemoveDeletedItemsFromOps(gone, package);
  HItemListCache& cache = GetItemListCache();
  for (int32_t id : gone) {
    if (!pool.FindItemDef(id)) continue;
    // The node goes too, or CollectSubItems could go on listing the item.
    if (HDepGraph* graph = cache.GetGraph(package)) graph->RemoveNode(id);
    pool.RemoveItemDef(id);
  }
  std::vector<HReportTemplate*>* templates = nullptr;
  HObject asker;
  // The address of the local pointer is passed for the answer; when nothing fills it, it stays
  // null and the template step does nothing.
  asker.SendMail(MEAS_PRESET_DIALOG_ID, MEAS_MAIL_EDITED_TEMPLATES, 0, reinterpret_cast<intptr_t>(&templates));
  auto* listener = reinterpret_cast<HReportItemRemovalListener*>(
      asker.SendMail(MEAS_PRESET_DIALOG_ID, MEAS_MAIL_TEMPLATE_LISTENER, 0, 0));
  RemoveItemsFromReportTemplates(gone, templates, listener);
}

void MeasPoolDefAccessor::RemoveDeletedItemsFromOps(const std::set<int32_t>& items, int32_t package) {
  HMeasPoolDefEx& pool = *HMeasPoolDefEx::GetInstance();
  // Deleting inside the loop would disturb the iteration over Ops, so the ids are noted and
  // handled after it.
  std::vector<int32_t> noted;
  for (const auto& [id, def] : pool.Ops()) {
    if (!def || (def->GetProperty(MEAS_PROP_PACKAGE) != package && !def->IsInPackage(package))) continue;
    if (auto* op = dynamic_cast<HMeasOpDef*>(def.get())) {
      for (int32_t item : items) op->RemoveEntry(item);
    } else if (const HCalcOpDefCustom* calc = FindUserCalcOp(id)) {
      if (calc->GetItemId() < 0 || items.count(calc->GetItemId()) || !pool.FindItemDef(calc->GetItemId()))
        noted.push_back(id);
    }
  }
  for (int32_t id : noted) DeleteOp(id, true);
}

void MeasPoolDefAccessor::DeleteOp(int32_t operationId, bool includeSelf) {
  HMeasPoolDefEx& pool = *HMeasPoolDefEx::GetInstance();
  const HBaseMeasOpDef* self = pool.FindOpDef(operationId);
  // Built-in and unknown operations are left alone; this also ends nested calls for one already
  // gone.
  if (!self || !(self->GetType() & MEAS_KIND_USER)) return;
  std::set<int32_t> ops;
  CollectDependentCalcOps(operationId, ops);
  if (includeSelf) ops.insert(operationId);
  std::vector<int32_t> items;
  for (int32_t id : ops) {
    if (const HCalcOpDefCustom* calc = FindUserCalcOp(id)) {
      items.push_back(calc->GetItemId());
    } else if (const auto* op = dynamic_cast<const HMeasOpDefCustom*>(pool.FindOpDef(id))) {
      for (int32_t i = 0; i < op->GetEntryCount(); ++i)
        if (const HMeasResultEntry* e = op->GetEntry(i)) items.push_back(e->itemId);
    }
  }
  for (int32_t id : ops) {
    if (!pool.FindOpDef(id)) continue;
    RemoveOpFromStudies(id);
    // This looks the calculation up in the pool, so it has to come before RemoveOpDef.
    RemoveOwnPseudoSubOps(id);
    pool.RemoveOpDef(id);
  }
  // Items come last: the operations yielding them are gone by now, so DeleteItem does not turn
  // back to these.
  for (int32_t item : items) DeleteItem(item);
}

void MeasPoolDefAccessor::RemoveItemsFromReportTemplates(const std::set<int32_t>& items,
                                                         std::vector<HReportTemplate*>* templates,
                                                         HReportItemRemovalListener* listener) {
  if (!templates) return;
  std::function<void(HReportItemDataDef&)> clean = [&](HReportItemDataDef& node) {
    std::vector<const HReportItemDataDef*> noted;
    for (int32_t i = 0; i < node.GetChildCount(); ++i) {
      HReportItemDataDef* child = node.GetChild(i);
      if (!child) continue;
      // A matching node is not entered, so the listener is told of it alone and not of items
      // beneath it.
      if (items.count(child->GetMeasId())) {
        if (listener) listener->OnReportItemRemoved(*child, node.GetId());
        noted.push_back(child);
      } else if (child->GetChildCount() > 0) {
        clean(*child);
      }
    }
    // Removal waits until the loop is over, as it would shift the children's indices under it.
    for (const HReportItemDataDef* child : noted) node.RemoveChild(child);
  };
  for (HReportTemplate* t : *templates)
    if (t && t->GetReportItemRoot()) clean(*t->GetReportItemRoot());
}

// The formula is copied, not shared, so src may leave the pool afterwards; a src without one
// leaves dst's in place.
void MeasPoolDefAccessor::CopyCalcItem(HCalcItemDefCustomEx& dst, const HCalcItemDefCustomEx& src) {
  if (const HFormulaDefCustomEx* formula = src.GetCustomFormula())
    dst.SetFormula(std::make_unique<HFormulaDefCustomEx>(*formula));
  dst.SetName(src.GetName());
  CopyOwnProperties(dst, src);
}

bool MeasPoolDefAccessor::ApplyCalcItemEdits(HCalcItemDefCustomEx& edited, const HCalcItemDefCustomEx& edits) {
  if (const HFormulaDefCustomEx* formula = edits.GetCustomFormula(); formula && IsCyclicFormula(edited.GetId(), *formula))
    return false;
  // The edits carry only what the wizard set: the item keeps the rest.
  edited.SetName(edits.GetName());
  for (int32_t key = 1; key <= 16; ++key)
    if (HasIntMapValue(edits.Properties(), key)) edited.SetProperty(key, edits.GetProperty(key));
  if (const HFormulaDefCustomEx* formula = edits.GetCustomFormula())
    edited.SetFormula(std::make_unique<HFormulaDefCustomEx>(*formula));
  return true;
}

void MeasPoolDefAccessor::CopyCalcOp(HCalcOpDefCustom& dst, const HCalcOpDefCustom& src) {
  ::RemoveOwnPseudoSubOps(dst);
  for (int32_t sub : src.SubOpIds()) dst.AddSubOp(StoodForOp(sub), -1, false);
  dst.SetName(src.GetOwnName().c_str());
  dst.SetNameSourceId(src.GetNameSourceId());
  CopyOwnProperties(dst, src);
}

namespace {
// The calculations a change of the user calculation deletes.
std::set<int32_t> DependentCalcs(int32_t opId) {
  // Two ways lead to a dependent: running the operation, and reading its item. If 50 yields item
  // 60 and the item of 51 has a formula with 60 in it, 51 is found even when it does not run 50.
  // Readers of all packages count (-1).
  std::set<int32_t> found = CollectDependentCalcOps(opId);
  const HCalcItemDefCustomEx* item = CalcItemOf(FindUserCalcOp(opId));
  if (!item) return found;
  const std::set<int32_t> readers = CollectDependentItems(item->GetId(), -1);
  for (const auto& [id, def] : HMeasPoolDefEx::GetInstance()->Ops())
    if (id != opId && IsUserCalcOp(def.get()) && readers.count(static_cast<const HCalcOpDefCustom*>(def.get())->GetItemId()))
      found.insert(id);
  return found;
}
}  // namespace

bool HasDependentCalcs(int32_t opId) { return !DependentCalcs(opId).empty(); }

bool ApplyModifiedCalc(int32_t editedOpId, int32_t resultOpId) {
  return GetMeasPoolDefAccessor()->ApplyModifiedCalc(editedOpId, resultOpId);
}

bool MeasPoolDefAccessor::ApplyModifiedCalc(int32_t editedOpId, int32_t resultOpId) {
  HMeasPoolDefEx* pool = HMeasPoolDefEx::GetInstance();
  HCalcOpDefCustom* edited = FindUserCalcOp(editedOpId);
  HCalcOpDefCustom* made = FindUserCalcOp(resultOpId);
  // Nothing is taken over, or thrown away, for a definition that is not a
  // user calculation.
  if (!edited || !made || made == edited) return false;
  HCalcItemDefCustomEx* editedItem = CalcItemOf(edited);
  HCalcItemDefCustomEx* madeItem = CalcItemOf(made);
  bool changed = false;
  if (editedItem && madeItem && madeItem->GetCustomFormula() &&
      (CalcItemsDiffer(*editedItem, *madeItem) || CalcOpsDiffer(*edited, *made))) {
    // The stored definitions are changed in place, so their ids, which studies and other formulas
    // hold, stay valid.
    CopyCalcItem(*editedItem, *madeItem);
    CopyCalcOp(*edited, *made);
    changed = true;
  }
  if (madeItem) pool->RemoveItemDef(madeItem->GetId());
  ::RemoveOwnPseudoSubOps(*made);
  pool->RemoveOpDef(resultOpId);
  return changed;
}

namespace {

// A user operation out of every study and the pool; a calculation takes its
// calculated item and its own stand-ins with it.
void RemoveUserOp(int32_t id, std::set<int32_t>& gone) {
  HMeasPoolDefEx* pool = HMeasPoolDefEx::GetInstance();
  const HBaseMeasOpDef* op = pool->FindOpDef(id);
  if (!op || !(op->GetType() & MEAS_KIND_USER)) return;
  // A study without it keeps the rest of its menu in order.
  for (const auto& [studyId, study] : HMeasDefManagerEx::Instance().Studies())
    while (study && study->RemoveSubOp(id) >= 0) continue;
  int32_t item = -1;
  if (HCalcOpDefCustom* calc = FindUserCalcOp(id)) {
    item = calc->GetItemId();
    RemoveOwnPseudoSubOps(*calc);
  }
  pool->RemoveOpDef(id);
  gone.insert(id);
  if (item >= 0 && pool->FindItemDef(item)) {
    pool->RemoveItemDef(item);
    gone.insert(item);
  }
}

}  // namespace

// The list of dependents is complete before the first removal, so the deletions do not affect
// which are found. The operation itself stays.
std::set<int32_t> DeleteDependentCalcs(int32_t opId) {
  std::set<int32_t> gone;
  for (int32_t id : DependentCalcs(opId))
    if (FindUserCalcOp(id)) RemoveUserOp(id, gone);
  return gone;
}

std::set<int32_t> DeleteUserOperation(int32_t opId) {
  // The accessor deletes with every consequence (the studies keep the
  // places, the report templates being edited lose the items); what went is
  // what the pool no longer holds.
  HMeasPoolDefEx* pool = HMeasPoolDefEx::GetInstance();
  std::set<int32_t> held;
  for (const auto& [id, def] : pool->Ops()) held.insert(id);
  for (const auto& [id, def] : pool->Items()) held.insert(id);
  MeasPoolDefAccessor().DeleteOp(opId, true);
  std::set<int32_t> gone;
  for (int32_t id : held)
    if (!pool->FindOpDef(id) && !pool->FindItemDef(id)) gone.insert(id);
  return gone;
}

// --- the sub-operations of a stored calculation ---

void HMeasWizardCalcDataInterface::AppendOperandChoices(bool selected) {
  std::set<std::string> names;
  for (const HSubOpState& s : subOpStates)
    if (const HBaseMeasOpDef* op = m_pool->FindOpDef(s.opId); op && op->GetName()) names.insert(op->GetName());
  for (int32_t operand : usedItems)
    for (const auto& [id, def] : m_pool->Ops()) {
      const auto* op = dynamic_cast<const HMeasOpDef*>(def.get());
      if (!op || (op->GetType() & MEAS_KIND_PSEUDO)) continue;
      bool measures = false;
      for (int32_t i = 0; i < op->GetEntryCount() && !measures; ++i)
        measures = op->GetEntry(i) && op->GetEntry(i)->itemId == operand;
      if (!measures) continue;
      bool known = !names.insert(op->GetName() ? op->GetName() : "").second;
      for (const HSubOpState& s : subOpStates) known = known || s.opId == id;
      if (!known) subOpStates.push_back({id, selected, 0});
      break;
    }
}

void HMeasWizardCalcDataInterface::LoadSubOpsOfOp(int32_t opId) {
  subOpStates.clear();
  const HCalcOpDefCustom* calc = FindUserCalcOp(opId);
  if (!calc) return;
  for (int32_t sub : calc->SubOpIds())
    if (m_pool->FindOpDef(sub)) subOpStates.push_back({StoodForOp(sub), true, 0});
}

void HMeasWizardCalcDataInterface::LoadOpChoices(int32_t opId) {
  // The stored sub-operations come first and ticked; the operands' further measurements follow
  // unticked. The reverse order would lose the latter, as this call empties the list.
  LoadSubOpsOfOp(opId);
  AppendOperandChoices(false);
}

// --- a stored user calculation changed ---

HMeasWizardCalcDataInterfaceForModifyOp::HMeasWizardCalcDataInterfaceForModifyOp(int32_t editedOpId)
    : m_editedOp(editedOpId) {
  firstStep = 6;
  lastStep = 2;
  if (const HCalcItemDefCustomEx* item = CalcItemOf(FindUserCalcOp(editedOpId))) {
    m_editedItem = item->GetId();
    // Sets appRegion, which BuildCandidateItems filters by, so it has to precede that call.
    LoadFromItem(m_editedItem);
    // The item and its readers in any package are kept off the list, since choosing one would
    // close a ring.
    m_excluded = CollectDependentItems(m_editedItem, -1);
    m_excluded.insert(m_editedItem);
  }
  BuildCandidateItems(&m_excluded);
  // The page shows the formula over the operands it offers; the operations
  // run stay as they are unless the formula changes.
  SetFormula(displayFormula);
  // Comes after SetFormula, because the unticked choices are found from usedItems.
  LoadOpChoices(editedOpId);
}

void HMeasWizardCalcDataInterfaceForModifyOp::Reset() {
  displayFormula.clear();
  BuildCandidateItems(&m_excluded);
}

bool HMeasWizardCalcDataInterfaceForModifyOp::NameExists(const std::string& text) const {
  return ItemNameExists(text, m_editedItem) || OpNameExists(text, m_editedOp);
}

bool HMeasWizardCalcDataInterfaceForModifyOp::ConfirmComplete() {
  // Asks only when something hangs on the calculation; nothing is deleted here, and the answer
  // just says whether to go on.
  if (!HasDependentCalcs(m_editedOp)) return true;
  // The wizard runs on the application thread.
  return ShowConfirmBoxUi(Translate("The Modification will result to delete some related items, Do you want to continue ?"),
                          Translate("Confirm"), Translate("OK"), Translate("Cancel"));
}
