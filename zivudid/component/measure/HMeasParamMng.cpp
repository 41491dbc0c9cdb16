#include "zivudid/component/measure/HMeasParamMng.h"

#include <algorithm>

#include "src/kernel/HObject.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"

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
