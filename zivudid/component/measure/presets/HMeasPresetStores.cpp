#include "zivudid/component/measure/presets/HMeasPresetStores.h"

#include <algorithm>

#include "zivudid/component/measure/model/HMeasDefManagerEx.h"

HMeasCustomPresetSvr::HMeasCustomPresetSvr(HObject* parent, int32_t objectId, int32_t serverId)
    : HPlainDataServer(parent, objectId, serverId, "MeasCustomPreset", "Measurement\\", "MeasCustomPreset.PSD") {
  SetListed(true);
  // The stored user definitions come on top of the built-in catalogue.
  HMeasPoolDefEx::GetInstance()->Clear();
  LoadBuiltinDefinitions();
  BuildStandardMeasDefinitions({});
  Load();
}

void HMeasCustomPresetSvr::ReloadPreset() {
  Reload();
  SendMail(MEAS_MANAGER_ID, MEAS_MAIL_RELOAD_CUSTOM, 0, 0);
}

HMeasPresetCommonSvr::HMeasPresetCommonSvr(HObject* parent, int32_t objectId, int32_t serverId)
    : HPlainDataServer(parent, objectId, serverId, "MeasPreset", "Measurement\\", "MeasPreset.PSD") {
  Load();
}

void HMeasPresetCommonSvr::ReloadPreset() {
  Reload();
  SendMail(MEAS_MANAGER_ID, MEAS_MAIL_RELOAD_COMMON, 0, 0);
}

namespace {
constexpr uint32_t kTemplateIdTag = 0x804000;
constexpr uint32_t kMaxTemplateId = 256;
}  // namespace

HRptTemplateExamMapSvr::HRptTemplateExamMapSvr(HObject* parent, int32_t objectId, int32_t serverId)
    : HDataServerBase(parent, objectId, serverId) {
  SetKeyName("RptTemplateExamMap");
}

void HRptTemplateExamMapSvr::OnMail(HMessage& record) {
  auto* text = reinterpret_cast<std::string*>(record.data);
  if (record.mailId == MEAS_MAIL_GET_REPORT_TEMPLATE && text) *text = m_templateId;
  else if (record.mailId == MEAS_MAIL_SET_REPORT_TEMPLATE && text) m_templateId = text->substr(0, kMaxTemplateId - 1);
  else HDataServerBase::OnMail(record);
}

bool HRptTemplateExamMapSvr::ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) {
  if (tag != kTemplateIdTag || length > kMaxTemplateId) return HDataServerBase::ReadRecord(s, tag, length);
  std::string text(length, '\0');
  if (!ReadPresetBytes(s, length, text.data())) return false;
  m_templateId.assign(text.c_str());
  return true;
}

bool HRptTemplateExamMapSvr::WriteOwnRecords(HIOBuffer& s) {
  return WritePresetRecord(s, kTemplateIdTag, static_cast<uint32_t>(m_templateId.size() + 1), m_templateId.c_str());
}

HMeasPresetSvr::HMeasPresetSvr(HObject* parent, int32_t objectId, int32_t serverId)
    : HDataServerBase(parent, objectId, serverId) {
  SetKeyName("MeasPreset");
  SetFolderName("Measurement\\");
  SetFileName("MeasPreset.PSD");
  m_map = new HRptTemplateExamMapSvr(this, 0, 2130);
  Load();
}

void HMeasPresetSvr::OnMail(HMessage& record) {
  switch (record.mailId) {
    case MEAS_MAIL_SAVE: record.result = Save() ? 1 : 0; break;
    case MEAS_MAIL_RELOAD: record.result = Reload() ? 1 : 0; break;
    case MEAS_MAIL_GET_REPORT_TEMPLATE:
    case MEAS_MAIL_SET_REPORT_TEMPLATE: m_map->OnMail(record); break;
    default: HDataServerBase::OnMail(record); break;
  }
}

HMeasCommonExportModeDataSvr::HMeasCommonExportModeDataSvr(HObject* parent, int32_t objectId, int32_t serverId,
                                                           int32_t examModeId)
    : HPlainDataServer(parent, objectId, serverId, "MeasPreset", "Measurement\\", "MeasExportModePreset.PSD") {
  m_free = new HMeasExamFreeExportModeDataSvr(this, 2136, 2054, examModeId);
  m_loaded = LoadDataFile();
}

HMeasExportModeDataSvr::HMeasExportModeDataSvr(HObject* parent, int32_t objectId, int32_t serverId, const HMeasIdMap* ids)
    : HPlainDataServer(parent, objectId, serverId, "MeasExportModeData", "Measurement\\", "MeasExportModePreset.PSD") {
  if (ids) LoadDataFile();
}
