#include "zivudid/component/measure/presets/HMeasPresetStores.h"

#include <algorithm>

#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/presets/HMeasPoolPresetServers.h"
#include "zivudid/component/report/presets/HReportTemplatePresetServer.h"
#include "zivudid/framework/commontool/HUnits.h"

namespace {
// The reset mails go to the children in order (the map before the data).
void ForwardToChildren(HMessage& record, std::initializer_list<HObject*> children) {
  for (HObject* child : children) {
    HMessage copy = record;
    child->OnMail(copy);
  }
}
}  // namespace

HMeasCustomPresetSvr::HMeasCustomPresetSvr(HObject* parent, int32_t objectId, int32_t serverId)
    : HPlainDataServer(parent, objectId, serverId, "MeasCustomPreset", "Measurement\\", "MeasCustomPreset.PSD", 2) {
  SetListed(true);
  // The stored user definitions come on top of the built-in catalogue, which
  // the custom data store puts into the pool when it is made.
  m_uids = new HMeasGUIDPresetServer(this, 2152, 2055);
  m_data = new HMeasCustomDataPresetServer(this, 2154, 2133);
  Load();
}

void HMeasCustomPresetSvr::OnMail(HMessage& record) {
  if (!IsMeasResetMail(record.mailId)) return HPlainDataServer::OnMail(record);
  ForwardToChildren(record, {m_uids, m_data});
  record.result = Reload() ? 1 : 0;
}

void HMeasCustomPresetSvr::ReloadPreset() {
  HMessage reset{};
  reset.mailId = MEAS_MAIL_RELOAD;
  OnMail(reset);
  SendMail(MEAS_MANAGER_ID, MEAS_MAIL_RELOAD_CUSTOM, 0, 0);
}

HMeasPresetCommonSvr::HMeasPresetCommonSvr(HObject* parent, int32_t objectId, int32_t serverId)
    : HPlainDataServer(parent, objectId, serverId, "MeasPreset", "Measurement\\", "MeasPreset.PSD") {
  m_pool = new HMeasExamFreePresetSvr(this, 2136, 2054);
  Load();
}

void HMeasPresetCommonSvr::OnMail(HMessage& record) {
  if (!IsMeasResetMail(record.mailId)) return HPlainDataServer::OnMail(record);
  ForwardToChildren(record, {m_pool});
  record.result = Reload() ? 1 : 0;
}

void HMeasPresetCommonSvr::ReloadPreset() {
  Reload();
  SendMail(MEAS_MANAGER_ID, MEAS_MAIL_RELOAD_COMMON, 0, 0);
}

namespace {
constexpr uint32_t kTemplateIdTag = 0x804000;
constexpr uint32_t kMaxTemplateId = 256;
}  // namespace

HMeasReportPresetSvr::HMeasReportPresetSvr(HObject* parent, int32_t objectId, int32_t serverId)
    : HPlainDataServer(parent, objectId, serverId, "MeasReportPreset", "Measurement\\", "MeasReportPreset.PSD") {
  m_templates = new HReportTemplatePresetServer(this);
  Load();
}

void HMeasReportPresetSvr::OnMail(HMessage& record) {
  switch (record.mailId) {
    case MEAS_MAIL_SAVE: record.result = Save() ? 1 : 0; break;
    // A file that cannot be read leaves the templates held as they were.
    case MEAS_MAIL_RELOAD: record.result = Reload() ? 1 : 0; break;
    default: HPlainDataServer::OnMail(record); break;
  }
}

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

void HMeasCommonExportModeDataSvr::TakeIdMap(HMeasIdMap& ids) { m_free->CopyIdMap(ids); }

HMeasExportModeDataSvr::HMeasExportModeDataSvr(HObject* parent, int32_t objectId, int32_t serverId, const HMeasIdMap* ids)
    : HPlainDataServer(parent, objectId, serverId, "MeasExportModeData", "Measurement\\", "MeasExportModePreset.PSD") {
  if (ids) LoadDataFile();
}


