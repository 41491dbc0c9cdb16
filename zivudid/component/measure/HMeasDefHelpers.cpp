/*
 * Answers questions about measurement definitions by looking an id up in the definition manager
 * and branching on the dynamic type found: a single operation, a calculation or a composite
 * holding further definitions. The recursive collectors and the containment search carry a set of
 * composites already visited, which ends circular studies. Other functions settle the method an
 * operation measures with, ask the result window or the measurement manager by mail, or read
 * numbers out of text. The free functions keep nothing between calls; HMeasMap is the one type
 * here with state of its own.
 */
#include "zivudid/component/measure/HMeasDefHelpers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <strings.h>

#include "src/kernel/HObject.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/component/measure/HMeasParamMng.h"
#include "zivudid/component/measure/HTouchMeasButtons.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasMethods.h"
#include "zivudid/component/measure/model/HObAuthors.h"
#include "zivudid/component/measure/model/HObMeasStudyDef.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {
HBaseMeasOpDef* FindDefinition(int32_t id) { return HMeasDefManagerEx::Instance().FindDef(id); }

// Null both for a missing id and for a definition that is no operation, so callers need a single
// test.
const HMeasOpDef* FindMeasOperation(int32_t id) { return dynamic_cast<const HMeasOpDef*>(FindDefinition(id)); }

bool KeyIsOneOf(int32_t id, std::initializer_list<const char*> keys) {
  const char* key = GetDefinitionName(id);
  if (!key) return false;
  // Whole keys are compared, not prefixes, which is why EFW and EFW1 are both listed by the
  // caller.
  return std::any_of(keys.begin(), keys.end(), [&](const char* k) { return strcasecmp(key, k) == 0; });
}

// The operations that combine others: their method's formula definition
// gives what they measure.
bool IsCombiningOperation(const HMeasOpDef& op) {
  // Two ids qualify whatever their method is; otherwise the method decides, so 45, 50 and 57
  // combine while 49 and 58 do not.
  const int32_t m = op.GetMethod();
  return op.GetId() == 100001 || op.GetId() == 100002 || m == 45 || (m >= 50 && m <= 57);
}

// Declared ahead because AddInputs and WalkDefinition call each other: a formula definition can
// itself be a composite of operations.
void WalkDefinition(std::vector<int32_t>& out, const HBaseMeasOpDef& definition, std::set<const HBaseMeasOpDef*>& seen);

void AddInputs(std::vector<int32_t>& out, const HMeasOpDef& op, std::set<const HBaseMeasOpDef*>& seen) {
  if (IsCombiningOperation(op)) {
    // Gives the lookup a defined value even if no id is written; a formula id without a definition
    // adds nothing.
    int32_t formula = -1;
    GetCompositeFormulaId(op.GetMethod(), formula);
    if (const HBaseMeasOpDef* def = FindDefinition(formula)) WalkDefinition(out, *def, seen);
    return;
  }
  for (int32_t i = 0; i < op.GetEntryCount(); ++i) {
    const HMeasResultEntry* e = op.GetEntry(i);
    if (!e || !e->enabled) continue;
    // An earlier copy goes before the item is appended: with 7, 9 in the list, another 7 leaves 9,
    // 7. Items the caller had in the list move the same way.
    out.erase(std::remove(out.begin(), out.end(), e->itemId), out.end());
    out.push_back(e->itemId);
  }
}

void WalkDefinition(std::vector<int32_t>& out, const HBaseMeasOpDef& definition, std::set<const HBaseMeasOpDef*>& seen) {
  if (const auto* op = dynamic_cast<const HMeasOpDef*>(&definition)) {
    AddInputs(out, *op, seen);
    return;
  }
  auto* composite = dynamic_cast<const HMeasCompositeOpDef*>(&definition);
  // Only composites are recorded in seen. An operation reached twice is taken again, which moves
  // its items to the end, while a composite's second visit stops here and so ends a cycle.
  if (!composite || !seen.insert(&definition).second) return;
  // The iterator takes a mutable composite, hence the const_cast; the loop only asks it for
  // sub-definitions.
  HMeasCompositeOpDef::SubOpIterator it(*const_cast<HMeasCompositeOpDef*>(composite), 15, 0);
  while (it.Next())
    if (const HBaseMeasOpDef* sub = it.GetSubOpDef()) WalkDefinition(out, *sub, seen);
}
}  // namespace

bool IsEFWOperation(int32_t id) { return KeyIsOneOf(id, {"COPID.OB.EFW", "COPID.OB.EFW1"}); }
bool IsHCOperation(int32_t id) { return KeyIsOneOf(id, {"MOPID.OB.HC"}); }
bool IsHipOperation(int32_t id) { return KeyIsOneOf(id, {"MOPID.PED.HIP"}); }
bool IsHistogramOperation(int32_t id) { return KeyIsOneOf(id, {"B.MOPID.GEN.B.Hist"}); }
bool IsProfileOperation(int32_t id) { return KeyIsOneOf(id, {"B.MOPID.GEN.B.Profile"}); }

// The cast fails on null, so the later tests never touch a null definition. The presence test
// demands a stored 0; without it the answer would rest on what GetProperty gives for an absent
// key.
bool IsStepComposite(const HBaseMeasOpDef* definition) {
  constexpr int32_t kStepProperty = 6;
  return dynamic_cast<const HMeasCompositeOpDef*>(definition) &&
         HasIntMapValue(definition->Properties(), kStepProperty) && definition->GetProperty(kStepProperty) == 0;
}

bool IsKeyInOnlyDefinition(const HBaseMeasOpDef* definition) {
  if (!definition || !(definition->GetType() & MEAS_KIND_USER)) return false;
  auto* composite = dynamic_cast<const HMeasCompositeOpDef*>(definition);
  if (!composite) return false;
  HMeasCompositeOpDef::SubOpIterator it(*const_cast<HMeasCompositeOpDef*>(composite), 15, 1);
  while (it.Next()) {
    // Sub-definitions that are no operations, or lack the measure bit, are passed over. One
    // measuring operation whose method is not key-in settles the answer as false.
    const auto* op = dynamic_cast<const HMeasOpDef*>(it.GetSubOpDef());
    if (op && (op->GetType() & MEAS_KIND_MEASURE) && !IsKeyInMethod(op->GetMethod())) return false;
  }
  return true;
}

bool IsLayerGatedMethod(int32_t code) {
  for (int32_t c : {20, 47, 58, 59, 60, 61, 62, 81, 82})
    if (c == code) return true;
  return false;
}

// The list is not cleared, so several calls can merge their items into it; the set of visited
// composites starts afresh with each call.
void CollectOperationInputs(std::vector<int32_t>& out, const HMeasOpDef& op) {
  std::set<const HBaseMeasOpDef*> seen;
  AddInputs(out, op, seen);
}

void CollectDefinitionOperations(std::vector<int32_t>& out, const HBaseMeasOpDef& definition) {
  std::set<const HBaseMeasOpDef*> seen;
  WalkDefinition(out, definition, seen);
}

void CollectCoveredOperationIds(int32_t definitionId, std::vector<int32_t>& out) {
  if (const HBaseMeasOpDef* def = FindDefinition(definitionId)) CollectDefinitionOperations(out, *def);
}

// Three outcomes: an operation merges its items into the list, any other existing definition
// clears it, and an unknown id leaves it as it was.
void CollectCoveredOperationIdsOfOperation(int32_t definitionId, std::vector<int32_t>& out) {
  if (const HMeasOpDef* op = FindMeasOperation(definitionId))
    CollectOperationInputs(out, *op);
  else if (FindDefinition(definitionId))
    out.clear();
}

void CollectSubOperationIds(const HBaseMeasOpDef& definition, std::vector<int32_t>& out) {
  auto* composite = dynamic_cast<const HMeasCompositeOpDef*>(&definition);
  if (!composite) return;
  // Ids are appended as the iterator yields them, duplicates included; this function does not
  // itself walk into a sub-composite.
  HMeasCompositeOpDef::SubOpIterator it(*const_cast<HMeasCompositeOpDef*>(composite), 15, 0);
  while (it.Next()) out.push_back(it.GetSubOpId());
}

int32_t CollectOperationItemDefinitions(int32_t operationId, std::vector<const HBaseMeasItemDefEx*>& out) {
  const HMeasOpDef* op = FindMeasOperation(operationId);
  if (!op) return -1;
  // Disabled entries are taken too, unlike in AddInputs, and an item named by two entries is
  // listed twice.
  for (int32_t i = 0; i < op->GetEntryCount(); ++i)
    if (const HMeasResultEntry* e = op->GetEntry(i))
      if (const HBaseMeasItemDefEx* item = HMeasPoolDefEx::GetInstance()->FindItemDef(e->itemId)) out.push_back(item);
  // Counts the whole list, including what the caller left in it: two definitions there before and
  // three found now give 5.
  return static_cast<int32_t>(out.size());
}

namespace {
bool DefinitionContains(const HBaseMeasOpDef& def, int32_t id, std::set<const HBaseMeasOpDef*>& seen) {
  if (const auto* op = dynamic_cast<const HMeasOpDef*>(&def)) {
    // A disabled entry does not count as measuring its item, which agrees with what AddInputs
    // collects.
    for (int32_t i = 0; i < op->GetEntryCount(); ++i)
      if (const HMeasResultEntry* e = op->GetEntry(i); e && e->enabled && e->itemId == id) return true;
    return false;
  }
  if (const auto* calc = dynamic_cast<const HCalcOpDef*>(&def)) {
    for (const auto& [item, flag] : calc->items)
      if (item == id) return true;
    // The calculation's single item id is consulted only when its item list is empty, and an id of
    // 0 or below never matches.
    if (calc->items.empty() && calc->GetItemId() > 0 && calc->GetItemId() == id) return true;
  }
  auto* composite = dynamic_cast<const HMeasCompositeOpDef*>(&def);
  // A study may list itself, or two studies each other.
  if (!composite || !seen.insert(&def).second) return false;
  HMeasCompositeOpDef::SubOpIterator it(*const_cast<HMeasCompositeOpDef*>(composite), 15, 0);
  while (it.Next())
    if (const HBaseMeasOpDef* sub = it.GetSubOpDef(); sub && DefinitionContains(*sub, id, seen)) return true;
  return false;
}
}  // namespace

bool ContainsOperation(int32_t definitionId, int32_t operationId) {
  // Table items are never searched for in entries or sub-operations. Each of the two fetal weight
  // keys accepts exactly one converted id; for every other definition, even a missing one, the
  // author table alone decides.
  if (IsObTableItemId(operationId)) {
    const char* key = GetDefinitionName(definitionId);
    if (key && std::strcmp(key, "COPID.OB.EFW") == 0) return operationId == ConvertToNewMeasId(38000);
    if (key && std::strcmp(key, "COPID.OB.EFW1") == 0) return operationId == ConvertToNewMeasId(38032);
    return GetObAuthorTable().IsSwitchableItemEnabled(operationId);
  }
  const HBaseMeasOpDef* def = FindDefinition(definitionId);
  std::set<const HBaseMeasOpDef*> seen;
  return def && DefinitionContains(*def, operationId, seen);
}

int32_t GetIndexedSubOperationId(const HBaseMeasOpDef& composite) {
  const auto* c = dynamic_cast<const HMeasCompositeOpDef*>(&composite);
  return c ? c->GetDefaultSubOpId() : -1;
}

bool CanOfferOperation(int32_t definitionId) {
  const HBaseMeasOpDef* def = FindDefinition(definitionId);
  // A definition started through the UI is turned down before any mail is sent.
  if (!def || def->GetProperty(MEAS_PROP_START_THROUGH_UI) == 1) return false;
  HObject asker;
  // The order matters: the start mail acts on the window and is sent only after the first mail
  // answers above 0. A true result therefore means the start was accepted, so this is no query to
  // repeat freely.
  return asker.SendMail(MEAS_RESULT_WINDOW_ID, MEAS_RESULT_MAIL_CAN_TAKE, 0, 0) > 0 &&
         asker.SendMail(MEAS_RESULT_WINDOW_ID, MEAS_RESULT_MAIL_START, 0, definitionId) > 0;
}

int32_t FindItemWithEntryValue(int32_t operationId, int32_t value) {
  const HMeasOpDef* op = FindMeasOperation(operationId);
  if (!op) return -1;
  // The first match in entry order wins, and a disabled entry can match as well.
  for (int32_t i = 0; i < op->GetEntryCount(); ++i)
    if (const HMeasResultEntry* e = op->GetEntry(i); e && e->code == value) return e->itemId;
  return -1;
}

const char* GetDefinitionName(int32_t id) {
  const HBaseMeasOpDef* def = FindDefinition(id);
  return def ? def->GetIdText() : nullptr;
}

HBaseMeasOpDef* GetItemOrComposite(int32_t id) {
  HBaseMeasOpDef* def = FindDefinition(id);
  return dynamic_cast<HMeasCompositeOpDef*>(def) ? def : nullptr;
}

int32_t GetOperationMethod(int32_t operationId) {
  constexpr int32_t kNoMethod = 255;
  const HMeasOpDef* op = FindMeasOperation(operationId);
  // An operation whose name equals the translated "RAP" is treated as having no method, just like
  // an unknown id; the comparison uses the translated text, not the key.
  if (!op || (op->GetName() && std::strcmp(op->GetName(), Translate("RAP")) == 0)) return kNoMethod;
  const int32_t code = op->GetMethod();
  if (code != kNoMethod && !IsCompositeMethodCode(code)) return code;
  // Reached when the code is 255 or stands for a family of methods. A stored second method of 58
  // gives 58; when it is absent or stored as -1, the default below is used.
  if (HasIntMapValue(op->Properties(), MEAS_PROP_SECOND_METHOD) && op->GetProperty(MEAS_PROP_SECOND_METHOD) != -1)
    return op->GetProperty(MEAS_PROP_SECOND_METHOD);
  const int32_t first = HMeasParamMng::DefaultRulerMethod(code);
  // Getting the same family code back means no concrete tool was found, so 255 is returned instead
  // of a code that callers would take for a tool.
  return first == code && IsCompositeMethodCode(code) ? kNoMethod : first;
}

int32_t GetDisplayMethodGroup(int32_t operationId) {
  const int32_t m = GetOperationMethod(operationId);
  // An operation without a method arrives here as 255 and so falls into group 18.
  return m >= 58 && m <= 61 ? 5 : m == 62 ? 6 : 18;
}

float GetOpFloatAttribute(int32_t operationId) {
  const HMeasOpDef* op = FindMeasOperation(operationId);
  return op ? op->GetRulerParam() : 0.0f;
}

namespace {
bool IsImperial() {
  HMeasPresetInfoAccessor* presets = GetMeasPresetInfoAccessorHolder().Get();
  // Without a preset accessor the answer is no, so lengths and weights show in 3001 and 8000.
  return presets && presets->QueryUnitSystem() == 1;
}
}  // namespace

int32_t GetLengthDisplayUnit() { return IsImperial() ? 3003 : 3001; }
int32_t GetWeightDisplayUnit() { return IsImperial() ? 8003 : 8000; }

bool QueryResultShown() {
  constexpr uint16_t kResultItem = 9;
  HObject asker;
  return asker.SendMail(MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_PARAM_QUERY, kResultItem, 0) != 0;
}

int32_t ParseNumberAfterUnderscore(const char* text) {
  if (!text) return -1;
  const char* bar = std::strchr(text, '_');
  // Only the first underscore counts and reading stops at the first character that is no digit, so
  // "Row_12_3" gives 12. Text with no number at that place gives 0, not -1.
  return static_cast<int32_t>(std::strtol(bar ? bar + 1 : text, nullptr, 10));
}

int32_t ParseNumberBeforeUnderscore(const char* text) {
  if (!text) return -1;
  // No search for the underscore is needed, because strtol stops there by itself; "Row_12" gives 0
  // since it does not begin with a number.
  return static_cast<int32_t>(std::strtol(text, nullptr, 10));
}

int32_t HMeasMap::IndexOf(int32_t key) const {
  for (size_t i = 0; i < m_pairs.size(); ++i)
    if (m_pairs[i].key == key) return static_cast<int32_t>(i);
  return -1;
}

// On a miss the caller's value is left untouched, so it can be preset with a fallback.
bool HMeasMap::Find(int32_t key, int32_t& value) const {
  const int32_t i = IndexOf(key);
  if (i < 0) return false;
  value = m_pairs[static_cast<size_t>(i)].value;
  return true;
}

// An existing key is overwritten in place, which keeps keys unique and positions stable: setting
// 4, 7 and then 4 again leaves 4 at index 0 with the new value.
void HMeasMap::Set(int32_t key, int32_t value) {
  if (const int32_t i = IndexOf(key); i >= 0)
    m_pairs[static_cast<size_t>(i)].value = value;
  else
    m_pairs.push_back({key, value});
}
