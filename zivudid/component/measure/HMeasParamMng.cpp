#include "zivudid/component/measure/HMeasParamMng.h"

#include <algorithm>

#include "src/kernel/HObject.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasIds.h"
#include "zivudid/component/measure/model/HMeasMethods.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"

HMeasParamMng::HMeasParamMng() { RenewMeasParamUid(); }

HMeasParamMng* HMeasParamMng::GetInstance() {
  static HMeasParamMng instance;
  return &instance;
}

void HMeasParamMng::SetResultShown(bool shown) {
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

void HMeasParamMng::SetFetus(int32_t fetus) { m_fetus = static_cast<int16_t>(fetus); }

void HMeasParamMng::CommitReportFetus() {
  if (m_pendingReportFetus == -1) return;
  m_reportFetus = m_pendingReportFetus;
  m_pendingReportFetus = -1;
}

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
  m_angle = -1;
}

void HMeasParamMng::BuildSelectedItems() {
  for (const char* name : SpeciesGAItemNames())
    if (const HBaseMeasItemDefEx* def = HMeasPoolDefEx::GetInstance()->FindItemDefByName(name);
        def && !IsInIdList(def->GetId()))
      m_selected.push_back(def->GetId());
}

bool HMeasParamMng::IsInIdList(int32_t id) const {
  return std::find(m_selected.begin(), m_selected.end(), id) != m_selected.end();
}

bool HMeasParamMng::SelectItem(int32_t id) {
  if (IsInIdList(id)) return false;
  m_selected.push_back(id);
  return true;
}

bool HMeasParamMng::DeselectItem(int32_t id) {
  if (!IsInIdList(id)) return false;
  m_selected.erase(std::remove(m_selected.begin(), m_selected.end(), id), m_selected.end());
  return true;
}

bool HMeasParamMng::SelectItemWithUndo(int32_t id) {
  if (!SelectItem(id)) return false;
  m_undo.push_back({id, &HMeasParamMng::DeselectItem});
  return true;
}

bool HMeasParamMng::DeselectItemWithUndo(int32_t id) {
  if (!DeselectItem(id)) return false;
  m_undo.push_back({id, &HMeasParamMng::SelectItem});
  return true;
}

void HMeasParamMng::UndoAll(bool revert) {
  if (revert)
    for (auto it = m_undo.rbegin(); it != m_undo.rend(); ++it) (this->*(it->action))(it->item);
  m_undo.clear();
}

namespace {
const HMeasOpDef* FindOperation(int32_t id) {
  return dynamic_cast<const HMeasOpDef*>(HMeasDefManagerEx::Instance().FindDef(id));
}
}  // namespace

HMeasParamMng::StudyRulerChoices* HMeasParamMng::FindStudyChoices(int32_t key, bool add) {
  if (key == kDefaultChoicesKey) return &m_defaultChoices;
  for (StudyRulerChoices& r : m_studyChoices)
    if (r.key == key) return &r;
  // Beyond the last record a study keeps no choices: each answer is then
  // its operations' defaults.
  if (!add || static_cast<int32_t>(m_studyChoices.size()) >= kMaxStudyChoices) return nullptr;
  m_studyChoices.push_back({key, {}});
  return &m_studyChoices.back();
}

bool HMeasParamMng::GetRulerMethod(int32_t studyKey, int32_t operationId, int32_t& method) {
  const HMeasOpDef* op = FindOperation(operationId);
  if (!op) return false;
  if (!IsCompositeMethodCode(op->GetMethod())) {
    method = op->GetMethod();
    return true;
  }
  StudyRulerChoices* record = FindStudyChoices(studyKey, true);
  for (const auto& [id, tool] : record ? record->entries : std::vector<std::pair<int32_t, int32_t>>{})
    if (id == operationId) {
      method = tool;
      return true;
    }
  // The operation's preferred tool, else its family's first.
  int32_t preferred = op->GetProperty(MEAS_PROP_SECOND_METHOD);
  if (preferred == op->GetMethod()) preferred = -1;
  method = GetEffectiveMethod(op->GetMethod(), preferred);
  if (record) record->entries.emplace_back(operationId, method);
  return false;
}

void HMeasParamMng::SetRulerMethod(int32_t studyKey, int32_t operationId, int32_t method) {
  StudyRulerChoices* record = FindStudyChoices(studyKey, true);
  if (!record) return;
  for (auto& entry : record->entries)
    if (entry.first == operationId) {
      entry.second = method;
      return;
    }
  record->entries.emplace_back(operationId, method);
}

bool HMeasParamMng::ForgetRulerMethod(int32_t studyKey, int32_t operationId) {
  const HMeasOpDef* op = FindOperation(operationId);
  if (!op || !IsCompositeMethodCode(op->GetMethod())) return true;
  StudyRulerChoices* record = FindStudyChoices(studyKey, false);
  if (!record) return false;
  const auto had = record->entries.size();
  std::erase_if(record->entries, [&](const auto& e) { return e.first == operationId; });
  return record->entries.size() != had;
}

void HMeasParamMng::ClearRulerChoices() {
  m_studyChoices.clear();
  m_defaultChoices = {kDefaultChoicesKey, {}};
}
