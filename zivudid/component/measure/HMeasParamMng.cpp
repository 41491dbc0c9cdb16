/*
 * Keeps the process-wide measurement settings in one object made on first use, and passes some
 * changes on as mails or as calls to the species, unit and qualifier functions. The tools chosen
 * live in one record per study, built from the study's operations when it is first asked for and
 * answered from there until the records are cleared. Selecting or deselecting an age item also
 * marks its name in a set at file level, which free functions read. Initialize sets the state up
 * at start, and LoadFromPreset later drops the chosen tools and reads the preset again.
 */
#include "zivudid/component/measure/HMeasParamMng.h"

#include <algorithm>
#include <set>
#include <string>

#include "src/kernel/HObject.h"
#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/HMeasDefaultQualifiers.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasIds.h"
#include "zivudid/component/measure/model/HMeasMethods.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/presets/HChannelMng.h"
#include "zivudid/component/measure/model/HMeasUnitDisplay.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/measure/presets/HPWParameterServices.h"

namespace {
// The measurement option that starts the patient-date mode.
constexpr int32_t kPatientDateModeOption = 6;

// Made on the first call and shared by the two functions below. The set holds copies of the names,
// so a caller's string need not outlive the call.
std::set<std::string>& EFWInputs() {
  static std::set<std::string> names;
  return names;
}

const HBaseMeasItemDefEx* FindItem(int32_t id) { return HMeasPoolDefEx::GetInstance()->FindItemDef(id); }
}  // namespace

int32_t CombineValueKinds(const std::vector<int32_t>& kinds) { return CombineMeasValueKinds(kinds); }

// The set keeps no count: marking a name twice equals marking it once, and a single call with
// false clears it. A null name is ignored.
void SetEFWInputUsed(const char* itemName, bool used) {
  if (!itemName) return;
  if (used)
    EFWInputs().insert(itemName);
  else
    EFWInputs().erase(itemName);
}

bool IsEFWInputUsed(const char* itemName) { return itemName && EFWInputs().count(itemName) != 0; }

HMeasParamMng::HMeasParamMng() { RenewMeasParamUid(); }

// The first call builds the object, and its constructor renews the marker, so that happens before
// any setting is read through here.
HMeasParamMng* HMeasParamMng::GetInstance() {
  static HMeasParamMng instance;
  return &instance;
}

bool HMeasParamMng::RefreshRegistryEntry() { return RenewMeasParamUid(); }

void HMeasParamMng::SetResultShown(bool shown) {
  // An unchanged flag sends no mail. The member is stored before publishing, so a receiver that
  // asks IsResultShown already gets the new state.
  if (shown == m_resultShown) return;
  m_resultShown = shown;
  HObject sender;
  sender.PublishMail(MEAS_MAIL_RESULT_SHOWN, 0, shown ? 1 : 0);
}

void HMeasParamMng::SetSpecies(int32_t species) {
  m_species = species;
  // The definitions a menu offers follow the patient's species.
  SetMeasPatientSpecies(species);
}

// Stored without a range check; GetQualifierFetus does the filtering. Fetus 16 is kept as 16 here,
// but is answered there as -1.
void HMeasParamMng::SetFetus(int32_t fetus) { m_fetus = static_cast<int16_t>(fetus); }

void HMeasParamMng::CommitReportFetus() {
  // -1 stands for no pending choice, so a second commit in a row changes nothing.
  if (m_pendingReportFetus == -1) return;
  m_reportFetus = m_pendingReportFetus;
  m_pendingReportFetus = -1;
}

// Differs from ResetQualifiers in two ways: the angle becomes 1 rather than -1, and the fetus
// count goes back to 1 too.
void HMeasParamMng::ResetForMeasurement() {
  m_fetus = 1;
  m_side = 2;
  m_location = 3;
  m_wall = 2;
  m_fetusCount = 1;
  m_angle = 1;
}

void HMeasParamMng::ResetQualifiers() {
  m_side = 2;
  m_fetus = 1;
  m_location = 3;
  m_wall = 2;
  // SetAngle clamps to 1..12, so -1 can only come from a reset or the initial value.
  m_angle = -1;
}

// Names the pool does not know are skipped, and so are ids already listed, so calling this again
// adds no duplicates.
void HMeasParamMng::BuildSelectedItems() {
  for (const char* name : SpeciesGAItemNames())
    if (const HBaseMeasItemDefEx* def = HMeasPoolDefEx::GetInstance()->FindItemDefByName(name);
        def && !IsInIdList(def->GetId()))
      m_selected.push_back(def->GetId());
}

bool HMeasParamMng::IsInIdList(int32_t id) const {
  return std::find(m_selected.begin(), m_selected.end(), id) != m_selected.end();
}

// False means the id was already listed and nothing changed; the undo variant relies on this. An
// id the pool does not know is still listed, only without a name mark.
bool HMeasParamMng::SelectItem(int32_t id) {
  if (IsInIdList(id)) return false;
  m_selected.push_back(id);
  if (const HBaseMeasItemDefEx* item = FindItem(id)) SetEFWInputUsed(item->GetName(), true);
  return true;
}

bool HMeasParamMng::DeselectItem(int32_t id) {
  if (!IsInIdList(id)) return false;
  m_selected.erase(std::remove(m_selected.begin(), m_selected.end(), id), m_selected.end());
  if (const HBaseMeasItemDefEx* item = FindItem(id)) SetEFWInputUsed(item->GetName(), false);
  return true;
}

// The selected items, their undo list, the fetus count and the report's fetus are left as they
// are.
void HMeasParamMng::ResetToDefaults() {
  m_pwScope = 2;
  m_resultShown = true;
  m_fetus = 1;
  ClearRulerChoices();
  m_side = 2;
  m_location = 3;
  m_wall = 2;
  m_angle = -1;
  // The mode is read before the key state is sent, because that mail is built from it.
  ReloadPatientDateMode();
  SendPatientDateKeyState();
  RefreshDefaultQualifiers();
  UpdateVascularPSItems();
}

void HMeasParamMng::Initialize() {
  BuildSelectedItems();
  SendPatientDateKeyState();
  // This pair stands until LoadFromPreset lets the preset fill it; without a preset accessor it
  // stays.
  m_speciesGestation = {0, 64};
  RefreshDisplayUnits();
  RefreshDefaultQualifiers();
}

void HMeasParamMng::LoadFromPreset() {
  ReloadPatientDateMode();
  if (HMeasPresetInfoAccessor* presets = GetMeasPresetInfoAccessorHolder().Get())
    presets->GetSpeciesGestation(m_speciesGestation);
  ClearRulerChoices();
  SendPatientDateKeyState();
  RefreshDisplayUnits();
  RefreshDefaultQualifiers();
  UpdateVascularPSItems();
  HMeasImgInterface* image = GetMeasImgInterfaceHolder().Get();
  // The exam mode comes from the image interface, so without one the PW parameters in force are
  // left alone.
  if (image) ApplyPWParameterPreset(image->GetExamModeId(), 0);
}

void HMeasParamMng::RefreshDisplayUnits() {
  HMeasPresetInfoAccessor* presets = GetMeasPresetInfoAccessorHolder().Get();
  if (!presets) return;
  for (int32_t family : {3000, 2000, 6000, 10000, 5000, 17000, 15000}) SetPreferredUnitOfBase(family, presets->GetPreferredUnit(family));
}

// Nothing is applied when the read fails, so the parameters in force survive. False can also mean
// that the read worked but applying did not.
bool HMeasParamMng::ApplyPWParameterPreset(int32_t examMode, int32_t flag) {
  HPWAutoTraceParameterData values;
  HGetPWParameterPresetService read(examMode, &values);
  if (!read.Execute()) return false;
  HSetPWParameterService apply(examMode, &values, flag != 0);
  return apply.Execute();
}

void HMeasParamMng::TogglePatientDateMode() {
  m_patientDateMode = !m_patientDateMode;
  SendPatientDateKeyState();
  UpdatePatientDateEDD(m_patientDateMode);
}

void HMeasParamMng::SendPatientDateKeyState() {
  static const int32_t ids[1] = {kPatientDateFuncItem};
  // The bit is inverted: with the mode on the mail's parameter is (0 << 8) | 1 = 1, with it off (1
  // << 8) | 1 = 257. The id array is static, so the pointer sent stays valid after this method
  // returns.
  const int32_t off = m_patientDateMode ? 0 : 1;
  HObject sender;
  sender.SendMail(UI_CENTER_ID, UI_MAIL_SET_OFF, static_cast<uint16_t>((off << 8) | 1), reinterpret_cast<intptr_t>(ids));
}

void HMeasParamMng::UpdatePatientDateEDD(bool mode) {
  if (!mode) {
    m_patientDateEDD = false;
    return;
  }
  HDBMeasManage* exam = MeasExamDatabase();
  if (!exam) return;
  HDBInterface db(exam, 0);
  m_patientDateEDD = db.HasValidObEdd();
}

void HMeasParamMng::ReloadPatientDateMode() {
  HMeasPresetInfoAccessor* presets = GetMeasPresetInfoAccessorHolder().Get();
  // Without a preset accessor the mode keeps its value, and only the due date flag is worked out
  // again.
  m_patientDateMode = presets ? presets->GetMeasOption(kPatientDateModeOption) != 0 : m_patientDateMode;
  UpdatePatientDateEDD(m_patientDateMode);
}

// Goes by the species function, while GetGestationDays goes by m_species; SetSpecies hands the
// same value to both.
int32_t HMeasParamMng::GetSpeciesGestationDays() const { return GestationDaysForSpecies(GetMeasPatientSpecies()); }

bool HMeasParamMng::SelectItemWithUndo(int32_t id) {
  if (!SelectItem(id)) return false;
  // The entry stores the opposite action, and only for a call that changed the list; undoing a
  // refused select would otherwise remove an item that was there before.
  m_undo.push_back({id, &HMeasParamMng::DeselectItem});
  return true;
}

bool HMeasParamMng::DeselectItemWithUndo(int32_t id) {
  if (!DeselectItem(id)) return false;
  m_undo.push_back({id, &HMeasParamMng::SelectItem});
  return true;
}

void HMeasParamMng::UndoAll(bool revert) {
  // Newest first matters: after selecting and then deselecting item 5, the walk selects it and
  // then deselects it, leaving it out as before. Oldest first would leave it in. The stored
  // actions are the plain ones, so m_undo does not grow during the walk.
  if (revert)
    for (auto it = m_undo.rbegin(); it != m_undo.rend(); ++it) (this->*(it->action))(it->item);
  m_undo.clear();
}

namespace {
// Null for an unknown id and also for a composite, since the cast accepts single operations only.
const HMeasOpDef* FindOperation(int32_t id) {
  return dynamic_cast<const HMeasOpDef*>(HMeasDefManagerEx::Instance().FindDef(id));
}
}  // namespace

HStudyRulerChoices* HMeasParamMng::FindStudyChoices(int32_t key, bool add) {
  // The default record lives outside the vector, so it takes none of the fifty places and is found
  // even when nothing was stored.
  if (key == kDefaultChoicesKey) return &m_defaultChoices;
  for (HStudyRulerChoices& r : m_studyChoices)
    if (r.key == key) return &r;
  return add ? AddStudyRecord(key) : nullptr;
}

const HStudyRulerChoices* HMeasParamMng::FindStudyRecord(int32_t key) const {
  // The cast is harmless because add is false: the search then changes nothing.
  return const_cast<HMeasParamMng*>(this)->FindStudyChoices(key, false);
}

void HMeasParamMng::GetSubMethods(int32_t code, std::vector<int32_t>& out) {
  out.clear();
  if (IsCompositeMethodCode(code)) GetMethodExtraMeanings(code, out);
}

int32_t HMeasParamMng::DefaultRulerMethod(int32_t code) {
  std::vector<int32_t> tools;
  GetSubMethods(code, tools);
  return tools.empty() ? code : tools.front();
}

namespace {
// A study may list itself or one of its parents among its sub-operations:
// each composite is walked once.
void CollectOperationsOf(const HBaseMeasOpDef* def, std::vector<int32_t>& out, std::set<const HBaseMeasOpDef*>& seen) {
  auto* composite = dynamic_cast<const HMeasCompositeOpDef*>(def);
  // Only composites enter the set. An operation listed under two sub-studies is therefore
  // collected twice.
  if (!composite || !seen.insert(def).second) return;
  HMeasCompositeOpDef::SubOpIterator it(*const_cast<HMeasCompositeOpDef*>(composite), 15, 0);
  while (it.Next()) {
    const HBaseMeasOpDef* sub = it.GetSubOpDef();
    if (!sub) continue;
    if (dynamic_cast<const HMeasOpDef*>(sub))
      out.push_back(sub->GetId());
    else
      CollectOperationsOf(sub, out, seen);
  }
}

// The preferred tool of a family operation, else the family's first; -1
// for an operation of one tool.
int32_t InitialTool(const HMeasOpDef& op) {
  std::vector<int32_t> tools;
  HMeasParamMng::GetSubMethods(op.GetMethod(), tools);
  if (tools.empty()) return -1;
  const int32_t preferred = op.GetProperty(MEAS_PROP_SECOND_METHOD);
  const bool hasPreferred = HasIntMapValue(op.Properties(), MEAS_PROP_SECOND_METHOD);
  // A preference equal to the family's own code names no tool, so the first tool is taken then as
  // well.
  return hasPreferred && preferred != op.GetMethod() ? preferred : tools.front();
}
}  // namespace

// Appends to out without clearing it. A null definition adds nothing, so a record made for an
// unknown key starts with no items.
void HMeasParamMng::CollectOperationIds(const HBaseMeasOpDef* definition, std::vector<int32_t>& out) {
  if (!definition) return;
  if (dynamic_cast<const HMeasOpDef*>(definition)) {
    std::vector<int32_t> linked;
    HMeasPoolDefEx::GetInstance()->GetLinks(definition->GetId(), linked);
    out.insert(out.end(), linked.begin(), linked.end());
    return;
  }
  std::set<const HBaseMeasOpDef*> seen;
  CollectOperationsOf(definition, out, seen);
}

HStudyRulerChoices* HMeasParamMng::AddStudyRecord(int32_t key) {
  // Beyond the last record a study keeps no choices: each answer is then
  // its operations' defaults.
  if (static_cast<int32_t>(m_studyChoices.size()) >= kMaxStudyChoices) return nullptr;
  std::vector<int32_t> ops;
  CollectOperationIds(HMeasDefManagerEx::Instance().FindDef(key), ops);
  // The size hint counts all operations, the items only those of a family: five operations, two of
  // them families, give a hint of 5 and two items.
  HStudyRulerChoices record{key, {}, static_cast<int32_t>(ops.size())};
  for (int32_t id : ops)
    if (const HMeasOpDef* op = FindOperation(id); op && IsCompositeMethodCode(op->GetMethod()))
      if (const int32_t tool = InitialTool(*op); tool != -1) record.items.push_back({id, tool});
  m_studyChoices.push_back(std::move(record));
  // Points into the vector: adding another record or clearing them can invalidate it, so use it at
  // once.
  return &m_studyChoices.back();
}

bool HMeasParamMng::GetRulerMethod(int32_t studyKey, int32_t operationId, int32_t& method) {
  const HMeasOpDef* op = FindOperation(operationId);
  if (!op) return false;
  method = op->GetMethod();
  if (!IsCompositeMethodCode(method)) return true;
  HStudyRulerChoices* record = FindStudyChoices(studyKey, false);
  // A study seen the first time takes its operations' defaults: none of
  // them is a choice the user made.
  const bool fresh = !record;
  if (fresh) record = AddStudyRecord(studyKey);
  if (record)
    for (const HMeasIdRefRulerItem& item : record->items)
      if (item.operationId == operationId) {
        method = item.method;
        // The first question about a study answers false with the default tool. That tool is now
        // stored, so the same question again answers true.
        return !fresh;
      }
  // Reached when the record lacks the operation, as the default record does at first, or when
  // there was no room for a record. In the latter case the answer is worked out anew on each call.
  method = InitialTool(*op);
  if (method == -1) method = DefaultRulerMethod(op->GetMethod());
  if (record) record->items.push_back({operationId, method});
  return false;
}

void HMeasParamMng::SetRulerMethod(int32_t studyKey, int32_t operationId, int32_t method) {
  // A study without a record first gets one filled with defaults, then the choice overwrites its
  // entry. With all records taken the choice is dropped.
  HStudyRulerChoices* record = FindStudyChoices(studyKey, true);
  if (!record) return;
  for (HMeasIdRefRulerItem& item : record->items)
    if (item.operationId == operationId) {
      item.method = method;
      return;
    }
  record->items.push_back({operationId, method});
}

bool HMeasParamMng::ForgetRulerMethod(int32_t studyKey, int32_t operationId) {
  const HMeasOpDef* op = FindOperation(operationId);
  if (!op || !IsCompositeMethodCode(op->GetMethod())) return true;
  // Looks up without adding, so forgetting never uses up a record. The next GetRulerMethod stores
  // the default again and answers false.
  HStudyRulerChoices* record = FindStudyChoices(studyKey, false);
  if (!record) return false;
  const auto had = record->items.size();
  std::erase_if(record->items, [&](const HMeasIdRefRulerItem& e) { return e.operationId == operationId; });
  return record->items.size() != had;
}

void HMeasParamMng::ClearRulerChoices() {
  m_studyChoices.clear();
  m_defaultChoices = {kDefaultChoicesKey, {}, kDefaultSizeHint};
}
